// Commits, deletions and sense groups of the entry model, and the release of
// what a record holds.
#include <cstring>

#include "common/pat.h"
#include "dent_internal.h"

using namespace common;

namespace {

// Moves parsed records from a staging place into the entry, and takes them out again. A group
// waits at index groupCount, a pattern in scratch[0] and an equivalent in scratch[1]; the commit
// functions check it, link it and return its place, or -1. Patterns, equivalents, words and case
// slots live in fixed tables where slot 0 means none, and they own strings and value lists held by
// the entry. Release therefore works downwards from the group, and a record must leave its list
// before its slot is freed.
bool posIs(int pos, DentName name) { return pos && pos == dentId(name); }
bool takesSubject(int pos) { return posIs(pos, DN_V) || posIs(pos, DN_A) || posIs(pos, DN_AD); }

void removeString(DicEntry* e, int16_t* id) {
  if (*id > 0) udRemoveString(e, *id);
  *id = 0;
}

// The default case slot of a pattern without one: slot 1 with "が" for "V",
// "A" and "AD", slot 1 without a particle for "JSKAK" and "JSTAI". 1, or 0
// with the last error.
int addDefaultSlot(DicEntry* e, int p) {
  DicPattern& pat = e->patterns[p];
  bool subject = takesSubject(pat.pos);
  // Slots given on the line win over the default, and a POS without a default counts as success.
  if (pat.caseSlots.count > 0 || (!subject && !dentIsParticlePos(pat.pos))) return 1;
  int s = tableAlloc(e->caseSlots);
  if (!s) return dentFail(1);
  e->caseSlots[s].ordinal = 1;
  if (subject) {
    int id = udAddString(e, "が");
    if (!id) {
      tableFree(e->caseSlots, s);
      return dentFail(4);
    }
    e->caseSlots[s].particle = static_cast<int16_t>(id);
  }
  entryListAppend(e->caseSlots, &pat.caseSlots, s);
  return 1;
}

// A word item put in front of an equivalent: 1, or 0 with the last error.
int prependWord(DicEntry* e, int t, const char* word, int caseNo, int pos) {
  int w = tableAlloc(e->words);
  if (!w) return dentFail(1);
  DicEnglishWord& x = e->words[w];
  x.caseNo = static_cast<int16_t>(caseNo);
  x.pos = static_cast<int16_t>(pos);
  if (word) {
    int id = udAddString(e, word);
    if (!id) {
      tableFree(e->words, w);
      return dentFail(4);
    }
    x.word = static_cast<int16_t>(id);
  }
  if (entryListInsert(e->words, &e->translations[t].words, -1, w) < 0) {
    // The word owns its string by now, so tableFree alone would leave that string behind.
    dentReleaseWord(e, w);
    return dentFail(1);
  }
  return 1;
}

// Checks the parsed equivalent t against pattern p and completes it: the
// main word's English POS, the subject of "V", "A" and "AD" patterns.
int checkEquivalent(DicEntry* e, int t, int p) {
  const DicPattern& pat = e->patterns[p];
  int slots = pat.caseSlots.count;
  bool seen[kDicCaseSlotSlots + 1] = {};
  bool anyPos = false;
  int main = 0, first = e->translations[t].words.head;
  bool verb = posIs(pat.pos, DN_V);
  for (int at = first, i = 0; i < e->translations[t].words.count && at > 0; ++i, at = e->words[at].link) {
    const DicEnglishWord& w = e->words[at];
    if (w.caseNo > slots) return dentFail(14);
    if (w.caseNo > 0) seen[w.caseNo] = true;
    anyPos = anyPos || w.pos;
    // This ends as the first word for a verb and the last word for the rest: 'give up' picks
    // 'give', 'very happy' picks 'happy'.
    if (w.word && (!verb || !main)) main = at;
  }
  // Other patterns, the particle ones among them, stop here: they get no English POS, and their
  // slots need not be rendered.
  if (!takesSubject(pat.pos) && !posIs(pat.pos, DN_D) && !posIs(pat.pos, DN_N)) return 1;
  if (!anyPos && main) {
    DentName epos = verb ? DN_E_V : posIs(pat.pos, DN_D) ? DN_E_D : posIs(pat.pos, DN_N) ? DN_E_N : DN_E_A;
    e->words[main].pos = static_cast<int16_t>(dentId(epos));
  }
  // An equivalent that starts with the empty subject "it" or "there" ('it
  // rains') has its subject: case 1 is neither added nor required.
  const char* lead = first > 0 && e->words[first].word ? dicEntryString(*e, e->words[first].word) : nullptr;
  bool dummy = lead && (std::strcmp(lead, "it") == 0 || std::strcmp(lead, "there") == 0);
  // A leading case number blocks the insertion: a line that starts with 2 and has no 1 gets no
  // subject added, and fails below if slot 1 is not optional.
  if (takesSubject(pat.pos) && !(first > 0 && e->words[first].caseNo) && !seen[1] && !dummy) {
    // 'happy' becomes '1 be happy', 'eat 2' becomes '1 eat 2'.
    if (!verb && !prependWord(e, t, "be", 0, dentId(DN_E_V))) return 0;
    if (!prependWord(e, t, nullptr, 1, 0)) return 0;
    seen[1] = true;
  }
  // Every case slot must be rendered, except optional ones.
  int c = 0;
  bool missing = false;
  // Slots are matched by their place in the list, counted from 1, and not by their ordinal field.
  forEach(e->caseSlots, pat.caseSlots, [&](const DicCaseSlot& s) {
    ++c;
    if (!seen[c] && !s.optional && !(c == 1 && dummy)) missing = true;
  });
  return missing ? dentFail(18) : 1;
}

// Unlinks and releases every record of a list.
template <typename T, int N>
void releaseAll(DicEntry* e, T (&table)[N], DicList* list, void (*release)(DicEntry*, int)) {
  while (list->count > 0 && list->head > 0) {
    int at = list->head;
    entryListRemove(table, list, at);
    release(e, at);
  }
}

// A freed slot can be handed out again, and a remembered number would then point at an unrelated
// pattern.
void forgetPattern(int p) {
  if (gDent.lastPattern == p) gDent.lastPattern = 0;
}

}  // namespace

