// The control's selection as the view's commands read it, and select all.
#include "textlib/control/wedit.h"

namespace textlib {

std::uint16_t WEdit::GetSelectionState() const { return layout_ ? layout_->Selection().state : 0; }

int WEdit::GetSelectionKind() const {
  const std::uint16_t state = GetSelectionState();
  if (state == 0 || state == kSelWholeSentences) return 0;
  if (state & kSelSentences) return 2;
  if (state & kSelSource) return 3;
  return 1;
}

int WEdit::SelectAll(int kind) {
  if (!layout_) return -1;
  const int last = store_.GetCount();
  if (last < 1) return 0;
  const std::uint32_t ls = static_cast<std::uint32_t>(last);
  if (kind == 2) {
    layout_->SetSelection({1, 1, 0}, {ls, 1, 1}, 0);
  } else {
    const std::int16_t side = kind == 1 ? 1 : 0;
    const int len = store_.GetLineLength(last, side);
    if (last == 1 && len < 1) {
      // One empty line: nothing to select.
      layout_->ClearSelection();
    } else {
      // Within one line the end is the last character; across sentences
      // the end is a caret position behind it.
      const int endPos = last == 1 ? len : len + 1;
      layout_->SetSelection({1, 1, side}, {ls, static_cast<std::uint16_t>(endPos), side}, 0);
    }
  }
  Redraw(1);
  return 0;
}

}  // namespace textlib
