/*
 * Reads a window's pixels back from the X server and writes them to a PNG. The reading uses a
 * connection of its own, opened from DISPLAY and closed before returning. The X error handler set
 * on opening is process-wide, however, and stays in place afterwards.
 */
#include "x_image.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>

#include <cstdint>
#include <cstdlib>

namespace uitest {

namespace {
int ignoreXError(Display*, XErrorEvent*) { return 0; }
}  // namespace

Display* openDisplay() {
  const char* name = std::getenv("DISPLAY");
  Display* d = name ? XOpenDisplay(name) : nullptr;
  if (d) XSetErrorHandler(ignoreXError);
  return d;
}

bool xWindowPng(unsigned long xwin, const std::string& path) {
  Display* d = openDisplay();
  if (!d) return false;
  bool ok = false;
  XWindowAttributes a;
  XImage* xi = XGetWindowAttributes(d, xwin, &a) ? XGetImage(d, xwin, 0, 0, a.width, a.height, AllPlanes, ZPixmap)
                                                 : nullptr;
  if (xi) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, xi->width, xi->height);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    // XGetPixel copes with the image's byte order and depth. The low 24 bits are stored as they
    // come, which fits a visual with red in bits 16-23, as CAIRO_FORMAT_RGB24 has it.
    for (int y = 0; y < xi->height; ++y)
      for (int x = 0; x < xi->width; ++x)
        reinterpret_cast<std::uint32_t*>(data + y * stride)[x] = static_cast<std::uint32_t>(XGetPixel(xi, x, y) & 0xFFFFFF);
    cairo_surface_mark_dirty(s);
    ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    XDestroyImage(xi);
  }
  XCloseDisplay(d);
  return ok;
}

}  // namespace uitest
