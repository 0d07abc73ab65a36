#include "testsupport.h"

#include "gpg/gpgcontext.h"
#include "ui/keys/keydetailsdialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QScreen>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <functional>
#include <memory>

namespace {

// What a shown details dialog says: caption -> value for each grid box, the further user
// ids, whether the private key box is there, and the warning line.
struct Shown {
    QMap<QString, QString> values;
    QStringList groupTitles;
    QStringList additionalUids;
    QString warning;
    QString fingerprint;
};

Shown readDialog(QWidget *dialog)
{
    Shown shown;
    for (QGroupBox *box : dialog->findChildren<QGroupBox *>()) {
        shown.groupTitles << box->title();
        if (auto *grid = qobject_cast<QGridLayout *>(box->layout())) {
            for (int row = 0; row < grid->rowCount(); ++row) {
                QLayoutItem *caption = grid->itemAtPosition(row, 0);
                QLayoutItem *value = grid->itemAtPosition(row, 1);
                if (!caption || !value)
                    continue;
                shown.values.insert(qobject_cast<QLabel *>(caption->widget())->text(),
                                    qobject_cast<QLabel *>(value->widget())->text());
            }
        } else if (box->title() == QStringLiteral("Additional Uids")) {
            for (QLabel *label : box->findChildren<QLabel *>())
                shown.additionalUids << label->text();
        }
    }
    if (auto *warning = dialog->findChild<QLabel *>(QStringLiteral("warningLabel")))
        shown.warning = warning->text();
    shown.fingerprint = dialog->findChild<QLabel *>(QStringLiteral("fingerPrintLabel"))->text();
    return shown;
}

bool isDetailsDialog(QWidget *w)
{
    return qobject_cast<KeyDetailsDialog *>(w) != nullptr;
}

// Opens the dialog for KEY; INSIDE runs while it is shown, then it is closed.
void withDialog(GpgME::GpgContext *ctx, gpgme_key_t key, const std::function<void(QWidget *)> &inside)
{
    bool ran = false;
    TestSupport::onNextModal([&](QWidget *w) {
        if (!isDetailsDialog(w))
            return false;
        ran = true;
        inside(w);
        qobject_cast<QDialog *>(w)->reject();
        return true;
    });
    KeyDetailsDialog dialog(ctx, key);
    QVERIFY(ran);
}

struct ExportRun {
    int passwordQuestions = 0;
    bool fileDialogSeen = false;
    QString proposedName;
    TestSupport::SeenBox errorBox;
    // A full disk from the moment the target is chosen until the error box shows.
    qint64 sizeLimitOnSave = 0;
    std::shared_ptr<TestSupport::FileSizeLimit> sizeLimit;
};

// Handlers armed for one run; once the run is over, leftovers give up without touching
// anything, so they cannot answer a later test's dialogs.
using Alive = std::shared_ptr<bool>;
const QString Cancel = QStringLiteral("<cancel>");
void arm(const Alive &alive, std::function<bool(QWidget *)> handler, int timeoutMs = 20000)
{
    TestSupport::onNextModal([alive, handler](QWidget *w) { return !*alive || handler(w); }, timeoutMs);
}

// Presses "Export Private Key" in a shown dialog, confirms, answers the password questions
// with PASSWORDS in turn (Cancel cancels), and saves to TARGET (empty: cancels the save
// dialog). Each question arms the handlers of what may follow it.
void runExport(QWidget *dialog, QStringList passwords, const QString &target, ExportRun *run, const Alive &alive)
{
    auto errorBox = [run](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (!box)
            return false;
        // The file dialog's question before it replaces a file.
        if (QAbstractButton *yes = box->button(QMessageBox::Yes)) {
            yes->click();
            return false;
        }
        run->sizeLimit.reset();
        run->errorBox.seen = true;
        run->errorBox.title = box->windowTitle();
        run->errorBox.text = box->text();
        run->errorBox.icon = box->icon();
        box->button(QMessageBox::Ok)->click();
        return true;
    };
    auto fileDialog = [run, target, alive, errorBox](QWidget *w) {
        auto *files = qobject_cast<QFileDialog *>(w);
        if (!files)
            return false;
        run->fileDialogSeen = true;
        run->proposedName = QFileInfo(files->selectedFiles().value(0)).fileName();
        if (target.isEmpty()) {
            arm(alive, errorBox);
            files->reject();
        } else {
            files->selectFile(target);
            if (run->sizeLimitOnSave)
                run->sizeLimit = std::make_shared<TestSupport::FileSizeLimit>(run->sizeLimitOnSave);
            // The question before a file is replaced, and a failure's box.
            arm(alive, errorBox);
            QMetaObject::invokeMethod(files, "accept", Qt::DirectConnection);
        }
        return true;
    };
    auto answers = std::make_shared<QStringList>(passwords);
    // Re-arms a copy of itself for the next question; holding itself through a shared pointer
    // would keep the handler alive for ever.
    struct PasswordAnswer {
        ExportRun *run;
        std::shared_ptr<QStringList> answers;
        std::function<bool(QWidget *)> fileDialog;
        std::function<bool(QWidget *)> errorBox;
        Alive alive;

        bool operator()(QWidget *w) const
        {
            auto *question = qobject_cast<QInputDialog *>(w);
            if (!question)
                return false;
            const QString answer = answers->isEmpty() ? Cancel : answers->takeFirst();
            ++run->passwordQuestions;
            if (answer == Cancel) {
                question->reject();
            } else {
                question->setTextValue(answer);
                // Next: another question (the password was wrong), the save dialog, or the error box.
                arm(alive, *this);
                arm(alive, [fileDialog = fileDialog, errorBox = errorBox](QWidget *next) {
                    return fileDialog(next) || errorBox(next);
                });
                question->accept();
            }
            return true;
        }
    };
    const PasswordAnswer passwordDialog{run, answers, fileDialog, errorBox, alive};
    arm(alive, [](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (!box || box->windowTitle() != QStringLiteral("Exporting private Key"))
            return false;
        box->button(QMessageBox::Ok)->click();
        return true;
    });
    arm(alive, passwordDialog);
    for (QPushButton *b : dialog->findChildren<QPushButton *>()) {
        if (b->text() == QStringLiteral("Export Private Key")) {
            b->click();
            return;
        }
    }
    QFAIL("no export button");
}

gpgme_key_t details(GpgME::GpgContext &ctx, const QString &id)
{
    gpgme_key_t key = ctx.getKeyDetails(id);
    if (!key)
        qFatal("key %s not found", qPrintable(id));
    return key;
}

} // namespace

