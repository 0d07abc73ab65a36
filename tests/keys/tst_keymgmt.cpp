/*
 * Runs the key management window and the key actions of the main window end to end, by triggering
 * their actions against key material and settings in a test directory. Most triggers open modal
 * dialogs and return after these are closed, so a test arms its handlers first, triggers, and then
 * asserts on what the handlers wrote into its local variables. A shared flag turns off handlers
 * that were not used up, because they point into the stack of a test that has ended. Results are
 * checked in the key lists, in the context, and in several tests by asking gpg itself.
 */
#include "testsupport.h"

#include "core/settings.h"
#include "gpg/gpgcontext.h"
#include "ui/keys/keydetailsdialog.h"
#include "ui/keys/keygendialog.h"
#include "ui/keys/keyimportdetaildialog.h"
#include "ui/keys/keylist.h"
#include "ui/keys/keymgmt.h"
#include "ui/mainwindow.h"
#include "ui/editor/textedit.h"

#include <QAction>
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QPushButton>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocalServer>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QTextBrowser>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// The same strings are looked up in the id column of the list and in gpg's colon listings, so they
// must keep the upper-case 16-digit form that both use.
const QString Rita = QStringLiteral("487C3E5CE8B768B1");
const QString Juergen = QStringLiteral("672F13392F23DEAE");
const QString Edwin = QStringLiteral("EC42411446BADFF5");

// Handlers armed for one test; leftovers give up once it is over.
using Alive = std::shared_ptr<bool>;
// A handler returns true when it has dealt with the widget, and false to stay armed for a later
// one. The flag is held by value, so it outlives the test; once it is false the handler is not
// called, which matters because handlers capture locals of the test by reference or pointer.
void arm(const Alive &alive, std::function<bool(QWidget *)> handler)
{
    TestSupport::onNextModal([alive, handler](QWidget *w) { return !*alive || handler(w); });
}

QAction *action(QWidget *window, const char *name)
{
    // The search goes through all descendants of the window. A missing action aborts the run with
    // its name, so callers can use the result without a null check.
    auto *act = window->findChild<QAction *>(QString::fromLatin1(name));
    if (!act)
        qFatal("no action %s", name);
    return act;
}

QTableView *table(KeyList *list)
{
    return list->findChild<QTableView *>();
}

// Rows are counted in the model the view shows, so the number follows the current sort order and
// is valid only until the list is sorted or reloaded. An id that is not listed gives -1.
int rowOf(KeyList *list, const QString &id)
{
    QAbstractItemModel *model = table(list)->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, KeyList::IdColumn).data().toString() == id)
            return row;
    }
    return -1;
}

// The ids come back in displayed order, so comparing the result with a list checks the sorting as
// well as the content.
QStringList rowIds(KeyList *list)
{
    QStringList ids;
    QAbstractItemModel *model = table(list)->model();
    for (int row = 0; row < model->rowCount(); ++row)
        ids << model->index(row, KeyList::IdColumn).data().toString();
    return ids;
}

// Ticks the check box of a key through the model and leaves the selection alone; the two are
// separate inputs to the window's actions. The id must be in the list.
void check(KeyList *list, const QString &id)
{
    QAbstractItemModel *model = table(list)->model();
    model->setData(model->index(rowOf(list, id), KeyList::CheckColumn), Qt::Checked, Qt::CheckStateRole);
}

