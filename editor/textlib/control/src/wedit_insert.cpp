// Text into the control: plain text cut into sentences by the segmenter,
// text files that may be HTML (their markup kept in the work store, their
// inline tags as phrases), bilingual text and line lists.
//
// Every insertion shares one frame: the input is tested before anything
// changes, an empty sentence at the insertion point is replaced, the work
// runs under the wait cursor and the update lock, and the inserted range
// becomes the undo step.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "textlib/control/wedit.h"
#include "textlib/docfile.h"
#include "textlib/encoding.h"
#include "textlib/htmlblock.h"
#include "textlib/segment.h"
#include "textlib/sjis.h"

namespace textlib {

namespace {

constexpr unsigned kMsgReadFailed = 40000;
constexpr unsigned kMsgOpenFailed = 40001;
constexpr unsigned kMsgUnknownFormat = 40002;
constexpr unsigned kMsgReadCancelled = 40003;
constexpr unsigned kMsgNothingInserted = 40013;
constexpr unsigned kMsgNotText = 40015;
constexpr unsigned kMsgReadTooManySentences = 40017;
constexpr unsigned kMsgInserted = 40008;

constexpr std::size_t kTestBytes = 4000;    // what a file's first test reads
constexpr std::uint32_t kFeedBytes = 32000;  // a buffer is fed in pieces of this
constexpr long kShapeRoom = 65536;
constexpr std::size_t kFileLineMax = 1027;
constexpr int kSentenceLimit = 9999;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

struct SegmenterDeleter {
  void operator()(Segmenter* s) const { SegmenterFree(s); }
};
struct ParagraphDeleter {
  void operator()(Paragraph* p) const { ParagraphFree(p); }
};

bool IsTextChunk(const char* data, std::size_t n) { return n == 0 || IsTextBuffer(data, static_cast<std::uint32_t>(n)); }

// Lines of a buffer (CR, LF or CR LF ends one; a last line without an end
// counts) or of a file (up to 1027 bytes a line), without their line end. A
// UTF-8 file's lines come as Shift-JIS.
class LineReader {
 public:
  LineReader(const char* data, std::size_t length, std::FILE* file, bool utf8 = false)
      : data_(data), length_(length), file_(file), utf8_(utf8) {}
  bool Next(std::string* line) {
    line->clear();
    if (file_) {
      char buf[kFileLineMax + 2];
      if (!std::fgets(buf, sizeof buf, file_)) return false;
      if (utf8_) {
        utf8Text_.Convert(buf, std::strlen(buf), std::feof(file_) != 0, line);
      } else {
        *line = buf;
      }
      while (!line->empty() && (line->back() == '\n' || line->back() == '\r')) line->pop_back();
      return true;
    }
    if (pos_ >= length_) return false;
    std::size_t end = pos_;
    while (end < length_ && data_[end] != '\r' && data_[end] != '\n' && data_[end] != '\0') ++end;
    line->assign(data_ + pos_, end - pos_);
    if (end < length_ && data_[end] == '\r' && end + 1 < length_ && data_[end + 1] == '\n') ++end;
    pos_ = end + 1;
    return true;
  }

