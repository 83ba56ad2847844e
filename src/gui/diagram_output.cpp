#include "gui/diagram_output.h"

#include <QGuiApplication>
#include <QPdfWriter>
#include <QSaveFile>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "gui/diagram_export.h"
#include "gui/diagram_printer.h"
#include "model/document.h"
#include "model/graph_file.h"
#include "shell/document_commands.h"
#include "support/file_identity.h"

namespace kestrova::gui {

namespace {

// Dots per inch of the printed PDF's page description.
constexpr int kPdfResolution = 600;

void fail(const std::string& text)
{
    std::fprintf(stderr, "kestrova: %s\n", text.c_str());
}

std::string readFailure(int status, const std::string& path)
{
    if (status == kNewerFormat)
        return path + " was written by a newer version of the program and could not be read";
    return path + " could not be read as a graph file";
}

bool printToPdf(const Document& document, const std::string& path)
{
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly)) {
        fail("the PDF file " + path + " could not be written");
        return false;
    }
    PrintOutcome outcome = PrintOutcome::NotStarted;
    {
        QPdfWriter writer(&file);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(kPdfResolution);
        writer.setTitle(QStringLiteral("Kestrova"));
        writer.setCreator(QStringLiteral("Kestrova"));
        outcome = printDiagramOnOnePage(writer, document, paperStyle(DiagramStyle{}));
    }
    if (outcome == PrintOutcome::NothingToPrint) {
        fail("the diagram is empty: there is nothing to print");
        return false;
    }
    if (outcome != PrintOutcome::Printed || !file.commit()) {
        fail("the PDF file " + path + " could not be written");
        return false;
    }
    return true;
}

bool exportPicture(const Document& document, const std::string& path)
{
    const QString error =
        exportDiagram(document, paperStyle(DiagramStyle{}), QString::fromStdString(path));
    if (!error.isEmpty()) {
        fail(error.toStdString());
        return false;
    }
    return true;
}

}  // namespace

int writeDiagramOutputs(int& argc, char** argv, const DiagramOutputs& outputs)
{
    // No window is shown: drawing needs no display.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication application(argc, argv);

    Document document;
    if (const int status = readGraphFile(document, outputs.graphFile); status != kOk) {
        fail(readFailure(status, outputs.graphFile));
        return 1;
    }
    // No output replaces the graph file or the raw data file it links.
    RunInputs inputs;
    inputs.add(outputs.graphFile);
    inputs.add(localDataFileName(document.files.rawData.str(),
                                 std::filesystem::path(outputs.graphFile).parent_path().string()));
    for (const std::string& output : {outputs.pdfFile, outputs.pictureFile}) {
        if (const std::string_view input = inputs.replacedBy(output); !input.empty()) {
            fail(replacedInputMessage(output, input));
            return 1;
        }
    }
    bool ok = true;
    if (!outputs.pdfFile.empty())
        ok = printToPdf(document, outputs.pdfFile) && ok;
    if (!outputs.pictureFile.empty())
        ok = exportPicture(document, outputs.pictureFile) && ok;
    return ok ? 0 : 1;
}

}  // namespace kestrova::gui
