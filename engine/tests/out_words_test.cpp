// Word output on hand-built English trees: articles, number, verb forms and
// agreement, contractions, degrees, pronoun cases, numerals, "there".
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "engine/gen.h"
#include "engine/gen_clause.h"
#include "engine/mem.h"
#include "engine/opt.h"
#include "engine/out.h"
#include "engine/out_words.h"
#include "engine/prs.h"
#include "engine/wf.h"
#include "engine/wordnode.h"
#include "test_support.h"
#include "wf_test_support.h"

namespace {

// Builds a node and hangs the given children below it in order. From kind 65 up, where the letter
// kinds such as 'A' begin, the letter field is set to the same value; smaller kinds leave it as
// genNewNode made it.
GenNode* N(short kind, const char* text = nullptr, std::initializer_list<GenNode*> kids = {}) {
  GenNode* n = genNewNode();
  n->kind = kind;
  n->text = text;
  if (kind >= 65) n->letter = kind;
  for (GenNode* k : kids) genAppendChild(k, n);
  return n;
}
GenNode* G(short kind, std::initializer_list<GenNode*> kids) { return N(kind, nullptr, kids); }

GenNode* noun(const char* text, int number = 1) {
  GenNode* n = N('A', text);
  n->number = static_cast<short>(number);
  return n;
}
// The forms used below: 1 is the present, 2 the past, 3 the past participle, 4 the -ing form and 9
// the bare verb. Form 0 prints as the present for "eat" but as plain "be" in the person 0 case.
GenNode* verb(short kind, const char* text, int form) {
  GenNode* n = N(kind, text);
  n->verbForm = static_cast<short>(form);
  return n;
}
// Person and number sit on the subject node, not on the word inside it, so a test can pair any
// word, even "x" or an empty one, with any agreement.
GenNode* subject(GenNode* word, int person, int number) {
  GenNode* s = G(GEN_SUBJECT, {word});
  s->person = static_cast<short>(person);
  s->number = static_cast<short>(number);
  return s;
}
// The case roles used below, shown with "I": 129 gives "I", 130 "my", 131 "me", 132 "mine" and 133
// "myself". Role 0 leaves the word as it is.
GenNode* pronoun(const char* text, int caseRole, int number = 1) {
  GenNode* n = N('C', text);
  n->caseRole = static_cast<short>(caseRole);
  n->number = static_cast<short>(number);
  return n;
}

// Runs the word walker against a small dictionary written to a temporary directory, so the
// expected forms depend only on the entries listed in SetUp and on the built-in rules.
class WordOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Words not listed here, such as "egg", "box" or "walk", are printed by the fall-back rules.
    // Adding one of them to the list would change what its tests exercise.
    ASSERT_TRUE(writeGendic(dir_.path(), buildGendic({
        {"I", 'C', 2, {1, 2, 3, 19}},
        {"apple", 'A', 2, {2, 0, 0, 0}},
        {"beautiful", 'K', 0, {0, 0, 0, 0}},
        {"big", 'K', 0, {4, 4, 0, 0}},
        {"do", 'G', 0, {33, 98, 1, 1}},
        {"eat", 'G', 2, {17, 100, 2, 1}},
        {"have", 'G', 0, {24, 24, 20, 2}},
        {"he", 'C', 0, {9, 10, 9, 21}},
        {"they", 'C', 0, {14, 15, 16, 24}},
        {"user", 'A', 0, {2, 0, 0, 0}},
        {"who", 'T', 0, {17, 18, 17, 0}},
    })));
    ASSERT_EQ(wfOpenGendic((dir_.path() + "/").c_str()), 0);
    // The walker and the contraction setting are global to the process, so the former values are
    // kept for TearDown. Contractions start switched off, and a test that wants "doesn't" must
    // switch them on.
    old_ = outSetWalker(outWalkWords);
    contraction_ = optGetContraction();
    optSetContraction(0);
  }
  // Restores the global settings first, then frees the blocks before the work memory that holds
  // the nodes they point to.
  void TearDown() override {
    optSetContraction(contraction_);
    outSetWalker(old_);
    for (TrnResult* r : blocks_) outFreeResult(r);
    memWorkFree();
    wfCloseGendic();
  }
  // The printed words joined by blanks (empty words left out).
  std::string run(GenNode* top) {
    GenNode* root = G(GEN_ROOT, {top});
    TrnResult* r = outBuildResult(root, 0);
    // A failed build becomes a text that matches no expectation, so the test reports a mismatch
    // instead of reading through a null pointer.
    if (!r) return "<no block>";
    blocks_.push_back(r);
    std::string s;
    for (int i = 0; i < r->wordCount; ++i) {
      const char* t = r->words[i].text;
      // Blank entries are skipped, so a test using run() cannot tell a blanked word from one that
      // was never stored.
      if (!t || !t[0]) continue;
      if (!s.empty()) s += ' ';
      s += t;
    }
    return s;
  }
  // Puts the parts into one clause inside a sentence, which the agreement tests use so that
  // subject and verb group are siblings.
  GenNode* clause(std::initializer_list<GenNode*> kids) { return G(GEN_SENTENCE, {G(GEN_CLAUSE, kids)}); }

  TempDir dir_;
  OutWalker old_ = nullptr;
  int contraction_ = 0;
  std::vector<TrnResult*> blocks_;
};

