#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/app_paths.h"
#include "support/message_reporter.h"
#include "doubles/recording_host.h"
#include "temp_dir.h"

namespace kestrova {
namespace {

using testing::readFile;
using testing::TempDir;
using testing::writeFile;

constexpr LocalTime kMorning{2026, 3, 7, 9, 5, 2};

Clock fixedClock()
{
    return [] { return kMorning; };
}

TEST(MessageReporter, StatusLevelReachesOnlyTheHelpLine)
{
    RecordingHost host;
    MessageReporter reporter(&host, MessageReporter::kToMessageBox | MessageReporter::kToStatus,
                             31 | 0x40);
    reporter.report("pipeline.cpp", 10, 6, "Generate", "Indicator X1 has no data", 9);
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_EQ(host.helpLines, std::vector<std::string>{"Indicator X1 has no data"});
}

TEST(MessageReporter, LogLineLayoutFollowsTheFormatOptions)
{
    struct Case {
        unsigned options;
        const char* line;
    } cases[] = {
        {0x40 | 0x100, "20260307.090502[PGEN(5)deck.cpp:[77]] Deck Too many cases\r\n"},
        {0x40, "20260307.090502Deck Too many cases\r\n"},
        {0x100, "[PGEN(5)deck.cpp:[77]] Deck Too many cases\r\n"},
        {0, "Deck Too many cases\r\n"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const auto path = dir / "trace.txt";
        MessageReporter reporter(nullptr, MessageReporter::kToLogFile, 31, c.options);
        reporter.setClock(fixedClock());
        ASSERT_EQ(reporter.openLogFile(path), 0);
        reporter.report("deck.cpp", 77, 5, "Deck", "Too many cases", 1);
        reporter.closeLogFile();
        EXPECT_EQ(readFile(path), c.line) << c.options;
    }
}

TEST(MessageReporter, BoxTextIconAndCaptionFollowLevelAndOptions)
{
    struct Case {
        unsigned level;
        unsigned options;
        Icon icon;
        const char* text;
    } cases[] = {
        {1, 0, Icon::Error, "Cannot open"},
        {2, 0, Icon::Exclamation, "Cannot open"},
        {4, 0, Icon::Information, "Cannot open"},
        {32, 0, Icon::Information, "Cannot open"},
        {16, 0x40, Icon::Error, "20260307.090502\r\nCannot open"},
        {16, 0x100, Icon::Error, "SIO(9)io.cpp:[5]\r\nCannot open"},
        {64, 0, Icon::Error, "20260307.090502\r\nSIO(9)io.cpp:[5]\r\nCannot open"},
    };
    for (const Case& c : cases) {
        RecordingHost host;
        MessageReporter reporter(&host, MessageReporter::kToMessageBox | MessageReporter::kToStatus,
                                 0xff, c.options);
        reporter.setClock(fixedClock());
        reporter.report("io.cpp", 5, 9, "Multigroup", "Cannot open", c.level);
        ASSERT_EQ(host.boxes.size(), 1u) << c.level;
        EXPECT_EQ(host.boxes[0].caption, "Multigroup");
        EXPECT_EQ(host.boxes[0].text, c.text) << c.level;
        EXPECT_EQ(host.boxes[0].icon, c.icon) << c.level;
        EXPECT_EQ(host.boxes[0].buttons, Buttons::Ok);
        EXPECT_TRUE(host.helpLines.empty());
    }
}

TEST(MessageReporter, ReportBelowTheMaskStillReachesTheNextReporter)
{
    RecordingHost first, second;
    MessageReporter head(&first, MessageReporter::kToMessageBox, 0x1);
    MessageReporter tail(&second, MessageReporter::kToMessageBox, 0x4);
    head.setNext(&tail);
    head.report("a.cpp", 1, 0, "Note", "only for the tail", 4);
    EXPECT_TRUE(first.boxes.empty());
    ASSERT_EQ(second.boxes.size(), 1u);
    EXPECT_EQ(second.boxes[0].text, "only for the tail");

    head.report("a.cpp", 1, 0, "Both", "for both", 5);
    EXPECT_EQ(first.boxes.size(), 1u);
    EXPECT_EQ(second.boxes.size(), 2u);
}

TEST(MessageReporter, MissingDestinationsAreDroppedSilently)
{
    RecordingHost host;
    MessageReporter noHost(nullptr, 0xf, 0xff);
    noHost.report("a.cpp", 1, 0, "C", "no host, no log file", 1);
    noHost.report("a.cpp", 1, 0, "C", "no status window", 9);
    MessageReporter statusOff(&host, MessageReporter::kToMessageBox, 0xff);
    statusOff.report("a.cpp", 1, 0, "C", "status destination off", 9);
    EXPECT_TRUE(host.helpLines.empty());
    EXPECT_TRUE(host.boxes.empty());
}

TEST(MessageReporter, LogFileIsCreatedAnewAndKeptOnceOpen)
{
    TempDir dir;
    writeFile(dir / "old.txt", "previous run\r\n");
    MessageReporter reporter(nullptr, MessageReporter::kToLogFile, 1);
    reporter.setClock(fixedClock());
    EXPECT_EQ(reporter.openLogFile(dir / "old.txt"), 0);
    EXPECT_EQ(reporter.openLogFile(dir / "other.txt"), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "other.txt"));
    reporter.report("a.cpp", 1, 0, "C", "first", 1);
    reporter.report("a.cpp", 2, 0, "C", "second", 1);
    EXPECT_EQ(readFile(dir / "old.txt"), "C first\r\nC second\r\n");

    MessageReporter failing(nullptr, MessageReporter::kToLogFile, 1);
    EXPECT_EQ(failing.openLogFile(dir / "missing" / "log.txt"), -32000);
    EXPECT_FALSE(failing.hasLogFile());
}

TEST(MessageReporter, TimestampAndModuleTags)
{
    EXPECT_EQ(formatTimestamp(kMorning), "20260307.090502");
    EXPECT_EQ(formatTimestamp({999, 12, 31, 23, 59, 58}), " 9991231.235958");
    const char* tags[] = {"DYN", "ENG", "IOFMT", "LP", "MSGOBJ", "PGEN", "PLS", "PLS", "KSTW", "SIO"};
    for (int code = 0; code < 10; ++code)
        EXPECT_EQ(moduleTag(code), tags[code]) << code;
    EXPECT_EQ(moduleTag(10), "???");
    EXPECT_EQ(moduleTag(-1), "???");
}

EnvironmentLookup fakeEnvironment(std::map<std::string, std::string> variables)
{
    return [variables = std::move(variables)](const char* name) -> const char* {
        auto found = variables.find(name);
        return found == variables.end() ? nullptr : found->second.c_str();
    };
}

TEST(AppPaths, IniFileLocation)
{
    struct Case {
        std::map<std::string, std::string> environment;
        const char* path;
    } cases[] = {
        {{{"KESTROVA_INI", "/tmp/t.ini"}, {"XDG_CONFIG_HOME", "/x"}, {"HOME", "/h"}}, "/tmp/t.ini"},
        {{{"XDG_CONFIG_HOME", "/x"}, {"HOME", "/h"}}, "/x/kestrova/kestrova.ini"},
        {{{"XDG_CONFIG_HOME", "relative"}, {"HOME", "/h"}}, "/h/.config/kestrova/kestrova.ini"},
        {{{"KESTROVA_INI", ""}, {"HOME", "/h"}}, "/h/.config/kestrova/kestrova.ini"},
        {{}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(applicationIniPath(fakeEnvironment(c.environment)).string(), c.path);
}

TEST(AppPaths, TraceFileDirectoryIsCreated)
{
    TempDir dir;
    const std::string state = (dir / "state").string();
    EXPECT_EQ(traceFilePath(fakeEnvironment({{"XDG_STATE_HOME", state}})),
              dir / "state" / "kestrova" / "boot_crash_trace.txt");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "state" / "kestrova"));

    const std::string home = dir.path().string();
    EXPECT_EQ(traceFilePath(fakeEnvironment({{"HOME", home}})),
              dir / ".local" / "state" / "kestrova" / "boot_crash_trace.txt");

    writeFile(dir / "file", "");
    EXPECT_TRUE(traceFilePath(fakeEnvironment({{"XDG_STATE_HOME", (dir / "file").string()}})).empty());
}

TEST(AppPaths, DataDirectoryOfAnInstalledOrBuildTree)
{
    TempDir dir;
    // An installed tree (usr/bin, usr/share/kestrova), a program without its share
    // directory (opt/bin), and two data directories of the XDG search path.
    for (const char* sub : {"usr/bin", "usr/share/kestrova", "opt/bin", "first/share",
                            "second/share/kestrova", "third/share/kestrova"})
        std::filesystem::create_directories(dir / sub);
    const std::string installed = (dir / "usr" / "bin" / "kestrova").string();
    const std::string alone = (dir / "opt" / "bin" / "kestrova").string();
    const std::string searchPath = "relative/share:" + (dir / "first" / "share").string() + ":" +
                                   (dir / "second" / "share").string() + ":" +
                                   (dir / "third" / "share").string();
    struct Case {
        std::string executable;
        std::map<std::string, std::string> environment;
        std::filesystem::path expected;
    } cases[] = {
        {installed, {{"KESTROVA_DATA_DIR", "/elsewhere"}}, "/elsewhere"},
        {installed, {{"KESTROVA_DATA_DIR", ""}}, dir / "usr" / "share" / "kestrova"},
        {installed, {{"XDG_DATA_DIRS", searchPath}}, dir / "usr" / "share" / "kestrova"},
        {alone, {{"XDG_DATA_DIRS", searchPath}}, dir / "second" / "share" / "kestrova"},
        {"", {{"XDG_DATA_DIRS", searchPath}}, dir / "second" / "share" / "kestrova"},
        {alone, {{"XDG_DATA_DIRS", (dir / "first" / "share").string()}}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(applicationDataDirectory(c.executable, fakeEnvironment(c.environment)), c.expected)
            << c.executable;
}

TEST(AppPaths, RunningExecutableIsThisTest)
{
    EXPECT_EQ(runningExecutable().filename(), "test_support");
}

TEST(MessageReporter, ApplicationReporterWritesTheTraceFile)
{
    TempDir dir;
    RecordingHost host;
    auto reporter = createApplicationReporter(
        &host, fakeEnvironment({{"XDG_STATE_HOME", dir.path().string()}}));
    reporter->setClock(fixedClock());
    reporter->report("shell.cpp", 12, 8, "Start", "ready", 1);
    reporter->report("pipeline.cpp", 3, 6, "Generate", "no data", 9);
    reporter.reset();

    EXPECT_EQ(readFile(dir / "kestrova" / "boot_crash_trace.txt"), "Start ready\r\n");
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, "ready");
    EXPECT_EQ(host.helpLines, std::vector<std::string>{"no data"});
}

}  // namespace
}  // namespace kestrova
