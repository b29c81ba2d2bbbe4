#include "x_picture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>

#include <cstdint>
#include <cstdlib>

namespace xtest {

bool WindowPng(Display* d, unsigned long window, const std::string& path) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, window, &a)) return false;
  XImage* xi = XGetImage(d, window, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
  if (!xi) return false;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, xi->width, xi->height);
  unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < xi->height; ++y)
    for (int x = 0; x < xi->width; ++x)
      reinterpret_cast<std::uint32_t*>(data + y * stride)[x] = static_cast<std::uint32_t>(XGetPixel(xi, x, y) & 0xFFFFFF);
  cairo_surface_mark_dirty(s);
  const bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(s);
  XDestroyImage(xi);
  return ok;
}

// The largest mapped top-level window of the X server, written to a PNG
// from the server's own pixels (XGetImage): the editor's frame is the
// only large window there.
bool LargestWindowPng(const std::string& path) {
  Display* d = XOpenDisplay(std::getenv("DISPLAY"));
  if (!d) return false;
  Window root = DefaultRootWindow(d), parent = 0, *kids = nullptr, best = 0;
  unsigned n = 0;
  long bestArea = 0;
  if (XQueryTree(d, root, &root, &parent, &kids, &n)) {
    for (unsigned i = 0; i < n; ++i) {
      XWindowAttributes a;
      if (!XGetWindowAttributes(d, kids[i], &a) || a.map_state != IsViewable) continue;
      const long area = static_cast<long>(a.width) * a.height;
      if (area > bestArea) bestArea = area, best = kids[i];
    }
    if (kids) XFree(kids);
  }
  const bool ok = best && WindowPng(d, best, path);
  XCloseDisplay(d);
  return ok;
}

}  // namespace xtest
