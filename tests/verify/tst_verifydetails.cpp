// The verification details dialog and its per-signature boxes, with real signatures.
#include "hangguard.h"
#include "keyserverfake.h"
#include "verifybarhelpers.h"

#include "core/settings.h"
#include "gpg/gpgcontext.h"
#include "testsupport.h"
#include "ui/keys/keyimportdetaildialog.h"
#include "net/hkpclient.h"
#include "ui/keys/keyserverimportdialog.h"
#include "ui/verify/verifydetailsdialog.h"
#include "ui/verify/verifykeydetailbox.h"

#include <QApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>

#include <memory>

// What one box shows: its title and the rows of its grid as "caption|value".
struct BoxView {
    QString title;
    QStringList rows;
    // True when the box offers to fetch its key, which is expected only where the key is missing.
    bool hasImportButton = false;
};
// Lets BoxView be a test data column. The macro has to stand outside any namespace, so the type
// does too; QList<BoxView> then works as a column without a declaration of its own.
Q_DECLARE_METATYPE(BoxView)

using VerifyTest::Wait;

namespace {

const QString AliceFpr = QStringLiteral("AC6BD8F53A29B343387F4BC1D29E2DC2448718A3");
const QString BobFpr = QStringLiteral("0FCC3065BD24A8902180902F85914B3E2E2F7571");
// The primary key's fingerprint. A box for a bad signature shows this one, while a box for a valid
// signature shows that of the subkey which signed.
const QString SubSignerFpr = QStringLiteral("3696D30D1361B0CBC5239AD96728EEE9F548D4E0");
const QString SubSignerSubkeyFpr = QStringLiteral("91B5CE9C2EFF3B887924D51351D67D5C122D39AC");

// A snapshot of the dialog, taken while it is open and compared after it has closed. Whatever
// look() does not find keeps its default here.
struct DialogView {
    QString title;
    QString headline;
    QList<BoxView> boxes;
    // True only when Close is the single button of the box, so an extra button would be noticed as
    // well.
    bool closeButton = false;
};

// Reads the dialog's current (visible) content.
DialogView look(QDialog *dialog)
{
    DialogView view;
    view.title = dialog->windowTitle();
    // A rebuilt dialog can hold its old content, hidden, beside the new one until the old is
    // deleted. The test is isHidden() and not isVisible() because it asks only whether the widget
    // itself was hidden: the content of a closed dialog can then still be read, which
    // fetchOutlivesClosedDialog() relies on.
    QWidget *content = nullptr;
    for (QWidget *w : dialog->findChildren<QWidget *>(QStringLiteral("verifyDetailsContent"))) {
        if (!w->isHidden())
            content = w;
    }
    if (!content)
        return view;
    if (auto *headline = content->findChild<QLabel *>(QStringLiteral("headline")))
        view.headline = headline->text();
    for (VerifyKeyDetailBox *box : content->findChildren<VerifyKeyDetailBox *>()) {
        BoxView b;
        b.title = box->title();
        auto *grid = qobject_cast<QGridLayout *>(box->layout());
        // Joins the labels of the first two columns, so "Name:" beside "Alice Verify" becomes
        // "Name:|Alice Verify". An empty cell has no layout item and a button is not a label; both
        // are skipped, and a row without any label is left out altogether.
        for (int row = 0; row < grid->rowCount(); ++row) {
            QStringList cells;
            for (int col = 0; col < 2; ++col) {
                QLayoutItem *item = grid->itemAtPosition(row, col);
                if (auto *label = item ? qobject_cast<QLabel *>(item->widget()) : nullptr)
                    cells << label->text();
            }
            if (!cells.isEmpty())
                b.rows << cells.join(QLatin1Char('|'));
        }
        b.hasImportButton = box->findChild<QPushButton *>(QStringLiteral("importButton")) != nullptr;
        view.boxes << b;
    }
    if (auto *buttons = content->findChild<QDialogButtonBox *>())
        view.closeButton = buttons->button(QDialogButtonBox::Close) != nullptr && buttons->buttons().size() == 1;
    return view;
}

QString fixtureText(const char *name)
{
    return QString::fromUtf8(TestSupport::readFixture(QString::fromLatin1(name)));
}

// Has to format the time just as the dialog does, since the result is compared as text: system
// locale, long format, local time. The expected value thus follows the machine's language and time
// zone.
QString signedOn(qint64 secs)
{
    return QLocale::system().toString(QDateTime::fromSecsSinceEpoch(secs, Qt::UTC).toLocalTime(), QLocale::LongFormat);
}

// The signature time GnuPG reports for a fixture.
qint64 signatureTime(const TestAppDir &app, const QByteArray &text)
{
    // The status lines are sent to stderr, which the helper hands back separately. They are mixed
    // there with gpg's messages for people, hence the match on the full "[GNUPG:]" prefix.
    QByteArray status;
    app.gpg({QStringLiteral("--status-fd"), QStringLiteral("2"), QStringLiteral("--verify")}, text, nullptr, &status);
    for (const QByteArray &line : status.split('\n')) {
        // Split at spaces, the time is field 4 of a VALIDSIG line and field 6 of an ERRSIG line,
        // which is what a signature with a missing key gives. The first match wins, so with two
        // signatures this is the first one's time. A bad signature has neither line; if nothing
        // matches, the result is -1.
        if (line.startsWith("[GNUPG:] VALIDSIG ") || line.startsWith("[GNUPG:] ERRSIG "))
            return line.split(' ').value(line.startsWith("[GNUPG:] VALIDSIG ") ? 4 : 6).toLongLong();
    }
    return -1;
}

// The box of a valid signature, rows in the order the dialog shows them. An empty EMAIL still
// gives a row, "EMail:|", because the empty value label is there all the same.
BoxView okBox(const QString &name, const QString &email, const QString &fpr)
{
    return {name,
            {QStringLiteral("Name:|") + name, QStringLiteral("EMail:|") + email,
             QStringLiteral("Fingerprint:|") + VerifyKeyDetailBox::beautifyFingerprint(fpr), QStringLiteral("Status:|OK")},
            false};
}

} // namespace

