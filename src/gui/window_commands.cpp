#include "gui/window_commands.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPrinter>

#include "gui/clipboard.h"
#include "gui/diagram_export.h"
#include "gui/editor_dialog.h"
#include "gui/gui_host.h"
#include "gui/link_files_dialog.h"
#include "gui/main_window.h"
#include "gui/print_job.h"
#include "model/document.h"
#include "model/settings_profile.h"
#include "shell/model_check.h"
#include "shell/model_import.h"
#include "support/file_identity.h"
#include "support/profile.h"

namespace kestrova::gui {

namespace {

// The status of a file choice or prompt the user cancelled.
constexpr int kUserCancelled = -12;

// The wait cursor for as long as an operation on files runs.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

std::string directoryOf(const std::string& path)
{
    return QFileInfo(QString::fromStdString(path)).absolutePath().toStdString();
}

}  // namespace

WindowCommands::WindowCommands(MainWindow& window, GuiHost& host, Profile& profile)
    : DocumentCommands(host, profile),
      window_(window),
      gui_(host),
      profile_(profile),
      rawDirectory_(preferences().rawDir),
      deckDirectory_(preferences().deckDir),
      resultsDirectory_(preferences().resultsDir)
{
}

std::string WindowCommands::directoryFor(FileChoice choice) const
{
    const std::string* remembered = nullptr;
    switch (choice) {
    case FileChoice::RawData:
        remembered = &rawDirectory_;
        break;
    case FileChoice::Deck:
    case FileChoice::JackknifeDeck:
    case FileChoice::BootstrapDeck:
        remembered = &deckDirectory_;
        break;
    case FileChoice::Results:
    case FileChoice::ResultsFolder:
        remembered = &resultsDirectory_;
        break;
    default:
        break;
    }
    return remembered != nullptr && !remembered->empty() ? *remembered
                                                         : window_.fileDialogDirectory();
}

void WindowCommands::rememberDirectory(FileChoice choice, const std::string& path)
{
    if (path.empty())
        return;
    switch (choice) {
    case FileChoice::RawData:
        rawDirectory_ = directoryOf(path);
        break;
    case FileChoice::Deck:
    case FileChoice::JackknifeDeck:
    case FileChoice::BootstrapDeck:
        deckDirectory_ = directoryOf(path);
        break;
    case FileChoice::Results:
        resultsDirectory_ = directoryOf(path);
        break;
    case FileChoice::OpenGraph:
    case FileChoice::SaveGraph:
    case FileChoice::ModelText:
    case FileChoice::ModelData:
        window_.rememberFileDirectory(path);
        break;
    default:
        break;
    }
}

int WindowCommands::openGraph(const Command& command)
{
    window_.addKelvoItem();
    Command chosen = command;
    // Opening replaces the document: offer to save it first, unless a batch file runs.
    if (command.origin != CommandOrigin::Batch && window_.layer().savePrompt(command) != kOk)
        return 3;
    if (chosen.arguments.graphFile.empty()) {
        chosen.arguments.graphFile =
            gui_.chooseFile(FileChoice::OpenGraph, window_.fileDialogDirectory());
        if (chosen.arguments.graphFile.empty())
            return 3;
        rememberDirectory(FileChoice::OpenGraph, chosen.arguments.graphFile);
    }
    int status = 0;
    {
        const WaitCursor wait;
        status = DocumentCommands::openGraph(chosen);
    }
    if (status == 1) {
        // The graph's folder, and its deck and results files, are where their dialogs start
        // from now on, also for a graph named on the command line.
        if (const Document* doc = document()) {
            rememberDirectory(FileChoice::OpenGraph, doc->graphPath.str());
            rememberDirectory(FileChoice::Deck, doc->files.deck.str());
            rememberDirectory(FileChoice::Results, doc->files.results.str());
        }
        window_.showDocumentMenus(true);
    } else if (status == 2) {
        window_.showDocumentMenus(false);
    }
    window_.documentChanged();
    if (status == 1)
        window_.canvas()->showWholeDiagramUnlessInView();
    return status;
}

int WindowCommands::linkAllFiles(const Command&)
{
    Document* doc = document();
    if (doc == nullptr)
        return kFailed;
    auto browse = [this](FileChoice choice, const std::string&) {
        const std::string chosen = gui_.chooseFile(choice, directoryFor(choice));
        rememberDirectory(choice, chosen);
        return chosen;
    };
    auto* dialog = new LinkFilesDialog(doc->files, browse, &window_);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::accepted, &window_,
                     [this, dialog] { linkAll(dialog->files()); });
    QObject::connect(dialog, &LinkFilesDialog::helpRequested, &window_, [this] {
        window_.windowCommand(Command{window_command::kHelpContents, CommandOrigin::Menu, {}});
    });
    window_.showHelpWhileOpen(dialog, "Set Pls Data Files");
    dialog->open();
    return kOk;
}

