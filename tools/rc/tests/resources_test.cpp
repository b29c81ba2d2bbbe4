// The class library's sections of a resource script: menus, accelerators,
// tool bars, dialogs and images, their errors with FILE:LINE.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "welmrc/resources.h"
#include "welmrc/script.h"

namespace {

// A char8_t literal is UTF-8 whatever charset the plain literals are compiled to, and char8_t
// pointers do not convert to char pointers without the cast.
std::string u8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// Uses EXPECT because an ASSERT macro needs a function returning void; after an error the test
// goes on with what was read.
welmrc::Resources readOk(const std::string& text, const std::string& file = "a.rc") {
  std::vector<welmrc::ScriptString> strings;
  welmrc::Resources res;
  EXPECT_EQ(welmrc::readScript(text, file, &strings, &res), "");
  EXPECT_EQ(welmrc::finishResources(res, file), "");
  return res;
}

TEST(WelmrcResources, MenusNestTheirPopups) {
  auto r = readOk(u8(u8"128 MENU\nBEGIN\n  POPUP \"ファイル(&F)\"\n  BEGIN\n    MENUITEM \"新規(&N)\\tCtrl+N\", 57600\n"
                     u8"    MENUITEM SEPARATOR\n    POPUP \"sub\"\n    BEGIN\n      MENUITEM \"x\", 5, CHECKED\n    END\n"
                     u8"  END\n  MENUITEM \"getenv\", 32772, GRAYED\nEND\n"));
  ASSERT_EQ(r.menus.size(), 1u);
  const auto& it = r.menus[0].items;
  // The menu tree comes back as one flat list in script order, with depth telling the nesting.
  // Popups and the separator count as items, which makes six.
  ASSERT_EQ(it.size(), 6u);
  EXPECT_EQ(it[0].flags, 0x10u);
  EXPECT_EQ(it[1].depth, 1);
  EXPECT_EQ(it[1].id, 57600u);
  EXPECT_EQ(it[1].text, "新規(&N)\tCtrl+N");
  EXPECT_EQ(it[2].flags, 0x800u);
  EXPECT_EQ(it[4].depth, 2);
  EXPECT_EQ(it[4].flags, 0x8u);
  EXPECT_EQ(it[5].depth, 0);
  EXPECT_EQ(it[5].flags, 0x1u);
}

TEST(WelmrcResources, AcceleratorsToolBarsAndDialogs) {
  auto r = readOk(
      u8(u8"128 ACCELERATORS\nBEGIN\n  \"t\", 32771, VIRTKEY, CONTROL\n  VK_F3, 32783, VIRTKEY\n  \"^C\", 57634\nEND\n"
         u8"128 TOOLBAR 16, 15\nBEGIN\n  BUTTON 57600\n  SEPARATOR\n  BUTTON 32771\nEND\n"
         u8"100 DIALOG DISCARDABLE 0, 0, 217, 55\nSTYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU\n"
         u8"CAPTION \"ﾊﾞｰｼﾞｮﾝ情報(brindosrv)\"\nFONT 9, \"MS UI Gothic\"\nBEGIN\n"
         u8"  LTEXT \"brindosrv Version 1.0\", -1, 40, 10, 119, 8\n"
         u8"  DEFPUSHBUTTON \"OK\", 1, 178, 7, 32, 14, WS_GROUP\n"
         u8"  EDITTEXT 1001, 8, 24, 60, 12, ES_AUTOHSCROLL | NOT WS_BORDER\n"
         u8"  CONTROL \"c\", 1002, \"BUTTON\", BS_AUTOCHECKBOX | WS_TABSTOP, 8, 40, 60, 10\n"
         u8"END\n"));
  ASSERT_EQ(r.accels.size(), 1u);
  const auto& a = r.accels[0].entries;
  ASSERT_EQ(a.size(), 3u);
  // With VIRTKEY the quoted letter is a key code, so the lower case t is stored as T.
  EXPECT_EQ(a[0].key, static_cast<unsigned>('T'));
  // 0x09 is the VIRTKEY bit 0x01 plus the CONTROL bit 0x08.
  EXPECT_EQ(a[0].fVirt, 0x09);
  EXPECT_EQ(a[1].key, 0x72u);
  // ^C becomes the control character itself, 'C' - 0x40 = 3, and without VIRTKEY the flags stay 0.
  EXPECT_EQ(a[2].key, 3u);
  EXPECT_EQ(a[2].fVirt, 0);
  ASSERT_EQ(r.toolbars.size(), 1u);
  // A separator keeps its place in the list as id 0.
  EXPECT_EQ(r.toolbars[0].buttons, (std::vector<unsigned>{57600, 0, 32771}));
  ASSERT_EQ(r.dialogs.size(), 1u);
  const auto& d = r.dialogs[0];
  EXPECT_EQ(d.cx, 217);
  EXPECT_EQ(d.caption, "ﾊﾞｰｼﾞｮﾝ情報(brindosrv)");
  // The four styles the script names, with no extra bit for the FONT line.
  EXPECT_EQ(d.style, 0x80000000u | 0x00C00000u | 0x00080000u | 0x80u);
  ASSERT_EQ(d.items.size(), 4u);
  EXPECT_EQ(d.items[0].className, "STATIC");
  EXPECT_EQ(d.items[0].id, -1);
  // Child and visible (0x50000000) and the tab stop (0x00010000) are defaults that the script line
  // does not name; WS_GROUP adds 0x00020000, and 1 is the default push button type.
  EXPECT_EQ(d.items[1].style, 0x50000000u | 0x00010000u | 0x00020000u | 1u);
  EXPECT_EQ(d.items[2].style & 0x00800000u, 0u);   // NOT WS_BORDER
  EXPECT_EQ(d.items[2].style & 0x80u, 0x80u);
  EXPECT_EQ(d.items[3].className, "BUTTON");
  EXPECT_EQ(d.items[3].style, 0x50000000u | 0x00010000u | 3u);
}

TEST(WelmrcResources, ImagesAreReadBesideTheScript) {
  char dir[] = "/tmp/welmrc-img-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string d = dir;
  // The length is explicit because the data ends in two zero bytes: 8 signature bytes plus 2 make
  // 10. The unnamed stream closes at the end of the statement, so the file is complete before it
  // is read.
  std::ofstream(d + "/tb.png", std::ios::binary) << std::string("\x89PNG\r\n\x1A\n\0\0", 10);
  std::ofstream(d + "/no.png") << "GIF89a";
  // The script need not exist on disk; its path serves to find tb.png in the same directory and to
  // prefix errors.
  auto r = readOk("128 PNG \"tb.png\"\n", d + "/a.rc");
  ASSERT_EQ(r.images.size(), 1u);
  EXPECT_EQ(r.images[0].bytes.size(), 10u);
  EXPECT_EQ(r.images[0].name, "");
  // A second string names the image (bitmaps loaded by name).
  auto named = readOk("131 PNG \"tb.png\", \"UPUPU\"\n", d + "/a.rc");
  ASSERT_EQ(named.images.size(), 1u);
  EXPECT_EQ(named.images[0].name, "UPUPU");
  std::vector<welmrc::ScriptString> s;
  welmrc::Resources res;
  EXPECT_EQ(welmrc::readScript("\n129 PNG \"no.png\"\n", d + "/a.rc", &s, &res), d + "/a.rc:2: " + d + "/no.png is not a PNG image");
  EXPECT_EQ(welmrc::readScript("130 PNG \"gone.png\"\n", d + "/a.rc", &s, &res), d + "/a.rc:1: cannot read " + d + "/gone.png");
  EXPECT_NE(welmrc::readScript("132 PNG \"tb.png\", 7\n", d + "/a.rc", &s, &res), "");
  // Icons have ids of their own; a dialog's ICON control names one.
  auto icons = readOk("128 ICON \"tb.png\"\n128 PNG \"tb.png\"\n200 DIALOG 0, 0, 50, 40\nBEGIN\n  ICON 128, -1, 4, 4\n"
                      "  ICON \"APP\", 7, 30, 4, 10, 12\nEND\n", d + "/a.rc");
  ASSERT_EQ(icons.icons.size(), 1u);
  EXPECT_EQ(icons.images.size(), 1u);
  ASSERT_EQ(icons.dialogs.at(0).items.size(), 2u);
  const auto& i0 = icons.dialogs[0].items[0];
  const auto& i1 = icons.dialogs[0].items[1];
  // A numeric icon reference is kept as # and the number, which tells it apart from a name such as
  // APP.
  EXPECT_EQ(i0.text, "#128");
  EXPECT_EQ(i0.className, "STATIC");
  EXPECT_EQ(i0.style & 0x1F, 3u);
  EXPECT_GT(i0.cx, 0);
  EXPECT_EQ(i1.text, "APP");
  EXPECT_EQ(i1.cx, 10);
  EXPECT_EQ(i1.cy, 12);
  EXPECT_NE(welmrc::readScript("129 ICON \"tb.png\", \"NAME\"\n", d + "/a.rc", &s, &res), "");
  std::filesystem::remove_all(d);
}

TEST(WelmrcResources, ErrorsNameFileAndLine) {
  struct Case { const char* text; const char* error; } cases[] = {
      {"128 MENU\nBEGIN\n  MENUITEM \"a\"\nEND\n", "a.rc:3: expected ','"},
      {"128 MENU\nBEGIN\n  MENUITEM \"a\", 1, BOLD\nEND\n", "a.rc:3: unknown menu flag BOLD"},
      {"128 MENU\nBEGIN\n  POPUP \"a\"\n  BEGIN\nEND\n", "a.rc:1: MENU without END"},
      {"128 MENU\n  MENUITEM \"a\", 1\n", "a.rc:2: expected BEGIN after MENU"},
      {"128 ACCELERATORS\nBEGIN\n  \"ab\", 1\nEND\n", "a.rc:3: an accelerator key is one character or ^ and a letter"},
      {"128 ACCELERATORS\nBEGIN\n  VK_NOPE, 1, VIRTKEY\nEND\n", "a.rc:3: unknown key VK_NOPE"},
      {"128 TOOLBAR 16\nBEGIN\nEND\n", "a.rc:1: expected ','"},
      {"128 TOOLBAR 16, 15\nBEGIN\n  KNOB 3\nEND\n", "a.rc:3: expected BUTTON, SEPARATOR or END"},
      {"100 DIALOG 0, 0, 10, 10\nSTYLE WS_FANCY\nBEGIN\nEND\n", "a.rc:2: unknown style WS_FANCY"},
      {"100 DIALOG 0, 0, 10, 10\nBEGIN\n  SLIDER 1, 0, 0, 1, 1\nEND\n", "a.rc:3: unknown control SLIDER"},
      {"100 DIALOG 0, 0, 10, 10\nBEGIN\n  EDITTEXT 1, 0, 0, 1\nEND\n", "a.rc:3: expected ','"},
      {"100 DIALOG 0, 0, 10, 10\nBEGIN\n  LTEXT \"x\", 1, 0, 0, 1, 1\n", "a.rc:1: DIALOG without END"},
      {"0 MENU\nBEGIN\nEND\n", "a.rc:1: resource id outside 1..65535"},
      {"128 WIDGET\n", "a.rc:1: expected STRINGTABLE or a resource section"},
  };
  for (const Case& c : cases) {
    std::vector<welmrc::ScriptString> s;
    welmrc::Resources res;
    EXPECT_EQ(welmrc::readScript(c.text, "a.rc", &s, &res), c.error) << c.text;
  }
  welmrc::Resources twice = readOk("1 TOOLBAR 1, 1\nBEGIN\nEND\n");
  std::vector<welmrc::ScriptString> s;
  // Reading the second tool bar succeeds although id 1 is taken; the clash is found in
  // finishResources, whose message names the file without a line.
  ASSERT_EQ(welmrc::readScript("1 TOOLBAR 2, 2\nBEGIN\nEND\n", "b.rc", &s, &twice), "");
  EXPECT_EQ(welmrc::finishResources(twice, "b.rc"), "b.rc: tool bar 1 defined twice");
  // Without the class library the sections stay unknown, as before.
  welmrc::Resources unused;
  // The overload without Resources passes null, so readScript skips readSection and reports the
  // MENU line itself.
  EXPECT_EQ(welmrc::readScript("128 MENU\nBEGIN\nEND\n", "a.rc", &s), "a.rc:1: expected STRINGTABLE");
}

}  // namespace
