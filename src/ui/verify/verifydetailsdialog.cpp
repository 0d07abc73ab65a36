/*
 * Shows who signed a text in a modal window and keeps that answer current while the keyring
 * changes. The constructor does the whole run: it builds the content, blocks until the window is
 * closed, then drops the decrypted message and passes on key fetches that belong to the dialog.
 * The content sits in one replaceable widget, so a rebuild discards that widget, verifies anew and
 * adds a box per signature.
 */
#include "ui/verify/verifydetailsdialog.h"

#include "gpg/gpgcontext.h"
#include "ui/keys/keyserverimportdialog.h"
#include "ui/verify/verifykeydetailbox.h"
#include "ui/verify/verifynotification.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QVBoxLayout>

VerifyDetailsDialog::VerifyDetailsDialog(QWidget *parent, GpgME::GpgContext *ctx, KeyList *keyList, QPlainTextEdit *edit,
                                         const GpgME::SignedMessage &decrypted)
    : QDialog(parent)
    , m_ctx(ctx)
    , m_keyList(keyList)
    , m_textPage(edit)
    , m_decrypted(decrypted)
    , m_mainLayout(new QHBoxLayout)
{
    setWindowTitle(tr("Signaturedetails"));
    // Connected before exec(), because its nested event loop is where a keyring change can arrive
    // while the dialog is open.
    connect(m_ctx, &GpgME::GpgContext::keyDBChanged, this, &VerifyDetailsDialog::refresh);
    setLayout(m_mainLayout);
    refresh();
    exec();
    // Closed: nobody sees it any more.
    disconnect(m_ctx, nullptr, this, nullptr);
    m_decrypted.clear();
    handOverFetches();
}

// A key fetch started from one of the boxes completes after the dialog has closed: it moves to
// the window that outlives the dialog and goes once it is done.
void VerifyDetailsDialog::handOverFetches()
{
    QWidget *owner = VerifyNotification::lastingOwner(this);
    // The list is a copy, so changing parents in the loop does not disturb the walk. A fetch left
    // here would be destroyed together with the dialog.
    const QList<KeyServerImportDialog *> fetches =
        findChildren<KeyServerImportDialog *>(Qt::FindDirectChildrenOnly);
    for (KeyServerImportDialog *fetch : fetches) {
        // The flags are passed on because setParent() without them resets the window flags, which
        // would embed the fetch dialog in its new owner.
        fetch->setParent(owner, fetch->windowFlags());
        fetch->deleteWhenIdle();
    }
}

void VerifyDetailsDialog::refresh()
{
    // The boxes' key fetches belong to the dialog itself, so the old content can go.
    if (m_mainWidget) {
        // deleteLater() frees the old content only when control is back in the event loop; close()
        // hides it at once, so it never stands beside the new one.
        m_mainWidget->close();
        m_mainWidget->deleteLater();
    }
    m_mainWidget = new QWidget(this);
    m_mainWidget->setObjectName(QStringLiteral("verifyDetailsContent"));
    auto *content = new QVBoxLayout(m_mainWidget);
    m_mainLayout->addWidget(m_mainWidget);
    // The old button box goes with the old content, and the early returns below create no new one.
    m_buttonBox = nullptr;

    if (!m_textPage)
        return;
    int signedState = 0;
    gpgme_signature_t sign = VerifyNotification::verifySignatures(m_ctx, m_textPage, m_decrypted, &signedState);
    if (!sign)
        return;

    const QDateTime timestamp = QDateTime::fromSecsSinceEpoch(qint64(sign->timestamp), Qt::UTC);
    const QString when = QLocale().toString(timestamp.toLocalTime(), QLocale::LongFormat);

    QLabel *headline = nullptr;
    if (gpg_err_code(sign->status) == GPG_ERR_BAD_SIGNATURE) {
        headline = new QLabel(tr("Error Validating signature"), m_mainWidget);
    } else {
        switch (signedState) {
        case 1:
            headline = new QLabel(tr("Text was partially signed on\n %1 by:\n").arg(when), m_mainWidget);
            break;
        case 2:
            headline = new QLabel(tr("Text was completely signed on\n %1 by:\n").arg(when), m_mainWidget);
            break;
        default:
            break;
        }
    }
    if (headline) {
        headline->setObjectName(QStringLiteral("headline"));
        content->addWidget(headline);
    }

    // Until here sign is the first signature, which supplied the headline's date and status. The
    // list lasts only until the context's next operation, so nothing in this loop may verify
    // again.
    for (; sign; sign = sign->next)
        content->addWidget(new VerifyKeyDetailBox(m_mainWidget, m_ctx, m_keyList, sign));

    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Close, m_mainWidget);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QWidget::close);
    content->addWidget(m_buttonBox);
}
