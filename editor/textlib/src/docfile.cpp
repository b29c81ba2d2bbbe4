/*
 * Writes and reads a document file made of a fixed header, four sections and a run of sentence
 * records. During a save the header is kept in memory, where slots gather sizes, offsets and
 * counts, so a save must end with DocFileFinish, which writes the header again and renames the
 * temporary over the target. DocFileClose deletes a temporary that was not renamed. A reader opens
 * the file, fetches sections, then takes the records in sequence with a cursor kept in the header
 * copy. Failures leave a code in the DocFile and in a global that outlives it.
 */
#include "textlib/docfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/error_codes.h"
#include "common/wire.h"

namespace textlib {

namespace {

// Written into each new header and required of each opened one, so a file of a different kind is
// refused.
int gKind = kDocKindJE;
int gLastError = 0;
int gFaultCountdown = 0;
int gFaultErrno = 0;

void Put16(std::uint8_t* p, int v) { common::putLE16(p, static_cast<std::int16_t>(v)); }
void Put32(std::uint8_t* p, std::uint32_t v) { common::putLE32(p, static_cast<std::int32_t>(v)); }
std::uint16_t Get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(common::getLE16(p)); }
std::uint32_t Get32(const std::uint8_t* p) { return static_cast<std::uint32_t>(common::getLE32(p)); }

// Returns 0 so that a caller can fail in one statement. TextLastError can still give the code
// after the DocFile is deleted.
int Fail(DocFile* d, int code) {
  d->error = code;
  gLastError = code;
  return 0;
}

// One injected failure point before every low-level write, flush and sync.
bool Faulted() {
  // Zero means that no fault is set. With nth 3, two calls pass and the third brings the count to
  // 0, sets errno and fails; later calls pass again.
  if (gFaultCountdown <= 0) return false;
  if (--gFaultCountdown > 0) return false;
  errno = gFaultErrno;
  return true;
}

bool WriteRaw(std::FILE* f, const void* bytes, std::size_t n) {
  if (Faulted()) return false;
  return std::fwrite(bytes, 1, n, f) == n;
}

// fflush hands the stream's buffer to the system and fsync then forces it to disk; in the other
// order the buffered tail would miss the sync.
bool FlushAndSync(std::FILE* f) {
  if (Faulted() || std::fflush(f) != 0) return false;
  if (Faulted() || ::fsync(fileno(f)) != 0) return false;
  return true;
}

// A rename changes the folder, so the folder is synced too for the new name to last through a
// crash. "doc" gives ".", "/doc" gives "/" and "a/b/doc" gives "a/b". A failure is ignored, since
// the file is already in place.
void SyncFolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Layout of a slot: 32-bit size at +0, 32-bit file offset at +4, 16-bit count at +8 and, for the
// records, the 16-bit read cursor at +10.
std::uint8_t* Slot(DocFile* d, int slot) { return d->header + slot; }

}  // namespace

void DocFileSetKind(int kind) { gKind = kind; }
int DocFileKind() { return gKind; }
int TextLastError() { return gLastError; }
void SetTextLastError(int code) { gLastError = code; }

void DocFileInjectWriteFault(int nth, int err) {
  gFaultCountdown = nth;
  gFaultErrno = err;
}

DocFile* DocFileNew() { return new (std::nothrow) DocFile(); }

void DocFileDelete(DocFile* d) {
  if (!d) return;
  DocFileClose(d);
  delete d;
}

// ---- writing ----

int DocFileCreate(DocFile* d, const char* path) {
  d->error = 0;
  // Drops an earlier unfinished save while its temporary name is still known; the lines below
  // overwrite that name.
  DocFileClose(d);
  d->target = path ? path : "";
  d->temp = d->target + kDocSaveSuffix;
  d->stream = path && *path ? std::fopen(d->temp.c_str(), "wb") : nullptr;
  if (!d->stream) {
    // This call made no file, so the name is forgotten; otherwise DocFileClose would remove
    // whatever has that name.
    d->temp.clear();
    return Fail(d, common::kErrFileOpen);
  }
  std::memset(d->header, 0, sizeof d->header);
  d->header[4] = kDocVersion;
  d->header[5] = static_cast<std::uint8_t>(gKind);
  std::memcpy(d->header + 8, kDocSignature, sizeof kDocSignature);
  // The length of the extra head is stored so that a reader can step over one of another size.
  Put16(d->header + 24, kDocExtraHead);
  Put16(d->header + 26, -1);
  Put16(d->header + 28, -1);
  for (int slot = kSlotDictionary; slot <= kSlotParagraphText; slot += 16) Put16(Slot(d, slot) + 8, 1);
  d->writeOffset = 0;
  // This first header only holds the place; the sizes and offsets follow later, in the rewrite by
  // DocFileFinish.
  if (!WriteRaw(d->stream, d->header, kDocHeaderBytes)) return Fail(d, common::kErrFileWrite);
  d->writeOffset = kDocHeaderBytes;
  return 1;
}

