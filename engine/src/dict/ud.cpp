// User-dictionary entries: records <-> DicEntry <-> DicEntryImage.
#include "engine/ud.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "common/dic_entry.h"
#include "common/error_codes.h"
#include "engine/dic.h"
#include "engine/jdc.h"
#include "common/pat.h"
#include "engine/rec.h"
#include "engine/val.h"

using namespace common;

namespace {

// Converts between the stored records of a headword, an editable DicEntry and its packed image.
// udGetEntry walks the matching records and lets Reader fill one group per part of speech and
// type. udSetEntry goes the other way, encoding the groups with udEncodeGroup and Writer before it
// replaces the records. In the value stream, nested objects lie between begin and end markers, and
// most other values are told apart by kind. Parts of an entry are linked by array index, where 0
// means none, except that groups count from 0. Records hold stems, so the matched ending is added
// on reading and cut on writing.
int kindOf(int id) {
  const ValuePair* p = valGet(id);
  return p && p->def ? p->def->kind : -1;
}

// ---- Reading records ----

struct Reader {
  DicEntry* e;
  RecHandle* h;
  // Shared by the read methods below: the next read may overwrite it, so a string must be used or
  // copied before reading on.
  char text[2048];
  int next(int* v) { return recNextValue(h, v, text); }
  int nextLong(int* v) { return recNextValueLong(h, v, text); }
  void skipItem() {
    int v;
    next(&v);
  }
  // Consumes one item whatever its type, and gives 0 when that item is not a string.
  int string(int* v) {
    int r = next(v);
    return r == REC_STRING ? udAddString(e, text) : 0;
  }

  // w must be an element of e->words, because detail works out its index by pointer arithmetic. A
  // word without room therefore goes to englishWordDropped instead of coming here as a spare
  // object.
  void englishWord(DicEnglishWord& w) {
    int v;
    for (int r; (r = next(&v)) != REC_END && r != REC_DAMAGED;) {
      if (r != REC_VALUE) continue;
      if (v == VAL_EKAKU_END) return;
      int kind = kindOf(v);
      auto detail = [&]() -> DicEnglishDetail* {
        int d = udNewDetail(e, static_cast<int>(&w - e->words));
        return d ? &e->details[d] : nullptr;
      };
      if (v == VAL_CASENO) {
        if (next(&v) == REC_NUMBER) w.caseNo = static_cast<int16_t>(v);
      } else if (kind == 37) {
        udListAppend(e, &w.generation, v);
      } else if (v == VAL_EWORD) {
        int id = string(&v);
        if (id) w.word = static_cast<int16_t>(id);
      } else if (kind == 25) {
        w.pos = static_cast<int16_t>(v);
      } else if (kind == 26) {
        w.inflects = 1;
      } else if (kind == 29) {
        w.an = static_cast<int16_t>(v);
      } else if (kind == 32 || kind == 33) {
        int id = string(&v);
        DicEnglishDetail* d = id ? detail() : nullptr;
        // The string was stored before the detail was requested. If no detail can be had, it is
        // taken out again, or it would stay in the entry with nothing referring to it.
        if (d) d->v[kind == 32 ? 1 : 2] = static_cast<int16_t>(id);
        else if (id) udRemoveString(e, id);
      } else if (kind == 45) {
        if (nextLong(&v) != REC_STRING) continue;
        // The number of forms depends on w.pos, so the part of speech must come earlier in the
        // record than the forms. With any other part of speech, or none yet, the forms are read
        // and dropped.
        int parts = w.pos == kDicEposNoun ? 1 : w.pos == kDicEposVerb ? 4
                  : (w.pos == kDicEposAdjective || w.pos == kDicEposAdverb) ? 2 : 0;
        if (!parts) continue;
        std::string forms = text;
        char sep = ',';
        // A leading tab makes tab the separator, so that a form may itself contain a comma.
        // "\tgo\twent" loses its first tab and splits into go and went, just as "go,went" does.
        if (!forms.empty() && forms[0] == '\t') {
          sep = '\t';
          forms.erase(0, 1);
        }
        DicEnglishDetail* d = detail();
        if (!d) continue;
        size_t at = 0;
        for (int i = 0; i < parts; ++i) {
          size_t end = forms.find(sep, at);
          std::string part = forms.substr(at, end == std::string::npos ? std::string::npos : end - at);
          // An empty part uses up its position but leaves the slot untouched: for a verb,
          // "go,,gone" sets v[0] and v[2], then the loop ends because no separator is left.
          if (!part.empty()) d->v[i] = static_cast<int16_t>(udAddString(e, part.c_str()));
          if (end == std::string::npos) break;
          at = end + 1;
        }
      } else if (kind == 30 || kind == 31 || kind == 27 || kind == 28 || kind == 34 || kind == 35 || kind == 36) {
        // A slot's meaning depends on the part of speech: v[2] can be a string id (kind 33, or a
        // verb form) or a value id (kinds 35 and 36). Writer::englishWord chooses by w.pos, so the
        // two mappings must change together.
        int index = kind == 30 ? 3 : kind == 31 ? 4 : kind == 27 ? 5 : kind == 28 ? 6 : kind == 34 ? 3 : 2;
        if (DicEnglishDetail* d = detail()) d->v[index] = static_cast<int16_t>(v);
      }
    }
  }

