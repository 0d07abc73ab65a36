#pragma once

#include "core/settings.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QRecursiveMutex>
#include <QSet>
#include <QString>
#include <QStringList>

#include <gpgme.h>

#include <array>
#include <utility>
#include <vector>

// One key of the keyring as the key lists show it. An empty record (empty id) means "not found".
class GpgKey
{
public:
    QString id;           // key id of the primary key, 16 upper-case hex digits
    QString name;         // name of the first user id (UTF-8), empty without user id
    QString email;        // e-mail address of the first user id, empty without user id
    QString fpr;          // fingerprint of the primary key, no spaces
    bool privkey = false; // the secret part is in the keyring
    bool expired = false;
    bool revoked = false;
};

// The keyring in the engine's public listing order, each public key once.
typedef QList<GpgKey> GpgKeyList;

// One key touched by an import.
class GpgImportedKey
{
public:
    QString fpr;          // fingerprint as the engine reports it
    int importStatus = 0; // GPGME_IMPORT_* bits: 1 new, 2 uids, 4 sigs, 8 subkeys, 16 secret; 0 unchanged
    gpgme_error_t result = 0; // the engine's reason when it did not import this key, else 0
};

// The imported keys in the engine's order.
typedef QList<GpgImportedKey> GpgImportedKeyList;

// The counters and per-key results of one import, copied from the engine's import result.
class GpgImportInformation
{
public:
    int considered = 0;
    int no_user_id = 0;
    int imported = 0;
    int imported_rsa = 0;
    int unchanged = 0;
    int new_user_ids = 0;
    int new_sub_keys = 0;
    int new_signatures = 0;
    int new_revocations = 0;
    int secret_read = 0;
    int secret_imported = 0;
    int secret_unchanged = 0;
    int not_imported = 0;
    GpgImportedKeyList importedKeys;
    int skipped_new_keys = 0; // new keys left out because only known keys were to be updated
    int skipped_v3_keys = 0;  // old PGP 2 keys, which GnuPG no longer imports
};

Q_DECLARE_METATYPE(GpgImportInformation)

// The keys of another GnuPG 2 home (a keybox, or a keyring beside private-keys-v1.d), read
// from a private copy of it.
class GpgHomeKeys
{
public:
    // A key pair whose secret part was left out: its password question was cancelled or its
    // password refused.
    struct Skipped {
        QString userId;
        gpgme_error_t reason = 0;
    };

    QByteArray keys;         // binary packets: every readable secret key, then the keybox's public keys
    int secretKeys = 0;      // key pairs whose secret part is in keys
    QList<Skipped> skipped;
    QString unreadable;      // a file of the home that could not be copied; nothing was read then
    bool unreadableSecret = false; // that file holds a secret key
    QString unreadableReason;      // why it could not be read, as the system says
};

namespace GpgME {

// An encrypted message that carried signatures, kept with its session key so that the
// signatures can be judged again after a keyring change without asking for the password.
// The session key opens only this message; it is wiped with the object.
class SignedMessage
{
public:
    SignedMessage() = default;
    SignedMessage(const SignedMessage &other) = default;
    SignedMessage &operator=(const SignedMessage &other);
    ~SignedMessage();

    bool isEmpty() const { return sessionKey.isEmpty(); }
    void clear();

    QByteArray message;
    QByteArray sessionKey; // as GnuPG gives it: "ALGO:HEX"
};

// A fingerprint or keygrip held as bytes rather than hex text: a big keyring's listing keeps
// tens of thousands of them.
struct HexId {
    std::array<quint8, 32> bytes{};
    quint8 size = 0;
    static HexId fromHex(const char *hex);
    bool isEmpty() const { return size == 0; }
    bool operator==(const HexId &other) const = default;
};
size_t qHash(const HexId &id, size_t seed = 0) noexcept;

// The one gateway to GPGME: owns the engine context, the cached key list and the password
// cache, and performs every OpenPGP operation. Lives on the GUI thread; only generateKey may
// be called from a worker thread (its keyDBChanged then reaches GUI receivers queued).
class GpgContext : public QObject
{
    Q_OBJECT

public:
    // Sets up GPGME for bin/gpg and keydb of the application directory and lists the keys.
    explicit GpgContext(QObject *parent = nullptr);
    // Releases the engine context; wipes the password cache.
    ~GpgContext() override;

    GpgContext(const GpgContext &) = delete;
    GpgContext &operator=(const GpgContext &) = delete;

    // --- Keyring model ---

