#pragma once

#include <QGroupBox>
#include <QString>

#include <gpgme.h>

class KeyList;

namespace GpgME {
class GpgContext;
}

// One signature of a verified text: the signer's name, address, fingerprint and status, or,
// for a signer missing from the keyring, a button that fetches the key.
class VerifyKeyDetailBox : public QGroupBox
{
    Q_OBJECT

public:
    VerifyKeyDetailBox(QWidget *parent, GpgME::GpgContext *ctx, KeyList *keyList, gpgme_signature_t signature);

    static QString beautifyFingerprint(QString fingerprint);

private slots:
    void importFormKeyserver();

private:
    GpgME::GpgContext *m_ctx;
    KeyList *m_keyList;
    QString m_fpr;
};
