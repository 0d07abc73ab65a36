/*
 * Builds the real main window for one scenario after another and checks what a user would meet:
 * menus, actions, toolbars, tabs, dialogs and stored settings. A test makes its own application
 * folder, puts settings, keys or files in it, and only then starts the window, because much of
 * what is checked is decided at startup. It then triggers actions or key presses and compares the
 * widgets, the settings and the files on disk. Modal dialogs block the call that opens them, so
 * the answer to a dialog is armed before the step that raises it.
 */
#include "mainwindowhelpers.h"

#include "core/appdir.h"
#include "core/settings.h"
#include "gpg/gpgcontext.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableWidget>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <QWizard>
#include <QtTest>

using namespace MwTest;

namespace {

// The entries of a menu as "text|text|-|text" ("-" for a separator).
QString entries(const QMenu *menu)
{
    // Texts keep their mnemonic ampersands, and a submenu adds only its own title, so the File
    // menu begins "&New|&Open...|-|&Save". Order and separators are part of every comparison made
    // with this text.
    QStringList out;
    for (const QAction *act : menu->actions())
        out << (act->isSeparator() ? QStringLiteral("-") : act->text());
    return out.join(QLatin1Char('|'));
}

// The title must match exactly, ampersand included. Gives nullptr when no title matches, and
// entries() dereferences what it gets, so menus() checks the result before passing it on.
QMenu *menuNamed(const MainWindow *w, const QString &title)
{
    for (QAction *act : w->menuBar()->actions()) {
        if (act->text() == title)
            return act->menu();
    }
    return nullptr;
}

// Titles come in menu bar order, so comparing the list also checks the order. QWidget::actions()
// includes hidden actions too, so a menu missing from the list is really absent and not just
// invisible.
QStringList menuBarTitles(const MainWindow *w)
{
    QStringList titles;
    for (const QAction *act : w->menuBar()->actions())
        titles << act->text();
    return titles;
}

// An unreadable file and an empty one both give empty bytes. The file is opened without text
// translation, so line ends are compared as they are on disk.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates or truncates the file but does not create its folder, which is why callers run mkpath()
// first for subfolders. The file is closed on return, so its bytes are written out before a window
// reads them.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Opens PATH in a new tab and types TYPED at its end, so the tab is modified.
void openModified(MainWindow *w, const QString &path, const QString &typed)
{
    // The window's first untitled tab stays where it is, so a file opened right after the start
    // lands at index 1. The cursor goes to the end before the insertion: "first\n" with "added"
    // typed becomes "first\nadded". Inserting counts as an edit and sets the document's modified
    // flag.
    w->edit()->newTab();
    w->edit()->loadFile(path);
    QPlainTextEdit *page = w->edit()->curTextPage();
    page->moveCursor(QTextCursor::End);
    page->insertPlainText(typed);
}

// Records URLs handed to the desktop's opener.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // QDesktopServices calls the handler by its name, so this must remain a slot called open that
    // takes a single QUrl.
    void open(const QUrl &url) { urls << url; }
};

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data is not a
// test: it fills the table for the slot of the same name, which then runs once per row. Helpers
// therefore live outside the slots, as free functions or lambdas.
class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void firstStart();
    void storedKeyServersKept();
    void actions_data();
    void actions();
    void menus_data();
    void menus();
    void steganographyMenuWhenAsked();
    void windowActionsEnabled();
    void geometry_data();
    void geometry();
    void keySaveKeepsCheckedPrivateKeys();
    void keySaveOffRemovesList();
    void closingLastTabDisablesTabActions();
    void ctrlTOpensTab();
    void cryptShortcutsWinInTextFields_data();
    void cryptShortcutsWinInTextFields();
    void commandLineFile_data();
    void commandLineFile();
    void helpOpensInTab();
    void aboutBox();
    void onlinePages();
    void statusBarText();
    void appearanceAfterSettings();
    void attachmentFolderWatch_data();
    void attachmentFolderWatch();

    void closeWithoutModifiedTabs();
    void oneModifiedTabAsks_data();
    void oneModifiedTabAsks();
    void threeModifiedTabsListDialog();
    void cancelledQuitEmptiesPasswordCache();
};

