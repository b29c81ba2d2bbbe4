// Built-in preposition tables for case particles and adnominal words, and the
// choice of an equivalent by the semantic category of a node's sense.
//
// The tables are written as one line per particle code and parsed into fixed
// storage on first use:
//   CODE=OTHER                    the entry uses the rows of OTHER
//   CODE|ROW;ROW...               ROW = COND[/COND...][!p][!d]:EQ|EQ...
// COND is a category code name or "any"; !p marks the priority flag, !d the
// では flag. EQ = text[#flags], flags: s placement 242, aN article N,
// n plural object.
#include "engine/cf_particle.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "engine/dic.h"
#include "engine/jdc.h"
#include "engine/mem.h"
#include "engine/mor.h"
#include "engine/prs.h"
#include "engine/sem.h"
#include "engine/val.h"
#include "engine/wordnode.h"
#include "platform/sjis.h"

namespace {

// An alias line must stand after the line it names, because the parser looks the other code up
// among the entries already filled; that is why 277 follows 278. Row order within a line matters
// too: the first row whose category fits wins, the first "any" row is the fallback, and a user's
// numbered choice counts equivalents from left to right through all rows.
const char* const kTableLines[] = {
    "269|DUR:for;TAT:at;TON:on;TIN:in;PUN:at;TIM:in;ABS:in;POI:at;LOC:in;any:to|by|with",
    "271=269",
    "259=269",
    "260|POI:at;LOC:in;DUR:in;TIM:by;INS:with;VEH:by#a3;ART:with;ORG:in;PPH:for;ACT:by;MON:for;"
    "MON:at;UNI:at;ATT:by;MET:by;any!d:in;any:in;any:with|on|over|through",
    "270=260",
    "261|any:to|for",
    "262|any:with|as|and",
    "263|TIM:since;any:from|by|as",
    "264|TIM:since;any:than;LOC/TIM:from",
    "265|ABS:of;any:of|on|in|for|at|from|to",
    "266|any:as|for",
    "267|INS:with;any:by|in accordance with",
    "272|LOC:in#s#a5;any:as for#s#a5",
    "274|TIM:until|till;any:to|up to",
    "275|any:by",
    "276|any:than|over",
    "278|any:judging from#s",
    "277=278",
    "279|any:in",
    "280|any:up to|to",
    "281|any:in",
    "282|any:so long as",
    "283|any:to|by",
    "284|any:on|regarding|with regard to",
    "285|ABS/CON/TIM/LOC:about|regarding|as regards|in regard to|with regard to|as to|of|concerning 1|"
    "over 1;HUM:under|with|from",
    "286|any:as for#s",
    "287|any:regardless of",
    "288|any:regardless of#a3",
    "289|any:in addition to",
    "290|any:along|according to",
    "291|any:for|against|to",
    "292|any:for|to",
    "293|any:with",
    "294|any:toward",
    "295|any:according to#s#a5",
    "296|any:on|over|above|after|in addition to",
    "297|any:on|after|over|above|in addition to",
    "298|any:in|on|from the view point of|as a matter of|in view of|by reason of|for reason of",
    "299|ACT:after;any:on",
    "300|any:under|below",
    "301|any:under|below",
    "302|any:behind|at the back of",
    "303|any:behind|at the back of",
    "304|DUR:*later;TIM:after;any:after|since",
    "305|any:after|since",
    "306|TIM/ABS:since before;any:in front of",
    "307|LOC:in front of;DUR:*ago;any:before|ahead of",
    "308|LOC/CON:in front of;any:before|ahead of",
    "309|any:in|among|into",
    "310|any:in|among|inside|within",
    "311|any:among#n|in#n",
    "312|any:outside|out of",
    "313|any:outside|out of",
    "314|any:beside|on the side of|next to",
    "315|any:before",
    "316|any:behind|at the back of",
    "317|any:in the front of",
    "318|any:at",
    "319|any:because of#a5|for#a5|for the sake of#a5",
    "320|any:for|due to",
    "321|any:for reasons of#a5|because of#a5",
    "322|any:through|via",
    "323|any:for the purpose of#a3|for#a3",
    "324|any:rather than",
    "325|any:except|besides|but|except for",
    "326|any:on the basis of#a3",
    "327|any:under",
    "328|any:instead of#a3|for#a3|as a substitute for#a3|in behalf of#a3|in place of#a3|rather than#a3",
    "329|any:with|together with",
    "330|any:other than|besides|except for",
    "331|any:besides|except|but|except for",
    "332|any:without",
    "333|any:without",
    "334|any:since|after",
    "335|TIM:during#n;ACT:during#n;LOC:in;any:between#n|among#n",
    "336|LOC:between",
    "337|any:next to|after",
    "338|any:at the time of#a3|in case of#a3|at|on|in",
    "339|any:in the days of",
    "340|any:in the case of|in case of#a3",
    "341|any:like|as|at the same level of",
    "342|any:according to|by",
    "343|TIM:as;any:like",
    "344|NUM:at;TAT:at;TON:on;TIN:in;PUN:at;TIM:in;any:in|at the time of|in case of",
    "345|NUM:at|in",
    "346|any:to|for",
    "347|any:to|for",
    "348|any:with the aim of#a3",
    "349|any:from the viewpoint of#a3",
    "350|any:as a result of#a3",
    "351|any:in cooperation with",
    "352|any:including",
    "353|any:same as",
    "354|CON/ABS:between#n|among#n",
    "355|any:by|near",
    "356|any:without",
    "357|any:in the middle of|on the way of|in the course of",
    "358|any:in the middle of",
    "359|any:around",
    "360|GEO:over;LOC:on",
    "2305|any:since",
    "2306|any:of|on|in|for|at|from|to",
    "2307|any:as|of",
    "2308|any:named|of|as",
    "2309|any:about|on|over",
    "2310|any:along|according to",
    "2311|any:for|to|against",
    "2312|any:corresponding to",
    "2313|any:with",
    "2314|INS:with;any:by|in accordance with",
    "2315|any:on|over|above|in",
    "2316|any:behind|at the back of",
    "2317|any:after",
    "2318|any:under|below",
    "2319|any:for",
    "2320|any:in|among",
    "2321|LOC:in front of;DUR!p:before;any:before|ahead of",
    "2322|any:around|about|over",
    "2323|any:without",
    "2324|any:as|for",
    "2325|any:other than|besides|except|but",
    "2326|any:with",
    "2327|any:except|besides|but",
    "2328|any:like|as|at the same level of",
    "2329|any:according to|by",
    "2330|any:named|called",
    "2331|any:incompatible with",
    "2332|any:with",
    "2333|any:in|on",
    "2334|any:such as|like",
    "2335|NUM:at;TAT:at;TON:on;TIN:in;PUN:at;TIM:in;any:in|at the time of|in case of",
    "2336|NUM:out of;TAT:at;TON:on;TIN:in;DUR:during;PUN:at;TIM:in;any:in|under|while",
    "2337|any:on|in",
    "2338|any:from",
    "2339|any:for",
    "2340|any:on the basis of|according to",
    "2341|any:same as",
    "2342|any:for|as a substitute for|in behalf of|in place of",
    "2343|any:over",
    "2344|any:using|with",
    "2345|any:except|besides|but",
    "2346|any:such as|of",
    "2347|any:between#n|among#n",
    "2348|any:by|near",
    "2349|any:through",
};

// Both counts equal the number of lines above for their table, so a new line needs a larger
// constant here; a line beyond the limit is skipped while parsing and its code is then not found.
constexpr int kCaseEntries = 100;
constexpr int kAdnominalEntries = 45;
constexpr int kMaxRows = 256;
constexpr int kMaxEquivalents = 640;
constexpr int kTextPool = 8192;

// The extra element holds an entry with code 0, which ends the search in cfFindParticle.
CfParticleEntry gCase[kCaseEntries + 1];
CfParticleEntry gAdnominal[kAdnominalEntries + 1];
CfRow gRows[kMaxRows];
CfEquivalent gEquivalents[kMaxEquivalents];
char gTexts[kTextPool];
std::once_flag gOnce;

// Gives 0 for a name of 16 or more characters or one that valFind does not know. Since 0 ends a
// row's category list, an unknown name as the first condition would turn the row into a general
// one like "any", so names in the table must be real category codes.
int categoryCode(const char* name, size_t length) {
  char buffer[16];
  if (length >= sizeof buffer) return 0;
  std::memcpy(buffer, name, length);
  buffer[length] = 0;
  const ValuePair* pair = valFind(buffer);
  return pair && pair->def ? pair->def->id : 0;
}

// Parses the table lines into the fixed storage. The lines are this file's
// own constants, so running out of room is a programming error caught by the
// table test; the parser still stops cleanly instead of writing past the end.
void buildTables() {
  int rowsUsed = 0, eqUsed = 0, textUsed = 0, caseUsed = 0, adnUsed = 0;
  for (const char* line : kTableLines) {
    char* rest = nullptr;
    long code = std::strtol(line, &rest, 10);
    CfParticleEntry* entry = nullptr;
    // 0x900 is 2304, so the lines from 2305 on go to the adnominal table and those below it to the
    // case table.
    if (code >= 0x900) {
      if (adnUsed >= kAdnominalEntries) continue;
      entry = &gAdnominal[adnUsed++];
    } else {
      if (caseUsed >= kCaseEntries) continue;
      entry = &gCase[caseUsed++];
    }
    entry->code = static_cast<short>(code);
    if (*rest == '=') {
      // The table is passed explicitly because a NULL table would make cfFindParticle call
      // cfInitParticleTables, and so enter call_once again from inside its own callback. The
      // search ends properly on the half-filled table because static storage starts as zeros, so
      // the entry after the last one filled has code 0.
      const CfParticleEntry* other = cfFindParticle(code >= 0x900 ? gAdnominal : gCase, std::atoi(rest + 1));
      entry->rowCount = other ? other->rowCount : 0;
      // Both codes point at the same rows, so a change to a row would show under each of them.
      entry->rows = other ? other->rows : nullptr;
      continue;
    }
    // The rows of an entry lie next to each other in gRows, as do the equivalents of a row in
    // gEquivalents. A start pointer and a count are therefore enough, provided that one line is
    // parsed completely before the next begins.
    entry->rows = &gRows[rowsUsed];
    entry->rowCount = 0;
    const char* p = rest + 1;
    while (*p && rowsUsed < kMaxRows) {
      CfRow* row = &gRows[rowsUsed++];
      *row = CfRow{};
      int conditions = 0;
      // Conditions up to ':'.
      while (*p && *p != ':') {
        const char* start = p;
        while (*p && *p != ':' && *p != '/' && *p != '!') ++p;
        size_t length = static_cast<size_t>(p - start);
        // "any" stores nothing, which leaves categories[0] at 0, the sign of a general row for
        // cfChooseRow. For "any!d:in" the name stops at '!', no category is stored, and the loop
        // below sets deFlag before the colon is reached.
        if (!(length == 3 && std::strncmp(start, "any", 3) == 0) && conditions < 4)
          row->categories[conditions++] = static_cast<short>(categoryCode(start, length));
        while (*p == '!') {
          if (p[1] == 'p') row->priority = 1;
          if (p[1] == 'd') row->deFlag = 1;
          p += 2;
        }
        if (*p == '/') ++p;
      }
      if (*p == ':') ++p;
      row->equivalents = &gEquivalents[eqUsed];
      while (*p && *p != ';' && eqUsed < kMaxEquivalents) {
        CfEquivalent* eq = &gEquivalents[eqUsed++];
        *eq = CfEquivalent{};
        const char* start = p;
        while (*p && *p != '#' && *p != '|' && *p != ';') ++p;
        size_t length = static_cast<size_t>(p - start);
        if (textUsed + static_cast<int>(length) + 1 > kTextPool) length = 0;
        char* text = &gTexts[textUsed];
        std::memcpy(text, start, length);
        text[length] = 0;
        textUsed += static_cast<int>(length) + 1;
        eq->text = text;
        // Flags can follow one another: "in#s#a5" gives the text "in", placement 242 and article
        // 5. An article number is a single digit, since exactly one character is read after the
        // 'a'.
        while (*p == '#') {
          ++p;
          if (*p == 's') eq->placement = 242, ++p;
          else if (*p == 'n') eq->number = 2, ++p;
          else if (*p == 'a') eq->article = static_cast<short>(p[1] - '0'), p += 2;
        }
        ++row->equivalentCount;
        if (*p == '|') ++p;
      }
      ++entry->rowCount;
      if (*p == ';') ++p;
    }
  }
  // Writes the end entries explicitly; the arrays have one element more than the limits, so this
  // fits even when a table is full.
  gCase[caseUsed] = CfParticleEntry{};
  gAdnominal[adnUsed] = CfParticleEntry{};
}

// The result of cfChoosePreposition lives here and the next call overwrites it, so a caller that
// needs two results must copy the first, as cfSamePreposition does.
CfChoice gChoice;
// One element more than the maximum leaves room for the closing NULL. The pointers lead into
// gListBuffer, so a list stays valid only until the next call of cfListEquivalents.
const char* gList[kCfListMax + 1];
char gListBuffer[kCfListBuffer];

}  // namespace

