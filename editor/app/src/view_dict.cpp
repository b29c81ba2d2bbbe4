// The view's dictionary and example commands: the reference window and the
// registration dialog on the word at hand, the dictionary window, the
// example search, example registration and collections. The windows are
// made on first use and kept; the entry schema comes from the server once
// per process.
#include <algorithm>
#include <cstring>
#include <vector>

#include "dict_entry/dent.h"
#include "dict_entry/entry_layout.h"
#include "dict_ui/word_lists.h"
#include "editor_app/messages.h"
#include "editor_app/settings.h"
#include "editor_app/view_tools.h"
#include "platform/afx/afxcdlg.h"
#include "platform/sjis.h"

namespace editor {

namespace {

// Shown by OnDictionaryRegister when the trimmed headword is longer than kRegistHeadwordMax, just
// before the word is shortened.
constexpr unsigned kMsgHeadwordCut = 40826;
constexpr unsigned kMsgNoWriteDictionary = 40862;
constexpr unsigned kMsgRegistrationCancelled = 40863;
constexpr unsigned kCmdSettings = 32771;
// Used in two ways: as the dentLoadSchema result that gets its own report, and as the code shown
// when a window object cannot be allocated.
constexpr long kErrNoMemory = -1000;
constexpr std::size_t kDictCodeBytes = 65536;
// Buffers for one side of a sentence are this size plus one and zeroed first, so a text that fills
// all 1025 bytes still ends in a null.
constexpr int kSideBytes = 1025;

}  // namespace

// ---- the text at hand -----------------------------------------------------------

std::uint16_t EditorSelectionState(textlib::WEdit& edit) {
  // Without a layout the state is 0, the same as no selection, so callers need no layout test of
  // their own.
  return edit.Layout() ? edit.Layout()->Selection().state : 0;
}

// Reduces the selection bits to 0 for none, 2 for whole sentences, 3 for source text and 1 for the
// rest. The correspondence bit is masked out first, so a correspondence alone counts as no
// selection. The comparisons are for equality, not single bits: source together with translation
// gives 1, not 3.
int EditorSelectionKind(textlib::WEdit& edit) {
  const std::uint16_t state = EditorSelectionState(edit) & static_cast<std::uint16_t>(~textlib::kSelCorrespondence);
  if (state == 0) return 0;
  if (state == textlib::kSelWholeSentences) return 2;
  if (state == textlib::kSelSource) return 3;
  return 1;
}

// Reads one side of a sentence, side 0 being the source and side 1 the translation. A sentence
// that cannot be read gives the same empty string as an empty one; EditorBytePosition is the one
// that tells them apart.
std::string EditorSideText(textlib::WEdit& edit, std::uint32_t sentence, int side) {
  char buf[kSideBytes + 1] = {};
  if (edit.GetText(sentence, buf, side) < 0) return "";
  return buf;
}

namespace {
// Byte offset of character pos (1-based) in Shift-JIS text; the length when
// pos lies past the end.
std::size_t byteOfChar(const std::string& text, int pos) {
  std::size_t b = 0;
  // Walks character by character from the start, since a Shift-JIS trail byte cannot be recognised
  // by itself. For pos 3 after two double-byte characters the steps are 0, 2, 4. A lead byte that
  // ends the text counts as one byte, so the walk does not step past the end.
  for (int c = 1; c < pos && b < text.size(); ++c)
    b += (plat::isSjisLead(static_cast<unsigned char>(text[b])) && b + 1 < text.size()) ? 2 : 1;
  return std::min(b, text.size());
}
}  // namespace

// Returns the selected part of one line, and only when the selection is purely source or purely
// translation text; mixed, multi-sentence and whole-sentence states give an empty string. The line
// is taken from the start of the selection, whose sentence and side hold for both ends in these
// states.
std::string EditorSelectedText(textlib::WEdit& edit) {
  if (!edit.Layout()) return "";
  const textlib::SelectionRecord& sel = edit.Layout()->Selection();
  const std::uint16_t state = sel.state & static_cast<std::uint16_t>(~textlib::kSelCorrespondence);
  if (state != textlib::kSelSource && state != textlib::kSelTranslation) return "";
  const std::string line = EditorSideText(edit, sel.start.sentence, sel.start.side);
  const int first = std::max<int>(sel.start.pos, 1);
  const std::size_t from = byteOfChar(line, first);
  // The end position is inclusive, so the cut goes to the start of the character after it. In
  // "abcde" with start 2 and end 3, from is 1 and to is 3, which gives "bc".
  const std::size_t to = byteOfChar(line, sel.end.pos + 1);
  return to > from ? line.substr(from, to - from) : "";
}

// Gives the byte offset just behind character pos, which is also the 1-based position of that
// character's last byte. For pos 1 that is 1 on a single-byte character and 2 on a double-byte
// one. Positions below 1 count as 1, positions past the end give the length, and -1 means the
// sentence could not be read.
int EditorBytePosition(textlib::WEdit& edit, std::uint32_t sentence, int pos, int side) {
  char buf[kSideBytes + 1] = {};
  if (edit.GetText(sentence, buf, side) < 0) return -1;
  return static_cast<int>(byteOfChar(buf, std::max(pos, 1) + 1));
}

std::string CutAtCharBoundary(const std::string& text, std::size_t max) { return dict::CutOnCharBoundary(text, max); }

// Chooses the most specific message it can. A code with a message of its own wins, with the
// severity found for it; then comes the plain text with the number if there is no fallback id;
// then the fallback message. The sentence goes in ahead of the code unless it is negative, so
// sentence 0 is still reported.
void ShowServerError(long code, unsigned fallbackId, long sentence) {
  short severity = 0;
  if (std::uint16_t id = ErrorCodeToMessageId(code, &severity)) {
    ShowErrorMessage(id, severity);
  } else if (fallbackId == 0) {
    MessageBoxStopText<long>("未定義エラー ID = %d", code);
  } else if (sentence >= 0) {
    MessageBoxWarning(fallbackId, sentence, code);
  } else {
    MessageBoxWarning(fallbackId, code);
  }
}

// ---- the server's dictionary calls ----------------------------------------------

namespace {
// A call with an in/out length through the client; -112 without one.
template <class Call>
int withLength(Quillsrv* q, int* len, Call call) {
  // Without a client the caller's length stays as it was, so the return value has to be checked
  // before the length is used.
  if (!q) return common::kErrTranPartFailed;
  // The client wants a LONG pointer while the dictionary code works with int, so the length goes
  // through a local. It is copied back on failure too, and the caller sees whatever the call left
  // there.
  LONG n = *len;
  const int r = call(*q, &n);
  *len = n;
  return r;
}
}  // namespace

int QuillsrvDictServer::GetDictCode(int* len, char* buffer) {
  // Counted before the client is looked up, so a call that fails for want of one is included.
  ++dictCodeCalls;
  return withLength(server_(), len, [&](Quillsrv& q, LONG* n) { return q.GetDictCode(n, buffer); });
}

int QuillsrvDictServer::ReferDict(const char* headword, int* len, std::uint8_t* image) {
  return withLength(server_(), len, [&](Quillsrv& q, LONG* n) { return q.ReferDict(headword, n, image); });
}

int QuillsrvDictServer::GetDict(const char* headword, int* len, std::uint8_t* image) {
  return withLength(server_(), len, [&](Quillsrv& q, LONG* n) { return q.GetDict(headword, n, image); });
}

// The length goes in by value here, so withLength is not needed, but a missing client gives the
// same error code as in the other calls.
int QuillsrvDictServer::SetDict(const char* headword, const std::uint8_t* image, int len) {
  Quillsrv* q = server_();
  return q ? q->SetDict(headword, image, len) : common::kErrTranPartFailed;
}

int QuillsrvDictServer::GetConjList(const char* kinds, const char* word, int* len, char* buffer) {
  return withLength(server_(), len, [&](Quillsrv& q, LONG* n) { return q.GetConjList(kinds, word, n, buffer); });
}

int QuillsrvDictServer::DelDict(const char* headword) {
  Quillsrv* q = server_();
  return q ? q->DelDict(headword) : common::kErrTranPartFailed;
}

// Count and length are both passed straight to the client as 32-bit pointers; without a client
// neither is written.
int QuillsrvDictServer::GetSegKeys(int mode, const char* text, std::int32_t* count, std::int32_t* length,
                                   char* buffer) {
  Quillsrv* q = server_();
  if (!q) return common::kErrTranPartFailed;
  return q->GetSegKeys(mode, text, count, length, buffer);
}

// The text is passed as an argument and not as the format, so a percent sign in it is not read as
// a directive.
void QuillsrvDictServer::MessageBoxInfo(const std::string& text) { MessageBoxInfoText<std::string>("%s", text); }

// ---- the commands ---------------------------------------------------------------

ViewDictCommands::ViewDictCommands(ViewToolsHost* host)
    : host_(host), server_([host] { return host->Server(); }), lookup_(&server_) {
  // The dialogs run through replaceable callables. OnDictionaryRegister tests runRegistration
  // before the call, but the example callables are called untested and must stay set. These
  // lambdas capture this, and lookup_ holds the address of server_, so the object must stay where
  // it was built.
  runRegistration = [this](CWnd* owner, const std::string& headword, int pos) {
    dict::CDicRegistDlg dlg(owner, headword.c_str(), pos, &server_);
    return static_cast<int>(dlg.DoModal());
  };
  runExampleRegistration = [](dict::CExamRegistDlg& dlg) { return static_cast<int>(dlg.DoModal()); };
  chooseCollection = [this]() -> std::string {
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, "例文集 ﾌｧｲﾙ (*.epl)|*.epl||",
                    host_->ViewWindow());
    // The dialog structure keeps only a pointer into this string, so the string has to live until
    // DoModal returns.
    const std::string folder = theSettings.m_root + "example/";
    dlg.m_ofn.lpstrTitle = "例文集選択";
    dlg.m_ofn.lpstrInitialDir = folder.c_str();
    // The empty string stands for a cancelled choice; OnOpenExampleCollection then leaves the
    // example window alone.
    if (dlg.DoModal() != IDOK) return "";
    return static_cast<const char*>(dlg.GetPathName());
  };
}

