// The Kestrova application: reads the command line, then either opens the main window or
// runs a batch command file without a window (the headless front end), printing every
// message to standard error. The choice is made before any Qt object exists.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gui/diagram_output.h"
#include "gui/gui_application.h"
#include "shell/command_layer.h"
#include "shell/command_line.h"
#include "shell/document_commands.h"
#include "shell/headless_run.h"
#include "shell/result_summary.h"
#include "model/document.h"
#include "model/graph_file.h"
#include "model/model_text.h"
#include "support/app_paths.h"
#include "support/console_host.h"
#include "support/ini_file.h"
#include "support/interruption.h"
#include "support/message_reporter.h"
#include "version.h"

namespace {

// A console host that remembers whether an error was reported, so that the exit status
// says whether the batch ran without one. What counts is the severity of a message (its
// icon) and the deck generation errors, never the wording of a caption.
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
        if (icon == kestrova::Icon::Error)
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
                 "usage: kestrova [FILE.gph | -gFILE.gph] [-M FILE.plm | FILE.plm]\n"
                 "       kestrova --headless [--threads N] [-M FILE.plm | FILE.plm]\n"
                 "       kestrova --summary FILE.gph\n"
                 "       kestrova --import-model MODEL.txt --data DATA.csv [-o MODEL.gph]\n"
                 "       kestrova --export-model FILE.gph\n"
                 "       kestrova [--print-to FILE.pdf] [--export-diagram FILE.png|FILE.svg] "
                 "GRAPH.gph\n"
                 "       kestrova --version\n"
                 "Opens the main window, with the graph file FILE.gph or running the batch\n"
                 "command file FILE.plm. With --headless, or without a display, the batch file\n"
                 "runs without a window; messages go to standard error. Exit status: 0 the\n"
                 "batch ran to its end without an error message; 1 an error message was shown\n"
                 "or the batch stopped early; 2 the command line could not be used; 3 no error\n"
                 "message, but the engine reported errors in a run (read its listing).\n"
                 "--threads N runs the subsample decks of resampling runs on N threads\n"
                 "(0: one per core; default: THREADS of the settings file, else 0).\n"
                 "--summary prints the path coefficients and R-squared saved in a graph file.\n"
                 "--import-model makes a graph file from a model text (see\n"
                 "docs/model-text.md) and writes the data of DATA.csv as a raw data file\n"
                 "beside it; --export-model prints the model text of a graph file.\n"
                 "--print-to prints the diagram of GRAPH.gph, with its values, to a PDF file\n"
                 "(A4, fitted to one page, landscape when wider than tall); --export-diagram\n"
                 "writes it as a PNG or SVG picture. Neither needs a display.\n");
}

// Prints the model text of the graph file PATH, after a comment for each part of the
// model a model text cannot hold.
int exportModel(const std::string& path)
{
    kestrova::Document document;
    if (kestrova::readGraphFile(document, path) != 0) {
        std::fprintf(stderr, "kestrova: %s could not be read as a graph file\n", path.c_str());
        return 1;
    }
    std::vector<std::string> notes;
    const kestrova::ModelSpec model = kestrova::modelOfDocument(document, &notes);
    for (const std::string& note : notes)
        std::printf("# %s\n", note.c_str());
    std::fputs(kestrova::writeModelText(model).c_str(), stdout);
    return 0;
}

// Imports the model text and data of LINE and saves the model as a graph file.
int importModel(const kestrova::CommandLine& line)
{
    BatchConsoleHost host;
    const kestrova::IniFile profile(kestrova::applicationIniPath());
    kestrova::DocumentCommands commands(host, profile);
    if (commands.importModel(line.importModel, line.dataFile, line.outputFile) != 0)
        return 1;
    const kestrova::Document& document = *commands.document();
    kestrova::Command save;
    save.arguments.saveAsName = document.graphPath.str();
    if (commands.saveAs(save) != 0 || host.errors != 0)
        return 1;
    std::printf("%s: %d constructs, %d indicators, %d paths; data: %s, %d cases\n",
                document.graphPath.str().c_str(), document.constructCount(),
                document.totalAttachedIndicators(), document.totalLinks(),
                document.files.rawData.str().c_str(), document.rawShape().cases);
    return 0;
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
        return kExitUsage;
    }
    if (!line.badValue.empty()) {
        std::fprintf(stderr, "kestrova: %s is not a value the option takes\n",
                     line.badValue.c_str());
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
    if (!line.exportModel.empty())
        return exportModel(line.exportModel);
    if (!line.printTo.empty() || !line.exportDiagram.empty()) {
        if (line.graphFile.empty()) {
            std::fprintf(stderr, "kestrova: --print-to and --export-diagram need a graph file\n");
            usage(stderr);
            return kExitUsage;
        }
        return kestrova::gui::writeDiagramOutputs(
            argc, argv, {line.graphFile, line.printTo, line.exportDiagram});
    }
    if (!line.importModel.empty() || !line.dataFile.empty() || !line.outputFile.empty()) {
        if (line.importModel.empty() || line.dataFile.empty()) {
            std::fprintf(stderr, "kestrova: --import-model and --data go together\n");
            usage(stderr);
            return kExitUsage;
        }
        return importModel(line);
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
            return kExitUsage;
        }
    }
    switch (action) {
    case kestrova::StartAction::Nothing:
        usage(stderr);
        return kExitUsage;
    case kestrova::StartAction::OpenGraph:
        std::fprintf(stderr,
                     "kestrova: --headless runs batch command files only; %s is a graph file\n",
                     line.graphFile.c_str());
        return kExitUsage;
    case kestrova::StartAction::RunBatch:
        break;
    }

    // Ctrl-C or SIGTERM removes what the run was writing and says what was stopped.
    kestrova::interruption::install("kestrova");
    BatchConsoleHost host;
    // The application's reporter, with the trace file as its log, lives as long as the run.
    const std::unique_ptr<kestrova::MessageReporter> reporter =
        kestrova::createApplicationReporter(&host);
    const kestrova::IniFile profile(kestrova::applicationIniPath());
    kestrova::DocumentCommands commands(host, profile);
    if (line.threads >= 0)
        commands.pipeline().engine.threads = line.threads;
    kestrova::CommandLayer layer(commands, host);
    commands.attach(layer);
    const int status = kestrova::runBatchFile(layer, line.batchFile);
    if (status != kestrova::kBatchRunSucceeded || host.errors != 0)
        return kExitError;
    return host.runsWithEngineErrors != 0 ? kExitEngineErrors : 0;
}