// Repeated calls are harmless because call_once runs the parser a single time. The two index
// functions call this themselves, so a lookup needs no separate initialization first.
void cfInitParticleTables() { std::call_once(gOnce, buildTables); }

const CfParticleEntry* cfCaseParticleIndex() {
  cfInitParticleTables();
  return gCase;
}

const CfParticleEntry* cfAdnominalIndex() {
  cfInitParticleTables();
  return gAdnominal;
}

// With a NULL table the code itself selects one: 269 is 0x10D and goes to the case table, 2305 is
// 0x901 and goes to the adnominal table, and codes outside these two ranges give NULL. A table
// passed in must end with an entry of code 0, as there is no length to stop the search.
const CfParticleEntry* cfFindParticle(const CfParticleEntry* entries, int code) {
  if (!entries) {
    if ((code & 0xF00) == 0x100 && code < 0x200) entries = cfCaseParticleIndex();
    else if ((code & 0xF00) == 0x900 && code < 0xA00) entries = cfAdnominalIndex();
    else return nullptr;
  }
  for (; entries->code; ++entries)
    if (entries->code == code) return entries;
  return nullptr;
}

// The sense of the current reading comes first; without a valid reading that has a sense, the
// word's first sense stands in. NULL means that neither exists, and callers must expect it.
const WordSense* cfCurrentSense(const PrsNode* node) {
  if (!node) return nullptr;
  if (node->readings && node->currentReading >= 0 && node->currentReading < node->readingCount &&
      node->readings[node->currentReading].sense)
    return node->readings[node->currentReading].sense;
  const WordNode* word = node->phrase.word;
  if (word && word->senseCount > 0 && word->senses) return &word->senses[0];
  return nullptr;
}