TEST_F(WordOutputTest, IndefiniteArticleTakesItsFormFromTheNextWord) {
  struct Case {
    const char* word;
    int number;
    short takesAn;
    const char* expected;
  } cases[] = {
      {"apple", 1, 0, "an apple"},
      {"hour", 1, 0, "a hour"},        // not in this gendic: the fall-back class says "a"
      {"university", 1, 0, "a university"},
      {"egg", 1, 0, "an egg"},
      {"book", 2, 0, "books"},         // the plural check drops the article
      {"box", 2, 0, "boxes"},
      {"unicorn", 1, 1, "an unicorn"},  // takesAn wins over the class
      {"user", 1, 0, "a user"},
      {"user defined", 1, 0, "a user defined"},  // a phrase goes by its first word
      {"apple tree", 1, 0, "an apple tree"},
  };
  for (const Case& c : cases) {
    // The noun is made anew for each case, since its number and takesAn belong to the node.
    GenNode* n = noun(c.word, c.number);
    n->takesAn = c.takesAn;
    EXPECT_EQ(run(G(GEN_NOUN_PHRASE, {N('R', "a"), n})), c.expected) << c.word;
  }
}

// An abbreviation read letter by letter takes its article from the name of
// its first letter; one with a vowel is read as a word.
TEST_F(WordOutputTest, ArticleBeforeAnAbbreviation) {
  // "Sqlite" has the consonant start of "SSL" but lower-case letters, so it is not spelled out and
  // gets "a". "ISO" gets "an" as a word with a vowel at its start, not through the name of a
  // letter.
  const struct {
    const char* word;
    const char* expected;
  } cases[] = {
      {"SSL", "an SSL"},
      {"XML", "an XML"},
      {"HTTP", "an HTTP"},
      {"PNG", "a PNG"},
      {"TCP", "a TCP"},
      {"MIME", "a MIME"},    // a vowel: read as a word
      {"ISO", "an ISO"},
      {"S", "a S"},          // a single letter is left to the word's class
      {"Sqlite", "a Sqlite"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(run(G(GEN_NOUN_PHRASE, {N('R', "a"), noun(c.word)})), c.expected) << c.word;
}

// A noun whose English opens with its own determiner takes no article.
TEST_F(WordOutputTest, WordsWithTheirOwnDeterminerTakeNoArticle) {
  // The held article has to vanish, or "a number of files" would print as "a a number of files".
  // The match is on whole words, which the last two cases check.
  const struct {
    const char* word;
    const char* expected;
  } cases[] = {
      {"every morning", "every morning"},
      {"each time", "each time"},
      {"this week", "this week"},
      {"no one", "no one"},
      {"many times", "many times"},
      {"several days", "several days"},
      {"a number of files", "a number of files"},
      {"which way", "which way"},
      {"either side", "either side"},
      {"both ends", "both ends"},
      {"everything", "everything"},
      {"the following", "the following"},
      {"somebody", "somebody"},
      {"noble", "a noble"},  // "no" and more, but no pronoun
      {"thistle", "a thistle"},  // a word that only begins like one keeps its article
  };
  for (const auto& c : cases)
    EXPECT_EQ(run(G(GEN_NOUN_PHRASE, {N('R', "a"), noun(c.word)})), c.expected) << c.word;
}

// "a" before "other" is written as the one word "another".
TEST_F(WordOutputTest, ArticleAndOtherMakeAnother) {
  // "other" is found both as an adjective in a group of its own and as the first word of a longer
  // noun text.
  EXPECT_EQ(run(G(GEN_NOUN_PHRASE, {N('R', "a"), G(GEN_ADJECTIVE_GROUP, {N('K', "other")}), noun("apple")})),
            "another apple");
  EXPECT_EQ(run(G(GEN_NOUN_PHRASE, {N('R', "a"), noun("other user")})), "another user");
  // Only the whole word "other" merges; "otherness" merely begins with it and gets the normal
  // "an".
  EXPECT_EQ(run(G(GEN_NOUN_PHRASE, {N('R', "a"), noun("otherness")})), "an otherness");
  // Without an article "other" stays.
  EXPECT_EQ(run(G(GEN_NOUN_PHRASE, {G(GEN_ADJECTIVE_GROUP, {N('K', "other")}), noun("apple")})), "other apple");
}

TEST_F(WordOutputTest, HeldArticleWaitsPassesOverAndIsDropped) {
  // The article is held until a following word decides its form, so with no word after it nothing
  // is printed.
  EXPECT_EQ(run(G(GEN_NOUN_PHRASE, {N('R', "a")})), "");
  // An empty word and a flagged word let the article pass to the next one.
  GenNode* skip = N('_', "big");
  // A word with this flag is printed at once while the article keeps waiting, which is why "big"
  // comes out ahead of "an apple".
  skip->flags = 0x40000;
  EXPECT_EQ(run(G(GEN_NOUN_PHRASE, {N('R', "a"), N('_', ""), skip, noun("apple")})), "big an apple");
  // A second determiner replaces the waiting article; the two are not printed together.
  EXPECT_EQ(run(G(GEN_NOUN_PHRASE, {N('R', "a"), N('Q', "the"), noun("apple")})), "the apple");
}

TEST_F(WordOutputTest, NounNumberAndNumerals) {
  GenNode* mass = noun("water", 2);
  // Countability 2 keeps a noun without a plural ending even though its number is 2.
  mass->countability = 2;
  EXPECT_EQ(run(mass), "water");
  GenNode* never = noun("cat", 2);
  // This flag also blocks the plural, whatever the number says.
  never->flags = 0x2000;
  EXPECT_EQ(run(never), "cat");
  EXPECT_EQ(run(noun("city", 2)), "cities");
  EnglishWordInfo info{};
  // For a noun the forms string is the plural itself and wins over the rule that would add an
  // ending.
  info.forms = "children";
  GenNode* child = noun("child", 2);
  child->englishWord = &info;
  EXPECT_EQ(run(child), "children");

  // Only whole numbers from 1 to 10 become words. 0, 11 and decimals stay as digits, and so does
  // the last value, which is too large for 64 bits and must not wrap into the spelled range.
  struct Case {
    const char* text;
    const char* expected;
  } numerals[] = {{"3", "three"}, {"10", "ten"}, {"1", "one"}, {"11", "11"}, {"0", "0"},
                  {"3.5", "3.5"}, {"99999999999999999999", "99999999999999999999"}};
  for (const Case& c : numerals) {
    GenNode* n = N('A', c.text);
    n->marker = 246;
    // The article in front is dropped for each numeral, whether it is spelled out or left as
    // digits.
    EXPECT_EQ(run(G(GEN_NOUN_PHRASE, {N('R', "a"), n})), c.expected) << c.text;
  }
}

TEST_F(WordOutputTest, VerbAgreesWithItsSubject) {
  struct Case {
    const char* subj;
    int person, number, form;
    const char* expected;
  } cases[] = {
      {"he", 3, 1, 1, "he eats"},
      {"they", 3, 2, 1, "they eat"},
      {"I", 1, 1, 1, "I eat"},
      {"he", 3, 1, 2, "he ate"},
      {"he", 3, 1, 0, "he eats"},  // form 0 prints as present
      {"he", 3, 1, 9, "he eat"},
      {"he", 3, 1, 4, "he eating"},
      {"he", 3, 1, 3, "he eaten"},
  };
  // Only the present follows the subject: "he" with 3/1 gives "eats", "they" with 3/2 gives "eat".
  // The past, both participles and the bare form ignore person and number.
  for (const Case& c : cases) {
    EXPECT_EQ(run(clause({subject(pronoun(c.subj, 0), c.person, c.number),
                          G(GEN_VERB_GROUP, {verb('G', "eat", c.form)})})),
              c.expected)
        << c.subj << " " << c.form;
  }
  GenNode* kept = verb('G', "eat", 0);
  // This flag keeps the bare verb. Without it form 0 would print as the present, "he eats", as in
  // the case above.
  kept->flags2 = 0x400;
  EXPECT_EQ(run(clause({subject(pronoun("he", 0), 3, 1), G(GEN_VERB_GROUP, {kept})})), "he eat");
}

// A verb of several words inflects its first word by that word's class.
TEST_F(WordOutputTest, AVerbOfSeveralWordsInflectsItsFirstWord) {
  // The first word is looked up by itself: "eat" has an entry here and gives "ate" and "eaten",
  // while "walk" has none and takes the regular endings. The rest of the text follows unchanged.
  struct Case {
    const char* verb;
    int form;
    const char* expected;
  } cases[] = {
      {"eat up", 2, "he ate up"},
      {"eat up", 1, "he eats up"},
      {"eat up", 3, "he eaten up"},
      {"walk to school", 2, "he walked to school"},
      {"walk to school", 4, "he walking to school"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(run(clause({subject(pronoun("he", 0), 3, 1), G(GEN_VERB_GROUP, {verb('G', c.verb, c.form)})})),
              c.expected)
        << c.verb << " " << c.form;
}

TEST_F(WordOutputTest, IrregularFormsStringOverridesTheRules) {
  EnglishWordInfo comma{};
  // The comma form lists past, past participle, -ing form and third person, in that order.
  comma.forms = "went,gone,going,goes";
  EnglishWordInfo tab{};
  // With tabs the string opens with an empty field, so "went" is the second one. The -ing field
  // between the two tabs is empty, and form 4 then prints the bare "go" instead of building
  // "going".
  tab.forms = "\twent\tgone\t\tgoes";
  struct Case {
    EnglishWordInfo* info;
    int form;
    const char* expected;
  } cases[] = {{&comma, 2, "he went"}, {&comma, 3, "he gone"}, {&comma, 1, "he goes"},
               {&comma, 4, "he going"}, {&tab, 2, "he went"}, {&tab, 4, "he go"}};
  for (const Case& c : cases) {
    GenNode* v = verb('G', "go", c.form);
    v->englishWord = c.info;
    EXPECT_EQ(run(clause({subject(pronoun("he", 0), 3, 1), G(GEN_VERB_GROUP, {v})})), c.expected)
        << c.info->forms << " " << c.form;
  }
}

TEST_F(WordOutputTest, DoBeAndHaveForms) {
  struct Case {
    short kind;
    const char* text;
    int person, number, form;
    const char* expected;
  } cases[] = {
      {'I', "do", 3, 1, 1, "does"}, {'I', "do", 1, 1, 1, "do"},   {'I', "do", 3, 1, 2, "did"},
      {'H', "be", 1, 1, 1, "am"},   {'H', "be", 3, 1, 1, "is"},   {'H', "be", 3, 2, 1, "are"},
      {'H', "be", 3, 2, 2, "were"}, {'H', "be", 2, 1, 1, "are"},  {'H', "be", 0, 2, 0, "be"},
      {'J', "have", 3, 1, 1, "has"}, {'J', "have", 1, 1, 1, "have"}, {'J', "have", 3, 1, 2, "had"},
  };
  for (const Case& c : cases) {
    // Person 0 stands for a subject without words: its empty text prints nothing, so the expected
    // string has no leading "x".
    GenNode* s = c.person ? subject(pronoun("x", 0), c.person, c.number) : subject(N('_', ""), 0, c.number);
    EXPECT_EQ(run(clause({s, G(GEN_VERB_GROUP, {verb(c.kind, c.text, c.form)})})),
              std::string(c.person ? "x " : "") + c.expected)
        << c.text << " " << c.person << "/" << c.number << "/" << c.form;
  }
  GenNode* hidden = verb('H', "be", 1);
  // A verb with this marker is not printed, but the verb after it keeps its own form: "he eating",
  // not "he is eating".
  hidden->marker = 244;
  EXPECT_EQ(run(clause({subject(pronoun("he", 0), 3, 1), G(GEN_VERB_GROUP, {hidden, verb('G', "eat", 4)})})),
            "he eating");
}

TEST_F(WordOutputTest, ContractionsWithNot) {
  struct Case {
    short kind;
    const char* text;
    int person, number, form, contract;
    const char* expected;
  } cases[] = {
      {'I', "do", 3, 1, 1, 1, "x doesn't eat"}, {'I', "do", 3, 1, 1, 0, "x does not eat"},
      {'I', "do", 1, 1, 2, 1, "x didn't eat"},  {'I', "do", 1, 1, 1, 1, "x don't eat"},
      {'H', "be", 1, 1, 1, 1, "x am not eat"},  // "am" never contracts
      {'H', "be", 3, 1, 1, 1, "x isn't eat"},   {'H', "be", 3, 2, 2, 1, "x weren't eat"},
  };
  for (const Case& c : cases) {
    optSetContraction(c.contract);
    EXPECT_EQ(run(clause({subject(pronoun("x", 0), c.person, c.number),
                          G(GEN_VERB_GROUP, {verb(c.kind, c.text, c.form), N('_', "not"), verb('G', "eat", 9)})})),
              c.expected)
        << c.text << " " << c.contract;
  }
  // The swallowed "not" is only the one right after the contraction.
  optSetContraction(1);
  // The first "not" is part of "doesn't" and is swallowed; the second is an ordinary word again
  // and is printed.
  EXPECT_EQ(run(clause({subject(pronoun("x", 0), 3, 1),
                        G(GEN_VERB_GROUP, {verb('I', "do", 1), N('_', "not"), N('_', "not")})})),
            "x doesn't not");
}

TEST_F(WordOutputTest, CountableSingularMakesTheVerbSingular) {
  GenNode* water = noun("water", 2);
  water->countability = 2;
  GenNode* s = subject(water, 3, 2);
  // Number 2 alone would give "are". Countability 2 on the subject makes the verb singular,
  // matching the noun, which also stays "water" and not "waters".
  s->countability = 2;
  EXPECT_EQ(run(clause({s, G(GEN_VERB_GROUP, {verb('H', "be", 1)})})), "water is");
}

TEST_F(WordOutputTest, ComparativeAndSuperlative) {
  struct Case {
    const char* word;
    int degree;
    const char* expected;
  } cases[] = {
      {"big", 1, "bigger"}, {"big", 2, "biggest"}, {"big", 3, "bigger and bigger"},
      {"beautiful", 1, "more beautiful"}, {"beautiful", 2, "most beautiful"},
      {"beautiful", 3, "more and more beautiful"}, {"big", 0, "big"},
  };
  for (const Case& c : cases) {
    // A degree word with 0x81 is never printed here, even when the adjective has degree 0. The
    // comparison comes from the adjective's own degree, so "more bigger" cannot arise.
    GenNode* degreeWord = N('L', "more");
    degreeWord->degree = 0x81;
    GenNode* adj = N('K', c.word);
    // Degree 1 is the comparative, 2 the superlative and 3 the doubled comparative. "big" takes
    // endings, while "beautiful" takes "more" or "most", and degree 3 doubles whichever of the two
    // applies.
    adj->degree = static_cast<short>(c.degree);
    EXPECT_EQ(run(G(GEN_ADJECTIVE_GROUP, {degreeWord, adj})), c.expected) << c.word << c.degree;
  }
  // The periphrastic comparative prints a waiting article as "a".
  GenNode* adj = N('K', "beautiful");
  adj->degree = 1;
  EXPECT_EQ(run(G(GEN_NOUN_PHRASE, {N('R', "a"), adj, noun("apple")})), "a more beautiful apple");
  // Without the 0x81 degree the word is ordinary text: it is printed and settles the form of the
  // article before it.
  GenNode* plain = N('L', "very");
  EXPECT_EQ(run(G(GEN_NOUN_PHRASE, {N('R', "a"), plain, noun("apple")})), "a very apple");
}

TEST_F(WordOutputTest, PronounCasesAndPlurals) {
  // The plural is taken from the number on the pronoun node and can change the word itself: "he"
  // with role 131 is "him" for one and "them" for more. "she" has no entry in this dictionary and
  // still becomes "they".
  struct Case {
    const char* text;
    int caseRole, number;
    const char* expected;
  } cases[] = {
      {"I", 129, 1, "I"},     {"I", 130, 1, "my"},     {"I", 131, 1, "me"}, {"I", 132, 1, "mine"},
      {"I", 133, 1, "myself"}, {"I", 131, 2, "we"},    {"he", 131, 1, "him"}, {"he", 131, 2, "them"},
      {"she", 129, 2, "they"}, {"I", 0, 1, "I"},
  };
  for (const Case& c : cases) EXPECT_EQ(run(pronoun(c.text, c.caseRole, c.number)), c.expected) << c.text << c.caseRole;
  GenNode* whom = N('T', "who");
  // The question word follows the same case roles as the pronouns, though its kind is 'T' and not
  // 'C'.
  whom->caseRole = 131;
  EXPECT_EQ(run(whom), "whom");
}

TEST_F(WordOutputTest, ThereAgreesWithTheRealSubject) {
  // "there" itself says third person singular, so an "are" in the output can only come from the
  // noun phrase after the verb. A lambda gives each tree fresh nodes, since a node can hang in one
  // tree only.
  auto there = [] { return subject(N('_', "there"), 3, 1); };
  auto books = [] {
    GenNode* np = G(GEN_NOUN_PHRASE, {noun("book", 2)});
    // The number is needed on the phrase as well as on the noun: the noun's gives "books", the
    // phrase's is there for the verb to agree with.
    np->number = 2;
    return np;
  };
  EXPECT_EQ(run(clause({there(), G(GEN_VERB_GROUP, {verb('H', "be", 1)}), books()})), "there are books");
  EXPECT_EQ(run(clause({there(), G(GEN_VERB_GROUP, {verb('H', "be", 1)}),
                        G(GEN_NOUN_PHRASE, {N('R', "a"), noun("apple")})})),
            "there is an apple");
  // An inverted auxiliary after "where": "there" is not printed.
  EXPECT_EQ(run(clause({N('S', "where"), G(GEN_VERB_GROUP, {verb('H', "be", 1)}), there(),
                        G(GEN_NOUN_PHRASE, {noun("book")})})),
            "where is book");
}

TEST_F(WordOutputTest, InvertedAuxiliaryTakesTheSubject) {
  // The auxiliary comes before its subject, so its agreement has to be found further on in the
  // clause: 3/1 turns "do" into "does".
  EXPECT_EQ(run(clause({G(GEN_VERB_GROUP, {verb('I', "do", 1)}), subject(pronoun("he", 129), 3, 1),
                        G(GEN_VERB_GROUP, {verb('G', "eat", 9)})})),
            "does he eat");
  // The main verb gets no subject after the inversion.
  EXPECT_EQ(run(clause({G(GEN_VERB_GROUP, {verb('I', "do", 1)}), subject(pronoun("he", 129), 3, 1),
                        G(GEN_VERB_GROUP, {verb('G', "eat", 1)})})),
            "does he eat");
}

TEST_F(WordOutputTest, OmittedSubjectDropsAgreementForFlaggedSources) {
  PrsNode flagged{};
  flagged.state = 1;
  // This flag is the only difference between the two sources, so it alone decides between "he eat"
  // and "he eats".
  flagged.builderFlags = 0x8000;
  PrsNode plain{};
  plain.state = 1;
  for (PrsNode* src : {&flagged, &plain}) {
    GenNode* hidden = pronoun("he", 129);
    // The marker stands for an omitted subject, but the pronoun's text is still printed in this
    // tree; what changes is the verb's agreement.
    hidden->marker = 251;
    GenNode* s = G(GEN_SUBJECT, {G(GEN_PRONOUN_GROUP, {hidden})});
    s->person = 3;
    s->number = 1;
    GenNode* v = verb('G', "eat", 1);
    v->source = src;
    std::string got = run(clause({s, G(GEN_VERB_GROUP, {v})}));
    EXPECT_EQ(got, src == &flagged ? "he eat" : "he eats");
  }
}

TEST_F(WordOutputTest, SentencesRelativesAndTemplateSlots) {
  // A connective may have children of its own: its text is printed first and theirs after it,
  // giving "when then".
  GenNode* connective = N('X', "when", {N('_', "then")});
  EXPECT_EQ(run(G(GEN_SENTENCE, {connective, G(GEN_CLAUSE, {subject(pronoun("he", 129), 3, 1),
                                                             G(GEN_VERB_GROUP, {verb('G', "eat", 1)})}),
                                 G(GEN_TAIL, {N('^', ".")})})),
            "when then he eats .");
  GenNode* who = N('T', "who");
  // In a relative clause without a subject of its own, "who" with role 129 keeps its subject form
  // and is not turned into "whom".
  who->caseRole = 129;
  EXPECT_EQ(run(G(GEN_NOUN_PHRASE, {N('Q', "the"), noun("man"),
                                    G(GEN_RELATIVE, {who, G(GEN_CLAUSE, {G(GEN_VERB_GROUP, {verb('G', "eat", 2)})})})})),
            "the man who ate");
  GenNode* slot = G(GEN_TEMPLATE_SLOT, {});
  // The template text is copied out character by character as a word; its signs are not
  // interpreted here.
  slot->templateText = "<$1=";
  EXPECT_EQ(run(G(GEN_WORD_GROUP, {slot, N('N', "of"), N('N', "")})), "<$1= of");
}

TEST_F(WordOutputTest, DeepOrOddTreesDoNotCrash) {
  GenNode* top = G(GEN_WORD_GROUP, {});
  GenNode* at = top;
  // Nests 5000 groups with the only word at the very bottom, so any output would mean that the
  // walk went all the way down.
  for (int i = 0; i < 5000; ++i) {
    GenNode* next = G(GEN_WORD_GROUP, {});
    genAppendChild(next, at);
    at = next;
  }
  genAppendChild(noun("apple"), at);
  EXPECT_EQ(run(top), "");  // too deep to print, but walked safely
  // The cut is reported through outWalkCut, which tells a tree that was too deep from one that was
  // merely empty.
  EXPECT_EQ(outWalkCut(), 1);
  // Words without text and groups without children print nothing.
  EXPECT_EQ(run(G(GEN_CLAUSE, {N('G'), N('H'), N('C'), N('K'), N('T'), G(GEN_VERB_GROUP, {}), G(GEN_RELATIVE, {})})),
            "being");
  // The value belongs to the latest walk, so a shallow tree after the deep one brings it back to
  // 0.
  EXPECT_EQ(outWalkCut(), 0);
}

}  // namespace

// Two unconnected pieces are separated by a comma, never by the "||" marker;
// a separator at the start of the words prints nothing.
TEST_F(WordOutputTest, PieceSeparatorIsAComma) {
  // Built by hand because run() puts a single node below the root, and here the separator has to
  // stand between two siblings.
  GenNode* root = G(GEN_ROOT, {G(GEN_NOUN_PHRASE, {noun("apple")}), genWordNode("||"),
                               G(GEN_NOUN_PHRASE, {noun("apple", 2)})});
  TrnResult* r = outBuildResult(root, 0);
  ASSERT_NE(r, nullptr);
  blocks_.push_back(r);
  std::string s;
  for (int i = 0; i < r->wordCount; ++i)
    if (r->words[i].text && r->words[i].text[0]) s += std::string(s.empty() ? "" : " ") + r->words[i].text;
  EXPECT_EQ(s, "apple , apples");
  // With no word before it there is nothing to separate, so even the comma is left out.
  EXPECT_EQ(run(G(GEN_LITERAL_WRAPPER, {N(GEN_WORD_LITERAL, "||")})), "");
}

// A word whose text is not English (a source word left untranslated) takes
// no English ending: no plural "s", no "ed"/"ing", no "er"/"est".
TEST_F(WordOutputTest, ForeignTextTakesNoEnglishEnding) {
  // The plural is asked for with number 2, but the text is printed as it stands.
  EXPECT_EQ(run(noun("窓口", 2)), "窓口");
  struct Case {
    int form;
    const char* expected;
  } forms[] = {{1, "he 終端"}, {2, "he 終端"}, {3, "he 終端"}, {4, "he 終端"}};
  for (const Case& c : forms) {
    // No form changes the text, not even the present with a third person singular subject, which
    // gives "eats" for an English verb.
    EXPECT_EQ(run(clause({subject(pronoun("he", 0), 3, 1), G(GEN_VERB_GROUP, {verb('G', "終端", c.form)})})),
              c.expected)
        << c.form;
  }
  GenNode* adj = N('K', "静か");
  // The comparison is still expressed, but by a separate word: "more" for degree 1 and "most" for
  // degree 2, since an ending cannot be added.
  adj->degree = 1;
  EXPECT_EQ(run(G(GEN_ADJECTIVE_GROUP, {adj})), "more 静か");
  GenNode* most = N('K', "静か");
  most->degree = 2;
  EXPECT_EQ(run(G(GEN_ADJECTIVE_GROUP, {most})), "most 静か");
}

// Comparatives that are other words: "more", not "more many".
TEST_F(WordOutputTest, SuppletiveComparatives) {
  // None of these words is in the test dictionary, so their forms cannot come from an entry there.
  // With degree 3 the replaced form is doubled: "many" gives "more and more", without "many" after
  // it.
  struct Case {
    const char* word;
    int degree;
    const char* expected;
  } cases[] = {
      {"many", 1, "more"}, {"many", 2, "most"}, {"much", 1, "more"},
      {"good", 1, "better"}, {"bad", 2, "worst"}, {"many", 3, "more and more"},
  };
  for (const Case& c : cases) {
    GenNode* adj = N('K', c.word);
    adj->degree = static_cast<short>(c.degree);
    EXPECT_EQ(run(G(GEN_ADJECTIVE_GROUP, {adj})), c.expected) << c.word << c.degree;
  }
}
