/*
 * Drives the deck pipeline stages Generate, Run and Extract, the combined Execute and
 * ExecuteInMemory against real files in a temporary directory, then checks what the user would
 * have been shown and what was left on disk. A test builds a model, either the small two-construct
 * one or the ECSI survey model, adjusts settings or swaps engine and deck-writer hooks in the
 * context, and calls a stage. The recording host collects dialogs, captions and help lines, while
 * the context carries deck outcomes, estimates and results from one stage to the next. The stages
 * depend on each other's files: Run reads the deck that Generate wrote, and Extract reads the
 * listing and, for resampling, the deck outcomes kept in the same context. Where the engine is
 * replaced by a counter, the count shows whether a refused or cancelled run ever got that far.
 */
#include "pipeline/pipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "../deck/model_builder.h"
#include "../common/bootstrap_draws_file.h"
#include "../common/ecsi_model.h"
#include "../common/text_lines.h"
#include "../support/temp_dir.h"
#include "../results/model_fixture.h"
#include "deck/file_naming.h"
#include "engine/plsx.h"
#include "model/run_settings.h"
#include "results/result_file_names.h"
#include "model/document.h"
#include "model/error_text.h"
#include "doubles/recording_host.h"
#include "doubles/recording_observer.h"
#include "../common/test_paths.h"

namespace kestrova {
namespace {

using testing::addBlock;
using testing::addPath;
using testing::buildModel;
using testing::fixture;
using testing::ModelShape;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

// A header line of variable names, then one line per case. The four cases give the 4 that ends the
// expected generation summary {2, 3, 3, 4}, so adding a line here changes that test.
const std::string kSmallData = "a1 a2 b1\n1 2 3\n4 5 6\n7 8 10\n2 1 2\n";

// Raw data for the small model with CASES cases.
std::string manyCases(int cases)
{
    // Case numbers start at 1, so case 8 becomes the line "8 1 2" (8, 8 % 7, 8 % 3). The second
    // and third columns repeat with different periods, which keeps the columns from being copies
    // of each other once there are more than six cases.
    std::string data = "a1 a2 b1\n";
    for (int c = 1; c <= cases; ++c)
        data += std::to_string(c) + " " + std::to_string(c % 7) + " " + std::to_string(c % 3) + "\n";
    return data;
}

// A module in PLSX's place that reads nothing, counting every run in RUNS.
engine::EngineSetup countingModule(int& runs)
{
    // Module slot 0 is where the engine finds PLSX, so filling it is enough to intercept the runs.
    // The replacement writes no listing; tests that use it can check whether and how often the
    // engine was entered, but have no results to extract. RUNS is captured by reference and must
    // outlive the module's last call.
    engine::EngineSetup setup;
    setup.modules[0] = [&runs](engine::Engine&, const engine::ModuleCall&) { ++runs; };
    return setup;
}

// The engine's own PLSX whose runs FAILS picks (by 0-based run number) are reported as
// failed after they wrote their listing, counting every run in RUNS.
engine::EngineSetup failingRuns(int& runs, std::function<bool(int)> fails)
{
    // A freshly made setup already holds the real module, which is copied out below before its
    // slot is overwritten. Without the copy the wrapper would have nothing to delegate to, since
    // the slot would then hold the wrapper itself.
    engine::EngineSetup setup;
    const engine::Module plsx = setup.modules[0];
    // The real module and the predicate are captured by value because both go out of scope when
    // this function returns. The counter is captured by reference so that the test can read the
    // total afterwards.
    setup.modules[0] = [&runs, fails, plsx](engine::Engine& e, const engine::ModuleCall& call) {
        // The real run comes first, so the listing holds complete results even for a deck that is
        // then marked as failed. The tests can thus tell a deck left out for its status from one
        // whose results are absent.
        plsx(e, call);
        if (fails(runs))
            e.cm.moduleFailed = 1;
        // The count is raised after the predicate has seen it, so run 0 is the first deck in the
        // file, which in a resampling deck is the full sample, and run n is subsample n.
        ++runs;
    };
    return setup;
}

// Common ground of the pipeline tests: a fresh directory, an empty document, a recording host and
// a default context. The document gets no model here; a test calls one of the build helpers first.
// Engine and writer hooks can be replaced in the context any time before the stage that uses them.
class PipelineTest : public ::testing::Test {
protected:
    PipelineTest()
    {
        // The graph file's name sets the names of the files the stages write: model.gph leads to
        // model.pls and model.lst. Tests of the ECSI model often change it to mobi.gph after
        // building, and then expect mobi.pls and mobi.lst.
        document.graphPath = (dir / "model.gph").string();
        context.options.workingDirectory = dir.path().string();
        // What the status array held at the last progress report, before Execute released it.
        host.onDispatch = [this] {
            // Each dispatch overwrites the copy of the one before, so what remains after a stage
            // is the state at its last report. A test that installs its own onDispatch gives up
            // this recording, and the two fields then keep their initial values.
            lastStatus = context.run.deckStatus;
            lastReported = context.run.decksReported;
        };
    }

    // The two-construct model A (a1, a2) -> B (b1) over five cases of DATA.
    void buildSmallModel(const std::string& data = kSmallData)
    {
        // The owner line, title, blocks and path are set on the document before the data file is
        // written, and the path refers to the blocks by their 0-based position, so A must be added
        // before B. Passing other DATA keeps the model and changes only the cases; it must still
        // name a1, a2 and b1 for a generation to succeed.
        document.ownerLine = "Tester";
        document.title = "Small";
        addBlock(document, "A", {"a1", "a2"});
        addBlock(document, "B", {"b1"});
        addPath(document, 0, 1);
        writeFile(dir / "data.raw", data);
        document.files.rawData = (dir / "data.raw").string();
    }

    // A resampling deck writer that writes the standard deck once for the full sample and
    // once per subsample (with its "Subsample:" line), SUBSAMPLES times, with one STOP at
    // the end. The jackknife group count becomes GROUPS.
    ResamplingDeckWriter repeatingWriter(int subsamples, int groups)
    {
        // The returned writer takes the place of the bootstrap or jackknife writer in the context.
        // It gives a test full control over how many decks the file holds, independently of what
        // the settings or the group count would lead the run to expect.
        return [subsamples, groups](Document& d, RunSettings& settings, RunState& run,
                                    std::string_view path, ErrorText& errors,
                                    const DeckProgress&, const Project* project) {
            std::string all;
            // Counts from 0 up to and including SUBSAMPLES, because deck 0 is the full sample.
            // With SUBSAMPLES = 5 the file ends up with six decks.
            for (int i = 0; i <= subsamples; ++i) {
                run.subsample = i;
                // The standard writer puts its output in PATH on each pass and so replaces the
                // previous deck. That is why the text is read back and gathered in ALL before the
                // next pass, and why the whole is written out again at the end.
                const int status = generateDeck(d, settings, run, path, errors, {}, project);
                if (status != kOk)
                    return status;
                std::string deck = readFile(std::filesystem::path(path));
                // Cuts from the last STOP to the end of the text, since a STOP between decks would
                // end the input early. The search runs from the back so that the same letters in a
                // title or comment card do no harm. A deck without the word would make erase
                // throw.
                deck.erase(deck.rfind("STOP"));
                all += deck;
            }
            // Leaves the run state at the full sample again, as it was before the loop, so that
            // later stages do not take the last subsample number as current.
            run.subsample = 0;
            writeFile(std::filesystem::path(path), all + "STOP\r\n");
            // The number of decks the run expects of a jackknife follows from this group count,
            // not from the decks in the file. A test can therefore make the two disagree: five
            // subsamples with GROUPS = 10 give six decks where eleven are expected.
            run.jackknifeGroups = groups;
            return kOk;
        };
    }

    std::vector<std::string> captions() const { return host.captions; }
    std::vector<std::string> boxTexts() const
    {
        // Caption and text are joined by a bar so that one string comparison covers both, and
        // comparing whole vectors also catches extra boxes and a wrong order. The icon is not part
        // of the string; tests that care about severity check it separately.
        std::vector<std::string> texts;
        for (const RecordedBox& box : host.boxes)
            texts.push_back(box.caption + "|" + box.text);
        return texts;
    }
    // The texts of the errors dialogs and message boxes shown so far, for a failure's report.
    std::string shownMessages() const
    {
        // Deck errors and message boxes are recorded in separate lists, so both are gathered here.
        // Their order in the result is by kind, not by the time they were shown.
        std::string shown;
        for (const std::string& text : host.deckErrors)
            shown += text + "\n";
        for (const std::string& box : boxTexts())
            shown += box + "\n";
        return shown;
    }

    // Declared first and therefore destroyed last, so the directory outlives the document, host
    // and context that refer to paths in it.
    TempDir dir;
    Document document;
    RecordingHost host;
    PipelineContext context;
    // One entry per deck in file order, the full sample at index 0. In the expectations below 5
    // stands for a deck that ran clean and 6 for one that was reported as failed.
    std::vector<std::int32_t> lastStatus;
    std::int32_t lastReported = 0;
};

// --- The ECSI model end to end, through the real engine ----------------------------------

// The ECSI model of tests/data/ecsi over mobi.raw.
void buildEcsi(Document& document)
{
    // A failed ASSERT returns from this helper only, not from the calling test. The test would go
    // on with an incomplete model, so the first message in the log is the one to look at.
    ASSERT_TRUE(buildEcsiModel(document, kestrova::testing::testData("ecsi")));
}

// The numbers of a listing section: the rows after the dash line under its heading up to its
// closing line of "=", each row's fields after its label; dash lines and block heads
// ("outward", "inward") are passed over.
std::vector<std::vector<double>> sectionNumbers(const std::string& listing, const std::string& title)
{
    // Works as a small state machine over the lines: first look for the heading, then for the dash
    // line that ends the column titles, then collect rows until the closing line. A heading that
    // is absent, or one with no dash line after it, gives an empty result, which is why callers
    // check the size before they index.
    std::istringstream in(listing);
    std::vector<std::vector<double>> rows;
    bool inside = false;
    bool seen = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!seen) {
            // The heading has to start the line, and its leading 0 belongs to the listing's text.
            // The heading line itself is consumed here, so only later lines can open the section.
            // Once found, the search does not restart, so the first matching section is the one
            // returned.
            seen = line.rfind(title, 0) == 0;
            continue;
        }
        if (!inside) {
            inside = line.rfind(" ---", 0) == 0;
            continue;
        }
        if (line.rfind(" ===", 0) == 0)
            break;
        if (line.rfind(" ---", 0) == 0 || line.find("outward") != std::string::npos ||
            line.find("inward") != std::string::npos)
            continue;
        // The first nine columns hold the row's label, which may itself contain blanks or digits
        // and must not be parsed. Taking the smaller of the line length and 9 keeps substr from
        // throwing on a short line; such a line then yields no fields and adds no row.
        std::istringstream fields(line.substr(std::min<std::size_t>(line.size(), 9)));
        std::vector<double> numbers;
        for (std::string field; fields >> field;)
            numbers.push_back(std::stod(field));
        if (!numbers.empty())
            rows.push_back(numbers);
    }
    return rows;
}

