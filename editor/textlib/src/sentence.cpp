/*
 * Reshapes a Shift-JIS paragraph, in the caller's buffer, into logical lines that start with a
 * kind byte and a flag byte and end in a newline. Shaper walks the input lines: ClassifyLine
 * judges one, MeasureLineHeadToken splits off its number or bullet, and the character loop gathers
 * text in a Pending until a sentence end, gap, rule or short line makes Finish hand it to
 * EmitLine. The class numbers from SjisCharClass steer these decisions. ShapeState outlives a
 * call: averages, indentation levels, claim mode and separator words carry over to the next
 * paragraph, so results depend on the order of calls.
 */
#include "textlib/sentence.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "textlib/sjis.h"

namespace textlib {
namespace {
using U8 = unsigned char;

// Entries are compared whole and with their full stops. The first letter of the word picks the
// list, so a capitalised entry belongs here and a lower-case one in kLowAbbrev.
const char* const kCapAbbrev[] = {"Jan.", "Feb.", "Mar.", "Apr.", "Jun.", "Jul.", "Aug.", "Sep.", "Oct.",
                                  "Nov.", "Dec.", "Mrs.", "U.S.", "M.D.", "Vol.", "Prof.", "Ph.D."};
const char* const kLowAbbrev[] = {"i.e.", "e.g.", "f.g.", "vol.", "approx.", "ex.", "pp.", "cf.", "tel."};
const char* const kClaimIntros[] = {"What is claimed is", "What I claim is", "What We claim is",
                                    "I claim", "We claim", "- claim"};

bool IsUpper(U8 c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(U8 c) { return c >= 'a' && c <= 'z'; }
bool IsDigit(U8 c) { return c >= '0' && c <= '9'; }
bool IsLetter(U8 c) { return IsUpper(c) || IsLower(c); }

// Bytes to step from p. A lead byte before a newline or the terminator counts as one byte, so a
// walk cannot jump over the end of a line. At the terminator the width is 0, so loops must test
// for the end themselves.
int Width(const char* p) {
  const U8 c = static_cast<U8>(p[0]);
  if (c == 0) return 0;
  if (IsSjisLeadByte(c) && p[1] && p[1] != '\n') return 2;
  if (c == '\\' && p[1] && static_cast<U8>(p[1]) > 0x20 && static_cast<U8>(p[1]) < 0x7F) return 2;
  return 1;
}

// Class 1 is a space or control byte, 2 a tab, 41 the double-byte space.
bool IsBlankClass(int c) { return c == 1 || c == 2 || c == 41; }
bool IsEnd(const char* p) { return *p == 0 || *p == '\n'; }

bool InList(const char* const* list, std::size_t n, const char* word, std::size_t len) {
  for (std::size_t i = 0; i < n; ++i)
    if (std::strlen(list[i]) == len && std::memcmp(list[i], word, len) == 0) return true;
  return false;
}

bool StartsWith(const char* p, const char* s) { return std::strncmp(p, s, std::strlen(s)) == 0; }

}  // namespace

// The seeds agree with each other: 700 / 10 = 70 and 100 / 5 = 20. Starting from counts above zero
// keeps the divisors nonzero and damps the first lines: one of 40 bytes moves the average only to
// 740 / 11 = 67.
void ShapeState::ResetStatistics() {
  linesSeen = 10;
  averageLength = 70;
  totalLength = 700;
  shortSeen = 5;
  averageShort = 20;
  totalShort = 100;
}

ShapeState& EditorShapeState() {
  static ShapeState state;
  return state;
}

// Class 0 is the end of a line, 1 to 27 are single-byte characters, 41 to 91 double-byte ones and
// 101 upwards backslash sequences. Callers compare ranges and do sums on these numbers: an opening
// bracket plus 4 (single-byte) or plus 20 (double-byte) is its closer, so renumbering breaks them.
int SjisCharClass(const char* position) {
  const auto* p = reinterpret_cast<const U8*>(position);
  const U8 c = p[0];
  if (c == 0 || c == '\n') return 0;
  if (c == '\\') {
    switch (p[1]) {
      case '[':
        // The closing tag must be tried before the general opener 101, or it would be treated as
        // an ordinary protected span.
        if (StartsWith(position, "\\[</A>\\]") || StartsWith(position, "\\[</a>\\]")) return 106;
        return 101;
      case '{': return 102;
      case ']': return 103;
      case '}': return 104;
      case '|': return 105;
      default: break;
    }
    // This is the same test as in Width, so a class 109 character is two bytes wide, while a lone
    // backslash is class 19 and one byte.
    if (p[1] > 0x20 && p[1] < 0x7F) return 109;
    return 19;
  }
  if (c == '\t') return 2;
  if (c < '!') return 1;
  if (IsDigit(c)) return 3;
  if (IsUpper(c)) return 4;
  if (IsLower(c)) return 5;
  if (c < 0x80) {
    switch (c) {
      case ',': return 6;
      case '.': return 7;
      case '\'': return 8;
      case '`': return 9;
      case '"': return 10;
      case '-': case '=': case '_': return 15;
      case '#': case '*': case '+': return 16;
      case '$': case '%': case '&': case '/': return 17;
      case '!': case ':': case ';': case '?': return 18;
      case '(': return 20;
      case '[': return 21;
      case '{': return 22;
      case '<': return 23;
      case ')': return 24;
      case ']': return 25;
      case '}': return 26;
      case '>': return 27;
      default: return 19;
    }
  }
  // A high byte that is not a lead byte, or a lead byte right before the terminator, is classed as
  // a blank.
  if (!IsSjisLeadByte(c) || p[1] == 0) return 1;
  const unsigned code = static_cast<unsigned>(c) << 8 | p[1];
  const U8 t = p[1];
  if (code == 0x8140) return 41;
  if (code >= 0x824F && code <= 0x8258) return 42;
  if (code >= 0x8260 && code <= 0x8279) return 43;
  if (code >= 0x8281 && code <= 0x829A) return 44;
  if (code >= 0x829F && code <= 0x82F1) return 45;
  // The long vowel mark 0x815B lies outside the katakana range but belongs to the words written in
  // it.
  if ((code >= 0x8340 && code <= 0x8396) || code == 0x815B) return 46;
  if (((c == 0x83 || c == 0x88) && t >= 0x9F && t <= 0xFC) || (c == 0x84 && t >= 0x40 && t <= 0x91) ||
      (c >= 0x89 && c <= 0x9F) || c >= 0xE0)
    return 47;
  if (code == 0x8141 || code == 0x8143) return 48;
  if (code == 0x8144) return 49;
  if (code == 0x8165) return 50;
  if (code == 0x8167) return 51;
  if (code == 0x8166) return 52;
  if (code == 0x8168) return 53;
  if (code == 0x815C || code == 0x815D || code == 0x8160 || code == 0x817C || code == 0x8181) return 54;
  if (code == 0x8145) return 55;
  if (code >= 0x8196 && code <= 0x81A6) return 56;
  if (code == 0x8142 || (code >= 0x8146 && code <= 0x8149)) return 58;
  if (code >= 0x8169 && code <= 0x817A) {
    // Opening and closing brackets alternate in the code table. 0x8175 is at offset 12 and gives
    // 63 + 6 = 69; its partner 0x8176 gives 83 + 6 = 89, exactly 20 more.
    if ((code - 0x8169) % 2 == 0) return 63 + static_cast<int>(code - 0x8169) / 2;
    return 83 + static_cast<int>(code - 0x816A) / 2;
  }
  return 59;
}

// Length of a run of dashes, equals signs and underscores, or 0 when it is not a rule. Before a
// blank or the line end one character is enough; before a letter it takes three, so "--abc" gives
// 0 and "---abc" gives 3. Before anything else, as in "-5", it is 0.
int MeasureRuleRun(const char* text) {
  int n = 0;
  while (text[n] == '-' || text[n] == '=' || text[n] == '_') ++n;
  const U8 c = static_cast<U8>(text[n]);
  if (c == 0 || c == '\n' || c == ' ' || c == '\t' || (c == 0x81 && static_cast<U8>(text[n + 1]) == 0x40)) return n;
  if (IsLetter(c)) return n >= 3 ? n : 0;
  return 0;
}

// Counts bytes, not characters. Before other text one double-byte symbol is 2 bytes and gives 0,
// while two of them are 4 bytes and pass the limit of 3.
int MeasureSymbolRun(const char* text) {
  int n = 0;
  for (;;) {
    int cls = SjisCharClass(text + n);
    if (cls == 15 || cls == 16) n += 1;
    else if (cls == 54 || cls == 56) n += 2;
    else break;
  }
  if (IsEnd(text + n) || text[n] == ' ') return n;
  return n >= 3 ? n : 0;
}

// Nonzero only if the whole rest of the line is symbols and blanks with at least one symbol. The
// length includes trailing blanks; a line of blanks alone gives 0.
int RuleLineLength(const char* text) {
  int n = 0;
  bool rule = false;
  while (!IsEnd(text + n)) {
    int cls = SjisCharClass(text + n);
    bool blank = cls == 1 || cls == 2;
    if (!(blank || (cls >= 15 && cls <= 17) || (cls >= 54 && cls <= 56) || cls == 41)) return 0;
    if (!blank && cls != 41) rule = true;
    n += Width(text + n);
  }
  return rule ? n : 0;
}

// Returns bit flags and updates the averages, so it must run once per line. Without double-byte
// characters the line gets 1 (no letters), 2 (plain text) or 4 (other symbols, or five or more
// rule characters). With them it gets 8 if no ASCII letter occurs, else none of these. 0x10 marks
// a line that looks like a title, 0x40 one that ends its logical line.
int ClassifyLine(ShapeState& st, int level, const char* line) {
  int upper = 0, lower = 0, digits = 0, rules = 0, others = 0, asciiLetters = 0;
  bool dbl = false;
  int words = 0, capWords = 0, digitWords = 0, longWords = 0, counted = 0;
  int len = 0;
  int wordLen = 0;
  U8 wordFirst = 0;
  auto endWord = [&]() {
    if (wordLen > 0) {
      ++words;
      bool cap = IsUpper(wordFirst), dig = IsDigit(wordFirst);
      // Short lower-case words are left out of the title test. In "Method of Making Paper" three
      // words count and all three are capitalised, so "of" does not stop it from being a title.
      if (cap || dig || wordLen > 3) ++counted;
      if (cap) ++capWords;
      if (dig) ++digitWords;
      if (wordLen > 5) ++longWords;
    }
    wordLen = 0;
  };
  // Last character that is neither blank nor inside a protected span; it decides below whether a
  // short line ends with a mark.
  const char* last = nullptr;
  for (const char* p = line; !IsEnd(p);) {
    int cls = SjisCharClass(p);
    int w = Width(p);
    if (cls == 101 || cls == 102) {
      // Protected spans do not count.
      const char* close = std::strstr(p, cls == 101 ? "\\]" : "\\}");
      const char* nl = std::strchr(p, '\n');
      // An unclosed span runs to the line end. The 2 taken off makes close + 2 land on the
      // newline: for "\[ab" and a newline, 5 - 1 - 2 = 2, and 2 + 2 = 4 is the newline's offset.
      if (!close || (nl && close > nl)) close = p + std::strlen(p) - (nl ? std::strlen(nl) : 0) - 2;
      endWord();
      len += static_cast<int>(close + 2 - p);
      p = close + 2;
      continue;
    }
    if (!IsBlankClass(cls)) last = p;
    if (w == 2 && IsSjisLeadByte(static_cast<U8>(*p))) dbl = true;
    if (cls == 4 || cls == 43) ++upper;
    else if (cls == 5 || cls == 44) ++lower;
    else if (cls == 3 || cls == 42) ++digits;
    else if (cls == 15 || cls == 17 || cls == 54) ++rules;
    else if (cls == 16 || cls == 19 || (cls >= 20 && cls <= 27) || cls == 109 || cls == 56 || cls == 59) ++others;
    if (cls == 4 || cls == 5) ++asciiLetters;
    if (cls == 3 || cls == 4 || cls == 5) {
      if (wordLen == 0) wordFirst = static_cast<U8>(*p);
      wordLen += 1;
    } else if (cls == 7 || cls == 8) {
      if (wordLen > 0) wordLen += 1;  // U.S. and don't stay one word
    } else {
      endWord();
    }
    len += w;
    p += w;
  }
  endWord();
  int flags;
  if (dbl) flags = asciiLetters == 0 ? 8 : 0;
  else if (upper > 0) flags = ((lower == 0 && others == 0 && rules < 5) ? 0x10 : 0) | ((others > 0 || rules >= 5) ? 4 : 2);
  else flags = lower == 0 ? 1 : ((others > 0 || rules >= 5) ? 4 : 2);
  if (flags & (2 | 4 | 8)) {
    if (!dbl && counted > 0 &&
        (capWords + digitWords == counted && capWords > 0
             ? true
             : (capWords > 1 && digitWords < capWords && longWords < 2 && (capWords + digitWords) * 3 >= words * 2)))
      flags |= 0x10;
    // With averages 70 and 20, a double-byte line counts as short below 35 bytes. At level 12 the
    // last test raises that to below 46, since an indented line has less room.
    if ((flags & (2 | 4)) || len < st.averageLength / 2 || len < st.averageShort + 6 ||
        (level > 7 && len + 2 * level < st.averageLength))
      flags |= 0x40;
  }
  // The averages move only after the flags are set, so a line is judged by the lines before it,
  // not by itself.
  st.linesSeen += 1;
  st.totalLength += len;
  st.averageLength = st.totalLength / st.linesSeen;
  if (flags & 0x40) {
    st.shortSeen += 1;
    st.totalShort += len;
    st.averageShort = st.totalShort / st.shortSeen;
    // Outside the server revision a short line keeps 0x40 only if it ends in a closing mark;
    // otherwise it may join the next line. It has already been counted among the short lines
    // above.
    if (!st.serverRevision) {
      bool ends = false;
      if (last) {
        const U8 c = static_cast<U8>(*last);
        if (c == '.' || c == '!' || c == ':' || c == ';' || c == '?') ends = true;
        int cls = SjisCharClass(last);
        if (cls == 49 || cls == 58) ends = true;
      }
      if (!ends) flags &= ~0x40;
    }
  }
  return flags;
}

// Returns the byte length of a list number or bullet at the start of text, or 0 for none. bullet
// is set to 1 for symbols and for a number followed by a tab, and stays 0 for other numbering.
int MeasureLineHeadToken(const ShapeState& st, const char* text, int* bullet) {
  *bullet = 0;
  if (!st.serverRevision && (StartsWith(text, "(株)") || StartsWith(text, "（株）"))) return 0;
  const int first = SjisCharClass(text);
  if (first == 55 || first == 56) {
    int n = 0;
    while (SjisCharClass(text + n) == 55 || SjisCharClass(text + n) == 56) n += 2;
    *bullet = 1;
    return n;
  }
  if (first == 54) {
    int n = st.serverRevision ? MeasureRuleRun(text) : MeasureSymbolRun(text);
    if (n > 0) {
      *bullet = 1;
      return n;
    }
    return 0;
  }
  if (first == 15) {
    int n = MeasureRuleRun(text);
    if (n > 0) {
      *bullet = 1;
      return n;
    }
    return 0;
  }
  // A dollar sign before a digit is a price, not a bullet.
  if (first == 16 || (first == 17 && !(text[0] == '$' && IsDigit(static_cast<U8>(text[1]))))) {
    // strchr also finds the terminating zero of its set, so text[n] is tested as well to stop at
    // the end of the text.
    int n = 0;
    while (std::strchr("#*+$%&/", text[n]) && text[n]) ++n;
    *bullet = 1;
    return n;
  }
  // Numbering: an optional opening bracket, one letter or a digit group (or
  // one Japanese letter), then a closing bracket or a full stop and a blank.
  int i = 0;
  bool bracket = false;
  if ((first >= 20 && first <= 23) || (first >= 63 && first <= 71)) {
    bracket = true;
    i += Width(text);
  }
  int letters = 0, digitsSeen = 0, japanese = 0;
  for (;;) {
    int cls = SjisCharClass(text + i);
    if (cls == 3 || cls == 42) { ++digitsSeen; i += Width(text + i); continue; }
    if (cls == 4 || cls == 5 || cls == 43 || cls == 44) { ++letters; i += Width(text + i); continue; }
    if (cls >= 45 && cls <= 47) { ++japanese; i += 2; continue; }
    break;
  }
  if (letters + digitsSeen + japanese == 0) return 0;
  // A head is one letter, one Japanese character or any number of digits, never a mixture: "a)"
  // and "12)" pass, "ab)" and "1a)" do not.
  if (letters > 1 || japanese > 1 || (letters && (digitsSeen || japanese)) || (japanese && digitsSeen)) return 0;
  const int cls = SjisCharClass(text + i);
  auto blankAt = [&](int k) {
    int c = SjisCharClass(text + k);
    return c == 1 || c == 2 || c == 41;
  };
  // The opening bracket is optional here, so "(1)" gives 3 and "1)" gives 2.
  if (cls >= 24 && cls <= 27) return i + 1;
  if (cls >= 83 && cls <= 91) {
    if ((cls == 89 || cls == 90) && !blankAt(i + 2)) return 0;  // 」 』 need a blank after
    return i + 2;
  }
  // An opening bracket without a closer is ordinary text, so "(1. " is not a head.
  if (bracket) return 0;
  if (cls == 7 || cls == 49 || text[i] == ':') {
    int w = Width(text + i);
    // The blank is required but not included in the length: "1. x" gives 2, while "1.5" gives 0.
    // The end of the line does not count as a blank.
    if (blankAt(i + w)) return i + w;
    // In claim mode a number and full stop are a head even without a blank, so "1.A" gives 2.
    if (st.claimMode && digitsSeen && cls == 7) return i + w;
    return 0;
  }
  if (cls == 2 && digitsSeen) {
    *bullet = 1;
    return i;
  }
  return 0;
}

// Decides whether the full stop at the end of word closes a sentence; length includes the stop. It
// also reads what follows word + length, so word must point into the whole line and not at a
// cut-out copy.
int IsSentenceEndAfterPeriod(const char* word, int length) {
  if (length <= 0) return 1;
  const auto* w = reinterpret_cast<const U8*>(word);
  if (length >= 2) {
    // A closing bracket or a digit before the stop settles it at once: "(a)." and "1998." end a
    // sentence.
    int cls = SjisCharClass(word + length - 2);
    if ((cls >= 24 && cls <= 27) || (cls >= 83 && cls <= 91) || cls == 3) return 1;
  }
  int i = 0;
  bool numeric = false;
  // Skips leading quotes and brackets to reach the word itself. After a digit it jumps to the next
  // full stop; if that is the last character, the number ends the sentence.
  while (i < length && !IsLetter(w[i]) && w[i] != '.') {
    if (IsDigit(w[i])) {
      numeric = true;
      while (i < length && w[i] != '.') ++i;
      if (length - i < 2) return 1;
      break;
    }
    ++i;
  }
  const int n = length - i;
  if (n < 2) return 0;
  const char* s = word + i;
  const char* after = word + length;
  const char sep = *after;
  while (*after == ' ' || *after == '\t') ++after;
  const int next = SjisCharClass(after);
  // With nothing more on the line, the stop ends the sentence before any abbreviation is looked
  // up, so "Mrs." at the line end counts as an end.
  if (next == 0 || IsBlankClass(next)) return 1;
  if (next == 5) return 0;
  const bool nextCap = next == 4;
  const U8 lastc = w[length - 1];
  if (lastc == '\'' || lastc == '"' || lastc == ')' || lastc == ']') {
    if (!nextCap) return 0;
    const bool cap = IsUpper(static_cast<U8>(s[0]));
    // The closing quote or bracket is left out of the comparison by n - 1: "Mrs.)" is looked up as
    // "Mrs.".
    if (cap ? InList(kCapAbbrev, std::size(kCapAbbrev), s, static_cast<std::size_t>(n - 1))
            : InList(kLowAbbrev, std::size(kLowAbbrev), s, static_cast<std::size_t>(n - 1)))
      return 0;
    return 1;
  }
  if (numeric || s[0] != '.') {
    const bool cap = IsUpper(static_cast<U8>(s[0]));
    // A single capital is taken as an initial, so "J. Smith" stays together, while "a." before a
    // capital ends.
    if (n == 2) return cap ? 0 : 1;
    if (n == 3) {
      if (std::strncmp(s, "Hi.", 3) == 0) return 1;
      // "No. 5" is a number reference and "No. He" a whole sentence; the capital after it tells
      // them apart.
      if (std::strncmp(s, "No.", 3) == 0) return nextCap ? 1 : 0;
      if (IsLower(static_cast<U8>(s[0])))
        return (nextCap && !InList(kLowAbbrev, std::size(kLowAbbrev), s, 3)) ? 1 : 0;
      // Other capitalised two-letter words, such as "Mr." and "Dr.", are taken as titles and do
      // not end the sentence.
      return 0;
    }
    if (cap) {
      if (n == 4 && IsUpper(static_cast<U8>(s[0])) && s[1] == '.' && IsUpper(static_cast<U8>(s[2])) && s[3] == '.')
        return 0;
      if (InList(kCapAbbrev, std::size(kCapAbbrev), s, static_cast<std::size_t>(n))) return 0;
      // "Fig. 3" stays whole because a space separates stop and number; a tab there makes it an
      // end.
      if (next == 3) return sep != ' ' ? 1 : 0;
      return 1;
    }
    return InList(kLowAbbrev, std::size(kLowAbbrev), s, static_cast<std::size_t>(n)) ? 0 : 1;
  }
  return 0;
}

// Simpler rules for the server revision: no abbreviation tables, just length, the next character
// and a few fixed words.
int IsSentenceEndAfterPeriodServer(const char* word, int length) {
  // word: from the last blank up to the blank after the full stop.
  int start = length;
  while (start > 0 && word[start - 1] != ' ' && word[start - 1] != '\t') --start;
  const char* s = word + start;
  const int n = length - start;
  const char* after = word + length;
  while (*after == ' ' || *after == '\t') ++after;
  const int next = SjisCharClass(after);
  if (n <= 2) return 1;
  // Double-byte text after the stop also ends the sentence here. These tests on the next character
  // come before the length test, so "paper. it" goes on although the word is long.
  if (next == 0 || IsBlankClass(next) || (next >= 41 && next < 101)) return 1;
  if (next == 5) return 0;
  const bool nextCap = next == 4;
  const U8 lastc = static_cast<U8>(s[n - 1]);
  if (lastc == '"' || lastc == '\'' || lastc == ')' || lastc == ']') return nextCap ? 1 : 0;
  if (n > 5) return 1;
  const bool cap = IsUpper(static_cast<U8>(s[0]));
  if (n == 3) {
    if (!nextCap) return 0;
    if (cap) return std::strncmp(s, "No.", 3) == 0 ? 1 : 0;
    return 1;
  }
  if (cap) {
    if ((n == 4 && std::strncmp(s, "Mrs.", 4) == 0) || (n == 5 && std::strncmp(s, "Prof.", 5) == 0)) return 0;
    return nextCap ? 1 : 0;
  }
  if (n == 4 && (std::strncmp(s, "i.e.", 4) == 0 || std::strncmp(s, "e.g.", 4) == 0 || std::strncmp(s, "f.g.", 4) == 0))
    return 0;
  return 1;
}

// Turns claim mode on when a line ends in one of the intros plus a colon or semicolon. Only the
// tail is compared, so words before the intro do no harm. Once on, the mode holds for the
// paragraphs that follow.
void DetectClaimIntro(ShapeState& st, const char* line) {
  if (!st.claimSwitch || st.claimMode) return;
  std::size_t n = std::strlen(line);
  while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == ' ')) --n;
  if (n == 0 || (line[n - 1] != ':' && line[n - 1] != ';')) return;
  --n;
  for (const char* intro : kClaimIntros) {
    std::size_t k = std::strlen(intro);
    if (n >= k && std::memcmp(line + n - k, intro, k) == 0) {
      st.claimMode = true;
      return;
    }
  }
}

