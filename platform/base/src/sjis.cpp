// Shift-JIS (code page 932) <-> UTF-8 through glibc iconv.
#include "platform/sjis.h"

#include <cerrno>
#include <iconv.h>

namespace plat {
namespace {

// One converter per thread and direction, reset before every use.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (valid()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

// Length of the well-formed UTF-8 sequence at p (0 when it is not one).
size_t utf8SeqLen(const unsigned char* p, size_t n) {
  if (n == 0) return 0;
  unsigned char c = p[0];
  size_t len;
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) len = 2;
  else if (c >= 0xE0 && c <= 0xEF) len = 3;
  else if (c >= 0xF0 && c <= 0xF4) len = 4;
  else return 0;
  if (n < len) return 0;
  for (size_t i = 1; i < len; ++i)
    if ((p[i] & 0xC0) != 0x80) return 0;
  if (c == 0xE0 && p[1] < 0xA0) return 0;   // overlong
  if (c == 0xED && p[1] > 0x9F) return 0;   // surrogate
  if (c == 0xF0 && p[1] < 0x90) return 0;   // overlong
  if (c == 0xF4 && p[1] > 0x8F) return 0;   // above U+10FFFF
  return len;
}

// Runs the conversion. On a bad sequence: stop, or (replace) emit `repl`
// and skip it: one byte, or a whole well-formed UTF-8 character that the
// target cannot hold.
ConvResult convert(Converter& cv, std::string_view in, std::string& out, bool replace,
                   std::string_view repl, bool inputIsUtf8) {
  out.clear();
  ConvResult res;
  if (!cv.valid()) {
    // Without a converter nothing can be trusted; report the first byte.
    res.ok = in.empty();
    res.badOffset = 0;
    return res;
  }
  iconv(cv.get(), nullptr, nullptr, nullptr, nullptr);
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char buf[1024];
  while (srcLeft > 0) {
    char* dst = buf;
    size_t dstLeft = sizeof buf;
    size_t r = iconv(cv.get(), &src, &srcLeft, &dst, &dstLeft);
    int err = errno;
    out.append(buf, static_cast<size_t>(dst - buf));
    if (r != static_cast<size_t>(-1)) continue;
    if (err == E2BIG) continue;
    // EILSEQ (invalid) or EINVAL (incomplete at the end of the input).
    size_t off = static_cast<size_t>(src - in.data());
    if (res.ok) {
      res.ok = false;
      res.badOffset = off;
    }
    if (!replace) return res;
    size_t skip = 1;
    if (inputIsUtf8) {
      size_t l = utf8SeqLen(reinterpret_cast<const unsigned char*>(src), srcLeft);
      if (l > 0) skip = l;
    }
    out.append(repl);
    src += skip;
    srcLeft -= skip;
    iconv(cv.get(), nullptr, nullptr, nullptr, nullptr);
  }
  // Flush any shift state (none for these encodings, but harmless).
  char* dst = buf;
  size_t dstLeft = sizeof buf;
  iconv(cv.get(), nullptr, nullptr, &dst, &dstLeft);
  out.append(buf, static_cast<size_t>(dst - buf));
  return res;
}

}  // namespace

ConvResult sjisToUtf8(std::string_view sjis, std::string& utf8, bool replace) {
  thread_local Converter cv("UTF-8", "CP932");
  return convert(cv, sjis, utf8, replace, "\xEF\xBF\xBD", false);
}

ConvResult utf8ToSjis(std::string_view utf8, std::string& sjis, bool replace) {
  thread_local Converter cv("CP932", "UTF-8");
  return convert(cv, utf8, sjis, replace, "?", true);
}

bool isUtf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  for (size_t at = 0, n = text.size(); at < n;) {
    size_t l = utf8SeqLen(p + at, n - at);
    if (l == 0) return false;
    at += l;
  }
  return true;
}

std::string toUtf8(std::string_view sjis) {
  std::string out;
  sjisToUtf8(sjis, out, true);
  return out;
}

std::string toSjis(std::string_view utf8) {
  std::string out;
  utf8ToSjis(utf8, out, true);
  return out;
}

}  // namespace plat
