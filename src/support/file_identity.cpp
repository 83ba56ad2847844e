#include "support/file_identity.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace kestrova {

namespace {

// PATH made absolute, with the links of its existing part resolved.
std::filesystem::path resolvedName(std::string_view path)
{
    std::error_code error;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(std::string(path), error);
    if (error)
        resolved = std::filesystem::absolute(std::string(path), error).lexically_normal();
    return resolved;
}

}  // namespace

bool sameFile(std::string_view a, std::string_view b)
{
    if (a.empty() || b.empty())
        return false;
    struct stat first {};
    struct stat second {};
    if (::stat(std::string(a).c_str(), &first) == 0 && ::stat(std::string(b).c_str(), &second) == 0)
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    return resolvedName(a) == resolvedName(b);
}

void RunInputs::add(std::string_view path)
{
    if (!path.empty())
        files_.emplace_back(path);
}

std::string_view RunInputs::replacedBy(std::string_view output) const
{
    for (const std::string& input : files_)
        if (sameFile(output, input))
            return input;
    return {};
}

std::string replacedInputMessage(std::string_view output, std::string_view input)
{
    return "The output file <" + std::string(output) + "> is the same file as <" +
           std::string(input) +
           ">, which this run reads. Nothing was written to it; link another name for the "
           "output.";
}

}  // namespace kestrova
