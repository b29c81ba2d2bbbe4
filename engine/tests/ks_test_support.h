// Shared by the keyed-store tests: the learning store's parameters, and the
// deterministic sessions that the crash writer runs and the crash test replays.
#pragma once
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/ks.h"

inline int ksTextKeyLength(const char* key) { return static_cast<int>(std::strlen(key)) + 1; }
inline int ksTextCompare(const char* a, const char* b) { return std::strcmp(a, b); }

constexpr int kKsTestBlock = 4096;
constexpr int kKsTestDirCapacity = 12 * 8192;
constexpr int kKsTestKeyCapacity = 256 * 1024;

inline int ksOpenTest(const std::string& path, bool readOnly = false) {
  return kvsOpen(readOnly ? KVS_UNIQUE | KVS_READONLY : KVS_UNIQUE, path.c_str(), nullptr, kKsTestBlock,
                 ksTextKeyLength, ksTextCompare, kKsTestDirCapacity, kKsTestKeyCapacity, 0);
}

struct KsOp {
  bool erase;
  std::string key;
  std::string value;
};

constexpr int kKsCrashKeys = 1500;

// The operations of one writer session: a few dozen inserts and deletes.
inline std::vector<KsOp> ksCrashSession(unsigned seed, int session) {
  std::mt19937 rng(seed * 1000003u + static_cast<unsigned>(session));
  int n = 1 + static_cast<int>(rng() % 40);
  std::vector<KsOp> ops;
  for (int i = 0; i < n; ++i) {
    KsOp op;
    op.key = "k" + std::to_string(rng() % kKsCrashKeys);
    op.erase = rng() % 6 == 0;
    if (!op.erase)
      op.value = "v" + std::to_string(seed) + "." + std::to_string(session) + "." + std::to_string(i) + "." +
                 std::string(rng() % 300, 'p');
    ops.push_back(op);
  }
  return ops;
}
