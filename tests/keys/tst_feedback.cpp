// What the user is told after an operation: the status bar messages of the main window and
// of key management, and the stronger question before a key pair is deleted.
#include "mainwindowhelpers.h"
#include "testsupport.h"

#include "core/settings.h"
#include "gpg/gpgcontext.h"
#include "ui/keys/keylist.h"
#include "ui/keys/keymgmt.h"

#include <QApplication>
#include <QDockWidget>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString Rita = QStringLiteral("487C3E5CE8B768B1");  // public key
const QString Edwin = QStringLiteral("EC42411446BADFF5"); // key pair

} // namespace

class TestFeedback : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void mainWindowMessages_data();
    void mainWindowMessages();
    void failureLeavesNoMessage();
    void keyManagementShowsExport();
    void deleteQuestion_data();
    void deleteQuestion();

private:
    std::unique_ptr<TestAppDir> m_app;
};

void TestFeedback::init()
{
    m_app = std::make_unique<TestAppDir>();
    QVERIFY(m_app->isValid());
    Settings().setValue(SettingsKeys::WizardShowWizard, false);
}

void TestFeedback::cleanup()
{
    m_app.reset();
}

void TestFeedback::mainWindowMessages_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("checked");
    QTest::addColumn<QString>("message");
    QTest::newRow("encrypt for one") << "encryptAct" << QStringList{MwTest::AliceId} << "Encrypted for 1 key";
    QTest::newRow("encrypt for three") << "encryptAct" << QStringList{MwTest::AliceId, MwTest::BobId, MwTest::CarolId}
                                       << "Encrypted for 3 keys";
    QTest::newRow("sign with one") << "signAct" << QStringList{MwTest::BobId} << "Signed by 1 key";
    // Carol has no private key: she does not sign.
    QTest::newRow("sign with two") << "signAct" << QStringList{MwTest::AliceId, MwTest::BobId, MwTest::CarolId}
                                   << "Signed by 2 keys";
    QTest::newRow("decrypt") << "decryptAct" << QStringList{} << "Decrypted";
}

void TestFeedback::mainWindowMessages()
{
    QFETCH(QString, action);
    QFETCH(QStringList, checked);
    QFETCH(QString, message);
    QVERIFY(MwTest::importAliceBobCarol(*m_app));
    auto window = MwTest::makeWindow();
    auto *list = qobject_cast<KeyList *>(window->findChild<QDockWidget *>(QStringLiteral("EncryptDock"))->widget());
    for (const QString &id : checked)
        MwTest::check(list, id);

    QString text = QStringLiteral("a message");
    if (action == QLatin1String("decryptAct")) {
        int code = -1;
        text = QString::fromLatin1(m_app->gpg({"--armor", "--trust-model", "always", "--recipient", MwTest::AliceId,
                                               "--encrypt"},
                                              "a message", &code));
        QCOMPARE(code, 0);
    }
    MwTest::setText(window.get(), text);
    TestSupport::DialogAnswerer answerer;
    MwTest::action(window.get(), action.toLatin1().constData())->trigger();
    QVERIFY(answerer.boxes.isEmpty());
    QVERIFY(MwTest::text(window.get()) != text);
    QCOMPARE(window->statusBar()->currentMessage(), message);
    // For a few seconds only (waited for once).
    if (action == QLatin1String("decryptAct"))
        QTRY_VERIFY_WITH_TIMEOUT(window->statusBar()->currentMessage().isEmpty(), 10000);
}

void TestFeedback::failureLeavesNoMessage()
{
    QVERIFY(MwTest::importAliceBobCarol(*m_app));
    auto window = MwTest::makeWindow();
    window->statusBar()->clearMessage();
    MwTest::setText(window.get(), QStringLiteral("not a message"));
    TestSupport::DialogAnswerer answerer;
    MwTest::action(window.get(), "decryptAct")->trigger();
    MwTest::action(window.get(), "encryptAct")->trigger(); // nothing checked
    QCOMPARE(answerer.boxes.size(), 2);
    QCOMPARE(window->statusBar()->currentMessage(), QString());
}

void TestFeedback::keyManagementShowsExport()
{
    QVERIFY(m_app->importFixture(QStringLiteral("keymgmt_rita_public.asc")));
    auto window = MwTest::makeWindow();
    KeyMgmt *keyMgmt = window->findChild<KeyMgmt *>();
    QVERIFY(keyMgmt);
    MwTest::check(keyMgmt->keyList(), Rita);

    QTemporaryDir out;
    const QString target = out.filePath(QStringLiteral("rita.asc"));
    TestSupport::answerFileDialog(target);
    keyMgmt->findChild<QAction *>(QStringLiteral("exportKeyToFileAct"))->trigger();
    QVERIFY(QFile::exists(target));
    QCOMPARE(keyMgmt->statusBar()->currentMessage(), QStringLiteral("key(s) exported"));
    QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("key(s) exported"));
}

void TestFeedback::deleteQuestion_data()
{
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<bool>("keyPair");
    QTest::newRow("public key") << QStringList{Rita} << false;
    QTest::newRow("key pair among public keys") << QStringList{Rita, Edwin} << true;
}

void TestFeedback::deleteQuestion()
{
    QFETCH(QStringList, ids);
    QFETCH(bool, keyPair);
    QVERIFY(m_app->importFixture(QStringLiteral("keymgmt_rita_public.asc")));
    QVERIFY(m_app->importFixture(QStringLiteral("keymgmt_edwin_secret.asc")));
    GpgME::GpgContext ctx;
    KeyMgmt keyMgmt(&ctx);
    for (const QString &id : ids)
        MwTest::check(keyMgmt.keyList(), id);

    QString text;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    bool answered = false;
    TestSupport::onNextModal([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (!box)
            return false;
        text = box->text();
        defaultButton = box->defaultButton() ? box->standardButton(box->defaultButton()) : QMessageBox::NoButton;
        answered = true;
        // Return takes the default answer; without one, No is pressed.
        if (box->defaultButton())
            QTest::keyClick(box, Qt::Key_Return);
        else
            box->button(QMessageBox::No)->click();
        return true;
    });
    keyMgmt.findChild<QAction *>(QStringLiteral("deleteCheckedKeysAct"))->trigger();
    QVERIFY(answered);
    QCOMPARE(text.contains(QStringLiteral("Messages encrypted to them can no longer be read.")), keyPair);
    QCOMPARE(text.contains(QStringLiteral("<i>Edwin Edwards &lt;edwin@keymgmt.test&gt;</i>")), keyPair);
    QVERIFY(!text.contains(QStringLiteral("<i>Rita")));
    QCOMPARE(defaultButton, keyPair ? QMessageBox::No : QMessageBox::NoButton);
    // Nothing was deleted.
    QCOMPARE(ctx.getKeys().size(), 2);
}

QTEST_MAIN(TestFeedback)
#include "tst_feedback.moc"
