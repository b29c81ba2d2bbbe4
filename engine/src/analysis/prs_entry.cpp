// Node entries and readings: the dictionary words of a node's phrase merged
// into one private entry, its English equivalents prepared, and one reading
// (PrsFrame) made per sense with its preference and case slots.
#include <cstring>

#include "engine/cf_special.h"
#include "engine/dic.h"
#include "engine/hdl.h"
#include "engine/jdc.h"
#include "engine/mem.h"
#include "engine/num.h"
#include "engine/prs.h"
#include "engine/prs_prep.h"
#include "engine/rec.h"
#include "engine/sem.h"

// Turns the dictionary words of a node's phrase into candidate readings with costs and case slots.
// prsPrepareNode drives the work: prsFetchEntries deep-copies the senses of the word chain into
// one private entry, and prsMakeFrames builds a frame per sense on top of a cost that nodePenalty
// computes once for the node. Frames point into the entry's senses, so the entry must outlive
// them. prsResetReading later selects a frame and restores its costs from the stored preference.
// prsMakeWordNode skips the dictionary and wraps a ready English word in a one-sense entry. Copies
// come from the work allocator, and nothing here releases them.
int gPrsBuildCount = 0;

namespace {

// Limits the words walked in the chain; a word without senses still uses up one of the places.
constexpr int kMergedWordsMax = 16;
constexpr int kHeadTextMax = 511;
constexpr int kPlaceholderOut = 1000;
// Lets prsSenseSource recognise an entry that was built here.
constexpr int kEntryMagic = 0x50454E54;

// An entry made here: the word the node reads, with the source of each sense.
struct PrsEntry {
  // Has to stay the first member: callers hold a WordNode pointer, and prsSenseSource casts it
  // back to the whole PrsEntry.
  WordNode word;
  int magic;
  // Runs parallel to word.senses, one element per sense; an element is null when no source is
  // known.
  const PrsEntrySource** senseSources;
};

// Returns zeroed memory, so counts and pointers that are not set later read as 0 and null. A count
// of zero or less still yields one element, which lets callers pass an empty count and get a
// usable pointer. The memset requires T to be plain data.
template <class T>
T* workArray(int n) {
  if (n <= 0) n = 1;
  void* p = memWorkAlloc(static_cast<int>(sizeof(T)) * n);
  std::memset(p, 0, sizeof(T) * static_cast<size_t>(n));
  return static_cast<T*>(p);
}

// Copies at most maximum bytes and relies on the zeroed array for the terminator. Null text
// becomes an owned empty string.
char* workText(const char* text, int maximum) {
  if (!text) text = "";
  size_t n = strnlen(text, static_cast<size_t>(maximum));
  char* s = workArray<char>(static_cast<int>(n) + 1);
  std::memcpy(s, text, n);
  return s;
}

// The spare elements stay zero behind the copied ones and leave room for a later append, such as
// the 999 that copyTranslation adds.
short* copyShorts(const short* from, int count, int spare) {
  short* s = workArray<short>(count + spare);
  if (from && count > 0) std::memcpy(s, from, sizeof(short) * static_cast<size_t>(count));
  return s;
}

// Matches 16 to 31, so class 26 counts as a noun here and as an adverb in isAdverbClass; code that
// tests both applies both sets of rules to it.
bool isNounClass(int cls) { return (cls & 0xF0) == 0x10; }  // nouns, counters and numerals
bool isVerb(const PrsNode* n) { return n->phrase.cls == 33; }
bool isAdjective(const PrsNode* n) { return n->phrase.cls == 34; }
bool isAdverbClass(int cls) { return cls == 48 || cls == 26; }
// Clause predicates are the verbs and adjectives of the phrase chain.
bool isClausePredicate(const PrsNode* n) { return isVerb(n) || isAdjective(n); }
int symbolKind(const PrsNode* n) { return prsPhraseKind(&n->phrase); }

// Both 0xFFFF and negative values mean that the sense has no reading code, which the rest of the
// code sees as 0.
int readingCodeOf(const WordSense& s) { return s.special == 0xFFFF || s.special < 0 ? 0 : s.special; }

bool hasRestriction(const WordSense& s, int code) {
  for (int i = 0; i < s.restrictionCount; ++i)
    if (s.restrictions[i] == code) return true;
  return false;
}

// A word of the chain with its sort key and source, worked out once so that the insertion sort in
// prsFetchEntries can move them together.
struct Counted {
  WordNode* word;
  int position;
  PrsEntrySource* source;
};

// The record's own context takes precedence; the PF_LOCT mark of the phrase is a fallback for
// words without one. Null means that the source is unknown, and prsMakeFrames then gives no bonus
// of kind 1.
PrsEntrySource* sourceOf(const WordNode* w, const PrsNode* node) {
  const RecHandle* r = w->record;
  if (r && r->context) {
    auto* s = workArray<PrsEntrySource>(1);
    s->kind = r->context->kind;
    const char* name = dicRecordSource(r);
    char shortName[256];
    shortName[0] = 0;
    // A name that would not fit the buffer is not shortened at all and leaves an empty source
    // name.
    if (name && std::strlen(name) < sizeof shortName) dicShortName(shortName, name);
    s->name = workText(shortName, 255);
    return s;
  }
  if (node->phrase.flags & PF_LOCT) {
    auto* s = workArray<PrsEntrySource>(1);
    s->kind = 9;
    s->name = "loctdict";
    return s;
  }
  return nullptr;
}

// Gives the sort key for merging: a listed dictionary sorts by its list index, an unlisted one
// comes after those at 1 << 19, and a word without a record or a source name comes last at 1 <<
// 20.
int dictionaryPosition(const WordNode* w) {
  if (!w->record) return 1 << 20;  // words without a dictionary after all others
  const char* name = dicRecordSource(w->record);
  if (!name) return 1 << 20;
  int i = dicListIndex(name);
  return i >= 0 ? i : (1 << 19);
}

// Gives the entry its own info so that later changes to countability, number or articles do not
// reach the dictionary's data. With a null source the result has empty text and part of speech 96.
EnglishWordInfo* copyInfo(const EnglishWordInfo* from, const PrsNode* node) {
  auto* e = workArray<EnglishWordInfo>(1);
  if (from) *e = *from;
  const char* text = from && from->text ? from->text : "";
  if (node->phrase.flags & PF_LOCT) {
    char expanded[kPlaceholderOut + 1];
    // PF_LOCT texts may hold "?" placeholders for numbers; they are rendered here, before the text
    // is stored, and limited to kPlaceholderOut bytes.
    prsExpandPlaceholders(text, expanded, sizeof expanded, (node->phrase.flags & PF_UNKNOWN) != 0);
    e->text = workText(expanded, kPlaceholderOut);
  } else {
    e->text = workText(text, 4095);
  }
  if (!from || !from->pos) e->pos = 96;
  if (from) {
    if (from->forms) e->forms = workText(from->forms, 4095);
    if (from->withDe) e->withDe = workText(from->withDe, 4095);
    if (from->withNi) e->withNi = workText(from->withNi, 4095);
  }
  // For these parts of speech a countability of 1 is kept and whatever else was stored becomes 2.
  // The test comes after the default of 96 is set, so words without a part of speech are included.
  if ((e->pos == 65 || e->pos == 66 || e->pos == 67 || e->pos == 96) && e->countability != 1) e->countability = 2;
  return e;
}

// Fills in only what is still 0, so information from the dictionary wins over the codes, and of
// two competing codes the earlier one wins. With codes 23, 22 the number becomes 2 and the later
// 22 is ignored.
void completeFromCodes(EnglishWordInfo* w, const WordEnglish& first) {
  for (int i = 0; i < first.generationCount; ++i) {
    short c = first.generation[i];
    if (!w->number && (c == 22 || c == 23)) w->number = c == 22 ? 1 : 2;
    if (!w->definite && (c == 32 || c == 30)) w->definite = c == 32 ? 1 : 2;
    if (!w->indefinite && (c == 31 || c == 29)) w->indefinite = c == 31 ? 1 : 2;
  }
}

// Copies one translation and normalises it, also writing to the sense that owns it: attrB may be
// set and restriction 999 added. The sense's restrictions must therefore already be a private copy
// with one spare element, as copySense arranges.
void copyTranslation(WordTranslation& to, const WordTranslation& from, WordSense& sense, PrsNode* node) {
  to = from;
  to.restrictions = copyShorts(from.restrictions, from.restrictionCount, 1);
  to.words = workArray<WordEnglish>(from.wordCount);
  for (int i = 0; i < from.wordCount; ++i) {
    to.words[i] = from.words ? from.words[i] : WordEnglish{};
    to.words[i].generation = copyShorts(to.words[i].generation, to.words[i].generationCount, 1);
  }
  int n = to.wordCount;
  WordEnglish* words = to.words;
  // A head outside the word list falls back to the last word, or to 0 for an empty list, so the
  // later indexing by head stays in range.
  if (to.head < 0 || to.head >= n) to.head = static_cast<short>(n > 0 ? n - 1 : 0);

  // Prepared equivalents: every word with information, or of number 0, owns
  // its copy.
  for (int i = 0; i < n; ++i)
    if (words[i].info || words[i].caseNo == 0) words[i].info = copyInfo(words[i].info, node);
  // A preposition without a slot number takes the number of the word after it, tying the two to
  // the same case slot. This runs after the info copies because number 0 is what earns a word its
  // own info there.
  for (int i = 0; i + 1 < n; ++i)
    if (words[i].info && words[i].info->pos == 78 && words[i].caseNo == 0) words[i].caseNo = words[i + 1].caseNo;

  // Determiners and adjectives as the chosen word.
  if (n > 0 && words[to.head].info) {
    EnglishWordInfo* w = words[to.head].info;
    if (w->pos == 83 || w->pos == 75) {
      // The chosen word has no room for two words before it, so there is no subject and "be" to
      // strip. Unless the translation starts with slot 1, the word is just marked as a modifier
      // through countability and attrB.
      if (n < 3 || to.head < 2) {
        if (words[0].caseNo != 1) {
          w->countability = 1;
          if (!sense.attrB) sense.attrB = 1;
        }
      } else {
        // The first word may be cut off below, so its number and article codes are moved to the
        // chosen word first.
        if (words[0].caseNo == 1) completeFromCodes(w, words[0]);
        bool bareNoun = symbolKind(node) == 0 && !(node->phrase.flags & 0x1000) && node->state != PRS_WRAPPER;
        if (w->pos == 83 || w->countability == 1 || sense.attrB || bareNoun) {
          if (n >= 2 && words[1].caseNo == 0 && words[1].info && words[1].info->text &&
              std::strcmp(words[1].info->text, "be") == 0) {
            // Drops the subject and "be" by moving the start of the array, leaving the bare
            // modifier. For three words with head 2, such as slot 1, "be" and an adjective, one
            // word remains and head becomes 0.
            to.words += 2;
            to.wordCount = static_cast<short>(n - 2);
            to.head = static_cast<short>(to.head - 2);
            w->countability = 1;
            if (!sense.attrB) sense.attrB = 1;
          }
        }
      }
    }
  }

  // A translation that begins with a preposition.
  for (int i = 0; i < to.wordCount; ++i) {
    const EnglishWordInfo* e = to.words[i].info;
    // Words without info or with the default part of speech 96 do not decide anything; the first
    // other word does, and the loop ends there.
    if (!e || e->pos == 96) continue;
    if (e->pos == 78) {
      // Uses the spare element reserved by copyShorts. The sense has one spare too, and the check
      // on the next line keeps several such translations from appending to it more than once.
      to.restrictions[to.restrictionCount++] = 999;
      if (!hasRestriction(sense, 999)) sense.restrictions[sense.restrictionCount++] = 999;
    }
    break;
  }
}

// When two neighbours share a slot number and one is an informed word of part of speech 65 while
// the other has no info, the uninformed one is removed.
void dropUninformedTwin(WordTranslation& t) {
  for (int i = 0; i + 1 < t.wordCount; ++i) {
    WordEnglish& a = t.words[i];
    WordEnglish& b = t.words[i + 1];
    if (a.caseNo != b.caseNo) continue;
    int drop = -1;
    if (a.info && a.info->pos == 65 && !b.info) drop = i + 1;
    if (b.info && b.info->pos == 65 && !a.info) drop = i;
    if (drop < 0) continue;
    std::memmove(&t.words[drop], &t.words[drop + 1], sizeof(WordEnglish) * static_cast<size_t>(t.wordCount - drop - 1));
    --t.wordCount;
    // Keeps head on the same word after the shift: with head 2 and element 1 removed, head becomes
    // 1.
    if (t.head > drop) --t.head;
    if (t.head >= t.wordCount) t.head = static_cast<short>(t.wordCount > 0 ? t.wordCount - 1 : 0);
    // Repeats the same position, since the word that moved up may form another pair with its new
    // neighbour.
    --i;
  }
}

// Starts with a shallow copy and then replaces the pointer members by private arrays. Restrictions
// have to be copied before the translations, because copyTranslation appends to them.
void copySense(WordSense& to, const WordSense& from, PrsNode* node) {
  to = from;
  short defaults[2] = {61, 0};
  int featureCount = from.featureCount > 5 ? 5 : from.featureCount;
  if (featureCount <= 0) {
    // Nouns without features get the pair 103, 155, the same pair prsVagueCategories looks for;
    // other classes get 61 alone.
    if (isNounClass(node->phrase.cls)) {
      defaults[0] = 103;
      defaults[1] = 155;
      featureCount = 2;
    } else {
      featureCount = 1;
    }
    to.features = copyShorts(defaults, featureCount, 0);
  } else {
    to.features = copyShorts(from.features, featureCount, 0);
  }
  to.featureCount = static_cast<short>(featureCount);
  to.restrictions = copyShorts(from.restrictions, from.restrictionCount, 1);
  to.caseSlots = workArray<WordCaseSlot>(from.caseSlotCount);
  for (int i = 0; i < from.caseSlotCount; ++i) {
    WordCaseSlot& c = to.caseSlots[i];
    c = from.caseSlots[i];
    c.features = copyShorts(c.features, c.featureCount, 0);
    c.particles = copyShorts(c.particles, c.particleCount, 0);
    c.restrictions = copyShorts(c.restrictions, c.restrictionCount, 0);
  }
  to.translations = workArray<WordTranslation>(from.translationCount + 1);
  for (int i = 0; i < from.translationCount; ++i) copyTranslation(to.translations[i], from.translations[i], to, node);
  // Tests the code stored in the sense. The 28679 that prsMakeFrames may derive later belongs to
  // the frame and does not trigger this clean-up.
  if (readingCodeOf(to) == 28679)
    for (int i = 0; i < to.translationCount; ++i) dropUninformedTwin(to.translations[i]);
}

}  // namespace

