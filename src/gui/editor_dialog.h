// The "Choose a Text Editor" dialog: the program that opens result files, typed or chosen
// with Browse. OK takes what the field holds; Cancel keeps the editor as it was.
#pragma once

#include <QDialog>

#include <functional>
#include <string>

class QLineEdit;
class QPushButton;

namespace kestrova::gui {

class EditorDialog : public QDialog {
    Q_OBJECT
public:
    // BROWSE asks for a program, given the field's current text; an empty answer leaves the
    // field as it is.
    using Browse = std::function<std::string(const std::string& current)>;

    EditorDialog(const std::string& editor, Browse browse, QWidget* parent);

    // The editor chosen: the field's text without surrounding blanks; empty (the desktop's
    // opener) when it is empty or still an unresolved pattern beginning with "*".
    std::string editor() const;

    QLineEdit* field() const { return field_; }
    QPushButton* browseButton() const { return browseButton_; }

private:
    Browse browse_;
    QLineEdit* field_ = nullptr;
    QPushButton* browseButton_ = nullptr;
};

}  // namespace kestrova::gui
