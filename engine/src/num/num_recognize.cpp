// The expression recogniser: scans a text with a grammar's keywords (and
// with the numeral grammar's results, dictionary items and address parts),
// then combines the tokens bottom-up with the grammar's rules. Everything
// lives in static pools that are reset per grammar run or per text.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/mor_lattice.h"
#include "num_grammar.h"
#include "platform/sjis.h"

const char numTextUnknown[] = "";
const char numTextError[] = "";
NumView numView;

namespace {

// ---------------------------------------------------------------- limits
constexpr int kMaxTextBytes = 512;     // the widened text
constexpr int kMaxSourceBytes = 256;   // bytes of the caller's text read
constexpr int kMaxChars = kMaxTextBytes / 2;
constexpr int kChartMax = 1024;
constexpr int kItemMax = 2560;
constexpr int kPartialMax = 1024;
constexpr int kCellMax = 2048;
constexpr int kTokenMax = 117;
constexpr int kFinalMax = 128;
constexpr int kSubMax = 32;
constexpr int kPoolBytes = 10240;
constexpr int kLevelMax = 35;
constexpr int kLookupItemsMax = 64;    // items one position may yield from the dictionary hook

constexpr int kPolicyLongest = 1;
constexpr int kPolicyChart = 2;

// ---------------------------------------------------------------- grammars
struct Grammar {
    const NumKeyword* keywords;
    int keywordCount;
    const NumRule* rules;
    int ruleCount;
    int* keywordOrder;   // keyword indexes sorted by text
    int* ruleOrder;      // rule indexes sorted by trigger code
    int maxKeywordBytes;
    // The keywords a text can match (two bytes a character), in keywordOrder,
    // grouped by their first character: group i holds the entries from
    // firstStart[i] to firstStart[i + 1] of byFirst, all beginning with firstCode[i].
    std::vector<int> byFirst;
    std::vector<int> byFirstLength;
    std::vector<uint16_t> firstCode;
    std::vector<int> firstStart;
    uint64_t firstBits[1024];   // bit per first character: some keyword starts with it
};

int gNumeralKeywordOrder[64], gQuantityKeywordOrder[1536], gNameKeywordOrder[512];
int gNumeralRuleOrder[128], gQuantityRuleOrder[512], gNameRuleOrder[256];
int gSortScratch[1536];

Grammar gNumeral, gQuantity, gName;
uint64_t gAnyFirst[1024];   // bit per character that begins a keyword of some grammar

// A set of item codes (0 to 32767).
struct CodeSet {
    uint64_t bits[512] = {};
    bool has(int code) const { return code >= 0 && code < 32768 && ((bits[code >> 6] >> (code & 63)) & 1); }
    void add(int code) {
        if (code >= 0 && code < 32768) bits[code >> 6] |= uint64_t{1} << (code & 63);
    }
};

// The codes a token at the start of the text can have when a final result
// (code 20000 and above) starting there is to be built from it: the final
// codes and the first constituents of rules whose results have such a code.
// For the numeral grammar, per grammar it serves: the codes leading to one of
// its results (10000 and above) that the serving grammar can begin with.
CodeSet gQuantityLeads, gNameLeads, gNumeralLeadsQuantity, gNumeralLeadsName;
// Bit per character that begins a keyword whose code is in these sets.
uint64_t gQuantityFirst[1024], gNameFirst[1024];
bool gReady = false;
NumDictLookupFn gLookup = nullptr;

// ---------------------------------------------------------------- state
char gTextBuffer[kMaxTextBytes + 2];
int gSourceBuffer[kMaxChars + 1];
// The widened text, two bytes a character: loadText's copy, or a caller's
// text already widened.
const char* gText = gTextBuffer;
int gChars = 0;
const int* gSourceOffset = gSourceBuffer;   // byte offset in the caller's text of each character
int gSourceBase = 0;                         // the offset of the first character

struct Entry {
    NumMatch m;
    int level;
};
Entry gChart[kChartMax];
int gChartCount = 0;
int gItemCount = 0;

struct Cell {
    int entry;
    int next;
};
Cell gCells[kCellMax];
int gCellCount = 0;

struct Partial {
    int start, end;
    int rule;
    int next;    // index in the rule's parts of the constituent needed
    int cells;   // constituents, last first
    int level;
    int seen;    // chart entries already tried against this partial
};
Partial gPartials[kPartialMax];
int gPartialCount = 0;

// The chart entries by start and the partials by end, each in the order
// made: a partial only combines with an entry that starts where it ends.
int gEntryNext[kChartMax], gEntryHead[kMaxChars + 2], gEntryTail[kMaxChars + 2];
int gPartialNext[kPartialMax], gPartialHead[kMaxChars + 2], gPartialTail[kMaxChars + 2];

void appendAt(int item, int pos, int* next, int* head, int* tail) {
    next[item] = -1;
    if (head[pos] < 0) {
        head[pos] = item;
    } else {
        next[tail[pos]] = item;
    }
    tail[pos] = item;
}

NumMatch gFinals[kFinalMax];
int gFinalCount = 0;
int gFinalCursor = 0;

alignas(4) char gPool[kPoolBytes];
int gPoolUsed = 0;

unsigned char gMark[kMaxChars + 1];   // address context bits per position

int charCode(int pos) {
    return ((unsigned char)gText[pos * 2] << 8) | (unsigned char)gText[pos * 2 + 1];
}

// ---------------------------------------------------------------- sorting
template <typename Less>
void mergeSortInts(int* a, int n, Less less) {
    // Bottom-up merge sort into the scratch array; stable.
    for (int width = 1; width < n; width *= 2) {
        for (int lo = 0; lo < n; lo += 2 * width) {
            int mid = lo + width < n ? lo + width : n;
            int hi = lo + 2 * width < n ? lo + 2 * width : n;
            int i = lo, j = mid, k = lo;
            while (i < mid && j < hi) gSortScratch[k++] = less(a[j], a[i]) ? a[j++] : a[i++];
            while (i < mid) gSortScratch[k++] = a[i++];
            while (j < hi) gSortScratch[k++] = a[j++];
        }
        memcpy(a, gSortScratch, sizeof(int) * (size_t)n);
    }
}

void prepareGrammar(Grammar& g, const NumKeyword* kw, int kwCount, int* kwOrder, const NumRule* rules,
                    int ruleCount, int* ruleOrder) {
    g.keywords = kw;
    g.keywordCount = kwCount;
    g.rules = rules;
    g.ruleCount = ruleCount;
    g.keywordOrder = kwOrder;
    g.ruleOrder = ruleOrder;
    g.maxKeywordBytes = 0;
    for (int i = 0; i < kwCount; i++) {
        kwOrder[i] = i;
        int len = (int)strlen(kw[i].text);
        if (len > g.maxKeywordBytes) g.maxKeywordBytes = len;
    }
    mergeSortInts(kwOrder, kwCount, [&](int a, int b) { return strcmp(kw[a].text, kw[b].text) < 0; });
    // Only keywords of whole two-byte characters can equal a stretch of the
    // widened text; sorted by bytes, those of one first character are adjacent.
    g.byFirst.clear();
    g.byFirstLength.clear();
    g.firstCode.clear();
    g.firstStart.clear();
    memset(g.firstBits, 0, sizeof g.firstBits);
    for (int i = 0; i < kwCount; i++) {
        const char* t = kw[kwOrder[i]].text;
        int len = (int)strlen(t);
        if (len < 2 || len % 2 != 0) continue;
        uint16_t first = (uint16_t)(((unsigned char)t[0] << 8) | (unsigned char)t[1]);
        if (g.firstCode.empty() || g.firstCode.back() != first) {
            g.firstCode.push_back(first);
            g.firstStart.push_back((int)g.byFirst.size());
            g.firstBits[first >> 6] |= uint64_t{1} << (first & 63);
        }
        g.byFirst.push_back(kwOrder[i]);
        g.byFirstLength.push_back(len);
    }
    g.firstStart.push_back((int)g.byFirst.size());
    for (int i = 0; i < ruleCount; i++) ruleOrder[i] = i;
    mergeSortInts(ruleOrder, ruleCount, [&](int a, int b) { return rules[a].parts[0] < rules[b].parts[0]; });
}

// Adds to leads the first constituents of the rules whose result is in it,
// until nothing new comes.
void closeLeads(const Grammar& g, CodeSet& leads) {
    for (bool grown = true; grown;) {
        grown = false;
        for (int i = 0; i < g.ruleCount; i++) {
            const NumRule& r = g.rules[i];
            if (r.count >= 2 && leads.has(r.code) && !leads.has(r.parts[0])) {
                leads.add(r.parts[0]);
                grown = true;
            }
        }
    }
}

CodeSet finalLeads(const Grammar& g) {
    CodeSet leads;
    for (int c = 20000; c < 32768; c++) leads.add(c);
    closeLeads(g, leads);
    return leads;
}

CodeSet numeralLeads(const CodeSet& served) {
    CodeSet leads;
    for (int c = 10000; c < 32768; c++) {
        if (served.has(c)) leads.add(c);
    }
    closeLeads(gNumeral, leads);
    return leads;
}

// Marks in first the first characters of the grammar's keywords whose code is in leads.
void markFirsts(const Grammar& g, const CodeSet& leads, uint64_t* first) {
    for (size_t i = 0; i + 1 < g.firstStart.size(); i++) {
        for (int k = g.firstStart[i]; k < g.firstStart[i + 1]; k++) {
            if (!leads.has(g.keywords[g.byFirst[k]].code)) continue;
            const uint16_t c = g.firstCode[i];
            first[c >> 6] |= uint64_t{1} << (c & 63);
            break;
        }
    }
}

void prepareLeads() {
    gQuantityLeads = finalLeads(gQuantity);
    gNameLeads = finalLeads(gName);
    gNumeralLeadsQuantity = numeralLeads(gQuantityLeads);
    gNumeralLeadsName = numeralLeads(gNameLeads);
    memset(gQuantityFirst, 0, sizeof gQuantityFirst);
    memset(gNameFirst, 0, sizeof gNameFirst);
    markFirsts(gQuantity, gQuantityLeads, gQuantityFirst);
    markFirsts(gNumeral, gNumeralLeadsQuantity, gQuantityFirst);
    markFirsts(gName, gNameLeads, gNameFirst);
    markFirsts(gNumeral, gNumeralLeadsName, gNameFirst);
}

void ensureReady() {
    if (!gReady) numSetLookup(gLookup);
}

// ---------------------------------------------------------------- items
void parseAttrs(const char* attrs, int8_t out[4]) {
    for (int k = 0; k < 4; k++) {
        char ch = attrs && attrs[k] ? attrs[k] : '-';
        out[k] = ch == '-' ? (int8_t)-1 : (int8_t)ch;
        if (attrs && !attrs[k]) attrs = nullptr;
    }
}

// The item a keyword or a rule's template stands for.
NumItem makeItem(int16_t code, int16_t value, const char* attrs, const char* text) {
    NumItem it;
    it.code = code;
    it.value = value;
    parseAttrs(attrs, it.attr);
    it.text = text;
    return it;
}

NumItem keywordItem(const NumKeyword& kw) { return makeItem(kw.code, kw.value, kw.attrs, kw.english); }
NumItem templateItem(const NumRule& r) { return makeItem(r.code, r.value, r.attrs, r.text); }

bool textKnown(const char* t) { return t != nullptr && t != numTextUnknown; }

// Fills the fields a rule left open from the constituents: the first one that
// has a value (not negative), an attribute (positive) or a text wins.
int inheritFields(NumItem& r, const NumItem* const* parts, int count) {
    if (r.value == -1) {
        for (int i = 0; i < count; i++) {
            if (parts[i]->value >= 0) {
                r.value = parts[i]->value;
                break;
            }
        }
    }
    for (int k = 0; k < 4; k++) {
        if (r.attr[k] != -1) continue;
        for (int i = 0; i < count; i++) {
            if (parts[i]->attr[k] > 0) {
                r.attr[k] = parts[i]->attr[k];
                break;
            }
        }
    }
    if (r.text == numTextUnknown) {
        for (int i = 0; i < count; i++) {
            const char* t = parts[i]->text;
            if (textKnown(t)) {
                if (t == numTextError) return NUM_ERR_POOL;
                r.text = t;
                break;
            }
        }
    }
    return 0;
}

// ---------------------------------------------------------------- chart
int addEntry(int start, int end, const NumItem& item, int level) {
    if (gChartCount >= kChartMax || gItemCount >= kItemMax) return NUM_ERR_POOL;
    appendAt(gChartCount, start, gEntryNext, gEntryHead, gEntryTail);
    Entry& e = gChart[gChartCount++];
    gItemCount++;
    e.m.start = (int16_t)start;
    e.m.end = (int16_t)end;
    e.m.item = item;
    e.level = level;
    return 0;
}

// Makes the result of a complete rule over the constituents (cells, last
// first): a new chart entry, nothing when the generator rejects, or an error.
int completeRule(const Grammar& g, int ruleIndex, int cells, int level) {
    const NumRule& rule = g.rules[ruleIndex];
    const NumItem* parts[NUM_RULE_MAX_PARTS];
    int count = rule.count - 1;
    int c = cells;
    for (int i = count - 1; i >= 0; i--) {
        parts[i] = &gChart[gCells[c].entry].m.item;
        c = gCells[c].next;
    }
    int start = gChart[gCells[cells].entry].m.start;
    for (int c2 = cells; c2 >= 0; c2 = gCells[c2].next) start = gChart[gCells[c2].entry].m.start;
    int end = gChart[gCells[cells].entry].m.end;
    if (level > kLevelMax) return 0;
    NumItem r = templateItem(rule);
    if (rule.generator) {
        numView.result = &r;
        numView.count = count;
        for (int i = 0; i < count; i++) numView.parts[i] = parts[i];
        int rc = rule.generator();
        if (rc < 0) return rc;
        if (rc == 1) return 0;
    }
    int rc = inheritFields(r, parts, count);
    if (rc < 0) return rc;
    r.code = rule.code;
    return addEntry(start, end, r, level);
}

int newCell(int entry, int next) {
    if (gCellCount >= kCellMax) return NUM_ERR_POOL;
    gCells[gCellCount].entry = entry;
    gCells[gCellCount].next = next;
    return gCellCount++;
}

int tryPartialWith(const Grammar& g, int p, int entry);

// Starts a partial match and tries it against every chart entry so far.
int newPartial(const Grammar& g, int start, int end, int rule, int next, int cells, int level) {
    if (gPartialCount >= kPartialMax) return NUM_ERR_POOL;
    int p = gPartialCount++;
    appendAt(p, end, gPartialNext, gPartialHead, gPartialTail);
    Partial& part = gPartials[p];
    part.start = start;
    part.end = end;
    part.rule = rule;
    part.next = next;
    part.cells = cells;
    part.level = level;
    part.seen = gChartCount;
    int seen = part.seen;
    // The entries made before it that start where it ends (entries made
    // later meet it in applyRules).
    for (int e = gEntryHead[end]; e >= 0 && e < seen; e = gEntryNext[e]) {
        int rc = tryPartialWith(g, p, e);
        if (rc < 0) return rc;
    }
    return 0;
}

int tryPartialWith(const Grammar& g, int p, int entry) {
    Partial part = gPartials[p];
    const NumRule& rule = g.rules[part.rule];
    const Entry& e = gChart[entry];
    if (e.m.start != part.end || e.m.item.code != rule.parts[part.next]) return 0;
    int cell = newCell(entry, part.cells);
    if (cell < 0) return cell;
    int level = e.level > part.level ? e.level : part.level;
    if (part.next + 1 == rule.count - 1) return completeRule(g, part.rule, cell, level + 1);
    return newPartial(g, part.start, e.m.end, part.rule, part.next + 1, cell, level);
}

// Combines the chart's tokens with the rules until nothing new comes.
int applyRules(const Grammar& g) {
    for (int idx = 0; idx < gChartCount; idx++) {
        // Partials made before this entry existed have not seen it yet.
        int partials = gPartialCount;
        for (int p = gPartialHead[gChart[idx].m.start]; p >= 0 && p < partials; p = gPartialNext[p]) {
            if (gPartials[p].seen > idx) continue;
            int rc = tryPartialWith(g, p, idx);
            if (rc < 0) return rc;
        }
        if (gChart[idx].level >= kLevelMax) continue;
        int code = gChart[idx].m.item.code;
        // Rules triggered by this entry's code.
        int lo = 0, hi = g.ruleCount;
        while (lo < hi) {
            int mid = (lo + hi) / 2;
            if (g.rules[g.ruleOrder[mid]].parts[0] < code) {
                lo = mid + 1;
            } else {
                hi = mid;
            }
        }
        for (int k = lo; k < g.ruleCount && g.rules[g.ruleOrder[k]].parts[0] == code; k++) {
            int ri = g.ruleOrder[k];
            int cell = newCell(idx, -1);
            if (cell < 0) return cell;
            int rc;
            if (g.rules[ri].count == 2) {
                rc = completeRule(g, ri, cell, gChart[idx].level + 1);
            } else {
                rc = newPartial(g, gChart[idx].m.start, gChart[idx].m.end, ri, 1, cell, gChart[idx].level);
            }
            if (rc < 0) return rc;
        }
    }
    return 0;
}

// ---------------------------------------------------------------- ordering
int japaneseLeft(const NumItem& it) {
    if (!textKnown(it.text)) return 512;
    int n = 0;
    for (const unsigned char* p = (const unsigned char*)it.text; *p; p++) {
        if (plat::isSjisLead(*p)) {
            n++;
            if (p[1]) p++;
        }
    }
    return n;
}

// Longest first, then fewest Japanese characters left in the English, then lowest code.
bool matchBefore(const NumMatch& a, const NumMatch& b) {
    if (a.end != b.end) return a.end > b.end;
    int ja = japaneseLeft(a.item), jb = japaneseLeft(b.item);
    if (ja != jb) return ja < jb;
    return a.item.code < b.item.code;
}

// Stable insertion sort of a few matches.
void sortMatches(NumMatch* m, int n) {
    for (int i = 1; i < n; i++) {
        NumMatch x = m[i];
        int j = i;
        while (j > 0 && matchBefore(x, m[j - 1])) {
            m[j] = m[j - 1];
            j--;
        }
        m[j] = x;
    }
}

// ---------------------------------------------------------------- scanning
struct TokenList {
    NumMatch tokens[kTokenMax];
    int count;
};

int addToken(TokenList& list, int start, int end, const NumItem& item) {
    if (list.count >= kTokenMax) return NUM_ERR_POOL;
    NumMatch& t = list.tokens[list.count++];
    t.start = (int16_t)start;
    t.end = (int16_t)end;
    t.item = item;
    return 0;
}

// Whether the set of first characters holds the code.
bool inFirstSet(const uint64_t* set, int code) { return (set[code >> 6] >> (code & 63)) & 1; }

// The place of a first character among the grammar's keyword first
// characters (where it is, or would be, in the sorted list).
int firstCodeAt(const Grammar& g, uint16_t first) {
    int lo = 0, hi = (int)g.firstCode.size();
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        if (g.firstCode[mid] < first) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return lo;
}

// Calls found(keyword, bytes) for every keyword of g that is a prefix of
// the key (left bytes of text), shortest first and in table order among
// equal keywords; a nonzero return of found ends the walk and is returned.
// Within the group of the first character the keywords are in byte order,
// where a prefix comes before what extends it: the matches come out in that
// order, and the first keyword that sorts after the text ends the walk.
template <typename Found>
int forKeywordPrefixes(const Grammar& g, const unsigned char* key, int left, Found&& found) {
    const uint16_t first = (uint16_t)((key[0] << 8) | key[1]);
    if (!inFirstSet(g.firstBits, first)) return 0;
    const int lo = firstCodeAt(g, first);
    if (lo >= (int)g.firstCode.size() || g.firstCode[lo] != first) return 0;
    for (int k = g.firstStart[lo]; k < g.firstStart[lo + 1]; k++) {
        const NumKeyword& kw = g.keywords[g.byFirst[k]];
        const unsigned char* t = (const unsigned char*)kw.text;
        const int len = g.byFirstLength[k];
        const int n = len < left ? len : left;
        int d = 2;
        while (d < n && t[d] == key[d]) d++;
        if (d == len) {
            if (int rc = found(kw, len)) return rc;
            continue;
        }
        // Longer than the text, or differing at d: a keyword sorting after
        // the text there ends the walk.
        if (d >= n || t[d] > key[d]) break;
    }
    return 0;
}

// Every keyword that is a prefix of the text at pos, as a token.
int matchKeywords(const Grammar& g, int pos, TokenList& list) {
    if (pos >= gChars) return 0;
    return forKeywordPrefixes(g, (const unsigned char*)gText + pos * 2, (gChars - pos) * 2,
                              [&](const NumKeyword& kw, int len) {
                                  const int rc = addToken(list, pos, pos + len / 2, keywordItem(kw));
                                  return rc < 0 ? rc : 0;
                              });
}

bool isFullDigit(int code) { return code >= 0x824F && code <= 0x8258; }
// The symbols of number runs, all between 0x8140 and 0x81BF: a bit each.
struct SymbolBits {
    uint64_t bits[2] = {};
    constexpr SymbolBits() {
        const int symbols[] = {0x8145, 0x8144, 0x8143, 0x816F, 0x8170, 0x816D, 0x816E, 0x8196, 0x817B,
                               0x815E, 0x8171, 0x8172, 0x8183, 0x8184, 0x817E, 0x8180, 0x8181};
        for (int c : symbols) bits[(c - 0x8140) >> 6] |= uint64_t{1} << ((c - 0x8140) & 63);
    }
};
constexpr SymbolBits kNumberSymbols;
bool isNumberSymbol(int code) {
    const unsigned at = (unsigned)(code - 0x8140);
    return at < 128 && ((kNumberSymbols.bits[at >> 6] >> (at & 63)) & 1);
}
bool isRangeSymbol(int code) { return code == 0x817C || code == 0x8160 || code == 0x8146; }

// ASCII form of a full-width run: digits and number symbols narrowed.
void narrow(int from, int to, char* out) {
    int n = 0;
    for (int p = from; p < to; p++) {
        int code = charCode(p);
        char ch = 0;
        if (isFullDigit(code)) ch = (char)('0' + code - 0x824F);
        switch (code) {
            case 0x8144: ch = '.'; break;
            case 0x8143: ch = ','; break;
            case 0x816F: ch = '{'; break;
            case 0x8170: ch = '}'; break;
            case 0x816D: ch = '['; break;
            case 0x816E: ch = ']'; break;
            case 0x8196: ch = '*'; break;
            case 0x817B: ch = '+'; break;
            case 0x815E: ch = '/'; break;
            case 0x8183: ch = '<'; break;
            case 0x8184: ch = '>'; break;
            case 0x8181: ch = '='; break;
            case 0x817C: ch = '-'; break;
            case 0x8160: ch = '~'; break;
            case 0x8146: ch = ':'; break;
            default: break;
        }
        if (ch) {
            out[n++] = ch;
        } else {
            out[n++] = gText[p * 2];
            out[n++] = gText[p * 2 + 1];
        }
    }
    out[n] = '\0';
}

// A run of full-width digits and number symbols with at least one digit.
int matchNumber(int pos, TokenList& list, int* runEnd) {
    int p = pos, digits = 0;
    bool symbol = false;
    while (p < gChars) {
        int code = charCode(p);
        if (isFullDigit(code)) {
            digits++;
        } else if (isNumberSymbol(code) || (symbol && isRangeSymbol(code))) {
            symbol = true;
        } else {
            break;
        }
        p++;
    }
    // Symbols after the last digit belong to the text that follows.
    while (p > pos && !isFullDigit(charCode(p - 1))) p--;
    *runEnd = pos;
    if (digits == 0) return 0;
    symbol = false;
    digits = 0;
    for (int q = pos; q < p; q++) {
        if (isFullDigit(charCode(q))) {
            digits++;
        } else {
            symbol = true;
        }
    }
    char ascii[kMaxTextBytes + 1];
    narrow(pos, p, ascii);
    const char* text = numPoolText(ascii);
    if (!text) return NUM_ERR_POOL;
    NumItem it{0, 0, {-1, -1, -1, -1}, text};
    *runEnd = p;
    if (symbol) {
        it.code = 10035;
        return addToken(list, pos, p, it);
    }
    if (digits == 1) {
        it.code = 9001;
        int rc = addToken(list, pos, p, it);
        if (rc < 0) return rc;
        if (ascii[0] != '0') {
            it.code = 9002;
            rc = addToken(list, pos, p, it);
            if (rc < 0) return rc;
        }
        if (ascii[0] != '0' && ascii[0] != '1') {
            it.code = 9003;
            rc = addToken(list, pos, p, it);
        }
        return rc;
    }
    it.code = digits == 2 ? 10000 : digits == 3 ? 10001 : digits == 4 ? 10002 : 10005;
    return addToken(list, pos, p, it);
}

int runGrammar(const Grammar& g, int start, int policy, const Grammar* sub);

// Runs the numeral grammar at pos and adds its best results (codes 10000 and
// above that start at pos, all of the first one's length) as tokens.
int takeSub(const Grammar& sub, int pos, TokenList& list, int* subEnd) {
    *subEnd = pos;
    int rc = runGrammar(sub, pos, kPolicyLongest, nullptr);
    if (rc < 0) return rc;
    NumMatch found[kSubMax];
    int n = 0;
    for (int i = 0; i < gChartCount; i++) {
        const NumMatch& m = gChart[i].m;
        if (m.start != pos || m.item.code < 10000) continue;
        if (n >= kSubMax) return NUM_ERR_POOL;
        found[n++] = m;
    }
    sortMatches(found, n);
    for (int i = 0; i < n && found[i].end == found[0].end; i++) {
        rc = addToken(list, found[i].start, found[i].end, found[i].item);
        if (rc < 0) return rc;
        *subEnd = found[i].end;
    }
    return 0;
}

// ---------------------------------------------------------------- address parts
bool isKanjiClass(int code) { return code >= 0x889E || code == 0x82A9 || code == 0x834A || code == 0x8396; }

// Character class test: "*" kanji, "@" symbols, digits, letters and kana,
// "#" a digit, a letter or a kanji numeral, " " a space; else the character itself.
bool classMatch(int code, const char* pattern) {
    unsigned char c0 = (unsigned char)pattern[0];
    if (c0 == '*') return isKanjiClass(code);
    if (c0 == '@') return code >= 0x813F && code <= 0x839F;
    if (c0 == '#') {
        if (code >= 0x824F && code <= 0x829A) return true;
        static const char* const kNumerals[] = {"一", "二", "三", "四", "五", "六", "七", "八", "九", "十"};
        for (const char* k : kNumerals) {
            if (code == (((unsigned char)k[0] << 8) | (unsigned char)k[1])) return true;
        }
        return false;
    }
    if (c0 == ' ') return code == 0x8140;
    return code == ((c0 << 8) | (unsigned char)pattern[1]);
}

bool charIs(int pos, const char* pattern) { return pos < gChars && classMatch(charCode(pos), pattern); }

int codeOf(const char* ch) { return ((unsigned char)ch[0] << 8) | (unsigned char)ch[1]; }

// One address component that begins at pos: its code and end, or 0.
int addressComponent(int pos, int* end) {
    // Each begins with a kanji, and outside the context of a district, city,
    // ward or town with 大 or 字, or has 町 or 村 within its first four characters.
    if (!charIs(pos, "*")) return 0;
    if (!(gMark[pos] & (2 | 4))) {
        static const int kDai = codeOf("大"), kAza = codeOf("字"), kMachi = codeOf("町"), kMura = codeOf("村");
        const int c0 = charCode(pos);
        bool may = c0 == kDai || c0 == kAza;
        for (int k = 1; k <= 3 && !may && pos + k < gChars; k++) {
            const int c = charCode(pos + k);
            may = c == kMachi || c == kMura;
        }
        if (!may) return 0;
    }
    // 大字 and a section name
    if (charIs(pos, "大") && charIs(pos + 1, "字")) {
        int p = pos + 2, k = 0;
        while (k < 3 && charIs(p, "*") && !(k == 1 && charIs(p, "字"))) {
            p++;
            k++;
        }
        if (k == 3 && charIs(p, "字")) p++;
        if (k >= 1 && (p >= gChars || charIs(p, "@") || charIs(p, "字"))) {
            *end = p;
            return 10031;
        }
    }
    // 字 and a section name before a symbol, digit or kana
    if (charIs(pos, "字")) {
        int p = pos + 1, k = 0;
        while (k < 3 && charIs(p, "*")) {
            p++;
            k++;
            if (charIs(p, "@")) {
                *end = p;
                return 10030;
            }
        }
    }
    // a town: up to three kanji and 町
    if (!(gMark[pos] & 4)) {
        for (int k = 1; k <= 3; k++) {
            if (!charIs(pos + k - 1, "*")) break;
            if (charIs(pos + k, "町")) {
                *end = pos + k + 1;
                return 10028;
            }
        }
    }
    // a village: up to three kanji and 村
    for (int k = 1; k <= 3; k++) {
        if (!charIs(pos + k - 1, "*")) break;
        if (charIs(pos + k, "村")) {
            *end = pos + k + 1;
            return 10029;
        }
    }
    // after a district, city, ward or town: a place name before a number or a space
    if (gMark[pos] & (2 | 4)) {
        for (int k = 1; k <= 4; k++) {
            if (!charIs(pos + k - 1, "*")) break;
            if (charIs(pos + k, "#") || (k >= 2 && charIs(pos + k, " "))) {
                *end = pos + k;
                return 10029;
            }
        }
    }
    return 0;
}

int dictionaryItemCode(int category) {
    static const int kCodes[16] = {10032, 10020, 10021, 10022, 10023, 10024, 10027, 10028,
                                   10025, 10006, 10007, 10008, 10011, 10012, 10026, 10041};
    return category >= 0 && category < 16 ? kCodes[category] : 0;
}

// Dictionary items from the registered look-up and one address component.
int externalItems(int pos, TokenList& list) {
    if (gLookup) {
        int length = 0, code = 0;
        char english[NUM_TEXT_MAX];
        int size = (gChars - pos) * 2;
        for (int n = 0; n < kLookupItemsMax; n++) {
            english[0] = '\0';
            if (gLookup(gText + pos * 2, size, &length, &code, english, NUM_TEXT_MAX) != 1) break;
            english[NUM_TEXT_MAX - 1] = '\0';
            int chars = length / 2;
            int itemCode = dictionaryItemCode(code);
            if (chars <= 0 || pos + chars > gChars || itemCode == 0) continue;
            const char* text = numPoolText(english);
            if (!text) return NUM_ERR_POOL;
            NumItem it{(int16_t)itemCode, 0, {-1, -1, -1, -1}, text};
            int rc = addToken(list, pos, pos + chars, it);
            if (rc < 0) return rc;
        }
    }
    int end = 0;
    int code = addressComponent(pos, &end);
    if (code) {
        char japanese[kMaxTextBytes + 1];
        int bytes = (end - pos) * 2;
        memcpy(japanese, gText + pos * 2, (size_t)bytes);
        japanese[bytes] = '\0';
        const char* text = numPoolText(japanese);
        if (!text) return NUM_ERR_POOL;
        NumItem it{(int16_t)code, 0, {-1, -1, -1, -1}, text};
        return addToken(list, pos, end, it);
    }
    return 0;
}

bool blocksName(const NumMatch& m) {
    int code = m.item.code;
    if (code == 239 || code == 248 || code == 10038) return true;
    if (code >= 10000 && code <= 10002) {
        if (m.end < gChars && charIs(m.end, "番")) return true;
        if (isFullDigit(charCode(m.start))) return true;
    }
    return false;
}

// Whether a token can begin at the text's first character. Every result is
// built from a token there, and only a digit or number symbol, a keyword, an
// address component or a dictionary item makes one; most characters begin
// none of them, and the grammars need not run.
bool tokenMayStart() {
    const int c0 = charCode(0);
    if (isFullDigit(c0) || isNumberSymbol(c0)) return true;
    if ((gAnyFirst[c0 >> 6] >> (c0 & 63)) & 1) return true;
    int end = 0;
    gMark[0] = 0;  // as the name grammar's scan starts
    if (addressComponent(0, &end)) return true;
    if (gLookup) {
        int length = 0, code = 0;
        char english[NUM_TEXT_MAX];
        english[0] = '\0';
        if (gLookup(gText, gChars * 2, &length, &code, english, NUM_TEXT_MAX) == 1) return true;
    }
    return false;
}

// Scans from start with the grammar's policy, then combines the tokens.
int runGrammar(const Grammar& g, int start, int policy, const Grammar* sub) {
    TokenList list;
    list.count = 0;
    if (policy == kPolicyLongest) {
        int pos = start;
        while (pos < gChars) {
            int before = list.count;
            int longest = pos;
            if (&g == &gNumeral) {
                int runEnd = pos;
                int rc = matchNumber(pos, list, &runEnd);
                if (rc < 0) return rc;
                if (runEnd == pos) {
                    rc = matchKeywords(g, pos, list);
                    if (rc < 0) return rc;
                }
            } else {
                int subEnd = pos;
                if (sub) {
                    int rc = takeSub(*sub, pos, list, &subEnd);
                    if (rc < 0) return rc;
                }
                int rc = matchKeywords(g, pos, list);
                if (rc < 0) return rc;
            }
            if (list.count == before) break;
            for (int i = before; i < list.count; i++) {
                if (list.tokens[i].end > longest) longest = list.tokens[i].end;
            }
            pos = longest;
        }
    } else {
        bool ends[kMaxChars + 2];
        memset(ends, 0, sizeof ends);
        memset(gMark, 0, sizeof gMark);
        int pos = start;
        while (pos < gChars) {
            int before = list.count;
            int next = pos + 1;
            bool blocked = false;
            if (sub) {
                int subEnd = pos;
                int rc = takeSub(*sub, pos, list, &subEnd);
                if (rc < 0) return rc;
                for (int i = before; i < list.count; i++) blocked = blocked || blocksName(list.tokens[i]);
                if (subEnd > pos) next = subEnd;
            }
            if (!blocked) {
                int rc = matchKeywords(g, pos, list);
                if (rc < 0) return rc;
                rc = externalItems(pos, list);
                if (rc < 0) return rc;
            }
            for (int i = before; i < list.count; i++) {
                const NumMatch& t = list.tokens[i];
                ends[t.end] = true;
                int code = t.item.code;
                if (code == 9004 || code == 9005 || code == 9006) gMark[t.end] |= 2;
                if (code == 9007) gMark[t.end] |= 4;
            }
            bool more = false;
            for (int p = next; p <= gChars && !more; p++) more = ends[p];
            if (!more) break;
            pos = next;
        }
    }
    // The tokens are the chart's first level.
    gChartCount = 0;
    gItemCount = 0;
    gCellCount = 0;
    gPartialCount = 0;
    for (int pos = start; pos <= gChars; pos++) gEntryHead[pos] = gPartialHead[pos] = -1;
    for (int i = 0; i < list.count; i++) {
        int rc = addEntry(list.tokens[i].start, list.tokens[i].end, list.tokens[i].item, 0);
        if (rc < 0) return rc;
    }
    return applyRules(g);
}

// Copies the chart's final entries at position 0 to the results.
void collectFinals() {
    for (int i = 0; i < gChartCount && gFinalCount < kFinalMax; i++) {
        const NumMatch& m = gChart[i].m;
        if (m.start == 0 && m.item.code >= 20000) gFinals[gFinalCount++] = m;
    }
}

// Runs a grammar over the whole text and adds its final results.
int runForFinals(const Grammar& g, int policy) {
    int rc = runGrammar(g, 0, policy, &gNumeral);
    if (rc < 0) return rc;
    collectFinals();
    return 0;
}

// The quantity grammar's results, then the name grammar's, sorted. When
// lenient, the name grammar's run is left out if it cannot build a result
// (name false) and the quantity grammar built none: its failing or not then
// makes no difference to a caller that takes an error for no result.
int recognizeLoaded(bool lenient, bool name) {
    int rc = runForFinals(gQuantity, kPolicyLongest);
    if (rc >= 0 && (!lenient || name || gFinalCount > 0)) rc = runForFinals(gName, kPolicyChart);
    if (rc < 0) {
        gFinalCount = 0;
        return rc;
    }
    sortMatches(gFinals, gFinalCount);
    return gFinalCount;
}


// Whether a keyword of the grammar whose code is in leads is a prefix of the
// text (as matchKeywords finds them).
bool keywordLeads(const Grammar& g, const CodeSet& leads) {
    return forKeywordPrefixes(g, (const unsigned char*)gText, gChars * 2,
                              [&](const NumKeyword& kw, int) { return leads.has(kw.code) ? 1 : 0; }) != 0;
}

// Whether the quantity grammar can have a token at the text's first
// character from which a final result can be built, when the text does not
// begin a digit run: a keyword (its own or a numeral's) that leads to one.
bool quantityMayLead() {
    const int c0 = charCode(0);
    return inFirstSet(gQuantityFirst, c0) &&
           (keywordLeads(gQuantity, gQuantityLeads) || keywordLeads(gNumeral, gNumeralLeadsQuantity));
}

// The same for the name grammar, whose tokens also include address
// components and dictionary items.
bool nameMayLead() {
    const int c0 = charCode(0);
    if (inFirstSet(gNameFirst, c0) && (keywordLeads(gName, gNameLeads) || keywordLeads(gNumeral, gNumeralLeadsName)))
        return true;
    int end = 0;
    gMark[0] = 0;  // as the name grammar's scan starts
    if (gNameLeads.has(addressComponent(0, &end))) return true;
    // The dictionaries' names are written in kanji and katakana: a text that
    // begins with hiragana (ここ3年, あした) asks them nothing.
    if (!gLookup || sjisIsHiragana(static_cast<uint16_t>(c0))) return false;
    int length = 0, code = 0;
    char english[NUM_TEXT_MAX];
    for (int n = 0; n < kLookupItemsMax; n++) {
        english[0] = '\0';
        if (gLookup(gText, gChars * 2, &length, &code, english, NUM_TEXT_MAX) != 1) break;
        const int chars = length / 2;
        if (chars > 0 && chars <= gChars && gNameLeads.has(dictionaryItemCode(code))) return true;
    }
    return false;
}

// ---------------------------------------------------------------- widening
// Full-width forms of the printable ASCII characters from '!' to '~'.
const unsigned short kFullWidth[94] = {
    0x8149, 0x8168, 0x8194, 0x8190, 0x8193, 0x8195, 0x8166, 0x8169, 0x816A, 0x8196, 0x817B, 0x8143,
    0x817C, 0x8144, 0x815E, 0x824F, 0x8250, 0x8251, 0x8252, 0x8253, 0x8254, 0x8255, 0x8256, 0x8257,
    0x8258, 0x8146, 0x8147, 0x8183, 0x8181, 0x8184, 0x8148, 0x8197, 0x8260, 0x8261, 0x8262, 0x8263,
    0x8264, 0x8265, 0x8266, 0x8267, 0x8268, 0x8269, 0x826A, 0x826B, 0x826C, 0x826D, 0x826E, 0x826F,
    0x8270, 0x8271, 0x8272, 0x8273, 0x8274, 0x8275, 0x8276, 0x8277, 0x8278, 0x8279, 0x816D, 0x818F,
    0x816E, 0x814F, 0x8151, 0x814D, 0x8281, 0x8282, 0x8283, 0x8284, 0x8285, 0x8286, 0x8287, 0x8288,
    0x8289, 0x828A, 0x828B, 0x828C, 0x828D, 0x828E, 0x828F, 0x8290, 0x8291, 0x8292, 0x8293, 0x8294,
    0x8295, 0x8296, 0x8297, 0x8298, 0x8299, 0x829A, 0x816F, 0x8162, 0x8170, 0x8160};

// A single byte that is no lead byte: ASCII widened, a blank or tab as the
// full-width space, any other as a mark no keyword uses.
unsigned short widenByte(unsigned char b) {
    if (b >= 0x21 && b <= 0x7E) return kFullWidth[b - 0x21];
    if (b == ' ' || b == '\t') return 0x8140;
    return 0x81A6;
}

// Copies the caller's text as two bytes per character: ASCII widened, any
// other single byte (and a cut double-byte character) as a mark no keyword uses.
void loadText(const char* text) {
    const unsigned char* s = (const unsigned char*)text;
    int src = 0, chars = 0;
    // Each character takes a byte or more: no more characters than bytes.
    static_assert(kMaxSourceBytes <= kMaxChars);
    while (src < kMaxSourceBytes && s[src]) {
        unsigned short code;
        int step = 1;
        unsigned char b = s[src];
        if (plat::isSjisLead(b)) {
            // Most characters: a lead byte (never printable ASCII or a blank).
            const unsigned char t = s[src + 1];
            if (t >= 0x40 && t != 0x7F && t <= 0xFC && src + 1 < kMaxSourceBytes) {
                code = (unsigned short)((b << 8) | t);
                step = 2;
            } else {
                code = 0x81A6;
            }
        } else {
            code = widenByte(b);
        }
        gSourceBuffer[chars] = src;
        gTextBuffer[chars * 2] = (char)(code >> 8);
        gTextBuffer[chars * 2 + 1] = (char)(code & 0xFF);
        chars++;
        src += step;
    }
    gSourceBuffer[chars] = src;
    gTextBuffer[chars * 2] = '\0';
    gText = gTextBuffer;
    gSourceOffset = gSourceBuffer;
    gSourceBase = 0;
    gChars = chars;
}

const char* const kCategoryNames[NUM_CAT_COUNT] = {
    "",    "DIS", "WEI", "CAP", "ARE", "UNI", "MON", "NUM", "AGE", "ANG", "RAT", "TIM", "DUR",
    "LOC", "CON", "NAT", "LIF", "ANI", "HUM", "QAD", "BIR", "ISC", "FIS", "PLA", "TRE", "FLO",
    "IAN", "GEO", "SUB", "SOL", "LIQ", "GAS", "ART", "AUT", "VEH", "INS", "USB", "ORG", "NTN",
    "CMP", "ABS", "ACT", "PHY", "COM", "LIN", "MEN", "RTN", "EMO", "SEN", "PHE", "GPH", "NPH",
    "PPH", "SPH", "REL", "EXI", "APR", "INT", "MET", "CUS", "TON", "TAT", "TIN", "PUN"};

// Categories of the selector values 100-163, in order.
const int kValueCategories[64] = {
    NUM_CAT_DIS, NUM_CAT_WEI, NUM_CAT_CAP, NUM_CAT_ARE, NUM_CAT_UNI, NUM_CAT_MON, NUM_CAT_NUM,
    NUM_CAT_AGE, NUM_CAT_ANG, NUM_CAT_RAT, NUM_CAT_TIM, NUM_CAT_DUR, NUM_CAT_LOC, NUM_CAT_LOC,
    NUM_CAT_NONE, NUM_CAT_CON, NUM_CAT_NAT, NUM_CAT_LIF, NUM_CAT_ANI, NUM_CAT_HUM, NUM_CAT_QAD,
    NUM_CAT_BIR, NUM_CAT_ISC, NUM_CAT_FIS, NUM_CAT_PLA, NUM_CAT_TRE, NUM_CAT_FLO, NUM_CAT_IAN,
    NUM_CAT_GEO, NUM_CAT_SUB, NUM_CAT_SOL, NUM_CAT_LIQ, NUM_CAT_GAS, NUM_CAT_ART, NUM_CAT_AUT,
    NUM_CAT_VEH, NUM_CAT_INS, NUM_CAT_USB, NUM_CAT_ORG, NUM_CAT_NTN, NUM_CAT_CMP, NUM_CAT_ABS,
    NUM_CAT_ACT, NUM_CAT_PHY, NUM_CAT_COM, NUM_CAT_LIN, NUM_CAT_MEN, NUM_CAT_RTN, NUM_CAT_EMO,
    NUM_CAT_SEN, NUM_CAT_PHE, NUM_CAT_GPH, NUM_CAT_NPH, NUM_CAT_PPH, NUM_CAT_SPH, NUM_CAT_REL,
    NUM_CAT_EXI, NUM_CAT_APR, NUM_CAT_INT, NUM_CAT_MET, NUM_CAT_CUS, NUM_CAT_TON, NUM_CAT_TAT,
    NUM_CAT_TIN};

}  // namespace

