// Groups of the noun phrase: word groups, coordination and apposition,
// adjective, determiner, pronoun and quantity groups, focus and totality
// words, articles and number, comparison degrees and the small tests.
#include <cstring>

#include "engine/cf_particle.h"
#include "engine/gen.h"
#include "engine/gen_clause.h"
#include "engine/gen_determiners.h"
#include "engine/gen_np.h"
#include "engine/hdl.h"
#include "engine/mor.h"
#include "engine/mor_lattice.h"
#include "engine/prs.h"
#include "engine/prs_prep.h"
#include "engine/wordnode.h"
#include "platform/sjis.h"

// ---- Shared helpers of the noun-phrase builders ----

// An omitted filler is a node of state 2 without a word; other state-2 nodes
// (copies made by the analysis) stand for their words.
int genNpValid(const PrsNode* node) {
  // The null test comes first, so callers can pass prsFirstDependent() or a slot's filler
  // directly. Nodes of state 0 or below are refused as well.
  return node && node->state >= 1 && !genOmittedFiller(node);
}

// The dependents form a ring closed by a sentinel at node->back, so the node before the sentinel
// is the last dependent. In an empty ring that neighbour is the sentinel itself, which the state
// test turns into null.
PrsNode* genNpLastDependent(const PrsNode* node) {
  if (!node || !node->back) return nullptr;
  PrsNode* n = node->back->previous;
  return n && n->state != PRS_SENTINEL ? n : nullptr;
}

// One step backwards in the same ring. It returns null at the sentinel, which ends a loop started
// with genNpLastDependent(), as in genAdjectiveGroup().
PrsNode* genNpPreviousDependent(const PrsNode* node) {
  if (!node) return nullptr;
  PrsNode* n = node->previousSibling;
  return n && n->state != PRS_SENTINEL ? n : nullptr;
}

int genNpIsPredicate(const PrsNode* node) {
  return node && genIsPredicateClass(node) && (node->attributeClass & 0xF0) != 0x40 && !(node->relationFlags & 0x8);
}

// Two kinds of "no letter" are kept apart: 0 means the item has no word at all (a slot reference),
// while 96 means a word whose entry gives no letter. genPrepObjectGroup() relies on this, since it
// stops at 96 but passes over 0.
int genNpLetter(const WordEnglish* item) {
  if (!item || !item->info) return 0;
  return item->info->pos ? item->info->pos : 96;
}

int genNpItemHasCode(const WordEnglish* item, int code) {
  return item ? genHasCode(item->generation, item->generationCount, code) : 0;
}

// A head index outside the word list falls back to the first item, so the result is null only when
// there are no words. The returned item can still have no info, which callers must test
// themselves.
const WordEnglish* genNpHeadItem(const PrsNode* node) {
  const WordTranslation* t = genChosenEquiv(node);
  if (!t || t->wordCount <= 0 || !t->words) return nullptr;
  int h = t->head >= 0 && t->head < t->wordCount ? t->head : 0;
  return &t->words[h];
}

int genNpHeadLetter(const PrsNode* node) { return genNpLetter(genNpHeadItem(node)); }

// The sense of the chosen frame has priority. The current sense is used only when there is no
// frame or the frame names no sense.
const WordSense* genNpSense(const PrsNode* node) {
  PrsFrame* f = genChosenFrame(node);
  if (f && f->sense) return f->sense;
  return cfCurrentSense(node);
}

// The text pointer is stored, not copied, so the text must outlive the node: a literal, or
// something already saved with genSaveText().
GenNode* genNpWord(short kind, const char* text) {
  GenNode* w = genNewNode();
  w->kind = kind;
  w->letter = kind;
  w->text = text;
  return w;
}

namespace {

// Blanks around a source copy: ASCII ones and the full-width space.
bool blankAt(const char* t, int i, int n) {
  // Control characters count as blanks too, since everything up to 0x20 matches. The full-width
  // space takes the two bytes 0x81 0x40, so a lone 0x81 in the last position is not taken for one.
  if (static_cast<unsigned char>(t[i]) <= ' ') return true;
  return i + 1 < n && static_cast<unsigned char>(t[i]) == 0x81 && static_cast<unsigned char>(t[i + 1]) == 0x40;
}

// Particles that an analysis may leave standing as words of their own.
bool loneParticle(const char* t) {
  static const char* const kParticles[] = {"の", "は", "が", "を", "に", "で", "と", "も", "へ", "や",
                                           "か", "より", "から", "まで", "など", "って"};
  // The whole text has to equal a particle; a longer word that merely begins with one is kept.
  for (const char* p : kParticles)
    if (std::strcmp(t, p) == 0) return true;
  return false;
}

bool isHiragana(const char* t, int i, int n) {
  // Joins lead and trail byte into one 16-bit code, lead byte high. A single byte left at the end
  // of the text can't be hiragana.
  return i + 1 < n && sjisIsHiragana(static_cast<uint16_t>(static_cast<unsigned char>(t[i]) << 8 |
                                                           static_cast<unsigned char>(t[i + 1])));
}

// Length of the text before its first hiragana. English has none; a copy of
// the source (an unknown word, a symbol) is written in kanji, katakana, Latin
// letters or symbols, and kana after it (TRUEです, URI ですか, "/ で", a lone
// " です") are the copula, particles and auxiliaries its phrase carries.
int beforeKana(const char* t, int n) {
  // The step is two bytes after a lead byte, so a trail byte is never examined as a character of
  // its own. The result is a byte offset: 4 for "TRUEです", and n when no hiragana occurs.
  for (int i = 0; i < n; i += plat::isSjisLead(static_cast<unsigned char>(t[i])) && i + 1 < n ? 2 : 1)
    if (isHiragana(t, i, n)) return i;
  return n;
}

}  // namespace

// Gives the text to print for a dictionary word. Dictionary English is saved unchanged, apart from
// single letters and glosses, while copies of source text are cut and trimmed. An empty string
// means the word prints nothing; genNpFillWord() treats a null result differently depending on
// whether the entry had a text.
const char* genNpWordText(const PrsNode* node, const EnglishWordInfo* info) {
  if (!info || !info->text) return nullptr;
  const char* text = info->text;
  const auto first = static_cast<unsigned char>(text[0]);
  const size_t length = std::strlen(text);
  // Dictionary English: nothing to do unless it is a copy of Japanese text
  // or has blanks around it.
  const int kana = length < 256 ? beforeKana(text, static_cast<int>(length)) : static_cast<int>(length);
  // The order of the tests matters: an empty text has first == 0 and fails at first > ' ', so
  // text[length - 1] is not read with length 0. Unknown words are excluded even when they look
  // like English, because their text may still carry part of the phrase.
  const bool plain = length < 256 && first > ' ' && first < 0x80 && kana == static_cast<int>(length) &&
                     static_cast<unsigned char>(text[length - 1]) > ' ' && !(node && (node->phrase.flags & PF_UNKNOWN));
  // A letter written alone is that letter: the dictionary's entry for it
  // (ｙ: "Y; y") does not choose its case ("(y/N)" stays as written).
  if (plain && length == 1 && ((first | 0x20) >= 'a' && (first | 0x20) <= 'z') && node &&
      node->phrase.end - node->phrase.start >= 1) {
    // Setting bit 0x20 makes the comparison ignore case: entry "Y" and source "y" both give 'y',
    // so the source's "y" is printed. The test of own[1] requires the source character to be a
    // single byte.
    const char* own = hdlSourceText(node->phrase.start, 1);
    if (own && (static_cast<unsigned char>(own[0]) | 0x20) == (first | 0x20) && own[1] == 0) return genSaveText(own);
  }
  // A gloss of a bound form ("-ish", "...-ing") tells the reader of the
  // dictionary what the ending means; it is not a word of the English.
  if (plain && (std::strncmp(text, "...", 3) == 0 || (first == '-' && text[1] >= 'a' && text[1] <= 'z')))
    return "";
  // The limit of 255 bytes leaves room for the terminator in the buffer below. Longer texts are
  // saved as they are, without trimming.
  if (length == 0 || length >= 256 || plain) return genSaveText(text);
  char buffer[256];
  int n = static_cast<int>(length);
  std::memcpy(buffer, text, length);
  buffer[n] = 0;
  // An unknown word's text copies the phrase; its content stops before the first particle.
  int content = node && node->phrase.word && (node->phrase.flags & PF_UNKNOWN) ? prsContentLength(&node->phrase) : 0;
  if (content > 0 && content < node->phrase.end - node->phrase.start) {
    // The source content is normalized before the comparison, and the cut is made only if the
    // word's text really begins with it and goes on after it.
    const char* own = morNormalizeText(hdlSourceText(node->phrase.start, content), -1);
    int k = static_cast<int>(std::strlen(own));
    if (k > 0 && k < n && std::strncmp(buffer, own, static_cast<size_t>(k)) == 0) buffer[n = k] = 0;
  }
  // kana was measured on the full text, so it is applied only when it lies before the cut just
  // made; the shorter of the two wins. A text that begins with hiragana becomes empty here.
  if (kana < n) n = kana;
  // Trimming at the front moves an index instead of the bytes, stepping two bytes over a
  // full-width space and one over an ASCII blank.
  int from = 0;
  while (from < n && blankAt(buffer, from, n)) from += static_cast<unsigned char>(buffer[from]) == 0x81 ? 2 : 1;
  // The bound n - 2 >= from keeps the two-byte test from reaching into the part already trimmed at
  // the front, for instance when one byte is left.
  while (n > from) {
    if (static_cast<unsigned char>(buffer[n - 1]) <= ' ') --n;
    else if (n - 2 >= from && static_cast<unsigned char>(buffer[n - 2]) == 0x81 && buffer[n - 1] == 0x40) n -= 2;
    else break;
  }
  buffer[n] = 0;
  // Tested after trimming, so a particle with blanks around it is recognised too.
  if (loneParticle(buffer + from)) return "";
  return genSaveText(buffer + from);
}

