// Path models with named constructs and indicators, and result sets filled by hand, for the
// tests of the resampling statistics and the result files.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "model/document.h"
#include "results/result_set.h"

namespace kestrova::testing {

struct NamedConstruct {
    std::string label;
    std::vector<std::string> indicators;
    bool ghost = false;
};

struct NamedModel {
    std::vector<NamedConstruct> constructs;
    std::vector<std::pair<int, int>> links;  // (source, target) construct indices
};

// Fills the empty DOCUMENT with MODEL and renumbers it.
inline void buildNamedModel(Document& document, const NamedModel& model)
{
    std::vector<Construct*> constructs;
    for (const NamedConstruct& named : model.constructs) {
        Construct* c = document.addConstruct();
        c->label = named.label;
        c->ghost = named.ghost;
        for (const std::string& name : named.indicators)
            document.addIndicator(c)->nameIndex = document.findOrAddName(name);
        constructs.push_back(c);
    }
    for (auto [source, target] : model.links)
        document.addLink(*constructs[static_cast<std::size_t>(source)],
                         *constructs[static_cast<std::size_t>(target)]);
    document.renumber();
}

// Creates RESULTS for DOCUMENT's model with one row per entry of WEIGHTS (row 0 the full
// sample), SUBSAMPLES decks asked for, and fills the deck rows of the weights, loadings and
// path coefficients.
inline void fillResults(const Document& document, ResultSet& results,
                        const std::vector<std::vector<double>>& weights,
                        const std::vector<std::vector<double>>& loadings,
                        const std::vector<std::vector<double>>& paths, std::size_t subsamples)
{
    results.create(static_cast<std::size_t>(document.constructCount()),
                   static_cast<std::size_t>(document.totalAttachedIndicators()),
                   static_cast<std::size_t>(document.totalLinks()), weights.size() - 1,
                   subsamples);
    auto fill = [&](TableId id, const std::vector<std::vector<double>>& rows) {
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t j = 0; j < rows[r].size(); ++j)
                results.table(id).deckRow(r)[j] = rows[r][j];
    };
    fill(TableId::Weights, weights);
    fill(TableId::Loadings, loadings);
    fill(TableId::PathCoefficients, paths);
}

}  // namespace kestrova::testing
