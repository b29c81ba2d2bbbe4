// The QS_ layer in-process over the test double of the service layer.
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "common/error_codes.h"
#include "fake_service.h"
#include "server/qs.h"

using namespace server;
using namespace common;

namespace {

// Each test starts with the engine up and client 1 current. The engine is ended while the service
// is still set. The fake itself is one shared object, so a dictionary list or mode set in one test
// is still there in the next.
class QsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setEngineService(fake::service());
    ASSERT_EQ(QS_init("/inst/"), 0);
    QS_setclient(1);
  }
  void TearDown() override {
    QS_end();
    setEngineService(nullptr);
  }
  std::uint8_t marks_[200] = {};
};

// Two ranges with exclusive ends and the expected relation: 0 apart, 1 partly overlapping, 2
// equal, 3 the first inside the second, 4 the second inside the first. Touching ranges such as 0-5
// and 5-9 are apart, and a shared start or end still counts as inside.
struct Rel {
  int s1, e1, s2, e2, want;
};

TEST(QsRange, RelationTable) {
  const Rel cases[] = {
      {0, 5, 5, 9, 0}, {0, 6, 5, 9, 1}, {2, 4, 0, 9, 3}, {0, 9, 2, 4, 4}, {0, 9, 0, 4, 4},
      {0, 4, 0, 9, 3}, {3, 7, 3, 7, 2}, {5, 9, 0, 6, 1}, {6, 9, 0, 6, 0}, {2, 9, 0, 9, 3},
  };
  for (const Rel& c : cases)
    EXPECT_EQ(QS_rangerelation(c.s1, c.e1, c.s2, c.e2), c.want) << c.s1 << "," << c.e1 << " vs " << c.s2 << "," << c.e2;
}

TEST_F(QsTest, CallerThatIsNotTheClientIsRefused) {
  std::int32_t len = 64;
  char buf[64];
  EXPECT_EQ(QS_gettrntxt(2, &len, buf, sizeof buf), kErrBusy);
  EXPECT_EQ(QS_error(), kErrBusy);
  EXPECT_EQ(QS_lock(1), 0);
  EXPECT_EQ(QS_lock(2), kErrBusy);
  EXPECT_EQ(QS_setmode(2, "0000"), kErrBusy);
  QS_unlock();
  // With the lock free, setting the mode makes the caller the client, whereas fetching the text
  // above was refused even without a lock.
  EXPECT_EQ(QS_setmode(2, "0000"), 0);
  EXPECT_EQ(qsState().client, 2);
}

TEST_F(QsTest, EngineStartFailureIsReported) {
  // The fake refuses "BADFOLDER" without a slash, so this also relies on QS_init dropping the
  // trailing one.
  EXPECT_EQ(QS_init("BADFOLDER/"), kErrEngineStart);
  EXPECT_EQ(QS_error(), kErrEngineStart);
}

TEST_F(QsTest, TranslateSimpleStaysInsideTheBuffer) {
  char buf[32];
  std::memset(buf, 'x', sizeof buf);
  std::int32_t len = 1024;  // more room claimed than the buffer has
  // The buffer really has 32 bytes but only 16 are declared, so a write past the limit shows at
  // buf[16] without harming the stack.
  EXPECT_EQ(QS_translatesimple(1, 0, "LONG100", &len, buf, 16, marks_), kErrTextTooLong);
  EXPECT_LE(len, 16);
  EXPECT_EQ(buf[16], 'x');
  len = 1024;
  EXPECT_EQ(QS_translatesimple(1, 0, "犬が走る。", &len, buf, 16, marks_), 0);
  EXPECT_STREQ(buf, "A dog runs.");
  // The length counts the terminator: 11 bytes of English plus 1.
  EXPECT_EQ(len, 12);
  len = 1024;
  EXPECT_EQ(QS_translatesimple(1, 0, "未知の文。", &len, buf, 16, marks_), kErrNoEnglish);
  EXPECT_EQ(len, 1);
}

TEST_F(QsTest, TranslateAndTranBlockNeverWriteOutsideTheBuffer) {
  struct Case {
    std::int32_t length;
    std::size_t cap;
  };
  for (Case c : {Case{0, 0}, Case{0, 4}, Case{100, 4}, Case{-5, 4}, Case{4, 4}}) {
    // Eight guard bytes follow the declared capacity; any that is no longer 'x' reveals a write
    // outside it.
    std::vector<char> buf(c.cap + 8, 'x');
    std::int32_t len = c.length, result = 0;
    EXPECT_EQ(QS_translate(1, 0, 0, "犬が走る。", &result, &len, buf.data(), c.cap, marks_), 0);
    EXPECT_EQ(len, 0);
    for (std::size_t i = c.cap; i < buf.size(); ++i) ASSERT_EQ(buf[i], 'x') << c.length << "/" << c.cap;
    len = c.length;
    EXPECT_EQ(QS_tranblock(1, 0, &len, buf.data(), c.cap), 0);
    EXPECT_EQ(len, 0);
    for (std::size_t i = c.cap; i < buf.size(); ++i) ASSERT_EQ(buf[i], 'x');
  }
}

