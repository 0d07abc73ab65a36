// One keystroke in the key list's filter field on the 10,001-key home: the time from the key
// press until the table has been laid out and painted again, interleaved with gpg looking
// the same text up in the keyring (gpg --list-keys TEXT) as a reference. Prints figures.
#include "benchutil.h"

#include "core/gpghome.h"
#include "gpg/gpgcontext.h"
#include "ui/keys/keylist.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int Runs = 7;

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
    Bench::useAppDir(dir.path());
    const QString keydb = dir.path() + QStringLiteral("/keydb");
    if (!Bench::unpackHome(keydb)) {
        std::printf("key filter: cannot unpack %s\n", qPrintable(Bench::dataDir()));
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
        QList<double> ratios;
        for (int i = 0; i < int(ms.size()); ++i)
            ratios << ms.at(i) / reference.at(i);
        std::printf("  %-34s %s ms (min / median / max); ratio to gpg --list-keys: %s\n", what,
                    qPrintable(Bench::spread(ms, 1)), qPrintable(Bench::spread(ratios)));
    };
    print("first letter (\"u\", all rows stay)", first);
    print("last letter (\"user0123\")", further);
    print("backspace to empty (all rows)", clearing);
    std::printf("  gpg --list-keys user0123: %s ms; rows shown for user0123: %d\n",
                qPrintable(Bench::spread(reference, 1)), shown);
    return 0;
}
