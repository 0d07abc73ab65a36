#include "ui/keys/keydetailsdialog.h"

#include "core/safesave.h"
#include "gpg/gpgcontext.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QCoreApplication>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace {

QString keyDate(long seconds)
{
    // The format is translated: German abbreviations end in a dot of their own.
    return QLocale().toString(QDateTime::fromSecsSinceEpoch(seconds),
                              QCoreApplication::translate("KeyDetailsDialog", "dd. MMM. yyyy"));
}

// The widest a value may make the dialog (half the screen, at most 720 pixels); longer ones are
// cut in the middle and shown whole in the tool tip.
int maxValueWidth()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? qMin(720, screen->availableGeometry().width() / 2) : 720;
}

// User ids and a key's fields are outside text: shown as they are, never as markup, and a
// long one does not stretch the dialog beyond the screen.
QLabel *selectableLabel(const QString &text)
{
    auto *label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    const QFontMetrics metrics = label->fontMetrics();
    const int maxWidth = maxValueWidth();
    if (metrics.horizontalAdvance(text) > maxWidth) {
        label->setText(metrics.elidedText(text, Qt::ElideMiddle, maxWidth));
        label->setToolTip(QStringLiteral("<qt>") + text.toHtmlEscaped() + QStringLiteral("</qt>"));
    } else {
        label->setText(text);
    }
    return label;
}

} // namespace