// Adds the row to the selection without clearing it, so repeated calls select several keys. The
// order of the calls does not change the order of the rows.
void select(KeyList *list, const QString &id)
{
    QTableView *view = table(list);
    view->selectionModel()->select(view->model()->index(rowOf(list, id), KeyList::NameColumn),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// What a file dialog looked like at the moment it was answered. If seen stays false no dialog came
// up, and the other fields mean nothing.
struct FileDialogSeen {
    bool seen = false;
    QString title;
    QStringList filters;
    QString proposed;
};

// Answers the next file dialog with PATH (empty: cancel).
void answerFileDialog(const Alive &alive, const QString &path, FileDialogSeen *seen)
{
    // The path is copied but seen is a plain pointer, so the struct has to live until the
    // triggered action has returned.
    arm(alive, [path, seen](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        if (!dialog)
            return false;
        seen->seen = true;
        seen->title = dialog->windowTitle();
        seen->filters = dialog->nameFilters();
        // The dialog reports full paths; only the file name is kept, so that the folder it opened
        // in does not matter. With nothing proposed, value(0) gives an empty string instead of
        // failing on an empty list.
        seen->proposed = QFileInfo(dialog->selectedFiles().value(0)).fileName();
        return TestSupport::typeIntoFileDialog(dialog, path.isEmpty() ? QString() : path);
    });
}

// Closes the next import result dialog, counting it.
void answerImportResult(const Alive &alive, int *shown)
{
    // The counter stays at 0 when no result dialog appears, which lets a test show that an import
    // did not get as far as a result.
    arm(alive, [shown](QWidget *w) {
        if (!qobject_cast<KeyImportDetailDialog *>(w))
            return false;
        ++*shown;
        qobject_cast<QDialog *>(w)->accept();
        return true;
    });
}

// Members are destroyed in reverse order of declaration, so the directory goes last, after the
// context and the window that work on its files.
struct Fixture {
    TestAppDir dir;
    std::unique_ptr<GpgME::GpgContext> ctx;
    std::unique_ptr<KeyMgmt> window;
    Alive alive = std::make_shared<bool>(true);

    explicit Fixture(const QStringList &fixtures = {})
    {
        // The keys are put into the keyring before the context and the window exist, so both start
        // with them and no change has to be announced.
        for (const QString &name : fixtures) {
            if (!dir.importFixture(name))
                qFatal("cannot import %s", qPrintable(name));
        }
        ctx = std::make_unique<GpgME::GpgContext>();
        window = std::make_unique<KeyMgmt>(ctx.get());
    }
    // The flag is lowered first, so that a dialog appearing during the teardown no longer reaches
    // a handler of this test.
    ~Fixture()
    {
        *alive = false;
        // The window was given a raw pointer to the context, so it has to go first.
        window.reset();
        ctx.reset();
    }
    KeyList *list() const { return window->keyList(); }
};

} // namespace

// Qt Test calls the private slots one by one. A slot ending in _data fills the table for the slot
// of the same name, which then runs once per row and so builds its own directory, context and
// window for each row.
class TestKeyMgmt : public QObject
{
    Q_OBJECT
private slots:
    void construction();
    void importFromFile_data();
    void importFromFile();
    void importFromFileCancelled();
    void bigImportRunsBehindBusyDialog();
    void importFromUnreadableFile();
    void importFromClipboard();
    void exportCheckedToFile();
    void exportToFileFailureKeepsOldFile_data();
    void exportToFileFailureKeepsOldFile();
    void exportWithNothingChecked_data();
    void exportWithNothingChecked();
    void exportToClipboard();
    void deleteKeys_data();
    void deleteKeys();
    void deleteWarningNamesKeyWithoutName();
    void deleteQuestionOnManyKeysFitsTheScreen_data();
    void deleteQuestionOnManyKeysFitsTheScreen();
    void geometry_data();
    void geometry();
    void showsDetailsOfFirstSelected();
    void generateOpensDialog();
    void mainWindowImportFromEditor();
    void mainWindowImportDialogsOverVisibleWindow_data();
    void mainWindowImportDialogsOverVisibleWindow();
    void mainWindowShowsKeyDetails();
    void mainWindowOpensKeyManagement();
};

void TestKeyMgmt::construction()
{
    Fixture f;
    QCOMPARE(f.window->windowTitle(), QStringLiteral("Keymanagement"));
    QCOMPARE(f.window->iconSize(), QSize(32, 32));
    QCOMPARE(f.window->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    // Building the window must not show it; the main window creates it early and opens it on
    // request.
    QVERIFY(!f.window->isVisible());

    auto *toolbar = f.window->findChild<QToolBar *>(QStringLiteral("keytoolbar"));
    QVERIFY(toolbar);
    auto *importButton = f.window->findChild<QToolButton *>(QStringLiteral("keyImportButton"));
    QVERIFY(importButton);
    QCOMPARE(importButton->popupMode(), QToolButton::InstantPopup);
    QCOMPARE(importButton->text(), QStringLiteral("Import key from"));
    QVERIFY(importButton->menu());
    // The actions are compared as pointers: the button's menu has to hold the very objects the
    // window exposes, since the main window offers the same file import action in its own menu.
    const QList<QAction *> imports = importButton->menu()->actions();
    QCOMPARE(imports.size(), 3);
    QCOMPARE(imports.at(0), f.window->importKeyFromFileAct);
    QCOMPARE(imports.at(1), f.window->importKeyFromClipboardAct);
    QCOMPARE(imports.at(2), f.window->importKeyFromKeyServerAct);

    QStringList menus;
    for (QAction *menu : f.window->menuBar()->actions())
        menus << menu->text();
    QCOMPARE(menus, (QStringList{QStringLiteral("&File"), QStringLiteral("&Key")}));
    QCOMPARE(action(f.window.get(), "closeAct")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));

    // The key list's popup menu: delete selected, then details.
    auto *popup = f.list()->findChild<QMenu *>();
    QVERIFY(popup);
    // Again pointers are compared, so the popup has to reuse the window's own actions, in this
    // order, and not look-alikes with the same text.
    QCOMPARE(popup->actions(), (QList<QAction *>{action(f.window.get(), "deleteSelectedKeysAct"),
                                                 action(f.window.get(), "showKeyDetailsAct")}));

    // Stored toolbar settings are used.
    {
        // The first window was built before these values were stored and showed 32x32 icons with
        // text below. A second window is needed to show that the values are read on construction.
        Settings().setValue(SettingsKeys::ToolbarIconSize, QSize(24, 24));
        Settings().setValue(SettingsKeys::ToolbarIconStyle, int(Qt::ToolButtonIconOnly));
        KeyMgmt other(f.ctx.get());
        QCOMPARE(other.iconSize(), QSize(24, 24));
        QCOMPARE(other.toolButtonStyle(), Qt::ToolButtonIconOnly);
    }
}

// The ids column lists the complete expected content of the keyring, not just a sample, because
// the test also compares the number of rows.
void TestKeyMgmt::importFromFile_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("armoured") << "keymgmt_juergen_public.asc" << QStringList{Juergen};
    QTest::newRow("binary keyring") << "keymgmt_rita_juergen.gpg" << QStringList{Rita, Juergen};
}

void TestKeyMgmt::importFromFile()
{
    QFETCH(QString, fixture);
    QFETCH(QStringList, ids);
    Fixture f;
    // A second list on the same context follows the import too.
    KeyList other(f.ctx.get());

    FileDialogSeen dialog;
    int results = 0;
    // Both handlers must be armed before the trigger, since the whole import, with the file dialog
    // and then the result dialog, runs inside that one call.
    answerFileDialog(f.alive, TestSupport::fixturePath(fixture), &dialog);
    answerImportResult(f.alive, &results);
    f.window->importKeyFromFileAct->trigger();

    QVERIFY(dialog.seen);
    QCOMPARE(dialog.title, QStringLiteral("Open Key"));
    QCOMPARE(dialog.filters, (QStringList{QStringLiteral("Key Files (*.asc *.txt)"),
                                          QStringLiteral("Keyring files (*.gpg)"), QStringLiteral("All Files (*)")}));
    QCOMPARE(results, 1);
    for (const QString &id : ids) {
        QVERIFY(rowOf(f.list(), id) >= 0);
        QVERIFY(rowOf(&other, id) >= 0);
        // The context answers for an unknown id with a key whose id is empty, so a filled id shows
        // that the key was found.
        QVERIFY(!f.ctx->getKeyById(id).id.isEmpty());
    }
    // Together with the lookups above, equal counts mean that the list holds exactly the expected
    // keys and nothing more.
    QCOMPARE(rowIds(f.list()).size(), ids.size());
}

