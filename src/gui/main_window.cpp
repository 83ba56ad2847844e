#include "gui/main_window.h"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "deck/file_naming.h"
#include "gui/diagram_painter.h"
#include "gui/help_strings.h"
#include "gui/example_model.h"
#include "gui/help_window.h"
#include "gui/icons.h"
#include "gui/object_dialogs.h"
#include "gui/options_dialogs.h"
#include "gui/processing_dialog.h"
#include "gui/recent_files.h"
#include "gui/result_viewer.h"
#include "gui/results_window.h"
#include "gui/start_page.h"
#include "gui/text_viewer.h"
#include "model/document.h"
#include "shell/arrange_diagram.h"
#include "support/profile.h"

namespace kestrova::gui {

namespace {

QString qText(const std::string& s)
{
    return QString::fromStdString(s);
}

constexpr MenuId kMenuOrder[] = {MenuId::File,    MenuId::Edit,        MenuId::Tool,
                                 MenuId::View,    MenuId::Layout,      MenuId::Preferences,
                                 MenuId::Options, MenuId::Execute,     MenuId::Help};

// The help string of each menu of the menu bar: 1000 times its place among the menus of
// menu bar 41 without Layout, which has a string of its own.
int menuStringNumber(MenuId id)
{
    switch (id) {
    case MenuId::File: return popupStringNumber(0);
    case MenuId::Edit: return popupStringNumber(1);
    case MenuId::Tool: return popupStringNumber(2);
    case MenuId::View: return popupStringNumber(3);
    case MenuId::Layout: return kLayoutMenuString;
    case MenuId::Preferences: return popupStringNumber(4);
    case MenuId::Options: return popupStringNumber(5);
    case MenuId::Execute: return popupStringNumber(6);
    case MenuId::Help: return popupStringNumber(7);
    }
    return popupStringNumber(0);
}

WindowPosition positionOf(const QWidget& window)
{
    if (window.isMaximized())
        return kMaximisedWindow;
    const QRect r = window.geometry();
    return WindowPosition{r.x(), r.y(), r.width(), r.height()};
}

}  // namespace

MainWindow::MainWindow(Profile& profile, QWidget* parent)
    : QMainWindow(parent),
      profile_(profile),
      commands_(*this, host_, profile),
      layer_(commands_, host_)
{
    initialiseResources();
    commands_.attach(layer_);
    host_.setDialogParent(this);
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Kestrova"));
    setWindowIcon(drawnIcon(QStringLiteral("construct")));
    setContextMenuPolicy(Qt::PreventContextMenu);
    fileDirectory_ = preferences().workingDir;

    canvas_ = new CanvasView(this);
    canvas_->setReturnToSelect(preferences().defaultToSelect != 0);
    setCentralWidget(canvas_);
    connect(canvas_, &CanvasView::objectCommand, this, &MainWindow::openObjectDialog);
    connect(canvas_, &CanvasView::selectionChanged, this, &MainWindow::refreshMenus);
    startPage_ = new StartPage(canvas_);
    startPage_->hide();
    canvas_->installEventFilter(this);
    connect(startPage_, &StartPage::commandRequested, this, [this](int number) {
        if (number == window_command::kNew) {
            startDismissed_ = true;
            chooseTool(Tool::Construct);
            showStartPage();
            return;
        }
        command(number);
    });
    connect(startPage_, &StartPage::recentFileRequested, this, &MainWindow::openRecent);

    helpLine_ = new QLabel(qText(std::string(helpString(kReadyString))), this);
    helpLine_->setObjectName(QStringLiteral("helpLine"));
    helpLine_->setMinimumWidth(1);
    statusBar()->addWidget(helpLine_, 1);
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("runProgress"));
    progress_->setMinimumWidth(200);
    progress_->setMaximumWidth(260);
    progress_->setVisible(false);
    statusBar()->addPermanentWidget(progress_);

    connect(&host_, &GuiHost::helpLineChanged, this, &MainWindow::showHelpText);
    valuesLegend_ = new QLabel(this);
    valuesLegend_->setObjectName(QStringLiteral("valuesLegend"));
    statusBar()->addPermanentWidget(valuesLegend_);
    dataLine_ = new QLabel(this);
    dataLine_->setObjectName(QStringLiteral("dataLine"));
    statusBar()->addPermanentWidget(dataLine_);

    connect(&host_, &GuiHost::captionChanged, this, [this](const QString& caption) {
        caption_ = caption;
        showCaption();
        // A graph file opened or saved under its name is a recent file.
        if (const Document* doc = document(); doc != nullptr && !doc->graphPath.str().empty())
            addRecentFile(profile_, doc->graphPath.str());
    });
    // Paste follows what the clipboard holds, also when another program changed it.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &MainWindow::refreshMenus);

    buildActions();
    buildMenus();
    buildBars();
    buildResultsTables();
    showDocumentMenus(false);
    canvas_->setDocument(document());
    refreshMenus();
}

MainWindow::~MainWindow()
{
    canvas_->setDocument(nullptr);
    if (Document* doc = document())
        doc->removeObserver(*this);
    resultsTables_->disconnect(this);
    resultsTables_->watch(nullptr);
}

QAction* MainWindow::addItem(QMenu* menu, int number, const QString& text,
                             const QList<QKeySequence>& keys, bool checkable)
{
    auto found = actions_.find(number);
    QAction* action = nullptr;
    if (found != actions_.end()) {
        action = found->second;
    } else {
        action = new QAction(text, this);
        action->setData(number);
        action->setShortcuts(keys);
        action->setCheckable(checkable);
        action->setStatusTip(QString());
        connect(action, &QAction::triggered, this, [this, number] { command(number); });
        addAction(action);  // accelerators work whichever menu bar is shown
        actions_.emplace(number, action);
    }
    if (menu != nullptr)
        menu->addAction(action);
    return action;
}

