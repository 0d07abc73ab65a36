#include "app/startup.h"

#include "core/appdir.h"
#include "core/gpghome.h"
#include "ui/mainwindow.h"

#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QSettings>
#include <QTranslator>

#include "core/settings.h"

static void initResources()
{
#ifdef ZORVANE_HAVE_PICTURES
    Q_INIT_RESOURCE(zorvane);
#endif
}

namespace Startup {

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
    QString lang = Settings().value(SettingsKeys::IntLang, system).toString();
    if (lang.isEmpty())
        lang = system;
    return lang;
}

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
}

int runRestartLoop(QApplication &app, const WindowFactory &makeWindow)
{
    QTranslator program;
    QTranslator toolkit;
    int code = 0;
    do {
        loadTranslations(program, toolkit, currentLanguage());
        QWidget *window = makeWindow();
        code = app.exec();
        delete window;
    } while (code == RestartCode);
    QCoreApplication::removeTranslator(&program);
    QCoreApplication::removeTranslator(&toolkit);
    return code;
}

int run(int &argc, char **argv)
{
    initResources();
    QApplication app(argc, argv);
    setupEnvironment(app);
    const int code = runRestartLoop(app, [] { return new MainWindow(); });
    GpgHome::endAgent(AppDir::file(QStringLiteral("keydb")));
    return code;
}

} // namespace Startup
