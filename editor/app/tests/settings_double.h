// The parts the settings push into, as a double that records each call as a
// line of text; and a window whose placement a test sets and reads.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "editor_app/settings.h"

namespace editortest {

// Stands in for the parts that the settings drive. Actions are written to calls as one line each,
// in the order they come, so a test can compare both arguments and sequence. Questions, such as
// whether the palette exists, are answered from fields the test sets and leave no line. TestWindow
// below does the same job for a window's placement, holding it in a field instead of recording
// calls.
struct RecordingLinks : editor::SettingsLinks {
  std::string module = "/opt/welm/bin/vexa1je3";
  editor::POINT screen{1024, 768};
  editor::RECT desktop{0, 0, 1280, 1024};
  std::vector<std::string> browsers;
  // What BrwsOpen returns; a test changes it to play another outcome.
  int brwsResult = 1;
  bool palette = false, exampleWindow = false;
  std::vector<std::string> calls;

  std::string ModuleFileName() override { return module; }
  editor::RECT DesktopRect() override { return desktop; }
  editor::POINT ScreenSize() override { return screen; }
  std::vector<std::string> BrowserPrograms() override { return browsers; }
  void ShowToolBar(int w, int h, int bw, int bh, int bitmap) override {
    note("ShowToolBar %d %d %d %d %d", w, h, bw, bh, bitmap);
  }
  void HideToolBar() override { calls.push_back("HideToolBar"); }
  void RelayoutFrame() override { calls.push_back("RelayoutFrame"); }
  void SetFont(const editor::LOGFONT& f) override { note("SetFont %d %s", f.lfHeight, f.lfFaceName); }
  void SetMarkColors(editor::COLORREF a, editor::COLORREF b, editor::COLORREF c, editor::COLORREF d) override {
    // Printed without leading zeros, so 0xff appears as ff, while SetHtmlLineColor pads to six
    // digits and gives 0000ff.
    note("SetMarkColors %x %x %x %x", a, b, c, d);
  }
  void SetQuoteChars(int cut, const std::string& chars) override { note("SetQuoteChars %d %s", cut, chars.c_str()); }
  void SetHtmlLineColor(std::uint32_t rgb) override { note("SetHtmlLineColor %06x", rgb); }
  int GcsOpen(const std::string& folder, int level, int dialog) override {
    note("GcsOpen %s %d %d", folder.c_str(), level, dialog);
    // The result is fixed; unlike that of BrwsOpen, a test cannot choose it.
    return -2;
  }
  void GcsSetLevel(int level) override { note("GcsSetLevel %d", level); }
  int BrwsOpen(int kind, const std::string& program, int timeOut, int check) override {
    // The brackets keep an empty program name visible in the line.
    note("BrwsOpen %d [%s] %d %d", kind, program.c_str(), timeOut, check);
    return brwsResult;
  }
  bool PaletteExists() override { return palette; }
  void PaletteApplyButtons() override { calls.push_back("PaletteApplyButtons"); }
  void PaletteShow(bool show) override { note("PaletteShow %d", show ? 1 : 0); }
  void CorpusSetPageSize(int n) override { note("CorpusSetPageSize %d", n); }
  void CorpusCloseUser() override { calls.push_back("CorpusCloseUser"); }
  void CorpusOpen(const std::string& path) override { note("CorpusOpen %s", path.c_str()); }
  bool ExampleWindowExists() override { return exampleWindow; }
  void ExampleWindowSetFont(const editor::LOGFONT& f) override { note("ExampleWindowSetFont %s", f.lfFaceName); }
  void ExampleWindowCommand(int id) override { note("ExampleWindowCommand %d", id); }

  template <class... A>
  void note(const char* format, A... a) {
    // snprintf cuts a longer line to 511 characters and a NUL. The arguments pass through C
    // varargs, so strings must be given as c_str().
    char buf[512];
    std::snprintf(buf, sizeof buf, format, a...);
    calls.push_back(buf);
  }
  std::vector<std::string> take() {
    // Copies before clearing, so the next take holds only the calls made since this one.
    auto c = calls;
    calls.clear();
    return c;
  }
};

struct TestWindow : editor::PlacementTarget {
  editor::WINDOWPLACEMENT wp;
  bool GetPlacement(editor::WINDOWPLACEMENT* out) override {
    *out = wp;
    return true;
  }
  bool SetPlacement(const editor::WINDOWPLACEMENT& in) override {
    // Kept, so that a later GetPlacement hands back what was set.
    wp = in;
    return true;
  }
};

}  // namespace editortest
