#include "gui/example_model.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace kestrova::gui {

namespace {

constexpr const char* kExampleFiles[] = {"ecsi.gph", "mobi.raw"};

// The example as installed ("share/kestrova/examples/ecsi" beside the program's "bin"), or
// in the source tree the program was built in.
QString installedExample()
{
    const QDir bin(QCoreApplication::applicationDirPath());
    for (const QString& relative : {QStringLiteral("../share/kestrova/examples/ecsi"),
                                    QStringLiteral("../../examples/ecsi")}) {
        const QString folder = QDir::cleanPath(bin.absoluteFilePath(relative));
        if (QFile::exists(QDir(folder).filePath(QStringLiteral("ecsi.gph"))))
            return folder;
    }
    return {};
}

}  // namespace

QString exampleFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("kestrova/examples/ecsi"));
}

std::string copyOfExample()
{
    const QDir copy(exampleFolder());
    const QString graph = copy.filePath(QStringLiteral("ecsi.gph"));
    if (QFile::exists(graph) && QFile::exists(copy.filePath(QStringLiteral("mobi.raw"))))
        return graph.toStdString();
    const QString source = installedExample();
    if (source.isEmpty() || !QDir().mkpath(copy.path()))
        return {};
    for (const char* name : kExampleFiles) {
        const QString target = copy.filePath(QString::fromLatin1(name));
        QFile::remove(target);
        if (!QFile::copy(QDir(source).filePath(QString::fromLatin1(name)), target))
            return {};
        QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                     QFile::ReadOther);
    }
    return graph.toStdString();
}

}  // namespace kestrova::gui
