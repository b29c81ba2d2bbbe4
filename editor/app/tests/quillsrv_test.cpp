// Quillsrv over the server built on the service-layer double
// ("vexa1je3_fake.srv") and over an object of this test that lies about
// lengths: the transfer rules, the two-step fetches, the marks that cross,
// and a server that goes away.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "common/dispid.h"
#include "common/error_codes.h"
#include "common/info_block.h"
#include "common/names.h"
#include "common/range_marks.h"
#include "common/wire.h"
#include "editor_app/quillsrv.h"
#include "message_double.h"
#include "platform/fs.h"
#include "platform/ipc/automation.h"
#include "platform/ipc/runtime.h"
#include "platform/ui/window.h"
#include "lying_object.h"
#include "quillsrv_env.h"
#include "server_client.h"
#include "test_env.h"

namespace {

using namespace editor;
using common::ServerDispid;
using editortest::RecordingPresenter;

// Given as the last argument of TranslateSimple it asks for an asynchronous translation, and it
// returns as the w value of the command sent to the client window; 0 there means a synchronous
// call.
constexpr LONG kNotify = 32788;

// Starts each test with the fake server registered, so that constructing a Quillsrv can connect.
// Tests that need another partner replace the registration or start the server themselves before
// they build the client. Messages are recorded in boxes_, so a test can show that none appeared.
class QuillsrvFake : public ::testing::Test {
 protected:
  // No wrapper is needed: a fatal failure during SetUp keeps gtest from running the test body.
  void SetUp() override { editortest::registerServer("vexa1je3_fake.srv"); }
  testenv::PrivateFolders folders_;
  RecordingPresenter boxes_;
};

// Marks with n entries {kind 8, start 2i, end 2i+1}.
std::vector<std::uint8_t> marksOf(int n) {
  // Six bytes beyond kMarksBytes make room for one entry more than a client sends: n = 33 fills 2
  // + 6 * 33 = 200 bytes.
  std::vector<std::uint8_t> m(kMarksBytes + 6, 0);
  common::putLE16(m.data(), static_cast<std::int16_t>(n));
  for (int i = 0; i < n; ++i) {
    // Entry i begins at 2 + 6i, after the two-byte count. For i = 31 the kind is at byte 188,
    // followed by start 62 and end 63.
    common::putLE16(&m[2 + 6 * i], 8);
    common::putLE16(&m[4 + 6 * i], static_cast<std::int16_t>(2 * i));
    common::putLE16(&m[6 + 6 * i], static_cast<std::int16_t>(2 * i + 1));
  }
  return m;
}

TEST_F(QuillsrvFake, SyncAndAsyncTranslationsAgreeAndALongResultComesInTwoSteps) {
  Quillsrv q(editortest::optionsIn(""));
  ASSERT_TRUE(q.IsConnected());
  ASSERT_EQ(q.Init("/tmp/welm-inst", 10000), 0);
  EXPECT_EQ(q.GetClientId(), 1);

  char out[1024];
  LONG len = sizeof out;
  ASSERT_EQ(q.TranslateSimple(0, "犬が走る。", &len, out, nullptr, 0), 0);
  EXPECT_STREQ(out, "A dog runs.");
  // 11 characters and the NUL.
  EXPECT_EQ(len, 12);

  HWND wnd = servertest::makeNotifyWindow();
  // A value other than 0, so that the 0 expected below must have been written by the call.
  LONG previous = -1;
  ASSERT_EQ(q.SetClientWnd(static_cast<LONG>(wnd), &previous), 0);
  EXPECT_EQ(previous, 0);
  EXPECT_EQ(q.SetClientWnd(static_cast<LONG>(wnd), nullptr), 0);  // no out pointer: still set

  // Filled with x so that the NUL expected in out[0] after the asynchronous start is known to come
  // from that call, not from the earlier result.
  std::memset(out, 'x', sizeof out);
  len = sizeof out;
  ASSERT_EQ(q.TranslateSimple(0, "犬が走る。", &len, out, nullptr, kNotify), 0);
  EXPECT_EQ(out[0], 0);
  servertest::Command got{};
  ASSERT_TRUE(servertest::waitForCommand(wnd, &got, 5000));
  EXPECT_EQ(got.w, static_cast<WPARAM>(kNotify));
  len = sizeof out;
  ASSERT_EQ(q.GetTranData(&len, out), 0);
  EXPECT_STREQ(out, "A dog runs.");

  // 1,500 bytes: the 1,024-byte first try is refused, the second takes it.
  len = 2048;  // the capacity the result may take
  // len may exceed the 1,024 bytes of out here because an asynchronous start puts no result there;
  // the text goes to the buffer given to GetTranData.
  ASSERT_EQ(q.TranslateSimple(0, "LONG1500", &len, out, nullptr, kNotify), 0);
  ASSERT_TRUE(servertest::waitForCommand(wnd, nullptr, 5000));
  std::vector<char> big(2048, 'x');
  len = 2048;
  ASSERT_EQ(q.GetTranData(&len, big.data()), 0);
  // 1,500 characters and the NUL.
  EXPECT_EQ(len, 1501);
  EXPECT_EQ(std::string(big.data()), std::string(1500, 'a'));

  // A smaller room takes the result cut to it, ended by a NUL inside it.
  len = 2048;
  ASSERT_EQ(q.TranslateSimple(0, "LONG1500", &len, out, nullptr, kNotify), 0);
  ASSERT_TRUE(servertest::waitForCommand(wnd, nullptr, 5000));
  len = sizeof out;
  EXPECT_EQ(q.GetTranData(&len, out), 0);
  // The 1,501 bytes do not fit in 1,024, yet the call succeeds: 1,023 characters are kept and the
  // last byte is the NUL. GetInfo, in contrast, refuses a block that does not fit.
  EXPECT_EQ(len, 1024);
  EXPECT_EQ(std::string(out), std::string(1023, 'a'));
}

TEST_F(QuillsrvFake, ALargeInformationBlockComesInTwoCalls) {
  Quillsrv q(editortest::optionsIn(""));
  ASSERT_EQ(q.Init("/tmp/welm-inst", 10000), 0);
  char out[256];
  LONG len = sizeof out;
  ASSERT_EQ(q.TranslateSimple(0, "犬が走る。", &len, out, nullptr, 0), 0);

  // 256 word choices of four-byte numbers: a block of over 2,000 bytes.
  common::TranslationInfoBlock b;
  // Both numbers of a pair are too large for two bytes, so the choices alone take 256 * 2 * 4 =
  // 2,048 bytes, well over the 1,024-byte first try.
  for (int i = 0; i < 256; ++i) b.pairs.push_back({3000000 + i, 2100000 + i});
  std::vector<std::uint8_t> block(10240);
  int size = common::writeInfoBlock(b, block.data(), block.size());
  // Guards the premise: a smaller block could be fetched in one call, and the test would no longer
  // cover the second.
  ASSERT_GT(size, 2000);
  block.resize(static_cast<std::size_t>(size));
  // Copied before the call, so the comparison does not depend on whether SetInfo leaves its buffer
  // alone.
  std::vector<std::uint8_t> sent = block;
  ASSERT_EQ(q.SetInfo("犬が走る。", "A dog runs.", size, block.data(), nullptr, nullptr), 0);

  std::vector<std::uint8_t> info(10240, 0xEE);
  std::uint8_t marks[kMarksBytes] = {};
  len = 10240;
  ASSERT_EQ(q.GetInfo(&len, info.data(), marks), 0);
  ASSERT_EQ(len, size);
  EXPECT_EQ(std::vector<std::uint8_t>(info.begin(), info.begin() + size), sent);
  // The byte just after the block still has its filler, so nothing was written past the reported
  // size.
  EXPECT_EQ(info[static_cast<std::size_t>(size)], 0xEE);

  // Room for less than the block: -1002 and nothing copied.
  std::vector<std::uint8_t> small(1500, 0xEE);
  // 1,500 is above the first try of 1,024 but below the block's size, so the larger second request
  // falls short as well.
  len = 1500;
  EXPECT_EQ(q.GetInfo(&len, small.data(), nullptr), common::kErrBufferTooSmall);
  EXPECT_EQ(small, std::vector<std::uint8_t>(1500, 0xEE));
}

TEST_F(QuillsrvFake, ThirtyTwoMarksAreSentThirtyThreeAreNot) {
  Quillsrv q(editortest::optionsIn(""));
  ASSERT_EQ(q.Init("/tmp/welm-inst", 10000), 0);
  // A second client of the same server, driven by direct calls; its translation takes the place of
  // ours as the current one.
  servertest::ClientBase other;
  ASSERT_TRUE(other.d.CreateDispatch(common::kProgIdServerJE));
  std::int32_t w = 0;
  ASSERT_EQ(other.call(ServerDispid::Init, "/tmp/welm-inst", 10000, &w), 0);
  other.id = w;

  // 32 goes first on purpose: if the 33 marks were dropped but the old ones stayed in the slot,
  // the second round would find 32 instead of 0.
  for (int n : {32, 33}) {
    std::vector<std::uint8_t> m = marksOf(n);
    char out[256];
    LONG len = sizeof out;
    ASSERT_EQ(q.TranslateSimple(0, "犬が走る。", &len, out, m.data(), 0), 0);
    // Another client becomes current: the server keeps our marks in our slot
    // and GetInfo hands them back.
    std::string english;
    ASSERT_EQ(other.translateText("猫が寝る。", &english, 0, 0, 1024), 0);
    std::uint8_t back[kMarksBytes] = {};
    // A count of 1 is put in beforehand, so the 0 expected after 33 marks is not merely the
    // array's initial value.
    common::putLE16(back, 1);
    std::vector<std::uint8_t> info(1024);
    len = 1024;
    ASSERT_EQ(q.GetInfo(&len, info.data(), back), 0);
    common::RangeMarks got = common::decodeRangeMarks(back, kMarksBytes);
    if (n == 32) {
      ASSERT_EQ(got.count, 32);
      // The last entry made by marksOf(32): i = 31 gives 2 * 31 = 62 and 63.
      EXPECT_EQ(got.marks[31], (common::RangeMark{8, 62, 63}));
    } else {
      EXPECT_EQ(got.count, 0);
    }
  }
}

TEST_F(QuillsrvFake, AKilledServerGivesDisconnectedAtOnceAndAQuietEnd) {
  testenv::Child srv;
  // Started by the test itself, not through the registration, so that the test holds the process
  // it has to kill.
  ASSERT_TRUE(srv.start(testenv::program("vexa1je3_fake.srv"), {"/Automation"}));
  ASSERT_TRUE(editortest::waitForObject(common::kProgIdServerJE));
  {
    Quillsrv q(editortest::optionsIn(""));
    ASSERT_TRUE(q.IsConnected());
    ASSERT_EQ(q.Init("/tmp/welm-inst", 10000), 0);
    srv.kill(SIGKILL);
    // A child ended by a signal is reported as 128 plus its number, 137 for SIGKILL. Waiting here
    // makes sure the server is gone before the next call.
    EXPECT_EQ(srv.wait(5000), 128 + SIGKILL);
    char out[64];
    LONG len = sizeof out;
    EXPECT_EQ(q.TranslateSimple(0, "犬が走る。", &len, out, nullptr, 0), common::kErrTranPartFailed);
    // The failed call has marked the client as disconnected; the calls below then give the same
    // error.
    EXPECT_FALSE(q.IsConnected());
    EXPECT_EQ(q.Lock(), common::kErrTranPartFailed);
    len = sizeof out;
    EXPECT_EQ(q.GetTranData(&len, out), common::kErrTranPartFailed);
    EXPECT_EQ(q.Version(&len, out), common::kErrTranPartFailed);
  }
  // Checked after the block, so the client's destructor is covered: ending without a server shows
  // no message either.
  EXPECT_TRUE(boxes_.boxes.empty());
}

// ---- an object that lies --------------------------------------------------

using editortest::LyingObject;

TEST_F(QuillsrvFake, LengthsBeyondTheCapacityCopyNothing) {
  // The fake server registered by SetUp must go, and the new registration names no program, so
  // only the object of this test can answer.
  ASSERT_TRUE(ipc::unregisterServer(common::kProgIdServerJE));
  ASSERT_TRUE(ipc::registerServer(common::kProgIdServerJE, "/nonexistent/vexa1je3.srv"));
  LyingObject lie;
  // Must come before the client is built, since the constructor is what connects.
  ASSERT_TRUE(lie.server.registerActive(common::kProgIdServerJE));
  Quillsrv q(editortest::optionsIn("/nonexistent"));
  ASSERT_TRUE(q.IsConnected());

  char out[64];
  // Compares all 64 bytes although calls are given a capacity of 16, so a write past the capacity
  // is seen while still inside the array.
  auto untouched = [&] { return std::string(out, sizeof out) == std::string(sizeof out, 'o'); };
  using Fetch = LONG (*)(Quillsrv&, LONG*, char*);
  // One signature for all the fetches lets the loop below try the same lengths on each; lambdas
  // without captures convert to plain function pointers.
  const Fetch fetches[] = {
      [](Quillsrv& s, LONG* l, char* o) { return s.GetTrnTxt(l, o); },
      [](Quillsrv& s, LONG* l, char* o) { return s.GetTranData(l, o); },
      [](Quillsrv& s, LONG* l, char* o) { return s.Version(l, o); },
      [](Quillsrv& s, LONG* l, char* o) { return s.TranslateSimple(0, "x", l, o, nullptr, 0); },
      [](Quillsrv& s, LONG* l, char* o) { return s.GetInfo(l, reinterpret_cast<std::uint8_t*>(o), nullptr); },
      [](Quillsrv& s, LONG* l, char* o) { return s.ReferDict("x", l, reinterpret_cast<std::uint8_t*>(o)); },
      [](Quillsrv& s, LONG* l, char* o) {
        LONG v = 0;
        return s.GetWord(1, &v, l, o);
      },
      [](Quillsrv& s, LONG* l, char* o) {
        char key[kDictKeyBytes] = "k";
        return s.GetDictTop(key, l, o);
      },
  };
  for (const Fetch& f : fetches) {
    // 17 is one byte over the capacity, 100000 is far over it, and -5 would pass a check that only
    // compares with the upper bound.
    for (int lie_len : {17, 100000, -5}) {
      lie.len = lie_len;
      std::memset(out, 'o', sizeof out);
      // Set afresh each time, because the calls may change it.
      LONG len = 16;
      EXPECT_EQ(f(q, &len, out), common::kErrBufferTooSmall) << lie_len;
      EXPECT_TRUE(untouched()) << lie_len;
    }
  }

  // A text as long as the capacity ends in a NUL inside it.
  lie.len = 16;
  std::memset(out, 'o', sizeof out);
  LONG len = 16;
  ASSERT_EQ(q.GetTrnTxt(&len, out), 0);
  // The object delivers 16 X; the last gives way to the NUL, leaving 15, and out[16] shows that
  // nothing went beyond the capacity.
  EXPECT_EQ(std::string(out), std::string(15, 'X'));
  EXPECT_EQ(out[16], 'o');

  // GetDict copies with any status, but only what fits.
  lie.status = common::kErrEntryNotFound;
  lie.len = 10;
  std::memset(out, 'o', sizeof out);
  len = 32;
  EXPECT_EQ(q.GetDict("x", &len, reinterpret_cast<std::uint8_t*>(out)), common::kErrEntryNotFound);
  // Ten bytes are copied and the eleventh keeps its filler: dictionary data is bytes, so no NUL is
  // added.
  EXPECT_EQ(std::string(out, 11), std::string(10, 'X') + "o");
  lie.len = 33;
  std::memset(out, 'o', sizeof out);
  len = 32;
  // 33 bytes do not fit in 32, so nothing is copied, but the object's own error is still the one
  // returned. Only with status 0, below, does the length become the error.
  EXPECT_EQ(q.GetDict("x", &len, reinterpret_cast<std::uint8_t*>(out)), common::kErrEntryNotFound);
  EXPECT_TRUE(untouched());
  lie.status = 0;
  len = 32;
  EXPECT_EQ(q.GetDict("x", &len, reinterpret_cast<std::uint8_t*>(out)), common::kErrBufferTooSmall);
}

TEST_F(QuillsrvFake, TwoStepFetchesAndBufferSizes) {
  ASSERT_TRUE(ipc::registerServer(common::kProgIdServerJE, "/nonexistent/vexa1je3.srv"));
  LyingObject lie;
  ASSERT_TRUE(lie.server.registerActive(common::kProgIdServerJE));
  Quillsrv q(editortest::optionsIn("/nonexistent"));
  // taken returns the calls recorded so far and empties the list; this drops those made while
  // connecting.
  lie.taken();

  std::vector<char> out(5000);
  lie.len = 1500;
  // The object now refuses a capacity under 1,500, which forces the second step: 1,024 first, then
  // the 4,096 the caller offered. Each pair holds the call's number and the capacity sent.
  lie.needs = 1500;
  LONG len = 4096;
  EXPECT_EQ(q.GetTranData(&len, out.data()), 0);
  EXPECT_EQ(lie.taken(), (std::vector<std::pair<int, std::uint32_t>>{{67, 1024}, {67, 4096}}));
  len = 4096;
  EXPECT_EQ(q.GetInfo(&len, reinterpret_cast<std::uint8_t*>(out.data()), nullptr), 0);
  EXPECT_EQ(lie.taken(), (std::vector<std::pair<int, std::uint32_t>>{{10, 1024}, {10, 4096}}));

  // Small results take one call; buffers are sized by the caller's len.
  lie.needs = 0;
  lie.len = 300;
  // Below 1,024 the caller's own size is what crosses, so the first request is for 512.
  len = 512;
  EXPECT_EQ(q.GetTranData(&len, out.data()), 0);
  std::vector<char> huge(70000);
  len = 70000;  // more than the transfer area: 65,536 bytes cross
  EXPECT_EQ(q.GetTrnTxt(&len, huge.data()), 0);
  EXPECT_EQ(lie.taken(), (std::vector<std::pair<int, std::uint32_t>>{{67, 512}, {18, 65536}}));

  // The asynchronous start sends a small dummy, not the result area.
  ASSERT_EQ(q.Init("/tmp", 1000), 0);
  // The object answers with its len where a server would give an id, hence 300.
  EXPECT_EQ(q.GetClientId(), 300);
  lie.taken();
  len = 1024;
  EXPECT_EQ(q.TranslateSimple(0, "x", &len, out.data(), nullptr, kNotify), 0);
  // One call with 8 bytes, though the caller named 1,024.
  EXPECT_EQ(lie.taken(), (std::vector<std::pair<int, std::uint32_t>>{{6, 8}}));
}

}  // namespace