// Returns the place of the first matching feature counted from 1, so that 0 can mean no match and
// the result can be used directly as a condition.
int cfSenseMatches(const PrsNode* node, int category) {
  const WordSense* sense = cfCurrentSense(node);
  if (!sense || !sense->features) return 0;
  for (int i = 0; i < sense->featureCount; ++i)
    if (semMatch(category, sense->features[i]) > 0) return i + 1;
  return 0;
}

namespace {

constexpr int kEquivalentTextMax = 126;  // bytes of one joined equivalent text
constexpr int kRestrictionPrio = 30;
constexpr int kChainMax = 256;           // words of one chain, senses of one word

// A converted function word: the word (whose type field holds the code)
// followed by the entry built from it and an end entry. Its English
// rendering field, which only category-coded words use, points at a marker
// of this file, so that no other word is taken for a converted one.
struct SpecialWord {
  // Must stay the first member: cfSpecialWord hands out a pointer to it, and cfSpecialWordEntry
  // casts that pointer back to the whole structure to reach the entry.
  WordNode word;
  CfParticleEntry entry[2];
};
// Recognized by its address, not by its content, so a converted word has to point at exactly this
// array.
const char kSpecialMark[] = "";

// Callers rely on the zero fill: it supplies the end entry after a built entry, the end of a short
// category list and the default settings of an equivalent. It clears raw bytes, so T must be a
// plain structure. A count of 0 or less still gives room for one element.
template <class T>
T* workArray(int count) {
  auto* p = static_cast<T*>(memWorkAlloc(static_cast<int>(sizeof(T)) * (count > 0 ? count : 1)));
  std::memset(static_cast<void*>(p), 0, sizeof(T) * static_cast<size_t>(count > 0 ? count : 1));
  return p;
}

// The file name of the dictionary that holds the word, cut to 9 characters
// (whole double-byte characters), in working memory; NULL without one.
const char* dictionaryName(const WordNode* w) {
  const char* name = w->record ? dicRecordSource(w->record) : nullptr;
  if (!name) return nullptr;
  int n = 0, chars = 0;
  while (name[n] && chars < 9) {
    unsigned char b = static_cast<unsigned char>(name[n]);
    // A lead byte directly before the terminator counts as a single byte; otherwise n would step
    // over the terminator and the loop would read past the name.
    bool lead = plat::isSjisLead(b) && name[n + 1];
    n += lead ? 2 : 1;
    ++chars;
  }
  char* copy = workArray<char>(n + 1);
  std::memcpy(copy, name, static_cast<size_t>(n));
  copy[n] = 0;
  return copy;
}

// The settings that a slot's first word entry with generation codes gives.
void applyGeneration(CfEquivalent& eq, const WordTranslation& tr) {
  for (int i = 0; i < tr.wordCount && tr.words; ++i) {
    const WordEnglish& we = tr.words[i];
    if (we.generationCount <= 0 || !we.generation) continue;
    for (int k = 0; k < we.generationCount; ++k) {
      switch (int g = we.generation[k]) {
        case 1: case 2: case 3: case 4: case 7: eq.complement = static_cast<short>(g); break;
        case 6: case 17: case 18: eq.verbForm = static_cast<short>(g); break;
        case 23: eq.number = 2; break;
        // Codes 29 and 30 each add a bit and clear bit 4, so both together give article 3 when it
        // started at 0. Codes 31 and 32 replace the whole value, which makes the order of the
        // codes matter: 32 and then 29 turns 5 into 1.
        case 29: eq.article = static_cast<short>((eq.article | 1) & ~4); break;
        case 30: eq.article = static_cast<short>((eq.article | 2) & ~4); break;
        case 31: eq.article = 6; break;
        case 32: eq.article = 5; break;
        case 54: eq.placement = 242; break;
        default: break;
      }
    }
    // Stops after the first word that has generation codes; codes on later words of the slot have
    // no effect.
    return;
  }
}

// The English texts of a translation slot joined with single blanks, at most
// 126 bytes; NULL when the slot has no text.
const char* joinedText(const WordTranslation& tr) {
  char text[kEquivalentTextMax + 1];
  int used = 0;
  for (int i = 0; i < tr.wordCount && tr.words; ++i) {
    const EnglishWordInfo* info = tr.words[i].info;
    if (!info || !info->text || !info->text[0]) continue;
    // The blank is written only once another text is known to follow, so skipped empty texts leave
    // no double blanks. A cut at the limit can still end in a blank, which is trimmed afterwards.
    if (used > 0 && used < kEquivalentTextMax) text[used++] = ' ';
    for (const char* t = info->text; *t && used < kEquivalentTextMax; ++t) text[used++] = *t;
  }
  while (used > 0 && text[used - 1] == ' ') --used;
  if (used == 0) return nullptr;
  char* copy = workArray<char>(used + 1);
  std::memcpy(copy, text, static_cast<size_t>(used));
  copy[used] = 0;
  return copy;
}

}  // namespace

