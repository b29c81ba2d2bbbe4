/*
 * Tests the conversion of mail messages to plain text, along with the header tokenizer and header
 * parser beneath it. Most cases go through one helper that writes a message to a temporary file,
 * converts it and reads back the output. Expected text is in Shift-JIS whatever character set the
 * message declares. The reader tests use the order new, open, tokens or header, free.
 */
#include <gtest/gtest.h>

#include <string>

#include "test_util.h"
#include "textlib/mime.h"

using namespace textlib;
using textlib_test::TempDir;

namespace {
// Converts a message held in memory; CR LF line ends unless lf is set.
std::string Convert(const std::string& message, bool lf = false) {
  TempDir dir;
  std::string m = message;
  if (!lf) {
    std::string crlf;
    // Each line feed gets a carriage return before it, so the cases can be written with plain \n.
    for (char c : m) {
      if (c == '\n') crlf += '\r';
      crlf += c;
    }
    m = crlf;
  }
  std::string in = dir.File("m.eml", m);
  std::string out = dir.Path("out.txt");
  // A failed conversion is recorded here without leaving the helper, so the caller's comparison
  // still runs.
  EXPECT_EQ(MimeMessageToText(in.c_str(), out.c_str()), 1);
  return textlib_test::ReadFile(out);
}
}  // namespace

