// engcli query: the query and edit services on a translated sentence.
//
//   engcli query [--sjis] [--install DIR] [--spec SPEC] words TEXT
//       (SPEC is a DictSpec, "\t" standing for a TAB; default "S")
//       the English, then every word with its candidate equivalents
//   engcli query ... set TEXT WORD CHOICE [--learn]
//       candidate CHOICE of word WORD applied; the regenerated English
//   engcli query ... forget TEXT WORD
//       what was learned for word WORD forgotten
//   engcli query ... infl TEXT WORD [CHOICE]
//       the forms of word WORD, and the English with form CHOICE
//   engcli query ... hinshi TEXT
//       every source segment with its part-of-speech name
//
// Words are numbered from 0 in output order. Output is UTF-8 unless --sjis.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/dic.h"
#include "engine/gen_clause.h"
#include "engine/lrn.h"
#include "engine/out.h"
#include "engine/out_words.h"
#include "engine/prs_search.h"
#include "engine/trn.h"
#include "engine/trn_query.h"
#include "platform/sjis.h"
#include "server_service/out_text.h"
#include "shared.h"

namespace {

// Translates one sentence and lets a subcommand inspect or edit the result. cmdQuery checks the
// argument count first, then opens the dictionaries and installs the analysis and generation
// stages, the output walker and the analysis getter. translate() returns a TrnResult block that
// the branches list from or change, and english() turns the block's present state into text, so
// set and infl can show the sentence after the edit. Once the hooks are in place, the branches set
// status instead of returning, because the clean-up at the end has to run.
bool gRawQuery = false;

std::string shown(const char* sjis) { return gRawQuery ? std::string(sjis ? sjis : "") : plat::toUtf8(sjis ? sjis : ""); }

// A DictSpec argument: "\t" typed in the shell stands for a TAB.
std::string specArgument(const char* utf8) {
  std::string sjis = engcli::toSjis(utf8);
  std::string text;
  for (size_t k = 0; k < sjis.size(); ++k) {
    // The two characters backslash and t become one TAB, and k skips the t; a backslash before
    // something else stays as it is.
    if (sjis[k] == '\\' && k + 1 < sjis.size() && sjis[k + 1] == 't') {
      text += '\t';
      ++k;
    } else {
      text += sjis[k];
    }
  }
  return text;
}

int usageQuery() {
  std::fputs(
      "usage: engcli query [--sjis] [--install DIR] [--spec SPEC] words TEXT\n"
      "       engcli query [...] set TEXT WORD CHOICE [--learn]\n"
      "       engcli query [...] forget TEXT WORD\n"
      "       engcli query [...] infl TEXT WORD [CHOICE]\n"
      "       engcli query [...] hinshi TEXT\n",
      stderr);
  return 2;
}

// A block that cannot be assembled gives a message with the code in place of the English, so the
// caller still prints a line and its exit status is not touched.
std::string english(TrnResult* block) {
  char text[1024];
  int rc = outAssembleBlock(block, 1, text, sizeof text);
  if (rc < 0) return "(English not assembled: " + std::to_string(rc) + ")";
  return shown(text);
}

// The sentence through the whole pipeline; NULL (and a message) on failure.
TrnResult* translate(const std::string& text, std::vector<char>& buffer) {
  buffer.assign(text.begin(), text.end());
  buffer.push_back(0);
  TrnResult* block = nullptr;
  int rc = trnPrepareInput(buffer.data(), static_cast<int>(text.size()), nullptr);
  // Translation runs only if preparation succeeded, so rc still holds the code of the step that
  // failed.
  if (rc >= 0)
    rc = trnTranslateRange(buffer.data(), 0, static_cast<int>(std::strlen(gTrnInput.workingText)), nullptr, 0, 0,
                           &block);
  if (rc < 0 || !block) {
    std::printf("error: %d\n", rc);
    return nullptr;
  }
  return block;
}

TrnWord* wordAt(TrnResult* block, const char* number) {
  char* end = nullptr;
  long n = std::strtol(number, &end, 10);
  // Refuses an empty argument, trailing characters as in "2x", and numbers outside the block; with
  // 5 words, 0 to 4 pass.
  if (!*number || *end || n < 0 || n >= block->wordCount) {
    std::fprintf(stderr, "query: no word %s (the sentence has %d)\n", number, block->wordCount);
    return nullptr;
  }
  return &block->words[n];
}

bool number(const char* text, int* out) {
  char* end = nullptr;
  long n = std::strtol(text, &end, 10);
  // The bounds keep the cast to int exact where long is wider, and *out is left untouched on
  // failure.
  if (!*text || *end || n < -1000000 || n > 1000000) return false;
  *out = static_cast<int>(n);
  return true;
}

// Completes the line its caller began with the word. The number before each candidate is the
// CHOICE that set takes, and trnIsSpecialList is asked after the listing, since it takes no word.
void printCandidates(TrnWord* w) {
  const char* list[kTrnListMax];
  int n = trnListEquivalents(w, kTrnListMax, list);
  if (n < 0) {
    std::printf("\t(error %d)\n", n);
    return;
  }
  for (int i = 0; i < n; ++i) std::printf("\t%d:%s", i, shown(list[i]).c_str());
  std::printf("%s\n", trnIsSpecialList() ? "\t(special)" : "");
}

}  // namespace

