// What the benchmarks read: the evaluation corpus and the installed
// dictionaries, found beside the source tree unless the environment names
// them ($WELM_EVAL_CORPUS, $WELM_INSTALL).
#pragma once
#include <time.h>

#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <string>
#include <vector>

#include "platform/sjis.h"

namespace benchdata {

// CPU time of the calling thread, in seconds.
inline double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

inline std::string besideSource(const std::string& relative) {
  std::string here = __FILE__;
  return here.substr(0, here.rfind('/')) + "/" + relative;
}

// A private user and runtime folder below root (created as needed), made
// the ones this process and the servers it starts use.
inline void useFolders(const std::string& root) {
  std::string home = root + "/home", run = root + "/run";
  mkdir(home.c_str(), 0700);
  mkdir(run.c_str(), 0700);
  setenv("WELM_HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
}

inline std::string corpusPath() {
  const char* env = std::getenv("WELM_EVAL_CORPUS");
  return env && *env ? env : besideSource("../../shared/eval/ja-corpus.txt");
}

inline std::string installFolder() {
  const char* env = std::getenv("WELM_INSTALL");
  return env && *env ? env : besideSource("../build/install");
}

// The first maxLines lines of the corpus (0: all) as Shift-JIS; empty lines,
// lines that do not convert and lines longer than maxBytes are skipped.
inline std::vector<std::string> readCorpus(int maxLines, std::size_t maxBytes = static_cast<std::size_t>(-1)) {
  std::vector<std::string> v;
  std::ifstream in(corpusPath());
  std::string line, sjis;
  for (int n = 0; (maxLines == 0 || n < maxLines) && std::getline(in, line); ++n) {
    if (line.empty() || !plat::utf8ToSjis(line, sjis).ok || sjis.size() > maxBytes) continue;
    v.push_back(sjis);
  }
  return v;
}

}  // namespace benchdata