// Copies the dictionary data of a word into an existing node. It sets the letter but leaves kind
// to the caller: genNpWordFromItem() derives it from the letter, while the pronoun and quantity
// groups force their own. Without info just the source link is set.
GenNode* genNpFillWord(GenNode* w, PrsNode* node, const EnglishWordInfo* info, const WordEnglish* item) {
  w->source = node;
  if (!info) return w;
  // Dictionary texts are copied into the generation pool; a full pool drops them.
  const char* text = genNpWordText(node, info);
  // Null is kept for an entry that has no text. If the entry has a text but no copy could be had,
  // the word becomes empty instead, so the two cases stay distinguishable.
  w->text = text ? text : (info->text ? "" : nullptr);
  w->englishWord = const_cast<EnglishWordInfo*>(info);
  w->letter = info->pos ? info->pos : 96;
  // Letters K and S take over the entry's position value whatever it is. For letter 96 below, just
  // the value 2 is turned into GENM_POST and other values leave the marker alone.
  if (w->letter == 'K' || w->letter == 'S') w->marker = info->adjectivePosition;
  if (w->letter == 96) {
    w->countability = info->countability;
    if (info->adjectivePosition == 2) w->marker = GENM_POST;
  }
  // Any number value other than 2 becomes 1, so later tests for number >= 2 see a definite
  // singular or plural.
  w->number = info->number == 2 ? 2 : 1;
  w->articleClass = static_cast<short>(genArticleClass(info->indefinite, info->definite));
  w->takesAn = info->takesAn;
  if (node && genIsNounClass(node)) {
    const WordSense* s = genNpSense(node);
    if (s && s->featureCount > 0 && s->features && s->features[0] == 66) w->attribute = s->attrC;
  }
  if (genNpItemHasCode(item, 33)) w->flags |= 0x40000;
  return w;
}

// An item without info still yields a node, of kind 96 unless a letter is set. Code 23 is applied
// after the fill because the fill sets number from the entry; the item's code thus overrides the
// dictionary and makes the word plural.
GenNode* genNpWordFromItem(PrsNode* node, const WordEnglish* item) {
  GenNode* w = genNewNode();
  genNpFillWord(w, node, item ? item->info : nullptr, item);
  w->kind = w->letter ? w->letter : 96;
  if (genNpItemHasCode(item, 23)) w->number = 2;
  return w;
}

// Child lists stand between head and tail nodes of negative kind. In an empty group the neighbour
// of tail is head, so the test on kind gives null instead of an end node.
GenNode* genNpLastChild(GenNode* group) {
  if (!group) return nullptr;
  GenNode* n = group->tail->prev;
  return n && n->kind >= 0 ? n : nullptr;
}

GenNode* genNpFirstChild(GenNode* group) {
  if (!group) return nullptr;
  GenNode* n = group->head->next;
  return n && n->kind >= 0 ? n : nullptr;
}

static GenNode* nextSibling(GenNode* n) {
  GenNode* x = n ? n->next : nullptr;
  return x && x->kind >= 0 ? x : nullptr;
}

static GenNode* newGroup(short kind, PrsNode* node) {
  GenNode* g = genNewNode();
  g->kind = kind;
  g->source = node;
  return g;
}

// Either argument may be null, in which case nothing is added. Callers can pass the result of a
// builder without testing it.
static void append(GenNode* group, GenNode* child) {
  if (group && child) genAppendChild(child, group);
}

// ---- Degrees ----

int genDegreeOf(const PrsNode* node) {
  // Degree comes from the codes of the head item: 39 gives 1, 40 gives 2, 46 gives 3. If several
  // are listed, the first in the list decides; 0 means no degree.
  const WordEnglish* h = genNpHeadItem(node);
  if (!h) return 0;
  for (int i = 0; i < h->generationCount && h->generation; ++i) {
    if (h->generation[i] == 39) return 1;
    if (h->generation[i] == 40) return 2;
    if (h->generation[i] == 46) return 3;
  }
  return 0;
}

// Only word groups are touched. The degree goes on the group and on its direct GEN_WORD_LITERAL_L
// children, not on deeper groups.
void genSetDegree(GenNode* group, int degree) {
  if (!group || group->kind != GEN_WORD_GROUP) return;
  group->degree = static_cast<short>(degree);
  for (GenNode* c = genNpFirstChild(group); c; c = nextSibling(c))
    if (c->kind == GEN_WORD_LITERAL_L) c->degree = static_cast<short>(degree);
}

void genSetGroupDegree(GenNode* group, int degree) {
  // This is a range test on the numeric order of the kinds, so a kind inserted between GEN_TAIL
  // and GEN_PRONOUN_GROUP would be accepted here as well.
  if (!group || group->kind < GEN_TAIL || group->kind > GEN_PRONOUN_GROUP) return;
  group->degree = static_cast<short>(degree);
  for (GenNode* c = genNpFirstChild(group); c; c = nextSibling(c))
    if (c->kind == GEN_WORD_ADJECTIVE || c->kind == GEN_WORD_DETERMINER) c->degree = static_cast<short>(degree);
}

// Joins an adverb's words to the group they modify and hands over the degree they express. The
// group's adjective or determiner must already be a child, because the degree is copied only to
// children present at this moment.
void genAttachDegree2(PrsNode* node, GenNode* words, GenNode* group, int last) {
  if (!words || !group) return;
  int d = genDegreeOf(node);
  if (d) {
    genSetGroupDegree(group, d);
    // Bit 0x80 distinguishes the words that express the degree from the word that has it. With d =
    // 2 the group gets 2 and the words get 0x82; hasSuperlative() accepts both values.
    genSetDegree(words, d | 0x80);
  }
  if (last) genAppendChild(words, group);
  else genPrependChild(words, group);
}

void genAttachDegree(PrsNode* node, GenNode* words, GenNode* group) { genAttachDegree2(node, words, group, 0); }

// ---- Small tests ----

int genEquivHeadLetter(const PrsNode* node) {
  // Returns 2 for head letter S, 1 for letter K with countability 1, and 0 otherwise. Reading
  // h->info is allowed after the test for K, since genNpLetter() returns 0 when the item or its
  // info is null.
  const WordEnglish* h = genNpHeadItem(node);
  int c = genNpLetter(h);
  if (c == 'S') return 2;
  if (c == 'K' && h->info->countability == 1) return 1;
  return 0;
}

