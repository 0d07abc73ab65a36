/*
 * Drives the settings dialog from a real main window and checks what the window, its menus, its
 * tool bars and the stored settings hold afterwards. Each test makes a TestAppDir first, so that
 * settings and keyring lie in a directory of its own, and then builds the window. Triggering the
 * settings action blocks until the dialog is closed, so the answer has to be armed beforehand; a
 * timer then delivers it from inside the dialog's event loop. The language test goes further and
 * runs the startup loop itself, to see one window replaced by another.
 */
#include "mainwindowhelpers.h"

#include "app/startup.h"
#include "core/settings.h"
#include "ui/settings/settingsdialog.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

using namespace MwTest;

namespace {

using TestSupport::readFile;
using TestSupport::writeFile;

// Compares the whole text with its ampersand, so "&View" finds the menu only in the untranslated
// window. Gives null when no entry matches.
QMenu *menuNamed(const QMainWindow *w, const QString &title)
{
    const QList<QAction *> entries = w->menuBar()->actions();
    for (QAction *a : entries) {
        if (a->text() == title)
            return a->menu();
    }
    return nullptr;
}

// Keeps the order of the menu bar, so comparing the list checks where a menu stands as well as
// whether it is there.
QStringList menuBarTitles(const QMainWindow *w)
{
    QStringList titles;
    const QList<QAction *> entries = w->menuBar()->actions();
    for (const QAction *a : entries)
        titles << a->text();
    return titles;
}

// Arms an answer for the settings dialog: ACT changes what it wants, then OK or Cancel is pressed.
void answerSettings(std::function<void(SettingsDialog *)> act, QDialogButtonBox::StandardButton button)
{
    // The handler runs after this function has returned, so it holds its own copies of act and
    // button. Returning false for another kind of modal widget keeps it armed for the settings
    // dialog.
    TestSupport::onNextModal([act, button](QWidget *w) {
        auto *dialog = qobject_cast<SettingsDialog *>(w);
        if (!dialog)
            return false;
        // A null act is allowed and means that the button is pressed with the dialog left as it
        // opened.
        if (act)
            act(dialog);
        dialog->findChild<QDialogButtonBox *>()->button(button)->click();
        return true;
    });
}

// Works for check boxes, radio buttons and push buttons alike. On a check box it toggles, so the
// result depends on the state the dialog loaded. A failed check returns from this helper only, and
// the caller runs on.
void click(SettingsDialog *dialog, const QString &name)
{
    auto *button = dialog->findChild<QAbstractButton *>(name);
    QVERIFY2(button, qPrintable(name));
    button->click();
}

void chooseLanguage(SettingsDialog *dialog, const QString &name)
{
    auto *combo = dialog->findChild<QComboBox *>(QStringLiteral("langSelectBox"));
    // findText gives -1 for a name that is not listed, which would otherwise clear the selection
    // instead of failing.
    const int index = combo->findText(name);
    QVERIFY2(index >= 0, qPrintable(name));
    combo->setCurrentIndex(index);
}

// Puts the program's and Qt's own German translations into the test's directory. QFile::copy does
// not overwrite, so this works once per directory; a second call returns false.
bool placeGerman(const TestAppDir &dir)
{
    QDir(dir.path()).mkpath(QStringLiteral("ts"));
    for (const char *name : {"zorvane_de.qm", "qt_linux_de.qm"}) {
        const QString file = QStringLiteral("ts/") + QString::fromLatin1(name);
        if (!QFile::copy(QStringLiteral(ZORVANE_BUILD_APPDIR "/") + file, dir.file(file)))
            return false;
    }
    return true;
}

} // namespace

class TestSettingsMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void settingsActionOpensTheDialog();
    void appearanceAfterDialog_data();
    void appearanceAfterDialog();
    void steganographyMenuFollowsTheBox();
    void attachmentDockFollowsTheBox();
    void mixedCaseFileReachesTheWindow();
    void languageSwitch_data();
    void languageSwitch();
};

