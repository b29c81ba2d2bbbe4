/*
 * Turns a dictionary entry into numbered display lines: a title, then each group with its patterns
 * and their equivalents, then an end mark. Build fetches the image from the server, loads it into
 * theEntryBuf and walks the entry, opening a line and appending pieces to it. The source form
 * writes the notation of the line reader, the other form Japanese labels. Flags set while a group
 * or pattern line is composed steer the equivalents below it, so lines must be built from top to
 * bottom. FormatReference joins the finished lines into one text.
 */
#include "dict_entry/entry_layout.h"

#include <cstring>
#include <new>
#include <vector>

#include "common/error_codes.h"
#include "dent_internal.h"
#include "dict_entry/dict_server.h"
#include "dict_entry/entry_buf.h"

using namespace common;

namespace {

constexpr int kTransferBytes = 48000;
constexpr int kConjListBytes = 4096;
// Besides picking the table, the number decides how appendCodeLabels treats unknown codes and
// whether it records values.
constexpr int kTableGeneral = 1, kTableFeatures = 0, kTableClasses = -1;

bool isParticlePosName(const std::string& pos) { return pos == "JSKAK" || pos == "JSTAI"; }

// One label look-up by table number.
int lookupLabel(int table, const char* code, std::string* label) {
  return table == kTableGeneral ? LookupCodeLabel(code, label)
       : table == kTableFeatures ? LookupSemFeatureLabel(code, label)
                                 : LookupSemClassLabel(code, label);
}

}  // namespace

CDicEntryLayout theEntryLayout;

std::string QuoteHeadword(const char* headword) { return dentQuoteWord(headword); }

const char* CDicEntryLayout::str(int id) const { return entry_ ? dicEntryString(*entry_, id) : nullptr; }

// Gives an empty string for an unset or unknown id, so callers can compare without a null test.
std::string CDicEntryLayout::name(int id) const {
  const char* code = id > 0 ? dentValueCode(id) : nullptr;
  return code ? code : "";
}

// Adding a line may move the others in memory. References to earlier lines are invalid afterwards,
// which is why lines are remembered by index.
void CDicEntryLayout::open(int kind) {
  lines_.emplace_back();
  current_ = static_cast<int>(lines_.size()) - 1;
  DicDisplayLine& l = lines_.back();
  l.kind = kind;
  l.index = current_;
}

// Text beyond kLineBytes is dropped: the piece is cut to the room left, and a full line ignores
// further pieces.
void CDicEntryLayout::append(const std::string& s) {
  std::string& text = lines_[static_cast<std::size_t>(current_)].text;
  if (text.size() >= kLineBytes) return;
  text += dentCutLine(s.c_str(), kLineBytes - text.size());
}

// Unlike append, inserts the whole piece or nothing.
void CDicEntryLayout::insertAt(std::size_t position, const std::string& s) {
  std::string& text = lines_[static_cast<std::size_t>(current_)].text;
  if (position > text.size() || text.size() + s.size() > kLineBytes) return;
  text.insert(position, s);
}

const char* CDicEntryLayout::GetLineText(int i) const {
  const DicDisplayLine* l = GetLine(i);
  return l ? l->text.c_str() : nullptr;
}

// Index 0 is the title and lineCount_ the last content line. The end mark behind it is not handed
// out, and after a failed or empty lookup only index 0 can be reached.
const DicDisplayLine* CDicEntryLayout::GetLine(int i) const {
  if (i < 0 || i > lineCount_ || i >= static_cast<int>(lines_.size())) return nullptr;
  return &lines_[static_cast<std::size_t>(i)];
}

