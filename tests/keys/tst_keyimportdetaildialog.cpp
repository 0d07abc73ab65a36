/*
 * Checks what the dialog shown after a key import tells the user: the counters, a line for each
 * reason why keys were left out, and a table of the keys. The dialog runs modally inside its
 * constructor, so a test calls answerResult() first, then constructs the dialog, and reads the
 * filled Shown afterwards. Some tests feed in counters made by hand to reach chosen combinations,
 * others import fixtures through GnuPG and pass on what it reports. The expected texts are
 * compared whole and in order.
 */
#include "testsupport.h"

#include "gpg/gpgcontext.h"
#include "ui/keys/keyimportdetaildialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include <memory>

namespace {

// What the dialog showed before the test pressed OK.
struct Shown {
    // The defaults are the values that fail a check: when no window was seen, dialog and box stay
    // false, and the tests that ask for one of them stop there.
    bool dialog = false;
    bool box = false;
    QString title;
    QString boxText;
    QMessageBox::Icon boxIcon = QMessageBox::NoIcon;
    QString groupTitle;
    QStringList infoRows;   // "caption value" per grid row, top to bottom; a line's text
    bool plainLines = true; // every line across the box is plain text
    // Starts as true, like plainLines, because the hook only ever turns it off: one filled cell in
    // row 0 is enough.
    bool rowZeroEmpty = true;
    QStringList headers;
    QList<QStringList> keys;
    QSize size;
    bool modal = false;
    // The tests want both of these to be false, so they start as true and a table that was never
    // read can't pass.
    bool selectable = true;
    bool editable = true;
    int buttons = 0;
};

// Registers the hook for the next modal window and returns at once, while the snapshot is still
// empty. The hook and the caller share ownership, so the snapshot stays valid whichever of them
// goes first.
std::shared_ptr<Shown> answerResult()
{
    auto shown = std::make_shared<Shown>();
    TestSupport::onNextModal([shown](QWidget *w) {
        // The plain message box takes the place of the dialog when there was nothing to import.
        // Its texts are read before the click, which closes it.
        if (auto *box = qobject_cast<QMessageBox *>(w)) {
            shown->box = true;
            shown->title = box->windowTitle();
            shown->boxText = box->text();
            shown->boxIcon = box->icon();
            box->button(QMessageBox::Ok)->click();
            return true;
        }
        auto *dialog = qobject_cast<KeyImportDetailDialog *>(w);
        // Another window is neither read nor closed.
        if (!dialog)
            return false;
        shown->dialog = true;
        shown->title = dialog->windowTitle();
        shown->size = dialog->size();
        shown->modal = dialog->isModal();
        auto *group = dialog->findChild<QGroupBox *>();
        shown->groupTitle = group->title();
        auto *grid = qobject_cast<QGridLayout *>(group->layout());
        // itemAtPosition() gives null for an empty cell. Row 0 has to stay empty in both columns,
        // which is why the loop over the rows starts at 1.
        for (int column = 0; column < 2; ++column)
            shown->rowZeroEmpty = shown->rowZeroEmpty && !grid->itemAtPosition(0, column);
        for (int row = 1; row < grid->rowCount(); ++row) {
            QLayoutItem *caption = grid->itemAtPosition(row, 0);
            QLayoutItem *value = grid->itemAtPosition(row, 1);
            // A half-filled or missing row becomes a visible "<gap>" entry, so the comparison
            // fails with a readable list instead of a null pointer being used.
            if (!caption || !value) {
                shown->infoRows << QStringLiteral("<gap>");
                continue;
            }
            // An item that spans both columns is returned for either of them, so equal pointers
            // mean a single label across the box and not a caption with its value.
            if (caption == value) { // a line across the box
                auto *line = qobject_cast<QLabel *>(caption->widget());
                shown->infoRows << line->text();
                // Unless its format is set, a QLabel decides from the text whether to render it as
                // rich text. A single line not marked as plain is enough to turn the flag off for
                // good.
                shown->plainLines = shown->plainLines && line->textFormat() == Qt::PlainText;
                continue;
            }
            shown->infoRows << qobject_cast<QLabel *>(caption->widget())->text() + QLatin1Char(' ')
                                   + qobject_cast<QLabel *>(value->widget())->text();
        }
        auto *table = dialog->findChild<QTableWidget *>();
        for (int column = 0; column < table->columnCount(); ++column)
            shown->headers << table->horizontalHeaderItem(column)->text();
        for (int row = 0; row < table->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < table->columnCount(); ++column)
                cells << table->item(row, column)->text();
            shown->keys << cells;
        }
        // Both settings are stored as "can the user do this", so the tests expect false.
        shown->selectable = table->selectionMode() != QAbstractItemView::NoSelection;
        shown->editable = table->editTriggers() != QAbstractItemView::NoEditTriggers;
        auto *buttons = dialog->findChild<QDialogButtonBox *>();
        shown->buttons = int(buttons->buttons().size());
        // The click ends the modal loop and lets the constructor return, so it comes after
        // everything has been read.
        buttons->button(QDialogButtonBox::Ok)->click();
        return true;
    });
    return shown;
}

