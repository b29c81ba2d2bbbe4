// Built-in function words: look-up by code and matching at lattice cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "inf_test_support.h"

namespace {

using inftest::Cells;

struct Match {
  const FuncWordRec* rec;
  int cells;
};

std::vector<Match> allMatches(const Cells& c, int window) {
  std::vector<Match> out;
  int state = 0;
  while (const FuncWordRec* r = morMatchRules(c.first(), window, &state)) out.push_back({r, state});
  return out;
}

bool offers(const std::vector<Match>& ms, const char* text, unsigned code) {
  for (const Match& m : ms)
    if (std::strcmp(m.rec->text, text) == 0 && funcCode(m.rec->attr) == code) return true;
  return false;
}

TEST(MorGetFuncWordTest, RepresentativeRecordOfACode) {
  struct Case {
    unsigned code;
    const char* text;
    int cls;
  } cases[] = {
      {0x101, "が", 193}, {0x102, "を", 193},  {0x201, "は", 193},   {0x30A, "くらい", 193},
      {0xB01, "の", 193}, {0xC01, "、", 193},  {0x3001, "た", 194},  {0xC001, "ま", 194},
      {0x1002, "られ", 194}, {0xE04D, "あ", 194},
  };
  for (const Case& c : cases) {
    const FuncWordRec* r = morGetFuncWord(c.code);
    ASSERT_NE(r, nullptr) << std::hex << c.code;
    EXPECT_STREQ(r->text, c.text);
    EXPECT_EQ(r->cls, c.cls);
    EXPECT_EQ(funcCode(r->attr), c.code);
  }
}

TEST(MorGetFuncWordTest, UnknownCodesGiveNull) {
  for (unsigned code : {0u, 0x100u, 0x109u, 0x9999u, 0xFFFFu, 0x10101u}) EXPECT_EQ(morGetFuncWord(code), nullptr) << code;
}

TEST(MorGetFuncWordTest, EveryCodeOfTheTableIsIndexed) {
  std::set<unsigned> codes;
  for (int i = 0; i < morFuncWordCount(); ++i) {
    unsigned code = funcCode(morFuncWordAt(i)->attr);
    codes.insert(code);
    const FuncWordRec* r = morGetFuncWord(code);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(funcCode(r->attr), code);
  }
  EXPECT_EQ(codes.size(), 363u);
}

TEST(MorMatchRulesTest, OffersEveryRecordThatMatchesInByteOrder) {
  Cells c("までに行く");
  std::vector<Match> ms = allMatches(c, c.size());
  EXPECT_TRUE(offers(ms, "まで", 0x112));
  EXPECT_TRUE(offers(ms, "までに", 0x113));
  EXPECT_TRUE(offers(ms, "まで", 0x510));
  EXPECT_FALSE(offers(ms, "までの", 0x709));
  // A text comes before its extensions.
  size_t made = 0, madeni = 0;
  for (size_t i = 0; i < ms.size(); ++i) {
    if (!std::strcmp(ms[i].rec->text, "まで")) made = i;
    if (!std::strcmp(ms[i].rec->text, "までに")) madeni = i;
  }
  EXPECT_LT(made, madeni);
  for (const Match& m : ms) EXPECT_EQ(m.cells, static_cast<int>(std::strlen(m.rec->text) / 2));
}

// Every record whose whole text spells the cells from the first on, in the
// window: what the matcher must offer.
std::multiset<const FuncWordRec*> expectedMatches(const Cells& c, int window) {
  std::multiset<const FuncWordRec*> out;
  for (int i = 0; i < morFuncWordCount(); ++i) {
    const FuncWordRec* r = morFuncWordAt(i);
    const size_t bytes = std::strlen(r->text);
    if (bytes % 2 || static_cast<int>(bytes / 2) > std::min(window, c.size())) continue;
    bool same = true;
    for (size_t k = 0; same && k < bytes; k += 2)
      same = c.first()[k / 2].ch == (static_cast<unsigned char>(r->text[k]) << 8 | static_cast<unsigned char>(r->text[k + 1]));
    if (same) out.insert(r);
  }
  return out;
}

std::multiset<const FuncWordRec*> matchedRecords(const Cells& c, int window) {
  std::multiset<const FuncWordRec*> out;
  for (const Match& m : allMatches(c, window)) out.insert(m.rec);
  return out;
}

// Each record's text, and the same text with its second character changed,
// matched in turn: a first character met again with another (or no) second
// one must still be offered exactly the records that spell the cells.
TEST(MorMatchRulesTest, OffersExactlyTheSpellingRecordsWhateverCameBefore) {
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < morFuncWordCount(); ++i) {
      const std::string text = morFuncWordAt(i)->text;
      if (text.size() % 2) continue;
      std::vector<std::string> variants = {text + "か", text.substr(0, 2), text.substr(0, 2) + "ん"};
      if (text.size() >= 4) variants.push_back(text.substr(0, 2) + "の" + text.substr(4));
      for (const std::string& v : variants)
        for (int window : {1, 2, 16}) {
          Cells c(v);
          EXPECT_EQ(matchedRecords(c, window), expectedMatches(c, window)) << i << " window " << window;
        }
    }
  }
}

TEST(MorMatchRulesTest, WindowLimitsTheMatchedCells) {
  Cells c("までに");
  std::vector<Match> ms = allMatches(c, 2);
  EXPECT_TRUE(offers(ms, "まで", 0x112));
  EXPECT_FALSE(offers(ms, "までに", 0x113));
  EXPECT_TRUE(allMatches(c, 0).empty());
}

