// The results window: a dock beside the canvas holding the results of the last run as one
// table per result, in the order a paper reports them (the tables of the results export;
// after a bootstrap run each estimate with its mean, standard error, t, p and intervals).
// Values show with a chosen number of decimals (3 by default), at full precision in their
// tooltips and when copied; values outside a common guideline are shaded, with a legend.
// Every table sorts by a click on its header and copies as tab-separated text (Ctrl+C). The
// window watches the document: a change of the model marks the results out of date.
#pragma once

#include <QDockWidget>
#include <QTableView>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "model/document_observer.h"
#include "results/report_tables.h"
#include "results/results_report.h"

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QStandardItemModel;
class QVBoxLayout;

namespace kestrova {
class Profile;
}

namespace kestrova::gui {

// One table of the results window. Each cell keeps its full-precision value under kValueRole
// (a double; the text of a label; nothing where the value is not defined).
class ResultsTable : public QTableView {
    Q_OBJECT
public:
    static constexpr int kValueRole = Qt::UserRole;

    ResultsTable(const ReportTable& table, double level, int decimals, QWidget* parent);

    // The table of the export it shows ("paths", "bootstrap_paths", ...).
    const QString& name() const { return name_; }
    // The selected cells (all of them when none is selected) as tab-separated lines, the
    // column titles first, every number at full precision.
    QString copyText() const;
    // Puts copyText() on the clipboard.
    void copy() const;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString name_;
    QStandardItemModel* model_;
};

class ResultsWindow : public QDockWidget, private DocumentObserver {
    Q_OBJECT
public:
    // PROFILE keeps the number of decimals chosen; it must outlive the window.
    ResultsWindow(Profile& profile, QWidget* parent);
    ~ResultsWindow() override;

    // Watches DOCUMENT (may be null): results of another document are dropped.
    void watch(Document* document);
    // Shows REPORT, the results of the run just made (RUN says which, e.g. "Bootstrap run").
    void showReport(const ResultsReport& report, const QString& run);
    // Forgets the results shown.
    void clear();

    // The results shown; null when there are none.
    const ResultsReport* report() const { return report_ ? &*report_ : nullptr; }
    bool outOfDate() const { return outOfDate_; }

    int decimals() const { return decimals_; }
    void setDecimals(int decimals);

    // Writes the HTML report of the results shown and opens it in the browser. False when
    // there are no results or it could not be written or opened.
    bool openHtmlReport();
    // Opens a URL in the user's browser; tests replace it.
    std::function<bool(const QUrl&)> openUrl;

    // --- Parts, for the tests ----------------------------------------------------------
    std::vector<ResultsTable*> tables() const { return tables_; }
    QLabel* statusLabel() const { return status_; }
    QString htmlReportPath() const;
    // The width that shows the widest table whole.
    int preferredWidth() const;

signals:
    // The user asked to export the results (File > Export Results...).
    void exportRequested();
    // The results became out of date, or new results arrived.
    void resultsChanged();

private:
    void documentChanged(const DocumentChange& change) override;
    void documentClosed() override;
    void rebuild();
    void showStatus();
    void scrollToTable(int index);

    Profile& profile_;
    Document* watched_ = nullptr;
    // The watched document came with values on its diagram (a graph file saved after a
    // run) and no run has made results for it since.
    bool savedValues_ = false;
    std::optional<ResultsReport> report_;
    QString run_;
    bool outOfDate_ = false;
    int decimals_ = 3;
    std::unique_ptr<QTemporaryDir> htmlFolder_;

    QLabel* status_ = nullptr;
    QComboBox* jump_ = nullptr;
    QSpinBox* decimalsBox_ = nullptr;
    QPushButton* openReport_ = nullptr;
    QPushButton* export_ = nullptr;
    QLabel* legend_ = nullptr;
    QWidget* content_ = nullptr;
    QVBoxLayout* contentLayout_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    std::vector<ResultsTable*> tables_;
    std::vector<QWidget*> sections_;
};

}  // namespace kestrova::gui
