/*
 * Saves a range of sentences as a document file and inserts sentences from such a file or from a
 * bilingual text file. The host supplies the sentence store, the settings, the phrase coder and
 * the messages. SaveDocument clamps the range and lets WriteDocument put out sections, records and
 * final header; a failed save removes its temporary and keeps the old document. Both readers go
 * through PrepareInsert, OpenForReading and FinishReading in that order, and sentences inserted
 * before an error stay in the store.
 */
#include "textlib/document.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/error_codes.h"
#include "common/wire.h"
#include "textlib/docfile.h"
#include "textlib/linestring.h"
#include "textlib/phrasetable.h"
#include "textlib/sentencestore.h"
#include "textlib/workstore.h"

namespace textlib {

namespace {

// Lets each early return release the file: deleting it closes the stream and removes a temporary
// that was not renamed.
struct DocFileDeleter {
  void operator()(DocFile* d) const { DocFileDelete(d); }
};
using DocFilePtr = std::unique_ptr<DocFile, DocFileDeleter>;

// The caller's line is scratch space, reused for the whole save. A side that cannot be fetched
// becomes an empty string and does not stop the save.
std::string LineText(SentenceStore& store, int sentence, int side, LineString& line) {
  if (store.GetLine(sentence, &line, side) < 0) return {};
  return line.ToSjis();
}

// The work store's paragraph table as it is saved: count x {offset, length}.
std::vector<std::uint8_t> ParagraphTableBytes(const WorkStore* work) {
  // Without a work store the result is empty, and the section is saved with size 0.
  std::vector<std::uint8_t> bytes(work ? WorkStoreParagraphTableBytes(work) : 0);
  for (std::size_t i = 0; i < bytes.size() / 8; ++i) {
    common::putLE32(bytes.data() + 8 * i, work->paragraphs[i].offset);
    common::putLE32(bytes.data() + 8 * i + 4, work->paragraphs[i].length);
  }
  return bytes;
}

// Writes the body of a save; 1, or 0 with the error in *code.
int WriteDocument(DocumentHost& host, DocFile* d, int from, int last, bool* phraseError, int* code) {
  SentenceStore& store = host.Store();
  WorkStore* work = store.GetWorkStore();
  DocumentSettings* settings = host.Settings();
  std::vector<std::uint8_t> block(kDocBlockBuffer), info(kDocBlockBuffer), phrase(kDocBlockBuffer);
  // Without settings n is 0 and the section is written empty, which ReadSettings later passes
  // over.
  int n = settings ? settings->StoreModeBlock(block.data(), block.size()) : 0;
  // The comma stores the error code first and then makes the function return 0.
  if (!DocFileWriteTranslationSettings(d, block.data(), n)) return *code = d->error, 0;
  n = settings ? settings->StoreDictionaryBlock(block.data(), block.size()) : 0;
  if (!DocFileWriteDictionarySettings(d, block.data(), n)) return *code = d->error, 0;
  const std::vector<std::uint8_t> table = ParagraphTableBytes(work);
  if (!DocFileWriteParagraphIndex(d, table.data(), static_cast<std::int32_t>(table.size())) ||
      !DocFileWriteParagraphText(d, work ? work->pool.data : nullptr,
                                 work ? static_cast<std::int32_t>(work->pool.length) : 0))
    return *code = d->error, 0;
  LineString line;
  // A store without sentences arrives here as 1 to 0: no record is written, but the file is still
  // finished.
  for (int s = from; s <= last; ++s) {
    const std::string source = LineText(store, s, 0, line);
    const std::string translation = LineText(store, s, 1, line);
    SentenceItem item;
    store.GetSentenceItem(s, &item);
    std::uint8_t extra[kDocExtraHead];
    // The extra head carries value at +0 and status at +2, where ReadTranslationFile picks them
    // up.
    common::putLE16(extra, item.value);
    common::putLE16(extra + 2, static_cast<std::int16_t>(item.status));
    std::int16_t key = 0;
    std::uint32_t infoLength = 0, phraseLength = 0;
    if (int r = store.WorkRead(s, &key, info.data(), kDocBlockBuffer, &infoLength, phrase.data(), kDocBlockBuffer,
                               &phraseLength);
        r < 0) {
      *code = work && work->error ? work->error : r;
      return 0;
    }
    if (item.status & kStatusChanged) {
      // Marks edited since: collect them anew. Over 31 phrases the first 31
      // are kept; after any other failure the sentence goes without them.
      const int r = host.Phrases().CollectPhraseData(s, &phraseLength, phrase.data(), kDocBlockBuffer);
      // A failure here does not end the save; phraseError only makes SaveDocument close with the
      // cleared message instead of the saved one.
      if (r < 0) {
        *phraseError = true;
        host.Beep();
        host.ShowStatus(kMsgPhraseCleared);
        if (r != kErrTooManyTags) phraseLength = 0;
      }
    }
    if (!DocFileWriteRecord(d, key, source.c_str(), translation.c_str(), extra, info.data(), infoLength,
                            phrase.data(), phraseLength))
      return *code = d->error, 0;
  }
  std::int16_t head = -1, tail = -1;
  if (work) WorkStoreGetHeadTail(work, &head, &tail);
  DocFileSetDocInfo(d, host.HtmlFlag(), head, tail);
  if (!DocFileFinish(d)) return *code = d->error, 0;
  return 1;
}

// Reads the paragraph table and pool straight into the work store.
int ReadParagraphs(DocFile* d, WorkStore* work) {
  const std::uint32_t tableBytes = DocFileParagraphIndexSize(d);
  const std::uint32_t textBytes = DocFileParagraphTextSize(d);
  // Checked before the vectors are made, so a damaged header cannot ask for gigabytes. An entry
  // takes 8 bytes: 24 bytes are 3 paragraphs, and 20 are refused.
  if (tableBytes > d->fileSize || textBytes > d->fileSize || tableBytes % 8 != 0) return common::kErrFileRead;
  std::vector<std::uint8_t> table(tableBytes);
  if (DocFileReadParagraphIndex(d, table.data(), tableBytes) < 0) return d->error;
  std::vector<char> text(textBytes);
  if (DocFileReadParagraphText(d, text.data(), textBytes) < 0) return d->error;
  // The pool is a text buffer: a NUL in it is damage.
  if (textBytes && std::memchr(text.data(), 0, textBytes)) return common::kErrFileRead;
  // A store without a paragraph table takes nothing, which is no error. Up to this point the store
  // is untouched, so damage found above leaves its paragraphs as they were.
  if (!work || work->paragraphCapacity == 0) return 0;
  // The extra byte is for the NUL behind the text, which pool.length does not count.
  if (!WorkStoreReserveParagraphs(work, tableBytes) || !WorkStoreReservePool(work, textBytes + 1))
    return common::kErrNoMemory;
  for (std::uint32_t i = 0; i < tableBytes / 8; ++i)
    work->paragraphs[i] = ParagraphEntry{common::getLE32(table.data() + 8 * i), common::getLE32(table.data() + 8 * i + 4)};
  work->paragraphCount = tableBytes / 8;
  if (textBytes) std::memcpy(work->pool.data, text.data(), textBytes);
  work->pool.length = textBytes;
  if (work->pool.data) work->pool.data[textBytes] = 0;
  return 0;
}

// Puts the document's settings blocks into force; warnings for refused ones.
int ReadSettings(DocumentHost& host, DocFile* d) {
  DocumentSettings* settings = host.Settings();
  std::vector<std::uint8_t> block(kDocBlockBuffer);
  std::int32_t n = DocFileReadTranslationSettings(d, block.data(), kDocBlockBuffer);
  if (n < 0) return d->error;
  // An empty block is a document saved without settings (by a tool, or an
  // older editor): the settings in force stay, and nothing is refused.
  if (settings && n > 0) {
    if (settings->LoadModeBlock(n, block.data())) {
      settings->ApplyMode(0);
    } else {
      // Repaints are let through for the warning and then deferred again, so the EndUpdate in
      // FinishReading still has its partner. A refused block is no error, and the reading goes on.
      host.EndUpdate();
      host.ShowWarning(kMsgModeBlockRefused);
      host.BeginUpdate();
    }
  }
  n = DocFileReadDictionarySettings(d, block.data(), kDocBlockBuffer);
  if (n < 0) return d->error;
  if (settings && n > 0) {
    bool refused = !settings->LoadDictionaryBlock(n, block.data());
    // A block can load and still fail to apply. LoadDictionaries is called only in that case, and
    // both cases share one warning.
    if (!refused && !settings->ApplyDictionaries(0, 0)) {
      settings->LoadDictionaries();
      refused = true;
    }
    if (refused) {
      host.EndUpdate();
      host.ShowWarning(kMsgDictionaryBlockRefused);
      host.BeginUpdate();
    }
  }
  return 0;
}

// A document or bilingual text file that did not open or create: beep and
// its message. The error code.
int OpenFailed(DocumentHost& host, const DocFile* d) {
  // A null d means that the DocFile itself could not be allocated.
  const int code = d ? d->error : common::kErrNoMemory;
  SetTextLastError(code);
  host.Beep();
  host.ShowError(code, kMsgOpenErrorNumber);
  return code;
}

// The common start of both readers: the empty sentence goes, the position
// is clamped.
int PrepareInsert(DocumentHost& host, int after) {
  SentenceStore& store = host.Store();
  if (host.IsEmpty()) store.DeleteSentence(1);
  // Counted after the deletion: in an empty document an after of 1 becomes 0. With 4 sentences, -1
  // gives 0 and 10 gives 4.
  const int count = store.GetCount();
  return after < 0 ? 0 : after > count ? count : after;
}

// The file a reader takes its sentences from, opened by `open`; after it the
// host waits and defers its repaints. Null, with the message given, when the
// file does not open.
DocFilePtr OpenForReading(DocumentHost& host, const char* path, int (*open)(DocFile*, const char*)) {
  SetTextLastError(0);
  DocFilePtr d(DocFileNew());
  if (!d || !open(d.get(), path)) {
    OpenFailed(host, d.get());
    return nullptr;
  }
  // Reached only when the file is open, so a caller that gets null must not call FinishReading,
  // which ends both states.
  host.BeginWait();
  host.BeginUpdate();
  return d;
}

// Count and error are independent: a file damaged after 20 sentences reports the 20 and then the
// error.
void FinishReading(DocumentHost& host, int count, int error, unsigned fallbackId) {
  host.EndWait();
  host.EndUpdate();
  host.Repaint();
  if (count == 0) host.ShowStatus(kMsgNothingRead);
  else host.ShowStatus(kMsgSentencesRead, count);
  if (error) {
    SetTextLastError(error);
    host.Beep();
    host.ShowError(error, fallbackId);
  }
}

}  // namespace

// Length 0 of side 0 is required, while a negative length of side 1 also counts as no text.
bool DocumentHost::IsEmpty() {
  SentenceStore& store = Store();
  return store.GetCount() == 1 && store.GetLineLength(1, 0) == 0 && store.GetLineLength(1, 1) <= 0;
}

int SaveDocument(DocumentHost& host, const char* path, int first, int last) {
  SentenceStore& store = host.Store();
  host.BeginWait();
  SetTextLastError(0);
  if (first == 0) first = 1;
  if (last > store.GetCount()) last = store.GetCount();
  DocFilePtr d(DocFileNew());
  if (!d || !DocFileCreate(d.get(), path)) {
    const int code = OpenFailed(host, d.get());
    host.EndWait();
    return code;
  }
  bool phraseError = false;
  int code = 0;
  // A start beyond the end falls back to the last sentence: with 10 sentences, 12 to 20 becomes 10
  // to 10. The call below raises a start under 1 to 1.
  const int from = first < last ? first : last;
  if (WriteDocument(host, d.get(), from < 1 ? 1 : from, last, &phraseError, &code)) {
    host.EndWait();
    host.ShowStatus(phraseError ? kMsgPhraseCleared : kMsgSaved);
    return 0;
  }
  if (code == 0) code = common::kErrFileWrite;
  DocFileClose(d.get());  // removes the temporary; the old document stays
  // Set after the close, since a failing close would put its own code in the global.
  SetTextLastError(code);
  host.EndWait();
  host.ShowStatus(kMsgSaveFailed);
  host.Beep();
  host.ShowError(code, kMsgWriteErrorNumber);
  return code;
}

int ReadTranslationFile(DocumentHost& host, const char* path, int after, int lock) {
  SentenceStore& store = host.Store();
  int pos = PrepareInsert(host, after);
  DocFilePtr d = OpenForReading(host, path, DocFileOpen);
  if (!d) return 0;
  std::int16_t head = -1, tail = -1;
  host.SetHtmlFlag(DocFileGetDocInfo(d.get(), &head, &tail));
  WorkStore* work = store.GetWorkStore();
  // Only replaces the two values; the paragraph table and pool they go with follow in
  // ReadParagraphs.
  if (work) WorkStoreSetHeadTail(work, head, tail);
  int error = ReadSettings(host, d.get());
  if (!error) error = ReadParagraphs(d.get(), work);
  int count = 0;
  if (!error) {
    std::vector<char> source(kDocStringBuffer), translation(kDocStringBuffer);
    std::vector<std::uint8_t> info(kDocBlockBuffer), phrase(kDocBlockBuffer);
    std::uint8_t extra[kDocExtraHead];
    std::int16_t paragraph = 0;
    std::uint32_t infoLength = 0, phraseLength = 0;
    while (DocFileReadRecord(d.get(), &paragraph, source.data(), translation.data(), extra, info.data(), &infoLength,
                             phrase.data(), &phraseLength)) {
      SentenceItem item{common::getLE16(extra), static_cast<std::uint16_t>(common::getLE16(extra + 2))};
      // The lock goes only on sentences that have a translation.
      if (lock && translation[0]) item.status |= kStatusLocked;
      LineString src(source.data()), trn(translation.data());
      if (int r = store.InsertPair(pos, &src, &trn, &item, paragraph, 0); r < 0) {
        error = r;
        break;
      }
      // The pair went in behind sentence pos, so from here pos is the new sentence's own number,
      // as the phrase and work store calls need, and also the place for the next pair.
      ++pos;
      ++count;
      // Phrase data that does not fit the sentence is left out.
      if (phraseLength > 0) host.Phrases().DecodeAndApply(pos, phraseLength, phrase.data());
      // With lock set, the information and phrase blocks are not put into the work store.
      if (!lock) {
        if (int r = store.WorkUpdate(pos, info.data(), infoLength, phrase.data(), phraseLength); r < 0) {
          error = work && work->error ? work->error : r;
          break;
        }
      }
    }
    // The loop ends alike at the last record and at damage; only d->error tells them apart. An
    // error from the store is kept.
    if (!error) error = d->error;
  }
  // The file is closed before FinishReading shows its messages.
  d.reset();
  FinishReading(host, count, error, kMsgReadErrorNumber);
  return count;
}

// ---- the bilingual text file ----

namespace {

constexpr int kTextLineMax = 1023;

// One line without its line end (LF or CR LF), at most 1023 bytes kept and
// the rest of a longer line skipped. false at the end of the file.
bool ReadTextLine(std::FILE* f, char* out) {
  // End of file counts only before the first byte, so an empty line gives true with "" and a last
  // line without a line end is still returned. out needs 1024 bytes.
  int c = std::getc(f);
  if (c == EOF) return false;
  int n = 0;
  for (; c != EOF && c != '\n'; c = std::getc(f))
    if (n < kTextLineMax) out[n++] = static_cast<char>(c);
  if (n > 0 && out[n - 1] == '\r') --n;
  out[n] = 0;
  return true;
}

// Moves *p past the number, so two calls on "3 64" give 3 and 64. Without a number it returns 0
// and leaves *p alone; 40000 is cut to 32767.
int ParseNumber(const char** p) {
  char* end = nullptr;
  const long v = std::strtol(*p, &end, 10);
  if (end == *p) return 0;
  *p = end;
  return v > 0x7FFF ? 0x7FFF : v < -0x8000 ? -0x8000 : static_cast<int>(v);
}

}  // namespace

int BilingualTextOpen(DocFile* d, const char* path) {
  d->error = 0;
  DocFileClose(d);
  // A reader has no use for writeOffset as a position, so this format keeps its end mark there; 0
  // means not at the end.
  d->writeOffset = 0;
  d->stream = path && *path ? std::fopen(path, "r") : nullptr;
  if (!d->stream) {
    d->error = common::kErrFileOpen;
    return 0;
  }
  char line[kTextLineMax + 1];
  if (!ReadTextLine(d->stream, line) || std::strncmp(line, "QuillonJE", 9) != 0) {
    DocFileClose(d);
    d->error = common::kErrFileRead;
    return 0;
  }
  return 1;
}

// A record is a line with two numbers, a source line and a translation line. At the end it returns
// 0 and sets the mark in writeOffset, so further calls return 0 without reading. It reports no
// error code.
int BilingualTextReadRecord(DocFile* d, char* source, char* translation, SentenceItem* item) {
  char line[kTextLineMax + 1];
  while (d->stream && d->writeOffset != 0xFFFFFFFFu) {
    if (!ReadTextLine(d->stream, line)) break;
    const char* p = line;
    const int kind = ParseNumber(&p);
    const int flags = ParseNumber(&p);
    // An entry of kind 3 has one line of text instead of two; both its lines are skipped.
    if (kind == 3) {
      if (!ReadTextLine(d->stream, line)) break;
      continue;
    }
    if (!ReadTextLine(d->stream, source)) break;
    // A file that stops after the source still gives a record, with an empty translation.
    if (!ReadTextLine(d->stream, translation)) translation[0] = 0;
    item->value = kind == 0 ? WithLineKind(0, kLineKindUntranslated) : 0;
    // "1 64" gives a locked sentence, as 64 is 0x40; "1 0" gives a changed one, whose phrase data
    // WriteDocument collects anew at the next save.
    item->status = flags & 0x40 ? kStatusLocked : kStatusChanged;
    return 1;
  }
  d->writeOffset = 0xFFFFFFFFu;
  return 0;
}

int ReadBilingualTextFile(DocumentHost& host, const char* path, int after) {
  SentenceStore& store = host.Store();
  int pos = PrepareInsert(host, after);
  DocFilePtr d = OpenForReading(host, path, BilingualTextOpen);
  if (!d) return 0;
  std::vector<char> source(kDocStringBuffer), translation(kDocStringBuffer);
  SentenceItem item;
  int count = 0, error = 0;
  while (BilingualTextReadRecord(d.get(), source.data(), translation.data(), &item)) {
    LineString src(source.data()), trn(translation.data());
    // The format has no paragraph numbers, so each pair goes in with 0, and no work data are
    // stored afterwards.
    if (int r = store.InsertPair(pos, &src, &trn, &item, 0, 0); r < 0) {
      WorkStore* work = store.GetWorkStore();
      error = work && work->error ? work->error : r;
      break;
    }
    ++pos;
    ++count;
  }
  d.reset();
  FinishReading(host, count, error, kMsgOldFileError);
  return count;
}

}  // namespace textlib
