// The record-file engine: a sorted, keyed index ("DBII") under every
// dictionary file the editor reads itself. A key (NUL-terminated bytes) maps
// to a value pair (offset, length) into a data file the subclass owns; the
// engine never reads that file. Keys sit sorted in fixed-size blocks, one held
// in memory; a resident directory holds the first key of every block.
// Duplicate keys are allowed; their order is the subclass's CompareKey.
//
// File layout (little-endian): a 36-byte header, the blocks in the order they
// were created, then the directory table and its key pool. A block is
// {key-area start, capacity, count, 16-byte entries}, keys packed downward
// from its end in 4-byte slots. "DBMM" files (the same fields big-endian) are
// read, never written.
//
// Updates ("r+", "w+") work on a copy of the file beside it and rename it into
// place on Close, under an advisory write lock held from Open to Close: a
// crash leaves the old file, and two writers take turns.
//
// Results are EngineErrorCode values or small non-negative counts. Every
// length, count and offset read from a file is checked before it is used
// (-9998 for a file that does not hold together, -2002 for one cut short).
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace dict {

constexpr int kRecHeaderSize = 36;
constexpr int kRecEntrySize = 16;
constexpr int kRecBlockHead = 12;

// One 16-byte entry of a block or of the directory.
struct RecEntry {
  std::int32_t value = 0;   // value offset (block; complemented when deleted) / block file offset (directory)
  std::int32_t length = 0;  // value length / block length
  std::uint32_t keyOffset = 0;
  std::uint32_t keyLength = 0;
};

// A sorted array of entries inside a buffer: the count word at `countAt`,
// entries from `entriesAt`. It keeps a 1-based cursor (0 = none) and the two
// hints a failed search leaves (last entry before, first after; 0 = none).
class CRecEntryArray {
 public:
  void Attach(std::vector<std::uint8_t>* buf, std::size_t countAt, std::size_t entriesAt) {
    buf_ = buf;
    countAt_ = countAt;
    entriesAt_ = entriesAt;
  }
  std::uint32_t Count() const;
  void SetCount(std::uint32_t n);
  RecEntry Get(std::uint32_t i) const;  // 0-based
  void Set(std::uint32_t i, const RecEntry& e);
  // Room for `n` entries in the buffer as it is now.
  std::uint32_t Room() const;
  void InsertAt(std::uint32_t i, const RecEntry& e);  // caller checked the room

  // Steps from the cursor (or from the hints when there is none): 1 moved, 0 at the edge.
  int Next();
  int Prev();

  int cursor = 0;
  int before = 0;
  int after = 0;
  bool dirty = false;

 private:
  std::vector<std::uint8_t>* buf_ = nullptr;
  std::size_t countAt_ = 0, entriesAt_ = 0;
};

class CRecordFile;

// Binary search over an entry array with the record file's comparison.
class CRecSearcher {
 public:
  // keyAt(i) gives the stored key of entry i (0-based). 1 found (cursor on the
  // first equal entry), 0 not found (cursor 0, hints set).
  template <class KeyAt>
  static int Search(CRecEntryArray& a, const char* key, CRecordFile& owner, KeyAt keyAt);
};

// Called before every write of the file layer (tests stop a process there).
extern void (*gRecFileWriteHook)();

// The file layer: a stdio stream, or a memory image of the file when the mode
// asks for one ("r+4096": an image of 4,096 bytes).
class CRecFileIO {
 public:
  ~CRecFileIO() { Abandon(); }
  // 0, or -1. Writable modes lock, copy the file to its working name and open that.
  int Open(const std::string& name, const std::string& mode);
  int Seek(std::uint64_t pos);
  long Read(void* buf, std::size_t n);
  long Write(const void* buf, std::size_t n);
  std::uint64_t Size();
  bool Truncate(std::uint64_t size);
  // Flushes; a writable file is synced and renamed over the original. 0 or -1.
  int Close();
  // Drops a writable copy without touching the original.
  void Abandon();
  bool IsOpen() const { return fp_ != nullptr; }
  bool ReadOnly() const { return readOnly_; }

 private:
  std::FILE* fp_ = nullptr;
  std::string name_, work_;
  char mode_[16] = {};
  bool readOnly_ = true;
  int lockFd_ = -1;
  // memory image
  bool image_ = false;
  std::vector<std::uint8_t> mem_;
  std::size_t used_ = 0, pos_ = 0;
};

class CRecDirectory {
 public:
  std::vector<std::uint8_t> table;  // capacity word, count word, entries
  std::vector<std::uint8_t> pool;   // first keys, 4-byte slots
  std::uint32_t poolUsed = 0;
  CRecEntryArray entries;
  const char* KeyAt(std::uint32_t i) const;
};

class CRecBlock {
 public:
  std::vector<std::uint8_t> buf;
  CRecEntryArray entries;
  const char* KeyAt(std::uint32_t i) const;
  void Reset();  // no entries, key-area start = block size
  std::uint32_t KeyStart() const;
};

class CRecordFile {
 public:
  CRecordFile();
  virtual ~CRecordFile();
  CRecordFile(const CRecordFile&) = delete;
  CRecordFile& operator=(const CRecordFile&) = delete;

  int Open(const std::string& name, const std::string& mode, int blocks = 0, int perBlock = 0, int keyLength = 0);
  int Close();
  int First();
  int Next();
  int Prev();
  int Find(const char* key);
  int GetKey(int* length, char* buffer);
  int GetValue(int* length, int* offset);
  int Insert(const char* key, int keyLength, int valueLength, int valueOffset);
  int Delete();
  virtual int CompareKey(const char* search, const char* stored) = 0;

  bool IsOpen() const { return open_; }
  // Header fields.
  std::uint32_t RecordCount() const { return recordCount_; }
  std::uint32_t BlockCount() const { return dir_.entries.Count(); }
  std::uint32_t BlockSize() const { return blockSize_; }
  // Bytes held in memory: directory, key pool and the one block.
  std::size_t MemoryBytes() const {
    return sizeof *this + dir_.table.capacity() + dir_.pool.capacity() + block_.buf.capacity();
  }
  void SetAppField(std::uint16_t v) { appField_ = v; }
  std::uint16_t AppField() const { return appField_; }

 protected:
  // The stored key of the current record, or null (borrowed from the block).
  const char* CurrentKey() const;

 private:
  int LoadBlock(std::uint32_t d);  // d: 1-based directory index
  int FlushBlock();
  int ReadDirectory(std::uint64_t fileSize);
  int CheckBlock() const;
  int WriteAt(std::uint64_t pos, const void* p, std::size_t n);
  int InsertHere(const char* key, int keyLength, int valueLength, int valueOffset);
  int Split(std::uint32_t position, const char* key, int keyLength, int valueLength, int valueOffset);
  int AddDirEntry(std::uint32_t at, std::uint32_t fileOffset, const char* key, std::uint32_t keyLength);
  int SetDirKey(std::uint32_t at, const char* key, std::uint32_t keyLength);
  // Copies a key into a new slot of the directory's key pool.
  int AppendPoolKey(const char* key, std::uint32_t keyLength, std::uint32_t* offset);
  void RebuildBlock(std::vector<std::uint8_t>& buf, const std::vector<std::pair<RecEntry, std::string>>& recs) const;
  std::vector<std::pair<RecEntry, std::string>> BlockRecords() const;
  int WriteHeader();
  void FreeAll();

  CRecDirectory dir_;
  CRecBlock block_;
  CRecFileIO io_;
  // header
  std::uint16_t appField_ = 0;
  std::uint32_t blockSize_ = 0, recordCount_ = 0, longestValue_ = 0, dirOffset_ = kRecHeaderSize;
  std::uint32_t heldBlock_ = 0;  // 1-based directory index of the block in memory, 0 none
  bool open_ = false, readOnly_ = false, newFile_ = false, swapped_ = false, modified_ = false;
};

}  // namespace dict
