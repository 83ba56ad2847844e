/*
 * Drives a whole MainWindow through commands, menus, mouse and keys, and checks what a user would
 * meet: titles, message boxes, the help line, the document and the files written. A test usually
 * builds a TestWindow, prepares its answers, file choices and hooks, and then triggers a command,
 * which may need them before the call returns. What happens during a run is watched from the
 * onHelpLine hook, since the run is over once trigger() comes back. Message boxes are counted from
 * the window's creation, so an unchanged count means that no new box appeared.
 */
#include "main_window_test.h"

#include <QAction>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QClipboard>
#include <QPointer>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QProgressBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <vector>

#include "deck/file_naming.h"
#include "gui/diagram_painter.h"
#include "gui/editor_dialog.h"
#include "gui/help_strings.h"
#include "gui/link_files_dialog.h"
#include "gui/object_dialogs.h"
#include "gui/options_dialogs.h"
#include "gui/results_window.h"
#include "shell/command_table.h"
#include "gui/icons.h"
#include "gui/main_window.h"
#include "gui/single_instance.h"
#include "model/document.h"
#include "support/ini_file.h"

#include "drawn_model.h"
#include "test_window.h"

namespace kestrova::gui {

namespace {

namespace fs = std::filesystem;

// Preferences > Editor... with NAME typed and OK.
void chooseEditor(TestWindow& w, const std::string& name)
{
    w.command(window_command::kChooseEditor);
    auto* dialog = w.dialog<EditorDialog>();
    // QVERIFY returns from the function it stands in, here the helper, and not from the test that
    // called it. After a failure the calling test goes on to its next line, though it is already
    // marked as failed.
    QVERIFY(dialog != nullptr);
    dialog->field()->setText(QString::fromStdString(name));
    dialog->accept();
    // Deferred deletions otherwise wait for the event loop. Carrying them out here keeps a dialog
    // that awaits deletion from being found when the same kind of dialog is looked up again, as
    // when a test calls this helper twice.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Compared as one list, so the order of the menus and the ampersands of their shortcut letters are
// checked along with the words.
const QStringList kMenu41 = {"&File",    "&Edit",        "&Tool",    "&View",    "&Layout",
                             "&Preferences", "&Options", "E&xecute", "&Help"};

}  // namespace

// Qt Test calls the function whose name ends in _data first and then runs the test once for each
// row. The column names and types here must match the QFETCH lines of the test.
void MainWindowTest::startUpShowsMenu41AndTheBarsWhoseFlagsAreOn_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<bool>("executeBar");
    QTest::addColumn<bool>("toolBar");
    QTest::addColumn<bool>("zoomMap");
    QTest::addColumn<bool>("resultsWindow");
    // The second row turns all four flags to the opposite of their defaults, so a bar that ignored
    // its flag would fail in one of the two rows.
    QTest::newRow("defaults") << "" << true << true << false << false;
    QTest::newRow("flags flipped")
        << "SHOW_EXECUTEBAR=0\nSHOW_TOOLBAR=0\nSHOW_ZOOMWIN=1\nSHOW_RESULTSWIN=1\n" << false
        << false << true << true;
}

void MainWindowTest::startUpShowsMenu41AndTheBarsWhoseFlagsAreOn()
{
    QFETCH(QString, settings);
    TestWindow w(settings.toStdString());
    QCOMPARE(w.menuTitles(), (QStringList{"&File", "&Help"}));  // menu 40 before start-up

    w.start();
    QVERIFY(w.window->isVisible());
    QCOMPARE(w.window->windowTitle(), QString("Kestrova - (untitled)"));
    QCOMPARE(w.menuTitles(), kMenu41);
    QCOMPARE(w.window->executeBar()->windowTitle(), QString("PLS Functions"));
    QCOMPARE(w.window->toolBar()->windowTitle(), QString("Kestrova Tools"));
    QFETCH(bool, executeBar);
    QFETCH(bool, toolBar);
    QFETCH(bool, zoomMap);
    QFETCH(bool, resultsWindow);
    QCOMPARE(w.window->executeBar()->isVisible(), executeBar);
    QCOMPARE(w.window->toolBar()->isVisible(), toolBar);
    QCOMPARE(w.window->zoomMap()->isVisible(), zoomMap);
    // The bars and the zoom map exist even when hidden, so they are asked for their visibility.
    // The results window is there only while it is shown, so the pointer itself is the check.
    QCOMPARE(w.window->resultsWindow() != nullptr, resultsWindow);
    if (resultsWindow) {
        QCOMPARE(w.window->resultsWindow()->windowTitle(), QString("PLS Text Viewer"));
        w.window->resultsWindow()->close();  // closing the results window destroys it
        // The destruction comes some time after close(), so the check is repeated while events are
        // processed.
        QTRY_COMPARE(w.window->resultsWindow(), nullptr);
    }
    QCOMPARE(w.window->helpLine()->text(), QString("Ready"));
    QVERIFY(w.window->action(3001)->isChecked());  // the select tool is current
}

// The first start fills the screen; each exit remembers where the window was, and the next
// start puts it there again, unless that place lies on no screen any more.
void MainWindowTest::theWindowOpensWhereItLastClosed()
{
    // Each block below stands for one run of the program: it makes its own IniFile and MainWindow,
    // and only the file at iniPath carries anything over to the next block.
    QTemporaryDir dir;
    const std::filesystem::path iniPath = std::filesystem::path(dir.path().toStdString()) / "kestrova.ini";
    const auto exit = [](MainWindow& window) {
        // The exit command itself must store the place, also when it leaves without saving. The
        // checks read the file while the window and its IniFile are still alive, so nothing may be
        // put off to a destructor.
        window.layer().execute(Command{command::kExit, CommandOrigin::ExitWithoutSaving, {}});
        QVERIFY(!window.isVisible());
    };
    {
        IniFile ini(iniPath);
        MainWindow window(ini);
        window.start({});
        QVERIFY(window.isMaximized());
        exit(window);
        // Four times -1 records a maximized window; the next block starts from this value and must
        // open maximized again.
        QCOMPARE(IniFile(iniPath).getString("KESTROVA", "MainWinPos", ""),
                 std::string("-1 -1 -1 -1"));
    }
    {
        IniFile ini(iniPath);
        MainWindow window(ini);
        window.start({});
        QVERIFY(window.isMaximized());
        window.showNormal();
        window.setGeometry(40, 50, 700, 500);
        // Lets the change of state and geometry take effect before the exit reads them. The stored
        // order is x, y, width, height: setGeometry(40, 50, 700, 500) becomes "40 50 700 500".
        QCoreApplication::processEvents();
        exit(window);
        QCOMPARE(IniFile(iniPath).getString("KESTROVA", "MainWinPos", ""),
                 std::string("40 50 700 500"));
    }
    {
        IniFile ini(iniPath);
        MainWindow window(ini);
        window.start({});
        QVERIFY(!window.isMaximized());
        QCOMPARE(window.geometry(), QRect(40, 50, 700, 500));
        exit(window);
    }
    // A screen that is gone took the window's place with it.
    {
        IniFile ini(iniPath);
        // The size is the same usable one as before and only the position lies off the screens.
        // The window then opens maximized, instead of keeping the size at another place.
        ini.write("KESTROVA", "MainWinPos", "90000 90000 700 500");
        MainWindow window(ini);
        window.start({});
        QVERIFY(window.isMaximized());
        exit(window);
    }
}

void MainWindowTest::failedOpenFallsBackToMenu40()
{
    TestWindow w;
    w.start();
    // The file exists but its content is no graph, so the failure comes from reading it. The two
    // bars were visible after start-up, which means that the failed open has to hide them.
    std::ofstream(w.path("broken.gph")) << "PGN99 not a graph";
    w.open(w.path("broken.gph"));
    QCOMPARE(w.boxCount("Kestrova File Open Error"), 1);
    QCOMPARE(w.menuTitles(), (QStringList{"&File", "&Help"}));
    QVERIFY(!w.window->executeBar()->isVisible());
    QVERIFY(!w.window->toolBar()->isVisible());

    w.open(w.copyExample());  // a good file brings menu 41 back
    QCOMPARE(w.menuTitles(), kMenu41);
    QVERIFY(w.window->toolBar()->isVisible());
}

void MainWindowTest::kelvoOptionsAppearOnceAfterTwoOpens()
{
    TestWindow w;
    w.start();
    const std::string graph = w.copyExample();
    QMenu* options = w.window->menu(MenuId::Options);
    // Four items are there before a model is opened. The first open adds the fifth, "&Kelvo's
    // Options", and the second open must find it there and not make a sixth.
    QCOMPARE(options->actions().size(), 4);
    // These answers stand ready in case an open asks something; the count of zero below shows that
    // no save prompt came up.
    w.answers = {Answer::No, Answer::No};
    w.open(graph);
    w.open(graph);
    QStringList texts;
    for (QAction* a : options->actions())
        texts << a->text();
    QCOMPARE(texts, (QStringList{"&Run...", "&Output...", "Re&sampling...", "&Memory",
                                 "&Kelvo's Options"}));

    // An opened model has nothing unsaved; after an edit, opening another offers to save it
    // first, and Cancel keeps the model.
    QCOMPARE(w.boxCount("PLS File Save"), 0);
    w.doc().addConstruct();
    w.answers = {Answer::Cancel};
    bool asked = false;
    // Notes whether the command got as far as asking for a file. The save prompt comes first, and
    // Cancel there has to end the command, so asked must stay false.
    w.window->host().answerFileChoice = [&](FileChoice) {
        asked = true;
        return std::string();
    };
    // The same pointer afterwards shows that the document was kept, and not closed and read again
    // from the same path.
    Document* before = w.window->document();
    w.window->action(command::kOpenGraph)->trigger();
    QCOMPARE(w.boxCount("PLS File Save"), 1);
    QVERIFY(!asked);
    QCOMPARE(w.window->document(), before);
    QCOMPARE(w.window->document()->graphPath.str(), graph);
}

void MainWindowTest::newFollowsTheSavePromptRule()
{
    TestWindow w;
    w.start();
    w.window->action(1001)->trigger();  // an unchanged document has nothing to ask about
    QCOMPARE(w.boxCount("PLS File Save"), 0);

    // After an edit it asks; Cancel keeps the document.
    w.window->document()->addConstruct();
    w.answers = {Answer::Cancel};
    w.window->action(1001)->trigger();
    QCOMPARE(w.boxCount("PLS File Save"), 1);
    QCOMPARE(w.boxes.back().text, std::string("Do you want to save your changes?"));
    QCOMPARE(w.boxes.back().buttons, Buttons::YesNoCancel);
    QCOMPARE(w.window->document()->constructCount(), 1);

    // Undone back to the saved state, there is nothing to ask about.
    QVERIFY(w.window->document()->undo());
    w.window->action(1001)->trigger();
    // Still 1, the box from before: boxCount adds up over the life of the window, so this New
    // asked nothing. Whether there are changes is judged against the saved state and not by a mark
    // that an undo leaves set.
    QCOMPARE(w.boxCount("PLS File Save"), 1);

    // Yes saves under a name asked for, then New goes on.
    w.window->document()->addConstruct();
    w.answers = {Answer::Yes};
    const std::string saved = w.path("saved.gph");
    // Gives a name only to the question for a graph to save; a question for another kind of file
    // would get an empty name.
    w.window->host().answerFileChoice = [saved](FileChoice choice) {
        return choice == FileChoice::SaveGraph ? saved : std::string();
    };
    w.window->action(1001)->trigger();
    QVERIFY(fs::exists(saved));
    // The title belongs to the new document and not to saved.gph, which shows that New went on
    // after saving.
    QCOMPARE(w.window->windowTitle(), QString("Kestrova - (untitled)"));
    QCOMPARE(w.window->helpLine()->text(), QString("Ready"));
}

void MainWindowTest::firstPromptAfterStartUpAsksAboutADrawing_data()
{
    QTest::addColumn<int>("number");
    // The four commands that would do away with the current document, each of which has to ask
    // first.
    QTest::newRow("New") << 1001;
    QTest::newRow("Open") << int(command::kOpenGraph);
    QTest::newRow("Import Model") << int(window_command::kImportModel);
    QTest::newRow("Exit") << int(command::kExit);
}

void MainWindowTest::firstPromptAfterStartUpAsksAboutADrawing()
{
    QFETCH(int, number);
    TestWindow w;
    w.start();
    // A file is ready for Open, so a command that went on after Cancel would really load the
    // example, and its seven constructs would show in the count below.
    w.choices[FileChoice::OpenGraph] = w.copyExample();
    w.window->action(3003)->trigger();
    // The construct comes from a click on the canvas and not from a call on the document, so it is
    // the canvas's own editing that must count as an unsaved change.
    QTest::mouseClick(w.window->canvas(), Qt::LeftButton, {}, QPoint(120, 120));
    QCOMPARE(w.doc().constructCount(), 1);

    w.answers = {Answer::Cancel};
    w.window->action(number)->trigger();
    QCOMPARE(w.boxCount("PLS File Save"), 1);
    QCOMPARE(w.doc().constructCount(), 1);  // Cancel keeps the drawing
    QVERIFY(w.window->isVisible());
    QVERIFY(w.asked.empty());  // nothing was asked for after Cancel
}

void MainWindowTest::closeRequestOrigins()
{
    {
        TestWindow w;
        w.start();
        w.window->document()->addConstruct();
        w.answers = {Answer::Cancel};
        // close() returns false when the window refuses the close event, which is how Cancel at
        // the prompt comes back to the caller.
        QVERIFY(!w.window->close());
        QVERIFY(w.window->isVisible());
        QCOMPARE(w.boxCount("PLS File Save"), 1);

        // The change is still unsaved, yet this origin leaves without asking: the count of prompts
        // stays at 1 and the window ends with no document.
        w.window->layer().execute(
            Command{command::kExit, CommandOrigin::ExitWithoutSaving, {}});
        QVERIFY(!w.window->isVisible());
        QCOMPARE(w.boxCount("PLS File Save"), 1);
        QCOMPARE(w.window->document(), nullptr);
    }
    {
        TestWindow w;
        w.start();
        const std::string graph = w.copyExample();
        w.open(graph);
        // With the file deleted, only a save can bring it back. The model has no changes at this
        // point, so the test also shows that SaveAndExit writes the file regardless.
        fs::remove(graph);
        w.window->layer().execute(Command{command::kExit, CommandOrigin::SaveAndExit, {}});
        QVERIFY(fs::exists(graph));  // saved under its name without asking
        QVERIFY(!w.window->isVisible());
        QCOMPARE(w.boxCount("PLS File Save"), 0);
    }
}

void MainWindowTest::executeFromTheMenuRunsEcsiToTheEnd()
{
    TestWindow w;
    w.start();
    w.open(w.copyExample());
    QVERIFY(w.window->action(command::kRunStandard)->isEnabled());
    bool dialogShown = false;
    // The processing dialog exists only while the run goes on, and the run ends before trigger()
    // returns. The hook therefore looks for it at each help text and remembers whether it was seen
    // once, fully set up.
    w.onHelpLine = [&](const QString&) {
        ProcessingDialog* dialog = w.window->processingDialog();
        dialogShown = dialogShown || (dialog != nullptr && dialog->isVisible() &&
                                      dialog->windowTitle() == "PLS Processing");
    };
    w.window->action(command::kRunStandard)->trigger();

    QVERIFY(dialogShown);
    QCOMPARE(w.window->processingDialog(), nullptr);
    QVERIFY(!w.window->layer().busy());
    // The title of a saved model ends in a space after the file name; after the run it has "(1)"
    // there and a star in front.
    QCOMPARE(w.window->windowTitle(), QString("*Kestrova - ecsi.gph (1)"));  // results unsaved
    QVERIFY(w.helpLines.contains("Computation begins - initializing parameters(0)") ||
            !w.helpLines.filter("Computation begins").isEmpty());
    QVERIFY(!w.helpLines.filter("Computing inner and outer model weights - iteration cycle number: ")
                 .isEmpty());
    QCOMPARE(w.helpLines.last(), QString("Ready"));
    QCOMPARE(w.boxCount("PLS Deck Generation Results"), 1);
    // Together with the line above: the one box is the report of the deck generation, so no error
    // or question came up during the run.
    QCOMPARE(static_cast<int>(w.boxes.size()), 1);
    QVERIFY(w.window->menuBar()->isEnabled());
}

void MainWindowTest::whileExecuteRunsCommandsAndCloseAreIgnored()
{
    TestWindow w;
    w.start();
    w.open(w.copyExample());
    bool tried = false;
    // Both flags start at the value that fails, so the test cannot pass if the hook is never
    // reached.
    bool closed = true;
    bool menuEnabled = true;
    w.onHelpLine = [&](const QString& text) {
        if (tried || !text.startsWith("Computing inner"))
            return;
        // Set before the commands are tried, because they may change the help line themselves and
        // so enter this hook again.
        tried = true;
        menuEnabled = w.window->menuBar()->isEnabled();
        // Triggering the actions goes past the menu bar, whose being disabled would not stop them.
        // What is tried here is whether the commands themselves are turned away during a run.
        w.window->action(1001)->trigger();                   // New
        w.window->action(4003)->trigger();                   // hide the execute bar
        w.window->action(command::kRunBootstrap)->trigger();  // a second run
        closed = w.window->close();
    };
    w.window->action(command::kRunStandard)->trigger();

    QVERIFY(tried);
    QVERIFY(!closed);
    QVERIFY(!menuEnabled);
    QVERIFY(w.window->isVisible());
    QVERIFY(w.window->executeBar()->isVisible());
    QCOMPARE(w.window->windowTitle(), QString("*Kestrova - ecsi.gph (1)"));  // results unsaved
    QCOMPARE(w.boxCount("PLS File Save"), 0);
    // The commands are dropped, not put off: with an empty queue nothing can start after the run.
    // The bootstrap listing checked next would exist if the second run had taken place.
    QCOMPARE(w.window->layer().queuedCount(), std::size_t{0});
    QVERIFY(!fs::exists(nameForKind(*w.window->document(), kBootstrapListingKind, ".")));
}

void MainWindowTest::cancellingBootstrapGenerationStopsBeforeTheEngine()
{
    TestWindow w;
    w.start();
    w.open(w.copyExample());
    Document* doc = w.window->document();
    QVERIFY(doc != nullptr);
    // A thousand subsamples leave plenty to cancel when Escape comes at the third. The same number
    // must turn up as the maximum of the progress bar.
    doc->settings.bootstrapDecks = 1000;
    int progressMaximum = 0;
    bool pressed = false;
    w.onHelpLine = [&](const QString& text) {
        if (text.startsWith("Bootstrap subsample 3:") && !pressed) {
            ProcessingDialog* dialog = w.window->processingDialog();
            QVERIFY(dialog != nullptr);
            progressMaximum = w.window->progressBar()->maximum();
            pressed = true;
            // The key is posted, not sent, so it arrives as a real one would, when the generation
            // next lets events through. Sent directly, it would not show that the generation
            // handles events between subsamples.
            QCoreApplication::postEvent(
                dialog, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        }
    };
    w.window->action(command::kRunBootstrap)->trigger();

    QVERIFY(pressed);
    QCOMPARE(progressMaximum, 1000);
    // The cancel mark is still set after the command has ended, and no help text of the engine's
    // computation may have appeared.
    QVERIFY(w.window->commands().pipeline().run.cancel);
    QVERIFY(w.helpLines.filter("Computation begins").isEmpty());
    // The bound is ten and not four, because some subsamples may still be drawn before the posted
    // key is delivered.
    QVERIFY(w.helpLines.filter("Bootstrap subsample 10:").isEmpty());
    QVERIFY(!fs::exists(nameForKind(*doc, kBootstrapListingKind, ".")));
    QCOMPARE(w.boxes.size(), std::size_t{0});  // a cancelled generation says nothing
    // The random seed moved on: an unsaved change.
    QCOMPARE(w.window->windowTitle(), QString("*Kestrova - ecsi.gph "));
    QVERIFY(!w.window->progressBar()->isVisible());
}

void MainWindowTest::graphFileWinsOverBatchFileOnTheCommandLine()
{
    TestWindow w;
    const std::string graph = w.copyExample();
    const std::string batch = w.path("leave.plm");
    // Had this batch file been run, the window would have closed. That it stays visible with no
    // exit requested shows that the graph file alone was used.
    std::ofstream(batch) << "FILE EXIT_NO_SAVE\r\n";
    CommandLine line;
    line.graphFile = graph;
    line.batchFile = batch;
    w.start(line);
    QCOMPARE(w.window->document()->graphPath.str(), graph);
    QVERIFY(!w.window->layer().batch().isOpen());
    QVERIFY(!w.window->layer().exitRequested());
    QVERIFY(w.window->isVisible());

    // The counterpart: the same batch file without a graph does end the program, so the first half
    // would have noticed it.
    TestWindow batchOnly;
    CommandLine onlyBatch;
    onlyBatch.batchFile = batch;
    batchOnly.start(onlyBatch);
    QVERIFY(batchOnly.window->layer().exitRequested());
    QVERIFY(!batchOnly.window->isVisible());
}

void MainWindowTest::secondInstanceHandsOverItsCommandLine()
{
    TestWindow w;
    w.start();
    w.copyExample();
    const QString socket = w.dir.filePath("instance.socket");
    SingleInstance first(socket);
    QVERIFY(first.listen());
    QObject::connect(&first, &SingleInstance::commandLineReceived, w.window.get(),
                     &MainWindow::handOver);

    SingleInstance second(socket);
    // The name is relative and goes along with the sender's directory. The receiver must join the
    // two, which is why the document's path is compared with the full path below.
    QVERIFY(second.handOver({"ecsi.gph"}, w.dir.path()));
    // The command line travels through the socket and is handled in the event loop, so the result
    // needs waiting for.
    QTRY_COMPARE(w.window->windowTitle(), QString("Kestrova - ecsi.gph "));
    QCOMPARE(w.window->document()->graphPath.str(), w.path("ecsi.gph"));

    SingleInstance nobody(w.dir.filePath("nobody.socket"));
    // With nobody listening at the socket handOver returns false, which tells the caller that its
    // command line was not taken.
    QVERIFY(!nobody.handOver({"ecsi.gph"}, w.dir.path()));
}

void MainWindowTest::secondProgramStartHandsOverAndExits()
{
    QTemporaryDir runtime;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // Both programs get the same private runtime directory, so they find each other's socket and
    // not that of a Kestrova the user may be running. The settings file is private for the same
    // reason.
    env.insert("KESTROVA_INI", runtime.filePath("kestrova.ini"));
    QProcess first;
    first.setProcessEnvironment(env);
    first.start(KESTROVA_BINARY, {});
    QVERIFY(first.waitForStarted());
    // The second program may start only once the first has its socket; earlier it would find
    // nobody to hand over to and would stay as a window of its own.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(runtime.filePath("kestrova.socket")), 20000);

    QProcess second;
    second.setProcessEnvironment(env);
    // The named graph does not exist, and that is no matter for the second program: it hands over
    // its command line, ends with status 0 and leaves the first one running.
    second.start(KESTROVA_BINARY, {"-gnot-there.gph"});
    QVERIFY(second.waitForFinished(20000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(first.state(), QProcess::Running);
    // The first program would run on without end. Waiting after the kill lets it finish before its
    // QProcess is destroyed.
    first.kill();
    first.waitForFinished();
}

void MainWindowTest::helpLineDescribesTheHighlightedItem_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<int>("string");
    // The last column is the text expected, and it is not simply the next number. A disabled 2003
    // gives 2004 and a checked 4003 gives 4004, but a disabled 5012 gives 5014, while a checked
    // 4007 and a disabled 4023 keep their own number.
    QTest::newRow("enabled cut") << 2003 << true << false << 2003;
    QTest::newRow("disabled cut") << 2003 << false << false << 2004;
    QTest::newRow("disabled print") << 1016 << false << false << 1017;
    QTest::newRow("disabled execute") << 7005 << false << false << 7006;
    QTest::newRow("checked execute bar") << 4003 << true << true << 4004;
    QTest::newRow("checked select on") << 5003 << true << true << 5004;
    QTest::newRow("unchecked help line") << 4009 << true << false << 4009;
    QTest::newRow("checked zoom map") << 4007 << true << true << 4007;
    QTest::newRow("disabled logging") << 5012 << false << false << 5014;
    QTest::newRow("disabled redraw") << 4023 << false << false << 4023;
}

void MainWindowTest::helpLineDescribesTheHighlightedItem()
{
    QFETCH(int, command);
    QFETCH(bool, enabled);
    QFETCH(bool, checked);
    QFETCH(int, string);
    QCOMPARE(helpStringNumber(command, enabled, checked), string);
    QVERIFY(!helpString(string).empty());

    TestWindow w;
    w.start();
    QMenu* execute = w.window->menu(MenuId::Execute);
    // No menu is really opened here. The signals a menu would send are emitted by hand, in their
    // natural order: about to show, hovered, about to hide.
    emit execute->aboutToShow();
    emit execute->hovered(w.window->action(command::kRunStandard));  // no raw data: disabled
    // The texts come as string views, so the length is passed along and no terminating zero is
    // relied on.
    QCOMPARE(w.window->helpLine()->text(),
             QString::fromLatin1(helpString(7002).data(), helpString(7002).size()));
    emit w.window->menuBar()->hovered(w.window->menu(MenuId::View)->menuAction());
    QCOMPARE(w.window->helpLine()->text(), QString("Zoom, bars, results and the values shown"));
    emit execute->aboutToHide();
    QCOMPARE(w.window->helpLine()->text(), QString("Ready"));
}

void MainWindowTest::menuRulesFollowTheDocument()
{
    TestWindow w;
    w.start();
    // The rules for the Edit menu's items are brought up to date when the menu is about to show,
    // so the signal is sent before the items are looked at.
    emit w.window->menu(MenuId::Edit)->aboutToShow();
    for (int number : {2001, 2013, 2003, 2005, 2009, 2011})
        QVERIFY2(!w.window->action(number)->isEnabled(), qPrintable(QString::number(number)));
    QVERIFY(!w.window->action(1016)->isEnabled());
    QVERIFY(!w.window->action(command::kRunStandard)->isEnabled());
    // Extracting results is allowed even with an empty untitled model, unlike running and
    // printing.
    QVERIFY(w.window->action(command::kExtractResults)->isEnabled());
    QVERIFY(!w.window->action(7015)->isEnabled());
    QVERIFY(!w.window->action(5012)->isEnabled());

    w.open(w.copyExample());
    Document* doc = w.window->document();
    // Cut, Copy and Clear need a selection, so one construct is selected before the rules are
    // refreshed.
    doc->select(SelectionEntry::forConstruct(*doc->constructAt(0)));
    emit w.window->menu(MenuId::Edit)->aboutToShow();
    for (int number : {2003, 2005, 2009, 2011, 1016, 7001, 7003, 7005, 7009})
        QVERIFY2(w.window->action(number)->isEnabled(), qPrintable(QString::number(number)));

    // View toggles: the bar follows its flag, and the check mark the flag.
    w.window->action(4003)->trigger();
    QVERIFY(!w.window->executeBar()->isVisible());
    // The bar follows its flag at once; the check mark is looked at after the menu's signal, as a
    // user would see it on opening the menu.
    emit w.window->menu(MenuId::View)->aboutToShow();
    QVERIFY(!w.window->action(4003)->isChecked());
    w.window->action(5017)->trigger();
    QVERIFY(w.window->canvas()->whiteBackground());
    // The tools exclude one another: choosing the construct tool has to take the check mark from
    // the select tool as well.
    w.window->action(3003)->trigger();
    QCOMPARE(w.window->canvas()->tool(), Tool::Construct);
    QVERIFY(w.window->action(3003)->isChecked());
    QVERIFY(!w.window->action(3001)->isChecked());
    w.window->action(2009)->trigger();  // Clear deletes the selected construct
    QCOMPARE(doc->constructCount(), 6);
    w.window->action(4009)->trigger();
    // isHidden() tells whether the bar itself was hidden, whatever the state of its window.
    QVERIFY(w.window->statusBar()->isHidden());
    w.window->action(4009)->trigger();
    QVERIFY(!w.window->statusBar()->isHidden());
}

void MainWindowTest::shortcutsWorkAfterACanvasActionWithoutAMenuOpened()
{
    TestWindow w;
    w.window->start({});  // no start command: nothing but start-up refreshes the rules
    QVERIFY(!w.window->action(command::kRunStandard)->isEnabled());  // the bar's button too
    QVERIFY(!w.window->action(2009)->isEnabled());
    // Shortcuts reach a window only while it is active, so the key presses below would do nothing
    // before that.
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
    CanvasView* canvas = w.window->canvas();
    // Maps a point of the diagram to one of the widget, so the clicks hit the same places whatever
    // the zoom or scroll position.
    auto at = [&](int x, int y) { return canvas->toWidget({x, y}).toPoint(); };

    // Draw two constructs: Undo is enabled at once, and Ctrl+Z takes the second away.
    w.window->action(5003)->trigger();  // Select On off: the construct tool stays
    w.window->action(3003)->trigger();
    QTest::mouseClick(canvas, Qt::LeftButton, {}, at(200, 200));
    QTest::mouseClick(canvas, Qt::LeftButton, {}, at(500, 200));
    QCOMPARE(w.doc().constructCount(), 2);
    QVERIFY(w.window->action(2001)->isEnabled());
    canvas->setFocus();
    QTest::keyClick(canvas, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w.doc().constructCount(), 1);

    // Select it with the mouse: Copy, Cut and Delete work from the keyboard.
    w.window->action(3001)->trigger();
    // The undo removed the construct at 500, so the click at 200 finds the one that is left.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, at(200, 200));
    QCOMPARE(w.doc().selection().size(), std::size_t{1});
    for (int number : {2003, 2005, 2009})
        QVERIFY2(w.window->action(number)->isEnabled(), qPrintable(QString::number(number)));
    QVERIFY(w.window->action(1016)->isEnabled());  // something to print: Ctrl+P
    QTest::keyClick(canvas, Qt::Key_C, Qt::ControlModifier);
    // The copy is on the clipboard as text and carries the word from the new construct's label. It
    // also makes Paste available, with no menu opened in between.
    QVERIFY(QGuiApplication::clipboard()->text().contains("Construct"));
    QVERIFY(w.window->action(2007)->isEnabled());
    QTest::keyClick(canvas, Qt::Key_Delete);
    QCOMPARE(w.doc().constructCount(), 0);
    // Deleting the last construct must switch off Clear and Print again, just as the drawing
    // switched them on.
    QVERIFY(!w.window->action(2009)->isEnabled());
    QVERIFY(!w.window->action(1016)->isEnabled());
}

void MainWindowTest::handOverClosesThePopUpsAndDialogsOfTheReplacedModel()
{
    TestWindow w;
    w.start();
    w.open(w.copyExample());
    CanvasView* canvas = w.window->canvas();
    const Construct& first = *w.doc().constructAt(0);
    const QPoint on = canvas->toWidget({first.x, first.y}).toPoint();
    QTest::mouseClick(canvas, Qt::RightButton, {}, on);
    // QPointers turn null when their object is deleted. The checks further down accept both ways
    // of going away, hidden or destroyed, and a plain pointer could not be tested after the
    // second.
    QPointer<QMenu> popup = canvas->popup();
    QVERIFY(popup != nullptr && popup->isVisible());
    QAction* ghost = nullptr;
    for (QAction* a : popup->actions())
        if (a->text() == "Toggle Ghost Mode")
            ghost = a;
    QVERIFY(ghost != nullptr);
    QPointer<QAction> ghostAction = ghost;

    w.command(command::kLinkAllFiles);
    QPointer<LinkFilesDialog> links = w.dialog<LinkFilesDialog>();
    QVERIFY(links != nullptr && links->isVisible());
    // Typed but not accepted: this name belongs to the old model and must not reach the one that
    // replaces it.
    links->field(LinkField::Deck)->setText(QString::fromStdString(w.path("old.pls")));

    // A second start of the program hands over another graph file.
    fs::copy_file(w.path("ecsi.gph"), w.path("second.gph"));
    w.window->handOver({"second.gph"}, w.dir.path());
    QTRY_COMPARE(w.doc().graphPath.str(), w.path("second.gph"));
    QVERIFY(popup.isNull() || !popup->isVisible());
    QVERIFY(links.isNull() || !links->isVisible());
    if (ghostAction)
        ghostAction->trigger();  // even a stale action finds nothing it could touch
    // The new model is a copy of the same graph, so its first construct is the counterpart of the
    // one the pop-up was opened on. It must be neither ghosted nor marked as modified.
    QVERIFY(!w.doc().constructAt(0)->ghost);
    QVERIFY(w.doc().files.deck.str() != w.path("old.pls"));
    QVERIFY(!w.doc().modified());
}

void MainWindowTest::preferencesHaveOneOwner()
{
    TestWindow w;
    w.start();
    chooseEditor(w, "/usr/bin/mousepad");
    w.command(6004);
    auto* memory = w.dialog<MemoryDialog>();
    QVERIFY(memory != nullptr);
    auto* real = memory->findChild<QLineEdit*>("realMemory");
    QVERIFY(real != nullptr);
    real->setText("123456");
    memory->accept();
    // OK in the dialog reaches the pipeline's options at once, before anything is saved.
    QCOMPARE(w.window->commands().pipeline().options.memoryReal, 123456);

    w.command(5002);  // Save Current keeps the editor and the memory chosen since start-up
    // value_or turns a missing key into an empty text, so the comparison fails with a message
    // instead of reading an empty optional.
    QCOMPARE(w.ini->value("KESTROVA", "EDITOR").value_or(""), std::string("/usr/bin/mousepad"));
    QCOMPARE(w.ini->value("KESTROVA", "MEMORY_REAL").value_or(""), std::string("123456"));
}

// The model a new user draws first, run: no value, name or label runs into another, and the
// whole diagram stays in view beside the results tables the run opens.
void MainWindowTest::aDrawnModelsTextsStayApartAfterARun()
{
    TestWindow w;
    fs::copy_file(kEcsiExample / "mobi.raw", w.path("mobi.raw"));
    w.start();
    // A fixed size, so that the check on the visible diagram at the end does not depend on how
    // large the screen is.
    w.window->resize(1280, 800);
    w.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    w.command(window_command::kNew);
    LinkedFiles files = w.doc().files;
    files.rawData.assign(w.path("mobi.raw"));
    w.window->commands().linkFiles(files);
    drawThreeConstructs(w.doc());
    // The constructs were put into the document directly and not by a command, so the window has
    // to be told.
    w.window->documentChanged();
    w.window->canvas()->showWholeDiagram();
    w.choices[FileChoice::SaveGraph] = w.path("drawn.gph");
    w.command(command::kSaveAs);
    w.command(command::kRunStandard);
    // The flag word may hold other bits too, so the present bit is masked out before it is
    // compared.
    QCOMPARE(w.doc().constructAt(2)->valueFlags[kConstructRSquared] & kValuePresent,
             kValuePresent);

    // The pixels do not matter here. paintDiagram also reports the texts it draws with their
    // boxes, so a tiny image is enough to paint on.
    QImage image(16, 16, QImage::Format_RGB32);
    QPainter painter(&image);
    std::vector<DrawnText> texts;
    paintDiagram(painter, w.doc(), w.window->canvas()->style(), &texts);
    painter.end();
    std::map<DrawnText::Kind, int> kinds;
    for (const DrawnText& t : texts)
        ++kinds[t.kind];
    QCOMPARE(kinds[DrawnText::Kind::Label], 3);
    // Eleven indicators give 11 names and 2 x 11 = 22 values. Two paths give two path values, and
    // the constructs at 1 and 2 are the ones with an R-squared.
    QCOMPARE(kinds[DrawnText::Kind::Name], 11);
    QCOMPARE(kinds[DrawnText::Kind::RSquared], 2);
    QCOMPARE(kinds[DrawnText::Kind::IndicatorValue], 22);  // a loading and a weight each
    QCOMPARE(kinds[DrawnText::Kind::PathValue], 2);
    // The R-squared says what it is.
    QStringList rsquared;
    for (const DrawnText& t : texts)
        if (t.kind == DrawnText::Kind::RSquared)
            rsquared << t.text;
    QCOMPARE(rsquared, (QStringList{
                           QString::fromUtf8("R\u00B2 = ") +
                               QString::number(w.doc().constructAt(1)->values[kConstructRSquared], 'f', 3),
                           QString::fromUtf8("R\u00B2 = ") +
                               QString::number(w.doc().constructAt(2)->values[kConstructRSquared], 'f', 3)}));
    // Each pair is compared once, since j starts after i. The 40 texts counted above make 40 x 39
    // / 2 = 780 pairs.
    for (std::size_t i = 0; i < texts.size(); ++i)
        for (std::size_t j = i + 1; j < texts.size(); ++j)
            QVERIFY2(!texts[i].box.intersects(texts[j].box),
                     qPrintable(QString("\"%1\" and \"%2\" overlap").arg(texts[i].text, texts[j].text)));

    // A legend says what the two values on an indicator link are.
    const auto legend = [&w] { return w.window->findChild<QLabel*>("valuesLegend")->text(); };
    QCOMPARE(legend(), QString("Indicator links: loading (weight)"));
    // The legend follows the directions of the blocks in use: with one of three turned it explains
    // both orders, and with all three turned only the formative one is left.
    w.doc().toggleIndicatorDirection(*w.doc().constructAt(2));
    QCOMPARE(legend(), QString("Indicator links: loading (weight); formative blocks: weight (loading)"));
    w.doc().toggleIndicatorDirection(*w.doc().constructAt(0));
    w.doc().toggleIndicatorDirection(*w.doc().constructAt(1));
    QCOMPARE(legend(), QString("Indicator links: weight (loading)"));
    // Three undos for the three toggles, after which the legend must be back at its first text.
    for (int i = 0; i < 3; ++i)
        w.doc().undo();
    QCOMPARE(legend(), QString("Indicator links: loading (weight)"));
    w.command(4015);  // View > Show Indicator Values: off
    QCOMPARE(legend(), QString());
    w.command(4015);
    // The toggles touched the model, so it is run afresh before the colour of the values is
    // examined.
    w.command(command::kRunStandard);

    // The values are drawn black; once the model changes, grey until the next run.
    const auto valueInk = [&w] {
        const QRect extent = diagramExtent(w.doc(), w.window->canvas()->style());
        // QRect::right() is the last column inside the rectangle, so one is added to make it fit:
        // a rectangle from 0 with width 10 has its right at 9. The same goes for the bottom.
        QImage picture(extent.right() + 1, extent.bottom() + 1, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QPainter paint(&picture);
        std::vector<DrawnText> drawn;
        paintDiagram(paint, w.doc(), w.window->canvas()->style(), &drawn);
        paint.end();
        std::pair<int, int> blackAndGrey{0, 0};  // pure black pixels, and all dark ones
        for (const DrawnText& t : drawn) {
            // Labels and names are no results, so their ink must stay out of the count.
            if (t.kind != DrawnText::Kind::RSquared && t.kind != DrawnText::Kind::PathValue)
                continue;
            for (int y = t.box.top(); y <= t.box.bottom(); ++y)
                for (int x = t.box.left(); x <= t.box.right(); ++x) {
                    const QColor c = picture.pixelColor(x, y);
                    blackAndGrey.first += c == Qt::black;
                    // Black has a grey value of 0, so black pixels are counted here too; white, at
                    // 255, is not. Grey text therefore gives a first number of 0 and a second
                    // above 0.
                    blackAndGrey.second += qGray(c.rgb()) < 160;  // ink of any darkness
                }
        }
        return blackAndGrey;
    };
    const auto fresh = valueInk();
    QVERIFY(fresh.first > 0);
    w.doc().moveObject(SelectionEntry::forConstruct(*w.doc().constructAt(0)), 310, 300);
    // The count is taken inside the box of each text, wherever it was drawn, so the same ink must
    // be found after the construct has moved.
    QCOMPARE(valueInk(), fresh);  // moving changes no result
    w.doc().relabelConstruct(*w.doc().constructAt(0), "Corporate image");
    const auto stale = valueInk();
    // No black is left but there is still ink: outdated values turn grey and do not disappear.
    QCOMPARE(stale.first, 0);
    QVERIFY(stale.second > 0);
    // Two undos, one for the new label and one for the move, before the run that makes the values
    // black again.
    w.doc().undo();
    w.doc().undo();
    w.command(command::kRunStandard);
    QVERIFY(valueInk().first > 0);

    // The tables took room from the diagram, which is still seen whole.
    QCoreApplication::processEvents();
    QVERIFY(w.window->resultsTables()->isVisible());
    const QRect extent = diagramExtent(w.doc(), w.window->canvas()->style());
    QVERIFY2(w.window->canvas()->visibleRect().contains(extent),
             qPrintable(QString("%1 %2 %3 %4").arg(extent.left()).arg(extent.top()).arg(extent.right()).arg(extent.bottom())));
}

void MainWindowTest::everyItemIsACommandOfOneTableWithItsMenuText()
{
    TestWindow w;
    w.start();
    for (const WindowCommandEntry& entry : MainWindow::commandTable())
        QVERIFY2(findCommand(entry.number) == nullptr, qPrintable(QString::number(entry.number)));
    // The texts of the items the program shares with its manual.
    const std::map<int, QString> texts = {
        {1001, "New"}, {1002, "Open..."}, {1005, "Links"}, {1012, "Save"}, {1014, "Save as"},
        {1016, "Print"}, {1018, "Print setup..."}, {1019, "Exit"}, {2001, "Undo"},
        {2003, "Cut"}, {2005, "Copy"}, {2007, "Paste"}, {2009, "Clear"}, {2011, "Clear all..."},
        {4001, "Normal size"}, {4002, "Fit To Window"}, {4011, "Show *.lst"},
        {4013, "Show *.out"}, {4019, "Show Construct RSQR"}, {5001, "Reset Defaults"},
        {5002, "Save Current"}, {5003, "Select On"}, {5005, "Editor..."}, {6004, "Memory"},
        {6005, "Kelvo's Options"}, {7001, "Generate, Run, Extract"}, {7013, "Extract Results"},
        {8004, "About Kestrova..."}};
    // This item is otherwise added when a model is opened; adding it here brings number 6005 into
    // the check.
    w.window->addKelvoItem();
    int items = 0;
    for (QAction* a : w.window->findChildren<QAction*>()) {
        bool known = false;
        const int number = a->data().toInt(&known);
        // Leaves out the actions that carry no command number, and those that merely open a
        // submenu.
        if (!known || a->menu() != nullptr || number == 0)
            continue;
        ++items;
        const CommandEntry* shell = findCommand(number);
        const WindowCommandEntry* own = MainWindow::findCommand(number);
        QString text = a->text();
        text.remove('&');
        if (number == 7015) {  // "Create graph" stays disabled and runs nothing
            QVERIFY(shell == nullptr && own == nullptr);
            continue;
        }
        // Comparing the two booleans for difference is an exclusive or: the number must be in
        // exactly one of the tables, and the name is then taken from that one.
        QVERIFY2((shell != nullptr) != (own != nullptr), qPrintable(text));
        const std::string_view name = shell != nullptr ? shell->name : own->name;
        QCOMPARE(text, QString::fromUtf8(name.data(), qsizetype(name.size())));
        if (const auto found = texts.find(number); found != texts.end())
            QCOMPARE(text, found->second);
    }
    // Guards the loop itself: had the search found few actions or none, the checks inside would
    // have passed without testing much.
    QVERIFY(items > 60);
}

void MainWindowTest::smallerFaultsOfTheWindow()
{
    // Export Diagram, when disabled, has a help text of its own.
    QCOMPARE(helpString(helpStringNumber(window_command::kExportDiagram, false, false)),
             std::string_view("Nothing to export: the model has no constructs or text items"));
    QCOMPARE(helpString(helpStringNumber(window_command::kImportModel, true, false)),
             std::string_view("Make a model from its text and its data from a CSV file"));

    // A graph named on the command line makes its folder the next dialog's.
    TestWindow w;
    // The graph lies one folder below the window's own directory, so the dialog's folder can only
    // come out right if it was taken from the graph's path.
    fs::create_directory(w.path("models"));
    for (const char* name : {"ecsi.gph", "mobi.raw"})
        fs::copy_file(kEcsiExample / name, w.path(std::string("models/") + name));
    CommandLine line;
    line.graphFile = w.path("models/ecsi.gph");
    w.start(line);
    QCOMPARE(w.doc().graphPath.str(), w.path("models/ecsi.gph"));
    QCOMPARE(w.window->fileDialogDirectory(), w.path("models"));

    // The zoom map takes no input while a run goes on.
    bool mapEnabledDuringRun = false;
    w.onHelpLine = [&](const QString&) {
        // Help texts also change outside a run, when there is no processing dialog; those are
        // passed over. Once the map was seen enabled the flag stays set, so a single slip fails
        // the test.
        if (w.window->processingDialog() != nullptr)
            mapEnabledDuringRun = mapEnabledDuringRun || w.window->zoomMap()->isEnabled();
    };
    w.command(command::kRunStandard);
    w.onHelpLine = nullptr;
    QVERIFY(!mapEnabledDuringRun);
    QVERIFY(w.window->zoomMap()->isEnabled());

    // Print setup is the page set-up dialog, and the next print starts from its page.
    w.window->host().answerPageSetup = [](QPageLayout& layout) {
        layout.setOrientation(QPageLayout::Landscape);
        return true;
    };
    w.command(window_command::kPrintSetup);
    // Starts as portrait, so landscape afterwards can come only from the printer handed to the
    // print dialog.
    QPageLayout::Orientation printed = QPageLayout::Portrait;
    w.window->host().answerPrintDialog = [&](QPrinter& printer, bool&) {
        printed = printer.pageLayout().orientation();
        return false;  // cancelled: nothing printed
    };
    w.command(window_command::kPrint);
    QCOMPARE(printed, QPageLayout::Landscape);
}

namespace {

// The window's canvas driven with the mouse, at logical points.
struct Mouse {
    // A reference to the test's window, which must outlive this object.
    TestWindow& w;

    QPoint at(QPoint logical) const { return w.window->canvas()->toWidget(logical).toPoint(); }
    void click(QPoint p, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(w.window->canvas(), button, {}, at(p));
    }
    void drag(QPoint from, QPoint to)
    {
        CanvasView* canvas = w.window->canvas();
        QTest::mousePress(canvas, Qt::LeftButton, {}, at(from));
        // Two moves, over the midpoint and to the end, so that the canvas sees the pointer travel
        // with the button held before it is released.
        QTest::mouseMove(canvas, at((from + to) / 2));
        QTest::mouseMove(canvas, at(to));
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, at(to));
    }
    // Chooses TEXT in the pop-up menu of the object at P.
    void popup(QPoint p, const QString& text)
    {
        click(p, Qt::RightButton);
        QMenu* menu = w.window->canvas()->popup();
        QVERIFY(menu != nullptr);
        for (QAction* a : menu->actions()) {
            if (a->text() == text) {
                // The menu is closed before its item is triggered, as when a user chooses it. The
                // loop is left right afterwards, because the command may do away with the menu
                // whose actions it walks through.
                menu->close();
                a->trigger();
                return;
            }
        }
        QFAIL(qPrintable("no pop-up item " + text));
    }
};

// The construct at P labelled LABEL with the indicators NAMES, through its pop-up menu's
// "Indicators..." dialog.
void assignIndicators(TestWindow& w, Mouse& mouse, QPoint p, const QString& label,
                      const QStringList& names)
{
    mouse.popup(p, "&Indicators...");
    auto* dialog = w.dialog<AssignIndicatorsDialog>();
    QVERIFY(dialog != nullptr);
    dialog->findChild<QPlainTextEdit*>("label")->setPlainText(label);
    auto* unused = dialog->findChild<QListWidget*>("unusedIndicators");
    for (const QString& name : names) {
        // Matching by the start lets a list entry hold more than the bare name. The name must
        // still be in the unused list, so one indicator cannot be given to two constructs this
        // way.
        const QList<QListWidgetItem*> found = unused->findItems(name, Qt::MatchStartsWith);
        QVERIFY2(!found.isEmpty(), qPrintable(name));
        found.front()->setSelected(true);
    }
    dialog->findChild<QPushButton*>("assign")->click();
    dialog->accept();
    // As in chooseEditor: the next call looks for a dialog of the same type and must not meet this
    // one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

void MainWindowTest::aNewUsersFirstModelFromStartToReopen()
{
    TestWindow w;
    // The untitled model's run writes its deck and listing in the working directory.
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(w.dir.path()));
    // The guard also runs when a failed check returns early. Being declared after the TestWindow
    // it is destroyed first, so the process has left the temporary directory before that window
    // goes.
    const auto restore = qScopeGuard([&] { QDir::setCurrent(before); });
    for (const char* name : {"mobi.raw"})
        fs::copy_file(kEcsiExample / name, w.path(name));
    w.start();
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
    QVERIFY(w.window->startPage()->isVisible());
    Mouse mouse{w};

    // Link the data: the data line says what they hold.
    w.command(command::kLinkAllFiles);
    auto* links = w.dialog<LinkFilesDialog>();
    QVERIFY(links != nullptr);
    links->field(LinkField::RawData)->setText(QString::fromStdString(w.path("mobi.raw")));
    links->accept();
    // Accepting the dialog reads the data at once, before any construct exists.
    QVERIFY(w.window->layer().rawDataReady());
    QCOMPARE(w.window->findChild<QLabel*>("dataLine")->text(),
             QString("mobi.raw: 250 cases, 24 variables"));

    // "New model" on the start page picks the construct tool; three constructs are drawn.
    w.window->startPage()->findChild<QPushButton*>("startNew")->click();
    QVERIFY(!w.window->startPage()->isVisible());
    const QPoint image(300, 300), satisfaction(900, 300), loyalty(1500, 300);
    for (QPoint p : {image, satisfaction, loyalty}) {
        // With Select On the window goes back to the select tool after a construct is drawn, so
        // the tool is chosen anew for each one.
        w.command(3003);
        mouse.click(p);
    }
    QCOMPARE(w.doc().constructCount(), 3);
    QVERIFY(w.window->windowTitle().startsWith('*'));

    // Indicators, and a label given twice by mistake.
    assignIndicators(w, mouse, image, "Image", {"IMAG1", "IMAG2", "IMAG3"});
    assignIndicators(w, mouse, satisfaction, "Satisfaction", {"CUSA1", "CUSA2", "CUSA3"});
    assignIndicators(w, mouse, loyalty, "Satisfaction", {"CUSL1", "CUSL2", "CUSL3"});
    QCOMPARE(w.doc().constructAt(2)->indicatorCount(), 3);

    // Paths, with one that closes a cycle.
    for (auto [from, to] : {std::pair(image, satisfaction), std::pair(satisfaction, loyalty),
                            std::pair(loyalty, image)}) {
        // The link tool is chosen anew for each path as well. The first two paths form a chain,
        // and the third leads from its end back to its start.
        w.command(3004);
        mouse.drag(from, to);
    }
    // Drawing accepts the path that closes the cycle; it is the model check that objects to it.
    QCOMPARE(w.doc().totalLinks(), 3);

    // The run stops with the list, naming the constructs in full.
    w.command(window_command::kCheckModel);
    QCOMPARE(w.boxCount("Kestrova Model Check"), 1);
    const std::string list = w.boxes.back().text;
    // "Satisfaction" stands here twice in a row because the second and the third construct both
    // carry that label by now.
    QVERIFY2(list.find("The paths form a cycle: \"Image\" -> \"Satisfaction\" -> "
                       "\"Satisfaction\" -> \"Image\".") != std::string::npos, list.c_str());
    QVERIFY(list.find("2 constructs are labelled \"Satisfaction\"") != std::string::npos);
    w.command(command::kRunStandard);
    // The run makes the same check by itself, hence the second box. This one is an error, and the
    // construct without a value below shows that nothing was computed.
    QCOMPARE(w.boxCount("Kestrova Model Check"), 2);
    QCOMPARE(w.boxes.back().icon, Icon::Error);
    QCOMPARE(w.doc().constructAt(0)->valueFlags[kConstructRSquared] & kValuePresent, 0);

    // Ctrl+Z takes the last path away; the label is put right in its dialog.
    w.window->canvas()->setFocus();
    // Neither the check nor the refused run may leave an undo step, so this undo still meets the
    // last path: three links become two.
    QTest::keyClick(w.window->canvas(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w.doc().totalLinks(), 2);
    mouse.popup(loyalty, "&Label...");
    auto* label = w.dialog<LabelConstructDialog>();
    QVERIFY(label != nullptr);
    label->findChild<QPlainTextEdit*>("label")->setPlainText("Loyalty");
    label->accept();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    w.command(window_command::kCheckModel);
    QCOMPARE(w.boxes.back().text,
             std::string("The model is ready to run: the checks found nothing wrong."));

    // Run: the values come back into the diagram.
    w.window->action(command::kRunStandard)->trigger();
    QCOMPARE(w.boxCount("Kestrova Error"), 0);
    QVERIFY(w.doc().constructAt(1)->valueFlags[kConstructRSquared] & kValuePresent);
    // Kept to be compared after reopening, where it shows that the results are saved with the
    // graph and need no new run.
    const double rsquared = w.doc().constructAt(1)->values[kConstructRSquared];
    QVERIFY(rsquared > 0.0 && rsquared < 1.0);

    w.window->activateWindow();  // back from the processing dialog, as a window manager does
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
    w.window->canvas()->setFocus();
    // Ctrl+Z after the run takes back the user's last edit, the label, not anything the run
    // did; Ctrl+Y puts it back.
    QTest::keyClick(w.window->canvas(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w.doc().constructAt(2)->label.str(), std::string("Satisfaction"));
    QTest::keyClick(w.window->canvas(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(w.doc().constructAt(2)->label.str(), std::string("Loyalty"));
    // Save with Ctrl+S under a name asked for.
    w.choices[FileChoice::SaveGraph] = w.path("first");
    QTest::keyClick(w.window->canvas(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(fs::exists(w.path("first.gph")));
    QVERIFY(!w.window->windowTitle().startsWith('*'));

    // Reopen it from File > Recent Files.
    w.command(1001);
    QCOMPARE(w.doc().constructCount(), 0);
    QVERIFY(w.window->startPage()->isVisible());
    QMenu* recent = w.window->findChild<QMenu*>("recentFiles");
    // The menu is not really opened, so the signal on which it brings its list up to date is sent
    // by hand.
    emit recent->aboutToShow();
    QVERIFY(!recent->actions().isEmpty());
    // The file saved last comes first; the ampersand makes its number the key that chooses it.
    QCOMPARE(recent->actions().front()->text(), QString("&1 first.gph"));
    recent->actions().front()->trigger();
    QCOMPARE(w.doc().graphPath.str(), w.path("first.gph"));
    QCOMPARE(w.doc().constructCount(), 3);
    QCOMPARE(w.doc().constructAt(2)->label.str(), std::string("Loyalty"));
    QCOMPARE(w.doc().totalLinks(), 2);
    QCOMPARE(w.doc().constructAt(1)->values[kConstructRSquared], rsquared);
    // The link to the raw data was saved in the graph, so opening it makes the data ready without
    // the link dialog.
    QVERIFY(w.window->layer().rawDataReady());
    QVERIFY(!w.window->startPage()->isVisible());
    QCOMPARE(w.window->windowTitle(), QString("Kestrova - first.gph "));
}

void MainWindowTest::fontCommandsSetTheDiagramsFonts()
{
    TestWindow w;
    w.open(w.copyExample());
    std::optional<QFont> answer;
    // Captured by reference, so a later assignment to answer changes the reply. While it is empty
    // the font dialog counts as cancelled.
    w.window->host().answerFont = [&answer](const QFont&) { return answer; };
    // Bound once and read after each command, so it has to refer to the canvas's own style and not
    // to a copy.
    const DiagramFonts& fonts = w.window->canvas()->style().fonts;

    w.window->action(5007)->trigger();  // cancelled: nothing changes
    QVERIFY(!fonts.construct.has_value());
    answer = QFont(QStringLiteral("DejaVu Serif"), 14);
    w.window->action(5007)->trigger();
    QCOMPARE(fonts.construct, answer);
    QVERIFY(!fonts.indicator.has_value() && !fonts.path.has_value());

    // An object's Font... chooses the font of its kind.
    Document* doc = w.window->document();
    Construct& c = *doc->constructAt(0);
    answer = QFont(QStringLiteral("DejaVu Sans Mono"), 9);
    // The signal is emitted directly, in place of choosing Font... in an object's pop-up menu. The
    // kind of the selected object decides which font is set: indicator here, path below.
    emit w.window->canvas()->objectCommand(
        ObjectCommand::Font, SelectionEntry::forAttachedIndicator(c, *c.indicators.begin()));
    QCOMPARE(fonts.indicator, answer);
    emit w.window->canvas()->objectCommand(ObjectCommand::Font,
                                           SelectionEntry::forLink(c, *c.links.begin()));
    QCOMPARE(fonts.path, answer);
}

void MainWindowTest::aboutShowsTheVersionText()
{
    QVERIFY(QRegularExpression("^Version 03\\.00 Build \\d\\d+$").match(versionText()).hasMatch());
    TestWindow w;
    w.start();
    w.window->action(8004)->trigger();
    auto* about = w.window->findChild<AboutDialog*>();
    QVERIFY(about != nullptr);
    QVERIFY(about->isVisible());
    QCOMPARE(about->windowTitle(), QString("About Kestrova"));
    QCOMPARE(about->findChild<QLabel*>("version")->text(), versionText());
    about->accept();
}

void MainWindowTest::helpContentsOpensTheOwnHelpPages()
{
    TestWindow w;
    w.start();
    w.window->action(8001)->trigger();
    QVERIFY(w.window->helpWindow() != nullptr);
    QVERIFY(w.window->helpWindow()->isVisible());
    QCOMPARE(w.window->helpWindow()->currentPage(), QString(kContentsPage));
    for (const char* page : {"index", "getting-started", "drawing-a-model", "running-analyses",
                             "reading-results", "batch-files", "using-help"})
        QVERIFY2(w.window->helpWindow()->showPage(QString("%1.html").arg(page)), page);
    w.window->action(8003)->trigger();
    QCOMPARE(w.window->helpWindow()->currentPage(), QString(kUsingHelpPage));
    QCOMPARE(w.boxCount("PLS Help Debug"), 0);
}

void MainWindowTest::missingHelpPagesAreReported()
{
    TestWindow w;
    w.start();
    // A data directory without help pages, as when the program was copied without its
    // share directory.
    ::setenv("KESTROVA_DATA_DIR", w.path("empty").c_str(), 1);
    // The variable is set only around this command, which looks it up when it runs. The tests
    // share one process, so leaving it set would hide the help pages from those that follow.
    w.window->action(8001)->trigger();
    ::unsetenv("KESTROVA_DATA_DIR");
    QCOMPARE(w.boxCount("PLS Help Debug"), 1);
    QCOMPARE(w.boxes.back().text, std::string("Starting WinHelp...failure."));
}

void MainWindowTest::resultsOpenInTheEditorWithoutAShell()
{
    TestWindow w;
    // An editor that writes each argument it was given on a line of its own.
    const std::string editor = w.path("editor.sh");
    const std::string record = w.path("arguments.txt");
    // The script writes under another name and then renames, which happens in one step. The test,
    // waiting for the record to exist, thus cannot read a half-written file.
    std::ofstream(editor) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '" << record
                          << ".tmp' && mv '" << record << ".tmp' '" << record << "'\n";
    fs::permissions(editor, fs::perms::owner_all);
    w.start();
    chooseEditor(w, editor);
    // A shell would split this name at the spaces and the semicolon and run the part in brackets.
    // Passed on directly, it arrives unchanged as a single argument.
    fs::create_directory(w.path("a dir; $(touch x)"));
    const std::string graph = w.path("a dir; $(touch x)/ecsi.gph");
    fs::copy_file(kEcsiExample / "ecsi.gph", graph);
    fs::copy_file(kEcsiExample / "mobi.raw", w.path("a dir; $(touch x)/mobi.raw"));
    w.open(graph);
    w.window->action(4008)->trigger();
    // The editor is a process of its own, so its record appears some time after the command has
    // returned.
    QTRY_VERIFY(fs::exists(record));
    std::ifstream in(record);
    std::vector<std::string> args;
    for (std::string line; std::getline(in, line);)
        args.push_back(line);
    // The listing's name comes from the graph's: ecsi.gph gives ecsi.lst in the same folder.
    QCOMPARE(args, std::vector<std::string>{w.path("a dir; $(touch x)/ecsi.lst")});
    QVERIFY(!fs::exists(w.path("x")));
    QCOMPARE(w.window->resultsWindow(), nullptr);

    chooseEditor(w, w.path("no-such-editor"));
    w.window->action(4008)->trigger();
    QCOMPARE(w.boxCount("Kestrova Error"), 1);
    QCOMPARE(w.boxes.back().text, std::string("WinExec failed; error code = 2"));
}

void MainWindowTest::resultsWithoutAnEditorShowTheListingInTheViewer()
{
    TestWindow w;
    w.start();
    w.open(w.copyExample());
    // Written by the test itself; no run is needed, as the viewer shows whatever the listing file
    // holds.
    std::ofstream(w.path("ecsi.lst")) << "first line\nsecond line\n";
    QCOMPARE(w.window->resultsWindow(), nullptr);
    w.window->action(4008)->trigger();  // no editor chosen
    QVERIFY(w.window->resultsWindow() != nullptr);
    QCOMPARE(w.window->resultsWindow()->windowTitle(), QString("PLS Text Viewer"));
    QCOMPARE(w.window->resultsWindow()->text(), QString("first line\nsecond line\n"));
    QCOMPARE(w.boxes.size(), std::size_t{0});

    // View > Text Viewer closes and opens it, filled from the listing of the open model.
    QAction* viewer = w.window->action(window_command::kTextViewer);
    QVERIFY(w.window->menu(MenuId::View)->actions().contains(viewer));
    emit w.window->menu(MenuId::View)->aboutToShow();
    QVERIFY(viewer->isChecked());
    viewer->trigger();
    QTRY_COMPARE(w.window->resultsWindow(), nullptr);
    // The listing changes while the viewer is closed, so opening it again must read the file anew
    // and not bring back the old text.
    std::ofstream(w.path("ecsi.lst")) << "run two\n";
    viewer->trigger();
    QVERIFY(w.window->resultsWindow() != nullptr);
    QCOMPARE(w.window->resultsWindow()->text(), QString("run two\n"));
}

void MainWindowTest::iconsAreSharpAtTwiceTheScale()
{
    for (const char* name :
         {"select", "zoom", "construct", "link", "text", "run", "results", "extract"}) {
        const QIcon icon = drawnIcon(name);
        QVERIFY2(!icon.isNull(), name);
        // The size is in logical pixels: 24 at a ratio of 2.0 makes an image of 48 x 48 device
        // pixels.
        const QPixmap doubled = icon.pixmap(QSize(24, 24), 2.0);
        QCOMPARE(doubled.size(), QSize(48, 48));
        QCOMPARE(doubled.devicePixelRatio(), 2.0);
        // Drawn anew at 48 pixels rather than the 24-pixel image blown up.
        const QImage blownUp =
            icon.pixmap(QSize(24, 24), 1.0).toImage().scaled(48, 48).convertToFormat(
                QImage::Format_ARGB32_Premultiplied);
        // Both images are brought to one format first, because a difference in format alone would
        // make them unequal and let a merely enlarged icon pass.
        QVERIFY2(doubled.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied) != blownUp,
                 name);
    }
}

}  // namespace kestrova::gui
