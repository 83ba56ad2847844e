// Times painting the ECSI diagram (examples/ecsi/ecsi.gph) with every estimate shown, as
// the canvas paints it: a 1280 by 1000 image, antialiased, at zoom 1.0 and at 0.6. Prints
// the mean, the median and the slowest of 200 frames in milliseconds.
#include <QApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <vector>

#include "bench_support.h"
#include "gui/diagram_painter.h"
#include "model/graph_file.h"

namespace {

using namespace kestrova;

constexpr int kFrames = 200;

// Gives every value the canvas can draw a number and both flag bits, as a standard run does.
void showEstimates(Document& doc)
{
    doc.recomputeEndogenous();
    double v = 0.1;
    const auto next = [&v] { return v = v > 0.9 ? 0.1 : v + 0.037; };
    for (Construct& c : doc.constructs()) {
        c.values[kConstructRSquared] = next();
        c.valueFlags[kConstructRSquared] = kValuePresent;
        for (Indicator& i : c.indicators) {
            i.values[kIndicatorWeight] = next();
            i.values[kIndicatorLoading] = next();
            i.valueFlags[kIndicatorWeight] = i.valueFlags[kIndicatorLoading] = kValuePresent;
        }
        for (ConstructLink& link : c.links) {
            link.pathCoefficient = next();
            link.valueFlag = kValuePresent;
        }
    }
    doc.setDisplayBits(ValueClass::All, true);
}

void timeFrames(const Document& doc, double zoom)
{
    QImage image(1280, 1000, QImage::Format_ARGB32_Premultiplied);
    const gui::DiagramStyle style;
    std::vector<double> ms;
    for (int frame = 0; frame < kFrames; ++frame) {
        const auto start = bench::Clock::now();
        QPainter painter(&image);
        painter.fillRect(image.rect(), style.background);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.scale(0.96 * zoom, 0.96 * zoom);
        gui::paintDiagram(painter, doc, style);
        painter.end();
        ms.push_back(bench::millisecondsSince(start));
    }
    const double mean = std::accumulate(ms.begin(), ms.end(), 0.0) / kFrames;
    std::sort(ms.begin(), ms.end());
    std::printf("ECSI diagram at zoom %.1f: mean %.2f ms, median %.2f ms, slowest %.2f ms per frame"
                " (%d frames)\n", zoom, mean, ms[ms.size() / 2], ms.back(), kFrames);
}

}  // namespace

int main(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    Document doc;
    const auto path = kestrova::testing::sourceDirectory() / "examples/ecsi/ecsi.gph";
    if (readGraphFile(doc, path.string()) != 0) {
        std::fprintf(stderr, "diagram_paint_bench: cannot read %s\n", path.string().c_str());
        return 1;
    }
    showEstimates(doc);
    timeFrames(doc, 1.0);
    timeFrames(doc, 0.6);
    return 0;
}
