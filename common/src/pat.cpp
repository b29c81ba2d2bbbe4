/*
 * Matches the end of a key against an ordered table of ending patterns and reports the part of
 * speech, inflection type and ending length of a row that fits. patInit must come first; the
 * patSet functions then add optional filters. Each patMatch call goes on from the row after the
 * last one tried, so repeated calls list the readings in table order. All state, including the
 * cursor and the result, lives in the PatternMatcher.
 */
#include "common/pat.h"

#include <cstring>

namespace {

constexpr int VAL_IT_NONE = 20;  // inflection type "OO": no inflection
const InflectionPattern* rowsEnd() { return kInflectionPatterns + kInflectionPatternCount; }
}  // namespace

// {ending pattern, part of speech, inflection type, ending length, and the
// codes of the two values}; matching order
const InflectionPattern kInflectionPatterns[kInflectionPatternCount] = {
    {"来る", 5, 32, 1, "V", "K2"},
    {"くる", 5, 33, 2, "V", "K3"},
    {"？する", 5, 34, 2, "V", "S1"},
    {"？する", 5, 35, 2, "V", "S2"},
    {"？じる", 5, 37, 2, "V", "Z1"},
    {"？ずる", 5, 37, 2, "V", "Z1"},
    {"いる", 5, 21, 1, "V", "UL"},
    {"きる", 5, 21, 1, "V", "UL"},
    {"？ちる", 5, 21, 1, "V", "UL"},
    {"にる", 5, 21, 1, "V", "UL"},
    {"びる", 5, 21, 1, "V", "UL"},
    {"見る", 5, 21, 1, "V", "UL"},
    {"みる", 5, 21, 1, "V", "UL"},
    {"りる", 5, 21, 1, "V", "UL"},
    {"得る", 5, 21, 1, "V", "UL"},
    {"える", 5, 21, 1, "V", "UL"},
    {"ける", 5, 21, 1, "V", "UL"},
    {"げる", 5, 21, 1, "V", "UL"},
    {"せる", 5, 21, 1, "V", "UL"},
    {"ぜる", 5, 21, 1, "V", "UL"},
    {"？てる", 5, 21, 1, "V", "UL"},
    {"でる", 5, 21, 1, "V", "UL"},
    {"ねる", 5, 21, 1, "V", "UL"},
    {"へる", 5, 21, 1, "V", "UL"},
    {"べる", 5, 21, 1, "V", "UL"},
    {"める", 5, 21, 1, "V", "UL"},
    {"れる", 5, 21, 1, "V", "UL"},
    {"？る", 5, 29, 1, "V", "R5"},
    {"？る", 5, 21, 1, "V", "UL"},
    {"行く", 5, 31, 1, "V", "K1"},
    {"いく", 5, 31, 1, "V", "K1"},
    {"？く", 5, 22, 1, "V", "K5"},
    {"？ぐ", 5, 23, 1, "V", "G5"},
    {"？す", 5, 24, 1, "V", "S5"},
    {"？つ", 5, 25, 1, "V", "T5"},
    {"？ぬ", 5, 26, 1, "V", "N5"},
    {"？ぶ", 5, 27, 1, "V", "B5"},
    {"？む", 5, 28, 1, "V", "M5"},
    {"？う", 5, 30, 1, "V", "W5"},
    {"？い", 6, 38, 1, "A", "A1"},
    {"？な", 6, 39, 1, "A", "D1"},
    {"？の", 6, 40, 1, "A", "DN"},
    {"？たる", 6, 41, 1, "A", "D3"},
    {"？", 4, 20, 0, "N", "OO"},
    {"？", 6, 20, 0, "A", "OO"},
    {"？", 8, 20, 0, "D", "OO"},
    {"？", 9, 20, 0, "JSKAK", "OO"},
    {"？", 10, 20, 0, "JSTAI", "OO"},
};

void patInit(PatternMatcher* m) {
  std::memset(m, 0, sizeof *m);
  m->row = kInflectionPatterns;
}

void patSetPos(PatternMatcher* m, int valueId) {
  m->pos = static_cast<short>(valueId);
  m->posSet = 1;
}

void patSetType(PatternMatcher* m, int valueId) {
  // Zero is taken as a request for uninflected words, which the table stores as 20, not 0.
  m->type = static_cast<short>(valueId == 0 ? VAL_IT_NONE : valueId);
  m->typeSet = 1;
}

void patSetEnding(PatternMatcher* m, int length) {
  m->ending = static_cast<short>(length);
  m->endingSet = 1;
}

int patMatchOne(const char* key, int keyLength, PatternMatcher* m) {
  const InflectionPattern* row = m->row;
  if (!row || row >= rowsEnd()) return 0;
  if (m->posSet && m->pos != row->pos) return 0;
  if (m->typeSet && m->type != row->type) return 0;
  if (m->endingSet && m->ending != row->endLen) return 0;
  static const char kAny[] = "？";
  int patLength = static_cast<int>(std::strlen(row->ending));
  int k = keyLength;
  // Compares from the end in two-byte steps, and "？" accepts whatever two bytes stand there. The
  // key "書く" fits "？く" because く is equal and 書 falls on the wildcard; "く" alone fails, since no
  // two bytes are left for the wildcard.
  for (int p = patLength; p >= 2; p -= 2) {
    if (k < 2) return 0;
    const char* pc = row->ending + p - 2;
    const char* kc = key + k - 2;
    bool any = pc[0] == kAny[0] && pc[1] == kAny[1];
    if (!any && (pc[0] != kc[0] || pc[1] != kc[1])) return 0;
    k -= 2;
  }
  // The results share their fields with the filters. A set filter already equals the row's value
  // here, so it still holds on the next call.
  m->pos = static_cast<short>(row->pos);
  m->type = static_cast<short>(row->type);
  m->ending = static_cast<short>(row->endLen);
  return 1;
}

// Several rows can fit one key: "見る" returns type 21 from its own row, then 29 and 21 from the two
// "？る" rows, then the bare "？" rows.
int patMatch(const char* key, int keyLength, PatternMatcher* m) {
  while (m->row && m->row < rowsEnd()) {
    int r = patMatchOne(key, keyLength, m);
    // The cursor moves before the result is returned, otherwise the next call would find the same
    // row again.
    ++m->row;
    if (r) return 1;
  }
  // A null row marks the search as finished, and further calls return 0 until patInit runs again.
  m->row = nullptr;
  return 0;
}

int patGetEnding(const PatternMatcher* m) { return m->ending; }
