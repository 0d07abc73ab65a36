#include "ui/verify/verifynotification.h"

#include "gpg/gpgcontext.h"
#include "ui/editor/editortext.h"
#include "ui/keys/keyserverimportdialog.h"
#include "ui/verify/verifydetailsdialog.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QPointer>

VerifyNotification::VerifyNotification(QWidget *parent, GpgME::GpgContext *ctx, KeyList *keyList, QPlainTextEdit *edit)
    : QWidget(parent)
    , m_ctx(ctx)
    , m_keyList(keyList)
    , m_textPage(edit)
{
    setObjectName(QStringLiteral("verifyNotification"));

    m_verifyLabel = new QLabel(this);
    m_verifyLabel->setObjectName(QStringLiteral("verifyLabel"));
    // Names come from keys made by anyone: show them as they are, never as markup.
    m_verifyLabel->setTextFormat(Qt::PlainText);
    m_verifyLabel->setAutoFillBackground(true);
    // A long line (a 40-digit id) wraps instead of widening the window and crushing the key list.
    m_verifyLabel->setWordWrap(true);

    m_showVerifyDetailsAct = new QAction(tr("Show detailed verify information"), this);
    connect(m_showVerifyDetailsAct, &QAction::triggered, this, &VerifyNotification::showVerifyDetails);
    m_importFromKeyserverAct = new QAction(tr("Import missing key from Keyserver"), this);
    connect(m_importFromKeyserverAct, &QAction::triggered, this, &VerifyNotification::importFromKeyserver);
    m_importFromKeyserverAct->setVisible(false);

    m_detailMenu = new QMenu(this);
    m_detailMenu->addAction(m_showVerifyDetailsAct);
    m_detailMenu->addAction(m_importFromKeyserverAct);

    m_detailsButton = new QPushButton(tr("Details"), this);
    m_detailsButton->setObjectName(QStringLiteral("detailsButton"));
    m_detailsButton->setMenu(m_detailMenu);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 0, 0, 0);
    layout->addWidget(m_verifyLabel, 2);
    layout->addWidget(m_detailsButton, 0);

    connect(m_ctx, &GpgME::GpgContext::keyDBChanged, this, &VerifyNotification::refresh);
    if (m_textPage)
        connect(m_textPage, &QPlainTextEdit::textChanged, this, &QWidget::close);
}

void VerifyNotification::setVerifyLabel(const QString &text, verify_label_status status)
{
    QColor colour;
    switch (status) {
    case VERIFY_LABEL_OK:
        colour = QColor(QStringLiteral("#ccffcc"));
        break;
    case VERIFY_LABEL_WARN:
        colour = QColor(QStringLiteral("#ececba"));
        break;
    case VERIFY_LABEL_ERROR:
        colour = QColor(QStringLiteral("#ff8080"));
        break;
    }
    QPalette palette = m_verifyLabel->palette();
    palette.setBrush(QPalette::All, QPalette::Window, QBrush(colour, Qt::SolidPattern));
    m_verifyLabel->setPalette(palette);
    m_verifyLabel->setText(text);
}

void VerifyNotification::showImportAction(bool visible)
{
    m_importFromKeyserverAct->setVisible(visible);
}

GpgKey VerifyNotification::signerKey(GpgME::GpgContext *ctx, const QString &fpr)
{
    GpgKey key = ctx->getKeyByFpr(fpr);
    if (key.id.isEmpty())
        key = ctx->getKeyById(fpr);
    if (key.id.isEmpty() && !fpr.isEmpty()) {
        // Made by a signing subkey: GnuPG names the subkey, the key list holds primary keys.
        // (gpgme_get_key lists on a context of its own, so the caller's signatures stay valid.)
        if (gpgme_key_t details = ctx->getKeyDetails(fpr)) {
            if (details->subkeys && details->subkeys->fpr)
                key = ctx->getKeyByFpr(QString::fromLatin1(details->subkeys->fpr));
            gpgme_key_unref(details);
        }
    }
    return key;
}

void VerifyNotification::setDecryptedMessage(const GpgME::SignedMessage &message)
{
    m_decrypted = message;
}

gpgme_signature_t VerifyNotification::verifySignatures(int *signedState)
{
    return verifySignatures(m_ctx, m_textPage, m_decrypted, signedState);
}

gpgme_signature_t VerifyNotification::verifySignatures(GpgME::GpgContext *ctx, QPlainTextEdit *edit,
                                                       const GpgME::SignedMessage &decrypted, int *signedState)
{
    *signedState = 0;
    if (!edit)
        return nullptr;
    if (!decrypted.isEmpty()) {
        // The plaintext is not a clear-signed text: the signatures lie inside the message.
        *signedState = 2;
        return ctx->verifyDecrypted(decrypted);
    }
    return verifyClearSigned(ctx, edit, signedState);
}

gpgme_signature_t VerifyNotification::verifyClearSigned(GpgME::GpgContext *ctx, QPlainTextEdit *edit, int *signedState)
{
    QByteArray text = editorText(edit).toUtf8();
    ctx->preventNoDataErr(&text);
    *signedState = ctx->textIsSigned(text);
    return ctx->verify(text);
}

bool VerifyNotification::refresh()
{
    int textIsSigned = 0;
    gpgme_signature_t sign = verifySignatures(&textIsSigned);
    if (!sign)
        return false;

    QString verifyLabelText;
    verify_label_status verifyStatus = VERIFY_LABEL_OK;
    bool showImport = false;
    QStringList missing;

    const auto appendSigner = [&](const GpgKey &key) {
        verifyLabelText.append(key.name);
        if (!key.email.isEmpty())
            verifyLabelText.append(QLatin1Char('<') + key.email + QLatin1Char('>'));
    };

    for (; sign; sign = sign->next) {
        const QString fpr = QString::fromLatin1(sign->fpr);
        switch (gpg_err_code(sign->status)) {
        case GPG_ERR_NO_ERROR:
            appendSigner(signerKey(m_ctx, fpr));
            break;
        case GPG_ERR_BAD_SIGNATURE:
            appendSigner(signerKey(m_ctx, fpr));
            verifyStatus = VERIFY_LABEL_ERROR;
            textIsSigned = 3;
            break;
        case GPG_ERR_NO_PUBKEY:
            verifyLabelText.append(tr("Key not present with id 0x") + fpr);
            if (!missing.contains(fpr))
                missing.append(fpr);
            verifyStatus = VERIFY_LABEL_WARN;
            showImport = true;
            break;
        default:
            verifyLabelText.append(tr("Error for key with fingerprint ") + GpgME::GpgContext::beautifyFingerprint(fpr));
            verifyStatus = VERIFY_LABEL_WARN;
            break;
        }
        verifyLabelText.append(QLatin1Char('\n'));
    }

    switch (textIsSigned) {
    case 3:
        verifyLabelText.prepend(tr("Error validating signature by: "));
        break;
    case 2:
        verifyLabelText.prepend(tr("Text was completely signed by: "));
        break;
    case 1:
        verifyLabelText.prepend(tr("Text was partially signed by: "));
        break;
    default:
        break;
    }

    m_keysNotInList = missing;
    showImportAction(showImport);
    verifyLabelText.chop(1);
    setVerifyLabel(verifyLabelText, verifyStatus);
    return true;
}

QWidget *VerifyNotification::lastingOwner(QWidget *widget)
{
    if (!widget || !widget->parentWidget())
        return nullptr;
    QWidget *top = widget->window();
    while (top->parentWidget())
        top = top->parentWidget()->window();
    return top;
}

void VerifyNotification::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    if (m_closed)
        return;
    // Replaced or outdated: nobody will look at this bar again, so it stops verifying.
    m_closed = true;
    m_decrypted.clear();
    disconnect(m_ctx, nullptr, this, nullptr);
    if (m_textPage)
        disconnect(m_textPage, nullptr, this, nullptr);
    if (m_detailsOpen == 0)
        deleteLater();
}

void VerifyNotification::showVerifyDetails()
{
    if (!m_textPage)
        return;
    // The dialog does not hang on the bar: the bar may be replaced while the dialog is open.
    // A closed dialog is of no further use.
    QPointer<VerifyNotification> self(this);
    ++m_detailsOpen;
    {
        VerifyDetailsDialog dialog(lastingOwner(this), m_ctx, m_keyList, m_textPage, m_decrypted);
    }
    if (!self)
        return;
    --m_detailsOpen;
    if (m_closed && m_detailsOpen == 0)
        deleteLater();
}

void VerifyNotification::importFromKeyserver()
{
    // The ids still missing at the last verification, each once: a key fetched since, or an id
    // met on several refreshes, needs no further request and result dialog. The fetch belongs
    // to the window, not to the bar: it completes even if the bar is closed meanwhile.
    auto *importDialog = new KeyServerImportDialog(m_ctx, m_keyList, lastingOwner(this));
    importDialog->import(m_keysNotInList);
    importDialog->deleteWhenIdle();
}
