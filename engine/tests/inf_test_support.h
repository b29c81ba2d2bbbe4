// Small helpers of the inflection and connection tests: lattice cells from a
// Shift-JIS text, function-word records by text and code, ready-made nodes.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "engine/inf.h"

namespace inftest {

inline unsigned sjisAt(const std::string& s, size_t i) {
  return static_cast<unsigned char>(s[i]) << 8 | static_cast<unsigned char>(s[i + 1]);
}

// One cell per double-byte character, then an EOS-like cell outside the text.
struct Cells {
  std::vector<LatticeCell> cells;
  explicit Cells(const std::string& text) {
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
      LatticeCell c{};
      c.ch = static_cast<uint16_t>(sjisAt(text, i));
      c.inText = 1;
      cells.push_back(c);
    }
    cells.push_back(LatticeCell{});
  }
  int size() const { return static_cast<int>(cells.size()) - 1; }
  const LatticeCell* first() const { return cells.data(); }
};

inline const FuncWordRec* findRec(const char* text, unsigned code) {
  for (int i = 0; i < morFuncWordCount(); ++i) {
    const FuncWordRec* r = morFuncWordAt(i);
    if (std::strcmp(r->text, text) == 0 && funcCode(r->attr) == code) return r;
  }
  return nullptr;
}

// A function-word node as the lattice makes it: the record's class, packed
// classes, type, and the form bits of the chosen ending (or the fixed form).
inline LatticeNode funcNode(const FuncWordRec* r, uint32_t form, uint16_t cells = 1) {
  LatticeNode n{};
  n.cls = static_cast<uint16_t>(r->cls);
  n.length = cells;
  n.flags = LN_PACKED_CLASSES;
  n.attr = r->attr;
  n.infType = static_cast<int16_t>(r->infType);
  n.formBits = r->formBits ? r->formBits : form;
  morSetConnClass(&n);
  return n;
}

inline LatticeNode wordNode(uint16_t cls, int16_t infType, uint32_t form, uint16_t cells = 2) {
  LatticeNode n{};
  n.cls = cls;
  n.length = cells;
  n.infType = infType;
  n.formBits = form;
  morSetConnClass(&n);
  return n;
}

}  // namespace inftest