// Returns null for an entry without the magic number, for an index outside the senses, and for a
// sense whose source is unknown.
const PrsEntrySource* prsSenseSource(const WordNode* entry, int senseIndex) {
  if (!entry) return nullptr;
  const auto* e = reinterpret_cast<const PrsEntry*>(entry);
  if (e->magic != kEntryMagic || senseIndex < 0 || senseIndex >= entry->senseCount) return nullptr;
  return e->senseSources[senseIndex];
}

// Copies text and replaces "?" placeholders by words. Output is cut at size - 1 bytes and
// terminated, and the return value is its length; a size of zero or less writes nothing.
int prsExpandPlaceholders(const char* text, char* out, int size, int trimBlank) {
  int n = 0;
  auto put = [&](const char* s, int length) {
    for (int i = 0; i < length && n < size - 1; ++i) out[n++] = s[i];
  };
  if (size <= 0) return 0;
  const char* p = text ? text : "";
  while (*p && n < size - 1) {
    if (*p != '?') {
      put(p, 1);
      ++p;
      continue;
    }
    const char* q = p;
    while (*q && ((*q >= '0' && *q <= '9') || *q == '?' || *q == '-')) ++q;
    // A run of digits, "?" and "-" is read as a number only if it reaches the end of the text and
    // fits the buffer. In "? people" a blank follows, so the result is "several people".
    if (*q || q - p > 31) {
      put("several", 7);
      ++p;
      continue;
    }
    char run[32];
    int runLength = static_cast<int>(q - p);
    std::memcpy(run, p, static_cast<size_t>(runLength));
    run[runLength] = 0;
    char* second = std::strchr(run, '-');
    // A hyphen splits the run into a range: "?-10" is rendered as two numbers joined by " to ".
    // Anything after a second hyphen is cut off.
    if (second) {
      *second++ = 0;
      char* third = std::strchr(second, '-');
      if (third) *third = 0;
    }
    char rendered[512];
    numToWords(run, rendered);
    put(rendered, static_cast<int>(strnlen(rendered, sizeof rendered)));
    if (second) {
      put(" to ", 4);
      numToWords(second, rendered);
      put(rendered, static_cast<int>(strnlen(rendered, sizeof rendered)));
    }
    p = q;
  }
  // Removes at most one trailing blank or control character. The unsigned cast keeps bytes of 0x80
  // and above from comparing as negative and being trimmed.
  if (trimBlank && n > 0 && static_cast<unsigned char>(out[n - 1]) <= 32) --n;
  out[n] = 0;
  return n;
}

