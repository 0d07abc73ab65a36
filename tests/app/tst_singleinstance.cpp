// One running copy per application folder, and a folder the user cannot write.
#include "testsupport.h"

#include "app/singleinstance.h"
#include "app/startup.h"
#include "core/appdir.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMutex>
#include <QThread>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>


namespace {

// Relative, sorted names, so two calls can be compared whatever order the file system returns.
// Hidden entries count, but sockets and pipes don't, as the filter lacks QDir::System. Contents
// are not compared.
QStringList entriesBelow(const QString &dir)
{
    QStringList found;
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(dir).relativeFilePath(it.next());
    found.sort();
    return found;
}

// Runs CHECK in a child process that may not write DIR but may write OPEN (as root: as the
// user "nobody"), and returns what it printed.
QString inUnprivilegedChild(const QString &dir, const QString &open, const std::function<QString()> &check)
{
    int pipeFds[2];
    // Failures come back as ordinary text, so the caller's check of the message fails and shows
    // the reason.
    if (pipe(pipeFds) != 0)
        return QStringLiteral("pipe failed");
    const pid_t pid = fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        // Both modes are changed while the child still has the parent's rights; after the switch
        // below it would no longer own the folders. A QTemporaryDir is open to its owner alone, so
        // without 0777 the other user could not even enter it.
        if (!open.isEmpty())
            ::chmod(QFile::encodeName(open).constData(), 0777);
        ::chmod(QFile::encodeName(dir).constData(), 0555);
        // Root is not held back by mode bits, hence the change of user. The group goes first,
        // because after setuid() the process has lost the right to change it. Any other user is
        // already bound by 0555.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(2);
        const QByteArray out = check().toUtf8();
        if (::write(pipeFds[1], out.constData(), size_t(out.size())) < 0)
            _exit(3);
        // _exit() keeps the child from returning into the test, where it would run the remaining
        // checks a second time and its copy of the QTemporaryDir would try to delete the parent's
        // folder.
        _exit(0);
    }
    ::close(pipeFds[1]);
    // The parent has just closed its own write end; otherwise read() would never report the end of
    // the data. Reading comes before waitpid() so that a child with more output than the pipe
    // holds can finish.
    QByteArray out;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(pipeFds[0], buf, sizeof buf)) > 0)
        out.append(buf, qsizetype(n));
    ::close(pipeFds[0]);
    int status = 0;
    // The modes are put back only once the child has ended, and they must be put back so that the
    // temporary folder can be removed.
    waitpid(pid, &status, 0);
    ::chmod(QFile::encodeName(dir).constData(), 0700);
    if (!open.isEmpty())
        ::chmod(QFile::encodeName(open).constData(), 0700);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QStringLiteral("child failed");
    return QString::fromUtf8(out);
}

} // namespace

// The first copy is staged in three ways: as an object in the same thread, as an object on a
// second thread, and as a forked process that gets killed. The folder tests then ask Startup
// whether a start is possible at all.
class SingleInstanceTest : public QObject
{
    Q_OBJECT

private slots:
    void secondStartIsRefused();
    void fileGoesToTheRunningCopy();
    void staleLockIsTakenOver();
    void unwritableFolder_data();
    void unwritableFolder();
    void unwritableFolderIsExplained();
};

void SingleInstanceTest::secondStartIsRefused()
{
    TestAppDir app;
    QVERIFY(app.isValid());
    const QStringList before = entriesBelow(app.path());

    SingleInstance first(app.path());
    QVERIFY(first.acquire());
    const QStringList withLock = entriesBelow(app.path());

    SingleInstance second(app.path());
    TestSupport::SeenBox box;
    // The answer is arranged beforehand, since the box appears inside claimInstance() and would
    // otherwise wait for a user.
    TestSupport::answerMessageBox(QMessageBox::Ok, &box);
    QVERIFY(!Startup::claimInstance(second, QStringList{QStringLiteral("zorvane")}));
    QVERIFY(box.seen);
    QCOMPARE(box.text, QStringLiteral("zorvane is already running from this folder."));
    // Nothing of the first copy's folder changed: no settings file, keydb as it was.
    QCOMPARE(entriesBelow(app.path()), withLock);
    QVERIFY(!QFile::exists(app.file(QStringLiteral("conf/zorvane.ini"))));
    QVERIFY(withLock.contains(QStringLiteral("zorvane.lock")));
    // Taking the lock adds exactly one entry, the lock file.
    QCOMPARE(withLock.size(), before.size() + 1);
}

