// The Kestrova application: reads the command line and runs a batch command file without a
// window (the headless front end), printing every message to standard error.
#include <cstdio>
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
#include "model/model_text.h"
#include "support/app_paths.h"
#include "support/console_host.h"
#include "support/ini_file.h"
#include "support/interruption.h"
#include "version.h"

namespace {

// A console host that remembers whether an error was reported, so that the exit status
// says whether the batch ran without one. What counts is the severity of a message (its
// icon) and the deck generation errors, never the wording of a caption.
class BatchConsoleHost : public kestrova::ConsoleHost {
public:
    int errors = 0;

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

void usage(std::FILE* out)
{
    std::fprintf(out,
                 "usage: kestrova [--headless] [-M FILE.plm | FILE.plm]\n"
                 "       kestrova --summary FILE.gph\n"
                 "       kestrova --import-model MODEL.txt --data DATA.csv [-o MODEL.gph]\n"
                 "       kestrova --export-model FILE.gph\n"
                 "       kestrova --version\n"
                 "Runs the batch command file FILE.plm without a window; messages go to\n"
                 "standard error. The exit status is 0 when the batch ran to its end without\n"
                 "an error message. --summary prints the path coefficients and R-squared\n"
                 "saved in a graph file. --import-model makes a graph file from a model text\n"
                 "(see docs/model-text.md) and writes the data of DATA.csv as a raw data file\n"
                 "beside it; --export-model prints the model text of a graph file.\n");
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
                document.files.rawData.str().c_str(), document.pipeline.rawCases);
    return 0;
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
    if (!line.exportModel.empty())
        return exportModel(line.exportModel);
    if (!line.importModel.empty() || !line.dataFile.empty() || !line.outputFile.empty()) {
        if (line.importModel.empty() || line.dataFile.empty()) {
            std::fprintf(stderr, "kestrova: --import-model and --data go together\n");
            usage(stderr);
            return 2;
        }
        return importModel(line);
    }
    switch (kestrova::startAction(line)) {
    case kestrova::StartAction::Nothing:
        usage(stderr);
        return 2;
    case kestrova::StartAction::OpenGraph:
        std::fprintf(stderr,
                     "kestrova: opening the graph file %s needs the window front end, which "
                     "this build does not include; run a batch command file instead\n",
                     line.graphFile.c_str());
        return 2;
    case kestrova::StartAction::RunBatch:
        break;
    }

    // Ctrl-C or SIGTERM removes what the run was writing and says what was stopped.
    kestrova::interruption::install("kestrova");
    BatchConsoleHost host;
    const kestrova::IniFile profile(kestrova::applicationIniPath());
    kestrova::DocumentCommands commands(host, profile);
    kestrova::CommandLayer layer(commands, host);
    commands.attach(layer);
    const int status = kestrova::runBatchFile(layer, line.batchFile);
    return status == kestrova::kBatchRunSucceeded && host.errors == 0 ? 0 : 1;
}
