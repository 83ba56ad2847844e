// Significance on the diagram after a bootstrap run: the texts the paths and indicator links
// show in place of their estimates (t values, p values or percentile intervals), with stars
// on the paths that are significant. Paths name their statistic ("t=8.85***"); indicator
// links show the statistic of their block's own estimate and that of the other in brackets,
// as the estimates are drawn, or the interval of their block's own estimate on two lines.
#pragma once

#include <memory>

#include "gui/diagram_painter.h"

namespace kestrova {
class Document;
struct ResultsReport;
}  // namespace kestrova

namespace kestrova::gui {

// What the links of the diagram show.
enum class SignificanceView { Estimates, TValues, PValues, Intervals };

// The link texts of DOCUMENT for VIEW, from the bootstrap tables of REPORT (made of
// DOCUMENT's model as it is now), with the stars of significant paths when STARS. Null when
// REPORT holds no bootstrap statistics, or the estimates are shown without stars.
std::shared_ptr<const LinkTexts> significanceTexts(const Document& document,
                                                   const ResultsReport& report,
                                                   SignificanceView view, bool stars);

}  // namespace kestrova::gui