void TestKeyMgmt::bigImportRunsBehindBusyDialog()
{
    Fixture f;
    // The same 40 keys many times over: more bytes than a GUI-thread import takes.
    const QByteArray one = TestSupport::readFixture(QStringLiteral("many_40_pub.asc"));
    QByteArray many;
    // Whole copies are appended until the size is strictly above the threshold, so the data stays
    // well-formed. Repeated keys merge in the keyring, which is why 40 are expected below however
    // many copies it took.
    while (many.size() <= KeyList::LargeImport)
        many += one;
    bool busy = false;
    int results = 0;
    // The handler only notes the busy dialog and leaves it open. Accepting it here would interfere
    // with the import that is running behind it.
    arm(f.alive, [&busy](QWidget *w) {
        if (w->objectName() != QStringLiteral("busyDialog"))
            return false;
        busy = true;
        return true;
    });
    answerImportResult(f.alive, &results);
    // The bytes are handed over directly, without a file dialog. Both flags can be checked right
    // afterwards because the call returns after the result dialog has been closed.
    f.window->importKeys(many);
    QVERIFY(busy);
    QCOMPARE(results, 1);
    // The context may catch up a little after the call has returned, so this comparison keeps the
    // event loop running until it holds or times out. The row count is read after that.
    QTRY_COMPARE(f.ctx->getKeys().size(), 40);
    QCOMPARE(rowIds(f.list()).size(), 40);
}

void TestKeyMgmt::importFromFileCancelled()
{
    Fixture f;
    FileDialogSeen dialog;
    int results = 0;
    answerFileDialog(f.alive, QString(), &dialog);
    // This handler is expected to stay unused: it would count a result dialog that must not
    // appear, and the fixture's destructor retires it.
    answerImportResult(f.alive, &results);
    f.window->importKeyFromFileAct->trigger();
    QVERIFY(dialog.seen);
    QCOMPARE(results, 0);
    QVERIFY(f.ctx->listKeys().isEmpty());
}

void TestKeyMgmt::importFromUnreadableFile()
{
    Fixture f;
    QTemporaryDir tmp;
    // A socket exists but cannot be opened for reading, not even by root.
    const QString unreadable = tmp.filePath(QStringLiteral("key.asc"));
    QLocalServer socket;
    // Given a full path, the server creates its socket at exactly that place, so the file dialog
    // can pick it like an ordinary file.
    QVERIFY(socket.listen(unreadable));

    FileDialogSeen dialog;
    int results = 0;
    bool boxSeen = false;
    QString boxTitle, boxText;
    QMessageBox::Icon boxIcon = QMessageBox::NoIcon;
    answerFileDialog(f.alive, unreadable, &dialog);
    answerImportResult(f.alive, &results);
    // Message boxes of whatever title are accepted here, so a wrong one is recorded and fails the
    // comparisons below instead of blocking the test.
    arm(f.alive, [&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (!box)
            return false;
        boxSeen = true;
        boxTitle = box->windowTitle();
        boxText = box->text();
        boxIcon = box->icon();
        box->accept();
        return true;
    });
    // The expected message has to be registered before the trigger and must match to the letter;
    // the test also fails if it is never printed.
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Couldn't Open File: ") + unreadable));
    f.window->importKeyFromFileAct->trigger();

    // The user learns which file and why; no result dialog, no "No keys found" box.
    QVERIFY(dialog.seen);
    QCOMPARE(results, 0);
    QVERIFY(boxSeen);
    QCOMPARE(boxTitle, QStringLiteral("Import error"));
    QCOMPARE(boxIcon, QMessageBox::Critical);
    QVERIFY2(boxText.startsWith(QStringLiteral("Couldn't read %1:\n").arg(unreadable)), qPrintable(boxText));
    // The reason comes from the system and its wording can differ, so only the fixed first line is
    // compared and something is required to follow it.
    QVERIFY(boxText.size() > QStringLiteral("Couldn't read %1:\n").arg(unreadable).size());
    QVERIFY(f.ctx->listKeys().isEmpty());
}

void TestKeyMgmt::importFromClipboard()
{
    Fixture f;
    QApplication::clipboard()->setText(QString::fromLatin1(TestSupport::readFixture(QStringLiteral("keymgmt_rita_public.asc"))));
    int results = 0;
    answerImportResult(f.alive, &results);
    f.window->importKeyFromClipboardAct->trigger();
    QCOMPARE(results, 1);
    QVERIFY(rowOf(f.list(), Rita) >= 0);

    // Text without a key: the import says so.
    QApplication::clipboard()->setText(QStringLiteral("just some words"));
    // This time no handler for a result dialog is armed: the only answer prepared is for the
    // message box.
    TestSupport::SeenBox none;
    TestSupport::answerMessageBox(QMessageBox::Ok, &none);
    f.window->importKeyFromClipboardAct->trigger();
    QVERIFY(none.seen);
    QCOMPARE(none.text, QStringLiteral("No keys found to import"));
    // The failed second import must leave the first key in place and add no row.
    QCOMPARE(rowIds(f.list()), QStringList{Rita});
}

