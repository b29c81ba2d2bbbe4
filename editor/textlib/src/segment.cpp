/*
 * Turns text that arrives in chunks into paragraphs and then into sentence-sized pieces.
 * SegmentFeed collects raw bytes in input, settles the encoding and the HTML question once, and
 * moves cleaned Shift-JIS text to output. SegmentNextParagraph reads lines from output, refilling
 * it from input, and gathers them until a blank line, the size limit or the end of the text.
 * SegmentNextSentence then walks the paragraph's text, taking two code characters at each line
 * start. A caller feeds a chunk, reads paragraphs until 0 comes back, and feeds again; a null
 * chunk ends the input.
 */
#include "textlib/segment.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "platform/sjis.h"
#include "textlib/encoding.h"
#include "textlib/sentence.h"
#include "textlib/sjis.h"

namespace textlib {
namespace {
using U8 = unsigned char;

bool IsCSpace(U8 c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

// Bytes of the input that can be cleaned now: up to the last white space
// (all of it after the last chunk), held short of a line end whose partner
// byte may still come, and never more than room.
std::uint32_t UsableLength(const Segmenter* s, std::uint32_t room, bool needSpace) {
  const auto* p = reinterpret_cast<const U8*>(s->input.data);
  std::uint32_t n = s->input.length;
  if (!p || n == 0) return 0;
  if (!s->lastChunk) {
    std::uint32_t u = n;
    while (u > 0 && !IsCSpace(p[u - 1])) --u;
    if (u == 0) {
      // With needSpace, a short run without white space waits, as its last word may go on in the
      // next chunk.
      if (needSpace && n < kSegOutputLimit / 2) return 0;
      u = n;
    }
    if (u == n && (p[u - 1] == '\r' || p[u - 1] == '\n')) {
      // A line end at the very end may be the first half of CR LF or LF CR:
      // it waits for the next chunk unless it already has its partner.
      std::uint32_t run = u;
      while (run > 0 && (p[run - 1] == '\r' || p[run - 1] == '\n')) --run;
      std::uint32_t i = run;
      bool lastSingle = false;
      while (i < u) {
        // Two different line-end bytes form a pair. In CR LF CR the first two pair up and the last
        // CR waits.
        if (i + 1 < u && p[i + 1] != p[i]) { i += 2; lastSingle = false; }
        else { i += 1; lastSingle = true; }
      }
      if (lastSingle) --u;
    }
    n = u;
  }
  if (n > room) {
    // Cut inside a run that has no white space: keep double-byte characters
    // and JIS escapes whole.
    std::uint32_t i = 0, cut = 0;
    while (i < room) {
      cut = i;
      U8 c = p[i];
      std::uint32_t step = 1;
      // An ESC and the three bytes after it are kept together.
      if (c == 0x1B) step = 4;
      else if (s->encoding == kEncEuc && c >= 0x8E) step = 2;
      else if (c >= 0x80 && IsSjisLeadByte(c)) step = 2;
      if (i + step > room) break;
      i += step;
      cut = i;
    }
    // Cuts after the last whole character: with room 5 and two-byte characters, 4 bytes are taken.
    // If not even one fits, the full room is used, so the input still moves on.
    n = cut ? cut : room;
  }
  return n;
}
}  // namespace

void SegmentOptionsInit(SegmentOptions* o) {
  std::memset(o, 0, sizeof *o);
  std::strcpy(o->sentenceEnds, "。！？．；：");
  std::strcpy(o->bullets, "＊＠＃＋－＝・☆★○●◎◇◆□■※");
  o->tabWidth = 8;
  o->secondWidth = 40;
  o->widenAscii = 0;
  o->widenKana = 1;
  o->level = 3;
  // 0 takes the bytes as Shift-JIS. Any other value detects the encoding, and only 1 also tests
  // for HTML.
  o->detect = 0;
  o->inputLimit = kSegInputLimit;
}

Segmenter* SegmenterNew(const SegmentOptions* o) {
  auto* s = new (std::nothrow) Segmenter();
  if (!s) return nullptr;
  // Keeps the pointer, not a copy, so the options must outlive the segmenter, and later changes to
  // them take effect.
  s->options = o;
  return s;
}

int SegmenterReset(Segmenter* s) {
  const SegmentOptions* o = s->options;
  // The buffers are freed before the assignment below replaces the structure that points to them.
  TextBufFree(&s->input);
  TextBufFree(&s->output);
  *s = Segmenter();
  s->options = o;
  return 0;
}

int SegmenterFree(Segmenter* s) {
  if (!s) return 0;
  TextBufFree(&s->input);
  TextBufFree(&s->output);
  delete s;
  return 0;
}

Paragraph* ParagraphNew(Segmenter* s) {
  auto* p = new (std::nothrow) Paragraph();
  if (p) p->seg = s;
  return p;
}

int ParagraphReset(Paragraph* p) {
  Segmenter* s = p->seg;
  TextBufFree(&p->text);
  TextBufFree(&p->markup);
  *p = Paragraph();
  p->seg = s;
  return 0;
}

int ParagraphFree(Paragraph* p) {
  if (!p) return 0;
  TextBufFree(&p->text);
  TextBufFree(&p->markup);
  delete p;
  return 0;
}

// Makes every kind of line end a single '\n': CR LF and LF CR count once, CR CR twice, and VT and
// FF become line ends too. ESC is kept because the encoding conversion still needs it. Other
// control bytes, NUL among them, are dropped.
void SegmentCleanControls(const char* src, std::uint32_t n, TextBuf* out) {
  const auto* p = reinterpret_cast<const U8*>(src);
  for (std::uint32_t i = 0; i < n; ++i) {
    U8 c = p[i];
    if (c == '\r' || c == '\n') {
      if (i + 1 < n && (p[i + 1] == '\r' || p[i + 1] == '\n') && p[i + 1] != c) ++i;
      TextBufAppendChar(out, '\n');
    } else if (c == 0x0B || c == 0x0C) {
      TextBufAppendChar(out, '\n');
    } else if (c == '\t' || c == 0x1B || (c >= 0x20 && c != 0x7F)) {
      TextBufAppendChar(out, static_cast<char>(c));
    }
  }
}

namespace {
void SegmentProcessChunk(Segmenter* s, bool needSpace = false) {
  if (s->output.length + 1 >= kSegOutputLimit) return;  // waits for the readers to drain
  std::uint32_t room = kSegOutputLimit - 1 - s->output.length;
  std::uint32_t n = UsableLength(s, room, needSpace);
  if (n == 0) return;
  TextBuf cleaned;
  SegmentCleanControls(s->input.data, n, &cleaned);
  if (cleaned.data) {
    // Conversion comes after cleaning and in place. The kanji mode belongs to the segmenter, so it
    // outlasts this chunk.
    if (s->encoding != kEncSjis)
      cleaned.length = static_cast<std::uint32_t>(
          ConvertJapaneseEncoding(s->kanjiMode, cleaned.data, s->encoding, cleaned.data, kEncSjis));
    TextBufAppend(&s->output, cleaned.data, cleaned.length);
  }
  TextBufFree(&cleaned);
  // Drops the raw length n, which can differ from what was appended after cleaning and conversion.
  TextBufDropFront(&s->input, n);
}
}  // namespace

int SegmentRefill(Segmenter* s) {
  if (!s->decided || s->input.length == 0) return 0;
  std::uint32_t before = s->output.length;
  // Between chunks a run without white space waits for the rest of its word
  // unless it is too long to wait.
  SegmentProcessChunk(s, !s->lastChunk);
  // Reports growth only, so the caller's retry loop stops when nothing more can be moved.
  return s->output.length > before ? 1 : 0;
}

namespace {
// Whether the first length bytes are HTML, tested on their Shift-JIS form:
// inside a JIS kanji run the two-byte codes are ASCII letters, and a '<'
// among them followed by letters would pass for a tag.
int IsHtmlStart(const char* bytes, std::uint32_t length, int encoding) {
  // Works on a copy with its own kanji mode, so the test leaves the input and the real
  // conversion's state alone.
  std::string head(bytes, length);
  head.resize(std::strlen(head.c_str()));  // the text ends at a NUL byte
  if (encoding != kEncSjis) {
    std::uint8_t kanjiMode = 0;
    ConvertJapaneseEncoding(kanjiMode, head.c_str(), encoding, head.data(), kEncSjis);
    head.resize(std::strlen(head.c_str()));
  }
  return IsHtmlText(head.c_str());
}
}  // namespace

// Returns 1 when text may be ready, 0 while detection waits for more bytes, and -1 once the input
// limit is passed.
int SegmentFeed(Segmenter* s, const char* chunk, std::uint32_t length) {
  const std::uint32_t limit = s->options ? s->options->inputLimit : 0;
  // Subtracting the capped total avoids both overflow and wrap-around. With limit 100 and 90 bytes
  // fed, a chunk of 11 is refused whole and treated as the end of input, as are all later chunks.
  // Limit 0 means no limit.
  if (chunk && (s->overLimit || (limit && length > limit - std::min<std::uint64_t>(s->fed, limit)))) {
    s->overLimit = 1;
    chunk = nullptr;
  }
  if (chunk) {
    TextBufAppend(&s->input, chunk, length);
    s->fed += length;
  } else {
    s->lastChunk = 1;
  }
  bool detect = s->options && s->options->detect;
  if (detect && !s->decided && s->input.length < 4000 && !s->lastChunk) return 0;
  if (!s->decided) {
    // Decided once and kept until SegmenterReset, so later chunks are read in the same encoding.
    s->decided = 1;
    if (detect && s->input.data) {
      std::uint32_t n = s->input.length < 4000 ? s->input.length : 4000;
      s->encoding = static_cast<std::uint8_t>(DetectJapaneseEncoding(s->input.data, n));
      s->isHtml = static_cast<std::uint8_t>(s->options->detect == 1 && IsHtmlStart(s->input.data, n, s->encoding));
    } else {
      s->encoding = kEncSjis;
      s->isHtml = 0;
    }
  }
  SegmentProcessChunk(s);
  // SegmentNextParagraph gives up at once while output has no data pointer, so one is made even
  // when nothing was moved yet.
  if (!s->output.data) TextBufReserve(&s->output, 1);
  return s->overLimit ? -1 : 1;
}

namespace {
// One line from the output buffer. *complete when its '\n' was read. A line
// still open at the end of the buffered text is left for the next chunk
// unless it fills the buffer or the input has ended.
int SegmentReadLine(Segmenter* s, char* buf, bool* complete) {
  *complete = false;
  if (!s->output.data || s->readPos >= s->output.length) return -1;
  const auto* p = reinterpret_cast<const U8*>(s->output.data);
  const std::uint32_t end = s->output.length;
  const bool widenAscii = s->options && s->options->widenAscii;
  const bool widenKana = !s->options || s->options->widenKana;
  std::uint32_t i = s->readPos;
  int o = 0;
  while (i < end) {
    U8 c = p[i];
    if (c == '\n') {
      *complete = true;
      ++i;
      break;
    }
    char wide[2];
    int need = 1, used = 1;
    const char* bytes = reinterpret_cast<const char*>(p + i);
    if (plat::isSjisLeadWide(c) && i + 1 < end && p[i + 1] >= 0x40) {
      need = used = 2;
    } else if (widenAscii && c >= 0x21 && c <= 0x7E && AsciiToFullWidth(c, wide)) {
      need = 2;
      bytes = wide;
    } else if (widenKana && c >= 0xA1 && c <= 0xDF) {
      // The next byte is offered as well, since a kana and a following sound mark can join into
      // one character; used then covers both.
      used = HalfKanaToFullWidth(c, i + 1 < end ? p[i + 1] : 0, wide);
      need = 2;
      bytes = wide;
    }
    // Stops before a character that would not fit whole, leaving a byte for the NUL.
    if (o + need > kSegLineBuf - 1) break;
    std::memcpy(buf + o, bytes, static_cast<std::size_t>(need));
    o += need;
    i += static_cast<std::uint32_t>(used);
  }
  // readPos is not moved here, so the same bytes are read again from the line's start when more
  // text has arrived.
  if (!*complete && i >= end && !s->lastChunk && o < kSegLineBuf - 2) return -1;
  buf[o] = 0;
  s->readPos = i;
  return o;
}
}  // namespace

// Returns the indent in columns, -1 for a blank line, or -2 for a continuation, whose leading
// blanks are part of the text.
int MeasureIndent(const char* line, int tabWidth, bool continuation, const char** start, const char** lastNonBlank) {
  const auto* p = reinterpret_cast<const U8*>(line);
  if (tabWidth <= 0) tabWidth = 8;
  int col = 0;
  std::size_t i = 0;
  if (!continuation) {
    for (;;) {
      if (p[i] == ' ') { col += 1; i += 1; }
      else if (p[i] == '\t') { col = (col / tabWidth + 1) * tabWidth; i += 1; }
      else if (p[i] == 0x81 && p[i + 1] == 0x40) { col += 2; i += 2; }
      else break;
    }
  }
  *start = line + i;
  *lastNonBlank = nullptr;
  std::size_t j = i;
  while (p[j]) {
    std::size_t w = (plat::isSjisLeadWide(p[j]) && p[j + 1]) ? 2 : 1;
    bool blank = (w == 1 && (p[j] == ' ' || p[j] == '\t')) || (w == 2 && p[j] == 0x81 && p[j + 1] == 0x40);
    // Points to the last byte of a two-byte character, so the text ends one past it.
    if (!blank) *lastNonBlank = line + j + w - 1;
    j += w;
  }
  if (continuation) return -2;
  if (!*lastNonBlank) return -1;
  return col;
}

// Returns 1 with a finished paragraph in p->text, or 0 when more input is needed or none is left.
// An unfinished paragraph stays in p with pending set, and the next call must get the same p to go
// on with it.
int SegmentNextParagraph(Segmenter* s, Paragraph* p) {
  if (!s->output.data) return 0;
  if (!p->pending) TextBufClear(&p->text);
  p->pending = 0;
  char line[kSegLineBuf + 1];
  const int tab = s->options ? s->options->tabWidth : 8;
  for (;;) {
    bool complete = false;
    int n = SegmentReadLine(s, line, &complete);
    if (n < 0) {
      TextBufDropFront(&s->output, s->readPos);
      // Reset together with the drop above, as the position counts from the front of the buffer.
      s->readPos = 0;
      // Input larger than the output's room is taken in steps.
      if (SegmentRefill(s)) continue;
      if (p->text.length == 0) return 0;
      if (s->lastChunk) {
        if (s->lastChunk && s->lineOpen) {
          TextBufAppendChar(&p->text, '\n');
          s->lineOpen = 0;
        }
        return 1;
      }
      p->pending = 1;
      return 0;
    }
    const char* start = nullptr;
    const char* last = nullptr;
    bool cont = s->lineOpen && p->text.length > 0;
    int ind = MeasureIndent(line, tab, cont, &start, &last);
    if (ind == -1) {
      // A blank piece of a line that goes on is not an empty line, so it must not end the
      // paragraph.
      if (!complete) continue;  // a piece of blanks of a cut line
      if (p->text.length > 0) {
        s->lineOpen = 0;
        return 1;
      }
      continue;
    }
    if (!cont) {
      // The indent becomes one character at the line start: 4 gives '4', and anything from 70 up
      // gives 'v'.
      int w = ind < 0 ? 0 : (ind > 70 ? 70 : ind);
      TextBufAppendChar(&p->text, static_cast<char>('0' + w));
    }
    if (complete) {
      // Trailing blanks are cut only when the line is complete; in a cut line they may stand
      // between two words.
      if (last) TextBufAppend(&p->text, start, static_cast<std::uint32_t>(last - start + 1));
      TextBufAppendChar(&p->text, '\n');
      s->lineOpen = 0;
    } else {
      TextBufAppend(&p->text, start, static_cast<std::uint32_t>(std::strlen(start)));
      s->lineOpen = 1;
    }
    // True as soon as the text reaches kSegParagraphLimit.
    if (p->text.length + 1000 > kSegParagraphLimit + 999) {
      if (s->lineOpen) {
        // The paragraph ends here; the rest of the line starts the next one.
        TextBufAppendChar(&p->text, '\n');
        s->lineOpen = 0;
      }
      return 1;
    }
  }
}

// Removes a quote mark found in the first word of each line, along with what precedes it in that
// word. With '|' as the quote character, "0AB|| text" becomes "0 text". The output is never longer
// than the text. Without quote characters it returns 0 and writes nothing.
int StripQuoteChars(const char* text, char* out, const char* quotes) {
  if (!quotes || !*quotes) return 0;
  const auto* p = reinterpret_cast<const U8*>(text);
  std::size_t i = 0, o = 0;
  while (p[i]) {
    // p + i is a line start: copy its indent character.
    out[o++] = static_cast<char>(p[i++]);
    if (p[i - 1] == '\n') continue;
    std::size_t j = i;
    while (p[j] && p[j] != '\n' && !IsCSpace(p[j])) {
      // Steps over double-byte characters whole, so a second byte cannot match a quote character.
      if (IsSjisLeadByte(p[j]) && p[j + 1] && p[j + 1] != '\n') { j += 2; continue; }
      if (std::strchr(quotes, p[j])) {
        U8 q = p[j];
        ++j;
        while (p[j] == q) ++j;
        i = j;
        break;
      }
      ++j;
    }
    while (p[i] && p[i] != '\n') out[o++] = static_cast<char>(p[i++]);
    if (p[i] == '\n') out[o++] = static_cast<char>(p[i++]);
  }
  out[o] = 0;
  return static_cast<int>(o);
}

// Copies the next piece to buffer and returns 1, or returns 0 at the end and resets the position.
// The position is a pointer into p->text, so the text must not change between calls.
int SegmentNextSentence(Paragraph* p, char* buffer, int size, SentenceInfo* info) {
  const char* pos = p->sentencePos ? p->sentencePos : p->text.data;
  if (!pos || !*pos || size < 2) {
    p->sentencePos = nullptr;
    p->contState = 0;
    return 0;
  }
  std::uint16_t kind = 0, status = 0;
  const bool lineStart = p->contState == 0;
  if (lineStart) {
    // Each line opens with two code characters. A missing one counts as a space, and the '\n' is
    // not consumed.
    char k = *pos && *pos != '\n' ? *pos++ : ' ';
    char f = *pos && *pos != '\n' ? *pos++ : ' ';
    switch (k) {
      case 'L': status |= 0x40; break;
      case 'T': status |= 0x20; break;
      case 'i': kind = 0xF; break;
      case 'l': kind = 0xF; status |= 0x40; break;
      case 't': kind = 0xF; status |= 0x20; break;
      default: break;
    }
    if (f == 'P') status |= 0x10;
    else if (f == 'S') status |= 0x80;
  } else {
    kind = p->contState == 2 ? 0xF : (p->contState == 3 ? 1 : 0);
  }
  while (*pos == ' ' || *pos == '\t') ++pos;
  // Worked out before markup changes kind, so text after split-off leading markup continues with
  // the line's own kind.
  const std::uint8_t contNext = kind == 0xF ? 2 : (kind == 1 ? 3 : 1);
  const char* nl = std::strchr(pos, '\n');
  std::size_t lineLen = nl ? static_cast<std::size_t>(nl - pos) + 1 : std::strlen(pos);
  std::size_t len = lineLen;
  std::uint8_t next = 0;
  if (lineStart) {
    std::int16_t mlen = 0;
    int r = LeadingMarkupLength(pos, &mlen);
    if (r == 1 && static_cast<std::size_t>(mlen) < lineLen) {
      len = static_cast<std::size_t>(mlen);
      next = contNext;
      kind |= 0xF;
    } else if (r == -1) {
      kind |= 0xF;
    }
  }
  const std::size_t room = static_cast<std::size_t>(size) - 1;
  if (len > room) {
    std::size_t cut = 0;
    const auto* u = reinterpret_cast<const U8*>(pos);
    while (cut < room) {
      // Keeps double-byte characters whole when a piece is cut to the buffer.
      std::size_t w = (IsSjisLeadByte(u[cut]) && cut + 1 < len) ? 2 : 1;
      if (cut + w > room) break;
      cut += w;
    }
    len = cut;
    next = contNext;
  }
  std::memcpy(buffer, pos, len);
  buffer[len] = 0;
  info->kind = kind;
  info->status = status;
  p->sentencePos = pos + len;
  p->contState = next;
  return 1;
}

int SegmentIsHtml(const Segmenter* s) { return s->isHtml; }

int ShapeParagraph(Paragraph* p, const char* text, char* work, long size) {
  if (size < 1) return kShapeNoMemory;
  // Text longer than the work area is cut to leave room for the NUL. The move below allows text
  // and work to overlap.
  const std::size_t n = std::min(std::strlen(text), static_cast<std::size_t>(size - 1));
  std::memmove(work, text, n);
  work[n] = '\0';
  long length = 0;
  if (ShapeTranslatedText(work, size, &length) < 0) return kShapeNoMemory;
  TextBufClear(&p->text);
  if (!TextBufAppend(&p->text, work, static_cast<std::uint32_t>(std::strlen(work)))) return kShapeNoMemory;
  // The old position pointed into the replaced text, so reading starts again at the first line.
  p->sentencePos = nullptr;
  p->contState = 0;
  return 0;
}

}  // namespace textlib
