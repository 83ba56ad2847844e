// Feeds arbitrary batch command files through the command layer with a recording target.
// Property: the command loop returns; it either reached an exit statement or left the batch
// closed or idle with nothing queued; every command it ran comes from the command table with
// a batch origin; and a message exists exactly for the abnormal ends.
//
// Every "/" of the input becomes "_", so the file names a batch line holds stay inside an
// empty scratch working directory: group raw files need two existing inputs there and are
// never written, whatever the counts say.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "shell/batch_report.h"
#include "shell/command_layer.h"
#include "shell/command_table.h"
#include "doubles/recording_target.h"
#include "doubles/recording_host.h"

namespace {

using namespace kestrova;

struct Scratch {
    std::string batchFile;

    Scratch()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kestrova_batch_fuzz_XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        const std::filesystem::path root = pattern;
        std::filesystem::create_directory(root / "work");
        std::filesystem::create_directory(root / "batch");
        std::filesystem::current_path(root / "work");
        batchFile = (root / "batch" / "run.plm").string();
    }
};

void check(bool condition)
{
    if (!condition)
        std::abort();
}

bool batchOrigin(const Command& command)
{
    return command.origin == CommandOrigin::Batch ||
           (command.number == command::kExit &&
            (command.origin == CommandOrigin::ExitWithoutSaving ||
             command.origin == CommandOrigin::SaveAndExit));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const Scratch scratch;
    std::string text(reinterpret_cast<const char*>(data), size);
    for (char& c : text)
        c = c == '/' ? '_' : c;
    std::ofstream(scratch.batchFile, std::ios::binary | std::ios::trunc) << text;

    RecordingTarget target;
    RecordingHost host;
    CommandLayer layer(target, host);
    CommandArguments arguments;
    arguments.batchFile = scratch.batchFile;
    layer.post(Command{command::kBatchLine, CommandOrigin::StartUp, arguments});
    const bool exited = layer.processQueue();

    const BatchReport& report = layer.batch().report();
    check(!layer.busy());
    check(exited == (!target.calls.empty() && target.calls.back().method == "closeProgram"));
    if (!exited) {
        check(layer.queuedCount() == 0);
        check(report.state != BatchState::Open && report.state != BatchState::NotStarted &&
              report.state != BatchState::CannotOpen);
        check(layer.batch().isOpen() == (report.state == BatchState::Idle));
    }
    for (const TargetCall& call : target.calls) {
        if (call.method == "linkFile" || call.method == "showMainWindow")
            continue;
        check(findCommand(call.command.number) != nullptr);
        check(batchOrigin(call.command));
    }
    check(endedAbnormally(report) == !batchStopMessage(report).empty());
    return 0;
}
