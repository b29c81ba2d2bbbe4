// Word correspondence and equivalent change on the real server: both sides
// after a translation, a sentence other than the one the server holds (its
// information goes back with SetInfo), the refusals, the chooser filled by
// GetWord with the choice changing the English and locking the sentence,
// learning removed, and the chooser's "英和" reaching the dictionary window.
// Headless, and under a private X server with the pictures checked.
#include <gtest/gtest.h>

#include "dict_ui/word_lists.h"
#include "platform/ui/winuser.h"
#include "ui_test_util.h"
#include "view_tools_util.h"

namespace {

const char* const kSentence = "写真を見た。";
const char* const kOther = "私は本を読む。";

std::string statusStart(const std::vector<std::string>& statuses) {
  return statuses.empty() ? "" : statuses.back();
}

class ViewCorr : public viewtest::ViewFixture {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(SetUpView()); }
  // Caret on character pos of a side of sentence s; the correspondence.
  void CorrespondAt(std::uint32_t s, int pos, int side) {
    edit_.Layout()->ClearSelection();
    edit_.MoveCaret(s, pos, side);
    boxes_.statuses.clear();
    corr_->OnWordCorrespondence();
  }
  // The first character of the translation whose word has alternatives.
  int WordWithAlternatives(std::uint32_t s) {
    const std::string english = Side(s, 1);
    for (int pos = 1; pos <= static_cast<int>(english.size()); ++pos) {
      if (pos > 1 && english[pos - 2] != ' ') continue;
      CorrespondAt(s, pos, 1);
      if (corr_->m_corrWord < 0 || !(State() & textlib::kSelCorrespondence)) continue;
      char list[10240];
      editor::LONG count = 0, len = sizeof list;
      if (q_->GetWord(corr_->m_corrWord, &count, &len, list) >= 2) return pos;
    }
    return 0;
  }
};

TEST_F(ViewCorr, TheCorrespondenceIsShownOnBothSidesFromEitherSide) {
  const std::string english = Translate(1, kSentence);
  ASSERT_FALSE(english.empty());
  const int before = ui::beepCount();
  CorrespondAt(1, 1, 0);   // 写
  ASSERT_FALSE(boxes_.statuses.empty());
  EXPECT_EQ(boxes_.statuses.front(), "訳語対応中です。");
  EXPECT_TRUE(statusStart(boxes_.statuses).starts_with("訳語対応を行いました。")) << statusStart(boxes_.statuses);
  EXPECT_TRUE(State() & textlib::kSelCorrespondence);
  EXPECT_GE(corr_->m_corrWord, 0);
  EXPECT_GT(edit_.Layout()->CorrespondenceCount(0), 0);
  EXPECT_GT(edit_.Layout()->CorrespondenceCount(1), 0);
  EXPECT_EQ(edit_.Layout()->CorrespondenceSentence(), 1u);
  EXPECT_EQ(ui::beepCount(), before);

  // From the English side: the byte position in the English text.
  const int pos = WordWithAlternatives(1);
  ASSERT_GT(pos, 0) << english;
  EXPECT_GT(edit_.Layout()->CorrespondenceCount(0), 0);
  EXPECT_GT(edit_.Layout()->CorrespondenceCount(1), 0);
  EXPECT_TRUE(boxes_.boxes.empty());
}

TEST_F(ViewCorr, AnotherSentenceGetsItsAnalysisBackFirst) {
  Translate(1, kSentence);
  Translate(2, kOther);   // the server holds sentence 2 now
  ASSERT_EQ(corr_->ActiveSentence(), 2u);
  CorrespondAt(1, 1, 0);
  EXPECT_EQ(corr_->ActiveSentence(), 1u);
  EXPECT_TRUE(State() & textlib::kSelCorrespondence) << statusStart(boxes_.statuses);
  EXPECT_EQ(edit_.Layout()->CorrespondenceSentence(), 1u);
  EXPECT_GT(edit_.Layout()->CorrespondenceCount(1), 0);
  EXPECT_TRUE(boxes_.boxes.empty()) << boxes_.texts().front();
}

