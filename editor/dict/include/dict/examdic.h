// Example dictionaries: example sentences (Japanese, English, an optional
// note) found by search keys, the words of the sentence in their base forms.
// A dictionary is a record file name.cbx from key to record and a data file:
// name.cdt (the system dictionary, records scrambled) or name.cdu (the user's,
// records plain), each after a 256-byte "LKCP" header.
//
// Record (big-endian u32 fields, offsets from the record's start):
//   0 length after this field, 4 zero, 8 Japanese, 12 key table (24),
//   16 English, 20 note or 0, 24 key offsets ended by 0, then the keys, the
//   Japanese, the English and the note, each NUL-terminated.
//
// The key index (name.skx / name.skd) maps English word forms to the line of
// name.skd that holds their base form; keyExtractEnglish turns an English
// text into search keys with it.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "dict/datafile.h"
#include "dict/recfile.h"
#include "dict/refdic.h"

namespace dict {

// Drops leading and trailing white space and the line breaks inside; with
// `join`, the first break of a gap without other white space before it
// becomes one blank.
std::string examNormalizeText(const std::string& text, bool join);

struct ExamHit {
  std::int32_t offset = 0;
  std::int32_t length = 0;
  bool operator==(const ExamHit& o) const { return offset == o.offset && length == o.length; }
};

struct ExamEntry {
  std::uint32_t length = 0;  // the record's length field
  std::uint32_t word4 = 0;
  const char* japanese = "";
  const char* english = "";
  const char* note = nullptr;
  std::vector<const char*> keys;
  RefDicPool pool;
};

class CExamDic : public CRecordFile {
 public:
  ~CExamDic() override { Close(); }
  int CompareKey(const char* a, const char* b) override;

  int OpenRead(const std::string& base, bool user) { return OpenExisting(base, user, false); }
  // `stamp`: the header's creation time (0: now).
  int Create(const std::string& base, bool user, std::uint32_t stamp = 0);
  int OpenUpdate(const std::string& base, bool user) { return OpenExisting(base, user, true); }
  int Close();
  // Keys and extra keys: lists of keys (texts without NUL). The number of
  // keys indexed, or -1001 (no key), -1000, -2004, a record-file code.
  int AddRecord(const std::string& japanese, const std::string& english, const char* note,
                const std::vector<std::string>& keys, const std::vector<std::string>& extraKeys);
  // The records that carry every key; the last key's matches, reversed.
  std::vector<ExamHit> Search(const std::vector<std::string>& keys);
  std::vector<ExamHit> ListAll();
  std::unique_ptr<ExamEntry> ReadRecordAt(const ExamHit& hit);
  int DeleteRecord(const ExamHit& hit);

  bool IsUser() const { return user_; }
  int Version() const { return version_; }
  std::uint32_t CreationTime() const { return created_; }
  std::size_t MemoryBytes() const { return CRecordFile::MemoryBytes() + rec_.capacity(); }

 private:
  int OpenExisting(const std::string& base, bool user, bool update);
  int OpenData(const std::string& base, bool user, const char* mode);
  // Calls f(hit) for each live record of key, in index order.
  template <class F>
  int ForEachMatch(const std::string& key, F f);
  std::vector<std::uint8_t> rec_;
  DicDataFile data_;
  bool user_ = false, writable_ = false;
  int version_ = 0, second_ = 0;
  std::uint32_t created_ = 0;
};

class CExamDicSet {
 public:
  int OpenSystem(const std::string& base);
  void CloseSystem();
  int OpenUser(const std::string& base);
  void CloseUser();
  int Search(const std::vector<std::string>& keys);
  int ListUser(const std::vector<std::string>& keys);
  std::unique_ptr<ExamEntry> NextResult();
  int Register(const std::string& japanese, const std::string& english, const char* note,
               const std::vector<std::string>& keys, const std::vector<std::string>& extraKeys);
  int DeleteUser(int n);
  std::size_t UserHits() const { return userHits_.size(); }
  std::size_t SystemHits() const { return systemHits_.size(); }
  bool SystemOpen() const { return system_.IsOpen(); }
  bool UserOpen() const { return user_.IsOpen(); }
  std::size_t MemoryBytes() const { return system_.MemoryBytes() + user_.MemoryBytes(); }

 private:
  CExamDic system_, user_;
  std::string systemBase_, userBase_;
  std::vector<ExamHit> systemHits_, userHits_;
  std::size_t systemCursor_ = 0, userCursor_ = 0;
};

// ---- the key index module ----

// 1, or -1 when a name has 256 characters or more.
int keySetIndexFiles(const char* skx, const char* skd);
// 1, or -2000 (nothing stays open).
int keyOpen();
// 1, or -2001.
int keyClose();
// The base form of word, lower-cased, into out (capacity bytes) and its
// length; the word itself lower-cased and 0 when the index lacks it; -1002
// when out cannot hold it, -2003 when the .skd line cannot be read.
int keyLookupBase(const char* word, int capacity, char* out);
// The search keys of an English text: NUL-separated in list (capacity in
// *length, the length before the separators became NULs out), their number in
// *count. 0; 1 when a word was cut at 256 characters; negative on failure.
int keyExtractEnglish(const char* text, int* count, int* length, char* list);
// Letter by letter, both sides lower-cased; the shorter of two keys that
// agree as far as it goes sorts first.
int keyCompare(const char* search, const char* stored);

}  // namespace dict
