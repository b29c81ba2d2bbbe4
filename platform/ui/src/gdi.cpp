// GDI over cairo: device contexts, objects, shapes, bitmaps, regions, text.
//
// All drawing happens in device pixels with integer rectangles, antialiasing
// off for shapes, so that a FillRect or a 1-pixel line sets exactly the
// pixels GDI would. Text is placed glyph by glyph at the cached advances.
#include <cairo-pdf.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <unistd.h>

#include "gdi_internal.h"
#include "platform/sjis.h"
#include "wnd_internal.h"

using namespace ui::detail;

namespace ui::detail {
namespace {

// The position in the array is the COLOR_ index of the Windows API, so entries must not be moved
// or dropped.
constexpr COLORREF kSysColors[] = {
    RGB(192, 192, 192),  // scroll bar
    RGB(0, 128, 128),    // background
    RGB(0, 0, 128),      // active caption
    RGB(128, 128, 128),  // inactive caption
    RGB(192, 192, 192),  // menu
    RGB(255, 255, 255),  // window
    RGB(0, 0, 0),        // window frame
    RGB(0, 0, 0),        // menu text
    RGB(0, 0, 0),        // window text
    RGB(255, 255, 255),  // caption text
    RGB(192, 192, 192),  // active border
    RGB(192, 192, 192),  // inactive border
    RGB(128, 128, 128),  // application workspace
    RGB(0, 0, 128),      // highlight
    RGB(255, 255, 255),  // highlight text
    RGB(192, 192, 192),  // button face
    RGB(128, 128, 128),  // button shadow
    RGB(128, 128, 128),  // grey text
    RGB(0, 0, 0),        // button text
    RGB(192, 192, 192),  // inactive caption text
    RGB(255, 255, 255),  // button highlight
    RGB(0, 0, 0),        // 3-D dark shadow
    RGB(223, 223, 223),  // 3-D light
    RGB(0, 0, 0),        // info text
    RGB(255, 255, 225),  // info background
};
constexpr int kSysColorCount = sizeof kSysColors / sizeof kSysColors[0];

// The objects behind GetStockObject and GetSysColorBrush, shared by all device contexts. The stock
// flag makes DeleteObject leave them alone.
struct Stock {
  // Brushes are indexed by their stock number. Pens start at stock number 6 and fonts at 10, so
  // those two need the offset taken off.
  Brush brushes[6];
  Pen pens[3];
  Font fonts[8];   // indexes 10..17
  Brush sysBrushes[kSysColorCount];
  Bitmap defaultBitmap;
  Stock() {
    const COLORREF bc[] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128), RGB(64, 64, 64), RGB(0, 0, 0), 0};
    for (int i = 0; i < 6; ++i) {
      brushes[i].stock = true;
      brushes[i].color = bc[i];
      brushes[i].style = i == NULL_BRUSH ? BS_NULL : BS_SOLID;
    }
    const COLORREF pc[] = {RGB(255, 255, 255), RGB(0, 0, 0), 0};
    for (int i = 0; i < 3; ++i) {
      pens[i].stock = true;
      pens[i].color = pc[i];
      pens[i].style = i == 2 ? PS_NULL : PS_SOLID;
    }
    for (int i = 0; i < 8; ++i) {
      Font& f = fonts[i];
      f.stock = true;
      f.lf.lfHeight = -12;
      f.lf.lfCharSet = SHIFTJIS_CHARSET;
      // i + 10 is the stock number, which makes the named constants usable here.
      bool fixed = i + 10 == OEM_FIXED_FONT || i + 10 == ANSI_FIXED_FONT || i + 10 == SYSTEM_FIXED_FONT;
      std::strcpy(f.lf.lfFaceName, fixed ? "ＭＳ ゴシック" : "ＭＳ Ｐゴシック");
      if (i + 10 == SYSTEM_FONT) {
        f.lf.lfHeight = 16;
        f.lf.lfWeight = FW_BOLD;
        std::strcpy(f.lf.lfFaceName, "System");
      }
      // Resolved here, so the first use of any stock object loads these fonts too.
      f.data = fontFor(f.lf);
    }
    for (int i = 0; i < kSysColorCount; ++i) {
      sysBrushes[i].stock = true;
      sysBrushes[i].color = kSysColors[i];
    }
    // What a memory DC holds before a bitmap is selected into it: a single pixel.
    defaultBitmap.stock = true;
    defaultBitmap.surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
  }
};

Stock& stock() {
  static Stock* s = new Stock;
  return *s;
}

// Keeps the selection counts that DeleteObject checks. Every DcState counts, saved ones as well,
// so a pen that is only in a saved state cannot be deleted under it.
void hold(DcState& s, int delta) {
  if (s.pen) s.pen->selected += delta;
  if (s.brush) s.brush->selected += delta;
  if (s.font) s.font->selected += delta;
}

// The clip is duplicated because each state owns and frees its own region, while pen, brush and
// font are shared and only counted.
DcState copyState(const DcState& s) {
  DcState c = s;
  if (s.clip) c.clip = cairo_region_copy(s.clip);
  hold(c, 1);
  return c;
}

// Undoes copyState. The object pointers stay in place, so a dropped state must be overwritten or
// discarded, not dropped again.
void dropState(DcState& s) {
  hold(s, -1);
  if (s.clip) cairo_region_destroy(s.clip);
  s.clip = nullptr;
}

// Logical to device: base is where the DC's area begins on its surface, org the viewport origin
// set by the program. With base 100 and org -20, x 5 lands on 85.
int devX(HDC dc, int x) { return x + dc->base.x + dc->st.org.x; }
int devY(HDC dc, int y) { return y + dc->base.y + dc->st.org.y; }

FontData& fontOf(HDC dc) { return *(dc->st.font ? dc->st.font : defaultFont())->data; }

// A printer's size comes from the page, since its target is no image surface that could be asked
// for width and height.
cairo_rectangle_int_t targetBox(HDC dc) {
  if (dc->kind == DcKind::Printer) return {0, 0, dc->pageW, dc->pageH};
  return {0, 0, cairo_image_surface_get_width(dc->target), cairo_image_surface_get_height(dc->target)};
}

// The device region drawing may touch (base clip and user clip together).
cairo_region_t* effectiveClip(HDC dc) {
  // The caller owns the returned region and has to destroy it. Without a base clip the whole
  // target counts as visible.
  cairo_rectangle_int_t box = targetBox(dc);
  cairo_region_t* r = dc->baseClip ? cairo_region_copy(dc->baseClip) : cairo_region_create_rectangle(&box);
  if (dc->st.clip) cairo_region_intersect(r, dc->st.clip);
  return r;
}

// The save and restore pair puts the old operator back, so fn can use the plain fill helpers,
// which draw with whatever operator is set.
void withOperator(HDC dc, cairo_operator_t op, const std::function<void()>& fn) {
  cairo_save(dc->cr);
  cairo_set_operator(dc->cr, op);
  fn();
  cairo_restore(dc->cr);
}

