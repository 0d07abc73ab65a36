// The keyserver dialog against a real HTTP server on 127.0.0.1 and a real GnuPG home.
#include "keyserverfake.h"

#include "core/settings.h"
#include "gpg/gpgcontext.h"
#include "testsupport.h"
#include "ui/keys/keyimportdetaildialog.h"
#include "ui/keys/keymgmt.h"
#include "ui/mainwindow.h"
#include "net/hkpclient.h"
#include "net/hkprequest.h"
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
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// Full 40-digit fingerprints of the fixture keys. The last 16 digits are the long key id, so
// BobFpr ends in the 85914B3E2E2F7571 that the index and the fetch tests use for the same key.
const QString AliceFpr = QStringLiteral("AC6BD8F53A29B343387F4BC1D29E2DC2448718A3");
const QString BobFpr = QStringLiteral("0FCC3065BD24A8902180902F85914B3E2E2F7571");
const QString MalloryFpr = QStringLiteral("3A482651267F60511A84B22C0FB755B323EA3868");
// Carries no port. init() passes the fake server's port to Hkp::setHkpPort(), so this text can
// stay fixed and be compared with the combo box and the stored server list.
const QString Server = QStringLiteral("http://127.0.0.1");
// Upper limit in milliseconds for the QTRY macros. They poll and go on as soon as the condition
// holds, so the full 30 seconds are spent only when a test fails.
constexpr int Wait = 30000;

// The first key has a full fingerprint, the flag r and two user ids, the second only a 16-digit
// id, no flag and one user id. Colons separate fields, so a colon inside a user id has to arrive
// as %3a. indexTable() checks how each of these differences is shown.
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
    // Running totals over the life of the object. A test that fetches twice compares with the sum,
    // not with the count of the last fetch.
    int resultDialogs = 0;
    QStringList boxTexts;

    // Polls with a timer because a modal dialog run by exec() blocks the test function while its
    // nested event loop still delivers timeouts. One widget is answered per tick, so a dialog
    // opened after another is dealt with on a later tick. Create the object before the action that
    // may open a dialog.
    ModalAnswerer()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // The keyserver dialog is modal too and may be the widget returned here. It matches
            // neither cast below, so it stays open.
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

} // namespace

// Each test function, and each row of a data-driven one, runs between its own init() and
// cleanup(), so no keyring, setting or recorded request carries over. A typical test sets
// m_server->handler, creates the dialog, starts a search or import, waits for the label text and
// then inspects m_server->requests. Server and dialog share one thread's event loop, so nothing is
// answered until the test waits.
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
    void serverIndexes_data();
    void serverIndexes();
    void serverNeverAnswers_data();
    void serverNeverAnswers();
    void cancel_data();
    void cancel();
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
    // Creates the dialog under test and keeps it in m_dialog for message(), busy() and cleanup().
    // Call it once per test and before those helpers, which use m_dialog without a null check. It
    // reads the settings as they are at that moment.
    KeyServerImportDialog *dialog();
    QString message() const { return m_dialog->findChild<QLabel *>(QStringLiteral("messageLabel"))->text(); }
    // isVisibleTo() tells whether the bar would show if the dialog were shown, so the answer also
    // holds for tests that never show the dialog.
    bool busy() const { return m_dialog->findChild<QProgressBar *>(QStringLiteral("busyBar"))->isVisibleTo(m_dialog); }

    std::unique_ptr<TestAppDir> m_app;
    std::unique_ptr<GpgME::GpgContext> m_ctx;
    std::unique_ptr<FakeKeyServer> m_server;
    KeyServerImportDialog *m_dialog = nullptr;
    // The request timeout found by init(). The timeout is static and outlives a test, so cleanup()
    // must put it back after tests that shorten it to 300 ms.
    int m_timeout = 0;
};

// The application directory comes first because the settings and the GnuPG context created after
// it are meant to live there. The server must exist before its port can be handed on.
void KeyServerTest::init()
{
    m_app = std::make_unique<TestAppDir>();
    QVERIFY(m_app->isValid());
    Settings settings;
    // The default server is deliberately the second entry. If it were the first, a combo box that
    // ignored the default and stayed at index 0 would still pass layout().
    settings.setValue(SettingsKeys::KeyServerList, QStringList{QStringLiteral("http://keys.example.net"), Server});
    settings.setValue(SettingsKeys::DefaultKeyServer, Server);
    m_ctx = std::make_unique<GpgME::GpgContext>();
    m_server = std::make_unique<FakeKeyServer>();
    // The port is global to the Hkp code. Setting it for every test also undoes the dead port left
    // behind by nothingListens().
    Hkp::setHkpPort(m_server->port());
    m_timeout = Hkp::Request::timeout();
}

