// Big texts and many keys through the main window, each against gpg doing the same from the
// command line, on the ready 10,001-key home (its key pair's password is asked and answered):
// - paste, Encrypt, Decrypt and Sign of 5, 50 and 100 MB of text in the editor: time, the
//   time of each size over the smallest one's, the ratio to gpg, and the peak memory the
//   operation adds as a multiple of the text's size;
// - 300 and 10,001 checked keys: Encrypt to them, Export To Clipboard, and the time until
//   the "Deleting Keys" question shows, each against one gpg call for the same keys.
// Runs alternate with gpg's; figures are min / median / max. Arguments: "text", "keys"
// (default both); BENCH_RUNS (default 5) and BENCH_SIZES_MB (default 5,50,100) override.
#include "benchutil.h"
#include "core/settings.h"
#include "gpg/gpgcontext.h"
#include "testsupport.h"
#include "ui/editor/textedit.h"
#include "ui/keys/keylist.h"
#include "ui/keys/keymgmt.h"
#include "ui/mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTabWidget>

#include <cstdio>
#include <memory>

using namespace Bench;

namespace {

const QString OwnerPassword = QStringLiteral("secret"); // of the ready home's key pair

int runs()
{
    const int n = qEnvironmentVariableIntValue("BENCH_RUNS");
    return n > 0 ? n : 5;
}

QAction *action(const QObject *w, const char *name)
{
    return w->findChild<QAction *>(QString::fromLatin1(name));
}

// Words and line breaks, with some letters outside ASCII, as a long message would have.
QString makeText(qsizetype bytes)
{
    static const QStringList words{QStringLiteral("the"),   QStringLiteral("message"), QStringLiteral("Grüße"),
                                   QStringLiteral("key"),   QStringLiteral("naïve"),   QStringLiteral("encrypted"),
                                   QStringLiteral("and"),   QStringLiteral("Straße"),  QStringLiteral("text"),
                                   QStringLiteral("of"),    QStringLiteral("about"),   QStringLiteral("letters")};
    QString text;
    text.reserve(bytes);
    QRandomGenerator rng(15);
    qsizetype line = 0;
    while (text.size() < bytes) {
        const QString &w = words.at(rng.bounded(int(words.size())));
        text += w;
        line += w.size() + 1;
        if (line > 60 + rng.bounded(12)) {
            text += QLatin1Char('\n');
            line = 0;
        } else {
            text += QLatin1Char(' ');
        }
    }
    text.truncate(bytes);
    return text;
}

struct Measure {
    QList<double> seconds, gpgSeconds, ratio, memory;
    // One run that took S against gpg's G, adding MEM times the text.
    void add(double s, double g, double mem = 0)
    {
        seconds << s;
        gpgSeconds << g;
        ratio << s / g;
        memory << mem;
    }
};

// Times F (the event queue drained, so the window has caught up), and the memory it adds.
double timed(const std::function<void()> &f, double *memory, qsizetype size)
{
    QCoreApplication::processEvents();
    const qint64 before = currentMemory();
    resetPeakMemory();
    QElapsedTimer t;
    t.start();
    f();
    QCoreApplication::processEvents();
    const double s = t.nsecsElapsed() / 1e9;
    if (memory)
        *memory = double(peakMemory() - before) / double(size);
    return s;
}

void benchText(MainWindow *w, const QString &keydb, const QString &ownerId, const QString &ownerFpr)
{
    QList<int> sizes;
    for (const QString &s : qEnvironmentVariable("BENCH_SIZES_MB", QStringLiteral("5,50,100")).split(QLatin1Char(',')))
        if (s.toInt() > 0)
            sizes << s.toInt();
    TextEdit *edit = w->edit();
    w->mainKeyList()->setChecked({ownerId});
    // Every password question gets the key pair's password; any other box is an error.
    TestSupport::DialogAnswerer boxes(QStringList(1000, OwnerPassword));
    QMap<QString, QMap<int, Measure>> all;
    bool intact = true;

    for (int mb : sizes) {
        const QString text = makeText(qsizetype(mb) * 1000 * 1000);
        const QByteArray bytes = text.toUtf8();
        const qsizetype size = bytes.size();
        for (int run = 0; run < runs(); ++run) {
            // A fresh tab each run; the old one goes without the save question.
            while (edit->tabCount() > 0) {
                edit->curTextPage()->document()->setModified(false);
                edit->closeTab();
            }
            edit->newTab();
            QApplication::clipboard()->setText(text);
            double mem = 0;
            Measure &paste = all[QStringLiteral("paste")][mb];
            paste.seconds << timed([&] { action(w, "pasteAct")->trigger(); }, &mem, size);
            paste.memory << mem;
            QApplication::clipboard()->clear();

            double g = 0;
            const QByteArray cipher = runGpg(keydb, {QStringLiteral("--armor"), QStringLiteral("--trust-model"),
                                                     QStringLiteral("always"), QStringLiteral("-r"), ownerFpr,
                                                     QStringLiteral("--encrypt")},
                                             bytes, &g);
            // One run of an action against gpg's run G.
            const auto measure = [&](const QString &op, const char *act) {
                const double s = timed([&] { action(w, act)->trigger(); }, &mem, size);
                all[op][mb].add(s, g, mem);
            };
            measure(QStringLiteral("Encrypt"), "encryptAct");

            runGpg(keydb, {QStringLiteral("--pinentry-mode"), QStringLiteral("loopback"), QStringLiteral("--passphrase"),
                           OwnerPassword, QStringLiteral("--decrypt")},
                   cipher, &g);
            measure(QStringLiteral("Decrypt"), "decryptAct");
            intact = intact && edit->curTextPage()->document()->characterCount() == text.size() + 1;

            runGpg(keydb, {QStringLiteral("--pinentry-mode"), QStringLiteral("loopback"), QStringLiteral("--passphrase"),
                           OwnerPassword, QStringLiteral("--local-user"), ownerFpr, QStringLiteral("--clearsign")},
                   bytes, &g);
            measure(QStringLiteral("Sign"), "signAct");
        }
        std::printf("  %d MB done\n", mb);
        std::fflush(stdout);
    }
    intact = intact && boxes.boxes.isEmpty();

    for (const QString &op : {QStringLiteral("paste"), QStringLiteral("Encrypt"), QStringLiteral("Decrypt"),
                              QStringLiteral("Sign")}) {
        const QMap<int, Measure> &bySize = all.value(op);
        const int smallest = sizes.value(0);
        for (int mb : sizes) {
            const Measure &m = bySize.value(mb);
            QList<double> growth;
            for (int i = 0; i < m.seconds.size(); ++i)
                growth << m.seconds[i] / bySize.value(smallest).seconds.value(i, 1);
            std::printf("%-8s %3d MB: %s s; vs %d MB %s (target <= %.0f)", qPrintable(op), mb,
                        qPrintable(spread(m.seconds)), smallest, qPrintable(spread(growth)), 1.2 * mb / smallest);
            if (!m.ratio.isEmpty())
                std::printf("; vs gpg %s", qPrintable(spread(m.ratio)));
            std::printf("; memory added %s x text\n", qPrintable(spread(m.memory)));
        }
    }
    std::printf("text operations ended with the text intact and no error box: %s\n", intact ? "yes" : "NO");
}

void benchKeys(MainWindow *w, const QString &keydb)
{
    GpgME::GpgContext *ctx = w->gpgContext();
    const GpgKeyList &keys = ctx->getKeys();
    KeyMgmt *mgmt = w->keyManagement();
    TextEdit *edit = w->edit();
    for (const qsizetype count : {qsizetype(300), keys.size()}) {
        QStringList ids, fprs;
        // Spread over the keyring rather than its first keys.
        for (qsizetype i = 0; i < count; ++i) {
            const GpgKey &k = keys.at(i * keys.size() / count);
            ids << k.id;
            fprs << k.fpr;
        }
        QStringList recipients;
        for (const QString &fpr : fprs)
            recipients << QStringLiteral("-r") << fpr;

        Measure enc, exp, del;
        bool right = true;
        for (int run = 0; run < runs(); ++run) {
            w->mainKeyList()->setChecked(ids);
            edit->curTextPage()->setPlainText(QStringLiteral("A short note for many.\n"));
            double g = 0;
            runGpg(keydb, QStringList{QStringLiteral("--armor"), QStringLiteral("--trust-model"), QStringLiteral("always"),
                                      QStringLiteral("--encrypt")} + recipients,
                   "A short note for many.\n", &g);
            const double e = timed([&] { action(w, "encryptAct")->trigger(); }, nullptr, 1);
            right = right && edit->curTextPage()->toPlainText().startsWith(QLatin1String("-----BEGIN PGP MESSAGE"));
            enc.add(e, g);

            mgmt->keyList()->setChecked(ids);
            runGpg(keydb, QStringList{QStringLiteral("--armor"), QStringLiteral("--export")} + fprs, {}, &g);
            const double x = timed([&] { action(mgmt, "exportKeyToClipboardAct")->trigger(); }, nullptr, 1);
            right = right && QApplication::clipboard()->text().count(QLatin1String("-----BEGIN PGP PUBLIC KEY BLOCK")) == count;
            exp.add(x, g);

            // Until the question shows; it is answered No.
            runGpg(keydb, QStringList{QStringLiteral("--with-colons"), QStringLiteral("--list-keys")} + fprs, {}, &g);
            double shown = 0;
            QElapsedTimer t;
            TestSupport::onNextModal([&](QWidget *modal) {
                auto *box = qobject_cast<QMessageBox *>(modal);
                if (!box)
                    return false;
                shown = t.nsecsElapsed() / 1e9;
                box->button(QMessageBox::No)->click();
                return true;
            }, 600000);
            t.start();
            action(mgmt, "deleteCheckedKeysAct")->trigger();
            right = right && shown > 0;
            del.add(shown, g);
        }
        std::printf("%5lld keys: Encrypt %s s, gpg %s s, ratio %s (target <= 2)\n", static_cast<long long>(count),
                    qPrintable(spread(enc.seconds)), qPrintable(spread(enc.gpgSeconds)), qPrintable(spread(enc.ratio)));
        std::printf("%5lld keys: Export  %s s, gpg %s s, ratio %s (target <= 2)\n", static_cast<long long>(count),
                    qPrintable(spread(exp.seconds)), qPrintable(spread(exp.gpgSeconds)), qPrintable(spread(exp.ratio)));
        std::printf("%5lld keys: Delete question %s s, gpg --list-keys %s s, ratio %s (target <= 2)\n",
                    static_cast<long long>(count), qPrintable(spread(del.seconds)), qPrintable(spread(del.gpgSeconds)),
                    qPrintable(spread(del.ratio)));
        std::printf("%5lld keys: every result complete: %s\n", static_cast<long long>(count), right ? "yes" : "NO");
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zorvane"));
    const QStringList args = app.arguments().mid(1);

    TestAppDir dir;
    if (!dir.isValid() || !unpackHome(dir.keydb())) {
        std::printf("cannot unpack the ready home from %s\n", qPrintable(dataDir()));
        return 1;
    }
    auto w = std::make_unique<MainWindow>(QStringList{QStringLiteral("zorvane")});
    GpgKey owner;
    for (const GpgKey &k : w->gpgContext()->getKeys()) {
        if (k.privkey)
            owner = k;
    }
    if (owner.id.isEmpty()) {
        std::printf("the ready home has no key pair\n");
        return 1;
    }
    if (args.isEmpty() || args.contains(QStringLiteral("text")))
        benchText(w.get(), dir.keydb(), owner.id, owner.fpr);
    if (args.isEmpty() || args.contains(QStringLiteral("keys")))
        benchKeys(w.get(), dir.keydb());
    while (w->edit()->tabCount() > 0) {
        w->edit()->curTextPage()->document()->setModified(false);
        w->edit()->closeTab();
    }
    w.reset();
    return 0;
}
