/*
 * Converts text between UTF-8, CP932 and EUC-JP. The public converters only name the two encodings
 * and share one iconv loop, which returns false and leaves an empty result on failure. u8 builds
 * on sjisToUtf8 but yields text even then.
 */
#include "dicbuild/textconv.h"

#include <iconv.h>

#include <cerrno>

namespace dicbuild {
namespace {

bool convert(const char* to, const char* from, std::string_view in, std::string& out) {
  out.clear();
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  out.resize(in.size() * 2 + 16);
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  size_t used = 0;
  bool ok = true;
  while (srcLeft > 0) {
    // Recomputed on each pass, because a resize may move the buffer.
    char* dst = out.data() + used;
    size_t dstLeft = out.size() - used;
    size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    used = out.size() - dstLeft;
    if (r == static_cast<size_t>(-1)) {
      // Output so far is kept and src already stands past the converted input, so the loop resumes
      // there.
      if (errno == E2BIG) {
        out.resize(out.size() * 2);
        continue;
      }
      ok = false;
      break;
    }
  }
  iconv_close(cd);
  out.resize(ok ? used : 0);
  return ok;
}

}  // namespace

bool utf8ToSjis(std::string_view in, std::string& out) { return convert("CP932", "UTF-8", in, out); }
bool sjisToUtf8(std::string_view in, std::string& out) { return convert("UTF-8", "CP932", in, out); }
bool eucjpToSjis(std::string_view in, std::string& out) { return convert("CP932", "EUC-JP", in, out); }
bool eucjpToUtf8(std::string_view in, std::string& out) { return convert("UTF-8", "EUC-JP", in, out); }
bool utf8ToEucjp(std::string_view in, std::string& out) { return convert("EUC-JP", "UTF-8", in, out); }

std::string u8(std::string_view sjis) {
  std::string out;
  if (sjisToUtf8(sjis, out)) return out;
  std::string ascii;
  for (unsigned char c : sjis) ascii += c < 0x80 ? static_cast<char>(c) : '?';
  return ascii;
}

}  // namespace dicbuild
