// The lattice: cells from characters, run nodes, function words, dictionary
// words in their inflected forms, merging, parts and unknown-word rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/inf.h"
#include "mor_test_support.h"

using namespace mortest;

namespace {

class LatticeTest : public MorFixture {};

TEST_F(LatticeTest, NullTextIsRefused) {
  EXPECT_EQ(morBuildLattice(nullptr, 0, 0, nullptr, 0), -1);
  EXPECT_EQ(gMorLattice, nullptr);
}

TEST_F(LatticeTest, BosAndEosCells) {
  ASSERT_EQ(build("あい"), 0);
  ASSERT_EQ(morCellCount(), 4);
  LatticeCell* bos = morCell(0);
  LatticeCell* eos = morCell(3);
  EXPECT_EQ(bos->position, -1);
  EXPECT_EQ(bos->inText, 1u);
  EXPECT_EQ(bos->flags, CF_BOS);
  EXPECT_EQ(bos->head.cls, LC_BOS);
  EXPECT_EQ(eos->inText, 0u);
  EXPECT_EQ(eos->flags, CF_EOS);
  EXPECT_EQ(eos->head.cls, LC_EOS);
  EXPECT_EQ(morCell(2)->position, 2);
  EXPECT_EQ(morCell(4), nullptr);
}

struct ClassCase {
  const char* text;
  uint32_t cellFlags;
  int headClass;
  int unknownDegree;
};

TEST_F(LatticeTest, CharactersAreClassified) {
  const ClassCase cases[] = {
      {"あ", 0x8410, LC_UNKNOWN, 2},          {"ア", 0x8810, LC_UNKNOWN, 2},
      {"ー", 0x8C10, LC_UNKNOWN, 2},          {"漢", 0x8090, LC_UNKNOWN, 2},
      {"々", 0x8090, LC_UNKNOWN, 2},          {"Ａ", 0x8011, LC_UNKNOWN, 2},
      {"１", 0xC010, LC_UNKNOWN, 2},          {"＋", 0xC010, LC_UNKNOWN, 2},
      {"。", 0x0114, LC_SYMBOL, 0},           {"．", 0x4114, LC_SYMBOL, 0},
      {"「", 0x0014, LC_SYMBOL, 0},           {"　", 0x0012, LC_IGNORE, 0},
      {"a", 0x0008, LC_UNKNOWN, 2},           {"+", 0x0008, LC_UNKNOWN, 2},
      {"!", 0x0108, LC_SYMBOL, 0},            {"(", 0x000C, LC_SYMBOL, 0},
      {" ", 0x000A, LC_IGNORE, 0},            {"\x80", 0x0008, LC_UNKNOWN, 2},
      {"\xB1", 0x0008, LC_UNKNOWN, 2},
  };
  for (const ClassCase& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_EQ(build(c.text), 0);
    ASSERT_EQ(morCellCount(), 3);
    LatticeCell* cell = morCell(1);
    EXPECT_EQ(cell->flags, c.cellFlags);
    EXPECT_EQ(cell->head.cls, c.headClass);
    EXPECT_EQ(cell->head.unknownDegree, c.unknownDegree);
    EXPECT_EQ(cell->head.length, 1);
    EXPECT_EQ(cell->head.serial, -1);
  }
}

TEST_F(LatticeTest, SentencePunctuationGetsClassOne) {
  ASSERT_EQ(build("。"), 0);
  EXPECT_EQ(morCell(1)->head.leftClass, 1);
  EXPECT_EQ(morCell(1)->head.rightClass, 1);
}

// The user-defined rows 0xF0-0xFC are lead bytes like the rest of the code page.
TEST_F(LatticeTest, LeadBytesUpToFCMakeDoubleByteCells) {
  for (int lead = 0xF0; lead <= 0xFC; ++lead) {
    std::string s = {static_cast<char>(lead), '\x40', 'a'};
    ASSERT_EQ(build(s), 0);
    ASSERT_EQ(morCellCount(), 4) << lead;
    EXPECT_EQ(morCell(1)->byteLength, 2u);
    EXPECT_EQ(morCell(1)->ch, (lead << 8) | 0x40);
    EXPECT_EQ(morCell(2)->position, 2);
  }
}

TEST_F(LatticeTest, BrokenDoubleByteCharacters) {
  // A lead byte at the very end makes no cell.
  ASSERT_EQ(build("a\x82"), 0);
  EXPECT_EQ(morCellCount(), 3);
  // A lead byte before a byte that is no trail byte stands alone.
  ASSERT_EQ(build("\x82\x0A" "b"), 0);
  ASSERT_EQ(morCellCount(), 4);
  EXPECT_EQ(morCell(1)->byteLength, 1u);
  EXPECT_EQ(morCell(2)->ch, 'b');
}

TEST_F(LatticeTest, CrLfMakesNoCells) {
  ASSERT_EQ(build("あ\r\nい"), 0);
  ASSERT_EQ(morCellCount(), 4);
  EXPECT_EQ(morCell(1)->position, 0);
  EXPECT_EQ(morCell(2)->position, 4);
}

TEST_F(LatticeTest, SpanLengthAndLeftLimitTheText) {
  std::string t = "あいう";
  ASSERT_EQ(morBuildLattice(t.c_str(), 4, 6, nullptr, 0), 0);
  EXPECT_EQ(morCellCount(), 4);
  ASSERT_EQ(morBuildLattice(t.c_str(), 0, 6, nullptr, 0), 0);  // up to the NUL
  EXPECT_EQ(morCellCount(), 5);
  ASSERT_EQ(morBuildLattice(t.c_str(), 6, 2, nullptr, 0), 0);
  EXPECT_EQ(morCellCount(), 3);
}

struct RunCase {
  const char* text;
  int cell;
  int runLength;  // 0: no run node
};

TEST_F(LatticeTest, RunNodes) {
  const RunCase cases[] = {
      {"ABC def", 1, 7},     // the blank stays inside
      {"ABC あ", 1, 3},      // ends at the last non-blank before a double-byte cell
      {"１２．５", 1, 4},    // full-width digits and the full stop
      {"ＡＢ１あ", 1, 3},
      {"あいう", 1, 0},
      {"x+1", 1, 3},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_EQ(build(c.text), 0);
    LatticeCell* cell = morCell(c.cell);
    morExpandCell(cell, 0);
    LatticeNode* run = nullptr;
    for (LatticeNode* n : nodesOf(cell))
      if (n->cls == LC_UNKNOWN && n->flags == LN_NOT_DICT) run = n;
    if (c.runLength == 0) {
      EXPECT_EQ(run, nullptr);
    } else {
      ASSERT_NE(run, nullptr);
      EXPECT_EQ(run->length, c.runLength);
      EXPECT_EQ(run->word, nullptr);
    }
  }
}

TEST_F(LatticeTest, RunStopsAtBoundary) {
  ASSERT_EQ(build("ABCD"), 0);
  const int16_t marks[] = {2, -1};
  morMarkChars(marks);
  morExpandCell(morCell(1), 0);
  ASSERT_EQ(nodesOf(morCell(1)).size(), 1u);
  EXPECT_EQ(nodesOf(morCell(1))[0]->length, 2);
}

TEST_F(LatticeTest, FullWidthSpaceIsNeverExpanded) {
  useWords("　\t16\t0\n");
  ASSERT_EQ(build("　"), 0);
  LatticeCell* cell = morCell(1);
  EXPECT_EQ(cell->expanded, 1u);
  morExpandCell(cell, 1);
  EXPECT_TRUE(nodesOf(cell).empty());
}

TEST_F(LatticeTest, MarkCharsByPosition) {
  ASSERT_EQ(build("あいう"), 0);
  const int16_t marks[] = {0, -1};
  EXPECT_EQ(morMarkChars(marks), 0);
  EXPECT_TRUE(morCell(1)->flags & CF_BOUNDARY);
  EXPECT_FALSE(morCell(2)->flags & CF_BOUNDARY);
  EXPECT_FALSE(morCell(3)->flags & CF_BOUNDARY);
}

TEST_F(LatticeTest, VerbStemWithoutEndingMakesNoNode) {
  useWords("書\t33\t2\n");
  ASSERT_EQ(build("書"), 0);
  morExpandCell(morCell(1), 0);
  for (LatticeNode* n : nodesOf(morCell(1))) EXPECT_EQ(n->word, nullptr);
}

TEST_F(LatticeTest, PotentialFormThroughSecondLevelEnding) {
  useWords("書\t33\t2\n");
  ASSERT_EQ(build("書けるように"), 0);
  morExpandCell(morCell(1), 0);
  LatticeNode* kakeru = findNode(morCell(1), "書ける", LC_VERB);
  ASSERT_NE(kakeru, nullptr);
  EXPECT_TRUE(kakeru->flags & LN_FORMED_CAN);
  EXPECT_EQ(kakeru->infType, 1);
  EXPECT_EQ(kakeru->formBits, 0x180u);
  bool plain = false, canStem = false;
  for (LatticeNode* n : nodesOf(morCell(1))) {
    if (nodeText(n) != "書け") continue;
    if (n->formBits == 0x4600 && !(n->flags & LN_FORMED_CAN)) {
      plain = true;
      EXPECT_EQ(n->infType, 2);
      EXPECT_EQ(n->priority, 1);  // key bytes 2, less 1 for 0x4000
    }
    if (n->formBits == 0x53 && (n->flags & LN_FORMED_CAN)) canStem = true;
  }
  EXPECT_TRUE(plain);
  EXPECT_TRUE(canStem);
}

struct FormCase {
  const char* word;  // word-list line
  const char* text;
  const char* node;
  uint32_t bits;
};

TEST_F(LatticeTest, InflectedForms) {
  const FormCase cases[] = {
      {"書\t33\t2", "書かない", "書か", 0x7},
      {"書\t33\t2", "書いた", "書い", 0x10},
      {"食べ\t33\t12", "食べる", "食べる", 0x180},
      {"食べ\t33\t12", "食べた", "食べ", 0x1053},
      {"高\t34\t18", "高かった", "高かっ", 0x10},
      {"静か\t35\t19", "静かな", "静かな", 0x100},
      {"勉強\t16\t14", "勉強する", "勉強する", 0x180},
      {"勉強\t16\t14", "勉強", "勉強", 0x800},
  };
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.text);
    useWords(std::string(c.word) + "\n");
    ASSERT_EQ(build(c.text), 0);
    morExpandCell(morCell(1), 0);
    bool found = false;
    for (LatticeNode* n : nodesOf(morCell(1)))
      if (n->word && nodeText(n) == c.node && n->formBits == c.bits) found = true;
    EXPECT_TRUE(found);
  }
}

