/*
 * Drives the main window through its file commands and checks what they leave on disk, in the
 * document, on the clipboard and in message boxes. A window test puts the answer to a file dialog
 * into choices, triggers the command and then reads asked, boxes and helpLines. Printed pages are
 * measured by rendering the PDF with the poppler tools. The command line tests start the program
 * itself in a temporary directory with copies of the example. The clipboard test needs two
 * processes: this test program starts itself again with a role in the environment, and
 * clipboardRole plays the copying or pasting side.
 */
#include "files_test.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "gui/diagram_export.h"
#include "gui/diagram_printer.h"
#include "gui/file_choices.h"
#include "gui/editor_dialog.h"
#include "gui/link_files_dialog.h"
#include "gui/main_window.h"
#include "gui/print_job.h"
#include "model/document.h"
#include "model/graph_file.h"
#include "model/model_text.h"
#include "gui/object_dialogs.h"
#include "support/ini_file.h"

#include "test_window.h"

namespace kestrova::gui {

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are, so the results can be compared with ==. A file that
// cannot be opened reads as an empty string.
std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A started window with the ECSI example and "Link All Files" at hand.
struct FilesWindow : TestWindow {
    // The settings are lines for the settings file, such as EDITOR=old-editor, and have to be
    // given here because the window is started at once.
    explicit FilesWindow(const std::string& settings = {}) : TestWindow(settings) { start(); }

    // Copies the ECSI example here and opens it.
    void openExample() { open(copyExample()); }

    // Opens "Link All Files"; the dialog waits for OK or Cancel.
    LinkFilesDialog* linkAllFiles()
    {
        command(command::kLinkAllFiles);
        // The command returns while the dialog is still open, so the caller can fill its fields.
        // The result is null when no dialog came up, which callers check before using it.
        return window->findChild<LinkFilesDialog*>();
    }

    // True when the four commands are enabled together. A false result therefore says only that at
    // least one of them is disabled, not that the whole group is.
    bool executeEnabled()
    {
        // Pending work is run first, so that the actions are looked at after the last change of
        // the document has reached them.
        window->runQueue();
        for (int number : {7001, 7003, 7005, 7009}) {
            if (!window->action(number)->isEnabled())
                return false;
        }
        return true;
    }
};

// A construct without a label at X, Y.
Construct& bareConstruct(Document& doc, int x, int y)
{
    // The label is emptied so that only the circle leaves ink; with text beside it, the margins
    // measured on the printed pages would no longer be those of the circle.
    Construct& c = *doc.addConstruct();
    doc.relabelConstruct(c, "");
    c.x = x;
    c.y = y;
    return c;
}

// A4 paper at the given resolution.
bool printToPdf(QPrinter& printer, const std::string& pdf)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
    printer.setPageSize(QPageSize(QPageSize::A4));
    // True answers the print dialog as if OK had been pressed. The lambdas in the print tests pass
    // it on.
    return true;
}

// Gives the standard output of a helper program. A program that cannot be started, needs more than
// a minute or ends with an error gives an empty string, and so does one that succeeds silently, so
// an empty result alone does not prove a failure.
QString run(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The page count pdfinfo reads from PDF; -1 when it cannot.
int pdfPages(const std::string& pdf)
{
    const QString info = run(QStringLiteral("pdfinfo"), {QString::fromStdString(pdf)});
    // A line such as "Pages:           2" gives 2. The empty text of a failed run matches nothing
    // and ends as -1, which no expected page count equals.
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Page PAGE (from 1) of PDF rendered by poppler in gray at DPI dots per inch.
QImage pdfPage(const std::string& pdf, int page, int dpi, const QString& scratch)
{
    // The picture's name holds the page but not the resolution: page 2 at 50 and later at 300 dots
    // per inch both go to page2.pgm. That works because the image is loaded before the function
    // returns.
    const QString prefix = scratch + QStringLiteral("/page%1").arg(page);
    // First and last page are the same, and -singlefile keeps pdftoppm from adding a page number
    // to the name, so the file is exactly the prefix with .pgm.
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi),
                                     QStringLiteral("-f"), QString::number(page),
                                     QStringLiteral("-l"), QString::number(page),
                                     QStringLiteral("-gray"), QStringLiteral("-singlefile"),
                                     QString::fromStdString(pdf), prefix});
    // The result of the run is not looked at: if no picture was written, the image is null, and
    // callers test for that.
    return QImage(prefix + QStringLiteral(".pgm"));
}

// The box of the pixels of IMAGE that are not white.
QRect inkBox(const QImage& image)
{
    // Starts as a null rectangle, which gives way to the first pixel united with it. A blank page
    // thus returns an empty box rather than one stretched from the corner.
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The limit of 230 lets the light gray of smoothed edges count as ink, so the box can
            // reach about a dot beyond the drawn shape. Callers allow for it in their tolerances.
            if (qGray(image.pixel(x, y)) < 230)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// Counts pixels darker than middle gray. This is stricter than inkBox: the pale rim of a smoothed
// line is left out, so the count across a line comes close to its real width.
int darkPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    }
    return count;
}

// The program run without a display, in DIRECTORY.
struct Run {
    // Stays -1 when the program did not start, ran too long or crashed, so such a run never passes
    // for an exit code a test expects.
    int exitCode = -1;
    QString errors;
};

