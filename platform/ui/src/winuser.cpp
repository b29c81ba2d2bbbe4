// Windows with pixels: creation with styles, placement, surfaces, painting,
// non-client parts (borders, scroll bars), the default window procedure and
// snapshots.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unistd.h>

#include "gdi_internal.h"
#include "platform/ipc/runtime.h"
#include "wnd_internal.h"

using namespace ui::detail;

namespace ui::detail {
namespace {

// Size of a top-level window whose caller passes CW_USEDEFAULT for width or height; a child gets 0
// in that case.
constexpr int kDefaultW = 640;
constexpr int kDefaultH = 480;
// Both sides of a snapshot across processes register this string: snapshotPng to send the request,
// internalMessage to recognise it. RegisterWindowMessage gives equal numbers for equal names, so
// the two must keep using this one constant.
const char* const kSnapshotMessage = "WelmWindowSnapshot";

// Thickness of the frame on each side: 0, 1 for WS_BORDER, 2 for the client edge, 3 for both. With
// 3, the client area is 6 pixels narrower and lower than the window.
int borderOf(const Wnd& w) { return ((w.style & WS_BORDER) ? 1 : 0) + ((w.exStyle & WS_EX_CLIENTEDGE) ? 2 : 0); }
bool hasBar(const Wnd& w, int bar) { return (w.style & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL)) != 0; }
int widthOf(const RECT& r) { return r.right - r.left; }
int heightOf(const RECT& r) { return r.bottom - r.top; }

// True when the window and each ancestor up to its top-level window have WS_VISIBLE. A handle
// without a Wnd, or a child whose parent is 0, breaks the chain and counts as hidden.
bool visibleChain(HWND h) {
  while (h) {
    auto w = wndOf(h);
    if (!w || !(w->style & WS_VISIBLE)) return false;
    if (!w->child()) return true;
    h = w->parent;
  }
  return false;
}

// Creates or resizes the one image that a top-level window shares with its descendants. On a size
// change the old pixels are copied to the top left corner and the old image is destroyed, so no
// caller may keep s.image across a call that can resize the window.
Surface& ensureSurface(Wnd& top) {
  if (!top.surface) top.surface = std::make_shared<Surface>();
  Surface& s = *top.surface;
  // An empty window still gets a 1 by 1 image, so that the drawing code has something to work on.
  int w = std::max(1, widthOf(top.rect)), h = std::max(1, heightOf(top.rect));
  if (!s.image || cairo_image_surface_get_width(s.image) != w || cairo_image_surface_get_height(s.image) != h) {
    cairo_surface_t* img = newImage(w, h);
    if (s.image) {
      cairo_t* cr = cairo_create(img);
      cairo_set_source_surface(cr, s.image, 0, 0);
      cairo_paint(cr);
      cairo_destroy(cr);
      cairo_surface_destroy(s.image);
    }
    s.image = img;
  }
  return s;
}

std::shared_ptr<Wnd> topWnd(HWND h) { return wndOf(topLevelOf(h)); }

// The area a DC of the window may draw on, in surface coordinates: its own
// rectangle (client or whole) within every ancestor's client area.
cairo_region_t* visibleRegion(const Wnd& w, bool client) {
  // The caller owns the region that comes back; rawDc passes it on to makeDc.
  POINT o = surfaceOrigin(w);
  RECT r = client ? clientRectIn(w) : RECT{0, 0, widthOf(w.rect), heightOf(w.rect)};
  cairo_rectangle_int_t rc{o.x + r.left, o.y + r.top, widthOf(r), heightOf(r)};
  cairo_region_t* reg = cairo_region_create_rectangle(&rc);
  // Each ancestor's client area cuts the region further, so a child that sticks out of its parent,
  // or of any window above, cannot draw there. The hwndParent of a top-level window is its owner
  // and does not clip.
  HWND p = w.child() ? w.parent : 0;
  while (p) {
    auto pw = wndOf(p);
    if (!pw) break;
    POINT po = surfaceOrigin(*pw);
    RECT pc = clientRectIn(*pw);
    cairo_rectangle_int_t prc{po.x + pc.left, po.y + pc.top, widthOf(pc), heightOf(pc)};
    cairo_region_intersect_rectangle(reg, &prc);
    p = pw->child() ? pw->parent : 0;
  }
  // With WS_CLIPCHILDREN the visible direct children are cut out of a client DC, so the parent
  // cannot paint over them. Without it the parent may, and EndPaint has those children painted
  // again.
  if (client && (w.style & WS_CLIPCHILDREN)) {
    for (HWND c : w.children) {
      auto cw = wndOf(c);
      if (!cw || !(cw->style & WS_VISIBLE)) continue;
      POINT co = surfaceOrigin(*cw);
      cairo_rectangle_int_t crc{co.x, co.y, widthOf(cw->rect), heightOf(cw->rect)};
      cairo_region_subtract_rectangle(reg, &crc);
    }
  }
  return reg;
}

}  // namespace

// Makes a DC onto the top-level window's image, with its origin at the window's corner or at its
// client area. For a window at (10,20) on the surface with a 1 pixel border the client origin is
// (11,21). The caller must end it with freeDc, after presentDc or presentRegion if the display is
// to see the drawing.
HDC rawDc(HWND h, bool client) {
  auto w = wndOf(h);
  if (!w) return nullptr;
  auto top = topWnd(h);
  if (!top) return nullptr;
  Surface& s = ensureSurface(*top);
  POINT o = surfaceOrigin(*w);
  if (client) {
    RECT c = clientRectIn(*w);
    o.x += c.left;
    o.y += c.top;
  }
  return makeDc(DcKind::Window, s.image, o, visibleRegion(*w, client), h);
}

// The whole drawable area is reported as changed, not just what was drawn, since drawing calls are
// not tracked here. baseClip is already in surface coordinates and needs no shift.
void presentDc(HDC dc) {
  if (dc->baseClip) presentRegion(topLevelOf(dc->hwnd), dc->baseClip);
}

namespace {

// Adds a client rectangle to the update region, cut to the client area: with a 100 by 50 client,
// {90,40,120,80} adds {90,40,100,50}. A rectangle wholly outside changes nothing, not even the
// erase flag.
void invalidateClient(Wnd& w, const RECT* rc, bool erase) {
  RECT c = clientRectIn(w);
  RECT full{0, 0, widthOf(c), heightOf(c)};
  RECT r = full;
  if (rc && !IntersectRect(&r, rc, &full)) return;
  if (!w.update) w.update = cairo_region_create();
  cairo_rectangle_int_t ri{r.left, r.top, widthOf(r), heightOf(r)};
  cairo_region_union_rectangle(w.update, &ri);
  // One request to erase stays in force, whatever later calls pass, until BeginPaint takes the
  // flag.
  w.erase = w.erase || erase;
  // A hidden window still gathers its update region but no paint is queued for it; ShowWindow
  // invalidates it again when it appears.
  if (visibleChain(w.hwnd)) queuePaint(w.hwnd, true);
}

// Marks the frame as well as the whole client area. Borders and bars have no paint message of
// their own here: BeginPaint draws them when it finds frameDirty set.
void invalidateAll(Wnd& w) {
  w.frameDirty = true;
  if (!w.update) w.update = cairo_region_create();
  invalidateClient(w, nullptr, true);
  if (visibleChain(w.hwnd)) queuePaint(w.hwnd, true);
}

// A child's area in its parent's client area needs painting again.
void invalidateInParent(Wnd& w) {
  if (!w.child()) return;
  auto p = wndOf(w.parent);
  // A child's rect is kept in its parent's client coordinates, so it can be passed on as it is. It
  // must still hold the area to repaint, which is why SetWindowPos calls this before it stores a
  // new rect.
  if (p) invalidateClient(*p, &w.rect, true);
}

// Tells the window its client size, then the position of its client corner. The handlers may run
// any code, even destroy the window, so callers hold a shared_ptr to the Wnd behind w during the
// call. showCmd must already be up to date, as WM_SIZE reports the maximized state from it.
void sendSizeMove(HWND h, Wnd& w) {
  RECT c = clientRectIn(w);
  SendMessage(h, WM_SIZE, static_cast<WPARAM>(w.showCmd == SW_SHOWMAXIMIZED ? SIZE_MAXIMIZED : SIZE_RESTORED),
              MAKELPARAM(widthOf(c), heightOf(c)));
  SendMessage(h, WM_MOVE, 0, MAKELPARAM(w.rect.left + c.left, w.rect.top + c.top));
}

// Draws one bar into a whole-window DC, r being in window coordinates. FillRect and DrawEdge take
// these as they are, while fillDeviceRect wants surface coordinates and so needs dc->base added.
void drawBar(HDC dc, Wnd& w, int bar, const RECT& r) {
  fillDeviceRect(dc, dc->base.x + r.left, dc->base.y + r.top, widthOf(r), heightOf(r), RGB(224, 224, 224));
  bool vert = bar == SB_VERT;
  int len = vert ? heightOf(r) : widthOf(r);
  // On a bar too short for two full arrows each one takes half the length, so that they never
  // overlap.
  int btn = std::min(kScrollBarSize, len / 2);
  // dir is 0 for up, 1 for down, 2 for left and 3 for right.
  auto button = [&](RECT b, int dir) {
    FillRect(dc, &b, GetSysColorBrush(COLOR_3DFACE));
    DrawEdge(dc, &b, EDGE_RAISED, BF_RECT);
    // A small triangle pointing in the arrow's direction.
    int cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
    // Four strips of 1, 3, 5 and 7 pixels make the triangle. For up their offsets from the centre
    // run -2, -1, 0, 1, so the narrow strip is on top; for down they run 2, 1, 0, -1. Left and
    // right do the same with x and y exchanged.
    for (int i = 0; i < 4; ++i) {
      int a = dir < 2 ? cx - i : cy - i, n = 2 * i + 1;
      int off = (dir == 0 || dir == 2) ? i - 2 : 2 - i;
      if (dir < 2) fillDeviceRect(dc, dc->base.x + a, dc->base.y + cy + off, n, 1, 0);
      else fillDeviceRect(dc, dc->base.x + cx + off, dc->base.y + a, 1, n, 0);
    }
  };
  if (vert) {
    button(RECT{r.left, r.top, r.right, r.top + btn}, 0);
    button(RECT{r.left, r.bottom - btn, r.right, r.bottom}, 1);
  } else {
    button(RECT{r.left, r.top, r.left + btn, r.bottom}, 2);
    button(RECT{r.right - btn, r.top, r.right, r.bottom}, 3);
  }
  int t0, t1;
  if (thumbSpan(w, bar, &t0, &t1)) {
    RECT t = vert ? RECT{r.left, t0, r.right, t1} : RECT{t0, r.top, t1, r.bottom};
    FillRect(dc, &t, GetSysColorBrush(COLOR_3DFACE));
    DrawEdge(dc, &t, EDGE_RAISED, BF_RECT);
  }
}

}  // namespace

