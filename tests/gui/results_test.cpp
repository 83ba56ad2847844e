/*
 * Runs the ECSI example through the main window's commands and checks what the results window then
 * holds. A test opens the example, mostly through runEcsi, finds a table by name with tableNamed
 * and reads its numbers with valueAt, which goes past the rounded display text to the full value.
 * The expected values mostly come from the CSV files the same window exports, so these tests prove
 * that the two agree, not that the estimates are right. Row numbers taken from an export hold only
 * until a table is sorted.
 */
#include "results_test.h"

#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QUrl>

#include <cmath>
#include <fstream>
#include <sstream>

#include "gui/diagram_export.h"
#include "gui/results_window.h"
#include "model/document.h"
#include "pipeline/pipeline.h"
#include "test_window.h"

namespace kestrova::gui {

namespace {

namespace fs = std::filesystem;

using CsvRows = std::vector<std::vector<std::string>>;

// The rows of a CSV file of the export (fields quoted where they hold a comma or a quote).
CsvRows readResultsCsv(const fs::path& path)
{
    // A file that cannot be opened reads as empty text and gives no rows, so callers have to check
    // for an empty result.
    std::ifstream in(path, std::ios::binary);
    std::stringstream whole;
    whole << in.rdbuf();
    const std::string text = whole.str();
    CsvRows rows;
    std::vector<std::string> row;
    std::string field;
    // While this is set, commas and line ends belong to the field. The line "a,b",0.5 therefore
    // gives two fields, a,b and 0.5.
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // A doubled quote inside a quoted field stands for one quote, so this test must come
            // before the one for the closing quote. "a""b" reads as a"b, with the second quote of
            // the pair skipped.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row.push_back(field);
            field.clear();
        } else if (c == '\r') {
            // Dropping the carriage return lets files with either kind of line end give the same
            // last field.
            continue;
        } else if (c == '\n') {
            // A row is stored only at its line feed, so text after the last line feed is not
            // returned.
            row.push_back(field);
            rows.push_back(row);
            row.clear();
            field.clear();
        } else {
            field += c;
        }
    }
    return rows;
}

// The ECSI example open in W, run as KIND (a bootstrap with 200 samples); W's results
// window then holds its tables.
void runEcsi(TestWindow& w, int command)
{
    w.start();
    w.open(w.copyExample());
    // The settings are copied from the opened document, changed and handed back through
    // setSettings. This has to sit between opening and the command, because the run starts inside
    // the command.
    RunSettings settings = w.doc().settings;
    settings.bootstrapDecks = 200;
    w.doc().setSettings(settings);
    w.command(command);
}

// Exports the results through File > Export Results... into FOLDER below W's directory.
fs::path exportThroughTheMenu(TestWindow& w, const std::string& folder)
{
    // The answer must be in place first, because the command asks for the folder while it runs.
    w.choices[FileChoice::ResultsFolder] = w.path(folder);
    w.command(command::kExportResults);
    return w.path(folder);
}

// Keeps the window's own order, which the tests compare as well as the names.
QStringList tableNames(const ResultsWindow& results)
{
    QStringList names;
    for (const ResultsTable* table : results.tables())
        names << table->name();
    return names;
}

// Compares every cell of every table of RESULTS with the CSV file of the same name in FOLDER:
// labels as text, numbers at full precision through the value role (exactly: the CSV files
// hold every digit), "NA" where a value is not defined.
void compareWithTheExport(const ResultsWindow& results, const fs::path& folder)
{
    // Without this check an empty window would pass, as the loop would compare nothing. A failed
    // check leaves only this helper; the test counts as failed, but the calling slot goes on.
    QVERIFY(!results.tables().empty());
    for (const ResultsTable* table : results.tables()) {
        const CsvRows csv = readResultsCsv(folder / (table->name().toStdString() + ".csv"));
        QVERIFY2(!csv.empty(), qPrintable(table->name()));
        const QAbstractItemModel* model = table->model();
        // The CSV file has one line more than the model, its header, so model row r is compared
        // with line r + 1.
        QCOMPARE(model->rowCount() + 1, static_cast<int>(csv.size()));
        QCOMPARE(model->columnCount(), static_cast<int>(csv[0].size()));
        for (int r = 0; r < model->rowCount(); ++r) {
            for (int c = 0; c < model->columnCount(); ++c) {
                const std::string& want = csv[static_cast<std::size_t>(r) + 1][static_cast<std::size_t>(c)];
                const QVariant got = model->index(r, c).data(ResultsTable::kValueRole);
                const QString where = QStringLiteral("%1 row %2 column %3").arg(table->name()).arg(r).arg(c);
                // The type of the value decides the comparison: a double is a number, another
                // valid value is a label, and an invalid one is a value that is not defined.
                if (got.typeId() == QMetaType::Double) {
                    QVERIFY2(std::stod(want) == got.toDouble(), qPrintable(where));
                    // Only as many characters are compared as the number has at three decimals, so
                    // marks behind it, such as the asterisk of a small p value, do not matter.
                    // This holds for a window that shows three decimals.
                    QCOMPARE(model->index(r, c).data().toString().left(
                                 QString::number(got.toDouble(), 'f', 3).size()),
                             QString::number(got.toDouble(), 'f', 3));
                } else if (got.isValid()) {
                    QVERIFY2(got.toString().toStdString() == want, qPrintable(where));
                } else {
                    QVERIFY2(want == "NA", qPrintable(where));
                    QCOMPARE(model->index(r, c).data().toString(), QString("NA"));
                }
            }
        }
    }
}

