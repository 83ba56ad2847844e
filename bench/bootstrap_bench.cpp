// Bootstrap benchmark: a 5,000-sample bootstrap of the ECSI model (7 constructs, 24
// indicators, 250 cases of mobi.raw) end to end in a temporary directory: the deck of all
// samples, the engine run over it, the extraction of every good deck from the listing, and
// the statistics with the report and raw files (all three preprocessing modes). Prints the
// wall time and each stage's share; run it under /usr/bin/time -v for the peak memory.
//
// usage: bootstrap_bench [SAMPLES]   (default 5000)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "deck/file_naming.h"
#include "model/document.h"
#include "model/error_text.h"
#include "model/run_settings.h"
#include "pipeline/pipeline.h"
#include "results/listing_reader.h"
#include "results/resampling_report.h"
#include "support/host.h"

#include "bench_support.h"

namespace {

using kestrova::bench::buildEcsi;
using kestrova::bench::Clock;
using kestrova::bench::millisecondsSince;
using kestrova::bench::QuietHost;

}  // namespace

int main(int argc, char** argv)
{
    const int samples = argc > 1 ? std::max(3, std::atoi(argv[1])) : 5000;
    const std::filesystem::path data = kestrova::bench::ecsiData();
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("kestrova_bootstrap_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);

    kestrova::Document document;
    if (!buildEcsi(document, data)) {
        std::fprintf(stderr, "bootstrap_bench: cannot read %s\n", (data / "model.txt").c_str());
        return 2;
    }
    document.graphPath = (dir / "mobi.gph").string();
    document.settings.bootstrapDecks = samples;
    document.settings.randomFunction = 111;
    document.settings.freezeRandomSeed = 1;
    document.settings.randomSeed = 1234;
    document.settings.resamplingFlags = kestrova::kPreprocessNormal | kestrova::kPreprocessInd |
                                        kestrova::kPreprocessCst | kestrova::kOutputRawData;
    QuietHost host;
    kestrova::PipelineContext context;
    context.options.showStatusDialogs = false;
    context.options.workingDirectory = dir.string();
    constexpr auto kBootstrap = kestrova::RunKind::Bootstrap;

    int failures = 0;
    const Clock::time_point start = Clock::now();
    Clock::time_point t = start;
    failures += kestrova::Generate(document, kBootstrap, host, context) != 0;
    const double generate = millisecondsSince(t);
    t = Clock::now();
    failures += kestrova::Run(document, kBootstrap, host, context) != 0;
    const double run = millisecondsSince(t);

    // Extract's two halves one by one: reading the listing, then statistics and report.
    const std::string listing =
        kestrova::nameForKind(document, kestrova::kBootstrapListingKind, dir.string());
    context.run.deckStatus = context.run.keptDeckStatus;
    kestrova::ErrorText warnings;
    t = Clock::now();
    failures += kestrova::extractResults(document, context.run, context.results, kBootstrap,
                                         listing, 1, warnings) != 0;
    const double extract = millisecondsSince(t);
    t = Clock::now();
    failures += kestrova::writeResamplingResults(document, context.run, context.results, kBootstrap,
                                                 listing) != 0;
    const double report = millisecondsSince(t);
    const double total = millisecondsSince(start);

    const auto share = [total](double ms) { return 100.0 * ms / total; };
    std::printf("bootstrap_bench: %d-sample bootstrap of the ECSI model in %.3f s (%d good "
                "samples)%s\n",
                samples, total / 1000.0, context.run.goodDecks,
                failures || host.boxes ? " (failed)" : "");
    std::printf("  generate %.3f s (%.0f%%), run %.3f s (%.0f%%), extract %.3f s (%.0f%%), "
                "statistics and report %.3f s (%.0f%%)\n",
                generate / 1000.0, share(generate), run / 1000.0, share(run), extract / 1000.0,
                share(extract), report / 1000.0, share(report));
    std::filesystem::remove_all(dir);
    return failures || host.boxes ? 1 : 0;
}