void TestMainWindow::firstStart()
{
    // Declared before the window, here and in the other tests, so that it outlives it: locals are
    // destroyed in reverse order, and the settings file the window uses lies in this folder.
    TestAppDir dir;
    auto w = makeWindow();

    QVERIFY(w->isVisible());
    QCOMPARE(w->windowTitle(), QStringLiteral("zorvane"));
    QCOMPARE(w->pos(), QPoint(100, 100));
    QCOMPARE(w->size(), QSize(800, 450));
    QCOMPARE(w->iconSize(), QSize(24, 24));
    QCOMPARE(w->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    // These two buttons are widgets with a style and an icon size of their own, so the window's
    // values above do not prove that the buttons match them.
    for (const char *name : {"importButton", "fileEncButton"}) {
        auto *button = w->findChild<QToolButton *>(QString::fromLatin1(name));
        QVERIFY(button);
        QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        QCOMPARE(button->popupMode(), QToolButton::InstantPopup);
        QCOMPARE(button->iconSize(), QSize(24, 24));
    }

    auto bar = [&](const char *name) { return w->findChild<QToolBar *>(QString::fromLatin1(name)); };
    // isHidden() is true only for a widget that is itself hidden, while isVisible() also needs its
    // parents to be shown. Together they separate the one toolbar that starts hidden from the four
    // that start on screen.
    QVERIFY(bar("fileToolBar")->isHidden());
    for (const char *name : {"cryptToolBar", "keyToolBar", "editToolBar", "specialEditToolBar"})
        QVERIFY2(bar(name)->isVisible(), name);
    // Its own toolbars (the key management window, a child, has one too).
    for (QToolBar *b : w->findChildren<QToolBar *>(Qt::FindDirectChildrenOnly))
        QCOMPARE(w->toolBarArea(b), Qt::TopToolBarArea);

    auto *dock = w->findChild<QDockWidget *>(QStringLiteral("EncryptDock"));
    QVERIFY(dock);
    QCOMPARE(dock->windowTitle(), QStringLiteral("Encrypt for:"));
    QCOMPARE(w->dockWidgetArea(dock), Qt::RightDockWidgetArea);
    QCOMPARE(dock->allowedAreas(), Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    QCOMPARE(dock->widget(), static_cast<QWidget *>(w->mainKeyList()));
    // findChild() would find a hidden dock as well, so this checks that none was created.
    QVERIFY(!w->findChild<QDockWidget *>(QStringLiteral("AttachmentDock")));

    QCOMPARE(menuBarTitles(w.get()), QStringList({"&File", "&Edit", "&Crypt", "&Keys", "&View", "&Help"}));
    QCOMPARE(entries(menuNamed(w.get(), QStringLiteral("&View"))),
             QStringLiteral("File|Crypt|Key|Edit|Special edit|Encrypt for:"));

    // The first start wizard, beside the window rather than blocking it.
    auto *wizard = w->findChild<QWizard *>();
    // The null check comes first, so a missing wizard fails the test instead of crashing it.
    QVERIFY(wizard && wizard->isVisible() && !wizard->isModal());

    QCOMPARE(w->statusBar()->currentMessage(), QStringLiteral("Ready"));
    QVERIFY(w->findChild<QLabel *>(QStringLiteral("statusBarIcon"))->isHidden());

    QCOMPARE(w->edit()->tabCount(), 1);
    QCOMPARE(w->edit()->tabWidget()->tabText(0), QStringLiteral("untitled1.txt"));

    // Both keyserver keys reach the file without the settings dialog ever opening.
    Settings().sync();
    // Read as raw bytes after the sync, to show that the values reached the disk and are not just
    // defaults supplied when a setting is read. The list is looked up here by its key only; its
    // three entries are compared through Settings below.
    const QByteArray ini = readFile(dir.file(QStringLiteral("conf/zorvane.ini")));
    QVERIFY2(ini.contains("keyserverlist="), ini.constData());
    QVERIFY2(ini.contains("defaultkeyserver=https://keys.openpgp.org"), ini.constData());
    QCOMPARE(Settings().value(SettingsKeys::KeyServerList).toStringList(),
             QStringList({"https://keys.openpgp.org", "https://keyserver.ubuntu.com", "https://pgpkeys.eu"}));
    QCOMPARE(Settings().value(SettingsKeys::DefaultKeyServer).toString(), QStringLiteral("https://keys.openpgp.org"));
}

// A list the user already has is kept as it is, plain-HTTP entries included.
void TestMainWindow::storedKeyServersKept()
{
    TestAppDir dir;
    const QStringList servers{QStringLiteral("http://pgp.mit.edu"), QStringLiteral("http://keys.example.net")};
    Settings().setValue(SettingsKeys::KeyServerList, servers);
    // The second entry of the list, so a window that reset the default to the first entry would be
    // noticed.
    Settings().setValue(SettingsKeys::DefaultKeyServer, QStringLiteral("http://keys.example.net"));
    auto w = makeWindow();
    QCOMPARE(Settings().value(SettingsKeys::KeyServerList).toStringList(), servers);
    QCOMPARE(Settings().value(SettingsKeys::DefaultKeyServer).toString(), QStringLiteral("http://keys.example.net"));
}

void TestMainWindow::actions_data()
{
    // Column names and types must agree with the QFETCH lines in actions(), which look the values
    // up by name at run time.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<QList<QKeySequence>>("shortcuts");
    QTest::addColumn<bool>("hasIcon");

    using KS = QKeySequence;
    // Standard shortcuts differ between platforms, and one key may have several bindings or none,
    // so the expected list is asked from Qt instead of being written out.
    auto std = [](KS::StandardKey key) { return KS::keyBindings(key); };
    // The object name also serves as the row's tag, so a failure names the action and a single
    // action can be run from the command line.
    auto row = [](const char *name, const char *text, const char *tip, const QList<KS> &keys, bool icon) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromUtf8(text) << QString::fromUtf8(tip)
                            << keys << icon;
    };
    // Lists are compared in order, so Ctrl+N has to come first. The first shortcut is also the one
    // a menu shows beside the entry. ctrlTOpensTab() presses both.
    row("newTabAct", "&New", "Open a new file", {KS(Qt::CTRL | Qt::Key_N), KS(Qt::CTRL | Qt::Key_T)}, true);
    row("openAct", "&Open...", "Open an existing file", std(KS::Open), true);
    row("saveAct", "&Save", "Save the current File", std(KS::Save), true);
    row("saveAsAct", "Save &As...", "Save the current File as...", std(KS::SaveAs), true);
    row("printAct", "&Print", "Print Document", std(KS::Print), true);
    row("closeTabAct", "&Close", "Close file", std(KS::Close), false);
    row("quitAct", "&Quit", "Quit Program", std(KS::Quit), true);
    row("undoAct", "&Undo", "Undo Last Edit Action", std(KS::Undo), false);
    row("redoAct", "&Redo", "Redo Last Edit Action", std(KS::Redo), false);
    row("zoomInAct", "Zoom In", "Zoom In", std(KS::ZoomIn), false);
    row("zoomOutAct", "Zoom Out", "Zoom Out", std(KS::ZoomOut), false);
    row("pasteAct", "&Paste", "Paste Text From Clipboard", std(KS::Paste), true);
    row("cutAct", "Cu&t", "Cut the current selection's contents to the clipboard", std(KS::Cut), true);
    row("copyAct", "&Copy", "Copy the current selection's contents to the clipboard", std(KS::Copy), true);
    row("quoteAct", "&Quote", "Quote whole text", {}, true);
    row("selectAllAct", "Select &All", "Select the whole text", std(KS::SelectAll), true);
    row("cleanDoubleLinebreaksAct", "Remove &spacing",
        "Remove double linebreaks, e.g. in pasted text from webmailer", {}, true);
    row("openSettingsAct", "Se&ttings", "Open settings dialog", std(KS::Preferences), false);
    row("encryptAct", "&Encrypt", "Encrypt Message", {KS(Qt::CTRL | Qt::Key_E)}, true);
    row("decryptAct", "&Decrypt", "Decrypt Message", {KS(Qt::CTRL | Qt::Key_D)}, true);
    row("fileEncryptAct", "&Encrypt File", "Encrypt File", {}, false);
    row("fileDecryptAct", "&Decrypt File", "Decrypt File", {}, false);
    row("fileEncryptionAct", "&File Encryption", "Encrypt/Decrypt File", {}, false);
    row("signAct", "&Sign", "Sign Message", {KS(Qt::CTRL | Qt::SHIFT | Qt::Key_I)}, true);
    row("verifyAct", "&Verify", "Verify Message", {KS(Qt::CTRL | Qt::SHIFT | Qt::Key_V)}, true);
    row("importKeyFromEditAct", "&Editor", "Import New Key From Editor", {}, true);
    row("openKeyManagementAct", "Manage &keys", "Open Keymanagement", {}, true);
    row("aboutAct", "&About", "Show the application's About box", {}, true);
    row("openHelpAct", "Integrated Help", "Open integrated Help", {}, false);
    row("openTutorialAct", "Online &Tutorials", "Open Online Tutorials", {}, false);
    row("openTranslateAct", "Translate zorvane", "Translate zorvane yourself", {}, false);
    row("startWizardAct", "Open &Wizard", "Open the wizard", {}, false);
    row("appendSelectedKeysAct", "Append Selected Key(s) To Text", "Append The Selected Keys To Text in Editor",
        {}, false);
    row("copyMailAddressToClipboardAct", "Copy EMail-address", "Copy selected EMailaddress to clipboard", {},
        false);
    row("showKeyDetailsAct", "Show Keydetails", "Show Details for this Key", {}, false);
    // The two tab switches have no text, tool tip or icon and are absent from the lists in
    // menus_data(), so the shortcut is what this row really checks.
    row("switchTabUpAct", "", "", std(KS::NextChild), false);
    row("switchTabDownAct", "", "", std(KS::PreviousChild), false);
    row("cutPgpHeaderAct", "Remove PGP Header", "Remove PGP Header", {}, false);
    row("addPgpHeaderAct", "Add PGP Header", "Add PGP Header", {}, false);
}

void TestMainWindow::actions()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, toolTip);
    QFETCH(QList<QKeySequence>, shortcuts);
    QFETCH(bool, hasIcon);

    TestAppDir dir;
    auto w = makeWindow();
    QAction *act = action(w.get(), name.toLatin1().constData());
    QVERIFY(act);
    // The window itself must be the parent, not a menu or toolbar, so the action lives exactly as
    // long as the window.
    QCOMPARE(act->parent(), static_cast<QObject *>(w.get()));
    QCOMPARE(act->text(), text);
    // Without a tool tip of its own an action shows its text without the mnemonic.
    QCOMPARE(act->toolTip().remove(QLatin1Char('&')), toolTip.remove(QLatin1Char('&')));
    QCOMPARE(act->shortcuts(), shortcuts);
    QCOMPARE(!act->icon().isNull(), hasIcon);
    QVERIFY(act->statusTip().isEmpty());
}

