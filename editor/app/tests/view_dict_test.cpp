// The view's dictionary and example commands on the real tools: the
// reference window, the registration dialog, the dictionary window and the
// example search over the real server and the installed dictionaries, the
// word taken from the selection or left by TranDict, headwords cut at a
// character boundary, windows made once and reused, the schema fetched once.
#include <gtest/gtest.h>

#include "dict_entry/entry_layout.h"
#include "view_tools_util.h"

namespace {

constexpr unsigned kCmdRegister = 32800, kCmdSettings = 32771;
const char* const kCut = "全角16文字(半角32文字)以上は切り捨てられます。";

class ViewDict : public viewtest::ViewFixture {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(SetUpView()); }
  void TearDown() override {
    if (dict::theDicReferDlg && dict::theDicReferDlg->m_hWnd) dict::theDicReferDlg->DestroyWindow();
    ViewFixture::TearDown();
  }
  // The registration runs as a stand-in: it records what the command hands it.
  void RecordRegistrations() {
    dict_->runRegistration = [this](CWnd*, const std::string& head, int pos) {
      registered_.push_back({head, pos});
      return IDCANCEL;
    };
  }
  std::vector<std::pair<std::string, int>> registered_;
};

TEST_F(ViewDict, TheReferenceWindowLooksUpTheSelectionAndIsMadeOnce) {
  edit_.SetText(1, " 食べる\t", 0);
  Select(1, 1, 5, 0);
  ASSERT_EQ(editor::EditorSelectedText(edit_), " 食べる\t");
  dict_->OnDictionaryRefer();
  dict::CDicReferDlg* first = dict::theDicReferDlg;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->ComboText(), "食べる");
  EXPECT_NE(first->ResultText().find("食べる"), std::string::npos) << first->ResultText();
  EXPECT_TRUE(first->IsWindowVisible());

  // Nothing selected: the same window with its last contents.
  edit_.Layout()->ClearSelection();
  const std::string before = first->ResultText();
  dict_->OnDictionaryRefer();
  EXPECT_EQ(dict::theDicReferDlg, first);
  EXPECT_EQ(first->ResultText(), before);

  // A word TranDict left replaces the selection, once.
  Select(1, 2, 4, 0);
  dict_->SetReferWord("  猫 ");
  dict_->OnDictionaryRefer();
  EXPECT_EQ(first->ComboText(), "猫");
  // The schema came from the server once for all of it.
  EXPECT_EQ(dict_->DictServer().dictCodeCalls, 1);
  EXPECT_TRUE(dentSchemaLoaded());
}

TEST_F(ViewDict, AWholeSentenceSelectionGivesNoWord) {
  edit_.SetText(1, "食べる", 0);
  textlib::SelectionPoint a{1, 0, 0}, b{1, 0, 0};
  edit_.Layout()->SetSelection(a, b, 4);
  ASSERT_EQ(editor::EditorSelectionKind(edit_), 2);
  dict_->OnDictionary();
  ASSERT_NE(dict_->DictionaryWindow(), nullptr);
  EXPECT_EQ(dict_->DictionaryWindow()->ComboText(), "");
}

