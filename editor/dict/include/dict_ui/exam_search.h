// What the example search and registration dialogs decide without their
// windows: the keys a search text stands for, the checks of a registration,
// and the insertion of an example pair into the document.
#pragma once
#include <string>

#include "dict/lookup.h"

namespace dict {

// The key list a search text stands for. Half-width katakana are widened
// first; a text written as a key list ("/学校/先生/") is used as it is;
// other text has its keys extracted (Japanese by the server, English by
// the word forms). -1 when nothing is to be searched (an empty text, or a
// key list of delimiters only); else the extraction's result, the keys in
// *keys (empty when none were found).
int DecideExampleKeys(CDicLookup& lookup, const std::string& text, std::string* keys);

// Half-width katakana widened, cut to `limit` bytes on a character boundary.
std::string WidenKana(const std::string& text, std::size_t limit = 1024);

// The registration dialog's checks: the message that refuses the input, or
// "" with the Japanese, English and keys widened in place.
struct ExamRegistInput {
  std::string japanese, english, note, keys;
};
std::string CheckExamRegist(ExamRegistInput& in);

// The editor control as the example insertion uses it (its calls are those
// of the bilingual edit control; sides 0 source, 1 translation).
class ExampleTarget {
 public:
  virtual ~ExampleTarget() = default;
  virtual void ClearSelection() = 0;
  virtual int GetSelectionState() = 0;
  virtual int GetCaretSentence() = 0;
  virtual std::string GetText(int sentence, int side) = 0;
  virtual void SetText(int sentence, int side, const std::string& text) = 0;
  virtual void MoveCaret(int sentence, int position, int side) = 0;
  virtual int GetSentenceStatus(int sentence) = 0;
  virtual void SetSentenceStatus(int sentence, int status) = 0;
  virtual int GetSentenceCount() = 0;
  // A new pair after `after`; the new sentence's number, or negative.
  virtual int InsertSentence(int after, const std::string& source, const std::string& translation) = 0;
  // Keeps what the sentence was before the insertion, so that one undo
  // takes the insertion back.
  virtual void SaveUndo(int sentence, bool inserted) = 0;
  virtual void Redraw(int row) = 0;
  virtual void Warn(const char* text) = 0;
  virtual void Beep() = 0;
};

// Puts an example pair into the document: into the caret sentence when its
// translation is empty, else as a new sentence after it; the sentence is
// locked and the caret goes to its translation. -1 without English or
// without a control; 0 otherwise (also when it was refused).
int InsertExampleInto(ExampleTarget* target, const char* english, const char* japanese);

}  // namespace dict