// Follows the estimates from the engine's printed listing to the value slots of the drawn model.
// The listing is parsed independently of the extraction code and serves as the reference.
TEST_F(PipelineTest, EcsiStandardRunShowsTheEnginesEstimatesInTheValueSlots)
{
    buildEcsi(document);
    document.graphPath = (dir / "mobi.gph").string();

    ASSERT_EQ(Execute(document, RunKind::Standard, host, context), kOk) << shownMessages();

    const std::string listing = readFile(dir / "mobi.lst");
    ASSERT_TRUE(std::filesystem::exists(dir / "mobi.pls"));
    EXPECT_TRUE(host.boxes.empty()) << host.boxes.front().text;
    // The first number is the constructs and the last the cases: 7 constructs over the 250 cases
    // of mobi.raw. Comparing the whole vector also proves that the summary was shown exactly once.
    EXPECT_EQ(host.deckResults, (std::vector<DeckGenerationSummary>{{7, 24, 24, 250}}));
    EXPECT_EQ(captions(), std::vector<std::string>{"Kestrova - mobi.gph (1)"});
    EXPECT_EQ(host.helpLines.front(), "Generating a PLS File...");
    EXPECT_EQ(host.helpLines.back(), "No error - processing clean  , (1)");
    // The per-deck status array belongs to the run in progress and must be released by the time
    // Execute returns.
    EXPECT_TRUE(context.run.deckStatus.empty());

    // Paths: row r (the target) column c (the source), 7 constructs in one block.
    const auto paths = sectionNumbers(listing, "0B  .. Path coefficients");
    // Stops the test before the nested loops below index the matrix by target and source.
    ASSERT_EQ(paths.size(), 7u);
    int links = 0;
    for (int source = 0; source < 7; ++source) {
        for (const ConstructLink& link : document.constructAt(source)->links) {
            // The comparison is exact on purpose: the slot has to hold the number as the listing
            // prints it, so a tolerance would hide a value taken from the wrong row or column. The
            // matrix is indexed by target first, the reverse of how links are stored, which is
            // under their source.
            EXPECT_EQ(link.pathCoefficient,
                      paths[static_cast<std::size_t>(link.target)][static_cast<std::size_t>(source)])
                << source << " -> " << link.target;
            EXPECT_TRUE(valueShown(link.valueFlag));
            ++links;
        }
    }
    // Guards against loops that pass because they had nothing to check; a model built without its
    // links would otherwise satisfy the comparisons above.
    EXPECT_EQ(links, 12);

    const auto inner = sectionNumbers(listing, "0Inner Model");
    ASSERT_GE(inner.size(), 7u);
    for (int c = 0; c < 7; ++c) {
        const Construct& construct = *document.constructAt(c);
        // The third field of an inner model row is the R-squared. The value is compared for each
        // construct, but it may be shown only where a link arrives, so construct 0 has a value in
        // its slot with the display flag off.
        EXPECT_EQ(construct.values[kConstructRSquared], inner[static_cast<std::size_t>(c)][2]);
        // Image is the one construct no link reaches.
        EXPECT_EQ(valueShown(construct.valueFlags[kConstructRSquared]), c != 0) << c;
    }

    const auto outer = sectionNumbers(listing, "0Outer Model");
    // One running row across the constructs: the outer model section lists the indicators in
    // document order, with the block heads already dropped by the parser. The final check that it
    // reached 24 proves that no indicator was skipped.
    std::size_t row = 0;
    for (const Construct& construct : document.constructs()) {
        for (const Indicator& indicator : construct.indicators) {
            ASSERT_LT(row, outer.size());
            EXPECT_EQ(indicator.values[kIndicatorWeight], outer[row][0]) << row;
            EXPECT_EQ(indicator.values[kIndicatorLoading], outer[row][1]) << row;
            EXPECT_TRUE(valueShown(indicator.valueFlags[kIndicatorWeight]));
            ++row;
        }
    }
    EXPECT_EQ(row, 24u);
}

// --- Generate -----------------------------------------------------------------------------

TEST_F(PipelineTest, GoodGenerationShowsItsNumbersUnlessStatusDialogsAreOff)
{
    // The same document is generated twice, first with status dialogs on and then off. The
    // recorder is not cleared in between, so a count that stays at 1 shows that the second
    // generation succeeded silently.
    buildSmallModel();
    ASSERT_EQ(Generate(document, RunKind::Standard, host, context), kOk);
    EXPECT_EQ(host.deckResults, (std::vector<DeckGenerationSummary>{{2, 3, 3, 4}}));
    EXPECT_EQ(host.helpLines.front(), "Generating a PLS File...");
    EXPECT_TRUE(std::filesystem::exists(dir / "model.pls"));

    context.options.showStatusDialogs = false;
    ASSERT_EQ(Generate(document, RunKind::Standard, host, context), kOk);
    EXPECT_EQ(host.deckResults.size(), 1u);
    EXPECT_TRUE(host.boxes.empty());
}

TEST_F(PipelineTest, GenerationErrorsAreShownInTheirDialogAndForgotten)
{
    // The small model by itself generates well; the added construct without indicators is the
    // single reason for the failure.
    buildSmallModel();
    document.addConstruct()->label = "Empty";
    EXPECT_EQ(Generate(document, RunKind::Standard, host, context), kFailed);
    // The label is shown padded to eight characters, so the five letters of Empty are followed by
    // three blanks inside the angle brackets.
    EXPECT_EQ(host.deckErrors,
              std::vector<std::string>{"Construct <Empty   > has no assigned Indicators.\r\n"});
    EXPECT_TRUE(host.boxes.empty());
    // A second generation tells its own errors only.
    EXPECT_EQ(Generate(document, RunKind::Standard, host, context), kFailed);
    // Two entries with one message each. If the error text were carried over from the first
    // generation, the second entry would hold the message twice.
    EXPECT_EQ(host.deckErrors,
              std::vector<std::string>(2, "Construct <Empty   > has no assigned Indicators.\r\n"));
}

// The ECSI model over mobi.raw with the first value of IMAG1 replaced by VALUE, in DIR.
void buildEcsiWithValue(Document& document, const std::filesystem::path& dir,
                        const std::string& value)
{
    // The model description is copied next to the changed data because the model builder looks for
    // both in one directory. copy_file throws when the target exists, so DIR has to be a fresh
    // directory for each call.
    std::filesystem::copy_file(kestrova::testing::testData("ecsi/model.txt"), dir / "model.txt");
    std::istringstream in(readFile(kestrova::testing::testData("ecsi/mobi.raw")));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // lines[0] is the header with the variable names, so lines[1] is case 1. Splitting it on white
    // space lets one value be replaced by text of another length without regard to columns.
    std::istringstream first(lines[1]);
    std::vector<std::string> values;
    for (std::string v; first >> v;)
        values.push_back(v);
    // The position is counted from 0, so this is the eleventh value on the line. The value goes in
    // as text, which lets tests supply numbers that a double would not print back in the same
    // form.
    values[10] = value;  // IMAG1
    std::string changed;
    for (const std::string& v : values)
        changed += v + " ";
    lines[1] = changed;
    std::string raw;
    for (const std::string& line : lines)
        raw += line + "\n";
    writeFile(dir / "mobi.raw", raw);
    ASSERT_TRUE(buildEcsiModel(document, dir));
}

std::vector<double> pathCoefficients(const Document& document)
{
    // Lists the coefficients by source construct and then by link. Two documents built from the
    // same model description give the same order, so their vectors can be compared directly.
    std::vector<double> paths;
    for (const Construct& c : document.constructs())
        for (const ConstructLink& link : c.links)
            paths.push_back(link.pathCoefficient);
    return paths;
}

// A value too wide for the chosen field must widen the whole data format instead of being cut or
// rounded, and the estimates must not depend on how wide the fields are. The second half proves
// this by running the same data with fields that were wide enough from the start.
TEST_F(PipelineTest, RawValueWiderThanTheFieldWidensTheDeckAndKeepsTheEstimates)
{
    buildEcsiWithValue(document, dir.path(), "123456789012");
    document.graphPath = (dir / "mobi.gph").string();
    ASSERT_EQ(Execute(document, RunKind::Standard, host, context), kOk) << shownMessages();
    const std::string deck = readFile(dir / "mobi.pls");
    // The twelve digits, the decimal point and two decimals need 15 columns. The format applies to
    // all 24 indicators, so one wide value in one case widens every data field of the deck.
    EXPECT_NE(deck.find(" 0 0    (2A4,24F15.2)"), std::string::npos);
    EXPECT_NE(deck.find("   123456789012.00"), std::string::npos);
    ASSERT_EQ(host.deckResults.size(), 1u);
    EXPECT_EQ(host.deckResults[0].widenedFieldWidth, 15);
    EXPECT_NE(deckGenerationSummaryText(host.deckResults[0]).find("Data Field Width: 15"),
              std::string::npos);
    // Taken from the first document before the context is reused for the second. The coefficients
    // live in the document, so the later run cannot overwrite them.
    const std::vector<double> narrow = pathCoefficients(document);

    Document wide;
    TempDir other;
    buildEcsiWithValue(wide, other.path(), "123456789012");
    wide.graphPath = (other.path() / "mobi.gph").string();
    // With 40 columns nothing needs widening, so the summary reports a widened width of 0, meaning
    // the configured width was kept.
    wide.settings.outputFieldWidth = 40;
    // The context is shared by both runs, so its directory has to follow the second document;
    // otherwise that run's files would not all land where the test reads them.
    context.options.workingDirectory = other.path().string();
    ASSERT_EQ(Execute(wide, RunKind::Standard, host, context), kOk);
    EXPECT_EQ(host.deckResults.back().widenedFieldWidth, 0);
    EXPECT_EQ(pathCoefficients(wide), narrow);
    EXPECT_EQ(readFile(other.path() / "mobi.pls").find("F15.2"), std::string::npos);
}

// The ECSI model over mobi.raw with every value of raw column COLUMN divided by DIVISOR, in
// DIR.
void buildEcsiWithColumnDivided(Document& document, const std::filesystem::path& dir,
                                std::size_t column, double divisor)
{
    // Needs an empty directory for the same reason as the helper that replaces one value: the
    // model file is copied in without overwriting.
    std::filesystem::copy_file(kestrova::testing::testData("ecsi/model.txt"), dir / "model.txt");
    std::istringstream in(readFile(kestrova::testing::testData("ecsi/mobi.raw")));
    std::string raw;
    std::string line;
    // The header is passed through unchanged before the loop. Its fields are names, and trying to
    // scale one of them would make stod throw.
    std::getline(in, line);
    raw += line + "\n";
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::size_t c = 0;
        for (std::string v; fields >> v; ++c) {
            if (c == column) {
                std::ostringstream scaled;
                // Default stream formatting keeps at most six significant digits, so 7 / 1000 is
                // written as 0.007 and not as the long expansion of the nearest double. That
                // matters to the caller, because the number of decimals written decides how far
                // the deck's format is widened.
                scaled << std::stod(v) / divisor;
                v = scaled.str();
            }
            // The separator goes before every field but the first, so the line has no leading
            // blank. Fields in other columns are copied as text and keep their original spelling.
            raw += (c == 0 ? "" : " ") + v;
        }
        raw += "\n";
    }
    writeFile(dir / "mobi.raw", raw);
    ASSERT_TRUE(buildEcsiModel(document, dir));
}