int cmdQuery(int argc, char** argv) {
  const char* install = nullptr;
  std::string spec = "S";
  int i = 0;
  for (; i < argc && argv[i][0] == '-' && argv[i][1] == '-'; ++i) {
    if (engcli::endsOptions(argv[i])) {
      ++i;
      break;
    }
    if (std::strcmp(argv[i], "--sjis") == 0) gRawQuery = true;
    else if (std::strcmp(argv[i], "--install") == 0 && i + 1 < argc) install = argv[++i];
    else if (std::strcmp(argv[i], "--spec") == 0 && i + 1 < argc) spec = specArgument(argv[++i]);
    else return usageQuery();
  }
  if (argc - i < 2) return usageQuery();
  std::string sub = argv[i++];
  std::string text = gRawQuery ? std::string(argv[i]) : engcli::toSjis(argv[i]);
  ++i;
  const int rest = argc - i;
  // Recognised as the last argument only; set TEXT WORD CHOICE --learn then leaves rest at 3,
  // which the check below allows.
  bool learn = rest > 0 && std::strcmp(argv[argc - 1], "--learn") == 0;
  if ((sub == "words" || sub == "hinshi") && rest != 0) return usageQuery();
  if (sub == "set" && rest != 2 + (learn ? 1 : 0)) return usageQuery();
  if (sub == "forget" && rest != 1) return usageQuery();
  if (sub == "infl" && rest != 1 && rest != 2) return usageQuery();
  if (sub != "words" && sub != "hinshi" && sub != "set" && sub != "forget" && sub != "infl") return usageQuery();

  lrnInstall();
  if (!engcli::openDictionaries("query", engcli::installFolder(install), spec)) return 1;
  trnInit();
  // Learning is switched on only if the opened dictionary set has a learning path, so this must
  // follow openDictionaries.
  trnSetLearnActive(gDicSet.learnPath[0] ? 1 : 0);
  TrnStages oldStages = trnSetStages(TrnStages{prsAnalyzeStage, genGenerate});
  OutWalker oldWalker = outSetWalker(outWalkWords);
  OutAnalysisGetter oldGetter = outSetAnalysisGetter(prsGetAnalysis);

  int status = 0;
  std::vector<char> buffer;
  TrnResult* block = translate(text, buffer);
  if (!block) {
    status = 1;
  } else if (sub == "words") {
    std::printf("%s\n", english(block).c_str());
    for (int w = 0; w < block->wordCount; ++w) {
      std::printf("%d %s", w, shown(block->words[w].text).c_str());
      printCandidates(&block->words[w]);
    }
  } else if (sub == "hinshi") {
    for (int s = 0; s < block->segmentCount; ++s) {
      const TrnSegment& seg = block->segments[s];
      std::string source(gTrnInput.sourceCopy + seg.sourceStart, static_cast<size_t>(seg.sourceLength));
      const char* name = nullptr;
      int got = trnGetHinshiName(&seg, 16, &name);
      std::printf("%d %s\t%s\n", s, shown(source.c_str()).c_str(), got ? shown(name).c_str() : "-");
    }
  } else if (TrnWord* w = wordAt(block, argv[i]); !w) {
    // words and hinshi are handled above because they have no WORD argument; for the other three
    // the count check guarantees argv[i]. w stays in scope for the branches below.
    status = 2;
  } else if (sub == "set") {
    int choice = 0;
    if (!number(argv[i + 1], &choice)) {
      status = usageQuery();
    } else {
      std::printf("%s\n", english(block).c_str());
      std::printf("%d %s", static_cast<int>(w - block->words), shown(w->text).c_str());
      printCandidates(w);
      // Set before trnSetWord so that it applies to this choice.
      if (learn) trnSetLearn(1);
      // Takes the address of the block pointer and so can replace the block. w points into the
      // block as it was and is not used after this call; the English below and the release at the
      // end go through block.
      int rc = trnSetWord(&block, choice);
      if (rc < 0) {
        std::printf("set: %d\n", rc);
        status = 1;
      }
      std::printf("%s\n", english(block).c_str());
    }
  } else if (sub == "forget") {
    std::printf("%d %s", static_cast<int>(w - block->words), shown(w->text).c_str());
    printCandidates(w);
    // Like trnSetWord it is given no word; the candidates of w were listed just before it.
    int rc = trnDelLearn();
    std::printf("forget: %d\n", rc);
    status = rc < 0 ? 1 : 0;
  } else {  // infl
    const char* forms[kTrnFormMax];
    int n = trnGetInflList(w, forms);
    std::printf("%d %s", static_cast<int>(w - block->words), shown(w->text).c_str());
    for (int f = 0; f < n; ++f) std::printf("\t%d:%s", f, shown(forms[f]).c_str());
    std::printf("\n");
    if (n < 0) status = 1;
    if (rest == 2 && n >= 0) {
      int choice = 0;
      int rc = number(argv[i + 1], &choice) ? trnSetInfl(block, w, choice) : -1001;
      if (rc < 0) {
        std::printf("infl: %d\n", rc);
        status = 1;
      }
      std::printf("%s\n", english(block).c_str());
    }
  }
  if (block) outFreeResult(block);
  trnFreeWork();
  // The getter, walker and stages go back in the reverse order of their installation, after the
  // block and the work memory are released.
  outSetAnalysisGetter(oldGetter);
  outSetWalker(oldWalker);
  trnSetStages(oldStages);
  trnResetLists();
  dicCloseAll();
  return status;
}
