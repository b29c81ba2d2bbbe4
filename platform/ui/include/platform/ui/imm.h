// The input method: one input context per window, the composition window at
// a point in a font, and the composition and result strings.
//
// While the user composes, the focus window gets WM_IME_STARTCOMPOSITION,
// WM_IME_COMPOSITION (lParam GCS_COMPSTR: the string being composed, read with
// ImmGetCompositionStringA) and, once the text is chosen, WM_IME_COMPOSITION
// with GCS_RESULTSTR, then WM_IME_ENDCOMPOSITION. DefWindowProcA shows the
// composition at the set point in the set font (over the window, until the
// composition ends) and turns the result into WM_CHAR messages, one per
// Shift-JIS byte, lead byte first. Tests feed the same path with
// ui::injectImeComposition and ui::injectImeResult.
#pragma once
#include "platform/ui/winuser.h"

typedef std::uintptr_t HIMC;

constexpr DWORD CFS_DEFAULT = 0x0000;
constexpr DWORD CFS_RECT = 0x0001;
constexpr DWORD CFS_POINT = 0x0002;
constexpr DWORD CFS_FORCE_POSITION = 0x0020;
constexpr LPARAM GCS_COMPREADSTR = 0x0001;
constexpr LPARAM GCS_COMPSTR = 0x0008;
constexpr LPARAM GCS_CURSORPOS = 0x0080;
constexpr LPARAM GCS_RESULTSTR = 0x0800;
constexpr LONG IMM_ERROR_NODATA = -1;

struct COMPOSITIONFORM {
  DWORD dwStyle = CFS_DEFAULT;
  POINT ptCurrentPos;   // client coordinates of the context's window
  RECT rcArea;
};

HIMC ImmGetContext(HWND hwnd);   // 0 for a window that is not this process's
BOOL ImmReleaseContext(HWND hwnd, HIMC himc);
BOOL ImmSetCompositionWindow(HIMC himc, const COMPOSITIONFORM* form);
BOOL ImmGetCompositionWindow(HIMC himc, COMPOSITIONFORM* form);
BOOL ImmSetCompositionFontA(HIMC himc, const LOGFONTA* lf);
BOOL ImmGetCompositionFontA(HIMC himc, LOGFONTA* lf);
// Bytes of the string (no terminator); with size 0 the bytes needed.
LONG ImmGetCompositionStringA(HIMC himc, DWORD index, void* buf, DWORD size);
BOOL ImmGetOpenStatus(HIMC himc);
BOOL ImmSetOpenStatus(HIMC himc, BOOL open);

namespace ui {

// Composition text (Shift-JIS) for the focus window, as the input method sends it.
void injectImeComposition(const char* sjis);
// The chosen text: the result message and the end of the composition.
void injectImeResult(const char* sjis);

}  // namespace ui
