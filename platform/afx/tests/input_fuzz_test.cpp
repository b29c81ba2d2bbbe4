// Random input into the text-holding parts of the class library: edits and
// combo boxes under random keys, characters, IME characters, selections and
// limits, and CString operations over random bytes. Nothing reads or
// writes out of bounds (the sanitizer pass), an edit never holds more than
// its limit, and a selection stays inside.
#include <gtest/gtest.h>

#include <random>

#include "afx_test_support.h"
#include "platform/afx/afxdlgs.h"

namespace {

class InputFuzz : public afxtest::AfxTest {};

TEST_F(InputFuzz, EditsAndCombosStayWithinTheirBounds) {
  CWnd owner;   // a plain window: it does not delete itself
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
  std::mt19937 rng(24);
  for (int round = 0; round < 40; ++round) {
    CEdit edit;
    // Odd rounds use a multi-line edit that takes Enter as text, even rounds a single-line one.
    DWORD style = WS_VISIBLE | (round % 2 ? ES_MULTILINE | ES_WANTRETURN : 0);
    ASSERT_TRUE(edit.Create(style, CRect(0, 0, 100, 20), &owner, 100));
    // About a third of the rounds use 0, for which no length is checked below; the others use 1 to
    // 24.
    UINT limit = rng() % 3 ? 1 + rng() % 24 : 0;
    edit.SetLimitText(limit);
    CComboBox combo;
    ASSERT_TRUE(combo.Create(WS_VISIBLE | CBS_DROPDOWN, CRect(0, 30, 100, 50), &owner, 101));
    combo.AddString("一");
    combo.AddString("two");
    for (int step = 0; step < 200; ++step) {
      CWnd* target = rng() % 4 ? static_cast<CWnd*>(&edit) : &combo;
      unsigned kind = rng() % 6;
      WPARAM w = rng() % 0x10000;
      // Single bytes, so a lead byte can arrive with no trail byte behind it.
      if (kind == 0) target->SendMessage(WM_CHAR, w & 0xFF);
      else if (kind == 1) target->SendMessage(WM_IME_CHAR, w);
      else if (kind == 2) target->SendMessage(WM_KEYDOWN, rng() % 2 ? VK_LEFT + rng() % 4 : VK_DELETE);
      else if (kind == 3) edit.SetSel(static_cast<int>(rng() % 40) - 5, static_cast<int>(rng() % 40) - 5);
      else if (kind == 4) edit.ReplaceSel(rng() % 2 ? "表示\x81" : "abc\x95");
      else target->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(static_cast<int>(rng() % 5) - 2));
      CString s;
      edit.GetWindowText(s);
      if (limit) {
        ASSERT_LE(static_cast<UINT>(s.GetLength()), limit);
      }
      // Whatever was asked for, the selection comes back ordered and inside the text.
      int a = 0, b = 0;
      edit.GetSel(a, b);
      ASSERT_GE(a, 0);
      ASSERT_LE(a, b);
      ASSERT_LE(b, s.GetLength());
      // Four bytes leave room for three and the NUL, so longer text has to be cut.
      char small[4];
      int got = edit.GetWindowText(small, static_cast<int>(sizeof small));
      ASSERT_LT(got, static_cast<int>(sizeof small));
      ASSERT_EQ(small[got], '\0');
      CString item;
      // Gives either CB_ERR for an index that does not exist or the length of the copied item.
      int n = combo.GetLBText(static_cast<int>(rng() % 5) - 2, item);
      ASSERT_TRUE(n == CB_ERR || n == item.GetLength());
    }
  }
  owner.DestroyWindow();
}

TEST(StringFuzz, OperationsOverRandomBytesStayInside) {
  std::mt19937 rng(7);
  for (int round = 0; round < 2000; ++round) {
    std::string bytes(rng() % 12, '\0');
    // Three bytes in four come from 0x81 to 0xA0, nearly all Shift-JIS lead bytes, so pairs and a
    // lead byte at the very end are common.
    for (char& c : bytes) c = static_cast<char>(rng() % 4 ? 0x81 + rng() % 0x20 : rng() % 256);
    CString s(bytes);
    CString t = s;
    t.TrimRight();
    t.TrimLeft();
    ASSERT_LE(t.GetLength(), s.GetLength());
    // The start runs from -1 to 12, past the end of strings of at most 11 bytes. A result of -1
    // for not found passes the check as well.
    int f = s.Find(static_cast<char>(rng() % 256), static_cast<int>(rng() % 14) - 1);
    ASSERT_LT(f, s.GetLength());
    ASSERT_LT(s.ReverseFind('\\'), s.GetLength());
    CString m = s.Mid(static_cast<int>(rng() % 14) - 1, static_cast<int>(rng() % 14) - 1);
    ASSERT_LE(m.GetLength(), s.GetLength());
    CString r = s;
    r.Replace("\\", "/");
    r.MakeUpper();
    r.Remove('a');
    // Together with the next check this demands exactly 0 for a string compared with itself.
    ASSERT_GE(s.CompareNoCase(s), 0);
    ASSERT_LE(s.CompareNoCase(s), 0);
    char* buf = t.GetBuffer(static_cast<int>(rng() % 6));
    (void)buf;
    // The length, -5 to 14, is drawn apart from the 0 to 5 asked of GetBuffer, so it may be
    // negative or more than was asked for.
    t.ReleaseBuffer(static_cast<int>(rng() % 20) - 5);
    ASSERT_LE(t.GetLength(), 20);
  }
}

}  // namespace
