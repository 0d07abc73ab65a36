/*
 * Qt Test cases that drive FileEncryptionDialog as a user would and check the outcome on disk, in
 * the message boxes and with the gpg command line. A test builds a temporary GnuPG home and a
 * temporary folder, then hands withDialog() a function that fills in the edits and clicks OK.
 * Dialogs run modally, so the code that answers one has to be registered before the call that
 * opens it. Results seen inside a modal loop are copied to locals and compared once the loop has
 * ended. Reading back through gpg alone shows that the files work outside the dialog too.
 */
#include "enginetestutil.h"
#include "mainwindowhelpers.h"
#include "testsupport.h"

#include "core/gpghome.h"
#include "core/settings.h"
#include "gpg/gpgcontext.h"
#include "ui/files/fileencryptiondialog.h"
#include "ui/keys/keylist.h"
#include "ui/mainwindow.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>

using Dialog = FileEncryptionDialog;

namespace {

constexpr qint64 MiB = 1024 * 1024;

// Replaces the content of an existing file, as WriteOnly truncates. The check macros return from
// this helper only: a failure marks the test failed, but the caller runs on. The same holds for
// the checks inside the lambdas passed to withDialog().
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Writes SIZE bytes in chunks of up to 1 MiB, with fresh random content per chunk. For 3 * MiB +
// 17 the loop writes three full chunks and then 17 bytes; LEFT goes negative and ends it. Random
// data does not compress, so the encrypted file stays about as large as the input, which the size
// limit and progress tests count on.
void writeRandomFile(const QString &path, qint64 size)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QByteArray chunk(MiB, Qt::Uninitialized);
    for (qint64 left = size; left > 0; left -= chunk.size()) {
        // fillRange counts 32-bit words. The chunk length divides evenly by 4, so no byte of the
        // uninitialized buffer is left unset.
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(chunk.data()), chunk.size() / 4);
        QVERIFY(f.write(chunk.constData(), std::min<qint64>(left, chunk.size())) > 0);
    }
}

// Returns an empty array when the file cannot be opened, so here a missing file and an empty one
// look the same. gpgRunsOn() uses this for processes that end while it is looking.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Hidden and system entries are listed as well, so a leftover temporary file with a leading dot
// would show up. Sorting by name lets callers compare with a literal list.
QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// These finders go by object name, so renaming a widget in the dialog breaks them. They return
// null when the dialog has no such widget, which modes() uses to tell whether the armour box
// exists.
QLineEdit *inputEdit(Dialog *d) { return d->findChild<QLineEdit *>(QStringLiteral("inputEdit")); }
QLineEdit *outputEdit(Dialog *d) { return d->findChild<QLineEdit *>(QStringLiteral("outputEdit")); }
QCheckBox *armorCheck(Dialog *d) { return d->findChild<QCheckBox *>(QStringLiteral("armorCheck")); }
KeyList *keyList(Dialog *d) { return d->findChild<KeyList *>(QStringLiteral("fileKeyList")); }
QRadioButton *radio(Dialog *d, const char *name) { return d->findChild<QRadioButton *>(QString::fromLatin1(name)); }
QPushButton *okButton(Dialog *d) { return d->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok); }

void fill(Dialog *d, const QString &input, const QString &output)
{
    inputEdit(d)->setText(input);
    outputEdit(d)->setText(output);
}

// Opens the dialog and runs ACT on it once it shows; returns the dialog's result when it has
// closed (ACT's last step, OK, may close it; otherwise it is cancelled afterwards).
int withDialog(GpgME::GpgContext *ctx, const QStringList &keys, Dialog::DialogAction action,
               const std::function<void(Dialog *)> &act)
{
    // Modal widgets of another type are turned down with false, so ACT runs on a
    // FileEncryptionDialog and nothing else.
    TestSupport::onNextModal([act](QWidget *w) {
        auto *d = qobject_cast<Dialog *>(w);
        if (!d)
            return false;
        // A failed check inside ACT returns to this point, so the dialog is still closed below and
        // the test does not hang.
        act(d);
        // Rejecting a dialog that OK has already closed would overwrite its Accepted result, hence
        // the check for visibility.
        if (d->isVisible())
            d->reject();
        return true;
    });
    // No exec() call follows, because the constructor itself runs the dialog. The handler above
    // therefore has to be registered first, and result() is final as soon as the object exists.
    Dialog dialog(ctx, keys, nullptr, action);
    return dialog.result();
}

using TestSupport::answerFileDialog;

// A GnuPG home for the command line only (the other side of a round trip).
class CommandLineHome
{
public:
    CommandLineHome() { GpgHome::prepare(m_dir.path()); }
    // The agent is ended here, while its folder still exists: m_dir is destroyed, and the folder
    // removed, after this body has run.
    ~CommandLineHome() { GpgHome::endAgent(m_dir.path()); }
    // Runs gpg to its end and returns its standard output, which for --decrypt without -o is the
    // plaintext. Error output is not returned, so callers that care about success have to pass
    // EXITCODE.
    QByteArray gpg(const QStringList &args, int *exitCode = nullptr) const
    {
        QProcess proc;
        proc.start(QStringLiteral(ZORVANE_GPG),
                   QStringList{QStringLiteral("--batch"), QStringLiteral("--homedir"), m_dir.path()} + args);
        // Closing standard input gives gpg an end of file, so it cannot wait for input that never
        // comes.
        proc.closeWriteChannel();
        proc.waitForFinished(120000);
        // A crashed process has no meaningful exit code, so it is reported as -1, which no
        // comparison with 0 accepts.
        if (exitCode)
            *exitCode = proc.exitStatus() == QProcess::NormalExit ? proc.exitCode() : -1;
        return proc.readAllStandardOutput();
    }

private:
    QTemporaryDir m_dir;
};

