// Random input for the fuzz tests: bytes biased towards what the readers
// care about, from a fixed seed (TEXTLIB_FUZZ_SEED picks another).
#pragma once
#include <cstdlib>
#include <random>
#include <string>

namespace textlib_test {

// Random bytes biased towards the characters the readers care about.
inline std::string RandomText(std::mt19937& rng, std::size_t maxLen) {
  static const char* const kPieces[] = {
      "<", ">", "</", "<!--", "-->", "\"", "&amp;", "&#", "\\[", "\\]", "\\{", "\\}", "\\|", "\\[</A>\\]",
      "<a href=\"x\">", "</a>", "<img src=y>", "<p>", "<title>", "</title>", "<script>", "<meta charset=x>",
      "\n", "\r\n", "\r", "\t", " ", "　", "。", "．", ".", "!", "?", ":", "1.", "(株)", "－－－", "-----",
      "Jan.", "approx.", "Dr. ", "漢字", "かな", "カナ", "ｶﾞ", "\x1b$B", "\x1b(B", "\x88", "\x9f", "\xa4",
      "=", "=\r\n", "=4", "=?iso-2022-jp?B?", "--b", "Content-Type: ", "multipart/mixed; boundary=b",
      "text/enriched", "<param>", "<nofill>", "%define sepaword%", "|", ",", "English words here ",
  };
  std::uniform_int_distribution<std::size_t> len(0, maxLen);
  std::uniform_int_distribution<int> pick(0, static_cast<int>(std::size(kPieces)) + 40);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string s;
  const std::size_t n = len(rng);
  while (s.size() < n) {
    int k = pick(rng);
    if (k < static_cast<int>(std::size(kPieces))) s += kPieces[k];
    else s += static_cast<char>(byte(rng));
  }
  return s;
}

// TEXTLIB_FUZZ_SEED picks another fixed sequence for a longer hunt.
inline unsigned Seed() {
  const char* s = std::getenv("TEXTLIB_FUZZ_SEED");
  return s ? static_cast<unsigned>(std::strtoul(s, nullptr, 10)) : 20261221u;
}

}  // namespace textlib_test