// Where a bar lies inside the border, in window coordinates. With both bars present each stops
// short of the other, which leaves a square in the corner that drawNonClient fills. The answer is
// worked out from the geometry even if the window lacks the bar asked for.
RECT barRect(const Wnd& w, int bar) {
  int b = borderOf(w), W = widthOf(w.rect), H = heightOf(w.rect);
  bool v = hasBar(w, SB_VERT), h = hasBar(w, SB_HORZ);
  if (bar == SB_VERT) return RECT{W - b - kScrollBarSize, b, W - b, H - b - (h ? kScrollBarSize : 0)};
  return RECT{b, H - b - kScrollBarSize, W - b - (v ? kScrollBarSize : 0), H - b};
}

// The thumb's extent along the bar, window coordinates; false when none shows.
bool thumbSpan(const Wnd& w, int bar, int* from, int* to) {
  const ScrollBar& sb = w.bars[bar];
  RECT r = barRect(w, bar);
  bool vert = bar == SB_VERT;
  // The track is what remains between the two arrow buttons.
  int a = (vert ? r.top : r.left) + kScrollBarSize, e = (vert ? r.bottom : r.right) - kScrollBarSize;
  int track = e - a;
  // Both ends of the range count: 0 to 99 is 100 positions.
  int range = sb.max - sb.min + 1;
  // A page as large as the range leaves nothing to scroll to, so there is no thumb.
  if (range <= 1 || track <= 0 || (sb.page > 0 && sb.page >= range)) return false;
  // The thumb takes the page's share of the track, but at least 8 pixels so that it can be
  // grabbed. A track of 200 with range 100 and page 25 gives 50. Without a page size the thumb is
  // square.
  int len = sb.page > 0 ? std::max(8, static_cast<int>(static_cast<long long>(track) * sb.page / range)) : kScrollBarSize;
  if (len > track) return false;
  // The last position is the one that puts the last page at the end of the range: for 0 to 99 with
  // page 25 it is 75, not 99.
  int maxPos = sb.max - std::max(sb.page - 1, 0);
  int span = maxPos - sb.min;
  // The free track is shared out over the reachable positions: with 150 pixels free and 75 as the
  // last position, position 30 lies 60 pixels down. The product is taken in long long because a
  // large range would overflow int.
  int off = span > 0 ? static_cast<int>(static_cast<long long>(track - len) * (sb.pos - sb.min) / span) : 0;
  *from = a + off;
  *to = a + off + len;
  return true;
}

// The reverse of thumbSpan: the position for a thumb whose leading edge is at coord, in window
// coordinates. With 150 pixels free and positions 0 to 75, an edge 60 pixels into the track gives
// 30. Coordinates beyond the track end at the first or last position, and with no thumb the
// current position stays.
int positionAt(const Wnd& w, int bar, int coord) {
  const ScrollBar& sb = w.bars[bar];
  RECT r = barRect(w, bar);
  bool vert = bar == SB_VERT;
  int a = (vert ? r.top : r.left) + kScrollBarSize, e = (vert ? r.bottom : r.right) - kScrollBarSize;
  int t0, t1;
  if (!thumbSpan(w, bar, &t0, &t1)) return sb.pos;
  int len = t1 - t0, room = e - a - len;
  int maxPos = sb.max - std::max(sb.page - 1, 0);
  if (room <= 0) return sb.min;
  int p = sb.min + static_cast<int>(std::lround(static_cast<double>(coord - a) * (maxPos - sb.min) / room));
  return std::clamp(p, sb.min, maxPos);
}

void initWnd(Wnd& w, const CREATESTRUCTA& cs, UINT classStyle, HBRUSH bg, HCURSOR cursor) {
  w.parent = cs.hwndParent;
  // The window starts hidden even if visibility was asked for. CreateWindowExA calls ShowWindow
  // afterwards, and that call must see the change from hidden to visible to create the display's
  // window and start painting.
  w.style = static_cast<DWORD>(cs.style) & ~WS_VISIBLE;
  w.exStyle = cs.dwExStyle;
  // For a child the menu argument carries its control id instead of a menu, as in the Windows API.
  w.id = (w.style & WS_CHILD) ? static_cast<int>(reinterpret_cast<std::intptr_t>(cs.hMenu)) : 0;
  // Negative sizes become 0, so right and bottom never lie before left and top.
  w.rect = RECT{cs.x, cs.y, cs.x + std::max(0, cs.cx), cs.y + std::max(0, cs.cy)};
  w.normal = w.rect;
  w.classStyle = classStyle;
  w.background = bg;
  w.cursor = cursor;
  w.bars[SB_VERT].shown = (w.style & WS_VSCROLL) != 0;
  w.bars[SB_HORZ].shown = (w.style & WS_HSCROLL) != 0;
}

// Links a new window into its parent. The children list runs from the bottom of the z-order to the
// top, so appending puts the newest child above its siblings; hitTest and GetWindow read the list
// from the back for that reason.
void afterCreate(HWND h) {
  auto w = wndOf(h);
  if (!w) return;
  w->hwnd = h;
  if (w->child())
    if (auto p = wndOf(w->parent)) p->children.push_back(h);
}

// Takes a window out of the shared structures before it goes: children first, then input and IME
// state, the parent's list, the display's window and the pending paint.
void beforeDestroy(HWND h) {
  auto w = wndOf(h);
  if (!w) return;
  // A copy is walked because a child's own pass through this function erases it from w->children.
  std::vector<HWND> kids = w->children;
  for (HWND c : kids) DestroyWindow(c);
  inputForget(h);
  imeForget(h);
  if (w->child()) {
    if (auto p = wndOf(w->parent)) {
      std::erase(p->children, h);
      // The parent paints the area that the child covered; a hidden child covered nothing.
      if (w->style & WS_VISIBLE) invalidateInParent(*w);
    }
  }
  if (w->surface && w->surface->xwin) {
    x11Destroy(w->surface->xwin);
    // With xwin at 0, presentRegion and flushSurface no longer send anything to the window just
    // destroyed.
    w->surface->xwin = 0;
  }
  queuePaint(h, false);
}

void screenSize(int* w, int* h) {
  if (!x11ScreenSize(w, h)) {
    *w = 1280;
    *h = 1024;
  }
}

