// The ECSI model (7 constructs, 24 indicators, 12 paths) built through the model's own
// operations from the model.txt and mobi.raw of a data directory. Tests and benchmarks
// share it.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/document.h"

namespace kestrova {

// Builds the ECSI model of DATA/model.txt into DOCUMENT with DATA/mobi.raw linked; false
// when the model file cannot be read.
inline bool buildEcsiModel(Document& document, const std::filesystem::path& data)
{
    std::ifstream in(data / "model.txt");
    if (!in)
        return false;
    std::vector<std::string> labels;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "BLOCK") {
            std::string label;
            words >> label;
            labels.push_back(label);
            Construct& c = *document.addConstruct();
            c.label = label;
            for (std::string name; words >> name;)
                document.addIndicator(&c)->nameIndex = document.findOrAddName(name);
        } else if (kind == "PATH") {
            std::string from, to;
            words >> from >> to;
            const auto index = [&labels](const std::string& l) {
                return static_cast<int>(std::find(labels.begin(), labels.end(), l) - labels.begin());
            };
            document.addLink(*document.constructAt(index(from)), *document.constructAt(index(to)));
        }
    }
    document.ownerLine = "ECSI";
    document.title = "ECSI mobile phone";
    document.files.rawData = (data / "mobi.raw").string();
    return true;
}

// The 200 bootstrap samples the ECSI resampling fixtures were drawn with: the frozen seed
// 1234 of random function 111.
inline void useEcsiBootstrapDraws(RunSettings& settings)
{
    settings.bootstrapDecks = 200;
    settings.randomFunction = 111;
    settings.freezeRandomSeed = 1;
    settings.randomSeed = 1234;
}

// Every output a resampling run of DOCUMENT can write: newlst.txt, the cross loadings, the
// report with all three sign treatments and the raw files; the ECSI fixtures' bootstrap
// draws, and jackknife groups of 10 cases.
inline void useEveryResamplingOutput(Document& document)
{
    document.kelvoOptions |= kNewLstOutput | kOutputCrossloadings;
    document.settings.resamplingFlags =
        kPreprocessNormal | kPreprocessInd | kPreprocessCst | kOutputRawData;
    useEcsiBootstrapDraws(document.settings);
    document.settings.jackknifeNumber = 10;
}

}  // namespace kestrova
