// The tiny hand-checkable model of the quality-criteria and export tests.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <vector>

#include "named_model.h"
#include "results/quality_criteria.h"
#include "results/result_set.h"

namespace kestrova::testing {

// Column J (1..7) of the 8 by 8 Sylvester-Hadamard matrix: entries +-1, mean 0, mutually
// orthogonal, so that sums of them have correlations that can be worked out by hand.
inline double hadamard(int i, int j)
{
    return std::popcount(static_cast<unsigned>(i & j)) % 2 == 0 ? 1.0 : -1.0;
}

// The tiny model: A (a1, a2) -> B (b1, b2), with a ghost G (g1) between them in list order
// and a link G -> B that the results leave out. Over eight cases
// a1 = 2h1 + h2, a2 = 2h1 - h2, b1 = h1 + 2h3, b2 = h1 + 2h4, so that
// r(a1, a2) = 0.6, r(b1, b2) = 0.2 and every correlation between the blocks is 0.4.
class TinyModel : public ::testing::Test {
protected:
    TinyModel()
    {
        buildNamedModel(document, NamedModel{{{"A", {"a1", "a2"}},
                                              {"G", {"g1"}, true},
                                              {"B", {"b1", "b2"}}},
                                             {{0, 2}, {1, 2}}});
        results.create(3, 5, 2, 0, 0);
        setRow(TableId::Weights, {0.5, 0.5, 9.0, 0.5, 0.5});
        setRow(TableId::Loadings, {0.9, 0.8, 9.0, 0.7, 0.6});
        setRow(TableId::PathCoefficients, {0.57735, 9.0});
        setRow(TableId::RSquared, {0.0, 9.0, 1.0 / 3.0});
        for (int i = 0; i < 8; ++i) {
            const double h1 = hadamard(i, 1), h2 = hadamard(i, 2), h3 = hadamard(i, 3),
                         h4 = hadamard(i, 4);
            cases.push_back({2 * h1 + h2, 2 * h1 - h2, h1 + 2 * h3, h1 + 2 * h4});
        }
    }

    void setRow(TableId id, const std::vector<double>& values)
    {
        for (std::size_t j = 0; j < values.size(); ++j)
            results.table(id).deckRow(0)[j] = values[j];
    }

    Document document;
    ResultSet results;
    std::vector<DataCase> cases;
};

}  // namespace kestrova::testing
