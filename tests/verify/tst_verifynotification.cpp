// The verification bar with real signatures, on its own and as the main window shows it.
#include "hangguard.h"
#include "keyserverfake.h"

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
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QPlainTextEdit>

#include <memory>

namespace {

const QString AliceFpr = QStringLiteral("AC6BD8F53A29B343387F4BC1D29E2DC2448718A3");
const QString Alice = QStringLiteral("Alice Verify<alice@example.org>");
const QString Bob = QStringLiteral("Bob Verify");
const QString SubSigner = QStringLiteral("Sub Signer<sub@example.org>");
const QColor Green(QStringLiteral("#ccffcc"));
const QColor Yellow(QStringLiteral("#ececba"));
const QColor Red(QStringLiteral("#ff8080"));
constexpr int Wait = 30000;

QString fixtureText(const char *name)
{
    return QString::fromUtf8(TestSupport::readFixture(QString::fromLatin1(name)));
}

QLabel *labelOf(const VerifyNotification *bar)
{
    return bar->findChild<QLabel *>(QStringLiteral("verifyLabel"));
}

QColor colourOf(const VerifyNotification *bar)
{
    return labelOf(bar)->palette().color(QPalette::Window);
}

QAction *importAction(const VerifyNotification *bar)
{
    const QList<QAction *> actions = bar->findChild<QPushButton *>(QStringLiteral("detailsButton"))->menu()->actions();
    return actions.size() == 2 ? actions.at(1) : nullptr;
}

} // namespace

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

private:
    std::unique_ptr<TestAppDir> m_app;
    std::unique_ptr<GpgME::GpgContext> m_ctx;
    std::unique_ptr<QWidget> m_host;
    QPlainTextEdit *m_edit = nullptr;
};

void VerifyNotificationTest::init()
{
    m_app = std::make_unique<TestAppDir>();
    QVERIFY(m_app->isValid());
    QVERIFY(m_app->importFixture(QStringLiteral("verify-bob.pub.asc")));
    m_ctx = std::make_unique<GpgME::GpgContext>();
    m_host = std::make_unique<QWidget>();
    m_edit = new QPlainTextEdit(m_host.get());
}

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
    QTest::newRow("complete, surrounded by blank lines") << "\n\n" + aliceSigned + "\n\n" << true
                                                         << "Text was completely signed by: " + Alice << Green << false;
    QTest::newRow("complete, no address") << fixtureText("verify-bob-signed.txt") << false
                                          << "Text was completely signed by: " + Bob << Green << false;
    QTest::newRow("partial") << "Forwarded:\n" + aliceSigned << true << "Text was partially signed by: " + Alice
                             << Green << false;
    QTest::newRow("header not at a line start") << "See:" + aliceSigned << true
                                                << "Text was partially signed by: " + Alice << Green << false;
    QString altered = aliceSigned;
    altered.replace(QStringLiteral("at ten"), QStringLiteral("at six"));
    QTest::newRow("altered") << altered << true << "Error validating signature by: " + Alice << Red << false;
    QTest::newRow("unknown signer") << aliceSigned << false
                                    << "Text was completely signed by: Key not present with id 0x" + AliceFpr << Yellow
                                    << true;
    QTest::newRow("two signatures") << fixtureText("verify-both-signed.txt") << true
                                    << "Text was completely signed by: " + Alice + "\n" + Bob << Green << false;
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
    VerifyNotification bar(m_host.get(), m_ctx.get(), nullptr, m_edit);
    QVERIFY(bar.refresh());
    QCOMPARE(labelOf(&bar)->text(), label);
    QCOMPARE(colourOf(&bar), colour);
    QCOMPARE(labelOf(&bar)->palette().color(QPalette::Inactive, QPalette::Window), colour);
    QCOMPARE(labelOf(&bar)->palette().color(QPalette::Disabled, QPalette::Window), colour);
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
    QVERIFY(!importAction(&bar)->isVisible());
}