// Takes the windows down while server_, lookup_ and the host pointer are still there, because the
// windows were created with pointers to them. The entry layout is global and outlives this object,
// so its server pointer, set by OnDictionaryRefer, is cleared as well.
ViewDictCommands::~ViewDictCommands() {
  if (m_pExamDlg && m_pExamDlg->m_hWnd) m_pExamDlg->DestroyWindow();
  m_pExamDlg.reset();
  // The dictionary window deletes itself; it must not call back into us.
  if (m_pDictDlg && m_pDictDlg->m_hWnd) m_pDictDlg->DestroyWindow();
  m_pDictDlg = nullptr;
  if (dict::theDicReferDlg && dict::theDicReferDlg->m_hWnd) dict::theDicReferDlg->DestroyWindow();
  ::theEntryLayout.SetServer(nullptr);
}

int ViewDictCommands::OpenLookup(const std::string& first, const std::string& second) {
  return lookup_.OpenFolders(first, second);
}

// Keeps a word for the next OnDictionaryRefer, which uses it once. The flag is separate from the
// text because an empty or null word also counts as a request and must still displace the
// selection.
void ViewDictCommands::SetReferWord(const char* word) {
  pendingWord_ = word ? word : "";
  hasPendingWord_ = true;
}

// Must succeed before the reference and registration commands go on. A failed attempt loads
// nothing, so the next command asks the server again; once the schema is there, the server is not
// asked.
bool ViewDictCommands::EnsureDictionarySchema() {
  if (dentSchemaLoaded()) return true;
  std::vector<char> text(kDictCodeBytes, 0);
  int len = static_cast<int>(text.size());
  const int r = server_.GetDictCode(&len, text.data());
  if (r < 0) {
    ShowServerError(r);
    return false;
  }
  // The length comes back from the server, so it is forced into 0 to 65536 before the loader reads
  // that many bytes from the buffer.
  len = std::clamp(len, 0, static_cast<int>(text.size()));
  const int loaded = dentLoadSchema(text.data(), len);
  if (loaded == kErrNoMemory) {
    ShowServerError(kErrNoMemory);
    return false;
  }
  return loaded >= 0 && dentSchemaLoaded();
}

