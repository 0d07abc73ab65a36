// The keyserver dialog against a real HTTP server on 127.0.0.1 and a real GnuPG home.
#include "keyserverfake.h"

#include "core/settings.h"
#include "gpg/gpgcontext.h"
#include "testsupport.h"
#include "ui/keys/keyimportdetaildialog.h"
#include "ui/keys/keymgmt.h"
#include "ui/mainwindow.h"
#include "net/hkpclient.h"
#include "ui/keys/keyserverimportdialog.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

const QString AliceFpr = QStringLiteral("AC6BD8F53A29B343387F4BC1D29E2DC2448718A3");
const QString BobFpr = QStringLiteral("0FCC3065BD24A8902180902F85914B3E2E2F7571");
const QString MalloryFpr = QStringLiteral("3A482651267F60511A84B22C0FB755B323EA3868");
const QString Server = QStringLiteral("http://127.0.0.1");
constexpr int Wait = 30000;

const QByteArray TwoKeyIndex = "info:1:2\n"
                               "pub:AC6BD8F53A29B343387F4BC1D29E2DC2448718A3:22:255:1100000000::r\n"
                               "uid:Alice Verify <alice%40example.org>:1100000000::\n"
                               "uid:Alice %3a at work:1100000000::\n"
                               "pub:85914B3E2E2F7571:22:255:1200000000::\n"
                               "uid:Bob Verify:1200000000::\n";

// Answers every import result dialog and message box that comes up, and keeps count.
class ModalAnswerer : public QObject
{
public:
    int resultDialogs = 0;
    QStringList boxTexts;

    ModalAnswerer()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w || !w->isVisible())
                return;
            if (auto *box = qobject_cast<QMessageBox *>(w)) {
                boxTexts << box->text();
                box->accept();
            } else if (auto *dialog = qobject_cast<KeyImportDetailDialog *>(w)) {
                ++resultDialogs;
                dialog->accept();
            }
        });
        m_timer.start(20);
    }

private:
    QTimer m_timer;
};

QStringList keyringFingerprints(const TestAppDir &app)
{
    QStringList fprs;
    const QByteArray listing = app.gpg({QStringLiteral("--with-colons"), QStringLiteral("--list-keys")});
    for (const QByteArray &line : listing.split('\n')) {
        if (line.startsWith("fpr:"))
            fprs << QString::fromLatin1(line.split(':').value(9));
    }
    return fprs;
}

} // namespace

class KeyServerTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void layout();
    void searchMessages_data();
    void searchMessages();
    void indexTable();
    void searchTextArrivesWhole();
    void returnInSearchFieldSearches();
    void nothingListens();
    void importWithoutRowDoesNothing();
    void fetchTwoKeys();
    void hostileServerPlantsNoKey_data();
    void hostileServerPlantsNoKey();
    void fetchFailure_data();
    void fetchFailure();
    void activationImportsAndServerRejoinsList();
    void keyManagementOpensDialog();
    void mainWindowKeysMenuOpensDialog();

private:
    KeyServerImportDialog *dialog();
    QString message() const { return m_dialog->findChild<QLabel *>(QStringLiteral("messageLabel"))->text(); }

    std::unique_ptr<TestAppDir> m_app;
    std::unique_ptr<GpgME::GpgContext> m_ctx;
    std::unique_ptr<FakeKeyServer> m_server;
    KeyServerImportDialog *m_dialog = nullptr;
};

void KeyServerTest::init()
{
    m_app = std::make_unique<TestAppDir>();
    QVERIFY(m_app->isValid());
    Settings settings;
    settings.setValue(SettingsKeys::KeyServerList, QStringList{QStringLiteral("http://keys.example.net"), Server});
    settings.setValue(SettingsKeys::DefaultKeyServer, Server);
    m_ctx = std::make_unique<GpgME::GpgContext>();
    m_server = std::make_unique<FakeKeyServer>();
    Hkp::setHkpPort(m_server->port());
}

