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
#include "textlib/document.h"

namespace textlib {

class BilingualOwner {
 public:
  virtual ~BilingualOwner() = default;
  // 0 idle; 1 or 2 a translation run; -1 a run being stopped; 3 a page translation.
  virtual int RunState() const = 0;
  virtual void SendCommand(unsigned id) = 0;
  virtual EditServer* Server() = 0;
  // The settings blocks a document carries (null: saved empty, skipped on reading).
  virtual DocumentSettings* Settings() { return nullptr; }
  // The kind of file the document was last opened from (0 by extension,
  // 2 bilingual text, 3 plain text, 4 HTML, 5 .jdt, 10 document ...).
  virtual int OpenedFileKind() const { return 0; }
};

// Flags of a paragraph's text (GetParagraphText).
constexpr unsigned kParagraphStart = 0x10;
constexpr unsigned kParagraphTitle = 0x20;
constexpr unsigned kParagraphListItem = 0x40;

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

class CBilingualEdit : public WEdit, public DocumentHost {
 public:
  explicit CBilingualEdit(BilingualOwner* owner) : owner_(owner) {}

  bool Busy() const { return owner_ && owner_->RunState() != 0; }
  void OnSentenceNumberClick(std::uint32_t sentence) override;
  EditServer* GetServer() override { return owner_ ? owner_->Server() : nullptr; }
  // An old-format file, converted by the server into a bilingual text
  // file beside the work files and inserted with its translated pairs
  // locked: the sentences inserted; -1 and 40225 when it cannot be.
  int ImportOldFile(const char* path, std::uint32_t after);

  // The context menu's items as they are enabled for the caret and selection now.
  std::vector<ContextMenuItem> ContextMenuState();

  // ---- documents ----
  // Saves sentences min(first, last) to last as a translation document: 0
  // or the error code (the old file stays). Reads a translation document
  // (lock 1: ".jdk", translated sentences locked, no information kept) or a
  // bilingual text file after sentence `after`: the sentences read.
  int SaveDocument(const char* path, int first, int last);
  int ReadTranslationFile(const char* path, std::uint32_t after, int lock);
  int ReadBilingualTextFile(const char* path, std::uint32_t after);
  // Text export paragraph by paragraph (an HTML document as HTML).
  int ExportText(const char* path, int side, int first, int last) override;
  // The text of one side of the paragraph that sentence *sentence starts,
  // up to sentence last, into out: sentences joined by a blank (none after
  // a double-byte ending), a blank (blankBeforeS) or a tab before a sentence
  // that followed a gap; an HTML document's head before sentence 1 and its
  // tail after the last. *sentence becomes the paragraph's last sentence;
  // flags get kParagraph... bits. 0, or negative for a bad sentence.
  int GetParagraphText(int side, std::uint32_t* sentence, std::uint32_t last, std::string* out, unsigned* flags,
                       int blankBeforeS);

  // DocumentHost: the control's store and tables, its messages, wait
  // cursor, update lock and repaint.
  SentenceStore& Store() override { return WEdit::Store(); }
  PhraseTable& Phrases() override { return WEdit::Phrases(); }
  DocumentSettings* Settings() override { return owner_ ? owner_->Settings() : nullptr; }
  int HtmlFlag() const override { return GetHtmlFlag(); }
  void SetHtmlFlag(int flag) override { SetHtmlFlagValue(flag); }
  bool IsEmpty() override { return WEdit::IsEmpty(); }
  void Beep() override { messages_->Beep(); }
  void ShowStatus(unsigned id, long value) override;
  void ShowWarning(unsigned id) override { messages_->Box(id, 0x30); }
  void ShowError(long code, unsigned fallbackId) override { messages_->Error(code, fallbackId); }
  void BeginWait() override { messages_->WaitCursor(true); }
  void EndWait() override { messages_->WaitCursor(false); }
  void BeginUpdate() override { WEdit::BeginUpdate(); }
  void EndUpdate() override { WEdit::EndUpdate(); }
  void Repaint() override;

  void OnChar(UINT c, UINT repeat, UINT flags);
  void OnKeyDown(UINT vk, UINT repeat, UINT flags);
  void OnLButtonDown(UINT keys, CPoint pt);
  void OnLButtonUp(UINT keys, CPoint pt);
  LRESULT OnVScrollMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnLButtonDblClkMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnRButtonDownMessage(WPARAM wParam, LPARAM lParam);

  // ---- context menu and the view's commands ----
  // Menu 146's popup 0 with its items enabled as ContextMenuState says, at
  // a screen point; a chosen command goes to the view.
  static constexpr unsigned kContextMenuId = 146;
  void ShowContextMenu(CPoint screen);
  void PrepareContextMenu(CMenu* popup);
  // While the view is busy horizontal scrolling and the right button's
  // release beep; a right button released on text opens the menu.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // The editing, phrase and dictionary commands are the view's.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  void ShowPhraseInfo();
  void KeepASentence();
  BilingualOwner* owner_;
};

// String numbers of this control.
enum BilingualMessageId : unsigned {
  kMsgKindFirst = 40040,   // 40040-40046: kinds 1-7
  kMsgKindAutomatic = 40047,
  kMsgPhraseInfo = 40049,
  kMsgPhraseInfoWithTag = 40048,
  kMsgOldFileFailed = 40225,
};

}  // namespace textlib
