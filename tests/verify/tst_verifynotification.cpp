// The verification bar with real signatures, on its own and as the main window shows it.
#include "hangguard.h"
#include "keyserverfake.h"
#include "verifybarhelpers.h"

#include "core/settings.h"
#include "gpg/gpgcontext.h"
#include "testsupport.h"
#include "ui/editor/editorpage.h"
#include "ui/keys/keyimportdetaildialog.h"
#include "net/hkpclient.h"
#include "ui/keys/keyserverimportdialog.h"
#include "ui/mainwindow.h"
#include "ui/editor/textedit.h"
#include "ui/verify/verifydetailsdialog.h"
#include "ui/verify/verifykeydetailbox.h"
#include "ui/verify/verifynotification.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QPlainTextEdit>

#include <memory>

using namespace VerifyTest;

namespace {

// Used in three forms: whole after "0x" in the yellow label and as the id asked of the key server,
// and cut to its last 16 digits (D29E2DC2448718A3) when the key is deleted.
const QString AliceFpr = QStringLiteral("AC6BD8F53A29B343387F4BC1D29E2DC2448718A3");
// There is no space before the "<": labels are compared character by character, so this must match
// the bar's own formatting.
const QString Alice = QStringLiteral("Alice Verify<alice@example.org>");
const QString Bob = QStringLiteral("Bob Verify");
const QString SubSigner = QStringLiteral("Sub Signer<sub@example.org>");

QString fixtureText(const char *name)
{
    return QString::fromUtf8(TestSupport::readFixture(QString::fromLatin1(name)));
}

// The place in the menu identifies the action: details first, import second. With any other number
// of entries the result is nullptr, so a new menu entry means changing this helper too.
QAction *importAction(const VerifyNotification *bar)
{
    const QList<QAction *> actions = menuOf(bar);
    return actions.size() == 2 ? actions.at(1) : nullptr;
}

// value(0) gives nullptr for an empty menu, where at(0) would be out of range.
QAction *detailsAction(const VerifyNotification *bar)
{
    return menuOf(bar).value(0);
}

// Deletes what was released, as the event loop would after the user's action.
void flushReleased()
{
    // A null receiver means every object with a pending deferred delete. The event type must be
    // named: a plain processEvents() leaves deletes posted at the current loop level waiting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Counts the signature checks gpg runs: APP's bin/gpg becomes a script that notes each run
// which verifies (GPGME gives no command for that, only --output) or decrypts, then runs gpg.
class GpgRunCounter
{
public:
    // Needs APP's bin/gpg to be a symbolic link, as its target is the program the script hands
    // over to. With anything else the counter stays invalid and isValid() tells the test.
    explicit GpgRunCounter(const TestAppDir &app)
        : m_log(app.file(QStringLiteral("verify-runs.log")))
    {
        const QString gpg = app.file(QStringLiteral("bin/gpg"));
        // Read before the link is removed, since afterwards the path of the real gpg is lost.
        const QString real = QFile::symLinkTarget(gpg);
        // The link itself has to go first: opening it for writing would follow it and overwrite
        // the real gpg.
        QFile::remove(gpg);
        QFile script(gpg);
        m_valid = !real.isEmpty() && script.open(QIODevice::WriteOnly);
        if (!m_valid)
            return;
        // The loop over the arguments sets check at --decrypt or --output, and a key, encrypt or
        // sign option clears it and ends the loop. So "--output - --export" is not counted, while
        // "--output -" without such an option adds one line to the log. exec then replaces the
        // shell with gpg, which keeps the arguments, open descriptors and exit status as the
        // caller expects.
        script.write("#!/bin/sh\ncheck=\nfor a in \"$@\"; do case \"$a\" in\n"
                     "--decrypt|--output) check=1;;\n"
                     "--import|--export*|--encrypt|--sign|--clearsign|--clear-sign|--detach-sign) check=; break;;\n"
                     "esac; done\n"
                     "[ -n \"$check\" ] && echo run >> '" + QFile::encodeName(m_log) + "'\n"
                     "exec '" + QFile::encodeName(real) + "' \"$@\"\n");
        // Closing writes out the whole script before anything can run it. The new file is not
        // executable by itself, so the permissions are needed for gpg to start at all.
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    bool isValid() const { return m_valid; }
    // Removing the log sets the count back to zero, because runs() takes a missing log as no runs.
    void reset() { QFile::remove(m_log); }
    // Each counted run appended one line, so the number of line breaks is the number of runs.
    int runs() const
    {
        QFile log(m_log);
        return log.open(QIODevice::ReadOnly) ? int(log.readAll().count('\n')) : 0;
    }

private:
    QString m_log;
    bool m_valid = false;
};

// How a test supersedes the bar of the current page.
enum class Supersede { None, VerifyAgain, EditText, CloseTab };

// Works on the current tab. EditText and CloseTab use its page and so need an editor tab, not a
// help tab. After CloseTab, pointers to the page or its bars must not be used unless they are
// guarded by QPointer.
void supersede(MainWindow *window, Supersede how)
{
    EditorPage *page = window->edit()->curPage();
    switch (how) {
    case Supersede::None:
        break;
    case Supersede::VerifyAgain:
        window->findChild<QAction *>(QStringLiteral("verifyAct"))->trigger();
        break;
    case Supersede::EditText:
        // The added line lands after the signature block, so the signed part stays intact and only
        // the change of text affects the bar.
        page->getTextPage()->appendPlainText(QStringLiteral("P.S."));
        break;
    case Supersede::CloseTab:
        page->getTextPage()->document()->setModified(false); // no question about saving
        window->edit()->closeTab();
        break;
    }
}

// A replaced bar stays a child of the window until its deferred delete is delivered, so
// findChildren() alone would count it. isVisible() also requires all parents to be shown, so the
// window must be visible.
QList<VerifyNotification *> shownBars(const MainWindow *window)
{
    QList<VerifyNotification *> shown;
    for (VerifyNotification *bar : window->findChildren<VerifyNotification *>()) {
        if (bar->isVisible())
            shown << bar;
    }
    return shown;
}

} // namespace

// Lets the enum travel through QTest's data columns and QFETCH. It has to stand at global scope,
// outside the unnamed namespace, and before the first use as a column type.
Q_DECLARE_METATYPE(Supersede)

class VerifyNotificationTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void label_data();
    void label();
    void signingSubkey_data();
    void signingSubkey();
    void unsignedTextGivesNoList();
    void missingKeyFetchedTurnsGreen();
    void keyringChangeReverifies();
    void typingHidesBar();
    void detailsFromMenu();
    void mainWindowVerify();
    void onlyShownBarsReverify_data();
    void onlyShownBarsReverify();
    void detailsOpenWhileBarSuperseded_data();
    void detailsOpenWhileBarSuperseded();
    void fetchOutlivesSupersededBar_data();
    void fetchOutlivesSupersededBar();

private:
    // A shown main window whose current tab holds Alice's signed text (her key is missing).
    std::unique_ptr<MainWindow> signedTextWindow();

    // The order of declaration matters: members are destroyed in reverse, so the widgets go before
    // the context they use, and the context before its directory.
    std::unique_ptr<TestAppDir> m_app;
    std::unique_ptr<GpgME::GpgContext> m_ctx;
    std::unique_ptr<QWidget> m_host;
    // Owned by m_host, and therefore dangling between cleanup() and the next init().
    QPlainTextEdit *m_edit = nullptr;
};

// QTest calls this before every test and every data row, so each starts with a fresh keyring
// holding Bob's key only. Tests that need Alice or the subkey signer import them themselves.
void VerifyNotificationTest::init()
{
    m_app = std::make_unique<TestAppDir>();
    QVERIFY(m_app->isValid());
    QVERIFY(m_app->importFixture(QStringLiteral("verify-bob.pub.asc")));
    m_ctx = std::make_unique<GpgME::GpgContext>();
    m_host = std::make_unique<QWidget>();
    m_edit = new QPlainTextEdit(m_host.get());
}

// Takes things down in the reverse order of init(). Bars made with new belong to m_host and hold a
// pointer to the context, so the host must go first.
void VerifyNotificationTest::cleanup()
{
    m_host.reset();
    m_ctx.reset();
    m_app.reset();
}

void VerifyNotificationTest::label_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("aliceKnown");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<bool>("importShown");

