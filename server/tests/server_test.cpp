// The server program over the real transport: start modes, the client gate,
// asynchronous translation, and the services through the dispatch ids.
// Each case has its own WELM_HOME and runtime folder; the server is the
// build over the test double of the service layer unless a case says so.
#include <cstring>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <unistd.h>
#include <vector>

#include "common/dispid.h"
#include "common/error_codes.h"
#include "common/info_block.h"
#include "common/names.h"
#include "fake_service.h"
#include "platform/ipc/automation.h"
#include "platform/ipc/runtime.h"
#include "platform/ipc/sock.h"
#include "platform/process.h"
#include "platform/ui/window.h"
#include "test_dic.h"
#include "server_client.h"
#include "test_env.h"

namespace {

using namespace common;
using ipc::DispBuffer;

// SetUp registers this build before each case. A case that needs the real program registers
// vexa1je3.srv over it, before the first connect starts a server.
constexpr const char* kFakeServer = "vexa1je3_fake.srv";
// The value a request passes as notify and gets back as the WPARAM of its completion command. With
// notify 0 the call runs synchronously and returns the English itself.
constexpr int kNotify = 32788;

HWND makeWindow() { return servertest::makeNotifyWindow(); }
// The command is copied to got; cases that care just about the arrival pass nullptr. The result is
// false when nothing came within timeoutMs.
bool waitCommand(HWND wnd, servertest::Command* got, int timeoutMs = 5000) {
  return servertest::waitForCommand(wnd, got, timeoutMs);
}

// One client connection and the ids it registered.
struct Client : servertest::ClientBase {
  // One variable serves both ways: w carries the window in and brings the client id out. The id is
  // kept only for a result of at least 0, so a case that needs the slot of a failed Init makes the
  // call directly and reads w itself.
  int init(HWND wnd = 0, int timeOut = 10000, const char* folder = "/tmp/welm-inst/") {
    std::int32_t w = static_cast<std::int32_t>(wnd);
    int r = call(ServerDispid::Init, folder, timeOut, &w);
    if (r >= 0) id = w;
    return r;
  }
  // For an asynchronous request pass a notify value and nullptr for english, wait for the command,
  // then fetch the text with tranData.
  int translate(const std::string& text, std::string* english, int notify = 0, int room = 1024) {
    return translateText(text, english, notify, 0, room);
  }
  // room is the length asked for, while cap is the size of the buffer handed over. Setting them
  // apart lets a case ask for 1024 characters with room for 8, or for 7 with room for 64.
  int tranData(std::string* english, std::int32_t room = 1024, std::int32_t* lenOut = nullptr, std::uint32_t cap = 0) {
    return fetchTranData(english, room, lenOut, cap);
  }
  // Repeats f while it answers busy and returns its last result. It is needed where the server
  // gives up the gate in its own time, after a closed connection or a worker that is just
  // finishing; a single call there would depend on timing.
  template <class F>
  static int untilNotBusy(F f, int timeoutMs = 5000) {
    return waitWhileBusy(f, timeoutMs);
  }
};

// Fixture of all the cases. No server runs after SetUp: it is started either by the first connect,
// from the registration, or by the case itself as a child process with the switches under test.
class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override { registerProgram(kFakeServer); }
  // Waits for the /Register run to exit, so the registration is complete before a connect looks
  // for it. A failed ASSERT leaves just this helper: in SetUp that skips the case body, but a call
  // from a body goes on to the next line.
  void registerProgram(const char* name) {
    testenv::Child c;
    ASSERT_TRUE(c.start(testenv::program(name), {"/Register"}));
    ASSERT_EQ(c.wait(10000), 0);
  }
  // Starts the registered server if none is running and otherwise attaches to the running one.
  // Init is a separate step, since some cases call the server before it.
  void connect(Client& c) {
    std::string err;
    ASSERT_TRUE(c.d.CreateDispatch(kProgIdServerJE, &err)) << err;
  }
  // Connects all the clients, then has each Init with the same arguments; a
  // caller wraps it in ASSERT_NO_FATAL_FAILURE.
  template <class... A>
  void attach(std::initializer_list<Client*> clients, A... initArgs) {
    // Ids are handed out in the order of the Init calls, so on a fresh server the first client in
    // the list gets 1 and the next 2. The ASSERT inside returns from attach alone, hence the
    // wrapping asked of the caller.
    for (Client* c : clients) connect(*c);
    for (Client* c : clients) ASSERT_EQ(c->init(initArgs...), 0);
  }
  // Being a member, it is built before SetUp runs, so the registration already lands in the
  // private folders, and it goes away after the case's own clients and children.
  testenv::PrivateFolders folders_;
};

// ---- start modes -----------------------------------------------------------

TEST_F(ServerTest, PlainStartRegistersAndHiddenStartFails) {
  // SetUp has already registered the program. Removing that entry makes the check after the hidden
  // start prove that this start wrote it.
  ASSERT_TRUE(ipc::unregisterServer(kProgIdServerJE));
  plat::ProcessOptions opt;
  opt.hidden = true;
  pid_t pid = plat::processStart(testenv::program(kFakeServer), {}, opt);
  ASSERT_GT(pid, 0);
  int status = 0;
  // The 1 says that the process ended within the 10 seconds; its exit status is a separate value,
  // and must not be 0 here. The start fails, yet the registration it made on the way stays.
  ASSERT_EQ(plat::processWait(pid, 10000, &status), 1);
  EXPECT_NE(status, 0);
  EXPECT_EQ(ipc::registeredServer(kProgIdServerJE).value_or(""), testenv::program(kFakeServer));
  EXPECT_EQ(ipc::GetActiveObject(kProgIdServerJE), nullptr);

  // Cleared once more, so the last check depends on the explicit /Register and not on what the
  // hidden start left behind.
  ASSERT_TRUE(ipc::unregisterServer(kProgIdServerJE));
  registerProgram(kFakeServer);
  EXPECT_EQ(ipc::registeredServer(kProgIdServerJE).value_or(""), testenv::program(kFakeServer));
}

TEST_F(ServerTest, RegisterAndUnregisterAreWholeStarts) {
  // The order matters, as each run must change the state the one before it left: registered by
  // SetUp, removed, put back, removed again. The last form also covers a dash and lower case.
  for (const char* sw : {"/Unregister", "/Register", "-unregister"}) {
    testenv::Child c;
    ASSERT_TRUE(c.start(testenv::program(kFakeServer), {sw}));
    EXPECT_EQ(c.wait(10000), 0) << sw;
    // True for the middle switch alone: an entry must exist after /Register and be gone after both
    // unregister forms.
    EXPECT_EQ(ipc::registeredServer(kProgIdServerJE).has_value(), std::string(sw) == "/Register") << sw;
    EXPECT_EQ(FindWindow("AfxFrameOrView", nullptr), 0u);
  }
}

