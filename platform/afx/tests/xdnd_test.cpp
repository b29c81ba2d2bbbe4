// Drops from another X client by the XDND protocol, on a private Xvfb: a
// test source in this process (its own connection) offers types, moves
// over the frame, drops and serves the data; a file list reaches
// WM_DROPFILES, a URL and text reach the drop target, and types nobody can
// use are refused.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ext_test_app.h"
#include "platform/afx/afxole.h"
#include "ui_test_util.h"
#include "xvfb.h"

// Last: Xlib's macros would meet the names of the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// Takes text and URLs; keeps what it was given.
class CTextTarget : public COleDropTarget {
 public:
  UINT url = RegisterClipboardFormatA("UniformResourceLocator");
  std::string text, link;
  CPoint at;
  DROPEFFECT OnDragEnter(CWnd*, COleDataObject* d, DWORD, CPoint) override {
    return d->IsDataAvailable(CF_TEXT) || d->IsDataAvailable(url) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  }
  DROPEFFECT OnDragOver(CWnd* w, COleDataObject* d, DWORD k, CPoint p) override { return OnDragEnter(w, d, k, p); }
  BOOL OnDrop(CWnd*, COleDataObject* d, DROPEFFECT, CPoint p) override {
    if (const std::string* t = d->data(CF_TEXT)) text = t->c_str();
    if (const std::string* u = d->data(url)) link = u->c_str();
    at = p;
    return TRUE;
  }
};

// The other client: a window that owns XdndSelection and serves its data.
class Source {
 public:
  explicit Source(const std::string& display) : d_(XOpenDisplay(display.c_str())) {
    if (!d_) return;
    w_ = XCreateSimpleWindow(d_, DefaultRootWindow(d_), 0, 0, 10, 10, 0, 0, 0);
    XSetSelectionOwner(d_, atom("XdndSelection"), w_, CurrentTime);
    XSync(d_, False);
  }
  ~Source() {
    if (d_) XCloseDisplay(d_);
  }
  bool ok() const { return d_ != nullptr; }
  Atom atom(const char* name) { return XInternAtom(d_, name, False); }
  void send(Window target, const char* type, long l1, long l2, long l3, long l4) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = target;
    ev.xclient.message_type = atom(type);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(w_);
    ev.xclient.data.l[1] = l1;
    ev.xclient.data.l[2] = l2;
    ev.xclient.data.l[3] = l3;
    ev.xclient.data.l[4] = l4;
    XSendEvent(d_, target, False, NoEventMask, &ev);
    XFlush(d_);
  }
  // Serves selection requests from `offers` while waiting (pumping the UI)
  // for a client message of `type`; its data, or none after 5 s.
  bool waitFor(const char* type, const std::vector<std::pair<std::string, std::string>>& offers, long* l1) {
    Atom want = atom(type);
    bool got = false;
    uitest::pumpUntil([&] {
      while (XPending(d_) > 0) {
        XEvent ev;
        XNextEvent(d_, &ev);
        if (ev.type == SelectionRequest) serve(ev.xselectionrequest, offers);
        if (ev.type == ClientMessage && ev.xclient.message_type == want) {
          *l1 = ev.xclient.data.l[1];
          got = true;
        }
      }
      return got;
    });
    return got;
  }
  std::vector<std::string> requested;

 private:
  void serve(const XSelectionRequestEvent& r, const std::vector<std::pair<std::string, std::string>>& offers) {
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = r.requestor;
    reply.xselection.selection = r.selection;
    reply.xselection.target = r.target;
    reply.xselection.time = r.time;
    reply.xselection.property = None;
    char* name = XGetAtomName(d_, r.target);
    requested.push_back(name ? name : "");
    for (const auto& [mime, bytes] : offers)
      if (name && mime == name) {
        XChangeProperty(d_, r.requestor, r.property, r.target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
        reply.xselection.property = r.property;
      }
    if (name) XFree(name);
    XSendEvent(d_, r.requestor, False, NoEventMask, &reply);
    XFlush(d_);
  }
  Display* d_ = nullptr;
  Window w_ = 0;
};

// What another client sends: UTF-8 (the literals of this file are Shift-JIS).
std::string utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

