// Quillsrv over the real server and engine, dictionaries compiled from data/:
// the ways to a connection (a running server, a registered one, one only
// beside the editor, none) and sentences translated both ways alike.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "common/error_codes.h"
#include "common/names.h"
#include "editor_app/quillsrv.h"
#include "message_double.h"
#include "platform/fs.h"
#include "platform/ipc/runtime.h"
#include "platform/ui/window.h"
#include "quillsrv_env.h"
#include "server_client.h"
#include "test_dic.h"
#include "test_env.h"

namespace {

using namespace editor;
using editortest::RecordingPresenter;

// Each test arranges where a server can be found (registered, running, or beside the editor in
// editorDir_) and then constructs a Quillsrv, which connects in its constructor. The outcome is
// read from IsConnected, ConnectFailure and the boxes the presenter recorded. Only after that does
// Init open the installation in install_, and only then can sentences be translated. The
// arrangement must therefore be complete before the client is built. SetUp leaves editorDir_
// empty, so a test that places nothing there has no program beside the editor.
class QuillsrvReal : public ::testing::Test {
 protected:
  void SetUp() override {
    install_ = folders_.root() + "/inst";
    // A fatal assertion inside a helper returns from that helper alone; the wrapper is what stops
    // SetUp here as well.
    ASSERT_NO_FATAL_FAILURE(testdic::makeInstall(install_));
    editorDir_ = folders_.root() + "/bin";
    ASSERT_TRUE(plat::makeDirs(editorDir_));
  }
  // Puts the server program beside the editor.
  void placeServer() {
    // A link, not a copy: the test of the program beside the editor expects the registration to
    // name the link's target. symlink fails if the name is already taken, so call this once per
    // test.
    ASSERT_EQ(symlink(testenv::program("vexa1je3.srv").c_str(), (editorDir_ + "/vexa1je3.srv").c_str()), 0);
  }
  // A client that works: Init and a sentence.
  void expectWorking(Quillsrv& q) {
    ASSERT_TRUE(q.IsConnected());
    EXPECT_EQ(q.ConnectFailure(), 0u);
    ASSERT_EQ(q.Init(install_.c_str(), 60000), 0);
    char out[1024];
    // len goes in as the capacity of out and comes back as the length of the result, so it is set
    // before each call.
    LONG len = sizeof out;
    EXPECT_EQ(q.TranslateSimple(0, "犬が走る。", &len, out, nullptr, 0), 0);
    EXPECT_GT(std::strlen(out), 3u) << out;
    // Looks at all boxes since the fixture was built, so a message shown while connecting fails
    // here too.
    EXPECT_TRUE(boxes_.boxes.empty());
  }
  testenv::PrivateFolders folders_;
  RecordingPresenter boxes_;
  std::string install_, editorDir_;
};

TEST_F(QuillsrvReal, NeitherRegisteredNorBesideTheEditorShows40602) {
  Quillsrv q(editortest::optionsIn(editorDir_));
  EXPECT_FALSE(q.IsConnected());
  EXPECT_EQ(q.ConnectFailure(), kMsgNoServerFile);
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].text, "翻訳エンジンモジュールが見つかりません。");
  // Without a connection Init reports the failure as a return value, and the client id stays 0.
  EXPECT_EQ(q.Init(install_.c_str(), 60000), common::kErrTranPartFailed);
  EXPECT_EQ(q.GetClientId(), 0);
}

TEST_F(QuillsrvReal, ABadProgramBesideTheEditorShowsItsMessage) {
  // Having the right name is not enough: a folder counts as no server file.
  ASSERT_TRUE(plat::makeDirs(editorDir_ + "/vexa1je3.srv"));  // a folder
  {
    // The block ends this client before the folder is replaced by a file.
    Quillsrv q(editortest::optionsIn(editorDir_));
    EXPECT_EQ(q.ConnectFailure(), kMsgNoServerFile);
  }
  ASSERT_EQ(rmdir((editorDir_ + "/vexa1je3.srv").c_str()), 0);
  // Now a file is there, but it is text without execute permission, so the failure moves on from
  // the missing file to the missing program ID.
  ASSERT_TRUE(plat::writeFileAtomic(editorDir_ + "/vexa1je3.srv", "not a program", 0644));
  Quillsrv q(editortest::optionsIn(editorDir_));
  EXPECT_EQ(q.ConnectFailure(), kMsgNoProgId);
  // The first client has already recorded a box, hence the last text and not the only one.
  EXPECT_EQ(boxes_.texts().back(), "翻訳エンジンプログラムIDの取得が失敗しました。");
}

