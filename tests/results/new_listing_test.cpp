#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../support/temp_dir.h"
#include "model/document.h"
#include "support/file_identity.h"
#include "model_fixture.h"
#include "named_model.h"
#include "results/new_listing.h"
#include "results/result_set.h"

namespace kestrova {
namespace {

using testing::buildNamedModel;
using testing::fixture;
using testing::readFile;
using testing::TempDir;

// Alpha (a1, a2) and Gamma (g1) lead to Satisfaction (sat_overall_1); Beta does not exist.
// Construct c's value v is c + v/10 and indicator k's value v is k/10 + v/100, but for a2's
// weight, -0.1.
void fillThreeConstructs(Document& document, ResultSet& results, std::size_t good)
{
    buildNamedModel(document, {{{"Alpha", {"a1", "a2"}},
                                {"Satisfaction", {"sat_overall_1"}},
                                {"Gamma", {"g1"}}},
                               {{0, 1}, {2, 1}}});
    ASSERT_EQ(results.create(3, 4, 2, good, good), kOk);
    for (std::size_t row = 0; row <= good; ++row) {
        for (std::size_t v = 0; v < kObjectValues; ++v) {
            for (std::size_t c = 0; c < 3; ++c)
                results.table(constructTable(v)).deckRow(row)[c] =
                    static_cast<double>(c) + static_cast<double>(v) / 10;
            for (std::size_t k = 0; k < 4; ++k)
                results.table(indicatorTable(v)).deckRow(row)[k] =
                    static_cast<double>(k) / 10 + static_cast<double>(v) / 100;
        }
        results.table(TableId::Weights).deckRow(row)[1] = -0.1;
        results.table(TableId::PathCoefficients).deckRow(row)[0] = 0.5 + static_cast<double>(row);
        results.table(TableId::PathCoefficients).deckRow(row)[1] = -0.25;
    }
}

TEST(NewListingTest, ThreeConstructsMatchTheFixture)
{
    TempDir dir;
    Document document;
    ResultSet results;
    fillThreeConstructs(document, results, 0);
    const std::string path = (dir / "newlst.txt").string();
    ASSERT_EQ(writeNewListing(document, RunInputs{}, results, 1, path), kOk);
    const std::string text = readFile(path);
    EXPECT_EQ(text, readFile(fixture("three_constructs_newlst.txt")));
    // Rules of 40 "=" and data rows of 10 + 3 x 10 characters around the path matrix.
    const std::size_t matrix = text.find("Path Coefficients\r\n");
    ASSERT_NE(matrix, std::string::npos);
    EXPECT_EQ(text.substr(matrix + 19, 42), std::string(40, '=') + "\r\n");
    EXPECT_NE(text.find("\r\nSatisfact     0.5000    0.0000   -0.2500\r\n"), std::string::npos);
}

TEST(NewListingTest, EveryDeckRowIsABlockAndTheSecondPathHasItsOwnDashLine)
{
    TempDir dir;
    Document document;
    ResultSet results;
    fillThreeConstructs(document, results, 2);
    const std::string path = (dir / "new_fmt.lst").string();
    ASSERT_EQ(writeNewListing(document, RunInputs{}, results, 3, path, NewListingKind::SecondPath), kOk);
    const std::string text = readFile(path);
    EXPECT_EQ(text.rfind("Subsamples: 3\r\nDimensions: 0\r\n\r\n\r\n\r\nSubsample: 0\r\n", 0), 0u);
    EXPECT_NE(text.find("\r\n\r\n\r\nSubsample: 2\r\n\r\n\r\n\r\nPath Coefficients\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("\r\nSatisfact     2.5000    0.0000   -0.2500\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\n--------------------          --------     ------ ------- -------- "
                        "-------- -------- --------\r\n"),
              std::string::npos);
}

TEST(NewListingTest, WrittenBesideTheListingOnlyWhenTheOptionIsOn)
{
    TempDir dir;
    Document document;
    ResultSet results;
    fillThreeConstructs(document, results, 2);
    const std::string listing = (dir / "BOOTmodel.lst").string();
    writeNewListingFile(document, RunInputs{}, results, listing);
    EXPECT_FALSE(std::filesystem::exists(dir / "newlst.txt"));
    document.kelvoOptions |= kNewLstOutput;
    writeNewListingFile(document, RunInputs{}, results, listing);
    EXPECT_EQ(readFile(dir / "newlst.txt").rfind("Subsamples: 3\r\n", 0), 0u);
    // A directory that does not exist is skipped quietly.
    writeNewListingFile(document, RunInputs{}, results, (dir / "gone" / "model.lst").string());
}

TEST(NewListingTest, TablesOfAnotherModelAreRefused)
{
    TempDir dir;
    Document document;
    ResultSet results;
    fillThreeConstructs(document, results, 0);
    EXPECT_EQ(writeNewListing(document, RunInputs{}, results, 2, (dir / "a.txt").string()), kFailed);
    document.addConstruct();
    EXPECT_EQ(writeNewListing(document, RunInputs{}, results, 1, (dir / "b.txt").string()), kFailed);
    EXPECT_FALSE(std::filesystem::exists(dir / "b.txt"));
}

}  // namespace
}  // namespace kestrova
