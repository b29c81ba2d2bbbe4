// Movable memory, the clipboard store shared through the runtime folder, and
// X's CLIPBOARD selection.
//
// Store "<runtime>/clip/store", little-endian:
//   "WCLIP1\0\0", u32 count, count × {u32 format, blob name, blob data},
//   u64 X window that held CLIPBOARD for this content (0: none)
// A registered format carries its name, so a reader takes its own number for
// it. Readers check every length; anything short, long or over the caps reads
// as an empty clipboard.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <X11/Xatom.h>

#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/fs.h"
#include "platform/ipc/regmsg.h"
#include "platform/ipc/runtime.h"
#include "platform/ipc/wire.h"
#include "platform/sjis.h"
#include "platform/ui/clipboard.h"
#include "wnd_internal.h"
#include "x11_internal.h"

// Implements the Win32 global memory and clipboard calls over a store file and X's CLIPBOARD
// selection. OpenClipboard takes a lock file, loads the store or fetches text from a foreign X
// owner, and keeps that snapshot until CloseClipboard. EmptyClipboard turns reads and writes to a
// pending list, which CloseClipboard offers to X and saves before it lets go of the lock. The open
// clipboard and the X side are two shared states with a mutex each. A fetch blocks until
// x11HandleSelection delivers the reply, so the X events have to be handled on another thread.
struct HGLOBAL__ {
  std::vector<char> data;
  int locks = 0;
};

HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes) {
  if (bytes > (std::size_t{1} << 31)) return nullptr;
  auto* h = new (std::nothrow) HGLOBAL__;
  if (!h) return nullptr;
  // The handle is allocated without throwing, but the vector may still throw; the handle is then
  // freed and the caller just sees null.
  try {
    h->data.assign(bytes, 0);   // always zeroed: GMEM_ZEROINIT or not
  } catch (const std::bad_alloc&) {
    delete h;
    return nullptr;
  }
  (void)flags;
  return h;
}