// Watches the progress dialog of the operations that start while it lives: records the
// figures its bar receives and lets ONVALUE act on each.
class ProgressWatch
{
public:
    // The progress dialog is created inside the operation, where the test has no control, so a
    // timer looks for it every millisecond while the event loop runs. Create the watch before
    // clicking OK and keep it alive until the click returns. Figures the bar received before it
    // was found are not recorded.
    explicit ProgressWatch(Dialog *d, std::function<void(QProgressDialog *, int)> onValue = {})
    {
        m_timer.setInterval(1);
        // Without a context object this connection lasts as long as the timer, which is a member
        // and so goes with the watch whose pointer the lambda holds.
        QObject::connect(&m_timer, &QTimer::timeout, [this, d, onValue] {
            auto *progress = d->findChild<QProgressDialog *>(QStringLiteral("progressDialog"));
            // A dialog that is already connected is skipped; otherwise each tick would add another
            // connection and the figures would be recorded many times over.
            if (!progress || progress == m_seen)
                return;
            m_seen = progress;
            // valueChanged fires when the figure really changes, so the list holds no repeated
            // neighbours. With the progress dialog as context the connection ends when that dialog
            // is deleted.
            QObject::connect(progress->findChild<QProgressBar *>(), &QProgressBar::valueChanged, progress,
                             [this, progress, onValue](int value) {
                                 // Recorded before the callback runs, since the callback may click
                                 // Cancel; the figure that triggered the cancel is thus in the
                                 // list.
                                 values.append(value);
                                 if (onValue)
                                     onValue(progress, value);
                             });
        });
        m_timer.start();
    }
    // Goes away with the watch, so tests copy it out before their lambda ends.
    QList<int> values;

private:
    QTimer m_timer;
    // Becomes null when the dialog is deleted, so a later progress dialog that lands on the same
    // address is still taken as new.
    QPointer<QProgressDialog> m_seen;
};

// Searches the command lines under /proc for the home's path, so it works on Linux only.
bool gpgRunsOn(const QString &home)
{
    // GnuPG processes working for this home (not its agent).
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        // The arguments in cmdline are separated by zero bytes, which a search in a QByteArray
        // passes over. Folders without such a file, and processes that have just ended, read as
        // empty and do not match.
        const QByteArray cmdline = readFile(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline"));
        // The agent serves the home beyond a single operation, so finding it would say nothing
        // about whether an encryption has stopped.
        if (cmdline.contains(QFile::encodeName(home)) && !cmdline.contains("gpg-agent")
            && !cmdline.contains("gpgconf"))
            return true;
    }
    return false;
}

} // namespace

// Qt Test calls the private slots in the order they are declared. A slot whose name ends in _data
// fills the table for the slot of the same name, which then runs once per row with its own homes
// and files.
class TestFileEncryptionDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void modes_data();
    void modes();
    void mainWindowActions_data();
    void mainWindowActions();
    void outputProposal_data();
    void outputProposal();
    void proposalFollowsArmorAndAction();
    void roundTrip_data();
    void roundTrip();
    void decryptsCommandLineMessage_data();
    void decryptsCommandLineMessage();
    void failures_data();
    void failures();
    void overwriteQuestion_data();
    void overwriteQuestion();
    void cancelHalfWay();
    void progressReachesHundred();
};

// Runs once, before the first test. With the signal ignored, a write beyond the limit fails with
// EFBIG, whose text "File too large" the "disk full" row expects. An ignored signal stays ignored
// across exec, so child processes started from here inherit this.
void TestFileEncryptionDialog::initTestCase()
{
    // The full-disk case meets the file size limit: the write must fail, not end the process.
    std::signal(SIGXFSZ, SIG_IGN);
}

// The flags describe the dialog as it opens. The combined mode starts on Decrypt, so its key list
// is hidden at first although the armour box already exists.
void TestFileEncryptionDialog::modes_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("keyListShown");
    QTest::addColumn<bool>("armorOffered");
    QTest::addColumn<bool>("actionBox");
    QTest::newRow("encrypt") << int(Dialog::Encrypt) << "Encrypt File" << true << true << false;
    QTest::newRow("decrypt") << int(Dialog::Decrypt) << "Decrypt File" << false << false << false;
    QTest::newRow("both") << int(Dialog::Both) << "Encrypt / Decrypt File" << false << true << true;
}

