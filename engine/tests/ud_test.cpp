// User-dictionary entries: records <-> DicEntry <-> DicEntryImage.
#include "engine/ud.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/error_codes.h"
#include "engine/dic.h"
#include "engine/val.h"
#include "test_support.h"

using namespace common;

namespace {

// Gives the number of a named value, or 0 when valFind knows no such name or its pair has no
// definition. A mistyped name therefore does not fail here but puts 0 into the entry being built.
int id(const char* name) {
  const ValuePair* p = valFind(name);
  return p && p->def ? p->def->id : 0;
}

// Entries come from udNewEntry and have to go back through udFreeEntry, so the smart pointer must
// not fall back on plain delete.
struct EntryDeleter {
  void operator()(DicEntry* e) const { udFreeEntry(e); }
};
using EntryPtr = std::unique_ptr<DicEntry, EntryDeleter>;
EntryPtr newEntry() { return EntryPtr(udNewEntry()); }

// Builders over the entry's own table functions.
int group(DicEntry* e, const char* head, const char* reading, const char* pos, const char* type) {
  // The first group also names the entry. Later groups find a head already set and leave it alone;
  // string number 0 counts as "not set yet".
  if (!e->head) e->head = static_cast<int16_t>(udAddString(e, head));
  int g = udNewGroup(e);
  // The reference is held across the udAddString calls below, so adding a string must not move the
  // group table.
  DicGroup& gr = e->groups[g];
  gr.head = static_cast<int16_t>(udAddString(e, head));
  // A null reading leaves the field as udNewGroup set it, for tests where the reading does not
  // matter.
  if (reading) gr.reading = static_cast<int16_t>(udAddString(e, reading));
  gr.pos = static_cast<int16_t>(id(pos));
  gr.type = static_cast<int16_t>(id(type));
  return g;
}
int caseSlot(DicEntry* e, int pattern, const char* particle, bool optional = false) {
  int s = udNewCaseSlot(e, pattern);
  e->caseSlots[s].particle = static_cast<int16_t>(udAddString(e, particle));
  e->caseSlots[s].optional = optional;
  // The count is read after the new slot has joined the pattern's list, so ordinals start at 1 and
  // follow the order of calls: in ichidanVerb が gets 1 and を gets 2.
  e->caseSlots[s].ordinal = e->patterns[pattern].caseSlots.count;
  return s;
}
// Each call opens a new translation holding a single word. Calling it twice on one pattern thus
// gives two translations, not one translation with two words.
int english(DicEntry* e, int pattern, const char* word, const char* pos, int caseNo = 0) {
  int t = udNewTranslation(e, pattern);
  int w = udNewEnglishWord(e, t);
  e->words[w].word = static_cast<int16_t>(udAddString(e, word));
  e->words[w].pos = static_cast<int16_t>(id(pos));
  e->words[w].caseNo = static_cast<int16_t>(caseNo);
  return w;
}
// Appends in the order given, and that order matters because describe prints lists in sequence.
// The list header may lie outside the entry's tables, as the local one in ichidanVerb does.
void list(DicEntry* e, DicList* l, std::initializer_list<const char*> names) {
  for (const char* n : names) udListAppend(e, l, id(n));
}

// Everything an entry says, in list order, as text: two entries that say the
// same thing give the same text whatever their table and pool layout.
std::string describe(const DicEntry& e) {
  std::string s;
  // String numbers depend on the pool layout, so the text is printed in their place; "-" marks a
  // number that has no string.
  auto str = [&](int sid) { const char* t = dicEntryString(e, sid); return std::string(t ? t : "-"); };
  auto values = [&](const DicList& l) {
    std::string v = "[";
    for (int i = 0; i < l.count; ++i) v += std::to_string(udListGet(&e, &l, i)) + " ";
    return v + "]";
  };
  // Walks a linked list through its table: starts at the head index, follows link, and stops by
  // count, not by an end marker. With a count of 2 it visits the head and the entry the head links
  // to.
  auto each = [](const auto& table, const DicList& l, auto f) {
    int at = l.head;
    for (int i = 0; i < l.count; ++i, at = table[at].link) f(table[at]);
  };
  s += "head " + str(e.head) + "\n";
  for (int g = 0; g < e.groupCount; ++g) {
    const DicGroup& gr = e.groups[g];
    s += "group " + str(gr.head) + " " + str(gr.reading) + " " + str(gr.variant) + " pos " + std::to_string(gr.pos) +
         " type " + std::to_string(gr.type) + " feat " + values(gr.features) + " attr " + std::to_string(gr.attr9) +
         "," + std::to_string(gr.attr10) + "," + std::to_string(gr.personTense) + "," + std::to_string(gr.sex) + "," +
         std::to_string(gr.nounType) + "\n";
    each(e.patterns, gr.patterns, [&](const DicPattern& p) {
      s += " pattern pos " + std::to_string(p.pos) + " rinfo " + values(p.restrictions) + " feat " +
           values(p.features) + " attr " + std::to_string(p.attr10) + "," + std::to_string(p.attr11) + "," +
           std::to_string(p.personTense) + "," + std::to_string(p.sex) + "," + std::to_string(p.nounType) + "\n";
      each(e.caseSlots, p.caseSlots, [&](const DicCaseSlot& c) {
        // The two restrict values are read as a list's count and head only when the kind is 1. For
        // other kinds nothing is printed after "feat", so a difference in those values would not
        // show in a comparison.
        s += "  slot " + std::to_string(c.ordinal) + " filler " + std::to_string(c.filler) + " " + str(c.particle) +
             " rinfo " + values(c.restrictions) + " opt " + std::to_string(c.optional) + " kind " +
             std::to_string(c.restrictKind) + " feat " +
             (c.restrictKind == 1 ? values(DicList{c.restrict[0], c.restrict[1]}) : "") + "\n";
      });
      each(e.translations, p.translations, [&](const DicTranslation& t) {
        s += "  translation\n";
        each(e.words, t.words, [&](const DicEnglishWord& w) {
          s += "   word " + str(w.word) + " case " + std::to_string(w.caseNo) + " pos " + std::to_string(w.pos) +
               " gen " + values(w.generation) + " infl " + std::to_string(w.inflects) + " an " +
               std::to_string(w.an);
          // Index 0 stands for "no detail", so a word without one prints nothing here and
          // details[0] is not looked at.
          if (w.detail) {
            const DicEnglishDetail& d = e.details[w.detail];
            s += " detail";
            for (int i = 0; i < 7; ++i) {
              // The same seven values hold strings or numbers depending on the part of speech: the
              // first three are strings for a noun, four for a verb, two for an adjective or
              // adverb. For the noun "book" v[0] prints as "books" while v[3] prints as a number.
              // Printing a string as its number would make equal entries differ whenever their
              // pools are laid out differently.
              bool isString = (w.pos == kDicEposNoun && i < 3) || (w.pos == kDicEposVerb && i < 4) ||
                              ((w.pos == kDicEposAdjective || w.pos == kDicEposAdverb) && i < 2);
              s += " " + (isString ? str(d.v[i]) : std::to_string(d.v[i]));
            }
          }
          s += "\n";
        });
      });
    });
  }
  return s;
}

std::vector<uint8_t> image(const DicEntry& e) {
  std::vector<uint8_t> img(kDicEntryImageSize);
  dicEntryToImage(e, img.data());
  return img;
}

// Gives each test one writable user dictionary in its own temporary directory. The open
// dictionaries are global state (gDicSet), so TearDown closes them before dir is destroyed and
// before the next test opens its own.
class UdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes the framework skip the test body, so no test runs with slot
    // still at -1.
    ASSERT_EQ(dicApplySpec("W" + dir.file("user")), 0);
    slot = gDicSet.registrationSlot;
    ASSERT_GE(slot, 0);
  }
  void TearDown() override { dicCloseAll(); }
  // Stores an entry, reads it back, and checks that both say the same and
  // that a second store and read gives the same image bytes.
  EntryPtr roundTrip(const DicEntry& in, const char* head) {
    // EXPECT is used throughout because the ASSERT macros return without a value and cannot be
    // used in a function that returns one.
    EXPECT_EQ(dicEntryCheck(in), 0);
    // udSetEntry takes a non-const pointer. The cast is well defined because the callers pass
    // entries that were created non-const by udNewEntry.
    EXPECT_EQ(udSetEntry(slot, head, const_cast<DicEntry*>(&in)), 1);
    EntryPtr out = newEntry();
    EXPECT_EQ(udGetEntry(slot, head, out.get()), 1);
    EXPECT_EQ(describe(*out), describe(in));
    // The byte comparison starts from the entry as read back, not from the caller's. The caller's
    // tables may be laid out differently for the same content, which describe ignores but an image
    // does not.
    std::vector<uint8_t> first = image(*out);
    EXPECT_EQ(udSetImage(slot, head, first.data(), static_cast<int>(first.size())), 1);
    std::vector<uint8_t> second(kDicEntryImageSize);
    // Success is 0 here, whereas udGetEntry, udSetEntry and udSetImage answer 1.
    EXPECT_EQ(udGetImage(slot, head, second.data(), static_cast<int>(second.size())), 0);
    EXPECT_EQ(second, first);
    return out;
  }
  // Counts the records stored under exactly this key, which for a verb is the stem and not the
  // head word. dicLookup keeps its place in counter, so counter must start at 0 and stay untouched
  // until the lookup returns null.
  int records(const char* key) {
    int counter = 0, n = 0;
    while (dicLookup(slot, reinterpret_cast<const unsigned char*>(key), static_cast<int>(std::strlen(key)), &counter))
      ++n;
    return n;
  }
  TempDir dir;
  int slot = -1;
};

