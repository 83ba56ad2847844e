// The dialogs of the Options menu: "Run Options", "Output Options", "Resampling Options",
// "Deck Processing Memory parameters" and "Kelvo Special Features". Each reads the settings
// when it is made and stores them on OK through the document's operations, one undo step.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "gui/dialog_support.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace kestrova {
class Document;
struct Preferences;
}

namespace kestrova::gui {

class RunOptionsDialog : public SettingsDialog {
    Q_OBJECT
public:
    RunOptionsDialog(Document& document, QWidget* parent);
    void accept() override;

private:
    void showBlindfoldConstruct();

    Document& document_;
    QLineEdit* dimensions_;
    QComboBox* weighting_;
    QComboBox* metric_;
    QLineEdit* accuracy_;
    QComboBox* blindfold_;
    QLineEdit* iterations_;
    QComboBox* caseSelection_;
    QComboBox* operator_;
    QLineEdit* acceptanceValue_;
    QComboBox* deflation_;
    QCheckBox* useMissing_;
    QLineEdit* missingValue_;
    QCheckBox* separateData_;
    QCheckBox* appendData_;
    QLabel* blindfoldConstruct_;
};

class OutputOptionsDialog : public SettingsDialog {
    Q_OBJECT
public:
    OutputOptionsDialog(Document& document, QWidget* parent);
    void accept() override;

private:
    Document& document_;
    QLineEdit* title_;
    BoundedTextEdit* description_;
    QComboBox* results_;
    QComboBox* modelSpec_;
    QComboBox* cycle_;
    QComboBox* blindfoldOutput_;
    QLineEdit* decimals_;
    QLineEdit* width_;
    QCheckBox* signCorrection_;
};

// The document's resampling settings and the bootstrap draws file, a preference of the
// program (BOOTSTRAP_DRAWS_FILE) typed or chosen with Browse.
class ResamplingOptionsDialog : public SettingsDialog {
    Q_OBJECT
public:
    // BROWSE asks for a draws file, given the field's current text; an empty answer leaves
    // the field as it is.
    using Browse = std::function<std::string(const std::string& current)>;

    // KEEP_RESAMPLING_DECK and BOOTSTRAP_DRAWS_FILE are set in PREFERENCES.
    ResamplingOptionsDialog(Document& document, Preferences& preferences, Browse browse,
                            QWidget* parent);
    void accept() override;

private:
    Document& document_;
    Preferences& preferences_;
    Browse browse_;
    QLineEdit* drawsFile_;
    QComboBox* keepDeck_;
    QLineEdit* jackknife_;
    QLineEdit* samples_;
    QLineEdit* cases_;
    QLineEdit* seed_;
    QCheckBox* freezeSeed_;
    std::vector<std::pair<QCheckBox*, std::uint32_t>> flags_;
};

// The engine's workspace sizes, preferences of the program rather than of the document.
class MemoryDialog : public SettingsDialog {
    Q_OBJECT
public:
    MemoryDialog(Preferences& preferences, QWidget* parent);
    void accept() override;

private:
    Preferences& preferences_;
    QLineEdit* real_;
    QLineEdit* integer_;
    QLineEdit* character_;
    QLineEdit* threads_;
};

class KelvoOptionsDialog : public SettingsDialog {
    Q_OBJECT
public:
    KelvoOptionsDialog(Document& document, QWidget* parent);
    void accept() override;

signals:
    // "Show Help File on "OK"" was checked at OK.
    void helpCheckRequested();
    // "Execute Multigroup": the command "Generate Multigroup" should run.
    void executeMultigroupRequested();
    // "Enter Parameters": the multigroup parameters should be asked for.
    void enterParametersRequested();

private:
    Document& document_;
    std::vector<std::pair<QCheckBox*, std::uint32_t>> options_;
    QCheckBox* showHelp_;
};

}  // namespace kestrova::gui