class TestKeyDetailsDialog : public QObject
{
    Q_OBJECT
private slots:
    void shows_data();
    void shows();
    void keyWithoutUserId();
    void outsideTextIsPlain_data();
    void outsideTextIsPlain();
    void beautifyFingerprint_data();
    void beautifyFingerprint();
    void copiesFingerprint();
    void exportsSecretKey();
    void exportOnFullDiskKeepsOldBackup();
    void exportFailuresWriteNothing_data();
    void exportFailuresWriteNothing();
    void cancelledConfirmationExportsNothing();
};

void TestKeyDetailsDialog::shows_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("keyId");
    QTest::addColumn<QStringList>("captionsAndValues");
    QTest::addColumn<QStringList>("additionalUids");
    QTest::addColumn<bool>("privateBox");
    QTest::addColumn<QString>("warning");

    QTest::newRow("RSA with RSA subkey, primary expires")
        << "keymgmt_rita_public.asc" << "487C3E5CE8B768B1"
        << QStringList{"Name:", "Rita Rsa", "E-Mailaddress:", "rita@keymgmt.test", "Comment:", "",
                       "Key size:", "2048 / 2048", "Expires on: ", "15. Jun. 2035 / Never",
                       "Algorithm: ", "RSA / RSA", "Created on: ", "01. Mar. 2024 / 01. Mar. 2024",
                       "Key ID: ", "487C3E5CE8B768B1"}
        << QStringList() << false << "";
    QTest::newRow("ed25519 with cv25519, secret")
        << "keymgmt_edwin_secret.asc" << "EC42411446BADFF5"
        << QStringList{"Name:", "Edwin Edwards", "E-Mailaddress:", "edwin@keymgmt.test",
                       "Key size:", "255 / 255", "Expires on: ", "Never / Never",
                       "Algorithm: ", "EdDSA / ECDH", "Created on: ", "01. Mar. 2024 / 01. Mar. 2024",
                       "Key ID: ", "EC42411446BADFF5"}
        << QStringList() << true << "";
    QTest::newRow("several user ids, non-ASCII, no subkey")
        << "keymgmt_juergen_public.asc" << "672F13392F23DEAE"
        << QStringList{"Name:", QStringLiteral("Jürgen Müller"), "E-Mailaddress:", "juergen@keymgmt.test",
                       "Key size:", "255", "Expires on: ", "Never", "Algorithm: ", "EdDSA",
                       "Created on: ", "01. Mar. 2024", "Key ID: ", "672F13392F23DEAE"}
        << QStringList{QStringLiteral("Zoë Ærøskøbing <zoe@keymgmt.test>"),
                       QStringLiteral("Plain Second <second@keymgmt.test>")}
        << false << "";
    QTest::newRow("expired")
        << "keymgmt_expired_public.asc" << "75CAD2D3ED993477"
        << QStringList{"Name:", "Exa Expired", "Expires on: ", "02. Jan. 2020", "Created on: ", "01. Jan. 2020"}
        << QStringList() << false << "Warning: Key expired";
    QTest::newRow("revoked")
        << "keymgmt_revoked_public.asc" << "D5D5EBF5CC3870E3"
        << QStringList{"Name:", "Rev Revoked", "Expires on: ", "Never"}
        << QStringList() << false << "Warning: Key revoked";
    QTest::newRow("expired and revoked: revoked wins")
        << "keymgmt_expired_revoked_public.asc" << "E94FD3EAD89046BE"
        << QStringList{"Name:", "Both Gone", "Expires on: ", "02. Jan. 2020"}
        << QStringList() << false << "Warning: Key revoked";
}

