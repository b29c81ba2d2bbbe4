// Hostile bytes on the object's socket and on a process endpoint: the
// connection is closed, the server goes on.
#include <gtest/gtest.h>

#include <csignal>
#include <poll.h>
#include <random>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/ipc/automation.h"
#include "platform/ipc/endpoint.h"
#include "platform/ipc/runtime.h"
#include "platform/ipc/sock.h"
#include "platform/ipc/wire.h"
#include "test_env.h"

namespace {

constexpr const char* kProgId = "Welm.TestServer";

// true when the peer closed the connection within ms (what it sent before
// is read and dropped).
bool closedByPeer(int fd, int ms) {
  long long end = ipc::monoMs() + ms;
  char b[4096];
  for (;;) {
    int left = static_cast<int>(end - ipc::monoMs());
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, left) <= 0) continue;
    ssize_t n = recv(fd, b, sizeof b, 0);
    // A Unix socket closed with unread bytes still queued reports ECONNRESET instead of end of
    // stream, so both count as closed. Any other error does not.
    if (n == 0 || (n < 0 && errno == ECONNRESET)) return true;
    if (n < 0) return false;
  }
}

// Builds only the 8 header bytes: version, type, two zero bytes and the payload length. Nothing
// follows them, so len can claim a payload that is never sent.
std::string header(std::uint8_t ver, std::uint8_t type, std::uint32_t len) {
  ipc::ByteWriter w;
  w.u8(ver);
  w.u8(type);
  w.u16(0);
  w.u32(len);
  return w.str();
}

// Starts the test server in private folders and keeps one proper client on it. folders_ must stay
// the first member: its constructor sets the environment before keep_ exists, and it is destroyed
// last, after keep_ is gone.
class Hostile : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ipc::registerServer(kProgId, testenv::program("ipc_test_server")));
    std::string err;
    // The test server ends its loop when its last client goes, so keep_ has to stay connected
    // while the hostile connections come and go.
    ASSERT_TRUE(keep_.CreateDispatch(kProgId, &err)) << err;
    pid_ = keep_.InvokeHelper(8);
    path_ = ipc::objectPath(kProgId);
  }
  void TearDown() override {
    // pid_ is still 0 when SetUp stopped early, and kill with 0 would signal the test's own
    // process group.
    if (pid_ > 0) ::kill(pid_, SIGKILL);
  }
  int raw() {
    int fd = ipc::connectUnix(path_, 2000);
    EXPECT_GE(fd, 0);
    return fd;
  }
  testenv::PrivateFolders folders_;
  ipc::CDispatchDriver keep_;
  pid_t pid_ = 0;
  std::string path_;
};

TEST_F(Hostile, MalformedStreamsAreClosedAndTheServerGoesOn) {
  std::mt19937 rng(12345);
  std::string random(4096, '\0');
  for (char& c : random) c = static_cast<char>(rng());
  random[0] = 7;   // never a valid version byte
  ipc::ByteWriter badCall;
  badCall.u32(1);
  badCall.i32(1);
  badCall.u16(1);
  badCall.u8(42);   // no such argument type
  // Method 5 sleeps 300 ms, so the second call is already on the socket while the first is
  // running.
  std::string twoCalls = ipc::encodeFrame(ipc::FrameType::Call, ipc::encodeCall(1, 5, {ipc::dispArg(300)})) +
                         ipc::encodeFrame(ipc::FrameType::Call, ipc::encodeCall(2, 1, {}));
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The oversized length comes without any payload, so the header alone must be enough to refuse
  // it. The reply is a well-formed frame going the wrong way.
  const Case cases[] = {
      {"random bytes", random},
      {"length past the limit", header(1, 1, ipc::kMaxPayload + 1)},
      {"bad version", header(0, 1, 0)},
      {"reply sent to the server", ipc::encodeFrame(ipc::FrameType::Reply, "")},
      {"malformed call", ipc::encodeFrame(ipc::FrameType::Call, badCall.str())},
      {"second call before the answer", twoCalls},
  };
  for (const auto& c : cases) {
    int fd = raw();
    ASSERT_TRUE(ipc::writeAll(fd, c.bytes.data(), c.bytes.size(), ipc::monoMs() + 2000)) << c.name;
    EXPECT_TRUE(closedByPeer(fd, 5000)) << c.name;
    ::close(fd);
    EXPECT_EQ(keep_.InvokeHelper(1, 2, 2), 4) << c.name;
  }
}