  void translation(DicTranslation& t) {
    int v;
    for (int r; (r = next(&v)) != REC_END && r != REC_DAMAGED;) {
      if (r != REC_VALUE) continue;
      if (v == VAL_YAKU_END) return;
      if (v == VAL_EKAKU_NO) {
        // The stored count is not used here; words are added as their begin markers turn up.
        skipItem();
      } else if (v == VAL_EKAKU_BEGIN) {
        int w = udNewEnglishWord(e, indexIn(e->translations, &t));
        if (w) englishWord(e->words[w]);
        else {
          static DicEnglishWord dropped;
          dropped = DicEnglishWord();
          englishWordDropped(dropped);
        }
      }
    }
  }
  // A word read with no room: read over it without keeping strings.
  void englishWordDropped(DicEnglishWord&) {
    int v;
    for (int r; (r = next(&v)) != REC_END && r != REC_DAMAGED;)
      if (r == REC_VALUE && v == VAL_EKAKU_END) return;
  }

  void caseSlot(DicCaseSlot& s) {
    int v;
    for (int r; (r = next(&v)) != REC_END && r != REC_DAMAGED;) {
      if (r != REC_VALUE) continue;
      if (v == VAL_JKAKU_END) return;
      // The spare slot passed by pattern lies outside e->caseSlots and has index 0. Its values are
      // still consumed up to the end marker, or pattern would take them for its own.
      if (!indexIn(e->caseSlots, &s)) continue;  // read and dropped
      int kind = kindOf(v);
      if (kind == VAL_KIND_POS) {
        s.filler = static_cast<int16_t>(v);
      } else if (kind == 22) {
        s.optional = v == VAL_NINIKAKU;
      } else if (kind == 20) {
        udListAppend(e, &s.restrictions, v);
      } else if (kind == 9 && s.restrictKind != kDicRestrictWord) {
        s.restrictKind = kDicRestrictFeatures;
        // The two restrict words hold the count and head of a list. They are made into a DicList
        // for the append and copied back, as the change would otherwise be lost with the local.
        DicList l{s.restrict[0], s.restrict[1]};
        udListAppend(e, &l, v);
        s.restrict[0] = l.count;
        s.restrict[1] = l.head;
      } else if (kind == VAL_KIND_CASE && !s.particle) {
        // The first case value wins. It is kept as the name from its definition, not as an id, and
        // Writer::caseSlot looks the name up again.
        const ValuePair* p = valGet(v);
        if (p && p->def && p->def->jname) s.particle = static_cast<int16_t>(udAddString(e, p->def->jname));
      }
    }
  }

  // Attributes shared by groups and patterns; w9/w10 are MPOS/FNEG except
  // for nouns, whose two words hold UNIT string ids.
  void attribute(int pos, int kind, int v, int16_t& w9, int16_t& w10, int16_t& personTense, int16_t& sex,
                 int16_t& nounType) {
    // A later value replaces an earlier one in the same field, and kinds 12 and 18 share
    // personTense. Writer::attributes filters by these same six kinds, so a new kind has to be
    // added in both places.
    switch (kind) {
      case 12: case 18: personTense = static_cast<int16_t>(v); break;
      case 13: sex = static_cast<int16_t>(v); break;
      case 10: nounType = static_cast<int16_t>(v); break;
      case 16: if (pos != kDicPosNoun) w9 = static_cast<int16_t>(v); break;
      case 17: if (pos != kDicPosNoun) w10 = static_cast<int16_t>(v); break;
      default: break;
    }
  }

