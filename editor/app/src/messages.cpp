/*
 * Looks up message strings, formats them and shows them through a replaceable presenter, and maps
 * error codes to message numbers and severities. Text goes from the string table through
 * FormatMessageArgs, which does its own conversion of typed arguments, to the box or status call
 * of the current presenter. The presenter and the table are global pointers with built-in
 * defaults, which passing null restores. Neither is owned here, so a replacement must live as long
 * as it is installed.
 */
#include "editor_app/messages.h"

#include <cstdio>
#include <vector>

#include "common/error_codes.h"
#include "platform/sjis.h"

namespace welmres {
extern const welmrc::StringTable editor_app_core_strings;
}

namespace editor {

namespace {

// Prints each box to the standard error stream and answers by the
// unattended rule; no main window, so no status bar.
class UnattendedPresenter : public MessagePresenter {
 public:
  int ShowBox(std::string_view text, unsigned style) override {
    const char* kind = "information";
    // Icon styles are values in one field, not separate bits: the exclamation value 0x30 contains
    // both stop 0x10 and question 0x20, so the masked field is compared whole.
    switch (style & 0xF0) {
      case MB_ICONSTOP: kind = "stop"; break;
      case MB_ICONEXCLAMATION: kind = "warning"; break;
      case MB_ICONQUESTION: kind = "question"; break;
      default: break;
    }
    int answer = UnattendedAnswer(style);
    const char* said = answer == IDYES ? "yes" : answer == IDNO ? "no" : answer == IDCANCEL ? "cancel" : "ok";
    std::string line = plat::toUtf8(text);
    std::fprintf(stderr, "%s (%s, answered %s): %s\n", kAppTitle, kind, said, line.c_str());
    return answer;
  }
  bool ShowStatus(std::string_view) override { return false; }
};

UnattendedPresenter g_unattended;
MessagePresenter* g_presenter = &g_unattended;
const welmrc::StringTable* g_table = &welmres::editor_app_core_strings;

// One conversion as written: flags, width and precision (at most three
// digits each; longer ones would only pad) and the conversion letter.
struct Conversion {
  std::string flags;
  std::string width;
  std::string precision;  // with its '.', or empty
  char letter = 0;
};

// Formats by the type of the argument rather than the letter alone, so a format that does not
// match its argument does not make snprintf read the wrong type. Each converted piece is limited
// to kMessageBufferBytes - 1 bytes.
void appendConverted(std::string* out, const Conversion& c, const MsgArg& a) {
  char buf[kMessageBufferBytes];
  if (a.kind() == MsgArg::Text) {
    // A text given for a number is shown as it is; only '-' and the width apply.
    std::string spec = "%" + std::string(c.flags.find('-') != std::string::npos ? "-" : "") + c.width +
                       (c.letter == 's' ? c.precision : "") + "s";
    std::string s(a.text());
    std::snprintf(buf, sizeof buf, spec.c_str(), s.c_str());
  } else if (c.letter == 's') {
    std::snprintf(buf, sizeof buf, "%lld", a.integer());
  } else if (c.letter == 'c') {
    std::snprintf(buf, sizeof buf, ("%" + c.flags + c.width + "c").c_str(),
                  static_cast<int>(static_cast<unsigned char>(a.integer())));
  } else {
    // The length letters of the format were skipped while reading; "ll" is put in because the
    // argument is passed as a long long, so "%ld" becomes "%lld".
    std::string spec = "%" + c.flags + c.width + c.precision + "ll" + c.letter;
    if (c.letter == 'd' || c.letter == 'i')
      std::snprintf(buf, sizeof buf, spec.c_str(), a.integer());
    else
      std::snprintf(buf, sizeof buf, spec.c_str(), static_cast<unsigned long long>(a.integer()));
  }
  *out += buf;
}

// Reads the conversion after a '%' at f[i]; false when the format ends first.
bool readConversion(std::string_view f, std::size_t* i, Conversion* c) {
  auto digits = [&](std::string* into) {
    std::size_t from = *i;
    while (*i < f.size() && f[*i] >= '0' && f[*i] <= '9') ++*i;
    // A run longer than three digits is read past but not stored: "%1000d" is formatted as "%d".
    if (*i - from <= 3) into->append(f.substr(from, *i - from));
  };
  while (*i < f.size() && detail::isFlag(f[*i])) c->flags += f[(*i)++];
  digits(&c->width);
  if (*i < f.size() && f[*i] == '.') {
    ++*i;
    c->precision = ".";
    digits(&c->precision);
  }
  while (*i < f.size() && (f[*i] == 'l' || f[*i] == 'h')) ++*i;
  if (*i >= f.size()) return false;
  c->letter = f[(*i)++];
  return true;
}

bool isConversionLetter(char c) {
  return c == 's' || c == 'd' || c == 'i' || c == 'u' || c == 'o' || c == 'x' || c == 'X' || c == 'c';
}

// The longest prefix of at most max bytes that ends on a character boundary.
std::size_t characterCut(std::string_view s, std::size_t max) {
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t n = plat::isSjisLead(static_cast<unsigned char>(s[i])) ? 2 : 1;
    if (i + n > max || i + n > s.size()) break;  // a lead byte without its trail ends the text too
    i += n;
  }
  return i;
}

}  // namespace

