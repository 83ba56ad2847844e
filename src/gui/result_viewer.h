// Starting the text editor on a result file: the program and the file as an argument
// vector, never through a shell.
#pragma once

#include <QString>

namespace kestrova::gui {

// Starts EDITOR (the desktop's opener "xdg-open" when empty) on FILE, detached. 0 when it
// started, else the system's error number (ENOENT when the program cannot be found).
int startEditor(const QString& editor, const QString& file);

}  // namespace kestrova::gui
