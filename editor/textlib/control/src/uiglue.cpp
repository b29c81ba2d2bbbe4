/*
 * Wraps window, drawing, caret, input method, font and clipboard calls so that callers pass plain
 * integers, strings and callbacks. The drawing helpers get a device context, hand it to the
 * callback and release it afterwards, so a callback must not keep it. The clipboard pair shares
 * one format: text with a closing NUL, plus an optional two-byte number under a private format
 * that the caller registers first.
 */
#include "src/uiglue.h"

#include "platform/ui/clipboard.h"
#include "platform/ui/gdi.h"
#include "platform/ui/imm.h"
#include "platform/ui/winuser.h"

#include <cstdio>
#include <cstring>

namespace textlib::uiglue {

void ShowWithStyle(Hwnd h, std::uint32_t style, int x, int y, int w, int hgt) {
  // WS_VISIBLE is left out here so that the window gets its place before SW_SHOW makes it appear.
  SetWindowLongPtr(h, GWL_STYLE, static_cast<std::intptr_t>(style & ~WS_VISIBLE));
  MoveWindow(h, x, y, w, hgt, FALSE);
  ShowWindow(h, SW_SHOW);
}

void MoveTo(Hwnd h, int x, int y, int w, int hgt) { MoveWindow(h, x, y, w, hgt, TRUE); }

void ClientSize(Hwnd h, int* w, int* hgt) {
  RECT rc;
  // A failed call gives a 0 by 0 size instead of uninitialised numbers.
  if (!GetClientRect(h, &rc)) rc = RECT{};
  *w = rc.right - rc.left;
  *hgt = rc.bottom - rc.top;
}

void OnPaint(Hwnd h, const std::function<void(HDC__*)>& paint) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  if (dc) paint(dc);
  EndPaint(h, &ps);
}

void OnClientDc(Hwnd h, const std::function<void(HDC__*)>& paint) {
  HDC dc = GetDC(h);
  if (!dc) return;
  paint(dc);
  ReleaseDC(h, dc);
}

void OnClientDcWithin(Hwnd h, const std::vector<std::pair<int, int>>& bands, const std::function<void(HDC__*)>& paint) {
  RECT c;
  if (!GetClientRect(h, &c)) return;
  // Starts as an empty region, because CombineRgn needs an existing destination; the loop then
  // adds the bands to it one by one.
  HRGN within = CreateRectRgn(0, 0, 0, 0);
  for (const auto& [top, bottom] : bands) {
    HRGN band = CreateRectRgn(0, top, c.right, bottom);
    CombineRgn(within, within, band, RGN_OR);
    DeleteObject(band);
  }
  HDC dc = GetDCEx(h, within, DCX_INTERSECTRGN);
  DeleteObject(within);
  if (!dc) return;
  paint(dc);
  ReleaseDC(h, dc);
}

void SetVScroll(Hwnd h, int min, int max, int pos) {
  // The range is set without a redraw, so the bar is drawn once, with the new position.
  SetScrollRange(h, SB_VERT, min, max, FALSE);
  SetScrollPos(h, SB_VERT, pos, TRUE);
}

void SetHScroll(Hwnd h, int min, int max, int pos) {
  SetScrollRange(h, SB_HORZ, min, max, FALSE);
  SetScrollPos(h, SB_HORZ, pos, TRUE);
}

int TabChars() { return ui::kTabChars; }

void SetCursorKind(CursorKind kind) {
  const char* name = kind == kCursorIBeam ? IDC_IBEAM
                     : kind == kCursorTranslate ? "trancursor"
                     : kind == kCursorLock      ? "lockcursor"
                                                : IDC_ARROW;
  SetCursor(LoadCursorA(nullptr, name));
}

void PointerInClient(Hwnd h, int* x, int* y) {
  POINT pt{0, 0};
  GetCursorPos(&pt);
  ScreenToClient(h, &pt);
  *x = pt.x, *y = pt.y;
}

void Caret(Hwnd h, int op, int x, int y, int height) {
  switch (op) {
    case kCaretCreate: CreateCaret(h, nullptr, 2, height); break;
    case kCaretDestroy: DestroyCaret(); break;
    case kCaretShow: ShowCaret(h); break;
    case kCaretHide: HideCaret(h); break;
    case kCaretMove: SetCaretPos(x, y); break;
  }
}

