// MIME message reader: a mail or news message becomes plain Shift-JIS text
// (text parts only; text/enriched reduced to its text, quoted-printable
// decoded).
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace textlib {

constexpr int kMimeLineBuf = 1024;

struct MimeReader {
  std::FILE* in = nullptr;
  int tokenPos = -1;        // -1: take a new line
  bool tokenLineStart = false;  // the last token began an unfolded header line
  bool nextLineStart = false;   // the line in the buffer is a new, unread field line
  bool headerEndPending = false;
  // text/enriched state, reset for every part.
  int paramDepth = 0;
  int pendingNewlines = 0;
  int nofillDepth = 0;
  bool inCommand = false;
  char command[62] = {};
  int commandLen = 0;
  bool lineStart = false;
  bool eof = false;
  bool eofReported = false;
  int encoding = 0;      // of the whole file
  int partEncoding = 0;  // from the part's charset, else the file's
  bool multipart = false;
  bool partText = false, partEnriched = false, partQuotedPrintable = false;
  bool softBreak = false;  // the current body line ended in a soft line break
  char boundary[kMimeLineBuf] = {};
  int boundaryLength = 0;
  // Boundaries of the open multiparts, the message's first; nested parts
  // push theirs.
  std::vector<std::string> boundaries;
  int boundaryLevel = -1;  // which one the current line is, -1 none
  bool boundaryClosing = false;
  char charset[64] = {};
  char line[kMimeLineBuf + 4] = {};
  int lineLength = 0;
};

int MimeMessageToText(const char* inputPath, const char* outputPath);
MimeReader* MimeReaderNew();
void MimeReaderFree(MimeReader* r);
int MimeReaderOpen(MimeReader* r, const char* path);
int MimeReaderRun(MimeReader* r, std::FILE* out);
int MimeReadLine(MimeReader* r, int bodyMode);

enum MimeTokenCode { kMimeAtom = 1, kMimeQuoted = 2, kMimeControl = 3, kMimeHeaderEnd = -2 };
int MimeNextToken(MimeReader* r, char* token);  // token: kMimeLineBuf bytes
int MimeParseHeader(MimeReader* r, char* boundary);  // boundary: kMimeLineBuf bytes
int MimeIsBoundary(const MimeReader* r);
void MimeWritePlain(MimeReader* r, std::FILE* out);
void MimeWriteEnriched(MimeReader* r, std::FILE* out);

}  // namespace textlib
