/*
 * Turns frames and their fields into bytes and back, the same on any host because numbers are
 * written low byte first with shifts. A frame is version, type, two zero bytes, a 32-bit length
 * and the payload. FrameDecoder takes input in pieces of any size through feed, and next hands out
 * one frame per call, so callers repeat it until it returns false.
 */
#include "platform/ipc/wire.h"

#include <cstring>

namespace ipc {

bool frameTypeKnown(std::uint8_t t) { return t >= 1 && t <= 5; }

std::string encodeFrame(FrameType type, std::string_view payload) {
  ByteWriter w;
  w.u8(kWireVersion);
  w.u8(static_cast<std::uint8_t>(type));
  w.u16(0);
  w.u32(static_cast<std::uint32_t>(payload.size()));
  w.bytes(payload);
  return std::move(w.str());
}

void FrameDecoder::feed(const char* data, std::size_t n) {
  if (bad_) return;
  // Drop what was consumed before growing the buffer again.
  if (pos_ > 0 && pos_ >= buf_.size() / 2) {
    // Waiting until about half is consumed keeps the copying small: with 60 of 100 bytes used, 40
    // move.
    buf_.erase(0, pos_);
    pos_ = 0;
  }
  buf_.append(data, n);
}

// False means either that more bytes are needed or that the stream is bad. A bad header sets bad_
// for good, since the start of the next frame can no longer be found; later input is dropped.
bool FrameDecoder::next(Frame& out) {
  if (bad_) return false;
  std::size_t avail = buf_.size() - pos_;
  if (avail < kHeaderSize) {
    if (avail == 0) { buf_.clear(); pos_ = 0; }
    return false;
  }
  const auto* h = reinterpret_cast<const unsigned char*>(buf_.data() + pos_);
  std::uint32_t len = h[4] | (h[5] << 8) | (h[6] << 16) | (static_cast<std::uint32_t>(h[7]) << 24);
  if (h[0] != kWireVersion || !frameTypeKnown(h[1]) || h[2] != 0 || h[3] != 0 || len > kMaxPayload) {
    bad_ = true;
    buf_.clear();
    pos_ = 0;
    return false;
  }
  if (avail < kHeaderSize + len) return false;
  out.type = static_cast<FrameType>(h[1]);
  out.payload.assign(buf_, pos_ + kHeaderSize, len);
  pos_ += kHeaderSize + len;
  if (pos_ == buf_.size()) { buf_.clear(); pos_ = 0; }
  return true;
}

void ByteWriter::u16(std::uint16_t v) {
  char b[2] = {static_cast<char>(v), static_cast<char>(v >> 8)};
  s_.append(b, 2);
}
void ByteWriter::u32(std::uint32_t v) {
  char b[4];
  for (int i = 0; i < 4; ++i) b[i] = static_cast<char>(v >> (8 * i));
  s_.append(b, 4);
}
void ByteWriter::u64(std::uint64_t v) {
  char b[8];
  for (int i = 0; i < 8; ++i) b[i] = static_cast<char>(v >> (8 * i));
  s_.append(b, 8);
}

// Subtracting from the size avoids the overflow that pos_ + n could have. A failure sticks: later
// reads give zero or empty, so a run of fields can be checked once at the end.
bool ByteReader::need(std::size_t n) {
  if (fail_ || s_.size() - pos_ < n) {
    fail_ = true;
    return false;
  }
  return true;
}
std::uint8_t ByteReader::u8() {
  if (!need(1)) return 0;
  return static_cast<std::uint8_t>(s_[pos_++]);
}
std::uint16_t ByteReader::u16() {
  if (!need(2)) return 0;
  auto* p = reinterpret_cast<const unsigned char*>(s_.data() + pos_);
  pos_ += 2;
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t ByteReader::u32() {
  if (!need(4)) return 0;
  auto* p = reinterpret_cast<const unsigned char*>(s_.data() + pos_);
  pos_ += 4;
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint64_t ByteReader::u64() {
  // Two statements fix the order; inside one expression the high half might be read first.
  std::uint64_t lo = u32();
  std::uint64_t hi = u32();
  return lo | (hi << 32);
}
std::string_view ByteReader::bytes(std::size_t n) {
  if (!need(n)) return {};
  // A view into the input, not a copy: it is valid only while that buffer is.
  std::string_view r = s_.substr(pos_, n);
  pos_ += n;
  return r;
}
std::string_view ByteReader::blob(std::uint32_t maxLen) {
  std::uint32_t n = u32();
  if (fail_) return {};
  // With maxLen 16 a prefix of 20 fails even if 20 bytes follow. An empty result alone does not
  // show failure, as a zero length gives one too.
  if (n > maxLen) {
    fail_ = true;
    return {};
  }
  return bytes(n);
}

}  // namespace ipc
