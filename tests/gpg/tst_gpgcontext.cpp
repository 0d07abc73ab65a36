// The engine context against real gpg: key model, text operations, the password question.

#include "enginetestutil.h"

#include "core/settings.h"
#include "gpg/gpgconstants.h"

#include <QApplication>
#include <QtTest>

#include <vector>

#include <unistd.h>

using namespace TestSupport;

namespace {

const QByteArray PlainText = QByteArrayLiteral("Grüße aus Köln — ✓\nsecond line\n");

// A message encrypted with gpg itself in a home that only holds the public key of FIXTURE.
QByteArray encryptWithGpg(const QString &fixture, const QString &recipient, const QByteArray &text)
{
    TestAppDir other;
    other.importFixture(fixture);
    return other.gpg({QStringLiteral("--armor"), QStringLiteral("--trust-model"), QStringLiteral("always"),
                      QStringLiteral("--encrypt"), QStringLiteral("-r"), recipient},
                     text);
}

// OpenPGP armour around BINARY (RFC 4880, 6.1); FLIPCRC spoils its checksum.
QByteArray armour(const QByteArray &binary, bool flipCrc = false)
{
    quint32 crc = 0xB704CE;
    for (char c : binary) {
        crc ^= quint32(quint8(c)) << 16;
        for (int i = 0; i < 8; ++i) {
            crc <<= 1;
            if (crc & 0x1000000)
                crc ^= 0x1864CFB;
        }
    }
    crc &= 0xFFFFFF;
    if (flipCrc)
        crc ^= 1;
    const QByteArray body = binary.toBase64();
    QByteArray out("-----BEGIN PGP MESSAGE-----\n\n");
    for (qsizetype i = 0; i < body.size(); i += 64)
        out += body.mid(i, 64) + '\n';
    const char sum[3] = {char(crc >> 16), char(crc >> 8), char(crc)};
    out += '=' + QByteArray(sum, 3).toBase64() + "\n-----END PGP MESSAGE-----\n";
    return out;
}

// The packets inside an armoured message.
QByteArray dearmour(const QByteArray &armoured)
{
    const qsizetype start = armoured.indexOf("\n\n") + 2;
    const qsizetype end = armoured.indexOf("\n=", start);
    return QByteArray::fromBase64(armoured.mid(start, end - start));
}

// The message with one bit of its last packet changed: its armour is sound, its content is not.
QByteArray changedAfterEncryption(const QByteArray &armoured)
{
    QByteArray binary = dearmour(armoured);
    binary[binary.size() - 10] = char(binary.at(binary.size() - 10) ^ 1);
    return armour(binary);
}

QByteArray clearsignWithGpg(const QString &fixture, const QString &password, const QString &signer,
                            const QByteArray &text)
{
    TestAppDir other;
    other.importFixture(fixture);
    return gpgWithPassword(other, password, {QStringLiteral("--local-user"), signer, QStringLiteral("--clearsign")},
                           text);
}

} // namespace

class TstGpgContext : public QObject
{
    Q_OBJECT

private slots:
    void listKeys_data();
    void listKeys();
    void listKeysFollowsChangesElsewhere();
    void lookups();
    void beautifyFingerprint_data();
    void beautifyFingerprint();
    void debugLines();

    void encrypt_data();
    void encrypt();
    void encryptFails_data();
    void encryptFails();
    void decryptFails_data();
    void decryptFails();
    void decryptPasswords_data();
    void decryptPasswords();
    void rememberPassword_data();
    void rememberPassword();
    void failedDecryptionForgetsPassword();
    void staleCachedPasswordIsReplaced();
    void passphraseQuestion_data();
    void passphraseQuestion();

    void signTwoSigners();
    void signFails_data();
    void signFails();
    void signNonAsciiPassword();
    void verify_data();
    void verify();
    void verifyOwnTwoSignatures();
    void textIsSigned_data();
    void textIsSigned();
    void preventNoDataErr_data();
    void preventNoDataErr();
    void noPasswordInDebugOutput();
};

// ---------------------------------------------------------------------------------------------

void TstGpgContext::listKeys_data()
{
    QTest::addColumn<QStringList>("fixtures");
    // "ID name <email> flags" per key, flags from p(rivate) e(xpired) r(evoked).
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("empty keyring") << QStringList() << QStringList();
    QTest::newRow("key pair") << QStringList{"bob_ed25519_sec.asc"}
                              << QStringList{Keys::BobId + " Bob Ed <bob@example.org> p"};
    QTest::newRow("public key only") << QStringList{"alice_rsa2048_pub.asc"}
                                     << QStringList{Keys::AliceId + " Alice RSA <alice.rsa@example.org> "};
    QTest::newRow("expired") << QStringList{"erin_expired_pub.asc"}
                             << QStringList{Keys::ErinId + " Erin Expired <erin@example.org> e"};
    QTest::newRow("revoked") << QStringList{"frank_notrust_pub.asc", "frank_revocation.asc"}
                             << QStringList{Keys::FrankId + " Frank Notrust <frank@example.org> r"};
    QTest::newRow("non-ASCII user id, pair") << QStringList{"juergen_utf8_sec.asc"}
                                             << QStringList{Keys::JuergenId + " Jürgen Groß <juergen@example.org> p"};
    QTest::newRow("pairs and public keys in keyring order")
        << QStringList{"carol_ed25519_pub.asc", "bob_ed25519_sec.asc", "dave_nopass_sec.asc", "alice_rsa2048_pub.asc"}
        << QStringList{Keys::CarolId + " Carol Ed <carol@example.org> ", Keys::BobId + " Bob Ed <bob@example.org> p",
                       Keys::DaveId + " Dave Nopass <dave@example.org> p",
                       Keys::AliceId + " Alice RSA <alice.rsa@example.org> "};
}

