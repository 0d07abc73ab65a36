#pragma once

#include <QString>

// The application directory: everything the program keeps lives below it.
namespace AppDir {

// The directory set by start-up (the executable's folder) or by a test.
QString path();
void setPath(const QString &dir);

// path() + "/" + relative
QString file(const QString &relative);

} // namespace AppDir
