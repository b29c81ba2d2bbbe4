// Inflection patterns: which endings a dictionary form may have, and how many
// characters of it the stored stem leaves out.
#pragma once

constexpr int kInflectionPatternCount = 48;

struct InflectionPattern {
  const char* ending;   // "？" matches any one double-byte character
  int pos;              // part-of-speech value
  int type;             // inflection-type value
  int endLen;           // ending length in characters
  const char* posName;  // codes of the two values, by which a vocabulary
  const char* typeName; // other than the engine's table finds their ids
};

extern const InflectionPattern kInflectionPatterns[kInflectionPatternCount];

struct PatternMatcher {
  const InflectionPattern* row;  // next row to test; NULL when the rows are exhausted
  short pos, type, ending;       // filter values (after a match: the matched row's values)
  short posSet, typeSet, endingSet;
};

void patInit(PatternMatcher* matcher);
void patSetPos(PatternMatcher* matcher, int valueId);
void patSetType(PatternMatcher* matcher, int valueId);  // 0 stands for value 20
void patSetEnding(PatternMatcher* matcher, int length);
int patMatch(const char* key, int keyLength, PatternMatcher* matcher);
int patMatchOne(const char* key, int keyLength, PatternMatcher* matcher);
int patGetEnding(const PatternMatcher* matcher);
