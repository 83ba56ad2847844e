// The ECSI mobile-phone model through deck and engine: path coefficients, R-squared, outer
// weights and loadings of the listing agree with independent estimates for the three inner
// weighting schemes to the precision they are printed with.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "plsx_test_support.h"
#include "../common/test_paths.h"

namespace kestrova::engine {
namespace {

using namespace kestrova::engine::testing;

// Printed precision: F10.3 path coefficients, F10.4 for the other values.
constexpr double kPathTolerance = 0.001;
constexpr double kValueTolerance = 0.0006;

// Reference values of one CSV, keyed by its key columns joined with "/", names cut to the
// 8 characters of the deck.
std::map<std::string, double> reference(const std::string& file)
{
    std::map<std::string, double> values;
    std::istringstream in(readText(file));
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::stringstream s(line);
        for (std::string f; std::getline(s, f, ',');)
            fields.push_back(f);
        std::string key;
        for (std::size_t i = 0; i + 1 < fields.size(); ++i)
            key += (i ? "/" : "") + fields[i].substr(0, 8);
        values[key] = numberAt(fields.back(), 0, fields.back().size());
    }
    return values;
}

struct Listing {
    std::map<std::string, double> paths, rsquared, weights, loadings;
};

// The estimates as the listing shows them.
Listing estimates(const std::vector<std::string>& lines)
{
    Listing l;
    const std::size_t title = findLine(lines, "0B  .. Path coefficients");
    const std::string& header = lines.at(title + 2);
    for (const std::string& row : sectionRows(lines, "0B  .. Path coefficients")) {
        const std::string to = trimmed(row.substr(1, 8));
        for (std::size_t c = 0; 13 + 10 * c < header.size(); ++c) {
            const std::string from = trimmed(header.substr(13 + 10 * c, 8));
            const double value = numberAt(row, 11 + 10 * c, 10);
            if (value != 0.0)
                l.paths[from + "/" + to] = value;
        }
    }
    for (const std::string& row : sectionRows(lines, "0Inner Model")) {
        const double rsq = numberAt(row, 31, 10);
        if (rsq != 0.0)
            l.rsquared[trimmed(row.substr(1, 8))] = rsq;
    }
    std::string block;
    const std::size_t outer = findLine(lines, "0Outer Model");
    for (std::size_t i = outer + 3; i < lines.size() && !lines[i].starts_with(" ==="); ++i) {
        const std::string& row = lines[i];
        if (row.starts_with(" ---"))
            continue;
        if (row.starts_with("    ")) {
            block = trimmed(row.substr(4, 8));
            continue;
        }
        const std::string key = block + "/" + trimmed(row.substr(1, 8));
        l.weights[key] = numberAt(row, 9, 12);
        l.loadings[key] = numberAt(row, 21, 10);
    }
    return l;
}

void expectAgreement(const std::map<std::string, double>& listed,
                     const std::map<std::string, double>& expected, double tolerance,
                     const char* what)
{
    EXPECT_EQ(listed.size(), expected.size()) << what;
    for (const auto& [key, value] : expected) {
        const auto found = listed.find(key);
        ASSERT_NE(found, listed.end()) << what << " " << key;
        EXPECT_NEAR(found->second, value, tolerance) << what << " " << key;
    }
}

class EcsiReference : public ::testing::TestWithParam<const char*> {};

TEST_P(EcsiReference, ListingAgreesWithTheReferenceEstimates)
{
    const std::string scheme = GetParam();
    const std::string data = kestrova::testing::testData("engine/");
    const DeckRun run = runDeck(readText(data + "ecsi_" + scheme + ".pls"));
    ASSERT_EQ(run.result, kEntryDone);
    ASSERT_NE(findLine(run.lines, "0        ==KSTW no prob, eh?"), run.lines.size());
    ASSERT_NE(findLine(run.lines, "0Convergence at Iteration Cycle No."), run.lines.size());
    const Listing listed = estimates(run.lines);
    const std::string ref = kestrova::testing::testData("ecsi/reference/") + scheme + "/";
    expectAgreement(listed.paths, reference(ref + "paths.csv"), kPathTolerance, "path");
    expectAgreement(listed.rsquared, reference(ref + "rsquared.csv"), kValueTolerance, "R-squared");
    expectAgreement(listed.weights, reference(ref + "weights.csv"), kValueTolerance, "weight");
    expectAgreement(listed.loadings, reference(ref + "loadings.csv"), kValueTolerance, "loading");
}

INSTANTIATE_TEST_SUITE_P(Schemes, EcsiReference, ::testing::Values("path", "centroid", "factor"));

}  // namespace
}  // namespace kestrova::engine
