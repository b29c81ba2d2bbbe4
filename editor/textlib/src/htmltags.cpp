/*
 * Splits HTML into tokens and collects or rewrites the quoted attribute values of a few chosen
 * tags. HtmlNextToken works through the converted line held in the TagReader and calls
 * ReadTokenLine when that line is used up. HtmlScanTags drives it with a small state machine and
 * hands each wanted value to a callback, which either gathers the values or rewrites them on their
 * way to an output file. The reader must be opened first, and it carries the line position and any
 * open quote from call to call, so it serves a single pass.
 */
#include "textlib/htmltags.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "textlib/encoding.h"
#include "textlib/sjis.h"

namespace textlib {
namespace {

struct TagEntry {
  const char* name;
  int kind;
};

// Sorted by name in ASCII order.
const TagEntry kTags[kHtmlTagCount] = {
    {"a", 4},       {"abbrev", 9},    {"acronym", 9},  {"address", 9}, {"au", 9},      {"b", 9},
    {"base", 3},    {"basefont", 1},  {"big", 9},      {"body", 3},    {"br", 3},      {"center", 3},
    {"cite", 9},    {"code", 9},      {"dd", 3},       {"del", 9},     {"dfn", 9},     {"dl", 3},
    {"dt", 3},      {"em", 9},        {"font", 8},     {"frame", 3},   {"frameset", 3}, {"h1", 6},
    {"h2", 6},      {"h3", 6},        {"h4", 6},       {"h5", 6},      {"h6", 6},      {"head", 3},
    {"hr", 3},      {"html", 3},      {"i", 9},        {"img", 5},     {"ins", 9},     {"kbd", 9},
    {"lang", 9},    {"li", 3},        {"math", 2},     {"menu", 3},    {"meta", 7},    {"ol", 3},
    {"p", 3},       {"person", 9},    {"plaintext", 2}, {"pre", 2},    {"q", 9},       {"s", 9},
    {"samp", 9},    {"script", 2},    {"select", 2},   {"small", 9},   {"strong", 9},  {"style", 1},
    {"sub", 9},     {"sup", 9},       {"tab", 9},      {"table", 3},   {"td", 3},      {"th", 3},
    {"title", 2},   {"tr", 3},        {"tt", 9},       {"u", 9},       {"ul", 3},      {"var", 9},
};

struct AttrRow {
  int mask;
  int group;
  const char* tag;
  const char* attr;
};
// A row applies only when the selection holds both its mask and its group bit: 0x12 picks IMG SRC
// (mask 0x10, group 2), while 0x10 alone picks nothing.
const AttrRow kAttrRows[] = {
    {0x40, 1, "A", "HREF"}, {0x100, 2, "BODY", "BACKGROUND"}, {0x20, 1, "BASE", "HREF"},
    {0x80, 1, "FRAME", "SRC"}, {0x10, 2, "IMG", "SRC"},
};

bool StartsNoCase(const char* text, const char* prefix) {
  for (; *prefix; ++prefix, ++text)
    if (std::toupper(static_cast<unsigned char>(*text)) != std::toupper(static_cast<unsigned char>(*prefix))) return false;
  return true;
}

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

// Takes a bare name or one with its leading '<' or '</'. *closing is only ever set to 1, so the
// caller must clear it first. An unknown, empty or overlong name gives -1.
int LookupHtmlTagName(const char* text, int length, int* closing) {
  int i = 0;
  if (i < length && text[i] == '<') ++i;
  if (i < length && text[i] == '/') {
    ++i;
    if (closing) *closing = 1;
  }
  int n = length - i;
  if (n <= 0 || n >= 41) return -1;
  char name[41];
  for (int k = 0; k < n; ++k) name[k] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + k])));
  name[n] = 0;
  int lo = 0, hi = kHtmlTagCount - 1;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    // An entry out of ASCII order would make this search miss names that are in the table.
    int c = std::strcmp(name, kTags[mid].name);
    if (c == 0) return mid;
    if (c < 0) hi = mid - 1; else lo = mid + 1;
  }
  return -1;
}

int HtmlTagKind(int index) {
  if (index < 0 || index >= kHtmlTagCount) return kTagBlock;
  return kTags[index].kind;
}

const char* HtmlTagName(int index) {
  if (index < 0 || index >= kHtmlTagCount) return "";
  return kTags[index].name;
}

TagReader* TagReaderNew() { return new TagReader(); }

