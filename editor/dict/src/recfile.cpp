// The record-file engine (see recfile.h).
#include "dict/recfile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "common/error_codes.h"
#include "common/wire.h"
#include "platform/fs.h"

namespace dict {

namespace {

using common::getLE32;
using common::putLE32;

std::uint32_t get32(const std::uint8_t* p) { return static_cast<std::uint32_t>(getLE32(p)); }
void put32(std::uint8_t* p, std::uint32_t v) { putLE32(p, static_cast<std::int32_t>(v)); }
// Rounds up to a multiple of four: 5 becomes 8, and 8 stays 8. Keys take up slots of this size.
std::uint32_t round4(std::uint32_t n) { return (n + 3u) & ~3u; }
// A DBMM field in place: big-endian to the little-endian form kept in memory.
void swap32(std::uint8_t* p) {
  std::swap(p[0], p[3]);
  std::swap(p[1], p[2]);
}

// The largest block a file may declare: a block holds at most 0x3FFF
// entries of the default shape and stays well inside memory.
constexpr std::uint32_t kMaxBlockSize = 1u << 24;
// Room for the block head, one entry and one four-byte key slot.
constexpr std::uint32_t kMinBlockSize = kRecBlockHead + kRecEntrySize + 4;

}  // namespace

// When set, it is called before each write to a writable file, ahead of storing the data.
void (*gRecFileWriteHook)() = nullptr;

// ---- CRecEntryArray ----

std::uint32_t CRecEntryArray::Count() const { return get32(buf_->data() + countAt_); }
// The count lives in the buffer itself, so it goes to the file with the entries. This does not
// mark the array dirty; Set does.
void CRecEntryArray::SetCount(std::uint32_t n) { put32(buf_->data() + countAt_, n); }

RecEntry CRecEntryArray::Get(std::uint32_t i) const {
  const std::uint8_t* p = buf_->data() + entriesAt_ + std::size_t{i} * kRecEntrySize;
  return {getLE32(p), getLE32(p + 4), get32(p + 8), get32(p + 12)};
}

void CRecEntryArray::Set(std::uint32_t i, const RecEntry& e) {
  std::uint8_t* p = buf_->data() + entriesAt_ + std::size_t{i} * kRecEntrySize;
  putLE32(p, e.value);
  putLE32(p + 4, e.length);
  put32(p + 8, e.keyOffset);
  put32(p + 12, e.keyLength);
  dirty = true;
}

// The number of whole entries the buffer could hold. It ignores keys, so it suits the directory,
// whose keys lie in a pool of their own, but not a block.
std::uint32_t CRecEntryArray::Room() const {
  return static_cast<std::uint32_t>((buf_->size() - entriesAt_) / kRecEntrySize);
}

// Opens a gap at 0-based index i by moving the entries from i onwards up by one. The caller must
// have made sure that there is room for one more.
void CRecEntryArray::InsertAt(std::uint32_t i, const RecEntry& e) {
  std::uint32_t n = Count();
  std::uint8_t* p = buf_->data() + entriesAt_;
  std::memmove(p + (std::size_t{i} + 1) * kRecEntrySize, p + std::size_t{i} * kRecEntrySize,
               std::size_t{n - i} * kRecEntrySize);
  SetCount(n + 1);
  Set(i, e);
}

// Moves the 1-based cursor on by one. A cursor of 0 means that the last search missed; the step
// then goes to after, the first entry beyond the missing key. Returns 0 at the end and leaves the
// cursor in place.
int CRecEntryArray::Next() {
  if (cursor == 0) {
    if (after == 0) return 0;
    cursor = after;
    return 1;
  }
  if (static_cast<std::uint32_t>(cursor) >= Count()) return 0;
  ++cursor;
  return 1;
}

int CRecEntryArray::Prev() {
  if (cursor == 0) {
    if (before == 0) return 0;
    cursor = before;
    return 1;
  }
  if (cursor <= 1) return 0;
  --cursor;
  return 1;
}

// Binary search that sets the cursor to the first of several equal keys and returns 1. On a miss
// it returns 0, with the cursor at 0 and the 1-based neighbours in before and after. Looking for
// "e" among "b", "d", "f" gives before 2 and after 3, so before is also the 0-based index at which
// to insert.
template <class KeyAt>
int CRecSearcher::Search(CRecEntryArray& a, const char* key, CRecordFile& owner, KeyAt keyAt) {
  std::uint32_t lo = 0, hi = a.Count();
  const std::uint32_t n = hi;
  int lastBefore = -1, firstAfter = -1;
  while (lo < hi) {
    std::uint32_t mid = (lo + hi) / 2;
    int c = owner.CompareKey(key, keyAt(mid));
    if (c > 0) {
      lastBefore = static_cast<int>(mid);
      lo = mid + 1;
    } else if (c < 0) {
      firstAfter = static_cast<int>(mid);
      hi = mid;
    } else {
      while (mid > 0 && owner.CompareKey(key, keyAt(mid - 1)) == 0) --mid;
      a.cursor = static_cast<int>(mid) + 1;
      a.before = a.after = 0;
      return 1;
    }
  }
  a.cursor = 0;
  // The key lies below the first entry, or the array is empty and there is no neighbour at all.
  if (hi == 0) {
    a.before = 0;
    a.after = n == 0 ? 0 : 1;
  } else if (lo >= n) {
    a.before = static_cast<int>(n);
    a.after = 0;
  } else {
    a.before = lastBefore + 1;
    a.after = firstAfter + 1;
  }
  return 0;
}

// ---- CRecFileIO ----

int CRecFileIO::Open(const std::string& name, const std::string& mode) {
  // Drops a file that is still open, along with its work copy, so changes not yet closed are lost.
  Abandon();
  std::size_t letters = 0;
  while (letters < mode.size() && (mode[letters] < '0' || mode[letters] > '9')) ++letters;
  std::string base = mode.substr(0, letters);
  // Digits after the mode letters give the size of an in-memory image: "r+65536" is mode "r+" with
  // an image of up to 65536 bytes.
  long imageCap = letters < mode.size() ? std::atol(mode.c_str() + letters) : 0;
  std::snprintf(mode_, sizeof mode_, "%s", mode.c_str());
  name_ = name;
  std::string os = plat::toOsPath(name);
  if (base == "w+" || base == "r+") {
    readOnly_ = false;
    // The lock lives on the file's own inode: after taking it, make sure the
    // name still names that inode (a writer before us may have renamed a new
    // file into place), else try again on the new one.
    for (int tries = 0; tries < 100; ++tries) {
      // O_CREAT gives a missing file an empty inode to lock. CRecordFile::Open treats such an
      // empty file as a new one.
      int fd = ::open(os.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
      if (fd < 0) return -1;
      if (flock(fd, LOCK_EX) != 0) {
        ::close(fd);
        return -1;
      }
      struct stat a {}, b {};
      if (fstat(fd, &a) == 0 && stat(os.c_str(), &b) == 0 && a.st_ino == b.st_ino && a.st_dev == b.st_dev) {
        lockFd_ = fd;
        break;
      }
      ::close(fd);
    }
    if (lockFd_ < 0) return -1;
    // Changes go to a temporary file while the lock stays on the original. Close puts the work
    // copy in place by renaming it, so until then readers see the old contents.
    work_ = plat::tempNameFor(os);
    fp_ = std::fopen(work_.c_str(), "w+b");
    if (!fp_) {
      Abandon();
      return -1;
    }
    if (base == "r+") {
      char buf[65536];
      ssize_t n;
      off_t at = 0;
      // "r+" starts from a full copy of the original, while "w+" leaves the work copy empty.
      while ((n = pread(lockFd_, buf, sizeof buf, at)) > 0) {
        if (std::fwrite(buf, 1, static_cast<std::size_t>(n), fp_) != static_cast<std::size_t>(n)) {
          Abandon();
          return -1;
        }
        at += n;
      }
      if (n < 0 || std::fflush(fp_) != 0) {
        Abandon();
        return -1;
      }
    }
  } else {
    readOnly_ = true;
    fp_ = std::fopen(os.c_str(), "rb");
    if (!fp_) return -1;
  }
  if (imageCap > 0) {
    std::uint64_t size = Size();
    // The image is used only if the file is smaller than its capacity. That capacity is fixed: a
    // write beyond it comes back short instead of enlarging the image.
    if (size < static_cast<std::uint64_t>(imageCap)) {
      mem_.assign(static_cast<std::size_t>(imageCap), 0);
      std::rewind(fp_);
      if (std::fread(mem_.data(), 1, size, fp_) == size) {
        image_ = true;
        used_ = size;
        pos_ = 0;
      } else {
        mem_.clear();
      }
    }
  }
  return 0;
}

// In an image, moving past the used end extends it, while a position beyond the capacity is
// refused.
int CRecFileIO::Seek(std::uint64_t pos) {
  if (!fp_) return -1;
  if (image_) {
    if (pos > mem_.size()) return -1;
    pos_ = static_cast<std::size_t>(pos);
    used_ = std::max(used_, pos_);
    return 0;
  }
  return fseeko(fp_, static_cast<off_t>(pos), SEEK_SET) == 0 ? 0 : -1;
}

// Returns the number of bytes read, which is short at the end of the file. -1 means that no file
// is open or that an error came before the first byte.
long CRecFileIO::Read(void* buf, std::size_t n) {
  if (!fp_) return -1;
  if (image_) {
    std::size_t k = pos_ < used_ ? std::min(n, used_ - pos_) : 0;
    std::memcpy(buf, mem_.data() + pos_, k);
    pos_ += k;
    return static_cast<long>(k);
  }
  std::size_t done = 0;
  while (done < n) {
    std::size_t k = std::fread(static_cast<char*>(buf) + done, 1, n - done, fp_);
    if (k == 0) break;
    done += k;
  }
  return done == 0 && n > 0 && std::ferror(fp_) ? -1 : static_cast<long>(done);
}

// Returns the number of bytes stored, which can be short or 0. WriteAt counts whatever differs
// from the requested size as a failure.
long CRecFileIO::Write(const void* buf, std::size_t n) {
  if (!fp_ || readOnly_) return 0;
  if (gRecFileWriteHook) gRecFileWriteHook();
  if (image_) {
    std::size_t k = pos_ < mem_.size() ? std::min(n, mem_.size() - pos_) : 0;
    std::memcpy(mem_.data() + pos_, buf, k);
    pos_ += k;
    used_ = std::max(used_, pos_);
    return static_cast<long>(k);
  }
  std::size_t done = 0;
  while (done < n) {
    std::size_t k = std::fwrite(static_cast<const char*>(buf) + done, 1, n - done, fp_);
    if (k == 0) break;
    done += k;
  }
  // Flushing after each write brings a failure to light here rather than at Close.
  if (std::fflush(fp_) != 0) return 0;
  return done == 0 && n > 0 ? -1 : static_cast<long>(done);
}

std::uint64_t CRecFileIO::Size() {
  if (!fp_) return 0;
  if (image_) return used_;
  struct stat st {};
  // fstat sees only what has left the stdio buffer, hence the flush first.
  std::fflush(fp_);
  return fstat(fileno(fp_), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

bool CRecFileIO::Truncate(std::uint64_t size) {
  if (!fp_ || readOnly_) return false;
  if (image_) {
    // An image can only shrink here; a larger size leaves it as it is.
    used_ = std::min<std::size_t>(used_, static_cast<std::size_t>(size));
    return true;
  }
  std::fflush(fp_);
  return ftruncate(fileno(fp_), static_cast<off_t>(size)) == 0;
}

// Makes the changes permanent. The data is flushed and synced before the rename, so that the name
// does not come to stand for a half-written file, and the folder is synced after it. If a step up
// to the rename fails, the work copy is removed and the original stays in place.
int CRecFileIO::Close() {
  if (!fp_) return 0;
  int r = 0;
  if (image_ && !readOnly_) {
    std::rewind(fp_);
    // The image replaces the contents of the work copy, and the truncation removes what is left of
    // a longer one.
    if (std::fwrite(mem_.data(), 1, used_, fp_) != used_ || ftruncate(fileno(fp_), static_cast<off_t>(used_)) != 0)
      r = -1;
  }
  mem_.clear();
  image_ = false;
  if (!readOnly_) {
    if (std::fflush(fp_) != 0 || fsync(fileno(fp_)) != 0) r = -1;
    if (std::fclose(fp_) != 0) r = -1;
    fp_ = nullptr;
    if (r == 0 && std::rename(work_.c_str(), plat::toOsPath(name_).c_str()) != 0) r = -1;
    if (r == 0) plat::syncOsFolder(plat::pathDir(plat::toOsPath(name_)));
    if (r != 0) ::unlink(work_.c_str());
    work_.clear();
  } else if (std::fclose(fp_) != 0) {
    r = -1;
  }
  fp_ = nullptr;
  // The lock goes last. A writer waiting for it then holds the old inode, sees in Open that the
  // name has moved to a new one, and tries again.
  if (lockFd_ >= 0) ::close(lockFd_);
  lockFd_ = -1;
  return r;
}

// Closes without saving: the work copy is deleted and the file under the real name is not touched.
// It can be called when nothing is open.
void CRecFileIO::Abandon() {
  if (fp_) std::fclose(fp_);
  fp_ = nullptr;
  if (!work_.empty()) ::unlink(work_.c_str());
  work_.clear();
  if (lockFd_ >= 0) ::close(lockFd_);
  lockFd_ = -1;
  mem_.clear();
  image_ = false;
}

// ---- directory and block ----

const char* CRecDirectory::KeyAt(std::uint32_t i) const {
  // The offset counts from the start of the pool. The pointer goes stale when AppendPoolKey makes
  // the pool grow.
  return reinterpret_cast<const char*>(pool.data()) + entries.Get(i).keyOffset;
}

const char* CRecBlock::KeyAt(std::uint32_t i) const {
  return reinterpret_cast<const char*>(buf.data()) + entries.Get(i).keyOffset;
}

// The lowest byte taken by a key. Entries grow upwards from the block head and keys downwards from
// the end, so the free space lies between the last entry and this offset.
std::uint32_t CRecBlock::KeyStart() const { return get32(buf.data()); }

void CRecBlock::Reset() {
  std::fill(buf.begin(), buf.end(), 0);
  // Key start and block size are equal in an empty block, since no key takes up space yet. The
  // entry count in the third word is already 0.
  put32(buf.data(), static_cast<std::uint32_t>(buf.size()));
  put32(buf.data() + 4, static_cast<std::uint32_t>(buf.size()));
  entries.cursor = entries.before = entries.after = 0;
  entries.dirty = false;
}

// ---- CRecordFile ----

CRecordFile::CRecordFile() {
  // The directory has its count at byte 4 and its entries from byte 8; a block has its count at
  // byte 8 and its entries after the head. Both are reached through the vector itself, so resizing
  // it does not leave them with an old address.
  dir_.entries.Attach(&dir_.table, 4, 8);
  block_.entries.Attach(&block_.buf, 8, kRecBlockHead);
}

CRecordFile::~CRecordFile() {
  // Subclass comparisons are gone by now; closing needs none.
  Close();
}

void CRecordFile::FreeAll() {
  dir_.table.clear();
  dir_.pool.clear();
  dir_.poolUsed = 0;
  block_.buf.clear();
  heldBlock_ = 0;
}

// Opens or creates a record file laid out as header, blocks, directory table and key pool, with
// dirOffset_ marking where the blocks end. The directory is kept in memory, whereas one block at a
// time is loaded. open_ is set only at the very end, so a failed call leaves the object closed.
int CRecordFile::Open(const std::string& name, const std::string& mode, int blocks, int perBlock, int keyLength) {
  if (open_) Close();
  heldBlock_ = 0;
  modified_ = false;
  std::string letters = mode.substr(0, mode.find_first_of("0123456789"));
  if (letters == "w+") {
    newFile_ = true;
    readOnly_ = false;
  } else if (letters == "r+") {
    newFile_ = false;
    readOnly_ = false;
  } else if (letters == "r") {
    newFile_ = false;
    readOnly_ = true;
  } else {
    return common::kErrBadArgument;
  }
  if (io_.Open(name, mode) != 0) return common::kErrFileOpen;
  // A new file keeps the value the object already holds and stores it in its header; an existing
  // file supplies its own below.
  appField_ = newFile_ ? appField_ : 0;
  std::uint32_t storedTable = 0, storedPool = 0, storedBlock = 0;
  swapped_ = false;
  std::uint64_t fileSize = io_.Size();
  auto fail = [&](int code) {
    FreeAll();
    io_.Abandon();
    return code;
  };
  if (!newFile_) {
    std::uint8_t h[kRecHeaderSize];
    io_.Seek(0);
    long got = io_.Read(h, sizeof h);
    if (got == kRecHeaderSize) {
      if (std::memcmp(h, "DBMM", 4) == 0) {
        // Big-endian form: readable, never written.
        if (!readOnly_) return fail(common::kErrOther);
        swapped_ = true;
        // The two fields after the signature are 16 bits wide and are swapped singly; from byte 8
        // on the header consists of 32-bit words.
        std::swap(h[4], h[5]);
        std::swap(h[6], h[7]);
        for (int at = 8; at < kRecHeaderSize; at += 4) swap32(h + at);
      } else if (std::memcmp(h, "DBII", 4) != 0) {
        return fail(common::kErrOther);
      }
      if (static_cast<std::uint16_t>(common::getLE16(h + 4)) > 1) return fail(common::kErrOther);
      appField_ = static_cast<std::uint16_t>(common::getLE16(h + 6));
      storedTable = get32(h + 8);
      storedPool = get32(h + 12);
      storedBlock = get32(h + 16);
      recordCount_ = get32(h + 20);
      longestValue_ = get32(h + 24);
      dirOffset_ = get32(h + 32);
      // Nothing the file declares may reach past its end or call for a
      // buffer it cannot justify.
      if (dirOffset_ < kRecHeaderSize || storedTable < 8 || storedTable > fileSize || storedPool > fileSize ||
          std::uint64_t{dirOffset_} + storedTable + storedPool > fileSize || (storedTable - 8) % kRecEntrySize)
        return fail(common::kErrOther);
      std::uint32_t nBlocks = (storedTable - 8) / kRecEntrySize;
      if (nBlocks > 0 && (storedBlock < kMinBlockSize || storedBlock > kMaxBlockSize || storedBlock > fileSize))
        return fail(common::kErrOther);
      if (nBlocks == 0 && (storedBlock > kMaxBlockSize)) return fail(common::kErrOther);
    } else if (readOnly_ || got > 0) {
      return fail(common::kErrFileRead);
    } else {
      newFile_ = true;  // an empty writable file starts anew
    }
  }
  if (newFile_) {
    recordCount_ = longestValue_ = 0;
    dirOffset_ = kRecHeaderSize;
  }
  std::uint32_t c = keyLength > 0 ? static_cast<std::uint32_t>(keyLength) : 16;
  std::uint32_t a = static_cast<std::uint32_t>(std::max(blocks, 0));
  std::uint32_t b = static_cast<std::uint32_t>(std::max(perBlock, 0));
  // Without perBlock, blocks is taken as a number of records at 512 to a block: 2048 and 0 become
  // 4 blocks of 512.
  if (b == 0) {
    b = 512;
    a = a == 0 ? 512 : std::max<std::uint32_t>(1, a / 512);
  } else if (a == 0) {
    a = 512;
  }
  a = std::min<std::uint32_t>(a, 1u << 20);
  b = std::min<std::uint32_t>(b, 1u << 16);
  c = std::min<std::uint32_t>(c, 1u << 12);
  // The stored table and pool must fit even if the caller asks for less, so the larger size wins.
  std::uint32_t tableCap = std::max(storedTable, kRecEntrySize * a + 8);
  std::uint32_t poolCap = std::max(storedPool, c * a);
  // A stored file keeps the block size it was made with.
  std::uint32_t blockSize = storedBlock >= kMinBlockSize ? storedBlock : (c + kRecEntrySize) * b + kRecBlockHead;
  try {
    dir_.table.assign(tableCap, 0);
    dir_.pool.assign(poolCap, 0);
    block_.buf.assign(blockSize, 0);
  } catch (const std::bad_alloc&) {
    return fail(common::kErrNoMemory);
  }
  blockSize_ = blockSize;
  // The first word of the table holds its size in memory. Reading a stored directory overwrites
  // it, so it is set again afterwards.
  put32(dir_.table.data(), tableCap);
  dir_.poolUsed = 0;
  if (newFile_) {
    if (WriteHeader() != 0) return fail(common::kErrFileWrite);
  } else {
    if (storedTable > tableCap || storedPool > poolCap) return fail(common::kErrBufferTooSmall);
    if (io_.Seek(dirOffset_) != 0) return fail(common::kErrFileRead);
    if (io_.Read(dir_.table.data(), storedTable) != static_cast<long>(storedTable) ||
        io_.Read(dir_.pool.data(), storedPool) != static_cast<long>(storedPool))
      return fail(common::kErrFileRead);
    // Has to be set before ReadDirectory, which checks the key offsets against it.
    dir_.poolUsed = storedPool;
    int r = ReadDirectory(fileSize);
    if (r != 0) return fail(r);
    put32(dir_.table.data(), tableCap);
  }
  block_.Reset();
  dir_.entries.cursor = dir_.entries.before = dir_.entries.after = 0;
  dir_.entries.dirty = false;
  open_ = true;
  return 0;
}

int CRecordFile::ReadDirectory(std::uint64_t fileSize) {
  std::uint8_t* t = dir_.table.data();
  // Swapping starts at the count in byte 4, because Open replaces the first word anyway.
  if (swapped_)
    for (std::size_t at = 4; at + 4 <= dir_.table.size(); at += 4) swap32(t + at);
  std::uint32_t n = dir_.entries.Count();
  // The count is checked before the loop, since Get does no range check of its own.
  if (std::size_t{n} * kRecEntrySize + 8 > dir_.table.size() || std::size_t{n} * kRecEntrySize + 8 > fileSize)
    return common::kErrOther;
  for (std::uint32_t i = 0; i < n; ++i) {
    RecEntry e = dir_.entries.Get(i);
    // A negative value is the bitwise complement of an offset, so ~ brings the offset back: -6
    // stands for 5.
    std::uint32_t off = e.value < 0 ? ~static_cast<std::uint32_t>(e.value) : static_cast<std::uint32_t>(e.value);
    // Each block must have the common size and lie between the header and the end of the file. Its
    // key must lie in the used part of the pool with a NUL inside its length, so that reading it
    // as a C string ends there.
    if (static_cast<std::uint32_t>(e.length) != blockSize_ || off < kRecHeaderSize ||
        std::uint64_t{off} + blockSize_ > fileSize || e.keyLength == 0 ||
        std::uint64_t{e.keyOffset} + e.keyLength > dir_.poolUsed ||
        std::memchr(dir_.pool.data() + e.keyOffset, 0, e.keyLength) == nullptr)
      return common::kErrOther;
  }
  dir_.entries.dirty = false;
  return 0;
}

// The block in memory holds together: its entries and keys lie inside it and
// every key ends with a NUL.
int CRecordFile::CheckBlock() const {
  const std::uint8_t* p = block_.buf.data();
  std::uint32_t keyStart = get32(p), n = get32(p + 8);
  // The entries must end at or before the first key. The product is formed in 64 bits, so a huge
  // count cannot wrap round and pass.
  if (keyStart > blockSize_ || std::uint64_t{n} * kRecEntrySize + kRecBlockHead > keyStart) return common::kErrOther;
  for (std::uint32_t i = 0; i < n; ++i) {
    RecEntry e = block_.entries.Get(i);
    if (e.keyLength == 0 || e.keyOffset < keyStart || std::uint64_t{e.keyOffset} + e.keyLength > blockSize_ ||
        std::memchr(p + e.keyOffset, 0, e.keyLength) == nullptr)
      return common::kErrOther;
  }
  return 0;
}

int CRecordFile::WriteAt(std::uint64_t pos, const void* p, std::size_t n) {
  if (io_.Seek(pos) != 0) return common::kErrFileSeek;
  if (io_.Write(p, n) != static_cast<long>(n)) return common::kErrFileWrite;
  return 0;
}

// Writes the held block back to its place if it has changed. After a failure the dirty mark stays,
// so a later call tries again.
int CRecordFile::FlushBlock() {
  if (heldBlock_ == 0 || !block_.entries.dirty || readOnly_) return 0;
  RecEntry d = dir_.entries.Get(heldBlock_ - 1);
  std::uint32_t off = d.value < 0 ? ~static_cast<std::uint32_t>(d.value) : static_cast<std::uint32_t>(d.value);
  int r = WriteAt(off, block_.buf.data(), blockSize_);
  if (r == 0) block_.entries.dirty = false;
  return r;
}

// Brings block d, counted from 1, into the single block buffer. A block already held is left as it
// is, cursor included; otherwise the cursor is cleared and the caller must set it.
int CRecordFile::LoadBlock(std::uint32_t d) {
  if (d == heldBlock_) return 0;
  // The buffer is about to be reused, so changes to the old block must be written first.
  int r = FlushBlock();
  if (r != 0) return r;
  RecEntry e = dir_.entries.Get(d - 1);
  std::uint32_t off = e.value < 0 ? ~static_cast<std::uint32_t>(e.value) : static_cast<std::uint32_t>(e.value);
  // No block counts as held until the new one has been read and checked, so a failure does not
  // leave half-read data that looks valid.
  heldBlock_ = 0;
  if (io_.Seek(off) != 0) return common::kErrFileRead;
  if (io_.Read(block_.buf.data(), blockSize_) != static_cast<long>(blockSize_)) return common::kErrFileRead;
  if (swapped_) {
    std::uint8_t* p = block_.buf.data();
    for (int at = 0; at < kRecBlockHead; at += 4) swap32(p + at);
    // The count can be read only once the head has been swapped. It is not checked yet, so the
    // loop is also bounded by the block size; keys are plain bytes and are left alone.
    std::uint32_t n = get32(p + 8);
    for (std::uint64_t at = kRecBlockHead; at < std::uint64_t{kRecBlockHead} + std::uint64_t{n} * kRecEntrySize &&
                                           at + 4 <= blockSize_;
         at += 4)
      swap32(p + at);
  }
  r = CheckBlock();
  if (r != 0) {
    block_.Reset();
    return r;
  }
  block_.entries.dirty = false;
  block_.entries.cursor = block_.entries.before = block_.entries.after = 0;
  heldBlock_ = d;
  return 0;
}

int CRecordFile::WriteHeader() {
  std::uint8_t h[kRecHeaderSize] = {'D', 'B', 'I', 'I'};
  common::putLE16(h + 4, 1);
  common::putLE16(h + 6, static_cast<std::int16_t>(appField_));
  // Stores the table length in use, not the larger size allocated in memory.
  put32(h + 8, 8 + kRecEntrySize * (dir_.table.empty() ? 0 : dir_.entries.Count()));
  put32(h + 12, dir_.poolUsed);
  put32(h + 16, blockSize_);
  put32(h + 20, recordCount_);
  put32(h + 24, longestValue_);
  put32(h + 32, dirOffset_);
  return WriteAt(0, h, sizeof h);
}

// Writes the held block, then the directory table and key pool behind the last block, then the
// header that points to them, and gives up the buffers whatever the outcome. A file opened for
// writing but not modified is left alone, while a new one is written even without records.
int CRecordFile::Close() {
  if (!open_) return 0;
  open_ = false;
  int r = 0;
  if (!readOnly_ && !modified_ && !newFile_) {
    io_.Abandon();  // nothing changed: the file stays as it is
  } else if (!readOnly_) {
    auto keep = [&r](int s) {
      // Keeps the first error; the later writes are still tried, but the work copy is then thrown
      // away.
      if (r == 0 && s != 0) r = s;
    };
    keep(FlushBlock());
    std::uint32_t tableLen = 8 + kRecEntrySize * dir_.entries.Count();
    keep(WriteAt(dirOffset_, dir_.table.data(), tableLen));
    keep(WriteAt(std::uint64_t{dirOffset_} + tableLen, dir_.pool.data(), dir_.poolUsed));
    keep(WriteHeader());
    // Cuts off whatever an earlier, longer directory left behind the new end.
    if (r == 0 && !io_.Truncate(std::uint64_t{dirOffset_} + tableLen + dir_.poolUsed)) r = common::kErrFileWrite;
    if (r != 0) {
      io_.Abandon();  // the original stays as it was
    } else if (io_.Close() != 0) {
      r = common::kErrFileClose;
    }
  } else if (io_.Close() != 0) {
    r = common::kErrFileClose;
  }
  FreeAll();
  return r;
}

const char* CRecordFile::CurrentKey() const {
  if (!open_ || heldBlock_ == 0 || block_.entries.cursor == 0) return nullptr;
  return block_.KeyAt(static_cast<std::uint32_t>(block_.entries.cursor - 1));
}

// Moves to the first record of the first block. Like Next and Prev, it returns 1 for a record, 0
// for none and an error code if a block cannot be loaded.
int CRecordFile::First() {
  if (!open_ || dir_.entries.Count() == 0) return 0;
  int r = LoadBlock(1);
  if (r != 0) return r;
  dir_.entries.cursor = 1;
  if (block_.entries.Count() == 0) return 0;
  block_.entries.cursor = 1;
  return 1;
}

int CRecordFile::Next() {
  if (!open_ || heldBlock_ == 0) return 0;
  if (block_.entries.Next() == 1) return 1;
  // Past the end of the held block, the search goes on through the following blocks and skips
  // empty ones.
  for (std::uint32_t d = heldBlock_ + 1; d <= dir_.entries.Count(); ++d) {
    int r = LoadBlock(d);
    if (r != 0) return r;
    dir_.entries.cursor = static_cast<int>(d);
    if (block_.entries.Count() > 0) {
      block_.entries.cursor = 1;
      return 1;
    }
  }
  return 0;
}

int CRecordFile::Prev() {
  if (!open_ || heldBlock_ == 0) return 0;
  if (block_.entries.Prev() == 1) return 1;
  // d is unsigned: from block 1 it starts at 0 and the loop does not run, so it cannot wrap round.
  for (std::uint32_t d = heldBlock_ - 1; d >= 1; --d) {
    int r = LoadBlock(d);
    if (r != 0) return r;
    dir_.entries.cursor = static_cast<int>(d);
    if (block_.entries.Count() > 0) {
      block_.entries.cursor = static_cast<int>(block_.entries.Count());
      return 1;
    }
  }
  return 0;
}

// Looks the key up in the directory, which holds the first key of each block, and then in the
// block chosen there. Returns 1 with the cursor on the first equal record, or 0 with the
// neighbours set. Insert depends on the block and the position left behind here.
int CRecordFile::Find(const char* key) {
  if (!open_) return 0;
  auto dirKey = [this](std::uint32_t i) { return dir_.KeyAt(i); };
  auto blockKey = [this](std::uint32_t i) { return block_.KeyAt(i); };
  std::uint32_t nDir = dir_.entries.Count();
  if (nDir == 0) {
    block_.entries.cursor = block_.entries.before = block_.entries.after = 0;
    return 0;
  }
  int r;
  if (CRecSearcher::Search(dir_.entries, key, *this, dirKey) == 1) {
    std::uint32_t d = static_cast<std::uint32_t>(dir_.entries.cursor);
    if (d > 1) {
      // Equal keys may end the previous block.
      if ((r = LoadBlock(d - 1)) != 0) return r;
      if (CRecSearcher::Search(block_.entries, key, *this, blockKey) == 1) {
        dir_.entries.cursor = static_cast<int>(d - 1);
        return 1;
      }
    }
    if ((r = LoadBlock(d)) != 0) return r;
    dir_.entries.cursor = static_cast<int>(d);
    return CRecSearcher::Search(block_.entries, key, *this, blockKey);
  }
  // The key can only lie in the block whose first key comes before it. With blocks starting at "b"
  // and "m", "k" leads to block 1; "a", which sorts before both, also goes to block 1.
  std::uint32_t d = dir_.entries.before > 0 ? static_cast<std::uint32_t>(dir_.entries.before) : 1;
  if ((r = LoadBlock(d)) != 0) return r;
  dir_.entries.cursor = static_cast<int>(d);
  return CRecSearcher::Search(block_.entries, key, *this, blockKey);
}

int CRecordFile::GetKey(int* length, char* buffer) {
  if (!CurrentKey()) return 0;
  RecEntry e = block_.entries.Get(static_cast<std::uint32_t>(block_.entries.cursor - 1));
  // length carries the buffer size in and the key length out. If the buffer is too small, it
  // returns the size needed and nothing is copied.
  if (*length < static_cast<int>(e.keyLength)) {
    *length = static_cast<int>(e.keyLength);
    return common::kErrBufferTooSmall;
  }
  std::memcpy(buffer, block_.buf.data() + e.keyOffset, e.keyLength);
  *length = static_cast<int>(e.keyLength);
  return 1;
}

int CRecordFile::GetValue(int* length, int* offset) {
  if (!CurrentKey()) return 0;
  // The value comes back as stored, so that of a deleted record is negative.
  RecEntry e = block_.entries.Get(static_cast<std::uint32_t>(block_.entries.cursor - 1));
  *length = e.length;
  *offset = e.value;
  return 1;
}

// Marks the current record as deleted but keeps its entry and key, so the order, the cursor and
// recordCount_ do not change. A record already marked is refused, because a second complement
// would bring it back.
int CRecordFile::Delete() {
  if (!CurrentKey()) return 0;
  if (readOnly_) return common::kErrFileWrite;
  std::uint32_t i = static_cast<std::uint32_t>(block_.entries.cursor - 1);
  RecEntry e = block_.entries.Get(i);
  if (e.value < 0) return common::kErrBadArgument;
  // The complement turns 5 into -6 and also 0 into -1, so a value of 0 can be marked, which a
  // change of sign could not do.
  e.value = ~e.value;
  block_.entries.Set(i, e);
  modified_ = true;
  return 1;
}

// Copies the records together with their key bytes, because RebuildBlock clears the buffer in
// which those keys lie.
std::vector<std::pair<RecEntry, std::string>> CRecordFile::BlockRecords() const {
  std::vector<std::pair<RecEntry, std::string>> v;
  std::uint32_t n = block_.entries.Count();
  v.reserve(n + 1);
  for (std::uint32_t i = 0; i < n; ++i) {
    RecEntry e = block_.entries.Get(i);
    v.emplace_back(e, std::string(reinterpret_cast<const char*>(block_.buf.data()) + e.keyOffset, e.keyLength));
  }
  return v;
}

// Packs the records into a cleared block, entries in the given order and keys downwards from the
// end. In a block of 1024 bytes, keys of 3 and 6 bytes land at 1020 and 1012. There is no check
// for room, so the caller must know that the records fit.
void CRecordFile::RebuildBlock(std::vector<std::uint8_t>& buf,
                               const std::vector<std::pair<RecEntry, std::string>>& recs) const {
  std::fill(buf.begin(), buf.end(), 0);
  std::uint32_t keyStart = blockSize_;
  put32(buf.data() + 4, blockSize_);
  put32(buf.data() + 8, static_cast<std::uint32_t>(recs.size()));
  for (std::size_t i = 0; i < recs.size(); ++i) {
    RecEntry e = recs[i].first;
    keyStart -= round4(e.keyLength);
    std::memcpy(buf.data() + keyStart, recs[i].second.data(), e.keyLength);
    e.keyOffset = keyStart;
    std::uint8_t* p = buf.data() + kRecBlockHead + i * kRecEntrySize;
    putLE32(p, e.value);
    putLE32(p + 4, e.length);
    put32(p + 8, e.keyOffset);
    put32(p + 12, e.keyLength);
  }
  put32(buf.data(), keyStart);
}

// Enters a block at 0-based index at. The existing block numbers from there on move up by one, so
// heldBlock_ has to be seen in that light by the caller.
int CRecordFile::AddDirEntry(std::uint32_t at, std::uint32_t fileOffset, const char* key, std::uint32_t keyLength) {
  std::uint32_t n = dir_.entries.Count();
  if (n + 1 > dir_.entries.Room()) {
    // Grows by half and at least one entry, so repeated additions do not resize each time.
    std::size_t grown = dir_.table.size() + dir_.table.size() / 2 + kRecEntrySize;
    try {
      dir_.table.resize(grown, 0);
    } catch (const std::bad_alloc&) {
      return common::kErrNoMemory;
    }
    put32(dir_.table.data(), static_cast<std::uint32_t>(grown));
  }
  std::uint32_t keyOffset = 0;
  // The key is stored before the entry, so a failure here leaves the directory without a half-made
  // entry.
  if (int r = AppendPoolKey(key, keyLength, &keyOffset); r != 0) return r;
  dir_.entries.InsertAt(at, {static_cast<std::int32_t>(fileOffset), static_cast<std::int32_t>(blockSize_), keyOffset,
                             keyLength});
  return 0;
}

// Adds a key at the end of the pool in a slot rounded to four bytes and returns its offset. The
// key must not itself lie in the pool, since growing may move the pool before the copy is made.
int CRecordFile::AppendPoolKey(const char* key, std::uint32_t keyLength, std::uint32_t* offset) {
  std::uint32_t slot = round4(keyLength);
  if (std::size_t{dir_.poolUsed} + slot > dir_.pool.size()) {
    std::size_t need = std::size_t{dir_.poolUsed} + slot;
    try {
      dir_.pool.resize(need + need / 2, 0);
    } catch (const std::bad_alloc&) {
      return common::kErrBufferTooSmall;
    }
  }
  std::memcpy(dir_.pool.data() + dir_.poolUsed, key, keyLength);
  *offset = dir_.poolUsed;
  dir_.poolUsed += slot;
  return 0;
}

int CRecordFile::SetDirKey(std::uint32_t at, const char* key, std::uint32_t keyLength) {
  RecEntry e = dir_.entries.Get(at);
  // A key that fits the old slot is written in place: after one of 6 bytes, one of 7 still fits
  // the 8-byte slot, while one of 9 goes to the end of the pool and the old slot stays unused.
  if (round4(keyLength) <= round4(e.keyLength)) {
    std::memset(dir_.pool.data() + e.keyOffset, 0, round4(e.keyLength));
    std::memcpy(dir_.pool.data() + e.keyOffset, key, keyLength);
  } else if (int r = AppendPoolKey(key, keyLength, &e.keyOffset); r != 0) {
    return r;
  }
  e.keyLength = keyLength;
  dir_.entries.Set(at, e);
  return 0;
}

// Makes room when the held block is full. Returns 0 after moving the upper half into a new block,
// so that the caller must find the key again, or 1 when the new record has already been placed, or
// an error code.
int CRecordFile::Split(std::uint32_t position, const char* key, int keyLength, int valueLength, int valueOffset) {
  auto recs = BlockRecords();
  // The new block goes where the directory begins, and dirOffset_ then moves on by one block. The
  // directory itself is held in memory and written behind the blocks at Close.
  std::uint32_t at = dirOffset_;
  std::vector<std::uint8_t> fresh(blockSize_, 0);
  int r;
  if (recs.size() == 1) {
    // A single record and the new one cannot share a block: the new record
    // goes alone into a block of its own, in key order beside the old one.
    std::pair<RecEntry, std::string> rec{{valueOffset, valueLength, 0, static_cast<std::uint32_t>(keyLength)},
                                         std::string(key, static_cast<std::size_t>(keyLength))};
    bool newFirst = position == 0;
    // If the new record comes first, it stays in the held block and the old one moves to the block
    // after it; otherwise the new record itself moves there.
    const auto& out = newFirst ? recs[0] : rec;
    RebuildBlock(fresh, {out});
    // heldBlock_ counts from 1, so as a 0-based index it names the place right after the held
    // block.
    if ((r = AddDirEntry(heldBlock_, at, out.second.data(), out.first.keyLength)) != 0) return r;
    if ((r = WriteAt(at, fresh.data(), blockSize_)) != 0) return r;
    dirOffset_ += blockSize_;
    if (newFirst) {
      RebuildBlock(block_.buf, {rec});
      block_.entries.dirty = true;
      // The held block now starts with the new key, and its directory key must say so for Find to
      // work.
      if ((r = SetDirKey(heldBlock_ - 1, key, static_cast<std::uint32_t>(keyLength))) != 0) return r;
    } else if ((r = LoadBlock(heldBlock_ + 1)) != 0) {
      return r;
    }
    dir_.entries.cursor = static_cast<int>(heldBlock_);
    block_.entries.cursor = 1;
    return 1;
  }
  // The held block keeps the larger half: of 5 records 3 stay and 2 move. With two or more records
  // neither half is empty.
  std::size_t keep = (recs.size() + 1) / 2;
  std::vector<std::pair<RecEntry, std::string>> moved(recs.begin() + static_cast<long>(keep), recs.end());
  recs.resize(keep);
  RebuildBlock(fresh, moved);
  if ((r = AddDirEntry(heldBlock_, at, moved[0].second.data(), moved[0].first.keyLength)) != 0) return r;
  if ((r = WriteAt(at, fresh.data(), blockSize_)) != 0) return r;
  dirOffset_ += blockSize_;
  // The moved half is already written; the shortened one stays in memory, marked dirty, until
  // FlushBlock. Its cursor is out of date until the next Find.
  RebuildBlock(block_.buf, recs);
  block_.entries.dirty = true;
  return 0;
}

// Inserts into the held block if there is room, at the position left by the last Find. Returns
// kErrBufferTooSmall before changing the block if the record does not fit.
int CRecordFile::InsertHere(const char* key, int keyLength, int valueLength, int valueOffset) {
  std::uint32_t klen = static_cast<std::uint32_t>(keyLength);
  std::uint32_t n = block_.entries.Count();
  // After a hit the 1-based cursor, used as a 0-based index, points behind the matching record;
  // after a miss before does the same for the last smaller one. In "b", "d", "f" both "d" and "e"
  // go to index 2.
  std::uint32_t position = block_.entries.cursor > 0 ? static_cast<std::uint32_t>(block_.entries.cursor)
                                                     : static_cast<std::uint32_t>(block_.entries.before);
  std::uint32_t keyStart = block_.KeyStart();
  // The new entry and the rounded key slot must both fit between the last entry and the first key.
  if (kRecBlockHead + kRecEntrySize * (n + 1) + round4(klen) > keyStart) return common::kErrBufferTooSmall;
  keyStart -= round4(klen);
  std::memcpy(block_.buf.data() + keyStart, key, klen);
  put32(block_.buf.data(), keyStart);
  block_.entries.InsertAt(position, {valueOffset, valueLength, keyStart, klen});
  block_.entries.cursor = static_cast<int>(position) + 1;
  // A new smallest key also becomes the block's key in the directory, or Find would pick the wrong
  // block.
  if (position == 0) {
    int r = SetDirKey(heldBlock_ - 1, key, klen);
    if (r != 0) return r;
  }
  return 0;
}

// Adds a record at the place found by the last Find, splitting the block as often as needed.
// keyLength must count the terminating NUL, since CheckBlock refuses keys without one when the
// block is loaded again.
int CRecordFile::Insert(const char* key, int keyLength, int valueLength, int valueOffset) {
  if (!open_) return common::kErrBadArgument;
  if (readOnly_) return common::kErrFileWrite;
  if (keyLength < 1) return common::kErrBadArgument;
  // A key no empty block can hold would split forever.
  if (kRecBlockHead + kRecEntrySize + round4(static_cast<std::uint32_t>(keyLength)) > blockSize_)
    return common::kErrBufferTooSmall;
  int r;
  if (dir_.entries.Count() == 0) {
    // The first record of a new file: its block goes where the directory stands.
    block_.Reset();
    std::vector<std::pair<RecEntry, std::string>> one{
        {{valueOffset, valueLength, 0, static_cast<std::uint32_t>(keyLength)}, std::string(key, keyLength)}};
    RebuildBlock(block_.buf, one);
    // The block takes the place of the empty directory, which moves on behind it.
    if ((r = AddDirEntry(0, dirOffset_, key, static_cast<std::uint32_t>(keyLength))) != 0) return r;
    if ((r = WriteAt(dirOffset_, block_.buf.data(), blockSize_)) != 0) return r;
    dirOffset_ += blockSize_;
    heldBlock_ = 1;
    dir_.entries.cursor = 1;
    block_.entries.cursor = 1;
    block_.entries.dirty = false;
  } else {
    // With a block held, the position from the earlier Find is used as it stands and the key is
    // not looked up again.
    if (heldBlock_ == 0) {
      // Insert must follow a Find of the key.
      if ((r = Find(key)) < 0) return r;
    }
    for (;;) {
      r = InsertHere(key, keyLength, valueLength, valueOffset);
      if (r != common::kErrBufferTooSmall || block_.entries.Count() == 0) break;
      std::uint32_t position = block_.entries.cursor > 0 ? static_cast<std::uint32_t>(block_.entries.cursor)
                                                         : static_cast<std::uint32_t>(block_.entries.before);
      // Halves the block (0, try again) or places the record itself (1).
      if ((r = Split(position, key, keyLength, valueLength, valueOffset)) != 0) break;
      // After halving, the key may belong in either block, so Find chooses the block and the
      // position afresh before the next try.
      if ((r = Find(key)) < 0) return r;
    }
    if (r < 0) return r;
  }
  ++recordCount_;
  modified_ = true;
  // A negative length counts as 0, so it cannot turn into a huge unsigned maximum.
  longestValue_ = std::max(longestValue_, static_cast<std::uint32_t>(std::max(valueLength, 0)));
  return 0;
}

}  // namespace dict