void TestMainWindow::menus_data()
{
    // The View menu is compared in firstStart() and the steganography menu in its own test,
    // because that one depends on a setting.
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("expected");
    QTest::newRow("file") << "&File" << "&New|&Open...|-|&Save|Save &As...|-|&Print|-|&Close|&Quit";
    QTest::newRow("edit") << "&Edit"
                          << "&Undo|&Redo|-|Zoom In|Zoom Out|-|&Copy|Cu&t|&Paste|Select &All|&Quote|"
                             "Remove &spacing|-|Se&ttings";
    QTest::newRow("crypt") << "&Crypt" << "&Encrypt|&Decrypt|-|&Sign|&Verify|-|&Encrypt File|&Decrypt File|&File Encryption";
    QTest::newRow("keys") << "&Keys" << "&Import Key From...|Manage &keys";
    QTest::newRow("help") << "&Help"
                          << "Integrated Help|Open &Wizard|-|Online &Tutorials|Translate zorvane|-|&About";
}

void TestMainWindow::menus()
{
    QFETCH(QString, menu);
    QFETCH(QString, expected);
    TestAppDir dir;
    auto w = makeWindow();
    QMenu *m = menuNamed(w.get(), menu);
    QVERIFY(m);
    QCOMPARE(entries(m), expected);
    if (menu == QStringLiteral("&Keys")) {
        // first() is valid because the comparison above has just shown that the menu is not empty
        // and starts with the import entry.
        QMenu *import = m->actions().first()->menu();
        QVERIFY(import);
        // The key management window's three import actions around the editor entry.
        QCOMPARE(entries(import), QStringLiteral("&File|&Editor|&Clipboard|&Keyserver"));
        QVERIFY(!import->icon().isNull());
        // The toolbar button and the menu bar share one menu object, so an entry added to it
        // appears in both places.
        QCOMPARE(w->findChild<QToolButton *>(QStringLiteral("importButton"))->menu(), import);
    }
}

