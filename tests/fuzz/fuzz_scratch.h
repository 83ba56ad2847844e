// A scratch file of the fuzz target's own, for readers that take a path.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace kestrova::fuzz {

// A path in $TMPDIR (or /tmp) named after TARGET and this process, ending in EXTENSION.
inline std::string scratchPath(const char* target, const char* extension)
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/kestrova_" + target + "_" +
           std::to_string(::getpid()) + extension;
}

// Writes SIZE bytes of DATA to PATH; false when the file cannot be written.
inline bool writeScratch(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

}  // namespace kestrova::fuzz
