// File drops, drop targets and the formats of X11 drags, every length capped.
#include <algorithm>
#include <cstring>
#include <iconv.h>
#include <mutex>
#include <set>
#include <unordered_map>

#include "platform/afx/afxole.h"
#include "platform/sjis.h"
#include "src/afxshared.h"

namespace {

// Carries dropped files and data from a drag to the window that wants them. AfxXdndDrop turns the
// X11 offers into either a file list or a COleDataObject, then climbs from the window under the
// pointer to the first one that takes that kind. Files travel as a heap DropFiles posted with
// WM_DROPFILES, read through DragQueryFile and freed by DragFinish. Data goes straight through a
// registered COleDropTarget's enter, over and drop calls. Two process-wide tables, keyed by window
// handle, hold who accepts files and who is a target.
struct DropFiles {
  std::vector<std::string> paths;
  POINT pt{};
};

std::set<HWND>& accepting() {
  // Never deleted, so the table is still there for calls made while static objects are being
  // destroyed; targets() does the same for the COleDropTarget destructor.
  static auto* s = new std::set<HWND>;
  return *s;
}

std::unordered_map<HWND, COleDropTarget*>& targets() {
  static auto* m = new std::unordered_map<HWND, COleDropTarget*>;
  return *m;
}

// At most cap bytes, never half a double-byte character.
std::string capText(std::string s, std::size_t cap) {
  if (s.size() > cap) s.resize(afx::sjisPrefix(s.data(), s.size(), cap));
  return s;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percentDecoded(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    int hi = 0, lo = 0;
    // Both digits must be present: "%41" becomes "A", while "%4" or "%zz" is copied as it stands.
    if (s[i] == '%' && i + 2 < s.size() && (hi = hexValue(s[i + 1])) >= 0 && (lo = hexValue(s[i + 2])) >= 0) {
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::string utf16ToUtf8(const std::string& bytes) {
  std::string out;
  iconv_t cd = iconv_open("UTF-8", "UTF-16LE");
  if (cd == reinterpret_cast<iconv_t>(-1)) return out;
  // Clears the lowest bit of the size, dropping half a UTF-16 unit at the end: 7 bytes become 6.
  std::string in = bytes.substr(0, bytes.size() & ~std::size_t{1});
  char* ip = in.data();
  std::size_t il = in.size();
  // Two input bytes yield at most three of UTF-8, so twice the input size is enough.
  std::string buf(in.size() * 2 + 4, '\0');
  char* op = buf.data();
  std::size_t ol = buf.size();
  iconv(cd, &ip, &il, &op, &ol);
  iconv_close(cd);
  // ol is the room left over, so this keeps just what was written; on malformed input that is the
  // part converted before iconv stopped.
  buf.resize(buf.size() - ol);
  return buf;
}

// Accepts LF and CRLF. "a\r\nb\n" gives "a" and "b": a final newline adds no empty line, but blank
// lines in between are kept.
std::vector<std::string> lines(const std::string& s) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < s.size()) {
    std::size_t nl = s.find('\n', at);
    std::string line = s.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
    if (nl == std::string::npos) break;
    at = nl + 1;
  }
  return out;
}

}  // namespace

// ---- file drops -----------------------------------------------------------------------

void DragAcceptFiles(HWND hwnd, BOOL accept) {
  ui::setXDropHandler(AfxXdndDrop);
  if (accept) accepting().insert(hwnd);
  else accepting().erase(hwnd);
}

// Three uses: index 0xFFFFFFFF returns the number of files, a null buffer returns the length
// without the NUL, and otherwise the path is copied. The copy is cut to size - 1 bytes at a
// character boundary: with size 4, a path of two double-byte characters yields 2 bytes.
UINT DragQueryFile(HDROP drop, UINT index, char* buf, UINT size) {
  auto* d = reinterpret_cast<DropFiles*>(drop);
  if (!d) return 0;
  if (index == 0xFFFFFFFF) return static_cast<UINT>(d->paths.size());
  if (index >= d->paths.size()) return 0;
  const std::string& p = d->paths[index];
  if (!buf) return static_cast<UINT>(p.size());
  if (size == 0) return 0;
  std::string cut = capText(p, size - 1);
  std::memcpy(buf, cut.data(), cut.size());
  buf[cut.size()] = '\0';
  return static_cast<UINT>(cut.size());
}

BOOL DragQueryPoint(HDROP drop, POINT* pt) {
  auto* d = reinterpret_cast<DropFiles*>(drop);
  if (!d || !pt) return FALSE;
  *pt = d->pt;
  return TRUE;
}

// Frees the list, so the handle must not be used afterwards or finished twice.
void DragFinish(HDROP drop) { delete reinterpret_cast<DropFiles*>(drop); }

BOOL AfxDropFiles(HWND hwnd, const std::vector<std::string>& paths, POINT pt) {
  if (!accepting().count(hwnd)) return FALSE;
  auto* d = new DropFiles;
  d->pt = pt;
  for (const std::string& p : paths) {
    if (d->paths.size() == kAfxDropFileCap) break;
    // Unusable paths are skipped, not fatal. The length cap matches the buffer in OnDropFiles, so
    // none is cut there.
    if (p.empty() || p.size() > kAfxDropPathCap || p.find('\0') != std::string::npos) continue;
    d->paths.push_back(p);
  }
  // Once posted, the list belongs to the receiver, who must call DragFinish; if nothing was posted
  // it is freed here.
  if (d->paths.empty() || !PostMessage(hwnd, WM_DROPFILES, reinterpret_cast<WPARAM>(d), 0)) {
    delete d;
    return FALSE;
  }
  return TRUE;
}

void CFrameWnd::OnDropFiles(HDROP drop) {
  // Each dropped file is opened as the File menu would open it.
  UINT n = DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
  std::string path(kAfxDropPathCap + 1, '\0');
  for (UINT i = 0; i < n; ++i) {
    UINT len = DragQueryFile(drop, i, path.data(), static_cast<UINT>(path.size()));
    if (len && AfxGetApp()) AfxGetApp()->OpenDocumentFile(path.substr(0, len).c_str());
  }
  DragFinish(drop);
}

// ---- data objects and drop targets ------------------------------------------------------

void COleDataObject::SetData(CLIPFORMAT format, std::string bytes) {
  if (format == CF_TEXT) {
    // Text ends at its first NUL, then is cut to leave room for the one added below: "abc\0def" is
    // stored as the 4 bytes "abc\0".
    bytes.resize(std::min(bytes.size(), std::strlen(bytes.c_str())));
    bytes = capText(std::move(bytes), kAfxDropDataCap - 1);
    bytes += '\0';
  } else if (bytes.size() > kAfxDropDataCap) {
    bytes.resize(kAfxDropDataCap);
  }
  // Setting a format again replaces its bytes in place, so the enumeration order stays that of
  // first setting.
  for (auto& f : m_formats)
    if (f.first == format) {
      f.second = std::move(bytes);
      return;
    }
  m_formats.emplace_back(format, std::move(bytes));
}

// m_next is a cursor kept in the object, so two enumerations cannot run side by side. Only
// cfFormat is filled in.
BOOL COleDataObject::GetNextFormat(FORMATETC* fmt) {
  if (!fmt || m_next >= m_formats.size()) return FALSE;
  fmt->cfFormat = m_formats[m_next++].first;
  return TRUE;
}

// Points into m_formats, so the result is good only until the next SetData.
const std::string* COleDataObject::data(CLIPFORMAT format) const {
  for (const auto& f : m_formats)
    if (f.first == format) return &f.second;
  return nullptr;
}

BOOL COleDataObject::IsDataAvailable(CLIPFORMAT format) const { return data(format) != nullptr; }

HGLOBAL COleDataObject::GetGlobalData(CLIPFORMAT format) const {
  const std::string* d = data(format);
  if (!d) return nullptr;
  // One byte more than the data, for a closing NUL. The block is the caller's to free.
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, d->size() + 1);
  if (!h) return nullptr;
  char* p = static_cast<char*>(GlobalLock(h));
  std::memcpy(p, d->data(), d->size());
  p[d->size()] = '\0';
  GlobalUnlock(h);
  return h;
}