void TestMainWindow::steganographyMenuWhenAsked()
{
    TestAppDir dir;
    // Stored before the window is built, because this test covers the menu at startup.
    // appearanceAfterSettings() covers switching it while the window is open.
    Settings().setValue(SettingsKeys::AdvancedSteganography, true);
    auto w = makeWindow();
    QCOMPARE(menuBarTitles(w.get()),
             QStringList({"&File", "&Edit", "&Crypt", "&Keys", "&Steganography", "&View", "&Help"}));
    QCOMPARE(entries(menuNamed(w.get(), QStringLiteral("&Steganography"))),
             QStringLiteral("Remove PGP Header|Add PGP Header"));
}

void TestMainWindow::windowActionsEnabled()
{
    TestAppDir dir;
    auto w = makeWindow();
    // Every window behind an action is part of the program: none is shown disabled.
    const char *windows[] = {"fileEncryptAct", "fileDecryptAct", "openSettingsAct", "startWizardAct"};
    for (const char *name : windows)
        QVERIFY2(action(w.get(), name)->isEnabled(), name);
    // Tab changes touch the tab actions only.
    w->edit()->closeTab();
    // encryptAct stands for the actions that need a tab and startWizardAct for those that do not.
    // closingLastTabDisablesTabActions() goes through the longer lists.
    QVERIFY(!action(w.get(), "encryptAct")->isEnabled());
    QVERIFY(action(w.get(), "startWizardAct")->isEnabled());
    w->edit()->newTab();
    QVERIFY(action(w.get(), "encryptAct")->isEnabled());
    QVERIFY(action(w.get(), "startWizardAct")->isEnabled());
}

void TestMainWindow::geometry_data()
{
    QTest::addColumn<bool>("windowSave");
    QTest::addColumn<QPoint>("expectedPos");
    QTest::addColumn<QSize>("expectedSize");
    // Both rows store the same position and size and differ only in the switch. The first row
    // expects the values firstStart() finds with nothing stored.
    QTest::newRow("stored geometry ignored") << false << QPoint(100, 100) << QSize(800, 450);
    QTest::newRow("stored geometry used") << true << QPoint(210, 120) << QSize(640, 480);
}

void TestMainWindow::geometry()
{
    QFETCH(bool, windowSave);
    QFETCH(QPoint, expectedPos);
    QFETCH(QSize, expectedSize);

    TestAppDir dir;
    {
        // The inner block ends this Settings object before the window starts and reads the values.
        Settings s;
        s.setValue(SettingsKeys::WindowSave, windowSave);
        s.setValue(SettingsKeys::WindowPos, QPoint(210, 120));
        s.setValue(SettingsKeys::WindowSize, QSize(640, 480));
    }
    auto w = makeWindow();
    QCOMPARE(w->pos(), expectedPos);
    QCOMPARE(w->size(), expectedSize);

    // Written on close whatever window/windowSave says.
    w->resize(700, 500);
    // 700x500 at (150, 130) differs from the defaults and from the stored geometry, so the values
    // read back after closing can only come from this resize and move.
    w->move(150, 130);
    QVERIFY(w->close());
    Settings s;
    QCOMPARE(s.value(SettingsKeys::WindowSize).toSize(), QSize(700, 500));
    QCOMPARE(s.value(SettingsKeys::WindowPos).toPoint(), QPoint(150, 130));
    // The state is an opaque block of bytes, so only its presence is checked. Later tests use the
    // same key as the sign that a close went through.
    QVERIFY(!s.value(SettingsKeys::WindowState).toByteArray().isEmpty());
}

void TestMainWindow::keySaveKeepsCheckedPrivateKeys()
{
    TestAppDir dir;
    QVERIFY(importAliceBobCarol(dir));
    Settings().setValue(SettingsKeys::KeysKeySave, true);
    {
        // The block destroys the first window before the second is built, so the second can know
        // the checked keys only from the settings.
        auto w = makeWindow();
        check(w->mainKeyList(), AliceId);
        check(w->mainKeyList(), CarolId);
        QVERIFY(w->close());
    }
    // Two keys were checked but one is stored: Carol's is left out because only private keys are
    // remembered.
    QCOMPARE(Settings().value(SettingsKeys::KeysKeyList).toStringList(), QStringList{AliceId});

    auto w = makeWindow();
    QCOMPARE(w->mainKeyList()->getChecked(), QStringList{AliceId});

    // Nothing private checked: an empty text, not a stale list.
    setCheck(w->mainKeyList(), AliceId, Qt::Unchecked);
    check(w->mainKeyList(), CarolId);
    QVERIFY(w->close());
    // Compared as a QVariant on purpose. A missing setting would give an invalid value, and
    // toString() would turn that into the same empty text.
    QCOMPARE(Settings().value(SettingsKeys::KeysKeyList), QVariant(QString()));
}

void TestMainWindow::keySaveOffRemovesList()
{
    TestAppDir dir;
    QVERIFY(importAliceBobCarol(dir));
    Settings().setValue(SettingsKeys::KeysKeyList, QStringList{AliceId});
    auto w = makeWindow();
    // KeysKeySave is not set in this test, so the stored list must have no effect at startup.
    QVERIFY(w->mainKeyList()->getChecked().isEmpty());
    // A key is checked so that there is something the window could store on closing. The setting
    // must be gone afterwards, not merely empty as in the test above.
    check(w->mainKeyList(), BobId);
    QVERIFY(w->close());
    QVERIFY(!Settings().contains(SettingsKeys::KeysKeyList));
}

