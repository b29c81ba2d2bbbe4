/*
 * Keeps a document as numbered sentences, each with a source line, an optional translation, a
 * status entry and an optional work record under matching numbers. One line at a time is loaded
 * into edit_; reads of that line go there, other reads go to the tables, and CommitLine writes it
 * back before another is loaded or rows move. Editing steps keep what undo needs in undoLines_,
 * undoEntries_ or the loaded line, and name themselves in undo_. Undo takes back the latest step
 * together with a deletion still pending beneath it. The scratch lines are shared, so a call may
 * overwrite a caller's contents.
 */
#include "textlib/sentencestore.h"

#include <algorithm>

#include "textlib/phrasetable.h"

namespace textlib {
namespace {

constexpr CharCode kSpaceCode = 0x2000;

// Stands in for a null line argument, so the insert methods can work with references throughout.
const LineString& EmptyLine() {
  static const LineString empty(0, 0);
  return empty;
}

// Turns a work store result into 1 for success, or the store's own error code, or -1 when it has
// set none.
int Work(WorkStore* w, int done) { return done == 1 ? 1 : w->error ? w->error : -1; }

}  // namespace

SentenceStore::SentenceStore(std::uint16_t style)
    : style_(style),
      edit_(kMaxLineCapacity, kLineFlags),
      other_(kMaxLineCapacity, kLineFlags),
      source_(kLineFlags, 0),
      translation_(kLineFlags, 1),
      undoLines_(kLineFlags, 3),
      scratchA_(kMaxLineCapacity, kLineFlags),
      scratchB_(kMaxLineCapacity, kLineFlags) {}

SentenceStore::~SentenceStore() = default;

// A loaded line is dropped here without being written back. The sentence limit, the line limit and
// the attached work store are left as they are.
void SentenceStore::Reset() {
  modified_ = 0;
  loaded_ = 0;
  loadedSide_ = 0;
  loadedEntry_ = SentenceEntry{};
  edit_.Clear();
  other_.Clear();
  undo_ = 0;
  stepLines_ = stepEntries_ = 0;
  source_.Reset();
  translation_.Reset();
  sentences_.Reset();
  undoLines_.Reset();
  undoEntries_.Reset();
}

// Sentence 0 marks just the document. A change to the source resets the marks of the translation,
// and a change to the translation also sets the locked bit.
void SentenceStore::MarkModified(int sentence, int side) {
  modified_ = 1;
  if (sentence == 0) return;
  if (side == 0) ResetLineMarks(sentence, 1);
  SentenceEntry* e = sentences_.At(sentence);
  if (!e) return;
  e->status |= kStatusChanged;
  if (side == 1) e->status |= kStatusLocked;
}

int SentenceStore::CheckLimits(int added) const {
  if (added != 0 && static_cast<std::uint32_t>(GetCount() + added) > limit_) return kErrTooManySentences;
  return 0;
}

// ---- sentences ----

int SentenceStore::InsertRow(int after, const LineString& source, const LineString& translation,
                             const SentenceEntry& entry, std::int16_t key, bool restore) {
  // The new sentence gets number after + 1 in each table. Whatever fails later removes the rows
  // already added, because the tables are matched by number alone. Callers commit the loaded line
  // first.
  after = std::clamp(after, 0, GetCount());
  if (int r = source_.InsertLine(after, source); r < 0) return r;
  if (Bilingual()) {
    if (int r = translation_.InsertLine(after, translation); r < 0) {
      source_.DeleteLine(after + 1);
      return r;
    }
  }
  auto undoLines = [&] {
    source_.DeleteLine(after + 1);
    if (Bilingual()) translation_.DeleteLine(after + 1);
  };
  // The entry goes in after the lines and before the work record, so a failure at this point has
  // only the lines to take back.
  if (sentences_.Insert(after, entry) < 0) {
    undoLines();
    return -1;
  }
  int work = 0;
  if (work_) {
    // A record that cannot come back (nothing parked) is replaced by a new
    // one, so that every sentence keeps its record.
    work = restore ? WorkRestore(after) : -1;
    if (work != 1) work = WorkInsert(after, key);
    if (work < 0) {
      undoLines();
      sentences_.Delete(after + 1);
      return work;
    }
  }
  // Sentence 0 is passed so that the new entry keeps the status it was given.
  MarkModified(0, 0);
  return work;
}

int SentenceStore::InsertSentence(int after, const LineString* line, int side, const SentenceItem* item,
                                  std::int16_t key, std::int16_t tagList, int restore) {
  // The loaded line is known by its number, and inserting a row would shift that number to another
  // sentence, so it is written back first.
  if (int r = CommitLine(); r < 0) return r;
  if (int r = CheckLimits(1); r < 0) return r;
  const LineString& text = line ? *line : EmptyLine();
  if (text.ByteLengthFrom(1) > lineBytes_) return kErrLineTooLong;
  if (side != 0 && !(side == 1 && Bilingual())) return -1;
  // Filled by position: SentenceEntry begins with the status, SentenceItem with the value. Keep
  // the two orders apart when either is built.
  const SentenceEntry entry = item ? SentenceEntry{item->status, item->value, tagList} : SentenceEntry{0, 0, tagList};
  return side == 0 ? InsertRow(after, text, EmptyLine(), entry, key, restore == 1)
                   : InsertRow(after, EmptyLine(), text, entry, key, restore == 1);
}

int SentenceStore::InsertPair(int after, const LineString* source, const LineString* translation,
                              const SentenceItem* item, std::int16_t key, std::int16_t tagList) {
  if (!Bilingual()) return -1;
  if (int r = CommitLine(); r < 0) return r;
  if (int r = CheckLimits(1); r < 0) return r;
  const LineString& s = source ? *source : EmptyLine();
  const LineString& t = translation ? *translation : EmptyLine();
  if (s.ByteLengthFrom(1) > lineBytes_ || t.ByteLengthFrom(1) > lineBytes_) return kErrLineTooLong;
  const SentenceEntry entry = item ? SentenceEntry{item->status, item->value, tagList} : SentenceEntry{0, 0, tagList};
  const int r = InsertRow(after, s, t, entry, key, false);
  // Success is reported as 0 even when a work record was made, unlike InsertSentence, which passes
  // on the 1.
  return r < 0 ? r : 0;
}

// With drop false the work record is taken out through WorkDelete, and an undo can ask for it back
// through WorkRestore. The undo steps pass true for sentences that the undone step itself had
// added. The rows are gone even when the work store reports an error.
int SentenceStore::RemoveSentence(int n, bool drop) {
  if (int r = CommitLine(); r < 0) return r;
  if (n < 1 || n > GetCount()) return -1;
  source_.DeleteLine(n);
  if (Bilingual()) translation_.DeleteLine(n);
  sentences_.Delete(n);
  const int work = work_ ? (drop ? WorkDrop(n) : WorkDelete(n)) : 0;
  MarkModified(0, 0);
  return work;
}

int SentenceStore::DeleteSentence(int n) { return RemoveSentence(n, false); }

// Only the low four bits are replaced: status 0x0120 with bits 0x35 becomes 0x0125.
void SentenceStore::SetSentenceStatus(int n, std::uint16_t bits) {
  sentences_.SetStatus(n, static_cast<std::uint16_t>((sentences_.GetStatus(n) & 0xFFF0) | (bits & 0xF)));
}

int SentenceStore::GetSentenceItem(int n, SentenceItem* out) const {
  const SentenceEntry* e = sentences_.At(n);
  if (!e) return -1;
  *out = SentenceItem{e->value, e->status};
  return 0;
}

// A missing sentence also gives 0, so the result alone does not tell whether the sentence exists.
std::int16_t SentenceStore::GetSentenceValue(int n) const {
  const SentenceEntry* e = sentences_.At(n);
  return e ? e->value : 0;
}

void SentenceStore::SetSentenceValue(int n, std::int16_t value) {
  if (SentenceEntry* e = sentences_.At(n)) e->value = value;
}

std::int16_t SentenceStore::GetTagList(int n) const {
  const SentenceEntry* e = sentences_.At(n);
  return e ? e->tagList : 0;
}

void SentenceStore::SetTagList(int n, std::int16_t tagList) {
  if (SentenceEntry* e = sentences_.At(n)) e->tagList = tagList;
}

// ---- work records ----

int SentenceStore::WorkInsert(int after, std::int16_t key, const void* first, std::uint32_t firstLength,
                              const void* second, std::uint32_t secondLength) {
  // Work records count from 0 and sentences from 1, so the record to insert behind is after - 1;
  // inserting at the front passes -1. Without a work store the result is 0, which callers take as
  // success.
  if (!work_) return 0;
  return Work(work_, WorkStoreInsertRecord(work_, after - 1, key, first, firstLength, second, secondLength));
}

int SentenceStore::WorkDelete(int n) {
  if (!work_) return 0;
  return WorkStoreDeleteRecord(work_, n - 1) >= 0 ? 1 : -1;
}

int SentenceStore::WorkDrop(int n) {
  if (!work_) return 0;
  return WorkStoreDropRecord(work_, n - 1) >= 0 ? 1 : -1;
}

int SentenceStore::WorkUpdate(int n, const void* first, std::uint32_t firstLength, const void* second,
                              std::uint32_t secondLength) {
  if (!work_) return 0;
  return Work(work_, WorkStoreUpdateRecord(work_, n - 1, first, firstLength, second, secondLength));
}

int SentenceStore::WorkRead(int n, std::int16_t* key, void* first, std::uint32_t firstCapacity,
                            std::uint32_t* firstLength, void* second, std::uint32_t secondCapacity,
                            std::uint32_t* secondLength) {
  if (!work_) return 0;
  return Work(work_, WorkStoreReadRecord(work_, n - 1, key, first, firstCapacity, firstLength, second, secondCapacity,
                                         secondLength));
}

int SentenceStore::WorkRestore(int after) {
  if (!work_) return 0;
  return WorkStoreMoveRecord(work_, after - 1) >= 0 ? 1 : -1;
}

// ---- lines ----

int SentenceStore::ReadLine(int sentence, int side, LineString* out) const {
  // The table still holds the text from before the edit while a line is loaded, so readers must
  // test IsLoaded first.
  if (IsLoaded(sentence, side)) return out->CopyText(edit_);
  const LineTable* t = Table(side);
  return t ? t->GetLine(sentence, out) : -1;
}

std::uint16_t SentenceStore::GetLineHead(int sentence, int side) const {
  if (IsLoaded(sentence, side)) return edit_.Flags();
  const LineTable* t = Table(side);
  return t ? t->GetHead(sentence) : 0;
}

int SentenceStore::GetLineLength(int sentence, int side) const {
  if (IsLoaded(sentence, side)) return edit_.Length();
  const LineTable* t = Table(side);
  return t ? t->GetLength(sentence) : -1;
}

int SentenceStore::GetByteLength(int sentence, int from, int side) const {
  if (IsLoaded(sentence, side)) return edit_.ByteLengthFrom(from);
  const LineTable* t = Table(side);
  return t ? t->GetByteLength(sentence, from) : -1;
}

// A missing line gives a negative length; it counts as 0 here so that it cannot shrink the sum
// JoinSentence checks.
int SentenceStore::LineBytes(int sentence, int side) const { return std::max(GetByteLength(sentence, 1, side), 0); }

int SentenceStore::GetLineBuffer(int sentence, std::uint16_t kind, std::uint16_t** out, int side) const {
  if (IsLoaded(sentence, side)) return edit_.GetArray(kind, out);
  const LineTable* t = Table(side);
  if (!t) return -1;
  return t->GetBuffer(sentence, kind, out);
}

int SentenceStore::GetLine(int sentence, LineString* out, int side) const {
  const int r = ReadLine(sentence, side, out);
  // A successful read gives 1 if the text came from the loaded line and 0 if it came from the
  // table.
  return r < 0 ? r : IsLoaded(sentence, side) ? 1 : 0;
}

// A line that is not loaded is read through scratchA_, whose earlier contents are lost.
int SentenceStore::GetSubLine(int sentence, int from, int count, LineString* out, int side) {
  if (IsLoaded(sentence, side)) return edit_.CopyRange(from, count, out);
  if (int r = ReadLine(sentence, side, &scratchA_); r < 0) return r;
  return scratchA_.CopyRange(from, count, out);
}

int SentenceStore::LoadLine(int sentence, int side) {
  if (IsLoaded(sentence, side)) return 0;
  if (sentence < 1 || sentence > GetCount() || !Table(side)) return -1;
  // Loading a line outside Undo ends the chance to undo a split, since UndoSplit works only with
  // no line loaded.
  if ((undo_ & kUndoSplit) && !undoing_) undo_ = 0;
  if (int r = CommitLine(); r < 0) return r;
  // The opposite side is kept in other_ because editing the source resets the translation's marks
  // in its table; UndoTyping puts them back from this copy.
  const LineTable* otherTable = Table(1 - side);
  if (otherTable) {
    if (int r = otherTable->GetLine(sentence, &other_); r < 0) return r;
  } else {
    other_.Clear();
  }
  if (int r = Table(side)->GetLine(sentence, &edit_); r < 0) return r;
  // The entry is copied before MarkModified can change its status, and loaded_ is set only after
  // both reads succeed. A failed load therefore leaves no line loaded.
  loadedEntry_ = *sentences_.At(sentence);
  loaded_ = static_cast<std::uint32_t>(sentence);
  loadedSide_ = static_cast<std::int16_t>(side);
  return 0;
}

// If the table refuses the line, it stays loaded and the edit is kept. Callers must stop on a
// negative result before they move rows.
int SentenceStore::CommitLine() {
  if (!loaded_) return 0;
  if (int r = Table(loadedSide_)->ReplaceLine(static_cast<int>(loaded_), edit_); r < 0) return r;
  loaded_ = 0;
  // Typing is undone by going back to the table's text, which has just been overwritten, so that
  // undo ends here.
  if (undo_ & kUndoTyping) undo_ &= static_cast<std::uint16_t>(~kUndoTyping);
  return 0;
}

// Common path of the character and line edits: load, run the edit on edit_, then mark the sentence
// and set the typing undo. A failed edit changes neither the status nor the undo state, but the
// line stays loaded.
template <class Edit>
int SentenceStore::EditLine(int sentence, int side, Edit edit) {
  if (int r = LoadLine(sentence, side); r < 0) return r;
  const int r = edit();
  if (r < 0) return r;
  MarkModified(sentence, side);
  SetUndoState(kUndoTyping);
  return r;
}

int SentenceStore::PutCharCell(int sentence, int pos, const CharCell& cell, int side) {
  return EditLine(sentence, side, [&] { return edit_.SetCell(pos, cell); });
}

int SentenceStore::InsertCharCell(int sentence, int after, const CharCell& cell, int side) {
  return EditLine(sentence, side, [&] {
    // Tested inside the edit because edit_ holds the target line only once EditLine has loaded it.
    if (edit_.ByteLengthFrom(1) + CodeByteLength(cell.code) > lineBytes_) return kErrLineTooLong;
    return edit_.InsertCell(after, cell);
  });
}

int SentenceStore::DeleteChar(int sentence, int pos, int side) {
  return EditLine(sentence, side, [&] { return edit_.DeleteChar(pos); });
}

int SentenceStore::DeleteRange(int sentence, int from, int count, int side) {
  return EditLine(sentence, side, [&] { return edit_.DeleteRange(from, count); });
}

int SentenceStore::AppendLine(int sentence, const LineString& line, int side) {
  return EditLine(sentence, side, [&] {
    if (edit_.ByteLengthFrom(1) + line.ByteLengthFrom(1) > lineBytes_) return kErrLineTooLong;
    return edit_.AppendLine(line);
  });
}

// With save set to 1, copies of the sentence are taken before the insertion. SetInsertedRange can
// then turn the edit into an insertion step, and UndoInsertion restores the sentence from those
// copies.
int SentenceStore::InsertLine(int sentence, int after, const LineString& line, int side, int save) {
  if (save == 1) {
    if (sentence < 1 || sentence > GetCount()) return -1;
    // Checked early so that a refused line does not disturb the undo copies. This works only for
    // the loaded line; for any other, edit_ holds a different text and the test below decides.
    if (edit_.ByteLengthFrom(1) + line.ByteLengthFrom(1) > lineBytes_ && IsLoaded(sentence, side)) return kErrLineTooLong;
    BeginStep();
    // BeginStep has emptied the copies unless a deletion is pending. In that case the deletion's
    // copies are still whole and its undo stays possible; otherwise there is nothing left to undo.
    if (SaveUndo(sentence) < 0) return (undo_ & kUndoDeletion) ? -1 : LostUndo();
  }
  const int r = EditLine(sentence, side, [&] {
    if (edit_.ByteLengthFrom(1) + line.ByteLengthFrom(1) > lineBytes_) return kErrLineTooLong;
    return edit_.InsertLine(after, line);
  });
  if (r < 0 && save == 1) PopStep();
  return r;
}

int SentenceStore::ReplaceLine(int sentence, const LineString& line, int side, int mark) {
  if (line.ByteLengthFrom(1) > lineBytes_) return kErrLineTooLong;
  if (int r = LoadLine(sentence, side); r < 0) return r;
  const int r = edit_.CopyText(line);
  // Without mark the text is exchanged but status and undo state are not touched here. The undo
  // steps rely on this while they put a saved sentence back.
  if (r < 0 || mark != 1) return r;
  // Side 0 is passed for a translation as well, so replacing one resets its marks and does not set
  // the locked bit.
  MarkModified(sentence, 0);
  SetUndoState(kUndoTyping);
  return r;
}

int SentenceStore::ClearLine(int sentence, int side) {
  if (int r = LoadLine(sentence, side); r < 0) return r;
  edit_.Clear();
  MarkModified(sentence, 0);
  return 0;
}

// ---- characters ----

int SentenceStore::GetCharCell(int sentence, int pos, CharCell* cell, int side) const {
  if (IsLoaded(sentence, side)) return edit_.GetCell(pos, cell);
  const LineTable* t = Table(side);
  return t ? t->GetCell(sentence, pos, cell) : -1;
}

int SentenceStore::IsDoubleByte(int sentence, int pos, int side) const {
  CharCell c;
  if (GetCharCell(sentence, pos, &c, side) < 0) return 0;
  return IsDoubleByteCode(c.code) ? 1 : 0;
}

std::uint16_t SentenceStore::GetCharAttr(int sentence, int pos, int side) const {
  if (IsLoaded(sentence, side)) return edit_.GetAttr(pos);
  const LineTable* t = Table(side);
  return t ? t->GetAttr(sentence, pos) : kDefaultAttr;
}

std::uint16_t SentenceStore::GetCharUserWord(int sentence, int pos, int side) const {
  if (IsLoaded(sentence, side)) return edit_.GetUser(pos);
  const LineTable* t = Table(side);
  return t ? t->GetUser(sentence, pos) : 0;
}

// Attribute, flag and user word changes load the line, which may commit another one, but do not
// mark the sentence or set an undo step.
int SentenceStore::SetCharAttr(int sentence, int pos, std::uint16_t attr, int side) {
  if (int r = LoadLine(sentence, side); r < 0) return r;
  return edit_.SetAttr(pos, attr);
}

int SentenceStore::SetCharFlags(int sentence, int pos, std::uint16_t flags, int side) {
  if (int r = LoadLine(sentence, side); r < 0) return r;
  return edit_.SetAttrFlags(pos, flags);
}

int SentenceStore::SetCharUserWord(int sentence, int pos, std::uint16_t word, int side) {
  if (int r = LoadLine(sentence, side); r < 0) return r;
  return edit_.SetUser(pos, word);
}

// Returns how many words changed when it works on the table. The loaded line has to be handled in
// edit_, since its table copy will be overwritten at the next commit.
int SentenceStore::ResetLineMarks(int sentence, int side) {
  if (IsLoaded(sentence, side)) return edit_.ResetCharWords();
  LineTable* t = Table(side);
  if (!t || t->GetLength(sentence) < 1) return 0;
  // In place: only the words a line already carries are reset.
  std::uint16_t* p = nullptr;
  int changed = 0;
  const std::uint16_t head = t->GetHead(sentence);
  // Index 0 is passed over because characters count from 1. A negative result from GetBuffer
  // leaves the loop without a round, so p is not read.
  if (head & kHasAttrs)
    for (int i = 1, n = t->GetBuffer(sentence, kHasAttrs, &p); i < n; ++i)
      if (p[i] != kDefaultAttr) p[i] = kDefaultAttr, ++changed;
  if (head & kHasUsers)
    for (int i = 1, n = t->GetBuffer(sentence, kHasUsers, &p); i < n; ++i)
      if (p[i] != 0) p[i] = 0, ++changed;
  return changed;
}

// The user word holds level 1 in its low byte and level 2 in its high byte, each with the kind in
// three bits and the number in the five above. 0x2A13 gives kind 3 and number 2 for level 1, kind
// 2 and number 5 for level 2. The kind counts only while the level's attribute bit is set.
int SentenceStore::GetPhraseKind(int sentence, int pos, int side, int level) const {
  const std::uint16_t attr = GetCharAttr(sentence, pos, side), user = GetCharUserWord(sentence, pos, side);
  if (level == 1 && (attr & 0x400)) return user & 7;
  if (level == 2 && (attr & 0x800)) return (user >> 8) & 7;
  return 0;
}

// Unlike the kind, the number is read without testing the attribute bits.
int SentenceStore::GetPhraseNumber(int sentence, int pos, int side, int level) const {
  const std::uint16_t user = GetCharUserWord(sentence, pos, side);
  if (level == 1) return (user >> 3) & 31;
  if (level == 2) return (user >> 11) & 31;
  return 0;
}

// Changes the kind and keeps the number bits. Level 2 sets the level 1 bit too: kind 1 at level 2
// on attribute 0 and user word 0x2A13 gives attribute 0x2C00 and user word 0x2913.
int SentenceStore::SetPhraseMark(int sentence, int pos, int kind, int side, int level) {
  std::uint16_t attr = GetCharAttr(sentence, pos, side), user = GetCharUserWord(sentence, pos, side);
  if (level == 1) {
    attr |= 0x400 | (kind == 1 ? 0x1000 : 0);
    user = static_cast<std::uint16_t>((user & ~7u) | (kind & 7));
  } else if (level == 2) {
    attr |= 0xC00 | (kind == 1 ? 0x2000 : 0);
    user = static_cast<std::uint16_t>((user & ~0x700u) | ((kind & 7) << 8));
  }
  if (level == 1 || level == 2)
    if (int r = SetCharAttr(sentence, pos, attr, side); r < 0) return r;
  return SetCharUserWord(sentence, pos, user, side);
}

// ---- undo copies ----

// Saves sentence n's entry and both lines as the last undo copies.
int SentenceStore::SaveUndo(int n) {
  const SentenceEntry* e = sentences_.At(n);
  if (!e) return -1;
  if (ReadLine(n, 0, &scratchA_) < 0 || (Bilingual() && ReadLine(n, 1, &scratchB_) < 0)) return -1;
  if (!Bilingual()) scratchB_.Clear();
  if (undoLines_.InsertLine(undoLines_.GetCount(), scratchA_) < 0) return -1;
  // PopStep takes out all that the current step has saved so far, not just this sentence.
  if (undoLines_.InsertLine(undoLines_.GetCount(), scratchB_) < 0 || undoEntries_.Insert(undoEntries_.Count(), *e) < 0) {
    PopStep();
    return -1;
  }
  return 0;
}

// A typing, insertion or split step keeps the deletion's copies below its
// own, so that undoing it leaves those for the deletion.
void SentenceStore::BeginStep() {
  if (!(undo_ & kUndoDeletion)) {
    undoLines_.Reset();
    undoEntries_.Reset();
  }
  stepLines_ = undoLines_.GetCount();
  stepEntries_ = undoEntries_.Count();
}

void SentenceStore::PopStep() {
  while (undoLines_.GetCount() > stepLines_) undoLines_.DeleteLine(undoLines_.GetCount());
  while (undoEntries_.Count() > stepEntries_) undoEntries_.Delete(undoEntries_.Count());
}

// Sentence n gets back the lines and entry the current step saved last.
int SentenceStore::RestoreFromStep(int n) {
  LineString& line = scratchA_;
  // SaveUndo put the translation last, so it is line last and the source is last - 1. Text and
  // entry must be read before PopStep removes them.
  const int last = undoLines_.GetCount();
  undoLines_.GetLine(last, &line);
  if (int r = ReplaceLine(n, line, 1, 0); r < 0) return r;
  undoLines_.GetLine(last - 1, &line);
  if (int r = ReplaceLine(n, line, 0, 0); r < 0) return r;
  RestoreEntry(n, SavedEntry(undoEntries_.Count()));
  PopStep();
  return 0;
}

// The undo copies were emptied for a step that then failed: the previous
// step cannot be undone any more.
int SentenceStore::LostUndo() {
  undo_ = 0;
  undoLines_.Reset();
  undoEntries_.Reset();
  stepLines_ = stepEntries_ = 0;
  return -1;
}

void SentenceStore::RestoreEntry(int n, const SentenceEntry& e) {
  if (SentenceEntry* t = sentences_.At(n)) *t = e;
}

// Typing, insertion and split are added to a pending deletion, so that replacing a selection is
// undone as one action. Other steps take the place of whatever was there.
void SentenceStore::SetUndoState(std::uint16_t s) {
  if ((s == kUndoTyping || s == kUndoInsertion || s == kUndoSplit) && (undo_ & kUndoDeletion))
    undo_ = static_cast<std::uint16_t>(s | kUndoDeletion);
  else
    undo_ = s;
}

void SentenceStore::ClearUndoState(std::uint16_t s) {
  if (s == kUndoTyping || s == kUndoInsertion || s == kUndoSplit)
    undo_ &= static_cast<std::uint16_t>(~s);
  else
    undo_ = 0;
}

int SentenceStore::SaveUndoForSentences(int first, int last, int mode) {
  LostUndo();  // the step before can no longer be undone
  if (int r = CommitLine(); r < 0 || loaded_) return -1;
  if (first < 1 || first > GetCount()) return -1;
  const auto n = static_cast<std::uint32_t>(first);
  // Mode 1 notes a range of sentences that undo will remove, so no text is saved. The other mode
  // copies one sentence that is about to change.
  if (mode == 1) {
    if (last < first || last > GetCount()) return -1;
    insertion_ = SelectionRecord{kSelSentences, {n, 0, 0}, {static_cast<std::uint32_t>(last), 0, 0}};
  } else {
    if (SaveUndo(first) < 0) return LostUndo();
    // An in-line record over the saved copies: undo restores the sentence.
    insertion_ = SelectionRecord{kSelTranslation, {n, 1, 1}, {n, 2, 1}};
  }
  undo_ = kUndoInsertion;
  return 0;
}

// ---- structural edits ----

int SentenceStore::DeleteSelection(SelectionRecord* record, SelectionPoint* out) {
  // Both saving and deleting work on the tables, so the loaded line has to be written back first.
  if (int r = CommitLine(); r < 0 || loaded_) return -1;
  if (record->state == 0 || record->state == kSelWholeSentences || record->state == kSelCorrespondence) return 0;
  record->state &= static_cast<std::uint16_t>(~(kSelCorrespondence | kSelWholeSentences));
  SelectionPoint& start = record->start;
  SelectionPoint& end = record->end;
  int result = 0;
  if (record->state & kSelSentences) {
    const int n = static_cast<int>(end.sentence) - static_cast<int>(start.sentence) + 1;
    if (n < 1 || start.sentence < 1 || end.sentence > static_cast<std::uint32_t>(GetCount())) return -1;
    undoLines_.Reset();
    undoEntries_.Reset();
    stepLines_ = stepEntries_ = 0;
    // Copies of the whole range are complete before anything is changed; a failure here leaves the
    // text as it was, though the previous undo is lost.
    for (std::uint32_t i = start.sentence; i <= end.sentence; ++i)
      if (SaveUndo(static_cast<int>(i)) < 0) return LostUndo();
    if (work_) WorkStoreDropParked(work_);  // the previous step's records can no longer come back
    // A range on one side empties that side's lines and keeps the sentences. A range across both
    // sides removes the sentences themselves.
    if (start.side == end.side) {
      const int side = (record->state & kSelSource) ? 0 : 1;
      for (std::uint32_t i = start.sentence; i <= end.sentence; ++i)
        if (int r = ClearLine(static_cast<int>(i), side); r < 0) return r;
      *out = SelectionPoint{start.sentence, 1, static_cast<std::int16_t>(side)};
    } else {
      // When the whole document goes, the limit is raised by one for the time of the deletion,
      // because a full document would otherwise refuse the extra sentence.
      const bool whole = start.sentence == 1 && end.sentence == static_cast<std::uint32_t>(GetCount());
      if (whole) {
        // An empty sentence in front keeps the document from going empty.
        ++limit_;
        const int r = InsertSentence(0, nullptr, 0, nullptr, -1, 0, 0);
        if (r < 0) {
          --limit_;
          return r;
        }
        record->state |= kSelPlaceholder;
        ++start.sentence;
        ++end.sentence;
      }
      // The same number is deleted each time, since the following sentences move up: removing 4 to
      // 6 deletes sentence 4 three times.
      for (int k = 0; k < n; ++k)
        if (int r = DeleteSentence(static_cast<int>(start.sentence)); r < 0) {
          result = r;
          break;
        }
      if (whole) --limit_;
      *out = SelectionPoint{start.sentence, 1, 0};
      if (result < 0) return result;
    }
    result = n;
  } else {
    if (start.sentence != end.sentence || start.side != end.side) return -1;
    // Position 0 means the first character. Both ends are included, so positions 3 to 5 are three
    // characters.
    if (start.pos == 0) start.pos = 1;
    const int count = end.pos - start.pos + 1;
    const int s = static_cast<int>(start.sentence);
    if (count < 1 || s < 1 || s > GetCount()) return -1;
    undoLines_.Reset();
    undoEntries_.Reset();
    stepLines_ = stepEntries_ = 0;
    if (SaveUndo(s) < 0) return LostUndo();
    if (DeleteRange(s, start.pos, count, start.side) < 0) return -1;
    *out = SelectionPoint{start.sentence, static_cast<std::uint16_t>(2 * start.pos), start.side};
    result = count;
  }
  // The record is kept after any shift made for the placeholder, because UndoDeletion needs the
  // numbers as they are now.
  deletion_ = *record;
  CommitLine();
  MarkModified(0, 0);
  SetUndoState(kUndoDeletion);
  return result;
}

// Committing first ends a typing step; the insertion step then takes its place, above a deletion
// if one is pending.
int SentenceStore::SetInsertedRange(const SelectionRecord& record) {
  if (int r = CommitLine(); r < 0 || loaded_) return -1;
  insertion_ = record;
  MarkModified(0, 0);
  SetUndoState(kUndoInsertion);
  return 0;
}

// Position 1 adds an empty sentence in front of n, a position past the end adds one behind it, and
// any other moves the text from pos onward into a new sentence n + 1.
int SentenceStore::SplitSentence(int n, int pos, int side) {
  if (n == 0 || GetCount() == 0) return -1;
  n = std::min(n, GetCount());
  if (CheckLimits(1) < 0) return kErrTooManySentences;
  if (pos == 0) pos = 1;
  if (LoadLine(n, side) < 0) return -1;
  const std::int16_t tag = GetTagList(n);
  std::uint32_t endSentence = 0;
  int result = 0;
  if (pos == 1) {
    if (int r = InsertSentence(n - 1, nullptr, 0, nullptr, -1, 0, 0); r < 0) return r;
  } else if (pos > edit_.Length()) {
    if (int r = InsertSentence(n, nullptr, 0, nullptr, -1, tag, 0); r < 0) return r;
  } else {
    BeginStep();
    // SaveUndo overwrites scratchB_, so it has to come before the tail is copied there. For a line
    // of 10 characters and pos 4, the tail is the 7 characters from 4 to 10.
    if (SaveUndo(n) < 0) return (undo_ & kUndoDeletion) ? -1 : LostUndo();
    // The new sentence first: cutting n afterwards cannot fail.
    edit_.CopyRange(pos, edit_.Length() - pos + 1, &scratchB_);
    if (side == 1) scratchB_.ResetCharWords();
    if (int r = InsertSentence(n, &scratchB_, side, nullptr, -1, tag, 0); r < 0) {
      PopStep();
      return r;
    }
    // InsertSentence has written n back and unloaded it, so it is loaded again before the cut.
    LoadLine(n, side);
    edit_.DeleteRange(pos, edit_.Length() - pos + 1);
    CommitLine();
    // A number other than 0 tells UndoSplit that text was moved and that saved copies have to be
    // restored.
    endSentence = static_cast<std::uint32_t>(n + 1);
    MarkModified(n, 0);
    result = 1;
  }
  CommitLine();
  SetUndoState(kUndoSplit);
  insertion_ = SelectionRecord{kUndoSplit, {static_cast<std::uint32_t>(n), static_cast<std::uint16_t>(pos),
                                            static_cast<std::int16_t>(side)},
                               {endSentence, 0, static_cast<std::int16_t>(side)}};
  return result;
}

int SentenceStore::JoinSentence(int n, int side, int force) {
  if (n < 2) return 0;
  n = std::min(n, GetCount());
  if (n < 2) return 0;
  if (int r = CommitLine(); r < 0 || loaded_) return -1;
  const int prev = n - 1;
  // If the previous sentence has no characters on either side, joining comes down to deleting it,
  // and sentence n moves up unchanged.
  const bool prevEmpty = GetLineLength(prev, 0) < 1 && (!Bilingual() || GetLineLength(prev, 1) < 1);
  LineString& joined = scratchA_;  // the previous source with this source behind it
  LineString& rest = scratchB_;    // this source, then the joined translation
  std::int16_t tag = 0;
  if (!prevEmpty) {
    if (ReadLine(n, 0, &rest) < 0 || ReadLine(prev, 0, &joined) < 0) return -1;
    if (force == 1) rest.ResetCharWords();
    bool space = false;
    if (joined.Length() > 0 && rest.Length() > 0) {
      const CharCode a = joined.Code(joined.Length()), b = rest.Code(1);
      const bool marked = (joined.GetAttr(joined.Length()) & 0xC000) && (rest.GetAttr(1) & 0xC000);
      // A space goes between two single-byte characters unless one of them is already a space:
      // "end" and "of" become "end of". Double-byte neighbours get none, unless both characters
      // carry one of the 0xC000 bits.
      space = marked || (a != kSpaceCode && b != kSpaceCode && !IsDoubleByteCode(a) && !IsDoubleByteCode(b));
    }
    // Both sides must fit, the space included, before anything changes.
    if (joined.ByteLengthFrom(1) + rest.ByteLengthFrom(1) + (space ? 1 : 0) > lineBytes_ ||
        (Bilingual() && LineBytes(prev, 1) + LineBytes(n, 1) > lineBytes_))
      return kErrLineTooLong;
    const std::int16_t u = GetTagList(prev), w = GetTagList(n);
    tag = u;
    // With force the previous sentence's tag list is kept. Otherwise an empty list gives way to
    // the other, and two different lists are merged, which can fail; this is settled before the
    // document changes.
    if (force != 1) {
      if (u == 0) {
        tag = w;
      } else if (w != 0 && w != u) {
        const int merged = phrases_ ? phrases_->MergeTagLists(u, w, &rest) : u;
        if (merged == -1) return kErrTooManyTags;
        if (merged < 0) return merged;
        tag = static_cast<std::int16_t>(merged);
      }
    }
    if (space) rest.InsertCell(0, CharCell{kLineFlags, kSpaceCode, kDefaultAttr, 0});
    joined.AppendLine(rest);
  }
  // Earlier records are dropped before the deletion below, so that an undo of this join meets only
  // its own.
  if (work_) WorkStoreDropParked(work_);
  undoLines_.Reset();
  undoEntries_.Reset();
  stepLines_ = stepEntries_ = 0;
  // Lines are saved as both sources and then both translations, not in the pairs SaveUndo makes;
  // UndoJoin reads them in this order. rest can be reused because its text is already in joined.
  for (int s : {prev, n})
    if (ReadLine(s, 0, &rest) < 0 || undoLines_.InsertLine(undoLines_.GetCount(), rest) < 0) return LostUndo();
  if (Bilingual())
    for (int s : {prev, n})
      if (ReadLine(s, 1, &rest) < 0 || undoLines_.InsertLine(undoLines_.GetCount(), rest) < 0) return LostUndo();
  if (undoEntries_.Insert(0, *sentences_.At(prev)) < 0 || undoEntries_.Insert(1, *sentences_.At(n)) < 0)
    return LostUndo();
  int result = 0;
  if (prevEmpty) {
    result = DeleteSentence(prev);
    // Empty lines need no copy, and the emptied table tells UndoJoin that only the entry has to
    // come back.
    undoLines_.Reset();
  } else {
    if (int r = source_.ReplaceLine(prev, joined); r < 0) return r;
    if (Bilingual()) {
      // The joined translation loses its marks.
      ReadLine(prev, 1, &scratchB_);
      ReadLine(n, 1, &scratchA_);
      scratchB_.AppendLine(scratchA_);
      scratchB_.ResetCharWords();
      if (int r = translation_.ReplaceLine(prev, scratchB_); r < 0) {
        // The first saved line is the previous source. Putting it back keeps the two sides in step
        // when the translation cannot be stored.
        undoLines_.GetLine(1, &scratchA_);
        source_.ReplaceLine(prev, scratchA_);  // back to its old, shorter self
        return r;
      }
    }
    // The list is set on the surviving sentence before n is deleted, while both numbers still
    // hold.
    SetTagList(prev, tag);
    result = DeleteSentence(n);
  }
  CommitLine();
  if (!prevEmpty) MarkModified(prev, 0);
  SetUndoState(kUndoJoin);
  insertion_ = SelectionRecord{kUndoJoin, {static_cast<std::uint32_t>(prev), 0, static_cast<std::int16_t>(side)},
                               {static_cast<std::uint32_t>(n), 0, static_cast<std::int16_t>(side)}};
  return result;
}

// ---- undo ----

int SentenceStore::Undo(SelectionRecord* out) {
  // The later step is undone first and the deletion beneath it second, the reverse of the order in
  // which they were made. With just a deletion pending, step is 0 and the switch does nothing.
  const std::uint16_t step = undo_ & static_cast<std::uint16_t>(~kUndoDeletion);
  if (undo_ == 0) return -1;
  // The undo steps load lines themselves; that must not end the split's undo.
  struct Undoing {
    // The destructor clears the flag on each return path, so later loads end a split's undo again.
    bool& flag;
    explicit Undoing(bool& f) : flag(f) { flag = true; }
    ~Undoing() { flag = false; }
  } undoing(undoing_);
  int r = 0;
  switch (step) {
    case kUndoTyping: r = UndoTyping(); break;
    case kUndoInsertion: r = UndoInsertion(); break;
    case kUndoSplit: r = UndoSplit(); break;
    case kUndoJoin: r = UndoJoin(); break;
    default: break;
  }
  if (r < 0) return r;
  // A step clears only its own bit, so a deletion beneath it is still seen here. The caller then
  // gets the deletion's record rather than the step's.
  if (undo_ & kUndoDeletion) {
    r = UndoDeletion();
    if (out) *out = deletion_;
  } else if (out) {
    *out = insertion_;
  }
  return r < 0 ? r : 0;
}

int SentenceStore::UndoTyping() {
  // The table still holds the old text while the line is loaded. Clearing loaded_ without a commit
  // is therefore what takes the typing back.
  if (!loaded_) return -1;
  const int n = static_cast<int>(loaded_);
  // A source edit reset the translation's marks in its table, so that side is restored from
  // other_. Editing the translation leaves the source alone.
  if (loadedSide_ == 0 && Bilingual())
    if (int r = translation_.ReplaceLine(n, other_); r < 0) return r;
  RestoreEntry(n, loadedEntry_);
  const std::int16_t side = loadedSide_;
  loaded_ = 0;
  insertion_ = SelectionRecord{0, {}, {static_cast<std::uint32_t>(n), 0, side}};
  undo_ &= static_cast<std::uint16_t>(~kUndoTyping);
  return 0;
}

int SentenceStore::UndoDeletion() {
  if (int r = CommitLine(); r < 0 || loaded_) return -1;
  const int saved = undoEntries_.Count();
  if (undoLines_.GetCount() < 1 || saved < 1) return -1;
  SelectionRecord& rec = deletion_;
  const int start = static_cast<int>(rec.start.sentence);
  LineString& line = scratchA_;
  if (rec.state & kSelSentences) {
    if (rec.start.side == rec.end.side) {
      int k = saved;
      for (int i = static_cast<int>(rec.end.sentence); i >= start && k >= 1; --i, --k) {
        undoLines_.GetLine(2 * k, &line);
        if (int r = ReplaceLine(i, line, 1, 0); r < 0) return r;
        undoLines_.GetLine(2 * k - 1, &line);
        if (int r = ReplaceLine(i, line, 0, 0); r < 0) return r;
        RestoreEntry(i, SavedEntry(k));
      }
    } else {
      const bool placeholder = rec.state & kSelPlaceholder;
      // The placeholder still counts as a sentence, so restoring a full document needs room for
      // one more until it is removed.
      if (placeholder) ++limit_;
      for (int k = saved; k >= 1; --k) {
        const SentenceEntry e = SavedEntry(k);
        const SentenceItem item{e.value, e.status};
        undoLines_.GetLine(2 * k, &line);
        // Inserting the last copy first at the same place brings the sentences back in their old
        // order. The final argument asks for the parked work record instead of a new one.
        int r = InsertSentence(start - 1, &line, 1, &item, -1, e.tagList, 1);
        if (r >= 0) {
          undoLines_.GetLine(2 * k - 1, &line);
          r = ReplaceLine(start, line, 0, 0);
        }
        if (r < 0) {
          if (placeholder) --limit_;
          return r;
        }
      }
      // The placeholder stands in front as sentence 1. It is removed only after the others are
      // back, so the document does not go empty in between.
      if (placeholder) {
        RemoveSentence(1, true);
        --limit_;
      }
    }
  } else if (undoLines_.GetCount() > 1) {
    undoLines_.GetLine(1, &line);
    if (int r = ReplaceLine(start, line, 0, 0); r < 0) return r;
    undoLines_.GetLine(2, &line);
    if (int r = ReplaceLine(start, line, 1, 0); r < 0) return r;
    RestoreEntry(start, SavedEntry(1));
  }
  CommitLine();
  undo_ = 0;
  undoLines_.Reset();
  undoEntries_.Reset();
  stepLines_ = stepEntries_ = 0;
  SelectionPoint caret = rec.start;
  // The recorded start counts the placeholder, so it moves down by one when that is gone.
  if (rec.state & kSelPlaceholder) --caret.sentence;
  rec = SelectionRecord{0, {}, caret};
  return 0;
}

int SentenceStore::UndoInsertion() {
  if (int r = CommitLine(); r < 0) return r;
  SelectionRecord& rec = insertion_;
  const int start = static_cast<int>(rec.start.sentence);
  // Nothing is removed in this case; just the step's bit is cleared and the end point is set to
  // sentence 1.
  if (rec.state & kSelEmptyDocument) {
    undo_ &= static_cast<std::uint16_t>(~kUndoInsertion);
    rec.end = SelectionPoint{1, 1, 0};
    return 0;
  }
  if (rec.state & kSelSentences) {
    // Going from the last to the first keeps the remaining numbers valid, as a removal shifts only
    // the sentences behind it.
    for (int i = static_cast<int>(rec.end.sentence); i >= start; --i)
      if (RemoveSentence(i, true) < 0) return -1;
    if (rec.state & kSelPlaceholder)
      if (int r = InsertSentence(start - 1, nullptr, 0, nullptr, -1, 0, 0); r < 0) return r;
  } else {
    // The record must span at least one position. SaveUndoForSentences writes positions 1 and 2 so
    // that its own record passes this test.
    if (rec.end.pos - rec.start.pos < 1) return -1;
    if (StepSaved())
      if (int r = RestoreFromStep(start); r < 0) return r;
  }
  CommitLine();
  undo_ &= static_cast<std::uint16_t>(~kUndoInsertion);
  rec = SelectionRecord{0, {}, rec.start};
  return 0;
}

int SentenceStore::UndoSplit() {
  if (loaded_) return -1;
  SelectionRecord& rec = insertion_;
  const int start = static_cast<int>(rec.start.sentence);
  // Position 1 put the empty sentence at start itself; the other two cases put the new one at
  // start + 1.
  if (rec.start.pos == 1) {
    if (int r = RemoveSentence(start, true); r < 0) return r;
  } else if (rec.end.sentence != 0) {
    // The saved copies are checked before the second half is removed, since that text would
    // otherwise be lost with nothing to rebuild it from.
    if (!StepSaved()) return -1;
    if (int r = RemoveSentence(start + 1, true); r < 0) return r;
    if (int r = RestoreFromStep(start); r < 0) return r;
  } else {
    if (int r = RemoveSentence(start + 1, true); r < 0) return r;
  }
  CommitLine();
  undo_ &= static_cast<std::uint16_t>(~kUndoSplit);
  rec = SelectionRecord{0, {}, rec.start};
  return 0;
}

int SentenceStore::UndoJoin() {
  if (loaded_ || insertion_.state != kUndoJoin) return -1;
  SelectionRecord& rec = insertion_;
  const int start = static_cast<int>(rec.start.sentence);
  LineString& line = scratchA_;
  int r = 0;
  if (undoLines_.GetCount() == 4) {
    const SentenceEntry e = SavedEntry(2);
    const SentenceItem item{e.value, e.status};
    undoLines_.GetLine(2, &line);
    if (r = InsertSentence(start, &line, 0, &item, -1, e.tagList, 1); r < 0) return r;
    const int inserted = r;
    undoLines_.GetLine(4, &line);
    if (r = ReplaceLine(start + 1, line, 1, 0); r < 0) return r;
    undoLines_.GetLine(1, &line);
    if (r = ReplaceLine(start, line, 0, 0); r < 0) return r;
    undoLines_.GetLine(3, &line);
    if (r = ReplaceLine(start, line, 1, 0); r < 0) return r;
    // Entries come back after the lines, so the status and tag list from before the join are what
    // remains.
    RestoreEntry(start, SavedEntry(1));
    r = inserted;
  } else {
    // The deleted previous sentence was empty, so its saved entry is enough to insert it again in
    // front.
    const SentenceEntry e = SavedEntry(1);
    const SentenceItem item{e.value, e.status};
    if (r = InsertSentence(start - 1, nullptr, 0, &item, -1, e.tagList, 1); r < 0) return r;
  }
  CommitLine();
  undo_ = 0;
  undoLines_.Reset();
  undoEntries_.Reset();
  rec = SelectionRecord{0, {}, {static_cast<std::uint32_t>(start + 1), 0, 0}};
  return r;
}

std::size_t SentenceStore::MemoryBytes() const {
  // Entries are counted by capacity rather than by use. For the four working lines the sum takes
  // three two-byte words per character plus one extra place: a capacity of 100 would give 4 * 101
  // * 3 * 2 = 2424 bytes.
  std::size_t bytes = source_.MemoryBytes() + translation_.MemoryBytes() + undoLines_.MemoryBytes();
  bytes += (sentences_.Capacity() + undoEntries_.Capacity()) * sizeof(SentenceEntry);
  bytes += 4u * (kMaxLineCapacity + 1u) * 3u * 2u + 4u * kConvBufferMax;  // edit, other and scratch lines
  return bytes;
}

}  // namespace textlib
