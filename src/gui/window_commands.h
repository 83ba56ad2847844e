// The commands' effects in the window front end: the shared document commands with the
// window's file dialogs, menu and bar changes, and the processing dialog around every
// Execute command. Commands outside the command table go to the main window.
#pragma once

#include <functional>

#include "shell/document_commands.h"

namespace kestrova::gui {

class GuiHost;
class MainWindow;

class WindowCommands : public DocumentCommands {
public:
    WindowCommands(MainWindow& window, GuiHost& host, const Profile& profile);

    int openGraph(const Command& command) override;
    int linkAllFiles(const Command& command) override;
    int save(const Command& command) override;
    int saveAs(const Command& command) override;
    int runStandard(const Command& command) override;
    int runJackknife(const Command& command) override;
    int runBootstrap(const Command& command) override;
    int generateMultigroup(const Command& command) override;
    int generateDeck(const Command& command) override;
    int runEngine(const Command& command) override;
    int extractResults(const Command& command) override;
    int runStandardInMemory(const Command& command) override;
    void closeProgram(const Command& command) override;
    void showMainWindow(bool show) override;
    int windowCommand(const Command& command) override;

    // The kind of the last Execute run: 0 standard, 1 jackknife, 2 bootstrap.
    RunKind lastRunKind() const { return lastRunKind_; }

private:
    int processing(RunKind kind, const std::function<int()>& stage);

    MainWindow& window_;
    GuiHost& gui_;
    RunKind lastRunKind_ = RunKind::Standard;
};

}  // namespace kestrova::gui
