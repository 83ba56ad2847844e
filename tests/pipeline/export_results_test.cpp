/*
 * Runs the ECSI model through Execute and ExportResults in a temporary folder and checks the CSV
 * files, the HTML report, the message boxes and the refusal codes. The expected numbers come from
 * small helpers below, which standardise the raw data, solve regressions and take quantiles, fed
 * with the engine's weights, loadings and paths. The fixture holds one document, host and context
 * per test: Execute fills the context, ExportResults reads it, and the fixture's accessors read
 * the estimates of the last run. A test that needs values from two runs must therefore copy those
 * of the first before it starts the second.
 */
#include "pipeline/export_results.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../common/ecsi_model.h"
#include "../common/text_lines.h"
#include "../support/temp_dir.h"
#include "deck/file_naming.h"
#include "model/document.h"
#include "pipeline/pipeline.h"
#include "results/result_file_names.h"
#include "results/resampling_report.h"
#include "doubles/recording_host.h"
#include "../common/test_paths.h"

namespace kestrova {
namespace {

using testing::readFile;
using testing::TempDir;

// Stands for the text "NA" of an exported field, so tests ask std::isnan about cells that have no
// value. A NaN also fails EXPECT_NEAR, so an unexpected NA cannot pass as a number.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
using Vector = std::vector<double>;
using Matrix = std::vector<Vector>;

// --- A CSV file as Python's csv module would read it (the ECSI labels need no quotes) ------

struct Csv {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;

    // The number in column NAME of the row whose first KEYS fields are KEYS.
    double at(const std::vector<std::string>& keys, const std::string& name) const
    {
        // NAME has to be a column of the header. The square tables are read the same way, with a
        // construct's label as the column name.
        const auto column = std::find(header.begin(), header.end(), name) - header.begin();
        // Only the leading fields are compared, so the length of KEYS decides how a row is found:
        // {"Image", "Expectation"} matches on two fields, {"Image"} on the first alone. The first
        // matching row wins, so KEYS must be long enough to tell rows apart.
        for (const auto& row : rows)
            if (std::equal(keys.begin(), keys.end(), row.begin()))
                return row[static_cast<std::size_t>(column)] == "NA"
                           ? kNaN
                           : std::stod(row[static_cast<std::size_t>(column)]);
        // The failure is recorded here because the NaN returned next would satisfy a check that
        // expects NA.
        ADD_FAILURE() << "no row " << keys[0] << " in column " << name;
        return kNaN;
    }
};

Csv readCsv(const std::filesystem::path& path)
{
    Csv csv;
    // Marks the header line. The conditional assignment below calls emplace_back only when it is
    // false, so reading the header adds no empty row and rows.size() is the number of data rows.
    bool first = true;
    for (const std::string& line : crlfLines(readFile(path))) {
        if (line.empty())
            continue;
        std::vector<std::string> fields;
        std::stringstream in(line);
        for (std::string field; std::getline(in, field, ',');)
            fields.push_back(field);
        // std::getline yields no field after a final comma: "a,b," gives "a" and "b" only. The
        // empty third field is added here so that the column positions and the field count stay
        // right.
        if (line.back() == ',')
            fields.emplace_back();
        (first ? csv.header : csv.rows.emplace_back()) = fields;
        first = false;
    }
    return csv;
}

// --- The ECSI data and model, read by the test itself -------------------------------------

struct Block {
    std::string label;
    std::vector<std::size_t> columns;  // data columns in the order of the model's indicators
};

// Everything here is addressed by position: paths holds (source, target) indices into blocks, and
// a block's columns are indices into z. They follow the model's order, not the column order of the
// raw file.
struct EcsiData {
    std::vector<Block> blocks;
    std::vector<std::pair<std::size_t, std::size_t>> paths;  // in link column order
    Matrix z;  // per variable in model order: the standardised column (population moments)
};

// Reads the raw file without the product's reader, so that an error there cannot hide in both
// sides of a comparison. From the document it takes only the structure: the constructs, their
// indicators' names and the links.
EcsiData readEcsi(const Document& document)
{
    std::ifstream raw(kestrova::testing::testData("ecsi/mobi.raw"));
    std::string headerLine;
    std::getline(raw, headerLine);
    std::vector<std::string> names;
    std::istringstream header(headerLine);
    for (std::string name; header >> name;)
        names.push_back(name);
    Matrix columns(names.size());
    std::size_t next = 0;
    // The values come row by row and are dealt out to the columns in turn: with three names, the
    // fifth value (next = 4) goes to column 4 % 3 = 1. This relies on each case having a value for
    // every name.
    for (double v; raw >> v;)
        columns[next++ % names.size()].push_back(v);
    EcsiData data;
    for (const Construct& c : document.constructs()) {
        Block block{std::string(c.label.view()), {}};
        for (const Indicator& indicator : c.indicators) {
            const std::string name(document.nameOf(indicator)->name.view());
            // Looked up by name, because the model may list its indicators in another order than
            // the file's header does.
            const auto raw = std::find(names.begin(), names.end(), name) - names.begin();
            Vector x = columns[static_cast<std::size_t>(raw)];
            double mean = 0.0, ss = 0.0;
            for (double v : x)
                mean += v / static_cast<double>(x.size());
            for (double v : x)
                ss += (v - mean) * (v - mean);
            // Dividing by n rather than n - 1 gives each column a mean of 0 and a sum of squares
            // of n. The alpha, rho_c and AVE formulas below count on item variances of exactly 1.
            for (double& v : x)
                v = (v - mean) / std::sqrt(ss / static_cast<double>(x.size()));
            // The size before the push is the index the column is about to get, so this line must
            // stay ahead of the push_back.
            block.columns.push_back(data.z.size());
            data.z.push_back(std::move(x));
        }
        data.blocks.push_back(std::move(block));
    }
    // The order of data.paths, by source construct and then by its links, is what lets the tests
    // use a path's position p as its column in the PathCoefficients table. Another order here
    // would compare the wrong paths.
    std::size_t source = 0;
    for (const Construct& c : document.constructs()) {
        for (const ConstructLink& link : c.links)
            data.paths.emplace_back(source, static_cast<std::size_t>(link.target));
        ++source;
    }
    return data;
}

double meanOf(const Vector& x)
{
    double s = 0.0;
    for (double v : x)
        s += v;
    return s / static_cast<double>(x.size());
}

// The population variance, divided by n as in readEcsi, so a standardised column gives 1. Mixing
// in n - 1 would shift the criteria by far more than the tolerance of 1e-9.
double variance(const Vector& x)
{
    const double m = meanOf(x);
    double s = 0.0;
    for (double v : x)
        s += (v - m) * (v - m);
    return s / static_cast<double>(x.size());
}

double corr(const Vector& x, const Vector& y)
{
    const double mx = meanOf(x), my = meanOf(y);
    double s = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i)
        s += (x[i] - mx) * (y[i] - my);
    return s / static_cast<double>(x.size()) / std::sqrt(variance(x) * variance(y));
}

// Works on its own copy, so the caller's column stays as it was. X must vary, since a constant
// column has a deviation of 0.
Vector standardised(Vector x)
{
    const double m = meanOf(x), sd = std::sqrt(variance(x));
    for (double& v : x)
        v = (v - m) / sd;
    return x;
}

// R-squared of the least-squares fit of Y on the columns XS (with an intercept, all data
// standardised so the intercept is 0): normal equations solved by Gaussian elimination.
double fitR2(const Vector& y, const std::vector<Vector>& xs)
{
    const std::size_t k = xs.size(), n = y.size();
    // With no predictors nothing is explained. This makes the VIF of a sole predictor 1 / (1 - 0)
    // = 1, and its f-squared R^2 / (1 - R^2), without special cases in the tests.
    if (k == 0)
        return 0.0;
    // The augmented matrix of the normal equations: the k by k cross products of the predictors,
    // with their products with Y in the extra column k.
    Matrix a(k, Vector(k + 1, 0.0));
    for (std::size_t i = 0; i < k; ++i) {
        for (std::size_t j = 0; j < k; ++j)
            for (std::size_t c = 0; c < n; ++c)
                a[i][j] += xs[i][c] * xs[j][c];
        for (std::size_t c = 0; c < n; ++c)
            a[i][k] += xs[i][c] * y[c];
    }
    // Clears the entries below the diagonal. No row exchange is needed while the predictors are
    // linearly independent, as the cross-product matrix is then positive definite and its pivots
    // stay above 0.
    for (std::size_t i = 0; i < k; ++i)
        for (std::size_t r = i + 1; r < k; ++r) {
            const double f = a[r][i] / a[i][i];
            for (std::size_t j = i; j <= k; ++j)
                a[r][j] -= f * a[i][j];
        }
    Vector beta(k);
    // Back substitution from the last coefficient to the first. The test decrements after
    // comparing, so the unsigned index runs k - 1 down to 0 and stops without wrapping.
    for (std::size_t i = k; i-- > 0;) {
        double s = a[i][k];
        for (std::size_t j = i + 1; j < k; ++j)
            s -= a[i][j] * beta[j];
        beta[i] = s / a[i][i];
    }
    // The total sum of squares takes y as it is, without subtracting a mean, so callers must pass
    // standardised columns.
    double sse = 0.0, sst = 0.0;
    for (std::size_t c = 0; c < n; ++c) {
        double fit = 0.0;
        for (std::size_t i = 0; i < k; ++i)
            fit += beta[i] * xs[i][c];
        sse += (y[c] - fit) * (y[c] - fit);
        sst += y[c] * y[c];
    }
    return 1.0 - sse / sst;
}

// Each test gets a fresh ECSI document with no run behind it. The graph file and the working
// directory both lie in the temporary folder, and tests that look for a deck by name build it from
// that folder.
class ExportResultsTest : public ::testing::Test {
protected:
    ExportResultsTest()
    {
        EXPECT_TRUE(buildEcsiModel(document, kestrova::testing::testData("ecsi")));
        document.graphPath = (dir / "mobi.gph").string();
        context.options.workingDirectory = dir.path().string();
    }