struct SahenFallbackCase {
  const char* words;  // word list
  const char* text;
  const char* node;   // expected verb node from cell 1, "" for none
  uint32_t bits;
};

// A kanji or katakana noun that the dictionary does not mark as a サ変 verb
// is also read with the サ変 endings; a marked one keeps only its own verb
// reading, a one-character or kana noun none, and a bare stem stays a noun
// except before できる and すべき, which attach to the stem itself.
TEST_F(LatticeTest, UnmarkedNounsTakeSahenEndings) {
  const SahenFallbackCase cases[] = {
      {"削除\t16\t0\n", "削除します", "削除し", 0x52},
      {"削除\t16\t0\n", "削除された", "削除さ", 0x4},
      {"削除\t16\t0\n", "削除すれば", "削除すれ", 0x200},
      {"コピー\t16\t0\n", "コピーする", "コピーする", 0x180},
      {"削除\t16\t0\n", "削除", "", 0},
      {"バインド\t16\t0\n", "バインドできない", "バインド", 0x800},
      {"削除\t16\t0\n", "削除すべきだ", "削除", 0x800},
      {"削除\t16\t0\n", "削除でした", "", 0},
      {"本\t16\t0\n", "本します", "", 0},
      {"かさ\t16\t0\n", "かさします", "", 0},
  };
  for (const SahenFallbackCase& c : cases) {
    SCOPED_TRACE(c.text);
    useWords(c.words);
    ASSERT_EQ(build(c.text), 0);
    morExpandCell(morCell(1), 0);
    int verbs = 0;
    bool found = false;
    for (LatticeNode* n : nodesOf(morCell(1))) {
      if (n->cls != LC_VERB || !n->word) continue;
      ++verbs;
      EXPECT_EQ(n->infType, 14);
      if (nodeText(n) == c.node && n->formBits == c.bits) found = true;
    }
    if (*c.node) EXPECT_TRUE(found);
    else EXPECT_EQ(verbs, 0);
  }
  // A marked word: one node per form, no second copy from the fallback, and
  // the fallback ranks below the dictionary noun of the same length.
  useWords("削除\t16\t14\n");
  ASSERT_EQ(build("削除します"), 0);
  morExpandCell(morCell(1), 0);
  int shi = 0;
  for (LatticeNode* n : nodesOf(morCell(1)))
    if (nodeText(n) == "削除し") ++shi;
  EXPECT_EQ(shi, 1);
}

