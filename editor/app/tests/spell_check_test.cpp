// The spell-check run with a scripted check client that sends the view the
// select (32829) and replace (32830) commands while its dialog is up:
// Japanese sentences skipped after one question, the caret's offset in the
// first sentence only, spans selected and replaced, the phrase question, a
// stop, and no client at all.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editor_app/spell_check.h"
#include "message_double.h"
#include "platform/afx/afxwin.h"
#include "test_env.h"

namespace {

using editor::GcsCheckContext;
using editor::SpellCheck;
using Texts = std::vector<std::string>;

// A view of sentences that routes the client's two commands to the check.
class CSpellView : public CFrameWnd, public editor::SpellTarget {
 public:
  // Sentences are numbered from 1, so sentence s sits at english[s - 1]; at() throws for a number
  // outside the list.
  std::vector<std::string> english;
  // May be shorter than english: a sentence past its end counts as having no phrase marks.
  std::vector<bool> phrases;
  std::uint32_t caretSentence = 1;
  int caretPos = 1, caretSide = 0;
  std::vector<std::string> log;   // selections and replacements, in order
  SpellCheck check;

  // The view is a member of the fixture, so the frame's usual deletion of itself after its window
  // is destroyed must not happen here.
  void PostNcDestroy() override {}
  HWND Window() override { return m_hWnd; }
  int SentenceCount() override { return static_cast<int>(english.size()); }
  void Caret(std::uint32_t* s, int* pos, int* side) override {
    *s = caretSentence;
    *pos = caretPos;
    *side = caretSide;
  }
  std::string Translation(std::uint32_t s) override { return english.at(s - 1); }
  void SelectTranslation(std::uint32_t s, int from, int to) override {
    log.push_back("select " + std::to_string(s) + " " + std::to_string(from) + "-" + std::to_string(to));
  }
  void SelectWholeTranslation(std::uint32_t s) override { log.push_back("select all " + std::to_string(s)); }
  void ClearSelection() override { log.push_back("clear"); }
  bool HasPhraseMarks(std::uint32_t s) override { return s <= phrases.size() && phrases[s - 1]; }
  // from counts from 1 and the text is edited in place. With from 6 and count 3, "This are a pen."
  // loses "are" at offsets 5 to 7 and takes the new text there, which may differ in length.
  void ReplaceTranslation(std::uint32_t s, int from, int count, const std::string& text) override {
    std::string& e = english.at(s - 1);
    e.replace(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(count), text);
    log.push_back("replace " + std::to_string(s));
  }
  // Both handlers run inside CheckText, because the client uses SendMessage, which returns only
  // after the command is handled. The check is therefore still in the middle of Run when they are
  // called.
  void OnSelectSpan() { check.SelectSpan(*this); }
  void OnReplaceSpan() { check.ReplaceSpan(*this); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CSpellView, CFrameWnd)
  ON_COMMAND(editor::kIdSpellSelectSpan, OnSelectSpan)
  ON_COMMAND(editor::kIdSpellReplaceSpan, OnReplaceSpan)
END_MESSAGE_MAP()

// A check client that answers each sentence by a script, sending the view
// the commands a user's clicks in its dialog would send.
class ScriptedClient : public editor::GrammarClient {
 public:
  struct Call { std::string text; int selStart, selEnd, grammar; };
  std::vector<Call> calls;
  // Left empty, each sentence passes without a correction.
  std::function<void(ScriptedClient&, HWND, const std::string&)> onCheck;
  int Open(HWND, const std::string&, int, int) override { return 0; }
  void SetLevel(int) override {}
  void Close() override {}
  void CheckText(HWND view, const char* text, int length, int selStart, int selEnd, int grammar) override {
    // The text is copied by its given length, and recorded before the script runs, so calls
    // already includes the sentence being answered.
    calls.push_back({std::string(text, static_cast<std::size_t>(length)), selStart, selEnd, grammar});
    if (onCheck) onCheck(*this, view, calls.back().text);
  }
  // The error span and what replaces it, then the commands.
  static void select(HWND view, int start, int end) {
    // The span counts from 0 with its end exclusive. It has to be in the shared context before the
    // command is sent, since the command itself carries no span.
    GcsCheckContext().spanStart = start;
    GcsCheckContext().spanEnd = end;
    SendMessage(view, WM_COMMAND, GcsCheckContext().selectCommand, 0);
  }
  static void replace(HWND view, const char* with) {
    // Only the text is set here; the span is whatever the context holds, so a select or a direct
    // assignment comes first. Text longer than the buffer is cut.
    std::snprintf(GcsCheckContext().replacement, sizeof GcsCheckContext().replacement, "%s", with);
    SendMessage(view, WM_COMMAND, GcsCheckContext().replaceCommand, 0);
  }
};

class SpellCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::unsetenv("DISPLAY");
    AfxSetDriven(TRUE);
    // The earlier client is kept so that TearDown can put it back before client_ is destroyed with
    // the fixture.
    previous_ = editor::InstallGrammarClient(&client_);
    ASSERT_TRUE(view_.CreateEx(0, nullptr, "view", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200), nullptr, 0));
  }
  void TearDown() override {
    view_.DestroyWindow();
    editor::InstallGrammarClient(previous_);
    AfxSetDriven(FALSE);
  }
  testenv::PrivateFolders folders_;
  editortest::RecordingPresenter boxes_;
  ScriptedClient client_;
  editor::GrammarClient* previous_ = nullptr;
  CSpellView view_;
};

