// Writes to a dictionary pair without end (adds, some deletes) until it is
// killed; the crash test kills it at random moments and reopens the pair.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "engine/jdc.h"
#include "engine/val.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: jdc_crash_writer BASE SEED\n");
    return 2;
  }
  static DicContext ctx;
  const char* base = argv[1];
  std::mt19937 rng(static_cast<unsigned>(std::atoi(argv[2])));
  if (!jdcOpen(&ctx, base, "uw", 0, JDC_KIND_USER, 1)) return 3;
  std::vector<unsigned char> rec(4096);
  for (long op = 0; op < 2000000; ++op) {
    std::string key = "k" + std::to_string(rng() % 3000);
    if (rng() % 5 == 0) {
      int counter = 0;
      RecHandle* h = jdcFindKey(&ctx, reinterpret_cast<const unsigned char*>(key.data()),
                                static_cast<int>(key.size()), &counter);
      if (h) jdcDelete(&ctx, h);
      recResetAll();
      continue;
    }
    RecSpec spec;
    spec.head = key;
    if (rng() % 2) spec.extraKeys = {"x" + key};
    spec.pos = 4 + static_cast<int>(rng() % 16);
    // New local ids now and then, so the value names grow while records are written.
    for (int i = 0; i < 4; ++i) spec.items.push_back({VAL_TAG_VALUE, 50 + static_cast<unsigned>(rng() % 1200), ""});
    spec.items.push_back({VAL_TAG_STRING, 0, std::string(rng() % 200, 'p')});
    int n = recBuild(&ctx, spec, rec.data(), static_cast<int>(rec.size()));
    if (n < 0 || jdcAppend(&ctx, rec.data(), n) < 0) return 4;
  }
  jdcClose(&ctx);
  return 0;
}
