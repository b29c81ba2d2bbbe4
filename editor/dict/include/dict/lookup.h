// The look-up service of the dictionaries the editor reads itself: reference
// look-ups (CRefDicSet), example searches and registration (CExamLookup over
// CExamDicSet and the key index), example collections (CExamCollection), and
// the dictionary window's word history. Every query answers by filling a
// display-line list.
//
// What it needs of the rest of the editor comes through CDicServices: the
// translation server's segment keys (GetSegKeys) and the information boxes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "dict/examdic.h"
#include "dict/lines.h"
#include "dict/refdicset.h"

namespace dict {

class CDicServices {
 public:
  virtual ~CDicServices() = default;
  // The server's GetSegKeys: keys NUL-separated in buffer (capacity *length
  // in, bytes written out), their number in *count; 0 or a negative code.
  virtual int GetSegKeys(int mode, const char* text, std::int32_t* count, std::int32_t* length, char* buffer) = 0;
  // An information box with the text.
  virtual void MessageBoxInfo(const std::string& text) = 0;
};

// Query kinds.
constexpr int kQueryExamples = 0x100;
constexpr int kQueryCollection = 0x200;
constexpr int kQueryUserOnly = 0x2;
constexpr int kQueryEJ = 0x401;
constexpr int kQueryJE = 0x402;

// Example status bits.
constexpr int kExamNoSystem = 0x10;
constexpr int kExamNoUser = 0x20;
constexpr int kExamNoKeyIndex = 0x40;
constexpr int kExamAvailability = kExamNoSystem | kExamNoUser | kExamNoKeyIndex;

class CDicLookup;

class CExamLookup {
 public:
  explicit CExamLookup(CDicLookup* owner) : owner_(owner) {}
  int ExtractKeys(int mode, std::string& output, const char* text, char delimiter);
  int SearchExamples(const char* keyText, int kind);
  int ShowPage();
  int DeleteUserExample(int n);
  int RegisterExample(const char* japanese, const char* english, const char* note, const char* keyText);
  int SetKeyIndex(const char* base);
  CExamDicSet& Dics() { return dics_; }
  int Total() const { return total_; }

 private:
  void LayOutHits(int page);
  CDicLookup* owner_;
  CExamDicSet dics_;
  int total_ = 0, laidOutHits_ = 0;
  int pageCount_ = 0, pagesLaidOut_ = 0;
  std::string skx_, skd_;
};

class CExamCollection {
 public:
  explicit CExamCollection(CDicLookup* owner) : owner_(owner) {}
  // The collection flags (0x1 samples, 0x2 "=JPN", 0x4 "=ENG"), or -2000.
  int Load(const char* path);

 private:
  CDicLookup* owner_;
};

// Words typed into the dictionary window, kept across its openings. At most
// 32,767 words and 32,767 bytes of text: the oldest go first.
class CDicWordHistory {
 public:
  int Count() const { return static_cast<int>(words_.size()); }
  const char* Word(int n) const;  // from 1; "" outside
  void Add(const std::string& word);
  void Clear() { words_.clear(); text_ = 0; }
  static constexpr int kMax = 32767;

 private:
  std::vector<std::string> words_;
  std::size_t text_ = 0;
};

class CDicLookup {
 public:
  explicit CDicLookup(CDicServices* services);
  ~CDicLookup();
  CDicLookup(const CDicLookup&) = delete;
  CDicLookup& operator=(const CDicLookup&) = delete;

  int Open(const char* systemExamples, const char* userExamples, const char* keyIndex, const char* referenceFolder);
  // The four paths from the installation folders: first + "sys/corpus",
  // first + "dic/user", first + "sys/eseg", second + "sys/".
  int OpenFolders(const std::string& first, const std::string& second);
  int Query(int kind, const char* text);
  int GetStatus() const { return examStatus_; }
  int GetReferenceStatus() const { return refStatus_; }
  int LastReferenceKind() const { return lastRefKind_; }
  int GetLineCount() const { return refList_.GetLineCount(); }
  const char* GetLine(int n) const { return refList_.GetLine(n).text; }
  int PrevWord();
  int NextWord();
  int GetHistoryCount() const { return history_.Count(); }
  const char* GetHistoryWord(int n) const { return history_.Word(n); }
  void AddHistoryWord(const char* word) { history_.Add(word ? word : ""); }
  void ClearHistory() { history_.Clear(); }

  // Query syntax.
  static int CountKeys(const char* text);
  static std::string GetKey(const char* text, int n);
  // Cuts ":h" off text and returns h when it selects an open dictionary of
  // the last reference query's direction; else -1.
  int TakeDictionaryIndex(std::string& text) const;

  CDicLineList& ReferenceList() { return refList_; }
  CDicLineList& ExampleList() { return examList_; }
  CExamLookup& Examples() { return examLookup_; }
  CRefDicSet& References() { return refSet_; }
  CDicServices* Services() { return services_; }
  void RecordExampleKind(int kind) { examStatus_ = (examStatus_ & kExamAvailability) | (kind & ~kExamAvailability); }
  // Bytes the service holds with everything open.
  std::size_t MemoryBytes() const;

 private:
  void ShowUnavailable(const char* text);
  CDicServices* services_;
  int refStatus_ = 0;
  int lastRefKind_ = 0;
  int examStatus_ = 0;
  CDicLineList refList_;
  CRefDicSet refSet_{&refList_};
  CExamCollection collection_{this};
  CExamLookup examLookup_{this};
  CDicLineList examList_;
  CDicWordHistory history_;
};

}  // namespace dict