// Arguments are in the order of the rows in the dialog: counters(2, 0, 1, 0, 0, 1, 0) stands for
// "Considered: 2", "Imported: 1" and "Private imported: 1". Key entries and the counters for
// skipped keys are left to the caller.
GpgImportInformation counters(int considered, int unchanged, int imported, int notImported, int secretRead,
                              int secretImported, int secretUnchanged)
{
    GpgImportInformation info;
    info.considered = considered;
    info.unchanged = unchanged;
    info.imported = imported;
    info.not_imported = notImported;
    info.secret_read = secretRead;
    info.secret_imported = secretImported;
    info.secret_unchanged = secretUnchanged;
    // Counters the dialog does not show.
    info.new_signatures = 7;
    // Not zero on purpose: if the dialog did show one of these two, an extra row would appear and
    // the comparison of the rows would fail.
    info.new_revocations = 7;
    return info;
}

} // namespace

class TestKeyImportDetailDialog : public QObject
{
    Q_OBJECT
private slots:
    void statusString_data();
    void statusString();
    void generalInfo_data();
    void generalInfo();
    void nothingConsideredShowsOnlyBox();
    void keysTableFromRealImport();
    void notImportedFromRealImport_data();
    void notImportedFromRealImport();
    void notImportedReasons_data();
    void notImportedReasons();
};

namespace {
// The count is part of the text, so this fits exactly one such key. The row with two keys spells
// out its own line.
const QString NoUserId =
    QStringLiteral("not imported: 1 key(s) without a valid user id (missing, too large or not self-signed)");
const QString OldKey = QStringLiteral("not imported: 1 old PGP 2 key(s) (version 3), which GnuPG no longer accepts");
// Name, e-mail, status and fingerprint in the order of the table columns, joined as
// notImportedFromRealImport() joins the cells.
const QString BobRow = QStringLiteral("Bob Ed|bob@example.org|public, new key|2C8BBD2A1B9CB472901F4E4D1F9ABC134A719B0A");
} // namespace