void TstGpgContext::listKeys()
{
    QFETCH(QStringList, fixtures);
    QFETCH(QStringList, expected);
    EngineHome home(fixtures);
    QVERIFY(home.imported);

    QStringList actual;
    for (const GpgKey &k : home.ctx->listKeys()) {
        QString flags;
        if (k.privkey)
            flags += QLatin1Char('p');
        if (k.expired)
            flags += QLatin1Char('e');
        if (k.revoked)
            flags += QLatin1Char('r');
        actual << QStringLiteral("%1 %2 <%3> %4").arg(k.id, k.name, k.email, flags);
        QCOMPARE(k.fpr.length(), 40);
        QVERIFY(k.fpr.endsWith(k.id));
    }
    QCOMPARE(actual, expected);
}

void TstGpgContext::listKeysFollowsChangesElsewhere()
{
    EngineHome home({"carol_ed25519_pub.asc"});
    QVERIFY(home.imported);
    const auto flags = [&] {
        QStringList out;
        for (const GpgKey &k : home.ctx->listKeys())
            out << k.id + (k.privkey ? QStringLiteral(" p") : QString());
        return out;
    };
    QCOMPARE(flags(), QStringList{Keys::CarolId});

    // Keys the context has not listed before, added by gpg itself.
    QVERIFY(home.dir.importFixture(QStringLiteral("bob_ed25519_sec.asc")));
    QVERIFY(home.dir.importFixture(QStringLiteral("alice_rsa2048_pub.asc")));
    QCOMPARE(flags(), (QStringList{Keys::CarolId, Keys::BobId + " p", Keys::AliceId}));

    // A secret part removed elsewhere, and one added to a known public key.
    int code = -1;
    home.dir.gpg({QStringLiteral("--yes"), QStringLiteral("--delete-secret-keys"), Keys::BobFpr}, {}, &code);
    QCOMPARE(code, 0);
    QVERIFY(home.dir.importFixture(QStringLiteral("carol_ed25519_sec.asc")));
    QCOMPARE(flags(), (QStringList{Keys::CarolId + " p", Keys::BobId, Keys::AliceId}));
}

void TstGpgContext::lookups()
{
    EngineHome home({"bob_ed25519_sec.asc", "alice_rsa2048_pub.asc"});
    QVERIFY(home.imported);
    GpgME::GpgContext &ctx = *home.ctx;

    QCOMPARE(ctx.getKeyById(Keys::BobId).fpr, Keys::BobFpr);
    QVERIFY(ctx.getKeyById(Keys::BobId).privkey);
    QCOMPARE(ctx.getKeyById(Keys::AliceId).name, QStringLiteral("Alice RSA"));
    QVERIFY(!ctx.getKeyById(Keys::AliceId).privkey);
    QVERIFY(ctx.getKeyById(Keys::BobId.toLower()).id.isEmpty());
    QVERIFY(ctx.getKeyById(Keys::CarolId).id.isEmpty());
    QCOMPARE(ctx.getKeyByFpr(Keys::AliceFpr).id, Keys::AliceId);
    QVERIFY(ctx.getKeyByFpr(Keys::AliceId).id.isEmpty());

    const GpgKey none = ctx.getKeyById(QString());
    QVERIFY(none.id.isEmpty() && none.name.isEmpty() && none.email.isEmpty() && none.fpr.isEmpty());
    QVERIFY(!none.privkey && !none.expired && !none.revoked);

    gpgme_key_t pair = ctx.getKeyDetails(Keys::BobId);
    QVERIFY(pair);
    QVERIFY(pair->secret);
    QCOMPARE(QString::fromLatin1(pair->subkeys->fpr), Keys::BobFpr);
    gpgme_key_unref(pair);

    gpgme_key_t pub = ctx.getKeyDetails(Keys::AliceFpr);
    QVERIFY(pub);
    QVERIFY(!pub->secret);
    QCOMPARE(QString::fromUtf8(pub->uids->email), QStringLiteral("alice.rsa@example.org"));
    gpgme_key_unref(pub);

    QVERIFY(!ctx.getKeyDetails(Keys::CarolId));
}

void TstGpgContext::beautifyFingerprint_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("40 digits") << Keys::BobFpr
                               << "2C8B BD2A 1B9C B472 901F 4E4D 1F9A BC13 4A71 9B0A";
    QTest::newRow("16 digits") << Keys::BobId << "1F9A BC13 4A71 9B0A";
    QTest::newRow("8 characters") << "ABCDEFGH" << "ABCD EFGH";
    QTest::newRow("4 characters") << "ABCD" << "ABCD";
    QTest::newRow("39 characters") << Keys::BobFpr.left(39) << Keys::BobFpr.left(39);
    QTest::newRow("10 characters") << "0123456789" << "0123456789";
    QTest::newRow("empty") << "" << "";
}

void TstGpgContext::beautifyFingerprint()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(GpgME::GpgContext::beautifyFingerprint(in), out);
    if (in.length() == 40)
        QCOMPARE(out.length(), 49);
}