// Defined for classes 26 and 48 only, with values 1 to 5 taken from the head's countability field;
// 0 means no placement is given. Value 4 counts only if the head has a non-empty text.
int genAdverbPlacement(const PrsNode* node) {
  int cls = genNodeClass(node);
  if (cls != 26 && cls != 48) return 0;
  const WordEnglish* h = genNpHeadItem(node);
  if (!h || !h->info) return 0;
  int v = h->info->countability;
  if (v < 1 || v > 5) return 0;
  if (v == 4 && !(h->info->text && h->info->text[0])) return 0;
  return v;
}

int genCodeAfterHead(const PrsNode* node, int code) {
  if (!node) return 0;
  const PhraseNode& p = node->phrase;
  // The head's end comes from prepData1[1] when that is set, otherwise from the end of the phrase.
  // Only the first occurrence of the code is judged: if it lies before the head's end the answer
  // is 0, even when the code occurs again later.
  int headEnd = node->prepData1[1] > 0 ? node->prepData1[1] : p.end;
  for (int i = 0; i < p.funcCount && i < kPhraseFuncMax; ++i)
    if (p.funcCodes[i] == code) return p.funcPos[i] >= headEnd ? 1 : 0;
  return 0;
}

int genHasCode(const short* list, int count, int code) {
  for (int i = 0; list && i < count; ++i)
    if (list[i] == code) return 1;
  return 0;
}

// ---- Articles and number ----

int genArticleClass(int k, int t) {
  // The class is a small bit set that genArticle() reads: 5 prints "the", a value without bit 1
  // prints "a", and the other odd values print nothing. For example k = 1, t = 0 gives 6 ("a"), k
  // = 2, t = 1 gives 5 ("the"), and k = 2, t = 2 gives 3 (no article).
  if (k == 1) return (t == 1 || t == 3) ? 0 : 6;
  if (k == 2) {
    if (t == 1 || t == 3) return 5;
    if (t == 2) return 3;
    return 1;
  }
  if (t == 1 || t == 3) return 5;
  if (t == 2) return 2;
  return 0;
}

// The bits are united, but once bits 1 and 2 are both set the result is exactly 3, no article. So
// 1 with 5 stays 5 ("the"), while 2 with 5 would be 7 and becomes 3.
static int mergeBits(int a, int b) { return ((a | b) & 3) == 3 ? 3 : (a | b); }

// With a node given, its own class replaces the argument a, which matters only when w is null. A
// plural or uncountable word gets bit 1, which rules out "a"; class 6 is exempt and keeps its "a".
int genMergeArticleClass(int a, const GenNode* w, int b) {
  if (w) {
    a = w->articleClass;
    if ((a & 6) != 6 && (w->number >= 2 || w->countability == 2)) a |= 1;
  }
  return mergeBits(a, b);
}

// Takes the first non-zero indefinite and the first non-zero definite value over all words of the
// equivalent; the two may come from different words. The result is returned and, if a head is
// given, stored in it too.
int genHeadArticleClass(GenNode* head, const WordTranslation* equiv, int properNoun) {
  int k = 0, t = 0;
  for (int i = 0; equiv && equiv->words && i < equiv->wordCount; ++i) {
    const EnglishWordInfo* info = equiv->words[i].info;
    if (!info) continue;
    if (!k && info->indefinite) k = info->indefinite;
    if (!t && info->definite) t = info->definite;
  }
  // A proper noun for which the dictionary says nothing gets 2 and 2, which genArticleClass()
  // turns into 3: no article. An explicit value on either side switches this default off.
  if (properNoun && !k && !t) k = t = 2;
  int c = genArticleClass(k, t);
  if (head) head->articleClass = static_cast<short>(c);
  return c;
}

static int isDeterminerKind(int kind) {
  return kind == GEN_PRONOUN_GROUP || (kind >= 66 && kind <= 69) || kind == GEN_WORD_DETERMINER;
}

static GenNode* firstMemberOf(GenNode* item) {
  for (GenNode* c = genNpFirstChild(item); c; c = nextSibling(c))
    if (c->kind == GEN_NOUN_PHRASE) return c;
  return nullptr;
}

// The last matching child wins, so in a run of nouns the final one is the head.
static GenNode* headNounOf(GenNode* phrase) {
  GenNode* found = nullptr;
  for (GenNode* c = genNpFirstChild(phrase); c; c = nextSibling(c))
    if (c->kind >= 65 && c->kind <= 69) found = c;
  return found;
}

// Adjectives that pick out one thing as a superlative does: "the last
// parameter", "the same name", "the current setting", "the default value".
static int isDefiniteAdjective(const GenNode* w) {
  static const char* const kDefinite[] = {"first", "last", "same", "next", "current", "previous", "default", "original"};
  if (w->kind != GEN_WORD_ADJECTIVE || !w->text) return 0;
  for (const char* t : kDefinite)
    if (std::strcmp(w->text, t) == 0) return 1;
  return 0;
}

// Looks at the group, its direct children and nested adjective groups. The value 0x82 is degree 2
// as genAttachDegree2() writes it on the adverb's words. The depth limit bounds the recursion.
static int hasSuperlative(GenNode* g, int depth = 0) {
  if (g->degree == 2 || isDefiniteAdjective(g)) return 1;
  for (GenNode* c = genNpFirstChild(g); c; c = nextSibling(c)) {
    if (c->degree == 2 || c->degree == 0x82 || isDefiniteAdjective(c)) return 1;
    if (c->kind == GEN_ADJECTIVE_GROUP && depth < 8 && hasSuperlative(c, depth + 1)) return 1;
  }
  return 0;
}

// Decides the article of a noun phrase and inserts it. v is the class to start from, and words
// before the head change it. With a > 0 the class already stored in the phrase is used; with a <=
// 0 it is worked out from the head; with a < 0 the class is stored but no word is inserted.
// Modifiers, determiners and coordinated members must be in place before the call, because the
// scan reads them.
void genArticle(GenNode* phrase, GenNode* head, int a, int v) {
  if (!phrase) return;
  GenNode* at = phrase->head;  // insertion point: after it
  int afterAdjective = 0;
  // Only children before the head are examined. With a null head the scan runs over the whole
  // phrase.
  for (GenNode* c = genNpFirstChild(phrase); c && c != head; c = nextSibling(c)) {
    if (c->kind == GEN_NOUN_PHRASE) {
      v = genMergeArticleClass(0, c, v);
    } else if (isDeterminerKind(c->kind)) {
      v = 3;
      break;
    } else if (c->kind == GEN_ADJECTIVE_GROUP && genGroupDeterminer(c)) {
      // An adjective whose English is a determiner ("all", "both") stands
      // where the article would.
      v = 3;
      break;
    } else if (c->kind == GEN_ADJECTIVE_GROUP || c->kind == GEN_WORD_GROUP || c->kind == GEN_WORD_LITERAL_L) {
      v = genMergeArticleClass(0, c, v);
      // A superlative or picking-out adjective forces "the", as in "the last parameter", unless
      // bit 2 of the merged class is set.
      if (hasSuperlative(c) && !(v & 2)) v = 5;
      afterAdjective = c->kind == GEN_ADJECTIVE_GROUP;
    } else if (c->kind == GEN_COORDINATED || c->kind == GEN_APPOSITION) {
      GenNode* m = firstMemberOf(c);
      // After an adjective one article in front serves the whole phrase, so the member's class is
      // merged into v. Without an adjective the member gets its own article.
      if (afterAdjective) {
        if (m) v = genMergeArticleClass(0, m, v);
      } else {
        // A member that already has its article keeps it.
        GenNode* f = genNpFirstChild(m);
        if (m && !(f && (f->kind == GEN_WORD_THE || f->kind == GEN_WORD_A)))
          genArticle(m, headNounOf(m), 1, m->articleClass);
        // The head's article now goes behind the coordinated member and not at the front. With the
        // member "file and" before the head "folder" this gives "a file and a folder".
        at = c;
      }
    }
  }
  // Class 3 from a determiner or a modifier is final: the head is not consulted and no article is
  // inserted.
  if (v == 3) {
    phrase->articleClass = 3;
    return;
  }
  int d;
  if (a <= 0) {
    if (head && head->kind == GEN_WORD_PRONOUN) {
      d = 3;
    } else {
      d = genMergeArticleClass(0, head, v);
      // Empty groups print nothing, so they are skipped when looking for a relative clause
      // directly after the head. Such a clause makes the noun definite: class 0 merged with 5
      // gives "the". A starting class of 6 keeps its "a".
      GenNode* after = nextSibling(head);
      while (after && after->kind == GEN_EMPTY) after = nextSibling(after);
      if (after && after->kind == GEN_RELATIVE && v != 6) d = mergeBits(d, 5);
    }
  } else {
    d = mergeBits(v, phrase->articleClass);
    // A plural or uncountable head never takes "a", whatever was asked.
    if (head && head->kind == GEN_WORD_NOUN && (d & 6) != 6 && (head->number >= 2 || head->countability == 2))
      d = mergeBits(d, 1);
  }
  // The class is stored before the test of a, so a caller that passes a negative a still finds the
  // result in the phrase.
  phrase->articleClass = static_cast<short>(d);
  if (a < 0) return;
  // Unless a coordinated member moved it, the insertion point is the head end of the child list,
  // which puts the article before all adjectives. Odd classes other than 5 insert nothing.
  if (d == 5) genInsertAfter(at, genNpWord(GEN_WORD_THE, "the"));
  else if (!(d & 1)) genInsertAfter(at, genNpWord(GEN_WORD_A, "a"));
}

