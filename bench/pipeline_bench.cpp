// Pipeline benchmark: the ECSI model (7 constructs, 24 indicators, 250 cases of mobi.raw)
// through Execute(standard) many times in one process: deck, engine, listing, extraction.
// A second pass times the three stages one by one (Generate, Run, Extract, as Execute calls
// them) to show how a run's time splits.
//
// usage: pipeline_bench [RUNS]   (default 200)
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

#include "model/document.h"
#include "pipeline/pipeline.h"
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
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const std::filesystem::path data = kestrova::bench::ecsiData();
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "kestrova_pipeline_bench";
    std::filesystem::create_directories(dir);

    kestrova::Document document;
    if (!buildEcsi(document, data)) {
        std::fprintf(stderr, "pipeline_bench: cannot read %s\n", (data / "model.txt").c_str());
        return 2;
    }
    document.graphPath = (dir / "mobi.gph").string();
    QuietHost host;
    kestrova::PipelineContext context;
    context.options.showStatusDialogs = false;
    context.options.workingDirectory = dir.string();

    int failures = 0;
    std::vector<double> each;
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < runs; ++i) {
        const Clock::time_point t = Clock::now();
        failures += kestrova::Execute(document, kestrova::RunKind::Standard, host, context) != 0;
        each.push_back(millisecondsSince(t));
    }
    const double total = millisecondsSince(start);
    // The median resists other processes on a shared machine better than the mean.
    std::nth_element(each.begin(), each.begin() + runs / 2, each.end());
    const double median = each[static_cast<std::size_t>(runs / 2)];

    double generate = 0.0, run = 0.0, extract = 0.0;
    for (int i = 0; i < runs; ++i) {
        Clock::time_point t = Clock::now();
        failures += kestrova::Generate(document, kestrova::RunKind::Standard, host, context) != 0;
        generate += millisecondsSince(t);
        t = Clock::now();
        failures += kestrova::Run(document, kestrova::RunKind::Standard, host, context) != 0;
        run += millisecondsSince(t);
        t = Clock::now();
        failures += kestrova::Extract(document, kestrova::RunKind::Standard, true, host, context) != 0;
        extract += millisecondsSince(t);
    }
    const double staged = generate + run + extract;

    std::printf("pipeline_bench: %d runs of Execute(standard) on the ECSI model in %.3f s: "
                "%.3f ms per run (median %.3f ms)%s\n",
                runs, total / 1000.0, total / runs, median,
                failures || host.boxes ? " (some runs failed)" : "");
    std::printf("  by stage, %.3f ms per run: generate %.3f ms (%.0f%%), run %.3f ms (%.0f%%), "
                "extract %.3f ms (%.0f%%)\n",
                staged / runs, generate / runs, 100.0 * generate / staged, run / runs,
                100.0 * run / staged, extract / runs, 100.0 * extract / staged);
    std::filesystem::remove_all(dir);
    return failures || host.boxes ? 1 : 0;
}