// A test imports the keys it needs through m_ctx, puts a signed text into m_edit and opens a
// VerifyDetailsDialog on it. The dialog is modal from within its constructor, so handlers armed
// beforehand do the reading and closing, and the assertions run on the DialogView they leave
// behind. Expected boxes are BoxViews too, which allows comparing title and rows directly.
class VerifyDetailsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void beautifyFingerprint_data();
    void beautifyFingerprint();
    void content_data();
    void content();
    void signingSubkey_data();
    void signingSubkey();
    void missingKeyFetched();
    void fetchOutlivesClosedDialog();
    void noSignatureLeavesContentEmpty();

private:
    // Opens the dialog on TEXT and returns what it showed before the test closed it.
    DialogView open(const QString &text);

    std::unique_ptr<TestAppDir> m_app;
    std::unique_ptr<GpgME::GpgContext> m_ctx;
    std::unique_ptr<QWidget> m_host;
    // Owned by m_host, so it dangles once cleanup() has reset the host, until init() sets it
    // again.
    QPlainTextEdit *m_edit = nullptr;
};

void VerifyDetailsTest::init()
{
    m_app = std::make_unique<TestAppDir>();
    QVERIFY(m_app->isValid());
    // Made after the TestAppDir, which points GNUPGHOME at its own keydb; otherwise the context
    // could work on another keyring.
    m_ctx = std::make_unique<GpgME::GpgContext>();
    // Bob's key is known in all tests. Alice's is left out here, so a test that wants her
    // signature valid imports it itself.
    m_ctx->importKey(TestSupport::readFixture(QStringLiteral("verify-bob.pub.asc")));
    m_host = std::make_unique<QWidget>();
    m_edit = new QPlainTextEdit(m_host.get());
}

void VerifyDetailsTest::cleanup()
{
    // From user to used: the dialogs under the host work with the context, and the context works
    // in the home directory that goes last.
    m_host.reset();
    m_ctx.reset();
    m_app.reset();
}

DialogView VerifyDetailsTest::open(const QString &text)
{
    m_edit->setPlainText(text);
    DialogView view;
    // Armed first because the constructor below does not return until the dialog is closed.
    // Returning false for another modal widget keeps the polling going.
    TestSupport::onNextModal([&](QWidget *w) {
        auto *dialog = qobject_cast<VerifyDetailsDialog *>(w);
        if (!dialog)
            return false;
        view = look(dialog);
        dialog->close();
        return true;
    }, Wait);
    HangGuard guard;
    // The host is passed as parent and the pointer is not kept. VIEW is filled by the time the
    // constructor returns.
    new VerifyDetailsDialog(m_host.get(), m_ctx.get(), nullptr, m_edit);
    return view;
}

