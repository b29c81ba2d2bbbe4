/*
 * Checks the fixed 200-byte layout of range marks, a little-endian 16-bit count followed by
 * triples of 16-bit values. Decoding clips a count that is negative or too large, whereas
 * checkRangeMarks reports it as an error, so the table runs both on the same bytes. Encoding is
 * tested by round trip, byte by byte and with refused arguments.
 */
#include <gtest/gtest.h>

#include <vector>

#include "common/error_codes.h"
#include "common/range_marks.h"
#include "common/wire.h"

using namespace common;

namespace {
// A marks buffer of the given size with a raw count and n triples {i, 10i, 10i+5}.
std::vector<std::uint8_t> rawMarks(std::size_t size, int count, int triples) {
  // The size must be at least 2 + 6 * triples, since the writes below aren't bounded. The count is
  // stored as given and may disagree with the triples.
  std::vector<std::uint8_t> b(size, 0);
  putLE16(b.data(), static_cast<std::int16_t>(count));
  for (int i = 0; i < triples; ++i) {
    std::uint8_t* p = b.data() + 2 + 6 * i;
    putLE16(p, static_cast<std::int16_t>(i));
    putLE16(p + 2, static_cast<std::int16_t>(10 * i));
    putLE16(p + 4, static_cast<std::int16_t>(10 * i + 5));
  }
  return b;
}
}  // namespace

TEST(RangeMarks, DecodeTable) {
  struct Case {
    const char* what;
    std::size_t size;
    int count;
    int triples;
    int decoded;
    int check;  // checkRangeMarks
  };
  // A 200-byte buffer has room for (200 - 2) / 6 = 33 triples, yet at most 32 are decoded. A size
  // of 20 holds 3, and the odd byte at 21 adds none.
  const Case cases[] = {
      {"no marks", 200, 0, 0, 0, 0},
      {"negative count", 200, -3, 4, 0, kErrOperationFailed},
      {"one mark", 200, 1, 1, 1, 0},
      {"32 marks", 200, 32, 32, 32, 0},
      {"33 marks fill the buffer", 200, 33, 33, 32, kErrOperationFailed},
      {"count past the buffer", 200, 1000, 33, 32, kErrOperationFailed},
      {"short buffer holds 3", 20, 5, 3, 3, kErrOperationFailed},
      {"short buffer exactly", 20, 3, 3, 3, 0},
      {"partial triple ignored", 21, 4, 3, 3, kErrOperationFailed},
      {"only the count", 2, 1, 0, 0, kErrOperationFailed},
      {"no room for the count", 1, 0, 0, 0, kErrOperationFailed},
  };
  for (const auto& c : cases) {
    // rawMarks writes two count bytes, so the one-byte case is built with 2 and cut afterwards.
    std::vector<std::uint8_t> b = rawMarks(std::max<std::size_t>(c.size, 2), c.count, c.triples);
    b.resize(c.size);
    const RangeMarks m = decodeRangeMarks(b.data(), b.size());
    EXPECT_EQ(m.count, c.decoded) << c.what;
    for (int i = 0; i < m.count; ++i) {
      EXPECT_EQ(m.marks[i], (RangeMark{static_cast<std::int16_t>(i), static_cast<std::int16_t>(10 * i),
                                       static_cast<std::int16_t>(10 * i + 5)}))
          << c.what << " mark " << i;
    }
    EXPECT_EQ(checkRangeMarks(b.data(), b.size()), c.check) << c.what;
  }
  EXPECT_EQ(decodeRangeMarks(nullptr, 200).count, 0);
}

TEST(RangeMarks, EncodeRoundTripAndLayout) {
  RangeMarks in;
  ASSERT_TRUE(in.add({kMarkProtected, 0, 5}));
  ASSERT_TRUE(in.add({kMarkMarkup, -1, 300}));
  ASSERT_TRUE(in.add({3, 7, 7}));
  // The 0xAA filling shows both an unused slot left unzeroed and a write past byte 200.
  std::vector<std::uint8_t> buf(256, 0xAA);
  ASSERT_EQ(encodeRangeMarks(in, buf.data(), buf.size()), 200);
  // Little-endian shorts: count 3, then {12, 0, 5}, {15, -1, 300} ...
  const std::uint8_t head[] = {3, 0, 12, 0, 0, 0, 5, 0, 15, 0, 0xFF, 0xFF, 0x2C, 0x01, 3, 0, 7, 0, 7, 0};
  EXPECT_TRUE(std::equal(std::begin(head), std::end(head), buf.begin()));
  for (std::size_t i = sizeof head; i < 200; ++i) ASSERT_EQ(buf[i], 0) << i;
  EXPECT_EQ(buf[200], 0xAA);  // exactly 200 bytes written
  EXPECT_EQ(decodeRangeMarks(buf.data(), 200), in);

  RangeMarks full;
  for (int i = 0; i < kRangeMarksMax; ++i) ASSERT_TRUE(full.add({1, static_cast<std::int16_t>(i), 0}));
  EXPECT_FALSE(full.add({1, 99, 0}));
  ASSERT_EQ(encodeRangeMarks(full, buf.data(), 200), 200);
  EXPECT_EQ(decodeRangeMarks(buf.data(), 200), full);
}

TEST(RangeMarks, EncodeRefusals) {
  std::vector<RangeMark> many(33, RangeMark{1, 0, 0});
  std::uint8_t buf[200];
  EXPECT_EQ(encodeRangeMarks(many.data(), 33, buf, sizeof buf), kErrBadArgument);
  EXPECT_EQ(encodeRangeMarks(many.data(), -1, buf, sizeof buf), kErrBadArgument);
  EXPECT_EQ(encodeRangeMarks(nullptr, 1, buf, sizeof buf), kErrBadArgument);
  // One mark takes just 8 bytes, but the full 200 are written whatever the count, so 199 is too
  // small.
  EXPECT_EQ(encodeRangeMarks(many.data(), 1, buf, 199), kErrBufferTooSmall);
  // A null pointer is accepted when there are no marks. This call also fills buf, which the count
  // check below depends on.
  EXPECT_EQ(encodeRangeMarks(nullptr, 0, buf, sizeof buf), 200);
  EXPECT_EQ(rangeMarksCount(buf, sizeof buf), 0);
}
