// A sentence store with a real work file in a temporary folder, and
// snapshots of everything an undo must bring back.
#pragma once
#include <string>
#include <vector>

#include "model_util.h"
#include "textlib/phrasetable.h"
#include "textlib/sentencestore.h"
#include "work_util.h"

namespace textlib_test {

// Holds copies, not pointers into the store, so an image taken before an edit can be compared
// after an undo. Equality covers all four members: a record that was not restored fails even when
// both texts match.
struct SentenceImage {
  LineImage source, translation;
  textlib::SentenceEntry entry;
  Rec record;
  bool operator==(const SentenceImage&) const = default;
};

// Prints only the code counts of the two lines, so images that differ just in characters or
// attributes can print alike.
inline std::ostream& operator<<(std::ostream& os, const SentenceImage& s) {
  return os << "{entry " << s.entry.status << "/" << s.entry.value << "/" << s.entry.tagList << ", record " << s.record.key
            << " '" << s.record.first << "', " << s.source.codes.size() << "+" << s.translation.codes.size() << " chars}";
}

// Member order matters: the phrase table takes the store's address, and the folder, declared
// first, is destroyed last, after the destructor body has closed the work store.
struct StoreFixture {
  WorkFolder folder;
  textlib::WorkStore* work = nullptr;
  textlib::SentenceStore store;
  textlib::PhraseTable phrases{&store};
  textlib::LineString line{textlib::kScratchCapacity, textlib::kLineFlags};

  StoreFixture() {
    work = textlib::WorkStoreOpen(1, true);
    store.SetWorkStore(work);
    store.SetPhraseTable(&phrases);
  }
  ~StoreFixture() { textlib::WorkStoreClose(work); }

  // Appends a pair whose work record holds "info <key>".
  int Add(const char* source, const char* translation, std::int16_t key) {
    // The count is read before the insertion, so the pair goes last and becomes sentence n + 1; in
    // an empty store that is sentence 1. A failed insertion returns before any record is written.
    textlib::LineString s(source), t(translation);
    const int n = store.GetCount();
    const int r = store.InsertPair(n, &s, &t, nullptr, key, 0);
    if (r < 0) return r;
    const std::string info = "info " + std::to_string(key);
    return store.WorkUpdate(n + 1, info.data(), static_cast<std::uint32_t>(info.size()), "", 0);
  }

  std::string Text(int n, int side) {
    if (store.GetLine(n, &line, side) < 0) return "<none>";
    return line.ToSjis();
  }

  std::vector<std::string> Sources() {
    std::vector<std::string> out;
    for (int n = 1; n <= store.GetCount(); ++n) out.push_back(Text(n, 0));
    return out;
  }

  std::vector<SentenceImage> Snapshot() {
    std::vector<SentenceImage> out;
    for (int n = 1; n <= store.GetCount(); ++n) {
      SentenceImage im;
      store.GetLine(n, &line, 0);
      im.source = Image(line);
      store.GetLine(n, &line, 1);
      im.translation = Image(line);
      im.entry = *store.Entry(n);
      // Sentences count from 1 but work records from 0, so sentence 1 reads record 0.
      im.record = Record(work, n - 1);
      out.push_back(im);
    }
    return out;
  }

  // One record per sentence, in order.
  bool RecordsInStep() const { return work->count == static_cast<std::uint32_t>(store.GetCount()); }
};

}  // namespace textlib_test
