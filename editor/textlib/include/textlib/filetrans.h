// File translation to HTML or text: a plain text or HTML file is read in
// chunks, cut into blocks and sentences, each sentence translated through
// the run's callbacks with its markup put back around the English, and the
// result written, optionally bilingual (the source paragraph, then its
// translation in a colour).
//
// The output is written under a temporary name beside it ("<output>.part")
// and renamed over the output at the end, also after a cancel (whose
// partial output is kept); a refused input leaves an existing output alone.
#pragma once
#include <cstdint>
#include <cstdio>

#include "textlib/segment.h"

namespace textlib {

constexpr std::uint32_t kFileTransWorkBytes = 65536;
constexpr long kFileTransEnglishRoom = 1024;
constexpr int kFileTransTrace = 0x800;  // flag: trace "DvDbg.out" in the current folder
constexpr char kFileTransTraceName[] = "DvDbg.out";
constexpr char kFileTransPartSuffix[] = ".part";
constexpr char kCancelLine[] = "※ユーザの要請により中断しました！\n";

// The two translation callbacks of a run: translate(0, sentence, room in
// and English length + 1 out, English, range marks) and information(room
// in/out, buffer, range marks mapped onto the English); each 0 on success.
// context is the run's own (the editor's server client).
struct FileTranslateCallbacks {
  int (*translate)(void* context, int mode, const char* sentence, long* room, char* english,
                   std::uint8_t* marks) = nullptr;
  int (*info)(void* context, long* room, std::uint8_t* buffer, std::uint8_t* marks) = nullptr;
  void* context = nullptr;
};

// What comes with a run: the callbacks, the settings' bilingual flag and
// translation colour (24-bit RRGGBB).
struct FileTranslateSetup {
  FileTranslateCallbacks callbacks;
  int bilingual = 0;
  std::uint32_t color = 0x0000FF;
};

// Progress: percentage done; non-zero asks the run to stop.
using FileProgressCallback = int (*)(int percent, void* data);

// 1 translated or cancelled (callers read their own stop flag); -1000 no
// memory; -2000 a file cannot be opened; -2017 the input is empty or not
// text. flags go to the HTML reader; kFileTransTrace also writes the trace.
int TranslateFileToHtml(const char* input, const char* output, const char* baseHref, const SegmentOptions* options,
                        FileProgressCallback progress, void* data, int flags, const FileTranslateSetup& setup);

// A copy of a paragraph text: drop indent leaves out each line's first
// character; marker mode 0 copies "\[" "\]", 1 drops them, 2 keeps a span
// starting with '&' or a code span whole and drops other markers; links
// (anchor tags and their end tags) and images dropped on request. The length.
int FilterParagraphText(const char* text, char* out, int dropIndent, int markerMode, int dropLinks, int dropImages);

}  // namespace textlib
