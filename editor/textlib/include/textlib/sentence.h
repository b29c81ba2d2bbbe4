// Sentence separation and translation-time shaping: paragraphs of physical
// lines become logical lines with a two-character header ([kind][flag]);
// HTML markup is taken out of a sentence before translation and put back
// into the translation afterwards.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace textlib {

// Character classes of Shift-JIS text.
int SjisCharClass(const char* position);

struct SeparatorWord {
  std::uint16_t offset = 0;  // into the pool
  bool breakAfter = false;
};

// Everything the shaper adapts or remembers between calls. The editors use
// one process-wide instance; the server keeps one per client or per call.
struct ShapeState {
  bool serverRevision = false;  // the server's earlier revision of the rules
  bool claimSwitch = false;     // the editor's "Super" switch
  bool claimMode = false;
  // Line statistics.
  long linesSeen = 10, averageLength = 70, totalLength = 700;
  long shortSeen = 5, averageShort = 20, totalShort = 100;
  // Separator words.
  int wordCount = 0;
  SeparatorWord words[20];
  char pool[1023] = {};
  // Indentation levels.
  int levelCount = 1;
  int levels[10] = {0};

  void ResetStatistics();
};

ShapeState& EditorShapeState();

constexpr int kShapeNoMemory = -1000;

// Shapes the NUL-terminated paragraph in place (at most size bytes with its
// NUL). 0; 1 when the output was cut; -1000 without working memory.
int ShapeTranslatedText(char* text, long size, long* length);
int ShapeTranslatedText(ShapeState& st, char* text, long size, long* length);

int ClassifyLine(ShapeState& st, int level, const char* line);
int MeasureLineHeadToken(const ShapeState& st, const char* text, int* bullet);
int MeasureRuleRun(const char* text);
int MeasureSymbolRun(const char* text);
int RuleLineLength(const char* text);
// word is the text before the blank after a full stop; the following word
// is read after word + length.
int IsSentenceEndAfterPeriod(const char* word, int length);
int IsSentenceEndAfterPeriodServer(const char* word, int length);
void DetectClaimIntro(ShapeState& st, const char* line);
// Splits a finished line (header, text, '\n') at the separator words.
std::string SplitAtSeparatorWords(const ShapeState& st, const std::string& line, std::size_t limit);
void StripProtectMarkers(std::string& line);
int StripProtectMarkersCopy(const char* text, char* out);

// Markup of one sentence.
struct SentenceTagEntry {
  std::int16_t start = 0;
  std::int16_t end = 0;  // inclusive
  std::int16_t textOffset = 0;
  std::int16_t reserved = 0;
};

struct SentenceTagTable {
  static constexpr int kMaxEntries = 31;
  static constexpr int kPoolSize = 1024;
  SentenceTagEntry entries[kMaxEntries];
  char pool[kPoolSize] = {};
  std::int16_t count = 0;
  std::int16_t poolUsed = 0;
};

int TagTableInsert(SentenceTagTable* t, int start, int end, int textOffset);
int HtmlScanTag(const char* sentence, char* plain, std::size_t plainSize, SentenceTagTable* table,
                char* trailing, std::size_t trailingSize);
int CopyWithoutTags(const char* sentence, char* plain, std::size_t plainSize, SentenceTagTable* table,
                    char* trailing, std::size_t trailingSize);
int RestoreTags(const char* translation, char* out, std::size_t outSize, const SentenceTagTable* table,
                const char* prefix);
// The spans as range marks of kind 15 in a 200-byte buffer, and back.
int TagTableToMarks(const SentenceTagTable* t, std::uint8_t* marks, std::size_t size);
int TagTableFromMarks(const std::uint8_t* marks, std::size_t size, SentenceTagTable* t);

}  // namespace textlib
