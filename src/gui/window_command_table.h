// The window's own commands: every command the shell's command table leaves to the window
// front end (New, printing and pictures, the clipboard, the tools, the View, Preferences and
// Options items, help), by number, with its menu text and what runs it. The entries have the
// shape of the shell's table; a number is in one of the two tables, never in both.
#pragma once

#include <span>
#include <string_view>

#include "shell/command.h"

namespace kestrova::gui {

class MainWindow;

// The window's commands other code names.
namespace window_command {
inline constexpr int kNew = 1001;
inline constexpr int kPrint = 1016;
inline constexpr int kPrintSetup = 1018;
inline constexpr int kExportDiagram = 1026;
inline constexpr int kImportModel = 1028;
inline constexpr int kOpenExample = 1032;
inline constexpr int kCut = 2003;
inline constexpr int kCopy = 2005;
inline constexpr int kPaste = 2007;
inline constexpr int kClear = 2009;
inline constexpr int kArrange = 2015;
inline constexpr int kResults = 4008;
inline constexpr int kTextViewer = 4025;
inline constexpr int kChooseEditor = 5005;
inline constexpr int kCheckModel = 7017;
inline constexpr int kHelpContents = 8001;
}  // namespace window_command

// The window's commands of the results tables and the significance on the diagram.
namespace results_command {
inline constexpr int kResultsTables = 4039;
inline constexpr int kShowEstimates = 4027;
inline constexpr int kShowTValues = 4029;
inline constexpr int kShowPValues = 4031;
inline constexpr int kShowIntervals = 4033;
inline constexpr int kSignificanceStars = 4035;
}  // namespace results_command

struct WindowCommandEntry {
    int number;
    std::string_view name;  // the menu text without its mnemonic
    int (*run)(MainWindow& window, const Command& command);
};

}  // namespace kestrova::gui