void TestMainWindow::closingLastTabDisablesTabActions()
{
    TestAppDir dir;
    auto w = makeWindow();
    // All of these start enabled, undo and redo included, although nothing has been typed yet:
    // they follow the presence of a tab, not the undo history.
    const char *tabActions[] = {"printAct",      "saveAct",        "saveAsAct",
                                "quoteAct",      "cutAct",         "copyAct",
                                "pasteAct",      "closeTabAct",    "selectAllAct",
                                "signAct",       "encryptAct",     "decryptAct",
                                "redoAct",       "undoAct",        "zoomOutAct",
                                "zoomInAct",     "cleanDoubleLinebreaksAct", "appendSelectedKeysAct",
                                "importKeyFromEditAct", "cutPgpHeaderAct", "addPgpHeaderAct"};
    for (const char *name : tabActions)
        QVERIFY2(action(w.get(), name)->isEnabled(), name);

    action(w.get(), "closeTabAct")->trigger();
    QCOMPARE(w->edit()->tabCount(), 0);
    for (const char *name : tabActions)
        QVERIFY2(!action(w.get(), name)->isEnabled(), name);
    // Actions that need no tab stay usable.
    for (const char *name : {"newTabAct", "openAct", "quitAct", "aboutAct", "openHelpAct"})
        QVERIFY2(action(w.get(), name)->isEnabled(), name);

    action(w.get(), "newTabAct")->trigger();
    QCOMPARE(w->edit()->tabCount(), 1);
    // The number keeps counting after a tab is closed, so the name untitled1.txt does not come
    // back.
    QCOMPARE(w->edit()->tabWidget()->tabText(0), QStringLiteral("untitled2.txt"));
    for (const char *name : tabActions)
        QVERIFY2(action(w.get(), name)->isEnabled(), name);

    // A help tab counts as a tab.
    action(w.get(), "closeTabAct")->trigger();
    action(w.get(), "openHelpAct")->trigger();
    // Closing the last tab has just disabled this action, so it can only be enabled again because
    // of the help tab.
    QVERIFY(action(w.get(), "encryptAct")->isEnabled());
}

void TestMainWindow::ctrlTOpensTab()
{
    TestAppDir dir;
    auto w = makeWindow();
    w->activateWindow();
    // Window shortcuts are delivered only in the active window, and activation may take a while,
    // so a key sent earlier could be lost.
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QTest::keyClick(w->edit()->curTextPage(), Qt::Key_T, Qt::ControlModifier);
    QCOMPARE(w->edit()->tabCount(), 2);
    // curTextPage() is asked again because Ctrl+T has made the new tab current. Keeping the
    // earlier page would send the key to a tab in the background.
    QTest::keyClick(w->edit()->curTextPage(), Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(w->edit()->tabCount(), 3);
    QCOMPARE(w->edit()->tabWidget()->tabText(2), QStringLiteral("untitled3.txt"));
    QCOMPARE(w->edit()->tabWidget()->currentIndex(), 2);
}

// The text widgets bind Ctrl+E and Ctrl+D to cursor moves and deleting on X11 desktops; the
// window's Encrypt and Decrypt must still win, and the text must stay as it was.
void TestMainWindow::cryptShortcutsWinInTextFields_data()
{
    QTest::addColumn<QString>("actionName");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("inSearchField");
    QTest::newRow("encrypt in editor") << QStringLiteral("encryptAct") << int(Qt::Key_E) << false;
    QTest::newRow("decrypt in editor") << QStringLiteral("decryptAct") << int(Qt::Key_D) << false;
    QTest::newRow("encrypt in key search") << QStringLiteral("encryptAct") << int(Qt::Key_E) << true;
    QTest::newRow("decrypt in key search") << QStringLiteral("decryptAct") << int(Qt::Key_D) << true;
}

void TestMainWindow::cryptShortcutsWinInTextFields()
{
    QFETCH(QString, actionName);
    QFETCH(int, key);
    QFETCH(bool, inSearchField);

    TestAppDir dir;
    auto w = makeWindow();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QPlainTextEdit *page = w->edit()->curTextPage();
    page->setPlainText(QStringLiteral("hello"));
    QWidget *target = page;
    if (inSearchField) {
        target = w->mainKeyList()->findChild<QLineEdit *>();
        QVERIFY(target);
        static_cast<QLineEdit *>(target)->setText(QStringLiteral("hello"));
        // setText() leaves the cursor at the end, where neither editing key would change anything.
        // From position 0 a Ctrl+E taken by the field would move the cursor to 5, and a Ctrl+D
        // would leave "ello", so both would show.
        static_cast<QLineEdit *>(target)->setCursorPosition(0);
    } else {
        page->moveCursor(QTextCursor::Start);
    }
    target->setFocus();
    // The focus change may need the event loop, so the check is repeated until it holds or times
    // out.
    QTRY_VERIFY(target->hasFocus());

    QAction *act = action(w.get(), actionName.toLatin1().constData());
    QSignalSpy triggered(act, &QAction::triggered);
    // Whatever the operation says about a plain text or no recipients is answered.
    TestSupport::answerMessageBox(QMessageBox::Ok);
    // The action runs inside keyClick(), which does not return while a message box is open. The
    // answer therefore has to be armed before the key is sent.
    QTest::keyClick(target, Qt::Key(key), Qt::ControlModifier);
    // A count of 0 would mean that the text widget had used the key itself, and more than 1 that a
    // single press had run the action twice.
    QCOMPARE(triggered.count(), 1);
    QCOMPARE(page->toPlainText(), QStringLiteral("hello"));
    if (inSearchField) {
        QCOMPARE(static_cast<QLineEdit *>(target)->text(), QStringLiteral("hello"));
        QCOMPARE(static_cast<QLineEdit *>(target)->cursorPosition(), 0);
    } else {
        QCOMPARE(page->textCursor().position(), 0);
    }
}

void TestMainWindow::commandLineFile_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    // The umlaut and the sharp s check that the file is read as UTF-8.
    QTest::newRow("existing file") << "message.txt" << "message.txt" << "Grüße aus der Datei\n";
    QTest::newRow("option") << "-d" << "untitled1.txt" << "";
    QTest::newRow("missing file") << "missing.txt" << "untitled1.txt" << "";
}

