// The main view's dictionary and example commands and its word
// correspondence, over the view's editor control and the translation
// server. The view owns one ViewDictCommands and one ViewCorrespondence and
// forwards its commands to them; what they need of the view comes through
// ViewToolsHost, so tests can run them on a control and a server of their
// own.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "dict/lookup.h"
#include "dict_ui/dic_refer_dlg.h"
#include "dict_ui/dic_regist_dlg.h"
#include "dict_ui/eiwa_waei_dlg.h"
#include "dict_ui/exam_search_dlg.h"
#include "editor_app/example_target.h"
#include "editor_app/quillsrv.h"
#include "textlib/control/wedit.h"

namespace dict {
class CEquivDlg;
}

namespace editor {

// What the commands need of the view.
class ViewToolsHost {
 public:
  virtual ~ViewToolsHost() = default;
  virtual CWnd* ViewWindow() = 0;
  virtual textlib::WEdit* Editor() = 0;   // null without an editor control
  virtual Quillsrv* Server() = 0;         // null without a server client
  // The view's command through its map, synchronously (32771 the settings
  // sheet, 32968 open a collection, ...).
  virtual void SendViewCommand(unsigned id) = 0;
  virtual void PostViewCommand(unsigned id) = 0;
  // The translation information kept with a sentence: 0 or more when read
  // (kind, length bytes of info, both RangeMarks buffers), negative when it
  // cannot be; stored the same way (length 0: cleared).
  virtual int LoadSentenceInfo(std::uint32_t sentence, std::int16_t* kind, long* length, std::uint8_t* info,
                               std::uint8_t* marksIn, std::uint8_t* marksOut) = 0;
  virtual int StoreSentenceInfo(std::uint32_t sentence, long length, const std::uint8_t* info,
                                const std::uint8_t* marksIn, const std::uint8_t* marksOut) = 0;
  // The editor's document was changed by a command.
  virtual void SetDocumentModified() {}
};

// ---- the text at hand ---------------------------------------------------------

// Selection kinds: 0 none, 1 text inside one side (or across sentences),
// 2 whole sentences, 3 an in-line selection on the source side.
int EditorSelectionKind(textlib::WEdit& edit);
// The selection state word (0x20: a correspondence is shown).
std::uint16_t EditorSelectionState(textlib::WEdit& edit);
// The selected text of one line ("" for none, whole sentences or a range
// over several lines).
std::string EditorSelectedText(textlib::WEdit& edit);
std::string EditorSideText(textlib::WEdit& edit, std::uint32_t sentence, int side);
// Shift-JIS bytes of the side's text up to and including character pos
// (0 counts as 1); negative when the line cannot be read.
int EditorBytePosition(textlib::WEdit& edit, std::uint32_t sentence, int pos, int side);
// The text cut at the last character boundary within max bytes.
std::string CutAtCharBoundary(const std::string& text, std::size_t max);

// Shows a server error by the error table with its severity; a code not in
// the table gives the fall-back box: a warning of fallbackId with the
// arguments when fallbackId is not 0, else "未定義エラー ID = %d".
void ShowServerError(long code, unsigned fallbackId = 0, long sentence = -1);

// The translation server's dictionary calls as the dictionary tools make
// them, over Quillsrv.
class QuillsrvDictServer : public dict::RegistServer, public dict::CDicServices {
 public:
  explicit QuillsrvDictServer(std::function<Quillsrv*()> server) : server_(std::move(server)) {}
  int GetDictCode(int* len, char* buffer) override;
  int ReferDict(const char* headword, int* len, std::uint8_t* image) override;
  int GetDict(const char* headword, int* len, std::uint8_t* image) override;
  int SetDict(const char* headword, const std::uint8_t* image, int len) override;
  int GetConjList(const char* kinds, const char* word, int* len, char* buffer) override;
  int DelDict(const char* headword) override;
  int GetSegKeys(int mode, const char* text, std::int32_t* count, std::int32_t* length, char* buffer) override;
  void MessageBoxInfo(const std::string& text) override;
  int dictCodeCalls = 0;   // GetDictCode calls made (the schema is fetched once)

 private:
  std::function<Quillsrv*()> server_;
};

// ---- dictionary and example commands ------------------------------------------

// Headword limits of the commands.
constexpr std::size_t kRegistHeadwordMax = 32;
constexpr std::size_t kDictionaryWordMax = 100;

class ViewDictCommands : public dict::CDicReferHost, public dict::CDicWindowHost, public dict::CExamSearchHost {
 public:
  explicit ViewDictCommands(ViewToolsHost* host);
  ~ViewDictCommands() override;
  ViewDictCommands(const ViewDictCommands&) = delete;
  ViewDictCommands& operator=(const ViewDictCommands&) = delete;

  // Opens the look-up service on the installation folders (first + "sys/corpus",
  // "dic/user", "sys/eseg", second + "sys/"); its status is kept by the service.
  int OpenLookup(const std::string& first, const std::string& second);

