// Start-up with a 10,001-key home until the main window shows its filled key list, and the
// refresh of every open key list after one more key is imported; both against one
// `gpg --list-keys --with-colons` of the same home. Prints ratios and peak memory.
#include "core/appdir.h"
#include "core/gpghome.h"
#include "core/settings.h"
#include "gpg/gpgcontext.h"
#include "ui/keys/keylist.h"
#include "ui/mainwindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QWindow>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

namespace {

// The ready home and the extra key; ZORVANE_BENCH_DATA in the environment points elsewhere.
const QString dataDir = qEnvironmentVariable("ZORVANE_BENCH_DATA", QStringLiteral(ZORVANE_BENCH_DATA));

// Takes the list by value, so sorting leaves the caller's order alone. The middle is v[size / 2]:
// index 1 of three figures, the upper of the two middle ones for an even count, and 0 for an empty
// list.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

// Lays out APP as the program expects it, with a bin/gpg link and a keydb folder. The keydb is
// prepared before tar runs because tar -C needs a folder that exists. True only when tar ends
// within two minutes with exit code 0.
bool prepareHome(const QString &app)
{
    const QString keydb = app + QStringLiteral("/keydb");
    QDir().mkpath(app + QStringLiteral("/bin"));
    QFile::link(QStringLiteral(ZORVANE_GPG), app + QStringLiteral("/bin/gpg"));
    GpgHome::prepare(keydb);
    QProcess tar;
    tar.start(QStringLiteral("tar"), {QStringLiteral("xzf"), dataDir + QStringLiteral("/gnupg-home-10000.tar.gz"),
                                      QStringLiteral("-C"), keydb});
    return tar.waitForFinished(120000) && tar.exitCode() == 0;
}

double gpgListingSeconds(const QString &keydb)
{
    QElapsedTimer t;
    // The clock starts before the process does, so the figure includes starting gpg and collecting
    // its whole listing.
    t.start();
    QProcess gpg;
    gpg.start(QStringLiteral(ZORVANE_GPG), {QStringLiteral("--homedir"), keydb, QStringLiteral("--list-keys"),
                                            QStringLiteral("--with-colons")});
    gpg.waitForFinished(120000);
    gpg.readAllStandardOutput();
    return t.nsecsElapsed() / 1e9;
}

// The measured program: builds the main window in APP, reports when it is shown, then
// imports one key and reports how long the refresh of every key list took.
int child(const QString &app)
{
    // Folder, environment and settings location are set before the window is built, so that gpg
    // works on the unpacked keydb and not on the user's own home.
    AppDir::setPath(app);
    qunsetenv("GPG_AGENT_INFO");
    qputenv("GNUPGHOME", QFile::encodeName(app + QStringLiteral("/keydb")));
    QCoreApplication::setOrganizationName(QStringLiteral("conf"));
    QCoreApplication::setApplicationName(QStringLiteral("zorvane"));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, app);
    QSettings::setDefaultFormat(QSettings::IniFormat);
    Settings().setValue(SettingsKeys::WizardShowWizard, false);

