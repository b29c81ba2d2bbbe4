// engcli morph: the phrase chain of a sentence, a phrase a line: its span, the
// head with class, inflection type and form, the attached function words
// with their codes, and the alternative readings of the same stretch. Words
// come from the installed system dictionaries (and a DictSpec's), or from a
// plain word list with --words.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/dic.h"
#include "engine/inf.h"
#include "engine/mor.h"
#include "engine/mor_dic.h"
#include "engine/mor_wordlist.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/sjis.h"
#include "shared.h"

namespace {

std::string flagNames(uint32_t f) {
  std::string s;
  if (f & PF_CAN) s += "CAN|";
  if (f & PF_SAHEN) s += "SAHEN|";
  if (f & PF_LOCT) s += "LOCT|";
  if (f & PF_KEIDOU) s += "KEIDOU|";
  if (f & PF_GOKAN) s += "GOKAN|";
  if (f & PF_UNKNOWN) s += "UNKNOWN|";
  return s;
}

bool listWords = false;

std::string describe(const PhraseNode* p, const std::string& text, bool raw) {
  char head[256], whole[256], line[1024];
  morSpanText(p, text.c_str(), head, sizeof head, 1);
  morSpanText(p, text.c_str(), whole, sizeof whole, 0);
  const char* inflected = "";
  int infType = 0;
  if (p->word) {
    infType = p->word->type;
    // Words made for what the dictionaries do not hold have no record.
    inflected = listWords ? (morListWordOf(p->word)->unknown ? "?" : "") : (p->word->record ? "" : "?");
  }
  std::snprintf(line, sizeof line, "%d-%d\t%s\t%s%s %s inf=%d form=0x%x conn=0x%x %s", p->start, p->end, whole,
                head, inflected, morClassName(p->cls), infType, p->headForm, p->connForm, flagNames(p->flags).c_str());
  std::string s = line;
  for (int i = 0; i < p->funcCount; ++i) {
    const int from = p->funcPos[i];
    const int to = i + 1 < p->funcCount ? p->funcPos[i + 1] : p->end;
    char fw[64];
    std::snprintf(fw, sizeof fw, " %.*s(0x%X)", to - from, text.c_str() + from, p->funcCodes[i]);
    s += fw;
  }
  return raw ? s : plat::toUtf8(s);
}


}  // namespace

// engcli morph [--sjis] [--install DIR] [--spec SPEC] [--words LIST] [--type N] TEXT...
// (no TEXT: one sentence a line from stdin)
int cmdMorph(int argc, char** argv) {
  bool raw = false;
  const char* words = std::getenv("WELM_MORPH_WORDS");
  const char* install = nullptr;
  std::string spec = "S";
  int type = 0;
  int i = 0;
  for (; i < argc && argv[i][0] == '-' && argv[i][1] == '-'; ++i) {
    if (engcli::endsOptions(argv[i])) {
      ++i;
      break;
    }
    if (std::strcmp(argv[i], "--sjis") == 0) raw = true;
    else if (std::strcmp(argv[i], "--words") == 0 && i + 1 < argc) words = argv[++i];
    else if (std::strcmp(argv[i], "--install") == 0 && i + 1 < argc) install = argv[++i];
    else if (std::strcmp(argv[i], "--spec") == 0 && i + 1 < argc) spec = engcli::toSjis(argv[++i]);
    else if (std::strcmp(argv[i], "--type") == 0 && i + 1 < argc) type = std::atoi(argv[++i]);
    else {
      std::fputs("usage: engcli morph [--sjis] [--install DIR] [--spec SPEC] [--words LIST] [--type N] [TEXT...]\n",
                 stderr);
      return 2;
    }
  }
  if (words && *words) {
    if (morWordListLoadFile(words) < 0) {
      std::fprintf(stderr, "morph: cannot read %s\n", words);
      return 1;
    }
    listWords = true;
    morSetDicHooks(morWordListHooks());
  } else {
    if (!engcli::openDictionaries("morph", engcli::installFolder(install), spec)) return 1;
  }
  auto run = [&](const std::string& input) {
    std::string text = raw ? input : engcli::toSjis(input);
    morSetText(text.c_str(), static_cast<int>(text.size()));
    if (start(0, static_cast<int>(text.size()), type) != 0) {
      std::fputs("morph: no lattice\n", stderr);
      return;
    }
    MorphEndInfo end{};
    for (PhraseNode* p = morBuildTree(&end); p; p = p->right) {
      std::printf("%s\n", describe(p, text, raw).c_str());
      for (PhraseNode* a = p->left; a; a = a->left) std::printf("  | %s\n", describe(a, text, raw).c_str());
    }
    std::printf("end: %s inf=%d left=%d right=%d form=0x%x\n\n", morClassName(end.cls), end.infType, end.leftClass,
                end.rightClass, end.formBits);
  };
  if (i < argc) {
    for (; i < argc; ++i) run(argv[i]);
  } else {
    char buf[4096];
    while (std::fgets(buf, sizeof buf, stdin)) {
      std::string s = buf;
      while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
      if (!s.empty()) run(s);
    }
  }
  return 0;
}