// Picks Cancel or No where the box offers a choice with Yes; the other boxes get OK, even one that
// also offers Cancel.
int UnattendedAnswer(unsigned style) {
  switch (style & MB_TYPEMASK) {
    case MB_YESNOCANCEL: return IDCANCEL;
    case MB_YESNO: return IDNO;
    default: return IDOK;
  }
}

MessagePresenter* SetMessagePresenter(MessagePresenter* presenter) {
  // Null stands for the built-in presenter in both directions, so the returned value can be passed
  // back later to restore the previous state.
  MessagePresenter* old = g_presenter == &g_unattended ? nullptr : g_presenter;
  g_presenter = presenter ? presenter : &g_unattended;
  return old;
}

MessagePresenter& CurrentMessagePresenter() { return *g_presenter; }

void SetStringTable(const welmrc::StringTable* table) {
  g_table = table ? table : &welmres::editor_app_core_strings;
}

const char* LoadEditorString(unsigned id) {
  const welmrc::StringEntry* e = welmrc::findString(*g_table, id);
  return e ? e->text : nullptr;
}

std::string FormatMessageArgs(std::string_view f, const MsgArg* args, std::size_t count) {
  std::string out;
  const MsgArg* next = args;
  const MsgArg* end = args + count;
  std::size_t i = 0;
  while (i < f.size() && out.size() < kMessageBufferBytes) {
    // Testing single bytes works in Shift-JIS text, because a trail byte is 0x40 or higher and so
    // cannot be '%', 0x25.
    if (f[i] != '%') {
      out += f[i++];
      continue;
    }
    ++i;
    if (i < f.size() && f[i] == '%') {
      out += '%';
      ++i;
      continue;
    }
    Conversion c;
    if (!readConversion(f, &i, &c)) break;  // a format ending inside a conversion: it drops out
    // Letters we do not format, and placeholders without an argument, drop out.
    if (!isConversionLetter(c.letter) || next == end) continue;
    // Only a conversion that is formatted uses up an argument: "%f %d" with the single argument 7
    // gives " 7".
    appendConverted(&out, c, *next++);
  }
  // The loop may overshoot with its last piece, so the result is cut here to kMessageBufferBytes -
  // 1 bytes without splitting a two-byte character.
  out.resize(characterCut(out, kMessageBufferBytes - 1));
  return out;
}

std::string MessageText(unsigned id, MsgArgs args) {
  if (const char* s = LoadEditorString(id)) return FormatMessageText(s, args);
  // An unknown id shows the message for missing strings with the id as its argument; the caller's
  // arguments are dropped, and a fixed format serves if the table lacks that message too.
  const char* fallback = LoadEditorString(kMsgNoStringId);
  return FormatMessageText(fallback ? fallback : kNoMessageIdFormat, {MsgArg(id)});
}

int YesNoCancelResult(int answer) {
  if (answer == IDYES) return 1;
  if (answer == IDNO) return 0;
  return 2;
}

namespace detail {
int ShowBoxText(const std::string& text, unsigned style) { return g_presenter->ShowBox(text, style); }
void ShowStatusString(const std::string& text) { g_presenter->ShowStatus(text); }
}  // namespace detail