// Checks what the dialog shows in each of its modes and, in the combined mode, that switching the
// action shows and hides the key list.
void TestFileEncryptionDialog::modes()
{
    QFETCH(int, action);
    QFETCH(QString, title);
    QFETCH(bool, keyListShown);
    QFETCH(bool, armorOffered);
    QFETCH(bool, actionBox);
    EngineHome home({QStringLiteral("alice_rsa2048_pub.asc"), QStringLiteral("bob_ed25519_pub.asc")});
    QVERIFY(home.imported);
    withDialog(home.ctx.get(), {Keys::BobId}, Dialog::DialogAction(action), [&](Dialog *d) {
        QCOMPARE(d->windowTitle(), title);
        QCOMPARE(keyList(d)->isVisible(), keyListShown);
        // The keys handed over start checked, whether the list shows or not.
        QCOMPARE(keyList(d)->getChecked(), QStringList{Keys::BobId});
        // A decrypt-only dialog has no armour box at all, whereas the combined mode has one and
        // disables it while Decrypt is chosen.
        QCOMPARE(armorCheck(d) != nullptr, armorOffered);
        if (armorOffered) {
            QVERIFY(armorCheck(d)->isChecked()); // default: armoured
            QCOMPARE(armorCheck(d)->text(), QStringLiteral("ASCII armor (text output)"));
        }
        auto *box = d->findChild<QGroupBox *>(QStringLiteral("actionBox"));
        QCOMPARE(box != nullptr, actionBox);
        if (actionBox) {
            QCOMPARE(box->title(), QStringLiteral("Action"));
            QVERIFY(radio(d, "decryptRadio")->isChecked());
            QCOMPARE(radio(d, "decryptRadio")->text(), QStringLiteral("&Decrypt"));
            QCOMPARE(radio(d, "encryptRadio")->text(), QStringLiteral("&Encrypt"));
            // Decrypting: no armour to choose.
            QVERIFY(!armorCheck(d)->isEnabled());
            radio(d, "encryptRadio")->click();
            QVERIFY(keyList(d)->isVisible());
            QVERIFY(armorCheck(d)->isEnabled());
            radio(d, "decryptRadio")->click();
            QVERIFY(!keyList(d)->isVisible());
        }
        if (action == Dialog::Encrypt)
            QCOMPARE(d->size(), QSize(500, 300));
        if (action == Dialog::Both)
            QCOMPARE(d->width(), 500);
    });
}

void TestFileEncryptionDialog::mainWindowActions_data()
{
    QTest::addColumn<QString>("actionName");
    QTest::addColumn<QString>("title");
    QTest::newRow("encrypt file") << "fileEncryptAct" << "Encrypt File";
    QTest::newRow("decrypt file") << "fileDecryptAct" << "Decrypt File";
    QTest::newRow("file encryption") << "fileEncryptionAct" << "Encrypt / Decrypt File";
}

// Triggers a main window action and checks that the dialog opens in the right mode, belongs to
// that window and receives the keys checked there.
void TestFileEncryptionDialog::mainWindowActions()
{
    QFETCH(QString, actionName);
    QFETCH(QString, title);
    TestAppDir dir;
    QVERIFY(MwTest::importAliceBobCarol(dir));
    auto w = MwTest::makeWindow();
    w->mainKeyList()->setChecked({MwTest::BobId, MwTest::CarolId});
    QAction *act = MwTest::action(w.get(), actionName.toLatin1().constData());
    QVERIFY(act->isEnabled());
    bool seen = false;
    QString shownTitle;
    QWidget *parent = nullptr;
    QStringList checked;
    // The handler stores what it sees instead of checking it: it has to return a bool, while the
    // check macros leave a function with a plain return. It also makes sure the dialog is
    // rejected, so trigger() can return.
    TestSupport::onNextModal([&](QWidget *widget) {
        auto *d = qobject_cast<Dialog *>(widget);
        if (!d)
            return false;
        seen = true;
        shownTitle = d->windowTitle();
        parent = d->parentWidget();
        checked = keyList(d)->getChecked();
        d->reject();
        return true;
    });
    // Returns after the dialog has closed, so the locals filled by the handler are complete from
    // here on.
    act->trigger();
    QVERIFY(seen);
    QCOMPARE(shownTitle, title);
    QCOMPARE(parent, static_cast<QWidget *>(w.get()));
    // Both lists are sorted because the test is about which keys arrive, not their order.
    checked.sort();
    QStringList expected{MwTest::BobId, MwTest::CarolId};
    expected.sort();
    QCOMPARE(checked, expected);
}

void TestFileEncryptionDialog::outputProposal_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("armor");
    QTest::addColumn<QString>("file");      // chosen in the open-file dialog; empty: cancelled
    QTest::addColumn<QString>("output");    // in the output edit before
    QTest::addColumn<QString>("expectedIn");
    QTest::addColumn<QString>("expectedOut");
    const int enc = Dialog::Encrypt, dec = Dialog::Decrypt;
    QTest::newRow("encrypt armoured") << enc << true << "report.pdf" << "" << "report.pdf" << "report.pdf.asc";
    QTest::newRow("encrypt binary") << enc << false << "report.pdf" << "" << "report.pdf" << "report.pdf.gpg";
    QTest::newRow("decrypt .asc") << dec << true << "notes.txt.asc" << "" << "notes.txt.asc" << "notes.txt";
    QTest::newRow("decrypt .ASC") << dec << true << "NOTES.TXT.ASC" << "" << "NOTES.TXT.ASC" << "NOTES.TXT";
    QTest::newRow("decrypt .gpg") << dec << true << "photos.tar.gpg" << "" << "photos.tar.gpg" << "photos.tar";
    QTest::newRow("decrypt .Pgp") << dec << true << "letter.Pgp" << "" << "letter.Pgp" << "letter";
    QTest::newRow("decrypt other ending") << dec << true << "message.bin" << "" << "message.bin"
                                          << "message.bin.out";
    QTest::newRow("decrypt bare .asc") << dec << true << ".asc" << "" << ".asc" << ".asc.out";
    QTest::newRow("both starts decrypting") << int(Dialog::Both) << true << "video.gpg" << "" << "video.gpg"
                                            << "video";
    QTest::newRow("filled output kept") << enc << true << "report.pdf" << "mine.asc" << "report.pdf"
                                        << "mine.asc";
    QTest::newRow("cancelled dialog empties input") << enc << true << "" << "mine.asc" << "" << "mine.asc";
}

