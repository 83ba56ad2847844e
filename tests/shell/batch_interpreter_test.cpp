#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "batch_run.h"
#include "model/run_settings.h"
#include "shell/command_layer.h"

namespace kestrova {
namespace {

using testing::BatchRun;

// What a target call observed while it ran.
struct Observed {
    std::string method;
    int number;
    CommandOrigin origin;
    std::size_t queued;  // commands waiting in the queue
    int lineNumber;      // the batch line last read
    bool busy;
};

TEST(BatchFile, FourLinesOpenRunAndExitOneCommandAfterAnother)
{
    BatchRun batch;
    std::vector<Observed> observed;
    batch.target.onCall = [&](const TargetCall& call) {
        observed.push_back({call.method, call.command.number, call.command.origin,
                            batch.layer.queuedCount(), batch.report().lineNumber,
                            batch.layer.busy()});
    };
    batch.run("# open, run, leave\n"
              "FILE OPEN_GRAPH g.gph r.raw\n"
              "EXECUTE STANDARD\n"
              "FILE EXIT_NO_SAVE\n");

    ASSERT_EQ(observed.size(), 3u);
    EXPECT_EQ(observed[0].method, "openGraph");
    EXPECT_EQ(observed[0].number, command::kOpenGraph);
    EXPECT_EQ(observed[0].origin, CommandOrigin::Batch);
    EXPECT_EQ(observed[1].method, "runStandard");
    EXPECT_EQ(observed[1].number, command::kRunStandard);
    EXPECT_EQ(observed[1].origin, CommandOrigin::Batch);
    EXPECT_TRUE(observed[1].busy);
    EXPECT_EQ(observed[2].method, "closeProgram");
    EXPECT_EQ(observed[2].number, command::kExit);
    EXPECT_EQ(observed[2].origin, CommandOrigin::ExitWithoutSaving);
    for (std::size_t i = 0; i < observed.size(); ++i) {
        EXPECT_EQ(observed[i].queued, 0u) << "the next line was read before command " << i
                                          << " finished";
        EXPECT_EQ(observed[i].lineNumber, static_cast<int>(i) + 2);
    }
    EXPECT_EQ(batch.target.calls[0].command.arguments.graphFile, "g.gph");
    EXPECT_EQ(batch.target.calls[0].command.arguments.rawDataFile, "r.raw");
    EXPECT_TRUE(batch.layer.exitRequested());
    EXPECT_FALSE(batch.layer.batch().isOpen());
    EXPECT_EQ(batch.report().state, BatchState::Exiting);
    EXPECT_TRUE(batch.host.boxes.empty());
    EXPECT_FALSE(batch.layer.busy());
}

struct StatementCase {
    std::string line;
    std::vector<std::string> methods;  // target calls, in order
    int number;                        // of the first call's command
    CommandOrigin origin;              // of the first call's command
};

void PrintTo(const StatementCase& c, std::ostream* os)
{
    *os << c.line;
}

class Statement : public ::testing::TestWithParam<StatementCase> {};

TEST_P(Statement, PostsItsCommandThenTheBatchGoesOn)
{
    const StatementCase& c = GetParam();
    BatchRun batch;
    batch.run(c.line + "\nEXECUTE EXTRACT\n");

    std::vector<std::string> expected = c.methods;
    if (!batch.layer.exitRequested())
        expected.push_back("extractResults");
    EXPECT_EQ(batch.methods(), expected);
    ASSERT_FALSE(batch.target.calls.empty());
    EXPECT_EQ(batch.target.calls[0].command.number, c.number);
    EXPECT_EQ(batch.target.calls[0].command.origin, c.origin);
    EXPECT_EQ(batch.report().state,
              batch.layer.exitRequested() ? BatchState::Exiting : BatchState::Finished);
}

constexpr CommandOrigin kBatch = CommandOrigin::Batch;

INSTANTIATE_TEST_SUITE_P(
    EveryStatement, Statement,
    ::testing::Values(
        StatementCase{"FILE OPEN_PROJECT p.ini", {"openProject"}, 1003, kBatch},
        StatementCase{"FILE PROJECT_OPTIONS SETPROJECTPATH ALL /d", {"setProjectPath"}, 1020,
                      kBatch},
        StatementCase{"FILE OPEN_GRAPH g.gph r.raw", {"openGraph"}, 1002, kBatch},
        StatementCase{"FILE LINK ALL", {"linkAllFiles"}, 1005, kBatch},
        StatementCase{"FILE SAVE", {"save"}, 1012, kBatch},
        StatementCase{"FILE SAVEAS out.gph", {"saveAs"}, 1014, kBatch},
        StatementCase{"FILE EXPORT_RESULTS results", {"exportResults"}, 1030, kBatch},
        StatementCase{"FILE EXIT_SAVE", {"save", "closeProgram"}, 1019,
                      CommandOrigin::SaveAndExit},
        StatementCase{"FILE EXIT_NO_SAVE", {"closeProgram"}, 1019,
                      CommandOrigin::ExitWithoutSaving},
        StatementCase{"FILE EXIT", {"closeProgram"}, 1019, CommandOrigin::ExitWithoutSaving},
        StatementCase{"EXECUTE STANDARD", {"runStandard"}, 7001, kBatch},
        StatementCase{"EXECUTE STANDARD_NEW", {"runStandardInMemory"}, 7016, kBatch},
        StatementCase{"EXECUTE JACKKNIFE", {"runJackknife"}, 7003, kBatch},
        StatementCase{"EXECUTE BOOTSTRAP", {"runBootstrap"}, 7005, kBatch},
        StatementCase{"EXECUTE GENERATEDECK", {"generateDeck"}, 7009, kBatch},
        StatementCase{"EXECUTE CALLPLS", {"runEngine"}, 7011, kBatch},
        StatementCase{"EXECUTE MULTIGROUP 1 2 3 4 x a b 0.5", {"generateMultigroup"}, 7007,
                      kBatch},
        // Statements without a command of their own go on through command 1021.
        StatementCase{"MULTIGROUP MULTI_FILE_OUTPUT", {}, 7013, kBatch},
        StatementCase{"OPTIONS RESAMPLING UNKNOWN_FLAG YES", {}, 7013, kBatch},
        StatementCase{"PREFERENCE ANYTHING", {}, 7013, kBatch},
        StatementCase{"PREFERENCE SHOW_DIALOGS_ERROR FALSE", {}, 7013, kBatch},
        StatementCase{"   \t ", {}, 7013, kBatch},
        StatementCase{"EXECUTE STANDARD extra words are not read", {"runStandard"}, 7001,
                      kBatch}),
    [](const ::testing::TestParamInfo<StatementCase>& info) {
        return testing::parameterName(info.index, info.param.line);
    });

TEST(BatchFile, StatementsHandTheirFileNamesToTheCommands)
{
    BatchRun batch;
    batch.run("FILE OPEN_PROJECT proj.ini\n"
              "FILE OPEN_PROJECT proj.ini MACRO_PATH\n"
              "FILE PROJECT_OPTIONS SETPROJECTPATH RAW /data/raw\n"
              "FILE PROJECT_OPTIONS SETPROJECTPATH GPH /g\n"
              "FILE PROJECT_OPTIONS SETPROJECTPATH OUTPUT /o\n"
              "FILE PROJECT_OPTIONS SETPROJECTPATH OUTPUT_ENV /e\n"
              "FILE SAVEAS /models/out.gph\n");

    ASSERT_EQ(batch.target.calls.size(), 7u);
    const auto& calls = batch.target.calls;
    EXPECT_EQ(calls[0].command.arguments.projectFile, "proj.ini");
    EXPECT_EQ(calls[1].command.arguments.projectFile, batch.dir.path().string() + "/proj.ini");
    EXPECT_EQ(batch.layer.batch().directory(), batch.dir.path().string() + "/");
    const std::pair<int, std::string> paths[] = {{4, "/data/raw"}, {5, "/g"}, {2, "/o"}, {22, "/e"}};
    for (std::size_t i = 0; i < std::size(paths); ++i) {
        EXPECT_EQ(calls[2 + i].command.arguments.projectPathKind, paths[i].first);
        EXPECT_EQ(calls[2 + i].command.arguments.projectPath, paths[i].second);
    }
    EXPECT_EQ(calls[6].command.arguments.saveAsName, "/models/out.gph");
}

TEST(BatchFile, DoubleQuotedWordsKeepTheirSpaces)
{
    BatchRun batch;
    batch.run("FILE OPEN_GRAPH \"/my models/ecsi.gph\"   \"/my data/mobi.raw\"\n"
              "FILE SAVEAS \"/out dir/a b.gph\"\n"
              "FILE SAVEAS /plain/name.gph\n"
              "FILE LINK RAW \"/unterminated name.raw\n");

    ASSERT_EQ(batch.target.calls.size(), 4u);
    const auto& calls = batch.target.calls;
    EXPECT_EQ(calls[0].command.arguments.graphFile, "/my models/ecsi.gph");
    EXPECT_EQ(calls[0].command.arguments.rawDataFile, "/my data/mobi.raw");
    EXPECT_EQ(calls[1].command.arguments.saveAsName, "/out dir/a b.gph");
    EXPECT_EQ(calls[2].command.arguments.saveAsName, "/plain/name.gph");
    EXPECT_EQ(calls[3].path, "/unterminated name.raw");
}

TEST(BatchFile, LinkWithoutAPathStopsTheBatch)
{
    for (const char* kind : {"RAW", "PLS", "LST"}) {
        SCOPED_TRACE(kind);
        BatchRun batch;
        batch.run("FILE LINK " + std::string(kind) + "\nEXECUTE EXTRACT\n");
        EXPECT_TRUE(batch.target.calls.empty());
        EXPECT_EQ(batch.report().state, BatchState::StatementFailed);
    }
}

TEST(BatchFile, LinkStatementsLinkAtOnceAndGoOn)
{
    BatchRun batch;
    batch.run("FILE LINK RAW r.raw\nFILE LINK PLS d.pls\nFILE LINK JACK j.pls\n"
              "FILE LINK BOOT b.pls\nFILE LINK LST l.lst\nFILE LINK LOG x.log\n"
              "FILE LINK OTHER y\nEXECUTE EXTRACT\n");

    const std::pair<LinkKind, std::string> expected[] = {
        {LinkKind::RawData, "r.raw"},      {LinkKind::Deck, "d.pls"},
        {LinkKind::JackknifeDeck, "j.pls"}, {LinkKind::BootstrapDeck, "b.pls"},
        {LinkKind::Results, "l.lst"},      {LinkKind::Log, "x.log"}};
    ASSERT_EQ(batch.target.calls.size(), std::size(expected) + 1);
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(batch.target.calls[i].method, "linkFile");
        EXPECT_EQ(batch.target.calls[i].kind, expected[i].first);
        EXPECT_EQ(batch.target.calls[i].path, expected[i].second);
    }
    EXPECT_EQ(batch.target.calls.back().method, "extractResults");
}

TEST(BatchFile, ImportModelImportsAtOnceAndGoesOn)
{
    BatchRun batch;
    batch.run("FILE IMPORT_MODEL ecsi.txt data/mobi.csv\nEXECUTE STANDARD\n");

    EXPECT_EQ(batch.methods(), (std::vector<std::string>{"importModel", "runStandard"}));
    EXPECT_EQ(batch.target.calls[0].path, "ecsi.txt");
    EXPECT_EQ(batch.target.calls[0].dataPath, "data/mobi.csv");
    EXPECT_FALSE(endedAbnormally(batch.report()));
}

TEST(BatchFile, AFailedImportStopsTheBatchBeforeAnythingRunsOrIsSaved)
{
    struct Case {
        std::string line;
        std::vector<std::string> calls;
    } cases[] = {
        {"FILE IMPORT_MODEL ecsi.txt mobi.csv", {"importModel"}},  // the import fails
        {"FILE IMPORT_MODEL ecsi.txt", {}},                        // no data file named
        {"FILE IMPORT_MODEL", {}},
    };
    for (const Case& c : cases) {
        BatchRun batch;
        batch.target.importResult = kFailed;
        batch.run(c.line + "\nEXECUTE STANDARD\nFILE SAVEAS out.gph\n");

        EXPECT_EQ(batch.methods(), c.calls) << c.line;
        EXPECT_EQ(batch.report().state, BatchState::StatementFailed) << c.line;
        EXPECT_EQ(batch.report().lineNumber, 1);
    }
}

struct EndCase {
    std::string line;
    BatchState state;
    bool stillOpen;
};

void PrintTo(const EndCase& c, std::ostream* os)
{
    *os << c.line;
}

class BatchEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(BatchEnd, StatementStopsTheBatchAndLaterLinesNeverRun)
{
    const EndCase& c = GetParam();
    BatchRun batch;
    batch.run("EXECUTE GENERATEDECK\n" + c.line + "\nEXECUTE STANDARD\n");

