#pragma once

// One running copy per application folder: a lock file in the folder, and a local socket
// over which a second start hands its file to the running window.

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;

class SingleInstance : public QObject
{
    Q_OBJECT

public:
    explicit SingleInstance(const QString &appDir, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Takes the folder's lock (a lock left by a crashed run is taken over) and starts
    // listening for files. False when another running copy holds it.
    bool acquire();

    // Asks the running copy to open PATH; true when it said it would.
    bool sendFile(const QString &path) const;

    // The socket name for APPDIR: the same folder always gives the same name.
    static QString serverName(const QString &appDir);

signals:
    void fileRequested(const QString &path);

private:
    void readRequest();

    QString m_appDir;
    QLockFile m_lock;
    QLocalServer *m_server = nullptr;
};
