// What the class library's sources share inside platform/afx.
#pragma once
#include <vector>

#include "platform/afx/afxdlgs.h"
#include "platform/afx/afxprop.h"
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

// A memory DC with the dialog font selected, for measuring text.
class MeasureDc {
 public:
  MeasureDc();
  ~MeasureDc();
  MeasureDc(const MeasureDc&) = delete;
  MeasureDc& operator=(const MeasureDc&) = delete;
  HDC dc;

 private:
  HGDIOBJ old_;
};

// Painting (paint.cpp): the default look of the library's windows.
void textIn(HDC dc, const CString& text, RECT rc, UINT format, COLORREF colour);   // no background
int lineHeight(HDC dc);
int widthOf(HDC dc, const char* s, int n);
void fill(HDC dc, const RECT& rc, int sysColour);
void focusFrame(HDC dc, const RECT& rc);   // the dotted focus rectangle
void line(HDC dc, int x0, int y0, int x1, int y1, COLORREF colour, int width = 1);
HFONT dialogFont();   // the controls' font: "MS Shell Dlg" at 9 points
HFONT fontFor(const char* face, int points);
SIZE baseUnits(HFONT font);   // dialog base units of a font
struct DialogRes;
// The base units a dialog template is laid out in: those of its font as the
// platform shows it, else of the controls' font.
SIZE templateUnits(const DialogRes* t);
void paintWindow(CWnd* w, HDC dc);
void paintTabs(HDC dc, CTabCtrl* tab, const CRect& r);   // draw.cpp
int menuBarHeight();
std::vector<RECT> menuBarItems(CMenu* menu, HDC dc);   // client coordinates of the frame
// An owner-drawn button: WM_DRAWITEM to its parent (its DrawItem when it has none).
void drawOwnerButton(CButton* b, HDC dc, const RECT& rc);
void setPressed(HWND h);   // the push button shown held down (0: none)
HWND pressed();
void placeEditCaret(CEdit* e);
void editFocus(CEdit* e, bool on);
int comboFieldHeight();
int listItemHeight(HDC dc);
// Items from `top` down, `selected` highlighted (a list box, a combo's list).
void paintItems(HDC dc, RECT rc, const CStringArray& items, int top, int selected, bool focus, bool enabled);
int listItemAt(CListBox* l, int y);   // -1 below the last item
// A popup menu's rows (window coordinates) and its window size.
std::vector<RECT> popupRows(CMenu* menu, SIZE* size);
void paintPopup(CMenu* menu, int hot, HDC dc);
int popupItemAt(CMenu* menu, int y);   // -1 off the items
// The "&" letter of a menu text, folded to upper case; 0 when none.
char mnemonic(const CString& text);
// Opens the frame's menu-bar item at index (its popup, or its command).
void openMenuBarItem(CFrameWnd* frame, int index);
// Opens the menu-bar item under (x, y) of the frame's client area; false when the point is not on one.
bool menuBarClick(CFrameWnd* frame, int x, int y);

}  // namespace afx
