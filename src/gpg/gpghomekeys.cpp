#include "gpg/gpgcontext.h"

#include "core/gpghome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QTemporaryDir>

namespace {

constexpr QFile::Permissions OwnerOnly = QFile::ReadOwner | QFile::WriteOwner;

bool copyOwnerOnly(const QString &from, const QString &to, QString *reason)
{
    QFile source(from);
    if (!source.copy(to)) {
        // QFile::copy says only "Cannot open ... for input" when the source is unreadable; the
        // open itself tells why.
        QFile probe(from);
        *reason = probe.open(QIODevice::ReadOnly) ? source.errorString() : probe.errorString();
        return false;
    }
    QFile copy(to);
    if (!copy.setPermissions(OwnerOnly)) {
        *reason = copy.errorString();
        return false;
    }
    return true;
}

QString firstUserId(gpgme_key_t key)
{
    if (key->uids && key->uids->uid)
        return QString::fromUtf8(key->uids->uid);
    return QString::fromLatin1(key->subkeys && key->subkeys->keyid ? key->subkeys->keyid : "");
}

} // namespace

namespace GpgME {

GpgHomeKeys GpgContext::readKeysOfHome(const QString &home)
{
    GpgHomeKeys result;
    const QDir source(home);

    // GnuPG writes into the home it runs on (trust database, random seed, agent sockets), so
    // it runs on a copy: only the public keyring and the secret key files, nothing that would
    // make it migrate or change anything else. QTemporaryDir makes the folder 0700.
    QTemporaryDir copy(QDir::tempPath() + QStringLiteral("/zorvane-home-XXXXXX"));
    if (!copy.isValid()) {
        result.unreadable = home;
        result.unreadableReason = copy.errorString();
        return result;
    }
    const QDir target(copy.path());

    const bool keybox = QFileInfo::exists(source.filePath(QStringLiteral("pubring.kbx")));
    const QString keyring = QString::fromLatin1(keybox ? "pubring.kbx" : "pubring.gpg");
    if (QFileInfo::exists(source.filePath(keyring))
        && !copyOwnerOnly(source.filePath(keyring), target.filePath(keyring), &result.unreadableReason)) {
        result.unreadable = source.filePath(keyring);
        return result;
    }
    const QString secrets = QStringLiteral("private-keys-v1.d");
    const QDir secretDir(source.filePath(secrets));
    if (secretDir.exists()) {
        target.mkdir(secrets);
        QFile::setPermissions(target.filePath(secrets), OwnerOnly | QFile::ExeOwner);
        const QFileInfoList files = secretDir.entryInfoList({QStringLiteral("*.key")}, QDir::Files);
        for (const QFileInfo &file : files) {
            if (!copyOwnerOnly(file.filePath(), target.filePath(secrets + QLatin1Char('/') + file.fileName()),
                               &result.unreadableReason)) {
                result.unreadable = file.filePath();
                result.unreadableSecret = true;
                return result;
            }
        }
    }
    GpgHome::prepare(copy.path());

    const QMutexLocker lock(&engineMutex);
    gpgme_ctx_t ctx = nullptr;
    if (!checkErr(gpgme_new(&ctx))) {
        checkErr(gpgme_ctx_set_engine_info(ctx, GPGME_PROTOCOL_OpenPGP, QFile::encodeName(gpgBinPath).constData(),
                                           QFile::encodeName(copy.path()).constData()));
        // Binary, so that the caller can put the blocks behind a classic keyring's bytes.
        gpgme_set_armor(ctx, 0);
        checkErr(gpgme_set_pinentry_mode(ctx, GPGME_PINENTRY_MODE_LOOPBACK));
        gpgme_set_passphrase_cb(ctx, passphraseCb, this);
        gpgme_set_status_cb(ctx, statusCb, this);

        QList<QPair<QString, QString>> pairs; // fingerprint, user id
        if (!checkErr(gpgme_op_keylist_start(ctx, nullptr, 1))) {
            gpgme_key_t key = nullptr;
            while (!gpgme_op_keylist_next(ctx, &key)) {
                if (key->subkeys && key->subkeys->fpr)
                    pairs.append({QString::fromLatin1(key->subkeys->fpr), firstUserId(key)});
                gpgme_key_unref(key);
            }
            gpgme_op_keylist_end(ctx);
        }

        for (const auto &[fpr, userId] : std::as_const(pairs)) {
            // Each key is asked its own password, not offered the one typed for the last.
            clearPasswordCache();
            QByteArray block;
            const gpgme_error_t err = exportSecretWith(ctx, fpr, &block);
            if (err) {
                result.skipped.append({userId, err});
            } else {
                result.keys.append(block);
                ++result.secretKeys;
            }
        }
        clearPasswordCache();

        if (keybox) {
            gpgme_data_t data = nullptr;
            if (!checkErr(gpgme_data_new(&data))) {
                if (!checkErr(gpgme_op_export(ctx, nullptr, 0, data)))
                    checkErr(readToBuffer(data, &result.keys));
                gpgme_data_release(data);
            }
        }
        gpgme_release(ctx);
    }
    GpgHome::endAgent(copy.path());
    return result;
}

} // namespace GpgME
