// The ECSI mobile-phone model through deck and engine: path coefficients, R-squared, outer
// weights and loadings of the listing agree with independent estimates for the three inner
// weighting schemes to the precision they are printed with, and the estimates the engine
// hands to its caller agree with them to the ten decimals the reference gives.
#include <gtest/gtest.h>

#include <fstream>
#include <iomanip>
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

// The deck with its stop criterion at 8 decimal digits (the most the engine takes) instead
// of 5.
std::string atEightDigits(std::string deck)
{
    // The C card: DIM, the output digits, WGH, NIT, then DEC in columns 17 to 20.
    const std::size_t card = deck.rfind('\n', deck.find("(C)"));
    EXPECT_NE(card, std::string::npos);
    if (card != std::string::npos)
        deck.replace(card + 1 + 16, 4, "   8");
    return deck;
}

// The deck's 8-character names: the blocks in the rows of its design matrix, the MVs on
// the cards marked (G).
struct DeckNames {
    std::vector<std::string> blocks, mvs;
};

DeckNames deckNames(const std::string& deck)
{
    DeckNames names;
    std::istringstream in(deck);
    bool design = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.find("(G)") != std::string::npos) {
            for (std::size_t c = 0; c + 8 <= 72 && c + 1 < line.size(); c += 8) {
                const std::string name = trimmed(line.substr(c, 8));
                if (!name.empty())
                    names.mvs.push_back(name);
            }
        } else if (line.starts_with("CUSA2")) {
            std::istringstream words(line);
            for (std::string name; words >> name;)
                names.mvs.push_back(name);
        } else if (line.find("(H)") != std::string::npos) {
            design = true;
        } else if (line.find("(I)") != std::string::npos) {
            design = false;
        } else if (design) {
            names.blocks.push_back(trimmed(line.substr(0, 8)));
        }
    }
    return names;
}

TEST_P(EcsiReference, EstimatesAgreeWithTheReferenceAtFullPrecision)
{
    // Stopped when no weight changes by 1e-8 any more, the estimates are within about 1e-10
    // of the converged values; the reference is rounded to 10 decimals.
    constexpr double kTolerance = 2e-10;
    const std::string scheme = GetParam();
    const std::string data = kestrova::testing::testData("engine/");
    const std::string deck = atEightDigits(readText(data + "ecsi_" + scheme + ".pls"));
    std::vector<ModuleEstimates> received;
    EngineSetup setup;
    setup.estimates = [&received](const ModuleEstimates& m) { received.push_back(m); };
    const DeckRun run = runDeck(deck, 1, setup);
    ASSERT_EQ(run.result, kEntryDone);
    ASSERT_EQ(received.size(), 1u);
    const ModuleEstimates& m = received[0];
    ASSERT_EQ(m.dimensions.size(), 1u);
    const DimensionEstimates& d = m.dimensions[0];
    EXPECT_TRUE(d.converged);
    EXPECT_GT(d.iterations, 1);
    const DeckNames names = deckNames(deck);
    ASSERT_EQ(names.blocks.size(), static_cast<std::size_t>(m.blocks));
    ASSERT_EQ(names.mvs.size(), static_cast<std::size_t>(m.indicators));
    ASSERT_EQ(m.cases, 250);

    std::map<std::string, double> paths, rsquared, weights, loadings, standardised;
    const std::size_t nb = names.blocks.size();
    for (std::size_t to = 0; to < nb; ++to) {
        if (d.rSquared[to] != 0.0)
            rsquared[names.blocks[to]] = d.rSquared[to];
        for (std::size_t from = 0; from < nb; ++from)
            if (d.paths[to * nb + from] != 0.0)
                paths[names.blocks[from] + "/" + names.blocks[to]] = d.paths[to * nb + from];
    }
    std::size_t mv = 0;
    for (std::size_t b = 0; b < nb; ++b)
        for (std::int32_t k = 0; k < m.blockIndicators[b]; ++k, ++mv) {
            const std::string key = names.blocks[b] + "/" + names.mvs[mv];
            weights[key] = d.weights[mv];
            loadings[key] = d.loadings[mv];
            // Unit variance data: the standardised values are the printed ones.
            EXPECT_NEAR(d.standardisedWeights[mv], d.weights[mv], 1e-12) << key;
            EXPECT_NEAR(d.standardisedLoadings[mv], d.loadings[mv], 1e-12) << key;
        }
    const std::string ref = kestrova::testing::testData("ecsi/reference/") + scheme + "/";
    expectAgreement(paths, reference(ref + "paths.csv"), kTolerance, "path");
    expectAgreement(rsquared, reference(ref + "rsquared.csv"), kTolerance, "R-squared");
    expectAgreement(weights, reference(ref + "weights.csv"), kTolerance, "weight");
    expectAgreement(loadings, reference(ref + "loadings.csv"), kTolerance, "loading");
}

