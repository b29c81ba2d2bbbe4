// The data file beside a dictionary's index: an existing file opened in place
// (for reading or update), or a new one written under a working name and
// renamed into place when it is closed, so that a failed build leaves the
// previous file.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace dict {

class DicDataFile {
 public:
  DicDataFile() = default;
  ~DicDataFile() { Abandon(); }
  DicDataFile(const DicDataFile&) = delete;
  DicDataFile& operator=(const DicDataFile&) = delete;

  // 0, or -2000. The name's case need not match an existing file's.
  int OpenExisting(const std::string& path, bool update);
  int Create(const std::string& path);
  bool IsOpen() const { return fp_ != nullptr; }
  std::uint64_t Size() const { return size_; }
  // Whole-count I/O; false when not every byte moved.
  bool ReadAt(std::uint64_t at, void* buf, std::size_t n);
  bool WriteAt(std::uint64_t at, const void* buf, std::size_t n);
  // Writes at the end and flushes; *at receives the offset it went to.
  bool Append(const void* buf, std::size_t n, std::uint64_t* at);
  // Flushes (and with `sync` fsyncs), closes and renames a new file into
  // place: 0, -2004 (flush), -2001 (close), -2015 (rename).
  int Close(bool sync);
  // Closes; a new file is removed.
  void Abandon();

 private:
  std::FILE* fp_ = nullptr;
  std::string path_, work_;
  std::uint64_t size_ = 0;
};

}  // namespace dict
