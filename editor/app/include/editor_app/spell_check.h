// The spell-check command: the grammar and spelling check client (its calls
// and the check context it shares with the view) and the check run over the
// English side of the document, sentence by sentence from the caret.
//
// The client is the grammar kit's; until one is installed (the kit comes
// separately) none answers, and the command says so in a warning of its own.
#pragma once
#include <cstdint>
#include <string>

#include "platform/ui/winuser.h"

namespace editor {

// What the view and the check client share while a check runs.
struct GcsContext {
  int spanStart = 0, spanEnd = 0;   // byte offsets (from 0) in the current sentence's text
  char replacement[3520] = {};
  int stop = 0;
  unsigned replaceCommand = 0, selectCommand = 0;
};
GcsContext& GcsCheckContext();

// The check client's calls. CheckText runs the client's modal check dialog
// for one sentence; while it is up the client sends the view
// selectCommand and replaceCommand.
class GrammarClient {
 public:
  virtual ~GrammarClient() = default;
  virtual int Open(HWND view, const std::string& dataFolder, int level, int dialogId) = 0;
  virtual void SetLevel(int level) = 0;
  virtual void CheckText(HWND view, const char* text, int length, int selStart, int selEnd, int grammar) = 0;
  virtual void Close() = 0;
};
// Installs the client (not owned; null: none) and returns the one it replaces.
GrammarClient* InstallGrammarClient(GrammarClient* client);
bool GcsAvailable();
int GcsOpen(HWND view, const std::string& dataFolder, int level, int dialogId);   // -2 without a kit
void GcsSetLevel(int level);
void GcsCheckText(HWND view, const char* text, int length, int selStart, int selEnd, int grammar);
void GcsClose();

// What the check needs of the view's editor control. Positions count
// characters from 1 on the translation side.
class SpellTarget {
 public:
  virtual ~SpellTarget() = default;
  virtual HWND Window() = 0;
  virtual int SentenceCount() = 0;
  virtual void Caret(std::uint32_t* sentence, int* pos, int* side) = 0;
  virtual std::string Translation(std::uint32_t sentence) = 0;
  virtual void SelectTranslation(std::uint32_t sentence, int from, int to) = 0;
  virtual void SelectWholeTranslation(std::uint32_t sentence) = 0;
  virtual void ClearSelection() = 0;
  virtual bool HasPhraseMarks(std::uint32_t sentence) = 0;
  // Replaces count characters from `from` with text.
  virtual void ReplaceTranslation(std::uint32_t sentence, int from, int count, const std::string& text) = 0;
};

constexpr unsigned kIdSpellCheck = 32932;
constexpr unsigned kIdSpellSelectSpan = 32829;
constexpr unsigned kIdSpellReplaceSpan = 32830;

class SpellCheck {
 public:
  // The check from the caret to the last sentence; 1 when it ran to the
  // end, 0 when it was stopped, -1 without a check client.
  int Run(SpellTarget& target, int grammar);
  // The client's commands while its dialog is up.
  void SelectSpan(SpellTarget& target);
  void ReplaceSpan(SpellTarget& target);
  bool running() const { return running_; }
  std::uint32_t current() const { return current_; }

 private:
  bool running_ = false;
  bool told_ = false;
  std::uint32_t current_ = 0;
};

}  // namespace editor
