// Phrase marks, phrase kinds and the translation lock on the editor control.
#include "editor_app/phrase_commands.h"

#include <algorithm>

#include "editor_app/messages.h"
#include "platform/ui/winuser.h"

namespace editor {

namespace {

using textlib::SentenceStore;
using textlib::WEdit;

constexpr std::uint16_t kStatusPhraseChanged = 0x6;  // changed, not yet translated since
constexpr std::uint16_t kLevelBits = kAttrPhrase1 | kAttrPhrase2;

// The sentence in hand and the update bracket around it: a refusal beeps
// and shows its message, success ends as every phrase change does.
class PhraseEdit {
 public:
  explicit PhraseEdit(WEdit& e) : e_(e), st_(e.Store()) {
    e_.BeginUpdate();
    st_.CommitLine();
  }
  ~PhraseEdit() { e_.EndUpdate(); }
  PhraseEdit(const PhraseEdit&) = delete;
  PhraseEdit& operator=(const PhraseEdit&) = delete;

  // The message number is the return value, so callers can tell a refusal from the 0 of Done and
  // the -1 returned when there is nothing to work on.
  int Refuse(unsigned id) {
    MessageBeep(static_cast<UINT>(-1));
    ShowStatusMessage(id);
    return static_cast<int>(id);
  }
  int Done(std::uint32_t n) {
    const int s = static_cast<int>(n);
    st_.SetUndoState(textlib::kUndoTyping);
    st_.SetSentenceStatus(s, static_cast<std::uint16_t>(st_.GetSentenceStatus(s) | kStatusPhraseChanged));
    st_.ResetLineMarks(s, 1);
    e_.SetModified(n);
    // The layout must exist, which the public commands test before a PhraseEdit is built. The
    // cleared selection is also what lets AtCaret succeed in a command that follows.
    e_.Layout()->ClearSelection();
    return 0;
  }
  std::uint16_t Attr(int pos) const { return st_.GetCharAttr(n_, pos, 0); }
  std::uint16_t User(int pos) const { return st_.GetCharUserWord(n_, pos, 0); }
  void Put(int pos, std::uint16_t attr, std::uint16_t user) {
    st_.SetCharAttr(n_, pos, attr, 0);
    st_.SetCharUserWord(n_, pos, user, 0);
  }
  bool IsSeparator(int pos) const {
    textlib::CharCell c;
    return st_.GetCharCell(n_, pos, &c, 0) >= 0 && c.code == kSeparatorCode;
  }
  // The caret's character on the source side with nothing selected: its
  // sentence and position, false when there is none.
  bool AtCaret(int* pos, int* len) {
    std::uint32_t s = 0;
    int p = 0, side = 0;
    if (e_.GetSelectionState() != 0 || e_.GetCaret(&s, &p, &side) < 0 || side != 0) return false;
    // The attribute and cell helpers work on n_, so it must be set before they are used; specify,
    // which starts from a selection, sets it itself.
    n_ = static_cast<int>(s);
    *len = e_.GetLineLength(s, 0);
    *pos = p;
    // Positions run from 1 to the line length; a caret past the last character has no character to
    // act on.
    return *len >= 1 && p >= 1 && p <= *len;
  }
  // Bounds of the phrase of that level around pos.
  void Bounds(int pos, int level, int len, int* a, int* b) const {
    const std::uint16_t own = Attr(pos) & kLevelBits;
    // At level 2 the run has the same level bits as pos; at level 1 it takes in nested level-2
    // characters, because these carry kAttrPhrase1 as well.
    auto same = [&](int i) { return level == 2 ? (Attr(i) & kLevelBits) == own : (Attr(i) & kAttrPhrase1) != 0; };
    *a = *b = pos;
    while (*a > 1 && same(*a - 1)) --*a;
    while (*b < len && same(*b + 1)) ++*b;
  }
  WEdit& Edit() { return e_; }
  SentenceStore& Store() { return st_; }
  int n_ = 0;

