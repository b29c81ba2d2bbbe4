// The resize layout of the resizable dictionary windows: each control keeps
// its distances to the edges it follows, and the window never becomes
// smaller than it was made.
#pragma once
#include <initializer_list>
#include <utility>
#include <vector>

#include "platform/afx/afxdlgs.h"

namespace dict {

// The icons of the resource script: the dictionary and example windows', the edit dialog's.
constexpr UINT kDictionaryIcon = 128, kEditIcon = 144;

class DialogLayout {
 public:
  // How a control follows the client area's right and bottom edges.
  enum : unsigned {
    kWidth = 1,    // its right edge keeps its distance to the right
    kHeight = 2,   // its bottom edge keeps its distance to the bottom
    kBottom = 4,   // it moves with the bottom, keeping its height
  };
  // Records the window's size (its minimum) and the controls' places.
  void Record(CWnd& dlg, std::initializer_list<std::pair<UINT, unsigned>> controls);
  // A window of the platform that is not a control of the template (the example viewer).
  void AddWindow(HWND hwnd, unsigned anchor);
  // Places the controls for a client area of cx x cy.
  void Apply(int cx, int cy) const;
  // The recorded size as the smallest, when it fits the screen.
  void MinMax(MINMAXINFO* mm) const;
  CSize Minimum() const { return minimum_; }
  bool Recorded() const { return minimum_.cx > 0; }

 private:
  struct Item {
    HWND hwnd;
    unsigned anchor;
    CRect place;    // in the client area as recorded
  };
  void add(HWND hwnd, unsigned anchor);
  HWND dlg_ = 0;
  CSize client_, minimum_;
  std::vector<Item> items_;
};

// A dialog whose layout follows its size: OnInitDialog of the derived
// dialog records it (layout_.Record), then WM_SIZE and WM_GETMINMAXINFO use it.
class CResizableDialog : public CDialog {
 public:
  using CDialog::CDialog;
  void OnSize(UINT type, int cx, int cy);
  void OnGetMinMaxInfo(MINMAXINFO* mm) { layout_.MinMax(mm); }
  const DialogLayout& Layout() const { return layout_; }

 protected:
  DialogLayout layout_;
  DECLARE_MESSAGE_MAP()
};

}  // namespace dict
