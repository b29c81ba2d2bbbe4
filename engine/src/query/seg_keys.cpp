// Segment keys of a short text: the morphology runs on the text alone against
// the system dictionaries, and each phrase of the chain gives the dictionary
// form of its content word and "～"-prefixed keys of its function words.
#include "engine/seg.h"

#include <cstring>
#include <string>

#include "engine/dic.h"
#include "engine/err.h"
#include "engine/inf.h"
#include "engine/mem.h"
#include "engine/wordnode.h"

namespace {

constexpr int kKeyNoRoom = -1000;
constexpr int kBadArgument = -1001;
constexpr int kFuncKeyMin = 4;
constexpr int kFuncKeyMax = 39;
constexpr int kSenseWalkMax = 256;  // bound on a word's chain of senses
constexpr int kChainWalkMax = 1024; // bound on positions and on alternatives of one

inline int charLength(const char* s) {
  return sjisIsLead(static_cast<unsigned char>(s[0])) && s[1] != '\0' ? 2 : 1;
}

bool startsWith(const std::string& s, const char* prefix) {
  const size_t n = std::strlen(prefix);
  return s.size() >= n && s.compare(0, n, prefix) == 0;
}

// Whether s ends with the whole characters of suffix (a trail byte and the
// byte after it never pass for a character).
bool endsWith(const std::string& s, const char* suffix) {
  const size_t n = std::strlen(suffix);
  if (n == 0 || s.size() < n || s.compare(s.size() - n, n, suffix) != 0) return false;
  size_t at = 0;
  while (at < s.size() - n) at += static_cast<size_t>(charLength(s.c_str() + at));
  return at == s.size() - n;
}

// The first bytes of s, at most max, cut on a character boundary.
std::string clip(const char* s, int max) {
  int n = 0;
  while (s[n] != '\0') {
    const int c = charLength(s + n);
    if (n + c > max) break;
    n += c;
  }
  return std::string(s, static_cast<size_t>(n));
}

bool isHiraganaChar(const unsigned char* p) { return p[0] == 0x82 && p[1] >= 0x9F && p[1] <= 0xF1; }

// Trailing blanks (ASCII white space and full-width spaces) removed.
void trimBlanks(std::string& s) {
  for (;;) {
    if (!s.empty() && static_cast<unsigned char>(s.back()) <= 0x20) s.pop_back();
    else if (endsWith(s, "　")) s.resize(s.size() - 2);
    else break;
  }
}

// One-character stems of the verb する that its type keeps apart.
bool endsWithSuruStem(const std::string& s) {
  return endsWith(s, "さ") || endsWith(s, "し") || endsWith(s, "す") || endsWith(s, "せ");
}

void appendBounded(std::string& s, const char* ending) {
  if (s.size() + std::strlen(ending) < static_cast<size_t>(kSegWordMax)) s += ending;
}

// The dictionary form of a stem (a head word, or a written form less its
// ending) by inflection type.
void addDictEnding(std::string& form, int infType, bool headWord) {
  switch (infType) {
    case 16:
      // Suru-verbs: the stem before する. A head word may end in the
      // one-character stem of する itself (さ, し, す, せ).
      if (headWord && endsWithSuruStem(form)) form.resize(form.size() - 2);
      appendBounded(form, "する");
      break;
    case 14: case 15: case 17: case 19: case 20:
      break;
    default:
      appendBounded(form, infDictFormEnding(static_cast<unsigned>(infType)));
      break;
  }
}

bool isKanjiCode(unsigned c) { return c >= 0x889F || (c >= 0x8152 && c <= 0x8159); }

// Bytes of the leading run of characters that pass the test.
template <class Test>
size_t leadingRun(const std::string& s, Test test) {
  size_t i = 0;
  while (i + 1 < s.size() && sjisIsLead(static_cast<unsigned char>(s[i]))) {
    const unsigned c = static_cast<unsigned char>(s[i]) << 8 | static_cast<unsigned char>(s[i + 1]);
    if (!test(c)) break;
    i += 2;
  }
  return i;
}

// The record of a built-in function word: of the records with its code, the
// longest whose text begins the word's source text (several texts share a
// code); the code's representative record when none does.
const FuncWordRec* funcRecordOf(unsigned code, const char* source, int length) {
  const FuncWordRec* best = nullptr;
  size_t bestLength = 0;
  const int total = morFuncWordCount();
  for (int i = 0; i < total; ++i) {
    const FuncWordRec* r = morFuncWordAt(i);
    if (!r || !r->text || funcCode(r->attr) != code) continue;
    const size_t n = std::strlen(r->text);
    if (n > bestLength && n <= static_cast<size_t>(length) && std::memcmp(r->text, source, n) == 0) {
      best = r;
      bestLength = n;
    }
  }
  return best ? best : morGetFuncWord(code);
}

struct Collector {
  int mode;
  const char* text;      // the prepared text the phrase offsets refer to
  int textLength;
  char* buffer;
  int capacity;
  int32_t count = 0;
  int32_t used = 0;
  int status = 0;        // -1000 once a key did not fit

