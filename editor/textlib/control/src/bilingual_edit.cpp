/*
 * Handles user input for the two-sided text control and moves whole documents in and out of it.
 * Nearly every input handler asks Busy() first: while that holds, input is beeped at or dropped,
 * and Escape turns into a stop command. Otherwise an event goes to the WEdit base class or becomes
 * a command for owner_. Mouse handlers turn a point into sentence, place and side with HitTest,
 * then compare it with the selection and correspondence spans kept in the DisplayLayout. The
 * document methods convert, read or join sentences, and after a read that leaves nothing they
 * restore one empty sentence and refill the rows.
 */
#include "textlib/control/bilingual_edit.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>

#include "textlib/sjis.h"

namespace textlib {

namespace {

constexpr unsigned kWmVScroll = 0x0115;
constexpr unsigned kWmLButtonDblClk = 0x0203;
constexpr unsigned kWmRButtonDown = 0x0204;
constexpr unsigned kVkEscape = 0x1B;
constexpr unsigned kWmHScroll = 0x0114;
constexpr unsigned kWmRButtonUp = 0x0205;
constexpr UINT kTpmRightButton = 0x2;   // the menu follows the right button
// Context-menu commands.
constexpr unsigned kCmdCut = 57635, kCmdCopy = 57634, kCmdPaste = 57637;
constexpr unsigned kCmdSetPhrase = 32779, kCmdSetNotTranslated = 32867, kCmdReleasePhrase = 32809;
// ContextMenuState gives these commands one shared enabled state, so a new kind command added here
// follows the same condition. It also has to be in kForwardedCommands to reach the view.
constexpr unsigned kKindCommands[] = {32956, 32957, 32960, 32805, 32806, 32803};
constexpr unsigned kCmdLookUp = 32799, kCmdBilingualDictionaries = 32801;
// Commands the control hands to the view.
constexpr unsigned kForwardedCommands[] = {kCmdCopy, kCmdCut, kCmdPaste, kCmdSetPhrase, kCmdSetNotTranslated,
                                           32956, 32957, 32960, 32805, 32806, 32958, 32959, 32803,
                                           kCmdReleasePhrase, kCmdCorrespondence, kCmdChooseTranslation,
                                           kCmdLookUp, kCmdBilingualDictionaries};

// The casts to short keep the sign, because mouse coordinates can be negative. A low word of 5 and
// a high word of 0xFFFF give (5, -1), not (5, 65535).
CPoint PointOf(LPARAM lParam) {
  const auto v = static_cast<std::uintptr_t>(lParam);
  return CPoint(static_cast<short>(LOWORD(v)), static_cast<short>(HIWORD(v)));
}

}  // namespace

// WM_HSCROLL and WM_RBUTTONUP have no entry here, because WindowProc deals with them before it
// passes a message to the base class.
BEGIN_MESSAGE_MAP(CBilingualEdit, WEdit)
  ON_WM_CHAR()
  ON_WM_KEYDOWN()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_MESSAGE(kWmVScroll, OnVScrollMessage)
  ON_MESSAGE(kWmLButtonDblClk, OnLButtonDblClkMessage)
  ON_MESSAGE(kWmRButtonDown, OnRButtonDownMessage)
END_MESSAGE_MAP()

void CBilingualEdit::OnSentenceNumberClick(std::uint32_t) {
  if (Busy()) messages_->Beep();
  else owner_->SendCommand(kCmdTranslate);
}

// Works in two stages: the server converts the old file into a temporary one, then
// InsertBilingualText reads that. Returns the insert's result, or -1 when the conversion failed.
int CBilingualEdit::ImportOldFile(const char* path, std::uint32_t after) {
  EditServer* server = GetServer();
  // Starting at -1 sends a missing server or a null path down the same failure branch as a failed
  // conversion.
  long r = -1;
  std::string converted;
  if (server && path) {
    char name[16];
    // The remainder limits the number to five digits, so client id 1234567 gives "$ej34567", which
    // fits the buffer with room to spare.
    std::snprintf(name, sizeof name, "$ej%05ld", server->GetClientId() % 100000);
    converted = WorkFolderFile(name);
    messages_->WaitCursor(true);
    WEdit::BeginUpdate();
    r = server->EdtToText(path, converted.c_str());
    WEdit::EndUpdate();
    messages_->WaitCursor(false);
  }
  if (r == 0) {
    // The server wrote the old file's pairs as bilingual text.
    const int n = InsertBilingualText(-1, converted.c_str(), after, 1);
    // The temporary file goes whatever the insert returned, so n can be passed on as it is.
    std::remove(converted.c_str());
    return n;
  }
  // The name is still empty when the conversion was never tried. Otherwise a failed conversion may
  // have left a partial file, which is deleted here.
  if (!converted.empty()) std::remove(converted.c_str());
  messages_->Beep();
  messages_->Status(kMsgOldFileFailed);
  return -1;
}

void CBilingualEdit::OnChar(UINT c, UINT repeat, UINT flags) {
  if (Busy()) messages_->Beep();
  else WEdit::OnChar(c, repeat, flags);
}

// While busy, keys other than Escape are dropped without a beep; the beep for typed characters
// comes from OnChar.
void CBilingualEdit::OnKeyDown(UINT vk, UINT repeat, UINT flags) {
  if (!Busy()) WEdit::OnKeyDown(vk, repeat, flags);
  else if (vk == kVkEscape) owner_->SendCommand(kCmdStopTranslation);
}

LRESULT CBilingualEdit::OnVScrollMessage(WPARAM wParam, LPARAM lParam) {
  return Busy() ? 0 : WEdit::OnVScrollMessage(wParam, lParam);
}

void CBilingualEdit::OnLButtonUp(UINT keys, CPoint pt) {
  if (!Busy()) WEdit::OnLButtonUp(keys, pt);
}

void CBilingualEdit::OnLButtonDown(UINT keys, CPoint pt) {
  if (Busy()) {
    messages_->Beep();
    return;
  }
  DisplayLayout* l = Layout();
  if (!l) return;
  std::uint32_t s = 0;
  int place = 0;
  // A hit of 0 is the source side and 1 the translation side, so the value doubles as the side
  // argument below. Other results mean the click was not on text.
  const int hit = HitTest(pt.x, pt.y, &s, &place);
  // A click inside a correspondence span chooses another translation there.
  if ((hit == 0 || hit == 1) && (l->Selection().state & kSelCorrespondence) && s == l->CorrespondenceSentence()) {
    // Each character owns two places, 2p - 1 and 2p. Places 5 and 6 both give character 3, and
    // SetCaret below turns p back into place 2p.
    const int p = (place + 1) / 2;
    for (int i = 0; i < l->CorrespondenceCount(hit); ++i) {
      const CharSpan sp = l->CorrespondenceSpan(hit, i);
      // The extent is last minus first, so both ends belong to the span: start 3 with extent 2
      // covers characters 3, 4 and 5.
      if (sp.start <= p && p <= sp.start + sp.extent) {
        l->SetCaret(s, 2 * p, hit);
        owner_->SendCommand(kCmdChooseTranslation);
        // Leaving here keeps the base handler from treating the press as an ordinary click after
        // the command has gone out.
        return;
      }
    }
  }
  // The base class handles the press first, since ShowPhraseInfo reads the caret and not the click
  // position.
  WEdit::OnLButtonDown(keys, pt);
  if (hit == 0 || hit == 1) ShowPhraseInfo();
}

// Reports the phrase under the caret in the status line. A character without the 0x400 bit belongs
// to no phrase and clears the line, while a failed GetCaret leaves the old text standing.
void CBilingualEdit::ShowPhraseInfo() {
  std::uint32_t s;
  int p, d;
  if (GetCaret(&s, &p, &d) < 0) return;
  CharCell cell;
  if (Store().GetCharCell(static_cast<int>(s), p, &cell, d) < 0 || !(cell.attribute & 0x400)) {
    messages_->ClearStatus();
    return;
  }
  // Holding Ctrl shows the level 1 phrase even where the character also has a level 2 one.
  const bool level2 = (cell.attribute & 0x800) && !(GetKeyState(VK_CONTROL) & 0x8000);
  // The low three bits hold the level 1 kind and bits 8 to 10 the level 2 kind. A user value of
  // 0x0305 therefore means kind 5 at level 1 and kind 3 at level 2.
  const int kind = level2 ? (cell.user >> 8) & 0x7 : cell.user & 0x7;
  // Kind 0 is the automatic one. Kinds 1 to 7 need seven consecutive message ids, so kind 3 gives
  // kMsgKindFirst + 2.
  const unsigned kindText = kind >= 1 && kind <= 7 ? kMsgKindFirst + kind - 1 : kMsgKindAutomatic;
  // A phrase made of an HTML tag names it; on the translation side the
  // character carries the phrase's place, which gives the source's number.
  int tag = level2 ? ((cell.attribute & 0x8000) ? (cell.user >> 11) & 31 : 0)
                   : ((cell.attribute & 0x4000) ? (cell.user >> 3) & 31 : 0);
  if (tag > 0 && d == 1) tag = Phrases().GetSpanNumber(static_cast<int>(s), tag);
  const char* tagText = tag > 0 ? Phrases().GetTagText(static_cast<int>(s), tag) : nullptr;
  if (tagText && *tagText) {
    // The first character of the tag text is skipped; the test above guarantees that there is one.
    messages_->StatusText(kMsgPhraseInfoWithTag, {level2 ? 2L : 1L, static_cast<long>(kindText)}, tagText + 1);
    return;
  }
  messages_->Status(kMsgPhraseInfo, {level2 ? 2L : 1L, static_cast<long>(kindText)});
}

// Windows sends an ordinary press before the double click, so OnLButtonDown has already run for
// the same spot when this command is sent.
LRESULT CBilingualEdit::OnLButtonDblClkMessage(WPARAM, LPARAM lParam) {
  if (Busy()) {
    messages_->Beep();
    return 0;
  }
  const CPoint pt = PointOf(lParam);
  std::uint32_t s = 0;
  int place = 0;
  const int hit = HitTest(pt.x, pt.y, &s, &place);
  if (hit == 0 || hit == 1) owner_->SendCommand(kCmdCorrespondence);
  return 0;
}

// Prepares the caret for the menu that WindowProc opens when the button is released. A click
// inside an in-line selection leaves the caret alone, so the menu still applies to that selection.
LRESULT CBilingualEdit::OnRButtonDownMessage(WPARAM, LPARAM lParam) {
  if (Busy()) {
    messages_->Beep();
    return 0;
  }
  DisplayLayout* l = Layout();
  if (!l) return 0;
  const CPoint pt = PointOf(lParam);
  std::uint32_t s = 0;
  int place = 0;
  const int hit = HitTest(pt.x, pt.y, &s, &place);
  if (hit != 0 && hit != 1) return 0;
  const SelectionRecord& sel = l->Selection();
  // The correspondence bit can be set on top of a selection kind and would defeat the exact
  // comparisons below.
  const std::uint16_t state = sel.state & static_cast<std::uint16_t>(~kSelCorrespondence);
  const int p = (place + 1) / 2;
  // SetSelection stores in-line ends in ascending order, so one range test is enough. One position
  // past the end still counts: a selection from 3 to 5 accepts 3 to 6.
  const bool inside = (state == kSelSource || state == kSelTranslation) && sel.start.sentence == s &&
                      sel.start.side == hit && sel.start.pos <= p && p <= sel.end.pos + 1;
  if (!inside) MoveCaret(s, p, hit);
  return 0;
}

// Computes the state without touching a menu; PrepareContextMenu applies it. With no layout the
// selection counts as empty.
std::vector<ContextMenuItem> CBilingualEdit::ContextMenuState() {
  DisplayLayout* l = Layout();
  const std::uint16_t state = l ? l->Selection().state & static_cast<std::uint16_t>(~kSelCorrespondence) : 0;
  // Selection kinds: 0 none, 2 sentences, 3 in-line on the source side.
  const bool none = state == 0;
  const bool sentences = state == kSelWholeSentences || (state & kSelSentences);
  const bool inlineSource = state == kSelSource;
  std::uint32_t s = 0;
  int p = 0, d = 0;
  GetCaret(&s, &p, &d);
  CharCell cell;
  const bool inPhrase = Store().GetCharCell(static_cast<int>(s), p, &cell, d) >= 0 && (cell.attribute & 0x400);
  // The kind commands and the release need three things at once: a selection, a caret on the
  // source side and a phrase under that caret.
  const bool kinds = !none && d == 0 && inPhrase;
  std::vector<ContextMenuItem> items = {{kCmdCut, !none}, {kCmdCopy, !none}, {kCmdPaste, CanPaste()},
                                        {kCmdSetPhrase, inlineSource}, {kCmdSetNotTranslated, inlineSource}};
  for (unsigned id : kKindCommands) items.push_back({id, kinds});
  items.push_back({kCmdReleasePhrase, kinds});
  // Unlike cut and copy, the two correspondence commands stay enabled with no selection and are
  // greyed just for selections of sentences.
  items.push_back({kCmdCorrespondence, !sentences});
  items.push_back({kCmdChooseTranslation, !sentences});
  items.push_back({kCmdLookUp, true});
  items.push_back({kCmdBilingualDictionaries, true});
  return items;
}

// ---- context menu and the view's commands ----

void CBilingualEdit::PrepareContextMenu(CMenu* popup) {
  // Items are addressed by command id, so their order in the menu resource does not matter.
  for (const ContextMenuItem& item : ContextMenuState())
    popup->EnableMenuItem(item.id, MF_BYCOMMAND | (item.enabled ? MF_ENABLED : MF_GRAYED));
}

void CBilingualEdit::ShowContextMenu(CPoint screen) {
  CMenu menu;
  if (!menu.LoadMenu(kContextMenuId)) return;
  // TrackPopupMenu needs a popup and not the menu bar that holds it, hence the first submenu.
  // Passing this as the window brings the chosen command to OnCommand.
  CMenu* popup = menu.GetSubMenu(0);
  if (!popup) return;
  PrepareContextMenu(popup);
  popup->TrackPopupMenu(kTpmRightButton, screen.x, screen.y, this);
}

LRESULT CBilingualEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kWmHScroll && Busy()) {
    messages_->Beep();
    return 0;
  }
  // The release is consumed here in every case. Passed on, the default window procedure would
  // answer it with WM_CONTEXTMENU.
  if (message == kWmRButtonUp) {
    if (Busy()) {
      messages_->Beep();
      return 0;
    }
    CPoint pt = PointOf(lParam);
    std::uint32_t s = 0;
    int place = 0;
    const int hit = HitTest(pt.x, pt.y, &s, &place);
    if (hit == 0 || hit == 1) {
      // HitTest works in client coordinates, but the popup is placed in screen coordinates, so the
      // conversion has to follow the hit test.
      ClientToScreen(m_hWnd, &pt);
      ShowContextMenu(pt);
    }
    return 0;
  }
  return WEdit::WindowProc(message, wParam, lParam);
}

