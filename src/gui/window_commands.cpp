#include "gui/window_commands.h"

#include "gui/gui_host.h"
#include "gui/main_window.h"

namespace kestrova::gui {

namespace {

// The status of a file choice or prompt the user cancelled.
constexpr int kUserCancelled = -12;

}  // namespace

WindowCommands::WindowCommands(MainWindow& window, GuiHost& host, const Profile& profile)
    : DocumentCommands(host, profile), window_(window), gui_(host)
{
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
        window_.rememberFileDirectory(chosen.arguments.graphFile);
    }
    const int status = DocumentCommands::openGraph(chosen);
    if (status == 1)
        window_.showDocumentMenus(true);
    else if (status == 2)
        window_.showDocumentMenus(false);
    window_.documentChanged();
    return status;
}

int WindowCommands::linkAllFiles(const Command&)
{
    window_.windowCommand(Command{command::kLinkAllFiles, CommandOrigin::Menu, {}});
    return kOk;
}

int WindowCommands::save(const Command& command)
{
    window_.storeViewInDocument();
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
        window_.rememberFileDirectory(chosen.arguments.saveAsName);
    }
    return DocumentCommands::saveAs(chosen);
}

int WindowCommands::processing(RunKind kind, const std::function<int()>& stage)
{
    return window_.runWithProcessingDialog(kind, stage);
}

int WindowCommands::runStandard(const Command& command)
{
    lastRunKind_ = RunKind::Standard;
    return processing(RunKind::Standard, [&] { return DocumentCommands::runStandard(command); });
}

int WindowCommands::runJackknife(const Command& command)
{
    lastRunKind_ = RunKind::Jackknife;
    return processing(RunKind::Jackknife,
                      [&] { return DocumentCommands::runJackknife(command); });
}

int WindowCommands::runBootstrap(const Command& command)
{
    lastRunKind_ = RunKind::Bootstrap;
    return processing(RunKind::Bootstrap,
                      [&] { return DocumentCommands::runBootstrap(command); });
}

int WindowCommands::generateMultigroup(const Command& command)
{
    return processing(RunKind::Standard,
                      [&] { return DocumentCommands::generateMultigroup(command); });
}

int WindowCommands::generateDeck(const Command& command)
{
    return processing(RunKind::Standard, [&] { return DocumentCommands::generateDeck(command); });
}

int WindowCommands::runEngine(const Command& command)
{
    return processing(RunKind::Standard, [&] { return DocumentCommands::runEngine(command); });
}

int WindowCommands::extractResults(const Command& command)
{
    return processing(RunKind::Standard,
                      [&] { return DocumentCommands::extractResults(command); });
}

int WindowCommands::runStandardInMemory(const Command& command)
{
    return processing(RunKind::Standard,
                      [&] { return DocumentCommands::runStandardInMemory(command); });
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
