/*
 * Translates a text or HTML file into an HTML file, reading it piece by piece. Each piece, turned
 * into Shift-JIS first when the file is UTF-8, goes to a segmenter, and the blocks complete by
 * then are written as markup, an optional copy of the source, and translated sentences. For a
 * sentence the tags are taken out into a table, the plain text goes through the caller's
 * callbacks, and the tags are put back. One Run carries the streams, buffers and progress counts
 * through these steps. The result grows under a temporary name and takes the real one at the end.
 */
#include "textlib/filetrans.h"

#include <cstring>
#include <string>
#include <vector>

#include "common/error_codes.h"
#include "common/range_marks.h"
#include "textlib/encoding.h"
#include "textlib/htmlblock.h"
#include "textlib/sentence.h"
#include "textlib/sjis.h"

namespace textlib {

namespace {

constexpr std::uint32_t kChunk = 4000;

bool IsAsciiLetter(char c, char upper) { return c == upper || c == upper + ('a' - 'A'); }

// "<A" / "<a" followed by a blank or '>', and "</A".
bool IsLinkTag(const char* p) {
  if (p[0] != '<') return false;
  const char* q = p[1] == '/' ? p + 2 : p + 1;
  return IsAsciiLetter(q[0], 'A') && (q[1] == ' ' || q[1] == '>' || q[1] == '\t' || q[1] == '\n');
}

bool IsImageTagAt(const char* p) {
  return p[0] == '<' && IsAsciiLetter(p[1], 'I') && IsAsciiLetter(p[2], 'M') && IsAsciiLetter(p[3], 'G');
}

// Counts the '<' too. A tag without '>' reaches to the end of its line or the closing marker. The
// result is at least 1, so the filter loop always moves on.
std::size_t TagSpan(const char* p) {
  const int n = ProtectedTagLength(p + 1);
  return 1 + static_cast<std::size_t>(n > 0 ? n : 0);
}

// Everything one run touches; gone with the run.
struct Run {
  std::FILE* out = nullptr;
  std::FILE* trace = nullptr;
  const FileTranslateSetup* setup = nullptr;
  FileProgressCallback progress = nullptr;
  void* data = nullptr;
  Segmenter* seg = nullptr;
  // fed counts the bytes read from the file, accounted the text and markup handled so far;
  // progress uses the smaller one.
  std::uint64_t fed = 0, accounted = 0, fileSize = 0;
  std::vector<char> work;
  bool html = false;
  bool headDue = true;

