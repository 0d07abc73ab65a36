// The engine context's keyring changes against real gpg: import, export, deletion, generation.

#include "enginetestutil.h"

#include "gpg/gpgconstants.h"

#include <QApplication>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <numeric>

using namespace TestSupport;

namespace {

QByteArray fixtures(const QStringList &names)
{
    QByteArray all;
    for (const QString &n : names)
        all += readFixture(n);
    return all;
}

QList<int> counters(const GpgImportInformation &i)
{
    return {i.considered,      i.no_user_id,      i.imported,         i.imported_rsa, i.unchanged,
            i.new_user_ids,    i.new_sub_keys,    i.new_signatures,   i.new_revocations,
            i.secret_read,     i.secret_imported, i.secret_unchanged, i.not_imported};
}

// Splits armoured output into its blocks, each from its BEGIN to its END line.
QList<QByteArray> armourBlocks(const QByteArray &text)
{
    QList<QByteArray> blocks;
    qsizetype from = 0;
    while ((from = text.indexOf("-----BEGIN ", from)) >= 0) {
        const qsizetype endLine = text.indexOf("-----END ", from);
        if (endLine < 0)
            break;
        const qsizetype stop = text.indexOf('\n', endLine);
        const qsizetype end = stop < 0 ? text.size() : stop + 1;
        blocks << text.mid(from, end - from);
        from = end;
    }
    return blocks;
}

// The primary fingerprints of the keys in a block, as gpg itself reads them.
QStringList fingerprintsIn(const QByteArray &block)
{
    TestAppDir reader;
    const QByteArray out = reader.gpg({QStringLiteral("--with-colons"), QStringLiteral("--import-options"),
                                       QStringLiteral("show-only"), QStringLiteral("--import")},
                                      block);
    QStringList fprs;
    bool wantFpr = false;
    for (const QByteArray &line : out.split('\n')) {
        if (line.startsWith("pub:") || line.startsWith("sec:"))
            wantFpr = true;
        else if (wantFpr && line.startsWith("fpr:")) {
            fprs << QString::fromLatin1(line.split(':').value(9));
            wantFpr = false;
        }
    }
    return fprs;
}

} // namespace

class TstGpgImportExport : public QObject
{
    Q_OBJECT

private slots:
    void importKey_data();
    void importKey();
    void importLeavesKeysOut_data();
    void importLeavesKeysOut();
    void importListenerSeesKey();
    void exportKeys_data();
    void exportKeys();
    void severalKeysGiveExactlyThem_data();
    void severalKeysGiveExactlyThem();
    void exportSecretKey_data();
    void exportSecretKey();
    void deleteKeys_data();
    void deleteKeys();
    void executeGpgCommand();
    void generateKey_data();
    void generateKey();
    void importWhileGenerating();
    void generateKeyFails();
};

void TstGpgImportExport::importKey_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("input");
    // considered, no_user_id, imported, imported_rsa, unchanged, new_user_ids, new_sub_keys,
    // new_signatures, new_revocations, secret_read, secret_imported, secret_unchanged, not_imported
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<QStringList>("fprs");
    QTest::addColumn<QList<int>>("statuses");

    QTest::newRow("two new keys") << QStringList() << QStringList{"bob_ed25519_pub.asc", "carol_ed25519_pub.asc"}
                                  << QList<int>{2, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}
                                  << QStringList{Keys::BobFpr, Keys::CarolFpr} << QList<int>{1, 1};
    QTest::newRow("the same again") << QStringList{"bob_ed25519_pub.asc", "carol_ed25519_pub.asc"}
                                    << QStringList{"bob_ed25519_pub.asc", "carol_ed25519_pub.asc"}
                                    << QList<int>{2, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0}
                                    << QStringList{Keys::BobFpr, Keys::CarolFpr} << QList<int>{0, 0};
    // GnuPG 2 counts only old version 3 RSA keys as imported_rsa.
    QTest::newRow("RSA key") << QStringList() << QStringList{"alice_rsa2048_pub.asc"}
                             << QList<int>{1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0} << QStringList{Keys::AliceFpr}
                             << QList<int>{1};
    QTest::newRow("secret key block") << QStringList() << QStringList{"bob_ed25519_sec.asc"}
                                      << QList<int>{1, 0, 1, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0}
                                      << QStringList{Keys::BobFpr, Keys::BobFpr} << QList<int>{1, 17};
    QTest::newRow("secret part of a known public key")
        << QStringList{"bob_ed25519_pub.asc"} << QStringList{"bob_ed25519_sec.asc"}
        << QList<int>{1, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0} << QStringList{Keys::BobFpr, Keys::BobFpr}
        << QList<int>{0, 17};
    QTest::newRow("revocation") << QStringList{"frank_notrust_pub.asc"} << QStringList{"frank_revocation.asc"}
                                << QList<int>{1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}
                                << QStringList() << QList<int>();
    QTest::newRow("no key material") << QStringList() << QStringList{"README.md"}
                                     << QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0} << QStringList()
                                     << QList<int>();
}