COleDropTarget::~COleDropTarget() { Revoke(); }

BOOL COleDropTarget::Register(CWnd* wnd) {
  // A window has at most one target; a second registration fails and leaves the first in place.
  if (!wnd || !wnd->m_hWnd || targets().count(wnd->m_hWnd)) return FALSE;
  m_pWnd = wnd;
  targets()[wnd->m_hWnd] = this;
  ui::setXDropHandler(AfxXdndDrop);
  return TRUE;
}

void COleDropTarget::Revoke() {
  // Searches by target, not by window handle, so it needs nothing from the window, which may
  // already be gone.
  for (auto it = targets().begin(); it != targets().end();)
    it = it->second == this ? targets().erase(it) : std::next(it);
  m_pWnd = nullptr;
}

DROPEFFECT COleDropTarget::OnDragEnter(CWnd*, COleDataObject*, DWORD, CPoint) { return DROPEFFECT_NONE; }
DROPEFFECT COleDropTarget::OnDragOver(CWnd*, COleDataObject*, DWORD, CPoint) { return DROPEFFECT_NONE; }

COleDropTarget* AfxDropTargetOf(HWND hwnd) {
  auto it = targets().find(hwnd);
  return it == targets().end() ? nullptr : it->second;
}

// Plays a whole drag at the moment of the drop: enter, over, then drop or leave. Over has the last
// word on the effect and is skipped if enter refuses. The format cursor is rewound before each
// call, since the previous one may have moved it.
DROPEFFECT AfxDropData(HWND hwnd, COleDataObject& data, CPoint point, DWORD keyState) {
  COleDropTarget* t = AfxDropTargetOf(hwnd);
  CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
  if (!t || !wnd) return DROPEFFECT_NONE;
  data.BeginEnumFormats();
  DROPEFFECT e = t->OnDragEnter(wnd, &data, keyState, point);
  data.BeginEnumFormats();
  if (e != DROPEFFECT_NONE) e = t->OnDragOver(wnd, &data, keyState, point);
  if (e == DROPEFFECT_NONE) {
    t->OnDragLeave(wnd);
    return DROPEFFECT_NONE;
  }
  data.BeginEnumFormats();
  return t->OnDrop(wnd, &data, e, point) ? e : DROPEFFECT_NONE;
}

