// A resampling run of the ECSI model gives the same files, byte for byte, and the same
// progress, on one thread and on four; Cancel stops a run on four threads and leaves no
// listing, report or cross loadings behind.
#include "pipeline/pipeline.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../common/ecsi_model.h"
#include "../results/model_fixture.h"
#include "../support/temp_dir.h"
#include "doubles/recording_host.h"
#include "model/document.h"
#include "model/run_settings.h"
#include "../common/test_paths.h"
#include "../common/text_lines.h"

namespace kestrova {
namespace {

using testing::readFile;
using testing::TempDir;

// What a run leaves: every file of its directory by name (listings less their times), and
// the help-line texts it showed.
struct RunOutputs {
    std::map<std::string, std::string> files;
    std::vector<std::string> helpLines;
};

// An ECSI run of KIND on THREADS threads with every output on: report with all three sign
// treatments, raw files, "newlst.txt" and cross loadings; 200 bootstrap samples or a
// jackknife of 25 groups. ONDISPATCH, when given, runs at every event dispatch.
class EcsiRun {
public:
    EcsiRun(int threads, const std::function<void(EcsiRun&)>& onDispatch = {})
    {
        EXPECT_TRUE(buildEcsiModel(document, kestrova::testing::testData("ecsi")));
        document.graphPath = (dir / "mobi.gph").string();
        useEveryResamplingOutput(document);
        context.options.showStatusDialogs = false;
        context.options.workingDirectory = dir.path().string();
        context.engine.threads = threads;
        if (onDispatch)
            host.onDispatch = [this, onDispatch] { onDispatch(*this); };
    }

    RunOutputs files() const
    {
        RunOutputs run;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            const std::string name = entry.path().filename().string();
            const std::string bytes = readFile(entry.path());
            run.files[name] = entry.path().extension() == ".lst" ? withoutTimes(bytes) : bytes;
        }
        run.helpLines = host.helpLines;
        return run;
    }

    TempDir dir;
    Document document;
    RecordingHost host;
    PipelineContext context;
};

class ResamplingThreads : public ::testing::TestWithParam<RunKind> {};

TEST_P(ResamplingThreads, FourThreadsWriteTheFilesOfOneByteForByte)
{
    EcsiRun one(1);
    ASSERT_EQ(Execute(one.document, GetParam(), one.host, one.context), kOk);
    EXPECT_TRUE(one.host.boxes.empty()) << one.host.boxes.front().text;
    EcsiRun four(4);
    ASSERT_EQ(Execute(four.document, GetParam(), four.host, four.context), kOk);

    const RunOutputs serial = one.files();
    const RunOutputs parallel = four.files();
    // Deck, listing, report, the three raw files, "newlst.txt", "crosslds.txt" and the
    // engine's empty ".DAT" and ".LLV" files.
    EXPECT_EQ(serial.files.size(), 10u);
    for (const auto& [name, bytes] : serial.files) {
        ASSERT_TRUE(parallel.files.contains(name)) << name;
        EXPECT_TRUE(parallel.files.at(name) == bytes) << name << " differs";
    }
    EXPECT_EQ(parallel.files.size(), serial.files.size());
    EXPECT_EQ(parallel.helpLines, serial.helpLines);
    EXPECT_EQ(four.context.results.goodSubsamples, one.context.results.goodSubsamples);
}

INSTANTIATE_TEST_SUITE_P(Ecsi, ResamplingThreads,
                         ::testing::Values(RunKind::Bootstrap, RunKind::Jackknife),
                         [](const auto& info) {
                             return info.param == RunKind::Bootstrap ? "Bootstrap200"
                                                                     : "Jackknife25Groups";
                         });

TEST(ResamplingCancel, StopsAParallelBootstrapAfterTheSubsampleDuringWhichItWasPressed)
{
    // Cancel is pressed when the fifth deck's outcome is shown.
    int clean = 0;
    EcsiRun run(4, [&clean](EcsiRun& r) {
        if (r.host.helpLines.back().starts_with("No error - processing clean") && ++clean == 5)
            r.context.run.cancel = true;
    });
    EXPECT_EQ(Execute(run.document, RunKind::Bootstrap, run.host, run.context), kCancelled);
    EXPECT_TRUE(run.host.boxes.empty());
    EXPECT_EQ(clean, 5);
    const RunOutputs left = run.files();
    // The deck was finished before the engine ran; nothing the engine began is left.
    EXPECT_TRUE(left.files.contains("BOOT.pls"));
    for (const char* name : {"BOOT.lst", "BOOT.out", "raw_wts.out", "newlst.txt", "crosslds.txt"})
        EXPECT_FALSE(left.files.contains(name)) << name;
}

}  // namespace
}  // namespace kestrova