BOOL CBilingualEdit::OnCommand(WPARAM wParam, LPARAM lParam) {
  const auto id = static_cast<unsigned>(LOWORD(static_cast<std::uintptr_t>(wParam)));
  // Without an owner, or for an id outside the list, the command takes the base class route. TRUE
  // marks it as handled.
  if (owner_ && std::find(std::begin(kForwardedCommands), std::end(kForwardedCommands), id) != std::end(kForwardedCommands)) {
    owner_->SendCommand(id);
    return TRUE;
  }
  return WEdit::OnCommand(wParam, lParam);
}

// ---- documents ----

int CBilingualEdit::SaveDocument(const char* path, int first, int last) {
  // The qualified name picks the free function; unqualified, the call would find this member. The
  // two readers below do the same.
  return textlib::SaveDocument(*this, path, first, last);
}

int CBilingualEdit::ReadTranslationFile(const char* path, std::uint32_t after, int lock) {
  const int n = textlib::ReadTranslationFile(*this, path, static_cast<int>(after), lock);
  KeepASentence();
  return n;
}

int CBilingualEdit::ReadBilingualTextFile(const char* path, std::uint32_t after) {
  const int n = textlib::ReadBilingualTextFile(*this, path, static_cast<int>(after));
  KeepASentence();
  return n;
}

