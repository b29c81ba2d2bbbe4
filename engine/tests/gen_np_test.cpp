// Noun phrases, prepositional phrases and their groups, generated from real
// prepared nodes (morphology and phrase preparation over the base vocabulary)
// and read back through word output.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/gen.h"
#include "engine/gen_clause.h"
#include "engine/gen_np.h"
#include "engine/prs.h"
#include "gen_test_support.h"

namespace {

using gentest::GenFixture;
using gentest::Nodes;

// The generation stage of these tests: every top-level noun becomes a noun
// phrase, or a prepositional phrase when it carries a case particle other
// than が, を and は, as the driver does it.
// What the caller of the noun phrase asks for (the clause builder's values).
int gTopic = 0;
int gRole = 0;
int gArticle = 0;
int gTopLevel = 1;
std::vector<short> gCodes;
GenNode* nounStage(PrsNode* analysis) {
  genTextReset();
  gGen.cut = 0;
  GenNode* root = genNewNode();
  root->kind = GEN_ROOT;
  gGen.root = root;
  for (PrsNode* r = prsFirstDependent(analysis); r; r = prsNextDependent(r)) {
    gGen.depth = gGen.greatestDepth = 1;
    if (genNodeClass(r) == 26 || genNodeClass(r) == 48) {
      genAppendChild(genPhraseWords(r), root);
      continue;
    }
    if (!genIsNounClass(r)) continue;
    int pf = r->principalFunctionWord;
    GenNode* piece;
    if (!(r->phrase.flags & 0x800) && r->functionWordCount > 0 && pf != 257 && pf != 258 && pf != 513 &&
        !(r->functionWordCount == 1 && r->punctuationCode == 3074))
      piece = genPrepPhrase(r, nullptr, nullptr, 1);
    else
      piece = genNounPhrase(r, nullptr, gRole, gArticle, 0, nullptr, gTopic, static_cast<int>(gCodes.size()),
                            gCodes.data(), gTopLevel, 0);
    genAppendChild(piece, root);
  }
  return root;
}

// The first node of a kind in the tree, depth first.
GenNode* findKind(GenNode* n, short kind) {
  for (GenNode* c = genNpFirstChild(n); c; c = c->next && c->next->kind >= 0 ? c->next : nullptr) {
    if (c->kind == kind) return c;
    if (GenNode* f = findKind(c, kind)) return f;
  }
  return nullptr;
}

struct Case {
  const char* text;                    // the sentence
  const char* head;                    // the head noun's span
  std::vector<const char*> modifiers;  // its dependents, in sentence order
  const char* english;
};

class NounPhraseTest : public GenFixture {
 protected:
  void runCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      std::string got = translate(c.text, [&](Nodes& n) { return phrase(n, c.head, c.modifiers); });
      EXPECT_EQ(got, c.english) << c.text;
    }
  }
  void SetUp() override {
    GenFixture::SetUp();
    gTopic = gRole = gArticle = 0;
    gTopLevel = 1;
    gCodes.clear();
    trnSetStages(TrnStages{analyzeStage, nounStage});
  }
  // The head noun with its modifiers attached in sentence order.
  PrsNode* phrase(Nodes& n, const char* head, const std::vector<const char*>& modifiers) {
    PrsNode* h = n(head);
    if (!h) return nullptr;
    choose(h);
    for (const char* m : modifiers) {
      PrsNode* d = n(m);
      if (d) modify(h, d);
    }
    return top({h});
  }
};


TEST_F(NounPhraseTest, ArticlesAndNumber) {
  runCases({
                      {"本", "本", {}, "a book"},
                      {"水", "水", {}, "water"},             // uncountable: no "a"
                      {"東京", "東京", {}, "Tokyo"},         // proper noun: no article
                      {"英語", "英語", {}, "English"},       // the word forbids both articles
                      {"世界", "世界", {}, "the world"},     // the word asks for "the"
                      {"箸", "箸", {}, "chopsticks"},        // plural word: no "a", not pluralised again
                  });
  // A countable noun that names a number takes no "a".
  for (const char* number : {"zero", "one"}) {
    std::string got = translate("本", [&](Nodes& n) {
      PrsNode* t = phrase(n, "本", {});
      const WordTranslation* e = genChosenEquiv(n("本"));
      if (e && e->wordCount == 1 && e->words[0].info) e->words[0].info->text = number;
      return t;
    });
    EXPECT_EQ(got, number);
  }
}

// A numeral of a NUM reading (attribute class 24, a small cardinal) before
// the noun is a quantity group: it takes the place of the article and its
// plural number passes to the noun.
TEST_F(NounPhraseTest, QuantityBeforeTheNoun) {
  auto numeral = [&](const char* text, const char* dep, const char* head) {
    return translate(text, [&](Nodes& n) {
      PrsNode* t = phrase(n, head, {dep});
      PrsNode* q = n(dep);
      q->attributeClass = 24;
      q->nodeFlags |= 0x4000;
      return t;
    });
  };
  EXPECT_EQ(numeral("三つの本", "三つの", "本"), "three books");
  // A counter that only counts gives its number alone, in a NUM reading or
  // read as a unit of its own (UNI).
  EXPECT_EQ(numeral("三人の学生", "三人の", "学生"), "three students");
  EXPECT_EQ(translate("三冊の本", [&](Nodes& n) { return phrase(n, "本", {"三冊の"}); }), "three books");
}

