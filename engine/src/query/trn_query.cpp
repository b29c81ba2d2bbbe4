// Queries and edits of a finished translation: candidate lists, choices with
// regeneration over the same analysis, learning, form lists, part-of-speech
// names, stored analyses and the analysis state of the next translation.
#include "engine/trn_query.h"

#include <cstdio>
#include <cstring>

#include "common/error_codes.h"
#include "engine/cf_particle.h"
#include "engine/dic.h"
#include "engine/err.h"
#include "engine/gen.h"
#include "engine/gen_clause.h"
#include "engine/gen_np.h"
#include "engine/lrn.h"
#include "engine/mem.h"
#include "engine/mor_lattice.h"
#include "engine/opt.h"
#include "engine/out.h"
#include "engine/prs.h"
#include "engine/prs_search.h"
#include "engine/trn.h"
#include "engine/wf.h"
#include "platform/sjis.h"

// Lists what a user may choose for one word of a translation, applies the choice, and moves
// analysis state and range marks in and out. The lists share gTrnList: trnListEquivalents fills
// the candidates and trnListForms the forms, and trnSetWord and trnSetInfl then take an index into
// what was listed last, so listing has to come first. Most choices change the analysis node and
// generate a new block over it, while word forms and relative words only change the text in the
// block. trnInit installs the hooks, one of which drops the lists and stored analyses when working
// memory is released.
TrnListState gTrnList;

