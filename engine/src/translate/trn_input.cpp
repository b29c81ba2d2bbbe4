// Preparing a source text: marks kept, template slots parsed, an unaltered
// copy taken, protected stretches masked and a fixed set of expressions
// rewritten into the forms the dictionaries hold.
#include <cstdlib>
#include <cstring>

#include "engine/mem.h"
#include "engine/mor_lattice.h"
#include "engine/opt.h"
#include "engine/trn.h"
#include "engine/tpl.h"
#include "platform/sjis.h"

// Turns the caller's text into what the morphology reads. trnPrepareInput copies the marks, lets
// the template parser decide which buffer is worked on, saves the source and only then masks and
// rewrites, so the saved copy keeps the original bytes. The rewrites swap strings of equal byte
// length in place, which keeps the mark offsets valid throughout. Results are left in gTrnInput,
// which the next call overwrites; the template is held apart and has to be set with trnSetTemplate
// beforehand.
TrnInputState gTrnInput;

namespace {

char* gTemplateText = nullptr;


// Replaces every occurrence of from in the first length bytes (same length).
void replaceAll(char* text, int length, const char* from, const char* to) {
  int n = static_cast<int>(std::strlen(from));
  for (int i = 0; i + n <= length; ++i)
    if (std::memcmp(text + i, from, static_cast<size_t>(n)) == 0) std::memcpy(text + i, to, static_cast<size_t>(n));
}

struct Substitution {
  const char* from;
  const char* to;
};

// 0x98 0x9E is a code no Shift-JIS character uses: it keeps the company
// abbreviations together as one word.
const Substitution kFirstSubstitutions[] = {
    {"(株)", "\x98\x9e株"}, {"(有)", "\x98\x9e有"}, {"(財)", "\x98\x9e財"},
    {"。」", "†」"},       {"．」", "†」"},        {"？」", "―」"},
    {"！」", "‡」"},       {"。』", "†』"},        {"．』", "†』"},
    {"？』", "―』"},       {"！』", "‡』"},
};

// Order matters: んじゃない must come before じゃない, or the shorter rule would hit first and leave んではない
// instead of のではない. The same holds for the two ありませ rows.
const Substitution kSecondSubstitutions[] = {
    {"のできる", "の出来る"},       {"のできた", "の出来た"},       {"にできて", "に出来て"},
    {"にできた", "に出来た"},       {"からできる", "から出来る"},   {"からできて", "から出来て"},
    {"からできた", "から出来た"},   {"んじゃありませ", "のではありませ"},
    {"じゃありませ", "ではありませ"}, {"んじゃない", "のではない"}, {"じゃない", "ではない"},
};

const char* const kKanjiDigits[10] = {"〇", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
const char* const kFullDigits[10] = {"０", "１", "２", "３", "４", "５", "６", "７", "８", "９"};

int kanjiDigitAt(const char* p) {
  for (int v = 0; v < 10; ++v)
    if (p[0] == kKanjiDigits[v][0] && p[1] == kKanjiDigits[v][1]) return v;
  return -1;
}

}  // namespace

void trnSetTemplate(const char* templateText) {
  std::free(gTemplateText);
  gTemplateText = nullptr;
  if (templateText && templateText[0]) {
    size_t n = std::strlen(templateText);
    gTemplateText = static_cast<char*>(std::malloc(n + 1));
    if (gTemplateText) std::memcpy(gTemplateText, templateText, n + 1);
  }
}

const char* trnGetTemplate() { return gTemplateText ? gTemplateText : ""; }

// strncmp stops at the terminating zero, so a text shorter than from simply fails to match.
void trnReplaceAt(char* position, const char* from, const char* to) {
  size_t n = std::strlen(from);
  if (std::strncmp(position, from, n) == 0) std::memcpy(position, to, n);
}

void trnKanjiDigits(char* text, int length) {
  int i = 0;
  while (i < length) {
    if (i + 1 < length && kanjiDigitAt(text + i) >= 0) {
      int j = i;
      bool zero = false;
      while (j + 1 < length) {
        int v = kanjiDigitAt(text + j);
        if (v < 0) break;
        zero = zero || v == 0;
        j += 2;
      }
      // A run is rewritten only if it holds a 〇: 二〇〇一 becomes ２００１, while 二三 stays as it is. 十 is
      // not in the table and ends a run.
      if (zero) {
        for (int k = i; k < j; k += 2) {
          const char* d = kFullDigits[kanjiDigitAt(text + k)];
          text[k] = d[0];
          text[k + 1] = d[1];
        }
      }
      i = j;
    } else {
      // Two-byte characters are stepped over whole, so that a trail byte is not tested as the
      // start of a digit.
      i += plat::isSjisLeadOrHigh(static_cast<unsigned char>(text[i])) ? 2 : 1;
    }
  }
}

void trnQuotesToBrackets(char* text) {
  const char* open = "“";
  const char* close = "”";
  char* p = text;
  for (;;) {
    char* o = std::strstr(p, open);
    if (!o) return;
    // An opening quote without a later closing one stays, and pairs do not nest: the first close
    // found belongs to o.
    char* c = std::strstr(o + 2, close);
    if (!c) return;
    std::memcpy(o, "「", 2);
    std::memcpy(c, "」", 2);
    p = c + 2;
  }
}

int trnPrepareInput(char* text, int length, const common::RangeMarks* marks) {
  // Releasing working memory also resets the pools and detaches old results.
  trnInstallHooks();
  memWorkFree();
  if (!text) return -1003;
  if (length < 0) length = 0;

  gTrnInput.marks = nullptr;
  if (marks && marks->count > 0) {
    int n = marks->count < kTrnMarkMax ? marks->count : kTrnMarkMax;
    gTrnInput.markCopy.count = static_cast<short>(n);
    for (int i = 0; i < n; ++i) {
      gTrnInput.markCopy.marks[i].kind = marks->marks[static_cast<size_t>(i)].kind;
      gTrnInput.markCopy.marks[i].start = marks->marks[static_cast<size_t>(i)].start;
      gTrnInput.markCopy.marks[i].end = marks->marks[static_cast<size_t>(i)].end;
    }
    gTrnInput.marks = &gTrnInput.markCopy;
  }

  gTrnInput.templateChain = nullptr;
  gTrnInput.slotCount = 0;
  const char* working = text;
  int n = tplParse(text, trnGetTemplate(), &working, gTrnInput.slotEnds);
  if (n < 0) return n;
  char* work = text;
  if (n > 0) {
    gTrnInput.slotCount = n;
    gTrnInput.templateChain = tplBuildSlots(trnGetTemplate());
    work = gTpl.prepared;
    // The template reader's copy holds at most 2040 bytes.
    int copied = static_cast<int>(std::strlen(work));
    if (length > copied) length = copied;
  }
  gTrnInput.workingText = work;

  int copyLength = length < kTrnSourceMax ? length : kTrnSourceMax;
  std::memcpy(gTrnInput.sourceCopy, work, static_cast<size_t>(copyLength));
  gTrnInput.sourceCopy[copyLength] = 0;
  gTrnInput.sourceLength = copyLength;

  TrnMarks* m = gTrnInput.marks;
  if (m) {
    for (int i = 0; i < m->count; ++i) {
      TrnMark& k = m->marks[i];
      // k.end names the last byte, inclusive. A mark over bytes 0 to 9 with 。 in bytes 8 and 9
      // shrinks to 0 to 7; one that covers just the stop is skipped, as it would become empty.
      if (k.start < 0 || k.end - k.start < 2 || k.end + 1 > length) continue;
      const char* tail = work + k.end - 1;
      if (std::memcmp(tail, "。", 2) == 0 || std::memcmp(tail, "．", 2) == 0) k.end = static_cast<short>(k.end - 2);
    }
  }

  gTrnInput.protectedCount = 0;
  gTrnInput.protectedDropped = 0;
  if (m) {
    for (int i = 0; i < m->count; ++i) {
      const TrnMark& k = m->marks[i];
      if (k.kind != TRN_MARK_PROTECTED || k.start < 0 || k.start > k.end || k.end + 1 > length) continue;
      // The restoration table holds 12 stretches; a further one is translated
      // like ordinary text rather than coming out as masked letters.
      if (gTrnInput.protectedCount >= kTrnProtectedMax) {
        ++gTrnInput.protectedDropped;
        continue;
      }
      // Stored as a half-open range: a mark over bytes 4 to 7 is kept as {4, 8}.
      gTrnInput.protectedRanges[gTrnInput.protectedCount++] = {k.start, static_cast<short>(k.end + 1)};
      std::memset(work + k.start, 'z', static_cast<size_t>(k.end - k.start + 1));
    }
  }

  // Masked stretches are plain z bytes by now, so none of the rewrites below can change them.
  for (const Substitution& s : kFirstSubstitutions) replaceAll(work, length, s.from, s.to);
  trnKanjiDigits(work, length);
  for (const Substitution& s : kSecondSubstitutions) replaceAll(work, length, s.from, s.to);
  trnReplaceAt(work, "が、", "だが");
  int textLength = static_cast<int>(strnlen(work, static_cast<size_t>(length)));
  // Needs text before the ending, so a lone の？ of 4 bytes is not changed.
  if (textLength > 4) trnReplaceAt(work + textLength - 4, "の？", "のか");
  // Runs after the first table, so a 。 before a closing quote is not turned into †.
  trnQuotesToBrackets(work);

  morSetExpandFlag(2 - optGetMorphFlag());
  morSetText(work, length);
  return 0;
}
