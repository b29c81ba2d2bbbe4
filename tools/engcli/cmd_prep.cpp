// engcli prepare: the grid that phrase preparation makes of a sentence, a
// position a block: each alternative's nodes with their span, class, particle
// fields, feature flags, level masks and first reading's English.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/range_marks.h"
#include "engine/dic.h"
#include "engine/mor.h"
#include "engine/mor_dic.h"
#include "engine/out.h"
#include "engine/prs_prep.h"
#include "engine/trn.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/sjis.h"
#include "shared.h"

namespace {

// Shows the state that phrase preparation leaves in gPrep. cmdPrepare installs prepareStage as the
// analyze stage with no generator behind it, and the driver hands it the phrase chain and the
// marks. prepareStage sets up gPrep, runs prsPreparePhrases and prints the grid position by
// position, with printNode for the single nodes. With --passes, showPass is hooked in between the
// rewriting passes and compares one-line renderings made by chainLine. Offsets in nodes and
// phrases point into gTrnInput.sourceCopy, so printing happens while that sentence is still
// loaded.
bool gRaw = false;
bool gPasses = false;  // the chain after every rewriting pass

std::string shown(const std::string& sjis) { return gRaw ? sjis : plat::toUtf8(sjis); }

// Returns an empty string for a negative start, an end past the source or a span without width, so
// callers may pass raw offsets.
std::string spanText(int from, int to) {
  if (from < 0 || to > gTrnInput.sourceLength || to <= from) return "";
  return std::string(gTrnInput.sourceCopy + from, static_cast<size_t>(to - from));
}

std::string english(const PrsNode* n) {
  if (!n->readings || n->readingCount <= 0) return "";
  const EnglishWordInfo* w = prsChosenEnglish(n->readings[0].sense);
  return w && w->text ? w->text : "";
}

// The fields masked with 0xFFFF are printed as 16-bit codes, so a value of -1 appears as 0xFFFF
// and not as eight hex digits. words= comes from the phrase inside the node, count= from the
// node's own functionWordCount.
void printNode(const PrsNode* n) {
  const PhraseNode& p = n->phrase;
  std::string words;
  for (int i = 0; i < p.funcCount && i < kPhraseFuncMax; ++i) {
    char b[16];
    std::snprintf(b, sizeof b, "%s0x%X", i ? "," : "", p.funcCodes[i]);
    words += b;
  }
  std::printf(
      "    %d-%d %s cls=%d words=[%s] count=%d principal=0x%X case=%d bind=0x%X adv=0x%X par=0x%X conj=0x%X conj2=0x%X "
      "adnconj=0x%X adn=0x%X punct=0x%X expr=0x%X rel=%d A=0x%X B=0x%X C=0x%X close=0x%X encl=0x%X kind=%d next=%d "
      "readings=%d en=\"%s\"\n",
      p.start, p.end, shown(spanText(p.start, p.end)).c_str(), p.cls, words.c_str(), n->functionWordCount,
      static_cast<unsigned>(n->principalFunctionWord & 0xFFFF), n->caseParticle,
      static_cast<unsigned>(n->bindingParticle & 0xFFFF), static_cast<unsigned>(n->adverbialParticle & 0xFFFF),
      static_cast<unsigned>(n->parallelParticle & 0xFFFF), static_cast<unsigned>(n->conjunctiveWord & 0xFFFF),
      static_cast<unsigned>(n->secondConjunctiveWord & 0xFFFF),
      static_cast<unsigned>(n->adnominalConjunctiveWord & 0xFFFF), static_cast<unsigned>(n->adnominalWord & 0xFFFF),
      static_cast<unsigned>(n->punctuationCode & 0xFFFF), static_cast<unsigned>(n->expressionCode & 0xFFFF),
      n->relationType, static_cast<unsigned>(n->builderFlags), static_cast<unsigned>(n->nodeFlags),
      static_cast<unsigned>(n->flags3), static_cast<unsigned>(n->closingLevelMask),
      static_cast<unsigned>(n->enclosingLevelMask), n->markKind, n->nextSegmentStart, n->readingCount,
      shown(english(n)).c_str());
}

// The chain as one line: positions separated by " / ", alternatives by
// " | ", each phrase as text:class[function-word codes]{flags}<JSPEC/first
// category of its first sense>, and the phrases that continue an alternative
// joined by "+".
std::string chainLine(const PhraseNode* chain) {
  std::string out;
  // The three counters bound the walk at 512 positions, 64 alternatives and 16 phrases, so the
  // function ends even if the links formed a loop.
  int positions = 0;
  for (const PhraseNode* pos = chain; pos && positions < 512; pos = pos->right, ++positions) {
    if (!out.empty()) out += " / ";
    int alts = 0;
    for (const PhraseNode* a = pos; a && alts < 64; a = a->left, ++alts) {
      if (a != pos) out += " | ";
      int steps = 0;
      for (const PhraseNode* p = a; p && steps < 16; p = p->right, ++steps) {
        if (p != a) out += " + ";
        char b[48];
        std::snprintf(b, sizeof b, ":%d[", p->cls);
        out += shown(spanText(p->start, p->end)) + b;
        for (int i = 0; i < p->funcCount && i < kPhraseFuncMax; ++i) {
          std::snprintf(b, sizeof b, "%s%X", i ? "," : "", p->funcCodes[i]);
          out += b;
        }
        out += "]";
        if (p->flags) {
          std::snprintf(b, sizeof b, "{%X}", static_cast<unsigned>(p->flags));
          out += b;
        }
        const WordNode* w = p->word;
        if (w && w->senseCount > 0 && w->senses) {
          const WordSense& sense = w->senses[0];
          int spec = prsJspec(p);
          std::snprintf(b, sizeof b, "<%X/%d>", static_cast<unsigned>(spec),
                        sense.featureCount > 0 && sense.features ? sense.features[0] : 0);
          // Left out when both parts are missing; a spec of 12 hex without features prints as
          // <12/0>.
          if (spec || (sense.featureCount > 0 && sense.features)) out += b;
        }
        if (p->partObject) out += "(analysis)";
        // A chain phrase is one position by itself, so it stops after one step. An alternative
        // runs on until its next phrase is the one after this position, where it rejoins the
        // chain: with A leading to B, and a1, a2 standing beside A, the line reads "A | a1 + a2 /
        // B".
        if (p == pos || !p->right || p->right == pos->right) break;
      }
    }
  }
  return out;
}

std::string gLastChain;

// Compares renderings, not nodes: a pass that changes a field chainLine does not print is shown as
// "=" too. gLastChain holds the last line printed in full, so the next pass is measured against
// it.
void showPass(const char* pass, const PhraseNode* chain) {
  std::string line = chainLine(chain);
  if (line == gLastChain) {
    std::printf("  %-24s =\n", pass);
    return;
  }
  std::printf("  %-24s %s\n", pass, line.c_str());
  gLastChain = line;
}

PrsNode* prepareStage(PhraseNode* chain, int, int partsPresent, int templateMerged, TrnMarks* marks) {
  // The driver hands the marks over as TrnMarks, while prsPreparePhrases takes RangeMarks, so they
  // are copied field by field, at most kRangeMarksMax of them.
  common::RangeMarks rm;
  if (marks)
    for (int i = 0; i < marks->count && i < common::kRangeMarksMax; ++i)
      rm.marks[rm.count++] = common::RangeMark{marks->marks[i].kind, marks->marks[i].start, marks->marks[i].end};
  // prsPreparePhrases is called directly here, so its inputs in gPrep are set by hand; the bracket
  // and the choices are cleared so that none carry over from the sentence before.
  gPrep.partsMode = partsPresent != 0;
  gPrep.templateMode = templateMerged != 0;
  gPrep.leadingBracket = 0;
  prsSetChoices(nullptr, 0);
  if (gPasses) {
    // The morphology's chain is the baseline for the first pass, and it replaces what the sentence
    // before left in gLastChain.
    gLastChain = chainLine(chain);
    std::printf("chain:\n  %-24s %s\n", "(morphology)", gLastChain.c_str());
    prsSetPassHook(showPass);
  }
  int rc = prsPreparePhrases(chain, rm.count ? &rm : nullptr);
  prsSetPassHook(nullptr);
  // The totals turn last indexes into counts: lastPos 4 means 5 positions. The line appears even
  // on failure, when the grid is left out.
  std::printf("prepare: %d positions=%d alternatives=%d nodes=%d readings=%d\n", rc, gPrep.lastPos + 1,
              gPrep.lastAlt + 1, gPrep.nodeCount, gPrep.readingCount);
  for (int p = 0; rc == 0 && p <= gPrep.lastPos; ++p) {
    const PrsPosition& pos = gPrep.positions[p];
    std::printf("position %d\n", p);
    for (int a = pos.firstAlt; a <= pos.lastAlt; ++a) {
      std::printf("  alternative %d\n", a);
      int walked = 0;
      for (const PrsNode* n = gPrep.alts[a].first; n && walked < 64; n = n->nextInAlternative, ++walked) printNode(n);
    }
  }
  return nullptr;
}

int usagePrepare() {
  std::fputs(
      "usage: engcli prepare [--sjis] [--passes] [--install DIR] [--spec SPEC] [--mark KIND,START,END]... TEXT...\n"
      "  --passes  show the phrase chain after every rewriting pass (\"=\": unchanged)\n",
      stderr);
  return 2;
}

}  // namespace