  void pattern(DicPattern& p) {
    int v;
    int ordinal = 0;
    for (int r; (r = next(&v)) != REC_END && r != REC_DAMAGED;) {
      if (r != REC_VALUE) continue;
      if (v == VAL_PATTERN_END) return;
      int kind = kindOf(v);
      int self = indexIn(e->patterns, &p);
      if (v == VAL_JKAKU_NO || v == VAL_YAKU_NO) {
        skipItem();
      } else if (v == VAL_JKAKU_BEGIN) {
        int s = udNewCaseSlot(e, self);
        static DicCaseSlot dropped;
        // The spare object is static, so it is cleared to keep values of an earlier dropped slot
        // out of this one.
        dropped = DicCaseSlot();
        DicCaseSlot& slot = s ? e->caseSlots[s] : dropped;
        // Slots that found no room are counted too, so the ordinal is the slot's place in the
        // record, starting at 1.
        slot.ordinal = static_cast<int16_t>(++ordinal);
        caseSlot(slot);
      } else if (v == VAL_YAKU_BEGIN) {
        int t = udNewTranslation(e, self);
        static DicTranslation dropped;
        dropped = DicTranslation();
        translation(t ? e->translations[t] : dropped);
      } else if (kind == 20) {
        udListAppend(e, &p.restrictions, v);
      } else if (kind == 9) {
        udListAppend(e, &p.features, v);
      } else {
        attribute(p.pos, kind, v, p.attr10, p.attr11, p.personTense, p.sex, p.nounType);
      }
    }
  }

  void group(DicGroup& g) {
    int v;
    // g must be an element of e->groups. A group has no end marker of its own: the loop runs until
    // the record ends or proves damaged.
    int gi = static_cast<int>(&g - e->groups);
    for (int r; (r = next(&v)) != REC_END && r != REC_DAMAGED;) {
      if (r != REC_VALUE) continue;
      int kind = kindOf(v);
      if (v == VAL_PATTERN_NO) {
        skipItem();
      } else if (v == VAL_PATTERN_BEGIN) {
        int p = udNewPattern(e, gi);
        static DicPattern dropped;
        dropped = DicPattern();
        pattern(p ? e->patterns[p] : dropped);
      } else if (kind == 9) {
        udListAppend(e, &g.features, v);
      } else {
        attribute(g.pos, kind, v, g.attr9, g.attr10, g.personTense, g.sex, g.nounType);
      }
    }
  }
};

// A record string with the matched ending added back.
int stemString(DicEntry* e, const RecHandle* h, int byte, const char* ending) {
  // The byte at this position is the offset of the string within the record; 0 means that the
  // record has no such string.
  int at = h->bytes[byte];
  if (!at || at >= h->usedLen) return 0;
  // The terminator must lie within the used bytes, since building the std::string would otherwise
  // read past the record.
  const void* nul = std::memchr(h->bytes + at, 0, static_cast<size_t>(h->usedLen - at));
  if (!nul) return 0;
  std::string s(reinterpret_cast<const char*>(h->bytes + at));
  s += ending;
  return udAddString(e, s.c_str());
}

// ---- Writing records ----

struct Writer {
  DicContext* c;
  const DicEntry* e;
  // Once false it stays false. Writing carries on, and udEncodeGroup checks the flag once at the
  // end.
  bool ok = true;
  void value(int v) {
    // Zero stands for an unset field and is left out without an error, so callers can pass fields
    // unchecked.
    if (v <= 0) return;
    if (v >= kValueCount || valEncodeId(c, v) < 0) ok = false;
  }
  void number(int n) { valEncodeEnd(static_cast<unsigned>(n)); }
  void string(const char* s) {
    if (s) valEncodeString(s, static_cast<int>(std::strlen(s)));
  }
  const char* str(int id) { return dicEntryString(*e, id); }
  bool isKind(int v, std::initializer_list<int> kinds) {
    int k = kindOf(v);
    for (int x : kinds)
      if (k == x) return true;
    return false;
  }

  void attributes(int pos, const DicList& features, int w9, int w10, int personTense, int sex, int nounType) {
    // Features are kept for every part of speech (the reader fills them for all).
    forEachValue(e, features, [&](int v) { value(v); });
    // w9 and w10 are left out for nouns: as string ids, they would be encoded as unrelated values.
    if (pos == kDicPosNoun) {
      value(personTense), value(sex), value(nounType);
    } else if (pos == kDicPosAdverb) {
      value(w9), value(w10), value(personTense);
    } else {
      // A value of another kind is skipped here without clearing ok.
      for (int v : {w9, w10, personTense, sex, nounType})
        if (v > 0 && isKind(v, {10, 12, 13, 16, 17, 18})) value(v);
    }
  }

