// Markup taken out of a sentence before translation and put back after.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "common/range_marks.h"
#include "textlib/htmlblock.h"
#include "textlib/sentence.h"
#include "textlib/sjis.h"

namespace textlib {
namespace {
using U8 = unsigned char;


// Length of the tag at p ('<') up to and including '>', or to the end.
std::size_t TagLength(const char* p) {
  // Double-byte characters are stepped over whole, so a second byte is never compared with '>'.
  // The p[i + 1] test stops a lone lead byte from carrying the scan past the terminator.
  std::size_t i = 1;
  while (p[i] && p[i] != '>') {
    if (IsSjisLeadByte(static_cast<U8>(p[i])) && p[i + 1]) ++i;
    ++i;
  }
  return p[i] == '>' ? i + 1 : i;
}

// The character after the letter must not be alphanumeric, so <a href=...> and <A> count while
// <abbr> does not. Each && stops at a terminator before a later byte is read.
bool IsAnchorTag(const char* p) { return (p[1] == 'A' || p[1] == 'a') && !IsAsciiAlnum(static_cast<U8>(p[2])); }
bool IsAnchorEnd(const char* p) {
  return p[1] == '/' && (p[2] == 'A' || p[2] == 'a') && !IsAsciiAlnum(static_cast<U8>(p[3]));
}
bool IsImageTag(const char* p) {
  return (p[1] == 'I' || p[1] == 'i') && (p[2] == 'M' || p[2] == 'm') && (p[3] == 'G' || p[3] == 'g') &&
         !IsAsciiAlnum(static_cast<U8>(p[4]));
}

// Adds an entry with its pool text; false when the table or the pool is full.
bool AddEntry(SentenceTagTable* t, int start, int end, char kind, const std::string& open, const std::string* close) {
  // One byte each for the kind, the tab before a closing tag and the terminator: <A> with </A>
  // needs 1 + 3 + (1 + 4) + 1 = 10.
  std::size_t need = 1 + open.size() + (close ? 1 + close->size() : 0) + 1;
  if (t->count >= SentenceTagTable::kMaxEntries || t->poolUsed + need > SentenceTagTable::kPoolSize) return false;
  const int off = t->poolUsed;
  char* q = t->pool + off;
  *q++ = kind;
  std::memcpy(q, open.data(), open.size());
  q += open.size();
  if (close) {
    *q++ = '\t';
    std::memcpy(q, close->data(), close->size());
    q += close->size();
  }
  *q = 0;
  t->poolUsed = static_cast<std::int16_t>(off + need);
  return TagTableInsert(t, start, end, off) >= 0;
}

// Put takes a piece whole or not at all and keeps one byte free for the terminator, so half a
// double-byte character is never left at the end.
struct Plain {
  char* out;
  std::size_t size;
  std::size_t len = 0;
  bool Put(const char* b, std::size_t n) {
    if (len + n + 1 > size) return false;
    std::memcpy(out + len, b, n);
    len += n;
    out[len] = 0;
    return true;
  }
};

}  // namespace

// Entries stay ordered by start, then by end; larger ones are shifted up from the back and equal
// spans keep their order of insertion. With (0,3) and (5,9) present, (5,7) lands at index 1.
int TagTableInsert(SentenceTagTable* t, int start, int end, int textOffset) {
  if (t->count >= SentenceTagTable::kMaxEntries) return -1;
  int i = t->count;
  while (i > 0 && (t->entries[i - 1].start > start || (t->entries[i - 1].start == start && t->entries[i - 1].end > end))) {
    t->entries[i] = t->entries[i - 1];
    --i;
  }
  t->entries[i] = SentenceTagEntry{static_cast<std::int16_t>(start), static_cast<std::int16_t>(end),
                                   static_cast<std::int16_t>(textOffset), 0};
  ++t->count;
  return i;
}

// Makes one pass over the sentence, copying text to plain and recording links and images as spans.
// Entry positions are byte offsets into plain, not into sentence, and the end is inclusive.
int HtmlScanTag(const char* sentence, char* plain, std::size_t plainSize, SentenceTagTable* table, char* trailing,
                std::size_t trailingSize) {
  *table = SentenceTagTable();
  std::string trail;
  Plain pl{plain, plainSize};
  if (plainSize) plain[0] = 0;
  bool linkOpen = false;
  std::size_t linkStart = 0;
  std::string linkTag;
  // Runs at an end tag and, with a null closeTag, for a link still open at the end of the
  // sentence. An end tag without an open link gets a span from 0 with an empty opening part.
  auto closeLink = [&](const std::string* closeTag) {
    char kind = ' ';
    // A link without text gets the placeholder <null>, so there is something for its span to
    // cover. Kind '*' tells RestoreTags to leave the placeholder out again.
    if (pl.len == linkStart) {
      pl.Put("<null>", 6);
      kind = '*';
    }
    std::string empty;
    const std::string& open = linkOpen ? linkTag : empty;
    int start = linkOpen ? static_cast<int>(linkStart) : 0;
    int end = static_cast<int>(pl.len) - 1;
    // If the placeholder did not fit, end lies before start and no entry is made.
    if (end >= start) AddEntry(table, start, end, kind, open, closeTag);
    linkOpen = false;
    linkTag.clear();
  };
  const auto* s = reinterpret_cast<const U8*>(sentence);
  for (std::size_t i = 0; s[i];) {
    const char* at = sentence + i;
    const U8 c = s[i];
    if (IsSjisLeadByte(c) && s[i + 1]) {
      pl.Put(at, 2);
      i += 2;
      continue;
    }
    if (c == ' ' || c == '\t') {
      // Blanks are dropped at the start of the sentence and at the start of a link's text, where
      // they would otherwise fall inside the span.
      if (pl.len > 0 && !(linkOpen && pl.len == linkStart)) pl.Put(at, 1);
      ++i;
      continue;
    }
    if (c == '<' && IsAnchorTag(at)) {
      std::size_t n = TagLength(at);
      if (!linkOpen) {
        if (pl.len > 0 && plain[pl.len - 1] != ' ') pl.Put(" ", 1);
        linkOpen = true;
        linkStart = pl.len;
        linkTag.assign(at, n);
      }
      i += n;
      continue;
    }
    if (c == '<' && IsAnchorEnd(at)) {
      std::size_t n = TagLength(at);
      std::string closeTag(at, n);
      closeLink(&closeTag);
      i += n;
      continue;
    }
    if (c == '<' && IsImageTag(at)) {
      std::size_t n = TagLength(at);
      if (pl.len > 0 && plain[pl.len - 1] != ' ') pl.Put(" ", 1);
      const std::size_t pos = pl.len;
      // The entry depends on the placeholder having fitted: <IMG> put at 4 is recorded as the span
      // 4 to 8.
      if (pl.Put("<IMG>", 5)) AddEntry(table, static_cast<int>(pos), static_cast<int>(pos + 4), '*', std::string(at, n), nullptr);
      i += n;
      continue;
    }
    if (c == '<' && (IsAsciiAlpha(s[i + 1]) || (s[i + 1] == '/' && IsAsciiAlpha(s[i + 2])))) {
      if (trailing) {
        std::size_t n = TagLength(at);
        // The tab goes in only when the first collected tag follows some text: x<br> gives a tab
        // and then <br>. RestoreTags splits its prefix at a tab in the same way.
        if (trail.empty() && pl.len > 0) trail += '\t';
        trail.append(at, n);
        i += n;
        continue;
      }
      pl.Put(at, 1);
      ++i;
      continue;
    }
    if (c == '\\' && (s[i + 1] == '[' || s[i + 1] == ']')) {
      // The marks \[ and \] are normally dropped. Before an '&' or a code span, the stretch up to
      // and including \] is copied unchanged instead, or the rest of the sentence if there is no
      // \].
      if (s[i + 1] == '[' && (s[i + 2] == '&' || (s[i + 2] == '<' && CodeSpanLength(at + 2) > 0))) {
        const char* close = std::strstr(at + 2, "\\]");
        std::size_t n = close ? static_cast<std::size_t>(close + 2 - at) : std::strlen(at);
        pl.Put(at, n);
        i += n;
        continue;
      }
      i += 2;
      continue;
    }
    pl.Put(at, 1);
    ++i;
  }
  if (linkOpen) closeLink(nullptr);
  if (trailing && trailingSize) {
    std::size_t n = std::min(trail.size(), trailingSize - 1);
    std::memcpy(trailing, trail.data(), n);
    trailing[n] = 0;
  }
  return static_cast<int>(pl.len);
}

// Despite its name it leaves the tags in: the text is copied as it stands, cut to fit, and the
// table is emptied.
int CopyWithoutTags(const char* sentence, char* plain, std::size_t plainSize, SentenceTagTable* table, char* trailing,
                    std::size_t trailingSize) {
  *table = SentenceTagTable();
  if (trailing && trailingSize) trailing[0] = 0;
  if (!plainSize) return 0;
  std::size_t n = std::min(std::strlen(sentence), plainSize - 1);
  std::memcpy(plain, sentence, n);
  plain[n] = 0;
  return static_cast<int>(n);
}

// Entry positions must already refer to bytes of translation, not of the plain text that was
// scanned. A null table means no entries.
int RestoreTags(const char* translation, char* out, std::size_t outSize, const SentenceTagTable* table,
                const char* prefix) {
  std::string o;
  const char* prefixRest = nullptr;
  if (prefix) {
    const char* tab = std::strchr(prefix, '\t');
    o.append(prefix, tab ? static_cast<std::size_t>(tab - prefix) : std::strlen(prefix));
    prefixRest = tab ? tab + 1 : nullptr;
  }
  auto openPart = [&](const SentenceTagEntry& e) {
    const char* t = table->pool + e.textOffset + 1;
    const char* tab = std::strchr(t, '\t');
    return std::string(t, tab ? static_cast<std::size_t>(tab - t) : std::strlen(t));
  };
  auto closePart = [&](const SentenceTagEntry& e) {
    const char* t = table->pool + e.textOffset + 1;
    const char* tab = std::strchr(t, '\t');
    return tab ? std::string(tab + 1) : std::string();
  };
  const int n = table ? table->count : 0;
  std::vector<bool> opened(static_cast<std::size_t>(n), false), closed(static_cast<std::size_t>(n), false);
  const std::size_t len = std::strlen(translation);
  std::size_t skipTo = 0;
  for (std::size_t i = 0; i < len;) {
    // Positions are matched against the whole width of the character, so one that falls on a
    // second byte still puts the tag outside the character.
    std::size_t w = (IsSjisLeadByte(static_cast<U8>(translation[i])) && i + 1 < len) ? 2 : 1;
    for (int k = 0; k < n; ++k) {
      const SentenceTagEntry& e = table->entries[k];
      if (!opened[k] && e.start >= static_cast<long>(i) && e.start < static_cast<long>(i + w)) {
        o += openPart(e);
        opened[k] = true;
        // For kind '*' the covered placeholder is replaced by its tag: a span 4 to 8 sets skipTo
        // to 9, and bytes 4 to 8 are not copied.
        if (table->pool[e.textOffset] == '*' && e.end >= e.start) skipTo = std::max<std::size_t>(skipTo, static_cast<std::size_t>(e.end) + 1);
      }
    }
    if (i >= skipTo) o.append(translation + i, w);
    for (int k = 0; k < n; ++k) {
      const SentenceTagEntry& e = table->entries[k];
      if (opened[k] && !closed[k] && e.end >= static_cast<long>(i) && e.end < static_cast<long>(i + w)) {
        o += closePart(e);
        closed[k] = true;
      }
    }
    i += w;
  }
  // Markup whose span no longer lies inside the translation is kept at its end.
  for (int k = 0; k < n; ++k) {
    // An entry that was opened but whose end lies past the text adds just its closing part here.
    const SentenceTagEntry& e = table->entries[k];
    if (!opened[k]) o += openPart(e);
    if (!closed[k]) o += closePart(e);
  }
  if (prefixRest) o += prefixRest;
  if (!outSize) return 0;
  // Cut at a character boundary when the room is short.
  std::size_t m = 0;
  while (m < o.size()) {
    std::size_t w = (IsSjisLeadByte(static_cast<U8>(o[m])) && m + 1 < o.size()) ? 2 : 1;
    if (m + w > outSize - 1) break;
    m += w;
  }
  std::memcpy(out, o.data(), m);
  out[m] = 0;
  return static_cast<int>(m);
}

int TagTableToMarks(const SentenceTagTable* t, std::uint8_t* marks, std::size_t size) {
  // Only positions travel in the marks; the tag texts stay in the pool, so mark k must keep
  // belonging to entry k.
  common::RangeMarks m;
  for (int k = 0; k < t->count; ++k) m.add({common::kMarkMarkup, t->entries[k].start, t->entries[k].end});
  return common::encodeRangeMarks(m, marks, size);
}

int TagTableFromMarks(const std::uint8_t* marks, std::size_t size, SentenceTagTable* t) {
  common::RangeMarks m = common::decodeRangeMarks(marks, size);
  // A different count would pair positions with the wrong tags, so the table is left unchanged.
  // Moved entries are not sorted again; RestoreTags finds them by testing each entry at each
  // character.
  if (m.count != t->count) return -1;
  for (int k = 0; k < t->count; ++k) {
    t->entries[k].start = m.marks[static_cast<std::size_t>(k)].start;
    t->entries[k].end = m.marks[static_cast<std::size_t>(k)].end;
  }
  return 0;
}

}  // namespace textlib