// The deck with its data fields widened from F12.2 to F16.2 and OFFSET added to the
// values of the MV in data column COLUMN (0-based).
std::string shifted(const std::string& deck, std::size_t column, double offset)
{
    std::istringstream in(deck);
    std::string out;
    bool data = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.find("(I)") != std::string::npos) {
            const std::size_t format = line.find("24F12.2");
            EXPECT_NE(format, std::string::npos);
            if (format != std::string::npos)
                line.replace(format, 7, "24F16.2");
            data = true;
        } else if (data && line != "STOP") {
            std::string wide = line.substr(0, 8);
            for (std::size_t c = 0; 8 + 12 * c < line.size(); ++c) {
                double value = numberAt(line, 8 + 12 * c, 12);
                if (c == column)
                    value += offset;
                std::ostringstream field;
                field << std::fixed << std::setprecision(2) << std::setw(16) << value;
                wide += field.str();
            }
            line = wide;
        } else {
            data = false;
        }
        out += line + "\r\n";
    }
    return out;
}

TEST(EcsiShift, AShiftOfLocationOfAnIndicatorChangesNoEstimate)
{
    // IMAG1 (column 0) and CUSL3 (column 23) moved by 1e7 and by 1e9: the data are whole
    // numbers, exact in the deck at either offset, so every estimate must stay where it was
    // to within the rounding of the arithmetic (1e-12).
    const std::string deck =
        atEightDigits(readText(kestrova::testing::testData("engine/") + "ecsi_path.pls"));
    const auto estimate = [](const std::string& text) {
        std::vector<ModuleEstimates> received;
        EngineSetup setup;
        setup.estimates = [&received](const ModuleEstimates& m) { received.push_back(m); };
        const DeckRun run = runDeck(text, 1, setup);
        EXPECT_EQ(run.result, kEntryDone);
        EXPECT_EQ(received.size(), 1u);
        EXPECT_FALSE(received.empty() || received[0].dimensions.empty());
        return received.empty() || received[0].dimensions.empty() ? DimensionEstimates{}
                                                                   : received[0].dimensions[0];
    };
    constexpr double tolerance = 1e-12;
    const DimensionEstimates base = estimate(shifted(deck, 0, 0.0));
    ASSERT_EQ(base.weights.size(), 24u);
    const auto near = [](const std::vector<double>& got, const std::vector<double>& want,
                         double tolerance, const std::string& what) {
        ASSERT_EQ(got.size(), want.size()) << what;
        for (std::size_t i = 0; i < want.size(); ++i)
            EXPECT_NEAR(got[i], want[i], tolerance) << what << " " << i;
    };
    for (const std::size_t column : {std::size_t{0}, std::size_t{23}})
        for (const double offset : {1e7, 1e9}) {
            const DimensionEstimates d = estimate(shifted(deck, column, offset));
            const std::string what = "column " + std::to_string(column) + " + " +
                                     std::to_string(offset);
            EXPECT_TRUE(d.converged) << what;
            near(d.weights, base.weights, tolerance, what + " weight");
            near(d.loadings, base.loadings, tolerance, what + " loading");
            near(d.paths, base.paths, tolerance, what + " path");
            near(d.rSquared, base.rSquared, tolerance, what + " R-squared");
            near(d.lvCorrelations, base.lvCorrelations, tolerance, what + " LV correlation");
            near(d.scores, base.scores, tolerance, what + " score");
        }
}

INSTANTIATE_TEST_SUITE_P(Schemes, EcsiReference, ::testing::Values("path", "centroid", "factor"));

}  // namespace
}  // namespace kestrova::engine