TEST_F(LatticeTest, OneCharacterSahenVerbReadsItsOwnTable) {
  useWords("す\t33\t16\n");
  ASSERT_EQ(build("する"), 0);
  morExpandCell(morCell(1), 0);
  LatticeNode* suru = findNode(morCell(1), "する", LC_VERB);
  ASSERT_NE(suru, nullptr);
  EXPECT_EQ(suru->formBits, 0x180u);  // table 37
  EXPECT_EQ(suru->infType, 16);       // the node keeps the word's own type
}

TEST_F(LatticeTest, EqualReadingsAreMerged) {
  useWords("橋\t16\t0\t18\n橋\t16\t0\t19\n");
  ASSERT_EQ(build("橋"), 0);
  morExpandCell(morCell(1), 0);
  int withWord = 0;
  for (LatticeNode* n : nodesOf(morCell(1)))
    if (n->word) {
      ++withWord;
      EXPECT_EQ(n->mergedWords, 1);
      const MorListWord* w = morListWordOf(n->word);
      ASSERT_NE(w->chained, nullptr);
      EXPECT_EQ(w->chained->slot, 19);
    }
  EXPECT_EQ(withWord, 1);
}

// Words of one reading are inflected each through its own ending table,
// however many of them the dictionary yields at the cell; a second record of
// the same reading and type merges into the first one's nodes.
TEST_F(LatticeTest, WordsOfOneReadingTakeTheirOwnEndings) {
  useWords("書\t33\t2\t18\n書\t33\t12\t18\n書\t16\t0\t18\n書\t33\t2\t19\n");
  ASSERT_EQ(build("書けるように"), 0);
  morExpandCell(morCell(1), 0);
  struct Expected {
    const char* text;
    int infType;
    uint32_t bits;
    bool can;
  };
  const Expected expected[] = {
      {"書け", 2, 0x4600, false},  // type 2: け, then the second-level る and its end row
      {"書ける", 1, 0x180, true},
      {"書け", 1, 0x53, true},
      {"書", 12, 0x1053, false},   // type 12: no ending matches, the bare stem
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.text);
    int found = 0;
    for (LatticeNode* n : nodesOf(morCell(1)))
      if (n->word && nodeText(n) == e.text && n->infType == e.infType && n->formBits == e.bits &&
          ((n->flags & LN_FORMED_CAN) != 0) == e.can) {
        ++found;
        if (e.infType != 12) {
          EXPECT_EQ(n->mergedWords, 1);  // both type-2 records
        }
      }
    EXPECT_EQ(found, 1);
  }
  EXPECT_NE(findNode(morCell(1), "書", LC_NOUN), nullptr);
  int verbs = 0;
  for (LatticeNode* n : nodesOf(morCell(1))) verbs += n->word && n->cls == LC_VERB;
  EXPECT_EQ(verbs, 4);
}