// Makes one row for each sense with translations, over the whole chain of words. The first pass
// counts the rows and the second fills them, so both must keep the same limits and the same test,
// or the second would write past the array. Returns NULL if no sense has a translation. Everything
// lies in working memory and lives no longer than that.
const CfParticleEntry* cfMakeEquivalent(int code, const WordNode* chain) {
  int rows = 0;
  int walked = 0;
  for (const WordNode* w = chain; w && walked < kChainMax; w = w->next, ++walked)
    for (int s = 0; s < w->senseCount && w->senses && s < kChainMax; ++s)
      if (w->senses[s].translationCount > 0 && w->senses[s].translations) ++rows;
  if (rows == 0) return nullptr;
  // Two elements, of which the second stays zero and serves as the end entry for cfFindParticle.
  auto* entry = workArray<CfParticleEntry>(2);
  CfRow* row = workArray<CfRow>(rows);
  entry->code = static_cast<short>(code);
  entry->rows = row;
  walked = 0;
  for (const WordNode* w = chain; w && walked < kChainMax; w = w->next, ++walked) {
    const char* name = nullptr;
    bool named = false;
    for (int s = 0; s < w->senseCount && w->senses && s < kChainMax; ++s) {
      const WordSense& sense = w->senses[s];
      if (sense.translationCount <= 0 || !sense.translations) continue;
      // Looked up at most once per word and only when a sense is used; all rows made from that
      // word share the string.
      if (!named) name = dictionaryName(w), named = true;
      if (sense.caseSlotCount > 0 && sense.caseSlots) {
        const WordCaseSlot& slot = sense.caseSlots[0];
        // Only the first case slot supplies conditions, at most four. A sense without them leaves
        // a general row, which cfChooseRow treats like "any" in the built-in tables.
        for (int c = 0; c < 4 && c < slot.featureCount && slot.features; ++c) row->categories[c] = slot.features[c];
      }
      for (int r = 0; r < sense.restrictionCount && sense.restrictions; ++r)
        if (sense.restrictions[r] == kRestrictionPrio) row->priority = 1;
      row->dictionary = name;
      auto* eqs = workArray<CfEquivalent>(sense.translationCount);
      int n = 0;
      for (int k = 0; k < sense.translationCount; ++k) {
        const char* text = joinedText(sense.translations[k]);
        if (!text) continue;
        eqs[n].text = text;
        applyGeneration(eqs[n], sense.translations[k]);
        ++n;
      }
      // Each row keeps at least one equivalent even when no translation has text, so the tests for
      // equivalentCount > 0 still accept it.
      if (n == 0) {
        eqs[0] = CfEquivalent{};
        eqs[0].text = "";
        n = 1;
      }
      row->equivalents = eqs;
      row->equivalentCount = static_cast<short>(n);
      ++row;
      ++entry->rowCount;
    }
  }
  return entry;
}

