// Tests of the window's file commands: opening and saving, linking files, the editor, the
// clipboard, printing and pictures of the diagram, and the command line's diagram outputs.
#pragma once

#include <QObject>

#include <string>

namespace kestrova::gui {

class FilesTest : public QObject {
    Q_OBJECT
private slots:
    void savingAnUnsavedModelAsksForANameAndAddsGph();
    void aFailedSaveKeepsThePreviousFile();
    void openingAnUnreadableGraphLeavesAnEmptyModel_data();
    void openingAnUnreadableGraphLeavesAnEmptyModel();
    void linkingRawDataReadsItAndSetsTheExecuteCommands_data();
    void linkingRawDataReadsItAndSetsTheExecuteCommands();
    void linkingACsvFileReadsItAsImportDoes();
    void linkAllFilesTakesOnlyWhatChanged();
    void editorDialogTakesATypedName_data();
    void editorDialogTakesATypedName();
    void nonAsciiLabelsAreUtf8Everywhere();
    void copyThenPasteAddsLinkedCopiesSelected();
    void cutRemovesTheSelectionAndPasteBringsItBack();
    void printTilingCountsPages_data();
    void printTilingCountsPages();
    void onePageZoomFitsTheDiagramInsideTheMargins_data();
    void onePageZoomFitsTheDiagramInsideTheMargins();
    void aDiagramTwiceThePageWidthPrintsOnTwoPagesWithEqualMargins();
    void cancelStopsPrintingAfterThePage();
    void ecsiExportsAsPngAndSvg();
    void importModelMakesTheModelAndLinksItsData();
    void commandLinePrintsAndExportsWithoutADisplay();
    void commandLineOutputsRefuseBadNames_data();
    void commandLineOutputsRefuseBadNames();
    void copyAndPasteBetweenTwoRunningPrograms();
};

// The test program as one of the two programs of the clipboard test (KESTROVA_CLIPBOARD_ROLE
// "copy", "paste" or "exchange", which runs a copying program and pastes from it); needs a
// running QApplication on an X server. The exit status.
int clipboardRole(const std::string& role);

}  // namespace kestrova::gui
