// Decrypting a message that was signed and encrypted in one step shows the verification bar
// for the signatures found inside it. Messages are made by gpg on the command line.
#include "hangguard.h"
#include "keyserverfake.h"
#include "verifybarhelpers.h"
#include "mainwindowhelpers.h"

#include "core/settings.h"
#include "gpg/gpgcontext.h"
#include "net/hkpclient.h"
#include "ui/editor/editorpage.h"
#include "ui/keys/keyimportdetaildialog.h"
#include "ui/verify/verifydetailsdialog.h"
#include "ui/verify/verifykeydetailbox.h"
#include "ui/verify/verifynotification.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>

using namespace VerifyTest;

namespace {

// The bar writes a user id as the name followed directly by the address in angle brackets, with no
// space between. The expected labels are compared whole, so this spelling has to match exactly.
const QString Bob = QStringLiteral("Bob Mainwin<bob@mainwin.test>");
const QString DaveNopassFpr = QStringLiteral("A1900EA8B4D31C7DA38A33C8D0575D3635994967");
const QString ErinFpr = QStringLiteral("47533B7C6CE3BDAC128307C19E9D64650CFD1668");

} // namespace

// The tests share one order of work: gpg on the command line prepares keys and the message in a
// fresh home, then the window is made, decrypt() runs the message through it, and the bars of the
// current page are read. Preparing first means the window starts with the keyring already in the
// state under test, for instance with the signer's key deleted again.
class SignedDecryptionTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void bar_data();
    void bar();
    void missingSignerFetchedTurnsGreen();
    void passwordOnceAndKeyringChangeRejudges();
    void detailsAndEditing();

private:
    // Signs (as SIGNER) and encrypts TEXT to RECIPIENT with gpg in the test's home.
    QString signAndEncrypt(const QString &text, const QString &signer, const QString &recipient,
                           const QStringList &extra = {});
    // Signs TEXT (binary, uncompressed), changing "ten" to "six" afterwards when TAMPER is set, and
    // encrypts the signed message as it is (no second literal wrapping), so the encryption is
    // intact whatever the signature.
    QString signThenEncrypt(const QString &text, const QString &signer, const QStringList &signOptions, bool tamper);
    QList<VerifyNotification *> visibleBars() const;
    void decrypt(const QString &message);

    // Declared before the window so that it is destroyed after it, members being destroyed in
    // reverse order. The window works on this directory's keyring and settings.
    std::unique_ptr<TestAppDir> m_app;
    std::unique_ptr<MainWindow> m_window;
};

// The settings path points into the TestAppDir while that lives, so the directory has to exist
// before the wizard setting is written. The tests make their windows later, after this value is
// stored.
void SignedDecryptionTest::init()
{
    m_app = std::make_unique<TestAppDir>();
    QVERIFY(m_app->isValid());
    QVERIFY(MwTest::importAliceBobCarol(*m_app));
    Settings().setValue(SettingsKeys::WizardShowWizard, false);
}

void SignedDecryptionTest::cleanup()
{
    // The window goes first because its gpg context still uses the home that the second reset
    // ends. After an early failure the window pointer may still be null, and resetting it then
    // does nothing.
    m_window.reset();
    m_app.reset();
}

// Returns the armored message, or an empty string when gpg fails. Callers therefore check the
// result, or what decrypting it gives, instead of an exit code.
QString SignedDecryptionTest::signAndEncrypt(const QString &text, const QString &signer, const QString &recipient,
                                             const QStringList &extra)
{
    int exitCode = -1;
    // In batch mode gpg refuses to encrypt to a key it has no trust in, hence the trust model.
    // Loopback with an empty passphrase keeps a pinentry from opening, so SIGNER has to be a key
    // without a password.
    const QByteArray out = m_app->gpg(QStringList{"--armor", "--trust-model", "always", "--pinentry-mode", "loopback",
                                                  "--passphrase", "", "--sign", "--encrypt", "--local-user", signer,
                                                  "--recipient", recipient} + extra,
                                      text.toUtf8(), &exitCode);
    return exitCode == 0 ? QString::fromLatin1(out) : QString();
}

