/*
 * Drives the key generation dialog against a real GnuPG and checks the parameter block it builds,
 * the input it refuses and the key or message that comes out. The tests reach the widgets by
 * object name, fill them and press OK, then look at the dialog, the message boxes and the keyring.
 * Pressing OK returns only after the modal windows it opened are gone, so handlers that answer
 * them have to be registered first. Directory, context and dialog are declared in that order and
 * destroyed in reverse, so the dialog never outlives the context it points to.
 */
#include "testsupport.h"

#include "gpg/gpgcontext.h"
#include "ui/keys/keydetailsdialog.h"
#include "ui/keys/keygendialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QtTest>

namespace {

// The texts are compared exactly, padding spaces and line feeds included. Messages are joined in a
// fixed order: the name "Abc" with the passwords "one" and "two" has to give NameError and then
// PasswordError, and the line feed that ends NameError puts the second message on its own line.
const QString NameError = QStringLiteral("  Name must contain at least five characters.  \n");
const QString PasswordError = QStringLiteral("  Password and Repeat don't match.  ");
const QString TooLongError = QStringLiteral("  The password is too long: GnuPG accepts at most 255 bytes.  ");
const QString LineBreakError = QStringLiteral("  Name, E-Mailaddress and Comment must not contain line breaks.  \n");

// A missing widget aborts the whole run through qFatal(), so callers use the result without a null
// check. QVERIFY can't do this here: on failure it leaves with a plain return, which doesn't fit a
// function that returns a pointer.
template <typename T>
T *child(QWidget *dialog, const char *name)
{
    T *w = dialog->findChild<T *>(QString::fromLatin1(name));
    if (!w)
        qFatal("no child %s", name);
    return w;
}

// QLineEdit keeps line feeds and tabs in a text set this way, which the validation rows depend on.
// Password and repeat are separate arguments so that a test can make them differ.
void fill(KeyGenDialog &dialog, const QString &name, const QString &email, const QString &comment,
          const QString &password, const QString &repeat)
{
    child<QLineEdit>(&dialog, "nameEdit")->setText(name);
    child<QLineEdit>(&dialog, "emailEdit")->setText(email);
    child<QLineEdit>(&dialog, "commentEdit")->setText(comment);
    child<QLineEdit>(&dialog, "passwordEdit")->setText(password);
    child<QLineEdit>(&dialog, "repeatpwEdit")->setText(repeat);
}

// click() runs the connected slots before it returns. With accepted input the busy window and the
// result box come and go inside this call, so a test that registered no answer would stay in it.
void pressOk(KeyGenDialog &dialog)
{
    child<QDialogButtonBox>(&dialog, "")->button(QDialogButtonBox::Ok)->click();
}

} // namespace

// QtTest runs the private slots in the order declared here and calls a slot ending in _data first,
// to get the rows for the test of the same name. Renaming a test means renaming its _data slot
// too, or QFETCH finds no columns.
class TestKeyGenDialog : public QObject
{
    Q_OBJECT
private slots:
    void initialState();
    void parameterBlock_data();
    void parameterBlock();
    void neverExpireTogglesDate();
    void keyTypeTogglesSize();
    void strength_data();
    void strength();
    void validation_data();
    void validation();
    void generatesThroughWorker();
    void generatesCurveKey();
    void failedGenerationShowsError();
    void passwordIsKeptAsTyped_data();
    void passwordIsKeptAsTyped();
};

