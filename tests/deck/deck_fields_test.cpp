#include "deck/deck_fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "model/number_text.h"

namespace kestrova {
namespace {

struct FieldCase {
    double value;
    int width;
    int decimals;
    const char* text;
};

TEST(DataField, FormatsFixedAndTruncatedValues)
{
    const FieldCase cases[] = {
        {2.7, 4, 0, "   2"},        {-2.7, 4, 0, "  -2"},         {-0.5, 4, 0, "   0"},
        {0.5, 6, 2, "  0.50"},      {-0.25, 6, 2, " -0.25"},      {9.125, 6, 2, "  9.12"},
        {9.126, 6, 2, "  9.13"},    {-0.001, 6, 2, " -0.00"},     {1234567.5, 4, 1, "1234567.5"},
        {0.05, 6, 3, " 0.050"},     {1e20, 3, 0, "100000000000000000000"},
        {-99, 12, 2, "      -99.00"}};
    for (const FieldCase& c : cases)
        EXPECT_EQ(dataField(c.value, c.width, c.decimals), c.text) << c.value;
}

// Every value, however written, gives the correctly rounded text of the C library's "%.*f".
TEST(DataField, AgreesWithCorrectlyRoundedFixedNotation)
{
    std::uint64_t state = 88172645463325252ull;
    for (int i = 0; i < 200000; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        const int decimals = static_cast<int>(state % 7);
        const double magnitude = std::pow(10.0, static_cast<double>((state >> 8) % 12) - 3);
        double value = static_cast<double>((state >> 20) % 2000001) / 1000.0 - 1000.0;
        value *= magnitude;
        if (state & 0x10000)
            value = std::round(value * 100.0) / 100.0;
        const std::string expected = decimals > 0
                                         ? formatFixed(value, decimals)
                                         : formatFixed(std::trunc(value) == 0 ? 0.0
                                                                              : std::trunc(value),
                                                       0);
        ASSERT_EQ(dataField(value, 0, decimals), expected) << value << " " << decimals;
    }
}

TEST(DeckName, PadsCutsAndBlanksWhiteSpace)
{
    EXPECT_EQ(deckName("ab"), "ab      ");
    EXPECT_EQ(deckName("abcdefghij"), "abcdefgh");
    EXPECT_EQ(deckName("a\r\nb\tc"), "a  b c  ");
}

}  // namespace
}  // namespace kestrova