void VerifyDetailsTest::beautifyFingerprint_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("fingerprint") << AliceFpr << "AC6B D8F5 3A29 B343 387F 4BC1 D29E 2DC2 4487 18A3";
    QTest::newRow("key id") << "D29E2DC2448718A3" << "D29E 2DC2 4487 18A3";
    QTest::newRow("eight") << "ABCDEFGH" << "ABCD EFGH";
    QTest::newRow("four") << "ABCD" << "ABCD";
    // Groups are made of four characters. 39 is not a multiple of four, and such input is expected
    // back unchanged, without partial grouping. Four characters, above, get no trailing space.
    QTest::newRow("39") << AliceFpr.left(39) << AliceFpr.left(39);
    QTest::newRow("empty") << "" << "";
}

void VerifyDetailsTest::beautifyFingerprint()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(VerifyKeyDetailBox::beautifyFingerprint(in), out);
    // The dialog and the context have a function each for this, and both must give the same text,
    // as fingerprints from either are shown to the user.
    QCOMPARE(VerifyKeyDetailBox::beautifyFingerprint(in), GpgME::GpgContext::beautifyFingerprint(in));
}

void VerifyDetailsTest::content_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("aliceKnown");
    QTest::addColumn<QString>("headline"); // %1: the first signature's time
    QTest::addColumn<QList<BoxView>>("boxes");

    const QString alice = fixtureText("verify-alice-signed.txt");
    // Changes a word of the signed text and leaves the signature block alone, so the signature is
    // still readable but no longer matches.
    QString altered = alice;
    altered.replace(QStringLiteral("at ten"), QStringLiteral("at six"));
    const BoxView aliceOk = okBox(QStringLiteral("Alice Verify"), QStringLiteral("alice@example.org"), AliceFpr);
    const BoxView bobOk = okBox(QStringLiteral("Bob Verify"), QString(), BobFpr);
    // Without the key there is no name or address to show: one status row, the full fingerprint in
    // the title, and the import button.
    const BoxView aliceMissing{"Key not present with id 0x" + AliceFpr, {QStringLiteral("Status:|Key not present in keylist")}, true};
    // For a bad signature GnuPG names the key by its 16-digit id.
    const BoxView aliceBad{"Error for key with id 0x" + AliceFpr.right(16),
                           {QStringLiteral("Name:|Alice Verify"), QStringLiteral("EMail:|alice@example.org"),
                            QStringLiteral("Status:|Bad signature"),
                            "Fingerprint:|" + VerifyKeyDetailBox::beautifyFingerprint(AliceFpr)},
                           false};

    QTest::newRow("valid, complete") << alice << true << "Text was completely signed on\n %1 by:\n"
                                     << QList<BoxView>{aliceOk};
    // One line in front of the signed block is enough to make the headline say partially.
    QTest::newRow("valid, partial") << "Look:\n" + alice << true << "Text was partially signed on\n %1 by:\n"
                                    << QList<BoxView>{aliceOk};
    QTest::newRow("missing key") << alice << false << "Text was completely signed on\n %1 by:\n"
                                 << QList<BoxView>{aliceMissing};
    // This headline carries no time, so it has no %1 and content() does not ask gpg for one.
    QTest::newRow("bad first signature") << altered << true << "Error Validating signature" << QList<BoxView>{aliceBad};

    const QString both = fixtureText("verify-both-signed.txt");
    QTest::newRow("two valid") << both << true << "Text was completely signed on\n %1 by:\n"
                               << QList<BoxView>{aliceOk, bobOk};
    // A missing key does not change the headline, only the first box. The boxes follow the order
    // of the signatures.
    QTest::newRow("two, one missing") << both << false << "Text was completely signed on\n %1 by:\n"
                                      << QList<BoxView>{aliceMissing, bobOk};
    // The headline goes by the first signature: it reports the valid one, and the bad one shows up
    // only in the second box. With the bad signature first, as in the row above, it is an error.
    QTest::newRow("valid, then bad") << fixtureText("verify-valid-then-bad.txt") << true
                                     << "Text was completely signed on\n %1 by:\n" << QList<BoxView>{bobOk, aliceBad};
}