TEST_F(PipelineTest, AChangeOfUnitOfAnIndicatorChangesNoEstimate)
{
    // IMAG1 (raw column 10) in thousandths: 0.007 instead of 7. The deck carries the three
    // decimals, so the standardised estimates stay those of the data in whole numbers
    // (within 1e-9: the scaled values differ from the whole ones in the last bit).
    buildEcsiModel(document, kestrova::testing::testData("ecsi"));
    ASSERT_EQ(Execute(document, RunKind::Standard, host, context), kOk) << shownMessages();
    ASSERT_EQ(host.deckResults.size(), 1u);
    EXPECT_EQ(host.deckResults[0].widenedDecimals, 0);
    // A copy, not a reference: the next Execute stores its estimates in the same context. With a
    // reference the comparison below could end up setting the second run against itself.
    const engine::DimensionEstimates whole = context.estimates.deck(0).dimensions.at(0);

    Document thousandths;
    TempDir other;
    buildEcsiWithColumnDivided(thousandths, other.path(), 10, 1000.0);
    thousandths.graphPath = (other.path() / "mobi.gph").string();
    context.options.workingDirectory = other.path().string();
    ASSERT_EQ(Execute(thousandths, RunKind::Standard, host, context), kOk)
        << shownMessages();
    // Only the number of decimals grows here. 0.007 with three decimals still fits in 12 columns,
    // so the width in the format stays at 12.
    EXPECT_NE(readFile(other.path() / "mobi.pls").find(" 0 0    (2A4,24F12.3)"), std::string::npos);
    ASSERT_EQ(host.deckResults.size(), 2u);
    EXPECT_EQ(host.deckResults[1].widenedDecimals, 3);
    EXPECT_NE(deckGenerationSummaryText(host.deckResults[1])
                  .find("Data Decimals: 3 (widened from the Output Value Decimal Places to hold "
                        "every raw value)"),
              std::string::npos);
    const engine::DimensionEstimates& scaled = context.estimates.deck(0).dimensions.at(0);
    // The loop below indexes both runs with one counter, so a difference in length must stop the
    // test first.
    ASSERT_EQ(scaled.standardisedLoadings.size(), whole.standardisedLoadings.size());
    for (std::size_t i = 0; i < whole.standardisedLoadings.size(); ++i) {
        EXPECT_NEAR(scaled.standardisedLoadings[i], whole.standardisedLoadings[i], 1e-9) << i;
        EXPECT_NEAR(scaled.standardisedWeights[i], whole.standardisedWeights[i], 1e-9) << i;
    }
    for (std::size_t i = 0; i < whole.paths.size(); ++i)
        EXPECT_NEAR(scaled.paths[i], whole.paths[i], 1e-9) << i;
    EXPECT_TRUE(host.boxes.empty());
}

// The complement of the widening tests: some values cannot be held exactly even with the largest
// number of decimals. Generation still succeeds, but the loss has to be told.
TEST_F(PipelineTest, ValuesADeckRoundsAreToldOfInAWarning)
{
    // Twenty-nine zeros and a 5 make 5e-30, which needs 30 decimals. With the limit of 24 it is
    // written as zero, and the message names both the original value and the digits that reach the
    // deck.
    buildEcsiWithValue(document, dir.path(), "0." + std::string(29, '0') + "5");
    document.graphPath = (dir / "mobi.gph").string();
    // Turning status dialogs off suppresses the summary of a good generation but not this warning.
    // An empty deckResults together with exactly one box shows the difference.
    context.options.showStatusDialogs = false;
    ASSERT_EQ(Generate(document, RunKind::Standard, host, context), kOk) << shownMessages();
    EXPECT_TRUE(host.deckResults.empty());
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].icon, Icon::Exclamation);
    EXPECT_EQ(boxTexts()[0],
              "PLS Deck Generation Results|Case 1 of the raw data file holds a value of variable "
              "<IMAG1>, 5e-30, that a deck cannot hold exactly: it is written with 24 decimals "
              "as 0." + std::string(24, '0') + ".\r\n");
}

TEST_F(PipelineTest, RawValueNoFieldCanHoldIsRefusedNamingCaseVariableAndWidth)
{
    // A 1 with eighty zeros has 81 digits. With the point and the 24 decimals set below it needs
    // 81 + 1 + 24 = 106 columns, which exceeds the limit of 100, so the deck is refused instead of
    // widened.
    buildEcsiWithValue(document, dir.path(), "1" + std::string(80, '0'));
    document.settings.decimalPrecision = 24;
    document.settings.outputFieldWidth = 30;
    EXPECT_EQ(Generate(document, RunKind::Standard, host, context), kFailed);
    EXPECT_EQ(host.deckErrors,
              std::vector<std::string>{"Case 1 of the raw data file holds a value of variable "
                                       "<IMAG1> that needs a data field of 106 columns; at most "
                                       "100 can be written.\r\n"});
}

// One malformed raw data file with the status that Generate returns for it and the text of the box
// it shows. WHAT only names the case in the test output.
struct RawDataCase {
    const char* what;
    std::string data;
    // Negative values are fixed codes for faults of the file as a whole. A positive value is the
    // 1-based number of the case that holds non-numeric data, so 2 in the last case below points
    // at the line "4 x 6".
    int status;
    const char* text;
};

class GenerateRawData : public PipelineTest, public ::testing::WithParamInterface<RawDataCase> {};

// Faults in the raw data are told in a message box, unlike faults in the model, which go to the
// deck errors dialog. Comparing the complete list of boxes makes sure the message appears once.
TEST_P(GenerateRawData, ShowsTheRawDataMessage)
{
    buildSmallModel(GetParam().data);
    EXPECT_EQ(Generate(document, RunKind::Standard, host, context), GetParam().status);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{std::string("PLS Generation Error|") + GetParam().text});
    EXPECT_TRUE(host.deckResults.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Codes, GenerateRawData,
    ::testing::Values(
        RawDataCase{"incomplete", "a1 a2 b1\n1 2 3\n4 5\n", -1,
                    "End of file reached before last case was complete."},
        RawDataCase{"no names", "", -2, "The raw data file contained no variable names."},
        RawDataCase{"duplicate", "a1 a2 a1 b1\n1 2 3 4\n", -4,
                    "There are at least 2 variables with the same name in the raw data file."},
        RawDataCase{"not a number", "a1 a2 b1\n1 2 3\n4 x 6\n", 2,
                    "The data deck could not be generated. The raw data file contined non-numeric "
                    "data in case 2."}),
    [](const auto& info) {
        // Google Test accepts only letters, digits and underscores in parameter names, so the
        // blanks of a description such as "no names" are replaced.
        std::string name = info.param.what;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// A status returned by a deck writer, with the box that each layer is expected to add. Keeping the
// two texts apart documents which layer speaks: Generate for the failures, Execute for the
// cancellation.
struct WriterCase {
    int status;
    const char* generateBox;  // caption|text shown by Generate, "" for none
    const char* executeBox;   // caption|text Execute adds, "" for none
};

class WriterOutcome : public PipelineTest, public ::testing::WithParamInterface<WriterCase> {};

// The writer is replaced by a stub that returns the status and writes nothing, which makes
// outcomes such as an I/O error reproducible. The counting engine then proves that Execute stops
// after generation whatever the code was.
TEST_P(WriterOutcome, EachFailureIsShownOnceAndNothingRuns)
{
    buildSmallModel();
    int runs = 0;
    context.engine = countingModule(runs);
    const int status = GetParam().status;
    context.jackknifeDeckWriter = [status](Document&, RunSettings&, RunState&, std::string_view,
                                           ErrorText&, const DeckProgress&, const Project*) {
        return status;
    };
    EXPECT_EQ(Execute(document, RunKind::Jackknife, host, context), status);
    // Built in the order in which the layers report, Generate first. Empty texts are skipped, so a
    // case with one message expects exactly one box and a doubled report fails.
    std::vector<std::string> expected;
    for (const char* box : {GetParam().generateBox, GetParam().executeBox})
        if (*box != '\0')
            expected.emplace_back(box);
    EXPECT_EQ(boxTexts(), expected);
    // A failure is shown as an error, a cancelled run as a warning: the headless exit status
    // follows the severity, not the caption.
    for (const RecordedBox& box : host.boxes)
        EXPECT_EQ(box.icon, status == -12 ? Icon::Exclamation : Icon::Error) << box.text;
    EXPECT_EQ(runs, 0);
}

// The status is negated for the name because a minus sign is not allowed there, so -12 becomes
// code12. That case is the only one where Generate stays silent and Execute speaks.
INSTANTIATE_TEST_SUITE_P(
    Codes, WriterOutcome,
    ::testing::Values(
        WriterCase{-6,
                   "PLS Generation Error|An I/O errror occured while generating the data file. It "
                   "may be incomplete.",
                   ""},
        WriterCase{-5,
                   "PLS Generation Error|An I/O or memory error occured while generating the deck "
                   "file. It may be incomplete.",
                   ""},
        WriterCase{-31999, "PLS Generation Error|The deck generation failed.", ""},
        WriterCase{-12, "", "PLS Generation|PLS Deck generation canceled by user."}),
    [](const auto& info) { return "code" + std::to_string(-info.param.status); });

// Cancelling through the run state is silent, unlike a writer that returns -12: Execute returns
// kCancelled and shows no box, no errors and no summary.
TEST_F(PipelineTest, CancelDuringJackknifeGenerationShowsNothingAndRunsNoEngine)
{
    buildSmallModel(manyCases(30));
    int runs = 0;
    context.engine = countingModule(runs);
    // Cancel is pressed while the second subsample deck is written.
    host.onDispatch = [this] {
        // The progress line is written before the host is asked to dispatch, so the last help line
        // tells which subsample is in hand. The prefix test includes the colon, so subsamples 20
        // to 29 do not match.
        if (host.helpLines.back().rfind("Jackknife subsample 2:", 0) == 0)
            context.run.cancel = true;
    };
    EXPECT_EQ(Execute(document, RunKind::Jackknife, host, context), kCancelled);
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_TRUE(host.deckErrors.empty());
    EXPECT_TRUE(host.deckResults.empty());
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "JACK.lst"));
    // The partial deck stays on disk. The subsample in progress when the flag was set is still
    // finished, and the flag is honoured before the next one starts, so the file mentions
    // subsample 2 but not 3.
    const std::string deck = readFile(dir / "JACK.pls");
    EXPECT_NE(deck.find("Subsample: 2\r\n"), std::string::npos);
    EXPECT_EQ(deck.find("Subsample: 3\r\n"), std::string::npos);
}

// --- Run ----------------------------------------------------------------------------------

TEST_F(PipelineTest, DeckWhoseDCardsAddUpToZeroIsRefusedBeforeTheEngine)
{
    buildSmallModel();
    int runs = 0;
    context.engine = countingModule(runs);
    // A hand-written deck with the usual opening cards, whose D card holds only zeros. Writing it
    // directly bypasses Generate, which is the only way here to hand Run a deck in this condition.
    writeFile(dir / "model.pls",
              "COMM\r\nx\r\nCEND\r\nPLSX   (A)\r\ntitle (B)\r\n       2\r\n       3\r\n0\r\n"
              "   12255   1 100   5   1   0   0  (C)\r\n   0   0  (D)\r\nSTOP\r\n");
    // The qualification is needed: inside a test fixture the plain name Run finds the private
    // member testing::Test::Run first, and the call would not compile.
    EXPECT_EQ(kestrova::Run(document, RunKind::Standard, host, context), kDeckInvalid);
    EXPECT_EQ(boxTexts(),
              std::vector<std::string>{"PLS Execution Error|The deck file is not valid. Cannot process."});
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "model.lst"));
}

// Decks that differ in how the block sizes are laid out, together with the card style that the
// engine's module must be told.
struct CardStyleCase {
    const char* what;
    RunKind kind;
    const char* cards;  // after the title card
    int cardStyle;      // as the engine's module sees it
};

class CardStyle : public PipelineTest, public ::testing::WithParamInterface<CardStyleCase> {};

TEST_P(CardStyle, CompactBlockCardSelectsTheSingleCardLayoutExceptForBootstrap)
{
    buildSmallModel();
    // Starts at a value that is neither of the two styles, so a run in which the module was never
    // called cannot pass.
    int style = -1;
    context.engine.modules[0] = [&style](engine::Engine&, const engine::ModuleCall& call) {
        style = call.cardStyle;
    };
    // The deck's name depends on the kind of run: the bootstrap reads BOOT.pls, while the standard
    // run uses the graph file's name. The file has to exist under the right name before Run is
    // called.
    const std::filesystem::path deck =
        GetParam().kind == RunKind::Bootstrap ? dir / "BOOT.pls" : dir / "model.pls";
    writeFile(deck, std::string("COMM\r\nx\r\nCEND\r\nPLSX   (A)\r\ntitle (B)\r\n") +
                        GetParam().cards + "STOP\r\n");
    document.settings.bootstrapDecks = 1;
    ASSERT_EQ(kestrova::Run(document, GetParam().kind, host, context), kOk);
    EXPECT_EQ(style, GetParam().cardStyle);
}

