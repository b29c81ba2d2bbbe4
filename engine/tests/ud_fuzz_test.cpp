// Damaged DicEntryImages: refused or read safely, never a read or write
// outside the entry (also run under AddressSanitizer).
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "common/error_codes.h"
#include "engine/ud.h"
#include "engine/val.h"
#include "test_support.h"

using namespace common;

namespace {

int id(const char* name) {
  const ValuePair* p = valFind(name);
  return p && p->def ? p->def->id : 0;
}

// An entry that uses every table: two groups, case slots, translations,
// English words with details, value lists.
void fill(DicEntry* e) {
  e->head = static_cast<int16_t>(udAddString(e, "書く"));
  for (int gi = 0; gi < 2; ++gi) {
    int g = udNewGroup(e);
    e->groups[g].head = static_cast<int16_t>(udAddString(e, "書く"));
    e->groups[g].reading = static_cast<int16_t>(udAddString(e, "かく"));
    e->groups[g].pos = 5;
    e->groups[g].type = static_cast<int16_t>(id("K5"));
    udListAppend(e, &e->groups[g].features, id("CON"));
    for (int pi = 0; pi < 2; ++pi) {
      int p = udNewPattern(e, g);
      udListAppend(e, &e->patterns[p].restrictions, id("ING"));
      int s = udNewCaseSlot(e, p);
      e->caseSlots[s].particle = static_cast<int16_t>(udAddString(e, "を"));
      udListAppend(e, &e->caseSlots[s].restrictions, id("PST"));
      int t = udNewTranslation(e, p);
      int w = udNewEnglishWord(e, t);
      e->words[w].word = static_cast<int16_t>(udAddString(e, "write"));
      e->words[w].pos = 1140;
      int d = udNewDetail(e, w);
      e->details[d].v[0] = static_cast<int16_t>(udAddString(e, "wrote"));
      udListAppend(e, &e->words[w].generation, id("c_obj"));
    }
  }
}

}  // namespace

TEST(UdImageFuzz, MutatedImagesAreRefusedOrSafe) {
  TempDir dir;
  DicContext ctx;
  ASSERT_NE(jdcOpen(&ctx, dir.file("u").c_str(), "w", -1, JDC_KIND_USER, 1), nullptr);
  DicEntry* e = udNewEntry();
  ASSERT_NE(e, nullptr);
  fill(e);
  ASSERT_EQ(dicEntryCheck(*e), 0);
  std::vector<uint8_t> good(kDicEntryImageSize);
  dicEntryToImage(*e, good.data());
  std::mt19937 rng(12345);
  // Offsets worth hitting: the group block, table headers and first entries,
  // the cell header and first cells, the pool header and first slots.
  const int hot[][2] = {{4, 208}, {208, 208 + 300}, {3208, 3208 + 240}, {10408, 10408 + 60},
                        {12208, 12208 + 200}, {22208, 22208 + 160}, {23808, 23808 + 200}, {27808, 27822 + 60},
                        {28824, 28824 + 80}};
  std::vector<unsigned char> rec(0x10000);
  std::vector<uint8_t> again(kDicEntryImageSize);
  int accepted = 0;
  for (int iter = 0; iter < 3000; ++iter) {
    std::vector<uint8_t> img = good;
    int edits = 1 + static_cast<int>(rng() % 4);
    for (int k = 0; k < edits; ++k) {
      const int* range = hot[rng() % (sizeof hot / sizeof hot[0])];
      int at = range[0] + static_cast<int>(rng() % static_cast<unsigned>(range[1] - range[0]));
      static const int16_t interesting[] = {0, 1, -1, 2, 99, 100, 499, 500, 999, 1000, 3999, 4000, 9999, -32768, 32767};
      int16_t v = rng() % 2 ? interesting[rng() % (sizeof interesting / sizeof interesting[0])]
                            : static_cast<int16_t>(rng());
      img[static_cast<size_t>(at)] = static_cast<uint8_t>(v & 0xFF);
      if (at + 1 < kDicEntryImageSize) img[static_cast<size_t>(at) + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
    }
    int r = dicEntryFromImage(img.data(), kDicEntryImageSize, e);
    ASSERT_TRUE(r == 0 || r == kErrBadArgument);
    if (r != 0) continue;
    ++accepted;
    // An accepted entry can be written out and its strings and lists walked.
    for (int g = 0; g < e->groupCount; ++g) udEncodeGroup(&ctx, e, g, rec.data(), static_cast<int>(rec.size()));
    dicEntryToImage(*e, again.data());
    udAddString(e, "extra");
    udListAppend(e, &e->groups[0].features, 62);
    udNewPattern(e, 0);
  }
  EXPECT_GT(accepted, 0);
  udFreeEntry(e);
  jdcClose(&ctx);
}
