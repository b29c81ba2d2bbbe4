// The sections of a resource script beyond STRINGTABLE, for programs on the
// class library:
//
//   128 MENU                         128 ACCELERATORS
//   BEGIN                            BEGIN
//     POPUP "ファイル(&F)"              "T", 32771, VIRTKEY, CONTROL
//     BEGIN                            VK_F3, 32783, VIRTKEY
//       MENUITEM "test", 32771         "^C", 57634
//       MENUITEM SEPARATOR           END
//       MENUITEM "getenv", 32772, GRAYED
//     END                            128 TOOLBAR 16, 15
//   END                              BEGIN
//                                      BUTTON 57600
//   100 DIALOG 0, 0, 217, 55           SEPARATOR
//   STYLE WS_POPUP | WS_CAPTION      END
//   CAPTION "ﾊﾞｰｼﾞｮﾝ情報"
//   FONT 9, "MS UI Gothic"           128 PNG "toolbar.png"
//   BEGIN
//     LTEXT "text", -1, 40, 10, 119, 8
//     DEFPUSHBUTTON "OK", 1, 178, 7, 32, 14, WS_GROUP
//     EDITTEXT 1001, 8, 24, 60, 12, ES_AUTOHSCROLL | NOT WS_BORDER
//     CONTROL "text", 1002, "BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP, 8, 40, 60, 10
//   END
//
// Ids and numbers are decimal or 0x hex; styles are the platform's names or
// numbers joined by "|". A PNG path is relative to its script; a second
// string names the image (the class library's bitmaps by name):
//   3100 PNG "order/upupu.png", "UPUPU"
// and an ICON is a PNG picture under an icon id:
//   128 ICON "dict128.png"
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace welmrc {

struct MenuItem { int depth = 0; unsigned flags = 0; unsigned id = 0; std::string text; };
struct Menu { unsigned id = 0; std::vector<MenuItem> items; };
struct Accel { unsigned char fVirt = 0; unsigned key = 0; unsigned cmd = 0; };
struct AccelTable { unsigned id = 0; std::vector<Accel> entries; };
struct ToolBar { unsigned id = 0; int width = 16, height = 15; std::vector<unsigned> buttons; };
struct DialogItem {
  std::string className, text;
  int id = 0, x = 0, y = 0, cx = 0, cy = 0;
  std::uint32_t style = 0;
};
struct Dialog {
  unsigned id = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  std::uint32_t style = 0;
  std::string caption, fontName;
  int fontSize = 9;
  std::vector<DialogItem> items;
};
struct Image { unsigned id = 0; std::string bytes; std::string name; };   // name: "" or the bitmap's name

struct Resources {
  std::vector<Menu> menus;
  std::vector<AccelTable> accels;
  std::vector<ToolBar> toolbars;
  std::vector<Dialog> dialogs;
  std::vector<Image> images;
  std::vector<Image> icons;   // "128 ICON \"file.png\"": window icons, ids of their own
};

// A section that starts at lines[*at] ("<id> MENU" ...): read into res, *at
// left on its last line. "" when lines[*at] is no such header (nothing
// read), else "" or "FILE:LINE: message" after reading; *handled says which.
std::string readSection(const std::vector<std::string_view>& lines, std::size_t* at, const std::string& file,
                        Resources* res, bool* handled);

// Checks ids given twice within a kind; "" or "FILE: message".
std::string finishResources(const Resources& res, const std::string& file);

// C++ source that registers the strings and resources with the class library.
struct ScriptString;
std::string generateAfxSource(const std::vector<ScriptString>& strings, const Resources& res);

}  // namespace welmrc
