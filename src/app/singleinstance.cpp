/*
 * Lets one process hold an application folder and passes file paths to it from later starts.
 * acquire() takes the lock and then listens on a socket whose name is derived from the folder; a
 * process that fails there calls sendFile(), which reaches readRequest() in the holder. A request
 * is one UTF-8 line with the path, and the answer is the line "ok".
 */
#include "app/singleinstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

namespace {
constexpr int TimeoutMs = 3000;
constexpr qint64 MaxRequest = 64 * 1024;
}

SingleInstance::SingleInstance(const QString &appDir, QObject *parent)
    : QObject(parent)
    , m_appDir(QDir(appDir).canonicalPath().isEmpty() ? appDir : QDir(appDir).canonicalPath())
    , m_lock(m_appDir + QStringLiteral("/zorvane.lock"))
{
    // Only a lock whose process is gone is stale; a long run keeps its lock however old.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance()
{
    // The server closes while the lock is still held, so the next holder does not meet this
    // socket.
    if (m_server)
        m_server->close();
    m_lock.unlock();
}

QString SingleInstance::serverName(const QString &appDir)
{
    // canonicalPath() resolves links and is empty for a missing folder. The 24 hex digits give a
    // name of fixed length, however long the path is.
    const QString dir = QDir(appDir).canonicalPath().isEmpty() ? appDir : QDir(appDir).canonicalPath();
    const QByteArray hash = QCryptographicHash::hash(dir.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    return QStringLiteral("zorvane-") + QString::fromLatin1(hash);
}

bool SingleInstance::acquire()
{
    if (!m_lock.tryLock(0))
        return false;
    m_server = new QLocalServer(this);
    // Only this user may hand files to the running window.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = serverName(m_appDir);
    if (!m_server->listen(name)) {
        // A socket left by a crashed run: we hold the lock, so it is nobody's.
        QLocalServer::removeServer(name);
        m_server->listen(name);
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::readRequest);
    return true;
}

void SingleInstance::readRequest()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                // A partial line waits for the next readyRead, but not beyond 64 KiB.
                if (socket->bytesAvailable() > MaxRequest)
                    socket->abort();
                return;
            }
            const QString path = QString::fromUtf8(socket->readLine(MaxRequest)).trimmed();
            // Answered before the signal is emitted, so slow handling of the file does not use up
            // the sender's timeout.
            socket->write("ok\n");
            socket->flush();
            socket->disconnectFromServer();
            if (!path.isEmpty())
                emit fileRequested(path);
        });
    }
}

bool SingleInstance::sendFile(const QString &path) const
{
    QLocalSocket socket;
    socket.connectToServer(serverName(m_appDir));
    if (!socket.waitForConnected(TimeoutMs))
        return false;
    socket.write(path.toUtf8() + '\n');
    if (!socket.waitForBytesWritten(TimeoutMs))
        return false;
    while (!socket.canReadLine()) {
        // The three seconds apply to each wait, not to the whole exchange.
        if (!socket.waitForReadyRead(TimeoutMs))
            return false;
    }
    return socket.readLine().trimmed() == "ok";
}
