// Writing a file whole: the bytes go to a temporary file in the same directory, which is
// synced and renamed over the target, so the target is either the old file or the new one,
// never a part of it.
#pragma once

#include <string_view>

namespace kestrova {

// Replaces (or creates) the file PATH by one holding BYTES. A symbolic link is followed and
// the file it names is replaced; an existing file keeps its permissions, a new one gets
// those of any new file. True when all of it was written; otherwise PATH is as it was and
// no temporary file is left.
bool replaceFile(std::string_view path, std::string_view bytes);

}  // namespace kestrova