void TestKeyMgmt::exportCheckedToFile()
{
    Fixture f({QStringLiteral("keymgmt_rita_public.asc"), QStringLiteral("keymgmt_juergen_public.asc"),
               QStringLiteral("keymgmt_edwin_secret.asc")});
    // Sorted by name descending, Rita's row comes before Jürgen's.
    table(f.list())->sortByColumn(KeyList::NameColumn, Qt::DescendingOrder);
    // The order is asserted before it is used, because the proposed file name below depends on
    // which checked row comes first.
    QCOMPARE(rowIds(f.list()), (QStringList{Rita, Juergen, Edwin}));
    // The keys are ticked in the opposite order of their rows. Jürgen is ticked first but Rita is
    // in row 0, so a proposal built from Rita shows that row order decides.
    check(f.list(), Juergen);
    check(f.list(), Rita);

    QSignalSpy status(f.window.get(), &KeyMgmt::statusBarChanged);
    QTemporaryDir out;
    const QString target = out.filePath(QStringLiteral("two.asc"));
    FileDialogSeen dialog;
    answerFileDialog(f.alive, target, &dialog);
    f.window->findChild<QAction *>(QStringLiteral("exportKeyToFileAct"))->trigger();

    QVERIFY(dialog.seen);
    QCOMPARE(dialog.title, QStringLiteral("Export Key To File"));
    // The proposal is made of name, address, id in brackets and the ending _pub.asc, all taken
    // from the first checked row, even though two keys are exported.
    QCOMPARE(dialog.proposed, QStringLiteral("Rita Rsa rita@keymgmt.test(487C3E5CE8B768B1)_pub.asc"));
    QCOMPARE(dialog.filters, (QStringList{QStringLiteral("Key Files (*.asc *.txt)"), QStringLiteral("All Files (*)")}));
    QCOMPARE(status.size(), 1);
    QCOMPARE(status.at(0).at(0).toString(), QStringLiteral("key(s) exported"));

    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    // Each exported key is its own armoured block, so two checked keys give two headers.
    QCOMPARE(content.count("-----BEGIN PGP PUBLIC KEY BLOCK-----"), 2);
    QVERIFY(!content.contains("PRIVATE KEY"));
    // A second directory has its own keyring, so what it lists can only have come from the
    // exported file. Edwin, present in the first keyring but not checked, must be missing here.
    TestAppDir fresh;
    fresh.gpg({QStringLiteral("--import"), target});
    const QByteArray listed = fresh.gpg({QStringLiteral("--with-colons"), QStringLiteral("--list-keys")});
    QVERIFY(listed.contains(Rita.toLatin1()));
    QVERIFY(listed.contains(Juergen.toLatin1()));
    QVERIFY(!listed.contains(Edwin.toLatin1()));

    // A cancelled save dialog writes nothing and reports nothing.
    FileDialogSeen cancelled;
    answerFileDialog(f.alive, QString(), &cancelled);
    f.window->findChild<QAction *>(QStringLiteral("exportKeyToFileAct"))->trigger();
    QVERIFY(cancelled.seen);
    // The spy has been counting since before the first export, so a size still at 1 means that the
    // cancelled one added no signal.
    QCOMPARE(status.size(), 1);
    QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList{QStringLiteral("two.asc")});
}

void TestKeyMgmt::exportToFileFailureKeepsOldFile_data()
{
    QTest::addColumn<QString>("target");  // relative to a scratch folder
    QTest::addColumn<qint64>("sizeLimit"); // 0: no limit
    QTest::addColumn<QString>("textStart");

    // The old backup is 16 bytes and fits below the limit of 200, while an armoured key does not,
    // so opening succeeds and writing breaks off. In the second row the folder is missing, so the
    // failure comes at opening.
    QTest::newRow("full disk") << "backup.asc" << qint64(200) << "Couldn't write ";
    QTest::newRow("folder does not exist") << "gone/backup.asc" << qint64(0) << "Couldn't open ";
}

void TestKeyMgmt::exportToFileFailureKeepsOldFile()
{
    QFETCH(QString, target);
    QFETCH(qint64, sizeLimit);
    QFETCH(QString, textStart);

    Fixture f({QStringLiteral("keymgmt_rita_public.asc")});
    check(f.list(), Rita);
    QSignalSpy status(f.window.get(), &KeyMgmt::statusBarChanged);
    QTemporaryDir out;
    const QString path = out.filePath(target);
    const QByteArray old("an older backup\n");
    // Only the first row has a folder to put an old backup in. The file object ends with the
    // block, so its content is on disk before the export starts.
    if (QFileInfo(path).dir().exists()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(old);
    }

    FileDialogSeen dialog;
    answerFileDialog(f.alive, path, &dialog);
    auto box = std::make_shared<TestSupport::SeenBox>();
    arm(f.alive, [box](QWidget *w) {
        auto *mb = qobject_cast<QMessageBox *>(w);
        if (!mb)
            return false;
        // The file dialog's question before it replaces the old backup.
        if (QAbstractButton *yes = mb->button(QMessageBox::Yes)) {
            // Only the question about replacing the file has a Yes button; the error box has Ok.
            // Returning false after the click keeps the handler armed, so the same handler also
            // catches the error box that follows.
            yes->click();
            return false;
        }
        box->seen = true;
        box->title = mb->windowTitle();
        box->text = mb->text();
        box->icon = mb->icon();
        mb->button(QMessageBox::Ok)->click();
        return true;
    });
    {
        // The limit lasts until the end of this block and so covers the export but not the checks
        // after it. Rows with a limit of 0 create no object.
        std::unique_ptr<TestSupport::FileSizeLimit> limit;
        if (sizeLimit)
            limit = std::make_unique<TestSupport::FileSizeLimit>(sizeLimit);
        f.window->findChild<QAction *>(QStringLiteral("exportKeyToFileAct"))->trigger();
    }
    QVERIFY(dialog.seen);
    QVERIFY(box->seen);
    QCOMPARE(box->title, QStringLiteral("Export error"));
    QCOMPARE(box->icon, QMessageBox::Critical);
    // The table gives the start of the message and the path is appended, so the user is told both
    // which step failed and for which file.
    QVERIFY2(box->text.startsWith(textStart + path), qPrintable(box->text));
    // Exactly one line break, and not at the end, means there is a second line with a reason in
    // it.
    QVERIFY2(box->text.count(QLatin1Char('\n')) == 1 && !box->text.endsWith(QLatin1Char('\n')), qPrintable(box->text));
    // The success message goes through this signal, so it must stay silent when the export fails.
    QCOMPARE(status.size(), 0);
    if (QFileInfo(path).dir().exists()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The old backup must survive byte for byte, which rules out emptying the target before
        // the new content is complete.
        QCOMPARE(file.readAll(), old);
        // The folder may hold nothing but the backup, so a failed export must not leave a
        // temporary file behind.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList{QFileInfo(path).fileName()});
    }
}