  void englishWord(const DicEnglishWord& w) {
    value(VAL_EKAKU_BEGIN);
    value(VAL_CASENO);
    number(w.caseNo);
    if (w.an) value(VAL_AN);
    if (w.extra > 0) value(w.extra);
    if (const char* word = str(w.word)) {
      value(VAL_EWORD);
      string(word);
      // Has to precede the forms, because Reader::englishWord needs the part of speech to split
      // them.
      if (w.pos) value(w.pos);
    }
    if (w.inflects) value(VAL_EISINFLEX);  // kept: the reader sets the flag from it
    // An index outside the detail array is treated like 0, as no detail.
    const DicEnglishDetail* d = w.detail > 0 && w.detail < kDicDetailSlots ? &e->details[w.detail] : nullptr;
    if (d && d->v[0] != 0) {
      int forms = w.pos == kDicEposNoun ? 1 : w.pos == kDicEposVerb ? 4
                : (w.pos == kDicEposAdjective || w.pos == kDicEposAdverb) ? 2 : 0;
      if (forms) {
        std::string s;
        // An empty form still gets its tab, so positions survive. A verb with go, none, gone, none
        // becomes "\tgo\t\tgone\t", from which the reader sets v[0] and v[2] again.
        for (int i = 0; i < forms; ++i) {
          s += '\t';
          if (const char* f = str(d->v[i])) s += f;
        }
        value(VAL_EINFL);
        string(s.c_str());
      }
    }
    if (d) {
      // Verbs have no branch here: their v[0] to v[3] are form strings, and passing those ids to
      // value would encode unrelated values.
      if (w.pos == kDicEposNoun) {
        if (const char* de = str(d->v[1])) value(VAL_DE), string(de);
        if (const char* ni = str(d->v[2])) value(VAL_NI), string(ni);
        for (int i = 3; i <= 6; ++i) value(d->v[i]);
      } else if (w.pos == kDicEposAdjective || w.pos == kDicEposDeterminer) {
        value(d->v[2]), value(d->v[3]);
      } else if (w.pos == kDicEposAdverb) {
        value(d->v[2]);
      }
    }
    forEachValue(e, w.generation, [&](int v) { value(v); });
    value(VAL_EKAKU_END);
  }

  void caseSlot(const DicCaseSlot& s) {
    value(VAL_JKAKU_BEGIN);
    value(s.filler);
    if (const char* name = str(s.particle)) {
      // Turns the stored name back into a value id. A name that is not found writes no particle
      // and does not clear ok.
      const ValuePair* p = valFind(name);
      if (p && p->def) value(p->def->id);
    }
    if (s.optional) value(VAL_NINIKAKU);
    // Restrictions are kept: the reader fills them from the slot's values.
    forEachValue(e, s.restrictions, [&](int v) { value(v); });
    // The two words form a list under this restrictKind; under another they must not be followed
    // as one.
    if (s.restrictKind == kDicRestrictFeatures)
      forEachValue(e, DicList{s.restrict[0], s.restrict[1]}, [&](int v) { value(v); });
    value(VAL_JKAKU_END);
  }

  void pattern(const DicPattern& p) {
    value(VAL_PATTERN_BEGIN);
    attributes(p.pos, p.features, p.attr10, p.attr11, p.personTense, p.sex, p.nounType);
    forEachValue(e, p.restrictions, [&](int v) { value(v); });
    if (p.caseSlots.count > 0) {
      // Reader skips the counts, but the decoder in wordnode.cpp sizes its arrays from them and
      // drops objects beyond. A count must therefore match its objects and come before them.
      value(VAL_JKAKU_NO);
      number(p.caseSlots.count);
      forEach(e->caseSlots, p.caseSlots, [&](const DicCaseSlot& s) { caseSlot(s); });
    }
    value(VAL_YAKU_NO);
    number(p.translations.count);
    forEach(e->translations, p.translations, [&](const DicTranslation& t) {
      value(VAL_YAKU_BEGIN);
      value(VAL_EKAKU_NO);
      number(t.words.count);
      forEach(e->words, t.words, [&](const DicEnglishWord& w) { englishWord(w); });
      value(VAL_YAKU_END);
    });
    value(VAL_PATTERN_END);
  }
};

}  // namespace

