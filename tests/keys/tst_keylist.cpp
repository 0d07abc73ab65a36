/*
 * Exercises the key list widget: what its table shows, how ticks, selection and sorting behave
 * when the keyring changes, and what dropped text or files lead to. A test first creates a
 * TestAppDir, then builds the GpgContext and the KeyList on top of it, and reads the widget back
 * through its table model with the helpers below. Imports made through the list open modal windows
 * that block the caller, so the helpers that answer them must be set up before the call that
 * triggers them. Those helpers hand back shared records, which the test reads once the call has
 * returned.
 */
#include "testsupport.h"

#include "core/settings.h"
#include "gpg/gpgcontext.h"
#include "ui/keys/keyimportdetaildialog.h"
#include "ui/keys/keylist.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QFont>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <sys/stat.h>

#include <memory>
#include <optional>

namespace {

// An id is the last 16 digits of the key's fingerprint, as DaveId and BobId show against DaveFpr
// and BobFpr. Lookups compare case-sensitively, so the ids must stay in upper case.
const QString AliceId = QStringLiteral("36D545BC711DCED0");
const QString BobId = QStringLiteral("1F9ABC134A719B0A");
const QString CarolId = QStringLiteral("4F7A0968511914EC");
const QString DaveId = QStringLiteral("D0575D3635994967");
const QString DaveFpr = QStringLiteral("A1900EA8B4D31C7DA38A33C8D0575D3635994967");
const QString BobFpr = QStringLiteral("2C8BBD2A1B9CB472901F4E4D1F9ABC134A719B0A");

// Searches the widget's children, so tests need no accessor on KeyList. The result is null if
// there is no table, and the callers use it unchecked.
QTableView *tableOf(KeyList &list)
{
    return list.findChild<QTableView *>();
}

QVariant cell(KeyList &list, int row, int column, int role = Qt::DisplayRole)
{
    // An out-of-range row or column gives an invalid index, whose data is an invalid QVariant, so
    // a wrong cell reads as empty text and does not crash.
    QAbstractItemModel *model = tableOf(list)->model();
    return model->index(row, column).data(role);
}

// Finds a key by the hidden id column, because row numbers change with sorting and refreshing.
// Gives -1 if the key is not listed.
int rowOf(KeyList &list, const QString &id)
{
    QAbstractItemModel *model = tableOf(list)->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (cell(list, row, KeyList::IdColumn).toString() == id)
            return row;
    }
    return -1;
}

// Ticks the row's box the way the view does when the user clicks it.
void tick(KeyList &list, const QString &id)
{
    QAbstractItemModel *model = tableOf(list)->model();
    const int row = rowOf(list, id);
    // A failing QVERIFY returns from this helper only; the test is marked as failed but its body
    // carries on after the call.
    QVERIFY(row >= 0);
    // Calling setData directly bypasses the view's own look at the flags, so the test checks here
    // that a user could tick this box at all.
    QVERIFY(model->flags(model->index(row, 0)) & Qt::ItemIsUserCheckable);
    QVERIFY(model->setData(model->index(row, 0), Qt::Checked, Qt::CheckStateRole));
}

// Keeps the order of the rows, so comparing the result with a list checks sorting and content
// together.
QStringList columnTexts(KeyList &list, int column)
{
    QStringList texts;
    for (int row = 0; row < tableOf(list)->model()->rowCount(); ++row)
        texts << cell(list, row, column).toString();
    return texts;
}

// What one import result dialog (or its "nothing found" box) showed.
struct SeenResult {
    QString kind;   // "dialog" or "box"
    // Filled for a dialog only, one entry per table row; the fields after it are filled for a box
    // only. The box branch below initialises by position, so the order of the fields matters.
    QStringList fprs;
    QString text;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::TextFormat format = Qt::AutoText;
};

