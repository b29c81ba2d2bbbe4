// Time, the parked worker, named mutexes and the last-error value.
#include "platform/thread.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/debuglog.h"
#include "platform/fs.h"
#include "platform/paths.h"

namespace plat {

namespace {
// One value for the whole process, not one per thread: a code stored by any thread replaces the
// last one for all of them.
std::atomic<std::uint32_t> gLastError{0};
}

void setLastError(std::uint32_t code) { gLastError.store(code); }
std::uint32_t lastError() { return gLastError.load(); }

std::uint32_t tickCount() {
  struct timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  std::uint64_t ms = static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
  // The cast keeps the low 32 bits, so the count wraps to 0 after 2^32 ms, about 49.7 days. An
  // unsigned difference of two ticks still comes out right across one wrap.
  return static_cast<std::uint32_t>(ms);
}

void sleepMs(unsigned ms) {
  struct timespec ts;
  ts.tv_sec = ms / 1000;
  // tv_nsec must stay below one second, hence the split: 1500 ms gives 1 s and 500000000 ns.
  ts.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
  // An interrupted nanosleep writes the time left back into ts, so the retry sleeps only the
  // remainder.
  while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

// ---- ParkedWorker ----

ParkedWorker::ParkedWorker(std::function<void()> body) : body_(std::move(body)) {
  // Started in the body, once every member is initialised, because loop() uses the mutex and flags
  // at once.
  t_ = std::thread(&ParkedWorker::loop, this);
}

ParkedWorker::~ParkedWorker() {
  {
    std::lock_guard<std::mutex> lk(m_);
    quit_ = true;
  }
  cv_.notify_all();
  if (t_.joinable()) t_.join();
}

bool ParkedWorker::resume() {
  {
    std::lock_guard<std::mutex> lk(m_);
    // False while the body runs, while a run is already pending, or after quit_; requests are not
    // queued.
    if (!parked_.load() || go_ || quit_) return false;
    go_ = true;
    // Cleared here rather than in loop(), so a waitParked() right after resume() cannot mistake
    // the old parked state for a finished run.
    parked_.store(false);
  }
  cv_.notify_all();
  return true;
}

bool ParkedWorker::waitParked(int timeoutMs) {
  std::unique_lock<std::mutex> lk(m_);
  auto done = [this] { return parked_.load(); };
  if (timeoutMs < 0) {
    cv_.wait(lk, done);
    return true;
  }
  return cv_.wait_for(lk, std::chrono::milliseconds(timeoutMs), done);
}

void ParkedWorker::loop() {
  std::unique_lock<std::mutex> lk(m_);
  for (;;) {
    cv_.wait(lk, [this] { return go_ || quit_; });
    // A run asked for before the destructor still happens.
    if (!go_) break;
    go_ = false;
    // The body runs unlocked, so resume() can refuse and a timed waitParked() can expire in the
    // meantime.
    lk.unlock();
    try {
      if (body_) body_();
    } catch (...) {
      // An exception leaving the thread function would end the process; caught here, the worker
      // parks again as after a normal run.
      debugLog("ParkedWorker: the body ended with an exception");
    }
    lk.lock();
    parked_.store(true);
    cv_.notify_all();
  }
}

// ---- NamedMutex ----

namespace {

// A file name for any mutex name: letters, digits, '-', '_' and inner '.'
// stay, every other byte becomes %HH. Long names end in a hash instead.
std::string escapeMutexName(const std::string& name) {
  // "a/b" becomes "a%2Fb" and ".." becomes "%2E.", so no name can leave the folder.
  std::string out;
  static const char hex[] = "0123456789ABCDEF";
  for (size_t i = 0; i < name.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                c == '_' || (c == '.' && i > 0);
    if (keep) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  // A lone '%' cannot clash with another name, since an escaped byte always has two hex digits
  // after it.
  if (out.empty()) out.push_back('%');
  if (out.size() > 200) {
    std::uint64_t h = 1469598103934665603ull;   // FNV-1a over the whole name
    for (unsigned char c : name) h = (h ^ c) * 1099511628211ull;
    char tail[20];
    std::snprintf(tail, sizeof tail, "#%016llx", static_cast<unsigned long long>(h));
    // 180 characters plus '#' and 16 digits make 197.
    out = out.substr(0, 180) + tail;
  }
  return out;
}

}  // namespace

std::string namedMutexPath(const std::string& name) {
  std::string rt = runtimeDir();
  if (rt.empty()) return "";
  return pathJoin(pathJoin(rt, "mutex"), escapeMutexName(name));
}

NamedMutex::NamedMutex(const std::string& name) {
  std::string path = namedMutexPath(name);
  if (path.empty() || !makeDirs(pathDir(path), 0700)) {
    failed_ = true;
    debugLog("NamedMutex %s: no runtime folder", name.c_str());
    return;
  }
  // flock belongs to the open file, so a second NamedMutex conflicts even within one process.
  // O_CLOEXEC keeps an exec'd program from holding the lock on.
  int fd = ::open(toOsPath(path).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    setLastError(static_cast<std::uint32_t>(errno));
    failed_ = true;
    return;
  }
  int r;
  do {
    r = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  if (r == 0) {
    fd_ = fd;
    owned_ = true;
    return;
  }
  // EWOULDBLOCK means another holder has the lock, which is not recorded as a failure.
  if (errno != EWOULDBLOCK) {
    setLastError(static_cast<std::uint32_t>(errno));
    failed_ = true;
  }
  ::close(fd);
}

NamedMutex::~NamedMutex() {
  // Closing the descriptor drops the lock; the file stays so that a waiting
  // opener never races with an unlink.
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace plat
