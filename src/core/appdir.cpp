/*
 * Holds one process-wide directory, set explicitly or taken from the executable's folder on
 * demand.
 */
#include "core/appdir.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString &appDirStorage()
{
    static QString dir;
    return dir;
}
} // namespace

namespace AppDir {

QString path()
{
    QString &dir = appDirStorage();
    // Without an application object the result stays empty and uncached, so later calls retry.
    if (dir.isEmpty() && QCoreApplication::instance())
        dir = QCoreApplication::applicationDirPath();
    return dir;
}

void setPath(const QString &dir)
{
    appDirStorage() = QDir::cleanPath(dir);
}

QString file(const QString &relative)
{
    return path() + QLatin1Char('/') + relative;
}

} // namespace AppDir