// ---------------------------------------------------------------- interface
const char* numPoolText(const char* text) {
    size_t n = strlen(text) + 1;
    size_t aligned = (n + 3) & ~(size_t)3;
    if ((size_t)gPoolUsed + aligned > sizeof gPool) return nullptr;
    char* p = gPool + gPoolUsed;
    memcpy(p, text, n);
    gPoolUsed += (int)aligned;
    return p;
}

const char* numItemText(const NumItem* item) {
    if (!item || !textKnown(item->text)) return "";
    return item->text;
}

int numSetLookup(NumDictLookupFn lookup) {
    gLookup = lookup;
    if (!gReady) {
        prepareGrammar(gNumeral, numNumeralKeywords, numNumeralKeywordsCount, gNumeralKeywordOrder,
                       numNumeralRules, numNumeralRulesCount, gNumeralRuleOrder);
        prepareGrammar(gQuantity, numQuantityKeywords, numQuantityKeywordsCount, gQuantityKeywordOrder,
                       numQuantityRules, numQuantityRulesCount, gQuantityRuleOrder);
        prepareGrammar(gName, numNameKeywords, numNameKeywordsCount, gNameKeywordOrder, numNameRules,
                       numNameRulesCount, gNameRuleOrder);
        for (int i = 0; i < 1024; i++) gAnyFirst[i] = gNumeral.firstBits[i] | gQuantity.firstBits[i] | gName.firstBits[i];
        prepareLeads();
        gReady = true;
    }
    return 0;
}