// Runs the built program and waits for it. Relative names in the arguments are resolved in the
// given directory, which is why tests can pass plain names such as ecsi.gph.
Run runProgram(const QString& directory, const QStringList& args)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without these variables Qt finds no display and no platform chosen from outside, so the
    // program has to manage by itself, even when the tests run in a desktop session.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), directory);
    // Points the program at a settings file in the test's directory, so the settings of the person
    // running the tests neither change the result nor get changed.
    env.insert(QStringLiteral("KESTROVA_INI"), directory + QStringLiteral("/kestrova.ini"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(directory);
    process.start(QStringLiteral(KESTROVA_BINARY), args);
    Run result;
    // A crash also counts as finished for waitForFinished, hence the second condition. After a
    // timeout the program is ended when the QProcess is destroyed.
    if (process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
    result.errors = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// Expected when the values run out in the middle of a case: with the names a and b, a last line
// holding only 3 lacks its second value.
const char* const kReadAgainMessage = "End of file reached before last case was complete.";

}  // namespace

void FilesTest::savingAnUnsavedModelAsksForANameAndAddsGph()
{
    FilesWindow w;
    w.doc().addConstruct();
    // Given without an extension on purpose: the checks below want model.gph on disk and no file
    // called model.
    w.choices[FileChoice::SaveGraph] = w.path("model");
    w.command(command::kSave);
    // Each file dialog asked for is recorded here in order, so the comparison shows both that one
    // was opened and that there was no second.
    QCOMPARE(w.asked, std::vector<FileChoice>{FileChoice::SaveGraph});
    QVERIFY(fs::exists(w.path("model.gph")));
    QVERIFY(!fs::exists(w.path("model")));
    QCOMPARE(w.window->windowTitle(), QString("Kestrova - model.gph "));
    QVERIFY(!w.doc().modified());

    // Saved again under its name, without asking.
    w.doc().addConstruct();
    w.command(command::kSave);
    // Still one: the second save found the name in the document and asked nothing.
    QCOMPARE(w.asked.size(), std::size_t{1});
    Document back;
    QCOMPARE(readGraphFile(back, w.path("model.gph")), kOk);
    QCOMPARE(back.constructCount(), 2);

    // A cancelled dialog saves nothing.
    w.choices.erase(FileChoice::SaveGraph);
    // Save As asks even though the model has a name by now. With no entry in choices the dialog
    // counts as cancelled, and a cancel must not bring up a message either.
    w.command(command::kSaveAs);
    QCOMPARE(w.asked.size(), std::size_t{2});
    QCOMPARE(w.boxes.size(), std::size_t{0});
}

void FilesTest::aFailedSaveKeepsThePreviousFile()
{
    FilesWindow w;
    w.doc().addConstruct();
    w.choices[FileChoice::SaveGraph] = w.path("model.gph");
    w.command(command::kSave);
    const std::string before = readBytes(w.path("model.gph"));
    // The file must be well above the limit of 2000 bytes set below; a smaller one could be saved
    // whole, and the test would prove nothing.
    QVERIFY(before.size() > 4000);

    // Writes beyond 2000 bytes fail (EFBIG), as on a full disk; root is no exception.
    w.doc().addConstruct();
    // Going over the file size limit raises SIGXFSZ, which ends the process by default. Once it is
    // ignored, the write itself fails and the program gets to handle the error.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays as it was, so the old value can be put
    // back without special rights.
    small.rlim_cur = 2000;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    w.command(command::kSave);
    // The limit holds for the whole process, so it is lifted before the first check of the
    // outcome: a failing QCOMPARE returns at once and would leave later tests unable to write
    // larger files.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    QCOMPARE(w.boxCount("Kestrova File Save Error"), 1);
    QCOMPARE(w.boxes.back().text,
             std::string("Save Failed - Try different file name or free some disk space."));
    // The old content has to survive byte for byte, which it could not if the save had cut the
    // existing file short before writing.
    QCOMPARE(readBytes(w.path("model.gph")), before);
    QVERIFY(w.doc().modified());
    // Nothing of the failed attempt is left beside it.
    for (const auto& entry : fs::directory_iterator(w.dir.path().toStdString())) {
        // The settings file belongs to the window; a leftover under another name, such as a
        // temporary file, fails the test and is named in its output.
        const std::string name = entry.path().filename().string();
        QVERIFY2(name == "model.gph" || name == "kestrova.ini", name.c_str());
    }
}

void FilesTest::openingAnUnreadableGraphLeavesAnEmptyModel_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    // Offset 4 is the digit in "PGN 1 ", so the header becomes "PGN 2 ".
    QTest::newRow("newer version") << 4 << QByteArray("2")
                                   << "Graph file created by a newer version of PLS software so "
                                      "could not be opened.";
    // The two bytes after the six of the header, low byte first: F4 01 is 0x01F4, or 500. The
    // length is passed explicitly, so the array does not depend on where a zero byte would end the
    // string.
    QTest::newRow("block length 500") << 6 << QByteArray("\xF4\x01", 2)
                                      << "Graph file is corrupt and could not be opened.";
}

void FilesTest::openingAnUnreadableGraphLeavesAnEmptyModel()
{
    QFETCH(int, offset);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    FilesWindow w;
    w.openExample();
    QVERIFY(w.doc().constructCount() > 0);
    std::string graph = readBytes(w.path("ecsi.gph"));
    // Makes sure the offsets of the table still point at the version digit and at the first bytes
    // after the header; if the format moved, this fails before the damage is done in the wrong
    // place.
    QCOMPARE(graph.substr(0, 6), std::string("PGN 1 "));
    // As many bytes are put in as are taken out, so the rest of the file keeps its position and
    // only the chosen field is wrong.
    graph.replace(static_cast<std::size_t>(offset), static_cast<std::size_t>(bytes.size()),
                  bytes.toStdString());
    std::ofstream(w.path("bad.gph"), std::ios::binary) << graph;

    w.open(w.path("bad.gph"));
    QCOMPARE(w.boxCount("Kestrova File Open Error"), 1);
    QCOMPARE(QString::fromStdString(w.boxes.back().text), message);
    QCOMPARE(w.boxes.back().icon, Icon::Error);
    // The example was open until now. The failed open has to clear it as well, so that no model
    // stays on screen under a name it did not come from.
    QCOMPARE(w.doc().constructCount(), 0);
    QCOMPARE(w.doc().graphPath.str(), std::string());
    QCOMPARE(w.window->windowTitle(), QString("Kestrova - (untitled)"));
    QVERIFY(!w.executeEnabled());
}

void FilesTest::linkingRawDataReadsItAndSetsTheExecuteCommands_data()
{
    QTest::addColumn<QString>("content");  // null: no such file
    QTest::addColumn<QString>("message");  // empty: read without a message
    QTest::newRow("complete") << "a b\n1 2\n3 4\n" << "";
    QTest::newRow("short last case") << "a b\n1 2\n3\n" << kReadAgainMessage;
    QTest::newRow("same name twice")
        << "a a\n1 2\n" << "There are at least 2 variables with the same name in the raw data file.";
    QTest::newRow("no names") << "1 2\n3 4\n" << "The raw data file contained no variable names.";
    // A null string, as opposed to an empty one, tells the test not to write the file at all.
    QTest::newRow("missing file") << QString() << "Could not open raw data file";
}

void FilesTest::linkingRawDataReadsItAndSetsTheExecuteCommands()
{
    QFETCH(QString, content);
    QFETCH(QString, message);
    FilesWindow w;
    w.openExample();
    QVERIFY(w.executeEnabled());
    const std::string raw = w.path("linked.raw");
    if (!content.isNull())
        std::ofstream(raw) << content.toStdString();

    LinkFilesDialog* dialog = w.linkAllFiles();
    QVERIFY(dialog != nullptr);
    QCOMPARE(dialog->windowTitle(), QString("Link All Files"));
    // The dialog starts from the links of the document, here the data file that belongs to the
    // example.
    QCOMPARE(dialog->field(LinkField::RawData)->text().toStdString(), w.path("mobi.raw"));
    dialog->field(LinkField::RawData)->setText(QString::fromStdString(raw));
    dialog->accept();

    // Checked before the two outcomes part: the new name stays linked even when the file could not
    // be read.
    QCOMPARE(w.doc().files.rawData.str(), raw);
    QVERIFY(w.helpLines.contains("Linking a Raw Data File..."));
    if (message.isEmpty()) {
        // The ECSI indicators are not in these data: only the model checks speak.
        QCOMPARE(w.boxes.size(), std::size_t{1});
        QCOMPARE(w.boxes[0].caption, std::string("Kestrova Model Check"));
        QVERIFY(w.window->layer().rawDataReady());
        QVERIFY(w.executeEnabled());
    } else {
        // Exactly one box: a failed read is reported once, and the model checks stay silent
        // because there are no data to check against.
        QCOMPARE(w.boxes.size(), std::size_t{1});
        QCOMPARE(w.boxes[0].caption, std::string("Kestrova Error"));
        QCOMPARE(QString::fromStdString(w.boxes[0].text), message);
        // The name is linked but the data are not ready, and this is what keeps the execute
        // commands from being enabled.
        QVERIFY(!w.window->layer().rawDataReady());
        QVERIFY(!w.executeEnabled());
    }
}

void FilesTest::linkingACsvFileReadsItAsImportDoes()
{
    FilesWindow w;
    w.openExample();
    QVERIFY(fileDialogSpec(FileChoice::RawData).filter.contains("*.csv"));
    const std::string csv = w.path("survey.csv");
    // Three names and three cases; the second case has an empty cell in the middle, which the
    // check of useNullValues below depends on.
    std::ofstream(csv) << "CUEX1,CUEX2,CUSA1\n1,2,3\n4,,6\n7,8,9\n";

    LinkFilesDialog* dialog = w.linkAllFiles();
    QVERIFY(dialog != nullptr);
    dialog->field(LinkField::RawData)->setText(QString::fromStdString(csv));
    dialog->accept();
    // Each column is a variable of its own; the data are linked as raw data beside them.
    QCOMPARE(w.doc().files.rawData.str(), csv + ".raw");
    QVERIFY(w.window->layer().rawDataReady());
    QCOMPARE(w.doc().rawShape().variables, 3);
    QCOMPARE(w.doc().rawShape().cases, 3);
    QCOMPARE(w.window->findChild<QLabel*>("dataLine")->text(),
             QString("survey.csv.raw: 3 cases, 3 variables"));
    QCOMPARE(w.doc().settings.useNullValues, 1);  // the empty cell is a missing value
    // The ECSI model's other indicators are not in these data: the checks say so.
    QCOMPARE(w.boxCount("Kestrova Model Check"), 1);
    // IMAG1 stands for the indicators the CSV file lacks; the text has to name both the indicator
    // and its construct.
    QVERIFY(w.boxes.back().text.find("\"IMAG1\" of \"Image\" is not in the linked raw data file") !=
            std::string::npos);

    // A run of this model stops before it starts, with the list.
    w.boxes.clear();
    w.command(command::kRunStandard);
    QCOMPARE(w.boxCount("Kestrova Model Check"), 1);
    QCOMPARE(w.boxes.back().icon, Icon::Error);
    // No processing dialog means that the run was refused before any of it began.
    QVERIFY(w.window->processingDialog() == nullptr);

    // A file that is not CSV leaves the link as it was and says where it went wrong.
    std::ofstream(w.path("bad.csv")) << "A,B\n1,x\n";
    // The boxes are emptied so that the count below covers only the message of this link. The x in
    // the second line of the file is not a number, which is why the text must contain bad.csv:2:.
    w.boxes.clear();
    dialog = w.linkAllFiles();
    dialog->field(LinkField::RawData)->setText(QString::fromStdString(w.path("bad.csv")));
    dialog->accept();
    // Still the data of the first CSV file, so a failed conversion leaves a usable link in place.
    QCOMPARE(w.doc().files.rawData.str(), csv + ".raw");
    QCOMPARE(w.boxCount("Kestrova Error"), 1);
    QVERIFY(w.boxes.back().text.find("bad.csv:2:") != std::string::npos);
}

void FilesTest::linkAllFilesTakesOnlyWhatChanged()
{
    FilesWindow w;
    w.openExample();
    // A value other than the default, so that the 0 found after OK shows that the links were taken
    // over.
    w.doc().settings.dimensionShown = 2;
    // Were the raw data read again, this would now end in a message.
    std::ofstream(w.path("mobi.raw")) << "a b\n1 2\n3\n";

    // Browse fills a field; Cancel takes back every name.
    LinkFilesDialog* dialog = w.linkAllFiles();
    QVERIFY(dialog != nullptr);
    w.choices[FileChoice::RawData] = w.path("other.raw");
    dialog->browseButton(LinkField::RawData)->click();
    QCOMPARE(w.asked.back(), FileChoice::RawData);
    QCOMPARE(dialog->field(LinkField::RawData)->text().toStdString(), w.path("other.raw"));
    dialog->field(LinkField::Deck)->setText("changed.pls");
    // A copy, not a reference: it has to keep the names from before the dialog closes. Browsed and
    // typed names live only in the fields until OK.
    const LinkedFiles before = w.doc().files;
    dialog->reject();
    QCOMPARE(w.doc().files, before);
    // The closed dialog is deleted later by the event loop. Waiting for that matters, because
    // linkAllFiles looks the dialog up by type and could otherwise return the old one.
    QTRY_VERIFY(w.window->findChild<LinkFilesDialog*>() == nullptr);

    // The raw data name typed again is not read again; the other fields take effect.
    w.helpLines.clear();
    // The help lines were cleared just before, so a line about linking raw data could only come
    // from this second dialog.
    dialog = w.linkAllFiles();
    QVERIFY(dialog != nullptr);
    dialog->field(LinkField::RawData)->setText(QString::fromStdString(w.path("mobi.raw")));
    fs::create_directory(w.path("decks"));
    dialog->field(LinkField::Deck)->setText(QString::fromStdString(w.path("decks/run1.pls")));
    // A name that is still a file pattern is not taken as a file: the results link ends up empty.
    dialog->field(LinkField::Results)->setText("*.lst");
    dialog->field(LinkField::Log)->setText(QString::fromStdString(w.path("run.log")));
    dialog->accept();

    QCOMPARE(w.boxes.size(), std::size_t{0});
    QVERIFY(!w.helpLines.contains("Linking a Raw Data File..."));
    QVERIFY(w.executeEnabled());
    QCOMPARE(w.doc().files.deck.str(), w.path("decks/run1.pls"));
    QCOMPARE(w.doc().files.results.str(), std::string());
    QCOMPARE(w.doc().settings.dimensionShown, 0);
    QCOMPARE(w.window->windowTitle(), QString("*Kestrova - ecsi.gph "));  // new links unsaved
    QVERIFY(fs::exists(w.path("run.log")));  // opened for appending, nothing written
    QCOMPARE(fs::file_size(w.path("run.log")), std::uintmax_t{0});
    QCOMPARE(w.window->commands().directoryFor(FileChoice::Deck), w.path("decks"));
    // The directory of the deck is remembered for both kinds of deck, so choosing one also moves
    // the dialog of the other.
    QCOMPARE(w.window->commands().directoryFor(FileChoice::JackknifeDeck), w.path("decks"));
}

void FilesTest::editorDialogTakesATypedName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("stored");  // null: no EDITOR key
    // The columns are the text left in the field, whether OK is pressed, and the EDITOR value
    // expected in the settings afterwards.
    QTest::newRow("typed name") << "/usr/bin/mousepad" << true << "/usr/bin/mousepad";
    QTest::newRow("blanks around") << "  nano  " << true << "nano";
    QTest::newRow("browsed name kept") << "/opt/browsed" << true << "/opt/browsed";
    // A pattern or an empty field confirmed with OK removes the key, while the cancelled row has
    // to keep the old editor.
    QTest::newRow("unresolved pattern") << "*.exe" << true << QString();
    QTest::newRow("empty") << "" << true << QString();
    QTest::newRow("cancelled") << "/usr/bin/other" << false << "old-editor";
}

