/*
 * Checks the byte format of frames, calls and replies without sockets or a server. Frames are fed
 * to FrameDecoder whole, byte by byte or cut short. Call payloads go from encodeCall to
 * decodeCall, and the resulting DispParams goes through encodeReply back to decodeReply, which
 * stores into the caller's variables behind the ClientArg list. Malformed input is mostly put
 * together by hand with ByteWriter. A refused reply has to leave the caller's variables as they
 * were.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/ipc/automation.h"
#include "platform/ipc/wire.h"

namespace {

// r1 is the first of the two reserved bytes, which the decoder wants to be zero.
std::string header(std::uint8_t ver, std::uint8_t type, std::uint8_t r1, std::uint32_t len) {
  ipc::ByteWriter w;
  w.u8(ver);
  w.u8(type);
  w.u8(r1);
  w.u8(0);
  w.u32(len);
  return w.str();
}

struct BadHeader {
  const char* name;
  std::string bytes;
};

TEST(FrameDecoder, RejectsBadHeaders) {
  // Each header spoils one field and keeps the others valid. kMaxPayload + 1 is the smallest
  // length that must be refused.
  const BadHeader cases[] = {
      {"version", header(2, 1, 0, 0)},
      {"type zero", header(1, 0, 0, 0)},
      {"type unknown", header(1, 9, 0, 0)},
      {"reserved", header(1, 1, 7, 0)},
      {"length past limit", header(1, 1, 0, ipc::kMaxPayload + 1)},
      {"length huge", header(1, 1, 0, 0xFFFFFFFFu)},
  };
  for (const auto& c : cases) {
    ipc::FrameDecoder d;
    d.feed(c.bytes.data(), c.bytes.size());
    ipc::Frame f;
    EXPECT_FALSE(d.next(f)) << c.name;
    // next also returns false for a frame that is merely incomplete, so bad() is what tells a
    // refusal apart.
    EXPECT_TRUE(d.bad()) << c.name;
  }
}

TEST(FrameDecoder, ReassemblesFramesFedByteByByte) {
  std::string a = ipc::encodeFrame(ipc::FrameType::Call, "hello");
  std::string b = ipc::encodeFrame(ipc::FrameType::Reply, "");
  std::string all = a + b;
  ipc::FrameDecoder d;
  std::vector<ipc::Frame> got;
  // The first frame is 8 + 5 = 13 bytes and the second 8, so next succeeds only after bytes 13 and
  // 21. The empty payload must complete together with its header, as no further byte would trigger
  // it.
  for (char c : all) {
    d.feed(&c, 1);
    ipc::Frame f;
    while (d.next(f)) got.push_back(f);
  }
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].type, ipc::FrameType::Call);
  EXPECT_EQ(got[0].payload, "hello");
  EXPECT_EQ(got[1].type, ipc::FrameType::Reply);
  EXPECT_TRUE(got[1].payload.empty());
  EXPECT_FALSE(d.midFrame());
  EXPECT_FALSE(d.bad());
}

TEST(FrameDecoder, HoldsATruncatedFrame) {
  std::string a = ipc::encodeFrame(ipc::FrameType::Post, std::string(100, 'x'));
  ipc::FrameDecoder d;
  // 50 of 108 bytes: the whole header and 42 of the 100 payload bytes.
  d.feed(a.data(), 50);
  ipc::Frame f;
  EXPECT_FALSE(d.next(f));
  EXPECT_TRUE(d.midFrame());
  EXPECT_FALSE(d.bad());
}

TEST(ByteReader, ReadsPastTheEndFail) {
  ipc::ByteWriter w;
  w.u16(0x1234);
  w.blob("abc");
  // A blob is a 32-bit length and its bytes, so the reader has 2 + 4 + 3 = 9 bytes. A read after
  // them gives 0 and sets the fail flag.
  ipc::ByteReader r(w.str());
  EXPECT_EQ(r.u16(), 0x1234);
  EXPECT_EQ(r.blob(10), "abc");
  EXPECT_TRUE(r.atEnd());
  EXPECT_EQ(r.u32(), 0u);
  EXPECT_TRUE(r.fail());

  ipc::ByteWriter w2;
  w2.u32(5);
  w2.bytes("ab");   // claims 5, holds 2
  ipc::ByteReader r2(w2.str());
  EXPECT_TRUE(r2.blob(100).empty());
  EXPECT_TRUE(r2.fail());

  ipc::ByteReader r3(w.str());
  r3.u16();
  EXPECT_TRUE(r3.blob(2).empty());   // longer than allowed
  EXPECT_TRUE(r3.fail());
}

TEST(CallCodec, RoundTripsEveryArgumentKind) {
  char buf[16] = "in";
  std::int32_t lr = -5;
  std::int16_t sr = 300;
  const char sjis[] = "翻訳";
  std::vector<ipc::ClientArg> args{ipc::dispArg(42), ipc::dispArg(ipc::DispString{sjis, std::strlen(sjis)}),
                                   ipc::dispArg(ipc::DispBuffer{buf, sizeof buf}), ipc::dispArg(&lr),
                                   ipc::dispArg(&sr)};
  std::string wire = ipc::encodeCall(9, 63, args);
  std::uint32_t id;
  std::int32_t dispid;
  ipc::DispParams p;
  ASSERT_TRUE(ipc::decodeCall(wire, id, dispid, p));
  EXPECT_EQ(id, 9u);
  EXPECT_EQ(dispid, 63);
  ASSERT_EQ(p.count(), 5u);
  EXPECT_EQ(p.Long(0), 42);
  EXPECT_EQ(p.String(1), std::string_view(sjis));
  EXPECT_EQ(p.BufferCapacity(2), 16u);
  EXPECT_STREQ(p.Buffer(2), "in");
  EXPECT_EQ(p.LongRef(3), -5);
  EXPECT_EQ(p.ShortRef(4), 300);
  // Reading a long as a string, or position 7 of 5 arguments, throws instead of returning a
  // default.
  EXPECT_THROW(p.String(0), ipc::DispatchFault);
  EXPECT_THROW(p.Long(7), ipc::DispatchFault);

  std::strcpy(p.Buffer(2), "out!");
  p.LongRef(3) = 77;
  p.ShortRef(4) = -2;
  std::string reply = ipc::encodeReply(9, ipc::DISP_S_OK, 123, p);
  std::int32_t sc, status;
  // args still refers to buf, lr and sr, so decoding the reply is what changes them.
  ASSERT_TRUE(ipc::decodeReply(reply, 9, sc, status, args));
  EXPECT_EQ(sc, 0);
  EXPECT_EQ(status, 123);
  EXPECT_STREQ(buf, "out!");
  EXPECT_EQ(buf[15], 0);
  EXPECT_EQ(lr, 77);
  EXPECT_EQ(sr, -2);
}

// A call payload built by hand, for the malformed cases.
std::string rawCall(std::uint16_t argc, const std::function<void(ipc::ByteWriter&)>& body) {
  ipc::ByteWriter w;
  w.u32(1);
  w.i32(1);
  // argc is written as given, whatever number of arguments body adds.
  w.u16(argc);
  body(w);
  return w.str();
}

TEST(CallCodec, RejectsMalformedCalls) {
  struct Case {
    const char* name;
    std::string payload;
  };
  // After the type byte, 1 carries a 32-bit value, 2 a length and bytes, 3 a capacity and then a
  // blob, 5 a 16-bit value. The trailing-bytes case is a complete call plus one byte, so
  // decodeCall must also check that nothing is left over.
  const Case cases[] = {
      {"too many arguments", rawCall(ipc::kMaxArgs + 1, [](ipc::ByteWriter&) {})},
      {"unknown type", rawCall(1, [](ipc::ByteWriter& w) { w.u8(9); w.i32(0); })},
      {"missing argument", rawCall(2, [](ipc::ByteWriter& w) { w.u8(1); w.i32(0); })},
      {"string past its limit", rawCall(1, [](ipc::ByteWriter& w) { w.u8(2); w.u32(ipc::kMaxStringBytes + 1); })},
      {"string cut short", rawCall(1, [](ipc::ByteWriter& w) { w.u8(2); w.u32(10); w.bytes("abc"); })},
      {"buffer content past capacity",
       rawCall(1, [](ipc::ByteWriter& w) { w.u8(3); w.u32(2); w.blob("abcd"); })},
      {"buffer capacity past limit",
       rawCall(1, [](ipc::ByteWriter& w) { w.u8(3); w.u32(ipc::kMaxBufferBytes + 1); w.u32(0); })},
      {"trailing bytes", rawCall(1, [](ipc::ByteWriter& w) { w.u8(1); w.i32(0); w.u8(0); })},
      {"short by-reference cut", rawCall(1, [](ipc::ByteWriter& w) { w.u8(5); w.u8(1); })},
  };
  for (const auto& c : cases) {
    std::uint32_t id;
    std::int32_t dispid;
    ipc::DispParams p;
    EXPECT_FALSE(ipc::decodeCall(c.payload, id, dispid, p)) << c.name;
  }
}

TEST(CallCodec, MismatchedRepliesChangeNothing) {
  char buf[4] = {1, 2, 3, 4};
  std::int32_t lr = 5;
  std::vector<ipc::ClientArg> args{ipc::dispArg(ipc::DispBuffer{buf, 4}), ipc::dispArg(&lr)};
  // A reply is the call id, two 32-bit codes and a 16-bit count, then for each value its argument
  // position, its type and its content.
  auto reply = [](std::uint32_t id, const std::function<void(ipc::ByteWriter&)>& body) {
    ipc::ByteWriter w;
    w.u32(id);
    w.i32(0);
    w.i32(0);
    body(w);
    return w.str();
  };
  const std::string cases[] = {
      reply(2, [](ipc::ByteWriter& w) { w.u16(0); }),   // wrong call id
      reply(1, [](ipc::ByteWriter& w) { w.u16(1); w.u8(1); w.u8(4); w.i32(9); }),   // one value of two
      reply(1, [](ipc::ByteWriter& w) {   // buffer answer longer than the capacity
        w.u16(2); w.u8(0); w.u8(3); w.blob("toolong"); w.u8(1); w.u8(4); w.i32(9); }),
      reply(1, [](ipc::ByteWriter& w) {   // types swapped
        w.u16(2); w.u8(0); w.u8(4); w.i32(1); w.u8(1); w.u8(3); w.blob(""); }),
      reply(1, [](ipc::ByteWriter& w) {   // position out of range
        w.u16(2); w.u8(0); w.u8(3); w.blob(""); w.u8(5); w.u8(4); w.i32(9); }),
  };
  // Several of these carry a good value beside the bad part, such as 9 for lr. It must not show
  // up, so decodeReply has to check the whole reply before it stores anything.
  for (const auto& r : cases) {
    std::int32_t sc, status;
    EXPECT_FALSE(ipc::decodeReply(r, 1, sc, status, args));
    EXPECT_EQ(buf[0], 1);
    EXPECT_EQ(buf[3], 4);
    EXPECT_EQ(lr, 5);
  }
}

TEST(CallCodec, BuffersTravelWithoutTrailingZerosButArriveWhole) {
  std::vector<char> big(65536, 0);
  big[0] = 'a';
  std::vector<ipc::ClientArg> args{ipc::dispArg(ipc::DispBuffer{big.data(), 65536})};
  std::string wire = ipc::encodeCall(1, 1, args);
  // 4 + 4 + 2 bytes of call head, 1 for the type, 4 for the capacity, 4 for the blob length and
  // the single 'a' make 20 bytes.
  EXPECT_LT(wire.size(), 64u);
  std::uint32_t id;
  std::int32_t dispid;
  ipc::DispParams p;
  ASSERT_TRUE(ipc::decodeCall(wire, id, dispid, p));
  ASSERT_EQ(p.BufferCapacity(0), 65536u);
  EXPECT_EQ(p.Buffer(0)[0], 'a');
  EXPECT_EQ(p.Buffer(0)[65535], 0);
  // The server clears the first byte: the whole client buffer reads zero.
  p.Buffer(0)[0] = 0;
  big[100] = 'z';   // stale byte the server's answer must overwrite
  std::string reply = ipc::encodeReply(1, 0, 0, p);
  std::int32_t sc, st;
  // p now holds only zeros, so decodeReply must clear whatever lies beyond the content it
  // receives, up to the capacity of 65536.
  ASSERT_TRUE(ipc::decodeReply(reply, 1, sc, st, args));
  EXPECT_EQ(big[0], 0);
  EXPECT_EQ(big[100], 0);
}

TEST(CallCodec, AStringResultFollowsTheByReferenceValuesAndABadMarkIsRefused) {
  std::int32_t ref = 0;
  std::vector<ipc::ClientArg> args{ipc::dispArg(&ref)};
  ipc::DispParams p;
  // Stands in for a decoded call with one long by reference, whose value is 5.
  p.args.resize(1);
  p.args[0].type = ipc::ArgType::LongRef;
  p.args[0].l = 5;
  p.SetStringResult("結果");
  std::string reply = ipc::encodeReply(3, 0, 1, p);
  std::int32_t sc = 0, st = 0;
  std::string out;
  ASSERT_TRUE(ipc::decodeReply(reply, 3, sc, st, args, &out));
  EXPECT_EQ(out, "結果");
  EXPECT_EQ(ref, 5);
  std::string bad = reply;
  bad[bad.size() - 4 - 4 - 1] = 9;   // the mark before the blob's length and bytes
  ref = 0;
  // The reply still holds 5 for ref ahead of the string result, yet ref must stay 0 because the
  // reply as a whole is refused.
  EXPECT_FALSE(ipc::decodeReply(bad, 3, sc, st, args, &out));
  EXPECT_EQ(ref, 0);
  EXPECT_FALSE(ipc::decodeReply(reply.substr(0, reply.size() - 1), 3, sc, st, args, &out));
  // Without a string result the reply is the old form.
  ipc::DispParams plain;
  // 4 + 4 + 4 bytes for the id and the two codes, and 2 for a count of zero; no mark is added.
  EXPECT_EQ(ipc::encodeReply(3, 0, 1, plain).size(), 14u);
}

}  // namespace