void MainWindow::buildActions()
{
    tools_ = new QActionGroup(this);
    tools_->setExclusive(true);
    const std::pair<int, const char*> tools[] = {{3001, "&Select"}, {3002, "&Zoom"},
                                                 {3003, "&Construct"}, {3004, "&Link"},
                                                 {3005, "&Text"}};
    const char* toolIcons[] = {"select", "zoom", "construct", "link", "text"};
    for (std::size_t i = 0; i < std::size(tools); ++i) {
        QAction* tool = addItem(nullptr, tools[i].first, QString::fromLatin1(tools[i].second),
                                {}, true);
        tool->setIcon(drawnIcon(QString::fromLatin1(toolIcons[i])));
        tools_->addAction(tool);
    }
    action(3001)->setChecked(true);
    addItem(nullptr, command::kRunStandard, QStringLiteral("&Generate, Run, Extract"))
        ->setIcon(drawnIcon(QStringLiteral("run")));
    addItem(nullptr, 4008, QStringLiteral("&Results"), {}, true)
        ->setIcon(drawnIcon(QStringLiteral("results")));
    addItem(nullptr, command::kExtractResults, QStringLiteral("E&xtract Results"))
        ->setIcon(drawnIcon(QStringLiteral("extract")));
    connect(canvas_, &CanvasView::toolChanged, this, [this](Tool tool) {
        action(3000 + static_cast<int>(tool))->setChecked(true);
    });
}

