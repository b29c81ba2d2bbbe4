// dictcli: the look-up service of the dictionary tools from the command line.
//   dictcli [--install DIR] ej WORD [next|prev ...]   English-Japanese look-up (then steps)
//   dictcli [--install DIR] je WORD [next|prev ...]   Japanese-English look-up
//   dictcli [--install DIR] info                      the open reference dictionaries
//   dictcli [--install DIR] ex KEYLIST                example search (/key/key/)
//   dictcli [--install DIR] ex-ja TEXT | ex-en TEXT   example search by a sentence's keys
//   dictcli [--install DIR] keys MODE TEXT            the search keys of a text (mode 1, 2: engine; 3, 4: English)
// Texts are UTF-8 on the command line and on output. Japanese keys come from
// the engine in-process, as the server's GetSegKeys gives them.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dict/lookup.h"
#include "engine/seg.h"
#include "platform/sjis.h"
#include "shared.h"

namespace {

const char* const kUsage =
    "usage: dictcli [--install DIR] ej|je WORD [next|prev ...]\n"
    "       dictcli [--install DIR] info\n"
    "       dictcli [--install DIR] ex KEYLIST | ex-ja TEXT | ex-en TEXT\n"
    "       dictcli [--install DIR] keys MODE TEXT\n";

// The engine's segment keys in this process.
class EngineServices : public dict::CDicServices {
 public:
  explicit EngineServices(std::string folder) : folder_(std::move(folder)) {}
  int GetSegKeys(int mode, const char* text, std::int32_t* count, std::int32_t* length, char* buffer) override {
    if (!opened_) {
      if (!engcli::openDictionaries("dictcli", folder_, "S")) return -4010;
      opened_ = true;
    }
    return trnGetSegKeys(mode, text, count, length, buffer);
  }
  void MessageBoxInfo(const std::string& text) override { std::fprintf(stderr, "%s\n", plat::toUtf8(text).c_str()); }

 private:
  std::string folder_;
  bool opened_ = false;
};

void print(const dict::CDicLineList& list) {
  for (int i = 1; i <= list.GetLineCount(); ++i) std::printf("%s\n", plat::toUtf8(list.GetLine(i).text).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const char* install = nullptr;
  int i = 1;
  if (i + 1 < argc && std::strcmp(argv[i], "--install") == 0) {
    install = argv[i + 1];
    i += 2;
  }
  if (i >= argc) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::string folder = engcli::installFolder(install);
  EngineServices services(folder);
  dict::CDicLookup lookup(&services);
  int open = lookup.OpenFolders(folder, folder);
  std::string cmd = argv[i++];
  std::vector<std::string> args;
  for (; i < argc; ++i) args.push_back(engcli::toSjis(argv[i]));
  int r = 0;
  if (cmd == "ej" || cmd == "je") {
    if (args.empty()) {
      std::fputs(kUsage, stderr);
      return 2;
    }
    r = lookup.Query(cmd == "ej" ? dict::kQueryEJ : dict::kQueryJE, args[0].c_str());
    print(lookup.ReferenceList());
    for (std::size_t a = 1; a < args.size(); ++a) {
      r = args[a] == "next" ? lookup.NextWord() : lookup.PrevWord();
      std::printf("-- %s\n", args[a].c_str());
      print(lookup.ReferenceList());
    }
  } else if (cmd == "info") {
    r = lookup.Query(dict::kQueryEJ, ":?");
    print(lookup.ReferenceList());
  } else if (cmd == "ex" || cmd == "ex-ja" || cmd == "ex-en") {
    if (args.empty()) {
      std::fputs(kUsage, stderr);
      return 2;
    }
    std::string keys = args[0];
    if (cmd != "ex") lookup.Examples().ExtractKeys(cmd == "ex-ja" ? 2 : 4, keys, args[0].c_str(), '/');
    r = lookup.Query(dict::kQueryExamples, keys.c_str());
    dict::CDicLineList& list = lookup.ExampleList();
    for (int p = 2; p <= list.GetPageCount(); ++p) list.GetPageLength(p);
    print(list);
  } else if (cmd == "keys") {
    if (args.size() < 2) {
      std::fputs(kUsage, stderr);
      return 2;
    }
    std::string out;
    r = lookup.Examples().ExtractKeys(std::atoi(args[0].c_str()), out, args[1].c_str(), '/');
    std::printf("%s\n", plat::toUtf8(out).c_str());
  } else {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (open != 0) std::fprintf(stderr, "dictcli: the look-up service opened with %d (status %#x)\n", open, lookup.GetStatus());
  return r < 0 ? 1 : 0;
}
