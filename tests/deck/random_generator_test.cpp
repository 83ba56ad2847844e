/*
 * Checks the random draws that pick cases for bootstrap samples. A CaseSampler is made for a
 * generator number and draws a case from 1 to the number of cases, while the caller owns the seed
 * and passes it by reference. The tests compare fixed sequences, follow what happens to the seed
 * and to the sampler after reseed(), and check the range of the draws.
 */
#include <gtest/gtest.h>

#include <vector>

#include "deck/random_generator.h"

namespace kestrova {
namespace {

// Sampler and seed both carry over to the caller, so a second call goes on where this one ended
// unless reseed() comes between.
std::vector<int> drawMany(CaseSampler& sampler, std::int32_t& seed, int cases, int count)
{
    std::vector<int> draws;
    for (int i = 0; i < count; ++i)
        draws.push_back(sampler.draw(seed, cases));
    return draws;
}

// The expected draws were worked out separately from the generators' defining formulas
// (arbitrary-precision arithmetic reduced modulo 2^32), not from this implementation.
TEST(CaseSampler, FirstTwentyDrawsOfEachGenerator)
{
    struct Case {
        int function;
        std::int32_t seed;
        int cases;
        std::vector<int> expected;
    } cases[] = {
        {111, 1234, 250, {97, 102, 25, 9, 234, 38, 248, 34, 163, 209, 48, 219, 144, 62, 81, 231, 61, 225, 214, 65}},
        {111, 0, 250, {9, 46, 33, 223, 59, 181, 236, 72, 128, 101, 64, 39, 135, 22, 116, 10, 11, 248, 202, 216}},
        {112, 0, 5, {1, 5, 4, 3, 4, 2, 5, 1, 2, 1, 1, 5, 1, 3, 2, 4, 1, 5, 1, 1}},
        {112, 1234, 250, {94, 71, 92, 67, 80, 89, 46, 125, 162, 241, 44, 137, 152, 51, 190, 113, 142, 97, 174, 193}},
        {113, 1234, 250, {22, 185, 187, 215, 206, 134, 182, 53, 212, 209, 201, 146, 167, 51, 155, 40, 229, 120, 157, 122}},
        {114, 1234, 250, std::vector<int>(20, 1)},
    };
    for (const Case& c : cases) {
        // A new sampler for each row keeps one row's state out of the next.
        CaseSampler sampler(c.function);
        std::int32_t seed = c.seed;
        EXPECT_EQ(drawMany(sampler, seed, c.cases, 20), c.expected)
            << "generator " << c.function << " seed " << c.seed;
    }
}

TEST(CaseSampler, LinearCongruentialAdvancesTheSeed)
{
    CaseSampler sampler(112);
    std::int32_t seed = 0;
    EXPECT_EQ(sampler.draw(seed, 5), 1);
    // One step from seed 0 is 0 * 1103515245 + 12345 = 12345.
    EXPECT_EQ(seed, 12345);
}

TEST(CaseSampler, MultiplyWithCarryReplacesSeedZeroAndRestartsOnReseed)
{
    CaseSampler sampler(111);
    std::int32_t seed = 0;
    auto first = drawMany(sampler, seed, 250, 5);
    EXPECT_NE(seed, 0);
    // Starting from 987711 must repeat the draws that seed 0 gave, which ties the replacement for
    // 0 to this value. The reseed() makes the sampler take up the new seed.
    std::int32_t again = 987711;
    sampler.reseed();
    EXPECT_EQ(drawMany(sampler, again, 250, 5), first);
}

TEST(CaseSampler, LaggedFibonacciIgnoresTheSeedAndRepeatsAfterReseed)
{
    CaseSampler sampler(113);
    std::int32_t seed = 42;
    auto first = drawMany(sampler, seed, 100, 60);
    // This generator neither changes the seed nor depends on it: 42 and 7 give the same 60 draws.
    EXPECT_EQ(seed, 42);
    sampler.reseed();
    std::int32_t other = 7;
    EXPECT_EQ(drawMany(sampler, other, 100, 60), first);
}

TEST(CaseSampler, DrawsStayInRange)
{
    for (int function : {111, 112, 113}) {
        CaseSampler sampler(function);
        std::int32_t seed = 99;
        for (int i = 0; i < 100000; ++i) {
            int c = sampler.draw(seed, 7);
            // ASSERT ends the test at the first bad draw instead of reporting up to 100,000 of
            // them.
            ASSERT_GE(c, 1);
            ASSERT_LE(c, 7);
        }
    }
}

}  // namespace
}  // namespace kestrova