TEST_F(ServerTest, HandStartShowsTheFrameUntilItIsClosed) {
  // Without this the registration check below would pass on the entry from SetUp, even if a plain
  // start wrote none.
  ASSERT_TRUE(ipc::unregisterServer(kProgIdServerJE));
  testenv::Child srv;
  ASSERT_TRUE(srv.start(testenv::program(kFakeServer), {}));
  HWND frame = 0;
  // The child needs time to open its window, so this polls up to 500 times at 10 ms, about 5
  // seconds. The ASSERT after the loop turns a frame that never came into a failure.
  for (int i = 0; i < 500 && !frame; ++i) {
    frame = FindWindow("AfxFrameOrView", nullptr);
    if (!frame) usleep(10000);
  }
  ASSERT_NE(frame, 0u);
  EXPECT_EQ(ipc::registeredServer(kProgIdServerJE).value_or(""), testenv::program(kFakeServer));
  EXPECT_EQ(ipc::GetActiveObject(kProgIdServerJE, 200), nullptr);   // no object without a client's start
  // Posting returns at once; the exit is observed through srv.wait, which also requires status 0.
  ASSERT_TRUE(PostMessage(frame, WM_CLOSE, 0, 0));
  EXPECT_EQ(srv.wait(10000), 0);
  EXPECT_EQ(FindWindow("AfxFrameOrView", nullptr), 0u);
}

TEST_F(ServerTest, AutomationStartsServeWithoutWindowAndEndWithTheLastClient) {
  // A slash or a dash and either case must select the same mode. Each switch gets a process of its
  // own, so every round sees id 1 again.
  for (const char* sw : {"/Automation", "-Embedding", "-automation"}) {
    testenv::Child srv;
    ASSERT_TRUE(srv.start(testenv::program(kFakeServer), {sw}));
    std::shared_ptr<ipc::DispConnection> conn;
    // The process is up before its object is published, so the lookup is repeated until it
    // succeeds or 500 tries are used up.
    for (int i = 0; i < 500 && !conn; ++i) {
      conn = ipc::GetActiveObject(kProgIdServerJE, 100);
      if (!conn) usleep(10000);
    }
    ASSERT_TRUE(conn) << sw;
    {
      Client a;
      a.d.AttachDispatch(conn);
      // Drops the case's own reference, so that the connection closes when a leaves the inner
      // scope. A reference kept here would hold the last client open, and the wait for the
      // server's exit would run out.
      conn.reset();
      ASSERT_EQ(a.init(), 0);
      EXPECT_EQ(a.id, 1);
      EXPECT_EQ(FindWindow("SrvTestNotify", nullptr), 0u);
      EXPECT_EQ(FindWindow("AfxFrameOrView", nullptr), 0u);
      EXPECT_EQ(a.call(ServerDispid::End, a.id), 0);
    }
    // No window was closed and nobody killed the process: the departure of its last client is what
    // ends it, with status 0.
    EXPECT_EQ(srv.wait(10000), 0) << sw;
  }
}

TEST_F(ServerTest, CreateDispatchStartsTheRegisteredServer) {
  Client a, b;
  connect(a);
  connect(b);  // attaches to the same running object
  ASSERT_EQ(a.init(), 0);
  ASSERT_EQ(b.init(), 0);
  // Ids 1 and 2 show a single shared server; two separate processes would each have given out 1.
  EXPECT_EQ(a.id, 1);
  EXPECT_EQ(b.id, 2);
  char ver[64] = {};
  std::int32_t len = 0;
  EXPECT_EQ(a.call(ServerDispid::Version, &len, DispBuffer{ver, sizeof ver}), 0);
  // The reported length counts the closing zero: the text has 24 characters, the last one a space,
  // and 24 + 1 = 25.
  EXPECT_EQ(len, 25);
  EXPECT_STREQ(ver, "FAKE ENGINE 0.1 TESTING ");
}

TEST_F(ServerTest, RealProgramWithoutEngineRefusesTranslationsClearly) {
  registerProgram("vexa1je3.srv");
  Client a;
  connect(a);
  char ver[64] = {};
  std::int32_t len = 0;
  EXPECT_EQ(a.call(ServerDispid::Version, &len, DispBuffer{ver, sizeof ver}), 0);  // before any Init
  EXPECT_EQ(len, 25);
  // A folder without system dictionaries: the engine does not start, and
  // translations are refused as such.
  std::int32_t w = 0;
  // Called directly because Client::init drops the id of a failed call. The server writes w even
  // so, and with that id the next call gets as far as the engine check instead of failing on a bad
  // id.
  ASSERT_EQ(a.call(ServerDispid::Init, "/tmp/welm-inst/", 10000, &w), kErrEngineStart);
  a.id = w;
  // Filled beforehand, so the later comparison shows that a refused translation leaves an empty
  // text and not the old one.
  std::string en = "x";
  EXPECT_EQ(a.translate("犬が走る。", &en), kErrNotInitialized);
  EXPECT_EQ(en, "");
}