    const QString aliceSigned = fixtureText("verify-alice-signed.txt");
    QTest::newRow("complete, with address") << aliceSigned << true << "Text was completely signed by: " + Alice << Green
                                            << false;
    // Blank lines around the signed block do not count as unsigned text, so the result is still
    // "completely".
    QTest::newRow("complete, surrounded by blank lines") << "\n\n" + aliceSigned + "\n\n" << true
                                                         << "Text was completely signed by: " + Alice << Green << false;
    // Bob's key comes from init(), so Alice's can be left out without making anything missing.
    QTest::newRow("complete, no address") << fixtureText("verify-bob-signed.txt") << false
                                          << "Text was completely signed by: " + Bob << Green << false;
    // One line outside the block is enough for "partially". The colour stays green, as the
    // signature itself is good.
    QTest::newRow("partial") << "Forwarded:\n" + aliceSigned << true << "Text was partially signed by: " + Alice
                             << Green << false;
    QTest::newRow("header not at a line start") << "See:" + aliceSigned << true
                                                << "Text was partially signed by: " + Alice << Green << false;
    QString altered = aliceSigned;
    // Changes words inside the signed part, so the check fails while the key is known: the bar
    // turns red but can still name the signer.
    altered.replace(QStringLiteral("at ten"), QStringLiteral("at six"));
    QTest::newRow("altered") << altered << true << "Error validating signature by: " + Alice << Red << false;
    // Same text as the first row, with only the key left out. The missing key changes the name to
    // an id, the colour to yellow, and makes the import entry appear.
    QTest::newRow("unknown signer") << aliceSigned << false
                                    << "Text was completely signed by: Key not present with id 0x" + AliceFpr << Yellow
                                    << true;
    QTest::newRow("two signatures") << fixtureText("verify-both-signed.txt") << true
                                    << "Text was completely signed by: " + Alice + "\n" + Bob << Green << false;
    // One missing key makes the whole bar yellow and offers the import, although Bob's signature
    // is good and he is still named.
    QTest::newRow("two signatures, one unknown") << fixtureText("verify-both-signed.txt") << false
                                                 << "Text was completely signed by: Key not present with id 0x" + AliceFpr
            + "\n" + Bob << Yellow << true;
}