// Builds the merged entry and makes it the node's word. Its other fields come from the first word
// of the chain, whichever dictionary sorts first; a node without a word gets type -1 and an empty
// head.
WordNode* prsFetchEntries(PrsNode* node) {
  auto* entry = workArray<PrsEntry>(1);
  entry->magic = kEntryMagic;
  WordNode* content = node->phrase.word;
  WordNode& e = entry->word;
  if (content) e = *content;
  else e.type = -1;
  // The entry already holds the senses of the chain, so the copied link to the next word is cut.
  e.next = nullptr;
  e.head = workText(content ? content->head : "", kHeadTextMax);

  Counted counted[kMergedWordsMax];
  int countedWords = 0;
  int senseTotal = 0;
  int walked = 0;
  for (WordNode* w = content; w && walked < kMergedWordsMax; w = w->next, ++walked) {
    if (w->senseCount <= 0 || !w->senses) continue;
    Counted c{w, dictionaryPosition(w), sourceOf(w, node)};
    int i = countedWords++;
    // Sorts by dictionary position while keeping chain order for equals: positions 3, 1, 3 become
    // 1, 3, 3 with the two 3s in their original order.
    while (i > 0 && counted[i - 1].position > c.position) {  // stable insertion
      counted[i] = counted[i - 1];
      --i;
    }
    counted[i] = c;
    senseTotal += w->senseCount;
  }
  // A node always ends up with at least one sense, so prsMakeFrames can give it a reading. The
  // blank sense has no reading code, gets default features from copySense and has a null source.
  if (senseTotal == 0) {
    e.senseCount = 1;
    e.senses = workArray<WordSense>(1);
    e.senses[0].special = 0xFFFF;
    copySense(e.senses[0], WordSense{0, nullptr, 0, 0, 0, 0xFFFF, 0, nullptr, 0, nullptr, 0, nullptr, nullptr}, node);
    entry->senseSources = workArray<const PrsEntrySource*>(1);
  } else {
    e.senseCount = static_cast<short>(senseTotal);
    e.senses = workArray<WordSense>(senseTotal);
    entry->senseSources = workArray<const PrsEntrySource*>(senseTotal);
    int k = 0;
    for (int i = 0; i < countedWords; ++i) {
      for (int j = 0; j < counted[i].word->senseCount; ++j, ++k) {
        copySense(e.senses[k], counted[i].word->senses[j], node);
        entry->senseSources[k] = counted[i].source;
      }
    }
  }
  node->phrase.word = &e;
  return &e;
}