void MainWindow::buildMenus()
{
    auto newMenu = [this](MenuId id, const QString& title) {
        auto* menu = new QMenu(title, this);
        menus_[id] = menu;
        return menu;
    };

    QMenu* file = newMenu(MenuId::File, QStringLiteral("&File"));
    addItem(file, 1001, QStringLiteral("&New"), {QKeySequence::New});
    addItem(file, command::kOpenGraph, QStringLiteral("&Open..."), {QKeySequence::Open});
    addItem(file, window_command::kImportModel, QStringLiteral("&Import Model..."));
    addItem(file, window_command::kOpenExample, QStringLiteral("Open E&xample"));
    recentFiles_ = file->addMenu(QStringLiteral("&Recent Files"));
    recentFiles_->setObjectName(QStringLiteral("recentFiles"));
    file->addSeparator();
    addItem(file, command::kLinkAllFiles, QStringLiteral("&Links"));
    file->addSeparator();
    addItem(file, command::kSave, QStringLiteral("&Save"), {QKeySequence::Save});
    addItem(file, command::kSaveAs, QStringLiteral("Save &as"));
    file->addSeparator();
    addItem(file, 1016, QStringLiteral("&Print"), {QKeySequence::Print});
    addItem(file, window_command::kExportDiagram, QStringLiteral("Export &Diagram..."));
    addItem(file, 1018, QStringLiteral("Print set&up..."));
    file->addSeparator();
    addItem(file, command::kExit, QStringLiteral("E&xit"), {QKeySequence(Qt::CTRL | Qt::Key_Q)});

    connect(recentFiles_, &QMenu::aboutToShow, this, &MainWindow::fillRecentFiles);
    fillRecentFiles();

    QMenu* edit = newMenu(MenuId::Edit, QStringLiteral("&Edit"));
    addItem(edit, 2001, QStringLiteral("&Undo"), {QKeySequence(Qt::CTRL | Qt::Key_Z)});
    addItem(edit, 2013, QStringLiteral("&Redo"),
            {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    edit->addSeparator();
    addItem(edit, 2003, QStringLiteral("Cu&t"), {QKeySequence(Qt::CTRL | Qt::Key_X)});
    addItem(edit, 2005, QStringLiteral("&Copy"), {QKeySequence(Qt::CTRL | Qt::Key_C)});
    addItem(edit, 2007, QStringLiteral("&Paste"), {QKeySequence(Qt::CTRL | Qt::Key_V)});
    addItem(edit, 2009, QStringLiteral("C&lear"),
            {QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace)});
    edit->addSeparator();
    addItem(edit, 2011, QStringLiteral("Clear &all..."));

    QMenu* tool = newMenu(MenuId::Tool, QStringLiteral("&Tool"));
    for (int number = 3001; number <= 3005; ++number)
        tool->addAction(action(number));

    QMenu* view = newMenu(MenuId::View, QStringLiteral("&View"));
    addItem(view, 4001, QStringLiteral("&Normal size"));
    addItem(view, 4002, QStringLiteral("&Fit To Window"));
    view->addSeparator();
    addItem(view, 4003, QStringLiteral("&Execute"), {}, true);
    addItem(view, 4005, QStringLiteral("&Tools"), {}, true);
    addItem(view, 4007, QStringLiteral("&Zoom Map"), {}, true);
    view->addAction(action(4008));
    addItem(view, 4009, QStringLiteral("&Help line"), {}, true);
    view->addSeparator();
    auto* resultFiles = new QActionGroup(this);
    resultFiles->addAction(addItem(view, 4011, QStringLiteral("Show *.&lst"), {}, true));
    resultFiles->addAction(addItem(view, 4013, QStringLiteral("Show *.&out"), {}, true));
    view->addSeparator();
    addItem(view, 4015, QStringLiteral("Show &Indicator Values"), {}, true);
    addItem(view, 4017, QStringLiteral("Show Construct &Values"), {}, true);
    addItem(view, 4019, QStringLiteral("Show Construct R&SQR"), {}, true);
    addItem(view, 4021, QStringLiteral("Show &All Values"), {}, true);
    view->addSeparator();
    addItem(view, 4023, QStringLiteral("Re&draw"), {QKeySequence(Qt::Key_F5)});
    view->addSeparator();
    addItem(view, window_command::kTextViewer, QStringLiteral("Text &Viewer"), {}, true);

    QMenu* layout = newMenu(MenuId::Layout, QStringLiteral("&Layout"));
    addItem(layout, window_command::kArrange, QStringLiteral("&Arrange"));

    QMenu* preferences = newMenu(MenuId::Preferences, QStringLiteral("&Preferences"));
    addItem(preferences, 5001, QStringLiteral("&Reset Defaults"));
    addItem(preferences, 5002, QStringLiteral("&Save Current"));
    preferences->addSeparator();
    addItem(preferences, 5003, QStringLiteral("Select &On"), {}, true);
    addItem(preferences, 5005, QStringLiteral("&Editor..."));
    QMenu* fonts = preferences->addMenu(QStringLiteral("&Font"));
    fonts->menuAction()->setData(5006);
    addItem(fonts, 5007, QStringLiteral("&Construct..."));
    addItem(fonts, 5008, QStringLiteral("&Indicator..."));
    addItem(fonts, 5009, QStringLiteral("&Path..."));
    addItem(preferences, 5010, QStringLiteral("&Default Font"), {}, true);
    addItem(preferences, 5012, QStringLiteral("&Logging"), {}, true);
    QMenu* background = preferences->addMenu(QStringLiteral("&Background Color"));
    background->menuAction()->setData(5016);
    auto* colours = new QActionGroup(this);
    colours->addAction(addItem(background, 5015, QStringLiteral("&Gray"), {}, true));
    colours->addAction(addItem(background, 5017, QStringLiteral("&White"), {}, true));

    QMenu* options = newMenu(MenuId::Options, QStringLiteral("&Options"));
    addItem(options, 6001, QStringLiteral("&Run..."));
    addItem(options, 6002, QStringLiteral("&Output..."));
    addItem(options, 6003, QStringLiteral("Re&sampling..."));
    addItem(options, 6004, QStringLiteral("&Memory"));

    QMenu* execute = newMenu(MenuId::Execute, QStringLiteral("E&xecute"));
    execute->addAction(action(command::kRunStandard));
    addItem(execute, command::kRunJackknife, QStringLiteral("Generate &Jackknife"));
    addItem(execute, command::kRunBootstrap, QStringLiteral("Generate &Bootstrap"));
    addItem(execute, command::kGenerateMultigroup, QStringLiteral("Generate &Multigroup"));
    execute->addSeparator();
    addItem(execute, command::kGenerateDeck, QStringLiteral("Generate PLS &Deck"));
    addItem(execute, command::kRunEngine, QStringLiteral("&Run PLS Program"));
    execute->addAction(action(command::kExtractResults));
    execute->addSeparator();
    addItem(execute, 7015, QStringLiteral("&Create graph"));
    execute->addSeparator();
    addItem(execute, window_command::kCheckModel, QStringLiteral("Check &Model"));

    QMenu* help = newMenu(MenuId::Help, QStringLiteral("&Help"));
    addItem(help, 8001, QStringLiteral("&Contents"), {QKeySequence::HelpContents});
    addItem(help, 8002, QStringLiteral("&Search for help on..."));
    addItem(help, 8003, QStringLiteral("&How to use Help"));
    help->addSeparator();
    addItem(help, 8004, QStringLiteral("&About Kestrova..."));

    // Menu bar 40: what can be done without a document.
    auto* shortFile = new QMenu(QStringLiteral("&File"), this);
    shortFile->setObjectName(QStringLiteral("noDocumentFileMenu"));
    shortFile->addAction(action(1001));
    shortFile->addAction(action(command::kOpenGraph));
    shortFile->addSeparator();
    shortFile->addAction(action(1018));
    shortFile->addSeparator();
    shortFile->addAction(action(command::kExit));
    noDocumentFile_ = shortFile;

    std::vector<QMenu*> all = {shortFile, fonts, background};
    for (const auto& [id, menu] : menus_)
        all.push_back(menu);
    for (QMenu* menu : all) {
        connect(menu, &QMenu::aboutToShow, this, &MainWindow::refreshMenus);
        connect(menu, &QMenu::hovered, this, &MainWindow::showItemHelp);
        connect(menu, &QMenu::aboutToHide, this, [this] {
            if (!layer_.busy())
                showHelpText(qText(std::string(helpString(kReadyString))));
        });
    }
    connect(menuBar(), &QMenuBar::hovered, this, &MainWindow::showItemHelp);
}

void MainWindow::buildBars()
{
    const QSize iconSize(24, 24);
    executeBar_ = new QToolBar(QStringLiteral("PLS Functions"), this);
    executeBar_->setObjectName(QStringLiteral("executeBar"));
    executeBar_->setIconSize(iconSize);
    executeBar_->addAction(action(command::kRunStandard));
    // The bar's Results button opens the result file; it has no checked look of its own.
    QAction* results = executeBar_->addAction(action(4008)->icon(), QStringLiteral("Results"));
    results->setObjectName(QStringLiteral("resultsButton"));
    connect(results, &QAction::triggered, this, [this] {
        if (action(4008)->isEnabled())
            command(4008);
    });
    executeBar_->addAction(action(command::kExtractResults));
    addToolBar(Qt::TopToolBarArea, executeBar_);

    toolBar_ = new QToolBar(QStringLiteral("Kestrova Tools"), this);
    toolBar_->setObjectName(QStringLiteral("toolBar"));
    toolBar_->setIconSize(iconSize);
    for (int number = 3001; number <= 3005; ++number)
        toolBar_->addAction(action(number));
    addToolBar(Qt::TopToolBarArea, toolBar_);

    zoomMap_ = new QDockWidget(QStringLiteral("PLS Zoom"), this);
    zoomMap_->setObjectName(QStringLiteral("zoomMap"));
    zoomMap_->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    zoomMap_->setWidget(new ZoomMapView(*canvas_, zoomMap_));
    addDockWidget(Qt::RightDockWidgetArea, zoomMap_);
    executeBar_->hide();
    toolBar_->hide();
    zoomMap_->hide();
}

QAction* MainWindow::action(int number) const
{
    const auto found = actions_.find(number);
    return found == actions_.end() ? nullptr : found->second;
}

QMenu* MainWindow::menu(MenuId id) const
{
    return menus_.at(id);
}

void MainWindow::start(const CommandLine& line)
{
    commands_.replaceByEmptyDocument();
    showDocumentMenus(true);
    documentChanged();
    // Where the window was when it last closed, or saved with the preferences; without one,
    // or when that place lies on no screen now, the whole screen.
    const std::optional<WindowPosition>& placement = preferences().mainWindow;
    const QRect placed = placement && !placement->maximised()
                             ? QRect(placement->x, placement->y, placement->width, placement->height)
                             : QRect();
    if (placed.width() > 0 && placed.height() > 0 &&
        QGuiApplication::screenAt(placed.center()) != nullptr) {
        setGeometry(placed);
        show();
    } else {
        showMaximized();
    }
    if (preferences().showResultsWindow != 0)
        showResultsWindow();
    postStartCommand(line);
}

void MainWindow::postStartCommand(const CommandLine& line)
{
    Command start{0, CommandOrigin::StartUp, {}};
    switch (startAction(line)) {
    case StartAction::OpenGraph:
        start.number = command::kOpenGraph;
        start.arguments.graphFile = line.graphFile;
        break;
    case StartAction::RunBatch:
        start.number = command::kBatchLine;
        start.arguments.batchFile = line.batchFile;
        break;
    case StartAction::Nothing:
        return;
    }
    layer_.post(std::move(start));
    QTimer::singleShot(0, this, &MainWindow::runQueue);
}

void MainWindow::handOver(const QStringList& args, const QString& directory)
{
    // The handed-over file replaces the document: a dialog still open over it must not
    // store into it.
    for (SettingsDialog* dialog : findChildren<SettingsDialog*>())
        dialog->reject();
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
    std::vector<std::string> words;
    for (const QString& arg : args)
        words.push_back(arg.toStdString());
    CommandLine line = parseCommandLine(words);
    const QDir base(directory);
    auto absolute = [&](std::string& name) {
        if (!name.empty())
            name = QDir::cleanPath(base.absoluteFilePath(qText(name))).toStdString();
    };
    absolute(line.graphFile);
    absolute(line.batchFile);
    postStartCommand(line);
}

void MainWindow::command(int number)
{
    layer_.post(Command{number, CommandOrigin::Menu, {}});
    runQueue();
}

void MainWindow::runQueue()
{
    layer_.processQueue();
    if (!layer_.busy() && !closing_)
        applyMenuRules();
}

void MainWindow::showDocumentMenus(bool full)
{
    fullMenus_ = full;
    menuBar()->clear();
    if (full) {
        for (MenuId id : kMenuOrder)
            menuBar()->addMenu(menus_.at(id));
    } else {
        menuBar()->addMenu(noDocumentFile_);
        menuBar()->addMenu(menus_.at(MenuId::Help));
    }
    showStartPage();
    executeBar_->setVisible(full && preferences().showExecuteBar != 0);
    toolBar_->setVisible(full && preferences().showToolBar != 0);
    zoomMap_->setVisible(full && preferences().showZoomMap != 0);
}

void MainWindow::addKelvoItem()
{
    QMenu* options = menus_.at(MenuId::Options);
    const QList<QAction*> actions = options->actions();
    const auto items = std::count_if(actions.begin(), actions.end(),
                                     [](const QAction* a) { return !a->isSeparator(); });
    if (items < 5)
        addItem(options, 6005, QStringLiteral("&Kelvo's Options"));
}

void MainWindow::documentChanged()
{
    canvas_->setDocument(document());
    if (Document* doc = document())
        doc->addObserver(*this);
    resultsTables_->watch(document());
    zoomMap_->widget()->update();
    showCaption();
    showDataLine();
    showValuesLegend();
    showStartPage();
    refreshMenus();
}

void MainWindow::documentChanged(const DocumentChange& change)
{
    if (change.kind == ChangeKind::Files || change.kind == ChangeKind::Replaced)
        showDataLine();
    showValuesLegend();
    showStartPage();
    refreshMenus();
}

void MainWindow::modifiedChanged(bool)
{
    showCaption();
}

void MainWindow::documentClosed()
{
    closeDocumentWindows();
}

void MainWindow::closeDocumentWindows()
{
    canvas_->closePopup();
    for (QDialog* dialog : findChildren<QDialog*>()) {
        if (dialog->isVisible() && qobject_cast<ProcessingDialog*>(dialog) == nullptr)
            dialog->reject();
    }
}

QWidget* MainWindow::startPage() const
{
    return startPage_;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == canvas_ && event->type() == QEvent::Resize)
        showStartPage();
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::showStartPage()
{
    const Document* doc = document();
    const bool empty = doc != nullptr && doc->constructCount() == 0 && doc->textCount() == 0 &&
                       doc->unattachedCount() == 0 && doc->graphPath.str().empty();
    const bool shown = fullMenus_ && empty && !startDismissed_ && !closing_;
    if (shown) {
        QStringList files;
        for (const std::string& file : recentFiles(profile_))
            files << qText(file);
        startPage_->setRecentFiles(files);
        startPage_->adjustSize();
        startPage_->move(std::max(0, (canvas_->width() - startPage_->width()) / 2),
                         std::max(0, (canvas_->height() - startPage_->height()) / 3));
        startPage_->raise();
    }
    startPage_->setVisible(shown);
}

void MainWindow::fillRecentFiles()
{
    recentFiles_->clear();
    int number = 0;
    for (const std::string& file : recentFiles(profile_)) {
        const QString path = qText(file);
        QAction* item = recentFiles_->addAction(
            QStringLiteral("&%1 %2").arg(++number).arg(QFileInfo(path).fileName()));
        item->setToolTip(path);
        connect(item, &QAction::triggered, this, [this, path] { openRecent(path); });
    }
    recentFiles_->setEnabled(number > 0);
}

void MainWindow::openRecent(const QString& path)
{
    Command open{command::kOpenGraph, CommandOrigin::Menu, {}};
    open.arguments.graphFile = path.toStdString();
    layer_.post(std::move(open));
    runQueue();
}

void MainWindow::refreshMenus()
{
    if (!layer_.busy() && !closing_)
        applyMenuRules();
}

void MainWindow::showCaption()
{
    const Document* doc = document();
    const bool unsaved = doc != nullptr && doc->modified();
    setWindowTitle(unsaved ? QLatin1Char('*') + caption_ : caption_);
}

void MainWindow::showDataLine()
{
    const Document* doc = document();
    if (doc == nullptr || doc->files.rawData.str().empty() || !layer_.rawDataReady()) {
        dataLine_->clear();
        return;
    }
    const RawDataShape& shape = doc->rawShape();
    dataLine_->setText(QStringLiteral("%1: %2 cases, %3 variables")
                           .arg(QFileInfo(qText(doc->files.rawData.str())).fileName())
                           .arg(shape.cases)
                           .arg(shape.variables));
}

void MainWindow::showValuesLegend()
{
    // Significance texts in place of the estimates say what they are themselves.
    const std::shared_ptr<const LinkTexts>& texts = canvas_->style().linkTexts;
    const Document* doc = document();
    valuesLegend_->setText(doc != nullptr && (!texts || texts->indicators.empty())
                               ? indicatorValuesLegend(*doc)
                               : QString());
}

void MainWindow::storeViewInDocument()
{
    if (Document* doc = document()) {
        doc->zoomPercent = static_cast<std::int16_t>(std::clamp(canvas_->zoom() * 100.0, 1.0, 32767.0));
        doc->scrollX = static_cast<std::int16_t>(canvas_->scrollPosition().x());
        doc->scrollY = static_cast<std::int16_t>(canvas_->scrollPosition().y());
    }
}

std::string MainWindow::fileDialogDirectory() const
{
    return fileDirectory_.empty() ? QDir::currentPath().toStdString() : fileDirectory_;
}

void MainWindow::rememberFileDirectory(const std::string& path)
{
    fileDirectory_ = QFileInfo(qText(path)).absolutePath().toStdString();
}

int MainWindow::runWithProcessingDialog(RunKind kind, const std::function<int()>& stage)
{
    runKind_ = kind;
    auto* dialog = new ProcessingDialog(this);
    processing_ = dialog;
    connect(dialog, &ProcessingDialog::cancelRequested, this,
            [this] { commands_.pipeline().run.cancel = true; });
    commands_.pipeline().run.cancel = false;
    setBusyLook(true);
    dialog->adjustSize();
    dialog->move(geometry().center() - dialog->rect().center());
    dialog->show();
    const int status = stage();
    delete dialog;
    progress_->hide();
    setBusyLook(false);
    documentChanged();
    if (resultsWindow_ && document() != nullptr)
        resultsWindow_->load(qText(nameForKind(*document(), kStandardListingKind,
                                                commands_.pipeline().options.workingDirectory)));
    return status;
}

void MainWindow::setBusyLook(bool busy)
{
    menuBar()->setEnabled(!busy);
    executeBar_->setEnabled(!busy);
    toolBar_->setEnabled(!busy);
    zoomMap_->setEnabled(!busy);
    canvas_->setEnabled(!busy);
}

void MainWindow::closeWindows()
{
    closing_ = true;
    canvas_->setDocument(nullptr);
    if (helpWindow_)
        helpWindow_->close();
    if (resultsWindow_)
        resultsWindow_->close();
    executeBar_->hide();
    toolBar_->hide();
    zoomMap_->hide();
    close();
}

void MainWindow::showWithBars(bool show)
{
    setVisible(show);
    if (show)
        showDocumentMenus(fullMenus_);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!closing_) {
        event->ignore();
        if (layer_.busy())
            return;
        layer_.execute(Command{command::kExit, CommandOrigin::Menu, {}});
        if (!layer_.exitRequested())
            return;
    }
    // The next start opens the window where it is now.
    preferences().mainWindow = positionOf(*this);
    saveMainWindowPosition(profile_, *preferences().mainWindow);
    event->accept();
}