// Runs after failed tests as well, so it must cope with a test that stopped anywhere. The dialog
// goes first because it was given a raw pointer to the context, and the directory goes last
// because the context works on the keyring in it.
void KeyServerTest::cleanup()
{
    delete m_dialog;
    // Several tests never call dialog(). Without the reset, the cleanup after such a test would
    // delete the previous test's dialog a second time.
    m_dialog = nullptr;
    m_server.reset();
    m_ctx.reset();
    m_app.reset();
    Hkp::Request::setTimeout(m_timeout);
}

KeyServerImportDialog *KeyServerTest::dialog()
{
    // Has no parent widget, so cleanup() is the owner that deletes it.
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
    // Server is the second of the two entries, so this shows that the stored default was looked up
    // in the list.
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
    // A second dialog is needed because the first was built before the setting changed. The new
    // default differs from the list entry only by its trailing slash, which shows that entries are
    // matched by exact text.
    KeyServerImportDialog other(m_ctx.get(), nullptr);
    QCOMPARE(other.findChild<QComboBox *>(QStringLiteral("keyServerComboBox"))->currentIndex(), -1);
}

// Each row gives the typed text, the answer's status and body, the label text expected in the end,
// and the search values the server must have seen, in order. A second entry in the last column
// means that the dialog retried by itself.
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
    // A status of 200 does not mean success here: the body is an error page, so the wording and
    // not the status has to decide the message.
    QTest::newRow("error page: no keys") << "alice" << 200 << QByteArray("Error handling request\nNo keys found\n")
                                         << noKeys << QStringList{"alice"};
    QTest::newRow("error page: too many") << "a" << 200 << QByteArray("Error handling request\nToo many responses\n")
                                          << "Too many responses from keyserver!" << QStringList{"a"};
    QTest::newRow("error page: insufficient")
        << "the" << 200 << QByteArray("Error handling request\nInsufficiently specific words\n")
        << "Insufficiently specific search string!" << QStringList{"the"};
    // A reason the dialog has no wording of its own for is passed on as it stands, without the
    // line that introduces it.
    QTest::newRow("error page: own reason") << "alice" << 500
                                            << QByteArray("Error handling request\nDatabase is resting\n")
                                            << "Database is resting" << QStringList{"alice"};
    QTest::newRow("404 plain") << "alice" << 404 << QByteArray("Not Found") << noKeys << QStringList{"alice"};
    QTest::newRow("404 key not found") << "nobody" << 404 << QByteArray("Key not found\n") << noKeys
                                       << QStringList{"nobody"};
    QTest::newRow("404 html") << "alice" << 404
                              << QByteArray("<html>\n<body>\n<h1>No keys found</h1>\n</body>\n</html>\n") << noKeys
                              << QStringList{"alice"};
    // The known phrase sits inside markup on a later line, so it has to be found anywhere in the
    // page and not just at the start of a line.
    QTest::newRow("500 html too many")
        << "a" << 500 << QByteArray("<html><head><title>Error</title></head>\n<body><p>Too many responses</p></body></html>\n")
        << "Too many responses from keyserver!" << QStringList{"a"};
    QTest::newRow("500 html insufficient")
        << "of" << 500 << QByteArray("<!DOCTYPE html>\n<html>\n<body>Insufficiently specific words</body>\n</html>\n")
        << "Insufficiently specific search string!" << QStringList{"of"};
    // The body only repeats the status in words. It is not quoted as a reason, and the general
    // message is shown instead.
    QTest::newRow("500 bare") << "alice" << 500 << QByteArray("Internal Server Error\n") << "Couldn't contact keyserver!"
                              << QStringList{"alice"};
    // Hexadecimal text may be a key id without its "0x": one retry, never a second.
    QTest::newRow("hex retried once") << "DEADBEEF" << 404 << QByteArray("Not Found") << noKeys
                                      << QStringList{"DEADBEEF", "0xDEADBEEF"};
    // The retry also follows a "no keys" page sent with status 200, not just a 404, and puts 0x in
    // front of the text without changing its case: cafe becomes 0xcafe.
    QTest::newRow("lower hex retried once") << "cafe" << 200 << QByteArray("Error handling request\nNo keys found\n")
                                            << noKeys << QStringList{"cafe", "0xcafe"};
    // G is no hexadecimal digit, so the text cannot be a key id and a single request is expected.
    QTest::newRow("letter beyond F") << "DEADBEEG" << 404 << QByteArray("Not Found") << noKeys
                                     << QStringList{"DEADBEEG"};

    // keys.openpgp.org: 404 with its own wording, 400 for anything but an address or id.
    QTest::newRow("keys.openpgp.org: address not found")
        << "alice@example.org" << 404 << QByteArray("No key found for e-mail address alice@example.org") << noKeys
        << QStringList{"alice@example.org"};
    QTest::newRow("keys.openpgp.org: key id not found, retried")
        << "DEADBEEF" << 404 << QByteArray("No key found for key id DEADBEEF") << noKeys
        << QStringList{"DEADBEEF", "0xDEADBEEF"};
    QTest::newRow("keys.openpgp.org: search by name")
        << "Alice" << 400 << QByteArray("Invalid search query!") << "The keyserver answered: Invalid search query!"
        << QStringList{"Alice"};
    // The line end CR LF must be gone from the quoted reason, or the label text would not compare
    // equal.
    QTest::newRow("501 with reason") << "alice" << 501 << QByteArray("Not implemented: index\r\n")
                                     << "The keyserver answered: Not implemented: index" << QStringList{"alice"};
    // Unlike the plain text of the two rows above, markup is not quoted to the user, so the
    // general message appears.
    QTest::newRow("400 html") << "alice" << 400 << QByteArray("<html><body><h1>400 Bad Request</h1></body></html>")
                              << "Couldn't contact keyserver!" << QStringList{"alice"};
    // The page has status 200 and even contains "pub:", but in the middle of a line of HTML. It
    // must count neither as a key record nor as an empty result.
    QTest::newRow("200 html") << "alice" << 200
                              << QByteArray("<!DOCTYPE html>\n<html><head><title>Error</title></head>\n"
                                            "<body>pub:&quot;x&quot;</body></html>\n")
                              << "Couldn't contact keyserver!" << QStringList{"alice"};
    // Cuts off the first line: "info:1:2" is 8 characters long, so indexOf() gives 8 and the rest
    // starts at 9. The count of 2 must then come from the pub records.
    QTest::newRow("index without info line") << "verify" << 200 << TwoKeyIndex.mid(TwoKeyIndex.indexOf('\n') + 1)
                                             << "2 keys found. Doubleclick a key to import it." << QStringList{"verify"};
    // One byte over the limit is the smallest body that has to be refused.
    QTest::newRow("oversized index") << "a" << 200 << QByteArray(Hkp::Request::IndexSizeLimit + 1, 'p')
                                     << "Couldn't contact keyserver! (answer too large)" << QStringList{"a"};
}

