#include "ui/keys/keygenthread.h"

#include "gpg/gpgcontext.h"

KeyGenThread::KeyGenThread(QString keyGenParams, GpgME::GpgContext *ctx)
    : keyGenParams(std::move(keyGenParams)), mCtx(ctx)
{
}

void KeyGenThread::run()
{
    mError = mCtx->generateKey(&keyGenParams);
    // The block holds the password; this thread has the only copy of it.
    keyGenParams.fill(QChar(0));
    keyGenParams.clear();
}