// Removes the markers and keeps the text between them; the curly pair stays. Double-byte
// characters are copied whole because their second byte may equal a backslash.
void StripProtectMarkers(std::string& line) {
  std::string out;
  out.reserve(line.size());
  for (std::size_t i = 0; i < line.size();) {
    const U8 c = static_cast<U8>(line[i]);
    if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '[' || line[i + 1] == ']')) {
      i += 2;
      continue;
    }
    std::size_t w = (IsSjisLeadByte(c) && i + 1 < line.size()) ? 2 : 1;
    out.append(line, i, w);
    i += w;
  }
  line.swap(out);
}

// The result is never longer than text, so out needs strlen(text) + 1 bytes. The work is done on a
// copy, so out may be text itself.
int StripProtectMarkersCopy(const char* text, char* out) {
  std::string s(text);
  StripProtectMarkers(s);
  std::memcpy(out, s.c_str(), s.size() + 1);
  return static_cast<int>(s.size());
}

namespace {
// Byte offsets of character starts of s from..end, for matching whole characters.
bool MatchAt(const std::string& s, std::size_t at, const char* word, std::size_t n) {
  return at + n <= s.size() && std::memcmp(s.data() + at, word, n) == 0;
}
}  // namespace

// Expects a line with its two header bytes and closing newline. Each word is searched in the
// result of the words before it, so their order in the definition matters. When a split would pass
// limit, the splits made so far are returned.
std::string SplitAtSeparatorWords(const ShapeState& st, const std::string& line, std::size_t limit) {
  std::string s = line;
  for (int k = 0; k < st.wordCount; ++k) {
    const char* word = st.pool + st.words[k].offset;
    const std::size_t wn = std::strlen(word);
    if (wn == 0) continue;
    std::size_t ls = 0;  // start of the current line (its header)
    // Starts beyond the header and the first text byte, so a word at the very start of a line is
    // not matched there.
    std::size_t i = ls + 3;
    while (i < s.size()) {
      if (s[i] == '\n') {
        ls = i + 1;
        i = ls + 3;
        continue;
      }
      if (!MatchAt(s, i, word, wn)) {
        i += (IsSjisLeadByte(static_cast<U8>(s[i])) && i + 1 < s.size() && s[i + 1] != '\n') ? 2 : 1;
        continue;
      }
      if (st.words[k].breakAfter) {
        // Blanks after the word are dropped at the break. If only blanks remain on the line there
        // is no split, which avoids an empty line.
        std::size_t e = i + wn, j = e;
        while (j < s.size() && s[j] == ' ') ++j;
        if (j >= s.size() || s[j] == '\n') {
          i = e;
          continue;
        }
        // New lines get a blank header. With the word ",", the text "ab,cd" becomes "ab," and
        // "cd".
        std::string next = s.substr(0, e) + "\n  " + s.substr(j);
        if (next.size() > limit) return s;
        s.swap(next);
        ls = e + 1;
        i = ls + 3;
      } else {
        // Breaks before the word, dropping the blanks in front. Fewer than two text bytes before
        // it are not worth a line of their own, so the word is passed over.
        std::size_t b = i;
        while (b > ls + 2 && s[b - 1] == ' ') --b;
        if (b - (ls + 2) < 2) {
          i += wn;
          continue;
        }
        std::string next = s.substr(0, b) + "\n  " + s.substr(i);
        if (next.size() > limit) return s;
        s.swap(next);
        ls = b + 1;
        // The word now starts at ls + 2, so the search resumes one byte further and cannot split
        // at the same place again.
        i = ls + 3;
      }
    }
  }
  return s;
}

