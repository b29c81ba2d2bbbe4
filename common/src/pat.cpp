#include "common/pat.h"

#include <cstring>

namespace {

constexpr int VAL_IT_NONE = 20;  // inflection type "OO": no inflection
const InflectionPattern* rowsEnd() { return kInflectionPatterns + kInflectionPatternCount; }
}  // namespace

// {ending pattern, part of speech, inflection type, ending length}; matching order
const InflectionPattern kInflectionPatterns[kInflectionPatternCount] = {
    {"来る", 5, 32, 1},
    {"くる", 5, 33, 2},
    {"？する", 5, 34, 2},
    {"？する", 5, 35, 2},
    {"？じる", 5, 37, 2},
    {"？ずる", 5, 37, 2},
    {"いる", 5, 21, 1},
    {"きる", 5, 21, 1},
    {"？ちる", 5, 21, 1},
    {"にる", 5, 21, 1},
    {"びる", 5, 21, 1},
    {"見る", 5, 21, 1},
    {"みる", 5, 21, 1},
    {"りる", 5, 21, 1},
    {"得る", 5, 21, 1},
    {"える", 5, 21, 1},
    {"ける", 5, 21, 1},
    {"げる", 5, 21, 1},
    {"せる", 5, 21, 1},
    {"ぜる", 5, 21, 1},
    {"？てる", 5, 21, 1},
    {"でる", 5, 21, 1},
    {"ねる", 5, 21, 1},
    {"へる", 5, 21, 1},
    {"べる", 5, 21, 1},
    {"める", 5, 21, 1},
    {"れる", 5, 21, 1},
    {"？る", 5, 29, 1},
    {"？る", 5, 21, 1},
    {"行く", 5, 31, 1},
    {"いく", 5, 31, 1},
    {"？く", 5, 22, 1},
    {"？ぐ", 5, 23, 1},
    {"？す", 5, 24, 1},
    {"？つ", 5, 25, 1},
    {"？ぬ", 5, 26, 1},
    {"？ぶ", 5, 27, 1},
    {"？む", 5, 28, 1},
    {"？う", 5, 30, 1},
    {"？い", 6, 38, 1},
    {"？な", 6, 39, 1},
    {"？の", 6, 40, 1},
    {"？たる", 6, 41, 1},
    {"？", 4, 20, 0},
    {"？", 6, 20, 0},
    {"？", 8, 20, 0},
    {"？", 9, 20, 0},
    {"？", 10, 20, 0},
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
  for (int p = patLength; p >= 2; p -= 2) {
    if (k < 2) return 0;
    const char* pc = row->ending + p - 2;
    const char* kc = key + k - 2;
    bool any = pc[0] == kAny[0] && pc[1] == kAny[1];
    if (!any && (pc[0] != kc[0] || pc[1] != kc[1])) return 0;
    k -= 2;
  }
  m->pos = static_cast<short>(row->pos);
  m->type = static_cast<short>(row->type);
  m->ending = static_cast<short>(row->endLen);
  return 1;
}

int patMatch(const char* key, int keyLength, PatternMatcher* m) {
  while (m->row && m->row < rowsEnd()) {
    int r = patMatchOne(key, keyLength, m);
    ++m->row;
    if (r) return 1;
  }
  m->row = nullptr;
  return 0;
}

int patGetEnding(const PatternMatcher* m) { return m->ending; }
