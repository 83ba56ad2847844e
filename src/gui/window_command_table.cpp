#include "gui/window_command_table.h"

#include <QDockWidget>
#include <QStatusBar>
#include <QToolBar>

#include <algorithm>
#include <iterator>

#include "gui/help_strings.h"
#include "gui/help_window.h"
#include "gui/main_window.h"
#include "model/document.h"
#include "shell/command_table.h"

namespace kestrova::gui {

namespace {

using Entry = WindowCommandEntry;

// Commands that have a menu item but do nothing.
int noAction(MainWindow&, const Command&)
{
    return kOk;
}

}  // namespace

std::span<const WindowCommandEntry> MainWindow::commandTable()
{
    // Defined here, in a member of the window, so that the handlers reach its parts.
    constexpr auto results = [](MainWindow& w, const Command& c) { return w.resultsCommand(c.number); };
    static constexpr Entry kCommands[] = {
        {window_command::kNew, "New", [](MainWindow& w, const Command& c) { return w.newDocument(c); }},
        {window_command::kPrint, "Print", [](MainWindow& w, const Command&) { return w.commands_.print(); }},
        {window_command::kPrintSetup, "Print setup...",
         [](MainWindow& w, const Command&) { return w.commands_.pageSetup(); }},
        {window_command::kExportDiagram, "Export Diagram...",
         [](MainWindow& w, const Command&) { return w.commands_.exportDiagram(); }},
        {window_command::kImportModel, "Import Model...",
         [](MainWindow& w, const Command&) { return w.commands_.importModelFiles(); }},
        {window_command::kOpenExample, "Open Example",
         [](MainWindow& w, const Command& c) { return w.openExample(c); }},
        {window_command::kCut, "Cut", [](MainWindow& w, const Command&) { return w.commands_.copy(true); }},
        {window_command::kCopy, "Copy", [](MainWindow& w, const Command&) { return w.commands_.copy(false); }},
        {window_command::kPaste, "Paste", [](MainWindow& w, const Command&) { return w.commands_.paste(); }},
        {window_command::kClear, "Clear",
         [](MainWindow& w, const Command&) {
             Document* doc = w.document();
             return doc != nullptr && doc->deleteSelection() == kOk ? kOk : kFailed;
         }},
        {2011, "Clear all...", noAction},
        {window_command::kArrange, "Arrange", [](MainWindow& w, const Command&) { return w.arrange(); }},
        {3001, "Select", [](MainWindow& w, const Command&) { return w.chooseTool(Tool::Select); }},
        {3002, "Zoom", [](MainWindow& w, const Command&) { return w.chooseTool(Tool::Zoom); }},
        {3003, "Construct", [](MainWindow& w, const Command&) { return w.chooseTool(Tool::Construct); }},
        {3004, "Link", [](MainWindow& w, const Command&) { return w.chooseTool(Tool::Link); }},
        {3005, "Text", [](MainWindow& w, const Command&) { return w.chooseTool(Tool::Text); }},
        {4001, "Normal size",
         [](MainWindow& w, const Command&) {
             w.canvas_->normalSize();
             return kOk;
         }},
        {4002, "Fit To Window",
         [](MainWindow& w, const Command&) {
             w.canvas_->fitToWindow();
             return kOk;
         }},
        {4003, "Execute",
         [](MainWindow& w, const Command&) {
             w.toggleBar(w.executeBar_, w.preferences().showExecuteBar);
             return kOk;
         }},
        {4005, "Tools",
         [](MainWindow& w, const Command&) {
             w.toggleBar(w.toolBar_, w.preferences().showToolBar);
             return kOk;
         }},
        {4007, "Zoom Map",
         [](MainWindow& w, const Command&) {
             w.toggleBar(w.zoomMap_, w.preferences().showZoomMap);
             return kOk;
         }},
        {window_command::kResults, "Results", [](MainWindow& w, const Command&) { return w.openResultFile(); }},
        {4009, "Help line",
         [](MainWindow& w, const Command&) {
             w.helpLineShown_ = !w.helpLineShown_;
             w.statusBar()->setVisible(w.helpLineShown_);
             return kOk;
         }},
        {4011, "Show *.lst",
         [](MainWindow& w, const Command&) {
             w.showListing_ = true;
             return kOk;
         }},
        {4013, "Show *.out",
         [](MainWindow& w, const Command&) {
             w.showListing_ = false;
             return kOk;
         }},
        {4015, "Show Indicator Values", [](MainWindow& w, const Command&) { return w.toggleValues(4015); }},
        {4017, "Show Construct Values", [](MainWindow& w, const Command&) { return w.toggleValues(4017); }},
        {4019, "Show Construct RSQR", [](MainWindow& w, const Command&) { return w.toggleValues(4019); }},
        {4021, "Show All Values", [](MainWindow& w, const Command&) { return w.toggleValues(4021); }},
        {4023, "Redraw",
         [](MainWindow& w, const Command&) {
             w.redraw();
             return kOk;
         }},
        {window_command::kTextViewer, "Text Viewer",
         [](MainWindow& w, const Command&) { return w.toggleResultsWindow(); }},
        {results_command::kShowEstimates, "Estimates", results},
        {results_command::kShowTValues, "t Values", results},
        {results_command::kShowPValues, "p Values", results},
        {results_command::kShowIntervals, "Percentile Intervals", results},
        {results_command::kSignificanceStars, "Stars on Significant Paths", results},
        {results_command::kResultsTables, "Results Tables", results},
        {5001, "Reset Defaults", [](MainWindow& w, const Command&) { return w.resetPreferences(); }},
        {5002, "Save Current", [](MainWindow& w, const Command&) { return w.saveCurrentPreferences(); }},
        {5003, "Select On", [](MainWindow& w, const Command&) { return w.toggleSelectOn(); }},
        {window_command::kChooseEditor, "Editor...",
         [](MainWindow& w, const Command&) { return w.commands_.chooseEditor(); }},
        {5007, "Construct...", [](MainWindow& w, const Command&) { return w.chooseDiagramFont(5007); }},
        {5008, "Indicator...", [](MainWindow& w, const Command&) { return w.chooseDiagramFont(5008); }},
        {5009, "Path...", [](MainWindow& w, const Command&) { return w.chooseDiagramFont(5009); }},
        {5010, "Default Font",
         [](MainWindow& w, const Command&) {
             w.defaultFont_ = !w.defaultFont_;
             w.canvas_->setUseDefaultFont(w.defaultFont_);
             return kOk;
         }},
        {5012, "Logging", noAction},
        {5015, "Gray", [](MainWindow& w, const Command&) { return w.setBackground(false); }},
        {5017, "White", [](MainWindow& w, const Command&) { return w.setBackground(true); }},
        {6001, "Run...", [](MainWindow& w, const Command&) { return w.openOptionsDialog(6001); }},
        {6002, "Output...", [](MainWindow& w, const Command&) { return w.openOptionsDialog(6002); }},
        {6003, "Resampling...", [](MainWindow& w, const Command&) { return w.openOptionsDialog(6003); }},
        {6004, "Memory", [](MainWindow& w, const Command&) { return w.openOptionsDialog(6004); }},
        {6005, "Kelvo's Options", [](MainWindow& w, const Command&) { return w.openOptionsDialog(6005); }},
        {window_command::kCheckModel, "Check Model",
         [](MainWindow& w, const Command&) { return w.checkModel(); }},
        {window_command::kHelpContents, "Contents",
         [](MainWindow& w, const Command&) { return w.showHelpPage(kContentsPage); }},
        {8002, "Search for help on...", noAction},
        {8003, "How to use Help", [](MainWindow& w, const Command&) { return w.showHelpPage(kUsingHelpPage); }},
        {8004, "About Kestrova...",
         [](MainWindow& w, const Command&) {
             (new AboutDialog(&w))->open();
             return kOk;
         }},
    };
    static_assert(std::adjacent_find(std::begin(kCommands), std::end(kCommands),
                                     [](const Entry& a, const Entry& b) {
                                         return a.number >= b.number;
                                     }) == std::end(kCommands),
                  "the window's commands are in strictly increasing number order");
    return kCommands;
}

const WindowCommandEntry* MainWindow::findCommand(int number)
{
    const std::span<const Entry> table = commandTable();
    const auto found = std::lower_bound(table.begin(), table.end(), number,
                                        [](const Entry& entry, int n) { return entry.number < n; });
    return found != table.end() && found->number == number ? &*found : nullptr;
}

}  // namespace kestrova::gui