namespace {

struct ErrorRow {
  std::int16_t code;
  std::int8_t severity;
};

// The 127 codes the editor explains, with their severities.
constexpr ErrorRow kErrorRows[kErrorTableSize] = {
    {-101, 3}, {-102, 3}, {-103, 2}, {-104, 3}, {-105, 3}, {-106, 3}, {-107, 2}, {-110, 2},
    {-111, 3}, {-112, 3}, {-113, 2}, {-1000, 2}, {-1001, 2}, {-1002, 3}, {-1003, 2}, {-1004, 3},
    {-1005, 3}, {-1006, 2}, {-1007, 2}, {-1008, 2}, {-1009, 2}, {-1010, 3}, {-1011, 3}, {-1012, 2},
    {-2000, 2}, {-2001, 2}, {-2002, 2}, {-2003, 2}, {-2004, 2}, {-2005, 2}, {-2006, 2}, {-2007, 2},
    {-2008, 2}, {-2009, 2}, {-2010, 2}, {-2011, 2}, {-2012, 3}, {-2013, 2}, {-2014, 2}, {-2015, 2},
    {-2016, 2}, {-2017, 2}, {-3000, 2}, {-3001, 0}, {-3002, 2}, {-3003, 2}, {-4000, 2}, {-4001, 2},
    {-4002, 1}, {-4003, 1}, {-4004, 1}, {-4005, 1}, {-4006, 1}, {-4007, 2}, {-4008, 1}, {-4010, 3},
    {-4011, 2}, {-4012, 2}, {-4013, 2}, {-4014, 2}, {-4015, 2}, {-4820, 1}, {-4821, 0}, {-4822, 0},
    {-4840, 0}, {-4882, 0}, {-4883, 0}, {-4884, 0}, {-4885, 3}, {-4886, 3}, {-4887, 3}, {-4900, 3},
    {-4901, 3}, {-4902, 0}, {-4903, 0}, {-4904, 0}, {-4905, 0}, {-4906, 0}, {-4907, 0}, {-4908, 0},
    {-4909, 0}, {-4910, 0}, {-4911, 0}, {-4912, 3}, {-4913, 3}, {-4914, 0}, {-4915, 0}, {-4916, 0},
    {-4939, 0}, {-4940, 3}, {-4941, 3}, {-4949, 3}, {-4950, 3}, {-4951, 2}, {-4959, 3}, {-4960, 0},
    {-4961, 3}, {-4962, 3}, {-4963, 3}, {-4969, 0}, {-4996, 2}, {-4997, 2}, {-4998, 2}, {-4999, 2},
    {-9998, 2}, {-9999, 3}, {-10000, 2}, {-10001, 2}, {-10002, 2}, {-10003, 2}, {-10004, 2}, {-10005, 2},
    {-10006, 2}, {-10007, 2}, {-10008, 2}, {-30000, 2}, {-30001, 2}, {-30002, 2}, {-30003, 2}, {-30004, 2},
    {-30005, 2}, {-30006, 2}, {-30007, 2}, {-30008, 2}, {-30009, 2}, {-30010, 2}, {-30011, 3},
};

// The message number of a code of the table, by the rule of its range.
unsigned messageIdOf(int code) {
  struct Range {
    int first, last;  // first >= last (codes are negative)
    unsigned base;    // message of `first`
  };
  static constexpr Range kRanges[] = {
      {-101, -107, 41000},   {-110, -113, 41007},   {-1000, -1012, 41050}, {-2000, -2017, 41070},
      {-3000, -3003, 41090}, {-4000, -4015, 41100}, {-4820, -4969, 40820}, {-4996, -4999, 40816},
      {-9998, -9999, 41190}, {-10000, -10008, 40800}, {-30000, -30011, 40850},
  };
  // The message number counts up as the code goes down: -2003 gives 41070 + 3 = 41073. A code
  // outside these ranges gives 0, so a new row in kErrorRows needs a range here as well.
  for (const Range& r : kRanges)
    if (code <= r.first && code >= r.last) return r.base + static_cast<unsigned>(r.first - code);
  return 0;
}

}  // namespace

std::uint16_t ErrorCodeToMessageId(long code, short* severity) {
  // Only the low 16 bits count, read as signed, so 65435 (0xFF9B) is looked up as -101.
  const int c = static_cast<std::int16_t>(static_cast<std::uint16_t>(code & 0xFFFF));
  for (const ErrorRow& r : kErrorRows)
    if (r.code == c) {
      if (severity) *severity = r.severity;
      return static_cast<std::uint16_t>(messageIdOf(c));
    }
  // A code without a row yields message 0 and a warning severity. The ranges above also span codes
  // without a row, for instance -4009, so the row lookup decides, not the range.
  if (severity) *severity = kSeverityWarning;
  return 0;
}

int ShowErrorMessage(unsigned id, int severity) {
  if (severity == kSeverityWarning) return MessageBoxWarning(id);
  if (severity == kSeverityStop) return MessageBoxStop(id);
  return MessageBoxInfo(id);
}

int PhraseKindToEngineCode(int kind, short flag) {
  static constexpr int kCodes[8] = {0, 12, 8, 9, 11, 10, 0, 0};
  int k = kind & 7;
  // Kind 0 is settled by the flag, so the first entry of kCodes is never read; kinds 6 and 7 map
  // to 0, and higher bits are ignored, so 9 acts as 1 and gives 12.
  if (k == 0) return flag ? 15 : 0;
  return kCodes[k];
}

}  // namespace editor
