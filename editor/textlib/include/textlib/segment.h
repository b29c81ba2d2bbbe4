// Text import: chunks of bytes are cleaned, converted to Shift-JIS, cut
// into paragraphs (with each line's indentation) and, once shaped, into
// sentences with their kind and line flags.
#pragma once
#include <cstdint>

#include "textlib/textbuf.h"

namespace textlib {

struct SegmentOptions {
  char sentenceEnds[256];
  char bullets[256];
  std::uint16_t tabWidth;
  std::uint16_t secondWidth;
  std::uint8_t widenAscii;
  std::uint8_t widenKana;
  std::uint8_t level;
  // What the first bytes decide: 0 nothing (Shift-JIS text), 1 the
  // encoding and whether it is HTML, 2 the encoding only (a text file).
  std::uint8_t detect;
  // Most bytes one import takes (0: no bound); see SegmentFeed.
  std::uint32_t inputLimit;
};

// The import's bound on one file's bytes, as SegmentOptionsInit sets it.
constexpr std::uint32_t kSegInputLimit = 256u << 20;

void SegmentOptionsInit(SegmentOptions* o);

// State of the HTML block reader, kept in the segmenter.
struct HtmlReaderState {
  const char* baseRef = nullptr;
  std::uint32_t readPos = 0;
  std::int16_t heldTag = -1;
  std::int16_t tagIndex = -1;
  std::uint8_t tagKind = 0;
  std::uint8_t tagClosing = 0;
  std::uint8_t charState = 0;
  std::uint8_t outsideText = 0;   // option 1
  std::uint8_t protectEach = 0;   // option 2
  std::uint8_t keepInline = 0;    // option 4
  std::uint8_t inHeading = 0;
  std::uint8_t spanOpen = 0;
  std::uint8_t rewrite = 0;       // 1 meta, 2 font
  std::uint8_t tagDest = 0;       // 0 markup, 1 block text, 255 discarded
  std::uint8_t textDest = 0;
  std::uint8_t metaCharsetSkip = 0;
};

struct Segmenter {
  TextBuf input;
  TextBuf output;
  const SegmentOptions* options = nullptr;
  HtmlReaderState html;
  std::uint32_t readPos = 0;
  std::uint8_t decided = 0;
  std::uint8_t encoding = 0;
  std::uint8_t lastChunk = 0;
  std::uint8_t isHtml = 0;
  std::uint8_t kanjiMode = 0;
  std::uint8_t lineOpen = 0;  // the last paragraph line goes on in the next read
  std::uint8_t overLimit = 0; // the input passed the options' bound and was ended there
  std::uint64_t fed = 0;      // bytes taken so far
};

struct Paragraph {
  Segmenter* seg = nullptr;
  TextBuf text;
  TextBuf markup;
  const char* sentencePos = nullptr;
  std::uint8_t contState = 0;
  std::uint8_t pending = 0;
};

struct SentenceInfo {
  std::uint16_t kind = 0;
  std::uint16_t status = 0;
};

constexpr std::uint32_t kSegOutputLimit = 48000;
constexpr std::uint32_t kSegParagraphLimit = 47000;
constexpr int kSegLineBuf = 1000;
constexpr int kSentenceBuf = 1024;

Segmenter* SegmenterNew(const SegmentOptions* o);
int SegmenterReset(Segmenter* s);
int SegmenterFree(Segmenter* s);
Paragraph* ParagraphNew(Segmenter* s);
int ParagraphReset(Paragraph* p);
int ParagraphFree(Paragraph* p);

// Takes the next chunk of the input (NULL: the input ends). 0 while the
// encoding is still being decided, 1 when there is output to read, -1 when
// the chunk would take the input past the options' bound: it is dropped, the
// input ends there (what came before it reads as usual), and the caller
// stops feeding and reports the refusal.
int SegmentFeed(Segmenter* s, const char* chunk, std::uint32_t length);
int SegmentNextParagraph(Segmenter* s, Paragraph* p);
int StripQuoteChars(const char* text, char* out, const char* quotes);
int SegmentNextSentence(Paragraph* p, char* buffer, int size, SentenceInfo* info);
int SegmentIsHtml(const Segmenter* s);
// Replaces the paragraph's text with text shaped into logical lines
// (ShapeTranslatedText in work, size bytes; text is cut to fit) and starts
// its sentences again. 0, or -1000 without memory.
int ShapeParagraph(Paragraph* p, const char* text, char* work, long size);

// Cleans more of the waiting input into the output when it has room; 1 when
// the output grew.
int SegmentRefill(Segmenter* s);

// Internal steps, open for tests.
void SegmentCleanControls(const char* src, std::uint32_t n, TextBuf* out);
int MeasureIndent(const char* line, int tabWidth, bool continuation, const char** start, const char** lastNonBlank);

}  // namespace textlib
