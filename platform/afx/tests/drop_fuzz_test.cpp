// Random drag data of any content and length: the mapping of X11 formats,
// data objects and file lists keep their caps and never read or write past
// what they hold (also run under the sanitizers).
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "afx_test_support.h"
#include "platform/afx/afxole.h"

namespace {

// Gives 0 to maxLen bytes of any value, NUL included. The engine comes by reference, so each call
// goes on in the sequence instead of repeating it.
std::string randomBytes(std::mt19937& rng, std::size_t maxLen) {
  std::uniform_int_distribution<std::size_t> len(0, maxLen);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string s(len(rng), '\0');
  for (char& c : s) c = static_cast<char>(byte(rng));
  return s;
}

TEST(DropFuzz, RandomOffersMapWithinTheCaps) {
  testenv::PrivateFolders folders;
  std::mt19937 rng(25);
  const char* types[] = {"text/uri-list", "text/x-moz-url", "text/plain", "text/plain;charset=utf-8", "image/png"};
  for (int round = 0; round < 400; ++round) {
    std::vector<XdndOffer> offers;
    for (int k = 0; k < 3; ++k) {
      std::string bytes = randomBytes(rng, 300);
      // Every third round puts a file and a web prefix before the bytes, so the mapping gets past
      // its scheme checks. Newlines among the random bytes split the list further.
      if (round % 3 == 0) bytes = "file:///" + bytes + "\nhttp://x/" + bytes;
      offers.push_back({types[rng() % 5], bytes});
    }
    std::vector<std::string> files;
    COleDataObject data;
    if (AfxXdndToDrop(offers, files, data)) {
      EXPECT_LE(files.size(), kAfxDropFileCap);
    }
    // Checked whatever the mapping returned: it returns false when there are no files, yet may
    // have filled data with text or a URL.
    for (auto& f : data.m_formats) {
      EXPECT_LE(f.second.size(), kAfxDropDataCap);
      if (f.first == CF_TEXT) {
        ASSERT_FALSE(f.second.empty());
        EXPECT_EQ(f.second.back(), '\0');
      }
    }
  }
}

TEST(DropFuzz, RandomNamesAreCopiedWithinAnyBufferSize) {
  testenv::PrivateFolders folders;
  std::mt19937 rng(7);
  CWnd w;
  ASSERT_TRUE(w.CreateEx(0, nullptr, "drop", WS_OVERLAPPEDWINDOW, CRect(0, 0, 10, 10), nullptr, 0));
  DragAcceptFiles(w.m_hWnd, TRUE);
  for (int round = 0; round < 200; ++round) {
    std::vector<std::string> names;
    for (int k = 0; k < 4; ++k) names.push_back(randomBytes(rng, 40));
    if (!AfxDropFiles(w.m_hWnd, names, POINT{})) continue;   // all empty or with NULs
    MSG msg;
    // Takes the message off the queue before the window can handle it, so this test owns the drop
    // and has to call DragFinish itself.
    ASSERT_TRUE(PeekMessage(&msg, w.m_hWnd, WM_DROPFILES, WM_DROPFILES, PM_REMOVE));
    HDROP drop = reinterpret_cast<HDROP>(msg.wParam);
    UINT n = DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
    // Runs one index past the last name on purpose, to see the refusal.
    for (UINT i = 0; i <= n; ++i) {
      UINT size = static_cast<UINT>(rng() % 12);
      // Four guard bytes follow the size told to DragQueryFile. With size 5 the buffer has 9
      // bytes, and bytes 5 to 8 must still be '#' afterwards. With size 0 the guard is the whole
      // buffer.
      std::vector<char> buf(size + 4, '#');
      UINT got = DragQueryFile(drop, i, buf.data(), size);
      if (i == n) {
        EXPECT_EQ(got, 0u);   // no such name: nothing written
        EXPECT_EQ(buf[0], '#');
      } else if (size) {
        EXPECT_LT(got, size);
        EXPECT_EQ(buf[got], '\0');
      }
      for (UINT j = size; j < size + 4; ++j) EXPECT_EQ(buf[j], '#');
    }
    DragFinish(drop);
  }
  DragAcceptFiles(w.m_hWnd, FALSE);
  w.DestroyWindow();
}

}  // namespace
