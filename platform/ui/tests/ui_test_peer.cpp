// A second process for the window tests: shows a window, or sets, reads or
// holds the clipboard, as its first argument says. Clipboard text is passed
// and printed in hex.
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "platform/hex.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/winuser.h"

namespace {

// Fills the client area with pure red, so a picture of the window has one known colour to look
// for. BeginPaint and EndPaint must both run, since they validate the update region; without them
// WM_PAINT would keep coming.
LRESULT redProc(HWND h, unsigned msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    HBRUSH r = CreateSolidBrush(RGB(255, 0, 0));
    RECT c;
    GetClientRect(h, &c);
    FillRect(dc, &c, r);
    DeleteObject(r);
    EndPaint(h, &ps);
    return 0;
  }
  if (msg == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcA(h, msg, wp, lp);
}

int showWindow() {
  WNDCLASS wc;
  wc.lpfnWndProc = redProc;
  wc.lpszClassName = "UiTestPeer";
  RegisterClass(&wc);
  HWND h = CreateWindowExA(0, "UiTestPeer", "peer", WS_VISIBLE, 0, 0, 50, 40, 0, nullptr, nullptr, nullptr);
  // Painted before the handle is told: a snapshot request may come before
  // the queued paint otherwise.
  UpdateWindow(h);
  // Flushed because stdout is fully buffered when it is a pipe: the loop below runs until WM_QUIT,
  // and a parent waiting for the handle would wait just as long.
  std::printf("%08x\n", h);
  std::fflush(stdout);
  MSG m;
  while (GetMessage(&m, 0, 0, 0) > 0) DispatchMessage(&m);
  return 0;
}

int setClip(const std::string& hex, int flag) {
  std::string text;
  // The hex is decoded first, so malformed input returns 1 with the clipboard unopened and its old
  // contents kept.
  if (!plat::fromHex(hex, text) || !OpenClipboard(0)) return 1;
  EmptyClipboard();
  // One byte more than the text, for the NUL that c_str() supplies; getClip reads the block as a C
  // string.
  HGLOBAL t = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  std::memcpy(GlobalLock(t), text.c_str(), text.size() + 1);
  GlobalUnlock(t);
  SetClipboardData(CF_TEXT, t);
  // A negative flag leaves the second format out, which getClip reports as noflag. Otherwise two
  // bytes go in, low byte first: 300 is stored as 0x2C, 0x01 and read back as 0x2C | (0x01 << 8) =
  // 300.
  if (flag >= 0) {
    HGLOBAL f = GlobalAlloc(GMEM_MOVEABLE, 2);
    auto* p = static_cast<unsigned char*>(GlobalLock(f));
    p[0] = static_cast<unsigned char>(flag & 0xFF);
    p[1] = static_cast<unsigned char>(flag >> 8);
    GlobalUnlock(f);
    SetClipboardData(RegisterClipboardFormatA("WelmQuillonClipFlag"), f);
  }
  CloseClipboard();
  std::printf("ok\n");
  return 0;
}

int getClip() {
  if (!OpenClipboard(0)) {
    std::printf("busy\n");
    return 1;
  }
  HGLOBAL t = GetClipboardData(CF_TEXT);
  std::printf("%s\n", t ? plat::toHex(static_cast<const char*>(GlobalLock(t))).c_str() : "none");
  HGLOBAL f = GetClipboardData(RegisterClipboardFormatA("WelmQuillonClipFlag"));
  if (f && GlobalSize(f) >= 2) {
    auto* p = static_cast<const unsigned char*>(GlobalLock(f));
    std::printf("%d\n", p[0] | (p[1] << 8));
  } else {
    std::printf("noflag\n");
  }
  CloseClipboard();
  return 0;
}

// Keeps the clipboard open for ms milliseconds, so that another process can meet it busy. The
// flush before the sleep tells the reader when that span begins.
int holdClip(int ms) {
  if (!OpenClipboard(0)) return 1;
  std::printf("open\n");
  std::fflush(stdout);
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  CloseClipboard();
  std::printf("closed\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string cmd = argc > 1 ? argv[1] : "";
  if (cmd == "window") return showWindow();
  if (cmd == "set-clip" && argc > 3) return setClip(argv[2], std::atoi(argv[3]));
  if (cmd == "get-clip") return getClip();
  if (cmd == "hold-clip" && argc > 2) return holdClip(std::atoi(argv[2]));
  std::fprintf(stderr, "usage: ui_test_peer window | set-clip HEX FLAG | get-clip | hold-clip MS\n");
  return 2;
}
