// Output text assembly: blanks, glue markers, quotes, the doubled full stop,
// capitals, positions, templates, room and handles.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/gen.h"
#include "engine/mem.h"
#include "engine/out.h"
#include "engine/out_words.h"
#include "server_service/out_text.h"

namespace {

// The flag defaults to 0, so most rows give only the text; a row such as {"iPod", 1} sets it to
// keep the word's own case at the start of a text.
struct Word {
  const char* text;
  short resultFlag = 0;
};

// A block filled by hand: words only, as the assembly reads them.
struct Block {
  TrnResult* r;
  // calloc leaves every field not set here at zero, so wordCount starts at 0. The texts are
  // borrowed, not copied: they must outlive the block, and there may be no more words than
  // wordArray holds.
  explicit Block(const std::vector<Word>& words, short templateFlag = 0) {
    r = static_cast<TrnResult*>(std::calloc(1, sizeof(TrnResult)));
    r->words = r->wordArray;
    r->templateFlag = templateFlag;
    for (const Word& w : words) {
      TrnWord& t = r->wordArray[r->wordCount++];
      t.text = w.text;
      t.resultFlag = w.resultFlag;
    }
  }
  ~Block() { std::free(r); }
  // room may be smaller than the buffer to force a failure, but never above 1024. Without rc the
  // call must succeed; with rc the caller checks the code. The string is read up to its
  // terminating zero, so even a failed assembly must leave a terminated text.
  std::string assemble(int whole = 1, int room = 1024, int* rc = nullptr) {
    char buf[1024];
    int got = outAssembleBlock(r, whole, buf, room);
    if (rc) *rc = got;
    else EXPECT_EQ(got, 0);
    return buf;
  }
};

// With whole set to 1 the text is taken as a sentence and its first word gets a capital; with 0
// the case stays as given, which keeps the rows about blanks and glue markers free of that effect.
TEST(OutText, JoinsWords) {
  struct Case {
    std::vector<Word> words;
    int whole;
    const char* expected;
  } cases[] = {
      {{{"I"}, {"have"}, {"a"}, {"pen"}, {"."}}, 1, "I have a pen."},
      {{{"he"}, {"said"}, {","}, {"\""}, {"hello"}, {"\""}, {"."}}, 1, "He said, \"hello\"."},
      {{{"it"}, {"'s"}, {"fine"}}, 1, "It's fine"},
      {{{"well-@"}, {"known"}}, 1, "Well-known"},
      {{{"cat"}, {"@+s"}}, 0, "cats"},
      {{{"web"}, {"@-based"}}, 0, "web-based"},
      {{{"xy@"}, {"z"}}, 0, "xy@ z"},
      {{{"a"}, {"+@b"}}, 0, "a +@b"},
      {{{"pre+@"}, {"war"}}, 0, "prewar"},
      {{{"U.S."}, {"."}}, 1, "U.S."},
      {{{"etc."}, {"."}, {"x"}}, 1, "Etc..x"},  // only a last full stop is dropped; none takes a blank after it
      {{{"the"}, {"book"}}, 0, "the book"},
      {{{"the"}, {"book"}}, 1, "The book"},
      {{{"\""}, {"hello"}, {"\""}}, 1, "\"Hello\""},
      {{{"("}, {"note"}, {")"}}, 1, "(note)"},
      {{{"iPod", 1}, {"is"}}, 1, "iPod is"},
      {{{"\"yes"}}, 1, "\"Yes"},
      {{{"she"}, {"said"}, {"no!\""}}, 1, "She said no!\""},
      {{{"wait"}, {"!\""}, {"ok"}}, 1, "Wait!\"ok"},
      {{{"a"}, {"'"}, {"b"}, {"'"}, {"c"}}, 0, "a 'b' c"},
      {{{"`"}, {"b"}, {"'"}, {"c"}}, 0, "`b' c"},
      {{{"x"}, {" "}, {"y"}, {" "}, {"z"}}, 0, "x  y  z"},
      {{{"a"}, {"&"}, {"b"}}, 0, "a & b"},
      {{{""}, {"a"}, {""}, {";"}, {"b"}}, 1, "A; b"},
      {{{","}, {"so"}}, 1, ", so"},
      // A backslash escapes what follows it: \"%s\" and \t stay as written.
      {{{"open"}, {"\\"}, {"\"%s"}, {"\\\""}, {"now"}}, 0, "open \\\"%s\\\" now"},
      {{{"\\"}, {"t"}, {"size"}}, 0, "\\t size"},
      // Dots that trail off follow the word as a full stop does.
      {{{"checking"}, {"updates"}, {"..."}}, 1, "Checking updates..."},
      {{{"reading"}, {"..."}, {"done"}}, 0, "reading...done"},
      {{{"wait"}, {".."}}, 0, "wait.."},
  };
  for (Case& c : cases) {
    Block b(c.words);
    EXPECT_EQ(b.assemble(c.whole), c.expected) << c.expected;
  }
}

// Generation's end mark of an earlier sentence in the text (letter '^') is
// followed by a blank and a capital; a full stop of the words themselves is not.
TEST(OutText, SentenceAfterAnEndMark) {
  struct Case {
    short letter;
    const char* expected;
  } cases[] = {{'^', "It failed. Try again."}, {0, "It failed.try again."}};
  for (const Case& c : cases) {
    Block b({{"it"}, {"failed"}, {"."}, {"try"}, {"again"}, {"."}});
    // Both rows have the same words, so this letter alone decides between "failed. Try" and
    // "failed.try".
    b.r->words[2].letter = c.letter;
    // The last full stop carries the mark too, yet no blank may trail after it, as nothing
    // follows.
    b.r->words[5].letter = '^';
    EXPECT_EQ(b.assemble(), c.expected);
  }
  // The blank after a marked end also comes before an opening bracket, while the "y" inside the
  // bracket stays small.
  Block question({{"done"}, {"?"}, {"("}, {"y"}, {")"}});
  question.r->words[1].letter = '^';
  EXPECT_EQ(question.assemble(), "Done? (y)");
}

TEST(OutText, RecordsPositionsAndIsRepeatable) {
  Block b({{"he"}, {""}, {"@-based"}, {"said"}, {"."}});
  std::string first = b.assemble();
  EXPECT_EQ(first, "He-based said.");
  // In "He-based said." the empty word stands at 2 with length 0. "@-based" counts 6, since its
  // marker is not output, and ends at 8; the blank there belongs to no word, so "said" starts at
  // 9.
  struct Pos {
    short position, length;
  } expected[] = {{0, 2}, {2, 0}, {2, 6}, {9, 4}, {13, 1}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(b.r->words[i].outputPosition, expected[i].position) << i;
    EXPECT_EQ(b.r->words[i].outputLength, expected[i].length) << i;
  }
  EXPECT_STREQ(b.r->words[2].text, "@-based");  // the marker stays in the word
  // The second run meets positions already filled in. It gives the same text only if the assembly
  // neither changes the words nor builds on the old positions.
  EXPECT_EQ(b.assemble(), first);
  EXPECT_EQ(b.r->words[3].outputPosition, 9);
}

TEST(OutText, DroppedFullStopHasNoLength) {
  Block b({{"etc."}, {"."}});
  EXPECT_EQ(b.assemble(), "Etc.");
  // The dropped stop still gets a position, the end of "Etc." at 4, so every word of the block can
  // be looked up.
  EXPECT_EQ(b.r->words[1].outputPosition, 4);
  EXPECT_EQ(b.r->words[1].outputLength, 0);
}

TEST(OutText, TemplateSlots) {
  // Outside a slot a template's words keep their case; inside one they take the capital.
  Block plain({{"<$1="}, {"book"}, {">"}, {"is"}}, 1);
  // "<$1=" opens a slot: no blank follows it and "book" gets the capital.
  EXPECT_EQ(plain.assemble(), "<$1=Book> is");
  Block notSlot({{"<x1="}, {"book"}}, 1);
  // Without the "$" it is an ordinary word, so a blank follows and "book" stays small.
  EXPECT_EQ(notSlot.assemble(), "<x1= book");
  Block noTemplate({{"<$1="}, {"book"}}, 0);
  // The same slot text counts as an ordinary word when the block has no template flag.
  EXPECT_EQ(noTemplate.assemble(), "<$1= book");
}

TEST(OutText, RoomLimit) {
  Block b({{"hello"}, {"world"}});
  int rc = 0;
  // A word that does not fit is left out whole, together with its blank, and the text before it
  // stays.
  EXPECT_EQ(b.assemble(0, 10, &rc), "hello");
  EXPECT_EQ(rc, OUT_ERR_TOO_LONG);
  // "hello world" has 11 characters and needs a room of 13, two more than its length; 12 is
  // already too small.
  EXPECT_EQ(b.assemble(0, 13, &rc), "hello world");
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(b.assemble(0, 12, &rc), "hello");
  EXPECT_EQ(rc, OUT_ERR_TOO_LONG);
  char tiny[1];
  // Even when no word fits, a room of one byte receives the terminating zero.
  EXPECT_EQ(outAssembleBlock(b.r, 0, tiny, 1), OUT_ERR_TOO_LONG);
  EXPECT_EQ(tiny[0], 0);
  EXPECT_EQ(outAssembleBlock(b.r, 0, nullptr, 10), OUT_ERR_TOO_LONG);
  EXPECT_EQ(outAssembleBlock(b.r, 0, tiny, 0), OUT_ERR_TOO_LONG);
}

TEST(OutText, ManyWordsAndLongWordsStayInTheBuffer) {
  static char longWord[3000];
  // The static array starts as zeros and its last byte is left alone, so it ends a string of 2999
  // letters.
  std::memset(longWord, 'a', sizeof longWord - 1);
  std::vector<Word> words(kTrnWordMax, Word{"word"});
  // At five characters a word the room runs out after some 200 words, so this one matters only if
  // the assembly goes on past that point.
  words[500].text = longWord;
  Block b(words);
  int rc = 0;
  std::string got = b.assemble(1, 1024, &rc);
  EXPECT_EQ(rc, OUT_ERR_TOO_LONG);
  EXPECT_LT(got.size(), 1023u);
}

Block* gHandleBlock = nullptr;
int gAssembled = 0;
// Stands in for the owner of the handles: only 7 is known, and only while gHandleBlock is set. The
// assembly reports success through the pointer to gAssembled.
int resolve(int handle, OutTextHandle* out) {
  if (handle != 7 || !gHandleBlock) return 0;
  out->result = gHandleBlock->r;
  out->wholeText = 1;
  out->assembled = &gAssembled;
  return 1;
}

TEST(OutText, Handles) {
  char buf[64];
  // The resolver is global, so the old one is kept and put back at the end. With none set, even
  // handle 7 is refused.
  OutHandleResolver old = outSetHandleResolver(nullptr);
  EXPECT_EQ(outAssembleText(7, buf, sizeof buf), OUT_ERR_BAD_HANDLE);
  outSetHandleResolver(resolve);
  Block b({{"the"}, {"book"}, {"."}});
  gHandleBlock = &b;
  gAssembled = 0;
  for (int bad : {-1, 32, 6, 31}) EXPECT_EQ(outAssembleText(bad, buf, sizeof buf), OUT_ERR_BAD_HANDLE) << bad;
  EXPECT_EQ(gAssembled, 0);
  EXPECT_EQ(outAssembleText(7, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "The book.");
  EXPECT_EQ(gAssembled, 1);
  gAssembled = 0;
  // "The book." needs more than 5 bytes; a text cut short must not be marked as assembled.
  EXPECT_EQ(outAssembleText(7, buf, 5), OUT_ERR_TOO_LONG);
  EXPECT_EQ(gAssembled, 0);
  // The block is a local of this test, so the pointer must not outlive it.
  gHandleBlock = nullptr;
  outSetHandleResolver(old);
}

// The English tree through word output and the assembly, as a translation runs.
TEST(OutText, TreeThroughWordOutputToText) {
  // Kinds from 65 up are letters and serve as the word's letter too: 'C' gives 67, a kind below 65
  // gives 0.
  auto node = [](short kind, const char* text) {
    GenNode* n = genNewNode();
    n->kind = kind;
    n->letter = kind >= 65 ? kind : 0;
    n->text = text;
    return n;
  };
  GenNode* root = node(GEN_ROOT, nullptr);
  GenNode* sentence = genAppendChild(node(GEN_SENTENCE, nullptr), root);
  GenNode* clause = genAppendChild(node(GEN_CLAUSE, nullptr), sentence);
  GenNode* subject = genAppendChild(node(GEN_SUBJECT, nullptr), clause);
  subject->person = 1;
  subject->number = 1;
  genAppendChild(node('C', "I"), subject);
  GenNode* verbs = genAppendChild(node(GEN_VERB_GROUP, nullptr), clause);
  genAppendChild(node('J', "have"), verbs);
  GenNode* object = genAppendChild(node(GEN_NOUN_PHRASE, nullptr), clause);
  // The article goes in as "a"; word output must turn it into "an" before "apple".
  genAppendChild(node('R', "a"), object);
  GenNode* apple = genAppendChild(node('A', "apple"), object);
  apple->number = 1;
  genAppendChild(node(GEN_WORD_END_PUNCT, "."), clause);

  OutWalker old = outSetWalker(outWalkWords);
  TrnResult* r = outBuildResult(root, 0);
  // Put back before the assertion, which leaves the test when it fails.
  outSetWalker(old);
  ASSERT_NE(r, nullptr);
  char buf[128];
  EXPECT_EQ(outAssembleBlock(r, 1, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "I have an apple.");
  EXPECT_EQ(r->words[4].outputPosition, 15);
  outFreeResult(r);
  memWorkFree();
}

}  // namespace
