// Writes screenshots of the main window for the README and the docs: the window with the
// ECSI example open after a run, its diagram at zoom 1.0 and fitted to the window, each
// menu of menu bar 41 open, the processing dialog during a bootstrap run, each dialog of the
// Options menu ("options-*.png"), each object dialog and the two deck-generation dialogs
// ("dialog-*.png"); the diagram with its estimates exported as "ecsi-diagram.png" and
// "ecsi-diagram.svg"; and the ECSI model imported from its text and CSV data, after a run
// ("diagram-imported-model.png"); the results window after a standard and after a bootstrap
// run ("results-window-standard-*.png", "results-window-bootstrap-*.png", and its end with
// the legend "results-window-bootstrap-end.png") and the diagram
// with the bootstrap t values and percentile intervals ("diagram-significance-*.png"), each
// at 1280x800 and 1920x1080. Runs offscreen; usage: kestrova-screenshots OUTDIR
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMessageBox>
#include <QMenuBar>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "gui/diagram_export.h"
#include "gui/dialog_support.h"
#include "gui/main_window.h"
#include "gui/results_window.h"
#include "gui/window_commands.h"
#include "model/document.h"
#include "support/ini_file.h"

#include "drawn_model.h"

namespace {

namespace fs = std::filesystem;
using namespace kestrova;
using namespace kestrova::gui;

// The window with POPUP (a menu or dialog shown over it, may be null) painted where it is.
// The offscreen platform draws no window frames, so a dialog gets a plain title bar here.
QPixmap compose(MainWindow& window, QWidget* popup)
{
    QCoreApplication::processEvents();
    QPixmap shot = window.grab();
    if (popup != nullptr) {
        QPainter painter(&shot);
        const QPoint at = window.mapFromGlobal(popup->mapToGlobal(QPoint(0, 0)));
        if (popup->isWindow() && !popup->windowTitle().isEmpty()) {
            const int height = popup->fontMetrics().height() + 10;
            const QRect frame(at.x() - 1, at.y() - height, popup->width() + 2,
                              popup->height() + height + 1);
            painter.fillRect(frame, QColor(64, 64, 64));
            painter.setPen(Qt::white);
            painter.drawText(QRect(frame.x() + 8, frame.y(), frame.width() - 16, height),
                             Qt::AlignVCenter | Qt::AlignLeft, popup->windowTitle());
        }
        painter.drawPixmap(at, popup->grab());
    }
    return shot;
}

bool save(const QPixmap& shot, const QDir& out, const QString& name)
{
    const QString path = out.filePath(name);
    if (!shot.save(path)) {
        std::fprintf(stderr, "kestrova-screenshots: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

// The sizes of screen the first-hour screenshots are taken at.
const QSize kScreens[] = {{1280, 800}, {1920, 1080}};

QString sized(const char* name, QSize size)
{
    return QStringLiteral("%1-%2x%3.png").arg(QString::fromLatin1(name)).arg(size.width()).arg(size.height());
}

// Shows each box the window asks for as a message box over it, saved as NAME.
void shootBoxes(MainWindow& window, const QDir& out, bool& ok, const QString& name)
{
    window.host().answerBox = [&window, &out, &ok, name](const BoxRequest& box) {
        QMessageBox shown(box.icon == Icon::Error ? QMessageBox::Critical
                          : box.icon == Icon::Exclamation ? QMessageBox::Warning
                                                          : QMessageBox::Information,
                          QString::fromStdString(box.caption), QString::fromStdString(box.text),
                          QMessageBox::Ok, &window);
        shown.show();
        QCoreApplication::processEvents();
        shown.move(window.geometry().center() - shown.rect().center());
        QCoreApplication::processEvents();
        ok = save(compose(window, &shown), out, name) && ok;
        return defaultAnswer(box.buttons);
    };
}

// The first hour of a new user at each screen size: the start page, the ECSI example just
// opened, a drawn three-construct model after a run and after Layout > Arrange, and the
// checks' list of a model with a cycle and a label given twice.
bool shootFirstHour(const fs::path& dir, const QDir& out)
{
    bool ok = true;
    for (const QSize size : kScreens) {
        const fs::path place = dir / ("first-hour-" + std::to_string(size.width()));
        fs::create_directories(place);
        const fs::path example = fs::path(KESTROVA_SOURCE_DIR) / "examples" / "ecsi";
        for (const char* name : {"ecsi.gph", "mobi.raw"})
            fs::copy_file(example / name, place / name, fs::copy_options::overwrite_existing);
        IniFile ini(place / "kestrova.ini");
        MainWindow window(ini);
        window.host().answerBox = [](const BoxRequest& box) { return defaultAnswer(box.buttons); };
        window.start({});
        window.showNormal();
        window.setGeometry(0, 0, size.width(), size.height());
        window.runQueue();
        QCoreApplication::processEvents();
        ok = save(compose(window, nullptr), out, sized("start-page", size)) && ok;

        window.host().answerFileChoice = [&place](FileChoice) { return (place / "ecsi.gph").string(); };
        window.command(command::kOpenGraph);
        QCoreApplication::processEvents();
        ok = save(compose(window, nullptr), out, sized("ecsi-opened", size)) && ok;

        window.command(window_command::kNew);
        Document& doc = *window.document();
        LinkedFiles files = doc.files;
        files.rawData.assign((place / "mobi.raw").string());
        window.commands().linkFiles(files);
        drawThreeConstructs(doc);
        window.documentChanged();
        window.host().answerFileChoice = [&place](FileChoice) { return (place / "drawn.gph").string(); };
        window.command(command::kSaveAs);  // the run's files go beside it
        window.command(command::kRunStandard);
        QCoreApplication::processEvents();  // the results tables take their room first
        window.canvas()->showWholeDiagram();
        QCoreApplication::processEvents();
        ok = save(compose(window, nullptr), out, sized("drawn-model-after-run", size)) && ok;
        window.command(window_command::kArrange);
        QCoreApplication::processEvents();
        ok = save(compose(window, nullptr), out, sized("drawn-model-arranged", size)) && ok;

        doc.relabelConstruct(*doc.constructAt(2), "Satisfaction");
        doc.addLink(*doc.constructAt(2), *doc.constructAt(0));
        shootBoxes(window, out, ok, sized("model-check", size));
        window.command(window_command::kCheckModel);
        window.host().answerBox = [](const BoxRequest& box) { return defaultAnswer(box.buttons); };
        window.layer().execute(Command{command::kExit, CommandOrigin::ExitWithoutSaving, {}});
    }
    return ok;
}

// The window at each screen size with its results tables shown, as NAME-<size>.png.
bool shootResults(MainWindow& window, const QDir& out, const char* name)
{
    bool ok = true;
    for (const QSize size : kScreens) {
        window.setGeometry(0, 0, size.width(), size.height());
        QCoreApplication::processEvents();
        const int width = std::clamp(window.resultsTables()->preferredWidth(),
                                     size.width() * 2 / 5, size.width() * 3 / 5);
        window.resizeDocks({window.resultsTables()}, {width}, Qt::Horizontal);
        QCoreApplication::processEvents();
        ok = save(compose(window, nullptr), out, sized(name, size)) && ok;
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/images"));
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "kestrova-screenshots: cannot create %s\n", qPrintable(out.path()));
        return 1;
    }
    QTemporaryDir work;
    const fs::path dir = work.path().toStdString();
    const fs::path example = fs::path(KESTROVA_SOURCE_DIR) / "examples" / "ecsi";
    for (const char* name : {"ecsi.gph", "mobi.raw"})
        fs::copy_file(example / name, dir / name);
    const bool firstHour = shootFirstHour(dir, out);

    IniFile ini(dir / "kestrova.ini");
    ini.write("KESTROVA", "SHOW_RESULTSWIN", "1");
    MainWindow window(ini);
    window.host().answerBox = [](const BoxRequest& box) { return defaultAnswer(box.buttons); };
    CommandLine line;
    line.graphFile = (dir / "ecsi.gph").string();
    window.start(line);
    window.runQueue();
    window.showNormal();
    window.setGeometry(0, 0, 1024, 680);
    window.command(command::kRunStandard);

    window.resultsTables()->hide();
    bool ok = save(compose(window, nullptr), out, QStringLiteral("main-window.png")) && firstHour;

    // The results tables of the standard run, beside the diagram (the listing's viewer
    // closed).
    if (window.resultsWindow() != nullptr)
        window.resultsWindow()->hide();
    window.resultsTables()->show();
    ok = shootResults(window, out, "results-window-standard") && ok;
    window.resultsTables()->hide();
    if (window.resultsWindow() != nullptr)
        window.resultsWindow()->show();
    window.setGeometry(0, 0, 1024, 680);

    // The pictures File > Export Diagram... writes, for papers.
    for (const char* name : {"ecsi-diagram.png", "ecsi-diagram.svg"}) {
        const QString path = out.filePath(QString::fromLatin1(name));
        const QString error =
            exportDiagram(*window.document(), paperStyle(window.canvas()->style()), path);
        if (!error.isEmpty()) {
            std::fprintf(stderr, "kestrova-screenshots: %s\n", qPrintable(error));
            ok = false;
        } else {
            std::printf("%s\n", qPrintable(path));
        }
    }

    // The diagram with the run's estimates at zoom 1.0, then fitted to the window.
    CanvasView& canvas = *window.canvas();
    window.setGeometry(0, 0, 1280, 1000);
    canvas.normalSize();
    QCoreApplication::processEvents();
    ok = save(canvas.grab(), out, QStringLiteral("diagram-zoom-1.png")) && ok;
    canvas.fitToWindow();
    QCoreApplication::processEvents();
    ok = save(canvas.grab(), out, QStringLiteral("diagram-fit-to-window.png")) && ok;
    canvas.normalSize();
    window.setGeometry(0, 0, 1024, 680);

    const char* names[] = {"file", "edit", "tool", "view", "layout", "preferences", "options",
                           "execute", "help"};
    const QList<QAction*> titles = window.menuBar()->actions();
    for (int i = 0; i < titles.size() && i < static_cast<int>(std::size(names)); ++i) {
        QMenu* menu = titles[i]->menu();
        window.menuBar()->setActiveAction(titles[i]);
        QCoreApplication::processEvents();
        ok = save(compose(window, menu), out, QStringLiteral("menu-%1.png").arg(names[i])) && ok;
        menu->hide();
        window.menuBar()->setActiveAction(nullptr);
        QCoreApplication::processEvents();
    }

    Document* document = window.document();
    window.runWithProcessingDialog(RunKind::Bootstrap, [&] {
        window.commands().pipeline().run.subsample = 37;
        window.host().helpLine("Bootstrap subsample 37: Case: 120");
        ok = save(compose(window, window.processingDialog()), out,
                  QStringLiteral("processing-dialog.png")) && ok;
        return 0;
    });

    // The dialogs of the Options menu, then those of the objects, each over the window.
    const auto shootDialog = [&](const QString& name) {
        auto* dialog = window.findChild<SettingsDialog*>();
        if (dialog == nullptr) {
            std::fprintf(stderr, "kestrova-screenshots: no dialog for %s\n", qPrintable(name));
            ok = false;
            return;
        }
        ok = save(compose(window, dialog), out, name) && ok;
        dialog->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    const std::pair<int, const char*> options[] = {{6001, "options-run.png"},
                                                   {6002, "options-output.png"},
                                                   {6003, "options-resampling.png"},
                                                   {6004, "options-memory.png"},
                                                   {6005, "options-kelvo.png"}};
    for (const auto& [number, name] : options) {
        window.command(number);
        shootDialog(QString::fromLatin1(name));
    }

    Construct* construct = document->constructAt(1);
    Indicator* indicator = construct != nullptr ? &*construct->indicators.begin() : nullptr;
    TextItem* text = document->textCount() > 0 ? document->textItems().elementAt(0)
                                               : document->addTextItem();
    if (construct == nullptr || indicator == nullptr || text == nullptr) {
        std::fprintf(stderr, "kestrova-screenshots: the example has no construct to show\n");
        return 1;
    }
    const auto constructEntry = SelectionEntry::forConstruct(*construct);
    const auto indicatorEntry = SelectionEntry::forAttachedIndicator(*construct, *indicator);
    const struct {
        ObjectCommand command;
        SelectionEntry entry;
        const char* name;
    } objects[] = {
        {ObjectCommand::Label, constructEntry, "dialog-label-construct.png"},
        {ObjectCommand::Indicators, constructEntry, "dialog-assign-indicators.png"},
        {ObjectCommand::Blindfold, constructEntry, "dialog-blindfold.png"},
        {ObjectCommand::Deflate, constructEntry, "dialog-deflation.png"},
        {ObjectCommand::Label, indicatorEntry, "dialog-label-indicator.png"},
        {ObjectCommand::MissingValue, indicatorEntry, "dialog-missing-value.png"},
        {ObjectCommand::Label, SelectionEntry::forTextItem(*text), "dialog-text.png"},
    };
    for (const auto& object : objects) {
        emit canvas.objectCommand(object.command, object.entry);
        shootDialog(QString::fromLatin1(object.name));
    }

    window.host().runDialog = [&](QDialog& dialog) {
        const QString name = dialog.objectName() == QLatin1String("deckGenerationErrors")
                                 ? QStringLiteral("dialog-deck-generation-errors.png")
                                 : QStringLiteral("dialog-deck-generation-results.png");
        ok = save(compose(window, &dialog), out, name) && ok;
    };
    window.host().deckGenerationResults(
        DeckGenerationSummary{document->constructCount(), document->nameCount(), 27, 250, 0});
    window.host().deckGenerationErrors(
        "Construct <Loyalty> has no assigned Indicators.\r\n"
        "Indicator <CUSL4> was not found in the raw data file.\r\n");

    // The ECSI model imported from its text and CSV data by File > Import Model..., then
    // run: the diagram the automatic layout drew, fitted to the window.
    for (const char* name : {"ecsi-model.txt", "mobi.csv"})
        fs::copy_file(example / name, dir / name);
    window.host().answerFileChoice = [&dir](FileChoice choice) {
        return (dir / (choice == FileChoice::ModelText ? "ecsi-model.txt" : "mobi.csv")).string();
    };
    window.command(window_command::kImportModel);
    window.command(command::kRunStandard);
    window.setGeometry(0, 0, 1280, 1000);
    canvas.fitToWindow();
    QCoreApplication::processEvents();
    ok = save(canvas.grab(), out, QStringLiteral("diagram-imported-model.png")) && ok;

    // The ECSI example again, bootstrapped with 200 samples: the results tables, then the
    // diagram with the t values and the intervals of its paths and indicator links.
    // (A fresh copy: the saves above changed the first one.)
    fs::copy_file(example / "ecsi.gph", dir / "ecsi-bootstrap.gph");
    window.document()->markSaved();
    window.host().answerFileChoice = [&dir](FileChoice) {
        return (dir / "ecsi-bootstrap.gph").string();
    };
    window.command(command::kOpenGraph);
    RunSettings settings = window.document()->settings;
    settings.bootstrapDecks = 200;
    window.document()->setSettings(settings);
    if (window.resultsWindow() != nullptr)
        window.resultsWindow()->hide();
    window.command(command::kRunBootstrap);
    ok = shootResults(window, out, "results-window-bootstrap") && ok;
    // Its last tables and the legend.
    if (auto* scroll = window.resultsTables()->findChild<QScrollArea*>()) {
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        ok = save(compose(window, nullptr), out, QStringLiteral("results-window-bootstrap-end.png")) && ok;
    }
    window.resultsTables()->hide();
    const std::pair<int, const char*> views[] = {
        {results_command::kShowTValues, "diagram-significance-t"},
        {results_command::kShowIntervals, "diagram-significance-intervals"}};
    for (const auto& [number, name] : views) {
        window.command(number);
        for (const QSize size : kScreens) {
            window.setGeometry(0, 0, size.width(), size.height());
            QCoreApplication::processEvents();
            canvas.fitToWindow();
            QCoreApplication::processEvents();
            ok = save(compose(window, nullptr), out, sized(name, size)) && ok;
        }
    }
    return ok ? 0 : 1;
}
