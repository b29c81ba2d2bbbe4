// Word correspondence and equivalent change: which words of the translation
// answer the word at the caret, another English equivalent or part of
// speech for it from the chooser, and removing what was learned. The server
// holds the analysis of one sentence at a time; for another sentence the
// view first hands its stored translation information back (SetInfo).
#include <algorithm>
#include <cstring>
#include <string_view>

#include "common/error_codes.h"
#include "dict/chooser.h"
#include "editor_app/messages.h"
#include "editor_app/settings.h"
#include "editor_app/view_tools.h"

namespace editor {

namespace {

constexpr unsigned kMsgInfoMismatch = 40203;
constexpr unsigned kMsgPhraseMismatch = 40204;
constexpr unsigned kMsgNoInfo = 40210;
constexpr unsigned kMsgEdited = 40211;
constexpr unsigned kMsgCorrDone = 40213;
constexpr unsigned kMsgInfoError = 40216;
constexpr unsigned kMsgCorrBusy = 40217;
constexpr unsigned kMsgCorrWord = 40218;
constexpr unsigned kMsgChangeError = 40240;
constexpr unsigned kMsgUnlearned = 40241;
constexpr unsigned kMsgUnlearnError = 40242;
constexpr unsigned kMsgNoPosChange = 40243;
constexpr unsigned kMsgEquivListError = 40244;
constexpr unsigned kMsgPosListError = 40245;
constexpr unsigned kMsgNoEquivChange = 40246;
constexpr unsigned kMsgOtherError = 41190;
constexpr unsigned kCmdRegister = 32800;

// Edited is a bit to be tested within the status, while the locked value is written as the whole
// status and so clears the edited bit.
constexpr std::uint16_t kStatusEdited = 0x2;
constexpr std::uint16_t kStatusLockedOnly = 0x1;
constexpr int kMaxPhrases = 31;
constexpr long kErrRefused = -103;

// The position in this table is the part-of-speech index. The first match wins, so an entry that
// begins with another one would have to stand before it.
constexpr const char* kPosPrefixes[] = {"名詞", "動詞", "形容詞", "形容動詞", "副詞", "格助詞", "連体助詞"};

void beep() { MessageBeep(static_cast<UINT>(-1)); }

// The count is the little-endian 16-bit word at the head of the marks. It is signed, so bytes FF
// FF read as -1, which restoreAnalysis rejects.
int marksCount(const std::uint8_t* marks) {
  return static_cast<std::int16_t>(marks[0] | (marks[1] << 8));
}

void setMarksCount(std::uint8_t* marks, int n) {
  marks[0] = static_cast<std::uint8_t>(n & 0xFF);
  marks[1] = static_cast<std::uint8_t>((n >> 8) & 0xFF);
}

// A server error during the correspondence: a stop box for stop severity,
// else the status bar; 41190 for a code the table does not know.
void showCorrError(long code) {
  short severity = 0;
  if (std::uint16_t id = ErrorCodeToMessageId(code, &severity)) {
    if (severity == kSeverityStop) MessageBoxStop(id);
    else ShowStatusMessage(id);
  } else {
    ShowStatusMessage(kMsgOtherError);
  }
}

// What was learned for the word (everything for an empty one) goes.
void removeLearning(Quillsrv& q, const char* word) {
  const long r = q.DelLearn(word);
  if (r < 0) ShowServerError(r, kMsgUnlearnError);
  else ShowStatusMessage(kMsgUnlearned);
}

// The server must support learning and the user must have it switched on; a failed query counts as
// unsupported.
bool learningAvailable(Quillsrv& q) {
  LONG can = 0;
  return q.CanLearn(&can) >= 0 && can != 0 && theSettings.m_useLearn != 0;
}

}  // namespace

int PartOfSpeechIndex(const std::string& text) {
  for (int i = 0; i < static_cast<int>(std::size(kPosPrefixes)); ++i)
    if (std::string_view(text).starts_with(kPosPrefixes[i])) return i;
  return -1;
}

std::string WithoutLearnedMarker(const std::string& text) {
  const std::string_view marker = dict::kLearnedMarker;
  // One more byte goes with the marker, the one in front of it. The strict size test makes sure
  // that byte exists: 10 bytes with a 3-byte marker leave 6, while a text that is just the marker
  // is returned whole.
  if (text.size() > marker.size() && std::string_view(text).ends_with(marker))
    return text.substr(0, text.size() - marker.size() - 1);
  return text;
}

ViewCorrespondence::ViewCorrespondence(ViewToolsHost* host) : host_(host) {
  // The dialog is run through a replaceable function, so the commands can be driven without a real
  // window.
  runChooser = [](dict::CEquivDlg& dlg) { return static_cast<int>(dlg.DoModal()); };
}

bool ViewCorrespondence::correspondenceShown() {
  textlib::WEdit* edit = host_->Editor();
  return edit && (EditorSelectionState(*edit) & textlib::kSelCorrespondence) != 0;
}

// Disabled only when a word is shown and it has at most one part of speech. With no word shown the
// count is not yet known, so the command stays enabled and OnEquivPopup finds out.
bool ViewCorrespondence::EquivPopupEnabled() { return !(correspondenceShown() && m_posCount <= 1); }

// Loads the sentence's texts, information and phrase marks and hands them to the server. active_
// changes only after the server accepts them, so a failed attempt is repeated at the next request
// and not mistaken for a loaded sentence.
bool ViewCorrespondence::restoreAnalysis(textlib::WEdit& edit, std::uint32_t s) {
  m_sourceBuf[0] = m_resultBuf[0] = '\0';
  setMarksCount(m_marksIn, 0);
  setMarksCount(m_marksOut, 0);
  if (edit.GetText(s, m_sourceBuf, 0) < 0 || edit.GetText(s, m_resultBuf, 1) < 0) {
    beep();
    return false;
  }
  std::int16_t kind = 0;
  long length = 0;
  if (host_->LoadSentenceInfo(s, &kind, &length, m_infoBuf, m_marksIn, m_marksOut) < 0) {
    beep();
    return false;
  }
  if (length <= 0) {
    beep();
    ShowStatusMessage(kMsgNoInfo);
    return false;
  }
  if (length > static_cast<long>(kInfoBytes)) {
    beep();
    ShowStatusMessage(kMsgInfoMismatch);
    return false;
  }
  const int in = marksCount(m_marksIn);
  // Source and translation marks must agree on a count from 0 to 31; 5 against 4 is refused before
  // the server sees it.
  if (in < 0 || in > kMaxPhrases || in != marksCount(m_marksOut)) {
    beep();
    ShowStatusMessage(kMsgPhraseMismatch);
    return false;
  }
  Quillsrv* q = host_->Server();
  // Without a server an error code is put in its place, so both failures are reported the same
  // way.
  const long st = q ? q->SetInfo(m_sourceBuf, m_resultBuf, static_cast<LONG>(length), m_infoBuf, m_marksIn, m_marksOut)
                    : common::kErrTranPartFailed;
  if (st < 0) {
    showCorrError(st);
    return false;
  }
  active_ = s;
  return true;
}

void ViewCorrespondence::OnWordCorrespondence() {
  textlib::WEdit* edit = host_->Editor();
  Quillsrv* q = host_->Server();
  if (!edit) return;
  ShowStatusMessage(kMsgCorrBusy);
  std::uint32_t s = 0;
  int p = 0, d = 0;
  edit->GetCaret(&s, &p, &d);
  if (d != 0 && d != 1) return;
  // The server counts bytes from 0, the editor from 1.
  const int b = EditorBytePosition(*edit, s, p, d) - 1;
  if (edit->GetLineLength(s, 0) <= 0) return;
  // The stored analysis no longer fits a translation that was edited by hand.
  if (edit->GetSentenceStatus(s) & kStatusEdited) {
    beep();
    ShowStatusMessage(kMsgEdited);
    return;
  }
  // The server already holds the analysis when the caret is still in the active sentence, so the
  // reload is skipped.
  if (s != active_ && !restoreAnalysis(*edit, s)) return;
  if (!q) return;
  // Cleared before the query, so that a failure cannot leave the previous word's parts of speech
  // in force.
  m_posCount = 0;
  m_posIndex = -1;
  char spans[kSpanBytes] = {};
  LONG word = 0, len = static_cast<LONG>(sizeof spans);
  const long st = q->GetEquiv(d, b, &word, &len, spans);
  if (st < 0) {
    m_corrWord = 0;
    // An earlier word's display must not stand for this one: the change
    // commands act on what is shown.
    if (edit->Layout() && (EditorSelectionState(*edit) & textlib::kSelCorrespondence)) {
      edit->Layout()->ClearCorrespondence();
      edit->Layout()->ClearSelection();
      edit->Redraw(1);
    }
    showCorrError(st);
    return;
  }
  if (word < 0 || word > 0x7FFF) {
    // A handle the view's 16-bit word cannot keep names no word of ours.
    m_corrWord = 0;
    ShowStatusMessage(kMsgOtherError);
    return;
  }
  m_corrWord = static_cast<std::int16_t>(word);
  // The spans as 16-bit little-endian words: two counts, then (byte offset,
  // byte length) pairs; the layout checks them against the sentence.
  std::int16_t pairs[kSpanBytes / 2];
  // The bytes are widened as unsigned: 90 01 gives 0x0190, which is 400. A signed 0x90 would
  // spread ones over the high byte.
  for (std::size_t i = 0; i < std::size(pairs); ++i)
    pairs[i] = static_cast<std::int16_t>(static_cast<std::uint8_t>(spans[2 * i]) |
                                         (static_cast<std::uint8_t>(spans[2 * i + 1]) << 8));
  if (edit->Layout()) {
    edit->Layout()->SetCorrespondence(s, pairs);
    edit->Redraw(1);
  }
  LONG count = 0;
  len = kTextResultBytes;
  m_resultBuf[0] = '\0';
  const long hs = q->GetHinShi(m_corrWord, &count, &len, m_resultBuf);
  m_resultBuf[kTextResultBytes - 1] = '\0';
  // The return value is the number of parts of speech, capped at what 16 bits hold. A negative
  // error is kept, and it passes the "at most 1" tests as well.
  m_posCount = static_cast<std::int16_t>(hs < 0 ? hs : std::min<long>(hs, 0x7FFF));
  if (hs <= 0 || !m_resultBuf[0]) {
    ShowStatusMessage(kMsgCorrDone);
    return;
  }
  const std::string text = WithoutLearnedMarker(m_resultBuf);
  const int index = PartOfSpeechIndex(text);
  if (index >= 0) m_posIndex = static_cast<std::int16_t>(index);
  ShowStatusMessage(kMsgCorrWord, text);
}

::POINT ViewCorrespondence::PopupPoint() {
  ::POINT pt{0, 0};
  textlib::WEdit* edit = host_->Editor();
  if (!edit) return pt;
  std::uint32_t s = 0;
  int p = 0, d = 0;
  edit->GetCaret(&s, &p, &d);
  int x = 0, y = 0;
  // A place that cannot be turned into a point falls back to the control's corner.
  if (edit->PlaceToPoint(s, 2 * std::max(p, 1), d, &x, &y) <= 0) x = y = 0;
  const int lineHeight = edit->Layout() ? edit->Layout()->Metrics().lineHeight : 16;
  // The chooser's point is relative to the view; the control is its child.
  ::RECT r{};
  edit->GetWindowRect(&r);
  pt.x = r.left + x;
  pt.y = r.top + y + lineHeight;
  return pt;
}

int ViewCorrespondence::openChooser(const char* items, std::size_t bytes, long count, short learn, WORD flags,
                                    short* index, short* learnOut) {
  textlib::WEdit* edit = host_->Editor();
  // The dialog keeps a pointer into this string, so it has to outlive the dialog and is declared
  // before it.
  const std::string caption = edit ? EditorSelectedText(*edit) : "";
  dict::CEquivDlg dlg(host_->ViewWindow());
  dlg.m_pszCaption = caption.c_str();
  dlg.m_pszItems = items;
  dlg.m_nItemsBytes = bytes;
  dlg.m_nCount = static_cast<short>(std::clamp<long>(count, 0, 0x7FFF));
  dlg.m_wFlags = flags;
  dlg.m_ptPopup = PopupPoint();
  dlg.m_pFont = edit ? edit->GetEditorFont() : nullptr;
  dlg.m_nLearn = learn;
  dlg.m_showDictionary = showDictionary;
  const int answer = runChooser(dlg);
  *index = dlg.m_nIndex;
  *learnOut = dlg.m_nLearn;
  // -2 marks a chooser closed without OK, which the callers treat as a silent end; other values
  // are the dialog's own result.
  if (answer != IDOK) return -2;
  return dlg.m_nResult;
}

// Takes over a choice the server has already been given, with its status as setStatus. The new
// text, information and marks are fetched, stored with the sentence and shown, and the caret
// returns to s, p, d.
bool ViewCorrespondence::applyChoice(textlib::WEdit& edit, std::uint32_t s, int p, int d, unsigned setFallback,
                                     long setStatus) {
  Quillsrv* q = host_->Server();
  if (setStatus < 0) {
    // 40240 names the code only: its one number is the error's.
    ShowServerError(setStatus, setFallback);
    return false;
  }
  LONG len = kTextResultBytes;
  m_resultBuf[0] = '\0';
  long st = q->GetTrnTxt(&len, m_resultBuf);
  if (st < 0) {
    ShowServerError(st, kMsgInfoError, static_cast<long>(s));
    return false;
  }
  m_resultBuf[kTextResultBytes - 1] = '\0';
  edit.SetText(s, m_resultBuf, 1);
  // The source marks go back as they were stored with the sentence.
  std::int16_t kind = 0;
  long stored = 0;
  // If the stored marks cannot be read, the sentence goes on with none, not with whatever is in
  // the buffer.
  if (host_->LoadSentenceInfo(s, &kind, &stored, m_infoBuf, m_marksIn, m_marksOut) < 0) setMarksCount(m_marksIn, 0);
  const int phrases = std::clamp(marksCount(m_marksIn), 0, kMaxPhrases);
  setMarksCount(m_marksIn, phrases);
  std::memset(m_marksOut, 0, sizeof m_marksOut);
  // The count is in place before GetInfo receives the buffer, so both mark lists are stored with
  // the same number of phrases.
  setMarksCount(m_marksOut, phrases);
  LONG infoLen = static_cast<LONG>(kInfoBytes);
  st = q->GetInfo(&infoLen, m_infoBuf, m_marksOut);
  if (st < 0) {
    // The new translation is already in the editor, so the old information would describe another
    // text. It is replaced by an empty entry, which restoreAnalysis later reports as no
    // information.
    host_->StoreSentenceInfo(s, 0, nullptr, nullptr, nullptr);
    ShowServerError(st, kMsgInfoError, static_cast<long>(s));
    return false;
  }
  host_->StoreSentenceInfo(s, std::clamp<long>(infoLen, 0, static_cast<long>(kInfoBytes)), m_infoBuf, m_marksIn,
                           m_marksOut);
  // Locked, so that a later run keeps the choice.
  edit.SetSentenceStatus(s, kStatusLockedOnly);
  host_->SetDocumentModified();
  active_ = s;
  if (edit.Layout()) {
    // The marked spans are byte positions in the replaced translation and would point at the wrong
    // words.
    edit.Layout()->ClearCorrespondence();
    edit.Layout()->ClearSelection();
  }
  edit.MoveCaret(s, p, d);
  edit.Redraw(1);
  return true;
}

void ViewCorrespondence::OnChangeTranslation() {
  textlib::WEdit* edit = host_->Editor();
  Quillsrv* q = host_->Server();
  if (!edit || !q) return;
  // OnWordCorrespondence returns early in several cases without touching m_corrWord, so -1 set
  // beforehand shows that no word was found this time.
  m_corrWord = -1;
  OnWordCorrespondence();
  if (!correspondenceShown() || m_corrWord < 0) return;
  std::uint32_t s = 0;
  int p = 0, d = 0;
  edit->GetCaret(&s, &p, &d);
  if (d != 0 && d != 1) return;
  std::vector<char> list(kEquivListBytes, 0);
  LONG count = 0, len = static_cast<LONG>(list.size());
  // The return value is the number of equivalents and is what the chooser gets; 0 means there is
  // nothing to choose from.
  const long st = q->GetWord(m_corrWord, &count, &len, list.data());
  if (st < 0) {
    ShowServerError(st, kMsgEquivListError);
    return;
  }
  if (st == 0) {
    beep();
    ShowStatusMessage(kMsgNoEquivChange);
    return;
  }
  // The list is what the server reported, bounded by the buffer.
  const std::size_t bytes = static_cast<std::size_t>(std::clamp<LONG>(len, 0, static_cast<LONG>(list.size())));
  const bool learn = learningAvailable(*q);
  WORD flags = 0;
  if (m_posIndex >= 0) flags |= dict::kEquivPosKnown;
  if (learn) flags |= dict::kEquivLearnAvail;
  short index = -1, learnBox = 0;
  const int result = openChooser(list.data(), bytes, st, learn ? 1 : 0, flags, &index, &learnBox);
  if (result == -2) return;
  if (result == dict::kEquivChosen) {
    // The learning switch goes first, because SetWord runs while the arguments of applyChoice are
    // evaluated and has to find it set.
    q->SetLearn(learnBox ? 1 : 0);
    applyChoice(*edit, s, p, d, kMsgChangeError, q->SetWord(m_corrWord, index));
  } else if (result == dict::kEquivUnlearn) {
    // The empty word removes everything learned, whereas the part-of-speech chooser removes it for
    // the selected word.
    removeLearning(*q, "");
  } else if (result == dict::kEquivRegister) {
    host_->PostViewCommand(kCmdRegister);
  } else {
    beep();
  }
}

void ViewCorrespondence::OnEquivPopup() {
  textlib::WEdit* edit = host_->Editor();
  Quillsrv* q = host_->Server();
  if (!edit || !q) return;
  m_corrWord = -1;
  OnWordCorrespondence();
  // A failed query leaves a negative count and ends here too. An early return can leave the count
  // of an earlier word, which is why m_corrWord is tested afterwards.
  if (m_posCount <= 1) {
    beep();
    ShowStatusMessage(kMsgNoPosChange);
    return;
  }
  if (!correspondenceShown() || m_corrWord < 0) return;
  std::uint32_t s = 0;
  int p = 0, d = 0;
  edit->GetCaret(&s, &p, &d);
  if (d != 0 && d != 1) return;
  LONG count = 0, len = kTextResultBytes;
  m_resultBuf[0] = '\0';
  const long st = q->GetHinShi(m_corrWord, &count, &len, m_resultBuf);
  if (st < 0) {
    ShowServerError(st, kMsgPosListError);
    return;
  }
  const std::size_t bytes = static_cast<std::size_t>(std::clamp<LONG>(len, 0, kTextResultBytes));
  const bool learn = learningAvailable(*q);
  WORD flags = dict::kEquivPosList;
  if (learn) flags |= dict::kEquivLearnAvail;
  short index = -1, learnBox = 0;
  // Taken before the chooser opens, so the word to unlearn is the one the list was made for.
  const std::string selected = EditorSelectedText(*edit);
  // The learn box starts unticked here, while the equivalents chooser starts it ticked when
  // learning is available.
  const int result = openChooser(m_resultBuf, bytes, st, 0, flags, &index, &learnBox);
  if (result == -2) return;
  if (result == dict::kEquivChosen) {
    q->SetLearn(learnBox ? 1 : 0);
    const long set = q->SetHinShi(m_corrWord, index);
    if (set == kErrRefused) {
      // The server changes no part of speech: say so rather than show an
      // argument error.
      beep();
      ShowStatusMessage(kMsgNoPosChange);
      return;
    }
    applyChoice(*edit, s, p, d, kMsgChangeError, set);
  } else if (result == dict::kEquivUnlearn) {
    removeLearning(*q, selected.c_str());
  } else {
    beep();
  }
}

}  // namespace editor
