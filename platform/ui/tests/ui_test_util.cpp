/*
 * Drives windows from the calling thread and turns what they draw into pixels that tests can
 * count. Pictures travel through PNG files: a window or a Canvas is written into the caller's
 * folder, then read back into an Image that owns the cairo surface. The file names are fixed, so a
 * later picture overwrites the file, but Images already loaded keep their pixels. A failed write
 * or read gives an empty Image of size 0 x 0.
 */
#include "ui_test_util.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

namespace uitest {

void headless() { ::unsetenv("DISPLAY"); }

std::string runCommand(const std::string& cmd) {
  std::string out;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

void pump() {
  MSG m;
  // The cap of 100000 messages ends the loop even when handlers keep posting new ones.
  for (int guard = 0; guard < 100000 && PeekMessage(&m, 0, 0, 0, PM_REMOVE); ++guard) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
}

bool pumpUntil(const std::function<bool()>& pred) {
  for (int i = 0; i < 500; ++i) {
    pump();
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

LOGFONTA logfont(const char* face, int height) {
  LOGFONTA lf;
  lf.lfHeight = height;
  lf.lfCharSet = SHIFTJIS_CHARSET;
  std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return lf;
}

Image::Image(const std::string& path) {
  // cairo returns a surface object even on failure, so the status decides; an error surface is
  // released and s_ stays null.
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) s_ = s;
  else cairo_surface_destroy(s);
}

Image::~Image() {
  if (s_) cairo_surface_destroy(s_);
}

Image::Image(Image&& o) noexcept : s_(std::exchange(o.s_, nullptr)) {}

Image& Image::operator=(Image&& o) noexcept {
  // The old surface passes to o, whose destructor frees it.
  std::swap(s_, o.s_);
  return *this;
}

int Image::width() const { return s_ ? cairo_image_surface_get_width(s_) : 0; }
int Image::height() const { return s_ ? cairo_image_surface_get_height(s_) : 0; }

COLORREF Image::at(int x, int y) const {
  // Points outside the picture, and any point of an empty Image, give CLR_INVALID, so countNot and
  // countDark can take rectangles that stick out.
  if (!s_ || x < 0 || y < 0 || x >= width() || y >= height()) return CLR_INVALID;
  const unsigned char* row = cairo_image_surface_get_data(s_) + static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(s_);
  // A pixel is a 32-bit word with red in bits 16-23, while COLORREF keeps red lowest: 0x00FF8000
  // becomes RGB(255, 128, 0).
  std::uint32_t px = reinterpret_cast<const std::uint32_t*>(row)[x];
  return RGB((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF);
}

int Image::countNot(const RECT& r, COLORREF bg) const {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (at(x, y) != bg && at(x, y) != CLR_INVALID) ++n;
  return n;
}

int Image::countDark(const RECT& r) const {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      COLORREF c = at(x, y);
      // The limit is an average of 96 per channel, a sum of 288: grey 95 (285) counts, grey 96
      // (288) does not, and pure red (255) does.
      if (c != CLR_INVALID && GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 96) ++n;
    }
  return n;
}

int Image::countIs(const RECT& r, COLORREF c) const {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (at(x, y) == c) ++n;
  return n;
}

bool Image::samePixels(const Image& o) const {
  if (width() != o.width() || height() != o.height()) return false;
  for (int y = 0; y < height(); ++y)
    for (int x = 0; x < width(); ++x)
      if (at(x, y) != o.at(x, y)) return false;
  return true;
}

Image snapshot(HWND hwnd, const std::string& dir) {
  std::string path = dir + "/snap.png";
  if (!ui::snapshotPng(hwnd, path)) return Image();
  return Image(path);
}

RECT clientInSnapshot(HWND top, HWND w) {
  RECT wr, cr;
  GetWindowRect(top, &wr);
  GetClientRect(w, &cr);
  POINT o{0, 0};
  ClientToScreen(w, &o);
  // A snapshot starts at the top window's outer corner: with top at (100, 100) and w's client
  // origin at (104, 123), the rectangle moves to (4, 23).
  OffsetRect(&cr, o.x - wr.left, o.y - wr.top);
  return cr;
}

Image snapshotNow(HWND hwnd, const std::string& dir, const char* name) {
  RedrawWindow(hwnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  if (const char* keep = std::getenv("WELM_KEEP_SNAPSHOTS")) ui::snapshotPng(hwnd, std::string(keep) + "/" + name);
  return snapshot(hwnd, dir);
}

Canvas::Canvas(int w, int h) : dc(CreateCompatibleDC(nullptr)), bmp_(CreateCompatibleBitmap(dc, w, h)) {
  SelectObject(dc, bmp_);
  PatBlt(dc, 0, 0, w, h, WHITENESS);
}

Canvas::~Canvas() {
  // The DC goes first, so that the bitmap and the font are no longer selected when they are
  // deleted.
  DeleteDC(dc);
  DeleteObject(bmp_);
  if (font_) DeleteObject(font_);
}

void Canvas::font(const char* face, int height) {
  LOGFONTA lf = logfont(face, height);
  HFONT f = CreateFontIndirectA(&lf);
  SelectObject(dc, f);
  if (font_) DeleteObject(font_);
  font_ = f;
}

Image Canvas::image(const std::string& dir) const {
  std::string path = dir + "/canvas.png";
  if (!ui::writePng(dc, path)) return Image();
  return Image(path);
}

}  // namespace uitest