// Returns the word itself for other codes and for a word already converted, so repeated calls do
// not build a second copy. The copy is shallow: its senses and its next pointer still belong to
// the original chain, and the original word is left unchanged.
WordNode* cfSpecialWord(WordNode* word, int code) {
  if (!word || (code != 511 && code != 2559)) return word;
  if (cfSpecialWordEntry(word, code)) return word;
  auto* special = workArray<SpecialWord>(1);
  special->word = *word;
  special->word.type = static_cast<short>(code);
  special->word.english = kSpecialMark;
  // If no sense has a translation, the entry keeps its code but has no rows; cfNodeParticleEntry
  // reports such an entry as NULL.
  if (const CfParticleEntry* e = cfMakeEquivalent(code, word)) special->entry[0] = *e;
  special->entry[0].code = static_cast<short>(code);
  return &special->word;
}

const CfParticleEntry* cfSpecialWordEntry(const WordNode* word, int code) {
  // The type and the mark must both fit before the cast below, because an ordinary WordNode has no
  // entry behind it.
  if (!word || word->type != code || word->english != kSpecialMark || (code != 511 && code != 2559)) return nullptr;
  return reinterpret_cast<const SpecialWord*>(word)->entry;
}

// Although the node is passed as const, the converted word is written back into its phrase, so
// later calls find the finished entry instead of building it again. Only the first function word
// with the code is considered.
const CfParticleEntry* cfNodeParticleEntry(const PrsNode* node, int code) {
  if (!node) return nullptr;
  PhraseNode& p = const_cast<PrsNode*>(node)->phrase;
  int n = p.funcCount < 0 ? 0 : (p.funcCount > kPhraseFuncMax ? kPhraseFuncMax : p.funcCount);
  for (int i = 0; i < n; ++i) {
    if (p.funcCodes[i] != code) continue;
    if (!p.funcWords[i]) return nullptr;
    // Converted once; the node keeps the converted word.
    p.funcWords[i] = cfSpecialWord(p.funcWords[i], code);
    const CfParticleEntry* e = cfSpecialWordEntry(p.funcWords[i], code);
    return e && e->rowCount > 0 ? e : nullptr;
  }
  return nullptr;
}