void TstGpgImportExport::importKey()
{
    QFETCH(QStringList, present);
    QFETCH(QStringList, input);
    QFETCH(QList<int>, counts);
    QFETCH(QStringList, fprs);
    QFETCH(QList<int>, statuses);

    EngineHome home(present);
    QVERIFY(home.imported);
    QSignalSpy changed(home.ctx.get(), &GpgME::GpgContext::keyDBChanged);
    DialogAnswerer answerer;
    const GpgImportInformation info = home.ctx->importKey(fixtures(input));
    QVERIFY(answerer.prompts.isEmpty());
    QVERIFY(answerer.boxes.isEmpty());
    QCOMPARE(changed.count(), 1);

    QCOMPARE(counters(info), counts);
    QStringList seenFprs;
    QList<int> seenStatuses;
    for (const GpgImportedKey &k : info.importedKeys) {
        seenFprs << k.fpr;
        seenStatuses << k.importStatus;
    }
    QCOMPARE(seenFprs, fprs);
    QCOMPARE(seenStatuses, statuses);

    // The cached list already shows the result.
    for (const QString &fpr : fprs) {
        const GpgKey key = home.ctx->getKeyByFpr(fpr);
        QCOMPARE(key.fpr, fpr);
        QCOMPARE(key.privkey, info.secret_read > 0);
    }
}

void TstGpgImportExport::importLeavesKeysOut_data()
{
    QTest::addColumn<QStringList>("input");
    // considered, imported, no_user_id, skipped_v3_keys, skipped_new_keys, secret_read, secret_imported, not_imported
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<QStringList>("fprs");

    // GnuPG names no key it leaves out; it only counts them.
    QTest::newRow("no user id") << QStringList{"import_no_user_id_pub.asc"} << QList<int>{1, 0, 1, 0, 0, 0, 0, 0}
                                << QStringList();
    QTest::newRow("user id packet too large") << QStringList{"import_oversized_user_id_pub.asc"}
                                              << QList<int>{1, 0, 1, 0, 0, 0, 0, 0} << QStringList();
    QTest::newRow("user id not signed by the key") << QStringList{"import_foreign_user_id_pub.asc"}
                                                   << QList<int>{1, 0, 1, 0, 0, 0, 0, 0} << QStringList();
    QTest::newRow("PGP 2 key") << QStringList{"import_v3_pub.asc"} << QList<int>{1, 0, 0, 1, 0, 0, 0, 0}
                               << QStringList();
    // Only read: neither the secret nor the public part arrives, and no counter says why.
    QTest::newRow("secret key with unknown cipher") << QStringList{"import_unknown_cipher_sec.asc"}
                                                    << QList<int>{1, 0, 0, 0, 0, 1, 0, 0} << QStringList();
    QTest::newRow("mixed") << QStringList{"bob_ed25519_pub.asc", "import_no_user_id_pub.asc", "import_v3_pub.asc",
                                          "alice_rsa2048_pub.asc"}
                           << QList<int>{4, 2, 1, 1, 0, 0, 0, 0} << QStringList{Keys::BobFpr, Keys::AliceFpr};
}

