// What the window, painting, input and display code share inside the layer.
// A Wnd is touched only by its window's own thread.
#pragma once
#include <cairo.h>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/winuser.h"

namespace ui::detail {

constexpr int kScrollBarSize = 17;

// Messages the layer handles itself before any window procedure sees them.
constexpr unsigned kMsgPresent = 0x03F0;     // show the surface again (X expose)
constexpr unsigned kMsgXMouse = 0x03F1;      // wParam: msg << 16; lParam: point in the top-level
constexpr unsigned kMsgXKey = 0x03F2;        // wParam: vk | down << 16
constexpr unsigned kMsgXResized = 0x03F3;    // lParam: MAKELPARAM(w, h)
constexpr unsigned kMsgXText = 0x03F4;       // wParam: up to 4 Shift-JIS bytes, lParam: their count
constexpr unsigned kMsgXDrop = 0x03F5;       // lParam: an XDropPending* (the receiver frees it)

struct Surface {
  ~Surface() {
    if (image) cairo_surface_destroy(image);
    if (damage) cairo_region_destroy(damage);
  }
  cairo_surface_t* image = nullptr;
  unsigned long xwin = 0;
  // Drawn since the display last got the pixels (surface coordinates);
  // null when it shows them all.
  cairo_region_t* damage = nullptr;
  long long damagedAt = 0;   // clockMs when the damage began
};

struct ScrollBar {
  int min = 0, max = 100, page = 0, pos = 0, track = 0;
  bool shown = false;
  bool stale = true;   // changed since the window's frame was last drawn
};

struct Wnd {
  HWND hwnd = 0;
  HWND parent = 0;
  DWORD style = 0, exStyle = 0;
  int id = 0;
  RECT rect;   // window rectangle: parent's client coordinates; screen ones for a top-level window
  UINT classStyle = 0;
  HBRUSH background = nullptr;
  HCURSOR cursor = nullptr;
  HICON icons[2] = {nullptr, nullptr};   // ICON_SMALL, ICON_BIG
  cairo_region_t* update = nullptr;   // client coordinates
  bool erase = false;
  bool frameDirty = false;
  ScrollBar bars[2];   // SB_HORZ, SB_VERT
  std::shared_ptr<Surface> surface;   // top-level windows
  std::vector<HWND> children;   // bottom to top
  int showCmd = SW_SHOWNORMAL;
  RECT normal;
  ~Wnd() {
    if (update) cairo_region_destroy(update);
  }
  bool child() const { return (style & WS_CHILD) != 0; }
};

// window.cpp
std::shared_ptr<Wnd> wndOf(HWND h);   // local windows only
void queuePaint(HWND h, bool on);     // whether the window's thread should produce WM_PAINT for it
long long clockMs();
// Posts a message that goes before everything else queued for this thread:
// the message a raw input event becomes when it is taken (a window of
// another thread gets it at the back of its queue).
bool postNext(HWND hwnd, unsigned msg, WPARAM wParam, LPARAM lParam);
std::vector<HWND> topLevelWindows();   // this process's
// Called for every message before the window procedure; true when handled.
bool internalMessage(HWND h, unsigned msg, WPARAM wp, LPARAM lp, LRESULT* result);
HWND createWindowImpl(const char* className, const char* windowName, HWND parent, void* param, bool createStruct,
                      const CREATESTRUCTA* cs);
void setTitle(HWND h, const std::string& title);
std::string titleOf(HWND h);

// winuser.cpp
void initWnd(Wnd& w, const CREATESTRUCTA& cs, UINT classStyle, HBRUSH bg, HCURSOR cursor);
void afterCreate(HWND h);
void beforeDestroy(HWND h);
void screenSize(int* w, int* h);
RECT clientRectIn(const Wnd& w);   // the client area in the window's own window coordinates
POINT surfaceOrigin(const Wnd& w);   // the window's top left in its top-level surface
HWND topLevelOf(HWND h);
HWND hitTest(HWND top, POINT ptInTop, POINT* ptInTarget);   // the deepest visible enabled window
void present(HWND top, const RECT* surfaceRect);   // surface pixels for the display (gathered)
void presentRegion(HWND top, const cairo_region_t* surfaceRegion);
// The display gets what this thread's windows drew: called when the thread
// is about to wait or finds no message, and before a reply to another
// process, so that whoever looks at the display next sees it.
void flushPresents();
bool presentsPending();
void drawNonClient(Wnd& w);
HDC rawDc(HWND h, bool client);   // a DC of the window without caret handling
void presentDc(HDC dc);           // shows what the DC may have drawn
RECT barRect(const Wnd& w, int bar);   // window coordinates
bool thumbSpan(const Wnd& w, int bar, int* from, int* to);
int positionAt(const Wnd& w, int bar, int coord);   // the position a thumb starting at coord shows
int scrollBarHit(Wnd& w, POINT ptWindow, int* bar);   // SB_* code or -1

// input.cpp
// A pointer event of the top-level window, to the capture or the window
// under it. `taken`: the event is being taken from the queue, so the message
// it becomes goes next, before later events are routed (a press's handler
// sets the capture the following moves go to).
void routeMouse(HWND top, unsigned msg, POINT ptInTop, bool taken);
void routeKey(unsigned vk, bool down);
void messageTaken(const MSG& m);   // a message leaves its queue: the key state follows it
void caretBeforePaint(HWND h);
void caretForPicture(bool begin);   // around a snapshot
void caretAfterPaint(HWND h);
void inputForget(HWND h);

// imm.cpp
bool imeDefault(HWND h, unsigned msg, WPARAM wp, LPARAM lp, LRESULT* result);
void imeAfterPaint(HWND h);
void imeForget(HWND h);

// x11.cpp
bool x11Active();
unsigned long x11CreateWindow(HWND h, const RECT& rc, const std::string& title, bool topmost);
void x11Destroy(unsigned long xwin);
void x11Show(unsigned long xwin, bool show);
void x11Move(unsigned long xwin, const RECT& rc);
// The window manager's limits on resizing (its normal hints).
void x11SizeLimits(unsigned long xwin, const RECT& rc, POINT minSize, POINT maxSize);
void x11Title(unsigned long xwin, const std::string& title);
// The window manager's icon: a picture (ARGB32) or none.
void x11Icon(unsigned long xwin, cairo_surface_t* picture);
// input.cpp: the picture of an icon made from a PNG (else null).
cairo_surface_t* iconPicture(HICON icon);
// The region's pixels of the surface to the window, then one round trip:
// when it returns, the display shows them.
void x11Put(unsigned long xwin, cairo_surface_t* image, const cairo_region_t* region);
// The rectangles a region goes to the display in: its own, or its bounds
// when it has more than kPutRectsMax or they fill three quarters of them.
constexpr int kPutRectsMax = 8;
std::vector<RECT> putRects(const cairo_region_t* region);
void x11Focus(unsigned long xwin);
// A drop from another X client, its data fetched, for the UI thread: it
// runs the drop handler and answers the source.
struct XDropPending;
void x11FinishDrop(XDropPending* drop, bool accepted);
bool x11DeliverDrop(HWND top, XDropPending* drop);   // runs the handler
void x11Bell();
void x11Cursor(unsigned long xwin, unsigned shape);   // an X font cursor (X11/cursorfont.h)
bool x11ScreenSize(int* w, int* h);

}  // namespace ui::detail