TEST(MimeBodies, Cases) {
  struct Case { const char* name; std::string message; std::string want; };
  // In multipart messages the preamble, the epilogue and parts that are not text disappear, and an
  // inner multipart returns to the outer one when it closes. In enriched text a single line break
  // becomes a space, a blank line becomes one break, "<<" stands for '<', and param contents are
  // dropped. In quoted-printable a final '=' joins two lines, while a malformed escape such as
  // "=XY" stays as written.
  const Case cases[] = {
      {"no content type", "From: a\nSubject: s\n\nline one\nline two\n", "line one\nline two\n"},
      {"image", "Content-Type: image/gif\n\nGIF89a\n", ""},
      {"multipart",
       "Content-Type: multipart/mixed; boundary=\"b1\"\n\npreamble\n--b1\nContent-Type: text/plain\n\ntext part\n"
       "--b1\nContent-Type: application/octet-stream\n\nbinary\n--b1--\nepilogue\n",
       "text part\n"},
      {"charset after boundary",
       "Content-Type: multipart/mixed; boundary=XX; charset=us-ascii\n\n--XX\n\nbody\n--XX--\n", "body\n"},
      {"enriched", "Content-Type: text/enriched\n\nHello\nworld\n\nBye\n", "Hello world\nBye"},
      {"enriched commands",
       "Content-Type: text/enriched\n\n<bold>Bold</bold> <<less\n<param>hidden</param>x\n<nofill>a\nb\n</nofill>",
       "Bold <less x a\nb\n"},
      {"quoted-printable soft break",
       "Content-Type: text/plain\nContent-Transfer-Encoding: quoted-printable\n\nabc=\ndef\n", "abcdef\n"},
      {"quoted-printable escapes",
       "Content-Type: text/plain; charset=shift_jis\nContent-Transfer-Encoding: quoted-printable\n\n=82=A0 a=3Db =XY\n",
       "あ a=b =XY\n"},
      {"folded header",
       "Content-Type: text/plain;\n charset=\"iso-2022-jp\"\nContent-Transfer-Encoding:\n\t7bit\n\nplain\n", "plain\n"},
      {"type then encoding",
       "Content-Type: text/plain\nContent-Transfer-Encoding: quoted-printable\nSubject: x\n\nq=\nr\n", "qr\n"},
      {"nested multipart",
       "Content-Type: multipart/mixed; boundary=outer\n\n--outer\nContent-Type: multipart/alternative; boundary=inner\n\n"
       "--inner\nContent-Type: text/plain\n\ninner text\n--inner--\nafter inner\n--outer\n"
       "Content-Type: text/plain\n\nsecond\n--outer--\n",
       "inner text\nsecond\n"},
      {"boundary inside quoted-printable",
       "Content-Type: multipart/mixed; boundary=\"=_b\"\n\n--=_b\nContent-Type: text/plain\n"
       "Content-Transfer-Encoding: quoted-printable\n\nx=3Dy\n--=_b--\n",
       "x=y\n"},
      {"bad encoded word", "Subject: =?iso-2022-jp?B?####?=\nContent-Type: text/plain\n\nok\n", "ok\n"},
      {"header to end of file", "Subject: only a header", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Convert(c.message), c.want) << c.name;
}

TEST(MimeBodies, LfAndCrLfReadAlike) {
  const std::string msg = "Content-Type: multipart/mixed; boundary=\"b\"\n\n--b\nContent-Type: text/plain\n\none\ntwo\n--b--\n";
  // The boundary has to be recognised with or without a carriage return at the end of its line.
  EXPECT_EQ(Convert(msg, true), "one\ntwo\n");
  EXPECT_EQ(Convert(msg, false), "one\ntwo\n");
}

TEST(MimeBodies, JapaneseEncodings) {
  const std::string utf8 = "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe3\x83\xa1\xe3\x83\xbc\xe3\x83\xab\n";
  // One expected value serves all three character sets.
  const std::string sjis = textlib_test::Iconv(utf8, "UTF-8", "SHIFT_JIS");
  // The message names no transfer encoding, so the body bytes go straight to the character set
  // conversion.
  for (const char* cs : {"ISO-2022-JP", "EUC-JP", "SHIFT_JIS"}) {
    std::string msg = std::string("Content-Type: text/plain; charset=") + cs + "\n\n" +
                      textlib_test::Iconv(utf8, "UTF-8", cs);
    EXPECT_EQ(Convert(msg), sjis) << cs;
  }
}

TEST(MimeBodies, LongLinesAreSplitNotLost) {
  std::string line(5000, 'x');
  std::string out = Convert("Content-Type: text/plain\n\n" + line + "\n");
  // A line this long may come out in several pieces. Dropping the line breaks and comparing the
  // rest shows that no character was lost or repeated at a split.
  std::string joined;
  for (char c : out)
    if (c != '\n') joined += c;
  EXPECT_EQ(joined, line);
}

TEST(MimeBodies, LineOfExactlyTheBufferLength) {
  // At this length the line must come out whole, with no extra break before its own.
  std::string line(1023, 'y');
  // The header line has the same length: 8 characters of "X-Long: " plus 1015 make 1023. The type
  // header after it must still be read.
  EXPECT_EQ(Convert("X-Long: " + std::string(1015, 'h') + "\nContent-Type: text/plain\n\n" + line + "\nz\n"),
            line + "\nz\n");
  // Run again with bare line feeds, since the line ending takes one byte less.
  EXPECT_EQ(Convert("Content-Type: text/plain\n\n" + line + "\nz\n", true), line + "\nz\n");
}

TEST(MimeReader, MissingFiles) {
  EXPECT_EQ(MimeMessageToText("/nonexistent/message.eml", nullptr), 0);
  TempDir dir;
  std::string in = dir.File("m.eml", "x\r\n");
  // The input exists this time, so the 0 comes from the output path.
  EXPECT_EQ(MimeMessageToText(in.c_str(), "/nonexistent/dir/out.txt"), 0);
}

TEST(MimeTokens, HeaderTokens) {
  TempDir dir;
  // Once the C++ escapes are resolved, the header carries a quoted name with backslash-escaped
  // quotes inside it.
  std::string in = dir.File("h.eml", "Content-Type: text/plain; name=\"a \\\"b\\\"\"\r\n\r\n");
  MimeReader* r = MimeReaderNew();
  ASSERT_EQ(MimeReaderOpen(r, in.c_str()), 1);
  char tok[kMimeLineBuf];
  std::vector<std::pair<int, std::string>> got;
  // Stops at the empty line that closes the header. Spaces produce no token, punctuation comes
  // back as its own code with empty text, and a quoted string arrives without its outer quotes and
  // backslashes.
  for (int t; (t = MimeNextToken(r, tok)) != kMimeHeaderEnd;) got.emplace_back(t, tok);
  const std::vector<std::pair<int, std::string>> want = {
      {kMimeAtom, "Content-Type"}, {':', ""}, {kMimeAtom, "text"}, {'/', ""}, {kMimeAtom, "plain"},
      {';', ""}, {kMimeAtom, "name"}, {'=', ""}, {kMimeQuoted, "a \"b\""},
  };
  EXPECT_EQ(got, want);
  MimeReaderFree(r);
}

TEST(MimeHeader, ParsesTypeParametersAndEncoding) {
  TempDir dir;
  std::string in = dir.File("h.eml",
                            "Content-Type: multipart/mixed; charset=euc-jp; boundary=\"=_abc\"\r\n"
                            "Content-Transfer-Encoding: 8bit\r\n\r\n");
  MimeReader* r = MimeReaderNew();
  ASSERT_EQ(MimeReaderOpen(r, in.c_str()), 1);
  // As large as a line buffer, because the boundary is copied out of the header.
  char boundary[kMimeLineBuf];
  EXPECT_EQ(MimeParseHeader(r, boundary), 1);
  EXPECT_STREQ(boundary, "=_abc");
  EXPECT_STREQ(r->charset, "euc-jp");
  // A multipart type is not itself text, even with a charset given.
  EXPECT_FALSE(r->partText);
  MimeReaderFree(r);
}
