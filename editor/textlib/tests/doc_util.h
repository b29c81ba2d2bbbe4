// A document host over a real sentence store, phrase table and work file,
// recording what it shows; settings blocks from a recording double; and
// files read back whole.
#pragma once
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "textlib/document.h"
#include "textlib/phrasetable.h"
#include "textlib/sentencestore.h"
#include "textlib/workstore.h"
#include "work_util.h"

namespace textlib_test {

// Binary mode keeps line ends as given, and any earlier content is replaced.
inline void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Blocks stored and loaded as they are; refusals on request.
struct FakeSettings : textlib::DocumentSettings {
  // The Store calls hand out these two blocks, while the Load calls fill the loaded strings below,
  // so a test can check both directions separately.
  std::string mode = "MODE-BLOCK", dicts = "DICT-BLOCK";
  std::string loadedMode, loadedDicts;
  // A refused load returns 0 and leaves the loaded string as it was. failApply affects only
  // ApplyDictionaries.
  bool refuseMode = false, refuseDicts = false, failApply = false;
  // Count the calls of ApplyMode and LoadDictionaries.
  int applied = 0, reloaded = 0;
  int StoreModeBlock(std::uint8_t* b, std::size_t room) const override { return Store(mode, b, room); }
  int StoreDictionaryBlock(std::uint8_t* b, std::size_t room) const override { return Store(dicts, b, room); }
  int LoadModeBlock(int size, const std::uint8_t* b) override {
    if (refuseMode) return 0;
    loadedMode.assign(reinterpret_cast<const char*>(b), static_cast<std::size_t>(size));
    return 1;
  }
  void ApplyMode(int) override { ++applied; }
  int LoadDictionaryBlock(int size, const std::uint8_t* b) override {
    if (refuseDicts) return 0;
    loadedDicts.assign(reinterpret_cast<const char*>(b), static_cast<std::size_t>(size));
    return 1;
  }
  int ApplyDictionaries(int, int) override { return failApply ? 0 : 1; }
  void LoadDictionaries() override { ++reloaded; }
  static int Store(const std::string& s, std::uint8_t* b, std::size_t room) {
    // A block that doesn't fit writes nothing and returns 0. The 10 bytes of MODE-BLOCK fit a room
    // of 10 but not one of 9.
    if (s.size() > room) return 0;
    std::copy(s.begin(), s.end(), b);
    return static_cast<int>(s.size());
  }
};

// A control's model: store, phrase table and work file number `number`
// (in the work folder set at the time), over a host of the caller's choice.
template <class Host = textlib::DocumentHost>
struct ModelHost : Host {
  explicit ModelHost(std::uint32_t number) {
    // Opened with a paragraph table, so head, tail and paragraph calls work on it.
    work = textlib::WorkStoreOpen(number, true);
    store.SetWorkStore(work);
    store.SetPhraseTable(&phrases);
  }
  // Closing the work store also deletes its file, so a test that wants the file's content must
  // read it while the host exists.
  ~ModelHost() override { textlib::WorkStoreClose(work); }
  // A copy would hold the same work pointer, and both destructors would close it.
  ModelHost(const ModelHost&) = delete;
  ModelHost& operator=(const ModelHost&) = delete;
  textlib::SentenceStore& Store() override { return store; }
  textlib::PhraseTable& Phrases() override { return phrases; }
  textlib::WorkStore* work = nullptr;
  textlib::SentenceStore store;
  // Declared after store, so store is already built when its address is passed and is destroyed
  // only after the table.
  textlib::PhraseTable phrases{&store};
};

// Hosts alive at the same time in one work folder need different numbers, because opening a store
// empties the file of that number.
struct TestHost : ModelHost<> {
  explicit TestHost(std::uint32_t number = 1) : ModelHost(number) {}
  // Clearing withSettings lets a test run the document code with a host that has no settings.
  textlib::DocumentSettings* Settings() override { return withSettings ? &settings : nullptr; }
  int HtmlFlag() const override { return html; }
  void SetHtmlFlag(int f) override { html = f; }
  void Beep() override { ++beeps; }
  void ShowStatus(unsigned id, long value) override { status.push_back({id, value}); }
  void ShowWarning(unsigned id) override { warnings.push_back(id); }
  void ShowError(long code, unsigned fallback) override { errors.push_back({code, fallback}); }
  // Begin and end calls move the same counter up and down, so a balanced run leaves wait and
  // update at 0.
  void BeginWait() override { ++wait; }
  void EndWait() override { --wait; }
  void BeginUpdate() override { ++update; }
  void EndUpdate() override { --update; }

  // Appends a pair with its item, key and work record strings.
  int Add(const char* source, const char* translation, std::int16_t value, std::uint16_t status, std::int16_t key,
          const std::string& info = "", const std::string& phrase = "", std::int16_t tagList = 0) {
    textlib::LineString s(source), t(translation);
    // Taken before the insertion, this is the new pair's zero-based place. WorkUpdate gets n + 1,
    // so the first pair in an empty store is inserted at 0 and updated as 1.
    const int n = store.GetCount();
    textlib::SentenceItem item{value, status};
    // A negative result goes straight back to the test, and the work strings aren't written.
    if (int r = store.InsertPair(n, &s, &t, &item, key, tagList); r < 0) return r;
    return store.WorkUpdate(n + 1, info.data(), static_cast<std::uint32_t>(info.size()), phrase.data(),
                            static_cast<std::uint32_t>(phrase.size()));
  }
  // Reads into the shared line member, so each call overwrites what the previous one left there.
  std::string Text(int n, int side) {
    if (store.GetLine(n, &line, side) < 0) return "<none>";
    return line.ToSjis();
  }
  // n counts from 1 and records from 0: Work(1) reads record 0.
  Rec Work(int n) { return Record(work, n - 1); }
  // Gives 0 when no status has been shown yet.
  unsigned LastStatus() const { return status.empty() ? 0 : status.back().first; }

  textlib::LineString line;
  FakeSettings settings;
  bool withSettings = true;
  int html = 0, beeps = 0, wait = 0, update = 0;
  // Kept in the order shown, as id and value; errors holds the code and then the fallback id.
  std::vector<std::pair<unsigned, long>> status;
  std::vector<unsigned> warnings;
  std::vector<std::pair<long, unsigned>> errors;
};

}  // namespace textlib_test