  // The commands: 32799, 32800, 32801, 32966, 32967, 32968.
  void OnDictionaryRefer();
  void OnDictionaryRegister();
  void OnDictionary();
  void OnExampleSearch();
  void OnExampleRegister();
  void OnOpenExampleCollection();
  // Update rules that depend on the look-up service.
  bool SystemExamplesAvailable() const { return (lookup_.GetStatus() & dict::kExamNoSystem) == 0; }
  bool UserExamplesAvailable() const { return (lookup_.GetStatus() & dict::kExamNoUser) == 0; }

  void ShowDictionaryDialog(const char* word);
  void ShowExampleSearch(const char* text, int mode);
  bool EnsureDictionarySchema();
  // The word TranDict leaves for the next dictionary reference.
  void SetReferWord(const char* word);
  // Where such a word waits outside (the automation object); taken once.
  std::function<bool(std::string* word)> takeReferWord;

  // The part of speech the registration starts with (the correspondence's
  // index when one is shown and known, else 0).
  std::function<int()> registrationPos;
  // Runs the registration dialog (by default CDicRegistDlg, modally) with
  // its headword and part of speech; the dialog's answer.
  std::function<int(CWnd* owner, const std::string& headword, int pos)> runRegistration;
  // Runs the example registration dialog (by default modally); its answer.
  std::function<int(dict::CExamRegistDlg& dlg)> runExampleRegistration;
  // Asks for an example collection file (by default the file dialog "例文集選択"
  // in the installation's "example" folder); "" when none was chosen.
  std::function<std::string()> chooseCollection;

  dict::CEiwaWaeiDlg* DictionaryWindow() const { return m_pDictDlg; }
  dict::CExamSearchDlg* ExampleWindow() const { return m_pExamDlg.get(); }
  dict::CDicLookup& Lookup() { return lookup_; }
  QuillsrvDictServer& DictServer() { return server_; }
  const std::string& Note() const { return note_; }
  const std::string& Keys() const { return keys_; }

  // CDicReferHost, CDicWindowHost, CExamSearchHost
  std::string& ReferHistory() override { return m_referHistory; }
  void SendViewCommand(unsigned id) override { host_->SendViewCommand(id); }
  void OnDictionaryWindowGone() override { m_pDictDlg = nullptr; }
  // The view's editor control for the example window's insertion; null without one.
  dict::ExampleTarget* Editor() override;

 private:
  std::string selectedWord();
  ViewToolsHost* host_;
  QuillsrvDictServer server_;
  dict::CDicLookup lookup_;
  std::string m_referHistory;
  dict::CEiwaWaeiDlg* m_pDictDlg = nullptr;          // deletes itself when closed
  std::unique_ptr<dict::CExamSearchDlg> m_pExamDlg;
  std::string pendingWord_;
  bool hasPendingWord_ = false;
  std::string note_, keys_;
  EditorExampleTarget example_{host_};
};

// ---- word correspondence and equivalent change -----------------------------

// Bytes of the buffers the commands hand the server.
constexpr std::size_t kInfoBytes = 10240;
constexpr std::size_t kEquivListBytes = 10240;
constexpr std::size_t kSpanBytes = 44;
constexpr int kTextResultBytes = 1024;

// The index of the part-of-speech prefix a GetHinShi text starts with
// ("名詞" 0 ... "連体助詞" 6), -1 for none.
int PartOfSpeechIndex(const std::string& text);
// The text without the learned marker and the byte before it, when it is
// longer than the marker and ends with it.
std::string WithoutLearnedMarker(const std::string& text);

class ViewCorrespondence {
 public:
  explicit ViewCorrespondence(ViewToolsHost* host);

  // The commands: 32775, 32776, 32964.
  void OnWordCorrespondence();
  void OnChangeTranslation();
  void OnEquivPopup();
  // 32964 is refused while a correspondence is shown for a word with at
  // most one part of speech.
  bool EquivPopupEnabled();

  // The sentence whose analysis the server holds (0 none).
  std::uint32_t ActiveSentence() const { return active_; }
  void SetActiveSentence(std::uint32_t s) { active_ = s; }

  // Stands for the view's ShowDictionaryDialog (the chooser's "英和").
  std::function<void(const char* word)> showDictionary;
  // Runs the chooser (by default DoModal); its answer.
  std::function<int(dict::CEquivDlg& dlg)> runChooser;
  // The chooser's popup point from the caret, in the view's client area.
  ::POINT PopupPoint();

  std::int16_t m_corrWord = 0;
  std::int16_t m_posCount = -1;
  std::int16_t m_posIndex = -1;

 private:
  bool correspondenceShown();
  bool restoreAnalysis(textlib::WEdit& edit, std::uint32_t s);
  bool applyChoice(textlib::WEdit& edit, std::uint32_t s, int p, int d, unsigned setFallback, long setStatus);
  int openChooser(const char* items, std::size_t bytes, long count, short learn, WORD flags, short* index,
                  short* learnOut);
  ViewToolsHost* host_;
  std::uint32_t active_ = 0;
  std::uint8_t m_infoBuf[kInfoBytes] = {};
  char m_sourceBuf[2047] = {};
  char m_resultBuf[2047] = {};
  std::uint8_t m_marksIn[kMarksBytes] = {};
  std::uint8_t m_marksOut[kMarksBytes] = {};
};

}  // namespace editor