    // Lists the keyring afresh from the engine (public keys, privkey set where a secret part exists).
    GpgKeyList listKeys();
    // First cached key whose id equals ID exactly (case-sensitive); an empty record when none.
    GpgKey getKeyById(const QString &id) const;
    // First cached key whose fingerprint equals FPR exactly (no spaces); an empty record when none.
    GpgKey getKeyByFpr(const QString &fpr) const;
    // The cached key list, rebuilt before any other receiver of keyDBChanged runs; key lists
    // show it instead of listing the keyring once more.
    const GpgKeyList &getKeys() const { return keyList; }
    // The engine's key record for an id or fingerprint, secret key first, then public; null when
    // absent. The caller owns the reference (gpgme_key_unref).
    gpgme_key_t getKeyDetails(const QString &uid);
    // Groups of four characters separated by single spaces (length a multiple of 4 and > 4), else unchanged.
    static QString beautifyFingerprint(QString fingerprint);
    // The engine's description of ERR, decoded as UTF-8.
    static QString gpgErrString(gpgme_error_t err);
    // GPGME's version string.
    static QString getGpgmeVersion();
    // Writes "[Error] Source: ..." to the debug output when ERR is non-zero; returns ERR.
    static gpgme_error_t checkErr(gpgme_error_t err);
    // The same with COMMENT in the line ("[Error "comment"] Source: ...").
    static gpgme_error_t checkErr(gpgme_error_t err, const QString &comment);

    // --- Text operations (all output ASCII-armoured) ---

    // Encrypts INBUFFER to the keys with the ids in UIDLIST (always trusting them) into OUTBUFFER.
    // Shows "No Key Selected" for an empty list and "Error encrypting:" when the engine fails.
    bool encrypt(QStringList *uidList, const QByteArray &inBuffer, QByteArray *outBuffer);
    // Decrypts INBUFFER into OUTBUFFER, verifying the signatures inside as it goes; failures
    // other than a cancelled password show "Error decrypting:". When SIGNEDBY is given, it
    // receives the message and its session key if the message carried signatures (else it is
    // emptied), for verifyDecrypted.
    bool decrypt(const QByteArray &inBuffer, QByteArray *outBuffer, SignedMessage *signedBy = nullptr);
    // The "Error decrypting:" box's text for ERR; RECIPIENT, the first recipient of the message,
    // names the key that is missing; a recipient whose key answered means a damaged message.
    // ARMOURED: the input was armoured text, whose damage is named as such.
    static QString decryptErrorText(gpgme_error_t err, gpgme_recipient_t recipient, bool armoured = false);
    // Clear-signs INBUFFER with the keys in UIDLIST and appends the signed text to OUTBUFFER.
    bool sign(QStringList *uidList, const QByteArray &inBuffer, QByteArray *outBuffer);
    // Verifies a clear-signed text; the signature list belongs to the context and is valid until
    // its next operation; null when the engine reported an error.
    gpgme_signature_t verify(QByteArray inBuffer);
    // Decrypts MESSAGE again with its session key (no password) and returns its signatures,
    // judged against the keyring as it is now; valid as verify's; null on an engine error.
    gpgme_signature_t verifyDecrypted(const SignedMessage &message);
    // 2: the whole (trimmed) text is one clear-signed message; 1: one is embedded; 0: none.
    static int textIsSigned(const QByteArray &text);
    // Puts a line feed before an armour header that does not start a line.
    static void preventNoDataErr(QByteArray *in);
    // Appends the whole content of DATAIN to OUTBUFFER; 0 or the error code.
    gpgme_error_t readToBuffer(gpgme_data_t dataIn, QByteArray *outBuffer);

    // --- Passwords ---

    // GPGME's passphrase callback; HOOK is the context. Forwards to passphrase().
    static gpgme_error_t passphraseCb(void *hook, const char *uid_hint, const char *passphrase_info,
                                      int last_was_bad, int fd);
    // Answers a password request from the cache or the "Enter Password" dialog and writes it
    // (plus a line feed) to FD; GPG_ERR_CANCELED when the user cancels.
    gpgme_error_t passphrase(const char *uid_hint, const char *passphrase_info, int last_was_bad, int fd);
    // Overwrites the cached password with zeros and empties it.
    void clearPasswordCache();

    // --- Keyring changes and exports ---

    // Shows the error boxes of operations that ran on a worker thread, which cannot show them itself.
    void showDeferredMessages();

