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

namespace {

using Clock = std::chrono::steady_clock;

// A host nobody watches: it counts the boxes so that a failed run is noticed.
class QuietHost : public kestrova::Host {
public:
    int boxes = 0;
    kestrova::Answer messageBox(std::string_view, std::string_view, kestrova::Icon,
                                kestrova::Buttons buttons) override
    {
        ++boxes;
        return kestrova::defaultAnswer(buttons);
    }
    void helpLine(std::string_view) override {}
    void dispatchPendingEvents() override {}
    void deckGenerationErrors(std::string_view) override { ++boxes; }
};

// The ECSI model of tests/data/ecsi/model.txt with mobi.raw linked.
bool buildEcsi(kestrova::Document& document, const std::filesystem::path& data)
{
    std::ifstream in(data / "model.txt");
    if (!in)
        return false;
    std::vector<std::string> labels;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "BLOCK") {
            std::string label;
            words >> label;
            labels.push_back(label);
            kestrova::Construct& c = *document.addConstruct();
            c.label = label;
            for (std::string name; words >> name;)
                document.addIndicator(&c)->nameIndex = document.findOrAddName(name);
        } else if (kind == "PATH") {
            std::string from, to;
            words >> from >> to;
            const auto index = [&labels](const std::string& l) {
                return static_cast<int>(std::find(labels.begin(), labels.end(), l) - labels.begin());
            };
            document.addLink(*document.constructAt(index(from)), *document.constructAt(index(to)));
        }
    }
    document.ownerLine = "ECSI";
    document.title = "ECSI mobile phone";
    document.files.rawData = (data / "mobi.raw").string();
    return true;
}

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const std::filesystem::path data = std::filesystem::path(KESTROVA_SOURCE_DIR) / "tests/data/ecsi";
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