// The compact form puts the block counts on one card, the separate form gives each count a card of
// its own. In both the D card adds up to more than zero, so the decks pass the validity check and
// reach the module.
const char* const kCompactCards = "   2   3   1 2255\r\n   0\r\n   1  (D)\r\n";
const char* const kSeparateCards = "       2\r\n       3\r\n0\r\nC\r\n   2   1  (D)\r\n";

// The third case uses the same cards as the first and differs only in the kind of run. It shows
// that the style comes from the kind as well as from the text: a bootstrap gets style 1 even for
// compact cards.
INSTANTIATE_TEST_SUITE_P(
    Decks, CardStyle,
    ::testing::Values(CardStyleCase{"standard_compact", RunKind::Standard, kCompactCards, 0},
                      CardStyleCase{"standard_separate", RunKind::Standard, kSeparateCards, 1},
                      CardStyleCase{"bootstrap_compact", RunKind::Bootstrap, kCompactCards, 1}),
    [](const auto& info) { return std::string(info.param.what); });

// Run is called without a Generate before it, so no deck exists yet. The message gives the full
// path, which is how the user learns which name the graph file led to.
TEST_F(PipelineTest, MissingDeckIsNamedInTheMessage)
{
    buildSmallModel();
    EXPECT_EQ(kestrova::Run(document, RunKind::Standard, host, context), kFailed);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{
                              "Kestrova Execution Error:|The deck file <" + (dir / "model.pls").string() +
                              "> could not be opened. Please check the file name and try again."});
}

TEST_F(PipelineTest, RunHidesTheValuesAndReleasesTheStatusArray)
{
    buildSmallModel();
    int runs = 0;
    context.engine = countingModule(runs);
    ASSERT_EQ(Generate(document, RunKind::Standard, host, context), kOk);
    // Sets up a state in which values are visible and a second dimension is selected. Without it
    // the checks for a hidden value and a dimension of 0 would hold trivially.
    document.settings.dimensionShown = 2;
    document.setDisplayBits(ValueClass::All, true);
    ASSERT_EQ(kestrova::Run(document, RunKind::Standard, host, context), kOk);
    EXPECT_EQ(runs, 1);
    // One deck, one entry. It is read from the copy made during the run, because the array in the
    // context is already empty by now.
    EXPECT_EQ(lastStatus, std::vector<std::int32_t>{5});
    EXPECT_TRUE(context.run.deckStatus.empty());
    EXPECT_EQ(document.settings.dimensionShown, 0);
    EXPECT_EQ(document.constructAt(0)->links.elementAt(0)->valueFlag & kValueDisplayed, 0);
    // The counter covers subsample decks only, so a standard run leaves it at 0 even though its
    // single deck ran clean.
    EXPECT_EQ(context.run.goodDecks, 0);
}

TEST_F(PipelineTest, ListingThatCannotBeWrittenStopsExecuteWithOneMessage)
{
    buildSmallModel();
    int runs = 0;
    context.engine = countingModule(runs);
    // A directory under the listing's name makes it impossible to open a file there, on any
    // platform and without changing permissions.
    std::filesystem::create_directory(dir / "model.lst");
    EXPECT_EQ(Execute(document, RunKind::Standard, host, context), kFailed);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{
                              "PLS Generation Error|The PLS processing failed due to unknown reason.\r\n"});
    // The caption is set when results have been extracted, so an empty list shows that Execute did
    // not go on to that stage.
    EXPECT_TRUE(captions().empty());
}

// A jackknife deck of 10 subsamples whose fourth subsample fails.
TEST_F(PipelineTest, JackknifeStatusArrayRecordsEveryDeckInFileOrder)
{
    int runs = 0;
    // Run 0 is the full sample, so run 4 is the fourth subsample and its outcome lands at index 4
    // of the status array.
    context.engine = failingRuns(runs, [](int run) { return run == 4; });
    buildSmallModel(manyCases(10));
    // Leaving out one case at a time turns the ten cases into ten groups. With the full sample
    // that makes eleven decks, and one failure among the ten subsamples leaves nine good ones.
    document.settings.jackknifeNumber = 1;
    EXPECT_EQ(Execute(document, RunKind::Jackknife, host, context), kOk);
    EXPECT_EQ(context.run.jackknifeGroups, 10);
    EXPECT_EQ(lastStatus, (std::vector<std::int32_t>{5, 5, 5, 5, 6, 5, 5, 5, 5, 5, 5}));
    EXPECT_EQ(lastReported, 11);
    EXPECT_EQ(context.run.goodDecks, 9);
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_EQ(captions(), std::vector<std::string>{"Kestrova - model.gph (1)"});
    EXPECT_TRUE(context.run.deckStatus.empty());
}

// Each run context keeps its own run: a separate Extract reads a resampling listing with the
// deck outcomes its own Run kept, and another context on the same document has none to use.
TEST_F(PipelineTest, RunContextsOnOneDocumentDoNotShareTheirRunState)
{
    int runs = 0;
    context.engine = failingRuns(runs, [](int run) { return run == 4; });
    buildSmallModel(manyCases(10));
    document.settings.jackknifeNumber = 1;
    // The stages are called one by one instead of through Execute, because the point is what the
    // context remembers between them.
    ASSERT_EQ(Generate(document, RunKind::Jackknife, host, context), kOk);
    ASSERT_EQ(kestrova::Run(document, RunKind::Jackknife, host, context), kOk);
    const std::vector<std::int32_t> kept{5, 5, 5, 5, 6, 5, 5, 5, 5, 5, 5};
    // The working array is released when Run ends; this second copy is what lets a later Extract
    // know which decks to leave out.
    EXPECT_EQ(context.run.keptDeckStatus, kept);

    PipelineContext other;
    // Taking over the options points the new context at the same directory and so at the same
    // listing. The only thing it lacks is the run state.
    other.options = context.options;
    // Without kept outcomes the number of good decks is 0, which is below the minimum of three, so
    // extraction is refused although the listing on disk is complete.
    EXPECT_EQ(Extract(document, RunKind::Jackknife, false, host, other), kFailed);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{
                              "PLS Generation Error|PLS processing generated 0 good decks.\r\n"
                              "Results are not extracted for less than 3 decks."});
    EXPECT_TRUE(other.run.keptDeckStatus.empty());
    EXPECT_EQ(context.run.keptDeckStatus, kept);

    // Removes the refusal just checked, so the next emptiness check speaks only for the extraction
    // in the original context.
    host.boxes.clear();
    EXPECT_EQ(Extract(document, RunKind::Jackknife, false, host, context), kOk);
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_EQ(context.results.goodSubsamples, 9u);
}

// Start values of the settings that a generation may move on, and whether a change is expected
// from them.
struct MovedOnCase {
    const char* what;
    RunKind kind;
    std::int32_t jackknifeNumber;
    bool freezeSeed;
    bool changes;  // the generation moves a setting on
};

// Parameterised over both resampling kinds, because each moves a different setting: the jackknife
// its number and the bootstrap its seed.
class SettingsMovedOnByAGeneration : public PipelineTest,
                                     public ::testing::WithParamInterface<MovedOnCase> {};

// A resampling generation writes its decks with its own settings; the document hears only of
// what the generation moves on (the seed, a jackknife number of 0), as a change outside the
// undo history.
TEST_P(SettingsMovedOnByAGeneration, ReachTheDocumentOutsideTheUndoHistory)
{
    const MovedOnCase& c = GetParam();
    buildSmallModel(manyCases(10));
    document.settings.bootstrapDecks = 5;
    // A first generation reads the raw data header into the name table.
    ASSERT_EQ(Generate(document, c.kind, host, context), kOk) << shownMessages();
    document.settings.jackknifeNumber = c.jackknifeNumber;
    document.settings.randomSeed = 1234;
    document.settings.freezeRandomSeed = c.freezeSeed ? 1 : 0;
    // Puts the document in an unmodified state with nothing to undo, after the test's own edits.
    // Whatever is seen afterwards must come from the second generation.
    document.resetHistory();
    const RunSettings before = document.settings;
    RecordingObserver observer;
    // Attached only after the setup, so the observer hears nothing of it. It is a local while the
    // document belongs to the fixture, so it has to be removed again before it goes out of scope.
    document.addObserver(observer);
    ASSERT_EQ(Generate(document, c.kind, host, context), kOk) << shownMessages();
    document.removeObserver(observer);

    EXPECT_EQ(document.modified(), c.changes);
    EXPECT_FALSE(document.canUndo());
    // Nothing moved on means no notification at all, not a notification with equal values, and the
    // complete settings must compare equal to the copy taken before.
    if (!c.changes) {
        EXPECT_TRUE(observer.changes.empty());
        EXPECT_EQ(document.settings, before);
        return;
    }
    const std::vector<DocumentChange> settingsChange{{ChangeKind::Settings, {}}};
    EXPECT_EQ(observer.changes, settingsChange);
    // Starts from the old settings and applies just the permitted differences, so an unexpected
    // change in any other setting fails the comparison. The new seed cannot be predicted and is
    // copied from the document; the next check then decides whether it should have moved.
    RunSettings expected = before;
    expected.jackknifeNumber = 1;
    expected.randomSeed = document.settings.randomSeed;
    EXPECT_EQ(document.settings, expected);
    EXPECT_EQ(document.settings.randomSeed != 1234u, c.kind == RunKind::Bootstrap);
}

// A jackknife number of 2 is used as it stands, while 0 is replaced by 1 and so counts as a
// change. A frozen seed leaves the bootstrap without anything to move on.
INSTANTIATE_TEST_SUITE_P(
    Generations, SettingsMovedOnByAGeneration,
    ::testing::Values(MovedOnCase{"jackknife", RunKind::Jackknife, 2, false, false},
                      MovedOnCase{"jackknife_number_zero", RunKind::Jackknife, 0, false, true},
                      MovedOnCase{"bootstrap_frozen_seed", RunKind::Bootstrap, 1, true, false},
                      MovedOnCase{"bootstrap_free_seed", RunKind::Bootstrap, 1, false, true}),
    [](const ::testing::TestParamInfo<MovedOnCase>& info) { return std::string(info.param.what); });

TEST_F(PipelineTest, EngineReportingFewerDecksIsShownAndOnlyReportedCleanDecksCount)
{
    buildSmallModel(manyCases(30));
    int runs = 0;
    context.engine = failingRuns(runs, [](int run) { return run == 2; });
    // Writes the full sample and five subsamples but announces ten groups, so the run expects 11
    // decks and the engine reports 6. This shows that the expected number comes from the run state
    // and is compared with what the engine did.
    context.jackknifeDeckWriter = repeatingWriter(5, 10);
    EXPECT_EQ(Execute(document, RunKind::Jackknife, host, context), kOk);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{
                              "PLS Generation Error|PLS processsing caused internal errors: Only 6 "
                              "\r\nprocessed for 11 decks passed in."});
    // Of the five subsamples that were reported, number 2 failed. The five that never ran must not
    // be counted as good merely because no failure was recorded for them.
    EXPECT_EQ(context.run.goodDecks, 4);
    EXPECT_EQ(captions().size(), 1u);
}