namespace {

constexpr int kBadArgument = -1001;
constexpr int kNoMemory = -1000;
constexpr int kNoAnalysis = -1011;
constexpr int kLearnFailed = -4012;
constexpr int kTextMax = 512;
// A listed list that offers nothing to choose (a word of a shared or fixed
// node, an entry without senses).
constexpr int kListEmpty = 99;

const PosRemapRow kPosRemap[] = {
    {195, 193, 511, 61, 76},
    {196, 193, 2559, 62, 7},
    {0, 0, 0, 0, 0},
};


// Bounded text being composed.
struct Text {
  char data[kTextMax];
  int length = 0;
  bool full = false;
  Text() { data[0] = 0; }
  void add(const char* s, int n = -1) {
    if (!s) return;
    if (n < 0) n = static_cast<int>(std::strlen(s));
    // The terminator needs the last byte, so length never passes kTextMax - 1. With 500 bytes
    // held, adding 20 gives 520, so only 11 are copied, length becomes 511 and full is set;
    // addTranslation then drops the whole text instead of listing a cut one.
    if (length + n >= kTextMax) {
      full = true;
      n = kTextMax - 1 - length;
    }
    std::memcpy(data + length, s, static_cast<size_t>(n));
    length += n;
    data[length] = 0;
  }
  void blank() {
    if (length > 0) add(" ", 1);
  }
};

int englishKind(const GenNode* e) {
  if (!e) return 0;
  // Kinds 65 to 96 are themselves the word letter, so kind 67 answers 'C'. Other kinds leave the
  // letter to the node's own field, and no node gives 0.
  if (e->kind >= 65 && e->kind <= 96) return e->kind;
  return e->letter;
}

void clearCandidates() {
  // Resetting the two counters is enough to empty the list. The old texts stay in the buffer until
  // they are overwritten, so pointers handed out by an earlier listing must not be read after the
  // next one.
  gTrnList.count = 0;
  gTrnList.used = 0;
}

// Adds " text" unless the text is empty, already listed or does not fit.
bool addCandidate(const char* text, int sense, int translation, int row, bool unique = true) {
  if (gTrnList.count >= kTrnListMax || !text) return false;
  if (unique) {
    // The comparison steps over the leading blank of the stored text. Of two equal texts the first
    // stays with its sense and translation, which is why listDictionary adds the current choice
    // before the rest.
    for (int i = 0; i < gTrnList.count; ++i)
      if (std::strcmp(gTrnList.texts[i] + 1, text) == 0) return false;
  }
  int n = static_cast<int>(std::strlen(text));
  // A candidate takes its text plus two bytes, the leading blank and the terminator: "go" moves
  // used from 0 to 4.
  if (gTrnList.used + n + 2 > kTrnListBuffer) return false;
  char* at = gTrnList.buffer + gTrnList.used;
  at[0] = ' ';
  std::memcpy(at + 1, text, static_cast<size_t>(n) + 1);
  gTrnList.used += n + 2;
  int i = gTrnList.count++;
  gTrnList.texts[i] = at;
  gTrnList.sense[i] = static_cast<short>(sense);
  gTrnList.translation[i] = static_cast<short>(translation);
  gTrnList.row[i] = static_cast<short>(row);
  return true;
}

int senseIndex(const WordNode* entry, const WordSense* sense) {
  if (!entry || !sense || !entry->senses) return -1;
  // Senses are matched by address, not by content, so a sense that belongs to another entry gives
  // -1.
  for (int i = 0; i < entry->senseCount; ++i)
    if (&entry->senses[i] == sense) return i;
  return -1;
}

// The node's chosen frame: its current frame, else its current reading.
PrsFrame* chosenFrame(const PrsNode* node) {
  if (node->currentFrame) return node->currentFrame;
  return prsReading(node);
}

// The first reading of the node made for sense s, or NULL.
int readingOfSense(const PrsNode* node, const WordSense* sense) {
  // The answer is an index into readings, with -1 both for a node without readings and for a sense
  // that none of them was made for.
  if (!node->readings) return -1;
  for (int i = 0; i < node->readingCount; ++i)
    if (node->readings[i].sense == sense) return i;
  return -1;
}

bool isPredicateNode(const PrsNode* node) {
  int c = node->phrase.cls;
  // Classes 32 to 47 count as predicates, except 36.
  return c >= 0x20 && c <= 0x2F && c != 36;
}

bool hasCode(const WordEnglish& item, int code) {
  if (!item.generation) return false;
  for (int i = 0; i < item.generationCount; ++i)
    if (item.generation[i] == code) return true;
  return false;
}

void addMarks(Text& out, const WordEnglish& item) {
  static const struct {
    short code;
    const char* mark;
  } kMarks[] = {
      {1, "/that"}, {3, "/for-to"}, {4, "/of-to"}, {5, "/pp"}, {42, "/pp"}, {6, "/原"},  {7, "/wh"},
      {8, "/the"},  {17, "/to"},    {18, "/ing"},  {19, "/it"}, {20, "/there"}, {21, "/p"}, {22, "/SL"},
      {23, "/PL"},  {27, "/C"},     {28, "/UC"},   {38, "/PAS"},
  };
  if (!item.generation) return;
  // Marks come out in the order of the item's codes, and codes missing from the table are passed
  // over. The closing slash is written only after at least one mark, so codes 1 and 17 give
  // "/that/to/" and an item without known codes adds nothing.
  bool any = false;
  for (int i = 0; i < item.generationCount; ++i) {
    for (const auto& m : kMarks) {
      if (m.code != item.generation[i]) continue;
      out.add(m.mark);
      any = true;
      break;
    }
  }
  if (any) out.add("/");
}

// The English word of a word item as listed; false when it is skipped.
bool itemWord(const WordEnglish& item, char* out, int size) {
  const char* text = item.info ? item.info->text : nullptr;
  if (!text) return false;
  size_t n = strnlen(text, 256);
  if (n == 0 || n >= 256) return false;
  std::memcpy(out, text, n + 1);
  WordClass cls{};
  // An item with code 38 is shown as its participle, but only when the word is found under letter
  // 'G'; otherwise the text stays as the dictionary has it.
  if (hasCode(item, 38) && wfLookup(out, 'G', 0, &cls) == 1) {
    char participle[kWfOutSize];
    wfInflect(out, cls.rules, WF_FORM_PARTICIPLE, 1, 3, participle, sizeof participle);
    size_t m = strnlen(participle, static_cast<size_t>(size) - 1);
    std::memcpy(out, participle, m);
    out[m] = 0;
    n = m;
  }
  if (n >= 2 && out[n - 2] == '-' && out[n - 1] == '@') out[--n] = 0;
  // Cut at the last "|" that is a character of its own (never the second
  // byte of a double-byte character).
  int cut = -1;
  for (size_t i = 0; i < n;) {
    unsigned char b = static_cast<unsigned char>(out[i]);
    if (plat::isSjisLead(b) && i + 1 < n) {
      i += 2;
      continue;
    }
    if (b == '|') cut = static_cast<int>(i);
    ++i;
  }
  if (cut >= 0) {
    // A doubled bar goes as a whole: in "a||b" the last bar is at 2, the one before it moves the
    // cut to 1, and "a" remains. A text that starts with its only bar becomes empty and is refused
    // below.
    if (cut > 0 && out[cut - 1] == '|') --cut;
    out[cut] = 0;
  }
  return out[0] != 0;
}

// The text of translation t of sense s as a candidate; false when empty.
bool translationText(const PrsNode* node, const WordNode* entry, int s, const WordTranslation& tr, Text& out) {
  const WordSense& sense = entry->senses[s];
  const PrsFrame* frame = nullptr;
  const PrsFrame* chosen = chosenFrame(node);
  // Slots can only be shown as filled through a frame of this very sense: the chosen frame if it
  // has it, else the first reading made for it. Without either, the translation is listed without
  // any "*".
  if (chosen && chosen->sense == &sense) frame = chosen;
  else if (int r = readingOfSense(node, &sense); r >= 0) frame = &node->readings[r];
  bool predicate = isPredicateNode(node);
  const char* kept = nullptr;
  bool anyWord = false;
  char word[kWfOutSize];
  for (int i = 0; tr.words && i < tr.wordCount; ++i) {
    const WordEnglish& item = tr.words[i];
    if (item.caseNo == 0) {
      if (!itemWord(item, word, sizeof word)) continue;
      // A predicate's leading "be" is not part of what the user chooses.
      if (predicate && !anyWord && std::strcmp(word, "be") == 0) continue;
      // Set only once a word has been written, so a "be" further inside the translation is kept.
      anyWord = true;
      out.blank();
      out.add(word);
      addMarks(out, item);
      continue;
    }
    if (item.info && item.info->text) {
      if (item.info->pos == 'N' || item.info->pos == 96) {
        // The text is held back until a filled slot follows, so that it appears directly before
        // its "*". If no later slot is filled it is never written, and a second such item replaces
        // it.
        kept = item.info->text;
        continue;
      }
      if (!itemWord(item, word, sizeof word)) continue;
      out.blank();
      out.add(word);
      addMarks(out, item);
      continue;
    }
    // Case numbers count from 1, so case 2 reads slots[1]. Empty slots and numbers beyond the
    // frame's own count leave no trace in the text.
    int slot = item.caseNo;
    if (!frame || slot < 1 || slot > frame->slotCount || slot > kPrsSlotMax || !frame->slots[slot - 1].filler)
      continue;
    if (kept) {
      out.blank();
      out.add(kept);
      kept = nullptr;
    }
    out.blank();
    out.add("*");
    addMarks(out, item);
  }
  return out.length > 0;
}

void addTranslation(const PrsNode* node, const WordNode* entry, int s, int t, bool learned) {
  const WordSense& sense = entry->senses[s];
  Text text;
  if (!translationText(node, entry, s, sense.translations[t], text)) return;
  if (learned) {
    text.add(" << 学習");
  } else if (const PrsEntrySource* src = prsSenseSource(entry, s)) {
    const char* name = src->name;
    // Only a sense from a dictionary other than the system ones gets the name after " << ". As the
    // name is part of the text, the same English from two named dictionaries stays listed twice.
    if (src->kind != 0 && src->kind != 9 && name && *name && !dicIsSystemName(name) &&
        std::strcmp(name, "loctdict") != 0) {
      text.add(" << ");
      text.add(name);
    }
  }
  if (text.full) return;
  // Translation -1 marks the learned candidate. trnSetWord tests for it and then leaves the node's
  // sense and translation as they are.
  addCandidate(text.data, s, learned ? -1 : t, -1);
}

void addSense(const PrsNode* node, const WordNode* entry, int s) {
  const WordSense& sense = entry->senses[s];
  for (int t = 0; sense.translations && t < sense.translationCount && gTrnList.count < kTrnListMax; ++t)
    addTranslation(node, entry, s, t, false);
}

// A sense whose reading flag differs from the current frame's is not offered.
bool skipSense(const PrsNode* node, const WordNode* entry, int s) {
  const PrsFrame* chosen = chosenFrame(node);
  int r = readingOfSense(node, &entry->senses[s]);
  // A sense is skipped only when both frames exist and disagree. Without a chosen frame, or
  // without a reading for the sense, it is still offered.
  return chosen && r >= 0 && node->readings[r].readingCode != chosen->readingCode;
}

void listDictionary(PrsNode* node) {
  gTrnList.kind = TRN_LIST_DICTIONARY;
  WordNode* entry = node->phrase.word;
  // Learning needs an entry with a record as well as the general switch. The value is fixed at
  // listing time, so trnSetLearnActive has no effect on canLearn until the next listing.
  gTrnList.canLearn = entry && entry->record ? gTrnList.learnActive : 0;
  if (!entry || !entry->senses || entry->senseCount <= 0) return;
  int cs = senseIndex(entry, cfCurrentSense(node));
  int ct = node->readingMarks[0];
  if (cs >= 0) {
    const WordSense& sense = entry->senses[cs];
    // With three translations, marks 0 to 2 name the sense's own ones and 3 the learned one, the
    // latter only when mark byte 2 is set.
    if (sense.translations && ct >= 0 && ct < sense.translationCount) {
      addTranslation(node, entry, cs, ct, false);
    } else if (sense.translations && ct == sense.translationCount &&
               node->readingMarkBytes[2]) {
      // The place after the sense's own translations holds the learned one.
      addTranslation(node, entry, cs, ct, true);
    }
  }
  // After the current translation come the other translations of the chosen frame's sense, then
  // the remaining senses in entry order. The current one is met again on the way and dropped by
  // addCandidate as a duplicate, unless the two texts differ.
  const PrsFrame* chosen = chosenFrame(node);
  int fs = chosen ? senseIndex(entry, chosen->sense) : -1;
  if (fs < 0) fs = cs;
  if (fs >= 0) addSense(node, entry, fs);
  for (int s = 0; s < entry->senseCount; ++s) {
    if (s == fs || skipSense(node, entry, s)) continue;
    addSense(node, entry, s);
  }
}

void listParticles(const TrnSegment* segment, PrsNode* node) {
  gTrnList.kind = TRN_LIST_PARTICLE;
  int code = segment->particleCode;
  // For these two codes the node may bring its own particle entry, which the list of equivalents
  // is then made from; other codes pass none.
  const CfParticleEntry* own = (code == 511 || code == 2559) ? cfNodeParticleEntry(node, code) : nullptr;
  const char* const* texts = cfListEquivalents(code, own);
  // The row keeps the place in the source list, because dropped duplicates shift the candidate
  // index. For "in", "in", "at" the last is candidate 1 but row 2, and trnSetWord needs the row.
  for (int i = 0; texts && texts[i]; ++i) addCandidate(texts[i], -1, -1, i);
}

void listPronouns(int marker) {
  gTrnList.kind = TRN_LIST_PRONOUN;
  const char* const* entries = marker == GENM_SUPPLIED_SUBJECT ? optGetSubjectList() : optGetObjectList();
  for (int i = 0; entries && entries[i] && gTrnList.count < kTrnListMax; ++i) {
    Text t;
    // An empty entry stands for leaving the pronoun out and is shown as a visible label.
    // trnSetWord compares with the same label to turn it back into an empty text, so both
    // spellings must change together.
    t.add(entries[i][0] ? entries[i] : "<省略>");
    t.add(" ");
    // Equal texts are kept here, so candidate numbers follow the source list until the list or its
    // buffer is full.
    addCandidate(t.data, -1, -1, i, false);
  }
}

void listRelativeWords() {
  gTrnList.kind = TRN_LIST_RELATIVE;
  for (int i = 0; i < kRelativeWordRows && kRelativeWordTable[i].text; ++i)
    addCandidate(kRelativeWordTable[i].text, -1, -1, i);
}

// The words of the block are read by the service layer: a word that is not
// one of them is refused rather than written through.
bool ownsWord(const TrnResult* block, const TrnWord* word) {
  return block && word && word >= block->wordArray && word < block->wordArray + block->wordCount &&
         block->wordCount <= kTrnWordMax;
}

// Copies text into the block's string pool as the word's text; nothing
// changes when the pool lacks room.
void putWordText(TrnResult* block, TrnWord* word, const char* text, int length) {
  const char* pool = block->pool;
  // New text goes after the furthest end of all word texts in the pool, starting no lower than
  // offset 1. If the last one is "cat" at offset 10, its end is 14 and the new text begins there.
  // Replaced texts are not compacted, so each edit uses up more room.
  int used = 1;
  for (int i = 0; i < block->wordCount; ++i) {
    const char* t = block->wordArray[i].text;
    // Words may point to text outside the pool, and such texts say nothing about how much of it is
    // in use.
    if (!t || t < pool || t >= pool + kTrnPoolSize) continue;
    int at = static_cast<int>(t - pool);
    int end = at + static_cast<int>(strnlen(t, static_cast<size_t>(kTrnPoolSize - at))) + 1;
    if (end > used) used = end;
  }
  if (length < 0 || used + length + 1 > kTrnPoolRoom) return;
  std::memcpy(block->pool + used, text, static_cast<size_t>(length));
  block->pool[used + length] = 0;
  word->text = block->pool + used;
}

// A candidate or form text without its surrounding blanks.
void trimmed(const char* text, const char** start, int* length) {
  while (*text == ' ') ++text;
  // Nothing is copied: start points into the given text, which is not terminated after length when
  // blanks follow. Callers must carry the length along.
  int n = static_cast<int>(std::strlen(text));
  while (n > 0 && text[n - 1] == ' ') --n;
  *start = text;
  *length = n;
}

void addForm(const char* text) {
  if (gTrnList.formCount >= kTrnFormMax || !text) return;
  int n = static_cast<int>(std::strlen(text));
  int used = 0;
  for (int i = 0; i < gTrnList.formCount; ++i) used += static_cast<int>(std::strlen(gTrnList.forms[i])) + 1;
  // A form takes its text plus three bytes, a blank on each side and the terminator: "a" is stored
  // as " a " in 4 bytes. The sum above counts the same 4 for it, which keeps the forms packed
  // without a separate counter.
  if (used + n + 3 > kTrnFormBuffer) return;
  char* at = gTrnList.formBuffer + used;
  at[0] = ' ';
  std::memcpy(at + 1, text, static_cast<size_t>(n));
  at[n + 1] = ' ';
  at[n + 2] = 0;
  gTrnList.forms[gTrnList.formCount++] = at;
}

PrsNode* storedAnalysis(int n) {
  if (n < 0) return nullptr;
  if (PrsNode* a = prsGetAnalysis(n)) return a;
  // An analysis stage other than the search (hand-built analyses) answers
  // through the getter it gave the result blocks.
  OutAnalysisGetter getter = outSetAnalysisGetter(nullptr);
  // The setter hands back the getter it replaces, so reading the current one means taking it out
  // and putting it straight back. Without this line the result blocks would be left with no
  // getter.
  outSetAnalysisGetter(getter);
  return getter ? getter(n) : nullptr;
}

// The analysis a block is being built over: its segments come from it, not
// from whatever the search stored last (another sentence may have been
// analysed since).
PrsNode* gBuildAnalysis = nullptr;
// The number is ignored on purpose: while a block is being built, any request gets the analysis
// set by buildOver.
PrsNode* buildAnalysis(int) { return gBuildAnalysis; }

TrnResult* buildOver(GenNode* tree, PrsNode* analysis, int number) {
  gBuildAnalysis = analysis;
  // The getter is swapped for the length of one build and restored afterwards, so later blocks
  // again take their segments from the usual source.
  OutAnalysisGetter previous = outSetAnalysisGetter(buildAnalysis);
  TrnResult* block = outBuildResult(tree, number);
  outSetAnalysisGetter(previous);
  gBuildAnalysis = nullptr;
  return block;
}

// Generation under its own recovery point: a fatal error in it (no working
// memory) comes back as a code instead of ending the process.
int generate(PrsNode* analysis, GenNode** tree) {
  *tree = nullptr;
  // The generation stage the translation ran with, so that a choice is
  // generated the same way as the sentence was.
  GenNode* (*stage)(PrsNode*) = trnStages().generate ? trnStages().generate : genGenerate;
  int rc = errRecover([&] {
    *tree = stage(analysis);
    return 0;
  });
  // A negative code is the error caught by the recovery point. A stage that returns normally but
  // without a tree is reported as lack of memory, so on 0 the tree is always set.
  if (rc < 0) return rc;
  return *tree ? 0 : kNoMemory;
}

// Takes up sense s and translation t on the node: the first reading of the
// sense becomes current, and the current frame (the copy the analysis filled)
// takes its values with the fillers it had.
void applySense(PrsNode* node, int s, int t) {
  WordNode* entry = node->phrase.word;
  if (!entry || s < 0 || s >= entry->senseCount) return;
  const WordSense* sense = &entry->senses[s];
  PrsFrame* chosen = chosenFrame(node);
  // When the chosen frame already has this sense, the frame and its fillers stay untouched and
  // only the translation mark changes.
  if (!chosen || chosen->sense != sense) {
    int r = readingOfSense(node, sense);
    if (r >= 0) {
      node->currentReading = static_cast<short>(r);
      if (node->currentFrame && node->currentFrame != &node->readings[r]) {
        PrsFrame* keep = node->currentFrame;
        PrsSlot old[kPrsSlotMax];
        // The slots are saved first because copying the reading over the frame wipes them, and the
        // fillers have to be found again afterwards.
        std::memcpy(old, keep->slots, sizeof old);
        int oldCount = keep->slotCount;
        int freeLink = keep->freeLink;
        PrsFrame* nextFree = keep->nextFree;
        *keep = node->readings[r];
        // These two links belong to the frame's own storage, not to the reading, so the copy must
        // not bring in the reading's values.
        keep->freeLink = freeLink;
        keep->nextFree = nextFree;
        // Fillers go to the slots with the same first particle.
        for (int i = 0; i < keep->slotCount && i < kPrsSlotMax; ++i) {
          // A filler the reading already has wins over one carried from the old frame.
          if (keep->slots[i].filler) continue;
          for (int j = 0; j < oldCount && j < kPrsSlotMax; ++j) {
            if (!old[j].filler) continue;
            bool same = old[j].particleCount > 0 && keep->slots[i].particleCount > 0 &&
                        old[j].particles[0] == keep->slots[i].particles[0];
            if (!same) continue;
            keep->slots[i].filler = old[j].filler;
            // Each old filler is used once, so two new slots with the same first particle cannot
            // both receive it. If the old slots begin with A and B and the new ones with B and A,
            // the fillers change places; a filler without a matching slot is left out.
            old[j].filler = nullptr;
            break;
          }
        }
      }
    }
  }
  node->readingMarks[0] = static_cast<short>(t);
  node->readingMarkBytes[1] = 1;
}

struct SenseChoice {
  short reading;
  short translation;
  PrsFrame frame;
  bool hadFrame;
  char userMark;
  char learnedMark;
};

SenseChoice saveSense(const PrsNode* node) {
  SenseChoice c{};
  c.reading = node->currentReading;
  c.translation = node->readingMarks[0];
  c.hadFrame = node->currentFrame != nullptr;
  // The frame is saved by value because applySense writes over it in place; saving the pointer
  // alone would restore nothing.
  if (c.hadFrame) c.frame = *node->currentFrame;
  c.userMark = node->readingMarkBytes[1];
  c.learnedMark = node->readingMarkBytes[2];
  return c;
}

void restoreSense(PrsNode* node, const SenseChoice& c) {
  node->currentReading = c.reading;
  node->readingMarks[0] = c.translation;
  // The saved values go back into the frame the node points to now. The particle mark,
  // readingMarks[1], is not part of the saved choice and has to be kept by the caller.
  if (c.hadFrame && node->currentFrame) *node->currentFrame = c.frame;
  node->readingMarkBytes[1] = c.userMark;
  node->readingMarkBytes[2] = c.learnedMark;
}

// Rebuilds the block of *slot over its analysis (a new English tree unless
// keepTree). The old block goes only once the new one exists.
int rebuild(TrnResult** slot, bool keepTree) {
  TrnResult* old = *slot;
  PrsNode* analysis = old->analysis;
  GenNode* tree = old->englishTree;
  // A caller that has edited the tree itself must keep it: a newly generated tree would not
  // contain the edit.
  if (!keepTree) {
    int rc = generate(analysis, &tree);
    if (rc < 0) return rc == -1003 ? kNoMemory : rc;
  }
  // Until this succeeds neither *slot nor the old block has been changed, so on failure the caller
  // still holds a usable translation.
  TrnResult* fresh = buildOver(tree, analysis, old->analysisNumber);
  if (!fresh) return kNoMemory;
  fresh->rangeStart = old->rangeStart;
  fresh->rangeLength = old->rangeLength;
  fresh->templateFlag = old->templateFlag;
  fresh->analysisNumber = old->analysisNumber;
  fresh->mode = old->mode;
  fresh->endInfo = old->endInfo;
  fresh->partText = old->partText;
  fresh->analysis = analysis;
  fresh->englishTree = tree;
  // The fields above have to be copied before the old block is given up. Words taken from it,
  // including gTrnList.word, are no longer valid afterwards, so a caller has to list again from
  // the new block.
  outFreeResult(old);
  *slot = fresh;
  return 0;
}

}  // namespace

