// The X11 backend: one connection per process, opened when the first window
// asks for it and DISPLAY names a display that answers (DISPLAY is read that
// once). A thread reads the events and posts them to the windows' threads,
// which do all drawing; top-level windows show their surface with XPutImage.
// A lost connection must not end the process inside Xlib: the I/O error
// handlers only mark it lost, and every window goes on headless.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/XShm.h>
#include <X11/keysym.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <vector>
#include <poll.h>

#include "platform/sjis.h"
#include "wnd_internal.h"
#include "x11_internal.h"

namespace ui::detail {
namespace {

// The state of the process's one X connection, reached through xs(). open() fills the connection
// fields and atoms once, before the event thread starts, and they are only read afterwards. The
// maps change at run time from several threads, so m is held for each access to them, while alive
// and shmFailed are atomic because Xlib's error callbacks set them on whichever thread happens to
// be inside Xlib.
struct XState {
  std::once_flag once;
  Display* dpy = nullptr;
  std::atomic<bool> alive{false};
  int screen = 0;
  Visual* visual = nullptr;
  GC gc = nullptr;
  Atom wmProtocols = 0, wmDelete = 0, netWmName = 0, utf8 = 0, netWmState = 0, netWmStateAbove = 0;
  std::mutex m;
  std::map<Window, HWND> windows;
  std::map<unsigned, Cursor> cursors;   // by font shape
  // MIT-SHM: pixels go through a shared segment per window instead of the
  // socket, when the server offers it and it works for us.
  int shmOpcode = 0;                      // the extension's major opcode; 0 none
  std::atomic<bool> shmFailed{false};     // an MIT-SHM request failed: socket only from now
  struct ShmImage {
    XShmSegmentInfo seg{};
    XImage* image = nullptr;
  };
  std::map<Window, ShmImage> shm;         // under m
};

// Allocated once and not deleted, because the detached event thread may still use it while the
// process runs its static destructors.
XState& xs() {
  static XState* s = new XState;
  return *s;
}

constexpr int kShmAttach = 1;   // MIT-SHM's ShmAttach request

// Xlib's default handler ends the process on a protocol error; returning from this one lets the
// program go on. Errors arrive later than the request that caused them, on a thread that is
// reading from the connection, so a failed attach is only noted in a flag here and shmImage reads
// it after an XSync.
int ignoreErrors(Display*, XErrorEvent* e) {
  // A segment the server cannot attach (it runs on another machine, say).
  if (xs().shmOpcode && e->request_code == xs().shmOpcode && e->minor_code == kShmAttach) xs().shmFailed.store(true);
  return 0;
}

int onIoError(Display*) {
  xs().alive.store(false);
  return 0;
}

// Xlib calls this once onIoError has returned. The default exit handler ends the process, so this
// one has to be installed and has to return.
void onIoErrorExit(Display*, void*) { xs().alive.store(false); }

// Maps a key symbol to a virtual key code, or 0 when there is none, which makes handle() try the
// key as text. The ranges rely on both sides being consecutive: XK_F5 is XK_F1 + 4 and gives VK_F1
// + 4. Letters of either case give the upper-case code.
unsigned vkOf(KeySym k) {
  if (k >= XK_a && k <= XK_z) return static_cast<unsigned>('A' + (k - XK_a));
  if (k >= XK_A && k <= XK_Z) return static_cast<unsigned>('A' + (k - XK_A));
  if (k >= XK_0 && k <= XK_9) return static_cast<unsigned>('0' + (k - XK_0));
  if (k >= XK_F1 && k <= XK_F12) return static_cast<unsigned>(VK_F1 + (k - XK_F1));
  if (k >= XK_KP_0 && k <= XK_KP_9) return static_cast<unsigned>(VK_NUMPAD0 + (k - XK_KP_0));
  switch (k) {
    case XK_BackSpace: return VK_BACK;
    case XK_Tab: case XK_ISO_Left_Tab: return VK_TAB;
    case XK_Return: case XK_KP_Enter: return VK_RETURN;
    case XK_Escape: return VK_ESCAPE;
    case XK_space: return VK_SPACE;
    case XK_Prior: return VK_PRIOR;
    case XK_Next: return VK_NEXT;
    case XK_End: return VK_END;
    case XK_Home: return VK_HOME;
    case XK_Left: return VK_LEFT;
    case XK_Up: return VK_UP;
    case XK_Right: return VK_RIGHT;
    case XK_Down: return VK_DOWN;
    case XK_Insert: return VK_INSERT;
    case XK_Delete: return VK_DELETE;
    // Left and right Shift and Control keep codes of their own, while both Alt and both Meta keys
    // share VK_MENU.
    case XK_Shift_L: return 0xA0;
    case XK_Shift_R: return 0xA1;
    case XK_Control_L: return 0xA2;
    case XK_Control_R: return 0xA3;
    case XK_Alt_L: case XK_Alt_R: case XK_Meta_L: case XK_Meta_R: return VK_MENU;
    case XK_Caps_Lock: return VK_CAPITAL;
    case XK_Num_Lock: return VK_NUMLOCK;
    case XK_Pause: return VK_PAUSE;
    case XK_Henkan: return VK_CONVERT;
    case XK_Muhenkan: return VK_NONCONVERT;
    case XK_Zenkaku_Hankaku: case XK_Kanji: return VK_KANJI;
    case XK_Hiragana_Katakana: return VK_KANA;
    case XK_semicolon: return VK_OEM_1;
    case XK_equal: return VK_OEM_PLUS;
    case XK_comma: return VK_OEM_COMMA;
    case XK_minus: return VK_OEM_MINUS;
    case XK_period: return VK_OEM_PERIOD;
    case XK_slash: return VK_OEM_2;
    case XK_grave: return VK_OEM_3;
    case XK_bracketleft: return VK_OEM_4;
    case XK_backslash: return VK_OEM_5;
    case XK_bracketright: return VK_OEM_6;
    case XK_apostrophe: return VK_OEM_7;
    case XK_KP_Multiply: return VK_MULTIPLY;
    case XK_KP_Add: return VK_ADD;
    case XK_KP_Subtract: return VK_SUBTRACT;
    case XK_KP_Decimal: return VK_DECIMAL;
    case XK_KP_Divide: return VK_DIVIDE;
  }
  return 0;
}

// Returns 0 for a window that is not ours or was already taken out by x11Destroy, so events still
// queued for a destroyed window are dropped.
HWND hwndOf(Window w) {
  std::lock_guard<std::mutex> g(xs().m);
  auto it = xs().windows.find(w);
  return it == xs().windows.end() ? 0 : it->second;
}

// Buttons beyond the first three give 0, and handle() posts nothing for them.
unsigned buttonMsg(unsigned button, bool down) {
  switch (button) {
    case Button1: return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    case Button2: return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    case Button3: return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
  }
  return 0;
}

bool ready();

}  // namespace

// Turns a region into the rectangles to send. For bounds of 100 x 100, parts of 100 x 40 and 50 x
// 60 cover 7000 pixels; 28000 is below 30000, so they stay two. With 60 x 60 as the second part
// the area is 7600, 30400 passes the limit and the bounds go as one. An empty region also meets
// the test and yields one rectangle of zero size.
std::vector<RECT> putRects(const cairo_region_t* region) {
  std::vector<RECT> out;
  cairo_rectangle_int_t e;
  cairo_region_get_extents(region, &e);
  const int n = cairo_region_num_rectangles(region);
  long area = 0;
  for (int i = 0; i < n; ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(region, i, &r);
    area += static_cast<long>(r.width) * r.height;
    out.push_back(RECT{r.x, r.y, r.x + r.width, r.y + r.height});
  }
  // A region cut into many bands, or one that fills most of its bounds,
  // goes as its bounds: one request costs more than a few pixels.
  if (n > kPutRectsMax || area * 4 >= static_cast<long>(e.width) * e.height * 3)
    out.assign(1, RECT{e.x, e.y, e.x + e.width, e.y + e.height});
  return out;
}

// ---- drops from other X clients (XDND) ----------------------------------------------

struct XDropPending {
  Window source = 0;
  Window target = 0;
  POINT at{0, 0};
  std::vector<ui::XDropOffer> offers;
};

namespace {

// The limit for one fetched type, in bytes: 4194304. XGetWindowProperty counts in units of four
// bytes, hence the division by 4 where it is used.
constexpr std::size_t kDropTypeCap = 4u << 20;

// The drag and drop state of the event thread. The atoms are set by dndInit before that thread
// starts, so x11FinishDrop may read them from a UI thread; the other fields belong to the event
// thread alone.
struct Dnd {
  Atom aware = 0, enter = 0, position = 0, status = 0, leave = 0, drop = 0, finished = 0, selection = 0,
       typeList = 0, actionCopy = 0, property = 0, incr = 0;
  // The drag in progress (one at a time).
  Window source = 0, target = 0;
  std::vector<Atom> offered;     // what the source offers, in its order
  std::vector<Atom> wanted;      // what is still to be fetched at the drop
  Time time = CurrentTime;
  POINT at{0, 0};
  // Owned here while its types are being fetched; requestNext gives it away with the posted
  // message.
  XDropPending* fetching = nullptr;
};

Dnd& dnd() {
  static Dnd* d = new Dnd;
  return *d;
}

std::atomic<ui::XDropHandler> g_dropHandler{nullptr};
std::atomic<long> g_puts{0};

void dndInit(Display* dpy) {
  Dnd& d = dnd();
  d.aware = XInternAtom(dpy, "XdndAware", False);
  d.enter = XInternAtom(dpy, "XdndEnter", False);
  d.position = XInternAtom(dpy, "XdndPosition", False);
  d.status = XInternAtom(dpy, "XdndStatus", False);
  d.leave = XInternAtom(dpy, "XdndLeave", False);
  d.drop = XInternAtom(dpy, "XdndDrop", False);
  d.finished = XInternAtom(dpy, "XdndFinished", False);
  d.selection = XInternAtom(dpy, "XdndSelection", False);
  d.typeList = XInternAtom(dpy, "XdndTypeList", False);
  d.actionCopy = XInternAtom(dpy, "XdndActionCopy", False);
  d.property = XInternAtom(dpy, "WELM_XDND_DATA", False);
  d.incr = XInternAtom(dpy, "INCR", False);
}

// Sends a client message to the drag's source, with our target window in the first slot as XDND
// expects. It reads dnd().target, so it is for the drag in progress; x11FinishDrop builds its own
// message because a new drag may have replaced that target by then.
void sendToSource(Window source, Atom type, long l1, long l2, long l3, long l4) {
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.display = xs().dpy;
  ev.xclient.window = source;
  ev.xclient.message_type = type;
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(dnd().target);
  ev.xclient.data.l[1] = l1;
  ev.xclient.data.l[2] = l2;
  ev.xclient.data.l[3] = l3;
  ev.xclient.data.l[4] = l4;
  XSendEvent(xs().dpy, source, False, NoEventMask, &ev);
  XFlush(xs().dpy);
}

// The types the handler can use, in the order it prefers them, among those offered.
std::vector<Atom> wantedTypes(Display* dpy, const std::vector<Atom>& offered) {
  static const char* const kTypes[] = {"text/uri-list", "text/x-moz-url", "text/plain;charset=utf-8", "UTF8_STRING",
                                       "text/plain"};
  std::vector<Atom> out;
  for (const char* t : kTypes) {
    Atom a = XInternAtom(dpy, t, False);
    if (std::find(offered.begin(), offered.end(), a) != offered.end()) out.push_back(a);
  }
  return out;
}

// One step of the fetch. It asks for the first wanted type, the answer comes back as a
// SelectionNotify to takeDropData, and that calls here again until the list is empty. One request
// runs at a time because all of them are answered in the same property.
void requestNext() {
  Dnd& d = dnd();
  if (!d.fetching) return;
  if (d.wanted.empty()) {
    // Everything fetched: the UI thread delivers it and answers the source.
    XDropPending* p = d.fetching;
    d.fetching = nullptr;
    HWND h = hwndOf(p->target);
    // A successful post hands p to the window's thread, which ends it through x11FinishDrop. If
    // the window is gone or the post fails, p is still ours, so the source is told no and p is
    // freed here.
    if (!h || !PostMessage(h, kMsgXDrop, 0, reinterpret_cast<LPARAM>(p))) x11FinishDrop(p, false);
    return;
  }
  XConvertSelection(xs().dpy, d.selection, d.wanted.front(), d.property, d.target, d.time);
  XFlush(xs().dpy);
}

void takeDropData(const XSelectionEvent& ev) {
  Dnd& d = dnd();
  // An answer with no fetch under way has nowhere to go and is ignored.
  if (!d.fetching || d.wanted.empty()) return;
  Atom want = d.wanted.front();
  // The type is taken off before its data is looked at, so one that fails or is refused is skipped
  // and the fetch moves on to the next.
  d.wanted.erase(d.wanted.begin());
  if (ev.property != None) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // True asks for the property to be deleted once it has been read to its end, which clears it
    // for the next type.
    if (XGetWindowProperty(xs().dpy, d.target, d.property, 0, static_cast<long>(kDropTypeCap / 4), True,
                           AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
        data) {
      // Incremental transfers are not taken; what passes the cap is cut.
      if (type != d.incr && format == 8) {
        char* name = XGetAtomName(xs().dpy, want);
        d.fetching->offers.push_back({name ? name : "", std::string(reinterpret_cast<char*>(data), count)});
        if (name) XFree(name);
      }
      XFree(data);
    }
  }
  requestNext();
}

// A drag's messages to one of our windows; true when the event was one.
bool handleDnd(XEvent& ev) {
  Dnd& d = dnd();
  if (ev.type == SelectionNotify && ev.xselection.selection == d.selection) {
    takeDropData(ev.xselection);
    return true;
  }
  if (ev.type != ClientMessage) return false;
  const XClientMessageEvent& m = ev.xclient;
  Atom t = m.message_type;
  if (t != d.enter && t != d.position && t != d.leave && t != d.drop) return false;
  // In each of these four messages the first slot holds the source's window.
  Window source = static_cast<Window>(m.data.l[0]);
  if (t == d.enter) {
    d.source = source;
    d.target = m.window;
    d.offered.clear();
    if (m.data.l[1] & 1) {
      // More than three types: the source's list.
      Atom type = None;
      int format = 0;
      unsigned long count = 0, after = 0;
      unsigned char* data = nullptr;
      if (XGetWindowProperty(xs().dpy, source, d.typeList, 0, 1024, False, XA_ATOM, &type, &format, &count, &after,
                             &data) == Success && data) {
        // Xlib hands format 32 data over as an array of longs, which are eight bytes wide on
        // 64-bit Linux, so the items must not be read as 32-bit integers.
        const auto* atoms = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long i = 0; i < count; ++i) d.offered.push_back(static_cast<Atom>(atoms[i]));
        XFree(data);
      }
    } else {
      // Up to three types travel in the message itself, in slots 2 to 4; an unused slot is 0.
      for (int i = 2; i < 5; ++i)
        if (m.data.l[i]) d.offered.push_back(static_cast<Atom>(m.data.l[i]));
    }
    return true;
  }
  // Still returns true, so that handle() does not go on to treat a stray drag message as one of
  // its own. A leave or a drop sets source to 0, after which late messages of that drag end here
  // too.
  if (source != d.source || m.window != d.target) return true;   // not the drag we know
  if (t == d.position) {
    // The pointer's place on the root window is packed as x in the high and y in the low 16 bits:
    // 0x012C00C8 is 300, 200. For a window whose inside starts at 100, 50 the translation below
    // gives 200, 150.
    int rx = static_cast<int>((m.data.l[2] >> 16) & 0xFFFF), ry = static_cast<int>(m.data.l[2] & 0xFFFF);
    int wx = 0, wy = 0;
    Window child;
    XTranslateCoordinates(xs().dpy, RootWindow(xs().dpy, xs().screen), d.target, rx, ry, &wx, &wy, &child);
    d.at = POINT{wx, wy};
    d.time = static_cast<Time>(m.data.l[3]);
    // Decided anew for each position message, since the handler can be set or removed during a
    // drag. The source has to be answered in either case.
    bool take = g_dropHandler.load() && !wantedTypes(xs().dpy, d.offered).empty();
    sendToSource(source, d.status, take ? 1 : 0, 0, 0, take ? static_cast<long>(d.actionCopy) : 0);
    return true;
  }
  if (t == d.leave) {
    d.source = 0;
    return true;
  }
  // The drop: fetch the wanted types one after another.
  if (m.data.l[2]) d.time = static_cast<Time>(m.data.l[2]);
  d.wanted = wantedTypes(xs().dpy, d.offered);
  delete d.fetching;
  d.fetching = new XDropPending;
  d.fetching->source = source;
  d.fetching->target = d.target;
  d.fetching->at = d.at;
  // The drag is over, but target stays, because requestNext still converts the selection into that
  // window.
  d.source = 0;
  if (!g_dropHandler.load() || d.wanted.empty()) {
    XDropPending* p = d.fetching;
    d.fetching = nullptr;
    x11FinishDrop(p, false);
    return true;
  }
  requestNext();
  return true;
}

}  // namespace

