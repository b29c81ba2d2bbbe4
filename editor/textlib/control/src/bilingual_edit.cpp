#include "textlib/control/bilingual_edit.h"

#include <algorithm>

namespace textlib {

namespace {

constexpr unsigned kWmVScroll = 0x0115;
constexpr unsigned kWmLButtonDblClk = 0x0203;
constexpr unsigned kWmRButtonDown = 0x0204;
constexpr unsigned kVkEscape = 0x1B;
// Context-menu commands.
constexpr unsigned kCmdCut = 57635, kCmdCopy = 57634, kCmdPaste = 57637;
constexpr unsigned kCmdSetPhrase = 32779, kCmdSetNotTranslated = 32867, kCmdReleasePhrase = 32809;
constexpr unsigned kKindCommands[] = {32956, 32957, 32960, 32805, 32806, 32803};
constexpr unsigned kCmdLookUp = 32799, kCmdBilingualDictionaries = 32801;

CPoint PointOf(LPARAM lParam) {
  const auto v = static_cast<std::uintptr_t>(lParam);
  return CPoint(static_cast<short>(LOWORD(v)), static_cast<short>(HIWORD(v)));
}

}  // namespace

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

int CBilingualEdit::ImportOldFile(const char*, std::uint32_t) {
  messages_->Beep();
  messages_->Status(kMsgOldFileFailed);
  return -1;
}

void CBilingualEdit::OnChar(UINT c, UINT repeat, UINT flags) {
  if (Busy()) messages_->Beep();
  else WEdit::OnChar(c, repeat, flags);
}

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
  const int hit = HitTest(pt.x, pt.y, &s, &place);
  // A click inside a correspondence span chooses another translation there.
  if ((hit == 0 || hit == 1) && (l->Selection().state & kSelCorrespondence) && s == l->CorrespondenceSentence()) {
    const int p = (place + 1) / 2;
    for (int i = 0; i < l->CorrespondenceCount(hit); ++i) {
      const CharSpan sp = l->CorrespondenceSpan(hit, i);
      if (sp.start <= p && p <= sp.start + sp.extent) {
        l->SetCaret(s, 2 * p, hit);
        owner_->SendCommand(kCmdChooseTranslation);
        return;
      }
    }
  }
  WEdit::OnLButtonDown(keys, pt);
  if (hit == 0 || hit == 1) ShowPhraseInfo();
}

void CBilingualEdit::ShowPhraseInfo() {
  std::uint32_t s;
  int p, d;
  if (GetCaret(&s, &p, &d) < 0) return;
  CharCell cell;
  if (Store().GetCharCell(static_cast<int>(s), p, &cell, d) < 0 || !(cell.attribute & 0x400)) {
    messages_->ClearStatus();
    return;
  }
  const bool level2 = (cell.attribute & 0x800) && !(GetKeyState(VK_CONTROL) & 0x8000);
  const int kind = level2 ? (cell.user >> 8) & 0x7 : cell.user & 0x7;
  const unsigned kindText = kind >= 1 && kind <= 7 ? kMsgKindFirst + kind - 1 : kMsgKindAutomatic;
  // A tag phrase names its tag: its number is the source side's, which the
  // phrase table gives for a translation-side number.
  const bool tagged = (cell.attribute & (level2 ? 0x8000 : 0x4000)) != 0;
  int tag = tagged ? (level2 ? cell.user >> 11 : cell.user >> 3) & 0x1F : 0;
  if (tag > 0 && d == 1) tag = Phrases().GetSpanNumber(static_cast<int>(s), tag);
  char tagText[130] = "";
  if (tag > 0) Phrases().GetTagEntry(static_cast<int>(s), tag, tagText, sizeof tagText, nullptr, 0);
  if (tagText[0]) {
    messages_->StatusText(kMsgPhraseTagInfo, {level2 ? 2L : 1L, static_cast<long>(kindText)}, tagText);
    return;
  }
  messages_->Status(kMsgPhraseInfo, {level2 ? 2L : 1L, static_cast<long>(kindText)});
}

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
  const std::uint16_t state = sel.state & static_cast<std::uint16_t>(~kSelCorrespondence);
  const int p = (place + 1) / 2;
  const bool inside = (state == kSelSource || state == kSelTranslation) && sel.start.sentence == s &&
                      sel.start.side == hit && sel.start.pos <= p && p <= sel.end.pos + 1;
  if (!inside) MoveCaret(s, p, hit);
  return 0;
}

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
  const bool kinds = !none && d == 0 && inPhrase;
  std::vector<ContextMenuItem> items = {{kCmdCut, !none}, {kCmdCopy, !none}, {kCmdPaste, CanPaste()},
                                        {kCmdSetPhrase, inlineSource}, {kCmdSetNotTranslated, inlineSource}};
  for (unsigned id : kKindCommands) items.push_back({id, kinds});
  items.push_back({kCmdReleasePhrase, kinds});
  items.push_back({kCmdCorrespondence, !sentences});
  items.push_back({kCmdChooseTranslation, !sentences});
  items.push_back({kCmdLookUp, true});
  items.push_back({kCmdBilingualDictionaries, true});
  return items;
}

}  // namespace textlib
