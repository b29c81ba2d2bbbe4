// PhraseTable: the phrase marks of one sentence as spans, and the
// document's markup tags as numbered tag lists.
//
// Marks live on the characters (attribute bits 0x400/0x800 level 1/2,
// 0x1000/0x2000 kind 1, 0x4000/0x8000 numbered; user word bits 0-2 and 3-7
// level-1 kind and number, 8-10 and 11-15 level 2). The table collects them
// into spans, finds where each went in the translation, and turns them into
// RangeMarks for the server and PhraseData for the work file and documents,
// and back.
//
// PhraseData, 16-bit little-endian words:
//   [0] total length in bytes, [1] span count n (0-31), [2] tag-list number,
//   n spans of six words {kind, number, source start, source end,
//   translation start, translation end}, then, with a tag-list number above
//   0, the TagList record: n strings' count, their lengths (NUL included),
//   the strings. A tag string is a flag ("*": the span holds placeholder
//   text, else " "), the opening tag and, for a pair, a tab and the closing
//   tag; string k belongs to the phrase numbered k.
#pragma once
#include <cstddef>
#include <cstdint>

#include "common/range_marks.h"
#include "textlib/linestring.h"

namespace textlib {

class SentenceStore;

constexpr int kMaxPhrases = 31;
constexpr std::size_t kPhraseDataHead = 6;
constexpr std::size_t kPhraseSpanBytes = 12;

struct PhraseSpan {
  std::int16_t kind = 0;
  std::int16_t number = 0;
  std::int16_t sourceStart = 0;
  std::int16_t sourceEnd = 0;
  std::int16_t transStart = -1;
  std::int16_t transEnd = -1;
  bool operator==(const PhraseSpan&) const = default;
};

// The engine's range-mark kind of a phrase kind; numbered: the span has a
// number and the sentence a tag list.
int PhraseKindToEngineCode(int kind, bool numbered);

// What the table tells its control while it rewrites a sentence's marks.
class PhraseHost {
 public:
  virtual ~PhraseHost() = default;
  virtual void BeginUpdate() {}
  virtual void EndUpdate() {}
};

class PhraseTable {
 public:
  explicit PhraseTable(SentenceStore* store, PhraseHost* host = nullptr);
  ~PhraseTable();
  PhraseTable(const PhraseTable&) = delete;
  PhraseTable& operator=(const PhraseTable&) = delete;
  void Reset();

  int CollectPhrases(int sentence);
  int MapToTranslation(int sentence);
  int ApplyPhrases(int sentence);
  int GetSpanNumber(int sentence, int n);

  // Encoders write at most capacity bytes (-1 when the data do not fit).
  int EncodePhraseData(int sentence, std::uint32_t* length, std::uint8_t* out, std::uint32_t capacity);
  // Spans taken; 0 for no data or no spans; -1 for malformed data (nothing
  // taken); -1000 when the tag pool cannot grow.
  int DecodePhraseData(int sentence, std::uint32_t length, const std::uint8_t* data);
  int BuildRangeMarks(int sentence, common::RangeMarks* source, common::RangeMarks* translation);
  int ReadTranslationMarks(int sentence, const common::RangeMarks& marks);

  int BuildPhraseSpec(int sentence, common::RangeMarks* marks);
  int CollectPhraseData(int sentence, std::uint32_t* length, std::uint8_t* out, std::uint32_t capacity);
  int DecodeRangeMarks(int sentence, std::uint32_t length, const std::uint8_t* data, common::RangeMarks* source,
                       common::RangeMarks* translation);
  int DecodeAndApply(int sentence, std::uint32_t length, const std::uint8_t* data);
  int StoreTranslationMarks(int sentence, int flag, const common::RangeMarks& marks, std::uint32_t* length,
                            std::uint8_t* out, std::uint32_t capacity);
  int ReencodePhrases(int sentence, std::uint32_t* length, std::uint8_t* out, std::uint32_t capacity);

  // Cuts the tags out of text into line (as numbered phrases) and adds
  // their list: its number, 0 without tags, -1 for tags nested deeper than
  // two levels, -1000 when the pool cannot grow.
  int ParseTaggedText(const char* text, LineString* line);
  int AddTagList(const std::uint8_t* record, std::uint32_t length);
  const char* GetTagText(int sentence, int k) const;
  int GetTagEntry(int sentence, int k, char* tag, std::size_t tagSize, char* rest, std::size_t restSize) const;
  int RestoreTags(int sentence, LineString* line, int side);
  int MergeTagLists(int first, int second, LineString* line);

  int Sentence() const { return static_cast<int>(sentence_); }
  int SpanCount() const { return count_; }
  const PhraseSpan& Span(int i) const { return spans_[i]; }
  std::int16_t HeldTagList() const { return tagList_; }
  int TagListCount() const { return static_cast<int>(listCount_); }
  std::uint32_t PoolBytes() const { return poolUsed_; }

 private:
  struct TagListView;
  bool ListView(int number, TagListView* view) const;
  int AddSpan(int kind, int number, int start, int end);
  void MarkSpan(int sentence, int side, int from, int to, const PhraseSpan& span, int userNumber);

  SentenceStore* store_;
  PhraseHost* host_;
  std::uint32_t sentence_ = 0;
  int count_ = 0;
  std::int16_t tagList_ = 0;
  PhraseSpan spans_[kMaxPhrases + 1];
  // The tag-list pool: lists appended, never removed, numbered from 1.
  std::uint32_t* listOffsets_ = nullptr;
  std::uint32_t listCount_ = 0;
  std::uint32_t listCapacity_ = 0;
  std::uint8_t* pool_ = nullptr;
  std::uint32_t poolUsed_ = 0;
  std::uint32_t poolCapacity_ = 0;
  LineString line_;
};

}  // namespace textlib