void TestKeyGenDialog::initialState()
{
    TestAppDir dir;
    GpgME::GpgContext ctx;
    KeyGenDialog dialog(&ctx);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Generate Key"));
    QVERIFY(dialog.isModal());
    auto *date = child<QDateEdit>(&dialog, "dateEdit");
    QCOMPARE(date->date(), QDate::currentDate().addYears(5));
    QCOMPARE(date->minimumDate(), QDate::currentDate());
    // This format is for display only. The parameter block writes the date as yyyy-MM-dd, which
    // neverExpireTogglesDate() checks.
    QCOMPARE(date->displayFormat(), QStringLiteral("dd/MM/yyyy"));
    QVERIFY(date->calendarPopup());
    QVERIFY(date->isEnabled());
    auto *size = child<QSpinBox>(&dialog, "keySizeSpinBox");
    QCOMPARE(size->value(), 2048);
    QCOMPARE(size->minimum(), 1024);
    QCOMPARE(size->maximum(), 4096);
    QCOMPARE(size->singleStep(), 1024);
    auto *bar = child<QSlider>(&dialog, "pwStrengthSlider");
    // The slider only indicates the strength, so it is disabled and the user can't move it. Its
    // range ends at 6, the highest score in strength_data().
    QVERIFY(!bar->isEnabled());
    QCOMPARE(bar->maximum(), 6);
    QCOMPARE(bar->value(), 0);
    QCOMPARE(child<QLineEdit>(&dialog, "passwordEdit")->echoMode(), QLineEdit::Password);
    QCOMPARE(child<QLineEdit>(&dialog, "repeatpwEdit")->echoMode(), QLineEdit::Password);
}

// A row holds one set of inputs and the exact block expected for it, order of the lines included.
// An empty comment or e-mail leaves its line out, a key that never expires gets "Expire-Date: 0",
// and an empty password puts %no-protection in place of the Passphrase line.
void TestKeyGenDialog::parameterBlock_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("comment");
    QTest::addColumn<bool>("neverExpire");
    QTest::addColumn<QString>("keySize");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("keyType"); // entry of the type box: 0 RSA, 1 curve 25519
    QTest::addColumn<QByteArray>("block");

    // The RSA rows share these lines. What follows uses the one size box twice: 4096 has to give
    // both Key-Length: 4096 and Subkey-Length: 4096.
    const QByteArray head = "<GnupgKeyParms format=\"internal\">\nKey-Type: RSA\nKey-Usage: sign\n";
    QTest::newRow("all fields")
        << "Alice Example" << "alice@example.org" << "work" << false << "2048" << "secret" << 0
        << head + "Key-Length: 2048\nSubkey-Type: RSA\nSubkey-Length: 2048\nSubkey-Usage: encrypt\n"
                  "Name-Real: Alice Example\nName-Comment: work\nName-Email: alice@example.org\n"
                  "Expire-Date: 2031-06-15\nPassphrase: secret\n</GnupgKeyParms>";
    QTest::newRow("no comment, e-mail given")
        << "Alice Example" << "alice@example.org" << "" << false << "2048" << "secret" << 0
        << head + "Key-Length: 2048\nSubkey-Type: RSA\nSubkey-Length: 2048\nSubkey-Usage: encrypt\n"
                  "Name-Real: Alice Example\nName-Email: alice@example.org\n"
                  "Expire-Date: 2031-06-15\nPassphrase: secret\n</GnupgKeyParms>";
    QTest::newRow("comment, no e-mail")
        << "Alice Example" << "" << "home" << false << "2048" << "secret" << 0
        << head + "Key-Length: 2048\nSubkey-Type: RSA\nSubkey-Length: 2048\nSubkey-Usage: encrypt\n"
                  "Name-Real: Alice Example\nName-Comment: home\n"
                  "Expire-Date: 2031-06-15\nPassphrase: secret\n</GnupgKeyParms>";
    QTest::newRow("never expires, 4096 bits")
        << "Alice Example" << "" << "" << true << "4096" << "secret" << 0
        << head + "Key-Length: 4096\nSubkey-Type: RSA\nSubkey-Length: 4096\nSubkey-Usage: encrypt\n"
                  "Name-Real: Alice Example\nExpire-Date: 0\nPassphrase: secret\n</GnupgKeyParms>";
    QTest::newRow("empty password")
        << "Alice Example" << "" << "" << false << "1024" << "" << 0
        << head + "Key-Length: 1024\nSubkey-Type: RSA\nSubkey-Length: 1024\nSubkey-Usage: encrypt\n"
                  "Name-Real: Alice Example\nExpire-Date: 2031-06-15\n%no-protection\n</GnupgKeyParms>";
    // The escapes spell out the UTF-8 bytes: ü is C3 BC, ß is C3 9F and € is E2 82 AC. The
    // Passphrase literal is split before "e-" because a hex escape takes in every hex digit that
    // follows, so the e would become part of \x9f.
    QTest::newRow("non-ASCII texts and password as UTF-8")
        << QStringLiteral("Jürgen Groß") << QStringLiteral("jürgen@example.org") << QStringLiteral("Zoë")
        << true << "2048" << QStringLiteral("Grüße-ß€") << 0
        << head + "Key-Length: 2048\nSubkey-Type: RSA\nSubkey-Length: 2048\nSubkey-Usage: encrypt\n"
                  "Name-Real: J\xc3\xbcrgen Gro\xc3\x9f\nName-Comment: Zo\xc3\xab\n"
                  "Name-Email: j\xc3\xbcrgen@example.org\nExpire-Date: 0\n"
                  "Passphrase: Gr\xc3\xbc\xc3\x9f" "e-\xc3\x9f\xe2\x82\xac\n</GnupgKeyParms>";

    // The curve type ignores the size box, whatever it holds.
    const QByteArray curveHead = "<GnupgKeyParms format=\"internal\">\nKey-Type: EDDSA\nKey-Curve: ed25519\n"
                                 "Key-Usage: sign\nSubkey-Type: ECDH\nSubkey-Curve: cv25519\nSubkey-Usage: encrypt\n";
    QTest::newRow("curve 25519, all fields")
        << "Alice Example" << "alice@example.org" << "work" << false << "4096" << "secret" << 1
        << curveHead + "Name-Real: Alice Example\nName-Comment: work\nName-Email: alice@example.org\n"
                       "Expire-Date: 2031-06-15\nPassphrase: secret\n</GnupgKeyParms>";
    QTest::newRow("curve 25519, never expires, no password")
        << QStringLiteral("Jürgen Groß") << "" << "" << true << "2048" << "" << 1
        << curveHead + "Name-Real: J\xc3\xbcrgen Gro\xc3\x9f\nExpire-Date: 0\n%no-protection\n</GnupgKeyParms>";
}

