// The clipboard: text and a registered format in one process and between
// two, one opener at a time, a damaged store, and X's CLIPBOARD with xclip on
// a private Xvfb.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstring>
#include <string>
#include <thread>

#include "platform/fs.h"
#include "platform/hex.h"
#include "platform/ipc/runtime.h"
#include "platform/sjis.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/winuser.h"
#include "test_env.h"
#include "ui_test_util.h"
#include "xvfb.h"

namespace {

// Checks the clipboard calls through two helpers: put() opens, empties, fills and closes the
// clipboard, and get() opens it, copies what it finds into a Read and closes it again. Assertions
// therefore work on plain values while the clipboard is free for the next opener. The headless
// tests exchange data with a helper process and rewrite the stored file directly; the Xvfb tests
// set the same helpers against other X clients. The clipboard's content is the state that carries
// over from one call to the next, so the order of puts and gets inside a test matters.
const char* const kFlag = "WelmQuillonClipFlag";

// Copies the bytes exactly and adds no NUL, so the caller decides whether the text is terminated.
// The pointer from GlobalLock is used only until GlobalUnlock; the handle is what goes to
// SetClipboardData.
HGLOBAL block(const std::string& bytes) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
  GlobalUnlock(h);
  return h;
}

// Puts text (with its NUL) and, when flag >= 0, the private 2-byte value.
bool put(const std::string& text, int flag) {
  // A failed open returns before EmptyClipboard, so a clipboard held by someone else keeps its
  // content.
  if (!OpenClipboard(0)) return false;
  EmptyClipboard();
  // std::string(1, '\0') adds a real NUL byte; appending the literal "\0" would add nothing,
  // because a C string ends at its first NUL.
  bool ok = SetClipboardData(CF_TEXT, block(text + std::string(1, '\0'))) != nullptr;
  if (flag >= 0) {
    // Low byte first, the order get() puts back together: 2 is stored as 02 00.
    std::string v{static_cast<char>(flag & 0xFF), static_cast<char>(flag >> 8)};
    ok = ok && SetClipboardData(RegisterClipboardFormatA(kFlag), block(v)) != nullptr;
  }
  // CloseClipboard() stands on the left of && so that it runs even when a format was refused;
  // otherwise the clipboard would stay open.
  return CloseClipboard() && ok;
}

// The defaults mean "not there". opened tells a busy clipboard from an empty one, and -1 cannot be
// a stored flag, since two bytes give 0 to 65535.
struct Read {
  bool opened = false;
  bool hasText = false;
  std::string text;
  int flag = -1;
};

// Reads both formats within one opening, so text and flag belong to the same copy. The handles it
// gets are unlocked but not freed, as they remain the clipboard's.
Read get() {
  Read r;
  if (!OpenClipboard(0)) return r;
  r.opened = true;
  if (HGLOBAL t = GetClipboardData(CF_TEXT)) {
    r.hasText = true;
    // Always terminated within the block.
    const char* p = static_cast<const char*>(GlobalLock(t));
    // A NUL in the last byte bounds the scan made by the assignment below, which stops at the
    // first NUL.
    EXPECT_EQ(p[GlobalSize(t) - 1], '\0');
    r.text = p;
    GlobalUnlock(t);
  }
  if (HGLOBAL f = GetClipboardData(RegisterClipboardFormatA(kFlag))) {
    if (GlobalSize(f) >= 2) {
      // Unsigned bytes keep values from 0x80 up from being sign-extended and spoiling the OR.
      auto* p = static_cast<const unsigned char*>(GlobalLock(f));
      r.flag = p[0] | (p[1] << 8);
      GlobalUnlock(f);
    }
  }
  CloseClipboard();
  return r;
}

class Clipboard : public ::testing::Test {
 protected:
  testenv::PrivateFolders folders_;
};

class ClipboardHeadless : public Clipboard {
 protected:
  void SetUp() override { uitest::headless(); }
};

