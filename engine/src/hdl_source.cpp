// The source text as the analysis reads it: the unaltered copy that input
// preparation keeps of the current text.
#include <cstring>

#include "engine/hdl.h"
#include "engine/trn.h"

const char* hdlSourceText(int position, int length) {
  static char buffer[80];
  buffer[0] = 0;
  if (position < 0 || position >= gTrnInput.sourceLength || length <= 0) return buffer;
  int n = length < 79 ? length : 79;
  if (n > gTrnInput.sourceLength - position) n = gTrnInput.sourceLength - position;
  std::memcpy(buffer, gTrnInput.sourceCopy + position, static_cast<size_t>(n));
  buffer[n] = 0;
  return buffer;
}