// Refines filler class 127, and 33 which is treated alike, by the generation codes of the slot's
// word in the first translation: 6, 17 or 18 gives 126. Other classes pass through unchanged. The
// first word with the slot number decides, even if a later one has such a code.
int prsSlotCode(int cls, int slotNumber, const WordSense* sense) {
  if (cls == 33) cls = 127;
  if (cls != 127) return cls;
  if (!sense || sense->translationCount <= 0) return 127;
  const WordTranslation& t = sense->translations[0];
  for (int i = 0; i < t.wordCount; ++i) {
    if (t.words[i].caseNo != slotNumber) continue;
    for (int g = 0; g < t.words[i].generationCount; ++g) {
      short c = t.words[i].generation[g];
      if (c == 6 || c == 17 || c == 18) return 126;
    }
    return 127;
  }
  return 127;
}

// Slot numbers start at 1, as in caseNo. The result is 0 if the first translation lacks the slot
// or if the word just before it has part of speech 71; a slot word at the very start gives 1.
int prsLaterTranslation(int slotNumber, const WordSense* sense) {
  if (!sense || sense->translationCount <= 0) return 0;
  const WordTranslation& t = sense->translations[0];
  for (int i = 0; i < t.wordCount; ++i) {
    if (t.words[i].caseNo != slotNumber) continue;
    if (i == 0) return 1;
    const EnglishWordInfo* before = t.words[i - 1].info;
    return before && before->pos == 71 ? 0 : 1;
  }
  return 0;
}

// Compares the last two source units of the content part with "に". The content ends where the
// first function word starts, or at the phrase end if there is none.
int prsAdjectiveNi(const PrsNode* node) {
  if (!node || !isAdjective(node) || !(node->phrase.flags & PF_KEIDOU)) return 0;
  int contentEnd = node->phrase.funcCount > 0 ? node->phrase.funcPos[0] : node->phrase.end;
  return std::strcmp(hdlSourceText(contentEnd - 2, 2), "に") == 0;
}

// This pair is also what copySense gives nouns without features, so such nouns count as vague.
int prsVagueCategories(const PrsFrame* frame) {
  return frame && frame->categoryCount == 2 && frame->categories[0] == 103 && frame->categories[1] == 155;
}

// Starts from the bit chosen by gPrsBuildCount modulo 32 and counts the doublings up to the
// highest bit of value / 2, at most 10. With count 2 and value 100, the half is 50, its top bit is
// 5, and the result is 3. A starting power not below the value gives 0.
int prsBitRank(int value) {
  int k = gPrsBuildCount % 32;
  if (k < 0) k += 32;
  unsigned power = 1u << k;
  if (power >= static_cast<unsigned>(value) || static_cast<int>(power) < 0) return 0;
  int half = value / 2;
  int top = 0;
  while ((half >> (top + 1)) > 0) ++top;
  int doublings = 0;
  while (doublings < 10 && k + doublings < top && static_cast<int>(power << 1) > 0) {
    power <<= 1;
    ++doublings;
  }
  return doublings;
}

const char* prsContentText(const PrsNode* node) {
  if (!node || !node->phrase.word) return nullptr;
  return node->phrase.word->head;
}