namespace {

// A recognition from nothing: tables ready, no results, an empty pool.
void beginRun() {
    ensureReady();
    gFinalCount = 0;
    gFinalCursor = 0;
    gPoolUsed = 0;
}

}  // namespace

int numRecognize(const char* text) {
    beginRun();
    loadText(text ? text : "");
    if (gChars == 0 || !tokenMayStart()) return 0;
    return recognizeLoaded(false, true);
}

int numFirstResult(int* length, NumItem* item) {
    gFinalCursor = 0;
    return numNextResult(length, item);
}

int numNextResult(int* length, NumItem* item) {
    if (gFinalCursor >= gFinalCount) return 0;
    const NumMatch& m = gFinals[gFinalCursor++];
    if (length) *length = m.end - m.start;
    if (item) *item = m.item;
    return 1;
}

int numCategoryCode(int code, int value) {
    if (code == 20000 && value == 106) return NUM_CAT_ABS;
    if (value >= 100 && value <= 163) return kValueCategories[value - 100];
    switch (code) {
        case 20000: return NUM_CAT_NUM;
        case 20001: return NUM_CAT_PUN;
        case 20002: return NUM_CAT_TIM;
        case 20003: return NUM_CAT_NUM;
        case 20004: return NUM_CAT_LOC;
        case 20005: return NUM_CAT_HUM;
        case 20007: return NUM_CAT_AGE;
        default: return NUM_CAT_NONE;
    }
}

