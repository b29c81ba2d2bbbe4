// TranslationInfoBlock: the GetInfo/SetInfo record of how the engine reached
// a translation, which clients keep beside the English (one per sentence in
// the editors) and hand back to reproduce it.
//
// The block is a run of variable-length integers with no header and no
// length field (its length travels beside it):
//   mode, best cost, search width, pair count (at most 256),
//   count x {position, choice}, last equivalent kind, last equivalent position,
//   then the word cache: NUL-terminated strings ended by an empty string.
//
// Integer coding:
//   v < 0                  FF (read back as -1)
//   0 <= v < 128           v
//   128 <= v < 16384       80|v>>8, v
//   16384 <= v < 2097152   C0|v>>16, v>>8, v
//   v >= 2097152           E0, v>>16, v>>8, v (only the low 24 bits survive)
// The meaning of mode, the two state values and the pairs belongs to the
// engine's analysis state; this codec only carries them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace common {

constexpr std::size_t kInfoBlockMaxBytes = 10240;  // what servers and editors keep per translation
constexpr int kInfoMaxPairs = 256;
constexpr std::size_t kWordCacheMaxBytes = 4095;   // strings with their NULs, before the final NUL

// Bytes that v takes (1 to 4).
int infoNumSize(std::int32_t v);

// Writes v at out; returns the bytes written, or kErrBufferTooSmall when room
// cannot take them (nothing is written then).
int infoWriteNum(std::int32_t v, std::uint8_t* out, std::size_t room);

// Reads one integer; returns the bytes consumed, or kErrBadArgument when the
// integer runs past size (value untouched).
int infoReadNum(const std::uint8_t* in, std::size_t size, std::int32_t* value);

struct InfoPair {
  std::int32_t position = 0;
  std::int32_t choice = 0;
  bool operator==(const InfoPair&) const = default;
};

struct TranslationInfoBlock {
  std::int32_t mode = 0;
  std::int32_t bestCost = 0;      // analysis state value A
  std::int32_t searchWidth = 0;   // analysis state value B
  std::vector<InfoPair> pairs;    // word choices, at most 256
  std::int32_t lastEquivKind = -1;      // 0 source, 1 English, -1 none
  std::int32_t lastEquivPosition = -1;  // -1 none
  std::vector<std::string> wordCache;   // chosen candidate texts
  bool operator==(const TranslationInfoBlock&) const = default;
};

// Writes the block into out (at most room bytes) and returns its length.
// kErrBadArgument: more than 256 pairs, or a cache string holding a NUL.
// kErrBufferTooSmall: room cannot hold every field up to the end of the
// cache list (all pairs are always written, so the count stays true).
// Cache strings that would pass room or the cache's 4095 bytes are left out
// whole; empty strings are skipped (an empty string ends the list).
int writeInfoBlock(const TranslationInfoBlock& block, std::uint8_t* out, std::size_t room);

// Reads a block of length bytes. length 0 gives the defaults (mode 0, no
// pairs, no equivalent, empty cache) and 0. A pair count above 256 reads
// 256, a negative one 0. Returns 0, or kErrBadArgument when the block ends
// inside the integers; out then holds what was read and defaults for the
// rest. Cache strings not ended by a NUL within the block and the cache's
// 4095 bytes are dropped.
int readInfoBlock(const std::uint8_t* in, std::size_t length, TranslationInfoBlock* out);

}  // namespace common
