// Helpers of the text model's tests: recorded memory warnings, injected
// allocation failures and lines built from Shift-JIS text.
#pragma once
#include <string>
#include <vector>

#include "textlib/linestring.h"
#include "textlib/textmem.h"

namespace textlib_test {

// Records the warnings given while it lives.
class WarningLog {
 public:
  WarningLog() { textlib::SetTextWarningHook(&WarningLog::Record, this); }
  ~WarningLog() { textlib::SetTextWarningHook(nullptr, nullptr); }
  std::vector<int> ids;

 private:
  static void Record(void* self, int id) { static_cast<WarningLog*>(self)->ids.push_back(id); }
};

// Fails the n-th allocation while it lives.
class FailAllocation {
 public:
  explicit FailAllocation(long n) { textlib::SetTextAllocFailure(n); }
  ~FailAllocation() { textlib::SetTextAllocFailure(0); }
};

// Allocation requests that fn makes.
template <class Fn>
long CountAllocations(Fn fn) {
  textlib::SetTextAllocFailure(0);
  fn();
  return textlib::TextAllocRequests();
}

// Codes, attributes and user words of a line, for comparisons.
struct LineImage {
  std::uint16_t head = 0;
  std::vector<std::uint16_t> codes, attrs, users;
  bool operator==(const LineImage&) const = default;
};

inline LineImage Image(const textlib::LineString& l) {
  LineImage im;
  im.head = l.Head();
  for (int i = 1; i <= l.Length(); ++i) {
    im.codes.push_back(l.Code(i));
    im.attrs.push_back(l.Attrs() ? l.Attrs()[i] : 0xFFFF);
    im.users.push_back(l.Users() ? l.Users()[i] : 0xFFFF);
  }
  return im;
}

inline std::string Sjis(textlib::LineString& l) { return l.ToSjis(); }

}  // namespace textlib_test