// Supplies the English word whose withNi and withDe texts cfChoosePreposition prefers to the
// table. A head index outside the translation's words falls back to the first word.
const EnglishWordInfo* cfCurrentEnglish(const PrsNode* node) {
  const WordSense* sense = cfCurrentSense(node);
  if (!sense || sense->translationCount <= 0 || !sense->translations) return nullptr;
  int t = node->readingMarks[0];
  bool learned = t == sense->translationCount && node->readingMarkBytes[2];  // recalled place
  if (t < 0 || (t >= sense->translationCount && !learned)) t = 0;
  const WordTranslation& tr = sense->translations[t];
  if (tr.wordCount <= 0 || !tr.words) return nullptr;
  int h = tr.head >= 0 && tr.head < tr.wordCount ? tr.head : 0;
  return tr.words[h].info;
}

namespace {

// "since" of a time point (昨日から) speaks of a state that lasts until now:
// a predicate takes it only when continuing (ている); any other says "from".
bool sinceRowFits(const CfRow* row, const PrsNode* node, int code) {
  // The row is recognized by its first text, so rewording "since" in the lines for 263 or 264
  // would switch this rule off. When it rejects the TIM row of 264, the later row "LOC/TIM:from"
  // still matches a time; for 263 the general row gives "from".
  if ((code != 263 && code != 264) || row->equivalentCount <= 0 || !row->equivalents[0].text ||
      std::strcmp(row->equivalents[0].text, "since") != 0)
    return true;
  const PrsNode* head = node ? node->head : nullptr;
  if (!head || (head->phrase.cls & 0xF0) != 0x20) return true;
  return (head->builderFlags & 0x10) != 0;
}

}  // namespace

