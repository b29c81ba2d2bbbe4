// The registration dialog (141): a headword, its English equivalent, the
// part of speech, conjugation, case pattern or noun feature and
// countability, and the English forms the server inflects; registered into
// the user dictionary that takes registrations through GetDict, the entry
// buffer and SetDict, or deleted from it with DelDict.
#pragma once
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "dict_entry/dict_server.h"
#include "dict_ui/regist_text.h"
#include "platform/afx/afxdlgs.h"

namespace dict {

class RegistServer : public DictServer {
 public:
  virtual int DelDict(const char* headword) = 0;
};

class CDicRegistDlg : public CDialog {
 public:
  static constexpr UINT kTemplate = 141;
  CDicRegistDlg(CWnd* parent, const char* headword, int posIndex, RegistServer* server);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
  void OnPosChange();
  void OnHeadwordChanged();
  void OnEquivalentChanged();
  void OnPatternChange();
  void OnCountability(UINT id);
  void OnDelete();
  void OnEditDialog();
  void OnDestroy();

  // The conjugation combo: the offered types (indexes of kRegistConjCodes)
  // and the selected one (-1 none).
  const std::vector<int>& ConjOffered() const { return conjItems_; }
  int SelectedConj() const;
  int PosIndex() const { return pos_.GetCurSel(); }
  std::string FormText(int i) const;
  bool Visible(int id) const;
  // Opens the edit dialog with the entry text (by default the dictionary
  // edit dialog, modally); IDOK ends this dialog too.
  std::function<int(const std::string& text)> openEditDialog;

  CString m_headword, m_equivalent;
  int m_countability = -1, m_feature = -1;
  int m_slot[3] = {-1, -1, -1};
  std::array<std::string, 4> m_generated;

 private:
  void RefreshForms();
  void EstimateFromHeadword();
  void EstimateConjugation();
  void PutForms();
  void ShowSlotGroups();
  std::string Particles() const;
  RegistFields Fields() const;
  void Show(int id, bool on);
  void ReadControls();
  void ShowCode(int code);

  RegistServer* server_;
  int initialPos_;
  CComboBox pos_, conj_, feature_, pattern_;
  std::vector<int> conjItems_;
  std::vector<std::string> particles_;
  DECLARE_MESSAGE_MAP()
};

}  // namespace dict