void TstGpgImportExport::importLeavesKeysOut()
{
    QFETCH(QStringList, input);
    QFETCH(QList<int>, counts);
    QFETCH(QStringList, fprs);

    EngineHome home;
    const GpgImportInformation info = home.ctx->importKey(fixtures(input));
    const QList<int> seen{info.considered,       info.imported,    info.no_user_id,      info.skipped_v3_keys,
                          info.skipped_new_keys, info.secret_read, info.secret_imported, info.not_imported};
    QCOMPARE(seen, counts);
    QStringList seenFprs;
    for (const GpgImportedKey &k : info.importedKeys) {
        seenFprs << k.fpr;
        QCOMPARE(k.result, gpgme_error_t(0));
    }
    QCOMPARE(seenFprs, fprs);
    QCOMPARE(home.ctx->listKeys().size(), fprs.size());
}

void TstGpgImportExport::importListenerSeesKey()
{
    EngineHome home;
    QString seenId;
    bool seenPrivate = false;
    connect(home.ctx.get(), &GpgME::GpgContext::keyDBChanged, this, [&] {
        const GpgKey key = home.ctx->getKeyById(Keys::CarolId);
        seenId = key.id;
        seenPrivate = key.privkey;
    });
    home.ctx->importKey(readFixture(QStringLiteral("carol_ed25519_sec.asc")));
    QCOMPARE(seenId, Keys::CarolId);
    QVERIFY(seenPrivate);
}

void TstGpgImportExport::exportKeys_data()
{
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QStringList>("fprs"); // one block per entry, in this order

    QTest::newRow("two ids in list order") << QStringList{Keys::CarolId, Keys::BobId}
                                           << QStringList{Keys::CarolFpr, Keys::BobFpr};
    QTest::newRow("reversed") << QStringList{Keys::BobId, Keys::CarolId} << QStringList{Keys::BobFpr, Keys::CarolFpr};
    QTest::newRow("by fingerprint") << QStringList{Keys::AliceFpr} << QStringList{Keys::AliceFpr};
    QTest::newRow("an id not in the keyring adds nothing") << QStringList{Keys::DaveId, Keys::BobId}
                                                           << QStringList{Keys::BobFpr};
    QTest::newRow("only unknown ids") << QStringList{Keys::DaveId} << QStringList();
    QTest::newRow("an empty id adds nothing") << QStringList{QString(), Keys::BobId} << QStringList{Keys::BobFpr};
}

void TstGpgImportExport::exportKeys()
{
    QFETCH(QStringList, ids);
    QFETCH(QStringList, fprs);

    EngineHome home({"bob_ed25519_sec.asc", "carol_ed25519_pub.asc", "alice_rsa2048_pub.asc"});
    QVERIFY(home.imported);
    DialogAnswerer answerer;
    QByteArray out("stale");
    QVERIFY(home.ctx->exportKeys(&ids, &out));
    QVERIFY(answerer.boxes.isEmpty());
    QVERIFY(answerer.prompts.isEmpty());

    const QList<QByteArray> blocks = armourBlocks(out);
    QCOMPARE(blocks.size(), fprs.size());
    for (int i = 0; i < blocks.size(); ++i) {
        QVERIFY(blocks[i].startsWith("-----BEGIN PGP PUBLIC KEY BLOCK-----"));
        QCOMPARE(fingerprintsIn(blocks[i]), QStringList{fprs[i]});
    }
    if (fprs.isEmpty())
        QVERIFY(out.isEmpty());
}

