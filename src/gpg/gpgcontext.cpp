#include "gpg/gpgcontext.h"

#include "core/appdir.h"
#include "core/gpghome.h"
#include "gpg/gpgconstants.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMutexLocker>
#include <QProcess>
#include <QVarLengthArray>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <vector>

namespace {

// Overwrites a buffer that held a password before letting it go.
void wipe(QByteArray &bytes)
{
    if (!bytes.isEmpty())
        explicit_bzero(bytes.data(), static_cast<size_t>(bytes.size()));
    bytes.clear();
}

void wipe(QString &text)
{
    if (!text.isEmpty())
        explicit_bzero(text.data(), static_cast<size_t>(text.size()) * sizeof(QChar));
    text.clear();
}

void wipe(QList<QByteArray> &list)
{
    for (QByteArray &bytes : list)
        wipe(bytes);
    list.clear();
}

void releaseData(gpgme_data_t &data)
{
    if (data)
        gpgme_data_release(data);
    data = nullptr;
}

// How often an operation that needs a password is tried before a wrong one ends it.
constexpr int PasswordAttempts = 3;

// Output data objects write straight into the caller's buffer, so big results are not held
// twice (once by GPGME, once read back).
struct ByteSink {
    QByteArray *out;
};

ssize_t sinkWrite(void *handle, const void *buffer, size_t size)
{
    static_cast<ByteSink *>(handle)->out->append(static_cast<const char *>(buffer), qsizetype(size));
    return ssize_t(size);
}

gpgme_data_cbs sinkCallbacks = {nullptr, sinkWrite, nullptr, nullptr};

gpgme_error_t newSink(gpgme_data_t *data, ByteSink *sink)
{
    return gpgme_data_new_from_cbs(data, &sinkCallbacks, sink);
}

// Splits a binary export into its keys, each starting with a public key packet, by
// fingerprint. False for anything it cannot read (the caller then asks key by key).
bool splitKeys(const QByteArray &data, QHash<QByteArray, QByteArray> *keys)
{
    const qsizetype size = data.size();
    const auto byte = [&data](qsizetype i) { return quint8(data.at(i)); };
    qsizetype pos = 0;
    qsizetype keyStart = -1;
    QByteArray fpr;
    while (pos < size) {
        const quint8 head = byte(pos);
        if (!(head & 0x80))
            return false;
        int tag = 0;
        qsizetype headerSize = 0;
        qsizetype bodySize = 0;
        if (head & 0x40) {
            tag = head & 0x3f;
            if (pos + 1 >= size)
                return false;
            const quint8 first = byte(pos + 1);
            if (first < 192) {
                headerSize = 2;
                bodySize = first;
            } else if (first < 224 && pos + 2 < size) {
                headerSize = 3;
                bodySize = ((first - 192) << 8) + byte(pos + 2) + 192;
            } else if (first == 255 && pos + 5 < size) {
                headerSize = 6;
                bodySize = qsizetype(byte(pos + 2)) << 24 | byte(pos + 3) << 16 | byte(pos + 4) << 8 | byte(pos + 5);
            } else {
                return false; // partial lengths do not occur in keys
            }
        } else {
            tag = (head >> 2) & 0x0f;
            const int lengthBytes = (head & 3) == 3 ? 0 : 1 << (head & 3);
            if (!lengthBytes || pos + lengthBytes >= size)
                return false;
            headerSize = 1 + lengthBytes;
            for (int i = 1; i <= lengthBytes; ++i)
                bodySize = bodySize << 8 | byte(pos + i);
        }
        if (bodySize > size - pos - headerSize)
            return false;
        if (tag == 6) {
            if (keyStart >= 0)
                keys->insert(fpr, data.mid(keyStart, pos - keyStart));
            keyStart = pos;
            // Version 4: SHA-1 over 0x99, the two-byte body length and the body.
            if (bodySize == 0 || bodySize > 0xffff || byte(pos + headerSize) != 4)
                return false;
            QCryptographicHash sha1(QCryptographicHash::Sha1);
            const char prefix[3] = {char(0x99), char(bodySize >> 8), char(bodySize & 0xff)};
            sha1.addData(QByteArrayView(prefix, 3));
            sha1.addData(QByteArrayView(data.constData() + pos + headerSize, bodySize));
            fpr = sha1.result().toHex().toUpper();
        } else if (keyStart < 0) {
            return false;
        }
        pos += headerSize + bodySize;
    }
    if (keyStart >= 0)
        keys->insert(fpr, data.mid(keyStart));
    return true;
}

// The ASCII armour GnuPG puts around an exported public key.
QByteArray armourPublicKey(const QByteArray &binary)
{
    quint32 crc = 0xB704CE;
    for (const char c : binary) {
        crc ^= quint32(quint8(c)) << 16;
        for (int i = 0; i < 8; ++i) {
            crc <<= 1;
            if (crc & 0x1000000)
                crc ^= 0x1864CFB;
        }
    }
    const QByteArray base64 = binary.toBase64();
    QByteArray out("-----BEGIN PGP PUBLIC KEY BLOCK-----\n\n");
    out.reserve(base64.size() + base64.size() / 64 + 80);
    for (qsizetype i = 0; i < base64.size(); i += 64) {
        out.append(base64.constData() + i, std::min<qsizetype>(64, base64.size() - i));
        out.append('\n');
    }
    const char sum[3] = {char(crc >> 16), char(crc >> 8), char(crc)};
    out.append('=').append(QByteArray(sum, 3).toBase64()).append('\n');
    out.append("-----END PGP PUBLIC KEY BLOCK-----\n");
    return out;
}

} // namespace