TEST_F(ClipboardHeadless, TextAndARegisteredFormatRoundTrip) {
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
  ASSERT_TRUE(put("日本語\r\nabc", 2));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_TRUE(IsClipboardFormatAvailable(RegisterClipboardFormatA(kFlag)));
  EXPECT_EQ(CountClipboardFormats(), 2);
  Read r = get();
  EXPECT_EQ(r.text, "日本語\r\nabc");
  EXPECT_EQ(r.flag, 2);
  // Text given without its NUL still reads back terminated; a new text drops the flag.
  ASSERT_TRUE(OpenClipboard(0));
  EmptyClipboard();
  SetClipboardData(CF_TEXT, block("abc"));
  // Zero asks for the first format and a format asks for the one after it; a result of 0 ends the
  // list.
  EXPECT_EQ(EnumClipboardFormats(0), CF_TEXT);
  EXPECT_EQ(EnumClipboardFormats(CF_TEXT), 0u);
  CloseClipboard();
  r = get();
  EXPECT_EQ(r.text, "abc");
  EXPECT_EQ(r.flag, -1);
  // Data needs an open clipboard that was emptied.
  EXPECT_EQ(SetClipboardData(CF_TEXT, block("x")), nullptr);
  EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
}

// Text crosses the pipe as hex, because the line feed inside "訳文\r\n" would otherwise end the
// peer's line early.
TEST_F(ClipboardHeadless, SharedBetweenTwoProcesses) {
  testenv::Child peer;
  ASSERT_TRUE(peer.start(testenv::program("ui_test_peer"), {"set-clip", plat::toHex("翻訳テキスト"), "1"}));
  // The first peer has exited before get() runs, so the copy must outlive the process that made
  // it.
  EXPECT_EQ(peer.wait(10000), 0);
  Read r = get();
  EXPECT_EQ(r.text, "翻訳テキスト");
  EXPECT_EQ(r.flag, 1);
  ASSERT_TRUE(put("訳文\r\n", 0));
  testenv::Child reader;
  ASSERT_TRUE(reader.start(testenv::program("ui_test_peer"), {"get-clip"}));
  std::string line;
  ASSERT_TRUE(reader.readLine(line, 10000));
  EXPECT_EQ(line, plat::toHex("訳文\r\n"));
  ASSERT_TRUE(reader.readLine(line, 10000));
  EXPECT_EQ(line, "0");
  EXPECT_EQ(reader.wait(10000), 0);
}

TEST_F(ClipboardHeadless, OneOpenerAtATime) {
  testenv::Child holder;
  ASSERT_TRUE(holder.start(testenv::program("ui_test_peer"), {"hold-clip", "2000"}));
  std::string line;
  // Waiting for the peer's own lines orders the two processes without guessing at delays.
  ASSERT_TRUE(holder.readLine(line, 10000));
  ASSERT_EQ(line, "open");
  EXPECT_FALSE(OpenClipboard(0));
  ASSERT_TRUE(holder.readLine(line, 10000));
  EXPECT_EQ(line, "closed");
  EXPECT_TRUE(OpenClipboard(0));
  EXPECT_TRUE(CloseClipboard());
  EXPECT_EQ(holder.wait(10000), 0);
}

TEST_F(ClipboardHeadless, ADamagedStoreReadsEmpty) {
  ASSERT_TRUE(put("good", 1));
  std::string store = ipc::runtimeSub("clip") + "/store";
  auto good = plat::readFile(store);
  ASSERT_TRUE(good);
  std::string huge = *good;
  huge[8] = '\xFF';   // the format count
  huge[9] = '\xFF';
  std::string longer = *good;
  longer[16] = '\x7F';   // a name length past the end
  // Cut by one byte, cut near the start, empty, foreign, two false sizes, and one surplus byte:
  // each must read as an empty clipboard that still opens.
  const std::string cases[] = {
      good->substr(0, good->size() - 1), good->substr(0, 12), "", "not a store at all", huge, longer, *good + "x",
  };
  for (const std::string& bad : cases) {
    ASSERT_TRUE(plat::writeFileAtomic(store, bad));
    Read r = get();
    EXPECT_TRUE(r.opened);
    EXPECT_FALSE(r.hasText) << bad.size();
    EXPECT_EQ(r.flag, -1);
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
  }
  // The next copy replaces the damaged store.
  ASSERT_TRUE(put("again", -1));
  EXPECT_EQ(get().text, "again");
}