void trnResetLists() {
  // Everything about the listed word is dropped, forms included, but learnActive is left alone
  // because it is a setting and not part of a listing.
  gTrnList.node = nullptr;
  gTrnList.englishNode = nullptr;
  gTrnList.word = nullptr;
  gTrnList.kind = TRN_LIST_NONE;
  gTrnList.listed = 0;
  clearCandidates();
  gTrnList.canLearn = 0;
  gTrnList.learnThis = 0;
  gTrnList.formCount = 0;
}

int trnListEquivalents(TrnWord* word, int maximum, const char** list) {
  // Listing the same word again (as a caller does before applying a choice)
  // keeps a request to learn that word's next choice.
  const bool again = word && gTrnList.listed && gTrnList.word == word && word->segment &&
                     gTrnList.node == word->segment->analysisNode;
  // The request has to be read before the state is cleared below. For a different word, or the
  // same word with another node, it starts again at 0.
  const int learnRequested = again ? gTrnList.learnThis : 0;
  clearCandidates();
  gTrnList.node = nullptr;
  gTrnList.englishNode = nullptr;
  gTrnList.word = nullptr;
  gTrnList.kind = TRN_LIST_NONE;
  gTrnList.listed = 0;
  gTrnList.canLearn = 0;
  gTrnList.learnThis = 0;
  if (!word) return kBadArgument;
  if (maximum > kTrnListMax) maximum = kTrnListMax;
  if (maximum < 0) maximum = 0;
  TrnSegment* segment = word->segment;
  if (!segment) {
    GenNode* e = word->englishNode;
    if (!e) return kBadArgument;
    gTrnList.word = word;
    // A word without a segment is listed through its English node. If it is neither a relative
    // word nor a supplied pronoun, the kind stays TRN_LIST_NONE with listed set, and trnSetWord
    // then takes its number as an index into the form list.
    gTrnList.englishNode = e;
    gTrnList.node = e->source;
    gTrnList.listed = 1;
    int kind = englishKind(e);
    if (kind == 'T') listRelativeWords();
    else if (kind == 'C' && (e->marker == GENM_SUPPLIED_SUBJECT || e->marker == GENM_SUPPLIED_OBJECT))
      listPronouns(e->marker);
    else return 0;
  } else {
    PrsNode* node = segment->analysisNode;
    if (!node) return kBadArgument;
    gTrnList.word = word;
    gTrnList.englishNode = word->englishNode;
    gTrnList.node = node;
    gTrnList.listed = 1;
    if (node->nodeFlags & 3) {
      // This kind differs from TRN_LIST_NONE, so trnSetWord does not fall through to the form
      // list; with no candidates it refuses every number.
      gTrnList.kind = kListEmpty;
      return 0;
    }
    if (segment->particleCode) listParticles(segment, node);
    else listDictionary(node);
    if (gTrnList.canLearn) gTrnList.learnThis = learnRequested;
  }
  // Cutting the count also limits trnSetWord, so a candidate that the caller was not given cannot
  // be chosen. The list must have room for maximum pointers.
  if (gTrnList.count > maximum) gTrnList.count = maximum;
  for (int i = 0; list && i < gTrnList.count; ++i) list[i] = gTrnList.texts[i];
  return gTrnList.count;
}