// The smallest and largest size of a top-level window, as its procedure
// answers WM_GETMINMAXINFO (children have none).
MINMAXINFO trackLimits(HWND hwnd, const Wnd& w) {
  MINMAXINFO mm;
  int sw, sh;
  screenSize(&sw, &sh);
  mm.ptMaxSize = POINT{sw, sh};
  mm.ptMaxTrackSize = POINT{32767, 32767};
  // This runs the window's own procedure, which may change the limits filled in above.
  if (!w.child()) SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mm));
  // Whatever the procedure answered, the minimum ends up at 0 or more and the maximum no less than
  // the minimum. A minimum of 300 with a maximum of 200 gives 300 for both. The std::clamp calls
  // on these values need that order.
  mm.ptMinTrackSize.x = std::max<LONG>(0, mm.ptMinTrackSize.x);
  mm.ptMinTrackSize.y = std::max<LONG>(0, mm.ptMinTrackSize.y);
  mm.ptMaxTrackSize.x = std::max(mm.ptMinTrackSize.x, mm.ptMaxTrackSize.x);
  mm.ptMaxTrackSize.y = std::max(mm.ptMinTrackSize.y, mm.ptMaxTrackSize.y);
  return mm;
}

// The client area in window coordinates, so its corner is the border thickness and not (0,0);
// GetClientRect gives the version that starts at 0.
RECT clientRectIn(const Wnd& w) {
  int b = borderOf(w);
  RECT r{b, b, widthOf(w.rect) - b, heightOf(w.rect) - b};
  if (hasBar(w, SB_VERT)) r.right -= kScrollBarSize;
  if (hasBar(w, SB_HORZ)) r.bottom -= kScrollBarSize;
  // A window smaller than its frame gets an empty client area, not an inverted one: 4 pixels wide
  // with a border of 3 gives left 3 and right 1, which becomes 3.
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

// Position of the window's corner on its top-level window's image. A top-level window is at (0,0)
// there, since its rect is in screen coordinates. A child at (5,5) in a top-level window with a 1
// pixel border is at (6,6); deeper levels add up by recursion.
POINT surfaceOrigin(const Wnd& w) {
  if (!w.child()) return POINT{0, 0};
  auto p = wndOf(w.parent);
  if (!p) return POINT{w.rect.left, w.rect.top};
  POINT o = surfaceOrigin(*p);
  RECT c = clientRectIn(*p);
  return POINT{o.x + c.left + w.rect.left, o.y + c.top + w.rect.top};
}

// Follows the parents up to the first window that is not a child. The limit of 64 levels ends the
// walk if the parents should form a loop; that case and an unknown handle give 0.
HWND topLevelOf(HWND h) {
  for (int depth = 0; h && depth < 64; ++depth) {
    auto w = wndOf(h);
    if (!w) return 0;
    if (!w->child()) return h;
    h = w->parent;
  }
  return 0;
}

// Finds the innermost window under pt, which is in surface coordinates of top. At each level the
// topmost visible and enabled child that holds the point is entered. A disabled child is passed
// over, so the point goes to a sibling below it or to the parent.
HWND hitTest(HWND top, POINT pt, POINT* inTarget) {
  HWND cur = top;
  for (int depth = 0; depth < 64; ++depth) {
    auto w = wndOf(cur);
    if (!w) break;
    HWND next = 0;
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
      auto c = wndOf(*it);
      if (!c || !(c->style & WS_VISIBLE) || (c->style & WS_DISABLED)) continue;
      POINT o = surfaceOrigin(*c);
      if (pt.x >= o.x && pt.y >= o.y && pt.x < o.x + widthOf(c->rect) && pt.y < o.y + heightOf(c->rect)) {
        next = *it;
        break;
      }
    }
    if (!next) break;
    cur = next;
  }
  // The point comes back relative to the target's client area, so over a left or top border it is
  // negative.
  if (inTarget) {
    auto w = wndOf(cur);
    POINT o = w ? surfaceOrigin(*w) : POINT{};
    RECT c = w ? clientRectIn(*w) : RECT{};
    *inTarget = POINT{pt.x - o.x - c.left, pt.y - o.y - c.top};
  }
  return cur;
}

namespace {

// Top-level windows of this thread whose surface has pixels the display
// has not been given yet.
thread_local std::vector<HWND> t_damaged;

// What is pending longer than this goes out at the next drawing, so that a
// thread busy for a long time without waiting still shows its progress.
constexpr long long kPresentDelayMs = 40;

void flushSurface(HWND top) {
  auto w = wndOf(top);
  if (!w || !w->surface) return;
  Surface& s = *w->surface;
  if (!s.damage) return;
  cairo_region_t* damage = s.damage;
  // Detached before sending, so that new drawing starts a fresh region with its own time.
  s.damage = nullptr;
  if (s.xwin && s.image) {
    // The damage may have been gathered while the image was larger; parts outside the present
    // image must not be sent.
    cairo_rectangle_int_t all{0, 0, cairo_image_surface_get_width(s.image), cairo_image_surface_get_height(s.image)};
    cairo_region_intersect_rectangle(damage, &all);
    if (!cairo_region_is_empty(damage)) x11Put(s.xwin, s.image, damage);
  }
  cairo_region_destroy(damage);
}

}  // namespace

void presentRegion(HWND top, const cairo_region_t* rgn) {
  auto w = wndOf(top);
  // Without a window on the display nothing is gathered. The drawing itself is kept in the image,
  // where snapshotPng can still read it.
  if (!w || !w->surface || !w->surface->xwin || !w->surface->image) return;
  // Drawing only gathers the area; the display gets it when the thread has
  // nothing left to do (flushPresents), in as few requests as it takes.
  Surface& s = *w->surface;
  const long long now = clockMs();
  if (!s.damage) {
    s.damage = cairo_region_create();
    s.damagedAt = now;
    // The handle may still be listed from before, since flushSurface clears the damage but leaves
    // the list alone.
    if (std::find(t_damaged.begin(), t_damaged.end(), top) == t_damaged.end()) t_damaged.push_back(top);
  }
  cairo_region_union(s.damage, rgn);
  // The delay counts from the first drawing of a batch, not the latest. With the first at 1000,
  // drawing at 1030 waits and drawing at 1045 sends the lot, so steady drawing cannot hold back
  // the display for ever.
  if (now - s.damagedAt >= kPresentDelayMs) flushSurface(top);
}

// Reports a rectangle of a top-level window, or all of it for null, as changed. Window and surface
// coordinates are the same for such a window, so no shift is needed.
void present(HWND top, const RECT* rc) {
  auto w = wndOf(top);
  if (!w) return;
  RECT full{0, 0, widthOf(w->rect), heightOf(w->rect)};
  RECT r = full;
  if (rc && !IntersectRect(&r, rc, &full)) return;
  cairo_rectangle_int_t ri{r.left, r.top, widthOf(r), heightOf(r)};
  cairo_region_t* rgn = cairo_region_create_rectangle(&ri);
  presentRegion(top, rgn);
  cairo_region_destroy(rgn);
}

bool presentsPending() {
  // Windows gone or already shown drop out of the list.
  std::erase_if(t_damaged, [](HWND h) {
    auto w = wndOf(h);
    return !w || !w->surface || !w->surface->damage;
  });
  return !t_damaged.empty();
}

void flushPresents() {
  if (t_damaged.empty()) return;
  std::vector<HWND> tops;
  // The list is emptied before the sending starts, so anything added meanwhile waits for the next
  // flush.
  tops.swap(t_damaged);
  for (HWND h : tops) flushSurface(h);
}

// Draws border, edge and bars straight away, outside the normal painting of the client area.
// BeginPaint calls it for a dirty frame and redrawBar for a changed scroll bar.
void drawNonClient(Wnd& w) {
  // Cleared before the early returns, so that a window without a frame does not stay marked.
  w.frameDirty = false;
  w.bars[SB_HORZ].stale = w.bars[SB_VERT].stale = false;
  if (!borderOf(w) && !hasBar(w, SB_VERT) && !hasBar(w, SB_HORZ)) return;
  HDC dc = rawDc(w.hwnd, false);
  if (!dc) return;
  RECT all{0, 0, widthOf(w.rect), heightOf(w.rect)};
  if (w.style & WS_BORDER) {
    FrameRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // Moves the rectangle inside the black border, so that the sunken edge is drawn within it.
    InflateRect(&all, -1, -1);
  }
  if (w.exStyle & WS_EX_CLIENTEDGE) DrawEdge(dc, &all, EDGE_SUNKEN, BF_RECT);
  if (hasBar(w, SB_VERT)) drawBar(dc, w, SB_VERT, barRect(w, SB_VERT));
  if (hasBar(w, SB_HORZ)) drawBar(dc, w, SB_HORZ, barRect(w, SB_HORZ));
  if (hasBar(w, SB_VERT) && hasBar(w, SB_HORZ)) {
    RECT v = barRect(w, SB_VERT), h = barRect(w, SB_HORZ);
    // The square where the bars would meet belongs to neither of them.
    RECT corner{v.left, h.top, v.right, h.bottom};
    FillRect(dc, &corner, GetSysColorBrush(COLOR_3DFACE));
  }
  // The display gets the frame and bars only: the client area goes with
  // its own painting.
  if (dc->baseClip) {
    cairo_region_t* frame = cairo_region_copy(dc->baseClip);
    RECT c = clientRectIn(w);
    // dc->base is the window's corner here, as the DC covers the whole window; adding it brings
    // the client rectangle into the surface coordinates of baseClip.
    cairo_rectangle_int_t crc{dc->base.x + c.left, dc->base.y + c.top, widthOf(c), heightOf(c)};
    cairo_region_subtract_rectangle(frame, &crc);
    presentRegion(topLevelOf(w.hwnd), frame);
    cairo_region_destroy(frame);
  }
  freeDc(dc);
}

