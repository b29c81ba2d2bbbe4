// Pictures of the class library's windows: a window and its visible children
// drawn as the user sees them (frame and caption, buttons, check boxes and
// radios, edits, combos, lists, tab strips), with the dialog font, onto a
// memory DC, and written as PNG. Tests look at dialogs and sheets this way.
#pragma once
#include <string>

#include "platform/afx/afxdlgs.h"

// A control that draws its own picture into the window's picture.
class CPictureWnd : public CControlWnd {
  DECLARE_DYNAMIC(CPictureWnd)
 public:
  virtual void drawPicture(HDC dc, const CRect& r) = 0;
};

// A swatch: a sunken box filled with its colour (colour dialogs, settings pages).
class CColorSwatch : public CPictureWnd {
  DECLARE_DYNAMIC(CColorSwatch)
 public:
  void drawPicture(HDC dc, const CRect& r) override;
  BOOL Create(COLORREF color, const RECT& rect, CWnd* parent, UINT id);
  void SetColor(COLORREF color) { m_color = color; Invalidate(); }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  COLORREF m_color = 0;
};

// The font of dialogs and controls (9 points of the UI Gothic face).
HFONT AfxDialogFont();
// The width of a text in the dialog font.
int AfxDialogTextWidth(LPCTSTR text);
// Draws w (its client area at (x, y)) and its visible children into hdc.
void AfxDrawWindow(HDC hdc, CWnd* w, int x, int y);
// Writes w with its caption as a PNG file (replaced atomically).
BOOL AfxSnapshotWindow(CWnd* w, const std::string& path);