// Ends a drop: tells the source the outcome and frees the record, which must not be used
// afterwards. The record is freed even when the connection is lost and no answer can be sent. Both
// windows come from the record, since dnd() may already describe another drag.
void x11FinishDrop(XDropPending* drop, bool accepted) {
  if (!drop) return;
  if (ready()) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.display = xs().dpy;
    ev.xclient.window = drop->source;
    ev.xclient.message_type = dnd().finished;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(drop->target);
    ev.xclient.data.l[1] = accepted ? 1 : 0;
    ev.xclient.data.l[2] = accepted ? static_cast<long>(dnd().actionCopy) : 0;
    XSendEvent(xs().dpy, drop->source, False, NoEventMask, &ev);
    XFlush(xs().dpy);
  }
  delete drop;
}

// Runs the handler on the fetched data. Whether it accepts, refuses or has been removed since the
// drop, the source gets its answer and drop is gone on return.
bool x11DeliverDrop(HWND top, XDropPending* drop) {
  ui::XDropHandler h = g_dropHandler.load();
  bool taken = h && drop && h(top, drop->at, drop->offers);
  x11FinishDrop(drop, taken);
  return taken;
}

namespace {

// Turns one X event into a posted message, on the event thread. Selection and drag events are
// tried first, as they are not input for a window; the rest needs a window of ours.
void handle(XEvent& ev) {
  if (x11HandleSelection(ev)) return;
  if (handleDnd(ev)) return;
  HWND h = hwndOf(ev.xany.window);
  if (!h) return;
  switch (ev.type) {
    case Expose:
      // The server sends a series of exposed rectangles with a falling count; waiting for 0 gives
      // one present for the whole series.
      if (ev.xexpose.count == 0) PostMessage(h, kMsgPresent, 0, 0);
      break;
    case ConfigureNotify:
      PostMessage(h, kMsgXResized, 0, MAKELPARAM(ev.xconfigure.width, ev.xconfigure.height));
      break;
    case ButtonPress:
    case ButtonRelease: {
      unsigned msg = buttonMsg(ev.xbutton.button, ev.type == ButtonPress);
      // The mouse message travels in the high 16 bits of wParam and the position in lParam, x low
      // and y high.
      if (msg) PostMessage(h, kMsgXMouse, static_cast<WPARAM>(msg) << 16, MAKELPARAM(ev.xbutton.x, ev.xbutton.y));
      break;
    }
    case MotionNotify:
      PostMessage(h, kMsgXMouse, static_cast<WPARAM>(WM_MOUSEMOVE) << 16, MAKELPARAM(ev.xmotion.x, ev.xmotion.y));
      break;
    case KeyPress:
    case KeyRelease: {
      // Index 0 is the symbol without modifiers, so a key has the same code whether or not Shift
      // is held, and its release matches its press.
      KeySym k = XLookupKeysym(&ev.xkey, 0);
      unsigned vk = vkOf(k);
      if (vk) {
        // Bit 16 tells a press from a release: the A key posts 0x10041 when pressed and 0x41 when
        // let go.
        PostMessage(h, kMsgXKey, vk | (ev.type == KeyPress ? 1u << 16 : 0), 0);
      } else if (ev.type == KeyPress) {
        // A key of another layout: its character, as Shift-JIS bytes.
        char buf[16];
        KeySym sym;
        int n = XLookupString(&ev.xkey, buf, sizeof buf - 1, &sym, nullptr);
        std::string sj = plat::toSjis(std::string_view(buf, n > 0 ? n : 0));
        if (!sj.empty() && sj.size() <= 4) {
          WPARAM bytes = 0;
          // The first byte goes lowest: 0x82 0xA0 becomes 0xA082 with a length of 2. The cast to
          // unsigned char keeps bytes above 0x7F from being sign-extended over the others.
          for (std::size_t i = 0; i < sj.size(); ++i) bytes |= static_cast<WPARAM>(static_cast<unsigned char>(sj[i])) << (8 * i);
          PostMessage(h, kMsgXText, bytes, static_cast<LPARAM>(sj.size()));
        }
      }
      break;
    }
    case ClientMessage:
      // The window manager only asks; the window stays until its own thread acts on the close
      // command.
      if (static_cast<Atom>(ev.xclient.data.l[0]) == xs().wmDelete) PostMessage(h, WM_SYSCOMMAND, SC_CLOSE, 0);
      break;
  }
}

void eventLoop() {
  XState& s = xs();
  // XNextEvent is only called with an event queued: after a lost connection
  // Xlib returns from a blocking read without one.
  int fd = ConnectionNumber(s.dpy);
  while (s.alive.load()) {
    while (s.alive.load() && XPending(s.dpy) > 0) {
      XEvent ev;
      XNextEvent(s.dpy, &ev);
      handle(ev);
    }
    if (!s.alive.load()) break;
    // Other threads' round trips can read events off the socket into Xlib's queue, where poll does
    // not see them. The 200 ms limit bounds how long such an event waits before XPending is asked
    // again, and also how long a loss noticed elsewhere goes unseen here.
    pollfd p{fd, POLLIN, 0};
    ::poll(&p, 1, 200);
    if (p.revents & (POLLHUP | POLLERR)) XPending(s.dpy);   // lets Xlib notice the loss
  }
}

// Runs once, through ready(). Each early return leaves alive false, so the process stays headless
// from then on.
void open() {
  XState& s = xs();
  const char* d = std::getenv("DISPLAY");
  if (!d || !*d) return;
  // Must come before the other Xlib calls, because the event thread and the windows' threads share
  // the connection.
  XInitThreads();
  XSetErrorHandler(ignoreErrors);
  XSetIOErrorHandler(onIoError);
  Display* dpy = XOpenDisplay(d);
  if (!dpy) return;
  XSetIOErrorExitHandler(dpy, onIoErrorExit, nullptr);
  int scr = DefaultScreen(dpy);
  Visual* v = DefaultVisual(dpy, scr);
  // Surfaces are 32-bit xRGB: the display must take them as they are.
  if (DefaultDepth(dpy, scr) != 24 || v->red_mask != 0xFF0000 || v->green_mask != 0xFF00 || v->blue_mask != 0xFF) {
    XCloseDisplay(dpy);
    return;
  }
  s.dpy = dpy;
  s.screen = scr;
  s.visual = v;
  s.gc = XCreateGC(dpy, RootWindow(dpy, scr), 0, nullptr);
  s.wmProtocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
  s.wmDelete = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
  s.netWmName = XInternAtom(dpy, "_NET_WM_NAME", False);
  s.utf8 = XInternAtom(dpy, "UTF8_STRING", False);
  s.netWmState = XInternAtom(dpy, "_NET_WM_STATE", False);
  s.netWmStateAbove = XInternAtom(dpy, "_NET_WM_STATE_ABOVE", False);
  // A display without MIT-SHM gets the pixels through the socket.
  int opcode = 0, event = 0, error = 0;
  // The second query is for the major opcode, by which ignoreErrors tells an MIT-SHM error from
  // others.
  if (XShmQueryExtension(dpy) && XQueryExtension(dpy, "MIT-SHM", &opcode, &event, &error)) s.shmOpcode = opcode;
  // Set before the thread starts, since eventLoop ends as soon as it finds alive false. The
  // selection and drag setup also comes before the thread, so its first event finds the atoms in
  // place.
  s.alive.store(true);
  x11SelectionInit(dpy);
  dndInit(dpy);
  std::thread(eventLoop).detach();
}

bool ready() {
  XState& s = xs();
  // Threads that arrive during the first call wait until open() is done. Later calls only report
  // whether the connection still lives.
  std::call_once(s.once, open);
  return s.alive.load();
}

}  // namespace

