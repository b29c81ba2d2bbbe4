// Helpers of the morphology tests: a word list as the dictionary, and views
// of the lattice's cells and nodes.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/mor.h"
#include "engine/mor_wordlist.h"

namespace mortest {

// Installs a word list as the dictionary for the life of the fixture.
class MorFixture : public ::testing::Test {
 protected:
  void useWords(const std::string& lines) {
    int bad = 0;
    morWordListLoad(lines.data(), static_cast<int>(lines.size()), &bad);
    ASSERT_EQ(bad, 0);
    morSetDicHooks(morWordListHooks());
  }
  void SetUp() override {
    morSetPosRemap(nullptr);
    morSetExpandFlag(1);
    morSetDicHooks(morWordListHooks());
    morWordListClear();
  }
  void TearDown() override {
    morSetDicHooks(nullptr);
    morWordListClear();
  }
  int build(const std::string& text) {
    text_ = text;
    return morBuildLattice(text_.c_str(), static_cast<int>(text_.size()), static_cast<int>(text_.size()), nullptr, 0);
  }
  std::string text_;
};

inline std::vector<LatticeNode*> nodesOf(LatticeCell* cell) {
  std::vector<LatticeNode*> v;
  for (LatticeNode* n = cell->head.next; n != &cell->head; n = n->next) v.push_back(n);
  return v;
}

// Text of the cells a node covers.
inline std::string nodeText(const LatticeNode* n) {
  std::string s;
  const LatticeCell* c = n->startCell;
  for (int i = 0; i < n->length; ++i, ++c) {
    if (c->byteLength == 2) s += static_cast<char>(c->ch >> 8);
    s += static_cast<char>(c->ch & 0xFF);
  }
  return s;
}

inline LatticeNode* findNode(LatticeCell* cell, const std::string& text, int cls) {
  for (LatticeNode* n : nodesOf(cell))
    if (nodeText(n) == text && (cls < 0 || n->cls == cls)) return n;
  return nullptr;
}

}  // namespace mortest