void TstGpgContext::debugLines()
{
    TestAppDir dir;
    DebugCapture capture;
    {
        // This executable runs with "-d" among its arguments.
        GpgME::GpgContext ctx;
        QCOMPARE(capture.lines().count(QStringLiteral("gpgme_data_t debug on")), 1);
    }
    const gpgme_error_t err = gpgme_err_make(GPG_ERR_SOURCE_GPGME, GPG_ERR_NO_DATA);
    QStringList before = capture.lines();
    QCOMPARE(GpgME::GpgContext::checkErr(0), gpgme_error_t(0));
    QCOMPARE(GpgME::GpgContext::checkErr(0, QStringLiteral("quiet")), gpgme_error_t(0));
    QCOMPARE(capture.lines(), before);

    QCOMPARE(GpgME::GpgContext::checkErr(err), err);
    QCOMPARE(capture.lines().last(), QStringLiteral("[Error] Source:  GPGME  String:  \"No data\""));
    QCOMPARE(GpgME::GpgContext::checkErr(err, QStringLiteral("failed dataseek in readToBuffer")), err);
    QCOMPARE(capture.lines().last(),
             QStringLiteral("[Error  \"failed dataseek in readToBuffer\" ] Source:  GPGME  String:  \"No data\""));
}

// ---------------------------------------------------------------------------------------------
// encrypt

void TstGpgContext::encrypt_data()
{
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QStringList>("secretFixtures");
    QTest::addColumn<QStringList>("passwords");

    QTest::newRow("RSA, one recipient") << QStringList{Keys::AliceId} << QStringList{"alice_rsa2048_sec.asc"}
                                        << QStringList{"alice-rsa"};
    QTest::newRow("ed25519, one recipient") << QStringList{Keys::BobId} << QStringList{"bob_ed25519_sec.asc"}
                                            << QStringList{"bob-ed"};
    QTest::newRow("ed25519, two recipients") << QStringList{Keys::BobId, Keys::CarolId}
                                             << QStringList{"bob_ed25519_sec.asc", "carol_ed25519_sec.asc"}
                                             << QStringList{"bob-ed", "carol-ed"};
    QTest::newRow("RSA and ed25519") << QStringList{Keys::AliceId, Keys::BobId}
                                     << QStringList{"alice_rsa2048_sec.asc", "bob_ed25519_sec.asc"}
                                     << QStringList{"alice-rsa", "bob-ed"};
    QTest::newRow("by fingerprint, non-ASCII user id") << QStringList{"9B1A40CFAA0AFC386614F8153953A41DEDFA1D22"}
                                                       << QStringList{"juergen_utf8_sec.asc"}
                                                       << QStringList{Keys::JuergenPassword};
}

void TstGpgContext::encrypt()
{
    QFETCH(QStringList, ids);
    QFETCH(QStringList, secretFixtures);
    QFETCH(QStringList, passwords);

    QByteArray cipher;
    {
        // Only public keys, and none of them has owner trust.
        QStringList pubs;
        for (QString f : secretFixtures)
            pubs << f.replace(QStringLiteral("_sec"), QStringLiteral("_pub"));
        EngineHome home(pubs);
        QVERIFY(home.imported);
        DialogAnswerer answerer;
        QVERIFY(home.ctx->encrypt(&ids, PlainText, &cipher));
        QVERIFY(answerer.boxes.isEmpty());
        QVERIFY(cipher.startsWith(GpgConstants::PGP_CRYPT_BEGIN));
        QVERIFY(cipher.trimmed().endsWith(GpgConstants::PGP_CRYPT_END));
    }
    // Every recipient reads it with gpg itself.
    for (int i = 0; i < secretFixtures.size(); ++i) {
        TestAppDir reader;
        QVERIFY(reader.importFixture(secretFixtures[i]));
        int code = -1;
        const QByteArray plain = gpgWithPassword(reader, passwords[i], {QStringLiteral("--decrypt")}, cipher, &code);
        QCOMPARE(code, 0);
        QCOMPARE(plain, PlainText);
    }
}

void TstGpgContext::encryptFails_data()
{
    QTest::addColumn<QStringList>("fixtures");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    QTest::newRow("no recipient") << QStringList{"bob_ed25519_pub.asc"} << QStringList() << "No Key Selected"
                                  << "No Key Selected";
    QTest::newRow("expired recipient") << QStringList{"erin_expired_pub.asc"} << QStringList{Keys::ErinId}
                                       << "Error encrypting:"
                                       << GpgME::GpgContext::gpgErrString(GPG_ERR_UNUSABLE_PUBKEY);
    QTest::newRow("revoked recipient") << QStringList{"frank_notrust_pub.asc", "frank_revocation.asc"}
                                       << QStringList{Keys::FrankId} << "Error encrypting:"
                                       << GpgME::GpgContext::gpgErrString(GPG_ERR_UNUSABLE_PUBKEY);
    QTest::newRow("expired beside a good one") << QStringList{"bob_ed25519_pub.asc", "erin_expired_pub.asc"}
                                               << QStringList{Keys::BobId, Keys::ErinId} << "Error encrypting:"
                                               << GpgME::GpgContext::gpgErrString(GPG_ERR_UNUSABLE_PUBKEY);
    QTest::newRow("id not in keyring") << QStringList{"bob_ed25519_pub.asc"}
                                       << QStringList{Keys::BobId, Keys::CarolId} << "Error encrypting:"
                                       << GpgME::GpgContext::gpgErrString(GPG_ERR_NO_PUBKEY);
}

void TstGpgContext::encryptFails()
{
    QFETCH(QStringList, fixtures);
    QFETCH(QStringList, ids);
    QFETCH(QString, title);
    QFETCH(QString, text);

    EngineHome home(fixtures);
    QVERIFY(home.imported);
    DialogAnswerer answerer;
    QByteArray out("stale");
    QVERIFY(!home.ctx->encrypt(&ids, PlainText, &out));
    QVERIFY(out.isEmpty());
    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes[0].title, title);
    QCOMPARE(answerer.boxes[0].text, text);
    QCOMPARE(answerer.boxes[0].icon, QMessageBox::Critical);
    QVERIFY(answerer.prompts.isEmpty());
}

// ---------------------------------------------------------------------------------------------
// decrypt