int dentEnglishPosOf(int pos) {
  DentName n = posIs(pos, DN_N) ? DN_E_N : posIs(pos, DN_V) ? DN_E_V : posIs(pos, DN_A) ? DN_E_A
             : posIs(pos, DN_D) ? DN_E_D : DN_COUNT_OF_NAMES;
  return n == DN_COUNT_OF_NAMES ? 0 : dentId(n);
}

int dentDetailStrings(int epos) {
  if (!epos) return 0;
  return posIs(epos, DN_E_N) ? 3 : posIs(epos, DN_E_V) ? 4 : 2;
}

// The unit cells are attr9 and attr10 here but attr10 and attr11 in a pattern; the shared view
// hides that shift from dentApplyAttr.
DentAttrs dentGroupAttrs(DicGroup& g) {
  return {&g.features, &g.attr9, &g.attr10, &g.personTense, &g.sex, &g.nounType};
}

DentAttrs dentPatternAttrs(DicPattern& p) {
  return {&p.features, &p.attr10, &p.attr11, &p.personTense, &p.sex, &p.nounType};
}

int dentApplyAttr(DicEntry* e, const DentAttrs& a, int pos, int kind, int value) {
  // Giving the same value twice is accepted; a different second value is refused and the first one
  // stays.
  auto once = [](int16_t* field, int v) {
    if (*field && *field != v) return dentFail(12);
    *field = static_cast<int16_t>(v);
    return 1;
  };
  bool noun = posIs(pos, DN_N), adverb = posIs(pos, DN_D);
  if (kind == dentId(DN_FEAT)) {
    if (!noun) return dentFail(8);
    return udListAppend(e, a.features, value) ? 1 : dentFail(5);
  }
  if (kind == dentId(DN_NOUN_TYPE)) return noun ? once(a.nounType, value) : dentFail(8);
  if (kind == dentId(DN_PERSON)) return noun ? once(a.personTense, value) : dentFail(8);
  if (kind == dentId(DN_SEX)) return noun ? once(a.sex, value) : dentFail(8);
  if (kind == dentId(DN_MPOS)) return adverb ? once(a.unit1, value) : dentFail(8);
  if (kind == dentId(DN_FNEG)) return adverb ? once(a.unit2, value) : dentFail(8);
  // An adverb keeps its tense in the cell where a noun keeps its person, so the POS decides how
  // that cell is read.
  if (kind == dentId(DN_TENSE)) return adverb ? once(a.personTense, value) : dentFail(8);
  return dentFail(8);
}