    // The full-sample estimate of column COLUMN of table ID as the engine handed it over.
    double estimate(TableId id, std::size_t column) const
    {
        // The result set is filled anew on each call from the context's estimates, so the value
        // belongs to the latest run. Deck row 0 is the full sample; rows of subsamples come after
        // it.
        ResultSet precise;
        // EXPECT rather than ASSERT, because a fatal assertion can only stand in a function that
        // returns void.
        EXPECT_EQ(fillResultSet(document, context.estimates, context.run.keptDeckStatus, 1,
                                precise),
                  kOk);
        return precise.table(id).deckRow(0)[column];
    }

    // Path P's coefficient in every subsample deck of the last run, as the engine handed it
    // over.
    Vector subsamplePaths(const EcsiData& data, std::size_t p) const
    {
        // Starts at deck 1, since deck 0 is the full sample. The engine's path array holds one row
        // per target and one column per source: with 7 blocks, the path from block 0 to block 2 is
        // entry 2 * 7 + 0 = 14.
        Vector values;
        const std::size_t blocks = data.blocks.size();
        for (std::size_t deck = 1; deck < context.estimates.decks(); ++deck)
            values.push_back(context.estimates.deck(deck).dimensions.at(0).paths.at(
                data.paths[p].second * blocks + data.paths[p].first));
        return values;
    }

