// Tests of the option, object and deck-generation dialogs: fields filled and OK pressed
// offscreen, bare over a document of their own and through the main window's commands.
#pragma once

#include <QObject>

namespace kestrova::gui {

// Declares the cases Qt Test runs on the dialogs. Each private slot is a test function of its own,
// called in the order declared, except those whose names end in _data: they fill the table for the
// slot of the same name without the suffix. The two names are tied by spelling alone, so they must
// be changed together.
class DialogsTest : public QObject {
    Q_OBJECT
private slots:
    // Called before the slot below, which then runs once for each row added here.
    void dimensionsAreHeldAndAnInvalidEntryKeepsThem_data();
    void dimensionsAreHeldAndAnInvalidEntryKeepsThem();
    void runOptionsStoreEveryFieldAsOneUndoStep();
    void missingValueSkipsTheAmpersandAndAnUntouchedValueStaysExact();
    void realFieldsDoNotDependOnTheLocale();
    void noBlindfoldingResetsTheOmissionDistance();
    void listsShowASettingThatMatchesNoEntry();
    void caseSelectionListsTheNamesAndKeepsTheStoredName();
    // The rows filled here reach the next slot through QFETCH, which needs the same column names
    // and types.
    void decimalsAreStoredBeforeTheWidthIsHeld_data();
    void decimalsAreStoredBeforeTheWidthIsHeld();
    void outputOptionsChangeOnlyTheSignCorrectionBit();
    void resamplingOptionsSetOnlyTheirFiveBits();
    void cancelStoresNothing();
    void assignPlacesIndicatorsAndCancelRestoresThem();
    void assignMarksNamesOtherConstructsUse();
    void assignSetsTheModeOfTheBlock();
    void removeTakesTheFirstIndicatorOfTheName();
    void labelIndicatorOffersTheNamesFoundInTheRawData();
    void constructAndTextLabelsKeepTheirLineBreaks();
    void aLongPasteIsCutBeforeTheCursorAtOnce();
    void blindfoldDeflationAndMissingValueDialogs();
    void optionsMenuOpensCentredModalDialogs();
    void dialogsCloseWhenTheDocumentIsReplaced();
    void memoryChangesTheWorkspaceOfTheNextRun();
    void resamplingDialogNamesTheDrawsFileOfTheNextRuns();
    void resamplingKeepDeckIsAPreferenceOfTheNextRun();
    void kelvoOptionsAndTheirButtons();
    void canvasCommandsOpenTheObjectDialogs();
    void deckGenerationDialogsShowTheirText();
    void fixedSizeDialogsAreWideEnoughForTheirCaption();
    void mnemonicsAndTabOrderReachTheFields();
};

}  // namespace kestrova::gui
