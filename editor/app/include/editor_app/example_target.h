// The view's editor control as the example search puts a pair into it: the
// insertion's calls over the control, the document marked modified by what
// it changes, its one undo step kept by the control's store, its warning
// through the editor's message output.
#pragma once
#include <string>

#include "dict_ui/exam_search.h"

namespace editor {

class ViewToolsHost;

class EditorExampleTarget : public dict::ExampleTarget {
 public:
  explicit EditorExampleTarget(ViewToolsHost* host) : host_(host) {}

  void ClearSelection() override;
  // Without a display layout the control reads as a selection over
  // sentences, so that the insertion is refused.
  int GetSelectionState() override;
  int GetCaretSentence() override;
  std::string GetText(int sentence, int side) override;
  void SetText(int sentence, int side, const std::string& text) override;
  void MoveCaret(int sentence, int position, int side) override;
  int GetSentenceStatus(int sentence) override;
  void SetSentenceStatus(int sentence, int status) override;
  int GetSentenceCount() override;
  int InsertSentence(int after, const std::string& source, const std::string& translation) override;
  void SaveUndo(int sentence, bool inserted) override;
  void Redraw(int row) override;
  void Warn(const char* text) override;
  void Beep() override;

 private:
  void modified(int sentence);
  ViewToolsHost* host_;
};

}  // namespace editor
