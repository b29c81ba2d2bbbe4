// Drops: a file list reaching WM_DROPFILES, URLs and text reaching a drop
// target, caps on what a drop may bring, and the formats of X11 drags.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ext_test_app.h"
#include "platform/afx/afxole.h"
#include "platform/sjis.h"

namespace {

class Drops : public afxtest::AfxTest {
 protected:
  void SetUp() override {
    AfxTest::SetUp();
    ASSERT_TRUE(frame.CreateEx(0, nullptr, "drop", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
  }
  void TearDown() override {
    // The frame is a member of the fixture. CDropFrame's empty PostNcDestroy keeps DestroyWindow
    // from deleting it, and the pump clears what is still queued before the base class tears down.
    frame.DestroyWindow();
    afxtest::pump();
    AfxTest::TearDown();
  }
  exttest::CDropFrame frame;
};

TEST_F(Drops, AFileListReachesWmDropFilesOfAWindowThatAcceptsFiles) {
  std::vector<std::string> paths = {"/home/u/日本語.txt", "/tmp/b.bil"};
  EXPECT_FALSE(AfxDropFiles(frame.m_hWnd, paths, POINT{5, 6}));   // not accepted yet
  DragAcceptFiles(frame.m_hWnd, TRUE);
  ASSERT_TRUE(AfxDropFiles(frame.m_hWnd, paths, POINT{5, 6}));
  // AfxDropFiles only queues the drop; the pump brings it to OnDropFiles, which fills names and
  // at.
  afxtest::pump();
  EXPECT_EQ(frame.names, paths);
  EXPECT_EQ(frame.at.x, 5);
  EXPECT_EQ(frame.at.y, 6);
  DragAcceptFiles(frame.m_hWnd, FALSE);
}

TEST_F(Drops, DroppedNamesAreCappedAndCopiedWithinTheCallersBuffer) {
  DragAcceptFiles(frame.m_hWnd, TRUE);
  std::vector<std::string> many(kAfxDropFileCap + 10, "/x");
  many.push_back(std::string(kAfxDropPathCap + 1, 'y'));   // overlong: left out
  ASSERT_TRUE(AfxDropFiles(frame.m_hWnd, many, POINT{}));
  afxtest::pump();
  EXPECT_EQ(frame.names.size(), kAfxDropFileCap);
  // A small buffer gets whole characters and its NUL, never more.
  frame.names.clear();
  ASSERT_TRUE(AfxDropFiles(frame.m_hWnd, {"ab日本"}, POINT{}));
  MSG msg;
  // Fetched by hand instead of pumped, so that the handle can be queried here with chosen buffer
  // sizes.
  ASSERT_TRUE(PeekMessage(&msg, frame.m_hWnd, WM_DROPFILES, WM_DROPFILES, PM_REMOVE));
  HDROP drop = reinterpret_cast<HDROP>(msg.wParam);
  char buf[8];
  std::memset(buf, '#', sizeof buf);
  // Without a buffer the call gives the length in bytes, NUL not counted: 2 for "ab" and 2 for
  // each Shift-JIS character, 6 in all.
  EXPECT_EQ(DragQueryFile(drop, 0, nullptr, 0), 6u);
  // Size 5 leaves 4 bytes for text. "ab日" fills them, the NUL goes to buf[4], and buf[5] has to
  // stay untouched.
  EXPECT_EQ(DragQueryFile(drop, 0, buf, 5), 4u);   // "ab日": 日本 would need 6
  EXPECT_STREQ(buf, "ab日");
  EXPECT_EQ(buf[5], '#');
  EXPECT_EQ(DragQueryFile(drop, 1, buf, 5), 0u);
  DragFinish(drop);
  DragAcceptFiles(frame.m_hWnd, FALSE);
}

// A target classifying drops as the palette and the view do: text, a news
// URL or a web URL, from CF_TEXT and the registered URL formats.
class CUrlTarget : public COleDropTarget {
 public:
  UINT urlFormat = RegisterClipboardFormatA("UniformResourceLocator");
  UINT bookmarkFormat = RegisterClipboardFormatA("Netscape Bookmark");
  int kind = 3, leaves = 0;
  std::string text;
  // Returns 0 for text, 1 for news, 2 for web and 3 for nothing usable. Text counts only while
  // nothing else was found, but a URL format overwrites k, so the result is the same whether
  // CF_TEXT comes before or after it. A URL of another scheme sets k back to 3, even after text.
  int classify(COleDataObject* data) {
    int k = 3;
    FORMATETC f;
    while (data->GetNextFormat(&f)) {
      if (k == 3 && f.cfFormat == CF_TEXT) k = 0;
      if (f.cfFormat == urlFormat || f.cfFormat == bookmarkFormat) {
        std::string u = data->data(f.cfFormat)->c_str();
        // rfind with position 0 can match only at the start, so this is a prefix test; "https"
        // passes as "http" too.
        k = u.rfind("http", 0) == 0 ? 2 : u.rfind("news", 0) == 0 ? 1 : 3;
      }
    }
    return k;
  }
  DROPEFFECT OnDragEnter(CWnd*, COleDataObject* data, DWORD, CPoint) override {
    kind = classify(data);
    return kind == 3 ? DROPEFFECT_NONE : DROPEFFECT_COPY;
  }
  DROPEFFECT OnDragOver(CWnd* w, COleDataObject* data, DWORD k, CPoint p) override { return OnDragEnter(w, data, k, p); }
  void OnDragLeave(CWnd*) override { ++leaves; }
  // Relies on kind from the latest OnDragEnter or OnDragOver. The text is copied before the block
  // is freed, and the command is posted, so it runs from the message loop and not inside the drop.
  BOOL OnDrop(CWnd* wnd, COleDataObject* data, DROPEFFECT, CPoint) override {
    HGLOBAL h = data->GetGlobalData(CF_TEXT);
    if (!h) return FALSE;
    text = static_cast<const char*>(GlobalLock(h));
    GlobalUnlock(h);
    GlobalFree(h);
    wnd->PostMessage(WM_COMMAND, kind == 2 ? 32870 : kind == 1 ? 32871 : 32872, 0);
    return TRUE;
  }
};

TEST_F(Drops, AUrlReachesTheDropTargetAndAnUnknownFormatIsRefused) {
  CUrlTarget target;
  ASSERT_TRUE(target.Register(&frame));
  EXPECT_FALSE(target.Register(&frame));   // one target a window
  COleDataObject url;
  url.SetData(CF_TEXT, "http://example.com/日本");
  url.SetData(target.urlFormat, "http://example.com/日本");
  EXPECT_EQ(AfxDropData(frame.m_hWnd, url, CPoint(10, 10)), DROPEFFECT_COPY);
  EXPECT_EQ(target.kind, 2);
  EXPECT_EQ(target.text, "http://example.com/日本");
  COleDataObject news;
  news.SetData(CF_TEXT, "news:comp.lang");
  news.SetData(target.bookmarkFormat, "news:comp.lang");
  EXPECT_EQ(AfxDropData(frame.m_hWnd, news, CPoint(1, 1)), DROPEFFECT_COPY);
  EXPECT_EQ(target.kind, 1);
  COleDataObject other;
  other.SetData(RegisterClipboardFormatA("WelmPrivate"), "x");
  // classify finds neither text nor a URL and leaves kind at 3. The refused drag ends in
  // OnDragLeave, not OnDrop, which the count of leaves shows.
  EXPECT_EQ(AfxDropData(frame.m_hWnd, other, CPoint(1, 1)), DROPEFFECT_NONE);
  EXPECT_EQ(target.leaves, 1);
  target.Revoke();
  EXPECT_EQ(AfxDropData(frame.m_hWnd, url, CPoint(1, 1)), DROPEFFECT_NONE);
}

TEST(DropData, AnyContentIsCappedAndTextEndsInANul) {
  COleDataObject d;
  std::string big(kAfxDropDataCap * 2, 'a');
  big[kAfxDropDataCap - 2] = '\x93';   // a lead byte where the cap falls: the character goes whole
  d.SetData(CF_TEXT, big);
  // Text may take the cap less one byte for the NUL. The lead byte sits in the last text place,
  // its trail would fall where the NUL goes, so both are dropped: cap - 2 bytes of text and the
  // NUL make cap - 1.
  EXPECT_EQ(d.data(CF_TEXT)->size(), kAfxDropDataCap - 1);
  EXPECT_EQ(d.data(CF_TEXT)->back(), '\0');
  // The explicit length 5 keeps the inner NUL in the input. Text is cut there, leaving 'a', 'b'
  // and the NUL.
  d.SetData(CF_TEXT, std::string("ab\0cd", 5));
  EXPECT_EQ(*d.data(CF_TEXT), std::string("ab\0", 3));
  UINT bin = RegisterClipboardFormatA("WelmBinary");
  // A format other than text gets no NUL and is not cut at one: the zero bytes are kept right up
  // to the cap.
  d.SetData(bin, std::string(kAfxDropDataCap + 5, '\0'));
  EXPECT_EQ(d.data(bin)->size(), kAfxDropDataCap);
  EXPECT_EQ(d.GetGlobalData(12345), nullptr);
}

TEST(DropData, X11DragFormatsMapOntoTheSystemsFormats) {
  std::vector<std::string> files;
  COleDataObject d;
  // The '#' line is skipped, the percent escapes are UTF-8 and come out as Shift-JIS, and the host
  // of a file URL is dropped, leaving "/b.txt".
  ASSERT_TRUE(AfxXdndToDrop({{"text/uri-list", "# comment\r\nfile:///tmp/%E6%97%A5%E6%9C%AC.txt\r\nfile://host/b.txt\r\n"}},
                            files, d));
  EXPECT_EQ(files, (std::vector<std::string>{"/tmp/日本.txt", "/b.txt"}));
  COleDataObject web;
  std::u16string moz = u"http://example.org/\n題名";
  // text/x-moz-url is UTF-16 with the URL on the first line and the title on the second, so the
  // byte count is twice the number of units.
  std::string mozBytes(reinterpret_cast<const char*>(moz.data()), moz.size() * 2);
  EXPECT_FALSE(AfxXdndToDrop({{"text/x-moz-url", mozBytes}, {"text/plain;charset=utf-8", plat::toUtf8("日本語")}},
                             files, web));
  // files still held two names from the first call, so the mapping has to clear it even when it
  // finds no file.
  EXPECT_TRUE(files.empty());
  EXPECT_STREQ(web.data(RegisterClipboardFormatA("UniformResourceLocator"))->c_str(), "http://example.org/");
  EXPECT_STREQ(web.data(RegisterClipboardFormatA("Netscape Bookmark"))->c_str(), "http://example.org/");
  EXPECT_STREQ(web.data(CF_TEXT)->c_str(), "日本語");
  COleDataObject link;
  // A web address in a URI list is not a file: the result is false and the address goes to the URL
  // format.
  EXPECT_FALSE(AfxXdndToDrop({{"text/uri-list", "https://example.net/a\n"}}, files, link));
  EXPECT_STREQ(link.data(RegisterClipboardFormatA("UniformResourceLocator"))->c_str(), "https://example.net/a");
}

}  // namespace
