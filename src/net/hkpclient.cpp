#include "net/hkpclient.h"

#include "core/appdir.h"
#include "core/gpghome.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace Hkp {

namespace {

constexpr quint16 DefaultHkpPort = 11371;
quint16 s_hkpPort = DefaultHkpPort;

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "%" and two hex digits in either case; a "%" without them stays as it is.
QByteArray percentDecoded(const QByteArray &field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field.at(i) == '%' && i + 1 < field.size() && field.at(i + 1) == '%') {
            // SKS writes a literal "%" as "%%".
            out += '%';
            i += 1;
        } else if (field.at(i) == '%' && i + 2 < field.size() && hexValue(field.at(i + 1)) >= 0
                   && hexValue(field.at(i + 2)) >= 0) {
            out += char(hexValue(field.at(i + 1)) * 16 + hexValue(field.at(i + 2)));
            i += 2;
        } else {
            out += field.at(i);
        }
    }
    return out;
}

// Split first, decode each field afterwards: an escaped ":" inside a user id must not split it.
QStringList splitRecord(const QByteArray &line)
{
    QStringList fields;
    const QList<QByteArray> raw = line.split(':');
    fields.reserve(raw.size());
    for (const QByteArray &f : raw)
        fields << QString::fromUtf8(percentDecoded(f));
    return fields;
}

bool isRecord(const QString &type, const char *name)
{
    return type.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// SKS and Hockeypuck send the expiry time but no "e" flag: a time in the past is expired too.
bool expiredByDate(const QStringList &pubFields)
{
    bool ok = false;
    const qlonglong expires = pubFields.value(5).toLongLong(&ok);
    return ok && expires > 0 && expires <= QDateTime::currentSecsSinceEpoch();
}

QString tagFor(const QString &flags, bool expired)
{
    QString tag;
    if (expired || flags.contains(QLatin1Char('e')))
        tag = QStringLiteral("expired");
    if (flags.contains(QLatin1Char('r')))
        tag = QCoreApplication::translate("KeyServerImportDialog", "revoked");
    if (flags.contains(QLatin1Char('d')))
        tag = QCoreApplication::translate("KeyServerImportDialog", "disabled");
    return tag;
}

// No index record starts with "<"; an error page in HTML does.
bool looksLikeHtml(const QByteArray &body)
{
    for (const char c : body) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            return c == '<';
    }
    return false;
}

// The first line of a plain-text reason, as a short plain text.
QString shortReason(const QByteArray &body)
{
    constexpr int MaxLength = 160;
    LineReader reader(body);
    while (!reader.atEnd()) {
        QString line = QString::fromUtf8(reader.next()).simplified();
        line.removeIf([](QChar c) { return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format; });
        if (line.isEmpty())
            continue;
        if (line.size() > MaxLength)
            line = line.left(MaxLength - 1) + QChar(0x2026);
        return line;
    }
    return QString();
}

QString gpgProgram()
{
    return AppDir::file(QStringLiteral("bin/gpg"));
}

QByteArray runGpg(const QString &home, const QStringList &args, const QByteArray &input = QByteArray())
{
    QProcess proc;
    QStringList all{QStringLiteral("--homedir"), home, QStringLiteral("--batch"), QStringLiteral("--no-tty"),
                    QStringLiteral("--no-autostart")};
    all += args;
    proc.start(gpgProgram(), all);
    if (!proc.waitForStarted())
        return QByteArray();
    if (!input.isEmpty())
        proc.write(input);
    proc.closeWriteChannel();
    proc.waitForFinished(30000);
    return proc.readAllStandardOutput();
}

} // namespace

QString normalisedKeyId(QString id)
{
    id = id.trimmed().remove(QLatin1Char(' ')).toUpper();
    if (id.startsWith(QLatin1String("0X")))
        id.remove(0, 2);
    return id;
}

LineReader::LineReader(const QByteArray &data)
    : m_data(data)
{
}

static QByteArray chopped(QByteArray line)
{
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

QByteArray LineReader::next(int limit)
{
    const qsizetype start = m_pos;
    qsizetype end = m_data.indexOf('\n', start);
    end = end < 0 ? m_data.size() : end + 1;
    if (limit > 0 && end - start > limit - 1)
        end = start + limit - 1;
    m_pos = end;
    return chopped(m_data.mid(start, end - start));
}

QByteArray LineReader::peekWhole() const
{
    qsizetype end = m_data.indexOf('\n', m_pos);
    end = end < 0 ? m_data.size() : end + 1;
    return chopped(m_data.mid(m_pos, end - m_pos));
}

void LineReader::skipWhole()
{
    const qsizetype end = m_data.indexOf('\n', m_pos);
    m_pos = end < 0 ? m_data.size() : end + 1;
}

quint16 hkpPort()
{
    return s_hkpPort;
}

void setHkpPort(quint16 port)
{
    s_hkpPort = port;
}

// An "http" entry speaks HKP on its own port; an "https" entry uses the standard port.
static QUrl lookupUrl(const QUrl &keyServer)
{
    QUrl url;
    url.setScheme(keyServer.scheme());
    url.setHost(keyServer.host());
    if (keyServer.scheme() != QLatin1String("https"))
        url.setPort(hkpPort());
    url.setPath(QStringLiteral("/pks/lookup"));
    return url;
}

QUrl searchUrl(const QString &keyServer, const QString &text)
{
    QUrl url = lookupUrl(QUrl(keyServer));
    // The search text is one query value, escaped whole: "&", "#", "+" or "=" in it are text.
    url.setQuery(QStringLiteral("search=") + QString::fromLatin1(QUrl::toPercentEncoding(text))
                     + QStringLiteral("&op=index&options=mr"),
                 QUrl::StrictMode);
    return url;
}

QUrl fetchUrl(const QUrl &keyServer, const QString &keyId)
{
    QUrl url = lookupUrl(keyServer);
    url.setQuery(QStringLiteral("op=get&search=0x") + QString::fromLatin1(QUrl::toPercentEncoding(normalisedKeyId(keyId)))
                     + QStringLiteral("&options=mr"),
                 QUrl::StrictMode);
    return url;
}

IndexResponse parseIndexResponse(const QByteArray &body, int httpStatus, bool failed)
{
    IndexResponse response;
    LineReader reader(body);
    const QByteArray firstLine = reader.next();

    const bool html = looksLikeHtml(body);
    const bool errorPage = !html && firstLine.contains("Error");
    if (errorPage || html || failed || httpStatus >= 400) {
        // Old servers send an "Error" line and the reason on the next; newer ones answer with
        // an HTTP error whose body, plain or HTML, names the reason on some line.
        const QByteArray secondLine = errorPage ? reader.next() : QByteArray();
        if (body.contains("Too many responses"))
            response.outcome = IndexOutcome::TooManyResponses;
        else if (body.contains("No keys found"))
            response.outcome = IndexOutcome::NoKeysFound;
        else if (body.contains("Insufficiently specific words"))
            response.outcome = IndexOutcome::InsufficientlySpecific;
        else if (httpStatus == 404) // whatever the body says ("No key found for e-mail address ...")
            response.outcome = IndexOutcome::NoKeysFound;
        else if (errorPage && !secondLine.trimmed().isEmpty()) {
            response.outcome = IndexOutcome::ServerMessage;
            response.serverMessage = QString::fromLatin1(secondLine);
        } else if (!html && ((httpStatus >= 400 && httpStatus < 500) || httpStatus == 501)
                   && !shortReason(body).isEmpty()) {
            // The server turned the search down and said why ("Invalid search query!").
            response.outcome = IndexOutcome::Rejected;
            response.serverMessage = shortReason(body);
        } else
            response.outcome = IndexOutcome::Unreachable;
        return response;
    }

    // The info record is optional: the first line may already be a key.
    response.outcome = IndexOutcome::Keys;
    LineReader records(body);
    bool currentKey = false;
    bool strikeOut = false;
    while (!records.atEnd()) {
        const QStringList fields = splitRecord(records.next());
        const QString &type = fields.first();
        if (isRecord(type, "pub")) {
            // pub:keyid:algo:keylen:creationdate:expirationdate:flags
            if (fields.size() < 2 || fields.at(1).isEmpty()) {
                currentKey = false;
                continue;
            }
            IndexKey key;
            key.keyId = fields.at(1);
            const QString flags = fields.size() > 6 ? fields.at(6) : QString();
            key.tag = tagFor(flags, expiredByDate(fields));
            strikeOut = !key.tag.isEmpty();
            key.struckOut = strikeOut;
            if (fields.size() > 4) {
                bool ok = false;
                const qlonglong secs = fields.at(4).toLongLong(&ok);
                if (ok)
                    key.created = QDateTime::fromSecsSinceEpoch(secs);
            }
            // The first user id follows its pub record. A key without one (servers drop
            // unverified user ids) must not swallow the next record.
            if (!records.atEnd() && isRecord(QString::fromLatin1(records.peekWhole().left(4)), "uid:")) {
                const QStringList uid = splitRecord(records.peekWhole());
                records.skipWhole();
                if (uid.size() > 1)
                    key.uids << uid.at(1);
            }
            response.keys << key;
            currentKey = true;
        } else if (isRecord(type, "uid")) {
            // uid:user id:creationdate:expirationdate:flags
            if (!currentKey || fields.size() < 2)
                continue;
            response.keys.last().uids << fields.at(1);
        }
    }
    return response;
}

bool isLookupKeyId(const QString &keyId)
{
    static const QRegularExpression hexId(QStringLiteral("^(?:[0-9A-F]{8}|[0-9A-F]{16}|[0-9A-F]{40})$"));
    return hexId.match(normalisedKeyId(keyId)).hasMatch();
}

KeySelection selectRequestedKeys(const QByteArray &colonListing, const QString &keyId)
{
    KeySelection selection;
    if (!isLookupKeyId(keyId))
        return selection;
    const QString wanted = normalisedKeyId(keyId);

    // Anyone can bind someone else's public key to their own key as a subkey, so a key whose
    // primary key is the asked one wins. Only signatures name a subkey, and a signing subkey
    // carries its owner's back-signature: that match counts when no primary key matched, and
    // only when one key alone holds it.
    QStringList primaries;
    QStringList primaryMatches;
    QStringList signingSubkeyMatches;
    QString primary;
    bool inSubkey = false;
    bool signingSubkey = false;
    for (const QByteArray &line : colonListing.split('\n')) {
        const QList<QByteArray> f = line.split(':');
        if (f.size() < 10)
            continue;
        if (f.at(0) == "pub") {
            primary.clear();
            inSubkey = false;
        } else if (f.at(0) == "sub") {
            inSubkey = true;
            signingSubkey = f.size() > 11 && f.at(11).contains('s');
        } else if (f.at(0) == "fpr") {
            const QString fpr = QString::fromLatin1(f.at(9)).toUpper();
            if (!inSubkey && primary.isEmpty()) {
                primary = fpr;
                primaries << fpr;
                if (fpr.endsWith(wanted) && !primaryMatches.contains(fpr))
                    primaryMatches << fpr;
            } else if (inSubkey && signingSubkey && !primary.isEmpty() && fpr.endsWith(wanted)
                       && !signingSubkeyMatches.contains(primary)) {
                signingSubkeyMatches << primary;
            }
        }
    }
    selection.keep = primaryMatches;
    if (selection.keep.isEmpty() && signingSubkeyMatches.size() == 1)
        selection.keep = signingSubkeyMatches;
    if (selection.keep.isEmpty())
        return selection;
    for (const QString &fpr : std::as_const(primaries)) {
        if (!selection.keep.contains(fpr) && !selection.others.contains(fpr))
            selection.others << fpr;
    }
    return selection;
}

QByteArray keepRequestedKeys(const QByteArray &data, const QString &keyId)
{
    if (!isLookupKeyId(keyId) || data.isEmpty())
        return QByteArray();

    // Read the block in a scratch home of its own, keep what matches, hand back only that.
    QTemporaryDir scratch;
    if (!scratch.isValid() || !GpgHome::prepare(scratch.path()))
        return QByteArray();
    const QString home = scratch.path();
    runGpg(home, {QStringLiteral("--import")}, data);
    const QByteArray listing = runGpg(home, {QStringLiteral("--with-colons"), QStringLiteral("--with-fingerprint"),
                                             QStringLiteral("--with-fingerprint"), QStringLiteral("--list-keys")});
    const KeySelection selection = selectRequestedKeys(listing, keyId);

    QByteArray kept;
    if (!selection.keep.isEmpty()) {
        // An export by fingerprint would also take a key that holds it as a subkey: the others
        // leave the scratch home, and what is left goes out whole.
        if (!selection.others.isEmpty())
            runGpg(home, QStringList{QStringLiteral("--yes"), QStringLiteral("--delete-keys")} + selection.others);
        kept = runGpg(home, {QStringLiteral("--armor"), QStringLiteral("--export")});
    }
    GpgHome::endAgent(home);
    return kept;
}

} // namespace Hkp
