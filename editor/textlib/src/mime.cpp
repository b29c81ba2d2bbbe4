/*
 * Turns a mail message into plain Shift_JIS text, writing the text parts and dropping headers,
 * other parts and whatever surrounds the parts. MimeReaderRun switches between two ways of reading
 * one file: MimeParseHeader takes tokens from MimeNextToken until the header ends, then
 * MimeReadLine in body mode delivers decoded lines until a boundary starts the next header. What
 * the header says about charset, transfer encoding and type stays in the MimeReader and steers how
 * the following body lines are decoded and written. The reader has to be opened before it is run.
 */
#include "textlib/mime.h"

#include <cctype>
#include <cstring>
#include <string>
#include <unistd.h>

#include "textlib/encoding.h"
#include "textlib/sjis.h"
#include "textlib/textbuf.h"

namespace textlib {
namespace {
using U8 = unsigned char;

// strchr also finds the terminating NUL, hence the extra test on c.
bool IsTSpecial(U8 c) { return std::strchr("()<>@,;:\\\"/[]?=", c) != nullptr && c != 0; }
bool IsWsp(U8 c) { return c == ' ' || c == '\t'; }

bool EqNoCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (std::tolower(static_cast<U8>(*a)) != std::tolower(static_cast<U8>(*b))) return false;
  return *a == 0 && *b == 0;
}
int HexValue(U8 c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads one physical line (LF or CR LF; at most 1023 bytes) into r->line
// without its line end. *eol when a line end was read. -1 at end of file.
int ReadRaw(MimeReader* r, bool* eol) {
  *eol = false;
  if (!r->in || r->eof) return -1;
  int n = 0, c = 0;
  bool any = false;
  while (n < kMimeLineBuf - 1) {
    c = std::fgetc(r->in);
    if (c == EOF) {
      r->eof = true;
      break;
    }
    any = true;
    if (c == '\n') {
      *eol = true;
      break;
    }
    if (c == '\r') {
      int d = std::fgetc(r->in);
      if (d == '\n') {
        *eol = true;
        break;
      }
      if (d != EOF) std::ungetc(d, r->in);
      continue;  // a lone CR is dropped
    }
    if (c == 0) continue;
    r->line[n++] = static_cast<char>(c);
  }
  // The loop stopped on a full buffer without seeing what follows. Left unread, the line end would
  // come back as a false empty line, and an empty line ends a header.
  if (n == kMimeLineBuf - 1 && !*eol && !r->eof) {
    // A line of exactly the buffer's length: its line end belongs to it.
    int d = std::fgetc(r->in);
    if (d == '\r') {
      int e = std::fgetc(r->in);
      if (e == '\n') *eol = true;
      else if (e != EOF) std::ungetc(e, r->in);
      if (!*eol) std::ungetc(d, r->in);
    } else if (d == '\n') {
      *eol = true;
    } else if (d != EOF) {
      std::ungetc(d, r->in);
    }
  }
  r->line[n] = 0;
  r->lineLength = n;
  // This tells an empty line, which gives 0, from the end of the file. A last line without a line
  // end is still returned.
  if (!any) return -1;
  return n;
}

// A name not listed gives -1, and MimeParseHeader then falls back on the encoding detected for the
// file.
int CharsetEncoding(const char* cs) {
  if (EqNoCase(cs, "iso-2022-jp") || EqNoCase(cs, "us-ascii")) return kEncUndecided;
  if (EqNoCase(cs, "euc-jp") || EqNoCase(cs, "x-euc-jp")) return kEncEuc;
  if (EqNoCase(cs, "shift_jis") || EqNoCase(cs, "x-sjis") || EqNoCase(cs, "windows-31j") || EqNoCase(cs, "cp932") ||
      EqNoCase(cs, "shift-jis"))
    return kEncSjis;
  return -1;
}

// Decodes quoted-printable escapes in place; a '=' at the end is a soft line break.
int DecodeQuotedPrintable(char* s, int n, bool* soft) {
  *soft = false;
  // Trailing white space before a soft break does not count.
  int o = 0;
  // o never passes i, since an escape turns three characters into one, so the same buffer can be
  // read and written.
  for (int i = 0; i < n; ++i) {
    if (s[i] != '=') {
      s[o++] = s[i];
      continue;
    }
    int k = i + 1;
    while (k < n && IsWsp(static_cast<U8>(s[k]))) ++k;
    if (k >= n) {
      *soft = true;
      break;
    }
    int h = i + 2 < n ? HexValue(static_cast<U8>(s[i + 1])) : -1;
    int l = i + 2 < n ? HexValue(static_cast<U8>(s[i + 2])) : -1;
    // The text =41 becomes 'A', while =00 stays as it is, because a NUL would end the string
    // early.
    if (h >= 0 && l >= 0 && (h * 16 + l) != 0) {
      s[o++] = static_cast<char>(h * 16 + l);
      i += 2;
    } else {
      s[o++] = '=';  // not an escape: kept as it stands
    }
  }
  s[o] = 0;
  return o;
}
}  // namespace

MimeReader* MimeReaderNew() { return new MimeReader(); }

void MimeReaderFree(MimeReader* r) {
  if (!r) return;
  if (r->in) std::fclose(r->in);
  delete r;
}

int MimeReaderOpen(MimeReader* r, const char* path) {
  r->in = std::fopen(path, "rb");
  if (!r->in) return 0;
  r->lineStart = true;
  // -1 means that no line is loaded, so MimeNextToken reads one first.
  r->tokenPos = -1;
  r->encoding = DetectFileEncoding(r->in);
  r->partEncoding = r->encoding;
  return 1;
}

// In header mode an empty line gives -2, and so does the first read at the end of the file; later
// reads there give -1. In body mode the length includes the line feed, so an empty line gives 1,
// and -1 means the end of the file.
int MimeReadLine(MimeReader* r, int bodyMode) {
  bool eol = false;
  int n = ReadRaw(r, &eol);
  if (!bodyMode) {
    if (n < 0) {
      if (!r->eofReported) {
        r->eofReported = true;
        return -2;
      }
      return -1;
    }
    return n == 0 ? -2 : n;
  }
  if (n < 0) return -1;
  r->softBreak = false;
  r->boundaryLevel = -1;
  r->boundaryClosing = false;
  if (r->multipart && n >= 2 && r->line[0] == '-' && r->line[1] == '-') {
    // Boundary lines are recognised before any decoding, innermost first.
    for (int k = static_cast<int>(r->boundaries.size()) - 1; k >= 0; --k) {
      const std::string& b = r->boundaries[static_cast<std::size_t>(k)];
      // With the boundary b1, a line --b1 has 2 + 2 characters and opens a part, while --b1-- has
      // 2 + 4 and closes the multipart.
      if (!b.empty() && static_cast<std::size_t>(n) >= b.size() + 2 &&
          std::strncmp(r->line + 2, b.c_str(), b.size()) == 0) {
        r->boundaryLevel = k;
        r->boundaryClosing = static_cast<std::size_t>(n) >= b.size() + 4 && r->line[2 + b.size()] == '-' &&
                             r->line[3 + b.size()] == '-';
        break;
      }
    }
    if (r->boundaryLevel >= 0) {
      if (eol) r->line[n++] = '\n';
      r->line[n] = 0;
      r->lineLength = n;
      return n;
    }
  }
  // Escapes are undone before the conversion below, because the bytes they stand for are in the
  // part's charset.
  if (r->partQuotedPrintable) {
    n = DecodeQuotedPrintable(r->line, n, &r->softBreak);
  }
  // After a soft break no line feed is added, so the next line joins on. A piece of an overlong
  // line has no eol and joins in the same way.
  if (!r->softBreak && (eol || n > 0)) {
    if (eol) r->line[n++] = '\n';
    r->line[n] = 0;
  }
  if (r->partEncoding != kEncSjis) {
    std::uint8_t kanji = 0;
    n = ConvertJapaneseEncoding(kanji, r->line, r->partEncoding, r->line, kEncSjis);
  }
  r->lineLength = n;
  return n;
}

// token needs kMimeLineBuf bytes; a longer token is cut but still read to its end. A special
// character is returned as its own code, with token left empty.
int MimeNextToken(MimeReader* r, char* token) {
  token[0] = 0;
  for (;;) {
    // Set when a quoted string ran into the end of the header: the string was returned first, and
    // the end is reported now.
    if (r->headerEndPending) {
      r->headerEndPending = false;
      return kMimeHeaderEnd;
    }
    if (r->nextLineStart) {
      r->nextLineStart = false;
      r->tokenLineStart = true;
    }
    if (r->tokenPos < 0) {
      int n = MimeReadLine(r, 0);
      if (n < 0) return kMimeHeaderEnd;
      r->tokenPos = 0;
      // A line that starts with white space continues the field above, so its first token must not
      // pass for a field name.
      r->tokenLineStart = !IsWsp(static_cast<U8>(r->line[0]));
    }
    const char* p = r->line;
    int i = r->tokenPos;
    while (IsWsp(static_cast<U8>(p[i]))) {
      ++i;
      r->tokenLineStart = false;
    }
    if (p[i] == 0) {
      r->tokenPos = -1;
      continue;
    }
    const bool first = r->tokenLineStart;
    r->tokenLineStart = false;
    const U8 c = static_cast<U8>(p[i]);
    if (c == '"') {
      int o = 0;
      ++i;
      bool closed = false;
      while (!closed) {
        if (p[i] == 0) {
          // A quoted string goes on only into a folded line.
          int n = MimeReadLine(r, 0);
          if (n == -2) {
            r->headerEndPending = true;
            r->tokenPos = -1;
            break;
          }
          if (n < 0) {
            r->tokenPos = -1;
            break;
          }
          // This line is not folded, so the string ends without a closing quote. The line is
          // already loaded, and nextLineStart makes the next call read it as the start of a field.
          if (!IsWsp(static_cast<U8>(r->line[0]))) {
            r->tokenPos = 0;
            r->nextLineStart = true;
            break;
          }
          i = 0;
          continue;
        }
        if (p[i] == '"') {
          ++i;
          closed = true;
          r->tokenPos = i;
          break;
        }
        // The backslash is dropped and the next character taken as it is, so an escaped quote does
        // not end the string.
        if (p[i] == '\\' && p[i + 1]) ++i;
        if (o < kMimeLineBuf - 1) token[o++] = p[i];
        ++i;
      }
      token[o] = 0;
      return kMimeQuoted;
    }
    if (c < 0x20 || c == 0x7F) {
      token[0] = static_cast<char>(c);
      token[1] = 0;
      r->tokenPos = i + 1;
      return kMimeControl;
    }
    if (IsTSpecial(c)) {
      r->tokenPos = i + 1;
      return c;
    }
    int o = 0;
    while (p[i] && !IsWsp(static_cast<U8>(p[i])) && !IsTSpecial(static_cast<U8>(p[i])) &&
           static_cast<U8>(p[i]) >= 0x20 && static_cast<U8>(p[i]) != 0x7F) {
      if (o < kMimeLineBuf - 1) token[o++] = p[i];
      ++i;
    }
    token[o] = 0;
    r->tokenPos = i;
    r->tokenLineStart = first;  // read back by the header parser
    return kMimeAtom;
  }
}

// Returns 1 for a multipart. State 1 looks for a field, 2 reads its value, 3 the subtype, 4 a
// parameter name and 5 the parameter's value. For text/plain; charset=euc-jp the states run 2, 3,
// 4, 5, and each step reads the separator ahead before it moves on.
int MimeParseHeader(MimeReader* r, char* boundary) {
  r->partText = r->partEnriched = r->partQuotedPrintable = false;
  r->charset[0] = 0;
  boundary[0] = 0;
  char tok[kMimeLineBuf];
  bool haveBack = false;
  int backCode = 0;
  bool backStart = false;
  bool start = false;
  // One token of push-back, so that a field that begins where a value was
  // expected is read as a field.
  auto next = [&]() {
    if (haveBack) {
      haveBack = false;
      start = backStart;
      return backCode;
    }
    int t = MimeNextToken(r, tok);
    start = t == kMimeAtom && r->tokenLineStart;
    r->tokenLineStart = false;
    return t;
  };
  auto pushBack = [&](int t) {
    haveBack = true;
    backCode = t;
    backStart = start;
  };
  int state = 1;
  bool isType = false;
  int param = 0;  // 1 boundary, 2 charset
  bool sawType = false, typeText = false, typeMultipart = false, subEnriched = false, qp = false;
  r->tokenPos = -1;
  for (;;) {
    int t = next();
    if (t == kMimeHeaderEnd) break;
    // A new field ends whatever value was still being read.
    if (start && state != 1) state = 1;
    if (state == 1) {
      if (t == kMimeAtom && start && (EqNoCase(tok, "Content-Type") || EqNoCase(tok, "Content-Transfer-Encoding"))) {
        isType = EqNoCase(tok, "Content-Type");
        int c = next();
        if (c == ':') {
          state = 2;
          if (isType) sawType = true;
          continue;
        }
        pushBack(c);
        continue;
      }
      // Any other field: the rest of its line goes unread.
      if (!start && t != kMimeAtom) continue;
      // With tokenPos at -1 the rest of this line is dropped, and the next token comes from a
      // fresh line.
      if (t == kMimeAtom && start) r->tokenPos = -1;
      continue;
    }
    int expect = 0;
    if (state == 2) {
      if (t == kMimeAtom && isType) {
        typeText = EqNoCase(tok, "text");
        typeMultipart = EqNoCase(tok, "multipart");
        expect = '/';
      } else if (t == kMimeAtom) {
        if (EqNoCase(tok, "quoted-printable")) qp = true;
        else if (EqNoCase(tok, "7bit") || EqNoCase(tok, "8bit")) qp = false;
      }
    } else if (state == 3) {
      if (t == kMimeAtom) {
        if (typeText && EqNoCase(tok, "enriched")) subEnriched = true;
        expect = ';';
      }
    } else if (state == 4) {
      if (t == kMimeAtom) {
        param = EqNoCase(tok, "boundary") ? 1 : (EqNoCase(tok, "charset") ? 2 : 0);
        expect = '=';
      }
    } else if (state == 5) {
      if (t == kMimeAtom || t == kMimeQuoted) {
        // The boundary and the charset are kept apart.
        if (param == 1) {
          // The value is copied before the separator is fetched, since next() overwrites tok.
          std::snprintf(boundary, kMimeLineBuf, "%s", tok);
        } else if (param == 2) {
          std::snprintf(r->charset, sizeof r->charset, "%.63s", tok);
        }
        expect = ';';
      }
    }
    if (expect) {
      int c = next();
      if (c == expect) {
        state = expect == '/' ? 3 : (expect == '=' ? 5 : 4);
        continue;
      }
      pushBack(c);
    }
    state = 1;
    // If the token pushed back begins a field, its line must stay loaded, because the rest of that
    // field is still to be read from it.
    if (!haveBack || !start) r->tokenPos = -1;
  }
  r->tokenPos = -1;
  // A header without Content-Type counts as text. Quoted-printable is noted only for text parts.
  if (!sawType || typeText) {
    r->partText = true;
    r->partEnriched = sawType && subEnriched;
    r->partQuotedPrintable = qp;
  }
  int cs = r->charset[0] ? CharsetEncoding(r->charset) : -1;
  r->partEncoding = cs >= 0 ? cs : r->encoding;
  return sawType && typeMultipart ? 1 : 0;
}

int MimeIsBoundary(const MimeReader* r) { return r->multipart && r->boundaryLevel >= 0 ? 1 : 0; }

void MimeWritePlain(MimeReader* r, std::FILE* out) {
  std::fwrite(r->line, 1, static_cast<std::size_t>(r->lineLength), out);
}

// The command, the depths and the newline count live in the reader, because a command or a run of
// newlines can extend over several lines.
void MimeWriteEnriched(MimeReader* r, std::FILE* out) {
  const auto* p = reinterpret_cast<const U8*>(r->line);
  const int n = r->lineLength;
  for (int i = 0; i < n; ++i) {
    const U8 c = p[i];
    if (r->inCommand) {
      if (c == '>') {
        r->command[r->commandLen] = 0;
        if (EqNoCase(r->command, "param")) ++r->paramDepth;
        else if (EqNoCase(r->command, "/param") && r->paramDepth > 0) --r->paramDepth;
        else if (EqNoCase(r->command, "nofill")) ++r->nofillDepth;
        else if (EqNoCase(r->command, "/nofill") && r->nofillDepth > 0) --r->nofillDepth;
        r->inCommand = false;
      } else if (c != '\n' && r->commandLen < 61) {
        r->command[r->commandLen++] = static_cast<char>(c);
      }
      continue;
    }
    // A doubled '<' stands for one literal '<' and opens no command.
    if (c == '<' && p[i + 1] != '<') {
      r->inCommand = true;
      r->commandLen = 0;
      continue;
    }
    if (c == '\n') {
      if (r->nofillDepth > 0) std::fputc('\n', out);
      else ++r->pendingNewlines;
      continue;
    }
    // Text inside param is not written. For a doubled '<' the second one is skipped as well, so
    // that it cannot open a command.
    if (r->paramDepth > 0) {
      if (c == '<') ++i;
      continue;
    }
    // Newlines are held back until text follows: one becomes a space, and n become n - 1, so two
    // give a single line feed.
    if (r->pendingNewlines == 1) std::fputc(' ', out);
    for (int k = 1; k < r->pendingNewlines; ++k) std::fputc('\n', out);
    r->pendingNewlines = 0;
    if (c == '<') {
      std::fputc('<', out);
      ++i;
      continue;
    }
    std::fputc(c, out);
    if (IsSjisLeadByte(c) && i + 1 < n) std::fputc(p[++i], out);
  }
}

int MimeReaderRun(MimeReader* r, std::FILE* out) {
  constexpr std::size_t kMaxNesting = 8;
  char scratch[kMimeLineBuf];
  r->multipart = MimeParseHeader(r, scratch) == 1;
  if (r->multipart) {
    std::memcpy(r->boundary, scratch, sizeof r->boundary);
    r->boundaryLength = static_cast<int>(std::strlen(r->boundary));
    r->boundaries.assign(1, r->boundary);
    r->partText = false;  // the preamble is not written
  }
  for (;;) {
    int n = MimeReadLine(r, 1);
    if (n < 0) break;
    if (MimeIsBoundary(r)) {
      // A command, param or nofill left open in one part must not reach into the next.
      r->paramDepth = r->pendingNewlines = r->nofillDepth = 0;
      r->inCommand = false;
      r->partQuotedPrintable = false;
      // A boundary of an outer level also ends the multiparts inside it: with three levels open,
      // level 0 leaves one entry.
      r->boundaries.resize(static_cast<std::size_t>(r->boundaryLevel) + 1);
      if (r->boundaryClosing) {
        // The epilogue of a multipart is not written; an inner one ends here.
        if (r->boundaryLevel > 0) r->boundaries.pop_back();
        r->partText = false;
        continue;
      }
      r->eofReported = false;
      // A nested multipart without a boundary, or beyond the nesting limit, is not entered; its
      // lines go unwritten until a known boundary comes.
      if (MimeParseHeader(r, scratch) == 1 && scratch[0] && r->boundaries.size() < kMaxNesting) {
        r->boundaries.emplace_back(scratch);  // a nested multipart
        r->partText = false;
      }
      continue;
    }
    if (!r->partText) continue;
    if (r->partEnriched) MimeWriteEnriched(r, out);
    else MimeWritePlain(r, out);
  }
  return 1;
}

// A null or empty outputPath sends the text to a standard stream, which is flushed but left open.
// Otherwise a .tmp file is renamed over outputPath only after a good flush and close, so a failure
// there leaves the old file.
int MimeMessageToText(const char* inputPath, const char* outputPath) {
  MimeReader* r = MimeReaderNew();
  if (!MimeReaderOpen(r, inputPath)) {
    MimeReaderFree(r);
    return 0;
  }
  const bool toFile = outputPath && *outputPath;
  std::string tmp = toFile ? std::string(outputPath) + ".tmp" : std::string();
  std::FILE* out = toFile ? std::fopen(tmp.c_str(), "w") : OpenFileOrStdStream(nullptr, "w");
  if (!out) {
    MimeReaderFree(r);
    return 0;
  }
  MimeReaderRun(r, out);
  // The input is closed before the rename, so both paths may name the same file.
  MimeReaderFree(r);
  if (!toFile) {
    std::fflush(out);
    return 1;
  }
  bool ok = std::fflush(out) == 0;
  ok = std::fclose(out) == 0 && ok;
  if (!ok || std::rename(tmp.c_str(), outputPath) != 0) {
    ::unlink(tmp.c_str());
    return 0;
  }
  return 1;
}

}  // namespace textlib
