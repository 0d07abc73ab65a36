/*
 * Gives the tests a home directory of their own and ways to answer dialogs that block. TestAppDir
 * points the program, its settings and gpg at one temporary directory. The answering functions
 * poll for the active modal widget with a timer, which fires inside the dialog's own event loop,
 * so they have to be armed before the call that opens the dialog. The classes at the end change
 * limits or rights of the whole process and restore them in their destructors.
 */
#include "testsupport.h"

#include "core/appdir.h"
#include "core/gpghome.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QSettings>
#include <QTimer>

// Changes state of the whole process: environment, application names and settings path. It
// therefore has to be built before any window or Settings object that should use the directory.
TestAppDir::TestAppDir()
{
    if (!m_dir.isValid())
        return;
    QDir(m_dir.path()).mkpath(QStringLiteral("bin"));
    QFile::link(QStringLiteral(ZORVANE_GPG), file(QStringLiteral("bin/gpg")));
    GpgHome::prepare(keydb());
    AppDir::setPath(m_dir.path());
    // Keeps gpg from being pointed at an agent that belongs to the user's session.
    qunsetenv("GPG_AGENT_INFO");
    qputenv("GNUPGHOME", QFile::encodeName(keydb()));
    // QSettings uses the organization as folder and the application as file name, so the settings
    // land in conf/zorvane.ini below the directory.
    QCoreApplication::setOrganizationName(QStringLiteral("conf"));
    QCoreApplication::setApplicationName(QStringLiteral("zorvane"));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
    QSettings::setDefaultFormat(QSettings::IniFormat);
}

// The agent is ended here, in the body, because m_dir is destroyed only afterwards and its keydb
// is still needed.
TestAppDir::~TestAppDir()
{
    if (m_dir.isValid())
        GpgHome::endAgent(keydb());
}

bool TestAppDir::isValid() const { return m_dir.isValid(); }
QString TestAppDir::path() const { return m_dir.path(); }
QString TestAppDir::keydb() const { return file(QStringLiteral("keydb")); }
QString TestAppDir::file(const QString &relative) const { return m_dir.path() + QLatin1Char('/') + relative; }

QByteArray TestAppDir::gpg(const QStringList &args, const QByteArray &input, int *exitCode,
                           QByteArray *errorOutput) const
{
    QProcess proc;
    // The fixed options stand before the caller's, so a command such as --import can be followed
    // by its own arguments.
    QStringList all{QStringLiteral("--batch"), QStringLiteral("--homedir"), keydb()};
    all += args;
    proc.start(QStringLiteral(ZORVANE_GPG), all);
    proc.waitForStarted();
    if (!input.isEmpty())
        proc.write(input);
    // Signals the end of input; without it a gpg that reads standard input would wait until the
    // time limit.
    proc.closeWriteChannel();
    proc.waitForFinished(120000);
    // A crash is reported as -1, so it cannot be taken for an exit code of gpg.
    if (exitCode)
        *exitCode = proc.exitStatus() == QProcess::NormalExit ? proc.exitCode() : -1;
    if (errorOutput)
        *errorOutput = proc.readAllStandardError();
    return proc.readAllStandardOutput();
}

bool TestAppDir::importFixture(const QString &name) const
{
    int code = -1;
    gpg({QStringLiteral("--import"), TestSupport::fixturePath(name)}, QByteArray(), &code);
    return code == 0;
}

namespace TestSupport {

QStringList keyringFingerprints(const TestAppDir &app)
{
    QStringList fprs;
    const QByteArray listing = app.gpg({QStringLiteral("--with-colons"), QStringLiteral("--list-keys")});
    for (const QByteArray &line : listing.split('\n')) {
        // Fields are counted from 0, so index 9 is the tenth: "fpr:::::::::ABCD:" gives ABCD.
        if (line.startsWith("fpr:"))
            fprs << QString::fromLatin1(line.split(':').value(9));
    }
    return fprs;
}


namespace {

bool isPasswordQuestion(QWidget *w)
{
    return qobject_cast<QInputDialog *>(w) && w->objectName() == QLatin1String("passwordDialog");
}

// The caller has to make sure that w is a QInputDialog. A null password cancels the question,
// while an empty one that is not null is entered and accepted.
void answerQuestion(QWidget *w, const QString &password, SeenPrompt *seen)
{
    auto *dialog = qobject_cast<QInputDialog *>(w);
    if (seen) {
        seen->seen = true;
        seen->title = dialog->windowTitle();
        seen->text = dialog->labelText();
    }
    if (password.isNull()) {
        dialog->reject();
        return;
    }
    // A dialog with its own passwordEdit field gets the text there; otherwise the input dialog's
    // standard field is used.
    if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("passwordEdit")))
        edit->setText(password);
    else
        dialog->setTextValue(password);
    dialog->accept();
}

void recordBox(QMessageBox *box, SeenBox *seen)
{
    seen->seen = true;
    seen->title = box->windowTitle();
    seen->text = box->text();
    seen->icon = box->icon();
    seen->format = box->textFormat();
}

} // namespace

QString fixturePath(const QString &name)
{
    return QStringLiteral(ZORVANE_TEST_FIXTURES "/") + name;
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size();
}