void TestMainWindow::commandLineFile()
{
    QFETCH(QString, argument);
    QFETCH(QString, title);
    QFETCH(QString, text);

    TestAppDir dir;
    QVERIFY(writeFile(dir.file(QStringLiteral("message.txt")), QByteArray("Grüße aus der Datei\n")));
    // An option is passed on unchanged, while a file name becomes a path in the test folder. For
    // "missing.txt" nothing exists at that path.
    const QString arg = argument.startsWith(QLatin1Char('-')) ? argument : dir.file(argument);
    auto w = makeWindow({QStringLiteral("zorvane"), arg});
    // One tab in every row: an existing file takes the place of the untitled tab and is not opened
    // beside it.
    QCOMPARE(w->edit()->tabCount(), 1);
    QCOMPARE(w->edit()->tabWidget()->tabText(0), title);
    // The local variable text from QFETCH hides the helper function of that name, so the namespace
    // has to be written out.
    QCOMPARE(MwTest::text(w.get()), text);
    QVERIFY(!w->edit()->curTextPage()->document()->isModified());
}

void TestMainWindow::helpOpensInTab()
{
    TestAppDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("help"));
    QVERIFY(writeFile(dir.file(QStringLiteral("help/docu.html")), "<html><body><p>Offline help</p></body></html>"));
    auto w = makeWindow();

    action(w.get(), "openHelpAct")->trigger();
    QCOMPARE(w->edit()->tabCount(), 2);
    QCOMPARE(w->edit()->tabWidget()->tabText(1), QStringLiteral("help"));
    QTextBrowser *browser = w->edit()->curHelpPage();
    QVERIFY(browser);
    // The source must be a local file URL inside the test folder, which shows that help is read
    // from the program's own folder.
    QCOMPARE(browser->source(), QUrl::fromLocalFile(dir.file(QStringLiteral("help/docu.html"))));
    QVERIFY(browser->toPlainText().contains(QStringLiteral("Offline help")));

    // Every request opens another tab; anchors pass through.
    w->openHelp(QStringLiteral("docu.html#content"));
    QCOMPARE(w->edit()->tabCount(), 3);
    // fragment() gives the part after the "#". If the whole text had been taken as a file name,
    // the "#" would have been escaped and the fragment would be empty.
    QCOMPARE(w->edit()->curHelpPage()->source().fragment(), QStringLiteral("content"));
}

void TestMainWindow::aboutBox()
{
    TestAppDir dir;
    // The version belongs to the application object, not to this window, so it stays set for the
    // tests that follow.
    QCoreApplication::setApplicationVersion(QStringLiteral("0.3.3"));
    auto w = makeWindow();

    QString title, text, button;
    bool logo = false;
    // The callback runs while the dialog is open and must close it, or trigger() would not return.
    // Findings are carried out in locals because QVERIFY and QCOMPARE leave with a plain return,
    // which does not fit a lambda that returns a bool.
    TestSupport::onNextModal([&](QWidget *dialog) {
        if (dialog->objectName() != QStringLiteral("aboutDialog"))
            return false;
        title = dialog->windowTitle();
        text = dialog->findChild<QLabel *>(QStringLiteral("aboutText"))->text();
        // Row 0 holds the logo, across all columns.
        auto *grid = qobject_cast<QGridLayout *>(dialog->layout());
        int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(0, &row, &column, &rowSpan, &columnSpan);
        auto *label = qobject_cast<QLabel *>(grid->itemAt(0)->widget());
        // The pixmap must be empty exactly when the logo resource does not exist, so the check
        // holds for a build with the image and for one without it.
        logo = label && row == 0 && columnSpan == 3
            && label->pixmap().isNull() == !QFile::exists(QStringLiteral(":/zorvane-logo.png"));
        auto *close = dialog->findChild<QPushButton *>();
        button = close->text();
        close->click();
        return true;
    });
    action(w.get(), "aboutAct")->trigger();

    QCOMPARE(title, QStringLiteral("About zorvane"));
    QVERIFY(text.startsWith(QStringLiteral("<center><h2>zorvane 0.3.3</h2></center>")));
    QVERIFY(text.contains(QStringLiteral("<br><br> Built with Qt ") + QString::fromLatin1(qVersion())
                          + QStringLiteral(" and GPGME ") + GpgME::GpgContext::getGpgmeVersion()));
    QVERIFY(text.endsWith(QStringLiteral("</center>")));
    // An empty version would let the contains() check above pass without showing anything, so it
    // is ruled out here.
    QVERIFY(!GpgME::GpgContext::getGpgmeVersion().isEmpty());
    QCOMPARE(button, QStringLiteral("&Close"));
    QVERIFY(logo);
}

void TestMainWindow::onlinePages()
{
    TestAppDir dir;
    auto w = makeWindow();
    UrlCatcher catcher;
    // While the handler is set, https addresses go to the catcher and no browser is started.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    action(w.get(), "openTutorialAct")->trigger();
    action(w.get(), "openTranslateAct")->trigger();
    // Removed before the comparisons, since a failed one returns at once and would leave Qt with a
    // handler pointing at a destroyed object.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));

    QCOMPARE(catcher.urls.size(), 2);
    QCOMPARE(catcher.urls.at(0).path(), QStringLiteral("/docu.html"));
    QCOMPARE(catcher.urls.at(1).path(), QStringLiteral("/docu_translate.html"));
    // The hosts are compared only with each other, so the site can move without a change here as
    // long as both pages move together.
    QCOMPARE(catcher.urls.at(0).host(), catcher.urls.at(1).host());
}

