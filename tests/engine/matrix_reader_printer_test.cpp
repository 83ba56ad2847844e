/*
 * Checks the printing of labelled matrices to the listing and their reading from cards. The reader
 * takes a control card from the deck, which names a unit, a rewind flag and a format, and then
 * fetches the rows from the deck or from the data file. Matrix and row names are filled in place,
 * and failures leave an error number in the engine. The deck must be open before a read, and the
 * tests inspect the next card and the listing to see what was consumed and printed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/matrix_printer.h"
#include "engine/matrix_reader.h"
#include "engine_test_support.h"

namespace kestrova::engine {
namespace {

using namespace kestrova::engine::testing;

// Each name takes two four-character words, padded with blanks or cut at eight: "Eta" becomes "Eta
// " and four blanks.
std::vector<Word> names(const std::vector<std::string>& texts)
{
    std::vector<Word> words;
    for (const std::string& t : texts) {
        const std::string padded = (t + "        ").substr(0, 8);
        words.push_back(word(padded.substr(0, 4)));
        words.push_back(word(padded.substr(4, 4)));
    }
    return words;
}

TEST(EngineMatrixPrinter, ColumnBlocksFollowTheLineWidth)
{
    ListingEngine run;
    // At this width seven columns fit in a block, so nine columns need two, each with its own
    // title. The rules span 10 columns for the row name plus 10 per matrix column: 80, then 30.
    run.e.cm.lineWidth = 77;
    std::vector<double> a(9);
    for (int j = 0; j < 9; ++j)
        a[static_cast<std::size_t>(j)] = j + 1;
    const auto rows = names({"Eta"});
    const auto columns = names({"LV1", "LV2", "LV3", "LV4", "LV5", "LV6", "LV7", "LV8", "LV9"});
    MPRINN(run.e, a, 1, 9, rows, columns, 0, 6, "B  .. Path coefficients ");
    const std::string rule80 = " " + std::string(80, '=');
    const std::string rule30 = " " + std::string(30, '=');
    EXPECT_EQ(run.lines(),
              (std::vector<std::string>{
                  "", "", "0B  .. Path coefficients ", rule80,
                  "             LV1       LV2       LV3       LV4       LV5       LV6       LV7     ",
                  " " + std::string(80, '-'),
                  " Eta            1.000     2.000     3.000     4.000     5.000     6.000     7.000",
                  rule80, "", "", "0B  .. Path coefficients ", rule30,
                  "             LV8       LV9     ", " " + std::string(30, '-'),
                  " Eta            8.000     9.000", rule30}));
}

TEST(EngineMatrixPrinter, PackedMatrixShowsTheLowerTriangle)
{
    ListingEngine run;
    // Packed row by row: 1, then 0.5 and 1, then -0.25, 0.125 and 1. Each printed row stops at its
    // diagonal element.
    const std::vector<double> a = {1, 0.5, 1, -0.25, 0.125, 1};
    const auto n = names({"A", "B", "C"});
    MPRINN(run.e, a, 3, 3, n, n, 3, 10, "R  .. Correlations of latent variables  ");
    EXPECT_EQ(run.lines(),
              (std::vector<std::string>{
                  "", "", "0R  .. Correlations of latent variables  ", " " + std::string(40, '='),
                  "             A         B         C       ", " " + std::string(40, '-'),
                  " A              1.000", " B              0.500     1.000",
                  " C             -0.250     0.125     1.000", " " + std::string(40, '=')}));
}

class EngineMatrixReader : public ::testing::Test {
protected:
    // A failed ASSERT here leaves this helper alone; the calling test carries on.
    void deck(const std::string& text)
    {
        writeText(run.dir.file("deck.pls"), text);
        ASSERT_TRUE(run.e.deck.open(run.dir.file("deck.pls")));
    }
    ListingEngine run;
    // The filler values reveal whether a read stored anything. Sizes suit 2 rows by 3 columns,
    // with two name words per row.
    std::vector<double> a = std::vector<double>(6, -1.0);
    std::vector<Word> rowNames = std::vector<Word>(4, word("????"));
};

TEST_F(EngineMatrixReader, ReadsLabelledRowsFromTheDeck)
{
    // Under F4.1 the field "  45" means 4.5, and 5.5 and -6.5 touch without a separator. The
    // result is stored by columns, so the first column's 1.0 and 4.5 come first.
    deck(" 0 0    (2A4,3F4.1)\nCASE0001 1.0 2.0 3.0\nCASE0002  45 5.5-6.5\nSTOP\n");
    ASSERT_TRUE(MREADN(run.e, a, rowNames, 2, 3));
    EXPECT_EQ(a, (std::vector<double>{1.0, 4.5, 2.0, 5.5, 3.0, -6.5}));
    EXPECT_EQ(rowNames, names({"CASE0001", "CASE0002"}));
    std::string next;
    // Finding STOP next shows that the control card and exactly two rows were consumed.
    ASSERT_TRUE(run.e.readCard(next));
    EXPECT_EQ(next.substr(0, 4), "STOP");
    EXPECT_TRUE(run.lines().empty());
}

TEST_F(EngineMatrixReader, OldFormatReadsNothing)
{
    deck("        OLD (2A4,3F4.1)\nSTOP\n");
    // A high print level makes the empty listing meaningful: an OLD card is neither echoed nor
    // followed by row reads.
    run.e.cm.printLevel = 9;
    ASSERT_TRUE(MREADN(run.e, a, rowNames, 2, 3));
    EXPECT_EQ(a, std::vector<double>(6, -1.0));
    std::string next;
    ASSERT_TRUE(run.e.readCard(next));
    EXPECT_EQ(next.substr(0, 4), "STOP");
    EXPECT_TRUE(run.lines().empty());
}

TEST_F(EngineMatrixReader, ReadsTheDataFileWithRewindAndEchoesTheCard)
{
    // The carriage returns must not disturb the last field of a row.
    writeText(run.dir.file("deck.DAT"), "R1      1 2 3\r\nR2      4 5 6\r\n");
    ASSERT_TRUE(run.e.data.open(run.dir.file("deck.DAT")));
    deck(" 4 1    (2A4,3F2.0)\n 4 1    (2A4,3F2.0)\n");
    run.e.cm.printLevel = 7;
    ASSERT_TRUE(MREADN(run.e, a, rowNames, 2, 3));
    // Clearing the matrix makes the second read prove itself. The file holds just two rows, so
    // that read works because the card's rewind flag of 1 starts it over.
    a.assign(6, 0.0);
    ASSERT_TRUE(MREADN(run.e, a, rowNames, 2, 3));
    EXPECT_EQ(a, (std::vector<double>{1, 4, 2, 5, 3, 6}));
    const std::vector<std::string> lines = run.lines();
    // Two listing lines per read, the card echo and a blank one.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "0Read matrix, Unit =  4, Rewind =  1 Format =(2A4,3F2.0)                 ");
    EXPECT_EQ(lines[1], " " + std::string(36, ' '));
}

TEST_F(EngineMatrixReader, FailuresSetAnErrorNumber)
{
    // A unit that is malformed or not open gives 950, whereas an absent card, a bad format or
    // unreadable rows give kMatrixRowsUnreadable. The end-of-file case supplies one row where two
    // are requested.
    struct Case {
        const char* name;
        const char* deck;
        std::int32_t error;
    } cases[] = {
        {"no format card", "", kMatrixRowsUnreadable},
        {"unit that is not open", " 9 0    (2A4,3F4.1)\n", 950},
        {"bad unit field", "x9 0    (2A4,3F4.1)\n", 950},
        {"invalid format text", " 0 0    (2A4,3Q4.1)\nA       1 2 3\n", kMatrixRowsUnreadable},
        {"end of file inside the rows", " 0 0    (2A4,3F4.1)\nA        1.0 2.0 3.0\n",
         kMatrixRowsUnreadable},
        {"letters in a value", " 0 0    (2A4,3F4.1)\nA        1.0 x.0 3.0\n",
         kMatrixRowsUnreadable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine per case keeps an earlier error number or open deck from influencing the
        // next one.
        ListingEngine fresh;
        writeText(fresh.dir.file("deck.pls"), c.deck);
        ASSERT_TRUE(fresh.e.deck.open(fresh.dir.file("deck.pls")));
        EXPECT_FALSE(MREADN(fresh.e, a, rowNames, 2, 3));
        EXPECT_EQ(fresh.e.cm.errorNumber, c.error);
    }
}

}  // namespace
}  // namespace kestrova::engine