// The value of column COLUMN in ROW of TABLE at full precision.
double valueAt(const ResultsTable& table, int row, int column)
{
    return table.model()->index(row, column).data(ResultsTable::kValueRole).toDouble();
}

// Returns null when the run made no table of that name. Look a table up again after changing the
// decimals, as decimalsFollowThePreference does, rather than keep the old pointer.
const ResultsTable* tableNamed(const ResultsWindow& results, const QString& name)
{
    for (const ResultsTable* table : results.tables())
        if (table->name() == name)
            return table;
    return nullptr;
}

}  // namespace

void ResultsTest::aStandardRunShowsEveryTableWithTheValuesOfTheExport()
{
    TestWindow w;
    runEcsi(w, command::kRunStandard);
    ResultsWindow& results = *w.window->resultsTables();
    QVERIFY(results.isVisible());  // it opens after the run
    QVERIFY(!results.outOfDate());
    QCOMPARE(tableNames(results),
             QStringList({"paths", "loadings", "weights", "reliability", "fornell_larcker", "htmt",
                          "vif_outer", "vif_inner", "r2", "f2", "effects"}));
    QVERIFY(results.statusLabel()->text().startsWith("Standard run, 250 complete cases"));

    const fs::path folder = exportThroughTheMenu(w, "exported");
    // The folder was the last thing the window asked for, so the export put no further file
    // question after it.
    QCOMPARE(w.asked.back(), FileChoice::ResultsFolder);
    compareWithTheExport(results, folder);
    for (const char* name : {"report.html", "results.xlsx"})
        QVERIFY2(fs::file_size(folder / name) > 1000, name);
    // A tooltip holds every digit of its value.
    const ResultsTable& paths = *tableNamed(results, "paths");
    const QString tip = paths.model()->index(0, 2).data(Qt::ToolTipRole).toString();
    // The number stands first in the tooltip; splitting at the colon cuts off any text that
    // follows it.
    QCOMPARE(tip.split(':').first().toDouble(), valueAt(paths, 0, 2));
}

