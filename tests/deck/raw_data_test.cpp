/*
 * Checks the reading of raw data text: the names at its head, the counts of variables and cases,
 * the values of a case and the conversion of single number tokens. Most tests feed the reader from
 * memory through two byte sources, one handing out a given string in small pieces and one
 * generating huge input without storing it. The header read fills the document and gives a result
 * code; values are then read from a fresh source, after the names have been skipped. The last two
 * tests go through a file name in the document instead.
 */
#include "deck/raw_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "model/document.h"
#include "model/error_text.h"
#include "model/number_text.h"
#include "../support/temp_dir.h"
#include "../common/test_paths.h"

namespace kestrova {
namespace {

// A byte source over a string, handing out at most CHUNK bytes per read.
class StringSource : public ByteSource {
public:
    // The default of 7 bytes is smaller than most table texts, so tokens and line ends get split
    // between reads: the 18 bytes of "x y z\n1 2 3 4 5 6\n" need at least three.
    explicit StringSource(std::string data, std::size_t chunk = 7)
        : data_(std::move(data)), chunk_(chunk) {}
    std::size_t read(char* out, std::size_t count) override
    {
        // The position never passes the end, so the subtraction cannot wrap, and at the end the
        // result is 0.
        const std::size_t n = std::min({count, chunk_, data_.size() - at_});
        std::memcpy(out, data_.data() + at_, n);
        at_ += n;
        return n;
    }

private:
    std::string data_;
    std::size_t chunk_;
    std::size_t at_ = 0;
};

// PREFIX followed by SIZE bytes of FILL, produced as it is read.
class GeneratedSource : public ByteSource {
public:
    GeneratedSource(std::string prefix, std::size_t size, char fill)
        : prefix_(std::move(prefix)), size_(size), fill_(fill) {}
    // A read never spans prefix and fill: with the prefix "a b\n" the first call returns at most 4
    // bytes, however many are asked for, and the fill starts with the next call.
    std::size_t read(char* out, std::size_t count) override
    {
        if (at_ < prefix_.size()) {
            const std::size_t n = std::min(count, prefix_.size() - at_);
            std::memcpy(out, prefix_.data() + at_, n);
            at_ += n;
            return n;
        }
        // The position counts prefix and fill together, so the rest is their joint size less what
        // was handed out; it reaches 0 at the end.
        const std::size_t n = std::min(count, prefix_.size() + size_ - at_);
        std::memset(out, fill_, n);
        at_ += n;
        return n;
    }

private:
    std::string prefix_;
    std::size_t size_;
    char fill_;
    std::size_t at_ = 0;
};

// The counts are compared only when the result is kOk, so failing rows simply carry zeros.
struct HeaderCase {
    const char* what;
    std::string data;
    int result;
    int variables;
    int cases;
    std::vector<double> firstCase;  // values of case 1; empty when it holds a non-number
};

class RawHeaderTable : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(RawHeaderTable, ReadsNamesCountsCasesAndValues)
{
    const HeaderCase& c = GetParam();
    Document document;
    // A marker shape that no row expects: after a failed read it must still be there, which shows
    // that the old shape was left alone.
    document.setRawShape({99, 99});
    StringSource source(c.data);
    ErrorText errors;
    EXPECT_EQ(readRawHeader(document, source, errors), c.result);
    EXPECT_EQ(document.rawShape().variables, c.result == kOk ? c.variables : 99);
    EXPECT_EQ(document.rawShape().cases, c.result == kOk ? c.cases : 99);
    if (c.result != kOk || c.cases == 0)
        return;
    // The header read has used up the first source, so the values need a new one over the same
    // text.
    StringSource values(c.data);
    RawValueReader reader(values, c.variables);
    // Moves past the names, so that the next read starts at the first value of case 1.
    reader.skipNames();
    std::vector<double> first;
    const bool numeric = reader.readCase(first);
    EXPECT_EQ(numeric, !c.firstCase.empty());
    if (numeric) {
        EXPECT_EQ(first, c.firstCase);
    }
}

TEST(RawHeader, ItsNamesFollowTheFileOutsideTheUndoHistory)
{
    // Reading a linked file's names again, as every run does, is no edit: Undo after a run
    // takes back the user's last edit, not the names the run read.
    Document document;
    Construct& c = *document.addConstruct();
    document.addIndicator(&c)->nameIndex = document.findOrAddName("b");
    // Forgets the edits that built the model, so that any undo step found below must come from the
    // header read.
    document.resetHistory();
    StringSource source("a b c\n1 2 3\n");
    ErrorText errors;
    ASSERT_EQ(readRawHeader(document, source, errors), kOk);
    // The name b is already in the model and is matched, not added again, which gives 3 names and
    // not 4.
    EXPECT_EQ(document.nameCount(), 3);
    EXPECT_FALSE(document.history().canUndo());
}

// Names end at the first token that starts like a number, and the tokens after them must fill
// whole cases: "1st 2 3 4" after two names makes 2 cases, while 7 values for 3 names leave one
// over. Counting does not need valid numbers, so 1st counts but makes case 1 unreadable. In "2-3"
// the hyphen starts a new value, -3. The NUL row passes its length of 9 because the literal would
// otherwise end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, RawHeaderTable,
    ::testing::Values(
        HeaderCase{"values on one line", "x y z\n1 2 3 4 5 6\n", kOk, 3, 2, {1, 2, 3}},
        HeaderCase{"one value per line", "x y z\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n", kOk, 3, 2,
                   {1, 2, 3}},
        HeaderCase{"names end at 1st", "x y 1st 2 3 4\n", kOk, 2, 2, {}},
        HeaderCase{"duplicate name", "x y x\n1 2 3\n", kRawDuplicateName, 0, 0, {}},
        HeaderCase{"no names", "1 2 3\n", kRawNoNames, 0, 0, {}},
        HeaderCase{"empty file", "", kRawNoNames, 0, 0, {}},
        HeaderCase{"one name, no values", "x\n", kOk, 1, 0, {}},
        HeaderCase{"two names, no values", "x y\n", kRawCaseIncomplete, 0, 0, {}},
        HeaderCase{"seven values after three names", "a b c 1 2 3 4 5 6 7",
                   kRawCaseIncomplete, 0, 0, {}},
        HeaderCase{"-.5 and 2-3", "a b c\n-.5 2-3\n", kOk, 3, 1, {-0.5, 2, -3}},
        HeaderCase{"leading point, 1.2.3", "a b\n.25 1.2.3\n", kOk, 2, 1, {0.25, 1.2}},
        HeaderCase{"hyphen inside a name", "a-b c\n1 2\n", kOk, 2, 1, {1, 2}},
        HeaderCase{"byte 255 ends the data", "a b\n1 2\n\xff 3 4\n", kOk, 2, 1, {1, 2}},
        HeaderCase{"NUL byte in a value", std::string("a b\n1\0 2\n", 9), kOk, 2, 1, {}},
        HeaderCase{"UTF-8 byte-order mark", "\xEF\xBB\xBFx y\n1 2\n", kOk, 2, 1, {1, 2}},
        HeaderCase{"byte-order mark only", "\xEF\xBB\xBF", kRawNoNames, 0, 0, {}},
        HeaderCase{"byte-order mark inside", "x \xEF\xBB\xBFy\n1 2\n", kOk, 1, 3, {}}),
    [](const ::testing::TestParamInfo<HeaderCase>& info) {
        std::string name = info.param.what;
        // The texts hold points, hyphens and commas, which GoogleTest does not allow in names:
        // "-.5 and 2-3" becomes "__5_and_2_3". Two rows must not end up with the same name.
        std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
        return name;
    });

TEST(RawHeader, ByteOrderMarkIsPassedOverWhateverTheReadSize)
{
    // Sizes 1 and 2 split the three-byte mark between reads, 3 ends a read right behind it, and 64
    // covers the whole text.
    for (std::size_t chunk : {1u, 2u, 3u, 64u}) {
        SCOPED_TRACE(chunk);
        Document document;
        StringSource source("\xEF\xBB\xBFIMAG1 IMAG2\n7 8\n", chunk);
        ErrorText errors;
        ASSERT_EQ(readRawHeader(document, source, errors), kOk);
        EXPECT_EQ(document.findName("IMAG1"), 0);
        EXPECT_EQ(document.rawShape().cases, 1);
    }
}

// The model's own name z keeps index 0 and the new names x and y follow it, while rawColumn keeps
// the position in the file, so z has column 2.
TEST(RawHeader, SetsFoundFlagsAndRawColumnsAfterTheModelsNames)
{
    Document document;
    document.addIndicator(document.addConstruct())->nameIndex = document.findOrAddName("z");
    StringSource source("x y z\n1 2 3\n");
    ErrorText errors;
    ASSERT_EQ(readRawHeader(document, source, errors), kOk);
    ASSERT_EQ(document.nameCount(), 3);
    const char* order[] = {"z", "x", "y"};
    const int columns[] = {2, 0, 1};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(document.nameAt(i)->name, order[i]);
        EXPECT_EQ(document.nameAt(i)->rawColumn, columns[i]);
        EXPECT_TRUE(document.nameAt(i)->found);
    }
}

