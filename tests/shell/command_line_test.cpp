#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/command_line.h"

namespace kestrova {
namespace {

TEST(CommandLine, NamesGraphAndBatchFiles)
{
    struct Case {
        std::vector<std::string> args;
        std::string graph, batch;
        StartAction action;
    } cases[] = {
        {{}, "", "", StartAction::Nothing},
        {{"-M", "run.plm"}, "", "run.plm", StartAction::RunBatch},
        {{"-m", "jobs/run.txt"}, "", "jobs/run.txt", StartAction::RunBatch},
        {{"-Mrun.txt"}, "", "run.txt", StartAction::RunBatch},
        {{"/data/job.PLM"}, "", "/data/job.PLM", StartAction::RunBatch},
        {{"model.gph"}, "model.gph", "", StartAction::OpenGraph},
        {{"-g/data/model.any"}, "/data/model.any", "", StartAction::OpenGraph},
        {{"model.gph", "-M", "run.plm"}, "model.gph", "run.plm", StartAction::OpenGraph},
        {{"notes.txt", "dir.plm/file"}, "", "", StartAction::Nothing},
        {{"-M"}, "", "", StartAction::Nothing},
        {{"with space.plm"}, "", "with space.plm", StartAction::RunBatch},
    };
    for (const Case& c : cases) {
        const CommandLine line = parseCommandLine(c.args);
        EXPECT_EQ(line.graphFile, c.graph);
        EXPECT_EQ(line.batchFile, c.batch);
        EXPECT_EQ(startAction(line), c.action);
    }
}

TEST(CommandLine, Options)
{
    const std::vector<std::string> args{"--headless", "--version", "--bogus", "--help", "--x"};
    const CommandLine line = parseCommandLine(args);
    EXPECT_TRUE(line.headless);
    EXPECT_TRUE(line.version);
    EXPECT_TRUE(line.help);
    EXPECT_EQ(line.unknownOption, "--bogus");

    const std::vector<std::string> summary{"--summary", "model.gph"};
    EXPECT_EQ(parseCommandLine(summary).summaryFile, "model.gph");
    EXPECT_EQ(startAction(parseCommandLine(summary)), StartAction::Nothing);
    const std::vector<std::string> missing{"--summary"};
    EXPECT_EQ(parseCommandLine(missing).unknownOption, "--summary");
}

TEST(CommandLine, ThreadCount)
{
    struct Case {
        std::vector<std::string> args;
        int threads;
        std::string badValue;
    } cases[] = {
        {{"-M", "run.plm"}, -1, ""},
        {{"--threads", "4", "-M", "run.plm"}, 4, ""},
        {{"--threads", "0"}, 0, ""},
        {{"--threads", "-1"}, -1, "--threads -1"},
        {{"--threads", "two"}, -1, "--threads two"},
        {{"--threads", "3x"}, -1, "--threads 3x"},
        {{"--threads"}, -1, "--threads "},
    };
    for (const Case& c : cases) {
        const CommandLine line = parseCommandLine(c.args);
        EXPECT_EQ(line.threads, c.threads) << c.args.back();
        EXPECT_EQ(line.badValue, c.badValue) << c.args.back();
        EXPECT_TRUE(line.unknownOption.empty());
    }
}

TEST(CommandLine, ImportAndExportOfModelTexts)
{
    const std::vector<std::string> import{"--import-model", "m.txt", "--data", "d.csv", "-o", "out.gph"};
    const CommandLine line = parseCommandLine(import);
    EXPECT_EQ(line.importModel, "m.txt");
    EXPECT_EQ(line.dataFile, "d.csv");
    EXPECT_EQ(line.outputFile, "out.gph");
    EXPECT_EQ(line.graphFile, "");  // the graph file named by -o is not opened
    EXPECT_EQ(startAction(line), StartAction::Nothing);

    const std::vector<std::string> exportModel{"--export-model", "m.gph"};
    EXPECT_EQ(parseCommandLine(exportModel).exportModel, "m.gph");
    EXPECT_EQ(parseCommandLine(exportModel).graphFile, "");
    for (const char* option : {"--import-model", "--data", "-o", "--export-model"}) {
        const std::vector<std::string> alone{option};
        EXPECT_EQ(parseCommandLine(alone).unknownOption, option);
    }
}

TEST(CommandLine, DiagramOutputsNameTheirFilesAndTheGraph)
{
    const std::vector<std::string> both{"--print-to", "d.pdf", "m.gph", "--export-diagram",
                                        "d.svg"};
    const CommandLine line = parseCommandLine(both);
    EXPECT_EQ(line.printTo, "d.pdf");
    EXPECT_EQ(line.exportDiagram, "d.svg");
    EXPECT_EQ(line.graphFile, "m.gph");
    // The output is never taken for the graph, even when named like one.
    const std::vector<std::string> odd{"--export-diagram", "x.gph", "-gm.gph"};
    EXPECT_EQ(parseCommandLine(odd).exportDiagram, "x.gph");
    EXPECT_EQ(parseCommandLine(odd).graphFile, "m.gph");
    for (const char* option : {"--print-to", "--export-diagram"}) {
        const std::vector<std::string> alone{option};
        EXPECT_EQ(parseCommandLine(alone).unknownOption, option);
    }
}

}  // namespace
}  // namespace kestrova