void ResultsTest::aBootstrapRunGivesThePathsTheirStatisticsAndIntervals()
{
    TestWindow w;
    runEcsi(w, command::kRunBootstrap);
    ResultsWindow& results = *w.window->resultsTables();
    const QStringList names = tableNames(results);
    QVERIFY(!names.contains("paths"));  // the bootstrap table holds the estimates
    // The order is checked for the first three tables only; for those below, being present is
    // enough.
    QCOMPARE(names.mid(0, 3), QStringList({"bootstrap_paths", "bootstrap_loadings",
                                           "bootstrap_weights"}));
    for (const char* name : {"bootstrap_htmt", "bootstrap_r2", "bootstrap_indirect_effects",
                             "bootstrap_total_effects", "htmt", "effects"})
        QVERIFY2(names.contains(name), name);
    QVERIFY(results.statusLabel()->text().contains("200 bootstrap samples, 95% intervals"));

    const ResultsTable& paths = *tableNamed(results, "bootstrap_paths");
    QStringList headers;
    // The titles may hold line breaks for display, which become spaces for the comparison.
    for (int c = 0; c < paths.model()->columnCount(); ++c)
        headers << paths.model()->headerData(c, Qt::Horizontal).toString().replace('\n', ' ');
    QCOMPARE(headers, QStringList({"From", "To", "Estimate", "Mean", "SE", "t", "p",
                                   "Percentile 2.5%", "Percentile 97.5%", "BCa 2.5%",
                                   "BCa 97.5%"}));
    QVERIFY(paths.model()->rowCount() > 0);
    for (int r = 0; r < paths.model()->rowCount(); ++r) {
        const double estimate = valueAt(paths, r, 2), se = valueAt(paths, r, 4),
                     t = valueAt(paths, r, 5), p = valueAt(paths, r, 6);
        // This comes before the division by se, and it also fails for an undefined standard error,
        // which valueAt reads as 0.
        QVERIFY(se > 0);
        // The tolerance is relative for t above 1 and absolute below. An estimate of -0.30 with a
        // standard error of 0.05 must give t = 6 to within 6e-12.
        QVERIFY(std::abs(t - std::abs(estimate) / se) < 1e-12 * std::max(1.0, t));
        QVERIFY(p >= 0 && p <= 1);
        // The strict comparison also catches undefined limits, which would both read as 0.
        QVERIFY(valueAt(paths, r, 7) < valueAt(paths, r, 8));
        QVERIFY(valueAt(paths, r, 9) < valueAt(paths, r, 10));  // BCa from the jackknife
        // Significance is marked on the p value.
        const QString shown = paths.model()->index(r, 6).data().toString();
        // The limit itself gets no mark: p = 0.049 ends in an asterisk, p = 0.05 does not.
        QCOMPARE(shown.endsWith('*'), p < 0.05);
    }
    compareWithTheExport(results, exportThroughTheMenu(w, "bootstrap"));

    // Significance on the diagram, in the window and in an exported picture.
    QVERIFY(w.window->action(results_command::kShowTValues)->isEnabled());
    w.command(results_command::kShowTValues);
    const std::shared_ptr<const LinkTexts> texts = w.window->canvas()->style().linkTexts;
    QVERIFY(texts != nullptr);
    // One text for each row of the bootstrap table, so no path is left without its t value.
    QCOMPARE(static_cast<int>(texts->paths.size()), paths.model()->rowCount());
    for (const auto& [link, text] : texts->paths)
        QVERIFY2(text.startsWith("t="), qPrintable(text));
    QVERIFY(!texts->indicators.empty());
    const QString svg = w.dir.filePath("significance.svg");
    // exportDiagram returns the text of its error, so an empty string means the picture was
    // written.
    QCOMPARE(exportDiagram(w.doc(), paperStyle(w.window->canvas()->style()), svg), QString());
    QFile picture(svg);
    QVERIFY(picture.open(QIODevice::ReadOnly));
    const QByteArray drawn = picture.readAll();
    // The bracket ties the match to the start of an element's text, and the one in the last check
    // of this block to its end, where the stars stand.
    QVERIFY(drawn.contains(">t="));
    QVERIFY(drawn.contains(texts->paths.begin()->second.toUtf8()));
    QVERIFY(drawn.contains("***<"));
    // The printout too (read back with poppler's pdftotext).
    const std::string pdf = w.path("significance.pdf");
    // Stands in for the print dialog: it directs the printer to a PDF file and returns true to go
    // ahead with printing.
    w.window->host().answerPrintDialog = [&](QPrinter& printer, bool&) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        return true;
    };
    w.command(window_command::kPrint);
    QProcess pdftotext;
    pdftotext.start("pdftotext", {QString::fromStdString(pdf), "-"});
    // This also fails when pdftotext cannot be started, so the tool must be installed where the
    // tests run.
    QVERIFY(pdftotext.waitForFinished(60000));
    const QString printed = QString::fromUtf8(pdftotext.readAllStandardOutput());
    QVERIFY2(printed.contains(texts->paths.begin()->second), qPrintable(printed.left(400)));
    w.command(results_command::kShowEstimates);
    // Both commands are needed before the canvas goes back to having no link texts: the first
    // leaves the t values, the second drops the stars.
    w.command(results_command::kSignificanceStars);  // off: the plain estimates
    QCOMPARE(w.window->canvas()->style().linkTexts, nullptr);

    // t values sort as numbers: 11.574 above 8.846, which their texts would not give.
    const_cast<ResultsTable&>(paths).sortByColumn(5, Qt::DescendingOrder);
    for (int r = 1; r < paths.model()->rowCount(); ++r)
        QVERIFY(valueAt(paths, r - 1, 5) >= valueAt(paths, r, 5));
    // Without a value of 10 or more the check above would prove little, because numbers below 10
    // with equal decimals sort alike as text and as numbers.
    QVERIFY(valueAt(paths, 0, 5) >= 10.0);
}

