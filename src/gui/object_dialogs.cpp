/*
 * Lets the user edit one object of the diagram, one name or a construct's run settings, in a
 * dialog for each task. The constructors fill the fields from the document; accept() then finds
 * the object again by its index, or takes a fresh copy of the run settings, and stores the entries
 * through the document's own methods. The assignment dialog instead gathers its moves in a working
 * object and applies them together on accept(). An object that can't be found gives default
 * entries and is skipped when storing. The document must outlive the dialogs.
 */
#include "gui/object_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "model/document.h"
#include "model/number_text.h"
#include "model/option_entries.h"

namespace kestrova::gui {

namespace {

// The omission distance fills four columns of the deck's C card.
constexpr int kMaxOmissionDistance = 9999;

// A dialog laid out as FIELDS above the buttons, at its natural size.
void layOut(SettingsDialog& dialog, QLayout* fields, QDialogButtonBox* buttons)
{
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(fields);
    layout->addWidget(buttons);
    keepCaptionWhole(dialog, *layout);
}

// A multi-line field of CAPACITY characters showing TEXT, about LINES lines high.
BoundedTextEdit* textField(const QString& name, int capacity, const std::string& text, int lines,
                           QWidget* parent)
{
    // The width is 40 average characters and the height follows the font: with a line spacing of
    // 16 pixels, 4 lines give 4 * 16 + 12 = 76 pixels. The height is fixed, so longer text does
    // not make the dialog grow.
    auto* field = new BoundedTextEdit(capacity, parent);
    field->setObjectName(name);
    field->setModelText(text);
    field->setMinimumWidth(field->fontMetrics().averageCharWidth() * 40);
    field->setFixedHeight(field->fontMetrics().lineSpacing() * lines + 12);
    return field;
}

// The list starts empty. Whoever fills it must store the name index of an item under Qt::UserRole,
// because selectedNames() reads it from there. Several entries can be selected, so one click can
// move them together.
QListWidget* nameList(const QString& name, QWidget* parent)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setMinimumWidth(list->fontMetrics().averageCharWidth() * 24);
    return list;
}

// The name indices of LIST's selected entries, in list order.
std::vector<int> selectedNames(const QListWidget& list)
{
    // The indices are copied out, so a caller may clear or refill the list afterwards. They come
    // from the item data and not from the row, as a row of the used list says nothing about the
    // name's index in the document.
    std::vector<int> names;
    for (int row = 0; row < list.count(); ++row)
        if (list.item(row)->isSelected())
            names.push_back(list.item(row)->data(Qt::UserRole).toInt());
    return names;
}

}  // namespace

// A negative construct number stands for the unattached indicators: with construct -1 and index 2
// the lookup goes to element 2 of that list. Otherwise the index counts within the construct's own
// indicators. The result is null when the construct is not there, so callers check it, and the
// lookup is repeated at each use instead of keeping the pointer.
Indicator* IndicatorPlace::in(Document& document) const
{
    if (construct < 0)
        return document.unattachedIndicators().elementAt(index);
    Construct* owner = document.constructAt(construct);
    return owner != nullptr ? owner->indicators.elementAt(index) : nullptr;
}

// --- Label Construct and Text ---------------------------------------------------------

LabelConstructDialog::LabelConstructDialog(Document& document, int construct, QWidget* parent)
    : SettingsDialog(QStringLiteral("Label Construct"), parent),
      document_(document),
      construct_(construct)
{
    setObjectName(QStringLiteral("labelConstruct"));
    const Construct* c = document.constructAt(construct);
    // decltype only names the type of the label and never reads through c, so the capacity is
    // known even when the construct is missing and the field starts empty.
    label_ = textField(QStringLiteral("label"), static_cast<int>(decltype(c->label)::capacity),
                       c != nullptr ? c->label.str() : std::string(), 4, this);
    auto* fields = new QVBoxLayout;
    fields->addWidget(buddyLabel(QStringLiteral("&Label:"), label_, this));
    fields->addWidget(label_);
    layOut(*this, fields, makeButtons());
}