void FilesTest::editorDialogTakesATypedName()
{
    QFETCH(QString, typed);
    QFETCH(bool, ok);
    QFETCH(QString, stored);
    FilesWindow w("EDITOR=old-editor\n");
    w.command(window_command::kChooseEditor);
    auto* dialog = w.window->findChild<EditorDialog*>();
    QVERIFY(dialog != nullptr);
    QCOMPARE(dialog->windowTitle(), QString("Choose a Text Editor"));
    QCOMPARE(dialog->field()->text(), QString("old-editor"));
    // Every row browses first. The typed text then replaces the browsed name, and the row that
    // types the same name again shows that a browsed name is stored like a typed one.
    w.choices[FileChoice::Editor] = "/opt/browsed";
    dialog->browseButton()->click();
    QCOMPARE(w.asked.back(), FileChoice::Editor);
    QCOMPARE(dialog->field()->text(), QString("/opt/browsed"));
    dialog->field()->setText(typed);
    if (ok)
        dialog->accept();
    else
        dialog->reject();
    const std::optional<std::string> value = w.ini->value("KESTROVA", "EDITOR");
    // The presence of the key is compared first: a null QString stands for no key, which differs
    // from a key with an empty value.
    QCOMPARE(value.has_value(), !stored.isNull());
    if (value)
        QCOMPARE(QString::fromStdString(*value), stored);
}

