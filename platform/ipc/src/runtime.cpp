/*
 * Builds per-user paths and keeps the registry entries that tie a ProgID to the program serving
 * it. ProgIDs go through validProgId before they become part of a path or registry key. Folder
 * checks leave their reason for failure in a per-thread string, so it must be read on the thread
 * that failed, before its next folder request.
 */
#include "platform/ipc/runtime.h"

#include <cerrno>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/paths.h"
#include "platform/registry.h"

namespace ipc {

namespace {
thread_local std::string tSubRefusal;
}  // namespace

std::string runtimeSub(const char* name) {
  std::string base = plat::runtimeDir();
  if (base.empty()) {
    tSubRefusal = plat::runtimeDirRefusal();
    return {};
  }
  std::string dir = base + "/" + name;
  const char* why = nullptr;
  struct stat st;
  // An existing folder goes through the same checks as a new one. lstat does not follow a link, so
  // a symbolic link to a proper folder is still refused; mode 0750 fails too, as 0750 & 0077 is
  // 0050.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) why = "cannot be created";
  else if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) why = "is not a folder (or is a symbolic link)";
  else if (st.st_uid != geteuid()) why = "belongs to another user";
  else if ((st.st_mode & 0077) != 0) why = "is open to group or others";
  if (why) {
    tSubRefusal = "runtime folder " + dir + " " + why;
    return {};
  }
  tSubRefusal.clear();
  return dir;
}

std::string runtimeSubRefusal() { return tSubRefusal; }

// No slash or backslash passes, so an id stays one path component and one registry key level;
// "../escape" already fails on its first dot.
bool validProgId(std::string_view id) {
  if (id.empty() || id.size() > 80 || id[0] == '.') return false;
  for (char c : id) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
              c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

std::string objectPath(std::string_view progId) {
  if (!validProgId(progId)) return {};
  std::string dir = runtimeSub("obj");
  if (dir.empty()) return {};
  return dir + "/" + std::string(progId);
}

namespace {
std::string classKey(std::string_view progId) { return "Software\\Classes\\" + std::string(progId); }
}  // namespace

bool registerServer(std::string_view progId, const std::string& exePath, bool perCreator) {
  if (!validProgId(progId) || exePath.empty()) return false;
  std::string key = classKey(progId);
  if (plat::regSetString(plat::RegRoot::CurrentUser, key, "LocalServer32", exePath) != plat::REG_OK) return false;
  // The mark is written only when needed: a class that was never per-creator gets no Instancing
  // value, and registeredPerCreator reads that as shared.
  if (perCreator) return plat::regSetString(plat::RegRoot::CurrentUser, key, "Instancing", "PerCreator") == plat::REG_OK;
  // A class registered again as shared loses an older per-creator mark.
  if (registeredPerCreator(progId)) return plat::regSetString(plat::RegRoot::CurrentUser, key, "Instancing", "Shared") == plat::REG_OK;
  return true;
}

bool registeredPerCreator(std::string_view progId) {
  if (!validProgId(progId)) return false;
  auto v = plat::regGetString(plat::RegRoot::CurrentUser, classKey(progId), "Instancing");
  return v && *v == "PerCreator";
}

std::optional<std::string> registeredServer(std::string_view progId) {
  if (!validProgId(progId)) return std::nullopt;
  auto v = plat::regGetString(plat::RegRoot::CurrentUser, classKey(progId), "LocalServer32");
  // An empty path counts as not registered.
  if (v && v->empty()) return std::nullopt;
  return v;
}

bool unregisterServer(std::string_view progId) {
  if (!validProgId(progId)) return false;
  return plat::regDeleteKey(plat::RegRoot::CurrentUser, classKey(progId)) == plat::REG_OK;
}

bool startedForAutomation(int argc, char** argv) {
  auto isSwitch = [](const char* a, const char* name) {
    // "/automation" and "-Embedding" match, "--Automation" does not. An empty argument stops at
    // the first test, before a + 1 is read.
    return (a[0] == '/' || a[0] == '-') && strcasecmp(a + 1, name) == 0;
  };
  for (int i = 1; i < argc; ++i)
    if (isSwitch(argv[i], "Automation") || isSwitch(argv[i], "Embedding")) return true;
  return false;
}

}  // namespace ipc