namespace {

// Reads the separator words of a "%define sepaword%" paragraph.
void DefineSeparatorWords(ShapeState& st, const char* text) {
  // A new definition replaces the old set, even if it holds no words.
  st.wordCount = 0;
  std::size_t used = 0;
  const char* p = std::strchr(text, '\n');
  for (int lines = 0; p && *p && lines < 20; ++lines) {
    ++p;  // past '\n'
    if (!*p) break;
    const char* lineEnd = std::strchr(p, '\n');
    if (!lineEnd) lineEnd = p + std::strlen(p);
    // A line is one indent character, an optional bar, the word and an optional bar. "0|and"
    // breaks before "and"; "0and|" breaks after it.
    const char* q = p + 1;  // the indent character
    if (q > lineEnd) q = lineEnd;
    if (q < lineEnd && *q == '|') ++q;
    const char* w = q;
    while (q < lineEnd && *q != '|') ++q;
    const std::size_t n = static_cast<std::size_t>(q - w);
    // A word that does not fit the pool is skipped, and a later, shorter one may still be stored.
    // The extra byte is for the terminator.
    if (n > 0 && st.wordCount < 20 && used + n + 1 <= sizeof st.pool) {
      SeparatorWord& sw = st.words[st.wordCount++];
      sw.offset = static_cast<std::uint16_t>(used);
      sw.breakAfter = (q < lineEnd && *q == '|') || w[n - 1] == ',';
      std::memcpy(st.pool + used, w, n);
      st.pool[used + n] = 0;
      used += n + 1;
    }
    p = lineEnd;
  }
}

// The logical line being built, without its header. kind, flag and noTrans are fixed when the
// first piece is placed; blankRunSeen turns true once text follows a run of blanks.
struct Pending {
  std::string text;
  char kind = ' ';
  char flag = ' ';
  bool noTrans = false;
  bool lastAscii = false;
  bool blankRunSeen = false;
};

// Shapes one paragraph. Output never grows past room_, and stopped_ means that the room ran out
// and nothing more is taken. Blanks are only counted in blanks_: the next Put writes them and
// Finish drops them, so a logical line does not end in blanks.
class Shaper {
 public:
  Shaper(ShapeState& st, std::size_t room) : st_(st), room_(room) {}