    // Declared first, so it is destroyed last, after the members that hold paths into the folder.
    TempDir dir;
    Document document;
    RecordingHost host;
    PipelineContext context;
};

TEST(LeaveOutGroupSize, SingleCasesUpToAThousandThenGroups)
{
    // 1000 and 1001 lie on the two sides of the limit for single cases. Beyond it the number of
    // groups falls: 10000 cases in groups of 100 make 100 groups, 100000 in groups of 5000 make
    // 20. No cases give size 0, not 1.
    const std::pair<std::size_t, int> cases[] = {{1, 1},     {250, 1},      {1000, 1},
                                                 {1001, 2},  {10000, 100},  {100000, 5000},
                                                 {0, 0}};
    for (const auto& [n, size] : cases)
        EXPECT_EQ(leaveOutGroupSize(n), size) << n;
}

TEST_F(ExportResultsTest, NothingToExportBeforeARun)
{
    EXPECT_EQ(ExportResults(document, host, context, (dir / "out").string()), kExportNoResults);
    ASSERT_EQ(host.boxes.size(), 1u);
    // A refused export must leave nothing behind, not even the empty output folder. The other
    // refusal tests check the same.
    EXPECT_FALSE(std::filesystem::exists(dir / "out"));
}

TEST_F(ExportResultsTest, AModelChangedSinceTheRunIsNotExported)
{
    ASSERT_EQ(Execute(document, RunKind::Standard, host, context), kOk);
    // The model gains an indicator and no run follows, so the estimates kept in the context belong
    // to a model that no longer exists.
    document.addIndicator(document.constructAt(0))->nameIndex = document.findOrAddName("CUEX1");
    EXPECT_EQ(ExportResults(document, host, context, (dir / "out").string()), kExportNoResults);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text,
              "The results are out of date: run the model again before exporting its results.");
    EXPECT_FALSE(std::filesystem::exists(dir / "out"));
}

TEST_F(ExportResultsTest, AnotherRawFileLinkedSinceTheRunPutsTheResultsOutOfDate)
{
    ASSERT_EQ(Execute(document, RunKind::Standard, host, context), kOk);
    // The first 125 cases of the same data under another name.
    const std::string raw = readFile(kestrova::testing::testData("ecsi/mobi.raw"));
    // After the loop this is the offset just past the 126th newline: the header line and 125
    // cases. Each search starts where the last one ended.
    std::size_t end = 0;
    for (int line = 0; line < 126; ++line)
        end = raw.find('\n', end) + 1;
    testing::writeFile(dir / "half.raw", raw.substr(0, end));
    LinkedFiles files = document.files;
    files.rawData = (dir / "half.raw").string();
    // The change goes through the document's own call and no run follows, so the export has to
    // notice it from the document alone.
    document.setLinkedFiles(files);
    EXPECT_EQ(ExportResults(document, host, context, (dir / "out").string()), kExportNoResults);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_NE(host.boxes[0].text.find("out of date"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir / "out"));
}

TEST_F(ExportResultsTest, MovingObjectsAndExportingAgainKeepTheResults)
{
    document.settings.bootstrapDecks = 20;
    ASSERT_EQ(Execute(document, RunKind::Bootstrap, host, context), kOk);
    ASSERT_EQ(ExportResults(document, host, context, (dir / "first").string()), kOk);
    document.select(SelectionEntry::forConstruct(*document.constructAt(0)));
    document.moveSelection(40, 30);
    ASSERT_EQ(ExportResults(document, host, context, (dir / "second").string()), kOk);
    EXPECT_TRUE(host.boxes.empty()) << host.boxes.front().text;
    // Compared byte for byte. Moving a construct changes only the drawing, and the first export,
    // with the leave-one-out run behind its BCa columns, must not alter what the second one reads.
    EXPECT_EQ(readFile(dir / "second" / "bootstrap_paths.csv"),
              readFile(dir / "first" / "bootstrap_paths.csv"));
}

TEST_F(ExportResultsTest, ARunTheEngineFlaggedIsNotExported)
{
    // Two cases make the predictors of every endogenous construct perfectly correlated: the
    // run ends, the engine reports errors, its estimates are kept and may be impossible.
    std::istringstream raw(readFile(kestrova::testing::testData("ecsi/mobi.raw")));
    std::string two;
    std::string line;
    // The count is tested before the read, so exactly three lines are taken: the header and two
    // cases.
    for (int lines = 0; lines < 3 && std::getline(raw, line); ++lines)
        two += line + "\n";
    testing::writeFile(dir / "two.raw", two);
    document.files.rawData = (dir / "two.raw").string();
    // Execute still returns kOk: errors the engine reports do not fail the run. They are kept in
    // fullSampleEngineErrors, and it is the export that refuses on them.
    ASSERT_EQ(Execute(document, RunKind::Standard, host, context), kOk);
    ASSERT_EQ(host.engineErrorReports.size(), 1u);
    const int errors = context.run.fullSampleEngineErrors;
    ASSERT_GT(errors, 0);
    EXPECT_EQ(ExportResults(document, host, context, (dir / "out").string()), kExportEngineErrors);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].icon, Icon::Error);
    EXPECT_EQ(host.boxes[0].text, "The results were not exported: the engine reported " +
                                      std::to_string(errors) +
                                      " errors for the run, so its estimates may be wrong.");
    EXPECT_FALSE(std::filesystem::exists(dir / "out"));

    // A clean run of the whole data afterwards exports again.
    host.boxes.clear();
    document.files.rawData = kestrova::testing::testData("ecsi/mobi.raw");
    ASSERT_EQ(Execute(document, RunKind::Standard, host, context), kOk);
    // The count belongs to the latest run and must go back to 0, or one flagged run would block
    // each later export.
    EXPECT_EQ(context.run.fullSampleEngineErrors, 0);
    EXPECT_EQ(ExportResults(document, host, context, (dir / "out").string()), kOk);
}