namespace GpgME {

GpgContext::GpgContext(QObject *parent)
    : QObject(parent)
{
    gpgme_check_version(nullptr);

    setlocale(LC_ALL, "");
    gpgme_set_locale(nullptr, LC_CTYPE, setlocale(LC_CTYPE, nullptr));
#ifdef LC_MESSAGES
    gpgme_set_locale(nullptr, LC_MESSAGES, setlocale(LC_MESSAGES, nullptr));
#endif

    checkErr(gpgme_new(&context));

    gpgBinPath = AppDir::file(QStringLiteral("bin/gpg"));
    gpgHomePath = AppDir::file(QStringLiteral("keydb"));

    if (context) {
        checkErr(gpgme_ctx_set_engine_info(context, GPGME_PROTOCOL_OpenPGP,
                                           QFile::encodeName(gpgBinPath).constData(),
                                           QFile::encodeName(gpgHomePath).constData()));
        gpgme_set_armor(context, 1);
        // Every password request then reaches passphraseCb instead of a pinentry program.
        checkErr(gpgme_set_pinentry_mode(context, GPGME_PINENTRY_MODE_LOOPBACK));
        gpgme_set_passphrase_cb(context, passphraseCb, this);
        gpgme_set_status_cb(context, statusCb, this);
    }

    if (QCoreApplication::instance() && QCoreApplication::arguments().contains(QStringLiteral("-d")))
        qDebug() << "gpgme_data_t debug on";

    // First connection, so the cached list is rebuilt before any other receiver runs.
    connect(this, &GpgContext::keyDBChanged, this, &GpgContext::refreshKeyList);
    refreshKeyList();
}

GpgContext::~GpgContext()
{
    clearPasswordCache();
    releaseData(importData);
    if (context)
        gpgme_release(context);
    context = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Keyring model

namespace {

// One key of a listing with the fingerprints of all its parts (most keys have two).
struct ListedKey {
    GpgKey key;
    QVarLengthArray<HexId, 2> subkeyFprs;
};

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

HexId HexId::fromHex(const char *hex)
{
    HexId id;
    if (!hex)
        return id;
    for (; hex[0] && hex[1] && id.size < id.bytes.size(); hex += 2) {
        const int high = hexDigit(hex[0]);
        const int low = hexDigit(hex[1]);
        if (high < 0 || low < 0)
            return HexId();
        id.bytes[id.size++] = quint8(high << 4 | low);
    }
    return *hex ? HexId() : id;
}

size_t qHash(const HexId &id, size_t seed) noexcept
{
    return qHashBits(id.bytes.data(), id.size, seed);
}

GpgKeyList GpgContext::listKeys()
{
    const QMutexLocker lock(&engineMutex);
    GpgKeyList result;
    if (!context)
        return result;

    // GnuPG's own secret listing asks the agent about every key one by one, which takes seconds
    // on a big keyring. The agent's list of the keys it holds (one request), matched against
    // the keygrips of the listed keys, gives the same answer. Keygrips are asked from GnuPG
    // only for subkeys not seen before.
    const gpgme_keylist_mode_t mode = gpgme_get_keylist_mode(context);
    const auto listing = [&](const std::vector<const char *> &patterns, bool withGrips,
                             QList<ListedKey> *keys, QHash<HexId, HexId> *grips) {
        gpgme_set_keylist_mode(context, withGrips ? (mode | GPGME_KEYLIST_MODE_WITH_KEYGRIP) : mode);
        const gpgme_error_t err = checkErr(
            patterns.empty() ? gpgme_op_keylist_start(context, nullptr, 0)
                             : gpgme_op_keylist_ext_start(context, const_cast<const char **>(patterns.data()), 0, 0));
        if (!err) {
            gpgme_key_t key = nullptr;
            while (!gpgme_op_keylist_next(context, &key)) {
                if (key->subkeys) {
                    ListedKey listed;
                    listed.key.id = QString::fromLatin1(key->subkeys->keyid);
                    listed.key.fpr = QString::fromLatin1(key->subkeys->fpr);
                    listed.key.expired = key->expired;
                    listed.key.revoked = key->revoked;
                    if (key->uids) {
                        listed.key.name = QString::fromUtf8(key->uids->name);
                        listed.key.email = QString::fromUtf8(key->uids->email);
                    }
                    for (gpgme_subkey_t sub = key->subkeys; sub; sub = sub->next) {
                        if (!sub->fpr)
                            continue;
                        const HexId fpr = HexId::fromHex(sub->fpr);
                        listed.subkeyFprs.append(fpr);
                        if (sub->keygrip && *sub->keygrip)
                            grips->insert(fpr, HexId::fromHex(sub->keygrip));
                    }
                    if (keys)
                        keys->append(listed);
                }
                gpgme_key_unref(key);
            }
            gpgme_op_keylist_end(context);
        }
        gpgme_set_keylist_mode(context, mode);
        return err;
    };

    QList<ListedKey> keys;
    QHash<HexId, HexId> grips;
    const bool firstListing = keygripCache.isEmpty();
    if (listing({}, firstListing, &keys, &grips))
        return result;
    if (!firstListing) {
        // Keys new since the last listing: their keygrips, by primary fingerprint.
        QList<QByteArray> missing;
        for (const ListedKey &k : keys) {
            for (const HexId &fpr : k.subkeyFprs) {
                if (!keygripCache.contains(fpr)) {
                    missing.append(k.key.fpr.toLatin1());
                    break;
                }
            }
        }
        constexpr qsizetype MaxPatterns = 200;
        if (missing.size() > MaxPatterns) {
            keys.clear();
            if (listing({}, true, &keys, &grips))
                return result;
        } else if (!missing.isEmpty()) {
            std::vector<const char *> patterns;
            for (const QByteArray &fpr : missing)
                patterns.push_back(fpr.constData());
            patterns.push_back(nullptr);
            listing(patterns, true, nullptr, &grips);
        }
    }
    if (firstListing) {
        keygripCache.swap(grips);
    } else {
        for (auto it = grips.constBegin(); it != grips.constEnd(); ++it)
            keygripCache.insert(it.key(), it.value());
    }
    // Deleted keys leave their entries behind; drop them once they would dominate the cache.
    qsizetype subkeys = 0;
    for (const ListedKey &k : keys)
        subkeys += k.subkeyFprs.size();
    if (keygripCache.size() > 2 * subkeys + 64) {
        QHash<HexId, HexId> kept;
        for (const ListedKey &k : keys) {
            for (const HexId &fpr : k.subkeyFprs) {
                const auto it = keygripCache.constFind(fpr);
                if (it != keygripCache.constEnd())
                    kept.insert(fpr, it.value());
            }
        }
        keygripCache.swap(kept);
    }

    QSet<QByteArray> heldGrips;
    const bool agentAnswered = agentKeygrips(&heldGrips);
    QSet<HexId> held;
    for (const QByteArray &grip : std::as_const(heldGrips))
        held.insert(HexId::fromHex(grip.constData()));
    // The subkeys whose secret part the agent holds (usually a handful).
    QSet<HexId> heldFprs;
    if (agentAnswered && !held.isEmpty()) {
        for (auto it = keygripCache.constBegin(); it != keygripCache.constEnd(); ++it) {
            if (held.contains(it.value()))
                heldFprs.insert(it.key());
        }
    }
    result.reserve(keys.size());
    for (const ListedKey &k : keys) {
        result.append(k.key);
        // A key counts as secret when any of its parts is (as in GnuPG's secret listing).
        for (const HexId &fpr : k.subkeyFprs) {
            if (!heldFprs.isEmpty() && heldFprs.contains(fpr)) {
                result.last().privkey = true;
                break;
            }
        }
    }
    if (agentAnswered)
        return result;

    if (checkErr(gpgme_op_keylist_start(context, nullptr, 1)))
        return result;
    gpgme_key_t key = nullptr;
    while (!gpgme_op_keylist_next(context, &key)) {
        if (key->subkeys && key->subkeys->keyid) {
            const QString id = QString::fromLatin1(key->subkeys->keyid);
            for (GpgKey &k : result) {
                if (k.id == id)
                    k.privkey = true;
            }
        }
        gpgme_key_unref(key);
    }
    gpgme_op_keylist_end(context);
    return result;
}

namespace {

gpgme_error_t collectKeyinfo(void *opaque, const char *status, const char *args)
{
    // "KEYINFO <keygrip> <type> ..." for every key the agent holds.
    if (status && args && !std::strcmp(status, "KEYINFO")) {
        const char *end = std::strchr(args, ' ');
        static_cast<QSet<QByteArray> *>(opaque)->insert(end ? QByteArray(args, end - args) : QByteArray(args));
    }
    return 0;
}

QString runGpgconf(const QStringList &args)
{
    const QString program = GpgHome::gpgconfProgram();
    if (program.isEmpty())
        return QString();
    QProcess gpgconf;
    gpgconf.start(program, args);
    if (!gpgconf.waitForFinished(30000) || gpgconf.exitStatus() != QProcess::NormalExit || gpgconf.exitCode() != 0)
        return QString();
    return QString::fromUtf8(gpgconf.readAllStandardOutput()).trimmed();
}

} // namespace

bool GpgContext::agentKeygrips(QSet<QByteArray> *grips)
{
    if (agentSocket.isEmpty()) {
        // gpgconf percent-escapes its values.
        const QString socket = runGpgconf({QStringLiteral("--homedir"), gpgHomePath, QStringLiteral("--list-dirs"),
                                           QStringLiteral("agent-socket")});
        agentSocket = QString::fromUtf8(QByteArray::fromPercentEncoding(socket.toUtf8()));
        if (agentSocket.isEmpty())
            return false;
    }
    gpgme_ctx_t agent = nullptr;
    if (gpgme_new(&agent))
        return false;
    bool ok = false;
    if (!gpgme_set_protocol(agent, GPGME_PROTOCOL_ASSUAN)
        && !gpgme_ctx_set_engine_info(agent, GPGME_PROTOCOL_ASSUAN, QFile::encodeName(agentSocket).constData(),
                                      nullptr)) {
        for (int round = 0; round < 2 && !ok; ++round) {
            gpgme_error_t opErr = 0;
            const gpgme_error_t err = gpgme_op_assuan_transact_ext(agent, "KEYINFO --list", nullptr, nullptr, nullptr,
                                                                   nullptr, collectKeyinfo, grips, &opErr);
            ok = !err && !opErr;
            if (!ok && round == 0) {
                // No agent runs yet for this home: start one, as gpg itself would.
                grips->clear();
                runGpgconf({QStringLiteral("--homedir"), gpgHomePath, QStringLiteral("--launch"),
                            QStringLiteral("gpg-agent")});
            }
        }
    }
    gpgme_release(agent);
    return ok;
}

void GpgContext::refreshKeyList()
{
    keyList = listKeys();
    keyIndexById.clear();
    keyIndexById.reserve(keyList.size());
    // Backwards, so that the first of equal ids stays.
    for (qsizetype i = keyList.size() - 1; i >= 0; --i)
        keyIndexById.insert(keyList.at(i).id, i);
}

GpgKey GpgContext::getKeyById(const QString &id) const
{
    const qsizetype index = keyIndexById.value(id, -1);
    return index >= 0 && index < keyList.size() ? keyList.at(index) : GpgKey();
}

GpgKey GpgContext::getKeyByFpr(const QString &fpr) const
{
    for (const GpgKey &k : keyList) {
        if (k.fpr == fpr)
            return k;
    }
    return GpgKey();
}

gpgme_key_t GpgContext::getKeyDetails(const QString &uid)
{
    const QMutexLocker lock(&engineMutex);
    if (!context || uid.isEmpty())
        return nullptr;
    const QByteArray pattern = uid.toUtf8();
    gpgme_key_t key = nullptr;
    gpgme_get_key(context, pattern.constData(), &key, 1);
    if (!key)
        gpgme_get_key(context, pattern.constData(), &key, 0);
    return key;
}

QString GpgContext::beautifyFingerprint(QString fingerprint)
{
    const qsizetype len = fingerprint.length();
    if (len > 4 && len % 4 == 0) {
        const qsizetype spaces = len / 4 - 1;
        for (qsizetype i = 0; i < spaces; ++i)
            fingerprint.insert(4 + i * 5, QLatin1Char(' '));
    }
    return fingerprint;
}

QString GpgContext::gpgErrString(gpgme_error_t err)
{
    return QString::fromUtf8(gpgme_strerror(err));
}

QString GpgContext::getGpgmeVersion()
{
    return QString::fromUtf8(gpgme_check_version(nullptr));
}

gpgme_error_t GpgContext::checkErr(gpgme_error_t err)
{
    if (err)
        qDebug() << "[Error] Source: " << gpgme_strsource(err) << " String: " << gpgErrString(err);
    return err;
}

gpgme_error_t GpgContext::checkErr(gpgme_error_t err, const QString &comment)
{
    if (err)
        qDebug() << "[Error " << comment << "] Source: " << gpgme_strsource(err) << " String: "
                 << gpgErrString(err);
    return err;
}

gpgme_error_t GpgContext::statusCb(void *hook, const char *keyword, const char *args)
{
    if (keyword && args && (!std::strcmp(keyword, "FAILURE") || !std::strcmp(keyword, "ERROR"))) {
        // "FAILURE <location> <error code>", "ERROR <location> <error code>"
        const QList<QByteArray> parts = QByteArray(args).split(' ');
        if (parts.size() >= 2) {
            const gpgme_error_t code = parts.at(1).toUInt();
            static_cast<GpgContext *>(hook)->lastFailure = code;
            // A refused or cancelled secret part ends the export here; GnuPG would go on and
            // ask again for the next subkey.
            if (code && parts.at(0) == "export_keys.secret")
                return code;
        }
    }
    return 0;
}

gpgme_key_t GpgContext::firstPublicKey(const QString &uid)
{
    // An empty pattern would list the whole keyring and yield its first key.
    if (uid.isEmpty())
        return nullptr;
    const QByteArray pattern = uid.toUtf8();
    gpgme_key_t key = nullptr;
    if (checkErr(gpgme_op_keylist_start(context, pattern.constData(), 0)))
        return nullptr;
    if (gpgme_op_keylist_next(context, &key))
        key = nullptr;
    gpgme_op_keylist_end(context);
    return key;
}

std::vector<gpgme_key_t> GpgContext::publicKeysFor(const QStringList &uids)
{
    // The keys of the cached listing are asked for by fingerprint, all in one listing, so a
    // key id never matches another key and many keys cost one GnuPG run. Other patterns are
    // looked up one by one, as before.
    std::vector<gpgme_key_t> keys(size_t(uids.size()), nullptr);
    QHash<QByteArray, QList<qsizetype>> wanted;
    for (qsizetype i = 0; i < uids.size(); ++i) {
        const qsizetype index = keyIndexById.value(uids.at(i), -1);
        if (index >= 0)
            wanted[keyList.at(index).fpr.toLatin1()].append(i);
        else
            keys[size_t(i)] = firstPublicKey(uids.at(i));
    }
    if (wanted.isEmpty())
        return keys;

    QList<QByteArray> fprs = wanted.keys();
    std::vector<const char *> patterns;
    patterns.reserve(size_t(fprs.size()) + 1);
    for (const QByteArray &fpr : std::as_const(fprs))
        patterns.push_back(fpr.constData());
    patterns.push_back(nullptr);
    if (checkErr(gpgme_op_keylist_ext_start(context, patterns.data(), 0, 0)))
        return keys;
    gpgme_key_t key = nullptr;
    while (!gpgme_op_keylist_next(context, &key)) {
        if (key->subkeys && key->subkeys->fpr) {
            const auto it = wanted.constFind(QByteArray(key->subkeys->fpr));
            if (it != wanted.constEnd()) {
                for (qsizetype i : it.value()) {
                    gpgme_key_ref(key);
                    keys[size_t(i)] = key;
                }
                wanted.erase(it);
            }
        }
        gpgme_key_unref(key);
    }
    gpgme_op_keylist_end(context);
    return keys;
}

bool GpgContext::rememberPassword()
{
    return settings.value(SettingsKeys::GeneralRememberPassword, false).toBool();
}

void GpgContext::showCritical(const QString &title, const QString &text)
{
    // A worker thread opens no window: its boxes wait until the GUI thread shows them.
    if (QCoreApplication::instance() && QThread::currentThread() != QCoreApplication::instance()->thread()) {
        const QMutexLocker lock(&engineMutex);
        deferredMessages.append({title, text});
        return;
    }
    QMessageBox::critical(nullptr, title, text, QMessageBox::Ok, QMessageBox::NoButton);
}

void GpgContext::showDeferredMessages()
{
    QList<std::pair<QString, QString>> messages;
    {
        const QMutexLocker lock(&engineMutex);
        messages.swap(deferredMessages);
    }
    for (const auto &[title, text] : std::as_const(messages))
        showCritical(title, text);
}

// ---------------------------------------------------------------------------------------------
// Text operations

gpgme_error_t GpgContext::readToBuffer(gpgme_data_t dataIn, QByteArray *outBuffer)
{
    // Knowing the size first spares the output its repeated growth on big messages.
    const off_t size = gpgme_data_seek(dataIn, 0, SEEK_END);
    if (gpgme_data_seek(dataIn, 0, SEEK_SET) != 0) {
        const gpgme_error_t err = gpgme_err_code_from_errno(errno);
        checkErr(err, QStringLiteral("failed dataseek in readToBuffer"));
        return err;
    }
    if (size > 0)
        outBuffer->reserve(outBuffer->size() + size);

    constexpr int BufSize = 32768;
    std::vector<char> buf(BufSize + 2);
    ssize_t ret;
    while ((ret = gpgme_data_read(dataIn, buf.data(), BufSize)) > 0)
        outBuffer->append(buf.data(), ret);
    if (ret < 0) {
        const gpgme_error_t err = gpgme_err_code_from_errno(errno);
        checkErr(err, QStringLiteral("failed data_read in readToBuffer"));
        return err;
    }
    return 0;
}

bool GpgContext::encrypt(QStringList *uidList, const QByteArray &inBuffer, QByteArray *outBuffer)
{
    const QMutexLocker lock(&engineMutex);
    outBuffer->clear();
    if (!uidList || uidList->isEmpty()) {
        showCritical(tr("No Key Selected"), tr("No Key Selected"));
        return false;
    }
    if (!context) {
        lastError = gpg_error(GPG_ERR_INV_ENGINE);
        showCritical(tr("Error encrypting:"), gpgErrString(lastError));
        return false;
    }

    std::vector<gpgme_key_t> recipients = publicKeysFor(*uidList);
    lastError = 0;
    for (gpgme_key_t key : recipients) {
        if (!key) {
            // Leaving a chosen recipient out silently would make a message they cannot read.
            lastError = checkErr(gpg_error(GPG_ERR_NO_PUBKEY));
            break;
        }
    }
    recipients.push_back(nullptr);

    gpgme_data_t dataIn = nullptr;
    gpgme_data_t dataOut = nullptr;
    ByteSink sink{outBuffer};
    if (!lastError)
        // The input outlives the call and GPGME only reads it, so it is not copied.
        lastError = checkErr(gpgme_data_new_from_mem(&dataIn, inBuffer.constData(),
                                                     static_cast<size_t>(inBuffer.size()), 0));
    if (!lastError)
        lastError = checkErr(newSink(&dataOut, &sink));
    if (!lastError)
        lastError = checkErr(gpgme_op_encrypt(context, recipients.data(), GPGME_ENCRYPT_ALWAYS_TRUST,
                                              dataIn, dataOut));

    for (gpgme_key_t key : recipients) {
        if (key)
            gpgme_key_unref(key);
    }
    releaseData(dataIn);
    releaseData(dataOut);

    if (lastError) {
        outBuffer->clear();
        // Without a message the user's click would seem to do nothing.
        showCritical(tr("Error encrypting:"), gpgErrString(lastError));
        return false;
    }
    return true;
}

SignedMessage &SignedMessage::operator=(const SignedMessage &other)
{
    if (this != &other) {
        clear();
        message = other.message;
        sessionKey = other.sessionKey;
    }
    return *this;
}

SignedMessage::~SignedMessage()
{
    clear();
}

void SignedMessage::clear()
{
    wipe(sessionKey);
    message.clear();
}

QString GpgContext::decryptErrorText(gpgme_error_t err, gpgme_recipient_t recipient, bool armoured)
{
    const gpgme_err_code_t code = gpgme_err_code(err);
    // A recipient whose secret key answered: the key is here, so the fault lies in the message.
    bool keyPresent = false;
    for (gpgme_recipient_t r = recipient; r; r = r->next)
        keyPresent = keyPresent || !r->status;
    if (keyPresent && (code == GPG_ERR_DECRYPT_FAILED || code == GPG_ERR_BAD_DATA || code == GPG_ERR_INV_PACKET
                       || code == GPG_ERR_CHECKSUM))
        return tr("The message is damaged or was changed after it was encrypted. Nothing was decrypted.");
    if (armoured && (code == GPG_ERR_NO_DATA || code == GPG_ERR_BAD_DATA || code == GPG_ERR_INV_PACKET
                     || code == GPG_ERR_CHECKSUM || code == GPG_ERR_INV_ARMOR))
        return tr("The text is not a complete OpenPGP message: it is cut short or damaged. Nothing was decrypted.");

    QString text = gpgErrString(err) + QStringLiteral("<br>");
    // GPGME reports a message for none of our secret keys as "No secret key" these days.
    if ((code == GPG_ERR_DECRYPT_FAILED || code == GPG_ERR_NO_SECKEY) && recipient) {
        checkErr(recipient->status);
        text += gpgErrString(recipient->status) + QStringLiteral("<br>");
        text += tr("<br>No private key with id %1 present in keyring").arg(QString::fromLatin1(recipient->keyid));
    }
    return text;
}

bool GpgContext::decrypt(const QByteArray &inBuffer, QByteArray *outBuffer, SignedMessage *signedBy)
{
    const QMutexLocker lock(&engineMutex);
    outBuffer->clear();
    if (signedBy)
        signedBy->clear();
    // The session key lets the signatures be checked again later without the password.
    if (context && signedBy)
        gpgme_set_ctx_flag(context, "export-session-key", "1");
    QString errorText;
    gpgme_data_t dataIn = nullptr;
    gpgme_data_t dataOut = nullptr;

    ByteSink sink{outBuffer};

    if (!context)
        lastError = gpg_error(GPG_ERR_INV_ENGINE);
    beginPasswordAttempts();
    for (int attempt = 1; context && attempt <= PasswordAttempts; ++attempt) {
        releaseData(dataIn);
        releaseData(dataOut);
        outBuffer->clear();
        lastError = checkErr(gpgme_data_new_from_mem(&dataIn, inBuffer.constData(),
                                                     static_cast<size_t>(inBuffer.size()), 0));
        if (!lastError)
            lastError = checkErr(newSink(&dataOut, &sink));
        if (lastError)
            break;
        lastError = checkErr(gpgme_op_decrypt_verify(context, dataIn, dataOut));
        if (!retryAfterBadPassword(lastError, attempt))
            break;
    }
    endPasswordAttempts(lastError);
    if (context && signedBy) {
        gpgme_set_ctx_flag(context, "export-session-key", "0");
        if (!lastError) {
            gpgme_verify_result_t verified = gpgme_op_verify_result(context);
            gpgme_decrypt_result_t decrypted = gpgme_op_decrypt_result(context);
            if (verified && verified->signatures && decrypted && decrypted->session_key) {
                signedBy->message = inBuffer;
                signedBy->sessionKey = QByteArray(decrypted->session_key);
            }
        }
    }

    if (dataIn && dataOut) {
        gpgme_decrypt_result_t result = gpgme_op_decrypt_result(context);
        errorText = decryptErrorText(lastError, result ? result->recipients : nullptr,
                                     inBuffer.contains(GpgConstants::PGP_CRYPT_BEGIN));
        if (!lastError) {
            if (result && result->unsupported_algorithm) {
                outBuffer->clear();
                showCritical(tr("Unsupported algorithm"), QString::fromUtf8(result->unsupported_algorithm));
            }
        }
    } else {
        errorText = decryptErrorText(lastError, nullptr);
    }

    // Whatever the outcome: a password that opened a damaged message must not open the next one.
    if (!rememberPassword())
        clearPasswordCache();
    const gpgme_err_code_t finalCode = gpgme_err_code(lastError);
    if (finalCode != GPG_ERR_NO_ERROR && finalCode != GPG_ERR_CANCELED) {
        releaseData(dataIn);
        releaseData(dataOut);
        outBuffer->clear();
        showCritical(tr("Error decrypting:"), errorText);
        return false;
    }

    releaseData(dataIn);
    releaseData(dataOut);
    if (lastError)
        outBuffer->clear();
    return lastError == 0;
}

bool GpgContext::sign(QStringList *uidList, const QByteArray &inBuffer, QByteArray *outBuffer)
{
    const QMutexLocker lock(&engineMutex);
    if (!uidList || uidList->isEmpty()) {
        showCritical(tr("Key Selection"), tr("No Private Key Selected"));
        return false;
    }
    if (!context) {
        showCritical(tr("Error signing:"), gpgErrString(gpg_error(GPG_ERR_INV_ENGINE)));
        return false;
    }

    gpgme_error_t err = 0;
    int signers = 0;
    gpgme_signers_clear(context);
    const std::vector<gpgme_key_t> keys = publicKeysFor(*uidList);
    for (gpgme_key_t key : keys) {
        if (!key) {
            // Without it GnuPG would sign with its default key instead.
            err = checkErr(gpg_error(GPG_ERR_NO_SECKEY));
            break;
        }
        if (!checkErr(gpgme_signers_add(context, key)))
            ++signers;
    }
    for (gpgme_key_t key : keys) {
        if (key)
            gpgme_key_unref(key);
    }

    gpgme_data_t dataIn = nullptr;
    gpgme_data_t dataOut = nullptr;
    // The signed text is appended to what the output already holds.
    const qsizetype kept = outBuffer->size();
    ByteSink sink{outBuffer};
    beginPasswordAttempts();
    for (int attempt = 1; attempt <= PasswordAttempts && (attempt > 1 || !err); ++attempt) {
        releaseData(dataIn);
        releaseData(dataOut);
        outBuffer->truncate(kept);
        err = checkErr(gpgme_data_new_from_mem(&dataIn, inBuffer.constData(),
                                               static_cast<size_t>(inBuffer.size()), 0));
        if (!err)
            err = checkErr(newSink(&dataOut, &sink));
        if (err)
            break;
        lastFailure = 0;
        err = checkErr(gpgme_op_sign(context, dataIn, dataOut, GPGME_SIG_MODE_CLEAR));
        if (!err) {
            // With several signers GPGME reports success even when GnuPG gave up on one of
            // them (a refused password), leaving a text without its signature.
            gpgme_sign_result_t result = gpgme_op_sign_result(context);
            int made = 0;
            for (gpgme_new_signature_t s = result ? result->signatures : nullptr; s; s = s->next)
                ++made;
            if (!result || result->invalid_signers || made != signers)
                err = checkErr(lastFailure ? lastFailure : gpg_error(GPG_ERR_GENERAL));
        }
        if (!retryAfterBadPassword(err, attempt))
            break;
    }
    endPasswordAttempts(err);
    gpgme_signers_clear(context);
    lastError = err;

    releaseData(dataIn);
    releaseData(dataOut);
    // Whatever the outcome, as after a decryption.
    if (!rememberPassword())
        clearPasswordCache();
    if (err)
        outBuffer->truncate(kept);
    if (gpgme_err_code(err) == GPG_ERR_CANCELED)
        return false;
    if (err) {
        showCritical(tr("Error signing:"), gpgErrString(err));
        return false;
    }
    return true;
}

gpgme_signature_t GpgContext::verifyDecrypted(const SignedMessage &message)
{
    const QMutexLocker lock(&engineMutex);
    if (!context || message.isEmpty())
        return nullptr;
    gpgme_data_t dataIn = nullptr;
    gpgme_data_t dataOut = nullptr;
    // GPGME hands the key to gpg through a pipe, never on its command line.
    lastError = checkErr(gpgme_set_ctx_flag(context, "override-session-key", message.sessionKey.constData()));
    if (!lastError)
        lastError = checkErr(gpgme_data_new_from_mem(&dataIn, message.message.constData(),
                                                     static_cast<size_t>(message.message.size()), 0));
    if (!lastError)
        lastError = checkErr(gpgme_data_new(&dataOut));
    if (!lastError)
        lastError = checkErr(gpgme_op_decrypt_verify(context, dataIn, dataOut));
    gpgme_set_ctx_flag(context, "override-session-key", "");
    if (dataOut) {
        // The plaintext is already in the editor; this copy is not needed.
        size_t length = 0;
        char *plain = gpgme_data_release_and_get_mem(dataOut, &length);
        if (plain) {
            std::fill(plain, plain + length, '\0');
            gpgme_free(plain);
        }
        dataOut = nullptr;
    }
    releaseData(dataIn);
    if (lastError)
        return nullptr;
    gpgme_verify_result_t result = gpgme_op_verify_result(context);
    return result ? result->signatures : nullptr;
}

gpgme_signature_t GpgContext::verify(QByteArray inBuffer)
{
    const QMutexLocker lock(&engineMutex);
    if (!context)
        return nullptr;
    gpgme_data_t dataIn = nullptr;
    gpgme_data_t dataOut = nullptr;
    lastError = checkErr(gpgme_data_new_from_mem(&dataIn, inBuffer.constData(),
                                                 static_cast<size_t>(inBuffer.size()), 1));
    if (!lastError)
        lastError = checkErr(gpgme_data_new(&dataOut));
    if (!lastError)
        lastError = checkErr(gpgme_op_verify(context, dataIn, nullptr, dataOut));
    releaseData(dataIn);
    releaseData(dataOut);
    if (lastError)
        return nullptr;
    gpgme_verify_result_t result = gpgme_op_verify_result(context);
    return result ? result->signatures : nullptr;
}

int GpgContext::textIsSigned(const QByteArray &text)
{
    const QByteArray trimmed = text.trimmed();
    if (trimmed.startsWith(GpgConstants::PGP_SIGNED_BEGIN) && trimmed.endsWith(GpgConstants::PGP_SIGNED_END))
        return 2;
    if (text.contains(GpgConstants::PGP_SIGNED_BEGIN) && text.contains(GpgConstants::PGP_SIGNED_END))
        return 1;
    return 0;
}

void GpgContext::preventNoDataErr(QByteArray *in)
{
    for (const char *marker : {GpgConstants::PGP_CRYPT_BEGIN, GpgConstants::PGP_SIGNED_BEGIN}) {
        const qsizetype pos = in->indexOf(marker);
        if (pos > 0 && in->at(pos - 1) != '\n')
            in->insert(pos, '\n');
    }
}

// ---------------------------------------------------------------------------------------------
// Passwords

gpgme_error_t GpgContext::passphraseCb(void *hook, const char *uid_hint, const char *passphrase_info,
                                       int last_was_bad, int fd)
{
    return static_cast<GpgContext *>(hook)->passphrase(uid_hint, passphrase_info, last_was_bad, fd);
}

gpgme_error_t GpgContext::passphrase(const char *uid_hint, const char * /*passphrase_info*/,
                                     int last_was_bad, int fd)
{
    // On a repeated run the questions before the refused one get their accepted answers again.
    const qsizetype index = runAnswers.size();
    if (passwordRetry && index < acceptedAnswers.size()) {
        const QByteArray &answer = acceptedAnswers.at(index);
        if ((!answer.isEmpty() && gpgme_io_writen(fd, answer.constData(), static_cast<size_t>(answer.size())))
            || gpgme_io_writen(fd, "\n", 1))
            qDebug() << "something is terribly broken";
        runAnswers.append(QByteArray(answer.constData(), answer.size()));
        return 0;
    }

    QString text;
    QString hint = QString::fromUtf8(uid_hint ? uid_hint : "");

    // In loopback mode GnuPG fails at once on a wrong password; the repeated run carries the flag.
    if (last_was_bad || (passwordRetry && index == acceptedAnswers.size())) {
        text += QStringLiteral("<i>") + tr("Wrong password") + QStringLiteral(".</i><br><br>\n\n");
        clearPasswordCache();
    }

    if (!hint.isEmpty()) {
        const qsizetype space = hint.indexOf(QLatin1Char(' '));
        if (space > 0)
            hint.remove(0, space);
        // The user id holds "<address>", which the rich text would otherwise swallow.
        text += QStringLiteral("<b>") + tr("Enter Password for") + QStringLiteral("</b><br>")
                + hint.toHtmlEscaped() + QStringLiteral("<br>");
    }

    bool cancelled = false;
    if (passwordCache.isEmpty()) {
        // Only the GUI thread may open the question; a worker gets a cancel.
        if (!QCoreApplication::instance()
            || QThread::currentThread() != QCoreApplication::instance()->thread()) {
            cancelled = true;
        } else {
            QInputDialog dialog(QApplication::activeWindow());
            dialog.setObjectName(QStringLiteral("passwordDialog"));
            dialog.setWindowTitle(tr("Enter Password"));
            dialog.setInputMode(QInputDialog::TextInput);
            dialog.setLabelText(text);
            dialog.setTextEchoMode(QLineEdit::Password);
            dialog.setTextValue(QString());
            if (QLineEdit *edit = dialog.findChild<QLineEdit *>())
                edit->setObjectName(QStringLiteral("passwordEdit"));
            // An operation under the wait cursor still lets the user type here.
            const bool busy = QApplication::overrideCursor() != nullptr;
            if (busy)
                QApplication::setOverrideCursor(Qt::ArrowCursor);
            const int answer = dialog.exec();
            if (busy)
                QApplication::restoreOverrideCursor();
            if (answer == QDialog::Accepted) {
                QString typed = dialog.textValue();
                passwordCache = typed.toUtf8();
                // The dialog and its line edit share typed's buffer: once they let go of it,
                // the wipe overwrites that buffer itself instead of a detached copy.
                dialog.setTextValue(QString());
                wipe(typed);
            } else {
                cancelled = true;
                dialog.setTextValue(QString());
            }
        }
    }

    if (!cancelled) {
        if (!passwordCache.isEmpty()
            && gpgme_io_writen(fd, passwordCache.constData(), static_cast<size_t>(passwordCache.size())))
            qDebug() << "something is terribly broken";
        runAnswers.append(QByteArray(passwordCache.constData(), passwordCache.size()));
    }
    if (gpgme_io_writen(fd, "\n", 1))
        qDebug() << "something is terribly broken";

    return cancelled ? gpgme_error_t(GPG_ERR_CANCELED) : gpgme_error_t(0);
}

void GpgContext::clearPasswordCache()
{
    wipe(passwordCache);
}

void GpgContext::beginPasswordAttempts()
{
    passwordRetry = false;
    wipe(runAnswers);
    wipe(acceptedAnswers);
}

bool GpgContext::retryAfterBadPassword(gpgme_error_t err, int attempt, bool keepEarlierAnswers)
{
    if (gpgme_err_code(err) != GPG_ERR_BAD_PASSPHRASE || attempt >= PasswordAttempts)
        return false;
    // The last answer of this run is the one GnuPG refused.
    wipe(acceptedAnswers);
    acceptedAnswers.swap(runAnswers);
    if (!keepEarlierAnswers)
        wipe(acceptedAnswers);
    if (!acceptedAnswers.isEmpty()) {
        wipe(acceptedAnswers.last());
        acceptedAnswers.removeLast();
    }
    passwordRetry = true;
    return true;
}

void GpgContext::endPasswordAttempts(gpgme_error_t err)
{
    passwordRetry = false;
    wipe(runAnswers);
    wipe(acceptedAnswers);
    // A password GnuPG refused must not be offered again.
    if (gpgme_err_code(err) == GPG_ERR_BAD_PASSPHRASE)
        clearPasswordCache();
}

// ---------------------------------------------------------------------------------------------
// Keyring changes and exports

GpgImportInformation GpgContext::importKey(QByteArray inBuffer)
{
    const QMutexLocker lock(&engineMutex);
    GpgImportInformation info;
    if (!context) {
        emit keyDBChanged();
        return info;
    }
    releaseData(importData);
    lastError = checkErr(gpgme_data_new_from_mem(&importData, inBuffer.constData(),
                                                 static_cast<size_t>(inBuffer.size()), 1));
    if (!lastError) {
        lastError = gpgme_op_import(context, importData);
        gpgme_import_result_t result = gpgme_op_import_result(context);
        if (result) {
            info.considered = result->considered;
            info.no_user_id = result->no_user_id;
            info.imported = result->imported;
            info.imported_rsa = result->imported_rsa;
            info.unchanged = result->unchanged;
            info.new_user_ids = result->new_user_ids;
            info.new_sub_keys = result->new_sub_keys;
            info.new_signatures = result->new_signatures;
            info.new_revocations = result->new_revocations;
            info.secret_read = result->secret_read;
            info.secret_imported = result->secret_imported;
            info.secret_unchanged = result->secret_unchanged;
            info.not_imported = result->not_imported;
            info.skipped_new_keys = result->skipped_new_keys;
            info.skipped_v3_keys = result->skipped_v3_keys;
            for (gpgme_import_status_t s = result->imports; s; s = s->next) {
                GpgImportedKey imported;
                imported.fpr = QString::fromLatin1(s->fpr);
                imported.importStatus = static_cast<int>(s->status);
                imported.result = s->result;
                info.importedKeys.append(imported);
            }
        }
    }
    checkErr(lastError);
    emit keyDBChanged();
    releaseData(importData);
    return info;
}

bool GpgContext::exportKeys(QStringList *uidList, QByteArray *outBuffer)
{
    const QMutexLocker lock(&engineMutex);
    outBuffer->clear();
    if (!uidList || uidList->isEmpty()) {
        QMessageBox::critical(nullptr, QStringLiteral("Export Keys Error"), QStringLiteral("No Keys Selected"));
        return false;
    }
    if (!context)
        return true;

    // The keys of the cached listing leave in one engine call, by fingerprint, and are then
    // handed out as one block per id, in list order.
    QList<QByteArray> fprs;
    for (const QString &uid : std::as_const(*uidList)) {
        const qsizetype index = keyIndexById.value(uid, -1);
        if (index >= 0)
            fprs.append(keyList.at(index).fpr.toLatin1());
    }
    QHash<QByteArray, QByteArray> blocks;
    const bool together = !fprs.isEmpty() && exportCachedKeys(fprs, &blocks);
    for (const QString &uid : *uidList) {
        // An empty pattern would export the whole keyring.
        if (uid.isEmpty())
            continue;
        if (together) {
            const qsizetype index = keyIndexById.value(uid, -1);
            if (index >= 0) {
                outBuffer->append(blocks.value(keyList.at(index).fpr.toLatin1()));
                continue;
            }
        }
        gpgme_data_t data = nullptr;
        lastError = checkErr(gpgme_data_new(&data));
        if (!lastError) {
            const QByteArray pattern = uid.toUtf8();
            lastError = checkErr(gpgme_op_export(context, pattern.constData(), 0, data));
        }
        if (!lastError)
            lastError = checkErr(readToBuffer(data, outBuffer));
        releaseData(data);
    }
    return true;
}

bool GpgContext::exportCachedKeys(const QList<QByteArray> &fprs, QHash<QByteArray, QByteArray> *blocks)
{
    std::vector<const char *> patterns;
    patterns.reserve(size_t(fprs.size()) + 1);
    for (const QByteArray &fpr : fprs)
        patterns.push_back(fpr.constData());
    patterns.push_back(nullptr);

    QByteArray binary;
    ByteSink sink{&binary};
    gpgme_data_t data = nullptr;
    lastError = checkErr(newSink(&data, &sink));
    if (lastError)
        return false;
    // Unarmoured, so that the keys can be told apart and armoured one by one.
    gpgme_set_armor(context, 0);
    lastError = checkErr(gpgme_op_export_ext(context, patterns.data(), 0, data));
    gpgme_set_armor(context, 1);
    releaseData(data);
    QHash<QByteArray, QByteArray> keys;
    if (lastError || !splitKeys(binary, &keys))
        return false;
    blocks->reserve(keys.size());
    for (auto it = keys.constBegin(); it != keys.constEnd(); ++it)
        blocks->insert(it.key(), armourPublicKey(it.value()));
    return true;
}

gpgme_error_t GpgContext::exportSecretKey(const QString &uid, QByteArray *outBuffer)
{
    const QMutexLocker lock(&engineMutex);
    outBuffer->clear();
    gpgme_error_t result = gpg_error(context ? GPG_ERR_NO_SECKEY : GPG_ERR_INV_ENGINE);
    if (context && !uid.isEmpty()) {
        result = exportSecretWith(context, uid, outBuffer);
        if (!rememberPassword())
            clearPasswordCache();
    }

    QByteArray publicKey;
    QStringList ids{uid};
    exportKeys(&ids, &publicKey);
    outBuffer->append(publicKey);
    return result;
}

gpgme_error_t GpgContext::exportSecretWith(gpgme_ctx_t ctx, const QString &uid, QByteArray *outBuffer)
{
    // GnuPG 2 needs the key's password for this; GPGME asks it through passphraseCb, so it
    // never shows up on a command line.
    const QByteArray pattern = uid.toUtf8();
    gpgme_data_t data = nullptr;
    gpgme_error_t err = 0;
    beginPasswordAttempts();
    for (int attempt = 1; attempt <= PasswordAttempts; ++attempt) {
        releaseData(data);
        err = checkErr(gpgme_data_new(&data));
        if (err)
            break;
        lastFailure = 0;
        err = checkErr(gpgme_op_export(ctx, pattern.constData(), GPGME_EXPORT_MODE_SECRET, data));
        // GnuPG skips a key part whose password it refused and GPGME still reports success.
        if (!err && lastFailure)
            err = checkErr(lastFailure);
        // GnuPG goes on after a refused part (primary key, then each subkey), so which answer
        // was wrong is unknown: the next run asks again from the first question.
        if (!retryAfterBadPassword(err, attempt, false))
            break;
    }
    endPasswordAttempts(err);
    lastError = err;
    if (!err)
        lastError = checkErr(readToBuffer(data, outBuffer));
    // A key without secret part exports nothing, and that is no success.
    if (!lastError && outBuffer->isEmpty())
        lastError = gpg_error(GPG_ERR_NO_SECKEY);
    releaseData(data);
    if (lastError)
        outBuffer->clear();
    return lastError;
}

void GpgContext::executeGpgCommand(const QStringList &arguments, QByteArray *stdOut, QByteArray *stdErr)
{
    qDebug() << QStringList{QStringLiteral("--homedir"), gpgHomePath, QStringLiteral("--batch")} + arguments;
    runGpg(arguments, stdOut, stdErr, 30000);
}

void GpgContext::runGpg(const QStringList &arguments, QByteArray *stdOut, QByteArray *stdErr, int timeoutMs)
{
    QStringList args{QStringLiteral("--homedir"), gpgHomePath, QStringLiteral("--batch")};
    args += arguments;

    QProcess gpg;
    gpg.start(gpgBinPath, args, QIODevice::ReadWrite);
    if (gpg.waitForStarted())
        gpg.closeWriteChannel();
    gpg.waitForFinished(timeoutMs);
    if (gpg.state() != QProcess::NotRunning) {
        gpg.kill();
        gpg.waitForFinished();
    }
    if (stdOut)
        *stdOut = gpg.readAllStandardOutput();
    if (stdErr)
        *stdErr = gpg.readAllStandardError();
}

void GpgContext::deleteKeys(QStringList *uidList)
{
    const QMutexLocker lock(&engineMutex);
    if (context && uidList) {
        // GPGME deletes one key per GnuPG run; GnuPG itself takes many at once. The keys of the
        // cached listing are named by fingerprint, which batch mode needs for secret keys.
        QStringList fprs;
        QSet<QString> named;
        QStringList others;
        for (const QString &uid : std::as_const(*uidList)) {
            const qsizetype index = keyIndexById.value(uid, -1);
            if (index < 0)
                others.append(uid);
            else if (!named.contains(keyList.at(index).fpr)) {
                named.insert(keyList.at(index).fpr);
                fprs.append(keyList.at(index).fpr);
            }
        }
        // GnuPG looks each key up in the whole keyring, so thousands take minutes: no time limit
        // (in batch mode it never waits for an answer).
        constexpr qsizetype Chunk = 2000; // fingerprints per command line
        for (qsizetype from = 0; from < fprs.size(); from += Chunk) {
            const QStringList part = fprs.mid(from, Chunk);
            runGpg(QStringList{QStringLiteral("--yes"), QStringLiteral("--delete-secret-and-public-keys"),
                               QStringLiteral("--")} + part,
                   nullptr, nullptr, -1);
        }
        for (const QString &uid : std::as_const(others)) {
            gpgme_key_t key = firstPublicKey(uid);
            if (!key)
                continue;
            // FORCE: GnuPG 2 would otherwise ask before removing a secret key.
            gpgme_op_delete_ext(context, key, GPGME_DELETE_ALLOW_SECRET | GPGME_DELETE_FORCE);
            gpgme_key_unref(key);
        }
    }
    emit keyDBChanged();
}

// Answers the agent's questions during key generation with the new key's password (HOOK
// points at its bytes). A refused answer ends the generation.
static gpgme_error_t keyGenPassphraseCb(void *hook, const char *, const char *, int last_was_bad, int fd)
{
    if (last_was_bad)
        return gpg_error(GPG_ERR_CANCELED);
    const QByteArray *password = static_cast<const QByteArray *>(hook);
    if ((!password->isEmpty() && gpgme_io_writen(fd, password->constData(), static_cast<size_t>(password->size())))
        || gpgme_io_writen(fd, "\n", 1))
        return gpg_error(GPG_ERR_CANCELED);
    return 0;
}

gpgme_error_t GpgContext::generateKey(QString *buffer)
{
    QString block = buffer ? *buffer : QString();
    // Without a password GnuPG 2 would ask for one through the callback, on the worker thread.
    if (!block.contains(QLatin1String("\nPassphrase: ")) && !block.contains(QLatin1String("%no-protection"))) {
        const qsizetype end = block.lastIndexOf(QLatin1String("</GnupgKeyParms>"));
        if (end >= 0)
            block.insert(end, QLatin1String("%no-protection\n"));
    }
    QByteArray bytes = block.toLatin1();
    wipe(block);
    if (context) {
        // The agent caches nothing (keydb's agent configuration), so while it signs the new
        // subkey it asks for the new key's password again. That question arrives here on the
        // worker thread, where no dialog can open: it is answered with the block's password.
        QByteArray password;
        const QByteArray tag("\nPassphrase: ");
        const qsizetype start = bytes.indexOf(tag);
        if (start >= 0) {
            const qsizetype from = start + tag.size();
            const qsizetype end = bytes.indexOf('\n', from);
            password = bytes.mid(from, end < 0 ? -1 : end - from);
            // GnuPG trims this line's value, so a password with a space at either end would
            // lock its owner out; the agent's question gets the password as typed instead.
            const qsizetype lineEnd = end < 0 ? bytes.size() : end;
            explicit_bzero(bytes.data() + start + 1, static_cast<size_t>(lineEnd - start));
            bytes.remove(start + 1, lineEnd - start);
        }
        const QMutexLocker lock(&engineMutex);
        gpgme_set_passphrase_cb(context, keyGenPassphraseCb, &password);
        lastError = checkErr(gpgme_op_genkey(context, bytes.constData(), nullptr, nullptr));
        gpgme_set_passphrase_cb(context, passphraseCb, this);
        wipe(password);
    } else {
        lastError = gpg_error(GPG_ERR_INV_ENGINE);
    }
    wipe(bytes);
    const gpgme_error_t result = lastError;
    emit keyDBChanged();
    return result;
}

} // namespace GpgME