TEST(RawHeader, CountsFilesWithMoreThanAThousandVariables)
{
    std::string data;
    // The names alone take 7890 bytes, more than one read of 4096, so the list has to continue
    // across reads.
    for (int i = 0; i < 1500; ++i)
        data += "v" + std::to_string(i) + " ";
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 1500; ++i)
            data += "1 ";
    Document document;
    StringSource source(data, 4096);
    ErrorText errors;
    ASSERT_EQ(readRawHeader(document, source, errors), kOk);
    EXPECT_EQ(document.rawShape().variables, 1500);
    EXPECT_EQ(document.rawShape().cases, 3);
}

TEST(RawValues, NonNumberEndsTheCase)
{
    // The value 1 before each token is good, so the failure comes from the second one. Neither a
    // plus sign nor an exponent is accepted, and a sign or point needs a digit.
    const char* bad[] = {"1a5", "-", ".", "NA", "+1", "1e5"};
    for (const char* token : bad) {
        StringSource source(std::string("a b\n1 ") + token + "\n");
        RawValueReader reader(source, 2);
        reader.skipNames();
        std::vector<double> values;
        EXPECT_FALSE(reader.readCase(values)) << token;
    }
}

TEST(RawValues, OnlyTheFirst99CharactersOfATokenCount)
{
    // A 1 and 98 zeros fill the 99 characters exactly and make 1e98. An x behind them would spoil
    // the number, and two more digits would make it 100 times larger, if they counted.
    const std::string digits99 = "1" + std::string(98, '0');
    EXPECT_EQ(parseNumberToken(digits99 + "x"), 1e98);
    EXPECT_EQ(parseNumberToken(digits99 + "99"), 1e98);
    EXPECT_EQ(parseNumberToken("12-"), std::nullopt);
}

