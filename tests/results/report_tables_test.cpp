/*
 * Checks how a results report is turned into named tables, how these come out as CSV, workbook and
 * HTML, and which values get marked as missing a guideline or as significant. The table tests
 * build a report from the small fixture model, and one adds a blindfolding result by hand before
 * asking for the tables. The guideline and star tests need no model: they feed in hand-made tables
 * and p-values placed on and around the thresholds.
 */
#include "results/report_tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "../support/temp_dir.h"
#include "results/result_layout.h"
#include "results/results_export.h"
#include "results/results_report.h"
#include "results/results_workbook.h"
#include "tiny_model.h"

namespace kestrova {
namespace {

using testing::readFile;
using testing::TempDir;
using testing::TinyModel;

constexpr double kMissing = std::numeric_limits<double>::quiet_NaN();

class TinyTables : public TinyModel {
protected:
    // Each call builds a new report from the fixture's current state and returns it by value, so a
    // test can add optional parts to its own copy.
    ResultsReport report()
    {
        return buildResultsReport(resultLayoutOf(document), results, cases, 1, false, nullptr,
                                  0.95);
    }
};

std::vector<std::string> namesOf(const std::vector<ReportTable>& tables)
{
    std::vector<std::string> names;
    for (const ReportTable& t : tables)
        names.push_back(t.name);
    return names;
}

TEST_F(TinyTables, StandardRunGivesThePaperOrderWithoutBootstrapOrQ2)
{
    // The comparison covers order as well as content, so a new table has to be entered here at its
    // place in the sequence.
    EXPECT_EQ(namesOf(reportTables(report())),
              (std::vector<std::string>{"paths", "loadings", "weights", "reliability",
                                        "fornell_larcker", "htmt", "vif_outer", "vif_inner",
                                        "r2", "f2", "effects"}));
}

TEST_F(TinyTables, BlindfoldingAddsQ2WithTheBlockThenItsIndicators)
{
    ResultsReport r = report();
    // B is block 1 of the layout (the ghost G is left out).
    r.blindfold = BlindfoldResult{1, true, 7, 12.0, 16.0, 0.25, {5.0, 7.0}, {8.0, 8.0},
                                  {0.375, 0.125}};
    const std::vector<ReportTable> tables = reportTables(r);
    ASSERT_EQ(tables.back().name, "q2");
    const ReportTable& q2 = tables.back();
    EXPECT_EQ(q2.title,
              "Q-squared (blindfolding, cross-validated redundancy, omission distance 7)");
    EXPECT_EQ(q2.columns, (std::vector<std::string>{"construct", "indicator", "sse", "sso", "q2"}));
    ASSERT_EQ(q2.rows.size(), 3u);
    // The block's row comes first, with an empty indicator key. Its sums are those of the
    // indicators, 5 + 7 = 12 and 8 + 8 = 16, and each q2 is 1 - sse / sso, as in 1 - 7 / 8 = 0.125
    // for b2.
    EXPECT_EQ(q2.rows[0].keys, (std::vector<std::string>{"B", ""}));
    EXPECT_EQ(q2.rows[0].values, (std::vector<double>{12.0, 16.0, 0.25}));
    EXPECT_EQ(q2.rows[2].keys, (std::vector<std::string>{"B", "b2"}));
    EXPECT_EQ(q2.rows[2].values, (std::vector<double>{7.0, 8.0, 0.125}));

    TempDir dir;
    ASSERT_EQ(exportResults(r, dir.path().string(), {}).status, kOk);
    // In the CSV the empty key leaves an empty field and numbers have no padding zeros, while the
    // HTML below shows three decimals.
    EXPECT_EQ(readFile(dir / "q2.csv"),
              "construct,indicator,sse,sso,q2\r\nB,,12,16,0.25\r\nB,b1,5,8,0.375\r\n"
              "B,b2,7,8,0.125\r\n");
    EXPECT_TRUE(std::filesystem::file_size(dir / kWorkbookFile) > 0);
    const std::string html = readFile(dir / "report.html");
    EXPECT_NE(html.find("<td>B</td><td>b2</td><td>7.000</td><td>8.000</td><td>0.125</td>"),
              std::string::npos);
}

TEST(Guidelines, MissedValuesAreTheOnesBeyondTheirThreshold)
{
    // The number after the columns tells how many of them are keys. The value indexes in the cases
    // count from the first column after the keys, so value 0 is alpha here and the VIF in the next
    // table.
    const ReportTable reliability{"reliability", "", {"construct", "alpha", "rho_a", "rho_c", "ave"},
                                  1, {{{"A"}, {0.69, 0.71, 0.7, 0.49}}, {{"B"}, {kMissing, 0.9, 0.9, 0.5}}}};
    // 5.01 and 5.0 lie on either side of a strict limit: a value equal to it still meets the
    // guideline.
    const ReportTable vif{"vif_inner", "", {"construct", "predictor", "vif"}, 2,
                          {{{"B", "A"}, {5.01}}, {{"B", "C"}, {5.0}}}};
    const ReportTable htmt{"htmt", "", {"", "A", "B"}, 1,
                           {{{"A"}, {kMissing, 0.91}}, {{"B"}, {0.91, kMissing}}}};
    const ReportTable paths{"bootstrap_paths", "", {"from", "to", "original", "p"}, 2,
                            {{{"A", "B"}, {0.2, 0.051}}, {{"A", "C"}, {0.2, 0.049}}}};
    // Diagonal: square roots of the AVE; A-B 0.75 exceeds B's 0.7, A-C 0.5 exceeds neither.
    const ReportTable fl{"fornell_larcker", "", {"", "A", "B", "C"}, 1,
                         {{{"A"}, {0.8, 0.75, 0.5}}, {{"B"}, {-0.75, 0.7, 0.1}},
                          {{"C"}, {0.5, 0.1, 0.9}}}};
    // An empty text means that there is nothing to mark: the value meets its guideline, is
    // undefined, or has no guideline, like the original path coefficient. The -0.75 in row B of
    // the Fornell-Larcker table is marked too, so the size of a correlation counts and not its
    // sign; the diagonal is not judged.
    const struct {
        const ReportTable* table;
        std::size_t row, value;
        std::string_view missed;
    } cases[] = {
        {&reliability, 0, 0, "Cronbach's alpha below 0.7"},
        {&reliability, 0, 1, ""},
        {&reliability, 0, 2, ""},  // exactly at the threshold meets it
        {&reliability, 0, 3, "AVE below 0.5"},
        {&reliability, 1, 0, ""},  // not defined: nothing to judge
        {&reliability, 1, 3, ""},
        {&vif, 0, 0, "VIF above 5"},
        {&vif, 1, 0, ""},
        {&htmt, 0, 1, "HTMT above 0.9"},
        {&htmt, 0, 0, ""},
        {&paths, 0, 1, "not significant (p above 0.05)"},
        {&paths, 1, 1, ""},
        {&paths, 0, 0, ""},
        {&fl, 0, 1, "correlation above the square root of an AVE (Fornell-Larcker)"},
        {&fl, 1, 0, "correlation above the square root of an AVE (Fornell-Larcker)"},
        {&fl, 0, 2, ""},
        {&fl, 1, 1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(missedGuideline(*c.table, c.row, c.value), c.missed)
            << c.table->name << " " << c.row << " " << c.value;
}

TEST(SignificanceStars, FollowTheUsualLevels)
{
    // Each level excludes its upper bound: 0.00099 earns three stars but 0.001 only two, and 0.05
    // earns none. A missing p-value gets no stars either.
    const std::pair<double, std::string_view> cases[] = {
        {0.0, "***"}, {0.00099, "***"}, {0.001, "**"}, {0.0099, "**"}, {0.01, "*"},
        {0.0499, "*"}, {0.05, ""},      {0.7, ""},     {kMissing, ""}};
    for (const auto& [p, stars] : cases)
        EXPECT_EQ(significanceStars(p), stars) << p;
}

}  // namespace
}  // namespace kestrova