TEST_F(SpellCheckTest, FromTheCaretOnJapaneseSkippedAfterOneQuestion) {
  view_.english = {"This are a pen.", "He go home.", "日本語の文。", "まだ日本語。", "", "Good bye."};
  view_.caretSentence = 1;
  view_.caretPos = 7;   // before "re"
  view_.caretSide = 1;
  // One answer serves every box, so the script changes it when two questions need different
  // replies.
  boxes_.answer = editor::IDOK;   // go on past the Japanese
  client_.onCheck = [](ScriptedClient&, HWND view, const std::string& text) {
    if (text == "This are a pen.") {
      // Offsets 5 to 8 hold "are"; the view is asked for 6-9, the same span counted from 1.
      ScriptedClient::select(view, 5, 8);   // "are"
      ScriptedClient::replace(view, "is");
    }
  };
  EXPECT_EQ(view_.check.Run(view_, 1), 1);
  // Six sentences less the two Japanese ones.
  ASSERT_EQ(client_.calls.size(), 4u);
  EXPECT_EQ(client_.calls[0].text, "This are a pen.");
  // Caret position 7 on side 1 becomes offset 6, and the selection runs to the sentence's length,
  // 15.
  EXPECT_EQ(client_.calls[0].selStart, 6);   // the caret's offset, first sentence only
  EXPECT_EQ(client_.calls[0].selEnd, 15);
  EXPECT_EQ(client_.calls[0].grammar, 1);
  EXPECT_EQ(client_.calls[1].text, "He go home.");
  EXPECT_EQ(client_.calls[1].selStart, 0);
  EXPECT_EQ(client_.calls[2].text, "");   // an empty sentence goes to the client
  EXPECT_EQ(client_.calls[3].text, "Good bye.");
  EXPECT_EQ(view_.english[0], "This is a pen.");
  // Sentence 3 is selected whole for the question. Sentence 4, also Japanese, leaves no entry
  // because the question is not repeated.
  EXPECT_EQ(view_.log, (Texts{"select 1 6-9", "replace 1", "select all 3", "clear"}));
  EXPECT_EQ(boxes_.texts(), (Texts{"漢字などの文字が含まれている文は無視されます。\nチェックを継続しますか？", "チェックは正常に終了しました。"}));
  EXPECT_EQ(GcsCheckContext().selectCommand, 32829u);
  EXPECT_EQ(GcsCheckContext().replaceCommand, 32830u);
  EXPECT_FALSE(view_.check.running());
}

