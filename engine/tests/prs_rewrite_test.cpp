// The chain rewriting passes: each row a chain before and after one pass.
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/jdc.h"
#include "engine/prs_prep.h"
#include "engine/rec.h"
#include "engine/sem.h"
#include "engine/trn.h"
#include "prs_prep_test_support.h"

namespace {

// Words with one sense of a given JSPEC and categories.
struct Words {
  // Words, senses and category lists point into one another, so they live in deques: adding at the
  // end never moves an element that is already there. A Words object has to outlive the chain that
  // uses its words.
  std::deque<WordNode> nodes;
  std::deque<WordSense> senses;
  std::deque<std::vector<short>> cats;
  WordNode* make(int jspec, std::vector<short> categories = {}) {
    cats.push_back(categories);
    WordSense& s = senses.emplace_back();
    s = WordSense{};
    s.special = jspec;
    // The sense refers to the stored copy of the categories and not to the parameter, which is
    // gone when make() returns.
    s.featureCount = static_cast<short>(cats.back().size());
    s.features = cats.back().data();
    WordNode& w = nodes.emplace_back();
    w = WordNode{};
    w.head = "";
    w.senseCount = 1;
    w.senses = &s;
    return &w;
  }
  // A word of several senses: {JSPEC, categories, restrictions} each.
  struct SenseSpec {
    int jspec;
    std::vector<short> categories;
    std::vector<short> restrictions = {};
  };
  WordNode* multi(std::vector<SenseSpec> list) {
    // The list gets its full size at once, so the sense array is contiguous and does not move
    // while the word points to it. The vector itself stays in place because the deque holds it.
    std::vector<WordSense>& v = senseLists.emplace_back(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
      // Categories and restrictions go into the same store as two separate entries, so cats.back()
      // has to be read before the next push.
      cats.push_back(list[i].categories);
      v[i].special = list[i].jspec;
      v[i].featureCount = static_cast<short>(cats.back().size());
      v[i].features = cats.back().data();
      cats.push_back(list[i].restrictions);
      v[i].restrictionCount = static_cast<short>(cats.back().size());
      v[i].restrictions = cats.back().data();
    }
    WordNode& w = nodes.emplace_back();
    w = WordNode{};
    w.head = "";
    w.senseCount = static_cast<short>(v.size());
    w.senses = v.data();
    return &w;
  }
  // A word whose first sense's chosen English word has the given text.
  WordNode* english(int jspec, std::vector<short> categories, const char* text, short number = 0) {
    // make() supplies the word and its single sense; the translation, the English word and its
    // text are then hung below that sense, one of each.
    WordNode* w = make(jspec, std::move(categories));
    EnglishWordInfo& info = infos.emplace_back();
    info = EnglishWordInfo{};
    info.text = text;
    info.number = number;
    WordEnglish& e = englishes.emplace_back();
    e = WordEnglish{};
    e.info = &info;
    WordTranslation& t = translations.emplace_back();
    t = WordTranslation{};
    t.wordCount = 1;
    t.words = &e;
    w->senses[0].translationCount = 1;
    w->senses[0].translations = &t;
    return w;
  }
  std::deque<std::vector<WordSense>> senseLists;
  std::deque<EnglishWordInfo> infos;
  std::deque<WordEnglish> englishes;
  std::deque<WordTranslation> translations;
};

// The first categories of a phrase's first sense, and its sense count.
std::string senseView(const PhraseNode* p) {
  // A phrase without a word gives "-". Otherwise the sense count comes before the colon and the
  // categories of the first sense after it: "1:142,157" is one sense with two categories, and
  // "3:66" says nothing of the second and third sense.
  if (!p->word) return "-";
  std::string out = std::to_string(p->word->senseCount) + ":";
  const WordSense* s = p->word->senseCount > 0 ? &p->word->senses[0] : nullptr;
  for (int i = 0; s && i < s->featureCount; ++i) out += (i ? "," : "") + std::to_string(s->features[i]);
  return out;
}

// A chain as text: positions separated by " / ", alternatives by " | ",
// each phrase as class[codes] with "+flags" when asked.
std::string render(const PhraseNode* chain, uint32_t showFlags = 0) {
  std::string out;
  // The walk goes on from the first alternative of each position. The `right` link of the others
  // is not looked at, so a row does not show where those lead.
  for (const PhraseNode* pos = chain; pos; pos = pos->right) {
    if (!out.empty()) out += " / ";
    for (const PhraseNode* a = pos; a; a = a->left) {
      if (a != pos) out += " | ";
      char b[32];
      std::snprintf(b, sizeof b, "%d[", a->cls);
      out += b;
      for (int i = 0; i < a->funcCount; ++i) {
        // Codes are printed in hexadecimal but the class in decimal, so 271 appears as 10F.
        std::snprintf(b, sizeof b, "%s%X", i ? "," : "", a->funcCodes[i]);
        out += b;
      }
      out += "]";
      // Prints the requested bits alone, so a flag outside the mask can change without the row
      // noticing.
      if (a->flags & showFlags) {
        std::snprintf(b, sizeof b, "+%X", a->flags & showFlags);
        out += b;
      }
    }
  }
  return out;
}

class RewriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    trnFreeWork();
    // Template mode is off here, unlike in PrepareTest, so the rows for sentence ends can see the
    // added copula.
    gPrep.partsMode = gPrep.templateMode = false;
    setSource("");
  }
  void TearDown() override { trnFreeWork(); }
};

struct PassRow {
  const char* pass;
  std::function<PhraseNode*(ChainBuilder&, Words&)> before;
  // Returns the chain to be rendered, since a pass may put another phrase at its head. Rows with
  // an extra condition return null when it does not hold; that renders as an empty text and so
  // cannot match `after`.
  std::function<PhraseNode*(PhraseNode*)> run;
  std::string after;
  // The flag bits that render() is to show; 0 leaves flags out of the comparison.
  uint32_t showFlags;
};

// Inserts a changed copy directly behind `at`, so two calls with the same `at` leave the later one
// in front. Span, word and connecting form come from `at`, while class, flags and function words
// are replaced.
PhraseNode* alt(ChainBuilder& c, PhraseNode* at, int cls, std::initializer_list<std::pair<int, int>> words, uint32_t flags = 0) {
  PhraseNode& p = c.phrases.emplace_back();
  // `right` is copied as it stands now. A later add() links just the phrase that add() made last,
  // so an alternative inserted before it keeps a null link.
  p = *at;
  p.left = at->left;
  p.cls = static_cast<int16_t>(cls);
  p.flags = flags;
  p.funcCount = 0;
  for (auto [code, pos] : words) {
    p.funcCodes[p.funcCount] = static_cast<uint16_t>(code);
    p.funcPos[p.funcCount++] = static_cast<int16_t>(pos);
  }
  at->left = &p;
  return &p;
}

