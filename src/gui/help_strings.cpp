#include "gui/help_strings.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace kestrova::gui {

namespace {

constexpr std::pair<int, std::string_view> kStrings[] = {
    {101, "Do you want to save your changes?"},
    {102, "Ready"},
    {200, "Move, size or close the Kestrova window"},
    {1000, "Create, open, save and print path models"},
    {1001, "Create a new, empty path model"},
    {1002, "Open a path model from a graph file"},
    {1004, "Set links to data files"},
    {1005, "Set links to data files"},
    {1012, "Save the model under its current name"},
    {1013, "Save is not available"},
    {1014, "Save the model under a new name"},
    {1015, "Save as is not available"},
    {1016, "Print the diagram"},
    {1017, "Nothing to print: the model has no constructs or text items"},
    {1018, "Choose and set up a printer"},
    {1019, "Quit Kestrova"},
    {1026, "Export the diagram as a PNG or SVG picture"},
    {1027, "Nothing to export: the model has no constructs or text items"},
    {1028, "Make a model from its text and its data from a CSV file"},
    {1030, "Export the results as CSV files, an HTML report and an Excel workbook"},
    {1031, "Export Results needs the up-to-date results of a run"},
    {1032, "Open a copy of the ECSI example model with its data"},
    {2000, "Undo, redo, cut, copy, paste and clear"},
    {2001, "Undo the last change"},
    {2002, "Nothing to undo"},
    {2003, "Cut the selection to the clipboard"},
    {2004, "Nothing selected to cut"},
    {2005, "Copy the selection to the clipboard"},
    {2006, "Nothing selected to copy"},
    {2007, "Paste objects from the clipboard"},
    {2008, "The clipboard holds no text to paste"},
    {2009, "Delete the selection"},
    {2010, "Nothing selected to delete"},
    {2011, "Clear the whole model"},
    {2012, "Clear all needs a model saved under a name"},
    {2013, "Redo the change last undone"},
    {2014, "Nothing to redo"},
    {2015, "Lay out the diagram anew: constructs in columns, indicators around them"},
    {2016, "Nothing to arrange: the model has no constructs"},
    {3000, "Choose a drawing tool"},
    {3001, "Select, move and size objects"},
    {3002, "Zoom in on the diagram; Shift zooms out"},
    {3003, "Draw constructs"},
    {3004, "Draw paths between constructs"},
    {3005, "Place text items"},
    {4000, "Zoom, bars, results and the values shown"},
    {4001, "Show the diagram at its normal size"},
    {4002, "Fit the whole diagram into the window"},
    {4003, "Show the execute bar"},
    {4004, "Hide the execute bar"},
    {4005, "Show the tool bar"},
    {4006, "Hide the tool bar"},
    {4007, "Show the zoom map"},
    {4008, "Open the result file in the text editor, or in the PLS Text Viewer"},
    {4009, "Show the help line"},
    {4010, "Hide the help line"},
    {4011, "View the listing (*.lst) as the result file"},
    {4012, "The listing (*.lst) is the result file"},
    {4013, "View the resampling report (*.out) as the result file"},
    {4014, "The resampling report (*.out) is the result file"},
    {4015, "Show the values of indicator links"},
    {4016, "Hide the values of indicator links"},
    {4017, "Show the values of paths between constructs"},
    {4018, "Hide the values of paths between constructs"},
    {4019, "Show R-squared of constructs"},
    {4020, "Hide R-squared of constructs"},
    {4021, "Show all values"},
    {4022, "Hide all values"},
    {4023, "Redraw the diagram"},
    {4025, "Show the listing of the last run in the PLS Text Viewer"},
    {4026, "Close the PLS Text Viewer"},
    {4027, "Show the estimates on the paths and indicator links"},
    {4029, "Show the bootstrap t values on the paths and indicator links"},
    {4030, "t values need the up-to-date results of a bootstrap run"},
    {4031, "Show the bootstrap p values on the paths and indicator links"},
    {4032, "p values need the up-to-date results of a bootstrap run"},
    {4033, "Show the bootstrap percentile intervals on the paths and indicator links"},
    {4034, "Intervals need the up-to-date results of a bootstrap run"},
    {4035, "Mark the significant paths with stars after a bootstrap run"},
    {4036, "Show the paths without stars"},
    {4037, "Show estimates, t values, p values or intervals on the diagram"},
    {4039, "Show the results tables of the last run"},
    {4040, "Hide the results tables"},
    {4100, "Arrange the diagram"},
    {5000, "Settings, editor, fonts and background"},
    {5001, "Reset the settings in the settings file to their defaults"},
    {5002, "Save the current settings to the settings file"},
    {5003, "Return to the select tool after each drawing"},
    {5004, "Keep the chosen drawing tool after each drawing"},
    {5005, "Choose the text editor for result files"},
    {5006, "Choose the fonts of labels and path texts"},
    {5007, "Choose the font of construct labels"},
    {5008, "Choose the font of indicator labels"},
    {5009, "Choose the font of path texts"},
    {5010, "Use the default font"},
    {5011, "Use the chosen fonts"},
    {5012, "Log commands to a file"},
    {5014, "Logging is not available"},
    {5015, "Gray background"},
    {5016, "Choose the background colour of the diagram"},
    {5017, "White background"},
    {6000, "Run, output and resampling options"},
    {6001, "Enter PLS Run Options"},
    {6002, "Enter PLS Output Options"},
    {6003, "Enter PLS Resampling Options"},
    {6004, "Change Default PLS Memory Parameters"},
    {6005, "Enter Kelvo's Options"},
    {7000, "Generate decks, run PLS and extract results"},
    {7001, "Generate the deck, run PLS and extract the results"},
    {7002, "Link a raw data file to generate, run and extract"},
    {7003, "Generate and run a jackknife deck and extract the results"},
    {7004, "Link a raw data file to run a jackknife"},
    {7005, "Generate and run a bootstrap deck and extract the results"},
    {7006, "Link a raw data file to run a bootstrap"},
    {7007, "Generate decks for a multigroup comparison"},
    {7008, "Link a raw data file to generate multigroup decks"},
    {7009, "Generate the PLS deck only"},
    {7010, "Link a raw data file to generate a deck"},
    {7011, "Run PLS on the linked deck"},
    {7012, "Link a raw data file to run PLS"},
    {7013, "Extract the next dimension's results from the listing"},
    {7014, "Extract Results is not available"},
    {7015, "Create a diagram from the linked deck"},
    {7016, "Creating a diagram from a deck is not available"},
    {7017, "Check the model for faults that would stop or spoil a run"},
    {8000, "Help and version information"},
    {8001, "Show the contents of Kestrova Help"},
    {8002, "Search the help pages"},
    {8003, "How to use the help window"},
    {8004, "Show the version of Kestrova"},
};

static_assert(std::adjacent_find(std::begin(kStrings), std::end(kStrings),
                                 [](const auto& a, const auto& b) { return a.first >= b.first; }) ==
                  std::end(kStrings),
              "one string for each number, in number order");

bool nextWhenDisabled(int command)
{
    switch (command) {
    case 1012: case 1014: case 1016: case 1026: case 1030: case 2001: case 2003: case 2005:
    case 2007: case 2009: case 2011: case 2013: case 2015: case 4029: case 4031: case 4033:
        return true;
    default:
        return command >= 7001 && command <= 7015 && command % 2 == 1;
    }
}

bool nextWhenChecked(int command)
{
    switch (command) {
    case 4003: case 4005: case 4009: case 4011: case 4013: case 4015: case 4017: case 4019:
    case 4021: case 4025: case 4035: case 4039: case 5003: case 5010:
        return true;
    default:
        return false;
    }
}

}  // namespace

std::string_view helpString(int number)
{
    const auto found = std::lower_bound(
        std::begin(kStrings), std::end(kStrings), number,
        [](const auto& entry, int n) { return entry.first < n; });
    return found != std::end(kStrings) && found->first == number ? found->second
                                                                 : std::string_view();
}

int helpStringNumber(int command, bool enabled, bool checked)
{
    if (command == 5012 && !enabled)
        return 5014;
    if (!enabled && nextWhenDisabled(command))
        return command + 1;
    if (checked && nextWhenChecked(command))
        return command + 1;
    return command;
}

}  // namespace kestrova::gui
