// The edit dialog's line reader and the feature list's inserted code.
#include "dict_ui/entry_edit.h"

#include <memory>
#include <vector>

#include "common/dic_entry.h"
#include "dict_entry/dent.h"
#include "dict_entry/entry_buf.h"
#include "dict_entry/entry_layout.h"
#include "dict_ui/exam_search.h"
#include "dict_ui/word_lists.h"
#include "editor_app/messages.h"

namespace dict {
namespace {

// One byte more than kLineMax, so that a cut line still shows that it was too long: 300 bytes
// become 257, which Line refuses.
constexpr int kLineRead = 257;
constexpr std::size_t kLineMax = 256;
constexpr int kErrEquivalentMissing = -4996, kErrOrder = -4997, kErrHeadwordChanged = -4998,
              kErrQuote = -4999, kErrLineLong = -30010;

// The kind of the last accepted line, from which the order of lines is checked. Line returns these
// values too, with 0 for a line to ignore and -1 for a failure.
enum { kNone = -1, kGroup = 1, kPattern = 2, kEquivalent = 3 };

std::string CodeMessage(int code) {
  short severity = 0;
  return editor::MessageText(editor::ErrorCodeToMessageId(code, &severity), {});
}

// Reads lines one at a time into e. It remembers the group and pattern to which the next lines
// belong and the kind of the previous line.
struct Reader {
  DicEntry* e;
  std::string headword, first;
  int group = -1, pattern = 0, previous = kNone;
  EntryTextError* err;

  // Always returns -1, so callers can return it directly. Without a message, the text belonging to
  // the code is used.
  int Fail(int code, const std::string& message = "") {
    err->code = code;
    err->message = message.empty() ? CodeMessage(code) : message;
    return -1;
  }
  int ModelFail() {
    const char* t = dentLastErrorText();
    return Fail(-1, t ? t : CodeMessage(-9998));
  }