void TestKeyGenDialog::parameterBlock()
{
    QFETCH(QString, name);
    QFETCH(QString, email);
    QFETCH(QString, comment);
    QFETCH(bool, neverExpire);
    QFETCH(QString, keySize);
    QFETCH(QString, password);
    QFETCH(int, keyType);
    QFETCH(QByteArray, block);

    TestAppDir dir;
    GpgME::GpgContext ctx;
    KeyGenDialog dialog(&ctx);
    fill(dialog, name, email, comment, password, password);
    // The type is chosen before the size is typed, because choosing the curve disables the size
    // box and would undo the setEnabled(true) below.
    child<QComboBox>(&dialog, "keyTypeComboBox")->setCurrentIndex(keyType);
    child<QDateEdit>(&dialog, "dateEdit")->setDate(QDate(2031, 6, 15));
    child<QCheckBox>(&dialog, "expireCheckBox")->setChecked(neverExpire);
    // Typed, as a user would; the spin box takes the text.
    auto *size = child<QSpinBox>(&dialog, "keySizeSpinBox");
    // A disabled widget takes no key events, so the curve rows need the box enabled again before
    // anything can be typed into it.
    size->setEnabled(true);
    // clear() empties the text but leaves the old value in place. interpretText() then makes the
    // box take the typed digits as its value without waiting for Return or a loss of focus.
    size->clear();
    QTest::keyClicks(size, keySize);
    size->interpretText();
    QCOMPARE(QString::number(size->value()), keySize);

    // Every character of the block is one byte for GnuPG.
    const QString params = dialog.keyGenParams();
    // toLatin1() can't represent characters above 255, so the loop first makes sure there are none
    // and the conversion below loses nothing. A ü in the name has to arrive as the two characters
    // C3 and BC, not as the single character FC.
    for (const QChar c : params)
        QVERIFY(c.unicode() < 256);
    QCOMPARE(params.toLatin1(), block);
}