  // Per position.
  int addedHere = 0;
  bool contentMade = false;
  bool funcDone = false;
  bool noSuru = false;        // the position before gave no content key
  bool skipWritten = false;   // full set after such a position

  void add(const std::string& key) {
    if (status < 0) return;
    const int32_t before = count;
    if (trnAddKey(&count, &used, capacity, buffer, key.c_str()) < 0) status = kKeyNoRoom;
    if (count > before) ++addedHere;
  }
  void addContent(const std::string& key) {
    if (noSuru && key == "する") return;
    add(key);
  }

  std::string spanText(const PhraseNode* q) {
    char buf[kSegWordMax + 1];
    morSpanText(q, text, buf, sizeof buf, 1);
    return buf;
  }

  void addFuncKeys(const PhraseNode* q) {
    if (funcDone) return;
    funcDone = true;
    const int n = q->funcCount < 0 ? 0 : (q->funcCount > kPhraseFuncMax ? kPhraseFuncMax : q->funcCount);
    for (int i = 0; i < n && status == 0; ++i) {
      std::string t;
      const unsigned code = q->funcCodes[i];
      // The word's source text runs to the next function word or the phrase end.
      int from = q->funcPos[i];
      int to = i + 1 < n ? q->funcPos[i + 1] : q->end;
      if (from < 0) from = 0;
      if (from > textLength) from = textLength;
      if (to > textLength) to = textLength;
      if (to < from) to = from;
      if (code < 0x1000) {
        t.assign(text + from, static_cast<size_t>(to - from));
        trimBlanks(t);
      } else {
        const FuncWordRec* rec = funcRecordOf(code, text + from, to - from);
        if (!rec || !rec->text) continue;
        t = clip(rec->text, kSegFuncTextMax);
        // A record with fixed form bits is a written form already.
        if (rec->formBits == 0) t += rec->infType == 19 ? "だ" : infDictFormEnding(rec->infType);
      }
      if (static_cast<int>(t.size()) < kFuncKeyMin || static_cast<int>(t.size()) > kFuncKeyMax) continue;
      add("～" + t);
    }
  }

