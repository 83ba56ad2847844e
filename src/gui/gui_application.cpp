#include "gui/gui_application.h"

#include <QApplication>
#include <QDir>

#include "gui/main_window.h"
#include "gui/single_instance.h"
#include "support/app_paths.h"
#include "support/ini_file.h"

namespace kestrova::gui {

int runApplication(int& argc, char** argv, const CommandLine& line)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrova"));
    QApplication::setDesktopFileName(QStringLiteral("kestrova"));

    SingleInstance instance(SingleInstance::defaultServerName());
    QStringList args = QApplication::arguments();
    args.removeFirst();
    if (instance.handOver(args, QDir::currentPath()))
        return 0;
    instance.listen();

    IniFile profile(applicationIniPath());
    MainWindow window(profile);
    QObject::connect(&instance, &SingleInstance::commandLineReceived, &window,
                     &MainWindow::handOver);
    window.start(line);
    return QApplication::exec();
}

}  // namespace kestrova::gui