// A row with a matching category wins even if a general row stands before it, so the general one
// is only remembered until all rows are tried. With no match and no general row the first row is
// used whatever its conditions: 336 gives "between" for a node that is not LOC. NULL comes back
// only for an entry without rows.
const CfRow* cfChooseRow(const CfParticleEntry* entry, const PrsNode* node, int deFlag, int code) {
  if (!entry || entry->rowCount <= 0 || !entry->rows) return nullptr;
  const CfRow* fallback = nullptr;
  for (int r = 0; r < entry->rowCount; ++r) {
    const CfRow* row = &entry->rows[r];
    // A row marked !d takes part only for code 260 with both the caller's flag and binding
    // particle 513; in other cases it is passed over as if it were not there.
    if (row->deFlag && !(deFlag && code == 260 && node && node->bindingParticle == 513)) continue;
    if (!sinceRowFits(row, node, code)) continue;
    if (row->categories[0]) {
      for (int c = 0; c < 4 && row->categories[c]; ++c)
        if (cfSenseMatches(node, row->categories[c])) return row;
    } else if (!fallback) {
      fallback = row;
    }
  }
  return fallback ? fallback : &entry->rows[0];
}

// Never returns NULL: without a node, a particle or a known entry the result has a NULL text. A
// user's numbered choice goes first, then the word's own text, then the fixed "to", and last the
// row chosen by category.
const CfChoice* cfChoosePreposition(const PrsNode* node, const PrsSlot* slot, int deFlag) {
  gChoice = CfChoice{};
  if (!node) return &gChoice;
  int c = node->caseParticle;
  if (!c) c = node->secondCaseWord;
  if (!c) c = node->adnominalWord;
  int b = node->readingMarks[1];
  // Keeps the node's own code even when the lookup below goes on with a different one, such as the
  // slot's particle or 260 in place of 258.
  gChoice.code = static_cast<short>(c);
  // Needs b to be exactly 0, so a numbered choice by the user overrides this "by".
  if (b == 0 && slot && (slot->role == 1 || slot->role == 2) && (c == 259 || c == 263)) {
    gChoice.text = "by";
    return &gChoice;
  }
  if (!c) return &gChoice;
  int m = c;
  if (c <= 256 && slot && slot->particleCount > 0) m = slot->particles[0];
  // A direct object takes no preposition; only a user's choice of one of the
  // listed equivalents (those of で) gives it one.
  if (m == 258 && b <= 0) return &gChoice;
  if (m == 258) m = 260;
  const CfParticleEntry* own = (m == 511 || m == 2559) ? cfNodeParticleEntry(node, m) : nullptr;
  const CfEquivalent* eq = nullptr;
  if (b > 0) {
    const CfParticleEntry* entry = own ? own : cfFindParticle(nullptr, m);
    // The choice counts from 1 across all rows. For code 269 and b = 11, n starts at 10, the nine
    // rows with one equivalent bring it down to 1, and the last row "to|by|with" gives "by". A
    // number beyond the last equivalent leaves the text NULL.
    int n = b - 1;
    for (int r = 0; entry && r < entry->rowCount && !eq; ++r) {
      if (n < entry->rows[r].equivalentCount) eq = &entry->rows[r].equivalents[n];
      else n -= entry->rows[r].equivalentCount;
    }
  } else {
    if (m == 259 || m == 269 || m == 260 || m == 270) {
      const EnglishWordInfo* info = cfCurrentEnglish(node);
      const char* text = info ? ((m == 259 || m == 269) ? info->withNi : info->withDe) : nullptr;
      if (text && *text) {
        // The word's own text takes the settings that the same text has in
        // the row chosen for the node: 電車で "by train", with no article.
        const CfRow* row = cfChooseRow(own ? own : cfFindParticle(nullptr, m), node, deFlag, m);
        for (int e = 0; row && e < row->equivalentCount; ++e)
          if (row->equivalents[e].text && std::strcmp(row->equivalents[e].text, text) == 0) {
            gChoice.placement = row->equivalents[e].placement;
            gChoice.article = row->equivalents[e].article;
            gChoice.number = row->equivalents[e].number;
            gChoice.complement = row->equivalents[e].complement;
            gChoice.verbForm = row->equivalents[e].verbForm;
            break;
          }
        gChoice.text = text;
        return &gChoice;
      }
    }
    const CfParticleEntry* entry = own ? own : cfFindParticle(nullptr, m);
    if (!entry) return &gChoice;
    // Tested after the word's own text, which therefore wins over this "to", and only for a
    // particle that has an entry. The placement, article and number settings stay at their
    // defaults.
    if (node->relationFlags & 0x40000) {
      gChoice.text = "to";
      return &gChoice;
    }
    const CfRow* row = cfChooseRow(entry, node, deFlag, m);
    if (row && row->equivalentCount > 0) eq = &row->equivalents[0];
  }
  if (eq) {
    gChoice.placement = eq->placement;
    gChoice.article = eq->article;
    gChoice.number = eq->number;
    gChoice.complement = eq->complement;
    gChoice.verbForm = eq->verbForm;
    gChoice.text = eq->text;
  }
  return &gChoice;
}

