// Phrase marks, kinds and the lock on the real editor control, headless:
// tables of a source line's marks before and after each command, its
// refusals with their messages, and what every change leaves behind.
#include "editor_app/phrase_commands.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editor_app/edit_commands.h"
#include "editor_app/messages.h"
#include "view_fixture.h"

namespace {

using namespace editor;

// The test program's application: the class library's boxes (the jump
// dialog's range check among them) are recorded and answered with OK.
class CTestApp : public CWinApp {
 public:
  int DoMessageBox(LPCTSTR text, UINT, UINT helpId) override {
    afxtest::boxes.push_back({CString(text), helpId, ::IDOK});
    return ::IDOK;
  }
};
CTestApp theTestApp;

constexpr const char kTen[] = "あいうえおかきくけこ";

class Phrases : public viewtest::ViewEdit {
 protected:
  std::string Msg(unsigned id) { return LoadEditorString(id); }
  // Makes phrases by selections a..b in order; each must succeed.
  void Make(std::initializer_list<std::pair<int, int>> ranges) {
    for (auto [a, b] : ranges) {
      Select(a, b);
      ASSERT_EQ(PhraseSpecify(edit), 0) << a << ".." << b << " " << LastStatus();
    }
  }
};

struct SpecifyCase {
  const char* name;
  std::vector<std::pair<int, int>> before;  // phrases made first
  int a, b;                                 // the selection
  int result;                               // 0 or the message
  const char* marks;                        // the line afterwards
  int caret;                                // caret position afterwards (0: not checked)
};

TEST_F(Phrases, SpecifyTable) {
  const SpecifyCase cases[] = {
      {"at the start: no separator", {}, 1, 3, 0, "111.......", 0},
      {"further on: a separator, caret on the phrase", {}, 4, 6, 0, "..._111....", 5},
      {"a range given backwards", {}, 6, 4, 0, "..._111....", 5},
      {"a part of a level-1 phrase becomes level 2", {{1, 5}}, 2, 3, 0, "1_2211.....", 3},
      {"level 2 inside: refused", {{1, 5}, {2, 3}}, 1, 8, kMsgPhraseHasLevel2, "1_2211.....", 0},
      {"cutting a level-1 phrase", {{1, 3}}, 3, 5, kMsgPhraseCrossesLevel1, "111.......", 0},
      {"exactly a level-1 phrase", {{4, 6}}, 5, 7, kMsgPhraseAllLevel2, "..._111....", 0},
      {"a whole level-1 phrase nested into a new one", {{4, 5}}, 2, 7, 0, "._11_221....", 3},
      {"a range that begins with a level-1 phrase: its separator outside", {{4, 5}}, 5, 7, 0, "...__221....", 6},
  };
  for (const SpecifyCase& c : cases) {
    SCOPED_TRACE(c.name);
    Source(kTen);
    Caret(1);
    for (auto [a, b] : c.before) {
      Select(a, b);
      ASSERT_EQ(PhraseSpecify(edit), 0) << LastStatus();
    }
    presenter.statuses.clear();
    Select(c.a, c.b);
    EXPECT_EQ(PhraseSpecify(edit), c.result);
    EXPECT_EQ(Marks(), c.marks);
    if (c.result) {
      EXPECT_EQ(LastStatus(), Msg(static_cast<unsigned>(c.result)));
    }
    if (c.caret) {
      EXPECT_EQ(CaretPos(), c.caret);
    }
  }
}

TEST_F(Phrases, ANestedPhraseKeepsItsKindOneLevelDown) {
  Source(kTen);
  Make({{4, 5}});  // ..._11.....
  Caret(5);
  ASSERT_EQ(SetPhraseKind(edit, 2), 0);
  EXPECT_EQ(User(5) & 7, 2);
  Select(2, 7);  // the old phrase 5..6 and free characters around it
  ASSERT_EQ(PhraseSpecify(edit), 0);
  EXPECT_EQ(Marks(), "._11_221....");
  EXPECT_EQ(User(6), 2 << 8);  // kind 2 in the level-2 byte, the new level 1 automatic
  EXPECT_EQ(User(3), 0);
}

TEST_F(Phrases, NoTranslationPhrasesAndAFullLine) {
  // Every selected character in a no-translation phrase.
  Source(kTen);
  Select(1, 3);
  ASSERT_EQ(SpecifyNoTranslate(edit), 0);
  EXPECT_EQ(Marks(), "NNN.......");
  EXPECT_EQ(User(2) & 7, 1);
  Select(1, 2);
  EXPECT_EQ(PhraseSpecify(edit), static_cast<int>(kMsgPhraseInNoTranslate));
  EXPECT_EQ(Marks(), "NNN.......");

  // 512 double-byte characters fill the 1024 bytes: no room for a separator.
  std::string full;
  for (int i = 0; i < 512; ++i) full += "あ";
  Source(full);
  Select(4, 6);
  EXPECT_EQ(PhraseSpecify(edit), static_cast<int>(kMsgPhraseLineFull));
  EXPECT_EQ(LastStatus(), Msg(kMsgPhraseLineFull));
  EXPECT_EQ(edit.GetLineLength(1, 0), 512);
  EXPECT_EQ(Marks(), std::string(512, '.'));
  // At the start no separator is needed.
  Select(1, 3);
  EXPECT_EQ(PhraseSpecify(edit), 0);
}

TEST_F(Phrases, SpecifyNeedsOneSourceLine) {
  Source(kTen);
  edit.InsertSentence(1, "さしすせそ", "");
  for (auto sel : {std::pair<textlib::SelectionPoint, textlib::SelectionPoint>{{1, 2, 1}, {1, 4, 1}},
                   {{1, 2, 0}, {2, 3, 0}}, {{1, 2, 0}, {1, 4, 1}}}) {
    edit.Layout()->SetSelection(sel.first, sel.second, 0);
    EXPECT_EQ(PhraseSpecify(edit), static_cast<int>(kMsgPhraseFailed));
  }
  EXPECT_EQ(Marks(), "..........");
}

struct ReleaseCase {
  const char* name;
  std::vector<std::pair<int, int>> before;
  int caret;
  const char* marks;
  int result;
};

TEST_F(Phrases, ReleaseTable) {
  const ReleaseCase cases[] = {
      {"a level-1 phrase at the start", {{1, 3}}, 2, "..........", 0},
      {"a level-1 phrase and its separator", {{4, 6}}, 6, "..........", 0},
      {"a level-2 phrase, its separator inside level 1", {{1, 5}, {2, 3}}, 3, "11111.....", 0},
      {"level 1 around a nested phrase promotes it", {{4, 5}, {2, 7}}, 4, "..._11.....", 0},
      {"the same where the nested phrase began the range", {{4, 5}, {5, 7}}, 8, "..._11.....", 0},
      {"no phrase at the caret", {{1, 3}}, 6, "111.......", static_cast<int>(kMsgNoPhrase)},
  };
  for (const ReleaseCase& c : cases) {
    SCOPED_TRACE(c.name);
    Source(kTen);
    for (auto [a, b] : c.before) {
      Select(a, b);
      ASSERT_EQ(PhraseSpecify(edit), 0) << LastStatus();
    }
    Caret(c.caret);
    EXPECT_EQ(PhraseRelease(edit), c.result);
    EXPECT_EQ(Marks(), c.marks);
    if (c.result) {
      EXPECT_EQ(LastStatus(), Msg(static_cast<unsigned>(c.result)));
    }
  }
}

TEST_F(Phrases, ReleasePromotesTheNestedPhraseWithItsKind) {
  Source(kTen);
  Make({{4, 5}});   // ..._11.....
  Caret(5);
  ASSERT_EQ(SetPhraseKind(edit, 1), 0);  // no translation
  ASSERT_EQ(Marks(), "..._NN.....");
  Make({{2, 7}});
  ASSERT_EQ(Marks(), "._11_MM1....");
  Caret(4);
  ASSERT_EQ(PhraseRelease(edit), 0);
  EXPECT_EQ(Marks(), "..._NN.....");
  EXPECT_EQ(User(5) & 7, 1);
  EXPECT_EQ(edit.Store().GetCharAttr(1, 5, 0), textlib::kDefaultAttr | 0x400 | 0x1000);
}

TEST_F(Phrases, ReleasingAnHtmlTagPhraseAsksFirst) {
  Source(kTen);
  Make({{1, 3}});
  for (int i = 1; i <= 3; ++i) edit.Store().SetCharAttr(1, i, textlib::kDefaultAttr | 0x400 | 0x4000, 0);
  Caret(2);
  presenter.answer = editor::IDNO;
  EXPECT_EQ(PhraseRelease(edit), static_cast<int>(kMsgReleaseCancelled));
  ASSERT_EQ(presenter.boxes.size(), 1u);
  EXPECT_EQ(presenter.boxes[0].text, Msg(kMsgReleaseTagPhrase));
  EXPECT_EQ(LastStatus(), Msg(kMsgReleaseCancelled));
  EXPECT_EQ(Marks(), "111.......");
  presenter.answer = editor::IDYES;
  EXPECT_EQ(PhraseRelease(edit), 0);
  EXPECT_EQ(Marks(), "..........");
}

// A tag phrase whose tag holds placeholder text ("*") keeps its kind; one
// whose tag wraps translatable text takes a new one.
TEST_F(Phrases, APlaceholderTagPhraseKeepsItsKind) {
  Source(kTen);
  const std::string tags[] = {"*<img src=a.png>", " <b>\t</b>"};
  std::vector<std::uint8_t> record = {2, 0};
  for (const std::string& t : tags) record.insert(record.end(), {static_cast<std::uint8_t>(t.size() + 1), 0});
  for (const std::string& t : tags) record.insert(record.end(), t.c_str(), t.c_str() + t.size() + 1);
  const int list = edit.Phrases().AddTagList(record.data(), static_cast<std::uint32_t>(record.size()));
  ASSERT_GT(list, 0);
  edit.Store().SetTagList(1, static_cast<std::int16_t>(list));
  // Tag phrase 1 on characters 1-2 (kind 1), tag phrase 2 on 4-6.
  for (int i = 1; i <= 2; ++i) edit.Store().SetCharAttr(1, i, textlib::kDefaultAttr | 0x400 | 0x1000 | 0x4000, 0);
  for (int i = 1; i <= 2; ++i) edit.Store().SetCharUserWord(1, i, 1 << 3 | 1, 0);
  for (int i = 4; i <= 6; ++i) edit.Store().SetCharAttr(1, i, textlib::kDefaultAttr | 0x400 | 0x4000, 0);
  for (int i = 4; i <= 6; ++i) edit.Store().SetCharUserWord(1, i, 2 << 3, 0);
  edit.Store().CommitLine();
  Caret(2);
  EXPECT_EQ(SetPhraseKind(edit, 2), static_cast<int>(kMsgTagPhraseKind));
  EXPECT_EQ(LastStatus(), Msg(kMsgTagPhraseKind));
  EXPECT_EQ(User(2), 1 << 3 | 1);
  Caret(5);
  EXPECT_EQ(SetPhraseKind(edit, 2), 0);
  EXPECT_EQ(User(5), 2 << 3 | 2);  // the number stays with the kind
}

TEST_F(Phrases, KindsAndTheirRefusals) {
  Source(kTen);
  Make({{1, 5}});
  Caret(3);
  for (int kind : {2, 3, 4, 5, 6, 7, 0}) {
    ASSERT_EQ(SetPhraseKind(edit, kind), 0);
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(User(i) & 7, kind) << kind;
    EXPECT_EQ(edit.Store().GetCharAttr(1, 1, 0) & 0x1000, 0);
  }
  ASSERT_EQ(SetPhraseKind(edit, 1), 0);
  EXPECT_EQ(Marks(), "NNNNN.....");
  ASSERT_EQ(SetPhraseKind(edit, 3), 0);
  EXPECT_EQ(Marks(), "11111.....");

  // A level-2 phrase inside: no translation only at the top level.
  Make({{2, 3}});   // 1_22111....
  Caret(1);
  EXPECT_EQ(SetPhraseKind(edit, 1), static_cast<int>(kMsgNoTranslateTopOnly));
  EXPECT_EQ(Marks(), "1_2211.....");
  // The level-2 phrase takes it.
  Caret(3);
  EXPECT_EQ(SetPhraseKind(edit, 1), 0);
  EXPECT_EQ(Marks(), "1_MM11.....");
  EXPECT_EQ(User(3) >> 8 & 7, 1);
  EXPECT_EQ(User(3) & 7, 3);

  Caret(9);
  EXPECT_EQ(SetPhraseKind(edit, 2), static_cast<int>(kMsgNoPhrase));
  edit.MoveCaret(1, 2, 1);
  EXPECT_EQ(SetPhraseKind(edit, 2), static_cast<int>(kMsgPhraseKindFailed));
  Select(1, 2);
  EXPECT_EQ(SetPhraseKind(edit, 2), static_cast<int>(kMsgPhraseKindFailed));
}

TEST_F(Phrases, EveryChangeResetsTheTranslationMarksAndCountsAsEdited) {
  struct Step {
    const char* name;
    std::function<int()> run;
  };
  Source(kTen);
  const Step steps[] = {
      {"specify", [&] { Select(2, 4); return PhraseSpecify(edit); }},
      {"kind", [&] { Caret(3); return SetPhraseKind(edit, 2); }},
      {"release", [&] { Caret(3); return PhraseRelease(edit); }},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    edit.Store().SetCharAttr(1, 1, textlib::kDefaultAttr | 0x400, 1);
    edit.Store().CommitLine();
    edit.SetSentenceStatus(1, 0);
    edit.ClearDocumentModified();
    ASSERT_EQ(s.run(), 0);
    EXPECT_EQ(edit.Store().GetCharAttr(1, 1, 1), textlib::kDefaultAttr);
    // Bit 0x2 is what the word correspondence refuses with 40211.
    EXPECT_EQ(edit.GetSentenceStatus(1) & 0x6, 0x6);
    EXPECT_TRUE(edit.IsDocumentModified());
    EXPECT_EQ(edit.GetSelectionState(), 0);
  }
}

// The phrase change is the typing step: Undo takes the source line back,
// separator and all; the undo is an edit of its own, so the sentence still
// needs a new translation.
TEST_F(Phrases, UndoTakesAPhraseChangeBack) {
  Source(kTen);
  Make({{1, 2}});
  Select(4, 6);
  ASSERT_EQ(PhraseSpecify(edit), 0);
  ASSERT_EQ(Marks(), "11._111....");
  EXPECT_TRUE(edit.CanUndo());
  ASSERT_GE(edit.Undo(), 0);
  EXPECT_EQ(Marks(), "11........");
  EXPECT_EQ(textlib::edittest::TextOf(edit, 1), kTen);
  EXPECT_EQ(edit.GetSentenceStatus(1) & 0x2, 0x2);
}

TEST_F(Phrases, LockAndUnlockOverASelection) {
  Source(kTen);
  for (std::uint32_t s = 1; s < 5; ++s) edit.InsertSentence(s, "文です。", "");
  for (std::uint32_t s = 1; s <= 5; ++s) edit.SetSentenceStatus(s, 0x4);
  auto locks = [&] {
    std::string out;
    for (std::uint32_t s = 1; s <= 5; ++s) out += (edit.GetSentenceStatus(s) & 1) ? 'L' : '.';
    return out;
  };
  edit.Layout()->SetSelection({2, 1, 0}, {4, 2, 1}, 0);
  SetTranslationLock(edit, true);
  EXPECT_EQ(locks(), ".LLL.");
  EXPECT_EQ(edit.GetSentenceStatus(3), 0x5);  // other bits kept
  edit.Layout()->SetSelection({3, 0, 4}, {4, 0, 4}, textlib::kSelWholeSentences);
  SetTranslationLock(edit, false);
  EXPECT_EQ(locks(), ".L...");
  Caret(1, 5);  // nothing selected: the caret's sentence
  SetTranslationLock(edit, true);
  EXPECT_EQ(locks(), ".L..L");
  SetTranslationLock(edit, false);
  EXPECT_EQ(locks(), ".L...");
}

TEST_F(Phrases, UpdateRules) {
  Source(kTen);
  Make({{1, 3}});
  Caret(2);
  EXPECT_TRUE(Enabled(kIdPhraseRelease, 0));
  EXPECT_TRUE(Enabled(kIdPhraseNoun, 0));
  EXPECT_FALSE(Enabled(kIdPhraseSpecify, 0));
  for (int run : {1, 2, -1, 3}) EXPECT_FALSE(Enabled(kIdPhraseRelease, run));
  Caret(5);
  EXPECT_FALSE(Enabled(kIdPhraseRelease, 0));
  Caret(11);  // behind the last character
  EXPECT_FALSE(Enabled(kIdPhraseRelease, 0));
  Select(5, 6);
  EXPECT_TRUE(Enabled(kIdPhraseSpecify, 0));
  EXPECT_TRUE(Enabled(kIdSpecifyNoTranslate, 0));
  EXPECT_FALSE(Enabled(kIdPhraseRelease, 0));
  for (int run : {1, 2, -1, 3}) EXPECT_FALSE(Enabled(kIdPhraseSpecify, run));
  EXPECT_FALSE(Enabled(kIdPhraseRelease, 0, false));
  EXPECT_FALSE(Enabled(kIdPhraseSpecify, 0, false));
}

}  // namespace
