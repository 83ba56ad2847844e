// The main window "Kestrova": menu bars 40 and 41, the help line, the execute bar
// "PLS Functions" and the tool bar "Kestrova Tools", the canvas, the zoom map, the results
// window, the processing dialog of Execute commands, and the window's own commands.
#pragma once

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <span>

#include "gui/canvas_view.h"
#include "gui/diagram_significance.h"
#include "gui/dialog_support.h"
#include "gui/gui_host.h"
#include "gui/help_window.h"
#include "gui/processing_dialog.h"
#include "gui/text_viewer.h"
#include "gui/window_command_table.h"
#include "gui/window_commands.h"
#include "model/settings_profile.h"
#include "shell/command_layer.h"
#include "shell/command_line.h"
#include "shell/model_check.h"

class QActionGroup;
class QDockWidget;
class QLabel;
class QProgressBar;
class QToolBar;

namespace kestrova {
class Profile;
}

namespace kestrova::gui {

class StartPage;
class ResultsWindow;


// The top-level menus of menu bar 41, in their order; menu bar 40 shows File and Help.
enum class MenuId { File, Edit, Tool, View, Layout, Preferences, Options, Execute, Help };

// The window observes the open document: its menus' enabling rules follow every change, and
// its caption the unsaved changes.
class MainWindow : public QMainWindow, private DocumentObserver {
    Q_OBJECT
public:
    // Reads the preferences from PROFILE, which must outlive the window, and builds the
    // window with menu bar 40 and hidden bars.
    explicit MainWindow(Profile& profile, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Start-up: shows the window maximised with the first empty document, menu bar 41, the
    // bars whose flags are on and the results window when SHOW_RESULTSWIN is on, then posts
    // the opening of LINE's graph file, or else the start of its batch file.
    void start(const CommandLine& line);
    // A later start of the program handed over ARGS, given in DIRECTORY: comes to the front
    // and opens the graph file or starts the batch file they name.
    void handOver(const QStringList& args, const QString& directory);

    // Posts command NUMBER with origin 0 and runs the queue, as a menu item does.
    void command(int number);
    // Runs the queued commands now.
    void runQueue();

    // --- Used by the window's commands ---------------------------------------------------
    // Switches to menu bar 41 with the bars whose flags are on (FULL), or to menu bar 40
    // with the tool and execute bars hidden.
    void showDocumentMenus(bool full);
    // Adds "Kelvo's Options" to the Options menu unless it already holds five items.
    void addKelvoItem();
    // The document changed as a whole (new, opened, results): redraw and refresh.
    void documentChanged();
    // The enabling rules and check marks of the menus, applied to every item.
    void applyMenuRules();
    // Runs STAGE of KIND as an Execute command: the processing dialog is shown and the
    // window is busy until it returns.
    int runWithProcessingDialog(RunKind kind, const std::function<int()>& stage);
    // The results tables of the run just extracted, if it was: shown in the results window
    // (main_window_results.cpp).
    void refreshResults();
    // Closes the windows after an accepted close request.
    void closeWindows();
    // Shows or hides the window with its bars (batch PREFERENCE statements).
    void showWithBars(bool show);
    // The window's own commands (those outside the shell's command table): runs the entry
    // of COMMAND's number, kCommandUnknown when there is none.
    int windowCommand(const Command& command);
    // The table of the window's own commands, in number order, and the entry of NUMBER (or
    // null).
    static std::span<const WindowCommandEntry> commandTable();
    static const WindowCommandEntry* findCommand(int number);
    // Where file dialogs start; updated to the directory of each file chosen.
    std::string fileDialogDirectory() const;
    void rememberFileDirectory(const std::string& path);
    // Shows TEXT on the help line for as long as DIALOG is open, then "Ready".
    void showHelpWhileOpen(QDialog* dialog, std::string_view text);
    // Shows the outcome of the model checks, FAULTS, in one box after INTRO.
    void showModelCheck(const std::vector<ModelFault>& faults, const std::string& intro);
    // Saves the zoom factor and scroll position in the document before it is written.
    void storeViewInDocument();

    // --- Parts, for the program and its tests ---------------------------------------------
    GuiHost& host() { return host_; }
    CommandLayer& layer() { return layer_; }
    WindowCommands& commands() { return commands_; }
    Document* document() { return commands_.document(); }
    QAction* action(int number) const;
    QMenu* menu(MenuId id) const;
    bool fullMenuBar() const { return fullMenus_; }
    QToolBar* executeBar() const { return executeBar_; }
    QToolBar* toolBar() const { return toolBar_; }
    QDockWidget* zoomMap() const { return zoomMap_; }
    TextViewer* resultsWindow() const { return resultsWindow_; }
    ResultsWindow* resultsTables() const { return resultsTables_; }
    SignificanceView significanceView() const { return significance_; }
    ProcessingDialog* processingDialog() const { return processing_; }
    HelpWindow* helpWindow() const { return helpWindow_; }
    CanvasView* canvas() const { return canvas_; }
    QLabel* helpLine() const { return helpLine_; }
    QProgressBar* progressBar() const { return progress_; }

    // The start page shown on the canvas of an empty, untitled model.
    QWidget* startPage() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* addItem(QMenu* menu, int number, const QString& text,
                     const QList<QKeySequence>& keys = {}, bool checkable = false);
    void buildActions();
    void buildMenus();
    void buildBars();
    // Posts the opening of LINE's graph file, or else the start of its batch file.
    void postStartCommand(const CommandLine& line);
    // DocumentObserver: the rules follow every change; the dialogs and the pop-up of a
    // document that goes are closed with it.
    void documentChanged(const DocumentChange& change) override;
    void modifiedChanged(bool modified) override;
    void documentClosed() override;
    // Applies the rules unless busy or closing.
    void refreshMenus();
    // The caption with a "*" in front while there are unsaved changes.
    void showCaption();
    // The line of the help bar that names the linked data.
    void showDataLine();
    void showValuesLegend();
    // Closes every dialog and pop-up menu that acts on the open document.
    void closeDocumentWindows();
    void showStartPage();
    void fillRecentFiles();
    // Opens the graph file PATH as File > Open does.
    void openRecent(const QString& path);
    void showItemHelp(QAction* action);
    void showHelpText(const QString& text);
    void updateProgress();
    void setBusyLook(bool busy);
    // The preferences of the program, owned by the document commands.
    Preferences& preferences() { return commands_.preferences(); }
    void toggleBar(QWidget* bar, int& flag);
    int chooseTool(Tool tool);
    int toggleSelectOn();
    int setBackground(bool white);
    int resetPreferences();
    int saveCurrentPreferences();
    void redraw();
    void showResultsWindow();
    int toggleResultsWindow();
    int openResultFile();
    int showHelpPage(const char* page);
    void notAvailable(const QString& what);
    // Font command NUMBER (5007 construct, 5008 indicator, 5009 path): the font dialog, and
    // the diagram drawn with the chosen font.
    int chooseDiagramFont(int number);
    // Opens the dialog of Options command NUMBER (6001-6005), with its help line text shown
    // for as long as it is open.
    int openOptionsDialog(int number);
    // Opens the dialog of the canvas's COMMAND for the object of ENTRY.
    void openObjectDialog(ObjectCommand command, const SelectionEntry& entry);
    // Shows DIALOG modally over the window, with HELP on the help line while it is open; its
    // Help shows the help contents and its OK redraws the diagram. The dialog deletes itself
    // when it closes.
    void openDialog(SettingsDialog* dialog, std::string_view help = {});
    // Kelvo's "Show Help File on OK": opens the help contents, asks whether they are seen
    // and closes them again.
    void checkHelp();
    int toggleValues(int number);
    int newDocument(const Command& command);
    int openExample(const Command& command);
    int arrange();
    int checkModel();
    // The results tables (main_window_results.cpp): the dock with its menu items and bar
    // button, its commands and their enabling, the tables of a run just made and the
    // significance the diagram shows.
    void buildResultsTables();
    int resultsCommand(int number);
    void applyResultsRules();
    void showSignificance();

    Profile& profile_;
    GuiHost host_;  // declared before the commands, which talk through it
    WindowCommands commands_;
    CommandLayer layer_;

    CanvasView* canvas_ = nullptr;
    QLabel* helpLine_ = nullptr;
    QLabel* valuesLegend_ = nullptr;  // "Indicator links: loading (weight)"
    QLabel* dataLine_ = nullptr;  // "mobi.raw: 250 cases, 24 variables"
    QMenu* recentFiles_ = nullptr;
    StartPage* startPage_ = nullptr;
    bool startDismissed_ = false;  // "New model" was chosen on the start page
    QString caption_;
    QProgressBar* progress_ = nullptr;
    QToolBar* executeBar_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QDockWidget* zoomMap_ = nullptr;
    QPointer<TextViewer> resultsWindow_;
    ResultsWindow* resultsTables_ = nullptr;
    SignificanceView significance_ = SignificanceView::Estimates;
    bool significanceStars_ = true;
    QPointer<ProcessingDialog> processing_;
    QPointer<HelpWindow> helpWindow_;
    QPointer<QDialog> helpDialog_;  // the dialog whose help text the help line shows
    QString dialogHelp_;
    std::map<int, QAction*> actions_;
    std::map<MenuId, QMenu*> menus_;
    QActionGroup* tools_ = nullptr;
    QMenu* noDocumentFile_ = nullptr;  // the File menu of menu bar 40
    bool fullMenus_ = false;
    bool closing_ = false;
    RunKind runKind_ = RunKind::Standard;

    // Display flags of the View and Preferences menus.
    bool helpLineShown_ = true;
    bool defaultFont_ = false;
    bool showIndicatorValues_ = true;
    bool showConstructValues_ = true;
    bool showConstructRsqr_ = true;
    bool showAllValues_ = true;
    bool showListing_ = true;
    std::string fileDirectory_;
};

}  // namespace kestrova::gui
