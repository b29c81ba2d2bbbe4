// The view's editor control: the text library's control with its messages,
// beeps and wait cursor through the editor's message output, and the view
// as the owner that gives it the run state, the server client and the
// opened file's kind and takes its commands.
#include "editor_app/control_messages.h"
#include "vexa1je3.h"

namespace vexa {

namespace {

editor::ControlMessages g_editMessages;

// The control's view of the server client: the client id names its work
// file; old-format files are converted by the server.
class ServerForEdit : public textlib::EditServer {
 public:
  long GetClientId() override { return theApp.Server() ? theApp.Server()->GetClientId() : 0; }
  long EdtToText(const char* path, const char* output) override {
    return theApp.Server() ? theApp.Server()->EdtToText(path, output) : -1;
  }
};
ServerForEdit g_serverForEdit;

}  // namespace

CBilingualEdit::CBilingualEdit(CBrindoView* view) : textlib::CBilingualEdit(view) { SetMessages(&g_editMessages); }

// ---- the editor control's owner ----

void CBrindoView::SendCommand(unsigned id) { PostMessage(WM_COMMAND, id, 0); }

textlib::EditServer* CBrindoView::Server() { return theApp.Server() ? &g_serverForEdit : nullptr; }

int CBrindoView::OpenedFileKind() const { return editor::theSettings.m_openingFileKind; }

}  // namespace vexa