TEST_F(PipelineTest, CleanDeckMissingFromTheListingIsLeftOutAndReported)
{
    buildSmallModel(manyCases(30));
    document.settings.bootstrapDecks = 5;
    int runs = 0;
    // The engine reports subsample deck 3 clean but prints none of its results.
    engine::EngineSetup setup;
    // The original module is kept for the decks that should run normally; the wrapper below
    // replaces it in the setup.
    const engine::Module plsx = setup.modules[0];
    setup.modules[0] = [&runs, plsx](engine::Engine& e, const engine::ModuleCall& call) {
        // The counter is raised whether or not the module is called, so exactly one deck is
        // skipped. The failure flag is left alone, and that is what makes the deck look clean in
        // the status array while the listing has no results for it.
        if (runs++ != 3)
            plsx(e, call);
    };
    context.engine = setup;
    context.bootstrapDeckWriter = repeatingWriter(5, 0);
    ASSERT_EQ(Execute(document, RunKind::Bootstrap, host, context), kOk);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{
                              "Kestrova Warnings|The engine ran subsample decks 3 clean, but their "
                              "results could not be read from the listing; they are left out of "
                              "the statistics.\r\n"});
    // Five subsamples less the one without results. Its number also has to appear in the report's
    // list of samples left out, although the engine never reported an error for it.
    EXPECT_EQ(context.results.goodSubsamples, 4u);
    const std::string report = readFile(dir / "BOOT.out");
    EXPECT_NE(report.find("Number of good samples: 4\r\n\r\nThe following samples were not "
                          "included in the calculations due\r\nto error detection:\r\n    3\r\n"),
              std::string::npos)
        << report.substr(0, 500);
}

// The two sides of the minimum of three good subsamples: with two the run is refused, with three
// it is extracted.
struct BootstrapCase {
    int goodSubsamples;
    bool extracts;
};

class BootstrapGoodDecks : public PipelineTest,
                           public ::testing::WithParamInterface<BootstrapCase> {};

TEST_P(BootstrapGoodDecks, FewerThanThreeGoodDecksAreNotExtracted)
{
    buildSmallModel(manyCases(30));
    document.settings.bootstrapDecks = 0;  // taken as 100
    int runs = 0;
    const int good = GetParam().goodSubsamples;
    // Runs 0 to GOOD succeed and the rest fail. For GOOD = 2 these are the full sample and
    // subsamples 1 and 2, with 3 to 100 reported as failed.
    context.engine = failingRuns(runs, [good](int run) { return run > good; });
    context.bootstrapDeckWriter = repeatingWriter(100, 0);
    const int status = Execute(document, RunKind::Bootstrap, host, context);
    // The full sample and the 100 subsamples. Failures do not stop the engine; the remaining decks
    // are still run.
    EXPECT_EQ(runs, 101);
    EXPECT_EQ(context.run.goodDecks, good);
    if (GetParam().extracts) {
        EXPECT_EQ(status, kOk);
        EXPECT_TRUE(host.boxes.empty());
        EXPECT_EQ(captions(), std::vector<std::string>{"Kestrova - model.gph (1)"});
        // The table has one row for the full sample besides one for each good subsample, so three
        // good subsamples give four rows. Failed decks get no row.
        EXPECT_EQ(context.results.table(TableId::Weights).deckRows(), static_cast<std::size_t>(good) + 1);
    } else {
        EXPECT_EQ(status, kFailed);
        EXPECT_EQ(boxTexts(), std::vector<std::string>{
                                  "PLS Generation Error|PLS processing generated 2 good decks.\r\n"
                                  "Results are not extracted for less than 3 decks."});
        EXPECT_TRUE(captions().empty());
    }
    EXPECT_TRUE(context.run.deckStatus.empty());
}

INSTANTIATE_TEST_SUITE_P(TwoAndThree, BootstrapGoodDecks,
                         ::testing::Values(BootstrapCase{2, false}, BootstrapCase{3, true}),
                         [](const auto& info) {
                             return std::to_string(info.param.goodSubsamples) + "good";
                         });

// In a standard run a failure of the only deck is reported but does not prevent extraction,
// because the listing is complete and may still be of use. Compare the bootstrap, where a failed
// full model ends the run with kFailed.
TEST_F(PipelineTest, FailedFullSampleDeckStillExtractsAfterTheFullModelMessage)
{
    buildEcsi(document);
    document.graphPath = (dir / "mobi.gph").string();
    // Copied before the slot is replaced, so the wrapper can call the real PLSX and set the
    // failure flag after it has written its results.
    const engine::Module plsx = context.engine.modules[0];
    context.engine.modules[0] = [plsx](engine::Engine& e, const engine::ModuleCall& call) {
        plsx(e, call);
        e.cm.moduleFailed = 1;
    };
    const int status = Execute(document, RunKind::Standard, host, context);
    // Protects the accesses to boxes[0] that follow. The count is checked once more at the end, so
    // that a second message from a later stage would also be noticed.
    ASSERT_FALSE(host.boxes.empty());
    EXPECT_EQ(host.boxes[0].caption, "PLS Generation Error");
    EXPECT_EQ(host.boxes[0].icon, Icon::Error) << "the headless run must end with status 1";
    EXPECT_EQ(host.boxes[0].text,
              "PLS processing error for the full model.\r\nDisplayed results may not be valid.\r\n"
              "Check results listing for details.");
    EXPECT_EQ(status, kOk);
    EXPECT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(captions(), std::vector<std::string>{"Kestrova - mobi.gph (1)"});
}

// --- Resampling reports and result files of the ECSI model -------------------------------


// The report's header (its lines before the first table), then the first table headed
// HEADING up to its closing rule, for each of HEADINGS.
std::vector<std::string> reportExcerpt(const std::string& report,
                                       const std::vector<std::string>& headings)
{
    // Picks out the parts worth keeping as a fixture, so the stored file stays small while the
    // header and chosen tables are compared line by line. If the report has no weights table the
    // whole of it is taken as header.
    const std::vector<std::string> lines = crlfLines(report);
    const std::string rule(68, '=');
    std::vector<std::string> excerpt;
    auto line = lines.begin();
    for (; line != lines.end() && *line != "Outer Model Weights:"; ++line)
        excerpt.push_back(*line);
    for (const std::string& heading : headings) {
        // Starts again from the top for each heading, so the order of HEADINGS need not follow the
        // report and the first table of that name is used. Later tables with the same heading,
        // from the sign change blocks, are not looked at. A heading that is not found adds
        // nothing.
        line = std::find(lines.begin(), lines.end(), heading);
        int rules = 0;
        // Copies from the heading through the second full rule of 68 equals signs, that rule
        // included. The first rule belongs to the table's head and the second closes it.
        for (; line != lines.end() && rules < 2; ++line) {
            excerpt.push_back(*line);
            rules += *line == rule;
        }
    }
    return excerpt;
}

// One resampling run of the ECSI model with the stored excerpt it must reproduce and the raw
// estimate files it must leave behind.
struct EcsiResampling {
    std::string name;
    RunKind kind;
    bool separateStages;  // Generate, Run and Extract one by one instead of Execute
    bool appendRawFileNames;
    std::string fixture;
    std::vector<std::string> rawFiles;
};

class EcsiResamplingReport : public PipelineTest,
                             public ::testing::WithParamInterface<EcsiResampling> {};

// Compares the numbers of complete resampling runs against stored excerpts. One kind goes through
// Execute and the other through the separate stages, so the test also shows that the deck outcomes
// survive from Run to Extract.
TEST_P(EcsiResamplingReport, ReportRawFilesAndNewListingBesideTheListing)
{
    const EcsiResampling& run = GetParam();
    buildEcsi(document);
    document.graphPath = (dir / "mobi.gph").string();
    document.kelvoOptions |= kNewLstOutput;
    // Asks for the results without sign changes and for both kinds of sign change, plus the raw
    // estimates. The counts checked further down depend on this: three weights tables, one for
    // each preprocessing.
    document.settings.resamplingFlags =
        kPreprocessNormal | kPreprocessInd | kPreprocessCst | kOutputRawData;
    useEcsiBootstrapDraws(document.settings);
    // Set for both kinds but of use to the jackknife only, where it is the number of cases left
    // out of each subsample.
    document.settings.jackknifeNumber = 10;
    context.options.appendRawFileNames = run.appendRawFileNames;

    if (run.separateStages) {
        ASSERT_EQ(Generate(document, run.kind, host, context), kOk);
        ASSERT_EQ(kestrova::Run(document, run.kind, host, context), kOk);
        EXPECT_TRUE(context.run.deckStatus.empty());
        ASSERT_EQ(Extract(document, run.kind, true, host, context), kOk);
    } else {
        ASSERT_EQ(Execute(document, run.kind, host, context), kOk);
    }
    EXPECT_TRUE(host.boxes.empty()) << host.boxes.front().text;

    const int listingKind =
        run.kind == RunKind::Bootstrap ? kBootstrapListingKind : kJackknifeListingKind;
    // The listing's path is derived with the same function the program uses, and the report's path
    // follows from it, so the test does not repeat the naming rules.
    const std::string listing = nameForKind(document, listingKind, dir.path().string());
    const std::string report = readFile(resamplingReportPath(listing));
    EXPECT_EQ(reportExcerpt(report, {"Outer Model Loadings:",
                                     "Path Coefficients Table (Original Sample Estimate):"}),
              crlfLines(readFile(fixture(run.fixture))));
    const std::vector<std::string> lines = crlfLines(report);
    // Each preprocessing has its own set of tables. The two sign change blocks carry a title line
    // that is checked next; the first set has none, so it shows up in this count alone.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Outer Model Weights:"), 3);
    for (const char* block : {"Output results with individual sign change preprocessing:",
                              "Output results with Construct Level sign change preprocessing:"})
        EXPECT_EQ(std::count(lines.begin(), lines.end(), block), 1) << block;
    for (const std::string& raw : run.rawFiles)
        EXPECT_FALSE(readFile(dir / raw).empty()) << raw;

    const std::vector<std::string> newListing = crlfLines(readFile(dir / "newlst.txt"));
    ASSERT_FALSE(newListing.empty());
    // The first line announces the number of rows kept, full sample included, and the body must
    // then hold one path coefficient block for each. The expected number comes from the results
    // table, so it stays right if subsamples are dropped.
    EXPECT_EQ(newListing[0],
              "Subsamples: " + std::to_string(context.results.table(TableId::Weights).deckRows()));
    EXPECT_EQ(std::count(newListing.begin(), newListing.end(), "Path Coefficients"),
              static_cast<long>(context.results.table(TableId::Weights).deckRows()));
}

// With appendRawFileNames off the raw files have plain names, and with it on they are prefixed
// with the listing's base name. The prefix keeps the files of one kind of run from overwriting
// those of another.
INSTANTIATE_TEST_SUITE_P(
    Ecsi, EcsiResamplingReport,
    ::testing::Values(
        EcsiResampling{"Bootstrap200", RunKind::Bootstrap, false, false,
                       "ecsi_bootstrap_excerpt.out", {"raw_wts.out", "raw_lds.out", "raw_pth.out"}},
        EcsiResampling{"JackknifeDeletion10InSeparateStages", RunKind::Jackknife, true, true,
                       "ecsi_jackknife_excerpt.out",
                       {"JACK.raw_wts.out", "JACK.raw_lds.out", "JACK.raw_pth.out"}}),
    [](const auto& info) { return info.param.name; });

// The cross loadings file has a fixed name, so runs on different models share it. The second run
// must replace what it finds there and not append to it.
TEST_F(PipelineTest, SecondStandardRunLeavesOnlyItsCrossLoadings)
{
    // The first run: the two-construct model A, B over the same deck name.
    Document first;
    // The same graph path as the fixture's document, so both runs write their deck and listing
    // under the same names as well.
    first.graphPath = document.graphPath;
    first.kelvoOptions |= kOutputCrossloadings;
    addBlock(first, "A", {"a1", "a2"});
    addBlock(first, "B", {"b1"});
    addPath(first, 0, 1);
    writeFile(dir / "data.raw", manyCases(30));
    first.files.rawData = (dir / "data.raw").string();
    ASSERT_EQ(Execute(first, RunKind::Standard, host, context), kOk);
    // Proves that the first run really left a matrix with its own indicator in the file. Otherwise
    // the checks after the second run would pass without anything having been replaced.
    ASSERT_NE(readFile(dir / "crosslds.txt").find("\nb1\t"), std::string::npos);

    buildEcsi(document);
    document.kelvoOptions |= kOutputCrossloadings;
    ASSERT_EQ(Execute(document, RunKind::Standard, host, context), kOk);
    const std::vector<std::string> lines = crlfLines(readFile(dir / "crosslds.txt"));
    // One matrix: two header lines, 24 indicator rows and the closing empty line.
    ASSERT_EQ(lines.size(), 27u);
    EXPECT_EQ(lines[0].rfind("\tImage", 0), 0u) << lines[0];
    // The two header lines are the ones that start with a tab, as the indicator rows start with a
    // name. A matrix left over from the first run would raise this count.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.rfind("\t", 0) == 0; }),
              2);
    EXPECT_EQ(lines.back(), "");
}

