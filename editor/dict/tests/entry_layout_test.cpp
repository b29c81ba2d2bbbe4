// The entry display: source and display forms of hand-built entries as
// golden texts, the reference text, and its bounds.
#include "dict_entry/entry_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dict_entry/entry_buf.h"
#include "layout_fixture.h"

namespace {

class LayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    denttest::loadEngineSchema();
    layout_.SetServer(&server_);
  }
  void add(const std::string& head, const std::vector<std::string>& lines) {
    server_.entries[head] = denttest::imageOf(lines);
  }
  // The lines of a build after the title, joined with '\n'.
  std::string lines(const std::string& head, int request) {
    int n = layout_.Build(head.c_str(), request);
    EXPECT_GT(n, 0) << head;
    std::string out;
    for (int i = 1; i <= n; ++i) out += std::string(layout_.GetLineText(i)) + "\n";
    return out;
  }
  std::string reference() {
    std::vector<char> buf(32000);
    layout_.FormatReference(buf.data(), buf.size());
    return buf.data();
  }
  denttest::FakeServer server_;
  CDicEntryLayout layout_;
};

const std::vector<std::string> kTaberu = {"*食べる:たべる|喰べる/V/UL/", "+ 1/HUM/が 2/CON/を",
                                          "= 1 eat/V/IT=ate,eaten,eating,eats/ 2", "= 1 have/V/ 2"};

TEST_F(LayoutTest, SourceFormReadsBack) {
  add("食べる", kTaberu);
  EXPECT_EQ(lines("食べる", 0x11),
            "*食べる:たべる|喰べる/V/UL/\n"
            "  + 1/HUM/が 2/CON/を \n"
            "    = 1 eat/V/IT=ate,eaten,eating,eats/ 2\n"
            "    = 1 have/V/ 2\n");
  EXPECT_STREQ(layout_.GetLineText(0), "翻訳辞書");
  EXPECT_EQ(layout_.GetLineText(5), nullptr);
  EXPECT_EQ(layout_.GetLine(1)->kind, DicDisplayLine::Group);
  EXPECT_EQ(layout_.GetLine(4)->patternLine, 2);
  EXPECT_EQ(layout_.GetLine(4)->groupLine, 1);
  add("本", {"*\"本 1\"/N/CON/", "+ $/HUM/", "= 'a \"b\"'/N/IT=bs/DE=\"by b\"/AN/", "= @^c/N/UC/"});
  EXPECT_EQ(lines("本", 0x21),
            "*\"本 1\"/N/CON/\n"
            "  + $/HUM/\n"
            "    = 'a \"b\"'/N/IT=bs/DE=\"by b\"/C/AN/\n"
            "    = @^c/N/UC/\n");
  // The lines read back into the entry they came from, quotes and marks too.
  std::vector<std::string> source;
  for (int i = 1; i <= layout_.LineCount(); ++i) source.push_back(layout_.GetLineText(i));
  denttest::EntryPtr again = denttest::newEntry();
  ASSERT_NO_FATAL_FAILURE(denttest::readLines(again.get(), source));
  EXPECT_EQ(denttest::facts(*again), denttest::facts(*theEntryBuf.GetEntry()));
}

TEST_F(LayoutTest, DisplayFormWithTwoGroupsNumberedInOneRun) {
  add("本", {"*本:ほん/N/", "+", "= book/N/IT=books/", "= volume/N/", "*本/D/", "+", "= really/D/sentbeg/"});
  EXPECT_EQ(lines("本", 0x12),
            "(ほん)【名】\n"
            "\n"
            " book [複数形=books] 数えられる\n"
            " volume\n"
            "【副】 \n"
            " \n"  // an adverb's pattern line: a blank before its labels
            " really 文頭\n");
  EXPECT_EQ(reference(),
            "(ほん)【名】\r\n"
            "　1. book [複数形=books] 数えられる　　\r\n"
            "　2. volume　　\r\n"
            "\r\n【副】 \r\n"
            "　3. really 文頭　　 \r\n");
}