// Runs one search per row and checks both ends: the text the user sees and the requests the server
// received.
void KeyServerTest::searchMessages()
{
    QFETCH(QString, text);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    QFETCH(QStringList, searches);

    // Captures the fetched row values by reference, so the handler may run only while this
    // function is active.
    m_server->handler = [&](const FakeKeyServer::Request &) { return FakeKeyServer::Answer{status, body}; };
    KeyServerImportDialog *d = dialog();
    d->findChild<QLineEdit *>(QStringLiteral("searchLineEdit"))->setText(text);
    QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("searchButton")), Qt::LeftButton);

    // The local variable message hides the method of the same name, hence this->message(). Waiting
    // for the final text also lets an automatic retry finish before the requests are counted.
    QTRY_COMPARE_WITH_TIMEOUT(this->message(), message, Wait);
    QStringList seen;
    for (const auto &request : std::as_const(m_server->requests)) {
        QCOMPARE(request.path, QStringLiteral("/pks/lookup"));
        QCOMPARE(request.value("op"), QStringLiteral("index"));
        QCOMPARE(request.value("options"), QStringLiteral("mr"));
        seen << request.value("search");
    }
    // Comparing the whole list catches a missing retry as well as one request too many.
    QCOMPARE(seen, searches);
}

void KeyServerTest::indexTable()
{
    m_server->handler = [](const FakeKeyServer::Request &) { return FakeKeyServer::Answer{200, TwoKeyIndex}; };
    KeyServerImportDialog *d = dialog();
    auto *table = d->findChild<QTableWidget *>(QStringLiteral("keysTable"));
    d->findChild<QLineEdit *>(QStringLiteral("searchLineEdit"))->setText(QStringLiteral("verify"));
    d->search();
    // The rows appear only after the answer has gone through the event loop, so the items must not
    // be touched before this wait; item() returns null for a missing cell.
    QTRY_COMPARE_WITH_TIMEOUT(table->rowCount(), 2, Wait);

    // Both user ids of the key share one cell, one per line, with %40 and %3a decoded to @ and a
    // colon. Decoding must follow the split at colons, or the second user id would break apart.
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("Alice Verify <alice@example.org>\nAlice : at work"));
    // The expected text is made with the same locale and format, so the test passes whatever
    // language and time zone it runs in.
    QCOMPARE(table->item(0, 1)->text(), QLocale().toString(QDateTime::fromSecsSinceEpoch(1100000000), QStringLiteral("dd. MMM. yyyy")));
    QCOMPARE(table->item(0, 2)->text(), AliceFpr);
    QCOMPARE(table->item(0, 3)->text(), QStringLiteral("revoked"));
    // Covers the first three columns only; the font of the tag column is left open.
    for (int c = 0; c < 3; ++c)
        QVERIFY(table->item(0, c)->font().strikeOut());
    QCOMPARE(table->item(1, 0)->text(), QStringLiteral("Bob Verify"));
    QCOMPARE(table->item(1, 2)->text(), QStringLiteral("85914B3E2E2F7571"));
    QCOMPARE(table->item(1, 3)->text(), QString());
    for (int c = 0; c < 3; ++c)
        QVERIFY(!table->item(1, c)->font().strikeOut());
    // The first row shows two user ids and the second one, so the difference is one extra text
    // line, 16 pixels.
    QCOMPARE(table->rowHeight(0), table->rowHeight(1) + 16);

    // A later search rebuilds the table.
    m_server->handler = [](const FakeKeyServer::Request &) { return FakeKeyServer::Answer{404, "Not Found"}; };
    d->search();
    QTRY_COMPARE_WITH_TIMEOUT(message(), QStringLiteral("No keys found containing the search string!"), Wait);
    QCOMPARE(table->rowCount(), 0);
}

