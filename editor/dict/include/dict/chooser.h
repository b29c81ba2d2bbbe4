// The translation-equivalent chooser: the small modal popup the view opens
// right under a translated word to pick another English equivalent (or
// another part of speech). It shows the server's alternatives, marks the
// learned ones, offers "((学習解除))" and "((辞書登録))" rows, a learn check
// box, the "英和" look-up button and a help button. It does no server work:
// the view fills it, runs it modally and acts on its result.
//
// The layout is computed from an `EquivMetrics`, so tests can give fake
// metrics; `PlatformEquivMetrics` reads the fixed font, the list font, the
// frame metrics and the desktop from the platform layer.
//
// The list control of the class library does not paint, so the chooser
// paints its own face: frame, caption (the word), the rows (ten at most, a
// scroll bar past ten, the selected row highlighted) and the three buttons.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/afx/afxdlgs.h"

namespace dict {

// Control and template ids of the chooser.
constexpr UINT kEquivDialogId = 102;
constexpr int kEquivListId = 1031;
constexpr int kEquivLearnId = 1024;
constexpr int kEquivHelpId = 1072;
constexpr int kEquivLookUpId = 1026;

// Flags the caller sets.
constexpr WORD kEquivPosKnown = 0x1;      // the word's part of speech is known: offer registration
constexpr WORD kEquivLearnAvail = 0x2;    // learning is available: show the learn check
constexpr WORD kEquivPosList = 0x20;      // the list holds parts of speech: never offer registration

// Results.
constexpr short kEquivChosen = 0;
constexpr short kEquivUnlearn = 3;
constexpr short kEquivRegister = 4;
constexpr short kEquivCancelled = -1;

constexpr int kEquivVisibleRows = 10;
constexpr int kEquivMaxExtra = 4;
// An equivalent that ends with this marker is one the server learned.
inline constexpr std::string_view kLearnedMarker = "<< 学習 ";
inline constexpr const char* kUnlearnRow = "((学習解除))";
inline constexpr const char* kRegisterRow = "((辞書登録))";

// What the layout needs to know of fonts, frames and the screen.
class EquivMetrics {
 public:
  virtual ~EquivMetrics() = default;
  virtual SIZE fixedText(std::string_view s) const = 0;   // extent in the system's fixed font
  virtual SIZE listText(std::string_view s) const = 0;    // extent in the list font
  virtual int listExternalLeading() const = 0;
  virtual int listDescent() const = 0;
  virtual int itemHeight() const = 0;                     // one list row
  virtual int metric(int sm) const = 0;                   // GetSystemMetrics' values
  virtual RECT desktop() const = 0;
};

// The platform's metrics: SYSTEM_FIXED_FONT and the list font (the default
// GUI font when null) measured in a memory device context, the system
// metrics and the screen. Does not own the font.
class PlatformEquivMetrics : public EquivMetrics {
 public:
  explicit PlatformEquivMetrics(HFONT listFont);
  ~PlatformEquivMetrics() override;
  PlatformEquivMetrics(const PlatformEquivMetrics&) = delete;
  PlatformEquivMetrics& operator=(const PlatformEquivMetrics&) = delete;
  SIZE fixedText(std::string_view s) const override;
  SIZE listText(std::string_view s) const override;
  int listExternalLeading() const override { return listTm_.tmExternalLeading; }
  int listDescent() const override { return listTm_.tmDescent; }
  int itemHeight() const override { return listTm_.tmHeight; }
  int metric(int sm) const override;
  RECT desktop() const override;