void TestFileEncryptionDialog::outputProposal()
{
    QFETCH(int, action);
    QFETCH(bool, armor);
    QFETCH(QString, file);
    QFETCH(QString, output);
    QFETCH(QString, expectedIn);
    QFETCH(QString, expectedOut);
    EngineHome home;
    QTemporaryDir files;
    // Keeps an empty name empty, since filePath() would turn it into the path of the folder.
    const auto path = [&files](const QString &name) { return name.isEmpty() ? name : files.filePath(name); };
    if (!file.isEmpty())
        writeFile(path(file), "content");
    // Stands in the input edit beforehand, so the cancelled row proves that the edit is emptied
    // and was not simply empty all along.
    writeFile(path(QStringLiteral("earlier.txt")), "earlier");
    // Stored before the dialog is built, because the dialog takes its initial armour choice from
    // the settings.
    Settings().setValue(SettingsKeys::FileEncryptionArmor, armor);
    withDialog(home.ctx.get(), {}, Dialog::DialogAction(action), [&](Dialog *d) {
        fill(d, path(QStringLiteral("earlier.txt")), path(output));
        // Registered first, because selectInputFile() opens the file dialog and does not return
        // until it is answered.
        answerFileDialog(file.isEmpty() ? QString() : path(file));
        d->selectInputFile();
        QCOMPARE(inputEdit(d)->text(), path(expectedIn));
        QCOMPARE(outputEdit(d)->text(), path(expectedOut));
    });
}

// Follows one proposal for plan.txt through the switches: .out while decrypting, .asc after
// choosing Encrypt, .gpg after clearing armour, and .out again after going back.
void TestFileEncryptionDialog::proposalFollowsArmorAndAction()
{
    EngineHome home;
    QTemporaryDir files;
    const QString input = files.filePath(QStringLiteral("plan.txt"));
    writeFile(input, "plan");
    withDialog(home.ctx.get(), {}, Dialog::Both, [&](Dialog *d) {
        answerFileDialog(input);
        d->selectInputFile();
        QCOMPARE(outputEdit(d)->text(), input + QStringLiteral(".out"));
        radio(d, "encryptRadio")->click();
        QCOMPARE(outputEdit(d)->text(), input + QStringLiteral(".asc"));
        // Clearing the box has to change the proposal and store the setting at once. The check of
        // the setting falls back to true, so a value that was never stored fails it.
        armorCheck(d)->setChecked(false);
        QCOMPARE(outputEdit(d)->text(), input + QStringLiteral(".gpg"));
        // The choice is remembered.
        QCOMPARE(Settings().value(SettingsKeys::FileEncryptionArmor, true).toBool(), false);
        radio(d, "decryptRadio")->click();
        QCOMPARE(outputEdit(d)->text(), input + QStringLiteral(".out"));
        // A name the user typed stays whatever happens.
        outputEdit(d)->setText(files.filePath(QStringLiteral("typed.gpg")));
        // Either switch would have changed a proposed name. The tick set here is also the stored
        // choice that the next dialog has to start with.
        radio(d, "encryptRadio")->click();
        armorCheck(d)->setChecked(true);
        QCOMPARE(outputEdit(d)->text(), files.filePath(QStringLiteral("typed.gpg")));
    });
    // The next dialog starts with the remembered choice.
    withDialog(home.ctx.get(), {}, Dialog::Encrypt, [&](Dialog *d) { QVERIFY(armorCheck(d)->isChecked()); });
    // The opposite value is tried as well, so a dialog that ignored the setting and started with a
    // fixed state would fail one of the two checks.
    Settings().setValue(SettingsKeys::FileEncryptionArmor, false);
    withDialog(home.ctx.get(), {}, Dialog::Encrypt, [&](Dialog *d) { QVERIFY(!armorCheck(d)->isChecked()); });
}

void TestFileEncryptionDialog::roundTrip_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("armor");
    QTest::newRow("armoured") << int(Dialog::Encrypt) << true;
    QTest::newRow("binary") << int(Dialog::Encrypt) << false;
    QTest::newRow("combined mode, binary") << int(Dialog::Both) << false;
}

