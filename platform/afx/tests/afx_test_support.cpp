/*
 * Runs queued messages without blocking, one per round, peeking before each.
 */
#include "afx_test_support.h"

namespace afxtest {

std::vector<Box> boxes;

void pump(int rounds) {
  for (int i = 0; i < rounds; ++i) {
    MSG msg;
    if (!PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE)) return;
    if (msg.message == WM_QUIT) {
      // Taken off here, a quit uses one round and later messages still run.
      PeekMessage(&msg, 0, 0, 0, PM_REMOVE);
      continue;
    }
    AfxGetApp()->PumpMessage();
  }
}

}  // namespace afxtest
