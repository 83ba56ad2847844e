#include "gui/results_window.h"

#include <algorithm>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QUrl>

#include <cmath>
#include <map>
#include <set>

#include "model/document.h"
#include "results/html_report.h"
#include "results/results_export.h"
#include "support/profile.h"

namespace kestrova::gui {

namespace {

constexpr std::string_view kProfileSection = "RESULTS";
constexpr std::string_view kDecimalsKey = "DECIMALS";
constexpr int kMinDecimals = 1;
constexpr int kMaxDecimals = 10;
// The quiet colour of a value outside a guideline.
constexpr QColor kGuidelineColour{255, 232, 204};

// The tables a bootstrap table replaces: its "original" column is their estimate.
const std::set<std::string> kReplacedByBootstrap = {"paths", "loadings", "weights"};

QString text(std::string_view s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// The title of a column of the export for a reader; LEVEL names the interval bounds.
QString columnTitle(const std::string& column, double level)
{
    const double tail = (1.0 - level) / 2.0 * 100.0;
    const QString low = QString::number(tail, 'g', 4) + QLatin1Char('%');
    const QString high = QString::number(100.0 - tail, 'g', 4) + QLatin1Char('%');
    static const std::map<std::string, QString> titles = {
        {"construct", QStringLiteral("Construct")},
        {"construct_1", QStringLiteral("Construct")},
        {"construct_2", QStringLiteral("Construct")},
        {"indicator", QStringLiteral("Indicator")},
        {"predictor", QStringLiteral("Predictor")},
        {"from", QStringLiteral("From")},
        {"to", QStringLiteral("To")},
        {"path", QStringLiteral("Path coefficient")},
        {"loading", QStringLiteral("Loading")},
        {"weight", QStringLiteral("Weight")},
        {"alpha", QStringLiteral("Cronbach's alpha")},
        {"rho_a", QStringLiteral("rho_A")},
        {"rho_c", QStringLiteral("Composite reliability")},
        {"ave", QStringLiteral("AVE")},
        {"vif", QStringLiteral("VIF")},
        {"r2", QStringLiteral("R-squared")},
        {"r2_adj", QStringLiteral("Adjusted R-squared")},
        {"f2", QStringLiteral("f-squared")},
        {"direct", QStringLiteral("Direct")},
        {"indirect", QStringLiteral("Indirect")},
        {"total", QStringLiteral("Total")},
        {"original", QStringLiteral("Estimate")},
        {"mean", QStringLiteral("Mean")},
        {"se", QStringLiteral("SE")},
        {"t", QStringLiteral("t")},
        {"p", QStringLiteral("p")},
        {"sse", QStringLiteral("SSE")},
        {"sso", QStringLiteral("SSO")},
        {"q2", QStringLiteral("Q-squared")},
    };
    // The interval bounds on two lines, to keep the bootstrap tables narrow.
    if (column == "pct_lo")
        return QStringLiteral("Percentile\n") + low;
    if (column == "pct_hi")
        return QStringLiteral("Percentile\n") + high;
    if (column == "bca_lo")
        return QStringLiteral("BCa\n") + low;
    if (column == "bca_hi")
        return QStringLiteral("BCa\n") + high;
    const auto found = titles.find(column);
    return found != titles.end() ? found->second : text(column);
}

// VALUE with DECIMALS decimals; a value of a million or more with as many significant
// digits, so that it does not widen its column.
QString shownNumber(double value, int decimals)
{
    constexpr double kLarge = 1e6;
    return std::abs(value) < kLarge ? QString::number(value, 'f', decimals)
                                    : QString::number(value, 'g', decimals + 1);
}

// A value as the clipboard gets it: every digit it needs, "NA" when it is not defined.
QString fullText(double value)
{
    return text(csvNumber(value));
}

}  // namespace

// --- ResultsTable ----------------------------------------------------------------------------

ResultsTable::ResultsTable(const ReportTable& table, double level, int decimals, QWidget* parent)
    : QTableView(parent), name_(text(table.name)), model_(new QStandardItemModel(this))
{
    setObjectName(QStringLiteral("results-") + name_);
    QStringList titles;
    for (const std::string& column : table.columns)
        titles << columnTitle(column, level);
    model_->setColumnCount(static_cast<int>(table.columns.size()));
    model_->setHorizontalHeaderLabels(titles);
    const std::size_t pColumn = [&] {
        for (std::size_t c = table.keyColumns; c < table.columns.size(); ++c)
            if (table.columns[c] == kPColumn)
                return c - table.keyColumns;
        return table.columns.size();
    }();
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const ReportTable::Row& row = table.rows[r];
        QList<QStandardItem*> items;
        for (const std::string& key : row.keys) {
            auto* item = new QStandardItem(text(key));
            item->setData(text(key), kValueRole);
            item->setEditable(false);
            items << item;
        }
        for (std::size_t v = 0; v < row.values.size(); ++v) {
            const double value = row.values[v];
            auto* item = new QStandardItem;
            item->setEditable(false);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            QString tip = fullText(value);
            if (std::isfinite(value)) {
                QString shown = shownNumber(value, decimals);
                if (v == pColumn) {
                    const std::string_view stars = significanceStars(value);
                    shown += stars.empty() ? QString() : QLatin1Char(' ') + text(stars);
                }
                item->setText(shown);
                item->setData(value, kValueRole);
            } else {
                item->setText(QStringLiteral("NA"));
            }
            const std::string_view missed = missedGuideline(table, r, v);
            if (!missed.empty()) {
                item->setBackground(kGuidelineColour);
                tip += QStringLiteral(": ") + text(missed);
            }
            item->setToolTip(tip);
            items << item;
        }
        model_->appendRow(items);
    }
    model_->setSortRole(kValueRole);
    setModel(model_);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    // The whole table shows; the results window scrolls.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setWordWrap(false);
    // Clicking a column title sorts; until then the rows keep the order of the paper.
    horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    setSortingEnabled(true);
    horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
}

QString ResultsTable::copyText() const
{
    std::set<int> rows, columns;
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    for (const QModelIndex& index : selected) {
        rows.insert(index.row());
        columns.insert(index.column());
    }
    if (selected.isEmpty()) {
        for (int r = 0; r < model_->rowCount(); ++r)
            rows.insert(r);
        for (int c = 0; c < model_->columnCount(); ++c)
            columns.insert(c);
    }
    auto field = [](QString s) {
        s.replace(QLatin1Char('\t'), QLatin1Char(' '));
        s.replace(QLatin1Char('\r'), QLatin1Char(' '));
        s.replace(QLatin1Char('\n'), QLatin1Char(' '));
        return s;
    };
    QStringList lines;
    QStringList header;
    for (int c : columns)
        header << field(model_->headerData(c, Qt::Horizontal).toString());
    lines << header.join(QLatin1Char('\t'));
    for (int r : rows) {
        QStringList cells;
        for (int c : columns) {
            const QModelIndex index = model_->index(r, c);
            if (!selected.isEmpty() && !selectionModel()->isSelected(index)) {
                cells << QString();
                continue;
            }
            const QVariant value = index.data(kValueRole);
            if (value.typeId() == QMetaType::Double)
                cells << fullText(value.toDouble());
            else if (value.isValid())
                cells << field(value.toString());
            else
                cells << QStringLiteral("NA");
        }
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void ResultsTable::copy() const
{
    QGuiApplication::clipboard()->setText(copyText());
}

bool ResultsTable::event(QEvent* event)
{
    // Ctrl+C copies the table, even where the window's Copy would copy the diagram.
    if (event->type() == QEvent::ShortcutOverride &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        event->accept();
        return true;
    }
    return QTableView::event(event);
}

void ResultsTable::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        copy();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

// --- ResultsWindow ---------------------------------------------------------------------------

ResultsWindow::ResultsWindow(Profile& profile, QWidget* parent)
    : QDockWidget(QStringLiteral("Results"), parent), profile_(profile)
{
    setObjectName(QStringLiteral("resultsTables"));
    setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable |
                QDockWidget::DockWidgetClosable);
    decimals_ = std::clamp(profile_.getInt(kProfileSection, kDecimalsKey, 3), kMinDecimals,
                           kMaxDecimals);
    openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };

    auto* frame = new QWidget(this);
    auto* layout = new QVBoxLayout(frame);
    status_ = new QLabel(frame);
    status_->setObjectName(QStringLiteral("resultsStatus"));
    status_->setWordWrap(true);
    layout->addWidget(status_);

    auto* bar = new QHBoxLayout;
    auto* jumpLabel = new QLabel(QStringLiteral("&Table:"), frame);
    jump_ = new QComboBox(frame);
    jump_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    jumpLabel->setBuddy(jump_);
    auto* decimalsLabel = new QLabel(QStringLiteral("&Decimals:"), frame);
    decimalsBox_ = new QSpinBox(frame);
    decimalsBox_->setObjectName(QStringLiteral("resultsDecimals"));
    decimalsBox_->setRange(kMinDecimals, kMaxDecimals);
    decimalsBox_->setValue(decimals_);
    decimalsLabel->setBuddy(decimalsBox_);
    openReport_ = new QPushButton(QStringLiteral("Open &Report"), frame);
    openReport_->setToolTip(QStringLiteral("Open the HTML report of these results in the browser"));
    export_ = new QPushButton(QStringLiteral("&Export..."), frame);
    export_->setToolTip(
        QStringLiteral("Write the results as CSV files, an HTML report and an Excel workbook"));
    bar->addWidget(jumpLabel);
    bar->addWidget(jump_);
    bar->addSpacing(12);
    bar->addWidget(decimalsLabel);
    bar->addWidget(decimalsBox_);
    bar->addStretch(1);
    bar->addWidget(openReport_);
    bar->addWidget(export_);
    layout->addLayout(bar);

    scroll_ = new QScrollArea(frame);
    scroll_->setWidgetResizable(true);
    content_ = new QWidget(scroll_);
    contentLayout_ = new QVBoxLayout(content_);
    scroll_->setWidget(content_);
    layout->addWidget(scroll_, 1);

    std::set<std::string_view> texts;
    QStringList missed;
    for (const Guideline& g : guidelines())
        if (texts.insert(g.text).second)
            missed << text(g.text);
    missed << QStringLiteral("a correlation above the square root of an AVE (Fornell-Larcker)");
    legend_ = new QLabel(
        QStringLiteral("<span style=\"background-color: %1\">&nbsp;&nbsp;&nbsp;&nbsp;</span>"
                       "&nbsp; outside a common guideline: %2.<br>"
                       "* p &lt; 0.05, ** p &lt; 0.01, *** p &lt; 0.001 (two-sided). Hover over "
                       "a value for all its digits; Ctrl+C copies the selected cells (or the "
                       "whole table) at full precision; a click on a column title sorts.")
            .arg(kGuidelineColour.name(), missed.join(QStringLiteral("; ")).toHtmlEscaped()),
        frame);
    legend_->setObjectName(QStringLiteral("resultsLegend"));
    legend_->setWordWrap(true);
    layout->addWidget(legend_);
    setWidget(frame);

    connect(jump_, &QComboBox::activated, this, &ResultsWindow::scrollToTable);
    connect(decimalsBox_, &QSpinBox::valueChanged, this, &ResultsWindow::setDecimals);
    connect(openReport_, &QPushButton::clicked, this, [this] { openHtmlReport(); });
    connect(export_, &QPushButton::clicked, this, &ResultsWindow::exportRequested);
    rebuild();
}

ResultsWindow::~ResultsWindow()
{
    if (watched_ != nullptr)
        watched_->removeObserver(*this);
}

namespace {

// True when DOCUMENT holds values on its diagram, as a graph file saved after a run does.
bool showsSavedValues(const Document* document)
{
    if (document == nullptr)
        return false;
    for (const Construct& c : document->constructs()) {
        if (std::any_of(c.valueFlags.begin(), c.valueFlags.end(), valueShown))
            return true;
        for (const Indicator& indicator : c.indicators)
            if (std::any_of(indicator.valueFlags.begin(), indicator.valueFlags.end(), valueShown))
                return true;
    }
    return false;
}

}  // namespace

void ResultsWindow::watch(Document* document)
{
    if (document == watched_)
        return;
    if (watched_ != nullptr)
        watched_->removeObserver(*this);
    watched_ = document;
    if (watched_ != nullptr)
        watched_->addObserver(*this);
    savedValues_ = showsSavedValues(watched_);
    clear();
    showStatus();
}

void ResultsWindow::showReport(const ResultsReport& report, const QString& run)
{
    savedValues_ = false;
    report_ = report;
    run_ = run;
    outOfDate_ = false;
    htmlFolder_.reset();
    rebuild();
    emit resultsChanged();
}

void ResultsWindow::clear()
{
    if (!report_ && !outOfDate_)
        return;
    report_.reset();
    outOfDate_ = false;
    htmlFolder_.reset();
    rebuild();
    emit resultsChanged();
}

void ResultsWindow::setDecimals(int decimals)
{
    decimals = std::clamp(decimals, kMinDecimals, kMaxDecimals);
    if (decimals == decimals_)
        return;
    decimals_ = decimals;
    decimalsBox_->setValue(decimals);
    profile_.write(kProfileSection, kDecimalsKey, std::to_string(decimals));
    rebuild();
}

void ResultsWindow::documentChanged(const DocumentChange& change)
{
    // Extractions write values and display choices hide or show them; moving objects changes
    // no result.
    if (change.kind == ChangeKind::Values || change.kind == ChangeKind::Moved || !report_ ||
        outOfDate_)
        return;
    outOfDate_ = true;
    showStatus();
    emit resultsChanged();
}

void ResultsWindow::documentClosed()
{
    watched_ = nullptr;
    savedValues_ = false;
    clear();
}

QString ResultsWindow::htmlReportPath() const
{
    return htmlFolder_ ? htmlFolder_->filePath(text(kHtmlReportFile)) : QString();
}

bool ResultsWindow::openHtmlReport()
{
    if (!report_)
        return false;
    if (!htmlFolder_) {
        auto folder = std::make_unique<QTemporaryDir>();
        if (!folder->isValid())
            return false;
        QFile file(folder->filePath(text(kHtmlReportFile)));
        const std::string page = htmlReport(*report_);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(page.data(), static_cast<qint64>(page.size())) !=
                static_cast<qint64>(page.size()) ||
            !file.flush())
            return false;
        htmlFolder_ = std::move(folder);
    }
    return openUrl(QUrl::fromLocalFile(htmlReportPath()));
}

