// The commands' effects on the one open document, shared by both front ends: opening and
// saving graph files, linking files, projects, and the stages of the analysis pipeline.
// A front end with windows adds its dialogs on top; without them a command that would need
// a dialog does nothing and says so.
#pragma once

#include <memory>
#include <string>

#include "model/document.h"
#include "model/settings_profile.h"
#include "pipeline/pipeline.h"
#include "shell/command_target.h"

namespace kestrova {

class CommandLayer;
class Host;
class Profile;
class Project;

class DocumentCommands : public CommandTarget {
public:
    // Talks to the user through HOST and reads the settings of new documents from PROFILE;
    // both must outlive the object. Creates the first empty document.
    DocumentCommands(Host& host, const Profile& profile);
    ~DocumentCommands() override;

    // The command layer whose raw-data-ready flag and batch settings the commands use.
    void attach(CommandLayer& layer) { layer_ = &layer; }

    int openGraph(const Command& command) override;
    int openProject(const Command& command) override;
    int linkAllFiles(const Command& command) override;
    int save(const Command& command) override;
    int saveAs(const Command& command) override;
    int setProjectPath(const Command& command) override;
    int exportResults(const Command& command) override;
    int runStandard(const Command& command) override;
    int runJackknife(const Command& command) override;
    int runBootstrap(const Command& command) override;
    int generateMultigroup(const Command& command) override;
    int generateDeck(const Command& command) override;
    int runEngine(const Command& command) override;
    int extractResults(const Command& command) override;
    int runStandardInMemory(const Command& command) override;
    void closeProgram(const Command& command) override;
    int linkFile(LinkKind kind, std::string_view path) override;
    // Link All Files: makes FILES the files linked with the open document. A results name
    // beginning with "*" (a pattern never resolved) is cleared. Only what changed takes
    // effect: a new raw data name is read at once, a new results name resets the dimension
    // shown, a new log name is opened for appending. 0, or the status of the failure shown.
    int linkFiles(const LinkedFiles& files);
    // Also the entry point of File > Import Model... in the window.
    int importModel(std::string_view modelFile, std::string_view dataFile,
                    std::string_view graphFile) override;
    void showMainWindow(bool show) override;
    Document* document() override { return slot_.current(); }

    // The pipeline's state between commands: results, options, project, engine set-up.
    PipelineContext& pipeline() { return context_; }
    // The preferences read from the profile when the object was made.
    const Preferences& preferences() const { return preferences_; }
    // Sets KEEP_RESAMPLING_DECK for the runs after this one (a batch file's OPTIONS
    // RESAMPLING KEEP_DECK still decides for the runs of its batch).
    void setKeepResamplingDeck(KeepDeck keep) { preferences_.keepResamplingDeck = keep; }

    // Command 1001 after its save prompt: releases the open document, creates an empty one
    // with the profile's settings and shows "Kestrova - (untitled)" as the caption.
    void replaceByEmptyDocument();

private:
    // Releases the open document and creates an empty one with the profile's settings.
    Document& newDocument();
    // Reads the raw data file linked with the open document and shows what went wrong.
    int readRawData();
    // Writes the open document to PATH and records it as the document's file.
    int writeGraph(const std::string& path);
    // Runs the pipeline stage STAGE of KIND with the batch's dialog preferences.
    int runStage(int (*stage)(Document&, RunKind, Host&, PipelineContext&), RunKind kind);
    // Copies the batch settings the pipeline needs into its options.
    void applyBatchSettings();
    // Opens the log file PATH for appending (creating it) and says when it cannot be.
    int openLog(std::string_view path);
    // The results file changed: no dimension of it is shown any more.
    void resetDimensionShown();
    void setRawDataReady(bool ready);
    // True when the raw data file of the open model was read; otherwise says so.
    bool rawDataRead();
    void showCaption();

    Host& host_;
    const Profile& profile_;
    Preferences preferences_;
    DocumentSlot slot_;
    std::shared_ptr<Project> project_;
    PipelineContext context_;
    CommandLayer* layer_ = nullptr;
};

// The local name of a data file linked in a graph file: NAME as written when it exists;
// otherwise, for a name written on Windows ("C:\data\mobi.raw"), the same name read with
// "/" as the separator, and then its file part in GRAPH_DIRECTORY (so a relative name is
// found beside the graph file whatever the working directory), whichever exists first.
// NAME as written when none exists.
std::string localDataFileName(const std::string& name, const std::string& graphDirectory);

}  // namespace kestrova