void TestKeyDetailsDialog::shows()
{
    QFETCH(QString, fixture);
    QFETCH(QString, keyId);
    QFETCH(QStringList, captionsAndValues);
    QFETCH(QStringList, additionalUids);
    QFETCH(bool, privateBox);
    QFETCH(QString, warning);

    TestAppDir dir;
    QVERIFY(dir.importFixture(fixture));
    GpgME::GpgContext ctx;
    gpgme_key_t key = details(ctx, keyId);
    const QString fpr = QString::fromLatin1(key->subkeys->fpr);

    Shown shown;
    QString title;
    withDialog(&ctx, key, [&](QWidget *w) {
        shown = readDialog(w);
        title = w->windowTitle();
    });
    gpgme_key_unref(key);

    QCOMPARE(title, QStringLiteral("Keydetails"));
    for (int i = 0; i + 1 < captionsAndValues.size(); i += 2) {
        QVERIFY2(shown.values.contains(captionsAndValues.at(i)), qPrintable(captionsAndValues.at(i)));
        QCOMPARE(shown.values.value(captionsAndValues.at(i)), captionsAndValues.at(i + 1));
    }
    QCOMPARE(shown.additionalUids, additionalUids);
    QCOMPARE(shown.groupTitles.contains(QStringLiteral("Additional Uids")), !additionalUids.isEmpty());
    QCOMPARE(shown.groupTitles.contains(QStringLiteral("Private Key")), privateBox);
    QCOMPARE(shown.warning, warning);
    QCOMPARE(shown.fingerprint, GpgME::GpgContext::beautifyFingerprint(fpr));
    QCOMPARE(shown.fingerprint.size(), 49);
}

void TestKeyDetailsDialog::outsideTextIsPlain_data()
{
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("comment");
    QTest::newRow("markup and an escaped address")
        << QStringLiteral("Bob &lt;bob@bank.example&gt; (<img src=\"/usr/share/pixmaps/x.png\"><font size=7 color=red>"
                          "Verified by your bank</font>) <evil@example.org>")
        << QStringLiteral("Bob &lt;bob@bank.example&gt;")
        << QStringLiteral("<img src=\"/usr/share/pixmaps/x.png\"><font size=7 color=red>Verified by your bank</font>");
    QTest::newRow("2000 characters") << QString(2000, QLatin1Char('L')) << QString(2000, QLatin1Char('L')) << QString();
}

