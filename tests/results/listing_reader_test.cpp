#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "model/document.h"
#include "model/error_text.h"
#include "support/run_state.h"
#include "model_fixture.h"
#include "results/listing_reader.h"
#include "support/file_stream.h"
#include "doubles/recording_host.h"

namespace kestrova {
namespace {

using testing::buildModel;
using testing::fixture;
using testing::ModelShape;

// The model of most fixtures: Alpha (a1, a2), Beta (b1), Gamma (c1, c2); links Alpha to
// Beta and Gamma to Alpha, so that Gamma is exogenous. The fixtures print link (c, r) of
// deck or dimension T as r + c/100 + T/1000, block b's location as b + 0.25 + T/1000, its
// R-squared as (b + 1)/10 + T/100, and indicator k's weight as k/10 + T/1000.
const ModelShape kThreeBlocks{{2, 1, 2}, {{0, 1}, {2, 0}}, {}};

double pathValue(int source, int target, int tag) { return target + source / 100.0 + tag / 1000.0; }
double locationValue(int block, int tag) { return block + 0.25 + tag / 1000.0; }
double rSquaredValue(int block, int tag) { return (block + 1) / 10.0 + tag / 100.0; }
double weightValue(int indicator, int tag) { return indicator / 10.0 + tag / 1000.0; }

std::vector<const Indicator*> indicatorsOf(const Document& document)
{
    std::vector<const Indicator*> out;
    for (const Construct& c : document.constructs())
        for (const Indicator& indicator : c.indicators)
            out.push_back(&indicator);
    return out;
}

// Every value and flag of the model, to see that a failed extraction changed none.
std::vector<double> snapshot(const Document& document)
{
    std::vector<double> out;
    for (const Construct& c : document.constructs()) {
        out.insert(out.end(), c.values.begin(), c.values.end());
        out.insert(out.end(), c.valueFlags.begin(), c.valueFlags.end());
        for (const Indicator& indicator : c.indicators) {
            out.insert(out.end(), indicator.values.begin(), indicator.values.end());
            out.insert(out.end(), indicator.valueFlags.begin(), indicator.valueFlags.end());
        }
        for (const ConstructLink& link : c.links) {
            out.push_back(link.pathCoefficient);
            out.push_back(link.valueFlag);
        }
    }
    return out;
}

// Gives the model values of an earlier extraction, drawn, so that a failed extraction
// shows whether it changed them.
void fillWithOldValues(Document& document)
{
    for (Construct& c : document.constructs()) {
        c.values.fill(9.0);
        c.valueFlags.fill(kValuePresent | kValueDisplayed);
        for (Indicator& indicator : c.indicators) {
            indicator.values.fill(9.0);
            indicator.valueFlags.fill(kValuePresent | kValueDisplayed);
        }
        for (ConstructLink& link : c.links) {
            link.pathCoefficient = 9.0;
            link.valueFlag = kValuePresent | kValueDisplayed;
        }
    }
}

int extract(Document& document, ResultSet& results, const std::string& listing, int dimension)
{
    ErrorText warnings;
    return extractResults(document, RunState{}, results, RunKind::Standard, fixture(listing),
                          dimension, warnings);
}

// Extracts DIMENSION of the listing TEXT; the warnings go to WARNINGS.
int extractText(Document& document, ResultSet& results, std::string text, int dimension,
                ErrorText& warnings)
{
    FileStream::Opened opened = FileStream::openMemory(std::move(text));
    return extractResults(document, RunState{}, results, RunKind::Standard, *opened.stream,
                          dimension, warnings);
}

int extractText(Document& document, ResultSet& results, std::string text, int dimension)
{
    ErrorText warnings;
    return extractText(document, results, std::move(text), dimension, warnings);
}

TEST(ListingPathTest, ReplacesTheExtensionByLowerCaseLst)
{
    const std::vector<std::pair<std::string, std::string>> cases{
        {"/data/model.pls", "/data/model.lst"},
        {"/data/JACKmodel.PLS", "/data/JACKmodel.lst"},
        {"/data/v1.2/model", "/data/v1.2/model.lst"},
        {"model.v2.pls", "model.v2.lst"},
        {"model", "model.lst"},
    };
    for (const auto& [deck, listing] : cases)
        EXPECT_EQ(listingPathFor(deck), listing) << deck;
}

TEST(ExtractResultsTest, TwoDimensionListingGivesEachDimensionAndNotFoundForTheThird)
{
    Document document;
    buildModel(document, kThreeBlocks);
    ResultSet results;
    for (int dimension : {1, 2}) {
        SCOPED_TRACE(dimension);
        ASSERT_EQ(extract(document, results, "two_dimensions_crlf.lst", dimension), kOk);
        const Construct& alpha = *document.constructAt(0);
        const Construct& beta = *document.constructAt(1);
        EXPECT_DOUBLE_EQ(alpha.links.elementAt(0)->pathCoefficient, pathValue(0, 1, dimension));
        EXPECT_DOUBLE_EQ(beta.values[kConstructRSquared], rSquaredValue(1, dimension));
        EXPECT_DOUBLE_EQ(beta.values[kConstructLocation], locationValue(1, dimension));
        EXPECT_DOUBLE_EQ(indicatorsOf(document)[4]->values[kIndicatorWeight], weightValue(4, dimension));
        EXPECT_DOUBLE_EQ(indicatorsOf(document)[4]->values[kIndicatorLoading], 1 + weightValue(4, dimension));
        EXPECT_DOUBLE_EQ(results.table(TableId::RSquared).deckRow(0)[1], rSquaredValue(1, dimension));
        EXPECT_TRUE(valueShown(beta.valueFlags[kConstructRSquared]));
        EXPECT_TRUE(valueShown(indicatorsOf(document)[0]->valueFlags[kIndicatorWeight]));
    }
    fillWithOldValues(document);
    EXPECT_EQ(extract(document, results, "two_dimensions_crlf.lst", 3), kDimensionNotFound);
    for (const Construct& c : document.constructs()) {
        EXPECT_EQ(c.values[kConstructRSquared], 9.0);
        EXPECT_FALSE(valueShown(c.valueFlags[kConstructRSquared]));
    }
}

TEST(ExtractResultsTest, ReadDeckResultsCountsTheDimensionHeadersPassed)
{
    Document document;
    buildModel(document, kThreeBlocks);
    document.renumber();
    ResultSet results;
    ASSERT_EQ(results.create(3, 5, 2, 0, 0), kOk);
    FileStream::Opened opened = FileStream::open(fixture("two_dimensions_crlf.lst"), OpenMode::Read);
    ASSERT_NE(opened.stream, nullptr);
    ListingPosition position;
    position.dimension = 3;
    EXPECT_EQ(readDeckResults(*opened.stream, document, results, 0, position, nullptr),
              kDimensionNotFound);
    EXPECT_EQ(position.dimensionsSeen, 2);
}

TEST(ExtractResultsTest, ErrorLineAfterTheDimensionHeaderGivesDimensionErrorAndShowsNothing)
{
    Document document;
    buildModel(document, kThreeBlocks);
    fillWithOldValues(document);
    ResultSet results;
    EXPECT_EQ(extract(document, results, "error_after_dimension_header.lst", 1), kDimensionHadError);
    EXPECT_EQ(results.table(TableId::Weights).deckRows(), 0u);
    for (const Construct& c : document.constructs()) {
        EXPECT_EQ(c.values[kConstructRSquared], 9.0);
        EXPECT_FALSE(valueShown(c.valueFlags[kConstructRSquared]));
    }
}

struct BlockCase {
    int constructs;
    const char* listing;
};

class PathBlocksTest : public ::testing::TestWithParam<BlockCase> {};

TEST_P(PathBlocksTest, EveryLinkTakesItsValueFromItsBlock)
{
    const int n = GetParam().constructs;
    ModelShape shape;
    shape.indicators.assign(static_cast<std::size_t>(n), 1);
    for (int c = 0; c < n; ++c)
        shape.links.push_back({c, (c + 1) % n});
    shape.links.push_back({n - 1, 0});
    shape.links.push_back({2, 0});
    Document document;
    buildModel(document, shape);
    ResultSet results;
    ASSERT_EQ(extract(document, results, GetParam().listing, 1), kOk);
    for (int source = 0; source < n; ++source)
        for (const ConstructLink& link : document.constructAt(source)->links) {
            EXPECT_DOUBLE_EQ(link.pathCoefficient, pathValue(source, link.target, 1))
                << source << " to " << link.target;
            EXPECT_TRUE(valueShown(link.valueFlag));
        }
    EXPECT_DOUBLE_EQ(document.constructAt(n - 1)->values[kConstructRSquared], rSquaredValue(n - 1, 1));
}

INSTANTIATE_TEST_SUITE_P(SevenColumnBlocks, PathBlocksTest,
                         ::testing::Values(BlockCase{8, "path_blocks_8_constructs.lst"},
                                           BlockCase{14, "path_blocks_14_constructs.lst"}),
                         [](const auto& info) {
                             return std::to_string(info.param.constructs) + "Constructs";
                         });

TEST(ExtractResultsTest, LinkFromConstructTwoToZeroTakesRowZeroColumnTwo)
{
    Document document;
    buildModel(document, kThreeBlocks);
    ResultSet results;
    ASSERT_EQ(extract(document, results, "two_dimensions_crlf.lst", 1), kOk);
    const ConstructLink& link = *document.constructAt(2)->links.elementAt(0);
    EXPECT_DOUBLE_EQ(link.pathCoefficient, 0.021);
    EXPECT_DOUBLE_EQ(results.table(TableId::PathCoefficients).deckRow(0)[1], 0.021);
}

TEST(ExtractResultsTest, ListingWithoutOuterModelShowsPathsAndRSquaredOnly)
{
    Document document;
    buildModel(document, kThreeBlocks);
    ResultSet results;
    ASSERT_EQ(extract(document, results, "no_outer_model.lst", 1), kOk);
    EXPECT_TRUE(valueShown(document.constructAt(0)->links.elementAt(0)->valueFlag));
    EXPECT_TRUE(valueShown(document.constructAt(1)->valueFlags[kConstructRSquared]));
    for (const Indicator* indicator : indicatorsOf(document)) {
        EXPECT_FALSE(valueShown(indicator->valueFlags[kIndicatorWeight]));
        EXPECT_FALSE(valueShown(indicator->valueFlags[kIndicatorLoading]));
    }
}

TEST(ExtractResultsTest, MissingSectionIsNotTakenFromTheNextDimension)
{
    Document document;
    buildModel(document, kThreeBlocks);
    ResultSet results;
    ASSERT_EQ(extract(document, results, "outer_model_only_in_dimension_2.lst", 1), kOk);
    for (const Indicator* indicator : indicatorsOf(document)) {
        EXPECT_EQ(indicator->valueFlags[kIndicatorWeight] & kValuePresent, 0);
        EXPECT_EQ(indicator->values[kIndicatorWeight], 0.0);
    }
    ASSERT_EQ(extract(document, results, "outer_model_only_in_dimension_2.lst", 2), kOk);
    EXPECT_DOUBLE_EQ(indicatorsOf(document)[1]->values[kIndicatorWeight], weightValue(1, 2));
    EXPECT_TRUE(valueShown(indicatorsOf(document)[1]->valueFlags[kIndicatorWeight]));
}

TEST(ExtractResultsTest, ExogenousConstructNeverShowsRSquared)
{
    Document document;
    buildModel(document, kThreeBlocks);
    ResultSet results;
    ASSERT_EQ(extract(document, results, "two_dimensions_crlf.lst", 1), kOk);
    const Construct& gamma = *document.constructAt(2);
    EXPECT_FALSE(gamma.endogenous);
    EXPECT_DOUBLE_EQ(gamma.values[kConstructRSquared], rSquaredValue(2, 1));
    EXPECT_NE(gamma.valueFlags[kConstructRSquared] & kValuePresent, 0);
    EXPECT_FALSE(valueShown(gamma.valueFlags[kConstructRSquared]));
    EXPECT_TRUE(valueShown(document.constructAt(0)->valueFlags[kConstructRSquared]));
}

TEST(ExtractResultsTest, GhostConstructDoesNotShiftTheColumns)
{
    // Alpha (a1, a2), ghost (g1), Beta (b1); links Alpha to Beta, Alpha to the ghost. The
    // listing holds only Alpha and Beta.
    Document document;
    buildModel(document, {{2, 1, 1}, {{0, 2}, {0, 1}}, {1}});
    ResultSet results;
    ASSERT_EQ(extract(document, results, "ghost_left_out.lst", 1), kOk);
    const Construct& alpha = *document.constructAt(0);
    const Construct& ghost = *document.constructAt(1);
    const Construct& beta = *document.constructAt(2);
    EXPECT_DOUBLE_EQ(alpha.links.elementAt(0)->pathCoefficient, pathValue(0, 1, 1));
    EXPECT_TRUE(valueShown(alpha.links.elementAt(0)->valueFlag));
    EXPECT_EQ(alpha.links.elementAt(1)->valueFlag & kValuePresent, 0);
    EXPECT_DOUBLE_EQ(beta.values[kConstructRSquared], rSquaredValue(1, 1));
    EXPECT_TRUE(valueShown(beta.valueFlags[kConstructRSquared]));
    const std::vector<const Indicator*> indicators = indicatorsOf(document);
    EXPECT_DOUBLE_EQ(indicators[1]->values[kIndicatorWeight], weightValue(1, 1));
    EXPECT_DOUBLE_EQ(indicators[3]->values[kIndicatorWeight], weightValue(2, 1));
    EXPECT_EQ(indicators[2]->values[kIndicatorWeight], 0.0);
    EXPECT_EQ(indicators[2]->valueFlags[kIndicatorWeight] & kValuePresent, 0);
    EXPECT_EQ(ghost.valueFlags[kConstructRSquared] & kValuePresent, 0);
    EXPECT_EQ(ghost.values[kConstructRSquared], 0.0);
}

TEST(ExtractResultsTest, ModelWithoutAttachedIndicatorsExtractsNothing)
{
    Document document;
    buildModel(document, {{0, 0}, {{0, 1}}, {}});
    fillWithOldValues(document);
    const std::vector<double> before = snapshot(document);
    ResultSet results;
    EXPECT_EQ(extract(document, results, "no_such_listing.lst", 1), kOk);
    EXPECT_EQ(snapshot(document), before);
}

TEST(ExtractResultsTest, MissingListingFails)
{
    Document document;
    buildModel(document, kThreeBlocks);
    ResultSet results;
    EXPECT_EQ(extract(document, results, "no_such_listing.lst", 1), kFailed);
}

TEST(ExtractResultsTest, NumbersDoNotDependOnTheLocale)
{
    const char* old = std::setlocale(LC_ALL, nullptr);
    const std::string saved = old != nullptr ? old : "C";
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "no de_DE.UTF-8 locale";
    Document document;
    buildModel(document, kThreeBlocks);
    ResultSet results;
    const int status = extract(document, results, "two_dimensions_crlf.lst", 1);
    std::setlocale(LC_ALL, saved.c_str());
    ASSERT_EQ(status, kOk);
    EXPECT_DOUBLE_EQ(document.constructAt(1)->values[kConstructRSquared], rSquaredValue(1, 1));
}

// Resampling: statuses of the full-sample deck and six subsample decks.
struct ResamplingCase {
    std::vector<std::int32_t> status;
    std::vector<int> deckOfRow;  // the deck whose values each row holds; -1 an empty row
    int skipped;
    std::vector<std::size_t> unreadable = {};  // good decks left out
};

std::string resamplingCaseName(std::size_t index)
{
    static const char* const names[] = {"Deck4Bad", "AllReportedGood", "FullSampleBad",
                                        "StatusesMissing"};
    return names[index];
}

class ResamplingTest : public ::testing::TestWithParam<ResamplingCase> {};

TEST_P(ResamplingTest, GoodDecksFillTheRowsInOrder)
{
    Document document;
    buildModel(document, kThreeBlocks);
    RunState run;
    run.decksExpected = 6;
    run.deckStatus = GetParam().status;
    fillWithOldValues(document);
    ResultSet results;
    ErrorText errors;
    ASSERT_EQ(extractResults(document, run, results, RunKind::Bootstrap,
                             fixture("resampling_deck_4_bad.lst"), 1, errors),
              kOk);
    const std::vector<int>& deckOfRow = GetParam().deckOfRow;
    ASSERT_EQ(results.table(TableId::PathCoefficients).deckRows(), deckOfRow.size());
    EXPECT_EQ(results.goodSubsamples, deckOfRow.size() - 1);
    EXPECT_EQ(results.skipped, GetParam().skipped);
    EXPECT_EQ(results.unreadableDecks, GetParam().unreadable);
    for (std::size_t row = 0; row < deckOfRow.size(); ++row) {
        SCOPED_TRACE(row);
        const int deck = deckOfRow[row];
        const double path = results.table(TableId::PathCoefficients).deckRow(row)[0];
        const double weight = results.table(TableId::Weights).deckRow(row)[3];
        const double rSquared = results.table(TableId::RSquared).deckRow(row)[0];
        EXPECT_DOUBLE_EQ(path, deck < 0 ? 0.0 : pathValue(0, 1, deck));
        EXPECT_DOUBLE_EQ(weight, deck < 0 ? 0.0 : weightValue(3, deck));
        EXPECT_DOUBLE_EQ(rSquared, deck < 0 ? 0.0 : rSquaredValue(0, deck));
    }
    // A resampling extraction leaves every display bit clear.
    for (const Construct& c : document.constructs())
        for (std::uint8_t flag : c.valueFlags)
            EXPECT_FALSE(valueShown(flag));
}

INSTANTIATE_TEST_SUITE_P(
    DeckStatus, ResamplingTest,
    ::testing::Values(
        // Deck 4 bad: deck 5 lands in row 4 and deck 6 in row 5.
        ResamplingCase{{5, 5, 5, 5, 6, 5, 5}, {0, 1, 2, 3, 5, 6}, 1},
        // The engine's listing also holds deck 4's error; every deck reported good still
        // reads, and deck 4, which cannot be read, is left out: deck 5 takes its row.
        ResamplingCase{{5, 5, 5, 5, 5, 5, 5}, {0, 1, 2, 3, 5, 6}, 1, {4}},
        // A bad full-sample deck leaves row 0 empty; the subsamples keep rows 1 to 5.
        ResamplingCase{{6, 5, 5, 5, 6, 5, 5}, {-1, 1, 2, 3, 5, 6}, 1},
        // Fewer statuses than decks: the decks without one count as bad.
        ResamplingCase{{5, 5, 5}, {0, 1, 2}, 4}),
    [](const auto& info) { return resamplingCaseName(info.index); });

TEST(ResamplingTest, SubsampleOneDoesNotMatchSubsampleTwelve)
{
    Document document;
    buildModel(document, kThreeBlocks);
    document.renumber();
    ResultSet results;
    ASSERT_EQ(results.create(3, 5, 2, 1, 1), kOk);
    FileStream::Opened opened = FileStream::openMemory(
        " Subsample: 12\n0Dimension No.  1\n Subsample: 120\n");
    ListingPosition position;
    position.subsample = 1;
    position.dimension = 1;
    EXPECT_EQ(readDeckResults(*opened.stream, document, results, 1, position, nullptr), kFailed);
    EXPECT_EQ(position.subsamplesSeen, 2);
}

TEST(ResamplingTest, RowsBeyondTheTablesAreAnInternalErrorNotAWrite)
{
    RecordingHost host;
    Document document(&host);
    buildModel(document, kThreeBlocks);
    document.renumber();
    ResultSet results;
    ASSERT_EQ(results.create(3, 5, 2, 1, 2), kOk);
    FileStream::Opened opened = FileStream::open(fixture("resampling_deck_4_bad.lst"), OpenMode::Read);
    readAllDecks(*opened.stream, document, {5, 5, 5}, results);
    EXPECT_EQ(host.boxes.size(), 1u);
    EXPECT_DOUBLE_EQ(results.table(TableId::PathCoefficients).deckRow(1)[0], pathValue(0, 1, 1));
}

// A small listing of the model A (a1) -> B (b1), in the engine's columns: ROW_B is the
// path-matrix row of B after its label and two blanks (F10.3 fields; its first holds the
// coefficient of A in B's equation); INNER_B the inner-model row of B after its label
// (F12.4, 5F10.4); OUTER_B the outer-model row of b1 likewise.
std::string smallListing(const std::string& rowB,
                         const std::string& innerB =
                             "      0.0000    0.5000    0.4000    0.1000    0.2000    0.3000",
                         const std::string& outerB =
                             "      0.7000    0.8000    0.0000    0.3600    0.6400    0.2560")
{
    return "0Dimension No.  1\n"
           "\n"
           "\n"
           "0B  .. Path coefficients \n"
           " ==============================\n"
           "             A         B       \n"
           " ------------------------------\n"
           " A            0.000     0.000\n"
           " B         " + rowB + "\n"
           " ==============================\n"
           "0Inner Model\n =\n header\n -\n"
           " A             0.0000    0.5000    0.0000    0.1000    0.2000    0.3000\n"
           " B       " + innerB + "\n"
           "0Outer Model\n =\n header\n -\n    A         outward\n"
           " a1            1.0000    1.0000    0.0000    0.0000    1.0000    0.0000\n"
           " -\n    B         outward\n"
           " b1      " + outerB + "\n";
}

const ModelShape kTwoBlocks{{1, 1}, {{0, 1}}, {}};

struct NumberCase {
    std::string row;
    int status;
    double value;
};

TEST(NumberSyntaxTest, PathRowsReadFixedPointFieldsAndRefuseAnythingElse)
{
    const std::vector<NumberCase> cases{
        {"     0.750     0.000", kOk, 0.75},
        {"      .750     0.000", kOk, 0.75},
        {"     -.750     0.000", kOk, -0.75},
        {"    -0.750     0.000", kOk, -0.75},
        {"        3.     0.000", kOk, 3.0},
        {"        12     0.000", kOk, 12.0},
        // Fields that fill their columns stand next to each other.
        {"123456.789-12345.678", kOk, 123456.789},
        {"0.750        0.000   rest of the line 1.0 x", kOk, 0.75},
        {"     0.750", kFailed, 0.0},
        {"", kFailed, 0.0},
        {"     0.7x0     0.000", kFailed, 0.0},
        {" 1.0E+01     0.000", kFailed, 0.0},
        {"     0.5.0     0.000", kFailed, 0.0},
        {"     -         0.000", kFailed, 0.0},
        {"      .        0.000", kFailed, 0.0},
        {"          ", kFailed, 0.0},
        {"     0.750\x01    0.000", kFailed, 0.0},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.row);
        Document document;
        buildModel(document, kTwoBlocks);
        fillWithOldValues(document);
        ResultSet results;
        ASSERT_EQ(extractText(document, results, smallListing(c.row), 1), c.status);
        const ConstructLink& link = *document.constructAt(0)->links.elementAt(0);
        EXPECT_DOUBLE_EQ(link.pathCoefficient, c.status == kOk ? c.value : 9.0);
        EXPECT_EQ(valueShown(link.valueFlag), c.status == kOk);
    }
}

TEST(NumberSyntaxTest, FullWidthFieldsKeepEveryOtherValueOfTheirRow)
{
    Document document;
    buildModel(document, kTwoBlocks);
    ResultSet results;
    ErrorText warnings;
    // A location of 10,000 and a residual variance of 99,999 fill their F10.4 fields.
    ASSERT_EQ(extractText(document, results,
                          smallListing("     0.750     0.000",
                                       "    123.4567 -1.234500    0.4000    0.1000    0.2000    0.3000",
                                       "      0.7000    0.800010000.000099999.0000    0.6400    0.2560"),
                          1, warnings),
              kOk);
    const Construct& b = *document.constructAt(1);
    EXPECT_DOUBLE_EQ(b.values[kConstructMean], 123.4567);
    EXPECT_DOUBLE_EQ(b.values[kConstructLocation], -1.2345);
    EXPECT_DOUBLE_EQ(b.values[kConstructRSquared], 0.4);
    EXPECT_TRUE(valueShown(b.valueFlags[kConstructRSquared]));
    const Indicator& b1 = *indicatorsOf(document)[1];
    EXPECT_DOUBLE_EQ(b1.values[kIndicatorLoading], 0.8);
    EXPECT_DOUBLE_EQ(b1.values[kIndicatorLocation], 10000.0);
    EXPECT_DOUBLE_EQ(b1.values[kIndicatorResidualVariance], 99999.0);
    EXPECT_DOUBLE_EQ(b1.values[kIndicatorCommunality], 0.64);
    EXPECT_TRUE(valueShown(b1.valueFlags[kIndicatorLocation]));
    EXPECT_TRUE(warnings.empty());
}

TEST(NumberSyntaxTest, OverflowedFieldLeavesOnlyThatValueUnshownAndSaysWhich)
{
    RecordingHost host;
    Document document(&host);
    buildModel(document, kTwoBlocks);
    document.constructAt(0)->label = "Alpha";
    document.constructAt(1)->label = "Beta";
    fillWithOldValues(document);
    ResultSet results;
    ErrorText warnings;
    ASSERT_EQ(extractText(document, results,
                          smallListing("**********     0.000",
                                       "      0.0000**********    0.4000    0.1000    0.2000    0.3000"),
                          1, warnings),
              kOk);
    const Construct& b = *document.constructAt(1);
    EXPECT_EQ(b.values[kConstructLocation], 0.0);
    EXPECT_EQ(b.valueFlags[kConstructLocation] & kValuePresent, 0);
    EXPECT_DOUBLE_EQ(b.values[kConstructRSquared], 0.4);
    EXPECT_TRUE(valueShown(b.valueFlags[kConstructRSquared]));
    EXPECT_TRUE(valueShown(b.valueFlags[kConstructAvgRedundancy]));
    const ConstructLink& link = *document.constructAt(0)->links.elementAt(0);
    EXPECT_EQ(link.pathCoefficient, 0.0);
    EXPECT_FALSE(valueShown(link.valueFlag));
    EXPECT_TRUE(valueShown(indicatorsOf(document)[1]->valueFlags[kIndicatorLoading]));
    EXPECT_EQ(warnings.str(),
              "The listing printed these values too wide for their fields; they are not "
              "shown:\r\n  path coefficient from <Alpha> to <Beta>\r\n  location of construct <Beta>\r\n");
    EXPECT_TRUE(host.boxes.empty());
}

TEST(NumberSyntaxTest, GarbageInTheInnerModelLeavesItsValuesWithoutPresentBits)
{
    for (const std::string inner : {"      0.0000    0.5000    0.4000",
                                    "      0.0000    0.5000    0.4000    0.1000    0.2000    0.3z00",
                                    "      0.0000              0.4000    0.1000    0.2000    0.3000"}) {
        SCOPED_TRACE(inner);
        Document document;
        buildModel(document, kTwoBlocks);
        ResultSet results;
        ASSERT_EQ(extractText(document, results, smallListing("     0.750     0.000", inner), 1), kOk);
        const Construct& b = *document.constructAt(1);
        EXPECT_EQ(b.valueFlags[kConstructRSquared], kValueDisplayed);
        EXPECT_EQ(b.values[kConstructRSquared], 0.0);
        EXPECT_TRUE(valueShown(document.constructAt(0)->links.elementAt(0)->valueFlag));
    }
}

TEST(BadListingTest, GivesACodeAndLeavesTheValueSlotsAlone)
{
    std::string binary;
    for (int i = 0; i < 4096; ++i)
        binary.push_back(static_cast<char>((i * 131 + 7) % 256));
    const std::string longLine(100000, '7');
    const std::vector<std::pair<std::string, int>> cases{
        {"", kDimensionNotFound},
        {binary, kDimensionNotFound},
        {longLine + "\n" + longLine, kDimensionNotFound},
        {std::string("0Dimension No.  1\n") + "0B  .. Path coefficients \n =\n names\n -\n", kFailed},
        {std::string("0Dimension No.  1\n") + binary, kFailed},
        {std::string("0Dimension No.  1\n0        ==KSTW no prob, eh?\n") + smallListing("     0.500     0.000"), kFailed},
        // A row too long for a line: its numbers beyond the 2,048th character are lost.
        {std::string(smallListing(std::string(2100, ' ') + "     0.500     0.000")), kFailed},
    };
    for (const auto& [text, status] : cases) {
        SCOPED_TRACE(text.substr(0, 40));
        Document document;
        buildModel(document, kTwoBlocks);
        fillWithOldValues(document);
        ResultSet results;
        ASSERT_EQ(extractText(document, results, text, 1), status);
        EXPECT_EQ(document.constructAt(1)->values[kConstructRSquared], 9.0);
        EXPECT_EQ(document.constructAt(0)->links.elementAt(0)->pathCoefficient, 9.0);
        EXPECT_FALSE(valueShown(document.constructAt(0)->links.elementAt(0)->valueFlag));
    }
}

TEST(BadListingTest, TruncatedListingFails)
{
    Document document;
    buildModel(document, kThreeBlocks);
    fillWithOldValues(document);
    ResultSet results;
    EXPECT_EQ(extract(document, results, "truncated_in_path_block.lst", 1), kFailed);
    EXPECT_EQ(document.constructAt(0)->links.elementAt(0)->pathCoefficient, 9.0);
    EXPECT_EQ(results.table(TableId::PathCoefficients).deckRows(), 0u);
}

}  // namespace
}  // namespace kestrova