void TstGpgContext::decryptFails_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("mustContain");

    QTest::newRow("no secret key") << "nosecret"
                                   << QStringList{"<br>No private key with id " + Keys::FrankEncryptionSubkeyId
                                                  + " present in keyring"};
    QTest::newRow("not an OpenPGP message")
        << "plain" << QStringList{GpgME::GpgContext::gpgErrString(GPG_ERR_NO_DATA) + "<br>"};
    QTest::newRow("damaged message") << "damaged" << QStringList();
    const QString damaged = QStringLiteral("The message is damaged or was changed after it was encrypted. Nothing was decrypted.");
    const QString incomplete = QStringLiteral("The text is not a complete OpenPGP message: it is cut short or damaged. Nothing was decrypted.");
    QTest::newRow("changed after encryption") << "changed" << QStringList{damaged};
    QTest::newRow("cut short") << "cut" << QStringList{incomplete};
    QTest::newRow("armour checksum wrong") << "checksum" << QStringList{incomplete};
    QTest::newRow("garbage inside the armour") << "garbage" << QStringList{incomplete};
}

void TstGpgContext::decryptFails()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, mustContain);

    QByteArray input;
    if (kind == QLatin1String("nosecret")) {
        input = encryptWithGpg(QStringLiteral("frank_notrust_pub.asc"), Keys::FrankId, PlainText);
    } else if (kind == QLatin1String("plain")) {
        input = PlainText;
    } else if (kind == QLatin1String("changed")) {
        input = changedAfterEncryption(encryptWithGpg(QStringLiteral("dave_nopass_pub.asc"), Keys::DaveId, PlainText));
    } else if (kind == QLatin1String("cut")) {
        input = encryptWithGpg(QStringLiteral("dave_nopass_pub.asc"), Keys::DaveId, PlainText);
        input.truncate(input.size() / 2);
    } else if (kind == QLatin1String("checksum")) {
        input = armour(dearmour(encryptWithGpg(QStringLiteral("dave_nopass_pub.asc"), Keys::DaveId, PlainText)), true);
    } else if (kind == QLatin1String("garbage")) {
        input = encryptWithGpg(QStringLiteral("dave_nopass_pub.asc"), Keys::DaveId, PlainText);
        const qsizetype line = input.indexOf("\n\n") + 2;
        input.insert(line + 20, "!!! not base64 !!!");
    } else {
        input = encryptWithGpg(QStringLiteral("dave_nopass_pub.asc"), Keys::DaveId, PlainText);
        // Flip characters in the middle of the armoured body.
        const qsizetype mid = input.size() / 2;
        for (qsizetype i = mid; i < mid + 8; ++i)
            input[i] = input[i] == 'A' ? 'B' : 'A';
    }
    QVERIFY(input.size() > 0);

    EngineHome home({"frank_notrust_pub.asc", "dave_nopass_sec.asc"});
    QVERIFY(home.imported);
    DialogAnswerer answerer;
    QByteArray out("stale");
    QVERIFY(!home.ctx->decrypt(input, &out));
    QVERIFY(out.isEmpty());
    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes[0].title, QStringLiteral("Error decrypting:"));
    QCOMPARE(answerer.boxes[0].icon, QMessageBox::Critical);
    QVERIFY(!answerer.boxes[0].text.isEmpty());
    for (const QString &part : mustContain)
        QVERIFY2(answerer.boxes[0].text.contains(part), qPrintable(answerer.boxes[0].text));
    // The key is there: a damaged message must not be blamed on a missing one.
    if (kind != QLatin1String("nosecret"))
        QVERIFY2(!answerer.boxes[0].text.contains(QStringLiteral("No private key")), qPrintable(answerer.boxes[0].text));
    QVERIFY(answerer.prompts.isEmpty());
}

void TstGpgContext::decryptPasswords_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("questions");
    QTest::addColumn<QString>("boxText"); // empty: no box

    const QString bad = GpgME::GpgContext::gpgErrString(GPG_ERR_BAD_PASSPHRASE) + "<br>";
    QTest::newRow("right password") << "bob_ed25519_sec.asc" << Keys::BobId << QStringList{"bob-ed"} << true << 1
                                    << "";
    QTest::newRow("RSA key") << "alice_rsa2048_sec.asc" << Keys::AliceId << QStringList{"alice-rsa"} << true << 1
                             << "";
    QTest::newRow("cancelled") << "bob_ed25519_sec.asc" << Keys::BobId << QStringList{QString()} << false << 1 << "";
    QTest::newRow("wrong, then right") << "bob_ed25519_sec.asc" << Keys::BobId << QStringList{"bob", "bob-ed"}
                                       << true << 2 << "";
    QTest::newRow("wrong, then cancelled") << "bob_ed25519_sec.asc" << Keys::BobId
                                           << QStringList{"bob", QString()} << false << 2 << "";
    QTest::newRow("wrong three times") << "bob_ed25519_sec.asc" << Keys::BobId << QStringList{"a", "b", "c"}
                                       << false << 3 << bad;
    QTest::newRow("non-ASCII password") << "juergen_utf8_sec.asc" << Keys::JuergenId
                                        << QStringList{Keys::JuergenPassword} << true << 1 << "";
    QTest::newRow("non-ASCII password as Latin-1 would be wrong")
        << "juergen_utf8_sec.asc" << Keys::JuergenId
        << QStringList{QString::fromLatin1(Keys::JuergenPassword.toUtf8()), Keys::JuergenPassword} << true << 2 << "";
    QTest::newRow("no password") << "dave_nopass_sec.asc" << Keys::DaveId << QStringList() << true << 0 << "";
}

