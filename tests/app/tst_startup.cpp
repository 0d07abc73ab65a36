/*
 * Checks start-up at two levels. One test runs the built executable as a separate process in a
 * bare folder and looks at what it leaves there, in its working folder and in its home. The others
 * call the Startup functions inside the test process, each creating a TestAppDir before it touches
 * settings or translations. Translators and the default locale belong to the whole process, so the
 * tests that load a language undo it before they end.
 */
#include "testsupport.h"

#include "core/appdir.h"
#include "core/gpghome.h"
#include "core/settings.h"
#include "app/startup.h"
#include "ui/editor/textedit.h"
#include "ui/mainwindow.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <QtTest>

namespace {

QString builtProgram()
{
    // The environment variable wins whenever it is set, even to an empty value; the build folder's
    // program is used only when it is unset.
    return qEnvironmentVariable("ZORVANE_APP", QStringLiteral(ZORVANE_BUILD_APPDIR "/zorvane"));
}

QString qtGermanQm()
{
    return QStringLiteral(ZORVANE_BUILD_APPDIR "/ts/qt_linux_de.qm");
}

// A text the toolkit's German file translates.
QString cancelText()
{
    // Looked up anew on each call, and the source text comes back if no installed translator knows
    // it. "Cancel" therefore means that no German is loaded, "Abbrechen" that it is.
    return QCoreApplication::translate("QPlatformTheme", "Cancel");
}

// Gives absolute paths in no fixed order, which is enough for tests of emptiness or of parts of a
// name. Such a part is also looked for in the path of the temporary folder itself.
QStringList entriesBelow(const QString &dir)
{
    QStringList found;
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

} // namespace

// The slots share one process, so a translator or default locale left installed by one would
// change what the next one sees.
class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void programKeepsItsFilesBesideTheExecutable();
    void restartLoopRebuildsWindow();
    void onlyFirstWindowOpensCommandLineFile();
    void translationLookup_data();
    void translationLookup();
    void datesFollowLanguage_data();
    void datesFollowLanguage();
    void languageDefaults_data();
    void languageDefaults();
};

void TestStartup::programKeepsItsFilesBesideTheExecutable()
{
    // A copy of the executable in a bare folder: no style sheet, no translations, no settings.
    QTemporaryDir appDir, workDir, homeDir;
    // A real copy, because on Linux the path of a running program started through a link resolves
    // to the link's target, here the build folder. gpg can be a link, as only its place in bin
    // matters.
    const QString exe = appDir.filePath(QStringLiteral("zorvane"));
    QVERIFY(QFile::copy(builtProgram(), exe));
    QDir(appDir.path()).mkpath(QStringLiteral("bin"));
    QVERIFY(QFile::link(QStringLiteral(ZORVANE_GPG), appDir.filePath(QStringLiteral("bin/gpg"))));

    QProcess proc;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // An empty home and a separate working folder make stray files visible. Removing GNUPGHOME
    // keeps the caller's own key folder out of the run, and the offscreen platform needs no
    // display.
    env.insert(QStringLiteral("HOME"), homeDir.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("GPG_AGENT_INFO"), QStringLiteral("/nonexistent/S.gpg-agent:1:1"));
    env.remove(QStringLiteral("GNUPGHOME"));
    proc.setProcessEnvironment(env);
    proc.setWorkingDirectory(workDir.path());
    proc.start(exe, {});
    QVERIFY(proc.waitForStarted());

    const QString ini = appDir.filePath(QStringLiteral("conf/zorvane.ini"));
    // The settings file is the sign that start-up got that far; it may take up to 30 seconds. The
    // program must still be running then, which rules out one that wrote the file and quit.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(ini), 30000);
    QCOMPARE(proc.state(), QProcess::Running);
    proc.terminate();
    proc.waitForFinished(10000);
    // An agent started for this key folder can outlive the program, so it is ended before the
    // folder is inspected and removed.
    GpgHome::endAgent(appDir.filePath(QStringLiteral("keydb")));

    const QString keydb = appDir.filePath(QStringLiteral("keydb"));
    QVERIFY(QFileInfo(keydb).isDir());
    // Qt reports the owner's rights twice, as Owner and as User. The mask also covers group and
    // others, so the expected 0x7700 means mode 0700 with nothing for anyone else.
    QCOMPARE(int(QFile::permissions(keydb) & 0x7777),
             int(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                 | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser));
    QFile agentConf(keydb + QStringLiteral("/gpg-agent.conf"));
    QVERIFY(agentConf.open(QIODevice::ReadOnly));
    const QByteArray conf = agentConf.readAll();
    // A lifetime of 0 keeps the agent from holding on to passphrases; the loopback line lets the
    // calling program supply them itself.
    for (const char *line : {"allow-loopback-pinentry", "default-cache-ttl 0", "max-cache-ttl 0"})
        QVERIFY2(conf.contains(line), line);

    QCOMPARE(entriesBelow(workDir.path()), QStringList());
    // The toolkit may put files of its own in the home folder, so only names tied to this program
    // or to gpg are refused. The working folder must stay entirely empty.
    for (const QString &entry : entriesBelow(homeDir.path())) {
        QVERIFY2(!entry.contains(QLatin1String("zorvane")) && !entry.contains(QLatin1String(".gnupg"))
                     && !entry.endsWith(QLatin1String("/conf")) && !entry.endsWith(QLatin1String("/keydb")),
                 qPrintable(entry));
    }
}

