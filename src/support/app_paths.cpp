#include "support/app_paths.h"

#include <cstdlib>
#include <string_view>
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

bool isDirectory(const std::filesystem::path& path)
{
    std::error_code error;
    return std::filesystem::is_directory(path, error);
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

std::filesystem::path applicationDataDirectory(const std::filesystem::path& executable,
                                               const EnvironmentLookup& environment)
{
    const char* explicitPath = environment("KESTROVA_DATA_DIR");
    if (explicitPath != nullptr && explicitPath[0] != '\0')
        return explicitPath;
    if (!executable.empty()) {
        const std::filesystem::path beside =
            executable.parent_path().parent_path() / "share" / "kestrova";
        if (isDirectory(beside))
            return beside;
    }
    const char* dataDirs = environment("XDG_DATA_DIRS");
    std::string_view dirs = dataDirs != nullptr && dataDirs[0] != '\0'
                                ? std::string_view(dataDirs)
                                : std::string_view("/usr/local/share:/usr/share");
    while (!dirs.empty()) {
        const std::size_t colon = dirs.find(':');
        const std::string_view dir = dirs.substr(0, colon);
        dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
        if (dir.empty() || dir[0] != '/')
            continue;
        const std::filesystem::path candidate = std::filesystem::path(dir) / "kestrova";
        if (isDirectory(candidate))
            return candidate;
    }
    return {};
}

std::filesystem::path runningExecutable()
{
    std::error_code error;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    return path;
}

}  // namespace kestrova
