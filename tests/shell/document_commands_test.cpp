#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

#include "deck/project.h"
#include <iterator>
#include <string>

#include "model/document.h"
#include "shell/command_layer.h"
#include "shell/document_commands.h"
#include "support/file_identity.h"
#include "support/profile.h"
#include "common/test_paths.h"
#include "doubles/recording_host.h"

namespace kestrova {
namespace {

namespace fs = std::filesystem;

class ScratchDirectory {
public:
    ScratchDirectory()
    {
        path_ = fs::temp_directory_path() / ("kestrova-commands-" + std::to_string(::getpid()));
        fs::create_directories(path_);
    }
    ~ScratchDirectory() { fs::remove_all(path_); }
    std::string file(const std::string& name, const std::string& text = "") const
    {
        const std::string path = (path_ / name).string();
        std::ofstream(path) << text;
        return path;
    }
    std::string path() const { return path_.string(); }

private:
    fs::path path_;
};

TEST(LocalDataFileName, WindowsAndRelativeNamesFromGraphFiles)
{
    ScratchDirectory dir;
    const std::string here = dir.file("mobi.raw");
    fs::create_directories(dir.path() + "/data");
    const std::string nested = dir.file("data/other.raw");
    struct Case {
        std::string linked, expected;
    } cases[] = {
        {here, here},                                       // exists as written
        {"C:\\work\\mobi.raw", here},                       // file part beside the graph
        {dir.path() + "\\data\\other.raw", nested},         // backslashes as separators
        {"C:\\work\\absent.raw", "C:\\work\\absent.raw"},   // nothing found: as written
        {"plain.raw", "plain.raw"},                         // found nowhere: as written
        {"mobi.raw", here},                                 // relative: beside the graph
    };
    for (const Case& c : cases)
        EXPECT_EQ(localDataFileName(c.linked, dir.path()), c.expected) << c.linked;
}

TEST(DocumentCommands, LinkingRawDataReportsTheReadersOutcome)
{
    ScratchDirectory dir;
    RecordingHost host;
    MemoryProfile profile;
    DocumentCommands commands(host, profile);
    CommandLayer layer(commands, host);
    commands.attach(layer);

    struct Case {
        const char* text;
        const char* message;  // null: no message, raw data ready
    } cases[] = {
        {"a b\n1 2\n3 4\n", nullptr},
        {"a a\n1 2\n", "There are at least 2 variables with the same name in the raw data file."},
        {"1 2\n3 4\n", "The raw data file contained no variable names."},
        {"a b c\n1 2 3\n4\n", "End of file reached before last case was complete."},
    };
    for (const Case& c : cases) {
        host.boxes.clear();
        commands.linkFile(LinkKind::RawData, dir.file("data.raw", c.text));
        if (c.message == nullptr) {
            EXPECT_TRUE(host.boxes.empty()) << c.text;
            EXPECT_TRUE(layer.rawDataReady()) << c.text;
        } else {
            ASSERT_EQ(host.boxes.size(), 1u) << c.text;
            EXPECT_EQ(host.boxes[0].caption, "Kestrova Error");
            EXPECT_EQ(host.boxes[0].text, c.message);
            EXPECT_FALSE(layer.rawDataReady()) << c.text;
        }
    }
    host.boxes.clear();
    commands.linkFile(LinkKind::RawData, dir.path() + "/absent.raw");
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, "Could not open raw data file");

    // A FIFO is refused at once instead of waiting for a writer.
    host.boxes.clear();
    const std::string fifo = dir.path() + "/fifo.raw";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    commands.linkFile(LinkKind::RawData, fifo);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, "The raw data file <" + fifo +
                                      "> is not a regular file (it is a FIFO, a device or a "
                                      "socket) and cannot be read.");
}

TEST(DocumentCommands, LinkingAllFilesTakesOnlyWhatChanged)
{
    ScratchDirectory dir;
    RecordingHost host;
    MemoryProfile profile;
    DocumentCommands commands(host, profile);
    CommandLayer layer(commands, host);
    commands.attach(layer);
    Command save{command::kSaveAs, CommandOrigin::Batch, {}};
    save.arguments.saveAsName = dir.path() + "/model.gph";
    ASSERT_EQ(commands.saveAs(save), kOk);
    const std::string raw = dir.file("data.raw", "a b\n1 2\n");
    ASSERT_EQ(commands.linkFile(LinkKind::RawData, raw), kOk);
    Document& doc = *commands.document();
    doc.settings.dimensionShown = 3;

    // The same raw data name is not read again, though the file would now fail.
    dir.file("data.raw", "a b\n1\n");
    LinkedFiles files = doc.files;
    files.deck = "run1.pls";
    files.results = "*.lst";
    files.log = dir.path() + "/run.log";
    host.boxes.clear();
    host.helpLines.clear();
    EXPECT_EQ(commands.linkFiles(files), kOk);
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_TRUE(layer.rawDataReady());
    EXPECT_EQ(std::count(host.helpLines.begin(), host.helpLines.end(),
                         "Linking a Raw Data File..."), 0);
    EXPECT_EQ(doc.files.deck.str(), "run1.pls");
    EXPECT_EQ(doc.files.results.str(), "");  // an unresolved pattern is no file
    EXPECT_EQ(doc.settings.dimensionShown, 0);
    EXPECT_EQ(host.captions.back(), "Kestrova - model.gph ");
    EXPECT_TRUE(fs::exists(files.log.str()));

    // A new raw data name is read; a log that cannot be opened says so.
    files.rawData = raw + ".other";
    fs::copy_file(raw, files.rawData.str());
    files.log = dir.path() + "/no-such-directory/run.log";
    EXPECT_NE(commands.linkFiles(files), kOk);
    ASSERT_EQ(host.boxes.size(), 2u);
    EXPECT_EQ(host.boxes[0].caption, "Kestrova Log File Open Error");
    EXPECT_EQ(host.boxes[1].text, "End of file reached before last case was complete.");
    EXPECT_FALSE(layer.rawDataReady());
}