std::string ViewDictCommands::selectedWord() {
  textlib::WEdit* edit = host_->Editor();
  return edit && EditorSelectionKind(*edit) != 2 ? EditorSelectedText(*edit) : "";
}

// Shows the reference window and looks up a word if there is one. A word from takeReferWord comes
// first, then one left by SetReferWord, then the selection. With none of them the window opens on
// what it already holds.
void ViewDictCommands::OnDictionaryRefer() {
  textlib::WEdit* edit = host_->Editor();
  if (!edit || !EnsureDictionarySchema()) return;
  ::theEntryLayout.SetServer(&server_);
  CWnd* view = host_->ViewWindow();
  if (dict::theDicReferDlg) {
    dict::theDicReferDlg->ShowWindow(SW_SHOWNORMAL);
    dict::theDicReferDlg->EnableWindow(TRUE);
  } else {
    auto* dlg = new (std::nothrow) dict::CDicReferDlg(view, this);
    if (!dlg) {
      ShowServerError(kErrNoMemory);
      return;
    }
    if (!dlg->Create(view)) {
      delete dlg;
      return;
    }
    // Stored only after Create has worked, so a window that failed is not found here by the next
    // command, which tries again.
    dict::theDicReferDlg = dlg;
  }
  std::string word;
  bool haveWord = false;
  std::uint32_t s = 0;
  int p = 0, d = 0;
  edit->GetCaret(&s, &p, &d);
  const int kind = EditorSelectionKind(*edit);
  if (kind != 0 && kind != 2 && (d == 0 || kind == 1 || kind == 3)) {
    word = dict::TrimBlanks(EditorSelectedText(*edit));
    // A selection that mixes sides has kind 1 but yields no text, so it ends here without a word,
    // as a blank selection does.
    haveWord = !word.empty();
  }
  std::string left;
  // Goes through SetReferWord, so it replaces a word already waiting there.
  if (takeReferWord && takeReferWord(&left)) SetReferWord(left.c_str());
  if (hasPendingWord_) {
    word = dict::TrimBlanks(pendingWord_);
    haveWord = true;
    pendingWord_.clear();
    hasPendingWord_ = false;
  }
  if (haveWord) dict::theDicReferDlg->ReferWord(word.c_str());
  if (CWnd* combo = dict::theDicReferDlg->GetDlgItem(1022)) combo->SetFocus();
  dict::theDicReferDlg->ShowWindow(SW_SHOW);
}