// Takes device coordinates. An empty or negative size, a null brush and BS_NULL draw nothing. For
// a hatch, the pixels between its lines stay as they were.
void fillBrushRect(HDC dc, int x, int y, int w, int h, Brush* b) {
  if (!b || b->style == BS_NULL || w <= 0 || h <= 0) return;
  if (b->style != BS_HATCHED) {
    fillDeviceRect(dc, x, y, w, h, b->color);
    return;
  }
  // Hatches: 1-pixel lines every 8 pixels, aligned to the device origin.
  cairo_t* cr = dc->cr;
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  cairo_clip(cr);
  setColor(cr, b->color);
  // Starts at the multiple of 8 at or before x, for x 13 at 8, so that neighbouring fills join up.
  // Lines outside the rectangle are cut off by the clip.
  for (int i = (x / 8) * 8; i < x + w + h; i += 8) {
    if (b->hatch == HS_VERTICAL || b->hatch == HS_CROSS) cairo_rectangle(cr, i, y, 1, h);
  }
  for (int j = (y / 8) * 8; j < y + h; j += 8) {
    if (b->hatch == HS_HORIZONTAL || b->hatch == HS_CROSS) cairo_rectangle(cr, x, j, w, 1);
  }
  cairo_fill(cr);
  if (b->hatch == HS_FDIAGONAL || b->hatch == HS_BDIAGONAL || b->hatch == HS_DIAGCROSS) {
    cairo_set_line_width(cr, 1);
    // A diagonal runs h pixels to the right on its way through the rectangle, so lines have to
    // begin up to h pixels left of x to fill the corner.
    for (int i = ((x - h) / 8) * 8 - 8; i < x + w + h; i += 8) {
      if (b->hatch != HS_BDIAGONAL) {
        cairo_move_to(cr, i + 0.5, y);
        cairo_line_to(cr, i + h + 0.5, y + h);
      }
      if (b->hatch != HS_FDIAGONAL) {
        cairo_move_to(cr, i + 0.5, y + h);
        cairo_line_to(cr, i + h + 0.5, y);
      }
    }
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

bool penDraws(HDC dc) { return dc->st.pen && dc->st.pen->style != PS_NULL; }
// Width 0, as well as anything negative, means one pixel.
int penWidth(HDC dc) { return dc->st.pen && dc->st.pen->width > 1 ? dc->st.pen->width : 1; }

// Strokes the current path with the selected pen, which must not be null. Operator and dash are
// set back at the end, so nothing carries over to the next shape.
void strokePath(HDC dc) {
  cairo_t* cr = dc->cr;
  Pen* p = dc->st.pen;
  cairo_set_line_width(cr, penWidth(dc));
  // Pixels on and off: 1 and 1 for a dotted pen, 6 and 2 for a dashed one.
  double dash[2] = {p->style == PS_DOT ? 1.0 : 6.0, p->style == PS_DOT ? 1.0 : 2.0};
  if (p->style == PS_DASH || p->style == PS_DOT) cairo_set_dash(cr, dash, 2, 0);
  if (dc->st.rop2 == R2_NOT || dc->st.rop2 == R2_XORPEN) {
    // The difference with white turns a channel value v into 255 - v, so a second R2_NOT stroke
    // over the first brings the old pixels back.
    cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
    setColor(cr, dc->st.rop2 == R2_NOT ? RGB(255, 255, 255) : p->color);
  } else {
    setColor(cr, p->color);
  }
  cairo_stroke(cr);
  cairo_set_dash(cr, nullptr, 0, 0);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
}

// A 1-pixel pen along a row or a column is a rectangle: exact end points.
void penLine(HDC dc, int x0, int y0, int x1, int y1) {
  if (!penDraws(dc)) return;
  int w = penWidth(dc);
  Pen* p = dc->st.pen;
  if (w == 1 && p->style == PS_SOLID && dc->st.rop2 == R2_COPYPEN && (x0 == x1 || y0 == y1)) {
    // The end point is left out, as in GDI. From x 2 to 6 the pixels 2 to 5 are filled; from 6 to
    // 2 the start becomes min(6, 3) = 3 and the pixels are 3 to 6. A line of no length draws
    // nothing.
    if (y0 == y1 && x0 != x1) fillDeviceRect(dc, std::min(x0, x1 + 1), y0, std::abs(x1 - x0), 1, p->color);
    else if (x0 == x1 && y0 != y1) fillDeviceRect(dc, x0, std::min(y0, y1 + 1), 1, std::abs(y1 - y0), p->color);
    return;
  }
  cairo_t* cr = dc->cr;
  cairo_save(cr);
  // A line of odd width must run through pixel centres to cover whole pixels; an even one runs
  // between them.
  double off = w % 2 ? 0.5 : 0;
  cairo_move_to(cr, x0 + off, y0 + off);
  cairo_line_to(cr, x1 + off, y1 + off);
  strokePath(dc);
  cairo_restore(cr);
}

void frameDeviceRect(HDC dc, int l, int t, int r, int b, int w, COLORREF c) {
  if (r - l <= 0 || b - t <= 0) return;
  // The two sides would meet or overlap, so the frame is simply a filled rectangle.
  if (w * 2 >= r - l || w * 2 >= b - t) {
    fillDeviceRect(dc, l, t, r - l, b - t, c);
    return;
  }
  fillDeviceRect(dc, l, t, r - l, w, c);
  fillDeviceRect(dc, l, b - w, r - l, w, c);
  // The upright sides leave out the corners the horizontal ones have covered, so each pixel is
  // painted once. A 10 by 10 frame of width 1 has sides 8 high.
  fillDeviceRect(dc, l, t + w, w, b - t - 2 * w, c);
  fillDeviceRect(dc, r - w, t + w, w, b - t - 2 * w, c);
}

// Adds a unit circle stretched to the box. The scale is undone before returning, while the path
// stays, so a later stroke has an even line width.
void ellipsePath(cairo_t* cr, double l, double t, double r, double b) {
  cairo_save(cr);
  cairo_translate(cr, (l + r) / 2, (t + b) / 2);
  // A scale of zero would put the cairo context into an error state that blocks all further
  // drawing, so a flat box gets half a pixel.
  cairo_scale(cr, (r - l) / 2 > 0 ? (r - l) / 2 : 0.5, (b - t) / 2 > 0 ? (b - t) / 2 : 0.5);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
}

template <typename T>
T* as(HGDIOBJ o, ObjKind k) {
  // Handles are pointers to the GdiObj base. The kind is checked before the cast, so a handle of
  // another type comes back as null, as a null handle does.
  auto* g = static_cast<GdiObj*>(o);
  return g && g->kind == k ? static_cast<T*>(g) : nullptr;
}

// Width of the text between a and b on one line, tabs at multiples of tabW
// from the line's start x0.
int spanWidth(FontData& f, const unsigned char* s, int a, int b, int tabW, int x0) {
  int x = x0;
  for (int i = a; i < b;) {
    if (s[i] == '\t' && tabW > 0) {
      // Moves on to the next multiple of tabW, at least one pixel further: with tabW 40, x 50 goes
      // to 80 and x 80 to 120.
      x = (x / tabW + 1) * tabW;
      ++i;
      continue;
    }
    Char c = decodeAt(s, b, i);
    x += f.widthOf(c.code);
    i += c.bytes;
  }
  return x - x0;
}

}  // namespace

void setColor(cairo_t* cr, COLORREF c) {
  cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

// The basis of most drawing here. It uses the operator in force, which is how invertDeviceRect and
// PATINVERT get their effect out of it.
void fillDeviceRect(HDC dc, int x, int y, int w, int h, COLORREF c) {
  if (w <= 0 || h <= 0) return;
  setColor(dc->cr, c);
  cairo_rectangle(dc->cr, x, y, w, h);
  cairo_fill(dc->cr);
}

void invertDeviceRect(HDC dc, int x, int y, int w, int h) {
  if (w <= 0 || h <= 0) return;
  withOperator(dc, CAIRO_OPERATOR_DIFFERENCE, [&] { fillDeviceRect(dc, x, y, w, h, RGB(255, 255, 255)); });
}

// Gives a white image the caller owns. Sizes below 1 are raised to 1, so a window of no area still
// has a surface.
cairo_surface_t* newImage(int w, int h) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w > 0 ? w : 1, h > 0 ? h : 1);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_destroy(cr);
  return s;
}

Font* defaultFont() { return &stock().fonts[SYSTEM_FONT - 10]; }

// Rebuilds cairo's clip from the base and user clips. Whoever changes either of them has to call
// this, as cairo keeps its own copy.
void applyClip(HDC dc) {
  cairo_t* cr = dc->cr;
  cairo_reset_clip(cr);
  cairo_region_t* r = effectiveClip(dc);
  int n = cairo_region_num_rectangles(r);
  for (int i = 0; i < n; ++i) {
    cairo_rectangle_int_t rc;
    cairo_region_get_rectangle(r, i, &rc);
    cairo_rectangle(cr, rc.x, rc.y, rc.width, rc.height);
  }
  // An empty region must block all drawing; a rectangle without area does that.
  if (n == 0) cairo_rectangle(cr, 0, 0, 0, 0);
  cairo_clip(cr);
  cairo_region_destroy(r);
}

// The scale is set before the clip, so that clip rectangles are read in the same units as the
// drawing.
static void setupCr(HDC dc) {
  dc->cr = cairo_create(dc->target);
  if (dc->scale != 1.0) cairo_scale(dc->cr, dc->scale, dc->scale);
  cairo_set_antialias(dc->cr, CAIRO_ANTIALIAS_NONE);
  applyClip(dc);
}

// Takes its own reference to target but takes over visible, which freeDc or retarget will destroy.
// A null target is allowed; the DC then has no cairo context, which drawing calls check through
// cr.
HDC makeDc(DcKind kind, cairo_surface_t* target, POINT base, cairo_region_t* visible, HWND hwnd) {
  HDC dc = new HDC__;
  dc->kind = kind;
  dc->target = target ? cairo_surface_reference(target) : nullptr;
  dc->base = base;
  dc->baseClip = visible;
  dc->hwnd = hwnd;
  // Stock pens are numbered from 6, so BLACK_PEN is element 1.
  dc->st.pen = &stock().pens[BLACK_PEN - 6];
  dc->st.brush = &stock().brushes[WHITE_BRUSH];
  dc->st.font = defaultFont();
  hold(dc->st, 1);
  if (dc->target) setupCr(dc);
  return dc;
}

// Moves the DC to another surface and takes over visible, as makeDc does. The selected objects,
// colours, origin and user clip are kept, and setupCr applies the clip to the new context.
void retarget(HDC dc, cairo_surface_t* target, cairo_region_t* visible) {
  if (dc->cr) cairo_destroy(dc->cr);
  dc->cr = nullptr;
  if (dc->target) cairo_surface_destroy(dc->target);
  dc->target = target ? cairo_surface_reference(target) : nullptr;
  if (dc->baseClip) cairo_region_destroy(dc->baseClip);
  dc->baseClip = visible;
  if (dc->target) setupCr(dc);
}

void freeDc(HDC dc) {
  if (!dc) return;
  // Saved states hold counts and regions of their own, so leaving them out would keep their
  // objects undeletable for good.
  for (DcState& s : dc->saved) dropState(s);
  dropState(dc->st);
  // Lets the bitmap be deleted or selected elsewhere after the DC is gone.
  if (dc->bitmap) dc->bitmap->selectedIn = nullptr;
  if (dc->cr) cairo_destroy(dc->cr);
  if (dc->target) {
    cairo_surface_flush(dc->target);
    cairo_surface_destroy(dc->target);
  }
  if (dc->baseClip) cairo_region_destroy(dc->baseClip);
  delete dc;
}

// Adds up the advances that drawTextRun uses, so a measured run and a drawn one agree. Tabs get no
// special treatment here.
int runWidth(FontData& f, const char* s, int len) {
  const auto* u = reinterpret_cast<const unsigned char*>(s);
  int w = 0;
  for (int i = 0; i < len;) {
    Char c = decodeAt(u, len, i);
    w += f.widthOf(c.code);
    i += c.bytes;
  }
  return w;
}

// Draws in device pixels with y at the top of the character cell; the baseline is y plus the
// ascent. Bytes are decoded as in runWidth. Background and alignment are the business of textAt.
void drawTextRun(HDC dc, int x, int y, const char* s, int len) {
  if (!dc->cr || len <= 0) return;
  FontData& f = fontOf(dc);
  const auto* u = reinterpret_cast<const unsigned char*>(s);
  cairo_t* cr = dc->cr;
  // Ink stays inside the run's measured box: glyphs that overhang their
  // advance or the ascent would otherwise leave marks a neighbour's
  // background fill does not cover.
  cairo_save(cr);
  cairo_rectangle(cr, x, y, runWidth(f, s, len), f.height);
  cairo_clip(cr);
  setColor(cr, dc->st.text);
  int start = x;
  if (f.testFont) {
    for (int i = 0; i < len;) {
      Char c = decodeAt(u, len, i);
      int w = f.widthOf(c.code);
      frameDeviceRect(dc, x, y, x + w, y + f.height, 1, dc->st.text);
      x += w;
      i += c.bytes;
    }
  } else {
    std::vector<cairo_glyph_t> glyphs;
    glyphs.reserve(len);
    std::string utf8;
    std::vector<cairo_text_cluster_t> clusters;
    // A PDF also receives the text as UTF-8 with one cluster per glyph, so that a viewer can
    // search and copy it. The byte count of each cluster must match what is appended to utf8.
    bool pdf = dc->kind == DcKind::Printer;
    for (int i = 0; i < len;) {
      Char c = decodeAt(u, len, i);
      glyphs.push_back({f.glyphOf(c.code), static_cast<double>(x), static_cast<double>(y + f.ascent)});
      x += f.widthOf(c.code);
      if (pdf) {
        unsigned cp = codeToUnicode(c.code);
        char buf[4];
        int n = 0;
        // UTF-8 by hand, up to three bytes, as code page 932 has nothing beyond U+FFFF. U+3042
        // becomes E3 81 82. A code without a character is passed as a space.
        if (cp < 0x80) buf[n++] = static_cast<char>(cp ? cp : ' ');
        else if (cp < 0x800) {
          buf[n++] = static_cast<char>(0xC0 | (cp >> 6));
          buf[n++] = static_cast<char>(0x80 | (cp & 0x3F));
        } else {
          buf[n++] = static_cast<char>(0xE0 | (cp >> 12));
          buf[n++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
          buf[n++] = static_cast<char>(0x80 | (cp & 0x3F));
        }
        utf8.append(buf, n);
        clusters.push_back({n, 1});
      }
      i += c.bytes;
    }
    cairo_save(cr);
    // Shapes are drawn without smoothing, text with it; the restore below ends the exception.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
    cairo_set_scaled_font(cr, f.scaled);
    if (pdf)
      cairo_show_text_glyphs(cr, utf8.data(), static_cast<int>(utf8.size()), glyphs.data(),
                             static_cast<int>(glyphs.size()), clusters.data(), static_cast<int>(clusters.size()),
                             cairo_text_cluster_flags_t(0));
    else
      cairo_show_glyphs(cr, glyphs.data(), static_cast<int>(glyphs.size()));
    cairo_restore(cr);
  }
  cairo_restore(cr);
  // One sixteenth of the em but at least a pixel: em 48 gives 3, em 12 gives 1. The lines are
  // drawn after the restore, so the box that clips the glyphs does not cut them.
  int lineH = f.em / 16 > 0 ? f.em / 16 : 1;
  if (f.underline) fillDeviceRect(dc, start, y + f.ascent + lineH, x - start, lineH, dc->st.text);
  if (f.strikeOut) fillDeviceRect(dc, start, y + f.ascent - f.ascent / 3, x - start, lineH, dc->st.text);
}

}  // namespace ui::detail

