/*
 * Takes the program from its command line to its exit code. run() first settles whether the folder
 * can be written and whether this process is its only user, and only then lets setupEnvironment()
 * prepare the key folder. After that runRestartLoop() builds a window through the factory from
 * mainWindows(), runs the event loop and starts over while the exit code is RestartCode. Files
 * sent by later starts reach the present window through a QPointer shared by run() and the
 * factory.
 */
#include "app/startup.h"

#include "app/desktopentry.h"
#include "app/singleinstance.h"
#include "core/appdir.h"
#include "core/gpghome.h"
#include "core/settings.h"
#include "ui/mainwindow.h"

#include <QApplication>
#include <memory>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QSettings>
#include <QTemporaryFile>
#include <QTextStream>
#include <QTranslator>

// Q_INIT_RESOURCE does not work inside a namespace, so this function stands outside Startup.
static void initResources()
{
#ifdef ZORVANE_HAVE_PICTURES
    Q_INIT_RESOURCE(zorvane);
#endif
}

namespace Startup {

// Needs the application object, since the folder comes from applicationDirPath(). GNUPGHOME is set
// before anything here touches the keyring.
void setupEnvironment(QApplication &app)
{
    AppDir::setPath(QCoreApplication::applicationDirPath());
    QCoreApplication::setApplicationVersion(QStringLiteral("0.3.3"));
    QCoreApplication::setApplicationName(QStringLiteral("zorvane"));
    app.setAttribute(Qt::AA_DontShowIconsInMenus);

    // Without GPG_AGENT_INFO no outside agent is used; every password question reaches our
    // own callback.
    qunsetenv("GPG_AGENT_INFO");
    const QString keydb = AppDir::file(QStringLiteral("keydb"));
    qputenv("GNUPGHOME", QFile::encodeName(keydb));
    GpgHome::prepare(keydb);

    QCoreApplication::setOrganizationName(QStringLiteral("conf"));
    // With the organization "conf" and the application name "zorvane", the default settings file
    // is conf/zorvane.ini inside the application folder.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, AppDir::path());
    QSettings::setDefaultFormat(QSettings::IniFormat);

    QFile css(AppDir::file(QStringLiteral("css/default.css")));
    css.open(QIODevice::ReadOnly);
    app.setStyleSheet(QString::fromLatin1(css.readAll()));
    css.close();
}

QString currentLanguage()
{
    const QString system = QLocale::system().name();
    // The system locale stands in both for a missing setting and for one stored as an empty
    // string.
    QString lang = Settings().value(SettingsKeys::IntLang, system).toString();
    if (lang.isEmpty())
        lang = system;
    return lang;
}

// Can be called repeatedly with the same two translators. The old ones are removed first, so a
// language without a file shows the source texts and not the previous language. For "de_DE" a file
// zorvane_de.qm is enough.
void loadTranslations(QTranslator &program, QTranslator &toolkit, const QString &language)
{
    QCoreApplication::removeTranslator(&program);
    QCoreApplication::removeTranslator(&toolkit);
    // QTranslator::load(fileName) adds ".qm" and shortens the name at its last "_" until a
    // file is found.
    if (program.load(AppDir::file(QStringLiteral("ts/zorvane_") + language)))
        QCoreApplication::installTranslator(&program);
    if (toolkit.load(AppDir::file(QStringLiteral("ts/qt_linux_") + language)))
        QCoreApplication::installTranslator(&toolkit);
    // Dates and numbers speak the chosen language too, not the system's.
    QLocale::setDefault(QLocale(language));
}

// Whether a file can be made in DIR: the only test that also holds for read-only mounts and
// for access rules the permission bits do not show.
static bool canCreateIn(const QString &dir)
{
    // The X's are replaced by a unique ending, and the file is deleted again when the probe goes
    // out of scope.
    QTemporaryFile probe(dir + QStringLiteral("/.zorvane-write-check-XXXXXX"));
    return probe.open();
}

// Returns the text to show, or an empty string when nothing is in the way. It shows nothing
// itself, which keeps the check apart from the dialogue in ensureWritableAppFolder().
QString unwritableFolderMessage(const QString &appDir)
{
    const QString keydb = appDir + QStringLiteral("/keydb");
    const QString hint = QCoreApplication::translate(
        "Startup", "zorvane keeps its keys and settings in the folder it runs from. Copy the whole "
                   "program folder to a place you own (for example your home folder) and start it there.");
    if (!canCreateIn(appDir)) {
        return QCoreApplication::translate("Startup", "zorvane cannot write to its folder\n%1.")
                   .arg(QDir::toNativeSeparators(appDir))
            + QStringLiteral("\n\n") + hint;
    }
    const QFileInfo keydbInfo(keydb);
    // A missing keydb is no error, since setupEnvironment() prepares it later. An existing one
    // must be a folder in which files can be made.
    if (keydbInfo.exists() && (!keydbInfo.isDir() || !canCreateIn(keydb))) {
        return QCoreApplication::translate("Startup", "zorvane cannot write to its key folder\n%1.")
                   .arg(QDir::toNativeSeparators(keydb))
            + QStringLiteral("\n\n") + hint;
    }
    return QString();
}

bool ensureWritableAppFolder()
{
    const QString message = unwritableFolderMessage(AppDir::path());
    if (message.isEmpty())
        return true;
    QMessageBox::critical(nullptr, QCoreApplication::translate("Startup", "zorvane"), message);
    return false;
}

// True means that this process now holds the folder and goes on. False means the user has already
// been told and the process should end, whether or not the file was handed over.
bool claimInstance(SingleInstance &instance, const QStringList &arguments)
{
    if (instance.acquire())
        return true;
    QString message = QCoreApplication::translate("Startup", "zorvane is already running from this folder.");
    // Only the first argument counts as a file, and not when it starts with "-".
    const QString file = arguments.size() > 1 && !arguments.at(1).startsWith(QLatin1Char('-')) ? arguments.at(1)
                                                                                                : QString();
    if (!file.isEmpty()) {
        // The running copy may have another working directory, so the path is made absolute before
        // it is sent.
        const QString path = QFileInfo(file).absoluteFilePath();
        if (QFileInfo::exists(path) && instance.sendFile(path))
            message += QLatin1Char('\n')
                + QCoreApplication::translate("Startup", "%1 has been opened in its window.").arg(QDir::toNativeSeparators(path));
        else
            message += QLatin1Char('\n') + QCoreApplication::translate("Startup", "Open the file from its window.");
    }
    QMessageBox::information(nullptr, QCoreApplication::translate("Startup", "zorvane"), message);
    return false;
}

// Returns the first exit code other than RestartCode. The language is read anew in each round, so
// a changed setting takes effect with the next window.
int runRestartLoop(QApplication &app, const WindowFactory &makeWindow)
{
    QTranslator program;
    QTranslator toolkit;
    int code = 0;
    do {
        loadTranslations(program, toolkit, currentLanguage());
        QWidget *window = makeWindow();
        code = app.exec();
        // The old window goes before the translators are loaded again for the next one.
        delete window;
    } while (code == RestartCode);
    QCoreApplication::removeTranslator(&program);
    QCoreApplication::removeTranslator(&toolkit);
    QLocale::setDefault(QLocale::system());
    return code;
}

// zorvane --install-desktop-entry: adds the menu entry of this copy for the current user,
// without a window.
static int installDesktopEntry(int &argc, char **argv)
{
    // applicationDirPath() needs an application object; the core one does so without a display.
    QCoreApplication app(argc, argv);
    QString error;
    const QString written = DesktopEntry::install(QCoreApplication::applicationDirPath(), &error);
    QTextStream out(written.isEmpty() ? stderr : stdout);
    if (written.isEmpty()) {
        out << "zorvane: the menu entry was not written: " << error << Qt::endl;
        return 1;
    }
    out << "zorvane: menu entry written to " << written << Qt::endl;
    return 0;
}

// argc is a reference because Qt keeps it for the life of the application object and may remove
// its own options from it.
int run(int &argc, char **argv)
{
    // Looked for before QApplication is made, so the option also works where no display is
    // available.
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--install-desktop-entry") == 0)
            return installDesktopEntry(argc, argv);
    }
    initResources();
    QApplication app(argc, argv);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/zorvane-logo.png")));

