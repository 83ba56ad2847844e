// Replacing a user's file whole: the new contents go to a temporary file in the same
// directory, which is synced and renamed over the target only when all of it was written.
// Whatever happens, the target is then either the old file or the new one, never a part.
#pragma once

#include <filesystem>
#include <string_view>

namespace kestrova {

// Writes all of BYTES to the open file FD, going on after interrupted writes. False on an
// error.
bool writeAll(int fd, std::string_view bytes);

// Replaces the file PATH by one holding BYTES. An existing file keeps its permissions; a new
// one gets those of any new file (the umask applies). Saving through a symbolic link
// replaces the file it points to and keeps the link. With CREATE_DIRECTORY the missing
// directories of PATH are made first. False when the file could not be replaced (the old
// one is then untouched and no temporary file is left behind).
bool replaceFile(const std::filesystem::path& path, std::string_view bytes,
                 bool createDirectory = false);

}  // namespace kestrova