TEST_F(ExportResultsTest, BootstrapCriteriaUseEveryCaseAsItsDecksDo)
{
    // Bootstrap decks are written without case selection; so are the criteria of the run.
    document.settings.acceptanceType = 0;  // the first name: CUEX1 ...
    document.settings.acceptanceOperator = '>';
    document.settings.acceptanceValue = 8;
    document.settings.bootstrapDecks = 20;
    ASSERT_EQ(Execute(document, RunKind::Bootstrap, host, context), kOk);
    ASSERT_EQ(ExportResults(document, host, context, (dir / "out").string()), kOk);
    // The "<" of the tag that follows closes the number, so 250 matches but 2500 would not. A
    // smaller count would mean that the acceptance rule set above had been applied to the
    // criteria.
    EXPECT_NE(readFile(dir / "out" / "report.html").find("Cases analysed: 250<"), std::string::npos);
    EXPECT_EQ(document.settings.acceptanceType, 0);
}

TEST_F(ExportResultsTest, TheLeaveOneOutRunGetsTheWorkspaceItsDeckNeeds)
{
    // Workspace sizes far below what the ECSI decks need: the bootstrap run is given more,
    // and so must be the leave-one-out run of the BCa acceleration.
    context.options.memoryReal = 1000;
    context.options.memoryInteger = 1000;
    context.options.memoryCharacter = 1000;
    document.settings.bootstrapDecks = 20;
    ASSERT_EQ(Execute(document, RunKind::Bootstrap, host, context), kOk);
    ASSERT_EQ(ExportResults(document, host, context, (dir / "out").string()), kOk);
    EXPECT_TRUE(host.boxes.empty()) << host.boxes.front().text;
    const Csv csv = readCsv(dir / "out" / "bootstrap_paths.csv");
    // An interval bound that is NA reads as NaN, so a finite value shows that the leave-one-out
    // run gave usable estimates and did not merely end quietly.
    EXPECT_TRUE(std::isfinite(csv.at({"Image", "Expectation"}, "bca_lo")));
}

TEST_F(ExportResultsTest, TheReportSaysWhenTheBootstrapDeckWasNotWritten)
{
    document.settings.bootstrapDecks = 20;
    document.settings.freezeRandomSeed = 1;  // both runs draw the same samples
    const std::string note = "Deck File: not written; its decks went straight to the engine "
                             "(KEEP_RESAMPLING_DECK).";
    for (const KeepDeck keep : {KeepDeck::Yes, KeepDeck::No}) {
        context.options.keepResamplingDeck = keep;
        ASSERT_EQ(Execute(document, RunKind::Bootstrap, host, context), kOk);
        const std::filesystem::path out = dir / (keep == KeepDeck::Yes ? "kept" : "streamed");
        ASSERT_EQ(ExportResults(document, host, context, out.string()), kOk);
        // Both directions are checked: the note must be in the report of the streamed run and must
        // be absent when the deck was kept.
        EXPECT_EQ(readFile(out / "report.html").find(note) != std::string::npos,
                  keep == KeepDeck::No);
    }
    // The way the decks reach the engine must not change a digit. This holds only with the frozen
    // seed, as the two runs would otherwise draw different samples.
    EXPECT_EQ(readFile(dir / "kept" / "bootstrap_paths.csv"),
              readFile(dir / "streamed" / "bootstrap_paths.csv"));
}

TEST_F(ExportResultsTest, TheLeaveOneOutDeckIsMadeAsTheEngineReadsItAndNeverWritten)
{
    document.settings.bootstrapDecks = 20;
    ASSERT_EQ(Execute(document, RunKind::Bootstrap, host, context), kOk);
    const std::string bootstrapDeck =
        nameForKind(document, kBootstrapDeckKind, dir.path().string());
    // Puts "_jack1" before the extension, so "x.ext" becomes "x_jack1.ext". The last dot is used
    // because the folder part of the path may contain dots too.
    const std::string leaveOneOut =
        bootstrapDeck.substr(0, bootstrapDeck.rfind('.')) + "_jack1" +
        bootstrapDeck.substr(bootstrapDeck.rfind('.'));
    // A leftover file under the deck's name. The export has to remove it: otherwise a stale deck
    // would lie beside the new listing and look like its input.
    testing::writeFile(leaveOneOut, "a deck of an earlier export\n");
    ASSERT_EQ(ExportResults(document, host, context, (dir / "out").string()), kOk);
    EXPECT_TRUE(host.boxes.empty()) << host.boxes.front().text;
    EXPECT_FALSE(std::filesystem::exists(leaveOneOut));
    EXPECT_TRUE(std::filesystem::exists(listingPathFor(leaveOneOut)));
    const Csv csv = readCsv(dir / "out" / "bootstrap_paths.csv");
    EXPECT_TRUE(std::isfinite(csv.at({"Image", "Expectation"}, "bca_lo")));
}

