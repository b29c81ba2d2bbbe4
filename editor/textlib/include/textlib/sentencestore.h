// SentenceStore: the editor control's text model. Up to 9999 sentences,
// each a source and a translation line of 16-bit codes with attribute and
// user words, an entry {status, value word, tag-list number} and a record in
// the work file (record n - 1 for sentence n).
//
// One line at a time (sentence, side) is loaded into the edit line for
// character edits; reads look at it first, and it is written back (committed)
// before any structural change and whenever another line is loaded. One
// level of undo: the last typing, insertion, split or join, on top of the
// last deletion.
//
// Results are 16-bit codes: negative for failure (-1 general, -100 a line
// over 1024 Shift-JIS bytes, -101 over 9999 sentences, -999 over 31 tags,
// -1000 no memory, the work file's codes); each edit either completes or
// leaves text, entries and work records as they were.
#pragma once
#include <cstdint>

#include "common/error_codes.h"
#include "textlib/linestring.h"
#include "textlib/textblock.h"
#include "textlib/workstore.h"

namespace textlib {

class PhraseTable;

// The store kind the editors create (kind bits 0x1000) with every sentence
// carrying a translation line (0x8).
constexpr std::uint16_t kEditorStyle = 0x12FE;
constexpr std::uint16_t kStyleBilingual = 0x8;

constexpr int kMaxSentences = 9999;
constexpr int kMaxLineBytes = 1024;
constexpr int kErrLineTooLong = -100;
constexpr int kErrTooManySentences = -101;
constexpr int kErrTooManyTags = -999;
constexpr int kErrNoMemory = common::kErrNoMemory;

// Sentence status bits the store sets.
constexpr std::uint16_t kStatusLocked = 0x1;
constexpr std::uint16_t kStatusChanged = 0x2;

// The value word is shared by two readers. Bits 0-11 are the translation
// kind that a run stores and sends (mode = kind << 4: 1-8 a supplied
// subject, 14 passive, 15 imperative); bits 12-15 are the line kind of
// import and export (1 a heading, 0xF untranslated while importing). So a
// translated sentence never reads as a heading.
constexpr std::uint16_t kTranslationKindMask = 0x0FFF;
constexpr int kLineKindShift = 12;
constexpr int kLineKindHeading = 0x1;
constexpr int kLineKindUntranslated = 0xF;
inline int TranslationKindOf(std::int16_t value) { return static_cast<std::uint16_t>(value) & kTranslationKindMask; }
inline int LineKindOf(std::int16_t value) { return static_cast<std::uint16_t>(value) >> kLineKindShift; }
inline std::int16_t WithTranslationKind(std::int16_t value, int kind) {
  return static_cast<std::int16_t>((static_cast<std::uint16_t>(value) & ~kTranslationKindMask) | (kind & kTranslationKindMask));
}
inline std::int16_t WithLineKind(std::int16_t value, int kind) {
  return static_cast<std::int16_t>((static_cast<std::uint16_t>(value) & kTranslationKindMask) | ((kind & 0xF) << kLineKindShift));
}

// Undo states.
enum UndoBits : std::uint16_t {
  kUndoTyping = 0x1,
  kUndoDeletion = 0x2,
  kUndoInsertion = 0x8,
  kUndoSplit = 0x10,
  kUndoJoin = 0x20,
};

// Selection states the store reads, and the bits it adds.
enum SelectionBits : std::uint16_t {
  kSelSource = 0x1,
  kSelTranslation = 0x2,
  kSelWholeSentences = 0x4,
  kSelSentences = 0x10,
  kSelCorrespondence = 0x20,
  kSelPlaceholder = 0x100,   // a placeholder sentence shifted the range
  kSelEmptyDocument = 0x200  // the insertion filled an empty document
};

struct SelectionPoint {
  std::uint32_t sentence = 0;
  std::uint16_t pos = 0;
  std::int16_t side = 0;
  bool operator==(const SelectionPoint&) const = default;
};

struct SelectionRecord {
  std::uint16_t state = 0;
  SelectionPoint start, end;
  bool operator==(const SelectionRecord&) const = default;
};

// A sentence's {value word, status} as callers pass it in and out.
struct SentenceItem {
  std::int16_t value = 0;
  std::uint16_t status = 0;
};

class SentenceStore {
 public:
  explicit SentenceStore(std::uint16_t style = kEditorStyle);
  ~SentenceStore();
  SentenceStore(const SentenceStore&) = delete;
  SentenceStore& operator=(const SentenceStore&) = delete;