void WindowCommands::linkAll(const LinkedFiles& files)
{
    const Document* doc = document();
    if (doc == nullptr)
        return;
    const LinkedFiles before = doc->files;
    LinkedFiles chosen = files;
    const bool newData = files.rawData != before.rawData && !files.rawData.str().empty();
    if (newData && isCsvDataName(files.rawData.str()))
        chosen.rawData.assign(convertedData(files.rawData.str()).value_or(before.rawData.str()));
    {
        const WaitCursor wait;
        linkFiles(chosen);
    }
    if (newData && chosen.rawData != before.rawData && window_.layer().rawDataReady()) {
        const std::vector<ModelFault> faults = checkModel(*document());
        if (!faults.empty())
            window_.showModelCheck(faults, "The raw data file is linked. ");
    }
    if (files.rawData != before.rawData)
        rememberDirectory(FileChoice::RawData, files.rawData.str());
    if (files.deck != before.deck)
        rememberDirectory(FileChoice::Deck, files.deck.str());
    if (files.results != before.results && !files.results.str().starts_with("*"))
        rememberDirectory(FileChoice::Results, files.results.str());
    refresh();
}

std::optional<std::string> WindowCommands::convertedData(const std::string& dataFile)
{
    Document& doc = *document();
    PreparedDataLink link;
    {
        const WaitCursor wait;
        link = prepareDataLink(dataFile, doc.settings);
    }
    if (link.errors.empty() && !writePreparedData(link))
        link.errors = "The raw data file <" + link.rawFile + "> could not be written.\n";
    if (!link.errors.empty()) {
        gui_.messageBox("Kestrova Error", "The data file was not linked:\n" + link.errors,
                        Icon::Error, Buttons::Ok);
        return std::nullopt;
    }
    if (link.data.missingCells > 0) {
        RunSettings settings = doc.settings;
        settings.useNullValues = 1;
        settings.nullValue = link.data.missingCode;
        doc.setSettings(settings);
    }
    return link.rawFile;
}

bool WindowCommands::readyToRun(const Command& command)
{
    // A batch file runs without questions; its deck check speaks for it.
    const Document* doc = document();
    if (command.origin == CommandOrigin::Batch || doc == nullptr)
        return true;
    const std::vector<ModelFault> faults = checkModel(*doc);
    if (!hasErrors(faults))
        return true;
    window_.showModelCheck(faults, {});
    return false;
}

void WindowCommands::refresh()
{
    window_.documentChanged();
    window_.runQueue();
}

