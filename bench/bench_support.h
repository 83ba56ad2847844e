// What the benchmarks share: a host nobody watches, the ECSI model, and a stopwatch.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include "model/document.h"
#include "support/host.h"
#include "../tests/common/ecsi_model.h"
#include "../tests/common/test_paths.h"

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
    return kestrova::testing::testData("ecsi");
}

// Builds the ECSI model of DATA into DOCUMENT; false when its model file cannot be read.
inline bool buildEcsi(Document& document, const std::filesystem::path& data = ecsiData())
{
    return buildEcsiModel(document, data);
}

// Milliseconds from START to now.
inline double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace kestrova::bench
