// engcli parse: the best dependency structure of a sentence: every node with
// its span, head, chosen reading and cost, the case slots of its reading with
// their fillers and prepositions, and the search's cost and counters.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/cf_particle.h"
#include "engine/mor.h"
#include "engine/out.h"
#include "engine/prs_search.h"
#include "engine/trn.h"
#include "platform/sjis.h"
#include "shared.h"

namespace {

// Prints the engine's dependency analysis from inside the translation driver. cmdParse puts
// printAnalysis in the analyze stage and clears the generate stage, then sends each text through
// trnPrepareInput and trnTranslateRange; the driver calls the stage with the phrase chain.
// printAnalysis runs prsAnalyze, walks the tree with collectNodes and returns null, so no English
// is generated. The two flags here are file-wide because the stage's fixed signature has no room
// for command-line options. The earlier stages are put back before the command ends.
bool gRawParse = false;
bool gGrid = false;

std::string shownText(const std::string& sjis) { return gRawParse ? sjis : plat::toUtf8(sjis); }

// Cuts the node's bytes out of the source copy. Offsets that are negative, reversed, empty or past
// the source give an empty string instead of a read outside the copy.
std::string spanOf(const PrsNode* n) {
  int from = n->phrase.start, to = n->phrase.end;
  if (from < 0 || to > gTrnInput.sourceLength || to <= from) return "";
  return std::string(gTrnInput.sourceCopy + from, static_cast<size_t>(to - from));
}

// Siblings are followed by the loop and dependents by recursion, so a node is listed before those
// below it. A node whose state is 0 or less is left out, yet its dependents are still visited; the
// value 2 in nodeFlags stops the descent.
void collectNodes(PrsNode* n, std::vector<PrsNode*>& out) {
  for (; n; n = prsNextDependent(n)) {
    if (n->state > 0) out.push_back(n);
    if (!(n->nodeFlags & 2))
      if (PrsNode* d = prsFirstDependent(n)) collectNodes(d, out);
  }
}

// Codes 3 and 7 give "3,7"; a slot without particles gives "-" so that the column is not empty.
std::string particles(const PrsSlot& s) {
  std::string t;
  for (int i = 0; i < s.particleCount; ++i) {
    char b[16];
    std::snprintf(b, sizeof b, "%s%d", i ? "," : "", s.particles[i]);
    t += b;
  }
  return t.empty() ? "-" : t;
}

PrsNode* printAnalysis(PhraseNode* chain, int mode, int partsPresent, int templateMerged, TrnMarks* marks) {
  PrsNode* root = prsAnalyze(chain, mode, partsPresent, templateMerged, marks);
  // The counters are printed before the rescoring below, which resets evaluations and would hide
  // what the search itself used.
  std::printf("parse: cost=%d evaluations=%d builds=%d structures=%d improvements=%d width=%d\n",
              root ? prsBestCost(0) : 0, gSearch.evaluations, gSearch.builds, gSearch.structures,
              gSearch.improvements, gSearch.lastWidth);
  if (!root) {
    std::printf("no analysis\n");
    return nullptr;
  }
  std::vector<PrsNode*> nodes;
  // The walk begins below the root, so the root is not in the list and a node hanging from it
  // shows head=-1.
  if (PrsNode* top = prsFirstDependent(root)) collectNodes(top, nodes);
  // Puts the nodes in text order; the stable sort keeps the walk's order, head first, for nodes
  // that start at the same offset.
  std::stable_sort(nodes.begin(), nodes.end(),
                   [](const PrsNode* a, const PrsNode* b) { return a->phrase.start < b->phrase.start; });
  auto indexOf = [&](const PrsNode* n) -> int {
    for (size_t i = 0; i < nodes.size(); ++i)
      if (nodes[i] == n) return static_cast<int>(i);
    return -1;
  };
  // Subtree costs of the stored copy, outside the budget.
  int savedLimit = gSearch.limit, savedEval = gSearch.evaluations;
  // With the limit at the largest 32-bit int and the count at 0, a search that had used up its
  // evaluations does not affect the costs printed here. Both values are put back after the loop.
  gSearch.limit = 2147483647;
  gSearch.evaluations = 0;
  for (size_t i = 0; i < nodes.size(); ++i) {
    PrsNode* n = nodes[i];
    const PrsFrame* f = n->currentFrame;
    const EnglishWordInfo* w = f ? prsChosenEnglish(f->sense) : nullptr;
    int cost = prsScoreAttachment(n, nullptr, -1);
    std::printf("node %zu %d-%d %s head=%d cls=%d kind=%d case=%d bind=0x%X reading=%d code=%d base=%d en=\"%s\" cost=%d%s\n", i,
                n->phrase.start, n->phrase.end, shownText(spanOf(n)).c_str(), indexOf(n->head), n->phrase.cls,
                prsKind(n), n->caseParticle, static_cast<unsigned>(n->bindingParticle & 0xFFFF), n->currentReading,
                f ? f->readingCode : 0, f ? f->baseCost : 0, w && w->text ? shownText(w->text).c_str() : "", cost,
                n->relation ? (" relation=" + std::to_string(n->relation)).c_str() : "");
    // A dependent in no slot of its head (an adjunct) still has the
    // preposition its particle and category give.
    bool inSlot = false;
    if (n->head && n->head->currentFrame)
      for (int k = 0; k < n->head->currentFrame->slotCount; ++k) inSlot |= n->head->currentFrame->slots[k].filler == n;
    if (!inSlot && n->caseParticle > 256) {
      const CfChoice* c = cfChoosePreposition(n, nullptr, 0);
      std::printf("  adjunct prep=\"%s\"\n", c && c->text ? shownText(c->text).c_str() : "");
    }
    for (int k = 0; f && k < f->slotCount; ++k) {
      const PrsSlot& s = f->slots[k];
      // -1 stands for two cases: an empty slot, and a filler that is not in the list. The second
      // one gets the "(relative head)" text below to tell them apart.
      int filler = s.filler ? indexOf(s.filler) : -1;
      const char* prep = "";
      std::string proxy;
      if (s.filler && filler < 0) proxy = " (relative head)";
      if (s.filler) {
        const CfChoice* c = cfChoosePreposition(s.filler, &s, 0);
        if (c && c->text) prep = c->text;
      }
      std::printf("  slot %d particles=%s filler=%d%s cost=%d prep=\"%s\"\n", k, particles(s).c_str(), filler,
                  proxy.c_str(), s.currentCost, shownText(prep).c_str());
    }
  }
  gSearch.limit = savedLimit;
  gSearch.evaluations = savedEval;
  // The readings the search chose among (--grid).
  for (int p = 0; gGrid && p <= gPrep.lastPos; ++p) {
    const PrsPosition& pos = gPrep.positions[p];
    for (int a = pos.firstAlt; a <= pos.lastAlt; ++a)
      for (const PrsNode* n = gPrep.alts[a].first; n; n = n->nextInAlternative) {
        std::printf("grid %d/%d %s cls=%d", p, a, shownText(spanOf(n)).c_str(), n->phrase.cls);
        for (int r = 0; r < n->readingCount; ++r) {
          const EnglishWordInfo* w = prsChosenEnglish(n->readings[r].sense);
          // "=": a reading the search passes over (an earlier one covers it).
          std::printf(" [%s%d %s slots=%d]", n->readings[r].equalsEarlier ? "=" : "", n->readings[r].preference,
                      w && w->text ? shownText(w->text).c_str() : "", n->readings[r].slotCount);
        }
        std::printf("\n");
      }
  }
  return nullptr;  // nothing to generate
}

int usageParse() {
  std::fputs("usage: engcli parse [--sjis] [--install DIR] [--spec SPEC] [--level N] [--grid] TEXT...\n", stderr);
  return 2;
}

}  // namespace

