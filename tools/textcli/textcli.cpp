// textcli: probe of the text library for the people who work on it.
//   textcli segment FILE   paragraphs and sentences of a .txt, .html or .eml file
//   textcli convert FILE   the file as the importer reads it (detected encoding to Shift-JIS)
//   textcli detect FILE    the detected encoding and whether the text is HTML
// Text is printed as UTF-8; --sjis prints the Shift-JIS bytes.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <unistd.h>

#include "platform/fs.h"
#include "platform/sjis.h"
#include "textlib/encoding.h"
#include "textlib/htmlblock.h"
#include "textlib/mime.h"
#include "textlib/segment.h"
#include "textlib/sentence.h"

using namespace textlib;

namespace {
bool gSjis = false;

std::string Show(const std::string& sjis) { return gSjis ? sjis : plat::toUtf8(sjis); }

// Escapes line ends and tabs so that each record stays on one line.
std::string Visible(const char* s) {
  std::string out;
  for (; *s; ++s) {
    if (*s == '\n') out += "\\n";
    else if (*s == '\t') out += "\\t";
    else out += *s;
  }
  return Show(out);
}

bool HasSuffix(const std::string& s, const char* suffix) {
  std::size_t n = std::strlen(suffix);
  if (s.size() < n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != suffix[i]) return false;
  return true;
}

int Usage() {
  std::fprintf(stderr, "usage: textcli [--sjis] segment|convert|detect FILE\n");
  return 2;
}

// Drains what the segmenter holds: blocks (HTML) or paragraphs, then sentences.
void Drain(Segmenter* seg, Paragraph* para, int& number, bool html) {
  for (;;) {
    int got = html ? HtmlReadBlock(seg, para) : SegmentNextParagraph(seg, para);
    if (!got) break;
    ++number;
    std::printf("paragraph %d\n", number);
    if (para->markup.length) std::printf("  markup: %s\n", Visible(para->markup.data).c_str());
    std::string text(para->text.data ? para->text.data : "");
    std::printf("  text: %s\n", Visible(text.c_str()).c_str());
    std::string work = text;
    work.resize(65536);
    long len = 0;
    int r = ShapeTranslatedText(work.data(), static_cast<long>(work.size()), &len);
    if (r < 0) {
      std::printf("  shaping failed: %d\n", r);
      continue;
    }
    std::printf("  shaped: %s\n", Visible(work.c_str()).c_str());
    TextBufClear(&para->text);
    TextBufAppend(&para->text, work.c_str(), static_cast<std::uint32_t>(std::strlen(work.c_str())));
    para->sentencePos = nullptr;
    para->contState = 0;
    char sentence[kSentenceBuf];
    SentenceInfo info;
    while (SegmentNextSentence(para, sentence, kSentenceBuf, &info)) {
      std::printf("  sentence kind=0x%X flags=0x%02X: %s\n", info.kind, info.status, Visible(sentence).c_str());
    }
  }
  if (html && para->markup.length && seg->lastChunk) std::printf("tail markup: %s\n", Visible(para->markup.data).c_str());
}

// The files textcli takes: regular files up to the import's bound. Anything
// else (a device such as /dev/zero, a FIFO) is refused before it is read.
bool Readable(const std::string& path) {
  std::string why;
  if (plat::isRegularFile(path)) {
    auto size = plat::fileSize(path);
    if (size && *size <= kSegInputLimit) return true;
    why = "is larger than " + std::to_string(kSegInputLimit) + " bytes";
  } else {
    why = plat::fileExists(path) ? "is not a regular file" : "cannot be opened";
  }
  std::fprintf(stderr, "textcli: %s %s\n", path.c_str(), why.c_str());
  return false;
}

int Segment(const std::string& path) {
  if (!Readable(path)) return 1;
  std::string input = path;
  std::string tmp;
  if (HasSuffix(path, ".eml")) {
    char name[] = "/tmp/textcli-XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0) return 1;
    close(fd);
    tmp = name;
    if (!MimeMessageToText(path.c_str(), tmp.c_str())) {
      std::fprintf(stderr, "textcli: cannot read %s\n", path.c_str());
      unlink(tmp.c_str());
      return 1;
    }
    input = tmp;
  }
  std::FILE* f = std::fopen(input.c_str(), "rb");
  if (!f) {
    std::fprintf(stderr, "textcli: cannot open %s\n", input.c_str());
    if (!tmp.empty()) unlink(tmp.c_str());
    return 1;
  }
  SegmentOptions opt;
  SegmentOptionsInit(&opt);
  opt.detect = 1;
  Segmenter* seg = SegmenterNew(&opt);
  Paragraph* para = ParagraphNew(seg);
  HtmlReaderSetOptions(seg, kHtmlOutsideText | kHtmlProtectEach, nullptr);
  char chunk[4000];
  int number = 0;
  bool reported = false;
  std::size_t n;
  int status = 0;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
    int fed = SegmentFeed(seg, chunk, static_cast<std::uint32_t>(n));
    if (fed < 0) {
      // The file grew past the bound while it was read.
      std::fprintf(stderr, "textcli: %s is larger than %u bytes\n", path.c_str(), kSegInputLimit);
      status = 1;
    }
    if (!fed) continue;
    if (!reported) {
      std::printf("encoding %c html %d\n", seg->encoding ? seg->encoding : '0', SegmentIsHtml(seg));
      reported = true;
    }
    Drain(seg, para, number, SegmentIsHtml(seg));
    if (fed < 0) break;
  }
  SegmentFeed(seg, nullptr, 0);
  if (!reported) std::printf("encoding %c html %d\n", seg->encoding ? seg->encoding : '0', SegmentIsHtml(seg));
  Drain(seg, para, number, SegmentIsHtml(seg));
  std::fclose(f);
  ParagraphFree(para);
  SegmenterFree(seg);
  if (!tmp.empty()) unlink(tmp.c_str());
  return status;
}

int Convert(const std::string& path, bool detectOnly) {
  std::string why;
  std::optional<std::string> read = plat::readFileWithin(path, kSegInputLimit, &why);
  if (!read) {
    std::fprintf(stderr, "textcli: %s %s\n", path.c_str(), why.c_str());
    return 1;
  }
  std::string& data = *read;
  int enc = DetectJapaneseEncoding(data.data(), static_cast<std::uint32_t>(data.size()));
  if (detectOnly) {
    std::string z(data.c_str());
    std::printf("encoding %c text %d html %d\n", enc ? enc : '0',
                IsTextBuffer(data.data(), static_cast<std::uint32_t>(data.size())), IsHtmlText(z.c_str()));
    return 0;
  }
  std::string z(data.c_str());  // the converter reads to the first NUL
  std::uint8_t kanji = 0;
  int len = ConvertJapaneseEncoding(kanji, z.data(), enc, z.data(), kEncSjis);
  z.resize(static_cast<std::size_t>(len));
  std::fputs(Show(z).c_str(), stdout);
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  int i = 1;
  if (i < argc && std::strcmp(argv[i], "--sjis") == 0) {
    gSjis = true;
    ++i;
  }
  if (argc - i != 2) return Usage();
  std::string cmd = argv[i], path = argv[i + 1];
  if (cmd == "segment") return Segment(path);
  if (cmd == "convert") return Convert(path, false);
  if (cmd == "detect") return Convert(path, true);
  return Usage();
}
