#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

#include "model/number_text.h"

namespace kestrova {
namespace {

TEST(NumberText, LeadingDecimalFollowsTheRawDataSyntax)
{
    struct Case {
        const char* text;
        std::optional<double> expected;
    } cases[] = {
        {"1.5", 1.5},       {"  -2.25", -2.25}, {"-.5", -0.5},    {".5", 0.5},
        {"7.", 7.0},        {"1.2.3", 1.2},     {"3-2", 3.0},     {"12abc", 12.0},
        {"0.000001", 1e-6}, {"", std::nullopt}, {"-", std::nullopt}, {".", std::nullopt},
        {"abc", std::nullopt}, {"+1", std::nullopt}, {"-x", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseLeadingDecimal(c.text), c.expected) << '"' << c.text << '"';
}

TEST(NumberText, OnlyTheFirst99CharactersOfADecimalCount)
{
    std::string text = "1." + std::string(97, '0') + "9";
    ASSERT_EQ(text.size(), 100u);
    EXPECT_EQ(parseLeadingDecimal(text), 1.0);
}

TEST(NumberText, LeadingInteger)
{
    struct Case {
        const char* text;
        std::optional<long long> expected;
    } cases[] = {
        {"42", 42},          {" \t-7", -7},   {"+5", 5},
        {"250i", 250},       {"12.9", 12},    {"", std::nullopt},
        {"x1", std::nullopt}, {"-", std::nullopt},
        {"99999999999999999999999", LLONG_MAX},
        {"-99999999999999999999999", LLONG_MIN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseLeadingInteger(c.text), c.expected) << '"' << c.text << '"';
}

TEST(NumberText, FixedNotation)
{
    EXPECT_EQ(formatFixed(1.5, 6), "1.500000");
    EXPECT_EQ(formatFixed(-0.25, 6), "-0.250000");
    EXPECT_EQ(formatFixed(2.7, 0), "3");
    EXPECT_EQ(formatFixed(1e20, 2), "100000000000000000000.00");
}

}  // namespace
}  // namespace kestrova
