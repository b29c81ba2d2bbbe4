// What the window tests share: message pumping, snapshots read back as
// pixels, and the check that a test runs without a display.
#pragma once
#include <cairo.h>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/ui/gdi.h"
#include "platform/ui/winuser.h"

namespace uitest {

// Makes the process headless: call before the first window.
void headless();

// Runs every message waiting (translating keys), with sent and posted ones,
// paints and timers due.
void pump();
// The standard output of a shell command ("" when it cannot be started).
std::string runCommand(const std::string& cmd);
// Pumps until pred holds, for up to 5 s: X events arrive on their own thread.
bool pumpUntil(const std::function<bool()>& pred);

LOGFONTA logfont(const char* face, int height);

// An RGB picture, from a PNG file or a window.
class Image {
 public:
  Image() = default;
  explicit Image(const std::string& pngPath);
  ~Image();
  Image(Image&& o) noexcept;
  Image& operator=(Image&& o) noexcept;
  bool ok() const { return s_ != nullptr; }
  int width() const;
  int height() const;
  COLORREF at(int x, int y) const;
  // Pixels in the rectangle that differ from `bg`.
  int countNot(const RECT& r, COLORREF bg) const;
  int countIs(const RECT& r, COLORREF c) const;
  // Pixels in the rectangle dark enough to be ink (text, marks, frames).
  int countDark(const RECT& r) const;
  bool samePixels(const Image& o) const;
  cairo_surface_t* surface() const { return s_; }

 private:
  cairo_surface_t* s_ = nullptr;
};

Image snapshot(HWND hwnd, const std::string& dir);
// The client area of w (a window or control under top) where a snapshot of top shows it.
RECT clientInSnapshot(HWND top, HWND w);
// Paints what is pending in the window and its children, then snapshots it;
// with WELM_KEEP_SNAPSHOTS set, a copy named `name` is kept in that folder.
Image snapshotNow(HWND hwnd, const std::string& dir, const char* name);

// A memory DC on a white bitmap; owns the DC, the bitmap and the font it was
// given, all freed (the font selected out first) when it goes.
class Canvas {
 public:
  Canvas(int w, int h);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  void font(const char* face, int height);   // replaces the previous one
  Image image(const std::string& dir) const;
  HDC dc;

 private:
  HBITMAP bmp_;
  HFONT font_ = nullptr;
};

}  // namespace uitest
