// What the engcli tests share: a private temporary folder, running engcli
// and reading what it prints, and an installation folder compiled from the
// base vocabulary with the dictionary tool built beside engcli.
#pragma once
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace engclitest {

inline std::string u8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

inline void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}
inline std::string readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// A new folder under the temporary directory ("" when none could be made).
inline std::string makeTempDir(const std::string& prefix) {
  std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back(0);
  return mkdtemp(buf.data()) ? std::string(buf.data()) : std::string();
}

struct Ran {
  int status;       // the exit status, -1 when it did not run or exit
  std::string out;  // what it printed on standard output
  std::string err;  // and on standard error
};

// Runs exe with args, each in single quotes (none of the tests' contains one).
inline Ran runProgram(const std::string& exe, const std::vector<std::string>& args) {
  std::string errFile = (std::filesystem::temp_directory_path() / "engcli-err-XXXXXX").string();
  int fd = mkstemp(errFile.data());
  if (fd >= 0) close(fd);
  std::string cmd = "'" + exe + "'";
  for (const std::string& a : args) cmd += " '" + a + "'";
  cmd += fd >= 0 ? " 2>'" + errFile + "'" : " 2>/dev/null";
  Ran r{-1, "", ""};
  FILE* p = popen(cmd.c_str(), "r");
  if (p) {
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, p)) > 0) r.out.append(chunk, n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
  if (fd >= 0) {
    r.err = readFile(errFile);
    std::remove(errFile.c_str());
  }
  return r;
}

// The lines of a text, each without its '\n' (a last line without one is
// left out).
inline std::vector<std::string> splitLines(const std::string& out) {
  std::vector<std::string> v;
  std::size_t from = 0;
  for (std::size_t nl; (nl = out.find('\n', from)) != std::string::npos; from = nl + 1)
    v.push_back(out.substr(from, nl - from));
  return v;
}

// The dictionary tool beside engcli ("" when it was not built).
inline std::string dictionaryTool() {
  const char* bin = std::getenv("WELM_TEST_BIN");
  std::string tool = std::string(bin ? bin : ".") + "/dicbuild";
  return std::filesystem::exists(tool) ? tool : std::string();
}

// An installation folder: viruz2 compiled from data/base.src, an empty
// jesys and an empty word-form dictionary (regular forms only); `dir` holds
// the empty source.
inline void makeBaseInstall(const std::string& tool, const std::string& dir, const std::string& install) {
  const char* src = std::getenv("WELM_SOURCE_DIR");
  ASSERT_NE(src, nullptr);
  std::filesystem::create_directories(install + "/sys");
  writeFile(dir + "/empty.src", "");
  std::string cmd = "'" + tool + "' compile '" + src + "/data/base.src' '" + install + "/sys/viruz2' >/dev/null && '" +
                    tool + "' compile '" + dir + "/empty.src' '" + install + "/sys/jesys' >/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::string idx(16, '\0');
  idx.replace(4, 4, "~~~~");
  writeFile(install + "/sys/gendic.idx", idx);
  writeFile(install + "/sys/gendic.dic", std::string(1024, '\0'));
}

}  // namespace engclitest