 private:
  const char* data_;
  std::size_t length_;
  std::FILE* file_;
  bool utf8_;
  Utf8ToSjis utf8Text_;
  std::size_t pos_ = 0;
};

}  // namespace

int HasMarkupTags(const char* text) {
  if (!text) return 0;
  const auto* u = reinterpret_cast<const unsigned char*>(text);
  bool open = false, pair = false;
  for (std::size_t i = 0; u[i] && i < 32768; ++i) {
    if (IsSjisLeadByte(u[i]) && u[i + 1]) {
      ++i;
      continue;
    }
    if (u[i] == '<' && u[i + 1] == '$') return 2;
    if (u[i] == '<') open = true;
    else if (u[i] == '>' && open) pair = true;
  }
  return pair ? 1 : 0;
}

// What one insertion carries from its frame to its body and back.
struct WEdit::InsertRun {
  const char* data = nullptr;
  std::size_t length = 0;
  std::FILE* file = nullptr;       // a file's data, rewound after its test
  bool utf8 = false;               // the file is UTF-8: read as Shift-JIS
  std::uint32_t at = 0;            // insert after this sentence
  int inserted = 0;
  unsigned failure = 0;            // the warning that ended the insertion
  bool cancelled = false;
  bool buffer() const { return file == nullptr; }
  unsigned LimitMessage() const { return buffer() ? kMsgPasteTooManySentences : kMsgReadTooManySentences; }
};

int WEdit::RunInsertion(int length, const char* data, std::uint32_t after, unsigned openFailId,
                        const std::function<void(InsertRun&)>& body) {
  InsertRun run;
  FilePtr file;
  if (length > 0) {
    if (!data) return 0;
    run.data = data;
    run.length = static_cast<std::size_t>(length);
  } else {
    file.reset(data && *data ? std::fopen(data, "rb") : nullptr);
    run.file = file.get();
  }
  // The input is tested before the document changes.
  unsigned refused = 0;
  if (length <= 0 && !file) {
    refused = openFailId;
  } else if (run.file) {
    std::vector<char> head(kTestBytes);
    const std::size_t n = std::fread(head.data(), 1, head.size(), run.file);
    if (n == 0) refused = kMsgNothingInserted;
    else if (!IsTextChunk(head.data(), n)) refused = kMsgNotText;
    run.utf8 = IsUtf8Start(head.data(), n, n == head.size());
    std::rewind(run.file);
  } else if (!IsTextChunk(run.data, run.length)) {
    refused = kMsgNotText;
  }
  if (refused) {
    messages_->Beep();
    messages_->Box(refused, 0x30);
    return 0;
  }
  // The selection goes (its text stays: the new text does not replace it).
  if (layout_) {
    layout_->ClearSelection();
    layout_->ClearCorrespondence();
  }
  store_.ClearUndoState(0);
  // An empty sentence where the text goes is replaced by it.
  const bool onlyEmpty = IsEmpty();
  bool placeholder = false;
  run.at = std::min<std::uint32_t>(after, static_cast<std::uint32_t>(store_.GetCount()));
  if (run.at == 0) {
    htmlFlag_ = 0;
    if (onlyEmpty && store_.GetCount() == 1) store_.DeleteSentence(1);
  } else if (GetLineLength(run.at, 0) < 1 && GetLineLength(run.at, 1) < 1) {
    store_.DeleteSentence(static_cast<int>(run.at));
    --run.at;
    placeholder = true;
  }
  store_.ClearUndoState(0);
  const std::uint32_t first = run.at + 1;
  messages_->WaitCursor(true);
  BeginUpdate();
  body(run);
  store_.CommitLine();
  if (store_.GetCount() == 0) store_.InsertPair(0, nullptr, nullptr, nullptr, 0, 0);
  if (layout_) {
    layout_->ResetWrapTable();
    layout_->SetCaret(std::min<std::uint32_t>(first, static_cast<std::uint32_t>(store_.GetCount())), 2, 0);
    layout_->FillRows(std::clamp<std::uint32_t>(layout_->GetRowSentence(1), 1,
                                                static_cast<std::uint32_t>(store_.GetCount())),
                      1);
  }
  EndUpdate();
  messages_->WaitCursor(false);
  if (layout_) EnsureCaretVisible();
  if (run.cancelled) {
    messages_->Status(kMsgReadCancelled);
  } else if (run.inserted == 0) {
    messages_->Status(kMsgNothingInserted);
  } else {
    messages_->Status(kMsgInserted, {run.inserted});
  }
  if (run.inserted > 0) {
    SetModified(0);
    SelectionRecord range;
    range.state = static_cast<std::uint16_t>(kSelSentences | (placeholder ? kSelPlaceholder : 0));
    range.start = SelectionPoint{first, 0, 0};
    range.end = SelectionPoint{run.at, 0, 0};
    store_.SetInsertedRange(range);
    // Text that filled an empty document leaves nothing to undo.
    if (onlyEmpty) store_.ClearUndoState(0);
  }
  if (run.failure) {
    messages_->Beep();
    messages_->Box(run.failure, 0x30);
  }
  return run.inserted;
}

bool WEdit::InsertImported(InsertRun& run, LineString& source, LineString& translation, const SentenceItem& item,
                           std::int16_t key, std::int16_t tagList) {
  if (run.at >= static_cast<std::uint32_t>(kSentenceLimit) || store_.GetCount() >= kSentenceLimit) {
    run.failure = run.LimitMessage();
    return false;
  }
  const int r = store_.InsertPair(static_cast<int>(run.at), &source, &translation, &item, key, tagList);
  if (r < 0) {
    run.failure = r == kErrTooManySentences ? run.LimitMessage() : kMsgReadFailed;
    return false;
  }
  ++run.at;
  ++run.inserted;
  return true;
}

int WEdit::SetQuoteChars(int strip, const char* chars) {
  stripQuotes_ = strip != 0;
  quoteChars_ = chars ? std::string(chars).substr(0, 31) : ">|";
  return 0;
}

// ---- segmented text ------------------------------------------------------------

bool WEdit::InsertParagraphs(InsertRun& run, Segmenter* seg, Paragraph* p, bool html) {
  char sentence[kSentenceBuf + 8];
  std::vector<char> work(kShapeRoom);
  while (html ? HtmlReadBlock(seg, p) : SegmentNextParagraph(seg, p)) {
    // The paragraph's own text (an HTML block: the markup before it) goes to
    // the work store's pool and gives the sentences their paragraph number.
    std::int16_t key = -1;
    if (work_) {
      const TextBuf* own = SegmentIsHtml(seg) ? &p->markup : &p->text;
      key = static_cast<std::int16_t>(WorkStoreAddParagraph(work_, own));
    }
    if (SegmentIsHtml(seg)) TextBufClear(&p->markup);
    std::string text = p->text.data ? std::string(p->text.data, p->text.length) : std::string();
    if (stripQuotes_ && !quoteChars_.empty()) {
      std::vector<char> stripped(text.size() + 1);
      StripQuoteChars(text.c_str(), stripped.data(), quoteChars_.c_str());
      text = stripped.data();
    }
    if (ShapeParagraph(p, text.c_str(), work.data(), kShapeRoom) < 0) {
      run.failure = kMsgReadFailed;
      return false;
    }
    SentenceInfo info;
    while (SegmentNextSentence(p, sentence, kSentenceBuf, &info)) {
      std::size_t n = std::strlen(sentence);
      if (n && sentence[n - 1] == '\n') sentence[--n] = '\0';
      const bool untranslated = (info.kind & 0xF) == kLineKindUntranslated;
      LineString source, translation;
      std::int16_t tagList = 0;
      // Inline tags of a file leave the text as numbered phrases; when the
      // table cannot take them they stay in the text.
      const int list = html ? phrases_.ParseTaggedText(sentence, &source) : 0;
      if (list > 0) tagList = static_cast<std::int16_t>(list);
      if (list < 0 || !html) source.Assign(sentence);
      SentenceItem item;
      if (untranslated) {
        translation.Assign(std::string(source.ToSjis()).c_str());
        item.status = kStatusLocked;
      } else if (tagList) {
        item.status = kStatusChanged;
      }
      if (!InsertImported(run, source, translation, item, key, tagList)) return false;
      if (untranslated && tagList) {
        // Its tags are kept in the work record: the sentence is not translated.
        std::vector<std::uint8_t> phrase(kDocBlockBuffer);
        std::uint32_t length = 0;
        if (phrases_.CollectPhraseData(static_cast<int>(run.at), &length, phrase.data(), kDocBlockBuffer) >= 0)
          store_.WorkUpdate(static_cast<int>(run.at), nullptr, 0, phrase.data(), length);
      }
      store_.CommitLine();
    }
  }
  return true;
}

int WEdit::InsertSegmented(int length, const char* data, std::uint32_t after, bool file, unsigned openFailId) {
  return RunInsertion(length, data, after, openFailId, [&](InsertRun& run) {
    SegmentOptions options;
    SegmentOptionsInit(&options);
    // A text file's encoding is found like a text-or-HTML file's; its
    // markup stays text.
    options.detect = file ? 1 : run.file ? 2 : 0;
    std::unique_ptr<Segmenter, SegmenterDeleter> seg(SegmenterNew(&options));
    std::unique_ptr<Paragraph, ParagraphDeleter> p(seg ? ParagraphNew(seg.get()) : nullptr);
    if (!p) {
      run.failure = kMsgReadFailed;
      return;
    }
    if (file) HtmlReaderSetOptions(seg.get(), kHtmlOutsideText | kHtmlProtectEach, nullptr);
    bool going = true;
    auto feed = [&](const char* chunk, std::size_t n) {
      if (SegmentFeed(seg.get(), chunk, static_cast<std::uint32_t>(n)) < 0) {
        run.failure = kMsgReadFailed;
        going = false;
        return;
      }
      going = InsertParagraphs(run, seg.get(), p.get(), file);
    };
    if (run.file) {
      std::vector<char> chunk(kTestBytes);
      // A UTF-8 file's pieces go on as Shift-JIS.
      Utf8ToSjis utf8Text;
      std::string sjis;
      auto take = [&](const char* bytes, std::size_t length, bool last) {
        if (!run.utf8) return feed(bytes, length);
        sjis.clear();
        utf8Text.Convert(bytes, length, last, &sjis);
        if (!sjis.empty()) feed(sjis.data(), sjis.size());
      };
      std::size_t n;
      while (going && (n = std::fread(chunk.data(), 1, chunk.size(), run.file)) > 0) {
        if (!IsTextChunk(chunk.data(), n)) {
          run.failure = kMsgNotText;
          going = false;
          break;
        }
        take(chunk.data(), n, false);
      }
      // A character the file cut short at its end.
      if (going && run.utf8) take(nullptr, 0, true);
    } else {
      for (std::size_t pos = 0; going && pos < run.length; pos += kFeedBytes)
        feed(run.data + pos, std::min<std::size_t>(kFeedBytes, run.length - pos));
    }
    if (going) feed(nullptr, 0);
    if (file) {
      htmlFlag_ = SegmentIsHtml(seg.get()) ? 1 : htmlFlag_;
      // The markup after the last block is the document's tail.
      if (htmlFlag_ && work_ && p->markup.length) WorkStoreSetTail(work_, &p->markup);
    }
  });
}

int WEdit::InsertText(int length, const char* data, std::uint32_t after, int) {
  return InsertSegmented(length, data, after, false, kMsgReadFailed);
}

int WEdit::InsertTextFile(const char* path, std::uint32_t after) {
  return InsertSegmented(0, path, after, true, kMsgReadFailed);
}

// ---- bilingual text and lines ----------------------------------------------------

int WEdit::InsertBilingualText(int length, const char* data, std::uint32_t after, int format) {
  return RunInsertion(length, data, after, kMsgOpenFailed, [&](InsertRun& run) {
    LineReader reader(run.data, run.length, run.file, run.utf8);
    std::string held;
    bool holding = reader.Next(&held);   // the first line decides the format
    if (!holding) return;
    enum { kAlternate, kMarked, kSeparated } kind = kAlternate;
    if (format != 2 && held.compare(0, 1, "#") == 0) {
      kind = kMarked;
      holding = false;
    } else if (format != 2 && held.compare(0, 1, "-") == 0) {
      kind = kSeparated;
    } else if (format != 2) {
      // Asked without the wait cursor; the update lock stays, so that no
      // repaint fills the document emptied for the insertion.
      messages_->WaitCursor(false);
      const int answer = messages_->Box(kMsgUnknownFormat, kBoxYesNoQuestion);
      messages_->WaitCursor(true);
      if (answer != kBoxYes) {
        run.cancelled = true;
        return;
      }
    }
    auto next = [&](std::string* line) {
      if (holding) {
        *line = held;
        holding = false;
        return true;
      }
      return reader.Next(line);
    };
    // The next text line: in the marked format the line after a mark.
    auto text = [&](std::string* line) {
      if (kind != kMarked) return next(line);
      while (next(line))
        if (line->compare(0, 2, "#L") == 0 || line->compare(0, 2, "#R") == 0) return next(line);
      return false;
    };
    std::string source, translation;
    for (;;) {
      if (kind == kSeparated) {
        bool found = false;
        while (!found && next(&source)) found = source.compare(0, 2, "--") == 0;
        if (!found) break;
      }
      if (!text(&source)) break;
      LineString src(source.c_str()), empty("");
      if (!InsertImported(run, src, empty, SentenceItem{}, -1, 0)) return;
      if (!text(&translation)) translation.clear();
      const int s = static_cast<int>(run.at);
      LineString trn(translation.c_str());
      if (store_.ReplaceLine(s, trn, 1, 0) < 0) {
        run.failure = run.LimitMessage();
        return;
      }
      const bool translated = !translation.empty();
      bool lock = translated;
      if (kind == kMarked) {
        lock = format == 1 && translated;
      } else if (kind == kSeparated && format != 1) {
        lock = format == 0 && HasMarkupTags(translation.c_str()) == 0 &&
               (translated || (!source.empty() && HasMarkupTags(source.c_str()) == 0));
      }
      store_.SetSentenceStatus(s, static_cast<std::uint16_t>(lock ? kStatusLocked : 0));
    }
  });
}

int WEdit::InsertLines(int length, const char* data, std::uint32_t after, int side) {
  return RunInsertion(length, data, after, kMsgOpenFailed, [&](InsertRun& run) {
    LineReader lines(run.data, run.length, run.file, run.utf8);
    std::string line;
    while (lines.Next(&line)) {
      LineString text(line.c_str()), empty("");
      if (!InsertImported(run, side == 0 ? text : empty, side == 0 ? empty : text, SentenceItem{}, -1, 0)) return;
    }
  });
}

}  // namespace textlib