// ---- Entries ----

int udGetEntry(int slot, const char* head, DicEntry* e) {
  if (!e || !head) return 0;
  udResetEntry(e);
  e->head = static_cast<int16_t>(udAddString(e, head));
  dicResetRecords();
  int length = static_cast<int>(std::strlen(head));
  int counter = 0;
  int filled = 0;
  while (RecHandle* h = dicFindEntry(slot, head, length, &counter)) {
    // Records store part of speech and type as one-byte ids local to their dictionary, while
    // entries hold global ids. Type byte 0 is read as VAL_IT_NONE, and udEncodeGroup turns that
    // back into 0.
    int pos = dicGlobalValueId(h, h->bytes[JDC_R_POS]);
    int type = h->bytes[JDC_R_TYPE] ? dicGlobalValueId(h, h->bytes[JDC_R_TYPE]) : VAL_IT_NONE;
    PatternMatcher m;
    patInit(&m);
    patSetPos(&m, pos);
    patSetType(&m, type);
    if (!patMatch(head, length, &m)) continue;
    int ending = patGetEnding(&m);
    int g = -1;
    // Records with the same part of speech and type add to one group. With a negative slot the
    // type is ignored, and the group keeps the type of its first record.
    for (int i = 0; i < e->groupCount && g < 0; ++i)
      if (e->groups[i].pos == pos && (slot < 0 || e->groups[i].type == type)) g = i;
    bool fresh = g < 0;
    if (fresh) {
      g = udNewGroup(e);
      if (g < 0) break;
      // The ending is counted in two-byte characters. For an 8-byte head and an ending of 1, the
      // copy starts at 8 - 2 = 6 and takes the last two bytes. An ending longer than the head
      // gives an empty string.
      std::string end = 2 * ending <= length ? std::string(head + length - 2 * ending) : std::string();
      DicGroup& gr = e->groups[g];
      gr.head = static_cast<int16_t>(stemString(e, h, JDC_R_HEAD, end.c_str()));
      gr.reading = static_cast<int16_t>(stemString(e, h, JDC_R_READING, end.c_str()));
      gr.variant = static_cast<int16_t>(stemString(e, h, JDC_R_KEYS, end.c_str()));
      // Must be set before Reader::group runs, because attribute uses it to decide whether kinds
      // 16 and 17 are stored.
      gr.pos = static_cast<int16_t>(pos);
      gr.type = static_cast<int16_t>(type);
    }
    Reader r{e, h, {}};
    r.group(e->groups[g]);
    DicGroup& gr = e->groups[g];
    if (gr.patterns.count == 0) {
      // A new group that received no pattern is undone, so groups that stay have at least one.
      // Lowering groupCount relies on the new group being the last.
      if (fresh) {
        udRemoveString(e, gr.head);
        udRemoveString(e, gr.reading);
        udRemoveString(e, gr.variant);
        std::memset(&gr, 0, sizeof gr);
        --e->groupCount;
      }
    } else {
      filled = 1;
    }
  }
  return filled;
}

