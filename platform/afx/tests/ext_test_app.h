// The application object of the sheet, common-dialog and print tests: boxes
// are recorded and answered from a list the test fills (else IDOK).
#pragma once
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "afx_test_support.h"
#include "platform/afx/afxdlgs.h"
#include "platform/afx/afxole.h"

namespace exttest {

extern std::deque<int> answers;

// A frame keeping the names and the point of the files dropped on it.
class CDropFrame : public CFrameWnd {
 public:
  std::vector<std::string> names;
  POINT at{};
  void PostNcDestroy() override {}
  void OnDropFiles(HDROP drop);
  DECLARE_MESSAGE_MAP()
};

// Input posted to the thread's queue, as the dialog tests give it.
void key(WPARAM vk);
void ctrlKey(WPARAM vk);
void text(const char* s);
void click(CWnd* w, int x = 2, int y = 2);
// WM_COMMAND of a button, posted to its dialog.
void post(CWnd* dlg, UINT id);
// A fresh folder under the test's home.
std::string folder(const std::string& name);
void touch(const std::string& path);

// A dialog whose script runs at the end of its OnInitDialog, inside the modal loop.
template <class Base>
class Scripted : public Base {
 public:
  using Base::Base;
  std::function<void(Scripted*)> script;
  BOOL OnInitDialog() override {
    BOOL r = Base::OnInitDialog();
    if (script) script(this);
    return r;
  }
};

}  // namespace exttest