int cmdPrepare(int argc, char** argv) {
  const char* install = nullptr;
  std::string spec = "S";
  common::RangeMarks marks;
  int i = 0;
  for (; i < argc && argv[i][0] == '-' && argv[i][1] == '-'; ++i) {
    if (engcli::endsOptions(argv[i])) {
      ++i;
      break;
    }
    if (std::strcmp(argv[i], "--sjis") == 0) gRaw = true;
    else if (std::strcmp(argv[i], "--passes") == 0) gPasses = true;
    else if (std::strcmp(argv[i], "--install") == 0 && i + 1 < argc) install = argv[++i];
    else if (std::strcmp(argv[i], "--spec") == 0 && i + 1 < argc) spec = engcli::toSjis(argv[++i]);
    else if (std::strcmp(argv[i], "--mark") == 0 && i + 1 < argc) {
      int k = 0, s = 0, e = 0;
      // The count is tested before the store below, so one mark too many ends in the usage message
      // and not in a write past the array.
      if (std::sscanf(argv[++i], "%d,%d,%d", &k, &s, &e) != 3 || marks.count >= common::kRangeMarksMax)
        return usagePrepare();
      marks.marks[marks.count++] = common::RangeMark{static_cast<int16_t>(k), static_cast<int16_t>(s),
                                                     static_cast<int16_t>(e)};
    } else {
      return usagePrepare();
    }
  }
  if (i >= argc) return usagePrepare();
  if (!engcli::openDictionaries("prepare", engcli::installFolder(install), spec)) return 1;
  TrnStages stages = trnStages();
  stages.analyze = prepareStage;
  stages.generate = nullptr;
  TrnStages previous = trnSetStages(stages);
  int status = 0;
  for (; i < argc; ++i) {
    std::string text = gRaw ? argv[i] : engcli::toSjis(argv[i]);
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back(0);
    int rc = trnPrepareInput(buffer.data(), static_cast<int>(text.size()), marks.count ? &marks : nullptr);
    if (rc < 0) {
      std::printf("input: %d\n\n", rc);
      status = 1;
      continue;
    }
    TrnResult* result = nullptr;
    rc = trnTranslateRange(buffer.data(), 0, static_cast<int>(std::strlen(gTrnInput.workingText)), nullptr, 0, 0,
                           &result);
    if (rc < 0) {
      std::printf("translate: %d\n", rc);
      status = 1;
    }
    if (result) outFreeResult(result);
    std::printf("\n");
  }
  trnSetStages(previous);
  trnFreeWork();
  return status;
}