class Xdnd : public afxtest::AfxTest {
 protected:
  void SetUp() override {
    AfxTest::SetUp();
    UITEST_REQUIRE_XVFB(x_);
    ASSERT_TRUE(frame.CreateEx(0, nullptr, "drop", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    ASSERT_TRUE(ui::usingX11());
    afxtest::pump();
    DragAcceptFiles(frame.m_hWnd, TRUE);
    ASSERT_TRUE(target.Register(&frame));
  }
  void TearDown() override {
    target.Revoke();
    DragAcceptFiles(frame.m_hWnd, FALSE);
    frame.DestroyWindow();
    afxtest::pump();
    AfxTest::TearDown();
  }
  // One whole drag from the source at (x, y) of the frame's window; whether
  // the frame said it takes it and whether it took the drop.
  void drag(const std::vector<std::pair<std::string, std::string>>& offers, int x, int y, bool* status, bool* taken) {
    Source src(x_.display());
    ASSERT_TRUE(src.ok());
    Window to = ui::xWindowOf(frame.m_hWnd);
    // Up to three types, in the XdndEnter message itself.
    std::vector<unsigned long> types;
    for (const auto& o : offers) types.push_back(src.atom(o.first.c_str()));
    long l[3] = {0, 0, 0};
    for (size_t i = 0; i < types.size() && i < 3; ++i) l[i] = static_cast<long>(types[i]);
    src.send(to, "XdndEnter", 5L << 24, l[0], l[1], l[2]);
    RECT wr;
    ::GetWindowRect(frame.m_hWnd, &wr);
    src.send(to, "XdndPosition", 0, ((wr.left + x) << 16) | (wr.top + y), CurrentTime, static_cast<long>(src.atom("XdndActionCopy")));
    long answer = 0;
    ASSERT_TRUE(src.waitFor("XdndStatus", offers, &answer));
    *status = answer & 1;
    src.send(to, "XdndDrop", 0, CurrentTime, 0, 0);
    ASSERT_TRUE(src.waitFor("XdndFinished", offers, &answer));
    *taken = answer & 1;
    afxtest::pump();
  }
  uitest::Xvfb x_;
  exttest::CDropFrame frame;
  CTextTarget target;
};

TEST_F(Xdnd, TheFramesWindowIsXdndAware) {
  Display* d = XOpenDisplay(x_.display().c_str());
  ASSERT_NE(d, nullptr);
  Atom type;
  int format;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  ASSERT_EQ(XGetWindowProperty(d, ui::xWindowOf(frame.m_hWnd), XInternAtom(d, "XdndAware", False), 0, 1, False,
                               XA_ATOM, &type, &format, &count, &after, &data),
            Success);
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(*reinterpret_cast<unsigned long*>(data), 5u);
  XFree(data);
  XCloseDisplay(d);
}

TEST_F(Xdnd, AFileListFromAnotherClientReachesWmDropFiles) {
  bool status = false, taken = false;
  drag({{"text/uri-list", "file:///tmp/%E6%97%A5%E6%9C%AC.txt\r\nfile://host/tmp/b.bil\r\n"}}, 60, 90, &status, &taken);
  EXPECT_TRUE(status);
  EXPECT_TRUE(taken);
  EXPECT_EQ(frame.names, (std::vector<std::string>{"/tmp/日本.txt", "/tmp/b.bil"}));
  RECT client;
  ::GetClientRect(frame.m_hWnd, &client);
  POINT o{0, 0};
  ::ClientToScreen(frame.m_hWnd, &o);
  RECT wr;
  ::GetWindowRect(frame.m_hWnd, &wr);
  EXPECT_EQ(frame.at.x, 60 - (o.x - wr.left));
  EXPECT_EQ(frame.at.y, 90 - (o.y - wr.top));
}

TEST_F(Xdnd, AUrlAndTextFromABrowserReachTheDropTarget) {
  // text/x-moz-url is UTF-16: the URL, a line feed, the title.
  std::u16string moz = u"http://example.com/a\nExample";
  std::string mozBytes(reinterpret_cast<const char*>(moz.data()), moz.size() * 2);
  bool status = false, taken = false;
  drag({{"text/x-moz-url", mozBytes}, {"text/plain;charset=utf-8", utf8(u8"日本語のテキスト")}, {"image/png", "\x89PNG"}}, 80, 100,
       &status, &taken);
  EXPECT_TRUE(status);
  EXPECT_TRUE(taken);
  EXPECT_EQ(target.link, "http://example.com/a");
  EXPECT_EQ(target.text, "日本語のテキスト");
  EXPECT_TRUE(frame.names.empty());
}

TEST_F(Xdnd, TypesNobodyCanUseAreRefusedAndNothingArrives) {
  bool status = true, taken = true;
  drag({{"image/png", "\x89PNG"}, {"application/x-other", "x"}}, 50, 50, &status, &taken);
  EXPECT_FALSE(status);
  EXPECT_FALSE(taken);
  EXPECT_TRUE(frame.names.empty());
  EXPECT_EQ(target.text, "");
  // A text the target takes, dropped where no target is (a window with none).
  target.Revoke();
  drag({{"text/plain", "plain"}}, 50, 50, &status, &taken);
  EXPECT_FALSE(taken);
  ASSERT_TRUE(target.Register(&frame));
}

}  // namespace