// Tells which part of which bar lies under pt, in window coordinates. SB_LINEUP and the other
// codes serve the horizontal bar too, for the matching part to the left or right. *bar is set once
// a bar holds the point, even if -1 follows because there is no thumb.
int scrollBarHit(Wnd& w, POINT pt, int* bar) {
  for (int b : {SB_VERT, SB_HORZ}) {
    if (!hasBar(w, b)) continue;
    RECT r = barRect(w, b);
    if (!PtInRect(&r, pt)) continue;
    *bar = b;
    bool vert = b == SB_VERT;
    int c = vert ? pt.y : pt.x, lo = vert ? r.top : r.left, hi = vert ? r.bottom : r.right;
    // The arrows are tested before the thumb, as they work even when the bar shows none.
    if (c < lo + kScrollBarSize) return SB_LINEUP;
    if (c >= hi - kScrollBarSize) return SB_LINEDOWN;
    int t0, t1;
    if (!thumbSpan(w, b, &t0, &t1)) return -1;
    if (c < t0) return SB_PAGEUP;
    if (c >= t1) return SB_PAGEDOWN;
    return SB_THUMBTRACK;
  }
  return -1;
}

// Handles the messages this library posts to itself, and snapshot requests from other processes.
// True means that the message is dealt with and *result holds the answer.
bool internalMessage(HWND h, unsigned msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  if (msg >= kMsgPresent && msg <= kMsgXDrop) {
    *result = 0;
    switch (msg) {
      case kMsgPresent: present(h, nullptr); break;
      case kMsgXMouse:
        // The high bits of wp carry the mouse message and lp the point, with each coordinate in 16
        // bits and read as signed.
        routeMouse(h, static_cast<unsigned>(wp >> 16), POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}, true);
        break;
      case kMsgXKey: routeKey(static_cast<unsigned>(wp & 0xFFFF), (wp >> 16) & 1); break;
      case kMsgXText: {
        char bytes[5] = {};
        // Up to four bytes of text travel in wp, lowest byte first, with their count in lp; the
        // fifth element keeps the terminator. For wp 0xA9C3 and lp 2 the bytes are C3, then A9.
        for (int i = 0; i < 4 && i < lp; ++i) bytes[i] = static_cast<char>((wp >> (8 * i)) & 0xFF);
        ui::injectText(bytes);
        break;
      }
      case kMsgXDrop: x11DeliverDrop(h, reinterpret_cast<XDropPending*>(lp)); break;
      case kMsgXResized: {
        auto w = wndOf(h);
        if (w && !w->child()) {
          // A size the window manager gave below the window's smallest goes back to it.
          MINMAXINFO mm = trackLimits(h, *w);
          int cx = std::clamp<int>(LOWORD(lp), mm.ptMinTrackSize.x, mm.ptMaxTrackSize.x);
          int cy = std::clamp<int>(HIWORD(lp), mm.ptMinTrackSize.y, mm.ptMaxTrackSize.y);
          if (cx != LOWORD(lp) || cy != HIWORD(lp)) {
            RECT r{w->rect.left, w->rect.top, w->rect.left + cx, w->rect.top + cy};
            // The display is asked to take the corrected size, and lp is rewritten so that the
            // code below stores the same one. With a smallest size of 300 by 200, a report of 250
            // by 240 becomes 300 by 240.
            if (w->surface && w->surface->xwin) x11Move(w->surface->xwin, r);
            lp = MAKELPARAM(cx, cy);
          }
        }
        // A report of the size already stored is ignored, so a resize that began in SetWindowPos
        // does not send WM_SIZE a second time.
        if (w && (widthOf(w->rect) != LOWORD(lp) || heightOf(w->rect) != HIWORD(lp))) {
          w->rect.right = w->rect.left + LOWORD(lp);
          w->rect.bottom = w->rect.top + HIWORD(lp);
          ensureSurface(*w);
          sendSizeMove(h, *w);
          invalidateAll(*w);
        }
        break;
      }
    }
    return true;
  }
  // RegisterWindowMessage hands out numbers from 0xC000 up, so lower messages skip the lookup. The
  // number is registered once and then kept.
  if (msg >= 0xC000) {
    static unsigned snapshot = 0;
    if (!snapshot) snapshot = RegisterWindowMessage(kSnapshotMessage);
    if (msg == snapshot) {
      char name[64];
      // The file name must be built exactly as snapshotPng builds it, from the window, the asking
      // process id in wp and its counter in lp, since the asker opens the file by that name.
      std::snprintf(name, sizeof name, "/%08x.%ld.%ld.png", h, static_cast<long>(wp), static_cast<long>(lp));
      std::string dir = ipc::runtimeSub("snap");
      *result = !dir.empty() && ui::snapshotPng(h, dir + name);
      return true;
    }
  }
  return false;
}

}  // namespace ui::detail

// ---- creation and the default procedure -----------------------------------------