int WindowCommands::chooseEditor()
{
    auto browse = [this](const std::string& current) {
        return gui_.chooseFile(FileChoice::Editor, current.empty() ? window_.fileDialogDirectory()
                                                                   : current);
    };
    auto* dialog = new EditorDialog(preferences().editor, browse, &window_);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::accepted, &window_, [this, dialog] {
        const std::string editor = dialog->editor();
        preferences().editor = editor;
        const bool stored = editor.empty() ? profile_.deleteKey("KESTROVA", "EDITOR")
                                           : saveEditor(profile_, editor) == kOk;
        if (!stored)
            gui_.messageBox("Kestrova Error",
                            "The editor could not be stored in the settings file.",
                            Icon::Error, Buttons::Ok);
    });
    window_.showHelpWhileOpen(dialog, "Choose an ASCII file Editor");
    dialog->open();
    return kOk;
}

int WindowCommands::copy(bool cut)
{
    Document* doc = document();
    if (doc == nullptr || doc->selection().empty())
        return kFailed;
    copySelection(*doc, window_.canvas()->style(), *QGuiApplication::clipboard());
    if (cut) {
        doc->deleteSelection();
        window_.documentChanged();
    }
    return kOk;
}

int WindowCommands::paste()
{
    Document* doc = document();
    if (doc == nullptr)
        return kFailed;
    const int status = pasteObjects(*doc, *QGuiApplication::clipboard());
    window_.documentChanged();
    return status;
}

int WindowCommands::print()
{
    const Document* doc = document();
    if (doc == nullptr)
        return kFailed;
    const CanvasView& canvas = *window_.canvas();
    return printFromWindow(window_, gui_, *doc, canvas.style(), canvas.zoom(), pageLayout_);
}

int WindowCommands::pageSetup()
{
    QPageLayout layout = pageLayout_.value_or(QPageLayout());
    if (!pageLayout_) {
        const QPrinter printer(QPrinter::HighResolution);
        layout = printer.pageLayout();
    }
    if (!gui_.choosePageLayout(layout))
        return kUserCancelled;
    pageLayout_ = layout;
    return kOk;
}

int WindowCommands::exportDiagram()
{
    const Document* doc = document();
    if (doc == nullptr)
        return kFailed;
    std::string path = gui_.chooseFile(FileChoice::ExportDiagram, window_.fileDialogDirectory());
    if (path.empty())
        return kUserCancelled;
    if (QFileInfo(QString::fromStdString(path)).suffix().isEmpty())
        path += ".png";
    // A picture never replaces the model's own files.
    RunInputs inputs;
    inputs.add(doc->graphPath.str());
    inputs.add(doc->files.rawData.str());
    if (const std::string_view input = inputs.replacedBy(path); !input.empty()) {
        gui_.messageBox("Kestrova Export Error", replacedInputMessage(path, input), Icon::Error,
                        Buttons::Ok);
        return kFailed;
    }
    const QString error =
        gui::exportDiagram(*doc, paperStyle(window_.canvas()->style()), QString::fromStdString(path));
    if (!error.isEmpty()) {
        gui_.messageBox("Kestrova Export Error", error.toStdString(), Icon::Error, Buttons::Ok);
        return kFailed;
    }
    return kOk;
}

int WindowCommands::save(const Command& command)
{
    window_.storeViewInDocument();
    // Without a name yet, the save goes through saveAs, which asks for one first.
    const Document* doc = document();
    if (doc != nullptr && doc->graphPath.str().empty())
        return DocumentCommands::save(command);
    const WaitCursor wait;
    return DocumentCommands::save(command);
}

int WindowCommands::saveAs(const Command& command)
{
    window_.storeViewInDocument();
    Command chosen = command;
    if (chosen.arguments.saveAsName.empty()) {
        chosen.arguments.saveAsName =
            gui_.chooseFile(FileChoice::SaveGraph, window_.fileDialogDirectory());
        if (chosen.arguments.saveAsName.empty())
            return kUserCancelled;
        rememberDirectory(FileChoice::SaveGraph, chosen.arguments.saveAsName);
    }
    const WaitCursor wait;
    return DocumentCommands::saveAs(chosen);
}

