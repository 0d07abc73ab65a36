#pragma once

#include <QDialog>
#include <QFileDevice>
#include <QString>

#include <gpgme.h>

class QLabel;

namespace GpgME {
class GpgContext;
}

// Everything the engine tells about one key, with a copy button for the fingerprint and, for
// a key with a secret part, the export of the secret key. Runs modally in its constructor.
class KeyDetailsDialog : public QDialog
{
    Q_OBJECT
public:
    KeyDetailsDialog(GpgME::GpgContext *ctx, gpgme_key_t key, QWidget *parent = nullptr);

    static QString beautifyFingerprint(QString fingerprint);
    // The proposed name of an exported key file: "NAME EMAIL(KEYID)" and SUFFIX, from the
    // first user id; a key without one gives "(KEYID)" and SUFFIX.
    static QString exportFileName(gpgme_key_t key, const QString &suffix);
    // Writes an exported key to PATH so that a failure keeps the old file; the failure is
    // shown in the "Export error" box (with PARENT) with its reason.
    static bool saveExport(QWidget *parent, const QString &path, const QByteArray &data,
                           QFileDevice::Permissions permissions = {});

private slots:
    void copyFingerprint();
    void exportPrivateKey();

private:
    GpgME::GpgContext *mCtx;
    QString keyid;
    QLabel *fingerPrintLabel = nullptr;
};