// Encrypts to two recipients through the dialog and decrypts with gpg in separate homes, so
// nothing from the encrypting side can help.
void TestFileEncryptionDialog::roundTrip()
{
    QFETCH(int, action);
    QFETCH(bool, armor);
    EngineHome home({QStringLiteral("alice_rsa2048_pub.asc"), QStringLiteral("bob_ed25519_pub.asc")});
    QVERIFY(home.imported);
    QTemporaryDir files;
    const QString input = files.filePath(QStringLiteral("holiday.mkv"));
    const QString output = files.filePath(QStringLiteral("for-friends.out"));
    // 3145745 bytes, deliberately not a multiple of 1 MiB, so a lost or padded last block would
    // show in the comparison.
    writeRandomFile(input, 3 * MiB + 17);
    const QByteArray original = readFile(input);
    Settings().setValue(SettingsKeys::FileEncryptionArmor, armor);

    // Has to exist before OK is clicked, since it answers the "Done" box that would otherwise
    // block the click. It also records the boxes for the checks below.
    TestSupport::DialogAnswerer answers;
    const int result = withDialog(home.ctx.get(), {Keys::AliceId}, Dialog::DialogAction(action), [&](Dialog *d) {
        if (action == Dialog::Both)
            radio(d, "encryptRadio")->click();
        // The dialog was opened with Alice alone; the recipients used are those checked when OK is
        // clicked.
        keyList(d)->setChecked({Keys::AliceId, Keys::BobId});
        fill(d, input, output);
        okButton(d)->click();
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(answers.boxes.size(), 1);
    QCOMPARE(answers.boxes.first().title, QStringLiteral("Done"));
    QCOMPARE(answers.boxes.first().text, QStringLiteral("Output saved to ") + output);
    // The exact listing also shows that no temporary file was left beside the output.
    QCOMPARE(entries(files.path()), QStringList({QStringLiteral("for-friends.out"), QStringLiteral("holiday.mkv")}));
    QCOMPARE(readFile(output).startsWith("-----BEGIN PGP MESSAGE-----"), armor);

    // Either friend reads it with gpg alone.
    const QList<QPair<QString, QString>> friends{{QStringLiteral("alice_rsa2048_sec.asc"), QStringLiteral("alice-rsa")},
                                                 {QStringLiteral("bob_ed25519_sec.asc"), QStringLiteral("bob-ed")}};
    // A fresh home per friend holds just that friend's secret key, so a success proves the message
    // was encrypted to this very key.
    for (const auto &[fixture, password] : friends) {
        CommandLineHome other;
        int code = -1;
        other.gpg({QStringLiteral("--import"), TestSupport::fixturePath(fixture)}, &code);
        QCOMPARE(code, 0);
        // Batch mode cannot ask for a passphrase, so loopback mode takes it from the command line
        // instead of a pinentry window.
        const QByteArray plain = other.gpg({QStringLiteral("--pinentry-mode"), QStringLiteral("loopback"),
                                            QStringLiteral("--passphrase"), password, QStringLiteral("--decrypt"),
                                            output},
                                           &code);
        QCOMPARE(code, 0);
        QVERIFY2(plain == original, qPrintable(fixture));
    }
}

// PASSWORDS holds one entry per expected question, and a null string cancels it. For the "wrong
// then right" row that means two questions, the second of which mentions the wrong password.
void TestFileEncryptionDialog::decryptsCommandLineMessage_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("armor");
    QTest::addColumn<QStringList>("passwords");
    QTest::addColumn<bool>("decrypted");
    QTest::addColumn<QString>("box"); // title of the message box besides "Done", if any
    const QString right = QStringLiteral("alice-rsa");
    const QString wrong = QStringLiteral("not-alice");
    const int dec = Dialog::Decrypt;
    QTest::newRow("binary, right password") << dec << false << QStringList{right} << true << "";
    QTest::newRow("armoured, right password") << dec << true << QStringList{right} << true << "";
    QTest::newRow("wrong then right") << dec << false << QStringList{wrong, right} << true << "";
    QTest::newRow("combined mode") << int(Dialog::Both) << true << QStringList{right} << true << "";
    QTest::newRow("cancelled question") << dec << false << QStringList{QString()} << false << "";
    QTest::newRow("three wrong passwords") << dec << false << QStringList{wrong, wrong, wrong} << false
                                           << "Error decrypting:";
}

// The reverse direction: gpg makes the message and the dialog decrypts it, with the passphrase
// questions answered from the row.
void TestFileEncryptionDialog::decryptsCommandLineMessage()
{
    QFETCH(int, action);
    QFETCH(bool, armor);
    QFETCH(QStringList, passwords);
    QFETCH(bool, decrypted);
    QFETCH(QString, box);
    EngineHome home({QStringLiteral("alice_rsa2048_sec.asc")});
    QVERIFY(home.imported);
    QTemporaryDir files;
    const QString plain = files.filePath(QStringLiteral("plan.txt"));
    // The ending matters: the dialog has to strip it and propose plan.txt, the path of the
    // original, as output.
    const QString input = files.filePath(armor ? QStringLiteral("plan.txt.asc") : QStringLiteral("plan.txt.gpg"));
    writeRandomFile(plain, 700 * 1024);
    int code = -1;
    // The imported key has no trust assigned, and in batch mode gpg would refuse to encrypt to it
    // without this trust model.
    QStringList args{QStringLiteral("--trust-model"), QStringLiteral("always"), QStringLiteral("-r"), Keys::AliceId,
                     QStringLiteral("-o"), input, QStringLiteral("--encrypt"), plain};
    // Goes to the front because gpg accepts no options after the first file name.
    if (armor)
        args.prepend(QStringLiteral("--armor"));
    home.dir.gpg(args, QByteArray(), &code);
    QCOMPARE(code, 0);
    const QByteArray original = readFile(plain);
    // Frees the output name, so no overwrite question comes up, and a plan.txt found later can
    // only come from the decryption.
    QFile::remove(plain);

    TestSupport::DialogAnswerer answers(passwords);
    const int result = withDialog(home.ctx.get(), {}, Dialog::DialogAction(action), [&](Dialog *d) {
        answerFileDialog(input);
        d->selectInputFile();
        QCOMPARE(outputEdit(d)->text(), plain);
        okButton(d)->click();
        // After a failure or a cancelled question the dialog stays open with its input kept;
        // withDialog() then rejects it, which gives the Rejected result expected below.
        if (!decrypted) {
            QVERIFY(d->isVisible());
            QCOMPARE(inputEdit(d)->text(), input);
        }
    });
    // Equal counts mean that no question was left out and none was added: after three wrong
    // passwords there is no fourth.
    QCOMPARE(answers.prompts.size(), passwords.size());
    for (int i = 0; i < answers.prompts.size(); ++i) {
        QCOMPARE(answers.prompts.at(i).title, QStringLiteral("Enter Password"));
        QCOMPARE(answers.prompts.at(i).text.contains(QStringLiteral("Wrong password")), i > 0);
    }
    QCOMPARE(result, int(decrypted ? QDialog::Accepted : QDialog::Rejected));
    QStringList titles;
    for (const TestSupport::SeenBox &b : std::as_const(answers.boxes))
        titles.append(b.title);
    // One "Done" box on success, the row's box on an error, and no box when the user cancelled the
    // question.
    QCOMPARE(titles, decrypted ? QStringList{QStringLiteral("Done")} : box.isEmpty() ? QStringList() : QStringList{box});
    if (decrypted)
        QVERIFY(readFile(plain) == original);
    else
        QCOMPARE(entries(files.path()), QStringList{QFileInfo(input).fileName()});
}

// KIND picks the setup in failures(), so a new row with a new kind needs a matching branch there.
// The text is compared as a beginning, because some messages go on with details that vary.
void TestFileEncryptionDialog::failures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text"); // the box's text starts so; %IN and %OUT stand for the names
    QTest::addColumn<int>("icon");
    const int enc = Dialog::Encrypt, dec = Dialog::Decrypt;
    const int critical = QMessageBox::Critical, warning = QMessageBox::Warning;
    const QString cannotOpen = QStringLiteral("Couldn't Open file: %IN");
    QTest::newRow("missing input") << "missing input" << enc << "File" << cannotOpen << critical;
    QTest::newRow("unreadable input") << "unreadable input" << enc << "File" << cannotOpen << critical;
    QTest::newRow("folder as input") << "folder as input" << dec << "File" << cannotOpen << critical;
    QTest::newRow("output folder missing") << "output folder missing" << enc << "File"
                                           << "Cannot write file %OUT:\n" << warning;
    QTest::newRow("output folder not writable") << "output folder not writable" << enc << "File"
                                                << "Cannot write file %OUT:\n" << warning;
    QTest::newRow("disk full part-way") << "disk full" << enc << "File" << "Cannot write file %OUT:\nFile too large"
                                        << warning;
    QTest::newRow("no key checked") << "no key" << enc << "No Key Selected" << "No Key Selected" << critical;
    QTest::newRow("expired key") << "expired key" << enc << "Error encrypting:" << "Unusable public key" << critical;
    QTest::newRow("no OpenPGP data") << "no OpenPGP data" << dec << "Error decrypting:" << "No data" << critical;
    QTest::newRow("no secret key") << "no secret key" << dec << "Error decrypting:"
                                   << "No secret key<br>No secret key<br><br>No private key with id "
                                      + Keys::FrankEncryptionSubkeyId + " present in keyring"
                                   << critical;
}

