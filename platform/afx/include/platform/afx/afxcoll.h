// Collections and geometry of the class library. CArray and CList own their
// elements; indexes and positions out of range are refused (logged) rather
// than read or written.
#pragma once
#include <algorithm>
#include <list>
#include <vector>

#include "platform/afx/afxstr.h"

// Thin value types over the platform's POINT, SIZE and RECT, plus an index-checked array over
// std::vector and a linked list with nodes of its own. Element access by index in the array passes
// one check, which reports a bad index here and lets the caller carry on with a default value. The
// list works through positions, which are node addresses in disguise: they stay valid while other
// nodes come and go, but end with their own node. List insertions meet in one linking step and
// removals in one unlinking step, which keep the two ends and the count in agreement.
void AfxLogBadIndex(const char* what, long index, long size);

class CPoint : public POINT {
 public:
  CPoint() = default;
  CPoint(LONG x0, LONG y0) { x = x0; y = y0; }
  CPoint(POINT p) : POINT(p) {}
  void Offset(LONG dx, LONG dy) { x += dx; y += dy; }
  friend bool operator==(const CPoint& a, const CPoint& b) { return a.x == b.x && a.y == b.y; }
  friend bool operator!=(const CPoint& a, const CPoint& b) { return !(a == b); }
  CPoint operator+(const SIZE& s) const { return CPoint(x + s.cx, y + s.cy); }
};

class CSize : public SIZE {
 public:
  CSize() = default;
  CSize(LONG w, LONG h) { cx = w; cy = h; }
  CSize(SIZE s) : SIZE(s) {}
  friend bool operator==(const CSize& a, const CSize& b) { return a.cx == b.cx && a.cy == b.cy; }
  friend bool operator!=(const CSize& a, const CSize& b) { return !(a == b); }
};

// Right and bottom are exclusive.
class CRect : public RECT {
 public:
  CRect() = default;
  CRect(LONG l, LONG t, LONG r, LONG b) { left = l; top = t; right = r; bottom = b; }
  CRect(const RECT& r) : RECT(r) {}
  CRect(POINT p, SIZE s) { left = p.x; top = p.y; right = p.x + s.cx; bottom = p.y + s.cy; }
  LONG Width() const { return right - left; }
  LONG Height() const { return bottom - top; }
  CSize Size() const { return CSize(Width(), Height()); }
  CPoint TopLeft() const { return CPoint(left, top); }
  CPoint BottomRight() const { return CPoint(right, bottom); }
  // Integer division drops the fraction toward zero: edges 0 and 5 give 2, edges -5 and 0 give -2.
  CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
  // Inverted edges count as empty too, not just zero width or height.
  BOOL IsRectEmpty() const { return right <= left || bottom <= top; }
  BOOL PtInRect(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  void SetRect(LONG l, LONG t, LONG r, LONG b) { left = l; top = t; right = r; bottom = b; }
  void SetRectEmpty() { SetRect(0, 0, 0, 0); }
  void OffsetRect(LONG dx, LONG dy) { left += dx; right += dx; top += dy; bottom += dy; }
  void InflateRect(LONG dx, LONG dy) { left -= dx; right += dx; top -= dy; bottom += dy; }
  // Deflating by more than half the size inverts the rectangle instead of stopping at zero: left 0
  // and right 10 deflated by 6 become 6 and 4, so Width is -2 and IsRectEmpty is true.
  void DeflateRect(LONG dx, LONG dy) { InflateRect(-dx, -dy); }
  void NormalizeRect() { if (left > right) std::swap(left, right); if (top > bottom) std::swap(top, bottom); }
  BOOL IntersectRect(const RECT& a, const RECT& b);
  BOOL UnionRect(const RECT& a, const RECT& b);
  friend bool operator==(const CRect& a, const CRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  }
  friend bool operator!=(const CRect& a, const CRect& b) { return !(a == b); }
};

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray {
 public:
  int GetSize() const { return static_cast<int>(v_.size()); }
  int GetCount() const { return GetSize(); }
  int GetUpperBound() const { return GetSize() - 1; }
  BOOL IsEmpty() const { return v_.empty(); }
  // A negative size empties the array. Growing adds value-initialised elements (0 for numbers),
  // and shrinking destroys those past the end.
  void SetSize(int n, int /*growBy*/ = -1) { v_.resize(n > 0 ? static_cast<size_t>(n) : 0); }
  TYPE GetAt(int i) const { return ok(i) ? v_[i] : TYPE(); }
  void SetAt(int i, ARG_TYPE e) { if (ok(i)) v_[i] = e; }
  // A bad index gets a scratch element, so a caller's write lands nowhere.
  TYPE& ElementAt(int i) { if (ok(i)) return v_[i]; scratch_ = TYPE(); return scratch_; }
  TYPE& operator[](int i) { return ElementAt(i); }
  TYPE operator[](int i) const { return GetAt(i); }
  int Add(ARG_TYPE e) { v_.push_back(e); return GetSize() - 1; }
  // A negative index is dropped without a log entry. Beyond the end the gap is filled with default
  // elements: with size 2 and index 5 the size becomes 6, and elements 2 to 4 are defaults.
  void SetAtGrow(int i, ARG_TYPE e) { if (i < 0) return; if (i >= GetSize()) SetSize(i + 1); v_[i] = e; }
  void InsertAt(int i, ARG_TYPE e, int count = 1) {
    // An index equal to the size is allowed and appends.
    if (i < 0 || i > GetSize()) { AfxLogBadIndex("CArray::InsertAt", i, GetSize()); return; }
    v_.insert(v_.begin() + i, static_cast<size_t>(count > 0 ? count : 0), e);
  }
  void RemoveAt(int i, int count = 1) {
    // The whole range must fit or nothing is removed: with 5 elements, index 3 and count 3 reach 6
    // and are refused.
    if (i < 0 || count < 0 || i + count > GetSize()) { AfxLogBadIndex("CArray::RemoveAt", i, GetSize()); return; }
    v_.erase(v_.begin() + i, v_.begin() + i + count);
  }
  void RemoveAll() { v_.clear(); }
  int Append(const CArray& o) { int at = GetSize(); v_.insert(v_.end(), o.v_.begin(), o.v_.end()); return at; }
  void Copy(const CArray& o) { v_ = o.v_; }
  TYPE* GetData() { return v_.data(); }
  const TYPE* GetData() const { return v_.data(); }

 private:
  bool ok(int i) const {
    if (i >= 0 && i < GetSize()) return true;
    AfxLogBadIndex("CArray", i, GetSize());
    return false;
  }
  std::vector<TYPE> v_;
  // Reset at each bad ElementAt call, so a value written through an earlier bad reference is not
  // read back later.
  TYPE scratch_{};
};

class CStringArray : public CArray<CString, const CString&> {
 public:
  int Add(const char* s) { return CArray::Add(CString(s)); }
  // The Add above hides the base class's, so the CString form has to be declared again here.
  int Add(const CString& s) { return CArray::Add(s); }
};

typedef struct AfxPosition* POSITION;

// A doubly linked list walked by POSITION; the block size of the platform's
// list is accepted and ignored.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CList {
  struct Node { Node* prev; Node* next; TYPE data; };