// The status is a sum of bits: 1 new key, 2 user id, 4 signature, 8 subkey, 16 secret key. "new
// key" appears only when none of 2, 4 and 8 is set, so 3 = 1 + 2 reads "new uid" and 9 = 8 + 1
// reads "new subkey". The parts keep a fixed order, subkey, signature, uid: 14 = 8 + 4 + 2 names
// all three.
void TestKeyImportDetailDialog::statusString_data()
{
    QTest::addColumn<int>("bits");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "public, unchanged";
    QTest::newRow("1") << 1 << "public, new key";
    QTest::newRow("2") << 2 << "public, new uid";
    QTest::newRow("3") << 3 << "public, new uid";
    QTest::newRow("4") << 4 << "public, new signature";
    QTest::newRow("8") << 8 << "public, new subkey";
    QTest::newRow("9") << 9 << "public, new subkey";
    QTest::newRow("14") << 14 << "public, new subkey, new signature, new uid";
    QTest::newRow("15") << 15 << "public, new subkey, new signature, new uid";
    QTest::newRow("16") << 16 << "private, unchanged";
    QTest::newRow("17") << 17 << "private, new key";
    QTest::newRow("18") << 18 << "private, new uid";
    QTest::newRow("31") << 31 << "private, new subkey, new signature, new uid";
}

// getStatusString() is static, so no dialog, context or keyring is needed here.
void TestKeyImportDetailDialog::statusString()
{
    QFETCH(int, bits);
    QFETCH(QString, text);
    QCOMPARE(KeyImportDetailDialog::getStatusString(bits), text);
}

// A counter of zero gets no row. In "every counter" three keys weren't imported and no key entry
// gives a reason, so a line for those 3 follows the counters; "only considered" shows that one
// considered key alone doesn't bring such a line.
void TestKeyImportDetailDialog::generalInfo_data()
{
    QTest::addColumn<GpgImportInformation>("info");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("all unchanged") << counters(3, 3, 0, 0, 0, 0, 0)
                                   << QStringList{"Considered: 3", "Public unchanged: 3"};
    QTest::newRow("key pair imported") << counters(2, 0, 1, 0, 0, 1, 0)
                                       << QStringList{"Considered: 2", "Imported: 1", "Private imported: 1"};
    QTest::newRow("every counter") << counters(9, 1, 2, 3, 4, 5, 6)
                                   << QStringList{"Considered: 9",       "Public unchanged: 1", "Imported: 2",
                                                  "Not imported: 3",     "Private read: 4",     "Private imported: 5",
                                                  "Private unchanged: 6",
                                                  "not imported: 3 key(s); GnuPG gave no reason"};
    QTest::newRow("only considered") << counters(1, 0, 0, 0, 0, 0, 0) << QStringList{"Considered: 1"};
    // Both secret keys that were read are counted as unchanged, 2 - 2 = 0, so there is nothing to
    // explain.
    QTest::newRow("secret rows without public ones")
        << counters(4, 0, 0, 0, 2, 0, 2) << QStringList{"Considered: 4", "Private read: 2", "Private unchanged: 2"};
}

void TestKeyImportDetailDialog::generalInfo()
{
    QFETCH(GpgImportInformation, info);
    QFETCH(QStringList, rows);
    TestAppDir dir;
    GpgME::GpgContext ctx;
    QWidget parent;
    // Has to come before the next line, which returns only after the hook has pressed OK.
    auto shown = answerResult();
    KeyImportDetailDialog dialog(&ctx, info, &parent);
    QVERIFY(shown->dialog);
    QVERIFY(!shown->box);
    QCOMPARE(shown->title, QStringLiteral("Key import details"));
    QCOMPARE(shown->groupTitle, QStringLiteral("Genral key import info"));
    QVERIFY(shown->rowZeroEmpty);
    QCOMPARE(shown->infoRows, rows);
    // 600 by 300 unless seven counter rows need a few more pixels.
    QCOMPARE(shown->size.width(), 600);
    QVERIFY(shown->size.height() >= 300 && shown->size.height() < 330);
    QVERIFY(shown->modal);
    QCOMPARE(shown->headers, (QStringList{"Name", "Email", "Status", "Fingerprint"}));
    // counters() adds no key entries, so the table has its headers but no rows.
    QVERIFY(shown->keys.isEmpty());
    QVERIFY(!shown->selectable);
    QVERIFY(!shown->editable);
    QCOMPARE(shown->buttons, 1);
    QVERIFY(!dialog.isVisible());
}