// Returns the number of content lines, 0 when the headword is not found, or a negative error. The
// low four bits of request choose the form, the next four the kind of lookup.
int CDicEntryLayout::Build(const char* headword, int request) {
  form_ = request & 0x0F;
  caseNumber_ = 0;
  lineCount_ = 0;
  current_ = 0;
  entry_ = nullptr;
  try {
    lines_.assign(2, DicDisplayLine());
    headword_ = dentCutLine(headword ? headword : "");
    if (!server_) return kErrNotInitialized;
    std::vector<uint8_t> image(kTransferBytes, 0);
    int size = kTransferBytes;
    int r = (request & 0xF0) == kReferAll ? server_->ReferDict(headword_.c_str(), &size, image.data())
                                          : server_->GetDict(headword_.c_str(), &size, image.data());
    // Not an error to the caller: the message takes the place of the first content line and the
    // count stays 0.
    if (r == kErrEntryNotFound) {
      lines_[1].kind = DicDisplayLine::End;
      lines_[1].index = 1;
      lines_[1].text = headword_.empty() ? "見出し語を入力して下さい" : "この見出し語は登録されていません";
      return 0;
    }
    if (r < 0) return r;
    // A size outside 1 to 47999 is replaced by the whole buffer of 48000 bytes, whose unused part
    // is zero.
    r = theEntryBuf.LoadBlock(image.data(), size < kTransferBytes && size > 0 ? size : kTransferBytes);
    if (r < 0) return r;
    // The layout borrows the shared entry and does not own it. The load has also replaced whatever
    // theEntryBuf held before.
    entry_ = theEntryBuf.GetEntry();
    lines_.clear();
    open(DicDisplayLine::Title);
    append("翻訳辞書");
    for (int g = 0; g < entry_->groupCount && g < kDicMaxGroups; ++g) {
      groupLine(g);
      // Kept now because current_ moves on with each pattern and equivalent opened.
      int groupIndex = current_;
      std::string groupPos = name(entry_->groups[g].pos);
      if (groupPos.empty()) groupPos = "N";
      for (int k = 0; k < kDicPatternSlots - 1; ++k) {
        int p = dentPatternSlot(entry_, g, k);
        // Slot 0 means that there is no such pattern; the equivalents below follow the same rule.
        if (!p) break;
        open(DicDisplayLine::Pattern);
        lines_.back().groupLine = groupIndex;
        lines_.back().group = static_cast<short>(g);
        lines_.back().pattern = static_cast<short>(p);
        patternLine_ = current_;
        if (form_ == kFormSource) append("  " + dentFormatPattern(entry_, g, k));
        else patternLine(p, groupPos);
        for (int l = 0; l < kDicTranslationSlots - 1; ++l) {
          int t = dentEquivalentSlot(entry_, p, l);
          if (!t) break;
          open(DicDisplayLine::Equivalent);
          DicDisplayLine& line = lines_.back();
          line.groupLine = groupIndex;
          line.patternLine = patternLine_;
          line.group = static_cast<short>(g);
          line.pattern = static_cast<short>(p);
          line.equivalent = static_cast<short>(t);
          if (form_ == kFormSource) {
            // Formatting takes positions within group and pattern (k, l), whereas the line stores
            // the slot numbers p and t.
            append("    " + dentFormatEquivalent(entry_, g, k, l));
          } else if (int e = equivalent(t); e < 0) {
            // A count of 0 makes the lines already built unreachable for GetLine and for the loop
            // of FormatReference.
            lineCount_ = 0;
            return e;
          }
        }
      }
    }
    // Taken before the end mark is added and without the title: one group, one pattern and two
    // equivalents give 4, with the end mark at index 5.
    lineCount_ = static_cast<int>(lines_.size()) - 1;
    open(DicDisplayLine::End);
    current_ = 0;
    return lineCount_;
  } catch (const std::bad_alloc&) {
    lines_.clear();
    lineCount_ = 0;
    return kErrNoMemory;
  }
}

// Writes first before the first label, later before the others and last after them: two class
// codes with "<", "/" and ">" give "<人/物>". Returns the number of labels.
int CDicEntryLayout::appendCodeLabels(const DicList& list, const char* first, const char* later, const char* last,
                                      int table) {
  int appended = 0, recorded = 0;
  DicDisplayLine& line = lines_[static_cast<std::size_t>(current_)];
  bool stopped = false;
  forEachValue(entry_, list, [&](int v) {
    if (stopped) return;
    // Notes the values by case number for the pattern line that itemPrefix may rewrite. Values are
    // noted before the lookup, so a code without a label takes a row too.
    if (table != kTableGeneral && caseNumber_ < 3 && recorded < 10)
      line.firstCase[recorded++][caseNumber_] = static_cast<short>(v);
    std::string label, code = name(v);
    if (lookupLabel(table, code.c_str(), &label) < 0) {
      // An unknown class is skipped, but in the other tables it ends the list. The result is then
      // 0 and last is not written, though labels already appended stay.
      stopped = table != kTableClasses;
      return;
    }
    append(appended ? later : first);
    append(label);
    ++appended;
  });
  if (stopped) return 0;
  if (appended) append(last);
  return appended;
}

