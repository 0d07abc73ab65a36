/*
 * Drives the wizard's two import pages against GnuPG homes and older program folders built here
 * from fixture keys, and checks the keys, messages and settings that result. Some helpers call gpg
 * to make a source; others answer dialogs or read what the window shows. Where there is a source,
 * the test builds it, takes a snapshot, opens the wizard at the import page, arms the dialog
 * handlers, clicks the button and compares. The handlers come before the click because the results
 * are checked as soon as it returns. The snapshot is compared at the end, since an import must
 * leave its source untouched.
 */
#include "enginetestutil.h"
#include "mainwindowhelpers.h"
#include "wizardhelpers.h"

#include "app/startup.h"
#include "core/gpghome.h"
#include "core/settings.h"
#include "ui/keys/keyimportdetaildialog.h"
#include "ui/keys/keymgmt.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace MwTest;

namespace {

// gpg on another home than the program's.
bool gpgOn(const QString &home, const QStringList &args, QByteArray *out = nullptr)
{
    QProcess proc;
    proc.start(QStringLiteral(ZORVANE_GPG),
               QStringList{QStringLiteral("--batch"), QStringLiteral("--homedir"), home} + args);
    // gpg sees the end of its input at once, so a command that reads it cannot wait for more.
    proc.closeWriteChannel();
    proc.waitForFinished(120000);
    // Just standard output is handed over, so exported key data is not mixed with gpg's messages
    // on the error channel.
    if (out)
        *out = proc.readAllStandardOutput();
    // Both parts are needed, as the exit code means nothing after a crash.
    return proc.exitStatus() == QProcess::NormalExit && proc.exitCode() == 0;
}

// Replaces an existing file, needs an existing folder, and counts a short write as a failure too.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Fills HOME as GnuPG 2 does: a keybox and private-keys-v1.d.
bool makeGnupg2Home(const QString &home, const QStringList &fixtures)
{
    if (!GpgHome::prepare(home))
        return false;
    QStringList args{QStringLiteral("--import")};
    for (const QString &f : fixtures)
        args << TestSupport::fixturePath(f);
    // The result is kept while the agent is ended, so a failed import leaves no agent on HOME
    // either.
    const bool ok = gpgOn(home, args);
    GpgHome::endAgent(home);
    return ok;
}

// Writes the classic pubring.gpg and secring.gpg into DIR, made from fixture keys in a
// scratch home: PUBLIC exported as they are, each SECRET with its password.
bool makeClassicKeyrings(const QString &dir, const QStringList &fixtures,
                         const QList<QPair<QString, QString>> &secret)
{
    // The scratch home is deleted on every return, when this object goes out of scope.
    QTemporaryDir scratch;
    if (!makeGnupg2Home(scratch.path(), fixtures))
        return false;
    QByteArray pub, sec;
    // Without a key id, --export writes all public keys of the home.
    bool ok = gpgOn(scratch.path(), {QStringLiteral("--export")}, &pub);
    for (const auto &[id, password] : secret) {
        QByteArray one;
        // Loopback makes gpg take the password from --passphrase instead of opening a window; a
        // key without a password passes an empty one. After a first failure the "ok &&" skips the
        // remaining exports.
        ok = ok && gpgOn(scratch.path(), {QStringLiteral("--pinentry-mode"), QStringLiteral("loopback"),
                                          QStringLiteral("--passphrase"), password,
                                          QStringLiteral("--export-secret-keys"), id},
                         &one);
        // Binary OpenPGP exports can simply be joined: one key after the other makes a valid
        // secring.gpg.
        sec += one;
    }
    // The agent has to end before its home is deleted on return.
    GpgHome::endAgent(scratch.path());
    // Empty output is a failure even if gpg reported success, because a test would otherwise run
    // on an empty keyring.
    return ok && !pub.isEmpty() && !sec.isEmpty() && writeFile(dir + QStringLiteral("/pubring.gpg"), pub)
        && writeFile(dir + QStringLiteral("/secring.gpg"), sec);
}

// Every entry below DIR with its size, modification time and permissions.
QStringList snapshot(const QString &dir)
{
    QStringList out;
    // Hidden and System also bring in dot files, lock files and sockets, so something left behind
    // by gpg or its agent changes the list.
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        // Contents are not compared, and the access time is left out on purpose of the list:
        // reading a file is allowed, while writing it shows in its size or modification time.
        const QFileInfo info(it.next());
        out << QStringLiteral("%1 %2 %3 %4")
                   .arg(info.filePath())
                   .arg(info.size())
                   .arg(info.lastModified().toMSecsSinceEpoch())
                   .arg(int(info.permissions()));
    }
    // The iterator promises no order, so two snapshots are comparable only after sorting.
    out.sort();
    return out;
}

