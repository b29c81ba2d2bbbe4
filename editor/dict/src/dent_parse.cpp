// Entry text lines read into the uncommitted records of an entry: '*' a
// sense group, '+' a syntax pattern, '=' an equivalent.
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/pat.h"
#include "dent_internal.h"
#include "textlib/sjis.h"

using namespace common;

namespace {

bool isSeparator(char c) { return c == '/' || c == ',' || c == '=' || c == ':' || c == '|'; }
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// End is the default type, so a Token left untouched by next() tells the caller that the item is
// used up.
struct Token {
  enum Type { End, Dbcs, Digits, Word, Punct, Other } type = End;
  std::string text;
  char sep = 0;  // the separator consumed after the token, 0 for none
};

// Reads one item token by token.
class ItemReader {
 public:
  explicit ItemReader(std::string_view item) : s_(item) {}

  // Reads the token at at_ and at most one separator behind it. A second separator in a row starts
  // the next token as Punct, so "a//b" gives Word "a", Punct "/", Word "b".
  Token next() {
    Token t;
    if (at_ >= s_.size()) return t;
    unsigned char c = static_cast<unsigned char>(s_[at_]);
    std::size_t start = at_;
    if (dentIsLeadByte(c)) {
      t.type = Token::Dbcs;
      // Steps over double-byte characters as pairs, because a trail byte may have the value of '|'
      // and must not end the token. A lead byte at the very end counts as one byte, which keeps
      // at_ within the item.
      while (at_ < s_.size() && !isSeparator(s_[at_]))
        at_ += dentIsLeadByte(static_cast<unsigned char>(s_[at_])) && at_ + 1 < s_.size() ? 2 : 1;
      t.text = s_.substr(start, at_ - start);
    } else if (isDigit(static_cast<char>(c))) {
      t.type = Token::Digits;
      while (at_ < s_.size() && isDigit(s_[at_])) ++at_;
      t.text = s_.substr(start, at_ - start);
    } else if (c == '"' || c == '\'') {
      t.type = Token::Word;
      // Separators between quotes belong to the text. Without a closing quote the token takes the
      // rest of the item, and an empty pair of quotes gives a Word with empty text, which the form
      // list in tokens() accepts as a form left out.
      std::size_t close = s_.find(static_cast<char>(c), at_ + 1);
      std::size_t end = close == std::string_view::npos ? s_.size() : close;
      t.text = s_.substr(at_ + 1, end - at_ - 1);
      at_ = close == std::string_view::npos ? s_.size() : close + 1;
    } else if (textlib::IsAsciiAlpha(c)) {
      t.type = Token::Word;
      while (at_ < s_.size() && !isSeparator(s_[at_])) ++at_;
      t.text = s_.substr(start, at_ - start);
    } else if (c > 0x20 && c < 0x7F) {
      t.type = Token::Punct;
      t.text = s_.substr(at_++, 1);
    } else {
      // A byte no token starts with: the rest of the item cannot be read.
      t.type = Token::Other;
      // Moving to the end makes the following call return End, while Other itself is refused by
      // the parsers below.
      at_ = s_.size();
      return t;
    }
    if (at_ < s_.size() && isSeparator(s_[at_])) t.sep = s_[at_++];
    return t;
  }