void TstGpgContext::decryptPasswords()
{
    QFETCH(QString, fixture);
    QFETCH(QString, id);
    QFETCH(QStringList, answers);
    QFETCH(bool, ok);
    QFETCH(int, questions);
    QFETCH(QString, boxText);

    EngineHome home({fixture});
    QVERIFY(home.imported);
    QByteArray cipher;
    QStringList ids{id};
    {
        DialogAnswerer none;
        QVERIFY(home.ctx->encrypt(&ids, PlainText, &cipher));
    }

    DialogAnswerer answerer(answers);
    QByteArray out;
    QCOMPARE(home.ctx->decrypt(cipher, &out), ok);
    QCOMPARE(out, ok ? PlainText : QByteArray());
    QCOMPARE(answerer.prompts.size(), questions);
    const GpgKey key = home.ctx->getKeyById(id);
    for (int i = 0; i < answerer.prompts.size(); ++i) {
        const SeenPrompt &p = answerer.prompts[i];
        QCOMPARE(p.title, QStringLiteral("Enter Password"));
        QVERIFY2(p.text.contains(QStringLiteral("<b>Enter Password for</b><br>")), qPrintable(p.text));
        QVERIFY2(p.text.contains(key.name + QStringLiteral(" &lt;") + key.email + QStringLiteral("&gt;")),
                 qPrintable(p.text));
        QCOMPARE(p.text.startsWith(QStringLiteral("<i>Wrong password.</i><br><br>")), i > 0);
    }
    if (boxText.isEmpty()) {
        QVERIFY(answerer.boxes.isEmpty());
    } else {
        QCOMPARE(answerer.boxes.size(), 1);
        QCOMPARE(answerer.boxes[0].title, QStringLiteral("Error decrypting:"));
        QCOMPARE(answerer.boxes[0].text, boxText);
    }
}

void TstGpgContext::rememberPassword_data()
{
    QTest::addColumn<QVariant>("remember");
    QTest::addColumn<int>("questions");
    QTest::newRow("absent") << QVariant() << 2;
    QTest::newRow("false") << QVariant(false) << 2;
    QTest::newRow("true") << QVariant(true) << 1;
}

void TstGpgContext::rememberPassword()
{
    QFETCH(QVariant, remember);
    QFETCH(int, questions);

    EngineHome home({"bob_ed25519_sec.asc"});
    QVERIFY(home.imported);
    if (remember.isValid())
        Settings().setValue(SettingsKeys::GeneralRememberPassword, remember);

    QStringList ids{Keys::BobId};
    QByteArray cipher;
    QVERIFY(home.ctx->encrypt(&ids, PlainText, &cipher));

    DialogAnswerer answerer({"bob-ed", "bob-ed", "bob-ed", "bob-ed"});
    QByteArray out;
    QVERIFY(home.ctx->decrypt(cipher, &out));
    QVERIFY(home.ctx->decrypt(cipher, &out));
    QCOMPARE(out, PlainText);
    QByteArray signedText;
    QVERIFY(home.ctx->sign(&ids, PlainText, &signedText));
    QCOMPARE(answerer.prompts.size(), questions == 1 ? 1 : 3);

    // Whatever is remembered, clearing asks again.
    home.ctx->clearPasswordCache();
    QVERIFY(home.ctx->decrypt(cipher, &out));
    QCOMPARE(answerer.prompts.size(), questions == 1 ? 2 : 4);
}

void TstGpgContext::failedDecryptionForgetsPassword()
{
    // A tampered message is opened with the password, then fails; the next message asks again.
    EngineHome home({"bob_ed25519_sec.asc"});
    QVERIFY(home.imported);
    QStringList ids{Keys::BobId};
    QByteArray cipher;
    {
        DialogAnswerer none;
        QVERIFY(home.ctx->encrypt(&ids, PlainText, &cipher));
    }
    DialogAnswerer answerer({"bob-ed", "bob-ed"});
    QByteArray out;
    QVERIFY(!home.ctx->decrypt(changedAfterEncryption(cipher), &out));
    QCOMPARE(answerer.prompts.size(), 1);
    QCOMPARE(answerer.boxes.size(), 1);
    QVERIFY(home.ctx->decrypt(cipher, &out));
    QCOMPARE(out, PlainText);
    QCOMPARE(answerer.prompts.size(), 2);
}

void TstGpgContext::staleCachedPasswordIsReplaced()
{
    // The one cached password is offered to another key; once refused, the user is asked.
    EngineHome home({"bob_ed25519_sec.asc", "carol_ed25519_sec.asc"});
    QVERIFY(home.imported);
    Settings().setValue(SettingsKeys::GeneralRememberPassword, true);
    QStringList bob{Keys::BobId};
    QStringList carol{Keys::CarolId};
    QByteArray toBob, toCarol, out;
    QVERIFY(home.ctx->encrypt(&bob, PlainText, &toBob));
    QVERIFY(home.ctx->encrypt(&carol, PlainText, &toCarol));

    DialogAnswerer answerer({"bob-ed", "carol-ed"});
    QVERIFY(home.ctx->decrypt(toBob, &out));
    QVERIFY(home.ctx->decrypt(toCarol, &out));
    QCOMPARE(out, PlainText);
    QCOMPARE(answerer.prompts.size(), 2);
    QVERIFY(answerer.prompts[1].text.startsWith(QStringLiteral("<i>Wrong password.</i>")));
    QVERIFY(answerer.prompts[1].text.contains(QStringLiteral("Carol Ed")));
    QVERIFY(answerer.boxes.isEmpty());
}