 private:
  SIZE extent(HFONT font, std::string_view s) const;
  HDC dc_;
  HFONT listFont_;
  TEXTMETRICA listTm_{};
};

// The alternatives of a buffer of NUL-terminated strings: at most `count`,
// never reading past `bytes`; a last string without its NUL ends at `bytes`.
std::vector<std::string> equivSplitItems(const char* items, std::size_t bytes, long count);

// True for a text longer than the learned marker that ends with it.
bool equivIsLearned(std::string_view text);

// The chooser's layout: its rows and sizes.
struct EquivLayout {
  std::vector<std::string> rows;   // the alternatives, then the extra rows
  int count = 0;                   // alternatives among the rows
  short extraCodes[kEquivMaxExtra] = {-1, -1, -1, -1};
  int extraCount = 0;
  bool learnedSeen = false;
  bool scroll = false;             // more than ten rows: a vertical scroll bar
  int marginX = 0, marginY = 0;
  int itemHeight = 0;
  int listWidth = 0, listHeight = 0, buttonsWidth = 0, buttonHeight = 0;
  int learnWidth = 0, lookUpWidth = 0, helpWidth = 0;
};
EquivLayout equivLayout(const std::vector<std::string>& items, WORD flags, const EquivMetrics& m);

// The popup's window rectangle in screen coordinates: under the popup point
// of the parent window (parent null: centred on the desktop), kept inside
// the desktop one pixel from its right and bottom edges.
RECT equivPlacement(const EquivLayout& layout, const RECT* parent, POINT popup, const EquivMetrics& m);

// What a row chosen with Enter gives: accepted with result and index, or
// not accepted (the chooser beeps).
struct EquivChoice {
  bool accepted = false;
  short result = kEquivCancelled;
  short index = -1;
};
EquivChoice equivChoose(int selected, const EquivLayout& layout);

// The text "英和" looks up for a row: cut at the first double-byte lead
// byte, the first "*" or the first "<<"; one leading blank removed.
std::string equivLookUpText(std::string_view row);

// The dialog. The caller sets caption, items (with their byte length),
// count, flags, popup point, font and learn state, and the look-up callback
// that stands for its ShowDictionaryDialog; then DoModal. Afterwards it
// reads learn state, result and index.
class CEquivDlg : public CDialog {
 public:
  explicit CEquivDlg(CWnd* parent);
  ~CEquivDlg() override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  virtual void FillList();

  void OnHelpButton();
  void OnLearnClicked();
  void OnLookUpEquivalent();
  void OnListSelChange();
  void OnDestroy();

  // The window that shows the chooser (0 before OnInitDialog and after it
  // closed): a top-level window of the UI core that the dialog owns. It
  // paints the frame, the caption, the rows and the buttons, and passes
  // clicks and keys to the dialog.
  HWND faceWindow() const { return m_hFace; }
  // Paints the face now (tests and snapshots).
  void paintNow();
  void paintFace(HDC dc);
  LRESULT faceMessage(unsigned msg, WPARAM wParam, LPARAM lParam);

  // The list row at a point of the list's client area (-1 for none).
  int rowAt(int y) const;
  int topRow() const { return m_nTop; }
  const EquivLayout& layout() const { return m_layout; }

  WORD m_baseUnits[2] = {0, 0};
  CListBox m_list;
  CButton m_lookUp;
  CButton m_learn;
  CButton m_help;
  const char* m_pszCaption = nullptr;
  const char* m_pszItems = nullptr;
  std::size_t m_nItemsBytes = 0;     // bound of m_pszItems
  short m_nCount = 0;
  WORD m_wFlags = 0;
  POINT m_ptPopup;
  HFONT m_pFont = nullptr;           // the editor's font; not owned
  short m_nLearn = 0;
  short m_nResult = kEquivCancelled;
  short m_nIndex = -1;
  short m_extraCodes[kEquivMaxExtra] = {-1, -1, -1, -1};
  short m_nExtra = 0;
  int m_nListWidth = 0, m_nListHeight = 0, m_nButtonsWidth = 0, m_nButtonHeight = 0;
  WORD m_wLearnWidth = 0, m_wLookUpWidth = 0, m_wHelpWidth = 0;

  // Stands for the parent view's ShowDictionaryDialog.
  std::function<void(const char* word)> m_showDictionary;
  // Metrics to lay out with (null: the platform's).
  const EquivMetrics* m_pMetrics = nullptr;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  void showRow(int row);
  POINT clientOrigin() const;   // where the list's (0, 0) lies in the window
  void scrollTo(int top);
  EquivLayout m_layout;
  int m_nTop = 0;
  HWND m_hFace = 0;
  RECT m_rcWindow{};
  DECLARE_MESSAGE_MAP()
};

}  // namespace dict
