/*
 * Checks how the text buffer counts and terminates its bytes and rounds its capacity up in steps,
 * and how an empty file name selects a standard stream. The fixture gives each test a fresh buffer
 * and frees it even when an assertion ends the test early. A buffer declared inside a test is
 * freed there.
 */
#include <gtest/gtest.h>

#include <string>

#include "textlib/textbuf.h"

using namespace textlib;

class TextBufTest : public ::testing::Test {
 protected:
  void TearDown() override { TextBufFree(&b); }
  TextBuf b;
};

TEST_F(TextBufTest, NulBytesAreSkipped) {
  ASSERT_EQ(TextBufAppend(&b, "a\0b", 3), 1);
  EXPECT_EQ(b.length, 2u);
  EXPECT_STREQ(b.data, "ab");
  EXPECT_EQ(TextBufAppendChar(&b, 0), 0);
  EXPECT_EQ(b.length, 2u);
}

TEST_F(TextBufTest, GrowsInStepsOf4000) {
  TextBufAppendChar(&b, 'x');
  EXPECT_EQ(b.capacity, 4000u);
  TextBuf c;
  std::string big(9000, 'y');
  TextBufAppend(&c, big.data(), 9000);
  EXPECT_EQ(c.capacity, 12000u);
  EXPECT_EQ(c.length, 9000u);
  EXPECT_EQ(c.data[9000], 0);
  TextBufFree(&c);
  // With the 'x' already held this makes 4002 characters, which need a second step of 4000.
  for (int i = 0; i < 4001; ++i) TextBufAppendChar(&b, 'z');
  EXPECT_EQ(b.capacity, 8000u);
}

TEST_F(TextBufTest, DropFrontAndClear) {
  TextBufAppend(&b, "hello", 5);
  TextBufDropFront(&b, 2);
  EXPECT_STREQ(b.data, "llo");
  TextBufDropFront(&b, 3);
  EXPECT_STREQ(b.data, "");
  EXPECT_EQ(b.length, 0u);
  TextBufAppend(&b, "abc", 3);
  TextBufDropFront(&b, 99);  // more than held: empties
  EXPECT_EQ(b.length, 0u);
  TextBufAppend(&b, "abc", 3);
  std::uint32_t cap = b.capacity;
  TextBufClear(&b);
  EXPECT_EQ(b.length, 0u);
  EXPECT_EQ(b.capacity, cap);
  EXPECT_STREQ(b.data, "");
}

TEST_F(TextBufTest, ReserveAndFree) {
  EXPECT_EQ(TextBufReserve(&b, 1), 1);
  EXPECT_EQ(b.capacity, 4000u);
  EXPECT_EQ(TextBufReserve(&b, 8001), 1);
  EXPECT_EQ(b.capacity, 12000u);
  // Rounding this up to a multiple of 4000 gives 4294968000, which no longer fits in 32 bits.
  EXPECT_EQ(TextBufReserve(&b, 0xFFFFFFF0u), 0);  // refused, buffer kept
  EXPECT_EQ(b.capacity, 12000u);
  TextBufFree(&b);
  // TearDown frees this buffer again, so freeing must leave a state that a second call accepts.
  EXPECT_EQ(b.data, nullptr);
  EXPECT_EQ(b.capacity, 0u);
  TextBufInit(nullptr);
}

TEST(OpenFileOrStdStream, EmptyNameGivesStandardStreams) {
  EXPECT_EQ(OpenFileOrStdStream("", "w"), stdout);
  EXPECT_EQ(OpenFileOrStdStream(nullptr, "r"), stdin);
  EXPECT_EQ(OpenFileOrStdStream("/nonexistent/dir/x", "r"), nullptr);
}
