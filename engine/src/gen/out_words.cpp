// Word output: walks the English tree in order and gives every word its
// written form before it goes to the result block.
#include "engine/out_words.h"

#include <cstring>
#include <string>

#include "engine/gen.h"
#include "engine/gen_clause.h"
#include "engine/gen_determiners.h"
#include "engine/opt.h"
#include "engine/out.h"
#include "engine/prs.h"
#include "engine/wf.h"
#include "engine/wordnode.h"

namespace {

constexpr int kBoundPrefixMax = 64;  // longest prefix English joined to its word, with the mark
constexpr int kFormsMax = 1100;   // forms-list buffer (at most 1099 bytes copied)
constexpr int kDepthMax = 256;    // nesting a walk follows; deeper groups are not printed

struct WordForm {
  char text[kWfOutSize];
  int letter;
  WordClass cls;
};

struct OutWordState {
  GenNode* heldArticle;   // "R" word waiting for the next word
  GenNode* heldDegree;    // word standing for "more", "most", "more and more"
  int swallowNot;         // a contraction absorbed the following "not"
  int swallowOther;       // "another" absorbed the "other" that follows
  int whereWhen;          // a literal "where" or "when" was printed in this clause
  int depth;
  int cut;                // groups left out by the depth limit
  int afterWord;          // the last text printed was a literal word (a connective)
  WordForm form;          // the current word
};

OutWordState g;

void emitAny(GenNode* node);
void walkChildren(GenNode* node);

bool isWord(const GenNode* n) { return n && n->kind >= 0 && (n->kind & 0x40); }
bool same(const char* a, const char* b) { return a && std::strcmp(a, b) == 0; }

GenNode* firstChild(GenNode* n) {
  if (!n || n->kind < 0 || !n->head) return nullptr;
  GenNode* c = n->head->next;
  return c && c->kind >= 0 ? c : nullptr;
}

GenNode* nextSibling(GenNode* n) {
  GenNode* c = n ? n->next : nullptr;
  return c && c->kind >= 0 ? c : nullptr;
}

// A text with bytes outside ASCII is a source word the dictionaries did not
// translate (or one written in Japanese): English endings do not apply to it.
bool foreignText(const char* text) {
  for (; text && *text; ++text)
    if (static_cast<unsigned char>(*text) >= 0x80) return true;
  return false;
}

void copyText(char* out, int size, const char* text) {
  size_t n = text ? strnlen(text, static_cast<size_t>(size - 1)) : 0;
  if (n) std::memcpy(out, text, n);
  out[n] = 0;
}

int letterOf(const GenNode* node) {
  int l = (node->letter >= 65 && node->letter <= 96) ? node->letter : node->kind;
  if (l == 96) return 'A';
  if (l == 'L') return 'K';
  return l;
}

// Fills the current word form from the node's text and letter.
WordForm& wordClass(GenNode* node, int tailRetry) {
  if (node->text) {
    copyText(g.form.text, kWfOutSize, node->text);
    g.form.letter = letterOf(node);
  } else {
    g.form.text[0] = 0;
  }
  wfGetWordClass(g.form.text, g.form.letter, &g.form.cls, tailRetry);
  return g.form;
}

WordForm& wordClassOf(const char* text, int letter) {
  copyText(g.form.text, kWfOutSize, text);
  g.form.letter = letter == 96 ? 'A' : letter;
  wfGetWordClass(g.form.text, g.form.letter, &g.form.cls, 1);
  return g.form;
}

void emitText(const char* text, GenNode* node) {
  int swallow = g.swallowNot;
  int other = g.swallowOther;
  g.swallowNot = 0;
  g.swallowOther = 0;
  if (!text || !node || node->kind < 0) return;
  if (swallow && same(text, "not")) return;
  if (other && std::strncmp(text, "other", 5) == 0) {
    if (!text[5]) return;
    if (text[5] == ' ') text += 6;
  }
  // Two pieces the analysis left unconnected are separated by a comma in the
  // English, unless a connective word already joins them; the separator
  // itself is no word.
  if (node->kind == GEN_WORD_LITERAL && same(text, "||")) text = g.afterWord ? "" : ",";
  // The English of a prefix that is a bound form ("non-", "pan-") joins the
  // word after it: the text assembly keeps a hyphen marked with '@' and puts
  // no blank after it.
  char bound[kBoundPrefixMax];
  const size_t n = strnlen(text, sizeof bound - 1);
  if (node->source && node->source->phrase.cls == LC_PREFIX && n >= 2 && n < sizeof bound - 1 && text[n - 1] == '-' &&
      text[n - 2] != '-') {
    std::memcpy(bound, text, n);
    bound[n] = '@';
    bound[n + 1] = 0;
    text = bound;
  }
  const auto c = static_cast<unsigned char>(text[0]);
  if (c) g.afterWord = node->kind == GEN_WORD_LITERAL && ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
  outEmitWord(text, node);
}

// An abbreviation read letter by letter (capitals without a vowel: SSL, XPM,
// HTTP) takes "an" when the name of its first letter begins with a vowel
// sound ("an SSL library", "a PNG file"): 1 "an", 0 "a", -1 not such a word.
int spelledAbbreviation(const char* t) {
  if (!t || !(t[0] >= 'A' && t[0] <= 'Z')) return -1;
  int letters = 0;
  for (const char* p = t; *p && *p != ' ' && *p != '-'; ++p) {
    char c = *p;
    if (c == 'A' || c == 'E' || c == 'I' || c == 'O' || c == 'U') return -1;
    if (c >= 'A' && c <= 'Z') ++letters;
    else if (!(c >= '0' && c <= '9')) return -1;
  }
  if (letters < 2) return -1;
  return std::strchr("FHLMNRSX", t[0]) ? 1 : 0;
}

// The article class of a word; a phrase the word-form dictionary does not
// hold goes by its first word ("a user defined function", not "an user").
int soundArticleClass(const GenNode* w) {
  const char* t = w->text ? w->text : "";
  WordClass c;
  if (wfGetWordClass(t, letterOf(w), &c, 0)) return c.articleClass;
  const size_t n = std::strcspn(t, " -");
  if (t[n] == 0 || n == 0 || n >= 64) return c.articleClass;
  char first[64];
  std::memcpy(first, t, n);
  first[n] = 0;
  WordClass f;
  for (int letter : {letterOf(w), static_cast<int>('A'), static_cast<int>('K')})
    if (wfGetWordClass(first, letter, &f, 0)) return f.articleClass;
  return c.articleClass;
}

// The held indefinite article meets the next word.
void article(GenNode* next, int pluralCheck) {
  if (!g.heldArticle) return;
  if (!next || next->kind < 0) {
    g.heldArticle = nullptr;
    return;
  }
  if (next->flags & 0x40000) return;
  if (pluralCheck && next->number >= 2) {
    g.heldArticle = nullptr;
    return;
  }
  if (next->text && !next->text[0]) return;
  // A word whose own text is or opens with a determiner ("every day", "each
  // time", "many times"), or an indefinite pronoun, takes no article.
  if (genTakesNoArticle(next->text)) {
    g.heldArticle = nullptr;
    return;
  }
  bool an = next->takesAn != 0;
  if (int spelled = spelledAbbreviation(next->text); spelled >= 0) {
    an = spelled == 1;
  } else if (!an) {
    an = soundArticleClass(next) == 2;
  }
  GenNode* held = g.heldArticle;
  g.heldArticle = nullptr;
  // "a" and "other" are written as one word: "another user".
  const char* t = next->text;
  if (t && std::strncmp(t, "other", 5) == 0 && (t[5] == 0 || t[5] == ' ')) {
    emitText("another", held);
    g.swallowOther = 1;
    return;
  }
  emitText(an ? "an" : "a", held);
}

void flushArticle() {
  GenNode* held = g.heldArticle;
  g.heldArticle = nullptr;
  if (held) emitText("a", held);
}

void dropArticle() { g.heldArticle = nullptr; }

void emitNumeral(GenNode* node) {
  static const char* const kNames[] = {"one", "two", "three", "four", "five",
                                       "six", "seven", "eight", "nine", "ten"};
  dropArticle();
  const char* t = node->text;
  int value = 0;
  int digits = 0;
  if (t) {
    while (t[digits] >= '0' && t[digits] <= '9' && value <= 10) value = value * 10 + (t[digits++] - '0');
  }
  // Only a plain number is spelled out: "3.5" or "3rd" stay as written.
  if (digits > 0 && t[digits] == 0 && value >= 1 && value <= 10) emitText(kNames[value - 1], node);
  else emitText(t, node);
}

void emitNoun(GenNode* node) {
  if (node->marker == 246) {
    emitNumeral(node);
    return;
  }
  article(node, 1);
  // Names and words taken over from the source text ("CREATE INDEX") keep
  // their form in a plural phrase.
  if (node->countability == 2 || node->number != 2 || (node->flags & 0x2000) || !node->text ||
      foreignText(node->text) || node->resultFlag) {
    emitText(node->text, node);
    return;
  }
  char item[kFormsMax];
  if (outFormItem(node, 0, item, kFormsMax) && item[0]) {
    emitText(item, node);
    return;
  }
  WordForm& wf = wordClass(node, 1);
  char out[kWfOutSize];
  wfPlural(wf.text, wf.cls.rules, 2, out);
  emitText(out, node);
}

void emitCaseForm(GenNode* node, const char* text) {
  WordForm& wf = wordClassOf(text, letterOf(node));
  dropArticle();
  char out[kWfOutSize];
  wfCaseForm(wf.text, wf.cls.rules, (node->caseRole & 15) - 1, out);
  emitText(out, node);
}

void emitPronoun(GenNode* node) {
  const char* text = node->text;
  if (!text) {
    dropArticle();
    return;
  }
  if (node->number == 2) {
    if (same(text, "I")) text = "we";
    else if (same(text, "it") || same(text, "he") || same(text, "she")) text = "they";
  }
  emitCaseForm(node, text);
}

void emitCaseWord(GenNode* node) {
  if (!node->text) {
    dropArticle();
    return;
  }
  emitCaseForm(node, node->text);
}

// Verbs, modals and "have": irregular item, else the node's word form.
void emitVerbForm(GenNode* node, WordForm& wf, int form, int person, int number) {
  article(node, 0);
  if (form == 0 && !(node->flags2 & 0x400)) form = 1;
  char item[kFormsMax];
  int has = 0;
  int n = -1;
  if (form == 2) n = 0;
  else if (form == 3) n = 1;
  else if (form == 4) n = 2;
  else if (form == 1 && person == 3 && number != 2) n = 3;
  if (n >= 0) {
    has = outFormItem(node, n, item, kFormsMax);
  } else if (node->text) {
    copyText(item, kFormsMax, node->text);
    has = 1;
  }
  if (has && item[0]) {
    emitText(item, node);
  } else if (has || !wf.text[0] || foreignText(wf.text)) {
    // No text to inflect (an ending alone is no word), or a text English
    // endings do not apply to.
    emitText(wf.text, node);
  } else if (const char* blank = std::strchr(wf.text, ' ')) {
    // A verb of several words ("get up", "go to bed") inflects its first
    // word, by that word's own class: "got up", not "get upped".
    char verb[kWfOutSize];
    const size_t n = static_cast<size_t>(blank - wf.text);
    std::memcpy(verb, wf.text, n);
    verb[n] = 0;
    char rest[kWfOutSize];
    copyText(rest, kWfOutSize, blank);
    WordClass cls;
    wfGetWordClass(verb, wf.letter, &cls, 0);
    char out[kWfOutSize];
    wfInflect(verb, cls.rules, form, number, person, out);
    std::string joined = std::string(out) + rest;
    copyText(out, kWfOutSize, joined.c_str());
    emitText(out, node);
  } else {
    char out[kWfOutSize];
    wfInflect(wf.text, wf.cls.rules, form, number, person, out);
    emitText(out, node);
  }
}

bool isNotWord(const GenNode* n) {
  return n && (n->kind == 96 || n->kind == GEN_WORD_LITERAL) && same(n->text, "not");
}

// Prints the form, contracted with a following "not" when contractions are on.
void emitContractible(GenNode* node, const char* form, int formCode,
                      const char* const (*pairs)[2], int pairCount) {
  const char* shown = form;
  bool contracted = false;
  if ((formCode == 1 || formCode == 2) && isNotWord(nextSibling(node)) && optGetContraction()) {
    for (int i = 0; i < pairCount; ++i) {
      if (same(form, pairs[i][0])) {
        shown = pairs[i][1];
        node->text = pairs[i][1];
        contracted = true;
        break;
      }
    }
  }
  emitText(shown, node);
  if (contracted) g.swallowNot = 1;
}

void emitDo(GenNode* node, int form, int person, int number) {
  static const char* const kPairs[][2] = {{"do", "don't"}, {"does", "doesn't"}, {"did", "didn't"}};
  WordForm& wf = wordClassOf("do", 'G');
  article(node, 0);
  if (form == 0 && !(node->flags2 & 0x400)) form = 1;
  char out[kWfOutSize];
  wfInflect("do", wf.cls.rules, form, number, person, out);
  emitContractible(node, out, form, kPairs, 3);
}

void emitBe(GenNode* node, int form, int person, int number) {
  static const char* const kPairs[][2] = {
      {"is", "isn't"}, {"are", "aren't"}, {"was", "wasn't"}, {"were", "weren't"}};
  article(node, 0);
  if (form == 0 && !(node->flags2 & 0x400) && !(person == 0 && number == 2)) form = 1;
  if (node->marker == 244) return;
  WordForm& wf = wordClassOf("be", 'G');
  char out[kWfOutSize];
  wfInflect("be", wf.cls.rules, form, number, person, out);
  emitContractible(node, out, form, kPairs, 4);
}

void emitVerb(GenNode* node, int form, int person, int number) {
  WordForm& wf = wordClass(node, 1);
  emitVerbForm(node, wf, form, person, number);
}

void emitModal(GenNode* node, int form) {
  WordForm& wf = wordClassOf(node->text, 'F');
  emitVerbForm(node, wf, form, 1, 1);
}

void emitHave(GenNode* node, int form, int person, int number) {
  static const char* const kPairs[][2] = {{"have", "haven't"}, {"has", "hasn't"}, {"had", "hadn't"}};
  WordForm& wf = wordClassOf("have", 'G');
  if (!isNotWord(nextSibling(node))) {
    emitVerbForm(node, wf, form, person, number);
    return;
  }
  // "have not" before a participle contracts like "do not".
  article(node, 0);
  if (form == 0 && !(node->flags2 & 0x400)) form = 1;
  char out[kWfOutSize];
  wfInflect("have", wf.cls.rules, form, number, person, out);
  emitContractible(node, out, form, kPairs, 3);
}

// Words whose comparative and superlative are other words: "more many" and
// "most much" are no English.
const char* suppletiveDegree(const char* word, int degree) {
  static const char* const table[][3] = {
      {"many", "more", "most"}, {"much", "more", "most"}, {"good", "better", "best"},
      {"well", "better", "best"}, {"bad", "worse", "worst"}, {"badly", "worse", "worst"},
  };
  for (const auto& row : table)
    if (std::strcmp(word, row[0]) == 0) return row[degree == 2 ? 2 : 1];
  return nullptr;
}

void emitDegree(GenNode* node) {
  WordForm& wf = wordClass(node, 1);
  GenNode* degreeNode = g.heldDegree ? g.heldDegree : node;
  char word[kWfOutSize];
  copyText(word, kWfOutSize, wf.text);
  char item[kFormsMax];
  int d = node->degree & 0x7f;
  const bool foreign = foreignText(wf.text);
  const char* other = nullptr;
  if (d >= 1 && d <= 3) {
    const int given = outFormItem(node, d == 2 ? 1 : 0, item, kFormsMax);
    if (!(given && item[0])) other = suppletiveDegree(wf.text, d);
  }
  if (other) {
    if (d == 3) {
      const size_t n = std::strlen(other);
      std::memcpy(word, other, n);
      std::memcpy(word + n, " and ", 5);
      std::memcpy(word + n + 5, other, n + 1);
    } else {
      copyText(word, kWfOutSize, other);
    }
  } else if (d == 1 || d == 3) {
    int has = outFormItem(node, 0, item, kFormsMax);
    bool periphrastic = foreign || (!(has && item[0]) && ((has && !item[0]) || wf.cls.rules[0] == 0));
    if (periphrastic) {
      flushArticle();
      emitText(d == 1 ? "more" : "more and more", degreeNode);
    } else {
      char c[kWfOutSize];
      if (has && item[0]) copyText(c, kWfOutSize, item);
      else wfCompare(wf.text, wf.cls.rules, 1, c);
      if (d == 1) {
        copyText(word, kWfOutSize, c);
      } else {
        size_t n = std::strlen(c);
        if (2 * n + 5 < sizeof word) {
          std::memcpy(word, c, n);
          std::memcpy(word + n, " and ", 5);
          std::memcpy(word + n + 5, c, n);
          word[2 * n + 5] = 0;
        } else {
          copyText(word, kWfOutSize, c);
        }
      }
    }
  } else if (d == 2) {
    int has = outFormItem(node, 1, item, kFormsMax);
    bool periphrastic = foreign || (!(has && item[0]) && ((has && !item[0]) || wf.cls.rules[1] == 0));
    if (periphrastic) {
      dropArticle();
      emitText("most", degreeNode);
    } else if (has && item[0]) {
      copyText(word, kWfOutSize, item);
    } else {
      wfCompare(wf.text, wf.cls.rules, 2, word);
    }
  }
  article(node, 0);
  emitText(node->text ? word : nullptr, node);
  g.heldDegree = nullptr;
}

void emitDegreeWord(GenNode* node) {
  int d = node->degree;
  if (d == 0 || (d & 0x80)) {
    wordClass(node, 1);
    g.heldDegree = nullptr;
    if (d & 0x80) {
      g.heldDegree = node;
      return;
    }
    article(node, 0);
    emitText(node->text, node);
    return;
  }
  emitDegree(node);
}

void emitLiteral(GenNode* node) {
  article(node, 1);
  emitText(node->text, node);
}

void emitNode(GenNode* node) {
  switch (node->kind) {
    case 'A': case 'B': case 'D': case 'E':
      emitNoun(node);
      break;
    case 'C': case '[':
      emitPronoun(node);
      break;
    case 'F':
      emitModal(node, 0);
      break;
    case 'G': case 'H': case 'I': case 'J': {
      int form = node->verbForm == 3 ? 3 : 4;
      if (node->kind == 'G') emitVerb(node, form, 0, 0);
      else if (node->kind == 'H') emitBe(node, form, 0, 0);
      else if (node->kind == 'I') emitDo(node, form, 0, 0);
      else emitHave(node, form, 0, 0);
      break;
    }
    case 'K':
      emitDegree(node);
      break;
    case 'L': case 'M':
      emitDegreeWord(node);
      break;
    case 'N': case 'O': case 'P':
      dropArticle();
      if (node->text && node->text[0]) emitText(node->text, node);
      break;
    case 'Q':
      dropArticle();
      emitText("the", node);
      break;
    case 'R':
      g.heldArticle = node;
      break;
    case 'S': case 'X': case 'Y': case '\\': case ']':
      dropArticle();
      emitText(node->text, node);
      g.whereWhen = same(node->text, "where") || same(node->text, "when");
      break;
    case 'T': case 'U': case 'V': case 'W': case 'Z':
      emitCaseWord(node);
      break;
    case '^':
      dropArticle();
      emitText(node->text, node);
      break;
    case '_': case 96:
      emitLiteral(node);
      break;
    default:
      break;
  }
}

void emitVerbWord(GenNode* node, int person, int number) {
  int form = node->verbForm;
  switch (node->kind) {
    case 'F': emitModal(node, form); break;
    case 'G': emitVerb(node, form, person, number); break;
    case 'H': emitBe(node, form, person, number); break;
    case 'I': emitDo(node, form, person, number); break;
    case 'J': emitHave(node, form, person, number); break;
    case '_': case 96: emitLiteral(node); break;
    default: break;
  }
}

bool liveWithBuilderFlags(const PrsNode* p) {
  return p && p->state >= 1 && (p->builderFlags & (0x8000 | 0x800000));
}

void emitVerbGroup(GenNode* group, GenNode* subject) {
  int person = 0;
  int number = 0;
  bool omitted = false;
  if (subject) {
    person = subject->person;
    number = subject->countability == 2 ? 1 : subject->number;
    for (GenNode* s = subject; s; s = firstChild(s)) {
      if (s->marker == 251) {
        omitted = true;
        break;
      }
    }
  }
  for (GenNode* c = firstChild(group); c; c = nextSibling(c)) {
    if (c->marker == GENM_COORD_VERB) {
      // A joined verb takes the form of the verb it is joined to.
      for (GenNode* v = nextSibling(c); v; v = nextSibling(v))
        if (v->kind == 'G' && v->marker != GENM_COORD_VERB) {
          c->verbForm = v->verbForm;
          break;
        }
    }
    if (c->kind == GEN_WORD_GROUP) {
      walkChildren(c);
    } else if (omitted && liveWithBuilderFlags(c->source)) {
      emitVerbWord(c, 0, 0);
    } else {
      emitVerbWord(c, person, number);
    }
  }
}

// A "there" subject agrees with the real subject that follows the verb.
void thereAgreement(GenNode* subject, GenNode* partner) {
  GenNode* first = firstChild(subject);
  if (!isWord(first) || !same(first->text, "there") || first->number == 2) return;
  if (g.whereWhen) first->text = "";
  if (!partner || partner->kind < 0) return;
  GenNode* s = partner->kind == GEN_NOUN_PHRASE ? partner : firstChild(partner);
  for (; s; s = nextSibling(s)) {
    int k = s->kind;
    if (k == GEN_TAIL || k == GEN_WORD_GROUP || k == 'K' || k == 'L' || k == 96) continue;
    if (k == GEN_NOUN_PHRASE || (k >= 'A' && k <= 'E') || k == '[') {
      subject->number = s->number;
      subject->countability = s->countability;
    }
    return;
  }
}

void emitClause(GenNode* clause) {
  g.whereWhen = 0;
  GenNode* c = firstChild(clause);
  GenNode* partner = nullptr;
  for (; c && c->kind != GEN_SUBJECT && c->kind != GEN_VERB_GROUP; c = nextSibling(c)) {
    emitAny(c);
    if (!partner && c->kind == GEN_NOUN_PHRASE) partner = c;
  }
  bool inverted = false;
  if (c && c->kind == GEN_VERB_GROUP && nextSibling(c)) {
    GenNode* q = nextSibling(c);
    if (partner && !g.whereWhen) {
      thereAgreement(q, partner);
    } else {
      GenNode* v = nextSibling(q);
      while (v && v->kind != GEN_VERB_GROUP) v = nextSibling(v);
      thereAgreement(q, v ? v->next : nullptr);
    }
    emitVerbGroup(c, q);
    c = q;
    inverted = true;
  }
  g.whereWhen = 0;
  GenNode* subject = nullptr;
  if (c && c->kind == GEN_SUBJECT) {
    subject = c;
    walkChildren(c);
    c = nextSibling(c);
  }
  for (; c && c->kind != GEN_VERB_GROUP; c = nextSibling(c)) emitAny(c);
  if (c) {
    if (subject) thereAgreement(subject, c->next);
    emitVerbGroup(c, inverted ? nullptr : subject);
    c = nextSibling(c);
  }
  for (; c; c = nextSibling(c)) emitAny(c);
}

void emitSentence(GenNode* node) {
  dropArticle();
  bool clauseSeen = false;
  for (GenNode* c = firstChild(node); c; c = nextSibling(c)) {
    if (clauseSeen) {
      walkChildren(c);
    } else if (c->kind == GEN_CLAUSE) {
      emitClause(c);
      clauseSeen = true;
    } else {
      emitAny(c);
      if (c->kind == 'X') walkChildren(c);
    }
  }
}

void emitRelative(GenNode* node) {
  dropArticle();
  GenNode* c = firstChild(node);
  if (!c) return;
  if (isWord(c)) emitCaseWord(c);
  else emitAny(c);
  c = nextSibling(c);
  if (!c) return;
  emitClause(c);
  for (c = nextSibling(c); c; c = nextSibling(c)) walkChildren(c);
}

void emitPronounGroup(GenNode* node) {
  dropArticle();
  GenNode* c = firstChild(node);
  for (; c && c->kind == GEN_COORDINATED; c = nextSibling(c)) walkChildren(c);
  for (; c && c->kind == GEN_WORD_GROUP; c = nextSibling(c)) walkChildren(c);
  for (; c; c = nextSibling(c)) {
    if (c->kind == 'S' || c->kind == 96) emitText(c->text, c);
    else if (c->marker == 246) emitNumeral(c);
    else if (c->kind == GEN_BRACKETS) walkChildren(c);
    else if (isWord(c)) emitPronoun(c);
    else emitAny(c);
  }
}

void emitGroup(GenNode* node) {
  switch (node->kind) {
    case GEN_ROOT:
      for (GenNode* c = firstChild(node); c; c = nextSibling(c)) emitAny(c);
      break;
    case GEN_SENTENCE: case GEN_CLAUSE:
      emitSentence(node);
      break;
    case GEN_RELATIVE:
      emitRelative(node);
      break;
    case GEN_VERB_GROUP:
      emitVerbGroup(node, nullptr);
      break;
    case GEN_PRONOUN_GROUP:
      emitPronounGroup(node);
      break;
    case GEN_TEMPLATE_SLOT:
      dropArticle();
      if (node->templateText) emitText(node->templateText, node);
      break;
    default:
      walkChildren(node);
      break;
  }
}

void emitAny(GenNode* node) {
  if (!node || node->kind < 0) return;
  if (g.depth >= kDepthMax) {
    g.cut = 1;
    return;
  }
  ++g.depth;
  if (node->kind & 0x40) emitNode(node);
  else emitGroup(node);
  --g.depth;
}

void walkChildren(GenNode* node) {
  if (!node || node->kind < 0) return;
  if (g.depth >= kDepthMax) {
    g.cut = 1;
    return;
  }
  ++g.depth;
  for (GenNode* c = firstChild(node); c; c = nextSibling(c)) emitAny(c);
  --g.depth;
}

}  // namespace

int outFormItem(const GenNode* node, int n, char* out, int outSize) {
  if (outSize > 0) out[0] = 0;
  if (!node || !node->englishWord || !node->englishWord->forms || outSize <= 0) return 0;
  char list[kFormsMax];
  copyText(list, kFormsMax, node->englishWord->forms);
  const char* p = list;
  char sep = ',';
  if (*p == '\t') {
    sep = '\t';
    ++p;
  }
  for (int i = 0; i < n && p; ++i) {
    p = std::strchr(p, sep);
    if (p) ++p;
  }
  if (!p) return 1;
  const char* end = std::strchr(p, sep);
  size_t len = end ? static_cast<size_t>(end - p) : std::strlen(p);
  if (len > static_cast<size_t>(outSize - 1)) len = static_cast<size_t>(outSize - 1);
  std::memcpy(out, p, len);
  out[len] = 0;
  return 1;
}

void outWalkWords(GenNode* root) {
  g.heldArticle = nullptr;
  g.heldDegree = nullptr;
  g.swallowNot = 0;
  g.swallowOther = 0;
  g.whereWhen = 0;
  g.depth = 0;
  g.cut = 0;
  g.afterWord = 0;
  walkChildren(root);
}

int outWalkCut() { return g.cut; }
