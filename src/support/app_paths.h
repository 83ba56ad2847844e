// Where the application keeps its settings and its trace file.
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

}  // namespace kestrova