void TstGpgContext::passphraseQuestion_data()
{
    QTest::addColumn<QByteArray>("hint");
    QTest::addColumn<int>("bad");
    QTest::addColumn<QString>("answer"); // null: cancel
    QTest::addColumn<QString>("label");
    QTest::addColumn<QByteArray>("written");

    QTest::newRow("key id and user id") << QByteArray("1F9ABC134A719B0A Bob Ed <bob@example.org>") << 0 << "pw"
                                        << "<b>Enter Password for</b><br> Bob Ed &lt;bob@example.org&gt;<br>"
                                        << QByteArray("pw\n");
    QTest::newRow("hint without a space") << QByteArray("NOSPACEHINT") << 0 << "pw"
                                          << "<b>Enter Password for</b><br>NOSPACEHINT<br>" << QByteArray("pw\n");
    QTest::newRow("no hint") << QByteArray() << 0 << "pw" << "" << QByteArray("pw\n");
    QTest::newRow("previous one wrong") << QByteArray("ID Bob") << 1 << "pw"
                                        << "<i>Wrong password.</i><br><br>\n\n<b>Enter Password for</b><br> Bob<br>"
                                        << QByteArray("pw\n");
    QTest::newRow("UTF-8 hint and password") << QByteArray("ID J\xc3\xbcrgen") << 0 << Keys::JuergenPassword
                                             << "<b>Enter Password for</b><br> Jürgen<br>"
                                             << Keys::JuergenPassword.toUtf8() + "\n";
    QTest::newRow("empty password confirmed") << QByteArray("ID Bob") << 0 << ""
                                              << "<b>Enter Password for</b><br> Bob<br>" << QByteArray("\n");
    QTest::newRow("cancelled") << QByteArray("ID Bob") << 0 << QString() << "<b>Enter Password for</b><br> Bob<br>"
                               << QByteArray("\n");
}

void TstGpgContext::passphraseQuestion()
{
    QFETCH(QByteArray, hint);
    QFETCH(int, bad);
    QFETCH(QString, answer);
    QFETCH(QString, label);
    QFETCH(QByteArray, written);

    EngineHome home;
    int fds[2];
    QCOMPARE(::pipe(fds), 0);
    const auto readAll = [&] {
        QByteArray got(256, '\0');
        const ssize_t n = ::read(fds[0], got.data(), got.size());
        got.resize(n < 0 ? 0 : n);
        return got;
    };

    SeenPrompt seen;
    answerPassword(answer, &seen);
    const gpgme_error_t err = home.ctx->passphrase(hint.isNull() ? nullptr : hint.constData(), nullptr, bad, fds[1]);
    QVERIFY(seen.seen);
    QCOMPARE(seen.title, QStringLiteral("Enter Password"));
    QCOMPARE(seen.text, label);
    QCOMPARE(readAll(), written);
    if (answer.isNull()) {
        // The engine's "cancelled" code with no source.
        QCOMPARE(err, gpgme_error_t(GPG_ERR_CANCELED));
    } else {
        QCOMPARE(err, gpgme_error_t(0));
        // A confirmed (non-empty) password answers the next request without a question.
        if (!answer.isEmpty()) {
            {
                DialogAnswerer none;
                QCOMPARE(home.ctx->passphrase("ID Other", nullptr, 0, fds[1]), gpgme_error_t(0));
                QCOMPARE(readAll(), written);
                QVERIFY(none.prompts.isEmpty());
            }
            // A bad flag clears it and asks.
            DialogAnswerer again({"second"});
            QCOMPARE(home.ctx->passphrase("ID Other", nullptr, 1, fds[1]), gpgme_error_t(0));
            QCOMPARE(readAll(), QByteArray("second\n"));
            QCOMPARE(again.prompts.size(), 1);
            QVERIFY(again.prompts[0].text.startsWith(QStringLiteral("<i>Wrong password.</i>")));
        }
    }
    // Cleared, the cache asks again.
    home.ctx->clearPasswordCache();
    DialogAnswerer after({"third"});
    home.ctx->passphrase("ID Bob", nullptr, 0, fds[1]);
    QCOMPARE(readAll(), QByteArray("third\n"));
    QCOMPARE(after.prompts.size(), 1);
    ::close(fds[0]);
    ::close(fds[1]);
}

// ---------------------------------------------------------------------------------------------
// sign and verify

void TstGpgContext::signTwoSigners()
{
    EngineHome home({"bob_ed25519_sec.asc", "carol_ed25519_sec.asc"});
    QVERIFY(home.imported);
    QStringList ids{Keys::BobId, Keys::CarolId};
    DialogAnswerer answerer({"bob-ed", "carol-ed"});
    QByteArray out("kept: ");
    QVERIFY(home.ctx->sign(&ids, PlainText, &out));
    QVERIFY(answerer.boxes.isEmpty());
    QVERIFY(out.startsWith(QByteArray("kept: ") + GpgConstants::PGP_SIGNED_BEGIN));
    out.remove(0, 6);
    QVERIFY(out.contains(PlainText));
    QVERIFY2(GpgME::GpgContext::textIsSigned(out) == 2, out.constData());

    // Two keys with their own passwords: the cached one is refused for the second key, which
    // is then asked for; the first key's password is not asked again.
    QCOMPARE(answerer.prompts.size(), 2);
    QVERIFY(answerer.prompts[0].text.contains(QStringLiteral("Bob Ed")));
    QVERIFY(answerer.prompts[1].text.contains(QStringLiteral("Carol Ed")));

    int code = -1;
    QByteArray err;
    home.dir.gpg({QStringLiteral("--status-fd"), QStringLiteral("2"), QStringLiteral("--verify")}, out, &code, &err);
    QCOMPARE(code, 0);
    QCOMPARE(err.count("[GNUPG:] GOODSIG "), 2);
    QVERIFY(err.contains(("[GNUPG:] VALIDSIG " + Keys::BobFpr).toLatin1()));
    QVERIFY(err.contains(("[GNUPG:] VALIDSIG " + Keys::CarolFpr).toLatin1()));
}

