// "Vexa1JE.Document" from another process: the calls against the state of
// the connection, a hidden run that ends in "WM_TRANSCOMPLETE", the
// translation written to a file, and "WM_QUILLONCLOSE" at exit.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/fs.h"
#include "platform/ipc/automation.h"
#include "platform/ipc/runtime.h"
#include "platform/registry.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/window.h"
#include "test_dic.h"
#include "test_env.h"
#include "vexa1je3_fixture.h"

namespace {

TEST_F(EditorAutomation, CallsAnswerByTheStateOfTheConnection) {
  ipc::CDispatchDriver d;
  std::string why;
  ASSERT_TRUE(d.CreateDispatch("Vexa1JE.Document", &why)) << why;
  const std::string text = folders_.root() + "/in.txt";
  ASSERT_TRUE(plat::writeFileAtomic(text, "犬が走る。\n", 0644));
  std::int32_t result = 99;
  struct Case { const char* what; std::int32_t got, want; };
  std::vector<Case> cases;
  cases.push_back({"TranStart before TranOpen", d.InvokeHelper(9, 0, "犬が走る。", 0, 1, 0), -1});
  cases.push_back({"TranGet before TranOpen", d.InvokeHelper(7, 1, &result, "/tmp/x"), -1});
  cases.push_back({"its result", result, -1});
  cases.push_back({"TranSetup before TranOpen", d.InvokeHelper(4), -1});
  cases.push_back({"TranOpen direction 0", d.InvokeHelper(8, 0, 0, "c"), -5});
  cases.push_back({"TranOpen", d.InvokeHelper(8, 1, 0, "c"), 0});
  cases.push_back({"TranOpen again", d.InvokeHelper(8, 1, 0, "c"), -2});
  cases.push_back({"TranStart type 3", d.InvokeHelper(9, 3, "x", 0, 1, 0), -5});
  cases.push_back({"TranStart a missing file", d.InvokeHelper(9, 1, (folders_.root() + "/none.txt").c_str(), 0, 1, 0), -3});
  cases.push_back({"TranStart a relative path", d.InvokeHelper(9, 1, "in.txt", 0, 1, 0), -3});
  cases.push_back({"TranStart a folder", d.InvokeHelper(9, 1, folders_.root().c_str(), 0, 1, 0), -3});
  cases.push_back({"TranStart a file", d.InvokeHelper(9, 1, text.c_str(), 0, 1, 0), 0});
  cases.push_back({"TranGet to a relative path", d.InvokeHelper(7, 1, &result, "out.txt"), -3});
  cases.push_back({"TranGet type 9", d.InvokeHelper(7, 9, &result, "/tmp/x"), -5});
  cases.push_back({"GetVisible", d.InvokeHelper(1), 0});
  d.InvokeHelper(3);  // TranClose
  cases.push_back({"TranStart after TranClose", d.InvokeHelper(9, 0, "x", 0, 1, 0), -1});
  cases.push_back({"TranOpen after TranClose", d.InvokeHelper(8, 1, 0, "c"), 0});
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

// Another program finds the main window by its class and shows and hides it
// with the suite's messages; SetVisible does the same through the object.
TEST_F(EditorAutomation, TheWindowIsShownAndHiddenFromAnotherProcess) {
  ipc::CDispatchDriver d;
  ASSERT_TRUE(d.CreateDispatch("Vexa1JE.Document"));
  EXPECT_EQ(d.InvokeHelper(1), 0);
  HWND main = FindWindow("Vexa1JeV3Class", nullptr);
  ASSERT_NE(main, 0u);
  SendMessage(main, RegisterWindowMessage("WM_QLN_SHOW"), 0, 0);
  EXPECT_EQ(d.InvokeHelper(1), 1);
  SendMessage(main, RegisterWindowMessage("WM_QLN_HIDE"), 0, 0);
  EXPECT_EQ(d.InvokeHelper(1), 0);
  d.InvokeHelper(2, 1);  // SetVisible
  EXPECT_EQ(d.InvokeHelper(1), 1);
  d.InvokeHelper(2, 0);
  EXPECT_EQ(d.InvokeHelper(1), 0);
}

TEST_F(EditorAutomation, AHiddenRunEndsInTransCompleteAndTheEnglishGoesToAFile) {
  const unsigned complete = RegisterWindowMessage("WM_TRANSCOMPLETE");
  const unsigned closed = RegisterWindowMessage("WM_QUILLONCLOSE");
  HWND me = clientWindow();
  const std::string text = folders_.root() + "/in.txt";
  ASSERT_TRUE(plat::writeFileAtomic(text, "犬が走る。\n猫が寝る。\n私は本を読む。\n", 0644));
  const std::string out = folders_.root() + "/out.txt";
  {
    ipc::CDispatchDriver d;
    ASSERT_TRUE(d.CreateDispatch("Vexa1JE.Document"));
    ASSERT_EQ(d.InvokeHelper(8, 1, static_cast<std::int32_t>(me), "demo"), 0);
    ASSERT_EQ(d.InvokeHelper(9, 1, text.c_str(), 0, 1, 1), 0);
    ASSERT_TRUE(waitMessage(complete, 60000));
    std::int32_t result = 99;
    EXPECT_EQ(d.InvokeHelper(7, 1, &result, out.c_str()), 0);
    EXPECT_EQ(result, 0);
    auto english = plat::readFile(out);
    ASSERT_TRUE(english);
    int lines = 0;
    for (std::size_t at = 0; (at = english->find('\n', at)) != std::string::npos; ++at) ++lines;
    EXPECT_EQ(lines, 3) << *english;
    EXPECT_GT(english->size(), 12u) << *english;
    EXPECT_EQ(english->find("\n\n"), std::string::npos) << *english;
  }
  // The last client gone, the hidden editor ends and says so.
  EXPECT_TRUE(waitMessage(closed, 20000));
}

// Lines ending in CR LF, none holding a Shift-JIS byte: the English side.
int englishLines(const std::string& text) {
  int lines = 0;
  for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
  for (unsigned char c : text)
    if (c >= 0x80) return -1;
  return lines;
}

// TranVersion's string; the translation side as TranGet's string (type 0)
// and on the clipboard (type 2); the clipboard as TranStart's text (type
// 2); TranSetup's sheet telling the client it closed; TranDict; the
// return-to-client command telling the client the user is back.
TEST_F(EditorAutomation, TextTravelsAsStringsAndThroughTheClipboard) {
  const unsigned complete = RegisterWindowMessage("WM_TRANSCOMPLETE");
  const unsigned setupClosed = RegisterWindowMessage("WM_TRNSSETUPCLOSE");
  HWND me = clientWindow();
  ipc::CDispatchDriver d;
  ASSERT_TRUE(d.CreateDispatch("Vexa1JE.Document"));
  EXPECT_EQ(d.InvokeString(5), "VexaJE V3.1");
  EXPECT_EQ(d.InvokeHelper(6, "犬"), -1);  // TranDict before TranOpen
  ASSERT_EQ(d.InvokeHelper(8, 1, static_cast<std::int32_t>(me), "demo"), 0);

  ASSERT_EQ(d.InvokeHelper(9, 0, "犬が走る。猫が寝る。", 0, 1, 1), 0);
  ASSERT_TRUE(waitMessage(complete, 60000));
  std::int32_t result = 99;
  const std::string english = d.InvokeString(7, 0, &result, "");
  EXPECT_EQ(result, 0);
  EXPECT_EQ(englishLines(english), 2) << english;
  EXPECT_GT(english.size(), 16u) << english;

  setClipboard("x");
  EXPECT_EQ(d.InvokeHelper(7, 2, &result, ""), 0);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(clipboard(), english);

  setClipboard("私は本を読む。");
  g_got.clear();
  ASSERT_EQ(d.InvokeHelper(9, 2, "", 0, 1, 1), 0);
  ASSERT_TRUE(waitMessage(complete, 60000));
  const std::string fromClipboard = d.InvokeString(7, 0, &result, "");
  EXPECT_EQ(englishLines(fromClipboard), 1) << fromClipboard;
  EXPECT_NE(fromClipboard, english);

  g_got.clear();
  EXPECT_EQ(d.InvokeHelper(4), 0);  // TranSetup
  EXPECT_TRUE(waitMessage(setupClosed, 20000));
  EXPECT_EQ(d.InvokeHelper(6, "犬"), 0);

  g_got.clear();
  HWND main = FindWindow("Vexa1JeV3Class", nullptr);
  ASSERT_NE(main, 0u);
  ASSERT_TRUE(PostMessage(main, WM_COMMAND, 32860, 0));
  EXPECT_TRUE(waitMessage(complete, 20000));
}

}  // namespace