    // Imports armoured or binary key material; emits keyDBChanged.
    GpgImportInformation importKey(QByteArray inBuffer);
    // Replaces OUTBUFFER with the armoured public keys of the ids, in list order. False (and the
    // "Export Keys Error" box) only for an empty list.
    bool exportKeys(QStringList *uidList, QByteArray *outBuffer);
    // Replaces OUTBUFFER with the armoured secret key of UID followed by its armoured public key.
    // The key's password is asked through the password question. Returns 0 when the secret
    // block is in OUTBUFFER, the code GPG_ERR_CANCELED when the question was cancelled, and
    // the engine's error otherwise (OUTBUFFER then holds only the public key).
    gpgme_error_t exportSecretKey(const QString &uid, QByteArray *outBuffer);
    // Reads the keys of the GnuPG 2 home HOME: its keybox and private-keys-v1.d are copied to a
    // private temporary folder (removed afterwards, its agent ended), so HOME itself is never
    // written to. Each secret key is exported with its own password, asked through the password
    // question; a classic pubring.gpg beside private-keys-v1.d only serves to find the key pairs
    // (its keys are read from the file itself by the caller).
    GpgHomeKeys readKeysOfHome(const QString &home);
    // Runs bin/gpg --homedir keydb --batch ARGUMENTS (no shell, at most 30 s) and collects its output.
    void executeGpgCommand(const QStringList &arguments, QByteArray *stdOut, QByteArray *stdErr);
    // Deletes the keys (with their secret parts) without questions; emits keyDBChanged once.
    void deleteKeys(QStringList *uidList);
    // Generates a key from a GnuPG parameter block whose characters are bytes (Latin-1 code
    // points; user ids and password as UTF-8 bytes); callable from a worker thread. Emits keyDBChanged.
    // Returns the engine's result: 0 when the key was made.
    gpgme_error_t generateKey(QString *buffer);

signals:
    // The keyring changed (import, deletion, generation); the cached list is already rebuilt
    // when other receivers run.
    void keyDBChanged();

private slots:
    // keyList = listKeys()
    void refreshKeyList();

private:
    // Streams files on a worker and relays its password questions here, under the same rules.
    friend class FileOperation;

    static gpgme_error_t statusCb(void *hook, const char *keyword, const char *args);
    gpgme_key_t firstPublicKey(const QString &uid);
    gpgme_error_t exportSecretWith(gpgme_ctx_t ctx, const QString &uid, QByteArray *outBuffer);
    // The public keys of UIDS in list order (null where none matches); the caller unrefs them.
    std::vector<gpgme_key_t> publicKeysFor(const QStringList &uids);
    // One unarmoured export of the fingerprints FPRS, armoured again key by key.
    bool exportCachedKeys(const QList<QByteArray> &fprs, QHash<QByteArray, QByteArray> *blocks);
    void runGpg(const QStringList &arguments, QByteArray *stdOut, QByteArray *stdErr, int timeoutMs);
    bool agentKeygrips(QSet<QByteArray> *grips);
    void beginPasswordAttempts();
    bool retryAfterBadPassword(gpgme_error_t err, int attempt, bool keepEarlierAnswers = true);
    void endPasswordAttempts(gpgme_error_t err);
    bool rememberPassword();
    void showCritical(const QString &title, const QString &text);

    // Key generation runs on a worker thread on this same context. A GUI-thread operation
    // that still reaches the context meanwhile (say, a keyserver reply) waits for it here
    // instead of driving GPGME from two threads at once.
    QRecursiveMutex engineMutex;
    gpgme_ctx_t context = nullptr;
    gpgme_data_t importData = nullptr; // data of the import in progress
    gpgme_error_t lastError = 0;
    QByteArray passwordCache;          // UTF-8 bytes of the last confirmed password
    Settings settings;
    GpgKeyList keyList;
    QHash<QString, qsizetype> keyIndexById; // first position of each id in keyList
    QList<std::pair<QString, QString>> deferredMessages; // title, text
    QString gpgBinPath;
    QString gpgHomePath;
    QString agentSocket; // the agent of gpgHomePath, asked once which secret keys it holds
    // Subkey fingerprint -> keygrip; both are fixed for a key's life, so only keys new to a
    // listing need GnuPG to compute their keygrips.
    QHash<HexId, HexId> keygripCache;
    // GnuPG in loopback mode ends an operation at the first wrong password, so the operation is
    // run again. Within one operation the answers of the last run are kept, so that on the next
    // run the questions before the refused one are answered again and only the refused one is
    // asked anew (two signers with different passwords). Wiped when the operation ends.
    bool passwordRetry = false;
    // The code of GnuPG's last FAILURE or ERROR status line: GPGME calls some failed signings
    // and secret key exports a success.
    gpgme_error_t lastFailure = 0;
    QList<QByteArray> runAnswers;
    QList<QByteArray> acceptedAnswers;
};

} // namespace GpgME
