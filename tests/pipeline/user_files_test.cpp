// A run never loses or overwrites a user's file: no output replaces one of the run's inputs,
// two runs on the same files do not mix them, a full disk is noticed, an interrupted run
// leaves no outdated results beside its own, and an input that is not a file is refused.
#include "pipeline/pipeline.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../deck/model_builder.h"
#include "../support/temp_dir.h"
#include "deck/raw_data.h"
#include "model/document.h"
#include "model/run_settings.h"
#include "support/file_lock.h"
#include "support/interruption.h"
#include "doubles/recording_host.h"

namespace kestrova {
namespace {

namespace fs = std::filesystem;
using testing::addBlock;
using testing::addPath;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

// Raw data for the model A (a1, a2) -> B (b1) with CASES cases.
std::string rawCases(int cases)
{
    std::string data = "a1 a2 b1\n";
    for (int c = 1; c <= cases; ++c)
        data += std::to_string(c % 5 + 1) + " " + std::to_string((c * 3) % 7 + 1) + " " +
                std::to_string((c * 2) % 5 + 1) + "\n";
    return data;
}

class UserFilesTest : public ::testing::Test {
protected:
    UserFilesTest()
    {
        document.ownerLine = "Tester";
        document.title = "Small";
        addBlock(document, "A", {"a1", "a2"});
        addBlock(document, "B", {"b1"});
        addPath(document, 0, 1);
        writeFile(dir / "data.raw", rawCases(12));
        document.files.rawData = (dir / "data.raw").string();
        writeFile(dir / "model.gph", "PGN graph file of the model");
        document.graphPath = (dir / "model.gph").string();
        writeFile(dir / "run.plm", "EXECUTE STANDARD\n");
        context.options.workingDirectory = dir.path().string();
        context.options.batchFile = (dir / "run.plm").string();
        context.options.showStatusDialogs = false;
    }

    std::string boxes() const
    {
        std::string all;
        for (const RecordedBox& box : host.boxes)
            all += box.caption + "|" + box.text + "\n";
        for (const std::string& text : host.deckErrors)
            all += "errors|" + text + "\n";
        return all;
    }