void CBilingualEdit::KeepASentence() {
  // The readers take the empty sentence away before the file opens; a file
  // that gave nothing must not leave the document without one.
  if (GetSentenceCount() > 0) return;
  // Null texts make an empty pair, and Repaint then brings the caret and rows back in line with
  // the store.
  WEdit::Store().InsertPair(0, nullptr, nullptr, nullptr, 0, 0);
  Repaint();
}

// Joins the sentences of one paragraph on the given side. *sentence goes in as the first one and
// comes back as the last one used, so a caller continues at *sentence + 1. Returns -1 when the
// start lies outside 1 to last.
int CBilingualEdit::GetParagraphText(int side, std::uint32_t* sentence, std::uint32_t last, std::string* out,
                                     unsigned* flags, int blankBeforeS) {
  out->clear();
  *flags = 0;
  const auto count = static_cast<std::uint32_t>(GetSentenceCount());
  last = std::min(last, count);
  std::uint32_t s = *sentence;
  if (s < 1 || s > last) return -1;
  WorkStore* work = Work();
  const bool html = GetHtmlFlag() && work;
  TextBuf piece{};
  // The store's pieces are appended just when the call returned 2. One buffer serves all of them
  // and is freed once at the end.
  auto appendStored = [&](int got) {
    if (got == 2) out->append(piece.data, piece.length);
  };
  if (html && s == 1) appendStored(WorkStoreGetHead(work, &piece));
  auto bothEmpty = [&](std::uint32_t n) { return GetLineLength(n, 0) < 1 && GetLineLength(n, 1) < 1; };
  const int paragraph = SentenceParagraph(s);
  // A sentence that belongs to no paragraph is exported alone, with a line break standing in when
  // both sides are empty.
  if (paragraph == kNoParagraph || paragraph == -1) {
    *out += bothEmpty(s) ? std::string("\n") : TaggedText(s, side);
  } else {
    if (html) appendStored(WorkStoreGetParagraph(work, paragraph, &piece));
    const int kind = owner_ ? owner_->OpenedFileKind() : 0;
    const bool emptyAsLine = kind == 0 || kind == 2 || kind == 5;
    for (std::uint32_t n = s;; ++n) {
      const std::uint16_t status = GetSentenceStatus(n);
      if (n == s && (status & kParagraphStart)) *flags |= kParagraphStart;
      if (status & kParagraphListItem) *flags |= kParagraphListItem;
      // A sentence with the 0x80 bit gets a tab or space in front, even as the first one. Others
      // are parted by one space, except after a double-byte character, where none is added.
      if (status & 0x80) *out += blankBeforeS ? " " : "\t";
      else if (n > s && !out->empty() && !EndsWithDbcsChar(out->c_str())) *out += " ";
      *out += bothEmpty(n) && emptyAsLine ? std::string("\n") : TaggedText(n, side);
      s = n;
      // A title closes its paragraph at once, even if the next sentence has the same paragraph
      // number.
      if (status & kParagraphTitle) {
        *flags |= kParagraphTitle;
        break;
      }
      if (n + 1 > last) break;
      const int next = SentenceParagraph(n + 1);
      // A following sentence without a paragraph is absorbed, unless its status starts a paragraph
      // or list item. With paragraphs 4, none, 4, 5 the first call takes three sentences and
      // returns with *sentence at 3.
      if ((next != paragraph && next != kNoParagraph) || (GetSentenceStatus(n + 1) & (kParagraphListItem | kParagraphStart)))
        break;
    }
  }
  if (html && s == count) appendStored(WorkStoreGetTail(work, &piece));
  TextBufFree(&piece);
  *sentence = s;
  return 0;
}

