/*
 * Checks that a save either puts the complete new content in place or fails with a reason and
 * leaves the old file as it was. Each row of writeFile() prepares a target, applies a file size
 * limit or drops root rights for the duration of the save, and then compares the result, the
 * content and the folder listing. The other two tests cover writes streamed through the device,
 * whose failure has to surface at the commit, and the permissions of a file meant for its owner
 * alone. Limits and dropped rights end with their scope, before the checks read anything back.
 */
#include "testsupport.h"

#include "core/safesave.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace TestSupport;

class TestSafeSave : public QObject
{
    Q_OBJECT
private slots:
    void writeFile_data();
    void writeFile();
    void streamedWritesAreChecked();
    void ownerOnly();
};

namespace {

// The marker keeps an unreadable file apart from an empty one, which is a valid result in the
// "empty content" row.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Read and write for the owner, nothing for group and others.
bool ownerOnlyMode(const QString &path)
{
    const QFileDevice::Permissions p = QFile::permissions(path);
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // Both owner rights are asked for as well, since a file with no permissions at all would pass
    // the first condition.
    return (p & others) == 0 && (p & QFileDevice::ReadOwner) && (p & QFileDevice::WriteOwner);
}

} // namespace

void TestSafeSave::writeFile_data()
{
    QTest::addColumn<QString>("where");     // "plain", "missing folder", "read-only folder"
    QTest::addColumn<qint64>("sizeLimit");  // 0: none
    QTest::addColumn<int>("dataSize");
    QTest::addColumn<bool>("oldFile");
    QTest::addColumn<bool>("written");

    QTest::newRow("new file") << "plain" << qint64(0) << 5000 << false << true;
    QTest::newRow("over an old file") << "plain" << qint64(0) << 5000 << true << true;
    QTest::newRow("empty content") << "plain" << qint64(0) << 0 << true << true;
    // A small write stays in the buffer until the commit, where Qt 6.4 loses its error.
    QTest::newRow("full disk, small file") << "plain" << qint64(100) << 400 << true << false;
    // One MiB against a limit of 64 KiB is too much to wait in a buffer, so the error comes up
    // during writing.
    QTest::newRow("full disk, big file") << "plain" << qint64(64 * 1024) << 1024 * 1024 << true << false;
    QTest::newRow("full disk, no old file") << "plain" << qint64(100) << 400 << false << false;
    QTest::newRow("missing folder") << "missing folder" << qint64(0) << 100 << false << false;
    // No temporary file can be created in such a folder, yet the save has to succeed because the
    // file itself is writable.
    QTest::newRow("read-only folder, writable file") << "read-only folder" << qint64(0) << 5000 << true << true;
}

void TestSafeSave::writeFile()
{
    QFETCH(QString, where);
    QFETCH(qint64, sizeLimit);
    QFETCH(int, dataSize);
    QFETCH(bool, oldFile);
    QFETCH(bool, written);

    QTemporaryDir dir;
    const QByteArray oldContent("the old content, which must survive a failed save\n");
    QByteArray data(dataSize, 'x');
    // A repeating alphabet, so byte 26 is "a" again. Unlike a single repeated letter it also shows
    // bytes that are missing or out of place. With size 0 the array stays empty.
    for (int i = 0; i < dataSize; ++i)
        data[i] = char('a' + i % 26);

    QString path = dir.filePath(QStringLiteral("target.txt"));
    if (where == QLatin1String("missing folder"))
        path = dir.filePath(QStringLiteral("no/such/folder/target.txt"));
    else if (where == QLatin1String("read-only folder"))
        path = makeReadOnlyFolderWithWritableFile(dir.path(), QStringLiteral("shared.txt"), oldContent);
    // An empty path means that the read-only folder could not be prepared.
    QVERIFY(!path.isEmpty());
    // The read-only case already has its file from the helper. Leaving this block closes the file,
    // which flushes the old content before the save starts.
    if (oldFile && where == QLatin1String("plain")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(oldContent);
    }
    const QStringList before = QFileInfo(path).dir().entryList(QDir::Files);

    QString error;
    bool ok = false;
    {
        // The inner block limits the handicap to the save itself, so the checks and the removal of
        // the directory run under normal conditions.
        std::unique_ptr<FileSizeLimit> limit;
        if (sizeLimit)
            limit = std::make_unique<FileSizeLimit>(sizeLimit);
        std::unique_ptr<WithoutRootRights> ordinaryUser;
        // Root may write to a folder whatever its permission bits say, so the case means something
        // only without those rights.
        if (where == QLatin1String("read-only folder"))
            ordinaryUser = std::make_unique<WithoutRootRights>();
        ok = SafeSave::writeFile(path, data, &error);
    }
    QVERIFY2(ok == written, qPrintable(error));
    if (written) {
        QVERIFY(error.isEmpty());
        QCOMPARE(readAll(path), data);
    } else {
        QVERIFY2(!error.isEmpty(), "a failure says why");
        if (oldFile)
            QCOMPARE(readAll(path), oldContent);
        else
            QVERIFY(!QFile::exists(path));
    }
    // Nothing left beside the target: no half-written temporary file.
    if (QFileInfo(path).dir().exists()) {
        // A success may add only the target, and only if it was not there before; a failure has to
        // leave the listing unchanged.
        QStringList expected = before;
        if (!expected.contains(QFileInfo(path).fileName()) && written)
            expected << QFileInfo(path).fileName();
        QCOMPARE(QFileInfo(path).dir().entryList(QDir::Files), expected);
    }
}

void TestSafeSave::streamedWritesAreChecked()
{
    // A writer that streams through device() and ignores a failed write still learns of it.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stream.bin"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();

    SafeSave file(path);
    QVERIFY(file.open());
    {
        FileSizeLimit limit(1000);
        // 100 writes of 100 bytes make 10,000 against a limit of 1,000. Their results are ignored
        // on purpose, so commit() is the only place left to report the failure.
        for (int i = 0; i < 100; ++i)
            file.device()->write(QByteArray(100, 'y'));
        QVERIFY(!file.commit());
    }
    QVERIFY(!file.errorString().isEmpty());
    QCOMPARE(readAll(path), QByteArray("old"));
}

void TestSafeSave::ownerOnly()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("secret.asc"));
    // The null pointer shows that a caller may do without the error text.
    QVERIFY(SafeSave::writeFile(path, "secret", nullptr, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QVERIFY(ownerOnlyMode(path));
    // Also over a file that others could read.
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
    QVERIFY(SafeSave::writeFile(path, "secret2", nullptr, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QVERIFY(ownerOnlyMode(path));
}

QTEST_GUILESS_MAIN(TestSafeSave)
#include "tst_safesave.moc"