void TestKeyMgmt::exportWithNothingChecked_data()
{
    QTest::addColumn<QString>("actionName");
    QTest::newRow("to file") << "exportKeyToFileAct";
    QTest::newRow("to clipboard") << "exportKeyToClipboardAct";
}

void TestKeyMgmt::exportWithNothingChecked()
{
    QFETCH(QString, actionName);
    Fixture f({QStringLiteral("keymgmt_rita_public.asc")});
    select(f.list(), Rita); // selected, not checked
    // A marker that shows whether the clipboard was overwritten; comparing with an empty clipboard
    // could not tell the difference from an empty export.
    QApplication::clipboard()->setText(QStringLiteral("unchanged"));
    FileDialogSeen dialog;
    // No file dialog is expected. If one came up it would be cancelled and noted, so the test
    // would fail at the check of seen and not hang.
    answerFileDialog(f.alive, QString(), &dialog);
    TestSupport::SeenBox box;
    TestSupport::answerMessageBox(QMessageBox::Ok, &box);
    action(f.window.get(), actionName.toLatin1().constData())->trigger();
    QVERIFY(box.seen);
    QCOMPARE(box.title, QStringLiteral("Export Keys Error"));
    QCOMPARE(box.text, QStringLiteral("No Keys Selected"));
    QVERIFY(!dialog.seen);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("unchanged"));
}

void TestKeyMgmt::exportToClipboard()
{
    Fixture f({QStringLiteral("keymgmt_rita_public.asc"), QStringLiteral("keymgmt_juergen_public.asc")});
    check(f.list(), Rita);
    check(f.list(), Juergen);
    // Cleared first, so the text read afterwards can only come from the export.
    QApplication::clipboard()->clear();
    f.window->findChild<QAction *>(QStringLiteral("exportKeyToClipboardAct"))->trigger();
    const QString text = QApplication::clipboard()->text();
    QCOMPARE(text.count(QStringLiteral("-----BEGIN PGP PUBLIC KEY BLOCK-----")), 2);
    // What went to the clipboard imports back.
    TestAppDir fresh;
    // No file name is given, so gpg reads the key from its standard input. Armoured text is plain
    // ASCII, so the conversion to Latin-1 loses nothing.
    fresh.gpg({QStringLiteral("--import")}, text.toLatin1());
    const QByteArray listed = fresh.gpg({QStringLiteral("--with-colons"), QStringLiteral("--list-keys")});
    QVERIFY(listed.contains(Rita.toLatin1()));
    QVERIFY(listed.contains(Juergen.toLatin1()));
}

void TestKeyMgmt::deleteKeys_data()
{
    QTest::addColumn<QString>("actionName");
    QTest::addColumn<bool>("yes");
    // The No row shows that nothing happens before the question is answered; the other two show
    // that ticked and selected keys take the same way through the question.
    QTest::newRow("checked, No") << "deleteCheckedKeysAct" << false;
    QTest::newRow("checked, Yes") << "deleteCheckedKeysAct" << true;
    QTest::newRow("selected, Yes") << "deleteSelectedKeysAct" << true;
}

void TestKeyMgmt::deleteKeys()
{
    QFETCH(QString, actionName);
    QFETCH(bool, yes);
    Fixture f({QStringLiteral("keymgmt_rita_public.asc"), QStringLiteral("keymgmt_juergen_public.asc"),
               QStringLiteral("keymgmt_edwin_secret.asc")});
    KeyList other(f.ctx.get());
    // One action works on the check boxes and the other on the selection, so the same two keys are
    // marked in the way the action reads.
    if (actionName == QStringLiteral("deleteCheckedKeysAct")) {
        check(f.list(), Edwin);
        check(f.list(), Juergen);
    } else {
        select(f.list(), Edwin);
        select(f.list(), Juergen);
    }

    TestSupport::SeenBox box;
    TestSupport::answerMessageBox(yes ? QMessageBox::Yes : QMessageBox::No, &box);
    action(f.window.get(), actionName.toLatin1().constData())->trigger();

    QVERIFY(box.seen);
    QCOMPARE(box.title, QStringLiteral("Deleting Keys"));
    QCOMPARE(box.icon, QMessageBox::Warning);
    // Keys are named in row order with name and address escaped for HTML. The paragraph about key
    // pairs names Edwin alone, because his fixture brought a secret key while Jürgen's is public
    // only.
    QCOMPARE(box.text, QStringLiteral("<b>Are you sure that you want to delete the following keys?.</b><br/><br/>"
                                      "Edwin Edwards<i> &lt;edwin@keymgmt.test&gt; </i><br/>"
                                      "J\u00fcrgen M\u00fcller<i> &lt;juergen@keymgmt.test&gt; </i><br/>"
                                      "<br/><b>These keys are key pairs; their private keys are deleted with them:</b><br/>"
                                      "<i>Edwin Edwards &lt;edwin@keymgmt.test&gt;</i><br/>"
                                      "Messages encrypted to them can no longer be read.<br/>"
                                      "<br/>The action can not be undone."));
    // Without explicit sorting the rows are in ascending name order: Edwin, Jürgen, Rita.
    const QStringList expected = yes ? QStringList{Rita} : QStringList{Edwin, Juergen, Rita};
    QCOMPARE(rowIds(f.list()), expected);
    QCOMPARE(rowIds(&other), expected);
    // gpg is asked directly, since the lists alone would not show a secret key left behind.
    // Edwin's must be there after No and gone after Yes.
    const QByteArray secrets = f.dir.gpg({QStringLiteral("--with-colons"), QStringLiteral("--list-secret-keys")});
    QCOMPARE(secrets.contains(Edwin.toLatin1()), !yes);
}

