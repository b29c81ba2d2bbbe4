#include "platform/ipc/regmsg.h"

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/hex.h"
#include "platform/paths.h"

namespace ipc {

namespace {

std::string foldName(std::string_view n) {
  std::string s(n);
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Registered in static initialisers of other units too, so built on first use.
struct Cache {
  std::mutex mu;
  std::map<std::string, unsigned> names;   // folded name -> number
};
Cache& cache() {
  static Cache* c = new Cache;
  return *c;
}

}  // namespace

unsigned registeredMessage(std::string_view name) {
  if (name.empty() || name.size() > 255) return 0;
  std::string key = foldName(name);
  std::lock_guard<std::mutex> g(cache().mu);
  if (auto it = cache().names.find(key); it != cache().names.end()) return it->second;
  std::string dir = plat::runtimeDir();
  if (dir.empty()) return 0;
  std::string path = dir + "/msgtable";
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return 0;
  while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {}
  std::string text;
  char buf[8192];
  ssize_t n;
  off_t off = 0;
  while ((n = pread(fd, buf, sizeof buf, off)) > 0) {
    text.append(buf, static_cast<std::size_t>(n));
    off += n;
  }
  // Lines that do not parse (a torn write of a crashed process) are skipped;
  // numbers only grow, so the next number is one past the largest seen.
  unsigned next = kFirstRegisteredMessage, found = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t eol = text.find('\n', pos);
    if (eol == std::string::npos) break;   // unfinished last line
    std::string_view line(text.data() + pos, eol - pos);
    pos = eol + 1;
    std::size_t sp = line.find(' ');
    if (sp == std::string_view::npos || sp == 0 || sp > 4) continue;
    unsigned num = 0;
    bool ok = true;
    for (char c : line.substr(0, sp)) {
      int d = plat::hexDigit(c);
      if (d < 0) ok = false;
      num = num * 16 + static_cast<unsigned>(d < 0 ? 0 : d);
    }
    std::string nm;
    if (!ok || num < kFirstRegisteredMessage || !plat::fromHex(line.substr(sp + 1), nm)) continue;
    cache().names[foldName(nm)] = num;
    if (foldName(nm) == key) found = num;
    if (num >= next) next = num + 1;
  }
  // A process that moved to another runtime folder (tests do) keeps the
  // numbers it already holds: a new name never takes one of them.
  for (const auto& [n, num] : cache().names)
    if (num >= next) next = num + 1;
  if (!found && next <= kLastRegisteredMessage) {
    // Start on a fresh line if the last one was cut short.
    std::string line = (!text.empty() && text.back() != '\n') ? "\n" : "";
    char num[8];
    snprintf(num, sizeof num, "%04x", next);
    line += std::string(num) + " " + plat::toHex(name) + "\n";
    if (pwrite(fd, line.data(), line.size(), off) == static_cast<ssize_t>(line.size())) {
      found = next;
      cache().names[key] = next;
    }
  }
  ::close(fd);
  return found;
}

}  // namespace ipc