// Short numbers take a quick path; every token must still read as a full decimal conversion.
TEST(RawValues, NumbersAgreeWithFullDecimalConversion)
{
    // A fixed start gives the same tokens on every run. It must not be 0, because the shifts and
    // exclusive ors below would then yield 0 forever.
    std::uint64_t state = 88172645463325252ull;
    const char alphabet[] = "0123456789.";
    for (int i = 0; i < 200000; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        std::string token = (state & 1) != 0 ? "-" : "";
        const int length = 1 + static_cast<int>((state >> 1) % 20);
        // Index 10 is the point, and it is barred where k is a multiple of 3, so each token has a
        // digit first but may hold several points further on.
        for (int k = 0; k < length; ++k)
            token += alphabet[(state >> (8 + 2 * (k % 24))) % 11 == 10 && k % 3 != 0
                                  ? 10
                                  : ((state >> (5 + k)) + static_cast<unsigned>(k)) % 10];
        EXPECT_EQ(parseNumberToken(token), parseLeadingDecimal(token)) << token;
    }
}

// A single line of 128 MB, produced as it is read: one token thousands of times longer
// than every buffer of the reader.
TEST(RawHeader, HugeSingleLineGivesACode)
{
    constexpr std::size_t kLineSize = std::size_t{1} << 27;
    struct Line {
        std::string prefix;
        char fill;
        int result;
    };
    // The first line is one endless number, a single value for two names, so the case is
    // incomplete. The second is one endless name without values, which is a valid header with no
    // cases.
    const Line lines[] = {{"a b\n", '7', kRawCaseIncomplete}, {"a", 'b', kOk}};
    for (const Line& line : lines) {
        Document document;
        GeneratedSource source(line.prefix, kLineSize, line.fill);
        ErrorText errors;
        EXPECT_EQ(readRawHeader(document, source, errors), line.result) << line.prefix;
    }
}

TEST(RawHeader, BinaryDataGivesACode)
{
    std::string data(65536, '\0');
    unsigned state = 12345;
    for (char& c : data) {
        state = state * 1103515245u + 12345u;
        // Takes the top byte, since the low bits of such a generator repeat after short periods.
        c = static_cast<char>(state >> 24);
    }
    // Without a prefix the reader meets the noise while looking for names; with it, three names
    // come first and the noise follows them.
    for (const std::string& prefix : {std::string(), std::string("a b c ")}) {
        Document document;
        StringSource source(prefix + data, 4096);
        ErrorText errors;
        const int result = readRawHeader(document, source, errors);
        EXPECT_TRUE(result == kOk || result == kRawCaseIncomplete || result == kRawNoNames ||
                    result == kRawDuplicateName)
            << result;
    }
}

TEST(RawHeader, EcsiDataHas250CasesOf24Variables)
{
    Document document;
    document.files.rawData = kestrova::testing::testData("ecsi/mobi.raw");
    ErrorText errors;
    ASSERT_EQ(readRawHeader(document, errors), kOk);
    EXPECT_EQ(document.rawShape().variables, 24);
    EXPECT_EQ(document.rawShape().cases, 250);
    // The document starts without names, so indices follow the file and 23 is the last of the 24
    // variables.
    EXPECT_EQ(document.nameAt(23)->name, "PERV2");
}

TEST(RawHeader, MissingFileFailsWithItsName)
{
    testing::TempDir dir;
    Document document;
    document.files.rawData = (dir / "absent.raw").string();
    ErrorText errors;
    EXPECT_EQ(readRawHeader(document, errors), kFailed);
    // The message carries the full path as it was given and ends with a carriage return and line
    // feed.
    EXPECT_EQ(errors.str(),
              "Could not open raw data file <" + (dir / "absent.raw").string() + ">.\r\n");
}

}  // namespace
}  // namespace kestrova