TEST_F(ExportResultsTest, EcsiCriteriaEqualTheirFormulas)
{
    ASSERT_EQ(Execute(document, RunKind::Standard, host, context), kOk);
    ASSERT_EQ(ExportResults(document, host, context, (dir / "out").string()), kOk);
    EXPECT_TRUE(host.boxes.empty()) << host.boxes.front().text;
    const EcsiData data = readEcsi(document);
    const std::size_t blocks = data.blocks.size();
    const double n = 250.0;
    constexpr double kTol = 1e-9;

    // Scores from the listing's weights; the weight of each variable by its data column.
    Vector weight(data.z.size()), loading(data.z.size());
    // One index serves both sides: the columns of the Weights and Loadings tables and the entries
    // of data.z run through the indicators in the same model order.
    for (std::size_t j = 0; j < data.z.size(); ++j) {
        weight[j] = estimate(TableId::Weights, j);
        loading[j] = estimate(TableId::Loadings, j);
    }
    std::vector<Vector> scores;
    for (const Block& b : data.blocks) {
        Vector y(data.z[0].size(), 0.0);
        for (std::size_t j : b.columns)
            for (std::size_t c = 0; c < y.size(); ++c)
                y[c] += weight[j] * data.z[j][c];
        // Rescaled to unit variance, so the comparison does not depend on how the engine scales
        // its weights.
        scores.push_back(standardised(y));
    }

    const Csv reliability = readCsv(dir / "out" / "reliability.csv");
    ASSERT_EQ(reliability.rows.size(), blocks);
    for (const Block& b : data.blocks) {
        const double m = static_cast<double>(b.columns.size());
        double sumL = 0.0, sumL2 = 0.0;
        for (std::size_t j : b.columns) {
            sumL += loading[j];
            sumL2 += loading[j] * loading[j];
        }
        // The error variances of standardised indicators add up to m - sumL2. Loadings of 0.8 and
        // 0.6 give sumL = 1.4 and sumL2 = 1, so rho_c = 1.96 / (1.96 + 1) = 0.662 and the AVE is 1
        // / 2 = 0.5.
        EXPECT_NEAR(reliability.at({b.label}, "rho_c"),
                    sumL * sumL / (sumL * sumL + (m - sumL2)), kTol) << b.label;
        EXPECT_NEAR(reliability.at({b.label}, "ave"), sumL2 / m, kTol) << b.label;
        // A single indicator has no correlation with another to build alpha or rho_A on, so both
        // must be NA. Its rho_c and AVE are defined and have been checked above.
        if (m < 2) {
            EXPECT_TRUE(std::isnan(reliability.at({b.label}, "alpha"))) << b.label;
            EXPECT_TRUE(std::isnan(reliability.at({b.label}, "rho_a"))) << b.label;
            continue;
        }
        // Alpha: 1 - (sum of the item variances) / (variance of the sum), times m / (m - 1).
        Vector sum(data.z[0].size(), 0.0);
        for (std::size_t j : b.columns)
            for (std::size_t c = 0; c < sum.size(); ++c)
                sum[c] += data.z[j][c];
        // The items are standardised, so their variances sum to m. Two items correlated at 0.5
        // have a sum of variance 3, and alpha is 2 * (1 - 2 / 3) = 0.667.
        EXPECT_NEAR(reliability.at({b.label}, "alpha"), m / (m - 1.0) * (1.0 - m / variance(sum)),
                    kTol) << b.label;
        // rho_A with the weights scaled to a score of unit variance.
        Vector y(sum.size(), 0.0);
        for (std::size_t j : b.columns)
            for (std::size_t c = 0; c < y.size(); ++c)
                y[c] += weight[j] * data.z[j][c];
        const double scale = 1.0 / std::sqrt(variance(y));
        double ww = 0.0, num = 0.0, den = 0.0;
        for (std::size_t i : b.columns) {
            const double wi = weight[i] * scale;
            ww += wi * wi;
            for (std::size_t j : b.columns) {
                // The diagonal is left out of both sums. Each pair is counted twice in num and in
                // den, which cancels in the ratio. With two equal weights and a correlation of
                // 0.5, ww = 2/3, num = 1/3 and den = 2/9, which gives 0.667, equal to alpha.
                if (i == j)
                    continue;
                const double wj = weight[j] * scale;
                num += wi * wj * corr(data.z[i], data.z[j]);
                den += wi * wi * wj * wj;
            }
        }
        EXPECT_NEAR(reliability.at({b.label}, "rho_a"), ww * ww * num / den, kTol) << b.label;
    }

    const Csv fl = readCsv(dir / "out" / "fornell_larcker.csv");
    const Csv htmt = readCsv(dir / "out" / "htmt.csv");
    ASSERT_EQ(fl.header.size(), blocks + 1);
    for (std::size_t a = 0; a < blocks; ++a)
        for (std::size_t b = 0; b < blocks; ++b) {
            const std::string& la = data.blocks[a].label;
            const std::string& lb = data.blocks[b].label;
            if (a == b) {
                // Taken from the exported AVE, so this also ties the diagonal of
                // fornell_larcker.csv to reliability.csv.
                EXPECT_NEAR(fl.at({la}, lb), std::sqrt(reliability.at({la}, "ave")), kTol);
                EXPECT_TRUE(std::isnan(htmt.at({la}, lb)));
                continue;
            }
            EXPECT_NEAR(fl.at({la}, lb), corr(scores[a], scores[b]), kTol) << la << " " << lb;
            const auto& ca = data.blocks[a].columns;
            const auto& cb = data.blocks[b].columns;
            // A block of one indicator has no pairs within it, so the ratio has no denominator.
            // Leaving here also keeps the pair count in meanAbs above 0.
            if (ca.size() < 2 || cb.size() < 2) {
                EXPECT_TRUE(std::isnan(htmt.at({la}, lb))) << la << " " << lb;
                continue;
            }
            // The mean absolute correlation over pairs. With WITHIN set, X and Y are the same
            // block and only pairs i < j count: 3 for three indicators. Otherwise each indicator
            // of X meets each of Y: 6 pairs for three and two.
            auto meanAbs = [&](const std::vector<std::size_t>& x, const std::vector<std::size_t>& y,
                               bool within) {
                double s = 0.0;
                int count = 0;
                for (std::size_t i = 0; i < x.size(); ++i)
                    for (std::size_t j = within ? i + 1 : 0; j < y.size(); ++j, ++count)
                        s += std::fabs(corr(data.z[x[i]], data.z[y[j]]));
                return s / count;
            };
            EXPECT_NEAR(htmt.at({la}, lb),
                        meanAbs(ca, cb, false) / std::sqrt(meanAbs(ca, ca, true) * meanAbs(cb, cb, true)),
                        kTol) << la << " " << lb;
        }

    // Indicator VIF: 1 / (1 - R^2) of each indicator regressed on the rest of its block.
    const Csv outer = readCsv(dir / "out" / "vif_outer.csv");
    std::size_t outerRows = 0;
    for (const Block& b : data.blocks) {
        if (b.columns.size() < 2)
            continue;
        // The position within the block. It pairs the construct's k-th indicator with
        // b.columns[k], which holds because readEcsi filled the columns in the same walk over the
        // indicators.
        std::size_t k = 0;
        for (const Construct& c : document.constructs()) {
            if (std::string(c.label.view()) != b.label)
                continue;
            for (const Indicator& indicator : c.indicators) {
                std::vector<Vector> others;
                for (std::size_t j : b.columns)
                    if (j != b.columns[k])
                        others.push_back(data.z[j]);
                const double r2 = fitR2(data.z[b.columns[k]], others);
                EXPECT_NEAR(outer.at({b.label, std::string(document.nameOf(indicator)->name.view())},
                                     "vif"),
                            1.0 / (1.0 - r2), kTol);
                ++k;
                ++outerRows;
            }
        }
    }
    // Blocks of one indicator were skipped above, so this also proves that the file has no rows
    // for them.
    EXPECT_EQ(outer.rows.size(), outerRows);

    // Inner VIF, R-squared, adjusted R-squared and f-squared from the scores.
    const Csv inner = readCsv(dir / "out" / "vif_inner.csv");
    const Csv r2 = readCsv(dir / "out" / "r2.csv");
    const Csv f2 = readCsv(dir / "out" / "f2.csv");
    std::size_t endogenous = 0;
    for (std::size_t t = 0; t < blocks; ++t) {
        std::vector<std::size_t> predictors;
        for (const auto& [from, to] : data.paths)
            if (to == t)
                predictors.push_back(from);
        if (predictors.empty())
            continue;
        ++endogenous;
        const std::string& lt = data.blocks[t].label;
        const double k = static_cast<double>(predictors.size());
        const double listed = estimate(TableId::RSquared, t);
        EXPECT_NEAR(r2.at({lt}, "r2"), listed, kTol);
        // The engine's R-squared goes into the formula, not the recomputed one. With R^2 = 0.5,
        // 250 cases and 3 predictors it gives 1 - 0.5 * 249 / 246 = 0.4939.
        EXPECT_NEAR(r2.at({lt}, "r2_adj"), 1.0 - (1.0 - listed) * (n - 1.0) / (n - k - 1.0), kTol);
        std::vector<Vector> all;
        for (std::size_t p : predictors)
            all.push_back(scores[p]);
        const double included = fitR2(scores[t], all);
        for (std::size_t p : predictors) {
            std::vector<Vector> rest;
            for (std::size_t q : predictors)
                if (q != p)
                    rest.push_back(scores[q]);
            const std::string& lp = data.blocks[p].label;
            // The key order differs between the two files: vif_inner.csv names the target
            // construct first and then its predictor, while f2.csv below goes from predictor to
            // target.
            EXPECT_NEAR(inner.at({lt, lp}, "vif"), 1.0 / (1.0 - fitR2(scores[p], rest)), kTol);
            const double excluded = fitR2(scores[t], rest);
            EXPECT_NEAR(f2.at({lp, lt}, "f2"), (included - excluded) / (1.0 - included), kTol)
                << lp << " -> " << lt;
        }
    }
    EXPECT_EQ(r2.rows.size(), endogenous);
    EXPECT_EQ(f2.rows.size(), data.paths.size());

    // Effects: every directed chain of paths, found by walking the model.
    std::map<std::pair<std::size_t, std::size_t>, double> total;
    // Multiplies the coefficients along each chain and adds the product to the pair of its ends.
    // With A -> B 0.5, B -> C 0.4 and A -> C 0.3, the total for A and C is 0.3 + 0.5 * 0.4 = 0.5.
    // It ends only because the model has no cycle. A std::function is used so that the lambda can
    // call itself.
    std::function<void(std::size_t, std::size_t, double)> walk = [&](std::size_t start,
                                                                      std::size_t at, double product) {
        for (std::size_t p = 0; p < data.paths.size(); ++p)
            if (data.paths[p].first == at) {
                const double next = product * estimate(TableId::PathCoefficients, p);
                total[{start, data.paths[p].second}] += next;
                walk(start, data.paths[p].second, next);
            }
    };
    for (std::size_t s = 0; s < blocks; ++s)
        walk(s, s, 1.0);
    const Csv effects = readCsv(dir / "out" / "effects.csv");
    // The map has an entry for each pair joined by at least one chain, so the file must list pairs
    // with only an indirect effect and leave out unconnected ones.
    EXPECT_EQ(effects.rows.size(), total.size());
    for (const auto& [pair, value] : total) {
        // Stays 0 when no path joins the pair directly; the whole total is then indirect.
        double direct = 0.0;
        for (std::size_t p = 0; p < data.paths.size(); ++p)
            if (data.paths[p] == pair)
                direct = estimate(TableId::PathCoefficients, p);
        const std::vector<std::string> key{data.blocks[pair.first].label,
                                           data.blocks[pair.second].label};
        EXPECT_NEAR(effects.at(key, "direct"), direct, kTol);
        EXPECT_NEAR(effects.at(key, "total"), value, kTol) << key[0] << " -> " << key[1];
        EXPECT_NEAR(effects.at(key, "indirect"), value - direct, kTol);
    }
}

