// DocFile: reader and writer of the translation document (".jdp"; ".edp" in
// the other editor), and the context the bilingual text reader shares.
//
// Layout (little-endian). Header, 192 bytes:
//   0 reserved 4 | 4 version (3 written; 1, 2 older, without phrase data)
//   5 document kind (2 this editor, 1 the other) | 6 reserved 2
//   8 signature "WELM Inc. Tokyo" and NUL | 24 extra-head length (4)
//   26 head paragraph | 28 tail paragraph (signed, -1 none) | 30 reserved 32
//   62 HTML flag | 63 reserved
//   64 records {u32 total bytes, u32 offset of the first, u16 count,
//      u16 reading cursor, 4 reserved}
//   80 dictionary settings, 96 translation settings, 112 paragraph table,
//   128 paragraph text: each {u32 size, u32 offset, u16 count 1, 6 reserved}
//   144 reserved 48
// Body: translation settings, dictionary settings, paragraph table, pool,
// then the records. A record:
//   0 u32 total | 4 u32 information length | 8 i16 paragraph number
//   10 u16 source length with NUL (0 none) | 12 u16 translation length
//   14 u16 phrase-data length (version 3) | 16 extra head {kind, status}
//   then the strings with their NULs, one pad byte to an even head part,
//   the phrase data, the translation information.
//
// Saving is crash-safe: the file is written under a temporary name beside
// the target ("<target>.saving", so a stale one is replaced), synced, and
// renamed over the target only once the header is written; a failed save
// removes the temporary and leaves the old document as it was.
//
// Reading trusts nothing: strings at most 2047 bytes and their NUL,
// settings, phrase and information blocks at most 10240 bytes, every length
// checked against its record and the file; a violation is -2002 and ends the
// reading (what was read before stays read).
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace textlib {

constexpr int kDocHeaderBytes = 192;
constexpr int kDocRecordHead = 16;
constexpr int kDocExtraHead = 4;
constexpr int kDocVersion = 3;
constexpr int kDocKindJE = 2;
constexpr int kDocKindEJ = 1;
constexpr char kDocSignature[] = "WELM Inc. Tokyo";
constexpr std::uint32_t kDocStringBuffer = 2048;  // 2047 bytes and the NUL
constexpr std::uint32_t kDocBlockBuffer = 10240;  // settings, phrase, information
constexpr char kDocSaveSuffix[] = ".saving";

// Header slots of the sections.
constexpr int kSlotRecords = 64;
constexpr int kSlotDictionary = 80;
constexpr int kSlotTranslation = 96;
constexpr int kSlotParagraphIndex = 112;
constexpr int kSlotParagraphText = 128;

struct DocFile {
  std::FILE* stream = nullptr;
  std::uint8_t header[kDocHeaderBytes] = {};
  std::uint32_t writeOffset = 0;  // the bilingual text reader: -1 at the end
  std::int32_t error = 0;         // 0, -2000 open, -2001 close, -2002 read or format, -2003 seek, -2004 write
  std::uint64_t fileSize = 0;     // reading
  std::string target;             // writing: the document and its temporary
  std::string temp;
};

// The document kind this editor writes and opens (2; 1 in the other editor).
void DocFileSetKind(int kind);
int DocFileKind();

// The text library's last file error: the code of the last failed document
// or bilingual-text operation, kept here so that no other call overwrites it.
int TextLastError();
void SetTextLastError(int code);

DocFile* DocFileNew();
void DocFileDelete(DocFile* d);

int DocFileCreate(DocFile* d, const char* path);
int DocFileWriteSection(DocFile* d, int slot, const void* bytes, std::int32_t length);
int DocFileWriteTranslationSettings(DocFile* d, const void* bytes, std::int32_t length);
int DocFileWriteDictionarySettings(DocFile* d, const void* bytes, std::int32_t length);
int DocFileWriteParagraphIndex(DocFile* d, const void* bytes, std::int32_t length);
int DocFileWriteParagraphText(DocFile* d, const void* bytes, std::int32_t length);
int DocFileWriteBytes(DocFile* d, const void* bytes, std::int32_t length);
// extraHead: kDocExtraHead bytes {kind word, status word}.
int DocFileWriteRecord(DocFile* d, std::int16_t paragraph, const char* source, const char* translation,
                       const std::uint8_t* extraHead, const void* info, std::uint32_t infoLength,
                       const void* phrase, std::uint32_t phraseLength);
void DocFileSetDocInfo(DocFile* d, int html, std::int16_t head, std::int16_t tail);
// Writes the header, syncs and closes, then renames the temporary over the
// target. 1, or 0 with the error (-2003, -2004, -2001, -2015 the rename;
// the temporary is removed).
int DocFileFinish(DocFile* d);
// Closes the stream (1; 0 with -2001). A save not finished is abandoned: its
// temporary is removed and the target left alone.
int DocFileClose(DocFile* d);

int DocFileOpen(DocFile* d, const char* path);
int DocFileGetDocInfo(const DocFile* d, std::int16_t* head, std::int16_t* tail);
int DocFileVersion(const DocFile* d);
int DocFileRecordCount(const DocFile* d);
int DocFileReadAt(DocFile* d, long offset, std::int32_t length, void* buffer);
// Section size after reading it into buffer (room bytes); 0 empty; -1 error.
std::int32_t DocFileReadSection(DocFile* d, int slot, void* buffer, std::uint32_t room);
std::int32_t DocFileReadTranslationSettings(DocFile* d, void* buffer, std::uint32_t room);
std::int32_t DocFileReadDictionarySettings(DocFile* d, void* buffer, std::uint32_t room);
std::int32_t DocFileReadParagraphIndex(DocFile* d, void* buffer, std::uint32_t room);
std::int32_t DocFileReadParagraphText(DocFile* d, void* buffer, std::uint32_t room);
std::uint32_t DocFileSectionSize(const DocFile* d, int slot);
std::uint32_t DocFileParagraphIndexSize(const DocFile* d);
std::uint32_t DocFileParagraphTextSize(const DocFile* d);
// Buffers: strings kDocStringBuffer, extra head kDocExtraHead, information
// and phrase data kDocBlockBuffer bytes. 1 with a record; 0 after the last
// (error 0) or on a damaged one (error -2002 or -2003).
int DocFileReadRecord(DocFile* d, std::int16_t* paragraph, char* source, char* translation, std::uint8_t* extraHead,
                      std::uint8_t* info, std::uint32_t* infoLength, std::uint8_t* phrase,
                      std::uint32_t* phraseLength);

// Test seam: the nth low-level write from now (1 the next; writes, flushes
// and syncs count) fails with err; 0 turns it off.
void DocFileInjectWriteFault(int nth, int err);

}  // namespace textlib