namespace {

// Lets go of a window's shared image on the server's side and then on ours, and leaves the entry
// empty. The caller holds m and the connection must be up; an entry that is already empty is just
// reset.
void freeShm(XState::ShmImage& si) {
  if (si.image) {
    XShmDetach(xs().dpy, &si.seg);
    // The pixels belong to the segment, which shmdt releases below, not to the XImage.
    si.image->data = nullptr;
    XDestroyImage(si.image);
  }
  if (si.seg.shmaddr) shmdt(si.seg.shmaddr);
  si = XState::ShmImage{};
}

// The window's shared image of w x h (made or remade), or null when shared
// memory cannot be had: the caller sends through the socket.
XImage* shmImage(Window xwin, int w, int h) {
  XState& s = xs();
  if (!s.shmOpcode || s.shmFailed.load()) return nullptr;
  std::lock_guard<std::mutex> g(s.m);
  XState::ShmImage& si = s.shm[xwin];
  // The image is remade only when the size changes. It is used after m has been released, so the
  // puts and the destruction of one window must not overlap.
  if (si.image && si.image->width == w && si.image->height == h) return si.image;
  freeShm(si);
  XImage* xi = XShmCreateImage(s.dpy, s.visual, 24, ZPixmap, nullptr, &si.seg, w, h);
  if (!xi) return nullptr;
  if (xi->bits_per_pixel != 32) {   // pixels of another size than the surface's
    XDestroyImage(xi);
    // The pixel size is the display's and will not change, so no window tries again. A failed
    // shmget or shmat only sends this one put through the socket, and the next put tries anew.
    s.shmFailed.store(true);
    return nullptr;
  }
  // The size uses the image's own line length: 640 x 480 at four bytes a pixel is 1228800 bytes.
  si.seg.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(xi->bytes_per_line) * h, IPC_CREAT | 0600);
  if (si.seg.shmid < 0) {
    XDestroyImage(xi);
    return nullptr;
  }
  si.seg.shmaddr = xi->data = static_cast<char*>(shmat(si.seg.shmid, nullptr, 0));
  // shmat reports failure as -1, not null. The address is cleared so that freeShm does not try to
  // detach it, and the segment is removed at once because nothing is attached to it.
  if (si.seg.shmaddr == reinterpret_cast<char*>(-1)) {
    shmctl(si.seg.shmid, IPC_RMID, nullptr);
    si.seg.shmaddr = nullptr;
    xi->data = nullptr;
    XDestroyImage(xi);
    return nullptr;
  }
  si.seg.readOnly = True;
  si.image = xi;
  XShmAttach(s.dpy, &si.seg);
  // Waits until the server has handled the attach. Only then may the segment be marked for
  // removal, and only then has a failed attach reached ignoreErrors, so that the test of shmFailed
  // below can be relied on.
  XSync(s.dpy, False);
  // Gone once both sides let go of it, whatever ends them.
  shmctl(si.seg.shmid, IPC_RMID, nullptr);
  if (s.shmFailed.load()) {
    freeShm(si);
    s.shm.erase(xwin);
    return nullptr;
  }
  return xi;
}

}  // namespace