// Numbers with a counter before the noun: a counter that only counts (件,
// 台, 冊, 匹, 本 ... and 人 for people) gives the number before the plural
// noun; a counter that measures (時間, リットル) keeps its unit; 以上 and 以下 after
// the number bound it.
TEST_F(NounPhraseTest, CountedNouns) {
  runCases({
      {"3人の学生", "学生", {"3人の"}, "three students"},
      {"1人の学生", "学生", {"1人の"}, "one student"},
      {"数人の学生", "学生", {"数人の"}, "several students"},
      {"5台の車", "車", {"5台の"}, "five cars"},
      {"2匹の犬", "犬", {"2匹の"}, "two dogs"},
      {"12冊の本", "本", {"12冊の"}, "12 books"},
      {"2本のペン", "ペン", {"2本の"}, "two pens"},
      {"二人の先生", "先生", {"二人の"}, "two teachers"},
  });
  auto phraseOf = [&](const char* text, const char* head, const char* dep) {
    return translate(text, [&](Nodes& n) { return phrase(n, head, {dep}); });
  };
  // People counted are not the noun's number when the noun names no person.
  EXPECT_EQ(phraseOf("3人の名前", "名前", "3人の").find("three names"), std::string::npos);
  // A measure stays a measure: not "three meetings"; before a mass noun it
  // says how much of it there is.
  EXPECT_NE(phraseOf("3時間の会議", "会議", "3時間の").find("hours"), std::string::npos);
  EXPECT_EQ(phraseOf("3リットルの水", "水", "3リットルの"), "3 liters of water");
  auto bounded = [&](const char* text, const char* number, const char* bound, const char* head) {
    return translate(text, [&](Nodes& n) {
      PrsNode* b = n(bound);
      modify(b, n(number));
      PrsNode* h = n(head);
      choose(h);
      modify(h, b);
      return top({h});
    });
  };
  EXPECT_EQ(bounded("2つ以上の本", "2つ", "以上の", "本"), "two or more books");
  EXPECT_EQ(bounded("3人以上の学生", "3人", "以上の", "学生"), "three or more students");
  EXPECT_EQ(bounded("5冊以下の本", "5冊", "以下の", "本"), "five or fewer books");
}

TEST_F(NounPhraseTest, PercentQuantity) {
  EXPECT_EQ(translate("約20%", [&](Nodes& n) { return phrase(n, "約20%", {}); }), "about 20%");
}

// Article requests and generation codes of the caller's item.
TEST_F(NounPhraseTest, CallerRequestsAndCodes) {
  struct {
    const char* text;
    int role;
    int article;
    std::vector<short> codes;
    const char* english;
  } cases[] = {
      {"本", 0, 0, {}, "a book"},
      {"本", 0, 3, {}, "book"},         // no article
      {"本", 0, 5, {}, "the book"},
      {"本", 0, 1, {}, "book"},         // no indefinite article
      {"本", 0, 128, {}, "book"},       // modifier noun: no decision
      {"本", 0, -1, {}, "book"},        // no decision at all
      {"本", 0, 0, {23}, "books"},      // plural
      {"本", 0, 0, {24}, "books"},      // plural wanted by the phrase
      {"本", 0, 0, {23, 28}, "book"},   // no article and singular wins over the plural
      {"本", 0, 0, {32}, "the book"},
      {"本", 0, 5, {23}, "the books"},
      {"本", 0, 0, {29}, "book"},       // no indefinite
      {"本", 0, 0, {30}, "a book"},     // no definite
      {"私", 131, 0, {}, "me"},         // object role: the pronoun's object case
      {"私", 0, 0, {25}, "I"},          // code 25: subject role
      {"私", 0, 0, {26}, "me"},         // object form: object role when none was given
      {"世界", 0, 1, {}, "world"},      // a caller's request overrides the word's "the"
  };
  for (auto& c : cases) {
    gRole = c.role;
    gArticle = c.article;
    gCodes = c.codes;
    EXPECT_EQ(translate(c.text, [&](Nodes& n) { return phrase(n, c.text, {}); }), c.english)
        << c.text << " role " << c.role << " article " << c.article << " codes " << c.codes.size();
  }
}

TEST_F(NounPhraseTest, TopicOfCompletedActionTakesThe) {
  gTopic = 2;
  EXPECT_EQ(translate("本は", [&](Nodes& n) { return phrase(n, "本は", {}); }), "the book");
  gTopic = 0;
  EXPECT_EQ(translate("本は", [&](Nodes& n) { return phrase(n, "本は", {}); }), "a book");
}

