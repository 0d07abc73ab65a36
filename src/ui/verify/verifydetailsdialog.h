#pragma once

#include "gpg/gpgcontext.h"

#include <QDialog>
#include <QPointer>

class KeyList;
class QDialogButtonBox;
class QHBoxLayout;
class QPlainTextEdit;

// Verifies a text again (or, when DECRYPTED is not empty, the signatures of that decrypted
// message) and shows one box per signature. Runs modally in its constructor and rebuilds
// itself on every keyring change while it is open; once closed it only waits to be deleted.
class VerifyDetailsDialog : public QDialog
{
    Q_OBJECT

public:
    VerifyDetailsDialog(QWidget *parent, GpgME::GpgContext *ctx, KeyList *keyList, QPlainTextEdit *edit,
                        const GpgME::SignedMessage &decrypted = GpgME::SignedMessage());

private slots:
    void refresh();

private:
    void handOverFetches();

    GpgME::GpgContext *m_ctx;
    KeyList *m_keyList;
    QPointer<QPlainTextEdit> m_textPage;
    GpgME::SignedMessage m_decrypted;
    QHBoxLayout *m_mainLayout;
    QWidget *m_mainWidget = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
};
