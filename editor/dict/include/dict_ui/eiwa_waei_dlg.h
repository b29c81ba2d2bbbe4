// The English-Japanese and Japanese-English dictionary window: a modeless
// dialog (151) that looks a headword up in the reference dictionaries,
// shows the laid-out entry as text, steps to the previous or next headword
// and keeps the words looked up. It deletes itself when it is destroyed.
#pragma once
#include <string>
#include <vector>

#include "dict/lookup.h"
#include "editor_app/settings.h"
#include "dict_ui/dialog_layout.h"
#include "platform/afx/afxdlgs.h"

namespace dict {

// A window's rectangle as the settings store keeps it.
class WndPlacement : public editor::PlacementTarget {
 public:
  explicit WndPlacement(CWnd& w) : w_(w) {}
  bool GetPlacement(editor::WINDOWPLACEMENT* wp) override;
  bool SetPlacement(const editor::WINDOWPLACEMENT& wp) override;

 private:
  CWnd& w_;
};

// The read-only result edit with its context menu.
class CReadOnlyEdit : public CEdit {
 public:
  UINT m_menuId = 0;
  void OnRButtonUp(UINT flags, CPoint pt);
  // The menu's state at the last right click: whether copy was enabled.
  bool lastCopyEnabled = false;
  DECLARE_MESSAGE_MAP()
};

// Replaces a combo's items, keeping its edit text.
void FillCombo(CComboBox& combo, const std::vector<std::string>& items);
std::vector<std::string> ComboItems(const CComboBox& combo);
std::string WindowText(const CWnd& w);
// Moves text to the top of a combo's items (only an equal item moves) and
// makes it the edit text.
void MoveComboItemToTop(CComboBox& combo, const std::string& text);

// What the window asks of the view that made it.
class CDicWindowHost {
 public:
  virtual ~CDicWindowHost() = default;
  virtual void OnDictionaryWindowGone() = 0;
};

class CEiwaWaeiDlg : public CResizableDialog {
 public:
  static constexpr UINT kTemplate = 151;
  explicit CEiwaWaeiDlg(CWnd* view, CDicWindowHost* host = nullptr);
  BOOL Create(CWnd* view, CDicLookup* lookup);
  void SearchWord(const char* word);

  BOOL OnInitDialog() override;
  void OnCancel() override { DestroyWindow(); }
  void OnOK() override { OnSearch(); }
  void OnSearch();
  void OnPrevWord();
  void OnNextWord();
  void OnCopy();
  void OnHeadwordDropDown();
  void OnClose();
  void OnDestroy();
  void PostNcDestroy() override { delete this; }

  void ShowResults();
  void AddToHeadwordList(const std::string& word);
  const std::vector<std::string>& HeadwordList() const { return list_; }
  std::string ResultText() const;
  std::string ComboText() const;
  CReadOnlyEdit& ResultEdit() { return edit_; }

  static constexpr std::size_t kResultBuffer = 20480;

 private:
  void ShowText(const std::string& text);
  void SetComboText(const std::string& text);
  CWnd* view_;
  CDicWindowHost* host_;
  CDicLookup* lookup_ = nullptr;
  CReadOnlyEdit edit_;
  CComboBox combo_;
  std::vector<std::string> list_;
  DECLARE_MESSAGE_MAP()
};

}  // namespace dict
