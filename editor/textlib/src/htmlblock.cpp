/*
 * Splits HTML into blocks for translation: markup collects in one buffer of the paragraph, text to
 * translate in the other. HtmlReadBlock walks the segmenter's output as a small state machine. At
 * a tag name OpenTag chooses where the tag goes, and at the '>' CloseTag ends it and sets where
 * the following text goes. Entities and tags that stay inside the text are enclosed in protect
 * markers. The state lives in the segmenter, apart from a pending flag in the paragraph, so a
 * block or tag may go on across calls; the options have to be set before the first one.
 */
#include "textlib/htmlblock.h"

#include <cctype>
#include <cstring>

#include "textlib/htmltags.h"
#include "textlib/sjis.h"

namespace textlib {
namespace {
using U8 = unsigned char;

constexpr std::uint8_t kToMarkup = 0, kToBlock = 1, kToNowhere = 255;


// Made anew by each HtmlReadBlock call; st refers to the segmenter's own state, so changes outlast
// the call.
struct Reader {
  Segmenter* s;
  Paragraph* p;
  HtmlReaderState& st;

  // Raw bytes to the block text, which always starts with its indent '0'.
  void Block(const char* bytes, std::size_t n) {
    if (p->text.length == 0) TextBufAppendChar(&p->text, '0');
    TextBufAppend(&p->text, bytes, static_cast<std::uint32_t>(n));
  }
  void Append(std::uint8_t dest, const char* bytes, std::size_t n) {
    if (dest == kToMarkup) TextBufAppend(&p->markup, bytes, static_cast<std::uint32_t>(n));
    else if (dest == kToBlock) Block(bytes, n);
  }
  void AppendText(const char* str) {
    if (st.textDest == kToBlock) Block(str, std::strlen(str));
  }
  void AppendTagText(const char* str) { TextBufAppend(&p->markup, str, static_cast<std::uint32_t>(std::strlen(str))); }
  // One character of text with the block text's blank rules.
  void AppendChar(const char* bytes, std::size_t n) {
    if (st.textDest == kToNowhere) return;
    if (st.textDest == kToMarkup) {
      TextBufAppend(&p->markup, bytes, static_cast<std::uint32_t>(n));
      return;
    }
    if (n == 1 && (bytes[0] == '\n' || bytes[0] == '\t' || bytes[0] == ' ')) {
      // A length of 1 is just the indent, so blanks at the start are dropped. Later runs shrink to
      // one space: a, space, newline, b is stored as 0a b.
      if (p->text.length <= 1) return;
      if (p->text.data[p->text.length - 1] == ' ') return;
      Block(" ", 1);
      return;
    }
    Block(bytes, n);
  }
  void WriteProtected(const char* bytes, std::size_t n) {
    // Inside an open span no markers are added, so they do not nest.
    if (st.textDest == kToBlock && !st.spanOpen) {
      Block("\\[", 2);
      Block(bytes, n);
      Block("\\]", 2);
    } else {
      Append(st.textDest, bytes, n);
    }
  }
};

// The reader's output routines.
void HtmlReaderAppend(Reader& r, std::uint8_t dest, const char* bytes, std::size_t n) { r.Append(dest, bytes, n); }
[[maybe_unused]] void HtmlReaderAppendText(Reader& r, const char* str) { r.AppendText(str); }
void HtmlReaderAppendTagText(Reader& r, const char* str) { r.AppendTagText(str); }
void HtmlReaderAppendChar(Reader& r, const char* bytes, std::size_t n) { r.AppendChar(bytes, n); }
void HtmlReaderWriteProtected(Reader& r, const char* bytes, std::size_t n) { r.WriteProtected(bytes, n); }

// HtmlReadBlock acts on the values 2 to 6 and treats 0 and 1 alike.
int CharClass(U8 c) {
  switch (c) {
    case '<': return 2;
    case '>': return 3;
    case '"': return 4;
    case '&': return 5;
    case '-': return 6;
    default: return (c < 0x80 && std::ispunct(c)) ? 1 : 0;
  }
}

// Runs after the name is read and before any of the tag is copied, so an opening marker lands in
// front of the tag.
void OpenTag(Reader& r) {
  HtmlReaderState& st = r.st;
  const int kind = st.tagKind;
  if (st.heldTag >= 0) {
    st.tagDest = st.textDest;
    return;
  }
  switch (kind) {
    case kTagFontStyle:
      st.tagDest = kToNowhere;
      return;
    case kTagKeepWhole:
    case kTagBlock:
      st.tagDest = kToMarkup;
      // A new block cannot continue a link span left open before it.
      st.spanOpen = 0;
      return;
    case kTagAnchor:
      // With protectEach each link tag gets its own markers; otherwise one span runs from the link
      // tag through its text to the end tag. An end tag without an open span opens one itself, so
      // the markers stay in pairs.
      if (st.inHeading || st.outsideText) {
        if (st.protectEach) {
          r.Block("\\[", 2);
        } else if (!st.tagClosing || !st.spanOpen) {
          r.Block("\\[", 2);
          st.spanOpen = 1;
        }
        st.tagDest = kToBlock;
        st.textDest = kToBlock;
      } else {
        // With protectEach the link tags go to markup here and CloseTag sends the text between
        // them to the block, so each link text is translated by itself.
        st.tagDest = st.protectEach ? kToMarkup : st.textDest;
      }
      return;
    case kTagHeading:
      st.tagDest = kToMarkup;
      if (!st.outsideText) st.textDest = kToMarkup;
      st.spanOpen = 0;
      return;
    case kTagMeta:
      st.tagDest = kToMarkup;
      // While rewrite is 1, HtmlReadBlock renames charset in this tag, so a declared encoding no
      // longer takes effect.
      st.rewrite = 1;
      return;
    default:
      break;
  }
  if (kind == kTagFont) st.rewrite = 2;
  if ((kind == kTagFont || kind == kTagInline) && !st.keepInline) {
    st.tagDest = kToNowhere;
    return;
  }
  // Image, and font and inline tags kept as spans.
  if (st.protectEach) {
    if (st.textDest == kToBlock) r.Block("\\[", 2);
  } else if (!st.spanOpen && (st.inHeading || st.outsideText) && st.textDest == kToBlock) {
    r.Block("\\[", 2);
  }
  st.tagDest = st.textDest;
}

// Runs after the '>' is copied, so closing markers and newlines come behind it.
void CloseTag(Reader& r) {
  HtmlReaderState& st = r.st;
  const int kind = st.tagKind;
  const char nl[] = "\n";
  if (st.heldTag >= 0) {
    // It takes an end tag with the same index to end a kept-whole element; text then goes back to
    // where the options and the heading state send it.
    if (st.tagIndex == st.heldTag && st.tagClosing) {
      st.heldTag = -1;
      st.textDest = (st.outsideText || st.inHeading) ? kToBlock : kToMarkup;
    }
    return;
  }
  switch (kind) {
    case kTagKeepWhole:
      HtmlReaderAppend(r, st.tagDest, nl, 1);
      if (!st.tagClosing) {
        // Set once the opening tag is complete, so that tag is handled normally and what follows
        // goes to markup unchanged.
        st.heldTag = st.tagIndex;
        st.textDest = kToMarkup;
      }
      return;
    case kTagBlock:
    case kTagMeta:
      HtmlReaderAppend(r, st.tagDest, nl, 1);
      if (kind == kTagMeta) st.rewrite = 0;
      return;
    case kTagAnchor:
      if (st.inHeading || st.outsideText) {
        if (st.protectEach) {
          r.Block("\\]", 2);
        } else if (st.tagClosing) {
          r.Block("\\]", 2);
          st.spanOpen = 0;
        }
      } else if (st.protectEach) {
        st.textDest = st.tagClosing ? kToMarkup : kToBlock;
      }
      return;
    case kTagHeading:
      HtmlReaderAppend(r, st.tagDest, nl, 1);
      if (!st.tagClosing) {
        st.inHeading = 1;
        st.textDest = kToBlock;
      } else {
        st.inHeading = 0;
        st.textDest = st.outsideText ? kToBlock : kToMarkup;
      }
      return;
    case kTagFontStyle:
      return;
    default:
      break;
  }
  if (kind == kTagFont) st.rewrite = 0;
  if ((kind == kTagFont || kind == kTagInline) && !st.keepInline) return;
  if (kind != kTagImage && kind != kTagFont && kind != kTagInline) return;
  if (st.protectEach) {
    if (st.tagDest == kToBlock) r.Block("\\]", 2);
  } else if (!st.spanOpen && (st.inHeading || st.outsideText) && st.tagDest == kToBlock) {
    r.Block("\\]", 2);
  }
}

}  // namespace

int HtmlReaderSetOptions(Segmenter* s, int options, const char* baseRef) {
  HtmlReaderState& st = s->html;
  st.outsideText = (options & kHtmlOutsideText) ? 1 : 0;
  st.protectEach = (options & kHtmlProtectEach) ? 1 : 0;
  st.keepInline = (options & kHtmlKeepInline) ? 1 : 0;
  st.textDest = st.outsideText ? kToBlock : kToMarkup;
  st.heldTag = -1;
  st.baseRef = (baseRef && *baseRef) ? baseRef : nullptr;
  return 1;
}

// Gives 5 for &amp; and also 5 for &copy before a blank, as the semicolon is optional. A lone &
// gives 0.
int HtmlEntityLength(const char* text) {
  const auto* p = reinterpret_cast<const U8*>(text);
  if (p[0] != '&') return 0;
  int n = 1;
  if (p[1] == '#') {
    n = 2;
    while (p[n] >= '0' && p[n] <= '9') ++n;
  } else if (IsAsciiAlpha(p[1])) {
    n = 2;
    while (IsAsciiAlnum(p[n])) ++n;
  } else {
    return 0;
  }
  if (p[n] == ';') ++n;
  return n;
}

int CodeSpanLength(const char*) { return 0; }

// Asked before OpenTag, so it judges by the state earlier tags left. A link breaks a block only
// where link texts are translated one by one.
int HtmlIsBlockBreak(const HtmlReaderState* st, int tagIndex) {
  if (st->heldTag >= 0) return 0;
  switch (HtmlTagKind(tagIndex)) {
    case kTagKeepWhole: case kTagBlock: case kTagHeading: case kTagMeta:
      return 1;
    case kTagAnchor:
      return (!st->inHeading && !st->outsideText && st->protectEach) ? 1 : 0;
    default:
      return 0;
  }
}

// Returns 1 when p holds a finished block and 0 when the input is used up. In the second case
// pending may be set, and then the same p has to be passed again, because the unfinished block
// goes on in it.
int HtmlReadBlock(Segmenter* s, Paragraph* p) {
  if (!s->output.data) return 0;
  if (!s->isHtml) return SegmentNextParagraph(s, p);
  if (!p->pending) {
    TextBufClear(&p->text);
    TextBufClear(&p->markup);
  }
  p->pending = 0;
  HtmlReaderState& st = s->html;
  Reader r{s, p, st};
  std::uint32_t i = st.readPos;
  // State 0 is text, 1 a tag, 2 a double-quoted value, 3 a declaration starting with <! and 4 a
  // comment inside it.
  int state = st.charState;
  for (;;) {
    const auto* t = reinterpret_cast<const U8*>(s->output.data);
    const std::uint32_t end = s->output.length;
    if (i >= end) {
      // The buffered text is used up: take more of the input when it waits.
      TextBufClear(&s->output);
      i = 0;
      if (SegmentRefill(s)) continue;
      break;
    }
    const U8 c = t[i];
    const char* at = reinterpret_cast<const char*>(t + i);
    const int cls = CharClass(c);
    if (state == 0 && cls == 2) {
      if (t[i + 1] == '!') {
        HtmlReaderAppend(r, kToMarkup, at, 2);
        st.tagIndex = -1;
        st.tagKind = 0;
        st.tagClosing = 0;
        st.tagDest = kToMarkup;
        state = 3;
        i += 2;
        continue;
      }
      std::uint32_t j = i + 1;
      bool closing = false;
      if (t[j] == '/') {
        closing = true;
        ++j;
      }
      std::uint32_t nameStart = j;
      while (j < end && IsAsciiAlnum(t[j])) ++j;
      if (j == nameStart) {
        HtmlReaderAppendChar(r, at, 1);
        ++i;
        continue;
      }
      int dummy = 0;
      int idx = (j - nameStart) < 41
                    ? LookupHtmlTagName(reinterpret_cast<const char*>(t + nameStart), static_cast<int>(j - nameStart), &dummy)
                    : -1;
      if (p->text.length > 0 && HtmlIsBlockBreak(&st, idx)) {
        // The position stays on the '<', so the next call starts with empty text and handles this
        // tag then.
        st.readPos = i;
        st.charState = 0;
        return 1;
      }
      st.tagIndex = static_cast<std::int16_t>(idx);
      st.tagKind = static_cast<std::uint8_t>(HtmlTagKind(idx));
      st.tagClosing = closing ? 1 : 0;
      OpenTag(r);
      HtmlReaderAppend(r, st.tagDest, at, j - i);
      state = 1;
      i = j;
      continue;
    }
    if (cls == 3 && state >= 1 && state <= 3) {
      HtmlReaderAppend(r, st.tagDest, at, 1);
      ++i;
      state = 0;
      CloseTag(r);
      st.tagDest = kToMarkup;
      st.tagIndex = -1;
      continue;
    }
    if (state == 0 && cls == 5) {
      int n = HtmlEntityLength(at);
      if (n > 0 && i + static_cast<std::uint32_t>(n) <= end) {
        HtmlReaderWriteProtected(r, at, static_cast<std::size_t>(n));
        i += static_cast<std::uint32_t>(n);
        continue;
      }
      HtmlReaderAppendChar(r, at, 1);
      ++i;
      continue;
    }
    // Two dashes switch between states 3 and 4. In state 4 a lone '>' ends nothing, so <!-- a > b
    // --> is copied to its real end.
    if ((state == 3 || state == 4) && cls == 6) {
      if (t[i + 1] == '-' && t[i + 2] == '>') {
        HtmlReaderAppend(r, st.tagDest, at, 3);
        i += 3;
        state = 0;
        st.tagDest = kToMarkup;
        continue;
      }
      if (t[i + 1] == '-') {
        state = state == 3 ? 4 : 3;
        HtmlReaderAppend(r, st.tagDest, at, 2);
        i += 2;
        continue;
      }
      HtmlReaderAppend(r, st.tagDest, at, 1);
      ++i;
      continue;
    }
    if (state == 1 && cls == 4) state = 2;
    else if (state == 2 && cls == 4) state = 1;
    // An ordinary character.
    std::size_t w = (IsSjisLeadByte(c) && i + 1 < end && t[i + 1] >= 0x40) ? 2 : 1;
    if (state != 0) {
      const bool nameStart = i > 0 && !IsAsciiAlnum(t[i - 1]);
      // The search covers quoted values too, since charset often stands inside content. The
      // character before it must not be a letter or digit.
      if (st.rewrite == 1 && (state == 1 || state == 2) && nameStart && AsciiWordAt(t + i, "charset")) {
        HtmlReaderAppendTagText(r, "xcharsetx");
        i += 7;
        continue;
      }
      if (st.rewrite == 2 && state == 1 && nameStart) {
        if (AsciiWordAt(t + i, "fontname")) {
          HtmlReaderAppend(r, st.tagDest, "xfontnamex", 10);
          i += 8;
          continue;
        }
        if (AsciiWordAt(t + i, "face")) {
          HtmlReaderAppend(r, st.tagDest, "xfacex", 6);
          i += 4;
          continue;
        }
      }
      HtmlReaderAppend(r, st.tagDest, at, w);
    } else {
      if (p->text.length >= kSegParagraphLimit) {
        // A block as long as the longest paragraph ends here, between two
        // characters, so that shaping always has room for it.
        st.readPos = i;
        st.charState = 0;
        return 1;
      }
      HtmlReaderAppendChar(r, at, w);
    }
    i += static_cast<std::uint32_t>(w);
  }
  // All input is consumed here; the saved state lets a tag cut by the end of a piece go on in the
  // next.
  st.readPos = 0;
  st.charState = static_cast<std::uint8_t>(state);
  if (p->text.length > 0) {
    if (s->lastChunk) return 1;
    p->pending = 1;
    return 0;
  }
  // Markup without text is kept for the next piece. After the last piece it is left in p, and
  // TranslateFileToHtml writes it.
  if (!s->lastChunk) p->pending = 1;
  return 0;
}

}  // namespace textlib