// An entry that fills many kinds of field at once: features, slot restrictions, a feature list, an
// optional slot, the inflects flag and a detail with four forms. Several tests share it, and the
// first one below checks its exact counts.
EntryPtr ichidanVerb() {
  EntryPtr e = newEntry();
  int g = group(e.get(), "食べる", "たべる", "V", "UL");
  list(e.get(), &e->groups[g].features, {"CON"});  // a verb group's features
  int p = udNewPattern(e.get(), g);
  int s = caseSlot(e.get(), p, "が");
  list(e.get(), &e->caseSlots[s].restrictions, {"PST"});  // a case slot's restrictions
  e->caseSlots[s].restrictKind = kDicRestrictFeatures;
  // Only the list header is local; the values are appended through the entry. Copying count and
  // then head into restrict keeps the list reachable after f is gone, and the order must match the
  // DicList that describe rebuilds from the pair.
  DicList f{};
  list(e.get(), &f, {"ANI", "LIF"});
  e->caseSlots[s].restrict[0] = f.count;
  e->caseSlots[s].restrict[1] = f.head;
  caseSlot(e.get(), p, "を", true);
  int w = english(e.get(), p, "eat", "E_V");
  e->words[w].inflects = 1;  // the inflects flag
  int d = udNewDetail(e.get(), w);
  const char* forms[4] = {"ate", "eaten", "eating", "eats"};
  // A verb's detail keeps strings in its first four values, the same four that describe prints as
  // text.
  for (int i = 0; i < 4; ++i) e->details[d].v[i] = static_cast<int16_t>(udAddString(e.get(), forms[i]));
  return e;
}

}  // namespace

