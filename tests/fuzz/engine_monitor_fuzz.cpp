// Feeds arbitrary decks to the engine's monitor. A PLSX card reads a labelled 2 by 3 matrix
// under the deck's own FORMAT card, so format texts and data rows are fuzzed too. Property:
// every run returns normally and its listing ends with the error summary.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "engine/entry_monitor.h"
#include "engine/matrix_reader.h"
#include "engine/workspace.h"

namespace {

using namespace kestrova::engine;

void readMatrix(Engine& e, const ModuleCall& call)
{
    std::int32_t values = 0, names = 0;
    SPACE8(e, 6, values, kReals);
    SPACE8(e, 4, names, kCharacters);
    if (e.cm.errorNumber != 0)
        return;
    MREADN(e, call.real.subspan(static_cast<std::size_t>(values) - 1, 6),
           call.character.subspan(static_cast<std::size_t>(names) - 1, 4), 2, 3);
}

std::string scratchBase()
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/kestrova_engine_fuzz_" +
           std::to_string(::getpid());
}

std::string lastLine(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return {};
    std::string text;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, n);
    std::fclose(file);
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text.substr(text.rfind('\n') + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string base = scratchBase();
    const std::string deck = base + ".pls";
    std::FILE* file = std::fopen(deck.c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    EngineSetup setup;
    setup.modules[0] = readMatrix;
    setup.clock = [] { return TimeOfDay{2026, 12, 15, 10, 20, 30, 40}; };
    const std::int32_t result = GOPLS(nullptr, static_cast<std::int32_t>(deck.size()),
                                      kEngineProgressMessage, 64, 64, 16, 1, 3, deck.c_str(), setup);
    if (result != kEntryDone)
        std::abort();
    const std::string last = lastLine(base + ".lst");
    if (last.find(" reported.") == std::string::npos)
        std::abort();
    return 0;
}