// For a verb of type K5 the source form gives "/V/K5/" and the display form "【動:カ五】". An unset
// part of speech counts as a noun.
std::string CDicEntryLayout::posPart(int reading, int variant, int pos, int type) {
  std::string out, posName = name(pos), typeName = name(type);
  if (posName.empty()) posName = "N";
  if (form_ == kFormSource) {
    if (const char* r = str(reading)) out += ":" + QuoteHeadword(r);
    if (const char* v = str(variant)) out += "|" + QuoteHeadword(v);
    out += "/" + posName + "/";
    if (!typeName.empty() && typeName != "OO") out += typeName + "/";
    return out;
  }
  if (const char* r = str(reading)) out += std::string("(") + r + ")";
  // Adjective types take part in the key. "A" with "OO" finds "【形"; "A" with "A1" finds nothing,
  // so the type label alone gives "【形容詞】".
  std::string joined = posName == "A" || posName == "AD" ? posName + typeName : posName;
  std::string posLabel, typeLabel;
  bool typeKnown = !typeName.empty() && LookupCodeLabel(typeName.c_str(), &typeLabel) >= 0;
  if (LookupCodeLabel(joined.c_str(), &posLabel) >= 0) out += posLabel + (typeKnown ? ":" + typeLabel : "") + "】";
  else if (typeKnown) out += "【" + typeLabel + "】";
  if (const char* v = str(variant)) out += std::string(" [") + v + "]";
  return out;
}

void CDicEntryLayout::groupLine(int g) {
  const DicGroup& gr = entry_->groups[g];
  open(DicDisplayLine::Group);
  lines_.back().group = static_cast<short>(g);
  std::string posName = name(gr.pos);
  if (posName.empty()) posName = "N";
  adjective_ = posName == "A";
  // Under an adjective group "be" starts out hidden; item updates this flag from word to word.
  be_ = !adjective_;
  if (form_ == kFormSource) {
    // A group without a headword of its own shows that of the entry.
    const char* head = str(gr.head) ? str(gr.head) : str(entry_->head);
    append("*" + QuoteHeadword(head ? head : ""));
  }
  append(posPart(gr.reading, gr.variant, gr.pos, gr.type));
  if (form_ == kFormSource) attrSource(gr.pos, gr.features, gr.attr9, gr.attr10, gr.personTense, gr.sex, gr.nounType);
  else attrDisplay(gr.pos, gr.features, gr.attr9, gr.attr10, gr.personTense);
}

// The attribute words as codes, each followed by '/', as group lines read them.
void CDicEntryLayout::attrSource(int pos, const DicList& features, int w1, int w2, int personTense, int sex,
                                 int nounType) {
  auto code = [&](int v) {
    if (const char* n = v > 0 ? dentValueName(v) : nullptr) append(std::string(n) + "/");
  };
  forEachValue(entry_, features, code);
  if (pos == dentNameId(DN_N)) {
    for (int v : {personTense, sex, nounType}) code(v);
    // For a noun the two words are string ids, for an adverb in the branch below they are value
    // ids. The comma is written even without a second string.
    if (const char* unit = str(w1)) append(std::string("UNIT=") + unit + "," + (str(w2) ? str(w2) : ""));
  } else if (pos == dentNameId(DN_D)) {
    for (int v : {w1, w2, personTense}) code(v);
  }
}

// Nouns show feature labels, adjectives class labels in angle brackets, adverbs their values
// separated by commas. Other parts of speech add nothing.
void CDicEntryLayout::attrDisplay(int pos, const DicList& features, int w1, int w2, int personTense) {
  std::string posName = name(pos);
  if (posName == "N" || posName.empty()) {
    appendCodeLabels(features, "", ",", "", kTableFeatures);
  } else if (posName == "A") {
    appendCodeLabels(features, "<", "/", ">", kTableClasses);
  } else if (posName == "D") {
    append(" ");
    bool any = false;
    for (int v : {w1, personTense}) {
      std::string label;
      if (LookupCodeLabel(name(v).c_str(), &label) < 0) continue;
      append((any ? "," : "") + label);
      any = true;
    }
    std::string label;
    if (LookupCodeLabel(name(w2).c_str(), &label) >= 0) {
      // Makes the equivalents of this pattern begin with " not". A value set by the group line
      // does not last, as patternLine clears the flag first.
      negation_ = negation_ || name(w2) == "DNOTNOT";
      append((any ? "," : "") + headword_ + label);
    }
  }
}