TEST_F(UdTest, IchidanVerbStoresItsStemAndReadsBackWhole) {
  EntryPtr in = ichidanVerb();
  EntryPtr out = roundTrip(*in, "食べる");
  EXPECT_EQ(records("食べ"), 1);  // the stem without る is the key
  EXPECT_EQ(records("食べる"), 0);
  EXPECT_STREQ(dicEntryString(*out, out->groups[0].head), "食べる");
  EXPECT_STREQ(dicEntryString(*out, out->groups[0].reading), "たべる");
  // What the editor put in survives: restrictions, feature list, inflects flag.
  const DicPattern& p = out->patterns[out->groups[0].patterns.head];
  const DicCaseSlot& ga = out->caseSlots[p.caseSlots.head];
  EXPECT_EQ(ga.restrictions.count, 1);
  EXPECT_EQ(ga.restrictKind, kDicRestrictFeatures);
  // The count of the feature list, from ANI and LIF; restrict[1] holds its head index and may
  // differ between layouts, so it is not checked.
  EXPECT_EQ(ga.restrict[0], 2);
  // Following link from が leads to を, the slot that was added as optional.
  EXPECT_EQ(out->caseSlots[ga.link].optional, 1);
  EXPECT_EQ(out->groups[0].features.count, 1);
  const DicTranslation& t = out->translations[p.translations.head];
  EXPECT_EQ(out->words[t.words.head].inflects, 1);
}

