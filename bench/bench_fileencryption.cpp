// File encryption through the dialog's engine path (FileOperation on its worker thread, output
// committed), against gpg on the command line on the same keyring, runs interleaved:
// encrypt binary vs gpg -z 0, encrypt armoured vs gpg --armor -z 0, decrypt of both vs
// gpg --decrypt, on a file of random data (1 GiB; ZORVANE_BENCH_FILE_MIB changes it); the peak
// resident memory of this process in each run; how soon Cancel ends GnuPG; and a gzip file
// (200 MiB) with the default options vs gpg --armor with its default compression. The random
// file has no format GnuPG could tell, so both sides are told not to compress it (-z 0).
// Our output is synced to disk before it takes the target's name and gpg's is not, so each case
// also gives the ratio against gpg plus the sync of its output.
#include "benchutil.h"

#include "core/appdir.h"
#include "core/gpghome.h"
#include "gpg/fileoperation.h"
#include "gpg/gpgcontext.h"
#include "testsupport.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

using namespace Bench;

namespace {

constexpr qint64 MiB = 1024 * 1024;
const int Runs = qEnvironmentVariableIsSet("ZORVANE_BENCH_RUNS") ? qEnvironmentVariableIntValue("ZORVANE_BENCH_RUNS") : 5;

bool writeRandom(const QString &path, qint64 size)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray chunk(MiB, Qt::Uninitialized);
    for (qint64 left = size; left > 0; left -= chunk.size()) {
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(chunk.data()), chunk.size() / 4);
        if (f.write(chunk.constData(), std::min<qint64>(left, chunk.size())) <= 0)
            return false;
    }
    return true;
}

QByteArray fileHash(const QString &path)
{
    QFile f(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!f.open(QIODevice::ReadOnly) || !hash.addData(&f))
        return QByteArray();
    return hash.result();
}

struct OurRun {
    bool ok = false;
    double seconds = 0;
    double commitSeconds = 0;
    qint64 peak = 0;
};

// One operation as the dialog runs it: worker thread, event loop, then commit.
OurRun runOurs(GpgME::GpgContext *ctx, bool encrypt, bool armor, GpgME::FileOperation::Compression compression,
               const QString &in, const QString &out, const QString &keyId)
{
    QFile::remove(out);
    OurRun r;
    resetPeakMemory();
    QElapsedTimer t;
    t.start();
    GpgME::FileOperation op(ctx);
    if (!op.openInput(in))
        return r;
    if (encrypt)
        op.setEncrypt({keyId}, armor);
    else
        op.setDecrypt();
    op.setCompression(compression);
    if (!op.openOutput(out))
        return r;
    QEventLoop loop;
    QObject::connect(&op, &GpgME::FileOperation::finished, &loop, &QEventLoop::quit);
    op.start();
    loop.exec();
    QElapsedTimer c;
    c.start();
    r.ok = op.outcome() == GpgME::FileOperation::Done && op.commit();
    r.commitSeconds = c.nsecsElapsed() / 1e9;
    r.seconds = t.nsecsElapsed() / 1e9;
    r.peak = peakMemory();
    return r;
}

double runReference(const QString &keydb, const QStringList &args, const QString &out)
{
    QFile::remove(out);
    double s = 0;
    runGpg(keydb, QStringList{QStringLiteral("--yes"), QStringLiteral("-o"), out} + args, QByteArray(), &s);
    return s;
}

// How long gpg's output still takes to reach the disk (what our commit's sync includes).
double syncSeconds(const QString &path)
{
    QElapsedTimer t;
    t.start();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    return t.nsecsElapsed() / 1e9;
}

