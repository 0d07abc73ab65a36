/*
 * Builds a menu entry from the template in the application folder and stores it for the current
 * user. install() gets the text from forFolder(), which rewrites the Exec and Icon lines and uses
 * quotedArgument() for the program path. An empty string stands for failure throughout, and
 * install() then puts the reason in its error argument, which must not be null.
 */
#include "app/desktopentry.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringList>

namespace DesktopEntry {

// An Exec argument in double quotes; ", `, $ and \ have a meaning there, so they are escaped.
static QString quotedArgument(const QString &path)
{
    // For example, /a$b becomes /a\$b in the loop and /a\\$b after the doubling below; a single
    // backslash ends up as four.
    QString escaped;
    for (const QChar c : path) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    // Backslashes are escaped once more by the desktop file's own string rules; "%" is literal as "%%".
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString forFolder(const QString &appDir)
{
    QFile templ(appDir + QStringLiteral("/zorvane.desktop"));
    if (!templ.open(QIODevice::ReadOnly))
        return QString();
    const QString dir = QDir(appDir).absolutePath();
    // Splitting and joining at the same character keeps the other lines and a final line break
    // unchanged.
    QStringList lines = QString::fromUtf8(templ.readAll()).split(QLatin1Char('\n'));
    for (QString &line : lines) {
        if (line.startsWith(QLatin1String("Exec=")))
            line = QStringLiteral("Exec=") + quotedArgument(dir + QStringLiteral("/zorvane")) + QStringLiteral(" %f");
        else if (line.startsWith(QLatin1String("Icon=")))
            line = QStringLiteral("Icon=") + dir + QStringLiteral("/zorvane.svg");
    }
    return lines.join(QLatin1Char('\n'));
}

QString install(const QString &appDir, QString *error)
{
    const QString entry = forFolder(appDir);
    if (entry.isEmpty()) {
        *error = QStringLiteral("no zorvane.desktop in %1").arg(appDir);
        return QString();
    }
    // The XDG base directory rules have relative paths ignored, so these fall back like an unset
    // variable.
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty() || !QDir::isAbsolutePath(dataHome))
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    const QString folder = dataHome + QStringLiteral("/applications");
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("cannot create %1").arg(folder);
        return QString();
    }
    const QString target = folder + QStringLiteral("/zorvane.desktop");
    QSaveFile file(target);
    const QByteArray bytes = entry.toUtf8();
    // The flush brings out errors of buffered data before the commit.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()
        || file.error() != QFileDevice::NoError) {
        *error = file.errorString();
        file.cancelWriting();
        return QString();
    }
    // Only the commit replaces an existing entry; until then the old one stays whole.
    if (!file.commit()) {
        *error = file.errorString();
        return QString();
    }
    return target;
}

} // namespace DesktopEntry