void VerifyNotificationTest::label()
{
    QFETCH(QString, text);
    QFETCH(bool, aliceKnown);
    QFETCH(QString, label);
    QFETCH(QColor, colour);
    QFETCH(bool, importShown);

    if (aliceKnown)
        m_ctx->importKey(TestSupport::readFixture(QStringLiteral("verify-alice.pub.asc")));
    m_edit->setPlainText(text);
    // Lives on the stack and so is destroyed at the end of the test, before cleanup() takes its
    // host and context away.
    VerifyNotification bar(m_host.get(), m_ctx.get(), nullptr, m_edit);
    QVERIFY(bar.refresh());
    QCOMPARE(labelOf(&bar)->text(), label);
    QCOMPARE(colourOf(&bar), colour);
    // Qt paints from the Inactive group when the window has no focus and from Disabled when the
    // widget is disabled. A colour set for the Active group alone would be lost then.
    QCOMPARE(labelOf(&bar)->palette().color(QPalette::Inactive, QPalette::Window), colour);
    QCOMPARE(labelOf(&bar)->palette().color(QPalette::Disabled, QPalette::Window), colour);
    // Without this a label does not fill its background, and the palette colour would not be seen.
    QVERIFY(labelOf(&bar)->autoFillBackground());
    QCOMPARE(importAction(&bar)->isVisible(), importShown);
    QCOMPARE(importAction(&bar)->text(), QStringLiteral("Import missing key from Keyserver"));
    // A long line wraps instead of making the window wider than the page.
    const int oneLine = labelOf(&bar)->fontMetrics().horizontalAdvance(label.section(QLatin1Char('\n'), 0, 0));
    QVERIFY(labelOf(&bar)->minimumSizeHint().width() < oneLine);
}