// ---- objects ---------------------------------------------------------------

COLORREF GetSysColor(int index) { return index >= 0 && index < kSysColorCount ? kSysColors[index] : 0; }
HBRUSH GetSysColorBrush(int index) {
  return index >= 0 && index < kSysColorCount ? reinterpret_cast<HBRUSH>(&stock().sysBrushes[index]) : nullptr;
}

HGDIOBJ GetStockObject(int index) {
  Stock& s = stock();
  if (index >= WHITE_BRUSH && index <= NULL_BRUSH) return &s.brushes[index];
  if (index >= WHITE_PEN && index <= NULL_PEN) return &s.pens[index - WHITE_PEN];
  // 15 is the stock palette in the Windows API, so the font in that slot is not handed out.
  if (index >= OEM_FIXED_FONT && index <= DEFAULT_GUI_FONT && index != 15) return &s.fonts[index - 10];
  return nullptr;
}

HPEN CreatePen(int style, int width, COLORREF color) {
  auto* p = new Pen;
  p->style = static_cast<UINT>(style);
  p->width = width;
  p->color = color;
  // The cast to the base comes first, because every reader turns the handle back into a GdiObj
  // pointer.
  return reinterpret_cast<HPEN>(static_cast<GdiObj*>(p));
}
HPEN CreatePenIndirect(const LOGPEN* lp) {
  return lp ? CreatePen(static_cast<int>(lp->lopnStyle), lp->lopnWidth.x, lp->lopnColor) : nullptr;
}
HBRUSH CreateSolidBrush(COLORREF color) {
  auto* b = new Brush;
  b->color = color;
  return reinterpret_cast<HBRUSH>(static_cast<GdiObj*>(b));
}
HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
  auto* b = new Brush;
  b->style = BS_HATCHED;
  b->hatch = hatch;
  b->color = color;
  return reinterpret_cast<HBRUSH>(static_cast<GdiObj*>(b));
}
HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
  if (!lb) return nullptr;
  // Hands out the shared stock brush instead of a new one; deleting it later does nothing and
  // reports success.
  if (lb->lbStyle == BS_NULL) return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  if (lb->lbStyle == BS_HATCHED) return CreateHatchBrush(static_cast<int>(lb->lbHatch), lb->lbColor);
  // Styles other than null and hatched end up as a solid brush.
  return CreateSolidBrush(lb->lbColor);
}

HFONT CreateFontIndirectA(const LOGFONTA* lf) {
  if (!lf) return nullptr;
  auto* f = new Font;
  f->lf = *lf;
  // A name that fills the whole array would have no terminator, and the string functions would
  // read past it.
  f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
  f->data = fontFor(f->lf);
  return reinterpret_cast<HFONT>(static_cast<GdiObj*>(f));
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, const char* face) {
  LOGFONTA lf;
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = static_cast<BYTE>(italic);
  lf.lfUnderline = static_cast<BYTE>(underline);
  lf.lfStrikeOut = static_cast<BYTE>(strikeOut);
  lf.lfCharSet = static_cast<BYTE>(charSet);
  lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
  lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  lf.lfQuality = static_cast<BYTE>(quality);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  if (face) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirectA(&lf);
}

// Deletes through the concrete type, chosen by kind. Stock objects report success and stay; a
// handle must not be used again after any other success.
BOOL DeleteObject(HGDIOBJ obj) {
  auto* g = static_cast<GdiObj*>(obj);
  if (!g) return FALSE;
  if (g->stock) return TRUE;
  // Still selected into a DC: refused, as GDI does, rather than left dangling.
  if (g->selected > 0) return FALSE;
  switch (g->kind) {
    case ObjKind::Pen: delete static_cast<Pen*>(g); break;
    case ObjKind::Brush: delete static_cast<Brush*>(g); break;
    case ObjKind::Font: delete static_cast<Font*>(g); break;
    case ObjKind::Bitmap:
      // Bitmaps are not part of DcState and have no count; the DC they are selected into is
      // recorded instead.
      if (static_cast<Bitmap*>(g)->selectedIn) return FALSE;
      delete static_cast<Bitmap*>(g);
      break;
    case ObjKind::Region: delete static_cast<Region*>(g); break;
  }
  return TRUE;
}

// Returns the size of the structure even if out is null or too small, in which case nothing is
// written. A caller can thus ask for the size first.
int GetObjectA(HGDIOBJ obj, int size, void* out) {
  auto* g = static_cast<GdiObj*>(obj);
  if (!g) return 0;
  switch (g->kind) {
    case ObjKind::Font:
      if (out && size >= static_cast<int>(sizeof(LOGFONTA))) std::memcpy(out, &static_cast<Font*>(g)->lf, sizeof(LOGFONTA));
      return sizeof(LOGFONTA);
    case ObjKind::Pen:
      if (out && size >= static_cast<int>(sizeof(LOGPEN))) {
        auto* p = static_cast<Pen*>(g);
        auto* lp = static_cast<LOGPEN*>(out);
        lp->lopnStyle = p->style;
        lp->lopnWidth.x = p->width;
        // A pen width is a POINT in LOGPEN, of which only x is used.
        lp->lopnColor = p->color;
      }
      return sizeof(LOGPEN);
    case ObjKind::Brush:
      if (out && size >= static_cast<int>(sizeof(LOGBRUSH))) {
        auto* b = static_cast<Brush*>(g);
        auto* lb = static_cast<LOGBRUSH*>(out);
        lb->lbStyle = b->style;
        lb->lbColor = b->color;
        lb->lbHatch = static_cast<std::uintptr_t>(b->hatch);
      }
      return sizeof(LOGBRUSH);
    case ObjKind::Bitmap:
      if (out && size >= static_cast<int>(sizeof(BITMAP))) {
        auto* b = static_cast<Bitmap*>(g);
        auto* bm = static_cast<BITMAP*>(out);
        bm->bmWidth = cairo_image_surface_get_width(b->surface);
        bm->bmHeight = cairo_image_surface_get_height(b->surface);
        bm->bmWidthBytes = cairo_image_surface_get_stride(b->surface);
        bm->bmBits = nullptr;
      }
      return sizeof(BITMAP);
    case ObjKind::Region: return 0;
  }
  return 0;
}

// ---- device contexts -------------------------------------------------------

HDC CreateCompatibleDC(HDC) {
  // All memory DCs start on the same one-pixel surface. Drawing needs a selected bitmap to have a
  // place of its own.
  Bitmap& b = stock().defaultBitmap;
  HDC dc = makeDc(DcKind::Memory, b.surface, POINT{}, nullptr, 0);
  return dc;
}

BOOL DeleteDC(HDC hdc) {
  // Window DCs are refused here and have to be given back another way.
  if (!hdc || hdc->kind == DcKind::Window) return FALSE;
  // Comes before freeDc, which deletes the structure.
  releasePrinter(hdc);
  freeDc(hdc);
  return TRUE;
}

// The result is the position in the stack, counted from 1, and is what RestoreDC takes.
int SaveDC(HDC hdc) {
  if (!hdc) return 0;
  hdc->saved.push_back(copyState(hdc->st));
  return static_cast<int>(hdc->saved.size());
}

BOOL RestoreDC(HDC hdc, int saved) {
  if (!hdc || hdc->saved.empty()) return FALSE;
  int n = static_cast<int>(hdc->saved.size());
  // A negative number counts back from the newest: with three states saved, -1 means 3 and -3
  // means 1. Positive numbers are used as they are.
  int target = saved < 0 ? n + saved + 1 : saved;
  if (target < 1 || target > n) return FALSE;
  // States saved after the wanted one are thrown away, and their counts and regions released.
  while (static_cast<int>(hdc->saved.size()) > target) {
    dropState(hdc->saved.back());
    hdc->saved.pop_back();
  }
  dropState(hdc->st);
  // The saved state moves into place: its counts and its clip go with it, so the emptied entry is
  // popped without dropState.
  hdc->st = hdc->saved.back();
  hdc->saved.pop_back();
  // The restored state may have another clip than the one cairo is using.
  if (hdc->cr) applyClip(hdc);
  return TRUE;
}

