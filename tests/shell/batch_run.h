// Runs a batch command file through a command layer with a recording target and host.
#pragma once

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "../support/temp_dir.h"
#include "shell/command_layer.h"
#include "doubles/recording_target.h"
#include "doubles/recording_host.h"

namespace kestrova::testing {

struct BatchRun {
    TempDir dir;
    RecordingTarget target;
    RecordingHost host;
    CommandLayer layer{target, host};
    std::string path = (dir / "run.plm").string();

    // Writes TEXT as the batch file, starts it as the start-up sequence does and runs the
    // command loop until it has nothing left to do.
    void run(std::string_view text)
    {
        writeFile(path, text);
        runFile(path);
    }
    void runFile(const std::string& file)
    {
        CommandArguments arguments;
        arguments.batchFile = file;
        layer.post(Command{command::kBatchLine, CommandOrigin::StartUp, arguments});
        layer.processQueue();
    }
    // The names of the target functions called, in order.
    std::vector<std::string> methods() const
    {
        std::vector<std::string> names;
        for (const TargetCall& call : target.calls)
            names.push_back(call.method);
        return names;
    }
    const BatchReport& report() const { return layer.batch().report(); }
};

// A test name made of TEXT's letters and digits (others become "_"), after INDEX.
inline std::string parameterName(std::size_t index, std::string_view text)
{
    std::string name = std::to_string(index) + "_";
    for (char c : text.substr(0, 40))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

}  // namespace kestrova::testing
