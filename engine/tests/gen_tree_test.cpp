// The English output tree's child lists.
#include <gtest/gtest.h>

#include <string>

#include "engine/gen.h"
#include "engine/mem.h"

namespace {

// Builds small child lists with the list functions and reads them back as a string of texts. Each
// node's children sit between its own head and tail records, so an empty list is a head linked
// straight to its tail. Nodes belong to the test that made them, because TearDown frees the work
// memory after each one.
class GenTreeTest : public ::testing::Test {
 protected:
  void TearDown() override { memWorkFree(); }
  GenNode* word(const char* t) {
    GenNode* n = genNewNode();
    n->kind = GEN_WORD_NOUN;
    n->text = t;
    return n;
  }
  static std::string children(const GenNode* n) {
    std::string s;
    // A negative kind ends the walk, which keeps the list's end record out of the string.
    for (GenNode* c = n->head->next; c && c->kind >= 0; c = c->next) s += c->text;
    return s;
  }
};

TEST_F(GenTreeTest, NewNodeHasAnEmptyList) {
  GenNode* n = genNewNode();
  EXPECT_EQ(n->head->next, n->tail);
  EXPECT_EQ(n->tail->prev, n->head);
  EXPECT_EQ(n->head->kind, GEN_LIST_END);
  EXPECT_EQ(n->head->owner, n);
  EXPECT_EQ(genOwnerOf(n->tail), n);
  EXPECT_EQ(genOwnerOf(nullptr), nullptr);
}

TEST_F(GenTreeTest, ListOperations) {
  GenNode* p = genNewNode();
  GenNode* a = word("a");
  GenNode* b = word("b");
  GenNode* c = word("c");
  GenNode* d = word("d");
  genAppendChild(b, p);
  genPrependChild(a, p);
  genInsertAfter(p->tail->prev, c);
  EXPECT_EQ(children(p), "abc");
  EXPECT_EQ(genOwnerOf(a), p);
  EXPECT_EQ(genOwnerOf(c), p);
  genInsertBefore(b, d);
  EXPECT_EQ(children(p), "adbc");
  EXPECT_EQ(genUnlink(d), a);
  EXPECT_EQ(children(p), "abc");
  EXPECT_EQ(genMoveAfter(a, c), a);
  EXPECT_EQ(children(p), "bca");
  EXPECT_EQ(genMoveAfter(a, a), nullptr);
  EXPECT_EQ(children(p), "bca");
  genMoveRangeAfter(b, c, a);
  EXPECT_EQ(children(p), "abc");
  GenNode* q = genNewNode();
  // Moving a run behind another node's head makes it that node's first children and changes its
  // owner: p goes from "abc" to "a" and q gets "bc".
  genMoveRangeAfter(b, c, q->head);
  EXPECT_EQ(children(p), "a");
  EXPECT_EQ(children(q), "bc");
  EXPECT_EQ(genOwnerOf(c), q);
}

TEST_F(GenTreeTest, InsertBeforeARecordWithoutPrevChangesNothing) {
  GenNode* lone = word("x");
  GenNode* p = genNewNode();
  GenNode* a = word("a");
  genAppendChild(a, p);
  GenNode* y = word("y");
  EXPECT_EQ(genInsertBefore(lone, y), y);
  EXPECT_EQ(lone->prev, nullptr);
  EXPECT_EQ(y->next, nullptr);
  EXPECT_EQ(children(p), "a");
}

}  // namespace