// The construct is looked up anew by its number; if it is gone, the dialog still closes and
// nothing is stored.
void LabelConstructDialog::accept()
{
    if (Construct* c = document_.constructAt(construct_))
        document_.relabelConstruct(*c, label_->modelText());
    SettingsDialog::accept();
}

TextDialog::TextDialog(Document& document, int textItem, QWidget* parent)
    : SettingsDialog(QStringLiteral("Text"), parent), document_(document), textItem_(textItem)
{
    setObjectName(QStringLiteral("textItem"));
    const TextItem* t = document.textItems().elementAt(textItem);
    // Works as the label field does: the capacity comes from the type alone, so a missing text
    // item gives an empty field of the right size.
    text_ = textField(QStringLiteral("text"), static_cast<int>(decltype(t->text)::capacity),
                      t != nullptr ? t->text.str() : std::string(), 6, this);
    auto* fields = new QVBoxLayout;
    fields->addWidget(buddyLabel(QStringLiteral("&Text:"), text_, this));
    fields->addWidget(text_);
    layOut(*this, fields, makeButtons());
}

// As with a label, the text item is found again by its index and the entry is dropped if there is
// none.
void TextDialog::accept()
{
    if (TextItem* t = document_.textItems().elementAt(textItem_))
        document_.setText(*t, text_->modelText());
    SettingsDialog::accept();
}

// --- Label Indicator ------------------------------------------------------------------

LabelIndicatorDialog::LabelIndicatorDialog(Document& document, IndicatorPlace place,
                                           QWidget* parent)
    : SettingsDialog(QStringLiteral("Label Indicator"), parent), document_(document), place_(place)
{
    setObjectName(QStringLiteral("labelIndicator"));
    name_ = new QComboBox(this);
    name_->setObjectName(QStringLiteral("name"));
    // The name can be picked or typed. NoInsert keeps a typed name from being added to the list
    // when Enter is pressed, and the length limit keeps it within the capacity of the stored name.
    name_->setEditable(true);
    name_->setInsertPolicy(QComboBox::NoInsert);
    name_->lineEdit()->setMaxLength(static_cast<int>(decltype(IndicatorName::name)::capacity));
    name_->setMinimumContentsLength(24);
    const Indicator* indicator = place.in(document);
    const IndicatorName* own = indicator != nullptr ? document.nameOf(*indicator) : nullptr;
    int selected = -1;
    for (int i = 0; i < document.nameCount(); ++i) {
        const IndicatorName& entry = *document.nameAt(i);
        // Names not marked as found are left out, so rows and name indices drift apart: if name 1
        // of 0 to 3 is skipped, name 3 stands in row 2. That is why the row is noted separately
        // and the index goes into the item data.
        if (!entry.found)
            continue;
        // The entries are compared by address, not by text, so another entry with the same
        // spelling is not taken for the indicator's own. The count is read before addItem(), which
        // makes it the row about to be added.
        if (own != nullptr && &entry == own)
            selected = name_->count();
        name_->addItem(fieldText(entry.name.str()), i);
    }
    // The indicator's own name is preferred. If it is not in the list, the first name offered is
    // shown; with an empty list, the own name appears as plain text, or nothing if there is none.
    if (selected >= 0)
        name_->setCurrentIndex(selected);
    else if (name_->count() > 0)
        name_->setCurrentIndex(0);
    else
        name_->setEditText(own != nullptr ? fieldText(own->name.str()) : QString());
    auto* fields = new QVBoxLayout;
    fields->addWidget(buddyLabel(QStringLiteral("&Name:"), name_, this));
    fields->addWidget(name_);
    layOut(*this, fields, makeButtons());
}