void MainWindow::applyMenuRules()
{
    const Document* doc = document();
    const bool drawing = doc != nullptr && (doc->constructCount() > 0 || doc->textCount() > 0);
    const bool selection = doc != nullptr && !doc->selection().empty();
    const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
    const bool clipboardText = clipboard != nullptr && clipboard->hasText();
    const bool named = doc != nullptr && !doc->graphPath.str().empty();

    action(command::kSave)->setEnabled(true);
    action(command::kSaveAs)->setEnabled(true);
    action(1016)->setEnabled(drawing);
    action(window_command::kExportDiagram)->setEnabled(drawing);
    action(2001)->setEnabled(doc != nullptr && doc->canUndo());
    action(2013)->setEnabled(doc != nullptr && doc->canRedo());
    action(2003)->setEnabled(selection);
    action(2005)->setEnabled(selection);
    action(2009)->setEnabled(selection);
    action(2007)->setEnabled(clipboardText);
    action(2011)->setEnabled(named);

    action(4003)->setChecked(preferences().showExecuteBar != 0);
    action(4005)->setChecked(preferences().showToolBar != 0);
    action(4007)->setChecked(preferences().showZoomMap != 0);
    action(4008)->setChecked(!resultsWindow_.isNull());
    action(window_command::kTextViewer)->setChecked(!resultsWindow_.isNull());
    action(window_command::kArrange)->setEnabled(doc != nullptr && doc->constructCount() > 0);
    action(4009)->setChecked(helpLineShown_);
    action(5003)->setChecked(preferences().defaultToSelect != 0);
    action(5010)->setChecked(defaultFont_);
    action(5012)->setChecked(false);
    action(5012)->setEnabled(false);
    action(canvas_->whiteBackground() ? 5017 : 5015)->setChecked(true);
    action(showListing_ ? 4011 : 4013)->setChecked(true);
    action(4015)->setChecked(showIndicatorValues_);
    action(4017)->setChecked(showConstructValues_);
    action(4019)->setChecked(showConstructRsqr_);
    action(4021)->setChecked(showAllValues_);
    action(3000 + static_cast<int>(canvas_->tool()))->setChecked(true);

    const bool ready = layer_.rawDataReady();
    for (int number : {7001, 7003, 7005, 7007, 7009, 7011})
        action(number)->setEnabled(ready);
    action(command::kExtractResults)->setEnabled(true);
    action(7015)->setEnabled(false);
    applyResultsRules();
}