// The counters of an import result dialog ("Private imported:" -> 2).
QMap<QString, int> counters(QWidget *dialog)
{
    QMap<QString, int> out;
    auto *box = dialog->findChild<QGroupBox *>();
    auto *grid = box ? qobject_cast<QGridLayout *>(box->layout()) : nullptr;
    // With no group box or grid the map stays empty, and value() then gives 0 for each caption.
    if (!grid)
        return out;
    // Column 0 holds the caption and column 1 the number. Rows without both are skipped; in the
    // others both cells have to be labels.
    for (int row = 0; row < grid->rowCount(); ++row) {
        QLayoutItem *caption = grid->itemAtPosition(row, 0);
        QLayoutItem *number = grid->itemAtPosition(row, 1);
        if (caption && number)
            out.insert(qobject_cast<QLabel *>(caption->widget())->text(),
                       qobject_cast<QLabel *>(number->widget())->text().toInt());
    }
    return out;
}

// Records the counters of the next import result dialog and closes it.
std::shared_ptr<bool> noteImportResult(QMap<QString, int> *seen, bool *shown)
{
    // Other windows are turned down with false. Callers set the returned flag to false after the
    // click, which ends the watch, and both targets have to live until then.
    return armWhile([seen, shown](QWidget *w) {
        if (!qobject_cast<KeyImportDetailDialog *>(w))
            return false;
        *shown = true;
        *seen = counters(w);
        w->close();
        return true;
    });
}

// Chooses DIR in the next folder dialog.
void chooseFolder(const QString &dir, QString *title)
{
    // The title is written only when a folder dialog was really answered, so an empty title
    // afterwards means that none came.
    TestSupport::onNextModal([dir, title](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        if (!dialog)
            return false;
        *title = dialog->windowTitle();
        dialog->setDirectory(dir);
        // QFileDialog declares accept() as protected, but it is a public virtual slot of QDialog,
        // so the call through the base class still runs the file dialog's version.
        static_cast<QDialog *>(dialog)->accept();
        return true;
    });
}

// The key ids with their secret mark as the main key list shows them ("ID" or "ID private").
QStringList listedKeys(const MainWindow *w)
{
    QStringList out;
    const QAbstractItemModel *model = keyTable(w->mainKeyList())->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        QString entry = model->index(row, KeyList::IdColumn).data().toString();
        // The list marks a secret key with an icon, not a text, so the test asks whether the cell
        // has a decoration at all.
        if (!model->index(row, KeyList::SecretColumn).data(Qt::DecorationRole).isNull())
            entry += QStringLiteral(" private");
        out << entry;
    }
    // The order of the rows is not under test; expected lists go through sorted() to match.
    out.sort();
    return out;
}

// Takes the list by value, so the caller's own list keeps its order.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

// Qt Test calls init before and cleanup after each data row, not just each method, so every row
// starts with an empty home folder of its own.
class TestWizardImport : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void importFromGnupgHome_data();
    void importFromGnupgHome();
    void noGnupgHome();
    void importFromOlderInstallation_data();
    void importFromOlderInstallation();
    void configurationImportRestarts();

private:
    // Created in init and deleted in cleanup, so it is valid only while a test runs.
    QTemporaryDir *m_home = nullptr;
    QByteArray m_savedHome;
};

void TestWizardImport::init()
{
    // "~/.gnupg" is a throwaway folder here.
    m_savedHome = qgetenv("HOME");
    m_home = new QTemporaryDir;
    // Set in the environment of the process, so programs started from here, such as gpg, inherit
    // it as well.
    qputenv("HOME", QFile::encodeName(m_home->path()));
}

