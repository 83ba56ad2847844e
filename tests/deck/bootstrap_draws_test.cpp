/*
 * Checks how bootstrap samples are read from a text of case numbers, one sample a line, and which
 * texts are refused with what message. The drawsOf helper hands texts from memory to
 * readBootstrapDraws, so the tables of accepted and refused texts need no files; the fixture and
 * the tests of opening go through readBootstrapDrawsFile on disk. A refused reading has no draws
 * and tells its reason in problem, so the tests assert the draws before they look inside them. The
 * last test covers joining a relative file name to a directory.
 */
#include "deck/bootstrap_draws.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "model/run_settings.h"
#include "support/file_stream.h"
#include "../common/test_paths.h"
#include "../support/temp_dir.h"

namespace kestrova {
namespace {

using testing::TempDir;
using testing::writeFile;

// The draws of TEXT, named "draws.txt", for samples of PER_SAMPLE out of CASES cases.
DrawsReading drawsOf(std::string text, std::int32_t cases, std::int32_t perSample)
{
    // The opened result stays in a local for the whole read, because the reader works on the
    // stream through a reference.
    FileStream::Opened opened = FileStream::openMemory(std::move(text));
    return readBootstrapDraws(*opened.stream, "draws.txt", cases, perSample);
}

TEST(BootstrapDraws, FixtureHoldsFourSamplesWhateverTheBlanksAndLineEnds)
{
    // CR LF line ends, a tab and two spaces between numbers, an empty last line.
    const DrawsReading reading =
        readBootstrapDrawsFile(testing::testData("deck/bootstrap_draws.txt"), 6, 5);
    // An assertion that ends the test, since the checks below dereference the draws; a failure
    // prints the reader's own problem text.
    ASSERT_TRUE(reading.draws) << reading.problem;
    EXPECT_TRUE(reading.problem.empty());
    EXPECT_EQ(reading.draws->samples, 4);
    EXPECT_EQ(reading.draws->cases, 6);
    EXPECT_EQ(reading.draws->perSample, 5);
    // The samples follow one another without separators: sample s, counted from 0, begins at s *
    // perSample, so the second begins at index 5 with 2, 6, 5. Cases count from 1, and one sample
    // may draw a case twice, as the first does with case 1.
    EXPECT_EQ(reading.draws->suppliedCases,
              (std::vector<std::int32_t>{3, 1, 4, 1, 5, 2, 6, 5, 3, 5, 6, 6, 6, 1, 2, 1, 2, 3, 4, 5}));
}

struct GoodCase {
    const char* name;
    std::string text;
    std::vector<std::int32_t> cases;  // of samples of two cases out of three
};

class GoodDrawsFile : public ::testing::TestWithParam<GoodCase> {};

TEST_P(GoodDrawsFile, ReadsEverySample)
{
    // The table's texts are all read as samples of 2 out of 3 cases, so a new row must keep to
    // case numbers 1 to 3 and two numbers a line.
    const DrawsReading reading = drawsOf(GetParam().text, 3, 2);
    ASSERT_TRUE(reading.draws) << reading.problem;
    EXPECT_EQ(reading.draws->suppliedCases, GetParam().cases);
    // Two numbers make one sample: the four numbers 1, 2, 3, 3 are 2 samples.
    EXPECT_EQ(reading.draws->samples, static_cast<std::int32_t>(GetParam().cases.size() / 2));
}

// Blank lines are accepted here because they stand at the end of the text. The byte order mark is
// a literal of its own: written together with the text, the digit 2 would be taken as part of the
// hexadecimal escape before it.
INSTANTIATE_TEST_SUITE_P(
    Layouts, GoodDrawsFile,
    ::testing::Values(GoodCase{"LfWithoutFinalLineEnd", "1 2\n3 3", {1, 2, 3, 3}},
                      GoodCase{"CrLf", "1 2\r\n3 3\r\n", {1, 2, 3, 3}},
                      GoodCase{"LoneCr", "1 2\r3 3\r", {1, 2, 3, 3}},
                      GoodCase{"TrailingEmptyAndBlankLines", "1 2\n3 3\n\n  \t\n\n", {1, 2, 3, 3}},
                      GoodCase{"LeadingAndTrailingBlanks", "  1 2 \n\t3\t3\t\n", {1, 2, 3, 3}},
                      GoodCase{"ByteOrderMark", "\xEF\xBB\xBF" "2 1\n", {2, 1}},
                      GoodCase{"LeadingZerosAndPlus", "01 +2\n", {1, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadCase {
    const char* name;
    std::string text;
    std::string problem;
};

class BadDrawsFile : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadDrawsFile, IsRefusedNamingTheFileAndTheLine)
{
    const DrawsReading reading = drawsOf(GetParam().text, 3, 2);
    // A refusal leaves no draws at all, even when sound samples precede the faulty line.
    EXPECT_FALSE(reading.draws);
    EXPECT_EQ(reading.problem, GetParam().problem);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BadDrawsFile,
    ::testing::Values(
        BadCase{"Empty", "", "The bootstrap draws file <draws.txt> holds no samples."},
        BadCase{"OnlyEmptyLines", "\r\n \n\t\n",
                "The bootstrap draws file <draws.txt> holds no samples."},
        BadCase{"NotANumber", "1 2\n2 x3\n",
                "The bootstrap draws file <draws.txt>, line 2: \"x3\" is not a case number."},
        BadCase{"DecimalPoint", "1 2.0\n",
                "The bootstrap draws file <draws.txt>, line 1: \"2.0\" is not a case number."},
        BadCase{"CommaSeparated", "1,2\n",
                "The bootstrap draws file <draws.txt>, line 1: \"1,2\" is not a case number."},
        BadCase{"LoneSign", "1 -\n",
                "The bootstrap draws file <draws.txt>, line 1: \"-\" is not a case number."},
        BadCase{"LongWordIsCut", "1 abcdefghijklmnopqrstuvwxyz0123\n",
                "The bootstrap draws file <draws.txt>, line 1: \"abcdefghijklmnopqrstuvwxy...\" is "
                "not a case number."},
        BadCase{"CaseZero", "1 2\r\n0 1\r\n",
                "The bootstrap draws file <draws.txt>, line 2: case 0 is not one of the 3 cases "
                "(1 to 3)."},
        BadCase{"CaseBeyondTheCases", "1 2\n3 3\n1 4\n",
                "The bootstrap draws file <draws.txt>, line 3: case 4 is not one of the 3 cases "
                "(1 to 3)."},
        BadCase{"NegativeCase", "-1 2\n",
                "The bootstrap draws file <draws.txt>, line 1: case -1 is not one of the 3 cases "
                "(1 to 3)."},
        BadCase{"HugeCase", "1 99999999999999999999999\n",
                "The bootstrap draws file <draws.txt>, line 1: case 99999999999999999999999 is "
                "not one of the 3 cases (1 to 3)."},
        BadCase{"TooFewCases", "1 2\n3\n",
                "The bootstrap draws file <draws.txt>, line 2: the line holds 1 case number, but "
                "each sample draws 2 (BOOTSTRAP_CASES, 0 meaning all cases)."},
        BadCase{"TooManyCasesOnTheLastLineWithoutLineEnd", "1 2\n3 1 2",
                "The bootstrap draws file <draws.txt>, line 2: the line holds 3 case numbers, but "
                "each sample draws 2 (BOOTSTRAP_CASES, 0 meaning all cases)."},
        BadCase{"EmptyLineBetweenSamples", "1 2\n\n\n3 3\n",
                "The bootstrap draws file <draws.txt>, line 2: the line is empty; only the end of "
                "the file may hold empty lines."},
        BadCase{"EmptyFirstLine", "\r\n1 2\r\n",
                "The bootstrap draws file <draws.txt>, line 1: the line is empty; only the end of "
                "the file may hold empty lines."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BootstrapDraws, AsManySamplesAsABootstrapRunCanDrawAndNotOneMore)
{
    std::string text;
    for (int i = 0; i < kMaxBootstrapDecks; ++i)
        text += "1\n";
    const DrawsReading most = drawsOf(text, 1, 1);
    ASSERT_TRUE(most.draws) << most.problem;
    EXPECT_EQ(most.draws->samples, kMaxBootstrapDecks);

    const DrawsReading tooMany = drawsOf(text + "1\n", 1, 1);
    EXPECT_FALSE(tooMany.draws);
    EXPECT_EQ(tooMany.problem, "The bootstrap draws file <draws.txt>, line 10001: more samples than "
                               "the 10000 a bootstrap run can draw.");
}

TEST(BootstrapDraws, FileThatCannotBeOpenedIsNamed)
{
    const TempDir dir;
    const std::string missing = (dir / "missing.txt").string();
    EXPECT_EQ(readBootstrapDrawsFile(missing, 3, 2).problem,
              "The bootstrap draws file <" + missing + "> could not be opened.");
    EXPECT_EQ(readBootstrapDrawsFile(dir.path().string(), 3, 2).problem,
              "The bootstrap draws file <" + dir.path().string() + "> could not be opened.");
    // Unlike the missing file and the directory, the device gets a message of its own: existing is
    // not enough, the name must be that of a regular file.
    EXPECT_EQ(readBootstrapDrawsFile("/dev/null", 3, 2).problem,
              "The bootstrap draws file </dev/null> is not a regular file.");
    // The counterpart to the refusals: a regular file in the same directory is read.
    writeFile(dir / "draws.txt", "1 2\n");
    EXPECT_TRUE(readBootstrapDrawsFile((dir / "draws.txt").string(), 3, 2).draws);
}

TEST(BootstrapDraws, RelativeNamesAreTakenFromTheDirectory)
{
    // The name is appended as it stands: a slash at the end of the directory is not doubled, and
    // ".." is kept rather than resolved.
    EXPECT_EQ(drawsFilePath("draws.txt", "/home/u/study"), "/home/u/study/draws.txt");
    EXPECT_EQ(drawsFilePath("../shared/draws.txt", "/home/u/study/"),
              "/home/u/study/../shared/draws.txt");
    EXPECT_EQ(drawsFilePath("/data/draws.txt", "/home/u/study"), "/data/draws.txt");
    // An empty name stays empty instead of turning into the directory's path, so it can still be
    // told from a name that was given.
    EXPECT_EQ(drawsFilePath("", "/home/u/study"), "");
}

}  // namespace
}  // namespace kestrova
