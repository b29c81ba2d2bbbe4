// engcli translate: one source text through input preparation and the
// translate-range driver as far as the pipeline is built. Prints the working
// text the morphology reads, the boundaries the driver forced, the phrase
// chain with each phrase's first equivalent, and the words of the result.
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
#include "engine/trn.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/sjis.h"
#include "shared.h"

namespace {

int usageTranslate() {
  std::fputs(
      "usage: engcli translate [--sjis] [--install DIR] [--spec SPEC] [--template TEXT] [--mark KIND,START,END]...\n"
      "                        [--mode N] TEXT...\n",
      stderr);
  return 2;
}

}  // namespace

int cmdTranslate(int argc, char** argv) {
  bool raw = false;
  const char* install = nullptr;
  std::string spec = "S";
  std::string templ;
  common::RangeMarks marks;
  int mode = 0;
  int i = 0;
  for (; i < argc && argv[i][0] == '-' && argv[i][1] == '-'; ++i) {
    if (std::strcmp(argv[i], "--sjis") == 0) raw = true;
    else if (std::strcmp(argv[i], "--install") == 0 && i + 1 < argc) install = argv[++i];
    else if (std::strcmp(argv[i], "--spec") == 0 && i + 1 < argc) spec = engcli::toSjis(argv[++i]);
    else if (std::strcmp(argv[i], "--template") == 0 && i + 1 < argc) templ = argv[++i];
    else if (std::strcmp(argv[i], "--mode") == 0 && i + 1 < argc) mode = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--mark") == 0 && i + 1 < argc) {
      int k = 0, s = 0, e = 0;
      if (std::sscanf(argv[++i], "%d,%d,%d", &k, &s, &e) != 3) return usageTranslate();
      marks.add({static_cast<int16_t>(k), static_cast<int16_t>(s), static_cast<int16_t>(e)});
    } else {
      return usageTranslate();
    }
  }
  if (i >= argc) return usageTranslate();
  if (!engcli::openDictionaries("translate", engcli::installFolder(install), spec)) return 1;
  auto show = [&](const std::string& sjis) { return raw ? sjis : plat::toUtf8(sjis); };
  trnSetTemplate(templ.empty() ? nullptr : (raw ? templ : engcli::toSjis(templ)).c_str());
  int status = 0;
  for (; i < argc; ++i) {
    std::string text = raw ? argv[i] : engcli::toSjis(argv[i]);
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back(0);
    int rc = trnPrepareInput(buffer.data(), static_cast<int>(text.size()), marks.count ? &marks : nullptr);
    if (rc < 0) {
      std::printf("prepare: %d\n\n", rc);
      status = 1;
      continue;
    }
    std::printf("working: %s\n", show(gTrnInput.workingText).c_str());
    int calls = gTrnDriver.markCalls;
    TrnResult* result = nullptr;
    rc = trnTranslateRange(buffer.data(), 0, static_cast<int>(std::strlen(gTrnInput.workingText)), nullptr, 0, mode,
                           &result);
    std::string forced;
    if (gTrnDriver.markCalls != calls)
      for (int k = 0; k < kTrnBoundaryMax && gTrnDriver.lastMarked[k] != -1; ++k)
      {
        if (!forced.empty()) forced += ' ';
        forced += std::to_string(gTrnDriver.lastMarked[k]);
      }
    std::printf("boundaries: %s\n", forced.c_str());
    if (rc < 0) {
      std::printf("translate: %d\n\n", rc);
      status = 1;
      continue;
    }
    for (PhraseNode* p = gTrnDriver.lastChain; p; p = p->right) {
      std::string span(gTrnInput.sourceCopy + p->start,
                       p->end > p->start && p->end <= gTrnInput.sourceLength ? static_cast<size_t>(p->end - p->start) : 0);
      std::printf("%d-%d\t%s%s\n", p->start, p->end, show(span).c_str(), (p->flags & PF_TEMPLATE_CHAIN) ? "\t(template)" : "");
    }
    std::string words;
    for (int w = 0; w < result->wordCount; ++w) {
      if (w) words += " | ";
      words += result->words[w].text;
    }
    std::printf("words: %s\ntemplate: %d\n\n", show(words).c_str(), result->templateFlag);
    outFreeResult(result);
  }
  trnFreeWork();
  return status;
}
