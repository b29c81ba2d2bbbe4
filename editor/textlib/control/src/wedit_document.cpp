// The control's document side: its work store, sentence information kept in
// the work records, and emptying the document.
#include <algorithm>
#include <cstring>
#include <vector>

#include "common/error_codes.h"
#include "common/range_marks.h"
#include "textlib/control/wedit.h"
#include "textlib/control/painter.h"
#include "textlib/docfile.h"

namespace textlib {

namespace {
// Moves sentence data between the document and the control's work store, empties the document and
// writes it out as HTML. work_ is opened and closed here and lent to store_, through which the
// per-sentence records are written and read. A record has info bytes and a phrase part, which
// phrases_ turns to and from range marks. Its key is the paragraph number by which the export
// finds the markup in front of a sentence. store_ has to let go of the work store before that is
// closed.
constexpr unsigned kMsgWorkStoreFailed = 40014;
}  // namespace

void WEdit::OpenWorkStore() {
  EditServer* server = GetServer();
  if (!server) return;
  work_ = WorkStoreOpen(static_cast<std::uint32_t>(server->GetClientId()), true);
  if (!work_) messages_->Box(kMsgWorkStoreFailed, 0x30);
  // Handed over even when the open failed, so that store_ gets null and keeps no earlier pointer.
  store_.SetWorkStore(work_);
}

void WEdit::CloseWorkStore() {
  store_.SetWorkStore(nullptr);
  if (work_) WorkStoreClose(work_);
  work_ = nullptr;
}

// Returns 0 on success. When the update fails, an error code set in the work store goes before the
// one WorkUpdate returned.
int WEdit::StoreSentenceInfo(std::uint32_t s, long length, const std::uint8_t* info, const std::uint8_t* sourceMarks,
                             const std::uint8_t* translationMarks) {
  const int n = static_cast<int>(s);
  // Null info is accepted with length 0 only, which is how marks are stored without info bytes.
  if (s == 0 || n > store_.GetCount() || length < 0 || length > static_cast<long>(kDocBlockBuffer) ||
      (length > 0 && !info))
    return common::kErrBadArgument;
  std::vector<std::uint8_t> phrase(kDocBlockBuffer);
  std::uint32_t phraseLength = 0;
  if (translationMarks) {
    // The marks as sent were built from the sentence's spans; the table
    // holds them again before the returned marks are laid onto the
    // translation. Marks that do not match are left out.
    const common::RangeMarks sent = common::decodeRangeMarks(sourceMarks, sourceMarks ? common::kRangeMarksBytes : 0);
    const common::RangeMarks back = common::decodeRangeMarks(translationMarks, common::kRangeMarksBytes);
    // phrases_ holds one sentence at a time, so it is filled again only when it holds another one.
    if (phrases_.Sentence() != n && phrases_.CollectPhrases(n) < 0) phrases_.Reset();
    // Sent marks must agree in number with the spans: 3 marks against 2 spans leave phraseLength
    // at 0, and the info bytes are still written.
    if ((!sourceMarks || sent.count == phrases_.SpanCount()) && back.count > 0 &&
        phrases_.StoreTranslationMarks(n, 0, back, &phraseLength, phrase.data(), kDocBlockBuffer) <= 0)
      phraseLength = 0;
  }
  const int r = store_.WorkUpdate(n, info, static_cast<std::uint32_t>(length), phrase.data(), phraseLength);
  if (r < 0) return work_ && work_->error ? work_->error : r;
  if (layout_) ChangedFrom(s);
  return 0;
}

int WEdit::LoadSentenceInfo(std::uint32_t s, std::int16_t* kind, long* length, std::uint8_t* info,
                            std::uint8_t* sourceMarks, std::uint8_t* translationMarks) {
  const int n = static_cast<int>(s);
  if (length) *length = 0;
  if (s == 0 || n > store_.GetCount()) return common::kErrBadArgument;
  if (kind) *kind = store_.GetSentenceValue(n);
  std::vector<std::uint8_t> phrase(kDocBlockBuffer);
  std::int16_t key = 0;
  std::uint32_t infoLength = 0, phraseLength = 0;
  // A given info buffer must have room for kDocBlockBuffer bytes; a null one goes with a capacity
  // of 0.
  const int r = store_.WorkRead(n, &key, info, info ? kDocBlockBuffer : 0, &infoLength, phrase.data(), kDocBlockBuffer,
                                &phraseLength);
  if (r < 0) return work_ && work_->error ? work_->error : r;
  if (length) *length = static_cast<long>(infoLength);
  common::RangeMarks source, translation;
  // Phrase data that cannot be decoded is no error: both sides are emptied together and the call
  // still returns 0.
  if (phraseLength > 0 && phrases_.DecodeRangeMarks(n, phraseLength, phrase.data(), &source, &translation) < 0)
    source = translation = common::RangeMarks{};
  if (sourceMarks) common::encodeRangeMarks(source, sourceMarks, common::kRangeMarksBytes);
  if (translationMarks) common::encodeRangeMarks(translation, translationMarks, common::kRangeMarksBytes);
  return 0;
}

void WEdit::ResetContents(int mode) {
  anchor_ = CaretRecord{};
  dragMode_ = -1;
  store_.Reset();
  htmlFlag_ = 0;
  if (painter_) painter_->SetActiveSentence(0);
  // Only a store that was open is opened again; a control without one stays without.
  if (work_) {
    CloseWorkStore();
    OpenWorkStore();
  }
  phrases_.Reset();
  docModified_ = false;
  if (!layout_) return;
  layout_->ClearSelection();
  layout_->ClearCorrespondence();
  layout_->ResetWrapTable();
  layout_->ResetCaret();
  if (mode != 1) {
    // Outside mode 1 the emptied document gets one empty sentence, so that the caret has a line to
    // stand in.
    store_.InsertPair(0, nullptr, nullptr, nullptr, 0, 0);
    layout_->SetCaret(1, 2, 0);
  }
  layout_->FillRows(1, 1);
  Redraw(1);
}

int WEdit::SentenceParagraph(std::uint32_t s) {
  std::int16_t key = 0;
  if (store_.WorkRead(static_cast<int>(s), &key, nullptr, 0, nullptr, nullptr, 0, nullptr) <= 0) return kNoParagraph;
  return key;
}

std::string WEdit::TaggedText(std::uint32_t s, int side) {
  char buffer[kTaggedTextBuffer];
  GetText(s, buffer, side, 1);
  return buffer;
}

// With htmlFlag_ set, the kept head, paragraph markup and tail go around the sentences; without
// it, paragraph breaks and headings are made here. For paragraph numbers 4, 4, 5 the markup is
// fetched at the first and third sentence.
int WEdit::ExportHtml(const char* path, int side) {
  std::string out;
  TextBuf text{};
  auto append = [&](int got) {
    if (got == 2) out.append(text.data, text.length);
  };
  if (htmlFlag_ && work_) append(WorkStoreGetHead(work_, &text));
  int paragraph = kNoParagraph;
  for (int s = 1; s <= store_.GetCount(); ++s) {
    const auto n = static_cast<std::uint32_t>(s);
    const int p = SentenceParagraph(n);
    if (p != paragraph && p != kNoParagraph && work_) {
      const int got = WorkStoreGetParagraph(work_, p, &text);
      if (htmlFlag_) append(got);
      else if (got > 0) out += "\n<P>\n";
    }
    paragraph = p;
    if (!htmlFlag_ && LineKindOf(store_.GetSentenceValue(s)) == kLineKindHeading)
      out += "\n<h4>" + TaggedText(n, side) + "</h4>\n";
    else
      out += TaggedText(n, side) + "\n";
  }
  if (htmlFlag_ && work_) append(WorkStoreGetTail(work_, &text));
  // The same buffer served every fetch, so it is freed once, after the tail.
  TextBufFree(&text);
  return WriteExport(path, out, kMsgHtmlSaved, kMsgHtmlSaveFailed);
}

}  // namespace textlib
