// The example insertion over the view's editor control.
#include "editor_app/example_target.h"

#include "editor_app/messages.h"
#include "editor_app/view_tools.h"

namespace editor {

namespace {
// Returned as the selection state when there is no control or no layout, so a caller then sees the
// same value as for kSelSentences.
constexpr int kNoLayoutState = textlib::kSelSentences;
}  // namespace

void EditorExampleTarget::ClearSelection() {
  if (textlib::WEdit* e = host_->Editor()) e->ClearSelection();
}

int EditorExampleTarget::GetSelectionState() {
  textlib::WEdit* e = host_->Editor();
  return e && e->Layout() ? e->GetSelectionState() : kNoLayoutState;
}

int EditorExampleTarget::GetCaretSentence() {
  std::uint32_t s = 0;
  int p = 0, d = 0;
  textlib::WEdit* e = host_->Editor();
  // Zero means that there is no caret sentence: either no control exists or GetCaret failed.
  if (!e || e->GetCaret(&s, &p, &d) < 0) return 0;
  return static_cast<int>(s);
}

std::string EditorExampleTarget::GetText(int sentence, int side) {
  textlib::WEdit* e = host_->Editor();
  return e ? EditorSideText(*e, static_cast<std::uint32_t>(sentence), side) : "";
}

void EditorExampleTarget::SetText(int sentence, int side, const std::string& text) {
  textlib::WEdit* e = host_->Editor();
  // A refused write, reported by a negative result, must not mark the sentence or the document as
  // changed.
  if (e && e->SetText(static_cast<std::uint32_t>(sentence), text.c_str(), side) >= 0) modified(sentence);
}

void EditorExampleTarget::MoveCaret(int sentence, int position, int side) {
  if (textlib::WEdit* e = host_->Editor()) e->MoveCaret(static_cast<std::uint32_t>(sentence), position, side);
}

int EditorExampleTarget::GetSentenceStatus(int sentence) {
  textlib::WEdit* e = host_->Editor();
  return e ? e->GetSentenceStatus(static_cast<std::uint32_t>(sentence)) : 0;
}

void EditorExampleTarget::SetSentenceStatus(int sentence, int status) {
  if (textlib::WEdit* e = host_->Editor())
    e->SetSentenceStatus(static_cast<std::uint32_t>(sentence), static_cast<std::uint16_t>(status));
}

int EditorExampleTarget::GetSentenceCount() {
  textlib::WEdit* e = host_->Editor();
  return e ? e->GetSentenceCount() : 0;
}

// Returns the number of the new sentence, -1 without a control, or the control's own negative
// code. With after = 3 the new sentence is 4, and it is sentence 4 that gets marked as modified.
int EditorExampleTarget::InsertSentence(int after, const std::string& source, const std::string& translation) {
  textlib::WEdit* e = host_->Editor();
  if (!e) return -1;
  const int r = e->InsertSentence(static_cast<std::uint32_t>(after), source.c_str(), translation.c_str());
  if (r < 0) return r;
  modified(after + 1);
  return after + 1;
}

void EditorExampleTarget::SaveUndo(int sentence, bool inserted) {
  if (textlib::WEdit* e = host_->Editor()) e->Store().SaveUndoForSentences(sentence, sentence, inserted ? 1 : 0);
}

void EditorExampleTarget::Redraw(int row) {
  if (textlib::WEdit* e = host_->Editor()) e->Redraw(row);
}

void EditorExampleTarget::Warn(const char* text) { MessageBoxWarningText<std::string>("%s", text); }

void EditorExampleTarget::Beep() { MessageBeep(static_cast<UINT>(-1)); }

// Marks both the sentence and the document as changed. It uses the control without a null test, so
// it may be called only after the caller has found one, as SetText and InsertSentence do.
void EditorExampleTarget::modified(int sentence) {
  host_->Editor()->SetModified(static_cast<std::uint32_t>(sentence));
  host_->SetDocumentModified();
}

}  // namespace editor