// Resizes in place: the handle stays the same, while an address from an earlier GlobalLock may go
// stale. Growth is zeroed, and on failure the block is left as it was.
HGLOBAL GlobalReAlloc(HGLOBAL h, std::size_t bytes, UINT) {
  if (!h || bytes > (std::size_t{1} << 31)) return nullptr;
  try {
    h->data.resize(bytes, 0);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return h;
}

// Returns the block's own buffer, good until the block is resized or freed. A zero-length block
// has no buffer to point at, so it yields a shared static byte; null is kept for a null handle.
void* GlobalLock(HGLOBAL h) {
  if (!h) return nullptr;
  ++h->locks;
  static char empty[1];
  return h->data.empty() ? empty : h->data.data();
}

// TRUE means locks remain: after two GlobalLock calls the first unlock gives TRUE, the second
// FALSE.
BOOL GlobalUnlock(HGLOBAL h) {
  if (!h || h->locks == 0) return FALSE;
  return --h->locks > 0;
}

std::size_t GlobalSize(HGLOBAL h) { return h ? h->data.size() : 0; }

HGLOBAL GlobalFree(HGLOBAL h) {
  delete h;
  return nullptr;
}

namespace ui::detail {
namespace {

constexpr char kMagic[8] = {'W', 'C', 'L', 'I', 'P', '1', 0, 0};
constexpr std::uint32_t kMaxFormats = 64;
constexpr std::uint32_t kMaxName = 255;
constexpr std::uint32_t kMaxData = 64u << 20;
constexpr std::size_t kMaxForeignText = 16u << 20;
constexpr int kOpenWaitMs = 500;
constexpr int kXReplyMs = 1000;

struct Entry {
  UINT format = 0;
  std::string name;   // registered formats
  std::string data;
};

// xOwner ties the entries to an X window: as long as that window owns CLIPBOARD, currentContent
// takes them as up to date.
struct Content {
  std::vector<Entry> entries;
  std::uint64_t xOwner = 0;
};

std::string clipDir() { return ipc::runtimeSub("clip"); }

Content parse(const std::string& raw) {
  Content c;
  ipc::ByteReader r(raw);
  std::string_view magic = r.bytes(8);
  // The fail test comes first, so memcmp reads its 8 bytes only after they were really there.
  if (r.fail() || std::memcmp(magic.data(), kMagic, 8) != 0) return {};
  std::uint32_t n = r.u32();
  if (r.fail() || n > kMaxFormats) return {};
  for (std::uint32_t i = 0; i < n; ++i) {
    Entry e;
    e.format = r.u32();
    e.name = std::string(r.blob(kMaxName));
    e.data = std::string(r.blob(kMaxData));
    if (r.fail()) return {};
    // The number in the file is the writer's; a named format gets the one valid here. This locks
    // g_namesM, so parse must not be called with that mutex held.
    if (!e.name.empty()) e.format = RegisterClipboardFormatA(e.name.c_str());
    c.entries.push_back(std::move(e));
  }
  c.xOwner = r.u64();
  if (r.fail() || !r.atEnd()) return {};
  return c;
}

std::string serialize(const Content& c) {
  ipc::ByteWriter w;
  // The length is explicit because the magic ends in two zero bytes, which a C string would lose.
  w.bytes(std::string_view(kMagic, 8));
  w.u32(static_cast<std::uint32_t>(c.entries.size()));
  for (const Entry& e : c.entries) {
    w.u32(e.format);
    w.blob(e.name);
    w.blob(e.data);
  }
  w.u64(c.xOwner);
  return w.str();
}

Content loadStore() {
  std::string dir = clipDir();
  if (dir.empty()) return {};
  auto raw = plat::readFile(dir + "/store");
  return raw ? parse(*raw) : Content{};
}

bool saveStore(const Content& c) {
  std::string dir = clipDir();
  return !dir.empty() && plat::writeFileAtomic(dir + "/store", serialize(c), 0600);
}

// Shift-JIS CR LF <-> UTF-8 LF at the X boundary.
std::string toXText(const std::string& sjis) {
  // Only a CR directly before an LF is dropped; a lone CR stays. Comparing single bytes works
  // because a Shift-JIS trail byte is 0x40 or above and so cannot look like CR or LF.
  std::string lf;
  for (std::size_t i = 0; i < sjis.size(); ++i)
    if (!(sjis[i] == '\r' && i + 1 < sjis.size() && sjis[i + 1] == '\n')) lf += sjis[i];
  return plat::toUtf8(lf);
}

std::string fromXText(const std::string& utf8) {
  std::string s = plat::toSjis(utf8), out;
  out.reserve(s.size() + s.size() / 16);
  for (std::size_t i = 0; i < s.size(); ++i) {
    // An LF that already follows a CR gets no second one, so text arriving with CR LF is not
    // doubled.
    if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r')) out += '\r';
    out += s[i];
  }
  return out;
}

// ---- X selection ----------------------------------------------------------------

struct XClip {
  // Guards serving, owner and the reply fields. The display, window and atoms are written by
  // x11SelectionInit without it.
  std::mutex m;
  std::condition_variable cv;
  Display* dpy = nullptr;
  Window helper = 0;
  Atom clipboard = 0, targets = 0, utf8 = 0, text = 0, incr = 0, prop = 0;
  std::string serving;   // UTF-8 text offered while we own CLIPBOARD
  bool owner = false;
  // The reply to our own request.
  bool waiting = false, replied = false;
  std::string reply;
  bool replyOk = false;
};

XClip& xc() {
  static XClip* c = new XClip;
  return *c;
}

// Takes CLIPBOARD for text set here; the X window that now holds it, 0 without a display.
std::uint64_t xOffer(const std::string& sjisText) {
  Display* d = x11Display();
  XClip& c = xc();
  if (!d || !c.helper) return 0;
  {
    // Text and flag are in place before the selection is claimed, since a request can arrive as
    // soon as the server knows the new owner.
    std::lock_guard<std::mutex> g(c.m);
    c.serving = toXText(sjisText);
    c.owner = true;
  }
  XSetSelectionOwner(d, c.clipboard, c.helper, CurrentTime);
  XSync(d, False);
  // Read back because another client may have taken the selection in the meantime.
  return XGetSelectionOwner(d, c.clipboard) == c.helper ? c.helper : 0;
}

// The text another X program holds: nullopt when it does not answer within a second.
std::optional<std::string> xFetch() {
  Display* d = x11Display();
  XClip& c = xc();
  if (!d || !c.helper) return std::nullopt;
  std::unique_lock<std::mutex> lk(c.m);
  // Reset before the request goes out, so that a quick reply is not wiped.
  c.waiting = true;
  c.replied = false;
  c.reply.clear();
  lk.unlock();
  XConvertSelection(d, c.clipboard, c.utf8, c.prop, c.helper, CurrentTime);
  XFlush(d);
  lk.lock();
  // The wait releases the mutex, which takeReply needs to post its answer. Clearing waiting
  // afterwards makes takeReply drop a reply that comes too late.
  bool got = c.cv.wait_for(lk, std::chrono::milliseconds(kXReplyMs), [&] { return c.replied; });
  c.waiting = false;
  if (!got || !c.replyOk) return std::nullopt;
  return fromXText(c.reply);
}

// Sends a SelectionNotify in every case. Its property starts as None, which means refusal, and is
// filled in only once the data has been put on the requestor's window.
void answerRequest(XSelectionRequestEvent& rq) {
  XClip& c = xc();
  XEvent ev{};
  ev.xselection.type = SelectionNotify;
  ev.xselection.requestor = rq.requestor;
  ev.xselection.selection = rq.selection;
  ev.xselection.target = rq.target;
  ev.xselection.time = rq.time;
  ev.xselection.property = None;
  // A requestor that names no property is an old-style client; the ICCCM convention is to use the
  // target atom then.
  Atom prop = rq.property == None ? rq.target : rq.property;
  std::string text;
  bool have;
  {
    std::lock_guard<std::mutex> g(c.m);
    have = c.owner;
    text = c.serving;
  }
  if (have && rq.selection == c.clipboard) {
    if (rq.target == c.targets) {
      Atom list[] = {c.targets, c.utf8, c.text, XA_STRING};
      XChangeProperty(c.dpy, rq.requestor, prop, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(list), 4);
      ev.xselection.property = prop;
    } else if (rq.target == c.utf8 || rq.target == c.text || rq.target == XA_STRING) {
      XChangeProperty(c.dpy, rq.requestor, prop, rq.target == XA_STRING ? XA_STRING : c.utf8, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
      ev.xselection.property = prop;
    }
  }
  XSendEvent(c.dpy, rq.requestor, False, 0, &ev);
  XFlush(c.dpy);
}

void takeReply(XSelectionEvent& se) {
  XClip& c = xc();
  std::string data;
  bool ok = false;
  if (se.property != None) {
    Atom type;
    int fmt;
    unsigned long n, after;
    unsigned char* p = nullptr;
    // The length counts 32-bit units, hence the division by 4: 16 MiB makes 4194304 units. The
    // True asks the server to delete the property once it has been read to its end.
    if (XGetWindowProperty(c.dpy, c.helper, se.property, 0, static_cast<long>(kMaxForeignText / 4), True,
                           AnyPropertyType, &type, &fmt, &n, &after, &p) == Success) {
      // INCR transfers (very large texts) are not taken: no data, as for a silent owner.
      if (type != c.incr && fmt == 8 && p) {
        data.assign(reinterpret_cast<char*>(p), n);
        ok = true;
      }
      if (p) XFree(p);
    }
  }
  std::lock_guard<std::mutex> g(c.m);
  if (!c.waiting) return;
  c.reply = std::move(data);
  c.replyOk = ok;
  c.replied = true;
  c.cv.notify_all();
}

// ---- the process's clipboard ------------------------------------------------------

struct ClipState {
  std::mutex m;
  bool open = false;
  HWND opener = 0;
  int lockFd = -1;
  bool emptied = false;
  Content current;
  // Stands in for current once emptied is set, and reaches the store only in CloseClipboard.
  std::vector<Entry> pending;
  std::vector<HGLOBAL> handed;   // valid until the next OpenClipboard
};

ClipState& cs() {
  static ClipState* s = new ClipState;
  return *s;
}

// Polls the lock file every 5 ms until waitMs has passed. Returns -1 on failure; otherwise the
// caller owns the descriptor, and closing it gives up the lock.
int lockFile(bool exclusive, int waitMs) {
  std::string dir = clipDir();
  if (dir.empty()) return -1;
  int fd = ::open((dir + "/lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  while (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
    if (std::chrono::steady_clock::now() >= until) {
      ::close(fd);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return fd;
}

// The content as it stands: the store, unless another X program has taken
// CLIPBOARD since, whose text then replaces it (and voids the private
// formats). `fetched` tells that the text came from X just now.
Content currentContent(bool mayFetch, bool* fetched = nullptr) {
  if (fetched) *fetched = false;
  Content c = loadStore();
  Display* d = x11Display();
  if (!d || !xc().helper) return c;
  Window owner = XGetSelectionOwner(d, xc().clipboard);
  // The store is up to date when nobody owns the selection, when the owner is the window it was
  // saved for, or when this process is the owner.
  if (owner == None || owner == c.xOwner || owner == xc().helper) return c;
  Content fresh;
  fresh.xOwner = owner;
  if (!mayFetch) {
    // An empty text entry is enough to report CF_TEXT as present, without the wait of a fetch.
    fresh.entries.push_back(Entry{CF_TEXT, "", ""});
  } else if (auto t = xFetch()) {
    fresh.entries.push_back(Entry{CF_TEXT, "", *t});
    if (fetched) *fetched = true;
  }
  return fresh;
}

const Entry* find(const std::vector<Entry>& v, UINT format) {
  for (const Entry& e : v)
    if (e.format == format) return &e;
  return nullptr;
}

}  // namespace

// Until this has run, helper is 0 and the selection functions return early, leaving the store
// alone to serve. The window is not mapped; it exists to own the selection and to receive replies.
void x11SelectionInit(Display* dpy) {
  XClip& c = xc();
  c.dpy = dpy;
  c.helper = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), -10, -10, 1, 1, 0, 0, 0);
  c.clipboard = XInternAtom(dpy, "CLIPBOARD", False);
  c.targets = XInternAtom(dpy, "TARGETS", False);
  c.utf8 = XInternAtom(dpy, "UTF8_STRING", False);
  c.text = XInternAtom(dpy, "TEXT", False);
  c.incr = XInternAtom(dpy, "INCR", False);
  c.prop = XInternAtom(dpy, "WELM_CLIPBOARD", False);
}

// True means the event is used up. That goes for whatever is addressed to the helper window,
// selection event or not.
bool x11HandleSelection(XEvent& ev) {
  XClip& c = xc();
  if (!c.helper || ev.xany.window != c.helper) {
    if (ev.type == SelectionRequest && ev.xselectionrequest.owner == c.helper && c.helper) {
      answerRequest(ev.xselectionrequest);
      return true;
    }
    return false;
  }
  switch (ev.type) {
    case SelectionRequest: answerRequest(ev.xselectionrequest); return true;
    case SelectionNotify: takeReply(ev.xselection); return true;
    case SelectionClear: {
      std::lock_guard<std::mutex> g(c.m);
      c.owner = false;
      c.serving.clear();
      return true;
    }
  }
  return true;
}

}  // namespace ui::detail

using namespace ui::detail;

namespace {

// Names of the formats this process registered, by number.
std::mutex g_namesM;
std::map<UINT, std::string> g_names;

std::string formatName(UINT format) {
  std::lock_guard<std::mutex> g(g_namesM);
  auto it = g_names.find(format);
  return it == g_names.end() ? std::string() : it->second;
}

}  // namespace

// Numbers come from the registry that window messages use. The name is remembered because
// SetClipboardData must store it beside the data.
UINT RegisterClipboardFormatA(const char* name) {
  if (!name || !*name) return 0;
  UINT n = ipc::registeredMessage(name);
  if (n) {
    std::lock_guard<std::mutex> g(g_namesM);
    g_names.emplace(n, name);
  }
  return n;
}

BOOL OpenClipboard(HWND owner) {
  ClipState& s = cs();
  std::lock_guard<std::mutex> g(s.m);
  // Opening again with the same owner succeeds and leaves pending data alone; another owner in
  // this process is refused. Between processes the lock file decides.
  if (s.open) return s.opener == owner;
  int fd = lockFile(true, kOpenWaitMs);
  if (fd < 0) return FALSE;
  // Handles passed through the clipboard last time end here, so an application must not free them
  // itself.
  for (HGLOBAL h : s.handed) GlobalFree(h);
  s.handed.clear();
  s.lockFd = fd;
  s.open = true;
  s.opener = owner;
  s.emptied = false;
  s.pending.clear();
  bool fetched;
  s.current = currentContent(true, &fetched);
  // Text taken over from another X program is what the store holds now; a
  // silent owner leaves the store as it was, to be asked again next time.
  if (fetched) saveStore(s.current);
  return TRUE;
}

BOOL CloseClipboard() {
  ClipState& s = cs();
  std::lock_guard<std::mutex> g(s.m);
  if (!s.open) return FALSE;
  if (s.emptied) {
    Content c;
    c.entries = s.pending;
    // The owning window is saved with the entries, so other processes recognise this X owner as
    // the source of the store.
    if (const Entry* t = find(c.entries, CF_TEXT)) c.xOwner = xOffer(t->data);
    saveStore(c);
  }
  ::flock(s.lockFd, LOCK_UN);
  ::close(s.lockFd);
  s.lockFd = -1;
  s.open = false;
  s.emptied = false;
  s.pending.clear();
  s.current = Content{};
  return TRUE;
}

BOOL EmptyClipboard() {
  ClipState& s = cs();
  std::lock_guard<std::mutex> g(s.m);
  if (!s.open) return FALSE;
  s.emptied = true;
  s.pending.clear();
  return TRUE;
}

HGLOBAL SetClipboardData(UINT format, HGLOBAL data) {
  ClipState& s = cs();
  std::lock_guard<std::mutex> g(s.m);
  // Data is accepted only after EmptyClipboard in the same session. On failure the handle remains
  // the caller's.
  if (!s.open || !s.emptied || !data || format == 0) return nullptr;
  Entry e;
  e.format = format;
  if (format >= ipc::kFirstRegisteredMessage) {
    e.name = formatName(format);
    // Without a name, readers could not map the number to their own, so the format is refused.
    if (e.name.empty()) return nullptr;
  }
  e.data.assign(data->data.begin(), data->data.end());
  // Text ends at its first zero byte; unused room behind it in the block is not stored.
  if (format == CF_TEXT || format == CF_OEMTEXT) e.data.resize(std::strlen(e.data.c_str()));
  if (e.data.size() > kMaxData) return nullptr;
  // Setting a format again replaces its data and moves it to the end of the enumeration order.
  std::erase_if(s.pending, [&](const Entry& x) { return x.format == format; });
  s.pending.push_back(std::move(e));
  s.handed.push_back(data);   // the clipboard's now
  return data;
}

HGLOBAL GetClipboardData(UINT format) {
  ClipState& s = cs();
  std::lock_guard<std::mutex> g(s.m);
  if (!s.open) return nullptr;
  const Entry* e = find(s.emptied ? s.pending : s.current.entries, format);
  if (!e) return nullptr;
  bool text = format == CF_TEXT || format == CF_OEMTEXT;
  // The extra byte is the terminator SetClipboardData cut off; GlobalAlloc has already zeroed it.
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, e->data.size() + (text ? 1 : 0));
  if (!h) return nullptr;
  if (!e->data.empty()) std::memcpy(h->data.data(), e->data.data(), e->data.size());   // an empty block is valid
  s.handed.push_back(h);
  return h;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  ClipState& s = cs();
  std::lock_guard<std::mutex> g(s.m);
  if (s.open) return find(s.emptied ? s.pending : s.current.entries, format) != nullptr;
  // Closed clipboard: looks at the content afresh under a shared lock, and without one if it
  // cannot be had in time.
  int fd = lockFile(false, kOpenWaitMs);
  Content c = currentContent(false);
  if (fd >= 0) ::close(fd);
  return find(c.entries, format) != nullptr;
}

int CountClipboardFormats() {
  ClipState& s = cs();
  std::lock_guard<std::mutex> g(s.m);
  if (s.open) return static_cast<int>((s.emptied ? s.pending : s.current.entries).size());
  return static_cast<int>(currentContent(false).entries.size());
}

// Format 0 starts the walk, and each result is passed in to get the next. A return of 0 ends it,
// also for a format that is not in the list.
UINT EnumClipboardFormats(UINT format) {
  ClipState& s = cs();
  std::lock_guard<std::mutex> g(s.m);
  if (!s.open) return 0;
  const auto& v = s.emptied ? s.pending : s.current.entries;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (format == 0) return v[i].format;
    if (v[i].format == format) return i + 1 < v.size() ? v[i + 1].format : 0;
  }
  return 0;
}
