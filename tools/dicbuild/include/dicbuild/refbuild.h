// The reference and example dictionaries of the dictionary tools, built from
// EDICT and WordNet: "waei" (Japanese-English) and "eiwa" (English-Japanese)
// through the reference dictionaries' own writer, the key index "eseg"
// (English word forms to base forms) and the system example dictionary
// "corpus" from EDICT's expressions.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "dicbuild/edict.h"

namespace dicbuild {

// WordNet's lemmas with their number of senses by part of speech
// (0 noun, 1 verb, 2 adjective, 3 adverb), from the index files.
class WordNetSenses {
 public:
  bool load(const std::string& dir, std::string& err);
  void addIndex(int pos, const std::string& text);
  // Senses of a lemma (lower case, '_' or ' ' between words) in pos; 0 unknown.
  int senses(const std::string& lemma, int pos) const;
  int totalSenses(const std::string& lemma) const;
  bool knows(const std::string& lemma) const { return totalSenses(lemma) > 0; }
  const std::map<std::string, std::array<int, 4>>& lemmas() const { return lemmas_; }

 private:
  std::map<std::string, std::array<int, 4>> lemmas_;
};

struct RefBuildReport {
  long lines = 0;    // EDICT lines read (the header line included)
  long records = 0;  // records written
  long keys = 0;     // index keys written
  long headwords = 0;
  std::map<std::string, long> skipped;  // reason -> count
  std::string text(const std::string& name) const;
};

struct RefBuildOptions {
  std::string waeiTitle, eiwaTitle;  // Shift-JIS, at most 63 bytes
  std::uint32_t stamp = 0;           // build time stored in the data headers
  int maxJapanese = 40;              // Japanese words listed under one English headword
};

// EDICT lines as UTF-8 texts (the header line first when there is one).
bool readEdictLines(const std::string& path, std::vector<std::string>& lines, std::string& err);

// Writes waeiBase.wex/.wed and eiwaBase.ewx/.ewd from the lines. False with
// `err` when a file cannot be written (nothing is renamed into place then).
bool buildReferenceDictionaries(const std::vector<std::string>& lines, const WordNetSenses& wn,
                                const std::string& waeiBase, const std::string& eiwaBase,
                                const RefBuildOptions& opt, RefBuildReport& waei, RefBuildReport& eiwa,
                                std::string& err);

// One English headword of the inverted dictionary as the build derives it
// from a gloss: the headword ("to eat" -> eat), its part of speech (0-3, or 4
// other), or an empty headword when the gloss gives none.
struct EnglishHead {
  std::string head;
  int pos = 4;
};
EnglishHead englishHeadOf(const std::string& gloss, const std::vector<std::string>& posTags,
                          const WordNetSenses& wn);

struct EsegReport {
  long forms = 0, bases = 0, keptAsLemma = 0;
  std::string text() const;
};
// Writes base.skx (record file of word forms) and base.skd (one base form a
// line) from WordNet's index files and exception lists.
bool buildEseg(const std::string& wordnetDir, const std::string& base, EsegReport& rep, std::string& err);

struct CorpusReport {
  long lines = 0, examples = 0, keys = 0;
  std::map<std::string, long> skipped;
  std::string text() const;
};
// The system example dictionary from EDICT's expression entries: Japanese the
// expression, English its first gloss, the note its reading. Japanese keys by
// the engine's key extraction (the system dictionaries of installDir must be
// built), English keys by the key index esegBase.
bool buildCorpus(const std::vector<std::string>& lines, const std::string& installDir, const std::string& esegBase,
                 const std::string& base, std::uint32_t stamp, CorpusReport& rep, std::string& err);

}  // namespace dicbuild
