// The control as a real child window of the class library, headless: what
// it shows (the window's PNG), typing, keys and clicks along the platform's
// input path.
#include "textlib/control/wedit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edit_fixture.h"
#include "platform/fs.h"

namespace textlib {
namespace {

using edittest::Recorder;
using edittest::RowTop;

class CTestApp : public CWinApp {};
CTestApp theTestApp;

using edittest::NumberedEdit;

constexpr int kW = 600, kH = 6 + 10 * 16;
constexpr std::uint32_t kLightGrey = 0xC0C0C0;

class EditWindow : public afxtest::AfxTest {
 protected:
  void SetUp() override {
    afxtest::AfxTest::SetUp();
    bridge::Headless();
    ASSERT_NO_FATAL_FAILURE(edittest::ShowInOwner(owner, edit, &messages, kW, kH));
    bridge::Pump();
  }
  void TearDown() override {
    edit.DestroyWindow();
    owner.DestroyWindow();
    afxtest::AfxTest::TearDown();
  }
  std::string Text(std::uint32_t s, int side = 0) { return edittest::TextOf(edit, s, side); }
  std::string Snap(const char* name) {
    bridge::Pump();
    std::string path = folders_.root() + "/" + name + ".png";
    EXPECT_TRUE(bridge::Snapshot(edit.m_hWnd, path));
    return path;
  }
  static int Top(int r) { return RowTop(r); }
  void Caret(std::uint32_t s, int pos, int side = 0) {
    std::uint32_t cs;
    int cp, cd;
    edit.GetCaret(&cs, &cp, &cd);
    EXPECT_EQ(cs, s);
    EXPECT_EQ(cp, pos);
    EXPECT_EQ(cd, side);
  }
  void Key(unsigned vk, bool shift = false, bool ctrl = false) {
    if (shift) bridge::InjectKey(VK_SHIFT, true);
    if (ctrl) bridge::InjectKey(VK_CONTROL, true);
    bridge::InjectKey(vk, true);
    bridge::InjectKey(vk, false);
    if (ctrl) bridge::InjectKey(VK_CONTROL, false);
    if (shift) bridge::InjectKey(VK_SHIFT, false);
    bridge::Pump();
  }