void LabelIndicatorDialog::accept()
{
    // A blank name would leave the indicator without one: it keeps its name.
    const QString text = name_->currentText();
    // Trimming serves only to detect a blank entry; the text is passed on with its outer spaces.
    if (Indicator* indicator = place_.in(document_); indicator != nullptr && !text.trimmed().isEmpty())
        document_.renameIndicator(*indicator, storedText(text));
    SettingsDialog::accept();
}

// --- Assign Indicators to Constructs --------------------------------------------------

AssignIndicatorsDialog::AssignIndicatorsDialog(Document& document, int construct,
                                               QWidget* parent)
    : SettingsDialog(QStringLiteral("Assign Indicators to Constructs"), parent),
      document_(document),
      assignment_(document, construct)
{
    setObjectName(QStringLiteral("assignIndicators"));
    const Construct* c = document.constructAt(construct);
    label_ = textField(QStringLiteral("label"), static_cast<int>(decltype(c->label)::capacity),
                       c != nullptr ? c->label.str() : std::string(), 2, this);
    unused_ = nameList(QStringLiteral("unusedIndicators"), this);
    // All names of the document are listed here, including those the construct already has, and
    // assigning one does not take it out of this list.
    for (int i = 0; i < document.nameCount(); ++i) {
        auto* item = new QListWidgetItem(fieldText(document.nameAt(i)->name.str()), unused_);
        item->setData(Qt::UserRole, i);
        // A name another construct uses already is marked, with the constructs using it.
        QStringList owners;
        for (const Construct& other : document.constructs()) {
            // The construct being edited is skipped, so its own indicators do not mark a name as
            // used elsewhere. If the construct was not found, c is null and no construct is
            // skipped.
            if (&other == c)
                continue;
            if (std::any_of(other.indicators.begin(), other.indicators.end(),
                            [i](const Indicator& indicator) { return indicator.nameIndex == i; }))
                owners << fieldText(other.label.str()).replace(QLatin1Char('\n'), QLatin1Char(' '));
        }
        // Only the colour and the tool tip change; the item stays enabled, so a name used by
        // another construct can still be selected and assigned. Line breaks in labels were turned
        // into spaces to keep the list of owners on one line.
        if (!owners.isEmpty()) {
            item->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
            item->setToolTip(QStringLiteral("Used by %1").arg(owners.join(QStringLiteral(", "))));
        }
    }
    // Without linked data there are no names to offer.
    auto* noData = new QLabel(QStringLiteral("Link a raw data file first (File > Links): its "
                                             "variables are the indicators offered here."),
                              this);
    noData->setObjectName(QStringLiteral("linkDataFirst"));
    noData->setWordWrap(true);
    noData->setVisible(document.nameCount() == 0);
    used_ = nameList(QStringLiteral("usedIndicators"), this);
    // Must come after used_ has been created, because it fills that list from assignment_.
    showUsed();

    auto* assign = new QPushButton(QStringLiteral("Assign"), this);
    assign->setObjectName(QStringLiteral("assign"));
    // In a dialog, push buttons are auto-default unless told otherwise; switching this off for
    // both buttons keeps Enter from moving indicators by accident.
    assign->setAutoDefault(false);
    auto* remove = new QPushButton(QStringLiteral("Remove"), this);
    remove->setObjectName(QStringLiteral("remove"));
    remove->setAutoDefault(false);
    connect(assign, &QPushButton::clicked, this, &AssignIndicatorsDialog::assignSelected);
    connect(remove, &QPushButton::clicked, this, &AssignIndicatorsDialog::removeSelected);

    auto* moves = new QVBoxLayout;
    moves->addStretch(1);
    moves->addWidget(assign);
    moves->addWidget(remove);
    moves->addStretch(1);
    mode_ = new QComboBox(this);
    mode_->setObjectName(QStringLiteral("mode"));
    mode_->addItem(QStringLiteral("Reflective: the indicators reflect the construct"));
    mode_->addItem(QStringLiteral("Formative: the indicators form the construct"));
    // Row 0 is reflective and row 1 formative. accept() tests for row 1, so the order of the two
    // items must not change.
    mode_->setCurrentIndex(assignment_.formative() ? 1 : 0);
    auto* labelRow = new QHBoxLayout;
    labelRow->addWidget(buddyLabel(QStringLiteral("Construct: "), label_, this), 0, Qt::AlignTop);
    labelRow->addWidget(label_, 1);
    auto* modeRow = new QHBoxLayout;
    modeRow->addWidget(buddyLabel(QStringLiteral("&Mode: "), mode_, this));
    modeRow->addWidget(mode_, 1);
    // The grid has three columns: the lists stand in 0 and 2 with the move buttons between them in
    // 1, while the label, the mode and the notice about missing data span all three.
    auto* grid = new QGridLayout;
    grid->addLayout(labelRow, 0, 0, 1, 3);
    grid->addLayout(modeRow, 1, 0, 1, 3);
    grid->addWidget(buddyLabel(QStringLiteral("Unused Indicators:"), unused_, this), 2, 0);
    grid->addWidget(buddyLabel(QStringLiteral("Used Indicators:"), used_, this), 2, 2);
    grid->addWidget(unused_, 3, 0);
    grid->addLayout(moves, 3, 1);
    grid->addWidget(used_, 3, 2);
    grid->addWidget(noData, 4, 0, 1, 3);
    layOut(*this, grid, makeButtons());
}