// The refusals: never translated (40210), edited since (40211), and stored
// information that does not hold together (40203, 40204); each beeps and
// leaves the text as it was.
TEST_F(ViewCorr, SentencesWithoutUsableInformationAreRefused) {
  Translate(1, kSentence);
  edit_.InsertSentence(1, kOther, "");
  struct Case {
    const char* name;
    std::function<void()> arrange;
    const char* status;
  } cases[] = {
      {"never translated", [] {}, "翻訳情報がありません。先に翻訳をしてください。"},
      {"edited", [this] { edit_.SetSentenceStatus(2, 0x2); }, "文が編集されています。再翻訳が必要です。"},
      {"too long",
       [this] {
         host_.infos[2].block.assign(editor::kInfoBytes + 1, 0);
         host_.infos[2].marksIn.assign(editor::kMarksBytes, 0);
         host_.infos[2].marksOut.assign(editor::kMarksBytes, 0);
       },
       "翻訳情報が一致しません。再翻訳をしてください。"},
      {"phrases differ",
       [this] {
         host_.infos[2].block.assign(100, 0);
         host_.infos[2].marksIn.assign(editor::kMarksBytes, 0);
         host_.infos[2].marksOut.assign(editor::kMarksBytes, 0);
         host_.infos[2].marksIn[0] = 1;
       },
       "フレーズ情報が一致しません。再翻訳をしてください。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host_.infos.erase(2);
    edit_.SetSentenceStatus(2, 0);
    c.arrange();
    const int before = ui::beepCount();
    CorrespondAt(2, 1, 0);
    EXPECT_EQ(statusStart(boxes_.statuses), c.status);
    EXPECT_EQ(ui::beepCount(), before + 1);
    EXPECT_FALSE(State() & textlib::kSelCorrespondence);
    EXPECT_EQ(Side(2, 0), kOther);
    EXPECT_EQ(Side(2, 1), "");
  }
}

// A server gone at any step: its error as a box, the text as it was, no
// correspondence shown, and the dictionary tools refuse without a schema.
TEST_F(ViewCorr, AServerThatIsGoneChangesNothing) {
  const std::string english = Translate(1, kSentence);
  editor::QuillsrvOptions none = editortest::optionsIn("");
  none.progId = "Nothing.Here.Document";
  editor::Quillsrv gone(none);
  ASSERT_FALSE(gone.IsConnected());
  // A word's correspondence shown, then the server goes: the change does not
  // act on the word still shown.
  CorrespondAt(1, 1, 0);
  ASSERT_TRUE(State() & textlib::kSelCorrespondence);
  int chooserOpened = 0;
  corr_->runChooser = [&](dict::CEquivDlg&) {
    ++chooserOpened;
    return IDCANCEL;
  };
  host_.server = &gone;
  boxes_.boxes.clear();
  corr_->OnChangeTranslation();
  EXPECT_EQ(chooserOpened, 0);
  EXPECT_FALSE(State() & textlib::kSelCorrespondence);
  for (int step = 0; step < 3; ++step) {
    SCOPED_TRACE(step);
    boxes_.boxes.clear();
    edit_.Layout()->ClearSelection();
    edit_.MoveCaret(1, 1, step == 1 ? 1 : 0);
    if (step == 2) corr_->SetActiveSentence(0);   // SetInfo is the first call to fail
    corr_->OnChangeTranslation();
    EXPECT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_FALSE(State() & textlib::kSelCorrespondence);
    EXPECT_EQ(Side(1, 0), kSentence);
    EXPECT_EQ(Side(1, 1), english);
    EXPECT_EQ(edit_.GetSentenceStatus(1), 0u);
  }
  boxes_.boxes.clear();
  dict_->OnDictionaryRefer();
  EXPECT_EQ(dict::theDicReferDlg, nullptr);
  EXPECT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_FALSE(dentSchemaLoaded());
  host_.server = q_.get();
}

TEST(ViewCorrText, PartOfSpeechPrefixesAndTheLearnedMarker) {
  const std::pair<const char*, int> pos[] = {
      {"名詞", 0}, {"動詞 他動詞", 1}, {"形容詞", 2}, {"形容動詞", 3}, {"副詞", 4},
      {"格助詞", 5}, {"連体助詞", 6}, {"助動詞", -1}, {"", -1}, {"形容", -1},
  };
  for (const auto& [text, want] : pos) EXPECT_EQ(editor::PartOfSpeechIndex(text), want) << text;
  EXPECT_EQ(editor::WithoutLearnedMarker("名詞 photo << 学習 "), "名詞 photo");
  EXPECT_EQ(editor::WithoutLearnedMarker("<< 学習 "), "<< 学習 ");   // not longer than the marker
  EXPECT_EQ(editor::WithoutLearnedMarker("名詞 photo"), "名詞 photo");
}

// A chosen equivalent: the English becomes the server's new text, the
// sentence is locked (status 1), its new information is stored, and the
// chooser was filled by GetWord under the highlighted word.
TEST_F(ViewCorr, AChosenEquivalentChangesTheEnglishAndLocksTheSentence) {
  const std::string english = Translate(1, kSentence);
  const int pos = WordWithAlternatives(1);
  ASSERT_GT(pos, 0) << english;
  const std::vector<std::uint8_t> infoBefore = host_.infos[1].block;
  std::vector<std::string> rows;
  std::string caption;
  corr_->runChooser = [&](dict::CEquivDlg& d) {
    EXPECT_TRUE(d.Create(dict::kEquivDialogId, d.GetParent()));
    rows = d.layout().rows;
    caption = d.m_pszCaption ? d.m_pszCaption : "";
    d.m_list.SetCurSel(1);
    d.OnOK();
    return IDOK;
  };
  edit_.MoveCaret(1, pos, 1);
  corr_->OnChangeTranslation();
  ASSERT_GE(rows.size(), 2u);
  EXPECT_FALSE(caption.empty());
  const std::string after = Side(1, 1);
  EXPECT_NE(after, english);
  char server[1024] = {};
  editor::LONG len = sizeof server;
  ASSERT_GE(q_->GetTrnTxt(&len, server), 0);
  EXPECT_EQ(after, server);
  EXPECT_EQ(edit_.GetSentenceStatus(1), 1u);
  EXPECT_FALSE(State() & textlib::kSelCorrespondence);
  EXPECT_NE(host_.infos[1].block, infoBefore);
  EXPECT_EQ(host_.modified, 1);
  std::uint32_t s = 0;
  int p = 0, d = 0;
  edit_.GetCaret(&s, &p, &d);
  EXPECT_EQ(s, 1u);
  EXPECT_EQ(d, 1);
  EXPECT_TRUE(boxes_.boxes.empty()) << boxes_.texts().front();
}

TEST_F(ViewCorr, TheChoosersOtherAnswers) {
  Translate(1, kSentence);
  const int pos = WordWithAlternatives(1);
  ASSERT_GT(pos, 0);
  const std::string english = Side(1, 1);
  short result = 0;
  std::string lookedUp;
  corr_->showDictionary = [&](const char* w) { lookedUp = w; };
  corr_->runChooser = [&](dict::CEquivDlg& d) {
    EXPECT_TRUE(d.Create(dict::kEquivDialogId, d.GetParent()));
    d.m_list.SetCurSel(0);
    d.OnLookUpEquivalent();   // "英和" on the first row
    d.m_nResult = result;
    d.DestroyWindow();
    return IDOK;
  };
  // Remove learning: status 40241, the text unchanged.
  result = dict::kEquivUnlearn;
  edit_.MoveCaret(1, pos, 1);
  corr_->OnChangeTranslation();
  EXPECT_EQ(statusStart(boxes_.statuses), "学習を解除しました。再翻訳で反映されます。");
  EXPECT_EQ(Side(1, 1), english);
  EXPECT_FALSE(lookedUp.empty());
  EXPECT_EQ(lookedUp.find('<'), std::string::npos);
  // Register: command 32800 posted to the view.
  result = dict::kEquivRegister;
  edit_.MoveCaret(1, pos, 1);
  corr_->OnChangeTranslation();
  EXPECT_EQ(host_.posted, std::vector<unsigned>{32800});
  // Cancelled: nothing at all.
  corr_->runChooser = [](dict::CEquivDlg&) { return IDCANCEL; };
  const int beeps = ui::beepCount();
  edit_.MoveCaret(1, pos, 1);
  corr_->OnChangeTranslation();
  EXPECT_EQ(ui::beepCount(), beeps);
  EXPECT_EQ(edit_.GetSentenceStatus(1), 0u);
}

// "英和" hands the row's text, cut before its note and marker, to the view's
// dictionary window; on an extra row it beeps and opens nothing.
TEST_F(ViewCorr, TheChoosersLookUpOpensTheDictionaryWindow) {
  Translate(1, kSentence);
  const int pos = WordWithAlternatives(1);
  ASSERT_GT(pos, 0);
  std::string row0, extra;
  int beeps = 0;
  corr_->runChooser = [&](dict::CEquivDlg& d) {
    EXPECT_TRUE(d.Create(dict::kEquivDialogId, d.GetParent()));
    row0 = d.layout().rows.front();
    d.m_list.SetCurSel(0);
    d.OnLookUpEquivalent();
    if (d.layout().extraCount > 0) {
      extra = d.layout().rows.back();
      d.m_list.SetCurSel(static_cast<int>(d.layout().rows.size()) - 1);
      const int before = ui::beepCount();
      d.OnLookUpEquivalent();
      beeps = ui::beepCount() - before;
    }
    d.DestroyWindow();
    return IDCANCEL;
  };
  edit_.MoveCaret(1, pos, 1);
  corr_->OnChangeTranslation();
  ASSERT_NE(dict_->DictionaryWindow(), nullptr);
  EXPECT_EQ(dict_->DictionaryWindow()->ComboText(), dict::TrimBlanks(dict::equivLookUpText(row0)));
  EXPECT_FALSE(dict_->DictionaryWindow()->ResultText().empty());
  ASSERT_FALSE(extra.empty()) << "no extra row (a known part of speech offers registration)";
  EXPECT_EQ(beeps, 1);
}

// The server changes no part of speech and gives each word one: every word
// of the sentence gives 40243 at once, the chooser never opens and the
// English stays.
TEST_F(ViewCorr, APartOfSpeechChangeIsRefusedWith40243) {
  Translate(1, kSentence);
  int chosen = 0;
  corr_->runChooser = [&](dict::CEquivDlg& d) {
    EXPECT_TRUE(d.m_wFlags & dict::kEquivPosList);
    EXPECT_TRUE(d.Create(dict::kEquivDialogId, d.GetParent()));
    for (const std::string& r : d.layout().rows) EXPECT_NE(r, dict::kRegisterRow);
    d.m_list.SetCurSel(0);
    d.OnOK();
    ++chosen;
    return IDOK;
  };
  const std::string english = Side(1, 1);
  for (int pos = 1; pos <= edit_.GetLineLength(1, 0); ++pos) {
    edit_.Layout()->ClearSelection();
    edit_.MoveCaret(1, pos, 0);
    boxes_.statuses.clear();
    corr_->OnEquivPopup();
    EXPECT_EQ(statusStart(boxes_.statuses), "この訳語の品詞変更はできません。") << pos;
  }
  EXPECT_EQ(chosen, 0) << "the server gives one part of speech a word";
  EXPECT_EQ(Side(1, 1), english);
  EXPECT_EQ(edit_.GetSentenceStatus(1), 0u);
  EXPECT_TRUE(boxes_.boxes.empty()) << boxes_.texts().front();
}

}  // namespace