// --- Bootstrap intervals from the estimates of every sample ------------------------------

double quantile(Vector x, double p)
{
    std::sort(x.begin(), x.end());
    // The position among the sorted values, counted from 0. For 200 samples and p = 0.025, h = 199
    // * 0.025 = 4.975, so the result lies 0.975 of the way from x[4] to x[5].
    const double h = (static_cast<double>(x.size()) - 1.0) * p;
    const auto i = static_cast<std::size_t>(std::floor(h));
    // At p = 1 there is no next value; the last one is used in its place and the interpolation
    // adds 0.
    const double next = i + 1 < x.size() ? x[i + 1] : x[i];
    return x[i] + (h - std::floor(h)) * (next - x[i]);
}

// Written with erfc because it keeps its precision in the lower tail, where 1 + erf would cancel
// to almost nothing.
double cdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

double inverseCdf(double p)
{
    double low = -40.0, high = 40.0;
    // Bisection: the conditional picks which bound the midpoint replaces, and 200 halvings exhaust
    // the precision of a double. For p = 0 the result is about -40, not minus infinity, so the
    // value stays finite.
    for (int i = 0; i < 200; ++i)
        (cdf((low + high) / 2.0) < p ? low : high) = (low + high) / 2.0;
    return (low + high) / 2.0;
}