// Keys whose user ids match each other's patterns: "Ann" is part of "Ann Marie", whose user
// id also carries Bob's fingerprint (and so Bob's key id).
namespace Overlap {
const QString AnnId = QStringLiteral("97F6782053A22DBE");
const QString AnnFpr = QStringLiteral("7D809EEE874502DAC9848E0097F6782053A22DBE");
const QString AnnMarieId = QStringLiteral("599145B0F6C9A314");
const QString AnnMarieFpr = QStringLiteral("ADE21C034627052A540CF96F599145B0F6C9A314");
} // namespace Overlap

void TstGpgImportExport::severalKeysGiveExactlyThem_data()
{
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QStringList>("fprs"); // of the same keys, in the same order

    using namespace Overlap;
    QTest::newRow("Ann, not Ann Marie") << QStringList{AnnId} << QStringList{AnnFpr};
    QTest::newRow("Ann Marie, not Ann") << QStringList{AnnMarieId} << QStringList{AnnMarieFpr};
    QTest::newRow("Bob, not the key naming him") << QStringList{Keys::BobId} << QStringList{Keys::BobFpr};
    QTest::newRow("Bob and Ann Marie") << QStringList{Keys::BobId, AnnMarieId} << QStringList{Keys::BobFpr, AnnMarieFpr};
    QTest::newRow("three, not in keyring order") << QStringList{Keys::CarolId, AnnId, Keys::BobId}
                                                 << QStringList{Keys::CarolFpr, AnnFpr, Keys::BobFpr};
}

void TstGpgImportExport::severalKeysGiveExactlyThem()
{
    QFETCH(QStringList, ids);
    QFETCH(QStringList, fprs);

    const QStringList all{Keys::BobFpr, Keys::CarolFpr, Keys::AliceFpr, Overlap::AnnFpr, Overlap::AnnMarieFpr};
    EngineHome home({"bob_ed25519_pub.asc", "carol_ed25519_pub.asc", "alice_rsa2048_pub.asc", "ann_pub.asc",
                     "ann_marie_pub.asc"});
    QVERIFY(home.imported);
    DialogAnswerer answerer;

    // Encrypt: the message is for the encryption subkeys of exactly these keys.
    QSet<QString> wanted;
    bool ofWanted = false;
    const QByteArray listing = home.dir.gpg({QStringLiteral("--with-colons"), QStringLiteral("--list-keys")});
    for (const QByteArray &line : listing.split('\n')) {
        const QList<QByteArray> f = line.split(':');
        if (f.value(0) == "pub")
            ofWanted = ids.contains(QString::fromLatin1(f.value(4)));
        else if (f.value(0) == "sub" && ofWanted && f.value(11).contains('e'))
            wanted.insert(QString::fromLatin1(f.value(4)));
    }
    QCOMPARE(wanted.size(), ids.size());
    QByteArray cipher;
    QVERIFY(home.ctx->encrypt(&ids, "for some\n", &cipher));
    QSet<QString> recipients;
    const QByteArray packets = home.dir.gpg({QStringLiteral("--list-packets")}, cipher);
    for (const QByteArray &line : packets.split('\n')) {
        const qsizetype at = line.indexOf("keyid ");
        if (line.startsWith(":pubkey enc packet:") && at > 0)
            recipients.insert(QString::fromLatin1(line.mid(at + 6, 16)));
    }
    QCOMPARE(recipients, wanted);

    // Export: one block per key, in list order, each as gpg itself armours that key.
    QByteArray out;
    QVERIFY(home.ctx->exportKeys(&ids, &out));
    const QList<QByteArray> blocks = armourBlocks(out);
    QCOMPARE(blocks.size(), fprs.size());
    for (int i = 0; i < blocks.size(); ++i) {
        QCOMPARE(fingerprintsIn(blocks[i]), QStringList{fprs[i]});
        QCOMPARE(blocks[i], home.dir.gpg({QStringLiteral("--armor"), QStringLiteral("--export"), fprs[i]}));
    }
    QCOMPARE(out.size(), std::accumulate(blocks.cbegin(), blocks.cend(), qsizetype(0),
                                         [](qsizetype n, const QByteArray &b) { return n + b.size(); }));

    // Delete: exactly these keys go.
    home.ctx->deleteKeys(&ids);
    QStringList left;
    for (const GpgKey &k : home.ctx->listKeys())
        left << k.fpr;
    QStringList expected = all;
    for (const QString &fpr : fprs)
        expected.removeAll(fpr);
    std::sort(left.begin(), left.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(left, expected);
    QVERIFY(answerer.boxes.isEmpty());
    QVERIFY(answerer.prompts.isEmpty());
}

void TstGpgImportExport::exportSecretKey_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<bool>("secret"); // whether the secret block is there
    QTest::addColumn<int>("code");

    QTest::newRow("password") << "bob_ed25519_sec.asc" << Keys::BobId << "bob-ed" << QStringList{"bob-ed"} << true << 0;
    QTest::newRow("RSA") << "alice_rsa2048_sec.asc" << Keys::AliceId << "alice-rsa" << QStringList{"alice-rsa"} << true << 0;
    QTest::newRow("wrong, then right") << "bob_ed25519_sec.asc" << Keys::BobId << "bob-ed"
                                       << QStringList{"bo", "bob-ed"} << true << 0;
    QTest::newRow("non-ASCII password") << "juergen_utf8_sec.asc" << Keys::JuergenId << Keys::JuergenPassword
                                        << QStringList{Keys::JuergenPassword} << true << 0;
    QTest::newRow("no password") << "dave_nopass_sec.asc" << Keys::DaveId << "" << QStringList() << true << 0;
    QTest::newRow("cancelled") << "bob_ed25519_sec.asc" << Keys::BobId << "bob-ed" << QStringList{QString()} << false << int(GPG_ERR_CANCELED);
    QTest::newRow("public key only") << "bob_ed25519_pub.asc" << Keys::BobId << "" << QStringList() << false << int(GPG_ERR_NO_SECKEY);
}

