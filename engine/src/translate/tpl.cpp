// Template slots of a sentence matched against the client's template, and the
// dictionary word that stands for the filled template during analysis.
#include "engine/tpl.h"

#include <cstring>

#include "engine/mem.h"
#include "engine/wordnode.h"

// Matches each "<$name=value>" of a sentence with the template's slot of that name, then builds a
// phrase that stands for the whole template. tplParse must run first: it leaves the slot offsets
// in gTpl, along with a copy of the sentence in which only the values remain. tplBuildSlots reads
// those offsets against the template text, so it needs the same template that was parsed. Its one
// word has a translation made of literal pieces and slot references in template order.
TplState gTpl;

namespace {

struct TplOption {
  const char* lower;
  const char* upper;
  short flag;
};

// Longer names first where one is a prefix of another ("/noart" before "/no...").
constexpr TplOption kOptions[] = {
    {"/noindef", "/NOINDEF", TPL_NOINDEF},
    {"/nodef", "/NODEF", TPL_NODEF},
    {"/noart", "/NOART", TPL_NOART},
    {"/def", "/DEF", TPL_DEF},
    {"/obj", "/OBJ", TPL_OBJ},
    {"/pl", "/PL", TPL_PL},
};

int findFrom(const char* s, int from, int end, char c) {
  for (int i = from; i < end; ++i)
    if (s[i] == c) return i;
  return -1;
}

int findPair(const char* s, int from, int end) {
  for (int i = from; i + 1 < end; ++i)
    if (s[i] == '<' && s[i + 1] == '$') return i;
  return -1;
}

void blank(char* s, int from, int to) {
  // Overwriting instead of cutting keeps every offset in the prepared text equal to the sentence
  // offset.
  for (int i = from; i < to; ++i) s[i] = ' ';
}

// Template position of "<$" + name whose next byte is below '@', or -1.
int findTemplateSlot(const char* t, int tlen, const char* name, int nameLength) {
  for (int i = findPair(t, 0, tlen); i >= 0; i = findPair(t, i + 2, tlen)) {
    int after = i + 2 + nameLength;
    if (after > tlen) return -1;
    if (std::memcmp(t + i + 2, name, static_cast<size_t>(nameLength)) != 0) continue;
    // Letters are not below '@', so the name "ab" passes over "<$abc" but matches "<$ab=", "<$ab/"
    // and "<$ab>".
    if (static_cast<unsigned char>(t[after]) < '@') return i;
  }
  return -1;
}

bool isFullSpaceAt(const char* s, int i) {
  return static_cast<unsigned char>(s[i]) == 0x81 && static_cast<unsigned char>(s[i + 1]) == 0x40;
}

}  // namespace

int tplSkipSpace(const char* text, int position) {
  while (text[position] && static_cast<unsigned char>(text[position]) <= 32) ++position;
  return position;
}

int tplTrimEnd(const char* text, int length) {
  while (length > 0 && static_cast<unsigned char>(text[length - 1]) <= 32) --length;
  return length;
}