void TestSettingsMainWindow::settingsActionOpensTheDialog()
{
    TestAppDir dir;
    auto w = makeWindow();
    QAction *act = action(w.get(), "openSettingsAct");
    QVERIFY(act->isEnabled());
    QWidget *parent = nullptr;
    bool seen = false;
    QStringList servers;
    // Neither a row nor the -1 of an empty selection, so a handler that never read the box cannot
    // pass for either.
    int selected = -2;
    // Capturing locals by reference works here because trigger() returns only after the dialog has
    // ended, while they still exist.
    TestSupport::onNextModal([&](QWidget *modal) {
        if (!qobject_cast<SettingsDialog *>(modal))
            return false;
        seen = true;
        parent = modal->parentWidget();
        auto *combo = modal->findChild<QComboBox *>(QStringLiteral("keyServerComboBox"));
        for (int i = 0; i < combo->count(); ++i)
            servers << combo->itemText(i);
        selected = combo->currentIndex();
        // Ends the modal loop without pressing OK, which lets trigger() below return.
        modal->close();
        return true;
    });
    act->trigger();
    QVERIFY(seen);
    QCOMPARE(parent, static_cast<QWidget *>(w.get()));
    // First opening: the built-in servers the window stored at its start, the first selected.
    QCOMPARE(servers, SettingsDefaults::keyServerList());
    QCOMPARE(selected, 0);
}

// Each row gives the size stored before the start, the buttons to click by object name, whether OK
// or Cancel follows, and the look expected afterwards.
void TestSettingsMainWindow::appearanceAfterDialog_data()
{
    QTest::addColumn<QVariant>("storedSize");
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<Qt::ToolButtonStyle>("style");
    // An invalid QVariant tells the test to store no size at all, which is a different case from
    // storing a default one.
    const QVariant absent;
    QTest::newRow("Cancel, no size stored") << absent << QStringList() << false << QSize(32, 32)
                                            << Qt::ToolButtonTextUnderIcon;
    // With nothing stored the window starts at 32x32, as the Cancel row shows, but OK without a
    // click gives 24x24: accepting the dialog applies its own preselected size.
    QTest::newRow("OK, no size stored: medium") << absent << QStringList() << true << QSize(24, 24)
                                                << Qt::ToolButtonTextUnderIcon;
    QTest::newRow("OK, small and just icons") << absent << QStringList{"iconSizeButton1", "iconStyleButton2"} << true
                                              << QSize(12, 12) << Qt::ToolButtonIconOnly;
    QTest::newRow("OK, large and just text") << QVariant(QSize(12, 12))
                                             << QStringList{"iconSizeButton3", "iconStyleButton1"} << true
                                             << QSize(32, 32) << Qt::ToolButtonTextOnly;
    // Both clicks would change the look, to 32x32 and icons only, so a Cancel that let either
    // through would show.
    QTest::newRow("Cancel keeps the stored choice") << QVariant(QSize(12, 12))
                                                    << QStringList{"iconSizeButton3", "iconStyleButton2"} << false
                                                    << QSize(12, 12) << Qt::ToolButtonTextUnderIcon;
    // 20x20 is none of the sizes the other rows arrive at. An untouched dialog has to leave it
    // alone and not fall back to the 24x24 of the row without a stored size.
    QTest::newRow("OK keeps an edited size") << QVariant(QSize(20, 20)) << QStringList() << true << QSize(20, 20)
                                             << Qt::ToolButtonTextUnderIcon;
}