HWND CreateWindowExA(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y,
                     int w, int h, HWND parent, HMENU menuOrId, HINSTANCE instance, void* param) {
  CREATESTRUCTA cs;
  bool child = (style & WS_CHILD) != 0;
  // A child cannot exist without a parent; this fails before any message is sent.
  if (child && !parent) return 0;
  cs.hwndParent = parent;
  cs.style = static_cast<LONG>(style);
  cs.dwExStyle = exStyle;
  cs.x = x == CW_USEDEFAULT ? 0 : x;
  cs.y = y == CW_USEDEFAULT ? 0 : y;
  cs.cx = w == CW_USEDEFAULT ? (child ? 0 : kDefaultW) : w;
  cs.cy = h == CW_USEDEFAULT ? (child ? 0 : kDefaultH) : h;
  cs.hMenu = menuOrId;
  cs.hInstance = instance;
  cs.lpszName = windowName;
  cs.lpszClass = className;
  HWND hwnd = createWindowImpl(className, windowName, parent, param, true, &cs);
  if (!hwnd) return 0;
  // Size and position are announced before the window is shown, so it can lay out its contents
  // first. The lookup covers a window that is already gone by then.
  if (auto wd = wndOf(hwnd)) sendSizeMove(hwnd, *wd);
  if (style & WS_VISIBLE) ShowWindow(hwnd, SW_SHOW);
  return hwnd;
}

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, unsigned msg, WPARAM wParam, LPARAM lParam) {
  return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

LRESULT DefWindowProcA(HWND hwnd, unsigned msg, WPARAM wParam, LPARAM lParam) {
  LRESULT r = 0;
  // The IME code looks at each message first; what it handles does not reach the switch.
  if (imeDefault(hwnd, msg, wParam, lParam, &r)) return r;
  switch (msg) {
    case WM_NCCREATE: return TRUE;
    // Even with nothing to draw, the pair is needed: BeginPaint empties the update region and
    // erases the background. Otherwise w->update would stay set and each UpdateWindow would send
    // WM_PAINT again.
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      auto w = wndOf(hwnd);
      // Without a background brush the answer is 0, which BeginPaint passes to the painter as
      // fErase.
      if (!w || !w->background) return 0;
      RECT c;
      GetClientRect(hwnd, &c);
      FillRect(reinterpret_cast<HDC>(wParam), &c, w->background);
      return 1;
    }
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_SETICON:
    case WM_GETICON: {
      auto w = wndOf(hwnd);
      if (!w) return 0;
      // Slot 1 holds the big icon and slot 0 any other kind. Both messages return what the slot
      // held before, and only a new big icon is passed on to the display.
      HICON& slot = w->icons[wParam == ICON_BIG ? 1 : 0];
      HICON old = slot;
      if (msg == WM_SETICON) {
        slot = reinterpret_cast<HICON>(lParam);
        if (wParam == ICON_BIG && w->surface && w->surface->xwin) x11Icon(w->surface->xwin, iconPicture(slot));
      }
      return reinterpret_cast<LRESULT>(old);
    }
    case WM_SYSCOMMAND:
      // The low four bits of a system command are not part of the command, so 0xF061 still means
      // SC_CLOSE.
      if ((wParam & 0xFFF0) == SC_CLOSE) SendMessage(hwnd, WM_CLOSE, 0, 0);
      return 0;
    case WM_SETCURSOR: {
      // A parent asked on a child's behalf leaves the choice to the child,
      // unless its own procedure decides.
      auto w = wndOf(hwnd);
      if (!w || static_cast<HWND>(wParam) != hwnd) return FALSE;
      // The parent may choose the cursor first. If it answers by this default procedure it returns
      // FALSE, because wParam names the child, and so the question goes no further up.
      if (w->child() && SendMessage(w->parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
      if (LOWORD(lParam) == HTCLIENT) {
        SetCursor(w->cursor ? w->cursor : LoadCursorA(nullptr, IDC_ARROW));
        return TRUE;
      }
      return FALSE;
    }
    case WM_MOUSEACTIVATE: return MA_ACTIVATE;
    case WM_SETTEXT: setTitle(hwnd, lParam ? reinterpret_cast<const char*>(lParam) : ""); return TRUE;
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(titleOf(hwnd).size());
    case WM_GETTEXT: {
      std::string t = titleOf(hwnd);
      auto* buf = reinterpret_cast<char*>(lParam);
      if (!buf || wParam == 0) return 0;
      // wParam counts the terminator as well: a title of 10 characters with wParam 5 copies 4 and
      // returns 4.
      std::size_t n = std::min(t.size(), static_cast<std::size_t>(wParam) - 1);
      std::memcpy(buf, t.data(), n);
      buf[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case WM_NCHITTEST: {
      auto w = wndOf(hwnd);
      if (!w) return HTNOWHERE;
      RECT wr;
      GetWindowRect(hwnd, &wr);
      // lParam holds screen coordinates, while clientRectIn and scrollBarHit work from the
      // window's corner.
      POINT p{GET_X_LPARAM(lParam) - wr.left, GET_Y_LPARAM(lParam) - wr.top};
      RECT c = clientRectIn(*w);
      if (PtInRect(&c, p)) return HTCLIENT;
      int bar;
      if (scrollBarHit(*w, p, &bar) >= 0 || bar == SB_VERT || bar == SB_HORZ) return bar == SB_VERT ? HTVSCROLL : HTHSCROLL;
      return HTBORDER;
    }
  }
  return 0;
}

// ---- placement ----------------------------------------------------------------------

BOOL ShowWindow(HWND hwnd, int cmd) {
  auto w = wndOf(hwnd);
  if (!w) return FALSE;
  bool was = (w->style & WS_VISIBLE) != 0;
  if (cmd == SW_HIDE) {
    if (!was) return FALSE;
    w->style &= ~WS_VISIBLE;
    SendMessage(hwnd, WM_SHOWWINDOW, FALSE, 0);
    if (w->surface && w->surface->xwin) x11Show(w->surface->xwin, false);
    // The style bit is already clear, so the parent repaints the area without this child in it.
    invalidateInParent(*w);
    queuePaint(hwnd, false);
    if (GetActiveWindow() == hwnd) SetActiveWindow(0);
    return TRUE;
  }
  int prevCmd = w->showCmd;
  if (cmd == SW_SHOWMAXIMIZED && prevCmd != SW_SHOWMAXIMIZED && !w->child()) {
    // Saved before MoveWindow overwrites rect; SW_RESTORE needs it. showCmd is also set ahead of
    // the move, so that the WM_SIZE sent on the way says maximized.
    w->normal = w->rect;
    int sw, sh;
    screenSize(&sw, &sh);
    w->showCmd = SW_SHOWMAXIMIZED;
    MoveWindow(hwnd, 0, 0, sw, sh, TRUE);
  } else if ((cmd == SW_RESTORE || cmd == SW_SHOWNORMAL) && prevCmd == SW_SHOWMAXIMIZED) {
    w->showCmd = SW_SHOWNORMAL;
    RECT n = w->normal;
    MoveWindow(hwnd, n.left, n.top, widthOf(n), heightOf(n), TRUE);
  } else if (cmd == SW_MINIMIZE || cmd == SW_SHOWMINIMIZED || cmd == SW_SHOWMINNOACTIVE) {
    // Minimizing just records the state; the rectangle stays as it was.
    w->showCmd = SW_SHOWMINIMIZED;
  } else if (cmd == SW_RESTORE || cmd == SW_SHOWNORMAL) {
    w->showCmd = SW_SHOWNORMAL;
  }
  if (!was) {
    // Set before invalidateAll below, which queues a paint for visible windows alone.
    w->style |= WS_VISIBLE;
    SendMessage(hwnd, WM_SHOWWINDOW, TRUE, 0);
    if (!w->child()) {
      ensureSurface(*w);
      // The display's window is created the first time a top-level window is shown, and used again
      // after hiding.
      if (x11Active() && !w->surface->xwin)
        w->surface->xwin = x11CreateWindow(hwnd, w->rect, titleOf(hwnd), (w->exStyle & WS_EX_TOPMOST) != 0);
      if (w->surface->xwin) {
        MINMAXINFO mm = trackLimits(hwnd, *w);
        x11SizeLimits(w->surface->xwin, w->rect, mm.ptMinTrackSize, mm.ptMaxTrackSize);
        // An icon set before the display's window existed was only stored, so it is handed over
        // now.
        if (w->icons[1]) x11Icon(w->surface->xwin, iconPicture(w->icons[1]));
        x11Show(w->surface->xwin, true);
      }
    }
    invalidateAll(*w);
    // Children marked visible under a hidden parent had no paint queued, because visibleChain
    // failed for them.
    for (HWND c : w->children)
      if (auto cw = wndOf(c); cw && (cw->style & WS_VISIBLE)) invalidateAll(*cw);
  }
  bool activate = !w->child() && cmd != SW_SHOWNOACTIVATE && cmd != SW_SHOWNA && cmd != SW_SHOWMINNOACTIVE &&
                  !(w->exStyle & WS_EX_NOACTIVATE);
  if (activate) SetActiveWindow(hwnd);
  return was;
}

BOOL IsWindowVisible(HWND hwnd) { return visibleChain(hwnd); }
BOOL IsIconic(HWND hwnd) {
  auto w = wndOf(hwnd);
  return w && w->showCmd == SW_SHOWMINIMIZED;
}
BOOL IsZoomed(HWND hwnd) {
  auto w = wndOf(hwnd);
  return w && w->showCmd == SW_SHOWMAXIMIZED;
}

// The one place where callers change position, size and order: the work goes from limits and
// z-order to the stored rect and surface, then to messages and repainting. MoveWindow,
// BringWindowToTop and SetWindowPlacement pass through it.
BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
  auto w = wndOf(hwnd);
  if (!w) return FALSE;
  RECT old = w->rect;
  RECT r = old;
  // The move comes first because the new right and bottom are counted from the new left and top.
  if (!(flags & SWP_NOMOVE)) r = RECT{x, y, x + widthOf(r), y + heightOf(r)};
  if (!(flags & SWP_NOSIZE)) {
    if (!w->child()) {
      // Top-level windows are held to the limits their procedure gives; children take the size
      // asked for, down to 0.
      MINMAXINFO mm = trackLimits(hwnd, *w);
      cx = std::clamp<int>(cx, mm.ptMinTrackSize.x, mm.ptMaxTrackSize.x);
      cy = std::clamp<int>(cy, mm.ptMinTrackSize.y, mm.ptMaxTrackSize.y);
    }
    r.right = r.left + std::max(0, cx);
    r.bottom = r.top + std::max(0, cy);
  }
  if (!(flags & SWP_NOZORDER)) {
    if (after == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
    else if (after == HWND_NOTOPMOST) w->exStyle &= ~WS_EX_TOPMOST;
    if (w->child()) {
      if (auto p = wndOf(w->parent)) {
        std::erase(p->children, hwnd);
        // The front of the list is the bottom of the z-order and the back is the top.
        if (after == HWND_BOTTOM) p->children.insert(p->children.begin(), hwnd);
        else p->children.push_back(hwnd);
      }
    }
  }
  bool moved = r.left != old.left || r.top != old.top;
  bool sized = widthOf(r) != widthOf(old) || heightOf(r) != heightOf(old);
  if (moved || sized) {
    // The parent must repaint the place that is being left, so this uses the old rect, before the
    // next step replaces it.
    if (w->child() && (w->style & WS_VISIBLE)) invalidateInParent(*w);
    w->rect = r;
    if (!w->child() && w->surface) {
      // The image is brought to the new size before the display's window is, and before any
      // handler can draw.
      ensureSurface(*w);
      if (w->surface->xwin) x11Move(w->surface->xwin, r);
    }
    sendSizeMove(hwnd, *w);
    if (!(flags & SWP_NOREDRAW)) {
      invalidateAll(*w);
      for (HWND c : w->children)
        if (auto cw = wndOf(c); cw && (cw->style & WS_VISIBLE)) invalidateAll(*cw);
    }
  }
  if (flags & SWP_FRAMECHANGED) invalidateAll(*w);
  if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
  // Sent on each call, even if nothing moved. lParam is 0, so a handler gets no WINDOWPOS to read.
  SendMessage(hwnd, WM_WINDOWPOSCHANGED, 0, 0);
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int w, int h, BOOL repaint) {
  return SetWindowPos(hwnd, 0, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

// A top-level rect is already in screen coordinates. A child's is in the parent's client
// coordinates and is shifted by ClientToScreen, which calls back here for the parent and so climbs
// to the top. A child at (10,10) in a window at (100,50) with a 1 pixel border starts at (111,61).
BOOL GetWindowRect(HWND hwnd, RECT* rc) {
  auto w = wndOf(hwnd);
  if (!w || !rc) return FALSE;
  if (!w->child()) {
    *rc = w->rect;
    return TRUE;
  }
  POINT o{0, 0};
  ClientToScreen(w->parent, &o);
  *rc = w->rect;
  OffsetRect(rc, o.x, o.y);
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rc) {
  auto w = wndOf(hwnd);
  if (!w || !rc) return FALSE;
  RECT c = clientRectIn(*w);
  *rc = RECT{0, 0, widthOf(c), heightOf(c)};
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* pt) {
  auto w = wndOf(hwnd);
  RECT wr;
  if (!w || !pt || !GetWindowRect(hwnd, &wr)) return FALSE;
  RECT c = clientRectIn(*w);
  pt->x += wr.left + c.left;
  pt->y += wr.top + c.top;
  return TRUE;
}

// Subtracts the screen position of the client corner. On failure the point is left as it was.
BOOL ScreenToClient(HWND hwnd, POINT* pt) {
  POINT o{0, 0};
  if (!pt || !ClientToScreen(hwnd, &o)) return FALSE;
  pt->x -= o.x;
  pt->y -= o.y;
  return TRUE;
}

// Handle 0 stands for the screen. One offset serves for all points: from a client corner at
// (100,50) to one at (30,20) each point gains (70,30), and the same offset is returned with x in
// the low half.
int MapWindowPoints(HWND from, HWND to, POINT* pts, UINT count) {
  POINT a{0, 0}, b{0, 0};
  if (from) ClientToScreen(from, &a);
  if (to) ClientToScreen(to, &b);
  for (UINT i = 0; i < count; ++i) {
    pts[i].x += a.x - b.x;
    pts[i].y += a.y - b.y;
  }
  return MAKELPARAM(a.x - b.x, a.y - b.y);
}

// The reverse of clientRectIn: grows a wanted client area to the window that holds it. With
// WS_BORDER, {0,0,100,50} becomes {-1,-1,101,51}. The menu flag is ignored.
BOOL AdjustWindowRectEx(RECT* rc, DWORD style, BOOL, DWORD exStyle) {
  if (!rc) return FALSE;
  // A throwaway Wnd that lets borderOf read the styles; it has no handle and is in no list.
  Wnd w;
  w.style = style;
  w.exStyle = exStyle;
  int b = borderOf(w);
  InflateRect(rc, b, b);
  if (style & WS_VSCROLL) rc->right += kScrollBarSize;
  if (style & WS_HSCROLL) rc->bottom += kScrollBarSize;
  return TRUE;
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* wp) {
  auto w = wndOf(hwnd);
  if (!w || !wp) return FALSE;
  wp->showCmd = static_cast<UINT>(w->showCmd);
  // While maximized, rect covers the screen, so the rectangle saved by ShowWindow is given
  // instead.
  wp->rcNormalPosition = w->showCmd == SW_SHOWMAXIMIZED ? w->normal : w->rect;
  return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* wp) {
  auto w = wndOf(hwnd);
  if (!w || !wp) return FALSE;
  const RECT& n = wp->rcNormalPosition;
  w->normal = n;
  // Moved first, then shown: if the window is to be maximized, ShowWindow saves the rectangle set
  // here as the one to restore.
  MoveWindow(hwnd, n.left, n.top, widthOf(n), heightOf(n), TRUE);
  ShowWindow(hwnd, static_cast<int>(wp->showCmd));
  return TRUE;
}

BOOL SetWindowTextA(HWND hwnd, const char* text) {
  auto w = wndOf(hwnd);
  if (!w) return FALSE;
  setTitle(hwnd, text ? text : "");
  if (w->surface && w->surface->xwin) x11Title(w->surface->xwin, text ? text : "");
  return TRUE;
}

int GetWindowTextA(HWND hwnd, char* buf, int size) {
  if (!buf || size <= 0) return 0;
  std::string t = titleOf(hwnd);
  // size includes the terminator, so at most size - 1 characters are copied; a longer title is
  // cut.
  int n = std::min(static_cast<int>(t.size()), size - 1);
  std::memcpy(buf, t.data(), n);
  buf[n] = 0;
  return n;
}

int GetWindowTextLengthA(HWND hwnd) { return static_cast<int>(titleOf(hwnd).size()); }

// Returns whether the window was disabled before the call, not whether the call succeeded.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
  auto w = wndOf(hwnd);
  if (!w) return FALSE;
  bool wasDisabled = (w->style & WS_DISABLED) != 0;
  if (enable) w->style &= ~WS_DISABLED;
  else w->style |= WS_DISABLED;
  // No change, so no WM_ENABLE is sent.
  if (wasDisabled == !enable) return wasDisabled;
  // A disabled window must not go on receiving keys.
  if (!enable && GetFocus() == hwnd) SetFocus(0);
  SendMessage(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
  auto w = wndOf(hwnd);
  return w && !(w->style & WS_DISABLED);
}

int GetDlgCtrlID(HWND hwnd) {
  auto w = wndOf(hwnd);
  return w ? w->id : 0;
}

// Looks at direct children alone. If several share an id, the lowest in the z-order is found, as
// the list starts at the bottom.
HWND GetDlgItem(HWND parent, int id) {
  auto w = wndOf(parent);
  if (!w) return 0;
  for (HWND c : w->children)
    if (auto cw = wndOf(c); cw && cw->id == id) return c;
  return 0;
}

HWND GetWindow(HWND hwnd, UINT cmd) {
  auto w = wndOf(hwnd);
  if (!w) return 0;
  if (cmd == GW_CHILD) return w->children.empty() ? 0 : w->children.back();
  // For a window that is not a child, the parent field holds its owner.
  if (cmd == GW_OWNER) return w->child() ? 0 : w->parent;
  auto p = w->child() ? wndOf(w->parent) : nullptr;
  if (!p) return 0;
  // Sibling order from the top of the z-order down.
  std::vector<HWND> order(p->children.rbegin(), p->children.rend());
  auto it = std::find(order.begin(), order.end(), hwnd);
  switch (cmd) {
    case GW_HWNDFIRST: return order.front();
    case GW_HWNDLAST: return order.back();
    case GW_HWNDNEXT: return it != order.end() && it + 1 != order.end() ? *(it + 1) : 0;
    case GW_HWNDPREV: return it != order.end() && it != order.begin() ? *(it - 1) : 0;
  }
  return 0;
}

// True at any depth below parent, but not for parent itself. The walk ends at a top-level window,
// so an owned window does not count as a child of its owner.
BOOL IsChild(HWND parent, HWND hwnd) {
  for (int depth = 0; hwnd && depth < 64; ++depth) {
    auto w = wndOf(hwnd);
    if (!w || !w->child()) return FALSE;
    if (w->parent == parent) return TRUE;
    hwnd = w->parent;
  }
  return FALSE;
}

// The screen has no window of its own; 0 fits MapWindowPoints, which takes it to mean screen
// coordinates.
HWND GetDesktopWindow() { return 0; }

HWND WindowFromPoint(POINT pt) {
  // The active window first: it is above the others.
  std::vector<HWND> tops = topLevelWindows();
  HWND active = GetActiveWindow();
  // The stable form keeps the other windows in the order they came.
  std::stable_partition(tops.begin(), tops.end(), [&](HWND h) { return h == active; });
  for (HWND t : tops) {
    auto w = wndOf(t);
    if (!w || !(w->style & WS_VISIBLE) || !PtInRect(&w->rect, pt)) continue;
    // hitTest wants the point from the window's corner, which is also the corner of its surface.
    return hitTest(t, POINT{pt.x - w->rect.left, pt.y - w->rect.top}, nullptr);
  }
  return 0;
}

// Unlike hitTest this goes down one level and also finds disabled children. pt is in client
// coordinates; the parent is the answer where no child lies, and 0 outside the client area.
HWND ChildWindowFromPoint(HWND parent, POINT pt) {
  auto w = wndOf(parent);
  if (!w) return 0;
  for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
    auto c = wndOf(*it);
    if (c && (c->style & WS_VISIBLE) && PtInRect(&c->rect, pt)) return *it;
  }
  RECT cr;
  GetClientRect(parent, &cr);
  return PtInRect(&cr, pt) ? parent : 0;
}

// ---- painting ------------------------------------------------------------------------

HDC GetDC(HWND hwnd) {
  HDC dc = rawDc(hwnd, true);
  if (dc) caretBeforePaint(hwnd);
  return dc;
}

HDC GetWindowDC(HWND hwnd) {
  HDC dc = rawDc(hwnd, false);
  if (dc) caretBeforePaint(hwnd);
  return dc;
}

// Like GetDC or, with DCX_WINDOW, GetWindowDC, with the chance to narrow the drawing area to a
// region.
HDC GetDCEx(HWND hwnd, HRGN clip, DWORD flags) {
  HDC dc = rawDc(hwnd, !(flags & DCX_WINDOW));
  if (!dc) return nullptr;
  if ((flags & DCX_INTERSECTRGN) && clip) {
    cairo_region_t* within = regionOf(clip);
    if (!within) {
      freeDc(dc);
      return nullptr;
    }
    // The region belongs to the caller, so a copy is shifted from DC to surface coordinates.
    // applyClip must follow, to put the changed baseClip into effect.
    cairo_region_t* moved = cairo_region_copy(within);
    cairo_region_translate(moved, dc->base.x, dc->base.y);
    cairo_region_intersect(dc->baseClip, moved);
    cairo_region_destroy(moved);
    applyClip(dc);
  }
  caretBeforePaint(hwnd);
  return dc;
}

// A DC of another kind or window is refused with 0 and left unfreed. The area is presented before
// the DC is freed, because it is read from the DC.
int ReleaseDC(HWND hwnd, HDC hdc) {
  if (!hdc || hdc->kind != DcKind::Window || hdc->hwnd != hwnd) return 0;
  presentDc(hdc);
  freeDc(hdc);
  caretAfterPaint(hwnd);
  return 1;
}

// Starts a paint: takes the window off the queue, draws a dirty frame, limits the DC to the update
// region and has the background erased. EndPaint must follow to show the result.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
  auto w = wndOf(hwnd);
  if (!w || !ps) return nullptr;
  // Taken off first, so that an invalidation made while painting queues a new paint and is not
  // lost.
  queuePaint(hwnd, false);
  if (w->frameDirty) drawNonClient(*w);
  HDC dc = rawDc(hwnd, true);
  if (!dc) return nullptr;
  caretBeforePaint(hwnd);
  RECT paint{};
  if (w->update) {
    cairo_rectangle_int_t e;
    cairo_region_get_extents(w->update, &e);
    paint = RECT{e.x, e.y, e.x + e.width, e.y + e.height};
    // Only the update region is drawn on.
    cairo_region_t* upd = cairo_region_copy(w->update);
    cairo_region_translate(upd, dc->base.x, dc->base.y);
    cairo_region_intersect(dc->baseClip, upd);
    cairo_region_destroy(upd);
    applyClip(dc);
    // The region is given up before WM_ERASEBKGND is sent; what is invalidated from then on
    // belongs to the next paint. With no update region the DC keeps the whole visible area and
    // rcPaint is empty.
    cairo_region_destroy(w->update);
    w->update = nullptr;
  }
  bool erase = w->erase;
  w->erase = false;
  ps->hdc = dc;
  ps->rcPaint = paint;
  // fErase is TRUE only if erasing was due and the window's procedure answered 0, which leaves the
  // background to the painter.
  ps->fErase = erase ? !SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) : FALSE;
  return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  if (!ps || !ps->hdc) return FALSE;
  // Held across ReleaseDC, because the children and their styles are read after it.
  auto w = wndOf(hwnd);
  ReleaseDC(hwnd, ps->hdc);
  if (!w) return TRUE;
  // Children drawn over by the parent paint again on top of it.
  if (!(w->style & WS_CLIPCHILDREN)) {
    for (HWND c : w->children) {
      auto cw = wndOf(c);
      if (!cw || !(cw->style & WS_VISIBLE)) continue;
      RECT overlap;
      if (IntersectRect(&overlap, &cw->rect, &ps->rcPaint)) invalidateAll(*cw);
    }
  }
  imeAfterPaint(hwnd);
  return TRUE;
}

// Null means the whole window: frame, client area and, unless WS_CLIPCHILDREN protects them, the
// visible children. With a rectangle the children are left to EndPaint, which repaints those that
// the painting touched.
BOOL InvalidateRect(HWND hwnd, const RECT* rc, BOOL erase) {
  auto w = wndOf(hwnd);
  if (!w) return FALSE;
  if (!rc) w->frameDirty = true;
  invalidateClient(*w, rc, erase);
  if (!rc)
    for (HWND c : w->children)
      if (auto cw = wndOf(c); cw && (cw->style & WS_VISIBLE) && !(w->style & WS_CLIPCHILDREN)) invalidateAll(*cw);
  return TRUE;
}

// The region is reduced to its bounding box, so more than the region itself may be painted.
BOOL InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase) {
  RECT box;
  if (!rgn) return InvalidateRect(hwnd, nullptr, erase);
  if (GetRgnBox(rgn, &box) == ERROR) return FALSE;
  return InvalidateRect(hwnd, &box, erase);
}

BOOL ValidateRect(HWND hwnd, const RECT* rc) {
  auto w = wndOf(hwnd);
  if (!w) return FALSE;
  if (w->update) {
    if (!rc) {
      cairo_region_destroy(w->update);
      w->update = nullptr;
    } else {
      cairo_rectangle_int_t r{rc->left, rc->top, widthOf(*rc), heightOf(*rc)};
      cairo_region_subtract_rectangle(w->update, &r);
      // An empty region must become null: GetUpdateRect and UpdateWindow take a non-null one to
      // mean that painting is due.
      if (cairo_region_is_empty(w->update)) {
        cairo_region_destroy(w->update);
        w->update = nullptr;
      }
    }
  }
  if (!w->update) queuePaint(hwnd, false);
  return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, RECT* rc, BOOL) {
  auto w = wndOf(hwnd);
  if (!w || !w->update) {
    if (rc) *rc = RECT{};
    return FALSE;
  }
  if (rc) {
    cairo_rectangle_int_t e;
    cairo_region_get_extents(w->update, &e);
    *rc = RECT{e.x, e.y, e.x + e.width, e.y + e.height};
  }
  return TRUE;
}

// Paints at once instead of waiting for the queue, parents before children so that the children
// end up on top.
BOOL UpdateWindow(HWND hwnd) {
  auto w = wndOf(hwnd);
  if (!w) return FALSE;
  if (w->update && visibleChain(hwnd)) SendMessage(hwnd, WM_PAINT, 0, 0);
  // A copy of the list, since a WM_PAINT handler may create or destroy children.
  for (HWND c : std::vector<HWND>(w->children)) UpdateWindow(c);
  return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rc, HRGN rgn, UINT flags) {
  auto w = wndOf(hwnd);
  if (!w) return FALSE;
  if (flags & RDW_INVALIDATE) {
    if (rgn) InvalidateRgn(hwnd, rgn, (flags & RDW_ERASE) != 0);
    else InvalidateRect(hwnd, rc, (flags & RDW_ERASE) != 0);
    if (flags & RDW_FRAME) w->frameDirty = true;
    // RDW_UPDATENOW is held back from the children so that everything is marked before anything
    // paints; the UpdateWindow below then reaches them all.
    if (flags & RDW_ALLCHILDREN)
      for (HWND c : w->children) RedrawWindow(c, nullptr, nullptr, flags & ~RDW_UPDATENOW);
  }
  if (flags & RDW_UPDATENOW) UpdateWindow(hwnd);
  return TRUE;
}

BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip) {
  HDC dc = GetDC(hwnd);
  if (!dc) return FALSE;
  RECT c;
  GetClientRect(hwnd, &c);
  RECT r = scroll ? *scroll : c;
  if (clip) IntersectRect(&r, &r, clip);
  // The pixels move within the window's own image. Moving {0,0,100,100} by dy -20 leaves
  // {0,80,100,100} to be painted again.
  BitBlt(dc, r.left + dx, r.top + dy, widthOf(r), heightOf(r), dc, r.left, r.top, SRCCOPY);
  ReleaseDC(hwnd, dc);
  // What was uncovered paints again.
  if (dx > 0) {
    RECT u{r.left, r.top, r.left + dx, r.bottom};
    InvalidateRect(hwnd, &u, TRUE);
  } else if (dx < 0) {
    RECT u{r.right + dx, r.top, r.right, r.bottom};
    InvalidateRect(hwnd, &u, TRUE);
  }
  if (dy > 0) {
    RECT u{r.left, r.top, r.right, r.top + dy};
    InvalidateRect(hwnd, &u, TRUE);
  } else if (dy < 0) {
    RECT u{r.left, r.bottom + dy, r.right, r.bottom};
    InvalidateRect(hwnd, &u, TRUE);
  }
  return TRUE;
}

// ---- scroll bars ------------------------------------------------------------------

namespace {

// Hands the Wnd out through w as well, because the pointer returned points into it and is valid
// only while the caller holds that reference. An unknown window or bar gives null.
ScrollBar* barOf(HWND hwnd, int bar, std::shared_ptr<Wnd>& w) {
  w = wndOf(hwnd);
  if (!w || (bar != SB_HORZ && bar != SB_VERT)) return nullptr;
  return &w->bars[bar];
}

// Draws the bar at once, together with the whole frame. For a hidden window nothing is drawn and
// the bar stays stale.
void redrawBar(Wnd& w, BOOL redraw) {
  if (redraw && visibleChain(w.hwnd)) drawNonClient(w);
}

}  // namespace

// Range, page and position are taken in that order because each is limited by the one before. It
// returns the position after limiting, which may differ from the one asked for.
int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* si, BOOL redraw) {
  std::shared_ptr<Wnd> w;
  ScrollBar* sb = barOf(hwnd, bar, w);
  if (!sb || !si) return 0;
  const ScrollBar before = *sb;
  if (si->fMask & SIF_RANGE) {
    sb->min = si->nMin;
    sb->max = std::max(si->nMin, si->nMax);
  }
  // The page can be at most the whole range: for 0 to 99 a page of 500 becomes 100.
  if (si->fMask & SIF_PAGE) sb->page = static_cast<int>(std::min<UINT>(si->nPage, static_cast<UINT>(sb->max - sb->min + 1)));
  if (si->fMask & SIF_POS) sb->pos = si->nPos;
  int maxPos = sb->max - std::max(sb->page - 1, 0);
  // Runs even when just the range or page changed, since that alone can put the old position out
  // of reach. For 0 to 99 with page 25, position 90 becomes 75.
  sb->pos = std::clamp(sb->pos, sb->min, std::max(sb->min, maxPos));
  // A bar that looks as it was last drawn is not drawn again.
  if (sb->min != before.min || sb->max != before.max || sb->page != before.page || sb->pos != before.pos)
    sb->stale = true;
  // stale outlives a call made without redraw, so a later call with redraw draws the bar even if
  // it changes nothing itself.
  if (sb->stale) redrawBar(*w, redraw);
  return sb->pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* si) {
  std::shared_ptr<Wnd> w;
  ScrollBar* sb = barOf(hwnd, bar, w);
  if (!sb || !si) return FALSE;
  if (si->fMask & SIF_RANGE) {
    si->nMin = sb->min;
    si->nMax = sb->max;
  }
  if (si->fMask & SIF_PAGE) si->nPage = static_cast<UINT>(sb->page);
  if (si->fMask & SIF_POS) si->nPos = sb->pos;
  if (si->fMask & SIF_TRACKPOS) si->nTrackPos = sb->track;
  return TRUE;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  std::shared_ptr<Wnd> w;
  ScrollBar* sb = barOf(hwnd, bar, w);
  if (!sb) return 0;
  // Read before SetScrollInfo changes it; the caller gets the former position, while SetScrollInfo
  // returns the new one.
  int old = sb->pos;
  SCROLLINFO si;
  si.fMask = SIF_POS;
  si.nPos = pos;
  SetScrollInfo(hwnd, bar, &si, redraw);
  return old;
}

