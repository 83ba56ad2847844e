// Every number of the results export at full precision: after ECSI runs with ACCURACY 12,
// every value of every CSV file the export writes is compared with the tests' own
// computation from the raw data (tests/common/reference_pls.h: estimator and statistics
// written from docs/statistics.md), for a standard run and for a bootstrap of 200 samples
// supplied in a draws file.
//
// Tolerance: |exported - expected| <= 1e-8 * max(|expected|, floor), and NA only where the
// computation gives NA. The engine holds ACCURACY to 8 digits: it stops once no weight
// changes by 1e-8, when the ECSI estimates are within about 1e-10 of the exact fixed point
// (2e-10 against the published estimates). The criteria and the bootstrap statistics are
// smooth functions of them (the BCa bounds through the count of samples below the
// estimate, which no sample is near enough to change), while a value taken from the
// four-decimal listing misses by 1e-5 or more. The standard run is held to 1e-8 relative,
// with a floor of 1e-3 that makes the rule absolute (1e-11) near zero, where p-values of
// 1e-20 keep only the last bits of 2 (1 - Phi(t)). A bootstrap sample's estimates carry
// the same absolute error of about 1e-10 however small the value, so a percentile bound
// of -0.004 is off by 1e-7 relative: the bootstrap tables are held to 1e-8 absolute below
// 1 (floor 1) and relative above it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../common/bootstrap_draws_file.h"
#include "../common/ecsi_model.h"
#include "../common/test_paths.h"
#include "../common/text_lines.h"
#include "../support/temp_dir.h"
#include "common/reference_pls.h"
#include "deck/resampling_deck.h"
#include "doubles/recording_host.h"
#include "model/document.h"
#include "pipeline/export_results.h"
#include "pipeline/pipeline.h"