void TestKeyDetailsDialog::outsideTextIsPlain()
{
    QFETCH(QString, userId);
    QFETCH(QString, name);
    QFETCH(QString, comment);
    TestAppDir dir;
    int code = -1;
    dir.gpg({QStringLiteral("--passphrase"), QString(), QStringLiteral("--quick-gen-key"), userId,
             QStringLiteral("ed25519"), QStringLiteral("sign"), QStringLiteral("never")},
            QByteArray(), &code);
    QCOMPARE(code, 0);
    GpgME::GpgContext ctx;
    QCOMPARE(ctx.getKeys().size(), 1);
    gpgme_key_t key = details(ctx, ctx.getKeys().first().id);

    QList<QLabel *> values;
    QSize size;
    QString nameShown, nameTip, commentShown, commentTip;
    withDialog(&ctx, key, [&](QWidget *w) {
        size = w->size();
        auto *grid = qobject_cast<QGridLayout *>(w->findChildren<QGroupBox *>().first()->layout());
        auto *nameLabel = qobject_cast<QLabel *>(grid->itemAtPosition(0, 1)->widget());
        auto *commentLabel = qobject_cast<QLabel *>(grid->itemAtPosition(2, 1)->widget());
        QCOMPARE(nameLabel->textFormat(), Qt::PlainText);
        QCOMPARE(commentLabel->textFormat(), Qt::PlainText);
        nameShown = nameLabel->text();
        nameTip = nameLabel->toolTip();
        commentShown = commentLabel->text();
        commentTip = commentLabel->toolTip();
    });
    gpgme_key_unref(key);
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    QVERIFY2(size.width() <= screen.width() && size.height() <= screen.height(),
             qPrintable(QStringLiteral("%1x%2").arg(size.width()).arg(size.height())));
    if (name.size() > 200) {
        // Cut in the middle, whole in the tool tip.
        QVERIFY(nameShown.size() < name.size());
        QVERIFY(nameShown.startsWith(QStringLiteral("LLLL")) && nameShown.contains(QChar(0x2026)));
        QVERIFY(nameTip.contains(name));
    } else {
        QCOMPARE(nameShown, name);
        // Whole, or cut on a small screen with the whole text, escaped, in the tool tip.
        QVERIFY2(commentShown == comment || commentTip.contains(comment.toHtmlEscaped()), qPrintable(commentShown));
    }
}

void TestKeyDetailsDialog::keyWithoutUserId()
{
    // GnuPG keeps no key without a user id, so the record is made by hand.
    TestAppDir dir;
    GpgME::GpgContext ctx;
    _gpgme_subkey subkey;
    std::memset(&subkey, 0, sizeof subkey);
    char keyid[] = "0123456789ABCDEF";
    char fpr[] = "FFFFEEEEDDDDCCCCBBBBAAAA0123456789ABCDEF";
    subkey.keyid = keyid;
    subkey.fpr = fpr;
    subkey.pubkey_algo = GPGME_PK_EDDSA;
    subkey.length = 255;
    subkey.timestamp = 1709294400;
    _gpgme_key key;
    std::memset(&key, 0, sizeof key);
    key.subkeys = &subkey;
    key.expired = 1;

    Shown shown;
    withDialog(&ctx, &key, [&](QWidget *w) { shown = readDialog(w); });
    QCOMPARE(shown.values.value(QStringLiteral("Name:")), QString());
    QCOMPARE(shown.values.value(QStringLiteral("E-Mailaddress:")), QString());
    QCOMPARE(shown.values.value(QStringLiteral("Comment:")), QString());
    QCOMPARE(shown.values.value(QStringLiteral("Key ID: ")), QStringLiteral("0123456789ABCDEF"));
    QCOMPARE(shown.values.value(QStringLiteral("Key size:")), QStringLiteral("255"));
    QCOMPARE(shown.warning, QStringLiteral("Warning: Key expired"));
    QVERIFY(!shown.groupTitles.contains(QStringLiteral("Additional Uids")));
    QCOMPARE(KeyDetailsDialog::exportFileName(&key, QStringLiteral("_pub_sec.asc")),
             QStringLiteral("(0123456789ABCDEF)_pub_sec.asc"));
}

void TestKeyDetailsDialog::beautifyFingerprint_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("40") << "29A0C5C157E0101B6901BA5E487C3E5CE8B768B1"
                        << "29A0 C5C1 57E0 101B 6901 BA5E 487C 3E5C E8B7 68B1";
    QTest::newRow("16") << "487C3E5CE8B768B1" << "487C 3E5C E8B7 68B1";
    QTest::newRow("8") << "E8B768B1" << "E8B7 68B1";
    QTest::newRow("4") << "68B1" << "68B1";
    QTest::newRow("10") << "0123456789" << "0123456789";
    QTest::newRow("empty") << "" << "";
}