void KeyServerTest::cleanup()
{
    delete m_dialog;
    m_dialog = nullptr;
    m_server.reset();
    m_ctx.reset();
    m_app.reset();
}

KeyServerImportDialog *KeyServerTest::dialog()
{
    m_dialog = new KeyServerImportDialog(m_ctx.get(), nullptr);
    return m_dialog;
}

void KeyServerTest::layout()
{
    KeyServerImportDialog *d = dialog();
    QCOMPARE(d->windowTitle(), QStringLiteral("Import Keys from Keyserver"));
    QCOMPARE(d->size(), QSize(700, 300));
    QVERIFY(d->isModal());
    auto *box = d->findChild<QComboBox *>(QStringLiteral("keyServerComboBox"));
    QCOMPARE(box->count(), 2);
    QCOMPARE(box->currentText(), Server);
    QVERIFY(!box->isEditable());
    auto *table = d->findChild<QTableWidget *>(QStringLiteral("keysTable"));
    QStringList headers;
    for (int c = 0; c < table->columnCount(); ++c)
        headers << table->horizontalHeaderItem(c)->text();
    QCOMPARE(headers, QStringList({"UID", "Creation date", "KeyID", "Tag"}));
    QCOMPARE(table->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(table->selectionMode(), QAbstractItemView::SingleSelection);

    // A default that is no entry of the list leaves no entry current.
    Settings().setValue(SettingsKeys::DefaultKeyServer, QStringLiteral("http://127.0.0.1/"));
    KeyServerImportDialog other(m_ctx.get(), nullptr);
    QCOMPARE(other.findChild<QComboBox *>(QStringLiteral("keyServerComboBox"))->currentIndex(), -1);
}

void KeyServerTest::searchMessages_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("searches");

    const QString noKeys = QStringLiteral("No keys found containing the search string!");
    QTest::newRow("index") << "alice" << 200 << TwoKeyIndex << "2 keys found. Doubleclick a key to import it."
                           << QStringList{"alice"};
    QTest::newRow("error page: no keys") << "alice" << 200 << QByteArray("Error handling request\nNo keys found\n")
                                         << noKeys << QStringList{"alice"};
    QTest::newRow("error page: too many") << "a" << 200 << QByteArray("Error handling request\nToo many responses\n")
                                          << "Too many responses from keyserver!" << QStringList{"a"};
    QTest::newRow("error page: insufficient")
        << "the" << 200 << QByteArray("Error handling request\nInsufficiently specific words\n")
        << "Insufficiently specific search string!" << QStringList{"the"};
    QTest::newRow("error page: own reason") << "alice" << 500
                                            << QByteArray("Error handling request\nDatabase is resting\n")
                                            << "Database is resting" << QStringList{"alice"};
    QTest::newRow("404 plain") << "alice" << 404 << QByteArray("Not Found") << noKeys << QStringList{"alice"};
    QTest::newRow("404 key not found") << "nobody" << 404 << QByteArray("Key not found\n") << noKeys
                                       << QStringList{"nobody"};
    QTest::newRow("404 html") << "alice" << 404
                              << QByteArray("<html>\n<body>\n<h1>No keys found</h1>\n</body>\n</html>\n") << noKeys
                              << QStringList{"alice"};
    QTest::newRow("500 html too many")
        << "a" << 500 << QByteArray("<html><head><title>Error</title></head>\n<body><p>Too many responses</p></body></html>\n")
        << "Too many responses from keyserver!" << QStringList{"a"};
    QTest::newRow("500 html insufficient")
        << "of" << 500 << QByteArray("<!DOCTYPE html>\n<html>\n<body>Insufficiently specific words</body>\n</html>\n")
        << "Insufficiently specific search string!" << QStringList{"of"};
    QTest::newRow("500 bare") << "alice" << 500 << QByteArray("Internal Server Error\n") << "Couldn't contact keyserver!"
                              << QStringList{"alice"};
    // Hexadecimal text may be a key id without its "0x": one retry, never a second.
    QTest::newRow("hex retried once") << "DEADBEEF" << 404 << QByteArray("Not Found") << noKeys
                                      << QStringList{"DEADBEEF", "0xDEADBEEF"};
    QTest::newRow("lower hex retried once") << "cafe" << 200 << QByteArray("Error handling request\nNo keys found\n")
                                            << noKeys << QStringList{"cafe", "0xcafe"};
    QTest::newRow("letter beyond F") << "DEADBEEG" << 404 << QByteArray("Not Found") << noKeys
                                     << QStringList{"DEADBEEG"};
}

