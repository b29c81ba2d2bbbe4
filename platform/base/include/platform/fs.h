// Files and paths. Paths use '/'; pathJoin stands where the suite joins with '\'.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

std::string pathJoin(std::string_view dir, std::string_view name);
std::string pathDir(std::string_view path);    // "" when there is no folder part
std::string pathName(std::string_view path);   // after the last '/' or '\'
// `path` with every '\' separator turned into '/' (trail bytes of double-byte
// characters are left alone), for paths built the Windows way.
std::string pathNative(std::string_view path);

// Names at the OS boundary: Shift-JIS inside the suite, UTF-8 on disk. A name
// that does not convert (not valid in the source encoding) passes unchanged.
std::string toOsPath(std::string_view sjisPath);
std::string fromOsPath(std::string_view osPath);

// The path of an existing file: `path` itself when it exists, else the one
// entry of its folder whose name matches case-blind (Windows names are
// case-blind). nullopt when neither exists.
std::optional<std::string> resolveCase(const std::string& path);

bool fileExists(const std::string& path);       // after case resolution
bool isRegularFile(const std::string& path);
bool isDirectory(const std::string& path);
bool makeDirs(const std::string& path, unsigned mode = 0755);
bool removeFile(const std::string& path);
bool renameFile(const std::string& from, const std::string& to);
std::optional<std::uint64_t> fileSize(const std::string& path);

// Entry names of a folder (no "." or ".."), in byte order of their names.
std::vector<std::string> listDir(const std::string& dir);

// A fresh name next to `path` for a temporary file ("<path>.tmp.<pid>.<n>").
std::string tempNameFor(const std::string& path);
// Removes the temporary files of `path` that writers killed part-way left
// behind: those whose process is gone. Every atomic writer calls it first.
void removeStaleTemps(const std::string& path);

std::optional<std::string> readFile(const std::string& path);
// A whole file from outside, bounded: only a regular file of at most `limit`
// bytes is read. Anything else (a device such as /dev/zero, a FIFO, a folder,
// a larger file) gives nullopt, with the reason in *why when given.
std::optional<std::string> readFileWithin(const std::string& path, std::uint64_t limit, std::string* why = nullptr);
// Flushes a folder's entries to disk after a file was renamed into it. The
// name is as on disk (no conversion); "" is the current folder. False when the
// folder cannot be opened or synced.
bool syncOsFolder(const std::string& osDir);

// Replace `path` atomically: write a temporary file, fsync, rename, fsync folder.
bool writeFileAtomic(const std::string& path, std::string_view data, unsigned mode = 0644);

// An open file, closed when destroyed. Opening resolves case for existing files.
class File {
 public:
  enum Mode { Read, ReadWrite, Create /* read-write, truncate or create */, OpenOrCreate };
  File() = default;
  ~File();
  File(File&& o) noexcept;
  File& operator=(File&& o) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  bool open(const std::string& path, Mode mode);
  void close();
  bool isOpen() const { return fd_ >= 0; }
  int fd() const { return fd_; }

  // Whole-count I/O: false unless every byte moved.
  bool readAt(std::uint64_t off, void* buf, size_t n) const;
  bool writeAt(std::uint64_t off, const void* buf, size_t n);
  // Short reads allowed; returns bytes read or -1.
  long read(void* buf, size_t n);
  bool write(const void* buf, size_t n);
  bool seek(std::uint64_t off);
  std::optional<std::uint64_t> size() const;
  bool truncate(std::uint64_t size);
  bool sync();

 private:
  int fd_ = -1;
};

}  // namespace plat