 private:
  WEdit& e_;
  SentenceStore& st_;
};

// The phrase just made: its first position that belongs to its own level.
struct Made {
  std::uint32_t sentence = 0;
  int first = 0;
};

int specify(WEdit& e, Made* made) {
  PhraseEdit pe(e);
  const textlib::SelectionRecord& sel = e.Layout()->Selection();
  if (e.GetSelectionKind() != 3 || sel.start.side != 0 || sel.end.side != 0 || sel.start.sentence != sel.end.sentence)
    return pe.Refuse(kMsgPhraseFailed);
  const std::uint32_t n = sel.start.sentence;
  pe.n_ = static_cast<int>(n);
  int len = e.GetLineLength(n, 0);
  if (len < 1) return pe.Refuse(kMsgPhraseFailed);
  // The selection may run backwards and past the end: from 8 to 5 in a line of 6 gives a = 5 and b
  // = 6.
  int a = std::clamp<int>(std::min(sel.start.pos, sel.end.pos), 1, len);
  int b = std::clamp<int>(std::max(sel.start.pos, sel.end.pos), a, len);
  const int range = b - a + 1;
  int c1 = 0, c2 = 0;
  for (int i = a; i <= b; ++i) {
    const std::uint16_t at = pe.Attr(i);
    if (at & kAttrPhrase2) return pe.Refuse(kMsgPhraseHasLevel2);
    if (at & kAttrPhrase1) ++c1;
    if (at & (kAttrNoTranslate1 | kAttrNoTranslate2)) ++c2;
  }
  if (c2 == range) return pe.Refuse(kMsgPhraseInNoTranslate);
  auto inPhrase = [&](int i) { return (pe.Attr(i) & kAttrPhrase1) != 0; };
  // A mixed range may hold whole level-1 phrases but not cut one. With a phrase at 3 to 6, the
  // range 5 to 8 is refused because 4 and 5 both belong to it, while 2 to 8 nests it.
  if (c1 > 0 && c1 < range)
    if ((a > 1 && inPhrase(a) && inPhrase(a - 1)) || (b < len && inPhrase(b) && inPhrase(b + 1)))
      return pe.Refuse(kMsgPhraseCrossesLevel1);
  const bool inside = c1 == range;
  // At least one character of the outer phrase must remain outside the new one, so a range equal
  // to the whole phrase is refused.
  if (inside && !(a > 1 && inPhrase(a - 1)) && !(b < len && inPhrase(b + 1))) return pe.Refuse(kMsgPhraseAllLevel2);
  if (a > 1) {
    // The separator takes the first character's words, so that inside a
    // level-1 phrase it belongs to that phrase. A range that begins with an
    // old level-1 phrase nests it: the separator stays outside every phrase,
    // else it would join the new phrase's left edge and be left behind as a
    // blank when the phrase is released.
    textlib::CharCell sep{kSeparatorFlags, kSeparatorCode, pe.Attr(a), pe.User(a)};
    if (!inside && (sep.attribute & kAttrPhrase1)) sep.attribute = textlib::kDefaultAttr, sep.user = 0;
    // The separator is inserted before any attribute changes, so a full line is refused with the
    // phrase marks untouched. It takes position a, and a range of 5 to 7 becomes 6 to 8.
    if (pe.Store().InsertCharCell(pe.n_, a - 1, sep, 0) < 0) return pe.Refuse(kMsgPhraseLineFull);
    ++a, ++b, ++len;
    b = std::min(b, len);
    a = std::min(a, b);
    e.Layout()->RefillFrom(n);
    e.MoveCaret(n, a, 0);
  }
  int first = 0;
  for (int i = a; i <= b; ++i) {
    std::uint16_t at = pe.Attr(i), user = pe.User(i);
    if (at & kAttrPhrase1) {
      at |= kAttrPhrase2;
      if (inside) {
        // The low byte of the user word belongs to level 1 and the high byte to level 2. The outer
        // phrase keeps its byte and the new level starts at 0.
        user &= 0xFF;
      } else {
        // An old level-1 phrase nested into the new one keeps its kind.
        if (at & kAttrNoTranslate1) at = static_cast<std::uint16_t>((at & ~kAttrNoTranslate1) | kAttrNoTranslate2);
        if (at & kAttrTag1) at = static_cast<std::uint16_t>((at & ~kAttrTag1) | kAttrTag2);
        // The old phrase's byte moves up with it, so 0x0023 becomes 0x2300 and the new outer
        // phrase starts at 0.
        user = static_cast<std::uint16_t>((user & 0xFF) << 8);
      }
    } else {
      at |= kAttrPhrase1;
      user = 0;
    }
    pe.Put(i, at, user);
    // Skips nested characters at the front: selecting 2 to 8 over an old phrase at 2 to 4 shifts
    // to 3 to 9 with the old one at 3 to 5, so first is 6.
    if (!first && (inside || !(at & kAttrPhrase2))) first = i;
  }
  if (made) *made = {n, first ? first : a};
  return pe.Done(n);
}

}  // namespace

int PhraseKindOfCommand(unsigned id) {
  switch (id) {
    case kIdPhraseAuto: return 0;
    case kIdPhraseNoTranslate: return 1;
    case kIdPhraseNoun: return 2;
    case kIdPhraseVerb: return 3;
    case kIdPhraseAdverb: return 4;
    case kIdPhraseAdjective: return 5;
    case kIdPhraseKind6: return 6;
    case kIdPhraseKind7: return 7;
    default: return -1;
  }
}

int PhraseSpecify(WEdit& edit) {
  if (!edit.Layout()) return -1;
  return specify(edit, nullptr);
}

int SpecifyNoTranslate(WEdit& edit) {
  if (!edit.Layout()) return -1;
  Made made;
  if (int r = specify(edit, &made); r != 0) return r;
  // The kind goes to the new phrase: the caret on one of its own characters.
  edit.MoveCaret(made.sentence, made.first, 0);
  // If the new phrase encloses an old one, this is refused and the phrase stays without the kind.
  return SetPhraseKind(edit, 1);
}

int PhraseRelease(WEdit& edit) {
  if (!edit.Layout()) return -1;
  PhraseEdit pe(edit);
  int p = 0, len = 0;
  if (!pe.AtCaret(&p, &len)) return -1;
  const std::uint16_t attr = pe.Attr(p);
  const int level = (attr & kAttrPhrase2) ? 2 : (attr & kAttrPhrase1) ? 1 : 0;
  if (level == 0) return pe.Refuse(kMsgNoPhrase);
  if ((attr & kAttrTag2) || (level == 1 && (attr & kAttrTag1)))
    if (!AskYesNo(kMsgReleaseTagPhrase)) return pe.Refuse(kMsgReleaseCancelled);
  int a = 0, b = 0;
  pe.Bounds(p, level, len, &a, &b);
  // Stays true only for a level-2 release: a level-1 run includes the caret's character, which
  // lacks kAttrPhrase2.
  bool whole = true;
  for (int i = a; i <= b; ++i)
    if (!(pe.Attr(i) & kAttrPhrase2)) whole = false;
  const std::uint32_t n = static_cast<std::uint32_t>(pe.n_);
  if (a > 1 && pe.IsSeparator(a - 1)) {
    const std::uint16_t sep = pe.Attr(a - 1);
    // Mirrors the insertion in specify: the separator of a level-2 phrase lies in the outer phrase
    // at level 1 only, that of a level-1 phrase outside every phrase.
    const bool ours = level == 2 ? (sep & kLevelBits) == kAttrPhrase1 : !(sep & kAttrPhrase1);
    if (ours && pe.Store().DeleteChar(pe.n_, a - 1, 0) >= 0) {
      --a, --b, --len;
      edit.Layout()->RefillFrom(n);
      edit.MoveCaret(n, a, 0);
    }
  }
  for (int i = a; i <= b; ++i) {
    std::uint16_t at = pe.Attr(i), user = pe.User(i);
    if (at & kAttrPhrase2) {
      if (whole) {
        at &= static_cast<std::uint16_t>(~(kAttrPhrase2 | kAttrTag2 | kAttrNoTranslate2));
        user &= 0xFF;
      } else {
        // The nested phrase becomes level 1 with its kind and number.
        at &= static_cast<std::uint16_t>(~(kAttrPhrase2 | kAttrTag1 | kAttrNoTranslate1));
        // The outer phrase's tag and no-translate bits were cleared just above, so the ones moved
        // down here are the nested phrase's own.
        if (at & kAttrTag2) at = static_cast<std::uint16_t>((at & ~kAttrTag2) | kAttrTag1);
        if (at & kAttrNoTranslate2) at = static_cast<std::uint16_t>((at & ~kAttrNoTranslate2) | kAttrNoTranslate1);
        user = static_cast<std::uint16_t>(user >> 8);
      }
    } else {
      at = textlib::kDefaultAttr;
      user = 0;
    }
    pe.Put(i, at, user);
  }
  return pe.Done(n);
}

int SetPhraseKind(WEdit& edit, int kind) {
  if (!edit.Layout()) return -1;
  PhraseEdit pe(edit);
  int p = 0, len = 0;
  if (!pe.AtCaret(&p, &len)) return pe.Refuse(kMsgPhraseKindFailed);
  const std::uint16_t attr = pe.Attr(p);
  const int level = (attr & kAttrPhrase2) ? 2 : (attr & kAttrPhrase1) ? 1 : 0;
  if (level == 0) return pe.Refuse(kMsgNoPhrase);
  const std::uint16_t tagBit = level == 2 ? kAttrTag2 : kAttrTag1;
  // The tag bit alone does not block a change: GetTagEntry must also answer 1 for the phrase's
  // number.
  if ((attr & tagBit) &&
      edit.Phrases().GetTagEntry(pe.n_, pe.Store().GetPhraseNumber(pe.n_, p, 0, level), nullptr, 0, nullptr, 0) == 1)
    return pe.Refuse(kMsgTagPhraseKind);
  int a = 0, b = 0;
  pe.Bounds(p, level, len, &a, &b);
  // No-translate needs one uniform attribute word over the phrase, so a level-1 phrase with
  // another nested in it is refused.
  if (kind == 1)
    for (int i = a; i <= b; ++i)
      if (pe.Attr(i) != attr) return pe.Refuse(kMsgNoTranslateTopOnly);
  const std::uint16_t own = level == 2 ? kAttrPhrase2 : kAttrPhrase1;
  const std::uint16_t noTranslate = level == 2 ? kAttrNoTranslate2 : kAttrNoTranslate1;
  for (int i = a; i <= b; ++i) {
    std::uint16_t at = pe.Attr(i);
    if (!(at & own)) continue;
    pe.Store().SetPhraseMark(pe.n_, i, kind, 0, level);
    at = kind == 1 ? static_cast<std::uint16_t>(at | noTranslate) : static_cast<std::uint16_t>(at & ~noTranslate);
    pe.Store().SetCharAttr(pe.n_, i, at, 0);
  }
  return pe.Done(static_cast<std::uint32_t>(pe.n_));
}

void SetTranslationLock(WEdit& edit, bool lock) {
  if (!edit.Layout()) return;
  const textlib::SelectionRecord& sel = edit.Layout()->Selection();
  std::uint32_t first = 0, last = 0;
  // In these two states only the caret's sentence is affected.
  if (sel.state == 0 || sel.state == textlib::kSelCorrespondence) {
    int p = 0, side = 0;
    edit.GetCaret(&first, &p, &side);
    last = first;
  } else {
    first = std::min(sel.start.sentence, sel.end.sentence);
    last = std::max(sel.start.sentence, sel.end.sentence);
  }
  const std::uint32_t count = static_cast<std::uint32_t>(edit.GetSentenceCount());
  // Sentence 0 is skipped and the end is held to the count: a selection of 0 to 9 in a text of 6
  // sentences changes 1 to 6.
  for (std::uint32_t s = std::max<std::uint32_t>(first, 1); s <= last && s <= count; ++s) {
    const std::uint16_t st = edit.GetSentenceStatus(s);
    edit.SetSentenceStatus(s, lock ? static_cast<std::uint16_t>(st | textlib::kStatusLocked)
                                   : static_cast<std::uint16_t>(st & ~textlib::kStatusLocked));
  }
  edit.Redraw(1);
}

}  // namespace editor
