// Connection classes and the connection test between two lattice nodes.
#include <gtest/gtest.h>

#include <vector>

#include "engine/inf_conn.h"
#include "inf_test_support.h"

namespace {

using inftest::funcNode;
using inftest::wordNode;

// A missing record is reported with EXPECT, as ASSERT cannot be used in a function that returns a
// value. The null still goes back to the caller, so fw has to check for it.
const FuncWordRec* rec(const char* text, unsigned code) {
  const FuncWordRec* r = inftest::findRec(text, code);
  EXPECT_NE(r, nullptr) << text;
  return r;
}

// Common nodes.
LatticeNode fw(const char* text, unsigned code, uint32_t form = 0) {
  const FuncWordRec* r = rec(text, code);
  return r ? funcNode(r, form) : LatticeNode{};
}
LatticeNode noun() { return wordNode(LC_NOUN, 0, 0); }
// The type selects the inflection pattern and the bits say which forms the spelling can stand for:
// verb(2, 0x40) is 書き as 連用形, verb(2, 0x180) is 書く as both 終止形 and 連体形.
LatticeNode verb(int16_t type, uint32_t form) { return wordNode(LC_VERB, type, form); }
LatticeNode eos() { return wordNode(LC_EOS, 0, 0); }

// The left class is the matrix row used when the node comes first in a pair, the right class the
// column used when it comes second. A left class of 0 means that the node connects through its
// inflected forms instead.
struct ClassCase {
  uint16_t cls;
  int16_t type;
  uint32_t form;
  uint32_t flags;
  uint16_t left, right;
};

TEST(MorSetConnClassTest, ClassesByNodeKind) {
  // Type and forms can change the row of one word class: a verb without them gets 19, a type 14
  // verb in form 0x800 gets 4, and the same type in 0x180 gets 0. The right class stays 5 in all
  // three.
  const ClassCase cases[] = {
      {LC_NOUN, 0, 0, 0, 3, 3},          {LC_PRONOUN, 0, 0, 0, 3, 4},
      {23, 0, 0, 0, 4, 5},               {LC_VERB, 0, 0, 0, 19, 5},
      {LC_VERB, 14, 0x800, 0, 4, 5},     {LC_VERB, 14, 0x180, 0, 0, 5},
      {LC_VERB, 2, 0x40, 0, 0, 5},       {LC_ADJ, 0, 0, 0, 7, 5},
      {LC_ADJ, 18, 0x180, 0, 0, 5},      {LC_ADJNOUN, 19, 0x80, 0, 0, 5},
      {LC_ADVERB, 0, 0, 0, 6, 5},        {LC_BOS, 0, 0, 0, 1, 1},
      {LC_EOS, 0, 0, 0, 1, 1},           {LC_SYMBOL, 0, 0, LN_SENT_PUNCT, 1, 1},
      {LC_SYMBOL, 0, 0, LN_SYM_CLASS2, 2, 2}, {LC_SYMBOL, 0, 0, 0, 3, 2},
      {LC_UNKNOWN, 0, 0, 0x8000, 3, 3},  {LC_IGNORE, 0, 0, 0, 3, 3},
      {LC_FUNC, 0, 0, 0, 0, 5},          {96, 0, 0, 0, 3, 3},
  };
  for (const ClassCase& c : cases) {
    // startCell is left unset, so the symbols here are classed by their flags alone; the tests
    // that follow give the node real text.
    LatticeNode n{};
    n.cls = c.cls;
    n.length = 2;
    n.infType = c.type;
    n.formBits = c.form;
    n.flags = c.flags;
    morSetConnClass(&n);
    EXPECT_EQ(n.leftClass, c.left) << "class " << c.cls << " type " << c.type;
    EXPECT_EQ(n.rightClass, c.right) << "class " << c.cls << " type " << c.type;
  }
}

TEST(MorSetConnClassTest, OpeningQuoteIsClassTwoThree) {
  // The node points into these cells, so they must live as long as it is used.
  inftest::Cells cells("「");
  LatticeNode n{};
  n.cls = LC_SYMBOL;
  n.length = 1;
  n.startCell = const_cast<LatticeCell*>(cells.first());
  morSetConnClass(&n);
  EXPECT_EQ(n.leftClass, 2);
  // As a follower 「 counts as column 3, like a noun, while the brackets in the next test get
  // column 2.
  EXPECT_EQ(n.rightClass, 3);
}

// Symbols may follow any word (class-2 right class); opening parentheses
// open like 「, closing ones and other symbols are noun-like for what follows.
TEST(MorSetConnClassTest, SymbolsFollowAnyWord) {
  const struct {
    const char* text;
    int left, right;
  } cases[] = {{"（", 2, 2}, {"【", 2, 2}, {"［", 2, 2}, {"）", 3, 2}, {"：", 3, 2}, {"／", 3, 2}};
  for (const auto& c : cases) {
    inftest::Cells cells(c.text);
    LatticeNode n{};
    n.cls = LC_SYMBOL;
    n.length = 1;
    n.startCell = const_cast<LatticeCell*>(cells.first());
    morSetConnClass(&n);
    EXPECT_EQ(n.leftClass, c.left) << c.text;
    EXPECT_EQ(n.rightClass, c.right) << c.text;
  }
}

TEST(MorSetConnClassTest, FunctionWordClassesComeFromTheAttributeWord) {
  // fw returns the node with its classes already set, so the test does not call morSetConnClass
  // for it. The packed row and column have been taken out of the attribute word by then.
  LatticeNode ga = fw("が", 0x101);
  EXPECT_EQ(ga.leftClass, R_GA_WO);
  EXPECT_EQ(ga.rightClass, K_CASE);
  EXPECT_EQ(ga.attr, 0x101u);  // only the code stays
  LatticeNode comma = fw("、", 0xC01);
  EXPECT_EQ(comma.leftClass, kConnTransparent);
  // An inflecting function word with row 0 that is a サ変 stem acts as one.
  LatticeNode n{};
  n.cls = LC_FUNC_INFL;
  // The flag tells morSetConnClass that row and column are packed above the code in attr. Row 0
  // leaves the choice to type and form, and type 14 as a stem gives 4, as for the verb in
  // ClassesByNodeKind.
  n.flags = LN_PACKED_CLASSES;
  n.attr = funcAttr(0, K_NOUN_AUX, 0xE045);
  n.infType = 14;
  n.formBits = INF_STEM;
  morSetConnClass(&n);
  EXPECT_EQ(n.leftClass, 4);
}

TEST(MorSetConnClassTest, DemonstrativesReadAsVerbs) {
  for (const char* text : {"これ", "それ", "あれ", "どれ"}) {
    inftest::Cells cells(text);
    LatticeNode n = verb(9, INF_RENYO);
    n.startCell = const_cast<LatticeCell*>(cells.first());
    morSetConnClass(&n);
    // The flag goes by the text of the cells. It blocks the reading of これ and its like as a verb's
    // 連用形, which could otherwise compete with the pronoun.
    EXPECT_TRUE(n.flags & LN_DEMONSTRATIVE_V) << text;
    // Through its 連用形 alone it connects nowhere.
    uint32_t bits = 1;
    const LatticeNode hon = noun();
    EXPECT_EQ(morConnects(&n, &hon, &bits), 0) << text;
    EXPECT_EQ(bits, 0u);
  }
  // くれ ends in れ too but is not one of the four words, so it stays an ordinary verb.
  inftest::Cells other("くれ");
  LatticeNode n = verb(1, INF_RENYO);
  n.startCell = const_cast<LatticeCell*>(other.first());
  morSetConnClass(&n);
  EXPECT_FALSE(n.flags & LN_DEMONSTRATIVE_V);
}

struct PairCase {
  const char* name;
  LatticeNode prev, next;
  bool connects;
  uint32_t bits;  // expected connection bits when connecting through the form lists
};

// Builds the pairs with the form bits that the followers ask for: 0x1 before ず, 0x2 before ない, 0x4
// before れる and せる, 0x8 before う, 0x10 before た and て, 0x20 before だ and で, 0x40 before ます, 0x80
// for 終止形, 0x100 for 連体形, 0x200 before ば, 0x1000 before られる and させる.
std::vector<PairCase> pairCases() {
  const LatticeNode kaki = verb(2, 0x40), kai = verb(2, 0x10), kaka = verb(2, 0x7), kaku = verb(2, 0x180);
  // 食べ is one spelling for several forms: 0x1053 is 0x1000, 0x40, 0x10, 0x2 and 0x1 together. The
  // follower picks the bit, so ます yields 0x40 and ない 0x2, while れる is refused because 0x4 is
  // absent.
  const LatticeNode oyoi = verb(3, 0x20), tabe = verb(1, 0x1053), yome = verb(8, 0x4600);
  // 高く carries 0x2 and 0x40, so ない connects through the first and て through the second.
  const LatticeNode iko = verb(11, 0x8), takai = wordNode(LC_ADJ, 18, 0x180), takaku = wordNode(LC_ADJ, 18, 0x42);
  const LatticeNode shizukana = wordNode(LC_ADJNOUN, 19, 0x100), shizukada = wordNode(LC_ADJNOUN, 19, 0x80);
  // 勉強 in form 0x800 has left class 4 and connects through that fixed row, so its pairs list 0 and
  // their bits are not compared.
  const LatticeNode shizukani = wordNode(LC_ADJNOUN, 19, 0x10040), benkyo = verb(14, 0x800);
  // The past た and だ have separate codes because they need different forms: 書い (0x10) takes た, 泳い
  // (0x20) takes だ and refuses た.
  const LatticeNode masu = fw("ま", 0xC001), ta = fw("た", 0x3001), da = fw("だ", 0x3002);
  const LatticeNode te = fw("て", 0x521), de = fw("で", 0x521), nai = fw("な", 0x5001), zu = fw("ず", 0x5001);
  const LatticeNode reru = fw("れ", 0x1001), seru = fw("せ", 0x2001), rare = fw("られ", 0x1002);
  const LatticeNode sase = fw("させ", 0x2002), to = fw("と", 0x611), no = fw("の", 0xB01);
  // ため and から share the code 0x523 but not their connections: ため follows the 連体形 (0x100), から the
  // 終止形 (0x80). The から that follows nouns is another record, 0x107.
  const LatticeNode koto = fw("ことができ", 0xE007), tame = fw("ため", 0x523), kara = fw("から", 0x523);
  const LatticeNode u = fw("う", 0x4001), ba = fw("ば", 0x501), ga = fw("が", 0x101), wa = fw("は", 0x201);
  // This だ is the copula, which follows a noun; the one in da above is the past ending after a 音便
  // form. Only the code tells the two records apart.
  const LatticeNode cop = fw("だ", 0x7001), naru = fw("な", 0xE027), sube = fw("すべ", 0x4004);
  const LatticeNode bos = wordNode(LC_BOS, 0, 0);
  return {
      {"連用形+ます", kaki, masu, true, 0x40},
      {"連用形+終わる", kaki, fw("終わ", 0xE02C), true, 0x40},
      {"一段+始める", tabe, fw("始め", 0xE02E), true, 0x40},
      {"連用形+た", kai, ta, true, 0x10},
      {"連用形+て", kai, te, true, 0x10},
      {"音便+だ", oyoi, da, true, 0x20},
      {"音便+で", oyoi, de, true, 0x20},
      {"音便 refuses た", oyoi, ta, false, 0},
      {"未然形+ない", kaka, nai, true, 0x2},
      {"未然形+ず", kaka, zu, true, 0x1},
      {"未然形+れる", kaka, reru, true, 0x4},
      {"未然形+せる", kaka, seru, true, 0x4},
      {"一段+られる", tabe, rare, true, 0x1000},
      {"一段+させる", tabe, sase, true, 0x1000},
      {"一段+ない", tabe, nai, true, 0x2},
      {"一段+ます", tabe, masu, true, 0x40},
      {"一段 refuses れる", tabe, reru, false, 0},
      {"終止形+と", kaku, to, true, 0x80},
      {"連体形+の", kaku, no, true, 0x100},
      {"連体形+ことができる", kaku, koto, true, 0x100},
      {"連体形+ため", kaku, tame, true, 0x100},
      {"終止形+から", kaku, kara, true, 0x80},
      {"終止形 refuses ます", kaku, masu, false, 0},
      {"連用形 refuses と", kaki, to, false, 0},
      {"volitional+う", iko, u, true, 0x8},
      {"仮定形+ば", yome, ba, true, 0x200},
      {"形容詞+の", takai, no, true, 0x100},
      {"形容詞く+ない", takaku, nai, true, 0x2},
      {"形容詞く+て", takaku, te, true, 0x40},
      {"形容詞 refuses ます", takai, masu, false, 0},
      {"静かな+の", shizukana, no, true, 0x100},
      {"静かだ+と", shizukada, to, true, 0x80},
      {"静かな refuses と", shizukana, to, false, 0},
      {"静かに+なる", shizukani, naru, true, 0x10040 & 0x40},
      {"名詞+が", noun(), ga, true, 0},
      {"名詞+だ", noun(), cop, true, 0},
      {"名詞 refuses ます", noun(), masu, false, 0},
      {"名詞 refuses た", noun(), ta, false, 0},
      {"サ変語幹+すべき", benkyo, sube, true, 0},
      {"サ変語幹+を", benkyo, fw("を", 0x102), true, 0},
      {"BOS+EOS", bos, eos(), true, 0},
      {"BOS refuses class 17", bos, wordNode(LC_PRONOUN, 0, 0), false, 0},
      {"名詞 refuses class 17", noun(), wordNode(LC_PRONOUN, 0, 0), false, 0},
      {"代名詞+は", wordNode(LC_PRONOUN, 0, 0), wa, true, 0},
      {"BOS refuses が", bos, ga, false, 0},
      {"が+名詞", ga, noun(), true, 0},
      {"には", fw("に", 0x103), wa, true, 0},
      {"からの", fw("から", 0x107), no, true, 0},
      {"は+動詞", wa, kaku, true, 0},
      {"ます+EOS", fw("ま", 0xC001, 0x180), eos(), true, 0x80},
      {"た+EOS", fw("た", 0x3001, 0x180), eos(), true, 0x80},
  };
}

TEST(MorConnectsTest, TypicalPairsAndRefusals) {
  for (const PairCase& c : pairCases()) {
    // Seeded with a value that no case expects, so a call that leaves the bits unwritten is
    // noticed.
    uint32_t bits = 0xDEAD;
    int r = morConnects(&c.prev, &c.next, &bits);
    EXPECT_EQ(r != 0, c.connects) << c.name;
    // Only an inflecting first node reports which of its forms connected. The others go through
    // one matrix row, and their bits are left unchecked.
    if (c.connects && c.prev.leftClass == 0) {
      EXPECT_EQ(bits, c.bits) << c.name;
    }
    if (!c.connects) {
      EXPECT_EQ(bits, 0u) << c.name;
    }
  }
}

// Many of these fail for want of a single form bit: 書き has 0x40 but た needs 0x10, and 書く has 0x180
// but ます needs 0x40. Others keep two particles from posing as one word, such as か + ら for から.
TEST(MorConnectsTest, UngrammaticalLinksAreRefused) {
  struct Bad {
    const char* text;
    LatticeNode prev, next;
  } bad[] = {
      {"書くます", verb(2, 0x180), fw("ま", 0xC001)},
      {"書きた", verb(2, 0x40), fw("た", 0x3001)},
      {"書かた", verb(2, 0x7), fw("た", 0x3001)},
      {"書いない", verb(2, 0x10), fw("な", 0x5001)},
      {"書くない", verb(2, 0x180), fw("な", 0x5001)},
      {"食べれる (passive)", verb(1, 0x1053), fw("れ", 0x1001)},
      {"静かなと", wordNode(LC_ADJNOUN, 19, 0x100), fw("と", 0x611)},
      {"本から (reason)", noun(), fw("から", 0x523)},
      {"本ば", noun(), fw("ば", 0x501)},
      {"高いない", wordNode(LC_ADJ, 18, 0x180), fw("な", 0x5001)},
      {"書けば+ます", fw("ば", 0x501), fw("ま", 0xC001)},
      {"がは", fw("が", 0x101), fw("は", 0x201)},
      {"をの", fw("を", 0x102), fw("の", 0xB01)},
      {"か+ら (から)", fw("か", 0x526), fw("ら", 0x310)},
      {"だけら", fw("だけ", 0x306), fw("ら", 0x310)},
      {"書くら", verb(2, 0x180), fw("ら", 0x310)},
      // A compound verb follows a verb's 連用形 only (まだ終わっていない is no
      // adjectival noun まだ + 終わる).
      {"まだ (stem)+終わる", wordNode(LC_ADJNOUN, 19, 0x800), fw("終わ", 0xE02C)},
      {"静か (stem)+続ける", wordNode(LC_ADJNOUN, 19, 0x800), fw("続け", 0xE02A)},
  };
  for (const Bad& b : bad) {
    uint32_t bits;
    EXPECT_EQ(morConnects(&b.prev, &b.next, &bits), 0) << b.text;
  }
}

TEST(MorConnectsTest, OneCellVerbNeverTakesTopicParticles) {
  LatticeNode mi = verb(1, 0x1053);
  // The length is the only difference from mi2 below. Both have the 連用形 bit 0x40, yet は and も are
  // refused after the one-cell verb, while ます is still accepted.
  mi.length = 1;
  LatticeNode wa = fw("は", 0x201), mo = fw("も", 0x202), masu = fw("ま", 0xC001);
  uint32_t bits;
  EXPECT_EQ(morConnects(&mi, &wa, &bits), 0);
  EXPECT_EQ(morConnects(&mi, &mo, &bits), 0);
  EXPECT_NE(morConnects(&mi, &masu, &bits), 0);  // 見ます
  LatticeNode mi2 = verb(1, 0x1053);
  EXPECT_NE(morConnects(&mi2, &wa, &bits), 0);   // 食べは(しない) through the 連用形
}

TEST(MorConnectsTest, DamagedNodesConnectNowhere) {
  uint32_t bits = 7;
  const LatticeNode hon = noun(), to = fw("と", 0x611);
  LatticeNode p = noun();
  // A class is used as a matrix index, so a row or column out of range has to be refused before
  // the lookup.
  p.leftClass = 200;  // outside the matrix
  EXPECT_EQ(morConnects(&p, &hon, &bits), 0);
  LatticeNode q = noun();
  q.rightClass = 120;
  EXPECT_EQ(morConnects(&hon, &q, &bits), 0);
  // The form 0x180 connects to と for a type 2 verb, so the refusal here comes from the type alone,
  // which lies outside the known patterns. The negative type below tests the lower end of the
  // range.
  LatticeNode bad = verb(99, 0x180);
  EXPECT_EQ(morConnects(&bad, &to, &bits), 0);
  bad.infType = -3;
  EXPECT_EQ(morConnects(&bad, &to, &bits), 0);
  LatticeNode comma = fw("、", 0xC01);
  EXPECT_EQ(morConnects(&comma, &hon, &bits), 0);  // the builder never asks row 255
  EXPECT_EQ(morConnects(nullptr, &hon, &bits), 0);
  EXPECT_EQ(infConnValue(255, 3), 0);
  EXPECT_EQ(infConnValue(3, 90), 0);
}

TEST(ConnTableTest, FixedRows) {
  // Collects the columns with a nonzero entry in a row, so the expectations below read as lists of
  // permitted followers.
  auto allowed = [](unsigned row) {
    std::vector<unsigned> cols;
    for (unsigned c = 0; c < kConnCols; ++c)
      if (infConnValue(row, c)) cols.push_back(c);
    return cols;
  };
  // Row 0 is empty because left class 0 sends a node to the rows of its forms; a direct lookup
  // there permits nothing.
  EXPECT_EQ(allowed(0), std::vector<unsigned>{});
  // The row of sentence start and sentence punctuation. Column 4, the pronoun's, is absent here
  // and in row 3, which is why pairCases expects a pronoun to be refused after BOS and after a
  // noun.
  EXPECT_EQ(allowed(1), (std::vector<unsigned>{1, 2, 3, 5, 6}));
  // Entries are not just 0 or 1, so callers should test for nonzero and not compare with 1.
  EXPECT_EQ(infConnValue(1, 2), 2);
  std::vector<unsigned> row3 = {1, 2, 3, 5, 9, 24, 25, 26, 31, 32, 55, 59};
  // Columns 61 to 74 are permitted without a gap; the remaining ones are listed singly.
  for (unsigned c = 61; c <= 74; ++c) row3.push_back(c);
  for (unsigned c : {77u, 79u, 81u, 82u, 83u}) row3.push_back(c);
  EXPECT_EQ(allowed(3), row3);
  EXPECT_EQ(allowed(12), (std::vector<unsigned>{2, 14, 15, 83}));
  EXPECT_EQ(allowed(13), (std::vector<unsigned>{2, 16, 21, 83}));
  std::vector<unsigned> row19 = {1, 2, 21, 22, 23, 24, 25, 26, 28, 41, 42, 43, 44, 45, 64, 68, 70, 75, 77, 79, 80, 81, 83};
  EXPECT_EQ(allowed(19), row19);
  for (unsigned r = 12; r <= 26; ++r) {
    // Column 2 is the one symbols get as followers, so a symbol may come after any of the rows 12
    // to 26.
    EXPECT_NE(infConnValue(r, 2), 0) << r;
    EXPECT_NE(infConnValue(r, 83), 0) << r;
  }
  for (unsigned c = 1; c <= 83; ++c) EXPECT_NE(infConnValue(89, c), 0) << c;
  EXPECT_EQ(infConnValue(89, 84), 0);
  // These rows permit nothing outside columns 84 to 89. The check looks only at the entries
  // present, so an empty row would pass it as well.
  for (unsigned r = 91; r <= 97; ++r)
    for (unsigned c : allowed(r)) EXPECT_TRUE(c >= 84 && c <= 89) << r;
}

// A sentence as its chain of lattice nodes: every neighbour pair must connect.
struct Chain {
  const char* text;
  std::vector<LatticeNode> nodes;
};

TEST(MorConnectsTest, InflectedChainsConnectEndToEnd) {
  // A function word's form is the one it takes before its own follower. In 食べさせられなかった, 食べ gives させ
  // the bit 0x1000, させ gives られ the same, られ gives な 0x2, な gives た 0x10, and た in 0x180 reaches
  // the end of the sentence.
  const Chain chains[] = {
      {"食べさせられなかった", {verb(1, 0x1053), fw("させ", 0x2002, 0x1053), fw("られ", 0x1002, 0x1053),
                              fw("な", 0x5001, 0x10), fw("た", 0x3001, 0x180), eos()}},
      {"書いています", {verb(2, 0x10), fw("てい", 0xE013, 0x1053), fw("ま", 0xC001, 0x180), eos()}},
      {"書きません", {verb(2, 0x40), fw("ま", 0xC001, 0x401), fw("ん", 0x5001), eos()}},
      // A symbol other than sentence punctuation may follow a 終止形.
      {"書きません:", {verb(2, 0x40), fw("ま", 0xC001, 0x401), fw("ん", 0x5001), wordNode(LC_SYMBOL, 0, 0), eos()}},
      {"読めば行く", {verb(8, 0x4600), fw("ば", 0x501), verb(11, 0x180), eos()}},
      {"行こう", {verb(11, 0x8), fw("う", 0x4001), eos()}},
      {"本でした", {noun(), fw("で", 0x7002, 0x10), fw("た", 0x3001, 0x180), eos()}},
      {"本ではない", {noun(), fw("で", 0x7002, 0x40), fw("はな", 0x5001, 0x180), eos()}},
      {"本でない", {noun(), fw("で", 0x7002, 0x40), fw("な", 0x5001, 0x180), eos()}},
      {"高くない", {wordNode(LC_ADJ, 18, 0x42), fw("な", 0x5001, 0x180), eos()}},
      {"静かになった", {wordNode(LC_ADJNOUN, 19, 0x10040), fw("な", 0xE027, 0x10), fw("た", 0x3001, 0x180), eos()}},
      {"書かれる", {verb(2, 0x7), fw("れ", 0x1001, 0x180), eos()}},
      {"勉強させる", {verb(14, 0x4), fw("せ", 0x2001, 0x180), eos()}},
      {"行くと言った", {verb(11, 0x180), fw("と", 0x611), verb(10, 0x10), fw("た", 0x3001, 0x180), eos()}},
      {"行ったら", {verb(11, 0x10), fw("た", 0x3001, 0x200), noun(), eos()}},
      {"行くのです", {verb(11, 0x180), fw("の", 0xB01), fw("で", 0x7002, 0x180), eos()}},
      {"雨らしい", {noun(), fw("らし", 0x4008, 0x180), eos()}},
      {"読んでください", {verb(8, 0x20), fw("でください", 0x318), eos()}},
      {"書けるように", {verb(1, 0x180), fw("ように", 0x60A), verb(11, 0x180), eos()}},
      {"高いです", {wordNode(LC_ADJ, 18, 0x180), fw("で", 0x7002, 0x180), eos()}},
      {"静かな人", {wordNode(LC_ADJNOUN, 19, 0x100), noun(), eos()}},
      {"行きたかった", {verb(11, 0x40), fw("た", 0x8001, 0x10), fw("た", 0x3001, 0x180), eos()}},
      {"来られない", {verb(12, 0x1053), fw("られ", 0x1002, 0x1053), fw("な", 0x5001, 0x180), eos()}},
      {"こない", {verb(13, 0x1003), fw("な", 0x5001, 0x180), eos()}},
      {"しない", {verb(16, 0x52), fw("な", 0x5001, 0x180), eos()}},
      {"勉強している", {verb(14, 0x52), fw("てい", 0xE013, 0x180), eos()}},
      {"見ませんでした", {verb(1, 0x1053), fw("ま", 0xC001, 0x401), fw("ん", 0x5001), fw("で", 0x7002, 0x10),
                       fw("た", 0x3001, 0x180), eos()}},
      {"学生だと言った", {noun(), fw("だ", 0x7001, 0x180), fw("と", 0x611), verb(10, 0x10),
                       fw("た", 0x3001, 0x180), eos()}},
      {"本を読んだ", {noun(), fw("を", 0x102), verb(8, 0x20), fw("だ", 0x3002, 0x180), eos()}},
      {"行かなければならない", {verb(11, 0x7), fw("なければならな", 0xE001, 0x180), eos()}},
      {"書くことができる", {verb(2, 0x180), fw("ことができ", 0xE007, 0x180), eos()}},
      {"行くつもりだ", {verb(11, 0x180), fw("つもり", 0xE018, 0x80), eos()}},
      {"食べすぎた", {verb(1, 0x1053), fw("すぎ", 0xE03A, 0x1053), fw("た", 0x3001, 0x180), eos()}},
      {"読みやすい", {verb(8, 0x40), fw("やす", 0xE031, 0x180), eos()}},
      {"行った人", {verb(11, 0x10), fw("た", 0x3001, 0x180), noun(), eos()}},
      {"会議中です", {noun(), fw("中", 0xE014), fw("で", 0x7002, 0x180), eos()}},
      {"日本的な人", {noun(), fw("的", 0xE04C, 0x100), noun(), eos()}},
      {"東京について", {noun(), fw("について", 0x11D), eos()}},
      {"子供らは", {noun(), fw("ら", 0x310), fw("は", 0x201), eos()}},
      {"彼らの本", {noun(), fw("ら", 0x310), fw("の", 0xB01), noun(), eos()}},
      {"書きながら読む", {verb(2, 0x40), fw("ながら", 0x51D), verb(8, 0x180), eos()}},
      {"来い", {verb(12, 0x400), eos()}},
      {"雨が降りそうだ", {noun(), fw("が", 0x101), verb(9, 0x40), fw("そう", 0x9001, 0x80), eos()}},
      {"行くそうです", {verb(11, 0x180), fw("そう", 0xA001, 0x80), eos()}},
      {"行くからだ", {verb(11, 0x180), fw("から", 0x523), fw("だ", 0x7001, 0x180), eos()}},
      {"行くのに", {verb(11, 0x180), fw("のに", 0x51C), verb(11, 0x180), eos()}},
      {"勉強すべきだ", {verb(14, 0x800), fw("すべ", 0x4004, 0x100), fw("だ", 0x7001, 0x180), eos()}},
  };
  for (const Chain& c : chains) {
    // Each inner node is tested twice, as the follower of one link and the first node of the next.
    // Writing the bound as i + 1 < size avoids the unsigned wrap that size() - 1 would give for an
    // empty chain.
    for (size_t i = 0; i + 1 < c.nodes.size(); ++i) {
      uint32_t bits;
      EXPECT_NE(morConnects(&c.nodes[i], &c.nodes[i + 1], &bits), 0) << c.text << " at link " << i;
    }
  }
}

}  // namespace

