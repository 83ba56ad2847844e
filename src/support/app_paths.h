// Where the application keeps its settings and its trace file, and where it finds the
// files it ships with (help pages, examples).
#pragma once

#include <filesystem>
#include <functional>

namespace kestrova {

// Looks up an environment variable; null when it is not set.
using EnvironmentLookup = std::function<const char*(const char*)>;

// The process environment.
const char* processEnvironment(const char* name);

// The INI file: $KESTROVA_INI when set, else $XDG_CONFIG_HOME/kestrova/kestrova.ini
// (default ~/.config/kestrova/kestrova.ini). Empty when no location can be found.
std::filesystem::path applicationIniPath(const EnvironmentLookup& environment = processEnvironment);

// The trace file boot_crash_trace.txt in $XDG_STATE_HOME/kestrova/ (default
// ~/.local/state/kestrova/). Creates the directory; empty when it cannot be created.
std::filesystem::path traceFilePath(const EnvironmentLookup& environment = processEnvironment);

// The directory of the files the program ships with (help/, examples/): $KESTROVA_DATA_DIR
// when set; else share/kestrova beside the directory holding EXECUTABLE (PREFIX/bin/kestrova
// uses PREFIX/share/kestrova; a build tree has the same layout); else kestrova/ under the
// first of $XDG_DATA_DIRS (default /usr/local/share:/usr/share) that holds one. Empty when
// none exists.
std::filesystem::path applicationDataDirectory(
    const std::filesystem::path& executable,
    const EnvironmentLookup& environment = processEnvironment);

// The file of the running program; empty when the system does not say.
std::filesystem::path runningExecutable();

}  // namespace kestrova