TEST_F(NounPhraseTest, PluralRequestOfTheNode) {
  EXPECT_EQ(translate("本", [&](Nodes& n) {
              PrsNode* t = phrase(n, "本", {});
              n("本")->nodeFlags |= 0x200;
              return t;
            }),
            "books");
  EXPECT_EQ(translate("水", [&](Nodes& n) {
              PrsNode* t = phrase(n, "水", {});
              n("水")->nodeFlags |= 0x200;
              return t;
            }),
            "water");  // an uncountable head stays singular
}

TEST_F(NounPhraseTest, ModifiersBeforeTheNoun) {
  runCases({
                      {"赤い車", "車", {"赤い"}, "a red car"},
                      {"大きい赤い車", "車", {"大きい", "赤い"}, "a large red car"},  // Japanese order kept
                      {"古い本", "本", {"古い"}, "an old book"},
                      {"少ない本", "本", {"少ない"}, "few books"},  // the adjective asks for a plural
                  });
}

// An adnominal whose English is a determiner stands in the article's place;
// a plural determiner makes its noun plural.
TEST_F(NounPhraseTest, AdnominalDeterminerTakesTheArticlesPlace) {
  const struct {
    const char* english;  // the adnominal's English
    const char* expected;
  } cases[] = {
      {"this", "this book"},       {"these", "these books"},   {"several", "several books"},
      {"many", "many books"},      {"a number of", "a number of books"},
      {"each", "each book"},       {"my", "my book"},          {"big", "a big book"},
      {"all", "all books"},        {"both", "both books"},
  };
  for (const auto& c : cases) {
    std::string got = translate("大きな本", [&](Nodes& n) {
      PrsNode* t = phrase(n, "本", {"大きな"});
      const WordTranslation* e = genChosenEquiv(n("大きな"));
      if (e && e->wordCount == 1 && e->words[0].info) e->words[0].info->text = c.english;
      return t;
    });
    EXPECT_EQ(got, c.expected) << c.english;
  }
  // An uncountable noun stays singular whatever the determiner; a counting
  // determiner takes its mass form.
  const struct {
    const char* english;
    const char* expected;
  } mass[] = {
      {"all", "all water"},     {"both", "both water"},     {"these", "this water"}, {"those", "that water"},
      {"many", "much water"},   {"several", "some water"},  {"this", "this water"},
  };
  for (const auto& c : mass) {
    std::string got = translate("大きな水", [&](Nodes& n) {
      PrsNode* t = phrase(n, "水", {"大きな"});
      const WordTranslation* e = genChosenEquiv(n("大きな"));
      if (e && e->wordCount == 1 && e->words[0].info) e->words[0].info->text = c.english;
      return t;
    });
    EXPECT_EQ(got, c.expected) << c.english;
  }
}

// A の noun whose English is a determiner (これら "these") takes the
// article's place, and a plural one makes the head plural, instead of an
// of-phrase after the head.
TEST_F(NounPhraseTest, DeterminerNounWithNo) {
  const struct {
    const char* english;  // the の noun's English
    const char* expected;
  } cases[] = {
      {"these", "these books"}, {"those", "those books"}, {"each", "each book"}, {"he", "his book"},
  };
  for (const auto& c : cases) {
    std::string got = translate("彼の本", [&](Nodes& n) {
      PrsNode* t = phrase(n, "本", {"彼の"});
      const WordTranslation* e = genChosenEquiv(n("彼の"));
      if (e && e->wordCount == 1 && e->words[0].info) e->words[0].info->text = c.english;
      return t;
    });
    EXPECT_EQ(got, c.expected) << c.english;
  }
  // Before an uncountable noun: "this water", not "these waters".
  EXPECT_EQ(translate("彼の水",
                      [&](Nodes& n) {
                        PrsNode* t = phrase(n, "水", {"彼の"});
                        const WordTranslation* e = genChosenEquiv(n("彼の"));
                        if (e && e->wordCount == 1 && e->words[0].info) e->words[0].info->text = "these";
                        return t;
                      }),
            "this water");
}

// A head noun whose English is a determiner or an indefinite pronoun takes no
// article, not even the "the" that a の phrase brings.
TEST_F(NounPhraseTest, DeterminerOrPronounHeadTakesNoArticle) {
  const struct {
    const char* english;  // the head's English
    const char* expected;
  } cases[] = {
      {"some", "some of the father"},
      {"everything", "everything of the father"},
      {"book", "the book of the father"},
  };
  for (const auto& c : cases) {
    std::string got = translate("父の本", [&](Nodes& n) {
      PrsNode* t = phrase(n, "本", {"父の"});
      const WordTranslation* e = genChosenEquiv(n("本"));
      if (e && e->wordCount == 1 && e->words[0].info) e->words[0].info->text = c.english;
      return t;
    });
    EXPECT_EQ(got, c.expected) << c.english;
  }
}