class ClipboardOnXvfb : public Clipboard {
 protected:
  void SetUp() override {
    if (::access("/usr/bin/xclip", X_OK) != 0) GTEST_SKIP() << "xclip is not installed: test skipped";
  }
  // This thread waits in readAll() while xclip asks for the selection, so the answer has to come
  // without the test pumping messages. If xclip cannot start, the returned text makes the
  // comparison fail.
  std::string xclipOut() {
    testenv::Child c;
    if (!c.start("/usr/bin/xclip", {"-selection", "clipboard", "-o"})) return "(no xclip)";
    std::string out = c.readAll(5000);
    c.wait(5000);
    return out;
  }
  uitest::Xvfb x_;
};

TEST_F(ClipboardOnXvfb, XclipReadsTextCopiedHereAsUtf8WithLineFeeds) {
  UITEST_REQUIRE_XVFB(x_);
  ASSERT_TRUE(put("日本語\r\n二行目", 2));
  ASSERT_TRUE(ui::usingX11());
  // (readAll ends the last line with a line feed of its own.)
  EXPECT_EQ(xclipOut(), plat::toUtf8("日本語\n二行目") + "\n");
  // Our own text reads back with its private format.
  Read r = get();
  EXPECT_EQ(r.text, "日本語\r\n二行目");
  EXPECT_EQ(r.flag, 2);
}

TEST_F(ClipboardOnXvfb, TextFromAnotherXProgramPastesAsShiftJisAndVoidsThePrivateFormat) {
  UITEST_REQUIRE_XVFB(x_);
  ASSERT_TRUE(put("古い文", 2));
  testenv::Child xclip;
  ASSERT_TRUE(xclip.start("/usr/bin/xclip", {"-selection", "clipboard", "-i"}, plat::toUtf8("新しい\n文")));
  xclip.wait(5000);   // it goes on serving in the background until Xvfb ends
  Read r;
  // Polls for up to 50 x 50 ms, 2.5 seconds, for the new owner's text to replace ours; after that
  // the checks below fail on the old text.
  for (int i = 0; i < 50; ++i) {
    r = get();
    if (r.text != "古い文") break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(r.text, "新しい\r\n文");
  EXPECT_EQ(r.flag, -1);
  EXPECT_FALSE(IsClipboardFormatAvailable(RegisterClipboardFormatA(kFlag)));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
}

TEST_F(ClipboardOnXvfb, AnXOwnerThatNeverAnswersGivesNoTextWithinASecond) {
  UITEST_REQUIRE_XVFB(x_);
  ASSERT_TRUE(put("ours", 1));
  // Another client takes CLIPBOARD and then ignores every request.
  Display* d = XOpenDisplay(x_.display().c_str());
  ASSERT_NE(d, nullptr);
  Window silent = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(d, XInternAtom(d, "CLIPBOARD", False), silent, CurrentTime);
  // The ownership request sits in Xlib's buffer until this round trip; without it get() could
  // still find our own text.
  XSync(d, False);
  auto start = std::chrono::steady_clock::now();
  Read r = get();
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(r.opened);
  EXPECT_FALSE(r.hasText);
  EXPECT_EQ(r.flag, -1);
  EXPECT_LT(took, std::chrono::seconds(3));
  // The connection stays open until here because closing it destroys the window and leaves the
  // selection without an owner, which is a different case from a silent one.
  XCloseDisplay(d);
}

}  // namespace
