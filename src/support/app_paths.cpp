#include "support/app_paths.h"

#include <cstdlib>
#include <system_error>

namespace kestrova {

namespace {

// $VARIABLE when it holds an absolute path (relative ones are ignored, as the XDG base
// directory rules say), else FALLBACK under $HOME; empty when neither is usable.
std::filesystem::path xdgDirectory(const EnvironmentLookup& environment, const char* variable,
                                   const char* fallback)
{
    const char* value = environment(variable);
    if (value != nullptr && value[0] == '/')
        return value;
    const char* home = environment("HOME");
    if (home == nullptr || home[0] != '/')
        return {};
    return std::filesystem::path(home) / fallback;
}

}  // namespace

const char* processEnvironment(const char* name)
{
    return std::getenv(name);
}

std::filesystem::path applicationIniPath(const EnvironmentLookup& environment)
{
    const char* explicitPath = environment("KESTROVA_INI");
    if (explicitPath != nullptr && explicitPath[0] != '\0')
        return explicitPath;
    std::filesystem::path base = xdgDirectory(environment, "XDG_CONFIG_HOME", ".config");
    if (base.empty())
        return {};
    return base / "kestrova" / "kestrova.ini";
}

std::filesystem::path traceFilePath(const EnvironmentLookup& environment)
{
    std::filesystem::path base = xdgDirectory(environment, "XDG_STATE_HOME", ".local/state");
    if (base.empty())
        return {};
    const std::filesystem::path directory = base / "kestrova";
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error)
        return {};
    return directory / "boot_crash_trace.txt";
}

}  // namespace kestrova