  void visit(const PhraseNode* q, const PhraseNode* prev, int pass) {
    const std::string written = spanText(q);
    if (pass == 1 && q->cls == LC_VERB && q->connForm == 2 && q->funcCount == 0 && endsWith(written, "い")) return;
    if (prev && prev->cls == LC_NOUN && q->cls == LC_VERB && q->end - q->start == 4 && written == "たち") return;
    if (addedHere > 0 && (q->flags & PF_CAN)) return;

    const WordNode* word = q->word;
    if (word && word->head) {
      const std::string head = clip(word->head, kSegWordMax);
      if (head == "～" || head == "…" || head == "、" || head == "，" || head == "。" || head == "．") {
        addFuncKeys(q);
        return;
      }
      contentMade = true;
      // A potential form was read through the second-level endings (type 1).
      const int infType = (q->flags & PF_CAN) ? 1 : word->type;
      // Suru-verbs inflect by the table they share with type 14.
      const char* ending = infGetEnding(static_cast<unsigned>(infType == 16 ? 14 : infType), q->headForm);
      std::string wform = written;
      if (endsWith(wform, ending)) wform.resize(wform.size() - std::strlen(ending));
      std::string hform = head;
      addDictEnding(wform, infType, false);
      addDictEnding(hform, word->type, true);

      if (mode != kSegModeFull) {
        const bool useWritten =
            (q->flags & PF_CAN) || (trnAllHiragana(wform.c_str()) && !trnAllHiragana(hform.c_str()));
        addContent(useWritten ? wform : hform);
        addFuncKeys(q);
        return;
      }
      if (!skipWritten) {
        addContent(wform);
        if ((startsWith(wform, "ありがとう") && wform.size() > std::strlen("ありがとう")) ||
            (startsWith(wform, "有難う") && wform.size() > std::strlen("有難う"))) {
          addContent("ありがとう");
          addContent("有難う");
        }
        if (q->cls == LC_VERB && wform.size() > 9) {
          size_t run = leadingRun(wform, [](unsigned c) { return sjisIsKatakana(c) || sjisIsLongVowel(c); });
          if (run <= 3) run = leadingRun(wform, isKanjiCode);
          if (run > 3 && wform.size() - run >= 4) addContent(wform.substr(0, run));
        }
      }
      addFuncKeys(q);
      int walked = 0;
      for (const WordNode* w = word; w && walked < kSenseWalkMax && status == 0; w = w->next, ++walked) {
        if (!w->head) continue;
        std::string f = clip(w->head, kSegWordMax);
        addDictEnding(f, w->type, true);
        addContent(f);
      }
      return;
    }
    addFuncKeys(q);
  }

  void collect(const PhraseNode* chain) {
    const PhraseNode* prev = nullptr;
    bool prevNoContent = false;
    int positions = 0;
    for (const PhraseNode* p = chain; p && status == 0 && positions < kChainWalkMax;
         prev = p, p = p->right, ++positions) {
      addedHere = 0;
      contentMade = false;
      funcDone = false;
      noSuru = prevNoContent;
      skipWritten = mode == kSegModeFull && prevNoContent;
      for (int pass = 1; pass <= 2 && status == 0; ++pass) {
        int alternatives = 0;
        for (const PhraseNode* q = p; q && status == 0 && alternatives < kChainWalkMax; q = q->left, ++alternatives)
          visit(q, prev, pass);
        if (addedHere > 0) break;
      }
      prevNoContent = !contentMade;
    }
  }
};

// State of the module: the text of the last key query, as prepared.
struct SegState {
  char text[kSegTextRoom];
};
SegState gSeg;

// The preparation's rewrites of equal byte length, in order.
const char* const kRewrites[][2] = {
    {"のできる", "の出来る"},       {"のできた", "の出来た"},       {"にできて", "に出来て"},
    {"にできた", "に出来た"},       {"からできる", "から出来る"},   {"からできて", "から出来て"},
    {"からできた", "から出来た"},   {"んじゃありませ", "のではありませ"},
    {"んじゃない", "のではない"},   {"じゃない", "ではない"},
};

}  // namespace

int trnAllHiragana(const char* text) {
  if (!text || !*text) return 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; p += 2)
    if (!isHiraganaChar(p)) return 0;
  return 1;
}

int trnAddKey(int32_t* keys, int32_t* used, int capacity, char* buffer, const char* key) {
  if (!key || !*key) return 0;
  const int len = static_cast<int>(std::strlen(key));
  if (len == 2 && isHiraganaChar(reinterpret_cast<const unsigned char*>(key))) return 0;
  for (int at = 0; at < *used;) {
    const int n = static_cast<int>(strnlen(buffer + at, static_cast<size_t>(*used - at)));
    if (n == len && std::memcmp(buffer + at, key, static_cast<size_t>(len)) == 0) return 0;
    at += n + 1;
  }
  if (capacity - *used < len + 1) return kKeyNoRoom;
  std::memcpy(buffer + *used, key, static_cast<size_t>(len) + 1);
  *used += len + 1;
  ++*keys;
  return 0;
}