// After "number" the noun of a の phrase is a bare plural when it is
// countable; an uncountable one stays as it is.
TEST_F(NounPhraseTest, NumberOfTakesABarePlural) {
  const struct {
    const char* text;
    const char* possessor;
    const char* expected;
  } cases[] = {
      {"本の名前", "本の", "the number of books"},
      {"水の名前", "水の", "the number of water"},
  };
  for (const auto& c : cases) {
    std::string got = translate(c.text, [&](Nodes& n) {
      PrsNode* t = phrase(n, "名前", {c.possessor});
      const WordTranslation* e = genChosenEquiv(n("名前"));
      if (e && e->wordCount == 1 && e->words[0].info) e->words[0].info->text = "number";
      return t;
    });
    EXPECT_EQ(got, c.expected) << c.text;
  }
}

TEST_F(NounPhraseTest, NoPossessive) {
  runCases({
                      {"私の本", "本", {"私の"}, "my book"},
                      {"彼の車", "車", {"彼の"}, "his car"},
                      // A noun possessor becomes an of-phrase after the head,
                      // which it makes definite; the possessor itself is a
                      // known one, an uncountable one stays bare.
                      {"父の本", "本", {"父の"}, "the book of the father"},
                      {"日本の学生", "学生", {"日本の"}, "the student of Japan"},
                      {"水の名前", "名前", {"水の"}, "the name of water"},
                  });
}

TEST_F(NounPhraseTest, PrepositionsFromParticlesByCategory) {
  runCases({
                      {"東京で", "東京で", {}, "in Tokyo"},       // LOC
                      {"駅で", "駅で", {}, "at a station"},       // POI
                      {"ペンで", "ペンで", {}, "with a pen"},     // INS
                      {"駅から", "駅から", {}, "from a station"},
                      {"東京まで", "東京まで", {}, "to Tokyo"},
                      {"朝から", "朝から", {}, "since a morning"},  // TIM
                  });
}

// Prepositions marked "*" follow their object; the table's trailing " 1" is
// not printed.
TEST_F(NounPhraseTest, PrepositionTextsOfTheTable) {
  EXPECT_EQ(translate("週以後", [&](Nodes& n) { return phrase(n, "週以後", {}); }), "a week later");
  auto choice = [&](int b) {
    return translate("本について", [&](Nodes& n) {
      PrsNode* t = phrase(n, "本について", {});
      n("本について")->readingMarks[1] = static_cast<short>(b);
      return t;
    });
  };
  EXPECT_EQ(choice(0), "about a book");
  EXPECT_EQ(choice(8), "concerning a book");
  EXPECT_EQ(choice(9), "over a book");
}

TEST_F(NounPhraseTest, FocusWords) {
  runCases({
                      {"本だけ", "本だけ", {}, "only a book"},
                      {"水しか", "水しか", {}, "only water"},
                      {"学生さえ", "学生さえ", {}, "even a student"},
                      {"本ごと", "本ごと", {}, "every book"},
                      {"本ずつ", "本ずつ", {}, "by book"},  // the held "a" gives way to the preposition
                  });
}

// A も noun at the top level whose relation flags carry both bits gets "too"
// after its head, for the clause to place.
TEST_F(NounPhraseTest, AlsoGivesTooAfterTheHead) {
  EXPECT_EQ(translate("本も", [&](Nodes& n) {
              PrsNode* t = phrase(n, "本も", {});
              n("本も")->relationFlags |= 0x18000;
              return t;
            }),
            "a book too");
  EXPECT_EQ(translate("本も", [&](Nodes& n) { return phrase(n, "本も", {}); }), "a book");
}

// The totality code on a numeral: all ... of them, or none of them under a
// negative head.
TEST_F(NounPhraseTest, TotalityWords) {
  auto total = [&](int negative) {
    return translate("三つ", [&](Nodes& n) {
      PrsNode* t = phrase(n, "三つ", {});
      PrsNode* q = n("三つ");
      q->adverbialParticle = 785;
      q->nodeFlags |= 0x4000;
      if (negative) t->builderFlags |= 0x1;
      return t;
    });
  };
  EXPECT_EQ(total(0), "all three of them");
  EXPECT_EQ(total(1).rfind("none of them", 0), 0u) << total(1);
}

// A quantity that the analysis put above its noun (node flag 0x2000000, with
// a の copy of it below the noun) gives the noun's phrase with the totality
// words.
TEST_F(NounPhraseTest, QuantityAboveItsNoun) {
  EXPECT_EQ(translate("本三つ", [&](Nodes& n) {
              PrsNode* q = n("三つ");
              PrsNode* book = n("本");
              choose(q);
              choose(book);
              q->nodeFlags |= 0x2000000;
              modify(q, book);
              book->relation = 2;
              PrsNode* copy = poolNewNode();
              PrsSentinel* front = copy->front;
              PrsSentinel* back = copy->back;
              *copy = *q;
              copy->front = front;
              copy->back = back;
              copy->head = copy->previousSibling = copy->nextSibling = nullptr;
              front->next = reinterpret_cast<PrsNode*>(back);
              back->previous = reinterpret_cast<PrsNode*>(front);
              copy->state = 2;
              copy->nodeFlags = 0x4000;
              copy->attributeClass = 24;
              copy->caseParticle = copy->principalFunctionWord = 265;
              copy->functionWordCount = 1;
              const_cast<WordTranslation*>(genChosenEquiv(copy))->words[0].info->number = 2;
              modify(book, copy);
              return top({q});
            }),
            "each of the three books");
}

