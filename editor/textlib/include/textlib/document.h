// Documents in and out of the editor control: saving and opening
// translation documents (".jdp", ".jdk" opened with the translations
// locked) and reading bilingual text files (".jdt").
//
// The control is a DocumentHost: it hands over its sentence store (with
// its work store) and phrase table, its HTML flag, the settings blocks and
// the user-facing effects (beep, status line, message boxes, wait cursor,
// update lock, repaint). The settings blocks are the application's
// (DocumentSettings, implemented over the settings store); a document's
// blocks are untrusted input there.
#pragma once
#include <cstddef>
#include <cstdint>

namespace textlib {

class SentenceStore;
class PhraseTable;

// Message numbers of the document functions.
constexpr unsigned kMsgSaveFailed = 40007;        // "翻訳ファイルの保存に失敗しました。"
constexpr unsigned kMsgSentencesRead = 40008;     // "%ld 文読み込みました。"
constexpr unsigned kMsgSaved = 40012;             // "翻訳ファイルへ保存しました。"
constexpr unsigned kMsgNothingRead = 40013;       // "文の読み込みはありませんでした。"
constexpr unsigned kMsgOpenErrorNumber = 40222;   // open or create, "エラー番号 = %ld"
constexpr unsigned kMsgWriteErrorNumber = 40223;  // save
constexpr unsigned kMsgReadErrorNumber = 40224;   // read
constexpr unsigned kMsgOldFileError = 40225;      // bilingual text file
constexpr unsigned kMsgPhraseCleared = 40295;     // phrase data found broken at save
constexpr unsigned kMsgModeBlockRefused = 40460;
constexpr unsigned kMsgDictionaryBlockRefused = 40461;

class DocumentSettings {
 public:
  virtual ~DocumentSettings() = default;
  // The block's size, 0 when it does not fit in room.
  virtual int StoreModeBlock(std::uint8_t* buffer, std::size_t room) const = 0;
  // 1 accepted, 0 refused (nothing changed).
  virtual int LoadModeBlock(int size, const std::uint8_t* block) = 0;
  virtual void ApplyMode(int save) = 0;
  virtual int StoreDictionaryBlock(std::uint8_t* buffer, std::size_t room) const = 0;
  virtual int LoadDictionaryBlock(int size, const std::uint8_t* block) = 0;
  // 1 when the dictionaries were put into force.
  virtual int ApplyDictionaries(int save, int apply) = 0;
  // Reloads the profile's dictionary list.
  virtual void LoadDictionaries() = 0;
};

class DocumentHost {
 public:
  virtual ~DocumentHost() = default;
  virtual SentenceStore& Store() = 0;
  virtual PhraseTable& Phrases() = 0;
  // Null: the document's settings blocks are written empty and skipped on reading.
  virtual DocumentSettings* Settings() { return nullptr; }
  virtual int HtmlFlag() const { return 0; }
  virtual void SetHtmlFlag(int /*flag*/) {}
  // One sentence with both lines empty.
  virtual bool IsEmpty();

  virtual void Beep() {}
  // Status line text of a message number (value for its "%ld").
  virtual void ShowStatus(unsigned /*id*/, long /*value*/ = 0) {}
  virtual void ShowWarning(unsigned /*id*/) {}
  // The text of an error code (its message number and severity), or the
  // fall-back warning with the number when the code has no text.
  virtual void ShowError(long /*code*/, unsigned /*fallbackId*/) {}
  virtual void BeginWait() {}
  virtual void EndWait() {}
  virtual void BeginUpdate() {}
  virtual void EndUpdate() {}
  virtual void Repaint() {}
};

// Saves sentences min(first, last) to last (first 0 is 1, last clamped to
// the count). 0, or the error code (the old file is kept).
int SaveDocument(DocumentHost& host, const char* path, int first, int last);
// Inserts a document's sentences after sentence `after`; lock 1 (".jdk")
// locks every translated sentence and keeps no work record data. The number
// of sentences read; those read before an error stay.
int ReadTranslationFile(DocumentHost& host, const char* path, int after, int lock);

// The bilingual text file: a first line beginning "QuillonJE", then
// records of a header line "kind flags" and, unless the kind is 3 (one line
// skipped), a source and a translation line. CR LF and LF alike; a line over
// 1023 bytes is cut there and its rest skipped.
struct DocFile;
struct SentenceItem;
int BilingualTextOpen(DocFile* d, const char* path);
// Buffers of kDocStringBuffer bytes. 1 with a pair; 0 at the end.
int BilingualTextReadRecord(DocFile* d, char* source, char* translation, SentenceItem* item);
int ReadBilingualTextFile(DocumentHost& host, const char* path, int after);

}  // namespace textlib