const char* numCategoryName(int category) {
    return category >= 0 && category < NUM_CAT_COUNT ? kCategoryNames[category] : "";
}

namespace {

// numRecognize for a caller to whom an error and no result are alike: the
// grammars run only when a result can begin at the first character, and
// where it returns 0 numRecognize may have returned an error.
int recognizeLenient() {
    if (gChars == 0) return 0;
    // Both grammars take a run of digits.
    const int c0 = charCode(0);
    const bool digits = isFullDigit(c0) || isNumberSymbol(c0);
    const bool quantity = digits || quantityMayLead();
    const bool name = digits || nameMayLead();
    if (!quantity && !name) return 0;
    if (quantity) return recognizeLoaded(true, name);
    // Only the name grammar can build a result. When it does, the whole
    // recognition is run again: the quantity grammar's run comes first, and
    // an error there (or its use of the text pool) decides the outcome.
    int rc = runForFinals(gName, kPolicyChart);
    if (rc < 0 || gFinalCount == 0) {
        gFinalCount = 0;
        return rc;
    }
    gFinalCount = 0;
    gPoolUsed = 0;
    return recognizeLoaded(false, true);
}

int copyExpressions(int n, NumExpression* out, int max) {
    if (n <= 0) return n;
    int copied = 0;
    int length = 0;
    NumItem item;
    for (int more = numFirstResult(&length, &item); more && copied < max; more = numNextResult(&length, &item)) {
        const char* english = numItemText(&item);
        if (!*english) continue;
        NumExpression& e = out[copied++];
        e.length = length;
        e.bytes = gSourceOffset[length] - gSourceBase;
        e.code = item.code;
        e.value = item.value;
        e.category = numCategoryCode(item.code, item.value);
        e.plural = item.attr[2] == 'p';
        snprintf(e.english, sizeof e.english, "%s", english);
    }
    return copied;
}

}  // namespace