int GetScrollPos(HWND hwnd, int bar) {
  std::shared_ptr<Wnd> w;
  ScrollBar* sb = barOf(hwnd, bar, w);
  return sb ? sb->pos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw) {
  SCROLLINFO si;
  si.fMask = SIF_RANGE;
  si.nMin = min;
  si.nMax = max;
  std::shared_ptr<Wnd> w;
  // SetScrollInfo returns a position, which cannot tell failure from 0, so window and bar are
  // checked here.
  if (!barOf(hwnd, bar, w)) return FALSE;
  SetScrollInfo(hwnd, bar, &si, redraw);
  return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, int* min, int* max) {
  std::shared_ptr<Wnd> w;
  ScrollBar* sb = barOf(hwnd, bar, w);
  if (!sb) return FALSE;
  if (min) *min = sb->min;
  if (max) *max = sb->max;
  return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
  auto w = wndOf(hwnd);
  if (!w) return FALSE;
  DWORD bits = bar == SB_VERT ? WS_VSCROLL : bar == SB_HORZ ? WS_HSCROLL : bar == SB_BOTH ? (WS_VSCROLL | WS_HSCROLL) : 0;
  DWORD before = w->style;
  if (show) w->style |= bits;
  else w->style &= ~bits;
  // A bar takes room from the client area, so the window is told its new size and painted whole.
  // An unknown bar value leaves the style as it was and does nothing.
  if (w->style != before) {
    sendSizeMove(hwnd, *w);
    invalidateAll(*w);
  }
  return TRUE;
}

