// The small windows around the editor's main window: the floating button
// palette of the English-to-Japanese build (CBwin) with its bitmap buttons,
// the drop target's classification of what is dragged in and its hint
// window (CHint), and the colour swatch of the font and colour page.
//
// A CBwin owns its buttons and their bitmaps; the palette window itself is
// owned by the CBwin (destroyed with it). The settings it reads and writes
// are theSettings' palette members.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/afx/afxdlgs.h"
#include "platform/afx/afxext.h"
#include "platform/afx/afxwin.h"

namespace editor {

// Button-set bits (BROWSER BUTTON) in layout order, and the orientation bit.
constexpr unsigned kPalettePage = 0x1, kPaletteSelection = 0x2, kPalettePartner = 0x100, kPaletteDict = 0x400,
                   kPaletteOneTouch = 0x800, kPaletteTalk = 0x1000, kPaletteSettings = 0x8;
constexpr unsigned kPaletteVertical = 0x80;
constexpr unsigned kPaletteAnyButton = 0x1D0F;
constexpr unsigned kPaletteCreateDefault = 0x1F0B;
constexpr int kPaletteButtonSize = 32;
constexpr int kPaletteStopCommand = 32864;
constexpr int kPaletteToggleCommand = 32886;   // show or hide the palette (main window)
constexpr int kPaletteOneTouchOn = 32978, kPaletteOneTouchOff = 32979;

// The number of button bits of a set.
int CountPaletteButtons(unsigned set);

// The bitmap of a resource name of the palette (TRANSU, QLSTOPX, BM0 ...):
// a new bitmap the caller owns, null for an unknown name.
HBITMAP LoadPaletteBitmap(const char* name);

// The palette's bitmap button: owner-drawn, its four pictures by name.
class CBwinButton : public CButton {
 public:
  ~CBwinButton() override;
  BOOL Create(const ::RECT& rect, CWnd* parent, UINT id);
  // Any name may be null: that picture keeps its name. TRUE when all four
  // pictures could be loaded.
  BOOL LoadBitmaps(const char* up, const char* down, const char* focus, const char* disabled);
  const std::string& bitmapName(int i) const { return names_[i]; }
  // The picture the button shows now (up, or disabled), drawn at (x, y).
  HBITMAP picture() const;
  void Draw(HDC dc, int x, int y) const;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void freeBitmaps();
  std::string names_[4];
  HBITMAP bitmaps_[4] = {};
};

class CBwin : public CMiniFrameWnd {
  DECLARE_DYNCREATE(CBwin)
 public:
  CBwin();
  ~CBwin() override;

  // The palette hidden at (0, 0) with its buttons laid out; 1 when its drop
  // target was registered (this build registers none: 0).
  int Create();
  void MoveToSavedPosition();
  void MoveToForegroundCorner();
  void MoveTo(int x, int y);
  void ApplyButtonSet(int force);
  void LayoutButtons(int busy);
  void DrawProgress(int percent);
  void EnableButtons(int enable);
  void SetOneTouchOn();
  void SetOneTouchOff();
  void LoadAnimationBitmaps(const char* prefix, int count, int width, int height);
  void DrawAnimationFrame(int index);

  // The client area as the user sees it: background, buttons at their
  // places, the animation frame while busy, the progress bar.
  void PaintTo(HDC dc) const;

  unsigned buttonSet() const { return m_buttonSet; }
  CBwinButton& button(int i) { return m_buttons[i]; }   // table order, 7 the stop button
  int frame() const { return m_frame; }

  int m_stopRequest = 0;
  int m_progress = 0;
  int m_busy = 0;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override {}   // the application owns the object
  void OnPaint();
  void OnTimer(UINT_PTR id);
  void OnDestroy();
  void OnNcLButtonDblClk(UINT hit, CPoint point);
  void OnSysCommand(UINT id, LPARAM lParam);

 private:
  bool vertical() const { return (m_buttonSet & kPaletteVertical) != 0; }
  void LayoutHorizontal();
  void LayoutVertical();
  void StartAnimation();
  void StopAnimation();
  void moveButtonsAway();
  void resizeTo(int w, int h);
  void freeAnimation();
  void withDc(const std::function<void(HDC)>& draw);
  void drawFrameOn(HDC dc, int index) const;
  void drawProgressOn(HDC dc) const;
  void paintBackground(HDC dc) const;

