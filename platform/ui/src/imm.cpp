// Input contexts, the default handling of the composition messages and the
// composition window drawn over the window being typed into.
#include <cstring>
#include <map>
#include <mutex>

#include "gdi_internal.h"
#include "platform/ui/imm.h"
#include "wnd_internal.h"

using namespace ui::detail;

namespace {

// One window's input state, created with defaults on first use. `comp` is the text still being
// typed, `result` the committed text; both hold Shift-JIS bytes, not characters.
struct Context {
  COMPOSITIONFORM form;
  LOGFONTA font;
  bool hasFont = false;
  bool open = true;
  bool composing = false;
  std::string comp, result;
  RECT shown;   // where the composition was drawn (client coordinates)
  bool drawn = false;
};

// Guards the map and the contexts in it. It is not recursive, so code holding it must not call a
// function here that locks it again.
std::mutex g_m;
std::map<HWND, Context> g_contexts;

// The caller must hold g_m for as long as it uses the pointer, since imeForget can erase the
// entry.
Context* ctx(HIMC himc) {
  auto it = g_contexts.find(static_cast<HWND>(himc));
  return it == g_contexts.end() ? nullptr : &it->second;
}

// The composition string at the set point, underlined, in the set font.
void drawComposition(HWND h, Context& c) {
  if (c.drawn) {
    c.drawn = false;
    InvalidateRect(h, &c.shown, TRUE);
  }
  if (c.comp.empty()) return;
  HDC dc = rawDc(h, true);
  if (!dc) return;
  HFONT font = c.hasFont ? CreateFontIndirectA(&c.font) : nullptr;
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  SIZE sz;
  GetTextExtentPoint32A(dc, c.comp.data(), static_cast<int>(c.comp.size()), &sz);
  POINT p = c.form.dwStyle == CFS_DEFAULT ? POINT{0, 0} : c.form.ptCurrentPos;
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(COLOR_WINDOW));
  SetBkMode(dc, OPAQUE);
  TextOutA(dc, p.x, p.y, c.comp.data(), static_cast<int>(c.comp.size()));
  // A dotted underline marks text still being composed.
  for (int x = 0; x < sz.cx; x += 2) SetPixel(dc, p.x + x, p.y + sz.cy - 1, GetSysColor(COLOR_WINDOWTEXT));
  // Kept so that the next call can invalidate exactly this area: text of 32 x 16 at (10, 20) gives
  // {10, 20, 42, 36}.
  c.shown = RECT{p.x, p.y, p.x + sz.cx, p.y + sz.cy};
  c.drawn = true;
  // The font must leave the DC before it is deleted below.
  if (old) SelectObject(dc, old);
  presentDc(dc);
  freeDc(dc);
  if (font) DeleteObject(font);
}

}  // namespace

namespace ui::detail {

bool imeDefault(HWND h, unsigned msg, WPARAM, LPARAM lp, LRESULT* result) {
  if (msg != WM_IME_STARTCOMPOSITION && msg != WM_IME_COMPOSITION && msg != WM_IME_ENDCOMPOSITION && msg != WM_IME_CHAR)
    return false;
  *result = 0;
  std::unique_lock<std::mutex> lk(g_m);
  Context& c = g_contexts[h];
  switch (msg) {
    case WM_IME_STARTCOMPOSITION: c.composing = true; break;
    case WM_IME_COMPOSITION:
      if (lp & GCS_RESULTSTR) {
        // Copied so the lock can be dropped before posting; `c` must not be touched after that.
        std::string r = c.result;
        lk.unlock();
        // One WM_CHAR goes out per byte, so the pair 82 A0 arrives as two messages. The unsigned
        // type keeps 0x82 from turning negative.
        for (unsigned char b : r) PostMessage(h, WM_CHAR, b, 1);
        return true;
      }
      if (lp & GCS_COMPSTR) drawComposition(h, c);
      break;
    case WM_IME_ENDCOMPOSITION:
      c.composing = false;
      // Emptied before the call, which then only erases.
      c.comp.clear();
      drawComposition(h, c);
      break;
  }
  return true;
}

void imeAfterPaint(HWND h) {
  std::lock_guard<std::mutex> g(g_m);
  auto it = g_contexts.find(h);
  if (it == g_contexts.end() || !it->second.composing || it->second.comp.empty()) return;
  // Clearing the flag also skips the InvalidateRect in drawComposition, which would ask for
  // another paint after every paint.
  it->second.drawn = false;   // painted over: draw it again on top
  drawComposition(h, it->second);
}

void imeForget(HWND h) {
  std::lock_guard<std::mutex> g(g_m);
  g_contexts.erase(h);
}

}  // namespace ui::detail

