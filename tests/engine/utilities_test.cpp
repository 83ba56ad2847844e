#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/utilities.h"
#include "engine_test_support.h"

namespace kestrova::engine {
namespace {

using namespace kestrova::engine::testing;

TEST(EngineUtilities, CardNumbers)
{
    EXPECT_EQ(INTD("  12  ", 6), 1200);
    EXPECT_EQ(INTD("-5", 2), 5);
    EXPECT_EQ(INTD("12 4", 4), 1204);
    EXPECT_EQ(INTD("020345", 6), 20345);
    EXPECT_EQ(INTD("99", 6), 990000);
}

TEST(EngineUtilities, DigitConversionBothWays)
{
    std::array<std::int32_t, 4> d = {1, 12, -1, 9};
    std::array<char, 4> t = {'x', 'x', 'x', 'x'};
    INTC(d, t, 4, 2);
    EXPECT_EQ(std::string(t.data(), 4), "1009");
    t = {'7', ' ', '-', '3'};
    INTC(d, t, 4, 1);
    EXPECT_EQ(d, (std::array<std::int32_t, 4>{7, 0, 0, 3}));
}

TEST(EngineUtilities, TableLookUps)
{
    const std::vector<std::int32_t> numbers = {900, 950, 0, 100};
    EXPECT_EQ(INDF(numbers, 100, 4), 4);
    EXPECT_EQ(INDF(numbers, 100, 3), 0);
    EXPECT_EQ(INDFC1("ABCB", 'B', 4), 2);
    EXPECT_EQ(INDFC1("ABCB", 'Z', 4), 0);
    const std::vector<Word> words = {word("PLSX"), word("plsx"), word("C")};
    EXPECT_EQ(INDFC4(words, word("plsx"), 3), 2);
    EXPECT_EQ(INDFC4(words, word("PLsx"), 3), 0);
    EXPECT_EQ(INDFC4(words, word("C   "), 3), 3);
    EXPECT_EQ(INDFC4(words, word("C   "), 2), 0);
}

TEST(EngineUtilities, ToleranceIsTheSquareOfTheSinglePrecisionStep)
{
    EXPECT_EQ(R1MACH(4), 7.724761962890625E-5);
}

TEST(EngineUtilities, TimingLineOverMidnight)
{
    ListingEngine run;
    TimeOfDay now;
    now.hour = 23;
    now.minute = 59;
    now.second = 59;
    now.hundredths = 50;
    run.e.clock = [&now] { return now; };
    float previous = 5.0f, start = 0.0f;
    CPTIME(run.e, 0, previous, start);
    EXPECT_EQ(previous, 0.0f);
    now = TimeOfDay{};
    now.hundredths = 50;
    CPTIME(run.e, 6, previous, start);
    EXPECT_NEAR(previous, 1.0f, 0.01f);
    now.minute = 2;
    now.second = 5;
    CPTIME(run.e, 6, previous, start);
    EXPECT_EQ(run.lines(), (std::vector<std::string>{
                               "0CPU-Time =   0 min  1.00 sec", " Total =      0 min  1.00 sec",
                               "0CPU-Time =   2 min  5.00 sec", " Total =      2 min  6.00 sec"}));
}

}  // namespace
}  // namespace kestrova::engine