// Answers the next COUNT import results, recording each.
std::shared_ptr<QList<SeenResult>> answerImportResults(int count)
{
    // Shared between the handler and the test: the handler runs after this function has returned,
    // and the test reads the list later.
    auto seen = std::make_shared<QList<SeenResult>>();
    // The handler reports true once count results are recorded. With a count of 2 it answers the
    // first window and returns false, then answers the second and returns true.
    TestSupport::onNextModal([seen, count](QWidget *w) {
        if (auto *dialog = qobject_cast<KeyImportDetailDialog *>(w)) {
            SeenResult result;
            result.kind = QStringLiteral("dialog");
            auto *table = dialog->findChild<QTableWidget *>();
            // Column 3 of the dialog's table holds the fingerprint. The rows are read before OK is
            // clicked, while the dialog is still open.
            for (int row = 0; row < table->rowCount(); ++row)
                result.fprs << table->item(row, 3)->text();
            *seen << result;
            dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        } else if (auto *box = qobject_cast<QMessageBox *>(w)) {
            *seen << SeenResult{QStringLiteral("box"), {}, box->text(), box->windowTitle(), box->icon(),
                                box->textFormat()};
            box->button(QMessageBox::Ok)->click();
        } else {
            // Some other window, such as the import question, is left untouched and does not count
            // as a result.
            return false;
        }
        return seen->size() >= count;
    });
    return seen;
}

// Answers the "Import Keys" question: OK (ticking the box when asked) or Cancel.
std::shared_ptr<QString> answerConfirmation(bool ok, bool tickAlways)
{
    // Stays empty if the question never appears, so a test can tell from the text whether it was
    // asked.
    auto seen = std::make_shared<QString>();
    TestSupport::onNextModal([seen, ok, tickAlways](QWidget *w) {
        if (w->windowTitle() != QLatin1String("Import Keys"))
            return false;
        *seen = w->findChild<QLabel *>()->text();
        // The box is ticked before either button is pressed, also for Cancel, so that a test can
        // check that a cancelled question does not store the tick.
        if (tickAlways)
            w->findChild<QCheckBox *>()->setChecked(true);
        auto *box = w->findChild<QDialogButtonBox *>();
        box->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        return true;
    });
    return seen;
}

// Plays a whole drag and drop on the list. sendEvent returns only after the event is handled, so
// questions and import results have been answered by the time this returns. The caller keeps
// ownership of data and deletes it afterwards.
void drop(KeyList &list, QMimeData *data)
{
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&list, &enter);
    // A widget gets a drop only after accepting the drag that enters it, so the enter event goes
    // first and has to be accepted.
    QVERIFY(enter.isAccepted());
    QDropEvent dropEvent(QPointF(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&list, &dropEvent);
}

} // namespace

// QtTest calls the private slots as tests. A slot ending in _data fills a table, and its partner
// then runs once per row with newly built objects, so ticks or sort order from one row do not
// reach the next.
class TestKeyList : public QObject
{
    Q_OBJECT
private slots:
    void emptyKeyring();
    void tableLayout();
    void rows_data();
    void rows();
    void checkSurvivesRefreshWhenRowMoved();
    void privateCheckedLeavesOutPublicKeys();
    void setChecked_data();
    void setChecked();
    void selectedRowsTopToBottom();
    void headerSortSurvivesRefresh();
    void sortsByLanguageCollation();
    void popupMenuShowsActions();
    void dropConfirmation_data();
    void dropConfirmation();
    void twoDroppedFilesTwoImports();
    void droppedTextWithoutKey();
    void droppedUnreadableFile_data();
    void droppedUnreadableFile();
};

// With no keys, the three getters must return empty lists.
void TestKeyList::emptyKeyring()
{
    TestAppDir dir;
    GpgME::GpgContext ctx;
    KeyList list(&ctx);
    QCOMPARE(tableOf(list)->model()->rowCount(), 0);
    QVERIFY(list.getChecked().isEmpty());
    QVERIFY(list.getPrivateChecked().isEmpty());
    QVERIFY(list.getSelected().isEmpty());
}

