/*
 * Checks that a dictionary entry survives the trip to its fixed-size byte image and back, and that
 * inconsistent links, counts, string offsets or values are refused. smallEntry builds a minimal
 * valid entry, and imageOf turns an entry into bytes. The tests change such an entry, encode it
 * and look at what the decoder makes of the bytes.
 */
#include "common/dic_entry_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "common/error_codes.h"

using namespace common;

namespace {

// An entry with one group, one pattern and a string, put together by hand.
std::unique_ptr<DicEntry> smallEntry() {
  auto e = std::make_unique<DicEntry>();
  // Clearing comes first because it supplies what is not set below, such as the free chains and
  // the slot count of 501.
  dicEntryClear(e.get());
  DicStringPool& p = e->pool;
  // The three letters and their NUL fill bytes 1 to 4, which is why the gap starts at 5 and takes
  // the rest of the pool.
  std::memcpy(p.text + 1, "abc", 4);
  // Element 0 heads the free chain, and a negative value names the next free item: -2 makes item 2
  // the first free one and so takes item 1 out.
  p.slots[0] = -2;  // slot 1 used
  p.slots[1] = 1;
  p.gapStart = 5;
  p.gapSize = kDicPoolCapacity - 5;
  e->head = 1;
  e->groupCount = 1;
  DicGroup& g = e->groups[0];
  g.head = 1;
  g.pos = 33;
  g.type = 20;
  // Pattern 1 taken from the free chain.
  e->patterns[0].link = -2;
  std::memset(&e->patterns[1], 0, sizeof e->patterns[1]);
  e->patterns[1].pos = 33;
  // A list of one item that starts at pattern 1. Its count has to agree with the length of the
  // chain.
  g.patterns = {1, 1};
  // Cell 1 holds a feature value.
  e->cells[0].next = -2;
  e->cells[1] = {66, 0};
  g.features = {1, 1};
  return e;
}

std::vector<uint8_t> imageOf(const DicEntry& e) {
  // The filler is not zero, so a byte the encoder leaves unwritten cannot pass for one it wrote as
  // zero.
  std::vector<uint8_t> img(kDicEntryImageSize, 0xEE);
  dicEntryToImage(e, img.data());
  return img;
}

}  // namespace

TEST(DicEntryImage, ClearedAndBuiltEntriesReadBackToTheSameBytes) {
  auto blank = std::make_unique<DicEntry>();
  dicEntryClear(blank.get());
  EXPECT_EQ(dicEntryCheck(*blank), 0);
  auto e = smallEntry();
  ASSERT_EQ(dicEntryCheck(*e), 0);
  std::vector<uint8_t> img = imageOf(*e);
  // Pointer slots and the scratch words are zero on the wire.
  for (int i : {0, 1, 2, 3, 8, 9, 10, 11, 27808, 27809, 27810, 27811}) EXPECT_EQ(img[i], 0) << i;
  EXPECT_EQ(img[27820], 0xF5);  // slot count 501, little-endian
  EXPECT_EQ(img[27821], 0x01);
  auto back = std::make_unique<DicEntry>();
  ASSERT_EQ(dicEntryFromImage(img.data(), kDicEntryImageSize, back.get()), 0);
  EXPECT_STREQ(dicEntryString(*back, back->groups[0].head), "abc");
  EXPECT_EQ(back->cells[1].value, 66);
  // Encoding the decoded entry again compares everything the image carries without naming the
  // fields one by one.
  EXPECT_EQ(imageOf(*back), img);
}

