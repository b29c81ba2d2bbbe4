// A quick end-to-end check of the platform layer, run by scripts/demo: one
// line per check, non-zero exit when any fails. Works in a temporary user
// folder so that the real settings are never touched.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/sjis.h"

using namespace plat;

namespace {

int failures = 0;

// `what` is Shift-JIS like every string inside the suite; the terminal gets UTF-8.
void check(bool ok, const std::string& what) {
  std::printf("%s: %s\n", ok ? "ok" : "FAIL", toUtf8(what).c_str());
  if (!ok) ++failures;
}

void removeTree(const std::string& path) {
  if (isDirectory(path)) {
    for (const std::string& e : listDir(path)) removeTree(pathJoin(path, e));
    ::rmdir(toOsPath(path).c_str());
  } else {
    removeFile(path);
  }
}

}  // namespace

int main() {
  char tmpl[] = "/tmp/welm-smoke.XXXXXX";
  if (!::mkdtemp(tmpl)) {
    std::printf("FAIL: cannot make a temporary folder\n");
    return 1;
  }
  std::string dir = tmpl;
  ::setenv("WELM_HOME", dir.c_str(), 1);

  // Registry: write and read back a value.
  const char* key = "Software\\Welm\\VexaJE\\SYSTEM";
  int st = regSetDword(RegRoot::CurrentUser, key, "TrnsTimeOut", 60000);
  auto v = regGetDword(RegRoot::CurrentUser, key, "TrnsTimeOut");
  check(st == REG_OK && v == 60000u,
        "registry value written and read back (" + regStorePath(RegRoot::CurrentUser) + ")");

  // Shift-JIS to UTF-8 for the terminal.
  const std::string sjis = "品詞の記述がまちがっています。";
  std::string utf8;
  ConvResult r = sjisToUtf8(sjis, utf8);
  check(r.ok && utf8 == reinterpret_cast<const char*>(u8"品詞の記述がまちがっています。"),
        "Shift-JIS to UTF-8: " + sjis);

  // A file found under another case of its name.
  std::string file = pathJoin(dir, "JESYS.JDC");
  bool written = writeFileAtomic(file, "QLVAL");
  auto found = resolveCase(pathJoin(dir, "jesys.jdc"));
  check(written && found == file, "case-blind name jesys.jdc resolves to " + found.value_or("(none)"));

  // A child process and its exit status.
  pid_t pid = processStart("/bin/sh", {"-c", "exit 3"}, {true, {}, false});
  int status = -1;
  int w = pid > 0 ? processWait(pid, 10000, &status) : -1;
  check(w == 1 && status == 3, "child process ended with status " + std::to_string(status));

  removeTree(dir);
  return failures == 0 ? 0 : 1;
}
