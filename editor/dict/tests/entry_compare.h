// Two entries compared by what they say, not by where their records lie:
// strings by text, lists by their values in order.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "common/dic_entry.h"
#include "dict_entry/dent.h"

namespace denttest {

using EntryPtr = std::unique_ptr<DicEntry, void (*)(DicEntry*)>;
// The deleter is a function pointer, so it has to be passed here; the entry is released with
// udFreeEntry when the pointer goes out of scope.
inline EntryPtr newEntry() { return EntryPtr(udNewEntry(), udFreeEntry); }

// The walk in of() goes from groups to patterns, then to each pattern's case slots and
// equivalents, adding lines to out. String ids are turned into text and lists into their values,
// so two entries whose tables were filled in a different order still give the same lines.
struct EntryFacts {
  bool dropUnkept = false;  // leave out what SetDict does not keep
  std::vector<std::string> out;

  // A null string prints as - and an empty one as '', so the two stay distinct.
  std::string s(const DicEntry& e, int id) {
    const char* t = common::dicEntryString(e, id);
    return t ? std::string("'") + t + "'" : "-";
  }
  // The brackets keep neighbouring lists apart: [5,][] and [][5,] differ.
  void list(const DicEntry& e, const common::DicList& l, std::string& line) {
    line += "[";
    common::forEachValue(&e, l, [&](int v) { line += std::to_string(v) + ","; });
    line += "]";
  }
  // For a noun, w1 and w2 are string ids and must be compared by text, since equal entries may
  // number their strings differently. For other parts of speech they are plain numbers.
  void attrs(const DicEntry& e, int pos, const common::DicList& f, int w1, int w2, int pt, int sex, int nt,
             std::string& line) {
    list(e, f, line);
    bool noun = pos == dentNameId(DN_N);
    if (noun && !dropUnkept) line += " unit " + s(e, w1) + s(e, w2);
    if (!noun) line += " " + std::to_string(w1) + "/" + std::to_string(w2);
    line += " " + std::to_string(pt) + "/" + std::to_string(sex) + "/" + std::to_string(nt);
  }
  void of(const DicEntry& e) {
    out.push_back("head " + s(e, e.head) + " groups " + std::to_string(e.groupCount));
    for (int g = 0; g < e.groupCount; ++g) {
      const common::DicGroup& gr = e.groups[g];
      std::string line = "group " + s(e, gr.head) + s(e, gr.reading) + s(e, gr.variant) + " " +
                         std::to_string(gr.pos) + "/" + std::to_string(gr.type) + " ";
      attrs(e, gr.pos, gr.features, gr.attr9, gr.attr10, gr.personTense, gr.sex, gr.nounType, line);
      out.push_back(line);
      common::forEach(e.patterns, gr.patterns, [&](const common::DicPattern& p) {
        std::string pl = " pattern " + std::to_string(p.pos) + " ";
        list(e, p.restrictions, pl);
        attrs(e, p.pos, p.features, p.attr10, p.attr11, p.personTense, p.sex, p.nounType, pl);
        out.push_back(pl);
        common::forEach(e.caseSlots, p.caseSlots, [&](const common::DicCaseSlot& c) {
          std::string cl = "  slot " + std::to_string(c.ordinal) + " " + std::to_string(c.filler) + " " +
                           s(e, c.particle) + " opt" + std::to_string(c.optional) + " ";
          list(e, c.restrictions, cl);
          // The restriction kind decides how restrict is read: as the two fields of a list, or as
          // a string id in its first element.
          if (c.restrictKind == common::kDicRestrictFeatures) list(e, common::DicList{c.restrict[0], c.restrict[1]}, cl);
          if (c.restrictKind == common::kDicRestrictWord && !dropUnkept) cl += " word " + s(e, c.restrict[0]);
          out.push_back(cl);
        });
        common::forEach(e.translations, p.translations, [&](const common::DicTranslation& t) {
          // This line marks where an equivalent begins, so one equivalent of two words differs
          // from two of one word each.
          out.push_back("  equivalent");
          common::forEach(e.words, t.words, [&](const common::DicEnglishWord& w) {
            std::string wl = "   word " + s(e, w.word) + " " + std::to_string(w.caseNo) + " " +
                             std::to_string(w.pos) + " @" + std::to_string(w.inflects) + " an" +
                             std::to_string(w.an) + " x" + std::to_string(w.extra) + " ";
            if (!dropUnkept) wl += "^" + std::to_string(w.caret) + " ";
            list(e, w.generation, wl);
            // Zero means no detail record, and the upper bound keeps the index inside the table.
            if (w.detail > 0 && w.detail < common::kDicDetailSlots) {
              const common::DicEnglishDetail& d = e.details[w.detail];
              // The leading values of a detail are string ids and the rest numbers. For DN_E_N,
              // v[0] to v[2] print as text and v[3] to v[6] as numbers.
              int strings = w.pos == dentNameId(DN_E_N) ? 3 : w.pos == dentNameId(DN_E_V) ? 4 : 2;
              std::string dl;
              bool any = false;
              for (int i = 0; i < 7; ++i) {
                any = any || d.v[i];
                dl += i < strings ? s(e, d.v[i]) : " " + std::to_string(d.v[i]);
              }
              if (any) wl += " detail " + dl;  // an empty record says nothing
            }
            out.push_back(wl);
          });
        });
      });
    }
  }
};

// The entries' facts, one a line, for EXPECT_EQ to show where they differ.
inline std::string facts(const DicEntry& e, bool dropUnkept = false) {
  EntryFacts f;
  // Both sides of a comparison need the same flag, or the omitted fields show up as differences.
  f.dropUnkept = dropUnkept;
  f.of(e);
  std::string all;
  for (const std::string& l : f.out) all += l + "\n";
  return all;
}

}  // namespace denttest