namespace kestrova::export_precision_test {
namespace {

// Declared here so that they hide the product's names a batch of the unity build may bring
// into the enclosing namespace.
using reference::BootstrapSummary;
using reference::chainPairs;
using reference::correlations;
using reference::endogenous;
using reference::Estimates;
using reference::FitValues;
using reference::htmtPairs;
using reference::Matrix;
using reference::Model;
using reference::Resampling;
using reference::Sample;
using reference::Scheme;
using reference::Vector;

constexpr double kRelative = 1e-8;
constexpr double kStandardFloor = 1e-3;
constexpr double kBootstrapFloor = 1.0;

bool agrees(double exported, double expected, double floor)
{
    if (std::isnan(expected))
        return std::isnan(exported);
    return !std::isnan(exported) &&
           std::fabs(exported - expected) <= kRelative * std::max(std::fabs(expected), floor);
}

std::string text(double v)
{
    std::ostringstream out;
    out.precision(17);
    out << v;
    return out.str();
}

// --- Expected tables and the exported files -------------------------------------------------

// One table of the export as the computation expects it: the header, and per row the key
// fields and the numbers of the remaining columns.
struct Table {
    std::vector<std::string> header;
    std::size_t keys = 1;
    bool square = false;  // a square table: the header's first field is not checked
    std::vector<std::pair<std::vector<std::string>, Vector>> rows;
};

// The fields of the lines of an exported CSV file (the ECSI labels need no quotes).
std::vector<std::vector<std::string>> readCsv(const std::filesystem::path& path)
{
    std::vector<std::vector<std::string>> lines;
    for (const std::string& line : crlfLines(testing::readFile(path))) {
        std::vector<std::string>& fields = lines.emplace_back();
        std::stringstream in(line);
        for (std::string field; std::getline(in, field, ',');)
            fields.push_back(field);
    }
    return lines;
}

// The differences between the exported file FILE and the table EXPECTED, one line each; the
// number of values compared and the largest relative difference are added to the totals.
std::vector<std::string> differences(const std::filesystem::path& file, const Table& expected,
                                     double floor, std::size_t& compared, double& largest)
{
    const std::string name = file.filename().string();
    std::vector<std::string> found;
    const auto lines = readCsv(file);
    if (lines.empty())
        return {name + ": empty"};
    std::vector<std::string> header = lines[0];
    if (expected.square && !header.empty())
        header[0] = expected.header[0];
    if (header != expected.header)
        found.push_back(name + ": header differs");
    if (lines.size() != expected.rows.size() + 1)
        found.push_back(name + ": " + std::to_string(lines.size() - 1) + " rows, expected " +
                        std::to_string(expected.rows.size()));
    std::set<std::vector<std::string>> seen;
    for (std::size_t l = 1; l < lines.size(); ++l) {
        const std::vector<std::string>& fields = lines[l];
        const std::vector<std::string> key(fields.begin(),
                                           fields.begin() + static_cast<long>(std::min(expected.keys, fields.size())));
        std::string label;
        for (const std::string& k : key)
            label += (label.empty() ? "" : " ") + k;
        const auto row = std::find_if(expected.rows.begin(), expected.rows.end(),
                                      [&](const auto& r) { return r.first == key; });
        if (row == expected.rows.end() || !seen.insert(key).second) {
            found.push_back(name + ": unexpected row " + label);
            continue;
        }
        if (fields.size() != expected.header.size()) {
            found.push_back(name + " " + label + ": " + std::to_string(fields.size()) + " fields");
            continue;
        }
        for (std::size_t c = expected.keys; c < fields.size(); ++c) {
            const double want = row->second[c - expected.keys];
            // strtod, unlike stod, reads the subnormal p-values of very large t.
            const double got =
                fields[c] == "NA" ? reference::kUndefined : std::strtod(fields[c].c_str(), nullptr);
            ++compared;
            if (agrees(got, want, floor))
                continue;
            const double relative =
                std::fabs(got - want) / std::max(std::fabs(want), floor);
            if (std::isfinite(relative))
                largest = std::max(largest, relative);
            found.push_back(name + " " + label + " " + expected.header[c] + ": exported " +
                            fields[c] + ", expected " + text(want) + " (relative difference " +
                            text(relative) + ")");
        }
    }
    return found;
}

// Compares every CSV file of FOLDER with EXPECTED (by file name), and that there are no others.
void expectFolderEquals(const std::filesystem::path& folder, const std::map<std::string, Table>& expected,
                        double floor)
{
    std::set<std::string> written;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".csv")
            written.insert(entry.path().filename().string());
    std::set<std::string> names;
    for (const auto& [name, table] : expected)
        names.insert(name);
    EXPECT_EQ(written, names);
    std::size_t compared = 0, failing = 0;
    double largest = 0.0;
    for (const auto& [name, table] : expected) {
        if (!written.contains(name))
            continue;
        const std::vector<std::string> found =
            differences(folder / name, table, name.starts_with("bootstrap_") ? floor : kStandardFloor,
                        compared, largest);
        failing += found.size();
        if (found.empty())
            continue;
        std::string message;
        for (const std::string& line : found)
            message += line + "\n";
        ADD_FAILURE() << found.size() << " differences in " << name << ":\n" << message;
    }
    EXPECT_EQ(failing, 0u) << "of " << compared << " values; largest relative difference "
                           << largest;
    EXPECT_GT(compared, 0u);
}

// --- The tables of the export, from the computation -----------------------------------------

std::vector<std::string> labels(const Model& m, const std::pair<std::size_t, std::size_t>& pair)
{
    return {m.constructs[pair.first], m.constructs[pair.second]};
}

// The construct and indicator of each indicator, in model order.
std::vector<std::vector<std::string>> indicatorKeys(const Model& m)
{
    std::vector<std::vector<std::string>> keys;
    for (std::size_t j = 0; j < m.constructs.size(); ++j)
        for (const std::string& name : m.indicators[j])
            keys.push_back({m.constructs[j], name});
    return keys;
}

// The tables of a standard export of MODEL: the estimates E from the correlations R of N cases.
std::map<std::string, Table> standardTables(const Model& m, const Matrix& R, const Estimates& e,
                                            std::size_t n)
{
    const std::size_t blocks = m.constructs.size();
    std::map<std::string, Table> t;

    Table& reliability = t["reliability.csv"];
    reliability.header = {"construct", "alpha", "rho_a", "rho_c", "ave"};
    for (std::size_t j = 0; j < blocks; ++j) {
        const reference::Reliability r = reference::reliability(m, R, e, j);
        reliability.rows.push_back({{m.constructs[j]}, {r.alpha, r.rhoA, r.rhoC, r.ave}});
    }

    Table& fl = t["fornell_larcker.csv"];
    Table& htmt = t["htmt.csv"];
    for (Table* square : {&fl, &htmt}) {
        square->square = true;
        square->header = {""};
        square->header.insert(square->header.end(), m.constructs.begin(), m.constructs.end());
    }
    for (std::size_t a = 0; a < blocks; ++a) {
        Vector flRow, htmtRow;
        for (std::size_t b = 0; b < blocks; ++b) {
            flRow.push_back(a == b ? std::sqrt(reference::reliability(m, R, e, a).ave)
                                   : e.scoreCorrelations[a][b]);
            htmtRow.push_back(reference::htmt(m, R, a, b));
        }
        fl.rows.push_back({{m.constructs[a]}, flRow});
        htmt.rows.push_back({{m.constructs[a]}, htmtRow});
    }

    Table& outer = t["vif_outer.csv"];
    outer.header = {"construct", "indicator", "vif"};
    outer.keys = 2;
    for (std::size_t j = 0; j < blocks; ++j) {
        const Vector vif = reference::outerVif(m, R, j);
        for (std::size_t k = 0; k < vif.size(); ++k)
            outer.rows.push_back({{m.constructs[j], m.indicators[j][k]}, {vif[k]}});
    }

    Table& inner = t["vif_inner.csv"];
    inner.header = {"construct", "predictor", "vif"};
    inner.keys = 2;
    Table& r2 = t["r2.csv"];
    r2.header = {"construct", "r2", "r2_adj"};
    for (std::size_t j : endogenous(m)) {
        const std::vector<std::size_t> predictors = m.predictors(j);
        for (std::size_t p : predictors)
            inner.rows.push_back({{m.constructs[j], m.constructs[p]}, {reference::innerVif(m, e, j, p)}});
        r2.rows.push_back({{m.constructs[j]},
                           {e.rsquared[j], reference::adjustedRSquared(e.rsquared[j], n, predictors.size())}});
    }

    Table& effects = t["effects.csv"];
    effects.header = {"from", "to", "direct", "indirect", "total"};
    effects.keys = 2;
    const reference::Effects fx = reference::effects(m, e.paths);
    for (const auto& pair : chainPairs(m, 1)) {
        const auto [x, y] = pair;
        effects.rows.push_back({labels(m, pair), {fx.direct[x][y], fx.indirect[x][y], fx.total[x][y]}});
    }

    Table& f2 = t["f2.csv"];
    f2.header = {"from", "to", "f2"};
    f2.keys = 2;
    Table& paths = t["paths.csv"];
    paths.header = {"from", "to", "path"};
    paths.keys = 2;
    for (std::size_t q = 0; q < m.paths.size(); ++q) {
        f2.rows.push_back({labels(m, m.paths[q]), {reference::effectSize(m, e, m.paths[q].first, m.paths[q].second)}});
        paths.rows.push_back({labels(m, m.paths[q]), {e.paths[q]}});
    }

    Table& weights = t["weights.csv"];
    weights.header = {"construct", "indicator", "weight"};
    Table& loadings = t["loadings.csv"];
    loadings.header = {"construct", "indicator", "loading"};
    const auto keys = indicatorKeys(m);
    for (std::size_t k = 0; k < keys.size(); ++k) {
        weights.rows.push_back({keys[k], {e.weights[k]}});
        loadings.rows.push_back({keys[k], {e.loadings[k]}});
    }
    weights.keys = loadings.keys = 2;
    return t;
}

// A bootstrap table: per row its key and the summary of one value of FitValues.
Table bootstrapTable(const std::vector<std::string>& keyHeader,
                     const std::vector<std::vector<std::string>>& keys, const Resampling& r,
                     Vector FitValues::*values, double level)
{
    Table t;
    t.header = keyHeader;
    for (const char* column : {"original", "mean", "se", "t", "p", "pct_lo", "pct_hi", "bca_lo", "bca_hi"})
        t.header.push_back(column);
    t.keys = keyHeader.size();
    for (std::size_t k = 0; k < keys.size(); ++k) {
        Vector samples, jackknife;
        for (const FitValues& s : r.samples)
            samples.push_back((s.*values)[k]);
        for (const FitValues& s : r.leaveOut)
            jackknife.push_back((s.*values)[k]);
        const BootstrapSummary b = reference::summarise((r.original.*values)[k], samples, jackknife, level);
        t.rows.push_back({keys[k], {b.original, b.mean, b.se, b.t, b.p, b.pctLo, b.pctHi, b.bcaLo, b.bcaHi}});
    }
    return t;
}

void addBootstrapTables(std::map<std::string, Table>& t, const Model& m, const Resampling& r,
                        double level)
{
    std::vector<std::vector<std::string>> pathKeys, indirectKeys, totalKeys, r2Keys, htmtKeys;
    for (const auto& pair : m.paths)
        pathKeys.push_back(labels(m, pair));
    for (const auto& pair : chainPairs(m, 2))
        indirectKeys.push_back(labels(m, pair));
    for (const auto& pair : chainPairs(m, 1))
        totalKeys.push_back(labels(m, pair));
    for (std::size_t j : endogenous(m))
        r2Keys.push_back({m.constructs[j]});
    for (const auto& pair : htmtPairs(m))
        htmtKeys.push_back(labels(m, pair));
    const std::vector<std::string> link{"from", "to"}, indicator{"construct", "indicator"};
    t["bootstrap_paths.csv"] = bootstrapTable(link, pathKeys, r, &FitValues::paths, level);
    t["bootstrap_weights.csv"] = bootstrapTable(indicator, indicatorKeys(m), r, &FitValues::weights, level);
    t["bootstrap_loadings.csv"] = bootstrapTable(indicator, indicatorKeys(m), r, &FitValues::loadings, level);
    t["bootstrap_indirect_effects.csv"] = bootstrapTable(link, indirectKeys, r, &FitValues::indirect, level);
    t["bootstrap_total_effects.csv"] = bootstrapTable(link, totalKeys, r, &FitValues::total, level);
    t["bootstrap_r2.csv"] = bootstrapTable({"construct"}, r2Keys, r, &FitValues::rsquared, level);
    t["bootstrap_htmt.csv"] =
        bootstrapTable({"construct_1", "construct_2"}, htmtKeys, r, &FitValues::htmt, level);
}

// --- The runs -------------------------------------------------------------------------------

class ExportFullPrecision : public ::testing::Test {
protected:
    ExportFullPrecision()
    {
        EXPECT_TRUE(buildEcsiModel(document, kestrova::testing::testData("ecsi")));
        document.graphPath = (dir / "mobi.gph").string();
        document.settings.accuracy = 12;
        context.options.workingDirectory = dir.path().string();
        model = reference::readModelText(kestrova::testing::testData("ecsi/model.txt"));
        data = reference::readRawData(kestrova::testing::testData("ecsi/mobi.raw"), model);
    }

