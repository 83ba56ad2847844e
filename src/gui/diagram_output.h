// The command line's diagram outputs, without a window or a display: the diagram of a graph
// file, with its values, printed to a PDF file (--print-to) or exported as a PNG or SVG
// picture (--export-diagram).
#pragma once

#include <string>

namespace kestrova::gui {

struct DiagramOutputs {
    std::string graphFile;
    std::string pdfFile;      // printed here when not empty
    std::string pictureFile;  // exported here when not empty
};

// Writes OUTPUTS, telling on standard error what failed. Uses Qt's offscreen platform
// unless the user chose one; ARGC and ARGV go to Qt. Returns 0 when every file was
// written, 1 otherwise.
int writeDiagramOutputs(int& argc, char** argv, const DiagramOutputs& outputs);

}  // namespace kestrova::gui
