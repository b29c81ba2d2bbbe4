/*
 * Runs the floating button palette, together with the drop target, its hint window and a colour
 * swatch. One table index ties a palette button to its set bit, command and pictures, and CBwin
 * creates, places and enables the buttons by it. The palette is either idle, showing the chosen
 * buttons in a row or column, or busy, showing the stop button, an animation and a progress bar;
 * LayoutButtons switches between the two. The drop target classifies what is dragged, shows the
 * hint, and stores the text with its host before posting a command.
 */
#include "editor_app/bwin.h"

#include <cctype>
#include <cstring>
#include <functional>

#include "editor_app/messages.h"
#include "editor_app/profile.h"
#include "editor_app/settings.h"
#include "platform/afx/afxresource.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/winuser.h"

namespace editor {

namespace {

// Window-system values the palette uses that the platform does not name.
constexpr UINT kWmNcLButtonDblClk = 0x00A3;
constexpr LRESULT kHitCaption = 2;
constexpr WPARAM kScMinimize = 0xF020, kScMaximize = 0xF030;
constexpr UINT_PTR kAnimationTimer = 1;
constexpr UINT kAnimationMs = 1000;
constexpr int kAway = 999;   // x of a button moved out of view

// The palette's bitmaps by resource name; the script res/palette.rc gives
// each name's PNG under the id beside it.
struct NamedBitmap { const char* name; UINT id; };
constexpr NamedBitmap kPaletteBitmaps[] = {
    {"TRANSU", 3000},         {"TRANSD", 3001},         {"TRANSF", 3002},         {"TRANSX", 3003},
    {"PELKU", 3004},          {"PELKD", 3005},          {"PELKF", 3006},          {"PELKX", 3007},
    {"IDB_JE_PAIR_U", 3008},  {"IDB_JE_PAIR_D", 3009},  {"IDB_JE_PAIR_F", 3010},  {"IDB_JE_PAIR_X", 3011},
    {"IDB_QZ_DICT_U", 3012},  {"IDB_QZ_DICT_D", 3013},  {"IDB_QZ_DICT_F", 3014},  {"IDB_QZ_DICT_X", 3015},
    {"IDB_QZ_ONET_U", 3016},  {"IDB_QZ_ONET_D", 3017},  {"IDB_QZ_ONET_F", 3018},  {"IDB_QZ_ONET_X", 3019},
    {"IDB_QZ_TALK_U", 3020},  {"IDB_QZ_TALK_D", 3021},  {"IDB_QZ_TALK_F", 3022},  {"IDB_QZ_TALK_X", 3023},
    {"SETU", 3024},           {"SETD", 3025},           {"SETF", 3026},           {"SETX", 3027},
    {"QLSTOPU", 3028},        {"QLSTOPD", 3029},        {"QLSTOPF", 3030},        {"QLSTOPX", 3031},
    {"BM0", 3032},            {"BM1", 3033},
};

// The table of the palette: bit, command and bitmap prefix, in layout
// order; the last row is the stop button.
struct PaletteRow { unsigned bit; UINT command; const char* names[4]; };
// The row number is also the index into m_buttons. The four names stand in the order LoadBitmaps
// takes them: up, down, focus, disabled. The stop row has bit 0, so no button set can select it.
constexpr PaletteRow kRows[8] = {
    {kPalettePage, 32863, {"TRANSU", "TRANSD", "TRANSF", "TRANSX"}},
    {kPaletteSelection, 32865, {"PELKU", "PELKD", "PELKF", "PELKX"}},
    {kPalettePartner, 32973, {"IDB_JE_PAIR_U", "IDB_JE_PAIR_D", "IDB_JE_PAIR_F", "IDB_JE_PAIR_X"}},
    {kPaletteDict, 32975, {"IDB_QZ_DICT_U", "IDB_QZ_DICT_D", "IDB_QZ_DICT_F", "IDB_QZ_DICT_X"}},
    {kPaletteOneTouch, 32976, {"IDB_QZ_ONET_U", "IDB_QZ_ONET_D", "IDB_QZ_ONET_F", "IDB_QZ_ONET_X"}},
    {kPaletteTalk, 32977, {"IDB_QZ_TALK_U", "IDB_QZ_TALK_D", "IDB_QZ_TALK_F", "IDB_QZ_TALK_X"}},
    {kPaletteSettings, 32772, {"SETU", "SETD", "SETF", "SETX"}},
    {0, kPaletteStopCommand, {"QLSTOPU", "QLSTOPD", "QLSTOPF", "QLSTOPX"}},
};
// Both are row numbers of kRows and must follow any reordering. Loops that run up to kStop leave
// out the stop button, which has to stay last.
constexpr int kStop = 7;
constexpr int kOneTouch = 4;

void fill(HDC dc, const ::RECT& r, COLORREF c) {
  HBRUSH b = CreateSolidBrush(c);
  FillRect(dc, &r, b);
  DeleteObject(b);
}
void frameBlack(HDC dc, const ::RECT& r) { FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))); }