// writeOffset advances only after a full write and so gives the file position without asking the
// stream. A length of zero or less succeeds without touching bytes or stream.
int DocFileWriteBytes(DocFile* d, const void* bytes, std::int32_t length) {
  if (length <= 0) return 1;
  if (!d->stream || !WriteRaw(d->stream, bytes, static_cast<std::size_t>(length)))
    return Fail(d, common::kErrFileWrite);
  d->writeOffset += static_cast<std::uint32_t>(length);
  return 1;
}

// The slot is filled before the bytes go out, while writeOffset is still their start: at 500, a
// block of 40 gets size 40 and offset 500, and writeOffset ends at 540. An empty section gets size
// 0 and offset 0.
int DocFileWriteSection(DocFile* d, int slot, const void* bytes, std::int32_t length) {
  std::uint8_t* s = Slot(d, slot);
  const std::uint32_t size = length > 0 ? static_cast<std::uint32_t>(length) : 0;
  Put32(s, size);
  Put32(s + 4, size ? d->writeOffset : 0);
  Put16(s + 8, 1);
  return DocFileWriteBytes(d, bytes, length);
}

int DocFileWriteTranslationSettings(DocFile* d, const void* b, std::int32_t n) {
  return DocFileWriteSection(d, kSlotTranslation, b, n);
}
int DocFileWriteDictionarySettings(DocFile* d, const void* b, std::int32_t n) {
  return DocFileWriteSection(d, kSlotDictionary, b, n);
}
int DocFileWriteParagraphIndex(DocFile* d, const void* b, std::int32_t n) {
  return DocFileWriteSection(d, kSlotParagraphIndex, b, n);
}
int DocFileWriteParagraphText(DocFile* d, const void* b, std::int32_t n) {
  return DocFileWriteSection(d, kSlotParagraphText, b, n);
}

// Writes the fixed head, the extra head, both strings, a pad byte if needed, the phrase data and
// then the information block. Records must follow one another with no section between them,
// because the reader seeks only to the first.
int DocFileWriteRecord(DocFile* d, std::int16_t paragraph, const char* source, const char* translation,
                       const std::uint8_t* extraHead, const void* info, std::uint32_t infoLength,
                       const void* phrase, std::uint32_t phraseLength) {
  // The lengths include the NUL: "abc" counts 4 and an empty string 1, while 0 means a null
  // pointer.
  const std::size_t sourceLength = source ? std::strlen(source) + 1 : 0;
  const std::size_t transLength = translation ? std::strlen(translation) + 1 : 0;
  if (sourceLength > kDocStringBuffer || transLength > kDocStringBuffer || infoLength > kDocBlockBuffer ||
      phraseLength > kDocBlockBuffer)
    return Fail(d, common::kErrFileWrite);
  std::uint8_t head[kDocRecordHead + kDocExtraHead + 2 * kDocStringBuffer + 1] = {};
  std::size_t headPart = kDocRecordHead + kDocExtraHead + sourceLength + transLength;
  // Rounds up to even: 47 becomes 48, and 48 stays. The array is zeroed and has one spare byte, so
  // the pad is a zero and fits even when both strings have full length.
  headPart += headPart & 1;
  const std::uint32_t total = static_cast<std::uint32_t>(headPart) + phraseLength + infoLength;
  Put32(head, total);
  Put32(head + 4, infoLength);
  Put16(head + 8, paragraph);
  Put16(head + 10, static_cast<int>(sourceLength));
  Put16(head + 12, static_cast<int>(transLength));
  Put16(head + 14, static_cast<int>(phraseLength));
  if (extraHead) std::memcpy(head + kDocRecordHead, extraHead, kDocExtraHead);
  std::uint8_t* p = head + kDocRecordHead + kDocExtraHead;
  if (sourceLength) std::memcpy(p, source, sourceLength);
  if (transLength) std::memcpy(p + sourceLength, translation, transLength);
  std::uint8_t* records = Slot(d, kSlotRecords);
  const std::uint32_t at = d->writeOffset;
  if (!DocFileWriteBytes(d, head, static_cast<std::int32_t>(headPart)) ||
      !DocFileWriteBytes(d, phrase, static_cast<std::int32_t>(phraseLength)) ||
      !DocFileWriteBytes(d, info, static_cast<std::int32_t>(infoLength)))
    return 0;
  // Reached only when all three writes succeeded, so a partial record is not counted. The first
  // record fixes the offset; later ones add to size and count.
  const std::uint16_t count = Get16(records + 8);
  if (count == 0) Put32(records + 4, at);
  Put32(records, Get32(records) + total);
  Put16(records + 8, count + 1);
  return 1;
}

