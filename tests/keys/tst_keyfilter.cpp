// The filter field above the key list: which rows it lets through, that the list's queries
// still answer over all keys, and how it is reached in the main window and key management.
#include "mainwindowhelpers.h"
#include "testsupport.h"

#include "core/settings.h"
#include "gpg/gpgcontext.h"
#include "ui/keys/keylist.h"
#include "ui/keys/keymgmt.h"

#include <QApplication>
#include <QDockWidget>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QVBoxLayout>
#include <QtTest>

namespace {

const QString AliceRsaId = QStringLiteral("36D545BC711DCED0"); // key pair
const QString BobId = QStringLiteral("1F9ABC134A719B0A");
const QString DaveId = QStringLiteral("D0575D3635994967");
const QString JuergenId = QStringLiteral("3953A41DEDFA1D22");

QLineEdit *filterOf(const QWidget *w)
{
    return w->findChild<QLineEdit *>(QStringLiteral("keyFilterEdit"));
}

QStringList shownNames(const KeyList &list)
{
    const QAbstractItemModel *model = list.findChild<QTableView *>()->model();
    QStringList names;
    for (int row = 0; row < model->rowCount(); ++row)
        names << model->index(row, KeyList::NameColumn).data().toString();
    return names;
}

void activate(QWidget *window)
{
    window->show();
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
}

} // namespace

class TestKeyFilter : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void rows_data();
    void rows();
    void queriesOverAllKeys();
    void refreshKeepsFilter();
    void shortcuts();
    void mainWindowEncryptsToHiddenKey();
    void keyManagementShortcut();

private:
    std::unique_ptr<TestAppDir> m_app;
};

void TestKeyFilter::init()
{
    m_app = std::make_unique<TestAppDir>();
    QVERIFY(m_app->isValid());
    Settings().setValue(SettingsKeys::WizardShowWizard, false);
}

void TestKeyFilter::cleanup()
{
    m_app.reset();
}

void TestKeyFilter::rows_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");

    const QString juergen = QStringLiteral("Jürgen Groß");
    QTest::newRow("empty shows all") << "" << QStringList{"Alice RSA", "Bob Ed", "Dave Nopass", juergen};
    QTest::newRow("part of a name") << "ob e" << QStringList{"Bob Ed"};
    QTest::newRow("upper-case e-mail") << "DAVE@EXAMPLE" << QStringList{"Dave Nopass"};
    QTest::newRow("in every address") << "example.org" << QStringList{"Alice RSA", "Bob Ed", "Dave Nopass", juergen};
    QTest::newRow("accents ignored") << "jurgen" << QStringList{juergen};
    QTest::newRow("accent typed") << QStringLiteral("GRÖ") << QStringList{juergen};
    QTest::newRow("short key id, lower case") << "35994967" << QStringList{"Dave Nopass"};
    QTest::newRow("long key id with 0x") << "0x1f9abc134a719b0a" << QStringList{"Bob Ed"};
    QTest::newRow("fingerprint part as shown") << "A190 0EA8 B4D3" << QStringList{"Dave Nopass"};
    QTest::newRow("surrounding spaces") << "  bob ed  " << QStringList{"Bob Ed"};
    QTest::newRow("no match") << "nobody" << QStringList{};
}

void TestKeyFilter::rows()
{
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    for (const char *fixture : {"alice_rsa2048_pub.asc", "bob_ed25519_pub.asc", "dave_nopass_pub.asc",
                                "juergen_utf8_pub.asc"})
        QVERIFY(m_app->importFixture(QString::fromLatin1(fixture)));
    GpgME::GpgContext ctx;
    KeyList list(&ctx);
    // Typed, as the user does.
    QTest::keyClicks(filterOf(&list), text);
    QCOMPARE(list.filterText(), text);
    QCOMPARE(shownNames(list), names);
}

void TestKeyFilter::queriesOverAllKeys()
{
    QVERIFY(m_app->importFixture(QStringLiteral("alice_rsa2048_sec.asc")));
    QVERIFY(m_app->importFixture(QStringLiteral("bob_ed25519_pub.asc")));
    QVERIFY(m_app->importFixture(QStringLiteral("dave_nopass_pub.asc")));
    GpgME::GpgContext ctx;
    KeyList list(&ctx);
    QSignalSpy changes(&list, &KeyList::checkedVisibilityChanged);
    MwTest::check(&list, AliceRsaId);
    MwTest::check(&list, DaveId);
    QCOMPARE(list.hiddenCheckedCount(), 0);

    list.setFilterText(QStringLiteral("bob"));
    QCOMPARE(shownNames(list), QStringList{"Bob Ed"});
    QVERIFY(changes.size() >= 3);
    QCOMPARE(list.getChecked(), (QStringList{AliceRsaId, DaveId}));
    QCOMPARE(list.getPrivateChecked(), QStringList{AliceRsaId});
    QCOMPARE(list.checkedCount(), 2);
    QCOMPARE(list.hiddenCheckedCount(), 2);

    // Ticking the visible row adds to the hidden ones; only visible rows can be selected.
    MwTest::check(&list, BobId);
    QCOMPARE(list.getChecked(), (QStringList{AliceRsaId, BobId, DaveId}));
    QCOMPARE(list.hiddenCheckedCount(), 2);
    list.findChild<QTableView *>()->selectAll();
    QCOMPARE(list.getSelected(), QStringList{BobId});

    // setChecked reaches hidden rows too.
    MwTest::setCheck(&list, DaveId, Qt::Unchecked); // not shown: no row to untick
    list.setChecked({DaveId});
    QCOMPARE(list.getChecked(), (QStringList{AliceRsaId, BobId, DaveId}));

    list.setFilterText(QString());
    QCOMPARE(shownNames(list).size(), 3);
    QCOMPARE(list.hiddenCheckedCount(), 0);
    QCOMPARE(list.getChecked(), (QStringList{AliceRsaId, BobId, DaveId}));
}

