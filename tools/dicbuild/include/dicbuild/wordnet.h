// What the dictionary build reads from WordNet: the word lists (index.noun,
// index.verb, index.adj), the lexicographer file of a noun's most frequent
// sense (data.noun), the sentence frames of a verb's senses (data.verb), and
// the table that maps lexicographer files to semantic categories and
// countability.
#pragma once
#include <map>
#include <set>
#include <unordered_map>
#include <string>
#include <vector>

namespace dicbuild {

// One row of the lexicographer-file table: "NUMBER NAME FEAT COUNT", with FEAT a
// category code name (or - for none) and COUNT C, UC or -.
struct LexfileRow {
  int number = -1;
  std::string name;   // e.g. noun.person
  std::string feat;   // canonical FEAT value (Shift-JIS), "" = none
  std::string count;  // canonical COUNT value, "" = WordNet does not tell
};

class LexfileTable {
 public:
  // Reads the table; false with `err` for a missing file or a bad line.
  bool load(const std::string& path, std::string& err);
  bool parse(const std::string& text, const std::string& name, std::string& err);
  const LexfileRow* find(int number) const;
  size_t size() const { return rows_.size(); }

 private:
  std::map<int, LexfileRow> rows_;
};

class WordNet {
 public:
  // Loads the index and data files of a WordNet folder; false with `err` when
  // index.noun or data.noun cannot be read.
  bool load(const std::string& dir, std::string& err);
  // Builds the same from texts (tests).
  void loadTexts(const std::string& indexNoun, const std::string& dataNoun, const std::string& indexVerb,
                 const std::string& indexAdj, const std::string& dataVerb = "");

  // Lexicographer file number of the lemma's first noun sense; -1 when the
  // lemma is not a noun. Lemmas are lower case with '_' for blanks.
  int nounLexfile(const std::string& lemma) const;
  // Lexicographer files of all the lemma's noun senses, most frequent first.
  std::vector<int> nounLexfiles(const std::string& lemma) const;
  bool isNoun(const std::string& lemma) const { return nouns_.count(lemma) != 0; }
  bool isVerb(const std::string& lemma) const { return verbs_.count(lemma) != 0; }
  bool isAdjective(const std::string& lemma) const { return adjs_.count(lemma) != 0; }
  // Whether the verb takes no object: data.verb gives its two most frequent
  // senses (or its only one) sentence frames, none of them with an object
  // (occur, exist, fail). False when WordNet does not tell.
  bool isIntransitive(const std::string& lemma) const;
  // What WordNet's own glosses and examples tell of a noun's countability:
  // a noun met often, never or hardly in the plural, seldom after "a" and
  // mostly without a determiner (information, advice, furniture) is a mass
  // noun; one met in the plural or right after "a" often enough is
  // countable, and so is one met seldom but as often so as bare; Unknown
  // for a noun met too seldom to tell. Verb forms (a pump that fuels) and
  // "a" behind an adjective (a speedy recovery) are not counted. `plural`
  // is its plural form.
  enum class GlossCount { Unknown, Countable, Mass };
  GlossCount glossCountability(const std::string& noun, const std::string& plural) const;
  // Counts the words of the glosses of a data file (data.noun, data.adj ...).
  void countGlossWords(const std::string& dataText);
  const std::set<std::string>& verbs() const { return verbs_; }
  const std::set<std::string>& adjectives() const { return adjs_; }
  const std::map<std::string, long>& nouns() const { return nouns_; }

 private:
  int lexfileAt(long offset) const;
  std::map<std::string, long> nouns_;  // lemma -> offset of the first synset
  std::map<std::string, std::vector<long>> nounSenses_;  // lemma -> every synset offset
  // Whether the lemma's frames in the synset at `offset` take an object; -1
  // when the line gives no frames or cannot be read.
  int framesTakeObject(long offset, const std::string& lemma) const;
  std::set<std::string> verbs_, adjs_;
  std::map<std::string, std::vector<long>> verbSenses_;  // lemma -> synset offsets, most frequent first
  std::string dataNoun_, dataVerb_;
  struct WordUse {
    int total = 0;       // lower-case uses
    int indefinite = 0;  // after a, an, another, each, every, one, many, several, few
    int determined = 0;  // after any determiner (the, a, this, his ...)
  };
  std::unordered_map<std::string, WordUse> glossWords_;
};

}  // namespace dicbuild