// Adjectives that only go with a plural noun: "few files", "multiple users".
static int isPluralAdjective(const char* t) {
  static const char* const kPlural[] = {"few", "a few", "multiple", "numerous", "various", "countless"};
  if (!t) return 0;
  for (const char* p : kPlural)
    if (std::strcmp(t, p) == 0) return 1;
  return 0;
}

static int isPluralWordText(const char* t) { return genIsPluralDeterminer(t) || isPluralAdjective(t) ? 1 : 0; }

// Goes down through nested adjective and pronoun groups to the first word that is not an adverb
// group or a literal, and looks it up as a determiner. Null means that this word is something
// else, or that the lookup found nothing.
const GenDeterminer* genGroupDeterminer(GenNode* g) {
  for (int depth = 0; g && depth < 8; ++depth) {
    GenNode* w = genNpFirstChild(g);
    while (w && (w->kind == GEN_WORD_GROUP || w->kind == GEN_WORD_LITERAL_L)) w = nextSibling(w);
    if (!w) return nullptr;
    if (w->kind == GEN_WORD_ADJECTIVE || w->kind == GEN_WORD_DETERMINER) return genFindDeterminer(w->text);
    if (w->kind != GEN_ADJECTIVE_GROUP && w->kind != GEN_PRONOUN_GROUP) return nullptr;
    g = w;
  }
  return nullptr;
}

int genGroupIsPlural(const GenNode* group) {
  // A shortened relative clause holds its adjective one group further in.
  for (int depth = 0; group && depth < 8; ++depth) {
    // A plural mark on the group itself settles the matter before its words are read. Otherwise
    // the first adjective or determiner decides, by its number or by its text ("few", "multiple").
    if (group->number >= 2) return 2;
    const GenNode* inner = nullptr;
    for (GenNode* c = genNpFirstChild(const_cast<GenNode*>(group)); c; c = nextSibling(c)) {
      if (c->kind == GEN_WORD_ADJECTIVE || c->kind == GEN_WORD_DETERMINER) {
        if (c->number >= 2 || isPluralWordText(c->text)) return 2;
        return c->number;
      }
      if (!inner && (c->kind == GEN_TAIL || c->kind == GEN_ADJECTIVE_GROUP || c->kind == GEN_PRONOUN_GROUP)) inner = c;
    }
    // Each round goes into the first nested group found on this level. When there is none, inner
    // is null, the loop ends and the result is 0, meaning that no word gave a number.
    group = inner;
  }
  return 0;
}

// Makes the noun agree with plural modifiers: with "multiple" before it, "file" is set to number
// 2. Modifiers are read in a first pass and nouns and coordinated members are changed in a second,
// so a modifier counts wherever it stands. Returns 2 if the phrase or its first noun is plural,
// otherwise 0.
int genPropagatePlural(GenNode* phrase, int mark) {
  if (!phrase) return 0;
  for (GenNode* c = genNpFirstChild(phrase); c; c = nextSibling(c)) {
    if (c->kind == GEN_ADJECTIVE_GROUP || c->kind == GEN_PRONOUN_GROUP) {
      if (genGroupIsPlural(c) == 2) mark = 2;
    } else if (c->kind == GEN_WORD_DETERMINER) {
      if (c->number >= 2 || isPluralWordText(c->text)) mark = 2;
    }
  }
  // Members of a coordination share the number of the whole phrase.
  int members = (mark == 2 || phrase->number == 2) ? 2 : 0;
  GenNode* noun = nullptr;
  for (GenNode* c = genNpFirstChild(phrase); c; c = nextSibling(c)) {
    if (c->kind == GEN_COORDINATED) {
      // Members are handled by the same function, so a member can also become plural through its
      // own modifiers when the whole phrase gives no mark.
      for (GenNode* m = genNpFirstChild(c); m; m = nextSibling(m))
        if (m->kind == GEN_NOUN_PHRASE) genPropagatePlural(m, members);
      c->number = 2;
    } else if (c->kind == GEN_WORD_NOUN && !noun) {
      noun = c;
    }
  }
  if (mark == 2 && noun) noun->number = 2;
  if (mark == 2) phrase->number = 2;
  return (mark == 2 || (noun && noun->number == 2)) ? 2 : 0;
}

// A text such as "child|children" holds two forms. Choice 2 takes the part after the bar, any
// other choice the part before it. Texts without a bar stay unchanged, and nested groups are
// handled by recursion.
void genPickAlternative(GenNode* words, int choice) {
  if (!words) return;
  for (GenNode* c = genNpFirstChild(words); c; c = nextSibling(c)) {
    if (c->kind >= 65 && c->kind <= 69 && c->text) {
      const char* bar = std::strchr(c->text, '|');
      if (bar) {
        if (choice == 2) {
          // The second form runs to the end of the same string, so pointing behind the bar is
          // enough. The first form has to be cut off and therefore needs a saved copy.
          c->text = bar + 1;
        } else {
          int n = static_cast<int>(bar - c->text);
          char buf[256];
          if (n > 255) n = 255;
          std::memcpy(buf, c->text, static_cast<size_t>(n));
          buf[n] = 0;
          const char* saved = genSaveText(buf);
          c->text = saved ? saved : "";
        }
      }
    }
    if (c->kind < 65) genPickAlternative(c, choice);
  }
}

// ---- Word groups ----