// The real program over dictionaries compiled from the base vocabulary, driven
// as the demo drives it: autocall on one connection, the server started on
// demand from its registration.
TEST_F(ServerTest, RealProgramTranslatesWithTheEngine) {
  std::string install = folders_.root() + "/install";
  ASSERT_NO_FATAL_FAILURE(testdic::makeInstall(install));
  registerProgram("vexa1je3.srv");
  testenv::Child call;
  // Each line is one call: the number picks the dispatch id, s: gives a text, r: a number passed
  // by reference and b: a buffer of that size. The id 1 is written out in the later lines because
  // the first Init on a fresh server yields 1, which the check of lines[0] confirms.
  std::string script = "63 s:" + install + " 60000 r:0\n"
                       "21 1 s:S 1\n"
                       "55 1 s:0110\n"
                       "6 1 0 s:" + testdic::u8(u8"私は本を読む。") + " r:1024 b:1024 b:200 0\n"
                       "18 1 r:1024 b:1024\n"
                       "56 r:64 b:64\n"
                       "3 1\n";
  ASSERT_TRUE(call.start(testenv::program("autocall"), {kProgIdServerJE}, script));
  std::string out = call.readAll(20000);
  ASSERT_EQ(call.wait(10000), 0) << out;
  std::vector<std::string> lines;
  // Cuts the output at each newline. A tail without a newline is not counted, so an answer broken
  // off half-way shows up as fewer than the seven lines expected, one for each call.
  for (std::size_t from = 0, nl; (nl = out.find('\n', from)) != std::string::npos; from = nl + 1)
    lines.push_back(out.substr(from, nl - from));
  ASSERT_EQ(lines.size(), 7u) << out;
  EXPECT_EQ(lines[0], "0 r:1");
  EXPECT_EQ(lines[1], "0");
  EXPECT_EQ(lines[2], "0");
  // rfind with start 0 can match at position 0 alone, so this tests the prefix: result 0, then the
  // returned length, whose value is left open.
  EXPECT_EQ(lines[3].rfind("0 r:", 0), 0u) << lines[3];
  EXPECT_NE(lines[3].find("book"), std::string::npos) << lines[3];
  // GetTrnTxt gives the same English again.
  auto firstBuffer = [](const std::string& line) {
    std::size_t b = line.find(" b:");
    if (b == std::string::npos) return std::string();
    return line.substr(b, line.find(" b:", b + 1) - b);
  };
  EXPECT_EQ(firstBuffer(lines[4]), firstBuffer(lines[3]));
  std::string code = testdic::expectedDateCode();
  // The text is 14 + 4 + 2 + 4 = 24 characters, with a code of four, and the returned length is
  // again one more for the closing zero.
  EXPECT_EQ(lines[5], "0 r:25 b:24:SWGSJR-EJQCK-D" + code + "-Z" + code);
  EXPECT_EQ(lines[6], "0");
}

// The real program's queries of a translation through the dispatch ids:
// the item at an English position, its candidates, a choice, the English
// again, the information block, parts and the schema text.
TEST_F(ServerTest, RealProgramAnswersQueriesOfATranslation) {
  std::string install = folders_.root() + "/install";
  ASSERT_NO_FATAL_FAILURE(testdic::makeInstall(install));
  registerProgram("vexa1je3.srv");
  Client a;
  connect(a);
  // The time-out is 60 seconds here, against 10 by default, as in the demo-style script above.
  ASSERT_EQ(a.init(0, 60000, install.c_str()), 0);
  // The final 1 applies the dictionary list at once instead of just storing it for the client's
  // next switch.
  ASSERT_EQ(a.call(ServerDispid::SetDictName, a.id, "S", 1), 0);
  std::string en;
  ASSERT_EQ(a.translate("会議が始まります。", &en), 0);
  ASSERT_FALSE(en.empty());

  std::int32_t item = -1, size = 0;
  char rec[64] = {};
  // A position counted from 0. If the English had no space, npos + 1 would wrap to 0 and the query
  // would ask about the first word.
  std::size_t at = en.find(' ') + 1;  // the second word
  ASSERT_EQ(a.call(ServerDispid::GetEquiv, a.id, 1, static_cast<int>(at), &item, &size, DispBuffer{rec, sizeof rec}),
            0);
  EXPECT_GE(item, 0);
  EXPECT_EQ(size, 44);
  // A 16-bit number stored low byte first: bytes 2 and 1 give 2 | 1 << 8 = 258. The casts matter
  // because char may be signed, and a byte above 127 would then spread its sign over the upper
  // bits.
  int englishSpans = static_cast<unsigned char>(rec[2]) | static_cast<unsigned char>(rec[3]) << 8;
  EXPECT_GE(englishSpans, 1);
  // Position 900 lies beyond this short sentence, so there is no item to report; the call says so
  // with its own code and not with a bad argument.
  EXPECT_EQ(a.call(ServerDispid::GetEquiv, a.id, 1, 900, &item, &size, DispBuffer{rec, sizeof rec}),
            kErrNoEquivalent);
  // The queries so far must not have altered the translation, so the English is read again and
  // compared with the first answer.
  std::string again;
  ASSERT_EQ(a.trnTxt(&again), 0);
  EXPECT_EQ(again, en);

  std::vector<std::uint8_t> blk;
  ASSERT_EQ(a.info(&blk), 0);
  // Must stay an ASSERT: back() on an empty vector is undefined.
  ASSERT_FALSE(blk.empty());
  EXPECT_EQ(blk.back(), 0);  // the word cache ends the block

  // Parts: the whole text as part 0, translated and fetched.
  ASSERT_EQ(a.call(ServerDispid::StartPart, a.id, "会議が始まります。"), 0);
  ASSERT_EQ(a.call(ServerDispid::TranPart, a.id, 0, 0), 0);
  std::vector<char> part(1024, 0);
  // Goes in as the room available; the call may overwrite it, so it has to be set before each use.
  std::int32_t plen = 1024;
  ASSERT_EQ(a.call(ServerDispid::GetPart, a.id, 0, &plen, DispBuffer{part.data(), 1024}), 0);
  EXPECT_EQ(std::string(part.data()), en);
  EXPECT_EQ(a.call(ServerDispid::EndPart, a.id), 0);

  std::vector<char> schema(65536, 0);
  std::int32_t slen = 65536;
  // Success may be a positive value here, hence the test against 0 instead of for equality. Two
  // leading characters are enough to recognise the text.
  ASSERT_GE(a.call(ServerDispid::GetDictCode, a.id, &slen, DispBuffer{schema.data(), 65536}), 0);
  EXPECT_EQ(std::string(schema.data(), 2), "NS");
}

// ---- client identity and slots ----------------------------------------------

TEST_F(ServerTest, IdsAreBoundToTheirConnection) {
  Client a, b;
  ASSERT_NO_FATAL_FAILURE(attach({&a, &b}));
  const ServerDispid idOnly[] = {ServerDispid::Lock, ServerDispid::End, ServerDispid::ClearCache,
                                 ServerDispid::TranStop};
  // The id itself is valid and in use; it is refused because it arrives over b's connection
  // instead of the one that made the Init.
  for (ServerDispid m : idOnly) EXPECT_EQ(b.call(m, a.id), kErrBadArgument) << dispid(m);
  std::vector<std::uint8_t> blk;
  Client spy;
  // The spy never calls Init and just borrows a's id, so reading another client's information must
  // fail in the same way as acting for it.
  spy.d.AttachDispatch(ipc::GetActiveObject(kProgIdServerJE));
  spy.id = a.id;
  EXPECT_EQ(spy.info(&blk), kErrBadArgument);
  EXPECT_EQ(b.call(ServerDispid::SetMode, a.id, "1000"), kErrBadArgument);
  // Both edges and a gap: 0 and -1 lie below the range, 129 just above the 128 slots, and 3 is in
  // range but not taken, since a and b hold 1 and 2.
  for (int bad : {0, -1, 129, 3})
    EXPECT_EQ(a.call(ServerDispid::Lock, bad), kErrBadArgument) << bad;
  // a is untouched
  EXPECT_EQ(a.call(ServerDispid::Lock, a.id), 0);
  EXPECT_EQ(a.call(ServerDispid::UnLock, a.id), 0);
}

