// The last per-node passes before the search: the English of numbers,
// quantities and percentages, time and quantity flags, and the node and
// reading counts that choose the search width.
#include <cstdio>
#include <cstring>

#include "engine/hdl.h"
#include "engine/mem.h"
#include "engine/prs_prep.h"
#include "engine/sem.h"

namespace {

constexpr int kTAT = 159;
constexpr int kDUR = 163;
// Bounds the walk over one alternative, so a node list that loops back on itself still ends.
constexpr int kNodeWalkMax = 100000;

// Indexed by value minus one, so a caller must first check that the value lies in 1 to 10.
const char* const kNumberWords[10] = {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten"};

// Copies exactly n bytes and adds the terminator, so n may be shorter than s and serves to cut a
// string.
char* workText(const char* s, int n) {
  auto* out = static_cast<char*>(memWorkAlloc(n + 1));
  std::memcpy(out, s, static_cast<size_t>(n));
  out[n] = '\0';
  return out;
}
char* workText(const char* s) { return workText(s, static_cast<int>(std::strlen(s))); }

bool isNounNode(const PrsNode* n) { return (n->phrase.cls & 0xF0) == 0x10; }
int firstCategory(const PrsFrame& f) { return f.categoryCount > 0 ? f.categories[0] : 0; }
bool matches(int a, int k) { return semMatch(a, k) > 0; }

bool allAsciiDigits(const char* t) {
  if (!*t) return false;
  for (; *t; ++t)
    if (*t < '0' || *t > '9') return false;
  return true;
}

// A comma goes wherever the digits still to come are a multiple of three: in "12345" that is at i
// = 2, giving "12,345". One pass can write two bytes, hence the stop at 62 in a 64-byte buffer.
char* withCommas(const char* t) {
  int L = static_cast<int>(std::strlen(t));
  char buf[64];
  int o = 0;
  for (int i = 0; i < L && o < 62; ++i) {
    if (i > 0 && (L - i) % 3 == 0) buf[o++] = ',';
    buf[o++] = t[i];
  }
  return workText(buf, o);
}

void quantityReading(PrsNode* node, PrsFrame& f) {
  // The cast lets the edits below land in the word entry itself, so whatever later reads the same
  // entry sees the rewritten text.
  EnglishWordInfo* w = const_cast<EnglishWordInfo*>(prsChosenEnglish(f.sense));
  if (!w || !w->text) return;
  int k = firstCategory(f);
  if (w->number == 2) w->countability = 1;
  // Returning here also skips the flag and preference changes that the digit-plus-unit branch at
  // the end would make.
  if (std::strcmp(w->text, "1 step") == 0) {
    w->text = "one step";
    return;
  }
  const char* t = w->text;
  int L = static_cast<int>(std::strlen(t));
  // Digits followed only by blanks: cut at the first blank.
  {
    int i = 0;
    while (i < L && t[i] >= '0' && t[i] <= '9') ++i;
    if (i > 0 && i < L) {
      int j = i;
      while (j < L && t[j] == ' ') ++j;
      if (j == L) {
        t = w->text = workText(t, i);
        L = i;
      }
    }
  }
  int v = 0;
  // Nine digits fit in an int. L counts the whole text, unit words included; anything longer gets
  // -1, which fails every range test on v below.
  if (L > 9) v = -1;
  else
    for (int i = 0; i < L && t[i] >= '0' && t[i] <= '9'; ++i) v = v * 10 + (t[i] - '0');
  // The scan sorts the text by shape. e is 0 for digits alone, 1 when the other characters are all
  // ordinary ones ("3 days"), 2 for digits with a single colon ("10:30"), and 3 when number
  // symbols occur otherwise ("1.5 km"). tail is the index of the first non-digit.
  int firstKind = 0, lastKind = 0, tail = -1, e = 0;
  for (int i = 0; i < L; ++i) {
    unsigned char b = static_cast<unsigned char>(t[i]);
    // Skips trailing blanks and all but the last of a run, so that a final blank does not decide
    // lastKind.
    if (b == ' ' && (i + 1 == L || t[i + 1] == ' ')) continue;
    int kind = prsNumCharKind(b);
    if (!firstKind) firstKind = kind == 1 ? 1 : 2;
    lastKind = kind == 1 ? 1 : 2;
    if (kind == 1) continue;
    if (tail < 0) tail = i;
    if (kind == 0) {
      if (e == 0) e = 1;
    } else {
      e = (firstKind == 1 && e == 0 && b == ':') ? 2 : 3;
    }
  }
  if (L == 0) return;
  if (lastKind == 1) {
    if (e == 0) {
      int e2 = 0;
      // Digits in the source stay digits in English: e2 blocks the number word, and taking this
      // branch bypasses the commas.
      if (prsSourceAllDigits(node)) {
        w->countability = 2;
        // Four digits or fewer get no comma, so "1998" stays as it is while "12345" becomes
        // "12,345".
        e2 = 1;
      } else if (L > 4 && allAsciiDigits(t)) {
        w->text = withCommas(t);
        return;
      }
      if (!matches(SEM_NUM, k)) {
        if (e2 == 0 && v >= 1 && v <= 10 && !matches(SEM_PUN, k) && !matches(SEM_LOC, k)) w->text = kNumberWords[v - 1];
      } else if (v >= 1 && v <= 10) {
        node->nodeFlags |= 0x4000;
      }
    } else if (k == kTAT) {
      // "10:30" loses 10 here, while other mixed text ending in a digit, such as "3-1", gains 2.
      f.preference = static_cast<short>(f.preference + (e == 2 ? -10 : 2));
    } else if (firstKind == 2) {
      if (std::strncmp(t, "less than ", 10) == 0) {
        node->nodeFlags |= 0x8000000;
        int n = 0, digits = 0;
        for (int i = 10; i < L && t[i] >= '0' && t[i] <= '9'; ++i, ++digits) n = n * 10 + (t[i] - '0');
        // The digits must run to the end of the text: "less than 5" has L = 11 and one digit, so
        // it becomes "less than five".
        if (L < 20 && digits == L - 10 && n >= 1 && n <= 10) {
          char buf[32];
          std::snprintf(buf, sizeof buf, "less than %s", kNumberWords[n - 1]);
          w->text = workText(buf);
        }
      } else if (std::strncmp(t, "about ", 6) == 0 || std::strncmp(t, "approximately", 13) == 0) {
        node->nodeFlags |= 0x8000000;
      } else {
        // Changes the frame's category, not the local k. prsTimeQuantityFlags runs later on the
        // node and reads the new value.
        if (matches(SEM_NUM, k) && f.categoryCount > 0) f.categories[0] = SEM_CON;
        w->number = 1;
        w->countability = 1;
      }
    }
    return;
  }
  // Takes digits, a blank, then words without number symbols. "3 days" passes; "3rd place" and "5
  // km/h" do not.
  if (firstKind == 1 && tail >= 0 && t[tail] == ' ' && e == 1) {
    const char* tl = t + tail;
    // Set only for a one-word tail: "3 days" gets it, "3 or more" does not.
    if (!std::strchr(tl + 1, ' ')) node->nodeFlags |= 0x4000000;
    if (!std::strcmp(tl, " pair") || !std::strcmp(tl, " pairs") || !std::strcmp(tl, " or more") ||
        !std::strcmp(tl, " or less"))
      node->nodeFlags |= 0x8000000;
    // Particle 259 raises the preference whatever the unit. Otherwise years go by the value alone:
    // "25 years" loses 1, "75 years" is unchanged. Other units lose 1 only with particle 260.
    if (k == kDUR) {
      bool years = !std::strcmp(tl, " years") || !std::strcmp(tl, " year");
      if (node->caseParticle == 259) f.preference = static_cast<short>(f.preference + 1);
      else if (!years) {
        if (node->caseParticle == 260) f.preference = static_cast<short>(f.preference - 1);
      } else if ((v >= 0 && v <= 50) || (v >= 100 && v <= 999) || v >= 2000) {
        f.preference = static_cast<short>(f.preference - 1);
      }
    }
    // "3 days" becomes "three days", but a reading in the unit category keeps its digits.
    if (v >= 1 && v <= 10 && !matches(SEM_UNI, k)) {
      char buf[128];
      std::snprintf(buf, sizeof buf, "%s%s", kNumberWords[v - 1], tl);
      w->text = workText(buf);
    }
  }
}

// Returns 11 for a token that is neither digits nor one of the ten words. Digit strings can also
// give 11 or more, so callers accept only values up to 10.
int tokenValue(const char* tok) {
  if (*tok >= '0' && *tok <= '9') {
    int v = 0;
    for (int i = 0; tok[i] >= '0' && tok[i] <= '9' && i < 9; ++i) v = v * 10 + (tok[i] - '0');
    return v;
  }
  for (int i = 0; i < 10; ++i)
    if (!std::strcmp(tok, kNumberWords[i])) return i + 1;
  return 11;
}

// Percent work buffers, reused by every call.
char gPercentCopy[40];
char gPercentOut[128];

// Appends within the space left and cuts what does not fit. gPercentOut must be emptied before the
// first append of a reading.
void appendOut(const char* s) {
  size_t used = std::strlen(gPercentOut);
  std::snprintf(gPercentOut + used, sizeof gPercentOut - used, "%s", s);
}

// Turns tens written as a product into a plain percentage. "about 5 * 10 percent" becomes "about
// 50%", and both "2 or 3 * 10 %" and "2-3 * 10 %" become "20-30%". Words before the first number
// are kept; everything after it is replaced.
void percentReading(PrsFrame& f) {
  if (!matches(SEM_QUA, firstCategory(f))) return;
  EnglishWordInfo* w = const_cast<EnglishWordInfo*>(prsChosenEnglish(f.sense));
  if (!w || !w->text) return;
  const char* t = w->text;
  size_t L = std::strlen(t);
  if (!((L >= 8 && std::strstr(t, " * 10 %")) || (L >= 14 && std::strstr(t, " * 10 percent")))) return;
  std::snprintf(gPercentCopy, sizeof gPercentCopy, "%s", t);
  gPercentOut[0] = '\0';
  // Tokens at blanks and hyphens (the token after "or" at blanks only).
  char* tokens[40];
  char seps[40];
  int count = 0;
  for (char* p = gPercentCopy; *p && count < 40;) {
    while (*p == ' ' || *p == '-') ++p;
    if (!*p) break;
    tokens[count] = p;
    while (*p && *p != ' ' && *p != '-') ++p;
    // The separator is saved before the terminator overwrites it, since the "or" case below needs
    // to know whether it was a hyphen.
    seps[count++] = *p;
    if (*p) *p++ = '\0';
  }
  int low = 0, high = 0;
  for (int i = 0; i < count; ++i) {
    int v = tokenValue(tokens[i]);
    if (v >= 0 && v <= 10) {
      low = v;
      int j = i + 1;
      if (j < count && !std::strcmp(tokens[j], "or")) {
        ++j;
        // Split at blanks only: a hyphenated high number stays whole.
        if (j < count && seps[j] == '-') {
          // Writes the hyphen back over each terminator, which joins the neighbouring tokens again
          // inside gPercentCopy.
          int k = j;
          while (k + 1 < count && seps[k] == '-') tokens[k][std::strlen(tokens[k])] = '-', ++k;
        }
      }
      // A "*" straight after the low number means there is no range, so high stays 0.
      if (j < count && tokens[j][0] != '*') {
        int h = tokenValue(tokens[j]);
        high = h == 11 ? 0 : h;
      }
      break;
    }
    if (gPercentOut[0]) appendOut(" ");
    appendOut(tokens[i]);
  }
  if (low < 1 || low > 10) low = 0;
  if (gPercentOut[0]) appendOut(" ");
  char num[32];
  if (high >= 1 && high <= 10) std::snprintf(num, sizeof num, "%d0-%d0%%", low, high);
  else std::snprintf(num, sizeof num, "%d0%%", low);
  appendOut(num);
  // The result needs its own copy because the next reading overwrites gPercentOut.
  w->text = workText(gPercentOut);
}

void prsQuantity(PrsNode* node) {
  if (!isNounNode(node) || !(node->phrase.flags & PF_LOCT)) return;
  for (int r = 0; r < node->readingCount && node->readings; ++r) quantityReading(node, node->readings[r]);
}

void prsPercent(PrsNode* node) {
  if (!isNounNode(node) || !(node->phrase.flags & PF_LOCT)) return;
  for (int r = 0; r < node->readingCount && node->readings; ++r) percentReading(node->readings[r]);
}

// Looks at the first reading only. Time is tested before quantity, so a node gets at most one of
// the two flags here.
void prsTimeQuantityFlags(PrsNode* node) {
  if (!node->readings || node->readingCount <= 0) return;
  int k = firstCategory(node->readings[0]);
  if (matches(SEM_TIM, k)) {
    node->nodeFlags |= 0x1000;
    // An existing function word is left alone; when there is none, this punctuation code sets both
    // fields to 269, replacing any case particle.
    if ((node->phrase.flags & PF_LOCT) && isNounNode(node) && node->principalFunctionWord == 0 &&
        node->punctuationCode == 0xC01)
      node->principalFunctionWord = node->caseParticle = 269;
  } else if (matches(SEM_QUA, k)) {
    node->nodeFlags |= 0x2000;
  }
}

void prsClearQuoteWord(PrsNode* node) {
  if (!isNounNode(node) || (node->phrase.flags & PF_UNKNOWN) || !node->readings || node->readingCount <= 0) return;
  EnglishWordInfo* w = const_cast<EnglishWordInfo*>(prsChosenEnglish(node->readings[0].sense));
  // The text becomes empty rather than null, so code that tests for null still finds a valid
  // string.
  if (w && w->text && (!std::strcmp(w->text, "」") || !std::strcmp(w->text, "』"))) w->text = "";
}

}  // namespace

// Takes the head word of the first translation and returns null if any link is missing or head is
// out of range. The entry's text may itself be null, so callers check both.
const EnglishWordInfo* prsChosenEnglish(const WordSense* sense) {
  if (!sense || sense->translationCount <= 0 || !sense->translations) return nullptr;
  const WordTranslation& t = sense->translations[0];
  if (t.wordCount <= 0 || !t.words || t.head < 0 || t.head >= t.wordCount) return nullptr;
  return t.words[t.head].info;
}

// Gives 1 for a digit, -1 for a symbol used within numbers, and 0 for anything else, blanks
// included.
int prsNumCharKind(int c) {
  if (c >= '0' && c <= '9') return 1;
  switch (c) {
    case '$': case '%': case '+': case '-': case '.': case '/': case ':': case '\\':
      return -1;
    default:
      return 0;
  }
}

int prsSourceAllDigits(const PrsNode* node) {
  int len = prsContentLength(&node->phrase);
  if (len <= 0) return 0;
  const unsigned char* t = reinterpret_cast<const unsigned char*>(hdlSourceText(node->phrase.start, len));
  int n = static_cast<int>(std::strlen(reinterpret_cast<const char*>(t)));
  if (n == 0) return 0;
  for (int i = 0; i < n;) {
    if (t[i] >= '0' && t[i] <= '9') ++i;
    else if (i + 1 < n && t[i] == 0x82 && t[i + 1] >= 0x4F && t[i + 1] <= 0x58) i += 2;
    else return 0;
  }
  return 1;
}

// Order matters within a node: prsQuantity reads the case particle that prsTimeQuantityFlags may
// replace, and may change the category which that pass then tests.
void prsFinishNodes() {
  int nodes = 0, readings = 0;
  // lastAlt is an inclusive index, so a negative value means no alternatives and both counts end
  // up 0.
  for (int a = 0; a <= gPrep.lastAlt && a < kPrsAltMax; ++a) {
    int walked = 0;
    for (PrsNode* n = gPrep.alts[a].first; n && walked < kNodeWalkMax; n = n->nextInAlternative, ++walked) {
      prsQuantity(n);
      prsPercent(n);
      prsTimeQuantityFlags(n);
      prsClearQuoteWord(n);
      ++nodes;
      readings += n->readingCount > 0 ? n->readingCount : 0;
    }
  }
  gPrep.nodeCount = nodes;
  gPrep.readingCount = readings;
}
