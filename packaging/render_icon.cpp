// Renders the application icon, an SVG picture, as a square PNG picture of each size given:
//   kestrova-render-icon ICON.svg OUTDIR SIZE...
// writes OUTDIR/SIZExSIZE/apps/kestrova.png, the layout of an icon theme.
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: kestrova-render-icon ICON.svg OUTDIR SIZE...\n");
        return 2;
    }
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "kestrova-render-icon: %s is not an SVG picture\n", argv[1]);
        return 1;
    }
    const QDir out(QString::fromLocal8Bit(argv[2]));
    for (int i = 3; i < argc; ++i) {
        bool number = false;
        const int size = QString::fromLocal8Bit(argv[i]).toInt(&number);
        if (!number || size < 1 || size > 1024) {
            std::fprintf(stderr, "kestrova-render-icon: %s is not an icon size\n", argv[i]);
            return 2;
        }
        const QString directory = QStringLiteral("%1x%1/apps").arg(size);
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        painter.end();
        if (!out.mkpath(directory) ||
            !image.save(out.filePath(directory + QStringLiteral("/kestrova.png")), "PNG")) {
            std::fprintf(stderr, "kestrova-render-icon: cannot write the %d pixel icon\n", size);
            return 1;
        }
    }
    return 0;
}