TEST_F(ServerTest, The129thInitIsRefusedAndAFreedSlotIsReused) {
  Client a;
  connect(a);
  // The limit counts Init calls and not connections: a single connection takes all the slots, in
  // ascending order.
  for (int i = 1; i <= 128; ++i) {
    ASSERT_EQ(a.init(), 0);
    ASSERT_EQ(a.id, i);
  }
  // A value no Init would return, so the check below proves that a refused Init leaves the
  // caller's variable alone.
  std::int32_t w = 777;
  EXPECT_EQ(a.call(ServerDispid::Init, "/tmp/x", 10000, &w), kErrNoHandle);
  EXPECT_EQ(w, 777);
  EXPECT_EQ(a.call(ServerDispid::End, 40), 0);
  EXPECT_EQ(a.call(ServerDispid::End, 40), kErrBadArgument);  // a free slot: refused, count unchanged
  ASSERT_EQ(a.init(), 0);
  EXPECT_EQ(a.id, 40);
  // Ending 40 made one place and the Init before this took it: 128 - 1 + 1 = 128, so the table is
  // full again.
  EXPECT_EQ(a.call(ServerDispid::Init, "/tmp/x", 10000, &w), kErrNoHandle);
}

TEST_F(ServerTest, ClosedConnectionEndsItsClientsAndFreesTheLock) {
  Client b;
  connect(b);
  ASSERT_EQ(b.init(), 0);
  {
    Client a;
    connect(a);
    ASSERT_EQ(a.init(), 0);
    ASSERT_EQ(a.call(ServerDispid::Lock, a.id), 0);
    EXPECT_EQ(b.call(ServerDispid::Lock, b.id), kErrBusy);
  }
  // The inner scope closed a's connection with neither UnLock nor End. The server notices that in
  // its own time, so the first tries may still find the lock held.
  EXPECT_EQ(Client::untilNotBusy([&] { return b.call(ServerDispid::Lock, b.id); }), 0);
  // The freed id goes to the next Init.
  Client c;
  connect(c);
  ASSERT_EQ(c.init(), 0);
  // b has had slot 1 all along, so 2 is the one that a gave back by closing.
  EXPECT_EQ(c.id, 2);
}

// ---- the gate ----------------------------------------------------------------

TEST_F(ServerTest, AlternatingClientsKeepTheirOwnTextModeAndInformation) {
  Client a, b;
  ASSERT_NO_FATAL_FAILURE(attach({&a, &b}));
  ASSERT_EQ(a.call(ServerDispid::SetMode, a.id, "0100"), 0);  // capitals
  ASSERT_EQ(b.call(ServerDispid::SetMode, b.id, "0000"), 0);
  std::string en;
  // The second round starts from the state the first one left, with b current, so it also covers
  // the switch back to a. b's new translation must again say "cat": a word choice belongs to the
  // translation it was made in.
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(a.call(ServerDispid::Lock, a.id), 0);
    ASSERT_EQ(a.translate("犬が走る。", &en), 0);
    EXPECT_EQ(en, "A DOG RUNS.");
    EXPECT_EQ(b.call(ServerDispid::Lock, b.id), kErrBusy);
    EXPECT_EQ(b.call(ServerDispid::UnLock, b.id), kErrBusy);  // not current
    ASSERT_EQ(a.call(ServerDispid::UnLock, a.id), 0);

    ASSERT_EQ(b.call(ServerDispid::Lock, b.id), 0);
    ASSERT_EQ(b.translate("猫が寝る。", &en), 0);
    EXPECT_EQ(en, "A cat sleeps.");
    std::int32_t cnt = 0, len = 0;
    char words[256] = {};
    ASSERT_EQ(b.call(ServerDispid::GetWord, b.id, 1, &cnt, &len, DispBuffer{words, sizeof words}), 0);
    // Candidates count from 0, so 1 picks the second word for item 1 and turns "cat" into
    // "kitten".
    ASSERT_EQ(b.call(ServerDispid::SetWord, b.id, 1, 1), 0);
    ASSERT_EQ(b.trnTxt(&en), 0);
    EXPECT_EQ(en, "A kitten sleeps.");
    // a is not current: its saved block answers, even under b's lock
    std::vector<std::uint8_t> blk;
    ASSERT_EQ(a.info(&blk), 0);
    TranslationInfoBlock ib;
    ASSERT_EQ(readInfoBlock(blk.data(), blk.size(), &ib), 0);
    EXPECT_EQ(ib.mode, 1);
    // Has to come before the next trnTxt of a: that call makes a current, which b's lock would
    // refuse.
    ASSERT_EQ(b.call(ServerDispid::UnLock, b.id), 0);

    ASSERT_EQ(a.trnTxt(&en), 0);  // switch back re-creates a's translation
    EXPECT_EQ(en, "A DOG RUNS.");
    ASSERT_EQ(b.trnTxt(&en), 0);  // and b's, with its word choice
    EXPECT_EQ(en, "A kitten sleeps.");
  }
}

TEST_F(ServerTest, InitWithAFailingEngineReportsIt) {
  Client a;
  connect(a);
  std::int32_t w = 0;
  // The folder name makes the test double refuse to start. w is read in spite of the error, as the
  // slot has been taken by then.
  EXPECT_EQ(a.call(ServerDispid::Init, "BADFOLDER", 10000, &w), kErrEngineStart);
  EXPECT_EQ(w, 1);  // the client keeps its slot
}

// ---- asynchronous translation --------------------------------------------------