void VerifyDetailsTest::content()
{
    QFETCH(QString, text);
    QFETCH(bool, aliceKnown);
    QFETCH(QString, headline);
    QFETCH(QList<BoxView>, boxes);

    // Has to happen before open(), since the dialog judges the signatures as it is built.
    if (aliceKnown)
        m_ctx->importKey(TestSupport::readFixture(QStringLiteral("verify-alice.pub.asc")));
    const DialogView view = open(text);
    QCOMPARE(view.title, QStringLiteral("Signaturedetails"));
    if (headline.contains(QLatin1String("%1"))) {
        // Asks gpg in the same home, so it sees the same keys as the dialog. The check for a
        // positive time stops the test here if gpg reported none, before a wrong date could be
        // compared.
        const qint64 when = signatureTime(*m_app, text.toUtf8());
        QVERIFY(when > 0);
        headline = headline.arg(signedOn(when));
    }
    QCOMPARE(view.headline, headline);
    // Compared first, as a failed comparison leaves the function and so keeps the loop from
    // reading past the shorter list.
    QCOMPARE(view.boxes.size(), boxes.size());
    for (int i = 0; i < boxes.size(); ++i) {
        QCOMPARE(view.boxes.at(i).title, boxes.at(i).title);
        QCOMPARE(view.boxes.at(i).rows, boxes.at(i).rows);
        QCOMPARE(view.boxes.at(i).hasImportButton, boxes.at(i).hasImportButton);
    }
    QVERIFY(view.closeButton);
}

// Signed with a signing subkey: GnuPG names the subkey, the box still shows its key.
void VerifyDetailsTest::signingSubkey_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<BoxView>("box");

    const QString text = fixtureText("verify-subsigner-signed.txt");
    QString altered = text;
    altered.replace(QStringLiteral("Hi,"), QStringLiteral("Ho,"));
    // A valid signature's box shows the fingerprint of the subkey that signed. The altered row
    // mixes both: its title has the subkey's last 16 digits, 51D67D5C122D39AC, while its
    // fingerprint row shows the primary key's.
    QTest::newRow("valid") << text << okBox(QStringLiteral("Sub Signer"), QStringLiteral("sub@example.org"), SubSignerSubkeyFpr);
    QTest::newRow("altered") << altered
                             << BoxView{"Error for key with id 0x" + SubSignerSubkeyFpr.right(16),
                                        {QStringLiteral("Name:|Sub Signer"), QStringLiteral("EMail:|sub@example.org"),
                                         QStringLiteral("Status:|Bad signature"),
                                         "Fingerprint:|" + VerifyKeyDetailBox::beautifyFingerprint(SubSignerFpr)},
                                        false};
}

void VerifyDetailsTest::signingSubkey()
{
    QFETCH(QString, text);
    QFETCH(BoxView, box);

    // The file brings the primary key and its signing subkey together, which is how a signature
    // naming the subkey can lead to the name and address.
    m_ctx->importKey(TestSupport::readFixture(QStringLiteral("verify-subsigner.pub.asc")));
    const DialogView view = open(text);
    QCOMPARE(view.boxes.size(), 1);
    QCOMPARE(view.boxes.at(0).title, box.title);
    QCOMPARE(view.boxes.at(0).rows, box.rows);
}

// Runs the whole fetch inside one constructor call. Three handlers are armed in advance: the first
// presses the import button and leaves the dialog open, the second accepts the import result, the
// third reads the rebuilt details and closes them.
void VerifyDetailsTest::missingKeyFetched()
{
    FakeKeyServer server;
    server.serveKey("0x" + AliceFpr, TestSupport::readFixture(QStringLiteral("verify-alice.pub.asc")));
    server.makeDefault();
    m_edit->setPlainText(fixtureText("verify-alice-signed.txt"));

    DialogView before;
    DialogView after;
    int resultDialogs = 0;
    // First the missing key's box: press its button.
    TestSupport::onNextModal([&](QWidget *w) {
        auto *dialog = qobject_cast<VerifyDetailsDialog *>(w);
        if (!dialog)
            return false;
        before = look(dialog);
        for (VerifyKeyDetailBox *box : dialog->findChildren<VerifyKeyDetailBox *>()) {
            if (auto *button = box->findChild<QPushButton *>(QStringLiteral("importButton")))
                button->click();
        }
        return true;
    }, Wait);
    // Then the import result, on top of the details.
    TestSupport::acceptNext<KeyImportDetailDialog>(&resultDialogs, nullptr, Wait);
    // Then the rebuilt details.
    TestSupport::onNextModal([&](QWidget *w) {
        auto *dialog = qobject_cast<VerifyDetailsDialog *>(w);
        // The first and third handler wait for the same dialog. The counter tells them apart:
        // until the import result has been accepted, the details still show the missing key and
        // must not be taken for the rebuilt ones.
        if (!dialog || resultDialogs == 0)
            return false;
        after = look(dialog);
        dialog->close();
        return true;
    }, Wait);
    HangGuard guard;
    auto *dialog = new VerifyDetailsDialog(m_host.get(), m_ctx.get(), nullptr, m_edit);
    // Delivers deletions still queued after the dialog's own event loop has ended, so that the
    // count below does not include content that is already on its way out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const qsizetype contents = dialog->findChildren<QWidget *>(QStringLiteral("verifyDetailsContent")).size();

    QCOMPARE(before.boxes.size(), 1);
    QCOMPARE(before.boxes.first().title, "Key not present with id 0x" + AliceFpr);
    QVERIFY(before.boxes.first().hasImportButton);
    QCOMPARE(resultDialogs, 1);
    QCOMPARE(server.requests.size(), 1);
    QCOMPARE(after.boxes.size(), 1);
    const BoxView expected = okBox(QStringLiteral("Alice Verify"), QStringLiteral("alice@example.org"), AliceFpr);
    QCOMPARE(after.boxes.first().title, expected.title);
    QCOMPARE(after.boxes.first().rows, expected.rows);
    QVERIFY(after.closeButton);
    QCOMPARE(contents, 1); // the replaced content is released
}

