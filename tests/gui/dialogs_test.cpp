#include "dialogs_test.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QtTest>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "gui/deck_generation_dialogs.h"
#include "gui/main_window.h"
#include "gui/object_dialogs.h"
#include "gui/options_dialogs.h"
#include "model/document.h"
#include "model/option_entries.h"
#include "model/settings_profile.h"
#include "support/ini_file.h"

#include "test_window.h"

namespace kestrova::gui {

namespace {

namespace fs = std::filesystem;

template <typename T>
T* child(const QWidget& dialog, const char* name)
{
    return dialog.findChild<T*>(QString::fromLatin1(name));
}

// Replaces the text of FIELD by TEXT as typed keys.
void type(QLineEdit* field, const QString& text)
{
    QVERIFY(field != nullptr);
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
}

void click(const QWidget& dialog, const char* button)
{
    auto* b = child<QPushButton>(dialog, button);
    QVERIFY2(b != nullptr, button);
    QTest::mouseClick(b, Qt::LeftButton);
}

// Selects the entry of LIST showing TEXT.
void choose(QComboBox* list, const QString& text)
{
    QVERIFY(list != nullptr);
    const int index = list->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    list->setCurrentIndex(index);
}

QStringList entries(const QComboBox* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->itemText(i);
    return texts;
}

QStringList entries(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// A document with two constructs (the second at 500, 500) and the names a, b, c, d, of
// which a, b and c were found in the raw data file; its history starts empty.
struct Model {
    Document doc;

    Model()
    {
        doc.addConstruct();
        Construct at;
        at.x = 500;
        at.y = 500;
        at.label = "Image";
        doc.addConstruct(&at, kKeepPosition | kKeepLabel);
        for (const char* name : {"a", "b", "c", "d"})
            doc.findOrAddName(name);
        for (int i = 0; i < 3; ++i)
            doc.nameAt(i)->found = true;
        doc.resetHistory();
    }

    Construct& construct(int index) { return *doc.constructAt(index); }
};

// Presses OK in DIALOG and checks that the document took one undo step whose undoing brings
// back BEFORE.
void okIsOneUndoStep(QDialog& dialog, Document& doc, const RunSettings& before)
{
    QVERIFY(!doc.canUndo());
    click(dialog, "ok");
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(doc.canUndo());
    QVERIFY(doc.undo());
    QVERIFY(!doc.canUndo());
    QVERIFY(doc.settings == before);
    QVERIFY(doc.redo());
}

// A started window, shown at a fixed place and size.
struct DialogsWindow : TestWindow {
    DialogsWindow()
    {
        start();
        window->showNormal();
        window->setGeometry(100, 80, 1000, 700);
    }
};

}  // namespace

// --- Run Options ------------------------------------------------------------------------

void DialogsTest::dimensionsAreHeldAndAnInvalidEntryKeepsThem_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("stored");
    QTest::newRow("0") << "0" << 1;
    QTest::newRow("10000") << "10000" << 9999;
    QTest::newRow("9998") << "9998" << 9998;
    QTest::newRow("abc") << "abc" << 3;
    QTest::newRow("empty") << "" << 3;
}

void DialogsTest::dimensionsAreHeldAndAnInvalidEntryKeepsThem()
{
    QFETCH(QString, entry);
    QFETCH(int, stored);
    Model m;
    m.doc.settings.dimensions = 3;
    RunOptionsDialog dialog(m.doc, nullptr);
    dialog.open();
    QCOMPARE(child<QLineEdit>(dialog, "dimensions")->text(), QString("3"));
    type(child<QLineEdit>(dialog, "dimensions"), entry);
    click(dialog, "ok");
    QCOMPARE(int(m.doc.settings.dimensions), stored);
    QCOMPARE(m.doc.canUndo(), stored != 3);
}

void DialogsTest::runOptionsStoreEveryFieldAsOneUndoStep()
{
    Model m;
    const RunSettings before = m.doc.settings;
    RunOptionsDialog dialog(m.doc, nullptr);
    dialog.open();
    QCOMPARE(child<QComboBox>(dialog, "innerWeighting")->currentText(), QString("Path"));
    QCOMPARE(child<QComboBox>(dialog, "metric")->currentText(),
             QString("Unit Variance, no location"));
    QCOMPARE(child<QComboBox>(dialog, "deflation")->currentText(),
             QString("use block residuals for higher dimension"));
    QCOMPARE(child<QLabel>(dialog, "constructs")->text(), QString("2"));

    choose(child<QComboBox>(dialog, "innerWeighting"), "Factor");
    choose(child<QComboBox>(dialog, "metric"), "Scaling for binary data");
    type(child<QLineEdit>(dialog, "accuracy"), "7");
    type(child<QLineEdit>(dialog, "iterations"), "250");
    choose(child<QComboBox>(dialog, "blindfoldMeasure"), "Communality Measures");
    choose(child<QComboBox>(dialog, "deflation"), "no deflation");
    choose(child<QComboBox>(dialog, "caseSelection"), "b");
    choose(child<QComboBox>(dialog, "acceptanceOperator"), ">");
    type(child<QLineEdit>(dialog, "acceptanceValue"), "2.5");
    child<QCheckBox>(dialog, "useMissingValues")->setChecked(true);
    child<QCheckBox>(dialog, "separateData")->setChecked(true);
    child<QCheckBox>(dialog, "appendData")->setChecked(true);
    okIsOneUndoStep(dialog, m.doc, before);

    const RunSettings& s = m.doc.settings;
    QCOMPARE(int(s.innerWeighting), 3);
    QCOMPARE(int(s.metric), 5);
    QCOMPARE(int(s.accuracy), 7);
    QCOMPARE(int(s.maxIterations), 250);
    QCOMPARE(int(s.blindfoldBlock), -1);
    QCOMPARE(int(s.deflation), 0);
    QCOMPARE(int(s.acceptanceType), 1);
    QCOMPARE(s.acceptanceOperator, '>');
    QCOMPARE(s.acceptanceValue, 2.5);
    QCOMPARE(s.useNullValues, 1);
    QCOMPARE(s.separateData, 1);
    QCOMPARE(int(s.appendToPlsDeck), 1);
}

void DialogsTest::missingValueSkipsTheAmpersandAndAnUntouchedValueStaysExact()
{
    Model m;
    m.doc.settings.nullValue = -9.126;
    m.doc.settings.acceptanceValue = 1.0 / 3.0;
    {
        RunOptionsDialog dialog(m.doc, nullptr);
        dialog.open();
        QCOMPARE(child<QLineEdit>(dialog, "missingValue")->text(), QString("-9.13"));
        QCOMPARE(child<QLineEdit>(dialog, "acceptanceValue")->text(), QString("0.33"));
        click(dialog, "ok");
        QCOMPARE(m.doc.settings.nullValue, -9.126);  // not the rounded -9.13 shown
        QCOMPARE(m.doc.settings.acceptanceValue, 1.0 / 3.0);
    }
    const std::pair<QString, double> cases[] = {{"&-9", -9.0}, {"-99.5", -99.5}, {"abc", -9.125}};
    for (const auto& [entry, stored] : cases) {
        m.doc.settings.nullValue = -9.125;
        RunOptionsDialog dialog(m.doc, nullptr);
        dialog.open();
        type(child<QLineEdit>(dialog, "missingValue"), entry);
        click(dialog, "ok");
        QCOMPARE(m.doc.settings.nullValue, stored);
    }
}

void DialogsTest::realFieldsDoNotDependOnTheLocale()
{
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
        QSKIP("locale de_DE.UTF-8 is not installed");
    Model m;
    m.doc.settings.nullValue = -9.5;
    RunOptionsDialog dialog(m.doc, nullptr);
    dialog.open();
    const QString shown = child<QLineEdit>(dialog, "missingValue")->text();
    type(child<QLineEdit>(dialog, "acceptanceValue"), "2.25");
    type(child<QLineEdit>(dialog, "missingValue"), "-8,75");
    click(dialog, "ok");
    std::setlocale(LC_ALL, previous.c_str());
    QCOMPARE(shown, QString("-9.50"));
    QCOMPARE(m.doc.settings.acceptanceValue, 2.25);
    QCOMPARE(m.doc.settings.nullValue, -8.75);  // a decimal comma is read as the point
}

void DialogsTest::noBlindfoldingResetsTheOmissionDistance()
{
    Model m;
    chooseBlindfoldConstruct(m.doc.settings, 1, 40);
    m.doc.resetHistory();
    RunOptionsDialog dialog(m.doc, nullptr);
    dialog.open();
    QCOMPARE(child<QComboBox>(dialog, "blindfoldMeasure")->currentText(),
             QString("Redundancy Measures"));
    QCOMPARE(child<QLabel>(dialog, "blindfoldConstruct")->text(), QString("Image"));
    choose(child<QComboBox>(dialog, "blindfoldMeasure"), "No blindfolding Measures");
    QCOMPARE(child<QLabel>(dialog, "blindfoldConstruct")->text(), QString("<No Blindfolding>"));
    click(dialog, "ok");
    QCOMPARE(int(m.doc.settings.blindfoldBlock), 0);
    QCOMPARE(int(m.doc.settings.blindfoldConstruct), 0);
    QCOMPARE(int(m.doc.settings.blindfoldDistance), 25);
}

void DialogsTest::listsShowASettingThatMatchesNoEntry()
{
    Model m;
    m.doc.settings.metric = 9;
    m.doc.settings.outputResults = 3;
    m.doc.settings.acceptanceType = 12;  // beyond the name table
    m.doc.resetHistory();
    {
        RunOptionsDialog dialog(m.doc, nullptr);
        dialog.open();
        auto* metric = child<QComboBox>(dialog, "metric");
        QCOMPARE(metric->count(), 6);
        QCOMPARE(metric->currentText(), QString("9"));
        QCOMPARE(child<QComboBox>(dialog, "caseSelection")->currentText(),
                 QString("<Variable 12>"));
        click(dialog, "ok");
    }
    {
        OutputOptionsDialog dialog(m.doc, nullptr);
        dialog.open();
        QCOMPARE(child<QComboBox>(dialog, "finalResults")->currentText(), QString("3"));
        click(dialog, "ok");
    }
    QCOMPARE(int(m.doc.settings.metric), 9);
    QCOMPARE(int(m.doc.settings.outputResults), 3);
    QCOMPARE(int(m.doc.settings.acceptanceType), 12);
    QVERIFY(!m.doc.canUndo());
}

void DialogsTest::caseSelectionListsTheNamesAndKeepsTheStoredName()
{
    Model m;
    m.doc.settings.acceptanceType = kAcceptByNamedVariable;
    m.doc.acceptanceVariable = "c";
    m.doc.resetHistory();
    RunOptionsDialog dialog(m.doc, nullptr);
    dialog.open();
    auto* cases = child<QComboBox>(dialog, "caseSelection");
    QCOMPARE(entries(cases), (QStringList{"<None>", "<Missing Values>", "a", "b", "c", "d"}));
    QCOMPARE(cases->currentText(), QString("c"));
    QCOMPARE(entries(child<QComboBox>(dialog, "acceptanceOperator")),
             (QStringList{"<", "=", ">"}));
    QCOMPARE(child<QComboBox>(dialog, "acceptanceOperator")->currentText(), QString("="));
    click(dialog, "ok");
    QCOMPARE(int(m.doc.settings.acceptanceType), int(kAcceptByNamedVariable));
    QVERIFY(!m.doc.canUndo());
}

// --- Output and Resampling Options -----------------------------------------------------

void DialogsTest::decimalsAreStoredBeforeTheWidthIsHeld_data()
{
    QTest::addColumn<QString>("decimals");
    QTest::addColumn<QString>("width");
    QTest::addColumn<int>("storedDecimals");
    QTest::addColumn<int>("storedWidth");
    QTest::newRow("30 and 5") << "30" << "5" << 24 << 26;
    QTest::newRow("3 and 200") << "3" << "200" << 3 << 100;
    QTest::newRow("-2 and 1") << "-2" << "1" << 0 << 2;
    QTest::newRow("20 and the old width") << "20" << "12" << 20 << 22;
}

void DialogsTest::decimalsAreStoredBeforeTheWidthIsHeld()
{
    QFETCH(QString, decimals);
    QFETCH(QString, width);
    QFETCH(int, storedDecimals);
    QFETCH(int, storedWidth);
    Model m;
    OutputOptionsDialog dialog(m.doc, nullptr);
    dialog.open();
    QCOMPARE(child<QLineEdit>(dialog, "decimalPlaces")->text(), QString("2"));
    QCOMPARE(child<QLineEdit>(dialog, "fieldWidth")->text(), QString("12"));
    type(child<QLineEdit>(dialog, "decimalPlaces"), decimals);
    type(child<QLineEdit>(dialog, "fieldWidth"), width);
    click(dialog, "ok");
    QCOMPARE(int(m.doc.settings.decimalPrecision), storedDecimals);
    QCOMPARE(int(m.doc.settings.outputFieldWidth), storedWidth);
}

void DialogsTest::outputOptionsChangeOnlyTheSignCorrectionBit()
{
    Model m;
    m.doc.settings.resamplingFlags = kPreprocessInd | kOutputRawData;
    m.doc.title = "Old";
    m.doc.resetHistory();
    const RunSettings before = m.doc.settings;
    OutputOptionsDialog dialog(m.doc, nullptr);
    dialog.open();
    QCOMPARE(child<QComboBox>(dialog, "modelSpecs")->currentText(), QString("Printer Style"));
    QCOMPARE(child<QComboBox>(dialog, "eachIteration")->currentText(),
             QString("change of stop criteria, d(CR)"));
    QCOMPARE(child<QComboBox>(dialog, "blindfoldingOutput")->currentText(),
             QString("+ samples, variable, cases"));
    QCOMPARE(child<QLineEdit>(dialog, "title")->maxLength(), 32);
    type(child<QLineEdit>(dialog, "title"), "ECSI model");
    auto* description = child<QPlainTextEdit>(dialog, "description");
    description->setFocus();
    QTest::keyClicks(description, "first");
    QTest::keyClick(description, Qt::Key_Return);
    QTest::keyClicks(description, "second");
    choose(child<QComboBox>(dialog, "finalResults"), "Latent variable scores");
    child<QCheckBox>(dialog, "signCorrection")->setChecked(true);
    click(dialog, "ok");
    QCOMPARE(m.doc.title.str(), std::string("ECSI model"));
    QCOMPARE(m.doc.description.str(), std::string("first\r\nsecond"));
    QCOMPARE(int(m.doc.settings.outputResults), 6);
    QCOMPARE(m.doc.settings.resamplingFlags, kPreprocessInd | kOutputRawData | kSignCorrection);

    QVERIFY(m.doc.undo());  // title, description and settings together
    QVERIFY(!m.doc.canUndo());
    QCOMPARE(m.doc.title.str(), std::string("Old"));
    QVERIFY(m.doc.settings == before);
}

void DialogsTest::resamplingOptionsSetOnlyTheirFiveBits()
{
    Model m;
    m.doc.settings.resamplingFlags = kResamplingOptionBits | kSignCorrection;
    m.doc.settings.bootstrapDecks = 250;
    m.doc.resetHistory();
    const RunSettings before = m.doc.settings;
    Preferences preferences;
    ResamplingOptionsDialog dialog(m.doc, preferences, {}, nullptr);
    dialog.open();
    QCOMPARE(child<QLineEdit>(dialog, "numberOfSamples")->text(), QString("250"));
    QCOMPARE(child<QLineEdit>(dialog, "jackknifeNumber")->text(), QString("1"));
    auto* raw = child<QCheckBox>(dialog, "outputRawResults");
    QCOMPARE(raw->text(), QString("Output Raw Results (raw.out)"));
    QVERIFY(raw->isChecked());
    raw->setChecked(false);
    type(child<QLineEdit>(dialog, "jackknifeNumber"), "5");
    type(child<QLineEdit>(dialog, "numberOfSamples"), "20000");
    type(child<QLineEdit>(dialog, "casesPerSample"), "x");
    type(child<QLineEdit>(dialog, "seed"), "4294967295");
    child<QCheckBox>(dialog, "freezeSeed")->setChecked(true);
    okIsOneUndoStep(dialog, m.doc, before);
    const RunSettings& s = m.doc.settings;
    QCOMPARE(s.resamplingFlags, (kResamplingOptionBits & ~kOutputRawData) | kSignCorrection);
    QCOMPARE(s.jackknifeNumber, 5);
    QCOMPARE(s.bootstrapDecks, kMaxBootstrapDecks);
    QCOMPARE(s.bootstrapCases, 0);  // "x" keeps it
    QCOMPARE(s.randomSeed, 4294967295u);
    QCOMPARE(s.freezeRandomSeed, 1);
}

void DialogsTest::cancelStoresNothing()
{
    Model m;
    RunOptionsDialog run(m.doc, nullptr);
    run.open();
    type(child<QLineEdit>(run, "dimensions"), "4");
    click(run, "cancel");
    OutputOptionsDialog output(m.doc, nullptr);
    output.open();
    type(child<QLineEdit>(output, "title"), "changed");
    click(output, "cancel");
    QCOMPARE(int(m.doc.settings.dimensions), 1);
    QVERIFY(m.doc.title.empty());
    QVERIFY(!m.doc.canUndo());
    QVERIFY(!m.doc.modified());
}

// --- Object dialogs ---------------------------------------------------------------------

void DialogsTest::assignPlacesIndicatorsAndCancelRestoresThem()
{
    Model m;
    {
        AssignIndicatorsDialog dialog(m.doc, 1, nullptr);
        dialog.open();
        auto* unused = child<QListWidget>(dialog, "unusedIndicators");
        QCOMPARE(entries(unused), (QStringList{"a", "b", "c", "d"}));
        for (int row : {0, 1, 3})
            unused->item(row)->setSelected(true);
        click(dialog, "assign");
        QCOMPARE(entries(child<QListWidget>(dialog, "usedIndicators")),
                 (QStringList{"a", "b", "d"}));
        click(dialog, "cancel");
    }
    QCOMPARE(m.construct(1).indicatorCount(), 0);
    QVERIFY(!m.doc.canUndo());

    AssignIndicatorsDialog dialog(m.doc, 1, nullptr);
    dialog.open();
    auto* unused = child<QListWidget>(dialog, "unusedIndicators");
    for (int row : {0, 1, 2})
        unused->item(row)->setSelected(true);
    click(dialog, "assign");
    click(dialog, "ok");
    std::vector<std::tuple<int, int, int>> placed;
    for (const Indicator& i : m.construct(1).indicators)
        placed.emplace_back(i.nameIndex, i.x, i.y);
    // In order, in one row or one stack beside the construct at 500, 500, apart.
    QCOMPARE(placed.size(), std::size_t{3});
    for (int k = 0; k < 3; ++k) {
        const auto [name, x, y] = placed[static_cast<std::size_t>(k)];
        QCOMPARE(name, k);
        QVERIFY(std::abs(x - 500) + std::abs(y - 500) >= 100);
    }
    const auto [n0, x0, y0] = placed[0];
    const auto [n2, x2, y2] = placed[2];
    QVERIFY(x0 == x2 || y0 == y2);
    QVERIFY(std::abs(x2 - x0) + std::abs(y2 - y0) >= 2 * 68);
    QVERIFY(m.doc.undo());
    QCOMPARE(m.construct(1).indicatorCount(), 0);
    QVERIFY(!m.doc.canUndo());
}

void DialogsTest::assignMarksNamesOtherConstructsUse()
{
    Model m;
    {
        AssignIndicatorsDialog dialog(m.doc, 1, nullptr);
        QVERIFY(child<QLabel>(dialog, "linkDataFirst")->isHidden());
    }
    Indicator prototype;
    prototype.nameIndex = 2;
    m.doc.addIndicator(&m.construct(0), &prototype, kKeepName);
    AssignIndicatorsDialog dialog(m.doc, 1, nullptr);
    auto* unused = child<QListWidget>(dialog, "unusedIndicators");
    const QString owner = QString::fromStdString(m.construct(0).label.str());
    QCOMPARE(unused->item(2)->toolTip(), "Used by " + owner);
    QCOMPARE(unused->item(1)->toolTip(), QString());

    Document empty;
    empty.addConstruct();
    AssignIndicatorsDialog noData(empty, 0, nullptr);
    QVERIFY(!child<QLabel>(noData, "linkDataFirst")->isHidden());
}

void DialogsTest::removeTakesTheFirstIndicatorOfTheName()
{
    Model m;
    Indicator at;
    for (const auto& [name, x] : {std::pair{1, 10}, std::pair{0, 20}, std::pair{1, 30}}) {
        at.nameIndex = name;
        at.x = x;
        m.doc.addIndicator(&m.construct(1), &at, kKeepName | kKeepPosition);
    }
    m.doc.resetHistory();
    AssignIndicatorsDialog dialog(m.doc, 1, nullptr);
    dialog.open();
    auto* used = child<QListWidget>(dialog, "usedIndicators");
    QCOMPARE(entries(used), (QStringList{"b", "a", "b"}));
    used->item(2)->setSelected(true);  // the second "b"
    click(dialog, "remove");
    QCOMPARE(entries(used), (QStringList{"a", "b"}));
    auto* label = child<QPlainTextEdit>(dialog, "label");
    QCOMPARE(label->toPlainText(), QString("Image"));
    label->setPlainText("Loyalty");
    click(dialog, "ok");
    std::vector<int> xs;
    for (const Indicator& i : m.construct(1).indicators)
        xs.push_back(i.x);
    QCOMPARE(xs, (std::vector<int>{20, 30}));
    QCOMPARE(m.construct(1).label.str(), std::string("Loyalty"));
}

// The construct's dialog holds its mode too: reflective or formative, changed with the
// label and the indicators in one undo step, and only on OK.
void DialogsTest::assignSetsTheModeOfTheBlock()
{
    Model m;
    {
        AssignIndicatorsDialog dialog(m.doc, 1, nullptr);
        dialog.open();
        auto* mode = child<QComboBox>(dialog, "mode");
        QCOMPARE(mode->currentIndex(), 0);
        QVERIFY(mode->currentText().startsWith("Reflective"));
        mode->setCurrentIndex(1);
        click(dialog, "cancel");
    }
    QVERIFY(!m.construct(1).indicatorsInward);
    QVERIFY(!m.doc.canUndo());

    AssignIndicatorsDialog dialog(m.doc, 1, nullptr);
    dialog.open();
    child<QComboBox>(dialog, "mode")->setCurrentIndex(1);
    child<QPlainTextEdit>(dialog, "label")->setPlainText("Service");
    click(dialog, "ok");
    QVERIFY(m.construct(1).indicatorsInward);
    QCOMPARE(m.construct(1).label.str(), std::string("Service"));
    {
        AssignIndicatorsDialog again(m.doc, 1, nullptr);
        QVERIFY(child<QComboBox>(again, "mode")->currentText().startsWith("Formative"));
    }
    QVERIFY(m.doc.undo());
    QVERIFY(!m.construct(1).indicatorsInward);
    QCOMPARE(m.construct(1).label.str(), std::string("Image"));
    QVERIFY(!m.doc.canUndo());
}

void DialogsTest::labelIndicatorOffersTheNamesFoundInTheRawData()
{
    Model m;
    Indicator at;
    at.nameIndex = 1;
    Indicator* indicator = m.doc.addIndicator(&m.construct(0), &at, kKeepName);
    at.nameIndex = 3;  // "d", not in the raw data
    m.doc.addIndicator(nullptr, &at, kKeepName);
    m.doc.resetHistory();
    QVERIFY(indicator != nullptr);
    {
        LabelIndicatorDialog dialog(m.doc, IndicatorPlace{0, 0}, nullptr);
        dialog.open();
        auto* name = child<QComboBox>(dialog, "name");
        QCOMPARE(entries(name), (QStringList{"a", "b", "c"}));
        QCOMPARE(name->currentText(), QString("b"));
        name->setEditText("e");
        click(dialog, "ok");
        QCOMPARE(m.doc.nameOf(*m.construct(0).indicators.begin())->name.str(), std::string("e"));
        QCOMPARE(m.doc.nameCount(), 5);
    }
    {
        LabelIndicatorDialog dialog(m.doc, IndicatorPlace{-1, 0}, nullptr);
        dialog.open();
        QCOMPARE(child<QComboBox>(dialog, "name")->currentText(), QString("a"));  // the first
        child<QComboBox>(dialog, "name")->setEditText("  ");
        click(dialog, "ok");
        QCOMPARE(m.doc.unattachedIndicators().begin()->nameIndex, 3);  // a blank name is ignored
    }
}

void DialogsTest::constructAndTextLabelsKeepTheirLineBreaks()
{
    Model m;
    m.construct(0).label = "Perceived\r\nValue";
    m.doc.addTextItem();
    m.doc.resetHistory();
    {
        LabelConstructDialog dialog(m.doc, 0, nullptr);
        dialog.open();
        auto* label = child<BoundedTextEdit>(dialog, "label");
        QCOMPARE(label->toPlainText(), QString("Perceived\nValue"));
        label->setPlainText(QString("Quality\nof\nService"));
        click(dialog, "ok");
        QCOMPARE(m.construct(0).label.str(), std::string("Quality\r\nof\r\nService"));
    }
    {
        TextDialog dialog(m.doc, 0, nullptr);
        dialog.open();
        auto* text = child<BoundedTextEdit>(dialog, "text");
        QCOMPARE(text->capacity(), 500);
        QCOMPARE(text->toPlainText(), QString("Text Item_0"));
        text->setPlainText(QString(600, QChar('x')));
        QCOMPARE(text->toPlainText().size(), 500);
        click(dialog, "ok");
        QCOMPARE(m.doc.textItems().begin()->text.size(), std::size_t{500});
    }
    // A line break counts as two characters of the 256 a label holds.
    LabelConstructDialog dialog(m.doc, 0, nullptr);
    dialog.open();
    auto* label = child<BoundedTextEdit>(dialog, "label");
    label->setPlainText(QString(200, QChar('y')) + QString(60, QChar('\n')));
    QCOMPARE(label->modelText().size(), std::size_t{256});
    click(dialog, "cancel");
    QCOMPARE(m.doc.history().undoCount(), std::size_t{2});
}

// Pasting far more than a label holds keeps the text around the cursor and as much of the
// paste as fits, counted in the label's bytes ("ä" takes two), without freezing the window.
void DialogsTest::aLongPasteIsCutBeforeTheCursorAtOnce()
{
    Model m;
    LabelConstructDialog dialog(m.doc, 0, nullptr);
    dialog.open();
    auto* label = child<BoundedTextEdit>(dialog, "label");
    label->setPlainText("abc");
    QTextCursor cursor = label->textCursor();
    cursor.setPosition(1);
    label->setTextCursor(cursor);
    label->insertPlainText(QString(100000, QChar(0xE4)));
    // 3 bytes of "abc" and 126 two-byte characters: 255 of the 256 bytes.
    QCOMPARE(label->toPlainText(), "a" + QString(126, QChar(0xE4)) + "bc");
    QCOMPARE(label->textCursor().position(), 127);
    QCOMPARE(label->modelText().size(), std::size_t{255});
}

void DialogsTest::blindfoldDeflationAndMissingValueDialogs()
{
    Model m;
    Indicator at;
    at.nameIndex = 2;
    m.doc.addIndicator(&m.construct(0), &at, kKeepName);
    m.doc.resetHistory();
    {
        BlindfoldDialog dialog(m.doc, 1, nullptr);
        dialog.open();
        QCOMPARE(child<QLineEdit>(dialog, "omissionDistance")->text(), QString("25"));
        type(child<QLineEdit>(dialog, "omissionDistance"), "7");
        click(dialog, "ok");
        QCOMPARE(int(m.doc.settings.blindfoldConstruct), 1);
        QCOMPARE(int(m.doc.settings.blindfoldDistance), 7);
        QCOMPARE(int(m.doc.settings.blindfoldBlock), 1);
    }
    {
        BlindfoldDialog same(m.doc, 1, nullptr);
        QCOMPARE(child<QLineEdit>(same, "omissionDistance")->text(), QString("7"));
        BlindfoldDialog other(m.doc, 0, nullptr);
        QCOMPARE(child<QLineEdit>(other, "omissionDistance")->text(), QString("25"));
    }
    {
        DeflationDialog dialog(m.doc, 0, nullptr);
        dialog.open();
        auto* value = child<QComboBox>(dialog, "deflationValue");
        QCOMPARE(value->count(), 4);
        QCOMPARE(value->currentText(), QString("use block residuals for higher dimension"));
        QVERIFY(child<QCheckBox>(dialog, "useGlobalDeflation")->isChecked());
        choose(value, "use prediction residual");
        child<QCheckBox>(dialog, "useGlobalDeflation")->setChecked(false);
        click(dialog, "ok");
        QCOMPARE(m.construct(0).ownDeflation, 2);
        QVERIFY(!m.construct(0).useGlobalDeflation);
    }
    {
        MissingValueDialog dialog(m.doc, 2, nullptr);
        dialog.open();
        QCOMPARE(child<QLineEdit>(dialog, "value")->maxLength(), 10);
        type(child<QLineEdit>(dialog, "value"), "&-9");
        child<QCheckBox>(dialog, "useGlobalMissingValue")->setChecked(false);
        click(dialog, "ok");
        QCOMPARE(m.doc.nameAt(2)->missingValue, -9.0);
        QVERIFY(!m.doc.nameAt(2)->useGlobalMissingValue);
    }
    QCOMPARE(m.doc.history().undoCount(), std::size_t{3});  // one step per dialog
}

// --- Through the main window ------------------------------------------------------------

void DialogsTest::optionsMenuOpensCentredModalDialogs()
{
    DialogsWindow w;
    const struct {
        int command;
        const char* caption;
        const char* helpLine;
    } cases[] = {
        {6001, "Run Options", "Enter PLS Run Options"},
        {6002, "Output Options", "Enter PLS Output Options"},
        {6003, "Resampling Options", "Enter PLS Resampling Options"},
        {6004, "Deck Processing Memory parameters", "Change Default PLS Memory Parameters"},
    };
    for (const auto& c : cases) {
        QStringList lines;
        auto connection = QObject::connect(&w.window->host(), &GuiHost::helpLineChanged,
                                           [&](const QString& text) { lines << text; });
        w.window->action(c.command)->trigger();
        QObject::disconnect(connection);
        QVERIFY2(lines.contains(c.helpLine), c.caption);
        // The dialog's help text stays while it is open.
        QCOMPARE(w.window->helpLine()->text(), QString(c.helpLine));
        auto* dialog = w.dialog<SettingsDialog>();
        QVERIFY2(dialog != nullptr, c.caption);
        QCOMPARE(dialog->windowTitle(), QString(c.caption));
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->isModal());
        QVERIFY((dialog->frameGeometry().center() - w.window->frameGeometry().center())
                    .manhattanLength() <= 1);
        QCOMPARE(w.window->statusBar()->currentMessage(), QString());
        click(*dialog, "help");
        QVERIFY(w.window->helpWindow() != nullptr && w.window->helpWindow()->isVisible());
        QCOMPARE(w.window->helpWindow()->currentPage(), QString(kContentsPage));
        w.window->helpWindow()->close();
        click(*dialog, "cancel");
        QCOMPARE(w.window->helpLine()->text(), QString("Ready"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(w.dialog<SettingsDialog>(), nullptr);
    }
    QVERIFY(w.boxes.empty());

    // Over a window smaller than itself a dialog is centred on the screen.
    w.window->setGeometry(0, 0, 200, 150);
    w.window->action(6001)->trigger();
    auto* dialog = w.dialog<SettingsDialog>();
    QVERIFY(dialog != nullptr);
    QCOMPARE(dialog->frameGeometry().center(), w.window->screen()->availableGeometry().center());
    click(*dialog, "cancel");
}

void DialogsTest::dialogsCloseWhenTheDocumentIsReplaced()
{
    DialogsWindow w;
    w.window->action(6001)->trigger();
    QPointer<SettingsDialog> dialog = w.dialog<SettingsDialog>();
    QVERIFY(dialog != nullptr);
    type(child<QLineEdit>(*dialog, "dimensions"), "4");
    // A later start of the program hands over a graph file, which replaces the document.
    const std::string graph = (fs::path(w.dir.path().toStdString()) / "other.gph").string();
    QVERIFY(w.window->document()->graphPath.empty());
    w.window->handOver({QString::fromStdString(graph)}, w.dir.path());
    QVERIFY(!dialog.isNull());  // deleted only when the event loop runs
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(dialog.isNull());
    QCOMPARE(int(w.window->document()->settings.dimensions), 1);
}

void DialogsTest::memoryChangesTheWorkspaceOfTheNextRun()
{
    DialogsWindow w;
    w.window->action(6004)->trigger();
    auto* dialog = w.dialog<MemoryDialog>();
    QVERIFY(dialog != nullptr);
    QCOMPARE(child<QLineEdit>(*dialog, "realMemory")->text(), QString("600000"));
    QCOMPARE(child<QLineEdit>(*dialog, "integerMemory")->text(), QString("200000"));
    QCOMPARE(child<QLineEdit>(*dialog, "characterMemory")->text(), QString("40000"));
    type(child<QLineEdit>(*dialog, "realMemory"), "900000");
    type(child<QLineEdit>(*dialog, "integerMemory"), "0");
    type(child<QLineEdit>(*dialog, "characterMemory"), "lots");
    QCOMPARE(child<QLineEdit>(*dialog, "resamplingThreads")->text(), QString("0"));
    type(child<QLineEdit>(*dialog, "resamplingThreads"), "3");
    click(*dialog, "ok");
    QCOMPARE(w.window->commands().pipeline().engine.threads, 3);
    const PipelineOptions& options = w.window->commands().pipeline().options;
    QCOMPARE(options.memoryReal, 900000);
    QCOMPARE(options.memoryInteger, 1);
    QCOMPARE(options.memoryCharacter, 40000);
    // Saved with the other preferences by "Save Current".
    w.window->action(5002)->trigger();
    QCOMPARE(w.ini->getString("KESTROVA", "MEMORY_REAL", ""), std::string("900000"));
    QCOMPARE(w.ini->getString("KESTROVA", "MEMORY_CHARACTER", "none"), std::string("none"));
    QCOMPARE(w.ini->getString("KESTROVA", "THREADS", ""), std::string("3"));
}

void DialogsTest::resamplingDialogNamesTheDrawsFileOfTheNextRuns()
{
    DialogsWindow w;
    const std::string chosen = "/data/study/draws 200.txt";
    w.choices[FileChoice::BootstrapDraws] = chosen;
    w.window->action(6003)->trigger();
    auto* dialog = w.dialog<ResamplingOptionsDialog>();
    QVERIFY(dialog != nullptr);
    auto* field = child<QLineEdit>(*dialog, "drawsFile");
    QVERIFY(field != nullptr);
    QVERIFY(field->text().isEmpty());
    click(*dialog, "browseDrawsFile");
    QCOMPARE(w.asked, std::vector<FileChoice>{FileChoice::BootstrapDraws});
    QCOMPARE(field->text(), QString::fromStdString(chosen));
    click(*dialog, "ok");
    QCOMPARE(w.window->commands().pipeline().options.bootstrapDrawsFile, chosen);
    // A preference of the program, saved by "Save Current"; the document does not change.
    QVERIFY(!w.window->document()->modified());
    w.window->action(5002)->trigger();
    QCOMPARE(w.ini->getString("KESTROVA", "BOOTSTRAP_DRAWS_FILE", ""), chosen);

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    w.window->action(6003)->trigger();
    dialog = w.dialog<ResamplingOptionsDialog>();
    QVERIFY(dialog != nullptr);
    field = child<QLineEdit>(*dialog, "drawsFile");
    QCOMPARE(field->text(), QString::fromStdString(chosen));
    type(field, "  ");
    click(*dialog, "ok");
    QVERIFY(w.window->commands().pipeline().options.bootstrapDrawsFile.empty());
}

void DialogsTest::resamplingKeepDeckIsAPreferenceOfTheNextRun()
{
    DialogsWindow w;
    const RunSettings before = w.window->document()->settings;
    w.window->action(6003)->trigger();
    auto* dialog = w.dialog<ResamplingOptionsDialog>();
    QVERIFY(dialog != nullptr);
    auto* keep = child<QComboBox>(*dialog, "keepResamplingDeck");
    QCOMPARE(keep->currentText(), QString("Auto (under 1 GB and half the free space)"));
    keep->setCurrentIndex(keep->findText("No (straight to the engine)"));
    click(*dialog, "ok");
    QCOMPARE(w.window->commands().preferences().keepResamplingDeck, KeepDeck::No);
    // Not a setting of the document: graph files stay as they are.
    QVERIFY(w.window->document()->settings == before);
    w.window->action(5002)->trigger();
    QCOMPARE(w.ini->getString("KESTROVA", "KEEP_RESAMPLING_DECK", ""), std::string("NO"));
}

void DialogsTest::kelvoOptionsAndTheirButtons()
{
    DialogsWindow w;
    Document* doc = w.window->document();
    doc->kelvoOptions = kKelvoAvailable | kNewLstOutput;
    doc->resetHistory();
    w.window->addKelvoItem();
    w.window->action(6005)->trigger();
    auto* dialog = w.dialog<KelvoOptionsDialog>();
    QVERIFY(dialog != nullptr);
    QCOMPARE(dialog->windowTitle(), QString("Kelvo Special Features"));
    QVERIFY(!child<QCheckBox>(*dialog, "userSuppliedDataFile")->isChecked());
    QVERIFY(child<QCheckBox>(*dialog, "newLstOutput")->isChecked());
    child<QCheckBox>(*dialog, "crossLoadings")->setChecked(true);
    QVERIFY2(dialog->isVisible(), "a check box does not close the dialog");
    child<QCheckBox>(*dialog, "showHelpOnOk")->setChecked(true);
    click(*dialog, "ok");
    QCOMPARE(doc->kelvoOptions, kKelvoAvailable | kNewLstOutput | kOutputCrossloadings);
    QVERIFY(doc->canUndo());
    QCOMPARE(w.boxes.size(), std::size_t{1});
    QCOMPARE(w.boxes[0].caption, std::string("PLS Help Debug"));
    QCOMPARE(w.boxes[0].text, std::string("Started WinHelp...do you see it?"));
    QVERIFY2(!w.window->helpWindow()->isVisible(), "the help is closed again");

    // "Execute Multigroup" closes the dialog without storing and runs Generate Multigroup.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    w.window->action(6005)->trigger();
    dialog = w.dialog<KelvoOptionsDialog>();
    QVERIFY(dialog != nullptr);
    child<QCheckBox>(*dialog, "userSuppliedDataFile")->setChecked(true);
    QStringList lines;
    QObject::connect(&w.window->host(), &GuiHost::helpLineChanged,
                     [&](const QString& text) { lines << text; });
    click(*dialog, "executeMultigroup");
    QVERIFY(!dialog->isVisible());
    QTRY_VERIFY(lines.contains("Ready"));
    QCOMPARE(doc->kelvoOptions & kUserSuppliedDatFile, 0u);

    // "Enter Parameters" closes it too and says where the parameters come from.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    w.window->action(6005)->trigger();
    dialog = w.dialog<KelvoOptionsDialog>();
    QVERIFY(dialog != nullptr);
    click(*dialog, "enterParameters");
    QVERIFY(!dialog->isVisible());
    QVERIFY(w.window->statusBar()->currentMessage().contains("EXECUTE MULTIGROUP"));
}

void DialogsTest::canvasCommandsOpenTheObjectDialogs()
{
    DialogsWindow w;
    Document* doc = w.window->document();
    Construct* c = doc->addConstruct();
    Indicator* i = doc->addIndicator(c);
    TextItem* t = doc->addTextItem();
    const struct {
        ObjectCommand command;
        SelectionEntry entry;
        const char* caption;
    } cases[] = {
        {ObjectCommand::Label, SelectionEntry::forConstruct(*c), "Label Construct"},
        {ObjectCommand::Label, SelectionEntry::forAttachedIndicator(*c, *i), "Label Indicator"},
        {ObjectCommand::Label, SelectionEntry::forTextItem(*t), "Text"},
        {ObjectCommand::Indicators, SelectionEntry::forConstruct(*c),
         "Assign Indicators to Constructs"},
        {ObjectCommand::Blindfold, SelectionEntry::forConstruct(*c), "Blindfold"},
        {ObjectCommand::Deflate, SelectionEntry::forConstruct(*c), "Deflation"},
        {ObjectCommand::MissingValue, SelectionEntry::forAttachedIndicator(*c, *i),
         "Missing Value"},
    };
    for (const auto& k : cases) {
        emit w.window->canvas()->objectCommand(k.command, k.entry);
        auto* dialog = w.dialog<SettingsDialog>();
        QVERIFY2(dialog != nullptr, k.caption);
        QCOMPARE(dialog->windowTitle(), QString(k.caption));
        QVERIFY(dialog->isModal());
        click(*dialog, "cancel");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A window manager cuts a caption the title bar has no room for ("PLS D... sults"): each
// dialog of fixed size leaves room for its caption in bold beside the title bar's buttons.
void DialogsTest::fixedSizeDialogsAreWideEnoughForTheirCaption()
{
    DialogsWindow w;
    const auto wideEnough = [](QDialog& dialog) {
        dialog.show();
        QCoreApplication::processEvents();
        QFont bold = dialog.font();
        bold.setBold(true);
        const QFontMetrics metrics(bold);
        // The window menu and three buttons take a square of the bar's height each.
        const int needed = metrics.horizontalAdvance(dialog.windowTitle()) + 4 * metrics.height();
        QVERIFY2(dialog.width() >= needed,
                 qPrintable(QString("%1: %2 < %3").arg(dialog.windowTitle()).arg(dialog.width()).arg(needed)));
        dialog.close();
    };
    DeckGenerationResultsDialog results({7, 24, 23, 250, 0}, w.window.get());
    wideEnough(results);
    w.window->addKelvoItem();
    for (int number : {6001, 6002, 6003, 6004, 6005}) {
        w.window->action(number)->trigger();
        auto* dialog = w.dialog<SettingsDialog>();
        QVERIFY2(dialog != nullptr, qPrintable(QString::number(number)));
        wideEnough(*dialog);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    Document* doc = w.window->document();
    Construct* c = doc->addConstruct();
    Indicator* i = doc->addIndicator(c);
    emit w.window->canvas()->objectCommand(ObjectCommand::MissingValue,
                                            SelectionEntry::forAttachedIndicator(*c, *i));
    auto* missing = w.dialog<SettingsDialog>();
    QVERIFY(missing != nullptr);
    wideEnough(*missing);
}

void DialogsTest::deckGenerationDialogsShowTheirText()
{
    DialogsWindow w;
    std::vector<std::pair<QString, QStringList>> shown;
    w.window->host().runDialog = [&](QDialog& dialog) {
        QStringList texts;
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            texts << label->text();
        for (const QPlainTextEdit* edit : dialog.findChildren<QPlainTextEdit*>()) {
            texts << edit->toPlainText();
            QVERIFY(edit->isReadOnly());
        }
        QVERIFY(dialog.isModal());
        shown.emplace_back(dialog.windowTitle(), texts);
    };
    w.window->host().deckGenerationResults({7, 24, 23, 250, 0});
    w.window->host().deckGenerationErrors("Construct <A> has no assigned Indicators.\r\nSecond.\r\n");
    QCOMPARE(shown.size(), std::size_t{2});
    QCOMPARE(shown[0].first, QString("PLS Deck Generation Results"));
    QCOMPARE(shown[0].second,
             (QStringList{"Constructs Used:", "7", "Indicators Available:", "24",
                          "Indicators Used:", "23", "Total Raw Cases:", "250"}));
    QCOMPARE(shown[1].first, QString("Deck Generation Errors"));
    QCOMPARE(shown[1].second,
             (QStringList{"Construct <A> has no assigned Indicators.\nSecond.\n"}));
    QVERIFY(w.boxes.empty());
    // Decks that carry more decimals than the setting say so.
    shown.clear();
    w.window->host().deckGenerationResults({7, 24, 24, 250, 0, 3});
    QCOMPARE(shown.size(), std::size_t{1});
    QCOMPARE(shown[0].second,
             (QStringList{"Constructs Used:", "7", "Indicators Available:", "24",
                          "Indicators Used:", "24", "Total Raw Cases:", "250", "Data Decimals:",
                          "3",
                          "(widened from the Output Value Decimal Places to hold every raw "
                          "value)"}));

    // A run from the Execute menu shows the counts of its deck.
    const fs::path example = fs::path(KESTROVA_SOURCE_DIR) / "examples" / "ecsi";
    for (const char* name : {"ecsi.gph", "mobi.raw"})
        fs::copy_file(example / name, fs::path(w.dir.path().toStdString()) / name);
    const std::string graph = (fs::path(w.dir.path().toStdString()) / "ecsi.gph").string();
    w.window->host().answerFileChoice = [graph](FileChoice) { return graph; };
    w.window->action(command::kOpenGraph)->trigger();
    shown.clear();
    w.window->action(command::kRunStandard)->trigger();
    QCOMPARE(shown.size(), std::size_t{1});
    QCOMPARE(shown[0].second,
             (QStringList{"Constructs Used:", "7", "Indicators Available:", "24",
                          "Indicators Used:", "24", "Total Raw Cases:", "250"}));
    QVERIFY(w.boxes.empty());

    // Without the hook a window whose boxes are answered gets them as boxes.
    w.window->host().runDialog = nullptr;
    w.window->host().deckGenerationResults({1, 2, 3, 4, 0});
    QCOMPARE(w.boxes.size(), std::size_t{1});
    QCOMPARE(w.boxes[0].caption, std::string("PLS Deck Generation Results"));
}

void DialogsTest::mnemonicsAndTabOrderReachTheFields()
{
    Model m;
    RunOptionsDialog dialog(m.doc, nullptr);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QTest::keyClick(&dialog, Qt::Key_I, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(dialog, "iterations"));
    QTest::keyClick(&dialog, Qt::Key_N, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(dialog, "dimensions"));
    // Tab walks down the fields in the order they are shown.
    const char* order[] = {"innerWeighting", "metric", "accuracy", "iterations"};
    for (const char* name : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QString(name));
    }
    type(child<QLineEdit>(dialog, "iterations"), "300");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // OK is the default button
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(int(m.doc.settings.maxIterations), 300);
}

}  // namespace kestrova::gui
