// engcli translate: sentences through the engine service layer, the road the
// server takes (start-up, dictionary list, translation handle, output text
// assembly), one line of English for each. With --trace, one source text
// through input preparation and the translate-range driver instead: the
// working text the morphology reads, the boundaries the driver forced, the
// phrase chain with each phrase's first equivalent, and the words of the result.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "common/dict_spec.h"
#include "common/range_marks.h"
#include "engine/dic.h"
#include "engine/mor.h"
#include "engine/mor_dic.h"
#include "engine/out.h"
#include "engine/trn.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/sjis.h"
#include "server_service/eng.h"
#include "shared.h"

namespace {

// Runs sentences along one of two roads, picked by --trace. Without it, cmdTranslate gathers the
// sentences, from -f through readSentences or from the arguments, and hands them as Shift-JIS to
// translateThroughService, which brackets its work with engInit and engEnd. With it, the
// dictionaries are opened directly and each argument goes through trnPrepareInput and
// trnTranslateRange, whose state is then read from gTrnInput and gTrnDriver. Printing converts to
// UTF-8 unless --sjis is given. A failed sentence makes the exit status 1, but the next one still
// runs.
int usageTranslate() {
  std::fputs(
      "usage: engcli translate [--sjis] [--install DIR] [--spec SPEC] [--template TEXT] [--mark KIND,START,END]...\n"
      "                        [--mode N] [--trace] (TEXT... | -f FILE)\n",
      stderr);
  return 2;
}

// The largest sentence file translate reads.
constexpr std::uint64_t kInputFileLimit = 256u << 20;

// The lines of a file, Shift-JIS or UTF-8 (a file that reads as UTF-8 is
// taken as UTF-8), as Shift-JIS without their line ends.
bool readSentences(const std::string& path, std::vector<std::string>* lines) {
  std::string why;
  std::optional<std::string> data = plat::readFileWithin(path, kInputFileLimit, &why);
  if (!data) {
    std::fprintf(stderr, "translate: %s %s\n", path.c_str(), why.c_str());
    return false;
  }
  std::string text = *data;
  // The UTF-8 byte order mark goes before the encoding test and the split, or it would stay at the
  // front of the first sentence. A text shorter than three bytes simply compares unequal.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  const bool utf8 = plat::isUtf8(text);
  std::size_t from = 0;
  // A line end closes a line and does not open a new one: "a", LF, "b", LF gives two lines,
  // because from then equals the size. An empty line in the middle is kept as an empty string, so
  // sentence numbers still match the file's lines.
  while (from < text.size()) {
    std::size_t nl = text.find('\n', from);
    std::string line = text.substr(from, nl == std::string::npos ? std::string::npos : nl - from);
    // Takes the CR of a CR LF line end, which the search for LF leaves on the line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Line by line: a character without a Shift-JIS form costs only itself.
    if (utf8) line = engcli::toSjis(line, (path + " line " + std::to_string(lines->size() + 1)).c_str());
    lines->push_back(line);
    if (nl == std::string::npos) break;
    from = nl + 1;
  }
  return true;
}

// Every sentence through engTranslateSimple: its English on a line of its
// own, an empty line (and the code on stderr) for one that fails.
int translateThroughService(const std::string& folder, const std::string& spec, const std::string& templ, int mode,
                            const common::RangeMarks& marks, const std::vector<std::string>& sentences, bool raw) {
  if (engInit(folder.c_str()) != 1) {
    std::fprintf(stderr, "translate: the engine cannot start from %s\n", folder.c_str());
    return 1;
  }
  std::vector<common::DictSpecItem> items;
  if (common::parseDictSpec(spec, &items) != 0) {
    std::fprintf(stderr, "translate: the dictionary spec was refused\n");
    // From here on engInit has succeeded, so the early returns call engEnd first; the return
    // above, where the start failed, does not.
    engEnd();
    return 1;
  }
  if (int r = engSetDictName(items); r < 0) {
    std::fprintf(stderr, "translate: the dictionary spec was refused (%d)\n", r);
    engEnd();
    return 1;
  }
  int status = 0;
  char english[kEngEnglishSize];
  for (std::size_t i = 0; i < sentences.size(); ++i) {
    const std::string& text = sentences[i];
    if (text.empty()) {
      // An empty sentence still gets its line, so output line N belongs to sentence N.
      std::printf("\n");
      continue;
    }
    if (!templ.empty()) engSetTemplate(nullptr, templ.c_str());
    int r = engTranslateSimple(mode, text.c_str(), sizeof english, english, marks.count ? &marks : nullptr);
    if (r != 1) {
      // Success is exactly 1. A plain 0 is reported as -110, other codes as they are; the sentence
      // number counts from 1 and includes empty sentences.
      std::fprintf(stderr, "translate: sentence %zu: %d\n", i + 1, r == 0 ? -110 : r);
      std::printf("\n");
      status = 1;
      continue;
    }
    std::printf("%s\n", raw ? english : plat::toUtf8(english).c_str());
  }
  std::fflush(stdout);
  engEnd();
  return status;
}

}  // namespace

int cmdTranslate(int argc, char** argv) {
  bool raw = false;
  const char* install = nullptr;
  std::string spec = "S";
  std::string templ;
  common::RangeMarks marks;
  int mode = 0;
  bool trace = false;
  const char* file = nullptr;
  int i = 0;
  // A lone "-" has no second character and so counts as text. An option that lacks its value fails
  // its i + 1 < argc test and falls through to the usage message.
  for (; i < argc && argv[i][0] == '-' && argv[i][1] != 0; ++i) {
    if (engcli::endsOptions(argv[i])) {
      ++i;
      break;
    }
    if (std::strcmp(argv[i], "--sjis") == 0) raw = true;
    else if (std::strcmp(argv[i], "--trace") == 0) trace = true;
    else if (std::strcmp(argv[i], "-f") == 0 && i + 1 < argc) file = argv[++i];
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
  // With -f no text may follow the options; without it at least one text is required.
  if (file ? i < argc : i >= argc) return usageTranslate();
  if (!trace) {
    std::vector<std::string> sentences;
    if (file) {
      if (!readSentences(file, &sentences)) return 1;
    } else {
      for (; i < argc; ++i) sentences.push_back(raw ? argv[i] : engcli::toSjis(argv[i]));
    }
    // Converted here and not in the option loop, because --sjis may come after --template on the
    // command line.
    std::string t = templ.empty() || raw ? templ : engcli::toSjis(templ);
    return translateThroughService(engcli::installFolder(install), spec, t, mode, marks, sentences, raw);
  }
  if (file) return usageTranslate();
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
    // Kept so that lastMarked is read below only if markCalls has moved during this run; otherwise
    // it could hold the boundaries of an earlier sentence.
    int calls = gTrnDriver.markCalls;
    TrnResult* result = nullptr;
    rc = trnTranslateRange(buffer.data(), 0, static_cast<int>(std::strlen(gTrnInput.workingText)), nullptr, 0, mode,
                           &result);
    std::string forced;
    // The list ends at -1 or after kTrnBoundaryMax entries: 4, 10, -1 prints as "4 10".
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
      // Phrase offsets index the source copy. A phrase with no width, or one that ends past the
      // source, gets length 0 and prints as an empty span; 4-10 takes six bytes.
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
