// The EDICT importer: EDICT lines (EUC-JP) to dictionary source entries.
#pragma once
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "dicbuild/english.h"
#include "dicbuild/entry.h"
#include "dicbuild/wordnet.h"

namespace dicbuild {

struct ImportReport {
  long linesRead = 0;       // lines of the file, the header line included
  long entriesRead = 0;     // EDICT entries (lines with glosses)
  long entriesWritten = 0;  // source entries written
  long merged = 0;          // EDICT entries merged into an earlier source entry
  long keysDropped = 0;     // extra keys beyond what a record holds
  std::map<std::string, long> skipped;  // reason -> EDICT entries
  std::string attribution;  // the header line of the file (UTF-8)
  std::string text() const;  // the report as printed
};

// How an EDICT part-of-speech tag maps onto a part of speech and inflection
// type (canonical names). `suffix` (Shift-JIS) is appended to the head word and
// readings (な for na-adjectives, する for suru verbs). Empty pos: not imported.
struct TagMapping {
  std::string pos, infl, suffix;
};
TagMapping mapEdictTag(const std::string& tag, const std::string& headSjis);

struct ImportOptions {
  int maxSenses = 3;        // senses kept per source entry
  int maxTranslations = 3;  // glosses kept per sense
  // Senses of this field ("comp": computing) come before the entry's other
  // senses, so the texts the suite translates get their field's equivalent.
  // "" keeps EDICT's order.
  std::string preferredField = "comp";
};

// One EDICT line: spellings, readings, whether it is marked (P), and its
// senses with their part-of-speech and other tags (all UTF-8).
struct EdictLine {
  std::vector<std::string> heads, readings;
  bool common = false;
  struct Sense {
    std::vector<std::string> pos, misc, glosses;
  };
  std::vector<Sense> senses;
};
// Parses a line (UTF-8, no newline); false for a malformed one.
bool parseEdictLine(const std::string& line, EdictLine& out);

class EdictImporter {
 public:
  // Any of the three may be null: no categories, countability or forms then.
  EdictImporter(const WordNet* wn, const LexfileTable* lex, const EnglishForms* forms, ImportOptions opt = {});
  ~EdictImporter();
  EdictImporter(const EdictImporter&) = delete;
  EdictImporter& operator=(const EdictImporter&) = delete;

  // Adds one EDICT line (EUC-JP bytes, no newline).
  void addLine(const std::string& eucLine);
  // Reads a whole EDICT file; false with `err` when it cannot be read.
  bool addFile(const std::string& path, std::string& err);
  // The entries, (P) entries first, each in the order it was first met.
  std::vector<Entry> finish();
  const ImportReport& report() const { return rep_; }

 private:
  struct Raw;
  void addRaw(const Raw& r);
  // Adds the case frame an expression of a case particle and a verb gives
  // that verb's entry (から成る: $1 consist of $2); false when it gives none.
  bool addParticleFrame(const Raw& r, const std::map<std::string, size_t>& verbs);
  const WordNet* wn_;
  const LexfileTable* lex_;
  const EnglishForms* forms_;
  ImportOptions opt_;
  ImportReport rep_;
  std::vector<std::unique_ptr<Raw>> rawCommon_, rawOther_;
  std::vector<Entry> entries_;
  std::map<std::string, size_t> byKey_;
  // Entries made from (P) lines: the number of such lines merged into each,
  // and whether the entry's first sense is a field sense moved to the front.
  struct CommonEntry {
    int lines = 1;
    bool fieldLead = false;
  };
  std::map<size_t, CommonEntry> commonLines_;
  // Entries whose first sense is a sense of the preferred field.
  std::set<size_t> fieldFirst_;
  // The English of the preferred field: every gloss of its senses anywhere
  // in EDICT and the last word of each, with the number of senses using it.
  std::map<std::string, int> fieldWords_;
  // The lines with a sense of the preferred field: their spellings and the
  // glosses of those senses (cleaned, lower case), and, built when first
  // needed, every part of two characters or more of a spelling (shorter than
  // it) with the lines that spell it.
  struct FieldLine {
    std::vector<std::string> heads, glosses;
  };
  std::vector<FieldLine> fieldLines_;
  std::map<std::string, std::vector<int>> fieldParts_;
  // How many of the field's compounds of `head` (lines spelling it as a part)
  // use `gloss` in a gloss, as whole words.
  int compoundUses(const std::string& head, const std::string& gloss);
};

// The English items of one gloss for a part of speech (canonical name), with
// the case slots they refer to: verbs [slot 1] verb ... [slot 2], adjectives
// [slot 1] be adjective, nouns the noun. False when the gloss gives nothing.
// `objectOptional` makes a transitive verb's を slot optional.
bool glossToSense(const std::string& gloss, const std::string& pos, bool transitive, bool intransitive,
                  const WordNet* wn, const LexfileTable* lex, const EnglishForms* forms, Sense& out,
                  bool objectOptional = false);

// A gloss with parenthesised and bracketed notes and quotation marks removed
// and blanks collapsed.
std::string cleanGloss(const std::string& gloss);

}  // namespace dicbuild