void TestKeyGenDialog::neverExpireTogglesDate()
{
    TestAppDir dir;
    GpgME::GpgContext ctx;
    KeyGenDialog dialog(&ctx);
    auto *box = child<QCheckBox>(&dialog, "expireCheckBox");
    auto *date = child<QDateEdit>(&dialog, "dateEdit");
    box->setChecked(true);
    QVERIFY(!date->isEnabled());
    // The line feeds on both sides make contains() match a full line, so a value that merely
    // starts with 0 doesn't pass.
    QVERIFY(dialog.keyGenParams().contains(QStringLiteral("\nExpire-Date: 0\n")));
    box->setChecked(false);
    QVERIFY(date->isEnabled());
    // Ten days ahead lies above the minimum date, which is today, so setDate() takes it unchanged.
    date->setDate(QDate::currentDate().addDays(10));
    QVERIFY(dialog.keyGenParams().contains(QStringLiteral("\nExpire-Date: ")
                                           + QDate::currentDate().addDays(10).toString(QStringLiteral("yyyy-MM-dd"))
                                           + QLatin1Char('\n')));
    // The date edit refuses the past.
    date->setDate(QDate::currentDate().addDays(-1));
    // A date below the minimum is raised to the minimum, not ignored; otherwise the edit would
    // still hold the date ten days ahead.
    QCOMPARE(date->date(), QDate::currentDate());
}

void TestKeyGenDialog::keyTypeTogglesSize()
{
    TestAppDir dir;
    GpgME::GpgContext ctx;
    KeyGenDialog dialog(&ctx);
    auto *type = child<QComboBox>(&dialog, "keyTypeComboBox");
    auto *size = child<QSpinBox>(&dialog, "keySizeSpinBox");
    QCOMPARE(type->count(), 2);
    QCOMPARE(type->itemText(0), QStringLiteral("RSA"));
    QCOMPARE(type->itemText(1), QStringLiteral("Curve 25519 (ed25519 / cv25519)"));
    QCOMPARE(type->currentIndex(), 0);
    QVERIFY(size->isEnabled());
    type->setCurrentIndex(1);
    QVERIFY(!size->isEnabled());
    type->setCurrentIndex(0);
    QVERIFY(size->isEnabled());
    // Switching to the curve and back must leave the number in the box alone.
    QCOMPARE(size->value(), 2048);
}

// The rows fit one point each for lower case, upper case, digits and punctuation, and two more
// from eight characters on. "Abcdef1" has three kinds in seven characters and gets 3, "Abcdefg1"
// reaches eight and gets 3 + 2 = 5, and a "!" brings it to 6.
void TestKeyGenDialog::strength_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("strength");
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("three lower") << "abc" << 1;
    QTest::newRow("eight lower") << "abcdefgh" << 3;
    QTest::newRow("seven mixed") << "Abcdef1" << 3;
    QTest::newRow("eight upper, lower, digit") << "Abcdefg1" << 5;
    QTest::newRow("with punctuation") << "Abcdefg1!" << 6;
    // Neither an underscore nor a non-ASCII letter earns a point: "abc_" stays at the 1 of its
    // lower case letters, and "äöü" gets 0.
    QTest::newRow("underscore is a word character") << "abc_" << 1;
    QTest::newRow("non-ASCII letter is a word character") << QStringLiteral("äöü") << 0;
}