// Rebuilds the whole list from assignment_, which holds the real state, so a selection in it is
// lost. A name that can't be found shows as an empty line but keeps its index, so it can still be
// removed.
void AssignIndicatorsDialog::showUsed()
{
    used_->clear();
    for (const IndicatorAssignment::Entry& entry : assignment_.indicators()) {
        const IndicatorName* name = document_.nameAt(entry.nameIndex);
        auto* item = new QListWidgetItem(fieldText(name != nullptr ? name->name.str() : std::string()),
                                         used_);
        item->setData(Qt::UserRole, entry.nameIndex);
    }
}

// The moves change assignment_ and not the document. Clearing the selection afterwards means that
// a second click does not assign the same names again.
void AssignIndicatorsDialog::assignSelected()
{
    for (int name : selectedNames(*unused_))
        assignment_.assign(name);
    unused_->clearSelection();
    showUsed();
}

// The selected indices are collected before the loop starts, and the list is refilled only after
// it, so no item is read once it has been deleted.
void AssignIndicatorsDialog::removeSelected()
{
    for (int name : selectedNames(*used_))
        assignment_.remove(name);
    showUsed();
}

// The mode must be set before apply(), which hands the gathered indicators, the mode and the label
// to the document in one step.
void AssignIndicatorsDialog::accept()
{
    assignment_.setFormative(mode_->currentIndex() == 1);
    assignment_.apply(document_, label_->modelText());
    SettingsDialog::accept();
}

// --- Blindfold ------------------------------------------------------------------------

BlindfoldDialog::BlindfoldDialog(Document& document, int construct, QWidget* parent)
    : SettingsDialog(QStringLiteral("Blindfold"), parent), document_(document), construct_(construct)
{
    setObjectName(QStringLiteral("blindfold"));
    distance_ = lineField(QStringLiteral("omissionDistance"), 11, this);
    // accept() starts from the same function, so the value shown here is also the one it falls
    // back on.
    distance_->setText(QString::number(offeredBlindfoldDistance(document.settings, construct)));
    auto* fields = new QHBoxLayout;
    fields->addWidget(buddyLabel(QStringLiteral("&Omission distance:"), distance_, this));
    fields->addWidget(distance_);
    layOut(*this, fields, makeButtons());
}

void BlindfoldDialog::accept()
{
    // Works on a copy of the settings, so the distance and the chosen construct reach the document
    // together through setSettings(). The distance has the offered value before the entry is read,
    // and the limits 1 to 9999 fit its 16-bit type.
    RunSettings s = document_.settings;
    std::int16_t distance = offeredBlindfoldDistance(s, construct_);
    storeHeld(distance, integerEntry(distance_->text().toStdString()), 1, kMaxOmissionDistance);
    chooseBlindfoldConstruct(s, static_cast<std::int16_t>(construct_), distance);
    document_.setSettings(s);
    SettingsDialog::accept();
}