void VerifyNotificationTest::unsignedTextGivesNoList()
{
    m_edit->setPlainText(QStringLiteral("Just a note, nobody signed it."));
    VerifyNotification bar(m_host.get(), m_ctx.get(), nullptr, m_edit);
    bar.setVerifyLabel(QStringLiteral("before"), VERIFY_LABEL_WARN);
    QVERIFY(!bar.refresh());
    QCOMPARE(labelOf(&bar)->text(), QStringLiteral("before"));
    QCOMPARE(colourOf(&bar), Yellow);
}

void VerifyNotificationTest::missingKeyFetchedTurnsGreen()
{
    FakeKeyServer server;
    server.serveKey("0x" + AliceFpr, TestSupport::readFixture(QStringLiteral("verify-alice.pub.asc")));
    Hkp::setHkpPort(server.port());
    Settings().setValue(SettingsKeys::DefaultKeyServer, QStringLiteral("http://127.0.0.1"));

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
    TestSupport::onNextModal([&](QWidget *w) {
        for (QWidget *top : QApplication::topLevelWidgets())
            keyserverDialogShown |= qobject_cast<KeyServerImportDialog *>(top) && top->isVisible();
        auto *dialog = qobject_cast<KeyImportDetailDialog *>(w);
        if (!dialog)
            return false;
        ++resultDialogs;
        resultOwner = dialog->parentWidget();
        dialog->accept();
        return true;
    }, Wait);
    importAction(&bar)->trigger();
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
    VerifyNotification bar(m_host.get(), m_ctx.get(), nullptr, m_edit);
    QVERIFY(bar.refresh());
    bar.close();
    QCOMPARE(colourOf(&bar), Yellow);

    // Hidden, it still follows the keyring.
    m_ctx->importKey(TestSupport::readFixture(QStringLiteral("verify-alice.pub.asc")));
    QCOMPARE(colourOf(&bar), Green);
    QCOMPARE(labelOf(&bar)->text(), "Text was completely signed by: " + Alice);
    QVERIFY(bar.isHidden());

    QStringList ids{AliceFpr.right(16)};
    m_ctx->deleteKeys(&ids);
    QCOMPARE(colourOf(&bar), Yellow);
}

void VerifyNotificationTest::typingHidesBar()
{
    m_edit->setPlainText(fixtureText("verify-bob-signed.txt"));
    m_host->show();
    auto *bar = new VerifyNotification(m_host.get(), m_ctx.get(), nullptr, m_edit);
    QVERIFY(bar->refresh());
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
    actions.first()->trigger();
    QCOMPARE(title, QStringLiteral("Signaturedetails"));
    QCOMPARE(boxTitle, Bob);
    QCOMPARE(bar.findChild<VerifyDetailsDialog *>()->parentWidget(), &bar);
}

void VerifyNotificationTest::mainWindowVerify()
{
    Settings().setValue(SettingsKeys::WizardShowWizard, false); // no first-start wizard here
    MainWindow window(QStringList{QStringLiteral("zorvane")});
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
    VerifyNotification *first = visibleBars().first();
    QCOMPARE(first->property("verifyNotification"), QVariant(true));
    QCOMPARE(labelOf(first)->text(), "Text was completely signed by: " + Alice);

    // Verifying again replaces the bar; the text stays as it was.
    const QString before = page->getTextPage()->toPlainText();
    verifyAct->trigger();
    QVERIFY(!first->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(visibleBars().size(), 1, Wait);
    QVERIFY(visibleBars().first() != first);
    QVERIFY(!first->isVisible());
    QCOMPARE(page->getTextPage()->toPlainText(), before);

    // Editing hides it.
    page->getTextPage()->setFocus();
    QTest::keyClick(page->getTextPage(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(page->getTextPage(), Qt::Key_X);
    QVERIFY(visibleBars().isEmpty());

    // A help tab has nothing to verify.
    window.openHelp(QStringLiteral("docu.html"));
    QVERIFY(!window.edit()->curPage());
    verifyAct->trigger();
}

QTEST_MAIN(VerifyNotificationTest)
#include "tst_verifynotification.moc"