void CDicEntryLayout::patternLine(int p, const std::string& groupPos) {
  const DicPattern& pat = entry_->patterns[p];
  // Both flags must be cleared before the case slots and attributes set them, and they stay valid
  // until the pattern's equivalents are done.
  negation_ = firstCaseDropped_ = false;
  forEach(entry_->caseSlots, pat.caseSlots, [&](const DicCaseSlot& s) { caseSlot(s, groupPos); });
  if (groupPos == "V") append(headword_);
  appendCodeLabels(pat.restrictions, "", ",", "", kTableGeneral);
  attrDisplay(pat.pos, pat.features, pat.attr10, pat.attr11, pat.personTense);
}

void CDicEntryLayout::caseSlot(const DicCaseSlot& s, const std::string& groupPos) {
  std::string role = name(s.filler);
  const char* particle = str(s.particle);
  // A subject marked with "が" is left out unless its role is "S". The flag makes itemSuffix leave
  // out the matching part of the English.
  if (s.ordinal == 1 && particle && std::strcmp(particle, "が") == 0 && role != "S") {
    firstCaseDropped_ = true;
    return;
  }
  append(s.optional == 1 ? "(" : " ");
  // A slot without a number keeps the number of the slot before it.
  if (s.ordinal) caseNumber_ = s.ordinal;
  int labels = 0;
  if (s.restrictKind == kDicRestrictFeatures) {
    // Groups of the two particle kinds use the detailed feature labels, all others the broad
    // classes.
    labels = appendCodeLabels(DicList{s.restrict[0], s.restrict[1]}, "", ",", "",
                              isParticlePosName(groupPos) ? kTableFeatures : kTableClasses);
  } else if (s.restrictKind == kDicRestrictWord && str(s.restrict[0])) {
    append(str(s.restrict[0]));  // the restriction word itself
    labels = 1;
  }
  if (particle) {
    std::string gloss;
    if (GlossParticle(&gloss, role.empty() ? 0 : role[0], particle) == 0) {
      append(gloss);
    } else {
      // Something has to stand before a bare particle: "を" without a label reads "～を", with the
      // label "物" it reads "物を".
      if (!labels) append("～");
      append(particle);
    }
  }
  appendCodeLabels(s.restrictions, "", ",", "", kTableGeneral);
  if (s.optional == 1) append(")");
}

// Returns 0 for an equivalent without words, 1 when done, or the negative error of the item that
// failed, after which the remaining words are skipped.
int CDicEntryLayout::equivalent(int t) {
  const DicTranslation& tr = entry_->translations[t];
  if (tr.words.count <= 0) return 0;
  if (negation_) append(" not");
  int previous = -1, result = 1;
  forEach(entry_->words, tr.words, [&](const DicEnglishWord& w) {
    if (result < 0) return;
    int r = item(w, previous);
    if (r < 0) result = r;
    // Lets item see that two neighbouring words belong to the same case.
    previous = w.caseNo;
  });
  return result;
}

bool CDicEntryLayout::hasGeneration(const DicEnglishWord& w, const char* code) const {
  bool found = false;
  forEachValue(entry_, w.generation, [&](int v) { found = found || name(v) == code; });
  return found;
}

int CDicEntryLayout::item(const DicEnglishWord& w, int previous) {
  std::string& text = lines_[static_cast<std::size_t>(current_)].text;
  // Two words in a row for one case are alternatives, so the text from the earlier word on is
  // bracketed: " on" followed by "upon" becomes " (on) upon".
  if (w.caseNo && w.caseNo == previous) {
    insertAt(saved_, "(");
    append(")");
  }
  const char* word = str(w.word);
  if (word) {
    // Skips the suffix as well as the word.
    if (std::strcmp(word, "be") == 0 && !be_) return w.caseNo;
    // In an adjective group "be" is shown only when the word before it was "it" or "there"; in
    // other groups this stays true.
    be_ = !(adjective_ && std::strcmp(word, "it") != 0 && std::strcmp(word, "there") != 0);
  }
  int print = itemPrefix(w);
  if (print < 0) return print;
  if (word && print) {
    append(" ");
    // Taken after the blank, so that a later bracket opens right at the word.
    saved_ = text.size();
    std::string shown;
    // A bar marks an added part: "look|at" is shown as "look(at)".
    for (const char* c = word; *c; ++c) shown += *c == '|' ? '(' : *c;
    if (std::strchr(word, '|')) shown += ')';
    append(shown);
  }
  itemSuffix(w, previous);
  return w.caseNo;
}