  // Tabs and full-width spaces as spaces, trimmed.
  static std::string Normalize(const std::string& line) {
    std::string out;
    for (std::size_t i = 0; i < line.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(line[i]);
      if (c == '\t') {
        out += ' ';
      } else if (c == 0x81 && i + 1 < line.size() && static_cast<unsigned char>(line[i + 1]) == 0x40) {
        out += "  ";
        ++i;
      } else {
        out += static_cast<char>(c);
        // Copies the second byte of a double-byte character unexamined. In the bytes 83 81 40, the
        // 81 ends a character; read by itself it would form a full-width space with the 40 that
        // follows.
        if (((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) && i + 1 < line.size()) out += line[++i];
      }
    }
    return TrimBlanks(out);
  }

  int Commit(const std::string& line, int kind) {
    int pos = group >= 0 && group < e->groupCount ? e->groups[group].pos : 0;
    int r = dentParseLine(e, line.c_str(), pos);
    if (r == kDentLineError) return ModelFail();
    if (r == kDentLineGroup) {
      // A group may open the text or follow an equivalent, so a group or pattern without an
      // equivalent cannot be left behind by a new group.
      if (previous != kNone && previous != kEquivalent) return Fail(kErrOrder);
      int g = dentCommitGroup(e);
      if (g < 0) return ModelFail();
      group = g;
      pattern = 0;
      return kGroup;
    }
    if (r == kDentLinePattern) {
      // A pattern must follow a group or an equivalent, never another pattern.
      if (previous == kNone || previous == kPattern) return Fail(kErrOrder);
      // The commit returns the position actually given, and the following equivalents are filed
      // under it.
      int at = dentCommitPattern(e, group, 1000);
      if (at < 0) return ModelFail();
      pattern = at;
      return kPattern;
    }
    if (r == kDentLineEquivalent) {
      // Right after a group line this check passes too; the equivalent then goes to the pattern
      // number the group line has set.
      if (previous == kNone) return Fail(kErrOrder);
      if (dentCommitEquivalent(e, group, pattern, 1000) < 0) return ModelFail();
      return kEquivalent;
    }
    (void)kind;
    return ModelFail();
  }

  int Line(const std::string& raw) {
    std::string wide = WidenKana(raw, std::string::npos);
    if (wide.size() > kLineMax) return Fail(kErrLineLong);
    std::string line = Normalize(wide);
    if (line.empty() || static_cast<unsigned char>(line[0]) < 0x20) return 0;
    // The full-width signs are compared over two bytes, their length in Shift_JIS, so these
    // literals must be compiled in that encoding.
    bool star = line[0] == '*' || line.compare(0, 2, "＊") == 0;
    bool equal = line[0] == '=' || line.compare(0, 2, "＝") == 0;
    if (star) {
      std::string rest = line.substr(line[0] == '*' ? 1 : 2);
      std::string head;
      if (!rest.empty() && (rest[0] == '"' || rest[0] == '\'')) {
        std::size_t close = rest.find(rest[0], 1);
        if (close == std::string::npos) return Fail(kErrQuote, "見出し語の引用符が閉じていません。");
        head = rest.substr(1, close - 1);
      } else {
        // '/' lies below the range of Shift_JIS second bytes, so it cannot match inside a
        // character. "*run/V/" gives "run"; without a slash the whole rest is the headword.
        head = rest.substr(0, rest.find('/'));
      }
      if (first.empty()) first = head;
      if (head != first || head != headword) return Fail(kErrHeadwordChanged);
      // A group of the same POS and conjugation already read: a return to it.
      std::unique_ptr<DicEntry, void (*)(DicEntry*)> probe(udNewEntry(), udFreeEntry);
      if (!probe) return Fail(-1000);
      // Parsing into a scratch entry leaves e untouched. The parsed group sits in the slot just
      // past the counted ones, so that index must be within the array.
      if (dentParseLine(probe.get(), line.c_str(), 0) == kDentLineGroup && probe->groupCount < common::kDicMaxGroups) {
        const common::DicGroup& g = probe->groups[probe->groupCount];
        for (int i = 0; i < e->groupCount; ++i)
          if (e->groups[i].pos == g.pos && e->groups[i].type == g.type) {
            if (previous != kEquivalent) return Fail(kErrOrder);
            // The trial parse has left its state behind, which would otherwise mix with the next
            // line read.
            dentResetParseState();
            group = i;
            // Continues at the last pattern: with 3 patterns already in the group this is 2, and
            // an equivalent line coming next joins that one.
            pattern = e->groups[i].patterns.count > 0 ? e->groups[i].patterns.count - 1 : 0;
            return kGroup;
          }
      }
      dentResetParseState();
      return Commit(line, kGroup);
    }
    if (equal) {
      std::size_t at = line[0] == '=' ? 1 : 2;
      // A line with nothing after the sign gives 0 here and is refused, as is an equivalent that
      // starts with a Japanese character.
      unsigned char c = at < line.size() ? static_cast<unsigned char>(line[at]) : 0;
      if (c < 0x20 || c > 0x7F) return Fail(kErrEquivalentMissing);
    }
    return Commit(line, 0);
  }
};

}  // namespace

// Returns 0, or -1 with the error filled in. It works on the shared theEntryBuf, so the entry held
// there is lost, and after a failure it contains the lines read so far.
int ReadEntryText(const std::string& text, const std::string& headword, EntryTextError* error) {
  EntryTextError scratch;
  EntryTextError* err = error ? error : &scratch;
  *err = EntryTextError{};
  theEntryBuf.Clear();
  DicEntry* e = theEntryBuf.GetEntry();
  if (!e) {
    err->code = -1000;
    err->message = CodeMessage(-1000);
    return -1;
  }
  dentResetParseState();
  Reader r{e, headword, "", -1, 0, kNone, err};
  std::size_t at = 0;
  int offset = 0;
  // The <= lets a last line without a line break, or an empty text, go through the loop once; the
  // npos test ends it.
  while (at <= text.size()) {
    std::size_t end = text.find('\n', at);
    std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) {
      int k = r.Line(line.substr(0, kLineRead));
      if (k < 0) {
        err->offset = offset;
        return -1;
      }
      if (k > 0) r.previous = k;
    }
    // Counts two bytes for each line break, even a bare '\n', so offsets fit text with CR LF
    // breaks. After a first line "abc" the second starts at 5.
    offset += static_cast<int>(line.size()) + 2;
    if (end == std::string::npos) break;
    at = end + 1;
  }
  // Text that is empty, or whose last used line is a group or pattern, is incomplete.
  if (r.previous != kEquivalent) {
    r.Fail(kErrOrder);
    err->offset = offset;
    return -1;
  }
  return 0;
}

// An X row stands before the plain row of the same label, so the lookup finds it first: "その他の動物"
// gives "XANI", while "動物" finds the same row and loses the X to give "ANI". Unknown labels give
// an empty string.
std::string FeatureCodeForInsert(const std::string& label) {
  static const std::string kOther = "その他の";
  std::string code;
  std::size_t at = label.find(kOther);
  if (at != std::string::npos) {
    LookupSemFeatureCode(label.substr(at + kOther.size()).c_str(), &code);
  } else if (LookupSemFeatureCode(label.c_str(), &code) >= 0 && !code.empty() && code[0] == 'X') {
    code.erase(0, 1);
  }
  return code.substr(0, 4);
}

}  // namespace dict
