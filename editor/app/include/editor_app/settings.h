// CEditorSettings: the editor's process-wide settings store (`theSettings`).
// It knows the installation layout, reads every persistent setting from the
// registry profile into plain members (the Load operations) and pushes them
// into the parts that use them (the Apply operations, which first write the
// profile when their save flag is set).
//
// The parts it pushes into are built elsewhere and reached through
// SettingsLinks; until they are connected its defaults do nothing, and the
// grammar kit and the browser link answer "not started".
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace editor {

class Quillsrv;

using COLORREF = std::uint32_t;  // 0x00BBGGRR

struct POINT {
  std::int32_t x = 0, y = 0;
};
struct RECT {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};
struct WINDOWPLACEMENT {
  std::uint32_t length = 0;
  std::uint32_t flags = 0;
  std::uint32_t showCmd = 0;
  POINT ptMinPosition, ptMaxPosition;
  RECT rcNormalPosition;
};
constexpr std::uint32_t kWindowPlacementSize = 44;

constexpr std::size_t LF_FACESIZE = 32;
struct LOGFONT {
  std::int32_t lfHeight = 0, lfWidth = 0, lfEscapement = 0, lfOrientation = 0, lfWeight = 0;
  std::uint8_t lfItalic = 0, lfUnderline = 0, lfStrikeOut = 0, lfCharSet = 0, lfOutPrecision = 0,
               lfClipPrecision = 0, lfQuality = 0, lfPitchAndFamily = 0;
  char lfFaceName[LF_FACESIZE] = {};
  bool operator==(const LOGFONT&) const = default;
};

// Kinds of a dictionary-list entry.
enum DicKind : int {
  kDicEnd = 0,        // end of list
  kDicBasic = 1,      // the basic (system) dictionary
  kDicWrite = 2,      // the user dictionary that receives registrations (at most one)
  kDicUser = 3,
  kDicTechnical = 4,
  kDicMissing = 5,    // only as an answer of QueryDictionaryKind, never stored
  kDicOldUser = 6,    // old-format user dictionary
};

struct CDicItem {
  std::string path;  // without extension; the basic dictionary carries its display name
  int kind = kDicEnd;
  bool operator==(const CDicItem&) const = default;
};

// The built-in subjects and objects of the ModeSpec, in order: iSyugo and
// iMokuteki n (from 1) name word n, 0 the user's own word.
inline constexpr const char* kModeSpecSubjects[] = {"I", "you", "it", "he", "she", "we", "they"};
inline constexpr const char* kModeSpecObjects[] = {"it", "you", "them", "us", "me", "him", "her", "that"};
constexpr int kModeSpecSubjectCount = 7, kModeSpecObjectCount = 8;

// Document kinds.
constexpr int FILE_BRINDO = 1, FILE_OUT = 2, FILE_TEXT = 3, FILE_HTML = 4, FILE_SARN = 5, FILE_TEMPLATE = 9,
              FILE_TOVEL = 10;

// A window whose placement a dialog rectangle is kept for.
class PlacementTarget {
 public:
  virtual ~PlacementTarget() = default;
  virtual bool GetPlacement(WINDOWPLACEMENT* wp) = 0;
  virtual bool SetPlacement(const WINDOWPLACEMENT& wp) = 0;
};

// What the Apply steps reach. Each default is what a part that is not there
// yet does: nothing, or "not started".
class SettingsLinks {
 public:
  virtual ~SettingsLinks() = default;

  // The program and the screen.
  virtual std::string ModuleFileName();                 // default: this program's path
  virtual RECT DesktopRect() { return RECT{0, 0, 1024, 768}; }
  virtual POINT ScreenSize() { return POINT{1024, 768}; }   // the primary screen
  virtual LOGFONT SystemFont();
  virtual std::vector<std::string> BrowserPrograms() { return {}; }  // browser.def, program file names

  // Main frame: placement, tool bar and layout.
  virtual bool GetMainWindowPlacement(WINDOWPLACEMENT*) { return false; }
  // Shows the tool bar with button images of w x h in buttons of bw x bh from
  // tool-bar bitmap `bitmap`.
  virtual void ShowToolBar(int /*w*/, int /*h*/, int /*bw*/, int /*bh*/, int /*bitmap*/) {}
  virtual void HideToolBar() {}
  virtual void RelayoutFrame() {}  // WM_SIZE with the client size

  // The active view's editor control and the file-to-HTML translator.
  virtual void SetFont(const LOGFONT&) {}
  virtual void SetMarkColors(COLORREF /*f1*/, COLORREF /*f2*/, COLORREF /*stay*/, COLORREF /*html*/) {}
  virtual void SetQuoteChars(int /*cut*/, const std::string& /*chars*/) {}
  virtual void SetHtmlLineColor(std::uint32_t /*rgb*/) {}

  // The grammar kit: GcsOpen's 0, -2 (a data file missing: not started) or -1.
  virtual int GcsOpen(const std::string& /*dataFolder*/, int /*level*/, int /*dialogId*/) { return -2; }
  virtual void GcsSetLevel(int /*level*/) {}

  // The browser link: 1 ready, 0 cannot be opened (not started).
  virtual int BrwsOpen(int /*kind*/, const std::string& /*program*/, int /*loadTimeOut*/, int /*checkTime*/) {
    return 0;
  }
  virtual bool PaletteExists() { return false; }
  virtual void PaletteApplyButtons() {}
  virtual void PaletteShow(bool /*show*/) {}

  // The view's look-up service and its example search window.
  virtual void CorpusSetPageSize(int /*size*/) {}
  virtual void CorpusCloseUser() {}
  virtual void CorpusOpen(const std::string& /*path*/) {}
  virtual bool ExampleWindowExists() { return false; }
  virtual void ExampleWindowSetFont(const LOGFONT&) {}
  virtual void ExampleWindowCommand(int /*id*/) {}
};

class CEditorSettings {
 public:
  CEditorSettings();
  ~CEditorSettings();
  CEditorSettings(const CEditorSettings&) = delete;
  CEditorSettings& operator=(const CEditorSettings&) = delete;

  // Not owned; null restores the default links.
  void SetLinks(SettingsLinks* links);
  SettingsLinks& Links() { return *links_; }
  void SetServer(Quillsrv* server) { server_ = server; }

  // ---- installation ----
  // 1, or 0 after warning 40420 when the root is no folder.
  int LoadInstallPaths();
  // The root as the class-wide copy (null before LoadInstallPaths).
  static const char* RootCopy();

  // ---- window placement and dialog rectangles ----
  void LoadMainWindowPlacement();
  void SaveMainWindowPlacement(int fetch);
  int RestoreWindowRect(const char* name, PlacementTarget& window);
  void SaveWindowRect(const char* name, PlacementTarget& window);

  // ---- groups ----
  void LoadBarSettings();
  void ApplyBarSettings(int save);
  void LoadFontColor();
  void ApplyFontColor(int save);
  void LoadSpell();
  void ApplySpell(int save);
  int LoadBrowserPaths();
  int ApplyBrowser(int save);
  int LoadPalette();
  int ApplyPalette(int relayout);
  int LoadWebOptions();
  int ApplyWebOptions(int save);
  int LoadCacheOptions();
  void LoadCorpus();
  void ApplyCorpus(int save);
  static int FileKindFromExtension(std::string_view path);

  // ---- translation mode, dictionary list, document blocks ----
  void LoadMode();
  void ApplyMode(int save);
  std::string ModeSpecString() const;
  void LoadDictionaries();
  void SaveDictionaries();
  int ApplyDictionaries(int save, int apply);
  void BuildDictionarySpec(std::string* spec, int withLearning, int skipCheck);
  int QueryDictionaryKind(const std::string& path);
  // The blocks: Store writes into buffer (room bytes) and returns the size,
  // 0 when it does not fit. Load reads `size` bytes: 1 valid, 0 refused (a
  // refused block changes no member and no list).
  int StoreModeBlock(std::uint8_t* buffer, std::size_t room) const;
  int LoadModeBlock(int size, const std::uint8_t* block);
  int StoreDictionaryBlock(std::uint8_t* buffer, std::size_t room) const;
  int LoadDictionaryBlock(int size, const std::uint8_t* block);
  // One counted string at pos (room bytes from pos): the position of its
  // last 4-byte word, or -1 when it does not fit / does not hold together.
  static long WriteCountedString(std::uint8_t* buffer, std::size_t room, std::size_t pos, std::string_view text);
  static long ReadCountedString(const std::uint8_t* block, std::size_t size, std::size_t pos, std::string* out);

  // ---- members ----
  int m_sheetStartPage = 0;
  int m_switchC = 0, m_switchMC = 0, m_switchAS = 0, m_switchNO = 0, m_switchNS = 0;
  std::string m_root;            // ends in '/'
  std::string m_commonFolder;    // "<parent>/common/", or empty
  std::string m_siblingEditorPath, m_ownEditorPath, m_dictProgramPath, m_dictCommandPath;
  int m_oneTouch = 0;
  WINDOWPLACEMENT m_mainPlacement;
  int m_barLayout = 0;
  int m_barButtons[24] = {};
  LOGFONT m_editorFont;
  COLORREF m_colorF1 = 0, m_colorF2 = 0, m_colorHtml = 0, m_colorStay = 0;
  int m_pageOptions[5] = {};
  int m_notShort = 0, m_yakuSyugo = 1;
  std::string m_sSyugo = "<S>";
  int m_iSyugo = 1, m_yakuSiteiru = 1, m_yakuMokuteki = 1;
  std::string m_sMokuteki = "<O>";
  int m_iMokuteki = 1;
  int m_grammarNotStarted = 1;
  int m_spellKind = 0, m_spellLevel = 0;
  int m_useLearn = 1;
  int m_hasWriteDictionary = 0;
  std::string m_learningDictionary;
  std::vector<CDicItem> m_dictionaries;       // ends with a kind-0 entry
  std::vector<CDicItem> m_savedDictionaries;
  int m_openingFileKind = 0, m_documentFileKind = 0;
  int m_paletteButtons = 0, m_paletteY = 0, m_paletteX = 0, m_dictButtonsFunction = 0, m_paletteKeep = 1;
  int m_webOptions[9] = {};
  int m_browserKind = 1;
  std::string m_netscapePath, m_iePath;
  int m_browserShutdown = 0;
  std::string m_newsServer;
  int m_refCut = 0;
  std::string m_refStr;
  int m_pageTrace = 0, m_debugLog = 0;
  int m_zup = 0;
  int m_diskFree = 20;
  int m_tranCacheMask = 0xFFFF;
  std::string m_exampleDictionary;
  LOGFONT m_exampleFont;
  std::int16_t m_examplePageSize = 40;

  static int s_super;  // the command-line word "Super"

 private:
  LOGFONT readFont(const char* section);
  void showStatus(long code);
  void writeFont(const char* section, const LOGFONT& font);
  SettingsLinks* links_;
  Quillsrv* server_ = nullptr;
  // For each non-empty item of the last DictSpec built: the list entry it
  // came from (-1 the learning dictionary). The server numbers only those.
  std::vector<int> specItems_;
};

extern CEditorSettings theSettings;

}  // namespace editor
