/*
 * Checks Fortran-style formatted output and input from single fields up to whole records. The
 * field functions append to a string, so the small wrappers start from an empty one and return the
 * finished text. Format::parse turns a format text into an object or null, and write and read then
 * walk that object, repeating parts of it while values or targets remain. Output collects in a
 * vector of records, while input is pulled line by line from a callback and stored through typed
 * pointers. Every parse result is tested for null before it is dereferenced.
 */
#include <gtest/gtest.h>

#include <array>
#include <clocale>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/fortran_format.h"

namespace kestrova::engine::fortran {
namespace {

std::string F(double v, int w, int d)
{
    std::string s;
    putF(s, v, w, d);
    return s;
}
std::string E(double v, int w, int d)
{
    std::string s;
    putE(s, v, w, d);
    return s;
}
std::string I(std::int64_t v, int w, int m = -1)
{
    std::string s;
    putI(s, v, w, m);
    return s;
}

TEST(FortranOutput, FixedPointFields)
{
    // Width decides how much of the number survives. "-0.5000" needs 7 columns; with 6 the zero
    // before the point is dropped, and when even that cannot help, as with 123456.0000 (11
    // characters) in 10 columns, the field fills with asterisks. Rounding comes before layout:
    // 59.999 becomes 60.00, and -1.0e-6 rounds to zero and loses its minus sign.
    struct Case {
        double value;
        int w, d;
        const char* text;
    } cases[] = {
        {0.5, 10, 4, "    0.5000"},
        {-0.5, 7, 4, "-0.5000"},
        {-0.5, 6, 4, "-.5000"},
        {0.5, 5, 4, ".5000"},
        {123456.0, 10, 4, "**********"},
        {123456.0, 12, 4, " 123456.0000"},
        {1.23456, 6, 2, "  1.23"},
        {-1.0e-6, 8, 3, "   0.000"},
        {7.0, 4, 0, "  7."},
        {59.999, 6, 2, " 60.00"},
        {1.0e300, 8, 2, "********"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(F(c.value, c.w, c.d), c.text) << c.value << " F" << c.w << "." << c.d;
}

TEST(FortranOutput, ExponentFields)
{
    // The mantissa lies below one, so 1.234 prints as 0.1234E+01. A three-digit exponent takes the
    // place of the letter E: 1.234e100 is 0.1234 times 10 to the 101 and ends in +101, while
    // 1.234e-100 gives -99 and keeps the E. Rounding can carry into the exponent: 0.00099996 is
    // 0.99996E-03, which at four digits becomes 0.1000E-02.
    struct Case {
        double value;
        int w, d;
        const char* text;
    } cases[] = {
        {1.234, 12, 4, "  0.1234E+01"},
        {-1.234, 12, 4, " -0.1234E+01"},
        {0.0, 12, 4, "  0.0000E+00"},
        {1.234e100, 12, 4, "  0.1234+101"},
        {1.234e-101, 12, 4, "  0.1234-100"},
        {1.234e-100, 12, 4, "  0.1234E-99"},
        {-1.234, 10, 4, "-.1234E+01"},
        {-1.234, 9, 4, "*********"},
        {0.00099996, 12, 4, "  0.1000E-02"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(E(c.value, c.w, c.d), c.text) << c.value << " E" << c.w << "." << c.d;
}

TEST(FortranOutput, IntegerAndTextFields)
{
    EXPECT_EQ(I(42, 5), "   42");
    EXPECT_EQ(I(-42, 3), "-42");
    EXPECT_EQ(I(-420, 3), "***");
    // The third argument is a minimum number of digits: 7 is padded to 07, 2026 is not cut to two
    // digits, and zero with a minimum of 0 leaves the field blank.
    EXPECT_EQ(I(7, 2, 2), "07");
    EXPECT_EQ(I(2026, 4, 2), "2026");
    EXPECT_EQ(I(0, 3, 0), "   ");
    std::string s;
    // Text longer than the width keeps its leading characters, shorter text is right-justified,
    // and without a width the whole text is written.
    putA(s, "ABCDEFGH", 4);
    putA(s, "AB", 4);
    putA(s, "xyz");
    putX(s, 2);
    EXPECT_EQ(s, "ABCD  ABxyz  ");
}

std::vector<std::string> writeAll(std::string_view text, std::vector<OutputValue> values)
{
    auto format = Format::parse(text);
    // A fatal ASSERT needs a function returning void, so a failed parse is recorded here and an
    // empty record list goes back to the caller.
    EXPECT_NE(format, nullptr) << text;
    std::vector<std::string> records;
    if (format) {
        EXPECT_TRUE(write(*format, values, records)) << text;
    }
    return records;
}

TEST(FortranOutput, FormatDrivenRecordsRepeatAndRevert)
{
    using V = OutputValue;
    EXPECT_EQ(writeAll("('0CPU-Time =',I4,' min',F6.2,' sec')", {V::of(1), V::of(2.5)}),
              (std::vector<std::string>{"0CPU-Time =   1 min  2.50 sec"}));
    // Values left over repeat the last parenthesised group on a new line.
    EXPECT_EQ(writeAll("(' MV(j)  =',(3I4))", {V::of(1), V::of(2), V::of(3), V::of(4)}),
              (std::vector<std::string>{" MV(j)  =   1   2   3", "   4"}));
    // Without a group the whole format is repeated, carriage control included.
    EXPECT_EQ(writeAll("(' ',2I3)", {V::of(1), V::of(2), V::of(3)}),
              (std::vector<std::string>{"   1  2", "   3"}));
    // The leading slash closes an empty record before anything is written. Each A4,1X pair takes
    // five columns, so EF appears as two blanks, EF and one blank.
    EXPECT_EQ(writeAll("(/'0',2(A4,1X),'|')", {V::of("ABCD"), V::of("EF")}),
              (std::vector<std::string>{"", "0ABCD   EF |"}));
    // A real value meeting an integer descriptor fills its field with asterisks, yet write still
    // reports success.
    EXPECT_EQ(writeAll("(' ',I2,'x')", {V::of(2.0)}), (std::vector<std::string>{" **x"}));
}

TEST(FortranFormat, RunawayFormatsStop)
{
    // The nested repeats ask for 99999 * 99999, about ten billion, skips before I2 is reached. The
    // text parses, so write itself has to give up and return false.
    auto format = Format::parse("(99999(99999X),I2)");
    ASSERT_NE(format, nullptr);
    std::vector<std::string> records;
    const OutputValue one[] = {OutputValue::of(1)};
    EXPECT_FALSE(write(*format, one, records));
    auto skipping = Format::parse("(99999(99999(9X)),F2.0)");
    ASSERT_NE(skipping, nullptr);
    double value = 0.0;
    const InputTarget target[] = {InputTarget::realOf(&value)};
    // This source never runs dry, so the read cannot end through EndOfFile and has to stop on the
    // format itself.
    RecordSource source = [](std::string& record) {
        record = "1";
        return true;
    };
    EXPECT_EQ(read(*skipping, source, target), ReadStatus::BadFormat);
}

TEST(FortranFormat, RejectsMalformedTexts)
{
    // Covers a missing or unclosed parenthesis, F without decimals, an unterminated literal, a
    // zero repeat count and descriptor letters that are not accepted.
    for (const char* text : {"", "2A4", "(2A4", "(F12)", "(Q5)", "('abc)", "(0X)", "(A4,T5)"})
        EXPECT_EQ(Format::parse(text), nullptr) << text;
    EXPECT_NE(Format::parse("( 2 A 4 , 3 F 12 . 2 )   trailing"), nullptr);
}

struct ReadCase {
    const char* name;
    const char* format;
    std::vector<std::string> lines;
    int texts;  // number of A4 targets first
    // Its length also sets how many real targets are passed, so cases that expect a failure still
    // list values here.
    std::vector<double> expected;
    std::vector<std::string> expectedTexts;
    ReadStatus status = ReadStatus::Ok;
};

TEST(FortranInput, TableOfReaderCases)
{
    // Without a point in the field, the descriptor's decimals apply: "125" under F6.2 is 1.25, but
    // "1.5" keeps its own point. Blanks inside a number are dropped, so "1 2 3" reads as 123, and
    // an exponent may lack its letter, as in 1.0+03.
    const std::vector<ReadCase> cases = {
        {"labels and fixed fields", "(2A4,3F12.2)",
         {"CASE0001        1.50       -2.25          3."}, 2, {1.5, -2.25, 3.0},
         {"CASE", "0001"}},
        {"short values", "(2A4,9F2.0)", {"NAME    1 2 3 4 5 6 7 8 9"}, 2,
         {1, 2, 3, 4, 5, 6, 7, 8, 9}, {"NAME", "    "}},
        {"reversion over two lines", "(2A4,(3F4.1))", {"AB  CD   1.0 2.0 3.0", "4.0 5.0"},
         2, {1.0, 2.0, 3.0, 4.0, 5.0}, {"AB  ", "CD  "}},
        {"implied decimal point", "(3F6.2)", {"   125  -125 1.5  "}, 0, {1.25, -1.25, 1.5}, {}},
        {"blank fields and embedded blanks", "(3F5.0)", {"     1 2 3    7"}, 0, {0.0, 123.0, 7.0},
         {}},
        {"short record reads blanks", "(2F5.1)", {" 2.5"}, 0, {2.5, 0.0}, {}},
        {"E and D exponents", "(4E10.3)", {" 1.5E+02      2.5D-1    1.0+03       125"}, 0,
         {150.0, 0.25, 1000.0, 0.125}, {}},
        {"G and skips", "(2X,G6.1,1X,F3.0)", {"xx  12.5 44"}, 0, {12.5, 44.0}, {}},
        {"slash goes to the next record", "(F4.1/F4.1)", {" 1.5", " 2.5"}, 0, {1.5, 2.5}, {}},
        {"nested groups", "(2(F2.0,2(F1.0)))", {"10121134"}, 0, {10, 1, 2, 11, 3, 4}, {}},
        {"end of file in a row", "(2F4.1)", {" 1.0 2.0"}, 0, {1.0, 2.0, 3.0}, {},
         ReadStatus::EndOfFile},
        {"letters in a number", "(F5.1)", {"  1x5"}, 0, {0.0}, {}, ReadStatus::BadData},
        {"format without data descriptors", "('abc')", {"abc"}, 0, {0.0}, {},
         ReadStatus::BadFormat},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto format = Format::parse(c.format);
        ASSERT_NE(format, nullptr);
        std::size_t line = 0;
        RecordSource source = [&](std::string& record) {
            if (line >= c.lines.size())
                return false;
            record = c.lines[line++];
            return true;
        };
        std::vector<std::array<char, 4>> texts(static_cast<std::size_t>(c.texts));
        // No case expects -99, so a target that read leaves untouched shows up as a mismatch.
        std::vector<double> values(c.expected.size(), -99.0);
        // Targets point into texts and values, so neither vector may be resized once this list is
        // being filled.
        std::vector<InputTarget> targets;
        for (auto& t : texts)
            targets.push_back(InputTarget::textOf(t.data(), 4));
        for (double& v : values)
            targets.push_back(InputTarget::realOf(&v));
        EXPECT_EQ(read(*format, source, targets), c.status);
        if (c.status != ReadStatus::Ok)
            continue;
        EXPECT_EQ(values, c.expected);
        for (std::size_t i = 0; i < texts.size(); ++i)
            EXPECT_EQ(std::string(texts[i].data(), 4), c.expectedTexts[i]);
    }
}

TEST(FortranInput, IntegerFields)
{
    auto format = Format::parse("(3I4)");
    ASSERT_NE(format, nullptr);
    // Splits into "  -3", " 1 2" and four blanks, giving -3, 12 and 0. The variables start at 9,
    // so the final zero must really have been stored.
    std::string line = "  -3 1 2    ";
    bool given = false;
    RecordSource source = [&](std::string& record) {
        record = line;
        // The exchange returns the old flag, so the first call delivers the line and later calls
        // report the end of input.
        return !std::exchange(given, true);
    };
    std::int32_t a = 9, b = 9, c = 9;
    const InputTarget targets[] = {InputTarget::integerOf(&a), InputTarget::integerOf(&b),
                                   InputTarget::integerOf(&c)};
    EXPECT_EQ(read(*format, source, targets), ReadStatus::Ok);
    EXPECT_EQ(a, -3);
    EXPECT_EQ(b, 12);
    EXPECT_EQ(c, 0);
}

TEST(FortranFormatLocale, NumbersIgnoreACommaDecimalLocale)
{
    const char* old = std::setlocale(LC_ALL, nullptr);
    // Copied because a later setlocale call may overwrite the string that the returned pointer
    // refers to.
    const std::string saved = old ? old : "C";
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 locale not installed";
    double value = 0.0;
    EXPECT_TRUE(parseReal("1.25", 0, value));
    EXPECT_EQ(F(0.5, 10, 4), "    0.5000");
    EXPECT_EQ(E(1.234, 12, 4), "  0.1234E+01");
    // The checks above are non-fatal, so this restore is reached even when one fails and the comma
    // locale does not leak into other tests.
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(value, 1.25);
}

}  // namespace
}  // namespace kestrova::engine::fortran
