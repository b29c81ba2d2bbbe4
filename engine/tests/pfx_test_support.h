// A system dictionary with a prefix index beside it, and the prefix scans
// that must answer alike with and without the index.
#pragma once
#include <string>
#include <vector>

#include "test_support.h"

// Keys that lean on every path of a scan: keys that are prefixes of one
// another, a key with many records, one-hiragana keys of other words,
// full-width keys that ASCII text reaches through the retry, and keys that
// share only their lead byte.
inline const std::vector<std::pair<std::string, std::vector<std::string>>>& pfxFixtureWords() {
  static const std::vector<std::pair<std::string, std::vector<std::string>>> words = {
      {"漢", {}},         {"漢字", {}},      {"漢字語", {}},  {"漢和", {}},       {"字", {}},
      {"字引", {}},       {"か", {}},        {"かな", {}},    {"かなり", {}},     {"着る", {"き"}},
      {"出る", {"で"}},   {"で", {}},        {"ＡＢＣ", {}},  {"ＡＢ", {}},       {"Ａ", {}},
      {"ＡＢ－１", {}},   {"AB", {}},        {"ファイル", {}}, {"ファイル名", {"ファイルめい"}},
      {"保存", {}},       {"保存先", {}},    {"する", {}},    {"する", {}},       {"する", {}},
      {"す", {}},         {"ー", {}},        {"ｱｲ", {}},      {"x", {}},          {"１２", {}}};
  return words;
}

// Pieces that texts for the scans are made of.
inline const std::vector<std::string>& pfxFixturePieces() {
  static const std::vector<std::string> pieces = {"漢", "字", "語", "和", "引", "か", "な", "り", "き", "で",
                                                  "A",  "B",  "C",  "-",  "1",  "Ａ", "Ｂ", "ファ", "イル", "名",
                                                  "保", "存", "先", "す", "る", "ー", "ｱ",  "ｲ",    "x",  " "};
  return pieces;
}

// Writes the fixture as a system dictionary at base (.jdc, .idx); with
// extra, one more word.
inline bool writePfxFixture(const std::string& base, const std::string& extra = "") {
  DicContext c;
  if (!jdcOpen(&c, base.c_str(), "w", -1, JDC_KIND_SYSTEM, 0)) return false;
  bool ok = true;
  for (const auto& [head, keys] : pfxFixtureWords()) ok = ok && appendRecord(&c, head, keys) > 0;
  if (!extra.empty()) ok = ok && appendRecord(&c, extra) > 0;
  return jdcClose(&c) == 0 && ok;
}

// Every hit of a prefix scan of the text: matched length, record offset and
// head word, then how far the scan read.
inline std::string pfxScanOf(DicContext* c, const std::string& t) {
  std::string out;
  JdcPrefixScan scan{};
  const auto* text = reinterpret_cast<const unsigned char*>(t.data());
  const int length = static_cast<int>(t.size());
  while (RecHandle* h = jdcLookupLongest(c, text, length, &scan)) {
    out += std::to_string(scan.matched) + "@" + std::to_string(h->offset) + ":" +
           reinterpret_cast<const char*>(h->bytes + h->bytes[JDC_R_HEAD]) + " ";
    recSetCursor(h->bytes);
    recFree(h);
  }
  return out;
}

// The scans of every position of every text.
inline std::vector<std::string> pfxScansOf(DicContext* c, const std::vector<std::string>& texts) {
  std::vector<std::string> out;
  for (const std::string& t : texts)
    for (size_t at = 0; at < t.size(); ++at) out.push_back(pfxScanOf(c, t.substr(at)));
  return out;
}