// Changes only the header copy, so it must come before DocFileFinish. Only the low byte of html is
// kept.
void DocFileSetDocInfo(DocFile* d, int html, std::int16_t head, std::int16_t tail) {
  d->header[62] = static_cast<std::uint8_t>(html);
  Put16(d->header + 26, head);
  Put16(d->header + 28, tail);
}

// Header and data are synced and the stream is closed before the rename, so the target name does
// not come to stand for a half-written file.
int DocFileFinish(DocFile* d) {
  if (!d->stream) return Fail(d, common::kErrFileWrite);
  if (std::fseek(d->stream, 0, SEEK_SET) != 0) {
    // Closing can set a code of its own, so Fail comes after it and the first cause is what the
    // caller sees.
    DocFileClose(d);
    return Fail(d, common::kErrFileSeek);
  }
  if (!WriteRaw(d->stream, d->header, kDocHeaderBytes) || !FlushAndSync(d->stream)) {
    DocFileClose(d);
    return Fail(d, common::kErrFileWrite);
  }
  const bool closed = std::fclose(d->stream) == 0;
  // fclose gives up the stream even when it fails, so the pointer is cleared before DocFileClose
  // could close it a second time.
  d->stream = nullptr;
  if (!closed) {
    DocFileClose(d);
    return Fail(d, common::kErrFileClose);
  }
  if (std::rename(d->temp.c_str(), d->target.c_str()) != 0) {
    DocFileClose(d);
    return Fail(d, common::kErrFileRename);
  }
  d->temp.clear();
  SyncFolderOf(d->target);
  return 1;
}

// Serves readers too, whose temp is empty. A second call finds nothing to do and returns 1. An
// earlier d->error stays unless the flush or close fails.
int DocFileClose(DocFile* d) {
  int ok = 1;
  if (d->stream) {
    const bool flushed = std::fflush(d->stream) == 0 && !std::ferror(d->stream);
    const bool closed = std::fclose(d->stream) == 0;
    d->stream = nullptr;
    if (!flushed || !closed) ok = Fail(d, common::kErrFileClose);
  }
  if (!d->temp.empty()) {
    std::remove(d->temp.c_str());
    d->temp.clear();
  }
  return ok;
}

// ---- reading ----

int DocFileOpen(DocFile* d, const char* path) {
  d->error = 0;
  DocFileClose(d);
  d->stream = path && *path ? std::fopen(path, "rb") : nullptr;
  if (!d->stream) return Fail(d, common::kErrFileOpen);
  // The size limits the offsets and lengths taken from the file later. If it cannot be found it
  // stays 0, and non-empty sections and records are then refused.
  d->fileSize = 0;
  if (std::fseek(d->stream, 0, SEEK_END) == 0) {
    const long end = std::ftell(d->stream);
    d->fileSize = end > 0 ? static_cast<std::uint64_t>(end) : 0;
  }
  std::rewind(d->stream);
  const std::size_t got = std::fread(d->header, 1, kDocHeaderBytes, d->stream);
  const int version = d->header[4];
  const bool signature = std::memcmp(d->header + 8, kDocSignature, sizeof kDocSignature) == 0;
  const std::uint16_t extra = Get16(d->header + 24);
  // A short header, another kind and a version above kDocVersion all give the same read error. The
  // limit of 64 matches the room DocFileReadRecord keeps for the extra head.
  if (got != static_cast<std::size_t>(kDocHeaderBytes) || d->header[5] != gKind || !signature || version < 1 ||
      version > kDocVersion || extra > 64) {
    DocFileClose(d);
    return Fail(d, common::kErrFileRead);
  }
  // Reading starts at the first record, whatever the file holds in the cursor's place.
  Put16(Slot(d, kSlotRecords) + 10, 0);
  return 1;
}

