// The loanword index (sys "loanword.idx"): WordNet's lemmas, one word or two,
// filed under the consonant skeletons their katakana may take, so that the
// engine reads an English loanword back from a katakana word no dictionary
// holds. And the check of the matcher on EDICT's katakana words.
#pragma once
#include <string>
#include <vector>

#include "engine/kana.h"

namespace dicbuild {

// A word of the index and how common it is (WordNet's tagged sense counts
// and its senses, over every part of speech).
struct LoanwordLemma {
  std::string word;  // lower case; two words joined by a blank
  int weight = 0;
};

// The lemmas of index.noun, index.verb, index.adj and index.adv under dir:
// words of letters alone, three letters or more, and two-word compounds of
// such words. False with `err` when none of the files can be read.
bool readLoanwordLemmas(const std::string& dir, std::vector<LoanwordLemma>& out, std::string& err);
// The same from the texts of index files (tests).
void addLoanwordLemmas(const std::string& indexText, std::vector<LoanwordLemma>& out);

struct LoanwordReport {
  long words = 0, twoWords = 0, rows = 0;
};

// The index file's text: the head line, then every key of every lemma,
// sorted by key and word.
std::string loanwordIndexText(std::vector<LoanwordLemma> lemmas, LoanwordReport& rep);

// The held-out check: EDICT's katakana head words (UTF-8 lines) whose senses
// give a one-word lower-case English gloss; every second one of them (half 0
// or 1, -1 for all) is asked of the matcher, and an answer is right when it
// is one of the entry's one-word glosses.
struct LoanwordCheck {
  long entries = 0, answered = 0, right = 0;
  std::vector<std::string> wrong;  // "katakana: answer (glosses)", UTF-8
};
LoanwordCheck checkLoanwords(const std::vector<std::string>& edictLines, const KanaIndex& index, int half);

}  // namespace dicbuild
