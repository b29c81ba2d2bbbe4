/*
 * Scans the inflection pattern table for rows whose ending fits the tail of a key. patInit must
 * come first, as it puts the cursor on the first row; the setters then add optional filters. Each
 * patMatch call resumes after the last hit, so repeated calls list the matches until 0.
 */
#include "engine/pat.h"

#include <cstring>

#include "engine/val.h"

namespace {
const InflectionPattern* rowsEnd() { return kInflectionPatterns + kInflectionPatternCount; }
}  // namespace

void patInit(PatternMatcher* m) {
  std::memset(m, 0, sizeof *m);
  m->row = kInflectionPatterns;
}

void patSetPos(PatternMatcher* m, int valueId) {
  m->pos = static_cast<short>(valueId);
  m->posSet = 1;
}

void patSetType(PatternMatcher* m, int valueId) {
  // Zero is stored as VAL_IT_NONE, so filtering on it finds rows of that type.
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
  // Compares two-byte units from the end backwards; a wildcard unit still uses up two key bytes.
  for (int p = patLength; p >= 2; p -= 2) {
    if (k < 2) return 0;
    const char* pc = row->ending + p - 2;
    const char* kc = key + k - 2;
    bool any = pc[0] == kAny[0] && pc[1] == kAny[1];
    if (!any && (pc[0] != kc[0] || pc[1] != kc[1])) return 0;
    k -= 2;
  }
  // The flags stay clear, so these results do not filter later calls.
  m->pos = static_cast<short>(row->pos);
  m->type = static_cast<short>(row->type);
  m->ending = static_cast<short>(row->endLen);
  return 1;
}

int patMatch(const char* key, int keyLength, PatternMatcher* m) {
  while (m->row && m->row < rowsEnd()) {
    int r = patMatchOne(key, keyLength, m);
    // Step before returning, or the next call would find the same row again.
    ++m->row;
    if (r) return 1;
  }
  m->row = nullptr;
  return 0;
}

int patGetEnding(const PatternMatcher* m) { return m->ending; }
