/*
 * Finds the article class and four rule numbers of an English word and turns those numbers into
 * inflected forms. wfOpenGendic keeps the whole index in memory; a look-up searches it, reads one
 * block of the dictionary file and searches that block. When nothing is found, wfGetWordClass
 * guesses the class from the spelling, so callers get usable rules even with no dictionary open.
 * The inflection functions pick a rule set and pass a number from the class to wfApplyRule, which
 * strips and adds letters. The index, the open file and the single block buffer are shared state
 * in gWf, so look-ups must not run at the same time.
 */
#include "engine/wf.h"

#include <cstring>
#include <string>

#include "engine/err.h"
#include "engine/util.h"
#include "platform/fs.h"

namespace {

// One spelling change: cut strip bytes from the end, then append the suffix. {1, "ied"} turns
// "carry" into "carried".
struct WfRule {
  int strip;
  const char* suffix;  // a leading '$' repeats the last remaining character first
};

// A rule number is a position in its table, and such numbers come from the dictionary file and
// from fallBackClass. Inserting, sorting or removing duplicate rows would therefore shift the
// meaning of stored numbers. Row 0 leaves the word as it is.
constexpr WfRule kPast[] = {
    {0, ""}, {0, "ed"}, {0, "d"}, {1, "ied"}, {0, "$ed"}, {0, "ked"}, {1, ""}, {2, "ad"},
    {2, "ade"}, {2, "ain"}, {2, "de"}, {2, "am"}, {3, "ame"}, {2, "an"}, {3, "ang"}, {3, "ank"},
    {2, "at"}, {3, "ate"}, {4, "aught"}, {3, "ave"}, {2, "aw"}, {2, "ay"}, {2, "cken"}, {1, "d"},
    {2, "d"}, {0, "den"}, {1, "den"}, {1, "ed"}, {3, "eld"}, {3, "ell"}, {1, "ew"}, {2, "ew"},
    {3, "ft"}, {1, "id"}, {2, "ight"}, {1, "in"}, {2, "lt"}, {3, "od"}, {3, "odden"}, {3, "ode"},
    {3, "oke"}, {3, "oken"}, {3, "old"}, {3, "ole"}, {3, "olen"}, {3, "ollen"}, {3, "olten"},
    {3, "omb"}, {2, "on"}, {3, "one"}, {3, "onk"}, {3, "onken"}, {3, "ook"}, {3, "ore"}, {3, "orn"},
    {3, "orne"}, {3, "ose"}, {2, "ot"}, {3, "ote"}, {2, "otten"}, {1, "ought"}, {2, "ought"},
    {3, "ought"}, {4, "ought"}, {2, "ould"}, {3, "ound"}, {3, "ove"}, {4, "ove"}, {4, "oven"},
    {1, "own"}, {4, "oze"}, {4, "ozen"}, {2, "pt"}, {3, "rought"}, {3, "se"}, {3, "sen"}, {0, "t"},
    {1, "t"}, {2, "t"}, {3, "t"}, {1, "ten"}, {3, "uck"}, {2, "ug"}, {3, "ught"}, {2, "um"},
    {2, "un"}, {3, "ung"}, {3, "unk"}, {3, "unken"}, {2, "was"}, {2, "went"}, {3, "were"},
    {3, "unken"}, {1, "$en"}, {4, "ouldn't"}, {2, "d"}, {4, "idn't"}, {3, "ood"}, {0, "ne"},
    {0, "n"}, {0, "en"}, {3, "ould"}, {0, ""},
};

constexpr WfRule kIng[] = {
    {0, ""}, {0, "ing"}, {1, "ing"}, {2, "ying"}, {0, "$ing"}, {0, "king"}, {0, ""},
};

constexpr WfRule kComparative[] = {
    {0, ""}, {0, "er"}, {0, "r"}, {1, "ier"}, {0, "$er"}, {3, "ore"}, {5, "ess"}, {4, "better"},
    {3, "worse"}, {0, "ther"}, {2, "urther"}, {1, "ter"}, {3, "elder"}, {0, ""},
};

constexpr WfRule kSuperlative[] = {
    {0, ""}, {0, "est"}, {0, "st"}, {1, "iest"}, {0, "$est"}, {3, "ost"}, {5, "east"}, {4, "best"},
    {3, "worst"}, {0, "thest"}, {2, "urthest"}, {2, "st"}, {3, "eldest"}, {0, ""},
};

// Verb and noun endings share this table: {0, "es"} gives "passes" and "boxes", while {4, "eeth"}
// turns "tooth" into "teeth".
constexpr WfRule kThird[] = {
    {0, ""}, {0, "es"}, {0, "s"}, {1, "ies"}, {0, "$es"}, {0, "'s"}, {0, "e"}, {0, "en"},
    {0, "ren"}, {0, "ta"}, {0, "x"}, {1, "ces"}, {1, "i"}, {1, "ves"}, {2, "a"}, {2, "en"},
    {2, "era"}, {2, "es"}, {2, "i"}, {2, "ina"}, {2, "s"}, {2, "ves"}, {3, "eet"}, {3, "esn't"},
    {4, "eese"}, {4, "eeth"}, {4, "ice"}, {0, ""},
};

// Pronoun forms often replace the whole word: {3, "her"} strips all of "she", and {1, "my"} all of
// "I".
constexpr WfRule kCase[] = {
    {0, ""}, {1, "my"}, {1, "me"}, {1, "mine"}, {2, "our"}, {2, "us"}, {2, "ours"}, {0, "r"},
    {0, "rs"}, {1, "is"}, {1, "im"}, {3, "her"}, {3, "hers"}, {0, "s"}, {1, "ir"}, {1, "m"},
    {1, "irs"}, {0, "se"}, {0, "m"}, {1, "myself"}, {0, "rself"}, {1, "imself"}, {3, "herself"},
    {2, "ourselves"}, {1, "mselves"}, {0, "self"}, {0, ""},
};

struct WfRuleSet {
  const WfRule* rules;
  int count;
};

// Taking the array by reference lets the count follow the table, so the range check in wfApplyRule
// stays right when rows are appended.
template <size_t N>
constexpr WfRuleSet ruleSet(const WfRule (&rules)[N]) {
  return {rules, static_cast<int>(N)};
}

// Sets 1 and 7 share the rules of sets 0 and 5.
const WfRuleSet kSets[8] = {ruleSet(kPast),        ruleSet(kPast),        ruleSet(kIng),  ruleSet(kComparative),
                            ruleSet(kSuperlative), ruleSet(kThird),       ruleSet(kCase), ruleSet(kThird)};

// Rows match on an equal form; -1 in number or person matches anything.
struct BeRow {
  int form, number, person;
  const char* text;
};
// The first matching row wins, so exact persons stand before the -1 rows. Form 1, number 1, person
// 0 passes the first three rows and gets "is" from the fourth. The form has no wildcard: the last
// row matches only form -1.
constexpr BeRow kBeTable[] = {
    {1, 1, 1, "am"},    {1, 1, 2, "are"},   {1, 1, 3, "is"},    {1, 1, -1, "is"},   {1, 2, -1, "are"},
    {1, -1, -1, "is"},  {2, 1, 1, "was"},   {2, 1, 2, "were"},  {2, 1, 3, "was"},   {2, 1, -1, "was"},
    {2, 2, -1, "were"}, {2, -1, -1, "was"}, {3, -1, -1, "been"}, {4, -1, -1, "being"}, {-1, -1, -1, "is"},
};

struct RegularRow {
  int form, number, person, set;
};
// The row position is also the position in a verb's rules array: past, participle, third person,
// -ing. Reordering the rows would apply the wrong rule number.
constexpr RegularRow kRegularTable[] = {
    {2, -1, -1, WF_SET_PAST},
    {3, -1, -1, WF_SET_PARTICIPLE},
    {1, 1, 3, WF_SET_THIRD},
    {4, -1, -1, WF_SET_ING},
};

template <class Row>
bool rowMatches(const Row& r, int form, int number, int person) {
  return r.form == form && (r.number == -1 || r.number == number) && (r.person == -1 || r.person == person);
}

struct IndexRecord {
  int block;  // signed
  int count;
  char key[kWfIndexKey + 1];
};

// The block buffer holds only the block read last, and the next look-up overwrites it. Results are
// therefore copied into a WordClass and no pointer into the block leaves the look-up.
struct WfState {
  IndexRecord index[kWfIndexMax];
  int indexCount;
  plat::File dic;
  int open;
  unsigned char block[kWfBlockSize];
};

WfState gWf;

// Text that does not fit is cut to outSize - 1 bytes and still terminated. memmove allows out to
// be the very buffer the text came from.
void copyOut(const char* text, size_t length, char* out, int outSize) {
  if (!out || outSize <= 0) return;
  if (length > static_cast<size_t>(outSize - 1)) length = static_cast<size_t>(outSize - 1);
  std::memmove(out, text, length);
  out[length] = 0;
}

void copyWord(const char* word, char* out, int outSize) {
  if (!word) word = "";
  copyOut(word, std::strlen(word), out, outSize);
}

inline int get16be(const unsigned char* p) { return (p[0] << 8) | p[1]; }

// The entry at position i of the block in memory, or NULL when the block's
// table does not hold it (a damaged block).
const unsigned char* entryAt(int n, int i) {
  if (i < 0 || i >= n) return nullptr;
  return gWf.block + kWfEntrySize * i;
}

// The word of an entry; NULL when its offset or terminator lies outside the block.
const char* entryWord(int n, const unsigned char* e) {
  // Word offsets count from the end of the entry table, not from the start of the block.
  size_t at = static_cast<size_t>(kWfEntrySize) * n + static_cast<size_t>(get16be(e));
  if (at >= sizeof gWf.block) return nullptr;
  if (!std::memchr(gWf.block + at, 0, sizeof gWf.block - at)) return nullptr;
  return reinterpret_cast<const char*>(gWf.block + at);
}

// Reads block b into memory. False on a read that returns nothing.
bool readBlock(int b) {
  long got = -1;
  if (gWf.dic.seek(static_cast<uint64_t>(b) * kWfBlockSize)) {
    size_t total = 0;
    // A read may deliver less than was asked for, so it is repeated until the block is full or
    // nothing more comes.
    while (total < sizeof gWf.block) {
      long r = gWf.dic.read(gWf.block + total, sizeof gWf.block - total);
      if (r <= 0) break;
      total += static_cast<size_t>(r);
    }
    got = static_cast<long>(total);
    // The last block of a file may be short: the rest reads as zeros.
    if (total < sizeof gWf.block) std::memset(gWf.block + total, 0, sizeof gWf.block - total);
  }
  return got > 0;
}

// Look-up of one word (no tail retry).
bool lookupOnce(const char* word, int letter, WordClass* out) {
  // Looks for the last record whose key is not above the word, comparing only the first
  // kWfIndexKey bytes. With 5 records and a word between keys 2 and 3, mid goes 2, 3, 2 and stops
  // there because it equals lo. Record 0 is never compared, so a word below its key also ends
  // there and fails in the block.
  int lo = 0, hi = gWf.indexCount, mid = hi / 2;
  while (mid != lo) {
    int c = strNCmpBytes(word, gWf.index[mid].key, kWfIndexKey);
    if (c == 0) break;
    if (c < 0) hi = mid;
    else lo = mid;
    mid = (lo + hi) / 2;
  }
  // The last record only bounds the one before it and is never searched itself. An index of fewer
  // than two records finds nothing.
  if (mid < 0 || mid >= gWf.indexCount - 1) return false;
  const IndexRecord& rec = gWf.index[mid];
  if (rec.block < 0) return false;
  if (!readBlock(rec.block)) {
    // Inside a translation the word-form dictionary is required; outside one
    // (a query, a probe) the word is simply not found.
    if (gErrRecoveryDepth > 0) errFatal(ERR_WORDFORM_DIC);
    return false;
  }
  int n = rec.count;
  // The count comes from the file, so the entry table must be shown to fit in the block before
  // entries are addressed.
  if (n <= 0 || n * kWfEntrySize > kWfBlockSize) return false;
  lo = 0;
  hi = n;
  mid = n / 2;
  // Here whole words are compared. On a hit, entries below lo and from hi upward are known to
  // differ from the word, so lo and hi also limit the neighbour scans below.
  for (;;) {
    const char* w = entryWord(n, entryAt(n, mid));
    if (!w) return false;
    int c = strCmpBytes(word, w);
    if (c == 0) break;
    if (c > 0) {
      if (lo >= mid) return false;
      lo = mid;
    } else {
      if (mid >= hi) return false;
      hi = mid;
    }
    mid = (lo + hi) / 2;
  }
  // Accepts an entry only if word and letter both match. Bytes 0 and 1 hold the word offset, byte
  // 2 the letter, byte 3 the article class and bytes 4 to 7 the signed rule numbers. The output is
  // written only on success.
  auto take = [&](int i) -> bool {
    const unsigned char* e = entryAt(n, i);
    const char* w = e ? entryWord(n, e) : nullptr;
    if (!w || strCmpBytes(word, w) != 0 || e[2] != static_cast<unsigned char>(letter)) return false;
    if (out) {
      out->articleClass = static_cast<signed char>(e[3]);
      for (int k = 0; k < 4; ++k) out->rules[k] = static_cast<signed char>(e[4 + k]);
    }
    return true;
  };
  if (take(mid)) return true;
  // A word has one entry per letter and these stand side by side, while the search may land on any
  // of them. Both directions are scanned until the word changes.
  for (int i = mid - 1; i >= lo; --i) {
    const char* w = entryWord(n, entryAt(n, i));
    if (!w || strCmpBytes(word, w) != 0) break;
    if (take(i)) return true;
  }
  for (int i = mid + 1; i < hi; ++i) {
    const char* w = entryWord(n, entryAt(n, i));
    if (!w || strCmpBytes(word, w) != 0) break;
    if (take(i)) return true;
  }
  return false;
}

bool isVowel(int c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u'; }
bool isLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Guesses a class from spelling alone. Article class 2 means "an": "error" gets 2, while "unit"
// and "european" stay 0. Letters other than 'A' and 'G' keep four zero rules, which the word
// output takes as the sign to write "more" and "most" instead of an ending.
void fallBackClass(const char* word, int letter, WordClass* out) {
  std::string w(word ? word : "");
  for (char& ch : w) ch = static_cast<char>(asciiLower(static_cast<unsigned char>(ch)));
  out->articleClass = 0;
  for (short& r : out->rules) r = 0;
  auto startsWith = [&](const char* p) { return w.compare(0, std::strlen(p), p) == 0; };
  if (!w.empty()) {
    char c = w[0];
    if (c == 'a' || c == 'i') out->articleClass = 2;
    else if (c == 'e' && !startsWith("eu")) out->articleClass = 2;
    else if (c == 'o' && !startsWith("one")) out->articleClass = 2;
    else if (c == 'u' && !startsWith("uni")) out->articleClass = 2;
  }
  size_t n = w.size();
  char last = n ? w[n - 1] : 0;
  char before = n >= 2 ? w[n - 2] : 0;
  // "copy" counts and "key" does not, since a vowel before the y keeps it: "copies" but "keys".
  bool consonantY = n >= 2 && last == 'y' && isLetter(before) && !isVowel(before);
  bool sibilant = n >= 2 && (last == 's' || last == 'x' || last == 'z');
  if (letter == 'A') {
    out->rules[0] = sibilant ? 1 : consonantY ? 3 : 2;
  } else if (letter == 'G') {
    // The slots are past, participle, third person and -ing. "copy" takes 3, 3, 3, 1: "copied",
    // "copied", "copies", "copying". "use" takes 2 throughout, and rule 2 of the -ing table drops
    // the e: "using".
    static const short kE[4] = {2, 2, 2, 2}, kS[4] = {1, 1, 1, 1}, kY[4] = {3, 3, 3, 1}, kOther[4] = {1, 1, 2, 1};
    const short* r = (n >= 2 && last == 'e') ? kE : sibilant ? kS : consonantY ? kY : kOther;
    for (int k = 0; k < 4; ++k) out->rules[k] = r[k];
  }
}

const short kNoRules[4] = {0, 0, 0, 0};

// Opens a regular file for reading (never a FIFO or a folder).
bool openRegular(plat::File& f, const std::string& path) {
  return plat::isRegularFile(path) && f.open(path, plat::File::Read);
}

}  // namespace

void wfCloseGendic() {
  gWf.dic.close();
  gWf.indexCount = 0;
  gWf.open = 0;
}

int wfIsOpen() { return gWf.open; }

// Closes the old dictionary first, so a failed open leaves none in use. The open flag and the
// record count are set only after both files have opened. Records beyond kWfIndexMax are not read,
// and an incomplete record at the end is dropped by the division.
int wfOpenGendic(const char* folder) {
  wfCloseGendic();
  std::string base = plat::pathNative(folder ? folder : "");
  plat::File idx;
  if (!openRegular(idx, base + "gendic.idx")) return WF_ERR_NO_INDEX;
  unsigned char raw[kWfIndexRecord * kWfIndexMax];
  size_t total = 0;
  while (total < sizeof raw) {
    long r = idx.read(raw + total, sizeof raw - total);
    if (r <= 0) break;
    total += static_cast<size_t>(r);
  }
  idx.close();
  int count = static_cast<int>(total / kWfIndexRecord);
  if (count <= 0) return WF_ERR_EMPTY_INDEX;
  for (int i = 0; i < count; ++i) {
    const unsigned char* p = raw + kWfIndexRecord * i;
    IndexRecord& r = gWf.index[i];
    // The cast restores the sign: bytes FF FF become -1, and lookupOnce treats a negative block as
    // not found.
    r.block = static_cast<short>(get16be(p));
    r.count = get16be(p + 2);
    std::memcpy(r.key, p + 4, kWfIndexKey);
    r.key[kWfIndexKey] = 0;
  }
  if (!openRegular(gWf.dic, base + "gendic.dic")) return WF_ERR_NO_DIC;
  gWf.indexCount = count;
  gWf.open = 1;
  return 0;
}

// With tailRetry, a failed phrase is tried again without its first word: "log file", then "file".
// This suits phrases whose last word carries the ending; the letter stays the same for each try.
int wfLookup(const char* word, int letter, int tailRetry, WordClass* out) {
  if (!gWf.open || !word) return 0;
  const char* w = word;
  for (;;) {
    if (lookupOnce(w, letter, out)) return 1;
    if (!tailRetry) return 0;
    const char* blank = std::strchr(w, ' ');
    if (!blank) return 0;
    while (*blank == ' ') ++blank;
    if (!*blank) return 0;
    w = blank;
  }
}

// Returns 1 for a dictionary entry and 0 for a guess, but fills the class in both cases. Callers
// that need a real entry must check the result.
int wfGetWordClass(const char* word, int letter, WordClass* out, int tailRetry) {
  WordClass scratch;
  if (!out) out = &scratch;
  if (wfLookup(word, letter, tailRetry, out)) return 1;
  fallBackClass(word, letter, out);
  return 0;
}

// Returns 1 for any valid set, even when an out-of-range rule number falls back to rule 0 and the
// word stays unchanged. The form is built in a separate string, so out may be the same buffer as
// word.
int wfApplyRule(const char* word, int set, int rule, char* out, int outSize) {
  if (!word) word = "";
  if (set < 0 || set > 7) {
    copyWord(word, out, outSize);
    return 0;
  }
  const WfRuleSet& s = kSets[set];
  if (rule < 1 || rule > s.count - 1) rule = 0;
  const WfRule& r = s.rules[rule];
  std::string result(word);
  size_t strip = static_cast<size_t>(r.strip);
  // A strip longer than the word leaves it empty instead of wrapping below zero.
  result.resize(strip < result.size() ? result.size() - strip : 0);
  const char* suffix = r.suffix;
  if (*suffix == '$') {
    // The doubling follows the strip, so it repeats the new last letter: {1, "$en"} takes "write"
    // to "writ", then "writt", then "written".
    if (!result.empty()) result.push_back(result.back());
    ++suffix;
  }
  result += suffix;
  copyOut(result.data(), result.size(), out, outSize);
  return 1;
}

// Forms without a matching row, such as a plural present, return the word unchanged. The result is
// 1 only when a rule was applied, so it is 0 for "be" even though the text changes.
int wfInflect(const char* word, const short rules[4], int form, int number, int person, char* out, int outSize) {
  if (!word) word = "";
  if (!rules) rules = kNoRules;
  if (form == WF_FORM_BASE || number > 2) {
    copyWord(word, out, outSize);
    return 0;
  }
  // A third person with no number counts as singular; otherwise the third-person row would not
  // match and "run" would not become "runs".
  if (person == 3 && number == 0) number = 1;
  if (std::strcmp(word, "be") == 0) {
    for (const BeRow& r : kBeTable) {
      if (rowMatches(r, form, number, person)) {
        copyWord(r.text, out, outSize);
        return 0;
      }
    }
    copyWord(word, out, outSize);
    return 0;
  }
  for (int i = 0; i < 4; ++i) {
    const RegularRow& r = kRegularTable[i];
    if (rowMatches(r, form, number, person)) return wfApplyRule(word, r.set, rules[i], out, outSize);
  }
  copyWord(word, out, outSize);
  return 0;
}

// Slot 0 is the plural for a noun but the past for a verb, so the rules must come from a look-up
// under a noun letter.
int wfPlural(const char* word, const short rules[4], int number, char* out, int outSize) {
  if (!rules) rules = kNoRules;
  if (number == 2) return wfApplyRule(word, WF_SET_PLURAL, rules[0], out, outSize);
  copyWord(word, out, outSize);
  return 0;
}

// Case indexes 1 to 4 select rules 0 to 3; anything else, including 0 and -1, leaves the word as
// it is.
int wfCaseForm(const char* word, const short rules[4], int caseIndex, char* out, int outSize) {
  if (!rules) rules = kNoRules;
  if (caseIndex >= 1 && caseIndex <= 4) return wfApplyRule(word, WF_SET_CASE, rules[caseIndex - 1], out, outSize);
  copyWord(word, out, outSize);
  return 0;
}

// Only the first two slots are used, one for each degree. Rule 3 in both gives "happier" and
// "happiest" from "happy", and rule 4 gives "bigger" and "biggest" from "big".
int wfCompare(const char* word, const short rules[4], int degree, char* out, int outSize) {
  if (!rules) rules = kNoRules;
  if (degree == 1) return wfApplyRule(word, WF_SET_COMPARATIVE, rules[0], out, outSize);
  if (degree == 2) return wfApplyRule(word, WF_SET_SUPERLATIVE, rules[1], out, outSize);
  copyWord(word, out, outSize);
  return 0;
}
