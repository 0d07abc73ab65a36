#include "enginetestutil.h"
#include "testsupport.h"

#include "gpg/fileoperation.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using GpgME::FileOperation;

class TestFileOperation : public QObject
{
    Q_OBJECT

private slots:
    void compressedFormats_data();
    void compressedFormats();
    void compression_data();
    void compression();
    void cancelBeforeStart();
    void engineOutcomes_data();
    void engineOutcomes();
};

void TestFileOperation::compressedFormats_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<bool>("compressed");
    const auto hex = [](const char *h) { return QByteArray::fromHex(h); };
    QTest::newRow("jpeg") << hex("ffd8ffe000104a464946") << true;
    QTest::newRow("png") << hex("89504e470d0a1a0a0000000d49484452") << true;
    QTest::newRow("gif") << QByteArray("GIF89a\x01\x00") << true;
    QTest::newRow("webp") << QByteArray("RIFF\x10\x00\x00\x00WEBPVP8 ", 16) << true;
    QTest::newRow("wav is RIFF too, but raw") << QByteArray("RIFF\x10\x00\x00\x00WAVEfmt ", 16) << false;
    QTest::newRow("zip, docx, odt, jar, apk") << hex("504b0304140006000800") << true;
    QTest::newRow("empty zip") << hex("504b0506000000000000") << true;
    QTest::newRow("gzip") << hex("1f8b0800000000000003") << true;
    QTest::newRow("bzip2") << QByteArray("BZh91AY&SY") << true;
    QTest::newRow("BZh without block size") << QByteArray("BZhello") << false;
    QTest::newRow("xz") << hex("fd377a585a000004e6d6") << true;
    QTest::newRow("zstd") << hex("28b52ffd2400") << true;
    QTest::newRow("7z") << hex("377abcaf271c0004") << true;
    QTest::newRow("rar") << QByteArray("Rar!\x1a\x07\x01\x00", 8) << true;
    QTest::newRow("mp3 with tag") << QByteArray("ID3\x04\x00\x00", 6) << true;
    QTest::newRow("mp3 frame") << hex("fffb9064") << true;
    QTest::newRow("mp4") << hex("0000002066747970") + "isom" << true;
    QTest::newRow("mov") << hex("000000146674797071742020") << true;
    QTest::newRow("mkv, webm") << hex("1a45dfa3a34286810142") << true;
    QTest::newRow("ogg") << QByteArray("OggS\x00\x02", 6) << true;
    QTest::newRow("plain text") << QByteArray("Dear Alice,\nthe plan") << false;
    QTest::newRow("utf-16 text") << hex("fffe440065006100") << false;
    QTest::newRow("pdf") << QByteArray("%PDF-1.7\n") << false;
    QTest::newRow("elf") << hex("7f454c46020101000000") << false;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("too short for its magic") << hex("ffd8") << false;
}

void TestFileOperation::compressedFormats()
{
    QFETCH(QByteArray, head);
    QFETCH(bool, compressed);
    QCOMPARE(FileOperation::isCompressed(head), compressed);
}

void TestFileOperation::compression_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("armor");
    QTest::addColumn<bool>("compressedPacket");
    QTest::newRow("jpeg") << "jpeg" << true << false;
    QTest::newRow("gzip, binary output") << "gzip" << false << false;
    QTest::newRow("text") << "text" << true << true;
    QTest::newRow("text, binary output") << "text" << false << true;
}

