// Temporary names of files written beside their target and renamed into place when
// complete, so that an interrupted write never leaves a half-written file under the name.
#pragma once

#include <string>
#include <string_view>

namespace kestrova {

// The name ".<file name>.<process id>-<ATTEMPT>" in the directory of PATH (the file name is
// shortened to keep the name valid).
std::string temporaryNameFor(std::string_view path, int attempt = 0);

// Removes the temporary files of PATH whose process no longer runs: what an interrupted
// write of PATH left behind.
void removeStaleTemporaries(std::string_view path);

}  // namespace kestrova