// A file that cannot be opened and an empty file both give an empty array.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray readFixture(const QString &name)
{
    QFile f(fixturePath(name));
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// Returns at once. The handler is tried every 20 ms on the visible modal widget until it returns
// true or the time is used up; returning false means "not mine, keep waiting".
void onNextModal(std::function<bool(QWidget *)> handler, int timeoutMs)
{
    auto *timer = new QTimer(qApp);
    auto remaining = std::make_shared<int>(timeoutMs);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, handler, remaining] {
        *remaining -= 20;
        // Time is counted in ticks: 100 ms allow five, and the handler still gets its try on the
        // last one. Running out of time ends the wait silently, so callers need a flag to notice
        // it.
        QWidget *w = QApplication::activeModalWidget();
        if ((w && w->isVisible() && handler(w)) || *remaining <= 0) {
            timer->stop();
            // The timer's own slot is running, so deleting it directly would destroy this lambda
            // during its execution.
            timer->deleteLater();
        }
    });
    timer->start();
}

bool typeIntoFileDialog(QFileDialog *dialog, const QString &path)
{
    // A null path stands for cancelling and counts as answered.
    if (path.isNull()) {
        dialog->reject();
        return true;
    }
    auto *nameEdit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (!nameEdit)
        return false;
    nameEdit->setText(path);
    // accept() is protected in QFileDialog but public in QDialog; being virtual, the call still
    // reaches the file dialog's version.
    static_cast<QDialog *>(dialog)->accept();
    return true;
}

void answerFileDialog(const QString &path)
{
    onNextModal([path](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        return dialog && typeIntoFileDialog(dialog, path);
    });
}

void answerMessageBox(QMessageBox::StandardButton button, SeenBox *seen, int timeoutMs)
{
    onNextModal([button, seen](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (!box)
            return false;
        if (seen)
            recordBox(box, seen);
        // A box without the wanted button is rejected, so that the test does not hang on it.
        QAbstractButton *b = box->button(button);
        if (b)
            b->click();
        else
            box->reject();
        return true;
    }, timeoutMs);
}


void answerPassword(const QString &password, SeenPrompt *seen, int timeoutMs)
{
    onNextModal([password, seen](QWidget *w) {
        if (!isPasswordQuestion(w))
            return false;
        answerQuestion(w, password, seen);
        return true;
    }, timeoutMs);
}

// Unlike the functions above it stays active as long as it lives and answers any number of
// dialogs. Passwords are used up in order; once none is left, further questions are cancelled but
// still recorded.
DialogAnswerer::DialogAnswerer(const QStringList &passwords)
    : m_passwords(passwords)
    , m_timer(new QTimer)
{
    m_timer->setInterval(10);
    QObject::connect(m_timer, &QTimer::timeout, [this] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || !w->isVisible())
            return;
        if (isPasswordQuestion(w)) {
            SeenPrompt seen;
            const QString answer = m_passwords.isEmpty() ? QString() : m_passwords.takeFirst();
            answerQuestion(w, answer, &seen);
            prompts.append(seen);
        } else if (auto *box = qobject_cast<QMessageBox *>(w)) {
            SeenBox seen;
            recordBox(box, &seen);
            boxes.append(seen);
            if (QAbstractButton *ok = box->button(QMessageBox::Ok))
                ok->click();
            else
                box->reject();
        }
    });
    m_timer->start();
}

// The timer's lambda uses this object, so the timer must not outlive it.
DialogAnswerer::~DialogAnswerer()
{
    delete m_timer;
}

} // namespace TestSupport

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TestSupport {

namespace {
// The user the tests borrow when they run as root ("nobody" on Debian).
constexpr uid_t OrdinaryUid = 65534;
constexpr gid_t OrdinaryGid = 65534;
} // namespace

FileSizeLimit::FileSizeLimit(qint64 bytes)
{
    // Writing past the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
    // the write fail with an error that the tested code can handle.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0) {
        m_oldSoft = limit.rlim_cur;
        // Only the soft limit is lowered. The hard limit stays, so the destructor may raise the
        // soft one again without special rights.
        limit.rlim_cur = static_cast<rlim_t>(bytes);
        m_set = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
}

FileSizeLimit::~FileSizeLimit()
{
    rlimit limit{};
    if (m_set && getrlimit(RLIMIT_FSIZE, &limit) == 0) {
        limit.rlim_cur = static_cast<rlim_t>(m_oldSoft);
        // Aborts on failure, since every later test would otherwise run under the small limit.
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            qFatal("could not lift the file size limit");
    }
}

QString makeReadOnlyFolderWithWritableFile(const QString &base, const QString &fileName,
                                           const QByteArray &content)
{
    const QString folder = base + QStringLiteral("/readonly");
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + fileName;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return QString();
    file.close();
    const QByteArray nativeBase = QFile::encodeName(base);
    const QByteArray nativeFolder = QFile::encodeName(folder);
    const QByteArray nativeFile = QFile::encodeName(path);
    // The base has to be open to other users, or the ordinary user could not reach the file
    // inside.
    chmod(nativeBase.constData(), 0755);
    chmod(nativeFile.constData(), 0644);
    // With mode 0644 only the owner may write, so under root the file is handed to the user that
    // WithoutRootRights switches to.
    if (geteuid() == 0 && chown(nativeFile.constData(), OrdinaryUid, OrdinaryGid) != 0)
        return QString();
    // Comes last, because creating the file needs a writable folder.
    chmod(nativeFolder.constData(), 0555);
    return path;
}

// The group is changed first, since after giving up the user id the process may no longer change
// it.
WithoutRootRights::WithoutRootRights()
{
    // The saved user id stays root, so the destructor can take the rights back.
    if (geteuid() == 0)
        m_dropped = setegid(OrdinaryGid) == 0 && seteuid(OrdinaryUid) == 0;
}

WithoutRootRights::~WithoutRootRights()
{
    if (m_dropped) {
        // Goes the opposite way: root's user id first, which then permits restoring the group.
        if (seteuid(0) != 0 || setegid(0) != 0)
            qFatal("could not take back root's rights");
    }
}

} // namespace TestSupport
