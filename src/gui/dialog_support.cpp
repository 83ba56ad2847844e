#include "gui/dialog_support.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTextCursor>

#include "model/option_entries.h"

namespace kestrova::gui {

namespace {

// The length of PLAIN as the model keeps it (line breaks as CR LF).
std::size_t modelLength(const QString& plain)
{
    return withCrLf(plain.toStdString()).size();
}

// What the character C of a field adds to modelLength(): a line end becomes CR LF, other
// characters take their UTF-8 bytes (each half of a surrogate pair two).
std::size_t modelCost(QChar c)
{
    const char16_t unit = c.unicode();
    if (unit == u'\n')
        return 2;
    if (unit < 0x80)
        return 1;
    return unit < 0x800 || c.isSurrogate() ? 2 : 3;
}

}  // namespace

int captionWidth(const QString& caption, const QFont& font)
{
    QFont bold = font;
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    return metrics.horizontalAdvance(caption) + 6 * metrics.height();
}

void keepCaptionWhole(const QWidget& dialog, QBoxLayout& layout)
{
    layout.addStrut(captionWidth(dialog.windowTitle(), dialog.font()));
}

void centreOnParent(QWidget& dialog)
{
    const QWidget* parent = dialog.parentWidget() != nullptr ? dialog.parentWidget()->window()
                                                             : nullptr;
    QRect area;
    if (parent != nullptr && parent->frameGeometry().width() >= dialog.frameGeometry().width() &&
        parent->frameGeometry().height() >= dialog.frameGeometry().height())
        area = parent->frameGeometry();
    else if (const QScreen* screen = parent != nullptr ? parent->screen() : dialog.screen())
        area = screen->availableGeometry();
    if (!area.isValid())
        return;
    QRect frame = dialog.frameGeometry();
    frame.moveCenter(area.center());
    dialog.move(frame.topLeft());
}

SettingsDialog::SettingsDialog(const QString& title, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(title);
    setModal(true);
}

QDialogButtonBox* SettingsDialog::makeButtons()
{
    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* help = buttons->addButton(QStringLiteral("&Help"), QDialogButtonBox::HelpRole);
    help->setObjectName(QStringLiteral("help"));
    help->setAutoDefault(false);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("ok"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, &SettingsDialog::helpRequested);
    return buttons;
}

void SettingsDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    centreOnParent(*this);
}

void fillList(QComboBox& list, const std::vector<ListEntry>& entries, int current,
              const QString& extraText)
{
    list.clear();
    int selected = -1;
    for (const ListEntry& entry : entries) {
        if (entry.value == current && selected < 0)
            selected = list.count();
        list.addItem(entry.text, entry.value);
    }
    if (selected < 0) {
        selected = list.count();
        list.addItem(extraText.isEmpty() ? QString::number(current) : extraText, current);
    }
    list.setCurrentIndex(selected);
}

const std::vector<ListEntry>& deflationEntries()
{
    static const std::vector<ListEntry> entries = {
        {QStringLiteral("no deflation"), 0},
        {QStringLiteral("use block residuals for higher dimension"), 1},
        {QStringLiteral("use prediction residual"), 2},
        {QStringLiteral("use prediction residual re-estimating loading"), 3},
    };
    return entries;
}

int selectedValue(const QComboBox& list)
{
    return list.currentData().toInt();
}

QLabel* buddyLabel(const QString& text, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

QLineEdit* lineField(const QString& name, int maxLength, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setMaxLength(maxLength);
    return field;
}

QString fieldText(const std::string& s)
{
    return QString::fromStdString(s);
}

std::string storedText(const QString& s)
{
    return s.toStdString();
}

BoundedTextEdit::BoundedTextEdit(int capacity, QWidget* parent)
    : QPlainTextEdit(parent), capacity_(capacity)
{
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, &BoundedTextEdit::holdToCapacity);
}

void BoundedTextEdit::setModelText(const std::string& text)
{
    setPlainText(fieldText(withoutCr(text)));
}

std::string BoundedTextEdit::modelText() const
{
    return withCrLf(toPlainText().toStdString());
}

void BoundedTextEdit::holdToCapacity()
{
    const auto capacity = static_cast<std::size_t>(capacity_);
    QString plain = toPlainText();
    const std::size_t length = modelLength(plain);
    if (length <= capacity)
        return;
    // What was typed or pasted last stands before the cursor: cut that first, then from the
    // end. The excess is measured once, so a long paste is cut in one go.
    std::size_t excess = length - capacity;
    const int cursorAt = textCursor().position();
    int position = cursorAt;
    for (; position > 0 && excess > 0; --position)
        excess -= std::min(excess, modelCost(plain[position - 1]));
    plain.remove(position, cursorAt - position);
    qsizetype end = plain.size();
    for (; end > 0 && excess > 0; --end)
        excess -= std::min(excess, modelCost(plain[end - 1]));
    plain.truncate(end);
    const QSignalBlocker blocker(this);
    setPlainText(plain);
    QTextCursor cursor = textCursor();
    cursor.setPosition(std::min(position, static_cast<int>(plain.size())));
    setTextCursor(cursor);
}

}  // namespace kestrova::gui
