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

}  // namespace dicbuild