TEST(DicEntryImage, DamagedImagesAreRefused) {
  struct Case {
    const char* what;
    void (*damage)(DicEntry&);
  };
  // Each case damages a fresh valid entry, so a refusal can be traced to that case alone. In the
  // cell loop, cell 1 points to itself while the list claims 3 items, so the count never meets the
  // end of the chain.
  const Case cases[] = {
      {"group count 8", [](DicEntry& e) { e.groupCount = 8; }},
      {"list head outside the table", [](DicEntry& e) { e.groups[0].patterns.head = 100; }},
      {"list longer than its chain", [](DicEntry& e) { e.groups[0].patterns.count = 2; }},
      {"list count over 999", [](DicEntry& e) { e.groups[0].features.count = 1000; }},
      {"cell chain loop", [](DicEntry& e) { e.cells[1].next = 1; e.groups[0].features.count = 3; }},
      {"entry both free and listed", [](DicEntry& e) { e.patterns[0].link = -1; e.patterns[1].link = -2; }},
      {"free chain loop", [](DicEntry& e) { e.caseSlots[5].link = -3; e.caseSlots[3].link = -5; }},
      {"string id not in use", [](DicEntry& e) { e.groups[0].reading = 7; }},
      {"pool offset in the gap", [](DicEntry& e) { e.pool.slots[1] = 10; }},
      {"pool offset past the text", [](DicEntry& e) { e.pool.slots[1] = 4000; }},
      {"string without NUL before the gap", [](DicEntry& e) { e.pool.text[4] = 'x'; }},
      {"gap past the end", [](DicEntry& e) { e.pool.gapSize = 4000; }},
      {"slot count", [](DicEntry& e) { e.pool.slotCount = 500; }},
      {"value id out of range", [](DicEntry& e) { e.groups[0].pos = 1256; }},
      {"restriction kind 3", [](DicEntry& e) {
         // The case slot is properly taken from the free chain and listed by pattern 1, which
         // leaves the restriction kind as the only thing wrong.
         e.caseSlots[0].link = -2;
         e.caseSlots[1] = {};
         e.caseSlots[1].restrictKind = 3;
         e.patterns[1].caseSlots = {1, 1};
       }},
  };
  for (const Case& c : cases) {
    auto e = smallEntry();
    c.damage(*e);
    std::vector<uint8_t> img = imageOf(*e);
    auto back = std::make_unique<DicEntry>();
    EXPECT_EQ(dicEntryFromImage(img.data(), kDicEntryImageSize, back.get()), kErrBadArgument) << c.what;
  }
  auto e = smallEntry();
  std::vector<uint8_t> img = imageOf(*e);
  // The image itself is valid here, so the missing last byte alone decides the result, and it has
  // its own error code.
  EXPECT_EQ(dicEntryFromImage(img.data(), kDicEntryImageSize - 1, e.get()), kErrBufferTooSmall);
}

TEST(DicEntryImage, EditorFieldsTravelUnchanged) {
  // A noun group's two UNIT string ids, a case slot's restriction word and an
  // English word's '^' mark are carried as they are.
  auto e = smallEntry();
  DicStringPool& p = e->pool;
  // "kg" and its NUL fill bytes 5 to 7 as string 2, so the free slot chain moves on to 3 and the
  // gap to 8.
  std::memcpy(p.text + 5, "kg", 3);
  p.slots[0] = -3;
  p.slots[2] = 5;
  p.gapStart = 8;
  p.gapSize = kDicPoolCapacity - 8;
  e->groups[0].pos = kDicPosNoun;
  e->groups[0].attr9 = 2;
  e->groups[0].attr10 = 1;
  e->patterns[1].pos = kDicPosNoun;
  e->caseSlots[0].link = -2;
  e->caseSlots[1] = {};
  e->caseSlots[1].restrictKind = kDicRestrictWord;
  e->caseSlots[1].restrict[0] = 2;
  e->caseSlots[1].restrict[3] = 5;
  e->patterns[1].caseSlots = {1, 1};
  e->translations[0].link = -2;
  // Word 1 is reached from pattern 1 through translation 1, so each of these tables needs its item
  // 1 taken from the free chain.
  e->translations[1] = {0, {1, 1}};
  e->patterns[1].translations = {1, 1};
  e->words[0].link = -2;
  e->words[1] = {};
  e->words[1].caret = 1;
  e->words[1].extra = 1160;
  ASSERT_EQ(dicEntryCheck(*e), 0);
  std::vector<uint8_t> img = imageOf(*e);
  auto back = std::make_unique<DicEntry>();
  ASSERT_EQ(dicEntryFromImage(img.data(), kDicEntryImageSize, back.get()), 0);
  EXPECT_EQ(imageOf(*back), img);
  EXPECT_EQ(back->words[1].caret, 1);
  EXPECT_STREQ(dicEntryString(*back, back->groups[0].attr9), "kg");
  // For a noun those words are string ids: a value there is refused.
  back->groups[0].attr9 = 183;
  // Only strings 1 and 2 are in use, so 183 names none.
  EXPECT_EQ(dicEntryCheck(*back), kErrBadArgument);
  // The valid id goes back first, so that the second refusal can come only from the word's extra
  // value.
  back->groups[0].attr9 = 2;
  back->words[1].extra = 2000;
  EXPECT_EQ(dicEntryCheck(*back), kErrBadArgument);
}
