// Helpers shared by the text library's tests.
#pragma once
#include <iconv.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace textlib_test {

// Converts with glibc iconv; ok is false on an invalid sequence.
inline std::string Iconv(const std::string& in, const char* from, const char* to, bool* ok = nullptr) {
  iconv_t cd = iconv_open(to, from);
  std::string out;
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    if (ok) *ok = false;
    return out;
  }
  // The input is copied because iconv takes a non-const pointer and moves it forward.
  std::string src = in;
  char* ip = src.data();
  size_t il = src.size();
  std::string buf(in.size() * 4 + 16, '\0');
  char* op = buf.data();
  size_t ol = buf.size();
  size_t r = iconv(cd, &ip, &il, &op, &ol);
  // Runs only after a successful conversion, since its own result would otherwise hide the first
  // call's error.
  if (r != static_cast<size_t>(-1)) r = iconv(cd, nullptr, nullptr, &op, &ol);  // shift back for JIS
  iconv_close(cd);
  if (ok) *ok = r != static_cast<size_t>(-1);
  // What iconv left unused in ol is cut off, so 3 input bytes start with a 28-byte buffer and keep
  // only what was written. After an error the part converted so far is returned.
  buf.resize(buf.size() - ol);
  return buf;
}

// A temporary folder removed with the object.
class TempDir {
 public:
  TempDir() {
    // A writable array is needed because mkdtemp replaces the X characters in place.
    char name[] = "/tmp/textlib-test-XXXXXX";
    path_ = mkdtemp(name) ? name : "/tmp";
  }
  ~TempDir() {
    // With an error code, a failed removal is ignored instead of throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string File(const std::string& name, const std::string& content) const {
    std::string p = path_ + "/" + name;
    std::FILE* f = std::fopen(p.c_str(), "wb");
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
    return p;
  }
  std::string Path(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

inline std::string ReadFile(const std::string& p) {
  std::string s;
  std::FILE* f = std::fopen(p.c_str(), "rb");
  // A file that cannot be opened reads as empty, the same as an empty file.
  if (!f) return s;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  std::fclose(f);
  return s;
}

}  // namespace textlib_test
