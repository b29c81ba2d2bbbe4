// Reference dictionaries: read-only English-Japanese ("eiwa": index .ewx,
// data .ewd) and Japanese-English ("waei": .wex, .wed) dictionaries shown to
// the user as text. A dictionary is a record file keyed by headword and a
// data file: a 256-byte "WXREFDIC" header (big-endian) and scrambled records.
//
// Key: the headword in Shift-JIS (English homographs end in 0x01 and their
// number), a NUL, then one byte: in the first key of a headword the number of
// records stored under it. Keys that compare equal are one headword.
//
// Record (unscrambled): 2 bytes not read, then fields {type byte, NUL-ended
// text} until a type byte 0. Types: 10 a headword form, 15 the reading of the
// form before it, 20 30 40 50 55 60 65 70 80 90 further texts in order.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "dict/datafile.h"
#include "dict/recfile.h"

namespace dict {

// The one-byte seed of the chained XOR that scrambles reference and system
// example records; the shipped data files are bound to it.
constexpr std::uint8_t kRefScrambleSeed = 0x5A;

// Each stored byte is the plain byte XOR the stored byte before it (the
// first XOR the seed). Both work in place.
void refUnscramble(std::uint8_t* p, std::size_t n);
void refScramble(std::uint8_t* p, std::size_t n);

// A plain record of {type, text} fields (texts without NUL).
std::string refBuildRecord(const std::vector<std::pair<int, std::string>>& fields);

// Character classes of the Japanese collation.
enum RefCharClass { kRefLetter = 0, kRefOther = 1, kRefKanji = 2, kRefKana = 3 };

// Reads a Shift-JIS string one collation character at a time.
class RefCollationIter {
 public:
  explicit RefCollationIter(const char* s) : p_(reinterpret_cast<const unsigned char*>(s)) {}
  // False at the end (NUL, or the 0x01 homograph marker). `code` is the code
  // or the kana position; `cls` its class.
  bool Next(unsigned& code, int& cls);

 private:
  unsigned ReadChar();  // 0 at the end
  unsigned KanaPosition(unsigned pos);
  const unsigned char* p_;
  bool lastKana_ = false;
  unsigned lastVowel_ = 0;
};

int refCompareEnglish(const char* a, const char* b);
int refCompareJapanese(const char* a, const char* b);
// The first collation character of text; *isKanji tells whether it is one.
unsigned refFirstCharClass(const char* text, int* isKanji);

// Strings of one entry, freed with it.
class RefDicPool {
 public:
  const char* Add(const char* s, std::size_t n);

 private:
  std::vector<std::unique_ptr<char[]>> chunks_;
  std::size_t used_ = 0, cap_ = 0;
};

struct RefDicForm {
  const char* text = nullptr;
  const char* reading = nullptr;
};
struct RefDicField {
  int type = 0;
  const char* text = nullptr;
};

class RefDicEntry {
 public:
  void AddField(int type, const char* text, std::size_t n);
  const std::vector<RefDicForm>& Forms() const { return forms_; }
  const std::vector<RefDicField>& Fields() const { return fields_; }
  std::size_t Selected() const { return selected_; }
  void Select(std::size_t i) { selected_ = i; }
  // The selected form first, then "/" and each other form; a reading follows
  // its form in 《》.
  const std::string& GetJoinedForms();

 private:
  RefDicPool pool_;
  std::vector<RefDicForm> forms_;
  std::vector<RefDicField> fields_;
  std::size_t selected_ = 0;
  std::string joined_;
  bool haveJoined_ = false;
};

// One dictionary file pair.
class CRefDic : public CRecordFile {
 public:
  enum Mode { kCreate = 0, kUpdate = 1, kRead = 2 };
  ~CRefDic() override;
  // base path without extension. 0; a record-file code; -2000 data file; -2002
  // short header; -2017 wrong magic.
  int Open(const std::string& base, int mode);
  int Close();
  // Headword used unchanged: its record count, or 0 with the cursor on the
  // headword after it, or negative.
  int Find(const char* headword);
  int Next() { return last_ = CRecordFile::Next(); }
  int Prev() { return last_ = CRecordFile::Prev(); }
  int ReadKey();
  int ReadValue();
  // The current record parsed, the form equal to the key's display form
  // selected; null with LastResult set.
  std::unique_ptr<RefDicEntry> ReadRecord();

  virtual std::string ToKey(const char* typed) = 0;
  virtual std::string ToDisplay(const char* key) = 0;
  // The count byte as a digit character before the headword (homograph marker cut).
  virtual std::string GetListKey() = 0;
  virtual int CompareListKey(const std::string& a, const std::string& b) = 0;

  // Create mode: header fields, and one record appended and indexed under
  // `key` (headword with its homograph marker, no NUL) with `count` in its
  // count byte.
  void SetHeader(const std::string& title, int major, int minor, std::uint32_t records, std::uint32_t headwords,
                 std::uint32_t stamp);
  int AddRecord(const std::string& key, int count, const std::string& plainRecord);

  std::size_t MemoryBytes() const { return CRecordFile::MemoryBytes() + key_.capacity() + rec_.capacity(); }
  const std::string& Title() const { return title_; }
  int Major() const { return major_; }
  int Minor() const { return minor_; }
  int LastResult() const { return last_; }
  const std::string& KeyBuffer() const { return key_; }

 protected:
  CRefDic(const char* indexExt, const char* dataExt, std::size_t keyCap, std::size_t recCap)
      : indexExt_(indexExt), dataExt_(dataExt) {
    key_.reserve(keyCap);
    rec_.reserve(recCap);
  }
  std::string ListKeyOf(bool cutHomograph);

 private:
  int WriteHeader();
  const char* indexExt_;
  const char* dataExt_;
  std::string key_;
  std::vector<std::uint8_t> rec_;
  DicDataFile data_;
  int mode_ = kRead;
  int last_ = 0;
  // header
  std::string title_;
  int major_ = 1, minor_ = 0;
  std::uint32_t h16_ = 0, h24_ = 0, h28_ = 0;
};

class CEiwaDic : public CRefDic {
 public:
  CEiwaDic() : CRefDic(".ewx", ".ewd", 80, 4096) {}
  ~CEiwaDic() override { Close(); }
  int CompareKey(const char* a, const char* b) override { return refCompareEnglish(a, b); }
  std::string ToKey(const char* typed) override;
  std::string ToDisplay(const char* key) override;
  std::string GetListKey() override { return ListKeyOf(true); }
  int CompareListKey(const std::string& a, const std::string& b) override;
};

class CWaeiDic : public CRefDic {
 public:
  CWaeiDic() : CRefDic(".wex", ".wed", 50, 1024) {}
  ~CWaeiDic() override { Close(); }
  int CompareKey(const char* a, const char* b) override { return refCompareJapanese(a, b); }
  std::string ToKey(const char* typed) override { return typed; }
  std::string ToDisplay(const char* key) override { return key; }
  std::string GetListKey() override { return ListKeyOf(false); }
  int CompareListKey(const std::string& a, const std::string& b) override;
};

}  // namespace dict
