// One batch command file run to its end without a window: what the headless runner does
// between setting up its command layer and leaving.
#pragma once

#include <string_view>

namespace kestrova {

class CommandLayer;

// Exit statuses of runBatchFile.
inline constexpr int kBatchRunSucceeded = 0;
inline constexpr int kBatchRunFailed = 1;

// Starts the batch file PATH as the start-up sequence does and runs LAYER's commands until
// the program is closed or nothing is left to run. kBatchRunSucceeded when the program was
// closed or the batch came to its end; otherwise kBatchRunFailed, after one "Kestrova Error"
// box through the layer's host saying why the batch stopped. An exit statement whose save
// failed has been reported by the save; it fails without a second message.
int runBatchFile(CommandLayer& layer, std::string_view path);

}  // namespace kestrova
