#include <gtest/gtest.h>

#include <filesystem>

#include "batch_run.h"
#include "shell/group_raw_files.h"

namespace kestrova {
namespace {

using testing::BatchRun;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

// Makes DIR the working directory for the life of the guard.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const std::filesystem::path& dir)
        : previous_(std::filesystem::current_path())
    {
        std::filesystem::current_path(dir);
    }
    ~WorkingDirectory() { std::filesystem::current_path(previous_); }

private:
    std::filesystem::path previous_;
};

std::string numbered(std::string_view prefix, int first, int last, std::string_view end)
{
    std::string text;
    for (int i = first; i <= last; ++i)
        text += std::string(prefix) + std::to_string(i) + std::string(end);
    return text;
}

TEST(GroupRawFiles, BatchLineSplitsTwoFilesIntoGroups)
{
    BatchRun batch;
    writeFile(batch.dir / "a.raw", "headA\r\n" + numbered("a", 1, 12, "\r\n"));
    writeFile(batch.dir / "b.raw", "x y z\r\n" + numbered("b", 1, 7, "\r\n"));
    {
        WorkingDirectory inside(batch.dir.path());
        batch.run("KELVOSPECIAL GEN_RAW_MULTIGROUP_DECKS 2 a.raw b.raw grp 5 3\n"
                  "EXECUTE STANDARD\n");
    }

    EXPECT_EQ(readFile(batch.dir / "grp0.raw"),
              "x y z\n" + numbered("a", 1, 5, "\n") + numbered("b", 1, 3, "\n"));
    EXPECT_EQ(readFile(batch.dir / "grp1.raw"),
              "x y z\n" + numbered("a", 6, 10, "\n") + numbered("b", 4, 6, "\n"));
    EXPECT_FALSE(std::filesystem::exists(batch.dir / "grp2.raw"));
    EXPECT_EQ(batch.methods(), std::vector<std::string>{"runStandard"});
}

struct SplitCase {
    std::string name;
    std::string fileA;
    std::string fileB;
    long long groups;
    long long linesA;
    long long linesB;
    std::vector<std::string> expected;  // group files in order
};

void PrintTo(const SplitCase& c, std::ostream* os)
{
    *os << c.name;
}

class Split : public ::testing::TestWithParam<SplitCase> {};

TEST_P(Split, GroupFilesHoldTheHeaderOfFileBAndTheNextLines)
{
    const SplitCase& c = GetParam();
    TempDir dir;
    writeFile(dir / "a.raw", c.fileA);
    writeFile(dir / "b.raw", c.fileB);
    GroupSplit split{c.groups,  (dir / "a.raw").string(), (dir / "b.raw").string(),
                     (dir / "g").string(), c.linesA, c.linesB, {}};

    EXPECT_EQ(writeGroupRawFiles(split), 0);
    for (std::size_t j = 0; j < c.expected.size(); ++j)
        EXPECT_EQ(readFile(groupFileName(split, static_cast<long long>(j))), c.expected[j])
            << "group " << j;
    EXPECT_FALSE(std::filesystem::exists(groupFileName(split, c.groups < 0 ? 0 : c.groups)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Split,
    ::testing::Values(
        SplitCase{"data runs out", "hA\na1\na2\na3", "hB\rb1\r", 3, 2, 1,
                  {"hB\na1\na2\nb1\n", "hB\na3\n", "hB\n"}},
        SplitCase{"no groups", "hA\na1\n", "hB\nb1\n", 0, 1, 1, {}},
        SplitCase{"negative counts", "hA\na1\n", "hB\nb1\n", -3, 1, 1, {}},
        SplitCase{"negative line counts", "hA\na1\n", "hB\nb1\n", 1, -1, -1, {"hB\n"}},
        SplitCase{"empty files", "", "", 1, 2, 2, {"\n"}},
        SplitCase{"long lines copied whole", "hA\n" + std::string(9000, 'a') + "\n",
                  std::string(8300, 'h') + "\nb1", 1, 1, 1,
                  {std::string(8300, 'h') + "\n" + std::string(9000, 'a') + "\nb1\n"}}),
    [](const ::testing::TestParamInfo<SplitCase>& info) {
        return testing::parameterName(info.index, info.param.name);
    });

TEST(GroupRawFiles, MissingInputWritesNothingAndTheBatchGoesOn)
{
    BatchRun batch;
    writeFile(batch.dir / "b.raw", "hB\nb1\n");
    const std::string dir = batch.dir.path().string();
    batch.run("KELVOSPECIAL GEN_RAW_MULTIGROUP_DECKS 2 " + dir + "/none.raw " + dir +
              "/b.raw " + dir + "/g 1 1\nKELVOSPECIAL GEN_RAW_MULTIGROUP_DECKS 2 " + dir +
              "/b.raw " + dir + "/none.raw " + dir + "/g 1 1\nEXECUTE STANDARD\n");

    EXPECT_FALSE(std::filesystem::exists(batch.dir / "g0.raw"));
    EXPECT_EQ(batch.methods(), std::vector<std::string>{"runStandard"});
    EXPECT_EQ(batch.report().state, BatchState::Finished);
}

TEST(GroupRawFiles, GroupFileNeverReplacesAnInput)
{
    TempDir dir;
    const std::string a = (dir / "in1.raw").string();
    const std::string b = (dir / "b.raw").string();
    writeFile(a, "hA\na1\na2\n");
    writeFile(b, "hB\nb1\nb2\n");

    GroupSplit split{3, a, b, (dir / "in").string(), 1, 1, {}};
    EXPECT_EQ(writeGroupRawFiles(split), -32000);

    EXPECT_EQ(readFile(a), "hA\na1\na2\n");
    EXPECT_EQ(readFile(dir / "in0.raw"), "hB\na1\nb1\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "in2.raw"));
}

TEST(GroupRawFiles, GroupFileThatWouldReplaceTheBatchFileStopsTheBatch)
{
    BatchRun batch;
    writeFile(batch.dir / "a.raw", "hA\na1\n");
    writeFile(batch.dir / "b.raw", "hB\nb1\n");
    const std::string dir = batch.dir.path().string();
    // Group 0 of prefix "run.plm" would be "run.plm0.raw"; a link by that name to the batch
    // file makes the group file the batch file itself.
    std::filesystem::create_symlink(batch.path, batch.dir / "run.plm0.raw");
    const std::string text = "KELVOSPECIAL GEN_RAW_MULTIGROUP_DECKS 1 " + dir + "/a.raw " + dir +
                             "/b.raw " + dir + "/run.plm 1 1\nEXECUTE STANDARD\n";
    batch.run(text);

    EXPECT_EQ(readFile(batch.path), text);
    EXPECT_TRUE(batch.target.calls.empty());
    EXPECT_EQ(batch.report().state, BatchState::StatementFailed);
}

TEST(GroupRawFiles, BatchStopsWhenGroupFilesCannotBeWritten)
{
    BatchRun batch;
    writeFile(batch.dir / "a.raw", "hA\na1\n");
    writeFile(batch.dir / "b.raw", "hB\nb1\n");
    const std::string dir = batch.dir.path().string();
    const std::string line = "KELVOSPECIAL GEN_RAW_MULTIGROUP_DECKS 2 " + dir + "/a.raw " + dir +
                             "/b.raw " + dir + "/no/such/dir/g 1 1";
    batch.run(line + "\nEXECUTE STANDARD\n");

    EXPECT_TRUE(batch.target.calls.empty());
    EXPECT_EQ(batch.report().state, BatchState::StatementFailed);
    EXPECT_EQ(batch.report().line, line);
}

}  // namespace
}  // namespace kestrova