Display* x11Display() { return ready() ? xs().dpy : nullptr; }

bool x11Active() { return ready(); }

// Makes the window unmapped; x11Show puts it on the screen. Returns 0 when there is no display.
unsigned long x11CreateWindow(HWND h, const RECT& rc, const std::string& title, bool topmost) {
  if (!ready()) return 0;
  XState& s = xs();
  Display* d = s.dpy;
  // X refuses a window of zero width or height, so an empty rectangle becomes 1 x 1.
  int w = std::max(1, static_cast<int>(rc.right - rc.left)), hh = std::max(1, static_cast<int>(rc.bottom - rc.top));
  XSetWindowAttributes a;
  // Without a background the server does not paint exposed parts itself, which would flicker
  // before the surface arrives.
  a.background_pixmap = None;
  a.event_mask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                 PointerMotionMask | StructureNotifyMask | FocusChangeMask;
  Window xw = XCreateWindow(d, RootWindow(d, s.screen), rc.left, rc.top, w, hh, 0, CopyFromParent, InputOutput,
                            CopyFromParent, CWBackPixmap | CWEventMask, &a);
  XSetWMProtocols(d, xw, &s.wmDelete, 1);
  XSizeHints* sh = XAllocSizeHints();
  // Marks place and size as the user's choice, which window managers tend to respect more than a
  // program's.
  sh->flags = USPosition | USSize;
  sh->x = rc.left;
  sh->y = rc.top;
  sh->width = w;
  sh->height = hh;
  XSetWMNormalHints(d, xw, sh);
  XFree(sh);
  // Written before the window is mapped, when a window manager reads its initial state from this
  // property.
  if (topmost) XChangeProperty(d, xw, s.netWmState, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&s.netWmStateAbove), 1);
  {
    std::lock_guard<std::mutex> g(s.m);
    s.windows[xw] = h;
  }
  x11Title(xw, title);
  // Drops from other clients are taken (XDND version 5).
  unsigned long version = 5;
  XChangeProperty(d, xw, dnd().aware, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&version), 1);
  return xw;
}