void SingleInstanceTest::fileGoesToTheRunningCopy()
{
    TestAppDir app;
    QVERIFY(app.isValid());
    // The running copy serves its socket from a loop of its own, as another process would.
    QThread running;
    running.start();
    // Has no parent, because an object with a parent cannot be moved to another thread.
    auto *first = new SingleInstance(app.path());
    first->moveToThread(&running);
    bool acquired = false;
    // Runs acquire() on the second thread, so what it creates there belongs to that thread's loop.
    // The blocking call returns only after "acquired" is set; made from that same thread it would
    // deadlock.
    QMetaObject::invokeMethod(first, [&] { acquired = first->acquire(); }, Qt::BlockingQueuedConnection);
    QVERIFY(acquired);
    QStringList requested;
    QMutex mutex;
    // With "first" as context the lambda runs on the second thread, while the list belongs to the
    // test's thread; hence the mutex.
    connect(first, &SingleInstance::fileRequested, first, [&](const QString &path) {
        QMutexLocker locker(&mutex);
        requested << path;
    });

    // Spaces and a letter outside ASCII show whether the path survives the transfer unchanged.
    const QString file = app.file(QStringLiteral("letter with spaces ü.txt"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("hello\n");
    f.close();

    SingleInstance second(app.path());
    TestSupport::SeenBox box;
    TestSupport::answerMessageBox(QMessageBox::Ok, &box);
    const bool claimed = Startup::claimInstance(second, QStringList{QStringLiteral("zorvane"), file});
    // The object is deleted on the thread it lives in, while that loop still runs. After wait()
    // nothing else can touch "requested", so it is read below without the mutex.
    QMetaObject::invokeMethod(first, [first] { delete first; }, Qt::BlockingQueuedConnection);
    running.quit();
    running.wait();

    QVERIFY(!claimed);
    QVERIFY(box.seen);
    QCOMPARE(box.text, QStringLiteral("zorvane is already running from this folder.\n%1 has been opened in its window.")
                           .arg(QDir::toNativeSeparators(file)));
    QCOMPARE(requested, QStringList{file});
}

void SingleInstanceTest::staleLockIsTakenOver()
{
    TestAppDir app;
    QVERIFY(app.isValid());
    // A copy that takes the lock and is then killed leaves its lock file behind.
    int ready[2];
    // The pipe tells the parent when the child has tried for the lock, so no delay has to be
    // guessed.
    QVERIFY(pipe(ready) == 0);
    const pid_t pid = fork();
    if (pid == 0) {
        ::close(ready[0]);
        // Created after the fork, so the lock is taken by the child's process and not by the
        // parent's.
        SingleInstance running(app.path());
        const char ok = running.acquire() ? '1' : '0';
        if (::write(ready[1], &ok, 1) != 1)
            _exit(1);
        // pause() returns after a handled signal, hence the loop. SIGKILL cannot be caught, so no
        // destructor gets to tidy up the lock.
        for (;;)
            pause();
    }
    ::close(ready[1]);
    char ok = 0;
    // If the child dies before writing, read() returns 0 and the comparison fails instead of
    // hanging.
    QCOMPARE(::read(ready[0], &ok, 1), ssize_t(1));
    ::close(ready[0]);
    QCOMPARE(ok, '1');

    SingleInstance whileAlive(app.path());
    // Only stored here and checked after the kill, as a failing check would return and leave the
    // child running.
    const bool takenWhileAlive = whileAlive.acquire();
    ::kill(pid, SIGKILL);
    // Until it is reaped, a killed child keeps its process id, and a check by id would still find
    // it.
    waitpid(pid, nullptr, 0);
    QVERIFY(!takenWhileAlive);
    // Proves that the next acquire() meets a leftover file and not an empty folder.
    QVERIFY(QFile::exists(app.file(QStringLiteral("zorvane.lock"))));

    SingleInstance after(app.path());
    QVERIFY(after.acquire());
}

void SingleInstanceTest::unwritableFolder_data()
{
    QTest::addColumn<QString>("keydbAs"); // "", "folder", "file", "locked"
    QTest::addColumn<QString>("names");   // the folder the message names, relative
    // An empty "names" stands for the program folder itself, and "-" means that no message is
    // expected.
    QTest::newRow("folder cannot be written") << QStringLiteral("locked-app") << QString();
    QTest::newRow("keydb cannot be written") << QStringLiteral("locked-keydb") << QStringLiteral("keydb");
    QTest::newRow("keydb is a file") << QStringLiteral("file") << QStringLiteral("keydb");
    QTest::newRow("writable, no keydb yet") << QString() << QStringLiteral("-");
    QTest::newRow("writable, with keydb") << QStringLiteral("folder") << QStringLiteral("-");
}

void SingleInstanceTest::unwritableFolder()
{
    QFETCH(QString, keydbAs);
    QFETCH(QString, names);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString keydb = dir.filePath(QStringLiteral("keydb"));
    // "file" puts a plain file where the folder belongs; "folder" and "locked-keydb" create the
    // folder; "locked-app" and the empty value leave it absent.
    if (keydbAs == QLatin1String("file")) {
        QFile f(keydb);
        QVERIFY(f.open(QIODevice::WriteOnly));
    } else if (!keydbAs.isEmpty() && keydbAs != QLatin1String("locked-app")) {
        QVERIFY(QDir().mkdir(keydb));
    }
    const QStringList before = entriesBelow(dir.path());

    QString message;
    if (keydbAs == QLatin1String("locked-app"))
        message = inUnprivilegedChild(dir.path(), QString(), [&] { return Startup::unwritableFolderMessage(dir.path()); });
    else if (keydbAs == QLatin1String("locked-keydb"))
        message = inUnprivilegedChild(keydb, dir.path(), [&] { return Startup::unwritableFolderMessage(dir.path()); });
    else
        message = Startup::unwritableFolderMessage(dir.path());

    if (names == QLatin1String("-")) {
        QCOMPARE(message, QString());
    } else {
        const QString folder = names.isEmpty() ? dir.path() : dir.filePath(names);
        // The line break and the full stop pin down the whole path: with the program folder
        // expected, a message naming its keydb would not match.
        QVERIFY2(message.contains(QLatin1Char('\n') + QDir::toNativeSeparators(folder) + QLatin1Char('.')), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("Copy the whole program folder")), qPrintable(message));
    }
    QCOMPARE(entriesBelow(dir.path()), before); // the check leaves nothing behind
}

void SingleInstanceTest::unwritableFolderIsExplained()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A plain file in the folder's place blocks it for root as well, so no child process is
    // needed.
    QFile blocker(dir.filePath(QStringLiteral("keydb")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString previous = AppDir::path();
    AppDir::setPath(dir.path());

    TestSupport::SeenBox box;
    TestSupport::answerMessageBox(QMessageBox::Ok, &box);
    const bool ok = Startup::ensureWritableAppFolder();
    // The path is shared by the whole process, so it is restored before any check can end the
    // test.
    AppDir::setPath(previous);
    QVERIFY(!ok);
    QVERIFY(box.seen);
    QCOMPARE(box.icon, QMessageBox::Critical);
    QVERIFY(box.text.startsWith(QStringLiteral("zorvane cannot write to its key folder")));
    // The blocking file is still there, and nothing was added beside it.
    QCOMPARE(entriesBelow(dir.path()), QStringList{QStringLiteral("keydb")});
}

QTEST_MAIN(SingleInstanceTest)
#include "tst_singleinstance.moc"
