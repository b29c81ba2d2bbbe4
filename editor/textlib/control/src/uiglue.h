// The platform UI calls of the editor control, behind plain types: the
// control's window code is written on the class library, whose headers and
// the UI core's declare their own POINT, RECT and LONG, so the two never
// meet in one translation unit.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct HDC__;
struct HFONT__;
struct LOGFONTA;

namespace textlib::uiglue {

using Hwnd = std::uint32_t;

// Gives a class-library window its UI style and place, and shows it.
void ShowWithStyle(Hwnd h, std::uint32_t style, int x, int y, int w, int hgt);
void MoveTo(Hwnd h, int x, int y, int w, int hgt);
void ClientSize(Hwnd h, int* w, int* hgt);
// Runs paint inside BeginPaint/EndPaint, or on a client DC shown at the end.
void OnPaint(Hwnd h, const std::function<void(HDC__*)>& paint);
void OnClientDc(Hwnd h, const std::function<void(HDC__*)>& paint);
// The same on a client DC limited to the given y ranges [top, bottom) of
// the whole width: the display gets those only.
void OnClientDcWithin(Hwnd h, const std::vector<std::pair<int, int>>& bands, const std::function<void(HDC__*)>& paint);
void SetVScroll(Hwnd h, int min, int max, int pos);
void Caret(Hwnd h, int op, int x = 0, int y = 0, int height = 0);   // see kCaret...
enum CaretOp { kCaretCreate, kCaretDestroy, kCaretShow, kCaretHide, kCaretMove };
// Moves the input method's composition window to a client point, in the font.
void SetCompositionPoint(Hwnd h, int x, int y, HFONT__* font);
HFONT__* CreateFont(const LOGFONTA& lf);
HFONT__* CreateFont(const char* face, int height);
void DeleteFont(HFONT__* font);
void Beep();
unsigned RegisterClipboardFormat(const char* name);
void Capture(Hwnd h, bool on);
// The clipboard: CF_TEXT (Shift-JIS, read up to its first NUL) and the
// private format's 2-byte value (-1 none; a value outside 0-2 reads as none).
bool ClipboardPut(Hwnd h, const std::string& text, unsigned privateFormat, int privateValue);
bool ClipboardGet(Hwnd h, std::string* text, unsigned privateFormat, int* privateValue);
bool ClipboardHasText();
void SetHScroll(Hwnd h, int min, int max, int pos);
// The platform's tab width in average characters.
int TabChars();
// The cursor shapes of the control: system arrow and I-beam, and the
// program's "trancursor" and "lockcursor".
enum CursorKind { kCursorArrow, kCursorIBeam, kCursorTranslate, kCursorLock };
void SetCursorKind(CursorKind kind);
// The pointer's place in h's client coordinates.
void PointerInClient(Hwnd h, int* x, int* y);
// Keyboard input goes to h (WM_KILLFOCUS and WM_SETFOCUS as the platform sends them).
void Focus(Hwnd h);

}  // namespace textlib::uiglue