int DocFileGetDocInfo(const DocFile* d, std::int16_t* head, std::int16_t* tail) {
  if (head) *head = static_cast<std::int16_t>(Get16(d->header + 26));
  if (tail) *tail = static_cast<std::int16_t>(Get16(d->header + 28));
  return d->header[62];
}

int DocFileVersion(const DocFile* d) { return d->header[4]; }
int DocFileRecordCount(const DocFile* d) { return Get16(d->header + kSlotRecords + 8); }

// An offset of -1 reads on from the current position, which is how the parts of a record are taken
// in turn. A short read is an error, not a partial result.
int DocFileReadAt(DocFile* d, long offset, std::int32_t length, void* buffer) {
  if (length <= 0) return 1;
  if (!d->stream) return Fail(d, common::kErrFileRead);
  if (offset != -1 && std::fseek(d->stream, offset, SEEK_SET) != 0) return Fail(d, common::kErrFileSeek);
  if (std::fread(buffer, 1, static_cast<std::size_t>(length), d->stream) != static_cast<std::size_t>(length))
    return Fail(d, common::kErrFileRead);
  return 1;
}

std::uint32_t DocFileSectionSize(const DocFile* d, int slot) { return Get32(d->header + slot); }
std::uint32_t DocFileParagraphIndexSize(const DocFile* d) { return DocFileSectionSize(d, kSlotParagraphIndex); }
std::uint32_t DocFileParagraphTextSize(const DocFile* d) { return DocFileSectionSize(d, kSlotParagraphText); }

// Returns the bytes read, 0 for an empty section or -1 on failure. A section larger than room is
// refused, not cut.
std::int32_t DocFileReadSection(DocFile* d, int slot, void* buffer, std::uint32_t room) {
  const std::uint32_t size = Get32(d->header + slot);
  const std::uint32_t offset = Get32(d->header + slot + 4);
  if (size == 0) return 0;
  // The sum is made in 64 bits: offset 0xFFFFFFF0 plus size 0x20 would wrap to 0x10 in 32 bits and
  // pass the test.
  if (size > room || size > 0x7FFFFFFF || offset < kDocHeaderBytes ||
      static_cast<std::uint64_t>(offset) + size > d->fileSize) {
    Fail(d, common::kErrFileRead);
    return -1;
  }
  return DocFileReadAt(d, static_cast<long>(offset), static_cast<std::int32_t>(size), buffer) ? static_cast<std::int32_t>(size)
                                                                                            : -1;
}

std::int32_t DocFileReadTranslationSettings(DocFile* d, void* b, std::uint32_t room) {
  return DocFileReadSection(d, kSlotTranslation, b, room);
}
std::int32_t DocFileReadDictionarySettings(DocFile* d, void* b, std::uint32_t room) {
  return DocFileReadSection(d, kSlotDictionary, b, room);
}
std::int32_t DocFileReadParagraphIndex(DocFile* d, void* b, std::uint32_t room) {
  return DocFileReadSection(d, kSlotParagraphIndex, b, room);
}
std::int32_t DocFileReadParagraphText(DocFile* d, void* b, std::uint32_t room) {
  return DocFileReadSection(d, kSlotParagraphText, b, room);
}

namespace {

// Copies a string of `length` bytes (its NUL the last) out of the head part.
bool TakeString(const std::uint8_t* p, std::uint32_t length, char* out) {
  if (length == 0) {
    out[0] = 0;
    return true;
  }
  // The last byte must be the NUL, so the copy is terminated without a further check.
  if (length > kDocStringBuffer || p[length - 1] != 0) return false;
  std::memcpy(out, p, length);
  return true;
}

}  // namespace

