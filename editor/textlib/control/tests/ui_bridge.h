// What the control's window tests need of the platform UI, behind plain
// types (the tests are written on the class library, whose headers and the
// UI core's do not meet in one translation unit).
#pragma once
#include <cstdint>
#include <string>

struct LOGFONTA;

namespace bridge {

// The layer's fixed-metric test font, 16 pixels high.
const LOGFONTA& TestFont();

void Headless();
bool Snapshot(std::uint32_t hwnd, const std::string& path);
// 0xBBGGRR of a PNG's pixel; 0xFFFFFFFF outside or unreadable.
std::uint32_t Pixel(const std::string& png, int x, int y);
// Pixels of a rectangle of the PNG that differ from colour.
int CountNot(const std::string& png, int l, int t, int r, int b, std::uint32_t colour);
bool SamePixels(const std::string& a, const std::string& b);
void InjectText(const char* sjis);
void InjectKey(unsigned vk, bool down);
void InjectClick(std::uint32_t hwnd, int x, int y, bool shift = false);
void InjectDrag(std::uint32_t hwnd, int x0, int y0, int x1, int y1);
// A press, a move with the button held or not, a release, one at a time.
void InjectPress(std::uint32_t hwnd, int x, int y);
void InjectMove(std::uint32_t hwnd, int x, int y);
void InjectRelease(std::uint32_t hwnd, int x, int y);
bool HasCapture(std::uint32_t hwnd);
// The test clock: timers fire only as it is advanced.
void UseTestClock(bool on);
void AdvanceClock(unsigned ms);
// The input method's path: a composition in progress, its committed
// result (as WM_CHAR bytes), and where its window is set for hwnd.
void ImeCompose(const char* sjis);
void ImeResult(const char* sjis);
bool CompositionPoint(std::uint32_t hwnd, int* x, int* y);
// The cursor shown now: "arrow", "ibeam", or a resource name.
std::string CursorName();
int Beeps();
std::uint32_t SysColour(int index);
constexpr int kColourWindow = 5, kColourWindowText = 8, kColourHighlight = 13;
void Pump();
bool PumpUntil(bool (*pred)(void*), void* data);
bool UsingX11();
// Whether the X server shows the top-level window (waited for).
bool XViewable(std::uint32_t hwnd);
// The window's pixels as the X server holds them, written as a PNG.
bool XImagePng(std::uint32_t hwnd, const std::string& path);

// XTest input on the display: a click at a client point of hwnd, and keys
// typed by their X key symbols (letters, digits, Return, BackSpace), a
// chord as "Shift_L+Right".
bool XClick(std::uint32_t hwnd, int x, int y);
bool XPress(std::uint32_t hwnd, int x, int y);
bool XMove(std::uint32_t hwnd, int x, int y);
bool XRelease(std::uint32_t hwnd, int x, int y);
bool XType(const char* keysyms);

// Puts raw bytes as CF_TEXT (no NUL added) and, when format is not 0, the
// bytes of value as that format; reads CF_TEXT back (up to a NUL).
bool ClipboardRaw(const std::string& bytes, unsigned format, const std::string& value);
std::string ClipboardText();

}  // namespace bridge