void MainWindow::showItemHelp(QAction* item)
{
    if (layer_.busy() || item == nullptr)
        return;
    int number = 0;
    if (QMenu* popup = item->menu(); popup != nullptr && item->data().isNull()) {
        const auto found = std::find_if(std::begin(kMenuOrder), std::end(kMenuOrder),
                                        [&](MenuId id) { return menus_.at(id) == popup; });
        number = found != std::end(kMenuOrder) ? menuStringNumber(*found) : popupStringNumber(0);
    } else {
        number = helpStringNumber(item->data().toInt(), item->isEnabled(), item->isChecked());
    }
    showHelpText(qText(std::string(helpString(number))));
}

void MainWindow::showHelpWhileOpen(QDialog* dialog, std::string_view text)
{
    dialogHelp_ = qText(std::string(text));
    helpDialog_ = dialog;
    connect(dialog, &QDialog::finished, this, [this, dialog] {
        if (helpDialog_ == dialog) {
            helpDialog_.clear();
            host_.helpLine(helpString(kReadyString));
        }
    });
    host_.helpLine(text);
}

void MainWindow::showHelpText(const QString& text)
{
    // The closing "Ready" of the command that opened a dialog waits until it is closed.
    const bool held = helpDialog_ && helpDialog_->isVisible() &&
                      text == qText(std::string(helpString(kReadyString)));
    helpLine_->setText(held ? dialogHelp_ : text);
    helpLine_->repaint();
    updateProgress();
}