// GnuPG names a signature by its signing subkey: the bar still finds the signer's key.
void VerifyNotificationTest::signingSubkey_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QColor>("colour");

    const QString text = fixtureText("verify-subsigner-signed.txt");
    QString altered = text;
    // "Hi," is part of the signed text. The signature no longer matches, yet the subkey must still
    // lead to its owner's name.
    altered.replace(QStringLiteral("Hi,"), QStringLiteral("Ho,"));
    QTest::newRow("valid") << text << "Text was completely signed by: " + SubSigner << Green;
    QTest::newRow("altered") << altered << "Error validating signature by: " + SubSigner << Red;
}

void VerifyNotificationTest::signingSubkey()
{
    QFETCH(QString, text);
    QFETCH(QString, label);
    QFETCH(QColor, colour);

    m_ctx->importKey(TestSupport::readFixture(QStringLiteral("verify-subsigner.pub.asc")));
    m_edit->setPlainText(text);
    VerifyNotification bar(m_host.get(), m_ctx.get(), nullptr, m_edit);
    QVERIFY(bar.refresh());
    QCOMPARE(labelOf(&bar)->text(), label);
    QCOMPARE(colourOf(&bar), colour);
    // The signing subkey is part of a key in the keyring, so it must not be taken for a missing
    // one.
    QVERIFY(!importAction(&bar)->isVisible());
}

void VerifyNotificationTest::unsignedTextGivesNoList()
{
    m_edit->setPlainText(QStringLiteral("Just a note, nobody signed it."));
    VerifyNotification bar(m_host.get(), m_ctx.get(), nullptr, m_edit);
    // Gives the label a known state first, so the checks below show that a refresh() which returns
    // false leaves both text and colour alone.
    bar.setVerifyLabel(QStringLiteral("before"), VERIFY_LABEL_WARN);
    QVERIFY(!bar.refresh());
    QCOMPARE(labelOf(&bar)->text(), QStringLiteral("before"));
    QCOMPARE(colourOf(&bar), Yellow);
}

void VerifyNotificationTest::missingKeyFetchedTurnsGreen()
{
    FakeKeyServer server;
    // The key is stored under the exact id the bar has to ask for, "0x" and the full fingerprint.
    server.serveKey("0x" + AliceFpr, TestSupport::readFixture(QStringLiteral("verify-alice.pub.asc")));
    server.makeDefault();

    m_edit->setPlainText(fixtureText("verify-alice-signed.txt"));
    m_host->show();
    VerifyNotification bar(m_host.get(), m_ctx.get(), nullptr, m_edit);
    QVERIFY(bar.refresh());
    // Verified twice: the id is still asked for once only.
    QVERIFY(bar.refresh());
    QCOMPARE(colourOf(&bar), Yellow);
    QVERIFY(importAction(&bar)->isVisible());

    // The fetch runs without showing the keyserver dialog; only the result dialog comes up.
    int resultDialogs = 0;
    bool keyserverDialogShown = false;
    QWidget *resultOwner = nullptr;
    // Set up before the import is triggered, since a modal dialog would otherwise wait with nobody
    // to close it. The handler returns false for other widgets and true once it has dealt with the
    // result dialog.
    TestSupport::onNextModal([&](QWidget *w) {
        // Looks at the moment the result dialog is up. A keyserver dialog may exist by then, but
        // must be hidden.
        for (QWidget *top : QApplication::topLevelWidgets())
            keyserverDialogShown |= qobject_cast<KeyServerImportDialog *>(top) && top->isVisible();
        auto *dialog = qobject_cast<KeyImportDetailDialog *>(w);
        if (!dialog)
            return false;
        ++resultDialogs;
        // Noted while the dialog is open, as it need not exist any more when the test compares.
        resultOwner = dialog->parentWidget();
        dialog->accept();
        return true;
    }, Wait);
    importAction(&bar)->trigger();
    // The reply arrives through the event loop, so this has to wait. No refresh() is called here:
    // the bar turns green by following the changed keyring.
    QTRY_COMPARE_WITH_TIMEOUT(colourOf(&bar), Green, Wait);
    QCOMPARE(labelOf(&bar)->text(), "Text was completely signed by: " + Alice);
    QVERIFY(!importAction(&bar)->isVisible());
    QCOMPARE(resultDialogs, 1);
    QVERIFY(!keyserverDialogShown);
    // Shown over the window the user sees, not over the hidden keyserver dialog.
    QCOMPARE(resultOwner, m_host.get());
    QCOMPARE(server.requests.size(), 1);
}