  bool Run(const std::string& input);
  const std::string& Output() const { return out_; }

 private:
  void Finish();
  void EmitLine(char kind, char flag, bool noTrans, std::string text);
  void Put(const char* bytes, std::size_t n, int cls);
  void CutPending();
  int EmitRuleLine(const char* p, int rest, int run);
  // Counts the pending text with its two header bytes, newline and blanks, plus a margin of 8, so
  // that Finish can normally still write it.
  bool RoomLow() const { return out_.size() + pend_.text.size() + 2 + 1 + static_cast<std::size_t>(blanks_) + 8 >= room_; }
  bool SentenceEndAt(const char* wordStart, const char* blank) const {
    int len = static_cast<int>(blank - wordStart);
    return st_.serverRevision ? IsSentenceEndAfterPeriodServer(wordStart, len) : IsSentenceEndAfterPeriod(wordStart, len);
  }
  void ShapeLine(const char* line, bool lastLine);

  ShapeState& st_;
  std::size_t room_;
  std::string out_;
  Pending pend_;
  // Flag for the next line begun: 'P' after a forced break, blank line or rule, 'S' after a
  // bullet, tab or wide gap, and a space after a sentence end.
  char nextFlag_ = 'P';
  int blanks_ = 0;
  bool prevListHead_ = false;
  // Class of the bracket that closes the one opening this logical line, or 0.
  int closeClass_ = 0;
  bool stopped_ = false;
  char curKind_ = ' ';        // kind of lines begun on the current input line
  bool curNoTrans_ = false;
  bool lineStart_ = false;    // nothing of the input line placed yet
};

void Shaper::EmitLine(char kind, char flag, bool noTrans, std::string text) {
  if (text.empty()) return;
  char k = kind;
  if (noTrans) k = kind == 'L' ? 'l' : (kind == 'T' ? 't' : 'i');
  // Claim mode overrides the other kinds, including the untranslated ones.
  if (st_.claimMode) k = 'C';
  if (noTrans && !st_.serverRevision) StripProtectMarkers(text);
  std::string line;
  line.reserve(text.size() + 3);
  line += k;
  line += flag;
  line += text;
  line += '\n';
  // Runs after the kind is chosen, so the intro line keeps its own kind and the lines after it
  // become 'C'.
  DetectClaimIntro(st_, text.c_str());
  if (st_.wordCount > 0 && room_ > out_.size()) line = SplitAtSeparatorWords(st_, line, room_ - out_.size());
  if (out_.size() + line.size() > room_) {
    // Only what fits, still ending in a line end.
    std::size_t fit = room_ > out_.size() + 1 ? room_ - out_.size() - 1 : 0;
    std::size_t keep = 0;
    while (keep < fit) {
      std::size_t w = (IsSjisLeadByte(static_cast<U8>(line[keep])) && keep + 1 < fit) ? 2 : 1;
      if (keep + w > fit) break;
      keep += w;
    }
    // With no more than the header fitting, nothing is written.
    if (keep > 2) out_.append(line, 0, keep).push_back('\n');
    stopped_ = true;
    return;
  }
  out_ += line;
}

// A rule or symbol line stands alone, untranslated, as a paragraph of its own:
// the rest of the input line when it is all rule (`rest`), else the run. Returns
// the bytes taken.
int Shaper::EmitRuleLine(const char* p, int rest, int run) {
  int n = rest > 0 ? rest : run;
  // Pending text must go out first, or the rule would appear ahead of the words it follows.
  Finish();
  EmitLine(' ', nextFlag_, true, std::string(p, static_cast<std::size_t>(n)));
  nextFlag_ = 'P';
  curKind_ = ' ';
  return n;
}

// Does nothing to the output when no text is pending. It leaves nextFlag_ alone, so callers set it
// afterwards to say why the break happened.
void Shaper::Finish() {
  if (!pend_.text.empty()) EmitLine(pend_.kind, pend_.flag, pend_.noTrans, pend_.text);
  pend_ = Pending();
  blanks_ = 0;
  closeClass_ = 0;
}

void Shaper::Put(const char* bytes, std::size_t n, int cls) {
  const bool ascii = cls < 41 || cls >= 101;
  if (pend_.text.empty()) {
    pend_.flag = nextFlag_;
    pend_.kind = curKind_;
    pend_.noTrans = curNoTrans_;
    nextFlag_ = ' ';
  } else if (blanks_ > 0) {
    // ASCII after ASCII keeps its run of blanks, cut to one when room is short. A change from
    // double-byte to ASCII text gets none. Double-byte text gets one blank after double-byte text,
    // but after ASCII only before full-width digits, letters, commas and class 59 symbols.
    int write = 0;
    if (ascii) {
      if (pend_.lastAscii) write = RoomLow() ? 1 : blanks_;
    } else if (cls == 42 || cls == 43 || cls == 44 || cls == 48 || cls == 59) {
      write = 1;
    } else if (!pend_.lastAscii) {
      write = 1;
    }
    pend_.text.append(static_cast<std::size_t>(write), ' ');
    pend_.blankRunSeen = true;
  }
  blanks_ = 0;
  pend_.text.append(bytes, n);
  pend_.lastAscii = ascii;
  if (pend_.text.size() + 2 >= 1024) CutPending();
}

// Splits an overlong line after its last comma, else at its last blank, else after the last
// closing marker. Unlike Finish, the split leaves closeClass_ set, so a bracket opened before it
// still ends the line at its closer.
void Shaper::CutPending() {
  const std::string& t = pend_.text;
  std::size_t comma = std::string::npos, blank = std::string::npos, mark = std::string::npos;
  for (std::size_t i = 0; i < t.size();) {
    const U8 c = static_cast<U8>(t[i]);
    // Skips the second byte, which could otherwise be mistaken for a backslash.
    if (IsSjisLeadByte(c) && i + 1 < t.size()) { i += 2; continue; }
    if (c == ',') comma = i + 1;
    else if (c == ' ') blank = i;
    else if (c == '\\' && i + 1 < t.size() && t[i + 1] == ']') { mark = i + 2; i += 2; continue; }
    else if (c == '\\' && i + 1 < t.size()) { i += 2; continue; }
    ++i;
  }
  std::size_t cut = comma != std::string::npos ? comma : (blank != std::string::npos ? blank : mark);
  if (cut == std::string::npos || cut == 0 || cut >= t.size()) {
    Finish();
    return;
  }
  // The rest and the old settings must be saved before pend_ is shortened and reset.
  std::string rest = t.substr(cut);
  std::size_t lead = rest.find_first_not_of(' ');
  Pending keep = pend_;
  pend_.text.resize(cut);
  EmitLine(pend_.kind, pend_.flag, pend_.noTrans, pend_.text);
  pend_ = Pending();
  if (lead == std::string::npos) return;
  pend_.text = rest.substr(lead);
  pend_.kind = keep.kind == 'T' ? 'T' : ' ';
  pend_.noTrans = keep.noTrans;
  pend_.flag = ' ';
  pend_.lastAscii = keep.lastAscii;
}

void Shaper::ShapeLine(const char* line, bool lastLine) {
  // After leading blanks the first byte is the indentation level, counted from '0': '3' is 3 and
  // ':' is 10. The text begins right after it.
  const char* p = line;
  while (*p && *p != '\n' && static_cast<U8>(*p) < '!') ++p;
  if (IsEnd(p)) {
    Finish();
    nextFlag_ = 'P';
    return;
  }
  int level = static_cast<U8>(*p) - '0';
  if (level < 0) level = 0;
  ++p;
  // Indentation levels.
  if (level > st_.levels[st_.levelCount - 1]) {
    // levels holds the open indentations in rising order, ten at most; when it is full the deepest
    // is replaced. levelCount must be at least 1 on entry.
    if (st_.levelCount < 10) st_.levels[st_.levelCount++] = level;
    else st_.levels[9] = level;
    if (pend_.text.empty()) nextFlag_ = 'P';
  } else if (level < st_.levels[st_.levelCount - 1]) {
    while (st_.levelCount > 1 && st_.levels[st_.levelCount - 2] >= level) --st_.levelCount;
    // With levels 0, 4, 8 a line at 4 leaves 0, 4; a line at 2 leaves 0, 2.
    st_.levels[st_.levelCount - 1] = level;
  }
  if (IsEnd(p)) {
    Finish();
    nextFlag_ = 'P';
    return;
  }
  const int flags = ClassifyLine(st_, level, p);
  const bool noTrans = (flags & 7) != 0;
  // A title can only start a logical line or continue one that is already a title.
  const bool title = (flags & 0x10) && (pend_.text.empty() || pend_.kind == 'T');
  if (!pend_.text.empty() && pend_.kind == 'T' && !title) Finish();
  // A short line, or one not to be translated, ends its logical line: it
  // finishes the line it joins (which keeps its own kind) and forces a break
  // after itself.
  const bool forced = (flags & 0x40) || noTrans || (title && lastLine);
  if (pend_.text.empty()) {
    curKind_ = title ? 'T' : ' ';
    curNoTrans_ = noTrans;
  } else {
    curKind_ = pend_.kind;
    curNoTrans_ = pend_.noTrans;
  }
  // A list head on a line of its own.
  if (st_.claimMode || title || prevListHead_ || (pend_.text.empty() && !forced)) {
    // Within running text a number at the start of a line is probably part of the sentence, so
    // heads are sought only in claim mode, in titles, after another head, or where a new, unforced
    // line starts.
    int bullet = 0;
    int h = MeasureLineHeadToken(st_, p, &bullet);
    prevListHead_ = false;
    if (h > 0 && h < 1000) {
      std::string head(p, static_cast<std::size_t>(h));
      // Must be read before Finish, which resets the pending kind.
      const bool keepTitle = pend_.kind == 'T';
      Finish();
      const bool hasBlank = head.find(' ') != std::string::npos;
      EmitLine(hasBlank ? ' ' : 'L', nextFlag_, noTrans, head);
      nextFlag_ = bullet ? 'S' : ' ';
      prevListHead_ = true;
      p += h;
      while (*p == ' ' || *p == '\t' || (static_cast<U8>(p[0]) == 0x81 && static_cast<U8>(p[1]) == 0x40)) p += Width(p);
      curKind_ = keepTitle ? 'T' : ' ';
      curNoTrans_ = noTrans;
    }
  } else {
    prevListHead_ = false;
  }
  // (株) is a name, not a bracketed head of the line.
  const bool company = !st_.serverRevision && (StartsWith(p, "(株)") || StartsWith(p, "（株）"));
  if (pend_.text.empty() && !company) {
    int c = SjisCharClass(p);
    // Remembers the matching closer: class 20 waits for 24, class 63 for 83. The line is then
    // broken right after that closer.
    if (c >= 20 && c <= 23) closeClass_ = c + 4;
    else if (c >= 63 && c <= 71) closeClass_ = c + 20;
  }
  // endAtBlank breaks at the next blank. periodPending marks a full stop whose meaning is settled
  // once the word after it can be seen. endedWithEnd says the input line stopped at a sentence
  // end.
  bool endAtBlank = false, periodPending = false, endedWithEnd = false;
  const char* wordStart = p;
  const char* const lineText = p;
  int fw = 0, sp = 0;
  while (!IsEnd(p) && !stopped_) {
    if (RoomLow()) {
      Finish();
      stopped_ = true;
      return;
    }
    const int cls = SjisCharClass(p);
    const int w = Width(p);
    endedWithEnd = false;
    if (IsBlankClass(cls)) {
      if (cls == 2 && !pend_.text.empty()) {
        Finish();
        nextFlag_ = 'S';
        p += 1;
        fw = sp = 0;
        wordStart = p;
        continue;
      }
      // A double-byte space is as wide as two single ones. fw and sp measure the current run of
      // blanks only.
      if (cls == 41) { ++fw; blanks_ += 2; } else { ++sp; blanks_ += 1; }
      if (periodPending) {
        periodPending = false;
        if (SentenceEndAt(wordStart, p)) endAtBlank = true;
        else if (!st_.serverRevision) {
          // Even after an abbreviation, an opening tag behind the blanks starts a new line; a
          // closing tag does not.
          const char* q = p;
          while (*q == ' ' || *q == '\t') ++q;
          if (StartsWith(q, "\\[<") && !StartsWith(q, "\\[</")) endAtBlank = true;
        }
      }
      if (endAtBlank && !pend_.text.empty()) {
        Finish();
        nextFlag_ = ' ';
        endAtBlank = false;
      } else if (!pend_.text.empty() && (fw >= 2 || sp >= 5)) {
        // Two double-byte or five single blanks in a row are a gap between columns, not a space
        // between words.
        Finish();
        nextFlag_ = 'S';
      }
      p += w;
      wordStart = p;
      continue;
    }
    const bool afterBlank = blanks_ > 0 || pend_.text.empty() || p == lineText;
    const bool firstBlankRun = !pend_.blankRunSeen;
    fw = sp = 0;
    periodPending = false;
    if (cls == 106) {
      Put(p, 8, cls);
      p += 8;
      continue;
    }
    if (cls == 101 || cls == 102) {
      // A protected span is placed whole, so nothing inside it can cause a break. Without a closer
      // on this line it takes the rest of the line.
      const char* close = std::strstr(p + 2, cls == 101 ? "\\]" : "\\}");
      const char* nl = std::strchr(p, '\n');
      std::size_t n = close && (!nl || close < nl) ? static_cast<std::size_t>(close + 2 - p)
                                                   : (nl ? static_cast<std::size_t>(nl - p) : std::strlen(p));
      Put(p, n, cls);
      p += n;
      continue;
    }
    if (cls == 105) {
      // The marker forces a break and is itself dropped.
      Finish();
      nextFlag_ = ' ';
      p += 2;
      wordStart = p;
      continue;
    }
    if (cls == 58 || cls == 49) {
      bool between = false;
      if (cls == 49 && !pend_.text.empty()) {
        int before = SjisCharClass(pend_.text.c_str() + (pend_.text.size() >= 2 ? pend_.text.size() - 2 : 0));
        int after = SjisCharClass(p + 2);
        // A full-width stop between full-width digits or letters is a decimal point or part of a
        // code, so it does not break the line.
        between = before >= 42 && before <= 44 && after >= 42 && after <= 44;
      }
      Put(p, 2, cls);
      p += 2;
      const int nc = SjisCharClass(p);
      // A closing quote or bracket right after the mark belongs to the sentence, so the break is
      // held back.
      const bool closer = nc == 52 || nc == 53 || (nc >= 83 && nc <= 91) || (nc >= 24 && nc <= 27) || nc == 8 || nc == 10;
      if (!between && !closer) {
        const char* q = p;
        while (*q == ' ' || *q == '\t' || (static_cast<U8>(q[0]) == 0x81 && static_cast<U8>(q[1]) == 0x40)) q += Width(q);
        if (SjisCharClass(q) == 106) {
          // A closing tag behind the mark is pulled into the finished sentence and the blanks
          // before it are dropped.
          blanks_ = 0;
          pend_.text.append(q, 8);
          q += 8;
          p = q;
        }
        Finish();
        nextFlag_ = ' ';
        endedWithEnd = IsEnd(p);
        wordStart = p;
      }
      continue;
    }
    if (cls == 18) {
      Put(p, 1, cls);
      p += 1;
      // The break waits for the next blank, even with other characters between, so in Stop!" he
      // the quote stays with the first part.
      endAtBlank = true;
      if (st_.serverRevision && (*p == '\'' || *p == '"')) endAtBlank = false;
      continue;
    }
    if (cls == 7) {
      Put(p, 1, cls);
      p += 1;
      const int nc = SjisCharClass(p);
      // Japanese text directly after the stop needs no blank to begin a new sentence.
      if (nc >= 45 && nc <= 47) {
        Finish();
        nextFlag_ = ' ';
        wordStart = p;
        continue;
      }
      // Without a blank or line end behind it, as in "3.5", the stop is part of the word.
      if (IsBlankClass(nc) || nc == 0) periodPending = true;
      continue;
    }
    if (!st_.serverRevision && (cls == 54 || cls == 56)) {
      int run = MeasureSymbolRun(p);
      int rest = RuleLineLength(p);
      if (run > 5 || rest > 0) {
        p += EmitRuleLine(p, rest, run);
        wordStart = p;
        continue;
      }
    }
    if (afterBlank && (cls == 15 || (cls == 16 && !st_.serverRevision))) {
      // A short rule counts only at the first run of blanks: "abc - def" becomes three lines,
      // while in "ab cd - ef" the dash stays in the text. Longer runs and lines that are all rule
      // stand alone either way.
      int rest = RuleLineLength(p);
      int run = cls == 15 ? MeasureRuleRun(p) : 0;
      if (rest > 0 || run > 3 || (cls == 15 && run > 0 && firstBlankRun && !pend_.text.empty())) {
        p += EmitRuleLine(p, rest, run);
        wordStart = p;
        continue;
      }
    }
    Put(p, static_cast<std::size_t>(w), cls);
    p += w;
    if (closeClass_ && cls == closeClass_) {
      Finish();
      nextFlag_ = ' ';
      wordStart = p;
    }
  }
  if (stopped_) return;
  if (periodPending && SentenceEndAt(wordStart, p)) endedWithEnd = true;
  if (endAtBlank) endedWithEnd = true;
  if (forced || endedWithEnd) {
    Finish();
    nextFlag_ = 'P';
  } else {
    // The line break acts as one blank after ASCII text and as nothing after double-byte text, so
    // Japanese lines join without a gap.
    blanks_ = pend_.lastAscii && !pend_.text.empty() ? 1 : 0;  // the line break between words
  }
}

bool Shaper::Run(const std::string& input) {
  std::size_t pos = 0;
  while (pos < input.size() && !stopped_) {
    std::size_t nl = input.find('\n', pos);
    if (nl == std::string::npos) nl = input.size();
    // True when only blanks follow, which lets a title on the final line end there.
    const bool last = input.find_first_not_of(" \t\r\n", nl) == std::string::npos;
    ShapeLine(input.c_str() + pos, last);
    pos = nl + 1;
  }
  // Writes the text of a last line that did not force a break. It may itself run out of room, so
  // stopped_ is read only afterwards.
  if (!stopped_) Finish();
  return !stopped_;
}

// Shapes the paragraph's lines into logical lines within room bytes; false
// when the room ran out.
bool ShapeParagraphLines(ShapeState& st, const std::string& input, std::size_t room, std::string* out) {
  Shaper shaper(st, room);
  const bool whole = shaper.Run(input);
  *out = shaper.Output();
  return whole;
}

}  // namespace

