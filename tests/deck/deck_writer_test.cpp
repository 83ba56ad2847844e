#include "deck/deck_writer.h"

#include <gtest/gtest.h>

#include <cmath>

#include <clocale>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "deck/deck_check.h"
#include "deck/raw_data.h"
#include "model/document.h"
#include "model/error_text.h"
#include "support/run_state.h"
#include "model_builder.h"
#include "../common/ecsi_model.h"
#include "../common/text_lines.h"
#include "../support/temp_dir.h"
#include "../common/test_paths.h"

namespace kestrova {
namespace {

using testing::addBlock;
using testing::addPath;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

// Data that fit the default two decimals, so the deck is the fixture.
const std::string kTwoConstructData = "a1 a2 b1\n1 2 3\n4.5 -5.25 6\n7 8 9.13\n";

// The two-construct model: A (a1, a2) linked to B (b1).
void buildTwoConstructs(Document& document)
{
    document.ownerLine = "Test User";
    document.title = "Example";
    addBlock(document, "A", {"a1", "a2"});
    addBlock(document, "B", {"b1"});
    addPath(document, 0, 1);
}

class DeckWriterTest : public ::testing::Test {
protected:
    // Links RAW as the raw data file, prepares and writes the deck; returns the result.
    int generate(const std::string& raw)
    {
        writeFile(dir / "data.raw", raw);
        document.files.rawData = (dir / "data.raw").string();
        const int prepared = prepareDeckGeneration(document, document.settings, run, errors);
        if (prepared != kOk)
            return prepared;
        return generateDeck(document, document.settings, run, deckPath(), errors,
                            [this](int n, std::string_view format) {
                                progress.emplace_back(n, std::string(format));
                            });
    }
    std::string deckPath() const { return (dir / "model.pls").string(); }
    std::string deck() const { return readFile(dir / "model.pls"); }
    // The deck's lines without their CR LF.
    std::vector<std::string> lines() const { return crlfLines(deck()); }
    // The deck line beginning with PREFIX.
    std::string lineStarting(std::string_view prefix) const
    {
        for (const std::string& line : lines())
            if (line.rfind(prefix, 0) == 0)
                return line;
        return "(none)";
    }

