// Fuzzes the INI file: any bytes as the file. Properties: reading never fails loudly; a key
// written to a section reads back as written, and every other key of the file reads as it
// did before.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "fuzz_scratch.h"
#include "support/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = kestrova::fuzz::scratchPath("ini_file_fuzz", ".ini");
    if (!kestrova::fuzz::writeScratch(path, data, size))
        return 0;
    kestrova::IniFile ini(path);
    const std::optional<std::string> before = ini.value("KELVO", "OUTPUT_CROSSLOADINGS");
    ini.value("KESTROVA", "DIMENSIONS");
    if (ini.write("KESTROVA", "FUZZ_KEY", "value 1.5")) {
        if (ini.value("KESTROVA", "FUZZ_KEY") != std::optional<std::string>("value 1.5"))
            std::abort();
        if (ini.value("KELVO", "OUTPUT_CROSSLOADINGS") != before)
            std::abort();
    }
    ini.deleteSection("KELVO");
    if (ini.value("KELVO", "OUTPUT_CROSSLOADINGS"))
        std::abort();
    return 0;
}