int numExpressionsAt(const char* text, NumExpression* out, int max) {
    return copyExpressions(numRecognize(text), out, max);
}

int numCellExpressions(const char* text, NumExpression* out, int max) {
    beginRun();
    loadText(text ? text : "");
    return copyExpressions(recognizeLenient(), out, max);
}

unsigned numWidenByte(unsigned char b) { return widenByte(b); }

int numWideCellExpressions(const char* wide, const int* offsets, int chars, NumExpression* out, int max) {
    beginRun();
    if (!wide || !offsets || chars < 0) chars = 0;
    if (chars > kMaxChars) chars = kMaxChars;
    gText = chars > 0 ? wide : gTextBuffer;
    gSourceOffset = chars > 0 ? offsets : gSourceBuffer;
    gSourceBase = chars > 0 ? offsets[0] : 0;
    gChars = chars;
    return copyExpressions(recognizeLenient(), out, max);
}

int numListExpressions(const char* text, char* out, int outSize, bool all) {
    if (!text || !out || outSize <= 0) return NUM_ERR_ARG;
    out[0] = '\0';
    int used = 0;
    size_t total = strlen(text);
    size_t off = 0;
    static NumExpression found[kFinalMax];
    while (off < total) {
        // The window the morphology gives the recogniser: up to 40 characters.
        char window[kMaxSourceBytes + 1];
        size_t w = 0;
        int chars = 0;
        while (off + w < total && chars < 40) {
            size_t step = plat::isSjisLead((unsigned char)text[off + w]) && text[off + w + 1] ? 2 : 1;
            if (w + step > kMaxSourceBytes) break;
            w += step;
            chars++;
        }
        memcpy(window, text + off, w);
        window[w] = '\0';
        int n = numExpressionsAt(window, found, kFinalMax);
        if (n < 0) return n;
        if (n == 0) {
            off += plat::isSjisLead((unsigned char)text[off]) && text[off + 1] ? 2 : 1;
            continue;
        }
        for (int i = 0; i < (all ? n : 1); i++) {
            char line[NUM_TEXT_MAX + kMaxSourceBytes + 32];
            const NumExpression& e = found[i];
            int len;
            if (i == 0) {
                len = snprintf(line, sizeof line, "%.*s\t%s\t%s\n", e.bytes, window, e.english,
                               numCategoryName(e.category));
            } else {
                len = snprintf(line, sizeof line, "\t%.*s\t%s\t%s\n", e.bytes, window, e.english,
                               numCategoryName(e.category));
            }
            if (len < 0 || used + len >= outSize) return used;
            memcpy(out + used, line, (size_t)len + 1);
            used += len;
        }
        off += (size_t)found[0].bytes > 0 ? (size_t)found[0].bytes : 1;
    }
    return used;
}
