#include "gui/diagram_painter.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

#include "model/document.h"

namespace kestrova::gui {

namespace {

using geometry::Point;

// Widest line of a construct label and of a text item before it wraps, logical units.
constexpr int kLabelWrap = 220;
constexpr int kTextWrap = 400;
// Default text height in logical units (about 9 points).
constexpr int kDefaultTextHeight = 13;

Point at(const Construct& c) { return {c.x, c.y}; }
Point at(const Indicator& i) { return {i.x, i.y}; }

QPoint qpoint(Point p) { return {p.x, p.y}; }

// The size TEXT takes in FONT when wrapped at WRAP units.
QSize textSize(const QFont& font, const QString& text, int wrap)
{
    if (text.isEmpty())
        return {};
    const QFontMetricsF metrics(font);
    const QRectF box = metrics.boundingRect(QRectF(0, 0, wrap, 1e6),
                                            Qt::AlignHCenter | Qt::TextWordWrap, text);
    return {static_cast<int>(box.width()) + 2, static_cast<int>(box.height()) + 1};
}

// A box of SIZE centred on X with its top at TOP.
QRect centredBelow(int x, int top, QSize size)
{
    return {x - size.width() / 2, top, size.width(), size.height()};
}

// A box of SIZE centred on X with its bottom at BOTTOM.
QRect centredAbove(int x, int bottom, QSize size)
{
    return {x - size.width() / 2, bottom - size.height(), size.width(), size.height()};
}

// Draws TEXT in BOX on BACKGROUND (nothing when transparent), so that lines passing under a
// value do not cross its digits.
void drawText(QPainter& painter, const QFont& font, const QRect& box, const QString& text,
              const QColor& background)
{
    if (text.isEmpty())
        return;
    if (background.alpha() != 0)
        painter.fillRect(box, background);
    painter.setFont(font);
    painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text);
}

// Labels, names and file names are UTF-8 throughout the program.
QString qtext(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Which objects a drawing with STYLE holds.
class Included {
public:
    Included(const Document& document, const DiagramStyle& style)
        : doc_(document), all_(!style.selectionOnly)
    {
    }

    bool operator()(const Construct& c) const
    {
        return all_ || doc_.selection().containsConstruct(c);
    }
    bool operator()(const ConstructLink& link) const
    {
        const Construct* target = doc_.constructs().elementAt(link.target);
        return all_ || (target != nullptr && doc_.selection().containsConstruct(*target));
    }
    bool operator()(const TextItem& t) const
    {
        return all_ || selected([&](const SelectionEntry& e) { return e.textItem() == &t; });
    }
    bool operator()(const Indicator& unattached) const
    {
        return all_ || selected([&](const SelectionEntry& e) {
                   return e.kind == SelectionKind::UnattachedIndicator &&
                          e.indicator() == &unattached;
               });
    }

private:
    template <typename Match>
    bool selected(Match match) const
    {
        const Selection& s = doc_.selection();
        return std::any_of(s.begin(), s.end(), match);
    }

    const Document& doc_;
    bool all_;
};

QRect qrect(const geometry::Rect& r) { return {r.left, r.top, r.right - r.left, r.bottom - r.top}; }

QFont chosen(const std::optional<QFont>& font, bool useDefault)
{
    if (!font || useDefault)
        return defaultDiagramFont();
    QFont f = *font;
    // A chosen font is given in points; the diagram counts in 1/100 inch.
    if (f.pointSizeF() > 0)
        f.setPixelSize(std::max(1, static_cast<int>(f.pointSizeF() * 100.0 / 72.0 + 0.5)));
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

class Painter {
public:
    Painter(QPainter& painter, const Document& document, const DiagramStyle& style,
            std::vector<DrawnText>* drawn)
        : p_(painter), doc_(document), style_(style), texts_(style), included_(document, style),
          drawn_(drawn)
    {
    }

    void paint()
    {
        setColour(Qt::black);
        for (const Construct& c : doc_.constructs()) {
            if (!included_(c))
                continue;
            if (c.showIndicators) {
                for (const Indicator& i : c.indicators) {
                    indicatorLink(c, i);
                    indicator(i, &c);
                }
            }
            for (const ConstructLink& link : c.links) {
                if (included_(link))
                    constructLink(c, link);
            }
            construct(c);
        }
        for (const TextItem& t : doc_.textItems()) {
            if (included_(t))
                textItem(t);
        }
        for (const Indicator& i : doc_.unattachedIndicators()) {
            if (included_(i))
                indicator(i, nullptr);
        }
        if (style_.selection) {
            drawn_ = nullptr;  // the same texts again
            selection();
        }
    }

private:
    void setColour(const QColor& colour)
    {
        colour_ = colour;
        p_.setPen(QPen(colour, style_.lineWidth));
    }

    void text(DrawnText::Kind kind, const QFont& font, const QRect& box, const QString& s)
    {
        const bool value = kind == DrawnText::Kind::RSquared ||
                           kind == DrawnText::Kind::IndicatorValue ||
                           kind == DrawnText::Kind::PathValue;
        const bool grey = value && style_.valuesOutOfDate && colour_ == Qt::black;
        if (grey)
            p_.setPen(QPen(kOutOfDateColour, style_.lineWidth));
        drawText(p_, font, box, s, style_.background);
        if (grey)
            p_.setPen(QPen(colour_, style_.lineWidth));
        record(kind, box, s);
    }

    void record(DrawnText::Kind kind, const QRect& box, const QString& s)
    {
        if (drawn_ != nullptr && !s.isEmpty())
            drawn_->push_back({kind, s, box});
    }

    void arrow(const geometry::Arrow& a)
    {
        p_.drawLine(qpoint(a.from), qpoint(a.to));
        p_.drawLine(qpoint(a.tip), qpoint(a.left));
        p_.drawLine(qpoint(a.tip), qpoint(a.right));
    }

    void construct(const Construct& c)
    {
        const QColor before = colour_;
        if (c.ghost && before == Qt::black)
            setColour(kGhostColour);
        const QPoint centre(c.x, c.y);
        p_.drawEllipse(centre, geometry::kConstructRadius, geometry::kConstructRadius);
        if (c.indicatorCount() > 0 && !c.showIndicators)
            p_.drawEllipse(centre, geometry::kCollapsedRadius, geometry::kCollapsedRadius);
        if (!style_.shapesOnly) {
            text(DrawnText::Kind::Label, texts_.constructFont(), texts_.labelBox(c),
                 displayText(c.label.str()));
            if (valueShown(c.valueFlags[kConstructRSquared]))
                text(DrawnText::Kind::RSquared, texts_.constructFont(), texts_.rsquaredBox(c),
                     rsquaredText(c.values[kConstructRSquared]));
        }
        setColour(before);
    }

    void indicator(const Indicator& i, const Construct* owner)
    {
        const geometry::Rect r = geometry::indicatorSquare(at(i));
        p_.drawRect(QRectF(r.left, r.top, r.right - r.left, r.bottom - r.top));
        if (!style_.shapesOnly) {
            const QRect box = texts_.nameBox(doc_, i, owner);
            drawText(p_, texts_.indicatorFont(), box, nameText(i), Qt::transparent);
            record(DrawnText::Kind::Name, box, nameText(i));
        }
    }

    void indicatorLink(const Construct& c, const Indicator& i)
    {
        arrow(geometry::indicatorLink(at(c), at(i), c.indicatorsInward));
        if (style_.shapesOnly)
            return;
        const geometry::LinkValueTexts values = geometry::indicatorValueTexts(i, c.indicatorsInward);
        const Point mid = geometry::midpoint(at(c), at(i));
        const QFont& font = texts_.pathFont();
        QString upper = qtext(values.upper);
        QString lower = qtext(values.lower);
        if (const LinkTexts::Indicator* texts = indicatorTexts(c, i)) {
            upper = texts->upper;
            lower = texts->lower;
        }
        text(DrawnText::Kind::IndicatorValue, font,
             centredAbove(mid.x, mid.y, textSize(font, upper, kTextWrap)), upper);
        text(DrawnText::Kind::IndicatorValue, font,
             centredBelow(mid.x, mid.y, textSize(font, lower, kTextWrap)), lower);
    }

    void constructLink(const Construct& source, const ConstructLink& link)
    {
        const Construct* target = doc_.constructs().elementAt(link.target);
        if (target == nullptr)
            return;
        arrow(geometry::constructLink(at(source), at(*target)));
        const QString* given = style_.shapesOnly ? nullptr : pathText(source, link);
        if (style_.shapesOnly || (given == nullptr && !valueShown(link.valueFlag)))
            return;
        const Point mid = geometry::midpoint(at(source), at(*target));
        const QString value =
            given != nullptr ? *given : qtext(geometry::valueText(link.pathCoefficient));
        const QSize size = textSize(texts_.pathFont(), value, kTextWrap);
        text(DrawnText::Kind::PathValue, texts_.pathFont(),
             centredBelow(mid.x, mid.y - size.height() / 2, size), value);
    }

    void textItem(const TextItem& t)
    {
        if (!style_.shapesOnly)
            text(DrawnText::Kind::TextItem, texts_.pathFont(), texts_.textItemBox(t),
                 displayText(t.text.str()));
    }

    void selection()
    {
        setColour(kSelectedColour);
        for (const SelectionEntry& entry : doc_.selection()) {
            switch (entry.kind) {
            case SelectionKind::Construct:
                construct(*entry.construct());
                break;
            case SelectionKind::UnattachedIndicator:
            case SelectionKind::AttachedIndicator:
                indicator(*entry.indicator(), entry.owner);
                break;
            case SelectionKind::ConstructLink:
                constructLink(*entry.owner, *entry.link());
                break;
            case SelectionKind::IndicatorLink:
                indicatorLink(*entry.owner, *entry.indicator());
                break;
            case SelectionKind::TextItem:
                textItem(*entry.textItem());
                break;
            }
        }
        setColour(Qt::black);
    }

    const QString* pathText(const Construct& source, const ConstructLink& link) const
    {
        if (!style_.linkTexts)
            return nullptr;
        const auto found =
            style_.linkTexts->paths.find({doc_.indexOf(source), source.links.indexOf(&link)});
        return found != style_.linkTexts->paths.end() ? &found->second : nullptr;
    }

    const LinkTexts::Indicator* indicatorTexts(const Construct& c, const Indicator& i) const
    {
        if (!style_.linkTexts)
            return nullptr;
        const auto found =
            style_.linkTexts->indicators.find({doc_.indexOf(c), c.indicators.indexOf(&i)});
        return found != style_.linkTexts->indicators.end() ? &found->second : nullptr;
    }

    QString nameText(const Indicator& i) const
    {
        const IndicatorName* name = doc_.nameAt(i.nameIndex);
        return name != nullptr ? qtext(name->name.str()) : QString();
    }

    QPainter& p_;
    const Document& doc_;
    const DiagramStyle& style_;
    DiagramTexts texts_;
    Included included_;
    std::vector<DrawnText>* drawn_;
    QColor colour_ = Qt::black;
};

}  // namespace

QFont defaultDiagramFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(kDefaultTextHeight);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QString rsquaredText(double value)
{
    return QStringLiteral("R\u00B2 = ") + qtext(geometry::valueText(value));
}

QString indicatorValuesLegend(const Document& document)
{
    bool reflective = false, formative = false;
    for (const Construct& c : document.constructs()) {
        if (!c.showIndicators)
            continue;
        for (const Indicator& i : c.indicators) {
            const geometry::LinkValueTexts values = geometry::indicatorValueTexts(i, c.indicatorsInward);
            if (values.upper.empty() && values.lower.empty())
                continue;
            (c.indicatorsInward ? formative : reflective) = true;
        }
    }
    if (reflective && formative)
        return QStringLiteral("Indicator links: loading (weight); formative blocks: weight (loading)");
    if (reflective)
        return QStringLiteral("Indicator links: loading (weight)");
    if (formative)
        return QStringLiteral("Indicator links: weight (loading)");
    return {};
}

QString displayText(const std::string& text)
{
    QString s = qtext(text);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
}

DiagramTexts::DiagramTexts(const DiagramStyle& style)
    : construct_(chosen(style.fonts.construct, style.useDefaultFont)),
      indicator_(chosen(style.fonts.indicator, style.useDefaultFont)),
      path_(chosen(style.fonts.path, style.useDefaultFont))
{
}

QRect DiagramTexts::labelBox(const Construct& c) const
{
    return centredAbove(c.x, c.y - geometry::kConstructRadius,
                        textSize(construct_, displayText(c.label.str()), kLabelWrap));
}

QRect DiagramTexts::rsquaredBox(const Construct& c) const
{
    return centredBelow(c.x, c.y + geometry::kConstructRadius,
                        textSize(construct_, rsquaredText(0.0), kTextWrap));
}

QRect DiagramTexts::nameBox(const Document& document, const Indicator& i,
                            const Construct* owner) const
{
    const IndicatorName* name = document.nameAt(i.nameIndex);
    const QString text = name != nullptr ? qtext(name->name.str()) : QString();
    const QSize size = textSize(indicator_, text, kTextWrap);
    if (owner != nullptr && geometry::nameAbove({owner->x, owner->y}, {i.x, i.y}))
        return centredAbove(i.x, i.y - geometry::kSquareBefore, size);
    return centredBelow(i.x, i.y + geometry::kSquareAfter, size);
}

QRect DiagramTexts::textItemBox(const TextItem& t) const
{
    return centredBelow(t.x, t.y, textSize(path_, displayText(t.text.str()), kTextWrap));
}

geometry::Rect DiagramTexts::textItemRect(const TextItem& t) const
{
    const QRect r = textItemBox(t);
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

void paintDiagram(QPainter& painter, const Document& document, const DiagramStyle& style,
                  std::vector<DrawnText>* texts)
{
    Painter(painter, document, style, texts).paint();
}

QRect diagramExtent(const Document& document, const DiagramStyle& style)
{
    const Included included(document, style);
    const DiagramTexts texts(style);
    QRect extent;
    for (const Construct& c : document.constructs()) {
        if (!included(c))
            continue;
        extent |= qrect(geometry::constructBox({c.x, c.y}));
        extent |= texts.labelBox(c);
        if (valueShown(c.valueFlags[kConstructRSquared]))
            extent |= texts.rsquaredBox(c);
        if (c.showIndicators) {
            for (const Indicator& i : c.indicators) {
                extent |= qrect(geometry::indicatorSquare({i.x, i.y}));
                extent |= texts.nameBox(document, i, &c);
            }
        }
    }
    for (const TextItem& t : document.textItems()) {
        if (included(t))
            extent |= QRect(t.x, t.y, 1, 1) | texts.textItemBox(t);
    }
    for (const Indicator& i : document.unattachedIndicators()) {
        if (included(i))
            extent |= qrect(geometry::indicatorSquare({i.x, i.y})) |
                      texts.nameBox(document, i, nullptr);
    }
    return extent;
}

}  // namespace kestrova::gui
