// Tests of the main window, its commands and the processing dialog.
#pragma once

#include <QObject>

namespace kestrova::gui {

// Lists the slots that Qt Test finds by reflection and calls for the main window. Q_OBJECT makes
// the private slots visible to the test runner, which takes them in the order declared. A slot
// whose name ends in _data is not run as a test: it fills the table of rows for the slot with the
// same name without that ending, which then runs once for each row.
class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    // The pairing is by name alone, so rename this slot and the next one together; otherwise the
    // test runs without its rows.
    void startUpShowsMenu41AndTheBarsWhoseFlagsAreOn_data();
    void startUpShowsMenu41AndTheBarsWhoseFlagsAreOn();
    void theWindowOpensWhereItLastClosed();
    void failedOpenFallsBackToMenu40();
    void kelvoOptionsAppearOnceAfterTwoOpens();
    void newFollowsTheSavePromptRule();
    void firstPromptAfterStartUpAsksAboutADrawing_data();
    void firstPromptAfterStartUpAsksAboutADrawing();
    void closeRequestOrigins();
    void executeFromTheMenuRunsEcsiToTheEnd();
    void whileExecuteRunsCommandsAndCloseAreIgnored();
    void cancellingBootstrapGenerationStopsBeforeTheEngine();
    void graphFileWinsOverBatchFileOnTheCommandLine();
    void secondInstanceHandsOverItsCommandLine();
    void secondProgramStartHandsOverAndExits();
    void helpLineDescribesTheHighlightedItem_data();
    void helpLineDescribesTheHighlightedItem();
    void menuRulesFollowTheDocument();
    void shortcutsWorkAfterACanvasActionWithoutAMenuOpened();
    void handOverClosesThePopUpsAndDialogsOfTheReplacedModel();
    void preferencesHaveOneOwner();
    void smallerFaultsOfTheWindow();
    void aNewUsersFirstModelFromStartToReopen();
    void aDrawnModelsTextsStayApartAfterARun();
    void everyItemIsACommandOfOneTableWithItsMenuText();
    void aboutShowsTheVersionText();
    void fontCommandsSetTheDiagramsFonts();
    void helpContentsOpensTheOwnHelpPages();
    void missingHelpPagesAreReported();
    void resultsOpenInTheEditorWithoutAShell();
    void resultsWithoutAnEditorShowTheListingInTheViewer();
    void iconsAreSharpAtTwiceTheScale();
};

}  // namespace kestrova::gui
