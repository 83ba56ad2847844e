// File > Open Example: the ECSI example model with its raw data, copied into a folder of
// the user's before it is opened, so that its runs can write their decks and listings.
#pragma once

#include <QString>

#include <string>

namespace kestrova::gui {

// Where the copy goes: "examples/ecsi" under the program's data folder of the user.
QString exampleFolder();
// Copies the example (its graph file and raw data) into exampleFolder() unless a copy is
// already there, and returns the graph file's path; empty when the example was not found
// beside the program or could not be copied.
std::string copyOfExample();

}  // namespace kestrova::gui
