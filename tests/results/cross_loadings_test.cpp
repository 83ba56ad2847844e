#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../support/temp_dir.h"
#include "model/document.h"
#include "support/file_identity.h"
#include "named_model.h"
#include "results/cross_loadings.h"

namespace kestrova {
namespace {

using testing::buildNamedModel;
using testing::NamedModel;
using testing::readFile;
using testing::TempDir;

// An engine cross-loading table whose value of indicator r on construct k is
// (r + 1) / 10 + k / 100, negated for construct 1.
std::vector<double> engineTable()
{
    std::vector<double> table(kCrossLoadingRows * kCrossLoadingRows, 0.0);
    for (std::size_t k = 0; k < 3; ++k)
        for (std::size_t r = 0; r < 4; ++r)
            table[r + kCrossLoadingRows * k] = (k == 1 ? -1.0 : 1.0) *
                                               (static_cast<double>(r + 1) / 10 +
                                                static_cast<double>(k) / 100);
    return table;
}

const NamedModel kModel{{{"Satisfaction", {"customer_satisfaction_1", "s2"}},
                         {"Loyal", {"l1"}},
                         {"Image", {"i1"}}},
                        {{0, 1}, {2, 0}}};

const std::string kMatrix =
    "\tSatisfaction\tLoyal   \tImage   \t\r\n"
    "\tSatisfac\tLoyal   \tImage   \t\r\n"
    "customer_satisfa\t0.100000\t-0.110000\t0.120000\tcustomer_satisfaction_1\r\n"
    "s2\t0.200000\t-0.210000\t0.220000\ts2\r\n"
    "l1\t0.300000\t-0.310000\t0.320000\tl1\r\n"
    "i1\t0.400000\t-0.410000\t0.420000\ti1\r\n"
    "\r\n";

TEST(CrossLoadingsTest, EachCallOfARunAppendsAHeaderAndItsMatrix)
{
    TempDir dir;
    Document document;
    const RunInputs inputs;
    buildNamedModel(document, kModel);
    document.kelvoOptions |= kOutputCrossloadings;
    const std::vector<double> table = engineTable();
    CrossLoadingFile file(document, inputs, (dir / "model.pls").string());
    EXPECT_EQ(file.path(), (dir / "crosslds.txt").string());
    file.write(table, 4, 3);
    EXPECT_EQ(readFile(dir / "crosslds.txt"), kMatrix);
    file.write(table, 4, 3);
    EXPECT_EQ(readFile(dir / "crosslds.txt"), kMatrix + kMatrix);
}

TEST(CrossLoadingsTest, ANewRunReplacesTheMatricesOfTheLastOne)
{
    TempDir dir;
    Document document;
    const RunInputs inputs;
    buildNamedModel(document, kModel);
    document.kelvoOptions |= kOutputCrossloadings;
    const std::vector<double> table = engineTable();
    // Two standard runs with one dimension each: the first with three constructs' columns,
    // the second with two.
    for (std::size_t columns : {3u, 2u}) {
        CrossLoadingFile file(document, inputs, (dir / "model.pls").string());
        file.write(table, 4, columns);
    }
    EXPECT_EQ(readFile(dir / "crosslds.txt"),
              "\tSatisfaction\tLoyal   \tImage   \t\r\n"
              "\tSatisfac\tLoyal   \tImage   \t\r\n"
              "customer_satisfa\t0.100000\t-0.110000\tcustomer_satisfaction_1\r\n"
              "s2\t0.200000\t-0.210000\ts2\r\n"
              "l1\t0.300000\t-0.310000\tl1\r\n"
              "i1\t0.400000\t-0.410000\ti1\r\n"
              "\r\n");
}

TEST(CrossLoadingsTest, NothingIsWrittenWhenTheOptionIsOff)
{
    TempDir dir;
    Document document;
    const RunInputs inputs;
    buildNamedModel(document, kModel);
    CrossLoadingFile file(document, inputs, (dir / "model.pls").string());
    const std::vector<double> table = engineTable();
    file.write(table, 4, 3);
    EXPECT_FALSE(std::filesystem::exists(dir / "crosslds.txt"));
}

TEST(CrossLoadingsTest, GhostConstructsAreLeftOutOfHeaderAndRows)
{
    TempDir dir;
    Document document;
    const RunInputs inputs;
    buildNamedModel(document, {{{"Satisfaction", {"customer_satisfaction_1", "s2"}},
                                {"Ghost", {"x1", "x2"}, true},
                                {"Loyal", {"l1"}},
                                {"Image", {"i1"}}},
                               {}});
    document.kelvoOptions |= kOutputCrossloadings;
    CrossLoadingFile file(document, inputs, (dir / "model.pls").string());
    file.write(engineTable(), 4, 3);
    EXPECT_EQ(readFile(dir / "crosslds.txt"), kMatrix);
}

TEST(CrossLoadingsTest, CountsBeyondTheEngineTableAreHeldToIt)
{
    TempDir dir;
    Document document;
    const RunInputs inputs;
    buildNamedModel(document, kModel);
    document.kelvoOptions |= kOutputCrossloadings;
    const std::vector<double> table = engineTable();
    CrossLoadingFile file(document, inputs, (dir / "model.pls").string());
    file.write(table, 250, 400);
    const std::string text = readFile(dir / "crosslds.txt");
    std::size_t lines = 0, tabs = 0;
    for (char c : text) {
        lines += c == '\n' ? 1 : 0;
        tabs += c == '\t' ? 1 : 0;
    }
    EXPECT_EQ(lines, 2u + kCrossLoadingRows + 1u);
    EXPECT_EQ(tabs, 2u * 4u + kCrossLoadingRows * (kCrossLoadingRows + 1u));
}

}  // namespace
}  // namespace kestrova