TEST_F(ExportResultsTest, EcsiBootstrapIntervalsEqualTheirFormulas)
{
    document.settings.resamplingFlags = kPreprocessNormal | kPreprocessCst | kOutputRawData;
    document.settings.jackknifeNumber = 1;
    useEcsiBootstrapDraws(document.settings);
    context.options.appendRawFileNames = true;
    // The delete-one jackknife gives the values of the acceleration, the bootstrap the rest.
    const EcsiData data = readEcsi(document);
    // The jackknife has to come first: ExportResults exports the latest run, which must be the
    // bootstrap, and that run replaces the estimates, so the jackknife's paths are copied out
    // before it starts.
    ASSERT_EQ(Execute(document, RunKind::Jackknife, host, context), kOk);
    std::vector<Vector> jackknife;
    for (std::size_t p = 0; p < data.paths.size(); ++p)
        jackknife.push_back(subsamplePaths(data, p));
    ASSERT_EQ(Execute(document, RunKind::Bootstrap, host, context), kOk);
    std::vector<Vector> samples;
    for (std::size_t p = 0; p < data.paths.size(); ++p)
        samples.push_back(subsamplePaths(data, p));
    // Copies taken before the export, to compare with afterwards, because the export does a
    // leave-one-out run of its own on the same document and context.
    const RunSettings settings = document.settings;
    const std::vector<std::int32_t> kept = context.run.keptDeckStatus;
    ASSERT_EQ(ExportResults(document, host, context, dir.path().string()), kOk);
    EXPECT_TRUE(host.boxes.empty()) << host.boxes.front().text;
    // The leave-one-out run for the acceleration leaves the run's settings and outcomes.
    EXPECT_EQ(document.settings, settings);
    EXPECT_EQ(context.run.keptDeckStatus, kept);

    const Csv csv = readCsv(dir / "bootstrap_paths.csv");
    ASSERT_EQ(csv.rows.size(), data.paths.size());
    for (std::size_t p = 0; p < data.paths.size(); ++p) {
        const std::vector<std::string> key{data.blocks[data.paths[p].first].label,
                                           data.blocks[data.paths[p].second].label};
        const Vector& boot = samples[p];
        const Vector& jack = jackknife[p];
        ASSERT_EQ(boot.size(), 200u);
        ASSERT_EQ(jack.size(), 250u);
        // Read after the export, so it also relies on the context still holding the bootstrap
        // run's estimates and not those of the leave-one-out run.
        const double original = estimate(TableId::PathCoefficients, p);
        EXPECT_NEAR(csv.at(key, "original"), original, 1e-12);
        EXPECT_NEAR(csv.at(key, "pct_lo"), quantile(boot, 0.025), 1e-12);
        EXPECT_NEAR(csv.at(key, "pct_hi"), quantile(boot, 0.975), 1e-12);

        // Strictly below, so a sample equal to the estimate does not count. With 100 of 200
        // samples below, the share is 0.5 and the bias correction z0 is 0.
        const double below = static_cast<double>(
            std::count_if(boot.begin(), boot.end(), [&](double v) { return v < original; }));
        const double z0 = inverseCdf(below / 200.0);
        const double m = meanOf(jack);
        // The acceleration is the skewness of the leave-one-out values. The differences are taken
        // as mean minus value; the other way round, the cubes and so the sign of a would flip.
        double num = 0.0, den = 0.0;
        for (double v : jack) {
            num += std::pow(m - v, 3.0);
            den += std::pow(m - v, 2.0);
        }
        const double a = num / (6.0 * std::pow(den, 1.5));
        const double zl = inverseCdf(0.025), zh = inverseCdf(0.975);
        // The two corrections move the level at which the quantile is taken. With z0 = 0 and a = 0
        // the level is cdf(zl) = 0.025 again, and the BCa bound equals the percentile bound.
        EXPECT_NEAR(csv.at(key, "bca_lo"),
                    quantile(boot, cdf(z0 + (z0 + zl) / (1.0 - a * (z0 + zl)))), 1e-9)
            << key[0] << " -> " << key[1];
        EXPECT_NEAR(csv.at(key, "bca_hi"),
                    quantile(boot, cdf(z0 + (z0 + zh) / (1.0 - a * (z0 + zh)))), 1e-9)
            << key[0] << " -> " << key[1];
        // An interval need not contain the estimate by its formula; it does for these draws, which
        // makes this a plain check that the bounds are not swapped or taken from another path.
        EXPECT_LE(csv.at(key, "pct_lo"), original);
        EXPECT_GE(csv.at(key, "pct_hi"), original);
    }

    // HTMT: each sample's cases from the data records of the bootstrap deck ("c" and the
    // full-sample case number), the ratio recomputed from the data of those cases.
    std::vector<std::size_t> drawn;
    std::istringstream deck(readFile(nameForKind(document, kBootstrapDeckKind, dir.path().string())));
    for (std::string line; std::getline(deck, line);)
        if (line.size() > 1 && line[0] == 'c' && std::isdigit(static_cast<unsigned char>(line[1])))
            drawn.push_back(std::stoul(line.substr(1)) - 1);
    // 201 blocks of 250 records: block 0 is the full sample and blocks 1 to 200 are the bootstrap
    // samples. A record missed or matched by mistake would shift the later samples, so the count
    // is settled first.
    ASSERT_EQ(drawn.size(), 250u * 201u);
    // Sample s starts at drawn[s * 250], so sample 3 begins at 750. The columns were standardised
    // over the full sample, which does no harm here, as corr centres and scales each drawn column
    // again.
    auto htmtOf = [&](std::size_t a, std::size_t b, std::size_t sample) {
        auto column = [&](std::size_t j) {
            Vector x;
            for (std::size_t c = 0; c < 250; ++c)
                x.push_back(data.z[j][drawn[sample * 250 + c]]);
            return x;
        };
        auto meanAbs = [&](const std::vector<std::size_t>& x, const std::vector<std::size_t>& y,
                           bool within) {
            double sum = 0.0;
            int count = 0;
            for (std::size_t i = 0; i < x.size(); ++i)
                for (std::size_t j = within ? i + 1 : 0; j < y.size(); ++j, ++count)
                    sum += std::fabs(corr(column(x[i]), column(y[j])));
            return sum / count;
        };
        const auto& ca = data.blocks[a].columns;
        const auto& cb = data.blocks[b].columns;
        return meanAbs(ca, cb, false) / std::sqrt(meanAbs(ca, ca, true) * meanAbs(cb, cb, true));
    };
    const Csv htmt = readCsv(dir / "bootstrap_htmt.csv");
    const Csv square = readCsv(dir / "htmt.csv");
    ASSERT_EQ(htmt.rows.size(), 15u);  // the pairs of the six blocks of two or more indicators
    for (const auto& [a, b] : {std::pair<std::size_t, std::size_t>{0, 2}, {3, 6}}) {
        const std::vector<std::string> key{data.blocks[a].label, data.blocks[b].label};
        EXPECT_EQ(csv.header.size(), htmt.header.size());
        EXPECT_NEAR(htmt.at(key, "original"), htmtOf(a, b, 0), 1e-9);
        // Exact equality, unlike the line above: both files must carry the same value down to the
        // last printed digit.
        EXPECT_EQ(htmt.at(key, "original"), square.at({key[0]}, key[1]));
        Vector boot;
        for (std::size_t sample = 1; sample <= 200; ++sample)
            boot.push_back(htmtOf(a, b, sample));
        EXPECT_NEAR(htmt.at(key, "mean"), meanOf(boot), 1e-9) << key[0] << " " << key[1];
        EXPECT_NEAR(htmt.at(key, "pct_lo"), quantile(boot, 0.025), 1e-9);
        EXPECT_NEAR(htmt.at(key, "pct_hi"), quantile(boot, 0.975), 1e-9);
        // Only checked for being a number, since this test recomputes no leave-one-out HTMT values
        // to derive the bound from.
        EXPECT_TRUE(std::isfinite(htmt.at(key, "bca_lo")));
    }
}