void TstGpgImportExport::exportSecretKey()
{
    QFETCH(QString, fixture);
    QFETCH(QString, id);
    QFETCH(QString, password);
    QFETCH(QStringList, answers);
    QFETCH(bool, secret);
    QFETCH(int, code);

    QByteArray out;
    {
        EngineHome home({fixture});
        QVERIFY(home.imported);
        DialogAnswerer answerer(answers);
        QCOMPARE(int(gpgme_err_code(home.ctx->exportSecretKey(id, &out))), code);
        QCOMPARE(answerer.prompts.size(), answers.size());
        QVERIFY(answerer.boxes.isEmpty());
    }

    const QList<QByteArray> blocks = armourBlocks(out);
    QCOMPARE(blocks.size(), secret ? 2 : 1);
    QVERIFY(blocks.last().startsWith("-----BEGIN PGP PUBLIC KEY BLOCK-----"));
    if (!secret)
        return;
    QVERIFY(out.startsWith("-----BEGIN PGP PRIVATE KEY BLOCK-----"));

    // The file makes a working key pair in a fresh home, with the same password.
    TestAppDir fresh;
    code = -1;
    fresh.gpg({QStringLiteral("--import")}, out, &code);
    QCOMPARE(code, 0);
    const QByteArray listing = fresh.gpg({QStringLiteral("--with-colons"), QStringLiteral("--list-secret-keys")});
    QVERIFY(listing.startsWith("sec:"));
    QVERIFY(listing.contains(id.toLatin1()));
    const QByteArray cipher = fresh.gpg({QStringLiteral("--trust-model"), QStringLiteral("always"), QStringLiteral("-a"),
                                         QStringLiteral("-e"), QStringLiteral("-r"), id},
                                        "exported\n");
    const QByteArray plain = gpgWithPassword(fresh, password, {QStringLiteral("--decrypt")}, cipher, &code);
    QCOMPARE(code, 0);
    QCOMPARE(plain, QByteArray("exported\n"));
}