QString SignedDecryptionTest::signThenEncrypt(const QString &text, const QString &signer,
                                              const QStringList &signOptions, bool tamper)
{
    // Starts as a failure, so that only a reported 0 counts as success.
    int exitCode = -1;
    // The output stays binary and uncompressed so that the signed text can be found in it byte for
    // byte. SIGNOPTIONS reach this call alone: a faked clock given there dates the signature but
    // not the encryption that follows.
    QByteArray inner = m_app->gpg(signOptions + QStringList{"--compress-algo", "none", "--local-user", signer, "--sign"},
                                  text.toUtf8(), &exitCode);
    if (exitCode != 0)
        return QString();
    if (tamper) {
        // The replacement has the same length as the word it replaces, so the packet lengths
        // around it stay right and only the signature stops matching: "Meet at ten" becomes "Meet
        // at six". A text without "ten" gives an empty result instead of an intact message passed
        // off as altered.
        const qsizetype at = inner.indexOf("ten");
        if (at < 0)
            return QString();
        inner.replace(at, 3, "six");
    }
    // The input already is a sequence of OpenPGP packets. With --no-literal gpg encrypts them as
    // they are, so decryption meets the signature itself and not a file that happens to contain
    // one.
    const QByteArray message = m_app->gpg({"--armor", "--trust-model", "always", "--no-literal", "--compress-algo",
                                           "none", "--recipient", MwTest::AliceId, "--encrypt"},
                                          inner, &exitCode);
    return exitCode == 0 ? QString::fromLatin1(message) : QString();
}

// Looks at the current page only and skips bars that are hidden, such as a replaced one that still
// waits for deletion. A widget counts as visible only when its ancestors are shown too, so the
// window must have been shown before.
QList<VerifyNotification *> SignedDecryptionTest::visibleBars() const
{
    QList<VerifyNotification *> shown;
    for (VerifyNotification *bar : m_window->edit()->curPage()->findChildren<VerifyNotification *>()) {
        if (bar->isVisible())
            shown << bar;
    }
    return shown;
}

// Replaces the page's text with MESSAGE and triggers the decrypt action. Callers read the text and
// the bars as soon as this returns. If a password question can come up, its answerer has to be
// alive before the call, as the dialog opens while the action runs.
void SignedDecryptionTest::decrypt(const QString &message)
{
    m_window->edit()->fillTextEditWithText(message);
    MwTest::action(m_window.get(), "decryptAct")->trigger();
    // The page lays out (and so shows) a new bar from the event loop.
    QApplication::processEvents();
}

// Yellow stands for signatures that cannot be confirmed (key missing or expired), red for one that
// does not match its text. The import entry is expected for the missing key alone, since an
// expired key is already in the keyring.
void SignedDecryptionTest::bar_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("label"); // empty: no bar
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<bool>("importShown");
    QTest::addColumn<QString>("plaintext");

    const QString meet = QStringLiteral("Meet at ten\n");
    QTest::newRow("signer in the keyring") << "known" << "Text was completely signed by: " + Bob << Green << false
                                           << meet;
    QTest::newRow("signer missing") << "missing" << "Text was completely signed by: Key not present with id 0x"
            + DaveNopassFpr << Yellow << true << meet;
    // The altered text is still shown: a bad signature changes the verdict, not whether the
    // plaintext appears.
    QTest::newRow("text altered under the signature") << "tampered" << "Error validating signature by: " + Bob << Red
                                                      << false << QStringLiteral("Meet at six\n");
    QTest::newRow("signer key expired") << "expired" << "Text was completely signed by: Error for key with fingerprint "
            + GpgME::GpgContext::beautifyFingerprint(ErinFpr) << Yellow << false << meet;
    // The empty label makes bar() stop after checking that there is no bar, so this row's colour
    // and import flag are not compared.
    QTest::newRow("not signed") << "unsigned" << QString() << QColor() << false << meet;
}

