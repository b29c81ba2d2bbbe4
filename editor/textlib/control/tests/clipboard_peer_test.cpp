// The clipboard between two processes, each with its own control: an in-line
// copy, whole sentences with the private side value, 1024- and 1025-byte
// lines, half-width kana widened; and, on a private X server, text another
// X program (xclip) offers, and ours read by it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "edit_fixture.h"
#include "platform/fs.h"
#include "test_env.h"
#include "textlib/control/wedit.h"
#include "xvfb.h"

namespace textlib {
namespace {

class CTestApp : public CWinApp {};
CTestApp theTestApp;

constexpr int kW = 600, kH = 6 + 10 * 16;

// The peer's run: its exit code and its output lines.
struct PeerRun {
  int code = -1;
  std::vector<std::string> lines;
};

PeerRun Peer(const std::vector<std::string>& args) {
  PeerRun r;
  testenv::Child c;
  if (!c.start(testenv::program("wedit_peer"), args)) return r;
  std::istringstream out(c.readAll(20000));
  for (std::string l; std::getline(out, l);) r.lines.push_back(l);
  r.code = c.wait(20000);
  return r;
}

class ClipboardPeer : public edittest::EditTest<> {
 protected:
  explicit ClipboardPeer(bool onX = false) : EditTest(kW, kH, onX) {}
};

TEST_F(ClipboardPeer, AnInLineCopyThereGoesIntoTheCaretLineHere) {
  const PeerRun copied = Peer({"copy-inline", "犬が走る。", "2", "3"});
  ASSERT_EQ(copied.code, 0);
  ASSERT_EQ(copied.lines.back(), "result 1");
  edit.SetText(1, "abcd", 0);
  edit.MoveCaret(1, 3, 0);
  EXPECT_EQ(edit.Paste(0, 0), 1);
  EXPECT_EQ(Text(1), "abが走cd");
  EXPECT_EQ(edit.GetSentenceCount(), 1);
}

TEST_F(ClipboardPeer, WholeSentencesKeepTheirSidesAcross) {
  // Both sides there: pairs here after the caret sentence.
  ASSERT_EQ(Peer({"copy-sentences", "2"}).code, 0);
  edit.SetText(1, "先頭", 0);
  EXPECT_EQ(edit.Paste(0, 0), 1);
  ASSERT_EQ(edit.GetSentenceCount(), 4);
  EXPECT_EQ(Text(2), "一つ目");
  EXPECT_EQ(Text(2, 1), "first");
  EXPECT_EQ(Text(4, 1), "third");
  // The translations only, copied here: the private value keeps them
  // translations in the peer's new sentences.
  edit.Layout()->SetSelection({2, 1, 1}, {3, 3, 1}, 0);
  ASSERT_EQ(edit.Copy(), 1);
  const PeerRun pasted = Peer({"paste"});
  ASSERT_EQ(pasted.code, 0);
  const std::vector<std::string> want = {"|", "|first", "|second", "result 1"};
  EXPECT_EQ(pasted.lines, want);
}

TEST_F(ClipboardPeer, LinesOf1024And1025BytesAndHalfWidthKana) {
  struct Case { std::string text; std::vector<std::string> lines; } cases[] = {
      {std::string(1024, 'x'), {std::string(1024, 'x') + "|", "result 1"}},   // in place
      {std::string(1025, 'x'), {"|", std::string(1023, 'x') + "|", "xx|", "result 1"}},   // sentences
      {"\xB6\xDE\xB7", {"ガキ|", "result 1"}},   // widened
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(bridge::ClipboardRaw(c.text, 0, ""));
    const PeerRun r = Peer({"paste"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.lines, c.lines) << c.text.size() << " bytes";
  }
}

// X's CLIPBOARD: what an X program offers pastes here, and ours reads there.
class ClipboardOnX : public ClipboardPeer {
 protected:
  ClipboardOnX() : ClipboardPeer(true) {}
  void SetUp() override {
    if (::access("/usr/bin/xclip", X_OK) != 0) GTEST_SKIP() << "xclip is not installed";
    ClipboardPeer::SetUp();
  }
};

TEST_F(ClipboardOnX, AnXProgramsTextPastesAndOursReadsThere) {
  testenv::Child in;
  ASSERT_TRUE(in.start("/usr/bin/xclip", {"-selection", "clipboard", "-i"}, plat::toUtf8("新しい文")));
  in.wait(5000);   // it serves the selection in the background until Xvfb ends
  edit.SetText(1, "", 0);
  edit.MoveCaret(1, 1, 0);
  for (int i = 0; i < 50 && Text(1).empty(); ++i) {
    edit.Paste(0, 0);
    usleep(50000);
  }
  EXPECT_EQ(Text(1), "新しい文");
  edit.Layout()->SetSelection({1, 3, 0}, {1, 4, 0}, 0);
  ASSERT_EQ(edit.Copy(), 1);
  testenv::Child out;
  ASSERT_TRUE(out.start("/usr/bin/xclip", {"-selection", "clipboard", "-o"}));
  // (The reader ends the last line with a line feed of its own.)
  EXPECT_EQ(out.readAll(5000), plat::toUtf8("い文") + "\n");
  out.wait(5000);
}

}  // namespace
}  // namespace textlib
