/*
 * Moves the editor's settings between the stored profile, the members of CEditorSettings and the
 * running program. Load methods fill members from the profile, with defaults for absent values;
 * Apply methods pass members on through links_ and write them back, ApplyPalette on every call and
 * the others when save is set. LoadInstallPaths has to succeed before LoadCorpus, because the
 * default example dictionary is built from m_root. Numbers kept as text are parsed by scanInts,
 * and as32 brings signed values back from the profile's unsigned integers.
 */
#include "editor_app/settings.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <optional>

#include "editor_app/messages.h"
#include "editor_app/profile.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/sjis.h"

namespace editor {

namespace {

// Default target of links_, shared by each settings object that was given no links of its own, so
// the methods can call through links_ without a null test.
SettingsLinks g_noLinks;
// The class-wide root copy: a plain pointer, so it outlives every static
// destructor that might still free it.
char* g_rootCopy = nullptr;

// Null only clears the copy. The pointer is reset before the allocation, so that a throwing new
// does not leave it pointing at freed memory.
void setRootCopy(const std::string* root) {
  delete[] g_rootCopy;
  g_rootCopy = nullptr;
  if (!root) return;
  g_rootCopy = new char[root->size() + 1];
  std::memcpy(g_rootCopy, root->c_str(), root->size() + 1);
}

constexpr unsigned kMsgBadSettings = 40420;   // "設定が異常です。"
constexpr unsigned kMsgNoBrowser = 40494;
constexpr unsigned kMsgBrowserRefused = 40495;
constexpr int kSpellDialogId = 104;
constexpr int kExampleUserButton = 1139;

// Integers separated by ',' (blanks before each allowed), as the profile's
// formats write them; returns how many were read before the first that is
// missing, malformed or out of 32 bits.
int scanInts(std::string_view s, int count, std::int64_t* out, std::size_t* end = nullptr) {
  // For example, "5, -3,x" with count 3 stores 5 and -3, returns 2 and sets end to 6, the position
  // of the x.
  std::size_t i = 0;
  int n = 0;
  for (; n < count; ++n) {
    if (n > 0) {
      if (i >= s.size() || s[i] != ',') break;
      ++i;
    }
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    std::size_t start = i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    std::int64_t v = 0;
    std::size_t digits = i;
    // The bound on v ends the loop soon after 32 bits are exceeded, so v * 10 cannot overflow 64
    // bits however long the digit run is.
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && v <= 0xFFFFFFFFLL)
      v = v * 10 + (s[i++] - '0');
    // A number without digits or above 4294967295 is refused. Going back to start, in front of the
    // sign, makes end mark the text that was not accepted.
    if (i == digits || v > 0xFFFFFFFFLL || (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))) {
      i = start;
      break;
    }
    out[n] = negative ? -v : v;
    // Positive numbers may use all 32 bits because the placement string mixes unsigned and signed
    // fields; negative ones stop at -2147483648. A refused value is already in out[n], but the
    // returned count leaves it out.
    if (out[n] < -0x80000000LL) {
      i = start;
      break;
    }
  }
  if (end) *end = i;
  return n;
}

