// The view's editor control: the text library's control with its messages,
// beeps and wait cursor through the editor's message output, and the view
// as the owner that gives it the run state, the server client, the
// document's settings blocks and takes its commands.
#include <vector>

#include "editor_app/messages.h"
#include "vexa1je3.h"

namespace vexa {

namespace {

// The control's numbered messages through the editor's message functions.
class ProgramEditMessages : public textlib::EditMessages {
 public:
  void Beep() override { MessageBeep(static_cast<UINT>(-1)); }
  void Status(unsigned id, std::initializer_list<long> args) override {
    editor::detail::ShowStatusString(text(id, args, nullptr));
  }
  void ClearStatus() override { editor::detail::ShowStatusString(""); }
  int Box(unsigned id, unsigned style) override {
    return editor::detail::ShowBoxText(editor::MessageText(id, {}), style);
  }
  void WaitCursor(bool on) override {
    if (CWinApp* app = AfxGetApp()) on ? app->BeginWaitCursor() : app->EndWaitCursor();
  }
  void StatusText(unsigned id, std::initializer_list<long> args, const std::string& tail) override {
    editor::detail::ShowStatusString(text(id, args, &tail));
  }
  void Error(long code, unsigned fallbackId) override {
    short severity = 0;
    if (std::uint16_t id = editor::ErrorCodeToMessageId(code, &severity)) editor::ShowErrorMessage(id, severity);
    else editor::MessageBoxWarning(fallbackId, code);
  }

 private:
  // The numbers, then the text when given, as the message's arguments.
  static std::string text(unsigned id, std::initializer_list<long> numbers, const std::string* tail) {
    std::vector<editor::MsgArg> args(numbers.begin(), numbers.end());
    if (tail) args.emplace_back(*tail);
    const char* format = editor::LoadEditorString(id);
    if (!format) return editor::MessageText(id, {});
    return editor::FormatMessageArgs(format, args.data(), args.size());
  }
};
ProgramEditMessages g_editMessages;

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
