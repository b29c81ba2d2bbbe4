// The X11 connection as the clipboard code uses it.
#pragma once
#include <X11/Xlib.h>

namespace ui::detail {

Display* x11Display();   // null when headless or lost
void x11SelectionInit(Display* dpy);   // once, when the connection opens
// Selection events, on the event thread; true when the event was one.
bool x11HandleSelection(XEvent& ev);

}  // namespace ui::detail