  CWnd owner;
  NumberedEdit edit;
  Recorder messages;
};

TEST_F(EditWindow, AnEmptyControlShowsSentenceOne) {
  std::string png = Snap("empty");
  EXPECT_EQ(edit.GetSentenceCount(), 1);
  // "   1": the digit's cell at 38..46 on row 1; the lock cell plain grey.
  EXPECT_EQ(bridge::Pixel(png, 38, Top(1) + 8), bridge::SysColour(bridge::kColourWindowText));
  EXPECT_EQ(bridge::CountNot(png, 0, 0, 11, kH, kLightGrey), 0);
}

TEST_F(EditWindow, ALockedSentenceOverThreeRowsShowsItsPadlockAndNumberOnce) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "あ";
  ASSERT_EQ(edit.SetText(1, text.c_str(), 0), 0);
  edit.InsertSentence(1, "犬", "dog");
  EXPECT_EQ(edit.ToggleLock(1), 1);
  std::string png = Snap("locked");
  EXPECT_EQ(bridge::Pixel(png, 7, Top(1) + 10), 0u);   // the padlock body
  for (int r : {2, 3}) {
    EXPECT_EQ(bridge::CountNot(png, 0, Top(r), 11, Top(r) + 16, kLightGrey), 0) << r;
    EXPECT_EQ(bridge::CountNot(png, 11, Top(r), 48, Top(r) + 16, kLightGrey), 0) << r;
  }
  EXPECT_GT(bridge::CountNot(png, 11, Top(5), 48, Top(5) + 16, kLightGrey), 0);   // number 2
}

TEST_F(EditWindow, TypedBytesAndKanaBecomeCharactersAtTheCaret) {
  bridge::InjectText("にほんご");
  bridge::Pump();
  EXPECT_EQ(Text(1), "にほんご");
  Caret(1, 5);
  // Half-width KA, then the voiced mark: one full-width GA.
  bridge::InjectText("\xB6\xDE");
  bridge::Pump();
  EXPECT_EQ(Text(1), "にほんごガ");
  EXPECT_TRUE(edit.IsDocumentModified());
}

TEST_F(EditWindow, ALeadByteWithoutItsTrailIsDropped) {
  edit.SendMessage(WM_CHAR, 0x82, 0);
  edit.SendMessage(WM_CHAR, 0x08, 0);   // Backspace's character: no trail byte
  edit.SendMessage(WM_CHAR, 'a', 0);
  EXPECT_EQ(Text(1), "a");
  // The pending byte belongs to its control: nothing carries to the next byte pair.
  edit.SendMessage(WM_CHAR, 0x82, 0);
  edit.SendMessage(WM_CHAR, 0xA0, 0);
  EXPECT_EQ(Text(1), "a\x82\xA0");
}

TEST_F(EditWindow, EnterSplitsBackspaceJoinsAndTheEdgesChangeNothing) {
  ASSERT_EQ(edit.SetText(1, "abcdef", 0), 0);
  edit.MoveCaret(1, 4, 0);
  Key(VK_RETURN);
  ASSERT_EQ(edit.GetSentenceCount(), 2);
  EXPECT_EQ(Text(1), "abc");
  EXPECT_EQ(Text(2), "def");
  Caret(2, 1);
  Key(VK_BACK);
  EXPECT_EQ(edit.GetSentenceCount(), 1);
  EXPECT_EQ(Text(1), "abc def");   // the store puts a space between words
  Caret(1, 4);
  edit.MoveCaret(1, 1, 0);
  Key(VK_BACK);   // nothing before sentence 1
  EXPECT_EQ(Text(1), "abc def");
  edit.MoveCaret(1, 8, 0);
  Key(VK_DELETE);   // the end of the last sentence
  EXPECT_EQ(Text(1), "abc def");
  Key(VK_RIGHT);
  EXPECT_EQ(messages.log.back(), "beep");
}

TEST_F(EditWindow, UndoTakesBackASplitAndADeletion) {
  ASSERT_EQ(edit.SetText(1, "abcdef", 0), 0);
  edit.MoveCaret(1, 4, 0);
  Key(VK_RETURN);
  ASSERT_EQ(edit.GetSentenceCount(), 2);
  EXPECT_NE(edit.CanUndo(), 0);
  EXPECT_GE(edit.Undo(), 0);
  EXPECT_EQ(edit.GetSentenceCount(), 1);
  EXPECT_EQ(Text(1), "abcdef");
  edit.Layout()->SetSelection({1, 2, 0}, {1, 3, 0}, 0);
  Key(VK_DELETE);
  EXPECT_EQ(Text(1), "adef");
  EXPECT_GE(edit.Undo(), 0);
  EXPECT_EQ(Text(1), "abcdef");
}

TEST_F(EditWindow, ShiftArrowsSelectAndTypingReplacesTheSelection) {
  ASSERT_EQ(edit.SetText(1, "abcdef", 0), 0);
  edit.MoveCaret(1, 2, 0);
  Key(VK_RIGHT, true);
  Key(VK_RIGHT, true);
  EXPECT_EQ(edit.Layout()->Selection().state, kSelSource);
  EXPECT_EQ(edit.Layout()->Selection().start.pos, 2);
  EXPECT_EQ(edit.Layout()->Selection().end.pos, 3);
  std::string png = Snap("selected");
  EXPECT_EQ(bridge::Pixel(png, 52 + 8 + 4, Top(1) + 8), bridge::SysColour(bridge::kColourHighlight));
  bridge::InjectText("X");
  bridge::Pump();
  EXPECT_EQ(Text(1), "aXdef");
}

TEST_F(EditWindow, CtrlRightSpreadsAMarkingAndSaysSo) {
  ASSERT_EQ(edit.SetText(1, "abcd", 0), 0);
  edit.Store().SetCharAttr(1, 1, kDefaultAttr | 0x400, 0);
  edit.MoveCaret(1, 2, 0);
  for (int i = 0; i < 3; ++i) Key(VK_RIGHT, false, true);
  for (int p = 2; p <= 4; ++p) EXPECT_EQ(edit.Store().GetCharAttr(1, p, 0), kDefaultAttr | 0x400) << p;
  EXPECT_EQ(std::count(messages.log.begin(), messages.log.end(), "40033"), 3);
}

TEST_F(EditWindow, ClicksPlaceTheCaretToggleLocksAndReportNumbers) {
  ASSERT_EQ(edit.SetText(1, "abcdef", 0), 0);
  edit.InsertSentence(1, "xyz", "uvw");
  bridge::Pump();
  // Right half of the third character: after it.
  bridge::InjectClick(edit.m_hWnd, 52 + 16 + 6, Top(1) + 8);
  bridge::Pump();
  Caret(1, 4);
  // Right of the text: the end of the row.
  bridge::InjectClick(edit.m_hWnd, 200, Top(1) + 8);
  bridge::Pump();
  Caret(1, 7);
  // The translation side of sentence 2 (it starts at row 3; the scroll bar
  // takes its part of the width).
  bridge::InjectClick(edit.m_hWnd, edit.TextLeft(1) + 1, Top(3) + 8);
  bridge::Pump();
  Caret(2, 1, 1);
  edit.ClearDocumentModified();
  bridge::InjectClick(edit.m_hWnd, 5, Top(3) + 8);
  bridge::Pump();
  EXPECT_EQ(edit.GetSentenceStatus(2) & 1, 1);
  EXPECT_TRUE(edit.IsDocumentModified());   // a lock change is not lost unasked
  EXPECT_TRUE(edit.Store().IsModified());
  bridge::InjectClick(edit.m_hWnd, 30, Top(1) + 8);
  bridge::Pump();
  // The number click selects its sentence; the view reads the selection.
  EXPECT_EQ(edit.clicked, std::vector<std::uint32_t>{0});
  EXPECT_EQ(edit.Layout()->Selection().state, kSelWholeSentences);
  EXPECT_EQ(edit.Layout()->Selection().start.sentence, 1u);
}

TEST_F(EditWindow, DraggingSelectsAcrossCharacters) {
  ASSERT_EQ(edit.SetText(1, "abcdef", 0), 0);
  bridge::Pump();
  bridge::InjectDrag(edit.m_hWnd, 52 + 1, Top(1) + 8, 52 + 8 * 3 + 1, Top(1) + 8);
  bridge::Pump();
  EXPECT_EQ(edit.Layout()->Selection().state, kSelSource);
  EXPECT_EQ(edit.Layout()->Selection().start.pos, 1);
  EXPECT_EQ(edit.Layout()->Selection().end.pos, 3);
}

TEST_F(EditWindow, EnterOutOfViewOnlyBringsTheCaretBack) {
  for (int i = 1; i < 30; ++i) edit.InsertSentence(static_cast<std::uint32_t>(i), "s", "t");
  edit.MoveCaret(1, 1, 0);
  edit.ScrollToSentence(20);
  EXPECT_EQ(edit.Layout()->GetRowSentence(1), 20u);
  Key(VK_RETURN);
  EXPECT_EQ(edit.GetSentenceCount(), 30);
  EXPECT_EQ(edit.Layout()->GetRowSentence(1), 1u);
  Key(VK_RETURN);
  EXPECT_EQ(edit.GetSentenceCount(), 31);
}

TEST_F(EditWindow, FindRunsDownOrUpOneSideWithoutWrapping) {
  const char* lines[] = {"first", "an abc here", "third", "fourth", "fifth xx", "sixth"};
  edit.SetText(1, lines[0], 0);
  for (int i = 1; i < 6; ++i) edit.InsertSentence(static_cast<std::uint32_t>(i), lines[i], "abc");
  edit.MoveCaret(5, 1, 0);
  EXPECT_EQ(edit.FindNext(kFindForward, "abc"), 0);   // only sentence 2 has it, above
  Caret(6, 6);
  EXPECT_EQ(messages.log.back(), "40032");
  EXPECT_EQ(edit.Layout()->Selection().state, 0);
  EXPECT_EQ(edit.FindNext(0, "abc"), 1);   // upward
  Caret(2, 4);
  EXPECT_EQ(edit.Layout()->Selection().start.pos, 4);
  EXPECT_EQ(edit.Layout()->Selection().end.pos, 6);
  // Case: folded by default, exact with 0x4.
  edit.MoveCaret(1, 1, 0);
  EXPECT_EQ(edit.FindNext(kFindForward, "ABC"), 1);
  Caret(2, 7);
  edit.MoveCaret(1, 1, 0);
  EXPECT_EQ(edit.FindNext(kFindForward | kFindExact, "ABC"), 0);
  EXPECT_EQ(edit.FindNext(kFindForward, ""), -1);
}

TEST_F(EditWindow, ReplaceChecksTheSelectionAndReplaceAllEndsWithABeep) {
  edit.SetText(1, "one cat two cat", 0);
  edit.InsertSentence(1, "no match", "cat");
  edit.InsertSentence(2, "cat", "");
  edit.MoveCaret(1, 1, 0);
  LineString cat("cat"), dog("dog");
  EXPECT_EQ(edit.ReplaceSelection(cat, dog, kFindForward), -1);   // no selection
  edit.Layout()->SetSelection({1, 1, 0}, {1, 3, 0}, 0);
  EXPECT_EQ(edit.ReplaceSelection(cat, dog, kFindForward), -2);   // "one" is not "cat"
  edit.Layout()->SetSelection({1, 1, 0}, {2, 3, 0}, 0);
  EXPECT_EQ(edit.ReplaceSelection(cat, dog, kFindForward), -3);
  edit.MoveCaret(1, 1, 0);
  edit.SetFindStrings("cat", "dog");
  messages.log.clear();
  EXPECT_EQ(edit.ReplaceAll(kFindForward), 3);
  EXPECT_EQ(Text(1), "one dog two dog");
  EXPECT_EQ(Text(3), "dog");
  EXPECT_EQ(Text(2, 1), "cat");   // the other side is not searched
  EXPECT_EQ(std::count(messages.log.begin(), messages.log.end(), "beep"), 1);
  EXPECT_TRUE(edit.IsDocumentModified());
}

TEST_F(EditWindow, CopyAndPasteInLineAndWholeSentences) {
  edit.SetText(1, "abcdef", 0);
  edit.InsertSentence(1, "犬が走る。", "The dog runs.");
  edit.Layout()->SetSelection({1, 2, 0}, {1, 4, 0}, 0);
  EXPECT_EQ(edit.Copy(), 1);
  EXPECT_EQ(bridge::ClipboardText(), "bcd");
  edit.MoveCaret(2, 3, 0);
  EXPECT_EQ(edit.Paste(0, 0), 1);
  EXPECT_EQ(Text(2), "犬がbcd走る。");
  Caret(2, 6);
  // Sentences 1 to 2 from source to translation: both sides, private value 2.
  edit.Layout()->SetSelection({1, 1, 0}, {2, 1, 1}, 0);
  ASSERT_EQ(edit.Copy(), 1);
  EXPECT_EQ(bridge::ClipboardText(), "abcdef\r\n\r\n犬がbcd走る。\r\nThe dog runs.\r\n");
  edit.MoveCaret(2, 1, 0);
  EXPECT_EQ(edit.Paste(0, 0), 1);
  ASSERT_EQ(edit.GetSentenceCount(), 4);
  EXPECT_EQ(Text(4), "犬がbcd走る。");
  EXPECT_EQ(Text(4, 1), "The dog runs.");
  EXPECT_EQ(messages.log.back(), "40063");
}

TEST_F(EditWindow, APasteFitsTheLineOrBecomesSentences) {
  const std::string full(1024, 'x');
  ASSERT_TRUE(bridge::ClipboardRaw(full, 0, ""));
  EXPECT_EQ(edit.Paste(0, 0), 1);
  EXPECT_EQ(edit.GetSentenceCount(), 1);
  EXPECT_EQ(Text(1), full);
  edit.SetText(1, "", 0);
  ASSERT_TRUE(bridge::ClipboardRaw(full + "y", 0, ""));
  EXPECT_EQ(edit.Paste(0, 0), 1);
  EXPECT_EQ(edit.GetSentenceCount(), 3);   // 1023 + 2 bytes after the caret sentence
  EXPECT_EQ(Text(2).size(), 1023u);
  EXPECT_EQ(Text(3), "xy");
  // Half-width kana are widened: KA and the voiced mark give GA.
  edit.MoveCaret(3, 3, 0);
  ASSERT_TRUE(bridge::ClipboardRaw("\xB6\xDE", 0, ""));
  EXPECT_EQ(edit.Paste(0, 0), 1);
  EXPECT_EQ(Text(3), "xyガ");
}

// The clipboard's text in place of the document (mode 1) or after its last
// sentence; nothing, an empty text or a lone line end is refused; the
// translation side goes onto the clipboard a line a sentence.
TEST_F(EditWindow, ClipboardTextIntoTheDocumentAndTheTranslationOut) {
  edit.SetText(1, "犬が走る。", 0);
  edit.SetText(1, "The dog runs.", 1);
  edit.InsertSentence(1, "猫が寝る。", "The cat sleeps.");
  ASSERT_EQ(edit.CopyTranslationToClipboard(), 1);
  EXPECT_EQ(bridge::ClipboardText(), "The dog runs.\r\nThe cat sleeps.\r\n");

  ASSERT_TRUE(bridge::ClipboardRaw("鳥が飛ぶ。\r\n魚が泳ぐ。", 0, ""));
  edit.MoveCaret(1, 0, 0);
  EXPECT_EQ(edit.ImportClipboardText(0, 0), 1);
  ASSERT_EQ(edit.GetSentenceCount(), 4);
  EXPECT_EQ(Text(2), "猫が寝る。");   // after the last sentence, not the caret's
  EXPECT_EQ(Text(3), "鳥が飛ぶ。");
  EXPECT_EQ(Text(4), "魚が泳ぐ。");
  EXPECT_TRUE(edit.IsDocumentModified());

  EXPECT_EQ(edit.ImportClipboardText(1, 0), 1);
  ASSERT_EQ(edit.GetSentenceCount(), 2);
  EXPECT_EQ(Text(1), "鳥が飛ぶ。");
  EXPECT_EQ(Text(1, 1), "");

  for (const char* nothing : {"", "\r\n"}) {
    ASSERT_TRUE(bridge::ClipboardRaw(nothing, 0, ""));
    EXPECT_EQ(edit.ImportClipboardText(1, 0), -1) << nothing;
    EXPECT_EQ(edit.GetSentenceCount(), 2) << "the document stays";
  }
}

TEST_F(EditWindow, ClipboardDataOfAnyContentIsTakenSafely) {
  unsigned format = uiglue::RegisterClipboardFormat("WelmQuillonClipFlag");
  struct Case { std::string bytes, value; const char* text1; int count; };
  const Case cases[] = {
      {std::string("ab\0cd", 5), "", "ab", 1},              // up to the NUL
      {"\x82", "", "?", 1},                                  // a lone lead byte
      {"one\r\ntwo", std::string("\x07\x00", 2), "", 3},    // a private value outside 0-2: plain lines
      {"one\r\ntwo", std::string("\x01", 1), "", 3},         // a value too short to read
      {"", "", "", 1},                                       // nothing
  };
  for (const Case& c : cases) {
    edit.SetText(1, "", 0);
    while (edit.GetSentenceCount() > 1) edit.Store().DeleteSentence(edit.GetSentenceCount());
    edit.MoveCaret(1, 1, 0);
    ASSERT_TRUE(bridge::ClipboardRaw(c.bytes, format, c.value));
    EXPECT_GE(edit.Paste(0, 0), 0);
    EXPECT_EQ(Text(1), c.text1) << c.bytes;
    EXPECT_EQ(edit.GetSentenceCount(), c.count) << c.bytes;
  }
}

TEST_F(EditWindow, ExportsWriteTheirGoldenBytes) {
  edit.SetText(1, "犬が走る。", 0);
  edit.SetText(1, "The dog runs.", 1);
  edit.InsertSentence(1, "猫", "A cat.");
  edit.InsertSentence(2, "", "");
  const std::string pairs = folders_.root() + "/pairs.txt", text = folders_.root() + "/text.txt";
  EXPECT_EQ(edit.ExportPairs(pairs.c_str(), 0, 9999), 0);
  EXPECT_EQ(plat::readFile(pairs), std::optional<std::string>("--\n犬が走る。\nThe dog runs.\n--\n猫\nA cat.\n--\n\n\n"));
  EXPECT_EQ(messages.log.back(), "40011");
  EXPECT_EQ(edit.ExportText(text.c_str(), 1, 2, 2), 0);
  EXPECT_EQ(plat::readFile(text), std::optional<std::string>("A cat.\n"));
  EXPECT_EQ(edit.ExportPairs((folders_.root() + "/no/such/folder/p.txt").c_str(), 0, 9999), -1);
  EXPECT_EQ(messages.log.back(), "40006");
  // The side's text: each line and CR LF, plus one for the NUL.
  EXPECT_EQ(edit.GetSideTextLength(1), 13 + 2 + 6 + 2 + 0 + 2 + 1);
  char buf[64];
  EXPECT_EQ(edit.GetSideText(sizeof buf, buf, 1), 25);
  EXPECT_STREQ(buf, "The dog runs.\r\nA cat.\r\n\r\n");
  EXPECT_EQ(edit.GetSideText(22, buf, 1), 21);   // "A cat." fits without its CR LF
  EXPECT_STREQ(buf, "The dog runs.\r\nA cat.");
  EXPECT_FALSE(edit.IsEmpty());
}

}  // namespace
}  // namespace textlib
