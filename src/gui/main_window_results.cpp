// The main window's part in the results tables: the dock, View > Results Tables and its bar
// button, File > Export Results..., View > Significance, and the tables of each run.
#include <QActionGroup>
#include <QLayout>
#include <QMenu>
#include <QToolBar>

#include <algorithm>

#include "gui/canvas_view.h"
#include "gui/diagram_painter.h"
#include "gui/icons.h"
#include "gui/main_window.h"
#include "gui/results_window.h"
#include "model/document.h"
#include "pipeline/export_results.h"

namespace kestrova::gui {

namespace {

// Standard leaves the switch and shares the final return, so a value outside the enumeration is
// also named "Standard run".
QString runName(RunKind kind)
{
    switch (kind) {
    case RunKind::Jackknife:
        return QStringLiteral("Jackknife run");
    case RunKind::Bootstrap:
        return QStringLiteral("Bootstrap run");
    case RunKind::Standard:
        break;
    }
    return QStringLiteral("Standard run");
}

}  // namespace

// Builds the dock first, then the menu items, then the bar button. The menus, the items 1018, 4009
// and 4023 and the execute bar must already exist, because the new entries are placed relative to
// them.
void MainWindow::buildResultsTables()
{
    using namespace results_command;
    resultsTables_ = new ResultsWindow(profile_, this);
    addDockWidget(Qt::RightDockWidgetArea, resultsTables_);
    resultsTables_->hide();
    resultsTables_->watch(document());
    // An export request from the dock is dropped while a command is running; otherwise it is
    // posted as the menu item would be.
    connect(resultsTables_, &ResultsWindow::exportRequested, this, [this] {
        if (!layer_.busy())
            command(command::kExportResults);
    });
    // The canvas learns first whether its values are stale, then the link texts are rebuilt from
    // the same state. The menu rules wait while the window is busy or closing, but the diagram is
    // still brought up to date.
    connect(resultsTables_, &ResultsWindow::resultsChanged, this, [this] {
        canvas_->setValuesOutOfDate(resultsTables_->outOfDate());
        showSignificance();
        if (!layer_.busy() && !closing_)
            applyResultsRules();
    });

    // The item is made with no menu and then inserted, which puts it directly before item 1018
    // instead of at the end of the File menu.
    QMenu* file = menu(MenuId::File);
    file->insertAction(action(1018),
                       addItem(nullptr, command::kExportResults, QStringLiteral("Export &Results...")));

    QMenu* view = menu(MenuId::View);
    QAction* tables = addItem(nullptr, kResultsTables, QStringLiteral("Results &Tables"),
                              {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R)}, true);
    tables->setIcon(drawnIcon(QStringLiteral("tables")));
    view->insertAction(action(4009), tables);
    auto* significance = new QMenu(QStringLiteral("&Significance"), this);
    significance->menuAction()->setData(4037);
    auto* views = new QActionGroup(this);
    const std::pair<int, const char*> items[] = {{kShowEstimates, "&Estimates"},
                                                 {kShowTValues, "&t Values"},
                                                 {kShowPValues, "&p Values"},
                                                 {kShowIntervals, "Percentile &Intervals"}};
    for (const auto& [number, title] : items)
        views->addAction(addItem(significance, number, QString::fromLatin1(title), {}, true));
    significance->addSeparator();
    addItem(significance, kSignificanceStars, QStringLiteral("&Stars on Significant Paths"), {},
            true);
    view->insertMenu(action(4023), significance);
    view->insertSeparator(action(4023));
    // The submenu has its own aboutToShow, so the rules are applied here too, just before its
    // check marks are seen.
    connect(significance, &QMenu::aboutToShow, this, [this] {
        if (!layer_.busy())
            applyMenuRules();
    });
    connect(significance, &QMenu::hovered, this, &MainWindow::showItemHelp);

    QAction* button = executeBar_->addAction(tables->icon(), QStringLiteral("Results Tables"));
    button->setObjectName(QStringLiteral("resultsTablesButton"));
    button->setToolTip(QStringLiteral("Show the results tables of the last run"));
    connect(button, &QAction::triggered, this, [this] { command(kResultsTables); });
}