// Loads the next line, or the next kTokenBufSize - 1 bytes of a longer one, as Shift_JIS, so the
// tokenizer has one encoding to handle. A last line without a line end is still delivered; eof is
// set on the call after it.
int ReadTokenLine(TagReader* r) {
  if (!r->file || r->eof) return 0;
  std::size_t n = 0;
  int c = 0;
  while (n < kTokenBufSize - 1 && (c = std::fgetc(r->file)) != EOF) {
    if (c == 0) continue;  // a NUL would end the converted line early
    r->line[n++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  if (n == 0) {
    r->eof = true;
    return 0;
  }
  r->line[n] = 0;
  if (r->encoding != kEncSjis)
    n = static_cast<std::size_t>(ConvertJapaneseEncoding(r->kanjiMode, r->line, r->encoding, r->line, kEncSjis));
  r->len = n;
  r->pos = 0;
  return 1;
}

// On failure the reader stays allocated and the caller still has to free it.
int TagReaderOpen(TagReader* r, const char* path) {
  r->file = std::fopen(path, "rb");
  if (!r->file) return 0;
  r->encoding = DetectFileEncoding(r->file);
  r->eof = false;
  r->len = r->pos = 0;
  ReadTokenLine(r);
  return 1;
}

void TagReaderFree(TagReader* r) {
  if (!r) return;
  if (r->file) std::fclose(r->file);
  delete r;
}

// One token can be as long as the whole line, so out needs room for a full line and its NUL.
int HtmlNextToken(TagReader* r, char* out) {
  out[0] = 0;
  if (r->pos >= r->len) {
    if (!ReadTokenLine(r)) return kTokEof;
  }
  const auto* p = reinterpret_cast<const unsigned char*>(r->line);
  std::size_t i = r->pos, start = i;
  auto emit = [&](std::size_t end, int code) {
    std::size_t n = end - start;
    std::memcpy(out, r->line + start, n);
    out[n] = 0;
    r->pos = end;
    return code;
  };
  // A quote still open at the end of a line makes the next line continue the value, even across
  // '<' or '>'. Such pieces come as kTokQuotedOpen, the last one, with the closing quote, as
  // kTokQuoted.
  if (r->quoteContinues || p[i] == '"') {
    std::size_t j = r->quoteContinues ? i : i + 1;
    while (j < r->len && p[j] != '"') ++j;
    if (j < r->len) {
      r->quoteContinues = false;
      return emit(j + 1, kTokQuoted);
    }
    r->quoteContinues = true;
    return emit(r->len, kTokQuotedOpen);
  }
  unsigned char c = p[i];
  // A Shift_JIS trail byte can have the value of an ASCII letter, so both bytes go out together;
  // alone it would start a name.
  if (IsSjisLeadByte(c) && i + 1 < r->len) return emit(i + 2, kTokDouble);
  if (IsAsciiAlpha(c)) {
    std::size_t j = i + 1;
    while (j < r->len && (IsAsciiAlpha(p[j]) || IsDigit(p[j]))) ++j;
    return emit(j, kTokName);
  }
  if (c == '<') {
    // The longest form is tested first, as '<!' would also match the start of '<!--'. The line's
    // NUL ends the chain of comparisons at the end of the data.
    if (p[i + 1] == '!' && p[i + 2] == '-' && p[i + 3] == '-') return emit(i + 4, kTokCommentOpen);
    if (p[i + 1] == '!') return emit(i + 2, kTokTagOpen);
    if (p[i + 1] == '/') return emit(i + 2, kTokEndTagOpen);
    return emit(i + 1, kTokTagOpen);
  }
  if (c == '>') return emit(i + 1, kTokTagClose);
  if (c == '-' && p[i + 1] == '-' && p[i + 2] == '>') return emit(i + 3, kTokCommentClose);
  if (IsSpace(c)) {
    std::size_t j = i + 1;
    while (j < r->len && IsSpace(p[j])) ++j;
    return emit(j, kTokSpace);
  }
  if (IsDigit(c)) {
    std::size_t j = i + 1;
    while (j < r->len && IsDigit(p[j])) ++j;
    return emit(j, kTokDigits);
  }
  // A character with no token class is its own code, and HtmlScanTags relies on that when it
  // echoes.
  emit(i + 1, 0);
  return c;
}

// States: 0 text, 1 after '<', 2 waiting for the attribute, 3 past it until '>', 9 inside a
// comment. With selection 0x12, an IMG tag with SRC="a.gif" goes to 1 at '<', 2 at IMG and 3 at
// SRC; the quoted token then reaches cb with mask 0x10 and count becomes 1.
int HtmlScanTags(TagReader* r, int selection, std::FILE* out, TagValueCallback cb, void* data) {
  char tok[kTokenBufSize + 1];
  int state = 0, count = 0, tagMask = 0;
  bool wanted = false;
  for (;;) {
    int code = HtmlNextToken(r, tok);
    if (code == kTokEof) return count;
    switch (state) {
      case 0:
        if (code == kTokTagOpen || code == kTokEndTagOpen) state = 1;
        else if (code == kTokCommentOpen) state = 9;
        break;
      case 1:
        if (code == kTokName) {
          int closing = 0;
          if (LookupHtmlTagName(tok, static_cast<int>(std::strlen(tok)), &closing) >= 0) {
            tagMask = 0;
            for (const auto& row : kAttrRows)
              if (StartsNoCase(tok, row.tag)) { tagMask = row.mask; break; }
            state = (selection & tagMask) ? 2 : 3;
          }
        } else if (code == kTokTagClose) {
          state = 0;
        }
        break;
      case 2:
        if (code == kTokName) {
          for (const auto& row : kAttrRows) {
            // Only the current tag's rows: an IMG's HREF is no image source.
            if ((row.mask & tagMask) && (row.mask & selection) && (row.group & selection) && StartsNoCase(tok, row.attr)) {
              wanted = true;
              state = 3;
              break;
            }
          }
        } else if (code == kTokTagClose) {
          state = 0;
        }
        break;
      case 3:
        if (code == kTokQuoted && wanted) {
          // cb gets the token buffer itself, so whatever it writes there is what the echo below
          // puts into the output.
          if (cb) cb(data, tagMask, tok);
          ++count;
          wanted = false;
        } else if (code == kTokQuotedOpen) {
          wanted = false;  // a value split over lines is never passed
        } else if (code == kTokTagClose) {
          state = 0;
          wanted = false;
        }
        break;
      case 9:
        if (code == kTokCommentClose) state = 0;
        break;
    }
    if (out) {
      if (code < kTokEof) std::fputc(code, out);
      else std::fputs(tok, out);
    }
  }
}

namespace {
struct ValueList {
  std::string block;  // values newest first, each NUL-terminated
  int count = 0;
};

void CollectValue(void* data, int, char* value) {
  auto* list = static_cast<ValueList*>(data);
  std::string v(value);
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
  for (std::size_t p = 0; p < list->block.size();) {
    std::size_t n = std::strlen(list->block.c_str() + p);
    if (list->block.compare(p, v.size(), v) == 0 && n >= v.size()) return;
    p += n + 1;
  }
  // The NUL is part of the string: the values a and then b give b, NUL, a, NUL.
  list->block.insert(0, v + '\0');
  list->count++;
}

struct WriteData {
  TagValueTransform transform;
};

void RewriteValue(void* data, int, char* value) {
  auto* w = static_cast<WriteData*>(data);
  std::size_t n = std::strlen(value);
  std::string plain(value + (n && value[0] == '"' ? 1 : 0));
  if (!plain.empty() && plain.back() == '"') plain.pop_back();
  std::string result(kTokenBufSize, '\0');
  w->transform(plain.c_str(), result.data(), result.size());
  // The bound keeps the length inside the buffer even if the transform wrote no NUL.
  result.resize(strnlen(result.data(), result.size() - 1));
  // A result that does not fit the token buffer with its quotes keeps the old value.
  if (result.size() + 3 > kTokenBufSize) return;
  std::string quoted = "\"" + result + "\"";
  std::memcpy(value, quoted.c_str(), quoted.size() + 1);
}
}  // namespace

// Returns the number of values. The block comes from malloc and belongs to the caller; one extra
// NUL follows the last value. If the file does not open, nothing is found or memory runs out, the
// result is 0 and *list is null.
int CollectTagAttributeValues(const char* path, int selection, char** list) {
  *list = nullptr;
  TagReader* r = TagReaderNew();
  if (!TagReaderOpen(r, path)) {
    TagReaderFree(r);
    return 0;
  }
  ValueList values;
  HtmlScanTags(r, selection, nullptr, CollectValue, &values);
  TagReaderFree(r);
  if (values.count == 0) return 0;
  char* block = static_cast<char*>(std::malloc(values.block.size() + 1));
  if (!block) return 0;
  std::memcpy(block, values.block.data(), values.block.size());
  block[values.block.size()] = 0;
  *list = block;
  return values.count;
}

// The output is Shift_JIS whatever the input was. It is written to a .tmp file and renamed over
// outPath only after a good flush and close, so a failure there leaves the old file. The reader is
// closed before the rename, so both paths may name the same file.
int WriteTagAttributeValues(const char* inPath, int selection, const char* outPath, TagValueTransform transform) {
  TagReader* r = TagReaderNew();
  if (!TagReaderOpen(r, inPath)) {
    TagReaderFree(r);
    return 0;
  }
  std::string tmp = std::string(outPath) + ".tmp";
  std::FILE* out = std::fopen(tmp.c_str(), "wb");
  if (!out) {
    TagReaderFree(r);
    return 0;
  }
  WriteData w{transform};
  HtmlScanTags(r, selection, out, RewriteValue, &w);
  TagReaderFree(r);
  bool ok = std::fflush(out) == 0;
  // fclose stands first so that the file is closed even after a failed flush.
  ok = (std::fclose(out) == 0) && ok;
  if (!ok || std::rename(tmp.c_str(), outPath) != 0) {
    ::unlink(tmp.c_str());
    return 0;
  }
  return 1;
}

}  // namespace textlib
