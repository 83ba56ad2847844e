// The help line's string table: the text shown while a menu item is highlighted, by string
// number, and the rules that pick the number for an item in its current state.
#pragma once

#include <string_view>

namespace kestrova::gui {

inline constexpr int kReadyString = 102;
inline constexpr int kSavePromptString = 101;
inline constexpr int kSystemMenuString = 200;
inline constexpr int kLayoutMenuString = 4100;

// The text of string NUMBER, or empty when the table has none.
std::string_view helpString(int number);

// The string number of menu item COMMAND in its state: a disabled item of the Save, Print,
// Edit and Execute groups shows the next string, a checked View or Preferences toggle the
// next string, and a disabled Logging item string 5014.
int helpStringNumber(int command, bool enabled, bool checked);

// The string number of the pop-up menu at POSITION (0 first) of the menu bar.
inline int popupStringNumber(int position) { return 1000 * (position + 1); }

}  // namespace kestrova::gui
