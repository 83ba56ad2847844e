// What the benchmarks share: a host nobody watches, the ECSI model, and a stopwatch.
#pragma once

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "model/document.h"
#include "support/host.h"

namespace kestrova::bench {

using Clock = std::chrono::steady_clock;

// A host nobody watches: it counts the boxes so that a failed run is noticed.
class QuietHost : public Host {
public:
    int boxes = 0;
    Answer messageBox(std::string_view, std::string_view, Icon, Buttons buttons) override
    {
        ++boxes;
        return defaultAnswer(buttons);
    }
    void helpLine(std::string_view) override {}
    void dispatchPendingEvents() override {}
    void deckGenerationErrors(std::string_view) override { ++boxes; }
};

// The directory of the ECSI data the benchmarks run on.
inline std::filesystem::path ecsiData()
{
    return std::filesystem::path(KESTROVA_SOURCE_DIR) / "tests/data/ecsi";
}

// Builds the ECSI model of DATA/model.txt into DOCUMENT with DATA/mobi.raw linked; false
// when the model file cannot be read.
inline bool buildEcsi(Document& document, const std::filesystem::path& data = ecsiData())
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

// Milliseconds from START to now.
inline double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace kestrova::bench