void TestSettingsMainWindow::appearanceAfterDialog()
{
    QFETCH(QVariant, storedSize);
    QFETCH(QStringList, clicks);
    QFETCH(bool, ok);
    QFETCH(QSize, size);
    QFETCH(Qt::ToolButtonStyle, style);
    TestAppDir dir;
    // Has to be stored before the window is made, so that the window starts with it; the row that
    // cancels relies on this to see 12x12.
    if (storedSize.isValid())
        Settings().setValue(SettingsKeys::ToolbarIconSize, storedSize);
    auto w = makeWindow();
    answerSettings(
        [clicks](SettingsDialog *dialog) {
            for (const QString &name : clicks)
                click(dialog, name);
        },
        ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
    action(w.get(), "openSettingsAct")->trigger();

    QCOMPARE(w->iconSize(), size);
    QCOMPARE(w->toolButtonStyle(), style);
    // A tool bar that was given its own icon size or style no longer follows the main window, so
    // the window's values alone would not prove the bars right.
    for (const char *name : {"fileToolBar", "cryptToolBar", "keyToolBar", "editToolBar", "specialEditToolBar"}) {
        auto *bar = w->findChild<QToolBar *>(QString::fromLatin1(name));
        QVERIFY2(bar, name);
        QCOMPARE(bar->iconSize(), size);
        QCOMPARE(bar->toolButtonStyle(), style);
    }
    // Tool buttons carry their own size and style as well, so these two are looked at separately.
    for (const char *name : {"importButton", "fileEncButton"}) {
        auto *button = w->findChild<QToolButton *>(QString::fromLatin1(name));
        QVERIFY2(button, name);
        QCOMPARE(button->iconSize(), size);
        QCOMPARE(button->toolButtonStyle(), style);
    }
}

void TestSettingsMainWindow::steganographyMenuFollowsTheBox()
{
    TestAppDir dir;
    auto w = makeWindow();
    const QStringList without{"&File", "&Edit", "&Crypt", "&Keys", "&View", "&Help"};
    // The extra menu belongs between Keys and View; appended at the end it would fail the
    // comparison.
    const QStringList with{"&File", "&Edit", "&Crypt", "&Keys", "&Steganography", "&View", "&Help"};
    QCOMPARE(menuBarTitles(w.get()), without);

    // The same click is used three times and toggles each time: off to on with OK, on to off but
    // dropped by Cancel, then on to off with OK.
    answerSettings([](SettingsDialog *d) { click(d, QStringLiteral("steganoCheckBox")); }, QDialogButtonBox::Ok);
    action(w.get(), "openSettingsAct")->trigger();
    QCOMPARE(menuBarTitles(w.get()), with);

    // Cancel changes nothing, and opening again does not add a second entry.
    answerSettings([](SettingsDialog *d) { click(d, QStringLiteral("steganoCheckBox")); }, QDialogButtonBox::Cancel);
    action(w.get(), "openSettingsAct")->trigger();
    QCOMPARE(menuBarTitles(w.get()), with);

    answerSettings([](SettingsDialog *d) { click(d, QStringLiteral("steganoCheckBox")); }, QDialogButtonBox::Ok);
    action(w.get(), "openSettingsAct")->trigger();
    QCOMPARE(menuBarTitles(w.get()), without);
}

void TestSettingsMainWindow::attachmentDockFollowsTheBox()
{
    TestAppDir dir;
    auto w = makeWindow();
    // Looked up anew on each call, because the dock is created and removed during the test and a
    // kept pointer could dangle.
    auto dock = [&w] { return w->findChild<QDockWidget *>(QStringLiteral("AttachmentDock")); };
    auto viewEntries = [&w] {
        QStringList texts;
        const QList<QAction *> acts = menuNamed(w.get(), QStringLiteral("&View"))->actions();
        for (const QAction *a : acts)
            texts << a->text();
        return texts;
    };
    QVERIFY(!dock());

    answerSettings([](SettingsDialog *d) { click(d, QStringLiteral("mimeParseCheckBox")); }, QDialogButtonBox::Ok);
    action(w.get(), "openSettingsAct")->trigger();
    // Checks the stored value apart from the dock, so a failure tells whether saving or applying
    // went wrong.
    QVERIFY(Settings().value(SettingsKeys::MimeParseMime).toBool());
    QVERIFY(dock());
    QCOMPARE(viewEntries().count(QStringLiteral("Attached files:")), 1);

    // Cancel keeps the one dock; no second one is made.
    answerSettings(nullptr, QDialogButtonBox::Cancel);
    action(w.get(), "openSettingsAct")->trigger();
    QCOMPARE(w->findChildren<QDockWidget *>(QStringLiteral("AttachmentDock")).size(), 1);
    QCOMPARE(viewEntries().count(QStringLiteral("Attached files:")), 1);

    answerSettings([](SettingsDialog *d) { click(d, QStringLiteral("mimeParseCheckBox")); }, QDialogButtonBox::Ok);
    action(w.get(), "openSettingsAct")->trigger();
    // Keeps processing events until the dock is gone or the wait runs out, so removal by deferred
    // deletion passes too.
    QTRY_VERIFY(!dock());
    QCOMPARE(viewEntries().count(QStringLiteral("Attached files:")), 0);
}

void TestSettingsMainWindow::mixedCaseFileReachesTheWindow()
{
    // A file written by hand or by another tool, names in another case than the program's.
    TestAppDir dir;
    // The keys have to be in the keyring before the window starts, or the stored id would have no
    // row to check.
    QVERIFY(importAliceBobCarol(dir));
    QDir(dir.path()).mkpath(QStringLiteral("conf"));
    // The path follows from the organization and application names set by TestAppDir. The comma
    // makes QSettings read the servers as a list of two, and IconStyle 0 is
    // Qt::ToolButtonIconOnly. The file has to exist before the window reads its settings.
    QVERIFY(writeFile(dir.file(QStringLiteral("conf/zorvane.ini")),
                      "[keys]\nkeySave=true\nkeyList=" + AliceId.toLatin1()
                          + "\n[keyserver]\nkeyServerList=http://a.example, http://b.example\n"
                            "defaultKeyServer=http://b.example\n[toolbar]\niconSize=@Size(12 12)\n"
                            "IconStyle=0\n"));
    {
        auto w = makeWindow();
        QCOMPARE(w->iconSize(), QSize(12, 12));
        QCOMPARE(w->toolButtonStyle(), Qt::ToolButtonIconOnly);
        QCOMPARE(w->mainKeyList()->getPrivateChecked(), QStringList{AliceId});
        bool looked = false;
        answerSettings(
            [&](SettingsDialog *d) {
                // Set before the checks, since a failing QVERIFY leaves only this lambda. OK is
                // still pressed then, and the flag still shows that the dialog came.
                looked = true;
                QVERIFY(d->findChild<QAbstractButton *>(QStringLiteral("saveCheckedKeysCheckBox"))->isChecked());
                QVERIFY(d->findChild<QAbstractButton *>(QStringLiteral("iconSizeButton1"))->isChecked());
                QVERIFY(d->findChild<QAbstractButton *>(QStringLiteral("iconStyleButton2"))->isChecked());
                auto *servers = d->findChild<QComboBox *>(QStringLiteral("keyServerComboBox"));
                QCOMPARE(servers->count(), 2);
                QCOMPARE(servers->currentText(), QStringLiteral("http://b.example"));
            },
            QDialogButtonBox::Ok);
        action(w.get(), "openSettingsAct")->trigger();
        QVERIFY(looked);
        // Bob is checked only after the dialog was accepted, so the list of two expected at the
        // end has to be written later than that.
        check(w->mainKeyList(), BobId);
        QVERIFY(w->close());
    }
    // Writes pending changes to disk; the next line reads the raw file, past QSettings.
    Settings().sync();
    // In lower case all spellings of a name look alike, so a file holding both iconSize= and
    // IconSize= counts 2 and fails. The newline in front ties the match to the start of a line, so
    // the end of a longer name does not count.
    const QByteArray file = readFile(dir.file(QStringLiteral("conf/zorvane.ini"))).toLower();
    for (const char *name : {"keysave=", "keylist=", "keyserverlist=", "defaultkeyserver=", "iconsize=", "iconstyle="})
        QVERIFY2(file.count(QByteArray("\n") + name) == 1, name);
    // The parentheses keep the comma in the braces from splitting the macro's arguments.
    QCOMPARE(Settings().value(SettingsKeys::KeysKeyList).toStringList(), (QStringList{AliceId, BobId}));
}

// The answer goes to the question about the modified tab; NoButton means that no question may
// come. The last column is what the file on disk holds at the end, "original" unless the tab was
// saved.
void TestSettingsMainWindow::languageSwitch_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("rebuilt");
    QTest::addColumn<QByteArray>("fileAfter");
    QTest::newRow("German, tab saved") << "Deutsch (de)" << int(QMessageBox::Save) << true << QByteArray("changed");
    QTest::newRow("German, tab discarded") << "Deutsch (de)" << int(QMessageBox::Discard) << true
                                           << QByteArray("original");
    QTest::newRow("German, question cancelled") << "Deutsch (de)" << int(QMessageBox::Cancel) << false
                                                << QByteArray("original");
    QTest::newRow("same language again") << "System Default" << int(QMessageBox::NoButton) << false
                                         << QByteArray("original");
}