  void SetPhraseTable(PhraseTable* table) { phrases_ = table; }
  void SetWorkStore(WorkStore* work) { work_ = work; }
  WorkStore* GetWorkStore() const { return work_; }
  PhraseTable* GetPhraseTable() const { return phrases_; }
  void Reset();
  void MarkModified(int sentence, int side);
  void ClearModified() { modified_ = 0; }
  bool IsModified() const { return modified_ != 0; }

  // Sentences.
  int GetCount() const { return source_.GetCount(); }
  int CheckLimits(int added) const;
  // The work result: 1 done, 0 without a work store; negative on failure.
  int InsertSentence(int after, const LineString* line, int side, const SentenceItem* item, std::int16_t key,
                     std::int16_t tagList, int restore);
  int InsertPair(int after, const LineString* source, const LineString* translation, const SentenceItem* item,
                 std::int16_t key, std::int16_t tagList);
  int DeleteSentence(int n);
  std::uint16_t GetSentenceStatus(int n) const { return sentences_.GetStatus(n); }
  void SetSentenceStatus(int n, std::uint16_t bits);
  int GetSentenceItem(int n, SentenceItem* out) const;
  std::int16_t GetSentenceValue(int n) const;
  void SetSentenceValue(int n, std::int16_t value);
  std::int16_t GetTagList(int n) const;
  void SetTagList(int n, std::int16_t tagList);
  // The entry of sentence n (null outside 1..count), for direct access.
  SentenceEntry* Entry(int n) { return sentences_.At(n); }
  const SentenceEntry* Entry(int n) const { return sentences_.At(n); }

  // Work records of sentences (record n - 1 for sentence n).
  int WorkInsert(int after, std::int16_t key, const void* first = nullptr, std::uint32_t firstLength = 0,
                 const void* second = nullptr, std::uint32_t secondLength = 0);
  int WorkDelete(int n);
  int WorkDrop(int n);
  int WorkUpdate(int n, const void* first, std::uint32_t firstLength, const void* second, std::uint32_t secondLength);
  int WorkRead(int n, std::int16_t* key, void* first, std::uint32_t firstCapacity, std::uint32_t* firstLength,
               void* second, std::uint32_t secondCapacity, std::uint32_t* secondLength);
  int WorkRestore(int after);

  // Lines.
  std::uint16_t GetLineHead(int sentence, int side) const;
  int GetLineLength(int sentence, int side) const;
  int GetByteLength(int sentence, int from, int side) const;
  int GetLineBuffer(int sentence, std::uint16_t kind, std::uint16_t** out, int side) const;
  int GetLine(int sentence, LineString* out, int side) const;
  int GetSubLine(int sentence, int from, int count, LineString* out, int side);
  int LoadLine(int sentence, int side);
  int CommitLine();
  int LoadedSentence() const { return static_cast<int>(loaded_); }
  int LoadedSide() const { return loadedSide_; }

  // Line edits (each marks the sentence modified and sets undo state 1).
  int PutCharCell(int sentence, int pos, const CharCell& cell, int side);
  int InsertCharCell(int sentence, int after, const CharCell& cell, int side);
  int DeleteChar(int sentence, int pos, int side);
  int DeleteRange(int sentence, int from, int count, int side);
  int AppendLine(int sentence, const LineString& line, int side);
  int InsertLine(int sentence, int after, const LineString& line, int side, int save);
  int ReplaceLine(int sentence, const LineString& line, int side, int mark);
  int ClearLine(int sentence, int side);

  // Characters.
  int GetCharCell(int sentence, int pos, CharCell* cell, int side) const;
  int IsDoubleByte(int sentence, int pos, int side) const;
  std::uint16_t GetCharAttr(int sentence, int pos, int side) const;
  int SetCharAttr(int sentence, int pos, std::uint16_t attr, int side);
  std::uint16_t GetCharFlags(int sentence, int pos, int side) const { return GetCharAttr(sentence, pos, side) & 0xFF00; }
  int SetCharFlags(int sentence, int pos, std::uint16_t flags, int side);
  std::uint16_t GetCharUserWord(int sentence, int pos, int side) const;
  int SetCharUserWord(int sentence, int pos, std::uint16_t word, int side);
  int ResetLineMarks(int sentence, int side);