// Prepares one kind of failure, clicks OK and expects exactly one message box, a dialog that stays
// open with its entries, and untouched folders.
void TestFileEncryptionDialog::failures()
{
    QFETCH(QString, kind);
    QFETCH(int, action);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(int, icon);
    // The superuser may read and write regardless of permission bits, so these two rows would not
    // fail as expected.
    if ((kind == QLatin1String("unreadable input") || kind == QLatin1String("output folder not writable"))
        && geteuid() == 0)
        QSKIP("permissions do not bind the superuser");

    EngineHome home({QStringLiteral("dave_nopass_sec.asc"), QStringLiteral("erin_expired_pub.asc"),
                     QStringLiteral("frank_notrust_pub.asc")});
    QVERIFY(home.imported);
    QTemporaryDir files;
    QString input = files.filePath(QStringLiteral("input.dat"));
    QString output = files.filePath(QStringLiteral("output.asc"));
    QStringList keys{Keys::DaveId};
    writeFile(input, "some plain content\n");
    if (kind == QLatin1String("missing input")) {
        input = files.filePath(QStringLiteral("gone.dat"));
    } else if (kind == QLatin1String("unreadable input")) {
        QFile::setPermissions(input, QFileDevice::WriteOwner);
    } else if (kind == QLatin1String("folder as input")) {
        input = files.filePath(QStringLiteral("folder"));
        QDir().mkpath(input);
    } else if (kind == QLatin1String("output folder missing")) {
        output = files.filePath(QStringLiteral("nowhere/output.asc"));
    } else if (kind == QLatin1String("output folder not writable")) {
        // The folder stays readable and searchable, so files cannot be created in it but entries()
        // can still list it at the end.
        QDir().mkpath(files.filePath(QStringLiteral("locked")));
        output = files.filePath(QStringLiteral("locked/output.asc"));
        QFile::setPermissions(files.filePath(QStringLiteral("locked")), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    } else if (kind == QLatin1String("disk full")) {
        // Well above the 1 MiB limit set below, so the write starts normally and fails part-way.
        writeRandomFile(input, 4 * MiB);
    } else if (kind == QLatin1String("no key")) {
        keys.clear();
    } else if (kind == QLatin1String("expired key")) {
        keys = QStringList{Keys::ErinId};
    } else if (kind == QLatin1String("no secret key")) {
        // Makes a real message for a recipient whose secret key is not in this home, then uses it
        // as input in place of the plain file.
        int code = -1;
        home.dir.gpg({QStringLiteral("--trust-model"), QStringLiteral("always"), QStringLiteral("-r"), Keys::FrankId,
                      QStringLiteral("-o"), files.filePath(QStringLiteral("for-frank.gpg")), QStringLiteral("--encrypt"),
                      input},
                     QByteArray(), &code);
        QCOMPARE(code, 0);
        QFile::remove(input);
        input = files.filePath(QStringLiteral("for-frank.gpg"));
    }
    // Has to follow the branches above, since they may change both names.
    text.replace(QStringLiteral("%IN"), input).replace(QStringLiteral("%OUT"), output);
    // Taken after the setup and before the dialog runs, so a difference later is the dialog's
    // doing.
    const QStringList before = entries(files.path());

    TestSupport::DialogAnswerer answers;
    withDialog(home.ctx.get(), keys, Dialog::DialogAction(action), [&](Dialog *d) {
        fill(d, input, output);
        rlimit old{};
        if (kind == QLatin1String("disk full")) {
            getrlimit(RLIMIT_FSIZE, &old);
            rlimit small = old;
            // Only the soft limit is lowered. An ordinary process may raise it again up to the
            // hard limit, so the old value can be restored.
            small.rlim_cur = MiB;
            setrlimit(RLIMIT_FSIZE, &small);
        }
        // The limit covers the whole process, so it is in force for this click alone. It is lifted
        // before the checks below, as a failing check leaves the lambda and would keep the limit
        // for later tests.
        okButton(d)->click();
        if (kind == QLatin1String("disk full"))
            setrlimit(RLIMIT_FSIZE, &old);
        // Still open, with what the user entered.
        QVERIFY(d->isVisible());
        QCOMPARE(inputEdit(d)->text(), input);
        QCOMPARE(outputEdit(d)->text(), output);
    });
    QCOMPARE(answers.boxes.size(), 1);
    QCOMPARE(answers.boxes.first().title, title);
    QVERIFY2(answers.boxes.first().text.startsWith(text), qPrintable(answers.boxes.first().text));
    QCOMPARE(int(answers.boxes.first().icon), icon);
    // Nothing written: no output, no temporary file.
    QCOMPARE(entries(files.path()), before);
    // The listing above shows a subfolder by name only. Looking into the output's own folder also
    // covers "locked", where a partial file could otherwise go unnoticed.
    if (QFileInfo(output).dir().exists())
        QCOMPARE(entries(QFileInfo(output).absolutePath()).filter(QStringLiteral("output")), QStringList());
}

void TestFileEncryptionDialog::overwriteQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("declined") << int(QMessageBox::Cancel);
    QTest::newRow("accepted") << int(QMessageBox::Ok);
}