void MainWindow::updateProgress()
{
    const Document* doc = document();
    if (doc == nullptr || processing_.isNull() || runKind_ == RunKind::Standard)
        return;
    const RunState& state = commands_.pipeline().run;
    int total = 0;
    int done = 0;
    QString format;
    // A deck that is not kept is generated as the engine runs, whose reports come after it.
    if (!state.deckStatus.empty() && state.deckKept) {
        total = static_cast<int>(state.deckStatus.size());
        done = state.decksReported;
        format = QStringLiteral("Deck %v of %m");
    } else {
        // Supplied draws set the number of samples.
        total = runKind_ != RunKind::Bootstrap ? state.jackknifeGroups
                : state.bootstrapDraws           ? state.bootstrapDraws->samples
                                                 : bootstrapSampleCount(doc->settings);
        done = state.subsample;
        format = QStringLiteral("Subsample %v of %m");
    }
    if (total <= 0)
        return;
    progress_->setRange(0, total);
    progress_->setValue(std::clamp(done, 0, total));
    progress_->setFormat(format);
    progress_->setVisible(true);
    progress_->repaint();
}

void MainWindow::toggleBar(QWidget* bar, int& flag)
{
    flag = flag != 0 ? 0 : 1;
    bar->setVisible(fullMenus_ && flag != 0);
}

void MainWindow::showResultsWindow()
{
    if (resultsWindow_)
        return;
    resultsWindow_ = new TextViewer(this);
    addDockWidget(Qt::BottomDockWidgetArea, resultsWindow_);
    if (const Document* doc = document())
        resultsWindow_->load(qText(nameForKind(*doc, kStandardListingKind,
                                                commands_.pipeline().options.workingDirectory)));
    resultsWindow_->show();
}

int MainWindow::toggleResultsWindow()
{
    if (resultsWindow_)
        resultsWindow_->close();
    else
        showResultsWindow();
    return kOk;
}