// A printer answers from its page, any other DC from the screen, memory DCs included.
int GetDeviceCaps(HDC hdc, int index) {
  if (!hdc) return 0;
  bool printer = hdc->kind == DcKind::Printer;
  int w = 0, h = 0;
  if (printer) {
    w = hdc->pageW;
    h = hdc->pageH;
  } else {
    screenSize(&w, &h);
  }
  int dpi = printer ? hdc->dpi : ui::kScreenDpi;
  switch (index) {
    case TECHNOLOGY: return printer ? DT_RASPRINTER : DT_RASDISPLAY;
    case HORZRES: case PHYSICALWIDTH: return w;
    case VERTRES: case PHYSICALHEIGHT: return h;
    // Millimetres from pixels: 4960 pixels at 600 dpi make 209.97, rounded to 210.
    case HORZSIZE: return static_cast<int>(std::lround(w * 25.4 / dpi));
    case VERTSIZE: return static_cast<int>(std::lround(h * 25.4 / dpi));
    case LOGPIXELSX: case LOGPIXELSY: return dpi;
    case BITSPIXEL: return 24;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case RASTERCAPS: return RC_BITBLT | RC_STRETCHBLT;
    case PHYSICALOFFSETX: case PHYSICALOFFSETY: return 0;
    default: return 0;
  }
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj) {
  auto* g = static_cast<GdiObj*>(obj);
  if (!hdc || !g) return nullptr;
  // Exchanges the object and moves the selection count along with it. The old object is returned
  // so that the caller can put it back, which it must do before deleting its own.
  auto swap = [](auto*& slot, auto* next) -> HGDIOBJ {
    auto* old = slot;
    if (old) old->selected--;
    next->selected++;
    slot = next;
    return static_cast<GdiObj*>(old);
  };
  switch (g->kind) {
    case ObjKind::Pen: return swap(hdc->st.pen, static_cast<Pen*>(g));
    case ObjKind::Brush: return swap(hdc->st.brush, static_cast<Brush*>(g));
    case ObjKind::Font: return swap(hdc->st.font, static_cast<Font*>(g));
    case ObjKind::Bitmap: {
      if (hdc->kind != DcKind::Memory) return nullptr;
      auto* b = static_cast<Bitmap*>(g);
      // A bitmap can be in one DC at a time; selecting it again into the same DC is allowed.
      if (b->selectedIn && b->selectedIn != hdc) return nullptr;
      // A null bitmap field stands for the shared default bitmap. Returning that one lets a caller
      // select it again to free its own bitmap, and the field then goes back to null.
      Bitmap* old = hdc->bitmap ? hdc->bitmap : &stock().defaultBitmap;
      if (hdc->bitmap) hdc->bitmap->selectedIn = nullptr;
      hdc->bitmap = b->stock ? nullptr : b;
      if (hdc->bitmap) b->selectedIn = hdc;
      // Without a visible region the whole bitmap can be drawn on.
      retarget(hdc, b->surface, nullptr);
      return static_cast<GdiObj*>(old);
    }
    // A region is copied rather than held, so there is no old object; the result is the region
    // type cast to a handle.
    case ObjKind::Region: return reinterpret_cast<HGDIOBJ>(static_cast<std::intptr_t>(SelectClipRgn(hdc, static_cast<HRGN>(obj))));
  }
  return nullptr;
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
  if (!hdc) return nullptr;
  switch (type) {
    case OBJ_PEN: return static_cast<GdiObj*>(hdc->st.pen);
    case OBJ_BRUSH: return static_cast<GdiObj*>(hdc->st.brush);
    case OBJ_FONT: return static_cast<GdiObj*>(hdc->st.font);
    case OBJ_BITMAP: return static_cast<GdiObj*>(hdc->bitmap ? hdc->bitmap : &stock().defaultBitmap);
  }
  return nullptr;
}

// Generates a setter and getter pair for one field of the DC state. The setter returns the old
// value for a later restore, and a null DC gives 0 from both. The fields live in st, so SaveDC and
// RestoreDC cover them.
#define DC_FIELD(Set, Get, Type, field)      \
  Type Set(HDC hdc, Type v) {                \
    if (!hdc) return 0;                      \
    Type old = hdc->st.field;                \
    hdc->st.field = v;                       \
    return old;                              \
  }                                          \
  Type Get(HDC hdc) { return hdc ? hdc->st.field : 0; }
DC_FIELD(SetTextColor, GetTextColor, COLORREF, text)
DC_FIELD(SetBkColor, GetBkColor, COLORREF, bk)
DC_FIELD(SetBkMode, GetBkMode, int, bkMode)
DC_FIELD(SetTextAlign, GetTextAlign, UINT, align)
#undef DC_FIELD

int SetROP2(HDC hdc, int rop) {
  if (!hdc) return 0;
  int old = hdc->st.rop2;
  hdc->st.rop2 = rop;
  return old;
}

BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* old) {
  if (!hdc) return FALSE;
  if (old) *old = hdc->st.org;
  // Affects later calls only. The user clip is stored in device coordinates and does not move with
  // the origin.
  hdc->st.org = POINT{x, y};
  return TRUE;
}
BOOL GetViewportOrgEx(HDC hdc, POINT* org) {
  if (!hdc || !org) return FALSE;
  *org = hdc->st.org;
  return TRUE;
}
BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, POINT* old) {
  if (!hdc) return FALSE;
  return SetViewportOrgEx(hdc, hdc->st.org.x + dx, hdc->st.org.y + dy, old);
}

// ---- shapes ---------------------------------------------------------------

BOOL MoveToEx(HDC hdc, int x, int y, POINT* old) {
  if (!hdc) return FALSE;
  // The position is kept in logical coordinates, so a later change of the viewport origin moves it
  // too.
  if (old) *old = hdc->st.cur;
  hdc->st.cur = POINT{x, y};
  return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
  if (!hdc || !hdc->cr) return FALSE;
  penLine(hdc, devX(hdc, hdc->st.cur.x), devY(hdc, hdc->st.cur.y), devX(hdc, x), devY(hdc, y));
  // The end pixel has not been drawn, but it is where the next line starts, so joined lines paint
  // each corner once.
  hdc->st.cur = POINT{x, y};
  return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* pts, int count) {
  if (!hdc || !pts || count < 2) return FALSE;
  for (int i = 1; i < count; ++i)
    penLine(hdc, devX(hdc, pts[i - 1].x), devY(hdc, pts[i - 1].y), devX(hdc, pts[i].x), devY(hdc, pts[i].y));
  return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* pts, int count) {
  if (!hdc || !hdc->cr || !pts || count < 2) return FALSE;
  cairo_t* cr = hdc->cr;
  Brush* b = hdc->st.brush;
  if (b && b->style != BS_NULL) {
    cairo_save(cr);
    // With no current point, the first cairo_line_to acts as a move, so the loop needs no special
    // first step.
    for (int i = 0; i < count; ++i) cairo_line_to(cr, devX(hdc, pts[i].x), devY(hdc, pts[i].y));
    cairo_close_path(cr);
    setColor(cr, b->color);
    cairo_fill(cr);
    cairo_restore(cr);
  }
  for (int i = 0; i < count; ++i) {
    const POINT& a = pts[i];
    // The remainder leads from the last point back to the first and closes the outline. Each edge
    // leaves its end pixel to the next one.
    const POINT& c = pts[(i + 1) % count];
    penLine(hdc, devX(hdc, a.x), devY(hdc, a.y), devX(hdc, c.x), devY(hdc, c.y));
  }
  return TRUE;
}

BOOL Rectangle(HDC hdc, int l, int t, int r, int b) {
  if (!hdc || !hdc->cr) return FALSE;
  int x0 = devX(hdc, std::min(l, r)), y0 = devY(hdc, std::min(t, b));
  int x1 = devX(hdc, std::max(l, r)), y1 = devY(hdc, std::max(t, b));
  // Zero for a null pen, which lets the fill reach the edge of the box.
  int pw = penDraws(hdc) ? penWidth(hdc) : 0;
  // The frame lies inside the box, with right and bottom excluded. For 0,0 to 10,10 and a pen of
  // 1, the brush fills 8 by 8 pixels from 1,1.
  fillBrushRect(hdc, x0 + pw, y0 + pw, x1 - x0 - 2 * pw, y1 - y0 - 2 * pw, hdc->st.brush);
  if (pw) frameDeviceRect(hdc, x0, y0, x1, y1, pw, hdc->st.pen->color);
  return TRUE;
}

