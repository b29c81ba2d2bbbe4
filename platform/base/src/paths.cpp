// The user, runtime and installation folders.
#include "platform/paths.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/debuglog.h"
#include "platform/fs.h"
#include "platform/thread.h"

namespace plat {

namespace {

// A variable that is set but empty counts as unset.
std::string envPath(const char* name) {
  const char* v = std::getenv(name);
  if (!v || !*v) return "";
  return fromOsPath(v);
}

std::string homeDir() {
  std::string h = envPath("HOME");
  if (!h.empty()) return h;
  if (struct passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return fromOsPath(pw->pw_dir);
  return "/tmp";
}

}  // namespace

// The environment is read on each call, so a change of WELM_HOME takes effect at once. WELM_HOME
// is used as it stands, while XDG_CONFIG_HOME gets "welm" appended.
std::string userDir() {
  std::string dir = envPath("WELM_HOME");
  if (dir.empty()) {
    std::string cfg = envPath("XDG_CONFIG_HOME");
    dir = cfg.empty() ? pathJoin(homeDir(), ".config/welm") : pathJoin(cfg, "welm");
  }
  // The path is returned even if the folder could not be made.
  if (!isDirectory(dir)) makeDirs(dir, 0700);
  return dir;
}

namespace {
// Belongs to the latest runtimeDir call on the same thread; success clears it.
thread_local std::string tRuntimeRefusal;
}  // namespace

// Returns "" when the folder is refused, with the reason kept for runtimeDirRefusal. An mkdir that
// fails because the folder exists is the normal case; the checks below decide.
std::string runtimeDir() {
  std::string base = envPath("XDG_RUNTIME_DIR");
  std::string dir = base.empty() ? "/tmp/welm-" + std::to_string(::getuid()) : pathJoin(base, "welm");
  std::string os = toOsPath(dir);
  if (::mkdir(os.c_str(), 0700) != 0 && errno == ENOENT && !base.empty()) {
    // The runtime base itself is missing (a test's fresh folder): make it private too.
    makeDirs(base, 0700);
    ::mkdir(os.c_str(), 0700);
  }
  struct stat st;
  const char* why = nullptr;
  // The order matters: `st` is filled only if lstat succeeds. For the last test, mode 0750 leaves
  // 050 after the mask and is refused, while 0700 leaves 0.
  if (::lstat(os.c_str(), &st) != 0) why = "cannot be created";
  else if (!S_ISDIR(st.st_mode)) why = "is not a folder (or is a symbolic link)";
  else if (st.st_uid != ::getuid()) why = "belongs to another user";
  else if ((st.st_mode & 077) != 0) why = "is open to group or others";
  if (why) {
    setLastError(EACCES);
    debugLog("runtime folder %s %s; refused", dir.c_str(), why);
    tRuntimeRefusal = "runtime folder " + dir + " " + why;
    return "";
  }
  tRuntimeRefusal.clear();
  return dir;
}

std::string runtimeDirRefusal() { return tRuntimeRefusal; }

std::string selfExePath() {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  // readlink adds no terminating NUL, so the length is passed along.
  return fromOsPath(std::string_view(buf, static_cast<size_t>(n)));
}

std::string selfDir() { return pathDir(selfExePath()); }

// Without WELM_INSTALL this is the folder of the running program, or "" if that cannot be found.
std::string installDir() {
  std::string dir = envPath("WELM_INSTALL");
  return dir.empty() ? selfDir() : dir;
}

}  // namespace plat
