/*
 * Turns message ids and their arguments into status line texts, message boxes and error reports.
 * Status and StatusText build their text through the same formatter and hand it to the same status
 * call, while Box and Error go to the shared message functions. WaitCursor(true) has to be matched
 * by a later WaitCursor(false), as the framework counts the calls.
 */
#include "editor_app/control_messages.h"

#include <vector>

#include "editor_app/document_links.h"
#include "editor_app/messages.h"

namespace editor {

namespace {

// The message's text with the numbers, then the text when given, as its
// arguments.
std::string textOf(unsigned id, std::initializer_list<long> numbers, const std::string* tail) {
  // The text follows the last number: after two numbers it is the third argument.
  std::vector<MsgArg> args(numbers.begin(), numbers.end());
  if (tail) args.emplace_back(*tail);
  const char* format = LoadEditorString(id);
  // Without a format string the arguments are dropped and the id alone decides the text.
  if (!format) return MessageText(id, {});
  return FormatMessageArgs(format, args.data(), args.size());
}

}  // namespace

void ControlMessages::Beep() { MessageBeep(static_cast<UINT>(-1)); }

void ControlMessages::Status(unsigned id, std::initializer_list<long> args) {
  detail::ShowStatusString(textOf(id, args, nullptr));
}

void ControlMessages::ClearStatus() { detail::ShowStatusString(""); }

int ControlMessages::Box(unsigned id, unsigned style) { return detail::ShowBoxText(MessageText(id, {}), style); }

void ControlMessages::WaitCursor(bool on) {
  CWinApp* app = AfxGetApp();
  if (!app) return;
  if (on) app->BeginWaitCursor();
  else app->EndWaitCursor();
}

void ControlMessages::StatusText(unsigned id, std::initializer_list<long> args, const std::string& text) {
  detail::ShowStatusString(textOf(id, args, &text));
}

void ControlMessages::Error(long code, unsigned fallbackId) { ShowCodeMessage(code, fallbackId); }

}  // namespace editor
