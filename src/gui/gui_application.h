// The window front end as a whole: the single-instance check, the settings file, the main
// window and the event loop.
#pragma once

#include "shell/command_line.h"

namespace kestrova::gui {

// Runs the application with ARGC and ARGV (handed to Qt) and the parsed LINE. When another
// instance is running, hands it the command line and returns 0 at once. Returns the exit
// status of the event loop.
int runApplication(int& argc, char** argv, const CommandLine& line);

}  // namespace kestrova::gui