TEST_F(QuillsrvReal, OnlyBesideTheEditorItIsStartedRegisteredAndUsed) {
  ASSERT_NO_FATAL_FAILURE(placeServer());
  Quillsrv q(editortest::optionsIn(editorDir_));
  ASSERT_NO_FATAL_FAILURE(expectWorking(q));
  // Starting the program registered it. The empty fallback turns a missing registration into a
  // plain mismatch.
  EXPECT_EQ(ipc::registeredServer(common::kProgIdServerJE).value_or(""), testenv::program("vexa1je3.srv"));
}

TEST_F(QuillsrvReal, OnlyRegisteredItIsCreated) {
  ASSERT_NO_FATAL_FAILURE(editortest::registerServer("vexa1je3.srv"));
  Quillsrv q(editortest::optionsIn(editorDir_));
  ASSERT_NO_FATAL_FAILURE(expectWorking(q));
}

TEST_F(QuillsrvReal, AStaleRegistrationIsMendedFromTheProgramBesideTheEditor) {
  // The registration exists but its path does not, so the client has to fall back on the program
  // placed next.
  ASSERT_TRUE(ipc::registerServer(common::kProgIdServerJE, "/nonexistent/vexa1je3.srv"));
  ASSERT_NO_FATAL_FAILURE(placeServer());
  Quillsrv q(editortest::optionsIn(editorDir_));
  ASSERT_NO_FATAL_FAILURE(expectWorking(q));
}

TEST_F(QuillsrvReal, ARunningServerIsAttachedWithoutStartingAnother) {
  // The registration names no program, so only the running one can serve.
  ASSERT_TRUE(ipc::registerServer(common::kProgIdServerJE, "/nonexistent/vexa1je3.srv"));
  testenv::Child srv;
  ASSERT_TRUE(srv.start(testenv::program("vexa1je3.srv"), {"/Automation"}));
  // The client must not be built before the object's socket exists, or it would find neither a
  // running server nor a program to start.
  ASSERT_TRUE(editortest::waitForObject(common::kProgIdServerJE));
  {
    Quillsrv q(editortest::optionsIn(editorDir_));
    ASSERT_NO_FATAL_FAILURE(expectWorking(q));
    Quillsrv second(editortest::optionsIn(editorDir_));  // a tool of the same editor
    ASSERT_TRUE(second.IsConnected());
    ASSERT_EQ(second.Init(install_.c_str(), 60000), 0);
    // Ids are counted by the server: q took 1, so 2 shows that both clients share one server. A
    // second server would have begun at 1 again.
    EXPECT_EQ(second.GetClientId(), 2);
  }
  // Both clients were destroyed at the end of the block; with either still alive the server would
  // go on and this wait would not see it end.
  EXPECT_EQ(srv.wait(10000), 0);  // the last client gone, the server ends
}

TEST_F(QuillsrvReal, SynchronousAndAsynchronousTranslationsAgree) {
  ASSERT_NO_FATAL_FAILURE(placeServer());
  Quillsrv q(editortest::optionsIn(editorDir_));
  ASSERT_EQ(q.Init(install_.c_str(), 60000), 0);
  HWND wnd = servertest::makeNotifyWindow();
  // The end of an asynchronous translation is announced to this window, so it has to be set before
  // the first such call.
  ASSERT_EQ(q.SetClientWnd(static_cast<LONG>(wnd), nullptr), 0);
  for (const char* s : {"犬が走る。", "猫が寝る。", "私は本を読む。", "先生が手紙を書いた。"}) {
    char sync[1024], async[1024];
    LONG len = sizeof sync;
    ASSERT_EQ(q.TranslateSimple(0, s, &len, sync, nullptr, 0), 0) << s;
    // The returned length counts the closing NUL.
    EXPECT_EQ(static_cast<std::size_t>(len), std::strlen(sync) + 1);
    len = sizeof async;
    // The nonzero last argument makes the call asynchronous; the same number comes back in the
    // command, and GetTranData then fetches the text.
    ASSERT_EQ(q.TranslateSimple(0, s, &len, async, nullptr, 32788), 0) << s;
    servertest::Command got{};
    ASSERT_TRUE(servertest::waitForCommand(wnd, &got, 20000)) << s;
    EXPECT_EQ(got.w, 32788u);
    len = sizeof async;
    ASSERT_EQ(q.GetTranData(&len, async), 0) << s;
    EXPECT_STREQ(async, sync) << s;
    std::uint8_t info[1024];
    len = sizeof info;
    EXPECT_EQ(q.GetInfo(&len, info, nullptr), 0) << s;
    EXPECT_GT(len, 0);
  }
  char ver[128];
  LONG len = sizeof ver;
  EXPECT_EQ(q.Version(&len, ver), 0);
  EXPECT_EQ(static_cast<std::size_t>(len), std::strlen(ver) + 1);
}

}  // namespace
