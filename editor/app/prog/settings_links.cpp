// What the settings store reaches in this program: the main frame's
// placement, tool bar and layout, the active view's editor control and
// look-up service, the example search window and the file-to-HTML
// translator's colour. The grammar kit and the browser link keep the
// store's answer "not started" (this program starts neither). Also the
// start-up step that applies the saved settings, in its fixed order.
#include "editor_app/settings.h"
#include "editor_app/setup_sheet.h"
#include "vexa1je3.h"

namespace vexa {

std::uint32_t g_htmlLineColor = 0x800000;  // COLOR Html's default, as 0xRRGGBB

namespace {

CMainFrame* mainFrame() { return dynamic_cast<CMainFrame*>(AfxGetMainWnd()); }

CBilingualEdit* editControl() {
  CBrindoView* view = theApp.ActiveView();
  return view ? view->Edit() : nullptr;
}

editor::ViewDictCommands* dictCommands() {
  CBrindoView* view = theApp.ActiveView();
  return view ? view->DictCommands() : nullptr;
}

// The settings store's placement and the platform's hold the same fields.
template <class To, class From>
To copyPlacement(const From& p) {
  To w{};
  w.flags = p.flags;
  w.showCmd = p.showCmd;
  w.ptMinPosition = {p.ptMinPosition.x, p.ptMinPosition.y};
  w.ptMaxPosition = {p.ptMaxPosition.x, p.ptMaxPosition.y};
  w.rcNormalPosition = {p.rcNormalPosition.left, p.rcNormalPosition.top, p.rcNormalPosition.right,
                        p.rcNormalPosition.bottom};
  return w;
}

class ProgramSettingsLinks : public editor::SettingsLinks {
 public:
  editor::RECT DesktopRect() override {
    return editor::RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  }
  editor::POINT ScreenSize() override { return editor::POINT{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

  bool GetMainWindowPlacement(editor::WINDOWPLACEMENT* out) override {
    CWnd* main = AfxGetMainWnd();
    ::WINDOWPLACEMENT w;
    if (!main || !main->m_hWnd || !::GetWindowPlacement(main->m_hWnd, &w)) return false;
    *out = copyPlacement<editor::WINDOWPLACEMENT>(w);
    out->length = editor::kWindowPlacementSize;
    return true;
  }

  void ShowToolBar(int w, int h, int bw, int bh, int bitmap) override {
    CMainFrame* frame = mainFrame();
    if (!frame || !frame->m_wndToolBar.m_hWnd) return;
    frame->m_wndToolBar.SetSizes(CSize(bw, bh), CSize(w, h));
    frame->m_wndToolBar.LoadBitmap(static_cast<UINT>(bitmap));
    frame->ShowControlBar(&frame->m_wndToolBar, TRUE, TRUE);
  }
  void HideToolBar() override {
    CMainFrame* frame = mainFrame();
    if (frame && frame->m_wndToolBar.m_hWnd) frame->ShowControlBar(&frame->m_wndToolBar, FALSE, TRUE);
  }
  void RelayoutFrame() override {
    CMainFrame* frame = mainFrame();
    if (!frame || !frame->m_hWnd) return;
    CRect client;
    frame->GetClientRect(&client);
    frame->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.Width(), client.Height()));
  }

  void SetFont(const editor::LOGFONT& font) override {
    if (CBilingualEdit* edit = editControl()) edit->SetFont(editor::ToPlatformFont(font), -1);  // spacing kept
  }
  void SetMarkColors(editor::COLORREF f1, editor::COLORREF f2, editor::COLORREF stay, editor::COLORREF html) override {
    if (CBilingualEdit* edit = editControl()) edit->SetMarkColors(f1, f2, stay, html);
  }
  void SetQuoteChars(int cut, const std::string& chars) override {
    if (CBilingualEdit* edit = editControl()) edit->SetQuoteChars(cut, chars.c_str());
  }
  void SetHtmlLineColor(std::uint32_t rgb) override { g_htmlLineColor = rgb & 0xFFFFFF; }

  void CorpusSetPageSize(int size) override {
    if (editor::ViewDictCommands* d = dictCommands()) d->Lookup().ExampleList().SetPageSize(size);
  }
  void CorpusCloseUser() override {
    if (editor::ViewDictCommands* d = dictCommands()) d->Lookup().Examples().Dics().CloseUser();
  }
  void CorpusOpen(const std::string& path) override {
    // The open makes the user example dictionary when there is none.
    if (editor::ViewDictCommands* d = dictCommands()) d->Lookup().Examples().Dics().OpenUser(path);
  }
  bool ExampleWindowExists() override {
    editor::ViewDictCommands* d = dictCommands();
    return d && d->ExampleWindow() && d->ExampleWindow()->m_hWnd;
  }
  void ExampleWindowSetFont(const editor::LOGFONT& font) override {
    if (ExampleWindowExists()) dictCommands()->ExampleWindow()->View().SetViewFont(editor::ToPlatformFont(font));
  }
  void ExampleWindowCommand(int id) override {
    if (ExampleWindowExists()) dictCommands()->ExampleWindow()->SendMessage(WM_COMMAND, static_cast<WPARAM>(id), 0);
  }
};

ProgramSettingsLinks g_links;

}  // namespace

void InstallSettingsLinks() { editor::theSettings.SetLinks(&g_links); }

void ApplySavedSettings() {
  editor::CEditorSettings& s = editor::theSettings;
  CWnd* main = AfxGetMainWnd();
  s.LoadMainWindowPlacement();
  if (main && main->m_hWnd) {
    auto w = copyPlacement<::WINDOWPLACEMENT>(s.m_mainPlacement);
    // A frame started hidden (for automation) takes the saved place and
    // size but stays hidden until a client shows it.
    if (!main->IsWindowVisible()) w.showCmd = SW_HIDE;
    ::SetWindowPlacement(main->m_hWnd, &w);
  }
  s.LoadBarSettings();
  s.ApplyBarSettings(0);
  s.LoadSpell();
  s.ApplySpell(0);
  s.LoadFontColor();
  s.ApplyFontColor(0);
  s.LoadMode();
  s.LoadDictionaries();
  s.ApplyDictionaries(1, 0);  // the list goes back to the profile before it goes to the server
  s.ApplyMode(0);
  s.LoadBrowserPaths();
  s.LoadPalette();
  s.LoadWebOptions();
  s.ApplyWebOptions(0);
  s.LoadCacheOptions();
  s.LoadCorpus();
  s.ApplyCorpus(0);
}

}  // namespace vexa