TEST(DocumentCommands, CaptionShowsTheDimensionShown)
{
    ScratchDirectory dir;
    RecordingHost host;
    MemoryProfile profile;
    DocumentCommands commands(host, profile);
    Command save{command::kSaveAs, CommandOrigin::Batch, {}};
    save.arguments.saveAsName = dir.path() + "/model";
    commands.document()->settings.dimensionShown = 2;
    ASSERT_EQ(commands.saveAs(save), kOk);
    EXPECT_EQ(host.captions.back(), "Kestrova - model.gph (2)");
    commands.linkFile(LinkKind::Results, "*.lst");
    EXPECT_EQ(host.captions.back(), "Kestrova - model.gph ");
}

TEST(DocumentCommands, SaveAsOverTheRawDataIsRefusedAndKeepsIt)
{
    ScratchDirectory dir;
    RecordingHost host;
    MemoryProfile profile;
    DocumentCommands commands(host, profile);
    const std::string raw = dir.file("data.gph", "a b\n1 2\n");
    commands.linkFile(LinkKind::RawData, raw);

    Command saveAs{command::kSaveAs, CommandOrigin::Batch, {}};
    saveAs.arguments.saveAsName = raw;
    EXPECT_EQ(commands.saveAs(saveAs), kFailed);

    std::ifstream in(raw);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "a b\n1 2\n");
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].caption, "Kestrova File Save Error");
    EXPECT_EQ(host.boxes[0].text, replacedInputMessage(raw, raw));
}

TEST(DocumentCommands, SaveAsAddsTheExtensionAndRecordsTheName)
{
    ScratchDirectory dir;
    RecordingHost host;
    MemoryProfile profile;
    DocumentCommands commands(host, profile);
    commands.document()->addConstruct();

    Command saveAs{command::kSaveAs, CommandOrigin::Batch, {}};
    saveAs.arguments.saveAsName = dir.path() + "/model";
    ASSERT_EQ(commands.saveAs(saveAs), 0);
    EXPECT_TRUE(fs::exists(dir.path() + "/model.gph"));
    EXPECT_EQ(commands.document()->graphPath.str(), dir.path() + "/model.gph");

    Command open{command::kOpenGraph, CommandOrigin::Batch, {}};
    open.arguments.graphFile = dir.path() + "/model.gph";
    EXPECT_EQ(commands.openGraph(open), 1);
    EXPECT_EQ(commands.document()->constructCount(), 1);

    open.arguments.graphFile = dir.path() + "/absent.gph";
    EXPECT_EQ(commands.openGraph(open), 3);
    EXPECT_EQ(commands.document()->constructCount(), 1);
    EXPECT_EQ(host.boxes.back().caption, "Kestrova File Open Error");
}

TEST(DocumentCommands, AnOpenedGraphWhoseDataNameIsFoundBesideItHasNothingUnsaved)
{
    ScratchDirectory dir;
    RecordingHost host;
    MemoryProfile profile;
    const fs::path example = testing::sourceDirectory() / "examples" / "ecsi";
    fs::copy_file(example / "ecsi.gph", dir.path() + "/ecsi.gph");
    fs::copy_file(example / "mobi.raw", dir.path() + "/mobi.raw");
    DocumentCommands commands(host, profile);

    Command open{command::kOpenGraph, CommandOrigin::Menu, {}};
    open.arguments.graphFile = dir.path() + "/ecsi.gph";
    ASSERT_EQ(commands.openGraph(open), 1);
    // The data name the graph holds is taken as found beside it: no edit of the user's.
    EXPECT_EQ(commands.document()->files.rawData.str(), dir.path() + "/mobi.raw");
    EXPECT_FALSE(commands.document()->modified());
    EXPECT_FALSE(commands.document()->canUndo());

    // A raw data file named with the command is a change of the model.
    fs::copy_file(example / "mobi.raw", dir.path() + "/other.raw");
    open.arguments.rawDataFile = dir.path() + "/other.raw";
    ASSERT_EQ(commands.openGraph(open), 1);
    EXPECT_TRUE(commands.document()->modified());
}

