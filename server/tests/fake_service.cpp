/*
 * Imitates the engine with canned data: base() turns a text into plain English or a stop code, and
 * render() puts the chosen words and capitals into it. The result stays in english_ beside text_
 * and choices_, and has_ tells the later queries whether those three can be used. Word queries go
 * back to text_ and work out the plain English again, so word indexes keep their meaning after a
 * choice. Part translation runs apart from this: engStartPart must come first, and handles are
 * indexes into parts_. One object serves the whole process, so dictionary entries and modes
 * outlive engEnd.
 */
#include "fake_service.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "common/error_codes.h"
#include "common/info_block.h"
#include "common/mode_spec.h"

namespace fake {

namespace {

using namespace common;

struct Row {
  const char* ja;
  const char* en;
};
const Row kTable[] = {
    {"犬が走る。", "A dog runs."},
    {"猫が寝る。", "A cat sleeps."},
    {"私は学生です。", "I am a student."},
    {"今日は雨です。", "It is raining today."},
    {"彼は本を読んだ。", "He read a book."},
};

// Keys are the lower-case stems that stem() yields. Choice 0 is the key itself, so it gives the
// table's own word back.
std::map<std::string, std::vector<std::string>> kCandidates = {
    {"dog", {"dog", "hound"}},
    {"runs", {"runs", "dashes"}},
    {"cat", {"cat", "kitten"}},
    {"book", {"book", "volume"}},
};

// Two spaces in a row give an empty word, so a word's index equals the number of spaces before it;
// engGetEquiv relies on that.
std::vector<std::string> splitWords(const std::string& s) {
  std::vector<std::string> w;
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t j = s.find(' ', i);
    if (j == std::string::npos) j = s.size();
    w.push_back(s.substr(i, j - i));
    i = j + 1;
  }
  return w;
}

std::string joinWords(const std::vector<std::string>& w) {
  std::string s;
  for (std::size_t i = 0; i < w.size(); ++i) s += (i ? " " : "") + w[i];
  return s;
}

// The word without trailing punctuation, and the punctuation.
std::string stem(const std::string& w, std::string* tail) {
  // Scans back from the end: "runs." gives the stem "runs" and the tail ".". The unsigned char
  // casts matter because the ctype functions are undefined for negative values.
  std::size_t n = w.size();
  while (n && std::ispunct(static_cast<unsigned char>(w[n - 1]))) --n;
  if (tail) *tail = w.substr(n);
  std::string s = w.substr(0, n);
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Cuts to cap - 1 bytes so that the terminator fits; the returned count leaves the terminator out.
// With cap 0 nothing is written.
int copyOut(const std::string& s, char* out, std::size_t cap) {
  if (cap == 0) return 0;
  std::size_t n = std::min(s.size(), cap - 1);
  std::memcpy(out, s.data(), n);
  out[n] = 0;
  return static_cast<int>(n);
}

class Fake : public server::EngineService {
 public:
  int engInit(const std::string& folder) override {
    if (folder == "BADFOLDER") return 0;
    started_ = true;
    return 1;
  }
  void engEnd() override {
    started_ = false;
    has_ = false;
  }
  void engVersion(char* out, std::size_t cap) override { copyOut("FAKE ENGINE 0.1 TESTING ", out, cap); }

  // The room must hold the terminator too: "A dog runs." has 11 bytes and needs 12.
  int engTranslateSimple(int, const char* text, int room, char* english, std::size_t cap,
                         const std::uint8_t*) override {
    // Dropped before the work starts, so that after a stop, a missing sentence or a too long text
    // the queries don't answer from an earlier translation.
    has_ = false;
    int r = base(text, &english_);
    if (r <= 0) return r;
    text_ = text;
    choices_.clear();
    english_ = render(english_, choices_);
    if (english_.size() + 1 > static_cast<std::size_t>(room)) return kErrTextTooLong;
    copyOut(english_, english, std::min<std::size_t>(cap, static_cast<std::size_t>(room)));
    has_ = true;
    return 1;
  }
  int engGetTrnTxt(int room, char* english, std::size_t cap) override {
    if (!has_ || english_.size() + 1 > static_cast<std::size_t>(room)) return 0;
    copyOut(english_, english, cap);
    return 1;
  }
  // Saves the capitals flag and each word choice as an (item, choice) pair, which engSetInfo can
  // replay. A negative room becomes 0 here, as the cast would otherwise make it huge.
  int engGetInfo(std::uint8_t* block, int room, std::uint8_t*) override {
    if (!has_) return kErrNotTranslated;
    TranslationInfoBlock b;
    b.mode = capitals_ ? 1 : 0;
    for (auto& [item, choice] : choices_) b.pairs.push_back({item, choice});
    return writeInfoBlock(b, block, static_cast<std::size_t>(std::max(room, 0)));
  }
  // Restores a translation by redoing it: the text is translated again, the block's pairs are
  // applied, and the outcome must equal the given English. Members change only after that match,
  // so a refusal keeps the current translation. Rendering uses the present capitals_, not the mode
  // in the block.
  int engSetInfo(const char* text, const char* english, const std::uint8_t* block, int length,
                 const std::uint8_t*, const std::uint8_t*) override {
    TranslationInfoBlock b;
    if (readInfoBlock(block, static_cast<std::size_t>(length), &b) != 0) return kErrInfoMismatch;
    std::string e;
    int r = base(text, &e);
    if (r <= 0) return r == 0 ? kErrResultMismatch : r;
    std::map<int, int> ch;
    // When a position occurs twice, the later pair wins.
    for (const InfoPair& p : b.pairs) ch[p.position] = p.choice;
    e = render(e, ch);
    if (e != english) return kErrResultMismatch;
    text_ = text;
    english_ = e;
    choices_ = ch;
    has_ = true;
    return 1;
  }
  int engGetEquiv(int kind, int position, char* out, std::size_t cap) override {
    if (!has_) return kErrNotTranslated;
    if (kind != 0 && kind != 1) return kErrBadArgument;
    if (position < 0 || position >= static_cast<int>(english_.size())) return kErrNoEquivalent;
    // Counts the spaces before the position: in "A dog runs." position 2 has one before it, giving
    // item 1, "dog". A position on a space belongs to the word in front of it.
    int item = static_cast<int>(std::count(english_.begin(), english_.begin() + position, ' '));
    std::memset(out, 0, std::min<std::size_t>(cap, 44));
    return item;
  }
  // Packs the candidates as C strings back to back: "dog" and "hound" take 4 + 6 = 10 bytes. One
  // that doesn't fit ends the list, so with cap 8 the count is 1 and the length 4.
  int engGetWord(int item, char* out, std::size_t cap, std::int32_t* length) override {
    const std::vector<std::string>* c = candidates(item);
    if (!c) return 0;
    std::size_t at = 0;
    int n = 0;
    for (const std::string& s : *c) {
      if (at + s.size() + 1 > cap) break;
      std::memcpy(out + at, s.c_str(), s.size() + 1);
      at += s.size() + 1;
      ++n;
    }
    *length = static_cast<std::int32_t>(at);
    lastWord_ = item;
    return n;
  }
  int engSetWord(int item, int choice) override {
    const std::vector<std::string>* c = candidates(item);
    if (!c || choice < 0 || choice >= static_cast<int>(c->size())) return 0;
    choices_[item] = choice;
    // Rendered from the plain English, not from english_: once "dog" reads "hound", a lookup by
    // the shown word would find no candidates.
    std::string e;
    base(text_.c_str(), &e);
    english_ = render(e, choices_);
    return 1;
  }
  int engCanLearn() override { return learning_ && lastWord_ >= 0 ? 1 : 0; }
  int engLearnDicReady() override { return learning_ ? 1 : 0; }
  int engSetMode(const std::string& mode) override {
    // The spec is parsed before any flag changes, and a field it leaves out keeps its former
    // value. New capitals show from the next render on.
    ModeSpec m;
    if (parseModeSpec(mode, &m) != 0) return kErrBadArgument;
    if (m.learning) learning_ = *m.learning;
    if (m.contraction) capitals_ = *m.contraction == 1;
    return 0;
  }
  int engSetDictName(const std::vector<common::DictSpecItem>& items) override {
    // All paths are checked before hasUserDict_ changes, so a refused list keeps the former
    // setting. The error carries the item's index, counted from 0.
    for (std::size_t i = 0; i < items.size(); ++i)
      if (items[i].path.find("missing") != std::string::npos) return dictItemError(static_cast<int>(i));
    hasUserDict_ = false;
    for (const auto& it : items)
      if (it.kind == DictKind::Write) hasUserDict_ = true;
    return 0;
  }
  int engGetUserDicFD() override { return hasUserDict_ ? 3 : -1; }
  int engSetDict(const std::string& headword, const std::uint8_t* image, std::size_t size) override {
    if (!hasUserDict_) return kErrBadHandle;
    // The size test comes first so that the comparisons stay inside the image. The zero byte must
    // lie within it, because the English is then read as a C string.
    if (size < kImageBytes || std::memcmp(image, "FAKE", 4) != 0 || !std::memchr(image + 4, 0, kImageBytes - 4))
      return kErrEntryWrite;
    dict_[headword] = std::string(reinterpret_cast<const char*>(image + 4));
    return 0;
  }
  int engDelDict(const std::string& headword) override {
    if (!hasUserDict_) return kErrBadHandle;
    return dict_.erase(headword) ? 0 : kErrEntryNotFound;
  }
  // Reads the same entries as engGetDict but doesn't require a writable dictionary in the list.
  int engReferDict(const std::string& headword, std::uint8_t* out, std::size_t cap) override {
    return give(headword, out, cap);
  }
  int engGetDict(const std::string& headword, std::uint8_t* out, std::size_t cap) override {
    if (!hasUserDict_) return kErrBadHandle;
    return give(headword, out, cap);
  }
  int engGetDicKind(const std::string& path) override { return path.find("sys") != std::string::npos ? 1 : 2; }

  int engStartPart(const std::string& text) override {
    partText_ = text;
    // Handles from an earlier text end here, since numbering starts again at 0.
    parts_.clear();
    return text.empty() ? 0 : 1;
  }
  // The end is exclusive, so an empty range is refused. Nested handles are only checked for being
  // non-negative and counted: 0 to 20 with one nested part gives "part 0-20 (1)".
  int engTranPart(int, int start, int end, int, const std::vector<int>& nested) override {
    for (int h : nested)
      if (h < 0) return kErrBadHandle;
    if (start < 0 || end > static_cast<int>(partText_.size()) || start >= end) return kErrPartRange;
    parts_.push_back("part " + std::to_string(start) + "-" + std::to_string(end) + " (" +
                     std::to_string(nested.size()) + ")");
    return static_cast<int>(parts_.size() - 1);
  }
  int engGetPart(int handle, int room, char* english, std::size_t cap) override {
    if (handle < 0 || handle >= static_cast<int>(parts_.size())) return 0;
    copyOut(parts_[static_cast<std::size_t>(handle)], english, std::min<std::size_t>(cap, static_cast<std::size_t>(room)));
    return 1;
  }

 private:
  // Null covers no translation, an item out of range and a word without candidates.
  const std::vector<std::string>* candidates(int item) {
    if (!has_) return nullptr;
    std::string e;
    base(text_.c_str(), &e);
    std::vector<std::string> w = splitWords(e);
    if (item < 0 || item >= static_cast<int>(w.size())) return nullptr;
    auto it = kCandidates.find(stem(w[static_cast<std::size_t>(item)], nullptr));
    return it == kCandidates.end() ? nullptr : &it->second;
  }

  std::string render(const std::string& e, const std::map<int, int>& choices) {
    std::vector<std::string> w = splitWords(e);
    for (auto& [item, choice] : choices) {
      // Choices that don't fit the sentence are skipped without an error, so engSetInfo notices
      // them only if the English differs.
      if (item < 0 || item >= static_cast<int>(w.size())) continue;
      std::string tail;
      auto it = kCandidates.find(stem(w[static_cast<std::size_t>(item)], &tail));
      if (it == kCandidates.end() || choice < 0 || choice >= static_cast<int>(it->second.size())) continue;
      // The tail goes back on: choice 1 for item 2 of "A dog runs." gives "dashes.".
      w[static_cast<std::size_t>(item)] = it->second[static_cast<std::size_t>(choice)] + tail;
    }
    std::string s = joinWords(w);
    if (capitals_)
      for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  }

  int give(const std::string& headword, std::uint8_t* out, std::size_t cap) {
    auto it = dict_.find(headword);
    if (it == dict_.end()) return kErrEntryNotFound;
    // Must precede makeImage, which writes all kImageBytes whatever the buffer holds.
    if (cap < kImageBytes) return kErrBufferTooSmall;
    makeImage(it->second.c_str(), out);
    return static_cast<int>(kImageBytes);
  }

  // The untransformed English of a text: 1, 0 none, or a stop code.
  int base(const char* text, std::string* e) {
    // Control words are tried first, then dict_, then the table. A null text counts as empty, and
    // *e is written only when the result is 1.
    std::string t(text ? text : "");
    if (t == "SLOW") {
      for (;;) {
        int a = server::CheckAbort();
        if (a == 1) return kErrTimeOut;
        if (a == 2) return kErrStopped;
        usleep(2000);
      }
    }
    if (t.rfind("WAIT", 0) == 0) {
      int ms = std::atoi(t.c_str() + 4);
      // Each round stands for 2 ms, so "WAIT5" polls three times and "WAIT0" not at all.
      for (int waited = 0; waited < ms; waited += 2) {
        int a = server::CheckAbort();
        if (a == 1) return kErrTimeOut;
        if (a == 2) return kErrStopped;
        usleep(2000);
      }
      *e = "waited " + std::to_string(ms);
      return 1;
    }
    if (t.rfind("HANG", 0) == 0) {  // takes long without polling
      usleep(static_cast<useconds_t>(std::atoi(t.c_str() + 4)) * 1000);
      *e = "hung";
      return 1;
    }
    // Missing digits or a negative number give an empty English that still counts as translated.
    if (t.rfind("LONG", 0) == 0) {
      *e = std::string(static_cast<std::size_t>(std::max(0, std::atoi(t.c_str() + 4))), 'a');
      return 1;
    }
    // Looked up before the table, so a stored headword equal to the whole text overrides the
    // table's sentence.
    auto d = dict_.find(t);
    if (d != dict_.end()) {
      *e = d->second;
      return 1;
    }
    const char* en = tableEnglish(t.c_str());
    if (!*en) return 0;
    *e = en;
    return 1;
  }

  bool started_ = false;
  bool has_ = false;
  bool capitals_ = false;
  bool learning_ = false;
  bool hasUserDict_ = false;
  int lastWord_ = -1;
  std::string text_, english_, partText_;
  std::map<int, int> choices_;
  std::map<std::string, std::string> dict_;
  std::vector<std::string> parts_;
};

Fake g_fake;

}  // namespace

void makeImage(const char* english, unsigned char* out) {
  std::memset(out, 0, kImageBytes);
  std::memcpy(out, "FAKE", 4);
  // The 5 is the 4-byte mark plus one zero byte, which the memset has already put at the end.
  // Longer English is cut so that engSetDict still finds its terminator.
  std::size_t n = std::min(std::strlen(english), kImageBytes - 5);
  std::memcpy(out + 4, english, n);
}

server::EngineService* service() { return &g_fake; }

const char* tableEnglish(const char* japanese) {
  for (const Row& r : kTable)
    if (std::strcmp(r.ja, japanese) == 0) return r.en;
  return "";
}

}  // namespace fake
