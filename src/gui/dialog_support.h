// What the option, object and deck-generation dialogs share: a modal dialog that opens
// centred on its parent with OK, Cancel and Help, lists whose entries carry the values of
// the settings they stand for, and a multi-line field with a length limit.
#pragma once

#include <QDialog>
#include <QPlainTextEdit>

#include <string>
#include <vector>

class QBoxLayout;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;

namespace kestrova::gui {

// Centres DIALOG on its parent window, or on the screen when it is larger than the parent
// or has none.
void centreOnParent(QWidget& dialog);

// The width a window manager needs to show CAPTION whole in a title bar drawn in (about)
// FONT: the caption in bold, and room for the window menu and three buttons beside it.
int captionWidth(const QString& caption, const QFont& font);
// Keeps DIALOG, laid out top to bottom by LAYOUT, as wide as its caption needs, so that a
// dialog of fixed size does not show "PLS D... sults" in its title bar. Called once the
// caption is set.
void keepCaptionWhole(const QWidget& dialog, QBoxLayout& layout);

class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    // A modal dialog captioned TITLE over PARENT.
    SettingsDialog(const QString& title, QWidget* parent);

signals:
    // The "&Help" button was pressed: the help contents should be shown.
    void helpRequested();

protected:
    // OK, Cancel and "&Help" in a row; OK calls accept(), Cancel reject().
    QDialogButtonBox* makeButtons();
    void showEvent(QShowEvent* event) override;
};

// A list entry: the text shown and the setting value it stands for.
struct ListEntry {
    QString text;
    int value = 0;
};

// Fills LIST with ENTRIES and selects the one whose value is CURRENT. When none has it, an
// extra entry showing CURRENT (as EXTRA_TEXT when given, else the number) is added and
// selected, so the setting is shown as it is and kept unless another entry is chosen.
void fillList(QComboBox& list, const std::vector<ListEntry>& entries, int current,
              const QString& extraText = {});

// The four deflation entries, values 0 to 3 (Run Options and the construct's Deflation).
const std::vector<ListEntry>& deflationEntries();

// The value of LIST's selected entry.
int selectedValue(const QComboBox& list);

// A label with TEXT (its "&" giving the mnemonic) that focuses BUDDY.
QLabel* buddyLabel(const QString& text, QWidget* buddy, QWidget* parent);

// A one-line field holding at most MAX_LENGTH characters, named NAME.
QLineEdit* lineField(const QString& name, int maxLength, QWidget* parent);

// The model's text S for a Qt field, and back.
QString fieldText(const std::string& s);
std::string storedText(const QString& s);

// A multi-line field holding at most a given number of characters of the model's text,
// where a line break counts as two (CR LF). Text typed or pasted beyond it is cut.
class BoundedTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    BoundedTextEdit(int capacity, QWidget* parent);

    // Shows TEXT, whose line breaks are CR LF.
    void setModelText(const std::string& text);
    // The text with CR LF line breaks.
    std::string modelText() const;
    int capacity() const { return capacity_; }

private:
    void holdToCapacity();

    int capacity_;
};

}  // namespace kestrova::gui
