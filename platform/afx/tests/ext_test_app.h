// The application object of the sheet, common-dialog and print tests: boxes
// are recorded and answered from a list the test fills (else IDOK).
#pragma once
#include <deque>
#include <string>

#include "afx_test_support.h"

namespace exttest {

extern std::deque<int> answers;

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

}  // namespace exttest