// Runs draw with the window's paint DC between BeginPaint and EndPaint.
template <class Draw>
void paintClient(HWND h, Draw draw) {
  // BeginPaint also marks the window as painted; without the pair WM_PAINT would keep coming back.
  PAINTSTRUCT ps;
  if (HDC dc = BeginPaint(h, &ps)) {
    draw(dc);
    EndPaint(h, &ps);
  }
}

void blit(HDC dc, HBITMAP bmp, int x, int y, int w, int h) {
  if (!bmp) return;
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, bmp);
  BitBlt(dc, x, y, w, h, mem, 0, 0, SRCCOPY);
  // The old object goes back before the DC is deleted, so that bmp is free again for its owner to
  // delete.
  SelectObject(mem, old);
  DeleteDC(mem);
}

}  // namespace

// Counts table rows and not raw bits, so a flag that belongs to no button adds nothing.
int CountPaletteButtons(unsigned set) {
  int n = 0;
  for (int i = 0; i < kStop; ++i)
    if (set & kRows[i].bit) ++n;
  return n;
}

// The caller owns the bitmap and must delete it. Names match by exact case; an unknown name or a
// missing resource gives null.
HBITMAP LoadPaletteBitmap(const char* name) {
  if (!name) return nullptr;
  for (const NamedBitmap& b : kPaletteBitmaps) {
    if (std::strcmp(b.name, name) != 0) continue;
    const afx::ImageRes* img = afx::findImage(b.id);
    return img ? ui::bitmapFromPng(img->bytes, img->size) : nullptr;
  }
  return nullptr;
}

// ---- the bitmap button -------------------------------------------------------------

CBwinButton::~CBwinButton() { freeBitmaps(); }

void CBwinButton::freeBitmaps() {
  for (HBITMAP& b : bitmaps_) {
    if (b) DeleteObject(b);
    // Cleared so that a second call, or the destructor after a reload, does not delete the same
    // handle twice.
    b = nullptr;
  }
}

BOOL CBwinButton::Create(const ::RECT& rect, CWnd* parent, UINT id) {
  return CButton::Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, rect, parent, id);
}

// A null argument keeps the name given earlier, and all four pictures are loaded again in any
// case. One failure makes the result FALSE, but the pictures that did load stay in use.
BOOL CBwinButton::LoadBitmaps(const char* up, const char* down, const char* focus, const char* disabled) {
  const char* given[4] = {up, down, focus, disabled};
  for (int i = 0; i < 4; ++i)
    if (given[i]) names_[i] = given[i];
  // Must come before the handles are overwritten below, or the old bitmaps would leak.
  freeBitmaps();
  BOOL all = TRUE;
  for (int i = 0; i < 4; ++i) {
    bitmaps_[i] = LoadPaletteBitmap(names_[i].c_str());
    if (!bitmaps_[i]) all = FALSE;
  }
  if (m_hWnd) Invalidate();
  return all;
}

// Index 0 is the up picture and 3 the disabled one. A missing disabled picture falls back to the
// up picture; null comes back only when that is missing too.
HBITMAP CBwinButton::picture() const {
  int which = IsWindowEnabled() ? 0 : 3;
  return bitmaps_[which] ? bitmaps_[which] : bitmaps_[0];
}

void CBwinButton::Draw(HDC dc, int x, int y) const {
  if (HBITMAP b = picture()) {
    blit(dc, b, x, y, kPaletteButtonSize, kPaletteButtonSize);
  } else {
    ::RECT r{x, y, x + kPaletteButtonSize, y + kPaletteButtonSize};
    fill(dc, r, GetSysColor(COLOR_BTNFACE));   // a missing bitmap: an empty button
  }
}

// Takes over painting alone; the rest stays with CButton, so a click still sends the button's
// command.
LRESULT CBwinButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) return CButton::WindowProc(message, wParam, lParam);
  paintClient(m_hWnd, [&](HDC dc) { Draw(dc, 0, 0); });
  return 0;
}

// ---- the palette -------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CBwin, CMiniFrameWnd)