int MainWindow::openResultFile()
{
    const Document* doc = document();
    if (doc == nullptr)
        return kFailed;
    const std::string& base = commands_.pipeline().options.workingDirectory;
    std::string file;
    if (showListing_) {
        file = nameForKind(*doc, kStandardListingKind, base);
    } else {
        switch (commands_.lastRunKind()) {
        case RunKind::Jackknife:
            file = nameForKind(*doc, kJackknifeResultsKind, base);
            break;
        case RunKind::Bootstrap:
            file = nameForKind(*doc, kBootstrapResultsKind, base);
            break;
        case RunKind::Standard:
            file = doc->files.results.str().empty() ? nameForKind(*doc, kStandardListingKind, base)
                                                    : doc->files.results.str();
            break;
        }
    }
    // Without an editor of the user's choice the viewer of the window shows the file: a
    // desktop opener may have nothing that opens it and cannot say so.
    const std::string& editor = preferences().editor;
    if (editor.empty()) {
        showResultsWindow();
        resultsWindow_->load(qText(file));
        return kOk;
    }
    const int error = startEditor(qText(editor), qText(file));
    if (error == 0)
        return kOk;
    host_.messageBox("Kestrova Error",
                     QString::asprintf("WinExec failed; error code = %d", error).toStdString(),
                     Icon::Error, Buttons::Ok);
    return kFailed;
}

int MainWindow::showHelpPage(const char* page)
{
    if (!helpWindow_)
        helpWindow_ = new HelpWindow(this);
    if (helpWindow_->showPage(QString::fromLatin1(page)))
        return kOk;
    host_.messageBox("PLS Help Debug", "Starting WinHelp...failure.", Icon::Exclamation,
                     Buttons::Ok);
    return kFailed;
}

int MainWindow::chooseDiagramFont(int number)
{
    DiagramFonts fonts = canvas_->style().fonts;
    std::optional<QFont>& font =
        number == 5007 ? fonts.construct : number == 5008 ? fonts.indicator : fonts.path;
    const QString title = number == 5007   ? QStringLiteral("Construct Font")
                          : number == 5008 ? QStringLiteral("Indicator Font")
                                           : QStringLiteral("Path Font");
    const std::optional<QFont> chosen = host_.chooseFont(font.value_or(canvas_->font()), title);
    if (!chosen)
        return kOk;
    font = *chosen;
    canvas_->setFonts(fonts);
    zoomMap_->widget()->update();
    return kOk;
}

void MainWindow::notAvailable(const QString& what)
{
    statusBar()->showMessage(what, 5000);
}

void MainWindow::openDialog(SettingsDialog* dialog, std::string_view help)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (!help.empty())
        showHelpWhileOpen(dialog, help);
    connect(dialog, &SettingsDialog::helpRequested, this, [this] { showHelpPage(kContentsPage); });
    connect(dialog, &QDialog::accepted, this, [this] {
        canvas_->update();
        zoomMap_->widget()->update();
    });
    dialog->open();
}

int MainWindow::openOptionsDialog(int number)
{
    Document* doc = document();
    if (doc == nullptr)
        return kFailed;
    const std::string_view help = helpString(number);
    switch (number) {
    case 6001:
        openDialog(new RunOptionsDialog(*doc, this), help);
        return kOk;
    case 6002:
        openDialog(new OutputOptionsDialog(*doc, this), help);
        return kOk;
    case 6003: {
        auto browse = [this](const std::string& current) {
            return host_.chooseFile(FileChoice::BootstrapDraws,
                                    current.empty() ? fileDialogDirectory() : current);
        };
        auto* dialog = new ResamplingOptionsDialog(*doc, preferences(), browse, this);
        connect(dialog, &QDialog::accepted, this, [this] { commands_.preferencesChanged(); });
        openDialog(dialog, help);
        return kOk;
    }
    case 6004: {
        auto* dialog = new MemoryDialog(preferences(), this);
        connect(dialog, &QDialog::accepted, this, [this] { commands_.preferencesChanged(); });
        openDialog(dialog, help);
        return kOk;
    }
    default: {
        auto* dialog = new KelvoOptionsDialog(*doc, this);
        connect(dialog, &KelvoOptionsDialog::helpCheckRequested, this, &MainWindow::checkHelp);
        connect(dialog, &KelvoOptionsDialog::executeMultigroupRequested, this, [this] {
            QTimer::singleShot(0, this, [this] { command(command::kGenerateMultigroup); });
        });
        connect(dialog, &KelvoOptionsDialog::enterParametersRequested, this, [this] {
            notAvailable(QStringLiteral("The multigroup parameters are set by the EXECUTE "
                                        "MULTIGROUP statement of a batch file"));
        });
        openDialog(dialog, help);
        return kOk;
    }
    }
}

void MainWindow::openObjectDialog(ObjectCommand command, const SelectionEntry& entry)
{
    Document* doc = document();
    if (doc == nullptr)
        return;
    const int construct = entry.construct() != nullptr ? doc->indexOf(*entry.construct()) : -1;
    switch (command) {
    case ObjectCommand::Label:
        if (construct >= 0) {
            openDialog(new LabelConstructDialog(*doc, construct, this));
        } else if (TextItem* text = entry.textItem()) {
            openDialog(new TextDialog(*doc, doc->textItems().indexOf(text), this));
        } else if (Indicator* indicator = entry.indicator()) {
            IndicatorPlace place;
            if (entry.owner != nullptr) {
                place.construct = doc->indexOf(*entry.owner);
                place.index = entry.owner->indicators.indexOf(indicator);
            } else {
                place.index = doc->unattachedIndicators().indexOf(indicator);
            }
            openDialog(new LabelIndicatorDialog(*doc, place, this));
        }
        return;
    case ObjectCommand::Indicators:
        if (construct >= 0)
            openDialog(new AssignIndicatorsDialog(*doc, construct, this));
        return;
    case ObjectCommand::Blindfold:
        if (construct >= 0)
            openDialog(new BlindfoldDialog(*doc, construct, this));
        return;
    case ObjectCommand::Deflate:
        if (construct >= 0)
            openDialog(new DeflationDialog(*doc, construct, this));
        return;
    case ObjectCommand::MissingValue:
        if (const Indicator* indicator = entry.indicator())
            openDialog(new MissingValueDialog(*doc, indicator->nameIndex, this));
        return;
    case ObjectCommand::Font:
        // The font of the object's kind: construct labels, indicator names, or the path
        // font of links and text items.
        switch (entry.kind) {
        case SelectionKind::Construct:
            chooseDiagramFont(5007);
            break;
        case SelectionKind::AttachedIndicator:
        case SelectionKind::UnattachedIndicator:
            chooseDiagramFont(5008);
            break;
        default:
            chooseDiagramFont(5009);
            break;
        }
        return;
    }
}

