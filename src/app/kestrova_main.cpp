// The Kestrova application: reads the command line, then either opens the main window or
// runs a batch command file without a window (the headless front end), printing every
// message to standard error. The choice is made before any Qt object exists.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "gui/gui_application.h"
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
#include "version.h"

namespace {

// A console host that remembers whether an error was reported, so that the exit status
// says whether the batch ran without one.
class BatchConsoleHost : public kestrova::ConsoleHost {
public:
    int errors = 0;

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

void usage(std::FILE* out)
{
    std::fprintf(out,
                 "usage: kestrova [FILE.gph | -gFILE.gph] [-M FILE.plm | FILE.plm]\n"
                 "       kestrova --headless [-M FILE.plm | FILE.plm]\n"
                 "       kestrova --summary FILE.gph\n"
                 "       kestrova --version\n"
                 "Opens the main window, with the graph file FILE.gph or running the batch\n"
                 "command file FILE.plm. With --headless, or without a display, the batch file\n"
                 "runs without a window; messages go to standard error, and the exit status\n"
                 "is 0 when the batch ran to its end without an error message. --summary\n"
                 "prints the path coefficients and R-squared saved in a graph file.\n");
}

bool environmentSet(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// A window can be shown: there is a display, or the user chose a Qt platform.
bool windowPossible()
{
    return environmentSet("DISPLAY") || environmentSet("WAYLAND_DISPLAY") ||
           environmentSet("QT_QPA_PLATFORM");
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    const kestrova::CommandLine line = kestrova::parseCommandLine(args);
    if (!line.unknownOption.empty()) {
        std::fprintf(stderr, "kestrova: unknown option %s\n", line.unknownOption.c_str());
        usage(stderr);
        return 2;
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
            return 1;
        }
        std::fputs(kestrova::resultSummary(document).c_str(), stdout);
        return 0;
    }
    const kestrova::StartAction action = kestrova::startAction(line);
    const bool headless =
        line.headless || (action == kestrova::StartAction::RunBatch && !windowPossible());
    if (!headless) {
        if (windowPossible())
            return kestrova::gui::runApplication(argc, argv, line);
        if (action == kestrova::StartAction::OpenGraph) {
            std::fprintf(stderr,
                         "kestrova: opening the graph file %s needs a display; run a batch "
                         "command file with --headless instead\n",
                         line.graphFile.c_str());
            return 2;
        }
    }
    switch (action) {
    case kestrova::StartAction::Nothing:
        usage(stderr);
        return 2;
    case kestrova::StartAction::OpenGraph:
        std::fprintf(stderr,
                     "kestrova: --headless runs batch command files only; %s is a graph file\n",
                     line.graphFile.c_str());
        return 2;
    case kestrova::StartAction::RunBatch:
        break;
    }

    BatchConsoleHost host;
    const kestrova::IniFile profile(kestrova::applicationIniPath());
    kestrova::DocumentCommands commands(host, profile);
    kestrova::CommandLayer layer(commands, host);
    commands.attach(layer);
    const int status = kestrova::runBatchFile(layer, line.batchFile);
    return status == kestrova::kBatchRunSucceeded && host.errors == 0 ? 0 : 1;
}
