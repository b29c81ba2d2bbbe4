// Real sentences through the search: system dictionaries compiled from the
// base vocabulary into a temporary installation folder, the morphology and
// phrase preparation as the driver runs them, and the best structure taken
// down as (phrase, head phrase) pairs.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "dicbuild/compile.h"
#include "dicbuild/source.h"
#include "engine/cf_particle.h"
#include "engine/dic.h"
#include "engine/jdc.h"
#include "engine/mor.h"
#include "engine/mor_dic.h"
#include "engine/out.h"
#include "engine/prs_search.h"
#include "engine/trn.h"
#include "platform/fs.h"
#include "platform/sjis.h"

namespace searchtest {

inline std::string sourceDir() {
  const char* d = std::getenv("WELM_SOURCE_DIR");
  return d ? d : ".";
}

inline void compileSource(const std::string& text, const std::string& base) {
  ASSERT_EQ(dicbuild::compileSourceText(text, base, JDC_KIND_SYSTEM, 981172800), "");
}

// viruz2 from data/base.src, an empty jesys, the smallest word-form dictionary.
inline void makeInstall(const std::string& folder) {
  std::optional<std::string> base = plat::readFile(sourceDir() + "/data/base.src");
  ASSERT_TRUE(base.has_value());
  ASSERT_TRUE(plat::makeDirs(folder + "/sys"));
  compileSource(*base, folder + "/sys/viruz2");
  compileSource("", folder + "/sys/jesys");
  std::string idx(16, '\0');
  idx.replace(4, 4, "~~~~");
  ASSERT_TRUE(plat::writeFileAtomic(folder + "/sys/gendic.idx", idx));
  ASSERT_TRUE(plat::writeFileAtomic(folder + "/sys/gendic.dic", std::string(1024, '\0')));
}

// One analysed node, in sentence order.
struct Placed {
  std::string span;   // Shift-JIS
  int head;           // index of the head, -1 for the root
  PrsNode* node;
};

struct Parsed {
  int rc = 0;
  int cost = 0;
  int evaluations = 0;
  int limit = 0;
  std::vector<Placed> nodes;
  PrsNode* root = nullptr;
};

// The analysed node whose phrase is `span` (the first one), or NULL.
inline const Placed* placedAt(const Parsed& p, const std::string& span) {
  for (const Placed& n : p.nodes)
    if (n.span == span) return &n;
  return nullptr;
}

inline Parsed& current() {
  static Parsed p;
  return p;
}

// The source bytes of a node (Shift-JIS, like the literals of the tests).
inline std::string spanText(const PrsNode* n) {
  int from = n->phrase.start, to = n->phrase.end;
  if (from < 0 || to > gTrnInput.sourceLength || to <= from) return "";
  return std::string(gTrnInput.sourceCopy + from, static_cast<size_t>(to - from));
}

inline void collect(PrsNode* n, std::vector<PrsNode*>& out) {
  for (; n; n = prsNextDependent(n)) {
    if (n->state > 0) out.push_back(n);
    if (!(n->nodeFlags & 2))
      if (PrsNode* d = prsFirstDependent(n)) collect(d, out);
  }
}

inline PrsNode* recordStage(PhraseNode* chain, int mode, int parts, int tmpl, TrnMarks* marks) {
  Parsed& p = current();
  p.root = prsAnalyze(chain, mode, parts, tmpl, marks);
  p.cost = prsBestCost(0);
  p.evaluations = gSearch.evaluations;
  p.limit = gSearch.limit;
  p.nodes.clear();
  if (!p.root) return nullptr;
  std::vector<PrsNode*> all;
  if (PrsNode* top = prsFirstDependent(p.root)) collect(top, all);
  std::stable_sort(all.begin(), all.end(),
                   [](const PrsNode* a, const PrsNode* b) { return a->phrase.start < b->phrase.start; });
  for (PrsNode* n : all) {
    int h = -1;
    for (size_t i = 0; i < all.size(); ++i)
      if (all[i] == n->head) h = static_cast<int>(i);
    p.nodes.push_back(Placed{spanText(n), h, n});
  }
  return p.root;
}

// Runs TEXT (Shift-JIS) through the driver with the recording stage.
inline Parsed& parse(const std::string& text) {
  Parsed& p = current();
  p = Parsed{};
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back(0);
  TrnStages stages{};
  stages.analyze = recordStage;
  TrnStages previous = trnSetStages(stages);
  int rc = trnPrepareInput(buffer.data(), static_cast<int>(text.size()), nullptr);
  if (rc >= 0) {
    TrnResult* result = nullptr;
    rc = trnTranslateRange(buffer.data(), 0, static_cast<int>(std::strlen(gTrnInput.workingText)), nullptr, 0, 0,
                           &result);
    if (result) outFreeResult(result);
  }
  trnSetStages(previous);
  p.rc = rc;
  return p;
}

// "dep>head" items separated by blanks; "dep>" for a top-level node.
// Sentence punctuation is left out of both sides.
inline std::string heads(const Parsed& p) {
  std::string out;
  for (const Placed& n : p.nodes) {
    if (n.node->phrase.cls == 224 && prsKind(n.node) >= 1 && prsKind(n.node) <= 6) continue;
    if (!out.empty()) out += ' ';
    out += n.span + ">" + (n.head >= 0 ? p.nodes[static_cast<size_t>(n.head)].span : "");
  }
  return out;
}

class SearchFixture : public ::testing::Test {
 protected:
  static inline std::string root_;
  static inline bool ready_ = false;
  static void SetUpTestSuite() {
    char tmpl[] = "/tmp/prs-search-test-XXXXXX";
    root_ = mkdtemp(tmpl);
    makeInstall(root_);
    ready_ = !::testing::Test::HasFailure();
  }
  static void TearDownTestSuite() { std::system(("rm -rf '" + root_ + "'").c_str()); }
  void SetUp() override {
    ASSERT_TRUE(ready_) << "the dictionaries were not built";
    ASSERT_EQ(dicOpenSystem(root_.c_str()), 1);
    ASSERT_EQ(dicApplySpec("S"), 0);
    morSetDicHooks(morDictionaryHooks());
    morResetPreload();
    cfInitParticleTables();
    prsSetLevel(0);
    prsSetAbortPoll(nullptr);
    prsRestoreState(nullptr, 0);
  }
  void TearDown() override {
    prsSetAbortPoll(nullptr);
    prsSetLevel(0);
    trnFreeWork();
    dicCloseAll();
    dicCloseSlots();
  }
};

}  // namespace searchtest