TEST_F(LayoutTest, DisplayFormEdgeCases) {
  // be rule: left out after an adjective's own word unless "it" or "there" came first.
  add("楽しい", {"*楽しい/A/A1/", "+", "= happy", "= 1 it/N/ be/V/ fun/A/", "+ 1/HUM/CON/に",
                 "= 1 be/V/ fun/A/of-to/"});
  EXPECT_EQ(lines("楽しい", 0x12),
            "【形容詞】\n"
            "\n"
            " happy\n"
            " it be fun\n"
            "人,物が…するのは楽しい\n"
            " ～ of～ to… fun\n");
  // Case-2 parentheses, the verb's headword, a label stop.
  add("見る", {"*見る/V/UL/", "+ 1/HUM/が 2/CON/を", "= 1 look/V/ (at/P/ 2)", "= 1 see/V/wh/that/ 2",
               "= 1 see/V/that/ 2"});
  EXPECT_EQ(lines("見る", 0x12),
            "【動:一段】\n"
            " 物を見る\n"
            " look (at ～)\n"
            " see ～\n"
            " see that… ～\n");
  // Passives: the participle of the record, or of the server's conjugation list.
  add("取る", {"*取る/V/R5/", "+ 1/HUM/が 2/CON/を", "= 2 take/V/PAS/IT=took,taken,taking,takes/ 1",
               "= 2 grab/V/PAS/ 1"});
  server_.conjCalls = 0;
  EXPECT_EQ(lines("取る", 0x12),
            "【動:ラ五】\n"
            " 物を取る\n"
            " ～ be taken  [took,taken,taking,takes]\n"
            " ～ be grabn \n");
  EXPECT_EQ(server_.conjCalls, 1);
  server_.conjResult = common::kErrBusy;
  EXPECT_EQ(layout_.Build("取る", 0x12), common::kErrBusy);
  EXPECT_EQ(layout_.LineCount(), 0);
}

TEST_F(LayoutTest, EachBuildStartsFromCaseNumberZero) {
  // The last case laid out here is 3; codes are recorded by case number
  // only below 3, so a number left from this build would hide the next
  // build's group codes.
  add("渡す", {"*渡す/V/S5/", "+ 1/HUM/が 2/HUM/に 3/CON/を", "= 1 give/V/ 3 to/P/ 2"});
  add("本", {"*本/N/CON/", "+", "= book/N/"});
  for (int round = 0; round < 2; ++round) {
    ASSERT_GT(layout_.Build("渡す", 0x12), 0);
    ASSERT_GT(layout_.Build("本", 0x12), 0);
    EXPECT_EQ(layout_.GetLine(1)->firstCase[0][0], denttest::value("CON")) << round;
  }
}

TEST_F(LayoutTest, NotRegisteredAndErrors) {
  EXPECT_EQ(layout_.Build("", 0x12), 0);
  EXPECT_EQ(reference(), "見出し語を入力して下さい\r\n");
  EXPECT_EQ(layout_.Build("ぬえ", 0x12), 0);
  EXPECT_EQ(reference(), "この見出し語は登録されていません\r\n");
  EXPECT_EQ(layout_.GetLineText(1), nullptr);
  // A headword over 255 bytes is sent cut to 255 bytes, on a character.
  std::string longHead(300, 'a');
  layout_.Build(longHead.c_str(), 0x12);
  EXPECT_EQ(server_.asked, std::string(255, 'a'));
  std::string kanji;
  for (int i = 0; i < 130; ++i) kanji += "本";
  layout_.Build(kanji.c_str(), 0x12);
  EXPECT_EQ(server_.asked.size(), 254u);
  // A damaged image is refused and the entry buffer keeps what it had.
  add("食べる", kTaberu);
  ASSERT_GT(layout_.Build("食べる", 0x12), 0);
  server_.entries["壊れ"] = std::vector<uint8_t>(common::kDicEntryImageSize, 0xEE);
  EXPECT_EQ(layout_.Build("壊れ", 0x12), common::kErrBadArgument);
  EXPECT_STREQ(theEntryBuf.GetHeadword(), "食べる");
  CDicEntryLayout unconnected;
  EXPECT_LT(unconnected.Build("食べる", 0x12), 0);
}

TEST_F(LayoutTest, LinesAndTheReferenceTextAreBounded) {
  // One equivalent of 18 words of 60 bytes passes 1,024 bytes in both forms.
  std::string eq = "=";
  for (int i = 0; i < 18; ++i) eq += " " + std::string(60, static_cast<char>('a' + i)) + "/N/";
  add("本", {"*本/N/", "+", eq, "= book/N/"});
  for (int request : {0x11, 0x12}) {
    ASSERT_EQ(layout_.Build("本", request), 4);
    EXPECT_EQ(std::string(layout_.GetLineText(3)).size(), CDicEntryLayout::kLineBytes) << request;
  }
  // The reference text stops at the caller's buffer, never inside a character.
  std::vector<char> small(100, 'x');
  layout_.FormatReference(small.data(), small.size());
  EXPECT_EQ(std::string(small.data()).size(), 99u);
  std::vector<char> cut(4, 'x');
  layout_.FormatReference(cut.data(), cut.size());
  EXPECT_STREQ(cut.data(), "【");  // the "名" after it would not fit whole
  EXPECT_EQ(reference().substr(0, 6), "【名】");
}

}  // namespace
