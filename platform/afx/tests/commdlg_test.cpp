// The font, colour, modeless find/replace and print dialogs, driven by keys
// and clicks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "ext_test_app.h"
#include "platform/afx/afxcdlg.h"
#include "platform/afx/afxpaint.h"
#include "platform/sjis.h"
#include "platform/ui/print.h"
#include "ui_test_util.h"
#include "xvfb.h"

namespace {

using exttest::click;
using exttest::key;
using exttest::post;
using exttest::text;

// Most tests here build a dialog subclass with a script callback, which queues input or reads
// controls while DoModal runs; the results are checked once DoModal returns. The find/replace
// tests have no modal loop, so they pump the queue themselves and read what CFindOwner noted from
// each registered message. Queued input is handled in the order it was posted, and the expected
// results depend on that order. Refusals are read from afxtest::boxes, and pictures go to the
// fixture's folder for pixel counts.
UINT findMessage = RegisterWindowMessage(FINDMSGSTRING);

// The owner of a find/replace dialog: what each notification said.
class CFindOwner : public CFrameWnd {
 public:
  // Holds each notification's answers by value, because the test reads them after the dialog has
  // closed.
  struct Note { DWORD flags; CString find, replace; bool down, matchCase, terminating; };
  std::vector<Note> notes;
  // The owners are locals of their tests, so the frame's usual deletion of itself when its window
  // goes must not happen.
  void PostNcDestroy() override {}
  // The message carries the dialog in lParam; GetNotifier turns it back into the object, which is
  // then asked for its state at that moment.
  LRESULT OnFindReplace(WPARAM, LPARAM lParam) {
    CFindReplaceDialog* d = CFindReplaceDialog::GetNotifier(lParam);
    notes.push_back({d->m_fr.Flags, d->GetFindString(), d->GetReplaceString(), d->SearchDown() != 0,
                     d->MatchCase() != 0, d->IsTerminating() != 0});
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
// The message's number is known only at run time, so the map entry refers to the variable
// findMessage and not to a constant.
BEGIN_MESSAGE_MAP(CFindOwner, CFrameWnd)
  ON_REGISTERED_MESSAGE(findMessage, OnFindReplace)
END_MESSAGE_MAP()

class CommonDialogs : public afxtest::AfxTest {
 protected:
  // Answers left by an earlier test would otherwise reach this one's boxes.
  void SetUp() override {
    AfxTest::SetUp();
    exttest::answers.clear();
    dir = exttest::folder("cdlg");
  }
  std::string dir;
};

TEST_F(CommonDialogs, ModelessFindReplaceSendsItsRegisteredMessageWithTheFlags) {
  ASSERT_NE(findMessage, 0u);
  CFindOwner owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
  // Made with new and never deleted here: a modeless find/replace dialog deletes itself when its
  // window is destroyed.
  auto* dlg = new CFindReplaceDialog;
  // FALSE asks for the replace form, which the later Replace All needs; a find-only dialog is made
  // with TRUE.
  ASSERT_TRUE(dlg->Create(FALSE, "ab", "cd", FR_DOWN | FR_HIDEWHOLEWORD, &owner));
  EXPECT_FALSE(dlg->GetDlgItem(kFrWholeWord)->IsWindowVisible());
  EXPECT_TRUE(owner.IsWindowEnabled());   // modeless: the owner goes on
  CEdit* find = static_cast<CEdit*>(dlg->GetDlgItem(kFrFindEdit));
  find->SetFocus();
  // Selects the initial "ab" so that the typed text replaces it; without this the first note could
  // not hold 検索 alone.
  find->SetSel(0, -1);
  text("検索");
  click(dlg->GetDlgItem(kFrMatchCase));
  // IDOK is Find Next. Both commands wait in the queue until the pump, so they become notes 0 and
  // 1 in this order.
  post(dlg, IDOK);
  post(dlg, kFrReplaceAll);
  afxtest::pump();
  // The click left the focus to the check box's handling, so it is put back in the edit before
  // Escape. Closing the dialog sends the third note, the terminating one.
  dlg->GetDlgItem(kFrFindEdit)->SetFocus();
  key(VK_ESCAPE);
  afxtest::pump();
  ASSERT_EQ(owner.notes.size(), 3u);
  // Masks out the option bits, FR_DOWN among them, to show that exactly one of the three action
  // bits is set.
  EXPECT_EQ(owner.notes[0].flags & (FR_FINDNEXT | FR_REPLACE | FR_REPLACEALL), FR_FINDNEXT);
  EXPECT_STREQ(owner.notes[0].find, "検索");
  EXPECT_TRUE(owner.notes[0].matchCase);
  EXPECT_TRUE(owner.notes[0].down);
  EXPECT_EQ(owner.notes[1].flags & (FR_FINDNEXT | FR_REPLACE | FR_REPLACEALL), FR_REPLACEALL);
  EXPECT_STREQ(owner.notes[1].replace, "cd");
  EXPECT_TRUE(owner.notes[2].terminating);
  // An option given to Create is still in the flags that the owner receives.
  EXPECT_NE(owner.notes[0].flags & FR_HIDEWHOLEWORD, 0u);
  owner.DestroyWindow();
  afxtest::pump();
}

TEST_F(CommonDialogs, FindStringsLongerThanTheBufferAreCutAtACharacter) {
  CFindOwner owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200), nullptr, 0));
  std::string longText = "a";
  for (int i = 0; i < 100; ++i) longText += "検";   // 201 bytes: the 128-byte buffer takes 127
  auto* dlg = new CFindReplaceDialog;
  // 1 + 63 * 2 = 127, so here the cut falls between two characters and the buffer is filled to its
  // last usable byte.
  ASSERT_TRUE(dlg->Create(TRUE, longText.c_str(), nullptr, FR_DOWN, &owner));
  EXPECT_EQ(std::strlen(dlg->m_szFindWhat), 127u);
  // The extra "b" moves each character one byte on: 2 + 62 * 2 = 126, and the one byte left could
  // take only a lead byte, so it stays unused.
  dlg->GetDlgItem(kFrFindEdit)->SetWindowText(("b" + longText).c_str());
  post(dlg, IDOK);
  afxtest::pump();
  ASSERT_EQ(owner.notes.size(), 1u);
  EXPECT_EQ(owner.notes[0].find.GetLength(), 126);   // "ba" and 62 characters: never half of one
  // The dialog goes before its owner, and both before the owner object leaves scope.
  dlg->DestroyWindow();
  owner.DestroyWindow();
  afxtest::pump();
}

