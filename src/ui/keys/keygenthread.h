#pragma once

#include <QString>
#include <QThread>

#include <gpgme.h>

namespace GpgME {
class GpgContext;
}

// Runs the engine's key generation, which blocks until GnuPG has made the key, away from
// the GUI thread. The GUI thread makes no engine call while it runs.
class KeyGenThread : public QThread
{
    Q_OBJECT
public:
    KeyGenThread(QString keyGenParams, GpgME::GpgContext *ctx);

    // The engine's result once the thread has finished; 0 when the key was made.
    gpgme_error_t error() const { return mError; }

protected:
    void run() override;

private:
    QString keyGenParams;
    GpgME::GpgContext *mCtx;
    gpgme_error_t mError = 0;
};