void TstGpgContext::signFails_data()
{
    QTest::addColumn<QStringList>("fixtures");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QString>("title"); // empty: no box
    QTest::addColumn<QString>("text");

    QTest::newRow("no signer") << QStringList{"bob_ed25519_sec.asc"} << QStringList() << QStringList()
                               << "Key Selection" << "No Private Key Selected";
    QTest::newRow("cancelled") << QStringList{"bob_ed25519_sec.asc"} << QStringList{Keys::BobId}
                               << QStringList{QString()} << "" << "";
    QTest::newRow("wrong three times") << QStringList{"bob_ed25519_sec.asc"} << QStringList{Keys::BobId}
                                       << QStringList{"x", "y", "z"} << "Error signing:"
                                       << GpgME::GpgContext::gpgErrString(GPG_ERR_BAD_PASSPHRASE);
    QTest::newRow("second signer cancelled") << QStringList{"bob_ed25519_sec.asc", "carol_ed25519_sec.asc"}
                                             << QStringList{Keys::BobId, Keys::CarolId}
                                             << QStringList{"bob-ed", QString()} << "" << "";
    QTest::newRow("second signer refused three times")
        << QStringList{"bob_ed25519_sec.asc", "carol_ed25519_sec.asc"} << QStringList{Keys::BobId, Keys::CarolId}
        << QStringList{"bob-ed", "x", "y"} << "Error signing:"
        << GpgME::GpgContext::gpgErrString(GPG_ERR_BAD_PASSPHRASE);
    QTest::newRow("public key only") << QStringList{"alice_rsa2048_pub.asc"} << QStringList{Keys::AliceId}
                                     << QStringList() << "Error signing:" << "*";
    QTest::newRow("id not in keyring") << QStringList{"bob_ed25519_sec.asc"} << QStringList{Keys::CarolId}
                                       << QStringList() << "Error signing:"
                                       << GpgME::GpgContext::gpgErrString(GPG_ERR_NO_SECKEY);
}

void TstGpgContext::signFails()
{
    QFETCH(QStringList, fixtures);
    QFETCH(QStringList, ids);
    QFETCH(QStringList, answers);
    QFETCH(QString, title);
    QFETCH(QString, text);

    EngineHome home(fixtures);
    QVERIFY(home.imported);
    DialogAnswerer answerer(answers);
    QByteArray out("kept");
    QVERIFY(!home.ctx->sign(&ids, PlainText, &out));
    QCOMPARE(out, QByteArray("kept"));
    QCOMPARE(answerer.prompts.size(), answers.size());
    if (title.isEmpty()) {
        QVERIFY(answerer.boxes.isEmpty());
    } else {
        QCOMPARE(answerer.boxes.size(), 1);
        QCOMPARE(answerer.boxes[0].title, title);
        QCOMPARE(answerer.boxes[0].icon, QMessageBox::Critical);
        if (text == QLatin1String("*"))
            QVERIFY(!answerer.boxes[0].text.isEmpty());
        else
            QCOMPARE(answerer.boxes[0].text, text);
    }
}

void TstGpgContext::signNonAsciiPassword()
{
    EngineHome home({"juergen_utf8_sec.asc"});
    QVERIFY(home.imported);
    QStringList ids{Keys::JuergenId};
    DialogAnswerer answerer({Keys::JuergenPassword});
    QByteArray out;
    QVERIFY(home.ctx->sign(&ids, PlainText, &out));
    QCOMPARE(answerer.prompts.size(), 1);
    QVERIFY(answerer.prompts[0].text.contains(QStringLiteral("Jürgen Groß")));

    int code = -1;
    QByteArray err;
    const QByteArray signedPart =
        home.dir.gpg({QStringLiteral("--status-fd"), QStringLiteral("2"), QStringLiteral("--decrypt")}, out, &code, &err);
    QCOMPARE(code, 0);
    QCOMPARE(err.count("[GNUPG:] GOODSIG "), 1);
    QCOMPARE(signedPart, PlainText);
}

void TstGpgContext::verify_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("fixtures");
    QTest::addColumn<int>("status"); // -1: no signature list

    QTest::newRow("valid") << "valid" << QStringList{"dave_nopass_pub.asc"} << int(GPG_ERR_NO_ERROR);
    QTest::newRow("altered text") << "altered" << QStringList{"dave_nopass_pub.asc"} << int(GPG_ERR_BAD_SIGNATURE);
    QTest::newRow("unknown signer") << "valid" << QStringList{"bob_ed25519_pub.asc"} << int(GPG_ERR_NO_PUBKEY);
    QTest::newRow("embedded in other text") << "embedded" << QStringList{"dave_nopass_pub.asc"}
                                            << int(GPG_ERR_NO_ERROR);
    QTest::newRow("not signed") << "plain" << QStringList{"dave_nopass_pub.asc"} << -1;
}

void TstGpgContext::verify()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, fixtures);
    QFETCH(int, status);

    QByteArray text = PlainText;
    if (kind != QLatin1String("plain"))
        text = clearsignWithGpg(QStringLiteral("dave_nopass_sec.asc"), QString(), Keys::DaveId, PlainText);
    QVERIFY(!text.isEmpty());
    if (kind == QLatin1String("altered"))
        text.replace("second line", "Second line");
    if (kind == QLatin1String("embedded"))
        text = "Hello,\n\n" + text + "\nregards\n";

    EngineHome home(fixtures);
    QVERIFY(home.imported);
    gpgme_signature_t sig = home.ctx->verify(text);
    if (status < 0) {
        QVERIFY(!sig);
        return;
    }
    QVERIFY(sig);
    QVERIFY(!sig->next);
    QCOMPARE(int(gpgme_err_code(sig->status)), status);
    const QString fpr = QString::fromLatin1(sig->fpr);
    // A full fingerprint when the signature carries it, otherwise the 16-digit key id.
    QVERIFY2(fpr == Keys::DaveFpr || fpr == Keys::DaveId, qPrintable(fpr));
    if (status == GPG_ERR_NO_ERROR)
        QVERIFY(sig->summary & GPGME_SIGSUM_VALID || sig->summary == 0);
}

