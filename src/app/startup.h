#pragma once

#include "core/restart.h"

#include <QString>
#include <QWidget>

#include <functional>

class QApplication;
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

// Builds a window, runs the event loop, destroys the window; again while the loop ends
// with RestartCode. Returns the final exit code.
int runRestartLoop(QApplication &app, const WindowFactory &makeWindow);

// The whole program: what main() does.
int run(int &argc, char **argv);

} // namespace Startup
