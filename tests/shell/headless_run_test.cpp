#include <gtest/gtest.h>

#include "batch_run.h"
#include "shell/headless_run.h"

namespace kestrova {
namespace {

using testing::BatchRun;

struct HeadlessCase {
    std::string name;
    std::string text;
    int saveResult;
    int status;
    std::string message;  // after the batch file's path; empty: no box
};

void PrintTo(const HeadlessCase& c, std::ostream* os)
{
    *os << c.name;
}

class Headless : public ::testing::TestWithParam<HeadlessCase> {};

TEST_P(Headless, EndsWithAStatusAndAtMostOneMessage)
{
    const HeadlessCase& c = GetParam();
    BatchRun batch;
    batch.target.saveResult = c.saveResult;
    testing::writeFile(batch.path, c.text);

    EXPECT_EQ(runBatchFile(batch.layer, batch.path), c.status);

    if (c.message.empty()) {
        EXPECT_TRUE(batch.host.boxes.empty());
    } else {
        ASSERT_EQ(batch.host.boxes.size(), 1u);
        EXPECT_EQ(batch.host.boxes[0].caption, "Kestrova Error");
        EXPECT_EQ(batch.host.boxes[0].text, batch.path + c.message);
        EXPECT_EQ(batch.host.boxes[0].icon, Icon::Error);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ends, Headless,
    ::testing::Values(
        HeadlessCase{"exit", "EXECUTE STANDARD\nFILE EXIT\n", 0, kBatchRunSucceeded, ""},
        HeadlessCase{"exit saving", "FILE EXIT_SAVE\n", 0, kBatchRunSucceeded, ""},
        HeadlessCase{"end of file", "EXECUTE STANDARD\n", 0, kBatchRunSucceeded, ""},
        HeadlessCase{"quit macro", "QUIT_MACRO\nEXECUTE STANDARD\n", 0, kBatchRunSucceeded, ""},
        HeadlessCase{"failed save on exit", "FILE EXIT_SAVE\n", -32000, kBatchRunFailed, ""},
        HeadlessCase{"unknown statement", "EXECUTE STANDARD\nExecute BOOTSTRAP\nFILE EXIT\n", 0,
                     kBatchRunFailed,
                     ":2: unknown statement, the batch stopped: \"Execute BOOTSTRAP\""},
        HeadlessCase{"ignored statement", "OPTIONS NOTHING\nFILE EXIT\n", 0, kBatchRunFailed,
                     ":1: statement ignored, the batch cannot go on: \"OPTIONS NOTHING\""}),
    [](const ::testing::TestParamInfo<HeadlessCase>& info) {
        return testing::parameterName(info.index, info.param.name);
    });

TEST(Headless, MissingBatchFileFailsWithOneMessage)
{
    BatchRun batch;
    const std::string path = (batch.dir / "missing.plm").string();

    EXPECT_EQ(runBatchFile(batch.layer, path), kBatchRunFailed);

    ASSERT_EQ(batch.host.boxes.size(), 1u);
    EXPECT_EQ(batch.host.boxes[0].text, "Cannot run the batch command file \"" + path +
                                            "\": it does not exist or cannot be read.");
}

}  // namespace
}  // namespace kestrova