void x11Destroy(unsigned long xwin) {
  {
    std::lock_guard<std::mutex> g(xs().m);
    xs().windows.erase(xwin);
    auto it = xs().shm.find(xwin);
    if (it != xs().shm.end()) {
      // After a lost connection no Xlib call may be made, so only our own mapping of the segment
      // is undone.
      if (ready()) freeShm(it->second);
      else if (it->second.seg.shmaddr) shmdt(it->second.seg.shmaddr);
      xs().shm.erase(it);
    }
  }
  if (!ready()) return;
  XDestroyWindow(xs().dpy, xwin);
  XFlush(xs().dpy);
}

void x11Show(unsigned long xwin, bool show) {
  if (!ready()) return;
  if (show) XMapRaised(xs().dpy, xwin);
  else XUnmapWindow(xs().dpy, xwin);
  XSync(xs().dpy, False);
}

void x11Move(unsigned long xwin, const RECT& rc) {
  if (!ready()) return;
  XMoveResizeWindow(xs().dpy, xwin, rc.left, rc.top, std::max(1, static_cast<int>(rc.right - rc.left)),
                    std::max(1, static_cast<int>(rc.bottom - rc.top)));
  XFlush(xs().dpy);
}

// Replaces all the hints set at creation, which is why place and size are given again. The maximum
// is raised to the minimum where it is smaller: 200 and 100 give 200 for both. A maximum of 0
// therefore fixes the size at the minimum.
void x11SizeLimits(unsigned long xwin, const RECT& rc, POINT minSize, POINT maxSize) {
  if (!ready()) return;
  XSizeHints* sh = XAllocSizeHints();
  sh->flags = USPosition | USSize | PMinSize | PMaxSize;
  sh->x = rc.left;
  sh->y = rc.top;
  sh->width = std::max(1, static_cast<int>(rc.right - rc.left));
  sh->height = std::max(1, static_cast<int>(rc.bottom - rc.top));
  sh->min_width = std::max(1, static_cast<int>(minSize.x));
  sh->min_height = std::max(1, static_cast<int>(minSize.y));
  sh->max_width = std::max(sh->min_width, static_cast<int>(maxSize.x));
  sh->max_height = std::max(sh->min_height, static_cast<int>(maxSize.y));
  XSetWMNormalHints(xs().dpy, xwin, sh);
  XFree(sh);
  XFlush(xs().dpy);
}