    TempDir dir;
    Document document;
    RecordingHost host;
    PipelineContext context;
};

// --- Outputs that would replace inputs -----------------------------------------------------

struct Replacement {
    const char* name;
    RunKind kind;
    // Sets DOCUMENT up so that an output of the run names an input; returns that input.
    std::string (*arrange)(Document& document, const fs::path& dir);
};

class OutputReplacesInput : public UserFilesTest,
                            public ::testing::WithParamInterface<Replacement> {};

TEST_P(OutputReplacesInput, IsRefusedNamingBothFilesAndTheInputIsKept)
{
    const std::string input = GetParam().arrange(document, dir.path());
    const std::string before = readFile(input);

    EXPECT_NE(Execute(document, GetParam().kind, host, context), kOk);

    EXPECT_EQ(readFile(input), before) << input;
    const std::string messages = boxes();
    EXPECT_NE(messages.find("is the same file as <" + input + ">"), std::string::npos) << messages;
    EXPECT_TRUE(host.captions.empty()) << "results were extracted";
}

std::string linkDeck(Document& document, const fs::path& dir, std::string_view name)
{
    document.files.deck = (dir / name).string();
    return (dir / name).string();
}

const Replacement kReplacements[] = {
    {"DeckIsTheRawData", RunKind::Standard,
     [](Document& d, const fs::path& dir) { return linkDeck(d, dir, "data.raw"); }},
    {"JackknifeDeckIsTheRawData", RunKind::Jackknife,
     [](Document& d, const fs::path& dir) {
         d.files.jackknifeDeck = (dir / "data.raw").string();
         return (dir / "data.raw").string();
     }},
    {"BootstrapDeckIsTheRawData", RunKind::Bootstrap,
     [](Document& d, const fs::path& dir) {
         d.files.bootstrapDeck = (dir / "data.raw").string();
         return (dir / "data.raw").string();
     }},
    {"DeckIsALinkToTheRawData", RunKind::Standard,
     [](Document& d, const fs::path& dir) {
         fs::create_symlink(dir / "data.raw", dir / "alias.pls");
         linkDeck(d, dir, "alias.pls");
         return (dir / "data.raw").string();
     }},
    {"SeparateDataFileIsTheRawData", RunKind::Standard,
     [](Document& d, const fs::path& dir) {
         fs::rename(dir / "data.raw", dir / "model.DAT");
         d.files.rawData = (dir / "model.DAT").string();
         d.settings.separateData = 1;
         return (dir / "model.DAT").string();
     }},
    {"DeckIsTheGraphFile", RunKind::Standard,
     [](Document& d, const fs::path& dir) { return linkDeck(d, dir, "model.gph"); }},
    {"DeckIsTheBatchFile", RunKind::Standard,
     [](Document& d, const fs::path& dir) { return linkDeck(d, dir, "run.plm"); }},
    {"ListingIsTheDeck", RunKind::Standard,
     [](Document& d, const fs::path& dir) {
         // The deck is written, then the engine's listing would be the deck itself.
         writeFile(dir / "run.lst", "an earlier deck\r\nSTOP\r\n");
         return linkDeck(d, dir, "run.lst");
     }},
    {"CrossLoadingsAreTheDeck", RunKind::Standard,
     [](Document& d, const fs::path& dir) {
         d.kelvoOptions |= kOutputCrossloadings;
         writeFile(dir / "crosslds.txt", "an earlier deck\r\nSTOP\r\n");
         return linkDeck(d, dir, "crosslds.txt");
     }},
    {"NewListingIsTheDeck", RunKind::Standard,
     [](Document& d, const fs::path& dir) {
         d.kelvoOptions |= kNewLstOutput;
         writeFile(dir / "newlst.txt", "an earlier deck\r\nSTOP\r\n");
         return linkDeck(d, dir, "newlst.txt");
     }},
};

INSTANTIATE_TEST_SUITE_P(Outputs, OutputReplacesInput, ::testing::ValuesIn(kReplacements),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UserFilesTest, RunOfADeckNamedLikeItsListingKeepsTheDeck)
{
    ASSERT_EQ(Generate(document, RunKind::Standard, host, context), kOk) << boxes();
    fs::rename(dir / "model.pls", dir / "run.lst");
    const std::string deck = readFile(dir / "run.lst");
    document.files.deck = (dir / "run.lst").string();

    EXPECT_EQ(kestrova::Run(document, RunKind::Standard, host, context), kFailed);

    EXPECT_EQ(readFile(dir / "run.lst"), deck);
    EXPECT_NE(boxes().find("is the same file as <" + (dir / "run.lst").string() + ">"),
              std::string::npos)
        << boxes();
}

TEST_F(UserFilesTest, InMemoryRunRefusesANewListingThatIsTheRawData)
{
    fs::rename(dir / "data.raw", dir / "new_fmt.lst");
    document.files.rawData = (dir / "new_fmt.lst").string();
    const std::string before = readFile(dir / "new_fmt.lst");
    EXPECT_EQ(ExecuteInMemory(document, host, context), kInMemoryEngineFailed);
    EXPECT_EQ(readFile(dir / "new_fmt.lst"), before);
    EXPECT_NE(boxes().find("is the same file as"), std::string::npos) << boxes();
}

// --- Two runs on the same files ------------------------------------------------------------

TEST_F(UserFilesTest, DeckLockedByAnotherRunIsRefusedAtOnceNamingTheFileAndTheProcess)
{
    const std::string deck = (dir / "model.pls").string();
    const FileLock::Taken other = FileLock::take(deck);
    ASSERT_TRUE(other.lock);

    EXPECT_EQ(Execute(document, RunKind::Standard, host, context), kFailed);

    EXPECT_FALSE(fs::exists(deck));
    ASSERT_EQ(host.boxes.size(), 1u) << boxes();
    EXPECT_EQ(host.boxes[0].text, "The file <" + deck + "> is in use by another run (process " +
                                      std::to_string(::getpid()) +
                                      "). Wait until that run has ended, or give this run "
                                      "other file names.");
}

TEST_F(UserFilesTest, ListingLockedByAnotherRunIsRefusedToo)
{
    const FileLock::Taken other = FileLock::take((dir / "BOOT.lst").string());
    ASSERT_TRUE(other.lock);
    EXPECT_EQ(kestrova::Run(document, RunKind::Bootstrap, host, context), kFailed);
    EXPECT_NE(boxes().find("BOOT.lst> is in use by another run"), std::string::npos) << boxes();
}

TEST_F(UserFilesTest, LockOfAKilledRunNeverBlocks)
{
    const std::string deck = (dir / "model.pls").string();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const FileLock::Taken taken = FileLock::take(deck);
        ::kill(::getpid(), taken.lock ? SIGKILL : SIGTERM);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    EXPECT_EQ(Execute(document, RunKind::Standard, host, context), kOk) << boxes();
    EXPECT_FALSE(fs::exists(dir / ".model.pls.lock"));
}

// --- Full disks ----------------------------------------------------------------------------

struct FullFile {
    const char* name;
    const char* file;  // linked to /dev/full
    std::uint32_t kelvoOptions;
    const char* message;
};

class FullDisk : public UserFilesTest, public ::testing::WithParamInterface<FullFile> {};

TEST_P(FullDisk, EndsTheRunInErrorWithoutExtracting)
{
    fs::create_symlink("/dev/full", dir / GetParam().file);
    document.kelvoOptions |= GetParam().kelvoOptions;

    EXPECT_EQ(Execute(document, RunKind::Standard, host, context), kFailed);

    ASSERT_EQ(host.boxes.size(), 1u) << boxes();
    EXPECT_EQ(host.boxes[0].caption, "PLS Execution Error");
    EXPECT_NE(host.boxes[0].text.find(GetParam().message), std::string::npos) << boxes();
    EXPECT_TRUE(host.captions.empty()) << "results were extracted";
}

const FullFile kFullFiles[] = {
    {"Listing", "model.lst", 0, "could not be written in full; the disk may be full"},
    {"CrossLoadings", "crosslds.txt", kOutputCrossloadings,
     "could not be written in full; the disk may be full"},
};

INSTANTIATE_TEST_SUITE_P(Files, FullDisk, ::testing::ValuesIn(kFullFiles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UserFilesTest, InMemoryRunNoticesANewListingCutOffByAFullDisk)
{
    fs::create_symlink("/dev/full", dir / "new_fmt.lst");
    EXPECT_EQ(ExecuteInMemory(document, host, context), kInMemoryEngineFailed);
    EXPECT_NE(boxes().find("new_fmt.lst> could not be written in full"), std::string::npos)
        << boxes();
}

// A tmpfs of 64 KiB mounted for one test; mounted() is false where mounting is not allowed.
class TinyFileSystem {
public:
    explicit TinyFileSystem(const fs::path& where) : path_(where)
    {
        fs::create_directory(path_);
        mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=64k") == 0;
    }
    ~TinyFileSystem()
    {
        if (mounted_)
            ::umount(path_.c_str());
    }
    bool mounted() const { return mounted_; }

private:
    fs::path path_;
    bool mounted_ = false;
};

TEST_F(UserFilesTest, BootstrapDeckTooLargeForTheFreeSpaceIsRefusedBeforeWriting)
{
    const TinyFileSystem tiny(dir / "tiny");
    if (!tiny.mounted())
        GTEST_SKIP() << "mounting a tmpfs is not allowed here";
    writeFile(dir / "data.raw", rawCases(200));
    document.files.bootstrapDeck = (dir / "tiny" / "BOOT.pls").string();
    document.settings.bootstrapDecks = 1000;

    EXPECT_EQ(Generate(document, RunKind::Bootstrap, host, context), kFailed);

    EXPECT_FALSE(fs::exists(dir / "tiny" / "BOOT.pls"));
    ASSERT_EQ(host.deckErrors.size(), 1u) << boxes();
    // 1001 decks of 200 records of 3 x 12 + 10 bytes each.
    EXPECT_NE(host.deckErrors[0].find("Not enough free disk space for the bootstrap deck <" +
                                      (dir / "tiny" / "BOOT.pls").string() +
                                      ">: its 1001 decks need at least 8994 KB"),
              std::string::npos)
        << host.deckErrors[0];
}

// --- Interrupts ------------------------------------------------------------------------------

struct Interrupt {
    const char* name;
    int signal;
    int status;
    const char* verb;
};

class InterruptedBootstrap : public UserFilesTest,
                             public ::testing::WithParamInterface<Interrupt> {};

// A bootstrap run of 1000 samples interrupted while the engine runs: the process ends with
// 128 + the signal's number after one line, and neither a partial listing nor the report and
// raw files of the earlier run are left beside the new deck.
TEST_P(InterruptedBootstrap, LeavesNoOutdatedReportAndSaysWhatWasStopped)
{
    document.settings.resamplingFlags |= kOutputRawData;
    document.settings.bootstrapDecks = 10;
    ASSERT_EQ(Execute(document, RunKind::Bootstrap, host, context), kOk) << boxes();
    ASSERT_TRUE(fs::exists(dir / "BOOT.out"));
    ASSERT_TRUE(fs::exists(dir / "raw_wts.out"));
    document.settings.bootstrapDecks = 1000;
    writeFile(dir / "data.raw", rawCases(60));

    const fs::path errors = dir / "stderr.txt";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int fd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, STDERR_FILENO);
        interruption::install("kestrova");
        Execute(document, RunKind::Bootstrap, host, context);
        ::_exit(0);
    }
    // The engine has started once the new listing holds its banner.
    std::error_code error;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!(fs::exists(dir / "BOOT.lst", error) &&
             fs::last_write_time(dir / "BOOT.lst", error) > fs::last_write_time(dir / "BOOT.out", error)) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    ::kill(child, GetParam().signal);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);

    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), GetParam().status);
    const std::string line = readFile(errors);
    EXPECT_EQ(line.substr(0, line.find(';')), std::string("kestrova: ") + GetParam().verb) << line;
    EXPECT_NE(line.find("stopped the bootstrap engine run of <" + (dir / "BOOT.pls").string() + ">"),
              std::string::npos)
        << line;
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
    for (const char* stale : {"BOOT.out", "raw_wts.out", "raw_lds.out", "raw_pth.out", "BOOT.lst"})
        EXPECT_FALSE(fs::exists(dir / stale)) << stale;
    EXPECT_TRUE(readFile(dir / "BOOT.pls").ends_with("STOP\r\n"));
}