// Runs the same model twice, once through the files and once in memory, and expects the same
// loadings in the document and nearly identical listings. A ghost construct is added in between to
// show that it has no influence.
TEST_F(PipelineTest, InMemoryRunLeavesGhostsOutAndWritesTheStandardEstimates)
{
    buildEcsi(document);
    document.graphPath = (dir / "mobi.gph").string();
    document.kelvoOptions |= kNewLstOutput;
    ASSERT_EQ(Execute(document, RunKind::Standard, host, context), kOk);
    const std::vector<std::string> standard = crlfLines(readFile(dir / "newlst.txt"));
    std::vector<double> loadings;
    for (const Construct& c : document.constructs())
        for (const Indicator& indicator : c.indicators) {
            loadings.push_back(indicator.values[kIndicatorLoading]);
            // A loading of zero would make the later comparison meaningless, because the slots are
            // reset to zero before the second run.
            ASSERT_NE(loadings.back(), 0.0);
        }

    // A ghost with an indicator and a link stays out of the run.
    Construct& ghost = *document.addConstruct();
    ghost.label = "Ghost";
    ghost.ghost = true;
    // The ghost is added after the seven real constructs, so its indicator comes last when the
    // document is walked. It shares a variable with a real construct and links to one, so
    // including it by mistake would change the estimates.
    document.addIndicator(&ghost)->nameIndex = document.findOrAddName("IMAG1");
    document.addLink(ghost, *document.constructAt(0));
    // Clears the slots, the ghost's included, so that the values found afterwards must have been
    // written by the in-memory run.
    for (Construct& c : document.constructs())
        for (Indicator& indicator : c.indicators)
            indicator.values[kIndicatorLoading] = 0.0;

    ASSERT_EQ(ExecuteInMemory(document, host, context), kOk);
    EXPECT_TRUE(host.boxes.empty()) << host.boxes.front().text;
    // The in-memory run uses its own deck and listing names with _new added, which leaves the
    // files of the standard run in place.
    EXPECT_TRUE(std::filesystem::exists(dir / "mobi_new.pls"));
    EXPECT_TRUE(std::filesystem::exists(dir / "mobi_new.lst"));
    std::size_t column = 0;
    for (const Construct& c : document.constructs())
        for (const Indicator& indicator : c.indicators) {
            // Columns 0 to 23 are compared with the loadings of the standard run. The next one is
            // the ghost's indicator: it was zeroed with the rest, so the expected 10101.10101 also
            // shows that the run writes to the slots of constructs it leaves out.
            const double expected = column < loadings.size() ? loadings[column] : 10101.10101;
            EXPECT_EQ(indicator.values[kIndicatorLoading], expected) << column;
            ++column;
        }
    EXPECT_EQ(column, loadings.size() + 1);

    // The two files differ only in the dash line under the outer model's heading.
    const std::vector<std::string> inMemory = crlfLines(readFile(dir / "new_fmt.lst"));
    // The line-by-line comparison indexes both files with one counter, so equal length comes
    // first. The differing lines are then collected in pairs, which puts them in the failure
    // message.
    ASSERT_EQ(inMemory.size(), standard.size());
    std::vector<std::string> differences;
    for (std::size_t line = 0; line < standard.size(); ++line)
        if (inMemory[line] != standard[line])
            differences.push_back(standard[line] + " | " + inMemory[line]);
    EXPECT_EQ(differences.size(), 1u) << ::testing::PrintToString(differences);
}

// The two early ways for an in-memory run to fail, each with its own return value.
struct InMemoryFailure {
    std::string name;
    bool emptyModel;
    int expected;
};

class InMemoryRunFails : public PipelineTest,
                         public ::testing::WithParamInterface<InMemoryFailure> {};

TEST_P(InMemoryRunFails, ShowsOneMessageAndWritesNothing)
{
    // For the empty model the document is left without constructs. Otherwise a good model is built
    // and then pointed at a data file that does not exist, so that only the data is at fault.
    if (!GetParam().emptyModel) {
        buildSmallModel();
        document.files.rawData = (dir / "missing.raw").string();
    }
    EXPECT_EQ(ExecuteInMemory(document, host, context), GetParam().expected);
    EXPECT_EQ(host.boxes.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(dir / "new_fmt.lst"));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, InMemoryRunFails,
    ::testing::Values(InMemoryFailure{"EmptyModel", true, kInMemoryNoDeck},
                      InMemoryFailure{"MissingRawData", false, kInMemoryDeckFailed}),
    [](const auto& info) { return info.param.name; });

// --- Extract ------------------------------------------------------------------------------

const ModelShape kThreeBlocks{{2, 1, 2}, {{0, 1}, {2, 0}}, {}};

// Extract without a new run moves on to the next dimension of the same listing each time it is
// called. The listing holds two, so the third call comes round to the first again.
TEST_F(PipelineTest, RepeatedExtractStepsThroughTheDimensionsAndStartsAgain)
{
    buildModel(document, kThreeBlocks);
    // A prepared listing takes the place of Generate and Run. It has to carry the name that the
    // document's graph path leads to, and the model must have the same blocks and paths as the one
    // the listing was made from.
    std::filesystem::copy_file(fixture("two_dimensions_crlf.lst"), dir / "model.lst");
    std::vector<double> paths;
    for (int press = 0; press < 3; ++press) {
        ASSERT_EQ(Extract(document, RunKind::Standard, false, host, context), kOk);
        // Read after each call because the next one overwrites the same slot. The listing's
        // coefficients differ between the dimensions, 1.001 and 1.002, so the value itself shows
        // which one was read.
        paths.push_back(document.constructAt(0)->links.elementAt(0)->pathCoefficient);
    }
    EXPECT_EQ(captions(), (std::vector<std::string>{"Kestrova - model.gph (1)",
                                                     "Kestrova - model.gph (2)",
                                                     "Kestrova - model.gph (1)"}));
    EXPECT_DOUBLE_EQ(paths[0], 1.001);
    EXPECT_DOUBLE_EQ(paths[1], 1.002);
    EXPECT_DOUBLE_EQ(paths[2], 1.001);
    EXPECT_EQ(document.settings.dimensionShown, 1);
    EXPECT_TRUE(host.boxes.empty());
}

// A listing that cannot be extracted, with the status and the text of the caution. Only an error
// printed by the engine for the dimension has a status of its own; a missing and a truncated
// listing are treated alike.
struct ExtractFailure {
    const char* listing;  // fixture copied as the listing, "" for none
    int status;
    const char* text;
};

class ExtractFails : public PipelineTest, public ::testing::WithParamInterface<ExtractFailure> {};

// After a failure the dimension counter goes back to 0, so the next extraction starts at the first
// dimension and does not skip past the one that failed.
TEST_P(ExtractFails, ShowsTheCautionForTheDimensionAndResetsTheCounter)
{
    buildModel(document, kThreeBlocks);
    if (*GetParam().listing != '\0')
        std::filesystem::copy_file(fixture(GetParam().listing), dir / "model.lst");
    EXPECT_EQ(Extract(document, RunKind::Standard, false, host, context), GetParam().status);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{std::string("Kestrova Error|") + GetParam().text});
    EXPECT_EQ(document.settings.dimensionShown, 0);
    EXPECT_TRUE(captions().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Listings, ExtractFails,
    ::testing::Values(
        ExtractFailure{"error_after_dimension_header.lst", kDimensionHadError,
                       "Caution: Dimension 1 had an error, results \r\nfor this dimension should "
                       "not be trusted."},
        ExtractFailure{"", kFailed,
                       "Caution: Internal error processing 1 dimension.\r\nResults should not be "
                       "trusted."},
        ExtractFailure{"truncated_in_path_block.lst", kFailed,
                       "Caution: Internal error processing 1 dimension.\r\nResults should not be "
                       "trusted."}),
    [](const auto& info) {
        // The part before the dot serves as the name, since a dot is not allowed in it. The case
        // without a file needs a name made up here because an empty one is rejected.
        const std::string listing = info.param.listing;
        return listing.empty() ? std::string("no_listing") : listing.substr(0, listing.find('.'));
    });

TEST_F(PipelineTest, ExtractShowsCollectedWarningsOnceAfterSuccess)
{
    buildModel(document, kThreeBlocks);
    // The warning names constructs by their labels, so the labels are set to the ones that the
    // test looks for in the listing.
    document.constructAt(0)->label = "Alpha";
    document.constructAt(1)->label = "Beta";
    // The path coefficient from Alpha to Beta of dimension 1 printed as asterisks.
    std::string listing = readFile(fixture("two_dimensions_crlf.lst"));
    const std::size_t beta = listing.find(" Beta           1.001");
    ASSERT_NE(beta, std::string::npos);
    // The match is 21 characters long: a blank, the four letters, eleven blanks and the number.
    // Offset 11 and length 10 cover the last five blanks and the five characters 1.001, so the
    // field is replaced by asterisks of equal width and the later columns do not shift.
    listing.replace(beta + 11, 10, "**********");
    writeFile(dir / "model.lst", listing);
    ASSERT_EQ(Extract(document, RunKind::Standard, true, host, context), kOk);
    EXPECT_EQ(boxTexts(),
              std::vector<std::string>{
                  "Kestrova Warnings|The listing printed these values too wide for their fields; "
                  "they are not shown:\r\n  path coefficient from <Alpha> to <Beta>\r\n"});
    EXPECT_EQ(host.boxes[0].icon, Icon::Exclamation);
    // The next extraction, of dimension 2, has nothing to warn of.
    ASSERT_EQ(Extract(document, RunKind::Standard, true, host, context), kOk);
    // The recorder is not cleared, so a count of 1 means that the second extraction added nothing.
    // Warnings collected for one dimension must not be repeated for the next.
    EXPECT_EQ(host.boxes.size(), 1u);
}

TEST_F(PipelineTest, UntitledDocumentShowsUntitledInTheCaption)
{
    buildModel(document, kThreeBlocks);
    // Without a graph path there is no name to derive the files from, so the listing is looked for
    // as NONAME01.lst in the working directory.
    document.graphPath = "";
    std::filesystem::copy_file(fixture("two_dimensions_crlf.lst"), dir / "NONAME01.lst");
    ASSERT_EQ(Extract(document, RunKind::Standard, false, host, context), kOk);
    EXPECT_EQ(captions(), std::vector<std::string>{"Kestrova - (untitled) (1)"});
}

// --- Counts, workspace and engine errors ---------------------------------------------------

struct CountCase {
    // One resampling count outside its range. The other counts of the case are valid, so the
    // message can only be about the one under test.
    std::string name;
    RunKind kind;
    std::int32_t decks;
    std::int32_t cases;
    std::int32_t jackknifeNumber;
    std::string message;
};

class CountOutOfRange : public PipelineTest, public ::testing::WithParamInterface<CountCase> {};

