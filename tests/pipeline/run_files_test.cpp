/*
 * Every name is derived from the deck path, the run kind and a flag, and the tests compare the
 * names as plain strings.
 */
#include "pipeline/run_files.h"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

TEST(RunFiles, NameEveryFileOfAResamplingRunAfterItsDeck)
{
    // The fixed names take the deck's directory, so raw_wts.out lands in /data, while listing and
    // report change only the extension of BOOT.pls.
    const RunFiles files = runFilesOfDeck("/data/BOOT.pls", RunKind::Bootstrap, false);
    EXPECT_EQ(files.deck, "/data/BOOT.pls");
    EXPECT_EQ(files.listing, "/data/BOOT.lst");
    EXPECT_EQ(files.separateData, "/data/BOOT.DAT");
    EXPECT_EQ(files.crossLoadings, "/data/crosslds.txt");
    EXPECT_EQ(files.suppliedValues, "/data/parameters.sub");
    EXPECT_EQ(files.newListing, "/data/newlst.txt");
    EXPECT_EQ(files.report, "/data/BOOT.out");
    EXPECT_EQ(files.raw.weights, "/data/raw_wts.out");
    EXPECT_EQ(files.raw.loadings, "/data/raw_lds.out");
    EXPECT_EQ(files.raw.paths, "/data/raw_pth.out");
}

TEST(RunFiles, NameTheRawFilesAfterTheReportWhenAsked)
{
    // With the flag set, the report's stem goes before each raw name: JACKmodel.out gives
    // JACKmodel.raw_wts.out. Cross loadings keep their fixed name.
    const RunFiles files = runFilesOfDeck("JACKmodel.pls", RunKind::Jackknife, true);
    EXPECT_EQ(files.report, "JACKmodel.out");
    EXPECT_EQ(files.raw.weights, "JACKmodel.raw_wts.out");
    EXPECT_EQ(files.raw.paths, "JACKmodel.raw_pth.out");
    EXPECT_EQ(files.crossLoadings, "crosslds.txt");
}

// A standard run writes no resampling report; a deck named "*.out" keeps its listing apart.
TEST(RunFiles, GiveAStandardRunNoReport)
{
    const RunFiles files = runFilesOfDeck("/runs/model.out", RunKind::Standard, false);
    EXPECT_EQ(files.listing, "/runs/model.lst");
    EXPECT_TRUE(files.report.empty());
    EXPECT_TRUE(files.raw.weights.empty());
}

}  // namespace
}  // namespace kestrova