void TestSettingsMainWindow::languageSwitch()
{
    QFETCH(QString, language);
    QFETCH(int, answer);
    QFETCH(bool, rebuilt);
    QFETCH(QByteArray, fileAfter);

    TestAppDir dir;
    // Done before the first window, so that the dialog can offer German.
    QVERIFY(placeGerman(dir));
    QVERIFY(importAliceBobCarol(dir));
    // Makes the window store its checked keys, without which the rebuilt window could not show
    // Alice checked again.
    Settings().setValue(SettingsKeys::KeysKeySave, true);
    const QString note = dir.file(QStringLiteral("note.txt"));
    QVERIFY(writeFile(note, "original"));

    // What one window looked like, copied out because the window may be gone when the loop
    // returns.
    struct Pass {
        QStringList menus;
        QStringList checked;
        bool cryptBarVisible = true;
        int tabs = 0;
    };
    QList<Pass> passes;
    TestSupport::SeenBox question;
    int built = 0;

    // The loop calls this factory once for each window it needs, so built tells how often the
    // window was made: 2 after an accepted change of language, otherwise 1.
    const int code = Startup::runRestartLoop(*qApp, [&]() -> QWidget * {
        ++built;
        auto *w = new MainWindow(QStringList{QStringLiteral("zorvane")});
        // Runs once the event loop has started, which exit() below needs in order to have an
        // effect. With the window as context it is dropped if the window goes first.
        QTimer::singleShot(0, w, [&, w] {
            if (built == 1) {
                w->edit()->loadFile(note);
                // Typed, so the tab counts as modified.
                w->edit()->curTextPage()->selectAll();
                w->edit()->curTextPage()->insertPlainText(QStringLiteral("changed"));
                // The checked key and the hidden tool bar mark the user's state; the second window
                // has to show both without being told.
                check(w->mainKeyList(), AliceId);
                w->findChild<QToolBar *>(QStringLiteral("cryptToolBar"))->hide();
                answerSettings(
                    [&](SettingsDialog *d) {
                        // The answer to the message box is armed here, just before OK is pressed.
                        // Its handler passes over the settings dialog, which is still open, and
                        // waits for a QMessageBox.
                        chooseLanguage(d, language);
                        if (answer != QMessageBox::NoButton)
                            TestSupport::answerMessageBox(QMessageBox::StandardButton(answer), &question);
                    },
                    QDialogButtonBox::Ok);
                action(w, "openSettingsAct")->trigger();
            }
            // Taken after trigger() has returned. For the first window this is still the English
            // state, even when a rebuild has been asked for.
            Pass pass;
            pass.menus = menuBarTitles(w);
            pass.checked = w->mainKeyList()->getPrivateChecked();
            pass.cryptBarVisible = w->findChild<QToolBar *>(QStringLiteral("cryptToolBar"))->isVisible();
            pass.tabs = w->edit()->tabWidget()->count();
            passes << pass;
            // The first window has asked for its rebuild by now, unless it was refused.
            if (built > 1 || !rebuilt)
                QCoreApplication::exit(0);
        });
        return w;
    });

    QCOMPARE(code, 0);
    QCOMPARE(built, rebuilt ? 2 : 1);
    // Also fails when a question was expected and never came.
    QCOMPARE(question.seen, answer != QMessageBox::NoButton);
    QCOMPARE(readFile(note), fileAfter);
    const QStringList english{"&File", "&Edit", "&Crypt", "&Keys", "&View", "&Help"};
    const QStringList german{"&Datei", "&Bearbeiten", "&Krypto", "&Schlüssel", "&Ansicht", "&Hilfe"};
    QCOMPARE(passes.first().menus, english);
    if (rebuilt) {
        QCOMPARE(passes.last().menus, german);
        // What the user has not discarded comes back: checked keys and the layout.
        QCOMPARE(passes.last().checked, QStringList{AliceId});
        QVERIFY(!passes.last().cryptBarVisible);
        QCOMPARE(passes.last().tabs, 1);
    }
    // Stored at once; a refused rebuild applies it at the next start.
    QCOMPARE(Settings().value(SettingsKeys::IntLang).toString(),
             language == QLatin1String("System Default") ? QString() : QStringLiteral("de"));
}

// Creates the QApplication that qApp refers to above. The moc output is included because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestSettingsMainWindow)
#include "tst_settingsmainwindow.moc"