void MainWindow::checkHelp()
{
    if (!helpWindow_)
        helpWindow_ = new HelpWindow(this);
    if (!helpWindow_->showPage(QString::fromLatin1(kContentsPage))) {
        host_.messageBox("PLS Help Debug", "Starting WinHelp...failure.", Icon::Exclamation,
                         Buttons::Ok);
        return;
    }
    host_.messageBox("PLS Help Debug", "Started WinHelp...do you see it?", Icon::Information,
                     Buttons::Ok);
    helpWindow_->close();
}

int MainWindow::toggleValues(int number)
{
    Document* doc = document();
    switch (number) {
    case 4015:
        showIndicatorValues_ = !showIndicatorValues_;
        if (doc != nullptr)
            doc->setDisplayBits(ValueClass::Indicators, showIndicatorValues_);
        break;
    case 4017:
        showConstructValues_ = !showConstructValues_;
        if (doc != nullptr)
            doc->setDisplayBits(ValueClass::Links, showConstructValues_);
        break;
    case 4019:
        showConstructRsqr_ = !showConstructRsqr_;
        if (doc != nullptr)
            doc->setDisplayBits(ValueClass::Constructs, showConstructRsqr_);
        break;
    default:
        showAllValues_ = !showAllValues_;
        showIndicatorValues_ = showConstructValues_ = showConstructRsqr_ = showAllValues_;
        if (doc != nullptr)
            doc->setDisplayBits(ValueClass::All, showAllValues_);
        break;
    }
    showSignificance();
    canvas_->update();
    return kOk;
}

int MainWindow::newDocument(const Command& command)
{
    const int status = layer_.savePrompt(command);
    if (status != kOk)
        return status;
    startDismissed_ = false;
    commands_.replaceByEmptyDocument();
    showDocumentMenus(true);
    documentChanged();
    return kOk;
}

int MainWindow::windowCommand(const Command& command)
{
    const WindowCommandEntry* entry = findCommand(command.number);
    return entry != nullptr ? entry->run(*this, command) : kCommandUnknown;
}

int MainWindow::chooseTool(Tool tool)
{
    canvas_->setTool(tool);
    action(3000 + static_cast<int>(tool))->setChecked(true);
    return kOk;
}

int MainWindow::toggleSelectOn()
{
    int& flag = preferences().defaultToSelect;
    flag = flag != 0 ? 0 : 1;
    canvas_->setReturnToSelect(flag != 0);
    if (flag != 0)
        canvas_->setTool(Tool::Select);
    return kOk;
}

int MainWindow::setBackground(bool white)
{
    canvas_->setWhiteBackground(white);
    zoomMap_->widget()->update();
    return kOk;
}

int MainWindow::resetPreferences()
{
    return resetSettings(profile_);
}

int MainWindow::saveCurrentPreferences()
{
    const Document* doc = document();
    if (doc == nullptr)
        return kFailed;
    Preferences current = preferences();
    current.workingDir = fileDirectory_;
    current.mainWindow = positionOf(*this);
    return saveCurrentSettings(profile_, current, doc->settings, doc->kelvoOptions);
}

void MainWindow::redraw()
{
    canvas_->update();
    zoomMap_->widget()->update();
}

void MainWindow::showModelCheck(const std::vector<ModelFault>& faults, const std::string& intro)
{
    const int errors = static_cast<int>(
        std::count_if(faults.begin(), faults.end(), [](const ModelFault& f) { return f.error; }));
    const int warnings = static_cast<int>(faults.size()) - errors;
    std::string text = intro;
    if (faults.empty()) {
        text += "The model is ready to run: the checks found nothing wrong.";
    } else {
        auto count = [](int n, const char* what) {
            return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
        };
        text += errors > 0 ? "The model cannot run: " : "The model can run, but look at this: ";
        text += errors > 0 && warnings > 0 ? count(errors, "error") + " and " + count(warnings, "warning")
                : errors > 0               ? count(errors, "error")
                                           : count(warnings, "warning");
        text += ".\n\n" + faultText(faults);
    }
    host_.messageBox("Kestrova Model Check", text,
                     errors > 0 ? Icon::Error : warnings > 0 ? Icon::Exclamation : Icon::Information,
                     Buttons::Ok);
}

int MainWindow::openExample(const Command& command)
{
    const std::string graph = copyOfExample();
    if (graph.empty()) {
        host_.messageBox("Kestrova Error",
                         "The example model could not be found or copied into " +
                             exampleFolder().toStdString() + ".",
                         Icon::Error, Buttons::Ok);
        return kFailed;
    }
    Command open{command::kOpenGraph, command.origin, {}};
    open.arguments.graphFile = graph;
    return commands_.openGraph(open) == 1 ? kOk : kFailed;
}

int MainWindow::arrange()
{
    Document* doc = document();
    if (doc == nullptr || doc->constructCount() == 0)
        return kFailed;
    arrangeDiagram(*doc);
    canvas_->showWholeDiagram();
    return kOk;
}

int MainWindow::checkModel()
{
    const Document* doc = document();
    if (doc == nullptr)
        return kFailed;
    showModelCheck(kestrova::checkModel(*doc), {});
    return kOk;
}

}  // namespace kestrova::gui
