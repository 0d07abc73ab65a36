#pragma once

#include "core/restart.h"

#include <QString>
#include <QWidget>

#include <QPointer>
#include <QStringList>

#include <functional>

class MainWindow;
class QApplication;
class SingleInstance;
class QTranslator;

// Start-up and the restart loop.
namespace Startup {

// Everything after the application object exists and before the first window: the
// application directory and identity, the engine environment, the settings path, keydb
// and the style sheet.
void setupEnvironment(QApplication &app);

// The language stored under int/lang; the system locale's name when absent or empty.
QString currentLanguage();

// Loads "ts/zorvane_LANG" and "ts/qt_linux_LANG" (with the usual fallback from "de_DE" to
// "de") and installs both, the toolkit's last.
void loadTranslations(QTranslator &program, QTranslator &toolkit, const QString &language);

using WindowFactory = std::function<QWidget *()>;

// Builds the program's main windows, keeping the latest in *CURRENT. Only the first one opens
// the file named in ARGUMENTS; one rebuilt after a language change starts without it.
WindowFactory mainWindows(QPointer<MainWindow> *current, const QStringList &arguments);

// Builds a window, runs the event loop, destroys the window; again while the loop ends
// with RestartCode. Returns the final exit code.
int runRestartLoop(QApplication &app, const WindowFactory &makeWindow);

// The message for an application folder (or its keydb) the user cannot write; empty when
// it can be written. Writes nothing that stays.
QString unwritableFolderMessage(const QString &appDir);

// Shows that message and returns false when the application folder cannot be written.
bool ensureWritableAppFolder();

// Takes INSTANCE's lock. When another copy runs from the same folder, hands it the file
// named in ARGUMENTS (if any), says so in a message box and returns false.
bool claimInstance(SingleInstance &instance, const QStringList &arguments);

// The whole program: what main() does.
int run(int &argc, char **argv);

} // namespace Startup