// The cache tells three states apart: 0 is not yet computed, 20 is a bonus and 1 is computed
// without one. It does not record the node, so a reading's cached value holds only while it is
// used with the same node and particle. As an example, 2321 on a duration selects "DUR!p:before"
// and yields 20.
int cfRowBonus(const PrsNode* node, PrsFrame* reading) {
  if (reading && reading->bonusCache) return reading->bonusCache == 20 ? 20 : 0;
  int result = 0;
  if (node) {
    int code = node->caseParticle ? node->caseParticle : node->adnominalWord;
    if (code == 258) code = 260;
    const CfParticleEntry* entry =
        code == 511 || code == 2559 ? cfNodeParticleEntry(node, code) : cfFindParticle(nullptr, code);
    const CfRow* row = cfChooseRow(entry, node, 0, code);
    if (row && row->equivalentCount > 0 && row->priority) result = 20;
  }
  if (reading) reading->bonusCache = static_cast<short>(result ? 20 : 1);
  return result;
}

int cfSamePreposition(const PrsNode* a, const PrsNode* b) {
  // Copied by value because the second call overwrites the shared result; with a pointer, both
  // sides would always look equal.
  CfChoice first = *cfChoosePreposition(a, nullptr, 0);
  const CfChoice* second = cfChoosePreposition(b, nullptr, 0);
  if (first.code != second->code) return 0;
  // Two nodes with the same code and no preposition at all count as equal; if only one has a text
  // they differ.
  if (!first.text || !second->text) return !first.text && !second->text;
  return std::strcmp(first.text, second->text) == 0;
}

int cfPrepositionIs(const PrsNode* node, const char* text) {
  const CfChoice* choice = cfChoosePreposition(node, nullptr, 0);
  return choice->text && text && std::strcmp(choice->text, text) == 0;
}

// Lists the texts in the order of rows and equivalents, the order in which cfChoosePreposition
// counts a user's number, and maps 258 to 260 just as it does. An unknown code gives an empty
// list, not NULL. An entry passed in must be followed by an end entry.
const char* const* cfListEquivalents(int code, const CfParticleEntry* entry) {
  if (code == 258) code = 260;
  const CfParticleEntry* found = cfFindParticle(entry, code);
  int listed = 0, used = 0;
  for (int r = 0; found && r < found->rowCount; ++r) {
    const CfRow& row = found->rows[r];
    for (int e = 0; e < row.equivalentCount && listed < kCfListMax && used < kCfListBuffer - 1; ++e) {
      const char* text = row.equivalents[e].text;
      if (!text) continue;
      char* start = gListBuffer + used;
      // One byte is held back for the terminator, so a text cut at the end of the buffer is still
      // closed properly. The loop condition then ends the listing.
      int room = kCfListBuffer - 1 - used;
      int length = static_cast<int>(std::strlen(text));
      if (length > room) length = room;
      std::memcpy(start, text, static_cast<size_t>(length));
      used += length;
      const char* name = row.dictionary;
      if (name && *name && !dicIsSystemName(name) && std::strcmp(name, "loctdict") != 0) {
        char suffix[64];
        int n = std::snprintf(suffix, sizeof suffix, "  << %s", name);
        // snprintf returns the length that the full text would have had, so a long name must be
        // cut to the 63 characters actually stored before the copy.
        if (n > static_cast<int>(sizeof suffix) - 1) n = static_cast<int>(sizeof suffix) - 1;
        if (n > kCfListBuffer - 1 - used) n = kCfListBuffer - 1 - used;
        if (n > 0) std::memcpy(gListBuffer + used, suffix, static_cast<size_t>(n)), used += n;
      }
      gListBuffer[used++] = 0;
      gList[listed++] = start;
    }
  }
  gList[listed] = nullptr;
  return gList;
}
