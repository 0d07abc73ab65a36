/*
 * Presents a single signature as a titled group of label and value rows. The signature's error
 * code picks one of three layouts: a valid signature with its signer, a missing key with an import
 * button, or the error text beside what the keyring knows of the signer. Only the fingerprint is
 * kept from the signature, and a later click on the button uses it to fetch the key.
 */
#include "ui/verify/verifykeydetailbox.h"

#include "gpg/gpgcontext.h"
#include "ui/keys/keyserverimportdialog.h"
#include "ui/verify/verifynotification.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// Key data comes from anyone's keys: plain text only.
QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

// Copies the fingerprint out of the signature, whose list is valid only until the context's next
// operation, while the import button may be clicked much later.
VerifyKeyDetailBox::VerifyKeyDetailBox(QWidget *parent, GpgME::GpgContext *ctx, KeyList *keyList,
                                       gpgme_signature_t signature)
    : QGroupBox(parent)
    , m_ctx(ctx)
    , m_keyList(keyList)
    , m_fpr(QString::fromLatin1(signature->fpr))
{
    auto *grid = new QGridLayout(this);

    // The status also encodes which library raised the error; gpg_err_code() strips that, so the
    // value can be compared with plain codes.
    switch (gpg_err_code(signature->status)) {
    case GPG_ERR_NO_ERROR: {
        const GpgKey key = VerifyNotification::signerKey(m_ctx, m_fpr);
        setTitle(key.name);
        grid->addWidget(new QLabel(tr("Name:"), this), 0, 0);
        grid->addWidget(plainLabel(key.name, this), 0, 1);
        grid->addWidget(new QLabel(tr("EMail:"), this), 1, 0);
        grid->addWidget(plainLabel(key.email, this), 1, 1);
        grid->addWidget(new QLabel(tr("Fingerprint:"), this), 2, 0);
        grid->addWidget(plainLabel(beautifyFingerprint(m_fpr), this), 2, 1);
        grid->addWidget(new QLabel(tr("Status:"), this), 3, 0);
        grid->addWidget(new QLabel(tr("OK"), this), 3, 1);
        break;
    }
    case GPG_ERR_NO_PUBKEY: {
        setTitle(tr("Key not present with id 0x") + m_fpr);
        grid->addWidget(new QLabel(tr("Status:"), this), 0, 0);
        grid->addWidget(new QLabel(tr("Key not present in keylist"), this), 0, 1);
        auto *importButton = new QPushButton(tr("Import from keyserver"), this);
        importButton->setObjectName(QStringLiteral("importButton"));
        connect(importButton, &QPushButton::clicked, this, &VerifyKeyDetailBox::importFormKeyserver);
        grid->addWidget(importButton, 2, 0, 2, 1);
        break;
    }
    default: {
        // The title names the id from the signature, the fingerprint row that of the keyring's
        // key. They differ when a subkey signed, and the row is empty when no key was found.
        const GpgKey key = VerifyNotification::signerKey(m_ctx, m_fpr);
        setTitle(tr("Error for key with id 0x") + m_fpr);
        grid->addWidget(new QLabel(tr("Name:"), this), 0, 0);
        grid->addWidget(plainLabel(key.name, this), 0, 1);
        grid->addWidget(new QLabel(tr("EMail:"), this), 1, 0);
        grid->addWidget(plainLabel(key.email, this), 1, 1);
        grid->addWidget(new QLabel(tr("Status:"), this), 2, 0);
        grid->addWidget(plainLabel(QString::fromUtf8(gpgme_strerror(signature->status)), this), 2, 1);
        grid->addWidget(new QLabel(tr("Fingerprint:"), this), 3, 0);
        grid->addWidget(plainLabel(beautifyFingerprint(key.fpr), this), 3, 1);
        break;
    }
    }
}

// Groups the digits in fours. A length of at most 4, or one that is not a multiple of 4, comes
// back unchanged.
QString VerifyKeyDetailBox::beautifyFingerprint(QString fingerprint)
{
    const qsizetype len = fingerprint.length();
    if (len > 4 && len % 4 == 0) {
        // Works from the back so that an inserted space does not shift the positions still to
        // come. For 40 digits n runs from 9 to 1, inserting at 36, 32 and so on down to 4, which
        // gives 49 characters; a 16-digit id becomes 19.
        for (qsizetype n = len / 4 - 1; n > 0; --n)
            fingerprint.insert(n * 4, QLatin1Char(' '));
    }
    return fingerprint;
}

void VerifyKeyDetailBox::importFormKeyserver()
{
    // Owned by the details dialog, not by this box: the fetch's keyring change rebuilds the
    // dialog's content, this box included.
    auto *importDialog = new KeyServerImportDialog(m_ctx, m_keyList, window());
    importDialog->import(QStringList{m_fpr});
}