TEST_F(QsTest, DictSpecWithUnknownLetterIsRefusedWhole) {
  EXPECT_EQ(QS_setdicname(1, "S\tWuser\tXbad"), kErrBadArgument);
  EXPECT_EQ(QS_error(), kErrBadArgument);
  std::string many = "S";
  for (int i = 0; i < 20; ++i) many += "\tUu" + std::to_string(i);
  EXPECT_EQ(QS_setdicname(1, many.c_str()), 0);
  EXPECT_EQ(QS_setdicname(1, std::string(1021, 'S').c_str()), kErrBadArgument);
  // Item 0 is the "S", so the missing path is item 1.
  EXPECT_EQ(QS_setdicname(1, "S\tWdic/missing"), dictItemError(1));
}

TEST_F(QsTest, AddPartRefusesOverlapAndSameRange) {
  ASSERT_EQ(QS_startpart(1, "01234567890123456789"), 0);
  std::int32_t part = -1;
  // Arguments are start and length, so this part is [2,5). The later [4,8) overlaps it and is
  // accepted only once part 1 is ignored.
  ASSERT_EQ(QS_addpart(1, 2, 3, &part), 0);
  EXPECT_EQ(part, 1);
  EXPECT_EQ(QS_addpart(1, 2, 3, &part), kErrPartSameRange);
  EXPECT_EQ(QS_addpart(1, 4, 4, &part), kErrPartOverlap);
  EXPECT_EQ(QS_ignorepart(1, 1), 0);
  EXPECT_EQ(QS_addpart(1, 4, 4, &part), 0);
  // Slot 0 is the whole text and the two parts above hold 1 and 2, so this fills the rest. The
  // ignored part keeps its slot.
  for (int i = 3; i < kPartSlots; ++i) ASSERT_EQ(QS_addpart(1, 10 + i, 1, &part), 0);
  // [9,10) touches no other part, so only the lack of a slot can refuse it.
  EXPECT_EQ(QS_addpart(1, 9, 1, &part), kErrNoPartSlot);
  EXPECT_EQ(QS_deletepart(1, 99), kErrBadArgument);
  EXPECT_EQ(QS_usepart(1, -1), kErrBadArgument);
  QS_endpart();
  EXPECT_EQ(qsState().lock, 0);
}

TEST_F(QsTest, TranPartPassesOnlyDirectlyNestedParts) {
  ASSERT_EQ(QS_startpart(1, "01234567890123456789"), 0);
  std::int32_t outer = -1, inner = -1;
  ASSERT_EQ(QS_addpart(1, 2, 8, &outer), 0);  // [2,10)
  ASSERT_EQ(QS_addpart(1, 4, 2, &inner), 0);  // [4,6)
  // The inner part was never translated: its handle is refused.
  EXPECT_EQ(QS_tranpart(1, outer, 0), kErrTranPartFailed);
  // Inner parts go first, because a part needs the handles of those nested in it.
  ASSERT_EQ(QS_tranpart(1, inner, 0), 0);
  ASSERT_EQ(QS_tranpart(1, outer, 0), 0);
  ASSERT_EQ(QS_tranpart(1, 0, 0), 0);
  char buf[64];
  std::int32_t len = sizeof buf;
  ASSERT_EQ(QS_getpart(1, 0, &len, buf, sizeof buf), 0);
  // Two parts lie inside the whole text, but the count is 1: the inner one belongs to the outer.
  EXPECT_STREQ(buf, "part 0-20 (1)");
  len = sizeof buf;
  ASSERT_EQ(QS_getpart(1, outer, &len, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "part 2-10 (1)");
  EXPECT_EQ(len, 14);
  len = sizeof buf;
  EXPECT_EQ(QS_getpart(1, 5, &len, buf, sizeof buf), kErrNoPartEnglish);
  QS_endpart();
}

TEST_F(QsTest, StartPartTakesTheLock) {
  EXPECT_EQ(QS_startpart(1, ""), kErrPartTextRefused);
  // Frees the lock whatever the refused start left, so that the busy answer below can come only
  // from client 2.
  QS_unlock();
  QS_lock(2);
  EXPECT_EQ(QS_startpart(1, "abc"), kErrBusy);
  QS_unlock();
}

TEST_F(QsTest, VersionIsBoundedByTheBuffer) {
  char buf[8];
  std::int32_t len = 0;
  EXPECT_EQ(QS_version(&len, buf, sizeof buf), 0);
  // Seven characters and the terminator. The incoming length is 0, so the limit comes from the
  // buffer size; the full text needs 24 + 1 = 25.
  EXPECT_EQ(len, 8);
  EXPECT_STREQ(buf, "FAKE EN");
  char big[64];
  EXPECT_EQ(QS_version(&len, big, sizeof big), 0);
  EXPECT_EQ(len, 25);
}

}  // namespace