void TestStartup::restartLoopRebuildsWindow()
{
    TestAppDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("ts"));
    QVERIFY(QFile::copy(qtGermanQm(), dir.file(QStringLiteral("ts/qt_linux_de.qm"))));
    Settings().setValue(SettingsKeys::IntLang, QStringLiteral("C"));

    // A QPointer turns null when its widget is destroyed, so the factory can tell whether an
    // earlier window is still alive.
    QList<QPointer<QWidget>> windows;
    QStringList textsSeen;
    int built = 0;
    bool previousAlive = false;
    const int code = Startup::runRestartLoop(*qApp, [&]() -> QWidget * {
        ++built;
        // Runs before the new window joins the list, and once true the flag stays true.
        for (const auto &w : windows)
            previousAlive = previousAlive || !w.isNull();
        auto *w = new QWidget;
        windows << w;
        // Read inside the factory, so it shows which language was in force before the window was
        // built.
        textsSeen << cancelText();
        // The timer fires only once the event loop runs; exit() called before that would have no
        // effect. "built" is captured by value, so each timer keeps the number of its own window.
        QTimer::singleShot(0, w, [built] {
            if (built == 1) {
                // What a language change in the settings does: store, then ask for a restart.
                Settings().setValue(SettingsKeys::IntLang, QStringLiteral("de"));
                QCoreApplication::exit(Startup::RestartCode);
            } else {
                // Any code other than RestartCode ends the loop and is returned. Window 1 asks for
                // a restart, window 2 is built in German and exits with 3, hence code 3 and two
                // windows.
                QCoreApplication::exit(3);
            }
        });
        return w;
    });
    QCOMPARE(code, 3);
    QCOMPARE(built, 2);
    QVERIFY2(!previousAlive, "the previous window must be gone before the next is built");
    QVERIFY(windows.last().isNull());
    QCOMPARE(textsSeen.first(), QStringLiteral("Cancel"));
    QCOMPARE(textsSeen.last(), QStringLiteral("Abbrechen"));
    // The loop leaves no translator behind.
    QCOMPARE(cancelText(), QStringLiteral("Cancel"));
}

