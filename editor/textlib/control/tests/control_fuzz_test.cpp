// Random input into the control, also under the sanitizers: bytes as typed
// characters, keys, clicks and drags anywhere, clipboard blocks of any
// content. Nothing may crash, every line keeps within its 1024 bytes, and
// the caret stays on a sentence and within its line.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "edit_fixture.h"

namespace textlib {
namespace {

// Sends 3000 random inputs, drawn from a generator with a fixed seed, into one control shown in an
// owner window. Each step picks one kind of input: a typed byte, a key, a click, a drag, a raw
// clipboard block that is then pasted, or a copy or search. The shared invariant check follows
// every step, so a failure names the step that broke the state. Steps build on what earlier ones
// left.
class CTestApp : public CWinApp {};
CTestApp theTestApp;

constexpr int kW = 400, kH = 6 + 8 * 16;

class ControlFuzz : public afxtest::AfxTest {
 protected:
  void SetUp() override {
    afxtest::AfxTest::SetUp();
    bridge::Headless();
    ASSERT_NO_FATAL_FAILURE(edittest::ShowInOwner(owner, edit, &messages, kW, kH));
  }
  void TearDown() override {
    edit.DestroyWindow();
    owner.DestroyWindow();
    afxtest::AfxTest::TearDown();
  }
  CWnd owner;
  WEdit edit;
  edittest::Recorder messages;
};

TEST_F(ControlFuzz, RandomBytesKeysClicksAndPastes) {
  std::mt19937 rng(20261227);
  const unsigned keys[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_RETURN, VK_BACK, VK_DELETE, VK_HOME, VK_END, VK_TAB};
  const unsigned format = uiglue::RegisterClipboardFormat("WelmQuillonClipFlag");
  for (int step = 0; step < 3000; ++step) {
    // Draws 0 to 2 all type a byte, so typing takes about three steps in eight; default is reached
    // by 7 alone.
    switch (rng() % 8) {
      case 0:
      case 1:
      case 2:
        edit.SendMessage(WM_CHAR, rng() % 256, 0);
        break;
      case 3: {
        const bool shift = rng() % 3 == 0;
        if (shift) bridge::InjectKey(VK_SHIFT, true);
        const unsigned vk = keys[rng() % (sizeof keys / sizeof keys[0])];
        bridge::InjectKey(vk, true);
        bridge::InjectKey(vk, false);
        if (shift) bridge::InjectKey(VK_SHIFT, false);
        bridge::Pump();
        break;
      }
      case 4:
        // With kW 400 and kH 134, x runs from -10 to 409 and y from -10 to 143, so some clicks
        // fall just outside the control.
        bridge::InjectClick(edit.m_hWnd, static_cast<int>(rng() % (kW + 20)) - 10, static_cast<int>(rng() % (kH + 20)) - 10,
                            rng() % 4 == 0);
        bridge::Pump();
        break;
      case 5:
        bridge::InjectDrag(edit.m_hWnd, static_cast<int>(rng() % kW), static_cast<int>(rng() % kH),
                           static_cast<int>(rng() % kW), static_cast<int>(rng() % kH));
        bridge::Pump();
        break;
      case 6: {
        // One block in eight may have up to 2199 bytes, well past a 1024-byte line; the others
        // have at most 39, and 0 is possible.
        std::string bytes(rng() % (rng() % 8 == 0 ? 2200 : 40), '\0');
        for (char& c : bytes) c = static_cast<char>(rng() % 256);
        std::string value(rng() % 3, '\0');
        for (char& c : value) c = static_cast<char>(rng() % 4);
        bridge::ClipboardRaw(bytes, format, value);
        edit.Paste(static_cast<int>(rng() % 2), static_cast<int>(rng() % 2));
        break;
      }
      default:
        if (rng() % 2) edit.Copy();
        else edit.FindNext(static_cast<int>(rng() % 8), "a", "bb");
        break;
    }
    ASSERT_NO_FATAL_FAILURE(edittest::CheckEditInvariants(edit)) << "step " << step;
    if (edit.GetSentenceCount() > 300) {
      while (edit.GetSentenceCount() > 1) edit.Store().DeleteSentence(edit.GetSentenceCount());
      // The caret's sentence may be among those just deleted, so it goes back to the one that is
      // left.
      edit.MoveCaret(1, 1, 0);
    }
  }
}

}  // namespace
}  // namespace textlib
