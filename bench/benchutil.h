#pragma once

// Helpers shared by the benchmark programs: figures, memory, gpg runs, the ready home.

#include "core/appdir.h"
#include "core/gpghome.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QSettings>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>

namespace Bench {

// Makes APP the application directory of this run: bin/gpg, an empty keydb, settings in conf.
inline void useAppDir(const QString &app)
{
    QDir().mkpath(app + QStringLiteral("/bin"));
    QFile::link(QStringLiteral(ZORVANE_GPG), app + QStringLiteral("/bin/gpg"));
    GpgHome::prepare(app + QStringLiteral("/keydb"));
    AppDir::setPath(app);
    qunsetenv("GPG_AGENT_INFO");
    qputenv("GNUPGHOME", QFile::encodeName(app + QStringLiteral("/keydb")));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, app);
    QSettings::setDefaultFormat(QSettings::IniFormat);
}

// The ready home and the extra key; ZORVANE_BENCH_DATA in the environment points elsewhere.
inline QString dataDir()
{
    return qEnvironmentVariable("ZORVANE_BENCH_DATA", QStringLiteral(ZORVANE_BENCH_DATA));
}

inline bool unpackHome(const QString &keydb)
{
    QProcess tar;
    tar.start(QStringLiteral("tar"), {QStringLiteral("xzf"), dataDir() + QStringLiteral("/gnupg-home-10000.tar.gz"),
                                      QStringLiteral("-C"), keydb});
    return tar.waitForFinished(120000) && tar.exitStatus() == QProcess::NormalExit && tar.exitCode() == 0;
}

// "min / median / max" of a list of figures.
inline QString spread(QList<double> v, int decimals = 2)
{
    if (v.isEmpty())
        return QStringLiteral("-");
    std::sort(v.begin(), v.end());
    return QStringLiteral("%1 / %2 / %3")
        .arg(v.first(), 0, 'f', decimals)
        .arg(v[v.size() / 2], 0, 'f', decimals)
        .arg(v.last(), 0, 'f', decimals);
}

inline qint64 statusValue(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

// Peak resident memory since the last reset, and the present one, in bytes (Linux).
inline void resetPeakMemory()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}
inline qint64 peakMemory() { return statusValue("VmHWM:"); }
inline qint64 currentMemory() { return statusValue("VmRSS:"); }

// Runs gpg --homedir KEYDB --batch ARGS on INPUT; the wall time goes to SECONDS.
inline QByteArray runGpg(const QString &keydb, const QStringList &args, const QByteArray &input, double *seconds)
{
    QProcess gpg;
    QElapsedTimer t;
    t.start();
    gpg.start(QStringLiteral(ZORVANE_GPG), QStringList{QStringLiteral("--homedir"), keydb, QStringLiteral("--batch")} + args);
    gpg.waitForStarted();
    qint64 written = 0;
    while (written < input.size()) {
        const qint64 n = gpg.write(input.constData() + written, std::min<qint64>(1 << 20, input.size() - written));
        if (n < 0)
            break;
        written += n;
        gpg.waitForBytesWritten(-1);
    }
    gpg.closeWriteChannel();
    QByteArray out;
    while (gpg.state() != QProcess::NotRunning) {
        gpg.waitForReadyRead(100);
        out += gpg.readAllStandardOutput();
    }
    out += gpg.readAllStandardOutput();
    if (seconds)
        *seconds = t.nsecsElapsed() / 1e9;
    return out;
}

} // namespace Bench
