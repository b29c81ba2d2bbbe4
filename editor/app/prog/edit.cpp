// The view's editor control: emptying it, text files cut into sentences,
// and the control's messages through the editor's message output.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "editor_app/messages.h"
#include "platform/fs.h"
#include "textlib/segment.h"
#include "textlib/sentence.h"
#include "vexa1je3.h"

namespace vexa {

namespace {
// A text file past this is refused before it is read.
constexpr std::uint64_t kTextFileLimit = 64u << 20;
constexpr int kSentenceLimit = 9999;
constexpr std::size_t kShapeBytes = 65536;

// The paragraph's lines joined and shaped into sentence text, as the file
// translator does it; the quote characters given leave the line starts.
int shapeParagraph(textlib::Paragraph* p, std::vector<char>& work, const char* quotes) {
  std::string text(p->text.data ? p->text.data : "");
  if (quotes) {
    std::vector<char> stripped(text.size() + 1);
    textlib::StripQuoteChars(text.c_str(), stripped.data(), quotes);
    text = stripped.data();
  }
  std::size_t n = std::min(text.size(), work.size() - 1);
  std::memcpy(work.data(), text.data(), n);
  work[n] = '\0';
  long length = 0;
  if (textlib::ShapeTranslatedText(work.data(), static_cast<long>(work.size()), &length) < 0) return -1;
  textlib::TextBufClear(&p->text);
  if (!textlib::TextBufAppend(&p->text, work.data(), static_cast<std::uint32_t>(std::strlen(work.data())))) return -1;
  p->sentencePos = nullptr;
  p->contState = 0;
  return 0;
}
}  // namespace

namespace {
// The control's view of the server client: the client id only.
class ServerForEdit : public textlib::EditServer {
 public:
  long GetClientId() override { return theApp.Server() ? theApp.Server()->GetClientId() : 0; }
};
ServerForEdit g_serverForEdit;
}  // namespace

textlib::EditServer* CBilingualEdit::GetServer() { return theApp.Server() ? &g_serverForEdit : nullptr; }

void CBilingualEdit::OnSentenceNumberClick(std::uint32_t) {
  if (view_->GetTranslateState() != 0) {
    MessageBeep(static_cast<UINT>(-1));
    return;
  }
  view_->OnTranslateSentence();
}

void CBilingualEdit::ResetContents() {
  textlib::SentenceStore& store = WEdit::Store();
  while (store.GetCount() > 1) store.DeleteSentence(store.GetCount());
  if (store.GetCount() == 0) {
    textlib::LineString empty("");
    store.InsertPair(0, &empty, &empty, nullptr, 0, 0);
  }
  SetText(1, "", 0);
  SetText(1, "", 1);
  store.SetSentenceStatus(1, 0);
  store.SetSentenceValue(1, 0);
  ClearDocumentModified();
  store.ClearModified();
  SetHtmlFlagValue(0);
  MoveCaret(1, 0, 0);
  if (Layout()) Layout()->RefillFrom(1);
}

int CBilingualEdit::ImportTextFile(const char* path, std::uint32_t after) {
  std::string why;
  auto bytes = plat::readFileWithin(path ? path : "", kTextFileLimit, &why);
  if (!bytes) return -3;
  return ImportText(*bytes, after);
}

int CBilingualEdit::ImportText(const std::string& bytes, std::uint32_t after) {
  textlib::SegmentOptions options;
  textlib::SegmentOptionsInit(&options);
  options.detect = 1;  // the encoding and HTML recognised by content
  textlib::Segmenter* seg = textlib::SegmenterNew(&options);
  textlib::Paragraph* p = seg ? textlib::ParagraphNew(seg) : nullptr;
  if (!p) {
    if (seg) textlib::SegmenterFree(seg);
    return -1;
  }
  // An empty document is replaced rather than added to.
  textlib::SentenceStore& store = WEdit::Store();
  bool replaceFirst = store.GetCount() == 1 && GetLineLength(1, 0) == 0 && GetLineLength(1, 1) == 0;
  std::uint32_t at = after;
  int inserted = 0, status = 0;
  char sentence[textlib::kSentenceBuf + 8];
  std::vector<char> work(kShapeBytes);
  auto drain = [&] {
    while (status == 0 && textlib::SegmentNextParagraph(seg, p)) {
      if (shapeParagraph(p, work, StrippedQuoteChars()) < 0) continue;
      textlib::SentenceInfo info;
      while (status == 0 && textlib::SegmentNextSentence(p, sentence, textlib::kSentenceBuf, &info)) {
        // The paragraph's line end stays with the segmenter, not the sentence.
        std::size_t len = std::strlen(sentence);
        while (len && (sentence[len - 1] == '\n' || sentence[len - 1] == '\r')) sentence[--len] = '\0';
        if (!sentence[0]) continue;
        if (store.GetCount() >= kSentenceLimit && !replaceFirst) {
          status = -101;
          break;
        }
        int r;
        if (replaceFirst) {
          r = SetText(1, sentence, 0);
          replaceFirst = false;
          at = 1;
        } else {
          r = InsertSentence(at, sentence, "");
          ++at;
        }
        if (r < 0) {
          status = r;
          break;
        }
        ++inserted;
      }
    }
  };
  constexpr std::size_t kChunk = 32768;
  // One repaint at the end, not one for each sentence inserted.
  WEdit::BeginUpdate();
  for (std::size_t pos = 0; pos < bytes.size() && status == 0; pos += kChunk) {
    const std::size_t n = std::min(kChunk, bytes.size() - pos);
    if (textlib::SegmentFeed(seg, bytes.data() + pos, static_cast<std::uint32_t>(n)) < 0) break;
    drain();
  }
  textlib::SegmentFeed(seg, nullptr, 0);
  drain();
  // A document made from a whole file takes the file's kind.
  if (after == 0 && inserted > 0 && store.GetCount() == inserted) SetHtmlFlagValue(textlib::SegmentIsHtml(seg));
  textlib::ParagraphFree(p);
  textlib::SegmenterFree(seg);
  if (Layout()) Layout()->RefillFrom(1);
  WEdit::EndUpdate();
  if (status == -101) editor::MessageBoxWarning(textlib::kMsgTooManySentences);
  return status < 0 && inserted == 0 ? status : inserted;
}

std::string CBilingualEdit::TranslationText() {
  std::string out;
  std::vector<char> line(2100);
  for (int s = 1; s <= GetSentenceCount(); ++s) {
    GetText(static_cast<std::uint32_t>(s), line.data(), 1);
    out += line.data();
    out += '\n';
  }
  return out;
}

void CBilingualEdit::ShowStatus(unsigned id, long value) { editor::ShowStatusMessage(id, value); }
void CBilingualEdit::ShowWarning(unsigned id) { editor::MessageBoxWarning(id); }
void CBilingualEdit::ShowError(long code, unsigned fallbackId) {
  short severity = 0;
  if (std::uint16_t id = editor::ErrorCodeToMessageId(code, &severity)) editor::ShowErrorMessage(id, severity);
  else editor::MessageBoxWarning(fallbackId, code);
}

void CBilingualEdit::Beep() { MessageBeep(static_cast<UINT>(-1)); }

}  // namespace vexa
