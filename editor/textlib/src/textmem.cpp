#include "textlib/textmem.h"

#include <cstdlib>

namespace textlib {
namespace {

struct MemState {
  long failAt = 0;
  long requests = 0;
  TextWarningHook hook = nullptr;
  void* hookData = nullptr;
};

MemState& State() {
  static MemState s;
  return s;
}

bool Refuse() {
  MemState& s = State();
  ++s.requests;
  return s.failAt != 0 && s.requests == s.failAt;
}

}  // namespace

void* TextAlloc(std::size_t bytes) { return TextRealloc(nullptr, bytes); }

void* TextRealloc(void* p, std::size_t bytes) {
  if (Refuse()) return nullptr;
  return std::realloc(p, bytes ? bytes : 1);
}

void TextFree(void* p) { std::free(p); }

void SetTextAllocFailure(long n) {
  State().failAt = n;
  State().requests = 0;
}

long TextAllocRequests() { return State().requests; }

void SetTextWarningHook(TextWarningHook hook, void* data) {
  State().hook = hook;
  State().hookData = data;
}

void TextWarning(int stringId) {
  if (State().hook) State().hook(State().hookData, stringId);
}

}  // namespace textlib
