// A second process with an editor control, for the clipboard tests: it
// copies what it is told to, or pastes into an empty document and prints
// every sentence as "source|translation" (Shift-JIS), then exits.
//   wedit_peer copy-inline TEXT FROM TO
//   wedit_peer copy-sentences SIDE     (0 source, 1 translation, 2 both)
//   wedit_peer paste
#include <cstdio>
#include <cstdlib>
#include <string>

#include "src/uiglue.h"
#include "textlib/control/wedit.h"

namespace {

class CPeerApp : public CWinApp {};
CPeerApp thePeerApp;

using namespace textlib;

int Run(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string cmd = argv[1];
  AfxSetDriven(TRUE);   // boxes answer themselves
  CWnd owner;
  RECT rc{0, 0, 600, 200};
  if (!owner.CreateEx(0, "WEditPeerOwner", "", WS_POPUP, rc, nullptr, 0, nullptr)) return 3;
  uiglue::ShowWithStyle(owner.m_hWnd, WS_POPUP, 0, 0, 600, 200);
  WEdit edit;
  if (edit.Create(&owner, kEditorStyle, 0, 0, 0, 0) == 0) return 3;
  edit.Redraw(1);   // the first paint gives the empty document its sentence
  int r = -1;
  if (cmd == "copy-inline" && argc == 5) {
    edit.SetText(1, argv[2], 0);
    const auto from = static_cast<std::uint16_t>(std::atoi(argv[3])), to = static_cast<std::uint16_t>(std::atoi(argv[4]));
    edit.Layout()->SetSelection({1, from, 0}, {1, to, 0}, 0);
    r = edit.Copy();
  } else if (cmd == "copy-sentences" && argc == 3) {
    const char* pairs[3][2] = {{"一つ目", "first"}, {"二つ目", "second"}, {"三つ目", "third"}};
    edit.SetText(1, pairs[0][0], 0), edit.SetText(1, pairs[0][1], 1);
    for (std::uint32_t i = 1; i < 3; ++i) edit.InsertSentence(i, pairs[i][0], pairs[i][1]);
    const int side = std::atoi(argv[2]);
    const std::int16_t a = static_cast<std::int16_t>(side == 1 ? 1 : 0), b = static_cast<std::int16_t>(side == 0 ? 0 : 1);
    edit.Layout()->SetSelection({1, 1, a}, {3, 2, b}, 0);
    r = edit.Copy();
  } else if (cmd == "paste") {
    edit.MoveCaret(1, 1, 0);
    r = edit.Paste(0, 0);
    char buf[1100];
    for (int s = 1; s <= edit.GetSentenceCount(); ++s) {
      edit.GetText(static_cast<std::uint32_t>(s), buf, 0);
      std::string line = buf;
      edit.GetText(static_cast<std::uint32_t>(s), buf, 1);
      std::printf("%s|%s\n", line.c_str(), buf);
    }
  } else {
    return 2;
  }
  std::printf("result %d\n", r);
  std::fflush(stdout);
  edit.DestroyWindow();
  owner.DestroyWindow();
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return Run(argc, argv); }