// --- Deflation ------------------------------------------------------------------------

DeflationDialog::DeflationDialog(Document& document, int construct, QWidget* parent)
    : SettingsDialog(QStringLiteral("Deflation"), parent), document_(document), construct_(construct)
{
    setObjectName(QStringLiteral("deflation"));
    const Construct* c = document.constructAt(construct);
    deflation_ = new QComboBox(this);
    deflation_->setObjectName(QStringLiteral("deflationValue"));
    // The construct's own value is shown even while the global setting is in use. For a missing
    // construct the list starts at kBlockResiduals and the box below is checked.
    fillList(*deflation_, deflationEntries(), c != nullptr ? c->ownDeflation : kBlockResiduals);
    useGlobal_ = new QCheckBox(QStringLiteral("&Use global deflation setting"), this);
    useGlobal_->setObjectName(QStringLiteral("useGlobalDeflation"));
    useGlobal_->setChecked(c == nullptr || c->useGlobalDeflation);
    auto* fields = new QGridLayout;
    fields->addWidget(buddyLabel(QStringLiteral("&Deflation Value:"), deflation_, this), 0, 0);
    fields->addWidget(deflation_, 0, 1);
    fields->addWidget(useGlobal_, 1, 1);
    layOut(*this, fields, makeButtons());
}

void DeflationDialog::accept()
{
    // Both entries are passed on, so the construct's own value is handed over even when the global
    // setting is chosen.
    if (Construct* c = document_.constructAt(construct_))
        document_.setDeflation(*c, selectedValue(*deflation_), useGlobal_->isChecked());
    SettingsDialog::accept();
}

// --- Missing Value --------------------------------------------------------------------

MissingValueDialog::MissingValueDialog(Document& document, int nameIndex, QWidget* parent)
    : SettingsDialog(QStringLiteral("Missing Value"), parent),
      document_(document),
      nameIndex_(nameIndex)
{
    setObjectName(QStringLiteral("missingValue"));
    const IndicatorName* entry = document.nameAt(nameIndex);
    value_ = lineField(QStringLiteral("value"), static_cast<int>(kMissingValueLength), this);
    // The number of decimals follows the document's precision, and a negative precision counts as
    // 0. Without an entry the field stays empty.
    if (entry != nullptr)
        value_->setText(fieldText(formatFixed(entry->missingValue,
                                              std::max<int>(0, document.settings.decimalPrecision))));
    useGlobal_ = new QCheckBox(QStringLiteral("&Use global missing value"), this);
    useGlobal_->setObjectName(QStringLiteral("useGlobalMissingValue"));
    useGlobal_->setChecked(entry == nullptr || entry->useGlobalMissingValue);
    auto* fields = new QGridLayout;
    fields->addWidget(buddyLabel(QStringLiteral("&Missing Value:"), value_, this), 0, 0);
    fields->addWidget(value_, 0, 1);
    fields->addWidget(useGlobal_, 1, 1);
    layOut(*this, fields, makeButtons());
}

void MissingValueDialog::accept()
{
    if (const IndicatorName* entry = document_.nameAt(nameIndex_)) {
        // The value is read back only when it was edited, so that the rounding of its display
        // never changes it; a value that is not a number keeps the one there was.
        double value = entry->missingValue;
        // Filling the field with setText() leaves isModified() false, so it turns true only when
        // the user edits. A stored 1.23456 shown as 1.23 is thus passed on as 1.23456 if only the
        // check box was changed.
        if (value_->isModified())
            value = missingValueEntry(value_->text().toStdString()).value_or(value);
        document_.setMissingValue(nameIndex_, useGlobal_->isChecked(), value);
    }
    SettingsDialog::accept();
}

}  // namespace kestrova::gui
