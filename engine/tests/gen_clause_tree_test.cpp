// The operations of generation that work on English trees and small analysis
// nodes: pronouns and placeholders, question inversion, connective choice,
// the text pool and its cut flag, and the passes over the finished tree
// (alternatives, something/anything, both/neither, too).
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "engine/cnj.h"
#include "engine/gen_np.h"
#include "engine/gen_verb.h"
#include "gen_test_support.h"

using namespace gentest;

namespace {

// Links the children in the order given. A child list begins with a head node, so the tests reach
// the first child of a node as head->next, and the first word of a phrase inside a group as
// head->next->head->next. A kind of 65 ('A') or more is also stored as the letter. The text
// pointer is stored as it is, so the string must outlive the node; the tests mostly pass literals.
GenNode* N(short kind, const char* text = nullptr, std::initializer_list<GenNode*> kids = {}) {
  GenNode* n = genNewNode();
  n->kind = kind;
  n->text = text;
  if (kind >= 65) n->letter = kind;
  for (GenNode* k : kids) genAppendChild(k, n);
  return n;
}
GenNode* G(short kind, std::initializer_list<GenNode*> kids) { return N(kind, nullptr, kids); }
// Forms as the tests below use them: 1 is the present, which agrees with the subject ("he reads"),
// 2 the past ("wanted"), 3 the participle, 9 the bare form after an auxiliary, and 0 goes with the
// auxiliary "can".
GenNode* verb(short kind, const char* text, int form = 1) {
  GenNode* v = N(kind, text);
  v->verbForm = static_cast<short>(form);
  return v;
}
GenNode* noun(const char* text) {
  GenNode* w = N('A', text);
  w->number = 1;
  return w;
}
// Person and number are set on the subject group, not on the phrase inside it. The two can differ:
// a group with number 2 may hold a noun whose own number is 1.
GenNode* subjectOf(GenNode* phrase, int person, int number) {
  GenNode* s = G(GEN_SUBJECT, {phrase});
  s->person = static_cast<short>(person);
  s->number = static_cast<short>(number);
  return s;
}

class TreeTest : public GenFixture {
 protected:
  // The blocks built by words() do not pass through translate(), so this fixture owns them. They
  // are freed before the base teardown runs.
  void TearDown() override {
    for (TrnResult* r : blocks_) outFreeResult(r);
    blocks_.clear();
    GenFixture::TearDown();
  }
  // Words printed for a root's children.
  std::string words(GenNode* root) {
    // Takes a root node; words1() wraps a phrase, sentence or clause group in one. A null block
    // becomes a visible marker, so the comparison in the test fails with readable text instead of
    // a crash in joined().
    TrnResult* r = outBuildResult(root, 0);
    if (!r) return "<no block>";
    blocks_.push_back(r);
    return joined(r);
  }
  std::string words1(GenNode* top) { return words(G(GEN_ROOT, {top})); }
  std::vector<TrnResult*> blocks_;
};

// Gender matters only in the third person singular here: 1 gives "he", 2 "she" and 0 "it", while
// number 2 gives "they" even with gender 1. Person 0 names no pronoun, and with a null last
// argument the result is null.
TEST_F(TreeTest, PersonalPronouns) {
  struct Case {
    int person, number, gender;
    const char* expected;
  } cases[] = {
      {1, 1, 0, "I"}, {1, 2, 0, "we"}, {2, 1, 0, "you"}, {2, 2, 0, "you"},
      {3, 2, 1, "they"}, {3, 1, 1, "he"}, {3, 1, 2, "she"}, {3, 1, 0, "it"},
  };
  for (const Case& c : cases)
    EXPECT_STREQ(genPersonalPronoun(c.person, c.number, c.gender, "it"), c.expected) << c.person << c.number << c.gender;
  EXPECT_EQ(genPersonalPronoun(0, 1, 0, nullptr), nullptr);
}

// An omitted subject is an empty literal word, so nothing prints, but the node around it keeps a
// person and number for the verb. Type 6 gives 3 and 1, which is what "reads a book" needs without
// a visible subject; type 4 gives 1 and 1, as if "I" stood there. Types 0 and 9 set neither.
TEST_F(TreeTest, OmittedSubjectsCarryAgreementOnly) {
  struct Case {
    int type, person, number;
  } cases[] = {{0, 0, 0}, {3, 0, 2}, {4, 1, 1}, {5, 2, 2}, {6, 3, 1}, {9, 0, 0}};
  for (const Case& c : cases) {
    GenNode* g = genOmittedSubject(c.type);
    EXPECT_EQ(g->kind, GEN_EMPTY);
    EXPECT_EQ(g->marker, GENM_OMITTED_SUBJECT);
    EXPECT_EQ(g->person, c.person) << c.type;
    EXPECT_EQ(g->number, c.number) << c.type;
    GenNode* w = g->head->next;
    ASSERT_EQ(w->kind, GEN_WORD_LITERAL);
    EXPECT_STREQ(w->text, "");
    EXPECT_EQ(w->verbForm, 9);
  }
  EXPECT_EQ(genOmittedGroup252()->marker, GENM_PLACEHOLDER_SUBJECT);
  EXPECT_EQ(genOmittedGroup253()->marker, GENM_PLACEHOLDER_OBJECT);
}

// The given text is used unless there is none, or (subjects) the client set
// its default explicitly and the caller does not insist.
TEST_F(TreeTest, SuppliedPronounsFollowTheOptions) {
  auto text = [](GenNode* np) { return std::string(np->head->next->text); };
  EXPECT_EQ(text(genSubjectPronoun(nullptr, 0)), "I");
  EXPECT_EQ(text(genSubjectPronoun("you", 0)), "you");
  // List entries count from 0, so entry 1 of "I,she" is "she". It replaces the "you" passed with 0
  // as second argument, while 1 there keeps "you".
  optSetSubjects(1, "I,she");
  EXPECT_EQ(text(genSubjectPronoun("you", 0)), "she");
  EXPECT_EQ(text(genSubjectPronoun("you", 1)), "you");
  // Person and number follow the text finally chosen, not what the caller passed: null came in,
  // "she" was picked from the list, and the node gets 3 and 1.
  GenNode* she = genSubjectPronoun(nullptr, 0);
  EXPECT_EQ(she->person, 3);
  EXPECT_EQ(she->number, 1);
  EXPECT_EQ(she->marker, GENM_SUPPLIED_SUBJECT);
  EXPECT_EQ(she->head->next->kind, GEN_WORD_PRONOUN);
  EXPECT_EQ(text(genObjectPronoun("me")), "me");
  // Objects have no argument to insist with: "me" was used while no object list was set, and now
  // entry 1, "them", takes its place.
  optSetObjects(1, "it,them");
  GenNode* them = genObjectPronoun("me");
  EXPECT_EQ(text(them), "them");
  EXPECT_EQ(them->marker, GENM_SUPPLIED_OBJECT);
  GenNode* they = genSubjectPronoun("they", 1);
  EXPECT_EQ(they->number, 2);
  EXPECT_EQ(they->countability, 1);
  EXPECT_EQ(genItPronoun(nullptr)->marker, GENM_IT);
  EXPECT_EQ(text(genItPronoun("the reason")), "the reason");
}

TEST_F(TreeTest, ReplacingAndSuppressingSuppliedSubjects) {
  GenNode* group = G(GEN_SUBJECT, {genSubjectPronoun("I", 1)});
  // The result tells whether the group held a supplied pronoun. If so, its text is blanked and the
  // group takes the new person and number, so the verb can agree with a subject that is not
  // printed. A real noun phrase such as "dog" gives 0.
  EXPECT_EQ(genReplaceSuppliedSubject(group, 3, 2), 1);
  GenNode* word = group->head->next->head->next;
  EXPECT_STREQ(word->text, "");
  EXPECT_EQ(group->person, 3);
  EXPECT_EQ(group->number, 2);
  EXPECT_EQ(genReplaceSuppliedSubject(G(GEN_SUBJECT, {G(GEN_NOUN_PHRASE, {noun("dog")})}), 3, 1), 0);

  // "(it is) possible": a supplied subject before "be" is not printed.
  GenNode* be = verb(GEN_WORD_BE, "be");
  GenNode* sentence = G(GEN_SENTENCE, {N(GEN_WORD_CONNECTIVE, ""),
                                       G(GEN_CLAUSE, {G(GEN_SUBJECT, {genSubjectPronoun("it", 1)}),
                                                      G(GEN_VERB_GROUP, {be}),
                                                      G(GEN_COMPLEMENT, {N('K', "possible")})})});
  genSuppressBeSubject(sentence);
  EXPECT_EQ(be->marker, GENM_BE_HIDDEN);
  EXPECT_EQ(words1(sentence), "possible");
}

TEST_F(TreeTest, ConditionalClauseSubjects) {
  // "if possible": the supplied subject and "be" of the clause go.
  GenNode* be = verb(GEN_WORD_BE, "be");
  GenNode* c1 = G(GEN_CLAUSE, {G(GEN_SUBJECT, {genSubjectPronoun("it", 1)}), G(GEN_VERB_GROUP, {be}),
                               G(GEN_COMPLEMENT, {G(GEN_TAIL, {N('K', "possible")})})});
  // The group has number 2 although its noun has number 1. The 2 found on the clause's subject
  // after the call therefore comes from the main subject's group.
  GenNode* main = subjectOf(G(GEN_NOUN_PHRASE, {noun("dog")}), 3, 2);
  EXPECT_EQ(genFixAgentSubject(c1, main), 1);
  EXPECT_EQ(be->marker, GENM_BE_HIDDEN);
  EXPECT_EQ(c1->head->next->number, 2);
  // With another verb a pronoun that has its text stays.
  GenNode* c2 = G(GEN_CLAUSE, {subjectOf(genSubjectPronoun("he", 1), 3, 1), G(GEN_VERB_GROUP, {verb('G', "read")})});
  EXPECT_EQ(genFixAgentSubject(c2, main), 0);
  EXPECT_EQ(words1(G(GEN_SENTENCE, {c2})), "he reads");
}

// Question inversion: "be" and auxiliaries move in front of the subject,
// other verbs get "do"; requests get "will you"/"would you".
TEST_F(TreeTest, QuestionInversion) {
  // The flags go on the verb group, and the end mark passed is 0, so a "?" in the output comes
  // from the question flag and not from the mark argument. The subject group is third person
  // singular, which is why "do" appears as "does".
  auto question = [&](GenNode* vg, GenNode* complement, uint32_t flags) {
    vg->flags2 |= flags;
    GenNode* clause = G(GEN_CLAUSE, {subjectOf(G(GEN_NOUN_PHRASE, {N('C', "he")}), 3, 1), vg});
    if (complement) genAppendChild(complement, clause);
    GenNode* root = G(GEN_ROOT, {G(GEN_SENTENCE, {N(GEN_WORD_CONNECTIVE, ""), clause})});
    genEndPunctuation(root, nullptr, 0);
    return words(root);
  };
  EXPECT_EQ(question(G(GEN_VERB_GROUP, {verb('G', "read")}), G(GEN_COMPLEMENT, {N('A', "book")}), GENV_QUESTION),
            "does he read book ?");
  EXPECT_EQ(question(G(GEN_VERB_GROUP, {verb('H', "be")}), G(GEN_COMPLEMENT, {N('A', "student")}), GENV_QUESTION),
            "is he student ?");
  // The first word of the verb group moves in front of the subject and the main verb stays behind
  // in its bare form, so no "do" is added.
  EXPECT_EQ(question(G(GEN_VERB_GROUP, {verb('F', "can", 0), verb('G', "read", 9)}), nullptr, GENV_QUESTION),
            "can he read ?");
  // The tense moves to "do": a past "read" becomes "did" plus the bare form.
  EXPECT_EQ(question(G(GEN_VERB_GROUP, {verb('G', "read", 2)}), nullptr, GENV_QUESTION), "did he read ?");
  GenNode* past = verb('G', "read", 2);
  // The modal flag overrides the tense. The same past form that gave "did he read" now gives "will
  // he read".
  EXPECT_EQ(question(G(GEN_VERB_GROUP, {past}), nullptr, GENV_QUESTION | GENV_QUESTION_MODAL), "will he read ?");
  // The helper puts "he" into each clause it builds, so it still prints after "would you"; what
  // this case shows is the opening of the request.
  EXPECT_EQ(question(G(GEN_VERB_GROUP, {verb('G', "read")}), nullptr,
                     GENV_QUESTION | GENV_QUESTION_MODAL | GENV_REQUEST | GENV_PLEASE),
            "would you he read ?");
  // Without the question flag the order stays and there is no end mark.
  EXPECT_EQ(question(G(GEN_VERB_GROUP, {verb('G', "read")}), nullptr, 0), "he reads");
  // "not" follows the new first word.
  optSetContraction(1);
  // "not" stands before the verb in the group. Once "does" has moved to the front, "not" goes with
  // it, and the contraction option joins the two.
  EXPECT_EQ(question(G(GEN_VERB_GROUP, {N('_', "not"), verb('G', "read")}), nullptr, GENV_QUESTION),
            "doesn't he read ?");
}

TEST_F(TreeTest, EndMarks) {
  auto end = [&](int mark) {
    GenNode* root = G(GEN_ROOT, {G(GEN_NOUN_PHRASE, {noun("book")})});
    genEndPunctuation(root, nullptr, mark);
    return words(root);
  };
  EXPECT_EQ(end(0), "book");
  EXPECT_EQ(end(1), "book .");
  EXPECT_EQ(end(3), "book ?");
  EXPECT_EQ(end(4), "book !");
  EXPECT_EQ(end(5), "book :");
  EXPECT_EQ(end(6), "book ;");
  EXPECT_EQ(end(8), "book ,");
}

// Connective rows chosen from a clause node's relation type and attributes.
TEST_F(TreeTest, ConnectiveChoice) {
  struct Case {
    int relationType;
    int relationFlags;
    const char* text;
    int connectiveClass;
  } cases[] = {
      {1, 0, "that", 15},       // no second attributes: row 2
      {10, 0, "because", 15},   // reason
      {12, 0, "", 4},           // purpose without own subject: to-infinitive
      {17, 0, "", 6},
      {19, 0, "", 8},
      {0, 0x80, "and", 11},     // coordinate clause
      {0, 0, "", 11},           // coordinate clause without a word
  };
  // The nodes are fresh and share one phrase class, so only the relation type and flags steer the
  // choice. Several rows have an empty text and differ in their class alone, for example 4, 6 and
  // 8, so code that builds the clause cannot go by the word.
  for (const Case& c : cases) {
    PrsNode* n = poolNewNode();
    n->phrase.cls = 33;
    n->relationType = static_cast<short>(c.relationType);
    n->relationFlags = c.relationFlags;
    GenNode* x = genConnectiveNode(n, 0);
    EXPECT_EQ(x->kind, GEN_WORD_CONNECTIVE);
    EXPECT_STREQ(x->text, c.text) << c.relationType;
    EXPECT_EQ(x->connectiveClass, c.connectiveClass) << c.relationType;
  }
  // A given row is taken as it is.
  GenNode* whether = genConnectiveNode(poolNewNode(), 9);
  EXPECT_STREQ(whether->text, "whether");
  // The node points at the row inside the table itself, not at a copy, so rows can be compared by
  // address.
  EXPECT_EQ(whether->connective, &ConnectiveTable[9]);
}

TEST_F(TreeTest, TextPoolDropsWhatDoesNotFitAndSaysSo) {
  // Generating from null produces no sentence but starts the text pool and the cut flag over,
  // which the counts below rely on.
  genGenerate(nullptr);
  EXPECT_EQ(genOutputCut(), 0);
  // The terminator counts too. This text takes the pool size minus 9, leaving 9 characters;
  // "12345678" needs 8 plus its terminator and fills them exactly. Even "y", which needs 2, then
  // fails and raises the cut flag.
  std::string big(kGenTextPoolSize - 10, 'x');
  const char* a = genSaveText(big.c_str());
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(std::string(a), big);
  EXPECT_NE(genSaveText("12345678"), nullptr);  // exactly fills the pool
  EXPECT_EQ(genOutputCut(), 0);
  EXPECT_EQ(genSaveText("y"), nullptr);
  EXPECT_EQ(genOutputCut(), 1);
  EXPECT_EQ(genSaveText(nullptr), nullptr);
  // A literal that does not fit prints empty; the next generation starts over.
  GenNode* w = genWordNode("dropped");
  // The text is an empty string and not null, so readers of a word's text need no extra check
  // after an overflow.
  EXPECT_STREQ(w->head->next->text, "");
  genGenerate(nullptr);
  EXPECT_EQ(genOutputCut(), 0);
  EXPECT_NE(genSaveText("y"), nullptr);
}

TEST_F(TreeTest, InterrogativeWords) {
  for (const char* w : {"who", "whom", "whose", "what", "where", "when", "which", "how", "what time"})
    EXPECT_EQ(genIsWhWord(w), 1) << w;
  // The match is on the entire word: a longer word that contains an interrogative does not count,
  // nor does a mere beginning, while the two-word "what time" does.
  for (const char* w : {"whoever", "somewhere", "", "wh"}) EXPECT_EQ(genIsWhWord(w), 0) << w;
  EXPECT_EQ(genIsWhWord(nullptr), 0);
}

TEST_F(TreeTest, WhetherClauseBecomesAnInterrogativeClause) {
  GenNode* x = N(GEN_WORD_CONNECTIVE, "whether");
  GenNode* what = G(GEN_NOUN_PHRASE, {N('B', "what")});
  GenNode* clause = G(GEN_CLAUSE, {subjectOf(G(GEN_NOUN_PHRASE, {N('C', "he")}), 3, 1),
                                   G(GEN_VERB_GROUP, {verb('G', "want", 2)}), G(GEN_COMPLEMENT, {what})});
  // The depth is global generation state. It is raised just for this direct call and put back to 0
  // before printing.
  gGen.depth = 2;
  genWhetherClause(clause, x);
  gGen.depth = 0;
  // The interrogative replaces the connective: "what" leaves the complement for the front of the
  // clause, and "whether" is blanked so that it does not print too. Subject and verb keep their
  // order, with no "do", as in an indirect question.
  EXPECT_STREQ(x->text, "");
  EXPECT_EQ(words1(G(GEN_SENTENCE, {x, clause})), "what he wanted");
}

TEST_F(TreeTest, SomethingAndAnything) {
  GenNode* some = N('S', "some");
  GenNode* thing = noun("thing");
  // The determiner sits in a group of its own before the noun. The joined word is written into the
  // noun and the determiner is emptied, so "some" plus "thing" prints once; "many" forms no such
  // word and leaves the noun alone.
  GenNode* np = G(GEN_NOUN_PHRASE, {G(GEN_PRONOUN_GROUP, {some}), thing});
  genSomethingAnything(G(GEN_ROOT, {np}));
  EXPECT_STREQ(thing->text, "something");
  EXPECT_STREQ(some->text, "");
  GenNode* any = N('S', "any");
  GenNode* thing2 = noun("thing");
  genSomethingAnything(G(GEN_ROOT, {G(GEN_NOUN_PHRASE, {G(GEN_PRONOUN_GROUP, {any}), thing2})}));
  EXPECT_STREQ(thing2->text, "anything");
  GenNode* many = N('S', "many");
  GenNode* thing3 = noun("thing");
  genSomethingAnything(G(GEN_ROOT, {G(GEN_NOUN_PHRASE, {G(GEN_PRONOUN_GROUP, {many}), thing3})}));
  EXPECT_STREQ(thing3->text, "thing");
}

// "x|y" shows y unless the next noun is a mass noun; "x||y" shows y before a
// plural noun.
TEST_F(TreeTest, SplitAlternatives) {
  auto split = [&](const char* text, int countability, int number) {
    // Starts the generation state over for each case. The noun's own text plays no part in the
    // choice; its countability and number do, with countability 2 marking the mass noun.
    genGenerate(nullptr);
    GenNode* adjective = N('K', text);
    GenNode* n = noun("water");
    n->countability = static_cast<short>(countability);
    n->number = static_cast<short>(number);
    genSplitAlternatives(G(GEN_ROOT, {G(GEN_NOUN_PHRASE, {adjective, n})}));
    // Copied out at once, since the next case starts the generation state over.
    return std::string(adjective->text);
  };
  EXPECT_EQ(split("much|many", 0, 1), "many");
  EXPECT_EQ(split("much|many", 2, 1), "much");
  EXPECT_EQ(split("this||these", 0, 2), "these");
  EXPECT_EQ(split("this||these", 0, 1), "this");
  EXPECT_EQ(split("plain", 0, 1), "plain");
}

// AもBも with a negated verb gives neither A nor B, else both A and B.
TEST_F(TreeTest, BothAndNeither) {
  auto coordinated = [&](bool negated, int members) {
    GenNode* item = G(GEN_APPOSITION, {});
    item->marker = GENM_BOTH_NEITHER;
    // The empty lead stands where "both" or "neither" prints. With three members it stays empty,
    // and the coordination prints as it was built.
    GenNode* lead = N(GEN_WORD_LITERAL, "");
    lead->marker = GENM_BOTH_NEITHER;
    genAppendChild(lead, item);
    const char* names[] = {"cat", "dog", "bird"};
    for (int i = 0; i < members; ++i) {
      genAppendChild(G(GEN_NOUN_PHRASE, {noun(names[i])}), item);
      // Connectives stand between members only, so two members have one and three have two. They
      // carry the marker as well; in the negated pair "and" turns into "nor".
      if (i + 1 < members) {
        GenNode* c = N(GEN_WORD_APPOSITION, "and");
        c->marker = GENM_BOTH_NEITHER;
        genAppendChild(c, item);
      }
    }
    GenNode* vg = G(GEN_VERB_GROUP, {verb('G', "come")});
    // Negation is just a flag on the verb group, with no "not" word in the tree, so the "neither"
    // sentence has no second negative. The caller passes the same option either way; this flag
    // decides between "both" and "neither".
    if (negated) vg->flags2 |= GENV_NEGATED;
    GenNode* subject = G(GEN_SUBJECT, {G(GEN_NOUN_PHRASE, {item})});
    GenNode* clause = G(GEN_CLAUSE, {subject, vg});
    genEitherNeither(clause, GENV_NEITHER, nullptr);
    return words1(G(GEN_SENTENCE, {clause}));
  };
  EXPECT_EQ(coordinated(false, 2), "both cat and dog come");
  // The negated pair takes a singular verb, "comes", while the "both" pair takes "come".
  EXPECT_EQ(coordinated(true, 2), "neither cat nor dog comes");
  EXPECT_EQ(coordinated(false, 3), "cat and dog and bird come");
}

TEST_F(TreeTest, EitherAfterANegatedVerb) {
  // Here "not" is a real word in the group and stays beside the added "either". No "do" is
  // supplied at this level, hence the bare "not comes".
  GenNode* vg = G(GEN_VERB_GROUP, {N('_', "not"), verb('G', "come")});
  vg->flags2 |= GENV_NEGATED;
  GenNode* clause = G(GEN_CLAUSE, {subjectOf(G(GEN_NOUN_PHRASE, {N('C', "he")}), 3, 1), vg});
  genEitherNeither(clause, GENV_EITHER, nullptr);
  EXPECT_EQ(words1(G(GEN_SENTENCE, {clause})), "he not comes either");
}

// The last "too" of the clause's noun phrases goes to the end after a comma.
TEST_F(TreeTest, TooGoesToTheEnd) {
  // Both words carry the marker, one in the subject and one in the complement, yet a single "too"
  // is printed.
  GenNode* too1 = N('L', "too");
  too1->marker = GENM_TOO;
  GenNode* too2 = N('L', "too");
  too2->marker = GENM_TOO;
  GenNode* complement = G(GEN_COMPLEMENT, {G(GEN_NOUN_PHRASE, {noun("book"), too2})});
  GenNode* clause = G(GEN_CLAUSE, {subjectOf(G(GEN_NOUN_PHRASE, {N('C', "I"), too1}), 1, 1),
                                   G(GEN_VERB_GROUP, {verb('G', "read")}), complement});
  gGen.depth = 1;
  genTooStart(clause, complement);
  gGen.depth = 0;
  EXPECT_EQ(words1(G(GEN_SENTENCE, {clause})), "I read book , too");
}

TEST_F(TreeTest, Possessors) {
  // A noun phrase ending in a noun takes "'s"; other phrases "of".
  GenNode* np = G(GEN_NOUN_PHRASE, {noun("teacher")});
  // 0 means the phrase was handled as a possessor in place; 1 leaves it to the caller to use "of".
  EXPECT_EQ(genAttachPossessor(np), 0);
  EXPECT_EQ(words1(np), "teacher 's");
  GenNode* pronoun = G(GEN_NOUN_PHRASE, {N('C', "he")});
  EXPECT_EQ(genAttachPossessor(pronoun), 0);
  GenNode* other = G(GEN_NOUN_PHRASE, {G(GEN_WORD_GROUP, {N('L', "here")})});
  EXPECT_EQ(genAttachPossessor(other), 1);
  // The possessive pronoun of a referred group.
  GenNode* referred = subjectOf(G(GEN_NOUN_PHRASE, {N('C', "he")}), 3, 1);
  GenNode* his = genPossessive(referred, nullptr, 0);
  EXPECT_EQ(his->caseRole, GEN_ROLE_POSSESSIVE);
  EXPECT_EQ(words1(his), "his");
  GenNode* its = genPossessive(nullptr, nullptr, 0);
  // The word keeps its base text and the case role selects the printed form: "it" with the
  // possessive role here, just as "he" prints as "his" above. A null referred group falls back to
  // "it".
  EXPECT_STREQ(its->head->next->text, "it");
  EXPECT_EQ(its->head->next->caseRole, GEN_ROLE_POSSESSIVE);
}

// "the" before an adjective complement that asks for it (a superlative).
TEST_F(TreeTest, DefiniteComplements) {
  auto complement = [&](short definite, const char* forms) {
    // The tree only points at this local entry, so the article pass and the printing both have to
    // run before the lambda returns.
    EnglishWordInfo info{};
    info.text = "best";
    info.pos = 'K';
    info.definite = definite;
    info.forms = forms;
    GenNode* adjective = N('K', "best");
    adjective->englishWord = &info;
    GenNode* clause = G(GEN_CLAUSE, {subjectOf(G(GEN_NOUN_PHRASE, {N('C', "he")}), 3, 1),
                                     G(GEN_VERB_GROUP, {verb('H', "be")}), G(GEN_COMPLEMENT, {G(GEN_TAIL, {adjective})})});
    GenNode* root = G(GEN_ROOT, {G(GEN_SENTENCE, {clause})});
    genDefiniteObjects(root);
    return words(root);
  };
  EXPECT_EQ(complement(3, ""), "he is the best");
  EXPECT_EQ(complement(0, ""), "he is best");
  // A word with listed forms gets no article, even with the same value 3 that gave "the best".
  EXPECT_EQ(complement(3, "x, y"), "he is best");
}

TEST_F(TreeTest, RolesAndFormsOfGroups) {
  GenNode* he = N('C', "he");
  GenNode* possessive = N('C', "his");
  possessive->caseRole = GEN_ROLE_POSSESSIVE;
  GenNode* group = G(GEN_SUBJECT, {G(GEN_NOUN_PHRASE, {he}), possessive});
  // The role reaches pronouns nested in phrases of the group but leaves a possessive one as it is,
  // so "his" does not turn into "him".
  genSetObjectRole(group);
  EXPECT_EQ(he->caseRole, GEN_ROLE_OBJECT);
  EXPECT_EQ(possessive->caseRole, GEN_ROLE_POSSESSIVE);
  EXPECT_EQ(words1(G(GEN_NOUN_PHRASE, {he})), "him");
  genSetSubjectRole(group);
  EXPECT_EQ(he->caseRole, GEN_ROLE_SUBJECT);

  GenNode* v = verb('G', "go", 2);
  GenNode* vg = G(GEN_VERB_GROUP, {v});
  genSetParticiple(vg);
  EXPECT_EQ(v->verbForm, 3);
  // The second argument picks the kind of base form: 0 gives the bare verb, form 9, and 5 the
  // infinitive with "to".
  genSetBaseForm(vg, 0);
  EXPECT_EQ(v->verbForm, 9);
  genSetBaseForm(vg, 5);
  EXPECT_EQ(words1(vg), "to go");

  // The test wants a phrase whose single child is a pronoun; a second word or a bare noun node
  // gives 0.
  EXPECT_EQ(genIsLonePronoun(G(GEN_NOUN_PHRASE, {N('C', "it")})), 1);
  EXPECT_EQ(genIsLonePronoun(G(GEN_NOUN_PHRASE, {N('C', "it"), noun("x")})), 0);
  EXPECT_EQ(genIsLonePronoun(noun("x")), 0);
  // A sentence nested in the complement's noun phrase is enough, even one without children.
  EXPECT_EQ(genHasClauseObject(G(GEN_COMPLEMENT, {G(GEN_NOUN_PHRASE, {noun("fact"), G(GEN_SENTENCE, {})})})), 1);
  EXPECT_EQ(genHasClauseObject(G(GEN_COMPLEMENT, {G(GEN_NOUN_PHRASE, {noun("fact")})})), 0);
}

}  // namespace