int trnSetWord(TrnResult** slot, int n) {
  if (!slot || !*slot || !gTrnList.listed) return kBadArgument;
  TrnResult* block = *slot;
  if (gTrnList.kind == TRN_LIST_NONE) return trnSetInfl(block, gTrnList.word, n);
  if (n < 0 || n >= gTrnList.count) return kBadArgument;
  // A relative word is replaced in the block's text only. Neither the tree nor the analysis learns
  // of it, so the next rebuild brings the old word back.
  if (gTrnList.kind == TRN_LIST_RELATIVE) {
    if (!ownsWord(block, gTrnList.word)) return kBadArgument;
    const char* text;
    int length;
    trimmed(gTrnList.texts[n], &text, &length);
    putWordText(block, gTrnList.word, text, length);
    return 0;
  }
  // The choice works on the analysis of the block; a block whose analysis is
  // gone (its working memory freed) cannot be regenerated.
  if (!block->analysis || !outHasAnalysis(block)) return kBadArgument;
  PrsNode* node = gTrnList.node;
  int learnResult = 0;
  if (gTrnList.kind == TRN_LIST_PRONOUN) {
    GenNode* e = gTrnList.englishNode;
    GenNode* phrase = e ? genOwnerOf(e) : nullptr;
    if (!phrase || phrase->kind != GEN_NOUN_PHRASE) return 0;
    const char* text;
    int length;
    trimmed(gTrnList.texts[n], &text, &length);
    if (length == static_cast<int>(std::strlen("<省略>")) && std::strncmp(text, "<省略>", length) == 0) length = 0;
    // The text lives in working memory with the tree that points to it.
    char* copy = nullptr;
    // The allocation runs under a recovery point so that running out of working memory comes back
    // as a code, before the tree has been touched.
    int rc = errRecover([&] {
      copy = static_cast<char*>(memWorkAlloc(length + 1));
      return 0;
    });
    if (rc < 0 || !copy) return kNoMemory;
    std::memcpy(copy, text, static_cast<size_t>(length));
    copy[length] = 0;
    // Person and number follow from the chosen text and are written to the word, its noun phrase
    // and, for a subject, the group around it, so that the three agree. An object's group is left
    // as it is.
    int person = optPronounPerson(copy);
    int number = optPronounNumber(copy);
    e->text = copy;
    e->person = static_cast<short>(person);
    e->number = static_cast<short>(number);
    phrase->person = static_cast<short>(person);
    phrase->number = static_cast<short>(number);
    GenNode* group = genOwnerOf(phrase);
    if (group && group->kind == GEN_SUBJECT) {
      group->person = static_cast<short>(person);
      group->number = static_cast<short>(number);
    }
    return rebuild(slot, true);
  }
  if (!node) return kBadArgument;
  SenseChoice before = saveSense(node);
  // saveSense does not cover this mark, so it is kept separately for the undo below.
  short particleBefore = node->readingMarks[1];
  if (gTrnList.kind == TRN_LIST_PARTICLE) {
    // The mark counts rows from 1, so row 0 is stored as 1.
    node->readingMarks[1] = static_cast<short>(gTrnList.row[n] + 1);
    node->readingMarkBytes[1] = 1;
  } else if (gTrnList.translation[n] >= 0) {
    applySense(node, gTrnList.sense[n], gTrnList.translation[n]);
    if (gTrnList.learnThis && gTrnList.canLearn) {
      // Learning reads the choice from the node, so applySense has to come first.
      int r = lrnLearn(node);
      if (r > 0) {
        SenseChoice chosen = saveSense(node);
        // After a successful store the node goes back to its earlier state and takes the choice up
        // again by recalling it. If nothing is recalled, the choice as applied is put back, so it
        // is not lost either way.
        restoreSense(node, before);
        if (!lrnRecall(node)) restoreSense(node, chosen);
      } else if (r < 0) {
        gTrnList.learnActive = 0;
        gTrnList.canLearn = 0;
        // A failed store switches learning off but not the choice: the block is still rebuilt, and
        // this code is returned only after that succeeded. It therefore does not mean that the
        // translation is unchanged.
        learnResult = kLearnFailed;
      }
    }
  }
  int rc = rebuild(slot, false);
  if (rc < 0) {
    // A failed choice leaves the translation as it was.
    node->readingMarks[1] = particleBefore;
    restoreSense(node, before);
    return rc;
  }
  return learnResult;
}

