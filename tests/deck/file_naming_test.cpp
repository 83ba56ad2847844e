/*
 * Checks how file names are formed from a document's graph and deck names, and how a project
 * file's directories are loaded, changed and applied. Each row of the naming table gets its own
 * directory tree, and its placeholders become real paths just before use, so rows need not know
 * where the temporary directory lies. The project tests load p.ini from a directory of their own,
 * and the last one carries the project on into reading a raw data file.
 */
#include "deck/file_naming.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "deck/project.h"
#include "deck/raw_data.h"
#include "model/document.h"
#include "model/error_text.h"
#include "../support/temp_dir.h"

namespace kestrova {
namespace {

using testing::TempDir;
using testing::writeFile;

struct NamingCase {
    const char* what;
    const char* graph;   // graph file under the test directory; empty: untitled
    const char* linked;  // linked deck name ("@" stands for the test directory)
    int kind;
    const char* expected;  // "@" the test directory, "~" the working directory
};

// Searches from the start again after each replacement, so DIR must hold no '@' and CWD no '~', or
// the inserted text would be found again. With dir /t, "@/work/run1.pls" becomes
// "/t/work/run1.pls".
std::string expand(std::string text, const std::string& dir, const std::string& cwd)
{
    for (std::size_t at; (at = text.find('@')) != std::string::npos;)
        text.replace(at, 1, dir);
    for (std::size_t at; (at = text.find('~')) != std::string::npos;)
        text.replace(at, 1, cwd);
    return text;
}

class FileNamingTable : public ::testing::TestWithParam<NamingCase> {};

TEST_P(FileNamingTable, ResolvesLinkedNames)
{
    const NamingCase& c = GetParam();
    TempDir temp;
    // Some rows depend on a directory being there, so work/sub must exist, while "gone" is never
    // created. The working directory lies beside work, so a result shows which of the two it was
    // based on.
    std::filesystem::create_directories(temp / "work" / "sub");
    std::filesystem::create_directories(temp / "cwd");
    const std::string dir = temp.path().string();
    const std::string cwd = (temp / "cwd").string();
    Document document;
    if (*c.graph != '\0')
        document.graphPath = dir + "/" + c.graph;
    // All three fields get the same name, so a row needs only its kind to say which deck is meant.
    document.files.deck = expand(c.linked, dir, cwd);
    document.files.bootstrapDeck = expand(c.linked, dir, cwd);
    document.files.jackknifeDeck = expand(c.linked, dir, cwd);
    EXPECT_EQ(nameForKind(document, c.kind, cwd), expand(c.expected, dir, cwd));
}

// With an empty linked name the standard deck and listing take the graph's stem, the others BOOT
// or JACK. A linked name without an extension gets the one for the kind, so run1 gives run1.pls or
// run1.lst; run1.dck keeps its own, and the point in "run1." asks for none. A bare drive resolves
// to the working directory, and a missing graph directory drops out of the result.
INSTANTIATE_TEST_SUITE_P(
    Examples, FileNamingTable,
    ::testing::Values(
        NamingCase{"standard deck", "work/model.gph", "", kDeckFileKind, "@/work/model.pls"},
        NamingCase{"standard listing", "work/model.gph", "", kStandardListingKind,
                   "@/work/model.lst"},
        NamingCase{"bootstrap deck", "work/model.gph", "", kBootstrapDeckKind, "@/work/BOOT.pls"},
        NamingCase{"bootstrap listing", "work/model.gph", "", kBootstrapListingKind,
                   "@/work/BOOT.lst"},
        NamingCase{"jackknife deck", "work/model.gph", "", kJackknifeDeckKind, "@/work/JACK.pls"},
        NamingCase{"jackknife listing", "work/model.gph", "", kJackknifeListingKind,
                   "@/work/JACK.lst"},
        NamingCase{"bootstrap results", "work/model.gph", "", kBootstrapResultsKind,
                   "@/work/BOOT.out"},
        NamingCase{"jackknife results", "work/model.gph", "", kJackknifeResultsKind,
                   "@/work/JACK.out"},
        NamingCase{"untitled deck", "", "", kDeckFileKind, "~/NONAME01.pls"},
        NamingCase{"drive letter", "work/model.gph", "D:", kDeckFileKind, "~/model.pls"},
        NamingCase{"drive root", "work/model.gph", "c:\\", kBootstrapDeckKind, "~/BOOT.pls"},
        NamingCase{"bare name", "work/model.gph", "run1", kDeckFileKind, "@/work/run1.pls"},
        NamingCase{"bare name listing", "work/model.gph", "run1", kStandardListingKind,
                   "@/work/run1.lst"},
        NamingCase{"name with extension", "work/model.gph", "run1.dck", kDeckFileKind,
                   "@/work/run1.dck"},
        NamingCase{"trailing point", "work/model.gph", "run1.", kDeckFileKind, "@/work/run1"},
        NamingCase{"directory", "work/model.gph", "sub/", kDeckFileKind, "@/work/sub/model.pls"},
        NamingCase{"existing directory", "work/model.gph", "@/work/sub", kJackknifeDeckKind,
                   "@/work/sub/JACK.pls"},
        NamingCase{"absolute name", "work/model.gph", "@/other.pls", kDeckFileKind,
                   "@/other.pls"},
        NamingCase{"windows name elsewhere", "work/model.gph", "C:\\nowhere\\deck.pls",
                   kDeckFileKind, "@/work/deck.pls"},
        NamingCase{"windows relative name", "work/model.gph", "sub\\deck.pls", kDeckFileKind,
                   "@/work/sub/deck.pls"},
        NamingCase{"missing graph directory", "gone/model.gph", "", kDeckFileKind,
                   "@/model.pls"},
        NamingCase{"unknown kind", "work/model.gph", "", 10, ""}),
    [](const ::testing::TestParamInfo<NamingCase>& info) {
        // GoogleTest accepts only letters, digits and underscores here and needs unique names, so
        // the text of a new row must be distinct and use just those characters and spaces.
        std::string name = info.param.what;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(FileNaming, DefaultWithoutExtensionCannotBeFormed)
{
    // The linked name is empty, so the result would have to come from NOEXT, which has no
    // extension; the answer is an empty string.
    EXPECT_EQ(resolveLinkedName("", "/tmp", "NOEXT", "/tmp"), "");
}

class ProjectTest : public ::testing::Test {
protected:
    // The lookup answers for ALL_OUTPUT alone, and with nullopt unless a value was passed, so the
    // real environment cannot affect the result. It holds a copy of the value and stays valid
    // after this call returns.
    std::shared_ptr<Project> create(std::string_view text,
                                    std::optional<std::string> allOutput = std::nullopt)
    {
        writeFile(dir / "p.ini", text);
        return Project::create((dir / "p.ini").string(), true,
                               [allOutput](std::string_view name) {
                                   return name == "ALL_OUTPUT" ? allOutput : std::nullopt;
                               });
    }
    // Ends in a slash because the stored entries do: RAWDATA=/data is read back as /data/.
    std::string base() const { return dir.path().string() + "/"; }

    TempDir dir;
};

TEST_F(ProjectTest, EntriesStartAtTheProjectDirectoryAndTakeTheFilesValues)
{
    const auto project = create("[DEFAULT_PATHS]\nRAWDATA=/data\nPATH_MODE=2\n");
    ASSERT_TRUE(project);
    EXPECT_EQ(project->pathMode(), 2);
    EXPECT_EQ(project->entry(kProjectRawData).text, "/data/");
    EXPECT_EQ(project->entry(kProjectPlsFiles).text, base());
    EXPECT_EQ(project->entry(kProjectAllOutputEnv).text, base());
    EXPECT_EQ(project->entry(kProjectRawOutputFiles).text, "");
    EXPECT_EQ(project->entry(kProjectAllOutput).key, "ALL_OUTPUT");
    // Mode 2 replaces the directory of the name: /x/y/mobi.raw keeps only mobi.raw and gains
    // /data/.
    EXPECT_EQ(project->pathFor(kProjectRawData, "/x/y/mobi.raw"), "/data/mobi.raw");
    EXPECT_EQ(project->pathFor(kProjectPathMode, "mobi.raw"), "");
}

TEST_F(ProjectTest, PathModeTwoTakesOutputsFromTheEnvironment)
{
    const auto project = create("[DEFAULT_PATHS]\nPATH_MODE=2\n", "/out");
    ASSERT_TRUE(project);
    EXPECT_EQ(project->entry(kProjectLstFiles).text, "/out/");
    EXPECT_EQ(project->entry(kProjectOutput20).text, "/out/");
    // Raw data is an input, so the output directory from the environment leaves it at the project
    // directory.
    EXPECT_EQ(project->entry(kProjectRawData).text, base());
}

TEST_F(ProjectTest, PathModesFormPaths)
{
    const auto project = create("[DEFAULT_PATHS]\nRAWDATA=C:\\data\\\n");
    ASSERT_TRUE(project);
    EXPECT_EQ(project->pathMode(), 0);
    // Without a PATH_MODE key the mode is 0, which returns the name untouched even though RAWDATA
    // is set.
    EXPECT_EQ(project->pathFor(kProjectRawData, "a/b.raw"), "a/b.raw");
    const auto mode1 = create("[DEFAULT_PATHS]\nRAWDATA=C:\\data\\\nPATH_MODE=1\n");
    EXPECT_EQ(mode1->pathFor(kProjectRawData, "a/b.raw"), base() + "data/b.raw");
}

TEST_F(ProjectTest, SetPathByKind)
{
    const auto project = create("");
    // The order of the calls matters, as each group must leave the entries of the other alone:
    // /in/ stays on raw data after the outputs change, until kProjectAll overwrites both groups.
    ASSERT_TRUE(project->setPath(kProjectAllInput, "/in"));
    EXPECT_EQ(project->entry(kProjectGraphFiles).text, "/in/");
    EXPECT_EQ(project->entry(kProjectInput19).text, "/in/");
    EXPECT_EQ(project->entry(kProjectBootFiles).text, base());
    ASSERT_TRUE(project->setPath(kProjectAllOutput, "/out/"));
    EXPECT_EQ(project->entry(kProjectBootFiles).text, "/out/");
    EXPECT_EQ(project->entry(kProjectRawData).text, "/in/");
    ASSERT_TRUE(project->setPath(kProjectRawOutputFiles, "/raw"));
    EXPECT_EQ(project->entry(kProjectRawOutputFiles).text, "/raw/");
    ASSERT_TRUE(project->setPath(kProjectAll, "/all"));
    EXPECT_EQ(project->entry(kProjectRawData).text, "/all/");
    EXPECT_EQ(project->entry(kProjectFileSearch).text, "/all/");
    EXPECT_FALSE(project->setPath(kProjectPathMode, "/x"));
}

TEST_F(ProjectTest, MissingFileCreatesNoProjectWhenItMustExist)
{
    EXPECT_EQ(Project::create((dir / "absent.ini").string(), true), nullptr);
    EXPECT_NE(Project::create((dir / "absent.ini").string(), false), nullptr);
}

TEST_F(ProjectTest, RawDataIsOpenedThroughTheProject)
{
    std::filesystem::create_directories(dir / "data");
    writeFile(dir / "data" / "x.raw", "a b\n1 2\n");
    const auto project =
        create("[DEFAULT_PATHS]\nRAWDATA=" + (dir / "data").string() + "\nPATH_MODE=2\n");
    Document document;
    // This directory does not exist in the test; the read succeeds only if the project swaps it
    // for its RAWDATA entry and keeps x.raw.
    document.files.rawData = "/elsewhere/x.raw";
    ErrorText errors;
    EXPECT_EQ(readRawHeader(document, errors, project.get()), kOk);
    EXPECT_EQ(document.rawShape().cases, 1);
}

}  // namespace
}  // namespace kestrova
