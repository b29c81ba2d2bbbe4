// The frame protocol every endpoint of the platform speaks.
//
// A frame is an 8-byte header followed by its payload:
//   byte 0     version (kWireVersion)
//   byte 1     frame type (FrameType)
//   bytes 2-3  zero
//   bytes 4-7  payload length, little-endian, at most kMaxPayload
// Payload fields are little-endian and read through ByteReader, which checks
// every length against what is left. A frame that breaks any of these rules
// closes the connection it came on.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ipc {

constexpr std::uint8_t kWireVersion = 1;
constexpr std::size_t kHeaderSize = 8;
constexpr std::uint32_t kMaxPayload = 4u << 20;        // 4 MiB

enum class FrameType : std::uint8_t {
  Call = 1,       // client -> object: one call by dispatch id
  Reply = 2,      // object -> client: status and by-reference values
  Post = 3,       // process -> process endpoint: a posted window message
  Send = 4,       // process -> process endpoint: a sent message, wants SendReply
  SendReply = 5,  // its result
};

bool frameTypeKnown(std::uint8_t t);

struct Frame {
  FrameType type = FrameType::Call;
  std::string payload;
};

// Header + payload, ready to write.
std::string encodeFrame(FrameType type, std::string_view payload);

// Incremental reader for non-blocking sockets: feed() what arrived, then take
// complete frames with next(). Once bad() is set the stream is unusable.
class FrameDecoder {
 public:
  void feed(const char* data, std::size_t n);
  // true and a frame when one is complete; false when more bytes are needed
  // or the stream is bad.
  bool next(Frame& out);
  bool bad() const { return bad_; }
  bool midFrame() const { return !buf_.empty(); }   // holds part of a frame
 private:
  std::string buf_;
  std::size_t pos_ = 0;
  bool bad_ = false;
};

// Little-endian payload building.
class ByteWriter {
 public:
  void u8(std::uint8_t v) { s_.push_back(static_cast<char>(v)); }
  void u16(std::uint16_t v);
  void u32(std::uint32_t v);
  void u64(std::uint64_t v);
  void i16(std::int16_t v) { u16(static_cast<std::uint16_t>(v)); }
  void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
  void i64(std::int64_t v) { u64(static_cast<std::uint64_t>(v)); }
  void bytes(std::string_view b) { s_.append(b); }
  // u32 length, then the bytes
  void blob(std::string_view b) { u32(static_cast<std::uint32_t>(b.size())); bytes(b); }
  std::string& str() { return s_; }
 private:
  std::string s_;
};

// Bounds-checked reading: any read past the end sets fail() and yields zeros.
class ByteReader {
 public:
  explicit ByteReader(std::string_view s) : s_(s) {}
  std::uint8_t u8();
  std::uint16_t u16();
  std::uint32_t u32();
  std::uint64_t u64();
  std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
  std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
  std::int64_t i64() { return static_cast<std::int64_t>(u64()); }
  std::string_view bytes(std::size_t n);
  // u32 length (at most maxLen), then the bytes
  std::string_view blob(std::uint32_t maxLen);
  bool fail() const { return fail_; }
  std::size_t left() const { return fail_ ? 0 : s_.size() - pos_; }
  bool atEnd() const { return !fail_ && pos_ == s_.size(); }
 private:
  bool need(std::size_t n);
  std::string_view s_;
  std::size_t pos_ = 0;
  bool fail_ = false;
};

}  // namespace ipc
