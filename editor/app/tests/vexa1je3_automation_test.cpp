// "Vexa1JE.Document" from another process: the calls against the state of
// the connection, a hidden run that ends in "WM_TRANSCOMPLETE", the
// translation written to a file, and "WM_QUILLONCLOSE" at exit.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <algorithm>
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
    // A line a paragraph (each line of the input is one), then the line
    // that ends the control's text export.
    EXPECT_EQ(lines, 4) << *english;
    EXPECT_GT(english->size(), 12u) << *english;
    EXPECT_EQ(english->find("\n\n"), english->size() - 2) << *english;
  }
  // The last client gone, the hidden editor ends and says so.
  EXPECT_TRUE(waitMessage(closed, 20000));
}

// Each client's creation starts an editor of its own: both open a
// connection (one shared editor would refuse the second, -2), each
// translates its own text hidden and hands back its own English.
TEST_F(EditorAutomation, TwoClientsGetTwoEditors) {
  const unsigned complete = RegisterWindowMessage("WM_TRANSCOMPLETE");
  HWND me = clientWindow();
  struct Client {
    std::string in, out;
    int lines;
    ipc::CDispatchDriver d;
  } clients[2] = {{folders_.root() + "/one.txt", folders_.root() + "/one.out", 1, {}},
                  {folders_.root() + "/two.txt", folders_.root() + "/two.out", 3, {}}};
  ASSERT_TRUE(plat::writeFileAtomic(clients[0].in, "犬が走る。\n", 0644));
  ASSERT_TRUE(plat::writeFileAtomic(clients[1].in, "猫が寝る。\n私は本を読む。\n鳥が空を飛ぶ。\n", 0644));
  for (Client& c : clients) {
    std::string why;
    ASSERT_TRUE(c.d.CreateDispatch("Vexa1JE.Document", &why)) << why;
    EXPECT_EQ(c.d.InvokeHelper(8, 1, static_cast<std::int32_t>(me), c.in.c_str()), 0);
  }
  for (Client& c : clients) {
    g_got.clear();
    ASSERT_EQ(c.d.InvokeHelper(9, 1, c.in.c_str(), 0, 1, 1), 0);
    ASSERT_TRUE(waitMessage(complete, 60000));
    std::int32_t result = 99;
    EXPECT_EQ(c.d.InvokeHelper(7, 1, &result, c.out.c_str()), 0);
    const std::string english = plat::readFile(c.out).value_or("");
    // One paragraph a line, then the closing empty line.
    EXPECT_EQ(std::count(english.begin(), english.end(), '\n'), c.lines + 1) << english;
    EXPECT_EQ(english.find("\n\n"), english.size() - 2) << english;
  }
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

// ---- HTML files translated for a client ---------------------------------------

std::vector<std::pair<unsigned, WPARAM>> g_html;
LRESULT htmlClientProc(HWND, unsigned msg, WPARAM wParam, LPARAM) {
  g_html.push_back({msg, wParam});
  return 0;
}

// Pumps until `msg` reached the HTML client or timeoutMs passed.
bool waitHtml(unsigned msg, int timeoutMs) {
  for (int waited = 0; waited < timeoutMs; ++waited) {
    MSG m;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    for (const auto& got : g_html)
      if (got.first == msg) return true;
    usleep(1000);
  }
  return false;
}

// The client's option that has the text outside headings and anchors translated.
constexpr std::int32_t kBodyText = 1;

class EditorHtml : public EditorAutomation {
 protected:
  void SetUp() override {
    EditorAutomation::SetUp();
    WNDCLASS wc;
    wc.lpfnWndProc = htmlClientProc;
    wc.lpszClassName = "EditorHtmlClient";
    RegisterClass(&wc);
    me_ = CreateWindow("EditorHtmlClient", "html client");
    g_html.clear();
  }
  std::string page(int sentences) {
    std::string html = "<html><head><title>t</title></head><body>\n";
    for (int i = 0; i < sentences; ++i) html += "<p>犬が公園で走る。</p>\n";
    html += "</body></html>\n";
    const std::string path = folders_.root() + "/page.html";
    EXPECT_TRUE(plat::writeFileAtomic(path, html, 0644));
    return path;
  }
  int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++n;
    return n;
  }
  const unsigned rate_ = RegisterWindowMessage("WM_PELMORASRATE");
  const unsigned complete_ = RegisterWindowMessage("WM_PELMORASCOMPLETE");
  const unsigned stop_ = RegisterWindowMessage("WM_PELMORASSTOP");
  // TranHtml for this client's window: its result, the view's handle kept.
  std::int32_t tranHtml(const std::string& source, const std::string& output) {
    return d_.InvokeHelper(10, source.c_str(), output.c_str(), "", kBodyText, static_cast<std::int32_t>(me_), &handle_);
  }
  HWND me_ = 0;
  ipc::CDispatchDriver d_;
  std::int32_t handle_ = 0;
};