 private:
  std::string_view s_;
  std::size_t at_ = 0;
};

// The items of a normalized line after its first character: split at white
// space outside quotes.
std::vector<std::string> splitItems(const std::string& line) {
  std::vector<std::string> items;
  std::string cur;
  char quote = 0;
  // Starts at 1 to leave out the '*', '+' or '=' that dentParseLine() switches on. Quotes stay in
  // the items, since ItemReader needs them to tell quoted text from separators.
  for (std::size_t i = 1; i < line.size(); ++i) {
    char c = line[i];
    if (dentIsLeadByte(static_cast<unsigned char>(c)) && i + 1 < line.size()) {
      cur += c;
      cur += line[++i];
      continue;
    }
    if (quote) {
      // A quote is closed by its own kind alone, so "it's" in double quotes stays one item.
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (isSpace(c)) {
      if (!cur.empty()) items.push_back(cur);
      cur.clear();
      continue;
    }
    cur += c;
  }
  if (!cur.empty()) items.push_back(cur);
  return items;
}

// "(" and ")" around an item: stripped, reported.
bool stripOpen(std::string& item) {
  if (item.empty() || item[0] != '(') return false;
  item.erase(0, 1);
  return true;
}
bool stripClose(std::string& item) {
  if (item.empty() || item.back() != ')') return false;
  // A ')' that is the trail byte of a double-byte character is no bracket.
  std::size_t i = 0;
  while (i + 1 < item.size()) i += dentIsLeadByte(static_cast<unsigned char>(item[i])) ? 2 : 1;
  // The walk moves by whole characters: it stops on the last byte if that byte stands alone, and
  // one past it if it is a trail byte. For a lead byte plus ')' i goes from 0 to 2, which is not
  // 1, and nothing is stripped.
  if (i != item.size() - 1) return false;
  item.pop_back();
  return true;
}

int addString(DicEntry* e, const std::string& text, int16_t* id) {
  int s = udAddString(e, text.c_str());
  if (!s) return dentFail(4);
  *id = static_cast<int16_t>(s);
  return 1;
}

int addCode(DicEntry* e, DicList* list, int value) { return udListAppend(e, list, value) ? 1 : dentFail(5); }

// A single-valued field: a second, different value is error 12.
int setOnce(int16_t* field, int value) {
  // 0 means unset, so repeating the same value passes and changes nothing.
  if (*field && *field != value) return dentFail(12);
  *field = static_cast<int16_t>(value);
  return 1;
}

// 'UNIT=' and its two strings: the first followed by ',', the second not.
int readUnits(DicEntry* e, ItemReader& r, const DentAttrs& a) {
  // Points at the unit fields of either a pattern or a group, so one reader serves both kinds of
  // line.
  int16_t* fields[2] = {a.unit1, a.unit2};
  for (int i = 0; i < 2; ++i) {
    Token t = r.next();
    // The two comparisons must agree: token 0 has to end in ',' and token 1 must not. "UNIT=a,b/"
    // gives "a" with ',' and then "b" with '/', and reading goes on behind the '/'.
    if ((t.type != Token::Word && t.type != Token::Dbcs) || (i == 0) != (t.sep == ',')) return dentFail(7);
    if (*fields[i]) return dentFail(12);
    if (!addString(e, t.text, fields[i])) return 0;
    if (i == 1 && t.sep && t.sep != '/') return dentFail(7);
  }
  return 1;
}

// ---- '+' pattern lines ----

class PatternParser {
 public:
  PatternParser(DicEntry* e, int pattern) : e_(e), p_(e->patterns[pattern]) {}

  // One item into case slot `slot` (or the pattern's own slot): 1, or 0.
  int item(std::string text, int slot, bool* own) {
    DicCaseSlot& s = e_->caseSlots[slot];
    if (stripOpen(text)) {
      // The result is not used: a missing ')' still leaves the slot optional.
      stripClose(text);
      s.optional = 1;
    }
    ItemReader r(text);
    int state = 0;  // 0 start, 1 after '/', 2 after a number without '/', 4 dead
    // For these parts of speech particle(), ownCode() and restriction codes all answer error 8. A
    // filler, features or a restricting word remain possible.
    bool js = dentIsParticlePos(p_.pos);
    for (Token t = r.next(); t.type != Token::End; t = r.next()) {
      if (state == 4) return dentFail(7);
      if (state == 0) {
        if (t.type == Token::Punct && t.text == "$") {
          *own = true;
        } else if (t.type == Token::Digits) {
          // Case numbers must run 1, 2, 3 in the order of the items. The count covers the slots
          // linked so far, and parsePattern() links a slot after its item succeeds, so with two
          // linked the next number must be 3. The length test keeps std::stoi within range.
          if (t.text.size() > 4 || std::stoi(t.text) != p_.caseSlots.count + 1) return dentFail(9);
          s.ordinal = static_cast<int16_t>(p_.caseSlots.count + 1);
        } else {
          return dentFail(7);
        }
        state = t.sep == '/' ? 1 : 2;
      } else if (state == 2) {
        // Directly after a number just one particle may follow, running to the end of the item;
        // after a '$' without '/' nothing may.
        if (*own || t.type != Token::Dbcs || t.sep) return dentFail(7);
        if (!particle(s, t.text, js)) return 0;
      } else if (t.type == Token::Word) {  // state 1
        if (t.sep == '=') {
          if (t.text != "UNIT" || !*own || p_.pos != dentId(DN_N)) return dentFail(8);
          if (!readUnits(e_, r, dentPatternAttrs(p_))) return 0;
          // The state stays 1, because readUnits() has already consumed the separator behind the
          // second string.
          continue;
        }
        if (!t.sep) return dentFail(7);  // a code must be followed by a separator
        if (!(*own ? ownCode(t.text, js) : slotCode(s, t.text, js))) return 0;
        state = t.sep == '/' ? 1 : 4;
      } else if (t.type == Token::Dbcs) {
        if (t.sep) {
          // A slot is restricted by one word or by features, not both, since the two share the
          // restrict fields. slotCode() makes the opposite check.
          if (*own || s.restrictKind != kDicRestrictNone) return dentFail(8);
          s.restrictKind = kDicRestrictWord;
          if (!addString(e_, t.text, &s.restrict[0])) return 0;
          state = t.sep == '/' ? 1 : 4;
        } else {
          if (*own) return dentFail(7);
          if (!particle(s, t.text, js)) return 0;
        }
      } else {
        return dentFail(7);
      }
    }
    // An item starts with '$' or its case number.
    return *own || s.ordinal ? 1 : dentFail(7);
  }

 private:
  int particle(DicCaseSlot& s, const std::string& text, bool js) {
    if (js || s.particle) return dentFail(8);
    return addString(e_, text, &s.particle);
  }
  int slotCode(DicCaseSlot& s, const std::string& name, bool js) {
    int v = 0, kind = dentLookupValue(name.c_str(), &v);
    // dentLookupValue() has already set error 6 when it finds nothing, so a plain 0 is enough
    // here.
    if (!kind) return 0;
    if (kind == dentId(DN_RINFO)) return js ? dentFail(8) : addCode(e_, &s.restrictions, v);
    // The slot's role (the filler's part of speech in the dictionaries).
    if (kind == dentId(DN_POS)) return setOnce(&s.filler, v);
    if (kind == dentId(DN_FEAT)) {
      if (s.restrictKind == kDicRestrictWord) return dentFail(8);
      s.restrictKind = kDicRestrictFeatures;
      // Under kDicRestrictFeatures the two restrict words hold the count and head of a code list;
      // under kDicRestrictWord restrict[0] is a string id. The list is built in a local copy and
      // has to be written back after the append, or the new head and count would be lost.
      DicList l{s.restrict[0], s.restrict[1]};
      int ok = addCode(e_, &l, v);
      s.restrict[0] = l.count;
      s.restrict[1] = l.head;
      return ok;
    }
    return dentFail(8);
  }
  int ownCode(const std::string& name, bool js) {
    if (js) return dentFail(8);
    int v = 0, kind = dentLookupValue(name.c_str(), &v);
    if (!kind) return 0;
    if (kind == dentId(DN_RINFO)) return addCode(e_, &p_.restrictions, v);
    // Codes other than restrictions are handed on with the pattern's part of speech.
    return dentApplyAttr(e_, dentPatternAttrs(p_), p_.pos, kind, v);
  }

  DicEntry* e_;
  DicPattern& p_;
};

// Builds a pattern in a newly allocated record and returns kDentLinePattern, or 0 after releasing
// what it took. A bare '+' has no items and gives a pattern without case slots.
int parsePattern(DicEntry* e, const std::vector<std::string>& items, int pos) {
  int p = tableAlloc(e->patterns);
  if (!p) return dentFail(1);
  // Noted before the items are read, so that dentParseLine() can release the pattern when the next
  // line arrives.
  e->scratch[0] = static_cast<int16_t>(p);
  e->patterns[p].pos = static_cast<int16_t>(pos);
  PatternParser parser(e, p);
  for (const std::string& item : items) {
    // Each item gets a slot before it is known whether it starts with '$'. A '$' item writes to
    // the pattern, so its slot is not linked and goes back below, as does the slot of a failed
    // item.
    int slot = tableAlloc(e->caseSlots);
    bool own = false;
    int ok = slot ? parser.item(item, slot, &own) : dentFail(1);
    bool linked = ok && !own && entryListAppend(e->caseSlots, &e->patterns[p].caseSlots, slot);
    if (ok && !own && !linked) ok = dentFail(1);
    if (slot && !linked) dentReleaseCaseSlot(e, slot);
    if (!ok) {
      // Slots linked by earlier items belong to the pattern by now, so a failure in a later item
      // drops the whole line.
      dentReleasePattern(e, p);
      e->scratch[0] = 0;
      return 0;
    }
  }
  return kDentLinePattern;
}

// ---- '=' equivalent lines ----

class EquivalentParser {
 public:
  EquivalentParser(DicEntry* e, int equivalent) : e_(e), t_(e->translations[equivalent]) {}

  // One item into one word. A bracketed group can span several items, so its state lives in gDent:
  // groupMarker is minus the position of the opening item, and groupCase is the case number once
  // one has been read.
  int item(std::string text, int position, int word) {
    DicEnglishWord& w = e_->words[word];
    if (stripOpen(text)) {
      gDent.groupMarker = -position;
      gDent.groupCase = 0;
    }
    bool close = stripClose(text);
    // Until the number is known a word carries the negative marker, which cannot be mistaken for a
    // real case number. In "(in the 2)" the words get -1, and the item "2" turns each -1 into 2.
    if (gDent.groupMarker) w.caseNo = static_cast<int16_t>(gDent.groupCase ? gDent.groupCase : gDent.groupMarker);
    int r = tokens(text, w);
    // Cleared after tokens(), because the item with the ')' still belongs to the group and may be
    // the one holding its number.
    if (close) gDent.groupMarker = gDent.groupCase = 0;
    return r;
  }

  // Case numbers of a group never given a number become 0.
  void finish() {
    forEachWord([](DicEnglishWord& w) {
      if (w.caseNo < 0) w.caseNo = 0;
    });
  }

 private:
  template <typename F>
  void forEachWord(F f) {
    int at = t_.words.head;
    // Bounded by the count and by the table size, so a bad link ends the walk instead of leading
    // outside the table.
    for (int i = 0; i < t_.words.count && at > 0 && at < kDicEnglishWordSlots; ++i) {
      f(e_->words[at]);
      at = e_->words[at].link;
    }
  }

  // Reads the marks, then a word or case number, then codes and form lists separated by '/'. Field
  // checks depend on the part of speech set so far, so the order of the codes in the item matters.
  int tokens(const std::string& text, DicEnglishWord& w) {
    ItemReader r(text);
    int state = 0;  // 0 start, 1 after '/', 3 forms, 4 dead
    bool marked = false;
    int formsDue = 0, formAt = 0;
    bool seenIt = false, seenDe = false, seenNi = false;
    for (Token t = r.next(); t.type != Token::End; t = r.next()) {
      if (state == 4) return dentFail(7);
      if (state == 0) {
        // Stays in state 0, so both marks can stand before one word, as in "@^go".
        if (t.type == Token::Punct && (t.text == "@" || t.text == "^") && !t.sep) {
          (t.text == "@" ? w.inflects : w.caret) = 1;
          marked = true;
          continue;
        }
        if (t.type == Token::Digits) {
          // The marks describe a word and are refused before a case number.
          if (marked) return dentFail(8);
          // More than four digits become 10000, which still fits an int16_t and spares std::stoi a
          // number out of its range.
          int n = t.text.size() > 4 ? 10000 : std::stoi(t.text);
          if (gDent.groupMarker) {
            int marker = gDent.groupMarker;
            forEachWord([&](DicEnglishWord& x) {
              if (x.caseNo == marker) x.caseNo = static_cast<int16_t>(n);
            });
            // Words of the group that follow the number take it directly in item().
            gDent.groupCase = n;
          }
          w.caseNo = static_cast<int16_t>(n);
        } else if (t.type == Token::Word) {
          if (w.word) return dentFail(7);
          if (!addString(e_, t.text, &w.word)) return 0;
        } else {
          return dentFail(7);
        }
        state = t.sep == '/' ? 1 : 4;  // nothing may follow a bare word or number
      } else if (state == 3) {
        if (t.type != Token::Word) return dentFail(7);
        bool more = formsDue > 1;
        // Each form but the last must be followed by ','. With four forms due, "a,b,c,d" passes,
        // while "a,b/" stops at "b" with error 7.
        if ((t.sep == ',') != more) return dentFail(7);
        DicEnglishDetail* d = detail(w);
        if (!d) return 0;
        // An empty quoted form stores nothing, but formAt still moves on, so later forms keep
        // their places.
        if (!t.text.empty() && !addString(e_, t.text, &d->v[formAt])) return 0;
        ++formAt;
        if (--formsDue == 0) state = t.sep == '/' ? 1 : 4;
      } else if (t.type == Token::Word) {  // state 1
        if (t.sep == '=' && (t.text == "IT" || t.text == "DE" || t.text == "NI")) {
          bool& seen = t.text == "IT" ? seenIt : t.text == "DE" ? seenDe : seenNi;
          if (seen) return dentFail(12);
          seen = true;
          if (t.text == "IT") {
            if (!w.pos) {
              // A word without a part of speech takes the one matching the last pattern line; with
              // lastPattern 0 there is no such line to draw on.
              int lastPos = gDent.lastPattern ? e_->patterns[gDent.lastPattern].pos : 0;
              w.pos = static_cast<int16_t>(dentEnglishPosOf(lastPos));
              if (!w.pos) return dentFail(8);
            }
            // The part of speech decides how many forms follow: four for DN_E_V in v[0] to v[3],
            // one for DN_E_N in v[0], and two for the others in v[0] and v[1].
            formsDue = w.pos == dentId(DN_E_V) ? 4 : w.pos == dentId(DN_E_N) ? 1 : 2;
            formAt = 0;
          } else {
            const DentName noun[] = {DN_E_N};
            // DE and NI belong to nouns and fill v[1] and v[2]. A word without a part of speech
            // becomes a noun here; any other gives error 8.
            if (!needPos(w, noun, 1)) return 0;
            formsDue = 1;
            formAt = t.text == "DE" ? 1 : 2;
          }
          state = 3;
          continue;
        }
        if (!code(w, t.text)) return 0;
        state = t.sep == '/' ? 1 : 4;
      } else {
        return dentFail(7);
      }
    }
    if (state == 3) return dentFail(7);  // forms still due
    // A noun given a plural form is countable unless it says otherwise.
    if (seenIt && w.pos == dentId(DN_E_N)) {
      DicEnglishDetail* d = detail(w);
      if (!d) return 0;
      if (!d->v[3]) d->v[3] = static_cast<int16_t>(dentId(DN_C));
    }
    return 1;
  }

  // Works out the index of the word from its address in the table. tokens() asks once per form, so
  // repeated calls for one word must lead to the same record for the forms to end up together.
  DicEnglishDetail* detail(DicEnglishWord& w) {
    int d = udNewDetail(e_, static_cast<int>(&w - e_->words));
    if (!d) dentFail(17);
    return d ? &e_->details[d] : nullptr;
  }

  // The English POS a field needs: an unset one becomes the first.
  int needPos(DicEnglishWord& w, const DentName* allowed, int n) {
    for (int i = 0; i < n; ++i)
      if (w.pos && w.pos == dentId(allowed[i])) return 1;
    if (w.pos) return dentFail(8);
    w.pos = static_cast<int16_t>(dentId(allowed[0]));
    return 1;
  }

  int code(DicEnglishWord& w, const std::string& name) {
    int v = 0, kind = dentLookupValue(name.c_str(), &v);
    if (!kind) {
      // Lets an English part of speech be written without its prefix: if "DM" is not found as it
      // stands, "E_DM" is tried. The first lookup has left error 6 behind, which has to be cleared
      // on success.
      int retry = dentLookupValue(("E_" + name).c_str(), &v);
      if (retry != dentId(DN_EPOS) || !retry) return dentFail(6);
      gDent.lastError = 0;
      kind = retry;
    }
    if (kind == dentId(DN_GINFO)) return addCode(e_, &w.generation, v);
    if (kind == dentId(DN_POS) || kind == dentId(DN_EPOS)) {
      int epos = kind == dentId(DN_POS) ? dentEnglishPosOf(v) : v;
      // A part of speech with no English counterpart is accepted and leaves the word as it was.
      if (!epos) return 1;
      // Reports a conflicting part of speech as error 8, in place of the 12 from setOnce().
      return setOnce(&w.pos, epos) ? 1 : dentFail(8);
    }
    if (kind == dentId(DN_AN)) return setOnce(&w.an, v);
    // Inflection-record fields: kind, word of the record, English POS
    // allowed (the first one given to an item without one).
    struct Field {
      DentName kind;
      int index;
      DentName pos[3];
      int posCount;
    };
    // The same index means different things by part of speech: v[2] is the NI form of a noun but
    // DN_ALOC for DN_E_A. The needPos() check below keeps one meaning from being written over
    // another.
    static const Field kFields[] = {
        {DN_COUNT, 3, {DN_E_N}, 1},      {DN_NUMBER, 4, {DN_E_N}, 1},
        {DN_INDEFINITE, 5, {DN_E_N}, 1}, {DN_DEFINITE, 6, {DN_E_N}, 1},
        {DN_ALOC, 2, {DN_E_A, DN_E_DM, DN_E_QA}, 3}, {DN_USAGE, 3, {DN_E_A, DN_E_DM, DN_E_QA}, 3},
        {DN_DLOC, 2, {DN_E_D, DN_E_QD}, 2}};
    for (const Field& f : kFields) {
      if (kind != dentId(f.kind)) continue;
      if (!needPos(w, f.pos, f.posCount)) return 0;
      DicEnglishDetail* d = detail(w);
      return d ? setOnce(&d->v[f.index], v) : 0;
    }
    return dentFail(8);
  }

  DicEntry* e_;
  DicTranslation& t_;
};

int parseEquivalent(DicEntry* e, const std::vector<std::string>& items) {
  int t = tableAlloc(e->translations);
  if (!t) return dentFail(1);
  e->scratch[1] = static_cast<int16_t>(t);
  gDent.groupMarker = gDent.groupCase = 0;
  EquivalentParser parser(e, t);
  int position = 0;
  for (const std::string& item : items) {
    int w = tableAlloc(e->words);
    // Linked before it is read, so that the walks over the group's words and finish() reach it. A
    // word that could not be linked is released on its own, as the equivalent does not hold it.
    bool ok = w && entryListAppend(e->words, &e->translations[t].words, w);
    if (!ok) {
      if (w) dentReleaseWord(e, w);
      dentFail(1);
    } else if (parser.item(item, ++position, w)) {
      continue;
    }
    dentReleaseEquivalent(e, t);
    e->scratch[1] = 0;
    gDent.groupMarker = gDent.groupCase = 0;
    return 0;
  }
  parser.finish();
  return kDentLineEquivalent;
}

// ---- '*' group lines ----

int parseGroup(DicEntry* e, const std::vector<std::string>& items) {
  if (e->groupCount >= kDicMaxGroups) return dentFail(2);
  int g = e->groupCount;
  DicGroup& gr = e->groups[g];
  // Fills the place just past the counted groups and does not raise groupCount, so the next '*'
  // line starts over in the same place.
  gr = DicGroup();
  auto fail = [&](int code) {
    // Callers pass dentLastError() as the argument, so the code is read before the release runs
    // and is then set again.
    dentReleaseGroup(e, g);
    return dentFail(code);
  };
  if (items.size() != 1) return fail(7);
  ItemReader r(items[0]);
  Token head = r.next();
  if (head.type != Token::Word && head.type != Token::Dbcs) return fail(7);
  const char* known = dicEntryString(*e, e->head);
  // A different headword is an answer of its own, given before any string is added to the entry.
  if (known && head.text != known) return kDentLineOtherHeadword;
  if (!addString(e, head.text, &gr.head)) return fail(4);
  // The reading after ':' and the variant after '|', as the source form writes them.
  char sep = head.sep;
  // The order is fixed: "word:reading|variant" or either part alone. In "word|variant:reading" the
  // ':' is left over after the loop and gives error 7.
  for (int16_t* field : {&gr.reading, &gr.variant}) {
    char want = field == &gr.reading ? ':' : '|';
    if (sep != want) continue;
    Token t = r.next();
    if (t.type != Token::Word && t.type != Token::Dbcs) return fail(7);
    if (!addString(e, t.text, field)) return fail(4);
    sep = t.sep;
  }
  if (sep && sep != '/') return fail(7);
  if (sep == '/') {
    for (Token t = r.next(); t.type != Token::End; t = r.next()) {
      if (t.type != Token::Word) return fail(7);
      if (t.sep == '=') {
        // The part of speech must stand to the left of UNIT, since gr.pos is filled as the codes
        // are read.
        if (t.text != "UNIT" || gr.pos != dentId(DN_N)) return fail(8);
        if (!readUnits(e, r, dentGroupAttrs(gr))) return fail(dentLastError());
        continue;
      }
      int v = 0, kind = dentLookupValue(t.text.c_str(), &v);
      if (!kind) return fail(6);
      int ok = kind == dentId(DN_POS) ? setOnce(&gr.pos, v)
             : kind == dentId(DN_IT)  ? setOnce(&gr.type, v)
                                      : dentApplyAttr(e, dentGroupAttrs(gr), gr.pos, kind, v);
      if (!ok) return fail(dentLastError());
      // A separator other than '/' closes the code list, and nothing may follow it.
      if (t.sep && t.sep != '/') {
        if (r.next().type != Token::End) return fail(7);
        break;
      }
    }
  }
  // No conjugation type is "OO", as the server keeps it.
  if (!gr.type) gr.type = static_cast<int16_t>(dentId(DN_OO));
  if (!dentRulesUsable()) return fail(16);
  PatternMatcher m;
  patInit(&m);
  patSetPos(&m, gr.pos);
  patSetType(&m, gr.type);
  const char* word = dicEntryString(*e, gr.head);
  // The word is accepted only if the inflection rules match it together with its part of speech
  // and conjugation type; the default type must therefore be set first.
  if (!patMatch(word, static_cast<int>(std::strlen(word)), &m)) return fail(16);
  return kDentLineGroup;
}

}  // namespace

bool dentIsLeadByte(unsigned char b) { return textlib::IsSjisLeadByte(b); }

// Cuts to at most max bytes without splitting a double-byte character: two such characters with
// max 3 leave the first one, 2 bytes. Null gives an empty string.
std::string dentCutLine(const char* text, std::size_t max) {
  std::string s = text ? text : "";
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t n = dentIsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
    if (i + n > max) break;
    i += n;
  }
  s.resize(i);
  return s;
}

