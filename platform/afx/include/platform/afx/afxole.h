// Drops: the shell's file drop (WM_DROPFILES to a window that accepts
// files) and drop targets that take data from another program (CF_TEXT, the
// registered formats such as "UniformResourceLocator" and "Netscape
// Bookmark"). Drop data of any content is capped (kAfxDropDataCap bytes a
// format, kAfxDropFileCap names, each within a path's length) and CF_TEXT
// always ends in a NUL. AfxDropFiles and AfxDropData deliver a drop as the
// desktop's would: tests and the X11 drag-and-drop bridge use them.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/afx/afxwin.h"
#include "platform/ui/clipboard.h"

typedef struct HDROP__* HDROP;
typedef UINT CLIPFORMAT;
typedef DWORD DROPEFFECT;
constexpr DROPEFFECT DROPEFFECT_NONE = 0;
constexpr DROPEFFECT DROPEFFECT_COPY = 1;
constexpr DROPEFFECT DROPEFFECT_MOVE = 2;
constexpr DROPEFFECT DROPEFFECT_LINK = 4;

constexpr std::size_t kAfxDropDataCap = 1 << 20;
constexpr std::size_t kAfxDropFileCap = 4096;
constexpr std::size_t kAfxDropPathCap = 4095;

#define ON_WM_DROPFILES() AFX_ON_WM(WM_DROPFILES, t->OnDropFiles(reinterpret_cast<HDROP>(c.wParam)); return 0)

// WM_DROPFILES goes to a window only after DragAcceptFiles(hwnd, TRUE).
void DragAcceptFiles(HWND hwnd, BOOL accept);
// index 0xFFFFFFFF: the number of files; buf null: the length of name index;
// else at most size - 1 bytes and a NUL, the length copied.
UINT DragQueryFile(HDROP drop, UINT index, char* buf, UINT size);
BOOL DragQueryPoint(HDROP drop, POINT* pt);
void DragFinish(HDROP drop);
// Posts WM_DROPFILES with the Shift-JIS paths (over the caps are left out);
// FALSE when the window does not accept files.
BOOL AfxDropFiles(HWND hwnd, const std::vector<std::string>& paths, POINT pt);

struct FORMATETC {
  CLIPFORMAT cfFormat = 0;
};

// The data of a drag: formats in the order the source offers them.
class COleDataObject {
 public:
  void SetData(CLIPFORMAT format, std::string bytes);   // capped; CF_TEXT ends in a NUL
  void BeginEnumFormats() { m_next = 0; }
  BOOL GetNextFormat(FORMATETC* fmt);
  BOOL IsDataAvailable(CLIPFORMAT format) const;
  // A copy the caller frees with GlobalFree; null when the format is absent.
  HGLOBAL GetGlobalData(CLIPFORMAT format) const;
  const std::string* data(CLIPFORMAT format) const;
  std::vector<std::pair<CLIPFORMAT, std::string>> m_formats;
  std::size_t m_next = 0;
};

class COleDropTarget : public CCmdTarget {
 public:
  ~COleDropTarget() override;
  BOOL Register(CWnd* wnd);
  void Revoke();
  virtual DROPEFFECT OnDragEnter(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point);
  virtual DROPEFFECT OnDragOver(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point);
  virtual void OnDragLeave(CWnd* /*wnd*/) {}
  virtual BOOL OnDrop(CWnd* /*wnd*/, COleDataObject* /*data*/, DROPEFFECT /*effect*/, CPoint /*point*/) { return FALSE; }
  CWnd* m_pWnd = nullptr;
};

// The drop target registered for a window (null when none).
COleDropTarget* AfxDropTargetOf(HWND hwnd);
// A drag over hwnd that ends in a drop: enter, over, then drop when the
// target accepted, else leave. The effect of the drop (DROPEFFECT_NONE when refused).
DROPEFFECT AfxDropData(HWND hwnd, COleDataObject& data, CPoint point, DWORD keyState = 0);

// The formats X11 drags bring, on the system's formats: text/uri-list
// becomes the file list of WM_DROPFILES (file: URIs) or, for other schemes,
// "UniformResourceLocator"; text/x-moz-url (UTF-16: URL, LF, title) becomes
// "UniformResourceLocator" and "Netscape Bookmark"; text/plain (UTF-8)
// becomes CF_TEXT. Every text is taken to Shift-JIS.
using XdndOffer = ui::XDropOffer;
// Files (Shift-JIS paths) when the offer is a list of local files, else the data object.
bool AfxXdndToDrop(const std::vector<XdndOffer>& offers, std::vector<std::string>& files, COleDataObject& data);
// A drop from another X client at `at` (window coordinates of top): files
// to the window under it (or the nearest parent) that accepts files, other
// data to the nearest drop target. Whether it was taken. Installed for the
// X11 drag protocol by the first DragAcceptFiles or Register.
bool AfxXdndDrop(HWND top, POINT at, const std::vector<XdndOffer>& offers);