void SignedDecryptionTest::bar()
{
    QFETCH(QString, kind);
    QFETCH(QString, label);
    QFETCH(QColor, colour);
    QFETCH(bool, importShown);
    QFETCH(QString, plaintext);

    const QString meet = QStringLiteral("Meet at ten\n");
    QString message;
    if (kind == QLatin1String("known")) {
        message = signAndEncrypt(meet, MwTest::BobId, MwTest::AliceId);
    } else if (kind == QLatin1String("missing")) {
        // The secret key is needed to sign, so it is imported first and removed again afterwards.
        // In batch mode gpg deletes a secret key only with --yes and a full fingerprint.
        QVERIFY(m_app->importFixture(QStringLiteral("dave_nopass_sec.asc")));
        message = signAndEncrypt(meet, DaveNopassFpr, MwTest::AliceId);
        m_app->gpg({"--yes", "--delete-secret-and-public-key", DaveNopassFpr});
    } else if (kind == QLatin1String("expired")) {
        QVERIFY(m_app->importFixture(QStringLiteral("erin_expired_sec.asc")));
        // Signed while the key was still valid, encrypted today.
        message = signThenEncrypt(meet, ErinFpr, {"--faked-system-time", "20200101T120000"}, false);
    } else if (kind == QLatin1String("tampered")) {
        message = signThenEncrypt(meet, MwTest::BobId, {}, true);
    } else {
        // Encrypted directly, because both helpers add a signature.
        int exitCode = -1;
        message = QString::fromLatin1(m_app->gpg({"--armor", "--trust-model", "always", "--recipient",
                                                  MwTest::AliceId, "--encrypt"},
                                                 meet.toUtf8(), &exitCode));
        QCOMPARE(exitCode, 0);
    }
    // Also catches the empty string the helpers return on failure, before a window is involved.
    QVERIFY(message.startsWith(QStringLiteral("-----BEGIN PGP MESSAGE-----")));

    m_window = MwTest::makeWindow();
    m_window->show();
    // Without passwords it cancels any password question, so the plaintext can only appear if
    // Alice's key needs none. Message boxes are answered and recorded, which lets the test check
    // below that none came up.
    TestSupport::DialogAnswerer answerer;
    decrypt(message);
    QCOMPARE(MwTest::text(m_window.get()), plaintext);
    QVERIFY(answerer.boxes.isEmpty());
    if (label.isEmpty()) {
        QVERIFY(visibleBars().isEmpty());
        return;
    }
    QCOMPARE(visibleBars().size(), 1);
    VerifyNotification *bar = visibleBars().first();
    QCOMPARE(labelOf(bar)->text(), label);
    QCOMPARE(colourOf(bar), colour);
    // Entry 1 of the details menu is the import; entry 0, used in detailsAndEditing(), opens the
    // details. An action's visibility can be read without opening the menu.
    QCOMPARE(menuOf(bar).at(1)->isVisible(), importShown);
}

// Importing the missing signer through the bar's own menu has to turn that same bar from yellow to
// green: the pointer taken before the import is the one checked after it.
void SignedDecryptionTest::missingSignerFetchedTurnsGreen()
{
    QVERIFY(m_app->importFixture(QStringLiteral("dave_nopass_sec.asc")));
    const QString message = signAndEncrypt(QStringLiteral("hello"), DaveNopassFpr, MwTest::AliceId);
    m_app->gpg({"--yes", "--delete-secret-and-public-key", DaveNopassFpr});

    FakeKeyServer server;
    server.serveKey("0x" + DaveNopassFpr, TestSupport::readFixture(QStringLiteral("dave_nopass_pub.asc")));
    server.makeDefault();

    m_window = MwTest::makeWindow();
    m_window->show();
    decrypt(message);
    QCOMPARE(visibleBars().size(), 1);
    VerifyNotification *bar = visibleBars().first();
    QCOMPARE(colourOf(bar), Yellow);

    // Armed before the menu entry is triggered, because the import result is modal and would
    // otherwise wait for a user.
    TestSupport::acceptNext<KeyImportDetailDialog>(nullptr, nullptr, Wait);
    HangGuard guard;
    menuOf(bar).at(1)->trigger();
    // The key comes from the server through the event loop, so the verdict changes some time after
    // trigger() and has to be waited for.
    QTRY_COMPARE_WITH_TIMEOUT(colourOf(bar), Green, Wait);
    QCOMPARE(labelOf(bar)->text(), QStringLiteral("Text was completely signed by: Dave Nopass<dave@example.org>"));
    QVERIFY(!menuOf(bar).at(1)->isVisible());
    QCOMPARE(server.requests.size(), 1);
    // Judged again on the message, not on its plaintext: the text is unchanged.
    QCOMPARE(MwTest::text(m_window.get()), QStringLiteral("hello"));
}