void ResultsTest::copyingATableGivesTabSeparatedTextAtFullPrecision()
{
    TestWindow w;
    runEcsi(w, command::kRunStandard);
    ResultsWindow& results = *w.window->resultsTables();
    const fs::path folder = exportThroughTheMenu(w, "copied");
    ResultsTable& r2 = *const_cast<ResultsTable*>(tableNamed(results, "r2"));
    // The whole table: the column titles, then the rows of r2.csv with tabs for commas.
    QString expected = "Construct\tR-squared\tAdjusted R-squared\n";
    const CsvRows csv = readResultsCsv(folder / "r2.csv");
    // Starts at 1 to skip the file's own header, since the copied text carries the table's column
    // titles instead.
    for (std::size_t r = 1; r < csv.size(); ++r)
        expected += QString::fromStdString(csv[r][0] + "\t" + csv[r][1] + "\t" + csv[r][2]) + "\n";
    QCOMPARE(r2.copyText(), expected);

    // Ctrl+C in the table copies its selection, even with objects selected on the diagram.
    Construct* first = w.doc().constructAt(0);
    QVERIFY(first != nullptr);
    // Gives the diagram a selection that could be copied too, so that the shortcut has to go by
    // the focus set below.
    w.doc().selection().add(SelectionEntry::forConstruct(*first), nullptr);
    w.window->runQueue();
    r2.setFocus();
    r2.selectionModel()->select(r2.model()->index(1, 2), QItemSelectionModel::ClearAndSelect);
    QTest::keySequence(&r2, QKeySequence::Copy);
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QString::fromStdString("Adjusted R-squared\n" + csv[2][2] + "\n"));
}

void ResultsTest::tablesSortByTheirNumbers()
{
    TestWindow w;
    runEcsi(w, command::kRunStandard);
    ResultsTable& loadings = *const_cast<ResultsTable*>(
        tableNamed(*w.window->resultsTables(), "loadings"));
    // Keyed by the text of column 1, which must differ from row to row, or a later row would
    // overwrite an earlier one.
    std::map<QString, double> before;
    const int rows = loadings.model()->rowCount();
    for (int r = 0; r < rows; ++r)
        before[loadings.model()->index(r, 1).data().toString()] = valueAt(loadings, r, 2);
    loadings.sortByColumn(2, Qt::DescendingOrder);
    for (int r = 0; r < rows; ++r) {
        // Each row keeps its own values, and numbers sort as numbers (0.9 before 0.85).
        QCOMPARE(valueAt(loadings, r, 2), before[loadings.model()->index(r, 1).data().toString()]);
        if (r > 0)
            QVERIFY(valueAt(loadings, r - 1, 2) >= valueAt(loadings, r, 2));
    }
}

void ResultsTest::decimalsFollowThePreference()
{
    TestWindow w("");
    runEcsi(w, command::kRunStandard);
    ResultsWindow& results = *w.window->resultsTables();
    const ResultsTable* paths = tableNamed(results, "paths");
    QCOMPARE(paths->model()->index(0, 2).data().toString(),
             QString::number(valueAt(*paths, 0, 2), 'f', 3));
    results.setDecimals(6);
    paths = tableNamed(results, "paths");
    QCOMPARE(paths->model()->index(0, 2).data().toString(),
             QString::number(valueAt(*paths, 0, 2), 'f', 6));
    // The choice is kept for the next start.
    QCOMPARE(w.ini->getInt("RESULTS", "DECIMALS", 0), 6);
    // A second window on the same settings file shows that the number is read back from there and
    // not shared through the first window.
    ResultsWindow again(*w.ini, nullptr);
    QCOMPARE(again.decimals(), 6);
}

