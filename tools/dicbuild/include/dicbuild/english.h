// English word forms for the dictionary build: the engine's suffix rule sets
// (to find the rule numbers a word-form entry stores), its fall-back classes
// (to know which words need an entry at all), correct regular forms, and the
// irregular forms taken from WordNet's exception lists.
#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace dicbuild {

// Rule sets: 0 past, 1 past participle, 2 -ing, 3 comparative, 4 superlative,
// 5 third person singular, 6 pronoun case forms, 7 plural.
int ruleCount(int set);
std::string applyRule(std::string_view word, int set, int rule);
// The first rule of the set that turns `base` into `form`: 0 when they are
// equal, -1 when no rule does.
int findRule(std::string_view base, int set, std::string_view form);

struct WordClassInfo {
  int article = 0;  // 2 = takes "an"
  int rules[4] = {0, 0, 0, 0};
};
// What the engine assumes for a word the word-form dictionary does not hold.
WordClassInfo fallbackClass(std::string_view word, char letter);

struct VerbForms {
  std::string past, pastParticiple, ing, third;
};
struct AdjForms {
  std::string comparative, superlative;
};

// Irregular forms read from WordNet's noun.exc, verb.exc and adj.exc.
class EnglishForms {
 public:
  // Reads the exception lists of a WordNet folder; false when none is readable.
  bool load(const std::string& wordnetDir);
  // Adds exceptions given as "inflected base" lines (the WordNet format).
  void addVerbExceptions(std::string_view text);
  void addNounExceptions(std::string_view text);
  void addAdjExceptions(std::string_view text);

  VerbForms verb(const std::string& base) const;
  std::string plural(const std::string& noun) const;
  // Comparative and superlative, or empty texts when the adjective has none.
  AdjForms adjective(const std::string& adj) const;
  bool hasIrregularVerb(const std::string& base) const { return verbs_.count(base) != 0; }
  bool hasIrregularPlural(const std::string& noun) const;
  bool hasAdjective(const std::string& adj) const { return adjs_.count(adj) != 0; }

  const std::map<std::string, std::vector<std::string>>& verbExceptions() const { return verbs_; }
  const std::map<std::string, std::string>& pluralExceptions() const { return plurals_; }
  const std::map<std::string, AdjForms>& adjExceptions() const { return adjs_; }

 private:
  std::map<std::string, std::vector<std::string>> verbs_;  // base -> inflected forms
  std::map<std::string, std::string> plurals_;
  std::map<std::string, AdjForms> adjs_;
};

// Regular forms by the spelling rules of English.
std::string regularPast(const std::string& base);
std::string regularIng(const std::string& base);
std::string regularThird(const std::string& base);
std::string regularPlural(const std::string& noun);

}  // namespace dicbuild