// Headwords past 32 bytes: message 40826 and the first 32 bytes, never half a
// character; 40 single bytes, 17 double-byte characters, and a single byte
// before 16 double-byte characters (byte 32 a lead byte).
TEST_F(ViewDict, ARegistrationHeadwordIsCutAtACharacterBoundary) {
  RecordRegistrations();
  struct Case {
    std::string text, want;
    bool cut;
  };
  std::string a16, a17, a15;
  for (int i = 0; i < 17; ++i) a17 += "あ";
  a16 = a17.substr(0, 32);
  a15 = a17.substr(0, 30);
  const std::vector<Case> cases = {
      {std::string(40, 'w'), std::string(32, 'w'), true},
      {std::string(32, 'w'), std::string(32, 'w'), false},
      {a17, a16, true},
      {"x" + a16, "x" + a15, true},
      {"  eat  ", "eat", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    boxes_.boxes.clear();
    registered_.clear();
    edit_.SetText(1, c.text.c_str(), 0);
    Select(1, 1, edit_.GetLineLength(1, 0), 0);
    dict_->OnDictionaryRegister();
    ASSERT_EQ(registered_.size(), 1u);
    EXPECT_EQ(registered_[0].first, c.want);
    EXPECT_EQ(registered_[0].second, 0);
    EXPECT_EQ(boxes_.texts(), c.cut ? std::vector<std::string>{kCut} : std::vector<std::string>{});
  }
  EXPECT_EQ(dict_->DictServer().dictCodeCalls, 1);
}

TEST_F(ViewDict, WithoutAWriteDictionaryTheUserIsAskedAndNoEndsWith40863) {
  RecordRegistrations();
  editor::theSettings.m_hasWriteDictionary = 0;
  boxes_.answer = editor::IDNO;
  dict_->OnDictionaryRegister();
  EXPECT_EQ(boxes_.texts(), (std::vector<std::string>{"書き込み可能なユーザ辞書が設定されていません\n設定しますか？",
                                                      "辞書登録はキャンセルされました。"}));
  EXPECT_TRUE(host_.sent.empty());
  EXPECT_TRUE(registered_.empty());

  // Yes runs the settings from their first page; a sheet that sets one lets
  // the registration go on.
  boxes_.boxes.clear();
  boxes_.answer = editor::IDYES;
  editor::theSettings.m_sheetStartPage = 3;
  host_.commands[kCmdSettings] = [] { editor::theSettings.m_hasWriteDictionary = 1; };
  dict_->OnDictionaryRegister();
  EXPECT_EQ(host_.sent, std::vector<unsigned>{kCmdSettings});
  EXPECT_EQ(editor::theSettings.m_sheetStartPage, -1);
  EXPECT_EQ(registered_.size(), 1u);
  EXPECT_EQ(boxes_.boxes.size(), 1u);
}

// The reference window's register button sends 32800; the registration
// dialog takes the window's headword, the word goes into the test's user
// dictionary and the next translation uses it.
TEST_F(ViewDict, RegisteringFromTheReferenceWindowReachesTheNextTranslation) {
  dict_->runRegistration = [this](CWnd* owner, const std::string& head, int pos) {
    registered_.push_back({head, pos});
    dict::CDicRegistDlg dlg(owner, head.c_str(), pos, &dict_->DictServer());
    EXPECT_TRUE(dlg.Create(dict::CDicRegistDlg::kTemplate, owner));
    CWnd* eq = dlg.GetDlgItem(1023);
    eq->SetWindowText("piyopon");
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(1023, 0x0200), static_cast<LPARAM>(eq->m_hWnd));
    dlg.SendMessage(WM_COMMAND, IDOK);
    EXPECT_EQ(dlg.m_hWnd, 0u) << "the dialog closes once it registered";
    return IDOK;
  };
  host_.commands[kCmdRegister] = [this] { dict_->OnDictionaryRegister(); };
  dict_->OnDictionaryRefer();
  ASSERT_NE(dict::theDicReferDlg, nullptr);
  dict::theDicReferDlg->GetDlgItem(1022)->SetWindowText("ぴよぽん");
  dict::theDicReferDlg->SendMessage(WM_COMMAND, 1029);   // its register button
  EXPECT_EQ(host_.sent, std::vector<unsigned>{kCmdRegister});
  ASSERT_EQ(registered_.size(), 1u);
  EXPECT_EQ(registered_[0].first, "ぴよぽん");
  EXPECT_TRUE(boxes_.boxes.empty()) << boxes_.texts().front();
  char out[1024] = {};
  editor::LONG len = sizeof out;
  ASSERT_EQ(q_->TranslateSimple(0, "ぴよぽんを食べる。", &len, out, nullptr, 0), 0);
  EXPECT_NE(std::string(out).find("piyopon"), std::string::npos) << out;
}

TEST_F(ViewDict, TheDictionaryWindowIsReusedAndMadeAgainAfterItCloses) {
  edit_.SetText(1, "eat", 0);
  Select(1, 1, 3, 0);
  dict_->OnDictionary();
  dict::CEiwaWaeiDlg* first = dict_->DictionaryWindow();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->ComboText(), "eat");
  EXPECT_NE(first->ResultText().find("eat"), std::string::npos);
  dict_->ShowDictionaryDialog("dog");
  EXPECT_EQ(dict_->DictionaryWindow(), first);
  EXPECT_EQ(first->ComboText(), "dog");
  first->SendMessage(WM_COMMAND, IDCANCEL);   // closing deletes it and tells the view
  EXPECT_EQ(dict_->DictionaryWindow(), nullptr);
  dict_->ShowDictionaryDialog("cat");
  ASSERT_NE(dict_->DictionaryWindow(), nullptr);
  EXPECT_EQ(dict_->DictionaryWindow()->ComboText(), "cat");
}