// ---- X11 drags ---------------------------------------------------------------------------

bool AfxXdndDrop(HWND top, POINT at, const std::vector<XdndOffer>& offers) {
  RECT tr;
  if (!::GetWindowRect(top, &tr)) return false;
  POINT screen{tr.left + at.x, tr.top + at.y};
  std::vector<std::string> files;
  COleDataObject data;
  bool isFiles = AfxXdndToDrop(offers, files, data);
  if (!isFiles && data.m_formats.empty()) return false;
  HWND under = ::WindowFromPoint(screen);
  if (!under) under = top;
  // The innermost window that takes this kind of drop gets it, with the point in its own client
  // coordinates. The climb ends after top.
  for (HWND w = under; w; w = w == top ? 0 : ::GetParent(w)) {
    POINT c = screen;
    ::ScreenToClient(w, &c);
    if (isFiles && accepting().count(w)) return AfxDropFiles(w, files, c);
    if (!isFiles && AfxDropTargetOf(w)) return AfxDropData(w, data, CPoint(c)) != DROPEFFECT_NONE;
  }
  return false;
}

// Returns true when files were found; they win over data gathered from earlier offers. False means
// data holds whatever was recognised, perhaps nothing.
bool AfxXdndToDrop(const std::vector<XdndOffer>& offers, std::vector<std::string>& files, COleDataObject& data) {
  files.clear();
  static const UINT url = RegisterClipboardFormatA("UniformResourceLocator");
  static const UINT bookmark = RegisterClipboardFormatA("Netscape Bookmark");
  for (const XdndOffer& o : offers) {
    std::string bytes = o.bytes.substr(0, kAfxDropDataCap * 2);
    if (o.mimeType == "text/uri-list") {
      std::vector<std::string> local;
      std::string other;
      for (const std::string& line : lines(bytes)) {
        if (line.empty() || line[0] == '#') continue;
        if (line.rfind("file://", 0) == 0) {
          std::size_t slash = line.find('/', 7);   // file://host/path
          if (slash != std::string::npos) local.push_back(plat::toSjis(percentDecoded(line.substr(slash))));
        } else if (other.empty()) {
          other = line;
        }
      }
      if (!local.empty()) {
        files = std::move(local);
        if (files.size() > kAfxDropFileCap) files.resize(kAfxDropFileCap);
        return true;
      }
      if (!other.empty()) data.SetData(url, plat::toSjis(other));
    } else if (o.mimeType == "text/x-moz-url") {
      std::vector<std::string> parts = lines(utf16ToUtf8(bytes));
      if (!parts.empty() && !parts[0].empty()) {
        // Only the first line, the address, is used, and it is stored under both formats.
        data.SetData(url, plat::toSjis(parts[0]));
        data.SetData(bookmark, plat::toSjis(parts[0]));
      }
    } else if (o.mimeType == "text/plain;charset=utf-8" || o.mimeType == "text/plain" || o.mimeType == "UTF8_STRING") {
      // The first text offer wins; SetData would otherwise replace it with a later one.
      if (!data.IsDataAvailable(CF_TEXT)) data.SetData(CF_TEXT, plat::toSjis(bytes));
    }
  }
  return false;
}