void x11Icon(unsigned long xwin, cairo_surface_t* picture) {
  if (!ready()) return;
  Atom netWmIcon = XInternAtom(xs().dpy, "_NET_WM_ICON", False);
  // No picture, or a surface that is not an image, takes the icon away.
  if (!picture || cairo_image_surface_get_format(picture) == CAIRO_FORMAT_INVALID) {
    XDeleteProperty(xs().dpy, xwin, netWmIcon);
    XFlush(xs().dpy);
    return;
  }
  cairo_surface_flush(picture);
  int w = cairo_image_surface_get_width(picture), h = cairo_image_surface_get_height(picture);
  int stride = cairo_image_surface_get_stride(picture);
  const unsigned char* data = cairo_image_surface_get_data(picture);
  bool alpha = cairo_image_surface_get_format(picture) == CAIRO_FORMAT_ARGB32;
  // Width, height, then one ARGB pixel a long (format 32 properties are longs to Xlib).
  std::vector<unsigned long> v;
  v.reserve(2 + static_cast<size_t>(w) * h);
  v.push_back(static_cast<unsigned long>(w));
  v.push_back(static_cast<unsigned long>(h));
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    // Without an alpha channel the top byte is undefined, so it is set to opaque: 0x00123456
    // becomes 0xFF123456.
    for (int x = 0; x < w; ++x) v.push_back(alpha ? row[x] : (row[x] | 0xFF000000u));
  }
  XChangeProperty(xs().dpy, xwin, netWmIcon, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(v.data()), static_cast<int>(v.size()));
  XFlush(xs().dpy);
}