// Keeps the low 32 bits and reads them as signed: 4294967295 becomes -1, and -1 stays -1.
std::int32_t as32(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

// The whole array is cleared first, so the copied name always ends with a NUL.
void setFace(LOGFONT* f, std::string_view face) {
  std::memset(f->lfFaceName, 0, sizeof f->lfFaceName);
  // Cut at a character boundary within the 31 bytes the face name holds.
  std::size_t n = 0;
  while (n < face.size()) {
    std::size_t w = plat::isSjisLead(static_cast<unsigned char>(face[n])) ? 2 : 1;
    // With n at 30, a two-byte character would need bytes 30 and 31, but byte 31 must stay NUL, so
    // the name ends at 30. A lead byte at the very end of face, without its second byte, is
    // dropped too.
    if (n + w > LF_FACESIZE - 1 || n + w > face.size()) break;
    n += w;
  }
  std::memcpy(f->lfFaceName, face.data(), n);
}

// Works byte by byte. The cast to unsigned char is needed because std::tolower is undefined for
// the negative values that bytes above 0x7F can give.
std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

CEditorSettings theSettings;
int CEditorSettings::s_super = 0;

std::string SettingsLinks::ModuleFileName() { return plat::selfExePath(); }

LOGFONT SettingsLinks::SystemFont() {
  LOGFONT f;
  f.lfHeight = 16;
  f.lfWeight = 700;
  f.lfCharSet = 128;  // SHIFTJIS_CHARSET
  setFace(&f, "System");
  return f;
}

CEditorSettings::CEditorSettings() : links_(&g_noLinks) {}

CEditorSettings::~CEditorSettings() {
  // The root copy is class-wide, so only the global object frees it; another settings object going
  // away must leave it in place for callers of RootCopy.
  if (this == &theSettings) setRootCopy(nullptr);
}

// Null brings back the default links, so links_ is never null. The object is not owned and has to
// stay alive for as long as it is set.
void CEditorSettings::SetLinks(SettingsLinks* links) { links_ = links ? links : &g_noLinks; }

// Null until LoadInstallPaths has succeeded. The next successful load frees the text returned
// here, so callers must not keep the pointer across one.
const char* CEditorSettings::RootCopy() { return g_rootCopy; }

// ---- installation --------------------------------------------------------------

int CEditorSettings::LoadInstallPaths() {
  // For a program at /opt/app/bin/edit the folder is /opt/app/bin/ and the default root /opt/app/.
  // The parent, /opt/, then becomes base, and m_commonFolder is /opt/common/.
  std::string file = links_->ModuleFileName().substr(0, 260);
  std::string root;
  std::size_t last = file.rfind('/');
  if (last != std::string::npos && last > 0) {
    root = file.substr(0, last + 1);
    // A program in ".../bin/" has the parent of that folder as its root; a
    // folder whose name only ends in "bin" (".../cabin/") is no bin folder.
    std::size_t n = root.size();
    bool inBin = n >= 4 && lower(root.substr(n - 4)) == "bin/" && (n == 4 || root[n - 5] == '/');
    // Outside a bin folder there is no default root, and only the profile entry can supply one.
    root = inBin ? root.substr(0, n - 4) : std::string();
  }
  root = Profile::GetString("SYSTEM", "SYSTEM", root);
  // This return comes before any member is changed, so a root from an earlier load stays in use.
  if (root.empty() || !plat::isDirectory(root)) {
    MessageBoxWarning(kMsgBadSettings);
    return 0;
  }
  m_root = root;

  m_commonFolder.clear();
  std::string base = root;
  // For a root that ends in a slash, the first cut removes that slash and the second the last
  // folder name. Without a parent folder above it, m_commonFolder stays empty.
  std::size_t cut = root.rfind('/');
  if (cut != std::string::npos && cut > 0) {
    base = root.substr(0, cut);
    std::size_t up = base.rfind('/');
    if (up != std::string::npos && up > 0) {
      base = base.substr(0, up + 1);
      m_commonFolder = base + "common/";
    }
  }
  setRootCopy(&root);

  // A path is kept only if it names an existing regular file, so an empty member tells callers
  // that the program was not found.
  auto keepIfFile = [](const std::string& path) { return plat::isRegularFile(path) ? path : std::string(); };
  m_siblingEditorPath = keepIfFile(plat::pathJoin(base, "vexa1ej3/bin/vexa1ej3"));
  m_ownEditorPath = keepIfFile(plat::pathJoin(base, "vexa1je3/bin/vexa1je3"));
  // Cleared before the registry is read, so that a missing InstallPath leaves no paths from an
  // earlier load.
  m_dictProgramPath.clear();
  m_dictCommandPath.clear();
  if (auto dir = plat::regGetString(plat::RegRoot::LocalMachine, "Software\\Oskarde\\Tarnwell\\Yvolo", "InstallPath")) {
    m_dictProgramPath = keepIfFile(plat::pathJoin(*dir, "Kalvish.exe"));
    m_dictCommandPath = keepIfFile(plat::pathJoin(*dir, "kvcmd.exe"));
  }
  return 1;
}

// ---- window placement -------------------------------------------------------------

void CEditorSettings::LoadMainWindowPlacement() {
  m_mainPlacement.length = kWindowPlacementSize;
  std::string s = Profile::GetString("CORDINATE", "MAINWNDPLACE", "");
  // Without a stored string the window runs from 50,50 to the middle of the desktop: for 1920 by
  // 1080, right is 960 and bottom 540. scanInts then finds nothing in the empty string, so these
  // values stand.
  if (s.empty()) {
    RECT desk = links_->DesktopRect();
    m_mainPlacement.flags = 1;
    m_mainPlacement.showCmd = 1;
    m_mainPlacement.rcNormalPosition = RECT{50, 50, desk.right / 2, desk.bottom / 2};
  }
  std::int64_t v[10];
  int n = scanInts(s, 10, v);
  WINDOWPLACEMENT& p = m_mainPlacement;
  std::uint32_t* u[2] = {&p.flags, &p.showCmd};
  std::int32_t* i[8] = {&p.ptMinPosition.x, &p.ptMinPosition.y, &p.ptMaxPosition.x, &p.ptMaxPosition.y,
                        &p.rcNormalPosition.left, &p.rcNormalPosition.top, &p.rcNormalPosition.right,
                        &p.rcNormalPosition.bottom};
  // A short string sets only its leading fields: "0,1,-1" changes flags, showCmd and
  // ptMinPosition.x, and the rest keep the values they had.
  for (int k = 0; k < n; ++k) {
    if (k < 2)
      *u[k] = static_cast<std::uint32_t>(v[k]);
    else
      *i[k - 2] = as32(v[k]);
  }
}

// With fetch zero, the placement already held in m_mainPlacement is written. The order of the ten
// numbers must match the pointer tables in LoadMainWindowPlacement.
void CEditorSettings::SaveMainWindowPlacement(int fetch) {
  if (fetch) links_->GetMainWindowPlacement(&m_mainPlacement);
  const WINDOWPLACEMENT& p = m_mainPlacement;
  // Ten 32-bit numbers with their signs and nine commas take at most 117 characters, so the text
  // is never cut.
  char buf[160];
  std::snprintf(buf, sizeof buf, "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", p.flags, p.showCmd, p.ptMinPosition.x,
                p.ptMinPosition.y, p.ptMaxPosition.x, p.ptMaxPosition.y, p.rcNormalPosition.left,
                p.rcNormalPosition.top, p.rcNormalPosition.right, p.rcNormalPosition.bottom);
  Profile::WriteString("CORDINATE", "MAINWNDPLACE", buf);
}

namespace {

// Edges may lie exactly on the screen's border, but a negative edge or an empty or inverted
// rectangle fails.
bool onScreen(const RECT& r, POINT screen) {
  return r.top >= 0 && r.top <= screen.y && r.bottom >= 0 && r.bottom <= screen.y && r.top < r.bottom &&
         r.left >= 0 && r.left <= screen.x && r.right >= 0 && r.right <= screen.x && r.left < r.right;
}

}  // namespace

int CEditorSettings::RestoreWindowRect(const char* name, PlacementTarget& window) {
  WINDOWPLACEMENT wp;
  wp.length = kWindowPlacementSize;
  // Fetched first because only rcNormalPosition is replaced below; the other placement fields go
  // back to the window unchanged.
  window.GetPlacement(&wp);
  std::string n(name);
  // An absent key reads as 0xFFFFFFFF, which as32 turns into -1. SaveWindowRect stores no negative
  // edge, so a top of -1 means that nothing was saved; any other missing side fails in onScreen.
  auto get = [&](const char* side) { return as32(Profile::GetInt("CORDINATE", n + side, 0xFFFFFFFFu)); };
  RECT r;
  r.top = get("_TOP");
  if (r.top == -1) return 0;
  r.left = get("_LEFT");
  r.bottom = get("_BOTTOM");
  r.right = get("_RIGHT");
  if (!onScreen(r, links_->ScreenSize())) return 0;
  wp.rcNormalPosition = r;
  window.SetPlacement(wp);
  return 1;
}

void CEditorSettings::SaveWindowRect(const char* name, PlacementTarget& window) {
  WINDOWPLACEMENT wp;
  wp.length = kWindowPlacementSize;
  if (!window.GetPlacement(&wp)) return;
  const RECT& r = wp.rcNormalPosition;
  // A rectangle that RestoreWindowRect would refuse is not written, and the one saved before stays
  // in the profile.
  if (!onScreen(r, links_->ScreenSize())) return;
  std::string n(name);
  auto u = [](std::int32_t v) { return static_cast<std::uint32_t>(v); };
  Profile::Write("CORDINATE", {ProfileValue::Int(n + "_TOP", u(r.top)), ProfileValue::Int(n + "_LEFT", u(r.left)),
                               ProfileValue::Int(n + "_BOTTOM", u(r.bottom)),
                               ProfileValue::Int(n + "_RIGHT", u(r.right))});
}

// ---- bars, fonts and colours, spelling ---------------------------------------------

void CEditorSettings::LoadBarSettings() {
  m_barLayout = as32(Profile::GetInt("DISPLAY", "BARDISP", 0));
  for (int n = 0; n < 24; ++n) {
    // Without profile entries these nine buttons start as 1 and the other fifteen as 0.
    bool on = n == 7 || n == 8 || n == 14 || n == 15 || n == 16 || n == 17 || n == 19 || n == 21 || n == 22;
    m_barButtons[n] = as32(Profile::GetInt("DISPLAY", "BARBUTTON" + std::to_string(n), on ? 1 : 0));
  }
}

void CEditorSettings::ApplyBarSettings(int save) {
  if (save) Profile::WriteInt("DISPLAY", "BARDISP", static_cast<std::uint32_t>(m_barLayout));
  struct Layout {
    int w, h, bw, bh, bitmap;
  };
  static constexpr Layout kLayouts[3] = {{32, 30, 39, 36, 128}, {16, 15, 23, 21, 133}, {32, 13, 39, 19, 136}};
  // Layouts 0 to 2 index the table and 3 hides the bar. Any other number read from the profile
  // leaves the bar as it is, and the range test keeps it from indexing outside the table.
  if (m_barLayout >= 0 && m_barLayout < 3) {
    const Layout& l = kLayouts[m_barLayout];
    links_->ShowToolBar(l.w, l.h, l.bw, l.bh, l.bitmap);
  } else if (m_barLayout == 3) {
    links_->HideToolBar();
  }
  links_->RelayoutFrame();
}

LOGFONT CEditorSettings::readFont(const char* section) {
  std::string s = Profile::GetString(section, "szFont", "");
  std::int64_t v[10];
  std::size_t end = 0;
  // All ten numbers and the comma after them are required: "16,0" gives the system font, not a
  // partly filled one.
  if (s.empty() || scanInts(s, 10, v, &end) != 10 || end >= s.size() || s[end] != ',') return links_->SystemFont();
  // The face name in the string ends at its first blank.
  std::size_t i = end + 1;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  std::size_t j = i;
  while (j < s.size() && !std::isspace(static_cast<unsigned char>(s[j]))) ++j;
  if (j == i) return links_->SystemFont();
  LOGFONT f;
  f.lfHeight = as32(v[0]);
  f.lfWidth = as32(v[1]);
  f.lfEscapement = as32(v[2]);
  f.lfOrientation = as32(v[3]);
  f.lfWeight = as32(v[4]);
  f.lfCharSet = static_cast<std::uint8_t>(v[5]);
  f.lfOutPrecision = static_cast<std::uint8_t>(v[6]);
  f.lfClipPrecision = static_cast<std::uint8_t>(v[7]);
  f.lfQuality = static_cast<std::uint8_t>(v[8]);
  f.lfPitchAndFamily = static_cast<std::uint8_t>(v[9]);
  // szFontName holds the whole face name, while the copy inside szFont is cut at a blank: "Old
  // Face" would give only "Old". The cut form serves when szFontName is empty.
  std::string face = Profile::GetString(section, "szFontName", "");
  setFace(&f, face.empty() ? std::string_view(s).substr(i, j - i) : std::string_view(face));
  return f;
}

void CEditorSettings::writeFont(const char* section, const LOGFONT& f) {
  // The bound matters if the face name fills its array without a NUL.
  std::string face(f.lfFaceName, strnlen(f.lfFaceName, LF_FACESIZE));
  char buf[256];
  // readFont takes the fields in this same order, so the two must change together.
  std::snprintf(buf, sizeof buf, "%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%s", f.lfHeight, f.lfWidth, f.lfEscapement,
                f.lfOrientation, f.lfWeight, f.lfCharSet, f.lfOutPrecision, f.lfClipPrecision, f.lfQuality,
                f.lfPitchAndFamily, face.c_str());
  Profile::Write(section, {ProfileValue::Text("szFont", buf), ProfileValue::Text("szFontName", face)});
}

void CEditorSettings::LoadFontColor() {
  m_editorFont = readFont("FONT");
  m_colorF1 = Profile::GetInt("COLOR", "F1", 0xC0C0C0);
  m_colorF2 = Profile::GetInt("COLOR", "F2", 0x808080);
  m_colorHtml = Profile::GetInt("COLOR", "Html", 0x80);
  m_colorStay = Profile::GetInt("COLOR", "Stay", 0xFF0000);
}

void CEditorSettings::ApplyFontColor(int save) {
  if (save) {
    writeFont("FONT", m_editorFont);
    Profile::Write("COLOR", {ProfileValue::Int("F1", m_colorF1), ProfileValue::Int("F2", m_colorF2),
                             ProfileValue::Int("Html", m_colorHtml), ProfileValue::Int("Stay", m_colorStay)});
  }
  links_->SetFont(m_editorFont);
  links_->SetMarkColors(m_colorF1, m_colorF2, m_colorStay, m_colorHtml);
  std::uint32_t c = m_colorHtml;
  // Swaps the lowest and the third byte and keeps the middle one: the default 0x000080 is passed
  // as 0x800000.
  links_->SetHtmlLineColor(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
}

void CEditorSettings::LoadSpell() {
  m_spellKind = as32(Profile::GetInt("SPELL", "SPELL", 0));
  m_spellLevel = as32(Profile::GetInt("SPELL", "LEVEL", 0));
}

void CEditorSettings::ApplySpell(int save) {
  if (save)
    Profile::Write("SPELL", {ProfileValue::Int("SPELL", static_cast<std::uint32_t>(m_spellKind)),
                             ProfileValue::Int("LEVEL", static_cast<std::uint32_t>(m_spellLevel))});
  // The first call opens with the common folder, so LoadInstallPaths must have run before it;
  // later calls only set the level. The flag is cleared whatever GcsOpen returns, so a failed open
  // is not tried again by the next call.
  if (m_grammarNotStarted) {
    links_->GcsOpen(m_commonFolder, m_spellLevel, kSpellDialogId);  // the result is not used
    m_grammarNotStarted = 0;
  } else {
    links_->GcsSetLevel(m_spellLevel);
  }
}

// ---- browser, palette, web and cache options ----------------------------------------

namespace {

// The App Paths entry of a program when it names an existing file.
std::string appPath(const std::string& exe) {
  auto v = plat::regGetString(plat::RegRoot::LocalMachine,
                              "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\" + exe, "");
  // An entry whose file no longer exists counts as no entry, which lets the caller go on to its
  // next choice.
  return v && plat::isRegularFile(*v) ? *v : std::string();
}

// One index ties together the key here, the default below and m_webOptions: 6 is TranCacheDay with
// a default of 2. A new option needs its place in each.
const char* const kWebOptionKeys[9] = {"Link",         "HeadOnly",      "NewBrws",      "AddOrg",  "UseTranCache",
                                       "TranCacheSize", "TranCacheDay", "ClrLoad",      "AutoTran"};
constexpr int kWebOptionDefaults[9] = {1, 0, 0, 1, 1, 5, 2, 1, 1};

}  // namespace

int CEditorSettings::LoadBrowserPaths() {
  std::string browser;
  std::vector<std::string> defs = links_->BrowserPrograms();
  if (!defs.empty()) browser = appPath(defs[0]);
  if (browser.empty()) browser = appPath("IEXPLORE.EXE");
  std::string netscape = appPath("Netscape.exe");
  m_browserKind = 1;
  m_iePath = Profile::GetString("BROWSER", "IEPATH", browser);
  // A stored IEPATH is replaced when its file is gone. NSPATH is only tested for being empty; a
  // stale one is noticed in ApplyBrowser when that browser is chosen.
  if (m_iePath.empty() || !plat::isRegularFile(m_iePath)) m_iePath = browser;
  m_netscapePath = Profile::GetString("BROWSER", "NSPATH", netscape);
  if (m_netscapePath.empty()) m_netscapePath = netscape;
  return 1;
}

int CEditorSettings::ApplyBrowser(int save) {
  std::string program = m_browserKind == 0 ? m_netscapePath : m_browserKind == 1 ? m_iePath : std::string();
  bool palette = links_->PaletteExists();
  // The palette is hidden while the browser changes, so each return below has to call showPalette
  // first.
  if (palette) {
    links_->PaletteApplyButtons();
    links_->PaletteShow(false);
  }
  auto showPalette = [&] {
    if (palette) links_->PaletteShow(true);
  };
  // The kind turns to 2 before the save, so the profile does not record a browser whose file is
  // missing. Kind 2 also skips the open further down, and the method still returns 1.
  if (!program.empty() && !plat::isRegularFile(program)) {
    MessageBoxWarning(kMsgNoBrowser);
    m_browserKind = 2;
  }
  // A saving call only stores the choice; the browser is opened by a call with save zero.
  if (save) {
    Profile::Write("BROWSER", {ProfileValue::Int("TYPE", static_cast<std::uint32_t>(m_browserKind)),
                               ProfileValue::Text("NSPATH", m_netscapePath), ProfileValue::Text("IEPATH", m_iePath)});
    showPalette();
    return 1;
  }
  if (m_browserKind != 2) {
    int check = as32(Profile::GetInt("SYSTEM", "LoadChkTime", 0));
    int timeOut = as32(Profile::GetInt("SYSTEM", "LoadTimeOut", 0));
    if (!links_->BrwsOpen(m_browserKind, program, timeOut, check)) {
      MessageBoxWarning(kMsgBrowserRefused);
      showPalette();
      return 0;
    }
  }
  showPalette();
  return 1;
}

int CEditorSettings::LoadPalette() {
  m_paletteButtons = as32(Profile::GetInt("BROWSER", "BUTTON", 0));
  m_paletteX = as32(Profile::GetInt("BROWSER", "BTNX", 0));
  m_paletteY = as32(Profile::GetInt("BROWSER", "BTNY", 0));
  m_paletteKeep = as32(Profile::GetInt("BROWSER", "BUTTONKEEP", 1));
  m_dictButtonsFunction = as32(Profile::GetInt("BROWSER", "BDICFUNC", 0));
  return 1;
}

int CEditorSettings::ApplyPalette(int relayout) {
  auto u = [](int v) { return static_cast<std::uint32_t>(v); };
  Profile::Write("BROWSER", {ProfileValue::Int("BUTTON", u(m_paletteButtons)), ProfileValue::Int("BTNX", u(m_paletteX)),
                             ProfileValue::Int("BTNY", u(m_paletteY))});
  if (relayout && links_->PaletteExists()) links_->PaletteApplyButtons();
  Profile::Write("BROWSER", {ProfileValue::Int("BUTTONKEEP", u(m_paletteKeep)),
                             ProfileValue::Int("BDICFUNC", u(m_dictButtonsFunction))});
  return 1;
}

int CEditorSettings::LoadWebOptions() {
  for (int n = 0; n < 9; ++n)
    m_webOptions[n] = as32(Profile::GetInt("BROWSER", kWebOptionKeys[n], static_cast<std::uint32_t>(kWebOptionDefaults[n])));
  m_refCut = as32(Profile::GetInt("BROWSER", "RefCut", 0));
  m_refStr = Profile::GetString("BROWSER", "RefStr", ">|");
  m_zup = as32(Profile::GetInt("SYSTEM", "ZUP", 0));
  return 1;
}

int CEditorSettings::ApplyWebOptions(int save) {
  if (save) {
    std::vector<ProfileValue> v;
    for (int n = 0; n < 9; ++n) v.push_back(ProfileValue::Int(kWebOptionKeys[n], static_cast<std::uint32_t>(m_webOptions[n])));
    v.push_back(ProfileValue::Int("RefCut", static_cast<std::uint32_t>(m_refCut)));
    v.push_back(ProfileValue::Text("RefStr", m_refStr));
    Profile::Write("BROWSER", v);
  }
  // Only the low 16 bits of m_refCut are passed, as a signed number: 0xFFFF arrives as -1.
  links_->SetQuoteChars(static_cast<std::int16_t>(m_refCut & 0xFFFF), m_refStr);
  return 1;
}

int CEditorSettings::LoadCacheOptions() {
  m_diskFree = as32(Profile::GetInt("BROWSER", "DiskFree", 20));
  m_tranCacheMask = as32(Profile::GetInt("BROWSER", "TranCacheMask", 0xFFFF));
  return 1;
}

// ---- example sentences ------------------------------------------------------------

void CEditorSettings::LoadCorpus() {
  m_exampleDictionary = Profile::GetString("CORPUS", "USER", "");
  // Uses m_root, which is empty before LoadInstallPaths has succeeded; the path would then be
  // relative.
  if (m_exampleDictionary.empty()) m_exampleDictionary = m_root + "dic/user";
  m_examplePageSize = static_cast<std::int16_t>(Profile::GetInt("CORPUS", "PAGENUM", 40));
  m_exampleFont = readFont("CORPUS");
}

void CEditorSettings::ApplyCorpus(int save) {
  if (save) {
    Profile::Write("CORPUS", {ProfileValue::Text("USER", m_exampleDictionary),
                              ProfileValue::Int("PAGENUM", static_cast<std::uint32_t>(m_examplePageSize))});
    writeFont("CORPUS", m_exampleFont);
  }
  links_->CorpusSetPageSize(m_examplePageSize);
  // The user dictionary is closed and opened again on each call, even if its path is the same as
  // before.
  links_->CorpusCloseUser();
  links_->CorpusOpen(m_exampleDictionary);
  if (links_->ExampleWindowExists()) {
    links_->ExampleWindowSetFont(m_exampleFont);
    links_->ExampleWindowCommand(kExampleUserButton);
  }
}

// Case does not matter and only the last dot counts, so a.jdp.txt is text. The .ht test is a
// prefix test that takes both .htm and .html; a name without a dot or with an unknown extension is
// text.
int CEditorSettings::FileKindFromExtension(std::string_view path) {
  std::string name = plat::pathName(path);
  std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return FILE_TEXT;
  std::string ext = lower(name.substr(dot));
  if (ext == ".jdp") return FILE_TOVEL;
  if (ext == ".jdk") return FILE_BRINDO;
  if (ext == ".out") return FILE_OUT;
  if (ext.rfind(".ht", 0) == 0) return FILE_HTML;
  if (ext == ".jdt") return FILE_SARN;
  if (ext == ".tpl") return FILE_TEMPLATE;
  return FILE_TEXT;
}

}  // namespace editor