// Finds a headword and opens the registration dialog on it, once the schema and a writable
// dictionary are there. The word comes from the reference window if that window asked for the
// registration, otherwise from the selection; it may be empty.
void ViewDictCommands::OnDictionaryRegister() {
  textlib::WEdit* edit = host_->Editor();
  if (!edit || !EnsureDictionarySchema()) return;
  if (!theSettings.m_hasWriteDictionary) {
    if (AskYesNo(kMsgNoWriteDictionary)) {
      theSettings.m_sheetStartPage = -1;
      host_->SendViewCommand(kCmdSettings);
    }
    // Tested again because the settings dialog may just have supplied a dictionary. The same test
    // catches a "no" answer and a settings dialog closed without one, and this relies on
    // SendViewCommand returning only after the dialog is done.
    if (!theSettings.m_hasWriteDictionary) {
      MessageBoxInfo(kMsgRegistrationCancelled);
      return;
    }
  }
  std::string headword;
  // The reference window's word counts for the registration it asked for only.
  const bool fromRefer = dict::theRegistFromRefer != 0;
  dict::theRegistFromRefer = 0;
  if (fromRefer && dict::theDicReferDlg && dict::theDicReferDlg->m_hasWord) {
    headword = dict::theDicReferDlg->m_word;
  } else {
    headword = EditorSelectedText(*edit);
  }
  // Trimmed before the length test, so surrounding blanks neither use up the limit nor bring up
  // the message about a cut.
  headword = dict::TrimBlanks(headword);
  if (headword.size() > kRegistHeadwordMax) {
    MessageBoxInfo(kMsgHeadwordCut);
    // Cut before a character that would not fit whole, not inside it.
    headword = CutAtCharBoundary(headword, kRegistHeadwordMax);
  }
  const int pos = registrationPos ? registrationPos() : 0;
  CWnd* owner = dict::theRegistOwner ? dict::theRegistOwner : host_->ViewWindow();
  if (runRegistration) runRegistration(owner, headword, pos);
}