void TestKeyGenDialog::strength()
{
    QFETCH(QString, password);
    QFETCH(int, strength);
    TestAppDir dir;
    GpgME::GpgContext ctx;
    KeyGenDialog dialog(&ctx);
    auto *edit = child<QLineEdit>(&dialog, "passwordEdit");
    // Setting a text that is already there emits no textChanged. Starting from "x", which is worth
    // one point, makes the empty row a real change: the slider has to go back from 1 to 0.
    edit->setText(QStringLiteral("x"));
    edit->setText(password);
    QCOMPARE(dialog.checkPassWordStrength(), strength);
    QCOMPARE(child<QSlider>(&dialog, "pwStrengthSlider")->value(), strength);
}

void TestKeyGenDialog::validation_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("comment");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("repeat");
    QTest::addColumn<QString>("error");

    QTest::newRow("four characters") << "Abcd" << "" << "" << "" << "" << NameError;
    QTest::newRow("both errors, name first") << "Abc" << "" << "" << "one" << "two" << NameError + PasswordError;
    QTest::newRow("passwords differ") << "Alice Example" << "" << "" << "one" << "onE" << PasswordError;
    // The parameter block consists of lines, so this name would add a Passphrase line of its own
    // if its line feed got through.
    QTest::newRow("line feed in name") << "Alice\nPassphrase: x" << "" << "" << "" << "" << LineBreakError;
    QTest::newRow("carriage return in e-mail") << "Alice Example" << "a@b.c\r" << "" << "" << "" << LineBreakError;
    // A tab doesn't break a line, but it is refused with the same message.
    QTest::newRow("tab in comment") << "Alice Example" << "" << "a\tb" << "" << "" << LineBreakError;
    // 256 is one byte past the limit. Both fields get the same text, which keeps the mismatch
    // message out. The 255 bytes that must still work are in passwordIsKeptAsTyped_data().
    QTest::newRow("password too long") << "Alice Example" << "" << "" << QString(256, QLatin1Char('p'))
                                       << QString(256, QLatin1Char('p')) << TooLongError;
    // Counted in UTF-8 bytes, as GnuPG counts them: 128 characters of two bytes each.
    QTest::newRow("password too long in UTF-8") << "Alice Example" << "" << "" << QString(128, QChar(0xe4))
                                                << QString(128, QChar(0xe4)) << TooLongError;
    // The line feed counts as a character, which makes three, still below five. Both messages are
    // due, the one about the name first.
    QTest::newRow("line feed and short name")
        << "A\nB" << "" << "" << "" << "" << NameError + LineBreakError;
}

void TestKeyGenDialog::validation()
{
    QFETCH(QString, name);
    QFETCH(QString, email);
    QFETCH(QString, comment);
    QFETCH(QString, password);
    QFETCH(QString, repeat);
    QFETCH(QString, error);

    TestAppDir dir;
    GpgME::GpgContext ctx;
    KeyGenDialog dialog(&ctx);
    // A dialog that was never shown would fail the isVisible() check below whatever OK does.
    dialog.show();
    fill(dialog, name, email, comment, password, repeat);
    pressOk(dialog);

    auto *label = child<QLabel>(&dialog, "errorLabel");
    QCOMPARE(label->text(), error);
    QVERIFY(label->autoFillBackground());
    // A window without focus paints with the Inactive colour group, so the red has to be set in
    // both groups to stay visible.
    QCOMPARE(label->palette().color(QPalette::Active, QPalette::Window), QColor(0xff, 0x80, 0x80));
    QCOMPARE(label->palette().color(QPalette::Inactive, QPalette::Window), QColor(0xff, 0x80, 0x80));
    // Nothing was started: the dialog stays open and the keyring is empty.
    QVERIFY(dialog.isVisible());
    // 0 is the result of a fresh dialog but also QDialog::Rejected, so it proves that nothing was
    // closed only together with isVisible().
    QCOMPARE(dialog.result(), 0);
    QVERIFY(ctx.listKeys().isEmpty());
}

