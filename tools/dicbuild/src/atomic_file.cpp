/*
 * Replaces files by writing the new bytes to a temporary name, syncing them and renaming over the
 * target, so a reader finds old or new contents, not half a file. A group is written out in full
 * before its first rename. StagedFiles only renames part files, and its destructor removes those
 * left uncommitted.
 */
#include "dicbuild/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace dicbuild {
namespace {

// Staying in the target's folder keeps the rename within one file system; the process id keeps
// concurrent builds apart.
std::string tempName(const std::string& path) { return path + ".tmp." + std::to_string(getpid()); }

bool writeTemp(const std::string& tmp, const std::string& data, std::string& err) {
  int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    err = tmp + ": " + std::strerror(errno);
    return false;
  }
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = tmp + ": " + std::strerror(errno);
      close(fd);
      unlink(tmp.c_str());
      return false;
    }
    // A write may take fewer bytes than asked: 4 of 10 leaves 6 to send from offset 4.
    done += static_cast<size_t>(n);
  }
  if (fsync(fd) != 0 || close(fd) != 0) {
    err = tmp + ": " + std::strerror(errno);
    unlink(tmp.c_str());
    return false;
  }
  return true;
}

}  // namespace

bool writeFileAtomic(const std::string& path, const std::string& data, std::string& err) {
  return writeFilesAtomic({{path, data}}, err);
}

bool writeFilesAtomic(const std::vector<std::pair<std::string, std::string>>& files, std::string& err) {
  std::vector<std::string> written;
  for (const auto& [path, data] : files) {
    std::string tmp = tempName(path);
    if (!writeTemp(tmp, data, err)) {
      for (const std::string& t : written) unlink(t.c_str());
      return false;
    }
    written.push_back(tmp);
  }
  for (size_t i = 0; i < files.size(); ++i) {
    if (std::rename(written[i].c_str(), files[i].first.c_str()) != 0) {
      err = files[i].first + ": " + std::strerror(errno);
      // Temporaries before i already became targets: failing at i = 1 of three removes 1 and 2.
      for (size_t j = i; j < written.size(); ++j) unlink(written[j].c_str());
      return false;
    }
  }
  return true;
}

StagedFiles::~StagedFiles() {
  for (const auto& f : files) unlink(f.first.c_str());
}

bool StagedFiles::commit(std::string& err) {
  for (const auto& [part, final] : files)
    if (std::rename(part.c_str(), final.c_str()) != 0) {
      err = final + ": cannot be renamed into place";
      return false;
    }
  // Emptied so that the destructor unlinks nothing.
  files.clear();
  return true;
}

}  // namespace dicbuild
