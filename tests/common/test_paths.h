// Where tests and benchmarks find the checkout they were built from. The build writes its
// path into "kestrova-source-dir" beside the executables, so that none compiles it in: the
// compiler cache then finds their objects again when the checkout is cloned elsewhere.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace kestrova::testing {

// The directory of the running executable.
inline const std::filesystem::path& executableDirectory()
{
    static const std::filesystem::path directory =
        std::filesystem::read_symlink("/proc/self/exe").parent_path();
    return directory;
}

// The checkout the tests were built from.
inline const std::filesystem::path& sourceDirectory()
{
    static const std::filesystem::path directory = [] {
        std::ifstream in(executableDirectory() / "kestrova-source-dir");
        std::string line;
        std::getline(in, line);
        return std::filesystem::path(line);
    }();
    return directory;
}

// PATH below the checkout's tests/data.
inline std::string testData(std::string_view path)
{
    return (sourceDirectory() / "tests" / "data" / path).string();
}

}  // namespace kestrova::testing