namespace {

// Sums the cost shared by the node's readings and reports through the two flags whether function
// words let slots take further particles. It also changes the node: nodeFlags, builderFlags,
// flags3 and state may be set. Codes that depend on a reading are taken from the first sense
// alone.
int nodePenalty(PrsNode* node, const WordNode* entry, bool* niCandidate, bool* objectSubject) {
  const PhraseNode& ph = node->phrase;
  int code = entry->senseCount > 0 ? readingCodeOf(entry->senses[0]) : 0;
  int d = 20 * (((node->builderFlags & 0x20) ? 1 : 0) + ((ph.flags & PF_CAN) ? 1 : 0));
  if (node->builderFlags & 0xC) d += 10;
  if (code == 28686 && isVerb(node) && (ph.flags & PF_SAHEN) && (ph.flags & PF_GOKAN) && node->state != 3 &&
      symbolKind(node) == 0)
    d += 100;
  if (code == 772) d -= 6;
  int n = ph.funcCount < 0 ? 0 : (ph.funcCount > kPhraseFuncMax ? kPhraseFuncMax : ph.funcCount);
  if (n == 0) {
    if (!isNounClass(ph.cls)) d -= 4;
  } else {
    // The cost grows with the chain of function words: three of them add 8.
    d += 2 * n + 2;
    if (code == 28673 || code == 28680) d += 200;
    if (ph.funcPos[0] - ph.start <= 2) d += 100;
  }
  for (int i = 0; i < n; ++i) {
    int f = ph.funcCodes[i];
    // Missing neighbours read as 0, so the pair tests below need no bounds checks of their own.
    int next = i + 1 < n ? ph.funcCodes[i + 1] : 0;
    int before = i > 0 ? ph.funcCodes[i - 1] : 0;
    if (f >= 0xB000 && f <= 0xBFFF) d += 10;
    if (f == 57397) d += 100;
    if (f == 1282 && isAdjective(node) && (ph.flags & PF_KEIDOU)) d -= 10;
    if (f == 1537 && i == 0 && isVerb(node)) d += 6;
    if (f == 1543) {
      int cls = next & 0xF00;
      if (next && (cls == 0x200 || cls == 0x300)) d -= 8;
      else if (before == 20481) d += 8;
    }
    if ((f == 1543 || f == 2559) && std::strcmp(hdlSourceText(ph.funcPos[i], 2), "的") == 0) d += 100;
    if (f == 20481 && next == 1537) d = 40;
    if (f == 57351 || f == 57357 || f == 57358) *niCandidate = true;
    if (f == 57357) d += 10;
    if (f == 57390) d += 40;
    if (f == 57392 || f == 57393) *objectSubject = true;
    if (f == 57403) d += 20;
  }
  if (isNounClass(ph.cls) && code != 28682 && code != 28683) {
    if (node->caseParticle || node->secondCaseWord) d += 6;
    if (node->principalFunctionWord == 1030) d += 20;
    if (node->nodeFlags & 0x200) d += 6;
    if (node->principalFunctionWord == 517) d += 32;
    if (ph.flags & PF_LOCT) {
      // A PF_LOCT noun is spared the extra 10 if its first sense starts with category 142 and the
      // principal function word is 265.
      bool quantity = entry->senseCount > 0 && entry->senses[0].featureCount > 0 && entry->senses[0].features[0] == 142 &&
                      node->principalFunctionWord == 265;
      if (!quantity) d += 10;
    }
    if (!node->principalFunctionWord && node->punctuationCode == 0xC01) d += n == 0 ? 16 : 6;
    if (node->adnominalWord == 2347 && entry->head && std::strcmp(entry->head, "人") == 0) d += 20;
  }
  // The flags below are meant for short chains: a single function word, or two where the second is
  // 513 or 514.
  if (n == 1 || (n == 2 && (ph.funcCodes[1] == 513 || ph.funcCodes[1] == 514))) {
    if (ph.funcCodes[0] == 1313) node->nodeFlags |= 0xC00000;
    if ((ph.funcCodes[0] == 12289 || ph.funcCodes[0] == 12290) && (symbolKind(node) & 8)) node->nodeFlags |= 0x400000;
  } else if (n == 0 && symbolKind(node) == 2) {
    node->nodeFlags |= 0xC00000;
  }
  if ((ph.cls & 0xF0) == 0x20 && ph.cls != 36) {
    // The plural ら (removed, node flag 0x200 without the など mark) does
    // not follow a predicate: たら is the conditional.
    if ((node->nodeFlags & 0x200) && !(node->nodeFlags & 0x8000)) d += 10;
  }
  // An adnominal (連体詞) modifies the next noun directly and takes no
  // particle: 彼は is the pronoun, not かの.
  if (ph.cls == 65 && n > 0) d += 30;
  if (ph.cls == 36) d += 20;
  if (isAdverbClass(ph.cls)) d -= 4;
  if (isAdjective(node) && (ph.flags & PF_KEIDOU) && prsAdjectiveNi(node)) d += 50;
  if ((ph.flags & 0x1000) && n == 0 && !(symbolKind(node) & 0x2C)) d += 6;
  if (ph.flags & PF_UNKNOWN) d += 20;
  if (code == 770) node->builderFlags |= 1;
  if (ph.flags & 0x10000) node->flags3 = 1;
  if (ph.flags & 0x20000) node->state = 8;
  return d;
}

// Particles beyond kPrsParticleMax are dropped silently, so the order of the calls decides which
// ones survive.
void addParticle(PrsSlot& s, int code) {
  if (s.particleCount < kPrsParticleMax) s.particles[s.particleCount++] = static_cast<short>(code);
}

}  // namespace

