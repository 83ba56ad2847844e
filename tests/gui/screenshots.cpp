// Writes screenshots of the main window for the README and the docs: the window with the
// ECSI example open after a run, its diagram at zoom 1.0 and fitted to the window, each
// menu of menu bar 41 open, and the processing dialog during a bootstrap run; and the
// diagram with its estimates exported as "ecsi-diagram.png" and "ecsi-diagram.svg". Runs
// offscreen; usage: kestrova-screenshots OUTDIR
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "gui/diagram_export.h"
#include "gui/main_window.h"
#include "model/document.h"
#include "support/ini_file.h"

namespace {

namespace fs = std::filesystem;
using namespace kestrova;
using namespace kestrova::gui;

// The window with POPUP (a menu or dialog shown over it, may be null) painted where it is.
// The offscreen platform draws no window frames, so a dialog gets a plain title bar here.
QPixmap compose(MainWindow& window, QWidget* popup)
{
    QCoreApplication::processEvents();
    QPixmap shot = window.grab();
    if (popup != nullptr) {
        QPainter painter(&shot);
        const QPoint at = window.mapFromGlobal(popup->mapToGlobal(QPoint(0, 0)));
        if (popup->isWindow() && !popup->windowTitle().isEmpty()) {
            const int height = popup->fontMetrics().height() + 10;
            const QRect frame(at.x() - 1, at.y() - height, popup->width() + 2,
                              popup->height() + height + 1);
            painter.fillRect(frame, QColor(64, 64, 64));
            painter.setPen(Qt::white);
            painter.drawText(QRect(frame.x() + 8, frame.y(), frame.width() - 16, height),
                             Qt::AlignVCenter | Qt::AlignLeft, popup->windowTitle());
        }
        painter.drawPixmap(at, popup->grab());
    }
    return shot;
}

bool save(const QPixmap& shot, const QDir& out, const QString& name)
{
    const QString path = out.filePath(name);
    if (!shot.save(path)) {
        std::fprintf(stderr, "kestrova-screenshots: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/images"));
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "kestrova-screenshots: cannot create %s\n", qPrintable(out.path()));
        return 1;
    }
    QTemporaryDir work;
    const fs::path dir = work.path().toStdString();
    const fs::path example = fs::path(KESTROVA_SOURCE_DIR) / "examples" / "ecsi";
    for (const char* name : {"ecsi.gph", "mobi.raw"})
        fs::copy_file(example / name, dir / name);

    IniFile ini(dir / "kestrova.ini");
    ini.write("KESTROVA", "SHOW_RESULTSWIN", "1");
    MainWindow window(ini);
    window.host().answerBox = [](const BoxRequest& box) { return defaultAnswer(box.buttons); };
    CommandLine line;
    line.graphFile = (dir / "ecsi.gph").string();
    window.start(line);
    window.runQueue();
    window.showNormal();
    window.setGeometry(0, 0, 1024, 680);
    window.command(command::kRunStandard);

    bool ok = save(compose(window, nullptr), out, QStringLiteral("main-window.png"));

    // The pictures File > Export Diagram... writes, for papers.
    for (const char* name : {"ecsi-diagram.png", "ecsi-diagram.svg"}) {
        const QString path = out.filePath(QString::fromLatin1(name));
        const QString error =
            exportDiagram(*window.document(), paperStyle(window.canvas()->style()), path);
        if (!error.isEmpty()) {
            std::fprintf(stderr, "kestrova-screenshots: %s\n", qPrintable(error));
            ok = false;
        } else {
            std::printf("%s\n", qPrintable(path));
        }
    }

    // The diagram with the run's estimates at zoom 1.0, then fitted to the window.
    CanvasView& canvas = *window.canvas();
    window.setGeometry(0, 0, 1280, 1000);
    canvas.normalSize();
    QCoreApplication::processEvents();
    ok = save(canvas.grab(), out, QStringLiteral("diagram-zoom-1.png")) && ok;
    canvas.fitToWindow();
    QCoreApplication::processEvents();
    ok = save(canvas.grab(), out, QStringLiteral("diagram-fit-to-window.png")) && ok;
    canvas.normalSize();
    window.setGeometry(0, 0, 1024, 680);

    const char* names[] = {"file", "edit", "tool", "view", "preferences", "options", "execute",
                           "help"};
    const QList<QAction*> titles = window.menuBar()->actions();
    for (int i = 0; i < titles.size() && i < static_cast<int>(std::size(names)); ++i) {
        QMenu* menu = titles[i]->menu();
        window.menuBar()->setActiveAction(titles[i]);
        QCoreApplication::processEvents();
        ok = save(compose(window, menu), out, QStringLiteral("menu-%1.png").arg(names[i])) && ok;
        menu->hide();
        window.menuBar()->setActiveAction(nullptr);
        QCoreApplication::processEvents();
    }

    window.runWithProcessingDialog(RunKind::Bootstrap, [&] {
        window.commands().pipeline().run.subsample = 37;
        window.host().helpLine("Bootstrap subsample 37: Case: 120");
        ok = save(compose(window, window.processingDialog()), out,
                  QStringLiteral("processing-dialog.png")) && ok;
        return 0;
    });
    return ok ? 0 : 1;
}
