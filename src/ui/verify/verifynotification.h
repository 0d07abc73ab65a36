#pragma once

#include "gpg/gpgcontext.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

class GpgKey;
class KeyList;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QPlainTextEdit;

// The state of the verification bar; it picks the label's colour.
typedef enum {
    VERIFY_LABEL_OK = 0,    // every signature is valid
    VERIFY_LABEL_WARN = 1,  // a signer key is missing, or another error than a bad signature
    VERIFY_LABEL_ERROR = 2, // a signature is bad
} verify_label_status;

// The bar under an editor page's text that says who signed it. It verifies the text itself,
// again on every keyring change, and closes as soon as the text is edited. A closed bar is
// done with: it stops listening and releases itself (once its details dialog has closed).
class VerifyNotification : public QWidget
{
    Q_OBJECT

public:
    VerifyNotification(QWidget *parent, GpgME::GpgContext *ctx, KeyList *keyList, QPlainTextEdit *edit);

    // From now on the bar judges the signatures found while decrypting MESSAGE, whose
    // plaintext is the edit's text, instead of verifying that text as a clear-signed one.
    void setDecryptedMessage(const GpgME::SignedMessage &message);
    // The signatures to judge (valid until the context's next operation), and in *SIGNEDSTATE
    // 2 when they cover the whole text, 1 a part of it, 0 none; null when there are none.
    gpgme_signature_t verifySignatures(int *signedState);
    // The same for EDIT's text as a clear-signed one.
    static gpgme_signature_t verifyClearSigned(GpgME::GpgContext *ctx, QPlainTextEdit *edit, int *signedState);
    // The same for EDIT's text, or for DECRYPTED when it is not empty.
    static gpgme_signature_t verifySignatures(GpgME::GpgContext *ctx, QPlainTextEdit *edit,
                                              const GpgME::SignedMessage &decrypted, int *signedState);

    // The top-level window that holds WIDGET (a dock's window belongs to the main window), or
    // null when WIDGET is a window of its own: what outlives bars and details dialogs.
    static QWidget *lastingOwner(QWidget *widget);

    void setVerifyLabel(const QString &text, verify_label_status status);
    void showImportAction(bool visible);

    // The keyring's key for a signature's fpr, which GnuPG gives as the 40-digit fingerprint
    // or, for signatures without one, as the 16-digit key id, of the primary key or of the
    // signing subkey. Empty when absent.
    static GpgKey signerKey(GpgME::GpgContext *ctx, const QString &fpr);

public slots:
    // Verifies the text and updates label, colour and the import action. False, with nothing
    // changed, when the engine returns no signature list.
    bool refresh();
    void showVerifyDetails();
    void importFromKeyserver();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QLabel *m_verifyLabel;
    QPushButton *m_detailsButton;
    QMenu *m_detailMenu;
    QAction *m_showVerifyDetailsAct;
    QAction *m_importFromKeyserverAct;
    GpgME::GpgContext *m_ctx;
    KeyList *m_keyList;
    // The page's editor; a tab can close while this bar lives on elsewhere.
    QPointer<QPlainTextEdit> m_textPage;
    GpgME::SignedMessage m_decrypted; // empty for a clear-signed text
    QStringList m_keysNotInList; // the signer ids the last refresh found missing, each once
    int m_detailsOpen = 0;       // details dialogs running from this bar
    bool m_closed = false;
};