int WindowCommands::exportResults(const Command& command)
{
    Command chosen = command;
    if (chosen.arguments.exportFolder.empty()) {
        chosen.arguments.exportFolder =
            gui_.chooseFile(FileChoice::ResultsFolder, directoryFor(FileChoice::ResultsFolder));
        if (chosen.arguments.exportFolder.empty())
            return 3;
        resultsDirectory_ = chosen.arguments.exportFolder;
    }
    int status = kOk;
    {
        const WaitCursor wait;
        status = DocumentCommands::exportResults(chosen);
    }
    if (status == kOk)
        gui_.helpLine("Results exported to " + chosen.arguments.exportFolder);
    return status;
}

int WindowCommands::processing(RunKind kind, const std::function<int()>& stage)
{
    return window_.runWithProcessingDialog(kind, stage);
}

int WindowCommands::withResults(int status)
{
    if (status == kOk)
        window_.refreshResults();
    return status;
}

int WindowCommands::runStandard(const Command& command)
{
    if (!readyToRun(command))
        return kFailed;
    lastRunKind_ = RunKind::Standard;
    return processing(RunKind::Standard,
                      [&] { return withResults(DocumentCommands::runStandard(command)); });
}

int WindowCommands::runJackknife(const Command& command)
{
    if (!readyToRun(command))
        return kFailed;
    lastRunKind_ = RunKind::Jackknife;
    return processing(RunKind::Jackknife,
                      [&] { return withResults(DocumentCommands::runJackknife(command)); });
}

int WindowCommands::runBootstrap(const Command& command)
{
    if (!readyToRun(command))
        return kFailed;
    lastRunKind_ = RunKind::Bootstrap;
    return processing(RunKind::Bootstrap,
                      [&] { return withResults(DocumentCommands::runBootstrap(command)); });
}

int WindowCommands::generateMultigroup(const Command& command)
{
    return processing(RunKind::Standard,
                      [&] { return DocumentCommands::generateMultigroup(command); });
}

int WindowCommands::generateDeck(const Command& command)
{
    if (!readyToRun(command))
        return kFailed;
    return processing(RunKind::Standard, [&] { return DocumentCommands::generateDeck(command); });
}

int WindowCommands::runEngine(const Command& command)
{
    return processing(RunKind::Standard, [&] { return DocumentCommands::runEngine(command); });
}

int WindowCommands::extractResults(const Command& command)
{
    return processing(RunKind::Standard,
                      [&] { return withResults(DocumentCommands::extractResults(command)); });
}

int WindowCommands::runStandardInMemory(const Command& command)
{
    return processing(RunKind::Standard,
                      [&] { return DocumentCommands::runStandardInMemory(command); });
}

int WindowCommands::importModelFiles()
{
    // Importing replaces the document: offer to save it first.
    if (window_.layer().savePrompt(Command{window_command::kImportModel, CommandOrigin::Menu, {}}) !=
        kOk)
        return 3;
    const std::string model = gui_.chooseFile(FileChoice::ModelText, directoryFor(FileChoice::ModelText));
    if (model.empty())
        return 3;
    rememberDirectory(FileChoice::ModelText, model);
    const std::string data = gui_.chooseFile(FileChoice::ModelData, directoryFor(FileChoice::ModelData));
    if (data.empty())
        return 3;
    rememberDirectory(FileChoice::ModelData, data);
    int status = kOk;
    {
        const WaitCursor wait;
        status = importModel(model, data, {});
    }
    window_.showDocumentMenus(document() != nullptr);
    window_.documentChanged();
    if (status == kOk)
        window_.canvas()->showWholeDiagram();
    return status;
}

void WindowCommands::closeProgram(const Command& command)
{
    window_.closeWindows();
    DocumentCommands::closeProgram(command);
}

void WindowCommands::showMainWindow(bool show)
{
    window_.showWithBars(show);
}

int WindowCommands::windowCommand(const Command& command)
{
    return window_.windowCommand(command);
}

}  // namespace kestrova::gui
