// How much memory the machine has, for bounding what a run may ask for.
#pragma once

#include <cstdint>
#include <filesystem>

namespace kestrova {

// The machine's physical memory in bytes as MEMINFO (a /proc/meminfo file) gives its
// MemTotal line; 0 when it cannot be read.
std::int64_t physicalMemoryBytes(const std::filesystem::path& meminfo = "/proc/meminfo");

}  // namespace kestrova