int MainWindow::resultsCommand(int number)
{
    using namespace results_command;
    switch (number) {
    case kResultsTables:
        if (resultsTables_->isVisible()) {
            resultsTables_->hide();
        } else {
            resultsTables_->show();
            resultsTables_->raise();
            // The dock's width is held between two and three fifths of the window. In a window
            // 1000 pixels wide, a preferred width of 300 becomes 400 and one of 700 becomes 600.
            resizeDocks({resultsTables_},
                        {std::clamp(resultsTables_->preferredWidth(), width() * 2 / 5,
                                    width() * 3 / 5)},
                        Qt::Horizontal);
        }
        return kOk;
    case kShowEstimates:
    case kShowTValues:
    case kShowPValues:
    case kShowIntervals:
        // The view commands are numbered two apart, in the order of SignificanceView:
        // kShowEstimates + 4 gives (4) / 2 = 2, the third view. applyResultsRules() does the
        // reverse, so numbers and enumeration must change together.
        significance_ = static_cast<SignificanceView>((number - kShowEstimates) / 2);
        showSignificance();
        return kOk;
    case kSignificanceStars:
        significanceStars_ = !significanceStars_;
        showSignificance();
        return kOk;
    default:
        return kCommandUnknown;
    }
}

// Export needs a report that is not out of date; the t values, p values, intervals and stars also
// need one with samples above 0. The chosen view keeps its check mark even while its item is
// disabled.
void MainWindow::applyResultsRules()
{
    using namespace results_command;
    const ResultsReport* report = resultsTables_->report();
    const bool current = report != nullptr && !resultsTables_->outOfDate();
    const bool bootstrap = current && report->samples > 0;
    action(command::kExportResults)->setEnabled(current);
    action(kResultsTables)->setChecked(resultsTables_->isVisible());
    for (int number : {kShowTValues, kShowPValues, kShowIntervals, kSignificanceStars})
        action(number)->setEnabled(bootstrap);
    // The action group is exclusive, so checking this view's item clears the mark of the one
    // chosen before.
    action(kShowEstimates + 2 * static_cast<int>(significance_))->setChecked(true);
    action(kSignificanceStars)->setChecked(significanceStars_);
}

// Without a document, an extracted run or a report that could be made, it returns early and leaves
// the tables as they are.
void MainWindow::refreshResults()
{
    PipelineContext& context = commands_.pipeline();
    Document* doc = document();
    if (doc == nullptr || !context.extracted)
        return;
    ResultsReport report;
    if (MakeResultsReport(*doc, host_, context, kDefaultConfidenceLevel, report) != kOk)
        return;
    resultsTables_->watch(doc);
    resultsTables_->showReport(report, runName(*context.extracted));
    // resultsCommand() toggles the dock, so it is called only while the dock is hidden. Whether
    // the diagram is in view must be measured before that, since the dock takes width from the
    // canvas; activate() then applies the new layout at once, so that the canvas has its final
    // size when the view is adjusted.
    if (!resultsTables_->isVisible()) {
        // The tables take room from the diagram: one seen whole before stays in view.
        const bool inView = canvas_->visibleRect().contains(diagramExtent(*doc, canvas_->style()));
        resultsCommand(results_command::kResultsTables);
        layout()->activate();
        if (inView)
            canvas_->showWholeDiagramUnlessInView();
    }
    resultsTables_->raise();
}

// With no report, an outdated one or no document, the canvas is given a null pointer, which takes
// away the texts set before.
void MainWindow::showSignificance()
{
    const ResultsReport* report = resultsTables_->report();
    std::shared_ptr<const LinkTexts> texts;
    if (report != nullptr && !resultsTables_->outOfDate() && document() != nullptr)
        texts = significanceTexts(*document(), *report, significance_, significanceStars_);
    // The texts are shared as const, so hiding some of them needs a copy. With construct values
    // off and indicator values on, the copy loses its paths and keeps its indicators.
    if (texts && (!showConstructValues_ || !showIndicatorValues_)) {
        // The values the View menu hides stay hidden.
        auto shown = std::make_shared<LinkTexts>(*texts);
        if (!showConstructValues_)
            shown->paths.clear();
        if (!showIndicatorValues_)
            shown->indicators.clear();
        texts = std::move(shown);
    }
    canvas_->setLinkTexts(std::move(texts));
    showValuesLegend();
}

}  // namespace kestrova::gui