TEST_F(ServerTest, AsyncCompletionIsPostedThenFetched) {
  HWND wnd = makeWindow();
  Client a;
  connect(a);
  ASSERT_EQ(a.init(wnd), 0);
  std::string en;
  // The list is shared by the whole program, so leftovers of an earlier case must go before the
  // check below can count the completions of this one.
  servertest::gCommands.clear();
  ASSERT_EQ(a.translate("彼は本を読んだ。", nullptr, kNotify), 0);
  servertest::Command cmd{};
  ASSERT_TRUE(waitCommand(wnd, &cmd));
  EXPECT_EQ(cmd.w, static_cast<WPARAM>(kNotify));
  EXPECT_EQ(cmd.l, 0);
  EXPECT_TRUE(servertest::gCommands.empty());  // exactly one completion
  // The completion does not end the busy state; fetching the result does. Until then the server
  // keeps the result for this client.
  EXPECT_EQ(a.call(ServerDispid::IsBusy), 1);
  // A buffer smaller than the length asked for: refused, result and busy
  // kept for a second try.
  std::int32_t len = 0;
  EXPECT_EQ(a.tranData(&en, 1024, &len, 8), kErrBufferTooSmall);
  // The length needed comes back even with the refusal: "He read a book." has 15 characters, plus
  // the closing zero makes 16. A caller can use it to size the second buffer.
  EXPECT_EQ(len, 16);
  EXPECT_EQ(a.call(ServerDispid::IsBusy), 1);
  ASSERT_EQ(a.tranData(&en, 1024, &len), 0);
  EXPECT_EQ(en, "He read a book.");
  EXPECT_EQ(len, 16);
  EXPECT_EQ(a.call(ServerDispid::IsBusy), 0);
  std::vector<std::uint8_t> blk;
  EXPECT_EQ(a.info(&blk), 0);
  EXPECT_FALSE(blk.empty());
}

TEST_F(ServerTest, SyncAndAsyncGiveTheSameEnglish) {
  HWND wnd = makeWindow();
  Client a;
  connect(a);
  ASSERT_EQ(a.init(wnd), 0);
  for (const char* ja : {"犬が走る。", "猫が寝る。", "私は学生です。", "今日は雨です。", "彼は本を読んだ。"}) {
    std::string sync, async;
    ASSERT_EQ(a.translate(ja, &sync), 0);
    EXPECT_EQ(sync, fake::tableEnglish(ja));
    // Right after a completion the worker may not have parked yet: the hand-over retries.
    ASSERT_EQ(a.translate(ja, nullptr, kNotify), 0);
    ASSERT_TRUE(waitCommand(wnd, nullptr));
    // The result must be fetched before the next round, otherwise the server would still be busy
    // and refuse the next synchronous call.
    ASSERT_EQ(a.tranData(&async), 0);
    EXPECT_EQ(async, sync);
  }
}

TEST_F(ServerTest, GetTranDataAndTranStopWantTheCurrentClient) {
  HWND wnd = makeWindow();
  Client a, b;
  ASSERT_NO_FATAL_FAILURE(attach({&a, &b}, wnd));
  ASSERT_EQ(a.translate("犬が走る。", nullptr, kNotify), 0);
  ASSERT_TRUE(waitCommand(wnd, nullptr));
  std::string en;
  // The result belongs to a, which is still current, so b is told busy, not that there is no
  // result.
  EXPECT_EQ(b.tranData(&en), kErrBusy);
  EXPECT_EQ(b.call(ServerDispid::TranStop, b.id), kErrBusy);
  EXPECT_EQ(b.call(ServerDispid::Lock, b.id), kErrBusy);  // the unfetched result blocks the gate
  ASSERT_EQ(a.tranData(&en), 0);
  EXPECT_EQ(en, "A dog runs.");
  EXPECT_EQ(b.call(ServerDispid::Lock, b.id), 0);
}

TEST_F(ServerTest, TranStopWhileIdleCompletesAtOnce) {
  HWND wnd = makeWindow();
  Client a;
  connect(a);
  ASSERT_EQ(a.init(wnd), 0);
  // Nothing is running, yet the stop behaves like a finished translation: a command is posted and
  // the next fetch reports the stop. A client can therefore wait in the same way whether or not
  // its stop came too late.
  ASSERT_EQ(a.call(ServerDispid::TranStop, a.id), 0);
  ASSERT_TRUE(waitCommand(wnd, nullptr));
  std::string en;
  EXPECT_EQ(a.tranData(&en), kErrStopped);
}

TEST_F(ServerTest, TranStopWhileBusyEndsTheTranslation) {
  HWND wnd = makeWindow();
  Client a;
  connect(a);
  ASSERT_EQ(a.init(wnd), 0);
  ASSERT_EQ(a.translate("SLOW", nullptr, kNotify), 0);
  // Even the client that asked for the translation cannot take the lock while it runs.
  EXPECT_EQ(a.call(ServerDispid::Lock, a.id), kErrBusy);
  EXPECT_EQ(a.call(ServerDispid::TranStop, a.id), 0);
  ASSERT_TRUE(waitCommand(wnd, nullptr));
  std::string en;
  // Fetching the stopped result clears the busy state as a normal fetch does, which is why the
  // synchronous call at the end can go through.
  EXPECT_EQ(a.tranData(&en), kErrStopped);
  EXPECT_EQ(a.call(ServerDispid::IsBusy), 0);
  ASSERT_EQ(a.translate("犬が走る。", &en), 0);
  EXPECT_EQ(en, "A dog runs.");
}

TEST_F(ServerTest, TranslationLongerThanTheTimeOutEnds) {
  HWND wnd = makeWindow();
  Client a;
  connect(a);
  ASSERT_EQ(a.init(wnd, 300), 0);
  long long t0 = ipc::monoMs();
  ASSERT_EQ(a.translate("SLOW", nullptr, kNotify), 0);
  ASSERT_TRUE(waitCommand(wnd, nullptr));
  // The time-out is 300 ms; the bound of 250 leaves 50 ms for coarse clocks. It shows that the
  // completion came from the time-out and not from a text that was finished or refused at once.
  EXPECT_GE(ipc::monoMs() - t0, 250);
  std::string en;
  EXPECT_EQ(a.tranData(&en), kErrTimeOut);
}