void TestFileOperation::compression()
{
    QFETCH(QString, kind);
    QFETCH(bool, armor);
    QFETCH(bool, compressedPacket);
    EngineHome home({QStringLiteral("dave_nopass_sec.asc")});
    QVERIFY(home.imported);
    QTemporaryDir files;
    const QString input = files.filePath(QStringLiteral("input"));
    const QString output = files.filePath(QStringLiteral("output"));
    QByteArray text;
    for (int i = 0; i < 2000; ++i)
        text += "A line of a letter that repeats, and compresses well. " + QByteArray::number(i % 7) + '\n';
    if (kind == QLatin1String("jpeg")) {
        QImage noise(96, 96, QImage::Format_RGB32);
        for (int y = 0; y < noise.height(); ++y)
            for (int x = 0; x < noise.width(); ++x)
                noise.setPixel(x, y, QRandomGenerator::global()->generate());
        QVERIFY(noise.save(input, "JPG"));
    } else if (kind == QLatin1String("gzip")) {
        const QString gzip = QStandardPaths::findExecutable(QStringLiteral("gzip"));
        if (gzip.isEmpty())
            QSKIP("no gzip program");
        QProcess proc;
        proc.setStandardOutputFile(input);
        proc.start(gzip, {QStringLiteral("-c")});
        proc.write(text);
        proc.closeWriteChannel();
        QVERIFY(proc.waitForFinished());
    } else {
        QFile f(input);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    FileOperation op(home.ctx.get());
    QVERIFY(op.openInput(input));
    op.setEncrypt({Keys::DaveId}, armor);
    QVERIFY(op.openOutput(output));
    QVERIFY(op.run());
    QVERIFY(op.commit());
    QCOMPARE(op.storesUncompressed(), !compressedPacket);

    QFile out(output);
    QVERIFY(out.open(QIODevice::ReadOnly));
    QCOMPARE(out.read(27) == "-----BEGIN PGP MESSAGE-----", armor);
    int code = -1;
    const QByteArray packets = home.dir.gpg({QStringLiteral("--list-packets"), output}, QByteArray(), &code);
    QCOMPARE(code, 0);
    QVERIFY2(packets.contains(":literal data packet:"), packets.constData());
    QCOMPARE(packets.contains(":compressed packet:"), compressedPacket);
    QFile in(input);
    QVERIFY(in.open(QIODevice::ReadOnly));
    QCOMPARE(home.dir.gpg({QStringLiteral("--decrypt"), output}), in.readAll());
}

void TestFileOperation::cancelBeforeStart()
{
    // A cancel that arrives before GnuPG reads anything still leaves nothing behind.
    EngineHome home({QStringLiteral("dave_nopass_sec.asc")});
    QTemporaryDir files;
    const QString input = files.filePath(QStringLiteral("input"));
    QFile f(input);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    FileOperation op(home.ctx.get());
    QVERIFY(op.openInput(input));
    op.setEncrypt({Keys::DaveId}, true);
    QVERIFY(op.openOutput(files.filePath(QStringLiteral("output"))));
    op.cancel();
    QVERIFY(!op.run());
    QCOMPARE(op.outcome(), FileOperation::Cancelled);
    QCOMPARE(QDir(files.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("input")});
}

void TestFileOperation::engineOutcomes_data()
{
    // GnuPG's status lines (and its exit code) read as GPGME reads them.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("decryptText"); // the start of decryptErrorText()
    QTest::newRow("revoked recipient") << "revoked" << int(FileOperation::EngineFailed) << int(GPG_ERR_UNUSABLE_PUBKEY)
                                       << QString();
    QTest::newRow("expired and usable recipients") << "expired and usable" << int(FileOperation::EngineFailed)
                                                   << int(GPG_ERR_UNUSABLE_PUBKEY) << QString();
    QTest::newRow("recipient not in the keyring") << "unknown" << int(FileOperation::EngineFailed)
                                                  << int(GPG_ERR_NO_PUBKEY) << QString();
    QTest::newRow("message cut short") << "cut short" << int(FileOperation::EngineFailed) << int(GPG_ERR_DECRYPT_FAILED)
                                       << "The message is damaged or was changed after it was encrypted.";
    QTest::newRow("message for someone else") << "no secret key" << int(FileOperation::EngineFailed)
                                              << int(GPG_ERR_NO_SECKEY) << "No secret key<br>No secret key<br>";
    // gpg ends with exit code 2 when it cannot check a signature; the decryption succeeded.
    QTest::newRow("signed by an unknown key") << "unknown signer" << int(FileOperation::Done) << 0 << QString();
}

void TestFileOperation::engineOutcomes()
{
    QFETCH(QString, kind);
    QFETCH(int, outcome);
    QFETCH(int, code);
    QFETCH(QString, decryptText);
    EngineHome home({QStringLiteral("dave_nopass_sec.asc"), QStringLiteral("erin_expired_pub.asc"),
                     QStringLiteral("editor_rita_revoked_pub.asc"), QStringLiteral("frank_notrust_pub.asc"),
                     QStringLiteral("alice_rsa2048_sec.asc")});
    QVERIFY(home.imported);
    QTemporaryDir files;
    const QString plain = files.filePath(QStringLiteral("plain.bin"));
    const QString message = files.filePath(QStringLiteral("message.gpg"));
    const QString output = files.filePath(QStringLiteral("output"));
    QByteArray content(256 * 1024, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(content.data()), content.size() / 4);
    {
        QFile f(plain);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    const QStringList toGpg{QStringLiteral("--trust-model"), QStringLiteral("always"), QStringLiteral("-o"), message};
    int exitCode = -1;

    FileOperation op(home.ctx.get());
    if (kind == QLatin1String("revoked")) {
        op.setEncrypt({QStringLiteral("8CB679399DF7EA4E")}, false);
    } else if (kind == QLatin1String("expired and usable")) {
        op.setEncrypt({Keys::DaveId, Keys::ErinId}, true);
    } else if (kind == QLatin1String("unknown")) {
        op.setEncrypt({QStringLiteral("0123456789ABCDEF")}, true);
    } else {
        QStringList args = toGpg;
        if (kind == QLatin1String("no secret key"))
            args << QStringLiteral("-r") << Keys::FrankId << QStringLiteral("--encrypt") << plain;
        else
            args << QStringLiteral("-r") << Keys::DaveId << QStringLiteral("--encrypt") << plain;
        if (kind == QLatin1String("unknown signer")) {
            args.insert(args.size() - 1, QStringLiteral("--sign"));
            args.prepend(Keys::AliceId);
            args.prepend(QStringLiteral("-u"));
            QByteArray errors;
            gpgWithPassword(home.dir, QStringLiteral("alice-rsa"), args, QByteArray(), &exitCode, &errors);
            QVERIFY2(exitCode == 0, errors.constData());
            home.dir.gpg({QStringLiteral("--yes"), QStringLiteral("--pinentry-mode"), QStringLiteral("loopback"),
                          QStringLiteral("--delete-secret-and-public-key"), Keys::AliceFpr},
                         QByteArray(), &exitCode);
            QCOMPARE(exitCode, 0);
        } else {
            home.dir.gpg(args, QByteArray(), &exitCode);
            QCOMPARE(exitCode, 0);
        }
        if (kind == QLatin1String("cut short")) {
            QFile f(message);
            QVERIFY(f.resize(f.size() / 2));
        }
        op.setDecrypt();
    }
    QVERIFY(op.openInput(QFileInfo::exists(message) ? message : plain));
    QVERIFY(op.openOutput(output));
    QCOMPARE(op.run(), outcome == FileOperation::Done);
    QCOMPARE(int(op.outcome()), outcome);
    QCOMPARE(int(gpgme_err_code(op.error())), code);
    QVERIFY2(op.decryptErrorText().startsWith(decryptText), qPrintable(op.decryptErrorText()));
    if (outcome == FileOperation::Done) {
        QVERIFY(op.commit());
        QFile f(output);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), content);
    } else {
        // Nothing left but what was there.
        QVERIFY(!QFileInfo::exists(output));
        QCOMPARE(QDir(files.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("output")),
                 QStringList());
    }
}

QTEST_MAIN(TestFileOperation)
#include "tst_fileoperation.moc"
