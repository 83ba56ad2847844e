// What the commands act on: the document, its files, the pipeline and the windows. Each front
// end implements this once; the command layer calls it from its command table and the batch
// interpreter for the effects a batch line has without a command.
#pragma once

#include <string_view>

#include "shell/command.h"

namespace kestrova {

class Document;

// The files a batch line can link to the open document without a dialog.
enum class LinkKind { RawData, Deck, JackknifeDeck, BootstrapDeck, Results, Log };

class CommandTarget {
public:
    virtual ~CommandTarget() = default;

    // 1002: opens the graph file arguments.graphFile (the open dialog when it is empty) into
    // a new document, then links and reads arguments.rawDataFile, or the raw data file the
    // graph names when that is empty, and sets the raw-data-ready flag from the outcome
    // (CommandLayer::setRawDataReady).
    // 1 opened; 2 failed after the current document was released; 3 nothing changed.
    virtual int openGraph(const Command& command) = 0;
    // 1003: makes the project file arguments.projectFile the current project.
    virtual int openProject(const Command& command) = 0;
    // 1005: the dialog that links all files.
    virtual int linkAllFiles(const Command& command) = 0;
    // 1012, and the save of the close request: writes the graph file under its current
    // name, asking for one when the document has none.
    virtual int save(const Command& command) = 0;
    // 1014: writes the graph file as arguments.saveAsName (the save dialog when empty).
    virtual int saveAs(const Command& command) = 0;
    // 1020: sets the current project's path of kind arguments.projectPathKind to the
    // directory arguments.projectPath.
    virtual int setProjectPath(const Command& command) = 0;
    // 1030: writes the results of the last extraction (criteria, estimates, bootstrap
    // statistics) as CSV files and an HTML report into the folder arguments.exportFolder (a
    // folder dialog when empty), the intervals at arguments.confidenceLevel.
    virtual int exportResults(const Command& command) = 0;

    // The stages of the pipeline (7001-7016). The command layer holds the busy flag while
    // one runs; the target shows the processing dialog.
    virtual int runStandard(const Command& command) = 0;           // 7001
    virtual int runJackknife(const Command& command) = 0;          // 7003
    virtual int runBootstrap(const Command& command) = 0;          // 7005
    virtual int generateMultigroup(const Command& command) = 0;    // 7007, runs no analysis
    virtual int generateDeck(const Command& command) = 0;          // 7009
    virtual int runEngine(const Command& command) = 0;             // 7011
    virtual int extractResults(const Command& command) = 0;        // 7013
    virtual int runStandardInMemory(const Command& command) = 0;   // 7016

    // The close request COMMAND was accepted (after any save): close the windows and release
    // the document. The command layer then ends its loop.
    virtual void closeProgram(const Command& command) = 0;

    // Links PATH as the file of KIND of the open document without a dialog; raw data is read
    // at once and sets the raw-data-ready flag from the outcome. 0 or the failure's status.
    virtual int linkFile(LinkKind kind, std::string_view path) = 0;
    // Makes the model of the model text MODEL_FILE, with the data of the CSV or TSV file
    // DATA_FILE, the open document: its raw data file is written beside GRAPH_FILE (beside
    // the model text, named like it, when empty) and read at once. Faults are shown as one
    // message and leave the open document as it was. 0 or -32000.
    virtual int importModel(std::string_view modelFile, std::string_view dataFile,
                            std::string_view graphFile) = 0;
    // Shows (SHOW) or hides the main window together with each bar whose shown flag is on.
    virtual void showMainWindow(bool show) = 0;
    // The open document, or null before the first one exists.
    virtual Document* document() = 0;
};

}  // namespace kestrova