int trnListForms(int letter, const char* word, const char** list) {
  // There is one form list for all callers, so each call, including one through trnGetConjList,
  // replaces the forms that trnSetInfl will index.
  gTrnList.formCount = 0;
  if (letter == 'Q' || letter == 'R') {
    addForm("a");
    addForm("an");
    addForm("the");
  } else if (word && *word) {
    char base[256];
    size_t n = strnlen(word, sizeof base - 1);
    std::memcpy(base, word, n);
    base[n] = 0;
    // The length test keeps a bare "-@" from becoming an empty word.
    if (n >= 3 && n <= 31 && base[n - 2] == '-' && base[n - 1] == '@') base[--n] = 0;
    WordClass cls{};
    wfGetWordClass(base, letter, &cls, 1);
    char out[kWfOutSize];
    switch (letter) {
      case 'A':
        addForm(base);
        wfPlural(base, cls.rules, 2, out);
        addForm(out);
        break;
      case 'C':
        addForm(base);
        for (int i = 1; i <= 4; ++i) {
          wfCaseForm(base, cls.rules, i, out);
          addForm(out);
        }
        break;
      case 'F':
      case 'G':
      case 'I':
      case 'J':
        addForm(base);
        // Equal forms are not merged, so the places are fixed as long as the forms fit: base,
        // past, participle, -ing, present. For "cut" the first three are the same and "cutting" is
        // still number 3.
        wfInflect(base, cls.rules, WF_FORM_PAST, 1, 3, out);
        addForm(out);
        wfInflect(base, cls.rules, WF_FORM_PARTICIPLE, 1, 3, out);
        addForm(out);
        wfInflect(base, cls.rules, WF_FORM_ING, 1, 3, out);
        addForm(out);
        wfInflect(base, cls.rules, WF_FORM_PRESENT, 1, 3, out);
        addForm(out);
        break;
      case 'H':
        for (const char* f : {"be", "am", "are", "is", "was", "were", "been", "being"}) addForm(f);
        break;
      case 'K':
      case 'L':
        addForm(base);
        wfCompare(base, cls.rules, 1, out);
        addForm(out);
        wfCompare(base, cls.rules, 2, out);
        addForm(out);
        break;
      default:
        addForm(base);
        break;
    }
  }
  // The caller's array needs room for up to kTrnFormMax pointers. They point into the shared
  // buffer and last until the next form listing.
  for (int i = 0; list && i < gTrnList.formCount; ++i) list[i] = gTrnList.forms[i];
  return gTrnList.formCount;
}

