// engcli segkeys: the dictionary keys of a short text, as the server's
// GetSegKeys gives them to the dictionary tools, one key a line. Words come
// from the installed system dictionaries, or from a plain word list with
// --words.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/dic.h"
#include "engine/mor.h"
#include "engine/mor_dic.h"
#include "engine/mor_wordlist.h"
#include "engine/seg.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/sjis.h"
#include "shared.h"

namespace {

// The key buffer of the editor's key extraction.
constexpr int kSegKeysDefaultSize = 8194;

int segUsage() {
  std::fputs("usage: engcli segkeys [--full] [--mode N] [--size BYTES] [--sjis] [--install DIR] [--words LIST] "
             "[TEXT...]\n",
             stderr);
  return 2;
}

}  // namespace

// engcli segkeys [--full] [--mode N] [--size BYTES] [--sjis] [--install DIR] [--words LIST] TEXT...
// (no TEXT: one text a line from stdin). Exit status 1 when a text's keys
// did not all fit or its analysis failed.
int cmdSegKeys(int argc, char** argv) {
  bool raw = false;
  int mode = 0;
  int size = kSegKeysDefaultSize;
  const char* words = std::getenv("WELM_MORPH_WORDS");
  const char* install = nullptr;
  int i = 0;
  for (; i < argc && argv[i][0] == '-' && argv[i][1] == '-'; ++i) {
    if (engcli::endsOptions(argv[i])) {
      ++i;
      break;
    }
    if (std::strcmp(argv[i], "--full") == 0) mode = kSegModeFull;
    else if (std::strcmp(argv[i], "--sjis") == 0) raw = true;
    else if (std::strcmp(argv[i], "--mode") == 0 && i + 1 < argc) mode = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc) size = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--words") == 0 && i + 1 < argc) words = argv[++i];
    else if (std::strcmp(argv[i], "--install") == 0 && i + 1 < argc) install = argv[++i];
    else return segUsage();
  }
  if (size < 0 || size > (1 << 20)) return segUsage();
  if (words && *words) {
    if (morWordListLoadFile(words) < 0) {
      std::fprintf(stderr, "segkeys: cannot read %s\n", words);
      return 1;
    }
    morSetDicHooks(morWordListHooks());
  } else {
    if (!engcli::openDictionaries("segkeys", engcli::installFolder(install), "S")) return 1;
  }
  int status = 0;
  auto run = [&](const std::string& input) {
    const std::string text = raw ? input : engcli::toSjis(input);
    std::vector<char> buffer(static_cast<size_t>(size) + 1, '\0');
    int32_t count = 0;
    int32_t used = size;
    const int r = trnGetSegKeys(mode, text.c_str(), &count, &used, buffer.data());
    for (int at = 0; at < used;) {
      const std::string key(buffer.data() + at);
      std::printf("%s\n", raw ? key.c_str() : plat::toUtf8(key).c_str());
      at += static_cast<int>(key.size()) + 1;
    }
    if (r < 0) {
      std::fprintf(stderr, "segkeys: %d (%d keys, %d bytes written)\n", r, count, used);
      status = 1;
    }
  };
  if (i < argc) {
    for (; i < argc; ++i) run(argv[i]);
  } else {
    char line[4096];
    while (std::fgets(line, sizeof line, stdin)) {
      std::string s = line;
      while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
      if (!s.empty()) run(s);
    }
  }
  return status;
}