void FilesTest::nonAsciiLabelsAreUtf8Everywhere()
{
    FilesWindow w;
    Document& doc = w.doc();
    Construct& c = *doc.addConstruct();
    c.x = 300;
    c.y = 300;
    // The hex escape ends at the t because that is no hex digit. A letter from a to f in its place
    // would be read as part of the escape.
    const std::string utf8 = "Qualit\xC3\xA4t";  // "Qualität"
    const QString shown = QStringLiteral("Qualit\u00E4t");

    // The label dialog stores what was typed as UTF-8 ...
    LabelConstructDialog dialog(doc, 0, w.window.get());
    dialog.open();
    auto* field = dialog.findChild<QPlainTextEdit*>("label");
    QVERIFY(field != nullptr);
    field->setPlainText(shown);
    dialog.accept();
    QCOMPARE(doc.constructAt(0)->label.str(), utf8);

    // ... the canvas draws it as it was typed ...
    QCOMPARE(displayText(doc.constructAt(0)->label.str()), shown);

    // ... the clipboard carries it both ways ...
    doc.select(SelectionEntry::forConstruct(*doc.constructAt(0)));
    w.command(window_command::kCopy);
    QVERIFY(QGuiApplication::clipboard()->text().contains(shown));
    // Copy and paste in the same window: the label leaves as clipboard text and has to come back
    // as the same UTF-8 bytes.
    w.command(window_command::kPaste);
    QCOMPARE(doc.constructCount(), 2);
    QCOMPARE(doc.constructAt(1)->label.str(), utf8);

    // ... and so do the graph file and the model text.
    w.choices[FileChoice::SaveGraph] = w.path("qualit\xC3\xA4t.gph");
    // The file name carries the umlaut too, so the path given to the system and the window title
    // are tested along with the label.
    w.command(command::kSaveAs);
    QVERIFY(fs::exists(w.path("qualit\xC3\xA4t.gph")));
    QCOMPARE(w.window->windowTitle(), QStringLiteral("Kestrova - qualit\u00E4t.gph "));
    w.open(w.path("qualit\xC3\xA4t.gph"));
    QCOMPARE(w.doc().constructAt(0)->label.str(), utf8);
    ModelSpec model;
    model.blocks.push_back({utf8, false, {"X1"}, {}, {{}}});
    // Written and parsed straight away without a file, so a difference can only come from the
    // model text itself.
    const ParsedModel parsed = parseModelText(writeModelText(model));
    QVERIFY(parsed.errors.empty());
    QCOMPARE(parsed.model.blocks.size(), std::size_t{1});
    QCOMPARE(parsed.model.blocks[0].label, utf8);
}

