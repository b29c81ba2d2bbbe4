// Patterns and equivalents written back as entry text lines, in the syntax
// dentParseLine reads.
#include <cctype>
#include <cstring>
#include <string>

#include "dent_internal.h"

using namespace common;

namespace {

// Turns one stored pattern or equivalent back into a line of text, '+' starting a pattern and '='
// an equivalent. Both look up the record by its place, walk its linked items and collect the text
// in a LineWriter. Separators are written ahead of the parts they introduce and cut off again when
// nothing followed. The entry is not changed, and a missing record gives an empty string.
bool posIs(int pos, DentName name) { return pos && pos == dentId(name); }

class LineWriter {
 public:
  explicit LineWriter(const DicEntry* e) : e_(e) {}

  std::string text;

  const char* str(int id) const { return dicEntryString(*e_, id); }
  // A value as its name and '/'; a value without a row writes nothing.
  bool code(int id) {
    const char* name = id > 0 ? dentValueName(id) : nullptr;
    if (!name) return false;
    text += name;
    text += '/';
    return true;
  }
  void codes(const DicList& list) {
    forEachValue(e_, list, [&](int v) { code(v); });
  }
  void quoted(int id) {
    const char* s = str(id);
    text += dentQuoteWord(s ? s : "");
  }

 private:
  const DicEntry* e_;
};

}  // namespace

// Quotes a word that could be read as syntax: an empty one, or one with a blank, a digit or ASCII
// punctuation. The word 2 is thus written "2" and stays apart from case number 2.
std::string dentQuoteWord(const char* word) {
  bool needs = !word || !word[0];
  bool dquote = false;
  for (const char* p = word ? word : ""; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    // The second byte of a two-byte character is skipped, since it may have the value of an ASCII
    // sign and bring in needless quotes.
    if (dentIsLeadByte(c) && p[1]) {
      ++p;
      continue;
    }
    if (c == '"') dquote = true;
    if (c == ' ' || (c >= '0' && c <= '9') || (c < 0x80 && std::ispunct(c))) needs = true;
  }
  if (!needs) return word;
  char q = dquote ? '\'' : '"';
  return q + std::string(word ? word : "") + q;
}

std::string dentFormatPattern(const DicEntry* e, int group, int n) {
  int p = dentPatternSlot(e, group, n);
  if (!p) return std::string();
  const DicPattern& pat = e->patterns[p];
  LineWriter w(e);
  w.text = "+";
  forEach(e->caseSlots, pat.caseSlots, [&](const DicCaseSlot& s) {
    w.text += ' ';
    if (s.optional) w.text += '(';
    w.text += std::to_string(s.ordinal);
    // Marks the end of the number: slot 1 with the particle "が" gives '1/が', and with nothing to
    // add just '1'.
    std::size_t bare = w.text.size();
    w.text += '/';
    w.code(s.filler);
    if (s.restrictKind == kDicRestrictFeatures) {
      w.codes(DicList{s.restrict[0], s.restrict[1]});
    } else if (s.restrictKind == kDicRestrictWord && w.str(s.restrict[0])) {
      w.text += w.str(s.restrict[0]);
      w.text += '/';
    }
    w.codes(s.restrictions);
    if (const char* particle = w.str(s.particle)) w.text += particle;
    if (w.text.size() == bare + 1) w.text.resize(bare);  // nothing after the number
    if (s.optional) w.text += ')';
  });
  std::size_t blank = w.text.size();
  w.text += " $/";
  w.codes(pat.restrictions);
  if (posIs(pat.pos, DN_N)) {
    w.codes(pat.features);
    for (int v : {pat.personTense, pat.sex, pat.nounType}) w.code(v);
    // The units come last because no '/' ends them. A second unit is written only after a first.
    if (const char* unit = w.str(pat.attr10)) {
      w.text += "UNIT=";
      w.text += unit;
      if (const char* second = w.str(pat.attr11)) w.text += std::string(",") + second;
    }
  } else if (posIs(pat.pos, DN_D)) {
    for (int v : {pat.attr10, pat.attr11, pat.personTense}) w.code(v);
  }
  // Three characters were added at blank; without a code after them, '$/' goes and the space
  // stays.
  if (w.text.size() == blank + 3) w.text.resize(blank + 1);
  return w.text;
}

std::string dentFormatEquivalent(const DicEntry* e, int group, int pattern, int n) {
  int t = dentEquivalentSlot(e, dentPatternSlot(e, group, pattern), n);
  if (!t) return std::string();
  const DicTranslation& tr = e->translations[t];
  LineWriter w(e);
  w.text = "=";
  int previous = -1, at = tr.words.head;
  for (int i = 0; i < tr.words.count && at > 0; ++i, at = e->words[at].link) {
    const DicEnglishWord& x = e->words[at];
    // -1 stands for no neighbour and equals no case number above 1, so a run closes at the end of
    // the list.
    int next = e->words[at].link > 0 && i + 1 < tr.words.count ? e->words[e->words[at].link].caseNo : -1;
    w.text += ' ';
    // One '(' ... ')' around each run of items sharing a case number above 1.
    bool grouped = x.caseNo > 1 && (x.caseNo == previous || x.caseNo == next);
    // 'look' with case 0, then 'at' and a bare item with case 2, gives 'look (at 2)'. A lone item
    // with case 2 gets no brackets.
    if (grouped && x.caseNo != previous) w.text += '(';
    if (x.inflects) w.text += '@';
    if (x.caret) w.text += '^';
    if (x.word) w.quoted(x.word);
    else w.text += std::to_string(x.caseNo);
    std::size_t bare = w.text.size();
    w.text += '/';
    if (const char* epos = x.pos ? dentValueName(x.pos) : nullptr) {
      w.text += std::strncmp(epos, "E_", 2) == 0 ? epos + 2 : epos;
      w.text += '/';
    }
    const DicEnglishDetail* d = x.detail > 0 && x.detail < kDicDetailSlots ? &e->details[x.detail] : nullptr;
    if (d) {
      // Once one form is set, every place is written so that each form keeps its position: a verb
      // with just 'went' in v[1] gives IT="",went,"","".
      auto forms = [&](int count) {
        bool any = false;
        for (int k = 0; k < count; ++k) any = any || d->v[k];
        if (!any) return;
        w.text += "IT=";
        for (int k = 0; k < count; ++k) {
          if (k) w.text += ',';
          w.quoted(d->v[k]);
        }
        w.text += '/';
      };
      if (posIs(x.pos, DN_E_N)) {
        forms(1);
        for (int k : {1, 2}) {
          if (!d->v[k]) continue;
          w.text += k == 1 ? "DE=" : "NI=";
          w.quoted(d->v[k]);
          w.text += '/';
        }
        // From cell 3 on a noun's record holds value ids, in step with the 3 strings counted by
        // dentDetailStrings.
        for (int k = 3; k <= 6; ++k) w.code(d->v[k]);
      } else if (posIs(x.pos, DN_E_V)) {
        forms(4);
      } else if (posIs(x.pos, DN_E_A) || posIs(x.pos, DN_E_DM) || posIs(x.pos, DN_E_QA)) {
        forms(2);
        w.code(d->v[2]);
        w.code(d->v[3]);
      } else if (posIs(x.pos, DN_E_D) || posIs(x.pos, DN_E_QD)) {
        forms(2);
        w.code(d->v[2]);
      }
    }
    w.codes(x.generation);
    w.code(x.an);
    if (w.text.size() == bare + 1) w.text.resize(bare);
    if (grouped && x.caseNo != next) w.text += ')';
    previous = x.caseNo;
  }
  return w.text;
}