  // Phrase marks of one character, level 1 or 2.
  int GetPhraseKind(int sentence, int pos, int side, int level) const;
  int GetPhraseNumber(int sentence, int pos, int side, int level) const;
  int SetPhraseMark(int sentence, int pos, int kind, int side, int level);

  // Structural edits and undo.
  int DeleteSelection(SelectionRecord* record, SelectionPoint* out);
  int SetInsertedRange(const SelectionRecord& record);
  int SplitSentence(int n, int pos, int side);
  int JoinSentence(int n, int side, int force);
  // 0 after undoing; the failing step's code otherwise; -1 with nothing to
  // undo. out receives the record whose end is where the caret goes.
  int Undo(SelectionRecord* out);
  std::uint16_t GetUndoState() const { return undo_; }
  void SetUndoState(std::uint16_t s);
  void ClearUndoState(std::uint16_t s);
  const SelectionRecord& InsertionRecord() const { return insertion_; }
  const SelectionRecord& DeletionRecord() const { return deletion_; }
  // One undo step for a change made through whole lines, in place of any
  // step before it. Mode 0, before sentence first's lines or entry change:
  // undo puts them back. Mode 1, after sentences first..last were inserted:
  // undo removes them. 0, or -1 with nothing left to undo.
  int SaveUndoForSentences(int first, int last, int mode);

  std::uint16_t Style() const { return style_; }
  int SentenceLimit() const { return limit_; }
  // Bytes held by the tables and lines.
  std::size_t MemoryBytes() const;

 private:
  LineTable* Table(int side) { return side == 0 ? &source_ : side == 1 && Bilingual() ? &translation_ : nullptr; }
  const LineTable* Table(int side) const {
    return side == 0 ? &source_ : side == 1 && Bilingual() ? &translation_ : nullptr;
  }
  bool Bilingual() const { return style_ & kStyleBilingual; }
  bool IsLoaded(int sentence, int side) const {
    return loaded_ != 0 && loaded_ == static_cast<std::uint32_t>(sentence) && loadedSide_ == side;
  }
  int ReadLine(int sentence, int side, LineString* out) const;
  int LineBytes(int sentence, int side) const;
  template <class Edit>
  int EditLine(int sentence, int side, Edit edit);
  int InsertRow(int after, const LineString& source, const LineString& translation, const SentenceEntry& entry,
                std::int16_t key, bool restore);
  int RemoveSentence(int n, bool drop);
  int SaveUndo(int sentence);
  void BeginStep();
  void PopStep();
  bool StepSaved() const { return undoLines_.GetCount() - stepLines_ >= 2; }
  int RestoreFromStep(int n);
  int LostUndo();
  void RestoreEntry(int n, const SentenceEntry& e);
  SentenceEntry SavedEntry(int k) const { return undoEntries_.Raw(k); }
  int UndoTyping();
  int UndoDeletion();
  int UndoInsertion();
  int UndoSplit();
  int UndoJoin();

  PhraseTable* phrases_ = nullptr;
  std::uint16_t style_;
  std::int16_t lineFlags_ = static_cast<std::int16_t>(kLineFlags);
  std::int16_t modified_ = 0;
  std::uint32_t loaded_ = 0;
  std::int16_t loadedSide_ = 0;
  SentenceEntry loadedEntry_;
  LineString edit_;
  LineString other_;
  LineTable source_;
  LineTable translation_;
  SentenceTable sentences_;
  std::uint16_t undo_ = 0;
  bool undoing_ = false;
  LineTable undoLines_;
  SentenceTable undoEntries_;
  int stepLines_ = 0;    // undo lines and entries of the deletion under the
  int stepEntries_ = 0;  // current typing, insertion or split
  SelectionRecord insertion_;
  SelectionRecord deletion_;
  std::uint16_t lineBytes_ = kMaxLineBytes;
  std::uint32_t limit_ = kMaxSentences;
  WorkStore* work_ = nullptr;
  // Scratch lines of the structural edits, allocated once.
  LineString scratchA_;
  LineString scratchB_;
};

}  // namespace textlib