void FilesTest::copyThenPasteAddsLinkedCopiesSelected()
{
    FilesWindow w;
    Document& doc = w.doc();
    Construct& a = *doc.addConstruct();
    Construct& b = *doc.addConstruct();
    a.x = 100;
    a.y = 200;
    b.x = 400;
    b.y = 200;
    doc.addLink(a, b);
    // At x 900 it lies outside the area from 0 to 600 selected next, so it must show up neither in
    // the copy nor in the picture.
    doc.addConstruct()->x = 900;  // not selected
    QCOMPARE(doc.selectArea(0, 0, 600, 600), kOk);
    QCOMPARE(doc.selection().size(), std::size_t{3});  // both constructs and their link
    // With an empty clipboard Paste has to be disabled; text left by an earlier test could enable
    // it. The queue is run afterwards so that the action has caught up.
    QGuiApplication::clipboard()->clear();
    w.window->runQueue();
    QVERIFY(!w.window->action(window_command::kPaste)->isEnabled());

    w.command(window_command::kCopy);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data != nullptr);
    QVERIFY(data->text().startsWith("CONSTRUCT "));
    // The link is written with the positions of its two ends, 0 and 1.
    QVERIFY(data->text().contains("CST_CST 0 1\t1"));
    const QImage picture = qvariant_cast<QImage>(data->imageData());
    QVERIFY(!picture.isNull());
    QVERIFY(darkPixels(picture) > 0);

    w.command(window_command::kPaste);
    // Three constructs were there and two are pasted, so the copies get the positions 3 and 4.
    QCOMPARE(doc.constructCount(), 5);
    const Construct& pastedA = *doc.constructAt(3);
    const Construct& pastedB = *doc.constructAt(4);
    QCOMPARE(pastedA.label.str(), a.label.str());
    QCOMPARE(pastedA.x, 100);
    QCOMPARE(pastedB.x, 400);
    QCOMPARE(pastedA.links.count(), std::size_t{1});
    // The target has to be renumbered from 1 to 4. If it kept the copied number, the pasted link
    // would lead to the original construct.
    QCOMPARE(pastedA.links.elementAt(0)->target, 4);
    QCOMPARE(pastedB.links.count(), std::size_t{0});
    QCOMPARE(doc.selection().size(), std::size_t{3});  // with the new link
    QVERIFY(doc.selection().containsConstruct(pastedA));
    QVERIFY(doc.selection().containsConstruct(pastedB));

    // One undo step takes the paste back.
    QVERIFY(doc.undo());
    QCOMPARE(doc.constructCount(), 3);

    // The picture holds only what is selected: one construct takes less room than two.
    doc.selection().clear();
    doc.select(SelectionEntry::forConstruct(*doc.constructAt(0)));
    w.command(window_command::kCopy);
    const QImage one = qvariant_cast<QImage>(QGuiApplication::clipboard()->mimeData()->imageData());
    QVERIFY(!one.isNull());
    // A picture of the whole diagram would be equally wide both times; a narrower one shows that
    // the area follows the selection.
    QVERIFY(one.width() < picture.width());
}

void FilesTest::cutRemovesTheSelectionAndPasteBringsItBack()
{
    FilesWindow w;
    Document& doc = w.doc();
    doc.addConstruct()->label = "kept";
    TextItem& text = *doc.addTextItem();
    text.text = "two\r\nlines";
    // The unselected construct is there to show that the cut takes the selection and nothing else.
    doc.select(SelectionEntry::forTextItem(text));
    w.command(window_command::kCut);
    QCOMPARE(doc.textCount(), 0);
    QCOMPARE(doc.constructCount(), 1);
    QVERIFY(QGuiApplication::clipboard()->text().startsWith("TEXT "));

    w.command(window_command::kPaste);
    QCOMPARE(doc.textCount(), 1);
    // Fetched from the list again, since the reference taken before the cut belongs to the removed
    // item. The line break has to come back as the same two characters.
    QCOMPARE(doc.textItems().elementAt(0)->text.str(), std::string("two\r\nlines"));
    QCOMPARE(doc.selection().size(), std::size_t{1});
}

void FilesTest::printTilingCountsPages_data()
{
    QTest::addColumn<QRect>("extent");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    // A4 paper: 6.77 by 9.69 inches inside the margins.
    QTest::newRow("twice the width") << QRect(175, 275, 1340, 51) << 1.0 << 2 << 1;
    QTest::newRow("just one page") << QRect(0, 0, 676, 969) << 1.0 << 1 << 1;
    // 677 is just over 676.77 and 970 just over 969.29, so each direction needs a second page. The
    // row before stays just below both.
    QTest::newRow("one unit more") << QRect(0, 0, 677, 970) << 1.0 << 2 << 2;
    // At zoom 2 a page holds only 338 units across, and 600 / 338 is 1.77, rounded up to two
    // columns. At zoom 0.5 it holds 1353 by 1938, enough for the next row.
    QTest::newRow("zoom 2 halves a page") << QRect(0, 0, 600, 100) << 2.0 << 2 << 1;
    QTest::newRow("zoom 0.5 doubles it") << QRect(0, 0, 1300, 1900) << 0.5 << 1 << 1;
    // 2000 / 969.29 is 2.06: a small rest still takes a whole third page.
    QTest::newRow("tall") << QRect(0, 0, 100, 2000) << 1.0 << 1 << 3;
    QTest::newRow("empty") << QRect() << 1.0 << 0 << 0;
}

void FilesTest::printTilingCountsPages()
{
    QFETCH(QRect, extent);
    QFETCH(double, zoom);
    QFETCH(int, columns);
    QFETCH(int, rows);
    // Paper sizes are in inches, hence the millimetres of A4 divided by 25.4.
    const QSizeF a4(210 / 25.4, 297 / 25.4);
    const PrintTiling tiling = printTiling(extent, a4, zoom);
    QCOMPARE(tiling.columns, columns);
    QCOMPARE(tiling.rows, rows);
    if (columns > 0) {
        // Neighbouring pages start exactly one printable width apart: the paper less 0.75 inch on
        // either side, at 100 units an inch and divided by the zoom. A larger step would lose a
        // strip of the diagram, a smaller one would print it twice.
        QCOMPARE(tiling.origin(1, 0).x() - tiling.origin(0, 0).x(),
                 (210 / 25.4 - 1.5) * 100 / zoom);
        QCOMPARE(tiling.origin(0, 1).y() - tiling.origin(0, 0).y(),
                 (297 / 25.4 - 2.0) * 100 / zoom);
    }
}

void FilesTest::onePageZoomFitsTheDiagramInsideTheMargins_data()
{
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<QRect>("extent");
    QTest::addColumn<double>("zoom");
    // A4 inside the margins: 676.77 by 969.29 units upright, 1019.29 by 626.77 turned.
    QTest::newRow("too wide upright") << false << QRect(50, 50, 1000, 500) << 676.77 / 1000;
    QTest::newRow("too wide turned") << true << QRect(0, 0, 2000, 500) << 1019.29 / 2000;
    // Here the height is the tighter one. The margins do not turn with the paper: top and bottom
    // still take an inch each, which leaves 626.77 of the short side.
    QTest::newRow("too tall turned") << true << QRect(0, 0, 500, 1254) << 626.77 / 1254;
    // It would fit more than six times over, but a diagram is not enlarged beyond its normal size.
    QTest::newRow("small: normal size") << false << QRect(0, 0, 100, 100) << 1.0;
    QTest::newRow("empty") << false << QRect() << 0.0;
}

void FilesTest::onePageZoomFitsTheDiagramInsideTheMargins()
{
    QFETCH(bool, landscape);
    QFETCH(QRect, extent);
    QFETCH(double, zoom);
    const QSizeF a4 = landscape ? QSizeF(297 / 25.4, 210 / 25.4) : QSizeF(210 / 25.4, 297 / 25.4);
    const double fitted = onePageZoom(extent, a4);
    QVERIFY2(std::abs(fitted - zoom) < 1e-4, qPrintable(QString::number(fitted)));  // 2 decimals of the units
    if (zoom > 0) {
        // The fitted zoom goes back into the tiling. It must give a single page even for an extent
        // that fills the width or height completely, where a zoom rounded up would spill onto a
        // second one.
        const PrintTiling tiling = printTiling(extent, a4, fitted);
        QCOMPARE(tiling.pages(), 1);
    }
}