bool gpgRunsOn(const QString &home)
{
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile f(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline"));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray cmdline = f.readAll();
        if (cmdline.contains(QFile::encodeName(home)) && !cmdline.contains("gpg-agent") && !cmdline.contains("gpgconf"))
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const qint64 size = qEnvironmentVariableIntValue("ZORVANE_BENCH_FILE_MIB") > 0
                            ? qEnvironmentVariableIntValue("ZORVANE_BENCH_FILE_MIB") * MiB
                            : 1024 * MiB;
    TestAppDir dir;
    const QString keydb = dir.keydb();
    if (!dir.importFixture(QStringLiteral("dave_nopass_sec.asc"))) {
        std::printf("file encryption: cannot import the key\n");
        return 1;
    }
    const QString keyId = QStringLiteral("D0575D3635994967");
    GpgME::GpgContext ctx;
    TestSupport::DialogAnswerer answerer;

    QTemporaryDir work(dir.path() + QStringLiteral("/work-XXXXXX"));
    const auto path = [&work](const char *name) { return work.filePath(QString::fromLatin1(name)); };
    if (!writeRandom(path("random.bin"), size)) {
        std::printf("file encryption: cannot write %lld MiB\n", size / MiB);
        return 1;
    }
    const QByteArray original = fileHash(path("random.bin"));
    std::printf("file of %lld MiB random data, %d runs each, ours and gpg interleaved\n", size / MiB, Runs);
    std::printf("(ours: worker thread, output to a temporary file synced to disk, then renamed on commit)\n");

    const QStringList enc{QStringLiteral("--trust-model"), QStringLiteral("always"), QStringLiteral("-r"), keyId,
                          QStringLiteral("-z"), QStringLiteral("0")};
    struct Case {
        const char *name;
        bool encrypt;
        bool armor;
        const char *in;
        const char *out;
        QStringList gpgArgs;
    };
    const QList<Case> cases{
        {"encrypt binary   vs gpg --encrypt -z 0        ", true, false, "random.bin", "ours.gpg",
         enc + QStringList{QStringLiteral("--encrypt"), path("random.bin")}},
        {"encrypt armoured vs gpg --encrypt --armor -z 0", true, true, "random.bin", "ours.asc",
         QStringList{QStringLiteral("--armor")} + enc + QStringList{QStringLiteral("--encrypt"), path("random.bin")}},
        {"decrypt binary   vs gpg --decrypt             ", false, false, "ours.gpg", "plain-bin",
         {QStringLiteral("--decrypt"), path("ours.gpg")}},
        {"decrypt armoured vs gpg --decrypt             ", false, false, "ours.asc", "plain-asc",
         {QStringLiteral("--decrypt"), path("ours.asc")}},
    };
    bool allOk = true;
    // ZORVANE_BENCH_ONLY=<text> runs only the cases whose name holds it (and skips the rest).
    const QString only = qEnvironmentVariable("ZORVANE_BENCH_ONLY");
    for (const Case &c : cases) {
        if (!only.isEmpty() && !QString::fromLatin1(c.name).contains(only))
            continue;
        QList<double> ratios, synced, ours, theirs, theirSyncs, commits, peaks;
        for (int i = 0; i < Runs; ++i) {
            const OurRun r =
                runOurs(&ctx, c.encrypt, c.armor, GpgME::FileOperation::NeverCompress, path(c.in), path(c.out), keyId);
            allOk = allOk && r.ok;
            const double g = runReference(keydb, c.gpgArgs, path("gpg.out"));
            const double gs = syncSeconds(path("gpg.out"));
            theirSyncs << gs;
            synced << (g > 0 ? r.seconds / (g + gs) : 0);
            ours << r.seconds;
            theirs << g;
            commits << r.commitSeconds;
            peaks << double(r.peak) / MiB;
            ratios << (g > 0 ? r.seconds / g : 0);
        }
        std::printf("%s: ratio %s (target <= 1.1); ours %s s (of it commit %s s), gpg %s s; peak RSS %s MiB (target <= 64)\n",
                    c.name, qPrintable(spread(ratios)), qPrintable(spread(ours)), qPrintable(spread(commits)),
                    qPrintable(spread(theirs)), qPrintable(spread(peaks, 1)));
        std::printf("    against gpg with its output synced to disk as ours is (+ %s s): ratio %s\n",
                    qPrintable(spread(theirSyncs)), qPrintable(spread(synced)));
        std::fflush(stdout);
        if (!c.encrypt)
            allOk = allOk && fileHash(path(c.out)) == original;
        QFile::remove(path("gpg.out"));
    }
    std::printf("round trips give the original bytes: %s\n", allOk ? "yes" : "NO");
    QFile::remove(path("plain-bin"));
    QFile::remove(path("plain-asc"));
    QFile::remove(path("ours.gpg"));

    if (!only.isEmpty())
        return allOk ? 0 : 1;

    // Cancel in the middle of an armoured encryption: until the operation ends, and until no
    // gpg process works for the home any more.
    {
        QList<double> untilFinished, untilGone;
        for (int i = 0; i < Runs; ++i) {
            GpgME::FileOperation op(&ctx);
            op.openInput(path("random.bin"));
            op.setEncrypt({keyId}, true);
            op.openOutput(path("cancelled.asc"));
            QEventLoop loop;
            QElapsedTimer t;
            QObject::connect(&op, &GpgME::FileOperation::finished, &loop, &QEventLoop::quit);
            QObject::connect(&op, &GpgME::FileOperation::progress, &loop, [&](qint64 done, qint64 total) {
                if (!t.isValid() && done * 3 >= total) {
                    t.start();
                    op.cancel();
                }
            });
            op.start();
            loop.exec();
            untilFinished << t.nsecsElapsed() / 1e9;
            while (gpgRunsOn(keydb) && t.elapsed() < 30000)
                QThread::msleep(5);
            untilGone << t.nsecsElapsed() / 1e9;
            if (QFileInfo::exists(path("cancelled.asc")) || QDir(work.path()).entryList(QDir::Files).size() != 2)
                std::printf("cancel left a file behind\n");
        }
        std::printf("cancel at a third of the file: operation ends after %s s, gpg gone after %s s (target <= 1)\n",
                    qPrintable(spread(untilFinished, 3)), qPrintable(spread(untilGone, 3)));
    }
    QFile::remove(path("ours.asc"));

    // Already compressed content: a gzip file with the default options (armoured, stored as it
    // is) against the same with compression forced on, as it was before, and against gpg --armor
    // with its defaults, reading the file from a pipe (it compresses) and by name (gpg 2.2 then
    // tells a gzip file by its first bytes itself and does not compress it).
    {
        QProcess gzip;
        gzip.setStandardInputFile(path("random.bin"));
        gzip.setStandardOutputFile(path("data.gz"));
        gzip.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("head -c %1 | gzip -1").arg(200 * MiB)});
        gzip.waitForFinished(-1);
        QFile::remove(path("random.bin"));
        QList<double> ours, forced, piped, named, savedForced, savedPiped, savedNamed;
        const QStringList args{QStringLiteral("--armor"), QStringLiteral("--trust-model"), QStringLiteral("always"),
                               QStringLiteral("-r"), keyId, QStringLiteral("--encrypt")};
        for (int i = 0; i < Runs; ++i) {
            const OurRun r = runOurs(&ctx, true, true, GpgME::FileOperation::CompressUnlessCompressed, path("data.gz"),
                                     path("data.gz.asc"), keyId);
            ours << r.seconds;
            // Compression forced on: what GnuPG does to the file unless told otherwise.
            const OurRun f = runOurs(&ctx, true, true, GpgME::FileOperation::AlwaysCompress, path("data.gz"),
                                     path("forced.asc"), keyId);
            forced << f.seconds;
            QFile::remove(path("gpg.out"));
            QProcess gpg;
            QElapsedTimer t;
            t.start();
            gpg.setStandardInputFile(path("data.gz"));
            gpg.setStandardOutputFile(path("gpg.out"));
            gpg.start(QStringLiteral(ZORVANE_GPG), QStringList{QStringLiteral("--homedir"), keydb, QStringLiteral("--batch")} + args);
            gpg.waitForFinished(-1);
            piped << t.nsecsElapsed() / 1e9;
            named << runReference(keydb, args + QStringList{path("data.gz")}, path("gpg.out"));
            savedForced << forced.last() / r.seconds;
            savedPiped << piped.last() / r.seconds;
            savedNamed << named.last() / r.seconds;
        }
        std::printf("gzip file of %lld MiB, default options: ours %s s\n", QFileInfo(path("data.gz")).size() / MiB,
                    qPrintable(spread(ours)));
        std::printf("  ours with compression forced: %s s, %s times as long\n", qPrintable(spread(forced)),
                    qPrintable(spread(savedForced)));
        std::printf("  gpg --encrypt --armor < file (compresses): %s s, %s times as long\n", qPrintable(spread(piped)),
                    qPrintable(spread(savedPiped)));
        std::printf("  gpg --encrypt --armor file (skips gzip itself): %s s, %s times as long\n",
                    qPrintable(spread(named)), qPrintable(spread(savedNamed)));
    }
    return 0;
}
