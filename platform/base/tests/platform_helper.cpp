// A child program for the platform tests.
//   regstress NAME COUNT   COUNT writes of NAME<i> = i and NAME = i into
//                          HKCU Software\Welm\Stress
//   exit N                 exits with N
//   sleep MS               sleeps, then exits 0
//   stdin-null             exits 0 when stdin is /dev/null, else 1
//   hidden                 exits 0 when startedHidden(), else 1
//   env NAME VALUE         exits 0 when $NAME is VALUE, else 1
//   bytes TEXT HEX         exits 0 when TEXT's bytes are HEX (two digits a byte)
//   mutex NAME             exits 0 when it could create the named mutex, 1
//                          when another process holds it, 2 on failure
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "platform/process.h"
#include "platform/registry.h"
#include "platform/thread.h"

using namespace plat;

int main(int argc, char** argv) {
  if (argc < 2) return 100;
  std::string cmd = argv[1];
  if (cmd == "regstress" && argc == 4) {
    int n = std::atoi(argv[3]);
    for (int i = 0; i < n; ++i) {
      RegValue v{RegType::Dword, "", static_cast<std::uint32_t>(i)};
      int st = regSetValues(RegRoot::CurrentUser, "Software\\Welm\\Stress",
                            {{std::string(argv[2]) + std::to_string(i), v}, {argv[2], v}});
      if (st != REG_OK) {
        std::fprintf(stderr, "write %d: %d %s\n", i, st, regLastError().c_str());
        return 1;
      }
    }
    return 0;
  }
  if (cmd == "exit" && argc == 3) return std::atoi(argv[2]);
  if (cmd == "sleep" && argc == 3) {
    sleepMs(static_cast<unsigned>(std::atoi(argv[2])));
    return 0;
  }
  if (cmd == "hidden") return plat::startedHidden() ? 0 : 1;
  if (cmd == "stdin-null") {
    struct stat st, nul;
    if (fstat(0, &st) != 0 || stat("/dev/null", &nul) != 0) return 1;
    return (S_ISCHR(st.st_mode) && st.st_rdev == nul.st_rdev) ? 0 : 1;
  }
  if (cmd == "env" && argc == 4) {
    const char* v = std::getenv(argv[2]);
    return (v && std::strcmp(v, argv[3]) == 0) ? 0 : 1;
  }
  if (cmd == "bytes" && argc == 4) {
    std::string hex;
    for (const char* p = argv[2]; *p; ++p) {
      char b[3];
      std::snprintf(b, sizeof b, "%02x", static_cast<unsigned char>(*p));
      hex += b;
    }
    return hex == argv[3] ? 0 : 1;
  }
  if (cmd == "mutex" && argc == 3) {
    NamedMutex m(argv[2]);
    return m.created() ? 0 : (m.failed() ? 2 : 1);
  }
  return 100;
}