TEST_F(RewriteTest, EachPassBeforeAndAfter) {
  const PassRow rows[] = {
      {"prsContentLengths: connecting form 2 with function words",
       [](ChainBuilder& c, Words&) {
         // The connecting form is passed as 0, so that the 2 found afterwards must come from the
         // pass.
         c.add(16, 0, 6, {{0x101, 4}}, 0, 0);
         return c.first;
       },
       [](PhraseNode* ch) {
         prsContentLengths(ch);
         // The content ends where the first function word starts, at 4, and not at the end of the
         // phrase, 6.
         EXPECT_EQ(prsContentLength(ch), 4);
         EXPECT_EQ(ch->connForm, 2);
         return ch;
       },
       "16[101]", 0},
      {"prsMergeUserSenses: senses of a user word that differ in translations only become one",
       [](ChainBuilder& c, Words& w) {
         // Static, because the word still points to the record when `run` is called after this
         // function has returned.
         static DicContext user;
         static RecHandle record;
         user.kind = 1;
         record.context = &user;
         // The first two senses agree in category and restrictions and become one with both
         // translations. The last two share a category, but one has restriction 12, so they stay
         // apart: four senses give three.
         WordNode* word = w.multi({{0, {SEM_HUM}}, {0, {SEM_HUM}}, {0, {SEM_LOC}}, {0, {SEM_LOC}, {12}}});
         word->record = &record;
         static WordTranslation t[4];
         for (int i = 0; i < 4; ++i) {
           word->senses[i].translationCount = 1;
           word->senses[i].translations = &t[i];
         }
         c.add(16, 0, 4)->word = word;
         return c.first;
       },
       [](PhraseNode* ch) {
         prsMergeUserSenses(ch);
         EXPECT_EQ(senseView(ch), "3:66");
         EXPECT_EQ(ch->word->senses[0].translationCount, 2);
         EXPECT_EQ(ch->word->senses[1].translationCount, 1);
         return ch;
       },
       "16[]", 0},
      {"prsMergeUserSenses: a system word keeps its senses",
       [](ChainBuilder& c, Words& w) {
         // The two senses are as alike as the first two above. What differs is the context's kind,
         // 0 for 1, and that alone keeps them from being merged.
         static DicContext system;
         static RecHandle record;
         system.kind = 0;
         record.context = &system;
         WordNode* word = w.multi({{0, {SEM_HUM}}, {0, {SEM_HUM}}});
         word->record = &record;
         c.add(16, 0, 4)->word = word;
         return c.first;
       },
       [](PhraseNode* ch) {
         prsMergeUserSenses(ch);
         EXPECT_EQ(senseView(ch), "2:66");
         return ch;
       },
       "16[]", 0},
      {"prsMergeNumericReadings: a duplicate LOCT reading goes, its word chained; NUM widens",
       [](ChainBuilder& c, Words& w) {
         // The first two readings agree in class, words, flags and sense, so one is enough. The
         // third has the same words but a word with another JSPEC and category, and it stays; so
         // does the reading of class 33.
         PhraseNode* p = c.add(16, 0, 4, {{0x101, 2}}, PF_LOCT);
         p->word = w.make(0x7002, {SEM_NUM});
         alt(c, p, 16, {{0x101, 2}}, PF_LOCT)->word = w.make(0x7002, {SEM_NUM});
         alt(c, p->left, 16, {{0x101, 2}}, PF_LOCT)->word = w.make(0, {SEM_TIM});
         alt(c, p->left->left, 33, {})->word = w.make(0);
         return c.first;
       },
       [](PhraseNode* ch) {
         // Fetched before the pass, because afterwards the second reading is no longer among the
         // alternatives and its word can be reached just through the first word.
         WordNode* second = ch->left->word;
         prsMergeNumericReadings(ch);
         EXPECT_EQ(ch->word->next, second);
         EXPECT_EQ(senseView(ch), "1:142,157");
         EXPECT_EQ(senseView(ch->left), "1:157");
         return ch;
       },
       "16[101] | 16[101] | 33[]", 0},
      {"prsPairQuotes: 「…」 closes on the phrase before it",
       [](ChainBuilder& c, Words&) {
         // Kind 19 opens and kind 20 closes. Both symbols stay in the chain; the pairing shows in
         // 0xC04, which is added to the phrase before the closing one.
         c.symbol(19, 0, 2);
         c.add(16, 2, 6);
         c.symbol(20, 6, 8);
         setSource("「学生」");
         return c.first;
       },
       [](PhraseNode* ch) {
         prsPairQuotes(ch);
         return ch;
       },
       "224[] / 16[C04] / 224[]", 0},
      {"prsPairQuotes: a pair of plain quotes opens like 「 and closes on the phrase before the second",
       [](ChainBuilder& c, Words&) {
         c.add(16, 0, 4);
         c.symbol(23, 4, 5);
         PhraseNode* q = c.add(16, 5, 9);
         alt(c, q, 17, {});
         // symbol() takes no function words, so the particle after the second quote is set by
         // hand. The quote occupies 9 to 10 and the particle 10 to 12.
         c.symbol(23, 9, 12)->funcCodes[0] = 0x102;
         c.last->funcPos[0] = 10;
         c.last->funcCount = 1;
         c.add(33, 12, 16);
         return c.first;
       },
       [](PhraseNode* ch) {
         prsPairQuotes(ch);
         // The opening quote is now the same kind as 「, while the second one has left the chain.
         // Its place passes to the phrase before it: 0xC04 at 9 for the quote, 0x102 at 10 for its
         // particle, and the end at 12. Both readings of that phrase need these words, as the
         // quote stood behind each.
         EXPECT_EQ(prsSymbolKind(ch->right), 19);
         const PhraseNode* q = ch->right->right;
         EXPECT_EQ(q->end, 12);
         EXPECT_EQ(q->funcPos[0], 9);
         EXPECT_EQ(q->funcPos[1], 10);
         return ch;
       },
       "16[] / 224[] / 16[C04,102] | 17[C04,102] / 33[]", 0},
      {"prsPairQuotes: a lone plain quote, or one whose partner is past the sentence end, stays",
       [](ChainBuilder& c, Words&) {
         c.symbol(24, 0, 1);
         c.add(16, 1, 5);
         // The full stop lies between the two quotes, so they belong to different sentences and
         // neither counts as the other's partner.
         c.symbol(1, 5, 7);
         c.add(16, 7, 11);
         c.symbol(24, 11, 12);
         return c.first;
       },
       [](PhraseNode* ch) {
         prsPairQuotes(ch);
         EXPECT_EQ(prsSymbolKind(ch), 24);
         return ch;
       },
       "224[] / 16[] / 224[] / 16[] / 224[]", 0},
      {"prsPairQuotes: an unmatched 」 becomes a noun",
       [](ChainBuilder& c, Words&) {
         // No symbol of kind 19 comes before this one. It changes class from 224 to 16 but keeps
         // its position, and no 0xC04 is put on the noun before it.
         c.add(16, 0, 4);
         c.symbol(20, 4, 6);
         setSource("学生」");
         return c.first;
       },
       [](PhraseNode* ch) {
         prsPairQuotes(ch);
         return ch;
       },
       "16[] / 16[]", 0},
      {"prsFloatQuantifier: が moves from a person noun onto the counted number after it",
       [](ChainBuilder& c, Words& w) {
         // Noun and number both have the category of persons, and the number has no words yet, so
         // it can take over the particle.
         c.add(16, 0, 4, {{0x101, 2}})->word = w.make(0, {SEM_HUM});
         c.add(16, 4, 8, {}, PF_LOCT)->word = w.make(0x7002, {SEM_NUM, SEM_HUM});
         c.add(33, 8, 12);
         return c.first;
       },
       [](PhraseNode* ch) {
         prsFloatQuantifier(ch, nullptr);
         // The particle has no text behind the number, so its position is the number's end, 8, and
         // not the 2 where it was written.
         EXPECT_EQ(ch->right->funcPos[0], 8);
         return ch;
       },
       "16[] / 16[101]+8000 / 33[]", PF_MOVED_PARTICLES},
      {"prsFloatQuantifier: と is not a particle that floats",
       [](ChainBuilder& c, Words& w) {
         // Apart from the particle this is the row above: 0x106 in place of 0x101 is enough to
         // leave both phrases as they were.
         c.add(16, 0, 4, {{0x106, 2}})->word = w.make(0, {SEM_HUM});
         c.add(16, 4, 8, {}, PF_LOCT)->word = w.make(0x7002, {SEM_NUM, SEM_HUM});
         c.add(33, 8, 12);
         return c.first;
       },
       [](PhraseNode* ch) {
         prsFloatQuantifier(ch, nullptr);
         return ch;
       },
       "16[106] / 16[] / 33[]", PF_MOVED_PARTICLES},
      {"prsFloatQuantifier: nothing moves across a mark boundary",
       [](ChainBuilder& c, Words& w) {
         c.add(16, 0, 4, {{0x101, 2}})->word = w.make(0, {SEM_HUM});
         c.add(16, 4, 8, {}, PF_LOCT)->word = w.make(0x7002, {SEM_NUM, SEM_HUM});
         c.add(33, 8, 12);
         return c.first;
       },
       [](PhraseNode* ch) {
         // The number from 4 to 8 lies in a mark of kind 5 at level 1, the noun before it at level
         // 0. The step at 4 separates them, although class, categories and particle would allow
         // the move.
         static const PrsMarkStep steps[] = {{0, 0, 0}, {4, 1, 5}, {8, 0, 0}, {0x7FFF, 0, 0}};
         prsFloatQuantifier(ch, steps);
         return ch;
       },
       "16[101] / 16[] / 33[]", PF_MOVED_PARTICLES},
      {"prsFloatQuantifier: a person count does not float onto a thing",
       [](ChainBuilder& c, Words& w) {
         // The particle 0x102 would be able to move, as the next row shows; here the noun is a
         // thing and the number counts persons, so the categories do not agree.
         c.add(16, 0, 4, {{0x102, 2}})->word = w.make(0, {SEM_CON});
         c.add(16, 4, 8, {}, PF_LOCT)->word = w.make(0x7002, {SEM_NUM, SEM_HUM});
         c.add(33, 8, 12);
         return c.first;
       },
       [](PhraseNode* ch) {
         prsFloatQuantifier(ch, nullptr);
         return ch;
       },
       "16[102] / 16[] / 33[]", PF_MOVED_PARTICLES},
      {"prsFloatQuantifier: a numeral sense with R_MO is chosen only before も",
       [](ChainBuilder& c, Words& w) {
         c.add(16, 0, 4, {{0x102, 2}})->word = w.make(0, {SEM_CON});
         PhraseNode* q = c.add(16, 4, 8, {{0x202, 6}});
         // The second sense is the numeral, tied by restriction 12 to a following も. The word
         // 0x202 meets that, so the word is cut down to this one sense. The noun's particle then
         // goes behind the も already there, giving 202,102.
         q->word = w.multi({{0, {SEM_CON}}, {0x7002, {SEM_NUM}, {12}}});
         c.add(33, 8, 12);
         return c.first;
       },
       [](PhraseNode* ch) {
         prsFloatQuantifier(ch, nullptr);
         EXPECT_EQ(senseView(ch->right), "1:142");
         return ch;
       },
       "16[] / 16[202,102]+8000 / 33[]", PF_MOVED_PARTICLES},
      {"prsFloatQuantifier: numeral senses go where no bare noun comes before",
       [](ChainBuilder& c, Words& w) {
         // Nothing stands before this phrase, so there is no noun for a numeral to count.
         c.add(16, 0, 4)->word = w.multi({{0, {SEM_CON}}, {0x7002, {SEM_NUM}}, {0, {SEM_ABS}}});
         c.add(33, 4, 8);
         return c.first;
       },
       [](PhraseNode* ch) {
         prsFloatQuantifier(ch, nullptr);
         // One sense is left of three, not two: more goes than the sense with JSPEC 0x7002.
         EXPECT_EQ(senseView(ch), "1:62");
         return ch;
       },
       "16[] / 33[]", 0},
      {"prsFloatQuantifier: after a bare noun the numeral readings go first, later others go",
       [](ChainBuilder& c, Words& w) {
         c.add(16, 0, 4)->word = w.make(0, {SEM_CON});
         // The readings stand in the order 17, 18, 19, 20. Reading 18 is the first with a numeral
         // sense and keeps just that one. Reading 17 comes before it and stays, 19 comes after it
         // and goes, and 20 also comes after it but is kept as a PF_LOCT reading, with category 62
         // added to its 142.
         PhraseNode* p = c.add(17, 4, 8);
         p->word = w.make(0, {SEM_ABS});
         PhraseNode* q = alt(c, p, 18, {});
         q->word = w.multi({{0, {SEM_ABS}}, {0x7002, {SEM_NUM}}});
         alt(c, q, 19, {})->word = w.make(0, {SEM_CON});
         PhraseNode* l = alt(c, q->left, 20, {}, PF_LOCT);
         l->word = w.make(0, {SEM_NUM});
         c.add(33, 8, 12);
         return c.first;
       },
       [](PhraseNode* ch) {
         prsFloatQuantifier(ch, nullptr);
         EXPECT_EQ(senseView(ch->right->left), "1:142");
         EXPECT_EQ(senseView(ch->right->left->left), "1:142,62");
         return ch;
       },
       "16[] / 17[] | 18[] | 20[]+4 / 33[]", PF_LOCT},
      {"prsTomo: と + も becomes とも, with a copy kept",
       [](ChainBuilder& c, Words& w) {
         // The two particles stand side by side at 4 and 6. The joined reading with 0x311 comes
         // first, and the one with separate words stays behind it, so later steps can still
         // choose.
         c.add(16, 0, 8, {{0x106, 4}, {0x202, 6}}, PF_LOCT)->word = w.make(0x7002, {SEM_NUM});
         return c.first;
       },
       [](PhraseNode* ch) {
         prsTomo(ch);
         return ch;
       },
       "16[311] | 16[106,202]", 0},
      {"prsPropagateClassFlags: SAHEN stem verb gives nouns SAHEN",
       [](ChainBuilder& c, Words&) {
         PhraseNode* p = c.add(16, 0, 4);
         // The flag passes from the verb reading to the noun reading of the same position. The
         // mask asks for PF_SAHEN alone, so the PF_GOKAN bit given here does not appear in the
         // expected text.
         alt(c, p, 33, {}, PF_SAHEN | PF_GOKAN);
         return c.first;
       },
       [](PhraseNode* ch) {
         prsPropagateClassFlags(ch);
         return ch;
       },
       "16[]+2 | 33[]+2", PF_SAHEN},
      {"prsPropagateClassFlags: KEIDOU after a bare noun",
       [](ChainBuilder& c, Words&) {
         c.add(16, 0, 4);
         // Both readings end up with PF_KEIDOU, 0x10, though just the second had it. The second,
         // which has no function words, also gets 0x8000; the noun with its particle does not.
         PhraseNode* p = c.add(16, 4, 8, {{0x101, 6}});
         alt(c, p, 34, {}, PF_KEIDOU);
         return c.first;
       },
       [](PhraseNode* ch) {
         prsPropagateClassFlags(ch);
         return ch;
       },
       "16[] / 16[101]+10 | 34[]+8010", static_cast<uint32_t>(PF_KEIDOU) | PF_MOVED_PARTICLES},
      {"prsHaWord: bare form before a final は word takes ように",
       [](ChainBuilder& c, Words& w) {
         c.add(33, 0, 4, {}, 0, 8);
         // The word with JSPEC 0x201 stands between an adnominal verb and the full stop and has no
         // particles. It leaves the chain, and 0x313 on the verb takes over its meaning, so three
         // positions become two.
         c.add(16, 4, 6)->word = w.make(0x201);
         c.symbol(1, 6, 8);
         return c.first;
       },
       [](PhraseNode* ch) { return prsHaWord(ch); },
       "33[313] / 224[]", 0},
      {"prsHaWord: a verb before a は word with と gets a quotative copy",
       [](ChainBuilder& c, Words& w) {
         c.add(33, 0, 4);
         // With 0x106 on it and another verb after it, the same word becomes 0x611 on the verb
         // before it. The verb is kept once more without that word, behind the new reading.
         c.add(16, 4, 8, {{0x106, 6}})->word = w.make(0x201);
         c.add(33, 8, 12);
         // The returned phrase has to be used: the reading with 0x611 stands first, and it need
         // not be the phrase that was passed in.
         return c.first;
       },
       [](PhraseNode* ch) { return prsHaWord(ch); },
       "33[611] | 33[] / 33[]", 0},
      {"prsCompoundParticleVerb: noun + に before adnominal 関する becomes one に関する phrase",
       [](ChainBuilder& c, Words&) {
         // The phrases have no dictionary word, so 関する can be recognised just by the source text
         // from 6 to 12. Form 8 marks it as standing before a noun.
         setSource("天気に関する本");
         c.add(16, 0, 6, {{0x103, 4}});
         c.add(33, 6, 12, {}, 0, 8);
         c.add(16, 12, 14);
         return c.first;
       },
       [](PhraseNode* ch) {
         prsCompoundParticleVerb(ch);
         // The noun must also have swallowed the verb's span. The rendered text shows no
         // positions, so the end is checked here.
         return ch->end == 12 ? ch : nullptr;
       },
       "16[905] / 16[]", 0},
      {"prsCompoundParticleVerb: a reading without に keeps the verb apart",
       [](ChainBuilder& c, Words&) {
         setSource("天気に関する本");
         PhraseNode* p = c.add(16, 0, 6, {{0x103, 4}});
         // This second reading has 0x102 instead of 0x103. The verb follows both readings, and
         // joining it to the first would take it away from the one that still needs it.
         alt(c, p, 16, {{0x102, 4}});
         c.add(33, 6, 12, {}, 0, 8);
         c.add(16, 12, 14);
         return c.first;
       },
       [](PhraseNode* ch) {
         prsCompoundParticleVerb(ch);
         return ch;
       },
       "16[103] | 16[102] / 33[] / 16[]", 0},
      {"prsCompoundParticleVerb: another verb or the conjunctive form stays a verb",
       [](ChainBuilder& c, Words&) {
         // Two cases in one chain. From 6 to 10 stands 話す, which has the right form 8 but is
         // another verb; from 18 to 22 stands 関し, the right verb but with form 4. Text and form
         // both have to fit.
         setSource("天気に話す本天気に関し");
         c.add(16, 0, 6, {{0x103, 4}});
         c.add(33, 6, 10, {}, 0, 8);
         c.add(16, 10, 12);
         c.add(16, 12, 18, {{0x103, 16}});
         c.add(33, 18, 22, {}, 0, 4);
         return c.first;
       },
       [](PhraseNode* ch) {
         prsCompoundParticleVerb(ch);
         return ch;
       },
       "16[103] / 33[] / 16[] / 16[103] / 33[]", 0},
      {"prsYouniSuru: 閉めるように + してください is one request on the clause's verb",
       [](ChainBuilder& c, Words&) {
         setSource("窓を閉めるようにしてください");
         c.add(16, 0, 4, {{0x102, 2}});
         // Both readings of the clause mean the same ように at 10, once as 0xB001 and once as 0x60A.
         // After the pass one reading is left: its ように is gone, and it has the words of the first
         // してください reading.
         PhraseNode* v = c.add(33, 4, 16, {{0xB001, 10}}, 0, 2);
         alt(c, v, 33, {{0x60A, 10}});
         PhraseNode* s = c.add(33, 16, 28, {{0xE01B, 18}}, 0, 0x20);
         alt(c, s, 33, {{0x521, 18}, {0xE01B, 20}});
         return c.first;
       },
       [](PhraseNode* ch) {
         prsYouniSuru(ch);
         const PhraseNode* v = ch->right;
         // End and connecting form come from the phrase that was taken in, so what follows
         // attaches to the request and not to the clause's old form 2.
         return v->end == 28 && v->connForm == 0x20 ? ch : nullptr;
       },
       "16[102] / 33[E01B]", 0},
      {"prsYouniSuru: 閉めるように + するかどうか puts the question on the clause's verb",
       [](ChainBuilder& c, Words&) {
         setSource("窓を閉めるようにするかどうか");
         c.add(16, 0, 4, {{0x102, 2}});
         // 0xB001 is removed before the question word 0x615 comes in, so the verb does not carry
         // both.
         c.add(33, 4, 16, {{0xB001, 10}}, 0, 2);
         c.add(33, 16, 28, {{0x615, 20}}, 0, 0x10);
         return c.first;
       },
       [](PhraseNode* ch) {
         prsYouniSuru(ch);
         const PhraseNode* v = ch->right;
         // The する phrase was the last of the chain, so the clause's verb must now end it, with no
         // link left to the phrase it took in.
         return v->end == 28 && v->connForm == 0x10 && !v->right ? ch : nullptr;
       },
       "16[102] / 33[615]", 0},
      {"prsYouniSuru: a bare する after ように, with or without ending, joins the clause",
       [](ChainBuilder& c, Words&) {
         setSource("閉めるようにする。閉めるようにすれば");
         // In the first pair する has no words, so the clause loses 0xB001, gets nothing for it and
         // just stretches from 12 to 16. In the second pair the ending 0x501 of すれば moves over and
         // the end becomes 36.
         c.add(33, 0, 12, {{0xB001, 6}}, 0, 2);
         c.add(33, 12, 16);
         c.add(38, 16, 18);
         c.add(33, 18, 30, {{0xB001, 24}}, 0, 2);
         c.add(33, 30, 36, {{0x501, 34}});
         return c.first;
       },
       [](PhraseNode* ch) {
         prsYouniSuru(ch);
         return ch->end == 16 && ch->right->right->end == 36 ? ch : nullptr;
       },
       "33[] / 38[] / 33[501]", 0},
      {"prsYouniSuru: ように before another verb, or a する of its own, stays apart",
       [](ChainBuilder& c, Words&) {
         setSource("閉めるように言う閉めるようにして、");
         // The first pair is held apart by the text, 言う instead of する. In the second the verb is
         // する, but with 0x521 and a comma it links to a following clause and keeps a phrase of its
         // own.
         c.add(33, 0, 12, {{0xB001, 6}}, 0, 2);
         c.add(33, 12, 16);
         c.add(33, 16, 28, {{0xB001, 22}}, 0, 2);
         c.add(33, 28, 34, {{0x521, 30}, {0xC01, 32}});
         return c.first;
       },
       [](PhraseNode* ch) {
         prsYouniSuru(ch);
         return ch;
       },
       "33[B001] / 33[] / 33[B001] / 33[521,C01]", 0},
      {"prsBakariWord: と before a ばかり word with できる becomes だ + と",
       [](ChainBuilder& c, Words& w) {
         // One particle becomes two words: 0x106 is replaced by 0x7001 and 0x611. The condition
         // lies in the next phrase, in its JSPEC 0x308 and its word 0xE007, and that phrase stays
         // as it is.
         c.add(16, 0, 4, {{0x106, 2}});
         c.add(16, 4, 8, {{0xE007, 6}})->word = w.make(0x308);
         return c.first;
       },
       [](PhraseNode* ch) {
         prsBakariWord(ch);
         return ch;
       },
       "16[7001,611] / 16[E007]", 0},
      {"prsDropAfterSpecial: LOCT alternatives after a 0x700A one go",
       [](ChainBuilder& c, Words& w) {
         PhraseNode* p = c.add(16, 0, 4);
         p->word = w.make(0);
         PhraseNode* b = alt(c, p, 16, {}, PF_LOCT);
         // Inserted behind the first reading and so ahead of the PF_LOCT one made a line earlier:
         // the order is 16, 17, 16. The rule needs that order, as it removes what comes after the
         // 0x700A reading.
         PhraseNode* s = alt(c, p, 17, {});
         s->word = w.make(0x700A);
         (void)b;
         return c.first;
       },
       [](PhraseNode* ch) {
         prsDropAfterSpecial(ch);
         return ch;
       },
       "16[] | 17[]", 0},
      {"prsTimeNounNi: a time noun gets に and a copy",
       [](ChainBuilder& c, Words& w) {
         // The text has no に here. The added 0x103 is therefore marked with PF_NI_MARK, so that
         // 0x44 is this flag plus PF_LOCT, and a reading without the particle stays behind it.
         c.add(16, 0, 4, {}, PF_LOCT)->word = w.make(0, {SEM_TIM});
         c.add(33, 4, 8);
         return c.first;
       },
       [](PhraseNode* ch) {
         prsTimeNounNi(ch);
         return ch;
       },
       "16[103]+44 | 16[]+4 / 33[]", static_cast<uint32_t>(PF_NI_MARK) | PF_LOCT},
      {"prsTimeNounNi: a duration gets 271 and no copy",
       [](ChainBuilder& c, Words& w) {
         // Category 163 in place of SEM_TIM is the one difference from the row above. The word is
         // added in place, so no second reading appears.
         c.add(16, 0, 4, {}, PF_LOCT)->word = w.make(0, {163});
         c.add(33, 4, 8);
         return c.first;
       },
       [](PhraseNode* ch) {
         prsTimeNounNi(ch);
         return ch;
       },
       "16[10F] / 33[]", 0},
      {"prsSentenceFinal: a bare final noun gets だ",
       [](ChainBuilder& c, Words&) {
         c.add(16, 0, 4, {{0x101, 2}});
         // The noun has no words and stands directly before the full stop, which makes it the
         // predicate of the sentence. The particle on the noun before it keeps that one out of the
         // rule.
         c.add(16, 4, 8);
         c.symbol(1, 8, 10);
         return c.first;
       },
       [](PhraseNode* ch) { return prsSentenceFinal(ch, nullptr); },
       "16[101] / 16[7001]+1800 / 224[]", PF_FINAL_NOUN | PF_SINGLE_REPLACEABLE},
      {"prsSentenceFinal: a final verb gets an alternative with 0x1004",
       [](ChainBuilder& c, Words&) {
         // A noun gets its word in place, but the verb keeps its bare reading first, and the one
         // with 0x1004 comes second. Both readings have flags set to show what the pass did.
         c.add(33, 0, 4, {}, 0, 2);
         return c.first;
       },
       [](PhraseNode* ch) { return prsSentenceFinal(ch, nullptr); },
       "33[]+3000 | 33[1004]+5000", PF_FINAL_NOUN | PF_FINAL_VERB | PF_FINAL_ADDED},
      {"prsBekiHa: べ followed by a は word",
       [](ChainBuilder& c, Words& w) {
         // This pass changes no words and no links. It puts one flag on the verb with 0x4004 and
         // another on the は word after it, so later steps can tell the pair from its flags.
         c.add(33, 0, 4, {{0x4004, 2}});
         c.add(16, 4, 8, {{0x201, 6}})->word = w.make(0x201);
         return c.first;
       },
       [](PhraseNode* ch) {
         prsBekiHa(ch);
         return ch;
       },
       "33[4004]+10000 / 16[201]+20000", PF_BEKI | PF_BEKI_HA},
      {"prsShikaWord: a SAHEN stem with を merges with each alternative of a しか word",
       [](ChainBuilder& c, Words& w) {
         PhraseNode* n = c.add(16, 0, 6, {{0x102, 4}});
         // PF_SAHEN with PF_GOKAN makes this the stem reading that can join the next phrase. The
         // particle between them, 0x102, turns into 0xE039 in the joined readings. Each of the two
         // alternatives at 6 gives one, the しか word with its 0xE001 first, and the noun reading
         // stays behind them with its particle.
         alt(c, n, 33, {{0x102, 4}}, PF_SAHEN | PF_GOKAN);
         PhraseNode* r = c.add(16, 6, 10);
         r->word = w.make(0);
         alt(c, r, 17, {{0xE001, 8}})->word = w.make(0x304);
         // Set apart from the default 1 to show where the joined reading gets its form: from the
         // しか word and not from the stem.
         r->left->connForm = 4;
         c.add(33, 10, 14);
         return c.first;
       },
       [](PhraseNode* ch) {
         PhraseNode* h = prsShikaWord(ch);
         EXPECT_EQ(h->end, 10);
         EXPECT_EQ(h->connForm, 4);
         return h;
       },
       "33[E039,E001] | 33[E039] | 16[102] / 33[]", 0},
      {"prsShikaWord: without a verb stem only the しか word moves to the front",
       [](ChainBuilder& c, Words& w) {
         // There is no reading with PF_SAHEN and PF_GOKAN here, so nothing can be joined. The
         // positions stay as they are, and the しか word merely changes places with the reading
         // before it.
         c.add(16, 0, 6, {{0x102, 4}});
         PhraseNode* r = c.add(16, 6, 10);
         r->word = w.make(0);
         alt(c, r, 17, {{0xE001, 8}})->word = w.make(0x307);
         c.add(33, 10, 14);
         return c.first;
       },
       [](PhraseNode* ch) { return prsShikaWord(ch); },
       "16[102] / 17[E001] | 16[] / 33[]", 0},
      {"prsDropUnknown: the first known alternative stands for the position",
       [](ChainBuilder& c, Words&) {
         PhraseNode* p = c.add(16, 0, 4, {}, PF_UNKNOWN);
         // This reading was inserted before the next position existed, so its own `right` is null.
         // When it takes the first reading's place, the pass has to hand it that link, or 34 would
         // be lost from the chain.
         alt(c, p, 33, {});
         c.add(34, 4, 8);
         return c.first;
       },
       [](PhraseNode* ch) { return prsDropUnknown(ch); },
       "33[] / 34[]", 0},
      {"prsDropSpecial7008: a 0x7008 first alternative with words is replaced",
       [](ChainBuilder& c, Words& w) {
         PhraseNode* p = c.add(16, 0, 4, {{0x101, 2}});
         // The 0x7008 reading stands first and has a function word, so the whole reading goes and
         // the second one becomes the head. The position itself is kept.
         p->word = w.make(0x7008);
         alt(c, p, 33, {{0x101, 2}})->word = w.make(0);
         return c.first;
       },
       [](PhraseNode* ch) { return prsDropSpecial7008(ch); },
       "33[101]", 0},
      {"prsCleanAlternatives: できる drops readings cut after its first two bytes",
       [](ChainBuilder& c, Words&) {
         setSource("できる");
         // The phrase covers all six bytes of できる. A function word at 2 leaves just で as content,
         // and that reading goes; the same code at 4 leaves two characters, and that one stays.
         PhraseNode* p = c.add(33, 0, 6);
         alt(c, p, 16, {{0x1001, 2}});
         alt(c, p->left, 17, {{0x1001, 4}});
         return c.first;
       },
       [](PhraseNode* ch) {
         prsCleanAlternatives(ch);
         return ch;
       },
       "33[] | 17[1001]", 0},
      {"prsCleanAlternatives: unknown, 0x102 は, digit 時に and time どうしの alternatives go",
       [](ChainBuilder& c, Words& w) {
         // The first reading is known, which is what allows the unknown ones behind it to go. Each
         // further reading is built to meet one rule, except the last, which looks like a case for
         // removal but is not.
         PhraseNode* p = c.add(16, 0, 8);
         PhraseNode* a = alt(c, p, 17, {}, PF_UNKNOWN);
         PhraseNode* b = alt(c, a, 18, {{0x201, 4}});
         b->word = w.make(0x102);
         PhraseNode* d = alt(c, b, 19, {{0x158, 4}}, PF_LOCT);
         d->word = w.english(0, {SEM_NUM}, "12");
         PhraseNode* e = alt(c, d, 20, {{0x92B, 4}}, PF_LOCT);
         e->word = w.make(0, {SEM_TIM});
         // 0x92B stands second here, behind the particle that PF_NI_MARK reports as added. The
         // reading has to go just like the one before it, where 0x92B is the first word.
         PhraseNode* f = alt(c, e, 21, {{0x103, 4}, {0x92B, 6}}, static_cast<uint32_t>(PF_LOCT) | PF_NI_MARK);
         f->word = w.make(0, {SEM_TIM});
         PhraseNode* g = alt(c, f, 22, {{0x158, 4}}, PF_LOCT);
         // The same phrase as the reading with "12", but the English text is spelled out. The rule
         // for 0x158 asks for digits, so this one stays.
         g->word = w.english(0, {SEM_NUM}, "twelve");
         return c.first;
       },
       [](PhraseNode* ch) {
         prsCleanAlternatives(ch);
         return ch;
       },
       "16[] | 22[158]", 0},
      {"prsCleanAlternatives: an unknown first reading keeps unknown alternatives",
       [](ChainBuilder& c, Words&) {
         // PF_UNKNOWN on the first reading is what counts: with no known reading in front, the
         // unknown one behind it is no worse and stays.
         PhraseNode* p = c.add(16, 0, 8, {}, PF_UNKNOWN);
         alt(c, p, 17, {}, PF_UNKNOWN);
         return c.first;
       },
       [](PhraseNode* ch) {
         prsCleanAlternatives(ch);
         return ch;
       },
       "16[] | 17[]", 0},
      {"prsCleanAlternatives: a prefix reading with a particle goes, wherever it stands",
       [](ChainBuilder& c, Words&) {
         PhraseNode* p = c.add(65, 0, 4);
         alt(c, p, 24, {});
         // The prefix class 177 with a particle stands first here and second at 8. Removing a
         // first reading means that the position before it has to be linked to the one that
         // follows.
         PhraseNode* q = c.add(177, 4, 8, {{0x201, 6}});
         alt(c, q, 16, {{0x201, 6}});
         PhraseNode* r = c.add(16, 8, 12, {{0x102, 10}});
         alt(c, r, 177, {{0x102, 10}});
         return c.first;
       },
       [](PhraseNode* ch) { return prsCleanAlternatives(ch); },
       "65[] | 24[] / 16[201] / 16[102]", 0},
      {"prsCleanAlternatives: a numeral read from kana gives way; one in kanji or a numeric phrase stays",
       [](ChainBuilder& c, Words&) {
         // この takes bytes 0 to 4, 九つ 4 to 8, ここ 8 to 12, and the digit one byte. The numeral class
         // 24 goes at 0 and stays at 4, where the text begins with kanji. At 8 two such readings
         // stand behind the noun, and the one without PF_LOCT goes. At 12 it is the only reading.
         setSource("この九つここ3");
         PhraseNode* p = c.add(24, 0, 4);
         alt(c, p, 65, {});
         PhraseNode* q = c.add(24, 4, 8);
         alt(c, q, 16, {});
         PhraseNode* r = c.add(16, 8, 12);
         alt(c, r, 24, {}, PF_LOCT);
         alt(c, r->left, 24, {});
         c.add(24, 12, 13);
         return c.first;
       },
       [](PhraseNode* ch) {
         // Content lengths are worked out first, in the order that the preparation driver also
         // keeps.
         prsContentLengths(ch);
         return prsCleanAlternatives(ch);
       },
       "65[] / 24[] | 16[] / 16[] | 24[] / 24[]", 0},
      {"prsCleanAlternatives: a サ変 stem before the purpose に gives way; its し form keeps it",
       [](ChainBuilder& c, Words&) {
         // The stem reading stands first and has 0x601 directly after its content, at 8. It gives
         // way to the noun with 0x103, and the words behind that particle stay with the noun.
         PhraseNode* p = c.add(33, 0, 12, {{0x601, 8}, {0x201, 10}}, PF_SAHEN | PF_GOKAN);
         alt(c, p, 16, {{0x103, 8}, {0x201, 10}});
         PhraseNode* q = c.add(16, 12, 20, {{0x103, 16}});
         alt(c, q, 33, {{0x601, 16}}, PF_SAHEN | PF_GOKAN);
         // Without PF_GOKAN this is the し form and no bare stem. Its 0x601 comes one character
         // later, at 18 instead of 16, and so the reading stays.
         alt(c, q->left, 33, {{0x601, 18}}, PF_SAHEN);
         return c.first;
       },
       [](PhraseNode* ch) { return prsCleanAlternatives(ch); },
       "16[103,201] / 16[103] | 33[601]", 0},
      {"prsCleanAlternatives: the request 、 (0x319) with nothing after it gives way to the comma",
       [](ChainBuilder& c, Words&) {
         setSource("昨日、本、件、よろしく");
         // In the first two phrases 、 is the last word, so the comma reading wins whether it
         // stands second, as here, or first, as at 6.
         PhraseNode* p = c.add(16, 0, 6, {{0x319, 4}});
         alt(c, p, 16, {{0xC01, 4}});
         PhraseNode* q = c.add(16, 6, 10, {{0xC01, 8}});
         alt(c, q, 16, {{0x319, 8}});
         // The 、 at 12 is followed in the same phrase by よろしく at 14, both read as 0x319. Something
         // does come after the mark here, so the request reading stays beside the comma.
         PhraseNode* r = c.add(16, 10, 22, {{0x319, 12}, {0x319, 14}});
         alt(c, r, 16, {{0xC01, 12}});
         return c.first;
       },
       [](PhraseNode* ch) { return prsCleanAlternatives(ch); },
       "16[C01] / 16[C01] / 16[319,319] | 16[C01]", 0},
      {"prsCleanAlternatives: an interjection with particles gives way; one before 、 stays",
       [](ChainBuilder& c, Words&) {
         // An interjection of class 160 takes no particles, so with 0x310 and 0xB01 it gives way
         // to the noun. At 8 its one word is 0xC01, a comma, which may follow an interjection, and
         // both readings stay.
         PhraseNode* p = c.add(160, 0, 8, {{0x310, 4}, {0xB01, 6}});
         alt(c, p, 16, {{0xB01, 6}});
         PhraseNode* q = c.add(160, 8, 12, {{0xC01, 10}});
         alt(c, q, 16, {{0xC01, 10}});
         return c.first;
       },
       [](PhraseNode* ch) { return prsCleanAlternatives(ch); },
       "16[B01] / 160[C01] | 16[C01]", 0},
      {"prsCleanAlternatives: a final particle before a further word gives way; before punctuation it stays",
       [](ChainBuilder& c, Words&) {
         // What follows 0x300 decides, wherever it stands. At 4 it ends its phrase, but a phrase
         // with content comes next, so it goes. At 10 the further word is inside the phrase,
         // 0x7002. At 18 a comma follows, and at 24 the full stop, which is a phrase of its own;
         // there the reading stays.
         PhraseNode* p = c.add(16, 0, 6, {{0x300, 4}});
         alt(c, p, 34, {});
         PhraseNode* q = c.add(34, 6, 16, {{0x3001, 8}, {0x300, 10}, {0x7002, 12}});
         alt(c, q, 34, {{0x3001, 8}, {0xB02, 10}, {0x7002, 12}});
         PhraseNode* r = c.add(16, 16, 22, {{0x300, 18}, {0xC01, 20}});
         alt(c, r, 34, {});
         PhraseNode* s = c.add(16, 22, 26, {{0x300, 24}});
         alt(c, s, 34, {});
         c.symbol(1, 26, 28);
         return c.first;
       },
       [](PhraseNode* ch) { return prsCleanAlternatives(ch); },
       "34[] / 34[3001,B02,7002] / 16[300,C01] | 34[] / 16[300] | 34[] / 224[]", 0},
      {"prsCleanAlternatives: a suffix with no word before it gives way; after a noun it stays",
       [](ChainBuilder& c, Words&) {
         // A suffix of class 178 needs something to lean on. Nothing comes before 0, and before 12
         // there is just a comma, so it goes at both, first or second among the readings. At 6 it
         // follows a phrase and stays.
         PhraseNode* p = c.add(178, 0, 6, {{0x7001, 4}});
         alt(c, p, 34, {});
         PhraseNode* q = c.add(178, 6, 10);
         alt(c, q, 16, {});
         c.symbol(7, 10, 12);
         PhraseNode* r = c.add(16, 12, 16);
         alt(c, r, 178, {});
         return c.first;
       },
       [](PhraseNode* ch) { return prsCleanAlternatives(ch); },
       "34[] / 178[] | 16[] / 224[] / 16[]", 0},
      {"prsCleanAlternatives: か and ら written together are the particle から, in every reading",
       [](ChainBuilder& c, Words&) {
         // Written together means one character apart: 0x526 at 2 and 0x310 at 4 are joined, while
         // 12 and 16 leave a gap and stay two words. The noun readings get 0x107, the phrase of
         // class 33 gets 0x523 after its 0x3001. The words behind move up by one, so the count
         // falls.
         PhraseNode* p = c.add(16, 0, 10, {{0x526, 2}, {0x310, 4}, {0x921, 6}});
         alt(c, p, 17, {{0x526, 2}, {0x310, 4}, {0x904, 6}});
         c.add(16, 10, 18, {{0x526, 12}, {0x310, 16}});
         c.add(33, 18, 28, {{0x3001, 20}, {0x526, 22}, {0x310, 24}, {0xC01, 26}});
         return c.first;
       },
       [](PhraseNode* ch) { return prsCleanAlternatives(ch); },
       "16[107,921] | 17[107,904] / 16[526,310] / 33[3001,523,C01]", 0},
      {"prsCleanAlternatives: the か of \"or\" before a case or binding particle is the question か",
       [](ChainBuilder& c, Words&) {
         // The next word in the same phrase decides. Before 0x201 and 0x102 the か becomes 0x614;
         // at the end of the phrase or before the comma 0xC01 it stays 0x526.
         c.add(33, 0, 8, {{0x526, 4}, {0x201, 6}});
         c.add(33, 8, 16, {{0x526, 12}, {0x102, 14}});
         c.add(33, 16, 22, {{0x526, 20}});
         c.add(33, 22, 30, {{0x526, 26}, {0xC01, 28}});
         return c.first;
       },
       [](PhraseNode* ch) { return prsCleanAlternatives(ch); },
       "33[614,201] / 33[614,102] / 33[526] / 33[526,C01]", 0},
      {"prsCleanAlternatives: a bare prefix and a prefix without other readings stay",
       [](ChainBuilder& c, Words&) {
         c.add(177, 0, 2);
         c.add(16, 2, 6);
         // This prefix has a particle and also stands at the end, either of which would remove it
         // beside another reading. It is the only one, and a position may not be left without a
         // reading.
         c.add(177, 6, 8, {{0x201, 8}});
         return c.first;
       },
       [](PhraseNode* ch) { return prsCleanAlternatives(ch); },
       "177[] / 16[] / 177[201]", 0},
      {"prsCleanAlternatives: a bare prefix before a symbol or at the end gives way; before a noun it stays",
       [](ChainBuilder& c, Words&) {
         // The three prefixes differ just in what comes next: a noun at 2, a symbol of class 224
         // at 8, and nothing after 12. A prefix needs a word to attach to, so it stays in the
         // first case alone.
         PhraseNode* p = c.add(177, 0, 2);
         alt(c, p, 16, {});
         c.add(16, 2, 6);
         PhraseNode* q = c.add(177, 6, 8);
         alt(c, q, 16, {});
         c.add(224, 8, 10);
         PhraseNode* r = c.add(177, 10, 12);
         alt(c, r, 16, {});
         return c.first;
       },
       [](PhraseNode* ch) { return prsCleanAlternatives(ch); },
       "177[] | 16[] / 16[] / 16[] / 224[] / 16[]", 0},
      {"prsCleanAlternatives: a し form before a 0x7010 word leaves the chain",
       [](ChainBuilder& c, Words& w) {
         c.add(16, 0, 4, {{0x101, 2}});
         // Here a whole position goes and not one of several readings: the noun at 0 must then
         // lead straight to the phrase at 8. The condition is in the pair, 0x521 on this word and
         // JSPEC 0x7010 on the next.
         c.add(33, 4, 8, {{0x521, 6}, {0xC01, 7}})->word = w.make(0x7011);
         c.add(33, 8, 12)->word = w.make(0x7010);
         return c.first;
       },
       [](PhraseNode* ch) {
         prsCleanAlternatives(ch);
         return ch;
       },
       "16[101] / 33[]", 0},
  };
  for (const PassRow& r : rows) {
    SCOPED_TRACE(r.pass);
    // SetUp runs once for the whole table, so each row releases the work storage itself. Its
    // builders are created anew and stay alive until the result has been rendered.
    trnFreeWork();
    ChainBuilder c;
    Words w;
    PhraseNode* chain = r.before(c, w);
    // The old head may have been replaced or dropped, so from here on the returned one counts.
    chain = r.run(chain);
    EXPECT_EQ(render(chain, r.showFlags), r.after);
  }
}

