// What the window tests share: message pumping, snapshots read back as
// pixels, and the check that a test runs without a display.
#pragma once
#include <cairo.h>
#include <cstdint>
#include <string>

#include "platform/ui/gdi.h"
#include "platform/ui/winuser.h"

namespace uitest {

// Makes the process headless: call before the first window.
void headless();

// Runs every message waiting (translating keys), with sent and posted ones,
// paints and timers due.
void pump();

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
  bool samePixels(const Image& o) const;
  cairo_surface_t* surface() const { return s_; }

 private:
  cairo_surface_t* s_ = nullptr;
};

Image snapshot(HWND hwnd, const std::string& dir);

// A memory DC with a white bitmap; freed with freeCanvas.
HDC canvas(int w, int h, HBITMAP* bmp);
void freeCanvas(HDC dc, HBITMAP bmp);
Image imageOf(HDC memoryDc, const std::string& dir);

}  // namespace uitest