void FilesTest::aDiagramTwiceThePageWidthPrintsOnTwoPagesWithEqualMargins()
{
    FilesWindow w;
    Document& doc = w.doc();
    // 1340 units from the left edge of the first circle to the right edge of the second,
    // a little less than twice the 676.8 units of an A4 page inside its margins.
    Construct& a = bareConstruct(doc, 200, 300);
    // The first circle starts one radius left of 200 and the second ends one radius right of its
    // centre. Taking two radii off the distance makes it 1340 from edge to edge.
    Construct& b = bareConstruct(doc, 200 + 1340 - 2 * geometry::kConstructRadius, 300);
    doc.addLink(a, b);
    const std::string pdf = w.path("two.pdf");
    // Stands in for the print dialog and stays installed for later prints of this window, until
    // another answer replaces it.
    w.window->host().answerPrintDialog = [&](QPrinter& printer, bool&) { return printToPdf(printer, pdf); };
    w.command(window_command::kPrint);
    QCOMPARE(w.boxes.size(), std::size_t{0});
    QVERIFY(w.helpLines.contains("Printing File..."));
    QCOMPARE(pdfPages(pdf), 2);

    // At 50 dots per inch: margins of 37.5 dots left and right, 50 at the top.
    constexpr int dpi = 50;
    const double left = 0.75 * dpi;
    // 8.27 inches at 50 dots are 413.4 dots; less the margin of 37.5, the printable area ends at
    // 375.9.
    const double right = 210 / 25.4 * dpi - left;
    QRect ink[2];
    for (int page = 0; page < 2; ++page) {
        const QImage image = pdfPage(pdf, page + 1, dpi, w.dir.path());
        QVERIFY(!image.isNull());
        ink[page] = inkBox(image);
        QVERIFY(!ink[page].isEmpty());
        // Holds on the second page as well, because the link comes in from the first page right at
        // the left margin.
        QVERIFY2(std::abs(ink[page].left() - left) <= 2, qPrintable(QString::number(ink[page].left())));
        QVERIFY2(std::abs(ink[page].top() - dpi) <= 2, qPrintable(QString::number(ink[page].top())));
        // Up to a dot of smoothing at the edge of the printable area.
        QVERIFY2(ink[page].right() + 1 <= right + 1.5, qPrintable(QString::number(ink[page].right())));
    }
    // The link runs on to the first page's right margin; the two pages hold the whole width.
    QVERIFY(std::abs(ink[0].right() + 1 - right) <= 2);
    // The widths of both pages together must give 1340 units at half a dot each, or 670 dots. A
    // gap or an overlap at the page break would change the sum.
    const int drawn = ink[0].width() + ink[1].width();
    QVERIFY2(std::abs(drawn - 1340 * dpi / 100) <= 3, qPrintable(QString::number(drawn)));

    // Lines are 1/100 inch wide on paper, not hairlines: 3 dots at 300 dots per inch.
    const QImage fine = pdfPage(pdf, 2, 300, w.dir.path());
    // 225 dots of margin plus 30 more, which is 0.1 inch or 10 units into the second page and
    // still far from the circle.
    const int x = static_cast<int>(0.75 * 300) + 30;  // only the link passes here
    int dark = 0;
    for (int y = 0; y < fine.height(); ++y)
        dark += qGray(fine.pixel(x, y)) < 128 ? 1 : 0;
    // 0.01 inch at 300 dots per inch gives 3 dots, and one more or less is allowed for smoothing.
    // Since the link is level, the dark pixels of one column measure its thickness.
    QVERIFY2(dark >= 2 && dark <= 4, qPrintable(QString::number(dark)));

    // "Fit to one page" in the print dialog: the same diagram on one page, turned.
    const std::string one = w.path("one.pdf");
    // Starts as true, so the later check fails both when the option was already on and when the
    // dialog was never asked.
    bool offered = true;
    w.window->host().answerPrintDialog = [&](QPrinter& printer, bool& onePage) {
        offered = onePage;
        onePage = true;
        return printToPdf(printer, one);
    };
    w.command(window_command::kPrint);
    QVERIFY(!offered);  // tiling unless chosen
    QCOMPARE(pdfPages(one), 1);
    // The size of A4 in points with the long side first. The answer above sets only A4, so the
    // turn to landscape comes from the printing code, for a diagram much wider than tall.
    QVERIFY(run("pdfinfo", {QString::fromStdString(one)}).contains("842 x 595"));
}

void FilesTest::cancelStopsPrintingAfterThePage()
{
    FilesWindow w;
    Document& doc = w.doc();
    bareConstruct(doc, 100, 100);
    // The centres are 2031 units apart, just over three page widths of 676.77, so the diagram
    // needs a fourth page.
    bareConstruct(doc, 100 + 3 * 677, 100);  // four pages wide
    const std::string pdf = w.path("cancelled.pdf");
    w.window->host().answerPrintDialog = [&](QPrinter& printer, bool&) { return printToPdf(printer, pdf); };
    bool shown = false;
    // Set up before the command, because printing does not return until it is over. The timer
    // fires while events are handled during the print, the only time at which the printing dialog
    // can be found.
    QTimer::singleShot(0, w.window.get(), [&] {
        auto* dialog = w.window->findChild<PrintingDialog*>();
        // Only noted here and checked after the command: a QVERIFY inside the lambda would leave
        // just the lambda, not the test.
        shown = dialog != nullptr && dialog->isVisible() &&
                dialog->windowTitle() == "Print Kestrova";
        if (dialog != nullptr)
            dialog->reject();
    });
    w.command(window_command::kPrint);
    QVERIFY(shown);
    // One page of four: the page in hand when Cancel was pressed is completed and the others are
    // not begun. The PDF is still readable, and no message appears.
    QCOMPARE(pdfPages(pdf), 1);
    QCOMPARE(w.boxes.size(), std::size_t{0});
}

