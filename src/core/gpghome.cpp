/*
 * Prepares a GnuPG home folder with an agent configuration, and stops the agent serving it by
 * running gpgconf.
 */
#include "core/gpghome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace GpgHome {

bool prepare(const QString &home)
{
    QDir dir(home);
    if (!dir.exists() && !QDir().mkpath(home))
        return false;
    // Existing folders are tightened too; the mode mkpath gives depends on the umask.
    QFile::setPermissions(home, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const QString conf = dir.filePath(QStringLiteral("gpg-agent.conf"));
    if (QFileInfo::exists(conf))
        return true;
    QSaveFile file(conf);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("allow-loopback-pinentry\n"
               "default-cache-ttl 0\n"
               "max-cache-ttl 0\n");
    // The file appears only here, so an interrupted write leaves none and the next call retries.
    return file.commit();
}

QString gpgconfProgram()
{
    QString found = QStandardPaths::findExecutable(QStringLiteral("gpgconf"));
    // Covers a PATH that lacks the usual folders.
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(QStringLiteral("gpgconf"),
                                               {QStringLiteral("/usr/bin"), QStringLiteral("/usr/local/bin")});
    return found;
}

void endAgent(const QString &home)
{
    if (!QFileInfo::exists(home))
        return;
    const QString program = gpgconfProgram();
    if (program.isEmpty())
        return;
    QProcess proc;
    proc.start(program, {QStringLiteral("--homedir"), home, QStringLiteral("--kill"), QStringLiteral("gpg-agent")});
    // Blocks for at most ten seconds; QProcess's destructor then kills a gpgconf still running.
    proc.waitForFinished(10000);
}

} // namespace GpgHome