// A dependent that the builders attached as a compound (relation bits 0xE)
// is a noun modifier without its own article.
TEST_F(NounPhraseTest, NounModifiers) {
  auto compound = [&](const char* text, const char* head, const char* dep) {
    return translate(text, [&](Nodes& n) {
      PrsNode* t = phrase(n, head, {dep});
      n(dep)->relation = 2;
      return t;
    });
  };
  EXPECT_EQ(compound("英語の本", "本", "英語の"), "an English book");
  // A proper-noun modifier keeps "a" off the head.
  EXPECT_EQ(compound("東京の大学", "大学", "東京の"), "Tokyo university");
}

TEST_F(NounPhraseTest, CoordinatedNouns) {
  // The coordination bits are the analysis's: 0x80 and, 0x100 or, 0x800 "/".
  auto coordinated = [&](const char* text, const char* first, int bits) {
    return translate(text, [&](Nodes& n) {
      PrsNode* t = phrase(n, "猫", {first});
      n(first)->relationFlags |= bits;
      return t;
    });
  };
  struct {
    const char* text;
    const char* first;
    int bits;
    const char* english;
  } cases[] = {
      {"犬と猫", "犬と", 0x80, "dogs and cats"},     // the and-bit makes the phrase plural
      {"犬と猫", "犬と", 0x800, "a dog / a cat"},    // each member gets its own article
      {"犬や猫", "犬や", 0, "dogs and cats"},        // や: "and", always plural
      {"犬や猫", "犬や", 0x100, "dogs or cats"},     // や with the or-bit
      {"犬と猫", "犬と", 0, "a cat with a dog"},     // not coordinated: と as a case particle
  };
  for (auto& c : cases) EXPECT_EQ(coordinated(c.text, c.first, c.bits), c.english) << c.text << " " << c.bits;
  // An uncountable last member keeps its singular form in a plural phrase.
  EXPECT_EQ(translate("犬と水",
                      [&](Nodes& n) {
                        PrsNode* t = phrase(n, "水", {"犬と"});
                        n("犬と")->relationFlags |= 0x80;
                        return t;
                      }),
            "dogs and water");
  // A first member with an adjective is plural too: no "a" before the adjective.
  EXPECT_EQ(translate("赤い犬と猫",
                      [&](Nodes& n) {
                        PrsNode* t = phrase(n, "猫", {"犬と"});
                        n("犬と")->relationFlags |= 0x80;
                        modify(n("犬と"), n("赤い"));
                        return t;
                      }),
            "red dogs and cats");
}

// ---- Articles and number on hand-made words ----

TEST(ArticleClassTest, FromTheWordsArticleValues) {
  struct {
    int k, t, expected;
  } cases[] = {
      {1, 0, 6}, {1, 1, 0}, {1, 3, 0}, {1, 2, 6},  // k = 1
      {2, 0, 1}, {2, 1, 5}, {2, 3, 5}, {2, 2, 3},  // k = 2
      {0, 0, 0}, {0, 1, 5}, {0, 3, 5}, {0, 2, 2},  // other k
      {3, 2, 2},
  };
  for (auto& c : cases) EXPECT_EQ(genArticleClass(c.k, c.t), c.expected) << c.k << "," << c.t;
}

TEST(ArticleClassTest, MergeKeepsPluralAndUncountableFromTheIndefinite) {
  GenNode w{};
  w.articleClass = 0;
  w.number = 2;
  EXPECT_EQ(genMergeArticleClass(0, &w, 0), 1);  // plural: no "a"
  w.number = 1;
  w.countability = 2;
  EXPECT_EQ(genMergeArticleClass(0, &w, 4), 5);  // uncountable and definite wanted: "the"
  w.countability = 0;
  w.articleClass = 2;
  EXPECT_EQ(genMergeArticleClass(0, &w, 1), 3);  // no definite and no indefinite: none
  w.articleClass = 6;
  w.number = 2;
  EXPECT_EQ(genMergeArticleClass(0, &w, 0), 6);  // indefinite required stays
  EXPECT_EQ(genMergeArticleClass(5, nullptr, 0), 5);
}

class GroupTest : public ::testing::Test {
 protected:
  void TearDown() override { memWorkFree(); }
  static GenNode* word(short kind, const char* text, int number = 1) {
    GenNode* w = genNpWord(kind, text);
    w->number = static_cast<short>(number);
    return w;
  }
  static GenNode* group(short kind, std::initializer_list<GenNode*> kids) {
    GenNode* g = genNewNode();
    g->kind = kind;
    for (GenNode* k : kids) genAppendChild(k, g);
    return g;
  }
};