void FilesTest::ecsiExportsAsPngAndSvg()
{
    FilesWindow w;
    w.openExample();
    const std::string label = w.doc().constructAt(0)->label.str();
    w.choices[FileChoice::ExportDiagram] = w.path("ecsi.png");
    w.command(window_command::kExportDiagram);
    w.choices[FileChoice::ExportDiagram] = w.path("ecsi.svg");
    w.command(window_command::kExportDiagram);
    QCOMPARE(w.boxes.size(), std::size_t{0});

    const QImage png(QString::fromStdString(w.path("ecsi.png")));
    QVERIFY(!png.isNull());
    QVERIFY(png.width() > 1000 && png.height() > 600);
    // The corner has to be opaque white, not transparent or black as an unfilled image might be.
    QCOMPARE(png.pixel(0, 0), qRgb(255, 255, 255));
    QVERIFY(darkPixels(png) > 2000);
    QSvgRenderer svg(QString::fromStdString(w.path("ecsi.svg")));
    QVERIFY(svg.isValid());
    // Both pictures show the same part of the diagram, the PNG at 200 dots per inch.
    QVERIFY(std::abs(svg.viewBox().width() * 2 - png.width()) <= 1);
    QVERIFY(std::abs(svg.viewBox().height() * 2 - png.height()) <= 1);
    // The label is found in the file as text, so it was not drawn as outlines.
    QVERIFY(QString::fromStdString(readBytes(w.path("ecsi.svg")))
                .contains(QString::fromStdString(label)));

    // A name without an extension becomes a PNG; other extensions are refused.
    w.choices[FileChoice::ExportDiagram] = w.path("plain");
    w.command(window_command::kExportDiagram);
    QVERIFY(!QImage(QString::fromStdString(w.path("plain.png"))).isNull());
    w.choices[FileChoice::ExportDiagram] = w.path("ecsi.bmp");
    w.command(window_command::kExportDiagram);
    // The refusal is reported once, and no file of that name is left behind.
    QCOMPARE(w.boxCount("Kestrova Export Error"), 1);
    QVERIFY(!fs::exists(w.path("ecsi.bmp")));
}

void FilesTest::importModelMakesTheModelAndLinksItsData()
{
    FilesWindow w;
    for (const char* name : {"ecsi-model.txt", "mobi.csv"})
        fs::copy_file(kEcsiExample / name, w.path(name));
    // Cancelling the first file dialog leaves the document alone.
    w.command(window_command::kImportModel);
    QCOMPARE(w.doc().constructCount(), 0);
    // Only the dialog for the model text was asked: after its cancel, the one for the data does
    // not follow.
    QCOMPARE(w.asked, std::vector<FileChoice>{FileChoice::ModelText});

    w.choices[FileChoice::ModelText] = w.path("ecsi-model.txt");
    w.choices[FileChoice::ModelData] = w.path("mobi.csv");
    w.command(window_command::kImportModel);
    QCOMPARE(w.boxes.size(), std::size_t{0});
    QCOMPARE(w.doc().constructCount(), 7);
    // The raw data file takes its name from the model text, not from mobi.csv.
    QCOMPARE(w.doc().files.rawData.str(), w.path("ecsi-model.raw"));
    QVERIFY(w.window->layer().rawDataReady());
    QVERIFY(w.executeEnabled());
}

void FilesTest::commandLinePrintsAndExportsWithoutADisplay()
{
    QTemporaryDir dir;
    for (const char* name : {"ecsi.gph", "mobi.raw"})
        fs::copy_file(kEcsiExample / name, fs::path(dir.path().toStdString()) / name);
    // Read in this process for comparison: its extent and labels tell what the printed page has to
    // show.
    Document ecsi;
    QCOMPARE(readGraphFile(ecsi, (kEcsiExample / "ecsi.gph").string()), kOk);

    const Run print = runProgram(dir.path(), {"--print-to", "ecsi.pdf", "ecsi.gph"});
    QCOMPARE(print.exitCode, 0);
    const std::string pdf = dir.filePath("ecsi.pdf").toStdString();
    // The whole diagram on one A4 page, turned to landscape when it is wider than tall.
    QCOMPARE(pdfPages(pdf), 1);
    const QString info = run("pdfinfo", {QString::fromStdString(pdf)});
    QVERIFY(info.contains("(A4)"));
    const QRect extent = diagramExtent(ecsi, paperStyle(DiagramStyle{}));
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)")).match(info);
    QVERIFY2(size.hasMatch(), qPrintable(info));
    // Compares two yes-or-no answers, wider than tall for the page and for the diagram, so the
    // check holds whichever way the example is laid out.
    QCOMPARE(size.captured(1).toDouble() > size.captured(2).toDouble(),
             extent.width() > extent.height());
    // Text stays text: the labels can be found in the PDF.
    const QString text = run("pdftotext", {QString::fromStdString(pdf), "-"});
    for (const Construct& c : ecsi.constructs())
        QVERIFY2(text.contains(QString::fromStdString(c.label.str())), c.label.str().c_str());

    const Run svg = runProgram(dir.path(), {"--export-diagram", "ecsi.svg", "ecsi.gph"});
    QCOMPARE(svg.exitCode, 0);
    QVERIFY(QSvgRenderer(dir.filePath("ecsi.svg")).isValid());
    // The graph is named by the -g option this time, with the name attached, instead of as the
    // last argument.
    const Run png = runProgram(dir.path(), {"-gecsi.gph", "--export-diagram", "ecsi.png"});
    QCOMPARE(png.exitCode, 0);
    QVERIFY(!QImage(dir.filePath("ecsi.png")).isNull());
}

void FilesTest::commandLineOutputsRefuseBadNames_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");
    // The output names the input graph itself. It has to be refused before anything is written, or
    // the user's model would be lost.
    QTest::newRow("graph as picture")
        << QStringList{"--export-diagram", "ecsi.gph", "ecsi.gph"} << 1 << "ecsi.gph";
    QTest::newRow("raw data as pdf")
        << QStringList{"--print-to", "mobi.raw", "ecsi.gph"} << 1 << "mobi.raw";
    QTest::newRow("other picture kind")
        << QStringList{"--export-diagram", "out.bmp", "ecsi.gph"} << 1 << "PNG";
    // Exit code 2 is for a command line that is incomplete; the other rows, where a file is
    // refused or cannot be read, end with 1.
    QTest::newRow("no graph") << QStringList{"--print-to", "out.pdf"} << 2 << "need a graph file";
    QTest::newRow("missing graph") << QStringList{"--print-to", "out.pdf", "missing.gph"} << 1
                                   << "could not be read";
}

void FilesTest::commandLineOutputsRefuseBadNames()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    QTemporaryDir dir;
    for (const char* name : {"ecsi.gph", "mobi.raw"})
        fs::copy_file(kEcsiExample / name, fs::path(dir.path().toStdString()) / name);
    const Run result = runProgram(dir.path(), args);
    QCOMPARE(result.exitCode, exitCode);
    QVERIFY2(result.errors.contains(said), qPrintable(result.errors));
    // The inputs are compared with the originals after each row, so a refusal that comes too late,
    // after the file was already overwritten, is caught.
    for (const char* name : {"ecsi.gph", "mobi.raw"})
        QCOMPARE(readBytes(dir.filePath(name).toStdString()), readBytes((kEcsiExample / name).string()));
    // A refused output must not leave an empty or half-written file either. Rows that do not use
    // these names pass this trivially.
    for (const char* name : {"out.pdf", "out.bmp"})
        QVERIFY(!QFile::exists(dir.filePath(name)));
}