void x11Title(unsigned long xwin, const std::string& title) {
  if (!ready()) return;
  std::string u = plat::toUtf8(title);
  XChangeProperty(xs().dpy, xwin, xs().netWmName, xs().utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(u.data()), static_cast<int>(u.size()));
  // The same bytes also go to the older WM_NAME, for window managers that do not read
  // _NET_WM_NAME.
  XStoreName(xs().dpy, xwin, u.c_str());
  XFlush(xs().dpy);
}

// Shows the region's part of the image in the window, through shared memory or else the socket.
// The region must lie within the image, because its coordinates index the pixels directly and
// nothing is clipped here.
void x11Put(unsigned long xwin, cairo_surface_t* image, const cairo_region_t* region) {
  if (!ready() || !image || !region) return;
  // Cairo may hold back drawing; the pixels can be read only after a flush.
  cairo_surface_flush(image);
  int w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
  const int stride = cairo_image_surface_get_stride(image);
  const unsigned char* pixels = cairo_image_surface_get_data(image);
  const std::vector<RECT> rects = putRects(region);
  if (XImage* shared = shmImage(xwin, w, h)) {
    // The rectangles into the shared image, then from there to the window.
    for (const RECT& r : rects) {
      // Copied row by row because the two line lengths can differ. A rectangle from 10, 20 to 30,
      // 25 is five rows of 80 bytes, each starting 40 bytes into its line.
      for (int y = r.top; y < r.bottom; ++y)
        std::memcpy(shared->data + static_cast<std::ptrdiff_t>(y) * shared->bytes_per_line + r.left * 4,
                    pixels + static_cast<std::ptrdiff_t>(y) * stride + r.left * 4,
                    static_cast<std::size_t>(r.right - r.left) * 4);
      XShmPutImage(xs().dpy, xwin, xs().gc, shared, r.left, r.top, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   False);
      g_puts.fetch_add(1);
    }
    // Round trip: the display shows the pixels, and the shared image is free again.
    XSync(xs().dpy, False);
    return;
  }
  // Wraps the surface's memory without copying it.
  XImage* xi = XCreateImage(xs().dpy, xs().visual, 24, ZPixmap, 0, const_cast<char*>(reinterpret_cast<const char*>(pixels)),
                            w, h, 32, stride);
  if (!xi) return;
  xi->byte_order = LSBFirst;
  for (const RECT& r : rects) {
    XPutImage(xs().dpy, xwin, xs().gc, xi, r.left, r.top, r.left, r.top, r.right - r.left, r.bottom - r.top);
    g_puts.fetch_add(1);
  }
  xi->data = nullptr;   // the surface's
  // With data still set, this would free the pixels along with the XImage.
  XDestroyImage(xi);
  // Round trip: when this returns, the display shows the pixels.
  XSync(xs().dpy, False);
}

