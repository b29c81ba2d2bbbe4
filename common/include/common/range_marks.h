// RangeMarks: the phrase marks sent with a sentence (TranslateSimple,
// Translate, SetInfo) and returned mapped onto the English (GetInfo).
//
// Wire form, 16-bit little-endian signed fields in a 200-byte buffer:
//   count                      0 or less stands for no marks
//   count times {kind, start, end}
// start and end are byte positions from 0 in the sentence text; end is the
// last byte of the marked stretch (inclusive). The buffer has room for 33
// triples; readers take at most 32 and ignore the rest.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace common {

constexpr std::size_t kRangeMarksBytes = 200;  // the buffer every caller passes
constexpr int kRangeMarksMax = 32;             // marks a reader takes
constexpr int kRangeMarksRoom = 33;            // triples the buffer can hold
constexpr std::size_t kRangeMarkBytes = 6;     // one {kind, start, end}

constexpr std::int16_t kMarkProtected = 12;  // carried into the English unchanged
constexpr std::int16_t kMarkMarkup = 15;     // markup span of the sentence's tags

struct RangeMark {
  std::int16_t kind = 0;
  std::int16_t start = 0;
  std::int16_t end = 0;  // inclusive
  bool operator==(const RangeMark&) const = default;
};

// Decoded marks: at most 32, in wire order.
struct RangeMarks {
  int count = 0;
  std::array<RangeMark, kRangeMarksMax> marks{};

  // Appends a mark; false when 32 are held already.
  bool add(const RangeMark& m);
  const RangeMark* begin() const { return marks.data(); }
  const RangeMark* end() const { return marks.data() + count; }
  bool operator==(const RangeMarks& o) const;
};

// Writes count and the marks into out, zero-filling the rest of the 200
// bytes. Returns 200, kErrBadArgument for a count outside 0..32 (or marks
// missing for a positive count), kErrBufferTooSmall when size < 200.
int encodeRangeMarks(const RangeMark* marks, int count, std::uint8_t* out, std::size_t size);
int encodeRangeMarks(const RangeMarks& marks, std::uint8_t* out, std::size_t size);

// Reads marks from a buffer of any length: a count of 0 or less gives no
// marks, more than 32 gives the first 32, and triples beyond the buffer's end
// are not read. Never fails.
RangeMarks decodeRangeMarks(const std::uint8_t* in, std::size_t size);

// The raw count field (0 when the buffer cannot hold it).
int rangeMarksCount(const std::uint8_t* in, std::size_t size);

// The check of a marks buffer that will be mapped in place (GetInfo): the
// count must lie in 0..32 and its triples must lie inside the buffer.
// Returns 0 or kErrOperationFailed (-103).
int checkRangeMarks(const std::uint8_t* in, std::size_t size);

}  // namespace common
