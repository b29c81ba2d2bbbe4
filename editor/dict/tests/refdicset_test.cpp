// The reference-dictionary set: which files of a folder open as which
// dictionary, look-ups in one and in all dictionaries, the layout with its
// headings and prefixes, and stepping to the previous and next headword.
#include <map>

#include "dict/refdicset.h"
#include "dict_test_util.h"

namespace {

using dict::CRefDicSet;
using dict::kRefEJ;
using dict::kRefJE;

// Headword -> the first field of each of its records.
using Words = std::vector<std::pair<std::string, std::vector<std::string>>>;

// Writes one dictionary under the path `base`, which carries no extension. The first record of a
// headword gets the record count n, the others 0. Field 10 holds the headword and field 50
// (English) or 30 (Japanese) the text. A failed ASSERT leaves only this helper, so the caller runs
// on with an incomplete dictionary.
void makeDic(const std::string& base, bool english, const std::string& title, const Words& words) {
  std::unique_ptr<dict::CRefDic> d;
  if (english) d = std::make_unique<dict::CEiwaDic>();
  else d = std::make_unique<dict::CWaeiDic>();
  ASSERT_EQ(d->Open(base, dict::CRefDic::kCreate), 0);
  d->SetHeader(title, 1, 2, 0, 0, 0);
  for (const auto& [head, texts] : words) {
    int n = static_cast<int>(texts.size());
    for (int i = 0; i < n; ++i) {
      // With three texts the order of adding is 0, 2, 1, yet the look-ups below show 0, 1, 2.
      // Adding them in plain order would turn round the expected layouts of "bank".
      int at = i == 0 ? 0 : n - i;  // first, then the others last first
      ASSERT_EQ(d->AddRecord(head, i == 0 ? n : 0,
                             dict::refBuildRecord({{10, head}, {english ? 50 : 30, texts[static_cast<std::size_t>(at)]}})),
                0);
    }
  }
  ASSERT_EQ(d->Close(), 0);
}

std::vector<std::string> texts(const dict::CDicLineList& l) {
  std::vector<std::string> v;
  for (int i = 1; i <= l.GetLineCount(); ++i) v.push_back(l.GetLine(i).text);
  return v;
}

// Additional dictionaries do not stand in for the main one: eiwa2.ewd without eiwa.ewd gives -21
// and counts as 0, while waei.wed still opens. A missing waei.wed gives -11 and keeps eiwa open;
// with neither the result is -31. The last case shows that the extension's letter case does not
// matter.
TEST(RefDicSet, FolderCases) {
  struct Case {
    std::vector<std::string> files;
    int result, ej, je;
  } cases[] = {
      {{"eiwa.ewd", "eiwa2.ewd", "medical.ewd", "waei.wed"}, 0, 3, 1},
      {{"eiwa2.ewd", "waei.wed"}, -21, 0, 1},
      {{"eiwa.ewd"}, -11, 1, 0},
      {{"readme.txt"}, -31, 0, 0},
      {{"eiwa.EWD", "waei.wed", "zeta.Wed"}, 0, 1, 2},
  };
  for (const Case& c : cases) {
    dicttest::TempDir t;
    for (const std::string& f : c.files) {
      std::string base = t.file(f.substr(0, f.rfind('.')));
      std::string ext = f.substr(f.rfind('.'));
      if (ext == ".txt") {
        dicttest::writeAll(t.file(f), "x");
        continue;
      }
      bool english = ext == ".ewd" || ext == ".EWD";
      // The file name becomes the title, so the checks below can tell which file sits at which
      // index.
      makeDic(base, english, f, {{"a", {"x"}}});
      // Open takes a base without extension and creates the lower-case name, so the mixed-case
      // files are made by renaming.
      if (ext != ".ewd" && ext != ".wed") {
        std::rename((base + (english ? ".ewd" : ".wed")).c_str(), t.file(f).c_str());
      }
    }
    dict::CDicLineList lines;
    CRefDicSet set(&lines);
    EXPECT_EQ(set.OpenAll(t.path()), c.result) << c.files[0];
    EXPECT_EQ(set.Count(kRefEJ), c.ej) << c.files[0];
    EXPECT_EQ(set.Count(kRefJE), c.je) << c.files[0];
    if (c.ej == 3) {
      EXPECT_EQ(set.Dictionary(kRefEJ, 1)->Title(), "eiwa2.ewd");
      EXPECT_EQ(set.Dictionary(kRefEJ, 2)->Title(), "medical.ewd");
    }
  }
}

// Index 0 is eiwa, 1 is eiwa2 and 2 is medical. "bank" stands in 0 and 2, and only its entry in 0
// has several records, so return values of 3 and 1 tell the two apart.
class ThreeDics : public ::testing::Test {
 protected:
  void SetUp() override {
    makeDic(t_.file("eiwa"), true, "英和", {{"bank", {"銀行", "土手", "堤"}}, {"book", {"本"}}, {"run", {"走る"}}});
    makeDic(t_.file("eiwa2"), true, "英和2", {{"apple", {"林檎"}}, {"bat", {"蝙蝠"}}});
    makeDic(t_.file("medical"), true, "医学", {{"bank", {"血液銀行"}}, {"bone", {"骨"}}});
    makeDic(t_.file("waei"), false, "和英", {{"銀行", {"bank"}}, {"本", {"book"}}});
    ASSERT_EQ(set_.OpenAll(t_.path()), 0);
  }
  // The order matters: set_ is given the address of lines_, and on destruction it goes first,
  // before the lines and the folder holding its files.
  dicttest::TempDir t_;
  dict::CDicLineList lines_;
  CRefDicSet set_{&lines_};
};

TEST_F(ThreeDics, HeadwordInTwoDictionariesShowsBothUnderTheirHeadings) {
  EXPECT_EQ(set_.LookUpEJ(-1, "bank", 0), 1);  // the last dictionary's count
  EXPECT_EQ(texts(lines_), (std::vector<std::string>{"『英和 :0』", "", "◆ bank", "  ・銀行", "", "◆ bank", "  ・土手", "",
                                                      "◆ bank", "  ・堤", "", "『医学 :2』", "", "◆ bank", "  ・血液銀行", ""}));
  EXPECT_EQ(lines_.GetLine(1).kind, dict::kLineHeading);
  EXPECT_EQ(lines_.GetLine(3).kind, dict::kLineHeadword);
  // A text line's kind is the number of the field it came from, here the 50 given in makeDic.
  EXPECT_EQ(lines_.GetLine(4).kind, 50);
  EXPECT_EQ(lines_.GetPageCount(), 1);
  EXPECT_EQ(set_.Position(), 0);
}

TEST_F(ThreeDics, MissingHeadwordShowsTheNearestFollowingOne) {
  // After "bank": book (eiwa), bat (eiwa2), bone (medical): bat sorts first.
  EXPECT_EQ(set_.LookUpEJ(-1, "banker", 0), 0);
  EXPECT_EQ(texts(lines_), (std::vector<std::string>{"『英和2 :1』", "", "◆ bat", "  ・蝙蝠", ""}));
  EXPECT_EQ(set_.CurrentWord(), "1bat");
}

TEST_F(ThreeDics, OneDictionaryAndSteps) {
  // A first argument of 0 restricts the look-up to eiwa, and the steps then stay there: the next
  // word is book, not eiwa2's bat. A step returns the record count of the headword it reaches.
  EXPECT_EQ(set_.LookUpEJ(0, "bank", 0), 3);
  EXPECT_EQ(set_.Position(), 0x100);
  // Next skips all three records of bank.
  EXPECT_EQ(set_.NextWord(kRefEJ), 1);
  EXPECT_EQ(texts(lines_)[2], "◆ book");
  EXPECT_EQ(set_.PrevWord(kRefEJ), 3);
  EXPECT_EQ(texts(lines_)[2], "◆ bank");
  EXPECT_EQ(set_.PrevWord(kRefEJ), -1);  // nothing before the first headword
  // Across all dictionaries: after bank comes bat (eiwa2), then bone.
  EXPECT_EQ(set_.LookUpEJ(-1, "bank", 0), 1);
  EXPECT_EQ(set_.NextWord(kRefEJ), 1);
  EXPECT_EQ(texts(lines_)[2], "◆ bat");
  // bone from medical sorts before eiwa's book, so the merged order is bank, bat, bone, book.
  EXPECT_EQ(set_.NextWord(kRefEJ), 1);
  EXPECT_EQ(texts(lines_)[2], "◆ bone");
  EXPECT_EQ(set_.PrevWord(kRefEJ), 1);  // before bone: bat, then bank
  EXPECT_EQ(texts(lines_)[2], "◆ bat");
  // Back on bank the result is 1, medical's count, as in the look-up over all dictionaries, and
  // not eiwa's 3.
  EXPECT_EQ(set_.PrevWord(kRefEJ), 1);
  EXPECT_EQ(texts(lines_)[2], "◆ bank");
}

TEST_F(ThreeDics, JapaneseEntriesAndTheListing) {
  EXPECT_EQ(set_.LookUpJE(-1, "ほん", 0), 0);  // kana sort before kanji: the first headword follows
  EXPECT_EQ(set_.LookUpJE(-1, "本", 0), 1);
  // The one Japanese-English dictionary shows no index in its heading, and its lines start with ●
  // and - in place of ◆ and ・.
  EXPECT_EQ(texts(lines_), (std::vector<std::string>{"『和英』", "", "● 本", "  -book", ""}));
  lines_.Reset();
  set_.ShowInfo();
  auto v = texts(lines_);
  // Fatal, because the fixed indexes below would read past the end of a shorter listing.
  ASSERT_GE(v.size(), 9u);
  EXPECT_EQ(v[0], "▼ 使用中の英和辞書情報");
  EXPECT_EQ(v[2], " 『英和 :0』  Ver = 1.02");
  EXPECT_EQ(v[4], " 『医学 :2』  Ver = 1.02");
  EXPECT_EQ(v[6], "▼ 使用中の和英辞書情報");
  EXPECT_EQ(CRefDicSet::StartsWithKanji("本"), 1);
  EXPECT_EQ(CRefDicSet::StartsWithKanji("ほん"), 0);
  EXPECT_EQ(CRefDicSet::StartsWithKanji(""), -1);
}

}  // namespace
