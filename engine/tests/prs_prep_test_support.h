// Hand-built phrase chains for the phrase preparation tests.
#pragma once
#include <cstring>
#include <deque>
#include <initializer_list>
#include <utility>

#include "engine/prs_prep.h"
#include "engine/trn.h"

// Builds phrase chains for the tests, one new position per add() linked through `right`, and puts
// the matching text into the global input. The deque owns the phrases and keeps their addresses
// while it grows, so links and returned pointers last as long as the builder.
struct ChainBuilder {
  std::deque<PhraseNode> phrases;
  PhraseNode* first = nullptr;
  PhraseNode* last = nullptr;

  // A phrase of `cls` over [start, end) with function words {code, position}.
  PhraseNode* add(int cls, int start, int end, std::initializer_list<std::pair<int, int>> words = {},
                  uint32_t flags = 0, int connForm = 1) {
    PhraseNode& p = phrases.emplace_back();
    std::memset(&p, 0, sizeof p);
    p.cls = static_cast<int16_t>(cls);
    p.start = static_cast<int16_t>(start);
    p.end = static_cast<int16_t>(end);
    p.flags = flags;
    p.connForm = static_cast<uint16_t>(connForm);
    p.headForm = 1;
    for (auto [code, pos] : words) {
      p.funcCodes[p.funcCount] = static_cast<uint16_t>(code);
      p.funcPos[p.funcCount] = static_cast<int16_t>(pos);
      ++p.funcCount;
    }
    if (last) last->right = &p;
    else first = &p;
    last = &p;
    return &p;
  }
  PhraseNode* symbol(int kind, int start, int end) { return add(224, start, end, {}, 0, kind); }
};

// The length counts bytes without the terminator, in the same unit as phrase positions: a Japanese
// character takes two of them.
inline void setSource(const char* text) {
  int n = static_cast<int>(std::strlen(text));
  std::memcpy(gTrnInput.sourceCopy, text, static_cast<size_t>(n));
  gTrnInput.sourceCopy[n] = 0;
  gTrnInput.sourceLength = n;
}