TEST(DocumentCommands, MemorySettingsOfTheIniFileReachTheEngineRuns)
{
    RecordingHost host;
    MemoryProfile profile;
    profile.write("KESTROVA", "MEMORY_REAL", "900000");
    profile.write("KESTROVA", "MEMORY_INTEGER", "300000");
    profile.write("KESTROVA", "MEMORY_CHARACTER", "50000");
    DocumentCommands commands(host, profile);
    const PipelineOptions& options = commands.pipeline().options;
    EXPECT_EQ(options.memoryReal, 900000);
    EXPECT_EQ(options.memoryInteger, 300000);
    EXPECT_EQ(options.memoryCharacter, 50000);
}

TEST(DocumentCommands, DrawsFileOfTheIniFileReachesTheBootstrapRuns)
{
    RecordingHost host;
    MemoryProfile profile;
    profile.write("KESTROVA", "BOOTSTRAP_DRAWS_FILE", "/data/draws 200.txt");
    DocumentCommands commands(host, profile);
    EXPECT_EQ(commands.preferences().bootstrapDrawsFile, "/data/draws 200.txt");
    EXPECT_EQ(commands.pipeline().options.bootstrapDrawsFile, "/data/draws 200.txt");
}

TEST(DocumentCommands, LinkedNameLongerThanTheGraphFileHoldsIsKeptAndWarnedOf)
{
    ScratchDirectory dir;
    RecordingHost host;
    MemoryProfile profile;
    DocumentCommands commands(host, profile);
    const std::string longName = dir.path() + "/" + std::string(300, 'r') + ".raw";
    commands.document()->files.rawData = longName;
    commands.document()->files.results = "short.lst";

    Command saveAs{command::kSaveAs, CommandOrigin::Batch, {}};
    saveAs.arguments.saveAsName = dir.path() + "/model.gph";
    ASSERT_EQ(commands.saveAs(saveAs), 0);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].caption, "Kestrova Warning");
    EXPECT_EQ(host.boxes[0].text, "The graph file <" + dir.path() +
                                      "/model.gph> holds only the first 256 characters of a "
                                      "linked file name; these names were cut there: raw data "
                                      "file. The open model keeps them in full.");
    EXPECT_EQ(commands.document()->files.rawData.str(), longName);
}

TEST(DocumentCommands, GraphFilesAreOpenedThroughTheProjectsGraphDirectory)
{
    ScratchDirectory dir;
    RecordingHost host;
    MemoryProfile profile;
    DocumentCommands commands(host, profile);
    commands.document()->addConstruct();
    fs::create_directories(dir.path() + "/graphs");
    Command saveAs{command::kSaveAs, CommandOrigin::Batch, {}};
    saveAs.arguments.saveAsName = dir.path() + "/graphs/model.gph";
    ASSERT_EQ(commands.saveAs(saveAs), 0);

    Command setPath{command::kSetProjectPath, CommandOrigin::Batch, {}};
    setPath.arguments.projectPathKind = kProjectGraphFiles;
    setPath.arguments.projectPath = dir.path() + "/graphs";
    ASSERT_EQ(commands.setProjectPath(setPath), 0);
    Command open{command::kOpenGraph, CommandOrigin::Batch, {}};
    open.arguments.graphFile = "model.gph";
    EXPECT_EQ(commands.openGraph(open), 1);
    EXPECT_EQ(commands.document()->constructCount(), 1);
    EXPECT_EQ(commands.document()->graphPath.str(), dir.path() + "/graphs/model.gph");
}

TEST(DocumentCommands, OutputDirectoriesOfAProjectAreNotSupportedAndSaySo)
{
    RecordingHost host;
    MemoryProfile profile;
    DocumentCommands commands(host, profile);
    for (int kind : {kProjectAllOutput, kProjectInteger22}) {
        host.boxes.clear();
        Command setPath{command::kSetProjectPath, CommandOrigin::Batch, {}};
        setPath.arguments.projectPathKind = kind;
        setPath.arguments.projectPath = "/out";
        EXPECT_NE(commands.setProjectPath(setPath), 0);
        ASSERT_EQ(host.boxes.size(), 1u);
        EXPECT_NE(host.boxes[0].text.find("is not supported"), std::string::npos);
    }
}

TEST(DocumentCommands, RunWithoutRawDataThatWasReadNamesTheCause)
{
    RecordingHost host;
    MemoryProfile profile;
    DocumentCommands commands(host, profile);
    CommandLayer layer(commands, host);
    commands.attach(layer);
    const Command run{command::kRunStandard, CommandOrigin::Batch, {}};
    EXPECT_NE(commands.runStandard(run), 0);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text.find("Could not open raw data file"), std::string::npos);
    EXPECT_NE(host.boxes[0].text.find("No raw data file has been read"), std::string::npos);
    EXPECT_TRUE(host.deckErrors.empty());
}

}  // namespace
}  // namespace kestrova