// "Considered" alone decides: with 0 there, the other counters and even a key entry must not bring
// up the dialog.
void TestKeyImportDetailDialog::nothingConsideredShowsOnlyBox()
{
    TestAppDir dir;
    GpgME::GpgContext ctx;
    GpgImportInformation info = counters(0, 2, 1, 1, 1, 1, 1);
    info.importedKeys << GpgImportedKey{QStringLiteral("ABCD"), 1};
    auto shown = answerResult();
    KeyImportDetailDialog dialog(&ctx, info);
    QVERIFY(shown->box);
    QVERIFY(!shown->dialog);
    QCOMPARE(shown->title, QStringLiteral("Key import details"));
    QCOMPARE(shown->boxText, QStringLiteral("No keys found to import"));
    QCOMPARE(shown->boxIcon, QMessageBox::Information);
    QVERIFY(!dialog.isVisible());
}

void TestKeyImportDetailDialog::keysTableFromRealImport()
{
    TestAppDir dir;
    // Bob is in the keyring beforehand, so the import below finds him unchanged while Alice is
    // new.
    QVERIFY(dir.importFixture(QStringLiteral("bob_ed25519_pub.asc")));
    GpgME::GpgContext ctx;
    // The armored blocks are simply put one after the other, as in a file with several keys; GnuPG
    // reads them in one import.
    QByteArray material = TestSupport::readFixture(QStringLiteral("alice_rsa2048_sec.asc"));
    material += TestSupport::readFixture(QStringLiteral("bob_ed25519_pub.asc"));
    GpgImportInformation info = ctx.importKey(material);
    QCOMPARE(info.considered, 2);
    // A key the keyring no longer holds keeps its row with empty name and e-mail.
    info.importedKeys << GpgImportedKey{QStringLiteral("0000111122223333444455556666777788889999"), 2};

    auto shown = answerResult();
    KeyImportDetailDialog dialog(&ctx, info);
    QVERIFY(shown->dialog);
    QCOMPARE(shown->infoRows.first(), QStringLiteral("Considered: 2"));
    QVERIFY(shown->infoRows.contains(QStringLiteral("Public unchanged: 1")));
    QVERIFY(shown->infoRows.contains(QStringLiteral("Imported: 1")));

    const QString aliceFpr = QStringLiteral("ADF1D40F80324200018D905936D545BC711DCED0");
    const QString bobFpr = QStringLiteral("2C8BBD2A1B9CB472901F4E4D1F9ABC134A719B0A");
    // One row per entry and in the same order, so the loop can compare by index. The number of
    // entries isn't fixed here, because GnuPG may report a key more than once, for its public and
    // its secret part.
    QCOMPARE(shown->keys.size(), info.importedKeys.size());
    for (int row = 0; row < int(info.importedKeys.size()); ++row) {
        const GpgImportedKey &imported = info.importedKeys.at(row);
        const QStringList &cells = shown->keys.at(row);
        QCOMPARE(cells.at(2), KeyImportDetailDialog::getStatusString(imported.importStatus));
        QCOMPARE(cells.at(3), imported.fpr);
        if (imported.fpr == aliceFpr) {
            QCOMPARE(cells.at(0), QStringLiteral("Alice RSA"));
            QCOMPARE(cells.at(1), QStringLiteral("alice.rsa@example.org"));
        } else if (imported.fpr == bobFpr) {
            QCOMPARE(cells.at(0), QStringLiteral("Bob Ed"));
            QCOMPARE(cells.at(2), QStringLiteral("public, unchanged"));
        } else {
            // This is the entry added by hand. Its status 2 still gives "public, new uid", as the
            // text comes from the entry and not from the keyring.
            QCOMPARE(cells.at(0), QString());
            QCOMPARE(cells.at(1), QString());
            QCOMPARE(cells.at(2), QStringLiteral("public, new uid"));
        }
    }
    // Whether Alice's new key is reported under its public or its secret part is left open, so
    // either text will do.
    QStringList statuses;
    for (const QStringList &cells : shown->keys)
        statuses << cells.at(2);
    QVERIFY2(statuses.contains(QStringLiteral("public, new key")) || statuses.contains(QStringLiteral("private, new key")),
             qPrintable(statuses.join(QLatin1Char('/'))));
}