TEST_F(ViewDict, TheDictionaryWordIsCutAtACharacterBoundaryWithin100Bytes) {
  std::string word = "x";
  for (int i = 0; i < 60; ++i) word += "語";
  edit_.SetText(1, word.c_str(), 0);
  Select(1, 1, edit_.GetLineLength(1, 0), 0);
  dict_->OnDictionary();
  ASSERT_NE(dict_->DictionaryWindow(), nullptr);
  const std::string shown = dict_->DictionaryWindow()->ComboText();
  EXPECT_EQ(shown, word.substr(0, 99));
}

TEST_F(ViewDict, TheExampleSearchTakesTheSentenceAndIsMadeOnce) {
  if (!dict_->SystemExamplesAvailable()) GTEST_SKIP() << "no system examples installed";
  edit_.SetText(1, "猫が好きです。", 0);
  edit_.MoveCaret(1, 2, 0);
  dict_->OnExampleSearch();
  dict::CExamSearchDlg* first = dict_->ExampleWindow();
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(first->LastKeys().empty());
  EXPECT_TRUE(first->IsWindowVisible());
  dict_->OnExampleSearch();
  EXPECT_EQ(dict_->ExampleWindow(), first);
}

// The example registration gets the caret sentence's two sides and the
// note and keys of the last registration that was confirmed.
// A selection over two sentences is no word: the dictionary window opens
// without one and the registration starts with an empty headword.
TEST_F(ViewDict, ASelectionOverASentenceBoundaryGivesNoWord) {
  RecordRegistrations();
  edit_.SetText(1, "食べる", 0);
  edit_.InsertSentence(1, "猫", "");
  textlib::SelectionPoint a{1, 2, 0}, b{2, 1, 0};
  edit_.Layout()->SetSelection(a, b, 0);
  ASSERT_EQ(editor::EditorSelectionKind(edit_), 1);
  EXPECT_EQ(editor::EditorSelectedText(edit_), "");
  dict_->OnDictionary();
  ASSERT_NE(dict_->DictionaryWindow(), nullptr);
  EXPECT_EQ(dict_->DictionaryWindow()->ComboText(), "");
  dict_->OnDictionaryRegister();
  ASSERT_EQ(registered_.size(), 1u);
  EXPECT_EQ(registered_[0].first, "");
}

TEST_F(ViewDict, TheExampleRegistrationRemembersItsNoteAndKeys) {
  edit_.SetText(1, "猫が好きです。", 0);
  edit_.SetText(1, "I like cats.", 1);
  edit_.MoveCaret(1, 2, 0);
  std::vector<std::string> seen;
  int answer = IDOK;
  dict_->runExampleRegistration = [&](dict::CExamRegistDlg& d) {
    seen.push_back(std::string(d.m_japanese.c_str()) + "|" + d.m_english.c_str() + "|" + d.m_note.c_str() + "|" +
                   d.m_keys.c_str());
    d.m_note = "mine";
    d.m_keys = "猫";
    EXPECT_EQ(d.m_lookup, &dict_->Lookup());
    return answer;
  };
  dict_->OnExampleRegister();
  answer = IDCANCEL;
  dict_->OnExampleRegister();
  dict_->OnExampleRegister();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], "猫が好きです。|I like cats.||");
  EXPECT_EQ(seen[1], "猫が好きです。|I like cats.|mine|猫");
  EXPECT_EQ(seen[2], seen[1]) << "a cancelled registration keeps the last note";
}

// The collection chosen opens in the example window, made once.
TEST_F(ViewDict, AnExampleCollectionOpensInTheExampleWindow) {
  const std::string path = folders_.root() + "/mine.epl";
  ASSERT_TRUE(plat::writeFileAtomic(path, "=SMPL 私の例文\n* 猫が好きです。\n+ I like cats.\n", 0644));
  std::string chosen = path;
  dict_->chooseCollection = [&] { return chosen; };
  dict_->OnOpenExampleCollection();
  dict::CExamSearchDlg* first = dict_->ExampleWindow();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->KeyHistory().front(), "mine");
  chosen.clear();   // cancelled: nothing happens
  dict_->OnOpenExampleCollection();
  EXPECT_EQ(dict_->ExampleWindow(), first);
  EXPECT_EQ(first->KeyHistory().size(), 1u);
}

}  // namespace
