/*
 * Holds the phrase spans of one sentence at a time and moves them between four forms: flag and
 * user words on stored characters, a packed byte record, byte-offset range marks, and tagged text.
 * CollectPhrases, DecodePhraseData and ParseTaggedText fill the spans; ApplyPhrases,
 * EncodePhraseData and BuildRangeMarks turn them into another form. Methods that work on loaded
 * spans compare the sentence asked for with sentence_ and return -1 when they differ, so loading
 * comes first. Tag strings lie in one growing pool, addressed by list numbers from 1, where 0
 * means no list. line_ is a scratch line that several methods overwrite.
 */
#include "textlib/phrasetable.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "textlib/sentence.h"
#include "textlib/sentencestore.h"
#include "textlib/textmem.h"

namespace textlib {
namespace {

constexpr std::uint32_t kListStep = 50;
constexpr std::uint32_t kPoolStep = 10240;

// Little-endian and signed: the bytes FF FF read back as -1, which is how an unset translation
// position survives a round trip through Put16.
int Get16(const std::uint8_t* p) { return static_cast<std::int16_t>(p[0] | p[1] << 8); }
void Put16(std::uint8_t* p, int v) {
  p[0] = static_cast<std::uint8_t>(v & 0xFF);
  p[1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
}

// Each byte of the user word describes one nesting level: the low three bits are the kind, the
// high five the number. 0x1A is number 3, kind 2.
int Level1Number(std::uint16_t user) { return (user >> 3) & 31; }
int Level2Number(std::uint16_t user) { return (user >> 11) & 31; }

// Byte offsets (from 0) of a character range in a line: the first byte of
// from, the last byte of to.
common::RangeMark ByteRange(const LineString& line, int code, int from, int to) {
  // Positions of 0 and -1 both stand for an unset span and become -1, -1, which
  // ReadTranslationMarks takes as unset again.
  if (from < 1 || to < 1) return {static_cast<std::int16_t>(code), -1, -1};
  const int start = from > 1 ? line.ByteLength(from - 1) : 0;
  // The end is inclusive. With two double-byte characters, from 2 to 2 gives start 2 and end 3.
  const int end = line.ByteLength(to) - 1;
  return {static_cast<std::int16_t>(code), static_cast<std::int16_t>(start), static_cast<std::int16_t>(end)};
}

// The first character beginning at or after byte offset b, and the
// character holding byte offset b.
int CharFromByte(const LineString& line, int b) { return b == 0 ? 1 : line.CharIndexAtByte(b) + 1; }
int CharHoldingByte(const LineString& line, int b) { return line.CharIndexAtByte(b + 1); }

}  // namespace

// Pointers into a parsed record, not copies. A view of a pooled list is good only until AddTagList
// moves the pool or Reset frees it.
struct PhraseTable::TagListView {
  int n = 0;
  const char* strings[kMaxPhrases] = {};
  int lengths[kMaxPhrases] = {};
  std::uint32_t bytes = 0;
};

namespace {

// Reads a TagList record of at most avail bytes: at most 31 strings, each
// with its NUL inside its length, all inside the record.
template <class View>
bool ParseTagList(const std::uint8_t* p, std::uint32_t avail, View* v) {
  if (avail < 2) return false;
  const int n = Get16(p);
  // Checks that the whole length table lies inside the record before any of its entries is read.
  if (n < 0 || n > kMaxPhrases || 2u + 2u * static_cast<std::uint32_t>(n) > avail) return false;
  std::uint32_t at = 2u + 2u * static_cast<std::uint32_t>(n);
  v->n = n;
  for (int k = 0; k < n; ++k) {
    const int len = Get16(p + 2 + 2 * k);
    // A length counts the closing NUL, so even an empty string has length 1.
    if (len < 1 || at + static_cast<std::uint32_t>(len) > avail) return false;
    const char* s = reinterpret_cast<const char*>(p + at);
    // With the NUL known to be inside the length, callers can use strlen and strchr on the string.
    if (!std::memchr(s, 0, static_cast<std::size_t>(len))) return false;
    v->strings[k] = s;
    v->lengths[k] = len;
    at += static_cast<std::uint32_t>(len);
  }
  // The record's real size, which can be less than avail: ListView offers everything up to the end
  // of the pool, including later records.
  v->bytes = at;
  return true;
}

// Builds a TagList record from strings.
std::vector<std::uint8_t> TagListRecord(const std::vector<std::string>& strings) {
  std::vector<std::uint8_t> rec(2 + 2 * strings.size());
  Put16(rec.data(), static_cast<int>(strings.size()));
  for (std::size_t k = 0; k < strings.size(); ++k) {
    Put16(rec.data() + 2 + 2 * k, static_cast<int>(strings[k].size() + 1));
    rec.insert(rec.end(), strings[k].begin(), strings[k].end());
    rec.push_back(0);
  }
  return rec;
}

}  // namespace

// Kind 0 gets a mark code only when the span refers to a tag string. Kinds 6 and 7 pass
// DecodePhraseData but fall to code 0 here.
int PhraseKindToEngineCode(int kind, bool numbered) {
  switch (kind) {
    case 0: return numbered ? common::kMarkMarkup : 0;
    case 1: return common::kMarkProtected;
    case 2: return 8;
    case 3: return 9;
    case 4: return 11;
    case 5: return 10;
    default: return 0;
  }
}

PhraseTable::PhraseTable(SentenceStore* store, PhraseHost* host)
    : store_(store), host_(host), line_(kMaxLineCapacity, kLineFlags) {}

PhraseTable::~PhraseTable() { Reset(); }

// Dropping the pool makes list numbers given out earlier find nothing, because ListView checks
// them against listCount_.
void PhraseTable::Reset() {
  sentence_ = 0;
  count_ = 0;
  tagList_ = 0;
  TextFree(listOffsets_);
  TextFree(pool_);
  listOffsets_ = nullptr;
  pool_ = nullptr;
  listCount_ = listCapacity_ = poolUsed_ = poolCapacity_ = 0;
}

bool PhraseTable::ListView(int number, TagListView* view) const {
  // Rejects 0, the number for no list, as well as numbers past the last list added.
  if (number < 1 || static_cast<std::uint32_t>(number) > listCount_) return false;
  const std::uint32_t off = listOffsets_[number - 1];
  return ParseTagList(pool_ + off, poolUsed_ - off, view);
}

// Appends a copy of the record and returns its number from 1, or kErrNoMemory. Equal records are
// not merged. The record must not lie in pool_, since growing the pool can move it before the
// copy.
int PhraseTable::AddTagList(const std::uint8_t* record, std::uint32_t length) {
  if (listCount_ + 2 >= listCapacity_) {
    const std::uint32_t cap = listCapacity_ + kListStep;
    // The result goes to a separate pointer first, so a failed growth leaves the old array and its
    // capacity in use.
    auto* grown = static_cast<std::uint32_t*>(TextRealloc(listOffsets_, cap * sizeof(std::uint32_t)));
    if (!grown) return kErrNoMemory;
    listOffsets_ = grown;
    listCapacity_ = cap;
  }
  if (poolUsed_ + length + 2 >= poolCapacity_) {
    // One step may not be enough for a large record: from an empty pool, 20000 bytes raise the
    // capacity from 10240 to 20480.
    std::uint32_t cap = poolCapacity_ + kPoolStep;
    while (poolUsed_ + length + 2 >= cap) cap += kPoolStep;
    auto* grown = static_cast<std::uint8_t*>(TextRealloc(pool_, cap));
    if (!grown) return kErrNoMemory;
    pool_ = grown;
    poolCapacity_ = cap;
  }
  std::memcpy(pool_ + poolUsed_, record, length);
  // Lists are kept as offsets rather than pointers, so they stay right when the pool moves.
  listOffsets_[listCount_++] = poolUsed_;
  poolUsed_ += length;
  return static_cast<int>(listCount_);
}

// Adds a span with its translation side unset (-1, -1); MapToTranslation or ReadTranslationMarks
// fills that in later.
int PhraseTable::AddSpan(int kind, int number, int start, int end) {
  if (count_ >= kMaxPhrases) return kErrTooManyTags;
  spans_[count_++] = PhraseSpan{static_cast<std::int16_t>(kind), static_cast<std::int16_t>(number),
                                static_cast<std::int16_t>(start), static_cast<std::int16_t>(end), -1, -1};
  return 0;
}

// Rebuilds the spans from the source line's attribute words and returns their count. 0x400 marks a
// character inside a level-1 phrase and 0x800 one inside a level-2 phrase. With 0x400 on
// characters 1 to 5 and 0x800 on 3 to 4, the spans are 1..5 and then 3..4, the outer one first.
int PhraseTable::CollectPhrases(int sentence) {
  sentence_ = static_cast<std::uint32_t>(sentence);
  count_ = 0;
  // Taken before the line is read, so a sentence without phrases still has its tag list, which
  // EncodePhraseData can write alone.
  tagList_ = store_->GetTagList(sentence);
  if (store_->GetLine(sentence, &line_, 0) < 0) return 0;
  const int end = line_.Length();
  if (end < 1) return 0;
  int prev = 0;
  for (int d = 1; d <= end; ++d) {
    const std::uint16_t attr = line_.GetAttr(d), user = line_.GetUser(d);
    // A level-1 span opens only after a character with neither phrase bit, and it runs on through
    // characters that have either bit.
    if (prev == 0 && (attr & 0x400)) {
      int e = d;
      while (e < end && (line_.GetAttr(e + 1) & 0xC00)) ++e;
      // On overflow the spans found so far stay in spans_ and count_. GetSpanNumber,
      // CollectPhraseData and RestoreTags go on with them.
      if (AddSpan(user & 7, Level1Number(user), d, e) < 0) return kErrTooManyTags;
    }
    // A level-2 span can open at the start of its outer phrase or inside it, so both previous
    // states are allowed.
    if ((prev == 0 || prev == 0x400) && (attr & 0x800)) {
      int e = d;
      while (e < end && (line_.GetAttr(e + 1) & 0x800)) ++e;
      if (AddSpan((user >> 8) & 7, Level2Number(user), d, e) < 0) return kErrTooManyTags;
    }
    prev = attr & 0xC00;
  }
  return count_;
}

// Finds each span in the translation line. There the user words hold the span's place in spans_,
// counted from 1, and not its tag number, because ApplyPhrases writes k + 1. The spans must
// therefore be in the same order as when they were applied.
int PhraseTable::MapToTranslation(int sentence) {
  if (static_cast<std::uint32_t>(sentence) != sentence_) return -1;
  // An unreadable translation becomes an empty line, which leaves every span unset.
  if (store_->GetLine(sentence, &line_, 1) < 0) line_.Clear();
  const int len = line_.Length();
  for (int i = 1; i <= count_; ++i) {
    PhraseSpan& s = spans_[i - 1];
    auto has = [&](int p) {
      const std::uint16_t u = line_.GetUser(p);
      return Level1Number(u) == i || Level2Number(u) == i;
    };
    int start = 1;
    while (start <= len && !has(start)) ++start;
    if (start > len) {
      // 0, 0 means looked for and not found, while AddSpan's -1, -1 means not mapped yet. Other
      // methods treat both as unset.
      s.transStart = s.transEnd = 0;
      continue;
    }
    int end = start;
    while (end < len && has(end + 1)) ++end;
    s.transStart = static_cast<std::int16_t>(start);
    s.transEnd = static_cast<std::int16_t>(end);
  }
  return count_;
}

// Marks each character at the first free level. Number 3 with kind 1 packs to 3 * 8 + 1 = 0x19,
// stored as 0x0019 at level 1 or as 0x1900 over an existing level-1 mark.
void PhraseTable::MarkSpan(int sentence, int side, int from, int to, const PhraseSpan& span, int userNumber) {
  for (int p = from; p <= to; ++p) {
    std::uint16_t flags = store_->GetCharFlags(sentence, p, side);
    std::uint16_t user = store_->GetCharUserWord(sentence, p, side);
    const std::uint16_t bits = static_cast<std::uint16_t>((userNumber * 8 + span.kind) & 0xFF);
    // The character is already in a phrase, so this span goes to level 2 and the level-1 byte is
    // kept.
    if (flags & 0x400) {
      flags |= 0x800 | (span.kind == 1 ? 0x2000 : 0) | (span.number > 0 ? 0x8000 : 0);
      user = static_cast<std::uint16_t>(user | bits << 8);
    } else {
      flags |= 0x400 | (span.kind == 1 ? 0x1000 : 0) | (span.number > 0 ? 0x4000 : 0);
      user = bits;
    }
    store_->SetCharFlags(sentence, p, flags, side);
    store_->SetCharUserWord(sentence, p, user, side);
  }
}

// Writes the loaded spans to both lines of the sentence. With no spans it returns before touching
// the store, so marks already there remain.
int PhraseTable::ApplyPhrases(int sentence) {
  if (count_ == 0) return 0;
  if (static_cast<std::uint32_t>(sentence) != sentence_) return -1;
  if (host_) host_->BeginUpdate();
  // Old marks must go first: MarkSpan picks the level from the flags it finds, and a leftover
  // 0x400 would push a new span to level 2.
  store_->ResetLineMarks(sentence, 0);
  store_->ResetLineMarks(sentence, 1);
  store_->SetTagList(sentence, tagList_);
  for (int k = 0; k < count_; ++k) {
    const PhraseSpan& s = spans_[k];
    // Source characters carry the tag number, translation characters the span's index, which
    // MapToTranslation searches for. Spans with an unset translation are skipped on that side.
    MarkSpan(sentence, 0, s.sourceStart, s.sourceEnd, s, s.number);
    if (s.transStart >= 1 && s.transStart <= s.transEnd) MarkSpan(sentence, 1, s.transStart, s.transEnd, s, k + 1);
  }
  // Nothing returns between BeginUpdate and here, so the two calls stay paired.
  if (host_) host_->EndUpdate();
  return 0;
}

// Collects the sentence anew, which replaces the loaded spans. When there are too many phrases,
// the first kMaxPhrases can still be asked for.
int PhraseTable::GetSpanNumber(int sentence, int n) {
  const int count = CollectPhrases(sentence);
  if (n < 1 || n > std::max(count == kErrTooManyTags ? kMaxPhrases : count, 0)) return 0;
  return spans_[n - 1].number;
}

// Writes total size, span count and list number, then six 16-bit words per span, then the tag list
// record. With neither spans nor a list it succeeds with length 0 and leaves out untouched.
int PhraseTable::EncodePhraseData(int sentence, std::uint32_t* length, std::uint8_t* out, std::uint32_t capacity) {
  *length = 0;
  if (static_cast<std::uint32_t>(sentence) != sentence_) return -1;
  TagListView list;
  const bool tags = tagList_ > 0 && ListView(tagList_, &list);
  if (count_ <= 0 && !tags) return 0;
  const std::uint32_t total = static_cast<std::uint32_t>(kPhraseDataHead + kPhraseSpanBytes * count_) + (tags ? list.bytes : 0);
  // The total must fit both the caller's buffer and a positive signed 16-bit word.
  if (total > capacity || total > 0x7FFF) return -1;
  Put16(out, static_cast<int>(total));
  Put16(out + 2, count_);
  // The reader uses this number only as a yes or no: DecodePhraseData adds the list to its own
  // pool and gets a new number.
  Put16(out + 4, tags ? tagList_ : 0);
  std::uint8_t* p = out + kPhraseDataHead;
  for (int k = 0; k < count_; ++k, p += kPhraseSpanBytes) {
    const PhraseSpan& s = spans_[k];
    const int words[6] = {s.kind, s.number, s.sourceStart, s.sourceEnd, s.transStart, s.transEnd};
    for (int w = 0; w < 6; ++w) Put16(p + 2 * w, words[w]);
  }
  if (tags) std::memcpy(p, pool_ + listOffsets_[tagList_ - 1], list.bytes);
  *length = total;
  return 0;
}

// Loads a record written by EncodePhraseData and returns the span count. Null data, a short record
// or a count of 0 returns 0, and a record that fails a check returns -1; in these cases the spans
// loaded before stay as they were.
int PhraseTable::DecodePhraseData(int sentence, std::uint32_t length, const std::uint8_t* data) {
  if (!data || length < kPhraseDataHead) return 0;
  // The mask undoes Get16's sign extension, so the stored total compares as an unsigned number.
  if (static_cast<std::uint32_t>(Get16(data) & 0xFFFF) != length) return -1;
  const int count = Get16(data + 2), tag = Get16(data + 4);
  if (count < 0 || count > kMaxPhrases || tag < 0) return -1;
  if (count == 0) return 0;
  const std::uint32_t spansEnd = static_cast<std::uint32_t>(kPhraseDataHead + kPhraseSpanBytes * count);
  if (spansEnd > length || sentence < 1 || sentence > store_->GetCount()) return -1;
  // Read everything first: the spans against the lines, then the tag list.
  const int srcLen = store_->GetLineLength(sentence, 0), trnLen = std::max(store_->GetLineLength(sentence, 1), 0);
  PhraseSpan spans[kMaxPhrases];
  for (int k = 0; k < count; ++k) {
    const std::uint8_t* p = data + kPhraseDataHead + kPhraseSpanBytes * k;
    PhraseSpan s{static_cast<std::int16_t>(Get16(p)),      static_cast<std::int16_t>(Get16(p + 2)),
                 static_cast<std::int16_t>(Get16(p + 4)),  static_cast<std::int16_t>(Get16(p + 6)),
                 static_cast<std::int16_t>(Get16(p + 8)),  static_cast<std::int16_t>(Get16(p + 10))};
    // Both unset forms are accepted, since EncodePhraseData writes whichever one the span holds.
    const bool unset = (s.transStart == -1 && s.transEnd == -1) || (s.transStart == 0 && s.transEnd == 0);
    if (s.kind < 0 || s.kind > 7 || s.number < 0 || s.number > kMaxPhrases || s.sourceStart < 1 ||
        s.sourceStart > s.sourceEnd || s.sourceEnd > srcLen ||
        (!unset && (s.transStart < 1 || s.transStart > s.transEnd || s.transEnd > trnLen)))
      return -1;
    spans[k] = s;
  }
  TagListView list;
  if (tag > 0 && !ParseTagList(data + spansEnd, length - spansEnd, &list)) return -1;
  int number = 0;
  if (tag > 0) {
    // Passes the parsed size, not the remaining length, so bytes after the list do not enter the
    // pool.
    number = AddTagList(data + spansEnd, list.bytes);
    if (number < 0) return number;
  }
  // The loaded state changes only from here on, after the last step that can fail.
  sentence_ = static_cast<std::uint32_t>(sentence);
  count_ = count;
  std::copy(spans, spans + count, spans_);
  tagList_ = static_cast<std::int16_t>(number);
  return count;
}

// Makes one mark per span, in span order, for either side; a null output skips that side. Unset
// spans are added too, as -1, -1, because ReadTranslationMarks pairs mark k with span k.
int PhraseTable::BuildRangeMarks(int sentence, common::RangeMarks* source, common::RangeMarks* translation) {
  if (static_cast<std::uint32_t>(sentence) != sentence_) return -1;
  const bool numberedList = tagList_ >= 1;
  for (int side = 0; side < 2; ++side) {
    common::RangeMarks* marks = side == 0 ? source : translation;
    if (!marks) continue;
    *marks = common::RangeMarks{};
    if (count_ <= 0) continue;
    if (store_->GetLine(sentence, &line_, side) < 0) line_.Clear();
    for (int k = 0; k < count_; ++k) {
      const PhraseSpan& s = spans_[k];
      const int code = PhraseKindToEngineCode(s.kind, s.number >= 1 && numberedList);
      marks->add(side == 0 ? ByteRange(line_, code, s.sourceStart, s.sourceEnd)
                           : ByteRange(line_, code, s.transStart, s.transEnd));
    }
  }
  return 0;
}

// Takes over translation positions from marks in the same order as the spans; a different count is
// refused. For double-byte text, a mark from byte 2 to byte 3 becomes character 2 alone.
int PhraseTable::ReadTranslationMarks(int sentence, const common::RangeMarks& marks) {
  if (static_cast<std::uint32_t>(sentence) != sentence_ || marks.count != count_) return -1;
  if (store_->GetLine(sentence, &line_, 1) < 0) line_.Clear();
  for (int k = 0; k < count_; ++k) {
    const common::RangeMark& m = marks.marks[k];
    PhraseSpan& s = spans_[k];
    if (m.start < 0 || m.end < m.start) {
      s.transStart = s.transEnd = -1;
      continue;
    }
    s.transStart = static_cast<std::int16_t>(CharFromByte(line_, m.start));
    s.transEnd = static_cast<std::int16_t>(CharHoldingByte(line_, m.end));
  }
  return count_;
}

// Gives source marks only. Success is 0, not the span count, and a sentence without phrases also
// returns 0, with empty marks.
int PhraseTable::BuildPhraseSpec(int sentence, common::RangeMarks* marks) {
  *marks = common::RangeMarks{};
  const int r = CollectPhrases(sentence);
  if (r <= 0) return r;
  BuildRangeMarks(sentence, marks, nullptr);
  return 0;
}

int PhraseTable::CollectPhraseData(int sentence, std::uint32_t* length, std::uint8_t* out, std::uint32_t capacity) {
  *length = 0;
  const int r = CollectPhrases(sentence);
  MapToTranslation(sentence);
  // Encodes even when the phrase limit was passed: the spans that fit are written, and the error
  // code is still returned below.
  if (int e = EncodePhraseData(sentence, length, out, capacity); e < 0) return e;
  if (r == kErrTooManyTags) return r;
  return r < 1 ? r : 0;
}

int PhraseTable::DecodeRangeMarks(int sentence, std::uint32_t length, const std::uint8_t* data,
                                  common::RangeMarks* source, common::RangeMarks* translation) {
  // Clears the outputs first, so a refused or empty record leaves empty marks rather than old
  // ones.
  if (source) *source = common::RangeMarks{};
  if (translation) *translation = common::RangeMarks{};
  const int r = DecodePhraseData(sentence, length, data);
  if (r > 0) BuildRangeMarks(sentence, source, translation);
  return r;
}

int PhraseTable::DecodeAndApply(int sentence, std::uint32_t length, const std::uint8_t* data) {
  const int r = DecodePhraseData(sentence, length, data);
  if (r > 0) ApplyPhrases(sentence);
  return r;
}

int PhraseTable::StoreTranslationMarks(int sentence, int, const common::RangeMarks& marks, std::uint32_t* length,
                                       std::uint8_t* out, std::uint32_t capacity) {
  *length = 0;
  const int r = ReadTranslationMarks(sentence, marks);
  if (r > 0) {
    // The marks go to the store before encoding, so they stay there even if out is too small and
    // an error is returned.
    ApplyPhrases(sentence);
    if (int e = EncodePhraseData(sentence, length, out, capacity); e < 0) return e;
  }
  return r;
}

// Hands the loaded spans to another sentence by changing sentence_, which lets them pass the
// checks in ApplyPhrases and EncodePhraseData. Their character positions are kept as they are. It
// needs both spans and a tag list, as ParseTaggedText leaves them.
int PhraseTable::ReencodePhrases(int sentence, std::uint32_t* length, std::uint8_t* out, std::uint32_t capacity) {
  *length = 0;
  if (count_ <= 0 || tagList_ <= 0) return 0;
  sentence_ = static_cast<std::uint32_t>(sentence);
  ApplyPhrases(sentence);
  return EncodePhraseData(sentence, length, out, capacity);
}

// Splits tagged text into a plain line with phrase marks and a new tag list. Returns the list's
// number, 0 when there are no tags, -1 for nesting deeper than two levels, or kErrNoMemory.
int PhraseTable::ParseTaggedText(const char* text, LineString* line) {
  if (!text || !*text) return 0;
  const std::size_t size = std::strlen(text) * 2 + 64;
  std::vector<char> plain(size);
  SentenceTagTable table;
  HtmlScanTag(text, plain.data(), size, &table, nullptr, 0);
  if (line->Assign(plain.data()) < 0 || line->SetArrays(kLineFlags) < 0) return kErrNoMemory;
  // The spans belong to no stored sentence yet; ReencodePhrases binds them to one.
  sentence_ = 0;
  count_ = 0;
  tagList_ = 0;
  if (table.count == 0) return 0;
  std::vector<std::string> strings;
  for (int t = 1; t <= table.count; ++t) {
    const SentenceTagEntry& e = table.entries[t - 1];
    const char* str = table.pool + e.textOffset;
    strings.emplace_back(str);
    // A leading '*' in the tag string makes the phrase kind 1, the protected kind.
    const int kind = str[0] == '*' ? 1 : 0;
    const int from = CharFromByte(*line, e.start), to = CharHoldingByte(*line, e.end);
    for (int p = from; p <= to && p <= line->Length(); ++p) {
      const std::uint16_t attr = line->GetAttr(p), user = line->GetUser(p);
      if (attr & 0x800) {
        count_ = 0;  // deeper than two levels: nothing is taken
        return -1;
      }
      if (attr & 0x400) {
        // The same bits MarkSpan sets for a numbered phrase: 0x8000 and 0x800, with 0x2000 added
        // for kind 1.
        line->SetAttr(p, static_cast<std::uint16_t>(attr | (kind ? 0xA800 : 0x8800)));
        line->SetUser(p, static_cast<std::uint16_t>((user & 0xFF) | (kind ? 0x100 : 0) | t * 2048));
      } else {
        line->SetAttr(p, static_cast<std::uint16_t>(attr | (kind ? 0x5400 : 0x4400)));
        // Tag 2 with kind 1 gives 17 here; at level 2 the same pair is 2 * 2048 + 256 = 0x1100.
        line->SetUser(p, static_cast<std::uint16_t>(t * 8 + kind));
      }
    }
    // Both sides get the same positions, because there is just one line to describe.
    spans_[count_++] = PhraseSpan{static_cast<std::int16_t>(kind), static_cast<std::int16_t>(t),
                                  static_cast<std::int16_t>(from), static_cast<std::int16_t>(to),
                                  static_cast<std::int16_t>(from), static_cast<std::int16_t>(to)};
  }
  const std::vector<std::uint8_t> rec = TagListRecord(strings);
  const int number = AddTagList(rec.data(), static_cast<std::uint32_t>(rec.size()));
  if (number < 0) return number;
  tagList_ = static_cast<std::int16_t>(number);
  return number;
}

// Out-of-range k is clamped: 0 gives the first string, a number too large the last. The pointer
// leads into the pool, so copy the text before adding a list.
const char* PhraseTable::GetTagText(int sentence, int k) const {
  TagListView list;
  if (!ListView(store_->GetTagList(sentence), &list) || list.n < 1) return nullptr;
  return list.strings[std::clamp(k, 1, list.n) - 1];
}

// A tag string is one marker character, the tag, a tab and the rest. "*AB", a tab and "CD" give AB
// and CD and return 1. The result 0 means either no '*' or no string.
int PhraseTable::GetTagEntry(int sentence, int k, char* tag, std::size_t tagSize, char* rest,
                             std::size_t restSize) const {
  if (tag && tagSize) tag[0] = 0;
  if (rest && restSize) rest[0] = 0;
  const char* s = GetTagText(sentence, k);
  if (!s) return 0;
  const char* body = s[0] ? s + 1 : s;
  const char* tab = std::strchr(body, '\t');
  const std::size_t open = tab ? static_cast<std::size_t>(tab - body) : std::strlen(body);
  if (tag && tagSize) {
    // The tag is cut to 128 characters or to the buffer, whichever is shorter, leaving room for
    // the NUL.
    const std::size_t n = std::min({open, std::size_t{128}, tagSize - 1});
    std::memcpy(tag, body, n);
    tag[n] = 0;
  }
  if (rest && restSize && tab) {
    const std::size_t n = std::min(std::strlen(tab + 1), restSize - 1);
    std::memcpy(rest, tab + 1, n);
    rest[n] = 0;
  }
  return s[0] == '*' ? 1 : 0;
}

// Puts the tag strings back into the caller's line, whose text must match the chosen side of the
// sentence, as the spans are character positions in it.
int PhraseTable::RestoreTags(int sentence, LineString* line, int side) {
  int r = CollectPhrases(sentence);
  if (r == kErrTooManyTags) r = count_;
  if (side == 1 && r > 0) r = MapToTranslation(sentence);
  TagListView list;
  if (r <= 0 || !ListView(tagList_, &list)) return r <= 0 ? r : 0;
  SentenceTagTable table;
  for (int k = 0; k < count_; ++k) {
    const PhraseSpan& s = spans_[k];
    if (s.number < 1 || s.number > list.n) continue;
    const common::RangeMark m = side == 0 ? ByteRange(*line, 0, s.sourceStart, s.sourceEnd)
                                          : ByteRange(*line, 0, s.transStart, s.transEnd);
    const char* str = list.strings[s.number - 1];
    const std::size_t need = std::strlen(str) + 1;
    // Spans without a position on this side are left out, as are strings the fixed pool cannot
    // hold.
    if (m.start < 0 || table.poolUsed + need > SentenceTagTable::kPoolSize) continue;
    std::memcpy(table.pool + table.poolUsed, str, need);
    if (TagTableInsert(&table, m.start, m.end, table.poolUsed) < 0) break;
    // Advanced only after the insert, which takes the old value as the string's offset.
    table.poolUsed = static_cast<std::int16_t>(table.poolUsed + need);
  }
  const std::string text = line->ToSjis();
  // Room for the text and every string placed in the pool. The call below is fully qualified
  // because this method's own name hides the free function.
  std::vector<char> out(text.size() + static_cast<std::size_t>(table.poolUsed) + 64);
  ::textlib::RestoreTags(text.c_str(), out.data(), out.size(), &table, nullptr);
  return line->Assign(out.data()) < 0 ? kErrNoMemory : 0;
}

// Joins two lists into a new one, the first list's strings in front, and renumbers line, whose
// words refer to the second list. If either list is empty, the other's number is returned and no
// renumbering is needed.
int PhraseTable::MergeTagLists(int first, int second, LineString* line) {
  TagListView u, w;
  const int a = ListView(first, &u) ? u.n : 0, b = ListView(second, &w) ? w.n : 0;
  if (a < 1) return second;
  if (b < 1) return first;
  if (a + b > kMaxPhrases) return -1;
  std::vector<std::string> strings;
  // The strings are copied because AddTagList can move the pool that both views point into.
  for (int k = 0; k < a; ++k) strings.emplace_back(u.strings[k]);
  for (int k = 0; k < b; ++k) strings.emplace_back(w.strings[k]);
  const std::vector<std::uint8_t> rec = TagListRecord(strings);
  const int number = AddTagList(rec.data(), static_cast<std::uint32_t>(rec.size()));
  if (number < 0) return number;
  for (int p = 1; p <= line->Length(); ++p) {
    std::uint16_t user = line->GetUser(p);
    // 0 means no number and stays 0. With three strings in the first list, 0x11 (number 2, kind 1)
    // becomes 0x29 (number 5, kind 1).
    if (const int n1 = Level1Number(user)) user = static_cast<std::uint16_t>((user & ~0xF8u) | ((n1 + a) & 31) << 3);
    if (const int n2 = Level2Number(user)) user = static_cast<std::uint16_t>((user & 0x07FFu) | ((n2 + a) & 31) << 11);
    line->SetUser(p, user);
  }
  return number;
}

}  // namespace textlib
