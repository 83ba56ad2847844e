// The Kestrova application: reads the command line and runs a batch command file without a
// window (the headless front end), printing every message to standard error.
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shell/command_layer.h"
#include "shell/command_line.h"
#include "shell/document_commands.h"
#include "shell/headless_run.h"
#include "shell/result_summary.h"
#include "model/document.h"
#include "model/graph_file.h"
#include "support/app_paths.h"
#include "support/console_host.h"
#include "support/ini_file.h"
#include "support/message_reporter.h"
#include "version.h"

namespace {

// A console host that remembers whether an error was reported, so that the exit status
// says whether the batch ran without one.
class BatchConsoleHost : public kestrova::ConsoleHost {
public:
    int errors = 0;
    int runsWithEngineErrors = 0;

    void engineErrors(int count, std::string_view listing) override
    {
        ++runsWithEngineErrors;
        ConsoleHost::messageBox("PLS Engine Errors", kestrova::engineErrorsText(count, listing),
                                kestrova::Icon::Exclamation, kestrova::Buttons::Ok);
    }

    kestrova::Answer messageBox(std::string_view caption, std::string_view text,
                                kestrova::Icon icon, kestrova::Buttons buttons) override
    {
        if (icon == kestrova::Icon::Error || caption.find("Error") != std::string_view::npos)
            ++errors;
        return ConsoleHost::messageBox(caption, text, icon, buttons);
    }
    void deckGenerationErrors(std::string_view text) override
    {
        ++errors;
        ConsoleHost::deckGenerationErrors(text);
    }
};

// Exit statuses of a headless run, as docs/HEADLESS.md documents them.
constexpr int kExitError = 1;         // an error message was shown or the batch stopped early
constexpr int kExitUsage = 2;         // the command line could not be used
constexpr int kExitEngineErrors = 3;  // the engine reported errors in a run it finished

void usage(std::FILE* out)
{
    std::fprintf(out,
                 "usage: kestrova [--headless] [-M FILE.plm | FILE.plm]\n"
                 "       kestrova --summary FILE.gph\n"
                 "       kestrova --version\n"
                 "Runs the batch command file FILE.plm without a window; messages go to\n"
                 "standard error. Exit status: 0 the batch ran to its end without an error\n"
                 "message; 1 an error message was shown or the batch stopped early; 2 the\n"
                 "command line could not be used; 3 no error message, but the engine\n"
                 "reported errors in a run (read its listing). --summary prints the path\n"
                 "coefficients and R-squared saved in a graph file.\n");
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    const kestrova::CommandLine line = kestrova::parseCommandLine(args);
    if (!line.unknownOption.empty()) {
        std::fprintf(stderr, "kestrova: unknown option %s\n", line.unknownOption.c_str());
        usage(stderr);
        return kExitUsage;
    }
    if (line.help) {
        usage(stdout);
        return 0;
    }
    if (line.version) {
        std::printf("Kestrova %s\n", KESTROVA_VERSION);
        return 0;
    }
    if (!line.summaryFile.empty()) {
        kestrova::Document document;
        if (kestrova::readGraphFile(document, line.summaryFile) != 0) {
            std::fprintf(stderr, "kestrova: %s could not be read as a graph file\n",
                         line.summaryFile.c_str());
            return kExitError;
        }
        std::fputs(kestrova::resultSummary(document).c_str(), stdout);
        return 0;
    }
    switch (kestrova::startAction(line)) {
    case kestrova::StartAction::Nothing:
        usage(stderr);
        return kExitUsage;
    case kestrova::StartAction::OpenGraph:
        std::fprintf(stderr,
                     "kestrova: opening the graph file %s needs the window front end, which "
                     "this build does not include; run a batch command file instead\n",
                     line.graphFile.c_str());
        return kExitUsage;
    case kestrova::StartAction::RunBatch:
        break;
    }

    BatchConsoleHost host;
    // The application's reporter, with the trace file as its log, lives as long as the run.
    const std::unique_ptr<kestrova::MessageReporter> reporter =
        kestrova::createApplicationReporter(&host);
    const kestrova::IniFile profile(kestrova::applicationIniPath());
    kestrova::DocumentCommands commands(host, profile);
    kestrova::CommandLayer layer(commands, host);
    commands.attach(layer);
    const int status = kestrova::runBatchFile(layer, line.batchFile);
    if (status != kestrova::kBatchRunSucceeded || host.errors != 0)
        return kExitError;
    return host.runsWithEngineErrors != 0 ? kExitEngineErrors : 0;
}