GenNode* genPhraseWords(PrsNode* node) {
  // Builds the word group of a phrase from all words of its equivalent, then places its first
  // dependent before or after them according to the dependent's class. Even a null node yields an
  // empty group, so callers need no test.
  GenNode* g = newGroup(GEN_WORD_GROUP, node);
  if (!node) return g;
  // A template text replaces the whole equivalent; in this case the dependents are neither built
  // nor marked as attached.
  if (node->partText) {
    append(g, genTemplateWord(node->partText));
    genBrackets(node, g);
    return g;
  }
  const WordTranslation* t = genChosenEquiv(node);
  GenNode* firstN = nullptr;
  int comma = 0;
  for (int i = 0; t && t->words && i < t->wordCount; ++i) {
    const WordEnglish* item = &t->words[i];
    if (!item->info) continue;
    GenNode* w = genNpWordFromItem(node, item);
    append(g, w);
    // The group takes the article class of its head word, which genArticle() later merges into
    // that of the noun phrase.
    if (i == t->head) g->articleClass = w->articleClass;
    if (!firstN && w->kind == GEN_WORD_PREP) firstN = w;
    if (genNpItemHasCode(item, 53)) comma = 1;
  }
  PrsNode* dep = prsFirstDependent(node);
  if (genNpValid(dep) && !dep->attached) {
    int cls = genNodeClass(dep);
    if ((cls & 0xF0) == 0x50) {
      genPrependChild(genApposition(dep, 0, 0), g);
    } else if (cls == 26 || cls == 48) {
      // An adverb can itself depend on an adverb, so the dependent's group is built recursively
      // and placed in front, passing its degree on.
      genAttachDegree(dep, genPhraseWords(dep), g);
    } else if (genIsNounClass(dep) && dep->caseParticle) {
      append(g, genPrepPhrase(dep, nullptr, nullptr, 0));
      g->marker = GENM_POST;
      if (dep->caseParticle == 264 || dep->caseParticle == 276) genSetDegree(g, 1);
    } else if (genIsNounClass(dep)) {
      GenNode* np = genNounPhrase(dep, nullptr, 0, 0, 0, nullptr, 0, 0, nullptr, 0, 0);
      // A noun without a case particle becomes the object of the first preposition of the
      // equivalent. If there is no preposition it goes to the front, set off by a comma.
      if (firstN) {
        genInsertAfter(firstN, np);
      } else {
        // Prepending works backwards: the comma goes in first and the noun phrase before it, which
        // reads "noun phrase, words". The clause case below uses the same order.
        genPrependChild(genWordNode(","), g);
        genPrependChild(np, g);
      }
    } else if (genNpIsPredicate(dep)) {
      genPrependChild(genWordNode(","), g);
      genPrependChild(genSentence(dep, 0), g);
    }
    dep->attached = 1;
  }
  // Code 53 on any word encloses the group in commas. This is done after the dependent is placed,
  // so that the commas enclose the dependent as well.
  if (comma) {
    genPrependChild(genWordNode(","), g);
    append(g, genWordNode(","));
  }
  genBrackets(node, g);
  return g;
}

// ---- Coordination and apposition ----

GenNode* genCoordItem(PrsNode* node, int role) {
  // A coordinated item holds the member's noun phrase followed by the word that links it to the
  // next member, as in "files and". The group takes over the member's number and article class.
  GenNode* item = newGroup(GEN_COORDINATED, node);
  if (!node) return item;
  GenNode* conj = genNpWord(GEN_WORD_CONJUNCTION, nullptr);
  conj->source = node;
  if (node->partText) {
    // With a template text the linking word stays in the group but prints nothing.
    conj->text = "";
    conj->articleClass = 3;
  } else {
    int rel = node->relationFlags;
    switch (node->parallelParticle) {
      case 1026:
        conj->text = (rel & 0x100) ? "or" : "and";
        break;
      case 1025:
        conj->text = "and";
        break;
      case 1027:
      case 1029:
      case 1030:
      case 1031:
        conj->text = "or";
        break;
      default:
        // For other particles the relation flags choose the word, tested in the order 0x80, 0x100,
        // 0x800. A node with both 0x80 and 0x100 therefore gets "and"; with none of the three the
        // members are separated by a comma.
        if (rel & 0x80) {
          conj->text = "and";
          if (node->caseParticle == 262) conj->sourceCode = 262;
        } else if (rel & 0x100) {
          conj->text = "or";
          if (node->parallelParticle == 1026) conj->sourceCode = 1026;
        } else if (rel & 0x800) {
          conj->text = "/";
        } else {
          conj->text = ",";
        }
        break;
    }
    // Only a word that renders the node's own particle is linked to it.
    if (!conj->sourceCode) conj->source = nullptr;
  }
  append(item, conj);
  GenNode* np = genNounPhrase(node, nullptr, role, -1, 0, nullptr, 0, 0, nullptr, 0, 0);
  // The conjunction is appended first, so the noun phrase is inserted before it to get the reading
  // order.
  genInsertBefore(conj, np);
  item->number = np->number;
  item->articleClass = np->articleClass;
  genBrackets(node, item);
  return item;
}

const char* genAppositionText(const PrsNode* node) {
  // The linking text is chosen by the special code of the word's first sense. A node without a
  // word or without senses counts as code 0 and gets the comma of the default case.
  const WordNode* word = node ? node->phrase.word : nullptr;
  int special = word && word->senseCount > 0 && word->senses ? word->senses[0].special : 0;
  switch (special) {
    case 259: return "or";
    case 262: case 263: return ",";
    case 264: return "that is";
    case 265: return "namely";
    case 266: return "-";
    case 257: case 258: case 260: case 261: return "and";
    default: return ",";
  }
}

// Builds the first dependent's content followed by the linking word. Mode 45, passed by
// genAdjectiveGroup(), forces the content to be an adjective group even when its head letter is
// not an adjective's.
GenNode* genApposition(PrsNode* node, int role, int mode) {
  GenNode* item = newGroup(GEN_APPOSITION, node);
  if (!node) return item;
  GenNode* w = genNpWord(GEN_WORD_APPOSITION, genAppositionText(node));
  w->source = node;
  append(item, w);
  PrsNode* dep = prsFirstDependent(node);
  if (genNpValid(dep)) {
    GenNode* content = nullptr;
    int cls = genNodeClass(dep);
    if (genEquivHeadLetter(dep) || mode == 45) {
      GenNode* tail = nullptr;
      content = genAdjectiveGroup(dep, &tail);
      // The tail goes in front of the linking word now and the content in front of the tail later,
      // giving content, tail, linking word.
      if (tail) genPrependChild(tail, item);
    } else if (genIsNounClass(dep) && (dep->caseParticle || dep->adnominalWord)) {
      content = genPrepPhrase(dep, nullptr, nullptr, 0);
    } else if (genIsNounClass(dep)) {
      content = genNounPhrase(dep, nullptr, role, 0, 0, nullptr, 0, 0, nullptr, 0, 0);
    } else if (genIsPredicateClass(dep)) {
      content = genSentence(dep, 0);
    } else if (cls == 26 || cls == 48) {
      content = genPhraseWords(dep);
    }
    if (content) genPrependChild(content, item);
    // Marks the dependent as placed, so that other builders which test attached do not print it a
    // second time.
    dep->attached = 1;
  }
  genBrackets(node, item);
  return item;
}

// Builds the first half of a paired coordination: a lead word, the noun phrase, then "and". The
// lead word has an empty text here, and the group, the lead word and the "and" all carry
// GENM_BOTH_NEITHER, so the parts can be recognised as belonging together.
GenNode* genBothItem(PrsNode* node, int role) {
  GenNode* item = newGroup(GEN_APPOSITION, node);
  item->marker = GENM_BOTH_NEITHER;
  GenNode* lead = genNpWord(GEN_WORD_LITERAL_L, "");
  lead->marker = GENM_BOTH_NEITHER;
  append(item, lead);
  GenNode* np = genNounPhrase(node, nullptr, role, -1, 0, nullptr, 0, 0, nullptr, 0, 0);
  append(item, np);
  GenNode* andWord = genNpWord(GEN_WORD_APPOSITION, "and");
  andWord->marker = GENM_BOTH_NEITHER;
  andWord->sourceCode = 514;
  andWord->source = node;
  append(item, andWord);
  item->number = np->number;
  genBrackets(node, item);
  return item;
}

// ---- Pronoun, quantity, adjective groups ----