void TestWizardImport::cleanup()
{
    // HOME is put back before the folder goes, so it does not point to a deleted folder in
    // between.
    qputenv("HOME", m_savedHome);
    delete m_home;
    m_home = nullptr;
}

// The columns keybox, classic, keyringKept and folderAs describe the home to build, passwords
// holds the answers to give, and the rest is the expected outcome.
void TestWizardImport::importFromGnupgHome_data()
{
    QTest::addColumn<QStringList>("keybox");            // fixtures in a GnuPG 2 keybox home
    QTest::addColumn<bool>("classic");                   // pubring.gpg and secring.gpg with Alice and Erin
    QTest::addColumn<bool>("keyringKept");               // the keybox's keys in a pubring.gpg instead
    // A null string stands for a cancelled question.
    QTest::addColumn<QStringList>("passwords");          // answers to the questions, in turn
    QTest::addColumn<QStringList>("listed");             // the key list afterwards
    QTest::addColumn<int>("secretImported");
    QTest::addColumn<QString>("notice");                 // start of a message box text, if one is expected
    QTest::addColumn<QString>("folderAs");               // a keyring file that is a folder, so unreadable

    // One pair with a password, one pair without and one public key, so a single question is
    // expected for all three.
    const QStringList pairsAndPublic{QStringLiteral("juergen_utf8_sec.asc"), QStringLiteral("dave_nopass_sec.asc"),
                                     QStringLiteral("carol_ed25519_pub.asc")};
    const QString juergen = Keys::JuergenId, dave = Keys::DaveId, carol = Keys::CarolId;
    const QString priv = QStringLiteral(" private");

    // Three keys arrive, two of them with secret parts. The empty password list also says that
    // secring.gpg is imported without a question.
    QTest::newRow("classic keyrings") << QStringList() << true << false << QStringList()
                                      << QStringList{Keys::AliceId + priv, Keys::ErinId + priv, carol} << 2
                                      << QString() << QString();
    QTest::newRow("GnuPG 2 home: two key pairs, one with a non-ASCII password, and a public key")
        << pairsAndPublic << false << false << QStringList{Keys::JuergenPassword}
        << QStringList{juergen + priv, dave + priv, carol} << 2 << QString() << QString();
    // Cancelling costs only the secret part: the public key is still listed, and the count drops
    // from 2 to 1 because the pair without a password comes through.
    QTest::newRow("GnuPG 2 home: password question cancelled")
        << pairsAndPublic << false << false << QStringList{QString()} << QStringList{juergen, dave + priv, carol} << 1
        << QStringLiteral("The secret keys of these key pairs are not imported") << QString();
    // Three wrong answers end like a cancelled question. As the prompts must number exactly three,
    // there is no fourth try.
    QTest::newRow("GnuPG 2 home: wrong password three times")
        << pairsAndPublic << false << false << QStringList{"a", "b", "c"} << QStringList{juergen, dave + priv, carol} << 1
        << QStringLiteral("The secret keys of these key pairs are not imported") << QString();
    QTest::newRow("GnuPG 2 home: public keys only")
        << QStringList{QStringLiteral("carol_ed25519_pub.asc"), QStringLiteral("frank_notrust_pub.asc")} << false
        << false << QStringList() << QStringList{carol, Keys::FrankId} << 0 << QString() << QString();
    // Both sources add up: three keys with two secret ones from the classic files, plus one pair
    // from the keybox, give four listed and three secret.
    QTest::newRow("classic keyrings beside a keybox")
        << QStringList{QStringLiteral("dave_nopass_sec.asc")} << true << false << QStringList()
        << QStringList{Keys::AliceId + priv, Keys::ErinId + priv, carol, dave + priv} << 3 << QString() << QString();
    // A home that GnuPG 2.1 took over keeps using its pubring.gpg; its secret keys moved.
    QTest::newRow("GnuPG 2 home that kept its pubring.gpg")
        << QStringList{QStringLiteral("dave_nopass_sec.asc"), QStringLiteral("carol_ed25519_pub.asc")} << false
        << true << QStringList() << QStringList{dave + priv, carol} << 1 << QString() << QString();
    // The text given here is just the start; the test adds the folder, which is not known while
    // the table is filled.
    QTest::newRow("neither") << QStringList() << false << false << QStringList() << QStringList() << 0
                             << QStringLiteral("Couldn't locate any keyring file in ") << QString();
    // The file is named with the system's reason, and nothing is imported.
    QTest::newRow("public keyring unreadable")
        << QStringList() << false << false << QStringList() << QStringList() << 0
        << QStringLiteral("Couldn't open public keyringfile: %HOME/pubring.gpg\nfile to open is a directory")
        << QStringLiteral("pubring.gpg");
    // pubring.gpg is readable here and holds three keys, yet none of them may be imported once the
    // secret file fails.
    QTest::newRow("secret keyring unreadable")
        << QStringList() << true << false << QStringList() << QStringList() << 0
        << QStringLiteral("Couldn't open private keyringfile: %HOME/secring.gpg\nfile to open is a directory")
        << QStringLiteral("secring.gpg");
    // The keybox is copied before GnuPG reads it: the copy's failure names the system's reason too.
    QTest::newRow("keybox unreadable")
        << QStringList{QStringLiteral("carol_ed25519_pub.asc")} << false << false << QStringList() << QStringList() << 0
        << QStringLiteral("Couldn't open public keyringfile: %HOME/pubring.kbx\nfile to open is a directory")
        << QStringLiteral("pubring.kbx");
}