// Two different keys are in play: the recipient's, which is protected by a password, and the
// signer's, which is not and is deleted before the window opens.
void SignedDecryptionTest::passwordOnceAndKeyringChangeRejudges()
{
    QVERIFY(m_app->importFixture(QStringLiteral("mw_dave_secret.asc")));
    QVERIFY(m_app->importFixture(QStringLiteral("dave_nopass_sec.asc")));
    const QString message = signAndEncrypt(QStringLiteral("hello"), DaveNopassFpr, MwTest::DaveId);
    QVERIFY(!message.isEmpty());
    m_app->gpg({"--yes", "--delete-secret-and-public-key", DaveNopassFpr});

    m_window = MwTest::makeWindow();
    m_window->show();
    // One password for each of the two decryptions. The prompt count adds up over the whole test:
    // 1 after the first, still 1 after the key import, 2 after the second.
    TestSupport::DialogAnswerer answerer({QStringLiteral("dave-pass"), QStringLiteral("dave-pass")});
    decrypt(message);
    QCOMPARE(answerer.prompts.size(), 1);
    QCOMPARE(visibleBars().size(), 1);
    VerifyNotification *bar = visibleBars().first();
    QCOMPARE(colourOf(bar), Yellow);

    // The keyring change makes the bar judge the message's signatures again, without asking
    // for the password that decryption forgot.
    m_window->gpgContext()->importKey(TestSupport::readFixture(QStringLiteral("dave_nopass_pub.asc")));
    // Compared without waiting, so the bar has to have judged again by the time importKey()
    // returns.
    QCOMPARE(colourOf(bar), Green);
    QCOMPARE(labelOf(bar)->text(), QStringLiteral("Text was completely signed by: Dave Nopass<dave@example.org>"));
    QCOMPARE(answerer.prompts.size(), 1);
    QVERIFY(answerer.boxes.isEmpty());

    // Decryption's own password rule is unchanged: not remembered, so asked again.
    decrypt(message);
    QCOMPARE(answerer.prompts.size(), 2);
    QCOMPARE(visibleBars().size(), 1);
    QCOMPARE(colourOf(visibleBars().first()), Green);
    // The first decryption's bar, with its copy of the session key, is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Searches the whole window and counts hidden bars too, unlike visibleBars(), so an old bar
    // that was merely hidden would make this 2.
    QCOMPARE(m_window->findChildren<VerifyNotification *>().size(), 1);
}

void SignedDecryptionTest::detailsAndEditing()
{
    const QString message = signAndEncrypt(QStringLiteral("hello"), MwTest::BobId, MwTest::AliceId);
    m_window = MwTest::makeWindow();
    m_window->show();
    decrypt(message);
    QCOMPARE(visibleBars().size(), 1);
    VerifyNotification *bar = visibleBars().first();

    // The handler fills these by reference. That works because the details dialog is modal:
    // trigger() returns only after the handler has closed it, while both are still in scope.
    QString headline;
    QStringList boxes;
    TestSupport::onNextModal([&](QWidget *w) {
        auto *dialog = qobject_cast<VerifyDetailsDialog *>(w);
        if (!dialog)
            return false;
        if (auto *label = dialog->findChild<QLabel *>(QStringLiteral("headline")))
            headline = label->text();
        for (VerifyKeyDetailBox *box : dialog->findChildren<VerifyKeyDetailBox *>())
            boxes << box->title();
        dialog->close();
        return true;
    }, Wait);
    HangGuard guard;
    menuOf(bar).at(0)->trigger();
    // Only the beginning is compared, since the next line holds the time of signing, which differs
    // from run to run.
    QVERIFY(headline.startsWith(QStringLiteral("Text was completely signed on\n")));
    QCOMPARE(boxes, QStringList{QStringLiteral("Bob Mainwin")});

    // Verify on the plaintext finds no clear signature: the decrypted bar goes, none comes.
    MwTest::action(m_window.get(), "verifyAct")->trigger();
    QApplication::processEvents();
    QVERIFY(visibleBars().isEmpty());

    decrypt(message);
    QCOMPARE(visibleBars().size(), 1);
    QPlainTextEdit *edit = m_window->edit()->curTextPage();
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_X);
    // No events are processed in between, so the bar has to go with the keystroke itself: its
    // verdict was about the text before the edit.
    QVERIFY(visibleBars().isEmpty());
}

QTEST_MAIN(SignedDecryptionTest)
#include "tst_signeddecryption.moc"
