// CBilingualEdit: the editor control of the main view. It refuses input
// while the view runs a translation (Escape then stops the run), forwards
// the view's editing and phrase commands, turns a click on a sentence number
// into the translate command and a double click on text into the
// correspondence display, and shows the phrase under the caret.
//
// The view is reached through BilingualOwner, so that the control knows the
// run state and the commands but not the view class.
#pragma once
#include <cstdint>

#include "textlib/control/wedit.h"

namespace textlib {

class BilingualOwner {
 public:
  virtual ~BilingualOwner() = default;
  // 0 idle; 1 or 2 a translation run; -1 a run being stopped; 3 a page translation.
  virtual int RunState() const = 0;
  virtual void SendCommand(unsigned id) = 0;
  virtual EditServer* Server() = 0;
};

// The view's commands the control sends.
enum BilingualCommand : unsigned {
  kCmdStopTranslation = 32774,
  kCmdCorrespondence = 32775,
  kCmdChooseTranslation = 32776,
  kCmdTranslate = 32787,
};

// Items of the context menu (resource menu 146, popup 0) and what disables them.
struct ContextMenuItem {
  unsigned id;
  bool enabled;
};

class CBilingualEdit : public WEdit {
 public:
  explicit CBilingualEdit(BilingualOwner* owner) : owner_(owner) {}

  bool Busy() const { return owner_ && owner_->RunState() != 0; }
  void OnSentenceNumberClick(std::uint32_t sentence) override;
  EditServer* GetServer() override { return owner_ ? owner_->Server() : nullptr; }
  // The old format cannot be converted here: nothing is inserted, 40225.
  int ImportOldFile(const char* path, std::uint32_t after);

  // The context menu's items as they are enabled for the caret and selection now.
  std::vector<ContextMenuItem> ContextMenuState();

  void OnChar(UINT c, UINT repeat, UINT flags);
  void OnKeyDown(UINT vk, UINT repeat, UINT flags);
  void OnLButtonDown(UINT keys, CPoint pt);
  void OnLButtonUp(UINT keys, CPoint pt);
  LRESULT OnVScrollMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnLButtonDblClkMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnRButtonDownMessage(WPARAM wParam, LPARAM lParam);

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  void ShowPhraseInfo();
  BilingualOwner* owner_;
};

// String numbers of this control.
enum BilingualMessageId : unsigned {
  kMsgKindFirst = 40040,   // 40040-40046: kinds 1-7
  kMsgKindAutomatic = 40047,
  kMsgPhraseTagInfo = 40048,
  kMsgPhraseInfo = 40049,
  kMsgOldFileFailed = 40225,
};

}  // namespace textlib