TEST_F(SpellCheckTest, CancelAtTheFirstJapaneseSentenceStopsTheCheck) {
  view_.english = {"日本語です。", "English."};
  boxes_.answer = editor::IDCANCEL;
  // Run returns 0 when it is broken off, 1 when it reaches the end and -1 when there is no client.
  EXPECT_EQ(view_.check.Run(view_, 0), 0);
  EXPECT_TRUE(client_.calls.empty());
  EXPECT_EQ(boxes_.texts(), (Texts{"漢字などの文字が含まれている文は無視されます。\nチェックを継続しますか？", "チェックは中断しました!"}));
}

TEST_F(SpellCheckTest, SpansAnEmptySpanAndThePhraseQuestion) {
  view_.english = {"Teh cat sat.", "A dgo ran."};
  view_.phrases = {false, true};
  int round = 0;
  client_.onCheck = [&](ScriptedClient&, HWND view, const std::string&) {
    ++round;
    if (round == 1) {
      ScriptedClient::select(view, 4, 4);   // an empty span only clears
      ScriptedClient::select(view, 0, 3);
      ScriptedClient::replace(view, "The");
    } else {
      // A refused replacement leaves both the text and the log untouched.
      boxes_.answer = editor::IDNO;   // the phrase marks stay: nothing changes
      ScriptedClient::replace(view, "dog");
      boxes_.answer = editor::IDYES;
      // The span is set without the select command, so the log shows no selection for sentence 2.
      // Offsets 2 to 5 of "A dgo ran." hold "dgo".
      GcsCheckContext().spanStart = 2;
      GcsCheckContext().spanEnd = 5;
      ScriptedClient::replace(view, "dog");
    }
  };
  EXPECT_EQ(view_.check.Run(view_, 0), 1);
  EXPECT_EQ(view_.english, (Texts{"The cat sat.", "A dog ran."}));
  EXPECT_EQ(view_.log, (Texts{"clear", "select 1 1-4", "replace 1", "replace 2", "clear"}));
  Texts phraseAsked{"変更を行うと句(フレーズ)に関する情報がなくなります。\n変更してよろしいですか？"};
  // Asked twice for sentence 2, once for No and once for Yes; sentence 1 has no marks and is
  // replaced without a question.
  EXPECT_EQ(boxes_.texts(), (Texts{phraseAsked[0], phraseAsked[0], "チェックは正常に終了しました。"}));
}

TEST_F(SpellCheckTest, TheClientsStopEndsTheRun) {
  view_.english = {"One.", "Two.", "Three."};
  client_.onCheck = [](ScriptedClient&, HWND, const std::string& text) {
    // The flag is set while the second sentence is being checked, so the third never reaches the
    // client.
    if (text == "Two.") GcsCheckContext().stop = 1;
  };
  EXPECT_EQ(view_.check.Run(view_, 0), 0);
  EXPECT_EQ(client_.calls.size(), 2u);
  EXPECT_EQ(boxes_.texts(), Texts{"チェックは中断しました!"});
  // The next run starts afresh.
  view_.english = {"One."};
  // Completes only if the stop flag left by the previous run has been cleared.
  EXPECT_EQ(view_.check.Run(view_, 0), 1);
}

TEST_F(SpellCheckTest, WithoutACheckClientTheCommandSaysSo) {
  // TearDown reinstalls the earlier client, so the removal does not outlast this test.
  editor::InstallGrammarClient(nullptr);
  view_.english = {"One."};
  EXPECT_EQ(view_.check.Run(view_, 0), -1);
  EXPECT_EQ(boxes_.texts(), Texts{"スペルチェックの機能がインストールされていません。"});
  EXPECT_EQ(editor::GcsOpen(0, "/x/", 0, 104), -2);
}

}  // namespace
