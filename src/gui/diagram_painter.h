// Drawing the path diagram with a QPainter whose coordinates are the diagram's logical
// units. The canvas, the zoom map and the benchmarks draw through it; texts are measured
// here too, so that hit testing finds text items where they are drawn.
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/diagram_geometry.h"

class QPainter;

namespace kestrova {
class Document;
}

namespace kestrova::gui {

// The three fonts of the diagram; a font not chosen is the default one.
struct DiagramFonts {
    std::optional<QFont> construct;  // construct labels and R-squared
    std::optional<QFont> indicator;  // indicator names
    std::optional<QFont> path;       // values on links and text items
};

// Texts drawn on links in place of the estimates (bootstrap t values, p values or intervals,
// stars on significant paths), whether or not the link shows its value. Paths by (source
// construct, link) index, indicator links by (construct, indicator) index, both in model
// order; a link not named keeps its estimate.
struct LinkTexts {
    std::map<std::pair<int, int>, QString> paths;
    struct Indicator {
        QString upper;  // above the link's middle, where its first estimate goes
        QString lower;  // below it
    };
    std::map<std::pair<int, int>, Indicator> indicators;
};

struct DiagramStyle {
    QColor background{192, 192, 192};
    DiagramFonts fonts;
    bool useDefaultFont = false;  // ignore the chosen fonts
    bool shapesOnly = false;      // the zoom map: no texts and no values
    bool selection = true;        // draw the selected objects again in red
    // Width of lines in logical units; 0 draws them one device pixel wide (the screen), which
    // on a printer of many dots per inch would hardly show.
    double lineWidth = 0;
    // Only the selected objects (the clipboard's picture): selected constructs with their
    // indicators, links between selected constructs, selected text items and unattached
    // indicators.
    bool selectionOnly = false;
    // Texts in place of the estimates on links; null: the estimates.
    std::shared_ptr<const LinkTexts> linkTexts;
    // The model changed since the run whose values are drawn: they are drawn grey.
    bool valuesOutOfDate = false;
};

inline constexpr QColor kGhostColour{0, 255, 0};
inline constexpr QColor kSelectedColour{255, 0, 0};
inline constexpr QColor kOutOfDateColour{112, 112, 112};

// The default font of the diagram, sized in logical units.
QFont defaultDiagramFont();

// Measures and places the diagram's texts in logical units.
class DiagramTexts {
public:
    explicit DiagramTexts(const DiagramStyle& style);

    const QFont& constructFont() const { return construct_; }
    const QFont& indicatorFont() const { return indicator_; }
    const QFont& pathFont() const { return path_; }

    // The boxes of the texts, in logical units.
    QRect labelBox(const Construct& c) const;
    QRect rsquaredBox(const Construct& c) const;
    // An indicator's name: below its square, or above it when the link from OWNER (null for
    // an unattached indicator) comes up from below.
    QRect nameBox(const Document& document, const Indicator& i, const Construct* owner) const;
    QRect textItemBox(const TextItem& t) const;

    // A text item's box for hit testing.
    geometry::Rect textItemRect(const TextItem& t) const;

private:
    QFont construct_;
    QFont indicator_;
    QFont path_;
};

// One text of the diagram as it was drawn, with its box in logical units.
struct DrawnText {
    enum class Kind { Label, RSquared, Name, IndicatorValue, PathValue, TextItem };
    Kind kind = Kind::Label;
    QString text;
    QRect box;
};

// Paints DOCUMENT with STYLE; the painter maps logical units already. With TEXTS, every text
// drawn (not empty) is added to it in drawing order, once even when the selection draws it
// again in red.
void paintDiagram(QPainter& painter, const Document& document, const DiagramStyle& style,
                  std::vector<DrawnText>* texts = nullptr);

// The bounding box of everything drawn with STYLE, texts included, in logical units; empty
// when nothing is drawn.
QRect diagramExtent(const Document& document, const DiagramStyle& style);

// The text of a label or text item as it is drawn (CR LF becomes a line break).
QString displayText(const std::string& text);

// A construct's R-squared as drawn below its circle: "R² = 0.483".
QString rsquaredText(double value);

// What the two values on the indicator links of DOCUMENT stand for, for the legend beside
// the diagram: "Indicator links: loading (weight)", weight first for formative blocks;
// empty when no indicator link shows its values.
QString indicatorValuesLegend(const Document& document);

}  // namespace kestrova::gui