// Indexes in the forms today's servers send them.
void KeyServerTest::serverIndexes_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("uids");
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<QList<bool>>("struckOut");

    // A doubled percent sign starts no valid escape and must come out as a single one. The expiry
    // 1200000000 lies in January 2008 and gives "expired", while 4102444800 is the start of 2100.
    // That second value exceeds 2147483647, so it would not fit a signed 32-bit number.
    QTest::newRow("SKS: expired by date, literal %")
        << QByteArray("info:1:2\n"
                      "pub:D29E2DC2448718A3:17:1024:1100000000:1200000000:\n"
                      "uid:Ann (100%% sure) <ann@example.org>:1100000000::\n"
                      "pub:85914B3E2E2F7571:1:2048:1100000000:4102444800:\n"
                      "uid:Bob%%:1100000000::\n")
        << QStringList{"Ann (100% sure) <ann@example.org>", "Bob%"} << QStringList{"expired", ""}
        << QList<bool>{true, false};
    // With CR LF line ends the last field of the second key is "r" followed by a carriage return,
    // and it must still be read as the flag. That key is both expired and revoked, and the tag
    // names the revocation.
    QTest::newRow("Hockeypuck: CRLF, expired by date, revoked")
        << QByteArray("info:1:2\r\n"
                      "pub:AC6BD8F53A29B343387F4BC1D29E2DC2448718A3:22:255:1100000000:1200000000:\r\n"
                      "uid:Alice%20Verify:1100000000::\r\n"
                      "pub:0FCC3065BD24A8902180902F85914B3E2E2F7571:22:255:1100000000:1200000000:r\r\n"
                      "uid:Bob:1100000000::\r\n")
        << QStringList{"Alice Verify", "Bob"} << QStringList{"expired", "revoked"} << QList<bool>{true, true};
    // A key without any uid record still gets a row, with an empty first cell, so that it can be
    // imported by its id.
    QTest::newRow("keys.openpgp.org: no info line, no uid")
        << QByteArray("pub:AC6BD8F53A29B343387F4BC1D29E2DC2448718A3:22:255:1100000000::\n")
        << QStringList{""} << QStringList{""} << QList<bool>{false};
    QTest::newRow("upper-case records")
        << QByteArray("INFO:1:1\nPUB:AC6BD8F53A29B343387F4BC1D29E2DC2448718A3:22:255:1100000000::\nUID:First\nUid:Second\n")
        << QStringList{"First\nSecond"} << QStringList{""} << QList<bool>{false};
}

void KeyServerTest::serverIndexes()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, uids);
    QFETCH(QStringList, tags);
    QFETCH(QList<bool>, struckOut);

    m_server->handler = [&](const FakeKeyServer::Request &) { return FakeKeyServer::Answer{200, body}; };
    KeyServerImportDialog *d = dialog();
    d->findChild<QLineEdit *>(QStringLiteral("searchLineEdit"))->setText(QStringLiteral("alice@example.org"));
    d->search();
    // The number in front differs from row to row, so only the end of the text is compared. The
    // list comparisons below catch a wrong count.
    QTRY_VERIFY_WITH_TIMEOUT(message().endsWith(QStringLiteral("keys found. Doubleclick a key to import it.")), Wait);
    auto *table = d->findChild<QTableWidget *>(QStringLiteral("keysTable"));
    QStringList seenUids;
    QStringList seenTags;
    QList<bool> seenStruck;
    for (int row = 0; row < table->rowCount(); ++row) {
        seenUids << table->item(row, 0)->text();
        seenTags << table->item(row, 3)->text();
        seenStruck << table->item(row, 0)->font().strikeOut();
        // The key id must be struck out exactly when the user id is.
        QCOMPARE(table->item(row, 2)->font().strikeOut(), seenStruck.last());
    }
    // The lists are compared whole, so a surplus or missing table row fails here too.
    QCOMPARE(seenUids, uids);
    QCOMPARE(seenTags, tags);
    QCOMPARE(seenStruck, struckOut);
}