// Fixed sizes apart from the screen's. SM_CYFULLSCREEN takes off the 19 pixels of a caption: 1024
// gives 1005. An index not listed gives 0.
int GetSystemMetrics(int index) {
  int w, h;
  switch (index) {
    case SM_CXSCREEN: screenSize(&w, &h); return w;
    case SM_CYSCREEN: screenSize(&w, &h); return h;
    case SM_CXFULLSCREEN: screenSize(&w, &h); return w;
    case SM_CYFULLSCREEN: screenSize(&w, &h); return h - 19;
    case SM_CXVSCROLL: case SM_CYHSCROLL: case SM_CYVSCROLL: case SM_CXHSCROLL:
    case SM_CYVTHUMB: case SM_CXHTHUMB: return kScrollBarSize;
    case SM_CYCAPTION: case SM_CYMENU: return 19;
    case SM_CXBORDER: case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME: case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME: case SM_CYFRAME: return 4;
    case SM_CXEDGE: case SM_CYEDGE: return 2;
    case SM_CXICON: case SM_CYICON: case SM_CXCURSOR: case SM_CYCURSOR: return 32;
    case SM_CXSMICON: case SM_CYSMICON: return 16;
    case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: return 4;
  }
  return 0;
}

// ---- snapshots ---------------------------------------------------------------------