BOOL Ellipse(HDC hdc, int l, int t, int r, int b) {
  if (!hdc || !hdc->cr) return FALSE;
  cairo_t* cr = hdc->cr;
  int pw = penDraws(hdc) ? penWidth(hdc) : 0;
  double x0 = devX(hdc, l), y0 = devY(hdc, t), x1 = devX(hdc, r), y1 = devY(hdc, b);
  cairo_save(cr);
  if (hdc->st.brush && hdc->st.brush->style != BS_NULL) {
    ellipsePath(cr, x0, y0, x1, y1);
    setColor(cr, hdc->st.brush->color);
    cairo_fill(cr);
  }
  if (pw) {
    // A stroke spreads to both sides of its path, so the path is drawn in by half the pen width to
    // keep the outline inside the box.
    ellipsePath(cr, x0 + pw / 2.0, y0 + pw / 2.0, x1 - pw / 2.0, y1 - pw / 2.0);
    cairo_set_line_width(cr, pw);
    setColor(cr, hdc->st.pen->color);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
  return TRUE;
}

BOOL RoundRect(HDC hdc, int l, int t, int r, int b, int w, int h) {
  if (!hdc || !hdc->cr) return FALSE;
  cairo_t* cr = hdc->cr;
  // Half a pixel inwards puts the outline on the centres of the outermost pixels, where a
  // one-pixel pen covers them fully.
  double x0 = devX(hdc, l) + 0.5, y0 = devY(hdc, t) + 0.5, x1 = devX(hdc, r) - 0.5, y1 = devY(hdc, b) - 0.5;
  // The corner ellipse is w by h, so the radii are half of that, at most half a side. In a box
  // with sides of 20, w 50 gives a radius of 10.
  double rx = std::min(w / 2.0, (x1 - x0) / 2), ry = std::min(h / 2.0, (y1 - y0) / 2);
  // Builds the outline clockwise from the top left. cairo_arc joins the current point to the start
  // of its arc, which makes the straight sides. The path is not part of what cairo_save keeps, so
  // it goes on growing while the scale is undone. A stroke or fill uses the path up, so it is
  // built once for each.
  auto path = [&] {
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_translate(cr, x0 + rx, y0 + ry);
    // Square corners would mean a scale of zero, which cairo treats as an error.
    cairo_scale(cr, rx > 0 ? rx : 0.01, ry > 0 ? ry : 0.01);
    cairo_arc(cr, 0, 0, 1, M_PI, 1.5 * M_PI);
    cairo_restore(cr);
    cairo_save(cr);
    cairo_translate(cr, x1 - rx, y0 + ry);
    cairo_scale(cr, rx > 0 ? rx : 0.01, ry > 0 ? ry : 0.01);
    cairo_arc(cr, 0, 0, 1, 1.5 * M_PI, 2 * M_PI);
    cairo_restore(cr);
    cairo_save(cr);
    cairo_translate(cr, x1 - rx, y1 - ry);
    cairo_scale(cr, rx > 0 ? rx : 0.01, ry > 0 ? ry : 0.01);
    cairo_arc(cr, 0, 0, 1, 0, 0.5 * M_PI);
    cairo_restore(cr);
    cairo_save(cr);
    cairo_translate(cr, x0 + rx, y1 - ry);
    cairo_scale(cr, rx > 0 ? rx : 0.01, ry > 0 ? ry : 0.01);
    cairo_arc(cr, 0, 0, 1, 0.5 * M_PI, M_PI);
    cairo_restore(cr);
    cairo_close_path(cr);
  };
  cairo_save(cr);
  if (hdc->st.brush && hdc->st.brush->style != BS_NULL) {
    path();
    setColor(cr, hdc->st.brush->color);
    cairo_fill(cr);
  }
  if (penDraws(hdc)) {
    path();
    cairo_set_line_width(cr, penWidth(hdc));
    setColor(cr, hdc->st.pen->color);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
  return TRUE;
}

// Uses the brush passed in, not the selected one, and leaves out the right and bottom edges. The
// result is 1 even if the rectangle is empty and nothing gets painted.
int FillRect(HDC hdc, const RECT* rc, HBRUSH br) {
  if (!hdc || !hdc->cr || !rc) return 0;
  auto* b = as<Brush>(br, ObjKind::Brush);
  if (!b) return 0;
  fillBrushRect(hdc, devX(hdc, rc->left), devY(hdc, rc->top), rc->right - rc->left, rc->bottom - rc->top, b);
  return 1;
}

int FrameRect(HDC hdc, const RECT* rc, HBRUSH br) {
  if (!hdc || !hdc->cr || !rc) return 0;
  auto* b = as<Brush>(br, ObjKind::Brush);
  if (!b || b->style == BS_NULL) return 0;
  // The frame is one pixel wide, whatever pen is selected.
  frameDeviceRect(hdc, devX(hdc, rc->left), devY(hdc, rc->top), devX(hdc, rc->right), devY(hdc, rc->bottom), 1, b->color);
  return 1;
}

// Doing it twice restores the pixels, which makes it usable for carets and drag outlines.
BOOL InvertRect(HDC hdc, const RECT* rc) {
  if (!hdc || !hdc->cr || !rc) return FALSE;
  invertDeviceRect(hdc, devX(hdc, rc->left), devY(hdc, rc->top), rc->right - rc->left, rc->bottom - rc->top);
  return TRUE;
}

BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
  if (!hdc || !hdc->cr) return FALSE;
  // A negative size reaches to the left or upwards: x 50 with w -10 covers 40 to 49.
  int dx = devX(hdc, w < 0 ? x + w : x), dy = devY(hdc, h < 0 ? y + h : y);
  w = std::abs(w);
  h = std::abs(h);
  switch (rop) {
    case PATCOPY: fillBrushRect(hdc, dx, dy, w, h, hdc->st.brush); break;
    case BLACKNESS: fillDeviceRect(hdc, dx, dy, w, h, RGB(0, 0, 0)); break;
    case WHITENESS: fillDeviceRect(hdc, dx, dy, w, h, RGB(255, 255, 255)); break;
    case DSTINVERT: invertDeviceRect(hdc, dx, dy, w, h); break;
    case PATINVERT:
      // fillBrushRect paints as usual, but each channel ends up as the difference between the
      // brush and what was there.
      withOperator(hdc, CAIRO_OPERATOR_DIFFERENCE, [&] { fillBrushRect(hdc, dx, dy, w, h, hdc->st.brush); });
      break;
    default: return FALSE;
  }
  return TRUE;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF c) {
  if (!hdc || !hdc->cr) return CLR_INVALID;
  fillDeviceRect(hdc, devX(hdc, x), devY(hdc, y), 1, 1, c);
  return c;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
  if (!hdc || !hdc->target || hdc->kind == DcKind::Printer) return CLR_INVALID;
  int dx = devX(hdc, x), dy = devY(hdc, y);
  cairo_surface_t* s = hdc->target;
  // Finishes pending drawing; reading the pixel memory directly could otherwise miss it.
  cairo_surface_flush(s);
  if (dx < 0 || dy < 0 || dx >= cairo_image_surface_get_width(s) || dy >= cairo_image_surface_get_height(s))
    return CLR_INVALID;
  const unsigned char* row = cairo_image_surface_get_data(s) + static_cast<std::ptrdiff_t>(dy) * cairo_image_surface_get_stride(s);
  std::uint32_t px;
  std::memcpy(&px, row + 4 * dx, 4);
  // A pixel is a 32-bit value with red in bits 16 to 23, while a COLORREF has red lowest, so the
  // channels are taken apart and put together again.
  return RGB((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF);
}

BOOL DrawEdge(HDC hdc, RECT* rc, UINT edge, UINT flags) {
  if (!hdc || !rc) return FALSE;
  (void)flags;
  // Draws one ring, a pixel wide, and shrinks r so that the next ring falls inside it. The bottom
  // and right sides come last and therefore own the two corners they share with the others.
  auto side = [&](RECT& r, COLORREF tl, COLORREF br) {
    fillDeviceRect(hdc, devX(hdc, r.left), devY(hdc, r.top), r.right - r.left, 1, tl);
    fillDeviceRect(hdc, devX(hdc, r.left), devY(hdc, r.top), 1, r.bottom - r.top, tl);
    fillDeviceRect(hdc, devX(hdc, r.left), devY(hdc, r.bottom - 1), r.right - r.left, 1, br);
    fillDeviceRect(hdc, devX(hdc, r.right - 1), devY(hdc, r.top), 1, r.bottom - r.top, br);
    InflateRect(&r, -1, -1);
  };
  // Works on a copy; the caller's rectangle is not changed.
  RECT r = *rc;
  // The outer ring is drawn before the inner one, and in each pair raised wins if both flags are
  // set.
  if (edge & BDR_RAISEDOUTER) side(r, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW));
  else if (edge & BDR_SUNKENOUTER) side(r, GetSysColor(COLOR_3DSHADOW), GetSysColor(COLOR_3DHILIGHT));
  if (edge & BDR_RAISEDINNER) side(r, GetSysColor(COLOR_3DHILIGHT), GetSysColor(COLOR_3DSHADOW));
  else if (edge & BDR_SUNKENINNER) side(r, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT));
  return TRUE;
}

// ---- bitmaps ----------------------------------------------------------------

HBITMAP CreateCompatibleBitmap(HDC, int w, int h) {
  if (w <= 0 || h <= 0 || w > 32768 || h > 32768) return nullptr;
  auto* b = new Bitmap;
  b->surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);   // black, as GDI's
  return reinterpret_cast<HBITMAP>(static_cast<GdiObj*>(b));
}

namespace {
struct PngReader {
  const unsigned char* at;
  std::size_t left;
};
// Called by cairo for each piece it needs. Asking for more than is left is an error, so a
// truncated picture fails instead of being read past its end.
cairo_status_t readPngBytes(void* closure, unsigned char* out, unsigned int length) {
  auto* r = static_cast<PngReader*>(closure);
  if (length > r->left) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(out, r->at, length);
  r->at += length;
  r->left -= length;
  return CAIRO_STATUS_SUCCESS;
}
}  // namespace

cairo_surface_t* ui::detail::pngSurface(const unsigned char* bytes, std::size_t size) {
  if (!bytes || size == 0) return nullptr;
  PngReader reader{bytes, size};
  cairo_surface_t* png = cairo_image_surface_create_from_png_stream(readPngBytes, &reader);
  // On failure cairo returns an error surface, not null, so the status has to be asked, and that
  // surface is destroyed as well.
  if (cairo_surface_status(png) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(png);
    return nullptr;
  }
  return png;
}

HBITMAP ui::bitmapFromPng(const unsigned char* bytes, std::size_t size) {
  cairo_surface_t* png = detail::pngSurface(bytes, size);
  if (!png) return nullptr;
  HBITMAP hb = CreateCompatibleBitmap(nullptr, cairo_image_surface_get_width(png), cairo_image_surface_get_height(png));
  if (hb) {
    auto* b = static_cast<Bitmap*>(static_cast<GdiObj*>(reinterpret_cast<void*>(hb)));
    cairo_t* cr = cairo_create(b->surface);
    // Bitmaps here have no alpha, so transparent parts of the picture are put on white.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_surface(cr, png, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
  }
  cairo_surface_destroy(png);
  return hb;
}

// Without bits the bitmap stays as created. Depths of 1 and 32 are read; with any other depth the
// pixels are left black.
HBITMAP CreateBitmap(int w, int h, UINT, UINT bitsPerPixel, const void* bits) {
  HBITMAP hb = CreateCompatibleBitmap(nullptr, w, h);
  if (!hb || !bits) return hb;
  auto* b = static_cast<Bitmap*>(static_cast<GdiObj*>(reinterpret_cast<void*>(hb)));
  // Direct access to the pixels has to be framed by this flush and the mark_dirty below, so that
  // cairo does not work with old contents.
  cairo_surface_flush(b->surface);
  unsigned char* data = cairo_image_surface_get_data(b->surface);
  int stride = cairo_image_surface_get_stride(b->surface);
  const auto* src = static_cast<const unsigned char*>(bits);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < w; ++x) {
      if (bitsPerPixel == 1) {
        // For a width of 20 this is (35 / 16) * 2 = 4 bytes a row. The leftmost pixel is the top
        // bit of its byte.
        int rowBytes = ((w + 15) / 16) * 2;   // rows padded to 16 bits
        bool on = src[y * rowBytes + x / 8] & (0x80 >> (x % 8));
        row[x] = on ? 0xFFFFFF : 0;
      } else if (bitsPerPixel == 32) {
        std::uint32_t px;
        // Copied bytewise since the caller's buffer need not be aligned; the mask removes the
        // unused top byte.
        std::memcpy(&px, src + (static_cast<std::size_t>(y) * w + x) * 4, 4);
        row[x] = px & 0xFFFFFF;
      }
    }
  }
  cairo_surface_mark_dirty(b->surface);
  return hb;
}

// A copy within one picture, unscaled, onto a single clip rectangle (the
// scroll of a window): rows moved in place, in the order that reads every
// row before it is written over. False when the copy is not of that kind.
static bool copyWithin(HDC dst, int dx, int dy, int w, int h, int fx, int fy) {
  cairo_surface_t* s = dst->target;
  if (dst->kind == DcKind::Printer || cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE || w <= 0 || h <= 0)
    return false;
  const cairo_format_t format = cairo_image_surface_get_format(s);
  if (format != CAIRO_FORMAT_RGB24 && format != CAIRO_FORMAT_ARGB32) return false;
  // The source has to lie inside the picture completely, as the rows are read without further
  // checks.
  if (fx < 0 || fy < 0 || fx + w > cairo_image_surface_get_width(s) || fy + h > cairo_image_surface_get_height(s))
    return false;
  cairo_region_t* clip = effectiveClip(dst);
  cairo_rectangle_int_t want{dx, dy, w, h};
  // What remains lies inside the target rectangle, so the matching source pixels lie inside the
  // source rectangle.
  cairo_region_intersect_rectangle(clip, &want);
  const int n = cairo_region_num_rectangles(clip);
  cairo_rectangle_int_t r{};
  if (n == 1) cairo_region_get_rectangle(clip, 0, &r);
  cairo_region_destroy(clip);
  if (n > 1) return false;
  // Nothing of the target is visible, so the copy is already complete.
  if (n == 0) return true;
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s), ox = fx - dx, oy = fy - dy;
  auto at = [&](int col, int row) { return data + static_cast<std::ptrdiff_t>(row) * stride + col * 4; };
  auto moveRow = [&](int row) { std::memmove(at(r.x, row), at(r.x + ox, row + oy), static_cast<std::size_t>(r.width) * 4); };
  // With the source below the target, rows go from the top: scrolling up by 10 reads row 10 into
  // row 0 before row 10 itself is replaced. Otherwise they go from the bottom. Overlap within a
  // row is left to memmove.
  if (oy > 0)
    for (int row = r.y; row < r.y + r.height; ++row) moveRow(row);
  else
    for (int row = r.y + r.height - 1; row >= r.y; --row) moveRow(row);
  cairo_surface_mark_dirty_rectangle(s, r.x, r.y, r.width, r.height);
  return true;
}

BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, DWORD rop) {
  if (!dst || !dst->cr) return FALSE;
  // These operations need no source, so they work with a null src.
  if (rop == BLACKNESS || rop == WHITENESS || rop == DSTINVERT || rop == PATCOPY || rop == PATINVERT)
    return PatBlt(dst, x, y, w, h, rop);
  if (!src || !src->target || src->kind == DcKind::Printer || w == 0 || h == 0 || sw == 0 || sh == 0) return FALSE;
  cairo_surface_t* from = src->target;
  int fx = devX(src, sx), fy = devY(src, sy);
  cairo_surface_t* copy = nullptr;
  // Source and target are one surface, for instance the same DC scrolled.
  if (from == dst->target) {
    if (rop == SRCCOPY && sw == w && sh == h && copyWithin(dst, devX(dst, x), devY(dst, y), w, h, fx, fy)) return TRUE;
    // Overlapping copy within one surface (scrolling): go through a copy.
    copy = cairo_image_surface_create(CAIRO_FORMAT_RGB24, std::abs(sw), std::abs(sh));
    cairo_t* c = cairo_create(copy);
    cairo_set_source_surface(c, from, -fx, -fy);
    cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
    cairo_paint(c);
    cairo_destroy(c);
    from = copy;
    // The copy starts at the source corner, so the offset is used up.
    fx = fy = 0;
  }
  cairo_t* cr = dst->cr;
  cairo_save(cr);
  int dx = devX(dst, x), dy = devY(dst, y);
  cairo_rectangle(cr, dx, dy, w, h);
  cairo_clip(cr);
  // Order matters here: the translation puts the target corner at the origin, the scale then works
  // from that corner, and the source offset set afterwards counts in source pixels. Drawing 50
  // pixels into 100 gives a scale of 2.
  cairo_translate(cr, dx, dy);
  cairo_scale(cr, static_cast<double>(w) / sw, static_cast<double>(h) / sh);
  cairo_set_source_surface(cr, from, -fx, -fy);
  // Set on the source just installed. It repeats or drops whole pixels instead of blending them,
  // so no new colours appear.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  switch (rop) {
    case SRCCOPY: cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE); break;
    // Difference, darken and lighten give the bitwise XOR, AND and OR exactly when one of the two
    // channel values is 0 or 255. That covers the usual mask of black and white pixels.
    case SRCINVERT: cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE); break;
    case SRCAND: cairo_set_operator(cr, CAIRO_OPERATOR_DARKEN); break;
    case SRCPAINT: cairo_set_operator(cr, CAIRO_OPERATOR_LIGHTEN); break;
    default: cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE); break;
  }
  cairo_paint(cr);
  cairo_restore(cr);
  if (copy) cairo_surface_destroy(copy);
  return TRUE;
}

BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop) {
  return StretchBlt(dst, x, y, w, h, src, sx, sy, w, h, rop);
}

// ---- regions and clipping -----------------------------------------------------

static Region* region(HRGN r) { return as<Region>(reinterpret_cast<HGDIOBJ>(r), ObjKind::Region); }

// The region still belongs to the handle. SetRectRgn and CombineRgn replace it, so the pointer
// should not be kept across them.
cairo_region_t* ui::detail::regionOf(HRGN r) {
  Region* g = region(r);
  return g ? g->rgn : nullptr;
}

HRGN CreateRectRgn(int l, int t, int r, int b) {
  auto* g = new Region;
  HRGN h = reinterpret_cast<HRGN>(static_cast<GdiObj*>(g));
  SetRectRgn(h, l, t, r, b);
  return h;
}
HRGN CreateRectRgnIndirect(const RECT* rc) { return rc ? CreateRectRgn(rc->left, rc->top, rc->right, rc->bottom) : nullptr; }

// Corners may come in any order: l 10 and r 2 give x 2 and a width of 8. The handle stays the
// same; only the region inside is exchanged.
BOOL SetRectRgn(HRGN rgn, int l, int t, int r, int b) {
  Region* g = region(rgn);
  if (!g) return FALSE;
  cairo_region_destroy(g->rgn);
  cairo_rectangle_int_t rc{std::min(l, r), std::min(t, b), std::abs(r - l), std::abs(b - t)};
  g->rgn = cairo_region_create_rectangle(&rc);
  return TRUE;
}

static int regionType(cairo_region_t* r) {
  int n = cairo_region_num_rectangles(r);
  return n == 0 ? NULLREGION : n == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// The result is built in a copy and put in place last, so dst may be the same region as a or b.
// For RGN_COPY b is not looked at and may be null.
int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode) {
  Region *d = region(dst), *ra = region(a), *rb = region(b);
  if (!d || !ra || (mode != RGN_COPY && !rb)) return ERROR;
  cairo_region_t* out = cairo_region_copy(ra->rgn);
  switch (mode) {
    case RGN_AND: cairo_region_intersect(out, rb->rgn); break;
    case RGN_OR: cairo_region_union(out, rb->rgn); break;
    case RGN_XOR: cairo_region_xor(out, rb->rgn); break;
    case RGN_DIFF: cairo_region_subtract(out, rb->rgn); break;
    case RGN_COPY: break;
    // An unknown mode leaves dst as it was.
    default: cairo_region_destroy(out); return ERROR;
  }
  cairo_region_destroy(d->rgn);
  d->rgn = out;
  return regionType(out);
}

BOOL PtInRegion(HRGN rgn, int x, int y) {
  Region* g = region(rgn);
  return g && cairo_region_contains_point(g->rgn, x, y);
}

BOOL RectInRegion(HRGN rgn, const RECT* rc) {
  Region* g = region(rgn);
  if (!g || !rc) return FALSE;
  cairo_rectangle_int_t r{rc->left, rc->top, rc->right - rc->left, rc->bottom - rc->top};
  // A partial overlap counts as well as a full one.
  return cairo_region_contains_rectangle(g->rgn, &r) != CAIRO_REGION_OVERLAP_OUT;
}

int GetRgnBox(HRGN rgn, RECT* rc) {
  Region* g = region(rgn);
  if (!g || !rc) return ERROR;
  cairo_rectangle_int_t r;
  cairo_region_get_extents(g->rgn, &r);
  *rc = RECT{r.x, r.y, r.x + r.width, r.y + r.height};
  return regionType(g->rgn);
}

BOOL OffsetRgn(HRGN rgn, int dx, int dy) {
  Region* g = region(rgn);
  if (!g) return FALSE;
  cairo_region_translate(g->rgn, dx, dy);
  return TRUE;
}

// Copies the region, so the caller can change or delete it afterwards. A null region removes the
// user clip.
int SelectClipRgn(HDC hdc, HRGN rgn) {
  if (!hdc) return ERROR;
  if (hdc->st.clip) cairo_region_destroy(hdc->st.clip);
  hdc->st.clip = nullptr;
  if (Region* g = region(rgn)) {
    hdc->st.clip = cairo_region_copy(g->rgn);
    // Fixed in device coordinates now, with the origin in force at this moment.
    cairo_region_translate(hdc->st.clip, hdc->base.x + hdc->st.org.x, hdc->base.y + hdc->st.org.y);
  }
  if (hdc->cr) applyClip(hdc);
  // The answer describes what can really be drawn on, base clip included, not only the region
  // passed in.
  cairo_region_t* e = effectiveClip(hdc);
  int t = regionType(e);
  cairo_region_destroy(e);
  return t;
}

// Shared by IntersectClipRect and ExcludeClipRect. A rectangle with its sides the wrong way round
// counts as empty, so intersecting with it leaves nothing and excluding it changes nothing.
static int changeClip(HDC hdc, int l, int t, int r, int b, bool exclude) {
  if (!hdc) return ERROR;
  cairo_rectangle_int_t rc{devX(hdc, l), devY(hdc, t), std::max(0, r - l), std::max(0, b - t)};
  // With no user clip yet, start from all that is visible, as there has to be something to cut
  // from.
  if (!hdc->st.clip) hdc->st.clip = effectiveClip(hdc);
  if (exclude) cairo_region_subtract_rectangle(hdc->st.clip, &rc);
  else cairo_region_intersect_rectangle(hdc->st.clip, &rc);
  if (hdc->cr) applyClip(hdc);
  return regionType(hdc->st.clip);
}

int IntersectClipRect(HDC hdc, int l, int t, int r, int b) { return changeClip(hdc, l, t, r, b, false); }
int ExcludeClipRect(HDC hdc, int l, int t, int r, int b) { return changeClip(hdc, l, t, r, b, true); }

int GetClipBox(HDC hdc, RECT* rc) {
  if (!hdc || !rc) return ERROR;
  cairo_region_t* e = effectiveClip(hdc);
  cairo_rectangle_int_t r;
  cairo_region_get_extents(e, &r);
  // Back to logical coordinates, the reverse of devX and devY.
  int ox = hdc->base.x + hdc->st.org.x, oy = hdc->base.y + hdc->st.org.y;
  *rc = RECT{r.x - ox, r.y - oy, r.x + r.width - ox, r.y + r.height - oy};
  int t = regionType(e);
  cairo_region_destroy(e);
  return t;
}

BOOL FillRgn(HDC hdc, HRGN rgn, HBRUSH br) {
  Region* g = region(rgn);
  if (!hdc || !g) return FALSE;
  int n = cairo_region_num_rectangles(g->rgn);
  for (int i = 0; i < n; ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(g->rgn, i, &r);
    // Region rectangles are taken as logical coordinates, which FillRect converts.
    RECT rc{r.x, r.y, r.x + r.width, r.y + r.height};
    FillRect(hdc, &rc, br);
  }
  return TRUE;
}

// ---- text ---------------------------------------------------------------------