// What the user reads after importing keys GnuPG refuses: counters, one line per reason.
void TestKeyImportDetailDialog::notImportedFromRealImport_data()
{
    QTest::addColumn<QStringList>("input");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("keys"); // cells joined by "|"

    // This and the next two rows differ in what is wrong with the user id but lead to the same
    // line, since the message covers all three cases.
    QTest::newRow("no user id") << QStringList{"import_no_user_id_pub.asc"} << QStringList{"Considered: 1", NoUserId}
                                << QStringList();
    QTest::newRow("user id packet too large") << QStringList{"import_oversized_user_id_pub.asc"}
                                              << QStringList{"Considered: 1", NoUserId} << QStringList();
    QTest::newRow("user id not signed by the key") << QStringList{"import_foreign_user_id_pub.asc"}
                                                   << QStringList{"Considered: 1", NoUserId} << QStringList();
    QTest::newRow("PGP 2 key") << QStringList{"import_v3_pub.asc"} << QStringList{"Considered: 1", OldKey}
                               << QStringList();
    // One secret key was read and none was imported or unchanged, so 1 - 0 - 0 = 1 is left without
    // a reason.
    QTest::newRow("secret key with unknown cipher")
        << QStringList{"import_unknown_cipher_sec.asc"}
        << QStringList{"Considered: 1", "Private read: 1", "not imported: 1 secret key(s); GnuPG gave no reason"}
        << QStringList();
    // Three keys, three outcomes: one imported and listed in the table, and one line each for the
    // other two. Refused keys without an entry of their own show up only as lines above the table.
    QTest::newRow("some imported, some not")
        << QStringList{"bob_ed25519_pub.asc", "import_no_user_id_pub.asc", "import_v3_pub.asc"}
        << QStringList{"Considered: 3", "Imported: 1", NoUserId, OldKey} << QStringList{BobRow};
}

void TestKeyImportDetailDialog::notImportedFromRealImport()
{
    QFETCH(QStringList, input);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, keys);
    TestAppDir dir;
    GpgME::GpgContext ctx;
    QByteArray material;
    for (const QString &name : input)
        material += TestSupport::readFixture(name);
    // The keyring is new for each row, so no key can count as unchanged because of an earlier one.
    const GpgImportInformation info = ctx.importKey(material);

    auto shown = answerResult();
    KeyImportDetailDialog dialog(&ctx, info);
    QVERIFY(shown->dialog);
    QCOMPARE(shown->infoRows, rows);
    QVERIFY(shown->plainLines);
    QStringList seenKeys;
    for (const QStringList &cells : shown->keys)
        seenKeys << cells.join(QLatin1Char('|'));
    QCOMPARE(seenKeys, keys);
}