void TstGpgImportExport::deleteKeys_data()
{
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<bool>("secretLeft");

    QTest::newRow("a key pair") << QStringList{Keys::BobId} << QStringList{Keys::CarolId} << false;
    QTest::newRow("a public key") << QStringList{Keys::CarolId} << QStringList{Keys::BobId} << true;
    QTest::newRow("both") << QStringList{Keys::CarolId, Keys::BobId} << QStringList() << false;
    QTest::newRow("not in the keyring") << QStringList{Keys::DaveId} << QStringList{Keys::BobId, Keys::CarolId}
                                        << true;
    QTest::newRow("empty list") << QStringList() << QStringList{Keys::BobId, Keys::CarolId} << true;
    // An empty id is no pattern for "every key": nothing goes.
    QTest::newRow("empty id") << QStringList{QString()} << QStringList{Keys::BobId, Keys::CarolId} << true;
}

void TstGpgImportExport::deleteKeys()
{
    QFETCH(QStringList, ids);
    QFETCH(QStringList, left);
    QFETCH(bool, secretLeft);

    EngineHome home({"bob_ed25519_sec.asc", "carol_ed25519_pub.asc"});
    QVERIFY(home.imported);
    QSignalSpy changed(home.ctx.get(), &GpgME::GpgContext::keyDBChanged);
    DialogAnswerer answerer;
    home.ctx->deleteKeys(&ids);
    QVERIFY(answerer.boxes.isEmpty());
    QVERIFY(answerer.prompts.isEmpty());
    QCOMPARE(changed.count(), 1);

    QStringList listed;
    for (const GpgKey &k : home.ctx->listKeys())
        listed << k.id;
    QCOMPARE(listed, left);
    for (const QString &id : ids)
        QVERIFY(home.ctx->getKeyById(id).id.isEmpty());

    // GnuPG itself agrees, secret part included.
    const QByteArray secrets = home.dir.gpg({QStringLiteral("--with-colons"), QStringLiteral("--list-secret-keys")});
    QCOMPARE(secrets.contains(Keys::BobFpr.toLatin1()), secretLeft);
}

void TstGpgImportExport::executeGpgCommand()
{
    EngineHome home({"bob_ed25519_pub.asc"});
    QVERIFY(home.imported);
    const QString marker = home.dir.file(QStringLiteral("shell-ran"));
    QByteArray out, err;
    DebugCapture capture;
    home.ctx->executeGpgCommand({QStringLiteral("--with-colons"), QStringLiteral("--list-keys"), Keys::BobId}, &out,
                                &err);
    QVERIFY(out.contains(("fpr:::::::::" + Keys::BobFpr).toLatin1()));
    QVERIFY(capture.all().contains(QStringLiteral("--homedir")));
    QVERIFY(capture.all().contains(QStringLiteral("--batch")));

    // Arguments reach gpg as they are: no shell sees them.
    out.clear();
    home.ctx->executeGpgCommand({QStringLiteral("--list-keys"), QStringLiteral("$(touch ") + marker + ")"}, &out, &err);
    QVERIFY(out.isEmpty());
    QVERIFY(!err.isEmpty());
    QVERIFY(!QFile::exists(marker));
}

// A GUI-thread import (say, a keyserver reply arriving under the busy dialog) while the
// worker generates a key waits for the generation instead of sharing the engine with it.
void TstGpgImportExport::importWhileGenerating()
{
    EngineHome home;
    QString block = QStringLiteral("<GnupgKeyParms format=\"internal\">\n"
                                   "Key-Type: RSA\nKey-Length: 3072\nName-Real: Busy Worker\n"
                                   "Expire-Date: 0\n</GnupgKeyParms>");
    std::atomic<bool> started = false;
    std::atomic<bool> finished = false;
    gpgme_error_t genResult = 1;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        started = true;
        genResult = home.ctx->generateKey(&block);
        finished = true;
    }));
    worker->start();
    QTRY_VERIFY(started);
    QTest::qWait(20);
    const GpgImportInformation info = home.ctx->importKey(TestSupport::readFixture(QStringLiteral("bob_ed25519_pub.asc")));
    // A 3072-bit key takes far longer than importing one key: only waiting gets here after it.
    const bool generationWasOver = finished || worker->wait(200);
    QVERIFY(worker->wait(300000));
    QVERIFY(generationWasOver);
    QCOMPARE(info.imported, 1);
    QCOMPARE(genResult, gpgme_error_t(0));
    QCoreApplication::processEvents(); // the worker's queued refresh
    QCOMPARE(home.ctx->listKeys().size(), 2);
}

