// WorkStore: the editor control's work file of per-sentence records and its
// in-memory paragraph pool.
//
// Record i (from 0) belongs to sentence i + 1 and holds a key (the
// sentence's paragraph number) and two opaque byte strings (translation
// information, phrase data). Records sit one after another in the file, each
// padded to a multiple of 32 bytes; the index is in memory only. Removed
// records are parked just behind the last one, most recent first, so that
// an undo can move them back without copying data. When the space no record
// uses passes the space the records (parked ones included) use, the file is
// rewritten compactly under a temporary name and renamed over the old one.
//
// The file is "#JE%05d" (the prefix is a setting) in the "work" folder of the
// installation folder set with WorkStoreSetFolder, or in the current folder
// when none is set. It is deleted when the store is closed. The error field
// holds 0 or an EngineErrorCode: -1000 memory, -1001 a bad argument, -1002 a
// buffer too small, -2002 read, -2003 seek, -2004 write.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "common/error_codes.h"
#include "textlib/textbuf.h"

namespace textlib {

struct WorkRecordEntry {
  std::uint32_t offset = 0;
  std::uint16_t secondLength = 0;
  std::int16_t key = 0;
  std::uint16_t firstLength = 0;
};

// A paragraph: its text's offset in the pool (-1 none) and length. Saved
// with documents as count x 8 bytes, little-endian.
struct ParagraphEntry {
  std::int32_t offset = -1;
  std::int32_t length = 0;
};

struct WorkStore {
  std::FILE* stream = nullptr;
  TextBuf pool{};
  std::uint32_t fileEnd = 0;
  std::uint32_t number = 0;
  std::int32_t error = 0;
  std::int16_t head = -1;
  std::int16_t tail = -1;
  std::uint32_t count = 0;
  std::uint32_t parked = 0;  // removed entries kept behind the last record
  std::uint32_t capacity = 0;
  std::uint32_t paragraphCount = 0;
  std::uint32_t paragraphCapacity = 0;  // 0: no paragraph table
  WorkRecordEntry* index = nullptr;
  ParagraphEntry* paragraphs = nullptr;
  std::string path;
  std::uint32_t compactions = 0;
};

// The installation folder whose "work" folder holds the files ("" for the
// current folder) and the name prefix ("#JE", or "#EJ" in the other editor).
void WorkStoreSetFolder(const char* installRoot);
void WorkStoreSetPrefix(const char* prefix);
std::string WorkStorePath(std::uint32_t number);
// A file of that name beside the work files.
std::string WorkFolderFile(const std::string& name);

WorkStore* WorkStoreOpen(std::uint32_t number, bool withParagraphs);
void WorkStoreClose(WorkStore* s);

int WorkStoreInsertRecord(WorkStore* s, int index, std::int16_t key, const void* first, std::uint32_t firstLength,
                          const void* second, std::uint32_t secondLength);
int WorkStoreUpdateRecord(WorkStore* s, int index, const void* first, std::uint32_t firstLength, const void* second,
                          std::uint32_t secondLength);
// Each buffer with its capacity (null: not wanted); a string longer than
// its buffer gives 0 with -1002 and nothing copied.
int WorkStoreReadRecord(WorkStore* s, int index, std::int16_t* key, void* first, std::uint32_t firstCapacity,
                        std::uint32_t* firstLength, void* second, std::uint32_t secondCapacity,
                        std::uint32_t* secondLength);
int WorkStoreDeleteRecord(WorkStore* s, int index);
int WorkStoreMoveRecord(WorkStore* s, int index);
// Removes entry index for good (its data become dead space); the new count,
// or -1 for an index out of range.
int WorkStoreDropRecord(WorkStore* s, int index);
// Forgets the parked entries (nothing can move them back any more).
void WorkStoreDropParked(WorkStore* s);
// Bytes of the file that records (parked ones included) occupy.
std::uint32_t WorkStoreLiveBytes(const WorkStore* s);

int WorkStoreAppendText(WorkStore* s, const char* text, int length);
int WorkStoreAddParagraph(WorkStore* s, const TextBuf* text);
int WorkStoreSetTail(WorkStore* s, const TextBuf* text);
int WorkStoreGetParagraph(WorkStore* s, int number, TextBuf* out);
int WorkStoreGetHead(WorkStore* s, TextBuf* out);
int WorkStoreGetTail(WorkStore* s, TextBuf* out);
void WorkStoreGetHeadTail(const WorkStore* s, std::int16_t* head, std::int16_t* tail);
void WorkStoreSetHeadTail(WorkStore* s, std::int16_t head, std::int16_t tail);
std::uint32_t WorkStoreParagraphTableBytes(const WorkStore* s);
int WorkStoreReserveParagraphs(WorkStore* s, std::uint32_t bytes);
int WorkStoreReservePool(WorkStore* s, std::uint32_t bytes);

}  // namespace textlib