int CBilingualEdit::ExportText(const char* path, int side, int first, int last) {
  // HTML export covers the whole document; first and last are not passed on.
  if (GetHtmlFlag()) return ExportHtml(path, side);
  const auto count = static_cast<std::uint32_t>(GetSentenceCount());
  // A negative last becomes 0 and one beyond the end becomes the count. For 10 sentences, first 0
  // and last 99 export 1 to 10.
  const std::uint32_t to = std::min(static_cast<std::uint32_t>(std::max(last, 0)), count);
  std::string out, paragraph;
  for (std::uint32_t s = first <= 0 ? 1 : static_cast<std::uint32_t>(first); s <= to; ++s) {
    unsigned flags = 0;
    // The call moves s to the paragraph's last sentence, so the loop's ++s lands on the start of
    // the next paragraph.
    if (GetParagraphText(side, &s, to, &paragraph, &flags, 0) < 0) break;
    if (flags & (kParagraphStart | kParagraphTitle)) out += "\n" + paragraph + "\n";
    else if (flags & kParagraphListItem) out += "\t" + paragraph + "\n";
    else out += paragraph + "\n";
  }
  out += "\n";
  return WriteExport(path, out, kMsgTextSaved, kMsgTextSaveFailed);
}

void CBilingualEdit::ShowStatus(unsigned id, long value) {
  // Zero means that the message takes no value, so a count of 0 cannot be shown through this
  // method.
  if (value) messages_->Status(id, {value});
  else messages_->Status(id);
}

void CBilingualEdit::Repaint() {
  DisplayLayout* l = Layout();
  if (!l) return;
  // A reader may have taken the caret's sentence away with the empty one.
  const CaretRecord c = l->Caret();
  // At least 1, because std::clamp below needs an upper bound that is not under the lower one.
  const auto count = static_cast<std::uint32_t>(std::max(GetSentenceCount(), 1));
  if (c.sentence < 1 || c.sentence > count) l->SetCaret(1, 2, 0);
  l->ResetWrapTable();
  // The sentence at the top stays there if it still exists, shown from its first sub-line. An
  // empty top row reports 0, which the clamp turns into 1.
  l->FillRows(std::clamp<std::uint32_t>(l->GetRowSentence(1), 1, count), 1);
  Redraw(1);
}

}  // namespace textlib