// The same check guards two entrances: Execute refuses during generation through the deck errors
// dialog, while Run alone refuses through a message box. The wording is the same, so the caption
// is all that is added in the second comparison.
TEST_P(CountOutOfRange, IsRefusedWithItsRangeBeforeAnyDeckIsWritten)
{
    const CountCase& c = GetParam();
    buildSmallModel(manyCases(20));
    document.settings.bootstrapDecks = c.decks;
    document.settings.bootstrapCases = c.cases;
    document.settings.jackknifeNumber = c.jackknifeNumber;
    EXPECT_EQ(Execute(document, c.kind, host, context), kFailed);
    EXPECT_EQ(host.deckErrors, std::vector<std::string>{c.message});
    // Neither deck file may exist, whichever kind was asked for. The check has to come before any
    // writing, so a bad count cannot leave a partial deck behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "BOOT.pls"));
    EXPECT_FALSE(std::filesystem::exists(dir / "JACK.pls"));
    EXPECT_TRUE(context.run.deckStatus.empty());

    // Run alone refuses the same counts before the engine is entered.
    host.boxes.clear();
    EXPECT_EQ(kestrova::Run(document, c.kind, host, context), kFailed);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"PLS Generation Error|" + c.message});
}

// Includes the largest 32-bit value, where adding one for the full sample or multiplying by the
// cases would overflow if it were done before the range check. Zero is not among the cases because
// it is a valid setting with a meaning of its own.
INSTANTIATE_TEST_SUITE_P(
    Resampling, CountOutOfRange,
    ::testing::Values(
        CountCase{"BootstrapDecksMinusOne", RunKind::Bootstrap, -1, 0, 1,
                  "The number of bootstrap samples (BOOTSTRAP_DECKS) is -1; it must lie between "
                  "0 and 10000 (0 means 100).\r\n"},
        CountCase{"BootstrapDecksMinusFive", RunKind::Bootstrap, -5, 0, 1,
                  "The number of bootstrap samples (BOOTSTRAP_DECKS) is -5; it must lie between "
                  "0 and 10000 (0 means 100).\r\n"},
        CountCase{"BootstrapDecksLargest", RunKind::Bootstrap, 2147483647, 0, 1,
                  "The number of bootstrap samples (BOOTSTRAP_DECKS) is 2147483647; it must lie "
                  "between 0 and 10000 (0 means 100).\r\n"},
        CountCase{"BootstrapCasesLargest", RunKind::Bootstrap, 5, 2147483647, 1,
                  "The number of cases per bootstrap sample (BOOTSTRAP_CASES) is 2147483647; it "
                  "must lie between 0 and 1000000 (0 means the number of cases).\r\n"},
        CountCase{"BootstrapCasesNegative", RunKind::Bootstrap, 5, -3, 1,
                  "The number of cases per bootstrap sample (BOOTSTRAP_CASES) is -3; it must lie "
                  "between 0 and 1000000 (0 means the number of cases).\r\n"},
        CountCase{"JackknifeNumberNegative", RunKind::Jackknife, 5, 0, -2,
                  "The jackknife number (JACKKNIFE_NUMBER) is -2; it must be 0 or more (0 means "
                  "1).\r\n"}),
    [](const auto& info) { return info.param.name; });

TEST_F(PipelineTest, DataFormatOutsideTheDialogsRangesIsRefusedBeforeTheDeck)
{
    struct Case {
        std::int16_t width, decimals;
        std::string message;
    };
    // The smallest width allowed depends on the decimals: it is two more than their number, so 2
    // decimals need 4 columns and 4 decimals need 6. In the last two cases the width is acceptable
    // and the decimals are at fault.
    const Case cases[] = {
        {0, 2, "The width of a data value (OUTPUT_FIELD_WIDTH) is 0; it must lie between 4 and 100.\r\n"},
        {30000, 2, "The width of a data value (OUTPUT_FIELD_WIDTH) is 30000; it must lie between 4 and 100.\r\n"},
        {5, 4, "The width of a data value (OUTPUT_FIELD_WIDTH) is 5; it must lie between 6 and 100.\r\n"},
        {12, -1, "The decimal places of a data value (DECIMAL_PRECISION) are -1; they must lie between 0 and 24.\r\n"},
        {40, 30, "The decimal places of a data value (DECIMAL_PRECISION) are 30; they must lie between 0 and 24.\r\n"},
    };
    buildSmallModel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // All cases share one document and directory, so the recorded errors and any deck file are
        // cleared before each. Without this a message or file from an earlier case could satisfy
        // or spoil a later check.
        host.deckErrors.clear();
        std::filesystem::remove(dir / "model.pls");
        document.settings.outputFieldWidth = c.width;
        document.settings.decimalPrecision = c.decimals;
        EXPECT_EQ(Generate(document, RunKind::Standard, host, context), kFailed);
        EXPECT_EQ(host.deckErrors, std::vector<std::string>{c.message});
        EXPECT_FALSE(std::filesystem::exists(dir / "model.pls"));
    }
}

TEST_F(PipelineTest, BootstrapOfAUserSuppliedDataFileDrawsFromItsCases)
{
    buildSmallModel(manyCases(10));
    // With this flag the case data stay in the user's file and the deck only refers to it. The
    // number of cases to draw from must then be found by reading that file.
    document.kelvoOptions |= kUserSuppliedDatFile;
    document.settings.bootstrapCases = 25;
    document.settings.bootstrapDecks = 3;
    ASSERT_EQ(Generate(document, RunKind::Bootstrap, host, context), kOk)
        << (host.deckErrors.empty() ? "" : host.deckErrors[0]);
    const std::string deck = readFile(dir / "BOOT.pls");
    // Three subsample decks of 25 cases each, their data in the user's file.
    EXPECT_NE(deck.find("Subsample: 3"), std::string::npos);
    // A data row in the deck would begin with its case label padded to eight columns. Its absence
    // shows that the data were not copied into the deck.
    EXPECT_EQ(deck.find("c1      "), std::string::npos);
}

TEST_F(PipelineTest, JackknifeNumberAsLargeAsTheCasesNamesTheCause)
{
    buildSmallModel(manyCases(10));
    // Leaving out ten of ten cases would leave nothing to estimate from, so a number equal to the
    // cases is refused as well.
    document.settings.jackknifeNumber = 10;
    EXPECT_EQ(Execute(document, RunKind::Jackknife, host, context), kFailed);
    EXPECT_EQ(host.deckErrors, std::vector<std::string>{
                                   "The jackknife number requested (10) is larger than the "
                                   "number of cases."});
    // The refusal must not be followed by a box blaming the file system: the deck is missing
    // because of the setting, not because it could not be written.
    for (const RecordedBox& box : host.boxes)
        EXPECT_EQ(box.text.find("could not be written"), std::string::npos) << box.text;
    EXPECT_EQ(document.settings.dimensionShown, 0);
}

TEST_F(PipelineTest, BootstrapWhoseFullModelFailsSaysSoAndComputesNothing)
{
    buildEcsi(document);
    document.graphPath = (dir / "mobi.gph").string();
    document.settings.bootstrapDecks = 5;
    int runs = 0;
    const engine::Module plsx = context.engine.modules[0];
    context.engine.modules[0] = [plsx, &runs](engine::Engine& e, const engine::ModuleCall& call) {
        plsx(e, call);
        // Only the first run is marked as failed, and that is the full sample. The five subsamples
        // run clean, so the number of good decks is above the minimum and cannot be the reason for
        // the refusal.
        if (runs++ == 0)
            e.cm.moduleFailed = 1;
    };
    EXPECT_EQ(Execute(document, RunKind::Bootstrap, host, context), kFailed);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{
                              "PLS Generation Error|PLS processing error for the full model.\r\n"
                              "Displayed results may not be valid.\r\nCheck results listing for "
                              "details."});
    // The statistics compare the subsamples with the full sample's estimates, so without those no
    // report may be written.
    EXPECT_FALSE(std::filesystem::exists(dir / "BOOT.out"));
}

TEST_F(PipelineTest, EngineErrorsInARunThatFinishedAreToldWithTheListing)
{
    buildEcsi(document);
    document.graphPath = (dir / "mobi.gph").string();
    // Two cases make the predictors of every endogenous construct perfectly correlated.
    std::istringstream raw(readFile(kestrova::testing::testData("ecsi/mobi.raw")));
    std::string two;
    std::string line;
    // Three lines are the header and two cases. The stream is read only that far, so the rest of
    // the survey plays no part.
    for (int lines = 0; lines < 3 && std::getline(raw, line); ++lines)
        two += line + "\n";
    writeFile(dir / "two.raw", two);
    document.files.rawData = (dir / "two.raw").string();
    // The engine's own error count does not fail the run. Execute returns kOk and tells the errors
    // separately, with the path of the listing that explains them.
    ASSERT_EQ(Execute(document, RunKind::Standard, host, context), kOk);
    const std::string listing = readFile(dir / "mobi.lst");
    const std::size_t summary = listing.find(" errors reported.");
    ASSERT_NE(summary, std::string::npos);
    // Takes the text between the nearest 0 before the phrase and the phrase itself as the count.
    // The expected message is then built from this number, so the test does not depend on how many
    // errors this data set happens to cause.
    const std::size_t start = listing.rfind('0', summary);
    const int count = std::stoi(listing.substr(start + 1, summary - start - 1));
    ASSERT_GT(count, 0);
    EXPECT_EQ(host.engineErrorReports,
              std::vector<std::string>{engineErrorsText(count, (dir / "mobi.lst").string())});
}

TEST_F(PipelineTest, MemorySettingsSizeTheEnginesWorkspace)
{
    buildSmallModel();
    // Both sizes are more than this small model needs, so they must reach the engine unchanged.
    // They are odd numbers that are easy to recognise in the listing.
    context.options.memoryReal = 700001;
    context.options.memoryCharacter = 40003;
    ASSERT_EQ(Execute(document, RunKind::Standard, host, context), kOk);
    const std::string listing = readFile(dir / "model.lst");
    EXPECT_NE(listing.find("0    700001 = Available Field Length."), std::string::npos);
    EXPECT_NE(listing.find(" from  40003"), std::string::npos);
}

// The workspace must grow with the number of cases without any change to the settings. The
// expected size is worked out from the deck itself and then looked up in what the engine printed.
TEST_F(PipelineTest, ManyCasesGetTheWorkspaceTheirDeckNeeds)
{
    buildSmallModel(manyCases(120000));
    ASSERT_EQ(Execute(document, RunKind::Standard, host, context), kOk)
        << (host.boxes.empty() ? "" : host.boxes[0].text);
    EXPECT_TRUE(host.boxes.empty()) << host.boxes[0].text;
    const std::string listing = readFile(dir / "model.lst");
    // Reads the case count back from the deck that was written, so the size computed below rests
    // on what the engine was really given.
    const DeckCheck check = checkDeck((dir / "model.pls").string());
    ASSERT_EQ(check.cases, 120000);
    // The number of indicators in each block, A with two and B with one, in the order of the
    // model.
    const std::vector<std::int32_t> counts{2, 1};
    const engine::PlsxWorkspaceNeed need = engine::plsxWorkspaceNeed(120000, counts, 1, 0);
    // The test shows growth only if the need exceeds the usual sizes, so it is stopped if a change
    // in the formula makes 120000 cases fit into them.
    ASSERT_GT(need.realWords, 600000);
    ASSERT_GT(need.characterWords, 40000);
    // Right-justifies a number as the listing does. The value must not have more digits than
    // WIDTH, because the subtraction is unsigned and would wrap to a huge count of blanks.
    const auto field = [](std::int64_t value, std::size_t width) {
        const std::string digits = std::to_string(value);
        return std::string(width - digits.size(), ' ') + digits;
    };
    EXPECT_NE(listing.find("0" + field(need.realWords, 10) + " = Available Field Length."),
              std::string::npos)
        << listing.substr(0, 1500);
    EXPECT_NE(listing.find(" from" + field(need.characterWords, 7)), std::string::npos);
    EXPECT_NE(listing.find("==KSTW no prob, eh?"), std::string::npos);
}