TEST_F(ServerTest, EngineIsNotEnteredWhileTheWorkerStillTranslates) {
  HWND wnd = makeWindow();
  Client a, b;
  ASSERT_NO_FATAL_FAILURE(attach({&a, &b}, wnd));
  // This text keeps the worker inside the engine for a while, long enough for the calls below to
  // meet a running translation.
  ASSERT_EQ(a.translate("HANG600", nullptr, kNotify), 0);
  // The current client's bypassing calls wait for the worker.
  std::vector<std::uint8_t> blk;
  EXPECT_EQ(a.info(&blk), kErrBusy);
  EXPECT_EQ(a.call(ServerDispid::SetMode, a.id, "0000"), kErrBusy);
  EXPECT_EQ(a.call(ServerDispid::SetDictName, a.id, "S", 0), kErrBusy);
  std::string en;
  EXPECT_EQ(a.tranData(&en), kErrBusy);  // no result yet
  // End of the requester clears busy, but the engine still runs its translation.
  EXPECT_EQ(a.call(ServerDispid::End, a.id), 0);
  EXPECT_EQ(b.call(ServerDispid::Lock, b.id), kErrBusy);
  ASSERT_TRUE(waitCommand(wnd, nullptr));  // the worker still posts its completion
  // The command can arrive just before the worker has left the engine, so b's first tries may
  // still be told busy.
  EXPECT_EQ(Client::untilNotBusy([&] { return b.translate("犬が走る。", &en); }), 0);
  EXPECT_EQ(en, "A dog runs.");
}

TEST_F(ServerTest, KilledClientMidTranslationFreesItsSlot) {
  HWND wnd = makeWindow();
  Client b;
  connect(b);
  // b takes slot 1 first, which fixes the other process's id at 2; its script below has that id
  // written in.
  ASSERT_EQ(b.init(wnd), 0);
  // A second client process, killed while its translation runs.
  servertest::ClientProcess killed;
  ASSERT_TRUE(killed.start(testenv::program("autocall"), kProgIdServerJE));
  // The other process passes this process's window in its Init, so its completion can still be
  // seen here once it is dead.
  std::string lines = "63 s:/tmp/x 10000 r:" + std::to_string(wnd) + "\n6 2 0 s:SLOW r:1024 b:1024 b:200 " +
                      std::to_string(kNotify) + "\n";
  ASSERT_TRUE(killed.send(lines));
  // Wait until its translation runs.
  long long end = ipc::monoMs() + 5000;
  while (b.call(ServerDispid::IsBusy) == 0 && ipc::monoMs() < end) usleep(2000);
  ASSERT_EQ(b.call(ServerDispid::IsBusy), 1);
  EXPECT_EQ(b.call(ServerDispid::Lock, b.id), kErrBusy);
  killed.kill();
  ASSERT_TRUE(waitCommand(wnd, nullptr));  // the stopped translation completes
  std::string en;
  EXPECT_EQ(Client::untilNotBusy([&] { return b.translate("犬が走る。", &en); }), 0);
  EXPECT_EQ(en, "A dog runs.");
  Client c;
  connect(c);
  ASSERT_EQ(c.init(), 0);
  EXPECT_EQ(c.id, 2);  // the killed client's slot
}

// ---- services through the server -------------------------------------------------

TEST_F(ServerTest, EditedInformationReproducesTheEditedEnglish) {
  Client a;
  connect(a);
  ASSERT_EQ(a.init(), 0);
  std::string en;
  ASSERT_EQ(a.translate("犬が走る。", &en), 0);
  std::int32_t item = -1, size = 0;
  char rec[64];
  // Position 3 in "A dog runs." is the "o" of "dog", so any character inside a word leads to its
  // item.
  ASSERT_EQ(a.call(ServerDispid::GetEquiv, a.id, 1, 3, &item, &size, DispBuffer{rec, sizeof rec}), 0);
  EXPECT_EQ(item, 1);
  EXPECT_EQ(size, 44);
  std::int32_t cnt = -1, len = 0;
  char words[256] = {};
  ASSERT_EQ(a.call(ServerDispid::GetWord, a.id, item, &cnt, &len, DispBuffer{words, sizeof words}), 0);
  EXPECT_EQ(cnt, 2);
  EXPECT_STREQ(words, "dog");
  // The candidates lie one after another, each closed by a zero: "dog" takes bytes 0 to 3, so
  // "hound" begins at 4.
  EXPECT_STREQ(words + 4, "hound");
  ASSERT_EQ(a.call(ServerDispid::SetWord, a.id, item, 1), 0);
  ASSERT_EQ(a.trnTxt(&en), 0);
  EXPECT_EQ(en, "A hound runs.");
  std::vector<std::uint8_t> blk;
  // Taken after the word choice, so the block holds the edit; SetInfo below relies on that to
  // bring back "hound".
  ASSERT_EQ(a.info(&blk), 0);
  // Something else in between, then the edited translation comes back.
  ASSERT_EQ(a.translate("猫が寝る。", &en), 0);
  std::vector<char> marks(200, 0), marks2(200, 0);
  EXPECT_EQ(a.call(ServerDispid::SetInfo, a.id, "犬が走る。", "A hound runs.", static_cast<std::int32_t>(blk.size()),
                   DispBuffer{reinterpret_cast<char*>(blk.data()), static_cast<std::uint32_t>(blk.size())},
                   DispBuffer{marks.data(), 200}, DispBuffer{marks2.data(), 200}),
            0);
  ASSERT_EQ(a.trnTxt(&en), 0);
  EXPECT_EQ(en, "A hound runs.");
  // Same source and block, but an English text they do not lead to: the server compares what it
  // rebuilds with what the caller claims, and refuses on a difference.
  EXPECT_EQ(a.call(ServerDispid::SetInfo, a.id, "犬が走る。", "A dog dashes.", static_cast<std::int32_t>(blk.size()),
                   DispBuffer{reinterpret_cast<char*>(blk.data()), static_cast<std::uint32_t>(blk.size())},
                   DispBuffer{marks.data(), 200}, DispBuffer{marks2.data(), 200}),
            kErrResultMismatch);
  // A length past the buffer is refused, not read.
  EXPECT_EQ(a.call(ServerDispid::SetInfo, a.id, "犬が走る。", "A hound runs.", 5000,
                   DispBuffer{reinterpret_cast<char*>(blk.data()), static_cast<std::uint32_t>(blk.size())},
                   DispBuffer{marks.data(), 200}, DispBuffer{marks2.data(), 200}),
            kErrBadArgument);
}