void TstGpgContext::verifyOwnTwoSignatures()
{
    EngineHome home({"dave_nopass_sec.asc", "erin_expired_sec.asc", "bob_ed25519_pub.asc"});
    QVERIFY(home.imported);
    // Dave has no password, so nothing is asked.
    QStringList ids{Keys::DaveId};
    DialogAnswerer answerer;
    QByteArray out;
    QVERIFY(home.ctx->sign(&ids, PlainText, &out));
    QVERIFY(answerer.prompts.isEmpty());
    gpgme_signature_t sig = home.ctx->verify(out);
    QVERIFY(sig);
    QCOMPARE(gpgme_err_code(sig->status), GPG_ERR_NO_ERROR);
    QCOMPARE(QString::fromLatin1(sig->fpr), Keys::DaveFpr);
}

void TstGpgContext::textIsSigned_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("result");
    const QByteArray sig = QByteArray(GpgConstants::PGP_SIGNATURE_BEGIN) + "\n\nabc\n" + GpgConstants::PGP_SIGNATURE_END;
    const QByteArray clear = QByteArray(GpgConstants::PGP_SIGNED_BEGIN) + "\nHash: SHA256\n\nhi\n" + sig;
    QTest::newRow("clear-signed") << clear << 2;
    QTest::newRow("surrounded by blank lines") << "\n\n  \n" + clear + "\n\n\t\n" << 2;
    QTest::newRow("greeting above") << "Hello,\n" + clear << 1;
    QTest::newRow("text below") << clear + "\nbye" << 1;
    QTest::newRow("signature block only") << sig << 0;
    QTest::newRow("header only") << QByteArray(GpgConstants::PGP_SIGNED_BEGIN) + "\nhi\n" << 0;
    QTest::newRow("encrypted message") << QByteArray(GpgConstants::PGP_CRYPT_BEGIN) + "\n\nx\n" + GpgConstants::PGP_CRYPT_END
                                       << 0;
    QTest::newRow("empty") << QByteArray() << 0;
}

void TstGpgContext::textIsSigned()
{
    QFETCH(QByteArray, text);
    QFETCH(int, result);
    QCOMPARE(GpgME::GpgContext::textIsSigned(text), result);
}

void TstGpgContext::preventNoDataErr_data()
{
    QTest::addColumn<QByteArray>("in");
    QTest::addColumn<QByteArray>("out");
    const QByteArray crypt(GpgConstants::PGP_CRYPT_BEGIN);
    const QByteArray signedBegin(GpgConstants::PGP_SIGNED_BEGIN);
    QTest::newRow("text before the header") << "> " + crypt + "\nabc" << "> \n" + crypt + "\nabc";
    QTest::newRow("header at the start") << crypt + "\nabc" << crypt + "\nabc";
    QTest::newRow("header starts a line") << "hi\n" + crypt + "\nabc" << "hi\n" + crypt + "\nabc";
    QTest::newRow("signed header after text") << "Quote:" + signedBegin + "\nx" << "Quote:\n" + signedBegin + "\nx";
    QTest::newRow("both headers") << "a" + crypt + " b" + signedBegin << "a\n" + crypt + " b\n" + signedBegin;
    QTest::newRow("only the first occurrence") << "a" + crypt + "b" + crypt << "a\n" + crypt + "b" + crypt;
    QTest::newRow("no header") << QByteArray("plain text") << QByteArray("plain text");
}

void TstGpgContext::preventNoDataErr()
{
    QFETCH(QByteArray, in);
    QFETCH(QByteArray, out);
    GpgME::GpgContext::preventNoDataErr(&in);
    QCOMPARE(in, out);
}

void TstGpgContext::noPasswordInDebugOutput()
{
    EngineHome home({"bob_ed25519_sec.asc"});
    QVERIFY(home.imported);
    QStringList ids{Keys::BobId};
    QByteArray cipher, out, signedText, secret;
    QVERIFY(home.ctx->encrypt(&ids, PlainText, &cipher));

    DebugCapture capture;
    {
        DialogAnswerer answerer({"wrong-one", "bob-ed", "bob-ed", "bob-ed"});
        QVERIFY(home.ctx->decrypt(cipher, &out));
        QVERIFY(home.ctx->sign(&ids, PlainText, &signedText));
        home.ctx->exportSecretKey(Keys::BobId, &secret);
        QCOMPARE(answerer.prompts.size(), 4);
    }
    QVERIFY(secret.startsWith("-----BEGIN PGP PRIVATE KEY BLOCK-----"));
    QVERIFY(!capture.lines().isEmpty()); // the refused password leaves a debug line
    QVERIFY(!capture.all().contains(QStringLiteral("bob-ed")));
    QVERIFY(!capture.all().contains(QStringLiteral("wrong-one")));
}

int main(int argc, char **argv)
{
    // The context writes its debug line when the program's arguments hold "-d".
    std::vector<char *> args(argv, argv + argc);
    static char debugFlag[] = "-d";
    args.push_back(debugFlag);
    int appArgc = static_cast<int>(args.size());
    QApplication app(appArgc, args.data());
    TstGpgContext tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_gpgcontext.moc"