using CScriptFontDialog = exttest::Scripted<CFontDialog>;

TEST_F(CommonDialogs, TheFontDialogListsTheIpaFacesUnderTheirJapaneseNames) {
  LOGFONTA lf;
  lf.lfHeight = -16;
  std::strcpy(lf.lfFaceName, "ＭＳ 明朝");
  // The dialog starts from lf and writes the choice back into it, so lf must outlive the dialog.
  // CF_NOSCRIPTSEL is what greys the script combo.
  CScriptFontDialog dlg(&lf, CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_NOSCRIPTSEL);
  std::vector<std::string> faces;
  CString initialFace, initialSize;
  BOOL scriptEnabled = TRUE;
  std::string shot = dir + "/font.png";
  // Runs inside DoModal. The starting values and the picture are taken first, since the selections
  // further down change them.
  dlg.script = [&](CScriptFontDialog* d) {
    auto* faceList = static_cast<CComboBox*>(d->GetDlgItem(kFontFaceCombo));
    for (int i = 0; i < faceList->GetCount(); ++i) {
      CString f;
      faceList->GetLBText(i, f);
      faces.push_back(f.c_str());
    }
    faceList->GetLBText(faceList->GetCurSel(), initialFace);
    d->GetDlgItem(kFontSizeCombo)->GetWindowText(initialSize);
    scriptEnabled = d->GetDlgItem(kFontScriptCombo)->IsWindowEnabled();
    AfxSnapshotWindow(d, shot);
    faceList->SetCurSel(faceList->findItem("ＭＳ ゴシック"));
    static_cast<CComboBox*>(d->GetDlgItem(kFontStyleCombo))->SetCurSel(2);   // 太字
    // Only queued, so the dialog closes after the script has returned and with the new selections
    // in place.
    post(d, IDOK);
  };
  ASSERT_EQ(dlg.DoModal(), IDOK);
  for (const char* want : {"ＭＳ 明朝", "ＭＳ Ｐ明朝", "ＭＳ ゴシック", "ＭＳ Ｐゴシック"})
    EXPECT_NE(std::find(faces.begin(), faces.end(), want), faces.end()) << plat::toUtf8(want);
  // The Windows face name is served by an IPA font file.
  EXPECT_NE(ui::fontFileFor("ＭＳ 明朝").find("ipam"), std::string::npos);
  EXPECT_STREQ(initialFace, "ＭＳ 明朝");
  // Height -16 is 16 pixels; at 96 dots per inch that is 16 * 72 / 96 = 12 points.
  EXPECT_STREQ(initialSize, "12");
  EXPECT_FALSE(scriptEnabled);
  EXPECT_STREQ(lf.lfFaceName, "ＭＳ ゴシック");
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  // Only face and weight were changed, so 12 points must convert back to the same 16 pixels, with
  // no rounding drift.
  EXPECT_EQ(lf.lfHeight, -16);
  // GetSize counts in tenths of a point: 12 points give 120.
  EXPECT_EQ(dlg.GetSize(), 120);
  uitest::Image img(shot);
  ASSERT_TRUE(img.ok());
  // The chosen face shows in its combo (9,26 .. 159,46 in dialog pixels, picture 2, 22 further).
  EXPECT_GT(img.countIs(CRect(14, 50, 140, 66), GetSysColor(COLOR_BTNTEXT)), 30);
}