void TestKeyDetailsDialog::beautifyFingerprint()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(KeyDetailsDialog::beautifyFingerprint(in), out);
}

void TestKeyDetailsDialog::copiesFingerprint()
{
    TestAppDir dir;
    QVERIFY(dir.importFixture(QStringLiteral("keymgmt_rita_public.asc")));
    GpgME::GpgContext ctx;
    gpgme_key_t key = details(ctx, QStringLiteral("487C3E5CE8B768B1"));
    QApplication::clipboard()->clear();
    withDialog(&ctx, key, [](QWidget *w) {
        auto *copy = w->findChild<QPushButton *>(QStringLiteral("copyFingerprintButton"));
        QVERIFY(copy);
        QCOMPARE(copy->toolTip(), QStringLiteral("copy fingerprint to clipboard"));
        QCOMPARE(copy->iconSize(), QSize(12, 12));
        copy->click();
    });
    gpgme_key_unref(key);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("29A0C5C157E0101B6901BA5E487C3E5CE8B768B1"));
}

void TestKeyDetailsDialog::exportsSecretKey()
{
    TestAppDir dir;
    QVERIFY(dir.importFixture(QStringLiteral("keymgmt_edwin_secret.asc")));
    GpgME::GpgContext ctx;
    gpgme_key_t key = details(ctx, QStringLiteral("EC42411446BADFF5"));
    QTemporaryDir out;
    const QString target = out.filePath(QStringLiteral("edwin backup.asc"));

    ExportRun run;
    auto alive = std::make_shared<bool>(true);
    withDialog(&ctx, key, [&](QWidget *w) {
        runExport(w, {QStringLiteral("edwin-pass")}, target, &run, alive);
    });
    *alive = false;
    gpgme_key_unref(key);

    QCOMPARE(run.passwordQuestions, 1);
    QVERIFY(run.fileDialogSeen);
    QCOMPARE(run.proposedName, QStringLiteral("Edwin Edwards edwin@keymgmt.test(EC42411446BADFF5)_pub_sec.asc"));
    QVERIFY(!run.errorBox.seen);

    QFile file(target);
    QVERIFY(file.exists());
    QCOMPARE(file.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    const qsizetype secret = content.indexOf("-----BEGIN PGP PRIVATE KEY BLOCK-----");
    const qsizetype pub = content.indexOf("-----BEGIN PGP PUBLIC KEY BLOCK-----");
    QCOMPARE(secret, 0);
    QVERIFY(pub > secret);
    QVERIFY(!QDir(out.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".tmp")).size());

    // A fresh home takes the file as a working pair (the password still protects it).
    TestAppDir fresh;
    int code = -1;
    fresh.gpg({QStringLiteral("--import"), target}, QByteArray(), &code);
    QCOMPARE(code, 0);
    const QByteArray secrets = fresh.gpg({QStringLiteral("--with-colons"), QStringLiteral("--list-secret-keys")});
    QVERIFY(secrets.contains("sec:"));
    QVERIFY(secrets.contains("EC42411446BADFF5"));
    const QByteArray signature = fresh.gpg({QStringLiteral("--pinentry-mode"), QStringLiteral("loopback"),
                                            QStringLiteral("--passphrase"), QStringLiteral("edwin-pass"),
                                            QStringLiteral("--clearsign")},
                                           QByteArray("hello\n"), &code);
    QCOMPARE(code, 0);
    QVERIFY(signature.startsWith("-----BEGIN PGP SIGNED MESSAGE-----"));
}

