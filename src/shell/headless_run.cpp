#include "shell/headless_run.h"

#include "shell/batch_report.h"
#include "shell/command_layer.h"
#include "support/host.h"

namespace kestrova {

int runBatchFile(CommandLayer& layer, std::string_view path)
{
    CommandArguments arguments;
    arguments.batchFile = path;
    layer.post(Command{command::kBatchLine, CommandOrigin::StartUp, std::move(arguments)});
    if (layer.processQueue())
        return kBatchRunSucceeded;
    const BatchReport& report = layer.batch().report();
    if (endedAbnormally(report)) {
        layer.host().messageBox("Kestrova Error", batchStopMessage(report), Icon::Error,
                                Buttons::Ok);
        return kBatchRunFailed;
    }
    return report.state == BatchState::Exiting ? kBatchRunFailed : kBatchRunSucceeded;
}

}  // namespace kestrova