TEST_F(LatticeTest, DifferentClassesAreNotMerged) {
  useWords("橋\t16\t0\n橋\t48\t0\n");
  ASSERT_EQ(build("橋"), 0);
  morExpandCell(morCell(1), 0);
  int withWord = 0;
  for (LatticeNode* n : nodesOf(morCell(1))) withWord += n->word != nullptr;
  EXPECT_EQ(withWord, 2);
}

TEST_F(LatticeTest, NodesAreOrderedLongestFirstThenByPriority) {
  useWords("東\t16\t0\n東京\t16\t0\n東京都\t16\t0\n");
  ASSERT_EQ(build("東京都"), 0);
  morExpandCell(morCell(1), 0);
  auto v = nodesOf(morCell(1));
  ASSERT_GE(v.size(), 3u);
  for (size_t i = 1; i < v.size(); ++i) EXPECT_GE(v[i - 1]->length, v[i]->length);
  EXPECT_EQ(nodeText(v[0]), "東京都");
}

// A number written in digits leads the nodes of its length ahead of a
// dictionary word of the same text; written in kanji, the word keeps its
// place before the expression.
TEST_F(LatticeTest, NumberInDigitsLeadsTheWordsOfItsLength) {
  useWords("３時\t16\t0\n3時\t16\t0\n三時\t16\t0\n");
  struct Case {
    const char* text;
    bool numericFirst;
  };
  const Case cases[] = {{"３時に", true}, {"3時に", true}, {"三時に", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_EQ(build(c.text), 0);
    morExpandCell(morCell(1), 1);
    std::vector<LatticeNode*> two;
    for (LatticeNode* n : nodesOf(morCell(1)))
      if (n->length == 2) two.push_back(n);
    ASSERT_GE(two.size(), 2u);
    bool numeric = false, word = false;
    for (LatticeNode* n : two) {
      numeric = numeric || (n->flags & LN_NUMERIC);
      word = word || n->word;
    }
    ASSERT_TRUE(numeric && word);
    EXPECT_EQ((two[0]->flags & LN_NUMERIC) != 0, c.numericFirst);
    EXPECT_EQ(two[0]->word == nullptr, c.numericFirst);
  }
}

TEST_F(LatticeTest, FunctionWordsAreOffered) {
  ASSERT_EQ(build("が"), 0);
  morExpandCell(morCell(1), 0);
  LatticeNode* ga = nullptr;
  for (LatticeNode* n : nodesOf(morCell(1)))
    if (n->cls == LC_FUNC && (n->attr & 0xFFFF) == 0x101) ga = n;
  ASSERT_NE(ga, nullptr);
  EXPECT_TRUE(ga->flags & LN_PACKED_CLASSES);
  EXPECT_EQ(ga->priority, 2);
}

TEST_F(LatticeTest, ClassRemap) {
  static const PosRemapRow remap[] = {{195, 193, 511, 61, 76}, {196, 193, 2559, 62, 7}, {0, 0, 0, 0, 0}};
  morSetPosRemap(remap);
  useWords("ぞえ\t195\t0\n");
  ASSERT_EQ(build("ぞえ"), 0);
  morExpandCell(morCell(1), 0);
  LatticeNode* n = findNode(morCell(1), "ぞえ", LC_FUNC);
  ASSERT_NE(n, nullptr);
  EXPECT_TRUE(n->flags & LN_PACKED_CLASSES);
  EXPECT_EQ(n->leftClass, 76);
  EXPECT_EQ(n->rightClass, 61);
  EXPECT_EQ(n->attr, 511u);
  morSetPosRemap(nullptr);
}

TEST_F(LatticeTest, CategoryCodedWordsFollowTheExpandFlag) {
  useWords("山田\t-1\t0\n");
  ASSERT_EQ(build("山田"), 0);
  morExpandCell(morCell(1), 0);
  ASSERT_NE(morCell(1)->categoryWords, nullptr);
  for (LatticeNode* n : nodesOf(morCell(1))) EXPECT_EQ(n->word, nullptr);
  EXPECT_EQ(morSetExpandFlag(0), 1);
  ASSERT_EQ(build("山田"), 0);
  morExpandCell(morCell(1), 0);
  EXPECT_EQ(morCell(1)->categoryWords, nullptr);
  EXPECT_EQ(morSetExpandFlag(1), 0);
}

// A damaged inflection type is reported and the word left out; the process goes on.
TEST_F(LatticeTest, InflectionTypeAbove42IsAStatus) {
  useWords("書\t33\t43\n書\t33\t2\n");
  ASSERT_EQ(build("書く"), 0);
  morExpandCell(morCell(1), 0);
  EXPECT_EQ(morLatticeStatus(), INF_ERR_BAD_TYPE);
  EXPECT_NE(findNode(morCell(1), "書く", LC_VERB), nullptr);
  ASSERT_EQ(build("書く"), 0);
  EXPECT_EQ(morLatticeStatus(), 0);
}

TEST_F(LatticeTest, UnknownWordRules) {
  struct Case {
    const char* text;
    const char* node;
    int cls;
    int infType;
    uint32_t trim;
  };
  const Case cases[] = {
      {"テストする", "テストする", LC_VERB, 14, 2},
      {"検証した", "検証し", LC_VERB, 14, 1},
      {"検証させ", "検証さ", LC_VERB, 14, 1},
      {"酷かった", "酷かっ", LC_ADJ, 18, 2},  // back 1: た is not part of the node
      {"走る", "走る", LC_VERB, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_EQ(build(c.text), 0);
    morExpandCell(morCell(1), 0);
    LatticeNode* found = nullptr;
    for (LatticeNode* u = morUnknownRuleNodes(morCell(1)); u; u = u->next)
      if (nodeText(u) == c.node && u->cls == c.cls && u->infType == c.infType) found = u;
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->infType, c.infType);
    EXPECT_EQ(found->trim, c.trim);
    EXPECT_TRUE(found->flags & LN_NOT_DICT);
  }
}

TEST_F(LatticeTest, KatakanaRunsTakeOnlyTheSuruRules) {
  ASSERT_EQ(build("テストい"), 0);
  LatticeNode* u = morUnknownRuleNodes(morCell(1));
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->cls, LC_NOUN);
  EXPECT_EQ(u->length, 3);
  EXPECT_EQ(u->next, nullptr);  // い (adjective) is not offered after katakana
  ASSERT_EQ(build("あい"), 0);
  EXPECT_EQ(morUnknownRuleNodes(morCell(1)), nullptr);  // hiragana has no unknown-word nodes
}