void x11Focus(unsigned long xwin) {
  if (!ready()) return;
  // X reports an error for a window that is not yet viewable; ignoreErrors swallows it and the
  // focus stays where it was.
  XSetInputFocus(xs().dpy, xwin, RevertToParent, CurrentTime);
  XFlush(xs().dpy);
}

void x11Bell() {
  if (!ready()) return;
  XBell(xs().dpy, 0);
  XFlush(xs().dpy);
}

void x11Cursor(unsigned long xwin, unsigned shape) {
  if (!ready() || !xwin) return;
  Cursor c;
  {
    std::lock_guard<std::mutex> g(xs().m);
    // A new entry starts as 0 and is filled on first use, so each shape is created once and then
    // shared by all windows. The lock keeps two threads from creating the same one.
    Cursor& slot = xs().cursors[shape];
    if (!slot) slot = XCreateFontCursor(xs().dpy, shape);
    c = slot;
  }
  XDefineCursor(xs().dpy, xwin, c);
  XFlush(xs().dpy);
}

// Leaves w and h untouched when it returns false.
bool x11ScreenSize(int* w, int* h) {
  if (!ready()) return false;
  *w = DisplayWidth(xs().dpy, xs().screen);
  *h = DisplayHeight(xs().dpy, xs().screen);
  return true;
}

}  // namespace ui::detail

namespace ui {

bool usingX11() { return detail::x11Active(); }

// Null is allowed and makes further drags be refused. The handler is called on the thread that
// delivers the drop, not on the one that sets it.
void setXDropHandler(XDropHandler handler) { detail::g_dropHandler.store(handler); }

// Counts the rectangles sent for all windows, by shared memory and by socket alike, so one x11Put
// can add several.
long xPutCount() { return detail::g_puts.load(); }

// A child window gives the X window of its top level. The result is 0 for an unknown window or one
// without a surface.
unsigned long xWindowOf(HWND hwnd) {
  auto w = detail::wndOf(detail::topLevelOf(hwnd));
  return w && w->surface ? w->surface->xwin : 0;
}

}  // namespace ui
