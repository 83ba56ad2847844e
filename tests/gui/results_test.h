// Tests of the results tables: the tables of a standard and a bootstrap run against the CSV
// files of the export, copying, sorting, decimals, out-of-date results, Export Results... and
// its workbook, the HTML report, and significance on the diagram.
#pragma once

#include <QObject>

namespace kestrova::gui {

class ResultsTest : public QObject {
    Q_OBJECT
private slots:
    void aStandardRunShowsEveryTableWithTheValuesOfTheExport();
    void aBootstrapRunGivesThePathsTheirStatisticsAndIntervals();
    void copyingATableGivesTabSeparatedTextAtFullPrecision();
    void tablesSortByTheirNumbers();
    void decimalsFollowThePreference();
    void editingTheModelMarksTheResultsOutOfDate();
    void aGraphSavedAfterARunDoesNotPassForItsResults();
    void blindfoldingAddsQSquared();
    void theHtmlReportOpensInTheBrowser();
};

}  // namespace kestrova::gui
