// The edit dialog's line reader on the engine's own vocabulary, as a table
// of texts with the code, message and place of their first failing line;
// and the code the feature list inserts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dent_fixture.h"
#include "dict_entry/entry_buf.h"
#include "dict_ui/entry_edit.h"
#include "dict_ui/regist_text.h"

namespace {

// The schema is loaded before each test because the texts name parts of speech and features that
// the reader must resolve. ReadEntryText leaves its result in the shared theEntryBuf, which the
// first test inspects afterwards.
class EntryText : public ::testing::Test {
 protected:
  void SetUp() override { denttest::loadEngineSchema(); }
};

TEST_F(EntryText, LinesAreReadInOrderOrRefusedAtTheFirstFault) {
  const std::string head = "食べる";
  // This line comes to 269 bytes: 5 before the run of 260 and 4 after it.
  std::string longLine = "= 1 \"" + std::string(260, 'a') + "\"/V/";
  struct Case {
    const char* name;
    std::string text;
    int code;         // 0: taken
    const char* message;
    int offset;
  };
  // Offsets count bytes from the start of the text, with two for each Japanese character. The line
  // "*食べる/V/UL/" takes 13 bytes and its line end 2, so a fault in the second line is at 15. In the
  // case of another headword, the equivalent adds 14 more, which puts the third line at 29.
  const std::vector<Case> cases = {
      {"group, pattern, equivalent", "*食べる/V/UL/\r\n  + 1/HUM/が 2/CON/ABS/を\r\n    = 1 \"eat\"/V/ 2\r\n", 0, "", 0},
      {"an equivalent right after its group: a default pattern", "*食べる/V/UL/\r\n= 1 \"eat\"/V/\r\n", 0, "", 0},
      {"blank lines and tabs are passed over", "\r\n*食べる/V/UL/\r\n\t+ 1/HUM/が\r\n\r\n\t\t= 1 \"eat\"/V/", 0, "", 0},
      {"ends with a pattern", "*食べる/V/UL/\r\n+ 1/HUM/が\r\n", -4997, "行の並び方がまちがっています。", 29},
      {"a pattern first", "+ 1/HUM/が\r\n= 1 \"eat\"/V/\r\n", -4997, "行の並び方がまちがっています。", 0},
      {"another headword", "*食べる/V/UL/\r\n= 1 \"eat\"/V/\r\n*飲む/V/M5/\r\n= 1 \"drink\"/V/\r\n", -4998,
       "見出し語を変えることはできません。", 29},
      {"not the dialog's headword", "*飲む/V/M5/\r\n= 1 \"drink\"/V/\r\n", -4998, "見出し語を変えることはできません。", 0},
      {"a quote left open", "*\"食べる/V/UL/\r\n= 1 \"eat\"/V/\r\n", -4999, "見出し語の引用符が閉じていません。", 0},
      {"no equivalent after '='", "*食べる/V/UL/\r\n=あ\r\n", -4996, "訳語がはいっていません。", 15},
      {"a line over 256 bytes", "*食べる/V/UL/\r\n" + longLine + "\r\n", -30010, "辞書ソース行が長過ぎます。", 15},
  };
  for (const Case& c : cases) {
    // A fresh record for each case keeps one case's fault out of the next.
    dict::EntryTextError err;
    int r = dict::ReadEntryText(c.text, head, &err);
    // The return value tells only whether the text was taken; the reason is in err.
    EXPECT_EQ(r, c.code ? -1 : 0) << c.name;
    EXPECT_EQ(err.code, c.code) << c.name;
    EXPECT_EQ(err.message, c.message) << c.name;
    EXPECT_EQ(err.offset, c.offset) << c.name;
  }
  // The default pattern holds the equivalent.
  ASSERT_EQ(dict::ReadEntryText("*食べる/V/UL/\r\n= 1 \"eat\"/V/\r\n", head, nullptr), 0);
  // The text has no '+' line, so the one pattern counted below is the one the reader supplied. The
  // group is selected by its own part of speech before its patterns are counted.
  EXPECT_EQ(theEntryBuf.GetEntry()->groupCount, 1);
  theEntryBuf.SelectGroupByPos(theEntryBuf.GetEntry()->groups[0].pos);
  EXPECT_EQ(theEntryBuf.GetPatternCount(), 1);
}

TEST_F(EntryText, TheRegistrationDialogsTextReadsBack) {
  const int classes[3] = {1, 1, 1};
  dict::RegistFields f;
  f.pos = "V";
  f.equivalent = "take care of";
  // The count matches the two particles given to PatternText below.
  f.particleCount = 2;
  std::string text = dict::EditDialogText("世話する", "V", "S1", dict::PatternText("V", "がを", classes, -1),
                                          dict::EquivalentText(f));
  dict::EntryTextError err;
  EXPECT_EQ(dict::ReadEntryText(text, "世話する", &err), 0) << err.message << "\n" << text;
}

TEST(FeatureList, TheInsertedCode) {
  EXPECT_EQ(dict::FeatureCodeForInsert("その他の動物"), "XANI");   // the code of 動物's "other" member
  EXPECT_EQ(dict::FeatureCodeForInsert("動物"), "ANI");             // the class itself loses its 'X'
  EXPECT_EQ(dict::FeatureCodeForInsert("人間"), "HUM");
  // A name with no feature code gives an empty string.
  EXPECT_EQ(dict::FeatureCodeForInsert("ない"), "");
}

}  // namespace