void TestKeyGenDialog::generatesThroughWorker()
{
    TestAppDir dir;
    GpgME::GpgContext ctx;
    int refreshes = 0;
    // With ctx as context object, Qt queues the lambda to the thread ctx lives in when the signal
    // comes from another one. The plain counter is then changed in one thread only, but it needs a
    // running event loop, which QTRY_VERIFY supplies below.
    QObject::connect(&ctx, &GpgME::GpgContext::keyDBChanged, &ctx, [&refreshes] { ++refreshes; });

    KeyGenDialog dialog(&ctx);
    dialog.show();
    // Five characters (with the space) is enough; non-ASCII letters must survive as UTF-8.
    const QString name = QStringLiteral("Zoë Ä");
    const QString password = QStringLiteral("Grüße-ß€1");
    fill(dialog, name, QStringLiteral("zoe@keygen.test"), QString(), password, password);
    // The smallest size the box allows; small RSA keys are found faster.
    child<QSpinBox>(&dialog, "keySizeSpinBox")->setValue(1024);

    // The hook captures these by reference and fills them while pressOk() runs, so they must live
    // until it returns and mean something only afterwards.
    bool busySeen = false;
    bool busyWithoutClose = false;
    QString busyText;
    TestSupport::onNextModal([&](QWidget *w) {
        if (w->windowTitle() != QStringLiteral("Generating Key..."))
            return false;
        busySeen = true;
        const Qt::WindowFlags flags = w->windowFlags();
        // Qt gives a window its default buttons unless CustomizeWindowHint is set. The test
        // therefore asks for that hint and the title bar, and for the close button to be absent.
        busyWithoutClose = (flags & Qt::CustomizeWindowHint) && (flags & Qt::WindowTitleHint)
                           && !(flags & Qt::WindowCloseButtonHint);
        if (auto *label = w->findChild<QLabel *>())
            busyText = label->text();
        return true;
    }, 300000);
    TestSupport::SeenBox result;
    TestSupport::answerMessageBox(QMessageBox::Ok, &result, 300000);

    pressOk(dialog);

    QVERIFY(busySeen);
    QVERIFY(busyWithoutClose);
    QVERIFY(busyText.startsWith(QStringLiteral("Collecting random data for key generation.")));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(result.seen);
    QCOMPARE(result.text, QStringLiteral("New key created"));
    QCOMPARE(result.title, QStringLiteral("Success"));
    QCOMPARE(result.text, QStringLiteral("New key created"));
    QCOMPARE(result.icon, QMessageBox::Information);

    // The worker's keyDBChanged reached the GUI thread; the cached list already has the key.
    QTRY_VERIFY(refreshes >= 1);
    const GpgKeyList keys = ctx.listKeys();
    QCOMPARE(keys.size(), 1);
    QCOMPARE(keys.first().name, name);
    QCOMPARE(keys.first().email, QStringLiteral("zoe@keygen.test"));
    QVERIFY(keys.first().privkey);
    QCOMPARE(ctx.getKeyById(keys.first().id).fpr, keys.first().fpr);

    // The password is the UTF-8 of what was typed: gpg unlocks the key with it.
    int code = -1;
    // Loopback mode makes gpg read the passphrase from descriptor 0, its standard input, up to the
    // line feed, instead of opening a pinentry. Exporting the secret key needs it unlocked, so
    // exit code 0 proves the password.
    dir.gpg({QStringLiteral("--pinentry-mode"), QStringLiteral("loopback"), QStringLiteral("--passphrase-fd"),
             QStringLiteral("0"), QStringLiteral("--armor"), QStringLiteral("--export-secret-keys"), keys.first().fpr},
            password.toUtf8() + '\n', &code);
    QCOMPARE(code, 0);
    code = -1;
    // The counter-check: a key without protection would export with whatever password is given,
    // and the success above would prove nothing.
    dir.gpg({QStringLiteral("--pinentry-mode"), QStringLiteral("loopback"), QStringLiteral("--passphrase-fd"),
             QStringLiteral("0"), QStringLiteral("--armor"), QStringLiteral("--export-secret-keys"), keys.first().fpr},
            QByteArray("wrong\n"), &code);
    QVERIFY(code != 0);
}

