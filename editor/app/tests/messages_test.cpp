// Message output: the error-code table over its 127 codes, the fall-back
// texts, the answers of the boxes and the formatting that never reads an
// argument that was not given.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor_app/messages.h"
#include "message_double.h"

namespace {

using namespace editor;
using editortest::RecordingPresenter;

// One expected row. The code is a long so that the tests can move it by multiples of 65536, beyond
// 16 bits, and still pass it on unchanged.
struct Triple {
  long code;
  // 2 goes with the exclamation icon and 3 with the stop icon; 0 and 1 both end up in an
  // information box.
  short severity;
  // Listed for each code because no single offset yields it: -4969 goes with 40969, but -4996 with
  // 40816 and -10000 with 40800.
  unsigned id;
};

// The table as the editor documents it: code, severity, message number.
const Triple kTable[] = {
    {-101, 3, 41000},
    {-102, 3, 41001},
    {-103, 2, 41002},
    {-104, 3, 41003},
    {-105, 3, 41004},
    {-106, 3, 41005},
    {-107, 2, 41006},
    {-110, 2, 41007},
    {-111, 3, 41008},
    {-112, 3, 41009},
    {-113, 2, 41010},
    {-1000, 2, 41050},
    {-1001, 2, 41051},
    {-1002, 3, 41052},
    {-1003, 2, 41053},
    {-1004, 3, 41054},
    {-1005, 3, 41055},
    {-1006, 2, 41056},
    {-1007, 2, 41057},
    {-1008, 2, 41058},
    {-1009, 2, 41059},
    {-1010, 3, 41060},
    {-1011, 3, 41061},
    {-1012, 2, 41062},
    {-2000, 2, 41070},
    {-2001, 2, 41071},
    {-2002, 2, 41072},
    {-2003, 2, 41073},
    {-2004, 2, 41074},
    {-2005, 2, 41075},
    {-2006, 2, 41076},
    {-2007, 2, 41077},
    {-2008, 2, 41078},
    {-2009, 2, 41079},
    {-2010, 2, 41080},
    {-2011, 2, 41081},
    {-2012, 3, 41082},
    {-2013, 2, 41083},
    {-2014, 2, 41084},
    {-2015, 2, 41085},
    {-2016, 2, 41086},
    {-2017, 2, 41087},
    {-3000, 2, 41090},
    {-3001, 0, 41091},
    {-3002, 2, 41092},
    {-3003, 2, 41093},
    {-4000, 2, 41100},
    {-4001, 2, 41101},
    {-4002, 1, 41102},
    {-4003, 1, 41103},
    {-4004, 1, 41104},
    {-4005, 1, 41105},
    {-4006, 1, 41106},
    {-4007, 2, 41107},
    {-4008, 1, 41108},
    {-4010, 3, 41110},
    {-4011, 2, 41111},
    {-4012, 2, 41112},
    {-4013, 2, 41113},
    {-4014, 2, 41114},
    {-4015, 2, 41115},
    {-4820, 1, 40820},
    {-4821, 0, 40821},
    {-4822, 0, 40822},
    {-4840, 0, 40840},
    {-4882, 0, 40882},
    {-4883, 0, 40883},
    {-4884, 0, 40884},
    {-4885, 3, 40885},
    {-4886, 3, 40886},
    {-4887, 3, 40887},
    {-4900, 3, 40900},
    {-4901, 3, 40901},
    {-4902, 0, 40902},
    {-4903, 0, 40903},
    {-4904, 0, 40904},
    {-4905, 0, 40905},
    {-4906, 0, 40906},
    {-4907, 0, 40907},
    {-4908, 0, 40908},
    {-4909, 0, 40909},
    {-4910, 0, 40910},
    {-4911, 0, 40911},
    {-4912, 3, 40912},
    {-4913, 3, 40913},
    {-4914, 0, 40914},
    {-4915, 0, 40915},
    {-4916, 0, 40916},
    {-4939, 0, 40939},
    {-4940, 3, 40940},
    {-4941, 3, 40941},
    {-4949, 3, 40949},
    {-4950, 3, 40950},
    {-4951, 2, 40951},
    {-4959, 3, 40959},
    {-4960, 0, 40960},
    {-4961, 3, 40961},
    {-4962, 3, 40962},
    {-4963, 3, 40963},
    {-4969, 0, 40969},
    {-4996, 2, 40816},
    {-4997, 2, 40817},
    {-4998, 2, 40818},
    {-4999, 2, 40819},
    {-9998, 2, 41190},
    {-9999, 3, 41191},
    {-10000, 2, 40800},
    {-10001, 2, 40801},
    {-10002, 2, 40802},
    {-10003, 2, 40803},
    {-10004, 2, 40804},
    {-10005, 2, 40805},
    {-10006, 2, 40806},
    {-10007, 2, 40807},
    {-10008, 2, 40808},
    {-30000, 2, 40850},
    {-30001, 2, 40851},
    {-30002, 2, 40852},
    {-30003, 2, 40853},
    {-30004, 2, 40854},
    {-30005, 2, 40855},
    {-30006, 2, 40856},
    {-30007, 2, 40857},
    {-30008, 2, 40858},
    {-30009, 2, 40859},
    {-30010, 2, 40860},
    {-30011, 3, 40861},};

// Looks up each row with and without the severity output, then at two shifted codes, and last
// checks that the number found has a text to load.
TEST(ErrorCodeTable, EveryCodeMapsToItsMessageAndSeverityAndHasAText) {
  // Ties the row count to the editor's own table at compile time, so a code added there does not
  // build until a row is added here too.
  static_assert(sizeof kTable / sizeof kTable[0] == kErrorTableSize);
  RecordingPresenter boxes;
  for (const Triple& t : kTable) {
    // No row has severity -1, so a lookup that leaves the output untouched fails the comparison
    // below.
    short sev = -1;
    EXPECT_EQ(ErrorCodeToMessageId(t.code, &sev), t.id) << t.code;
    EXPECT_EQ(sev, t.severity) << t.code;
    EXPECT_EQ(ErrorCodeToMessageId(t.code, nullptr), t.id);
    // The 16-bit wrap: only the low 16 bits of the code count.
    EXPECT_EQ(ErrorCodeToMessageId(t.code - 65536, nullptr), t.id) << t.code;
    // Worked for -101: adding 196608 gives 196507, whose low 16 bits are 65435, which is -101
    // again as a signed 16-bit value.
    EXPECT_EQ(ErrorCodeToMessageId(t.code + 3 * 65536L, nullptr), t.id) << t.code;
    ASSERT_NE(LoadEditorString(t.id), nullptr) << t.id;
  }
}

// The codes are gaps and near misses: -108 lies between -107 and -110, -4016 just past -4015,
// -30012 just past -30011. 40000 checks the wrap on a miss, since it becomes -25536, which has no
// row either.
TEST(ErrorCodeTable, CodesOutsideTheTableGiveNumberZeroAndAWarning) {
  for (long code : {-4958L, -108L, -4009L, -4016L, -3004L, 0L, 1L, -10009L, -30012L, 40000L}) {
    short sev = -1;
    EXPECT_EQ(ErrorCodeToMessageId(code, &sev), 0u) << code;
    // The severity is written on a miss as well, so a caller may use it without first looking at
    // the number.
    EXPECT_EQ(sev, kSeverityWarning) << code;
  }
  // A null severity pointer has to be accepted on the miss path too, not just for codes that are
  // found.
  EXPECT_EQ(ErrorCodeToMessageId(-4958, nullptr), 0u);
}

TEST(ErrorCodeTable, EveryTextIsShownWithoutArgumentsInTheBoxOfItsSeverity) {
  RecordingPresenter boxes;
  for (const Triple& t : kTable) {
    // Emptied for each row, so that a size of 1 means this call opened exactly one box.
    boxes.boxes.clear();
    ShowErrorMessage(t.id, t.severity);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    const auto& b = boxes.boxes[0];
    unsigned icon = t.severity == 2 ? MB_ICONEXCLAMATION : t.severity == 3 ? MB_ICONSTOP : MB_ICONINFORMATION;
    EXPECT_EQ(b.style, MB_OK | icon) << t.code;
    // Placeholders without arguments drop out; everything else stays.
    std::string expect;
    // Builds the expected text by dropping just the two-character forms %s and %d. A table text
    // with %ld or a width would keep its placeholder here while the formatter drops it, so such a
    // text needs this loop extended.
    for (const char* p = LoadEditorString(t.id); *p; ++p) {
      if (p[0] == '%' && (p[1] == 's' || p[1] == 'd')) {
        ++p;
        continue;
      }
      expect += *p;
    }
    EXPECT_EQ(b.text, expect) << t.id;
  }
  // The blanks on both sides of the placeholder stay, which leaves two in a row when no word is
  // given.
  EXPECT_EQ(MessageText(40820, {}), "見出し語  をユーザ辞書より削除します\nよろしいですか？");
  EXPECT_EQ(MessageText(40820, {"犬"}), "見出し語 犬 をユーザ辞書より削除します\nよろしいですか？");
}

// Goes down the fall-backs in order: the number's own text, then text 41199 with the number filled
// in, then a format built into the code when 41199 is missing as well.
TEST(MessageText, MissingNumbersShowTheFallBackTextThenTheBuiltInOne) {
  RecordingPresenter out;
  ShowStatusMessage(39999u);
  ASSERT_EQ(out.statuses.size(), 1u);
  EXPECT_EQ(out.statuses[0], "指定されたメッセージのための文字列IDが見つかりませんでした。ID = 39999");

  // A table without 41199 gives the built-in format.
  const welmrc::StringEntry entries[] = {{40420, "設定が異常です。", 16}};
  const welmrc::StringTable small{entries, 1};
  // The table is a local, so it must be taken out again before the test returns. Use EXPECT up to
  // that point: a failing ASSERT would return early and leave the local installed.
  SetStringTable(&small);
  EXPECT_EQ(MessageText(40420, {}), "設定が異常です。");
  EXPECT_EQ(MessageBoxStop(40602), IDOK);
  EXPECT_EQ(out.boxes.back().text, "No Message ID. ID = 40602");
  EXPECT_EQ(out.boxes.back().style, MB_OK | MB_ICONSTOP);
  // Null brings the standard table back, which the next line shows by finding 40602 again.
  SetStringTable(nullptr);
  EXPECT_EQ(MessageText(40602, {}), "翻訳エンジンモジュールが見つかりません。");
}

// Runs each button through both kinds of question. Only IDYES gives 1. In the three-way question
// IDNO gives 0 and everything else 2, so a closed box counts as cancel there and as no in the
// two-way one.
TEST(MessageBoxes, AnswersOfEveryKindAndTheCloseBox) {
  RecordingPresenter out;
  struct Case {
    int answer;
    int yesNo, yesNoCancel;
  } cases[] = {{IDYES, 1, 1}, {IDNO, 0, 0}, {IDCANCEL, 0, 2}, {IDOK, 0, 2}};
  for (const Case& c : cases) {
    out.answer = c.answer;  // IDCANCEL is what the close box gives
    EXPECT_EQ(AskYesNo(40413, "x"), c.yesNo) << c.answer;
    EXPECT_EQ(out.boxes.back().style, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(AskYesNoCancel(40969, "d"), c.yesNoCancel) << c.answer;
    EXPECT_EQ(out.boxes.back().style, MB_YESNOCANCEL | MB_ICONQUESTION);
    EXPECT_EQ(AskYesNoCancelText("保存しますか？"), c.yesNoCancel);
  }
  out.answer = IDOK;
  // Boxes with just an OK button hand back the presenter's answer as it is, not a 0, 1 or 2.
  EXPECT_EQ(MessageBoxWarning(40494), IDOK);
  EXPECT_EQ(out.boxes.back().style, MB_OK | MB_ICONEXCLAMATION);
  EXPECT_EQ(MessageBoxInfoText("%d 個", 3), IDOK);
  EXPECT_EQ(out.boxes.back().text, "3 個");
  EXPECT_EQ(out.boxes.back().style, MB_OK | MB_ICONINFORMATION);
  MessageBoxStopText("%s", "a");
  EXPECT_EQ(out.boxes.back().style, MB_OK | MB_ICONSTOP);
  MessageBoxWarningText("w");
  AskYesNoText("q");
  EXPECT_EQ(out.boxes.back().style, MB_YESNO | MB_ICONQUESTION);
  ShowStatusText("%ld 文目", 7L);
  EXPECT_EQ(out.statuses.back(), "7 文目");
}

TEST(MessageBoxes, TheHookByNumberAndKind) {
  RecordingPresenter out;
  // IDNO tells the two result paths apart: the OK boxes return it raw, while the question kinds
  // turn it into 0.
  out.answer = IDNO;
  struct Case {
    MessageKind kind;
    unsigned style;
    int result;
  } cases[] = {
      {MessageKind::Stop, MB_OK | MB_ICONSTOP, IDNO},
      {MessageKind::Warning, MB_OK | MB_ICONEXCLAMATION, IDNO},
      {MessageKind::Info, MB_OK | MB_ICONINFORMATION, IDNO},
      {MessageKind::YesNo, MB_YESNO | MB_ICONQUESTION, 0},
      {MessageKind::YesNoCancel, MB_YESNOCANCEL | MB_ICONQUESTION, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShowMessageById(c.kind, 40031, {12L}), c.result);
    EXPECT_EQ(out.boxes.back().style, c.style);
    EXPECT_EQ(out.boxes.back().text, "12 文目へはこれ以上文字が挿入できません。");
  }
  // The status kind has no button to report, so it returns 0 and writes to the status line instead
  // of opening a box.
  EXPECT_EQ(ShowMessageById(MessageKind::Status, 40033, {}), 0);
  EXPECT_EQ(out.statuses, std::vector<std::string>{"文字属性が変更されました。"});
  // One box for each of the five cases; the status call must not have added a sixth.
  EXPECT_EQ(out.boxes.size(), 5u);
}

TEST(MessageBoxes, TheUnattendedDefaultNeverAnswersYes) {
  EXPECT_EQ(UnattendedAnswer(MB_YESNOCANCEL | MB_ICONQUESTION), IDCANCEL);
  EXPECT_EQ(UnattendedAnswer(MB_YESNO | MB_ICONQUESTION), IDNO);
  EXPECT_EQ(UnattendedAnswer(MB_OK | MB_ICONSTOP), IDOK);
  // Null as the previous presenter shows that the recorders of earlier tests have put back what
  // they found. From here on the calls get the unattended answers: cancel becomes 2 and no becomes
  // 0.
  ASSERT_EQ(SetMessagePresenter(nullptr), nullptr);
  EXPECT_EQ(AskYesNoCancel(40969, "d"), 2);
  EXPECT_EQ(AskYesNo(40413, "d"), 0);
  EXPECT_EQ(MessageBoxInfo(40402), IDOK);
  ShowStatusMessage(40402);  // no main window: nothing happens
}

// The compile-time check accepts an int for %ld, and refuses a missing argument of the right kind,
// a surplus argument, and %n even with no arguments at all.
static_assert(detail::formatMatches<int, const char*>("%ld 文目 %s"));
static_assert(!detail::formatMatches<int>("%s"));
static_assert(!detail::formatMatches<int, int>("%d"));
static_assert(!detail::formatMatches<>("%n"));

TEST(MessageFormat, PlaceholdersArgumentsAndKinds) {
  struct Case {
    const char* format;
    std::vector<MsgArg> args;
    const char* expect;
  } cases[] = {
      {"%s を開く", {}, " を開く"},
      {"%ld 文目から %ld 文目", {3L}, "3 文目から  文目"},
      {"%d|%s", {"text", 12}, "text|12"},           // the other kind is shown as what it is
      {"%5d|%-4s|%03u|%x", {42, "ab", 7, 255}, "   42|ab  |007|ff"},
      {"100%% %q%d", {1, 2}, "100% 1"},                // unknown letters drop out without an argument
      {"end %", {1}, "end "},
      {"%ld", {-4020L}, "-4020"},
      {"%.2s|%c", {"abc", 'Z'}, "ab|Z"},
      {"%99999d|", {1}, "1|"},                          // an absurd width does not pad
      {"%s", {"%s%n%d"}, "%s%n%d"},                     // outside text is never a format
  };
  for (const Case& c : cases) {
    // Arguments are taken in order and the count bounds the reading. In "100%% %q%d" the %q uses
    // up nothing, so %d shows 1 and the 2 is left over.
    EXPECT_EQ(FormatMessageArgs(c.format, c.args.data(), c.args.size()), c.expect) << c.format;
  }
}
// Each "あ" takes two bytes, so 255 of them fill 510 bytes and a 256th would cross 511. With one
// single-byte letter in front, the same 255 end exactly at 511.
TEST(MessageFormat, TheCutAt511BytesFallsOnACharacterBoundary) {
  std::string wide;
  for (int i = 0; i < 300; ++i) wide += "あ";
  EXPECT_EQ(FormatMessageText(wide, {}), wide.substr(0, 510));
  EXPECT_EQ(FormatMessageText("a" + wide, {}), "a" + wide.substr(0, 510));
  std::string arg = FormatMessageText("x%s", {wide + wide});
  EXPECT_EQ(arg, "x" + wide.substr(0, 510));
  // The limit covers the whole result, not each argument: 401 letters leave 110 bytes, room for 55
  // whole characters.
  EXPECT_EQ(FormatMessageText("%s%s", {std::string(401, 'b'), wide}).size(), 511u);
}

TEST(StringTable, CarriesTheNumberedTextsByteForByte) {
  struct Case {
    unsigned id;
    const char* text;
  } cases[] = {
      {101, "OLE の初期化に失敗しました。OLE ﾗｲﾌﾞﾗﾘが正しいﾊﾞｰｼﾞｮﾝのものか確認してください。"},
      {103, "VexaJE V3.1"},
      {32771, "設定\n設定"},
      {40009, "テキストへ保存しました。"},
      {40202, "%ld 文目から %ld 文目まで翻訳しました。"},
      {40401, "辞書(%s)が開けません。\n再設定します。"},
      {40413, "ユーザ辞書(%s)は見つかりません。作成しますか？"},
      {40480, " (特許用)"},
      {40602, "翻訳エンジンモジュールが見つかりません。"},
      {40906, "辞書 %s\n\n登録数           　 ： %d\nソース記述エラー ： %d\n\nエラー情報は %s に書き込みました。"},
      {41199, "指定されたメッセージのための文字列IDが見つかりませんでした。ID = %d"},
      {57344, "VexaJE"},
  };
  for (const Case& c : cases) {
    std::string expect;
    for (const char* p = c.text; *p; ++p) {
      // A backslash followed by n becomes one line feed; a real line feed, as in text 32771,
      // passes through the other branch unchanged.
      if (p[0] == '\\' && p[1] == 'n') {
        expect += '\n';
        ++p;
      } else {
        expect += *p;
      }
    }
    // Must stop the test on null, because the next line compares the pointer with a std::string
    // and would read through it.
    ASSERT_NE(LoadEditorString(c.id), nullptr) << c.id;
    EXPECT_EQ(LoadEditorString(c.id), expect) << c.id;
  }
  EXPECT_EQ(LoadEditorString(40019), nullptr);   // a number no text is given for
}

}  // namespace