    EXPECT_EQ(batch.methods(), std::vector<std::string>{"generateDeck"});
    EXPECT_EQ(batch.report().state, c.state);
    EXPECT_EQ(batch.report().lineNumber, 2);
    EXPECT_EQ(batch.report().line, c.line);
    EXPECT_EQ(batch.layer.batch().isOpen(), c.stillOpen);
    EXPECT_FALSE(batch.layer.exitRequested());
    EXPECT_EQ(batch.layer.queuedCount(), 0u);
    EXPECT_TRUE(endedAbnormally(batch.report()));
}

INSTANTIATE_TEST_SUITE_P(
    UnknownStatementsAndKeywords, BatchEnd,
    ::testing::Values(
        // Keywords are matched exactly: lower case ends the batch.
        EndCase{"file OPEN_GRAPH g.gph r.raw", BatchState::UnknownStatement, false},
        EndCase{"FILE open_graph g.gph r.raw", BatchState::UnknownStatement, false},
        EndCase{"execute STANDARD", BatchState::UnknownStatement, false},
        EndCase{"EXECUTE standard", BatchState::UnknownStatement, false},
        EndCase{"quit_macro", BatchState::UnknownStatement, false},
        EndCase{"RUN", BatchState::UnknownStatement, false},
        EndCase{"FILE", BatchState::UnknownStatement, false},
        EndCase{"FILE OPEN", BatchState::UnknownStatement, false},
        EndCase{"EXECUTE", BatchState::UnknownStatement, false},
        EndCase{"  # a comment must begin the line", BatchState::UnknownStatement, false},
        EndCase{"FILE PROJECT_OPTIONS SETPROJECTPATH HOME /h", BatchState::StatementFailed,
                false},
        EndCase{"FILE EXPORT_RESULTS", BatchState::StatementFailed, false},
        EndCase{"OPTIONS RESAMPLING CONFIDENCE_LEVEL 100", BatchState::StatementFailed, false},
        EndCase{"OPTIONS RESAMPLING CONFIDENCE_LEVEL 0", BatchState::StatementFailed, false},
        EndCase{"OPTIONS RESAMPLING CONFIDENCE_LEVEL high", BatchState::StatementFailed, false},
        EndCase{"OPTIONS RESAMPLING KEEP_DECK MAYBE", BatchState::StatementFailed, false},
        EndCase{"OPTIONS RESAMPLING KEEP_DECK", BatchState::StatementFailed, false}),
    [](const ::testing::TestParamInfo<EndCase>& info) {
        return testing::parameterName(info.index, info.param.line);
    });

INSTANTIATE_TEST_SUITE_P(
    IgnoredStatements, BatchEnd,
    ::testing::Values(EndCase{"FILE PROJECT_OPTIONS ALL /d", BatchState::Idle, true},
                      EndCase{"MULTIGROUP OTHER", BatchState::Idle, true},
                      EndCase{"MULTIGROUP", BatchState::Idle, true},
                      EndCase{"KELVOSPECIAL OTHER", BatchState::Idle, true},
                      EndCase{"OPTIONS OTHER NC YES", BatchState::Idle, true},
                      EndCase{"OPTIONS resampling NC YES", BatchState::Idle, true}),
    [](const ::testing::TestParamInfo<EndCase>& info) {
        return testing::parameterName(info.index, info.param.line);
    });

TEST(BatchFile, QuitMacroClosesTheBatchNormally)
{
    BatchRun batch;
    batch.run("QUIT_MACRO\nEXECUTE STANDARD\n");

    EXPECT_TRUE(batch.target.calls.empty());
    EXPECT_EQ(batch.report().state, BatchState::Finished);
    EXPECT_FALSE(batch.layer.batch().isOpen());
    EXPECT_FALSE(endedAbnormally(batch.report()));
    EXPECT_EQ(batchStopMessage(batch.report()), "");
}

TEST(BatchFile, IdleBatchGoesOnWhenAskedForItsNextLine)
{
    BatchRun batch;
    batch.run("OPTIONS OTHER\nEXECUTE STANDARD\n");
    ASSERT_EQ(batch.report().state, BatchState::Idle);

    batch.layer.post(Command{command::kBatchLine, CommandOrigin::Batch, {}});
    batch.layer.processQueue();

    EXPECT_EQ(batch.methods(), std::vector<std::string>{"runStandard"});
    EXPECT_EQ(batch.report().state, BatchState::Finished);
}

TEST(BatchFile, CommentsBlankLinesAndLineEndsOfEveryKind)
{
    BatchRun batch;
    batch.run("# first\r\n\r\n#EXECUTE BOOTSTRAP\rEXECUTE STANDARD\r\n\n   \n"
              "EXECUTE JACKKNIFE");

    EXPECT_EQ(batch.methods(), (std::vector<std::string>{"runStandard", "runJackknife"}));
    EXPECT_EQ(batch.report().state, BatchState::Finished);
    EXPECT_EQ(batch.report().lineNumber, 7);
}

TEST(BatchFile, EmptyFileFinishesAtOnce)
{
    BatchRun batch;
    batch.run("");

    EXPECT_TRUE(batch.target.calls.empty());
    EXPECT_EQ(batch.report().state, BatchState::Finished);
}

struct ResamplingCase {
    std::string flag;
    std::string value;
    std::uint32_t bit;
    bool on;
};

void PrintTo(const ResamplingCase& c, std::ostream* os)
{
    *os << c.flag << ' ' << c.value;
}

class ResamplingOption : public ::testing::TestWithParam<ResamplingCase> {};

TEST_P(ResamplingOption, YesSetsTheFlagAndAnythingElseClearsIt)
{
    const ResamplingCase& c = GetParam();
    for (const std::uint32_t before : {0u, 0x3Fu}) {
        BatchRun batch;
        batch.target.doc.settings.resamplingFlags = before;
        batch.run("OPTIONS RESAMPLING " + c.flag + " " + c.value + "\nEXECUTE STANDARD\n");

        const std::uint32_t expected = c.on ? before | c.bit : before & ~c.bit;
        EXPECT_EQ(batch.target.doc.settings.resamplingFlags, expected) << "from " << before;
        EXPECT_EQ(batch.methods(), std::vector<std::string>{"runStandard"});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Flags, ResamplingOption,
    ::testing::Values(ResamplingCase{"ISC", "YES", kPreprocessInd, true},
                      ResamplingCase{"ISC", "NO", kPreprocessInd, false},
                      ResamplingCase{"ISC", "yes", kPreprocessInd, false},
                      ResamplingCase{"ISC", "TRUE", kPreprocessInd, false},
                      ResamplingCase{"ISC", "", kPreprocessInd, false},
                      ResamplingCase{"NC", "YES", kPreprocessNormal, true},
                      ResamplingCase{"NC", "NO", kPreprocessNormal, false},
                      ResamplingCase{"CLC", "YES", kPreprocessCst, true},
                      ResamplingCase{"CLC", "N", kPreprocessCst, false},
                      ResamplingCase{"RPT", "YES", kPreprocessReport, true},
                      ResamplingCase{"RPT", "NO", kPreprocessReport, false},
                      ResamplingCase{"RAW", "YES", kOutputRawData, true},
                      ResamplingCase{"RAW", "NO", kOutputRawData, false}),
    [](const ::testing::TestParamInfo<ResamplingCase>& info) {
        return testing::parameterName(info.index, info.param.flag + " " + info.param.value);
    });

TEST(BatchFile, KeepDeckDecidesForTheRunsOfTheBatch)
{
    BatchRun batch;
    std::vector<std::optional<KeepDeck>> during;
    batch.target.onCall = [&](const TargetCall& call) {
        if (call.method == "runBootstrap")
            during.push_back(batch.layer.batch().settings().keepResamplingDeck);
    };
    batch.run("EXECUTE BOOTSTRAP\nOPTIONS RESAMPLING KEEP_DECK NO\nEXECUTE BOOTSTRAP\n"
              "OPTIONS RESAMPLING KEEP_DECK yes\nEXECUTE BOOTSTRAP\n");
    EXPECT_EQ(during, (std::vector<std::optional<KeepDeck>>{std::nullopt, KeepDeck::No,
                                                            KeepDeck::Yes}));
    EXPECT_EQ(batch.report().state, BatchState::Finished);
}

TEST(BatchFile, UnknownResamplingFlagChangesNothing)
{
    BatchRun batch;
    batch.target.doc.settings.resamplingFlags = kPreprocessCst;
    batch.run("OPTIONS RESAMPLING isc YES\nOPTIONS RESAMPLING SIGN YES\n");

    EXPECT_EQ(batch.target.doc.settings.resamplingFlags, kPreprocessCst);
    EXPECT_EQ(batch.report().state, BatchState::Finished);
}

TEST(BatchFile, AppendRawFileNamesOnlyWithTrue)
{
    const std::pair<std::string, bool> cases[] = {
        {"TRUE", true}, {"FALSE", false}, {"true", false}, {"YES", false}};
    for (const auto& [value, on] : cases) {
        BatchRun batch;
        batch.run("OPTIONS RESAMPLING APPEND_RAW_FILENAMES TRUE\n"
                  "OPTIONS RESAMPLING APPEND_RAW_FILENAMES " + value + "\n");
        EXPECT_EQ(batch.layer.batch().settings().appendRawFileNames, on) << value;
    }
}

TEST(BatchFile, ExportGetsItsFolderAndTheConfidenceLevel)
{
    BatchRun batch;
    batch.run("FILE EXPORT_RESULTS out/first\n"
              "OPTIONS RESAMPLING CONFIDENCE_LEVEL 90\n"
              "FILE EXPORT_RESULTS second\n");
    ASSERT_EQ(batch.methods(), (std::vector<std::string>{"exportResults", "exportResults"}));
    EXPECT_EQ(batch.target.calls[0].command.arguments.exportFolder, "out/first");
    EXPECT_DOUBLE_EQ(batch.target.calls[0].command.arguments.confidenceLevel, 0.95);
    EXPECT_EQ(batch.target.calls[1].command.arguments.exportFolder, "second");
    EXPECT_DOUBLE_EQ(batch.target.calls[1].command.arguments.confidenceLevel, 0.9);
    EXPECT_EQ(batch.report().state, BatchState::Finished);
}

TEST(BatchFile, DrawsFileNamesAreTakenFromTheBatchFilesDirectory)
{
    const std::pair<std::string, std::string> cases[] = {
        {"draws/s200.txt", "draws/s200.txt"},
        {"\"my draws.txt\"", "my draws.txt"},
        {"/data/draws.txt", "/data/draws.txt"},
        {"", ""},
    };
    for (const auto& [word, name] : cases) {
        BatchRun batch;
        batch.target.hasDocument = false;
        batch.run("OPTIONS RESAMPLING DRAWS_FILE " + word + "\nEXECUTE BOOTSTRAP\n");
        const std::optional<std::string>& drawsFile = batch.layer.batch().settings().bootstrapDrawsFile;
        ASSERT_TRUE(drawsFile) << word;
        const std::string expected =
            name.empty() || name[0] == '/' ? name : batch.layer.batch().directory() + name;
        EXPECT_EQ(*drawsFile, expected) << word;
        EXPECT_EQ(batch.methods(), std::vector<std::string>{"runBootstrap"});
    }
    BatchRun without;
    without.run("OPTIONS RESAMPLING ISC YES\n");
    EXPECT_FALSE(without.layer.batch().settings().bootstrapDrawsFile);
}

TEST(BatchFile, ResamplingOptionWithoutDocumentGoesOn)
{
    BatchRun batch;
    batch.target.hasDocument = false;
    batch.run("OPTIONS RESAMPLING ISC YES\nEXECUTE STANDARD\n");

    EXPECT_EQ(batch.methods(), std::vector<std::string>{"runStandard"});
}

TEST(BatchFile, StatusDialogsSuppressedBeforeTheRun)
{
    BatchRun batch;
    std::vector<bool> suppressedDuringRun;
    batch.target.onCall = [&](const TargetCall& call) {
        if (call.method == "runStandard")
            suppressedDuringRun.push_back(batch.layer.batch().settings().statusDialogsSuppressed);
    };
    batch.run("EXECUTE STANDARD\n"
              "PREFERENCE SHOW_DIALOGS_STATUS FALSE\n"
              "EXECUTE STANDARD\n"
              "PREFERENCE SHOW_DIALOGS_STATUS MAYBE\n"
              "EXECUTE STANDARD\n"
              "PREFERENCE SHOW_DIALOGS_STATUS TRUE\n"
              "EXECUTE STANDARD\n");

    EXPECT_EQ(suppressedDuringRun, (std::vector<bool>{false, true, true, false}));
}

TEST(BatchFile, ShowMainWindowHidesAndShowsIt)
{
    BatchRun batch;
    batch.run("PREFERENCE SHOW_MAINWINDOW FALSE\n");
    EXPECT_TRUE(batch.layer.batch().settings().mainWindowHidden);
    ASSERT_EQ(batch.methods(), std::vector<std::string>{"showMainWindow"});
    EXPECT_FALSE(batch.target.calls[0].show);

    batch.run("PREFERENCE SHOW_MAINWINDOW TRUE\nPREFERENCE SHOW_MAINWINDOW NO\n");
    EXPECT_FALSE(batch.layer.batch().settings().mainWindowHidden);
    ASSERT_EQ(batch.target.calls.size(), 2u);
    EXPECT_TRUE(batch.target.calls[1].show);
}

TEST(BatchFile, MultigroupParameters)
{
    BatchRun batch;
    batch.run("MULTIGROUP MULTI_FILE_OUTPUT\n"
              "MULTIGROUP APPEND_MULTI_FILE_OUTPUT\n"
              "EXECUTE MULTIGROUP 3 -7 12x 99999999999 unused first second 0.25\n");
    const BatchSettings& settings = batch.layer.batch().settings();
    EXPECT_EQ(settings.multigroup.outputMode, kMultiFileOutput | kAppendMultiFileOutput);
    EXPECT_EQ(settings.multigroup.integers, (std::array<int, 4>{3, -7, 12, 2147483647}));
    EXPECT_EQ(settings.multigroup.firstText, "first");
    EXPECT_EQ(settings.multigroup.secondText, "second");
    EXPECT_EQ(settings.multigroup.value, 0.25);

    batch.run("MULTIGROUP SINGLE_FILE_OUTPUT\nEXECUTE MULTIGROUP\n");
    EXPECT_EQ(settings.multigroup.outputMode, kAppendMultiFileOutput);
    EXPECT_EQ(settings.multigroup.integers, (std::array<int, 4>{}));
    EXPECT_EQ(settings.multigroup.firstText, "");
    EXPECT_EQ(settings.multigroup.value, 0.0);

    batch.run("MULTIGROUP NO_APPEND_MULTI_FILE_OUTPUT\n");
    EXPECT_EQ(settings.multigroup.outputMode, 0u);
}

TEST(BatchFile, LongestLineRunsAndALongerOneStopsTheBatch)
{
    const std::string longest = "FILE SAVEAS " + std::string(2047 - 12, 'n');
    ASSERT_EQ(longest.size(), 2047u);
    for (const std::string end : {"\n", "\r\n", ""}) {
        BatchRun batch;
        batch.run(longest + end + "\nEXECUTE STANDARD\n");
        EXPECT_EQ(batch.methods(), (std::vector<std::string>{"saveAs", "runStandard"}));
        EXPECT_EQ(batch.target.calls[0].command.arguments.saveAsName, longest.substr(12));
    }
    for (const std::string end : {"\nEXECUTE STANDARD\n", ""}) {
        BatchRun batch;
        batch.run(longest + "n" + end);
        EXPECT_TRUE(batch.target.calls.empty());
        EXPECT_EQ(batch.report().state, BatchState::LineTooLong);
        EXPECT_EQ(batch.report().lineNumber, 1);
        EXPECT_FALSE(batch.layer.batch().isOpen());
    }
}

TEST(BatchFile, MacroPathOfTooManyCharactersStopsTheBatch)
{
    BatchRun batch;
    const std::filesystem::path deep = batch.dir / std::string(200, 'd');
    std::filesystem::create_directory(deep);
    const std::string file = (deep / "run.plm").string();
    const std::string name(2000, 'p');
    testing::writeFile(file, "FILE OPEN_PROJECT " + name + " MACRO_PATH\nEXECUTE STANDARD\n");
    batch.runFile(file);

    ASSERT_GE(batch.layer.batch().directory().size() + name.size(), 2048u);
    EXPECT_TRUE(batch.target.calls.empty());
    EXPECT_EQ(batch.report().state, BatchState::StatementFailed);
    EXPECT_EQ(batch.report().lineNumber, 1);
}

struct StartCase {
    std::string name;  // what the path is
    std::string path;  // relative to the test directory unless absolute
    int status;
};

TEST(BatchFile, StartFailures)
{
    BatchRun batch;
    const std::string dir = batch.dir.path().string();
    const StartCase cases[] = {
        {"missing file", dir + "/missing.plm", -1},
        {"directory", dir, -1},
        {"no file part", dir + "/", -32000},
        {"empty path", "", -32000},
        {"2048 characters", "/" + std::string(2047, 'x'), -32000},
        {"3000 characters", dir + "/" + std::string(3000, 'x') + ".plm", -32000},
    };
    for (const StartCase& c : cases) {
        BatchRun run;
        run.runFile(c.path);
        EXPECT_EQ(run.report().state, BatchState::CannotOpen) << c.name;
        EXPECT_EQ(run.report().status, c.status) << c.name;
        EXPECT_EQ(run.layer.batch().start(c.path), c.status) << c.name;
        EXPECT_FALSE(run.layer.batch().isOpen()) << c.name;
        EXPECT_TRUE(run.target.calls.empty()) << c.name;
        EXPECT_TRUE(endedAbnormally(run.report())) << c.name;
    }
}

TEST(BatchFile, StartingAnotherBatchClosesTheOpenOne)
{
    BatchRun batch;
    batch.run("OPTIONS OTHER\nEXECUTE STANDARD\n");
    ASSERT_TRUE(batch.layer.batch().isOpen());

    const std::string second = (batch.dir / "second.plm").string();
    testing::writeFile(second, "EXECUTE JACKKNIFE\n");
    batch.runFile(second);

    EXPECT_EQ(batch.methods(), std::vector<std::string>{"runJackknife"});
    EXPECT_EQ(batch.report().file, second);
}

TEST(BatchFile, StopClosesTheBatch)
{
    BatchRun batch;
    batch.run("OPTIONS OTHER\nEXECUTE STANDARD\n");
    batch.layer.batch().stop();

    EXPECT_FALSE(batch.layer.batch().isOpen());
    EXPECT_EQ(batch.report().state, BatchState::Stopped);
    batch.layer.batch().nextLine();
    EXPECT_TRUE(batch.target.calls.empty());
}

TEST(BatchFile, OneMessageForEachAbnormalEnd)
{
    const std::string longLine = "FILE SAVEAS " + std::string(2100, 'x');
    const std::pair<std::string, std::string> cases[] = {
        {"EXECUTE STANDARD\nfile EXIT\n", ":2: unknown statement, the batch stopped: \"file EXIT\""},
        {"OPTIONS OTHER\n", ":1: statement ignored, the batch cannot go on: \"OPTIONS OTHER\""},
        {"# c\nFILE PROJECT_OPTIONS SETPROJECTPATH HOME /h",
         ":2: statement could not be carried out, the batch stopped: "
         "\"FILE PROJECT_OPTIONS SETPROJECTPATH HOME /h\""},
        {longLine, ":1: line longer than 2047 characters, the batch stopped: \"" +
                       longLine.substr(0, 80) + "...\""},
    };
    for (const auto& [text, message] : cases) {
        BatchRun batch;
        batch.run(text);
        EXPECT_EQ(batchStopMessage(batch.report()), batch.path + message);
    }

    BatchRun missing;
    const std::string path = (missing.dir / "none.plm").string();
    missing.runFile(path);
    EXPECT_EQ(batchStopMessage(missing.report()),
              "Cannot run the batch command file \"" + path + "\": it does not exist or cannot be read.");

    BatchRun device;
    device.runFile("/dev/zero");
    EXPECT_EQ(batchStopMessage(device.report()),
              "Cannot run the batch command file \"/dev/zero\": it is not a regular file (a FIFO, "
              "a device or a socket).");

    BatchRun tooLong;
    const std::string longPath = "/" + std::string(2100, 'p');
    tooLong.runFile(longPath);
    EXPECT_EQ(batchStopMessage(tooLong.report()),
              "Cannot run the batch command file \"" + longPath.substr(0, 80) +
                  "...\": the path is too long or names no file.");
}

}  // namespace
}  // namespace kestrova