void KeyServerTest::searchMessages()
{
    QFETCH(QString, text);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    QFETCH(QStringList, searches);

    m_server->handler = [&](const FakeKeyServer::Request &) { return FakeKeyServer::Answer{status, body}; };
    KeyServerImportDialog *d = dialog();
    d->findChild<QLineEdit *>(QStringLiteral("searchLineEdit"))->setText(text);
    QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("searchButton")), Qt::LeftButton);

    QTRY_COMPARE_WITH_TIMEOUT(this->message(), message, Wait);
    QStringList seen;
    for (const auto &request : std::as_const(m_server->requests)) {
        QCOMPARE(request.path, QStringLiteral("/pks/lookup"));
        QCOMPARE(request.value("op"), QStringLiteral("index"));
        QCOMPARE(request.value("options"), QStringLiteral("mr"));
        seen << request.value("search");
    }
    QCOMPARE(seen, searches);
}

void KeyServerTest::indexTable()
{
    m_server->handler = [](const FakeKeyServer::Request &) { return FakeKeyServer::Answer{200, TwoKeyIndex}; };
    KeyServerImportDialog *d = dialog();
    auto *table = d->findChild<QTableWidget *>(QStringLiteral("keysTable"));
    d->findChild<QLineEdit *>(QStringLiteral("searchLineEdit"))->setText(QStringLiteral("verify"));
    d->search();
    QTRY_COMPARE_WITH_TIMEOUT(table->rowCount(), 2, Wait);

    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("Alice Verify <alice@example.org>\nAlice : at work"));
    QCOMPARE(table->item(0, 1)->text(), QLocale().toString(QDateTime::fromSecsSinceEpoch(1100000000), QStringLiteral("dd. MMM. yyyy")));
    QCOMPARE(table->item(0, 2)->text(), AliceFpr);
    QCOMPARE(table->item(0, 3)->text(), QStringLiteral("revoked"));
    for (int c = 0; c < 3; ++c)
        QVERIFY(table->item(0, c)->font().strikeOut());
    QCOMPARE(table->item(1, 0)->text(), QStringLiteral("Bob Verify"));
    QCOMPARE(table->item(1, 2)->text(), QStringLiteral("85914B3E2E2F7571"));
    QCOMPARE(table->item(1, 3)->text(), QString());
    for (int c = 0; c < 3; ++c)
        QVERIFY(!table->item(1, c)->font().strikeOut());
    QCOMPARE(table->rowHeight(0), table->rowHeight(1) + 16);

    // A later search rebuilds the table.
    m_server->handler = [](const FakeKeyServer::Request &) { return FakeKeyServer::Answer{404, "Not Found"}; };
    d->search();
    QTRY_COMPARE_WITH_TIMEOUT(message(), QStringLiteral("No keys found containing the search string!"), Wait);
    QCOMPARE(table->rowCount(), 0);
}

void KeyServerTest::searchTextArrivesWhole()
{
    m_server->handler = [](const FakeKeyServer::Request &) { return FakeKeyServer::Answer{404, "Not Found"}; };
    KeyServerImportDialog *d = dialog();
    const QString text = QString::fromUtf8("Jörg & Ann+Bo=1 #x %41&op=get");
    d->findChild<QLineEdit *>(QStringLiteral("searchLineEdit"))->setText(text);
    d->search();
    QTRY_COMPARE_WITH_TIMEOUT(m_server->requests.size(), 1, Wait);
    const auto &request = m_server->requests.first();
    QCOMPARE(request.value("search"), text);
    QCOMPARE(request.query.allQueryItemValues(QStringLiteral("op")), QStringList{"index"});
    QCOMPARE(request.query.queryItems().size(), 3);
}