void TestKeyMgmt::deleteWarningNamesKeyWithoutName()
{
    // A user id of only a comment has no name and no address; the key goes all the same.
    Fixture f({QStringLiteral("keymgmt_rita_public.asc")});
    // It starts at -1 so that a call that never sets the exit code cannot pass as a success.
    int code = -1;
    f.dir.gpg({QStringLiteral("--passphrase"), QString(), QStringLiteral("--quick-gen-key"),
               QStringLiteral("(only a comment)"), QStringLiteral("ed25519"), QStringLiteral("sign"), QStringLiteral("never")},
              QByteArray(), &code);
    QCOMPARE(code, 0);
    // gpg was run behind the context's back, so the change has to be announced by hand for the
    // lists to pick up the new key.
    emit f.ctx->keyDBChanged();
    QString nameless;
    for (const GpgKey &key : f.ctx->getKeys()) {
        // The new id is not known in advance. The keyring holds two keys, so the one that is not
        // Rita's is the generated one.
        if (key.id != Rita)
            nameless = key.id;
    }
    QVERIFY(!nameless.isEmpty());
    check(f.list(), nameless);
    check(f.list(), Rita);

    TestSupport::SeenBox box;
    TestSupport::answerMessageBox(QMessageBox::No, &box);
    action(f.window.get(), "deleteCheckedKeysAct")->trigger();
    QVERIFY(box.seen);
    // Without a name or address the id stands in, prefixed with 0x, so the user still sees which
    // key is meant. Rita's line keeps its usual form.
    QVERIFY2(box.text.contains(QStringLiteral("<i>0x") + nameless + QStringLiteral("</i><br/>")), qPrintable(box.text));
    QVERIFY(box.text.contains(QStringLiteral("Rita Rsa<i> &lt;rita@keymgmt.test&gt; </i><br/>")));
}

void TestKeyMgmt::deleteQuestionOnManyKeysFitsTheScreen_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("No") << false;
    QTest::newRow("Yes") << true;
}

// 40 keys name more lines than half the (offscreen) screen holds: the list scrolls inside the
// question, whose buttons stay on the screen, and the question still names every key.
void TestKeyMgmt::deleteQuestionOnManyKeysFitsTheScreen()
{
    QFETCH(bool, yes);
    Fixture f({QStringLiteral("many_40_pub.asc"), QStringLiteral("keymgmt_rita_public.asc")});
    QStringList many;
    // The ids are collected in row order while ticking, so the same list can serve as the expected
    // order at the end.
    for (const QString &id : rowIds(f.list())) {
        if (id != Rita) {
            check(f.list(), id);
            many << id;
        }
    }
    QCOMPARE(many.size(), 40);
    f.window->show();

    bool onScreen = false;
    QString listed;
    // Everything that needs the open box is measured and read here, before the click closes it;
    // the assertions come later and use only the copies.
    arm(f.alive, [&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (!box)
            return false;
        const QRect screen = box->screen()->availableGeometry();
        QAbstractButton *answer = box->button(yes ? QMessageBox::Yes : QMessageBox::No);
        const QRect button(answer->mapToGlobal(QPoint(0, 0)), answer->size());
        // The button has to lie completely on the screen and the framed box may take at most three
        // quarters of the usable height, for example 600 of 800 pixels. The frame is included
        // because the title bar takes space too.
        onScreen = screen.contains(button) && box->frameGeometry().height() <= screen.height() * 3 / 4;
        // If the box has no scrolling text, listed stays empty and the checks of its start and end
        // fail.
        if (auto *text = box->findChild<QTextBrowser *>())
            listed = text->toPlainText();
        answer->click();
        return true;
    });
    action(f.window.get(), "deleteCheckedKeysAct")->trigger();

    QVERIFY(onScreen);
    QVERIFY2(listed.startsWith(QStringLiteral("Are you sure that you want to delete the following keys?.")), qPrintable(listed));
    QVERIFY(listed.trimmed().endsWith(QStringLiteral("The action can not be undone.")));
    // The number is padded to two digits and put into both name and address, so key 7 is looked up
    // as 07. Checking all forty shows that the text was not cut to fit.
    for (int i = 1; i <= 40; ++i)
        QVERIFY2(listed.contains(QStringLiteral("Many %1 <many%1@example.org>").arg(i, 2, 10, QLatin1Char('0'))),
                 qPrintable(listed));
    // After No the rows are unchanged: the forty sort before Rita, so she is appended last.
    QCOMPARE(rowIds(f.list()), yes ? QStringList{Rita} : QStringList(many) << Rita);
}

void TestKeyMgmt::geometry_data()
{
    QTest::addColumn<bool>("windowSave");
    QTest::addColumn<QSize>("expectedSize");
    // Both rows store the same size of 640x380, so 800x400 in the first shows that the stored
    // value is ignored and the default used.
    QTest::newRow("windowSave false") << false << QSize(800, 400);
    QTest::newRow("windowSave true") << true << QSize(640, 380);
}