TEST(MorMatchRulesTest, StopsAtTheEndOfTheText) {
  Cells c("まで");  // the cell after で is outside the text
  std::vector<Match> ms = allMatches(c, 16);
  EXPECT_TRUE(offers(ms, "まで", 0x112));
  EXPECT_FALSE(offers(ms, "までに", 0x113));
}

TEST(MorMatchRulesTest, KanjiKatakanaAndSymbolInitialWords) {
  EXPECT_TRUE(offers(allMatches(Cells("以上に"), 16), "以上に", 0x114));
  EXPECT_TRUE(offers(allMatches(Cells("コンパチでない"), 16), "コンパチでない", 0x91B));
  EXPECT_TRUE(offers(allMatches(Cells("、しかし"), 16), "、しかし", 0x51B));
  EXPECT_TRUE(offers(allMatches(Cells("」"), 16), "」", 0xC04));
  EXPECT_TRUE(allMatches(Cells("山"), 16).empty());
}

TEST(MorMatchRulesTest, SingleByteCellsMatchNothing) {
  LatticeCell cells[3] = {};
  cells[0].ch = 'a';
  cells[0].inText = 1;
  cells[1].ch = 'b';
  cells[1].inText = 1;
  int state = 0;
  EXPECT_EQ(morMatchRules(cells, 2, &state), nullptr);
}

TEST(MorMatchRulesTest, ExhaustedMatchStaysExhaustedUntilRestarted) {
  Cells c("を");
  int state = 0;
  ASSERT_NE(morMatchRules(c.first(), 1, &state), nullptr);
  EXPECT_EQ(morMatchRules(c.first(), 1, &state), nullptr);
  EXPECT_EQ(morMatchRules(c.first(), 1, &state), nullptr);
  state = 0;
  EXPECT_NE(morMatchRules(c.first(), 1, &state), nullptr);
  EXPECT_EQ(morMatchRules(nullptr, 1, nullptr), nullptr);
}

TEST(MorMatchRulesTest, EveryRecordIsFoundByItsOwnText) {
  for (int i = 0; i < morFuncWordCount(); ++i) {
    const FuncWordRec* r = morFuncWordAt(i);
    Cells c(r->text);
    bool found = false;
    int state = 0;
    while (const FuncWordRec* m = morMatchRules(c.first(), 16, &state)) found = found || m == r;
    EXPECT_TRUE(found) << "record " << i;
  }
}

// The matcher stops early within a first character's records; it must still
// offer exactly what a walk over the whole table finds, whatever follows.
TEST(MorMatchRulesTest, OffersWhatAWalkOverTheWholeTableFinds) {
  const char* const followers[] = {"", "あ", "ん", "ー", "山", "、", "ア", "ヴ"};
  for (int i = 0; i < morFuncWordCount(); ++i) {
    const std::string own = morFuncWordAt(i)->text;
    for (const char* f : followers) {
      for (int cut : {0, 1}) {
        // The record's text with one character more, or one character less.
        std::string text = own + f;
        if (cut) {
          if (own.size() < 4 || *f) continue;
          text = own.substr(0, own.size() - 2);
        }
        Cells c(text);
        std::set<const FuncWordRec*> expected;
        for (int k = 0; k < morFuncWordCount(); ++k) {
          const FuncWordRec* r = morFuncWordAt(k);
          const size_t n = std::strlen(r->text);
          if (n % 2 == 0 && n <= text.size() && text.compare(0, n, r->text) == 0) expected.insert(r);
        }
        std::set<const FuncWordRec*> offered;
        for (const Match& m : allMatches(c, c.size())) offered.insert(m.rec);
        EXPECT_EQ(offered, expected) << "record " << i << " follower " << f << " cut " << cut;
      }
    }
  }
}

TEST(FuncWordTableTest, TransparentRecordsAreTheCommaAndClosingQuotes) {
  std::set<std::string> transparent;
  for (int i = 0; i < morFuncWordCount(); ++i) {
    const FuncWordRec* r = morFuncWordAt(i);
    if (funcRow(r->attr) == kConnTransparent) transparent.insert(r->text);
  }
  std::set<std::string> expected = {"、", "，", "」", "』", "―」", "―』", "†」", "†』", "‡」", "‡』"};
  EXPECT_EQ(transparent, expected);
}

}  // namespace

namespace {

// Every form an inflecting record can take must connect to something; a form
// that connects nowhere is a dead entry of the table.
TEST(FuncWordTableTest, EveryFormOfEveryRecordConnectsSomewhere) {
  std::vector<LatticeNode> probes;
  for (uint16_t c = 1; c < kConnCols; ++c) {
    LatticeNode p{};
    p.cls = LC_NOUN;
    p.leftClass = 3;
    p.rightClass = c;
    probes.push_back(p);
  }
  for (int i = 0; i < morFuncWordCount(); ++i) {
    const FuncWordRec* r = morFuncWordAt(i);
    if (funcRow(r->attr) == kConnTransparent) continue;
    std::vector<uint32_t> forms;
    if (r->cls == LC_FUNC || r->formBits) {
      forms.push_back(r->formBits);
    } else {
      const InfEnding* t = infGetTable(r->infType);
      ASSERT_NE(t, nullptr) << r->text;
      for (; t->text; ++t) forms.push_back(t->bits);
      if (t->bits) forms.push_back(t->bits);
    }
    for (uint32_t f : forms) {
      LatticeNode n = inftest::funcNode(r, f);
      bool any = false;
      for (const LatticeNode& p : probes) {
        uint32_t bits;
        if (morConnects(&n, &p, &bits)) {
          any = true;
          break;
        }
      }
      EXPECT_TRUE(any) << "record " << i << " form 0x" << std::hex << f;
    }
  }
}

}  // namespace
