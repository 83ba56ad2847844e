#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "../support/temp_dir.h"
#include "model/document.h"
#include "named_model.h"
#include "results/result_set.h"
#include "results/supplied_values.h"

namespace kestrova {
namespace {

using testing::TempDir;
using testing::writeFile;

// What a supplied-values file gives the two-block model (three indicators, one link): the
// supplied row of each table, or nothing when its flag stays clear.
struct SuppliedCase {
    std::string name;
    std::string file;
    std::optional<std::vector<double>> weights;
    std::optional<std::vector<double>> loadings;
    std::optional<std::vector<double>> paths;
};

class SuppliedValuesTest : public ::testing::TestWithParam<SuppliedCase> {};

std::optional<std::vector<double>> suppliedRow(const ResultTable& table)
{
    if (!table.suppliedValues)
        return std::nullopt;
    return table.suppliedRow;
}

TEST_P(SuppliedValuesTest, CompleteSectionsSetTheirTables)
{
    TempDir dir;
    writeFile(dir / "parameters.sub", GetParam().file);
    Document document;
    testing::buildNamedModel(document, {{{"Alpha", {"a1", "a2"}}, {"Beta", {"b1"}}}, {{0, 1}}});
    ResultSet results;
    ASSERT_EQ(results.create(2, 3, 1, 3, 3), kOk);
    readSuppliedValues(results, (dir / "parameters.sub").string());
    EXPECT_EQ(suppliedRow(results.table(TableId::Weights)), GetParam().weights);
    EXPECT_EQ(suppliedRow(results.table(TableId::Loadings)), GetParam().loadings);
    EXPECT_EQ(suppliedRow(results.table(TableId::PathCoefficients)), GetParam().paths);
}

using Row = std::vector<double>;

INSTANTIATE_TEST_SUITE_P(
    Files, SuppliedValuesTest,
    ::testing::Values(
        SuppliedCase{"AnyOrder", "Supplied value\nWeights 0.1 0.2 0.3\nPaths -0.5\n",
                     Row{0.1, 0.2, 0.3}, std::nullopt, Row{-0.5}},
        // The heading is 14 characters whatever they are; the section name may follow at once.
        SuppliedCase{"HeadingIsFourteenCharacters", "0123456789ABCDLoadings\t.5 -.25 1x\r\n",
                     std::nullopt, Row{0.5, -0.25, 1.0}, std::nullopt},
        // "x" ends the loadings, and the word after it, "0.3", starts no section.
        SuppliedCase{"WordThatIsNoNumberEndsItsSection",
                     "Supplied value Loadings 0.1 x 0.3 Paths 0.2\n", std::nullopt,
                     std::nullopt, std::nullopt},
        SuppliedCase{"WordAfterTheBreakIsTheNextSection",
                     "Supplied value Loadings 0.1 x Paths 0.2\n", std::nullopt, std::nullopt,
                     Row{0.2}},
        SuppliedCase{"LastNumberNeedsALineEnd", "Supplied value\nPaths 0.2", std::nullopt,
                     std::nullopt, std::nullopt},
        SuppliedCase{"TooFewNumbers", "Supplied value\nWeights 0.1 0.2\n", std::nullopt,
                     std::nullopt, std::nullopt},
        SuppliedCase{"AtMostThreeSections", "Supplied value Paths 1 Paths 2 Paths 3 Paths 4\n",
                     std::nullopt, std::nullopt, Row{3.0}},
        SuppliedCase{"UnknownSectionEndsTheReading", "Supplied value Means 1 Paths 2\n",
                     std::nullopt, std::nullopt, std::nullopt}),
    [](const auto& info) { return info.param.name; });

TEST(SuppliedValuesFileTest, MissingFileSuppliesNothing)
{
    TempDir dir;
    ResultSet results;
    ASSERT_EQ(results.create(2, 3, 1, 3, 3), kOk);
    readSuppliedValues(results, (dir / "parameters.sub").string());
    EXPECT_FALSE(results.table(TableId::Weights).suppliedValues);
    EXPECT_FALSE(results.table(TableId::PathCoefficients).suppliedValues);
}

}  // namespace
}  // namespace kestrova
