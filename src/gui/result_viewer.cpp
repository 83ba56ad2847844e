#include "gui/result_viewer.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>

namespace kestrova::gui {

int startEditor(const QString& editor, const QString& file)
{
    const QString program = editor.isEmpty() ? QStringLiteral("xdg-open") : editor;
    QString resolved = program;
    if (!program.contains(QLatin1Char('/')))
        resolved = QStandardPaths::findExecutable(program);
    const QFileInfo info(resolved);
    if (resolved.isEmpty() || !info.exists())
        return ENOENT;
    if (!info.isExecutable() || info.isDir())
        return EACCES;
    QProcess process;
    process.setProgram(resolved);
    process.setArguments({file});
    process.setStandardInputFile(QProcess::nullDevice());
    if (!process.startDetached())
        return errno != 0 ? errno : ECHILD;
    return 0;
}

}  // namespace kestrova::gui
