#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "../common/text_lines.h"
#include "../support/temp_dir.h"
#include "model/document.h"
#include "model/error_text.h"
#include "support/run_state.h"
#include "model/number_text.h"
#include "model_fixture.h"
#include "named_model.h"
#include "results/listing_reader.h"
#include "results/resampling_report.h"
#include "results/resampling_statistics.h"
#include "results/result_file_names.h"
#include "results/result_set.h"

namespace kestrova {
namespace {

using testing::buildNamedModel;
using testing::fillResults;
using testing::fixture;
using testing::NamedModel;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;


// The lines of TEXT that begin with one of PREFIXES.
std::vector<std::string> linesStartingWith(const std::string& text,
                                           const std::vector<std::string>& prefixes)
{
    std::vector<std::string> out;
    for (const std::string& line : crlfLines(text))
        for (const std::string& prefix : prefixes)
            if (line.rfind(prefix, 0) == 0) {
                out.push_back(line);
                break;
            }
    return out;
}

// Alpha (a1, a2) -> Beta (b1), bootstrap of 4 samples of which sample 2 failed.
const NamedModel kNamedTwoBlocks{{{"Alpha", {"a1", "a2"}}, {"Beta", {"b1"}}}, {{0, 1}}};

void fillTwoBlocks(Document& document, RunState& run, ResultSet& results)
{
    buildNamedModel(document, kNamedTwoBlocks);
    document.ownerLine = "tester";
    document.setRawShape({0, 50});
    run.deckStatus = {5, 5, 6, 5, 5};
    fillResults(document, results,
                {{0.6, 0.5, 1.0}, {0.62, 0.48, 1.0}, {0.58, 0.52, 1.0}, {0.6, 0.5, 1.0}},
                {{0.8, 0.6, 1.0}, {0.82, 0.58, 1.0}, {0.78, 0.62, 1.0}, {0.8, 0.6, 1.0}},
                {{0.4}, {0.45}, {0.35}, {0.4}}, 4);
}

// A report of the two-block model compared with its fixture, written under LOCALE.
struct ReportCase {
    std::string name;
    RunKind kind;
    std::string fixture;
    std::string locale;
};

class ReportFixtureTest : public ::testing::TestWithParam<ReportCase> {};

TEST_P(ReportFixtureTest, ReportMatchesTheFixtureLineByLine)
{
    const char* old = std::setlocale(LC_ALL, nullptr);
    const std::string saved = old != nullptr ? old : "C";
    if (std::setlocale(LC_ALL, GetParam().locale.c_str()) == nullptr)
        GTEST_SKIP() << "no " << GetParam().locale << " locale";
    TempDir dir;
    Document document;
    RunState run;
    ResultSet results;
    fillTwoBlocks(document, run, results);
    document.settings.resamplingFlags = kPreprocessNormal;
    if (GetParam().kind == RunKind::Jackknife) {
        // Three jackknife groups of 10 cases, all good.
        document.setRawShape({0, 30});
        document.settings.jackknifeNumber = 10;
        run.deckStatus = {5, 5, 5, 5};
        results.subsamples = 3;
    }
    const std::string report = (dir / "model.out").string();
    const int status = writeResamplingReport(document, run, results, GetParam().kind, report, false);
    std::setlocale(LC_ALL, saved.c_str());
    ASSERT_EQ(status, kOk);
    EXPECT_EQ(crlfLines(readFile(report)), crlfLines(readFile(fixture(GetParam().fixture))));
    EXPECT_EQ(readFile(report), readFile(fixture(GetParam().fixture)));
    EXPECT_FALSE(std::filesystem::exists(dir / "raw_wts.out"));
}

INSTANTIATE_TEST_SUITE_P(
    Reports, ReportFixtureTest,
    ::testing::Values(ReportCase{"Bootstrap", RunKind::Bootstrap, "bootstrap_report.out", "C"},
                      ReportCase{"BootstrapGermanLocale", RunKind::Bootstrap,
                                 "bootstrap_report.out", "de_DE.UTF-8"},
                      ReportCase{"Jackknife", RunKind::Jackknife, "jackknife_report.out", "C"}),
    [](const auto& info) { return info.param.name; });

TEST(ResamplingReportTest, JackknifeWithAllModesWritesThreeBlocksInOrder)
{
    TempDir dir;
    Document document;
    RunState run;
    ResultSet results;
    fillTwoBlocks(document, run, results);
    // Sample 1 reverses Alpha: individual and construct-level changes both apply.
    results.table(TableId::Loadings).deckRow(1)[0] = -0.82;
    results.table(TableId::Loadings).deckRow(1)[1] = -0.58;
    document.settings.jackknifeNumber = 5;
    document.settings.resamplingFlags =
        kPreprocessNormal | kPreprocessInd | kPreprocessCst | kPreprocessReport;
    const std::string report = (dir / "JACKmodel.out").string();
    ASSERT_EQ(writeResamplingReport(document, run, results, RunKind::Jackknife, report, false), kOk);
    const std::string text = readFile(report);
    const std::vector<std::string> matrices{
        "Path Coefficients Table (Original Sample Estimate):",
        "Path Coefficients Table (Mean of Subsamples):",
        "Path Coefficients Table (Jackknife Estimate):",
        "Path Coefficients Table (Standard Deviation):",
        "Path Coefficients Table (Standard Error):",
        "Path Coefficients Table (T-Statistic)",
        "Path Coefficients Table (Standard Error Adjusted):",
        "Path Coefficients Table (T-Statistic Adjusted)",
    };
    std::vector<std::string> expected{"Jackknife raw data generated for tester",
                                      "Jackknife deletion number: 5"};
    auto block = [&] {
        expected.push_back("Outer Model Weights:");
        expected.push_back("Outer Model Loadings:");
        expected.insert(expected.end(), matrices.begin(), matrices.end());
    };
    block();
    expected.push_back("Output results with individual sign change preprocessing:");
    expected.push_back("Change details for Weights:");
    expected.push_back("Change details for Loadings:");
    expected.push_back(
        "Sample 1, Latent Variable Alpha   , Indicator a1      , changed from negative to positive.");
    expected.push_back(
        "Sample 1, Latent Variable Alpha   , Indicator a2      , changed from negative to positive.");
    expected.push_back("Change details for Paths:");
    block();
    expected.push_back("Output results with Construct Level sign change preprocessing:");
    expected.push_back("Sample 1, Latent Variable Alpha   , Weight's and Loading's signs changed.");
    expected.push_back(
        "Sample 1, Signs changed between Latent Variable Alpha   , and Latent variable Beta    .");
    block();
    EXPECT_EQ(linesStartingWith(text, {"Jackknife", "Outer", "Path", "Output", "Change", "Sample"}),
              expected);
    EXPECT_NE(text.find("                    Original    Mean of     Jackknife   Standard    "
                        "Standard    T-Statistic Standard    T-Statistic\r\n"
                        "                    sample      subsamples  estimate    deviation   "
                        "error                   error       (adjusted)\r\n"
                        "                    estimate                                          "
                        "                      (adjusted)\r\n"),
              std::string::npos);
    EXPECT_EQ(text.find("Composite Reliability"), std::string::npos);
    // The construct-level block works on the changed rows: sample 1's path now counts as
    // -0.45, so the mean of subsamples in the last block is (-0.45 + 0.35 + 0.4) / 3.
    const std::size_t lastMean = text.rfind("Path Coefficients Table (Mean of Subsamples):");
    EXPECT_NE(text.find("Beta                0.1000      0.0000", lastMean), std::string::npos);
    EXPECT_DOUBLE_EQ(results.table(TableId::PathCoefficients).deckRow(1)[0], -0.45);
}

TEST(ResamplingReportTest, ConstructWithoutIndicatorsShowsNotANumberForItsReliability)
{
    TempDir dir;
    Document document;
    RunState run;
    buildNamedModel(document, {{{"Alpha", {"a1"}}, {"Empty", {}}}, {}});
    ResultSet results;
    fillResults(document, results, {{0.5}, {0.5}, {0.5}}, {{0.9}, {0.9}, {0.9}}, {{}, {}, {}}, 2);
    document.settings.resamplingFlags = kPreprocessNormal;
    const std::string report = (dir / "r.out").string();
    ASSERT_EQ(writeResamplingReport(document, run, results, RunKind::Bootstrap, report, false), kOk);
    const std::string text = readFile(report);
    EXPECT_NE(text.find("Empty   :\r\n(Composite Reliability =        n/a , AVE =        n/a )\r\n"
                        "====="),
              std::string::npos);
    // Without links the tables end after the loadings.
    EXPECT_EQ(text.find("Path Coefficients"), std::string::npos);
}

TEST(ResamplingReportTest, ExcludedSamplesAreListedFifteenPerLine)
{
    TempDir dir;
    Document document;
    RunState run;
    buildNamedModel(document, kNamedTwoBlocks);
    document.ownerLine = "tester";
    std::vector<std::vector<double>> rows(4, std::vector<double>{0.5, 0.5, 0.5});
    ResultSet results;
    fillResults(document, results, rows, rows, {{0.1}, {0.1}, {0.1}, {0.1}}, 20);
    run.deckStatus.assign(21, 6);
    run.deckStatus[0] = 5;
    run.deckStatus[3] = run.deckStatus[9] =
        run.deckStatus[20] = 5;
    document.settings.resamplingFlags = kPreprocessNormal;
    const std::string report = (dir / "r.out").string();
    ASSERT_EQ(writeResamplingReport(document, run, results, RunKind::Bootstrap, report, false), kOk);
    EXPECT_NE(readFile(report).find(
                  "Number of samples generated: 20\r\n\r\nNumber of good samples: 3\r\n\r\n"
                  "The following samples were not included in the calculations due\r\n"
                  "to error detection:\r\n"
                  "    1,2,4,5,6,7,8,10,11,12,13,14,15,16,17,\r\n"
                  "    18,19\r\n\r\n\r\n\r\nOuter Model Weights:\r\n"),
              std::string::npos);
}

TEST(ResamplingReportTest, RefusesTooFewSamplesAndAReportThatCannotBeCreated)
{
    TempDir dir;
    Document document;
    RunState run;
    buildNamedModel(document, kNamedTwoBlocks);
    ResultSet results;
    fillResults(document, results, {{0.5, 0.5, 0.5}, {0.5, 0.5, 0.5}},
                {{0.5, 0.5, 0.5}, {0.5, 0.5, 0.5}}, {{0.1}, {0.1}}, 1);
    const std::string report = (dir / "r.out").string();
    EXPECT_EQ(writeResamplingReport(document, run, results, RunKind::Bootstrap, report, false), kFailed);
    EXPECT_FALSE(std::filesystem::exists(report));

    ResultSet enough;
    fillResults(document, enough, {{0.5, 0.5, 0.5}, {0.5, 0.5, 0.5}, {0.5, 0.5, 0.5}},
                {{0.5, 0.5, 0.5}, {0.5, 0.5, 0.5}, {0.5, 0.5, 0.5}}, {{0.1}, {0.1}, {0.1}}, 2);
    EXPECT_EQ(writeResamplingReport(document, run, enough, RunKind::Bootstrap,
                                    (dir / "missing" / "r.out").string(), false),
              kFailed);
    // Tables made for another model are refused rather than read past their ends.
    document.addIndicator(document.constructAt(1))->nameIndex = document.findOrAddName("b2");
    EXPECT_EQ(writeResamplingReport(document, run, enough, RunKind::Bootstrap, report, false), kFailed);
}

TEST(ResamplingReportTest, SuppliedValuesReplaceTheMeanOfSubsamples)
{
    TempDir dir;
    Document document;
    RunState run;
    ResultSet results;
    fillTwoBlocks(document, run, results);
    document.settings.resamplingFlags = kPreprocessNormal;
    writeFile(dir / "parameters.sub", "Supplied value\nPaths 0.7\n");
    ResamplingFiles files;
    files.suppliedValues = (dir / "parameters.sub").string();
    ASSERT_EQ(writeResamplingResults(document, run, results, RunKind::Bootstrap,
                                     (dir / "BOOTmodel.lst").string(), files),
              kOk);
    const std::string text = readFile(dir / "BOOTmodel.out");
    EXPECT_NE(text.find("Path Coefficients Table (Mean of Subsamples):\r\n"
                        "====================================================================\r\n"
                        "                 Alpha       Beta        \r\n"
                        "Alpha               0.0000      0.0000\r\n"
                        "Beta                0.7000      0.0000\r\n"),
              std::string::npos);
    // The weights had no section: their mean is computed.
    EXPECT_NE(text.find("    a1              0.6000      0.6000      0.0200     30.0000\r\n"),
              std::string::npos);
}

// The head of every file of the two-block bootstrap.
const std::string kTwoBlocksHeader =
    "Bootstrap raw data generated for tester\r\n\r\n"
    "Number of cases in full model: 50\r\n\r\n"
    "Number of cases per sample: 50\r\n\r\n"
    "Number of samples generated: 4\r\n\r\n"
    "Number of good samples: 3\r\n\r\n"
    "The following samples were not included in the calculations due\r\n"
    "to error detection:\r\n    2\r\n\r\n";

const std::string kRule =
    "====================================================================\r\n";

TEST(RawFilesTest, SectionsForEveryModeWithColumnLinesAndValuesInFull)
{
    TempDir dir;
    Document document;
    RunState run;
    ResultSet results;
    fillTwoBlocks(document, run, results);
    results.table(TableId::Loadings).deckRow(1)[0] = -0.82;
    results.table(TableId::Loadings).deckRow(1)[1] = -0.58;
    results.table(TableId::PathCoefficients).deckRow(3)[0] = -1234.5;
    document.settings.resamplingFlags =
        kPreprocessNormal | kPreprocessInd | kPreprocessCst | kOutputRawData;
    ASSERT_EQ(writeResamplingReport(document, run, results, RunKind::Bootstrap,
                                    (dir / "BOOTmodel.out").string(), false),
              kOk);
    const std::string pathColumns = "Alpha   .Beta    \t\r\n";
    EXPECT_EQ(readFile(dir / "raw_pth.out"),
              kTwoBlocksHeader + kRule + "Paths:\r\n" + pathColumns +
                  "0.4500\t\r\n0.3500\t\r\n-1234.5000\t\r\n" + kRule +
                  "Paths: (With Individual Sign Changes)\r\n" + pathColumns +
                  "0.4500\t\r\n0.3500\t\r\n1234.5000\t\r\n" + kRule +
                  "Paths: (With Construct Level Sign Changes)\r\n" + pathColumns +
                  "-0.4500\t\r\n0.3500\t\r\n-1234.5000\t\r\n" + kRule);
    const std::string indicatorColumns = "Alpha   .a1      \tAlpha   .a2      \tBeta    .b1      \t\r\n";
    EXPECT_EQ(readFile(dir / "raw_lds.out"),
              kTwoBlocksHeader + kRule + "Outer Model Loadings:\r\n" + indicatorColumns +
                  "-0.8200\t-0.5800\t1.0000\t\r\n0.7800\t0.6200\t1.0000\t\r\n"
                  "0.8000\t0.6000\t1.0000\t\r\n" +
                  kRule + "Outer Model Loadings: (With Individual Sign Changes)\r\n" +
                  indicatorColumns +
                  "0.8200\t0.5800\t1.0000\t\r\n0.7800\t0.6200\t1.0000\t\r\n"
                  "0.8000\t0.6000\t1.0000\t\r\n" +
                  kRule + "Outer Model Loadings: (With Construct Level Sign Changes)\r\n" +
                  indicatorColumns +
                  "0.8200\t0.5800\t1.0000\t\r\n0.7800\t0.6200\t1.0000\t\r\n"
                  "0.8000\t0.6000\t1.0000\t\r\n" +
                  kRule);
    // The construct-level change negates the weights of the reversed block too.
    EXPECT_NE(readFile(dir / "raw_wts.out")
                  .find("Outer Model Weights: (With Construct Level Sign Changes)\r\n" +
                        indicatorColumns + "-0.6200\t-0.4800\t1.0000\t\r\n"),
              std::string::npos);
}

TEST(RawFilesTest, AppendedNamesAndTheStatusOfAPathFileThatCannotBeOpened)
{
    TempDir dir;
    Document document;
    RunState run;
    ResultSet results;
    fillTwoBlocks(document, run, results);
    document.settings.resamplingFlags = kPreprocessNormal | kOutputRawData;
    ASSERT_EQ(writeResamplingReport(document, run, results, RunKind::Bootstrap,
                                    (dir / "BOOTmodel.out").string(), true),
              kOk);
    for (const char* name : {"BOOTmodel.raw_wts.out", "BOOTmodel.raw_lds.out", "BOOTmodel.raw_pth.out"})
        EXPECT_EQ(readFile(dir / name).rfind(kTwoBlocksHeader + kRule, 0), 0u) << name;
    EXPECT_FALSE(std::filesystem::exists(dir / "raw_wts.out"));

    // A path raw file that cannot be opened fails the extraction; the others are written.
    std::filesystem::create_directory(dir / "raw_pth.out");
    EXPECT_NE(writeResamplingReport(document, run, results, RunKind::Bootstrap,
                                    (dir / "BOOTmodel.out").string(), false),
              kOk);
    EXPECT_EQ(readFile(dir / "raw_wts.out").rfind(kTwoBlocksHeader, 0), 0u);
    EXPECT_EQ(readFile(dir / "BOOTmodel.out").rfind(kTwoBlocksHeader, 0), 0u);
}

// One deck of an engine listing for the two-block model in the engine's columns:
// SUBSAMPLE (0 the full sample), the path Alpha -> Beta, and the weights and loadings of
// a1, a2, b1. A failed deck stops after its dimension header with the engine's error line;
// a garbled one prints the residual variance of b1 as "garbage".
std::string listingDeck(int subsample, bool failed, double path, const std::vector<double>& weights,
                        const std::vector<double>& loadings, bool garbled = false)
{
    auto f = [](double v, std::size_t width, int decimals) {
        const std::string text = formatFixed(v, decimals);
        return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
    };
    std::string text;
    if (subsample > 0)
        text += " Subsample: " + std::to_string(subsample) + "\n";
    text += "0Dimension No.  1\n";
    if (failed)
        return text + "0   +++ Error 345 in PLSX,  Latent variable has zero variance.\n"
                      "0        ==KSTW problem, eh?\n";
    const std::string rule(30, '=');
    text += "0Partial Least-Squares Parameter Estimation\n0B  .. Path coefficients \n " + rule +
            "\n             Alpha     Beta\n " + std::string(30, '-') + "\n";
    text += " Alpha     " + f(0.0, 10, 3) + f(0.0, 10, 3) + "\n";
    text += " Beta      " + f(path, 10, 3) + f(0.0, 10, 3) + "\n";
    text += "0Inner Model\n =====\n heading\n -----\n";
    text += " Alpha   " + f(0.0, 12, 4) + f(0.25, 10, 4) + f(0.0, 10, 4) + f(0.5, 10, 4) +
            f(0.6, 10, 4) + f(0.7, 10, 4) + "\n";
    text += " Beta    " + f(0.0, 12, 4) + f(1.25, 10, 4) + f(0.2, 10, 4) + f(0.5, 10, 4) +
            f(0.6, 10, 4) + f(0.7, 10, 4) + "\n";
    text += "0Outer Model\n =====\n heading\n";
    const char* names[] = {" a1      ", " a2      ", " b1      "};
    for (std::size_t k = 0; k < 3; ++k) {
        if (k == 0 || k == 2)
            text += " -----\n    Block     outward\n";
        text += names[k] + f(weights[k], 12, 4) + f(loadings[k], 10, 4) + f(0.0, 10, 4) +
                (garbled && k == 2 ? std::string("   garbage") : f(0.3, 10, 4)) + f(0.4, 10, 4) +
                f(0.2, 10, 4) + "\n";
    }
    return text + "0        ==KSTW no prob, eh?\n";
}

TEST(ResamplingListingTest, BadDeckSevenOfTwentyIsListedByDeckAndChangesCountRows)
{
    TempDir dir;
    Document document;
    RunState run;
    buildNamedModel(document, kNamedTwoBlocks);
    document.ownerLine = "tester";
    document.setRawShape({0, 50});
    run.decksExpected = 20;
    run.deckStatus.assign(21, 5);
    run.deckStatus[7] = 6;
    document.settings.resamplingFlags = kPreprocessInd | kPreprocessReport;
    std::string listing;
    for (int deck = 0; deck <= 20; ++deck) {
        const double a1 = deck == 8 ? -0.8 : 0.8 + deck / 1000.0;
        listing += listingDeck(deck, deck == 7, 0.4 + deck / 1000.0, {0.6, 0.5, 1.0},
                               {a1, 0.6, 1.0});
    }
    writeFile(dir / "BOOTmodel.lst", listing);
    ResultSet results;
    const std::string listingPath = (dir / "BOOTmodel.lst").string();
    ErrorText errors;
    ASSERT_EQ(extractResults(document, run, results, RunKind::Bootstrap, listingPath, 1, errors),
              kOk);
    ASSERT_EQ(results.goodSubsamples, 19u);
    EXPECT_DOUBLE_EQ(results.table(TableId::Loadings).deckRow(7)[0], -0.8);  // deck 8
    ResamplingFiles files;
    files.suppliedValues = (dir / "parameters.sub").string();
    ASSERT_EQ(writeResamplingResults(document, run, results, RunKind::Bootstrap, listingPath, files),
              kOk);
    const std::string text = readFile(dir / "BOOTmodel.out");
    EXPECT_NE(text.find("Number of samples generated: 20\r\n\r\nNumber of good samples: 19\r\n\r\n"
                        "The following samples were not included in the calculations due\r\n"
                        "to error detection:\r\n    7\r\n\r\n"),
              std::string::npos);
    EXPECT_EQ(linesStartingWith(text, {"Sample"}),
              std::vector<std::string>{"Sample 7, Latent Variable Alpha   , Indicator a1      , "
                                       "changed from negative to positive."});
}

TEST(ResultFileNamesTest, ReportNeverTakesTheListingsName)
{
    const std::vector<std::pair<std::string, std::string>> cases{
        {"/data/BOOTmodel.lst", "/data/BOOTmodel.out"},
        {"/data/v1.2/JACK", "/data/v1.2/JACK.out"},
        {"model", "model.out"},
        {"/data/results.out", "/data/results.out.out"},
    };
    for (const auto& [listing, report] : cases)
        EXPECT_EQ(resamplingReportPath(listing), report) << listing;
}

TEST(ResultFileNamesTest, RawFilesBesideTheReportOrNamedAfterIt)
{
    const RawFileNames plain = rawFileNames("/data/BOOTmodel.out", false);
    EXPECT_EQ(plain.weights, "/data/raw_wts.out");
    EXPECT_EQ(plain.loadings, "/data/raw_lds.out");
    EXPECT_EQ(plain.paths, "/data/raw_pth.out");
    const RawFileNames appended = rawFileNames("/data/BOOTmodel.out", true);
    EXPECT_EQ(appended.weights, "/data/BOOTmodel.raw_wts.out");
    EXPECT_EQ(appended.loadings, "/data/BOOTmodel.raw_lds.out");
    EXPECT_EQ(appended.paths, "/data/BOOTmodel.raw_pth.out");
    EXPECT_EQ(rawFileNames("JACK.out", false).paths, "raw_pth.out");
}

TEST(ResamplingListingTest, CleanDeckWhoseResultsCannotBeReadIsLeftOutAndListed)
{
    TempDir dir;
    Document document;
    RunState run;
    buildNamedModel(document, kNamedTwoBlocks);
    document.ownerLine = "tester";
    document.setRawShape({0, 50});
    run.decksExpected = 6;
    run.deckStatus = {5, 5, 6, 5, 5, 5, 5};
    document.settings.resamplingFlags = kPreprocessNormal;
    std::string listing;
    for (int deck = 0; deck <= 6; ++deck)
        listing += listingDeck(deck, deck == 2, 0.4 + deck / 100.0, {0.6, 0.5, 1.0},
                               {0.8, 0.6, 1.0}, deck == 4);
    writeFile(dir / "BOOTmodel.lst", listing);
    ResultSet results;
    const std::string listingPath = (dir / "BOOTmodel.lst").string();
    ErrorText errors;
    ASSERT_EQ(extractResults(document, run, results, RunKind::Bootstrap, listingPath, 1, errors),
              kOk);
    EXPECT_EQ(results.unreadableDecks, std::vector<std::size_t>{4});
    ASSERT_EQ(results.goodSubsamples, 4u);
    // Rows 1 to 4 hold decks 1, 3, 5 and 6; no row of zeros enters the statistics.
    const ResultTable& paths = results.table(TableId::PathCoefficients);
    ASSERT_EQ(paths.deckRows(), 5u);
    const std::vector<int> decks{0, 1, 3, 5, 6};
    double sum = 0.0;
    for (std::size_t row = 0; row < decks.size(); ++row) {
        EXPECT_DOUBLE_EQ(paths.deckRow(row)[0], 0.4 + decks[row] / 100.0) << row;
        if (row > 0)
            sum += 0.4 + decks[row] / 100.0;
    }
    ASSERT_EQ(writeResamplingResults(document, run, results, RunKind::Bootstrap, listingPath, {}), kOk);
    EXPECT_DOUBLE_EQ(paths.statisticRow(kSubsampleMean)[0], sum / 4);
    const std::string text = readFile(dir / "BOOTmodel.out");
    EXPECT_NE(text.find("Number of samples generated: 6\r\n\r\nNumber of good samples: 4\r\n\r\n"
                        "The following samples were not included in the calculations due\r\n"
                        "to error detection:\r\n    2,4\r\n\r\n"
                        "Of these, the engine ran these samples clean but their results could "
                        "not be read\r\nfrom the listing:\r\n    4\r\n\r\n"),
              std::string::npos)
        << text.substr(0, 600);
}

TEST(ResamplingListingTest, FullSampleThatCannotBeReadGivesItsOwnCode)
{
    TempDir dir;
    Document document;
    RunState run;
    buildNamedModel(document, kNamedTwoBlocks);
    run.decksExpected = 3;
    run.deckStatus = {5, 5, 5, 5};
    std::string listing;
    for (int deck = 0; deck <= 3; ++deck)
        listing += listingDeck(deck, false, 0.4, {0.6, 0.5, 1.0}, {0.8, 0.6, 1.0}, deck == 0);
    writeFile(dir / "BOOTmodel.lst", listing);
    ResultSet results;
    ErrorText errors;
    EXPECT_EQ(extractResults(document, run, results, RunKind::Bootstrap,
                             (dir / "BOOTmodel.lst").string(), 1, errors),
              kListingUnreadable);
}

}  // namespace
}  // namespace kestrova