void TestKeyFilter::refreshKeepsFilter()
{
    QVERIFY(m_app->importFixture(QStringLiteral("bob_ed25519_pub.asc")));
    QVERIFY(m_app->importFixture(QStringLiteral("dave_nopass_pub.asc")));
    GpgME::GpgContext ctx;
    KeyList list(&ctx);
    MwTest::check(&list, DaveId);
    list.setFilterText(QStringLiteral("carol"));
    QVERIFY(shownNames(list).isEmpty());

    // A key that matches comes in, one that does not stays out; the hidden check survives.
    ctx.importKey(TestSupport::readFixture(QStringLiteral("carol_ed25519_pub.asc")));
    ctx.importKey(TestSupport::readFixture(QStringLiteral("juergen_utf8_pub.asc")));
    QCOMPARE(shownNames(list), QStringList{"Carol Ed"});
    QCOMPARE(list.getChecked(), QStringList{DaveId});
    QCOMPARE(list.hiddenCheckedCount(), 1);
}

void TestKeyFilter::shortcuts()
{
    QVERIFY(m_app->importFixture(QStringLiteral("bob_ed25519_pub.asc")));
    GpgME::GpgContext ctx;
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *editor = new QPlainTextEdit(&window);
    auto *list = new KeyList(&ctx, &window);
    layout->addWidget(editor);
    layout->addWidget(list);
    activate(&window);
    editor->setFocus();
    QVERIFY(editor->hasFocus());
    // The field does not take the keyboard on its own (no Tab stop).
    QCOMPARE(filterOf(list)->focusPolicy(), Qt::ClickFocus);
    QCOMPARE(filterOf(list)->placeholderText(), QStringLiteral("Search keys"));
    QVERIFY(filterOf(list)->isClearButtonEnabled());

    QTest::keyClick(editor, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(filterOf(list)->hasFocus());
    QTest::keyClicks(filterOf(list), QStringLiteral("nobody"));
    QVERIFY(shownNames(*list).isEmpty());
    QVERIFY(editor->toPlainText().isEmpty());

    QTest::keyClick(filterOf(list), Qt::Key_Escape);
    QVERIFY(filterOf(list)->text().isEmpty());
    QCOMPARE(shownNames(*list), QStringList{"Bob Ed"});
}

void TestKeyFilter::mainWindowEncryptsToHiddenKey()
{
    QVERIFY(MwTest::importAliceBobCarol(*m_app));
    auto window = MwTest::makeWindow();
    activate(window.get());
    auto *dock = window->findChild<QDockWidget *>(QStringLiteral("EncryptDock"));
    auto *list = qobject_cast<KeyList *>(dock->widget());
    QCOMPARE(dock->windowTitle(), QStringLiteral("Encrypt for:"));
    MwTest::check(list, MwTest::AliceId);
    MwTest::check(list, MwTest::CarolId);

    // Ctrl+F from the editor reaches the dock's field; the check boxes leave the editor its focus.
    QPlainTextEdit *edit = window->edit()->curTextPage();
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(filterOf(list)->hasFocus());
    QTest::keyClicks(filterOf(list), QStringLiteral("bob"));
    QCOMPARE(shownNames(*list), QStringList{"Bob Mainwin"});
    QCOMPARE(dock->windowTitle(), QStringLiteral("Encrypt for: (2 checked)"));
    MwTest::check(list, MwTest::BobId);
    QCOMPARE(dock->windowTitle(), QStringLiteral("Encrypt for: (3 checked)"));
    edit->setFocus();

    MwTest::setText(window.get(), QStringLiteral("for three"));
    MwTest::action(window.get(), "encryptAct")->trigger();
    const QString cipher = MwTest::text(window.get());
    QVERIFY(cipher.startsWith(QStringLiteral("-----BEGIN PGP MESSAGE-----")));
    const QByteArray packets = m_app->gpg({"--list-packets"}, cipher.toLatin1());
    QCOMPARE(packets.count(":pubkey enc packet:"), 3);

    filterOf(list)->setFocus();
    QTest::keyClick(filterOf(list), Qt::Key_Escape);
    QCOMPARE(dock->windowTitle(), QStringLiteral("Encrypt for:"));
}

void TestKeyFilter::keyManagementShortcut()
{
    QVERIFY(MwTest::importAliceBobCarol(*m_app));
    auto window = MwTest::makeWindow();
    KeyMgmt *keyMgmt = window->findChild<KeyMgmt *>();
    QVERIFY(keyMgmt);
    activate(keyMgmt);
    KeyList *list = keyMgmt->findChild<KeyList *>();
    QTest::keyClick(keyMgmt, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(filterOf(list)->hasFocus());
    QTest::keyClicks(filterOf(list), QStringLiteral("carol"));
    QCOMPARE(shownNames(*list), QStringList{"Carol Mainwin"});
    // The main window's own list is not filtered with it.
    auto *dock = window->findChild<QDockWidget *>(QStringLiteral("EncryptDock"));
    QCOMPARE(shownNames(*qobject_cast<KeyList *>(dock->widget())).size(), 3);
}

QTEST_MAIN(TestKeyFilter)
#include "tst_keyfilter.moc"