// The context handle is the window handle itself, so releasing it frees nothing and the state
// lasts until imeForget.
HIMC ImmGetContext(HWND hwnd) {
  if (!wndOf(hwnd)) return 0;
  std::lock_guard<std::mutex> g(g_m);
  // Inserts a default context if there is none and leaves an existing one alone.
  g_contexts[hwnd];
  return static_cast<HIMC>(hwnd);
}

BOOL ImmReleaseContext(HWND, HIMC himc) { return himc != 0; }

BOOL ImmSetCompositionWindow(HIMC himc, const COMPOSITIONFORM* form) {
  std::lock_guard<std::mutex> g(g_m);
  Context* c = ctx(himc);
  if (!c || !form) return FALSE;
  c->form = *form;
  return TRUE;
}

BOOL ImmGetCompositionWindow(HIMC himc, COMPOSITIONFORM* form) {
  std::lock_guard<std::mutex> g(g_m);
  Context* c = ctx(himc);
  if (!c || !form) return FALSE;
  *form = c->form;
  return TRUE;
}

BOOL ImmSetCompositionFontA(HIMC himc, const LOGFONTA* lf) {
  std::lock_guard<std::mutex> g(g_m);
  Context* c = ctx(himc);
  if (!c || !lf) return FALSE;
  c->font = *lf;
  // Forces a terminator, whatever the caller's array held.
  c->font.lfFaceName[LF_FACESIZE - 1] = 0;
  c->hasFont = true;
  return TRUE;
}

BOOL ImmGetCompositionFontA(HIMC himc, LOGFONTA* lf) {
  std::lock_guard<std::mutex> g(g_m);
  Context* c = ctx(himc);
  if (!c || !lf || !c->hasFont) return FALSE;
  *lf = c->font;
  return TRUE;
}

LONG ImmGetCompositionStringA(HIMC himc, DWORD index, void* buf, DWORD size) {
  std::lock_guard<std::mutex> g(g_m);
  Context* c = ctx(himc);
  if (!c) return IMM_ERROR_NODATA;
  const std::string* s = nullptr;
  // The index must equal one flag; a combination yields IMM_ERROR_NODATA. The reading string is
  // answered with the composition text itself.
  if (index == GCS_COMPSTR || index == GCS_COMPREADSTR) s = &c->comp;
  else if (index == GCS_RESULTSTR) s = &c->result;
  else if (index == GCS_CURSORPOS) return static_cast<LONG>(c->comp.size());
  if (!s) return IMM_ERROR_NODATA;
  // A size query: returns the bytes needed, without a terminator.
  if (size == 0 || !buf) return static_cast<LONG>(s->size());
  // Copies at most `size` bytes and adds no terminator: 6 bytes into a buffer of 4 copies and
  // returns 4.
  DWORD n = std::min<DWORD>(size, static_cast<DWORD>(s->size()));
  std::memcpy(buf, s->data(), n);
  return static_cast<LONG>(n);
}

BOOL ImmGetOpenStatus(HIMC himc) {
  std::lock_guard<std::mutex> g(g_m);
  Context* c = ctx(himc);
  return c && c->open;
}

BOOL ImmSetOpenStatus(HIMC himc, BOOL open) {
  std::lock_guard<std::mutex> g(g_m);
  Context* c = ctx(himc);
  if (!c) return FALSE;
  c->open = open != 0;
  return TRUE;
}

namespace ui {

void injectImeComposition(const char* sjis) {
  HWND f = GetFocus();
  if (!f || !sjis) return;
  bool start;
  {
    std::lock_guard<std::mutex> g(g_m);
    Context& c = g_contexts[f];
    start = !c.composing;
    // Set here rather than when the message is handled, so a second call before then posts no
    // second start.
    c.composing = true;
    c.comp = sjis;
  }
  // Posted after the lock is released; the handler reads the text from the context, not from the
  // message.
  if (start) PostMessage(f, WM_IME_STARTCOMPOSITION, 0, 0);
  unsigned first = static_cast<unsigned char>(sjis[0]);
  PostMessage(f, WM_IME_COMPOSITION, first, GCS_COMPSTR | GCS_CURSORPOS);
}

void injectImeResult(const char* sjis) {
  HWND f = GetFocus();
  if (!f || !sjis) return;
  {
    std::lock_guard<std::mutex> g(g_m);
    Context& c = g_contexts[f];
    c.result = sjis;
    // The drawn text stays on screen until WM_IME_ENDCOMPOSITION, posted last, erases it.
    c.comp.clear();
  }
  PostMessage(f, WM_IME_COMPOSITION, static_cast<unsigned char>(sjis[0]), GCS_RESULTSTR);
  PostMessage(f, WM_IME_ENDCOMPOSITION, 0, 0);
}

}  // namespace ui
