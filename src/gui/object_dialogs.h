// The dialogs of single model objects, opened from the canvas's pop-up menus and double
// clicks: "Label Construct", "Text", "Label Indicator", "Assign Indicators to Constructs",
// "Blindfold", "Deflation" and "Missing Value". Each knows its object by position, reads it
// when it is made and stores on OK through the document's operations, one undo step.
#pragma once

#include <memory>

#include "gui/dialog_support.h"
#include "model/indicator_assignment.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;

namespace kestrova {
class Document;
struct Indicator;
}

namespace kestrova::gui {

// An indicator by position: CONSTRUCT's INDEX-th, or the INDEX-th unattached one when
// CONSTRUCT is -1.
struct IndicatorPlace {
    int construct = -1;
    int index = 0;

    // The indicator of DOCUMENT at this place, or null.
    Indicator* in(Document& document) const;
};

class LabelConstructDialog : public SettingsDialog {
    Q_OBJECT
public:
    LabelConstructDialog(Document& document, int construct, QWidget* parent);
    void accept() override;

private:
    Document& document_;
    int construct_;
    BoundedTextEdit* label_;
};

class TextDialog : public SettingsDialog {
    Q_OBJECT
public:
    TextDialog(Document& document, int textItem, QWidget* parent);
    void accept() override;

private:
    Document& document_;
    int textItem_;
    BoundedTextEdit* text_;
};

class LabelIndicatorDialog : public SettingsDialog {
    Q_OBJECT
public:
    LabelIndicatorDialog(Document& document, IndicatorPlace place, QWidget* parent);
    void accept() override;

private:
    Document& document_;
    IndicatorPlace place_;
    QComboBox* name_;
};

class AssignIndicatorsDialog : public SettingsDialog {
    Q_OBJECT
public:
    AssignIndicatorsDialog(Document& document, int construct, QWidget* parent);
    void accept() override;

private:
    void assignSelected();
    void removeSelected();
    void showUsed();

    Document& document_;
    IndicatorAssignment assignment_;
    BoundedTextEdit* label_;
    QComboBox* mode_;
    QListWidget* unused_;
    QListWidget* used_;
};

class BlindfoldDialog : public SettingsDialog {
    Q_OBJECT
public:
    BlindfoldDialog(Document& document, int construct, QWidget* parent);
    void accept() override;

private:
    Document& document_;
    int construct_;
    QLineEdit* distance_;
};

class DeflationDialog : public SettingsDialog {
    Q_OBJECT
public:
    DeflationDialog(Document& document, int construct, QWidget* parent);
    void accept() override;

private:
    Document& document_;
    int construct_;
    QComboBox* deflation_;
    QCheckBox* useGlobal_;
};

class MissingValueDialog : public SettingsDialog {
    Q_OBJECT
public:
    // The missing value of the name-table entry NAME_INDEX (the indicator's name).
    MissingValueDialog(Document& document, int nameIndex, QWidget* parent);
    void accept() override;

private:
    Document& document_;
    int nameIndex_;
    QLineEdit* value_;
    QCheckBox* useGlobal_;
};

}  // namespace kestrova::gui