GenNode* genPronounGroup(PrsNode* node, const WordEnglish* word) {
  GenNode* g = newGroup(GEN_PRONOUN_GROUP, node);
  g->articleClass = 3;
  GenNode* p;
  if (node && node->partText) {
    p = genTemplateWord(node->partText);
  } else if (word && word->info) {
    p = genNewNode();
    genNpFillWord(p, node, word->info, word);
  } else {
    p = genNewNode();
    // The whole equivalent joined by blanks.
    const WordTranslation* t = genChosenEquiv(node);
    char buf[256];
    int n = 0;
    const EnglishWordInfo* info = nullptr;
    for (int i = 0; t && t->words && i < t->wordCount; ++i) {
      const EnglishWordInfo* e = t->words[i].info;
      if (!e || !e->text) continue;
      int len = static_cast<int>(std::strlen(e->text));
      // A word that would not fit together with its blank and the terminator is left out, and a
      // shorter word after it may still be added. So the buffer can't overflow.
      if (n + len + 1 >= 256) continue;
      if (n) buf[n++] = ' ';
      std::memcpy(buf + n, e->text, static_cast<size_t>(len));
      n += len;
      if (!info) info = e;
    }
    buf[n] = 0;
    const WordEnglish* h = genNpHeadItem(node);
    genNpFillWord(p, node, h && h->info ? h->info : info, h);
    // The joined text is needed only for an equivalent of several words. If saving it fails, the
    // head word's own text remains.
    if (n && t && t->wordCount > 1) {
      const char* saved = genSaveText(buf);
      p->text = saved ? saved : p->text;
    }
  }
  // These values are set after genNpFillWord(), which writes the letter and article class of the
  // dictionary entry; set earlier, they would be overwritten.
  p->kind = GEN_WORD_PRONOUN;
  p->letter = 'C';
  p->caseRole = GEN_ROLE_POSSESSIVE;
  p->articleClass = 3;
  p->source = node;
  append(g, p);
  g->number = p->number;
  if (node) genBrackets(node, g);
  return g;
}

// Builds a quantity as a pronoun group around one word that is treated as a noun whatever its
// dictionary letter is. Because the group is of the determiner kind, genArticle() puts no article
// before it.
GenNode* genQuantityGroup(PrsNode* node, const WordEnglish* word) {
  GenNode* g = newGroup(GEN_PRONOUN_GROUP, node);
  if (!node) return g;
  if (!word) word = genNpHeadItem(node);
  GenNode* w;
  if (node->partText) {
    w = genTemplateWord(node->partText);
  } else {
    w = genNewNode();
    genNpFillWord(w, node, word ? word->info : nullptr, word);
  }
  w->kind = GEN_WORD_NOUN;
  w->letter = 'A';
  append(g, w);
  // The numeral mark and the "of" exclude each other: flag 0x4000000 is looked at only if the node
  // is not a numeral with an empty first reading mark.
  if ((node->nodeFlags & 0x4000) && node->readingMarks[0] == 0) {
    w->marker = GENM_NUMERAL;
  } else if (node->nodeFlags & 0x4000000) {
    append(g, genNpWord(GEN_WORD_PREP, "of"));
  }
  if (node->nodeFlags & 0x8000000) w->number = 2;
  g->number = w->number;
  g->articleClass = w->articleClass;
  // Dependents' word groups and noun phrases go before the word, in order.
  for (PrsNode* d = prsFirstDependent(node); d; d = prsNextDependent(d)) {
    if (!genNpValid(d) || d->attached) continue;
    int cls = genNodeClass(d);
    GenNode* x = nullptr;
    if (cls == 26 || cls == 48) x = genPhraseWords(d);
    else if (genIsNounClass(d)) x = genNounPhrase(d, nullptr, 0, 0, 0, nullptr, 0, 0, nullptr, 0, 0);
    if (x) {
      // Inserting each part directly before the word keeps the order of the dependents, which
      // prepending to the group would reverse.
      genInsertBefore(w, x);
      d->attached = 1;
    }
  }
  genBrackets(node, g);
  return g;
}

// Builds an adjective with its objects and adverbs. Words that must follow the noun are collected
// in a separate group returned through tailOut. That group is not a child of the result: the
// caller has to place it, as genApposition() does.
GenNode* genAdjectiveGroup(PrsNode* node, GenNode** tailOut) {
  if (tailOut) *tailOut = nullptr;
  const WordTranslation* t = node ? genChosenEquiv(node) : nullptr;
  // Without an equivalent the caller still gets a group, of kind GEN_EMPTY with an empty word, and
  // a null tail.
  if (!t || t->wordCount <= 0 || !t->words) {
    GenNode* e = newGroup(GEN_EMPTY, node);
    append(e, genNpWord(GEN_WORD_LITERAL, ""));
    return e;
  }
  int head = t->head >= 0 && t->head < t->wordCount ? t->head : 0;
  int headLetter = genNpLetter(&t->words[head]);
  GenNode* g = newGroup(headLetter == 'S' ? GEN_PRONOUN_GROUP : GEN_ADJECTIVE_GROUP, node);
  if (headLetter == 'S') g->articleClass = 3;
  int first = 0;
  // An equivalent may be written as a clause: slot 1, "be", "afraid", "of", slot 2. The subject
  // slot and "be" have no place in a modifier, so the loop starts at the third item and yields
  // "afraid of" plus the noun phrase of slot 2.
  if (t->wordCount >= 2 && !t->words[0].info && t->words[0].caseNo == 1 && t->words[1].info &&
      t->words[1].info->text && std::strcmp(t->words[1].info->text, "be") == 0)
    first = 2;
  PrsFrame* frame = genChosenFrame(node);
  GenNode* waiting = nullptr;  // a slot's linking word, placed before that slot's noun phrase
  GenNode* tail = nullptr;
  GenNode* headWord = nullptr;
  int afterHead = 0;
  for (int i = first; i < t->wordCount; ++i) {
    const WordEnglish* item = &t->words[i];
    GenNode* into = tail ? tail : g;
    if (!item->info) {
      // A slot number is checked against the frame's count and the size of the array before it is
      // used as an index. A slot without a valid filler is passed over, and a linking word then
      // stays waiting.
      if (item->caseNo < 1 || !frame || item->caseNo > frame->slotCount || item->caseNo > kPrsSlotMax) continue;
      PrsNode* filler = frame->slots[item->caseNo - 1].filler;
      if (!genNpValid(filler)) continue;
      // Set so that the loop over the free dependents below does not print the filler again.
      filler->attached = 1;
      if (waiting) {
        append(into, waiting);
        waiting = nullptr;
        append(into, genNounPhrase(filler, nullptr, GEN_ROLE_OBJECT, 0, 0, nullptr, 0, item->generationCount,
                                   item->generation, 0, 0));
      } else {
        append(into, genNounPhrase(filler, nullptr, GEN_ROLE_OBJECT, 3, 0, nullptr, 0, item->generationCount,
                                   item->generation, 0, 0));
      }
      // An object behind the adjective means that the group can't stand before the noun, so it is
      // marked GENM_POST after the loop: "a child afraid of dogs".
      if (headWord) afterHead = 1;
      continue;
    }
    GenNode* w = genNpWordFromItem(node, item);
    if (i == head) {
      w->kind = headLetter == 'S' ? GEN_WORD_DETERMINER : GEN_WORD_ADJECTIVE;
      headWord = w;
    } else if (item->caseNo > 0 || w->kind == GEN_WORD_PREP) {
      waiting = w;
      continue;
    }
    // The first word with position 2 opens the tail, and it and everything after it go there. What
    // came before stays in the main group.
    if (!tail && item->info->adjectivePosition == 2) {
      tail = newGroup(GEN_TAIL, node);
      tail->marker = GENM_POST;
      into = tail;
    }
    append(into, w);
    if (headWord && w != headWord) afterHead = 1;
  }
  // A linking word with no noun phrase after it is still printed, at the end of the group that is
  // open.
  if (waiting) append(tail ? tail : g, waiting);
  if (headWord) {
    g->number = headWord->number;
    g->articleClass = headLetter == 'S' ? 3 : headWord->articleClass;
    g->degree = headWord->degree;
  }
  // With a tail the part that follows the noun is already separate, so the main group itself can
  // stay in front.
  if (tail) {
    g->marker = 0;
  } else if (afterHead) {
    g->marker = GENM_POST;
  }
  // Free dependents.
  for (PrsNode* d = genNpLastDependent(node); d; d = genNpPreviousDependent(d)) {
    if (!genNpValid(d) || d->attached) continue;
    int cls = genNodeClass(d);
    if ((cls & 0xF0) == 0x50) {
      genPrependChild(genApposition(d, 0, 45), g);
    } else if (cls == 26 || cls == 48) {
      genAttachDegree2(d, genPhraseWords(d), g, 0);
    } else if (genIsNounClass(d)) {
      append(g, genPrepPhrase(d, nullptr, nullptr, 0));
      g->marker = GENM_POST;
      // Noun dependents with particle 264 or 276 give the adjective degree 1. Its word is already
      // in the group, as genSetGroupDegree() requires.
      if (d->caseParticle == 264 || d->caseParticle == 276) genSetGroupDegree(g, 1);
    } else {
      continue;
    }
    d->attached = 1;
  }
  if (tailOut) *tailOut = tail;
  genBrackets(node, g);
  return g;
}