int trnGetInflList(TrnWord* word, const char** list) {
  if (!word || !word->englishNode) return kBadArgument;
  const GenNode* e = word->englishNode;
  // The tree's text comes first because trnSetInfl rewrites the word's text: the forms are then
  // not derived from a form chosen earlier.
  return trnListForms(englishKind(e), e->text ? e->text : word->text, list);
}

int trnSetInfl(TrnResult* block, TrnWord* word, int n) {
  // The forms must have been listed for this same word just before; nothing here checks that they
  // belong to it.
  if (n < 0 || n >= gTrnList.formCount || !ownsWord(block, word)) return kBadArgument;
  const char* text;
  int length;
  trimmed(gTrnList.forms[n], &text, &length);
  putWordText(block, word, text, length);
  return 0;
}

int trnGetConjList(const char* kind, const char* word, int* size, char* buffer) {
  if (!kind || !size) return kBadArgument;
  int letter = 'A';
  if (kind[0] == 'A' || kind[0] == 'D') letter = 'K';
  else if (kind[0] == 'V') letter = word && std::strcmp(word, "be") == 0 ? 'H' : 'G';
  int n = trnListForms(letter, word, nullptr);
  // Letters that give nothing are retried along their chains.
  static const char kNextA[] = "AC[Z";
  if (n == 0 && letter == 'A') {
    // The search starts at the second letter, since 'A' has just been tried, and stops at the
    // first letter that gives forms.
    for (int i = 1; kNextA[i] && n == 0; ++i) n = trnListForms(kNextA[i], word, nullptr);
  } else if (n == 0 && letter == 'G') {
    n = trnListForms('F', word, nullptr);
  }
  // One byte is set aside for the empty string that ends the sequence. " big " takes 6 bytes with
  // its own terminator; a form that does not fit whole ends the copying. The size handed back
  // leaves out the final zero, and the returned number counts the listed forms, not the copied
  // ones.
  int room = *size - 1;
  int used = 0;
  for (int i = 0; buffer && i < n; ++i) {
    int length = static_cast<int>(std::strlen(gTrnList.forms[i])) + 1;
    if (used + length > room) break;
    std::memcpy(buffer + used, gTrnList.forms[i], static_cast<size_t>(length));
    used += length;
  }
  if (buffer && *size > 0) buffer[used] = 0;
  *size = used;
  return n;
}