BEGIN_MESSAGE_MAP(CBwin, CMiniFrameWnd)
  ON_WM_PAINT()
  ON_WM_TIMER()
  ON_WM_DESTROY()
  ON_WM_SYSCOMMAND()
  ON_COMMAND(kPaletteOneTouchOn, SetOneTouchOn)
  ON_COMMAND(kPaletteOneTouchOff, SetOneTouchOff)
END_MESSAGE_MAP()

CBwin::CBwin() = default;

CBwin::~CBwin() {
  // Destroyed here, while the object is still a CBwin, so that OnDestroy runs and stores the
  // position.
  if (m_hWnd) DestroyWindow();
  freeAnimation();
}

void CBwin::freeAnimation() {
  for (HBITMAP b : m_animation)
    if (b) DeleteObject(b);
  m_animation.clear();
}

int CBwin::Create() {
  // Only the low 16 bits are used. A setting with no button in it is replaced by the default set,
  // and that is written back to the settings.
  unsigned set = static_cast<unsigned>(theSettings.m_paletteButtons) & 0xFFFF;
  if (!(set & kPaletteAnyButton)) {
    set = kPaletteCreateDefault;
    theSettings.m_paletteButtons = static_cast<int>(set);
  }
  m_buttonSet = set;
  // One place more than the chosen buttons. The size is provisional, since ApplyButtonSet lays the
  // palette out again below.
  int n = CountPaletteButtons(set) + 1;
  ::RECT r{0, 0, n * kPaletteButtonSize + 5, 46};
  if (!CMiniFrameWnd::Create(nullptr, "Vexaパレット", WS_POPUP | WS_CAPTION | WS_SYSMENU, r, nullptr, 0))
    return 0;
  for (int i = 0; i < 8; ++i) {
    ::RECT b{0, 0, kPaletteButtonSize, kPaletteButtonSize};
    m_buttons[i].Create(b, this, kRows[i].command);
    m_buttons[i].LoadBitmaps(kRows[i].names[0], kRows[i].names[1], kRows[i].names[2], kRows[i].names[3]);
  }
  LoadAnimationBitmaps("BM", 2, 32, 32);
  EnableButtons(1);
  // Forced, because m_buttonSet already holds this set and an unforced call could return without
  // placing a button.
  ApplyButtonSet(1);
  ::RECT client;
  GetClientRect(&client);
  // Makes up for a frame that took too much of the height: a client area 6 pixels short of a
  // button makes the window 6 pixels taller.
  if (client.bottom < kPaletteButtonSize) {
    ::RECT w;
    GetWindowRect(&w);
    resizeTo(w.right - w.left, w.bottom - w.top + kPaletteButtonSize - client.bottom);
  }
  // No drop target in this build: drops reach the main view only.
  return 0;
}

void CBwin::MoveToSavedPosition() { MoveTo(theSettings.m_paletteX, theSettings.m_paletteY); }

void CBwin::MoveToForegroundCorner() {
  int x = 0, y = 0;
  if (HWND fg = GetForegroundWindow()) {
    ::RECT w, c;
    // A window with a permanent class library object is measured through that object, others by
    // their handle.
    if (CWnd* known = CWnd::FromHandlePermanent(fg)) {
      known->GetWindowRect(&w);
      known->GetClientRect(&c);
    } else {
      ::GetWindowRect(fg, &w);
      ::GetClientRect(fg, &c);
    }
    // Aims for the top right of the foreground window's client area. With its bottom at 600, a
    // client height of 550 and a frame of 4, y is 46.
    x = w.right - CountPaletteButtons(m_buttonSet) * kPaletteButtonSize - GetSystemMetrics(SM_CXFRAME) - 2;
    y = w.bottom - (c.bottom - c.top) - GetSystemMetrics(SM_CYFRAME);
  }
  // Both still 0 usually means there was no foreground window; the saved position serves instead.
  if (x == 0 && y == 0) {
    x = theSettings.m_paletteX;
    y = theSettings.m_paletteY;
  }
  MoveTo(x, y);
}