void trnReplaceAll(char* text, const char* from, const char* to) {
  if (!text || !from || !to) return;
  const size_t n = std::strlen(from);
  if (n == 0 || std::strlen(to) != n) return;
  for (char* p = text; *p;) {
    if (std::strncmp(p, from, n) == 0) {
      std::memcpy(p, to, n);
      p += n;
    } else {
      p += charLength(p);
    }
  }
}

int trnInsertBlanks(int room, char* text, const char* word, int offset) {
  if (!text || !word) return room;
  const int wl = static_cast<int>(std::strlen(word));
  if (wl == 0 || offset < 0 || offset > wl) return room;
  int len = static_cast<int>(std::strlen(text));
  for (int i = 0; i < len && room > 1;) {
    if (std::strncmp(text + i, word, static_cast<size_t>(wl)) == 0 && i + wl < len) {
      const int at = i + offset;
      std::memmove(text + at + 1, text + at, static_cast<size_t>(len - at) + 1);
      text[at] = ' ';
      ++len;
      --room;
      i += wl + 1;
    } else {
      i += charLength(text + i);
    }
  }
  return room;
}

PhraseNode* trnAnalyzeWord(int room, char* text, int* status) {
  int st = 0;
  PhraseNode* chain = nullptr;
  if (!text || room < 1) {
    if (status) *status = kBadArgument;
    return nullptr;
  }
  memWorkFree();
  const int len = static_cast<int>(strnlen(text, static_cast<size_t>(room - 1)));
  text[len] = '\0';
  for (const auto& r : kRewrites) trnReplaceAll(text, r[0], r[1]);
  int left = room - len;
  left = trnInsertBlanks(left, text, "ところ", 0);
  left = trnInsertBlanks(left, text, "に従いま", 2);
  left = trnInsertBlanks(left, text, "ありがとう", 0);
  trnInsertBlanks(left, text, "有難う", 0);

  morSetExpandFlag(1);
  const int n = static_cast<int>(std::strlen(text));
  if (morSetText(text, n) != 0) {
    if (status) *status = ERRAPI_OTHER;
    return nullptr;
  }
  st = errRecover([&]() -> int {
    memSetFailHandler(errNoMemory);
    if (start(0, n, 0) != 0) return ERRAPI_OTHER;
    MorphEndInfo end{};
    chain = morBuildTree(&end);
    return 0;
  });
  memSetFailHandler(nullptr);
  if (st != 0) chain = nullptr;
  if (status) *status = st;
  return chain;
}

int trnGetSegKeys(int mode, const char* text, int32_t* count, int32_t* size, char* buffer) {
  if (!text || !count || !size || (!buffer && *size > 0)) return kBadArgument;
  const int capacity = *size < 0 ? 0 : *size;
  *count = 0;
  *size = 0;

  // The morphology keeps a pointer to the text it analysed: the prepared text
  // lives in the module's state, not on the stack.
  char* prepared = gSeg.text;
  const std::string head = clip(text, kSegTextMax);
  std::memcpy(prepared, head.c_str(), head.size() + 1);

  dicSetSearchStart(1);
  int status = 0;
  PhraseNode* chain = trnAnalyzeWord(kSegTextRoom, prepared, &status);
  dicSetSearchStart(0);
  if (!chain) return status < 0 ? status : ERRAPI_OTHER;

  *size = capacity;
  return trnCollectSegKeys(mode, chain, prepared, count, size, buffer);
}

int trnCollectSegKeys(int mode, const PhraseNode* chain, const char* text, int32_t* count, int32_t* size,
                      char* buffer) {
  if (!text || !count || !size || (!buffer && *size > 0)) return kBadArgument;
  Collector c{};
  c.mode = mode;
  c.text = text;
  c.textLength = static_cast<int>(std::strlen(text));
  c.buffer = buffer;
  c.capacity = *size < 0 ? 0 : *size;
  c.collect(chain);
  *count = c.count;
  *size = c.used;
  return c.status;
}