  void Write(const char* s) { std::fputs(s, out); }
  void Write(const std::string& s) { std::fwrite(s.data(), 1, s.size(), out); }
  void Trace(const char* format, const char* s) {
    if (trace) std::fprintf(trace, format, s);
  }
};

void WriteHead(Run& r, const char* baseHref) {
  // Called after feeds and again at the end, but it writes once. It cannot run earlier, because
  // detection is switched on and the segmenter decides from the input whether this is HTML.
  if (!r.headDue) return;
  r.headDue = false;
  r.html = SegmentIsHtml(r.seg) != 0;
  if (!r.html) r.Write("<PLAINTEXT>\n");
  else if (baseHref && *baseHref) std::fprintf(r.out, "<BASE HREF=\"%s\">\n", baseHref);
}

void WriteSourceParagraph(Run& r, const Paragraph* p) {
  const char* text = p->text.data ? p->text.data : "";
  std::vector<char> out(std::strlen(text) + 1);
  FilterParagraphText(text, out.data(), 1, 1, 0, 0);
  r.Write(out.data());
}

// The paragraph as the translation sees it: bilingual runs drop links and
// images (the source was written with them), then the lines are shaped.
int ShapeParagraphForTranslation(Run& r, Paragraph* p) {
  const char* text = p->text.data ? p->text.data : "";
  std::string shaped;
  if (r.setup->bilingual) {
    std::vector<char> out(std::strlen(text) + 1);
    FilterParagraphText(text, out.data(), 0, 2, 1, 1);
    shaped = out.data();
  } else {
    shaped = text;
  }
  return ShapeParagraph(p, shaped.c_str(), r.work.data(), kFileTransWorkBytes) < 0 ? common::kErrNoMemory : 0;
}

// One sentence translated with its markup back; false when the progress
// callback asked to stop.
bool TranslateSentence(Run& r, char* sentence, const SentenceInfo& info) {
  const bool untranslated = (info.kind & 0xF) == 0xF;
  // A sentence marked as not translated is wrapped in protect markers. The line end is cut off
  // first so that it does not end up inside them, and the limit of 1020 gives at most 1024
  // characters plus the terminator after wrapping.
  if (untranslated && std::strncmp(sentence, "\\[", 2) != 0) {
    std::size_t n = std::strlen(sentence);
    while (n > 0 && (sentence[n - 1] == '\n' || sentence[n - 1] == '\r')) --n;
    if (n <= 1020) {
      std::string wrapped = "\\[" + std::string(sentence, n) + "\\]";
      std::memcpy(sentence, wrapped.c_str(), wrapped.size() + 1);
    }
  }
  const std::size_t length = std::strlen(sentence);
  r.accounted += length;
  if (r.progress && r.fileSize) {
    // Progress never runs ahead of what was read: with 8000 bytes in the file, 4000 fed and 5000
    // accounted, it reports 50.
    const std::uint64_t done = r.accounted < r.fed ? r.accounted : r.fed;
    if (r.progress(static_cast<int>(done * 100 / r.fileSize), r.data)) {
      if (r.html) r.Write("<hr>\n<blink>");
      r.Write(kCancelLine);
      if (r.html) r.Write("</blink>\n");
      return false;
    }
  }
  if (length && sentence[length - 1] == '\n') sentence[length - 1] = 0;
  r.Trace("--\nS:%s\n", sentence);
  const bool bilingual = r.setup->bilingual != 0;
  std::vector<char> plain(4 * kSentenceBuf), trailing(kSentenceBuf);
  SentenceTagTable table;
  if (untranslated) CopyWithoutTags(sentence, plain.data(), plain.size(), &table, trailing.data(), trailing.size());
  else HtmlScanTag(sentence, plain.data(), plain.size(), &table, bilingual ? nullptr : trailing.data(), trailing.size());
  if (bilingual) trailing[0] = 0;
  std::uint8_t marks[common::kRangeMarksBytes] = {};
  TagTableToMarks(&table, marks, sizeof marks);
  r.Trace("P:%s\n", plain.data());
  char english[kFileTransEnglishRoom + 1] = {};
  int status = 0;
  // A sentence that is all markup skips the callbacks, and RestoreTags then works with an empty
  // text.
  if (plain[0]) {
    const FileTranslateCallbacks& cb = r.setup->callbacks;
    long room = kFileTransEnglishRoom;
    status = cb.translate ? cb.translate(cb.context, 0, plain.data(), &room, english, marks) : common::kErrBadArgument;
    // The buffer has one byte more than the room offered, so the text is terminated even if a
    // callback fills it all.
    english[kFileTransEnglishRoom] = 0;
    if (status == 0) {
      long infoRoom = kFileTransWorkBytes;
      status = cb.info ? cb.info(cb.context, &infoRoom, reinterpret_cast<std::uint8_t*>(r.work.data()), marks)
                       : common::kErrBadArgument;
    }
  }
  r.Trace("A:%s\n", english);
  // StripProtectMarkersCopy gets no size, so the buffer has to be big enough beforehand for the
  // failure path as well.
  std::vector<char> result(4 * kSentenceBuf + kFileTransEnglishRoom + SentenceTagTable::kPoolSize + 2 * kSentenceBuf);
  if (status != 0) {
    // Written as it came, without protect markers; the run goes on.
    StripProtectMarkersCopy(sentence, result.data());
  } else {
    TagTableFromMarks(marks, sizeof marks, &table);
    RestoreTags(plain[0] ? english : "", result.data(), result.size(), &table, trailing[0] ? trailing.data() : nullptr);
  }
  r.Write(result.data());
  r.Write("\n");
  r.Trace("O:%s\n", result.data());
  return true;
}

// Translates and writes every block the segmenter can deliver now; false
// when the progress callback asked to stop.
bool TranslateHtmlBlocks(Run& r, Paragraph* p) {
  // The 8 spare bytes, which the segmenter is not told about, leave room for the four marker
  // characters added by TranslateSentence.
  char sentence[kSentenceBuf + 8];
  while (HtmlReadBlock(r.seg, p)) {
    if (p->markup.length) {
      r.Write(p->markup.data);
      r.accounted += p->markup.length;
      TextBufClear(&p->markup);
    }
    const bool bilingual = r.setup->bilingual != 0;
    if (bilingual) {
      WriteSourceParagraph(r, p);
      if (r.html) std::fprintf(r.out, "\n<BR><FONT COLOR=\"#%06x\">\n", static_cast<unsigned>(r.setup->color & 0xFFFFFF));
    }
    if (ShapeParagraphForTranslation(r, p) < 0) continue;
    SentenceInfo info;
    while (SegmentNextSentence(p, sentence, kSentenceBuf, &info))
      if (!TranslateSentence(r, sentence, info)) return false;
    if (bilingual && r.html) r.Write("</FONT>\n");
    else if (!r.html || bilingual) r.Write("\n");
  }
  return true;
}

}  // namespace

// Copies text without the parts the flags name and returns the new length, which never exceeds the
// old one. dropIndent removes the first byte of each non-empty line, where block text keeps its
// indent. markerMode 0 keeps the protect markers, 1 removes them but keeps what they enclose, and
// 2 keeps whole the spans that start with an entity. So 0\[&amp;\]A becomes &amp;A with dropIndent
// 1 and mode 1, and stays as it is with 0 and 2.
int FilterParagraphText(const char* text, char* out, int dropIndent, int markerMode, int dropLinks, int dropImages) {
  const auto* u = reinterpret_cast<const unsigned char*>(text);
  std::size_t i = 0, o = 0;
  bool lineStart = true;
  while (u[i]) {
    if (lineStart) {
      lineStart = false;
      if (dropIndent && u[i] != '\n') {
        ++i;
        continue;
      }
    }
    const char* at = text + i;
    if (u[i] == '\n') {
      out[o++] = '\n';
      ++i;
      lineStart = true;
      continue;
    }
    // Pairs are copied whole, because a second byte of 0x5C would pass for the start of a marker.
    if (IsSjisLeadByte(u[i]) && u[i + 1] && u[i + 1] != '\n') {
      out[o++] = text[i++];
      out[o++] = text[i++];
      continue;
    }
    if (u[i] == '\\' && (u[i + 1] == '[' || u[i + 1] == ']') && markerMode != 0) {
      if (markerMode == 2 && u[i + 1] == '[' && (u[i + 2] == '&' || (u[i + 2] == '<' && CodeSpanLength(at + 2) > 0))) {
        const char* close = std::strstr(at + 2, "\\]");
        const std::size_t n = close ? static_cast<std::size_t>(close + 2 - at) : std::strlen(at);
        std::memmove(out + o, at, n);
        o += n;
        i += n;
        continue;
      }
      i += 2;
      continue;
    }
    if (u[i] == '<' && ((dropLinks && IsLinkTag(at)) || (dropImages && IsImageTagAt(at)))) {
      i += TagSpan(at);
      continue;
    }
    out[o++] = text[i++];
  }
  out[o] = 0;
  return static_cast<int>(o);
}

int TranslateFileToHtml(const char* input, const char* output, const char* baseHref, const SegmentOptions* options,
                        FileProgressCallback progress, void* data, int flags, const FileTranslateSetup& setup) {
  SegmentOptions opts;
  if (options) opts = *options;
  else SegmentOptionsInit(&opts);
  opts.detect = 1;
  Run r;
  r.setup = &setup;
  r.progress = progress;
  r.data = data;
  r.work.assign(kFileTransWorkBytes, 0);
  r.seg = SegmenterNew(&opts);
  Paragraph* p = r.seg ? ParagraphNew(r.seg) : nullptr;
  std::FILE* in = nullptr;
  const std::string temp = std::string(output ? output : "") + kFileTransPartSuffix;
  // Every later return goes through here. The temporary file is closed before the rename, so that
  // its last bytes are out and write errors show up first. It is removed unless the result is 1
  // and the rename works, so an existing output file is left alone until then.
  auto finish = [&](int result) {
    if (in) std::fclose(in);
    bool written = true;
    if (r.out) written = std::fflush(r.out) == 0 && !std::ferror(r.out) && std::fclose(r.out) == 0;
    if (r.trace) std::fclose(r.trace);
    if (result == 1 && written && std::rename(temp.c_str(), output) == 0) {
      // kept
    } else {
      if (r.out) std::remove(temp.c_str());
      if (result == 1) result = common::kErrFileWrite;
    }
    if (p) ParagraphFree(p);
    if (r.seg) SegmenterFree(r.seg);
    return result;
  };
  if (!r.seg || !p) return finish(common::kErrNoMemory);
  HtmlReaderSetOptions(r.seg, flags, baseHref);
  in = input && *input ? std::fopen(input, "rb") : nullptr;
  if (!in || !output || !*output) return finish(common::kErrFileOpen);
  std::vector<char> chunk(kChunk + 1);
  const std::size_t first = std::fread(chunk.data(), 1, kChunk, in);
  if (first == 0 || !IsTextBuffer(chunk.data(), static_cast<std::uint32_t>(first))) return finish(common::kErrFileFormat);
  if (std::fseek(in, 0, SEEK_END) != 0) return finish(common::kErrFileFormat);
  const long size = std::ftell(in);
  if (size <= 0) return finish(common::kErrFileFormat);
  r.fileSize = static_cast<std::uint64_t>(size);
  // The first piece was read just for the checks, so reading starts over.
  std::rewind(in);
  r.out = std::fopen(temp.c_str(), "wb");
  if (!r.out) return finish(common::kErrFileOpen);
  if (flags & kFileTransTrace) r.trace = std::fopen(kFileTransTraceName, "w");
  // A UTF-8 file is read as its Shift-JIS text.
  const bool utf8 = IsUtf8Start(chunk.data(), first, first == kChunk);
  Utf8ToSjis utf8Text;
  std::string sjis;
  // Feeds a piece of the file and translates the blocks it completes; false
  // when the translation ends.
  auto take = [&](const char* bytes, std::size_t length, bool last) {
    if (utf8) {
      sjis.clear();
      utf8Text.Convert(bytes, length, last, &sjis);
      bytes = sjis.data();
      length = sjis.size();
      // An empty piece must not be fed, because a feed of length 0 marks the end of the input
      // below.
      if (length == 0) return true;
    }
    if (!SegmentFeed(r.seg, bytes, static_cast<std::uint32_t>(length))) return true;
    WriteHead(r, baseHref);
    return TranslateHtmlBlocks(r, p);
  };
  std::size_t n;
  while ((n = std::fread(chunk.data(), 1, kChunk, in)) > 0) {
    r.fed += n;
    // A stopped run still ends with 1 and keeps what was written so far, including the cancel
    // line.
    if (!take(chunk.data(), n, false)) return finish(1);
  }
  // A character the file cut short at its end.
  if (utf8 && !take(nullptr, 0, true)) return finish(1);
  SegmentFeed(r.seg, nullptr, 0);
  // A file too short to complete a block earlier has had no head yet.
  WriteHead(r, baseHref);
  if (!TranslateHtmlBlocks(r, p)) return finish(1);
  // Markup after the last block, such as the closing tags, is still in the paragraph.
  if (p->markup.length) r.Write(p->markup.data);
  return finish(1);
}

}  // namespace textlib