TEST_F(UdTest, GodanVerbWithTwoSensesAndCaseFrames) {
  EntryPtr e = newEntry();
  int g = group(e.get(), "書く", "かく", "V", "K5");
  int p1 = udNewPattern(e.get(), g);
  caseSlot(e.get(), p1, "が");
  caseSlot(e.get(), p1, "を");
  list(e.get(), &e->patterns[p1].restrictions, {"ING"});
  // Case number 2 equals the ordinal caseSlot gave to を, the second slot of this pattern.
  int w = english(e.get(), p1, "write", "E_V", 2);
  list(e.get(), &e->words[w].generation, {"c_obj"});
  int p2 = udNewPattern(e.get(), g);
  caseSlot(e.get(), p2, "に");
  english(e.get(), p2, "draw", "E_V");
  EntryPtr out = roundTrip(*e, "書く");
  // Both senses share one group and so one record, under the stem 書; the count of 2 below shows
  // that they still come back as separate patterns.
  EXPECT_EQ(records("書"), 1);
  EXPECT_EQ(out->groups[0].patterns.count, 2);
}

TEST_F(UdTest, NounWithEnglishCountability) {
  EntryPtr e = newEntry();
  int g = group(e.get(), "本", "ほん", "N", "OO");
  list(e.get(), &e->groups[g].features, {"CON"});
  int p = udNewPattern(e.get(), g);
  int w = english(e.get(), p, "book", "E_N");
  int d = udNewDetail(e.get(), w);
  e->details[d].v[0] = static_cast<int16_t>(udAddString(e.get(), "books"));
  e->details[d].v[3] = static_cast<int16_t>(id("C"));
  e->details[d].v[5] = static_cast<int16_t>(id("INDEF"));
  // This second word gets no detail and sets an instead, so the round trip covers words with and
  // without a detail side by side.
  int w2 = english(e.get(), p, "apple", "E_N");
  e->words[w2].an = static_cast<int16_t>(id("AN"));
  EntryPtr out = roundTrip(*e, "本");
  EXPECT_EQ(records("本"), 1);
}

TEST_F(UdTest, RefusedGroupKeepsTheOldEntry) {
  EntryPtr good = ichidanVerb();
  // Something must be stored first, or the refusal below could not show that the old entry
  // survives.
  ASSERT_EQ(udSetEntry(slot, "食べる", good.get()), 1);
  // A 五段 group whose ending cannot spell 食べる is refused as a whole.
  EntryPtr bad = newEntry();
  int g = group(bad.get(), "食べる", nullptr, "V", "K5");
  int p = udNewPattern(bad.get(), g);
  english(bad.get(), p, "x", "E_V");
  EXPECT_EQ(udSetEntry(slot, "食べる", bad.get()), kErrEntryWrite);
  EntryPtr out = newEntry();
  ASSERT_EQ(udGetEntry(slot, "食べる", out.get()), 1);
  // The comparison is with the entry as first stored, so a partly applied refusal would show up as
  // a difference in text.
  EXPECT_EQ(describe(*out), describe(*good));
  // A read-only slot or a missing one stores nothing.
  EXPECT_EQ(udSetEntry(7, "食べる", good.get()), 0);
  // An empty entry deletes the head word.
  EntryPtr empty = newEntry();
  // The call reports 1 as for a normal store, and the two checks below show that both the entry
  // and its record under the stem are gone.
  EXPECT_EQ(udSetEntry(slot, "食べる", empty.get()), 1);
  EXPECT_EQ(udGetEntry(slot, "食べる", out.get()), 0);
  EXPECT_EQ(records("食べ"), 0);
}