void KeyServerTest::returnInSearchFieldSearches()
{
    m_server->handler = [](const FakeKeyServer::Request &) { return FakeKeyServer::Answer{200, TwoKeyIndex}; };
    KeyServerImportDialog *d = dialog();
    d->show();
    QVERIFY(QTest::qWaitForWindowActive(d));
    auto *edit = d->findChild<QLineEdit *>(QStringLiteral("searchLineEdit"));
    QCOMPARE(QApplication::focusWidget(), edit);
    QTest::keyClicks(edit, QStringLiteral("verify"));
    QTest::keyClick(edit, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(message(), QStringLiteral("2 keys found. Doubleclick a key to import it."), Wait);
    QVERIFY(d->isVisible());
    QCOMPARE(m_server->requests.size(), 1);
    QCOMPARE(m_server->requests.first().value("search"), QStringLiteral("verify"));

    // Return on a row fetches that key and nothing else.
    auto *table = d->findChild<QTableWidget *>(QStringLiteral("keysTable"));
    table->setFocus();
    table->setCurrentCell(1, 0);
    m_server->handler = [](const FakeKeyServer::Request &) { return FakeKeyServer::Answer{404, "Not Found"}; };
    QTest::keyClick(table, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(message(), QStringLiteral("Error while contacting keyserver!"), Wait);
    QVERIFY(d->isVisible());
    QCOMPARE(m_server->requests.size(), 2);
    QCOMPARE(m_server->requests.last().value("op"), QStringLiteral("get"));
}

void KeyServerTest::nothingListens()
{
    Hkp::setHkpPort(FakeKeyServer::deadPort());
    KeyServerImportDialog *d = dialog();
    d->findChild<QLineEdit *>(QStringLiteral("searchLineEdit"))->setText(QStringLiteral("alice"));
    d->search();
    QTRY_COMPARE_WITH_TIMEOUT(message(), QStringLiteral("Couldn't contact keyserver!"), Wait);
}

void KeyServerTest::importWithoutRowDoesNothing()
{
    KeyServerImportDialog *d = dialog();
    QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("importButton")), Qt::LeftButton);
    QVERIFY(d->findChildren<QNetworkAccessManager *>().isEmpty());
    QCOMPARE(message(), QString());
}

static FakeKeyServer::Answer serveKeys(const FakeKeyServer::Request &request, bool hostile)
{
    const QString wanted = request.value("search").mid(2).toUpper();
    QByteArray body;
    if (AliceFpr.endsWith(wanted))
        body = TestSupport::readFixture(QStringLiteral("verify-alice.pub.asc"));
    else if (BobFpr.endsWith(wanted))
        body = TestSupport::readFixture(QStringLiteral("verify-bob.pub.asc"));
    if (body.isEmpty() && !hostile)
        return {404, "Not Found"};
    if (hostile)
        body += TestSupport::readFixture(QStringLiteral("verify-mallory.pub.asc"));
    return {200, body, "application/pgp-keys"};
}

