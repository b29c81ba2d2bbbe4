/*
 * Turns arguments into the engine's Shift-JIS, settles the installation folder and readies the
 * dictionaries for a command. A command passes the result of installFolder to openDictionaries
 * before it analyses text.
 */
#include "shared.h"

#include <cstdio>
#include <cstdlib>

#include "engine/dic.h"
#include "engine/mor_dic.h"
#include "engine/mor_lattice.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/sjis.h"

namespace engcli {

std::string toSjis(const std::string& utf8, const char* where) {
  // Text that is not UTF-8 is taken as Shift-JIS already.
  if (!plat::isUtf8(utf8)) return utf8;
  std::string sjis;
  if (!plat::utf8ToSjis(utf8, sjis, true).ok)
    std::fprintf(stderr, "engcli: %s: a character with no Shift-JIS form was replaced by \"?\"\n",
                 where ? where : "argument");
  return sjis;
}

std::string installFolder(const char* option) {
  // An empty option or variable counts as not given.
  if (option && *option) return option;
  if (const char* env = std::getenv("WELM_INSTALL"); env && *env) return env;
  const std::string self = plat::installDir();
  const std::string beside = self + "/../install";
  // One known file decides whether the neighbouring folder is an installation.
  if (plat::fileExists(beside + "/sys/jesys.jdc")) return beside;
  return self;
}

bool openDictionaries(const char* command, const std::string& folder, const std::string& spec) {
  if (dicOpenSystem(folder.c_str()) < 0) {
    std::fprintf(stderr, "%s: no system dictionaries in %s/sys\n", command, folder.c_str());
    return false;
  }
  if (int r = dicApplySpec(spec); r < 0) {
    std::fprintf(stderr, "%s: the dictionary spec was refused (%d)\n", command, r);
    return false;
  }
  // The hooks come last, so the morphology is switched to the dictionaries only once they are open
  // and the spec is in force.
  morSetDicHooks(morDictionaryHooks());
  return true;
}

}  // namespace engcli