// Returns 0 with error 0 after the last record and 0 with a code on damage, so the caller must
// look at error. The string buffers need kDocStringBuffer bytes and the block buffers
// kDocBlockBuffer. No other read may come between calls, since records after the first are read
// from the current position.
int DocFileReadRecord(DocFile* d, std::int16_t* paragraph, char* source, char* translation, std::uint8_t* extraHead,
                      std::uint8_t* info, std::uint32_t* infoLength, std::uint8_t* phrase,
                      std::uint32_t* phraseLength) {
  d->error = 0;
  if (infoLength) *infoLength = 0;
  if (phraseLength) *phraseLength = 0;
  std::uint8_t* records = Slot(d, kSlotRecords);
  const std::uint16_t cursor = Get16(records + 10);
  if (cursor >= Get16(records + 8) || !d->stream) return 0;
  Put16(records + 10, cursor + 1);
  std::uint8_t head[kDocRecordHead];
  const long at = cursor == 0 ? static_cast<long>(Get32(records + 4)) : -1;
  if (cursor == 0 && at < kDocHeaderBytes) return Fail(d, common::kErrFileRead);
  if (!DocFileReadAt(d, at, kDocRecordHead, head)) return 0;
  const long start = std::ftell(d->stream) - kDocRecordHead;
  const int version = d->header[4];
  const std::uint32_t extra = Get16(d->header + 24);
  const std::uint32_t total = Get32(head);
  const std::uint32_t infoBytes = Get32(head + 4);
  const std::uint32_t sourceBytes = Get16(head + 10);
  const std::uint32_t transBytes = Get16(head + 12);
  // The phrase length counts only from version 3 on. In lower versions the information block is
  // still read, to reach the next record, but its length is reported as 0.
  const std::uint32_t phraseBytes = version >= 3 ? Get16(head + 14) : 0;
  // The head part holds the extra head and both strings, padded to even.
  const std::uint64_t strings = kDocRecordHead + extra + sourceBytes + transBytes;
  // Wraps to a huge value when the blocks exceed total, but the sum test refuses that record
  // first. With info 30, phrase 20 and strings 51, a total of 101 or 102 passes (no pad or one
  // byte), while 100 and 103 are refused.
  const std::uint64_t headPart = static_cast<std::uint64_t>(total) - infoBytes - phraseBytes;
  if (infoBytes > kDocBlockBuffer || phraseBytes > kDocBlockBuffer || sourceBytes > kDocStringBuffer ||
      transBytes > kDocStringBuffer || static_cast<std::uint64_t>(infoBytes) + phraseBytes + strings > total ||
      headPart > strings + 1 || start < 0 || static_cast<std::uint64_t>(start) + total > d->fileSize)
    return Fail(d, common::kErrFileRead);
  std::uint8_t rest[kDocExtraHead + 64 + 2 * kDocStringBuffer + 1];
  const std::uint32_t restBytes = static_cast<std::uint32_t>(headPart) - kDocRecordHead;
  if (!DocFileReadAt(d, -1, static_cast<std::int32_t>(restBytes), rest)) return 0;
  if (extraHead) {
    std::memset(extraHead, 0, kDocExtraHead);
    // A shorter extra head leaves zeros at the end; of a longer one the surplus is dropped, and
    // the strings still start at rest + extra.
    std::memcpy(extraHead, rest, extra < kDocExtraHead ? extra : kDocExtraHead);
  }
  if (!TakeString(rest + extra, sourceBytes, source) ||
      !TakeString(rest + extra + sourceBytes, transBytes, translation))
    return Fail(d, common::kErrFileRead);
  if (!DocFileReadAt(d, -1, static_cast<std::int32_t>(phraseBytes), phrase) ||
      !DocFileReadAt(d, -1, static_cast<std::int32_t>(infoBytes), info))
    return 0;
  if (paragraph) *paragraph = static_cast<std::int16_t>(Get16(head + 8));
  if (phraseLength) *phraseLength = phraseBytes;
  if (infoLength) *infoLength = version >= 3 ? infoBytes : 0;
  return 1;
}

}  // namespace textlib