TEST(ExportResults, FiveThousandSamplesPercentileIntervalHoldsThePath)
{
    // A (a1, a2) -> B (b1, b2) over 60 cases of a fixed pattern, 5,000 bootstrap samples.
    TempDir dir;
    Document document;
    for (const auto& [label, names] :
         {std::pair<const char*, std::vector<const char*>>{"A", {"a1", "a2"}}, {"B", {"b1", "b2"}}}) {
        Construct& c = *document.addConstruct();
        c.label = label;
        for (const char* name : names)
            document.addIndicator(&c)->nameIndex = document.findOrAddName(name);
    }
    document.addLink(*document.constructAt(0), *document.constructAt(1));
    std::string raw = "a1 a2 b1 b2\n";
    for (int i = 0; i < 60; ++i) {
        // Integer remainders give the same data on any platform. a2 and b1 share x, and a2 and b2
        // share e, so the blocks are related without being collinear. Case 1 has x = 4, e = 4 and
        // f = 4 and becomes the row "4 8 8 12".
        const int x = (i * 37) % 11, e = (i * 53) % 7, f = (i * 29) % 5;
        raw += std::to_string(x) + " " + std::to_string(x + e) + " " + std::to_string(x + f) +
               " " + std::to_string(2 * e + f) + "\n";
    }
    testing::writeFile(dir / "data.raw", raw);
    document.files.rawData = (dir / "data.raw").string();
    document.graphPath = (dir / "tiny.gph").string();
    document.settings.bootstrapDecks = 5000;
    document.settings.freezeRandomSeed = 1;
    document.settings.randomSeed = 99;
    RecordingHost host;
    PipelineContext context;
    context.options.workingDirectory = dir.path().string();
    ASSERT_EQ(Execute(document, RunKind::Bootstrap, host, context), kOk);
    // Settled before the export, so that the intervals below rest on the full 5,000 samples and
    // not on a remainder left after failed ones.
    ASSERT_EQ(context.results.goodSubsamples, 5000u);
    ASSERT_EQ(ExportResults(document, host, context, (dir / "out").string()), kOk);
    const Csv csv = readCsv(dir / "out" / "bootstrap_paths.csv");
    const double original = csv.at({"A", "B"}, "original");
    // The engine's coefficient of A (block 0) in the regression of B (block 1).
    EXPECT_EQ(original, context.estimates.deck(0).dimensions.at(0).paths.at(1 * 2 + 0));
    // Strict on both sides: an interval that had collapsed onto the estimate would fail as well.
    EXPECT_LT(csv.at({"A", "B"}, "pct_lo"), original);
    EXPECT_GT(csv.at({"A", "B"}, "pct_hi"), original);
    EXPECT_LT(csv.at({"A", "B"}, "bca_lo"), original);
    EXPECT_GT(csv.at({"A", "B"}, "bca_hi"), original);
}

}  // namespace
}  // namespace kestrova
