// One running program per user: a second start hands its command line (with its working
// directory) to the first through a local socket and ends.
#pragma once

#include <QLocalServer>
#include <QObject>
#include <QStringList>

namespace kestrova::gui {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // SERVER_NAME is the socket's path or name.
    explicit SingleInstance(QString serverName, QObject* parent = nullptr);

    // Hands ARGS and DIRECTORY to a running instance. False when none answers.
    bool handOver(const QStringList& args, const QString& directory);
    // Becomes the running instance, removing a socket a killed instance left behind.
    bool listen();

    // The socket of this user's instance: in $XDG_RUNTIME_DIR, else in the temporary
    // directory with the user id in its name.
    static QString defaultServerName();

signals:
    // A later start handed over its command line.
    void commandLineReceived(const QStringList& args, const QString& directory);

private:
    void readFrom(class QLocalSocket* socket);

    QString name_;
    QLocalServer server_;
};

}  // namespace kestrova::gui