int trnGetHinshiName(const TrnSegment* segment, int size, const char** name) {
  if (!segment || !name || !segment->analysisNode) return 0;
  const PrsNode* node = segment->analysisNode;
  const char* text = nullptr;
  // A segment that starts at or after the phrase's first function word is named as one, whatever
  // the class of the phrase, so this test has to come before the class tests.
  if (node->phrase.funcCount > 0 && segment->sourceStart >= node->phrase.funcPos[0]) text = "付属語";
  else if (node->phrase.cls == 16) text = "名詞";
  else if (node->phrase.cls == 33) text = "動詞";
  else if (node->phrase.cls == 34) text = "形容詞";
  else if (node->phrase.cls == 48) text = "副詞";
  if (!text) return 0;
  // A size of 0 or less sets no limit beyond the buffer's own. The name lies in shared state and
  // is overwritten by the next call.
  int room = static_cast<int>(sizeof gTrnList.hinshi) - 1;
  if (size > 0 && size - 1 < room) room = size - 1;
  int n = static_cast<int>(std::strlen(text));
  if (n > room) n = room;
  std::memcpy(gTrnList.hinshi, text, static_cast<size_t>(n));
  gTrnList.hinshi[n] = 0;
  *name = gTrnList.hinshi;
  return 1;
}

int trnIsSpecialList() {
  return gTrnList.kind == TRN_LIST_PARTICLE || gTrnList.kind == TRN_LIST_PRONOUN ||
         gTrnList.kind == TRN_LIST_RELATIVE;
}

int trnCanLearn() { return gTrnList.canLearn; }

void trnSetLearn(int flag) {
  // The request is accepted only for a listed word that can be learned, and it lasts until another
  // word is listed or the lists are reset.
  if (gTrnList.canLearn) gTrnList.learnThis = flag ? 1 : 0;
}

void trnSetLearnActive(int flag) { gTrnList.learnActive = flag ? 1 : 0; }

int trnLearnDicReady() { return lrnIsReady(); }

int trnDelLearn() {
  // This works on the node of the last listing, so the word has to be listed first.
  int r = lrnForget(gTrnList.node);
  // Only a store that cannot be used any more switches learning off; a word
  // with nothing learned leaves it on.
  if (r == kLearnFailed) {
    gTrnList.learnActive = 0;
    gTrnList.canLearn = 0;
  }
  return r;
}

int trnRegenerate(TrnResult** out, int n) {
  if (!out) return kBadArgument;
  // Both a negative number and one without a stored analysis end as kNoAnalysis. *out is written
  // only on success.
  PrsNode* analysis = storedAnalysis(n);
  if (!analysis) return kNoAnalysis;
  GenNode* tree = nullptr;
  int rc = generate(analysis, &tree);
  if (rc < 0) return rc == -1003 ? kNoMemory : rc;
  TrnResult* block = buildOver(tree, analysis, n);
  if (!block) return kNoMemory;
  // There is no earlier block to copy from as in rebuild, so the range comes from what the driver
  // saved.
  block->rangeStart = static_cast<short>(gTrnDriver.savedStart);
  block->rangeLength = static_cast<short>(gTrnDriver.savedLength);
  block->analysisNumber = static_cast<short>(n);
  block->analysis = analysis;
  block->englishTree = tree;
  *out = block;
  return 0;
}

