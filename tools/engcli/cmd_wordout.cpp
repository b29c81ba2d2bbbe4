// engcli words: source texts through the translate-range driver with word
// output installed, then joined into English by the output text assembly.
// Prints one line of English per text (UTF-8 unless --sjis).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/dic.h"
#include "engine/mor_dic.h"
#include "engine/out.h"
#include "engine/out_words.h"
#include "engine/trn.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/sjis.h"
#include "server_service/out_text.h"
#include "shared.h"

// Each text goes through prepare, translate, assemble and print on its own, so one that fails
// prints its error code and the next still runs; the exit status is then 1.
int cmdWords(int argc, char** argv) {
  bool raw = false;
  const char* install = nullptr;
  int i = 0;
  for (; i < argc && argv[i][0] == '-' && argv[i][1] == '-'; ++i) {
    if (engcli::endsOptions(argv[i])) {
      ++i;
      break;
    }
    if (std::strcmp(argv[i], "--sjis") == 0) raw = true;
    else if (std::strcmp(argv[i], "--install") == 0 && i + 1 < argc) install = argv[++i];
    else break;
  }
  if (i >= argc) {
    std::fputs("usage: engcli words [--sjis] [--install DIR] TEXT...\n", stderr);
    return 2;
  }
  if (!engcli::openDictionaries("words", engcli::installFolder(install), "S")) return 1;
  // The former walker is kept and put back after the last text.
  OutWalker old = outSetWalker(outWalkWords);
  int status = 0;
  for (; i < argc; ++i) {
    std::string text = argv[i];
    if (!raw) {
      std::string sjis;
      // A text that does not convert goes on with its bytes as typed.
      if (plat::utf8ToSjis(text, sjis).ok) text = sjis;
    }
    // The engine gets a writable copy ending in a zero byte.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back(0);
    TrnResult* result = nullptr;
    int rc = trnPrepareInput(buffer.data(), static_cast<int>(text.size()), nullptr);
    // The range runs to the end of the working text that the preparation left in gTrnInput, whose
    // length may differ from the argument's.
    if (rc >= 0)
      rc = trnTranslateRange(buffer.data(), 0, static_cast<int>(std::strlen(gTrnInput.workingText)), nullptr, 0, 0,
                             &result);
    if (rc < 0 || !result) {
      std::printf("error: %d\n", rc);
      status = 1;
      continue;
    }
    char english[1024];
    rc = outAssembleBlock(result, 1, english, sizeof english);
    std::string shown = raw ? std::string(english) : plat::toUtf8(english);
    // The mark shows English that may be incomplete: the assembly failed, the result dropped
    // words, or the walker reports a cut.
    std::printf("%s%s\n", shown.c_str(), rc < 0 || result->wordsDropped || outWalkCut() ? "\t(cut)" : "");
    outFreeResult(result);
  }
  outSetWalker(old);
  trnFreeWork();
  return status;
}