TEST_F(UdTest, DamagedImagesAreRefusedBeforeAnythingChanges) {
  EntryPtr good = ichidanVerb();
  ASSERT_EQ(udSetEntry(slot, "食べる", good.get()), 1);
  std::vector<uint8_t> img = image(*good);
  struct Case {
    const char* what;
    int offset;
    int16_t value;
  };
  const int pattern0 = 12 + 10;  // group 0's pattern-list head
  // Each case changes a single 16-bit value in an otherwise valid image, so a refusal can only
  // come from that value. Pool slots are two bytes wide, which puts slot 1 at 27822 + 2.
  const Case cases[] = {
      {"pattern list head past the table", pattern0, 100},
      {"pattern list head negative", pattern0, -3},
      {"pool slot 1 points into the gap", 27822 + 2, 3990},
      {"pool slot 1 points past the text", 27822 + 2, 4001},
      {"gap size past the text", 27816, 4000},
      {"slot count", 27820, 500},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bad = img;
    // Image values are stored low byte first: 3990 is 0x0F96 and becomes 0x96, 0x0F, while -3
    // becomes 0xFD, 0xFF.
    bad[static_cast<size_t>(c.offset)] = static_cast<uint8_t>(c.value & 0xFF);
    bad[static_cast<size_t>(c.offset) + 1] = static_cast<uint8_t>((c.value >> 8) & 0xFF);
    EXPECT_EQ(udSetImage(slot, "食べる", bad.data(), static_cast<int>(bad.size())), kErrBadArgument) << c.what;
  }
  // A wrong size has its own error code, apart from the one for damaged contents. The record count
  // after it shows that none of the refused images removed the stored entry.
  EXPECT_EQ(udSetImage(slot, "食べる", img.data(), kDicEntryImageSize - 1), kErrBufferTooSmall);
  EXPECT_EQ(records("食べ"), 1);
  std::vector<uint8_t> small(100);
  EXPECT_EQ(udGetImage(slot, "食べる", small.data(), 100), kErrBufferTooSmall);
  std::vector<uint8_t> full(kDicEntryImageSize);
  // A missing head word is an error code here, while udGetEntry reports it as 0.
  EXPECT_EQ(udGetImage(slot, "飲む", full.data(), kDicEntryImageSize), kErrEntryNotFound);
}

TEST_F(UdTest, StringPoolClosesItsGapFromEitherSide) {
  EntryPtr e = newEntry();
  int a = udAddString(e.get(), "alpha");
  int b = udAddString(e.get(), "beta");
  int c = udAddString(e.get(), "gamma");
  udRemoveString(e.get(), b);  // gap after the string
  EXPECT_STREQ(dicEntryString(*e, a), "alpha");
  EXPECT_STREQ(dicEntryString(*e, c), "gamma");
  EXPECT_EQ(dicEntryString(*e, b), nullptr);
  int d = udAddString(e.get(), "delta");
  udRemoveString(e.get(), c);  // the gap now lies before gamma's old place
  EXPECT_STREQ(dicEntryString(*e, a), "alpha");
  EXPECT_STREQ(dicEntryString(*e, d), "delta");
  EXPECT_EQ(dicEntryCheck(*e), 0);
  // "alpha" and "delta" remain, each five letters and a terminator, hence 6 and 6; one further
  // byte is never part of the gap. The space of "beta" and "gamma" has to be back in the gap for
  // this to hold.
  EXPECT_EQ(e->pool.gapSize, kDicPoolCapacity - 1 - 6 - 6);
  // Full pool: a string no longer fits.
  std::string big(3990, 'x');
  // With its terminator the string needs 3991 bytes, more than the gap now offers. udAddString
  // then gives 0, the number that the entries use for "no string".
  EXPECT_EQ(udAddString(e.get(), big.c_str()), 0);
}

