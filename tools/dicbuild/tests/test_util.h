// Helpers shared by the dictionary build tests.
#pragma once
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "dicbuild/textconv.h"

namespace dicbuild::test {

inline std::string sourceDir() {
  const char* d = std::getenv("WELM_SOURCE_DIR");
  return d ? d : WELM_TEST_SOURCE_DIR;
}
inline std::string binDir() {
  const char* d = std::getenv("WELM_TEST_BIN");
  return d ? d : "";
}
inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
inline void writeFile(const std::string& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary);
  out << data;
}
// Shift-JIS of a UTF-8 literal written in a test (narrow literals already are
// Shift-JIS; this is for text built at run time).
inline std::string S(const std::string& utf8) {
  std::string out;
  utf8ToSjis(utf8, out);
  return out;
}

}  // namespace dicbuild::test