// A server that takes the connection and then says nothing: the request ends by the timeout,
// and the dialog can search again.
void KeyServerTest::serverNeverAnswers_data()
{
    // stallAfter is handed to the fake server's answer: with 0 nothing is sent, with 100 the
    // answer stops inside the body. The second case shows that data already received does not keep
    // a stalled request alive.
    QTest::addColumn<bool>("fetch");
    QTest::addColumn<int>("stallAfter");
    QTest::addColumn<QString>("message");

    QTest::newRow("search, no answer") << false << 0 << "Couldn't contact keyserver! (timed out)";
    QTest::newRow("search, head and part of the body")
        << false << 100 << "Couldn't contact keyserver! (timed out)";
    QTest::newRow("fetch, no answer") << true << 0 << "Error while contacting keyserver! (timed out)";
}

void KeyServerTest::serverNeverAnswers()
{
    QFETCH(bool, fetch);
    QFETCH(int, stallAfter);
    QFETCH(QString, message);

    // Short enough to make the test quick. It stays in force for the second search below, which
    // the server answers at once.
    Hkp::Request::setTimeout(300);
    m_server->handler = [&](const FakeKeyServer::Request &) {
        // The newlines lengthen the body without adding records, so that stopping after 100 bytes
        // leaves it plainly incomplete.
        return FakeKeyServer::Answer{200, TwoKeyIndex + QByteArray(200, '\n'), "text/plain", stallAfter};
    };
    KeyServerImportDialog *d = dialog();
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d));
    auto *searchButton = d->findChild<QPushButton *>(QStringLiteral("searchButton"));
    d->findChild<QLineEdit *>(QStringLiteral("searchLineEdit"))->setText(QStringLiteral("verify"));
    ModalAnswerer answerer;
    if (fetch)
        d->import(QStringList{AliceFpr});
    else
        QTest::mouseClick(searchButton, Qt::LeftButton);
    // The request must have reached the server before the busy state is examined; otherwise the
    // check would say nothing about a connection that is open and silent.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->requests.size(), 1, Wait);
    QVERIFY(busy());
    // A running search disables the search button, a running fetch leaves it enabled, so the
    // expected state equals fetch.
    QCOMPARE(searchButton->isEnabled(), fetch);

    QTRY_COMPARE_WITH_TIMEOUT(this->message(), message, Wait);
    QVERIFY(!busy());
    QVERIFY(searchButton->isEnabled());
    // The client has to drop the connection itself, since the server never ends it.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->openConnections(), 0, Wait);
    QCOMPARE(answerer.resultDialogs, 0);
    QVERIFY(answerer.boxTexts.isEmpty());

    // Replaces the stalling handler to prove that the timeout left the dialog usable, after a
    // search and after a fetch alike.
    m_server->handler = [](const FakeKeyServer::Request &) { return FakeKeyServer::Answer{200, TwoKeyIndex}; };
    QTest::mouseClick(searchButton, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(this->message(), QStringLiteral("2 keys found. Doubleclick a key to import it."), Wait);
    QVERIFY(!busy());
}

// Cancel, Close and Escape stop a search or fetch under way; its answer never arrives.
void KeyServerTest::cancel_data()
{
    QTest::addColumn<bool>("fetch");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("busyMessage");

    QTest::newRow("search, Cancel") << false << "cancel" << "Searching...";
    QTest::newRow("search, Close") << false << "close" << "Searching...";
    QTest::newRow("search, Escape") << false << "escape" << "Searching...";
    QTest::newRow("fetch, Cancel") << true << "cancel" << "Fetching key...";
    QTest::newRow("fetch, Close") << true << "close" << "Fetching key...";
}