TEST_F(UdTest, DictionaryFormFindsOnlyStemsItsEndingsSpell) {
  // くる (カ変３) is stored with an empty stem.
  EntryPtr e = newEntry();
  int g = group(e.get(), "くる", nullptr, "V", "K3");
  english(e.get(), udNewPattern(e.get(), g), "come", "E_V");
  ASSERT_EQ(udSetEntry(slot, "くる", e.get()), 1);
  // A 五段 record whose stem is く cannot spell くる.
  RecSpec spec;
  // The record is built and appended by hand, past udSetEntry, so that a stem which does not fit
  // the head word is in the dictionary. As 書く is 書 plus く, this stem spells くく and not くる.
  spec.head = "く";
  spec.pos = 5;
  spec.type = id("K5");
  std::vector<unsigned char> rec(256);
  int n = recBuild(dicGetContext(slot), spec, rec.data(), static_cast<int>(rec.size()));
  ASSERT_GT(n, 0);
  ASSERT_EQ(dicAppendRecord(slot, "く", rec.data(), n), 0);
  int counter = 0;
  std::vector<int> types;
  // Slot -1 searches across the open dictionaries, and counter carries the position from one call
  // to the next. The type byte is turned into a global value number so that it can be compared
  // with what id gives.
  while (RecHandle* h = dicFindEntry(-1, "くる", 4, &counter))
    types.push_back(dicGlobalValueId(h, h->bytes[JDC_R_TYPE]));
  // Exactly one type is expected: the く record is in the searched dictionary but must be passed
  // over.
  EXPECT_EQ(types, std::vector<int>{id("K3")});
  EntryPtr out = newEntry();
  ASSERT_EQ(udGetEntry(slot, "くる", out.get()), 1);
  // The stored stem is empty, so the head word must be rebuilt from the ending.
  EXPECT_STREQ(dicEntryString(*out, out->groups[0].head), "くる");
}