void TestKeyList::tableLayout()
{
    TestAppDir dir;
    QVERIFY(dir.importFixture(QStringLiteral("bob_ed25519_pub.asc")));
    GpgME::GpgContext ctx;
    KeyList list(&ctx);
    QTableView *table = tableOf(list);
    QAbstractItemModel *model = table->model();
    // The columns are 0 tick box, 1 key icon, 2 name, 3 e-mail, 4 id and 5 fingerprint. Other
    // tests use these numbers directly, so a new or moved column affects them too.
    QCOMPARE(model->columnCount(), 6);
    const QStringList headers{QString(), QString(), QStringLiteral("Name"), QStringLiteral("EMail"),
                              QStringLiteral("id"), QStringLiteral("fpr")};
    for (int column = 0; column < 6; ++column)
        QCOMPARE(model->headerData(column, Qt::Horizontal).toString(), headers.at(column));
    QCOMPARE(table->columnWidth(0), 24);
    QCOMPARE(table->columnWidth(1), 20);
    QVERIFY(!table->isColumnHidden(2) && !table->isColumnHidden(3));
    // The id and fingerprint are hidden from the user but stay in the model, where the tests look
    // keys up by them.
    QVERIFY(table->isColumnHidden(4) && table->isColumnHidden(5));
    QVERIFY(!table->verticalHeader()->isVisible() || table->verticalHeader()->isHidden());
    QVERIFY(!table->showGrid());
    QVERIFY(table->alternatingRowColors());
    QCOMPARE(table->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(table->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(table->focusPolicy(), Qt::NoFocus);
    QVERIFY(table->horizontalHeader()->stretchLastSection());
    // A new list starts sorted by name, ascending; tests that expect a row order without clicking
    // the header depend on this.
    QCOMPARE(table->horizontalHeader()->sortIndicatorSection(), 2);
    QCOMPARE(table->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
    QVERIFY(list.acceptDrops());
    // Compares the whole set of flags, so an extra one, such as editable or draggable, fails as
    // well as a missing one.
    QCOMPARE(model->flags(model->index(0, 0)),
             Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    QVERIFY(!(model->flags(model->index(0, 2)) & Qt::ItemIsEditable));

    // The width is set through KeyList and read from the table, which shows that the call is
    // passed on.
    list.setColumnWidth(2, 250);
    QCOMPARE(table->columnWidth(2), 250);
}

// The secret column says whether the row carries the key icon, and struck whether name and e-mail
// are crossed out. The expired key pair has both, so one mark must not suppress the other.
void TestKeyList::rows_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("email");
    QTest::addColumn<bool>("secret");
    QTest::addColumn<bool>("struck");
    QTest::newRow("key pair") << "alice_rsa2048_sec.asc" << "Alice RSA" << "alice.rsa@example.org" << true << false;
    QTest::newRow("public key") << "bob_ed25519_pub.asc" << "Bob Ed" << "bob@example.org" << false << false;
    QTest::newRow("expired") << "erin_expired_pub.asc" << "Erin Expired" << "erin@example.org" << false << true;
    QTest::newRow("expired key pair") << "erin_expired_sec.asc" << "Erin Expired" << "erin@example.org" << true << true;
    QTest::newRow("revoked") << "editor_rita_revoked_pub.asc" << "Rita Revoked" << "rita@example.org" << false << true;
    QTest::newRow("expired and revoked") << "editor_olga_expired_revoked_pub.asc" << "Olga Expired Revoked"
                                         << "olga@example.org" << false << true;
    QTest::newRow("non-ASCII") << "juergen_utf8_pub.asc" << QStringLiteral("Jürgen Groß") << "juergen@example.org"
                               << false << false;
}

void TestKeyList::rows()
{
    QFETCH(QString, fixture);
    QFETCH(QString, name);
    QFETCH(QString, email);
    QFETCH(bool, secret);
    QFETCH(bool, struck);
    TestAppDir dir;
    QVERIFY(dir.importFixture(fixture));
    // A plain key beside it, to see that the marks stay on their own row.
    QVERIFY(dir.importFixture(QStringLiteral("carol_ed25519_pub.asc")));
    GpgME::GpgContext ctx;
    KeyList list(&ctx);
    QCOMPARE(tableOf(list)->model()->rowCount(), 2);
    // The row is found by name, since whether the key lands above or below Carol depends on the
    // fixture.
    const int row = columnTexts(list, 2).indexOf(name);
    QVERIFY(row >= 0);
    // With exactly two rows this gives the other one: 0 becomes 1 and 1 becomes 0.
    const int other = 1 - row;

    QCOMPARE(cell(list, row, 3).toString(), email);
    QCOMPARE(cell(list, row, 2, Qt::ToolTipRole).toString(), name);
    QCOMPARE(cell(list, row, 3, Qt::ToolTipRole).toString(), email);
    QCOMPARE(cell(list, row, 0, Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    // Looks the key up by the id shown in the row, which proves that id, name and fingerprint in
    // one row belong to the same key.
    const GpgKey key = ctx.getKeyById(cell(list, row, 4).toString());
    QCOMPARE(key.name, name);
    QCOMPARE(cell(list, row, 5).toString(), key.fpr);

    QCOMPARE(cell(list, row, 1, Qt::DecorationRole).isValid(), secret);
    QVERIFY(!cell(list, other, 1, Qt::DecorationRole).isValid());
    if (secret) {
        const QIcon icon = cell(list, row, 1, Qt::DecorationRole).value<QIcon>();
        QVERIFY(!icon.isNull());
        // QIcon has no equality operator, so both icons are rendered at 16 pixels and the images
        // are compared.
        QCOMPARE(icon.pixmap(16).toImage(), QIcon(QStringLiteral(":/kgpg_key2.png")).pixmap(16).toImage());
    }
    QVERIFY(cell(list, row, 1).toString().isEmpty());

    for (int column : {2, 3}) {
        const QVariant font = cell(list, row, column, Qt::FontRole);
        // A row without a font of its own returns an invalid variant, which counts as not crossed
        // out.
        QCOMPARE(font.isValid() && font.value<QFont>().strikeOut(), struck);
        const QVariant otherFont = cell(list, other, column, Qt::FontRole);
        QVERIFY(!otherFont.isValid() || !otherFont.value<QFont>().strikeOut());
    }
}

// Ticks must belong to the key and not to the row number, through an import, a deletion and a
// re-import.
void TestKeyList::checkSurvivesRefreshWhenRowMoved()
{
    TestAppDir dir;
    QVERIFY(dir.importFixture(QStringLiteral("bob_ed25519_pub.asc")));
    QVERIFY(dir.importFixture(QStringLiteral("dave_nopass_pub.asc")));
    GpgME::GpgContext ctx;
    KeyList list(&ctx);
    // A second list on the same context shows that a change made through one list reaches the
    // other, while ticks stay separate.
    KeyList second(&ctx);
    QCOMPARE(columnTexts(list, 2), (QStringList{QStringLiteral("Bob Ed"), QStringLiteral("Dave Nopass")}));
    tick(list, DaveId);
    QCOMPARE(list.getChecked(), QStringList{DaveId});

    // Alice sorts first, so Dave's row moves down; every key list refreshes.
    auto results = answerImportResults(1);
    list.importKeys(TestSupport::readFixture(QStringLiteral("alice_rsa2048_pub.asc")));
    QCOMPARE(results->size(), 1);
    QCOMPARE(columnTexts(list, 2),
             (QStringList{QStringLiteral("Alice RSA"), QStringLiteral("Bob Ed"), QStringLiteral("Dave Nopass")}));
    QCOMPARE(columnTexts(second, 2), columnTexts(list, 2));
    QCOMPARE(list.getChecked(), QStringList{DaveId});
    // Dave was in row 1 and is now in row 2. Had the tick stayed with the row number, Bob, now in
    // row 1, would carry it.
    QCOMPARE(cell(list, 2, 0, Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(cell(list, 1, 0, Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QVERIFY(second.getChecked().isEmpty());

    // A deleted key's mark goes with it and does not come back with the key.
    QStringList ids{DaveId};
    ctx.deleteKeys(&ids);
    QVERIFY(list.getChecked().isEmpty());
    // This import goes through the context and not through a list, and the list must still pick it
    // up: Dave is expected back in row 2 after Alice and Bob, without his tick.
    ctx.importKey(TestSupport::readFixture(QStringLiteral("dave_nopass_pub.asc")));
    QCOMPARE(rowOf(list, DaveId), 2);
    QVERIFY(list.getChecked().isEmpty());
}

void TestKeyList::privateCheckedLeavesOutPublicKeys()
{
    TestAppDir dir;
    QVERIFY(dir.importFixture(QStringLiteral("alice_rsa2048_sec.asc")));
    QVERIFY(dir.importFixture(QStringLiteral("bob_ed25519_pub.asc")));
    QVERIFY(dir.importFixture(QStringLiteral("dave_nopass_sec.asc")));
    // Carol's secret key is listed but never ticked, so getPrivateChecked would fail here if it
    // returned every secret key and not just the ticked ones.
    QVERIFY(dir.importFixture(QStringLiteral("carol_ed25519_sec.asc")));
    GpgME::GpgContext ctx;
    KeyList list(&ctx);
    // Ticked in the order Dave, Bob, Alice, but both getters must answer in table order: Alice,
    // Bob, Dave, with Bob left out of the private list.
    tick(list, DaveId);
    tick(list, BobId);
    tick(list, AliceId);
    QCOMPARE(list.getChecked(), (QStringList{AliceId, BobId, DaveId}));
    QCOMPARE(list.getPrivateChecked(), (QStringList{AliceId, DaveId}));
}

// The column after holds the expected ids in table order, so passing Dave and Bob gives Bob and
// Dave. setChecked only adds ticks: ids not passed keep theirs, and ids that match no row are
// ignored.
void TestKeyList::setChecked_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("two ids") << QStringList() << QStringList{DaveId, BobId} << QStringList{BobId, DaveId};
    QTest::newRow("empty list changes nothing") << QStringList{BobId} << QStringList() << QStringList{BobId};
    QTest::newRow("unknown id changes nothing") << QStringList{BobId} << QStringList{QStringLiteral("0123456789ABCDEF")}
                                                << QStringList{BobId};
    QTest::newRow("lower case does not match") << QStringList() << QStringList{DaveId.toLower()} << QStringList();
    QTest::newRow("checked rows stay checked") << QStringList{BobId, DaveId} << QStringList{DaveId}
                                               << QStringList{BobId, DaveId};
}

void TestKeyList::setChecked()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, ids);
    QFETCH(QStringList, after);
    TestAppDir dir;
    QVERIFY(dir.importFixture(QStringLiteral("bob_ed25519_pub.asc")));
    QVERIFY(dir.importFixture(QStringLiteral("dave_nopass_pub.asc")));
    GpgME::GpgContext ctx;
    KeyList list(&ctx);
    // The starting ticks are made through the model as a user would, so that setChecked is called
    // just once, for the ids under test.
    for (const QString &id : before)
        tick(list, id);
    list.setChecked(ids);
    QCOMPARE(list.getChecked(), after);
}

void TestKeyList::selectedRowsTopToBottom()
{
    TestAppDir dir;
    for (const char *fixture : {"alice_rsa2048_pub.asc", "bob_ed25519_pub.asc", "dave_nopass_pub.asc"})
        QVERIFY(dir.importFixture(QLatin1String(fixture)));
    GpgME::GpgContext ctx;
    KeyList list(&ctx);
    QTableView *table = tableOf(list);
    // Row 2 is selected before row 0 to show that getSelected follows the table and not the order
    // of selection. The Rows flag widens the single cell to its whole row, and the key must still
    // be reported once.
    table->selectionModel()->select(table->model()->index(2, 3),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    table->selectionModel()->select(table->model()->index(0, 2),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Ticking and selecting are independent: Bob is ticked but not selected, so he appears in
    // getChecked alone.
    tick(list, BobId);
    QCOMPARE(list.getSelected(), (QStringList{AliceId, DaveId}));
    QCOMPARE(list.getChecked(), QStringList{BobId});
}

void TestKeyList::sortsByLanguageCollation()
{
    TestAppDir dir;
    // The names mix upper case, lower case and an accented letter written as UTF-8 bytes. The
    // escape ends at the m of "mile" because m is not a hexadecimal digit; a letter from a to f
    // there would be read as part of it.
    for (const char *uid : {"Zed Zulu <zed@collate.test>", "bob builder <bob@collate.test>",
                            "\xc3\x89mile Zola <emile@collate.test>", "Anna Alpha <anna@collate.test>"}) {
        // Starts at -1 so that a run that never reports an exit code does not pass as a success.
        int code = -1;
        dir.gpg({QStringLiteral("--passphrase"), QString(), QStringLiteral("--quick-gen-key"), QString::fromUtf8(uid),
                 QStringLiteral("ed25519"), QStringLiteral("sign"), QStringLiteral("never")},
                QByteArray(), &code);
        QCOMPARE(code, 0);
    }
    // Copies the current default locale. It is restored before the comparison because a failing
    // QCOMPARE leaves the function at once, which would leave the changed locale to later tests.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    GpgME::GpgContext ctx;
    KeyList list(&ctx);
    QLocale::setDefault(before);
    // By code point "Zed" would come before "bob" and "Émile" last.
    QCOMPARE(columnTexts(list, 2), (QStringList{QStringLiteral("Anna Alpha"), QStringLiteral("bob builder"),
                                                QStringLiteral("Émile Zola"), QStringLiteral("Zed Zulu")}));
}

void TestKeyList::headerSortSurvivesRefresh()
{
    TestAppDir dir;
    // Names and e-mail addresses sort differently: Alice RSA/alice.rsa, Jürgen/juergen, Bob Ed/bob.
    for (const char *fixture : {"alice_rsa2048_pub.asc", "juergen_utf8_pub.asc", "carol_ed25519_pub.asc"})
        QVERIFY(dir.importFixture(QLatin1String(fixture)));
    GpgME::GpgContext ctx;
    KeyList list(&ctx);
    // The list needs a size and must be shown so that the header sections have real positions to
    // click on.
    list.resize(600, 300);
    list.show();
    QTableView *table = tableOf(list);
    QHeaderView *header = table->horizontalHeader();
    auto clickHeader = [header](int column) {
        // Aims at the middle of the section in the header viewport's coordinates, away from the
        // edges, where a press would start resizing the column.
        const QPoint pos(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                         header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, pos);
    };
    // The first click moves the sort from name to e-mail, ascending; the second click on the same
    // header reverses it.
    clickHeader(3);
    QCOMPARE(header->sortIndicatorSection(), 3);
    const QStringList byEmail{QStringLiteral("alice.rsa@example.org"), QStringLiteral("carol@example.org"),
                              QStringLiteral("juergen@example.org")};
    QCOMPARE(columnTexts(list, 3), byEmail);
    clickHeader(3);
    QStringList descending = byEmail;
    std::reverse(descending.begin(), descending.end());
    QCOMPARE(columnTexts(list, 3), descending);

    tick(list, CarolId);
    auto results = answerImportResults(1);
    list.importKeys(TestSupport::readFixture(QStringLiteral("bob_ed25519_pub.asc")));
    // Descending order was juergen, carol, alice. Bob belongs between carol and alice, so he goes
    // in at position 2: juergen, carol, bob, alice. A refresh that fell back to sorting by name
    // ascending would not give this order.
    descending.insert(2, QStringLiteral("bob@example.org"));
    QCOMPARE(columnTexts(list, 3), descending);
    QCOMPARE(list.getChecked(), QStringList{CarolId});
    QCOMPARE(cell(list, rowOf(list, CarolId), 0, Qt::CheckStateRole).toInt(), int(Qt::Checked));
}

void TestKeyList::popupMenuShowsActions()
{
    TestAppDir dir;
    GpgME::GpgContext ctx;
    KeyList list(&ctx);
    list.show();
    QAction first(QStringLiteral("Delete Selected Key(s)"));
    QAction second(QStringLiteral("Show Keydetails"));
    list.addMenuAction(&first);
    list.addMenuAction(&second);
    QSignalSpy triggered(&second, &QAction::triggered);

    auto shown = std::make_shared<QStringList>();
    // The menu runs its own loop; this runs inside it.
    QTimer::singleShot(0, &list, [shown, &second] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        // Without an open menu the list of texts stays empty and the comparison after the event
        // fails.
        if (!menu)
            return;
        for (QAction *action : menu->actions())
            *shown << action->text();
        // Triggers the action itself and then closes the menu, which ends its loop and lets the
        // test continue.
        second.trigger();
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), list.mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(&list, &event);
    QCOMPARE(*shown, (QStringList{QStringLiteral("Delete Selected Key(s)"), QStringLiteral("Show Keydetails")}));
    QCOMPARE(triggered.count(), 1);
}

// An invalid QVariant for confirmSetting means that the setting is not written at all, which must
// act like true. In the cancel row the box is ticked too, yet the setting must still be true
// afterwards.
void TestKeyList::dropConfirmation_data()
{
    QTest::addColumn<QVariant>("confirmSetting");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("tickAlways");
    QTest::addColumn<bool>("imported");
    QTest::addColumn<bool>("confirmAfter");
    QTest::newRow("unset asks, OK") << QVariant() << true << true << false << true << true;
    QTest::newRow("OK with always ticked stores false") << QVariant(true) << true << true << true << true << false;
    QTest::newRow("cancel imports nothing") << QVariant(true) << true << false << true << false << true;
    QTest::newRow("false imports at once") << QVariant(false) << false << true << false << true << false;
}

void TestKeyList::dropConfirmation()
{
    QFETCH(QVariant, confirmSetting);
    QFETCH(bool, asked);
    QFETCH(bool, ok);
    QFETCH(bool, tickAlways);
    QFETCH(bool, imported);
    QFETCH(bool, confirmAfter);
    TestAppDir dir;
    if (confirmSetting.isValid())
        Settings().setValue(SettingsKeys::GeneralConfirmImportKeys, confirmSetting);
    GpgME::GpgContext ctx;
    KeyList list(&ctx);

    // When no question is expected, no answer is prepared; the empty string merely gives the later
    // check something to read.
    auto question = asked ? answerConfirmation(ok, tickAlways) : std::make_shared<QString>();
    std::shared_ptr<QList<SeenResult>> results;
    // Without an import, results stays null, so it may be used only where imported is true.
    if (imported)
        results = answerImportResults(1);
    auto *data = new QMimeData;
    data->setText(QString::fromLatin1(TestSupport::readFixture(QStringLiteral("dave_nopass_pub.asc"))));
    drop(list, data);
    // The mime data can go now, since the drop has been handled completely.
    delete data;

    if (asked)
        QCOMPARE(*question, QStringLiteral("You've dropped something on the keylist.\n zorvane will now try to "
                                           "import key(s).\n"));
    else
        QVERIFY(question->isEmpty());
    QCOMPARE(rowOf(list, DaveId) >= 0, imported);
    if (imported) {
        QCOMPARE(results->size(), 1);
        QCOMPARE(results->at(0).fprs, QStringList{DaveFpr});
    }
    // The default of true stands in for a setting that was never written, as in the first row.
    QCOMPARE(Settings().value(SettingsKeys::GeneralConfirmImportKeys, true).toBool(), confirmAfter);
}

void TestKeyList::twoDroppedFilesTwoImports()
{
    TestAppDir dir;
    Settings().setValue(SettingsKeys::GeneralConfirmImportKeys, false);
    GpgME::GpgContext ctx;
    KeyList list(&ctx);
    const QString bobFile = TestSupport::fixturePath(QStringLiteral("bob_ed25519_pub.asc"));
    const QString daveFile = TestSupport::fixturePath(QStringLiteral("dave_nopass_pub.asc"));

    // Two results are expected because each dropped file is imported and reported on its own, not
    // merged into one import.
    auto results = answerImportResults(2);
    auto *data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(daveFile), QUrl::fromLocalFile(bobFile)});
    drop(list, data);
    delete data;
    QCOMPARE(results->size(), 2);
    // The results follow the order of the dropped files, Dave before Bob, while the table below is
    // sorted by name, Bob before Dave.
    QCOMPARE(results->at(0).fprs, QStringList{DaveFpr});
    QCOMPARE(results->at(1).fprs, QStringList{BobFpr});
    QCOMPARE(columnTexts(list, 2), (QStringList{QStringLiteral("Bob Ed"), QStringLiteral("Dave Nopass")}));
}

void TestKeyList::droppedTextWithoutKey()
{
    TestAppDir dir;
    Settings().setValue(SettingsKeys::GeneralConfirmImportKeys, false);
    GpgME::GpgContext ctx;
    KeyList list(&ctx);
    auto results = answerImportResults(1);
    auto *data = new QMimeData;
    data->setText(QStringLiteral("just some words, no key"));
    drop(list, data);
    delete data;
    QCOMPARE(results->size(), 1);
    // With nothing to import, the user gets a message box in place of the details dialog, and the
    // keyring stays empty.
    QCOMPARE(results->at(0).kind, QStringLiteral("box"));
    QCOMPARE(results->at(0).text, QStringLiteral("No keys found to import"));
    QCOMPARE(tableOf(list)->model()->rowCount(), 0);
}

// The kind selects how droppedUnreadableFile prepares the path, and reason is the exact second
// line of the error message.
void TestKeyList::droppedUnreadableFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "missing" << "No such file or directory";
    QTest::newRow("folder") << "folder" << "file to open is a directory";
    QTest::newRow("no read permission") << "mode 000" << "Permission denied";
    QTest::newRow("name with markup") << "markup" << "No such file or directory";
    // Opens, but reading fails.
    QTest::newRow("read error") << "read error" << "Input/output error";
    // Reading these would block or never end.
    QTest::newRow("named pipe") << "fifo" << "It is not a regular file.";
    QTest::newRow("device") << "device" << "It is not a regular file.";
}

void TestKeyList::droppedUnreadableFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    TestAppDir dir;
    Settings().setValue(SettingsKeys::GeneralConfirmImportKeys, false);
    GpgME::GpgContext ctx;
    KeyList list(&ctx);
    // This file is never created, so the path serves the "missing" row as it stands; the other
    // kinds replace it or put something there.
    QString path = dir.file(QStringLiteral("gone.asc"));
    if (kind == QLatin1String("folder")) {
        path = dir.file(QStringLiteral("keys.asc"));
        QVERIFY(QDir().mkpath(path));
    } else if (kind == QLatin1String("mode 000")) {
        // A valid key is copied first and then loses its permissions, so that only the missing
        // right can make the import fail.
        QFile::copy(TestSupport::fixturePath(QStringLiteral("bob_ed25519_pub.asc")), path);
        QVERIFY(QFile::setPermissions(path, {}));
    } else if (kind == QLatin1String("markup")) {
        // Also a missing file, but its name contains tags, which the message must show literally
        // and not render as bold text.
        path = dir.file(QStringLiteral("<b>bold</b>.asc"));
    } else if (kind == QLatin1String("read error")) {
        // On Linux this file can be opened, but reading it from offset 0 fails, since no memory is
        // mapped there.
        path = QStringLiteral("/proc/self/mem");
    } else if (kind == QLatin1String("fifo")) {
        path = dir.file(QStringLiteral("keys.pipe"));
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("device")) {
        path = QStringLiteral("/dev/zero");
    }
    const QUrl unreadable = QUrl::fromLocalFile(path);
    const QUrl present = QUrl::fromLocalFile(TestSupport::fixturePath(QStringLiteral("bob_ed25519_pub.asc")));
    // Has to be registered before the drop. QtTest then swallows this debug line, and fails the
    // test if it never appears.
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Couldn't Open File: ") + unreadable.toString()));
    auto *data = new QMimeData;
    // Root reads any file, so the unreadable one is dropped alone with an ordinary user's rights;
    // the other rows drop a good file after it, which is still imported.
    const bool alone = kind == QLatin1String("mode 000");
    data->setUrls(alone ? QList<QUrl>{unreadable} : QList<QUrl>{unreadable, present});
    auto results = answerImportResults(alone ? 1 : 2);
    // The ordinary user cannot read the settings either, so the drop asks first.
    if (alone)
        answerConfirmation(true, false);
    {
        // The optional is filled only for the "mode 000" row and is destroyed at the end of this
        // block, so the reduced rights cover the drop alone and not the checks after it.
        std::optional<TestSupport::WithoutRootRights> ordinaryUser;
        if (alone)
            ordinaryUser.emplace();
        drop(list, data);
    }
    delete data;

    // The user learns which file and why, and nothing is imported from it.
    QCOMPARE(results->size(), alone ? 1 : 2);
    // The bad file comes first in the drop, so its error is result 0, and the good file's dialog,
    // if there is one, is result 1.
    const SeenResult &box = results->at(0);
    QCOMPARE(box.kind, QStringLiteral("box"));
    QCOMPARE(box.title, QStringLiteral("Import error"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    // Both values are passed in one arg call, so a percent sign in the path is not taken for a
    // placeholder.
    QCOMPARE(box.text, QStringLiteral("Couldn't read %1:\n%2").arg(path, reason));
    QCOMPARE(box.format, Qt::PlainText);
    if (alone) {
        QCOMPARE(tableOf(list)->model()->rowCount(), 0);
    } else {
        // An unreadable file must not stop the rest of the drop: Bob's key after it is imported
        // and shown as usual.
        QCOMPARE(results->at(1).kind, QStringLiteral("dialog"));
        QCOMPARE(results->at(1).fprs, QStringList{BobFpr});
    }
}

// Supplies main with an application object and runs the slots. The moc file is included after it
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestKeyList)
#include "tst_keylist.moc"
