// Entries built from entry text lines, and a server double that answers
// with their images.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "common/error_codes.h"
#include "dent_fixture.h"
#include "dict_entry/dict_server.h"

namespace denttest {

// Reads lines into e: '*' commits a group, '+' a pattern after the group's
// last, '=' an equivalent after the last pattern's last. Fails the test on
// a line the model refuses.
inline void readLines(DicEntry* e, const std::vector<std::string>& lines) {
  // Parsing keeps state between lines, so what an earlier entry left must be cleared first.
  dentResetParseState();
  int g = -1;
  for (const std::string& line : lines) {
    std::size_t at = line.find_first_not_of(' ');
    char kind = at == std::string::npos ? 0 : line[at];
    // A line below a group is parsed with that group's `pos`; before the first group it is 0. The
    // first line must be a '*' line, since `g` indexes the groups from then on.
    int pos = g >= 0 ? e->groups[g].pos : 0;
    int r = dentParseLine(e, line.c_str(), pos);
    // The return value only tells the kind of line, so errors are asked for separately. A failed
    // ASSERT leaves this function but not its caller.
    ASSERT_EQ(dentLastError(), 0) << line;
    if (kind == '*') {
      ASSERT_EQ(r, kDentLineGroup) << line;
      g = dentCommitGroup(e);
      ASSERT_GE(g, 0);
    } else if (kind == '+') {
      ASSERT_EQ(r, kDentLinePattern) << line;
      // 1000 lies past the end of the list, so the pattern is added last.
      ASSERT_GE(dentCommitPattern(e, g, 1000), 0) << line;
    } else {
      ASSERT_EQ(r, kDentLineEquivalent) << line;
      int last = e->groups[g].patterns.count - 1;
      ASSERT_GE(dentCommitEquivalent(e, g, last, 1000), 0) << line << " error " << dentLastError();
    }
  }
}

// Gives an image of exactly kDicEntryImageSize bytes, the size FakeServer's look-ups report.
inline std::vector<uint8_t> imageOf(const std::vector<std::string>& lines) {
  EntryPtr e = newEntry();
  readLines(e.get(), lines);
  std::vector<uint8_t> image(common::kDicEntryImageSize);
  common::dicEntryToImage(*e, image.data());
  return image;
}

class FakeServer : public DictServer {
 public:
  std::map<std::string, std::vector<uint8_t>> entries;
  // The last head asked for, set even when the look-up then fails.
  std::string asked;
  // A negative value makes GetConjList fail with that code; 5 is the number of forms it writes.
  int conjResult = 5;
  int conjCalls = 0;

  int GetDictCode(int*, char*) override { return common::kErrOperationFailed; }
  int ReferDict(const char* head, int* len, uint8_t* image) override { return get(head, len, image); }
  int GetDict(const char* head, int* len, uint8_t* image) override { return get(head, len, image); }
  int SetDict(const char*, const uint8_t*, int) override { return common::kErrOperationFailed; }
  // Writes each form between spaces and closed by a NUL, then one more NUL to end the list. The
  // endings are simply attached: "walk" gives walk, walked, walkn, walking and walks, 43 bytes in
  // all.
  int GetConjList(const char*, const char* word, int* len, char* buffer) override {
    ++conjCalls;
    if (conjResult < 0) return conjResult;
    std::string w = word, forms;
    for (const std::string& f : {w, w + "ed", w + "n", w + "ing", w + "s"}) forms += " " + f + " " + '\0';
    forms += '\0';
    if (static_cast<int>(forms.size()) > *len) return common::kErrBufferTooSmall;
    std::memcpy(buffer, forms.data(), forms.size());
    return conjResult;
  }

 private:
  // `len` brings the buffer's size in and takes the image's size out. Size is checked before the
  // head is looked up, so a short buffer hides a missing entry.
  int get(const char* head, int* len, uint8_t* image) {
    asked = head;
    if (*len < common::kDicEntryImageSize) return common::kErrBufferTooSmall;
    auto it = entries.find(head);
    if (it == entries.end()) return common::kErrEntryNotFound;
    std::memcpy(image, it->second.data(), it->second.size());
    *len = common::kDicEntryImageSize;
    return 0;
  }
};

}  // namespace denttest
