// What the drawing code shares inside the layer: the objects behind the GDI
// handles, the font cache's per-font data and device-context construction.
#pragma once
#include <atomic>
#include <cairo.h>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/gdi.h"

namespace ui::detail {

enum class ObjKind : std::uint8_t { Pen = 1, Brush = 2, Font = 6, Bitmap = 7, Region = 8 };

struct GdiObj {
  explicit GdiObj(ObjKind k) : kind(k) {}
  ObjKind kind;
  bool stock = false;
  int selected = 0;   // DCs (and saved DC states) holding it
};

// One decoded character of a Shift-JIS run.
struct Char {
  unsigned code;   // lead * 256 + trail, or the single byte; kReplacement for a bad byte
  int bytes;       // 1 or 2
};
constexpr unsigned kReplacement = 0x10000;

// Decodes the character at s[i] (i < len); never reads s[len] or beyond.
Char decodeAt(const unsigned char* s, int len, int i);
// The Unicode code point of a code (0 when the code page has none).
unsigned codeToUnicode(unsigned code);

// A font as drawn: the face, size and the cached widths of every code. Fonts
// of equal LOGFONTs share one FontData; the caches are relaxed atomics, so
// threads may measure at once (filling a slot twice gives the same value).
struct FontData {
  bool testFont = false;
  int em = 16;   // character height in pixels
  int ascent = 0, descent = 0, height = 0, aveWidth = 0, maxWidth = 0;
  int weight = FW_NORMAL;
  bool italic = false, underline = false, strikeOut = false;
  std::string file;
  cairo_scaled_font_t* scaled = nullptr;   // null for the test font
  std::atomic<int> width1[256];                       // single bytes (-1 until measured)
  std::unique_ptr<std::atomic<std::int16_t>[]> width2;   // double-byte codes, -1 until measured
  std::atomic<int> replacementWidth{-1};
  std::unique_ptr<std::atomic<std::uint32_t>[]> glyph2;  // double-byte glyph indexes + 1, 0 until looked up
  std::atomic<std::uint32_t> glyph1[256];
  std::atomic<std::uint32_t> replacementGlyph{0};

  int widthOf(unsigned code);   // the advance of one code (kReplacement included)
  std::uint32_t glyphOf(unsigned code);
};

// The shared data of a LOGFONT's font (a replacement when the face is unknown).
std::shared_ptr<FontData> fontFor(const LOGFONTA& lf);
// The face names offered (Shift-JIS): the suite's aliases, then the IPA families.
std::vector<std::string> faceNames();

struct Pen : GdiObj {
  Pen() : GdiObj(ObjKind::Pen) {}
  UINT style = PS_SOLID;
  int width = 1;
  COLORREF color = 0;
};
struct Brush : GdiObj {
  Brush() : GdiObj(ObjKind::Brush) {}
  UINT style = BS_SOLID;
  COLORREF color = 0;
  int hatch = 0;
};
struct Font : GdiObj {
  Font() : GdiObj(ObjKind::Font) {}
  LOGFONTA lf;
  std::shared_ptr<FontData> data;
};
struct Bitmap : GdiObj {
  Bitmap() : GdiObj(ObjKind::Bitmap) {}
  ~Bitmap() {
    if (surface) cairo_surface_destroy(surface);
  }
  cairo_surface_t* surface = nullptr;
  HDC selectedIn = nullptr;
};
struct Region : GdiObj {
  Region() : GdiObj(ObjKind::Region), rgn(cairo_region_create()) {}
  ~Region() { cairo_region_destroy(rgn); }
  cairo_region_t* rgn;
};

enum class DcKind : std::uint8_t { Window, Memory, Printer };

struct DcState {
  Pen* pen = nullptr;
  Brush* brush = nullptr;
  Font* font = nullptr;
  COLORREF text = 0, bk = RGB(255, 255, 255);
  int bkMode = OPAQUE;
  UINT align = TA_LEFT | TA_TOP;
  int rop2 = R2_COPYPEN;
  POINT org;   // viewport origin
  POINT cur;
  cairo_region_t* clip = nullptr;   // device coordinates; null: no clip beyond the base
};

// The picture of PNG bytes (owned by the caller), or null when they are no PNG.
cairo_surface_t* pngSurface(const unsigned char* bytes, std::size_t size);

}  // namespace ui::detail

struct HDC__ {
  ui::detail::DcKind kind = ui::detail::DcKind::Window;
  cairo_surface_t* target = nullptr;   // referenced
  cairo_t* cr = nullptr;
  POINT base;                          // device offset of the window's client origin
  cairo_region_t* baseClip = nullptr;  // the visible area, device coordinates; null: the whole target
  ui::detail::DcState st;
  std::vector<ui::detail::DcState> saved;
  ui::detail::Bitmap* bitmap = nullptr;   // memory DCs
  HWND hwnd = 0;
  double scale = 1.0;   // device units per cairo unit inverse (printer: 72 / 600)
  int dpi = ui::kScreenDpi;
  int pageW = 0, pageH = 0;   // printer page in dots
  void* printJob = nullptr;   // print.cpp
};

namespace ui::detail {

// A DC drawing on `target` with its logical origin at `base`, limited to
// `visible` (taken over; null: the whole target).
HDC makeDc(DcKind kind, cairo_surface_t* target, POINT base, cairo_region_t* visible, HWND hwnd);
// Points the DC at another target (a new page, a resized surface), keeping its state.
void retarget(HDC dc, cairo_surface_t* target, cairo_region_t* visible);
void freeDc(HDC dc);
void releasePrinter(HDC dc);   // a printer DC's job: an open document is abandoned
void applyClip(HDC dc);
cairo_region_t* regionOf(HRGN rgn);   // the region behind a handle (null: none)
cairo_surface_t* newImage(int w, int h);   // RGB24, white
Font* defaultFont();
void setColor(cairo_t* cr, COLORREF c);
void fillDeviceRect(HDC dc, int x, int y, int w, int h, COLORREF c);
void invertDeviceRect(HDC dc, int x, int y, int w, int h);
void drawTextRun(HDC dc, int x, int y, const char* s, int len);   // device position, top left, current font
int runWidth(FontData& f, const char* s, int len);
bool writePngFile(cairo_surface_t* s, const std::string& path);   // atomically replaced

}  // namespace ui::detail