void TestKeyMgmt::geometry()
{
    QFETCH(bool, windowSave);
    QFETCH(QSize, expectedSize);
    // The shared fixture is not used here, because it would build its window before the settings
    // below are written.
    TestAppDir dir;
    {
        Settings settings;
        settings.setValue(SettingsKeys::WindowSave, windowSave);
        settings.setValue(SettingsKeys::KeyMgmtPos, QPoint(130, 140));
        settings.setValue(SettingsKeys::KeyMgmtSize, QSize(640, 380));
    }
    GpgME::GpgContext ctx;
    KeyMgmt window(&ctx);
    QCOMPARE(window.size(), expectedSize);
    // Without restoring, the position is left to the system, so there is nothing fixed to compare
    // with.
    if (windowSave)
        QCOMPARE(window.pos(), QPoint(130, 140));

    window.show();
    // The window must really be on the screen before it is resized and moved, or the changes might
    // not reach its geometry before it closes.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.resize(720, 410);
    window.move(60, 70);
    QVERIFY(window.close());
    // Hidden, not destroyed; position and size written whatever windowSave says.
    QVERIFY(!window.isVisible());
    Settings settings;
    QCOMPARE(settings.value(SettingsKeys::KeyMgmtSize).toSize(), QSize(720, 410));
    // The position is compared with what the window reports and not with 60, 70, since a window
    // manager may place it a little differently.
    QCOMPARE(settings.value(SettingsKeys::KeyMgmtPos).toPoint(), window.pos());
    QVERIFY(!settings.value(SettingsKeys::KeyMgmtWindowState).toByteArray().isEmpty());
}

void TestKeyMgmt::showsDetailsOfFirstSelected()
{
    Fixture f({QStringLiteral("keymgmt_rita_public.asc"), QStringLiteral("keymgmt_juergen_public.asc")});
    // Rita is selected first although her row is lower, so getting Jürgen's details shows that the
    // first row counts and not the first selection.
    select(f.list(), Rita);
    select(f.list(), Juergen);
    QString shownId;
    arm(f.alive, [&shownId](QWidget *w) {
        if (!qobject_cast<KeyDetailsDialog *>(w))
            return false;
        for (QGroupBox *box : w->findChildren<QGroupBox *>()) {
            auto *grid = qobject_cast<QGridLayout *>(box->layout());
            // The id is read from row 5, column 1 of the grid in this group box; moving rows in
            // the details dialog means changing the position here.
            if (box->title() == QStringLiteral("Key details") && grid)
                shownId = qobject_cast<QLabel *>(grid->itemAtPosition(5, 1)->widget())->text();
        }
        qobject_cast<QDialog *>(w)->reject();
        return true;
    });
    action(f.window.get(), "showKeyDetailsAct")->trigger();
    // Jürgen's row is above Rita's (sorted by name).
    QCOMPARE(shownId, Juergen);
}

void TestKeyMgmt::generateOpensDialog()
{
    Fixture f;
    QWidget *parent = nullptr;
    QString title;
    arm(f.alive, [&](QWidget *w) {
        if (!qobject_cast<KeyGenDialog *>(w))
            return false;
        // The parent and title are read while the dialog exists; later the pointer is only
        // compared, not used.
        parent = w->parentWidget();
        title = w->windowTitle();
        // Cancelling through the dialog's own button ends the trigger, and the empty key list
        // checked below shows that no key was made.
        w->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
        return true;
    });
    action(f.window.get(), "generateKeyDialogAct")->trigger();
    QCOMPARE(title, QStringLiteral("Generate Key"));
    QCOMPARE(parent, static_cast<QWidget *>(f.window.get()));
    QVERIFY(f.ctx->listKeys().isEmpty());
}

void TestKeyMgmt::mainWindowImportFromEditor()
{
    TestAppDir dir;
    // Has to be stored before the main window is built, so that the wizard does not come up among
    // the dialogs this test answers.
    Settings().setValue(SettingsKeys::WizardShowWizard, false);
    MainWindow w(QStringList{QStringLiteral("zorvane")});
    // Without the fixture there is no destructor to lower the flag, so the tests with a main
    // window do it themselves.
    auto alive = std::make_shared<bool>(true);
    // The armoured block sits between ordinary lines, one with umlauts, so the import has to find
    // the key inside the text of a message.
    const QString text = QStringLiteral("Here is my key, Grüße:\n")
                         + QString::fromLatin1(TestSupport::readFixture(QStringLiteral("keymgmt_rita_public.asc")))
                         + QStringLiteral("\nbye\n");
    QPlainTextEdit *page = w.edit()->curTextPage();
    page->setPlainText(text);
    // Starts as unmodified, so the check after the import would notice if the action had touched
    // the document.
    page->document()->setModified(false);

    int results = 0;
    QWidget *resultParent = nullptr;
    arm(alive, [&](QWidget *d) {
        if (!qobject_cast<KeyImportDetailDialog *>(d))
            return false;
        ++results;
        resultParent = d->parentWidget();
        qobject_cast<QDialog *>(d)->accept();
        return true;
    });
    // The flag is lowered right after this returns and before the assertions, since a failing one
    // leaves the function at once while the handlers still refer to its locals.
    action(&w, "importKeyFromEditAct")->trigger();
    *alive = false;

    QCOMPARE(results, 1);
    // The key management window is hidden: the result comes up over the main window.
    QCOMPARE(resultParent, static_cast<QWidget *>(&w));
    QCOMPARE(page->toPlainText(), text);
    QVERIFY(!page->document()->isModified());
    QVERIFY(rowOf(w.mainKeyList(), Rita) >= 0);
    // The key management window was never shown, yet its list has to follow the import as well.
    QVERIFY(rowOf(w.keyManagement()->keyList(), Rita) >= 0);
}

void TestKeyMgmt::mainWindowImportDialogsOverVisibleWindow_data()
{
    QTest::addColumn<bool>("keyMgmtShown");
    QTest::newRow("key management hidden") << false;
    QTest::newRow("key management shown") << true;
}