void TstGpgImportExport::generateKey_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("with password") << "Gen-Pässword";
    QTest::newRow("without password") << "";
}

void TstGpgImportExport::generateKey()
{
    QFETCH(QString, password);

    EngineHome home;
    // The block carries its values as bytes: user id and password in UTF-8.
    const auto bytes = [](const QString &s) { return QString::fromLatin1(s.toUtf8()); };
    QString block = QStringLiteral("<GnupgKeyParms format=\"internal\">\n"
                                   "Key-Type: RSA\nKey-Usage: sign\nKey-Length: 2048\n"
                                   "Subkey-Type: RSA\nSubkey-Length: 2048\nSubkey-Usage: encrypt\n")
                    + "Name-Real: " + bytes(QStringLiteral("Jörg Generated")) + "\n"
                    + "Name-Email: gen@example.org\nExpire-Date: 0\n";
    if (!password.isEmpty())
        block += "Passphrase: " + bytes(password) + "\n";
    block += QStringLiteral("</GnupgKeyParms>");

    QObject receiver;
    QThread *signalThread = nullptr;
    QEventLoop loop;
    connect(home.ctx.get(), &GpgME::GpgContext::keyDBChanged, &receiver, [&] {
        signalThread = QThread::currentThread();
        loop.quit();
    });
    {
        DialogAnswerer answerer;
        std::unique_ptr<QThread> worker(QThread::create([&] { home.ctx->generateKey(&block); }));
        worker->start();
        // Safety net only: key generation normally takes seconds.
        QTimer::singleShot(300000, &loop, &QEventLoop::quit);
        loop.exec();
        worker->wait();
        QCOMPARE(signalThread, QThread::currentThread());
        QVERIFY(answerer.prompts.isEmpty());
    }

    const GpgKeyList keys = home.ctx->listKeys();
    QCOMPARE(keys.size(), 1);
    const GpgKey key = keys.first();
    QCOMPARE(key.name, QStringLiteral("Jörg Generated"));
    QCOMPARE(key.email, QStringLiteral("gen@example.org"));
    QVERIFY(key.privkey);
    // The queued refresh ran before the receiver.
    QCOMPARE(home.ctx->getKeyById(key.id).fpr, key.fpr);

    // The password (or none) works.
    QStringList ids{key.id};
    DialogAnswerer signer(password.isEmpty() ? QStringList() : QStringList{password});
    QByteArray out;
    QVERIFY(home.ctx->sign(&ids, "generated\n", &out));
    QCOMPARE(signer.prompts.size(), password.isEmpty() ? 0 : 1);
    QVERIFY(signer.boxes.isEmpty());
    gpgme_signature_t sig = home.ctx->verify(out);
    QVERIFY(sig);
    QCOMPARE(gpgme_err_code(sig->status), GPG_ERR_NO_ERROR);
}

void TstGpgImportExport::generateKeyFails()
{
    EngineHome home;
    QSignalSpy changed(home.ctx.get(), &GpgME::GpgContext::keyDBChanged);
    QString block = QStringLiteral("<GnupgKeyParms format=\"internal\">\nKey-Type: NOSUCH\n"
                                   "Name-Real: Nobody\n</GnupgKeyParms>");
    QVERIFY(home.ctx->generateKey(&block) != 0);
    QCOMPARE(changed.count(), 1);
    QVERIFY(home.ctx->listKeys().isEmpty());
}

QTEST_MAIN(TstGpgImportExport)
#include "tst_gpgimportexport.moc"
