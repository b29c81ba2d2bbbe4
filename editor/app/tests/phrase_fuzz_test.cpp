// Random phrase, kind, release and lock commands over random selections and
// carets, also under the sanitizers. Nothing may crash; every level-2
// character lies in a level-1 phrase, a no-translation bit goes only with
// its level, lines keep within 1024 bytes, a refused command changes
// nothing, and releasing every phrase leaves the original characters plain.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "editor_app/phrase_commands.h"
#include "view_fixture.h"

namespace {

using namespace editor;

class CTestApp : public CWinApp {};
CTestApp theTestApp;

class PhraseFuzz : public viewtest::ViewEdit {
 protected:
  void Check(std::uint32_t s) {
    textlib::SentenceStore& st = edit.Store();
    const int len = edit.GetLineLength(s, 0);
    ASSERT_LE(st.GetByteLength(static_cast<int>(s), 1, 0), 1024);
    for (int i = 1; i <= len; ++i) {
      const std::uint16_t a = st.GetCharAttr(static_cast<int>(s), i, 0);
      if (a & 0x800) {
        ASSERT_TRUE(a & 0x400) << i;
      }
      if (a & 0x2000) {
        ASSERT_TRUE(a & 0x800) << i;
      }
      if (a & 0x1000) {
        ASSERT_TRUE(a & 0x400) << i;
      }
    }
  }
  // The source line's codes, attributes and user words.
  std::string Snapshot(std::uint32_t s) {
    std::string out;
    textlib::CharCell c;
    for (int i = 1; i <= edit.GetLineLength(s, 0); ++i) {
      edit.Store().GetCharCell(static_cast<int>(s), i, &c, 0);
      out += std::to_string(c.code) + ":" + std::to_string(c.attribute) + ":" + std::to_string(c.user) + " ";
    }
    return out;
  }
};

TEST_F(PhraseFuzz, RandomCommandsKeepTheMarksSound) {
  std::mt19937 rng(20261227);
  const char* lines[] = {"あいうえおかきくけこさしすせそ", "abc def ghi jkl", "犬が公園で走る。"};
  for (std::uint32_t s = 1; s <= 3; ++s) {
    if (s > 1) edit.InsertSentence(s - 1, "", "");
    edit.SetText(s, lines[s - 1], 0);
  }
  presenter.answer = editor::IDYES;
  for (int step = 0; step < 3000; ++step) {
    const std::uint32_t s = 1 + rng() % 3;
    const int len = edit.GetLineLength(s, 0);
    const int a = 1 + static_cast<int>(rng() % static_cast<unsigned>(len + 2));
    const int b = 1 + static_cast<int>(rng() % static_cast<unsigned>(len + 2));
    const std::string before = Snapshot(s);
    int r = -1;
    bool checked = true;  // a refusal leaves the line as it was
    switch (rng() % 6) {
      case 0:
      case 1: Select(a, b, s); r = PhraseSpecify(edit); break;
      case 2: Select(a, b, s); r = SpecifyNoTranslate(edit); checked = false; break;
      case 3: Caret(a, s); r = PhraseRelease(edit); break;
      case 4: Caret(a, s); r = SetPhraseKind(edit, static_cast<int>(rng() % 8)); break;
      default: Caret(a, s); SetTranslationLock(edit, rng() % 2 != 0); break;
    }
    ASSERT_NO_FATAL_FAILURE(Check(s)) << "step " << step;
    if (r > 0 && checked) {
      ASSERT_EQ(Snapshot(s), before) << "step " << step << " " << r;
    }
  }
  // Release everything: plain text, the separators gone.
  for (std::uint32_t s = 1; s <= 3; ++s) {
    for (int guard = 0; guard < 200; ++guard) {
      int at = 0;
      for (int i = 1; i <= edit.GetLineLength(s, 0) && !at; ++i)
        if (edit.Store().GetCharAttr(static_cast<int>(s), i, 0) & 0x400) at = i;
      if (!at) break;
      Caret(at, s);
      ASSERT_EQ(PhraseRelease(edit), 0);
    }
    // The characters are the original ones; blanks put in as separators
    // may stay where a phrase was made up to another phrase's separator.
    auto noBlanks = [](std::string t) {
      t.erase(std::remove(t.begin(), t.end(), ' '), t.end());
      return t;
    };
    EXPECT_EQ(noBlanks(textlib::edittest::TextOf(edit, s)), noBlanks(lines[s - 1]));
    for (int i = 1; i <= edit.GetLineLength(s, 0); ++i)
      EXPECT_EQ(edit.Store().GetCharAttr(static_cast<int>(s), i, 0), textlib::kDefaultAttr) << i;
  }
}

}  // namespace