 public:
  explicit CList(int /*blockSize*/ = 10) {}
  ~CList() { RemoveAll(); }
  // The list deletes its nodes itself; a member-wise copy would leave two lists deleting the same
  // ones.
  CList(const CList&) = delete;
  CList& operator=(const CList&) = delete;

  int GetCount() const { return count_; }
  int GetSize() const { return count_; }
  BOOL IsEmpty() const { return count_ == 0; }
  // The list must not be empty; this holds for GetTail, RemoveHead and RemoveTail as well.
  TYPE& GetHead() { return head_->data; }
  TYPE& GetTail() { return tail_->data; }
  POSITION AddHead(ARG_TYPE e) { return InsertBefore(pos(head_), e); }
  POSITION AddTail(ARG_TYPE e) { return InsertAfter(pos(tail_), e); }
  // The value is copied out first because RemoveAt deletes the node holding it.
  TYPE RemoveHead() { TYPE t = head_->data; RemoveAt(pos(head_)); return t; }
  TYPE RemoveTail() { TYPE t = tail_->data; RemoveAt(pos(tail_)); return t; }
  POSITION GetHeadPosition() const { return pos(head_); }
  POSITION GetTailPosition() const { return pos(tail_); }
  // Returns the element at p and moves p on to the next, null after the last. As p has already
  // moved, a caller who kept the old position may remove that element and go on walking. p must
  // not be null.
  TYPE& GetNext(POSITION& p) { Node* n = node(p); p = pos(n->next); return n->data; }
  TYPE& GetPrev(POSITION& p) { Node* n = node(p); p = pos(n->prev); return n->data; }
  TYPE& GetAt(POSITION p) { return node(p)->data; }
  void SetAt(POSITION p, ARG_TYPE e) { node(p)->data = e; }
  POSITION InsertBefore(POSITION p, ARG_TYPE e) {
    Node* at = node(p);
    // With a null position the node goes to the front, which also covers the empty list, where
    // head_ is null.
    Node* n = new Node{at ? at->prev : nullptr, at ? at : head_, e};
    link(n);
    return pos(n);
  }
  POSITION InsertAfter(POSITION p, ARG_TYPE e) {
    Node* at = node(p);
    // A null position means the front here too; AddTail passes one only when the list is empty.
    Node* n = new Node{at, at ? at->next : head_, e};
    link(n);
    return pos(n);
  }
  void RemoveAt(POSITION p) {
    Node* n = node(p);
    if (!n) return;
    (n->prev ? n->prev->next : head_) = n->next;
    (n->next ? n->next->prev : tail_) = n->prev;
    delete n;
    --count_;
  }
  void RemoveAll() { while (head_) RemoveAt(pos(head_)); }
  // The search starts behind after, not at it, so passing the last hit finds the next duplicate:
  // in 7, 3, 7 the first call for 7 gives the first node, and a call with that position gives the
  // third.
  POSITION Find(ARG_TYPE e, POSITION after = nullptr) const {
    for (Node* n = after ? node(after)->next : head_; n; n = n->next)
      if (n->data == e) return pos(n);
    return nullptr;
  }
  POSITION FindIndex(int i) const {
    if (i < 0) return nullptr;
    Node* n = head_;
    // Walks from the head, so the cost grows with i. An index equal to the count or above runs off
    // the end and gives null.
    while (n && i > 0) { n = n->next; --i; }
    return pos(n);
  }

 private:
  static POSITION pos(Node* n) { return reinterpret_cast<POSITION>(n); }
  // Nothing checks that a position belongs to this list or that its node still exists; the caller
  // must see to both.
  static Node* node(POSITION p) { return reinterpret_cast<Node*>(p); }
  // Expects prev and next of n to be set already; it points the neighbours back at n, or head_ and
  // tail_ where there is no neighbour.
  void link(Node* n) {
    (n->prev ? n->prev->next : head_) = n;
    (n->next ? n->next->prev : tail_) = n;
    ++count_;
  }
  Node* head_ = nullptr;
  Node* tail_ = nullptr;
  int count_ = 0;
};