TEST_F(GroupTest, PluralDeterminersMakeTheGroupPlural) {
  struct {
    const char* text;
    int number;
    int expected;
  } cases[] = {
      {"these", 1, 2}, {"those", 1, 2}, {"many", 1, 2}, {"a number of", 1, 2}, {"several", 1, 2},
      {"this", 1, 1},  {"big", 2, 2},  {"all", 1, 1}, {"both", 1, 1},
      // adjectives that only go with a plural noun
      {"few", 1, 2},   {"multiple", 1, 2}, {"various", 1, 2}, {"little", 1, 1},
  };
  for (auto& c : cases)
    EXPECT_EQ(genGroupIsPlural(group(GEN_PRONOUN_GROUP, {word(GEN_WORD_DETERMINER, c.text, c.number)})),
              c.expected)
        << c.text;
  GenNode* g = group(GEN_ADJECTIVE_GROUP, {word(GEN_WORD_ADJECTIVE, "red")});
  g->number = 2;
  EXPECT_EQ(genGroupIsPlural(g), 2);
}

TEST_F(GroupTest, PropagatePluralReachesTheNounAndCoordinatedMembers) {
  GenNode* member = group(GEN_NOUN_PHRASE, {word(GEN_WORD_NOUN, "dog")});
  GenNode* item = group(GEN_COORDINATED, {member, word(GEN_WORD_CONJUNCTION, "and")});
  GenNode* head = word(GEN_WORD_NOUN, "cat");
  GenNode* np = group(GEN_NOUN_PHRASE, {group(GEN_PRONOUN_GROUP, {word(GEN_WORD_DETERMINER, "these")}), item, head});
  EXPECT_EQ(genPropagatePlural(np, 0), 2);
  EXPECT_EQ(head->number, 2);
  EXPECT_EQ(genNpFirstChild(member)->number, 2);
  GenNode* single = group(GEN_NOUN_PHRASE, {word(GEN_WORD_NOUN, "cat")});
  EXPECT_EQ(genPropagatePlural(single, 0), 0);
  EXPECT_EQ(genNpFirstChild(single)->number, 1);
}

TEST_F(GroupTest, ArticleBeforeAdjectivesAndNone) {
  GenNode* head = word(GEN_WORD_NOUN, "car");
  GenNode* np = group(GEN_NOUN_PHRASE, {group(GEN_ADJECTIVE_GROUP, {word(GEN_WORD_ADJECTIVE, "red")}), head});
  genArticle(np, head, 0, 0);
  ASSERT_NE(genNpFirstChild(np), nullptr);
  EXPECT_EQ(genNpFirstChild(np)->kind, GEN_WORD_A);
  // A determiner group takes the place of the article.
  GenNode* head2 = word(GEN_WORD_NOUN, "car");
  GenNode* np2 = group(GEN_NOUN_PHRASE, {group(GEN_PRONOUN_GROUP, {word(GEN_WORD_DETERMINER, "this")}), head2});
  genArticle(np2, head2, 0, 0);
  EXPECT_EQ(genNpFirstChild(np2)->kind, GEN_PRONOUN_GROUP);
  EXPECT_EQ(np2->articleClass, 3);
  // A superlative adjective asks for "the".
  GenNode* head3 = word(GEN_WORD_NOUN, "car");
  GenNode* adj = word(GEN_WORD_ADJECTIVE, "big");
  adj->degree = 2;
  GenNode* np3 = group(GEN_NOUN_PHRASE, {group(GEN_ADJECTIVE_GROUP, {adj}), head3});
  genArticle(np3, head3, 0, 0);
  EXPECT_EQ(genNpFirstChild(np3)->kind, GEN_WORD_THE);
  // "last", "first", "same", "next", "current", "previous", "default" and
  // "original" pick out one thing, as a superlative does, also from inside a
  // nested adjective group; "lasting" does not.
  for (const char* text : {"last", "same", "next", "current", "previous", "default", "original"}) {
    GenNode* h = word(GEN_WORD_NOUN, "parameter");
    GenNode* inner = group(GEN_ADJECTIVE_GROUP, {word(GEN_WORD_ADJECTIVE, text)});
    GenNode* np = group(GEN_NOUN_PHRASE, {group(GEN_ADJECTIVE_GROUP, {inner}), h});
    genArticle(np, h, 0, 0);
    EXPECT_EQ(genNpFirstChild(np)->kind, GEN_WORD_THE) << text;
  }
  // An adjective whose English is a determiner stands where the article
  // would: no "the" even where one is wanted.
  GenNode* files = word(GEN_WORD_NOUN, "file", 2);
  GenNode* npa = group(GEN_NOUN_PHRASE, {group(GEN_ADJECTIVE_GROUP, {group(GEN_ADJECTIVE_GROUP, {word(GEN_WORD_ADJECTIVE, "all")})}), files});
  genArticle(npa, files, 0, 5);
  EXPECT_EQ(genNpFirstChild(npa)->kind, GEN_ADJECTIVE_GROUP);
  EXPECT_EQ(npa->articleClass, 3);
  GenNode* lasting = word(GEN_WORD_NOUN, "peace");
  GenNode* npl = group(GEN_NOUN_PHRASE, {group(GEN_ADJECTIVE_GROUP, {word(GEN_WORD_ADJECTIVE, "lasting")}), lasting});
  genArticle(npl, lasting, 0, 0);
  EXPECT_EQ(genNpFirstChild(npl)->kind, GEN_WORD_A);
  // A relative sentence after the head asks for "the"; a plural head never gets "a".
  GenNode* head4 = word(GEN_WORD_NOUN, "book");
  GenNode* np4 = group(GEN_NOUN_PHRASE, {head4, group(GEN_RELATIVE, {})});
  genArticle(np4, head4, 0, 0);
  EXPECT_EQ(genNpFirstChild(np4)->kind, GEN_WORD_THE);
  GenNode* head5 = word(GEN_WORD_NOUN, "book", 2);
  GenNode* np5 = group(GEN_NOUN_PHRASE, {head5});
  genArticle(np5, head5, 0, 0);
  EXPECT_EQ(genNpFirstChild(np5), head5);
  // An article asked by the caller is no "a" for a plural or uncountable head.
  GenNode* head7 = word(GEN_WORD_NOUN, "book", 2);
  GenNode* np7 = group(GEN_NOUN_PHRASE, {group(GEN_ADJECTIVE_GROUP, {word(GEN_WORD_ADJECTIVE, "red")}), head7});
  genArticle(np7, head7, 1, 0);
  EXPECT_EQ(genNpFirstChild(np7)->kind, GEN_ADJECTIVE_GROUP);
  GenNode* head8 = word(GEN_WORD_NOUN, "water");
  head8->countability = 2;
  GenNode* np8 = group(GEN_NOUN_PHRASE, {head8});
  genArticle(np8, head8, 1, 0);
  EXPECT_EQ(genNpFirstChild(np8), head8);
  // Request -1: the class is decided but no article is written.
  GenNode* head6 = word(GEN_WORD_NOUN, "book");
  GenNode* np6 = group(GEN_NOUN_PHRASE, {head6});
  genArticle(np6, head6, -1, 0);
  EXPECT_EQ(genNpFirstChild(np6), head6);
}