TEST_F(Hostile, TruncatedFramesNeverStopTheServer) {
  std::string frame = ipc::encodeFrame(ipc::FrameType::Call, ipc::encodeCall(1, 1, {ipc::dispArg(1), ipc::dispArg(2)}));
  // Cut short and left open: others are still served.
  int open = raw();
  // All but the last 3 bytes are sent, so the server is left with an unfinished Add(1, 2) on this
  // connection.
  ASSERT_TRUE(ipc::writeAll(open, frame.data(), frame.size() - 3, ipc::monoMs() + 2000));
  EXPECT_EQ(keep_.InvokeHelper(1, 3, 4), 7);
  // Cut short and closed: dropped.
  int cut = raw();
  // Five bytes do not even fill the 8-byte header.
  ASSERT_TRUE(ipc::writeAll(cut, frame.data(), 5, ipc::monoMs() + 2000));
  ::close(cut);
  EXPECT_EQ(keep_.InvokeHelper(1, 3, 5), 8);
  // The open one may still finish its frame and get its answer.
  ASSERT_TRUE(ipc::writeAll(open, frame.data() + frame.size() - 3, 3, ipc::monoMs() + 2000));
  ipc::Frame reply;
  ASSERT_TRUE(ipc::readFrame(open, reply, ipc::monoMs() + 5000));
  EXPECT_EQ(reply.type, ipc::FrameType::Reply);
  ::close(open);
}

// Another user's process that gets through the file modes is still refused:
// its connection closes before any call is served.
TEST_F(Hostile, PeersOfAnotherUserAreClosed) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  unsigned slot = ipc::processSlot();
  ASSERT_NE(slot, 0u);
  std::string run = std::string(getenv("XDG_RUNTIME_DIR"));
  // Both paths are taken before the modes are opened up, since runtimeSub gives an empty string
  // for a folder it finds too open.
  std::string endpoint = ipc::runtimeSub("proc") + "/" + std::to_string(slot);
  // Open the way for the other user (the folders are 0700 and the sockets 0600).
  for (const std::string& d : {folders_.root(), run, run + "/welm", run + "/welm/obj", run + "/welm/proc"})
    ASSERT_EQ(chmod(d.c_str(), 0711), 0) << d;
  ASSERT_EQ(chmod(path_.c_str(), 0666), 0);
  ASSERT_EQ(chmod(endpoint.c_str(), 0666), 0);
  std::string call = ipc::encodeFrame(ipc::FrameType::Call, ipc::encodeCall(1, 1, {ipc::dispArg(1), ipc::dispArg(2)}));
  // A post gets no answer: only the peer check closes that connection.
  std::string post = ipc::encodeFrame(ipc::FrameType::Post, std::string(24, '\0'));
  for (const auto& [target, bytes] : {std::pair{path_, call}, std::pair{endpoint, post}}) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // The group goes first, as setgid would be refused once root is given up. The child leaves
      // through _exit, so it does not run TearDown, which would kill the server. Codes 10, 11 and
      // 12 tell which step failed: changing user, connecting, or waiting for the close.
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(10);
      int fd = socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un a{};
      a.sun_family = AF_UNIX;
      std::memcpy(a.sun_path, target.c_str(), target.size() + 1);
      if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) _exit(11);
      if (!ipc::writeAll(fd, bytes.data(), bytes.size(), ipc::monoMs() + 2000)) _exit(0);   // already closed
      _exit(closedByPeer(fd, 5000) ? 0 : 12);
    }
    int st = 0;
    ASSERT_EQ(waitpid(pid, &st, 0), pid);
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 0) << target;
  }
  EXPECT_EQ(keep_.InvokeHelper(1, 2, 3), 5);
}

TEST(RuntimeFolder, AFolderOthersCanEnterIsNotUsed) {
  testenv::PrivateFolders folders;
  std::string obj = ipc::runtimeSub("obj");
  ASSERT_FALSE(obj.empty());
  // With 0755 other users can list and enter the folder. runtimeSub then answers with an empty
  // string, and the calls that need the folder must fail too.
  ASSERT_EQ(chmod(obj.c_str(), 0755), 0);
  EXPECT_EQ(ipc::runtimeSub("obj"), "");
  EXPECT_EQ(ipc::objectPath("Welm.TestServer"), "");
  ipc::ObjectServer s;
  EXPECT_FALSE(s.registerActive("Welm.TestServer"));
  EXPECT_EQ(ipc::GetActiveObject("Welm.TestServer"), nullptr);
}

// The endpoint belongs to the test process itself, and closedByPeer blocks this thread, so the
// closing has to happen on another one.
TEST_F(Hostile, ProcessEndpointsCloseOnGarbage) {
  unsigned slot = ipc::processSlot();
  ASSERT_NE(slot, 0u);
  std::string path = ipc::runtimeSub("proc") + "/" + std::to_string(slot);
  // An oversized length, a post with only 5 bytes of payload, an empty call frame, and bytes whose
  // version field reads 255.
  const std::string cases[] = {
      header(1, 3, ipc::kMaxPayload + 1),
      ipc::encodeFrame(ipc::FrameType::Post, "short"),
      ipc::encodeFrame(ipc::FrameType::Call, ""),
      std::string(64, '\xff'),
  };
  for (const auto& c : cases) {
    int fd = ipc::connectUnix(path, 2000);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(ipc::writeAll(fd, c.data(), c.size(), ipc::monoMs() + 2000));
    EXPECT_TRUE(closedByPeer(fd, 5000));
    ::close(fd);
  }
  // The endpoint still accepts.
  int fd = ipc::connectUnix(path, 2000);
  EXPECT_GE(fd, 0);
  ::close(fd);
}

}  // namespace
