// A scratch folder and a dictionary being written in it, with the records
// read back through the engine's reader (recOpen, recToWordNode) and shown as
// text for comparison.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "dicbuild/record.h"
#include "engine/jdc.h"
#include "engine/val.h"
#include "engine/wordnode.h"
#include "test_util.h"

namespace dicbuild::test {

struct ScratchDir {
  std::string path;
  ScratchDir() {
    char tmpl[] = "/tmp/dicbuild-dic-XXXXXX";
    path = mkdtemp(tmpl);
  }
  ~ScratchDir() { std::system(("rm -rf '" + path + "'").c_str()); }
  std::string file(const std::string& name) const { return path + "/" + name; }
};

// The canonical name of a vocabulary code of kind `kind` (valCanonical codes,
// as WordNode holds them).
inline std::string codeText(int kind, int code) {
  const ValueKind& k = kValueKinds[kind];
  for (int i = k.first; i < k.first + k.count; ++i)
    if (valCanonical(i) == code) return *kValueDefs[i].jname ? kValueDefs[i].jname : kValueDefs[i].cname;
  return "?" + std::to_string(code);
}
inline int codeOf(int kind, const char* name) { return valCanonical(globalValueId(kind, name)); }

inline std::string listText(int kind, const short* codes, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += (i ? "," : "") + codeText(kind, codes[i]);
  return s;
}

// "[1] read/英動詞 [2]": slot references as [N], words as TEXT/EPOS[/COUNT].
inline std::string wordsText(const WordTranslation& t) {
  std::string s;
  for (int i = 0; i < t.wordCount; ++i) {
    const WordEnglish& w = t.words[i];
    s += i ? " " : "";
    if (!w.info) {
      s += "[" + std::to_string(w.caseNo) + "]";
      continue;
    }
    s += w.info->text;
    if (w.info->pos) s += "/" + codeText(25, w.info->pos);
    if (w.info->countability) s += "/" + codeText(30, w.info->countability);
  }
  return s;
}

// "が:名詞:人間 に?:名詞:場所": particle, optional mark, filler POS, features.
inline std::string slotsText(const WordSense& s) {
  std::string out;
  for (int i = 0; i < s.caseSlotCount; ++i) {
    const WordCaseSlot& c = s.caseSlots[i];
    out += (i ? " " : "") + listText(19, c.particles, c.particleCount) + (c.optional ? "?" : "");
    out += ":" + (c.fillerPos ? codeText(4, c.fillerPos) : std::string());
    if (c.featureCount) out += ":" + listText(9, c.features, c.featureCount);
  }
  return out;
}

class DictionaryFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx = std::make_unique<DicContext>();
    ASSERT_NE(jdcOpen(ctx.get(), dir.file("d").c_str(), "w", 3, JDC_KIND_SYSTEM, 0), nullptr);
  }
  void TearDown() override { jdcClose(ctx.get()); }
  // Appends the entry's record; its handle, or NULL when it cannot be written.
  RecHandle* store(const Entry& e, std::string* err = nullptr) {
    std::vector<unsigned char> rec;
    std::string why;
    if (!encodeRecord(ctx.get(), e, rec, why)) {
      if (err) *err = why;
      return nullptr;
    }
    int offset = -1;
    if (jdcAppend(ctx.get(), rec.data(), static_cast<int>(rec.size()), &offset) != 0) return nullptr;
    recResetAll();
    return recOpen(ctx.get(), offset, 1);
  }
  WordNode* decode(RecHandle* h) {
    WordNode* node = nullptr;
    EXPECT_NE(recToWordNode(h, buffer.data(), static_cast<int>(buffer.size()), &node), nullptr);
    return node;
  }
  static std::string str(const RecHandle* h, int field) {
    return h->bytes[field] ? std::string(reinterpret_cast<const char*>(h->bytes + h->bytes[field])) : std::string();
  }
  ScratchDir dir;
  std::unique_ptr<DicContext> ctx;
  std::vector<unsigned char> buffer = std::vector<unsigned char>(65536);
};

}  // namespace dicbuild::test