// Starts a request that will never be answered, ends it in one of three ways, and then waits long
// enough to notice anything that was left running.
void KeyServerTest::cancel()
{
    QFETCH(bool, fetch);
    QFETCH(QString, how);
    QFETCH(QString, busyMessage);

    // Short, so that a request left running would be seen to time out.
    Hkp::Request::setTimeout(300);
    m_server->handler = [](const FakeKeyServer::Request &) { return FakeKeyServer::Answer{200, {}, "text/plain", 0}; };
    KeyServerImportDialog *d = dialog();
    d->show();
    QVERIFY(QTest::qWaitForWindowActive(d));
    ModalAnswerer answerer;
    d->findChild<QLineEdit *>(QStringLiteral("searchLineEdit"))->setText(QStringLiteral("verify"));
    if (fetch)
        d->import(QStringList{AliceFpr});
    else
        d->search();
    // Compared without waiting: the label and the busy bar must change within the call to search()
    // or import(), before any network event is handled.
    QCOMPARE(message(), busyMessage);
    QVERIFY(busy());
    auto *cancelButton = d->findChild<QPushButton *>(QStringLiteral("cancelButton"));
    QVERIFY(cancelButton->isVisible());
    // Makes sure the request is really in flight, so that the button or key stops an open
    // connection and not one still to be made.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->requests.size(), 1, Wait);
    QCOMPARE(m_server->openConnections(), 1);

    if (how == QLatin1String("cancel"))
        QTest::mouseClick(cancelButton, Qt::LeftButton);
    else if (how == QLatin1String("close"))
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("closeButton")), Qt::LeftButton);
    else
        QTest::keyClick(d, Qt::Key_Escape);
    // Cancel ends only the request and leaves the dialog open, while Close and Escape also close
    // it. Closing does not delete the dialog, so its label and buttons can still be read.
    QCOMPARE(d->isVisible(), how == QLatin1String("cancel"));
    QCOMPARE(message(), QStringLiteral("Cancelled."));
    QVERIFY(!busy());
    QVERIFY(d->findChild<QPushButton *>(QStringLiteral("searchButton"))->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(m_server->openConnections(), 0, Wait);

    // Three timeouts of 300 ms make 900 ms. A request that was still alive would time out in that
    // span and replace "Cancelled." with an error.
    QTest::qWait(3 * Hkp::Request::timeout());
    QCOMPARE(message(), QStringLiteral("Cancelled."));
    QCOMPARE(answerer.resultDialogs, 0);
    QVERIFY(answerer.boxTexts.isEmpty());
    QCOMPARE(m_server->requests.size(), 1);
}

void KeyServerTest::searchTextArrivesWhole()
{
    m_server->handler = [](const FakeKeyServer::Request &) { return FakeKeyServer::Answer{404, "Not Found"}; };
    KeyServerImportDialog *d = dialog();
    // Each special character would do damage if sent unencoded: & would start a new parameter, #
    // would end the query, + could turn into a space and %41 into the letter A. The tail &op=get
    // would add a second op.
    const QString text = QString::fromUtf8("Jörg & Ann+Bo=1 #x %41&op=get");
    d->findChild<QLineEdit *>(QStringLiteral("searchLineEdit"))->setText(text);
    d->search();
    QTRY_COMPARE_WITH_TIMEOUT(m_server->requests.size(), 1, Wait);
    const auto &request = m_server->requests.first();
    QCOMPARE(request.value("search"), text);
    QCOMPARE(request.query.allQueryItemValues(QStringLiteral("op")), QStringList{"index"});
    // The three are op, options and search. A fourth would mean that part of the typed text had
    // leaked out of its parameter.
    QCOMPARE(request.query.queryItems().size(), 3);
}