    TempDir dir;
    Document document;
    RunState run;
    ErrorText errors;
    std::vector<std::pair<int, std::string>> progress;
};

TEST_F(DeckWriterTest, TwoConstructDeckMatchesTheFixture)
{
    buildTwoConstructs(document);
    ASSERT_EQ(generate(kTwoConstructData), kOk) << errors.str();
    EXPECT_EQ(deck(), readFile(kestrova::testing::testData("deck/two_constructs.pls")));
    EXPECT_EQ(run.casesWritten, 3);
    const std::vector<std::pair<int, std::string>> expected = {
        {1, "Writing PLS Deck - Case: %d"},
        {2, "Writing PLS Deck - Case: %d"},
        {3, "Writing PLS Deck - Case: %d"}};
    EXPECT_EQ(progress, expected);
    EXPECT_EQ(checkDeck(deckPath()).status, kOk);
}

TEST_F(DeckWriterTest, MissingValuesRecordComesFirstAndIsCounted)
{
    buildTwoConstructs(document);
    document.settings.useNullValues = 1;
    document.settings.nullValue = -99;
    document.nameAt(document.findName("b1"))->useGlobalMissingValue = false;
    document.nameAt(document.findName("b1"))->missingValue = 9;
    ASSERT_EQ(generate(kTwoConstructData), kOk) << errors.str();
    const std::vector<std::string> deckLines = lines();
    EXPECT_EQ(deckLines[8], "       4");
    EXPECT_EQ(deckLines[9], "1");
    EXPECT_EQ(deckLines[19], "MISSING       -99.00      -99.00        9.00");
    EXPECT_EQ(deckLines[20].substr(0, 8), "c1      ");
}

struct DecimalsCase {
    const char* what;
    int precision;
    int width;
    const char* data;    // the values of a1, a2 and b1 of one case
    const char* format;  // the data format card up to its ")"
    const char* record;
    int decimals;        // the decimals the run's decks are written with
};

class DeckDecimals : public DeckWriterTest, public ::testing::WithParamInterface<DecimalsCase> {};

TEST_P(DeckDecimals, TheDeckCarriesTheDecimalsItsDataHold)
{
    const DecimalsCase& c = GetParam();
    buildTwoConstructs(document);
    document.settings.decimalPrecision = static_cast<std::int16_t>(c.precision);
    document.settings.outputFieldWidth = static_cast<std::int16_t>(c.width);
    // A second case of zeros, so that every indicator varies.
    ASSERT_EQ(generate(std::string("a1 a2 b1\n") + c.data + "\n0 0 0\n"), kOk)
        << errors.str();
    const std::string card = lineStarting(" 0 0    (2A4,3F");
    EXPECT_EQ(card.substr(0, card.find(')') + 1), c.format) << c.what;
    EXPECT_EQ(lineStarting("c1"), c.record) << c.what;
    EXPECT_EQ(run.dataDecimals, c.decimals) << c.what;
    EXPECT_TRUE(run.dataWarnings.empty()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeckDecimals,
    ::testing::Values(
        DecimalsCase{"whole numbers at DECIMAL_PRECISION 0 are written as integers", 0, 4,
                     "2 -3 1", " 0 0    (2A4,3F4.0)", "c1         2  -3   1", 0},
        DecimalsCase{"DECIMAL_PRECISION 0 takes the decimal of 2.7 instead of truncating it", 0,
                     4, "2.7 -2.7 -0.5", " 0 0    (2A4,3F4.1)", "c1       2.7-2.7-0.5", 1},
        DecimalsCase{"a third decimal widens the decimals, not the field", 2, 12, "7 8 9.126",
                     " 0 0    (2A4,3F12.3)", "c1             7.000       8.000       9.126", 3},
        DecimalsCase{"a change of unit: thousandths of the data", 2, 12, "0.007 0.005 0.0105",
                     " 0 0    (2A4,3F12.4)", "c1            0.0070      0.0050      0.0105", 4},
        DecimalsCase{"17 decimals widen the field to the narrowest that holds them", 2, 12,
                     "0.30000000000000004 1 2", " 0 0    (2A4,3F19.17)",
                     "c1      0.300000000000000041.000000000000000002.00000000000000000", 17},
        DecimalsCase{"more decimals asked for than the data hold are kept", 5, 12, "1.5 2 3",
                     " 0 0    (2A4,3F12.5)", "c1           1.50000     2.00000     3.00000", 5}));

TEST_F(DeckWriterTest, AValueHoldingMoreDecimalsThanADeckTakesIsRoundedAndToldOf)
{
    buildTwoConstructs(document);
    // 1.5e-30 and -2.5e-27 (raw data files hold no exponents).
    const std::string tiny = "0." + std::string(29, '0') + "15";
    const std::string negative = "-0." + std::string(26, '0') + "25";
    ASSERT_EQ(generate("a1 a2 b1\n1 2 3\n4 5 " + tiny + "\n6 7 " + negative + "\n"), kOk)
        << errors.str();
    EXPECT_EQ(lineStarting(" 0 0    (2A4,3F").substr(0, 21), " 0 0    (2A4,3F27.24)");
    // Fields of 27 columns: the widest, -0 and 24 decimals, fills one.
    const std::string zeros(24, '0');
    EXPECT_EQ(lineStarting("c2"), "c2       4." + zeros + " 5." + zeros + " 0." + zeros);
    EXPECT_EQ(lineStarting("c3"), "c3       6." + zeros + " 7." + zeros + "-0." + zeros);
    EXPECT_EQ(run.dataWarnings,
              "Case 2 of the raw data file holds a value of variable <b1>, 1.5e-30, that a deck "
              "cannot hold exactly: it is written with 24 decimals as 0." +
                  std::string(24, '0') + ". 2 values are rounded so.\r\n");
}

struct MissingCodeCase {
    const char* what;
    double code;
    const char* value;
    double expected;  // what the engine reads for the value
};

class DeckMissingCode : public DeckWriterTest,
                        public ::testing::WithParamInterface<MissingCodeCase> {};

TEST_P(DeckMissingCode, AValueCloseToTheMissingCodeStaysAValue)
{
    const MissingCodeCase& c = GetParam();
    buildTwoConstructs(document);
    document.settings.useNullValues = 1;
    document.settings.nullValue = c.code;
    const std::string data = std::string("a1 a2 b1\n1 2 3\n4 5 ") + c.value + "\n";
    ASSERT_EQ(generate(data), kOk) << errors.str();
    const std::vector<std::string> deckLines = lines();
    const std::string missing = lineStarting("MISSING");
    const std::string record = lineStarting("c2");
    EXPECT_NE(missing.substr(missing.size() - 12), record.substr(record.size() - 12)) << c.what;

    std::vector<std::vector<double>> cases;
    ASSERT_EQ(readRunData(document, document.settings, nullptr, cases, errors), kOk) << c.what;
    ASSERT_EQ(cases.size(), 2u);
    EXPECT_EQ(cases[1][2], c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeckMissingCode,
    ::testing::Values(MissingCodeCase{"a real 0.004 beside the code 0", 0.0, "0.004", 0.004},
                      MissingCodeCase{"-9.001 beside the code -9", -9.0, "-9.001", -9.001},
                      MissingCodeCase{"the code 0.5 beside 0.504", 0.5, "0.504", 0.504}));

TEST_F(DeckWriterTest, AValueTheDeckWouldWriteAsTheMissingCodeIsRefused)
{
    // 1e-30 rounds to 0 at the most decimals a deck takes: the engine would read it as
    // missing.
    buildTwoConstructs(document);
    document.settings.useNullValues = 1;
    document.settings.nullValue = 0;
    const std::string tiny = "0." + std::string(29, '0') + "1";
    EXPECT_EQ(generate("a1 a2 b1\n1 2 3\n4 5 " + tiny + "\n"), kFailed);
    EXPECT_EQ(errors.str(),
              "Case 2 of the raw data file holds a value of variable <b1>, 1e-30, that a deck "
              "writes as its missing value code 0; choose another missing value (NULL_VALUE) or "
              "change the value.\r\n");
    // A code that a deck rounds meets a value that the deck holds as that rounding.
    errors.clear();
    document.settings.nullValue = 1e-30;
    EXPECT_EQ(generate("a1 a2 b1\n1 2 3\n4 0 " + tiny + "\n"), kFailed);
    EXPECT_EQ(errors.str(),
              "Case 2 of the raw data file holds a value of variable <a2>, 0, that a deck "
              "writes as its missing value code 1e-30; choose another missing value "
              "(NULL_VALUE) or change the value.\r\n");
}

TEST_F(DeckWriterTest, WhiteSpaceInLabelsAndNamesBecomesSpaces)
{
    buildTwoConstructs(document);
    document.constructAt(0)->label = "Ima\r\nge long label";
    document.description = "first\r\nsecond";
    ASSERT_EQ(generate(kTwoConstructData), kOk);
    EXPECT_EQ(lineStarting("Ima"), "Ima  ge  0 0");
    EXPECT_EQ(lines()[2], "first  second");
}

TEST_F(DeckWriterTest, DescriptionIsCutInto69CharacterLines)
{
    buildTwoConstructs(document);
    document.description = std::string(69, 'x') + std::string(5, 'y');
    ASSERT_EQ(generate(kTwoConstructData), kOk);
    EXPECT_EQ(lines()[2], std::string(69, 'x'));
    EXPECT_EQ(lines()[3], "yyyyy");
    EXPECT_EQ(lines()[4], "CEND");
}

TEST_F(DeckWriterTest, AppendingOverwritesALowerCaseStop)
{
    buildTwoConstructs(document);
    document.settings.appendToPlsDeck = 1;
    const std::string old = "COMM\r\nold deck\r\nstop\r\n\r\n  \r\n";
    writeFile(dir / "model.pls", old);
    ASSERT_EQ(generate(kTwoConstructData), kOk) << errors.str();
    const std::string expected =
        "COMM\r\nold deck\r\n" + readFile(kestrova::testing::testData("deck/two_constructs.pls"));
    EXPECT_EQ(deck().substr(0, expected.size()), expected);
    EXPECT_EQ(deck().substr(expected.size()).find_first_not_of(" \r\n"), std::string::npos);
    EXPECT_EQ(run.appendPosition,
              static_cast<std::int64_t>(expected.size() - 6));
}

TEST_F(DeckWriterTest, AppendingToAFileThatIsNoDeckFails)
{
    buildTwoConstructs(document);
    document.settings.appendToPlsDeck = 1;
    writeFile(dir / "model.pls", "COMM\r\nno end here\r\n");
    EXPECT_EQ(generate(kTwoConstructData), kFailed);
    EXPECT_EQ(errors.str(),
              "Append failed because specified deck file is not empty or a valid deck file <" +
                  deckPath() + ">.\r\n");
    EXPECT_EQ(deck(), "COMM\r\nno end here\r\n");
}

TEST_F(DeckWriterTest, AppendingToAnEmptyFileWritesFromItsStart)
{
    buildTwoConstructs(document);
    document.settings.appendToPlsDeck = 1;
    writeFile(dir / "model.pls", "");
    ASSERT_EQ(generate(kTwoConstructData), kOk);
    EXPECT_EQ(deck(), readFile(kestrova::testing::testData("deck/two_constructs.pls")));
}

struct SelectionCase {
    const char* what;
    std::int16_t type;  // kAcceptByMissingCount, or the name index of a1 (0)
    char op;
    double value;
    bool useNull;
    std::vector<std::string> records;  // first field of each record after the case number
};

class CaseSelection : public DeckWriterTest,
                      public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(CaseSelection, KeepsMatchingCasesNumberedWithoutGaps)
{
    const SelectionCase& c = GetParam();
    buildTwoConstructs(document);
    document.settings.acceptanceType = c.type;
    document.settings.acceptanceOperator = c.op;
    document.settings.acceptanceValue = c.value;
    document.settings.useNullValues = c.useNull ? 1 : 0;
    document.settings.nullValue = 0;
    ASSERT_EQ(generate("a1 a2 b1\n1 0 0\n2 5 0\n1 5 5\n3 5 5\n1 0 5\n4 0 0\n0 0 6\n0 0 7\n"),
              kOk)
        << errors.str();
    std::vector<std::string> records;
    for (const std::string& line : lines())
        if (line[0] == 'c')
            records.push_back(line.substr(0, 20));
    EXPECT_EQ(records, c.records);
}

INSTANTIATE_TEST_SUITE_P(
    Operators, CaseSelection,
    ::testing::Values(
        SelectionCase{"equal", 0, '=', 1, false,
                      {"c1              1.00", "c2              1.00", "c3              1.00"}},
        SelectionCase{"less", 0, '<', 2, false,
                      {"c1              1.00", "c2              1.00", "c3              1.00",
                       "c4              0.00", "c5              0.00"}},
        SelectionCase{"greater", 0, '>', 1, false,
                      {"c1              2.00", "c2              3.00", "c3              4.00"}},
        SelectionCase{"missing count", kAcceptByMissingCount, '>', 1, true,
                      {"c1              1.00", "c2              4.00", "c3              0.00",
                       "c4              0.00"}},
        SelectionCase{"missing count without missing values", kAcceptByMissingCount, '=', 0,
                      false,
                      {"c1              1.00", "c2              2.00", "c3              1.00",
                       "c4              3.00", "c5              1.00", "c6              4.00",
                       "c7              0.00", "c8              0.00"}}),
    [](const ::testing::TestParamInfo<SelectionCase>& info) {
        std::string name = info.param.what;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST_F(DeckWriterTest, UnknownSelectionOperatorIsAWriteError)
{
    buildTwoConstructs(document);
    document.settings.acceptanceType = 0;
    document.settings.acceptanceOperator = '!';
    EXPECT_EQ(generate(kTwoConstructData), kDataWriteError);
    EXPECT_EQ(errors.str(),
              "A file read/write error occured while generating at case -6.\r\n");
}

TEST_F(DeckWriterTest, NoSelectedCaseFails)
{
    buildTwoConstructs(document);
    document.settings.acceptanceType = 0;
    document.settings.acceptanceValue = 100;
    EXPECT_EQ(generate(kTwoConstructData), kFailed);
    EXPECT_EQ(errors.str(),
              "No cases selected using case selection or raw data file was empty. No analysis "
              "can be performed.\r\n");
    EXPECT_EQ(lineStarting("STOP"), "STOP");
}

TEST_F(DeckWriterTest, RunDataAreTheDecksSelectedCasesAsItsFieldsGiveThem)
{
    // Case selection on a1 > 1, missing value -99 for every variable but b1 (own 9): 9.126
    // reaches the engine as the deck's third decimal keeps it, a missing value as NaN.
    buildTwoConstructs(document);
    document.settings.acceptanceType = 0;
    document.settings.acceptanceOperator = '>';
    document.settings.acceptanceValue = 1;
    document.settings.useNullValues = 1;
    document.settings.nullValue = -99;
    writeFile(dir / "data.raw", "a1 a2 b1\n1 2 3\n4.5 -99 9\n7 8 9.126\n");
    document.files.rawData = (dir / "data.raw").string();
    ASSERT_EQ(prepareDeckGeneration(document, document.settings, run, errors), kOk)
        << errors.str();
    document.nameAt(document.findName("b1"))->useGlobalMissingValue = false;
    document.nameAt(document.findName("b1"))->missingValue = 9;
    std::vector<std::vector<double>> cases;
    ASSERT_EQ(readRunData(document, document.settings, nullptr, cases, errors), kOk);
    ASSERT_EQ(cases.size(), 2u);
    EXPECT_EQ(cases[0][0], 4.5);
    EXPECT_TRUE(std::isnan(cases[0][1]));
    EXPECT_TRUE(std::isnan(cases[0][2]));
    EXPECT_EQ(cases[1], (std::vector<double>{7.0, 8.0, 9.126}));
}

TEST_F(DeckWriterTest, RunDataOfAModelWhoseIndicatorIsNotInTheRawData)
{
    buildTwoConstructs(document);
    document.addIndicator(document.constructAt(1))->nameIndex = document.findOrAddName("zz");
    writeFile(dir / "data.raw", kTwoConstructData);
    document.files.rawData = (dir / "data.raw").string();
    ASSERT_EQ(readRawHeader(document, errors), kOk);
    std::vector<std::vector<double>> cases{{1.0}};
    EXPECT_EQ(readRunData(document, document.settings, nullptr, cases, errors), kFailed);
    EXPECT_TRUE(cases.empty());
}

TEST_F(DeckWriterTest, NonNumericValueGivesItsCaseNumber)
{
    buildTwoConstructs(document);
    EXPECT_EQ(generate("a1 a2 b1\n1 2 3\n4 x 6\n"), 2);
    EXPECT_EQ(errors.str(),
              "A file read/write error occured while generating at case 2.\r\n");
    EXPECT_EQ(lines().back(), "c1              1.00        2.00        3.00");
}

TEST_F(DeckWriterTest, SeparateDataGoesToTheDatFile)
{
    buildTwoConstructs(document);
    document.settings.separateData = 1;
    ASSERT_EQ(generate(kTwoConstructData), kOk);
    const std::string fixture = readFile(kestrova::testing::testData("deck/two_constructs.pls"));
    const std::size_t dataStart = fixture.find("c1 ");
    std::string withoutData = fixture.substr(0, dataStart) + "STOP\r\n";
    withoutData.replace(withoutData.find(" 0 0    (2A4,3F12.2)"), 4, " 4 0");
    EXPECT_EQ(deck(), withoutData);
    EXPECT_EQ(readFile(dir / "model.DAT"),
              fixture.substr(dataStart, fixture.size() - dataStart - 6));
}

TEST_F(DeckWriterTest, UserSuppliedDataFileWritesNoDataAndCountsRawCases)
{
    buildTwoConstructs(document);
    document.kelvoOptions = kUserSuppliedDatFile;
    ASSERT_EQ(generate(kTwoConstructData), kOk);
    EXPECT_EQ(lines()[8], "       3");
    EXPECT_EQ(lineStarting(" 4 0    (2A4,3F12.2)").size(), 75u);
    EXPECT_EQ(lines()[19], "STOP");
    EXPECT_FALSE(std::filesystem::exists(dir / "model.DAT"));
}

TEST_F(DeckWriterTest, GhostConstructsAreLeftOutOfTheDeck)
{
    buildTwoConstructs(document);
    Construct& ghost = addBlock(document, "G", {"a1"});
    ghost.ghost = true;
    addPath(document, 2, 1);
    addPath(document, 0, 2);
    ASSERT_EQ(generate(kTwoConstructData), kOk) << errors.str();
    EXPECT_EQ(deck(), readFile(kestrova::testing::testData("deck/two_constructs.pls")));
}

TEST_F(DeckWriterTest, BlocksPast18StartANewCard)
{
    document.ownerLine = "x";
    std::string raw = "v\n1\n2\n";
    for (int i = 0; i < 19; ++i)
        addBlock(document, "K" + std::to_string(i), {"v"});
    addPath(document, 17, 18);
    document.settings.blindfoldBlock = -1;
    document.settings.blindfoldConstruct = 18;
    ASSERT_EQ(generate(raw), kOk) << errors.str();
    const std::vector<std::string> deckLines = lines();
    EXPECT_EQ(deckLines[10], "   12255   1 100   5   1 -19  25" + std::string(29, ' ') + "(C)");
    std::string fullCard;
    for (int i = 0; i < 18; ++i)
        fullCard += "   1";
    EXPECT_EQ(deckLines[11], fullCard + "  (D)");
    EXPECT_EQ(deckLines[12], "   1  (D)");
    const std::string nineNames = "v       v       v       v       v       v       v       v       v       ";
    EXPECT_EQ(deckLines[17], nineNames + " (G)");
    EXPECT_EQ(deckLines[18], nineNames + " (G)");
    EXPECT_EQ(deckLines[19], "v       ");
    EXPECT_EQ(deckLines[20], " 0 0    (2A4,19F2.0)" + std::string(54, ' ') + "(H)");
    EXPECT_EQ(lineStarting("K18").substr(8 + 2 * 17, 2), " 1");
}

TEST_F(DeckWriterTest, PreparationReportsModelErrors)
{
    buildTwoConstructs(document);
    addBlock(document, "Empty block", {});
    addBlock(document, "C", {"zz"});
    writeFile(dir / "data.raw", kTwoConstructData);
    document.files.rawData = (dir / "data.raw").string();
    EXPECT_EQ(prepareDeckGeneration(document, document.settings, run, errors), kFailed);
    EXPECT_EQ(errors.str(),
              "Construct <Empty bl> has no assigned Indicators.\r\n"
              "Indicator: <zz      > used by construct <C       > not in raw data file.\r\n");

    Document empty;
    ErrorText emptyErrors;
    addBlock(empty, "A", {});
    empty.files.rawData = document.files.rawData;
    EXPECT_EQ(prepareDeckGeneration(empty, empty.settings, run, emptyErrors), kFailed);
    EXPECT_EQ(emptyErrors.str(), "There are no assigned indicators. The minimum case size is 1.");
}

TEST_F(DeckWriterTest, PreparationPassesRawDataCodes)
{
    buildTwoConstructs(document);
    EXPECT_EQ(generate("a1 a2 a1\n1 2 3\n"), -4);
}

TEST_F(DeckWriterTest, UnwritableDeckFails)
{
    buildTwoConstructs(document);
    writeFile(dir / "data.raw", kTwoConstructData);
    document.files.rawData = (dir / "data.raw").string();
    ASSERT_EQ(prepareDeckGeneration(document, document.settings, run, errors), kOk);
    const std::string path = (dir / "missing" / "model.pls").string();
    EXPECT_EQ(generateDeck(document, document.settings, run, path, errors), kFailed);
    EXPECT_EQ(errors.str(), "Could not open deck file <" + path + ">.\r\n");
}

// The ECSI model of tests/data/ecsi over mobi.raw.
void buildEcsi(Document& document)
{
    ASSERT_TRUE(buildEcsiModel(document, kestrova::testing::testData("ecsi")));
}

TEST_F(DeckWriterTest, EcsiDeckPassesTheDeckCheck)
{
    buildEcsi(document);
    ASSERT_EQ(document.constructCount(), 7);
    ASSERT_EQ(prepareDeckGeneration(document, document.settings, run, errors), kOk)
        << errors.str();
    ASSERT_EQ(generateDeck(document, document.settings, run, deckPath(), errors), kOk)
        << errors.str();
    EXPECT_EQ(run.casesWritten, 250);
    const DeckCheck check = checkDeck(deckPath());
    EXPECT_EQ(check.status, kOk);
    EXPECT_FALSE(check.compact);
    EXPECT_EQ(lineStarting("   5   3   7   2   3   1   3  (D)"), "   5   3   7   2   3   1   3  (D)");
    EXPECT_EQ(lineStarting("Satisfac"), "Satisfac 1 1 1 1 0 0 0");
    EXPECT_EQ(lineStarting("Loyalty "), "Loyalty  1 0 0 0 1 1 0");
}

TEST_F(DeckWriterTest, EcsiDeckDoesNotDependOnTheLocale)
{
    buildEcsi(document);
    document.settings.useNullValues = 1;
    document.settings.nullValue = -0.5;
    ASSERT_EQ(prepareDeckGeneration(document, document.settings, run, errors), kOk);
    ASSERT_EQ(generateDeck(document, document.settings, run, deckPath(), errors), kOk);
    const std::string inCLocale = deck();

    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
    const int result =
        generateDeck(document, document.settings, run, (dir / "de.pls").string(), errors);
    std::setlocale(LC_ALL, previous.c_str());
    ASSERT_EQ(result, kOk);
    EXPECT_EQ(readFile(dir / "de.pls"), inCLocale);
    EXPECT_NE(inCLocale.find("       -0.50"), std::string::npos);
}

struct CheckCase {
    const char* what;
    std::string deck;
    int status;
    bool compact;
};

class DeckCheckTable : public ::testing::TestWithParam<CheckCase> {};

TEST_P(DeckCheckTable, AcceptsDecksWithIndicators)
{
    TempDir dir;
    writeFile(dir / "d.pls", GetParam().deck);
    const DeckCheck check = checkDeck((dir / "d.pls").string());
    EXPECT_EQ(check.status, GetParam().status);
    EXPECT_EQ(check.compact, GetParam().compact);
}

const std::string kHead = "COMM\r\nx\r\nCEND\r\nNCOL    77\r\nPLSX   (A)\r\ntitle (B)\r\n";

INSTANTIATE_TEST_SUITE_P(
    Decks, DeckCheckTable,
    ::testing::Values(
        CheckCase{"standard",
                  kHead + "       2\r\n       3\r\n0\r\nC\r\n   2   1  (D)\r\nSTOP\r\n", kOk, false},
        CheckCase{"compact", kHead + "   2   3   1 2255\r\n   0\r\n   1  (D)\r\nSTOP\r\n", kOk,
                  true},
        CheckCase{"D cards on two lines",
                  kHead + "       2\r\n3\r\n0\r\nC\r\n   0  (D)\r\n   1  (D)\r\nSTOP\r\n", kOk,
                  false},
        CheckCase{"end card in lower case before blank lines",
                  kHead + "       2\r\n       3\r\n0\r\nC\r\n   2   1  (D)\r\nexit\r\n\r\n  \n",
                  kOk, false},
        // A deck whose generation was killed after its data began: no end card.
        CheckCase{"no end card",
                  kHead + "       2\r\n       3\r\n0\r\nC\r\n   2   1  (D)\r\nc1      1.00",
                  kDeckInvalid, false},
        CheckCase{"no indicators", kHead + "       2\r\n3\r\n0\r\nC\r\n   0   0  (D)\r\n",
                  kDeckInvalid, false},
        CheckCase{"stop before module", "COMM\r\nCEND\r\nSTOP\r\n", kDeckInvalid, false},
        CheckCase{"no comment end", "PLSX\r\n", kDeckInvalid, false},
        CheckCase{"cut short", kHead + "       2\r\n", kDeckInvalid, false},
        CheckCase{"empty", "", kDeckInvalid, false}),
    [](const ::testing::TestParamInfo<CheckCase>& info) {
        std::string name = info.param.what;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(DeckCheck, MissingDeckGivesTheOpenCode)
{
    EXPECT_NE(checkDeck("/nonexistent/x.pls").status, kOk);
    EXPECT_NE(checkDeck("/nonexistent/x.pls").status, kDeckInvalid);
}

}  // namespace
}  // namespace kestrova
