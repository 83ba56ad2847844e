/*
 * Checks that the functions over RunSettings keep the blindfold block, construct and distance in
 * step, and that a deck count of zero is read as 100.
 */
#include <gtest/gtest.h>

#include "model/run_settings.h"

namespace kestrova {
namespace {

TEST(Blindfold, ChoosingAConstructTurnsRedundancyBlindfoldingOn)
{
    RunSettings s;
    chooseBlindfoldConstruct(s, 2, 30);
    EXPECT_EQ(s.blindfoldBlock, 1);
    EXPECT_EQ(s.blindfoldConstruct, 2);
    EXPECT_EQ(s.blindfoldDistance, 30);

    // Block -1 already counts as on, so choosing a construct must leave it alone, whereas the
    // default block above became 1.
    setBlindfoldBlock(s, -1);
    chooseBlindfoldConstruct(s, 1, 20);
    EXPECT_EQ(s.blindfoldBlock, -1) << "communality blindfolding stays";
}

TEST(Blindfold, TurningItOffResetsConstructAndDistance)
{
    RunSettings s;
    chooseBlindfoldConstruct(s, 2, 30);
    setBlindfoldBlock(s, 0);
    EXPECT_EQ(s.blindfoldConstruct, 0);
    EXPECT_EQ(s.blindfoldDistance, 25);
}

TEST(Blindfold, OfferedDistanceIsTheCurrentOneOnlyForTheBlindfoldConstruct)
{
    RunSettings s;
    chooseBlindfoldConstruct(s, 2, 30);
    EXPECT_EQ(offeredBlindfoldDistance(s, 2), 30);
    EXPECT_EQ(offeredBlindfoldDistance(s, 1), 25);
}

TEST(Bootstrap, ZeroDecksMeansOneHundred)
{
    RunSettings s;
    s.bootstrapDecks = 0;
    EXPECT_EQ(bootstrapSampleCount(s), 100);
    s.bootstrapDecks = 250;
    EXPECT_EQ(bootstrapSampleCount(s), 250);
}

}  // namespace
}  // namespace kestrova