int cmdParse(int argc, char** argv) {
  const char* install = nullptr;
  std::string spec = "S";
  int i = 0;
  for (; i < argc && argv[i][0] == '-' && argv[i][1] == '-'; ++i) {
    if (engcli::endsOptions(argv[i])) {
      ++i;
      break;
    }
    if (std::strcmp(argv[i], "--sjis") == 0) gRawParse = true;
    else if (std::strcmp(argv[i], "--grid") == 0) gGrid = true;
    else if (std::strcmp(argv[i], "--install") == 0 && i + 1 < argc) install = argv[++i];
    else if (std::strcmp(argv[i], "--spec") == 0 && i + 1 < argc) spec = engcli::toSjis(argv[++i]);
    else if (std::strcmp(argv[i], "--level") == 0 && i + 1 < argc) prsSetLevel(std::atoi(argv[++i]));
    else return usageParse();
  }
  if (i >= argc) return usageParse();
  if (!engcli::openDictionaries("parse", engcli::installFolder(install), spec)) return 1;
  // Done before the first sentence, since printAnalysis asks cfChoosePreposition for prepositions.
  cfInitParticleTables();
  TrnStages stages = trnStages();
  stages.analyze = printAnalysis;
  stages.generate = nullptr;
  TrnStages previous = trnSetStages(stages);
  int status = 0;
  for (; i < argc; ++i) {
    std::string text = gRawParse ? argv[i] : engcli::toSjis(argv[i]);
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back(0);
    int rc = trnPrepareInput(buffer.data(), static_cast<int>(text.size()), nullptr);
    if (rc < 0) {
      std::printf("input: %d\n\n", rc);
      status = 1;
      continue;
    }
    TrnResult* result = nullptr;
    rc = trnTranslateRange(buffer.data(), 0, static_cast<int>(std::strlen(gTrnInput.workingText)), nullptr, 0, 0,
                           &result);
    // The stage hands nothing on, so the driver's -1003 is expected here.
    if (rc < 0 && rc != -1003) {
      std::printf("translate: %d\n", rc);
      status = 1;
    }
    if (result) outFreeResult(result);
    std::printf("\n");
  }
  // Restores what trnSetStages returned, so a later translation in this process does not land in
  // printAnalysis.
  trnSetStages(previous);
  trnFreeWork();
  return status;
}