// Tests just the top left corner. On a screen 1024 wide, a palette 200 wide asked for x 1100 goes
// to 824, while x 1000 stays. The tests against 0 come last, so a window larger than the screen
// starts at its edge. The palette is shown as well, without taking the focus.
void CBwin::MoveTo(int x, int y) {
  ::RECT me, desk{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  GetWindowRect(&me);
  int w = me.right - me.left, h = me.bottom - me.top;
  if (x > desk.right) x = desk.right - w;
  if (y > desk.bottom) y = desk.bottom - h;
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  MoveWindow(x, y, w, h);
  ShowWindow(SW_SHOWNA);
}

// Brings the palette in line with the settings. An unchanged set returns early unless force is 1,
// which lays out again regardless.
void CBwin::ApplyButtonSet(int force) {
  unsigned set = static_cast<unsigned>(theSettings.m_paletteButtons) & 0xFFFF;
  // Trims the local set and leaves the setting alone, unless no button is left: then the settings
  // button is added and the trimmed set is stored.
  if (theSettings.m_browserKind == 2) set &= ~(kPalettePage | 0x10u);
  if (!(set & kPaletteAnyButton)) {
    set |= kPaletteSettings;
    theSettings.m_paletteButtons = static_cast<int>(set);
  }
  if (set == m_buttonSet && force != 1) return;
  m_buttonSet = set;
  // The layout places just the buttons in the set, so dropped ones have to be cleared from view
  // first.
  moveButtonsAway();
  LayoutButtons(0);
}

void CBwin::moveButtonsAway() {
  for (int i = 0; i < kStop; ++i)
    if (m_buttons[i].m_hWnd) m_buttons[i].MoveWindow(kAway, 0, kPaletteButtonSize, kPaletteButtonSize);
}

void CBwin::resizeTo(int w, int h) {
  ::RECT r;
  GetWindowRect(&r);
  MoveWindow(r.left, r.top, w, h);
}

// A value of 1 switches to the busy look, other values to the idle one. The idle layouts end in
// StopAnimation, which clears m_busy, so no separate reset is needed here.
void CBwin::LayoutButtons(int busy) {
  ::RECT w, c;
  GetWindowRect(&w);
  GetClientRect(&c);
  // Frame height plus one button: with a window 60 high and a client area of 32, the frame is 28.
  int fh = (w.bottom - w.top) - (c.bottom - c.top) + kPaletteButtonSize;
  int fw = (w.right - w.left) - (c.right - c.left) + kPaletteButtonSize;
  if (busy == 1) {
    moveButtonsAway();
    m_busy = 1;
    m_buttons[kStop].MoveWindow(0, 0, kPaletteButtonSize, kPaletteButtonSize);
    // The extra 15 pixels hold the progress bar, which drawProgressOn puts along the bottom edge.
    if (vertical()) resizeTo(37, fh + m_frameHeight + 15);
    else resizeTo(m_frameWidth + 37, fh + 15);
    StartAnimation();
  } else if (vertical()) {
    LayoutVertical();
    (void)fw;
  } else {
    LayoutHorizontal();
  }
  Invalidate();
}

// Places the buttons of the set side by side. n counts placed buttons and not rows, so a set with
// rows 0 and 3 fills places 0 and 1 without a gap.
void CBwin::LayoutHorizontal() {
  ::RECT w, c;
  GetWindowRect(&w);
  GetClientRect(&c);
  // Measured before the window is resized, as the frame is the difference between window and
  // client size.
  int fh = (w.bottom - w.top) - (c.bottom - c.top) + kPaletteButtonSize;
  int n = 0;
  for (int i = 0; i < kStop; ++i) {
    if (!(m_buttonSet & kRows[i].bit)) continue;
    m_buttons[i].MoveWindow(n * kPaletteButtonSize, 0, kPaletteButtonSize, kPaletteButtonSize);
    ++n;
  }
  m_buttons[kStop].MoveWindow(kAway, 0, kPaletteButtonSize, kPaletteButtonSize);
  resizeTo(n * kPaletteButtonSize + 6, fh);
  StopAnimation();
}

void CBwin::LayoutVertical() {
  ::RECT w, c;
  GetWindowRect(&w);
  GetClientRect(&c);
  int fh = (w.bottom - w.top) - (c.bottom - c.top) + kPaletteButtonSize;
  int fw = (w.right - w.left) - (c.right - c.left) + kPaletteButtonSize;
  int n = 0;
  for (int i = 0; i < kStop; ++i) {
    if (!(m_buttonSet & kRows[i].bit)) continue;
    m_buttons[i].MoveWindow(0, n * kPaletteButtonSize, kPaletteButtonSize, kPaletteButtonSize);
    ++n;
  }
  m_buttons[kStop].MoveWindow(kAway, 0, kPaletteButtonSize, kPaletteButtonSize);
  // fh already includes one button height, which is taken off again so that n buttons plus the
  // frame remain.
  resizeTo(fw, n * kPaletteButtonSize + fh - kPaletteButtonSize);
  StopAnimation();
}

// Zero disables all but the stop button, which is not touched here and so stays usable during a
// run. Nonzero enables a button only if its own setting allows it: the partner needs a sibling
// editor path, dictionary and one-touch need the dictionary program, and talk needs m_oneTouch.
void CBwin::EnableButtons(int enable) {
  bool partner = !theSettings.m_siblingEditorPath.empty();
  bool dict = !theSettings.m_dictProgramPath.empty();
  bool oneTouch = theSettings.m_oneTouch != 0;
  for (int i = 0; i < kStop; ++i) {
    bool on = enable != 0;
    if (kRows[i].bit == kPalettePartner) on = on && partner;
    if (kRows[i].bit == kPaletteDict || kRows[i].bit == kPaletteOneTouch) on = on && dict;
    if (kRows[i].bit == kPaletteTalk) on = on && oneTouch;
    if (m_buttons[i].m_hWnd) m_buttons[i].EnableWindow(on);
  }
}

void CBwin::SetOneTouchOn() {
  // The down picture also fills the up slot, the one picture() draws for an enabled button, so the
  // button looks held down. Disabled keeps its own picture.
  m_buttons[kOneTouch].LoadBitmaps("IDB_QZ_ONET_D", "IDB_QZ_ONET_D", "IDB_QZ_ONET_D", "IDB_QZ_ONET_X");
  // LoadBitmaps has only invalidated the button; this paints it at once.
  m_buttons[kOneTouch].UpdateWindow();
}

void CBwin::SetOneTouchOff() {
  const PaletteRow& r = kRows[kOneTouch];
  m_buttons[kOneTouch].LoadBitmaps(r.names[0], r.names[1], r.names[2], r.names[3]);
  m_buttons[kOneTouch].UpdateWindow();
}

// Loads frames named by prefix and number: "BM" with count 2 gives BM0 and BM1.
void CBwin::LoadAnimationBitmaps(const char* prefix, int count, int width, int height) {
  freeAnimation();
  m_frameCount = count;
  m_frameWidth = width;
  m_frameHeight = height;
  for (int i = 0; i < count; ++i) {
    std::string name = std::string(prefix) + std::to_string(i);
    // A frame that fails to load is kept as null, so the later ones keep their index; blit skips
    // it.
    m_animation.push_back(LoadPaletteBitmap(name.c_str()));
  }
  DrawAnimationFrame(0);
}

void CBwin::DrawAnimationFrame(int index) {
  if (index < 0 || index >= static_cast<int>(m_animation.size())) return;
  withDc([&](HDC dc) { drawFrameOn(dc, index); });
}

// Draws the frame next to the stop button: below it in the vertical palette, to its right in the
// horizontal one. The black fill comes first and covers what the bitmap leaves free. The range
// test is repeated because the painting methods call this directly.
void CBwin::drawFrameOn(HDC dc, int index) const {
  if (index < 0 || index >= static_cast<int>(m_animation.size())) return;
  ::RECT c;
  GetClientRect(&c);
  HBITMAP bmp = m_animation[static_cast<std::size_t>(index)];
  if (vertical()) {
    fill(dc, ::RECT{0, 32, c.right, m_frameHeight + 32}, RGB(0, 0, 0));
    blit(dc, bmp, (c.right - m_frameWidth) / 2 + 2, 32, m_frameWidth, m_frameHeight);
  } else {
    fill(dc, ::RECT{33, 0, m_frameWidth + 33, 32}, RGB(0, 0, 0));
    blit(dc, bmp, 33, (32 - m_frameHeight) / 2, m_frameWidth - 1, m_frameHeight);
  }
}

// For drawing outside WM_PAINT. Does nothing before the window exists, and releases the DC it
// took.
void CBwin::withDc(const std::function<void(HDC)>& draw) {
  if (!m_hWnd) return;
  if (HDC dc = GetDC(m_hWnd)) {
    draw(dc);
    ReleaseDC(m_hWnd, dc);
  }
}

void CBwin::StartAnimation() {
  m_frame = 0;
  m_timer = SetTimer(kAnimationTimer, kAnimationMs);
  DrawAnimationFrame(0);
}

// May be called with no timer running, as the idle layouts do; it also ends the busy state.
void CBwin::StopAnimation() {
  if (m_timer) KillTimer(kAnimationTimer);
  m_timer = 0;
  m_busy = 0;
  m_frame = 0;
  DrawAnimationFrame(0);
}

void CBwin::OnTimer(UINT_PTR id) {
  if (id != kAnimationTimer || m_frameCount <= 0) return;
  ++m_frame;
  // With four frames, successive ticks show 1, 2, 3 and then 1 again.
  if (m_frame >= m_frameCount) m_frame = 1;   // frame 0 is the idle picture
  DrawAnimationFrame(m_frame);
}

void CBwin::DrawProgress(int percent) {
  // Kept so that PaintTo can draw the bar again; while it is not 0, the background is not painted.
  m_progress = percent;
  withDc([&](HDC dc) { drawProgressOn(dc); });
}

void CBwin::drawProgressOn(HDC dc) const {
  ::RECT c;
  GetClientRect(&c);
  // The bar runs from 4 to a share of the width less 8. With a client width of 108 and 50 percent,
  // it ends at 50 * 100 / 100 + 4 = 54. The percentage is not clamped here, so callers must keep
  // it within 0 to 100.
  int w = c.right, b = c.bottom;
  ::RECT box{0, b - 15, 96, b}, inner{4, b - 11, w - 4, b - 4},
      bar{4, b - 11, m_progress * (w - 8) / 100 + 4, b - 4};
  fill(dc, box, GetSysColor(COLOR_SCROLLBAR));
  fill(dc, inner, RGB(255, 255, 255));
  fill(dc, bar, RGB(255, 0, 0));
  frameBlack(dc, box);
  frameBlack(dc, inner);
}

void CBwin::paintBackground(HDC dc) const {
  if (m_progress != 0) return;   // nothing under a progress bar
  int n = CountPaletteButtons(m_buttonSet);
  COLORREF face = GetSysColor(COLOR_SCROLLBAR);
  if (vertical()) {
    ::RECT r{0, 32, 32, n * 32 + 15};
    fill(dc, r, face);
    frameBlack(dc, r);
  } else {
    // Two stacked bands, the button strip and a lower one 15 high: three buttons give 96 by 32
    // and, beneath it, 96 by 15.
    for (::RECT r : {::RECT{0, 0, n * 32, 32}, ::RECT{0, 32, n * 32, 47}}) {
      fill(dc, r, face);
      frameBlack(dc, r);
    }
  }
}

void CBwin::OnPaint() {
  paintClient(m_hWnd, [&](HDC dc) {
    paintBackground(dc);
    if (m_progress == 0 && m_busy) drawFrameOn(dc, 0);
  });
}

// Draws the whole palette into a DC of the caller's, from back to front: background, buttons,
// animation, progress bar. Unlike OnPaint it uses the current frame and draws the buttons itself.
void CBwin::PaintTo(HDC dc) const {
  ::RECT c;
  GetClientRect(&c);
  fill(dc, c, GetSysColor(COLOR_BTNFACE));
  paintBackground(dc);
  for (const CBwinButton& b : m_buttons) {
    ::RECT r;
    b.GetWindowRect(&r);
    if (b.m_hWnd && r.left < c.right && r.top < c.bottom) b.Draw(dc, r.left, r.top);
  }
  if (m_busy) drawFrameOn(dc, m_frame);
  if (m_progress) drawProgressOn(dc);
}

void CBwin::OnDestroy() {
  CMiniFrameWnd::OnDestroy();
  ::RECT r;   // the class library keeps the normal position of its windows
  GetWindowRect(&r);
  // The same two settings that MoveToSavedPosition reads, so a later palette can return to this
  // place.
  theSettings.m_paletteX = r.left;
  theSettings.m_paletteY = r.top;
  theSettings.ApplyPalette(0);
}

void CBwin::OnNcLButtonDblClk(UINT hit, CPoint) {
  if (static_cast<LRESULT>(hit) != kHitCaption) return;
  // Exclusive or flips the direction, so a second double click flips it back. During a run just
  // the setting changes, and the stop button and animation stay where they are.
  theSettings.m_paletteButtons ^= static_cast<int>(kPaletteVertical);
  if (!m_busy) ApplyButtonSet(1);
}

void CBwin::OnSysCommand(UINT id, LPARAM lParam) {
  // The system uses the low four bits of the id itself, so they are masked off before comparing.
  WPARAM cmd = id & 0xFFF0;
  CWnd* main = AfxGetMainWnd();
  bool mainEnabled = main && main->IsWindowEnabled();
  // Closing is turned into the main window's toggle command, posted so that it runs after this
  // handler. While the main window is disabled, as under a modal dialog, closing is ignored.
  if (cmd == SC_CLOSE && mainEnabled) {
    main->PostMessage(WM_COMMAND, kPaletteToggleCommand, 0);
    return;
  }
  if (cmd == kScMinimize || cmd == kScMaximize || cmd == SC_CLOSE) return;
  CMiniFrameWnd::OnSysCommand(id, lParam);
}

LRESULT CBwin::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kWmNcLButtonDblClk) {
    OnNcLButtonDblClk(static_cast<UINT>(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
    // The message goes on to the base class even after the palette has acted on it.
    return CMiniFrameWnd::WindowProc(message, wParam, lParam);
  }
  return CMiniFrameWnd::WindowProc(message, wParam, lParam);
}

// ---- drop target -----------------------------------------------------------------

int DropCommand(int kind) {
  // Maps a drop kind to the menu command that handles it; 0 stands for no command, and OnDrop
  // leaves before asking for one.
  switch (kind) {
    case kDropText: return 32872;
    case kDropNews: return 32871;
    case kDropWeb: return 32870;
    default: return 0;
  }
}

// Returns 1 for http:, 4 for news: and 0 for the rest. Case does not matter in the URL, so "HTTP:"
// gives 1; "https:" gives 0, because its fifth character is not the colon.
int UrlSchemeOf(const std::string& url) {
  auto starts = [&](const char* scheme) {
    std::size_t n = std::strlen(scheme);
    if (url.size() < n) return false;
    // Only the URL is lowered, so the scheme must be given in lower case. The cast keeps bytes
    // above 127 from reaching tolower as negative values.
    for (std::size_t i = 0; i < n; ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    return true;
  };
  if (starts("http:")) return 1;
  if (starts("news:")) return 4;
  return 0;
}

CUrlDropTarget::CUrlDropTarget(DropHost* host) : host_(host) {
  // Loaded in the order of the ids, which HintText relies on.
  for (int i = 0; i < 3; ++i) hints_[i] = LoadEditorString(40500 + static_cast<unsigned>(i));
  webFormat_ = Profile::GetString("BROWSER", "IEFORMNAME", "UniformResourceLocator");
  bookmarkFormat_ = Profile::GetString("BROWSER", "NSFORMNAME", "Netscape Bookmark");
}

CUrlDropTarget::~CUrlDropTarget() = default;

int CUrlDropTarget::Register(CWnd* window) {
  if (!window) return 0;
  hint_ = std::make_unique<CHint>();
  if (!hint_->CreateHint()) {
    // Dropped on failure, so the null tests elsewhere also cover a hint that has no window.
    hint_.reset();
    return 0;
  }
  return 1;
}

// Called again as the drag moves, and classifies afresh each time. A copy is offered only if the
// main window is enabled, the data has a known kind and the view is idle.
int CUrlDropTarget::OnDragOver(CWnd* window, const DropData& data, DWORD, ::POINT point) {
  if (!host_ || !host_->MainWindowEnabled()) return kDropEffectNone;
  kind_ = Classify(data);
  if (kind_ == kDropNothing || !host_->ViewIdle()) return kDropEffectNone;
  if (hint_) hint_->ShowAt(HintText(kind_), window, point.x, point.y);
  return kDropEffectCopy;
}

void CUrlDropTarget::OnDragLeave(CWnd*) {
  if (hint_) hint_->Hide();
}

BOOL CUrlDropTarget::OnDrop(CWnd*, const DropData& data, int, ::POINT) {
  if (hint_) hint_->Hide();
  kind_ = Classify(data);
  // ReadText stands last because it changes the host's text; it has to succeed before the command
  // is posted, as the handler runs later and the text must be waiting for it.
  if (kind_ == kDropNothing || !host_ || !ReadText(data)) return FALSE;
  CWnd* main = host_->MainWindow();
  if (!main) return FALSE;
  return main->PostMessage(WM_COMMAND, static_cast<WPARAM>(DropCommand(kind_)), 0);
}

// Clears the host's text first, so nothing from an earlier drop survives a failure. Only CF_TEXT
// is read: a URL offered without it is recognised by Classify but cannot be dropped.
int CUrlDropTarget::ReadText(const DropData& data) {
  std::string* text = host_ ? host_->DropText() : nullptr;
  if (!text) return 0;
  text->clear();
  for (UINT f : data.Formats())
    if (f == CF_TEXT) return data.GetText(CF_TEXT, text) ? 1 : 0;
  return 0;
}

const std::string& CUrlDropTarget::HintText(int kind) const {
  // 40500 text, 40501 news, 40502 a web URL.
  switch (kind) {
    case kDropText: return hints_[0];
    case kDropNews: return hints_[1];
    case kDropWeb: return hints_[2];
    // The result is a reference, so the empty text must be a member that outlives the call.
    default: return none_;
  }
}

// Plain text counts only while nothing better is found. A URL format overrides the kind so far:
// CF_TEXT followed by an http: URL gives kDropWeb, and by a URL of another scheme than http: or
// news:, kDropNothing.
int CUrlDropTarget::Classify(const DropData& data) const {
  int kind = kDropNothing;
  for (UINT f : data.Formats()) {
    if (kind == kDropNothing && f == CF_TEXT) kind = kDropText;
    std::string name = data.FormatName(f);   // compared case-sensitively
    if (!name.empty() && (name == webFormat_ || name == bookmarkFormat_)) {
      std::string url;
      data.GetText(f, &url);
      int scheme = UrlSchemeOf(url);
      kind = scheme == 1 ? kDropWeb : scheme == 4 ? kDropNews : kDropNothing;
    }
  }
  return kind;
}

// ---- hint ------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CHint, CMiniFrameWnd)

BEGIN_MESSAGE_MAP(CHint, CMiniFrameWnd)
  ON_WM_PAINT()
END_MESSAGE_MAP()

CHint::~CHint() {
  if (m_hWnd) DestroyWindow();
}

// Created empty and hidden; ShowAt gives it its size and place.
BOOL CHint::CreateHint() {
  ::RECT empty{0, 0, 0, 0};
  return CMiniFrameWnd::Create(nullptr, "", WS_POPUP, empty, nullptr, 0);
}

void CHint::Hide() {
  ShowWindow(SW_HIDE);
  // Resets the remembered point, so that the next ShowAt at the same place is not taken for a
  // repeat.
  last_ = ::POINT{-1, -1};
}

::POINT CHint::Placement(const ::RECT& windowRect, bool child, int x, int y) {
  // Lifts the hint up and to the left of the point, further for a child window. With a window at
  // 100, 200 and the point 30, 60, a child gives 110, 210 and a top-level window 120, 235.
  int dx = child ? 20 : 10, dy = child ? 50 : 25;
  return ::POINT{windowRect.left + x - dx, windowRect.top + y - dy};
}

void CHint::ShowAt(const std::string& text, CWnd* window, int x, int y) {
  // Drag messages repeat while the pointer rests; leaving here avoids flicker.
  if (x == last_.x && y == last_.y) return;
  text_ = text;
  last_ = ::POINT{x, y};
  ::RECT wr{};
  if (window) window->GetWindowRect(&wr);
  ::POINT at = Placement(wr, window && window->GetParent(), x, y);
  HDC dc = GetDC(m_hWnd);
  SIZE sz;
  // Measured with the DC's default font, the one Draw uses as well. The added 8 and 4 pixels leave
  // a margin around text that starts at 2, 1.
  GetTextExtentPoint32A(dc, text_.c_str(), static_cast<int>(text_.size()), &sz);
  ReleaseDC(m_hWnd, dc);
  MoveWindow(at.x, at.y, sz.cx + 8, sz.cy + 4);
  ShowWindow(SW_SHOWNA);
  Invalidate();
  UpdateWindow();
}

void CHint::OnPaint() {
  paintClient(m_hWnd, [&](HDC dc) { Draw(dc); });
}

void CHint::Draw(HDC dc) const {
  ::RECT c;
  GetClientRect(&c);
  // This brush belongs to the system and must not be deleted, unlike those made by
  // CreateSolidBrush.
  FillRect(dc, &c, GetSysColorBrush(COLOR_INFOBK));
  SetBkColor(dc, GetSysColor(COLOR_INFOBK));
  SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
  TextOutA(dc, 2, 1, text_.c_str(), static_cast<int>(text_.size()));
}

// ---- colour swatch -----------------------------------------------------------------

IMPLEMENT_DYNAMIC(ColorWin1, CWnd)

BEGIN_MESSAGE_MAP(ColorWin1, CWnd)
  ON_WM_PAINT()
END_MESSAGE_MAP()

BOOL ColorWin1::Create() {
  // The placeholder has to be set beforehand: the swatch becomes its child and covers its client
  // area.
  if (!placeholder_) return FALSE;
  ::RECT r;
  placeholder_->GetClientRect(&r);
  return CWnd::Create(AfxRegisterWndClass("ColorWin1"), "", WS_CHILD | WS_VISIBLE, r, placeholder_, 1);
}

void ColorWin1::SetColor(COLORREF color) {
  color_ = color;
  Invalidate(TRUE);
  // Paints the new colour at once instead of waiting for the message queue.
  UpdateWindow();
}

void ColorWin1::OnPaint() {
  paintClient(m_hWnd, [&](HDC dc) { Draw(dc); });
}

void ColorWin1::Draw(HDC dc) const {
  ::RECT c;
  GetClientRect(&c);
  HBRUSH b = CreateSolidBrush(color_);
  FillRect(dc, &c, b);
  DeleteObject(b);
  SetBkColor(dc, color_);
}

}  // namespace editor