void dentReleaseCaseSlot(DicEntry* e, int slot) {
  if (slot <= 0 || slot >= kDicCaseSlotSlots) return;
  DicCaseSlot& s = e->caseSlots[slot];
  removeString(e, &s.particle);
  udListFree(e, &s.restrictions);
  // The kind decides what restrict holds: a list of values in its first two cells, or three string
  // ids. Freeing it under the wrong kind would treat one as the other.
  if (s.restrictKind == kDicRestrictFeatures) {
    DicList l{s.restrict[0], s.restrict[1]};
    udListFree(e, &l);
  } else if (s.restrictKind == kDicRestrictWord) {
    for (int i = 0; i < 3; ++i) removeString(e, &s.restrict[i]);
  }
  tableFree(e->caseSlots, slot);
}

void dentReleaseWord(DicEntry* e, int word) {
  if (word <= 0 || word >= kDicEnglishWordSlots) return;
  DicEnglishWord& w = e->words[word];
  removeString(e, &w.word);
  udListFree(e, &w.generation);
  if (w.detail > 0 && w.detail < kDicDetailSlots) {
    DicEnglishDetail& d = e->details[w.detail];
    // Cells past this count hold value ids, which own nothing and must not be removed as strings.
    for (int i = 0; i < dentDetailStrings(w.pos); ++i) removeString(e, &d.v[i]);
    tableFree(e->details, w.detail);
  }
  tableFree(e->words, word);
}

void dentReleaseEquivalent(DicEntry* e, int t) {
  if (t <= 0 || t >= kDicTranslationSlots) return;
  releaseAll(e, e->words, &e->translations[t].words, dentReleaseWord);
  tableFree(e->translations, t);
}

void dentReleasePattern(DicEntry* e, int p) {
  if (p <= 0 || p >= kDicPatternSlots) return;
  DicPattern& pat = e->patterns[p];
  releaseAll(e, e->translations, &pat.translations, dentReleaseEquivalent);
  releaseAll(e, e->caseSlots, &pat.caseSlots, dentReleaseCaseSlot);
  udListFree(e, &pat.restrictions);
  udListFree(e, &pat.features);
  // For a noun these two cells are unit strings; for an adverb they are value ids.
  if (posIs(pat.pos, DN_N)) {
    removeString(e, &pat.attr10);
    removeString(e, &pat.attr11);
  }
  forgetPattern(p);
  tableFree(e->patterns, p);
}

void dentReleaseGroup(DicEntry* e, int g) {
  // Groups count from 0, unlike the table slots, so index 0 is valid here.
  if (g < 0 || g >= kDicMaxGroups) return;
  DicGroup& gr = e->groups[g];
  releaseAll(e, e->patterns, &gr.patterns, dentReleasePattern);
  for (int16_t* id : {&gr.head, &gr.reading, &gr.variant}) removeString(e, id);
  udListFree(e, &gr.features);
  if (posIs(gr.pos, DN_N)) {
    removeString(e, &gr.attr9);
    removeString(e, &gr.attr10);
  }
  gr = DicGroup();
}

int dentPatternSlot(const DicEntry* e, int group, int n) {
  if (group < 0 || group >= e->groupCount) return 0;
  return entryListGet(e->patterns, e->groups[group].patterns, n);
}

int dentEquivalentSlot(const DicEntry* e, int p, int n) {
  if (p <= 0 || p >= kDicPatternSlots) return 0;
  return entryListGet(e->translations, e->patterns[p].translations, n);
}

// The group was filled in place at index groupCount, so committing it just moves the count past
// it. If the entry has no head yet, the group supplies it.
int dentCommitGroup(DicEntry* e) {
  if (e->groupCount >= kDicMaxGroups) {
    dentFail(2);
    return -1;
  }
  // Only a group a '*' line filled: never a blank one after a refused line.
  if (!e->groups[e->groupCount].head) return -1;
  int g = e->groupCount++;
  if (!e->head && e->groups[g].head) e->head = static_cast<int16_t>(udAddString(e, dicEntryString(*e, e->groups[g].head)));
  return g;
}