// Builds a prepositional phrase from the equivalent, with its slot objects filled in. firstFiller
// receives the first node used as an object, or null if no slot was filled.
GenNode* genPrepObjectGroup(PrsNode* node, PrsNode** firstFiller) {
  if (firstFiller) *firstFiller = nullptr;
  GenNode* g = newGroup(GEN_PREP_PHRASE, node);
  const WordTranslation* t = node ? genChosenEquiv(node) : nullptr;
  if (!t || !t->words) return g;
  int i = 0;
  while (i < t->wordCount) {
    // Items before the first word of letter N or 96 are left out, slot references included, since
    // their letter is 0. If no such word exists the group gets no words.
    int c = genNpLetter(&t->words[i]);
    if (c == 'N' || c == 96) break;
    ++i;
  }
  if (i < t->wordCount && t->words[i].info && t->words[i].info->countability == 4) g->marker = GENM_FRONT_PREP;
  PrsFrame* frame = genChosenFrame(node);
  for (; i < t->wordCount; ++i) {
    const WordEnglish* item = &t->words[i];
    if (item->info) {
      append(g, genNpWordFromItem(node, item));
      continue;
    }
    if (item->caseNo < 1 || !frame || item->caseNo > frame->slotCount || item->caseNo > kPrsSlotMax) continue;
    PrsNode* filler = frame->slots[item->caseNo - 1].filler;
    if (!genNpValid(filler)) continue;
    // The filler is marked before its noun phrase is built, so a later walk over the dependents
    // leaves it alone.
    filler->attached = 1;
    if (firstFiller && !*firstFiller) *firstFiller = filler;
    append(g, genNounPhrase(filler, nullptr, GEN_ROLE_OBJECT, 0, 0, nullptr, 0, item->generationCount,
                            item->generation, 0, 0));
  }
  genBrackets(node, g);
  return g;
}

// ---- Relative clause shortening ----

static GenNode* firstOfKind(GenNode* group, int kind) {
  for (GenNode* c = genNpFirstChild(group); c; c = nextSibling(c))
    if (c->kind == kind) return c;
  return nullptr;
}

// Nouns, word groups, literals and phrase words: what may follow the adjective
// of a shortened clause when the group then stands after the noun.
static int followsAsPostModifier(const GenNode* x) {
  return x->kind == GEN_NOUN_PHRASE || x->kind == GEN_WORD_NOUN || x->kind == GEN_WORD_GROUP ||
         x->kind == GEN_WORD_LITERAL_L || x->kind == GEN_LITERAL_WRAPPER || x->kind == GEN_WORD_PHRASE ||
         x->kind == GEN_PREP_PHRASE;
}

// The subject of a clause that can be shortened: nothing printed (an empty
// group) or a supplied pronoun.
static int reducibleSubject(GenNode* s0) {
  // Such a subject can be dropped without losing anything the reader needs. A real noun phrase as
  // subject blocks the shortening. The mark of a supplied pronoun may be on the phrase or on its
  // first word.
  if (!s0 || s0->kind == GEN_EMPTY) return 1;
  if (s0->kind != GEN_NOUN_PHRASE) return 0;
  GenNode* w = genNpFirstChild(s0);
  return s0->marker == GENM_SUPPLIED_SUBJECT || (w && w->marker == GENM_SUPPLIED_SUBJECT);
}

// Turns a relative clause into a modifier: "that is open" becomes "open", and "who reads the file"
// becomes "reading the file". It accepts only a clause made of subject, verb group and complement,
// in that order. The complement is rebuilt as the modifier, cut out of the clause and returned for
// the caller to place; null means the clause can't be shortened.
GenNode* genReduceRelative(GenNode* relative, int topLevel, int row, GenNode** tailOut) {
  if (tailOut) *tailOut = nullptr;
  if (!relative) return nullptr;
  GenNode* clause = firstOfKind(relative, GEN_CLAUSE);
  if (!clause) return nullptr;
  GenNode* subject = genNpFirstChild(clause);
  if (!subject || subject->kind != GEN_SUBJECT) return nullptr;
  if (!reducibleSubject(genNpFirstChild(subject))) return nullptr;
  GenNode* vg = nextSibling(subject);
  if (!vg || vg->kind != GEN_VERB_GROUP) return nullptr;
  GenNode* v = genNpFirstChild(vg);
  int literal = v && (v->kind == GEN_WORD_LITERAL || v->kind == GEN_WORD_LITERAL_L);
  if (literal && v->text && std::strcmp(v->text, "to") == 0) {
    // An infinitive is accepted only in row 4, where the word after "to" is then taken as the
    // verb.
    if (row != 4) return nullptr;
    v = nextSibling(v);
  }
  // A progressive shortens to its participle: "a user reading the file".
  GenNode* progressiveBe = nullptr;
  if (v && v->kind == GEN_WORD_BE && v->verbForm != 2 && nextSibling(v)) {
    GenNode* ing = nextSibling(v);
    // "be" and the participle must be the only words left in the verb group. From here on the
    // participle is the verb, and "be" is removed later, once the shortening is certain.
    if (ing->kind == GEN_WORD_VERB && ing->verbForm == 4 && !nextSibling(ing)) {
      progressiveBe = v;
      v = ing;
    }
  }
  // More than one remaining word, such as an auxiliary or a negation, carries meaning that the
  // short form would lose, so the clause stays whole.
  if (!v || nextSibling(v)) return nullptr;
  GenNode* k = nextSibling(vg);
  if (!k || k->kind != GEN_COMPLEMENT || nextSibling(k)) return nullptr;
  GenNode* brackets = nextSibling(clause);
  if (brackets && brackets->kind != GEN_BRACKETS) brackets = nullptr;
  if (v->kind == GEN_WORD_BE || (v->text && std::strcmp(v->text, "be") == 0)) {
    // With "be" the content is the predicate adjective, held in a tail group of the complement.
    // Phrase words may stand before it, but the first shape below requires the tail group to come
    // first.
    GenNode* p = genNpFirstChild(k);
    while (p && p->kind == GEN_WORD_PHRASE) p = nextSibling(p);
    if (!p || p->kind != GEN_TAIL) return nullptr;
    GenNode* tail = nullptr;
    int done = 0;
    if (p == genNpFirstChild(k) && p->marker != 1) {
      GenNode* q = genNpFirstChild(p);
      while (q && (q->kind == GEN_WORD_GROUP || q->kind == GEN_WORD_LITERAL_L)) q = nextSibling(q);
      if (q && (q->kind == GEN_WORD_ADJECTIVE || q->kind == GEN_WORD_DETERMINER)) {
        short kind = q->kind == GEN_WORD_ADJECTIVE ? GEN_ADJECTIVE_GROUP : GEN_PRONOUN_GROUP;
        int followersInP = 0;
        for (GenNode* x = nextSibling(q); x; x = nextSibling(x))
          if (followsAsPostModifier(x)) followersInP = 1;
        // Marker 1 on the adjective conflicts with a group that has to follow the noun, so the two
        // together rule out the short form.
        if (followersInP && q->marker == 1) return nullptr;
        k->marker = (q->marker == 2 || followersInP) ? static_cast<short>(GENM_POST) : 0;
        if (!nextSibling(q)) {
          GenNode* after = nextSibling(p);
          if (after && after->kind == GEN_WORD_PHRASE && after->marker == GENM_POST) {
            tail = genNewNode();
            tail->kind = GEN_TAIL;
            tail->marker = GENM_POST;
            GenNode* last = genNpLastChild(k);
            // The words after the adjective move to a group of their own, returned through
            // tailOut, so the adjective can stand before the noun and they after it. They are cut
            // out as one range first and then linked in one by one.
            genUnlinkRange(after, last);
            GenNode* at = tail->head;
            for (GenNode* x = after; x;) {
              // The successor is read before the node is inserted, because inserting changes its
              // links. The comparison with last ends the loop at the end of the range.
              GenNode* following = x == last ? nullptr : x->next;
              at = genInsertAfter(at, x);
              x = following;
            }
          } else {
            int followers = 0;
            for (GenNode* x = after; x; x = nextSibling(x)) {
              // One follower of another kind is enough to give up. Followers that are allowed put
              // the whole group after the noun.
              if (!followsAsPostModifier(x)) return nullptr;
              followers = 1;
            }
            if (followers && q->marker == 1) return nullptr;
            k->marker = followers ? static_cast<short>(GENM_POST) : q->marker;
          }
        }
        // Both levels get the new kind, so the adjective sits one group deeper than in a group
        // from genAdjectiveGroup(); genGroupIsPlural() and genGroupDeterminer() search downwards
        // for this reason.
        k->kind = kind;
        p->kind = kind;
        done = 1;
      } else if (p->marker == 2) {
        return nullptr;
      }
    }
    if (!done) {
      // The second shape: a single word in p, possibly followed by an empty
      // word's noun phrase and a tail group of a marker-1 adjective.
      GenNode* q = genNpFirstChild(p);
      while (q && (q->kind == GEN_WORD_GROUP || q->kind == GEN_WORD_LITERAL_L || q->kind == GEN_WORD_PHRASE))
        q = nextSibling(q);
      if (!q || q->marker == 2 || q != genNpLastChild(p)) return nullptr;
      if (q->kind != GEN_WORD_ADJECTIVE && q->kind != GEN_WORD_DETERMINER) return nullptr;
      k->kind = q->kind == GEN_WORD_ADJECTIVE ? GEN_ADJECTIVE_GROUP : GEN_PRONOUN_GROUP;
      k->marker = 1;
      GenNode* after = nextSibling(p);
      if (after) {
        GenNode* last = nextSibling(after);
        GenNode* lastWord = last ? genNpFirstChild(last) : nullptr;
        if ((q->text && q->text[0]) || after->kind != GEN_NOUN_PHRASE || !last || nextSibling(last) ||
            last->kind != GEN_TAIL || !lastWord || lastWord->kind != GEN_WORD_ADJECTIVE || lastWord->marker != 1)
          return nullptr;
        k->kind = GEN_ADJECTIVE_GROUP;
        k->marker = 1;
      }
    }
    k->person = p->person;
    k->number = p->number;
    k->degree = p->degree;
    // The result leaves the clause but takes the brackets along, since they stand beside the
    // clause and would otherwise stay behind.
    genUnlink(k);
    if (brackets) genMoveAfter(brackets, genNpLastChild(k) ? genNpLastChild(k) : k->head);
    if (tailOut) *tailOut = tail;
    return k;
  }
  // Other verbs become participles. Form 2, a top-level clause and row 4 are excluded.
  if (v->kind == GEN_WORD_VERB && v->verbForm != 2 && !topLevel && row != 4) {
    int phrases = 0;
    for (GenNode* c = genNpFirstChild(k); c; c = nextSibling(c))
      if (c->kind == GEN_NOUN_PHRASE) ++phrases;
    // With two noun phrases in the complement the participle would have two objects, so the clause
    // is kept.
    if (phrases > 1) return nullptr;
    if (progressiveBe) genUnlink(progressiveBe);
    k->kind = GEN_ADJECTIVE_GROUP;
    // Tested before the verb is put in, when a child still means an object or another addition. A
    // participle with nothing after it does not get the mark; "reading the file" has to follow the
    // noun.
    if (genNpFirstChild(k)) k->marker = GENM_POST;
    genUnlink(v);
    genPrependChild(v, k);
    // Form 3 is kept as it is; every other form becomes 4, the form of "reading" in the
    // progressive.
    if (v->verbForm != 3) v->verbForm = 4;
    genUnlink(k);
    if (brackets) genMoveAfter(brackets, genNpLastChild(k));
    return k;
  }
  return nullptr;
}