TEST_F(RewriteTest, SentenceFinalCopulaIsNotAddedInsideAMark) {
  ChainBuilder c;
  c.add(16, 0, 4);
  // Steps are {position, level, kind}: level 1 from 0, back to level 0 at 4, then the end mark.
  // The noun is bare and final, which would earn it 0x7001, but it lies wholly inside the mark.
  PrsMarkStep steps[] = {{0, 1, 5}, {4, 0, 0}, {0x7FFF, 0, 0}};
  prsSentenceFinal(c.first, steps);
  EXPECT_EQ(render(c.first), "16[]");
}

TEST_F(RewriteTest, ParticleKindAndPushFront) {
  ChainBuilder c;
  PhraseNode* p = c.add(16, 0, 4);
  // The kind follows the first word: no word gives 0, 0xC01 gives -1, and once 0x101 is pushed in
  // front of it the result is 1, although 0xC01 is still there.
  EXPECT_EQ(prsParticleKind(p), 0);
  prsPushFuncWord(p, 0xC01);
  EXPECT_EQ(prsParticleKind(p), -1);
  prsPushFrontFuncWord(p, 0x101);
  EXPECT_EQ(prsParticleKind(p), 1);
  EXPECT_EQ(render(p), "16[101,C01]");
  // Two words are present, so eight of the twelve fit and the rest are dropped.
  for (int i = 0; i < 12; ++i) prsPushFuncWord(p, 0x201);
  EXPECT_EQ(p->funcCount, 10);
  // On a full phrase the push at the front does nothing. It does not drop the last word to make
  // room, so 0x101 stays first.
  prsPushFrontFuncWord(p, 0x102);
  EXPECT_EQ(p->funcCount, 10);
  EXPECT_EQ(p->funcCodes[0], 0x101);
}

}  // namespace