// The main window's Keys menu runs the key management window's import actions; their file
// and result dialogs come up over whichever of the two windows the user sees.
void TestKeyMgmt::mainWindowImportDialogsOverVisibleWindow()
{
    QFETCH(bool, keyMgmtShown);
    TestAppDir dir;
    Settings().setValue(SettingsKeys::WizardShowWizard, false);
    MainWindow w(QStringList{QStringLiteral("zorvane")});
    KeyMgmt *km = w.keyManagement();
    if (keyMgmtShown)
        action(&w, "openKeyManagementAct")->trigger();
    QCOMPARE(km->isVisible(), keyMgmtShown);
    // The cases differ only in whether the key management window is visible; the action and the
    // file stay the same.
    QWidget *expected = keyMgmtShown ? static_cast<QWidget *>(km) : static_cast<QWidget *>(&w);

    auto alive = std::make_shared<bool>(true);
    QWidget *fileDialogParent = nullptr;
    QWidget *resultParent = nullptr;
    const QString path = TestSupport::fixturePath(QStringLiteral("keymgmt_rita_public.asc"));
    // Two handlers are needed because the parent is chosen for each dialog: one records it for the
    // file dialog, the other for the result.
    arm(alive, [&](QWidget *d) {
        auto *dialog = qobject_cast<QFileDialog *>(d);
        if (!dialog)
            return false;
        fileDialogParent = dialog->parentWidget();
        return TestSupport::typeIntoFileDialog(dialog, path);
    });
    arm(alive, [&](QWidget *d) {
        if (!qobject_cast<KeyImportDetailDialog *>(d))
            return false;
        resultParent = d->parentWidget();
        qobject_cast<QDialog *>(d)->accept();
        return true;
    });
    bool inMainMenu = false;
    for (QMenu *menu : w.menuBar()->findChildren<QMenu *>()) {
        // The right menu is recognised by the action for importing from the editor, which does not
        // depend on menu titles. It must also hold the key management window's own file import
        // action.
        if (menu->actions().contains(action(&w, "importKeyFromEditAct")))
            inMainMenu = menu->actions().contains(km->importKeyFromFileAct);
    }
    km->importKeyFromFileAct->trigger();
    *alive = false;

    QVERIFY(inMainMenu);
    QCOMPARE(fileDialogParent, expected);
    QCOMPARE(resultParent, expected);
    QVERIFY(rowOf(w.mainKeyList(), Rita) >= 0);
}

void TestKeyMgmt::mainWindowShowsKeyDetails()
{
    TestAppDir dir;
    QVERIFY(dir.importFixture(QStringLiteral("keymgmt_rita_public.asc")));
    QVERIFY(dir.importFixture(QStringLiteral("keymgmt_juergen_public.asc")));
    Settings().setValue(SettingsKeys::WizardShowWizard, false);
    MainWindow w(QStringList{QStringLiteral("zorvane")});
    auto alive = std::make_shared<bool>(true);
    QAction *details = action(&w, "showKeyDetailsAct");
    // The action is enabled although nothing is selected, so the first trigger below really runs
    // and has to cope with an empty selection.
    QVERIFY(details->isEnabled());

    int shown = 0;
    QString shownName;
    QWidget *parent = nullptr;
    // Armed once for both triggers: the first opens no dialog, so the handler is still waiting
    // when the second one does.
    arm(alive, [&](QWidget *d) {
        if (!qobject_cast<KeyDetailsDialog *>(d))
            return false;
        ++shown;
        parent = d->parentWidget();
        for (QGroupBox *box : d->findChildren<QGroupBox *>()) {
            auto *grid = qobject_cast<QGridLayout *>(box->layout());
            // The name is read from row 0, column 1 of the owner's grid and so depends on the
            // layout of the details dialog.
            if (box->title() == QStringLiteral("Owner details") && grid)
                shownName = qobject_cast<QLabel *>(grid->itemAtPosition(0, 1)->widget())->text();
        }
        qobject_cast<QDialog *>(d)->reject();
        return true;
    });
    // Nothing selected: nothing opens.
    details->trigger();
    QCOMPARE(shown, 0);

    select(w.mainKeyList(), Rita);
    details->trigger();
    *alive = false;
    QCOMPARE(shown, 1);
    QCOMPARE(shownName, QStringLiteral("Rita Rsa"));
    QCOMPARE(parent, static_cast<QWidget *>(&w));
}

void TestKeyMgmt::mainWindowOpensKeyManagement()
{
    TestAppDir dir;
    QVERIFY(dir.importFixture(QStringLiteral("keymgmt_rita_public.asc")));
    Settings().setValue(SettingsKeys::WizardShowWizard, false);
    MainWindow w(QStringList{QStringLiteral("zorvane")});
    KeyMgmt *km = w.keyManagement();
    QVERIFY(km);
    // The window exists from the start but hidden, which is what lets the main window use its
    // actions before it has ever been opened.
    QVERIFY(!km->isVisible());
    action(&w, "openKeyManagementAct")->trigger();
    QVERIFY(km->isVisible());
    QCOMPARE(km->parentWidget(), static_cast<QWidget *>(&w));

    // Its export reports through the main window's status bar.
    check(km->keyList(), Rita);
    QTemporaryDir out;
    auto alive = std::make_shared<bool>(true);
    FileDialogSeen dialog;
    answerFileDialog(alive, out.filePath(QStringLiteral("rita.asc")), &dialog);
    action(km, "exportKeyToFileAct")->trigger();
    *alive = false;
    QVERIFY(dialog.seen);
    // The window only emits its message; finding it in the main window's status bar shows that the
    // two are connected.
    QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("key(s) exported"));

    // Closing hides it; it is shown again later.
    QVERIFY(km->close());
    QVERIFY(!km->isVisible());
    // The same pointer is used after closing, so the window must have been hidden and not deleted.
    action(&w, "openKeyManagementAct")->trigger();
    QVERIFY(km->isVisible());
}

// Supplies main() with a QApplication, which the widgets need. The class is declared in a source
// file, not a header, so its generated moc code is included at the end.
QTEST_MAIN(TestKeyMgmt)
#include "tst_keymgmt.moc"
