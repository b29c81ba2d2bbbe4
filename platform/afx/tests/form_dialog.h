// The form of the dialog tests (dialog 200 of tests/afx_test.rc): edits, a
// radio group, a check box, a combo and a list, with their data exchange.
#pragma once
#include <gtest/gtest.h>

#include <functional>

#include "afx_test_support.h"
#include "platform/afx/afxdlgs.h"

namespace afxtest {

// The dialogs of the form tests.
constexpr UINT kForm = 200, kEmpty = 201;
enum { kName = 1001, kNumber, kRadioA, kRadioB, kRadioC, kCheck, kCombo, kList };

class CFormDlg : public CDialog {
 public:
  CFormDlg() : CDialog(kForm) {}
  CString name;
  int number = 10;
  int radio = 0;
  int check = 0;
  int combo = -1;
  int list = -1;
  std::function<void(CFormDlg*)> script;
  CComboBox m_combo;
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    for (const char* s : {"標準", "受身", "命令"}) m_combo.AddString(s);
    static_cast<CListBox*>(GetDlgItem(kList))->AddString("一");
    static_cast<CListBox*>(GetDlgItem(kList))->AddString("二");
    if (script) script(this);
    return TRUE;
  }
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Control(dx, kCombo, m_combo);
    DDX_Text(dx, kName, name);
    DDX_Text(dx, kNumber, number);
    DDV_MinMaxInt(dx, number, 1, 100);
    DDX_Radio(dx, kRadioA, radio);
    DDX_Check(dx, kCheck, check);
    DDX_CBIndex(dx, kCombo, combo);
    DDX_LBIndex(dx, kList, list);
  }
};

// The values both form tests type, click and choose, and the one box the
// out-of-range number gives.
inline void expectFilledForm(const CFormDlg& dlg, const std::vector<Box>& shownBoxes) {
  EXPECT_STREQ(dlg.name, "ab日本");
  EXPECT_EQ(dlg.number, 42);
  EXPECT_EQ(dlg.radio, 2);
  EXPECT_EQ(dlg.check, 1);
  EXPECT_EQ(dlg.combo, 1);
  EXPECT_EQ(dlg.list, 0);
  ASSERT_EQ(shownBoxes.size(), 1u);
  EXPECT_EQ(shownBoxes[0].helpId, static_cast<UINT>(AFX_IDP_PARSE_INT_RANGE));
}

}  // namespace afxtest
