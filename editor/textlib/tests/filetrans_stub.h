// A stand-in for the server behind the file translator: every double-byte
// character becomes "ww", so byte positions and the range marks on them
// stay where they were; the English is wrapped as "EN(...)" after them.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "common/range_marks.h"
#include "textlib/filetrans.h"
#include "textlib/sjis.h"

namespace textlib_test {

struct StubTranslator {
  std::string failOn;  // a sentence holding this fails
  int calls = 0, infos = 0, progressCalls = 0;
  bool record = false;  // keep the sentences sent
  std::vector<std::string> sent;

  static int Translate(void* context, int, const char* sentence, long* room, char* english, std::uint8_t*) {
    auto* self = static_cast<StubTranslator*>(context);
    ++self->calls;
    if (self->record) self->sent.emplace_back(sentence);
    if (!self->failOn.empty() && std::strstr(sentence, self->failOn.c_str())) return -4000;
    std::string out = "EN(";
    for (const char* p = sentence; *p; ++p) {
      if (textlib::IsSjisLeadByte(static_cast<unsigned char>(*p)) && p[1]) {
        out += "ww";
        ++p;
      } else {
        out += *p;
      }
    }
    out += ")";
    if (static_cast<long>(out.size()) >= *room) return -1002;
    std::memcpy(english, out.c_str(), out.size() + 1);
    *room = static_cast<long>(out.size()) + 1;
    return 0;
  }
  // The marks stay on the same bytes, three later for "EN(".
  static int Info(void* context, long*, std::uint8_t*, std::uint8_t* marks) {
    ++static_cast<StubTranslator*>(context)->infos;
    common::RangeMarks m = common::decodeRangeMarks(marks, common::kRangeMarksBytes);
    for (int k = 0; k < m.count; ++k) {
      m.marks[static_cast<std::size_t>(k)].start = static_cast<std::int16_t>(m.marks[static_cast<std::size_t>(k)].start + 3);
      m.marks[static_cast<std::size_t>(k)].end = static_cast<std::int16_t>(m.marks[static_cast<std::size_t>(k)].end + 3);
    }
    common::encodeRangeMarks(m, marks, common::kRangeMarksBytes);
    return 0;
  }
  textlib::FileTranslateSetup Setup() {
    textlib::FileTranslateSetup s;
    s.callbacks = {&Translate, &Info, this};
    return s;
  }
};

}  // namespace textlib_test
