// The engine context on big inputs, each against gpg doing the same from the command line:
// listKeys over the ready 10,001-key home, and encrypt/decrypt of a 50 MB text (time ratio and
// the context's peak memory as a multiple of the input size). Prints figures.
#include "core/appdir.h"
#include "core/gpghome.h"
#include "gpg/gpgcontext.h"
#include "testsupport.h"

#include "benchutil.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

// The environment variable wins over the path compiled in. This is read before main() runs, so it
// has to be set when the program starts.
const QString dataDir = qEnvironmentVariable("ZORVANE_BENCH_DATA", QStringLiteral(ZORVANE_BENCH_DATA));
constexpr int Runs = 3;

// Takes its list by value because sorting would reorder the caller's. With the three runs 0.9,
// 0.4, 0.5 it sorts to 0.4, 0.5, 0.9 and index 3 / 2 = 1 gives 0.5. An even count gives the upper
// of the two middle values, and an empty list 0.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

using Bench::currentMemory;
using Bench::peakMemory;
using Bench::resetPeakMemory;
using Bench::runGpg;

// Two passes, as gpg itself lists them: public keys in order, then the ids that
// have a secret part.
QStringList referenceListing(const QString &keydb)
{
    const QByteArray pub = runGpg(keydb, {QStringLiteral("--with-colons"), QStringLiteral("--list-keys")}, {}, nullptr);
    const QByteArray sec =
        runGpg(keydb, {QStringLiteral("--with-colons"), QStringLiteral("--list-secret-keys")}, {}, nullptr);
    // A set, because each public key is looked up in it once and the keyring holds thousands.
    QSet<QByteArray> secret;
    for (const QByteArray &line : sec.split('\n')) {
        // The colon after "sec" keeps subkey lines ("ssb:") out. Counted from 0, field 4 of a
        // record is the key id, and value() gives an empty id for a line that is too short.
        if (line.startsWith("sec:"))
            secret.insert(line.split(':').value(4));
    }
    QStringList result;
    for (const QByteArray &line : pub.split('\n')) {
        if (line.startsWith("pub:")) {
            const QByteArray id = line.split(':').value(4);
            // The " p" mark must stay the same as the one benchListKeys() appends, since the two
            // lists are compared as strings.
            result << QString::fromLatin1(id) + (secret.contains(id) ? QStringLiteral(" p") : QString());
        }
    }
    return result;
}

void benchListKeys()
{
    QTemporaryDir dir;
    Bench::useAppDir(dir.path());
    const QString keydb = dir.path() + QStringLiteral("/keydb");
    QProcess tar;
    // tar -C fails on a missing directory, so keydb has to exist by now.
    tar.start(QStringLiteral("tar"), {QStringLiteral("xzf"), dataDir + QStringLiteral("/gnupg-home-10000.tar.gz"),
                                      QStringLiteral("-C"), keydb});
    // The exit code is looked at only once tar has ended; a failed start or two minutes without an
    // end also counts as failure.
    if (!tar.waitForFinished(120000) || tar.exitCode() != 0) {
        std::printf("listKeys: cannot unpack %s\n", qPrintable(dataDir));
        return;
    }

    QList<double> gpgTimes, ctxTimes;
    for (int i = 0; i < Runs; ++i) {
        double s = 0;
        runGpg(keydb, {QStringLiteral("--list-keys"), QStringLiteral("--with-colons")}, {}, &s);
        gpgTimes << s;
    }
    QStringList listed;
    // Declared outside the block because it is printed after the context is gone.
    double first = 0;
    {
        QElapsedTimer setup;
        setup.start();
        GpgME::GpgContext ctx;
        // The constructor's listing is the first: it also has GnuPG compute every keygrip.
        first = setup.nsecsElapsed() / 1e9;
        for (int i = 0; i < Runs; ++i) {
            QElapsedTimer t;
            t.start();
            const GpgKeyList keys = ctx.listKeys();
            ctxTimes << t.nsecsElapsed() / 1e9;
            // Only the first run's keys are kept, outside the timed part; collecting them on each
            // run would make the list three times too long for the comparison.
            if (i == 0) {
                for (const GpgKey &k : keys)
                    listed << k.id + (k.privkey ? QStringLiteral(" p") : QString());
            }
        }
    }
    const QStringList reference = referenceListing(keydb);
    // Has to come before the return, when the temporary directory removes the home.
    GpgHome::endAgent(keydb);

    const double g = median(gpgTimes), c = median(ctxTimes);
    std::printf("listKeys, %lld keys: context %.3f s, gpg --list-keys %.3f s, ratio %.2f (target <= 1.3)\n",
                static_cast<long long>(listed.size()), c, g, g > 0 ? c / g : 0.0);
    std::printf("first listing (context set-up): %.3f s, ratio %.2f\n", first, g > 0 ? first / g : 0.0);
    // The lists are compared in order, so the same keys in another sequence also give NO.
    std::printf("listKeys equals the public and secret listings of gpg: %s\n", listed == reference ? "yes" : "NO");
}