void VerifyNotificationTest::keyringChangeReverifies()
{
    m_edit->setPlainText(fixtureText("verify-alice-signed.txt"));
    auto *bar = new VerifyNotification(m_host.get(), m_ctx.get(), nullptr, m_edit);
    QVERIFY(bar->refresh());
    // Made with new because a closed bar releases itself, which an object on the stack must not
    // do. The QPointer turns null when that happens.
    QPointer<VerifyNotification> closed = new VerifyNotification(m_host.get(), m_ctx.get(), nullptr, m_edit);
    QVERIFY(closed->refresh());
    closed->close();
    QCOMPARE(colourOf(bar), Yellow);

    m_ctx->importKey(TestSupport::readFixture(QStringLiteral("verify-alice.pub.asc")));
    // No events run between import and check, so the bar has to verify again within the import
    // call itself.
    QCOMPARE(colourOf(bar), Green);
    QCOMPARE(labelOf(bar)->text(), "Text was completely signed by: " + Alice);
    // A closed bar stops verifying at once, and goes with the next round of events.
    QVERIFY(closed);
    // Alice's key is in the keyring by now, so a colour that is still yellow proves that the
    // closed bar did not verify.
    QCOMPARE(colourOf(closed), Yellow);
    flushReleased();
    QVERIFY(!closed);

    // deleteKeys() takes a pointer, hence the named list. With the key gone the bar must fall back
    // to yellow, so it follows removals as well as imports.
    QStringList ids{AliceFpr.right(16)};
    m_ctx->deleteKeys(&ids);
    QCOMPARE(colourOf(bar), Yellow);
}

void VerifyNotificationTest::typingHidesBar()
{
    m_edit->setPlainText(fixtureText("verify-bob-signed.txt"));
    // A child of a hidden window is never visible. Without this the check before the key press
    // would fail, and the one after it would prove nothing.
    m_host->show();
    auto *bar = new VerifyNotification(m_host.get(), m_ctx.get(), nullptr, m_edit);
    QVERIFY(bar->refresh());
    // Children added to a window that is already shown stay hidden until they are shown
    // themselves.
    bar->show();
    QVERIFY(bar->isVisible());
    m_edit->setFocus();
    QTest::keyClick(m_edit, Qt::Key_A);
    QVERIFY(!bar->isVisible());
}

void VerifyNotificationTest::detailsFromMenu()
{
    m_edit->setPlainText(fixtureText("verify-bob-signed.txt"));
    VerifyNotification bar(m_host.get(), m_ctx.get(), nullptr, m_edit);
    QVERIFY(bar.refresh());
    QString title;
    QString boxTitle;
    // The titles are copied out and compared later: the dialog is gone by then, and QCOMPARE
    // returns without a value, which does not fit in a handler that returns bool.
    TestSupport::onNextModal([&](QWidget *w) {
        auto *dialog = qobject_cast<VerifyDetailsDialog *>(w);
        if (!dialog)
            return false;
        title = dialog->windowTitle();
        if (auto *box = dialog->findChild<VerifyKeyDetailBox *>())
            boxTitle = box->title();
        dialog->close();
        return true;
    }, Wait);
    const QList<QAction *> actions = bar.findChild<QPushButton *>(QStringLiteral("detailsButton"))->menu()->actions();
    QCOMPARE(actions.first()->text(), QStringLiteral("Show detailed verify information"));
    HangGuard guard;
    // Returns only after the handler has closed the modal dialog, so the titles are filled in on
    // the next line.
    actions.first()->trigger();
    QCOMPARE(title, QStringLiteral("Signaturedetails"));
    QCOMPARE(boxTitle, Bob);
    // Closed, the dialog is gone: it does not verify again on keyring changes.
    flushReleased();
    QVERIFY(m_host->findChildren<VerifyDetailsDialog *>().isEmpty());
}