// Needs no entry schema, unlike the other two dictionary commands, and shortens a long word
// without a message. With nothing usable selected, the window is searched with an empty word.
void ViewDictCommands::OnDictionary() {
  if (!host_->Editor()) return;
  const std::string word = CutAtCharBoundary(selectedWord(), kDictionaryWordMax);
  ShowDictionaryDialog(word.c_str());
}

// The window is held by a plain pointer because it deletes itself, and the pointer is set only
// after Create has succeeded.
void ViewDictCommands::ShowDictionaryDialog(const char* word) {
  CWnd* view = host_->ViewWindow();
  if (!m_pDictDlg) {
    auto* dlg = new (std::nothrow) dict::CEiwaWaeiDlg(view, this);
    if (!dlg) {
      ShowServerError(kErrNoMemory);
      return;
    }
    if (!dlg->Create(view, &lookup_)) {
      delete dlg;
      return;
    }
    m_pDictDlg = dlg;
  }
  m_pDictDlg->SearchWord(word);
  m_pDictDlg->ShowWindow(SW_SHOWNORMAL);
  m_pDictDlg->EnableWindow(TRUE);
}

// Mode 1 searches for a non-empty key and mode 2 opens the collection at the given path. Anything
// else, an empty key included, only brings the window up. If Create fails the unique_ptr frees the
// dialog, and m_pExamDlg stays empty for the next try.
void ViewDictCommands::ShowExampleSearch(const char* text, int mode) {
  CWnd* view = host_->ViewWindow();
  if (!m_pExamDlg) {
    auto dlg = std::make_unique<dict::CExamSearchDlg>(view, this);
    if (!dlg->Create(view, &lookup_)) return;
    m_pExamDlg = std::move(dlg);
  }
  if (mode == 1 && text && *text) m_pExamDlg->SearchKey(text);
  else if (mode == 2 && text) m_pExamDlg->OpenCollection(text);
  m_pExamDlg->ShowWindow(SW_SHOW);
  m_pExamDlg->EnableWindow(TRUE);
}

// The key is the whole source side of the caret's sentence, even when only part of it is selected.
// A selection of whole sentences or across sentences leaves the key empty, so the window opens
// without a search.
void ViewDictCommands::OnExampleSearch() {
  textlib::WEdit* edit = host_->Editor();
  if (!edit) return;
  std::string key;
  if ((EditorSelectionState(*edit) & (textlib::kSelWholeSentences | textlib::kSelSentences)) == 0) {
    std::uint32_t s = 0;
    int p = 0, d = 0;
    edit->GetCaret(&s, &p, &d);
    key = EditorSideText(*edit, s, 0);
  }
  ShowExampleSearch(key.c_str(), 1);
}

void ViewDictCommands::OnExampleRegister() {
  textlib::WEdit* edit = host_->Editor();
  if (!edit) return;
  std::uint32_t s = 0;
  int p = 0, d = 0;
  edit->GetCaret(&s, &p, &d);
  dict::CExamRegistDlg dlg(host_->ViewWindow());
  dlg.m_japanese = EditorSideText(*edit, s, 0).c_str();
  dlg.m_english = EditorSideText(*edit, s, 1).c_str();
  dlg.m_note = note_.c_str();
  dlg.m_keys = keys_.c_str();
  dlg.m_lookup = &lookup_;
  // Note and keys are remembered only after OK, to fill in the next registration; cancelling keeps
  // the earlier ones.
  if (runExampleRegistration(dlg) != IDOK) return;
  note_ = static_cast<const char*>(dlg.m_note);
  keys_ = static_cast<const char*>(dlg.m_keys);
}

// Null while the host has no editor, so callers have to test the result each time.
dict::ExampleTarget* ViewDictCommands::Editor() { return host_->Editor() ? &example_ : nullptr; }

void ViewDictCommands::OnOpenExampleCollection() {
  if (!host_->Editor()) return;
  const std::string path = chooseCollection();
  if (!path.empty()) ShowExampleSearch(path.c_str(), 2);
}

}  // namespace editor