// Builds the home in a fixed order: keybox, kept keyring, classic files, and last the folder that
// takes the place of a file. Each step works on what the earlier ones left.
void TestWizardImport::importFromGnupgHome()
{
    QFETCH(QStringList, keybox);
    QFETCH(bool, classic);
    QFETCH(bool, keyringKept);
    QFETCH(QStringList, passwords);
    QFETCH(QStringList, listed);
    QFETCH(int, secretImported);
    QFETCH(QString, notice);
    QFETCH(QString, folderAs);

    const QString gnupg = m_home->path() + QStringLiteral("/.gnupg");
    QVERIFY(QDir().mkpath(gnupg));
    // Qt Test fills the table before init makes the temporary folder, so rows carry %HOME and the
    // real path is put in here.
    notice.replace(QStringLiteral("%HOME"), gnupg);
    if (!keybox.isEmpty())
        QVERIFY(makeGnupg2Home(gnupg, keybox));
    // Exports the public keys into pubring.gpg and removes the keybox. The secret keys stay in
    // private-keys-v1.d, so public and secret parts come from different generations of storage.
    if (keyringKept) {
        QByteArray keys;
        QVERIFY(gpgOn(gnupg, {QStringLiteral("--export")}, &keys));
        GpgHome::endAgent(gnupg);
        QVERIFY(writeFile(gnupg + QStringLiteral("/pubring.gpg"), keys));
        QVERIFY(QFile::remove(gnupg + QStringLiteral("/pubring.kbx")));
    }
    if (classic)
        QVERIFY(makeClassicKeyrings(gnupg,
                                    {QStringLiteral("alice_rsa2048_sec.asc"), QStringLiteral("erin_expired_sec.asc"),
                                     QStringLiteral("carol_ed25519_pub.asc")},
                                    {{Keys::AliceId, QStringLiteral("alice-rsa")}, {Keys::ErinId, QString()}}));
    // mkpath fails where a file has the name, so the file goes first; in the row without keyrings
    // there is none to remove. A folder cannot be read as a file even by root, whom permission
    // bits would not stop.
    if (!folderAs.isEmpty()) {
        QFile::remove(gnupg + QLatin1Char('/') + folderAs);
        QVERIFY(QDir().mkpath(gnupg + QLatin1Char('/') + folderAs));
    }
    // Taken after the last change and after the agents have ended, so later differences come from
    // the import.
    const QStringList before = snapshot(gnupg);

    TestAppDir dir;
    auto w = makeWindow();
    Wizard *wizard = openWizard(w.get());
    QVERIFY(wizard);
    // setStartId alone does not move the wizard; restart() brings it to the new start page.
    wizard->setStartId(Wizard::Page_ImportFromGnupg);
    wizard->restart();
    QCOMPARE(wizard->currentId(), int(Wizard::Page_ImportFromGnupg));

    QMap<QString, int> result;
    bool resultShown = false;
    auto armed = noteImportResult(&result, &resultShown);
    {
        // The answerer lives only in this block. It hands out the passwords in turn and records
        // each question and message box.
        TestSupport::DialogAnswerer answers(passwords);
        wizard->currentPage()->findChild<QAbstractButton *>(QStringLiteral("importFromGnupgButton"))->click();
        *armed = false;
        // Equal numbers mean that every answer was asked for and no further question came.
        QCOMPARE(answers.prompts.size(), passwords.size());
        // Only the key with a password may be asked about, and the question has to name its owner.
        for (const TestSupport::SeenPrompt &prompt : answers.prompts)
            QVERIFY2(prompt.text.contains(QStringLiteral("Jürgen Groß")), qPrintable(prompt.text));
        if (notice.isEmpty()) {
            QCOMPARE(answers.boxes.size(), 0);
        } else {
            QCOMPARE(answers.boxes.size(), 1);
            QVERIFY2(answers.boxes.first().text.startsWith(notice), qPrintable(answers.boxes.first().text));
        }
        // These rows compare the whole text, not just its start. Plain text keeps the path and the
        // line break from being read as markup.
        if (!folderAs.isEmpty()) {
            QCOMPARE(answers.boxes.first().format, Qt::PlainText);
            QCOMPARE(answers.boxes.first().title, QStringLiteral("Import error"));
            QCOMPARE(answers.boxes.first().icon, QMessageBox::Critical);
            // With nothing listed and no unreadable file, only the empty home is left, whose
            // message ends with the folder.
            QCOMPARE(answers.boxes.first().text, notice);
        } else if (listed.isEmpty()) {
            QCOMPARE(answers.boxes.first().text, QStringLiteral("Couldn't locate any keyring file in ") + gnupg);
            QCOMPARE(answers.boxes.first().format, Qt::PlainText);
        } else if (!notice.isEmpty())
            QVERIFY(answers.boxes.first().text.contains(QStringLiteral("Jürgen Groß")));
    }
    // The result dialog belongs to a successful import; rows that list no key must not show one.
    QCOMPARE(resultShown, !listed.isEmpty());
    if (resultShown) {
        QCOMPARE(result.value(QStringLiteral("Private imported:")), secretImported);
        // "Imported:" counts all keys, public ones included: 4 in the row with both sources, next
        // to 3 private ones.
        QCOMPARE(result.value(QStringLiteral("Imported:")), listed.size());
    }
    QCOMPARE(listedKeys(w.get()), sorted(listed));
    // The wizard moves on even when there was nothing to import.
    QCOMPARE(wizard->currentId(), int(Wizard::Page_Conclusion));
    QCOMPARE(snapshot(gnupg), before);
}

