// Resources compiled into a program: strings, menus, accelerators, tool bars,
// dialog templates and images. The resource compiler generates these tables
// and registers them before main runs; the class library looks them up by id.
#pragma once
#include <cstddef>

#include "platform/afx/winapi.h"

namespace afx {

struct StringRes { UINT id; const char* text; };

// A menu as its items in order; a popup (MF_POPUP) is followed by its items
// one level deeper.
struct MenuItemRes { int depth; UINT flags; UINT id; const char* text; };
struct MenuRes { UINT id; const MenuItemRes* items; int count; };

struct AccelEntryRes { BYTE fVirt; WORD key; WORD cmd; };
struct AccelRes { UINT id; const AccelEntryRes* entries; int count; };

// Button ids in order, 0 for a separator; the image strip is a PNG of
// buttonWidth x buttonHeight cells, one per button that is not a separator.
struct ToolBarRes {
  UINT id; int buttonWidth; int buttonHeight; const UINT* buttons; int count; UINT imageId;
};

// Positions and sizes in dialog units.
struct DialogItemRes {
  const char* className; const char* text; int id; int x, y, cx, cy; DWORD style;
};
struct DialogRes {
  UINT id; int x, y, cx, cy; DWORD style; const char* caption; const char* fontName; int fontSize;
  const DialogItemRes* items; int count;
};

// An image; `name` (or null) is the name a bitmap is loaded by.
struct ImageRes { UINT id; const unsigned char* bytes; std::size_t size; const char* name; };

struct ResourceSet {
  const StringRes* strings = nullptr; int stringCount = 0;
  const MenuRes* menus = nullptr; int menuCount = 0;
  const AccelRes* accels = nullptr; int accelCount = 0;
  const ToolBarRes* toolbars = nullptr; int toolbarCount = 0;
  const DialogRes* dialogs = nullptr; int dialogCount = 0;
  const ImageRes* images = nullptr; int imageCount = 0;
  const ImageRes* icons = nullptr; int iconCount = 0;   // PNG pictures under icon ids
};

// Adds a set; a later set's ids win over an earlier set's (a program's own
// resources over the class library's).
void registerResources(const ResourceSet& set);

const char* findString(UINT id);
const MenuRes* findMenu(UINT id);
const AccelRes* findAccelerators(UINT id);
const ToolBarRes* findToolBar(UINT id);
const DialogRes* findDialog(UINT id);
const ImageRes* findImage(UINT id);
const ImageRes* findImageNamed(const char* name);   // names compare without case
const ImageRes* findIcon(UINT id);

}  // namespace afx
