// Files written whole: into a temporary name beside the target, then renamed,
// so a failed build leaves the previous file in place.
#pragma once
#include <string>
#include <vector>

namespace dicbuild {

// Writes `data` to PATH.tmp.PID and renames it to PATH. False with `err`.
bool writeFileAtomic(const std::string& path, const std::string& data, std::string& err);

// Several files that must change together: each is written to its temporary
// name first, and only when all are written are they renamed.
bool writeFilesAtomic(const std::vector<std::pair<std::string, std::string>>& files, std::string& err);

// Files a build writes under their own temporary names (BASE.part.EXT):
// commit() renames each to its final name, and whatever is not committed is
// removed when the set goes away.
struct StagedFiles {
  std::vector<std::pair<std::string, std::string>> files;  // part -> final
  StagedFiles() = default;
  StagedFiles(const StagedFiles&) = delete;
  StagedFiles& operator=(const StagedFiles&) = delete;
  ~StagedFiles();
  // False with `err` at the first file that cannot be renamed.
  bool commit(std::string& err);
};

}  // namespace dicbuild