using CScriptColorDialog = exttest::Scripted<CColorDialog>;

TEST_F(CommonDialogs, TheColourDialogTakesASwatchClickAndRefusesAValueOutOfRange) {
  CScriptColorDialog dlg(RGB(1, 2, 3));
  std::string shot = dir + "/colour.png";
  CRect swatch;
  dlg.script = [&](CScriptColorDialog* d) {
    CWnd* red = d->GetDlgItem(kColorFirstSwatch + 8);   // 255, 0, 0
    // Kept for the second dialog below, whose picture is searched at the same place.
    swatch = red->m_rect;
    click(red);
    CEdit* green = static_cast<CEdit*>(d->GetDlgItem(kColorGreen));
    // Posted, not set directly: a direct call would take effect before the queued swatch click,
    // which then would overwrite the green value. The literal stays valid until the message is
    // handled.
    green->PostMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>("300"));
    post(d, IDOK);   // refused: 300
    green->PostMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>("128"));
    post(d, IDOK);
  };
  ASSERT_EQ(dlg.DoModal(), IDOK);
  // Red and blue come from the swatch, 255 and 0; green is the 128 accepted on the second try.
  EXPECT_EQ(dlg.GetColor(), RGB(255, 128, 0));
  ASSERT_EQ(afxtest::boxes.size(), 1u);
  EXPECT_STREQ(afxtest::boxes[0].text, "0 から 255 までの整数を入力してください。");
  // The swatches are drawn in their colours.
  CScriptColorDialog again(RGB(0, 0, 255));
  again.script = [&](CScriptColorDialog* d) {
    AfxSnapshotWindow(d, shot);
    post(d, IDCANCEL);
  };
  EXPECT_EQ(again.DoModal(), IDCANCEL);
  // Cancel leaves the colour that the dialog was made with.
  EXPECT_EQ(again.GetColor(), RGB(0, 0, 255));
  uitest::Image img(shot);
  ASSERT_TRUE(img.ok());
  // From dialog coordinates to picture coordinates, past the frame and caption: 2 right and 22
  // down, as in the font test.
  swatch.OffsetRect(2, 22);
  // The inset of 3 pixels keeps the swatch's border out of the count.
  EXPECT_GT(img.countIs(CRect(swatch.left + 3, swatch.top + 3, swatch.right - 3, swatch.bottom - 3), RGB(255, 0, 0)), 200);
}

// The colour and font dialogs as a user meets them: real windows, headless
// and on a private Xvfb; the swatches in their colours, the font list's faces.
class CommonDialogsOnScreen : public CommonDialogs, public ::testing::WithParamInterface<bool> {
 protected:
  // The backend is chosen before the base fixture sets up, so that what follows already runs on
  // it.
  void SetUp() override {
    UITEST_USE_BACKEND(x_, GetParam());
    CommonDialogs::SetUp();
  }
  // A member, so that it lasts as long as the fixture whose windows use it.
  uitest::Xvfb x_;
};