void KeyServerTest::returnInSearchFieldSearches()
{
    m_server->handler = [](const FakeKeyServer::Request &) { return FakeKeyServer::Answer{200, TwoKeyIndex}; };
    KeyServerImportDialog *d = dialog();
    d->show();
    QVERIFY(QTest::qWaitForWindowActive(d));
    auto *edit = d->findChild<QLineEdit *>(QStringLiteral("searchLineEdit"));
    // The search field must have the focus as soon as the dialog opens, so that the user can type
    // straight away.
    QCOMPARE(QApplication::focusWidget(), edit);
    QTest::keyClicks(edit, QStringLiteral("verify"));
    QTest::keyClick(edit, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(message(), QStringLiteral("2 keys found. Doubleclick a key to import it."), Wait);
    // Return in a dialog can also trigger a default button. The dialog must stay open, and the
    // single request shows that the key was not handled twice.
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
    // Two requests in all, the last one a get: Return on the row neither repeated the search nor
    // fetched twice.
    QCOMPARE(m_server->requests.last().value("op"), QStringLiteral("get"));
}

void KeyServerTest::nothingListens()
{
    // Set after init() and before the search, so the connection itself fails and there is no
    // status or body to judge by.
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
    // Looks for a network object in the dialog instead of at the server's requests, because an
    // empty request list would prove something only after a wait.
    QVERIFY(d->findChildren<QNetworkAccessManager *>().isEmpty());
    QCOMPARE(message(), QString());
}

// Answers a get request like a keyserver with two keys. It drops the leading "0x" and compares the
// end of the fingerprints, so 0x85914B3E2E2F7571 finds BobFpr just as the full fingerprint would.
// With hostile set, an extra key is appended to each answer, and an id without a match then gets
// that key alone instead of a 404.
static FakeKeyServer::Answer serveKeys(const FakeKeyServer::Request &request, bool hostile)
{
    // mid(2) assumes the "0x" prefix. An empty search value would match the first key, because any
    // string ends with the empty string.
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
    // Mixes a full fingerprint with a 16-digit id, as an index may deliver either. Each key gets a
    // request and a result dialog of its own.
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
    // Sorted so that the test does not depend on which of the two requests arrives first; 0x8
    // sorts before 0xA.
    searches.sort();
    QCOMPARE(searches, QStringList({"0x85914B3E2E2F7571", "0x" + AliceFpr}));
    // A lookup that finds nothing gives a key with an empty id, so a filled id means the key is in
    // the keyring.
    QVERIFY(!m_ctx->getKeyByFpr(AliceFpr).id.isEmpty());
    QVERIFY(!m_ctx->getKeyByFpr(BobFpr).id.isEmpty());
    QVERIFY(answerer.boxTexts.isEmpty());

    // Fetched again, the key brings nothing new; that is no "Key imported".
    d->import(QStringList{AliceFpr}, QUrl(Server));
    // The counter goes on from the two dialogs above, so 3 stands for one new dialog. An import
    // that changes nothing still shows its result.
    QTRY_COMPARE_WITH_TIMEOUT(answerer.resultDialogs, 3, Wait);
    QTRY_COMPARE_WITH_TIMEOUT(message(), QStringLiteral("The key is already in the keyring."), Wait);
}

void KeyServerTest::hostileServerPlantsNoKey_data()
{
    // The columns hold the key asked for, the fingerprints the keyring may contain afterwards, the
    // number of result dialogs, the texts of the message boxes and the final label.
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QStringList>("keyring");
    QTest::addColumn<int>("resultDialogs");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("message");

    QTest::newRow("extra key beside the asked one") << AliceFpr << QStringList{AliceFpr} << 1 << QStringList()
                                                    << "Key imported";
    // Nothing came in: saying "Key imported" would report a failure as success.
    QTest::newRow("only an unasked key") << QStringLiteral("1111222233334444") << QStringList() << 0
                                         << QStringList{"No keys found to import"}
                                         << "The keyserver's answer held no matching key.";
}

// Only keys that match the request may enter the keyring, whatever else the answer holds.
void KeyServerTest::hostileServerPlantsNoKey()
{
    QFETCH(QString, asked);
    QFETCH(QStringList, keyring);
    QFETCH(int, resultDialogs);
    QFETCH(QStringList, boxes);
    QFETCH(QString, message);

    m_server->handler = [](const FakeKeyServer::Request &r) { return serveKeys(r, true); };
    KeyServerImportDialog *d = dialog();
    ModalAnswerer answerer;
    d->import(QStringList{asked});
    QTRY_COMPARE_WITH_TIMEOUT(this->message(), message, Wait);
    // Compared without a wait, as the label is expected to get its final text only after the
    // dialogs and boxes have been answered.
    QCOMPARE(answerer.resultDialogs, resultDialogs);
    QCOMPARE(answerer.boxTexts, boxes);
    // The full list is compared, so a stray key other than the one checked below would be found as
    // well.
    QCOMPARE(TestSupport::keyringFingerprints(*m_app), keyring);
    QVERIFY(m_ctx->getKeyByFpr(MalloryFpr).id.isEmpty());
}

void KeyServerTest::fetchFailure_data()
{
    // shown decides where the failure has to appear: in the label alone when the dialog is
    // visible, and in a message box as well when it is hidden.
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");

    const QString error = QStringLiteral("Error while contacting keyserver!");
    QTest::newRow("dialog shown") << true << 404 << QByteArray("Not Found") << error;
    QTest::newRow("in the background") << false << 404 << QByteArray("Not Found") << error;
    // One byte above the limit for keys, which is a constant separate from the one for indexes.
    QTest::newRow("oversized key") << true << 200 << QByteArray(Hkp::Request::KeySizeLimit + 1, 'k')
                                   << "Error while contacting keyserver! (answer too large)";
}

void KeyServerTest::fetchFailure()
{
    QFETCH(bool, shown);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    m_server->handler = [&](const FakeKeyServer::Request &) { return FakeKeyServer::Answer{status, body}; };
    KeyServerImportDialog *d = dialog();
    if (shown)
        d->show();
    ModalAnswerer answerer;
    // An id that belongs to none of the fixture keys; the handler ignores it and sends the row's
    // answer.
    d->import(QStringList{QStringLiteral("1111222233334444")});
    QTRY_COMPARE_WITH_TIMEOUT(this->message(), message, Wait);
    // A hidden dialog cannot show its label, so the failure comes up in a box.
    if (!shown)
        QTRY_COMPARE_WITH_TIMEOUT(answerer.boxTexts, QStringList{message}, Wait);
    else
        QVERIFY(answerer.boxTexts.isEmpty());
    QCOMPARE(answerer.resultDialogs, 0);
    QVERIFY(TestSupport::keyringFingerprints(*m_app).isEmpty());
}

void KeyServerTest::activationImportsAndServerRejoinsList()
{
    // Serves both steps of the test: the index for the search, then the single key for the import.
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
    // The rectangle is in viewport coordinates, so the clicks below must go to table->viewport();
    // sent to the table itself they would be off by the headers. The dialog has to be shown first
    // for the layout to be valid.
    const QRect cell = table->visualItemRect(table->item(1, 2));
    // A real double click begins with a plain click. The single result dialog expected afterwards
    // shows that the click alone starts no fetch of its own.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QTRY_COMPARE_WITH_TIMEOUT(answerer.resultDialogs, 1, Wait);
    QTRY_COMPARE_WITH_TIMEOUT(message(), QStringLiteral("Key imported"), Wait);
    QCOMPARE(m_server->requests.last().value("search"), QStringLiteral("0x85914B3E2E2F7571"));
    QVERIFY(!m_ctx->getKeyByFpr(BobFpr).id.isEmpty());
    // The server is appended at the end, and the entry that was already there keeps its place.
    QCOMPARE(Settings().value(SettingsKeys::KeyServerList).toStringList(),
             QStringList({QStringLiteral("http://keys.example.net"), Server}));

    // Once in the list, it is not added again.
    table->setCurrentCell(0, 0);
    QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("importButton")), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(answerer.resultDialogs, 2, Wait);
    // Waits for the key itself, because the label may still read "Key imported" from the first
    // fetch and would prove nothing.
    QTRY_VERIFY_WITH_TIMEOUT(!m_ctx->getKeyByFpr(AliceFpr).id.isEmpty(), Wait);
    QCOMPARE(Settings().value(SettingsKeys::KeyServerList).toStringList(),
             QStringList({QStringLiteral("http://keys.example.net"), Server}));
}

