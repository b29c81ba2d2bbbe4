// engcli spec / lookup: the dictionary set as a client puts it into force,
// and a word looked up through it. The system dictionaries come from the
// installation folder's "sys" when they are there. The last spec applied is
// remembered in the user folder so that a later lookup uses it.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/dic.h"
#include "engine/jdc.h"
#include "engine/val.h"
#include "engine/wordnode.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/sjis.h"
#include "shared.h"

namespace {

// Conversion comes first, so the TAB is put into Shift-JIS text. A backslash followed by anything
// but "t" stays as it is, as does one at the end.
std::string fromArg(const char* utf8) {
  const std::string sjis = engcli::toSjis(utf8);
  // "\t" typed in a shell argument stands for a TAB.
  std::string text;
  for (size_t i = 0; i < sjis.size(); ++i) {
    if (sjis[i] == '\\' && i + 1 < sjis.size() && sjis[i + 1] == 't') {
      text += '\t';
      ++i;
    } else {
      text += sjis[i];
    }
  }
  return text;
}

void print(const std::string& sjis) {
  std::string text = plat::toUtf8(sjis);
  std::fwrite(text.data(), 1, text.size(), stdout);
}

// cmdSpec writes this file and cmdLookup reads it. It holds the spec after fromArg, in Shift-JIS
// with real TABs, so it goes to the engine without another conversion.
std::string rememberedPath() { return plat::pathJoin(plat::userDir(), "engcli-spec"); }

// Failure is only a warning, because a spec may name dictionaries of the user's own. With no
// option given, the folder follows WELM_INSTALL.
void openSystem() {
  if (dicOpenSystem(engcli::installFolder(nullptr).c_str()) < 0)
    std::fputs("engcli: no system dictionaries in the installation folder; going on without them\n", stderr);
}

// Searches the kind's run of value definitions for the one whose canonical code is CODE, and
// prefers its Japanese name. A code that is not in the run comes back as its number.
std::string valueText(int code, int kind) {
  const ValueKind& k = kValueKinds[kind];
  for (int i = k.first; i < k.first + k.count && i < kValueCount; ++i)
    if (valCanonical(i) == code) return *kValueDefs[i].jname ? kValueDefs[i].jname : kValueDefs[i].cname;
  return std::to_string(code);
}

// "  POS/TYPE: items | items ...": each sense's first translation, slot
// references as [N].
std::string recordText(RecHandle* h) {
  // One buffer serves all calls; the text is copied into the returned string, so the next record
  // may overwrite it.
  static std::vector<unsigned char> buffer(1 << 16);
  WordNode* n = nullptr;
  if (!recToWordNode(h, buffer.data(), static_cast<int>(buffer.size()), &n) || !n) return "  (undecodable)\n";
  // A negative part of speech marks a category record, which has a single English text and no
  // senses to walk.
  if (n->pos < 0)
    return "  category " + valueText(n->type, 42) + ": " + (n->english ? n->english : "") + "\n";
  std::string out = "  " + valueText(n->pos, VAL_KIND_POS) + "/" + valueText(n->type, VAL_KIND_IT) + ":";
  // Senses are parted by " |" and the translations of a sense by " ;": two senses, the first with
  // two translations, give ": a ; b | c".
  for (int i = 0; i < n->senseCount; ++i) {
    if (i) out += " |";
    for (int t = 0; t < n->senses[i].translationCount; ++t) {
      if (t) out += " ;";
      const WordTranslation& tr = n->senses[i].translations[t];
      for (int w = 0; w < tr.wordCount; ++w) {
        const WordEnglish& e = tr.words[w];
        out += " ";
        // A word without info is a slot reference, so only its case number can be shown.
        if (!e.info) {
          out += '[';
          out += std::to_string(e.caseNo);
          out += ']';
        } else {
          out += e.info->text;
          if (e.info->pos) {
            out += '/';
            out += valueText(e.info->pos, 25);
          }
        }
      }
    }
  }
  return out + "\n";
}

int apply(const std::string& spec) {
  int r = dicApplySpec(spec);
  if (r < 0) std::printf("refused %d\n", r);
  return r;
}

}  // namespace

// The rows in force are listed even after a refusal, to show what the set holds then.
int cmdSpec(int argc, char** argv) {
  if (argc < 1) return 2;
  std::string spec = fromArg(argv[0]);
  openSystem();
  int r = apply(spec);
  for (int i = 0; i < gDicSet.count; ++i) {
    const OpenDicEntry& row = gDicSet.rows[i];
    print(std::to_string(i) + " kind " + std::to_string(row.kind) + " slot " + std::to_string(row.slot) + " " +
          row.shortName + "\n");
  }
  std::printf("registration slot %d\n", gDicSet.registrationSlot);
  // Only an accepted spec is saved, so a refused one leaves the earlier one remembered. The file
  // is readable by its owner alone.
  if (r >= 0 && !plat::writeFileAtomic(rememberedPath(), spec, 0600))
    std::fputs("engcli: the spec cannot be remembered\n", stderr);
  dicCloseAll();
  return r < 0 ? 1 : 0;
}

int cmdLookup(int argc, char** argv) {
  std::string spec;
  int i = 0;
  bool haveSpec = false;
  // An option counts only when a value follows it; a lone "--spec" at the end is looked up as the
  // word.
  while (i + 1 < argc && (std::string(argv[i]) == "--spec" || std::string(argv[i]) == "--install")) {
    if (std::string(argv[i]) == "--install") {
      // openSystem takes no folder, so the option reaches it through the environment.
      setenv("WELM_INSTALL", argv[i + 1], 1);
    } else {
      spec = fromArg(argv[i + 1]);
      haveSpec = true;
    }
    i += 2;
  }
  // A spec given here serves this run only and is not saved. Without one the remembered spec
  // applies, or "S" when none was saved.
  if (!haveSpec) {
    if (auto saved = plat::readFile(rememberedPath())) spec = *saved;
    else spec = "S";
  }
  if (i >= argc) return 2;
  std::string word = fromArg(argv[i]);
  openSystem();
  if (apply(spec) < 0) {
    dicCloseAll();
    return 1;
  }
  // Every prefix hit from every slot; the longest wins, then the earliest
  // dictionary of the list.
  DicPrefixScan scan{};
  // The starting rank is higher than a list index will reach, so the first hit becomes the best.
  int bestLength = 0, bestRank = 1 << 30;
  std::string best;
  int hits = 0;
  // The scan carries the position from one call to the next and must start zeroed; it also tells
  // how many bytes of the word matched.
  while (RecHandle* h = dicLookupLongest(reinterpret_cast<const unsigned char*>(word.data()),
                                         static_cast<int>(word.size()), &scan)) {
    const char* source = dicRecordSource(h);
    int rank = dicListIndex(source);
    std::string head(reinterpret_cast<const char*>(h->bytes + h->bytes[JDC_R_HEAD]));
    print(std::to_string(scan.matched) + " " + head + " " + (source ? source : "?") + " rank " +
          std::to_string(rank) + "\n");
    print(recordText(h));
    ++hits;
    // Hits of 2 bytes at rank 2, 2 bytes at rank 0 and 1 byte at rank 0 leave the second as best:
    // it ties on length and has the lower rank, and the third is shorter. On a full tie the
    // earlier hit stays.
    if (scan.matched > bestLength || (scan.matched == bestLength && rank < bestRank)) {
      bestLength = scan.matched;
      bestRank = rank;
      best = head + " " + (source ? source : "?");
    }
  }
  if (hits) print("best " + best + "\n");
  else std::puts("not found");
  dicCloseAll();
  return 0;
}