TEST_F(GroupTest, PickAlternativeShowsOneSideOfTheBar) {
  GenNode* a = word(GEN_WORD_NOUN, "x|y");
  GenNode* b = word(GEN_WORD_NOUN, "p|q");
  GenNode* other = word(GEN_WORD_ADJECTIVE, "r|s");
  GenNode* np = group(GEN_NOUN_PHRASE, {a, group(GEN_PRONOUN_GROUP, {b}), other});
  genPickAlternative(np, 2);
  EXPECT_STREQ(a->text, "y");
  EXPECT_STREQ(b->text, "q");
  EXPECT_STREQ(other->text, "r|s");  // only noun-like words
}

TEST_F(GroupTest, DegreeOnWordGroupsAndTheirLiterals) {
  GenNode* lit = word(GEN_WORD_LITERAL_L, "more");
  GenNode* wg = group(GEN_WORD_GROUP, {lit});
  genSetDegree(wg, 1);
  EXPECT_EQ(wg->degree, 1);
  EXPECT_EQ(lit->degree, 1);
  GenNode* adj = word(GEN_WORD_ADJECTIVE, "big");
  GenNode* ag = group(GEN_ADJECTIVE_GROUP, {adj});
  genSetGroupDegree(ag, 2);
  EXPECT_EQ(adj->degree, 2);
  genSetGroupDegree(wg, 3);  // not an adjective or determiner group
  EXPECT_EQ(wg->degree, 1);
}

}  // namespace

namespace {

// A predicate before the noun is a relative clause; its relative word comes
// from the head's category and the role the head plays in the clause. The
// slot that the head stands for holds an omitted filler, as the analysis
// leaves it.
TEST_F(NounPhraseTest, RelativeClauses) {
  auto relative = [&](const char* text, const char* head, int filled, const char* filler, int gapSlot) {
    return translate(text, [&](Nodes& n) {
      PrsNode* read = n("読む");
      choose(read);
      fill(read, filled, n(filler));
      PrsNode* gap = poolNewNode();
      gap->state = 2;
      frame(read)->slots[gapSlot].filler = gap;
      return phrase(n, head, {"読む"});
    });
  };
  EXPECT_EQ(relative("私が読む本", "本", 0, "私が", 1), "the book which I read");
  EXPECT_EQ(relative("本を読む学生", "学生", 1, "本を", 0), "the student who reads a book");
  // A head made plural after its clause was built: the clause's verb follows.
  gCodes = {24};
  EXPECT_EQ(relative("本を読む学生", "学生", 1, "本を", 0), "the students who read a book");
}

}  // namespace

