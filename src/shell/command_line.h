// The program's command line: which graph file or batch command file to open at start,
// and whether to run without a window.
#pragma once

#include <span>
#include <string>

namespace kestrova {

struct CommandLine {
    std::string graphFile;  // "-gNAME" or a word ending in ".gph"
    std::string batchFile;  // "-M NAME", "-MNAME" (or -m) or a word ending in ".plm"
    bool headless = false;  // "--headless": run the batch file without a window
    bool version = false;   // "--version"
    bool help = false;      // "--help"
    std::string summaryFile;  // "--summary FILE.gph": print the estimates FILE holds
    std::string importModel;  // "--import-model MODEL.txt": make a graph file from a model text
    std::string dataFile;     // "--data DATA.csv": the data of the imported model
    std::string outputFile;   // "-o FILE.gph": the graph file the import writes
    std::string exportModel;  // "--export-model FILE.gph": print the model text of FILE
    std::string printTo;        // "--print-to FILE.pdf": print the graph file's diagram to FILE
    std::string exportDiagram;  // "--export-diagram FILE.png|FILE.svg": a picture of it
    int threads = -1;  // "--threads N": engine threads of resampling runs (0: one per core);
                       // -1 when not given
    std::string badValue;  // the first option with a value it cannot take, with the value
    std::string unknownOption;  // the first other word beginning with "--", if any
};

// Reads ARGS (the words after the program name). A later name of a kind replaces an
// earlier one; words with other extensions are ignored.
CommandLine parseCommandLine(std::span<const std::string> args);

// The start-up command: opening the graph file wins over running the batch file.
enum class StartAction { Nothing, OpenGraph, RunBatch };
StartAction startAction(const CommandLine& line);

}  // namespace kestrova