// Closing the dialog does not end a fetch started from one of its boxes; the closed dialog no
// longer rebuilds, and once the fetch is done nothing of it is left.
void VerifyDetailsTest::fetchOutlivesClosedDialog()
{
    FakeKeyServer server;
    server.serveKey("0x" + AliceFpr, TestSupport::readFixture(QStringLiteral("verify-alice.pub.asc")));
    server.makeDefault();
    m_edit->setPlainText(fixtureText("verify-alice-signed.txt"));
    m_host->show();

    TestSupport::onNextModal([&](QWidget *w) {
        auto *dialog = qobject_cast<VerifyDetailsDialog *>(w);
        if (!dialog)
            return false;
        for (VerifyKeyDetailBox *box : dialog->findChildren<VerifyKeyDetailBox *>()) {
            if (auto *button = box->findChild<QPushButton *>(QStringLiteral("importButton")))
                button->click();
        }
        // Closed in the same handler that pressed the button, with the fetch still to finish. This
        // ends the constructor below, and the import result is expected only afterwards, which is
        // why its handler is armed later.
        dialog->close();
        return true;
    }, Wait);
    HangGuard guard;
    // A QPointer becomes null if the dialog is deleted, so the later check shows whether the
    // closed dialog still exists before its content is read.
    QPointer<VerifyDetailsDialog> dialog = new VerifyDetailsDialog(m_host.get(), m_ctx.get(), nullptr, m_edit);

    int resultDialogs = 0;
    QWidget *resultOwner = nullptr;
    TestSupport::acceptNext<KeyImportDetailDialog>(&resultDialogs, &resultOwner, Wait);
    QTRY_COMPARE_WITH_TIMEOUT(resultDialogs, 1, Wait);
    QVERIFY(!m_ctx->getKeyByFpr(AliceFpr).id.isEmpty());
    QCOMPARE(server.requests.size(), 1);
    // With the details closed, the import result has to belong to the window behind them.
    QCOMPARE(resultOwner, m_host.get());
    // Each retry first delivers pending deletions, then looks for import dialogs still under the
    // host. The extra parentheses keep the comma from splitting the macro's arguments.
    QTRY_VERIFY_WITH_TIMEOUT((QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete),
                              m_host->findChildren<KeyServerImportDialog *>().isEmpty()),
                             Wait);
    QVERIFY(dialog);
    const DialogView view = look(dialog);
    // The key is in the keyring by now, yet the box still says it is missing: the closed dialog
    // has not rebuilt itself.
    QCOMPARE(view.boxes.size(), 1);
    QCOMPARE(view.boxes.first().title, "Key not present with id 0x" + AliceFpr);
}

// Text without a signature gives no headline, no boxes and no Close button. open() does not depend
// on that button, as it closes the dialog itself.
void VerifyDetailsTest::noSignatureLeavesContentEmpty()
{
    const DialogView view = open(QStringLiteral("plain words"));
    QCOMPARE(view.headline, QString());
    QVERIFY(view.boxes.isEmpty());
    QVERIFY(!view.closeButton);
}

QTEST_MAIN(VerifyDetailsTest)
#include "tst_verifydetails.moc"
