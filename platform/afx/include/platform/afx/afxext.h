// Control bars: the tool bar and the status bar. Bars stay docked where the
// frame puts them (tool bars at the top, status bars at the bottom); the
// docking calls are accepted and change nothing.
#pragma once
#include <vector>

#include "platform/afx/afxwin.h"

constexpr DWORD CBRS_ALIGN_TOP = 0x1000;
constexpr DWORD CBRS_ALIGN_BOTTOM = 0x4000;
constexpr DWORD CBRS_ALIGN_ANY = 0xF000;
constexpr DWORD CBRS_TOP = CBRS_ALIGN_TOP;
constexpr DWORD CBRS_BOTTOM = CBRS_ALIGN_BOTTOM;
constexpr DWORD CBRS_TOOLTIPS = 0x0010;
constexpr DWORD CBRS_FLYBY = 0x0020;
constexpr DWORD CBRS_SIZE_DYNAMIC = 0x0400;
constexpr DWORD CBRS_GRIPPER = 0x00400000;

constexpr UINT TBBS_BUTTON = 0x0000;
constexpr UINT TBBS_SEPARATOR = 0x0001;
constexpr UINT TBBS_CHECKBOX = 0x0002;
constexpr UINT TBBS_CHECKED = 0x0100;
constexpr UINT TBBS_DISABLED = 0x0400;

constexpr UINT SBPS_NORMAL = 0x0000;
constexpr UINT SBPS_NOBORDERS = 0x0100;
constexpr UINT SBPS_STRETCH = 0x0800;
constexpr UINT SBPS_DISABLED = 0x04000000;

class CControlBar : public CWnd {
  DECLARE_DYNAMIC(CControlBar)
 public:
  ~CControlBar() override;
  DWORD GetBarStyle() const { return m_dwBarStyle; }
  void SetBarStyle(DWORD style) { m_dwBarStyle = style; }
  void EnableDocking(DWORD style) { m_dwDockStyle = style; }
  virtual CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) = 0;
  // Runs the update handlers of the bar's items through pTarget's routing.
  virtual void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL disableIfNoHandler) = 0;
  LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM);
  void OnDestroy();

 protected:
  BOOL createBar(CWnd* parent, DWORD style, UINT id, const char* className);
  DWORD m_dwBarStyle = 0;
  DWORD m_dwDockStyle = 0;
  CFrameWnd* m_pFrame = nullptr;
  DECLARE_MESSAGE_MAP()
};

struct AfxToolButton {
  UINT id = 0;       // 0 for a separator
  UINT style = TBBS_BUTTON;
  int image = -1;    // cell of the image strip
  BOOL enabled = TRUE;
  int check = 0;
};

class CToolTipCtrl;

class CToolBar : public CControlBar {
  DECLARE_DYNAMIC(CToolBar)
 public:
  ~CToolBar() override;
  // With CBRS_TOOLTIPS a button the mouse rests on shows its tip (null before the first use).
  CToolTipCtrl* GetToolTips() const { return m_pToolTip; }
  BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT id = AFX_IDW_TOOLBAR);
  BOOL CreateEx(CWnd* parent, DWORD ctrlStyle = 0, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP,
                CRect borders = CRect(0, 0, 0, 0), UINT id = AFX_IDW_TOOLBAR);
  // The buttons of a tool-bar resource (the image strip stays with it).
  BOOL LoadToolBar(UINT id);
  // The image strip of image resource `id` for the buttons already there;
  // FALSE (the strip unchanged) when there is no such image.
  BOOL LoadBitmap(UINT id);
  BOOL SetButtons(const UINT* ids, int count);
  // Button and image sizes; the three sizes the applications use are
  // 16x15 images in 23x22 buttons, 24x24 in 31x30 and 32x32 in 39x38.
  void SetSizes(SIZE button, SIZE image);
  CSize GetButtonSize() const { return m_sizeButton; }
  CSize GetImageSize() const { return m_sizeImage; }
  int GetCount() const { return static_cast<int>(m_buttons.size()); }
  UINT GetItemID(int index) const;
  int CommandToIndex(UINT id) const;
  UINT GetButtonStyle(int index) const;
  void SetButtonStyle(int index, UINT style);
  void GetItemRect(int index, RECT* rect) const;
  // The tool tip of a button: the part after the "\n" of its string.
  CString GetButtonTip(int index) const;
  const AfxToolButton* button(int index) const;
  AfxToolButton* button(int index);
  UINT m_nImageId = 0;

  CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL disableIfNoHandler) override;
  // A click on an enabled button sends its command to the owner frame; with
  // CBRS_FLYBY the button under the mouse has its prompt on the status bar.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  int m_nPressed = -1;   // the button held down by the mouse
  int m_nHover = -1;     // the button under the mouse (its text is on the status bar with CBRS_FLYBY)

 protected:
  CToolTipCtrl* m_pToolTip = nullptr;
  void relayToTips(UINT message, WPARAM wParam, LPARAM lParam);
  std::vector<AfxToolButton> m_buttons;
  CSize m_sizeButton{23, 22};
  CSize m_sizeImage{16, 15};
};

struct AfxStatusPane {
  UINT id = 0;
  UINT style = SBPS_NORMAL;
  int width = 0;
  CString text;          // what the pane shows
  CString indicator;     // the text an enabled indicator shows
};

class CStatusBar : public CControlBar {
  DECLARE_DYNAMIC(CStatusBar)
 public:
  BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT id = AFX_IDW_STATUS_BAR);
  // Panes of the ids; an id other than ID_SEPARATOR is an indicator whose
  // string gives its text. A missing string fails.
  BOOL SetIndicators(const UINT* ids, int count);
  int GetCount() const { return static_cast<int>(m_panes.size()); }
  UINT GetItemID(int index) const;
  int CommandToIndex(UINT id) const;
  BOOL SetPaneText(int index, LPCTSTR text, BOOL update = TRUE);
  CString GetPaneText(int index) const;
  void SetPaneInfo(int index, UINT id, UINT style, int width);
  void GetPaneInfo(int index, UINT& id, UINT& style, int& width) const;
  const AfxStatusPane* pane(int index) const;
  AfxStatusPane* pane(int index);

  CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL disableIfNoHandler) override;
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  std::vector<AfxStatusPane> m_panes;
};
