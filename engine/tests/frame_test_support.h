// Helpers of the translation-frame tests: a small dictionary of decoded words
// behind the morphology's hooks, and builders of words with senses.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "engine/err.h"
#include "engine/mem.h"
#include "engine/mor.h"
#include "engine/mor_lattice.h"
#include "engine/out.h"
#include "engine/trn.h"
#include "engine/wordnode.h"

namespace frametest {

// Owns every piece of the words it builds.
class WordBuilder {
 public:
  EnglishWordInfo* info(const std::string& text, short pos = 65) {
    texts_.push_back(text);
    infos_.push_back(EnglishWordInfo{});
    EnglishWordInfo& e = infos_.back();
    e.text = texts_.back().c_str();
    e.pos = pos;
    return &e;
  }
  // Like the other list helpers, this returns only the address; whoever stores it must set the
  // matching count.
  short* shorts(std::vector<short> v) {
    lists_.push_back(std::move(v));
    return lists_.back().data();
  }
  WordEnglish* english(std::vector<WordEnglish> v) {
    englishes_.push_back(std::move(v));
    return englishes_.back().data();
  }
  WordTranslation* translations(std::vector<WordTranslation> v) {
    translations_.push_back(std::move(v));
    return translations_.back().data();
  }
  WordCaseSlot* slots(std::vector<WordCaseSlot> v) {
    slots_.push_back(std::move(v));
    return slots_.back().data();
  }
  WordSense* senses(std::vector<WordSense> v) {
    senses_.push_back(std::move(v));
    return senses_.back().data();
  }
  // A translation of one English word.
  WordTranslation one(const std::string& text, short pos = 65) {
    WordTranslation t{};
    t.wordCount = 1;
    t.words = english({WordEnglish{0, info(text, pos), 0, nullptr}});
    return t;
  }
  WordSense sense(std::vector<short> categories, std::vector<WordTranslation> ts, int special = 0xFFFF) {
    WordSense s{};
    // The counts are read before the vectors are moved away; afterwards size() would give 0.
    s.featureCount = static_cast<short>(categories.size());
    s.features = shorts(std::move(categories));
    s.special = special;
    s.translationCount = static_cast<short>(ts.size());
    s.translations = translations(std::move(ts));
    return s;
  }
  WordNode* word(const std::string& head, short pos, std::vector<WordSense> ss) {
    texts_.push_back(head);
    nodes_.push_back(WordNode{});
    WordNode& w = nodes_.back();
    w.head = texts_.back().c_str();
    w.pos = pos;
    w.senseCount = static_cast<short>(ss.size());
    w.senses = senses(std::move(ss));
    return &w;
  }

 private:
  // Deques rather than vectors: push_back on a deque leaves existing elements where they are, so
  // pointers handed out earlier, even into a short string's own storage, stay valid until the
  // builder is destroyed.
  std::deque<std::string> texts_;
  std::deque<EnglishWordInfo> infos_;
  std::deque<std::vector<short>> lists_;
  std::deque<std::vector<WordEnglish>> englishes_;
  std::deque<std::vector<WordTranslation>> translations_;
  std::deque<std::vector<WordCaseSlot>> slots_;
  std::deque<std::vector<WordSense>> senses_;
  std::deque<WordNode> nodes_;
};

// A dictionary of decoded words for the morphology: head word, lattice
// class, InfType and one English equivalent. Words not in it become nouns
// whose English is their own text.
struct DicWord {
  std::string head;
  // Also becomes the part of speech of the decoded node, since lookup() passes it to make() as
  // pos.
  int cls;
  int infType;
  std::string english;
};

// The morphology's hooks are plain functions without an object argument, so lookup() reaches the
// word list through current(). Only the instance installed last is used.
class FrameDictionary {
 public:
  static FrameDictionary*& current() {
    static FrameDictionary* d = nullptr;
    return d;
  }
  void install(std::vector<DicWord> words) {
    words_ = std::move(words);
    current() = this;
    MorDicHooks h{};
    h.lookup = lookup;
    h.chainWord = chain;
    h.pushCategoryWord = push;
    h.unknownWord = unknown;
    h.defaultNoun = noun;
    morSetDicHooks(&h);
  }
  void uninstall() {
    // The hooks go first: lookup() relies on current() being set, so it must be out of reach
    // before the pointer is cleared.
    morSetDicHooks(nullptr);
    current() = nullptr;
  }
  // Fault injection: the look-up raises this internal fatal code (0: none).
  int failWith = 0;