// Makes one frame per sense, in the entry's order, and returns their number. A null argument or an
// entry without senses gives 0 and no frames.
int prsMakeFrames(PrsNode* node, WordNode* entry) {
  if (!node || !entry) return 0;
  bool niCandidate = false;
  bool objectSubject = false;
  // Comes before the check of the sense count, so the marks it sets on the node remain even when
  // no frame is made.
  int d = nodePenalty(node, entry, &niCandidate, &objectSubject);
  int count = entry->senseCount;
  if (count <= 0) return 0;
  PrsFrame* frames = poolNewFrame(count);
  node->readings = frames;
  node->readingCount = static_cast<short>(count);
  bool allUser = true;
  int bonusStep = 3;
  bool allPosition5 = isAdverbClass(node->phrase.cls);
  int orderCounter = 0;
  for (int si = 0; si < count; ++si) {
    PrsFrame& f = frames[si];
    const WordSense& s = entry->senses[si];
    f.sense = &s;
    f.readingCode = static_cast<short>(readingCodeOf(s));
    // A reading without a code starts 200 higher: with a node cost of 10, coded readings start at
    // 30 and the others at 230.
    int w = d + (f.readingCode ? 20 : 220);
    if (f.readingCode == 28684) w += 8;
    f.categoryCount = static_cast<short>(s.featureCount < kPrsCategoryMax ? s.featureCount : kPrsCategoryMax);
    for (int i = 0; i < f.categoryCount; ++i) f.categories[i] = s.features[i];

    const PrsEntrySource* src = prsSenseSource(entry, si);
    // Stays true only for the unbroken run of kind 1 senses at the start; after the first sense
    // from elsewhere, later kind 1 senses get no bonus.
    allUser = allUser && src && src->kind == 1;
    if (allUser) {
      // A vague first sense raises the bonus for the whole run from 6 to 50 and takes off 6 more
      // for itself. With a node cost of 0 and reading codes present, the first reading gets 20 - 6
      // - 50 = -36 and the next 20 - 50 = -30.
      if (si == 0 && prsVagueCategories(&f)) {
        bonusStep = 25;
        w -= 6;
      }
      w -= 2 * bonusStep;
    }
    if (f.readingCode == 28682 || f.readingCode == 28683) f.orderCounter = static_cast<char>(++orderCounter);

    if (isAdverbClass(node->phrase.cls)) {
      int position = s.attrA;
      f.positionCode = static_cast<char>(position);
      if (position != 5) allPosition5 = false;
      if (s.attrB == 1 || s.attrB == 2) {
        f.positionFlag = static_cast<char>(s.attrB);
        f.frameFlags |= 0x20;
      }
      if (f.categoryCount > 0 && semRelated(f.categories[0], SEM_TIM)) w -= 6;
    }

    // Maps restrictions 1 to 7 to attribute codes: 3 becomes 4 and 7 becomes 3. If a sense has
    // several of them, the last one stands.
    static const int kAttributeMap[8] = {0, 1, 2, 4, 5, 6, 7, 3};
    for (int i = 0; i < s.restrictionCount; ++i) {
      int r = s.restrictions[i];
      if (r >= 1 && r <= 7) f.attributeCode = static_cast<char>(kAttributeMap[r]);
      switch (r) {
        case 9: node->builderFlags |= 1; node->flags3 |= 8; break;
        case 10: case 11: f.positionFlag = static_cast<char>(r - 9); f.frameFlags |= 0x20; break;
        case 12: f.frameFlags |= 1; break;
        case 14: f.frameFlags |= 2; break;
        case 16: f.frameFlags |= 4; break;
        case 18: f.frameFlags |= 0x10; break;
        case 19: f.frameFlags |= 0x40; break;
        case 20: f.frameFlags |= 0x80; break;
        case 13: f.frameFlags |= 0x100; break;
        case 15: f.frameFlags |= 0x200; break;
        case 17: f.frameFlags |= 8; break;
        case 23: f.noModifierMark = 1; break;
        case 24: f.modifierOnlyMark = 1; break;
        case 25: f.adjacentOnlyMark = 1; break;
        case 26: f.restriction26Mark = 1; break;
        case 27: f.skipNounsMark = 1; break;
        case 28: f.coordinationEndMark = 1; break;
        case 33: f.restriction33Mark = 1; break;
        case 31: w += 200; break;
        // 999 is the mark copyTranslation adds for a leading preposition. The value 2 means that
        // it applies to the sense's sole translation, 1 that there are others to choose from.
        case 999: f.prepositionalMark = static_cast<char>(s.translationCount == 1 ? 2 : 1); break;
        default: break;
      }
    }

    // Case slots.
    int slotCount = s.caseSlotCount < kPrsSlotMax ? s.caseSlotCount : kPrsSlotMax;
    int gaSlot = -1, niSlot = -1, woSlot = -1;
    // A potential form (書ける, 使える) takes its object with が as できる
    // does: its を slot takes that が too.
    bool potential = isVerb(node) && (node->phrase.flags & PF_CAN);
    bool candidate = niCandidate || objectSubject || potential;
    for (int k = 0; k < slotCount; ++k) {
      PrsSlot& slot = f.slots[k];
      const WordCaseSlot& c = s.caseSlots[k];
      slot.caseSlot = &c;
      slot.slotCost = 20;
      slot.optionalCode = static_cast<char>(c.optional & 0xFF);
      slot.categoryCount = static_cast<short>(c.featureCount < kPrsCategoryMax ? c.featureCount : kPrsCategoryMax);
      for (int i = 0; i < slot.categoryCount; ++i) slot.categories[i] = c.features[i];
      bool clauseFiller = c.fillerPos == 33 || c.fillerPos == 127;
      bool topic = false, hasGa = false, hasWo = false;
      int particles = c.particleCount < kPrsParticleMax ? c.particleCount : kPrsParticleMax;
      for (int i = 0; i < particles; ++i) {
        int p = c.particles[i];
        switch (p) {
          case 258:
            hasWo = true;
            if (woSlot < 0) woSlot = k;
            break;
          case 257:
            hasGa = true;
            // The first "が" slot is the anchor: it becomes 2 cheaper for a further "が" slot and
            // records that slot's index. With a third such slot the cost drops again and the index
            // is replaced by the latest.
            if (gaSlot < 0) {
              gaSlot = k;
            } else if (gaSlot != k) {
              f.slots[gaSlot].slotCost = static_cast<short>(f.slots[gaSlot].slotCost - 2);
              f.slots[gaSlot].nextGaSlot = static_cast<char>(k);
            }
            break;
          case 513: topic = true; break;
          case 259:
            // With a filler of class 33 the particle becomes 1537, and the slot is not recorded as
            // niSlot, which matters for the test on niSlot after the loop.
            if (c.fillerPos == 33) {
              p = 1537;
            } else if (niSlot < 0) {
              niSlot = k;
            } else if (niSlot != k) {
              f.slots[niSlot].nextNiSlot = static_cast<char>(k);
            }
            break;
          case 260: case 787: if (clauseFiller) p = 1313; break;
          // Besides changing the particle, a clause filler here doubles the slot's starting cost
          // from 20 to 40.
          case 262: if (clauseFiller) { p = 1553; slot.slotCost = static_cast<short>(slot.slotCost + 20); } break;
          case 1308: if (clauseFiller) p = 1544; break;
          // Accepts 259 but is told apart by extraKind, and does not count as the reading's
          // niSlot.
          case 268: p = 259; slot.extraKind = 1; break;
          default: break;
        }
        addParticle(slot, p);
      }
      // Marks a slot without particles; particleCount stays 0, so loops over the particles do not
      // meet the -1.
      if (particles == 0) slot.particles[0] = -1;
      if (hasWo && candidate) {
        addParticle(slot, 257);
        hasGa = true;
        // Taking "が" too, the slot is a further "が" slot of the reading.
        if (gaSlot >= 0 && gaSlot != k) {
          f.slots[gaSlot].slotCost = static_cast<short>(f.slots[gaSlot].slotCost - 2);
          f.slots[gaSlot].nextGaSlot = static_cast<char>(k);
        }
        if (gaSlot < 0) gaSlot = k;
      }
      // For words other than verbs, a particle besides "を" and the first "が" slot's "が" makes the
      // slot a candidate for laterTranslation; the translation's word order then settles it.
      if (!isVerb(node)) {
        for (int i = 0; i < slot.particleCount; ++i) {
          int p = slot.particles[i];
          if (p != 258 && !(k == gaSlot && p == 257) && p != -1) slot.laterTranslation = 1;
        }
        if (slot.laterTranslation) slot.laterTranslation = static_cast<char>(prsLaterTranslation(k + 1, &s));
      }
      // True for a slot that takes neither "が" nor particle 513. It is evaluated after the "を"
      // slot may have gained "が", so such a slot is not plain.
      bool plain = !hasGa && !topic && !(candidate && hasWo);
      // On the first slot of a predicate this replaces the extraKind 1 that particle 268 may have
      // set.
      if (k == 0 && isClausePredicate(node) && particles > 0 && plain) slot.extraKind = 2;
      // An optional code of 0 means that the slot is required. The mark is set only where the node
      // has another reading to compare with.
      if (k == 0 && count >= 2 && slot.optionalCode == 0 && plain) {
        slot.requiredFirst = 1;
        f.requiredFirstSlot = 1;
      }
      for (int i = 0; i < c.restrictionCount; ++i) {
        if (c.restrictions[i] == 22) slot.fillerMust4x = 1;
        if (c.restrictions[i] == 23) slot.fillerMustNot4x = 1;
        if (c.restrictions[i] == 21) slot.restriction21Mark = 1;
      }
      slot.slotClass = static_cast<short>(prsSlotCode(c.fillerPos, k + 1, &s));
      if (k == 0 && f.readingCode == 773) slot.reading773Mark = 1;
      if (f.readingCode == 28674) slot.copulaReading = 1;
    }
    f.slotCount = static_cast<short>(slotCount);

    // Adjusted after the loop because it needs the final first "が" slot and the knowledge that no
    // niSlot was found.
    if (gaSlot >= 0) {
      PrsSlot& ga = f.slots[gaSlot];
      if ((isAdjective(node) && symbolKind(node) == 2) || (node->builderFlags & 0x8000) ||
          (ga.categoryCount > 0 && ga.categories[0] == 66))
        ga.slotCost = static_cast<short>(ga.slotCost - 4);
      if (niCandidate && niSlot < 0) addParticle(ga, 259);
      if (node->phrase.flags & 0x2000) ga.slotCost = static_cast<short>(ga.slotCost + 6);
    }
    if (si == 0) {
      if (woSlot >= 0 && f.slots[woSlot].categoryCount > 0 && f.slots[woSlot].categories[0] == 61)
        f.slots[woSlot].slotCost = static_cast<short>(f.slots[woSlot].slotCost - 2);
      // Excluding woSlot keeps a slot that takes both particles from getting the discount for
      // category 61 twice.
      if (gaSlot >= 0 && gaSlot != woSlot && f.slots[gaSlot].categoryCount > 0 && f.slots[gaSlot].categories[0] == 61) {
        bool endingAdjective = isAdjective(node) && isClausePredicate(node) && node->punctuationCode == 0xC02;
        bool class4x = (node->attributeClass & 0xF0) == 0x40;
        bool keep = !endingAdjective &&
                    (!class4x || (symbolKind(node) == 2 && (node->phrase.funcCount > 0 || node->adnominalConjunctiveWord ||
                                                             node->adnominalWord)));
        if (keep) f.slots[gaSlot].slotCost = static_cast<short>(f.slots[gaSlot].slotCost - 2);
      }
    }
    // Derives code 28679 from a required last slot whose first particle is 265. The starting cost
    // was fixed earlier, so the reading keeps the higher start of one without a code.
    if (!f.readingCode && isClausePredicate(node) && slotCount > 0) {
      const PrsSlot& last = f.slots[slotCount - 1];
      if (last.optionalCode == 0 && last.particleCount > 0 && last.particles[0] == 265) f.readingCode = 28679;
    }
    if ((node->nodeFlags & 0x200000) &&
        ((f.categoryCount > 0 && semRelated(f.categories[0], SEM_LOC)) ||
         (f.categoryCount > 1 && semRelated(f.categories[1], SEM_LOC))))
      w += 20;
    if ((f.frameFlags & 0x200) && node->bindingParticle == 513) w += 100;
    int required = 0;
    for (int k = 0; k < slotCount; ++k) required += f.slots[k].optionalCode == 0;
    // Both begin equal. preference keeps this value as the reference, while baseCost is what
    // prsResetReading rewrites.
    f.preference = static_cast<short>(w);
    f.baseCost = static_cast<short>(w);
    f.requiredSlots = static_cast<short>(required);
  }
  if (isAdverbClass(node->phrase.cls) && allPosition5) node->nodeFlags |= 0x1000000;
  return count;
}