void benchTextCrypto()
{
    QTemporaryDir dir;
    Bench::useAppDir(dir.path());
    const QString keydb = dir.path() + QStringLiteral("/keydb");
    // A passwordless pair keeps the figures free of any question.
    QProcess gen;
    // The empty passphrase with loopback lets the key be made without a prompt, and the final 0
    // means it does not expire. The key must exist before the context below is built and lists it.
    gen.start(QStringLiteral(ZORVANE_GPG), {QStringLiteral("--homedir"), keydb, QStringLiteral("--batch"),
                                           QStringLiteral("--pinentry-mode"), QStringLiteral("loopback"),
                                           QStringLiteral("--passphrase"), QString(), QStringLiteral("--quick-gen-key"),
                                           QStringLiteral("Bench <bench@example.org>"), QStringLiteral("future-default"),
                                           QStringLiteral("default"), QStringLiteral("0")});
    gen.waitForFinished(-1);

    // 50 MB of text: random words, so it compresses about as well as real prose does not.
    constexpr qsizetype Size = 50 * 1000 * 1000;
    QByteArray text;
    text.reserve(Size);
    // The fixed seed gives the same text on every start, so figures from separate runs can be
    // compared.
    QRandomGenerator rng(42);
    while (text.size() < Size) {
        // bounded(9) gives 0 to 8, so words have 2 to 10 letters.
        const int len = 2 + rng.bounded(9);
        for (int i = 0; i < len; ++i)
            text.append(char('a' + rng.bounded(26)));
        text.append(rng.bounded(12) == 0 ? '\n' : ' ');
    }
    // The last word and its separator can run up to 10 bytes past Size.
    text.truncate(Size);

    GpgME::GpgContext ctx;
    // Any box the context shows is answered, so a failure cannot stall the run.
    TestSupport::DialogAnswerer answerer;
    // value(0) gives an empty key when the list is empty, so a failed key generation ends at the
    // check below.
    QStringList ids{ctx.listKeys().value(0).id};
    if (ids.first().isEmpty()) {
        std::printf("encrypt/decrypt: no key could be made\n");
        return;
    }

    QList<double> encCtx, decCtx, encGpg, decGpg;
    double encPeak = 0, decPeak = 0;
    QByteArray cipher, plain;
    for (int i = 0; i < Runs; ++i) {
        // The last run's result is dropped before the baseline is read; held in the baseline and
        // freed later, it would hide part of what this run adds.
        cipher.clear();
        cipher.squeeze();
        const qint64 before = currentMemory();
        resetPeakMemory();
        QElapsedTimer t;
        t.start();
        ctx.encrypt(&ids, text, &cipher);
        encCtx << t.nsecsElapsed() / 1e9;
        // The input is already part of the baseline, so its size is added back: 100 MB added for
        // the 50 MB text gives (100 + 50) / 50 = 3. The worst run is kept, not the median.
        encPeak = std::max(encPeak, double(peakMemory() - before + text.size()) / text.size());

        plain.clear();
        plain.squeeze();
        const qint64 before2 = currentMemory();
        const qsizetype cipherSize = cipher.size();
        resetPeakMemory();
        t.restart();
        ctx.decrypt(cipher, &plain);
        decCtx << t.nsecsElapsed() / 1e9;
        // Here the input is the cipher, but the divisor stays the text size: a 40 MB cipher with
        // 60 MB added gives (60 + 40) / 50 = 2.
        decPeak = std::max(decPeak, double(peakMemory() - before2 + cipherSize) / text.size());

        double s = 0;
        const QByteArray c = runGpg(keydb, {QStringLiteral("--armor"), QStringLiteral("--trust-model"),
                                            QStringLiteral("always"), QStringLiteral("--encrypt"), QStringLiteral("-r"),
                                            ids.first()},
                                    text, &s);
        encGpg << s;
        // gpg decrypts its own cipher from the call above, not the context's.
        runGpg(keydb, {QStringLiteral("--decrypt")}, c, &s);
        decGpg << s;
    }
    GpgHome::endAgent(keydb);

    std::printf("encrypt 50 MB: context %.3f s, gpg %.3f s, ratio %.2f (target <= 1.15); peak memory %.2f x input "
                "(target <= 4)\n",
                median(encCtx), median(encGpg), median(encCtx) / median(encGpg), encPeak);
    std::printf("decrypt 50 MB: context %.3f s, gpg %.3f s, ratio %.2f (target <= 1.15); peak memory %.2f x input "
                "(target <= 4)\n",
                median(decCtx), median(decGpg), median(decCtx) / median(decGpg), decPeak);
    // Compares the last run's plain text, while a box shown in any run turns the answer to NO.
    std::printf("round trip intact: %s\n", plain == text && answerer.boxes.isEmpty() ? "yes" : "NO");
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("conf"));
    QCoreApplication::setApplicationName(QStringLiteral("zorvane"));
    const QStringList args = app.arguments().mid(1);
    // Without arguments both parts run. Each sets up its own temporary home, so either can run
    // alone.
    if (args.isEmpty() || args.contains(QStringLiteral("listkeys")))
        benchListKeys();
    if (args.isEmpty() || args.contains(QStringLiteral("crypto")))
        benchTextCrypto();
    return 0;
}