TEST_P(CommonDialogsOnScreen, TheColourAndFontDialogsShowTheirSwatchesAndFaces) {
  CScriptColorDialog colour(RGB(0, 0, 255));
  uitest::Image shot;
  RECT red{}, current{}, cancel{};
  colour.script = [&](CScriptColorDialog* d) {
    d->ShowWindow(SW_SHOW);   // as the modal loop is about to
    shot = uitest::snapshotNow(d->m_hWnd, dir, "colour-screen.png");
    RECT wr, sr;
    ::GetWindowRect(d->m_hWnd, &wr);
    ::GetWindowRect(d->GetDlgItem(kColorFirstSwatch + 8)->m_hWnd, &sr);
    // The picture begins at the window's corner, so screen positions are made relative to it: a
    // swatch at x 110 in a window at x 100 is found at 10.
    red = RECT{sr.left - wr.left, sr.top - wr.top, sr.right - wr.left, sr.bottom - wr.top};
    ::GetWindowRect(d->GetDlgItem(709)->m_hWnd, &sr);
    current = RECT{sr.left - wr.left, sr.top - wr.top, sr.right - wr.left, sr.bottom - wr.top};
    ::GetWindowRect(d->GetDlgItem(IDCANCEL)->m_hWnd, &sr);
    cancel = RECT{sr.left - wr.left, sr.top - wr.top, sr.right - wr.left, sr.bottom - wr.top};
    post(d, IDCANCEL);
  };
  EXPECT_EQ(colour.DoModal(), IDCANCEL);
  // Guards against both parameters quietly running on the same backend.
  EXPECT_EQ(ui::usingX11(), GetParam());
  ASSERT_TRUE(shot.ok());
  EXPECT_GT(shot.countIs(RECT{red.left + 3, red.top + 3, red.right - 3, red.bottom - 3}, RGB(255, 0, 0)), 50);
  // The colour chosen stands beside Cancel, not over it.
  EXPECT_GT(current.left, cancel.right);
  // Nothing was clicked, so the field shows the blue passed to the constructor.
  EXPECT_GT(shot.countIs(current, RGB(0, 0, 255)), 100);

  CScriptFontDialog font;
  uitest::Image fonts;
  RECT list{};
  font.script = [&](CScriptFontDialog* d) {
    // Shown early for the same reason as the colour dialog: the picture is taken before the modal
    // loop shows the window.
    d->ShowWindow(SW_SHOW);
    fonts = uitest::snapshotNow(d->m_hWnd, dir, "font-screen.png");
    RECT wr, lr;
    ::GetWindowRect(d->m_hWnd, &wr);
    ::GetWindowRect(d->GetDlgItem(1136)->m_hWnd, &lr);
    list = RECT{lr.left - wr.left, lr.top - wr.top, lr.right - wr.left, lr.bottom - wr.top};
    post(d, IDCANCEL);
  };
  EXPECT_EQ(font.DoModal(), IDCANCEL);
  ASSERT_TRUE(fonts.ok());
  EXPECT_GT(fonts.countDark(list), 100);   // the faces' names
}

// The parameter is whether X11 is used; the lambda puts the backend's name into the test's name.
INSTANTIATE_TEST_SUITE_P(Backends, CommonDialogsOnScreen, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Xvfb" : "Headless"; });

using CScriptPrintDialog = exttest::Scripted<CPrintDialog>;

TEST_F(CommonDialogs, ThePrintDialogRefusesAFolderItCannotWriteAndABadRange) {
  // A "folder" that is a file: no process, root neither, can write in it.
  std::string locked = dir + "/plain";
  exttest::touch(locked);
  // FALSE asks for the print dialog and not the setup one. PD_RETURNDC makes it hand back a device
  // context, which the test must delete.
  CScriptPrintDialog dlg(FALSE, PD_ALLPAGES | PD_RETURNDC);
  dlg.m_pd.nMinPage = 1;
  dlg.m_pd.nMaxPage = 2;
  // Both strings outlive DoModal, as they must: the posted messages carry only their pointers.
  std::string bad = locked + "/out.pdf", good = dir + "/出力.pdf";
  dlg.script = [&](CScriptPrintDialog* d) {
    d->GetDlgItem(kPrintFileEdit)->PostMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(bad.c_str()));
    post(d, IDOK);
    d->GetDlgItem(kPrintFileEdit)->PostMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(good.c_str()));
    // Selects a page range in place of PD_ALLPAGES. The first page is never typed, yet GetFromPage
    // must give 1, the minimum.
    click(d->GetDlgItem(kPrintPagesRadio));
    d->GetDlgItem(kPrintToEdit)->PostMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>("3"));
    post(d, IDOK);   // page 3 of 2
    d->GetDlgItem(kPrintToEdit)->PostMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>("2"));
    post(d, IDOK);
  };
  ASSERT_EQ(dlg.DoModal(), IDOK);
  // One box for each refused OK, in the order of the attempts; the third OK closes the dialog.
  ASSERT_EQ(afxtest::boxes.size(), 2u);
  EXPECT_STREQ(afxtest::boxes[0].text, (locked + "\nこのフォルダには書き込めません。").c_str());
  EXPECT_STREQ(afxtest::boxes[1].text, "1 から 2 までの整数を入力してください。");
  EXPECT_TRUE(dlg.PrintRange());
  EXPECT_EQ(dlg.GetFromPage(), 1);
  EXPECT_EQ(dlg.GetToPage(), 2);
  EXPECT_STREQ(dlg.GetPortName(), good.c_str());
  ASSERT_NE(dlg.GetPrinterDC(), nullptr);
  EXPECT_EQ(GetDeviceCaps(dlg.GetPrinterDC(), LOGPIXELSY), kPrintDpi);
  DeleteDC(dlg.GetPrinterDC());
  // Creating the printer context must not create the output file. The name is converted because
  // the dialog's strings are Shift-JIS and the file system's are UTF-8.
  EXPECT_FALSE(std::filesystem::exists(plat::toUtf8(good)));   // nothing printed, nothing left
}

}  // namespace
