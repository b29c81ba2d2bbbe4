// welmrc: compiles resource scripts into a C++ source.
//   welmrc [-a] -o OUT.cpp -s SYMBOL SCRIPT...
// With -a the scripts may also hold menus, accelerators, dialogs, tool bars
// and PNG images, and the source registers everything with the class library.
// Errors go to the standard error stream as FILE:LINE: message; the output
// is written only when every script reads cleanly.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/fs.h"
#include "welmrc/resources.h"
#include "welmrc/script.h"

int main(int argc, char** argv) {
  std::string out, symbol;
  std::vector<std::string> inputs;
  bool afx = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "-a") {
      afx = true;
    } else if ((a == "-o" || a == "-s") && i + 1 < argc) {
      (a == "-o" ? out : symbol) = argv[++i];
    } else {
      inputs.push_back(a);
    }
  }
  if (out.empty() || symbol.empty() || inputs.empty()) {
    std::fprintf(stderr, "usage: welmrc [-a] -o OUT.cpp -s SYMBOL SCRIPT...\n");
    return 2;
  }
  std::vector<welmrc::ScriptString> strings;
  welmrc::Resources res;
  for (const std::string& file : inputs) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "%s: cannot read\n", file.c_str());
      return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string err = welmrc::readScript(text.str(), file, &strings, afx ? &res : nullptr);
    if (err.empty() && afx) err = welmrc::finishResources(res, file);
    if (!err.empty()) {
      std::fprintf(stderr, "%s\n", err.c_str());
      return 1;
    }
  }
  if (std::string err = welmrc::finishStrings(&strings); !err.empty()) {
    std::fprintf(stderr, "%s\n", err.c_str());
    return 1;
  }
  // Written atomically, so a failed write never leaves a half source.
  std::string source = welmrc::generateSource(strings, symbol);
  if (afx) source += welmrc::generateAfxSource(strings, res);
  if (!plat::writeFileAtomic(out, source)) {
    std::fprintf(stderr, "%s: cannot write\n", out.c_str());
    return 1;
  }
  return 0;
}
