// The commands' effects in the window front end: the shared document commands with the
// window's file dialogs, menu and bar changes, and the processing dialog around every
// Execute command; linking files, the editor, the clipboard, printing and exporting the
// diagram. Other commands outside the command table go to the main window.
#pragma once

#include <functional>
#include <string>

#include "gui/file_choices.h"
#include "shell/document_commands.h"

namespace kestrova::gui {

class GuiHost;
class MainWindow;

// The window's own commands handled here.
namespace window_command {
inline constexpr int kPrint = 1016;
inline constexpr int kExportDiagram = 1026;
inline constexpr int kImportModel = 1027;
inline constexpr int kCut = 2003;
inline constexpr int kCopy = 2005;
inline constexpr int kPaste = 2007;
inline constexpr int kChooseEditor = 5005;
inline constexpr int kHelpContents = 8001;
}  // namespace window_command

class WindowCommands : public DocumentCommands {
public:
    // PROFILE also receives the editor chosen.
    WindowCommands(MainWindow& window, GuiHost& host, Profile& profile);

    int openGraph(const Command& command) override;
    int linkAllFiles(const Command& command) override;
    // File > Export Results...: asks for the folder unless the command names one.
    int exportResults(const Command& command) override;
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

    // Where the file dialog of CHOICE starts: the directory last used for its kind of file
    // (raw data, the three deck kinds together, results), else that of graph files.
    std::string directoryFor(FileChoice choice) const;

private:
    int processing(RunKind kind, const std::function<int()>& stage);
    // STATUS of a stage that extracted results: shows their tables when it is kOk.
    int withResults(int status);
    // Remembers the directory of PATH for the dialogs of CHOICE's kind.
    void rememberDirectory(FileChoice choice, const std::string& path);
    // Applies the names of an accepted "Link All Files" dialog.
    void linkAll(const LinkedFiles& files);
    int chooseEditor();
    int copy(bool cut);
    int paste();
    int print();
    int exportDiagram();
    // File > Import Model...: asks for the model text and its data, then imports them.
    int importModelFiles();
    // The document was changed from a dialog: redraw and refresh the menus.
    void refresh();

    MainWindow& window_;
    GuiHost& gui_;
    Profile& profile_;
    RunKind lastRunKind_ = RunKind::Standard;
    std::string rawDirectory_;
    std::string deckDirectory_;
    std::string resultsDirectory_;
};

}  // namespace kestrova::gui