// ---- Focus and totality words ----

GenNode* genTotalityWords(PrsNode* node, GenNode* phrase) {
  if (!phrase) return nullptr;
  GenNode* first = genNpFirstChild(phrase);
  while (first && first->kind == GEN_EMPTY) first = nextSibling(first);
  // The negation is read from the node that governs this one, since the totality word depends on
  // whether its predicate is negated.
  int negative = node && node->head && (node->head->builderFlags & 0x1);
  GenNode* made = nullptr;
  // Each word added here carries the source node and code 785, so it can be traced back to its
  // particle.
  auto literal = [&](const char* text) {
    GenNode* w = genNpWord(GEN_WORD_LITERAL_L, text);
    w->source = node;
    w->sourceCode = 785;
    return w;
  };
  GenNode* noun = nullptr;
  int nouns = 0;
  for (GenNode* c = genNpFirstChild(phrase); c; c = nextSibling(c))
    if (c->kind == GEN_WORD_NOUN) {
      noun = c;
      ++nouns;
    }
  GenNode* det = firstOfKind(phrase, GEN_PRONOUN_GROUP);
  if (nouns == 1 && !det) {
    if (node && (node->nodeFlags & 0x4000) && node->readingMarks[0] == 0) noun->marker = GENM_NUMERAL;
    if (negative) {
      made = literal("none of them");
      genPrependChild(made, phrase);
    } else {
      // A quantity that stands alone gets words on both sides: "three" becomes "all three of
      // them".
      genInsertAfter(noun, literal("of them"));
      made = literal("all");
      genPrependChild(made, phrase);
    }
    return made;
  }
  if (det) {
    GenNode* w = nextSibling(det);
    while (w && w->kind == GEN_EMPTY) w = nextSibling(w);
    if (w && w->kind >= 65 && w->kind <= 69) {
      if (negative) {
        if (w->kind == GEN_WORD_NOUN) {
          made = literal("none of the");
          genInsertBefore(det, made);
        } else {
          genMoveAfter(det, w);
          made = literal("none of");
          genInsertBefore(w, made);
        }
      } else if (w->kind == GEN_WORD_NOUN) {
        // With a quantity group and a noun the phrase reads "each of the three files". Its number
        // is set to 1 because "each" takes a singular verb.
        made = literal("each of the");
        genInsertBefore(det, made);
        phrase->number = 1;
      } else {
        // When the word after the quantity is not a noun, "of" goes between them and "all" to the
        // front: "three" and "them" give "all three of them".
        genInsertBefore(w, literal("of"));
        made = literal("all");
        genPrependChild(made, phrase);
      }
    }
  }
  return made;
}

// Renders focus particles as "even" or "only". The word is put at the front of the phrase; without
// a phrase it is returned unplaced, and null means there is nothing to print.
GenNode* genFocusWord(PrsNode* node, int secondCode, GenNode* phrase) {
  if (!node) return nullptr;
  const char* text = nullptr;
  int code = 0;
  // The node's own particle is read first and the second code after it, so if both give a word the
  // second one wins. Code 785 ends the search at once and leaves the work to genTotalityWords().
  int codes[2] = {node->adverbialParticle, secondCode};
  for (int c : codes) {
    switch (c) {
      case 769:
      case 770:
        text = "even";
        code = c;
        break;
      case 771: {
        PrsFrame* f = genChosenFrame(node);
        // Particle 771 gives "even" only if neither the relation flag nor the flag of the chosen
        // frame rules it out. Otherwise a word found for the other code remains.
        if (!(node->relationFlags & 0x200000) && !(f && (f->frameFlags & 0x2))) {
          text = "even";
          code = c;
        }
        break;
      }
      case 772:
      case 774:
      case 775:
        text = "only";
        code = c;
        break;
      case 785:
        return genTotalityWords(node, phrase);
      default:
        break;
    }
  }
  if (!text) return nullptr;
  GenNode* w = genNpWord(GEN_WORD_LITERAL_L, text);
  w->source = node;
  w->sourceCode = static_cast<short>(code);
  if (phrase) genPrependChild(w, phrase);
  return w;
}