    auto *window = new MainWindow(QStringList{});
    // windowHandle() is null until the native window exists, and isExposed() turns true once the
    // window system shows it. Events have to be processed here, or neither would ever happen.
    while (!window->windowHandle() || !window->windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents();
    std::printf("ready\n");
    // Standard output is a pipe here and therefore buffered. Without the flush "ready" would
    // arrive only later, and the parent would count the import as start-up time.
    std::fflush(stdout);

    QFile key(dataDir + QStringLiteral("/one-more-key.asc"));
    key.open(QIODevice::ReadOnly);
    // The key is read before the clock starts, so the refresh figure leaves out the file access.
    const QByteArray keyData = key.readAll();
    QElapsedTimer t;
    t.start();
    window->gpgContext()->importKey(keyData);
    // Work that the import has queued in the event loop belongs to the refresh, so it runs before
    // the clock is read.
    QCoreApplication::processEvents();
    const double refresh = t.nsecsElapsed() / 1e9;

    rusage usage{};
    // ru_maxrss is the highest resident size of the whole process life, in KiB on Linux, so it
    // covers both start-up and import.
    getrusage(RUSAGE_SELF, &usage);
    std::printf("refresh %.6f\npeak %ld\n", refresh, usage.ru_maxrss);
    std::fflush(stdout);
    delete window;
    return 0;
}

// The figures of one child process; a figure that was not reported stays 0.
struct Run {
    double startup = 0;
    double refresh = 0;
    double peakMiB = 0;
};

// Starts this same program with --child on a fresh home and reads its figures from standard
// output.
Run measure(const QString &self)
{
    QTemporaryDir dir;
    Run run;
    if (!prepareHome(dir.path()))
        return run;
    QProcess proc;
    proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer t;
    t.start();
    proc.start(self, {QStringLiteral("--child"), dir.path()});
    proc.waitForStarted();
    QByteArray out;
    // Output is collected across reads, so a "ready" that arrives in two pieces is still found.
    // The state test ends the loop when the child exits early.
    while (!out.contains("ready") && proc.state() == QProcess::Running) {
        proc.waitForReadyRead(100);
        out += proc.readAllStandardOutput();
    }
    run.startup = t.nsecsElapsed() / 1e9;
    proc.waitForFinished(300000);
    if (proc.exitStatus() != QProcess::NormalExit || proc.exitCode() != 0)
        std::printf("the measured program failed (exit code %d)\n", proc.exitCode());
    out += proc.readAllStandardOutput();
    for (const QByteArray &line : out.split('\n')) {
        // "refresh " is eight characters long, so mid(8) leaves the number. "peak 40960" is cut
        // after five and gives 40960 / 1024 = 40 MiB.
        if (line.startsWith("refresh "))
            run.refresh = line.mid(8).toDouble();
        else if (line.startsWith("peak "))
            run.peakMiB = line.mid(5).toDouble() / 1024.0;
    }
    // Done before the temporary folder, keydb included, is removed at the end of this function.
    GpgHome::endAgent(dir.path() + QStringLiteral("/keydb"));
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && QByteArray(argv[1]) == "--child") {
        QApplication app(argc, argv);
        return child(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    if (!QFile::exists(dataDir + QStringLiteral("/gnupg-home-10000.tar.gz"))) {
        std::printf("benchmark data not found in %s\n", qPrintable(dataDir));
        return 1;
    }
    QTemporaryDir base;
    prepareHome(base.path());
    const QString keydb = base.path() + QStringLiteral("/keydb");
    gpgListingSeconds(keydb); // warm the file cache
    QList<double> listing;
    for (int i = 0; i < 3; ++i)
        listing << gpgListingSeconds(keydb);
    GpgHome::endAgent(keydb);

    QList<double> startup, refresh, peak;
    for (int i = 0; i < 3; ++i) {
        // Each round unpacks its own home, because the child's import changes it; a second import
        // into the same home would add nothing new.
        const Run r = measure(QCoreApplication::applicationFilePath());
        startup << r.startup;
        refresh << r.refresh;
        peak << r.peakMiB;
    }
    const double gpg = median(listing);
    std::printf("gpg --list-keys --with-colons: %.3f s\n", gpg);
    std::printf("start-up until the filled main window is shown: %.3f s, ratio %.2f (target <= 2)\n",
                median(startup), median(startup) / gpg);
    std::printf("refresh of every key list after one import: %.3f s, ratio %.2f (target <= 1.5)\n",
                median(refresh), median(refresh) / gpg);
    // Memory is judged by the worst round, not by the median as the times are.
    std::printf("peak memory: %.1f MiB (target <= 48)\n", *std::max_element(peak.begin(), peak.end()));
    return 0;
}