// Writes what stands before the word. Returns 1 if the word is still to be printed, 0 if a label
// or passive form has taken its place, or a negative error from the server.
int CDicEntryLayout::itemPrefix(const DicEnglishWord& w) {
  std::string label;
  if (w.an && LookupCodeLabel(name(w.an).c_str(), &label) >= 0) append(label);
  // Index 0 means no detail record; the upper test keeps the index within the array.
  const DicEnglishDetail* d = w.detail > 0 && w.detail < kDicDetailSlots ? &entry_->details[w.detail] : nullptr;
  std::string epos = name(w.pos);
  int print = 1;
  if (epos == "E_N" && d && LookupCodeLabel(name(d->v[6]).c_str(), &label) >= 0) {
    append(label);
  } else if (epos == "E_V") {
    print = passive(w);
    if (print < 0) return print;
  } else if (epos == "E_D") {
    forEachValue(entry_, w.generation, [&](int v) {
      if (print && LookupDegreeLabel(name(v).c_str(), &label) >= 0) {
        append(label);
        // The degree label replaces the adverb itself, and further degree codes are ignored.
        print = 0;
      }
    });
  }
  bool ones = false;
  forEachValue(entry_, w.generation, [&](int v) {
    std::string n = name(v);
    // Accepts "ones" and "ones1" to "ones5", and only the first of them.
    if (ones || n.compare(0, 4, "ones") != 0 || (n.size() != 4 && (n.size() != 5 || n[4] < '1' || n[4] > '5'))) return;
    append(" one's");
    ones = true;
  });
  std::string ofTo;
  forEachValue(entry_, w.generation, [&](int v) {
    if (ofTo.empty() && (name(v) == "of-to" || name(v) == "for-to")) ofTo = name(v);
  });
  if (!ofTo.empty() && patternLine_ >= 0) {
    append(ofTo == "of-to" ? " of～ to…" : " for～ to…");
    // The pattern line becomes: the classes of case 1, "が…するのは", the headword.
    DicDisplayLine& pl = lines_[static_cast<std::size_t>(patternLine_)];
    std::string classes;
    // A zero ends the recorded values. With 人 and 組織 recorded for case 1 the line starts
    // "人,組織が…するのは"; with no known class it starts "～が…するのは".
    for (int i = 0; i < 10 && pl.firstCase[i][1]; ++i) {
      if (LookupSemClassLabel(name(pl.firstCase[i][1]).c_str(), &label) < 0) continue;
      classes += (classes.empty() ? "" : ",") + label;
    }
    pl.text = dentCutLine(((classes.empty() ? "～" : classes) + "が…するのは" + headword_).c_str(), kLineBytes);
  }
  return print;
}

// Returns 1 when the word is not passive and is printed as usual. Otherwise it writes "be" with
// the participle and returns 0, so that item does not print the base form as well.
int CDicEntryLayout::passive(const DicEnglishWord& w) {
  if (!hasGeneration(w, "PAS")) return 1;
  append(" be ");
  const DicEnglishDetail* d = w.detail > 0 && w.detail < kDicDetailSlots ? &entry_->details[w.detail] : nullptr;
  // A participle stored in the entry takes precedence, and the server is asked only without one.
  if (const char* participle = d ? str(d->v[1]) : nullptr) {
    append(participle);
  } else if (const char* word = str(w.word)) {
    // Zero-filled, so the string scan below finds a terminator after the last form as long as the
    // reply keeps to the size passed.
    std::vector<char> forms(kTransferBytes, 0);
    int size = kConjListBytes;
    int n = server_->GetConjList("V", word, &size, forms.data());
    if (n < 0) return n;
    // Forms framed by blanks, NUL-separated: the third is the past participle.
    std::size_t at = 0;
    // For " take ", " took " and " taken " the offset goes from 0 to 7 to 14; dropping the outer
    // blanks of the third form leaves "taken".
    for (int i = 0; i < 2 && at < forms.size(); ++i) at += std::strlen(forms.data() + at) + 1;
    if (n >= 3 && at < forms.size()) {
      std::string form(forms.data() + at, strnlen(forms.data() + at, forms.size() - at));
      if (form.size() >= 2) append(form.substr(1, form.size() - 2));
    }
  }
  append(" ");
  return 0;
}

