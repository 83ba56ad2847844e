// The file dialogs of the window: what each asks for, with its title, filter and whether the
// chosen file must already exist.
#pragma once

#include <QString>

namespace kestrova::gui {

enum class FileChoice {
    OpenGraph,
    SaveGraph,
    RawData,
    Deck,
    JackknifeDeck,
    BootstrapDeck,
    Results,
    Log,
    Editor,
    ExportDiagram,
    ModelText,  // File > Import Model...: the model written as text ...
    ModelData,  // ... and its data as CSV or TSV
    BootstrapDraws,  // the samples of bootstrap runs, one a line
    ResultsFolder,  // File > Export Results...: the folder the files go to
};

struct FileDialogSpec {
    QString title;
    QString filter;      // entries separated by ";;", the first one preselected
    bool save = false;   // a name to write (a save dialog) rather than one to read
    bool mustExist = true;
    bool confirmOverwrite = true;  // a save dialog asks before naming an existing file
    bool folder = false;  // a folder rather than a file
};

FileDialogSpec fileDialogSpec(FileChoice choice);

}  // namespace kestrova::gui