// Returns the number of slots, 0 when the sentence has no "<$", or a TPL_ERR code. Only success
// sets *text, which points into gTpl and lasts until the next parse. A non-null valueEnds needs
// room for kTplSlotMax entries.
int tplParse(const char* sentence, const char* templateText, const char** text, short* valueEnds) {
  gTpl.count = 0;
  int len = static_cast<int>(strnlen(sentence, kTplTextMax));
  std::memcpy(gTpl.prepared, sentence, static_cast<size_t>(len));
  gTpl.prepared[len] = 0;
  const char* t = templateText ? templateText : "";
  int tlen = static_cast<int>(std::strlen(t));
  char* p = gTpl.prepared;

  int lt = findPair(sentence, 0, len);
  if (lt < 0) return 0;
  int previousEnd = 0;
  int lastClose = -1;
  for (; lt >= 0; lt = findPair(sentence, lt, len)) {
    int eq = findFrom(sentence, lt + 2, len, '=');
    if (eq < 0) return TPL_ERR_SYNTAX;
    // With the '=' this far off, the "<$" counts as plain text and the scan resumes after it. If
    // no other slot follows, count stays 0 and the result is TPL_ERR_NOT_FOUND.
    if (eq - lt > kTplNameMax) {
      lt += 2;
      continue;
    }
    int nameLength = eq - lt - 2;
    int ts = findTemplateSlot(t, tlen, sentence + lt + 2, nameLength);
    if (ts < 0) return TPL_ERR_NOT_FOUND;
    int q = ts + 2 + nameLength;
    short flags = 0;
    while (q < tlen && t[q] == '/') {
      const TplOption* hit = nullptr;
      for (const TplOption& o : kOptions) {
        size_t n = std::strlen(o.lower);
        if (std::strncmp(t + q, o.lower, n) == 0 || std::strncmp(t + q, o.upper, n) == 0) {
          hit = &o;
          break;
        }
      }
      if (!hit) return TPL_ERR_SYNTAX;
      flags = static_cast<short>(flags | hit->flag);
      q += static_cast<int>(std::strlen(hit->lower));
      char c = q < tlen ? t[q] : 0;
      // The byte after an option must end it, so "/plx" is an error and not "/pl". A '/' here
      // starts the next option.
      if (c != ' ' && c != '=' && c != '>' && c != '/') return TPL_ERR_SYNTAX;
    }
    // In "<$n/pl=cats>" q is 6 at the '=', so the slot text starts at 7, and with close at 11 its
    // length is 4.
    if (q < tlen && t[q] == '=') ++q;
    int close = findFrom(t, q, tlen, '>');
    if (close < 0) return TPL_ERR_NOT_FOUND;

    blank(p, previousEnd, eq + 1);
    int gt = findFrom(sentence, eq + 1, len, '>');
    if (gt < 0) return TPL_ERR_SYNTAX;
    if (findPair(sentence, eq + 1, gt) >= 0) return TPL_ERR_SYNTAX;
    if (gTpl.count == kTplSlotMax) return TPL_ERR_TOO_MANY;

    TemplateSlot& s = gTpl.slots[gTpl.count];
    s.valueOffset = static_cast<short>(eq + 1);
    s.valueLength = static_cast<short>(gt - eq - 1);
    s.templateOffset = static_cast<short>(q);
    s.templateLength = static_cast<short>(close - q);
    s.flags = flags;
    int end = gt;
    // Trailing blanks are left out of the value end but stay in valueLength: "a<$n=dog >b" gives
    // offset 5, length 4 and end 8. The two-byte space is tested first because its second byte,
    // 0x40, is above 32.
    while (end > eq + 1) {
      if (end - 2 >= eq + 1 && isFullSpaceAt(sentence, end - 2)) {
        end -= 2;
      } else if (static_cast<unsigned char>(sentence[end - 1]) <= 32) {
        --end;
      } else {
        break;
      }
    }
    gTpl.valueEnds[gTpl.count] = static_cast<short>(end);
    if (valueEnds) valueEnds[gTpl.count] = static_cast<short>(end);
    ++gTpl.count;
    // Starting at the '>' makes the next blanking, or the last one after the loop, cover it too.
    previousEnd = gt;
    lastClose = gt;
    lt = gt + 1;
  }
  if (gTpl.count == 0) return TPL_ERR_NOT_FOUND;
  blank(p, lastClose, len);
  if (text) *text = p;
  return gTpl.count;
}

