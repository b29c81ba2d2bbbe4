// What the dictionary tests share: a temporary folder, a record file keyed in
// byte order, and file helpers.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "dict/recfile.h"

namespace dicttest {

class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/dict_test.XXXXXX";
    char* d = mkdtemp(tmpl);
    if (d) path_ = d;
  }
  ~TempDir() {
    if (!path_.empty()) std::system(("rm -rf '" + path_ + "'").c_str());
  }
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Keys compare as unsigned bytes.
class ByteFile : public dict::CRecordFile {
 public:
  int CompareKey(const char* a, const char* b) override {
    return std::strcmp(a, b) < 0 ? -1 : std::strcmp(a, b) > 0 ? 1 : 0;
  }
};

inline std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void writeAll(const std::string& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << data;
}

// Inserts key (with its NUL) after a Find; the Insert result.
inline int put(dict::CRecordFile& f, const std::string& key, int value, int length = 1) {
  f.Find(key.c_str());
  return f.Insert(key.c_str(), static_cast<int>(key.size()) + 1, length, value);
}

// The current record's key.
inline std::string keyOf(dict::CRecordFile& f) {
  char buf[512];
  int n = sizeof buf;
  if (f.GetKey(&n, buf) != 1) return "<none>";
  return std::string(buf);
}

inline int valueOf(dict::CRecordFile& f) {
  int len = 0, off = 0;
  f.GetValue(&len, &off);
  return off;
}

}  // namespace dicttest