void TestMainWindow::statusBarText()
{
    TestAppDir dir;
    auto w = makeWindow();
    w->setStatusBarText(QStringLiteral("key(s) exported"));
    QCOMPARE(w->statusBar()->currentMessage(), QStringLiteral("key(s) exported"));
}

void TestMainWindow::appearanceAfterSettings()
{
    TestAppDir dir;
    // 0 is the value of Qt::ToolButtonIconOnly. No icon size is stored, so the window starts with
    // its 24x24 default.
    Settings().setValue(SettingsKeys::ToolbarIconStyle, 0);
    auto w = makeWindow();
    QCOMPARE(w->iconSize(), QSize(24, 24));
    QCOMPARE(w->toolButtonStyle(), Qt::ToolButtonIconOnly);

    Settings().setValue(SettingsKeys::AdvancedSteganography, true);
    TestSupport::onNextModal([](QWidget *dialog) { return dialog->close(); });
    // The slot is called by name, and the call fails the test if no such slot exists. Within one
    // thread it runs directly, so the dialog has been closed and the settings applied by the next
    // line.
    QVERIFY(QMetaObject::invokeMethod(w.get(), "openSettingsDialog"));
    // Nothing stored: the size after the settings is the larger one.
    QCOMPARE(w->iconSize(), QSize(32, 32));
    auto *button = w->findChild<QToolButton *>(QStringLiteral("importButton"));
    QCOMPARE(button->iconSize(), QSize(32, 32));
    QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
    QCOMPARE(menuBarTitles(w.get()),
             QStringList({"&File", "&Edit", "&Crypt", "&Keys", "&Steganography", "&View", "&Help"}));

    Settings().setValue(SettingsKeys::AdvancedSteganography, false);
    // 12x12 differs from both sizes seen so far, so it shows that a stored size is used. Switching
    // the menu off in the same round shows that it is removed again without a restart.
    Settings().setValue(SettingsKeys::ToolbarIconSize, QSize(12, 12));
    TestSupport::onNextModal([](QWidget *dialog) { return dialog->close(); });
    QVERIFY(QMetaObject::invokeMethod(w.get(), "openSettingsDialog"));
    QCOMPARE(w->iconSize(), QSize(12, 12));
    QCOMPARE(menuBarTitles(w.get()), QStringList({"&File", "&Edit", "&Crypt", "&Keys", "&View", "&Help"}));
}

void TestMainWindow::attachmentFolderWatch_data()
{
    QTest::addColumn<bool>("parseMime");
    QTest::addColumn<int>("files");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("tip");
    // One file has a sentence of its own; from two files on the number is put into the plural
    // text.
    QTest::newRow("one file") << true << 1 << true << "There is one unencrypted file in attachment folder";
    QTest::newRow("three files") << true << 3 << true << "There are 3 unencrypted files in attachment folder";
    QTest::newRow("empty folder") << true << 0 << false << "";
    // Files are present in this row, so only the switched-off setting can keep the icon hidden.
    QTest::newRow("watch off") << false << 2 << false << "";
}

void TestMainWindow::attachmentFolderWatch()
{
    QFETCH(bool, parseMime);
    QFETCH(int, files);
    QFETCH(bool, shown);
    QFETCH(QString, tip);

    TestAppDir dir;
    Settings().setValue(SettingsKeys::MimeParseMime, parseMime);
    QDir(dir.path()).mkpath(QStringLiteral("attachments"));
    // With 0 files the loop does nothing, but the folder has already been made, so that row tests
    // an empty folder and not a missing one.
    for (int i = 0; i < files; ++i)
        QVERIFY(writeFile(dir.file(QStringLiteral("attachments/f%1.txt").arg(i)), "x"));
    auto w = makeWindow();
    auto *icon = w->findChild<QLabel *>(QStringLiteral("statusBarIcon"));
    // Called directly, so the test does not depend on when a change in the folder is noticed.
    QVERIFY(QMetaObject::invokeMethod(w.get(), "checkAttachmentFolder"));
    QCOMPARE(icon->isVisible(), shown);
    QCOMPARE(icon->statusTip(), tip);

    // Emptied again: the icon goes.
    if (shown) {
        // This removes the folder itself and not only its files, so the second check also covers a
        // folder that no longer exists.
        QDir(dir.file(QStringLiteral("attachments"))).removeRecursively();
        QVERIFY(QMetaObject::invokeMethod(w.get(), "checkAttachmentFolder"));
        QVERIFY(!icon->isVisible());
    }
}

void TestMainWindow::closeWithoutModifiedTabs()
{
    TestAppDir dir;
    auto w = makeWindow();
    w->edit()->newTab();
    // An untouched untitled tab and a help tab are both open: neither holds unsaved text, so
    // neither may raise a question.
    w->openHelp(QStringLiteral("docu.html"));
    bool asked = false;
    auto armed = noteMessageBox(&asked);
    QVERIFY(w->close());
    *armed = false;
    // A successful close is not proof enough, because a question answered with Discard would let
    // the window close too.
    QVERIFY(!asked);
    QVERIFY(Settings().contains(SettingsKeys::WindowState));
}

void TestMainWindow::oneModifiedTabAsks_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QByteArray>("onDisk");
    // Each row gives the button pressed, whether the window closes and what notes.txt then holds.
    // Only Save puts the typed text on disk.
    QTest::newRow("save") << int(QMessageBox::Save) << true << QByteArray("first\nadded");
    QTest::newRow("discard") << int(QMessageBox::Discard) << true << QByteArray("first\n");
    QTest::newRow("cancel") << int(QMessageBox::Cancel) << false << QByteArray("first\n");
}