void TestKeyGenDialog::generatesCurveKey()
{
    TestAppDir dir;
    GpgME::GpgContext ctx;
    KeyGenDialog dialog(&ctx);
    dialog.show();
    // Without a password the key is unprotected, so the decryption and signing further down need
    // no passphrase.
    fill(dialog, QStringLiteral("Curve Owner"), QStringLiteral("curve@keygen.test"), QString(), QString(), QString());
    child<QComboBox>(&dialog, "keyTypeComboBox")->setCurrentIndex(1);

    TestSupport::SeenBox result;
    TestSupport::answerMessageBox(QMessageBox::Ok, &result, 300000);
    pressOk(dialog);
    QCOMPARE(result.text, QStringLiteral("New key created"));

    // Refreshing the cached list can depend on events still waiting, so QTRY_COMPARE runs the
    // event loop until the key turns up.
    QTRY_COMPARE(ctx.getKeys().size(), 1);
    const GpgKey key = ctx.getKeys().first();
    QCOMPARE(key.name, QStringLiteral("Curve Owner"));
    QVERIFY(key.privkey);

    // The details name both algorithms and their sizes.
    QStringList labels;
    // The details dialog is modal already inside its constructor, so the hook is set up before the
    // dialog is built. It copies the label texts because the labels are gone when they are
    // compared.
    TestSupport::onNextModal([&labels](QWidget *w) {
        if (!qobject_cast<KeyDetailsDialog *>(w))
            return false;
        for (const QLabel *label : w->findChildren<QLabel *>())
            labels << label->text();
        w->close();
        return true;
    });
    gpgme_key_t details = ctx.getKeyDetails(key.id);
    QVERIFY(details);
    QVERIFY(details->subkeys && details->subkeys->next);
    // The first entry in a gpgme key's subkeys is the primary key, here the EdDSA one that signs;
    // the next is the ECDH one that encrypts.
    const QString algorithms = QString::fromUtf8(gpgme_pubkey_algo_name(details->subkeys->pubkey_algo)) + " / "
        + QString::fromUtf8(gpgme_pubkey_algo_name(details->subkeys->next->pubkey_algo));
    QCOMPARE(algorithms, QStringLiteral("EdDSA / ECDH"));
    { KeyDetailsDialog detailsDialog(&ctx, details, nullptr); }
    // The key is a counted reference. It is released only after the block above has destroyed the
    // dialog that was given it.
    gpgme_key_unref(details);
    QVERIFY(labels.contains(algorithms));
    QVERIFY(labels.contains(QStringLiteral("255 / 255")));

    // It encrypts and decrypts, signs and verifies.
    QStringList ids{key.id};
    QByteArray encrypted;
    QVERIFY(ctx.encrypt(&ids, "curve text\n", &encrypted));
    QByteArray decrypted;
    QVERIFY(ctx.decrypt(encrypted, &decrypted));
    QCOMPARE(decrypted, QByteArray("curve text\n"));
    QByteArray signedText;
    QVERIFY(ctx.sign(&ids, "signed by a curve\n", &signedText));
    gpgme_signature_t signature = ctx.verify(signedText);
    QVERIFY(signature);
    QCOMPARE(gpgme_err_code(signature->status), GPG_ERR_NO_ERROR);
    // The primary key signs and the subkey only encrypts, so the signature carries the key's own
    // fingerprint. A signing subkey would put its own there.
    QCOMPARE(QString::fromLatin1(signature->fpr), key.fpr);
}