// scratch[0] is cleared first, so the pattern ends up either linked or released, and a second call
// finds nothing staged. In that case the result is -1 and the last error stays as it was. The
// return value is a place in the group's list, whereas lastPattern keeps the table slot.
int dentCommitPattern(DicEntry* e, int group, int after) {
  int p = e->scratch[0];
  e->scratch[0] = 0;
  if (p <= 0) return -1;
  int ok = group >= 0 && group < e->groupCount ? 1 : dentFail(7);
  if (ok && dentIsParticlePos(e->patterns[p].pos) && e->patterns[p].caseSlots.count > 1) ok = dentFail(7);
  if (ok) ok = addDefaultSlot(e, p);
  int at = ok ? entryListInsert(e->patterns, &e->groups[group].patterns, after, p) : -1;
  if (ok && at < 0) dentFail(1);
  if (at < 0) {
    dentReleasePattern(e, p);
    return -1;
  }
  gDent.lastPattern = p;
  return at;
}

// Takes over scratch[1] as dentCommitPattern does scratch[0]. The checks change just the staged
// equivalent, so a refused one leaves an existing pattern as it was.
int dentCommitEquivalent(DicEntry* e, int group, int pattern, int after) {
  int t = e->scratch[1];
  e->scratch[1] = 0;
  if (t <= 0) return -1;
  if (group < 0 || group >= e->groupCount) {
    dentReleaseEquivalent(e, t);
    dentFail(7);
    return -1;
  }
  DicGroup& g = e->groups[group];
  int p = dentPatternSlot(e, group, pattern);
  bool created = false;
  int ok = 1;
  if (!p) {
    // The pattern does not exist yet: one with the group's POS and its
    // default slot, linked only when the equivalent holds.
    p = tableAlloc(e->patterns);
    ok = p ? 1 : dentFail(3);
    created = p != 0;
    if (p) e->patterns[p].pos = g.pos;
    if (ok) ok = addDefaultSlot(e, p);
  }
  if (ok) ok = checkEquivalent(e, t, p);
  int at = ok ? entryListInsert(e->translations, &e->patterns[p].translations, after, t) : -1;
  if (ok && at < 0) ok = dentFail(1);
  if (ok && created && entryListInsert(e->patterns, &g.patterns, pattern, p) < 0) {
    // The equivalent has to leave the new pattern again, or dentReleasePattern would release it a
    // second time below.
    entryListRemove(e->translations, &e->patterns[p].translations, t);
    ok = dentFail(1);
  }
  if (!ok) {
    dentReleaseEquivalent(e, t);
    if (created) dentReleasePattern(e, p);
    return -1;
  }
  return at;
}

// Needs a head on the entry, because the group's type comes from matching that head against the
// rules. A given pos is set on the matcher and stored; with 0, the POS found by the match is
// stored. The string is added before the group, so a failure there leaves no half-made group.
int dentAddGroup(DicEntry* e, int pos) {
  if (e->groupCount >= kDicMaxGroups) {
    dentFail(2);
    return -1;
  }
  const char* head = dicEntryString(*e, e->head);
  PatternMatcher m;
  patInit(&m);
  if (pos) patSetPos(&m, pos);
  if (!head || !dentRulesUsable() || !patMatch(head, static_cast<int>(std::strlen(head)), &m)) {
    dentFail(15);
    return -1;
  }
  int id = udAddString(e, head);
  if (!id) {
    dentFail(4);
    return -1;
  }
  int g = udNewGroup(e);
  DicGroup& gr = e->groups[g];
  gr.head = static_cast<int16_t>(id);
  gr.pos = static_cast<int16_t>(pos ? pos : m.pos);
  gr.type = m.type;
  return g;
}

// The pattern's equivalents and case slots go with it. A missing pattern gives 0 and sets no
// error.
int dentDeletePattern(DicEntry* e, int group, int n) {
  int p = dentPatternSlot(e, group, n);
  if (!p) return 0;
  entryListRemove(e->patterns, &e->groups[group].patterns, p);
  dentReleasePattern(e, p);
  return 1;
}

// A missing pattern needs no test of its own: slot 0 makes dentEquivalentSlot give 0 as well. The
// pattern stays even when its last equivalent goes.
int dentDeleteEquivalent(DicEntry* e, int group, int pattern, int n) {
  int p = dentPatternSlot(e, group, pattern);
  int t = dentEquivalentSlot(e, p, n);
  if (!t) return 0;
  entryListRemove(e->translations, &e->patterns[p].translations, t);
  dentReleaseEquivalent(e, t);
  return 1;
}
