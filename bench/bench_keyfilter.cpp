// One keystroke in the key list's filter field on the 10,001-key home: the time from the key
// press until the table has been laid out and painted again, interleaved with gpg looking
// the same text up in the keyring (gpg --list-keys TEXT) as a reference. Prints figures.
#include "core/appdir.h"
#include "core/gpghome.h"
#include "gpg/gpgcontext.h"
#include "ui/keys/keylist.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>

namespace {

const QString dataDir = qEnvironmentVariable("ZORVANE_BENCH_DATA", QStringLiteral(ZORVANE_BENCH_DATA));
constexpr int Runs = 7;

struct Figures {
    double min, median, max;
};

Figures figures(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? Figures{0, 0, 0} : Figures{v.first(), v[v.size() / 2], v.last()};
}

void useAppDir(const QString &app)
{
    QDir().mkpath(app + QStringLiteral("/bin"));
    QFile::link(QStringLiteral(ZORVANE_GPG), app + QStringLiteral("/bin/gpg"));
    GpgHome::prepare(app + QStringLiteral("/keydb"));
    AppDir::setPath(app);
    qunsetenv("GPG_AGENT_INFO");
    qputenv("GNUPGHOME", QFile::encodeName(app + QStringLiteral("/keydb")));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, app);
    QSettings::setDefaultFormat(QSettings::IniFormat);
}

double gpgLookup(const QString &keydb, const QString &text)
{
    QProcess gpg;
    QElapsedTimer t;
    t.start();
    gpg.start(QStringLiteral(ZORVANE_GPG), {QStringLiteral("--homedir"), keydb, QStringLiteral("--batch"),
                                            QStringLiteral("--with-colons"), QStringLiteral("--list-keys"), text});
    gpg.waitForFinished(-1);
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("conf"));
    QCoreApplication::setApplicationName(QStringLiteral("zorvane"));

    QTemporaryDir dir;
    useAppDir(dir.path());
    const QString keydb = dir.path() + QStringLiteral("/keydb");
    QProcess tar;
    tar.start(QStringLiteral("tar"), {QStringLiteral("xzf"), dataDir + QStringLiteral("/gnupg-home-10000.tar.gz"),
                                      QStringLiteral("-C"), keydb});
    if (!tar.waitForFinished(120000) || tar.exitCode() != 0) {
        std::printf("key filter: cannot unpack %s\n", qPrintable(dataDir));
        return 1;
    }

    int shown = 0;
    QList<double> first, further, clearing, reference;
    {
        GpgME::GpgContext ctx;
        KeyList list(&ctx);
        list.resize(600, 800);
        list.show();
        QTest::qWait(50);
        auto *field = list.findChild<QLineEdit *>(QStringLiteral("keyFilterEdit"));
        auto *table = list.findChild<QTableView *>();
        const auto keystroke = [&](auto press) {
            QElapsedTimer t;
            t.start();
            press();
            // Until the view has taken the new rows and painted them.
            QCoreApplication::processEvents();
            table->viewport()->repaint();
            return t.nsecsElapsed() / 1e6;
        };
        for (int run = 0; run < Runs; ++run) {
            reference << gpgLookup(keydb, QStringLiteral("user0123"));
            // "u" keeps nearly all rows, "user0123" ten of ten thousand, backspace to empty all again.
            // The first "u" also folds every name and address once.
            first << keystroke([&] { QTest::keyClick(field, Qt::Key_U); });
            QTest::keyClicks(field, QStringLiteral("ser012"));
            further << keystroke([&] { QTest::keyClick(field, Qt::Key_3); });
            shown = table->model()->rowCount();
            field->selectAll();
            field->del();
            QTest::keyClicks(field, QStringLiteral("u"));
            clearing << keystroke([&] { QTest::keyClick(field, Qt::Key_Backspace); });
        }
        std::printf("key filter over %lld keys (target: under 50 ms per keystroke)\n",
                    static_cast<long long>(ctx.getKeys().size()));
    }
    GpgHome::endAgent(keydb);

    const auto print = [&](const char *what, const QList<double> &ms) {
        const Figures f = figures(ms);
        QList<double> ratios;
        for (int i = 0; i < int(ms.size()); ++i)
            ratios << ms.at(i) / reference.at(i);
        const Figures r = figures(ratios);
        std::printf("  %-34s min %6.1f  median %6.1f  max %6.1f ms;  ratio to gpg --list-keys: %.2f / %.2f / %.2f\n",
                    what, f.min, f.median, f.max, r.min, r.median, r.max);
    };
    print("first letter (\"u\", all rows stay)", first);
    print("last letter (\"user0123\")", further);
    print("backspace to empty (all rows)", clearing);
    const Figures g = figures(reference);
    std::printf("  gpg --list-keys user0123: min %.1f  median %.1f  max %.1f ms; rows shown for user0123: %d\n",
                g.min, g.median, g.max, shown);
    return 0;
}