void TestMainWindow::oneModifiedTabAsks()
{
    QFETCH(int, answer);
    QFETCH(bool, closes);
    QFETCH(QByteArray, onDisk);

    TestAppDir dir;
    const QString path = dir.file(QStringLiteral("notes.txt"));
    QVERIFY(writeFile(path, "first\n"));
    auto w = makeWindow();
    openModified(w.get(), path, QStringLiteral("added"));
    w->edit()->newTab(); // the modified tab is not the current one

    TestSupport::SeenBox box;
    // Armed before close(), which blocks on the question until a button is pressed.
    TestSupport::answerMessageBox(QMessageBox::StandardButton(answer), &box);
    QCOMPARE(w->close(), closes);
    QVERIFY(box.seen);
    QCOMPARE(box.title, QStringLiteral("Unsaved document"));
    QVERIFY(box.text.contains(QStringLiteral("The document \"notes.txt\" has been modified.")));
    QCOMPARE(readFile(path), onDisk);
    QCOMPARE(w->isVisible(), !closes);
    // The untitled tab is 0, notes.txt is 1 and the new tab, current until now, is 2. The window
    // has moved to the tab it asks about, and after Cancel it stays there.
    QCOMPARE(w->edit()->tabWidget()->currentIndex(), 1);
    // Window state is written only when the close goes through, so a cancelled one leaves the
    // settings without it.
    QCOMPARE(Settings().contains(SettingsKeys::WindowState), closes);
}

void TestMainWindow::threeModifiedTabsListDialog()
{
    TestAppDir dir;
    const QStringList names{"a.txt", "b.txt", "c.txt"};
    auto w = makeWindow();
    // The first untitled tab stays open but unmodified, so there are four tabs and the dialog must
    // still speak of 3 files.
    for (const QString &name : names) {
        QVERIFY(writeFile(dir.file(name), "old\n"));
        openModified(w.get(), dir.file(name), QStringLiteral("new"));
    }

    QString label;
    QStringList rows;
    TestSupport::onNextModal([&](QWidget *dialog) {
        // The class is compared by name through the meta object, so the test does not need the
        // dialog's header.
        if (!dialog->inherits("QuitDialog"))
            return false;
        for (QLabel *l : dialog->findChildren<QLabel *>()) {
            if (l->text().contains(QStringLiteral("unsaved information")))
                label = l->text();
        }
        auto *table = dialog->findChild<QTableWidget *>();
        // Column 1 holds the file name and column 0 its check box. Unchecking b.txt leaves two
        // files to be saved.
        for (int row = 0; row < table->rowCount(); ++row) {
            rows << table->item(row, 1)->text();
            if (table->item(row, 1)->text() == QStringLiteral("b.txt"))
                table->item(row, 0)->setCheckState(Qt::Unchecked);
        }
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Save)->click();
        return true;
    });
    QVERIFY(w->close());

    QVERIFY(label.contains(QStringLiteral("3 files contain unsaved information.")));
    // Sorted so that the test does not depend on the order of the rows in the table.
    rows.sort();
    QCOMPARE(rows, names);
    QCOMPARE(readFile(dir.file(QStringLiteral("a.txt"))), QByteArray("old\nnew"));
    // The unchecked file keeps its old content, and its unsaved text does not stop the window from
    // closing.
    QCOMPARE(readFile(dir.file(QStringLiteral("b.txt"))), QByteArray("old\n"));
    QCOMPARE(readFile(dir.file(QStringLiteral("c.txt"))), QByteArray("old\nnew"));
}

void TestMainWindow::cancelledQuitEmptiesPasswordCache()
{
    TestAppDir dir;
    QVERIFY(dir.importFixture(QStringLiteral("mw_dave_secret.asc")));
    Settings().setValue(SettingsKeys::GeneralRememberPassword, true);
    int code = -1;
    // An imported key has no trust assigned, and gpg in batch use would refuse to encrypt to it,
    // hence the trust model "always".
    const QByteArray message = dir.gpg({"--armor", "--trust-model", "always", "-r", DaveId, "--encrypt"},
                                       "for dave", &code);
    QCOMPARE(code, 0);

    auto w = makeWindow();
    // Every call opens another tab and leaves the decrypted text in it, so the two calls before
    // the quit produce the two modified tabs the list dialog needs. A QCOMPARE failing in here
    // leaves only the lambda; the failure is recorded, but the test goes on.
    auto decryptOnce = [&](bool *asked) {
        w->edit()->newTab();
        setText(w.get(), QString::fromLatin1(message));
        auto armed = answerPassword(QStringLiteral("dave-pass"), asked);
        action(w.get(), "decryptAct")->trigger();
        *armed = false;
        QCOMPARE(text(w.get()), QStringLiteral("for dave"));
    };

    bool asked = false;
    decryptOnce(&asked);
    // The first decryption must ask, or the silence of the second would prove nothing about the
    // cache.
    QVERIFY(asked);
    // Reset before each further call, so that an earlier prompt is not mistaken for a new one.
    asked = false;
    decryptOnce(&asked);
    QVERIFY2(!asked, "the remembered password is used");

    // Two modified tabs: the list dialog; Cancel keeps everything.
    TestSupport::onNextModal([](QWidget *dialog) {
        if (!dialog->inherits("QuitDialog"))
            return false;
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
        return true;
    });
    QVERIFY(!w->close());
    QVERIFY(w->isVisible());
    // The first untitled tab and the two decrypted ones: Cancel has closed none of them.
    QCOMPARE(w->edit()->tabCount(), 3);
    QVERIFY(!Settings().contains(SettingsKeys::WindowState));

    asked = false;
    // The same message and key as before, so a new prompt can only mean that the password
    // remembered earlier is gone.
    decryptOnce(&asked);
    QVERIFY2(asked, "the cancelled quit forgot the password");
}

// Provides main() with an application object, which widgets need. The include below it is required
// because the Q_OBJECT classes are defined in this source file and not in a header.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