void KeyServerTest::fetchTwoKeys()
{
    m_server->handler = [](const FakeKeyServer::Request &r) { return serveKeys(r, false); };
    KeyServerImportDialog *d = dialog();
    ModalAnswerer answerer;
    d->import(QStringList{AliceFpr, QStringLiteral("85914B3E2E2F7571")}, QUrl(Server));
    QTRY_COMPARE_WITH_TIMEOUT(answerer.resultDialogs, 2, Wait);
    QTRY_COMPARE_WITH_TIMEOUT(message(), QStringLiteral("Key imported"), Wait);

    QCOMPARE(m_server->requests.size(), 2);
    QStringList searches;
    for (const auto &request : std::as_const(m_server->requests)) {
        QCOMPARE(request.value("op"), QStringLiteral("get"));
        QCOMPARE(request.value("options"), QStringLiteral("mr"));
        searches << request.value("search");
    }
    searches.sort();
    QCOMPARE(searches, QStringList({"0x85914B3E2E2F7571", "0x" + AliceFpr}));
    QVERIFY(!m_ctx->getKeyByFpr(AliceFpr).id.isEmpty());
    QVERIFY(!m_ctx->getKeyByFpr(BobFpr).id.isEmpty());
    QVERIFY(answerer.boxTexts.isEmpty());
}

void KeyServerTest::hostileServerPlantsNoKey_data()
{
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QStringList>("keyring");
    QTest::addColumn<int>("resultDialogs");
    QTest::addColumn<QStringList>("boxes");

    QTest::newRow("extra key beside the asked one") << AliceFpr << QStringList{AliceFpr} << 1 << QStringList();
    QTest::newRow("only an unasked key") << QStringLiteral("1111222233334444") << QStringList() << 0
                                         << QStringList{"No keys found to import"};
}

void KeyServerTest::hostileServerPlantsNoKey()
{
    QFETCH(QString, asked);
    QFETCH(QStringList, keyring);
    QFETCH(int, resultDialogs);
    QFETCH(QStringList, boxes);

    m_server->handler = [](const FakeKeyServer::Request &r) { return serveKeys(r, true); };
    KeyServerImportDialog *d = dialog();
    ModalAnswerer answerer;
    d->import(QStringList{asked});
    QTRY_COMPARE_WITH_TIMEOUT(message(), QStringLiteral("Key imported"), Wait);
    QCOMPARE(answerer.resultDialogs, resultDialogs);
    QCOMPARE(answerer.boxTexts, boxes);
    QCOMPARE(keyringFingerprints(*m_app), keyring);
    QVERIFY(m_ctx->getKeyByFpr(MalloryFpr).id.isEmpty());
}

void KeyServerTest::fetchFailure_data()
{
    QTest::addColumn<bool>("shown");
    QTest::newRow("dialog shown") << true;
    QTest::newRow("in the background") << false;
}

void KeyServerTest::fetchFailure()
{
    QFETCH(bool, shown);
    m_server->handler = [](const FakeKeyServer::Request &r) { return serveKeys(r, false); };
    KeyServerImportDialog *d = dialog();
    if (shown)
        d->show();
    ModalAnswerer answerer;
    d->import(QStringList{QStringLiteral("1111222233334444")});
    QTRY_COMPARE_WITH_TIMEOUT(message(), QStringLiteral("Error while contacting keyserver!"), Wait);
    // A hidden dialog cannot show its label, so the failure comes up in a box.
    if (!shown)
        QTRY_COMPARE_WITH_TIMEOUT(answerer.boxTexts, QStringList{"Error while contacting keyserver!"}, Wait);
    else
        QVERIFY(answerer.boxTexts.isEmpty());
    QCOMPARE(answerer.resultDialogs, 0);
    QVERIFY(keyringFingerprints(*m_app).isEmpty());
}