namespace {

char* workCopy(const char* text, int length, bool addEquals) {
  // The two extra bytes are for an added '=' and the terminator.
  char* s = static_cast<char*>(memWorkAlloc(length + 2));
  std::memcpy(s, text, static_cast<size_t>(length));
  int n = length;
  if (addEquals && (n == 0 || s[n - 1] != '=')) s[n++] = '=';
  s[n] = 0;
  return s;
}

void addLiteral(WordEnglish* words, int& count, const char* t, int from, int to, bool addEquals) {
  from = tplSkipSpace(t, from);
  // Skipping blanks can carry from past to, so the range is tested afterwards; a blank piece adds
  // no word.
  if (to <= from) return;
  int length = tplTrimEnd(t + from, to - from);
  if (length <= 0) return;
  WordEnglish& w = words[count++];
  auto* info = static_cast<EnglishWordInfo*>(memWorkAlloc(sizeof(EnglishWordInfo)));
  std::memset(info, 0, sizeof(EnglishWordInfo));
  info->text = workCopy(t + from, length, addEquals);
  info->pos = 95;
  w.caseNo = 0;
  w.info = info;
  w.generationCount = 0;
  w.generation = nullptr;
}

template <class T>
T* workArray(int n) {
  void* p = memWorkAlloc(static_cast<int>(sizeof(T)) * (n > 0 ? n : 1));
  std::memset(p, 0, sizeof(T) * static_cast<size_t>(n > 0 ? n : 1));
  return static_cast<T*>(p);
}

}  // namespace

PhraseNode* tplBuildSlots(const char* templateText) {
  int n = gTpl.count;
  if (n <= 0) return nullptr;
  const char* t = templateText ? templateText : "";
  int tlen = static_cast<int>(std::strlen(t));

  auto* phrase = workArray<PhraseNode>(1);
  auto* word = workArray<WordNode>(1);
  auto* sense = workArray<WordSense>(1);
  auto* slots = workArray<WordCaseSlot>(n);
  auto* translation = workArray<WordTranslation>(1);
  // Each slot takes at most one literal before it, and one more may follow the last, hence 2n + 1.
  auto* words = workArray<WordEnglish>(2 * n + 1);
  phrase->cls = 16;
  phrase->word = word;
  word->head = "";
  word->pos = 16;
  word->senseCount = 1;
  word->senses = sense;
  sense->caseSlotCount = static_cast<short>(n);
  sense->caseSlots = slots;
  sense->translationCount = 1;
  sense->translations = translation;
  for (int i = 0; i < n; ++i) slots[i].fillerPos = 16;

  int count = 0;
  int position = 0;
  for (int placed = 0; placed < n; ++placed) {
    int best = -1;
    // Picks the unplaced slot that comes first in the template. caseNo still gives the sentence
    // position: if the sentence has a then b and the template b then a, the words carry 2, then 1.
    for (int i = 0; i < n; ++i) {
      if (gTpl.slots[i].flags & TPL_PLACED) continue;
      if (best < 0 || gTpl.slots[i].templateOffset < gTpl.slots[best].templateOffset) best = i;
    }
    TemplateSlot& s = gTpl.slots[best];
    s.flags = static_cast<short>(s.flags | TPL_PLACED);
    int offset = s.templateOffset < tlen ? s.templateOffset : tlen;
    // The literal includes the slot's own opening, such as "<$n/pl=". For a bare "<$n>" the piece
    // is "<$n", and the added '=' makes it "<$n=".
    if (offset > position) addLiteral(words, count, t, position, offset, true);
    WordEnglish& w = words[count++];
    w.caseNo = static_cast<short>(best + 1);
    short* codes = workArray<short>(6);
    int k = 0;
    codes[k++] = 9999;
    if (s.flags & TPL_DEF) codes[k++] = 32;
    if (s.flags & TPL_NOINDEF) codes[k++] = 29;
    if (s.flags & TPL_NODEF) codes[k++] = 30;
    if (s.flags & TPL_OBJ) codes[k++] = 26;
    if (s.flags & TPL_PL) codes[k++] = 23;
    w.generation = codes;
    w.generationCount = static_cast<short>(k);
    int next = s.templateOffset + s.templateLength;
    // Position only moves forward, so two slots filled from the same template place do not repeat
    // the literal before it.
    if (next > position) position = next < tlen ? next : tlen;
  }
  if (position < tlen) addLiteral(words, count, t, position, tlen, false);
  // The placed marks are cleared for the next build; left set, no slot would be found and best
  // would stay -1.
  for (int i = 0; i < n; ++i) gTpl.slots[i].flags = static_cast<short>(gTpl.slots[i].flags & ~TPL_PLACED);
  translation->wordCount = static_cast<short>(count);
  translation->words = words;
  return phrase;
}