// Encrypts onto an existing file, answers the question as the row says and checks that the old
// content survives until the user agrees, or for good if declined.
void TestFileEncryptionDialog::overwriteQuestion()
{
    QFETCH(int, answer);
    EngineHome home({QStringLiteral("dave_nopass_sec.asc")});
    QVERIFY(home.imported);
    QTemporaryDir files;
    const QString input = files.filePath(QStringLiteral("new.txt"));
    const QString output = files.filePath(QStringLiteral("old.asc"));
    writeFile(input, "the new content\n");
    writeFile(output, "the old file\n");

    TestSupport::SeenBox question;
    QStringList buttons;
    QByteArray whileAsked;
    const int result = withDialog(home.ctx.get(), {Keys::DaveId}, Dialog::Encrypt, [&](Dialog *d) {
        fill(d, input, output);
        // The handler in withDialog() has already been used for the dialog itself, so the question
        // box needs one of its own, registered before OK is clicked.
        TestSupport::onNextModal([&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            if (!box)
                return false;
            question = {true, box->windowTitle(), box->text(), box->icon()};
            // The buttons are gathered as standard button numbers, so the check does not depend on
            // their captions or their order on the platform.
            for (QAbstractButton *b : box->buttons())
                buttons.append(QString::number(box->standardButton(b)));
            // The old file is still there while the question is open.
            whileAsked = readFile(output);
            box->button(QMessageBox::StandardButton(answer))->click();
            return true;
        });
        // Only an accepted overwrite goes on to a finished encryption and so to a second box.
        if (answer == QMessageBox::Ok)
            TestSupport::answerMessageBox(QMessageBox::Ok); // "Done"
        okButton(d)->click();
    });
    QVERIFY(question.seen);
    QCOMPARE(question.title, QStringLiteral("File"));
    QCOMPARE(question.text, QStringLiteral("File exists! Do you want to overwrite it?"));
    QCOMPARE(question.icon, QMessageBox::Warning);
    QCOMPARE(whileAsked, QByteArray("the old file\n"));
    buttons.sort();
    QStringList expectedButtons{QString::number(QMessageBox::Ok), QString::number(QMessageBox::Cancel)};
    expectedButtons.sort();
    QCOMPARE(buttons, expectedButtons);
    QCOMPARE(entries(files.path()), QStringList({QStringLiteral("new.txt"), QStringLiteral("old.asc")}));
    // Declining returns to the open dialog, so the Rejected result comes from withDialog() closing
    // it afterwards.
    if (answer == QMessageBox::Cancel) {
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(readFile(output), QByteArray("the old file\n"));
    } else {
        QCOMPARE(result, int(QDialog::Accepted));
        QVERIFY(readFile(output).startsWith("-----BEGIN PGP MESSAGE-----"));
    }
}