  unsigned m_buttonSet = 0;
  CBwinButton m_buttons[8];
  UINT_PTR m_timer = 0;
  std::vector<HBITMAP> m_animation;
  int m_frame = 0, m_frameWidth = 0, m_frameHeight = 0, m_frameCount = 0;
  DECLARE_MESSAGE_MAP()
};

// ---- drop target -----------------------------------------------------------------

// What a drag offers: its clipboard formats in order and their text.
class DropData {
 public:
  virtual ~DropData() = default;
  virtual std::vector<UINT> Formats() const = 0;
  // The registered name of a format ("" for a standard one).
  virtual std::string FormatName(UINT format) const = 0;
  virtual bool GetText(UINT format, std::string* text) const = 0;
};

// Drop kinds, and the commands their drops post to the main window.
enum DropKind { kDropText = 0, kDropNews = 1, kDropWeb = 2, kDropNothing = 3 };
int DropCommand(int kind);   // 32872, 32871, 32870; 0 for nothing

class CHint;

// What a drop needs of the application: whether its main window takes
// input (no modal dialog), whether the view is idle, the browser command
// target's drop text and the window the commands go to.
class DropHost {
 public:
  virtual ~DropHost() = default;
  virtual bool MainWindowEnabled() = 0;
  virtual bool ViewIdle() = 0;
  virtual std::string* DropText() = 0;
  virtual CWnd* MainWindow() = 0;
};

constexpr int kDropEffectNone = 0, kDropEffectCopy = 1;

class CUrlDropTarget {
 public:
  explicit CUrlDropTarget(DropHost* host = nullptr);
  ~CUrlDropTarget();
  // Makes the hint window for drags over window; 1, or 0 without a window.
  int Register(CWnd* window);
  int OnDragEnter(CWnd* window, const DropData& data, DWORD keyState, ::POINT point) {
    return OnDragOver(window, data, keyState, point);
  }
  int OnDragOver(CWnd* window, const DropData& data, DWORD keyState, ::POINT point);
  void OnDragLeave(CWnd* window);
  // Posts the kind's command to the main window: TRUE when one was posted.
  BOOL OnDrop(CWnd* window, const DropData& data, int effect, ::POINT point);
  // The CF_TEXT of the data into the drop text: 1, or 0 without CF_TEXT.
  int ReadText(const DropData& data);
  int Classify(const DropData& data) const;
  int kind() const { return kind_; }
  CHint* hint() const { return hint_.get(); }
  // The hint of a kind ("" for nothing).
  const std::string& HintText(int kind) const;
  const std::string& webFormatName() const { return webFormat_; }
  const std::string& bookmarkFormatName() const { return bookmarkFormat_; }

 private:
  DropHost* host_;
  int kind_ = kDropNothing;
  std::string hints_[3];
  std::string webFormat_, bookmarkFormat_;
  std::string none_;
  std::unique_ptr<CHint> hint_;
};

// The scheme of a URL text: 1 http, 4 news, 0 any other.
int UrlSchemeOf(const std::string& url);

// The hint window beside the mouse while something is dragged over a window.
class CHint : public CMiniFrameWnd {
  DECLARE_DYNCREATE(CHint)
 public:
  ~CHint() override;
  BOOL CreateHint();
  void PostNcDestroy() override {}   // the drop target owns the object
  // Shows text at the window's point (client coordinates).
  void ShowAt(const std::string& text, CWnd* window, int x, int y);
  void Hide();
  void OnPaint();
  void Draw(HDC dc) const;
  const std::string& text() const { return text_; }

  // Where the hint goes for a point of a window whose screen rectangle
  // starts at (left, top): 10 left and 25 up of it, twice that in a child.
  static ::POINT Placement(const ::RECT& windowRect, bool child, int x, int y);

 private:
  std::string text_;
  ::POINT last_{-1, -1};
  DECLARE_MESSAGE_MAP()
};

// ---- colour swatch -----------------------------------------------------------------

class ColorWin1 : public CWnd {
  DECLARE_DYNAMIC(ColorWin1)
 public:
  ColorWin1(CWnd* placeholder, COLORREF color) : placeholder_(placeholder), color_(color) {}
  BOOL Create();
  void SetColor(COLORREF color);
  COLORREF color() const { return color_; }
  void OnPaint();
  void Draw(HDC dc) const;

 private:
  CWnd* placeholder_;
  COLORREF color_;
  DECLARE_MESSAGE_MAP()
};

// ---- the main frame's tool bar ---------------------------------------------------

// The bar settings choose its resource: 128 (32 x 30 images), 133 (16 x 15)
// or 136 (32 x 13).
class CMainToolBar : public CToolBar {
 public:
  // 1 when the tool-bar resource was loaded, else 0.
  int LoadBar(UINT id) { return LoadToolBar(id) ? 1 : 0; }
};

}  // namespace editor
