// A dictionary's data file (see datafile.h).
#include "dict/datafile.h"

#include <sys/stat.h>
#include <unistd.h>

#include "common/error_codes.h"
#include "platform/fs.h"

namespace dict {

// Reads and writes a random-access file whose end is tracked in size_, so appending needs no
// search for it. An existing file is changed in place, while a new one is built under a temporary
// name and takes its real name in Close, once flush, optional sync and close have succeeded.
// Opening or creating first abandons whatever was open, which deletes an unfinished new file.
int DicDataFile::OpenExisting(const std::string& path, bool update) {
  Abandon();
  std::string p = path;
  if (auto found = plat::resolveCase(p)) p = *found;
  path_ = plat::toOsPath(p);
  fp_ = std::fopen(path_.c_str(), update ? "r+b" : "rb");
  if (!fp_) return common::kErrFileOpen;
  struct stat st {};
  size_ = fstat(fileno(fp_), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
  return 0;
}

int DicDataFile::Create(const std::string& path) {
  Abandon();
  path_ = plat::toOsPath(path);
  work_ = plat::tempNameFor(path_);
  fp_ = std::fopen(work_.c_str(), "w+b");
  if (!fp_) {
    work_.clear();
    return common::kErrFileOpen;
  }
  size_ = 0;
  return 0;
}

bool DicDataFile::ReadAt(std::uint64_t at, void* buf, std::size_t n) {
  // The seek before each transfer also lets reads and writes alternate on one stream, as C
  // requires in update mode.
  return fp_ && fseeko(fp_, static_cast<off_t>(at), SEEK_SET) == 0 && std::fread(buf, 1, n, fp_) == n;
}

bool DicDataFile::WriteAt(std::uint64_t at, const void* buf, std::size_t n) {
  if (!fp_ || fseeko(fp_, static_cast<off_t>(at), SEEK_SET) != 0 || std::fwrite(buf, 1, n, fp_) != n) return false;
  if (at + n > size_) size_ = at + n;
  return true;
}

bool DicDataFile::Append(const void* buf, std::size_t n, std::uint64_t* at) {
  *at = size_;
  return WriteAt(size_, buf, n) && std::fflush(fp_) == 0;
}

int DicDataFile::Close(bool sync) {
  if (!fp_) return 0;
  int r = 0;
  if (std::fflush(fp_) != 0 || (sync && fsync(fileno(fp_)) != 0)) r = common::kErrFileWrite;
  if (std::fclose(fp_) != 0 && r == 0) r = common::kErrFileClose;
  fp_ = nullptr;
  if (!work_.empty()) {
    // Renaming last keeps the old contents of path_ until the new file is complete.
    if (r == 0 && std::rename(work_.c_str(), path_.c_str()) != 0) r = common::kErrFileRename;
    if (r != 0) ::unlink(work_.c_str());
    work_.clear();
  }
  return r;
}

void DicDataFile::Abandon() {
  if (fp_) std::fclose(fp_);
  fp_ = nullptr;
  if (!work_.empty()) ::unlink(work_.c_str());
  work_.clear();
}

}  // namespace dict
