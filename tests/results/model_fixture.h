// Path models for the listing reader tests, built from a short description.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "model/document.h"
#include "../common/test_paths.h"

namespace kestrova::testing {

struct ModelShape {
    std::vector<int> indicators;               // attached indicators per construct
    std::vector<std::pair<int, int>> links;    // (source, target) construct indices
    std::vector<int> ghosts;                   // indices of ghost constructs
};

// Fills the empty DOCUMENT with the constructs, indicators and links of SHAPE.
inline void buildModel(Document& document, const ModelShape& shape)
{
    std::vector<Construct*> constructs;
    for (int count : shape.indicators) {
        Construct* c = document.addConstruct();
        for (int i = 0; i < count; ++i)
            document.addIndicator(c);
        constructs.push_back(c);
    }
    for (int ghost : shape.ghosts)
        constructs[static_cast<std::size_t>(ghost)]->ghost = true;
    for (auto [source, target] : shape.links)
        document.addLink(*constructs[static_cast<std::size_t>(source)],
                         *constructs[static_cast<std::size_t>(target)]);
}

// The fixture listing NAME under tests/data/results.
inline std::string fixture(const std::string& name)
{
    return kestrova::testing::testData("results/") + name;
}

}  // namespace kestrova::testing