BOOL GetTextMetricsA(HDC hdc, TEXTMETRICA* tm) {
  if (!hdc || !tm) return FALSE;
  FontData& f = fontOf(hdc);
  *tm = TEXTMETRICA{};
  tm->tmHeight = f.height;
  tm->tmAscent = f.ascent;
  tm->tmDescent = f.descent;
  // The part of the cell that goes beyond the em: height 20 with em 16 gives 4.
  tm->tmInternalLeading = f.height > f.em ? f.height - f.em : 0;
  tm->tmExternalLeading = 0;
  tm->tmAveCharWidth = f.aveWidth;
  tm->tmMaxCharWidth = f.maxWidth;
  tm->tmWeight = f.weight;
  tm->tmItalic = f.italic;
  tm->tmUnderlined = f.underline;
  tm->tmStruckOut = f.strikeOut;
  tm->tmCharSet = SHIFTJIS_CHARSET;
  tm->tmDigitizedAspectX = tm->tmDigitizedAspectY = hdc->kind == DcKind::Printer ? hdc->dpi : ui::kScreenDpi;
  bool proportional = f.testFont ? false : f.widthOf('i') != f.widthOf('W');
  // In the Windows API this bit has the opposite sense to its name: set means variable pitch. A
  // font in which i and W have the same width counts as fixed.
  tm->tmPitchAndFamily = static_cast<BYTE>((proportional ? TMPF_FIXED_PITCH : 0) | FF_MODERN);
  return TRUE;
}

// Gives the name the font was created with, not the family it was matched to. The result counts
// the terminator and is the full length even if the copy was cut short; with a null buffer it
// tells the size needed.
int GetTextFaceA(HDC hdc, int size, char* face) {
  if (!hdc) return 0;
  const char* name = (hdc->st.font ? hdc->st.font : defaultFont())->lf.lfFaceName;
  int n = static_cast<int>(std::strlen(name));
  if (face && size > 0) {
    int c = std::min(n, size - 1);
    std::memcpy(face, name, c);
    face[c] = 0;
  }
  return n + 1;
}

BOOL GetTextExtentPoint32A(HDC hdc, const char* s, int len, SIZE* sz) {
  if (!hdc || !sz || len < 0 || (!s && len > 0)) return FALSE;
  FontData& f = fontOf(hdc);
  sz->cx = runWidth(f, s, len);
  sz->cy = f.height;
  return TRUE;
}

BOOL GetTextExtentPointA(HDC hdc, const char* s, int len, SIZE* sz) { return GetTextExtentPoint32A(hdc, s, len, sz); }

// Measures the whole string and also how much of it fits. With three characters of 8 pixels and a
// limit of 20, fit is 2, dx is 8, 16, 24 and the width is 24.
BOOL GetTextExtentExPointA(HDC hdc, const char* s, int len, int maxExtent, int* fit, int* dx, SIZE* sz) {
  if (!hdc || len < 0 || (!s && len > 0)) return FALSE;
  FontData& f = fontOf(hdc);
  const auto* u = reinterpret_cast<const unsigned char*>(s);
  int w = 0, fitted = 0;
  bool stopped = false;
  for (int i = 0; i < len;) {
    Char c = decodeAt(u, len, i);
    w += f.widthOf(c.code);
    if (!stopped && fit && w > maxExtent) stopped = true;
    // dx has one entry per byte, so both bytes of a double-byte character get the position of its
    // end.
    for (int k = 0; k < c.bytes; ++k)
      if (dx) dx[i + k] = w;
    i += c.bytes;
    // Advances by whole characters, so the limit cannot fall between the two bytes of one.
    if (!stopped) fitted = i;
  }
  if (fit) *fit = fitted;
  if (sz) *sz = SIZE{w, f.height};
  return TRUE;
}

BOOL GetCharWidthA(HDC hdc, UINT first, UINT last, int* widths) {
  if (!hdc || !widths || last < first || last > 0xFFFF) return FALSE;
  FontData& f = fontOf(hdc);
  for (UINT c = first; c <= last; ++c) {
    unsigned code = c;
    // Codes that are no character are measured as the replacement, which is what decodeAt would
    // turn them into.
    if (c >= 256 && !codeToUnicode(c)) code = kReplacement;
    else if (c < 256 && plat::isSjisLead(static_cast<unsigned char>(c))) code = kReplacement;
    widths[c - first] = f.widthOf(code);
  }
  return TRUE;
}

// The common end of the text calls: applies the alignment, paints the background and draws. width
// has to be the run's measured width, since alignment and background rely on it.
static void textAt(HDC hdc, int x, int y, const char* s, int len, int width) {
  FontData& f = fontOf(hdc);
  UINT a = hdc->st.align;
  if (a & TA_UPDATECP) {
    x = hdc->st.cur.x;
    y = hdc->st.cur.y;
  }
  int dx = devX(hdc, x), dy = devY(hdc, y);
  // The bits of TA_CENTER include those of TA_RIGHT, and TA_BASELINE includes TA_BOTTOM, so the
  // larger value is compared whole and tested first.
  if ((a & TA_CENTER) == TA_CENTER) dx -= width / 2;
  else if (a & TA_RIGHT) dx -= width;
  if ((a & TA_BASELINE) == TA_BASELINE) dy -= f.ascent;
  else if (a & TA_BOTTOM) dy -= f.height;
  if (hdc->st.bkMode == OPAQUE) fillDeviceRect(hdc, dx, dy, width, f.height, hdc->st.bk);
  drawTextRun(hdc, dx, dy, s, len);
  // With TA_UPDATECP the next call goes on where this one stopped, to the left if the text is
  // right-aligned.
  if (a & TA_UPDATECP) hdc->st.cur.x += (a & TA_RIGHT) ? -width : width;
}

BOOL TextOutA(HDC hdc, int x, int y, const char* s, int len) {
  if (!hdc || !hdc->cr || len < 0 || (!s && len > 0)) return FALSE;
  textAt(hdc, x, y, s, len, runWidth(fontOf(hdc), s, len));
  return TRUE;
}

BOOL ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* rc, const char* s, UINT len, const int* dx) {
  if (!hdc || !hdc->cr || (!s && len > 0)) return FALSE;
  if (rc && (options & ETO_OPAQUE))
    fillDeviceRect(hdc, devX(hdc, rc->left), devY(hdc, rc->top), rc->right - rc->left, rc->bottom - rc->top, hdc->st.bk);
  bool clipped = rc && (options & ETO_CLIPPED);
  if (clipped) {
    // Narrows the clip for this call only; the restore at the end brings the DC's own clip back.
    cairo_save(hdc->cr);
    cairo_rectangle(hdc->cr, devX(hdc, rc->left), devY(hdc, rc->top), rc->right - rc->left, rc->bottom - rc->top);
    cairo_clip(hdc->cr);
  }
  int n = static_cast<int>(len);
  int saveMode = hdc->st.bkMode;
  // The rectangle is already filled, and a background behind each run would only paint over
  // neighbouring characters.
  if (rc && (options & ETO_OPAQUE)) hdc->st.bkMode = TRANSPARENT;
  if (!dx) {
    textAt(hdc, x, y, s, n, runWidth(fontOf(hdc), s, n));
  } else {
    // Given advances: each character at its own place.
    const auto* u = reinterpret_cast<const unsigned char*>(s);
    int cx = x;
    for (int i = 0; i < n;) {
      Char c = decodeAt(u, n, i);
      int adv = 0;
      // The advances are given per byte, so a double-byte character moves on by the sum of its
      // two.
      for (int k = 0; k < c.bytes; ++k) adv += dx[i + k];
      textAt(hdc, cx, y, s + i, c.bytes, fontOf(hdc).widthOf(c.code));
      cx += adv;
      i += c.bytes;
    }
  }
  hdc->st.bkMode = saveMode;
  if (clipped) cairo_restore(hdc->cr);
  return TRUE;
}

namespace {

struct Line {
  int a, b;   // byte range in the cleaned text
};

bool isBlank(unsigned char c) { return c == ' ' || c == '\t'; }

// Breaks one paragraph [a, b) into lines no wider than width: after a blank,
// or between double-byte characters; a word wider than the line is cut.
void breakLines(FontData& f, const unsigned char* s, int a, int b, int width, int tabW, std::vector<Line>& out) {
  // Each round yields one line. x is the width so far, i the next byte, and lastBreak the last
  // place where a line may end, -1 for none.
  int start = a;
  while (start < b) {
    int x = 0, i = start, lastBreak = -1;
    while (i < b) {
      Char c = decodeAt(s, b, i);
      int w = s[i] == '\t' && tabW > 0 ? ((x / tabW + 1) * tabW - x) : f.widthOf(c.code);
      // The first character is taken even if it is too wide; otherwise a very narrow rectangle
      // would never get past it.
      if (x + w > width && i > start) break;
      x += w;
      i += c.bytes;
      // Testing the previous byte is sound for double-byte characters too, as a trail byte cannot
      // be a space or a tab.
      if (isBlank(s[i - 1]) || c.bytes == 2) lastBreak = i;
      if (i < b && decodeAt(s, b, i).bytes == 2) lastBreak = i;
    }
    int end = i;
    // With 8 pixels a character and a width of 40, "abc defg" overflows at e and goes back to the
    // break after the blank: "abc " and "defg". Without a break, as in "abcdefgh", the line is cut
    // after five. If the overflow falls on a blank, the line ends right there.
    if (i < b && lastBreak > start && !isBlank(s[i])) end = lastBreak;
    out.push_back({start, end});
    start = end;
    while (start < b && s[start] == ' ') ++start;   // blanks at a break vanish
  }
}

}  // namespace