int ShapeTranslatedText(char* text, long size, long* length) {
  return ShapeTranslatedText(EditorShapeState(), text, size, length);
}

// Works in place: text is both input and output, and size is the capacity of the buffer. Returns 0
// on success, 1 when size is not positive or the output was cut, and kShapeNoMemory when shaping
// cannot allocate. length counts the terminator. A null text only resets the averages.
int ShapeTranslatedText(ShapeState& st, char* text, long size, long* length) {
  if (!text) {
    st.ResetStatistics();
    return 0;
  }
  if (size <= 0) {
    if (length) *length = 0;
    return 1;
  }
  const std::size_t n = strnlen(text, static_cast<std::size_t>(size));
  // The marker is compared from the second byte because the first is the indent; 1 + 17 bytes is
  // the least that can hold both.
  if (n >= 1 && std::strncmp(text + 1, "%define sepaword%", std::min<std::size_t>(n - 1, 17)) == 0 && n >= 18) {
    std::string def(text, n);
    DefineSeparatorWords(st, def.c_str());
    // The definition itself produces no output; it only prepares st for later paragraphs.
    text[0] = 0;
    if (length) *length = 0;
    return 0;
  }
  // Input up to 2048 bytes is held to 4096 bytes of output even in a larger buffer; longer input
  // may use all of size. One byte is kept back for the terminator.
  std::size_t room = 2 * n <= 4096 ? std::min<std::size_t>(4096, static_cast<std::size_t>(size))
                                   : static_cast<std::size_t>(size);
  try {
    std::string input(text, n), out;
    const bool whole = ShapeParagraphLines(st, input, room - 1, &out);
    std::size_t w = std::min<std::size_t>(out.size(), static_cast<std::size_t>(size) - 1);
    std::memcpy(text, out.data(), w);
    text[w] = 0;
    if (length) *length = static_cast<long>(w + 1);
    return (whole && w == out.size()) ? 0 : 1;
  } catch (const std::bad_alloc&) {
    // text is still as the caller passed it, since it is overwritten only after shaping has
    // finished, but st may already have changed.
    return kShapeNoMemory;
  }
}

}  // namespace textlib