const Interrupt kInterrupts[] = {
    {"Sigint", SIGINT, 130, "interrupted"},
    {"Sigterm", SIGTERM, 143, "terminated"},
};

INSTANTIATE_TEST_SUITE_P(Signals, InterruptedBootstrap, ::testing::ValuesIn(kInterrupts),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Inputs that are not files ---------------------------------------------------------------

TEST_F(UserFilesTest, FifoAsRawDataIsRefusedWithoutWaiting)
{
    const fs::path fifo = dir / "fifo.raw";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    document.files.rawData = fifo.string();

    EXPECT_EQ(Generate(document, RunKind::Standard, host, context), kRawNotRegularFile);

    ASSERT_EQ(host.boxes.size(), 1u) << boxes();
    EXPECT_EQ(host.boxes[0].text, "The raw data file <" + fifo.string() +
                                      "> is not a regular file (it is a FIFO, a device or a "
                                      "socket) and cannot be read.");
    EXPECT_FALSE(fs::exists(dir / "model.pls"));
}

TEST_F(UserFilesTest, DeviceAsRawDataIsRefused)
{
    document.files.rawData = "/dev/zero";
    EXPECT_EQ(Generate(document, RunKind::Standard, host, context), kRawNotRegularFile);
}

}  // namespace
}  // namespace kestrova
