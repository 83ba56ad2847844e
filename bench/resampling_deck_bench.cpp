// Times a bootstrap deck of 5,000 samples of the 250-case ECSI data (about 370 MB), written
// to a temporary directory, and prints the throughput in MB/s.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "deck/deck_writer.h"
#include "deck/random_generator.h"
#include "deck/resampling_deck.h"
#include "model/error_text.h"
#include "model/document.h"

#include "bench_support.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int kSamples = 5000;

}  // namespace

int main()
{
    char pattern[] = "/tmp/kestrova-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr)
        return 1;
    const fs::path dir = pattern;
    const fs::path deck = dir / "boot.pls";

    kestrova::Document document;
    kestrova::bench::buildEcsi(document);
    document.settings.bootstrapDecks = kSamples;
    document.settings.randomFunction = kestrova::kMultiplyWithCarry;
    kestrova::RunState run;
    kestrova::RunSettings settings = document.settings;
    kestrova::ErrorText errors;
    int result = kestrova::prepareDeckGeneration(document, settings, run, errors);
    const auto start = Clock::now();
    if (result == kestrova::kOk)
        result = kestrova::generateBootstrap(document, settings, run, deck.string(), errors);
    const double s = std::chrono::duration<double>(Clock::now() - start).count();
    const std::uintmax_t bytes = fs::exists(deck) ? fs::file_size(deck) : 0;
    const double mb = static_cast<double>(bytes) / 1e6;
    std::printf("bootstrap deck: %d samples of %d cases, %.1f MB (%ju bytes), result %d, "
                "%.3f s, %.0f MB/s\n",
                kSamples, document.rawShape().cases, mb, bytes, result, s, mb / s);
    fs::remove_all(dir);
    return result == kestrova::kOk ? 0 : 1;
}
