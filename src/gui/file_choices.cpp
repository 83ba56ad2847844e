#include "gui/file_choices.h"

namespace kestrova::gui {

namespace {

const QString kAllFiles = QStringLiteral("All Files (*)");

QString withAllFiles(const char* filter)
{
    return QString::fromLatin1(filter) + QStringLiteral(";;") + kAllFiles;
}

}  // namespace

FileDialogSpec fileDialogSpec(FileChoice choice)
{
    switch (choice) {
    case FileChoice::OpenGraph:
        return {QStringLiteral("Open Kestrova File"), withAllFiles("Kestrova Files (*.gph)"),
                false, true};
    case FileChoice::SaveGraph:
        return {QStringLiteral("Save Kestrova File As"), withAllFiles("Kestrova Files (*.gph)"),
                true, false};
    case FileChoice::RawData:
        return {QStringLiteral("Link Raw data file"),
                withAllFiles("Raw Data (*.raw);;CSV or TSV Data (*.csv *.tsv)"), false, true};
    case FileChoice::Deck:
        return {QStringLiteral("Set PLS Deck File"), withAllFiles("PLS Deck (*.pls)"), false, true};
    case FileChoice::JackknifeDeck:
        return {QStringLiteral("Set Jackknife Deck File"), withAllFiles("PLS Deck (*.pls)"), false,
                true};
    case FileChoice::BootstrapDeck:
        return {QStringLiteral("Set Bootstrap Deck File"), withAllFiles("PLS Deck (*.pls)"), false,
                true};
    case FileChoice::Results:
        return {QStringLiteral("Link Results File"), withAllFiles("PLS Results (*.lst)"), false,
                true};
    case FileChoice::Log:
        // The log file is created when it does not exist yet.
        return {QStringLiteral("Link Log File"), withAllFiles("Log Files (*.log)"), true, false,
                false};
    case FileChoice::Editor:
        return {QStringLiteral("Choose a text file viewer for PLS"), QStringLiteral("Programs (*)"),
                false, true};
    case FileChoice::ExportDiagram:
        return {QStringLiteral("Export Diagram"),
                QStringLiteral("PNG Image (*.png);;SVG Drawing (*.svg)"), true, false};
    case FileChoice::ModelText:
        return {QStringLiteral("Import Model Text"), withAllFiles("Model Texts (*.txt)"), false,
                true};
    case FileChoice::ModelData:
        return {QStringLiteral("Import Model Data"),
                withAllFiles("Data (*.csv *.tsv *.txt)"), false, true};
    case FileChoice::BootstrapDraws:
        return {QStringLiteral("Choose Bootstrap Draws File"),
                withAllFiles("Draws Files (*.txt)"), false, true};
    case FileChoice::ResultsFolder:
        return {QStringLiteral("Export Results to Folder"), QString(), true, false, false, true};
    }
    return {};
}

}  // namespace kestrova::gui