void ResultsTest::editingTheModelMarksTheResultsOutOfDate()
{
    TestWindow w;
    runEcsi(w, command::kRunStandard);
    ResultsWindow& results = *w.window->resultsTables();
    Construct* first = w.doc().constructAt(0);
    w.doc().moveObject(SelectionEntry::forConstruct(*first), first->x + 20, first->y);
    QVERIFY(!results.outOfDate());  // moving changes no result
    w.window->runQueue();
    QVERIFY(w.window->action(command::kExportResults)->isEnabled());

    w.doc().relabelConstruct(*first, "Renamed");
    QVERIFY(results.outOfDate());
    QVERIFY(results.statusLabel()->text().startsWith("Out of date"));
    QCOMPARE(results.windowTitle(), QString("Results (out of date)"));
    // The mark and the status text are checked straight after the edit, but the state of the menu
    // command only once the queue has run.
    w.window->runQueue();
    QVERIFY(!w.window->action(command::kExportResults)->isEnabled());
    QVERIFY(!results.tables().empty());  // still there to read

    w.command(command::kRunStandard);  // a new run brings them up to date
    QVERIFY(!results.outOfDate());
    // The new label in the table shows that it was rebuilt from the edited model and did not
    // merely lose its mark.
    QCOMPARE(tableNamed(results, "reliability")->model()->index(0, 0).data().toString(),
             QString("Renamed"));

    w.command(1001);  // File > New: the results belong to the old model
    // Unlike after an edit, nothing stays to read: both the report and its tables are gone.
    QVERIFY(results.report() == nullptr);
    QVERIFY(results.tables().empty());
}

void ResultsTest::aGraphSavedAfterARunDoesNotPassForItsResults()
{
    TestWindow w;
    runEcsi(w, command::kRunStandard);
    w.choices[FileChoice::SaveGraph] = w.path("estimated");
    w.command(command::kSaveAs);
    // Taken from the document before New replaces it, as the path in use need not be the plain
    // name given as the answer.
    const std::string saved = w.doc().graphPath.str();
    w.command(1001);
    w.open(saved);
    ResultsWindow& results = *w.window->resultsTables();
    // The diagram shows the saved values; the results window says they are not a run's.
    QVERIFY(w.doc().constructAt(1)->valueFlags[kConstructRSquared] & kValuePresent);
    // With no report held, the R-squared just checked can only have come from the file.
    QVERIFY(results.report() == nullptr);
    QVERIFY(results.statusLabel()->text().contains("saved with the graph file"));
    w.window->runQueue();
    QVERIFY(!w.window->action(command::kExportResults)->isEnabled());
}

void ResultsTest::blindfoldingAddsQSquared()
{
    TestWindow w;
    // The steps of runEcsi are written out here because the blindfolded construct has to be set
    // between opening and running.
    w.start();
    w.open(w.copyExample());
    RunSettings settings = w.doc().settings;
    // Constructs count from 0, so the last one is at the count minus one.
    const int last = w.doc().constructCount() - 1;
    chooseBlindfoldConstruct(settings, static_cast<std::int16_t>(last), 7);
    w.doc().setSettings(settings);
    w.command(command::kRunStandard);
    ResultsWindow& results = *w.window->resultsTables();
    // The new table comes after the usual ones.
    QCOMPARE(tableNames(results).last(), QString("q2"));
    const ResultsTable& q2 = *tableNamed(results, "q2");
    QCOMPARE(q2.model()->index(0, 0).data().toString(),
             QString::fromStdString(std::string(w.doc().constructAt(last)->label.view())));
    // Q-squared is 1 - SSE/SSO, for the block and for each of its indicators.
    for (int r = 0; r < q2.model()->rowCount(); ++r)
        QVERIFY(std::abs(valueAt(q2, r, 4) - (1.0 - valueAt(q2, r, 2) / valueAt(q2, r, 3))) <
                1e-12);
    compareWithTheExport(results, exportThroughTheMenu(w, "blindfold"));
}

void ResultsTest::theHtmlReportOpensInTheBrowser()
{
    TestWindow w;
    runEcsi(w, command::kRunStandard);
    ResultsWindow& results = *w.window->resultsTables();
    QList<QUrl> opened;
    // Replaces the call that would open a browser, records the address and reports success, which
    // openHtmlReport is expected to pass on.
    results.openUrl = [&](const QUrl& url) {
        opened << url;
        return true;
    };
    QVERIFY(results.openHtmlReport());
    QCOMPARE(opened.size(), 1);
    // toLocalFile gives an empty name for an address that is not a local file, and opening the
    // page would then fail.
    QFile page(opened[0].toLocalFile());
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QByteArray html = page.readAll();
    // The diagram is drawn inside the page itself, not linked as a separate picture.
    QVERIFY(html.contains("<svg"));
    QVERIFY(html.contains("Fornell-Larcker"));
}

}  // namespace kestrova::gui
