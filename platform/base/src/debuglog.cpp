// The debug log: one time-stamped line per call, appended with one write so
// that lines of several threads or processes never interleave.
#include "platform/debuglog.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

#include "platform/fs.h"

namespace plat {

namespace {
// Guards gLogFd: the descriptor is opened, closed and written to only while this is held.
std::mutex gLogMutex;
int gLogFd = -1;
// Mirrors gLogFd >= 0, so that a call made while the log is off returns without formatting or
// locking.
std::atomic<bool> gLogOn{false};
}  // namespace

// An empty path switches the log off, and so does a file that cannot be opened.
void debugLogOpen(const std::string& path) {
  std::lock_guard<std::mutex> lk(gLogMutex);
  if (gLogFd >= 0) ::close(gLogFd);
  gLogFd = -1;
  if (!path.empty()) gLogFd = ::open(toOsPath(path).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  gLogOn.store(gLogFd >= 0);
}

bool debugLogEnabled() { return gLogOn.load(); }

void debugLog(const char* fmt, ...) {
  if (!gLogOn.load()) return;
  struct timespec ts;
  ::clock_gettime(CLOCK_REALTIME, &ts);
  struct tm tm;
  ::localtime_r(&ts.tv_sec, &tm);
  char line[2048];
  int n = std::snprintf(line, sizeof line, "%04d/%02d/%02d %02d:%02d:%02d.%03ld ", tm.tm_year + 1900,
                        tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ts.tv_nsec / 1000000L);
  va_list ap;
  va_start(ap, fmt);
  int m = std::vsnprintf(line + n, sizeof line - static_cast<size_t>(n) - 1, fmt, ap);
  va_end(ap);
  // vsnprintf returns the untruncated length, so it is capped here. With the 24-byte time stamp at
  // most 2022 message bytes count, and the line feed lands at index 2046 at the latest.
  size_t len = static_cast<size_t>(n) + (m < 0 ? 0 : std::min<size_t>(static_cast<size_t>(m), sizeof line - static_cast<size_t>(n) - 2));
  line[len++] = '\n';
  std::lock_guard<std::mutex> lk(gLogMutex);
  // Tested again because debugLogOpen may have closed the log since the check at the top.
  if (gLogFd >= 0) {
    ssize_t w = ::write(gLogFd, line, len);
    (void)w;
  }
}

}  // namespace plat
