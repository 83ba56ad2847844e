#include "support/system_memory.h"

#include <charconv>
#include <fstream>
#include <string>

namespace kestrova {

std::int64_t physicalMemoryBytes(const std::filesystem::path& meminfo)
{
    std::ifstream in(meminfo);
    constexpr std::string_view kTotal = "MemTotal:";
    for (std::string line; std::getline(in, line);) {
        if (line.compare(0, kTotal.size(), kTotal) != 0)
            continue;
        const std::size_t digits = line.find_first_of("0123456789");
        if (digits == std::string::npos)
            return 0;
        std::int64_t kibibytes = 0;
        const char* end = line.data() + line.size();
        if (std::from_chars(line.data() + digits, end, kibibytes).ec != std::errc() ||
            kibibytes > INT64_MAX / 1024)
            return 0;
        return kibibytes * 1024;
    }
    return 0;
}

}  // namespace kestrova