int trnSetAnalysisState(const AnalysisState* state, int mode) {
  if (!state) trnClearBoundaries();  // no state: no forced positions either
  if (state && state->pairs && state->count > 0) {
    int last = -1;
    int n = state->count < kTrnStatePairMax ? state->count : kTrnStatePairMax;
    for (int i = 0; i < n; ++i) {
      int p = state->pairs[i].position;
      // Positions must rise strictly, and negative ones or those from 32767 up are passed over: 4,
      // 9, 9, 7, 12 adds 4, 9 and 12. A given state adds to the boundaries already set; only a
      // null state clears them.
      if (p <= last || p >= 32767) continue;
      trnAddBoundary(p);
      last = p;
    }
  }
  prsRestoreState(state && state->count > 0 ? state : nullptr, mode);
  return 0;
}

int trnGetAnalysisState(AnalysisState* state) {
  return prsSaveState(state);
}

int trnMapRangeMarks(const TrnWord* words, int count, TrnMarks* out) {
  const TrnMarks* marks = gTrnInput.marks;
  if (!words || count <= 0 || !out || !marks || marks->count <= 0) return -1;
  int n = marks->count < kTrnMarkMax ? marks->count : kTrnMarkMax;
  out->count = static_cast<short>(n);
  // A start of -1 means that no output word has been found for the mark yet; such marks keep it in
  // the result.
  for (int i = 0; i < n; ++i) out->marks[i] = TrnMark{-1, -1, -1};
  const char* s = gTrnInput.sourceCopy;
  int length = gTrnInput.sourceLength;
  const TrnMark& first = marks->marks[0];
  // Mark ends are inclusive. With 12 bytes of source, the first mark covers the whole when it runs
  // from 0 to 11, or from 0 to 9 with a full-width stop in the last two bytes.
  bool whole = first.start == 0 &&
               (first.end == length - 1 ||
                (first.end == length - 3 && length >= 2 &&
                 (std::memcmp(s + length - 2, "。", 2) == 0 || std::memcmp(s + length - 2, "．", 2) == 0)));
  auto inside = [&](int position) {
    for (int i = 0; i < n; ++i)
      if (position >= marks->marks[i].start && position <= marks->marks[i].end) return true;
    return false;
  };
  const TrnWord* held = nullptr;
  for (int w = 0; w < count; ++w) {
    const TrnWord& word = words[w];
    const GenNode* e = word.englishNode;
    int kind = e ? englishKind(e) : word.letter;
    if (kind == 'Q' || kind == 'R') {
      // An article is not mapped on its own; its position is held so that the range of the next
      // mapped word begins at the article.
      held = &word;
      continue;
    }
    if ((kind == 'N' || kind == 'O') && !whole) continue;
    const PrsNode* a = e ? e->source : nullptr;
    // A word without a source node borrows that of a linked node, but only if the link's phrase
    // starts inside a mark; for the second link the last byte of the phrase is tested instead.
    if (!a && e && e->link1 && e->link1->source && inside(e->link1->source->phrase.start)) a = e->link1->source;
    if (!a && e && e->link2 && e->link2->source && inside(e->link2->source->phrase.end - 1)) a = e->link2->source;
    if (!a) continue;
    int from = held ? held->outputPosition : word.outputPosition;
    int to = word.outputPosition + word.outputLength - 1;
    for (int k = n; k >= 1; --k) {
      // Bit k of the mask belongs to mark k, stored at marks[k - 1]. The test stops at bit 30 to
      // keep the shift within the mask's width.
      bool covered = k < 31 ? ((a->enclosingLevelMask >> k) & 1) != 0 : false;
      if (!covered && !(k == 1 && whole)) continue;
      TrnMark& m = out->marks[k - 1];
      if (m.kind == -1 || m.kind == 0) m.kind = a->markKind;
      // The range grows to cover every word of the mark. With an article at 4 and a noun at 8 of
      // length 5, it becomes 4 to 12, the end again inclusive.
      if (m.start < 0 || from < m.start) m.start = static_cast<short>(from);
      if (to > m.end) m.end = static_cast<short>(to);
    }
    held = nullptr;
  }
  if (whole) out->marks[0].start = 0;
  int ref = 0;
  // A mark that overlaps the reference mark widens it: 5 to 12 followed by 10 to 20 makes the
  // reference 5 to 20, while the later mark keeps its own range. A mark that lies apart, or that
  // encloses the reference on both sides, becomes the new reference.
  for (int i = 1; i < n; ++i) {
    TrnMark& r = out->marks[ref];
    TrnMark& m = out->marks[i];
    if (m.start < 0) continue;
    if (r.start >= 0 && m.start >= r.start && m.start <= r.end) {
      if (m.end > r.end) r.end = m.end;
    } else if (r.start >= 0 && m.start < r.start && m.end >= r.start && m.end <= r.end) {
      r.start = m.start;
    } else {
      ref = i;
    }
  }
  return 0;
}

int trnInit() {
  morSetPosRemap(kPosRemap);
  // Result blocks take their segments from the search's stored analyses.
  outSetAnalysisGetter(prsGetAnalysis);
  // A null state clears the forced boundaries and hands the parser no saved state, so the first
  // translation starts without either.
  trnSetAnalysisState(nullptr);
  trnResetLists();
  // The listed node and the stored analyses live in working memory: they
  // never outlive it (a key analysis releases it between a translation and
  // its queries).
  trnSetWorkReleasedHook([] {
    trnResetLists();
    prsForgetAnalyses();
  });
  return 0;
}
