// Files and paths over POSIX. Names are Shift-JIS inside the suite and are
// converted to UTF-8 for every system call.
#include "platform/fs.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/sjis.h"
#include "platform/thread.h"
#include "text_util.h"

namespace plat {

using detail::isSep;
using detail::lastSingle;

// Takes a path already in UTF-8, with "" for the current folder. Syncing the folder is what makes
// a rename inside it last through a crash; syncing the file alone does not cover its name.
bool syncOsFolder(const std::string& osDir) {
  int fd = ::open(osDir.empty() ? "." : osDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

namespace {

bool isAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

void failWith(int err) { setLastError(static_cast<std::uint32_t>(err)); }

bool fsyncDir(const std::string& dir) { return syncOsFolder(toOsPath(dir.empty() ? std::string(".") : dir)); }

// Repeats until all n bytes are out, since one write may take fewer. On failure errno is left for
// the caller to report.
bool writeAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

}  // namespace

// A name that does not convert is passed on byte for byte instead of failing, so the system call
// decides what becomes of it. fromOsPath does the same in the other direction.
std::string toOsPath(std::string_view sjisPath) {
  if (isAscii(sjisPath)) return std::string(sjisPath);
  std::string out;
  if (!sjisToUtf8(sjisPath, out).ok) return std::string(sjisPath);
  return out;
}

std::string fromOsPath(std::string_view osPath) {
  if (isAscii(osPath)) return std::string(osPath);
  std::string out;
  if (!utf8ToSjis(osPath, out).ok) return std::string(osPath);
  return out;
}

std::string pathNative(std::string_view path) {
  std::string out(path);
  // Goes by character, not by byte: the second byte of a double-byte character can be 0x5C too and
  // must stay.
  detail::forEachChar(path, [&](size_t i, size_t len) {
    if (len == 1 && out[i] == '\\') out[i] = '/';
  });
  return out;
}

// An absolute `name` still lands below `dir`: "/etc" and "/x" give "/etc/x". When one part is
// empty the other is returned alone.
std::string pathJoin(std::string_view dir, std::string_view name) {
  std::string n = pathNative(name);
  if (dir.empty()) return n;
  std::string out(dir);
  if (n.empty()) return out;
  // Finds the last single-byte character. Only if that is also the last byte can `dir` end in a
  // separator; otherwise the final byte belongs to a double-byte character.
  size_t last = lastSingle(dir, [](char) { return true; });
  bool endsWithSep = last != std::string_view::npos && last == dir.size() - 1 && isSep(dir[last]);
  if (endsWithSep) out.back() = '/';
  else out += '/';
  size_t skip = 0;
  while (skip < n.size() && n[skip] == '/') ++skip;
  out.append(n, skip);
  return out;
}

// "a/b" gives "a", "/a" gives "/", and a bare "a" gives "", which callers here read as the current
// folder.
std::string pathDir(std::string_view path) {
  size_t p = lastSingle(path, isSep);
  if (p == std::string_view::npos) return "";
  if (p == 0) return std::string(path.substr(0, 1));
  return std::string(path.substr(0, p));
}

std::string pathName(std::string_view path) {
  size_t p = lastSingle(path, isSep);
  if (p == std::string_view::npos) return std::string(path);
  return std::string(path.substr(p + 1));
}

// Finds the spelling on disk of a path given in any case. The exact name wins; otherwise the
// parent is resolved the same way, part by part, and its entries are compared. nullopt when any
// part has no match.
std::optional<std::string> resolveCase(const std::string& path) {
  if (path.empty()) return std::nullopt;
  struct stat st;
  // lstat, so a symbolic link counts as present even when its target is gone.
  if (::lstat(toOsPath(path).c_str(), &st) == 0) return path;
  std::string dir = pathDir(path);
  std::string name = pathName(path);
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  std::string realDir;
  if (!dir.empty()) {
    auto d = resolveCase(dir);
    if (!d) return std::nullopt;
    realDir = *d;
  }
  // listDir sorts by byte value, so the choice between several matches is stable: for "ab", an
  // entry "AB" is taken before "Ab".
  for (const std::string& entry : listDir(realDir.empty() ? std::string(".") : realDir)) {
    if (detail::equalsCaseBlind(entry, name)) return realDir.empty() ? entry : pathJoin(realDir, entry);
  }
  return std::nullopt;
}

// True for folders and dangling links as well; isRegularFile and isDirectory follow the link and
// test the type.
bool fileExists(const std::string& path) { return resolveCase(path).has_value(); }

bool isRegularFile(const std::string& path) {
  auto p = resolveCase(path);
  struct stat st;
  return p && ::stat(toOsPath(*p).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isDirectory(const std::string& path) {
  auto p = resolveCase(path);
  struct stat st;
  return p && ::stat(toOsPath(*p).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Creates each missing folder along the path. `mode` applies only to folders made here and is
// reduced by the umask.
bool makeDirs(const std::string& path, unsigned mode) {
  if (path.empty()) return false;
  std::string os = toOsPath(pathNative(path));
  // Each i that ends a part yields a prefix: "/a/b" makes "/a" at i = 2 and "/a/b" at i = 4. The
  // second test skips doubled and trailing slashes.
  for (size_t i = 1; i <= os.size(); ++i) {
    if (i != os.size() && os[i] != '/') continue;
    if (os[i - 1] == '/') continue;
    std::string part = os.substr(0, i);
    if (::mkdir(part.c_str(), mode) != 0 && errno != EEXIST) {
      failWith(errno);
      return false;
    }
  }
  struct stat st;
  // EEXIST was accepted above without asking what exists; a plain file in the place of the last
  // folder is caught here.
  if (::stat(os.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    failWith(ENOTDIR);
    return false;
  }
  return true;
}

// Removes a link itself, not its target. Folders are not removed by this call.
bool removeFile(const std::string& path) {
  auto p = resolveCase(path);
  if (!p) {
    failWith(ENOENT);
    return false;
  }
  if (::unlink(toOsPath(*p).c_str()) != 0) {
    failWith(errno);
    return false;
  }
  return true;
}

// Only the source is matched without regard to case. `to` is used as spelled, so a rename can
// change just the case of a name; an existing file of exactly that name is replaced.
bool renameFile(const std::string& from, const std::string& to) {
  auto p = resolveCase(from);
  if (!p) {
    failWith(ENOENT);
    return false;
  }
  if (::rename(toOsPath(*p).c_str(), toOsPath(to).c_str()) != 0) {
    failWith(errno);
    return false;
  }
  return true;
}

std::optional<std::uint64_t> fileSize(const std::string& path) {
  auto p = resolveCase(path);
  struct stat st;
  if (!p || ::stat(toOsPath(*p).c_str(), &st) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

// An empty result means an empty folder or a failure; only a failure sets the last error.
std::vector<std::string> listDir(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = ::opendir(toOsPath(dir.empty() ? std::string(".") : dir).c_str());
  if (!d) {
    failWith(errno);
    return names;
  }
  while (struct dirent* e = ::readdir(d)) {
    std::string_view n(e->d_name);
    if (n == "." || n == "..") continue;
    names.push_back(fromOsPath(n));
  }
  ::closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

// The name stays in the target's folder, so the later rename does not cross file systems. Pid and
// counter keep processes and threads apart. removeStaleTemps parses this form, so the two must
// change together.
std::string tempNameFor(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  return path + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter.fetch_add(1));
}

void removeStaleTemps(const std::string& path) {
  const std::string dir = pathDir(path), prefix = pathName(path) + ".tmp.";
  for (const std::string& name : listDir(dir.empty() ? "." : dir)) {
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    // "<pid>.<n>" and nothing else.
    const char* p = name.c_str() + prefix.size();
    char* end = nullptr;
    long pid = std::strtol(p, &end, 10);
    // Our own pid is skipped because another thread may be writing that file now.
    if (end == p || *end != '.' || pid <= 0 || pid == ::getpid()) continue;
    const char* n = end + 1;
    if (!*n || std::strspn(n, "0123456789") != std::strlen(n)) continue;
    // Alive (or not ours to ask about): its writer may still be at work.
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    ::unlink(toOsPath(dir.empty() ? name : dir + "/" + name).c_str());
  }
}

// Has no size bound, unlike readFileWithin. A read error discards what was read so far.
std::optional<std::string> readFile(const std::string& path) {
  File f;
  if (!f.open(path, File::Read)) return std::nullopt;
  std::string data;
  char buf[65536];
  for (;;) {
    long n = f.read(buf, sizeof buf);
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    data.append(buf, static_cast<size_t>(n));
  }
  return data;
}

// `limit` is inclusive. `why`, when given, is set only on refusal and is worded to follow the
// file's name in a message.
std::optional<std::string> readFileWithin(const std::string& path, std::uint64_t limit, std::string* why) {
  auto refuse = [&](const std::string& reason) -> std::optional<std::string> {
    if (why) *why = reason;
    return std::nullopt;
  };
  // Checked before opening: opening a FIFO would wait for a writer.
  if (!fileExists(path)) return refuse("cannot be opened");
  if (!isRegularFile(path)) return refuse("is not a regular file");
  File f;
  struct stat st {};
  if (!f.open(path, File::Read) || ::fstat(f.fd(), &st) != 0) return refuse("cannot be opened");
  // Asked again of the open descriptor, since the path may have come to name something else after
  // the first check.
  if (!S_ISREG(st.st_mode)) return refuse("is not a regular file");
  if (static_cast<std::uint64_t>(st.st_size) > limit) return refuse("is larger than " + std::to_string(limit) + " bytes");
  std::string data;
  char buf[65536];
  for (;;) {
    long n = f.read(buf, sizeof buf);
    if (n < 0) return refuse("cannot be read");
    if (n == 0) break;
    // A file that grows while it is read is held to the same bound.
    if (data.size() + static_cast<size_t>(n) > limit) return refuse("is larger than " + std::to_string(limit) + " bytes");
    data.append(buf, static_cast<size_t>(n));
  }
  return data;
}

// Readers see either the old content or the new, never a mixture, because the data is completed in
// a temporary file that then takes the name.
bool writeFileAtomic(const std::string& path, std::string_view data, unsigned mode) {
  // Keeps the spelling on disk, so that writing "a.txt" replaces an existing "A.TXT" instead of
  // adding a second file.
  std::string target = resolveCase(path).value_or(path);
  removeStaleTemps(target);
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::string tmp = tempNameFor(target);
    std::string osTmp = toOsPath(tmp);
    int fd = ::open(osTmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
      if (errno == EEXIST) continue;   // a leftover of an earlier run of our pid
      failWith(errno);
      return false;
    }
    // fchmod is needed because the umask cut the mode given to open. The data is synced before the
    // rename, or a crash could leave the final name on incomplete content.
    bool ok = ::fchmod(fd, mode) == 0 && writeAll(fd, data.data(), data.size()) && ::fsync(fd) == 0;
    // Saved now, as close and unlink may overwrite errno before it is reported.
    int err = errno;
    if (::close(fd) != 0 && ok) {
      ok = false;
      err = errno;
    }
    if (ok && ::rename(osTmp.c_str(), toOsPath(target).c_str()) != 0) {
      ok = false;
      err = errno;
    }
    if (!ok) {
      ::unlink(osTmp.c_str());
      failWith(err);
      return false;
    }
    // The result is not used: the new content is already in place under its name.
    fsyncDir(pathDir(target));
    return true;
  }
  failWith(EEXIST);
  return false;
}

// ---- File ----

File::~File() { close(); }

// The source gives up its descriptor, so just one File closes it.
File::File(File&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }

File& File::operator=(File&& o) noexcept {
  if (this != &o) {
    close();
    fd_ = o.fd_;
    o.fd_ = -1;
  }
  return *this;
}

// Any file already open is closed first, even if the new open then fails. Create and OpenOrCreate
// reuse an existing file under its spelling on disk and otherwise create `path` as given.
bool File::open(const std::string& path, Mode mode) {
  close();
  auto existing = resolveCase(path);
  int flags = O_CLOEXEC;
  switch (mode) {
    case Read: flags |= O_RDONLY; break;
    case ReadWrite: flags |= O_RDWR; break;
    case Create: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    case OpenOrCreate: flags |= O_RDWR | O_CREAT; break;
  }
  if (!existing && (mode == Read || mode == ReadWrite)) {
    failWith(ENOENT);
    return false;
  }
  std::string target = existing.value_or(path);
  do {
    fd_ = ::open(toOsPath(target).c_str(), flags, 0644);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) {
    failWith(errno);
    return false;
  }
  return true;
}

void File::close() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

// Reads exactly n bytes or fails, without moving the position that read and write use. Reaching
// the end early also returns false, but sets no last error; `buf` may then be partly filled.
bool File::readAt(std::uint64_t off, void* buf, size_t n) const {
  char* p = static_cast<char*>(buf);
  while (n > 0) {
    ssize_t r = ::pread(fd_, p, n, static_cast<off_t>(off));
    if (r < 0) {
      if (errno == EINTR) continue;
      failWith(errno);
      return false;
    }
    if (r == 0) return false;
    p += r;
    off += static_cast<std::uint64_t>(r);
    n -= static_cast<size_t>(r);
  }
  return true;
}

// Leaves the file position alone, like readAt. Writing beyond the end extends the file.
bool File::writeAt(std::uint64_t off, const void* buf, size_t n) {
  const char* p = static_cast<const char*>(buf);
  while (n > 0) {
    ssize_t w = ::pwrite(fd_, p, n, static_cast<off_t>(off));
    if (w < 0) {
      if (errno == EINTR) continue;
      failWith(errno);
      return false;
    }
    p += w;
    off += static_cast<std::uint64_t>(w);
    n -= static_cast<size_t>(w);
  }
  return true;
}

// May return fewer bytes than asked for; 0 means the end of the file and -1 an error, so callers
// loop until 0.
long File::read(void* buf, size_t n) {
  for (;;) {
    ssize_t r = ::read(fd_, buf, n);
    if (r >= 0) return static_cast<long>(r);
    if (errno != EINTR) {
      failWith(errno);
      return -1;
    }
  }
}

bool File::write(const void* buf, size_t n) {
  if (!writeAll(fd_, static_cast<const char*>(buf), n)) {
    failWith(errno);
    return false;
  }
  return true;
}

bool File::seek(std::uint64_t off) { return ::lseek(fd_, static_cast<off_t>(off), SEEK_SET) >= 0; }

std::optional<std::uint64_t> File::size() const {
  struct stat st;
  if (::fstat(fd_, &st) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

// Can also lengthen the file, filling with zero bytes. The file position does not move.
bool File::truncate(std::uint64_t size) { return ::ftruncate(fd_, static_cast<off_t>(size)) == 0; }

bool File::sync() { return ::fsync(fd_) == 0; }

}  // namespace plat
