// The view's spell-check command over the editor control's English side;
// the check client's dialog selects and replaces error spans through the
// commands 32829 and 32830 while the check runs.
#include "editor_app/settings.h"
#include "textlib/sentencestore.h"
#include "vexa1je3.h"

namespace vexa {

namespace {

// A character counts as marked when either bit is set, since the mask is tested for any overlap.
constexpr std::uint16_t kPhraseBits = 0x400 | 0x800;

// Gives the spell checker the view's side 1 text. Sentence numbers pass straight through to the
// control, character positions start at 1, and the view pointer is borrowed.
class EditSpellTarget : public editor::SpellTarget {
 public:
  explicit EditSpellTarget(CBrindoView* view) : view_(view) {}
  HWND Window() override { return view_->m_hWnd; }
  int SentenceCount() override { return edit() ? edit()->GetSentenceCount() : 0; }
  void Caret(std::uint32_t* s, int* pos, int* side) override {
    if (edit()) edit()->GetCaret(s, pos, side);
  }
  std::string Translation(std::uint32_t s) override {
    char buf[2048] = {};
    if (edit()) edit()->GetText(s, buf, 1);
    return buf;
  }
  void SelectTranslation(std::uint32_t s, int from, int to) override {
    select(textlib::SelectionPoint{s, static_cast<std::uint16_t>(from), 1},
           textlib::SelectionPoint{s, static_cast<std::uint16_t>(to), 1});
  }
  // The end position lies one past the last character: a line of 5 characters is selected from 1
  // to 6.
  void SelectWholeTranslation(std::uint32_t s) override {
    if (edit()) SelectTranslation(s, 1, edit()->GetLineLength(s, 1) + 1);
  }
  void ClearSelection() override {
    if (!edit() || !edit()->Layout()) return;
    edit()->Layout()->ClearSelection();
    edit()->Redraw(1);
  }
  // Scans positions 1 to the line length and stops at the first marked character; an empty line
  // has none.
  bool HasPhraseMarks(std::uint32_t s) override {
    if (!edit()) return false;
    const int n = edit()->GetLineLength(s, 1);
    for (int pos = 1; pos <= n; ++pos)
      if (edit()->Store().GetCharAttr(static_cast<int>(s), pos, 1) & kPhraseBits) return true;
    return false;
  }
  void ReplaceTranslation(std::uint32_t s, int from, int count, const std::string& text) override {
    // The English side is single-byte text here: characters are bytes.
    std::string line = Translation(s);
    // Turns the 1-based position into a string offset. With "abcdef", from 3, count 2 and text
    // "X", the offset is 2 and the line becomes "abXef".
    const auto at = static_cast<std::size_t>(from > 0 ? from - 1 : 0);
    // An offset beyond the end would make replace throw, and a negative count would turn into a
    // huge size and swallow the rest of the line. An offset equal to the length passes and
    // appends.
    if (at > line.size() || count < 0) return;
    line.replace(at, static_cast<std::size_t>(count), text);
    edit()->SetText(s, line.c_str(), 1);
    edit()->Redraw(1);
    if (CDocument* doc = view_->GetDocument()) doc->SetModifiedFlag(TRUE);
  }

 private:
  CBilingualEdit* edit() const { return view_->Edit(); }
  void select(const textlib::SelectionPoint& a, const textlib::SelectionPoint& b) {
    if (!edit() || !edit()->Layout()) return;
    edit()->Layout()->SetSelection(a, b, 0);
    edit()->Redraw(1);
  }
  CBrindoView* view_;
};

}  // namespace

// Made on first use and kept, so the span commands work through the same target as the check
// itself.
editor::SpellTarget& CBrindoView::spellTarget() {
  if (!m_spellTarget) m_spellTarget = std::make_unique<EditSpellTarget>(this);
  return *m_spellTarget;
}

void CBrindoView::OnSpellCheck() {
  if (!m_pEdit) return;
  // Set only for the duration of Run; the early return above comes before it, so the flag is not
  // left standing.
  m_spellRunning = 1;
  m_spellCheck.Run(spellTarget(), editor::theSettings.m_spellKind);
  m_spellRunning = 0;
}

void CBrindoView::OnUpdateSpellCheck(CCmdUI* ui) {
  // Without a control side stays 0, which fails the test for side 1 below.
  std::uint32_t s = 0;
  int pos = 0, side = 0;
  if (m_pEdit) m_pEdit->GetCaret(&s, &pos, &side);
  ui->Enable(EnableIfIdle(nullptr) && m_pEdit && side == 1);
}

void CBrindoView::OnSpellSelectSpan() {
  if (m_pEdit) m_spellCheck.SelectSpan(spellTarget());
}

void CBrindoView::OnSpellReplaceSpan() {
  if (m_pEdit) m_spellCheck.ReplaceSpan(spellTarget());
}

}  // namespace vexa