TEST(UdMerge, GroupsMergeAcrossDictionariesAndSplitByTypeInOne) {
  TempDir dir;
  // A second user dictionary with two verb records whose stem 来 spells 来る
  // (ラ行五段 and 一段), English nouns with an EINFL string without a TAB.
  {
    DicContext c;
    ASSERT_NE(jdcOpen(&c, dir.file("other").c_str(), "w", -1, JDC_KIND_USER, 1), nullptr);
    // Both records have the same stem and the same items and differ only in type, so type alone
    // can keep them apart when they are read.
    for (int type : {id("R5"), id("UL")}) {
      RecSpec spec;
      spec.head = "来";
      spec.pos = 5;
      spec.type = type;
      spec.items = {{VAL_TAG_VALUE, 1224, ""}, {VAL_TAG_NUMBER, 1, ""}, {VAL_TAG_VALUE, 1222, ""},
                    {VAL_TAG_VALUE, 1227, ""}, {VAL_TAG_NUMBER, 1, ""}, {VAL_TAG_VALUE, 1225, ""},
                    {VAL_TAG_VALUE, 1233, ""}, {VAL_TAG_NUMBER, 1, ""}, {VAL_TAG_VALUE, 1231, ""},
                    {VAL_TAG_VALUE, 1137, ""}, {VAL_TAG_STRING, 0, "volume"}, {VAL_TAG_VALUE, 1139, ""},
                    {VAL_TAG_VALUE, 1253, ""}, {VAL_TAG_STRING, 0, "volumes"}, {VAL_TAG_VALUE, 1232, ""},
                    {VAL_TAG_VALUE, 1226, ""}, {VAL_TAG_VALUE, 1223, ""}};
      std::vector<unsigned char> rec(1024);
      int n = recBuild(&c, spec, rec.data(), static_cast<int>(rec.size()));
      ASSERT_GT(n, 0);
      ASSERT_EQ(jdcAppend(&c, rec.data(), n), 0);
    }
    // This dictionary is closed before dicApplySpec opens the same files as part of the set.
    jdcClose(&c);
  }
  // The spec lists two dictionaries separated by a TAB. The order counts: rows[1] is used below to
  // reach the second one.
  ASSERT_EQ(dicApplySpec("W" + dir.file("user") + "\tU" + dir.file("other")), 0);
  int w = gDicSet.registrationSlot;
  EntryPtr e = newEntry();
  int g = group(e.get(), "来る", nullptr, "V", "UL");
  english(e.get(), udNewPattern(e.get(), g), "come", "E_V");
  ASSERT_EQ(udSetEntry(w, "来る", e.get()), 1);

  EntryPtr all = newEntry();
  ASSERT_EQ(udGetEntry(-1, "来る", all.get()), 1);
  ASSERT_EQ(all->groupCount, 1);  // same part of speech: one group
  // One pattern comes from the entry just stored and one from each of the two records in the other
  // dictionary. The types R5 and UL do not split them when slot -1 reads across dictionaries.
  EXPECT_EQ(all->groups[0].patterns.count, 3);
  EntryPtr one = newEntry();
  ASSERT_EQ(udGetEntry(gDicSet.rows[1].slot, "来る", one.get()), 1);
  ASSERT_EQ(one->groupCount, 2);  // one dictionary: apart by type
  const DicPattern& p = one->patterns[one->groups[0].patterns.head];
  const DicEnglishWord& word = one->words[one->translations[p.translations.head].words.head];
  // Index 0 means no detail, so this must stop the test before the next line reads the table.
  ASSERT_NE(word.detail, 0);
  EXPECT_STREQ(dicEntryString(*one, one->details[word.detail].v[0]), "volumes");  // taken whole as the plural
  // A plain TEST has no TearDown, so the global set is closed here, before dir is destroyed.
  dicCloseAll();
}

// ---- stops part-way -----------------------------------------------------------

namespace {

// The files of the dictionary pair (and the journal of a change in progress)
// after each write of an operation, as a writer killed there leaves them.
struct Stop {
  std::string step, jdc, idx, journal;
  // Tells a journal that exists but is empty from no journal at all; the text is "" in both cases.
  bool hasJournal = false;
};
// The write hook receives only the step name, so the list and the base path reach it through these
// two globals. gStops points at a local vector of entryAtEveryStop and is good only while that
// function runs.
std::vector<Stop>* gStops = nullptr;
std::string gStopBase;

// Reads the files by name while the dictionary is still open. It therefore catches what has
// reached the files and not what the process still holds in memory.
Stop snapshot(const char* step) {
  Stop s{step, readFile(gStopBase + ".jdc"), readFile(gStopBase + ".idx"), "", false};
  s.hasJournal = std::filesystem::exists(gStopBase + ".jnl");
  if (s.hasJournal) s.journal = readFile(gStopBase + ".jnl");
  return s;
}
void recordStop(const char* step) { gStops->push_back(snapshot(step)); }

// A noun entry of the head word with one group per English word.
EntryPtr nounEntry(const char* head, std::initializer_list<const char*> words) {
  EntryPtr e = newEntry();
  for (const char* w : words) {
    int g = group(e.get(), head, "ねこ", "N", "OO");
    english(e.get(), udNewPattern(e.get(), g), w, "E_N");
  }
  return e;
}

}  // namespace

