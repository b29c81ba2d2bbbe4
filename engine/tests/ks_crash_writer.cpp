// Runs keyed-store sessions (open, a few dozen inserts and deletes, close)
// without end until it is killed; after each close it records how many
// sessions are complete. The crash test kills it at random moments.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "ks_test_support.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: ks_crash_writer STORE SEED PROGRESS\n");
    return 2;
  }
  unsigned seed = static_cast<unsigned>(std::atoi(argv[2]));
  int progress = ::open(argv[3], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (progress < 0) return 3;
  for (int session = 0; session < 100000; ++session) {
    int s = ksOpenTest(argv[1]);
    if (s < 0) return 4;
    for (const KsOp& op : ksCrashSession(seed, session)) {
      int r = op.erase ? kvsDelete(s, op.key.c_str())
                       : kvsInsert(s, op.key.c_str(), static_cast<int>(op.key.size()) + 1, op.value.c_str(),
                                   static_cast<int>(op.value.size()) + 1);
      if (r < 0) return 5;
    }
    if (kvsClose(s) != 0) return 6;
    int done = session + 1;
    if (::pwrite(progress, &done, sizeof done, 0) != static_cast<ssize_t>(sizeof done)) return 7;
  }
  return 0;
}