std::string dentNormalize(const char* line) {
  std::string s;
  const char* p = line ? line : "";
  while (isSpace(*p)) ++p;
  for (; *p; ++p) {
    if (isSpace(*p)) {
      if (s.empty() || s.back() != ' ') s += ' ';
      continue;
    }
    s += *p;
    // The test of p[1] keeps a lead byte at the very end from carrying p past the terminator.
    if (dentIsLeadByte(static_cast<unsigned char>(*p)) && p[1]) s += *++p;
  }
  // Returned before the mapping, so a headword and its reading keep their full-width characters.
  if (!s.empty() && s[0] == '*') return s;
  // Full-width look-alikes become ASCII: digits, letters, and the symbols
  // "＊＋＝＃＄（）＜＞［］｛｝　／｜：，、＠".
  static const char kSymbols[] = "*+=#$()<>[]{} /|:,@";
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (!dentIsLeadByte(c) || i + 1 >= s.size()) {
      out += s[i];
      continue;
    }
    unsigned char trail = static_cast<unsigned char>(s[i + 1]);
    int a = textlib::FullWidthToAscii(c, trail);
    if (s.compare(i, 2, "、") == 0) a = ',';
    // The test for non-zero comes first because std::strchr also finds the terminator when asked
    // for 0. Full-width spaces turn into blanks here, after runs were collapsed, so several may
    // stand together; splitItems() drops the empty items.
    if (a && (textlib::IsAsciiAlnum(static_cast<unsigned char>(a)) || std::strchr(kSymbols, a))) {
      out += static_cast<char>(a);
    } else {
      out += s[i];
      out += s[i + 1];
    }
    ++i;
  }
  return out;
}

void dentResetParseState() {
  gDent.groupMarker = gDent.groupCase = 0;
  gDent.lastPattern = 0;
}

// Returns the kind of line read, or 0. Group state and lastPattern carry over between calls until
// they are reset, while pos is used by '+' lines alone.
int dentParseLine(DicEntry* e, const char* line, int pos) {
  gDent.lastError = 0;
  // Uncommitted records of an earlier parse go back to their free lists.
  if (e->scratch[0]) dentReleasePattern(e, e->scratch[0]);
  if (e->scratch[1]) dentReleaseEquivalent(e, e->scratch[1]);
  e->scratch[0] = e->scratch[1] = 0;
  std::string s = dentNormalize(line);
  if (s.empty()) return dentFail(11);
  std::vector<std::string> items = splitItems(s);
  switch (s[0]) {
    // A bare '*' or '=' returns 0 with the last error still 0, unlike an unknown first character,
    // which sets 11.
    case '*': return items.empty() ? 0 : parseGroup(e, items);
    case '+': return parsePattern(e, items, pos);
    case '=': return items.empty() ? 0 : parseEquivalent(e, items);
    default: return dentFail(11);
  }
}
