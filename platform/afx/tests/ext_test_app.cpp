/*
 * Lets tests run dialogs without a user. Message boxes take their result from the front of a
 * shared list, or IDOK when it is empty, and are recorded in afxtest::boxes. The input helpers
 * only post messages, so nothing they ask for happens until a message loop runs.
 */
#include "ext_test_app.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/sjis.h"

namespace exttest {

// Outlives a single test, so a fixture has to clear it or unused answers reach the next one.
std::deque<int> answers;

namespace {
class CExtApp : public CWinApp {
 public:
  CExtApp() : CWinApp("AfxExt") {}
  int DoMessageBox(LPCTSTR text, UINT, UINT helpId) override {
    int answer = IDOK;
    if (!answers.empty()) {
      answer = answers.front();
      answers.pop_front();
    }
    afxtest::boxes.push_back({text, helpId, answer});
    return answer;
  }
};
CExtApp theApp;
}  // namespace

void key(WPARAM vk) {
  PostMessage(0, WM_KEYDOWN, vk, 0);
  PostMessage(0, WM_KEYUP, vk, 0);
}
void ctrlKey(WPARAM vk) {
  PostMessage(0, WM_KEYDOWN, VK_CONTROL, 0);
  key(vk);
  PostMessage(0, WM_KEYUP, VK_CONTROL, 0);
}
void text(const char* s) {
  // The cast keeps bytes above 0x7F from being sign-extended; a two-byte character goes as two
  // messages.
  for (; *s; ++s) PostMessage(0, WM_CHAR, static_cast<unsigned char>(*s), 0);
}
void click(CWnd* w, int x, int y) {
  PostMessage(w->m_hWnd, WM_LBUTTONDOWN, 1, MAKELPARAM(x, y));
  PostMessage(w->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}
void post(CWnd* dlg, UINT id) { dlg->PostMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

std::string folder(const std::string& name) {
  std::string dir = std::string(std::getenv("WELM_HOME")) + "/" + name;
  // Only the file system gets UTF-8; the returned path stays as it was built.
  std::filesystem::create_directories(plat::toUtf8(dir));
  return dir;
}
void touch(const std::string& path) { std::ofstream(plat::toUtf8(path)) << "x"; }

BEGIN_MESSAGE_MAP(CDropFrame, CFrameWnd)
  ON_WM_DROPFILES()
END_MESSAGE_MAP()

void CDropFrame::OnDropFiles(HDROP drop) {
  char buf[300];
  UINT n = DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < n; ++i) names.emplace_back(buf, DragQueryFile(drop, i, buf, sizeof buf));
  DragQueryPoint(drop, &at);
  // Ends the use of the handle, so the names and the point are read first.
  DragFinish(drop);
}

}  // namespace exttest
