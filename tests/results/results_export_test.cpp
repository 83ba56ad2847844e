#include "results/results_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../support/temp_dir.h"
#include "results/html_report.h"
#include "results/result_layout.h"
#include "results/results_report.h"
#include "tiny_model.h"

namespace kestrova {
namespace {

using testing::readFile;
using testing::TempDir;
using testing::TinyModel;
using testing::writeFile;

TEST(CsvNumber, ReadsBackExactlyAndSaysNAForNonNumbers)
{
    EXPECT_EQ(csvNumber(0.5), "0.5");
    EXPECT_EQ(csvNumber(-0.6005), "-0.6005");
    EXPECT_EQ(csvNumber(1.0 / 3.0), "0.3333333333333333");
    EXPECT_EQ(csvNumber(1e-20), "1e-20");
    EXPECT_EQ(csvNumber(std::numeric_limits<double>::quiet_NaN()), "NA");
    EXPECT_EQ(csvNumber(std::numeric_limits<double>::infinity()), "NA");
}

TEST(CsvField, QuotesWhatWouldSplitAField)
{
    EXPECT_EQ(csvField("Image"), "Image");
    EXPECT_EQ(csvField("Value, perceived"), "\"Value, perceived\"");
    EXPECT_EQ(csvField("say \"hi\""), "\"say \"\"hi\"\"\"");
    EXPECT_EQ(csvField("two\r\nlines"), "\"two\r\nlines\"");
}

TEST(HtmlEscape, WritesEntities)
{
    EXPECT_EQ(htmlEscape("a<b & \"c\">"), "a&lt;b &amp; &quot;c&quot;&gt;");
}

class TinyExport : public TinyModel {
protected:
    ResultsReport report(bool bootstrap = false)
    {
        return buildResultsReport(resultLayoutOf(document), results, cases, 1, bootstrap,
                                  nullptr, 0.95);
    }
    TempDir dir;
};

TEST_F(TinyExport, WritesFixedFilesWithLabelsAsInTheModel)
{
    document.constructAt(0)->label = "A, first";
    ASSERT_EQ(exportResults(report(), (dir / "out").string(), {}).status, kOk);
    EXPECT_EQ(readFile(dir / "out" / "paths.csv"), "from,to,path\r\n\"A, first\",B,0.57735\r\n");
    EXPECT_EQ(readFile(dir / "out" / "weights.csv"),
              "construct,indicator,weight\r\n\"A, first\",a1,0.5\r\n\"A, first\",a2,0.5\r\n"
              "B,b1,0.5\r\nB,b2,0.5\r\n");
    EXPECT_EQ(readFile(dir / "out" / "loadings.csv"),
              "construct,indicator,loading\r\n\"A, first\",a1,0.9\r\n\"A, first\",a2,0.8\r\n"
              "B,b1,0.7\r\nB,b2,0.6\r\n");
    EXPECT_EQ(readFile(dir / "out" / "vif_inner.csv"),
              "construct,predictor,vif\r\nB,\"A, first\",1\r\n");
    const std::string htmt = readFile(dir / "out" / "htmt.csv");
    EXPECT_EQ(htmt.substr(0, htmt.find("\r\n") + 2), ",\"A, first\",B\r\n");
    EXPECT_EQ(htmt.find("\r\n\"A, first\",NA,"), htmt.find("\r\n"));
    for (const char* name : {"reliability.csv", "fornell_larcker.csv", "vif_outer.csv", "r2.csv",
                             "effects.csv", "f2.csv", "report.html"})
        EXPECT_TRUE(std::filesystem::exists(dir / "out" / name)) << name;
    EXPECT_FALSE(std::filesystem::exists(dir / "out" / "bootstrap_paths.csv"));
    // Header rows of the files whose columns scripts rely on.
    auto header = [&](const char* name) {
        const std::string text = readFile(dir / "out" / name);
        return text.substr(0, text.find("\r\n"));
    };
    EXPECT_EQ(header("reliability.csv"), "construct,alpha,rho_a,rho_c,ave");
    EXPECT_EQ(header("vif_outer.csv"), "construct,indicator,vif");
    EXPECT_EQ(header("r2.csv"), "construct,r2,r2_adj");
    EXPECT_EQ(header("effects.csv"), "from,to,direct,indirect,total");
    EXPECT_EQ(header("f2.csv"), "from,to,f2");
}

TEST_F(TinyExport, BootstrapTablesFollowTheKeyColumns)
{
    results.create(3, 5, 2, 3, 3);
    for (std::size_t row = 0; row < 4; ++row) {
        results.table(TableId::PathCoefficients).deckRow(row)[0] = 0.5 + 0.1 * static_cast<double>(row);
        results.table(TableId::RSquared).deckRow(row)[2] = 0.25;
        for (std::size_t k : {0u, 1u, 3u, 4u}) {
            results.table(TableId::Weights).deckRow(row)[k] = 0.5;
            results.table(TableId::Loadings).deckRow(row)[k] = 0.8;
        }
    }
    ASSERT_EQ(exportResults(report(true), dir.path().string(), {}).status, kOk);
    const std::string text = readFile(dir / "bootstrap_paths.csv");
    const std::size_t end = text.find("\r\n");
    EXPECT_EQ(text.substr(0, end), "from,to,original,mean,se,t,p,pct_lo,pct_hi,bca_lo,bca_hi");
    // Samples 0.6, 0.7, 0.8 of the estimate 0.5; no jackknife, so no BCa.
    std::vector<std::string> fields;
    std::string rest = text.substr(end + 2);
    ASSERT_EQ(rest.substr(rest.size() - 2), "\r\n");
    rest.resize(rest.size() - 2);
    for (std::size_t comma; (comma = rest.find(',')) != std::string::npos; rest.erase(0, comma + 1))
        fields.push_back(rest.substr(0, comma));
    fields.push_back(rest);
    ASSERT_EQ(fields.size(), 11u);
    EXPECT_EQ(fields[0], "A");
    EXPECT_EQ(fields[1], "B");
    const double want[] = {0.5, 0.7, 0.1, 5.0, std::erfc(5.0 / std::sqrt(2.0)), 0.605, 0.795};
    for (std::size_t i = 0; i < 7; ++i)
        EXPECT_NEAR(std::stod(fields[2 + i]), want[i], 1e-12 * std::max(1.0, want[i])) << i;
    EXPECT_EQ(fields[9], "NA");
    EXPECT_EQ(fields[10], "NA");
    for (const char* name : {"bootstrap_weights.csv", "bootstrap_loadings.csv",
                             "bootstrap_total_effects.csv", "bootstrap_indirect_effects.csv",
                             "bootstrap_r2.csv"})
        EXPECT_TRUE(std::filesystem::exists(dir / name)) << name;
    EXPECT_NE(readFile(dir / "report.html").find("<svg"), std::string::npos);
}

TEST_F(TinyExport, FilesDoNotDependOnTheLocale)
{
    ASSERT_EQ(exportResults(report(), (dir / "c").string(), {}).status, kOk);
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
    const ExportOutcome outcome = exportResults(report(), (dir / "de").string(), {});
    std::setlocale(LC_ALL, previous.c_str());
    ASSERT_EQ(outcome.status, kOk);
    for (const char* name : {"reliability.csv", "htmt.csv", "effects.csv", "report.html"})
        EXPECT_EQ(readFile(dir / "de" / name), readFile(dir / "c" / name)) << name;
    EXPECT_NE(readFile(dir / "c" / "report.html").find("<td>0.750</td>"), std::string::npos);
}

TEST_F(TinyExport, NeverReplacesAnInputOfTheRun)
{
    writeFile(dir / "paths.csv", "1 2 3\n");
    const ExportOutcome outcome =
        exportResults(report(), dir.path().string(), {(dir / "paths.csv").string()});
    EXPECT_EQ(outcome.status, kExportWouldReplaceInput);
    EXPECT_EQ(outcome.path, (dir / "paths.csv").string());
    EXPECT_EQ(readFile(dir / "paths.csv"), "1 2 3\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "weights.csv"));
}

TEST_F(TinyExport, AFolderThatCannotBeMadeIsAFailure)
{
    writeFile(dir / "file", "x");
    const ExportOutcome outcome = exportResults(report(), (dir / "file").string(), {});
    EXPECT_EQ(outcome.status, kExportWriteFailed);
}

// The files in DIRECTORY, hidden ones too, by name.
std::vector<std::string> filesIn(const std::filesystem::path& directory)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(TinyExport, AnExportThatRunsOutOfSpaceLeavesNothingBehind)
{
    // A child process whose files may not grow past 200 bytes stands for a full disk: the
    // small CSV files fit, the HTML report does not.
    ASSERT_GT(htmlReport(report()).size(), 200u);
    std::filesystem::create_directories(dir / "kept");
    writeFile(dir / "kept" / "paths.csv", "an earlier export\n");
    writeFile(dir / "kept" / "notes.txt", "the user's\n");
    for (const char* folder : {"new", "kept"}) {
        const std::string path = (dir / folder).string();
        const ResultsReport whole = report();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{200, 200};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            const ExportOutcome outcome = exportResults(whole, path, {});
            ::_exit(outcome.status == kExportWriteFailed &&
                            outcome.path == path + "/" + std::string(kHtmlReportFile)
                        ? 0
                        : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << folder;
        EXPECT_EQ(WEXITSTATUS(status), 0) << folder;
    }
    // The folder the export made is gone; the one that was there holds what it held.
    EXPECT_FALSE(std::filesystem::exists(dir / "new"));
    EXPECT_EQ(filesIn(dir / "kept"), (std::vector<std::string>{"notes.txt", "paths.csv"}));
    EXPECT_EQ(readFile(dir / "kept" / "paths.csv"), "an earlier export\n");
}

TEST_F(TinyExport, AFileThatCannotBePutInPlaceTakesTheExportsOtherFilesAway)
{
    // A folder named like the HTML report stands in its way.
    std::filesystem::create_directories(dir / "out" / std::string(kHtmlReportFile));
    const ExportOutcome outcome = exportResults(report(), (dir / "out").string(), {});
    EXPECT_EQ(outcome.status, kExportWriteFailed);
    EXPECT_EQ(outcome.path, (dir / "out" / std::string(kHtmlReportFile)).string());
    EXPECT_EQ(filesIn(dir / "out"), std::vector<std::string>{std::string(kHtmlReportFile)});
}

}  // namespace
}  // namespace kestrova
