// Output text assembly: one pass over the result words, written straight into
// the caller's buffer. Glue markers are removed from the written text only, so
// assembling the same block again gives the same text and positions.
#include "server_service/out_text.h"

#include <cstring>

#include "engine/out.h"

namespace {

OutHandleResolver gResolver = nullptr;

// The letter generation gives the end mark of a sentence.
constexpr short kEndMarkLetter = '^';

struct Assembly {
  int position = 0;
  bool blankAllowed = false;
  bool capitalPending = true;
  int doubleQuotes = 0;
  int singleQuotes = 0;
  int backQuotes = 0;
  int blankWords = 0;
  bool inSlot = false;
  bool slotWord = false;
  bool afterEndMark = false;  // the last word written was ".", "!" or "?"
  bool afterSentence = false;  // ... and it was generation's end mark
};

bool isAsciiPunct(unsigned char c) {
  return (c >= 0x21 && c <= 0x2f) || (c >= 0x3a && c <= 0x40) || (c >= 0x5b && c <= 0x60) ||
         (c >= 0x7b && c <= 0x7e);
}

// Punctuation rule: whether the word wants a blank before it and accepts one after it.
void punctuation(Assembly& a, char c, bool& before, bool& after) {
  before = true;
  after = true;
  switch (c) {
    case ' ':
      if (a.blankWords == 0) {
        a.blankWords = 1;
        after = false;
      } else {
        a.blankWords = 0;
        before = false;
      }
      break;
    case '!': case '?': case '.':
      before = after = false;
      a.capitalPending = false;
      break;
    case '"':
      if (a.doubleQuotes == 0) {
        a.doubleQuotes = 1;
        after = false;
      } else {
        --a.doubleQuotes;
        before = false;
      }
      break;
    case '\'':
      if (a.singleQuotes > 0) {
        --a.singleQuotes;
        before = false;
      } else if (a.backQuotes > 0) {
        --a.backQuotes;
        before = false;
      } else {
        ++a.singleQuotes;
        after = false;
      }
      break;
    case '`':
      ++a.backQuotes;
      after = false;
      break;
    case '(': case '<': case '[': case '{':
      after = false;
      break;
    case ')': case ']': case '}':
      before = false;
      break;
    case ',': case ':': case ';':
      before = false;
      a.capitalPending = false;
      break;
    case '>':
      before = false;
      a.inSlot = false;
      break;
    default:
      break;
  }
}

// A template word such as "<$1=" opens a slot.
bool opensSlot(const char* text, int t) {
  for (int i = t - 2; i >= 1; --i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if ((c >= '0' && c <= '9') || c == '/' || c >= '@') continue;
    return c == '$' && text[i - 1] == '<';
  }
  return false;
}

}  // namespace

OutHandleResolver outSetHandleResolver(OutHandleResolver resolver) {
  OutHandleResolver old = gResolver;
  gResolver = resolver;
  return old;
}

int outAssembleText(int handle, char* buffer, int room) {
  if (handle < 0 || handle >= kOutHandleCount || !gResolver) return OUT_ERR_BAD_HANDLE;
  OutTextHandle h{};
  if (!gResolver(handle, &h) || !h.result) return OUT_ERR_BAD_HANDLE;
  int r = outAssembleBlock(h.result, h.wholeText, buffer, room);
  if (r == 0 && h.assembled) *h.assembled = 1;
  return r;
}