KeyDetailsDialog::KeyDetailsDialog(GpgME::GpgContext *ctx, gpgme_key_t key, QWidget *parent)
    : QDialog(parent), mCtx(ctx)
{
    const gpgme_subkey_t primary = key->subkeys;
    const gpgme_subkey_t subkey = primary ? primary->next : nullptr;
    const gpgme_user_id_t uid = key->uids;
    keyid = primary ? QString::fromLatin1(primary->keyid) : QString();

    auto *ownerBox = new QGroupBox(tr("Owner details"));
    auto *keyBox = new QGroupBox(tr("Key details"));
    auto *fingerprintBox = new QGroupBox(tr("Fingerprint"));
    auto *buttonBox = new QDialogButtonBox(QDialogButtonBox::Close);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::close);

    // Owner: the first user id. A key without one shows empty fields.
    auto *ownerGrid = new QGridLayout;
    ownerGrid->addWidget(new QLabel(tr("Name:")), 0, 0);
    ownerGrid->addWidget(new QLabel(tr("E-Mailaddress:")), 1, 0);
    ownerGrid->addWidget(new QLabel(tr("Comment:")), 2, 0);
    ownerGrid->addWidget(selectableLabel(uid ? QString::fromUtf8(uid->name) : QString()), 0, 1);
    ownerGrid->addWidget(selectableLabel(uid ? QString::fromUtf8(uid->email) : QString()), 1, 1);
    ownerGrid->addWidget(selectableLabel(uid ? QString::fromUtf8(uid->comment) : QString()), 2, 1);
    ownerGrid->setColumnStretch(1, 1);
    ownerBox->setLayout(ownerGrid);

    QString keySize;
    QString expires;
    QString algorithm;
    QString created;
    if (primary) {
        keySize = QString::number(primary->length);
        expires = primary->expires ? keyDate(primary->expires) : tr("Never");
        algorithm = QString::fromUtf8(gpgme_pubkey_algo_name(primary->pubkey_algo));
        created = keyDate(primary->timestamp);
    }
    if (subkey) {
        keySize = QString::asprintf("%u / %u", primary->length, subkey->length);
        expires += subkey->expires ? QStringLiteral(" / ") + keyDate(subkey->expires) : tr(" / Never");
        algorithm += QStringLiteral(" / ") + QString::fromUtf8(gpgme_pubkey_algo_name(subkey->pubkey_algo));
        created += QStringLiteral(" / ") + keyDate(subkey->timestamp);
    }

    auto *keyGrid = new QGridLayout;
    keyGrid->addWidget(new QLabel(tr("Key size:")), 0, 0);
    keyGrid->addWidget(new QLabel(tr("Expires on: ")), 1, 0);
    keyGrid->addWidget(new QLabel(tr("Algorithm: ")), 3, 0);
    keyGrid->addWidget(new QLabel(tr("Created on: ")), 4, 0);
    keyGrid->addWidget(new QLabel(tr("Key ID: ")), 5, 0);
    keyGrid->addWidget(new QLabel(keySize), 0, 1);
    keyGrid->addWidget(new QLabel(expires), 1, 1);
    keyGrid->addWidget(new QLabel(algorithm), 3, 1);
    keyGrid->addWidget(new QLabel(created), 4, 1);
    keyGrid->addWidget(selectableLabel(keyid), 5, 1);
    keyGrid->setColumnStretch(1, 1);
    keyBox->setLayout(keyGrid);

    auto *fingerprintLayout = new QHBoxLayout;
    fingerPrintLabel = selectableLabel(beautifyFingerprint(primary && primary->fpr
                                                               ? QString::fromLatin1(primary->fpr)
                                                               : QString()));
    fingerPrintLabel->setObjectName(QStringLiteral("fingerPrintLabel"));
    fingerPrintLabel->setStyleSheet(QStringLiteral("margin-left: 20; margin-right: 20;"));
    fingerprintLayout->addWidget(fingerPrintLabel);
    auto *copyButton = new QPushButton;
    copyButton->setObjectName(QStringLiteral("copyFingerprintButton"));
    copyButton->setFlat(true);
    copyButton->setIcon(QIcon(QStringLiteral(":/button_copy.png")));
    copyButton->setIconSize(QSize(12, 12));
    copyButton->setToolTip(tr("copy fingerprint to clipboard"));
    connect(copyButton, &QPushButton::clicked, this, &KeyDetailsDialog::copyFingerprint);
    fingerprintLayout->addWidget(copyButton);
    fingerprintBox->setLayout(fingerprintLayout);

    auto *mvbox = new QVBoxLayout;
    mvbox->addWidget(ownerBox);
    mvbox->addWidget(keyBox);
    mvbox->addWidget(fingerprintBox);

    if (uid && uid->next) {
        auto *addUserIdBox = new QGroupBox(tr("Additional Uids"));
        auto *uidLayout = new QVBoxLayout;
        for (gpgme_user_id_t more = uid->next; more; more = more->next) {
            uidLayout->addWidget(selectableLabel(QString::fromUtf8(more->name) + QStringLiteral(" <")
                                                 + QString::fromUtf8(more->email) + QStringLiteral(">")));
        }
        addUserIdBox->setLayout(uidLayout);
        mvbox->addWidget(addUserIdBox);
    }

    if (key->secret) {
        auto *privKeyBox = new QGroupBox(tr("Private Key"));
        auto *privKeyLayout = new QVBoxLayout;
        auto *exportButton = new QPushButton(tr("Export Private Key"));
        privKeyLayout->addWidget(exportButton);
        connect(exportButton, &QPushButton::clicked, this, &KeyDetailsDialog::exportPrivateKey);
        privKeyBox->setLayout(privKeyLayout);
        mvbox->addWidget(privKeyBox);
    }

    if (key->expired || key->revoked) {
        auto *expBox = new QHBoxLayout;
        const QIcon warning = QIcon::fromTheme(QStringLiteral("dialog-warning"),
                                               style()->standardIcon(QStyle::SP_MessageBoxWarning));
        auto *iconLabel = new QLabel;
        iconLabel->setPixmap(warning.pixmap(32, 32));
        auto *expLabel = new QLabel(key->revoked ? tr("Warning: Key revoked") : tr("Warning: Key expired"));
        expLabel->setObjectName(QStringLiteral("warningLabel"));
        QFont font = expLabel->font();
        font.setWeight(QFont::Bold);
        expLabel->setFont(font);
        expBox->addWidget(iconLabel);
        expBox->addWidget(expLabel);
        expBox->addStretch();
        mvbox->addLayout(expBox);
    }

    mvbox->addWidget(buttonBox);
    setLayout(mvbox);
    setWindowTitle(tr("Keydetails"));
    if (QScreen *screen = QGuiApplication::primaryScreen())
        setMaximumSize(screen->availableGeometry().size());
    setModal(true);
    exec();
}