// Makes the given reading current and rebuilds the values that depend on it. A null node or an
// index out of range changes nothing.
void prsResetReading(PrsNode* node, int index, bool touched) {
  if (!node || index < 0 || index >= node->readingCount || !node->readings) return;
  PrsFrame& f = node->readings[index];
  // Runs before the first change to the node or frame; callers that pass touched as true skip it.
  if (!touched) prsCostTouch(node);
  node->currentReading = static_cast<short>(index);
  node->readingCode = f.readingCode;
  // Restarting from preference keeps the additions at the end of this method from piling up over
  // repeated calls.
  f.baseCost = f.preference;
  f.evaluationScratch = 0;
  for (int k = 0; k < f.slotCount; ++k) {
    PrsSlot& s = f.slots[k];
    // A slot with taken 2 keeps its filler and cost across the reset.
    if (s.taken == 2) continue;
    s.filler = nullptr;
    s.fillerAux = 0;
    // A required slot starts at its full cost while empty. An optional one costs nothing unless
    // its role is 1 or 2, where the usual 20 becomes 8.
    if (s.optionalCode == 0) s.currentCost = s.slotCost;
    else if (s.role == 1 || s.role == 2) s.currentCost = static_cast<short>(s.slotCost - 12);
    else s.currentCost = 0;
  }
  // Must be settled before the surcharges below, which test it: 65 and 66 both fall in the 0x40
  // group, while the noun values 17, 18, 19 and 24 do not.
  node->attributeClass = 0;
  const WordSense* sense = f.sense;
  if (isAdjective(node) && sense) {
    bool bare = node->state != PRS_WRAPPER && symbolKind(node) == 0 && !(node->phrase.flags & 0x1000);
    if (bare || sense->attrB) node->attributeClass = static_cast<short>(sense->attrA ? 65 : 66);
  } else if (node->phrase.cls == 65) {
    // An adnominal (この, あらゆる) modifies the noun after it, as an
    // adjective that only modifies does.
    node->attributeClass = 65;
  } else if (isNounClass(node->phrase.cls)) {
    switch (f.readingCode) {
      case 28678: node->attributeClass = 17; break;
      case 28681: node->attributeClass = 18; break;
      case 28685: case 28690: node->attributeClass = 19; break;
      default: if (f.categoryCount > 0 && f.categories[0] == 142) node->attributeClass = 24; break;
    }
  }
  // If one of the bits 2, 4 or 8 is set, the whole relation is cleared, including its other bits.
  if (node->relation & 0xE) node->relation = 0;
  if ((node->attributeClass & 0xF0) == 0x40 && !node->principalFunctionWord && node->punctuationCode == 0xC01)
    f.baseCost = static_cast<short>(f.baseCost + 30);
  if (isAdjective(node) && (node->phrase.flags & PF_KEIDOU) && (node->phrase.flags & PF_GOKAN) &&
      !(node->phrase.flags & 0x8000) && symbolKind(node) == 0 &&
      (node->principalFunctionWord || (node->punctuationCode != 0xC01 && node->punctuationCode != 0xC02)))
    f.baseCost = static_cast<short>(f.baseCost + 20);
  if (f.readingCode == 28678 && (node->caseParticle == 259 || node->caseParticle == 260))
    f.baseCost = static_cast<short>(f.baseCost + 10);
}