    // Nothing may be written before we know the folder is ours alone and can be written.
    AppDir::setPath(QCoreApplication::applicationDirPath());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, AppDir::path());
    QCoreApplication::setOrganizationName(QStringLiteral("conf"));
    QCoreApplication::setApplicationName(QStringLiteral("zorvane"));
    QSettings::setDefaultFormat(QSettings::IniFormat);
    // Declared here so that it lives until run() returns: the lock is given up only after
    // endAgent() below has been called.
    SingleInstance instance(AppDir::path());
    {
        // These two serve only the messages of the checks in this block; runRestartLoop() has its
        // own pair.
        QTranslator program;
        QTranslator toolkit;
        loadTranslations(program, toolkit, currentLanguage());
        if (!ensureWritableAppFolder())
            return 1;
        if (!claimInstance(instance, QCoreApplication::arguments()))
            return 0;
    }

    setupEnvironment(app);
    // Becomes null by itself when a window is deleted, so a file that arrives between two windows
    // is not passed to a dead one.
    QPointer<MainWindow> current;
    QObject::connect(&instance, &SingleInstance::fileRequested, &app, [&current](const QString &path) {
        if (current)
            current->openFile(path);
    });
    const int code = runRestartLoop(app, mainWindows(&current, QCoreApplication::arguments()));
    GpgHome::endAgent(AppDir::file(QStringLiteral("keydb")));
    return code;
}

WindowFactory mainWindows(QPointer<MainWindow> *current, const QStringList &arguments)
{
    // Held by a shared pointer so that copies of the factory see the same flag. The first window
    // gets all arguments, later ones only the program name, so a restart does not open the file
    // again.
    auto first = std::make_shared<bool>(true);
    return [current, arguments, first] {
        *current = new MainWindow(*first ? arguments : arguments.mid(0, 1));
        *first = false;
        return current->data();
    };
}

} // namespace Startup
