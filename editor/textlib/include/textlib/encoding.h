// Detection of Shift-JIS, EUC-JP and JIS text, conversion to Shift-JIS with
// '\n' line ends, and the protected markup the HTML reader leaves in text.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace textlib {

constexpr int kEncSjis = 'S';
constexpr int kEncEuc = 'E';
constexpr int kEncUndecided = 0;  // no 8-bit Japanese; may hold JIS escapes

// 'S', 'E' or 0 from the first length bytes.
int DetectJapaneseEncoding(const char* buffer, std::uint32_t length);
// Reads up to 8192 bytes, detects, seeks back to offset 0.
int DetectFileEncoding(std::FILE* f);

// Converts the NUL-terminated source into dst (may be the same buffer; the
// output never outgrows the input). kanjiMode carries the JIS state across
// calls. Returns the bytes written; dst is NUL-terminated.
int ConvertJapaneseEncoding(std::uint8_t& kanjiMode, const char* src, int srcEnc, char* dst, int dstEnc);

// Whether a file's first bytes are UTF-8 text: a byte-order mark, or
// well-formed UTF-8 holding at least one multi-byte character (Japanese
// Shift-JIS or EUC-JP text almost never is). cut: more of the file follows,
// so a character cut at the end of the bytes is allowed.
bool IsUtf8Start(const char* bytes, std::size_t length, bool cut);

// UTF-8 read in pieces, given out as Shift-JIS: a character cut at the end of
// one piece waits for the next; the byte-order mark goes; a character without
// a Shift-JIS form, and a malformed byte, become "?".
class Utf8ToSjis {
 public:
  // Appends the Shift-JIS of the piece to out; last: no piece follows.
  void Convert(const char* bytes, std::size_t length, bool last, std::string* out);

 private:
  std::string held_;   // the start of a character cut at the end of a piece
  bool started_ = false;
};

void SjisToEucPair(unsigned char pair[2]);
void EucToSjisPair(unsigned char pair[2]);

// 1 when binary bytes make up less than 1 % of length; 0 when empty.
int IsTextBuffer(const char* bytes, std::uint32_t length);
// 1 when some '<' is followed by a known tag name.
int IsHtmlText(const char* text);

// Whether a line starts with protected image or anchor markup: 1 with
// *length the markup's length, -1 when the whole line is such markup, else 0.
int LeadingMarkupLength(const char* line, std::int16_t* length);
// Length of a tag from the byte after '<': up to and including '>', or up to
// "\]", '\n' or the end.
int ProtectedTagLength(const char* text);

}  // namespace textlib