TEST_F(LatticeTest, PartsAndTheirRefusals) {
  ASSERT_EQ(build("あいうえお"), 0);
  MorphEndInfo info{LC_VERB, 2, 0, 5, 0x180};
  int obj = 0;
  EXPECT_EQ(morSetStep(2, 4, &obj, &info), 0);  // い う
  LatticeCell* c = morCell(2);
  ASSERT_NE(c->stepNode, nullptr);
  EXPECT_EQ(c->stepNode->cls, LC_VERB);
  EXPECT_EQ(c->stepNode->length, 2);
  EXPECT_EQ(c->stepNode->partObject, &obj);
  EXPECT_TRUE(c->flags & CF_BOUNDARY);
  EXPECT_TRUE(morCell(4)->flags & CF_BOUNDARY);
  EXPECT_EQ(morCell(3)->stepId, 1u);
  EXPECT_EQ(morSetStep(4, 2, &obj, &info), -1);   // overlaps the part
  EXPECT_EQ(morSetStep(6, 0, &obj, &info), -1);   // no length
  EXPECT_EQ(morSetStep(8, 4, &obj, &info), -1);   // ends after the span
  EXPECT_EQ(morSetStep(20, 2, &obj, &info), -1);  // no cell there
  EXPECT_EQ(morSetStep(6, 3, &obj, &info), -1);   // ends inside a character
  EXPECT_EQ(morSetStep(6, 2, &obj, &info), 0);
  EXPECT_EQ(gMorLattice->stepCount, 2u);
}

