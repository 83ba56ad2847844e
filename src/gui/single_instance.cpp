#include "gui/single_instance.h"

#include <QDataStream>
#include <QDir>
#include <QLocalSocket>

#include <unistd.h>

namespace kestrova::gui {

namespace {

constexpr int kWaitMilliseconds = 2000;

}  // namespace

SingleInstance::SingleInstance(QString serverName, QObject* parent)
    : QObject(parent), name_(std::move(serverName))
{
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_.nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            readFrom(socket);
        }
    });
}

bool SingleInstance::handOver(const QStringList& args, const QString& directory)
{
    QLocalSocket socket;
    socket.connectToServer(name_);
    if (!socket.waitForConnected(kWaitMilliseconds))
        return false;
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out << directory << args;
    socket.write(message);
    if (!socket.waitForBytesWritten(kWaitMilliseconds))
        return false;
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::listen()
{
    QLocalServer::removeServer(name_);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    return server_.listen(name_);
}

void SingleInstance::readFrom(QLocalSocket* socket)
{
    QDataStream in(socket);
    in.startTransaction();
    QString directory;
    QStringList args;
    in >> directory >> args;
    if (!in.commitTransaction())
        return;
    emit commandLineReceived(args, directory);
    socket->disconnectFromServer();
}

QString SingleInstance::defaultServerName()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        return QDir(QString::fromLocal8Bit(runtime)).filePath(QStringLiteral("kestrova.socket"));
    return QDir::temp().filePath(QStringLiteral("kestrova-%1.socket").arg(getuid()));
}

}  // namespace kestrova::gui
