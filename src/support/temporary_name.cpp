#include "support/temporary_name.h"

#include <sys/types.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <filesystem>
#include <system_error>

namespace kestrova {

namespace {

namespace fs = std::filesystem;

// The target's name is shortened so that the temporary name stays a valid file name.
constexpr std::size_t kNameRoom = 200;

std::string prefixFor(const fs::path& target)
{
    return "." + target.filename().string().substr(0, kNameRoom) + ".";
}

// The process id of the temporary name NAME after PREFIX ("<pid>-<n>"), or 0.
long ownerOf(std::string_view name, std::string_view prefix)
{
    if (!name.starts_with(prefix))
        return 0;
    const std::string_view rest = name.substr(prefix.size());
    long pid = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
    if (error != std::errc() || end == rest.data() || end == rest.data() + rest.size() || *end != '-')
        return 0;
    const std::string_view attempt(end + 1, static_cast<std::size_t>(rest.data() + rest.size() - end - 1));
    if (attempt.empty() || attempt.find_first_not_of("0123456789") != std::string_view::npos)
        return 0;
    return pid;
}

}  // namespace

std::string temporaryNameFor(std::string_view path, int attempt)
{
    const fs::path target{std::string(path)};
    return (target.parent_path() /
            (prefixFor(target) + std::to_string(::getpid()) + "-" + std::to_string(attempt)))
        .string();
}

void removeStaleTemporaries(std::string_view path)
{
    const fs::path target{std::string(path)};
    const fs::path directory = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    const std::string prefix = prefixFor(target);
    std::error_code error;
    fs::directory_iterator entries(directory, error);
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
        const long owner = ownerOf(entries->path().filename().string(), prefix);
        if (owner <= 0 || owner == ::getpid())
            continue;
        if (::kill(static_cast<pid_t>(owner), 0) != 0 && errno == ESRCH) {
            std::error_code ignored;
            fs::remove(entries->path(), ignored);
        }
    }
}

}  // namespace kestrova