int DrawTextA(HDC hdc, const char* s, int len, RECT* rc, UINT format) {
  if (!hdc || !rc || (!s && len != 0)) return 0;
  // Any negative length means that the string ends at a zero byte.
  if (len < 0) len = static_cast<int>(std::strlen(s));
  FontData& f = fontOf(hdc);
  // Prefix characters: "&x" underlines x, "&&" is one "&".
  std::string text;
  int underlineAt = -1;
  const auto* u = reinterpret_cast<const unsigned char*>(s);
  for (int i = 0; i < len;) {
    Char c = decodeAt(u, len, i);
    // A marker is skipped and the character after it is taken literally, which turns "&&" into one
    // "&". An ampersand at the very end has nothing to mark and is kept. If several characters are
    // marked, the last one gets the underline.
    if (!(format & DT_NOPREFIX) && c.bytes == 1 && s[i] == '&' && i + 1 < len) {
      if (s[i + 1] != '&') underlineAt = static_cast<int>(text.size());
      ++i;
      c = decodeAt(u, len, i);
    }
    text.append(s + i, c.bytes);
    i += c.bytes;
  }
  const auto* t = reinterpret_cast<const unsigned char*>(text.data());
  int n = static_cast<int>(text.size());
  // 0 switches tab stops off; a tab is then an ordinary character.
  int tabW = (format & DT_EXPANDTABS) ? ui::kTabChars * f.aveWidth : 0;
  int width = rc->right - rc->left;
  std::vector<Line> lines;
  if (format & DT_SINGLELINE) {
    lines.push_back({0, n});
  } else {
    int p = 0;
    while (p <= n) {
      int e = p;
      while (e < n && t[e] != '\r' && t[e] != '\n') ++e;
      if (format & DT_WORDBREAK) {
        // breakLines gives no line for an empty paragraph, so blank lines are added here.
        if (e == p) lines.push_back({p, p});
        else breakLines(f, t, p, e, width, tabW, lines);
      } else {
        lines.push_back({p, e});
      }
      if (e >= n) break;
      // CR LF counts as one line end, and so does either character alone. In "a\r\nb" the lines
      // are bytes 0 to 1 and 3 to 4.
      p = e + ((t[e] == '\r' && e + 1 < n && t[e + 1] == '\n') ? 2 : 1);
      // A line end at the close of the text adds no empty line after it.
      if (p >= n) break;
    }
  }
  int lineH = f.height;
  int total = lineH * static_cast<int>(lines.size());
  int maxW = 0;
  for (const Line& l : lines) maxW = std::max(maxW, spanWidth(f, t, l.a, l.b, tabW, 0));
  // Measures without drawing: the top left corner stays, and right and bottom are set from the
  // widest line and the number of lines. This comes before the test of cr, so a DC without a
  // surface can measure too.
  if (format & DT_CALCRECT) {
    rc->right = rc->left + ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE) ? std::min(maxW, width > 0 ? std::max(maxW, 0) : maxW) : maxW);
    rc->bottom = rc->top + total;
    return total;
  }
  if (!hdc->cr) return total;
  int y = rc->top;
  if (format & DT_SINGLELINE) {
    // Height 30 with a line of 16 starts 7 pixels down. The vertical flags apply to single-line
    // text only.
    if (format & DT_VCENTER) y = rc->top + (rc->bottom - rc->top - lineH) / 2;
    else if (format & DT_BOTTOM) y = rc->bottom - lineH;
  }
  bool clip = !(format & DT_NOCLIP);
  if (clip) {
    cairo_save(hdc->cr);
    cairo_rectangle(hdc->cr, devX(hdc, rc->left), devY(hdc, rc->top), rc->right - rc->left, rc->bottom - rc->top);
    cairo_clip(hdc->cr);
  }
  UINT saveAlign = hdc->st.align;
  // textAt would shift by the program's alignment, or use and move the current position; the
  // places are worked out here, so that is switched off for the loop.
  hdc->st.align = TA_LEFT | TA_TOP;
  for (const Line& l : lines) {
    int w = spanWidth(f, t, l.a, l.b, tabW, 0);
    int x = rc->left;
    if (format & DT_CENTER) x = rc->left + (width - w) / 2;
    else if (format & DT_RIGHT) x = rc->right - w;
    // Runs between tabs, each at its tab stop.
    int cx = x;
    for (int i = l.a; i < l.b;) {
      int j = i;
      while (j < l.b && !(tabW > 0 && t[j] == '\t')) j += decodeAt(t, l.b, j).bytes;
      int rw = spanWidth(f, t, i, j, 0, 0);
      textAt(hdc, cx, y, text.data() + i, j - i, rw);
      // The marked character lies in this run. Its place is the width of what comes before it, and
      // the line goes one pixel below the baseline.
      if (underlineAt >= i && underlineAt < j) {
        int ux = cx + spanWidth(f, t, i, underlineAt, 0, 0);
        int uw = f.widthOf(decodeAt(t, n, underlineAt).code);
        fillDeviceRect(hdc, devX(hdc, ux), devY(hdc, y + f.ascent + 1), uw, 1, hdc->st.text);
      }
      cx += rw;
      if (j < l.b) {
        // Tab stops count from the start of the line, not of the rectangle, in agreement with
        // spanWidth: x 10, cx 50 and stops of 64 give 74.
        cx = x + ((cx - x) / tabW + 1) * tabW;
        ++j;
      }
      i = j;
    }
    y += lineH;
  }
  hdc->st.align = saveAlign;
  if (clip) cairo_restore(hdc->cr);
  return total;
}

DWORD GetTabbedTextExtentA(HDC hdc, const char* s, int len, int tabs, const int* tabStops) {
  if (!hdc || len < 0 || (!s && len > 0)) return 0;
  FontData& f = fontOf(hdc);
  // The first entry of tabStops serves as an even spacing; further entries are not looked at.
  int tabW = tabs > 0 && tabStops ? tabStops[0] : ui::kTabChars * f.aveWidth;
  int w = spanWidth(f, reinterpret_cast<const unsigned char*>(s), 0, len, tabW, 0);
  // Height in the upper 16 bits, width in the lower, so widths above 65535 wrap.
  return static_cast<DWORD>((f.height << 16) | (w & 0xFFFF));
}

// Draws the pieces between tabs one by one. Tab stops count from origin, not from x, so parts of
// one line drawn by several calls keep the same columns if they pass the same origin.
LONG TabbedTextOutA(HDC hdc, int x, int y, const char* s, int len, int tabs, const int* tabStops, int origin) {
  if (!hdc || !hdc->cr || len < 0 || (!s && len > 0)) return 0;
  FontData& f = fontOf(hdc);
  int tabW = tabs > 0 && tabStops ? tabStops[0] : ui::kTabChars * f.aveWidth;
  const auto* u = reinterpret_cast<const unsigned char*>(s);
  int cx = x;
  for (int i = 0; i < len;) {
    int j = i;
    while (j < len && u[j] != '\t') j += decodeAt(u, len, j).bytes;
    int rw = runWidth(f, s + i, j - i);
    textAt(hdc, cx, y, s + i, j - i, rw);
    cx += rw;
    if (j < len) {
      // With origin 0 and stops of 64, cx 50 goes on to 64.
      cx = origin + ((cx - origin) / tabW + 1) * tabW;
      ++j;
    }
    i = j;
  }
  return (f.height << 16) | ((cx - x) & 0xFFFF);
}

// Calls proc for each face, or for the one whose name matches exactly. A return of 0 from proc
// ends the walk and is passed on; 1 comes back if no face matched.
int EnumFontFamiliesExA(HDC hdc, const LOGFONTA* want, FONTENUMPROCA proc, LPARAM lParam, DWORD) {
  if (!proc) return 0;
  int last = 1;
  for (const std::string& face : faceNames()) {
    if (want && want->lfFaceName[0] && face != want->lfFaceName) continue;
    LOGFONTA lf;
    lf.lfHeight = -16;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    std::strncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    HFONT f = CreateFontIndirectA(&lf);
    // A caller without a DC gets a temporary one for each face, just to read the metrics.
    HDC dc = hdc ? hdc : CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, f);
    TEXTMETRICA tm;
    GetTextMetricsA(dc, &tm);
    // The font has to leave the DC first, or DeleteObject would refuse it and the font would leak.
    SelectObject(dc, old);
    if (!hdc) DeleteDC(dc);
    DeleteObject(f);
    last = proc(&lf, &tm, TRUETYPE_FONTTYPE, lParam);
    if (!last) break;
  }
  return last;
}

// ---- rectangles ---------------------------------------------------------------

BOOL SetRect(RECT* rc, int l, int t, int r, int b) {
  if (!rc) return FALSE;
  *rc = RECT{l, t, r, b};
  return TRUE;
}
BOOL SetRectEmpty(RECT* rc) { return SetRect(rc, 0, 0, 0, 0); }
BOOL CopyRect(RECT* dst, const RECT* src) {
  if (!dst || !src) return FALSE;
  *dst = *src;
  return TRUE;
}
// A null rectangle counts as empty, and so does one whose sides are reversed.
BOOL IsRectEmpty(const RECT* rc) { return !rc || rc->right <= rc->left || rc->bottom <= rc->top; }
// Left and top belong to the rectangle, right and bottom do not, so a point on a shared edge is in
// one of two neighbours only.
BOOL PtInRect(const RECT* rc, POINT pt) {
  return rc && pt.x >= rc->left && pt.x < rc->right && pt.y >= rc->top && pt.y < rc->bottom;
}
BOOL OffsetRect(RECT* rc, int dx, int dy) {
  if (!rc) return FALSE;
  rc->left += dx;
  rc->right += dx;
  rc->top += dy;
  rc->bottom += dy;
  return TRUE;
}
// Each side moves, so the width changes by twice dx. Negative values shrink the rectangle and can
// turn it inside out; IsRectEmpty then reports it as empty.
BOOL InflateRect(RECT* rc, int dx, int dy) {
  if (!rc) return FALSE;
  rc->left -= dx;
  rc->right += dx;
  rc->top -= dy;
  rc->bottom += dy;
  return TRUE;
}
BOOL IntersectRect(RECT* dst, const RECT* a, const RECT* b) {
  if (!dst || !a || !b) return FALSE;
  // Worked out in a local first, so dst may be a or b. Rectangles that only touch give an empty
  // result, which is stored as all zeros.
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right), std::min(a->bottom, b->bottom)};
  if (IsRectEmpty(&r)) {
    *dst = RECT{};
    return FALSE;
  }
  *dst = r;
  return TRUE;
}
BOOL UnionRect(RECT* dst, const RECT* a, const RECT* b) {
  if (!dst || !a || !b) return FALSE;
  // An empty rectangle is left out; its corner would otherwise stretch the result.
  if (IsRectEmpty(a)) *dst = *b;
  else if (IsRectEmpty(b)) *dst = *a;
  else
    *dst = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right), std::max(a->bottom, b->bottom)};
  return !IsRectEmpty(dst);
}
BOOL EqualRect(const RECT* a, const RECT* b) {
  return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

namespace ui {
using detail::writePngFile;

int averageCharWidth(HFONT font) {
  auto* f = as<Font>(reinterpret_cast<HGDIOBJ>(font), ObjKind::Font);
  // A null handle or one that is no font gives the width of the default font.
  return (f ? f : defaultFont())->data->aveWidth;
}

}  // namespace ui

namespace ui::detail {
bool writePngFile(cairo_surface_t* s, const std::string& path) {
  // Written under a temporary name in the same directory and then renamed, so a reader finds
  // either the old file or the complete new one. The process number keeps two processes from
  // writing to the same temporary file.
  std::string tmp = path + ".tmp" + std::to_string(getpid());
  cairo_surface_flush(s);
  if (cairo_surface_write_to_png(s, tmp.c_str()) != CAIRO_STATUS_SUCCESS || std::rename(tmp.c_str(), path.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return false;
  }
  return true;
}
}  // namespace ui::detail

namespace ui {
bool writePng(HDC memoryDc, const std::string& path) {
  // Only memory DCs are accepted: their target is an image that can be written as it stands.
  if (!memoryDc || memoryDc->kind != DcKind::Memory || !memoryDc->target) return false;
  return writePngFile(memoryDc->target, path);
}

}  // namespace ui
