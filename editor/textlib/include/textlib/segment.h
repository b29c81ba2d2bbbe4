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
  std::uint8_t detect;
};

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

int SegmentFeed(Segmenter* s, const char* chunk, std::uint32_t length);
int SegmentNextParagraph(Segmenter* s, Paragraph* p);
int StripQuoteChars(const char* text, char* out, const char* quotes);
int SegmentNextSentence(Paragraph* p, char* buffer, int size, SentenceInfo* info);
int SegmentIsHtml(const Segmenter* s);

// Cleans more of the waiting input into the output when it has room; 1 when
// the output grew.
int SegmentRefill(Segmenter* s);

// Internal steps, open for tests.
void SegmentCleanControls(const char* src, std::uint32_t n, TextBuf* out);
int MeasureIndent(const char* line, int tabWidth, bool continuation, const char** start, const char** lastNonBlank);

}  // namespace textlib
