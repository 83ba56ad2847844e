// The commands' effects in the window front end: the shared document commands with the
// window's file dialogs, menu and bar changes, and the processing dialog around every
// Execute command; linking files, the editor, the clipboard, printing and exporting the
// diagram. Other commands outside the command table go to the main window.
#pragma once

#include <QPageLayout>

#include <functional>
#include <optional>
#include <string>

#include "gui/file_choices.h"
#include "gui/window_command_table.h"
#include "shell/document_commands.h"

namespace kestrova::gui {

class GuiHost;
class MainWindow;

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

    // The window's commands on files, the clipboard and the editor (see the window's
    // command table).
    int chooseEditor();
    int copy(bool cut);
    int paste();
    int print();
    // File > Print setup...: the page set-up dialog; the page it sets is the next print's.
    int pageSetup();
    int exportDiagram();
    // File > Import Model...: asks for the model text and its data, then imports them.
    int importModelFiles();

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
    // The CSV or TSV file DATA_FILE converted into a raw data file beside it: that file's
    // name, or nothing after a message saying why not.
    std::optional<std::string> convertedData(const std::string& dataFile);
    // False, after showing the list, when the model checks find an error (not for a batch
    // file's commands).
    bool readyToRun(const Command& command);
    // The document was changed from a dialog: redraw and refresh the menus.
    void refresh();

    MainWindow& window_;
    GuiHost& gui_;
    Profile& profile_;
    RunKind lastRunKind_ = RunKind::Standard;
    std::optional<QPageLayout> pageLayout_;  // chosen in File > Print setup...
    std::string rawDirectory_;
    std::string deckDirectory_;
    std::string resultsDirectory_;
};

}  // namespace kestrova::gui
