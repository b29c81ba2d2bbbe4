// The view's phrase and editing commands in the running program, posted to
// its main window as the menu and the accelerators send them: select all
// and a phrase over the one sentence, the same phrase again refused, and
// both ignored while a run is active.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor_app/messages.h"
#include "vexa1je3_fixture.h"

namespace {

constexpr unsigned kSelectAll = 57642, kPhraseSpecify = 32779, kTranslateAll = 32773;

class Vexa1je3View : public Vexa1je3 {
 protected:
  // Status lines until one equals want; false after timeoutMs.
  bool statusUntil(testenv::Child& c, const std::string& want, std::vector<std::string>* seen) {
    return waitStatus(c, want, 30000, seen);
  }
};

TEST_F(Vexa1je3View, PhraseCommandsRouteToTheViewAndWaitForTheRunToEnd) {
  const std::string path = writeSample({"犬が走る。"});
  testenv::Child editor;
  ASSERT_TRUE(editor.start(testenv::program("vexa1je3"), {"/FILE_TEXT", "/AS", path}));
  const std::string translated = editor::MessageText(40201, {1});
  const std::string allLevel2 = editor::LoadEditorString(40284);
  std::vector<std::string> seen;
  ASSERT_TRUE(statusUntil(editor, translated, &seen));
  HWND main = waitWindow(5000);
  ASSERT_NE(main, 0u);

  // Ctrl+A selects the sentence's source; Ctrl+K makes it one phrase.
  // The same again would make a phrase equal to the first: refused.
  for (unsigned id : {kSelectAll, kPhraseSpecify, kSelectAll, kPhraseSpecify})
    ASSERT_TRUE(PostMessage(main, WM_COMMAND, id, 0));
  seen.clear();
  ASSERT_TRUE(statusUntil(editor, allLevel2, &seen));

  // While the run is active both are disabled: the run ends with nothing
  // between; afterwards the refusal comes again.
  for (unsigned id : {kTranslateAll, kSelectAll, kPhraseSpecify}) ASSERT_TRUE(PostMessage(main, WM_COMMAND, id, 0));
  seen.clear();
  ASSERT_TRUE(statusUntil(editor, translated, &seen));
  for (const std::string& line : seen) EXPECT_NE(line, "status: " + allLevel2);
  for (unsigned id : {kSelectAll, kPhraseSpecify}) ASSERT_TRUE(PostMessage(main, WM_COMMAND, id, 0));
  ASSERT_TRUE(statusUntil(editor, allLevel2, &seen));

  // Saved (the phrase changed the document), then Exit ends at once.
  ASSERT_TRUE(PostMessage(main, WM_COMMAND, 57603, 0));
  ASSERT_TRUE(PostMessage(main, WM_COMMAND, 57665, 0));
  EXPECT_EQ(editor.wait(20000), 0);
}

}  // namespace
