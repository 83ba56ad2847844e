// PLSX benchmark: the ECSI standard deck (7 constructs, 24 indicators, 250 cases, path
// weighting) through the engine entry, many times in one process, from deck to listing.
//
// usage: plsx_bench [RUNS]   (default 1000)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/entry_monitor.h"
#include "../tests/common/test_paths.h"

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::atoi(argv[1]) : 1000;
    const std::filesystem::path source = kestrova::testing::testData("engine/ecsi_path.pls");
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / "kestrova_plsx_bench";
    std::filesystem::create_directories(dir);
    const std::string deck = (dir / "ecsi_path.pls").string();
    std::filesystem::copy_file(source, deck, std::filesystem::copy_options::overwrite_existing);

    int failures = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i) {
        const std::int32_t result = kestrova::engine::GOPLS(
            nullptr, static_cast<std::int32_t>(deck.size()),
            kestrova::engine::kEngineProgressMessage, 600000, 200000, 40000, 1, 3, deck.c_str());
        failures += result != kestrova::engine::kEntryDone;
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    std::printf("plsx_bench: %d runs of the ECSI deck in %.3f s: %.3f ms per run%s\n", runs,
                elapsed.count(), 1000.0 * elapsed.count() / runs,
                failures ? " (some runs failed)" : "");
    std::filesystem::remove_all(dir);
    return failures ? 1 : 0;
}