void VerifyNotificationTest::mainWindowVerify()
{
    Settings().setValue(SettingsKeys::WizardShowWizard, false); // no first-start wizard here
    MainWindow window(QStringList{QStringLiteral("zorvane")});
    // The import goes through the window's own context and not m_ctx, which belongs to the bars
    // built directly on m_host.
    GpgME::GpgContext *ctx = window.gpgContext();
    ctx->importKey(TestSupport::readFixture(QStringLiteral("verify-alice.pub.asc")));
    QAction *verifyAct = window.findChild<QAction *>(QStringLiteral("verifyAct"));
    QVERIFY(verifyAct->isEnabled());

    EditorPage *page = window.edit()->curPage();
    const auto visibleBars = [page] {
        QList<VerifyNotification *> shown;
        for (VerifyNotification *bar : page->findChildren<VerifyNotification *>()) {
            if (bar->isVisible())
                shown << bar;
        }
        return shown;
    };

    // An unsigned text shows no bar.
    window.edit()->fillTextEditWithText(QStringLiteral("nothing signed here"));
    verifyAct->trigger();
    QVERIFY(visibleBars().isEmpty());

    window.edit()->fillTextEditWithText(fixtureText("verify-alice-signed.txt"));
    verifyAct->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(visibleBars().size(), 1, Wait);
    // A guarded pointer, so the test can tell later whether the bar was hidden or really deleted.
    QPointer<VerifyNotification> first = visibleBars().first();
    QCOMPARE(first->property("verifyNotification"), QVariant(true));
    QCOMPARE(labelOf(first)->text(), "Text was completely signed by: " + Alice);

    // Verifying again replaces the bar; the text stays as it was.
    const QString before = page->getTextPage()->toPlainText();
    verifyAct->trigger();
    // The old bar must be hidden at once, within the click. Only the new one may take a round of
    // events to appear.
    QVERIFY(!first->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(visibleBars().size(), 1, Wait);
    QVERIFY(visibleBars().first() != first);
    flushReleased();
    QVERIFY(!first); // the replaced bar is released
    QCOMPARE(page->getTextPage()->toPlainText(), before);

    // Editing hides it.
    page->getTextPage()->setFocus();
    // Ctrl+End moves the cursor without changing the text, so it is the X typed after the
    // signature that hides the bar.
    QTest::keyClick(page->getTextPage(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(page->getTextPage(), Qt::Key_X);
    QVERIFY(visibleBars().isEmpty());

    // A help tab has nothing to verify.
    window.openHelp(QStringLiteral("docu.html"));
    QVERIFY(!window.edit()->curPage());
    // Nothing is compared afterwards: the point is that Verify copes with curPage() being null.
    verifyAct->trigger();
}

// The window is shown because shownBars() depends on visibility. No bar exists yet: callers
// trigger Verify themselves.
std::unique_ptr<MainWindow> VerifyNotificationTest::signedTextWindow()
{
    Settings().setValue(SettingsKeys::WizardShowWizard, false); // no first-start wizard here
    auto window = std::make_unique<MainWindow>(QStringList{QStringLiteral("zorvane")});
    window->show();
    window->edit()->fillTextEditWithText(fixtureText("verify-alice-signed.txt"));
    return window;
}

// 30 Verify clicks and one keyring change used to verify 31 times: every replaced bar lived on
// and verified again. Only what is shown verifies again; the rest is released.
void VerifyNotificationTest::onlyShownBarsReverify_data()
{
    QTest::addColumn<int>("verifies");
    QTest::addColumn<Supersede>("then");
    QTest::addColumn<bool>("detailsOpened");
    // Serves two checks: the number of bars left in the window and, as each of them verifies once,
    // the number of gpg runs after the keyring change.
    QTest::addColumn<int>("liveBars");

    QTest::newRow("verified once") << 1 << Supersede::None << false << 1;
    QTest::newRow("verified 30 times") << 30 << Supersede::None << false << 1;
    QTest::newRow("verified 3 times, then edited") << 3 << Supersede::EditText << false << 0;
    QTest::newRow("verified twice, then tab closed") << 2 << Supersede::CloseTab << false << 0;
    QTest::newRow("details opened and closed") << 1 << Supersede::None << true << 1;
    QTest::newRow("verified 3 times with details each time") << 3 << Supersede::None << true << 1;
}

void VerifyNotificationTest::onlyShownBarsReverify()
{
    QFETCH(int, verifies);
    QFETCH(Supersede, then);
    QFETCH(bool, detailsOpened);
    QFETCH(int, liveBars);

    GpgRunCounter counter(*m_app);
    QVERIFY(counter.isValid());
    const std::unique_ptr<MainWindow> window = signedTextWindow();
    HangGuard guard;
    for (int i = 0; i < verifies; ++i) {
        supersede(window.get(), Supersede::VerifyAgain);
        // Gives the new bar its chance to appear before the shown bars are counted.
        QApplication::processEvents();
        QCOMPARE(shownBars(window.get()).size(), 1);
        if (detailsOpened) {
            bool seen = false;
            // Registered again in each round, as a handler serves one dialog only.
            TestSupport::onNextModal([&](QWidget *w) {
                auto *dialog = qobject_cast<VerifyDetailsDialog *>(w);
                if (!dialog)
                    return false;
                seen = true;
                dialog->close();
                return true;
            }, Wait);
            // Blocks until the handler closes the dialog. Checking seen afterwards catches the
            // case where no dialog came up at all.
            detailsAction(shownBars(window.get()).first())->trigger();
            QVERIFY(seen);
        }
    }
    supersede(window.get(), then);
    // Replaced bars and closed dialogs remain children until their deferred delete is delivered,
    // and would be counted below.
    flushReleased();
    QCOMPARE(window->findChildren<VerifyNotification *>().size(), liveBars);
    QVERIFY(window->findChildren<VerifyDetailsDialog *>().isEmpty());

    // Drops the runs caused by the Verify clicks, so that only those following the import count.
    // The import itself is not counted, because the script clears its mark at --import. After 30
    // clicks the expected count is therefore 1, and after an edit 0.
    counter.reset();
    window->gpgContext()->importKey(TestSupport::readFixture(QStringLiteral("verify-alice.pub.asc")));
    QCOMPARE(counter.runs(), liveBars);
    if (liveBars) {
        // What is shown still follows the keyring.
        VerifyNotification *bar = shownBars(window.get()).value(0);
        QVERIFY(bar);
        QCOMPARE(colourOf(bar), Green);
        QCOMPARE(labelOf(bar)->text(), "Text was completely signed by: " + Alice);
    }
}

// The details dialog may be open while its bar is replaced (or its tab goes): the dialog keeps
// working, and bar and dialog are released once it has closed.
void VerifyNotificationTest::detailsOpenWhileBarSuperseded_data()
{
    QTest::addColumn<Supersede>("how");
    QTest::addColumn<QStringList>("boxesAfterImport");
    QTest::addColumn<int>("liveBars");

    const QStringList alice{QStringLiteral("Alice Verify")};
    QTest::newRow("verified again") << Supersede::VerifyAgain << alice << 1;
    QTest::newRow("text edited") << Supersede::EditText << alice << 0;
    // The tab and its bar go at once; the dialog has no text left to verify.
    QTest::newRow("tab closed") << Supersede::CloseTab << QStringList() << 0;
}

void VerifyNotificationTest::detailsOpenWhileBarSuperseded()
{
    QFETCH(Supersede, how);
    QFETCH(QStringList, boxesAfterImport);
    QFETCH(int, liveBars);

    const std::unique_ptr<MainWindow> window = signedTextWindow();
    supersede(window.get(), Supersede::VerifyAgain);
    QApplication::processEvents();
    // Guarded, since the bar is deleted during or after the dialog, depending on the row.
    QPointer<VerifyNotification> bar = shownBars(window.get()).value(0);
    QVERIFY(bar);

    QPointer<VerifyDetailsDialog> details;
    bool barKeptWhileOpen = false;
    QStringList boxes;
    int contents = 0;
    bool handled = false;
    TestSupport::onNextModal([&](QWidget *w) {
        auto *dialog = qobject_cast<VerifyDetailsDialog *>(w);
        if (!dialog)
            return false;
        handled = true;
        details = dialog;
        // Happens inside the dialog's own event loop, while the menu action that opened it has not
        // returned yet.
        supersede(window.get(), how);
        flushReleased();
        // The flush before this would have deleted a bar already released, so a live pointer shows
        // that it is held back for the dialog. Closing the tab is exempt, because the bar goes
        // with its page.
        barKeptWhileOpen = how == Supersede::CloseTab || bar;
        // Still open, it still follows the keyring.
        window->gpgContext()->importKey(TestSupport::readFixture(QStringLiteral("verify-alice.pub.asc")));
        // Content replaced by the import waits for its deferred delete. Without this flush it
        // would be found too, and contents would be 2.
        flushReleased();
        for (QWidget *content : dialog->findChildren<QWidget *>(QStringLiteral("verifyDetailsContent"))) {
            ++contents;
            for (VerifyKeyDetailBox *box : content->findChildren<VerifyKeyDetailBox *>())
                boxes << box->title();
        }
        dialog->close();
        return true;
    }, Wait);
    HangGuard guard;
    detailsAction(bar)->trigger();
    QVERIFY(handled);
    QVERIFY(barKeptWhileOpen);
    QCOMPARE(boxes, boxesAfterImport);
    QCOMPARE(contents, 1); // the content it showed before the change is gone

    flushReleased();
    QVERIFY(!details);
    // Holds for "verified again" as well: the one bar counted below is the replacement, a
    // different object.
    QVERIFY(!bar);
    QVERIFY(window->findChildren<VerifyDetailsDialog *>().isEmpty());
    QCOMPARE(window->findChildren<VerifyNotification *>().size(), liveBars);
    // The replacement bar may need a round of events before it is visible.
    QApplication::processEvents();
    QCOMPARE(shownBars(window.get()).size(), liveBars);
    if (liveBars)
        QCOMPARE(colourOf(shownBars(window.get()).first()), Green);
}

// A fetch started from the bar completes although the bar is replaced or its tab closed at
// once; then nothing of it is left.
void VerifyNotificationTest::fetchOutlivesSupersededBar_data()
{
    QTest::addColumn<Supersede>("how");
    QTest::addColumn<int>("liveBars");

    QTest::newRow("verified again") << Supersede::VerifyAgain << 1;
    QTest::newRow("text edited") << Supersede::EditText << 0;
    QTest::newRow("tab closed") << Supersede::CloseTab << 0;
}

void VerifyNotificationTest::fetchOutlivesSupersededBar()
{
    QFETCH(Supersede, how);
    QFETCH(int, liveBars);

    FakeKeyServer server;
    server.serveKey("0x" + AliceFpr, TestSupport::readFixture(QStringLiteral("verify-alice.pub.asc")));
    server.makeDefault();

    const std::unique_ptr<MainWindow> window = signedTextWindow();
    supersede(window.get(), Supersede::VerifyAgain);
    QApplication::processEvents();
    VerifyNotification *bar = shownBars(window.get()).value(0);
    QVERIFY(bar);
    // Makes sure that a keyserver dialog found later can only come from this fetch.
    QVERIFY(window->findChildren<KeyServerImportDialog *>().isEmpty());

    int resultDialogs = 0;
    TestSupport::acceptNext<KeyImportDetailDialog>(&resultDialogs, nullptr, Wait);
    HangGuard guard;
    importAction(bar)->trigger();
    // Follows the trigger with no events processed in between, so the bar is superseded before the
    // server's reply can be handled. After the flush below, bar may be dangling and must not be
    // used.
    supersede(window.get(), how);
    flushReleased();

    QTRY_COMPARE_WITH_TIMEOUT(resultDialogs, 1, Wait);
    // The result dialog alone does not prove an import, so the key is looked up in the keyring.
    QVERIFY(!window->gpgContext()->getKeyByFpr(AliceFpr).id.isEmpty());
    QCOMPARE(server.requests.size(), 1);
    // Flushes on every poll, so a dialog released since the last one is gone before the search.
    // The extra parentheses keep the comma from splitting the macro's arguments.
    QTRY_VERIFY_WITH_TIMEOUT((flushReleased(), window->findChildren<KeyServerImportDialog *>().isEmpty()), Wait);
    QCOMPARE(window->findChildren<VerifyNotification *>().size(), liveBars);
    QCOMPARE(shownBars(window.get()).size(), liveBars);
    if (liveBars)
        QCOMPARE(colourOf(shownBars(window.get()).first()), Green);
}

// Creates the QApplication that the widgets need and runs the private slots. The moc output is
// included after it because the Q_OBJECT class is defined in a .cpp and not in a header.
QTEST_MAIN(VerifyNotificationTest)
#include "tst_verifynotification.moc"