void TestStartup::onlyFirstWindowOpensCommandLineFile()
{
    TestAppDir dir;
    const QString path = dir.file(QStringLiteral("letter.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("from the command line\n");
    file.close();

    QPointer<MainWindow> current;
    // The factory keeps state between calls: the first window gets the file, later ones don't. The
    // program name comes first in the list, so the path is the second argument.
    const Startup::WindowFactory make = Startup::mainWindows(&current, {QStringLiteral("zorvane"), path});
    // The first pass expects the file's text; the second, standing for a restart, expects an empty
    // page.
    for (const QString &expected : {QStringLiteral("from the command line\n"), QString()}) {
        QWidget *window = make();
        // "current" must follow each new window, since it turns null when the previous one is
        // deleted at the end of the pass.
        QVERIFY(current && window == current.data());
        auto *edit = window->findChild<TextEdit *>();
        QVERIFY(edit && edit->curTextPage());
        QCOMPARE(edit->curTextPage()->toPlainText(), expected);
        delete window;
    }
}

void TestStartup::translationLookup_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("expected");
    // A file for "de" must serve "de_DE" too, under either of the two accepted base names. "fr_FR"
    // finds neither its own file nor one for "fr", and "other_de.qm" has the right language but
    // the wrong base name.
    QTest::newRow("program file, full locale falls back to language") << "zorvane_de.qm" << "de_DE" << "Abbrechen";
    QTest::newRow("toolkit file, full locale falls back to language") << "qt_linux_de.qm" << "de_DE" << "Abbrechen";
    QTest::newRow("program file, plain language") << "zorvane_de.qm" << "de" << "Abbrechen";
    QTest::newRow("missing file leaves the source text") << "zorvane_de.qm" << "fr_FR" << "Cancel";
    QTest::newRow("file of another program ignored") << "other_de.qm" << "de" << "Cancel";
}

void TestStartup::translationLookup()
{
    QFETCH(QString, fileName);
    QFETCH(QString, language);
    QFETCH(QString, expected);
    TestAppDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("ts"));
    // Qt's own German catalogue stands in for either file: the test only cares which file is found.
    QVERIFY(QFile::copy(qtGermanQm(), dir.file(QStringLiteral("ts/") + fileName)));
    QTranslator program, toolkit;
    Startup::loadTranslations(program, toolkit, language);
    QCOMPARE(cancelText(), expected);
    // Taken out again so that the next row starts untranslated. If the comparison above fails and
    // returns, the destructors of the translators uninstall them.
    QCoreApplication::removeTranslator(&program);
    QCoreApplication::removeTranslator(&toolkit);
}

void TestStartup::datesFollowLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("expected");
    QTest::newRow("German") << "de" << "Dez.";
    QTest::newRow("German, full locale") << "de_DE" << "Dez.";
    // Computed when the test runs, as the month name depends on the machine's locale.
    QTest::newRow("system default") << QLocale::system().name() << QLocale::system().monthName(12, QLocale::ShortFormat);
}

// A window in German must not show "Dec" beside German labels.
void TestStartup::datesFollowLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, expected);
    TestAppDir dir;
    QTranslator program, toolkit;
    // No .qm file is put in place here, so the month name must come from the default locale and
    // not from a translation.
    Startup::loadTranslations(program, toolkit, language);
    const QString shown = QLocale().monthName(12, QLocale::ShortFormat);
    QCoreApplication::removeTranslator(&program);
    QCoreApplication::removeTranslator(&toolkit);
    // Reset before the comparison, because a failing QCOMPARE returns at once and would leave the
    // language set for later tests.
    QLocale::setDefault(QLocale::system());
    QCOMPARE(shown, expected);
}

void TestStartup::languageDefaults_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");
    const QString system = QLocale::system().name();
    QTest::newRow("absent") << false << QString() << system;
    // A default passed to QSettings::value() applies only to a missing key; one stored as empty
    // comes back empty. Both cases must still end at the system language.
    QTest::newRow("empty: system default") << true << QString() << system;
    QTest::newRow("stored") << true << QStringLiteral("de") << QStringLiteral("de");
}

void TestStartup::languageDefaults()
{
    QFETCH(bool, present);
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    TestAppDir dir;
    // The "absent" row writes nothing, which keeps a missing key distinct from an empty one.
    if (present)
        Settings().setValue(SettingsKeys::IntLang, stored);
    QCOMPARE(Startup::currentLanguage(), expected);
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
