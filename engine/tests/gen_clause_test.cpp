// Clauses and sentences from hand-built analyses of real sentences: subject,
// verb and complements from the predicate's chosen equivalent, supplied
// subjects and objects under the translation options, subordinate and
// coordinate clauses with their connectives, several top-level pieces,
// bracketed insertions and end punctuation; through genGenerate and word
// output.
#include <gtest/gtest.h>

#include <string>

#include "gen_test_support.h"

using namespace gentest;

namespace {

class ClauseTest : public GenFixture {
 protected:
  // 本を読む。 with the given subject filler (or none).
  std::string readBook(const char* text, const char* subject) {
    return translate(text, [=, this](Nodes& n) {
      PrsNode* read = n("読む");
      if (subject) fill(read, 0, n(subject));
      fill(read, 1, n("本を", 16));
      return top({read, n("。")});
    });
  }
};

TEST_F(ClauseTest, SimpleSentences) {
  EXPECT_EQ(translate("私は学生です。",
                      [&](Nodes& n) {
                        PrsNode* be = n("です");
                        fill(be, 0, n("私は"));
                        fill(be, 1, n("学生"));
                        return top({be, n("。")});
                      }),
            "I am a student .");
  EXPECT_EQ(translate("彼は学生です。",
                      [&](Nodes& n) {
                        PrsNode* be = n("です");
                        fill(be, 0, n("彼は"));
                        fill(be, 1, n("学生"));
                        return top({be, n("。")});
                      }),
            "he is a student .");
  EXPECT_EQ(translate("山が美しい。",
                      [&](Nodes& n) {
                        PrsNode* fine = n("美しい");
                        fill(fine, 0, n("山が"));
                        return top({fine, n("。")});
                      }),
            "the mountain is beautiful .");
  // The equivalent "it darken" takes its subject from the dictionary.
  EXPECT_EQ(translate("日が暮れる。",
                      [&](Nodes& n) {
                        PrsNode* dark = n("暮れる");
                        fill(dark, 0, n("日が"));
                        return top({dark, n("。")});
                      }),
            "it darkens .");
}

TEST_F(ClauseTest, TransitiveClauseWithSubjectAndObject) {
  EXPECT_EQ(readBook("私は本を読む。", "私は"), "I read a book .");
  EXPECT_EQ(readBook("彼は本を読む。", "彼は"), "he reads a book .");
  // A slot with its own preposition: 帰る is "return to".
  EXPECT_EQ(translate("私は家に帰る。",
                      [&](Nodes& n) {
                        PrsNode* go = n("帰る");
                        fill(go, 0, n("私は"));
                        fill(go, 1, n("家に", 16));
                        return top({go, n("。")});
                      }),
            "I return to a house .");
}

TEST_F(ClauseTest, ChosenTranslationOfTheSense) {
  // 持つ: "have" first, "hold" second.
  EXPECT_EQ(translate("私は本を持つ。",
                      [&](Nodes& n) {
                        PrsNode* hold = n("持つ");
                        choose(hold, 0, 1);
                        fill(hold, 0, n("私は"));
                        fill(hold, 1, n("本を", 16));
                        return top({hold, n("。")});
                      }),
            "I hold a book .");
}

// A missing subject of a human slot is the default subject option.
TEST_F(ClauseTest, SuppliedSubjectsUnderTheOptions) {
  struct Case {
    const char* list;
    int entry;
    int mode;
    const char* expected;
  } cases[] = {
      {nullptr, 0, 1, "I read a book ."},
      {"I,we,you", 1, 1, "we read a book ."},
      {"I,we,he", 2, 1, "he reads a book ."},
      {"I,we,Mr. Smith", 2, 1, "Mr. Smith reads a book ."},  // not a table pronoun: third singular
      {nullptr, 0, 4, "read a book ."},                        // left out, agreeing with "I"
      {nullptr, 0, 6, "reads a book ."},                       // left out, third person singular
  };
  for (const Case& c : cases) {
    optReset();
    if (c.list) optSetSubjects(c.entry, c.list);
    optSetSubjectMode(c.mode);
    EXPECT_EQ(readBook("本を読む。", nullptr), c.expected) << (c.list ? c.list : "default") << " mode " << c.mode;
  }
}

// A per-translation override forces one listed subject.
TEST_F(ClauseTest, SubjectOverrideOfOneTranslation) {
  optSetSubjects(0, "I,they");
  optApplyOverride(2);
  EXPECT_EQ(readBook("本を読む。", nullptr), "they read a book .");
  optApplyOverride(-1);
  EXPECT_EQ(readBook("本を読む。", nullptr), "I read a book .");
}

TEST_F(ClauseTest, SuppliedObjects) {
  auto alone = [&](const char* verb) {
    std::string text = std::string("私は") + verb + "。";
    return translate(text, [=, this](Nodes& n) {
      PrsNode* v = n(verb);
      fill(v, 0, n("私は"));
      return top({v, n("。")});
    });
  };
  EXPECT_EQ(alone("読む"), "I read it .");   // a thing: the object option
  EXPECT_EQ(alone("会う"), "I meet you .");  // a person: "you"
  optSetObjects(1, "it,them");
  EXPECT_EQ(alone("読む"), "I read them .");
  // An optional slot gets nothing.
  EXPECT_EQ(alone("帰る"), "I return .");
}

// Questions invert: "do" for other verbs, "be" moves in front.
TEST_F(ClauseTest, QuestionWithInversion) {
  auto isQuestion = [](const PrsNode* x) { return x->relationType == 5; };
  EXPECT_EQ(translate("彼は本を読みますか？",
                      [&](Nodes& n) {
                        PrsNode* read = n.where("読みますか", isQuestion);
                        fill(read, 0, n("彼は"));
                        fill(read, 1, n("本を", 16));
                        return top({read, n("？")});
                      }),
            "does he read a book ?");
  EXPECT_EQ(translate("彼は学生ですか？",
                      [&](Nodes& n) {
                        PrsNode* be = n.where("ですか", isQuestion);
                        fill(be, 0, n("彼は"));
                        fill(be, 1, n("学生"));
                        return top({be, n("？")});
                      }),
            "is he a student ?");
}

TEST_F(ClauseTest, NegationAndRequest) {
  EXPECT_EQ(translate("彼は本を読まない。",
                      [&](Nodes& n) {
                        PrsNode* read = n("読まない");
                        fill(read, 0, n("彼は"));
                        fill(read, 1, n("本を", 16));
                        return top({read, n("。")});
                      }),
            "he does not read a book .");
  // A request has no subject.
  EXPECT_EQ(translate("本を読んでください。",
                      [&](Nodes& n) {
                        PrsNode* read = n.starting("読んで");
                        fill(read, 1, n("本を", 16));
                        return top({read, n("。")});
                      }),
            "please read the book .");
}

// A passive clause: the が/は complement becomes the subject, the old
// subject's phrase goes after the complements; a missing agent is dropped.
TEST_F(ClauseTest, PassiveClause) {
  EXPECT_EQ(translate("本は彼に読まれた。",
                      [&](Nodes& n) {
                        PrsNode* read = n.starting("読まれ");
                        read->builderFlags |= 0x4;
                        fill(read, 0, n("彼に", 16));
                        fill(read, 1, n("本は"));
                        return top({read, n("。")});
                      }),
            "the book was read by him .");
  EXPECT_EQ(translate("本が読まれた。",
                      [&](Nodes& n) {
                        PrsNode* read = n.starting("読まれ");
                        read->builderFlags |= 0x4;
                        fill(read, 1, n("本が"));
                        return top({read, n("。")});
                      }),
            "the book was read .");
}

// A nested clause without a subject repeats the enclosing clause's subject.
TEST_F(ClauseTest, NestedClauseInheritsTheSubject) {
  EXPECT_EQ(translate("彼は本を読んだから、家に帰る。",
                      [&](Nodes& n) {
                        PrsNode* sub = n.where("読んだから、", [](const PrsNode* x) { return x->conjunctiveWord != 0; });
                        fill(sub, 1, n("本を", 16));
                        PrsNode* main = n("帰る");
                        fill(main, 0, n("彼は"));
                        fill(main, 1, n("家に", 16));
                        modify(main, sub);
                        return top({main, n("。")});
                      }),
            "because he read a book , he returns to a house .");
}

TEST_F(ClauseTest, ThreeSlotsInTheEquivalentsOrder) {
  // あげる: "$1 give $3 to $2".
  EXPECT_EQ(translate("私は彼に本をあげる。",
                      [&](Nodes& n) {
                        PrsNode* give = n("あげる");
                        fill(give, 0, n("私は"));
                        fill(give, 1, n("彼に", 16));
                        fill(give, 2, n("本を", 16));
                        return top({give, n("。")});
                      }),
            "I give a book to him .");
}

// A noun phrase standing alone is a headline: no indefinite article.
TEST_F(ClauseTest, NounPieceAtTopLevel) {
  EXPECT_EQ(translate("学生。", [&](Nodes& n) { return top({n("学生"), n("。")}); }), "student .");
}

// A copula with nothing to equate its one filler with makes a headline of
// the filler, not "a student is it" or "a student is".
TEST_F(ClauseTest, LoneCopulaFillerIsAHeadline) {
  EXPECT_EQ(translate("学生。",
                      [&](Nodes& n) {
                        PrsNode* be = n.where("", [](const PrsNode* x) { return x->phrase.cls == 34; });
                        fill(be, 0, n("学生"));
                        return top({be, n("。")});
                      }),
            "student .");
  EXPECT_EQ(translate("学生です。",
                      [&](Nodes& n) {
                        PrsNode* be = n("です");
                        fill(be, 0, n("学生"));
                        return top({be, n("。")});
                      }),
            "student .");
}

TEST_F(ClauseTest, FreePlacePhrase) {
  EXPECT_EQ(translate("私は図書館で本を読む。",
                      [&](Nodes& n) {
                        PrsNode* read = n("読む");
                        fill(read, 0, n("私は"));
                        fill(read, 1, n("本を", 16));
                        modify(read, n("図書館で"));
                        return top({read, n("。")});
                      }),
            "I read a book at a library .");
}

// A first free phrase followed by "、" goes in front of the subject with a
// comma after it (none before it at the start of the clause).
TEST_F(ClauseTest, LeadingPhraseWithComma) {
  EXPECT_EQ(translate("昨日、私は本を読む。",
                      [&](Nodes& n) {
                        PrsNode* read = n("読む");
                        fill(read, 0, n("私は"));
                        fill(read, 1, n("本を", 16));
                        modify(read, n.where("昨日、", [](const PrsNode* x) { return x->punctuationCode == 0xC01; }));
                        return top({read, n("。")});
                      }),
            "yesterday , I read a book .");
}

// A より phrase makes the complement comparative.
TEST_F(ClauseTest, ComparisonWithYori) {
  EXPECT_EQ(translate("彼は私より若い。",
                      [&](Nodes& n) {
                        PrsNode* young = n("若い");
                        fill(young, 0, n("彼は"));
                        modify(young, n("私より"));
                        return top({young, n("。")});
                      }),
            "he is younger than me .");
}

TEST_F(ClauseTest, FreeTimePhrase) {
  EXPECT_EQ(translate("今日私は本を読む。",
                      [&](Nodes& n) {
                        PrsNode* read = n("読む");
                        fill(read, 0, n("私は"));
                        fill(read, 1, n("本を", 16));
                        modify(read, n("今日"));
                        return top({read, n("。")});
                      }),
            "I read a book today .");
}

// Subordinate clauses take their connective from the conjunctive word and
// stand before the main clause with a comma.
TEST_F(ClauseTest, SubordinateClauseWithItsConnective) {
  struct Case {
    const char* text;
    const char* clause;
    int conjunctive;
    const char* verb;
    const char* place;
    const char* expected;
  } cases[] = {
      {"雨が降ったから、家に帰る。", "降ったから、", 0x523, "帰る", "家に", "because rain fell , I return to a house ."},
      {"雨が降っても、学校に行く。", "降っても、", 0x524, "行く", "学校に", "even if rain falls , I go to a school ."},
      {"雨が降ったら、家に帰る。", "降ったら、", 0x503, "帰る", "家に", "if rain fell , I return to a house ."},
  };
  for (const Case& c : cases) {
    std::string got = translate(c.text, [&](Nodes& n) {
      PrsNode* sub = n.where(c.clause, [&](const PrsNode* x) { return x->conjunctiveWord == c.conjunctive; });
      fill(sub, 0, n("雨が"));
      PrsNode* main = n(c.verb);
      fill(main, 1, n(c.place, 16));
      modify(main, sub);
      return top({main, n("。")});
    });
    EXPECT_EQ(got, c.expected) << c.clause;
  }
}

// Coordinate clauses: the first clause goes first, its row's word after it.
TEST_F(ClauseTest, CoordinationOfClauses) {
  auto run = [&](int relationFlags, const char* mainSubject) {
    return translate("彼は本を読み、私は手紙を書く。", [=, this](Nodes& n) {
      PrsNode* first = n.where("読み、", [](const PrsNode* x) { return x->phrase.cls == 33 && x->punctuationCode == 0xC01; });
      first->relationFlags |= relationFlags;
      fill(first, 0, n("彼は"));
      fill(first, 1, n("本を", 16));
      PrsNode* write = n("書く");
      if (mainSubject) fill(write, 0, n(mainSubject));
      fill(write, 1, n("手紙を"));
      modify(write, first);
      return top({write, n("。")});
    });
  };
  // Clauses with subjects of their own keep a comma before the word.
  EXPECT_EQ(run(0x80, "私は"), "he reads a book , and I write a letter .");
  EXPECT_EQ(run(0, "私は"), "he reads a book , I write a letter .");
  // Without a subject of its own the second clause shares the first one's.
  EXPECT_EQ(run(0x80, nullptr), "he reads a book and writes a letter .");
}

// Unconnected pieces are separated by a comma; a connective word joins them
// without one.
TEST_F(ClauseTest, TopLevelPiecesAndTheirSeparator) {
  EXPECT_EQ(translate("本を読む。手紙を書く。",
                      [&](Nodes& n) {
                        PrsNode* a = n("読む");
                        fill(a, 1, n("本を", 16));
                        PrsNode* b = n("書く");
                        fill(b, 1, n("手紙を"));
                        return top({a, b, n("。")});
                      }),
            "I read a book , I write a letter .");
  // A coordinate connective prints its word after the first piece.
  EXPECT_EQ(translate("本を読み、手紙を書く。",
                      [&](Nodes& n) {
                        PrsNode* a = n.where("読み、", [](const PrsNode* x) { return x->phrase.cls == 33; });
                        a->relationFlags |= 0x80;
                        fill(a, 1, n("本を", 16));
                        PrsNode* b = n("書く");
                        fill(b, 1, n("手紙を"));
                        return top({a, b, n("。")});
                      }),
            "I read a book and I write a letter .");
}

TEST_F(ClauseTest, EndPunctuation) {
  auto ending = [&](const char* text, const char* mark) {
    return translate(text, [=, this](Nodes& n) {
      PrsNode* read = n("読む");
      fill(read, 0, n("私は"));
      fill(read, 1, n("本を", 16));
      return mark ? top({read, n(mark)}) : top({read});
    });
  };
  EXPECT_EQ(ending("私は本を読む！", "！"), "I read a book !");
  EXPECT_EQ(ending("私は本を読む？", "？"), "I read a book ?");
  EXPECT_EQ(ending("私は本を読む", nullptr), "I read a book");
}

// A bracketed insertion chained to the predicate follows its sentence.
TEST_F(ClauseTest, BracketedInsertion) {
  EXPECT_EQ(translate("私は本を読む。新聞",
                      [&](Nodes& n) {
                        PrsNode* read = n("読む");
                        fill(read, 0, n("私は"));
                        fill(read, 1, n("本を", 16));
                        PrsNode* inserted = n("新聞");
                        choose(inserted);
                        inserted->markLevel = 9;
                        read->continuation = inserted;
                        return top({read, n("。")});
                      }),
            "I read a book ( a newspaper ) .");
  // A rerun over the same analysis (as after a word choice) gives the same.
  ASSERT_NE(analysis_, nullptr);
  TrnResult* again = outBuildResult(genGenerate(analysis_), 0);
  ASSERT_NE(again, nullptr);
  results_.push_back(again);
  EXPECT_EQ(joined(again), "I read a book ( a newspaper ) .");
}

// An embedded part prints its own text in place of the clause.
TEST_F(ClauseTest, EmbeddedPartPrintsItsText) {
  EXPECT_EQ(translate("私は本を読む。",
                      [&](Nodes& n) {
                        PrsNode* read = n("読む");
                        static char part[] = "PART";
                        read->partText = part;
                        return top({read, n("。")});
                      }),
            "PART .");
}

// The English words of a caller's range mark are flagged first and last
// (printed as quotes); at the end of the sentence the end mark stands in for
// the last word.
TEST_F(ClauseTest, RangeMarksReachTheWords) {
  struct Case {
    short start, end;
    const char* expected;
    const char* flagged;
  } cases[] = {
      {0, 3, "\"I\" read a book .", "I<> "},
      {4, 7, "I read \"a book .\"", "a< .> "},
  };
  for (const Case& c : cases) {
    common::RangeMarks marks;
    marks.add(common::RangeMark{1, c.start, c.end});
    std::string got = translate(
        "私は本を読む。",
        [&](Nodes& n) {
          PrsNode* read = n("読む");
          fill(read, 0, n("私は"));
          fill(read, 1, n("本を", 16));
          return top({read, n("。")});
        },
        0, &marks);
    EXPECT_EQ(got, c.expected);
    ASSERT_NE(last_, nullptr);
    std::string flagged;
    for (int i = 0; i < last_->wordCount; ++i) {
      const GenNode* e = last_->words[i].englishNode;
      if (!e || !(e->flags & 0x3)) continue;
      flagged += std::string(e->text) + ((e->flags & 0x1) ? "<" : "") + ((e->flags & 0x2) ? ">" : "") + " ";
    }
    EXPECT_EQ(flagged, c.flagged) << c.expected;
  }
}

// An adverb goes where its English word's adverb position says.
TEST_F(ClauseTest, AdverbPlacement) {
  struct Case {
    short position;
    const char* expected;
  } cases[] = {
      {0, "I often read a book ."},  // no position of its own: how often goes before the verb
      {1, "I often read a book ."},
      {2, "I read often a book ."},
      {4, "often I read a book ."},
      {5, "I read a book often ."},
  };
  for (const Case& c : cases) {
    std::string got = translate("私はよく本を読む。", [&](Nodes& n) {
      PrsNode* read = n("読む");
      fill(read, 0, n("私は"));
      fill(read, 1, n("本を", 16));
      PrsNode* often = n("よく");
      modify(read, often);
      const WordTranslation* t = genChosenEquiv(often);
      if (t && t->wordCount > 0 && t->words[0].info) t->words[0].info->countability = c.position;
      return top({read, n("。")});
    });
    EXPECT_EQ(got, c.expected) << c.position;
  }
  // At the very start of the sentence it becomes the front adverbial of the
  // whole output.
  EXPECT_EQ(translate("よく私は本を読む。",
                      [&](Nodes& n) {
                        PrsNode* read = n("読む");
                        fill(read, 0, n("私は"));
                        fill(read, 1, n("本を", 16));
                        PrsNode* often = n("よく");
                        modify(read, often);
                        const WordTranslation* t = genChosenEquiv(often);
                        if (t && t->wordCount > 0 && t->words[0].info) t->words[0].info->countability = 4;
                        return top({read, n("。")});
                      }),
            "often I read a book .");
  EXPECT_EQ(gGen.frontAdverbial != nullptr, true);
  // With "be" the adverb opens the complement.
  EXPECT_EQ(translate("山がとても美しい。",
                      [&](Nodes& n) {
                        PrsNode* fine = n("美しい");
                        fill(fine, 0, n("山が"));
                        PrsNode* very = n("とても");
                        modify(fine, very);
                        const WordTranslation* t = genChosenEquiv(very);
                        if (t && t->wordCount > 0 && t->words[0].info) t->words[0].info->countability = 1;
                        return top({fine, n("。")});
                      }),
            "the mountain is very beautiful .");
}

// A fifth time phrase in one clause is dropped, and the result says so.
TEST_F(ClauseTest, CutFlagWhenTimePhrasesOverflow) {
  auto run = [&](int count) {
    return translate("今日明日昨日朝夜本を読む。", [=, this](Nodes& n) {
      PrsNode* read = n("読む");
      fill(read, 1, n("本を", 16));
      const char* times[] = {"今日", "明日", "昨日", "朝", "夜"};
      for (int i = 0; i < count; ++i) modify(read, n(times[i]));
      return top({read, n("。")});
    });
  };
  std::string four = run(4);
  EXPECT_EQ(genOutputCut(), 0) << four;
  std::string five = run(5);
  EXPECT_EQ(genOutputCut(), 1) << five;
  EXPECT_EQ(five.find("night"), std::string::npos) << five;
}

}  // namespace

// A request is addressed to the hearer: a subject filler that is no person
// is what the request is about, in the place of the object left out; a
// statement keeps it as its subject and says it with the passive.
TEST_F(ClauseTest, RequestAboutATopic) {
  EXPECT_EQ(translate("本は読んでください。",
                      [&](Nodes& n) {
                        PrsNode* read = n.starting("読んで");
                        fill(read, 0, n("本は"));
                        return top({read, n("。")});
                      }),
            "please read a book .");
  EXPECT_EQ(translate("本は読む。",
                      [&](Nodes& n) {
                        PrsNode* read = n("読む");
                        fill(read, 0, n("本は"));
                        return top({read, n("。")});
                      }),
            "the book is read .");
}