void ResultsWindow::showStatus()
{
    setWindowTitle(outOfDate_ ? QStringLiteral("Results (out of date)") : QStringLiteral("Results"));
    if (!report_ && savedValues_) {
        status_->setText(QStringLiteral(
            "No results of a run: the values on the diagram were saved with the graph file. Run "
            "the model (Execute > Generate, Run, Extract) to see its results here."));
        status_->setStyleSheet(QString());
    } else if (!report_) {
        status_->setText(QStringLiteral(
            "No results yet: run the model (Execute > Generate, Run, Extract) to see them here."));
        status_->setStyleSheet(QString());
    } else if (outOfDate_) {
        status_->setText(QStringLiteral("Out of date: the model changed after this run. Run it "
                                        "again to bring the results up to date."));
        status_->setStyleSheet(QStringLiteral("color: #8a1c1c; font-weight: bold;"));
    } else {
        QString line = run_ + QStringLiteral(", %1 complete cases").arg(report_->criteria.cases);
        if (report_->samples > 0)
            line += QStringLiteral(", %1 bootstrap samples, %2% intervals")
                        .arg(report_->samples)
                        .arg(report_->level * 100.0, 0, 'g', 4);
        status_->setText(line + QLatin1Char('.'));
        status_->setStyleSheet(QString());
    }
    openReport_->setEnabled(report_.has_value());
    export_->setEnabled(report_.has_value());
}

