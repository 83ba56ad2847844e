#include "shell/document_commands.h"

#include <filesystem>
#include <system_error>

#include "deck/project.h"
#include "deck/deck_writer.h"
#include "deck/raw_data.h"
#include "deck/file_naming.h"
#include "model/error_text.h"
#include "model/graph_file.h"
#include "pipeline/export_results.h"
#include "shell/model_import.h"
#include "shell/command_layer.h"
#include "support/file_identity.h"
#include "support/file_stream.h"
#include "support/host.h"
#include "support/path_names.h"
#include "support/profile.h"

namespace kestrova {

namespace {

namespace fs = std::filesystem;

bool exists(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && fs::exists(path, ec);
}

std::string directoryOf(const std::string& path)
{
    return fs::path(path).parent_path().string();
}

std::string fileTitle(const std::string& path)
{
    return fs::path(path).filename().string();
}

}  // namespace

std::string localDataFileName(const std::string& name, const std::string& graphDirectory)
{
    if (name.empty() || exists(name))
        return name;
    std::string slashed = name;
    for (char& c : slashed)
        if (c == '\\')
            c = '/';
    if (slashed != name && exists(slashed))
        return slashed;
    const std::string filePart = fs::path(slashed).filename().string();
    const std::string inGraphDirectory = (fs::path(graphDirectory) / filePart).string();
    if (!filePart.empty() && exists(inGraphDirectory))
        return inGraphDirectory;
    return name;
}

DocumentCommands::DocumentCommands(Host& host, const Profile& profile)
    : host_(host), profile_(profile), preferences_(readPreferences(profile))
{
    preferencesChanged();
    newDocument();
}

DocumentCommands::~DocumentCommands() = default;

void DocumentCommands::preferencesChanged()
{
    context_.options.memoryReal = preferences_.memoryReal;
    context_.options.memoryInteger = preferences_.memoryInteger;
    context_.options.memoryCharacter = preferences_.memoryCharacter;
    context_.engine.threads = preferences_.threads;
    context_.options.bootstrapDrawsFile = preferences_.bootstrapDrawsFile;
}

Document& DocumentCommands::newDocument()
{
    slot_.release();
    Document* document = slot_.create(&host_);
    initialiseDocument(profile_, preferences_, *document);
    context_.run = RunState{};
    context_.results.releaseTables();
    context_.extracted.reset();
    setRawDataReady(false);
    return *document;
}

void DocumentCommands::replaceByEmptyDocument()
{
    newDocument();
    showCaption();
}

void DocumentCommands::setRawDataReady(bool ready)
{
    if (layer_ != nullptr)
        layer_->setRawDataReady(ready);
}

void DocumentCommands::showCaption()
{
    const Document* document = slot_.current();
    if (document == nullptr || document->graphPath.str().empty()) {
        host_.setCaption("Kestrova - (untitled)");
        return;
    }
    const int shown = document->settings.dimensionShown;
    host_.setCaption("Kestrova - " + fileTitle(document->graphPath.str()) + " " +
                     (shown > 0 ? "(" + std::to_string(shown) + ")" : std::string()));
}

void DocumentCommands::resetDimensionShown()
{
    if (Document* document = slot_.current()) {
        document->settings.dimensionShown = 0;
        showCaption();
    }
}

int DocumentCommands::openLog(std::string_view path)
{
    FileStream::Opened log = FileStream::open(path, OpenMode::Append);
    if (!log.stream) {
        showError(host_, "Kestrova Log File Open Error",
                  "Log file open failed - Please try different file name.");
        return log.status;
    }
    return kOk;
}

int DocumentCommands::openGraph(const Command& command)
{
    if (command.arguments.graphFile.empty())
        return 3;
    host_.helpLine("Opening File...");
    // Through the project's graph directory when a project is open.
    const std::string path =
        project_ ? project_->pathFor(kProjectGraphFiles, command.arguments.graphFile)
                 : command.arguments.graphFile;
    // A file that cannot be opened leaves the current document as it is.
    if (!FileStream::open(path, OpenMode::Read).stream) {
        showError(host_, "Kestrova File Open Error",
                  "The graph file <" + path + "> could not be opened.");
        return 3;
    }
    Document& document = newDocument();
    const int status = readGraphFile(document, path);
    switch (status) {
    case kOk:
        break;
    case kFailed:
        showError(host_, "Kestrova File Open Error", "Graph file is corrupt and could not be opened.");
        break;
    case kOutOfMemory:
        showError(host_, "Kestrova File Open Error",
                  "Out of memory. Close some applications and try again.");
        break;
    case kNewerFormat:
        showError(host_, "Kestrova File Open Error",
                  "Graph file created by a newer version of PLS software so could not be opened.");
        break;
    default:
        break;
    }
    if (status != kOk) {
        newDocument();
        showCaption();
        return 2;
    }
    showCaption();

    const std::string& raw = command.arguments.rawDataFile;
    LinkedFiles files = document.files;
    files.rawData = !raw.empty() ? raw
                                 : localDataFileName(document.files.rawData.str(),
                                                     directoryOf(document.graphPath.str()));
    document.setLinkedFiles(files);
    if (!document.files.rawData.str().empty())
        readRawData();
    // Finding the graph's own data file is part of reading it: the model opens with nothing
    // to undo and no unsaved changes. A data file the command names is a change.
    if (raw.empty())
        document.resetHistory();
    return 1;
}

int DocumentCommands::readRawData()
{
    Document* document = slot_.current();
    setRawDataReady(false);
    host_.helpLine("Linking a Raw Data File...");
    // The failures are told by their code below, not by the reader's own text.
    ErrorText unshown;
    const int status = readRawHeader(*document, unshown, context_.project);
    switch (status) {
    case kOk: {
        setRawDataReady(true);
        const std::string warnings =
            indicatorSpreadWarnings(*document, document->settings, context_.project);
        if (!warnings.empty())
            showWarning(host_, "Kestrova Warning", warnings);
        break;
    }
    case kRawDuplicateName:
        showError(host_, "Kestrova Error",
                  "There are at least 2 variables with the same name in the raw data file.");
        break;
    case kRawNoNames:
        showError(host_, "Kestrova Error", "The raw data file contained no variable names.");
        break;
    case kRawCaseIncomplete:
        showError(host_, "Kestrova Error", "End of file reached before last case was complete.");
        break;
    case kRawNotRegularFile:
        showError(host_, "Kestrova Error", rawNotRegularMessage(*document, context_.project));
        break;
    default:
        showError(host_, "Kestrova Error", "Could not open raw data file");
        break;
    }
    return status;
}

int DocumentCommands::openProject(const Command& command)
{
    std::shared_ptr<Project> project = Project::create(command.arguments.projectFile, true);
    if (!project) {
        showError(host_, "Kestrova Error",
                  "The project file <" + command.arguments.projectFile + "> could not be opened.");
        return kFailed;
    }
    project_ = std::move(project);
    context_.project = project_.get();
    return kOk;
}

int DocumentCommands::linkAllFiles(const Command&)
{
    host_.messageBox("Link All Files",
                     "Linking all files needs the \"Link All Files\" dialog; use FILE LINK "
                     "with a kind and a path in a batch file.",
                     Icon::Information, Buttons::Ok);
    return kOk;
}

int DocumentCommands::writeGraph(const std::string& path)
{
    Document* document = slot_.current();
    // A graph saved over the raw data or the batch file would destroy the run's inputs.
    RunInputs inputs;
    inputs.add(rawDataPath(*document, context_.project));
    if (layer_ != nullptr)
        inputs.add(layer_->batch().path());
    if (const std::string_view input = inputs.replacedBy(path); !input.empty()) {
        showError(host_, "Kestrova File Save Error", replacedInputMessage(path, input));
        return kFailed;
    }
    if (writeGraphFile(*document, path) != kOk) {
        showError(host_, "Kestrova File Save Error",
                  "Save Failed - Try different file name or free some disk space.");
        return kFailed;
    }
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    document->graphPath.assign(ec ? path : absolute.string());
    document->markSaved();
    showCaption();
    const std::vector<std::string> cut = linkedNamesTooLong(*document);
    if (!cut.empty()) {
        std::string which;
        for (const std::string& name : cut)
            which += (which.empty() ? "" : ", ") + name;
        host_.messageBox("Kestrova Warning",
                         "The graph file <" + path + "> holds only the first " +
                             std::to_string(kLinkedNameCapacity) +
                             " characters of a linked file name; these names were cut there: " +
                             which + ". The open model keeps them in full.",
                         Icon::Exclamation, Buttons::Ok);
    }
    return kOk;
}

int DocumentCommands::save(const Command& command)
{
    Document* document = slot_.current();
    if (document == nullptr)
        return kFailed;
    if (document->graphPath.str().empty()) {
        Command asNew = command;
        return saveAs(asNew);
    }
    host_.helpLine("Saving File...");
    return writeGraph(document->graphPath.str());
}

int DocumentCommands::saveAs(const Command& command)
{
    if (slot_.current() == nullptr)
        return kFailed;
    std::string path = command.arguments.saveAsName;
    if (path.empty()) {
        showError(host_, "Kestrova File Save Error",
                  "The model has no file name to save under; name one with FILE SAVEAS.");
        return kFailed;
    }
    if (fs::path(path).extension().empty())
        path += ".gph";
    host_.helpLine("Saving File As...");
    return writeGraph(path);
}

int DocumentCommands::setProjectPath(const Command& command)
{
    const int kind = command.arguments.projectPathKind;
    if (kind == kProjectAllOutput || kind == kProjectInteger22) {
        // Decks, listings and reports are written beside the graph file or where FILE LINK
        // names them; no output directory of a project is used.
        showError(host_, "Kestrova Error",
                  std::string("SETPROJECTPATH ") +
                      (kind == kProjectAllOutput ? "OUTPUT" : "OUTPUT_ENV") +
                      " is not supported: output files are written beside the graph file or "
                      "where FILE LINK names them.");
        return kFailed;
    }
    if (!project_) {
        project_ = Project::create("", false);
        if (!project_)
            return kFailed;
        context_.project = project_.get();
    }
    if (!project_->setPath(command.arguments.projectPathKind, command.arguments.projectPath))
        return kFailed;
    return kOk;
}

int DocumentCommands::exportResults(const Command& command)
{
    Document* document = slot_.current();
    if (document == nullptr)
        return kFailed;
    if (command.arguments.exportFolder.empty()) {
        showError(host_, "Kestrova Error",
                  "Exporting results needs a folder; name one with FILE EXPORT_RESULTS.");
        return kFailed;
    }
    applyBatchSettings();
    return ExportResults(*document, host_, context_, command.arguments.exportFolder,
                         command.arguments.confidenceLevel);
}

int DocumentCommands::runStage(int (*stage)(Document&, RunKind, Host&, PipelineContext&),
                               RunKind kind)
{
    Document* document = slot_.current();
    if (document == nullptr)
        return kFailed;
    applyBatchSettings();
    context_.run.cancel = false;
    return stage(*document, kind, host_, context_);
}

void DocumentCommands::applyBatchSettings()
{
    context_.options.showStatusDialogs =
        layer_ == nullptr || !layer_->batch().settings().statusDialogsSuppressed;
    context_.options.appendRawFileNames =
        layer_ != nullptr && layer_->batch().settings().appendRawFileNames;
    context_.options.batchFile = layer_ != nullptr ? layer_->batch().path() : std::string();
    if (layer_ != nullptr && layer_->batch().settings().bootstrapDrawsFile)
        context_.options.bootstrapDrawsFile = *layer_->batch().settings().bootstrapDrawsFile;
    context_.options.keepResamplingDeck =
        layer_ != nullptr && layer_->batch().settings().keepResamplingDeck
            ? *layer_->batch().settings().keepResamplingDeck
            : preferences_.keepResamplingDeck;
}

bool DocumentCommands::rawDataRead()
{
    // The window front end offers these commands only after the raw data file was read.
    if (layer_ == nullptr || layer_->rawDataReady())
        return true;
    showError(host_, "Kestrova Error",
              "No raw data file has been read for the open model, so no deck can be "
              "generated. Open a graph file and link a raw data file that can be read first.");
    return false;
}

int DocumentCommands::runStandard(const Command&)
{
    return rawDataRead() ? runStage(Execute, RunKind::Standard) : kFailed;
}

int DocumentCommands::runJackknife(const Command&)
{
    return rawDataRead() ? runStage(Execute, RunKind::Jackknife) : kFailed;
}

int DocumentCommands::runBootstrap(const Command&)
{
    return rawDataRead() ? runStage(Execute, RunKind::Bootstrap) : kFailed;
}

int DocumentCommands::generateMultigroup(const Command&)
{
    return kOk;
}

int DocumentCommands::generateDeck(const Command&)
{
    return rawDataRead() ? runStage(Generate, RunKind::Standard) : kFailed;
}

int DocumentCommands::runEngine(const Command&)
{
    return runStage(Run, RunKind::Standard);
}

int DocumentCommands::extractResults(const Command&)
{
    Document* document = slot_.current();
    if (document == nullptr)
        return kFailed;
    applyBatchSettings();
    return Extract(*document, RunKind::Standard, true, host_, context_);
}

int DocumentCommands::runStandardInMemory(const Command&)
{
    Document* document = slot_.current();
    if (document == nullptr || !rawDataRead())
        return kFailed;
    applyBatchSettings();
    context_.run.cancel = false;
    return ExecuteInMemory(*document, host_, context_);
}

void DocumentCommands::closeProgram(const Command&)
{
    slot_.release();
}

int DocumentCommands::linkFile(LinkKind kind, std::string_view path)
{
    Document* document = slot_.current();
    if (document == nullptr)
        return kFailed;
    LinkedFiles files = document->files;
    switch (kind) {
    case LinkKind::RawData:
        files.rawData = path;
        document->setLinkedFiles(files);
        return readRawData();
    case LinkKind::Deck:
        files.deck = path;
        document->setLinkedFiles(files);
        return kOk;
    case LinkKind::JackknifeDeck:
        files.jackknifeDeck = path;
        document->setLinkedFiles(files);
        return kOk;
    case LinkKind::BootstrapDeck:
        files.bootstrapDeck = path;
        document->setLinkedFiles(files);
        return kOk;
    case LinkKind::Results:
        host_.helpLine("Linking a Results File...");
        files.results = path.starts_with("*") ? std::string_view() : path;
        document->setLinkedFiles(files);
        resetDimensionShown();
        return kOk;
    case LinkKind::Log:
        files.log = path;
        document->setLinkedFiles(files);
        return openLog(path);
    }
    return kFailed;
}

int DocumentCommands::linkFiles(const LinkedFiles& files)
{
    Document* document = slot_.current();
    if (document == nullptr)
        return kFailed;
    const LinkedFiles before = document->files;
    LinkedFiles after = files;
    if (after.results.str().starts_with("*"))
        after.results.clear();
    document->setLinkedFiles(after);
    if (files.results != before.results) {
        host_.helpLine("Linking a Results File...");
        resetDimensionShown();
    }
    int status = kOk;
    if (after.log != before.log && !after.log.str().empty())
        status = openLog(after.log.str());
    if (after.rawData != before.rawData) {
        if (after.rawData.str().empty()) {
            setRawDataReady(false);
        } else if (const int read = readRawData(); status == kOk) {
            status = read;
        }
    }
    return status;
}

int DocumentCommands::importModel(std::string_view modelFile, std::string_view dataFile,
                                  std::string_view graphFile)
{
    ModelImportFiles files{std::string(modelFile), std::string(dataFile), std::string(graphFile)};
    if (files.graphFile.empty())
        files.graphFile = replaceExtension(files.modelFile, ".gph");
    else if (fs::path(files.graphFile).extension().empty())
        files.graphFile += ".gph";
    host_.helpLine("Importing a Model...");
    // The settings a new document would get decide the missing-value code.
    Document settingsOnly;
    initialiseDocument(profile_, preferences_, settingsOnly);
    const PreparedImport prepared = prepareModelImport(files, settingsOnly.settings);
    if (!prepared.errors.empty()) {
        std::string text = "The model could not be imported:\n" + prepared.errors;
        if (text.ends_with('\n'))
            text.pop_back();
        showError(host_, "Kestrova Import Error", text);
        return kFailed;
    }
    std::error_code error;
    const bool rawExisted = fs::exists(prepared.rawFile, error);
    if (!writeImportedData(prepared)) {
        showError(host_, "Kestrova Import Error",
                  "The raw data file <" + prepared.rawFile + "> could not be written.");
        return kFailed;
    }
    // A failed import takes away the raw data file it made.
    const auto forgetImport = [&] {
        newDocument();
        showCaption();
        if (!rawExisted)
            fs::remove(prepared.rawFile, error);
        return kFailed;
    };
    Document& document = newDocument();
    if (buildImportedModel(prepared, files, document) != kOk) {
        forgetImport();
        showError(host_, "Kestrova Import Error", "The model is too large to be opened.");
        return kFailed;
    }
    showCaption();
    if (!prepared.layout.fits)
        host_.messageBox("Kestrova Warning",
                         "The diagram is larger than the canvas: objects at its edges overlap.",
                         Icon::Exclamation, Buttons::Ok);
    return readRawData() == kOk ? kOk : forgetImport();
}

void DocumentCommands::showMainWindow(bool)
{
}

}  // namespace kestrova