// Reasons the engine gives per key, and counters this GnuPG does not fill but others may.
void TestKeyImportDetailDialog::notImportedReasons_data()
{
    QTest::addColumn<GpgImportInformation>("info");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("statuses");

    // No key in the empty keyring has this fingerprint; the tests read the status column, which
    // doesn't need one.
    const QString fpr = QStringLiteral("0000111122223333444455556666777788889999");
    // The third value of an entry is its error, and 0 means there was none. One key wasn't
    // imported and one entry says why, so no "gave no reason" line follows. gpgme_err_make() adds
    // an error source, which must not change the text.
    GpgImportInformation perKey = counters(2, 1, 0, 1, 0, 0, 0);
    perKey.importedKeys << GpgImportedKey{QStringLiteral("2C8BBD2A1B9CB472901F4E4D1F9ABC134A719B0A"), 0, 0}
                        << GpgImportedKey{fpr, 0, gpgme_err_make(GPG_ERR_SOURCE_GPGME, GPG_ERR_TOO_LARGE)};
    QTest::newRow("reason of one key") << perKey << QStringList{"Considered: 2", "Public unchanged: 1", "Not imported: 1"}
                                       << QStringList{"public, unchanged", "not imported: Provided object is too large"};

    // An error takes the place of the status text: the second entry has bit 16 set, and yet
    // "private" doesn't appear.
    GpgImportInformation twoReasons = counters(2, 0, 0, 2, 0, 0, 0);
    twoReasons.importedKeys << GpgImportedKey{fpr, 0, GPG_ERR_BAD_CERT} << GpgImportedKey{fpr, 16, GPG_ERR_GENERAL};
    QTest::newRow("two keys, two reasons") << twoReasons << QStringList{"Considered: 2", "Not imported: 2"}
                                           << QStringList{"not imported: Bad certificate", "not imported: General error"};

    QTest::newRow("counted without a reason")
        << counters(3, 1, 0, 2, 0, 0, 0)
        << QStringList{"Considered: 3", "Public unchanged: 1", "Not imported: 2",
                       "not imported: 2 key(s); GnuPG gave no reason"}
        << QStringList();

    // Two keys weren't imported and one entry has an error, which leaves 2 - 1 = 1 for the line
    // without a reason.
    GpgImportInformation partly = counters(3, 0, 0, 2, 0, 0, 0);
    partly.importedKeys << GpgImportedKey{fpr, 0, GPG_ERR_BAD_CERT};
    QTest::newRow("one of two with a reason")
        << partly << QStringList{"Considered: 3", "Not imported: 2", "not imported: 1 key(s); GnuPG gave no reason"}
        << QStringList{"not imported: Bad certificate"};

    // The numbers add up: 1 imported, 2 without a user id, 1 old key and 2 skipped new ones make
    // the 6 considered. The reasons have counters of their own here, so "Not imported" stays at 0
    // and gets no row.
    GpgImportInformation skipped = counters(6, 0, 1, 0, 0, 0, 0);
    skipped.skipped_new_keys = 2;
    skipped.skipped_v3_keys = 1;
    skipped.no_user_id = 2;
    QTest::newRow("every counted reason")
        << skipped
        << QStringList{"Considered: 6", "Imported: 1",
                       "not imported: 2 key(s) without a valid user id (missing, too large or not self-signed)",
                       OldKey, "not imported: 2 new key(s), skipped because only keys already present were to be updated"}
        << QStringList();

    // Secret keys imported or already present leave nothing to explain.
    QTest::newRow("secret keys all accounted for") << counters(2, 1, 1, 0, 2, 1, 1)
                                                   << QStringList{"Considered: 2",     "Public unchanged: 1",
                                                                  "Imported: 1",       "Private read: 2",
                                                                  "Private imported: 1", "Private unchanged: 1"}
                                                   << QStringList();
}

// Reads only the status column, so a row can check a key's reason apart from the lines above the
// table.
void TestKeyImportDetailDialog::notImportedReasons()
{
    QFETCH(GpgImportInformation, info);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, statuses);
    TestAppDir dir;
    GpgME::GpgContext ctx;
    auto shown = answerResult();
    KeyImportDetailDialog dialog(&ctx, info);
    QVERIFY(shown->dialog);
    QCOMPARE(shown->infoRows, rows);
    QStringList seen;
    for (const QStringList &cells : shown->keys)
        seen << cells.at(2);
    QCOMPARE(seen, statuses);
}

// Supplies main() with the application object the widgets need; the moc output follows because the
// test class is defined in this .cpp file.
QTEST_MAIN(TestKeyImportDetailDialog)
#include "tst_keyimportdetaildialog.moc"