namespace ui {

// Writes a window's picture to path as PNG. A window of this process is copied out of its
// top-level image; for any other, its own process is asked to write a file, which is then brought
// here.
bool snapshotPng(HWND hwnd, const std::string& path) {
  if (auto w = wndOf(hwnd)) {
    auto top = topWnd(hwnd);
    if (!top) return false;
    Surface& s = ensureSurface(*top);
    // Paired with the call below; the image must be copied between the two.
    detail::caretForPicture(true);
    POINT o = surfaceOrigin(*w);
    cairo_surface_t* img = newImage(widthOf(w->rect), heightOf(w->rect));
    cairo_t* cr = cairo_create(img);
    cairo_surface_flush(s.image);
    // The source is shifted back by the window's place on the surface, so a child at (6,6) lands
    // at (0,0) and its size cuts off the rest.
    cairo_set_source_surface(cr, s.image, -o.x, -o.y);
    // Copies the pixels as they are, alpha included, instead of blending them onto the new image.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    detail::caretForPicture(false);
    bool ok = writePngFile(img, path);
    cairo_surface_destroy(img);
    return ok;
  }
  if (!IsWindow(hwnd)) return false;
  // Another process draws its own window: it writes into the runtime folder.
  static std::atomic<long> seq{0};
  // The counter and the process id together keep the file names of separate requests apart.
  long n = ++seq;
  // SendMessage returns after the other process has handled the request, so the file is complete
  // when the copy starts. 0 means that it could not be written.
  if (!SendMessage(hwnd, RegisterWindowMessage(kSnapshotMessage), static_cast<WPARAM>(getpid()), n)) return false;
  char name[64];
  std::snprintf(name, sizeof name, "/%08x.%ld.%ld.png", hwnd, static_cast<long>(getpid()), n);
  std::string from = ipc::runtimeSub("snap") + name;
  std::error_code ec;
  // The copy goes to a .part file beside the target and is then renamed, so that nobody finds a
  // half-written picture at path.
  std::filesystem::copy_file(from, path + ".part", std::filesystem::copy_options::overwrite_existing, ec);
  std::filesystem::remove(from);
  if (ec) return false;
  std::filesystem::rename(path + ".part", path, ec);
  return !ec;
}

}  // namespace ui