void TestKeyGenDialog::failedGenerationShowsError()
{
    TestAppDir dir;
    GpgME::GpgContext ctx;
    // A gpg that refuses to make keys but does everything else.
    const QString gpg = dir.file(QStringLiteral("bin/gpg"));
    // If bin/gpg is a link, opening it for writing would overwrite its target. Removing it first
    // makes the script a new file.
    QFile::remove(gpg);
    QFile script(gpg);
    QVERIFY(script.open(QIODevice::WriteOnly));
    // The script looks at every argument because the command may come after options. Other calls
    // go on to the real gpg through exec, with "$@" quoted so that arguments containing spaces
    // stay whole.
    script.write("#!/bin/sh\n"
                 "for a in \"$@\"; do case \"$a\" in --gen-key|--generate-key|--full-gen-key)\n"
                 "  echo 'gpg: key generation failed: Permission denied' >&2; exit 2;; esac; done\n"
                 "exec " ZORVANE_GPG " \"$@\"\n");
    // Closing writes out the buffered script; it must be complete and executable before the dialog
    // starts gpg.
    script.close();
    QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));

    KeyGenDialog dialog(&ctx);
    dialog.show();
    fill(dialog, QStringLiteral("Alice Example"), QString(), QString(), QString(), QString());
    child<QSpinBox>(&dialog, "keySizeSpinBox")->setValue(1024);

    TestSupport::SeenBox result;
    TestSupport::answerMessageBox(QMessageBox::Ok, &result, 120000);
    pressOk(dialog);

    QVERIFY(result.seen);
    QCOMPARE(result.title, QStringLiteral("Error"));
    QCOMPARE(result.icon, QMessageBox::Critical);
    // The wording depends on the failure, so the test only asks for a text that isn't the success
    // message.
    QVERIFY(!result.text.isEmpty());
    QVERIFY(result.text != QStringLiteral("New key created"));
    QVERIFY(ctx.listKeys().isEmpty());
}

void TestKeyGenDialog::passwordIsKeptAsTyped_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("spaces at both ends") << QStringLiteral(" secret ");
    // Trimming would leave this password empty, and an empty password means a key without
    // protection.
    QTest::newRow("only spaces") << QStringLiteral("   ");
    QTest::newRow("longest accepted") << QString(255, QLatin1Char('l'));
}

void TestKeyGenDialog::passwordIsKeptAsTyped()
{
    QFETCH(QString, password);
    TestAppDir dir;
    GpgME::GpgContext ctx;
    {
        KeyGenDialog dialog(&ctx);
        dialog.show();
        fill(dialog, QStringLiteral("Spacey Owner"), QString(), QString(), password, password);
        child<QComboBox>(&dialog, "keyTypeComboBox")->setCurrentIndex(1);
        TestSupport::SeenBox result;
        TestSupport::answerMessageBox(QMessageBox::Ok, &result, 300000);
        pressOk(dialog);
        QCOMPARE(result.text, QStringLiteral("New key created"));
    }
    QTRY_COMPARE(ctx.getKeys().size(), 1);
    QStringList ids{ctx.getKeys().first().id};

    // The trimmed text is not the password; what was typed is.
    QByteArray out;
    // The row of 255 letters has nothing to trim and skips this part. gpg-agent asks again after a
    // wrong passphrase, three times by default, so the trimmed text is handed over three times.
    // This answerer ends with the block, before the next one is set up.
    if (password.trimmed() != password) {
        TestSupport::DialogAnswerer answerer({password.trimmed(), password.trimmed(), password.trimmed()});
        QVERIFY(!ctx.sign(&ids, "text\n", &out));
    }
    TestSupport::DialogAnswerer answerer({password});
    // Leftovers of the refused attempt must not pass for the new signature.
    out.clear();
    QVERIFY(ctx.sign(&ids, "text\n", &out));
    // One prompt means that signing did ask for the password and that the first answer unlocked
    // the key.
    QCOMPARE(answerer.prompts.size(), 1);
    QVERIFY(out.startsWith("-----BEGIN PGP SIGNED MESSAGE-----"));
}

// Supplies main() with the application object that widgets need. The moc output is included below
// because a class with Q_OBJECT is defined in a .cpp file here, not in a header.
QTEST_MAIN(TestKeyGenDialog)
#include "tst_keygendialog.moc"