TEST_F(ServerTest, UserDictionaryWordIsUsedInTheNextTranslation) {
  Client a;
  connect(a);
  ASSERT_EQ(a.init(), 0);
  std::vector<char> img(fake::kImageBytes);
  fake::makeImage("a bird", reinterpret_cast<unsigned char*>(img.data()));
  std::int32_t size = static_cast<std::int32_t>(img.size());
  DispBuffer ib{img.data(), static_cast<std::uint32_t>(img.size())};
  EXPECT_EQ(a.call(ServerDispid::SetDict, a.id, "鳥", ib, &size), kErrBadHandle);  // no W dictionary yet
  // The list is separated by tabs and the first letter of an entry tells its kind; here "S" is
  // followed by a W entry with its path.
  std::string dict = "S\tW" + folders_.root() + "/user";
  ASSERT_EQ(a.call(ServerDispid::SetDictName, a.id, dict, 0), 0);
  std::int32_t fd = -1;
  EXPECT_EQ(a.call(ServerDispid::GetUserDicFD, a.id, &fd), 0);
  EXPECT_GE(fd, 0);
  ASSERT_EQ(a.call(ServerDispid::SetDict, a.id, "鳥", ib, &size), 0);
  std::string en;
  ASSERT_EQ(a.translate("鳥", &en), 0);
  EXPECT_EQ(en, "a bird");
  std::vector<char> out(fake::kImageBytes, 0);
  std::int32_t osz = static_cast<std::int32_t>(out.size());
  ASSERT_EQ(a.call(ServerDispid::GetDict, a.id, "鳥", &osz, DispBuffer{out.data(), static_cast<std::uint32_t>(out.size())}), 0);
  EXPECT_EQ(osz, static_cast<std::int32_t>(fake::kImageBytes));
  // The English starts 4 bytes into the image.
  EXPECT_STREQ(out.data() + 4, "a bird");
  osz = 100;
  EXPECT_EQ(a.call(ServerDispid::ReferDict, a.id, "鳥", &osz, DispBuffer{out.data(), 100}), kErrBufferTooSmall);
  // A damaged image is refused.
  std::vector<char> bad(img);
  // One changed byte at the start is enough for a refusal; the next call sends an intact image cut
  // to 10 bytes and gets the same code.
  bad[0] = 'X';
  EXPECT_EQ(a.call(ServerDispid::SetDict, a.id, "魚", DispBuffer{bad.data(), static_cast<std::uint32_t>(bad.size())}, &size),
            kErrEntryWrite);
  std::int32_t small = 10;
  EXPECT_EQ(a.call(ServerDispid::SetDict, a.id, "魚", DispBuffer{img.data(), 10}, &small), kErrEntryWrite);
  ASSERT_EQ(a.call(ServerDispid::DelDict, a.id, "鳥"), 0);
  EXPECT_EQ(a.call(ServerDispid::DelDict, a.id, "鳥"), kErrEntryNotFound);
  // The word came from the user dictionary alone, so after its deletion the text has no English
  // left.
  EXPECT_EQ(a.translate("鳥", &en), kErrNoEnglish);
  EXPECT_EQ(a.call(ServerDispid::SetDictName, a.id, "S\tXbad", 0), kErrBadArgument);
  // The error carries the place of the entry at fault: the one after "S" is item 1.
  EXPECT_EQ(a.call(ServerDispid::SetDictName, a.id, "S\tUdic/missing", 0), dictItemError(1));
}

TEST_F(ServerTest, SetDictNameForAnotherClientIsStoredOrAppliedOnRequest) {
  Client a, b;
  ASSERT_NO_FATAL_FAILURE(attach({&a, &b}));
  // b is not current: stored only; its switch applies it and reports the refusal.
  EXPECT_EQ(b.call(ServerDispid::SetDictName, b.id, "S\tUdic/missing", 0), 0);
  // The Lock makes b current, and that step applies the stored list. The error is therefore
  // returned here, from a call that has nothing to do with dictionaries, and b stays current all
  // the same.
  EXPECT_EQ(b.call(ServerDispid::Lock, b.id), dictItemError(1));
  EXPECT_EQ(b.call(ServerDispid::SetDictName, b.id, "S\tW/tmp/u", 0), 0);  // now current: applied
  EXPECT_EQ(a.call(ServerDispid::SetDictName, a.id, "S", 1), 0);  // apply: a becomes current
  std::int32_t fd = 0;
  // a's list has no W entry, so there is no user dictionary to report, although b's list, applied
  // a moment ago, had one.
  EXPECT_EQ(a.call(ServerDispid::GetUserDicFD, a.id, &fd), -1);
}

TEST_F(ServerTest, LearningFollowsTheMode) {
  Client a;
  connect(a);
  ASSERT_EQ(a.init(), 0);
  std::int32_t flag = -1;
  // The first digit of the mode switches learning, and LearnDicReady must follow each change at
  // once.
  ASSERT_EQ(a.call(ServerDispid::SetMode, a.id, "1000"), 0);
  ASSERT_EQ(a.call(ServerDispid::LearnDicReady, a.id, &flag), 0);
  EXPECT_EQ(flag, 1);
  ASSERT_EQ(a.call(ServerDispid::SetMode, a.id, "0000"), 0);
  ASSERT_EQ(a.call(ServerDispid::LearnDicReady, a.id, &flag), 0);
  EXPECT_EQ(flag, 0);
}

TEST_F(ServerTest, WritesStayInsideTheCallersBuffers) {
  Client a;
  connect(a);
  ASSERT_EQ(a.init(), 0);
  std::vector<char> buf(8, 'x');
  // The length claims 65536 while the buffer passed along has 0 bytes. The smaller one must win:
  // the call succeeds, writes nothing and reports 0.
  std::int32_t len = 65536, result = 0;
  std::vector<char> marks(200, 0);
  EXPECT_EQ(a.call(ServerDispid::Translate, a.id, 0, 0, "犬が走る。", &result, &len, DispBuffer{buf.data(), 0},
                   DispBuffer{marks.data(), 200}),
            0);
  EXPECT_EQ(len, 0);
  len = 0;
  EXPECT_EQ(a.call(ServerDispid::TranBlock, a.id, 0, &len, DispBuffer{buf.data(), 0}), 0);
  EXPECT_EQ(len, 0);
  len = 65536;
  std::string en;
  // Text and marks both get fewer bytes than the result would want. The call fails as too long,
  // and the length it reports still stays within the 8 bytes given.
  EXPECT_EQ(a.call(ServerDispid::TranslateSimple, a.id, 0, "LONG5000", &len, DispBuffer{buf.data(), 8},
                   DispBuffer{marks.data(), 10}, 0),
            kErrTextTooLong);
  EXPECT_LE(len, 8);
  // Short marks buffers and a marks count out of range.
  marks[0] = 40;
  std::vector<std::uint8_t> blk;
  // GetInfo needs a translation to describe; with this one in place the refusal below comes from
  // the marks, whose first byte was set to 40.
  ASSERT_EQ(a.translate("犬が走る。", &en), 0);
  len = 1024;
  std::vector<char> block(1024);
  EXPECT_EQ(a.call(ServerDispid::GetInfo, a.id, &len, DispBuffer{block.data(), 1024}, DispBuffer{marks.data(), 200}),
            kErrOperationFailed);
  // SeparateSentence: size past the buffer, and a text that does not end in it.
  char para[32] = "abc";
  std::int32_t out = 0;
  EXPECT_GE(a.call(ServerDispid::SeparateSentence, a.id, DispBuffer{para, sizeof para}, 4096, &out), 0);
  // Overwrites all 32 bytes, so no closing zero is left inside the buffer. Before this, "abc"
  // ended within it and even a stated size of 4096 was accepted.
  std::memset(para, 'a', sizeof para);
  EXPECT_EQ(a.call(ServerDispid::SeparateSentence, a.id, DispBuffer{para, sizeof para}, 32, &out), kErrBadArgument);
  // The server is still there.
  EXPECT_EQ(a.translate("犬が走る。", &en), 0);
}