void TestKeyDetailsDialog::exportOnFullDiskKeepsOldBackup()
{
    TestAppDir dir;
    QVERIFY(dir.importFixture(QStringLiteral("keymgmt_edwin_secret.asc")));
    GpgME::GpgContext ctx;
    gpgme_key_t key = details(ctx, QStringLiteral("EC42411446BADFF5"));
    QTemporaryDir out;
    const QString target = out.filePath(QStringLiteral("backup.asc"));
    const QByteArray old("-----BEGIN PGP PRIVATE KEY BLOCK-----\nthe older backup\n");
    {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(old);
    }

    ExportRun run;
    run.sizeLimitOnSave = 300;
    auto alive = std::make_shared<bool>(true);
    withDialog(&ctx, key, [&](QWidget *w) { runExport(w, {QStringLiteral("edwin-pass")}, target, &run, alive); });
    *alive = false;
    run.sizeLimit.reset();
    gpgme_key_unref(key);

    QVERIFY(run.fileDialogSeen);
    QVERIFY(run.errorBox.seen);
    QCOMPARE(run.errorBox.title, QStringLiteral("Export error"));
    QCOMPARE(run.errorBox.icon, QMessageBox::Critical);
    QVERIFY2(run.errorBox.text.startsWith(QStringLiteral("Couldn't write %1:\n").arg(target)), qPrintable(run.errorBox.text));
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), old);
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("backup.asc")});
}

void TestKeyDetailsDialog::exportFailuresWriteNothing_data()
{
    QTest::addColumn<QStringList>("passwords");
    QTest::addColumn<bool>("saveDialog");
    QTest::addColumn<int>("questions");
    QTest::addColumn<QString>("errorText");

    QTest::newRow("cancelled question: silent") << QStringList{Cancel} << false << 1 << QString();
    QTest::newRow("wrong password three times")
        << QStringList{"nope", "still wrong", "again wrong"} << false << 3 << "Bad passphrase";
    QTest::newRow("wrong, then cancelled: silent")
        << QStringList{"nope", Cancel} << false << 2 << QString();
    QTest::newRow("cancelled save dialog")
        << QStringList{"edwin-pass"} << true << 1 << "Couldn't open  for writing";
}

void TestKeyDetailsDialog::exportFailuresWriteNothing()
{
    QFETCH(QStringList, passwords);
    QFETCH(bool, saveDialog);
    QFETCH(int, questions);
    QFETCH(QString, errorText);

    TestAppDir dir;
    QVERIFY(dir.importFixture(QStringLiteral("keymgmt_edwin_secret.asc")));
    GpgME::GpgContext ctx;
    gpgme_key_t key = details(ctx, QStringLiteral("EC42411446BADFF5"));
    QTemporaryDir out;
    QVERIFY(QDir::setCurrent(out.path()));

    ExportRun run;
    auto alive = std::make_shared<bool>(true);
    withDialog(&ctx, key, [&](QWidget *w) { runExport(w, passwords, QString(), &run, alive); });
    *alive = false;
    gpgme_key_unref(key);

    QCOMPARE(run.passwordQuestions, questions);
    QCOMPARE(run.fileDialogSeen, saveDialog);
    QCOMPARE(run.errorBox.seen, !errorText.isEmpty());
    if (!errorText.isEmpty()) {
        QCOMPARE(run.errorBox.title, QStringLiteral("Export error"));
        QCOMPARE(run.errorBox.icon, QMessageBox::Critical);
        QCOMPARE(run.errorBox.text, errorText);
    }
    QVERIFY(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

void TestKeyDetailsDialog::cancelledConfirmationExportsNothing()
{
    TestAppDir dir;
    QVERIFY(dir.importFixture(QStringLiteral("keymgmt_edwin_secret.asc")));
    GpgME::GpgContext ctx;
    gpgme_key_t key = details(ctx, QStringLiteral("EC42411446BADFF5"));
    TestSupport::SeenBox confirmation;
    int questions = 0;
    auto alive = std::make_shared<bool>(true);
    withDialog(&ctx, key, [&](QWidget *w) {
        TestSupport::answerMessageBox(QMessageBox::Cancel, &confirmation);
        arm(alive, [&questions](QWidget *question) {
            if (!qobject_cast<QInputDialog *>(question))
                return false;
            ++questions;
            qobject_cast<QDialog *>(question)->reject();
            return true;
        });
        for (QPushButton *b : w->findChildren<QPushButton *>()) {
            if (b->text() == QStringLiteral("Export Private Key"))
                b->click();
        }
    });
    *alive = false;
    gpgme_key_unref(key);
    QVERIFY(confirmation.seen);
    QCOMPARE(confirmation.title, QStringLiteral("Exporting private Key"));
    QVERIFY(confirmation.text.startsWith(QStringLiteral("You are about to export your private key.")));
    QCOMPARE(questions, 0);
}

QTEST_MAIN(TestKeyDetailsDialog)
#include "tst_keydetailsdialog.moc"