// Cancels an encryption from its own progress dialog and checks that nothing of it remains,
// neither files nor processes.
void TestFileEncryptionDialog::cancelHalfWay()
{
    // Big enough that the progress dialog shows and Cancel comes long before the end.
    EngineHome home({QStringLiteral("dave_nopass_sec.asc")});
    QVERIFY(home.imported);
    QTemporaryDir files;
    const QString input = files.filePath(QStringLiteral("big.bin"));
    const QString output = files.filePath(QStringLiteral("big.bin.asc"));
    writeRandomFile(input, 128 * MiB);
    // An earlier output under the same name shows whether the dialog touches the target before the
    // encryption is complete.
    writeFile(output, "an earlier encryption\n");
    Settings().setValue(SettingsKeys::FileEncryptionArmor, true);

    TestSupport::DialogAnswerer answers;
    QList<int> values;
    // -1 means not cancelled yet, which also keeps the callback from clicking Cancel a second
    // time.
    int cancelledAt = -1;
    withDialog(home.ctx.get(), {Keys::DaveId}, Dialog::Encrypt, [&](Dialog *d) {
        fill(d, input, output);
        ProgressWatch watch(d, [&](QProgressDialog *progress, int value) {
            // The figures may jump, so the first one at or above 30 is taken, and only when the
            // dialog is on screen as a user would need it to be.
            if (cancelledAt < 0 && value >= 30 && progress->isVisible()) {
                cancelledAt = value;
                QCOMPARE(progress->windowTitle(), QStringLiteral("Encrypt File"));
                QVERIFY(progress->labelText().contains(QStringLiteral("MiB of 128.0 MiB")));
                progress->findChild<QPushButton *>()->click();
            }
        });
        okButton(d)->click();
        // Copied while the watch still exists; it is destroyed at the end of this lambda.
        values = watch.values;
        QVERIFY(d->isVisible());
        QCOMPARE(inputEdit(d)->text(), input);
    });
    // If Cancel was never clicked the value is still -1 and the test stops here, before last() is
    // called on a list that could be empty. The upper bound makes sure that the cancel really came
    // part-way.
    QVERIFY2(cancelledAt >= 30 && cancelledAt < 90, qPrintable(QString::number(cancelledAt)));
    // A cancel is silent, leaves no output or temporary file, and the earlier file is intact.
    QVERIFY(answers.boxes.isEmpty());
    QCOMPARE(entries(files.path()), QStringList({QStringLiteral("big.bin"), QStringLiteral("big.bin.asc")}));
    QCOMPARE(readFile(output), QByteArray("an earlier encryption\n"));
    // The list ends with the figure that led to the cancel or a later one; 100 would mean the
    // operation ran to its end all the same.
    QVERIFY(values.last() < 100);
    // GnuPG has stopped too.
    QTRY_VERIFY_WITH_TIMEOUT(!gpgRunsOn(home.dir.keydb()), 10000);
}

// Lets an encryption finish and checks that the figures never go back and end at 100.
void TestFileEncryptionDialog::progressReachesHundred()
{
    EngineHome home({QStringLiteral("dave_nopass_sec.asc")});
    QVERIFY(home.imported);
    QTemporaryDir files;
    const QString input = files.filePath(QStringLiteral("medium.bin"));
    const QString output = files.filePath(QStringLiteral("medium.bin.asc"));
    writeRandomFile(input, 32 * MiB);

    TestSupport::DialogAnswerer answers;
    QList<int> values;
    const int result = withDialog(home.ctx.get(), {Keys::DaveId}, Dialog::Encrypt, [&](Dialog *d) {
        fill(d, input, output);
        ProgressWatch watch(d);
        okButton(d)->click();
        values = watch.values;
    });
    QCOMPARE(result, int(QDialog::Accepted));
    // At least two figures are needed for the comparison of neighbours to check anything, and
    // last() needs a list that is not empty.
    QVERIFY(values.size() >= 2);
    for (int i = 1; i < values.size(); ++i)
        QVERIFY2(values.at(i) >= values.at(i - 1), qPrintable(QString::number(i)));
    QCOMPARE(values.last(), 100);
    // The same home holds the secret key and no passphrase is passed, so gpg can decrypt the
    // output directly for the comparison with the input.
    QCOMPARE(home.dir.gpg({QStringLiteral("--decrypt"), output}), readFile(input));
}

// Provides main() with a QApplication, which widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestFileEncryptionDialog)
#include "tst_fileencryptiondialog.moc"