    testing::TempDir dir;
    Document document;
    RecordingHost host;
    PipelineContext context;
    Model model;
    Matrix data;
};

TEST_F(ExportFullPrecision, EveryValueOfAStandardRunsCsvFilesEqualsTheIndependentComputation)
{
    ASSERT_EQ(data.size(), 250u);
    ASSERT_EQ(Execute(document, RunKind::Standard, host, context), kOk);
    ASSERT_EQ(ExportResults(document, host, context, (dir / "out").string()), kOk);
    EXPECT_TRUE(host.boxes.empty()) << host.boxes.front().text;

    const Matrix R = correlations(data);
    const Estimates e = reference::estimate(model, R, Scheme::Path);
    ASSERT_TRUE(e.converged);
    expectFolderEquals(dir / "out", standardTables(model, R, e, data.size()), kStandardFloor);
}

TEST_F(ExportFullPrecision, EveryValueOfABootstrapsCsvFilesEqualsTheRecomputationFromItsSamples)
{
    // 200 samples of the tests' own generator, supplied in a draws file; construct-level
    // sign changes, the default.
    const auto drawn = testing::writeDrawsFile(dir / "draws.txt", 200, 250, 250);
    context.options.bootstrapDrawsFile = (dir / "draws.txt").string();
    ASSERT_EQ(document.settings.resamplingFlags, kPreprocessCst);
    ASSERT_EQ(Execute(document, RunKind::Bootstrap, host, context), kOk);
    ASSERT_EQ(context.run.keptDeckStatus.size(), 201u);
    for (std::int32_t status : context.run.keptDeckStatus)
        ASSERT_EQ(status, kDeckGood);
    std::vector<Sample> samples;
    for (const std::vector<std::int32_t>& sample : drawn)
        samples.emplace_back(sample.begin(), sample.end());
    ASSERT_EQ(ExportResults(document, host, context, (dir / "out").string()), kOk);
    EXPECT_TRUE(host.boxes.empty()) << host.boxes.front().text;

    const Matrix R = correlations(data);
    const Estimates e = reference::estimate(model, R, Scheme::Path);
    const Resampling r = reference::resample(model, data, Scheme::Path, samples, true);
    ASSERT_EQ(r.leaveOut.size(), 250u);
    std::map<std::string, Table> expected = standardTables(model, R, e, data.size());
    addBootstrapTables(expected, model, r, 0.95);  // the default confidence level, 95 %
    expectFolderEquals(dir / "out", expected, kBootstrapFloor);
}

}  // namespace
}  // namespace kestrova::export_precision_test
