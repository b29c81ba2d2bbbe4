// The "辞書" page of the settings sheet: the ordered list of translation
// dictionaries that goes to the server, edited in place in theSettings (the
// page keeps a copy for Cancel; the sheet's OK applies the list).
//
// DicListEditor holds the list operations apart from the window, so that
// they run on a list and a kind query of the caller's; CDicPage shows the
// list in list box 1040 and calls them from its buttons.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "editor_app/settings.h"
#include "platform/afx/afxprop.h"

namespace editor {

// The page lets the list grow to 11 dictionaries (12 entries with the end).
constexpr int kDicPageMaxEntries = 11;

// Enabled states of Open (1046), Close (1000) and Write dictionary (1054).
struct DicButtons {
  bool open = true, close = true, write = true;
  bool operator==(const DicButtons&) const = default;
};

class DicListEditor {
 public:
  // The kind of a dictionary file as CEditorSettings::QueryDictionaryKind
  // gives it (5 for a missing file).
  using KindQuery = std::function<int(const std::string& path)>;
  DicListEditor(std::vector<CDicItem>& list, KindQuery query) : list_(list), query_(std::move(query)) {}

  // The list-box lines: one per entry before the end entry, then "".
  std::vector<std::string> Lines() const;
  static std::string FormatDicEntry(const CDicItem& item);
  static std::string RemoveExtension(const std::string& path);
  static std::string AddDefaultExtension(const std::string& path);

  // Each operation takes the selected line (-1 none) and returns the line
  // to select afterwards (-1 none); the buttons' states change with it.
  // Open adds the chosen file at the selected line (the warnings and the
  // question to create a user dictionary go through the message functions).
  int Open(const std::string& chosen, int sel);
  int Close(int sel);
  int Up(int sel);
  int UpUp(int sel);
  int Down(int sel);
  int DownDown(int sel);
  int WriteDic(int sel);
  // Entry n becomes the only write dictionary; returns n.
  int SetWriteDic(int n);
  // The default list: the DEFAULT_DIC names, root + "dic/user", the basic
  // dictionary. `defaults` are DIC0 to DIC3 as the profile gives them.
  int ResetDefaults(const std::string& root, const std::vector<std::string>& defaults);
  // The buttons after the selection moved to `sel`.
  void SelectionChanged(int sel);

  DicButtons buttons;
  int Size() const { return static_cast<int>(list_.size()); }   // end entry included

 private:
  bool isDictionaryLine(int sel) const { return sel >= 0 && sel < Size() - 1; }
  int move(int from, int to);
  std::vector<CDicItem>& list_;
  KindQuery query_;
};

// The four order buttons: owner-drawn, with the page's bitmaps named after
// the caption and U (up), D (pressed) or F (focused).
class COrderButton : public CButton {
 public:
  ~COrderButton() override;
  BOOL Attach(CWnd* page, UINT id, const char* name);
  void OnPaint();
  HBITMAP picture() const { return bitmaps_[0]; }

 private:
  HBITMAP bitmaps_[3] = {};
  DECLARE_MESSAGE_MAP()
};

class CDicPage : public CPropertyPage {
 public:
  static constexpr UINT kTemplate = 1538;
  CDicPage();
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnCancel() override;
  void ResetDefaults();

  void OnOpen();
  void OnCloseDic();
  void OnUpUp();
  void OnUp();
  void OnDown();
  void OnDownDown();
  void OnWriteDic();
  void OnSelchangeDicList();

  // The file the Open button adds. The default runs the open-file dialog
  // (remembering its folder under USERDIC); tests replace it. "" cancels.
  std::function<std::string()> chooseFile;
  DicListEditor& Editor() { return editor_; }

  int m_shown = 0;
  CListBox m_list;
  COrderButton m_upUp, m_up, m_down, m_downDown;

 private:
  void refresh(int sel);
  void run(int (DicListEditor::*op)(int));
  std::string runFileDialog();
  DicListEditor editor_;
  DECLARE_MESSAGE_MAP()
};

}  // namespace editor