// Calls the sizing function directly, so sizes that would need a very large deck can be tested
// without writing one. No fixture is needed, as no file is touched.
TEST(WorkspaceFor, ModelBeyondTheLimitNamesItsNeedAndTheLimit)
{
    DeckCheck check;
    check.cases = 1000000;
    check.indicators = {3, 4};
    check.dimensions = 1;
    RunSettings settings;
    std::string shortage;
    // The limit is given in bytes: 64 shifted left by 20 is 67108864, which the message shows as
    // 64 MB. With a million cases the need is far above that, so no sizes are returned and the
    // reason is put into SHORTAGE.
    EXPECT_FALSE(workspaceFor(check, RunKind::Standard, settings, {600000, 200000, 40000},
                              std::int64_t{64} << 20, shortage));
    EXPECT_EQ(shortage.rfind("The model does not fit in the engine's workspace: its 1000000 "
                             "cases need ", 0),
              0u)
        << shortage;
    EXPECT_NE(shortage.find("but at most 64 MB can be given on this machine."), std::string::npos);

    shortage.clear();
    // The same request with a limit of one gigabyte succeeds. The real and character areas are
    // raised to exactly what is needed, while the integer area keeps the configured 200000.
    const std::optional<WorkspaceSizes> sizes = workspaceFor(
        check, RunKind::Standard, settings, {600000, 200000, 40000}, std::int64_t{1} << 30, shortage);
    ASSERT_TRUE(sizes);
    const engine::PlsxWorkspaceNeed need = engine::plsxWorkspaceNeed(1000000, check.indicators, 1, 0);
    EXPECT_EQ(sizes->real, need.realWords);
    EXPECT_EQ(sizes->integer, 200000);
    EXPECT_EQ(sizes->character, need.characterWords);

    // Settings larger than the need are kept, whatever the limit.
    check.cases = 10;
    // Ten cases need less than the settings offer, and the limit of a single byte is still no
    // obstacle: it applies to growth beyond the settings, not to what the user asked for.
    const std::optional<WorkspaceSizes> kept =
        workspaceFor(check, RunKind::Standard, settings, {900000, 300000, 50000}, 1, shortage);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->real, 900000);
    EXPECT_EQ(kept->character, 50000);

    // A bootstrap sample larger than the full sample counts.
    settings.bootstrapCases = 5000;
    // The full sample has 10 cases but a bootstrap sample draws 5000, so the larger number
    // decides. Starting from sizes of 1 makes the computed need show through in the result.
    const std::optional<WorkspaceSizes> bootstrap =
        workspaceFor(check, RunKind::Bootstrap, settings, {1, 1, 1}, std::int64_t{1} << 30, shortage);
    ASSERT_TRUE(bootstrap);
    EXPECT_EQ(bootstrap->real, engine::plsxWorkspaceNeed(5000, check.indicators, 1, 0).realWords);
}

TEST_F(PipelineTest, ListingLineWidthOutsideSeventyTwoToEightyStillExtracts)
{
    buildEcsi(document);
    document.graphPath = (dir / "mobi.gph").string();
    ASSERT_EQ(Execute(document, RunKind::Standard, host, context), kOk);
    // Estimates read with the default line width, kept as the reference for the two unusual
    // widths.
    const std::vector<double> wide = pathCoefficients(document);
    // One width below the range of 72 to 80 and one above it. The coefficients must come out
    // exactly equal, so neither wrapped nor long lines may confuse the reading of the listing.
    for (std::int16_t ncol : {40, 133}) {
        SCOPED_TRACE(ncol);
        document.settings.ncol = ncol;
        ASSERT_EQ(Execute(document, RunKind::Standard, host, context), kOk);
        EXPECT_TRUE(host.boxes.empty()) << host.boxes[0].text;
        EXPECT_EQ(pathCoefficients(document), wide);
    }
}

TEST_F(PipelineTest, InMemoryRunLeavesTheStandardRunsCrossLoadingsAlone)
{
    buildEcsi(document);
    document.graphPath = (dir / "mobi.gph").string();
    document.kelvoOptions |= kOutputCrossloadings;
    ASSERT_EQ(Execute(document, RunKind::Standard, host, context), kOk);
    const std::string crossLoadings = readFile(dir / "crosslds.txt");
    // An empty file would compare equal to another empty one, so the standard run must first have
    // written something.
    ASSERT_FALSE(crossLoadings.empty());
    // The cross loadings option is still set, so the in-memory run would have reason to write the
    // file. It must leave the standard run's contents as they are.
    ASSERT_EQ(ExecuteInMemory(document, host, context), kOk);
    EXPECT_EQ(readFile(dir / "crosslds.txt"), crossLoadings);
}

// --- Supplied bootstrap draws -----------------------------------------------------------

// Writes the samples DRAWS replays to PATH, one a line, each case number as often as it was
// drawn.
void writeReplayedDraws(const RunState::BootstrapDraws& draws, const std::filesystem::path& path)
{
    // The replay hands over each sample as counts indexed by case number, with index 0 unused.
    // Counts of {0, 2, 0, 1} become the line "1 1 3 ": case 1 drawn twice, case 2 not at all and
    // case 3 once.
    std::string text;
    replayBootstrapDraws(draws, [&](const std::vector<std::int32_t>& counts) {
        for (std::size_t c = 1; c < counts.size(); ++c)
            for (std::int32_t t = 0; t < counts[c]; ++t)
                text += std::to_string(c) + " ";
        text += "\n";
    });
    writeFile(path, text);
}

// Closes the circle between the two sources of draws: what the generator drew is written to a
// file, fed back in, and must give the same deck and report to the last character.
TEST_F(PipelineTest, GeneratorsDrawsSuppliedAsAFileGiveTheSameBootstrapFiles)
{
    buildEcsi(document);
    document.graphPath = (dir / "mobi.gph").string();
    useEcsiBootstrapDraws(document.settings);
    // Set after the helper that configures the draws, so that the run stays at 20 samples whatever
    // number the helper chose.
    document.settings.bootstrapDecks = 20;
    ASSERT_EQ(Execute(document, RunKind::Bootstrap, host, context), kOk);
    const std::string deck = readFile(dir / "BOOT.pls");
    const std::string report = readFile(dir / "BOOT.out");
    // Confirms that the first run was complete before its files become the reference for the
    // second.
    ASSERT_NE(deck.find("Subsample: 20\r\n"), std::string::npos);
    ASSERT_NE(report.find("Number of samples generated: 20"), std::string::npos);
    ASSERT_TRUE(context.run.bootstrapDraws);
    std::filesystem::create_directory(dir / "draws");
    // The draws are taken from the context now, since the next Execute starts a new run in the
    // same context.
    writeReplayedDraws(*context.run.bootstrapDraws, dir / "draws" / "ecsi20.txt");
    // With the old files gone, a second run that wrote nothing could not pass by having the first
    // run's output compared with itself.
    std::filesystem::remove(dir / "BOOT.pls");
    std::filesystem::remove(dir / "BOOT.out");

    // A relative name is taken from the graph file's directory; the lines, not
    // BOOTSTRAP_DECKS, set the number of samples, and the seed is not moved on.
    context.options.bootstrapDrawsFile = "draws/ecsi20.txt";
    // Both settings are changed so that falling back to the generator would show: 0 decks would
    // mean 100 samples, and an unfrozen seed would move on.
    document.settings.bootstrapDecks = 0;
    document.settings.freezeRandomSeed = 0;
    ASSERT_EQ(Execute(document, RunKind::Bootstrap, host, context), kOk);
    EXPECT_TRUE(host.boxes.empty()) << host.boxes.front().text;
    EXPECT_EQ(readFile(dir / "BOOT.pls"), deck);
    EXPECT_EQ(readFile(dir / "BOOT.out"), report);
    EXPECT_EQ(context.results.subsamples, 20u);
    EXPECT_EQ(document.settings.randomSeed, 1234u);
}

// The number of samples found in the file has to carry through all three stages when they are
// called separately, because Run and Extract cannot rely on the configured 100.
TEST_F(PipelineTest, LinesOfTheDrawsFileSetTheSamplesOfSeparateStages)
{
    buildSmallModel(manyCases(20));
    document.settings.bootstrapDecks = 100;
    document.settings.bootstrapCases = 15;
    // Six samples of 15 draws each from the 20 cases. The 15 has to agree with bootstrapCases, as
    // a line with another number of cases is refused.
    testing::writeDrawsFile(dir / "draws.txt", 6, 15, 20);
    context.options.bootstrapDrawsFile = (dir / "draws.txt").string();
    ASSERT_EQ(Generate(document, RunKind::Bootstrap, host, context), kOk);
    const std::string deck = readFile(dir / "BOOT.pls");
    EXPECT_NE(deck.find("Subsample: 6\r\n"), std::string::npos);
    EXPECT_EQ(deck.find("Subsample: 7\r\n"), std::string::npos);
    ASSERT_EQ(kestrova::Run(document, RunKind::Bootstrap, host, context), kOk);
    ASSERT_EQ(Extract(document, RunKind::Bootstrap, true, host, context), kOk);
    EXPECT_TRUE(host.boxes.empty()) << host.boxes.front().text;
    EXPECT_EQ(context.results.subsamples, 6u);
    // Six subsamples and the full sample; with the configured number of decks there would be 101
    // entries.
    EXPECT_EQ(context.run.keptDeckStatus.size(), 7u);
}

// The contents of a draws file that must be refused, and the end of the message, which names the
// line where one is at fault.
struct BadDrawsCase {
    const char* name;
    const char* text;  // nullptr: no file
    std::string message;  // after the file's name
};

class BadDrawsFileRun : public PipelineTest, public ::testing::WithParamInterface<BadDrawsCase> {};

// A bad draws file is found before anything is written or run. The message must come once, as an
// error, and the document must be left as it was.
TEST_P(BadDrawsFileRun, IsShownOnceAndNothingRuns)
{
    const BadDrawsCase& c = GetParam();
    buildSmallModel(manyCases(20));
    // Three draws to a sample keep the file texts short, and they are what the case with four
    // numbers on its second line is measured against.
    document.settings.bootstrapCases = 3;
    document.settings.randomSeed = 77;
    int runs = 0;
    context.engine = countingModule(runs);
    const std::string path = (dir / "draws.txt").string();
    // A null text means the file is not created at all, which tests the missing file apart from
    // the empty one.
    if (c.text != nullptr)
        writeFile(path, c.text);
    context.options.bootstrapDrawsFile = path;
    EXPECT_EQ(Execute(document, RunKind::Bootstrap, host, context), kFailed);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"PLS Generation Error|The bootstrap draws file <" +
                                                   path + ">" + c.message});
    EXPECT_EQ(host.boxes.front().icon, Icon::Error);
    EXPECT_TRUE(host.deckErrors.empty());
    EXPECT_TRUE(host.deckResults.empty());
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "BOOT.pls"));
    EXPECT_FALSE(std::filesystem::exists(dir / "BOOT.lst"));
    // The rejected draws must not stay in the run state, where a later stage could take them for
    // valid ones.
    EXPECT_FALSE(context.run.suppliedDraws);
    // The seed is not frozen by this test, so an unchanged value shows that the generator was not
    // used in place of the bad file.
    EXPECT_EQ(document.settings.randomSeed, 77u);
}

// In the last two cases the first line is valid and the second is not, so the whole file is read
// and checked before any sample is used. Case 21 is the first number beyond the 20 cases, which
// tests the limit itself.
INSTANTIATE_TEST_SUITE_P(
    Files, BadDrawsFileRun,
    ::testing::Values(
        BadDrawsCase{"Missing", nullptr, " could not be opened."},
        BadDrawsCase{"Empty", "", " holds no samples."},
        BadDrawsCase{"CaseOutOfRange", "1 2 3\r\n4 5 21\r\n",
                     ", line 2: case 21 is not one of the 20 cases (1 to 20)."},
        BadDrawsCase{"WrongNumberOfCases", "1 2 3\n1 2 3 4\n",
                     ", line 2: the line holds 4 case numbers, but each sample draws 3 "
                     "(BOOTSTRAP_CASES, 0 meaning all cases)."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrova
