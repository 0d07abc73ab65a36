#pragma once

// The HKP keyserver protocol: lookup URLs, the machine-readable index reply, and the check that
// a fetched key block holds only the key that was asked for. No widgets, no engine.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace Hkp {

// One key of an index response.
struct IndexKey {
    QStringList uids;
    QDateTime created; // invalid when the server sent no usable time
    QString keyId;     // as the server sent it
    QString tag;       // "expired", "revoked", "disabled" or empty
    bool struckOut = false;
};

enum class IndexOutcome {
    Keys,                   // an index, possibly empty
    NoKeysFound,
    TooManyResponses,
    InsufficientlySpecific,
    ServerMessage,          // an error page whose reason is shown as it is
    Rejected,               // an HTTP error with a short plain-text reason (serverMessage)
    Unreachable             // nothing usable came back
};

struct IndexResponse {
    IndexOutcome outcome = IndexOutcome::Unreachable;
    QString serverMessage;
    QList<IndexKey> keys;
};

// Reads a search reply's body. HTTPSTATUS is the reply's HTTP status (0 when there was none),
// FAILED whether the network layer reported an error. Never fails on bad input.
IndexResponse parseIndexResponse(const QByteArray &body, int httpStatus, bool failed);

QUrl searchUrl(const QString &keyServer, const QString &text);
QUrl fetchUrl(const QUrl &keyServer, const QString &keyId);

// The key id as a lookup names it: no spaces, no "0x", upper case.
QString normalisedKeyId(QString id);

// Whether KEYID (spaces and "0x" allowed) is an 8, 16 or 40 digit hex id a lookup may ask for.
bool isLookupKeyId(const QString &keyId);

// Which keys of a gpg --with-colons --with-fingerprint listing answer a request for KEYID:
// KEEP the matching primary fingerprints, OTHERS the rest (both empty when none matches).
struct KeySelection {
    QStringList keep;
    QStringList others;
};
KeySelection selectRequestedKeys(const QByteArray &colonListing, const QString &keyId);

// Of the key material DATA, keeps only the keys whose fingerprint, key id or one of whose
// subkeys matches KEYID, armoured. A keyserver is not trusted to send only what was asked.
// Runs the application folder's bin/gpg on a scratch home.
QByteArray keepRequestedKeys(const QByteArray &data, const QString &keyId);

// The port of plain HKP ("http" entries); tests point it at a local server.
quint16 hkpPort();
void setHkpPort(quint16 port);

// Walks a reply body line by line. Lines lose their "\n" or "\r\n".
class LineReader
{
public:
    static constexpr int DefaultLimit = 1024; // one read takes at most 1023 bytes

    explicit LineReader(const QByteArray &data);

    bool atEnd() const { return m_pos >= m_data.size(); }

    // At most LIMIT - 1 bytes; the rest of a longer line comes back on the next call.
    QByteArray next(int limit = DefaultLimit);
    // The next whole line, without moving on.
    QByteArray peekWhole() const;
    void skipWhole();

private:
    const QByteArray &m_data;
    qsizetype m_pos = 0;
};

} // namespace Hkp