TEST_F(EditorHtml, TheOutputIsWrittenWithRatesThenCompletionReachesTheClient) {
  const std::string source = page(6), output = folders_.root() + "/page_e.html";
  ASSERT_TRUE(d_.CreateDispatch("Vexa1JE.Document"));
  ASSERT_EQ(tranHtml(source, output), 0);
  EXPECT_NE(handle_, 0);
  ASSERT_TRUE(waitHtml(complete_, 60000));
  waitHtml(0xFFFF, 200);   // rates posted before the completion was sent may come after it
  std::vector<WPARAM> rates;
  for (const auto& [msg, w] : g_html)
    if (msg == rate_) rates.push_back(w);
  ASSERT_FALSE(rates.empty());
  EXPECT_TRUE(std::is_sorted(rates.begin(), rates.end()));
  EXPECT_LE(rates.back(), 100u);
  const auto html = plat::readFile(output);
  ASSERT_TRUE(html);
  EXPECT_EQ(count(*html, "dog"), 6) << *html;
  EXPECT_NE(html->find("<title>"), std::string::npos);
  EXPECT_FALSE(plat::fileExists(output + ".part"));
}

TEST_F(EditorHtml, AStopFromTheClientEndsTheTranslationEarlyWithNoBox) {
  const std::string source = page(200), output = folders_.root() + "/page_e.html";
  ASSERT_TRUE(d_.CreateDispatch("Vexa1JE.Document"));
  ASSERT_EQ(tranHtml(source, output), 0);
  ASSERT_TRUE(waitHtml(rate_, 60000));
  // The stop is answered at once: the view shows no box that would hold the sender.
  EXPECT_EQ(SendMessage(static_cast<HWND>(handle_), stop_, 0, 0), 0);
  ASSERT_TRUE(waitHtml(complete_, 60000));
  const auto html = plat::readFile(output);
  ASSERT_TRUE(html);
  EXPECT_NE(html->find("※ユーザの要請により中断しました！"), std::string::npos);
  EXPECT_LT(count(*html, "dog"), 200);
  // The next request runs to its end: the stop flag is cleared per request.
  g_html.clear();
  const std::string again = folders_.root() + "/again.html";
  ASSERT_EQ(tranHtml(page(3), again), 0);
  ASSERT_TRUE(waitHtml(complete_, 60000));
  const auto second = plat::readFile(again);
  ASSERT_TRUE(second);
  EXPECT_EQ(count(*second, "dog"), 3);
}

TEST_F(EditorHtml, PathsThatAreNoFilesOfTheUserAreRefused) {
  const std::string source = page(1);
  ASSERT_TRUE(d_.CreateDispatch("Vexa1JE.Document"));
  struct Case {
    std::string source, output;
  };
  for (const Case& c : {Case{"page.html", folders_.root() + "/o.html"}, Case{folders_.root() + "/none.html", folders_.root() + "/o.html"},
                        Case{folders_.root(), folders_.root() + "/o.html"}, Case{source, "o.html"},
                        Case{source, folders_.root()}, Case{source, folders_.root() + "/"}})
    EXPECT_EQ(tranHtml(c.source, c.output), -3)
        << c.source << " -> " << c.output;
  EXPECT_FALSE(waitHtml(complete_, 300));
  EXPECT_FALSE(plat::fileExists(folders_.root() + "/o.html"));
}

}  // namespace
