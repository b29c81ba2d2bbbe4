// The English word-form dictionary "gendic.idx" / "gendic.dic": for a word and
// a form-class letter, its article class and four suffix-rule numbers. Only the
// words the engine's fall-back rules get wrong are stored.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "dicbuild/english.h"
#include "dicbuild/wordnet.h"

namespace dicbuild {

struct GendicEntry {
  std::string word;
  char letter = 'A';  // 'A' noun, 'G' verb, 'K' adjective, 'C' pronoun ...
  int article = 0;    // 2 = takes "an"
  int rules[4] = {0, 0, 0, 0};
};

constexpr int kGendicBlock = 1024;
constexpr int kGendicMaxRecords = 1024;  // index records, the closing one included
constexpr int kGendicKeyBytes = 12;

struct GendicReport {
  long nouns = 0, verbs = 0, adjectives = 0, pronouns = 0, articles = 0;
  std::map<std::string, long> skipped;  // reason -> words
  long blocks = 0, entries = 0;
};

// An article exception: "WORD LETTER CLASS" lines (CLASS 2 = "an", 0 = "a").
struct ArticleException {
  std::string word;
  char letter = 'A';
  int article = 0;
};
bool parseArticleExceptions(const std::string& text, const std::string& name,
                            std::vector<ArticleException>& out, std::string& err);

// The entries for the words of WordNet's lists and exception lists whose forms
// or article the fall-back rules get wrong, plus the pronoun case forms and
// the article exceptions.
std::vector<GendicEntry> gendicEntries(const EnglishForms& forms, const WordNet& wn,
                                       const std::vector<ArticleException>& articles, GendicReport& rep);

// Lays the entries out as the two files' bytes. Entries are sorted by word
// (bytes, unsigned) and letter; a block never separates words that agree in
// their first 12 bytes, so the index search finds each in its block. False
// with `err` when they need more than 1023 blocks.
bool layoutGendic(std::vector<GendicEntry> entries, std::string& idx, std::string& dic, GendicReport& rep,
                  std::string& err);

// Writes OUTDIR/gendic.idx and OUTDIR/gendic.dic through temporary names.
bool writeGendic(const std::vector<GendicEntry>& entries, const std::string& outDir, GendicReport& rep,
                 std::string& err);

}  // namespace dicbuild
