/*
 * Packs translation settings into a compact byte block and reads them back. Numbers take one to
 * four bytes, high byte first, with the length shown by the leading bits, and a list of
 * NUL-terminated strings follows them. Writer and reader must handle the fields in the same order:
 * three settings, the pair count, the pairs, two values for the last equivalent, then the strings.
 */
#include "common/info_block.h"

#include <algorithm>
#include <cstring>

#include "common/error_codes.h"

namespace common {

// The limits are 2^7, 2^14 and 2^21: each added byte brings 8 bits but costs one more length bit.
int infoNumSize(std::int32_t v) {
  if (v < 128) return 1;  // negatives included: one byte FF
  if (v < 16384) return 2;
  if (v < 2097152) return 3;
  return 4;
}

int infoWriteNum(std::int32_t v, std::uint8_t* out, std::size_t room) {
  const int n = infoNumSize(v);
  if (!out || room < static_cast<std::size_t>(n)) return kErrBufferTooSmall;
  // Every negative number is stored as the same byte, so -5 reads back as -1.
  if (v < 0) {
    out[0] = 0xFF;
    return 1;
  }
  const auto u = static_cast<std::uint32_t>(v);
  switch (n) {
    case 1:
      out[0] = static_cast<std::uint8_t>(u);
      break;
    case 2:
      // 300 is 0x012C and becomes 81 2C; the reader computes 1 * 256 + 44.
      out[0] = static_cast<std::uint8_t>(0x80 | (u >> 8));
      out[1] = static_cast<std::uint8_t>(u & 0xFF);
      break;
    case 3:
      out[0] = static_cast<std::uint8_t>(0xC0 | (u >> 16));
      out[1] = static_cast<std::uint8_t>((u >> 8) & 0xFF);
      out[2] = static_cast<std::uint8_t>(u & 0xFF);
      break;
    default:
      out[0] = 0xE0;
      out[1] = static_cast<std::uint8_t>((u >> 16) & 0xFF);
      out[2] = static_cast<std::uint8_t>((u >> 8) & 0xFF);
      out[3] = static_cast<std::uint8_t>(u & 0xFF);
      break;
  }
  return n;
}

int infoReadNum(const std::uint8_t* in, std::size_t size, std::int32_t* value) {
  if (!in || size < 1) return kErrBadArgument;
  const std::uint8_t b = in[0];
  // Must come before the length test, where FF would look like the start of a four-byte number.
  if (b == 0xFF) {
    if (value) *value = -1;
    return 1;
  }
  if (b < 0x80) {
    if (value) *value = b;
    return 1;
  }
  // Leading bits 10 mean two bytes, 110 three and 111 four.
  const std::size_t n = (b & 0x40) ? ((b & 0x20) ? 4 : 3) : 2;
  if (size < n) return kErrBadArgument;
  std::uint32_t v = (b & 0x7Fu) * 256u + in[1];
  if (b & 0x40) {
    // The mask drops the length bit that moved up with the first byte. For C0 4E 20, v goes from
    // 0x404E to 0x4E and then to 0x4E20, which is 20000.
    v = (v & 0x3FFFu) * 256u + in[2];
    if (b & 0x20) v = (v & 0x1FFFFFu) * 256u + in[3];
  }
  if (value) *value = static_cast<std::int32_t>(v);
  return static_cast<int>(n);
}

int writeInfoBlock(const TranslationInfoBlock& block, std::uint8_t* out, std::size_t room) {
  if (block.pairs.size() > static_cast<std::size_t>(kInfoMaxPairs)) return kErrBadArgument;
  // A NUL inside a string would make the reader see two strings.
  for (const auto& s : block.wordCache) {
    if (s.find('\0') != std::string::npos) return kErrBadArgument;
  }
  if (!out) return kErrBufferTooSmall;

  std::size_t pos = 0;
  // Moves pos only after a successful write; the && chains below stop at the first failure.
  auto num = [&](std::int32_t v) {
    const int n = infoWriteNum(v, out + pos, room - pos);
    if (n < 0) return false;
    pos += static_cast<std::size_t>(n);
    return true;
  };
  bool ok = num(block.mode) && num(block.bestCost) && num(block.searchWidth) &&
            num(static_cast<std::int32_t>(block.pairs.size()));
  for (std::size_t i = 0; ok && i < block.pairs.size(); ++i) {
    ok = num(block.pairs[i].position) && num(block.pairs[i].choice);
  }
  ok = ok && num(block.lastEquivKind) && num(block.lastEquivPosition);
  if (!ok || pos >= room) return kErrBufferTooSmall;  // the list's final NUL must fit

  // Whole strings only, leaving room for the empty string that ends the list.
  const std::size_t limit = std::min(room - pos - 1, kWordCacheMaxBytes);
  std::size_t used = 0;
  for (const auto& s : block.wordCache) {
    // An empty string would read as the end of the list.
    if (s.empty()) continue;
    if (used + s.size() + 1 > limit) break;
    std::memcpy(out + pos + used, s.data(), s.size());
    used += s.size();
    out[pos + used++] = 0;
  }
  pos += used;
  out[pos++] = 0;
  return static_cast<int>(pos);
}

// Length 0 succeeds with default values, even if in is null. On a read error, out keeps the
// numbers and complete pairs read so far.
int readInfoBlock(const std::uint8_t* in, std::size_t length, TranslationInfoBlock* out) {
  TranslationInfoBlock b;
  if (out) *out = b;
  if (length == 0) return 0;
  if (!in) return kErrBadArgument;

  std::size_t pos = 0;
  auto num = [&](std::int32_t* v) {
    const int n = infoReadNum(in + pos, length - pos, v);
    if (n < 0) return false;
    pos += static_cast<std::size_t>(n);
    return true;
  };
  std::int32_t count = 0;
  bool ok = num(&b.mode) && num(&b.bestCost) && num(&b.searchWidth) && num(&count);
  // A negative count is treated as no pairs.
  count = std::clamp(count, 0, kInfoMaxPairs);
  for (std::int32_t i = 0; ok && i < count; ++i) {
    InfoPair p;
    ok = num(&p.position) && num(&p.choice);
    if (ok) b.pairs.push_back(p);
  }
  // Held in locals so that the two fields of b change together or not at all.
  std::int32_t kind = -1, position = -1;
  ok = ok && num(&kind) && num(&position);
  if (ok) {
    b.lastEquivKind = kind;
    b.lastEquivPosition = position;
    const std::size_t end = pos + std::min(length - pos, kWordCacheMaxBytes);
    // Ends at the empty string or at the limit, so a list without its final NUL is accepted.
    while (pos < end && in[pos] != 0) {
      const auto* nul = static_cast<const std::uint8_t*>(std::memchr(in + pos, 0, end - pos));
      if (!nul) break;  // a string cut by the block's end is not taken
      const std::size_t len = static_cast<std::size_t>(nul - (in + pos));
      b.wordCache.emplace_back(reinterpret_cast<const char*>(in + pos), len);
      pos += len + 1;
    }
  }
  if (out) *out = std::move(b);
  return ok ? 0 : kErrBadArgument;
}

}  // namespace common