int outAssembleBlock(TrnResult* block, int wholeText, char* buffer, int room) {
  if (!buffer || room <= 0) return OUT_ERR_TOO_LONG;
  buffer[0] = 0;
  if (room > 32767) room = 32767;  // positions are recorded as shorts
  if (!block) return 0;
  const bool templ = block->templateFlag != 0;
  int count = block->wordCount;
  if (count < 0) count = 0;
  if (count > kTrnWordMax) count = kTrnWordMax;
  Assembly a;
  for (int i = 0; i < count; ++i) {
    TrnWord& w = block->words[i];
    const char* text = w.text ? w.text : "";
    int t = static_cast<int>(strnlen(text, static_cast<size_t>(kTrnPoolSize)));
    w.outputLength = static_cast<short>(t);
    if (t == 0) {
      w.outputPosition = static_cast<short>(a.position);
      continue;
    }
    bool before = true;
    bool after = true;
    bool punct = false;
    const char* written = text;
    const unsigned char c0 = static_cast<unsigned char>(text[0]);
    if (c0 == '\\' && t <= 2 && (t == 1 || text[1] == '"' || text[1] == '\'')) {
      // A backslash escapes the quote after it (\"%s\" in a message catalog):
      // alone it opens the escaped quote and takes no blank after it; with a
      // closing quote on it, it follows the quoted word directly.
      punct = true;
      if (t == 1) after = false;
      else before = false;
    } else if (t == 1 && (c0 == ' ' || isAsciiPunct(c0))) {
      punct = true;
      punctuation(a, text[0], before, after);
      if (c0 == '.' && i == count - 1 && a.position > 0 && buffer[a.position - 1] == '.') {
        w.outputPosition = static_cast<short>(a.position);
        w.outputLength = 0;  // nothing of it is in the text
        continue;
      }
    } else if ((t == 2 && std::strcmp(text, "..") == 0) || (t == 3 && std::strcmp(text, "...") == 0)) {
      // A sentence that trails off: the dots stand as its end mark does.
      punct = true;
      punctuation(a, '.', before, after);
    } else if (t == 2 && (c0 == '.' || c0 == '!' || c0 == '?') && text[1] == '"') {
      punct = true;
      punctuation(a, text[0], before, after);
    } else if (t == 2 && text[0] == '\'' && text[1] == 's') {
      before = false;
    } else if (t >= 3 && (text[0] == '@' || text[t - 1] == '@')) {
      if (text[0] == '@' && text[1] == '-') {  // the hyphen stays
        written += 1;
        t -= 1;
        before = false;
      } else if (text[1] == '+' && text[0] == '@') {
        written += 2;
        t -= 2;
        before = false;
        a.slotWord = false;
      }
      if (t >= 3 && written[t - 1] == '@' && written[t - 2] == '-') {
        t -= 1;
        after = false;
      } else if (t >= 3 && written[t - 1] == '@' && written[t - 2] == '+') {
        t -= 2;
        after = false;
      }
      w.outputLength = static_cast<short>(t);
    } else {
      if (a.inSlot) {
        if (text[0] == '>') {
          a.inSlot = false;
          before = false;
          a.slotWord = false;
        } else {
          a.slotWord = true;
        }
      }
      if (templ && t > 3 && text[t - 1] == '=' && opensSlot(text, t)) {
        a.inSlot = true;
        a.slotWord = false;
        after = false;
      }
    }
    // An end mark takes no blank after it, but a bracket that follows the
    // sentence ("Quit? (y/N)") stands apart from it.
    const bool opening = punct && (c0 == '(' || c0 == '[' || c0 == '{');
    // A word after the end mark of an earlier sentence of the text begins
    // the next one: a blank, and its capital.
    if (!punct && a.afterSentence) {
      a.blankAllowed = true;
      a.capitalPending = true;
    }
    const int blank = (before && (a.blankAllowed || (opening && a.afterEndMark))) ? 1 : 0;
    a.afterEndMark = punct && (c0 == '!' || c0 == '?' || c0 == '.');
    a.afterSentence = a.afterEndMark && w.letter == kEndMarkLetter;
    if (a.position + blank + t >= room - 1) {
      buffer[a.position] = 0;
      return OUT_ERR_TOO_LONG;
    }
    if (blank) buffer[a.position++] = ' ';
    w.outputPosition = static_cast<short>(a.position);
    a.blankAllowed = after;
    std::memcpy(buffer + a.position, written, static_cast<size_t>(t));
    if (a.capitalPending) {
      if (wholeText && (!templ || a.slotWord) && !punct && w.resultFlag == 0) {
        int at = a.position;
        if (buffer[at] == '"' && t > 1) ++at;
        if (buffer[at] >= 'a' && buffer[at] <= 'z') buffer[at] = static_cast<char>(buffer[at] - 'a' + 'A');
      }
      a.capitalPending = (templ && written[0] == '<') || (punct && a.doubleQuotes > 0);
    }
    a.position += t;
  }
  buffer[a.position] = 0;
  return 0;
}