namespace {

// An inflecting node (left class 0) in the given forms, and a node that
// follows it with the given right class.
LatticeNode inflecting(int infType, uint32_t formBits, uint32_t attr) {
  LatticeNode n{};
  n.cls = LC_FUNC_INFL;
  n.length = 2;
  n.infType = static_cast<int16_t>(infType);
  n.formBits = formBits;
  n.attr = attr;
  return n;
}
// Only the right class matters for a follower here, and it is written directly, so that a column
// beyond the matrix can be tried too.
LatticeNode withColumn(unsigned col) {
  LatticeNode n{};
  n.cls = LC_NOUN;
  n.rightClass = static_cast<uint16_t>(col);
  return n;
}

// A node in several forms connects in every one of them that connects on its
// own, and in no other: the bits are the union of the single forms' bits, for
// every inflection type and every column (those outside the matrix connect
// nowhere).
TEST(MorConnectsTest, SeveralFormsConnectAsTheUnionOfEachForm) {
  // The sets run from real combinations, such as 0x1053 of 食べ, to the 20 low bits at once, so bits
  // a type has no use for are included.
  const uint32_t formSets[] = {0x1053, 0x4600, 0x180, 0x8042, 0x257, 0x10040, 0x3FFF, 0xFFFFF};
  for (int t = 0; t <= static_cast<int>(kInfTypeMax); ++t) {
    // The attribute word is varied because its high bits can switch the rows in use, as the
    // adjective test below shows.
    for (uint32_t attr : {0u, 0x1000u, 0x8000u}) {
      for (unsigned col = 0; col < static_cast<unsigned>(kConnCols) + 2; ++col) {
        const LatticeNode next = withColumn(col);
        for (uint32_t forms : formSets) {
          uint32_t single = 0;
          // Visits the bits one at a time from the lowest: for 0x180 only 0x80 and 0x100 are
          // tried. The test of b itself ends the loop if the shift runs out of the 32 bits, which
          // would otherwise leave b at 0 and the loop endless.
          for (uint32_t b = 1; b && b <= forms; b <<= 1) {
            if (!(forms & b)) continue;
            const LatticeNode one = inflecting(t, b, attr);
            uint32_t bits = 0;
            // Bits are merged only from forms that connect, so the union shows exactly what the
            // combined node has to report.
            if (morConnects(&one, &next, &bits)) single |= bits;
          }
          const LatticeNode all = inflecting(t, forms, attr);
          uint32_t bits = 0xDEAD;
          const int r = morConnects(&all, &next, &bits);
          ASSERT_EQ(bits, single) << "type " << t << " attr " << attr << " column " << col << " forms " << forms;
          // For these nodes the result is exactly 1 or 0, in step with whether any bit was
          // reported.
          ASSERT_EQ(r, single ? 1 : 0);
        }
      }
    }
  }
}

// Adjectives (type 18) connect their 連体形 and 終止形 through rows of their
// own when the attribute word carries auxiliary bits, and through the plain
// adjective rows otherwise.
TEST(MorConnectsTest, AdjectiveFormsFollowTheAuxiliaryBits) {
  // Which matrix row a form uses without and with auxiliary bits: 0x80 moves from row 35 to 59 and
  // 0x100 from 36 to 60, while 0x800 stays at 29 either way.
  struct Row {
    uint32_t form;
    unsigned plainRow, auxRow;
  };
  for (const Row& row : {Row{0x80, 35, 59}, Row{0x100, 36, 60}, Row{0x800, 29, 29}}) {
    for (unsigned col = 0; col < static_cast<unsigned>(kConnCols); ++col) {
      const LatticeNode next = withColumn(col);
      const LatticeNode plain = inflecting(18, row.form, 0);
      const LatticeNode aux = inflecting(18, row.form, 0x2000);
      uint32_t bits = 0;
      // The matrix entry may be greater than 1, so it is reduced to 1 or 0 before the comparison
      // with the result of morConnects.
      EXPECT_EQ(morConnects(&plain, &next, &bits), infConnValue(row.plainRow, col) ? 1 : 0) << row.form << " " << col;
      EXPECT_EQ(morConnects(&aux, &next, &bits), infConnValue(row.auxRow, col) ? 1 : 0) << row.form << " " << col;
    }
  }
}

}  // namespace
