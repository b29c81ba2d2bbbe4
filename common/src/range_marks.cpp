/*
 * Keeps a bounded list of range marks and converts it to and from a fixed-size little-endian
 * image: a 16-bit count, then kind, start and end for each mark. Encoding refuses bad arguments.
 * Decoding is lenient and returns the whole marks it can find, so a caller that must detect a
 * damaged image uses checkRangeMarks.
 */
#include "common/range_marks.h"

#include <algorithm>
#include <cstring>

#include "common/error_codes.h"
#include "common/wire.h"

namespace common {

bool RangeMarks::add(const RangeMark& m) {
  if (count >= kRangeMarksMax) return false;
  marks[static_cast<std::size_t>(count++)] = m;
  return true;
}

bool RangeMarks::operator==(const RangeMarks& o) const {
  // The counts are compared first, which keeps std::equal within the used marks of both lists.
  return count == o.count && std::equal(begin(), end(), o.begin());
}

int encodeRangeMarks(const RangeMark* marks, int count, std::uint8_t* out, std::size_t size) {
  if (count < 0 || count > kRangeMarksMax || (count > 0 && !marks)) return kErrBadArgument;
  if (!out || size < kRangeMarksBytes) return kErrBufferTooSmall;
  // Unused mark places become zero, so equal lists give equal bytes.
  std::memset(out, 0, kRangeMarksBytes);
  putLE16(out, static_cast<std::int16_t>(count));
  std::uint8_t* p = out + 2;
  for (int i = 0; i < count; ++i, p += kRangeMarkBytes) {
    putLE16(p, marks[i].kind);
    putLE16(p + 2, marks[i].start);
    putLE16(p + 4, marks[i].end);
  }
  return static_cast<int>(kRangeMarksBytes);
}

int encodeRangeMarks(const RangeMarks& marks, std::uint8_t* out, std::size_t size) {
  return encodeRangeMarks(marks.marks.data(), marks.count, out, size);
}

int rangeMarksCount(const std::uint8_t* in, std::size_t size) {
  if (!in || size < 2) return 0;
  return getLE16(in);
}

RangeMarks decodeRangeMarks(const std::uint8_t* in, std::size_t size) {
  RangeMarks r;
  const int claimed = rangeMarksCount(in, size);
  if (claimed <= 0) return r;
  // A positive claim implies size is at least 2, so the subtraction cannot wrap. If 5 marks are
  // claimed but only 2 fit whole, 2 are read.
  const std::size_t held = (size - 2) / kRangeMarkBytes;
  const int n = static_cast<int>(std::min<std::size_t>({static_cast<std::size_t>(claimed),
                                                        static_cast<std::size_t>(kRangeMarksMax), held}));
  const std::uint8_t* p = in + 2;
  for (int i = 0; i < n; ++i, p += kRangeMarkBytes) {
    r.add({getLE16(p), getLE16(p + 2), getLE16(p + 4)});
  }
  return r;
}

int checkRangeMarks(const std::uint8_t* in, std::size_t size) {
  if (!in || size < 2) return kErrOperationFailed;
  const int n = getLE16(in);
  if (n < 0 || n > kRangeMarksMax) return kErrOperationFailed;
  if (2 + static_cast<std::size_t>(n) * kRangeMarkBytes > size) return kErrOperationFailed;
  return 0;
}

}  // namespace common
