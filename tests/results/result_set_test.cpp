#include <gtest/gtest.h>

#include "model/document.h"
#include "results/result_set.h"

namespace kestrova {
namespace {

TEST(ResultSetTest, StandardRunHasRowZeroAndNoStatisticRows)
{
    ResultSet results;
    ASSERT_EQ(results.create(3, 5, 2, 0, 0), kOk);
    const ResultTable& weights = results.table(TableId::Weights);
    EXPECT_EQ(weights.columns(), 5u);
    EXPECT_EQ(weights.deckRows(), 1u);
    EXPECT_EQ(weights.statisticRows(), 0u);
    EXPECT_EQ(results.table(TableId::PathCoefficients).columns(), 2u);
    EXPECT_EQ(results.table(TableId::RSquared).columns(), 3u);
    EXPECT_EQ(results.table(TableId::Work).columns(), 5u);
    EXPECT_EQ(results.table(TableId::Work).deckRows(), 0u);
}

TEST(ResultSetTest, ResamplingRunHasOneRowPerGoodDeckAndStatisticRows)
{
    ResultSet results;
    ASSERT_EQ(results.create(2, 4, 1, 9, 10), kOk);
    ResultTable& loadings = results.table(TableId::Loadings);
    EXPECT_EQ(loadings.deckRows(), 10u);
    EXPECT_EQ(loadings.statisticRows(), kStatisticRows);
    EXPECT_EQ(results.table(TableId::Work).deckRows(), 9u);
    EXPECT_EQ(results.table(TableId::CompositeReliabilities).deckRows(), 0u);
    EXPECT_EQ(results.table(TableId::CompositeReliabilities).statisticRows(), 1u);
    EXPECT_EQ(results.table(TableId::ConstructByConstruct).columns(), 4u);
    EXPECT_EQ(results.table(TableId::LinkByLink).deckRows(), 0u);
    loadings.deckRow(9)[3] = 1.5;
    loadings.statisticRow(0)[0] = 2.5;
    EXPECT_EQ(loadings.deckRow(9)[3], 1.5);
    EXPECT_EQ(loadings.statisticRow(0)[0], 2.5);
    EXPECT_EQ(loadings.deckRow(0)[3], 0.0);
}

TEST(ResultSetTest, ModelWithoutLinksGetsAnEmptyPathTable)
{
    ResultSet results;
    ASSERT_EQ(results.create(2, 4, 0, 0, 0), kOk);
    EXPECT_EQ(results.table(TableId::PathCoefficients).columns(), 0u);
    EXPECT_TRUE(results.table(TableId::PathCoefficients).deckRow(0).empty());
}

TEST(ResultSetTest, RecreatingDropsOldValuesAndReleaseEmptiesEveryTable)
{
    ResultSet results;
    ASSERT_EQ(results.create(2, 2, 1, 0, 0), kOk);
    results.table(TableId::Weights).deckRow(0)[1] = 7.0;
    ASSERT_EQ(results.create(2, 2, 1, 0, 0), kOk);
    EXPECT_EQ(results.table(TableId::Weights).deckRow(0)[1], 0.0);
    results.releaseTables();
    for (int id = 0; id < kTableCount; ++id) {
        EXPECT_EQ(results.table(static_cast<TableId>(id)).deckRows(), 0u);
        EXPECT_EQ(results.table(static_cast<TableId>(id)).statisticRows(), 0u);
    }
}

TEST(ResultSetTest, ImpossibleSizeIsOutOfMemoryWithEveryTableReleased)
{
    ResultSet results;
    EXPECT_EQ(results.create(2, std::size_t{1} << 40, 1, std::size_t{1} << 30, 0), kOutOfMemory);
    EXPECT_EQ(results.table(TableId::Work).columns(), 0u);
    EXPECT_EQ(results.table(TableId::Weights).deckRows(), 0u);
}

}  // namespace
}  // namespace kestrova
