// Strings, collections, geometry and run-time classes.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "platform/afx/afxcoll.h"
#include "platform/afx/afxwin.h"

namespace {

// Checks the basic value classes by calling them directly and comparing results, with no window or
// message loop. Strings are Shift-JIS and positions count bytes, so searches and case changes must
// respect character boundaries. Indexes and lengths out of range give clamped or empty results
// instead of failing. Each test builds its own objects; the run-time class tests use the small
// CShape and CCircle hierarchy declared just before them.
TEST(CStringTest, SearchesStepOverDoubleByteCharacters) {
  // "表" is 0x95 0x5C: its trail byte is '\'. "ソ" is 0x83 0x5C.
  CString s("C:\\表\\ソ.txt");
  EXPECT_EQ(s.Find('\\'), 2);
  EXPECT_EQ(s.ReverseFind('\\'), 5);
  EXPECT_EQ(s.Find('\\', 3), 5);
  EXPECT_EQ(s.Find("\\ソ"), 5);
  // Ｂ is 0x82 0x61, and 0x61 alone is "a": raising single bytes would turn it into another
  // character.
  CString lower("ＡＢabc");
  lower.MakeUpper();
  EXPECT_STREQ(lower, "ＡＢABC");
  CString t("a表b");
  EXPECT_EQ(t.Replace("\\", "/"), 0);
  EXPECT_EQ(t.Remove('\\'), 0);
  EXPECT_STREQ(t, "a表b");
}

TEST(CStringTest, PiecesAndComparisonsStayInRange) {
  CString s("Hello World");
  EXPECT_STREQ(s.Left(5), "Hello");
  EXPECT_STREQ(s.Mid(6), "World");
  EXPECT_STREQ(s.Mid(6, 100), "World");
  EXPECT_STREQ(s.Mid(50), "");
  EXPECT_STREQ(s.Right(5), "World");
  EXPECT_STREQ(s.Right(50), "Hello World");
  EXPECT_EQ(s.GetAt(100), '\0');
  EXPECT_EQ(s.CompareNoCase("hello world"), 0);
  EXPECT_LT(s.CompareNoCase("hello worldz"), 0);
  CString w("  x y \t");
  w.Trim();
  EXPECT_STREQ(w, "x y");
  CString f;
  f.Format("%ld 文目から %ld 文目まで翻訳しました。", 1L, 3L);
  EXPECT_STREQ(f, "1 文目から 3 文目まで翻訳しました。");
}

TEST(CStringTest, BufferReleaseStopsAtTheBufferEnd) {
  CString s;
  char* b = s.GetBuffer(8);
  std::memcpy(b, "abcdefgh", 8);   // no NUL inside the 8 bytes
  // The length is found by looking for a NUL, but no further than the 8 bytes asked for.
  s.ReleaseBuffer();
  EXPECT_EQ(s.GetLength(), 8);
  b = s.GetBuffer(8);
  b[3] = '\0';
  s.ReleaseBuffer();
  EXPECT_STREQ(s, "abc");
}

TEST(CStringTest, MissingStringIsEmptyAndReported) {
  CString s("old");
  // A failed load also clears the old text.
  EXPECT_FALSE(s.LoadString(4242));
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_TRUE(s.LoadString(ID_INDICATOR_CAPS));
  EXPECT_STREQ(s, "CAP");
}

TEST(CollectionTest, ArrayRefusesBadIndexes) {
  CArray<int, int> a;
  for (int i = 0; i < 5; ++i) a.Add(i * 10);
  a.InsertAt(1, 5);
  // 0, 10, 20, 30, 40 with 5 put in at 1 and the first removed leaves 5, 10, 20, 30, 40.
  a.RemoveAt(0);
  ASSERT_EQ(a.GetSize(), 5);
  EXPECT_EQ(a[0], 5);
  EXPECT_EQ(a.GetAt(-1), 0);
  a[7] = 99;        // lands in the scratch element
  a.SetAt(9, 1);
  // Ten elements from index 3 would pass the end, so nothing is removed, not even the two that
  // exist.
  a.RemoveAt(3, 10);
  EXPECT_EQ(a.GetSize(), 5);
  EXPECT_EQ(a[4], 40);
  CStringArray names;
  names.Add("a");
  names.Add(CString("b"));
  EXPECT_STREQ(names[1], "b");
  EXPECT_STREQ(names.GetAt(2), "");
}

TEST(CollectionTest, ListWalksBothWaysAndRemovesInPlace) {
  CList<int, int> l;
  for (int i : {1, 2, 3}) l.AddTail(i);
  l.AddHead(0);
  POSITION p = l.Find(2);
  ASSERT_NE(p, nullptr);
  // p stays valid through both insertions and the removal of another element.
  l.InsertBefore(p, 15);
  l.InsertAfter(p, 25);
  l.RemoveAt(l.Find(1));
  std::vector<int> fwd, back;
  // GetNext returns the element and moves q on; q is null after the last one, which ends the loop.
  for (POSITION q = l.GetHeadPosition(); q;) fwd.push_back(l.GetNext(q));
  for (POSITION q = l.GetTailPosition(); q;) back.push_back(l.GetPrev(q));
  EXPECT_EQ(fwd, (std::vector<int>{0, 15, 2, 25, 3}));
  EXPECT_EQ(back, (std::vector<int>{3, 25, 2, 15, 0}));
  EXPECT_EQ(l.RemoveHead(), 0);
  EXPECT_EQ(l.RemoveTail(), 3);
  EXPECT_EQ(l.GetCount(), 3);
  // 15, 2, 25 remain, so index 2 is the last and 3 has no position.
  EXPECT_EQ(l.GetAt(l.FindIndex(2)), 25);
  EXPECT_EQ(l.FindIndex(3), nullptr);
  EXPECT_EQ(l.FindIndex(-1), nullptr);
}

TEST(GeometryTest, RectanglesHaveExclusiveEdges) {
  CRect r(10, 10, 20, 30);
  EXPECT_EQ(r.Width(), 10);
  EXPECT_TRUE(r.PtInRect(CPoint(10, 10)));
  EXPECT_FALSE(r.PtInRect(CPoint(20, 10)));
  CRect i;
  EXPECT_TRUE(i.IntersectRect(r, CRect(15, 0, 40, 12)));
  EXPECT_EQ(i, CRect(15, 10, 20, 12));
  // The rectangles only touch at x = 20, which belongs to the second alone; the result is also
  // emptied.
  EXPECT_FALSE(i.IntersectRect(r, CRect(20, 10, 30, 30)));
  EXPECT_TRUE(i.IsRectEmpty());
  CRect u;
  // An empty rectangle adds nothing; counting its corner would give 0, 0, 20, 30.
  u.UnionRect(r, CRect(0, 0, 0, 0));
  EXPECT_EQ(u, r);
}

class CShape : public CObject {
  DECLARE_DYNCREATE(CShape)
};
IMPLEMENT_DYNCREATE(CShape, CObject)
class CCircle : public CShape {
  DECLARE_DYNCREATE(CCircle)
};
IMPLEMENT_DYNCREATE(CCircle, CShape)

TEST(RuntimeClassTest, KindsAndCreation) {
  std::unique_ptr<CObject> o(RUNTIME_CLASS(CCircle)->CreateObject());
  ASSERT_TRUE(o);
  EXPECT_TRUE(o->IsKindOf(RUNTIME_CLASS(CShape)));
  EXPECT_TRUE(o->IsKindOf(RUNTIME_CLASS(CObject)));
  EXPECT_FALSE(CShape().IsKindOf(RUNTIME_CLASS(CCircle)));
  EXPECT_STREQ(o->GetRuntimeClass()->m_lpszClassName, "CCircle");
  // CWnd cannot be created by its run-time class, so the answer is null.
  EXPECT_EQ(RUNTIME_CLASS(CWnd)->CreateObject(), nullptr);
}

}  // namespace