namespace {

// Below the top level, relative clauses of the shapes (subject) be X and
// (subject) V (object) are shortened into groups that modify the noun.
TEST_F(NounPhraseTest, ShortenedRelativeClauses) {
  gTopLevel = 0;
  auto clause = [&](const char* text, const char* head, const char* pred, int filled, const char* filler,
                    int gapSlot) {
    return translate(text, [&](Nodes& n) {
      PrsNode* p = n(pred);
      choose(p);
      if (filler) fill(p, filled, n(filler));
      PrsNode* gap = poolNewNode();
      gap->state = 2;
      frame(p)->slots[gapSlot].filler = gap;
      return phrase(n, head, {pred});
    });
  };
  // be + adjective alone: before the noun.
  EXPECT_EQ(clause("近い家", "家", "近い", 0, nullptr, 0), "a near house");
  // be + adjective with its complement: after the noun.
  EXPECT_EQ(clause("駅に近い家", "家", "近い", 1, "駅に", 0), "a house near a station");
  // (subject) V (object): the -ing form after the noun.
  EXPECT_EQ(clause("本を読む学生", "学生", "読む", 1, "本を", 0), "a student reading a book");
  // At the top level the verb shape stays a relative clause.
  gTopLevel = 1;
  EXPECT_EQ(clause("本を読む学生", "学生", "読む", 1, "本を", 0), "the student who reads a book");
  // A shortened adjective that is a determiner or a plural word gives its
  // number to the noun: "all houses", "many houses".
  gTopLevel = 0;
  for (const char* english : {"all", "many"}) {
    std::string got = translate("近い家", [&](Nodes& n) {
      PrsNode* p = n("近い");
      choose(p);
      PrsNode* gap = poolNewNode();
      gap->state = 2;
      frame(p)->slots[0].filler = gap;
      const WordTranslation* e = genChosenEquiv(p);
      for (int i = 0; e && i < e->wordCount; ++i)
        if (e->words[i].info && e->words[i].info->text && std::strcmp(e->words[i].info->text, "near") == 0)
          e->words[i].info->text = english;
      return phrase(n, "家", {"近い"});
    });
    EXPECT_EQ(got, std::string(english) + " houses");
  }
}

// An apposition node gives its word (from the special value of its content
// word) after its content, which comes from its first dependent.
TEST_F(NounPhraseTest, Apposition) {
  struct {
    int special;
    const char* english;
  } cases[] = {{264, "a book that is a cat"}, {259, "a book or a cat"}, {265, "a book namely a cat"},
               {266, "a book - a cat"},      {0, "a book , a cat"}};
  for (auto& c : cases) {
    EXPECT_EQ(translate("本の犬と猫", [&](Nodes& n) {
                PrsNode* cat = n("猫");
                choose(cat);
                PrsNode* app = n("犬と");
                app->phrase.cls = 0x50;
                app->phrase.word->senses[0].special = c.special;
                PrsNode* content = n("本の");
                content->caseParticle = 0;
                modify(app, content);
                modify(cat, app);
                return top({cat});
              }),
              c.english)
        << c.special;
  }
}

// Both-and coordination: the item waits with its marker for the clause to
// choose "both ... and" or "neither ... nor".
TEST_F(NounPhraseTest, BothItem) {
  GenNode* item = nullptr;
  EXPECT_EQ(translate("犬と猫", [&](Nodes& n) {
              PrsNode* t = phrase(n, "猫", {"犬と"});
              n("猫")->relationFlags |= 0x200;
              n("犬と")->relationFlags |= 0x8000;
              return t;
            }),
            "a dog and a cat");
  item = findKind(last_->englishTree, GEN_APPOSITION);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->marker, GENM_BOTH_NEITHER);
  EXPECT_EQ(genNpFirstChild(item)->marker, GENM_BOTH_NEITHER);
  EXPECT_EQ(genNpLastChild(item)->sourceCode, 514);
}

// Adverbs are word groups of their equivalent's words, before the noun they modify.
TEST_F(NounPhraseTest, AdverbWordGroups) {
  EXPECT_EQ(translate("とても", [&](Nodes& n) { return top({n("とても")}); }), "very");
  EXPECT_EQ(translate("少し", [&](Nodes& n) { return top({n("少し")}); }), "a little");
  EXPECT_EQ(translate("少し水", [&](Nodes& n) { return phrase(n, "水", {"少し"}); }), "a little water");
}

// An adverb of the adjective goes in front of it, inside its group.
TEST_F(NounPhraseTest, AdverbOfAnAdjective) {
  EXPECT_EQ(translate("とても赤い車", [&](Nodes& n) {
              PrsNode* red = n("赤い");
              choose(red);
              modify(red, n("とても"));
              return phrase(n, "車", {"赤い"});
            }),
            "a very red car");
}

}  // namespace

// A dictionary gloss of an ending or a bound form is no English word: it
// gives an empty text. Words that merely start with a hyphen or dots in
// other ways keep their text.
TEST(WordTextTest, GlossesOfBoundFormsGiveNoWord) {
  genTextReset();
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"-ish", ""}, {"...-ing", ""}, {"...", ""}, {"-ness", ""},
      {"-L", "-L"}, {"--", "--"}, {"e-mail", "e-mail"}, {"book", "book"},
  };
  for (const Case& c : cases) {
    EnglishWordInfo info{};
    info.text = c.text;
    const char* got = genNpWordText(nullptr, &info);
    ASSERT_NE(got, nullptr) << c.text;
    EXPECT_STREQ(got, c.expected) << c.text;
  }
}
