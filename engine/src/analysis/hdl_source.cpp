// The source text as the analysis reads it: the service layer's source text
// when the layer has registered it, else the copy input preparation keeps of
// the current text.
#include <cstring>

#include "engine/hdl.h"
#include "engine/trn.h"

namespace {
const char* gSourceText = nullptr;
const int* gSourceLength = nullptr;
}  // namespace

void hdlSetSourceBuffer(const char* text, const int* length) {
  gSourceText = text && length ? text : nullptr;
  gSourceLength = text && length ? length : nullptr;
}

const char* hdlSourceText(int position, int length) {
  static char buffer[80];
  buffer[0] = 0;
  const char* text = gSourceText ? gSourceText : gTrnInput.sourceCopy;
  int size = gSourceText ? *gSourceLength : gTrnInput.sourceLength;
  if (position < 0 || position >= size || length <= 0) return buffer;
  int n = length < 79 ? length : 79;
  if (n > size - position) n = size - position;
  std::memcpy(buffer, text + position, static_cast<size_t>(n));
  buffer[n] = 0;
  return buffer;
}
