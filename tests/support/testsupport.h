#pragma once

#include <QByteArray>
#include <QFileDialog>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

// A throwaway application directory: bin/gpg, keydb (0700, with the agent configuration),
// conf/ for the settings file. While it lives, AppDir, GNUPGHOME and the settings path point
// at it. The destructor ends the home's gpg-agent.
class TestAppDir
{
public:
    TestAppDir();
    ~TestAppDir();
    TestAppDir(const TestAppDir &) = delete;
    TestAppDir &operator=(const TestAppDir &) = delete;

    bool isValid() const;
    QString path() const;
    QString keydb() const;
    QString file(const QString &relative) const;

    // Runs gpg --batch --homedir keydb ARGS, feeding INPUT; returns stdout.
    QByteArray gpg(const QStringList &args, const QByteArray &input = QByteArray(),
                   int *exitCode = nullptr, QByteArray *errorOutput = nullptr) const;

    // Imports tests/fixtures/NAME into keydb (with gpg directly, not the program).
    bool importFixture(const QString &name) const;

private:
    QTemporaryDir m_dir;
};

namespace TestSupport {

QString fixturePath(const QString &name);
QByteArray readFixture(const QString &name);

// The fingerprints gpg lists in APP's keydb (primary keys and subkeys), in its order.
QStringList keyringFingerprints(const TestAppDir &app);

// Whole-file helpers for tests that look at or prepare files the program reads and writes.
bool writeFile(const QString &path, const QByteArray &content);
QByteArray readFile(const QString &path);

// Arms a handler for the next modal dialog: it is polled for while the caller goes on (so
// arm it, then trigger the action that opens the dialog). The handler gets the active modal
// widget and returns true when it has dealt with it; otherwise polling continues.
void onNextModal(std::function<bool(QWidget *)> handler, int timeoutMs = 20000);

// Types PATH into a file dialog's name field and accepts it, as a user would (its folder view
// fills in the background and cannot be relied on); a null PATH cancels it. False when the
// dialog has no name field.
bool typeIntoFileDialog(QFileDialog *dialog, const QString &path);
// Answers the next file dialog that way.
void answerFileDialog(const QString &path);

// Accepts the next modal dialog of class DIALOG (a QDialog), counting it in *COUNT and noting
// its parent in *OWNER; either may be null. Arm it, then trigger what opens the dialog.
template <class Dialog>
void acceptNext(int *count, QWidget **owner = nullptr, int timeoutMs = 20000)
{
    onNextModal([count, owner](QWidget *w) {
        auto *dialog = qobject_cast<Dialog *>(w);
        if (!dialog)
            return false;
        if (count)
            ++*count;
        if (owner)
            *owner = dialog->parentWidget();
        dialog->accept();
        return true;
    }, timeoutMs);
}

// Records the next message box's title and text and answers it with BUTTON.
struct SeenBox {
    bool seen = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::TextFormat format = Qt::AutoText;
};
void answerMessageBox(QMessageBox::StandardButton button, SeenBox *seen = nullptr, int timeoutMs = 20000);

// The engine's password question is a QInputDialog named "passwordDialog" whose line edit is
// named "passwordEdit"; its label is the question's rich text ("Wrong password." first after a
// refused password, then "Enter Password for" and the key's user id).
struct SeenPrompt {
    bool seen = false;
    QString title;
    QString text;
};

// Answers the next password question with PASSWORD (typed into the line edit, then OK); a null
// PASSWORD cancels it. Arm it, then trigger the operation.
void answerPassword(const QString &password, SeenPrompt *seen = nullptr, int timeoutMs = 20000);

// Answers every modal dialog that opens while it lives, so an unexpected one cannot hang a test:
// password questions take PASSWORDS in turn (a null entry cancels; when they run out, further
// questions are cancelled), message boxes are answered with OK. Everything seen is recorded.
// Keep one alive at a time (a second one would answer the same dialogs).
class DialogAnswerer
{
public:
    explicit DialogAnswerer(const QStringList &passwords = QStringList());
    ~DialogAnswerer();
    DialogAnswerer(const DialogAnswerer &) = delete;
    DialogAnswerer &operator=(const DialogAnswerer &) = delete;

    QList<SeenPrompt> prompts;
    QList<SeenBox> boxes;

private:
    QStringList m_passwords;
    QTimer *m_timer;
};

} // namespace TestSupport

namespace TestSupport {

// While it lives, no file this process writes may grow beyond BYTES: a full disk, without
// root or a small filesystem. Writes past the limit fail with EFBIG (SIGXFSZ is ignored).
class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    quint64 m_oldSoft = 0; // may be RLIM_INFINITY
    bool m_set = false;
};

// A folder this process may not write into, holding FILENAME with CONTENT, which it may write
// (a shared file in someone else's folder). Root writes into any folder, so when the tests run
// as root the folder is checked while a WithoutRootRights lives.
QString makeReadOnlyFolderWithWritableFile(const QString &base, const QString &fileName,
                                           const QByteArray &content);

// While it lives, the process acts with an ordinary user's rights if it runs as root; otherwise
// it does nothing. Keep it around the one call under test: GnuPG homes are root's.
class WithoutRootRights
{
public:
    WithoutRootRights();
    ~WithoutRootRights();
    WithoutRootRights(const WithoutRootRights &) = delete;
    WithoutRootRights &operator=(const WithoutRootRights &) = delete;

private:
    bool m_dropped = false;
};

} // namespace TestSupport