// Uses the dialog that the action creates and not dialog(). m_dialog stays null, so message() and
// busy() must not be called here.
void KeyServerTest::keyManagementOpensDialog()
{
    KeyMgmt keyMgmt(m_ctx.get());
    QAction *act = keyMgmt.findChild<QAction *>(QStringLiteral("importKeyFromKeyServerAct"));
    QVERIFY(act->isEnabled());
    act->trigger(); // returns at once: the dialog is modal without a loop of its own
    // The new dialog is found as a child of the key management window, which therefore owns it and
    // deletes it at the end of the test.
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
    // Finds the menu by its text with the accelerator mark. keys stays null if the title changes,
    // and the QVERIFY below then stops the test before it is used.
    for (QAction *entry : window.menuBar()->actions()) {
        if (entry->text() == QLatin1String("&Keys"))
            keys = entry->menu();
    }
    QVERIFY(keys);
    // Relies on the order of the menus: the import submenu comes first under Keys and the
    // keyserver entry is last in it. The text check below fails if a new entry is added after it.
    QMenu *importFrom = keys->actions().first()->menu();
    QVERIFY(importFrom);
    QAction *keyserver = importFrom->actions().last();
    QCOMPARE(keyserver->text(), QStringLiteral("&Keyserver"));
    QVERIFY(keyserver->isEnabled());
    // Moves the window to a chosen place, so that a dialog centred on something else is less
    // likely to pass the position check.
    window.move(200, 150);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    keyserver->trigger();

    const QList<KeyServerImportDialog *> dialogs = window.findChildren<KeyServerImportDialog *>();
    QCOMPARE(dialogs.size(), 1);
    QVERIFY(dialogs.first()->isVisible());
    // The parent is the key management window even though the action was triggered from the main
    // window, so both ways of opening the dialog share one owner.
    QCOMPARE(dialogs.first()->parentWidget(), window.keyManagement());
    // Over the main window the user sees, though key management stays hidden.
    QVERIFY(!window.keyManagement()->isVisible());
    // Frame rectangles include the window decoration, so the two centres are compared as the user
    // sees them. The tolerance is the sum of both distances: an offset of 5 and 3 pixels passes, 5
    // and 4 does not.
    const QPoint offCentre = dialogs.first()->frameGeometry().center() - window.frameGeometry().center();
    QVERIFY2(offCentre.manhattanLength() <= 8, qPrintable(QStringLiteral("%1, %2").arg(offCentre.x()).arg(offCentre.y())));
    QCOMPARE(dialogs.first()->findChild<QComboBox *>(QStringLiteral("keyServerComboBox"))->currentText(), Server);
    dialogs.first()->close();
}

// Creates the QApplication that the widgets need and runs all private slots. The moc output is
// included below because the Q_OBJECT class is defined in this .cpp file and not in a header.
QTEST_MAIN(KeyServerTest)
#include "tst_keyserver.moc"
