#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "model/option_entries.h"

namespace kestrova {
namespace {

TEST(OptionEntries, IntegerEntryTakesOnlyAWholePlainInteger)
{
    const struct {
        const char* text;
        std::optional<long long> value;
    } cases[] = {
        {"12", 12},        {" -7 ", -7},   {"+3", 3},          {"0", 0},
        {"abc", {}},       {"", {}},       {"  ", {}},         {"12abc", {}},
        {"1.5", {}},       {"-", {}},      {"1 2", {}},
        {"99999999999999999999999", 9223372036854775807LL},
    };
    for (const auto& c : cases)
        EXPECT_EQ(integerEntry(c.text), c.value) << '"' << c.text << '"';
}

TEST(OptionEntries, WholeNumberEntryReadsTheLeadingNumberOfTenCharacters)
{
    EXPECT_EQ(wholeNumberEntry("250"), 250);
    EXPECT_EQ(wholeNumberEntry("4294967295"), 4294967295LL);
    EXPECT_EQ(wholeNumberEntry("12345678901"), 1234567890) << "the eleventh character is cut";
    EXPECT_EQ(wholeNumberEntry("30 samples"), 30);
    EXPECT_EQ(wholeNumberEntry("many"), std::nullopt);
    EXPECT_EQ(wholeNumberEntry(""), std::nullopt);
}

TEST(OptionEntries, RealEntryIsTheLeadingNumberOfTheFirstCharacters)
{
    const struct {
        const char* text;
        std::size_t length;
        std::optional<double> value;
    } cases[] = {
        {"-9", 10, -9.0},
        {" 2.5", 10, 2.5},
        {"+4", 10, 4.0},
        {".5", 10, 0.5},
        {"-.25x", 10, -0.25},
        {"1e3", 10, 1000.0},
        {"1e", 10, 1.0},          // an exponent without digits is not part of the number
        {"3.75 points", 10, 3.75},
        {"-9,5", 10, -9.5},       // a decimal comma
        {"1,5e2", 10, 150.0},
        {"2,x", 10, 2.0},         // a comma without digits after it ends the number
        {"1.5,5", 10, 1.5},
        {"123456789012", 11, 12345678901.0},  // only the first 11 characters count
        {"abc", 10, std::nullopt},
        {"", 10, std::nullopt},
        {"-", 10, std::nullopt},
        {"inf", 10, std::nullopt},
        {"nan", 10, std::nullopt},
        {"1e999", 10, std::nullopt},  // not finite
    };
    for (const auto& c : cases)
        EXPECT_EQ(realEntry(c.text, c.length), c.value) << '"' << c.text << '"';
}

TEST(OptionEntries, MissingValueSkipsALeadingAmpersand)
{
    EXPECT_EQ(missingValueEntry("&-9"), -9.0);
    EXPECT_EQ(missingValueEntry("-9"), -9.0);
    EXPECT_EQ(missingValueEntry("&&-9"), std::nullopt) << "only one ampersand is skipped";
    EXPECT_EQ(missingValueEntry("&123456789012"), 123456789.0) << "ten characters with the &";
}

TEST(OptionEntries, DimensionsAreHeldToOneTo9999AndAnInvalidEntryKeepsThem)
{
    const struct {
        const char* text;
        int stored;
    } cases[] = {{"0", 1}, {"-5", 1}, {"10000", 9999}, {"9998", 9998}, {"9999", 9999},
                 {"3", 3}, {"abc", 7}, {"", 7}};
    for (const auto& c : cases) {
        RunSettings s;
        s.dimensions = 7;
        storeDimensions(s, c.text);
        EXPECT_EQ(s.dimensions, c.stored) << '"' << c.text << '"';
    }
}

TEST(OptionEntries, DecimalsAreStoredBeforeTheWidthIsHeldToThem)
{
    const struct {
        const char* decimals;
        const char* width;
        int storedDecimals;
        int storedWidth;
    } cases[] = {
        {"30", "5", 24, 26},   {"3", "200", 3, 100}, {"-1", "1", 0, 2},
        {"4", "8", 4, 8},      {"10", "abc", 10, 12}, {"x", "3", 2, 4},
        {"20", "abc", 20, 22},  // the kept width 12 is too narrow for 20 decimals
    };
    for (const auto& c : cases) {
        RunSettings s;  // 2 decimals, width 12
        storeDataFormat(s, c.decimals, c.width);
        EXPECT_EQ(s.decimalPrecision, c.storedDecimals) << c.decimals << '/' << c.width;
        EXPECT_EQ(s.outputFieldWidth, c.storedWidth) << c.decimals << '/' << c.width;
    }
}

TEST(OptionEntries, StoreHeldKeepsTheFieldWithoutAnEntry)
{
    std::int16_t field = 40;
    storeHeld(field, std::nullopt, 1, 9999);
    EXPECT_EQ(field, 40);
    storeHeld(field, 100000LL, 1, 9999);
    EXPECT_EQ(field, 9999);
    storeHeld(field, -3LL, 1, 9999);
    EXPECT_EQ(field, 1);
}

TEST(OptionEntries, TurningBlindfoldingOffResetsOnlyWhenItWasOn)
{
    RunSettings on;
    chooseBlindfoldConstruct(on, 2, 40);
    storeBlindfoldMeasure(on, 0);
    EXPECT_EQ(on.blindfoldBlock, 0);
    EXPECT_EQ(on.blindfoldConstruct, 0);
    EXPECT_EQ(on.blindfoldDistance, 25);

    RunSettings off;  // off, with a distance read from a graph file
    off.blindfoldDistance = 40;
    storeBlindfoldMeasure(off, 0);
    EXPECT_EQ(off.blindfoldDistance, 40);

    RunSettings changed;
    chooseBlindfoldConstruct(changed, 2, 40);
    storeBlindfoldMeasure(changed, -1);
    EXPECT_EQ(changed.blindfoldBlock, -1);
    EXPECT_EQ(changed.blindfoldConstruct, 2);
    EXPECT_EQ(changed.blindfoldDistance, 40);
}

TEST(OptionEntries, ResamplingOptionsLeaveTheSignCorrectionBit)
{
    const std::uint32_t all = kResamplingOptionBits | kSignCorrection;
    EXPECT_EQ(withResamplingOptions(all, all & ~kOutputRawData), all & ~kOutputRawData);
    EXPECT_EQ(withResamplingOptions(kSignCorrection, kSignCorrection), kSignCorrection)
        << "the sign-correction bit is not one of the dialog's";
    EXPECT_EQ(withResamplingOptions(0, kPreprocessInd), kPreprocessInd);
    EXPECT_EQ(withSignCorrection(kResamplingOptionBits, true), all);
    EXPECT_EQ(withSignCorrection(all, false), kResamplingOptionBits);
}

TEST(OptionEntries, LineBreaksAreCrLfInTheModel)
{
    EXPECT_EQ(withCrLf("a\nb"), "a\r\nb");
    EXPECT_EQ(withCrLf("a\r\nb\n"), "a\r\nb\r\n");
    EXPECT_EQ(withCrLf("\n"), "\r\n");
    EXPECT_EQ(withoutCr("a\r\nb\r\n"), "a\nb\n");
    EXPECT_EQ(withoutCr("a\rb"), "a\rb");
}

}  // namespace
}  // namespace kestrova