void KeyServerTest::activationImportsAndServerRejoinsList()
{
    m_server->handler = [](const FakeKeyServer::Request &r) {
        if (r.value("op") == QLatin1String("index"))
            return FakeKeyServer::Answer{200, TwoKeyIndex};
        return serveKeys(r, false);
    };
    KeyServerImportDialog *d = dialog();
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d));
    auto *table = d->findChild<QTableWidget *>(QStringLiteral("keysTable"));
    d->findChild<QLineEdit *>(QStringLiteral("searchLineEdit"))->setText(QStringLiteral("verify"));
    d->search();
    QTRY_COMPARE_WITH_TIMEOUT(table->rowCount(), 2, Wait);

    // Meanwhile the server has left the list; a successful fetch from it brings it back.
    Settings().setValue(SettingsKeys::KeyServerList, QStringList{QStringLiteral("http://keys.example.net")});

    ModalAnswerer answerer;
    const QRect cell = table->visualItemRect(table->item(1, 2));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QTRY_COMPARE_WITH_TIMEOUT(answerer.resultDialogs, 1, Wait);
    QTRY_COMPARE_WITH_TIMEOUT(message(), QStringLiteral("Key imported"), Wait);
    QCOMPARE(m_server->requests.last().value("search"), QStringLiteral("0x85914B3E2E2F7571"));
    QVERIFY(!m_ctx->getKeyByFpr(BobFpr).id.isEmpty());
    QCOMPARE(Settings().value(SettingsKeys::KeyServerList).toStringList(),
             QStringList({QStringLiteral("http://keys.example.net"), Server}));

    // Once in the list, it is not added again.
    table->setCurrentCell(0, 0);
    QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("importButton")), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(answerer.resultDialogs, 2, Wait);
    QTRY_VERIFY_WITH_TIMEOUT(!m_ctx->getKeyByFpr(AliceFpr).id.isEmpty(), Wait);
    QCOMPARE(Settings().value(SettingsKeys::KeyServerList).toStringList(),
             QStringList({QStringLiteral("http://keys.example.net"), Server}));
}

void KeyServerTest::keyManagementOpensDialog()
{
    KeyMgmt keyMgmt(m_ctx.get());
    QAction *act = keyMgmt.findChild<QAction *>(QStringLiteral("importKeyFromKeyServerAct"));
    QVERIFY(act->isEnabled());
    act->trigger(); // returns at once: the dialog is modal without a loop of its own
    const QList<KeyServerImportDialog *> dialogs = keyMgmt.findChildren<KeyServerImportDialog *>();
    QCOMPARE(dialogs.size(), 1);
    QVERIFY(dialogs.first()->isVisible());
    QVERIFY(dialogs.first()->isModal());
    dialogs.first()->close();

    // Each request gets a dialog of its own; closed ones stay children of the window.
    act->trigger();
    QCOMPARE(keyMgmt.findChildren<KeyServerImportDialog *>().size(), 2);
}

void KeyServerTest::mainWindowKeysMenuOpensDialog()
{
    Settings().setValue(SettingsKeys::WizardShowWizard, false); // no first-start wizard here
    MainWindow window(QStringList{QStringLiteral("zorvane")});
    QMenu *keys = nullptr;
    for (QAction *entry : window.menuBar()->actions()) {
        if (entry->text() == QLatin1String("&Keys"))
            keys = entry->menu();
    }
    QVERIFY(keys);
    QMenu *importFrom = keys->actions().first()->menu();
    QVERIFY(importFrom);
    QAction *keyserver = importFrom->actions().last();
    QCOMPARE(keyserver->text(), QStringLiteral("&Keyserver"));
    QVERIFY(keyserver->isEnabled());
    window.move(200, 150);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    keyserver->trigger();

    const QList<KeyServerImportDialog *> dialogs = window.findChildren<KeyServerImportDialog *>();
    QCOMPARE(dialogs.size(), 1);
    QVERIFY(dialogs.first()->isVisible());
    QCOMPARE(dialogs.first()->parentWidget(), window.keyManagement());
    // Over the main window the user sees, though key management stays hidden.
    QVERIFY(!window.keyManagement()->isVisible());
    const QPoint offCentre = dialogs.first()->frameGeometry().center() - window.frameGeometry().center();
    QVERIFY2(offCentre.manhattanLength() <= 8, qPrintable(QStringLiteral("%1, %2").arg(offCentre.x()).arg(offCentre.y())));
    QCOMPARE(dialogs.first()->findChild<QComboBox *>(QStringLiteral("keyServerComboBox"))->currentText(), Server);
    dialogs.first()->close();
}

QTEST_MAIN(KeyServerTest)
#include "tst_keyserver.moc"
