/*
 * Edits a store of sentences, each with a source line (side 0) and a translation line (side 1),
 * and checks texts, marks, entries and work records against expected values. Most tests take a
 * snapshot, make one edit or a short chain of edits, call Undo once and compare a new snapshot
 * with the first. Character changes go through a loaded line, so CommitLine comes before a
 * snapshot that follows marks set by hand; it also ends the chance to undo typing. Sentences and
 * characters count from 1, while an insert position names the item to insert after, with 0 for the
 * front.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <tuple>

#include "store_util.h"

using namespace textlib;
using namespace textlib_test;

namespace {

// Selects whole sentences first to last, both included. The two low bits of state choose the
// sides: with both set the end point lies on side 1, otherwise on side 0. The default therefore
// runs from the source of the first sentence to the translation of the last.
SelectionRecord Sentences(int first, int last, std::uint16_t state = kSelSentences | 0x3) {
  std::int16_t endSide = (state & 0x3) == 0x3 ? 1 : 0;
  return SelectionRecord{state, {static_cast<std::uint32_t>(first), 1, 0},
                         {static_cast<std::uint32_t>(last), 1, endSide}};
}

// Selects characters within one line; from and to are both included, so 2 to 4 covers three
// characters. The state is 1 for the source and 2 for the translation, and must agree with the
// side in both points.
SelectionRecord InLine(int n, int from, int to, int side) {
  return SelectionRecord{static_cast<std::uint16_t>(side == 0 ? 1 : 2),
                         {static_cast<std::uint32_t>(n), static_cast<std::uint16_t>(from), static_cast<std::int16_t>(side)},
                         {static_cast<std::uint32_t>(n), static_cast<std::uint16_t>(to), static_cast<std::int16_t>(side)}};
}

// A single-byte character sits in the high byte of the code, so 'd' (0x64) becomes 0x6400, whereas
// a double-byte character fills both bytes, as in 0x82A0. The cast to unsigned char keeps bytes
// above 0x7F from being sign-extended before the shift.
CharCell Cell(char c) { return CharCell{0, static_cast<CharCode>(static_cast<unsigned char>(c) << 8), 0, 0}; }

}  // namespace

TEST(SentenceStore, InsertAndLimits) {
  StoreFixture f;
  ASSERT_EQ(f.Add("one", "", 1), 1);
  LineString line("two");
  SentenceItem item{0x12, 0x40};
  EXPECT_EQ(f.store.InsertSentence(1, &line, 0, &item, 2, 3, 0), 1);  // the work result
  // The item's two values come back in the opposite order in the entry: {0x12, 0x40} is stored as
  // 0x40, 0x12. The 3 is the status argument of the call.
  EXPECT_EQ(*f.store.Entry(2), (SentenceEntry{0x40, 0x12, 3}));
  EXPECT_EQ(f.Text(2, 1), "");
  // Position 0 inserts in front of sentence 1, and side 1 puts the text on the translation,
  // leaving the source empty. The new key 5 must therefore come before 1 and 2 in the work index.
  EXPECT_EQ(f.store.InsertSentence(0, &line, 1, nullptr, 5, 0, 0), 1);
  EXPECT_EQ(f.Text(1, 0), "");
  EXPECT_EQ(f.Text(1, 1), "two");
  EXPECT_EQ(Keys(f.work), (std::vector<int>{5, 1, 2}));
  EXPECT_TRUE(f.store.IsModified());
  // One byte over the limit of 1024.
  std::string big(1025, 'x');
  LineString tooLong(big.c_str());
  EXPECT_EQ(f.store.InsertSentence(0, &tooLong, 0, nullptr, 0, 0, 0), kErrLineTooLong);
  // Only the second line of the pair is too long, yet the whole pair must be refused; the count of
  // 3 below shows that the good line was not added alone.
  EXPECT_EQ(f.store.InsertPair(0, &line, &tooLong, nullptr, 0, 0), kErrLineTooLong);
  EXPECT_EQ(f.store.GetCount(), 3);
  EXPECT_TRUE(f.RecordsInStep());
  SentenceStore bare;
  // The same call gave 1 with a work store attached, so a caller must read 0 as success too and
  // test for failure with < 0.
  EXPECT_EQ(bare.InsertSentence(0, &line, 0, nullptr, 0, 0, 0), 0);  // without a work store
}

TEST(SentenceStore, TheTenThousandthSentenceAndAFullLine) {
  StoreFixture f;
  LineString line("s");
  // Each sentence goes in after the i already there, so the table is filled at its end until it
  // holds exactly kMaxSentences.
  for (int i = 0; i < kMaxSentences; ++i) ASSERT_GE(f.store.InsertSentence(i, &line, 0, nullptr, 0, 0, 0), 0);
  EXPECT_EQ(f.store.InsertSentence(0, &line, 0, nullptr, 0, 0, 0), kErrTooManySentences);
  EXPECT_EQ(f.store.InsertPair(0, &line, &line, nullptr, 0, 0), kErrTooManySentences);
  // A split adds a sentence as well, so it has to respect the same limit as the inserts.
  EXPECT_EQ(f.store.SplitSentence(1, 1, 0), kErrTooManySentences);
  EXPECT_EQ(f.store.GetCount(), kMaxSentences);
  EXPECT_EQ(f.work->count, static_cast<std::uint32_t>(kMaxSentences));
  std::string full(1023, 'a');
  full += "\x82";  // 1024 bytes with the lone lead byte
  LineString l(full.c_str());
  ASSERT_EQ(f.store.ReplaceLine(1, l, 0, 1), 0);
  // The line is exactly full, and one more single-byte character would make 1025 bytes. The length
  // checked next shows that the refusal left the line alone.
  EXPECT_EQ(f.store.InsertCharCell(1, 0, Cell('b'), 0), kErrLineTooLong);
  EXPECT_EQ(f.store.GetLineLength(1, 0), 1024);
}

TEST(SentenceStore, TypingResetsTranslationMarksAndUndoRestoresThem) {
  StoreFixture f;
  f.Add("abc", "xyz", 1);
  f.store.SetPhraseMark(1, 2, 2, 1, 1);
  // Committed before the snapshot, so that the mark belongs to the compared state and the typing
  // below is the only thing left to undo.
  f.store.CommitLine();
  const auto before = f.Snapshot();
  // Inserts after character 3, the last one, and returns 4, the position of the new character.
  ASSERT_EQ(f.store.InsertCharCell(1, 3, Cell('d'), 0), 4);
  EXPECT_EQ(f.store.GetCharAttr(1, 2, 1), kDefaultAttr);  // the translation's marks are gone
  EXPECT_EQ(f.store.GetSentenceStatus(1) & kStatusChanged, kStatusChanged);
  EXPECT_EQ(f.store.GetUndoState(), kUndoTyping);
  SelectionRecord rec;
  ASSERT_EQ(f.store.Undo(&rec), 0);
  // The selection handed back by Undo tells the caller where to put the cursor, here in front of
  // the first character of the source.
  EXPECT_EQ(rec.end, (SelectionPoint{1, 0, 0}));
  EXPECT_EQ(f.Snapshot(), before);
  // After a commit the typing cannot be undone.
  f.store.InsertCharCell(1, 3, Cell('d'), 0);
  f.store.CommitLine();
  EXPECT_EQ(f.store.GetUndoState(), 0);
  EXPECT_EQ(f.store.Undo(&rec), -1);
  EXPECT_EQ(f.Text(1, 0), "abcd");
  // Typing on the translation side locks the sentence.
  f.store.InsertCharCell(1, 0, Cell('q'), 1);
  EXPECT_EQ(f.store.GetSentenceStatus(1) & kStatusLocked, kStatusLocked);
}

TEST(SentenceStore, CharactersAndPhraseMarks) {
  StoreFixture f;
  f.Add("ab\x82\xA0", "", 1);
  CharCell c;
  EXPECT_EQ(f.store.GetCharCell(1, 3, &c, 0), 4);
  EXPECT_EQ(c.code, 0x82A0);
  EXPECT_EQ(f.store.IsDoubleByte(1, 3, 0), 1);
  EXPECT_EQ(f.store.IsDoubleByte(1, 1, 0), 0);
  // Characters 2 and 3 take one and two bytes, which makes 3; the first two characters alone would
  // give 2.
  EXPECT_EQ(f.store.GetByteLength(1, 2, 0), 3);
  struct Case { int level, kind; std::uint16_t attr, user; };
  // The user word holds the kind in its low bits for level 1 and from bit 8 up for level 2, so
  // kind 3 of level 2 reads 0x0300. In the attribute, kind 1 sets one more bit than the other
  // kinds tried: 0x1400 against 0x0400 on level 1, 0x2C00 against 0x0C00 on level 2.
  for (Case k : {Case{1, 1, 0x1400, 0x0001}, {1, 5, 0x0400, 0x0005}, {2, 1, 0x2C00, 0x0100}, {2, 3, 0x0C00, 0x0300}}) {
    // Attribute and user word are cleared first, because both levels share them and bits from the
    // previous case would spoil the comparison.
    f.store.SetCharAttr(1, 1, kDefaultAttr, 0);
    f.store.SetCharUserWord(1, 1, 0, 0);
    f.store.SetPhraseMark(1, 1, k.kind, 0, k.level);
    EXPECT_EQ(f.store.GetCharAttr(1, 1, 0), kDefaultAttr | k.attr) << k.level << "/" << k.kind;
    EXPECT_EQ(f.store.GetCharUserWord(1, 1, 0), k.user);
    EXPECT_EQ(f.store.GetPhraseKind(1, 1, 0, k.level), k.kind);
  }
  // Phrase numbers lie above the kinds in the same word, from bit 3 for level 1 and from bit 11
  // for level 2: 7 << 3 | 9 << 11 is 0x4838. A level other than these two reads as 0.
  f.store.SetCharUserWord(1, 2, static_cast<std::uint16_t>(7 << 3 | 9 << 11), 0);
  EXPECT_EQ(f.store.GetPhraseNumber(1, 2, 0, 1), 7);
  EXPECT_EQ(f.store.GetPhraseNumber(1, 2, 0, 2), 9);
  EXPECT_EQ(f.store.GetPhraseNumber(1, 2, 0, 3), 0);
  f.store.SetCharFlags(1, 2, 0x4400, 0);
  EXPECT_EQ(f.store.GetCharFlags(1, 2, 0), 0x4400);
  // Setting the flags must leave the low byte of the attribute word as it was.
  EXPECT_EQ(f.store.GetCharAttr(1, 2, 0) & 0xFF, kDefaultAttr & 0xFF);
  f.store.CommitLine();
  EXPECT_GT(f.store.ResetLineMarks(1, 0), 0);
  EXPECT_EQ(f.store.GetCharAttr(1, 2, 0), kDefaultAttr);
  // Out of range: defaults and -1.
  EXPECT_EQ(f.store.GetCharAttr(9, 1, 0), kDefaultAttr);
  EXPECT_EQ(f.store.GetCharUserWord(1, 99, 0), 0);
  EXPECT_EQ(f.store.LoadLine(9, 0), -1);
  EXPECT_EQ(f.store.SetCharAttr(1, 99, 1, 0), -1);
  SentenceItem item;
  EXPECT_EQ(f.store.GetSentenceItem(5, &item), -1);
  f.store.SetSentenceStatus(1, 0x7);
  // The low status bits are replaced, not added: after 0x7, setting 0x1 must leave just 0x1.
  f.store.SetSentenceStatus(1, 0x1);
  EXPECT_EQ(f.store.GetSentenceStatus(1) & 0xF, 0x1);
}

TEST(SentenceStore, ValueWordReadings) {
  // A translation kind never reads as a line kind.
  for (int kind : {1, 8, 14, 15}) EXPECT_EQ(LineKindOf(WithTranslationKind(0, kind)), 0) << kind;
  // Both kinds share one value word. The checks that follow show that writing or clearing the line
  // kind keeps the translation kind, and that a translation kind of 15 does not spill into the
  // line kind.
  const std::int16_t heading = WithLineKind(WithTranslationKind(0, 15), kLineKindHeading);
  EXPECT_EQ(LineKindOf(heading), kLineKindHeading);
  EXPECT_EQ(TranslationKindOf(heading), 15);
  EXPECT_EQ(TranslationKindOf(WithLineKind(heading, kLineKindUntranslated)), 15);
  EXPECT_EQ(LineKindOf(WithLineKind(heading, 0)), 0);
}

TEST(SentenceStore, DeletingEverythingLeavesOneEmptySentence) {
  StoreFixture f;
  for (int i = 1; i <= 4; ++i) f.Add(("s" + std::to_string(i)).c_str(), "t", static_cast<std::int16_t>(i));
  const auto before = f.Snapshot();
  SelectionRecord rec = Sentences(1, 4);
  SelectionPoint at;
  ASSERT_EQ(f.store.DeleteSelection(&rec, &at), 4);
  EXPECT_EQ(f.store.GetCount(), 1);
  EXPECT_EQ(f.Text(1, 0), "");
  // The empty sentence left behind gets a work record of its own with key -1, so entries and
  // records still match one to one.
  EXPECT_EQ(Keys(f.work), (std::vector<int>{-1}));
  EXPECT_EQ(at, (SelectionPoint{2, 1, 0}));
  // The limit stays at the full maximum although the four deleted sentences are still held for the
  // undo.
  EXPECT_EQ(f.store.SentenceLimit(), kMaxSentences);
  EXPECT_EQ(f.store.GetUndoState(), kUndoDeletion);
  ASSERT_EQ(f.store.Undo(&rec), 0);
  // For this to match, Undo must also take away the empty sentence and its -1 record, not merely
  // put the four sentences back.
  EXPECT_EQ(f.Snapshot(), before);
  EXPECT_EQ(rec.end.sentence, 1u);
  EXPECT_EQ(f.store.SentenceLimit(), kMaxSentences);
  EXPECT_TRUE(f.RecordsInStep());
}

TEST(SentenceStore, UndoingADeletionFromSentenceOneBringsTheRecordsBackInFront) {
  StoreFixture f;
  for (int i = 1; i <= 5; ++i) f.Add(("s" + std::to_string(i)).c_str(), "", static_cast<std::int16_t>(i));
  SelectionRecord rec = Sentences(1, 2);
  SelectionPoint at;
  ASSERT_EQ(f.store.DeleteSelection(&rec, &at), 2);
  EXPECT_EQ(Keys(f.work), (std::vector<int>{3, 4, 5}));
  ASSERT_EQ(f.store.Undo(&rec), 0);
  // The records have to return before index 0; putting them back after some existing record would
  // give an order such as 3, 1, 2, 4, 5.
  EXPECT_EQ(Keys(f.work), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(f.Sources(), (std::vector<std::string>{"s1", "s2", "s3", "s4", "s5"}));
  // Looks at the record's content as well as its key. The record index counts from 0, unlike
  // sentence numbers.
  EXPECT_EQ(Record(f.work, 0).first, "info 1");
}

TEST(SentenceStore, OneSideOfWholeSentences) {
  StoreFixture f;
  f.Add("a", "x", 1);
  f.Add("b", "y", 2);
  f.store.SetPhraseMark(2, 1, 2, 0, 1);
  f.store.CommitLine();
  const auto before = f.Snapshot();
  SelectionRecord rec = Sentences(1, 2, kSelSentences | kSelTranslation);
  rec.end.side = 0;
  SelectionPoint at;
  // With one side selected, the result still counts the two sentences touched, but none is
  // removed: just their translation lines are emptied.
  ASSERT_EQ(f.store.DeleteSelection(&rec, &at), 2);
  EXPECT_EQ(f.Text(1, 1), "");
  EXPECT_EQ(f.Text(2, 1), "");
  EXPECT_EQ(f.Text(2, 0), "b");
  EXPECT_EQ(at, (SelectionPoint{1, 1, 1}));
  ASSERT_EQ(f.store.Undo(&rec), 0);
  EXPECT_EQ(f.Snapshot(), before);
}

TEST(SentenceStore, DeletionThenTypingIsUndoneInOneStep) {
  StoreFixture f;
  f.Add("abcdef", "t", 1);
  const auto before = f.Snapshot();
  SelectionRecord rec = InLine(1, 2, 4, 0);
  SelectionPoint at;
  ASSERT_EQ(f.store.DeleteSelection(&rec, &at), 3);
  EXPECT_EQ(f.Text(1, 0), "aef");
  EXPECT_EQ(at, (SelectionPoint{1, 4, 0}));
  f.store.InsertCharCell(1, 1, Cell('Z'), 0);
  // Typing after a deletion adds its bit and keeps the deletion's, so a single Undo has to take
  // back both.
  EXPECT_EQ(f.store.GetUndoState(), kUndoTyping | kUndoDeletion);
  ASSERT_EQ(f.store.Undo(&rec), 0);
  EXPECT_EQ(f.Snapshot(), before);
  EXPECT_EQ(f.store.GetUndoState(), 0);
  // The cursor goes back to character 2, where the deleted range began.
  EXPECT_EQ(rec.end, (SelectionPoint{1, 2, 0}));
}

TEST(SentenceStore, SplitAtTheEnds) {
  struct Case { int pos; std::vector<std::string> sources; int result; };
  // The position names the first character of the new sentence: splitting "bcd" at 2 gives "b" and
  // "cd". The result is 1 when characters move and 0 when merely an empty sentence is added, so 0
  // does not mean that nothing happened.
  const Case cases[] = {
      {1, {"a", "", "bcd", "e"}, 0},    // an empty sentence before
      {0, {"a", "", "bcd", "e"}, 0},    // 0 is taken as 1
      {4, {"a", "bcd", "", "e"}, 0},    // after the last character
      {2, {"a", "b", "cd", "e"}, 1},    // in the middle
  };
  for (const Case& c : cases) {
    StoreFixture f;
    f.Add("a", "", 1);
    f.Add("bcd", "x", 2);
    f.Add("e", "", 3);
    f.store.Entry(2)->tagList = 0;
    f.store.Entry(2)->status = 0x40;
    const auto before = f.Snapshot();
    ASSERT_EQ(f.store.SplitSentence(2, c.pos, 0), c.result) << c.pos;
    EXPECT_EQ(f.Sources(), c.sources) << c.pos;
    EXPECT_TRUE(f.RecordsInStep());
    EXPECT_EQ(f.store.GetUndoState(), kUndoSplit);
    SelectionRecord rec;
    ASSERT_EQ(f.store.Undo(&rec), 0) << c.pos;
    EXPECT_EQ(f.Snapshot(), before) << c.pos;
    EXPECT_EQ(rec.end.sentence, 2u);
  }
  StoreFixture f;
  f.Add("abc", "", 1);
  f.store.Entry(1)->tagList = 4;
  // Position 9 lies far behind the three characters and is treated like a split after the last
  // one.
  ASSERT_EQ(f.store.SplitSentence(1, 9, 0), 0);
  EXPECT_EQ(f.store.Entry(2)->tagList, 4);  // the empty sentence after carries the tags
  EXPECT_EQ(f.store.SplitSentence(0, 1, 0), -1);
}

TEST(SentenceStore, SplitOnTheTranslationSideDropsTheMovedMarks) {
  StoreFixture f;
  f.Add("src", "abcd", 1);
  f.store.SetPhraseMark(1, 3, 2, 1, 1);
  f.store.CommitLine();
  // Character 3, the marked one, becomes character 1 of the new sentence. Its mark must not travel
  // with it, and the source of the new sentence stays empty.
  ASSERT_EQ(f.store.SplitSentence(1, 3, 1), 1);
  EXPECT_EQ(f.Text(2, 1), "cd");
  EXPECT_EQ(f.Text(2, 0), "");
  EXPECT_EQ(f.store.GetCharAttr(2, 1, 1), kDefaultAttr);
}

TEST(SentenceStore, JoinInsertsASpaceWhereWordsWouldRun) {
  struct Case { const char* prev; const char* next; bool markBoth; const char* joined; };
  // A space goes in between two single-byte characters unless one is there already. Double-byte
  // text runs on without it, except where marks of the 0x4400 kind meet on both sides, and an
  // empty line needs none.
  const Case cases[] = {
      {"abc", "def", false, "abc def"},
      {"\x82\xA0", "\x82\xA1", false, "\x82\xA0\x82\xA1"},
      {"abc", " def", false, "abc def"},
      {"\x82\xA0", "\x82\xA1", true, "\x82\xA0 \x82\xA1"},  // numbered phrases on both sides
      {"abc", "\x82\xA1", false, "abc\x82\xA1"},
      {"", "def", false, "def"},
  };
  for (const Case& c : cases) {
    StoreFixture f;
    f.Add(c.prev, "p", 1);
    f.Add(c.next, "n", 2);
    if (c.markBoth) {
      f.store.SetCharAttr(1, 1, 0x4400, 0);
      f.store.SetCharAttr(2, 1, 0x4400, 0);
    }
    f.store.CommitLine();
    const auto before = f.Snapshot();
    // The number names the second sentence of the pair, which is joined to the one before it; the
    // other arguments are the side and whether to force the join.
    ASSERT_GE(f.store.JoinSentence(2, 0, 0), 0) << c.joined;
    EXPECT_EQ(f.Sources(), (std::vector<std::string>{c.joined}));
    // The translations are run together without a space, even in the cases where the source gets
    // one.
    EXPECT_EQ(f.Text(1, 1), "pn");
    EXPECT_TRUE(f.RecordsInStep());
    SelectionRecord rec;
    ASSERT_GE(f.store.Undo(&rec), 0);
    EXPECT_EQ(f.Snapshot(), before) << c.joined;
    EXPECT_EQ(rec.end.sentence, 2u);
  }
}

TEST(SentenceStore, JoinOntoAnEmptySentenceOnlyDeletesIt) {
  StoreFixture f;
  f.Add("", "", 1);
  f.Add("x", "y", 2);
  const auto before = f.Snapshot();
  ASSERT_GE(f.store.JoinSentence(2, 0, 0), 0);
  EXPECT_EQ(f.Sources(), (std::vector<std::string>{"x"}));
  // Key 2 survives: the empty first sentence goes with its record, and the second keeps its own
  // instead of being copied over.
  EXPECT_EQ(Keys(f.work), (std::vector<int>{2}));
  SelectionRecord rec;
  ASSERT_GE(f.store.Undo(&rec), 0);
  EXPECT_EQ(f.Snapshot(), before);
  // Sentence 1 has nothing before it, so the call does nothing and returns 0, not an error.
  EXPECT_EQ(f.store.JoinSentence(1, 0, 0), 0);
}

TEST(SentenceStore, JoinChecksBothSidesFirst) {
  // Sizes are in bytes. The source lines are built from two-byte characters, hence the halving,
  // while trnBytes is the total for both translations: 1100 gives two lines of 550 that fit singly
  // but not together.
  struct Case { int prevBytes, nextBytes, trnBytes; int result; };
  const Case cases[] = {
      {600, 424, 0, 0},             // double-byte: no space, exactly 1024
      {600, 426, 0, kErrLineTooLong},
      {2, 2, 1100, kErrLineTooLong},  // the translation does not fit
  };
  for (const Case& c : cases) {
    StoreFixture f;
    std::string prev, next;
    for (int i = 0; i < c.prevBytes / 2; ++i) prev += "\x82\xA0";
    for (int i = 0; i < c.nextBytes / 2; ++i) next += "\x82\xA1";
    std::string trn(c.trnBytes / 2, 't');
    f.Add(prev.c_str(), trn.c_str(), 1);
    f.Add(next.c_str(), trn.c_str(), 2);
    // The length of 7 is passed explicitly because the list contains zero bytes and cannot be
    // measured as a string.
    f.phrases.AddTagList(reinterpret_cast<const std::uint8_t*>("\x01\x00\x03\x00 a\0"), 7);
    f.phrases.AddTagList(reinterpret_cast<const std::uint8_t*>("\x01\x00\x03\x00 b\0"), 7);
    f.store.Entry(1)->tagList = 1;
    f.store.Entry(2)->tagList = 2;
    const auto before = f.Snapshot();
    const int lists = f.phrases.TagListCount();
    // Any result from 0 up counts as success and is mapped to 0. After a refusal the join is
    // called once more and that result is compared, which also checks that a refused join gives
    // the same answer when repeated.
    EXPECT_EQ(f.store.JoinSentence(2, 0, 0) < 0 ? f.store.JoinSentence(2, 0, 0) : 0, c.result) << c.nextBytes;
    if (c.result < 0) {
      EXPECT_EQ(f.Snapshot(), before);  // nothing changed, no tags merged
      EXPECT_EQ(f.phrases.TagListCount(), lists);
    }
  }
  // Two single-byte lines of 512 bytes need a space: 1025.
  StoreFixture f;
  f.Add(std::string(512, 'a').c_str(), "", 1);
  f.Add(std::string(512, 'b').c_str(), "", 2);
  const auto before = f.Snapshot();
  EXPECT_EQ(f.store.JoinSentence(2, 0, 0), kErrLineTooLong);
  EXPECT_EQ(f.Snapshot(), before);
}

TEST(SentenceStore, JoinMergesTagListsOrRefuses) {
  StoreFixture f;
  f.Add("ab", "", 1);
  f.Add("cd", "", 2);
  // Builds a tag list of n tags: the count in the first byte, then two bytes per tag holding 3,
  // the size of its text, then the texts themselves, each a space, a letter and a zero. The
  // letters run a, b, c and so on, so a tag can be told by its text.
  auto list = [](int n) {
    std::vector<std::uint8_t> rec(2 + 2 * n);
    rec[0] = static_cast<std::uint8_t>(n);
    for (int k = 0; k < n; ++k) {
      rec[2 + 2 * k] = 3;
      rec.push_back(' ');
      rec.push_back(static_cast<std::uint8_t>('a' + k % 26));
      rec.push_back(0);
    }
    return rec;
  };
  auto l20 = list(20), l12 = list(12), l3 = list(3);
  const int a = f.phrases.AddTagList(l20.data(), static_cast<std::uint32_t>(l20.size()));
  const int b = f.phrases.AddTagList(l12.data(), static_cast<std::uint32_t>(l12.size()));
  f.store.Entry(1)->tagList = static_cast<std::int16_t>(a);
  f.store.Entry(2)->tagList = static_cast<std::int16_t>(b);
  const auto before = f.Snapshot();
  EXPECT_EQ(f.store.JoinSentence(2, 0, 0), kErrTooManyTags);  // 32 > 31
  EXPECT_EQ(f.Snapshot(), before);
  ASSERT_GE(f.store.JoinSentence(2, 0, 1), 0);  // forced: the second sentence's tags go
  EXPECT_EQ(f.store.Entry(1)->tagList, a);
  SelectionRecord rec;
  // Takes back the forced join, so the next part again starts with two sentences and the first
  // one's 20 tags.
  f.store.Undo(&rec);
  const int c = f.phrases.AddTagList(l3.data(), static_cast<std::uint32_t>(l3.size()));
  f.store.Entry(2)->tagList = static_cast<std::int16_t>(c);
  // The number is stored from bit 3 up, so 2 << 3 is phrase 2 on level 1.
  f.store.SetCharUserWord(2, 1, 2 << 3, 0);  // phrase 2 of the second sentence
  f.store.CommitLine();
  ASSERT_GE(f.store.JoinSentence(2, 0, 0), 0);
  // 20 and 3 tags fit into one list. The merged list is added as a new one right behind list c;
  // the two old lists are not altered.
  EXPECT_EQ(f.store.Entry(1)->tagList, c + 1);
  // The join gives "ab cd", so the marked 'c' is now character 4, and its phrase number becomes 2
  // + 20 = 22. Tag 22 is then the second text of the short list, " b".
  EXPECT_EQ(f.store.GetPhraseNumber(1, 4, 0, 1), 22);  // renumbered behind the first list's 20
  EXPECT_STREQ(f.phrases.GetTagText(1, 22), " b");
}

TEST(SentenceStore, UndoReportsAFailure) {
  StoreFixture f;
  f.Add("a", "", 1);
  f.Add("b", "", 2);
  ASSERT_GE(f.store.JoinSentence(2, 0, 0), 0);
  f.store.SetCharAttr(1, 1, 0x4400, 0);  // a loaded line: the join cannot be undone
  SelectionRecord rec;
  EXPECT_LT(f.store.Undo(&rec), 0);
}

TEST(SentenceStore, UndoingASplitAfterADeletionKeepsTheDeletedRecords) {
  StoreFixture f;
  for (int i = 1; i <= 4; ++i) f.Add(("s" + std::to_string(i) + "xy").c_str(), "t", static_cast<std::int16_t>(i));
  const auto before = f.Snapshot();
  SelectionRecord rec = Sentences(2, 3);
  SelectionPoint at;
  ASSERT_EQ(f.store.DeleteSelection(&rec, &at), 2);
  ASSERT_EQ(f.store.SplitSentence(1, 2, 0), 1);  // moves characters: a new record
  EXPECT_EQ(f.store.GetUndoState(), kUndoSplit | kUndoDeletion);
  // One Undo has to drop the record made by the split and bring back records 2 and 3 that the
  // deletion set aside, without mixing up the two.
  ASSERT_EQ(f.store.Undo(&rec), 0);
  EXPECT_EQ(f.Snapshot(), before);
}

TEST(SentenceStore, UndoingADeletionAfterACompaction) {
  StoreFixture f;
  for (int i = 1; i <= 6; ++i) f.Add(("s" + std::to_string(i)).c_str(), "t", static_cast<std::int16_t>(i));
  const auto before = f.Snapshot();
  SelectionRecord rec = Sentences(2, 4);
  SelectionPoint at;
  ASSERT_EQ(f.store.DeleteSelection(&rec, &at), 3);
  // Growing records of the other sentences leave dead space until the file
  // is rewritten; the parked records go along.
  const std::uint32_t compactions = f.work->compactions;
  for (int round = 1; round <= 6; ++round)
    for (int n = 1; n <= f.store.GetCount(); ++n) {
      // With sentences 2 to 4 deleted, the remaining ones are the old 1, 5 and 6, so n of 2 and 3
      // maps to 5 and 6. The padding grows by 64 bytes a round, so that a record does not fit its
      // old place.
      const std::string info = "info " + std::to_string(n == 1 ? 1 : n + 3) + std::string(static_cast<std::size_t>(round) * 64, ' ');
      ASSERT_EQ(f.store.WorkUpdate(n, info.data(), static_cast<std::uint32_t>(info.size()), "", 0), 1);
    }
  // Without a compaction in between, the undo below would prove nothing about records that have
  // moved.
  EXPECT_GT(f.work->compactions, compactions);
  // Puts the short info texts back, since the snapshot taken before the deletion had them without
  // padding.
  for (int n = 1; n <= f.store.GetCount(); ++n) {
    const std::string info = "info " + std::to_string(n == 1 ? 1 : n + 3);
    f.store.WorkUpdate(n, info.data(), static_cast<std::uint32_t>(info.size()), "", 0);
  }
  ASSERT_EQ(f.store.Undo(&rec), 0);
  EXPECT_EQ(f.Snapshot(), before);
}

TEST(SentenceStore, InsertedRanges) {
  StoreFixture f;
  f.Add("abc", "t", 1);
  const auto before = f.Snapshot();
  LineString ins("XY");
  ASSERT_EQ(f.store.InsertLine(1, 1, ins, 0, 1), 0);
  // Called after the insertion to tell the store what was inserted. In a line the end point lies
  // one past the text: "XY" fills characters 2 and 3, so the end is 4. With whole sentences, as
  // below, the last sentence itself is the end.
  ASSERT_EQ(f.store.SetInsertedRange(SelectionRecord{1, {1, 2, 0}, {1, 4, 0}}), 0);
  EXPECT_EQ(f.Text(1, 0), "aXYbc");
  SelectionRecord rec;
  ASSERT_EQ(f.store.Undo(&rec), 0);
  EXPECT_EQ(f.Snapshot(), before);
  // Whole sentences inserted are removed again, with their records.
  LineString s("new");
  f.store.InsertSentence(1, &s, 0, nullptr, 7, 0, 0);
  f.store.InsertSentence(2, &s, 0, nullptr, 8, 0, 0);
  ASSERT_EQ(f.store.SetInsertedRange(SelectionRecord{kSelSentences | 3, {2, 1, 0}, {3, 1, 1}}), 0);
  ASSERT_EQ(f.store.Undo(&rec), 0);
  EXPECT_EQ(f.Snapshot(), before);
  // Records of undone insertions are thrown away, not kept aside like those of a deletion.
  EXPECT_EQ(f.work->parked, 0u);
}

// A change made through whole lines is one undo step of its own: an earlier
// deletion stays deleted, the sentence gets back both lines and its status,
// inserted sentences leave with their records.
TEST(SentenceStore, AChangeThroughWholeLinesIsOneUndoStep) {
  StoreFixture f;
  f.Add("abcdef", "", 1);
  f.Add("two", "2", 2);
  SelectionRecord rec = InLine(1, 2, 3, 0);
  SelectionPoint at;
  ASSERT_EQ(f.store.DeleteSelection(&rec, &at), 2);
  const auto afterDeletion = f.Snapshot();
  // Mode 0 is called before the sentences are changed, because the old lines and status must be
  // saved while they still exist.
  ASSERT_EQ(f.store.SaveUndoForSentences(1, 1, 0), 0);
  LineString src("new"), trn("New.");
  f.store.ReplaceLine(1, src, 0, 0);
  f.store.ReplaceLine(1, trn, 1, 0);
  f.store.SetSentenceStatus(1, kStatusLocked);
  // An exact comparison: the bit of the earlier deletion must be gone, so that Undo cannot reach
  // behind the saved state.
  ASSERT_EQ(f.store.GetUndoState(), kUndoInsertion);
  ASSERT_EQ(f.store.Undo(&rec), 0);
  EXPECT_EQ(f.Snapshot(), afterDeletion);
  EXPECT_EQ(f.store.GetUndoState(), 0);
  EXPECT_EQ(rec.end.sentence, 1u);

  // A pair inserted after the last sentence.
  f.store.InsertPair(2, &src, &trn, nullptr, 3, 0);
  // Mode 1 is called after the insertion and names sentences that exist already; undoing it
  // removes them instead of restoring old text.
  ASSERT_EQ(f.store.SaveUndoForSentences(3, 3, 1), 0);
  ASSERT_EQ(f.store.Undo(&rec), 0);
  EXPECT_EQ(f.Snapshot(), afterDeletion);
  EXPECT_TRUE(f.RecordsInStep());

  // Sentences the store does not hold leave nothing to undo.
  for (auto [first, last, mode] : {std::tuple{0, 0, 0}, {3, 3, 0}, {2, 1, 1}, {2, 3, 1}}) {
    // Typing first gives the store something to undo, so the check below shows that a failed save
    // clears it. The ranges tried are below 1, past the last sentence, reversed, and partly past
    // the end.
    f.store.InsertCharCell(1, 1, Cell('Z'), 0);
    EXPECT_EQ(f.store.SaveUndoForSentences(first, last, mode), -1) << first << " " << last << " " << mode;
    EXPECT_EQ(f.store.GetUndoState(), 0);
  }
}

// Every allocation of an edit fails once: the edit either completes or
// leaves texts, entries and records as they were.
TEST(SentenceStore, AFailedAllocationLeavesEverythingAsItWas) {
  struct Op { const char* name; int (*run)(StoreFixture&); };
  const Op ops[] = {
      {"insert", [](StoreFixture& f) {
         LineString l("inserted");
         return f.store.InsertSentence(1, &l, 0, nullptr, 9, 0, 0);
       }},
      {"split", [](StoreFixture& f) { return f.store.SplitSentence(2, 2, 0); }},
      {"join", [](StoreFixture& f) { return f.store.JoinSentence(2, 0, 0); }},
      {"delete in line", [](StoreFixture& f) {
         SelectionRecord r = InLine(1, 1, 2, 0);
         SelectionPoint at;
         return f.store.DeleteSelection(&r, &at);
       }},
      {"delete all", [](StoreFixture& f) {
         SelectionRecord r = Sentences(1, 3);
         SelectionPoint at;
         return f.store.DeleteSelection(&r, &at);
       }},
  };
  // Three sentences, and a work index that must grow for the next record.
  auto setup = [](StoreFixture& f) {
    for (int i = 1; i <= 3; ++i) f.Add(("abc" + std::to_string(i)).c_str(), "tr", static_cast<std::int16_t>(i));
    // Leaves no free slot in the work index, so that adding a record has to allocate and this path
    // can fail too.
    f.work->capacity = f.work->count + f.work->parked;
  };
  WarningLog log;
  for (const Op& op : ops) {
    long n;
    {
      StoreFixture f;
      setup(f);
      // A trial run on a fixture of its own counts the allocations of the edit; the loop below
      // then makes each of them fail in turn.
      n = CountAllocations([&] { op.run(f); });
    }
    int failures = 0;
    for (long k = 1; k <= n; ++k) {
      // A fresh fixture for each k keeps memory gained in an earlier round from changing which
      // allocation is the k-th.
      StoreFixture f;
      setup(f);
      const auto before = f.Snapshot();
      int r;
      {
        // The failure is in force for the edit alone; the snapshots lie outside this scope because
        // they allocate as well.
        FailAllocation fail(k);
        r = op.run(f);
      }
      // An edit may get over a failed allocation and still succeed. Then its result is accepted,
      // and only the match between records and sentences is checked.
      if (r < 0) {
        ++failures;
        EXPECT_EQ(f.Snapshot(), before) << op.name << " failing allocation " << k;
      }
      EXPECT_TRUE(f.RecordsInStep()) << op.name << " " << k;
    }
    // An edit that allocates nothing (the join: scratch lines and gaps have
    // room) cannot fail this way.
    EXPECT_EQ(failures > 0, n > 0) << op.name << ": " << n << " allocations";
  }
}

TEST(SentenceStore, AFullSentenceTableWarnsAndRefuses) {
  StoreFixture f;
  LineString line("s");
  // Fills the table up to the point where the next insertion has to enlarge it.
  for (int i = 0; i < SentenceTable::kStep - 9; ++i) ASSERT_GE(f.store.InsertSentence(i, &line, 0, nullptr, 0, 0, 0), 0);
  const auto before = f.Snapshot();
  WarningLog log;
  int r;
  {
    FailAllocation fail(1);  // the table's growth is the first request
    r = f.store.InsertSentence(0, &line, 0, nullptr, 0, 0, 0);
  }
  EXPECT_EQ(r, -1);
  EXPECT_EQ(log.ids, (std::vector<int>{kWarnSentenceTable}));
  EXPECT_EQ(f.Snapshot(), before);
  // The same insertion works once memory is available again, so a refusal does not leave the store
  // unusable.
  EXPECT_GE(f.store.InsertSentence(0, &line, 0, nullptr, 0, 0, 0), 0);
}

// Random edits, each undone at once: texts, marks, entries and records come
// back exactly.
TEST(SentenceStore, EveryUndoableEditIsUndoneExactly) {
  // A fixed seed makes the run repeatable, so a step number from a failure message leads to the
  // same edit again.
  std::mt19937 rng(4711);
  StoreFixture f;
  for (int i = 1; i <= 8; ++i) {
    f.Add(("s" + std::to_string(i) + " text").c_str(), ("t" + std::to_string(i)).c_str(), static_cast<std::int16_t>(i));
    f.store.SetPhraseMark(i, 2, 2, 0, 1);
    f.store.SetPhraseMark(i, 1, 3, 1, 1);
  }
  f.store.CommitLine();
  int undone = 0;
  for (int step = 0; step < 1500; ++step) {
    f.store.CommitLine();
    // With nothing pending at the start of a step, a non-zero undo state further down can come
    // only from this step's edit.
    f.store.ClearUndoState(0);
    const auto before = f.Snapshot();
    const int count = f.store.GetCount();
    const int n = 1 + static_cast<int>(rng() % count);
    const int side = static_cast<int>(rng() % 2);
    const int len = f.store.GetLineLength(n, side);
    SelectionRecord rec;
    SelectionPoint at;
    int r = 0;
    switch (rng() % 8) {
      case 0:  // typing
        // Position 0 inserts in front and len at the end. The length read before the loop stays a
        // valid bound because the line can only grow here.
        for (int k = 0; k < 3; ++k) r = f.store.InsertCharCell(n, static_cast<int>(rng() % (len + 1)), Cell('k'), side);
        break;
      case 1:
        if (len < 1) continue;
        r = f.store.DeleteChar(n, 1 + static_cast<int>(rng() % len), side);
        break;
      case 2: {  // an in-line deletion, sometimes followed by typing
        if (len < 2) continue;
        // Stops at len - 1, so that from + 1 is still a character of the line.
        const int from = 1 + static_cast<int>(rng() % (len - 1));
        rec = InLine(n, from, from + 1, side);
        r = f.store.DeleteSelection(&rec, &at);
        if (rng() % 2) f.store.InsertCharCell(n, from - 1, Cell('w'), side);
        break;
      }
      case 3: {  // whole sentences, both sides or one
        const int last = std::min(count, n + static_cast<int>(rng() % 3));
        // Two times out of three both sides are selected and the sentences go; otherwise the
        // source lines alone are emptied.
        rec = Sentences(n, last, rng() % 3 ? (kSelSentences | 3) : (kSelSentences | 1));
        if ((rec.state & 3) == 1) rec.end.side = 0;
        r = f.store.DeleteSelection(&rec, &at);
        // Follows some deletions with a split, so that one undo must reverse both. The line needs
        // at least two characters for a split at 2 to move text.
        if (r > 0 && rng() % 2 && f.store.GetLineLength(1, 0) > 1) f.store.SplitSentence(1, 2, 0);
        break;
      }
      case 4:
        // The range 0 to len + 1 includes both ends, where the split adds just an empty sentence.
        r = f.store.SplitSentence(n, static_cast<int>(rng() % (len + 2)), side);
        break;
      case 5:
        r = f.store.JoinSentence(n, side, static_cast<int>(rng() % 2));
        break;
      case 6: {
        LineString ins("ins");
        r = f.store.InsertLine(n, static_cast<int>(rng() % (len + 1)), ins, side, 1);
        // The state is side + 1, which gives 1 for the source and 2 for the translation, as in
        // InLine.
        if (r >= 0) r = f.store.SetInsertedRange(SelectionRecord{static_cast<std::uint16_t>(side + 1), {static_cast<std::uint32_t>(n), 1, static_cast<std::int16_t>(side)}, {static_cast<std::uint32_t>(n), 4, static_cast<std::int16_t>(side)}});
        break;
      }
      default: {
        LineString s("added");
        r = f.store.InsertSentence(n, &s, 0, nullptr, 99, 0, 0);
        // The sentence was inserted after n, so it is number n + 1; the range covers both of its
        // sides.
        if (r >= 0) r = f.store.SetInsertedRange(SelectionRecord{kSelSentences | 3, {static_cast<std::uint32_t>(n + 1), 1, 0}, {static_cast<std::uint32_t>(n + 1), 1, 1}});
        break;
      }
    }
    ASSERT_TRUE(f.RecordsInStep()) << step;
    // An edit can also succeed without doing anything, such as joining sentence 1, and then there
    // is nothing to undo.
    if (r < 0 || f.store.GetUndoState() == 0) {
      // Refused edits change nothing.
      if (r < 0) {
        ASSERT_EQ(f.Snapshot(), before) << "step " << step;
      }
      continue;
    }
    ASSERT_EQ(f.store.Undo(&rec), 0) << "step " << step;
    ASSERT_EQ(f.Snapshot(), before) << "step " << step;
    ++undone;
    // Keep the document from shrinking away.
    if (f.store.GetCount() < 4) f.Add("refill text", "r", 50);
  }
  // Guards against a run in which most steps are skipped or refused and the comparisons above
  // hardly ever happen.
  EXPECT_GT(undone, 800);
}