// init leaves HOME empty and no .gnupg is made here, which is a different case from an empty
// .gnupg folder: that one moves on to the conclusion, this one stays on the import page.
void TestWizardImport::noGnupgHome()
{
    TestAppDir dir;
    auto w = makeWindow();
    Wizard *wizard = openWizard(w.get());
    wizard->setStartId(Wizard::Page_ImportFromGnupg);
    wizard->restart();
    TestSupport::SeenBox box;
    // Armed before the click, as box.seen is checked right after it.
    TestSupport::answerMessageBox(QMessageBox::Ok, &box);
    wizard->currentPage()->findChild<QAbstractButton *>(QStringLiteral("importFromGnupgButton"))->click();
    QVERIFY(box.seen);
    QCOMPARE(box.title, QStringLiteral("Import Error"));
    QCOMPARE(box.text, QStringLiteral("Couldn't locate GnuPG home directory"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(wizard->currentId(), int(Wizard::Page_ImportFromGnupg));
}

void TestWizardImport::importFromOlderInstallation_data()
{
    QTest::addColumn<bool>("withKeydb");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<int>("page");
    QTest::newRow("keys only") << true
                               << QStringList{Keys::DaveId + QStringLiteral(" private"), Keys::CarolId}
                               << int(Wizard::Page_Conclusion);
    // Without keys to import the wizard stays where it is, so another folder can be chosen.
    QTest::newRow("no keydb") << false << QStringList() << int(Wizard::Page_ImportFromZorvane);
}

void TestWizardImport::importFromOlderInstallation()
{
    QFETCH(bool, withKeydb);
    QFETCH(QStringList, listed);
    QFETCH(int, page);

    QTemporaryDir older;
    if (withKeydb)
        QVERIFY(makeGnupg2Home(older.filePath(QStringLiteral("keydb")),
                               {QStringLiteral("dave_nopass_sec.asc"), QStringLiteral("carol_ed25519_pub.asc")}));
    QVERIFY(QDir(older.path()).mkpath(QStringLiteral("conf")));
    // The language is a marker: if the configuration were copied, IntLang would exist at the end.
    QVERIFY(writeFile(older.filePath(QStringLiteral("conf/zorvane.ini")), "[int]\nlang=de\n"));
    const QStringList before = snapshot(older.path());

    TestAppDir dir;
    auto w = makeWindow();
    Wizard *wizard = openWizard(w.get());
    wizard->setStartId(Wizard::Page_ImportFromZorvane);
    wizard->restart();
    // With a keydb the box is cleared, so just the keys are wanted. Without one it stays ticked,
    // which shows that the failed key import also stops the copying of the configuration.
    wizard->currentPage()->findChild<QCheckBox *>(QStringLiteral("configCheckBox"))->setChecked(withKeydb ? false : true);

    QString dialogTitle;
    chooseFolder(older.path(), &dialogTitle);
    QMap<QString, int> result;
    bool resultShown = false;
    auto armed = noteImportResult(&result, &resultShown);
    {
        // No answers are given, because neither fixture key has a password to ask for.
        TestSupport::DialogAnswerer answers;
        wizard->currentPage()->findChild<QAbstractButton *>(QStringLiteral("importFromZorvaneButton"))->click();
        *armed = false;
        QCOMPARE(answers.prompts.size(), 0);
        if (withKeydb) {
            // value(0) gives a default entry for an empty list, where first() must not be called;
            // the message is built even when the check passes.
            QVERIFY2(answers.boxes.isEmpty(), qPrintable(answers.boxes.value(0).text));
        } else {
            QCOMPARE(answers.boxes.size(), 1);
            QCOMPARE(answers.boxes.first().title, QStringLiteral("Import Error"));
            QCOMPARE(answers.boxes.first().text,
                     QStringLiteral("Couldn't locate any keyring file in ") + older.path() + QStringLiteral("/keydb"));
            QCOMPARE(answers.boxes.first().format, Qt::PlainText); // the folder's name is shown as it is
        }
    }
    QCOMPARE(dialogTitle, QStringLiteral("Other zorvane directory"));
    QCOMPARE(resultShown, withKeydb);
    QCOMPARE(listedKeys(w.get()), sorted(listed));
    QCOMPARE(wizard->currentId(), page);
    // Neither "keys only" nor a failed key import copies the configuration.
    QVERIFY(!Settings().contains(SettingsKeys::IntLang));
    QCOMPARE(snapshot(older.path()), before);
}

// Imports just the configuration and follows the restart it causes: the first window does the
// import, the second one, built by the loop, shows whether the copied settings took effect.
void TestWizardImport::configurationImportRestarts()
{
    // Written by hand or an older version: names in mixed case, and a resume page of its own.
    QTemporaryDir older;
    QVERIFY(QDir(older.path()).mkpath(QStringLiteral("conf")));
    // nextPage=3 and showWizard=false would send the wizard to another page or keep it closed, so
    // the file works against the expected result.
    QVERIFY(writeFile(older.filePath(QStringLiteral("conf/zorvane.ini")),
                      "[int]\nlang=de\n[window]\nwindowSave=true\n[Keys]\nKeySave=true\n"
                      "[wizard]\nnextPage=3\nshowWizard=false\n[toolbar]\niconsize=@Size(32 32)\n"));
    const QStringList before = snapshot(older.path());

    TestAppDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("ts"));
    QVERIFY(QFile::copy(QStringLiteral(ZORVANE_BUILD_APPDIR "/ts/zorvane_de.qm"), dir.file(QStringLiteral("ts/zorvane_de.qm"))));
    // Two values to tell the files apart: the first is missing from the older file and has to
    // survive, the second is false here and true there, so a true afterwards can only be the
    // copied one.
    Settings().setValue(SettingsKeys::MimeParseQP, false); // only in the program's own file
    Settings().setValue(SettingsKeys::KeysKeySave, false);

    int built = 0;
    QString dialogTitle;
    QList<TestSupport::SeenBox> boxes;
    int pageAfter = -2;
    QString titleAfter;
    const int code = Startup::runRestartLoop(*qApp, [&]() -> QWidget * {
        ++built;
        auto *w = new MainWindow({QStringLiteral("zorvane")});
        // Waits for the event loop, so the import runs in a window that the restart loop already
        // holds.
        QTimer::singleShot(0, w, [&, w] {
            Wizard *wizard = openWizard(w);
            if (built == 1 && wizard) {
                wizard->setStartId(Wizard::Page_ImportFromZorvane);
                wizard->restart();
                // The older folder has no keydb, so asking for keys as well would end in an error
                // instead of a restart.
                wizard->currentPage()->findChild<QCheckBox *>(QStringLiteral("keysCheckBox"))->setChecked(false);
                chooseFolder(older.path(), &dialogTitle);
                TestSupport::DialogAnswerer answers;
                wizard->currentPage()->findChild<QAbstractButton *>(QStringLiteral("importFromZorvaneButton"))->click();
                // The answerer ends with this lambda, so its record is copied out for the checks
                // after the loop.
                boxes = answers.boxes;
                // Leaves the loop running, so that the restart can end it and build the second
                // window.
                return;
            }
            if (wizard) {
                pageAfter = wizard->currentId();
                titleAfter = wizard->windowTitle();
            }
            // The second window ends the loop; the 3 is checked below to tell this exit from
            // another one.
            QCoreApplication::exit(3);
        });
        return w;
    });
    QCOMPARE(code, 3);
    // Exactly one restart: the settings copied from the older file must not cause another.
    QCOMPARE(built, 2);
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().title, QStringLiteral("Configuration Imported"));
    QCOMPARE(boxes.first().text,
             QStringLiteral("Imported Configuration from old zorvane.<br>Will now restart to activate the configuration."));
    QCOMPARE(boxes.first().icon, QMessageBox::Information);

    // Rebuilt in the copied language, on the conclusion page, although the copied file
    // turned the wizard off and named another page.
    QCOMPARE(pageAfter, int(Wizard::Page_Conclusion));
    QCOMPARE(titleAfter, QStringLiteral("Assistent für den ersten Start"));
    Settings settings;
    // The page named in the older file must not stay behind, or the next start would open the
    // wizard there.
    QVERIFY(!settings.contains(SettingsKeys::WizardNextPage));
    QCOMPARE(settings.value(SettingsKeys::IntLang).toString(), QStringLiteral("de"));
    QCOMPARE(settings.value(SettingsKeys::WindowSave).toBool(), true);
    QCOMPARE(settings.value(SettingsKeys::KeysKeySave).toBool(), true);
    QCOMPARE(settings.value(SettingsKeys::WizardShowWizard).toBool(), false);
    // "@Size(32 32)" is the text form QSettings uses for a QSize, so the value has to survive the
    // copy as a size and not as a plain string.
    QCOMPARE(settings.value(SettingsKeys::ToolbarIconSize).toSize(), QSize(32, 32));
    // The default passed is true, so false can only come from the value stored before the import:
    // copying adds to the program's file and does not replace it.
    QCOMPARE(settings.value(SettingsKeys::MimeParseQP, true).toBool(), false);
    QCOMPARE(snapshot(older.path()), before);
}

QTEST_MAIN(TestWizardImport)
#include "tst_wizardimport.moc"