class UdStopTest : public UdTest {
 protected:
  // Runs the operation with a snapshot after every write, then reopens each
  // snapshot for writing (which mends a cut change) and gives what the head
  // word reads as there: its description, or "" when it is gone.
  template <class F>
  std::vector<std::pair<std::string, std::string>> entryAtEveryStop(const char* head, F operation) {
    std::vector<Stop> stops;
    gStopBase = dir.file("user");
    // Taken before the hook is set and before the operation starts, so the first result is always
    // the old state.
    stops.push_back(snapshot("before"));
    gStops = &stops;
    // The hook is set only around the operation. Otherwise the writes that mend the copies below
    // would be recorded too, growing the vector that is being walked.
    gDicWriteHook = recordStop;
    operation();
    gDicWriteHook = nullptr;
    dicCloseAll();
    std::vector<std::pair<std::string, std::string>> seen;
    for (std::size_t i = 0; i < stops.size(); ++i) {
      // Every snapshot gets files of its own, so mending one cannot disturb another or the
      // original.
      std::string copy = dir.file("stop" + std::to_string(i));
      writeFile(copy + ".jdc", stops[i].jdc);
      writeFile(copy + ".idx", stops[i].idx);
      // The journal file is created only if it existed at that moment, since its presence is part
      // of the state being tested.
      if (stops[i].hasJournal) writeFile(copy + ".jnl", stops[i].journal);
      EXPECT_EQ(dicApplySpec("W" + copy), 0) << stops[i].step;
      EntryPtr out = newEntry();
      int found = udGetEntry(gDicSet.registrationSlot, head, out.get());
      // The running number keeps stops apart when the same step name occurs more than once.
      seen.push_back({std::to_string(i) + " " + stops[i].step, found == 1 ? describe(*out) : ""});
      EXPECT_FALSE(std::filesystem::exists(copy + ".jnl")) << "the journal outlives its mending";
      dicCloseAll();
    }
    return seen;
  }
};

TEST_F(UdStopTest, ReplacingAnEntryLeavesTheOldOrTheNewAtEveryStop) {
  EntryPtr old = nounEntry("猫", {"cat", "kitty"});
  ASSERT_EQ(udSetEntry(slot, "猫", old.get()), 1);
  EntryPtr fresh = nounEntry("猫", {"puss", "tabby", "moggy"});
  auto seen = entryAtEveryStop("猫", [&] { EXPECT_EQ(udSetEntry(slot, "猫", fresh.get()), 1); });
  // Without this lower bound the test would also pass if the hook were never called, with "before"
  // as the only stop.
  ASSERT_GT(seen.size(), 7u);
  // The entries as they read back (groups of one part of speech merge).
  const std::string was = seen.front().second, now = seen.back().second;
  // These three checks prove that the old and new texts really differ and hold the expected words,
  // so the comparison below cannot pass on two empty or equal texts.
  EXPECT_NE(was.find("kitty"), std::string::npos);
  EXPECT_NE(now.find("moggy"), std::string::npos);
  EXPECT_EQ(now.find("kitty"), std::string::npos);
  // A mixture of old and new words, or an entry lost on the way, equals neither text and fails
  // with the name of its stop.
  for (const auto& [stop, entry] : seen) EXPECT_TRUE(entry == was || entry == now) << stop << "\n" << entry;
}

TEST_F(UdStopTest, DeletingEveryRecordOfAHeadWordEndsAllOrNone) {
  EntryPtr old = nounEntry("猫", {"cat", "kitty", "puss"});
  ASSERT_EQ(udSetEntry(slot, "猫", old.get()), 1);
  // Three groups make three records under one key, so the deletion has points in between at which
  // only some of them could be gone.
  ASSERT_EQ(records("猫"), 3);
  auto seen = entryAtEveryStop("猫", [&] { EXPECT_EQ(udDeleteEntry(slot, "猫", nullptr), 1); });
  ASSERT_GT(seen.size(), 3u);
  const std::string was = seen.front().second;
  EXPECT_NE(was.find("puss"), std::string::npos);
  for (const auto& [stop, entry] : seen) EXPECT_TRUE(entry == was || entry.empty()) << stop << "\n" << entry;
  // Needed because a deletion that never took effect would satisfy the loop above at every stop.
  EXPECT_EQ(seen.back().second, "");
}