TEST_F(LatticeTest, ForcedSpan) {
  ASSERT_EQ(build("あいう"), 0);
  EXPECT_EQ(morForceSpan(0, 0, 16), -1);
  EXPECT_EQ(morForceSpan(0, 8, 16), -1);
  EXPECT_EQ(morForceSpan(0, 6, 16), 0);
  LatticeNode* n = morCell(1)->stepNode;
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->length, 3);
  EXPECT_EQ(n->cls, 16);
  EXPECT_EQ(n->flags, LN_NOT_DICT);
}

TEST_F(LatticeTest, ArenaKeepsUpWithLongText) {
  std::string t;
  for (int i = 0; i < 100; ++i) t += "ABC 漢字かな、";
  ASSERT_EQ(build(t), 0);
  for (int i = 0; i < morCellCount(); ++i) morExpandCell(morCell(i), 1);
  SUCCEED();
}

}  // namespace

// A numeric expression ends at a boundary or part set after the lattice's
// windows were first read (another cell's numbers were built before).
TEST_F(LatticeTest, NumericWindowEndsAtLaterBoundary) {
  auto longestNumeric = [](LatticeCell* cell) {
    int longest = 0;
    for (LatticeNode* n : nodesOf(cell))
      if ((n->flags & LN_NUMERIC) && n->length > longest) longest = n->length;
    return longest;
  };
  ASSERT_EQ(build("3時間に"), 0);
  morExpandCell(morCell(1), 1);
  ASSERT_EQ(longestNumeric(morCell(1)), 3);  // 3時間

  const int16_t marks[] = {3, -1};  // 間
  ASSERT_EQ(build("3時間に"), 0);
  morExpandCell(morCell(2), 1);
  morMarkChars(marks);
  morExpandCell(morCell(1), 1);
  EXPECT_EQ(longestNumeric(morCell(1)), 2);

  int part = 0;
  ASSERT_EQ(build("3時間に"), 0);
  morExpandCell(morCell(2), 1);
  ASSERT_EQ(morSetStep(3, 2, &part, nullptr), 0);
  morExpandCell(morCell(1), 1);
  EXPECT_EQ(longestNumeric(morCell(1)), 2);
}