// Returns the record length, 0 for a group without patterns, or -1 when it cannot be encoded. On
// -1 the buffer may already be partly written.
int udEncodeGroup(DicContext* c, const DicEntry* e, int group, unsigned char* out, int capacity) {
  if (!c || !e || group < 0 || group >= e->groupCount || capacity < kRecKeyWindow) return -1;
  const DicGroup& g = e->groups[group];
  if (g.patterns.count == 0) return 0;
  const char* head = dicEntryString(*e, g.head);
  if (!head) head = dicEntryString(*e, e->head);
  if (!head) return -1;
  PatternMatcher m;
  patInit(&m);
  patSetPos(&m, g.pos);
  patSetType(&m, g.type);
  if (!patMatch(head, static_cast<int>(std::strlen(head)), &m)) return -1;
  // The same number of bytes is cut from head, reading and variant, as stemString adds the same
  // ending to all three.
  int cut = 2 * patGetEnding(&m);
  std::memset(out, 0, kRecKeyWindow);
  int at = kRecHeadSize;
  // A null string leaves its offset byte 0, which stemString reads as absent. With a cut of 2, an
  // 8-byte string stores 6 bytes plus the terminator and moves at on by 7. A string shorter than
  // the cut is stored as empty.
  auto put = [&](int byte, const char* s) -> bool {
    if (!s) return true;
    int n = static_cast<int>(std::strlen(s)) - cut;
    if (n < 0) n = 0;
    if (at + n + 1 > kRecKeyWindow) return false;
    out[byte] = static_cast<unsigned char>(at);
    std::memcpy(out + at, s, static_cast<size_t>(n));
    at += n;
    out[at++] = 0;
    return true;
  };
  if (!put(JDC_R_HEAD, head) || !put(JDC_R_READING, dicEntryString(*e, g.reading)) ||
      !put(JDC_R_KEYS, dicEntryString(*e, g.variant)))
    return -1;
  int pos = dicInternValue(c, g.pos);
  int type = g.type == VAL_IT_NONE || g.type == 0 ? 0 : dicInternValue(c, g.type);
  // Both local ids must fit in one byte. Type may be 0, meaning none, but a part of speech is
  // required.
  if (pos <= 0 || pos > 255 || type < 0 || type > 255) return -1;
  out[JDC_R_STREAM] = static_cast<unsigned char>(at);
  out[JDC_R_POS] = static_cast<unsigned char>(pos);
  out[JDC_R_TYPE] = static_cast<unsigned char>(type);
  valSetOutput(out + at, capacity - at);
  Writer w{c, e};
  w.attributes(g.pos, g.features, g.attr9, g.attr10, g.personTense, g.sex, g.nounType);
  w.value(VAL_PATTERN_NO);
  w.number(g.patterns.count);
  forEach(e->patterns, g.patterns, [&](const DicPattern& p) { w.pattern(p); });
  if (!w.ok || valOutputOverflow()) return -1;
  int used = at + valOutputUsed();
  if (used > 0xFFFE) return -1;
  // The length is stored low byte first: 0x0123 gives 0x23, then 0x01.
  out[JDC_R_USED] = static_cast<unsigned char>(used & 0xFF);
  out[JDC_R_USED + 1] = static_cast<unsigned char>(used >> 8);
  return used;
}

// Returns 1 when the records were replaced, 0 when the slot has no writable user dictionary, and
// an error code otherwise.
int udSetEntry(int slot, const char* head, DicEntry* e) {
  if (!e || !head) return kErrBadArgument;
  DicContext* c = slot >= 0 && slot < kDicUserSlots ? dicGetContext(slot) : nullptr;
  if (!c || c->readOnly) return 0;
  if (dicEntryCheck(*e) != 0) return kErrBadArgument;
  // Every group is encoded before the old records go.
  std::vector<std::vector<unsigned char>> records;
  for (int g = 0; g < e->groupCount; ++g) {
    std::vector<unsigned char> rec(0x10000);
    int used = udEncodeGroup(c, e, g, rec.data(), static_cast<int>(rec.size()));
    if (used < 0) return kErrEntryWrite;
    // A group without patterns yields no record, so it is gone when the entry is next read.
    if (used == 0) continue;
    rec.resize(static_cast<size_t>(used));
    records.push_back(std::move(rec));
  }
  dicResetRecords();
  return dicReplaceHeadword(slot, head, records) < 0 ? kErrEntryWrite : 1;
}

// The result of dicDeleteHeadword is not passed on, so 1 does not tell whether the headword
// existed.
int udDeleteEntry(int slot, const char* head, DicEntry*) {
  dicResetRecords();
  dicDeleteHeadword(slot, head);
  return 1;
}

// Returns 0 on success, unlike udGetEntry, which returns 1. The image is written only when an
// entry was found.
int udGetImage(int slot, const char* head, uint8_t* image, int size) {
  if (!image || size < kDicEntryImageSize) return kErrBufferTooSmall;
  DicEntry* e = udNewEntry();
  if (!e) return kErrNoMemory;
  int found = udGetEntry(slot, head, e);
  if (found) dicEntryToImage(*e, image);
  udFreeEntry(e);
  return found ? 0 : kErrEntryNotFound;
}

// An image that cannot be converted returns its error before the dictionary is touched. Otherwise
// the result is that of udSetEntry, so success is 1 and 0 means nothing was stored.
int udSetImage(int slot, const char* head, const uint8_t* image, int size) {
  DicEntry* e = udNewEntry();
  if (!e) return kErrNoMemory;
  int r = dicEntryFromImage(image, size, e);
  if (r == 0) r = udSetEntry(slot, head, e);
  udFreeEntry(e);
  return r;
}