void SetCompositionPoint(Hwnd h, int x, int y, HFONT__* font) {
  HIMC imc = ImmGetContext(h);
  if (!imc) return;
  COMPOSITIONFORM cf;
  cf.dwStyle = CFS_POINT;
  cf.ptCurrentPos = POINT{x, y};
  ImmSetCompositionWindow(imc, &cf);
  LOGFONTA lf;
  if (font && GetObjectA(font, sizeof lf, &lf)) ImmSetCompositionFontA(imc, &lf);
  ImmReleaseContext(h, imc);
}

HFONT__* CreateFont(const LOGFONTA& lf) { return CreateFontIndirectA(&lf); }

HFONT__* CreateFont(const char* face, int height) {
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfCharSet = SHIFTJIS_CHARSET;
  lf.lfWeight = 400;
  // A face name longer than the field is cut and still ends in a NUL.
  std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", face);
  return CreateFontIndirectA(&lf);
}

void DeleteFont(HFONT__* font) {
  if (font) DeleteObject(font);
}

void Beep() { MessageBeep(0); }

unsigned RegisterClipboardFormat(const char* name) { return RegisterClipboardFormatA(name); }

void Capture(Hwnd h, bool on) {
  if (on) SetCapture(h);
  else ReleaseCapture();
}

bool ClipboardPut(Hwnd h, const std::string& text, unsigned privateFormat, int privateValue) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  if (!block) return false;
  char* p = static_cast<char*>(GlobalLock(block));
  std::memcpy(p, text.data(), text.size());
  p[text.size()] = '\0';
  GlobalUnlock(block);
  if (!OpenClipboard(h)) {
    // The clipboard takes over the block in SetClipboardData, so up to then it has to be freed
    // here.
    GlobalFree(block);
    return false;
  }
  EmptyClipboard();
  bool ok = SetClipboardData(CF_TEXT, block) != nullptr;
  // A negative value or a zero format puts the text alone on the clipboard.
  if (ok && privateValue >= 0 && privateFormat) {
    HGLOBAL v = GlobalAlloc(GMEM_MOVEABLE, 2);
    if (v) {
      auto* b = static_cast<unsigned char*>(GlobalLock(v));
      // Low byte first: the value 2 is stored as the bytes 2 and 0, which ClipboardGet puts
      // together again.
      b[0] = static_cast<unsigned char>(privateValue & 0xFF);
      b[1] = static_cast<unsigned char>((privateValue >> 8) & 0xFF);
      GlobalUnlock(v);
      ok = SetClipboardData(privateFormat, v) != nullptr;
    }
  }
  CloseClipboard();
  return ok;
}

bool ClipboardGet(Hwnd h, std::string* text, unsigned privateFormat, int* privateValue) {
  *privateValue = -1;
  text->clear();
  if (!OpenClipboard(h)) return false;
  bool ok = false;
  if (HGLOBAL block = GetClipboardData(CF_TEXT)) {
    const std::size_t size = GlobalSize(block);
    if (const char* p = static_cast<const char*>(GlobalLock(block))) {
      // The length is bounded by the block's size, so text without a NUL is not read past its end.
      text->assign(p, strnlen(p, size));
      GlobalUnlock(block);
      ok = true;
    }
  }
  // Read whether or not there was text; the result tells about the text alone.
  if (HGLOBAL v = privateFormat ? GetClipboardData(privateFormat) : nullptr) {
    const auto* b = static_cast<const unsigned char*>(GlobalLock(v));
    if (b && GlobalSize(v) >= 2) {
      const int value = b[0] | (b[1] << 8);
      if (value >= 0 && value <= 2) *privateValue = value;
    }
    if (b) GlobalUnlock(v);
  }
  CloseClipboard();
  return ok;
}

bool ClipboardHasText() { return IsClipboardFormatAvailable(CF_TEXT); }

void Focus(Hwnd h) {
  // Setting the focus again where it already is would be a needless call.
  if (GetFocus() != h) SetFocus(h);
}

}  // namespace textlib::uiglue