void CDicEntryLayout::itemSuffix(const DicEnglishWord& w, int previous) {
  // Case 1 was left out of the pattern line, so its mark, labels and forms are left out here too.
  if (w.caseNo == 1 && firstCaseDropped_) return;
  // A " ～" stands in for a case without labels, but only at the first word of that case.
  if (!appendCodeLabels(w.generation, " ", " ", "", kTableGeneral) && w.caseNo && w.caseNo != previous)
    append(" ～");
  const DicEnglishDetail* d = w.detail > 0 && w.detail < kDicDetailSlots ? &entry_->details[w.detail] : nullptr;
  if (!d) return;
  std::string epos = name(w.pos);
  int labelsAppended = 0;
  auto valueLabel = [&](int v) {
    std::string label;
    if (LookupCodeLabel(name(v).c_str(), &label) < 0) return;
    // The counter runs over several calls for one word, so the second label is joined by a comma:
    // " 数えられる,単数形".
    append((labelsAppended++ ? "," : " ") + label);
  };
  auto forms = [&](int first, int count, const char* open) {
    std::string joined;
    // Unset and empty forms are passed over, and without any form no bracket is written.
    for (int i = first; i < first + count; ++i)
      if (const char* f = str(d->v[i]); f && *f) joined += (joined.empty() ? "" : ",") + std::string(f);
    if (!joined.empty()) append(open + joined + "]");
  };
  if (epos == "E_N") {
    forms(0, 1, " [複数形=");
    valueLabel(d->v[3]);
    valueLabel(d->v[4]);
  } else if (epos == "E_V") {
    forms(0, 4, " [");
  } else if (epos == "E_A") {
    valueLabel(d->v[3]);
    valueLabel(d->v[2]);
    forms(0, 2, " [");
  } else if (epos == "E_D") {
    std::string dloc = name(d->v[2]);
    // With this code the position is worded as a phrase, with a comma before the sentence-initial
    // one; otherwise the plain label is used.
    if (hasGeneration(w, "comma")) {
      if (dloc == "sentbeg") append(", 文頭で");
      else if (dloc == "sentend") append(" 文末で");
    } else {
      valueLabel(d->v[2]);
    }
    forms(0, 2, " [");
  }
}

// Writes the first content line, then groups and equivalents, each equivalent followed by the text
// of its pattern. Pattern lines are not written by themselves, so a pattern without equivalents
// does not appear.
void CDicEntryLayout::FormatReference(char* buffer, std::size_t size) const {
  if (!buffer || size == 0) return;
  std::string out;
  const DicDisplayLine* first = GetLine(1);
  // After a failed lookup GetLine refuses index 1, and the message is taken from there directly.
  if (!first && lines_.size() > 1) first = &lines_[1];
  if (first) out += first->text + "\r\n";
  int number = 0;
  for (std::size_t i = 2; i < lines_.size() && lineCount_ > 0; ++i) {
    const DicDisplayLine& l = lines_[i];
    if (l.kind == DicDisplayLine::End) break;
    if (l.text.empty()) continue;
    if (l.kind == DicDisplayLine::Group) {
      out += "\r\n" + l.text + "\r\n";
    } else if (l.kind == DicDisplayLine::Equivalent) {
      // Numbers run on through all groups, and empty lines do not use one up.
      out += "　" + std::to_string(++number) + "." + l.text + "　　";
      if (l.patternLine >= 0 && !lines_[static_cast<std::size_t>(l.patternLine)].text.empty())
        out += lines_[static_cast<std::size_t>(l.patternLine)].text;
      out += "\r\n";
    }
  }
  // Leaves one byte for the terminating NUL, which the copy below includes.
  std::string cut = dentCutLine(out.c_str(), size - 1);
  std::memcpy(buffer, cut.c_str(), cut.size() + 1);
}
