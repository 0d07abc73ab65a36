#pragma once

// The freedesktop menu entry for the copy of the program in an application folder.

#include <QString>

namespace DesktopEntry {

// The entry of APPDIR/zorvane.desktop with Exec and Icon pointing into APPDIR.
QString forFolder(const QString &appDir);

// Writes that entry to DATAHOME/applications/zorvane.desktop (DATAHOME: $XDG_DATA_HOME,
// else ~/.local/share). Returns the file written, or an empty string and sets ERROR.
QString install(const QString &appDir, QString *error);

} // namespace DesktopEntry