 private:
  // A word in the analysis arena, as the real dictionary decodes them.
  static WordNode* make(const char* head, int headLength, int pos, const char* english, int englishLength) {
    auto* w = static_cast<WordNode*>(memAlloc(sizeof(WordNode)));
    auto* s = static_cast<WordSense*>(memAlloc(sizeof(WordSense)));
    auto* t = static_cast<WordTranslation*>(memAlloc(sizeof(WordTranslation)));
    auto* e = static_cast<WordEnglish*>(memAlloc(sizeof(WordEnglish)));
    auto* i = static_cast<EnglishWordInfo*>(memAlloc(sizeof(EnglishWordInfo)));
    auto* h = static_cast<char*>(memAlloc(static_cast<unsigned>(headLength + 1)));
    auto* x = static_cast<char*>(memAlloc(static_cast<unsigned>(englishLength + 1)));
    // Cleared because only some fields are filled below; the rest, such as the next and
    // categoryLink links, must start as null.
    std::memset(w, 0, sizeof *w);
    std::memset(s, 0, sizeof *s);
    std::memset(t, 0, sizeof *t);
    std::memset(e, 0, sizeof *e);
    std::memset(i, 0, sizeof *i);
    // The head can be a slice of a longer text with no zero after it, so the length decides and
    // the terminator is added here.
    std::memcpy(h, head, static_cast<size_t>(headLength));
    h[headLength] = 0;
    std::memcpy(x, english, static_cast<size_t>(englishLength));
    x[englishLength] = 0;
    i->text = x;
    i->pos = 65;
    e->info = i;
    t->wordCount = 1;
    t->words = e;
    s->special = 0xFFFF;
    s->translationCount = 1;
    s->translations = t;
    w->head = h;
    w->pos = static_cast<short>(pos);
    w->senseCount = 1;
    w->senses = s;
    return w;
  }
  static int lookup(const unsigned char* text, int length, MorDicScan* scan, MorDicHit* hit) {
    FrameDictionary* d = current();
    if (d->failWith) errFatal(d->failWith);
    // One hit is returned per call; cursor[0] holds where the next call resumes, and a new scan
    // starts it at 0.
    if (!scan->started) scan->cursor[0] = 0;
    // Shorter heads first, as the lattice expects.
    for (size_t n = 1; n <= 32; ++n) {
      for (size_t i = 0; i < d->words_.size(); ++i) {
        // Orders the hits by length, then by place in the list, which holds as long as there are
        // fewer than 1000 words. For 今日, index 0 and 4 bytes, the key is 4000; the cursor becomes
        // 4001 and the next call goes on with index 1 at the same length.
        long key = static_cast<long>(n * 1000 + i);
        if (key < scan->cursor[0]) continue;
        const DicWord& w = d->words_[i];
        // The length test comes before memcmp, so no bytes past the given length are compared.
        // Heads over 32 bytes are never found.
        if (w.head.size() != n || static_cast<int>(n) > length) continue;
        if (std::memcmp(text, w.head.data(), n) != 0) continue;
        scan->cursor[0] = key + 1;
        hit->keyLength = static_cast<int>(n);
        hit->cls = w.cls;
        hit->infType = w.infType;
        hit->slot = 18;
        // A new node for each hit, so linking or changing it leaves words_ as it was.
        hit->word = make(w.head.data(), static_cast<int>(n), w.cls, w.english.data(), static_cast<int>(w.english.size()));
        return 1;
      }
    }
    return 0;
  }
  // tail may be any node of the chain but not null; the word goes behind the last one and keeps
  // its own next.
  static void chain(WordNode* tail, WordNode* word) {
    while (tail->next) tail = tail->next;
    tail->next = word;
  }
  static WordNode* push(WordNode* list, WordNode* word) {
    // The newest word becomes the head of the list; with a null list it is the only entry.
    word->categoryLink = list;
    return word;
  }
  static WordNode* unknown(int cls, const char* text, int length, int, int, const NumValue*) {
    return make(text, length, cls, text, length);
  }
  static WordNode* noun(const char* text, int length) { return make(text, length, 16, text, length); }

  std::vector<DicWord> words_;
};

// Every test starts from released working memory and no stages.
class FrameFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    morSetPosRemap(nullptr);
    dic_.install({
        {"今日", 16, 0, "today"},
        {"彼", 16, 0, "he"},
        {"本", 16, 0, "book"},
        {"山田", 16, 0, "Yamada"},
        {"名前", 16, 0, "name"},
    });
    trnSetStages(TrnStages{nullptr, nullptr});
    trnSetTemplate(nullptr);
    trnFreeWork();
  }
  void TearDown() override {
    // translate() collects these blocks, so a test must not free one itself.
    for (TrnResult* r : results_) outFreeResult(r);
    trnFreeWork();
    trnSetTemplate(nullptr);
    trnSetStages(TrnStages{nullptr, nullptr});
    dic_.uninstall();
  }
  int prepare(const std::string& text, const common::RangeMarks* marks = nullptr) {
    // translate() works on this same buffer, so prepare() must run first; the zero added below
    // lets it measure the text.
    buffer_.assign(text.begin(), text.end());
    buffer_.push_back(0);
    return trnPrepareInput(buffer_.data(), static_cast<int>(text.size()), marks);
  }
  // Translates [start, start + length) (the whole text for -1); the block is
  // freed by the fixture.
  int translate(TrnResult** out, int start = 0, int length = -1, int mode = 0, TrnResult** parts = nullptr,
                int partCount = 0) {
    // Any negative length means the rest of the text: from start 2 of six bytes, that is 4.
    if (length < 0) length = static_cast<int>(std::strlen(buffer_.data())) - start;
    TrnResult* r = nullptr;
    int rc = trnTranslateRange(buffer_.data(), start, length, parts, partCount, mode, &r);
    // Kept whatever the status, so a block that comes with an error is freed too.
    if (r) results_.push_back(r);
    if (out) *out = r;
    return rc;
  }
  static std::vector<std::string> words(const TrnResult* r) {
    std::vector<std::string> v;
    // A null result gives an empty list, and a null text is shown as (null), since a std::string
    // cannot be made from a null pointer.
    for (int i = 0; r && i < r->wordCount; ++i) v.push_back(r->words[i].text ? r->words[i].text : "(null)");
    return v;
  }
  std::string working() const { return gTrnInput.workingText ? gTrnInput.workingText : ""; }

  FrameDictionary dic_;
  std::vector<char> buffer_;
  std::vector<TrnResult*> results_;
};

inline common::RangeMarks marksOf(std::vector<common::RangeMark> v) {
  common::RangeMarks m;
  for (const auto& k : v) m.add(k);
  return m;
}

}  // namespace frametest