void FilesTest::copyAndPasteBetweenTwoRunningPrograms()
{
    if (QStandardPaths::findExecutable("xvfb-run").isEmpty())
        QSKIP("needs xvfb-run (scripts/deps --tests installs it)");
    QTemporaryDir dir;
    for (const char* name : {"ecsi.gph", "mobi.raw"})
        fs::copy_file(kEcsiExample / name, fs::path(dir.path().toStdString()) / name);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Makes the started copy of this test program play the exchange part of clipboardRole, which
    // in turn starts a second copy.
    env.insert("KESTROVA_CLIPBOARD_ROLE", "exchange");
    env.insert("KESTROVA_CLIPBOARD_GRAPH", dir.filePath("ecsi.gph"));
    env.insert("KESTROVA_CLIPBOARD_OUT", dir.filePath("pasted.gph"));
    env.insert("QT_QPA_PLATFORM", "xcb");
    QProcess process;
    process.setProcessEnvironment(env);
    // The option -a lets xvfb-run take a free display number, so the test does not collide with
    // another server. Both programs inherit that display and with it one clipboard.
    process.start("xvfb-run", {"-a", QCoreApplication::applicationFilePath()});
    // Longer than the waits inside the roles, 30 seconds for the copy and 20 for the paste, so a
    // stuck exchange ends with its own exit status first.
    QVERIFY(process.waitForFinished(90000));
    QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());

    Document ecsi;
    Document pasted;
    QCOMPARE(readGraphFile(ecsi, (kEcsiExample / "ecsi.gph").string()), kOk);
    QCOMPARE(readGraphFile(pasted, dir.filePath("pasted.gph").toStdString()), kOk);
    // The pasted file started from an empty document, so its counts must equal those of the whole
    // example, and the labels must come in the same order.
    QCOMPARE(pasted.constructCount(), ecsi.constructCount());
    QCOMPARE(pasted.totalLinks(), ecsi.totalLinks());
    QCOMPARE(pasted.totalAttachedIndicators(), ecsi.totalAttachedIndicators());
    for (int i = 0; i < ecsi.constructCount(); ++i)
        QCOMPARE(pasted.constructAt(i)->label.str(), ecsi.constructAt(i)->label.str());
}

namespace {

// A window of its own, its boxes answered with their default button.
struct RoleWindow {
    QTemporaryDir dir;
    // The order of these members matters: the settings file needs the directory and the window
    // needs the settings. They are destroyed in reverse, so the directory goes last.
    IniFile ini{(fs::path(dir.path().toStdString()) / "kestrova.ini")};
    MainWindow window{ini};

    RoleWindow()
    {
        // Nobody is there to press a button in these processes; an open box would hold the
        // exchange up until its deadline.
        window.host().answerBox = [](const BoxRequest& box) { return defaultAnswer(box.buttons); };
        window.start({});
        window.runQueue();
    }

    void trigger(int number)
    {
        // The queue is run first because trigger does nothing on a disabled action, and Copy and
        // Paste are enabled only once the window has taken in the last change.
        window.runQueue();
        window.action(number)->trigger();
    }
};

int copyRole(const std::string& graph)
{
    RoleWindow w;
    Command open{command::kOpenGraph, CommandOrigin::Batch, {}};
    open.arguments.graphFile = graph;
    // Success is 1 here, unlike the save in pasteRole, which is compared with kOk. The 1 returned
    // on failure is an exit status.
    if (w.window.commands().openGraph(open) != 1)
        return 1;
    // Covers the whole drawing area, so constructs, links and indicators are all copied.
    w.window.document()->selectArea(0, 0, geometry::kMaxScroll, geometry::kMaxScroll);
    w.trigger(window_command::kCopy);
    std::printf("copied\n");
    // Standard output is a pipe here and therefore buffered; without the flush the word would not
    // reach the waiting parent, since this process does not end by itself.
    std::fflush(stdout);
    return QApplication::exec();  // owns the clipboard until it is ended
}

int pasteRole(const std::string& out)
{
    RoleWindow w;
    QDeadlineTimer deadline(20000);
    // Polls until the other program's constructs arrive. qWait keeps the event loop running, which
    // the clipboard needs to get its data. After 20 seconds the paste is tried anyway, and an
    // empty document then gives status 1.
    while (!QGuiApplication::clipboard()->text().startsWith("CONSTRUCT ") && !deadline.hasExpired())
        QTest::qWait(50);
    w.trigger(window_command::kPaste);
    Command save{command::kSaveAs, CommandOrigin::Batch, {}};
    save.arguments.saveAsName = out;
    // The count is checked before saving, so a paste that brought nothing is a failure and leaves
    // no file.
    return w.window.document()->constructCount() > 0 && w.window.commands().saveAs(save) == kOk
               ? 0
               : 1;
}

}  // namespace

// Plays one side of the exchange and returns its exit status, 0 for success. Any role other than
// copy or paste is treated as the exchange.
int clipboardRole(const std::string& role)
{
    const std::string graph = qEnvironmentVariable("KESTROVA_CLIPBOARD_GRAPH").toStdString();
    const std::string out = qEnvironmentVariable("KESTROVA_CLIPBOARD_OUT").toStdString();
    if (role == "copy")
        return copyRole(graph);
    if (role == "paste")
        return pasteRole(out);
    // Exchange: another program copies, this one pastes.
    QProcess copier;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Replaces the inherited role. With the old value the child would start an exchange of its
    // own, and so on without end. The graph's name is passed along unchanged.
    env.insert("KESTROVA_CLIPBOARD_ROLE", "copy");
    copier.setProcessEnvironment(env);
    // Errors of the copier appear among those of this process, where the test can show them, while
    // its standard output stays readable for the word awaited below.
    copier.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    copier.start(QCoreApplication::applicationFilePath(), {});
    QDeadlineTimer deadline(30000);
    // Ends when the word arrives, when 30 seconds are over or when the copier has stopped, so a
    // copier that fails at once does not cost the full wait.
    while (!copier.readAllStandardOutput().contains("copied") && !deadline.hasExpired() &&
           copier.state() != QProcess::NotRunning)
        copier.waitForReadyRead(100);
    // Pasting makes sense only while the copier runs: it owns the clipboard, and its content goes
    // when the process ends.
    const int status = copier.state() == QProcess::Running ? pasteRole(out) : 1;
    // Only after the paste is done. The copier sits in its event loop and would not end otherwise;
    // waiting for it then makes sure that no process is left behind.
    copier.kill();
    copier.waitForFinished();
    return status;
}

}  // namespace kestrova::gui