// Runs the full preparation of a node. Entries come first because prsMakeFrames needs the merged
// entry with its copied senses.
void prsPrepareNode(PrsNode* node) {
  if (!node) return;
  WordNode* entry = prsFetchEntries(node);
  int n = node->phrase.funcCount < 0 ? 0 : (node->phrase.funcCount > kPhraseFuncMax ? kPhraseFuncMax : node->phrase.funcCount);
  for (int i = 0; i < n; ++i) {
    int code = node->phrase.funcCodes[i];
    WordNode* w = node->phrase.funcWords[i];
    // Replaces just the word when its type disagrees with the code; the code itself stays, and it
    // is what nodePenalty reads.
    if ((code == 511 || code == 2559) && w && w->type != code) node->phrase.funcWords[i] = cfConvertSpecialWord(w, code);
  }
  prsMakeFrames(node, entry);
}

// Builds a noun node for an English word that has no source phrase, with the given generation
// codes, and attaches it to after if there is one. The info pointer is stored without a copy, so
// the word must live as long as the node.
PrsNode* prsMakeWordNode(EnglishWordInfo* word, int count, const short* codes, int position, PrsNode* after) {
  PrsNode* node = poolNewNode();
  node->state = 2;
  node->phrase.cls = 16;
  node->phrase.start = static_cast<int16_t>(position);
  // Start and end are equal, so the node covers no source text.
  node->phrase.end = static_cast<int16_t>(position);
  auto* entry = workArray<PrsEntry>(1);
  entry->magic = kEntryMagic;
  // The zeroed element makes prsSenseSource return null for the sense, so its reading gets no kind
  // 1 bonus.
  entry->senseSources = workArray<const PrsEntrySource*>(1);
  WordNode& e = entry->word;
  e.head = "";
  e.pos = 16;
  e.senseCount = 1;
  e.senses = workArray<WordSense>(1);
  WordSense& s = e.senses[0];
  // No reading code, so the reading starts at the higher cost. The sense does not pass through
  // copySense and has no default features.
  s.special = 0xFFFF;
  s.translationCount = 1;
  s.translations = workArray<WordTranslation>(2);
  WordTranslation& t = s.translations[0];
  t.wordCount = 1;
  t.words = workArray<WordEnglish>(1);
  t.words[0].caseNo = 0;
  t.words[0].info = word;
  t.words[0].generationCount = static_cast<short>(count > 0 ? count : 0);
  t.words[0].generation = copyShorts(codes, count > 0 ? count : 0, 1);
  node->phrase.word = &e;
  prsMakeFrames(node, &e);
  if (after) prsAttach(after, node);
  return node;
}
