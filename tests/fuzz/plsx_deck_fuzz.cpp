// Feeds arbitrary decks to the engine with its own PLSX module, so that the parameter,
// count and name cards, the FORMAT texts and the data rows they read are fuzzed together.
// Property: every entry returns normally with its files closed, and the listing ends with
// the error summary.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/entry_monitor.h"
#include "fuzz_scratch.h"

namespace {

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
    using namespace kestrova::engine;
    static const std::string base = kestrova::fuzz::scratchPath("plsx_deck_fuzz", "");
    const std::string deck = base + ".pls";
    if (!kestrova::fuzz::writeScratch(deck, data, size))
        return 0;
    EngineSetup setup;
    setup.clock = [] { return TimeOfDay{2026, 12, 15, 10, 20, 30, 40}; };
    // Small workspaces keep every run quick whatever counts the cards ask for.
    const std::int32_t result = GOPLS(nullptr, static_cast<std::int32_t>(deck.size()),
                                      kEngineProgressMessage, 20000, 8000, 2000, 1, 3,
                                      deck.c_str(), setup);
    if (result != kEntryDone)
        std::abort();
    if (lastLine(base + ".lst").find(" reported.") == std::string::npos)
        std::abort();
    return 0;
}
