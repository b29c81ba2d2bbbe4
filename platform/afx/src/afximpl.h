// What the class library's sources share inside platform/afx.
#pragma once
#include "platform/afx/afxwin.h"

namespace afx {

bool inputMessage(unsigned message);
void routeInput(MSG& msg);
bool acceptsInput(HWND hwnd);
BOOL walkPreTranslateTree(HWND stop, MSG* msg);
// One message taken from the queue: key state, the input rule of disabled
// windows, PreTranslateMessage up to preTranslateRoot, then dispatch.
void dispatchTaken(MSG& msg, HWND preTranslateRoot);
int runMessageBox(CWnd* owner, LPCTSTR text, LPCTSTR caption, UINT type);
// The unattended answer of a box of this type.
int unattendedAnswer(UINT type);

}  // namespace afx