TEST_F(ServerTest, UnknownDispatchIdIsATransportFault) {
  Client a;
  connect(a);
  EXPECT_THROW(a.d.InvokeHelper(74), ipc::CDispatchException);
  // A known id with too few arguments is also a fault of the transport and throws, whereas a wrong
  // id value would come back as an ordinary error code.
  EXPECT_THROW(a.d.InvokeHelper(dispid(ServerDispid::Lock)), ipc::CDispatchException);  // missing argument
  // A fresh client shows that the server outlived both faults.
  Client b;
  connect(b);
  EXPECT_EQ(b.init(), 0);
}

}  // namespace

namespace {

TEST_F(ServerTest, GetTranDataShortensTheCopyToTheLengthAsked) {
  HWND wnd = makeWindow();
  Client a;
  connect(a);
  ASSERT_EQ(a.init(wnd), 0);
  ASSERT_EQ(a.translate("彼は本を読んだ。", nullptr, kNotify), 0);
  ASSERT_TRUE(waitCommand(wnd, nullptr));
  std::string en;
  std::int32_t len = 0;
  // The buffer of 64 would hold all of it, so the length asked for decides: "He read" is 7
  // characters, and the reported 7 has no closing zero in it. This is a success, unlike a buffer
  // smaller than the length asked for.
  ASSERT_EQ(a.tranData(&en, 7, &len, 64), 0);
  EXPECT_EQ(len, 7);
  EXPECT_EQ(en, "He read");
  EXPECT_EQ(a.call(ServerDispid::IsBusy), 0);
}

}  // namespace

namespace {

TEST_F(ServerTest, CompletionGoesToTheWindowSetLast) {
  HWND first = makeWindow(), second = makeWindow();
  Client a, b;
  connect(a);
  connect(b);
  ASSERT_EQ(a.init(first), 0);
  ASSERT_EQ(b.init(0), 0);  // no window: its requests run synchronously
  std::string en;
  // A notify value alone does not make a request asynchronous. Without a window there is nowhere
  // to post to, so the English comes back directly and nothing stays pending.
  EXPECT_EQ(b.translate("猫が寝る。", &en, kNotify), 0);
  EXPECT_EQ(en, "A cat sleeps.");
  EXPECT_EQ(b.call(ServerDispid::IsBusy), 0);
  // Works both ways like the window in Init: the new window goes in and the former one comes out.
  std::int32_t w = static_cast<std::int32_t>(second);
  ASSERT_EQ(a.call(ServerDispid::SetClientWnd, a.id, &w), 0);
  EXPECT_EQ(w, static_cast<std::int32_t>(first));
  ASSERT_EQ(a.translate("犬が走る。", nullptr, kNotify), 0);
  ASSERT_TRUE(waitCommand(second, nullptr));
  // Asked after the second window got its command, so a short wait of 50 ms is enough to show that
  // the first got none.
  EXPECT_FALSE(waitCommand(first, nullptr, 50));
  ASSERT_EQ(a.tranData(&en), 0);
  EXPECT_EQ(en, "A dog runs.");
}

}  // namespace

namespace {

// The gate forgets a result nobody fetches after time-out + 4000 ms.
TEST_F(ServerTest, UnfetchedResultBlocksOthersUntilTimeOutPlusGrace) {
  HWND wnd = makeWindow();
  Client a, b;
  ASSERT_NO_FATAL_FAILURE(attach({&a, &b}, wnd, 100));
  // Read before the request, so the measured time covers the full wait whatever the delays in
  // between.
  long long t0 = ipc::monoMs();
  ASSERT_EQ(a.translate("犬が走る。", nullptr, kNotify), 0);
  ASSERT_TRUE(waitCommand(wnd, nullptr));
  EXPECT_EQ(b.call(ServerDispid::Lock, b.id), kErrBusy);
  // With a time-out of 100 ms the gate should open after about 100 + 4000 = 4100 ms; the limit of
  // 8000 leaves room for a slow machine, and the bound of 4000 below catches an early opening.
  EXPECT_EQ(Client::untilNotBusy([&] { return b.call(ServerDispid::Lock, b.id); }, 8000), 0);
  EXPECT_GE(ipc::monoMs() - t0, 4000);
}

// After that reset a translation still running in the engine keeps the
// engine closed to others until it ends.
TEST_F(ServerTest, BusyResetDoesNotLetACallIntoARunningTranslation) {
  HWND wnd = makeWindow();
  Client a, b;
  ASSERT_NO_FATAL_FAILURE(attach({&a, &b}, wnd, 100));
  long long t0 = ipc::monoMs();
  ASSERT_EQ(a.translate("HANG5000", nullptr, kNotify), 0);  // never polls
  EXPECT_EQ(Client::untilNotBusy([&] { return b.call(ServerDispid::Lock, b.id); }, 9000), 0);
  // The reset alone would let b in after about 4100 ms. A bound of 4900 therefore shows that the
  // running translation, and not the reset, decided when the engine opened.
  EXPECT_GE(ipc::monoMs() - t0, 4900);
  ASSERT_TRUE(waitCommand(wnd, nullptr));
  std::string en;
  // a never fetched its result, yet b can translate: after the reset the old result no longer
  // holds the gate.
  ASSERT_EQ(b.translate("猫が寝る。", &en), 0);
  EXPECT_EQ(en, "A cat sleeps.");
}

}  // namespace