void ResultsWindow::rebuild()
{
    for (QWidget* section : sections_)
        delete section;
    sections_.clear();
    tables_.clear();
    jump_->clear();
    while (QLayoutItem* item = contentLayout_->takeAt(0))
        delete item;
    if (report_) {
        const std::vector<ReportTable> all = reportTables(*report_);
        std::set<std::string> names;
        for (const ReportTable& table : all)
            names.insert(table.name);
        for (const ReportTable& table : all) {
            if (kReplacedByBootstrap.contains(table.name) &&
                names.contains("bootstrap_" + table.name))
                continue;
            auto* section = new QWidget(content_);
            auto* layout = new QVBoxLayout(section);
            layout->setContentsMargins(0, 6, 0, 6);
            auto* title = new QLabel(QStringLiteral("<b>%1</b>").arg(text(table.title).toHtmlEscaped()),
                                     section);
            auto* view = new ResultsTable(table, report_->level, decimals_, section);
            layout->addWidget(title);
            layout->addWidget(view);
            contentLayout_->addWidget(section);
            sections_.push_back(section);
            tables_.push_back(view);
            jump_->addItem(text(table.title));
        }
    }
    contentLayout_->addStretch(1);
    legend_->setVisible(report_.has_value());
    jump_->setEnabled(!tables_.empty());
    showStatus();
}

int ResultsWindow::preferredWidth() const
{
    int widest = 0;
    for (const ResultsTable* table : tables_)
        widest = std::max(widest, table->sizeHint().width());
    const QMargins margins = widget()->layout()->contentsMargins();
    return widest + margins.left() + margins.right() + contentLayout_->contentsMargins().left() +
           contentLayout_->contentsMargins().right() + 2 * scroll_->frameWidth() +
           scroll_->verticalScrollBar()->sizeHint().width() + 8;
}

void ResultsWindow::scrollToTable(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= tables_.size())
        return;
    scroll_->verticalScrollBar()->setValue(sections_[static_cast<std::size_t>(index)]->y());
}

}  // namespace kestrova::gui