QString KeyDetailsDialog::beautifyFingerprint(QString fingerprint)
{
    const qsizetype len = fingerprint.size();
    if (len > 4 && len % 4 == 0) {
        for (qsizetype n = len / 4 - 1; n > 0; --n)
            fingerprint.insert(n * 4, QLatin1Char(' '));
    }
    return fingerprint;
}

QString KeyDetailsDialog::exportFileName(gpgme_key_t key, const QString &suffix)
{
    QStringList owner;
    if (key->uids) {
        if (key->uids->name && *key->uids->name)
            owner << QString::fromUtf8(key->uids->name);
        if (key->uids->email && *key->uids->email)
            owner << QString::fromUtf8(key->uids->email);
    }
    const QString id = key->subkeys ? QString::fromLatin1(key->subkeys->keyid) : QString();
    QString name = owner.join(QLatin1Char(' ')) + QLatin1Char('(') + id + QLatin1Char(')') + suffix;
    // A user id is outside text: it must not steer the proposal into another folder.
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return name;
}

void KeyDetailsDialog::copyFingerprint()
{
    QString fpr = fingerPrintLabel->text().trimmed();
    fpr.remove(QLatin1Char(' '));
    QApplication::clipboard()->setText(fpr, QClipboard::Clipboard);
}

void KeyDetailsDialog::exportPrivateKey()
{
    const int ret = QMessageBox::information(
        this, tr("Exporting private Key"),
        tr("You are about to export your private key.\nThis is NOT your public key, so don't give it away.\nMake sure you keep it save.Do you really want to export your private key?"),
        QMessageBox::Ok | QMessageBox::Cancel);
    if (ret != QMessageBox::Ok)
        return;

    QByteArray keyArray;
    gpgme_error_t err = mCtx->exportSecretKey(keyid, &keyArray);
    // Without the secret block the file would look like a backup and hold only the public key.
    if (!err && !keyArray.contains("-----BEGIN PGP PRIVATE KEY BLOCK-----"))
        err = gpgme_error(GPG_ERR_NO_SECKEY);
    if (err) {
        keyArray.fill(0);
        if (gpgme_err_code(err) != GPG_ERR_CANCELED)
            QMessageBox::critical(nullptr, tr("Export error"), GpgME::GpgContext::gpgErrString(err));
        return;
    }

    QString proposal = QStringLiteral("(") + keyid + QStringLiteral(")_pub_sec.asc");
    if (gpgme_key_t key = mCtx->getKeyDetails(keyid)) {
        proposal = exportFileName(key, QStringLiteral("_pub_sec.asc"));
        gpgme_key_unref(key);
    }

    const QString fileName = QFileDialog::getSaveFileName(
        this, tr("Export Key To File"), proposal, tr("Key Files") + QStringLiteral(" (*.asc *.txt);;All Files (*)"));

    if (fileName.isEmpty()) {
        keyArray.fill(0);
        QMessageBox::critical(nullptr, tr("Export error"), tr("Couldn't open %1 for writing").arg(fileName));
        return;
    }
    // Only the owner may read the secret key.
    saveExport(nullptr, fileName, keyArray, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    keyArray.fill(0);
}

bool KeyDetailsDialog::saveExport(QWidget *parent, const QString &path, const QByteArray &data,
                                  QFileDevice::Permissions permissions)
{
    SafeSave file(path);
    if (!file.open(permissions)) {
        QMessageBox::critical(parent, tr("Export error"),
                              tr("Couldn't open %1 for writing").arg(path) + QLatin1Char('\n') + file.errorString());
        return false;
    }
    if (!file.write(data) || !file.commit()) {
        QMessageBox::critical(parent, tr("Export error"), tr("Couldn't write %1:\n%2").arg(path, file.errorString()));
        return false;
    }
    return true;
}
