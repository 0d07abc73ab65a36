#include "mime/mimemessage.h"

#include <QMimeDatabase>
#include <QStringDecoder>
#include <QUrl>

namespace MimeMessage {

namespace {

const QString ContentType = QStringLiteral("Content-Type");
const QString TransferEncoding = QStringLiteral("Content-Transfer-Encoding");
const QString Disposition = QStringLiteral("Content-Disposition");

// Nesting deeper than this is not split further; its part is listed as it is.
const int MaxDepth = 16;

// An RFC 2231 value, charset'language'percent-encoded.
QString decodeExtended(const QString &value)
{
    const qsizetype first = value.indexOf(QLatin1Char('\''));
    const qsizetype second = first < 0 ? -1 : value.indexOf(QLatin1Char('\''), first + 1);
    if (second < 0)
        return QUrl::fromPercentEncoding(value.toLatin1());
    const QByteArray bytes = QByteArray::fromPercentEncoding(value.mid(second + 1).toLatin1());
    return decodeText(bytes, value.left(first));
}

// PARAM of FIELD in its RFC 2231 forms: param*, or the pieces param*0*, param*1, ...
QString extendedParam(const Header &header, const QString &field, const QString &param)
{
    for (const HeadElem &elem : header.headElems) {
        if (elem.field != field)
            continue;
        const QString whole = elem.params.value(param + QLatin1Char('*'));
        if (!whole.isEmpty())
            return decodeExtended(unquote(whole));
        // Continued values: the first piece carries the charset; all are joined before decoding.
        QString joined;
        bool encoded = false;
        for (int i = 0; i < 100; ++i) {
            const QString key = param + QLatin1Char('*') + QString::number(i);
            if (elem.params.contains(key + QLatin1Char('*'))) {
                joined += unquote(elem.params.value(key + QLatin1Char('*')));
                encoded = encoded || i == 0;
            } else if (elem.params.contains(key)) {
                joined += unquote(elem.params.value(key));
            } else {
                break;
            }
        }
        return encoded ? decodeExtended(joined) : joined;
    }
    return QString();
}

bool blank(const QByteArray &bytes)
{
    return bytes.trimmed().isEmpty();
}

// What is left after a closing delimiter (an empty line, say) is no part.
bool isPart(const MimePart &part)
{
    return part.header.has(ContentType) || !blank(content(part));
}

// The first delimiter line of a nested multipart body gives its boundary. The parameter may
// have lost its end where it held "=" (everything after a second "=" of a parameter is
// dropped), but what is left of it is the boundary's beginning.
QByteArray nestedBoundary(const MimePart &part)
{
    QString param = part.header.getParam(ContentType, QStringLiteral("boundary"));
    param.remove(QLatin1Char('"'));
    const QByteArray prefix = "--" + param.toLatin1();
    for (const QByteArray &line : part.body.split('\n')) {
        if (line.size() > 2 && line.startsWith(prefix))
            return line.mid(2).trimmed();
    }
    return QByteArray();
}

QList<MimePart> nestedParts(const MimePart &part)
{
    const QByteArray boundary = nestedBoundary(part);
    if (boundary.isEmpty() || boundary.contains('"'))
        return {};
    QByteArray message = "Content-Type: " + part.header.getValue(ContentType).toLatin1() + "; boundary=\""
                         + boundary + "\"\n" + part.body;
    return Mime(&message).parts();
}

void collect(const MimePart &part, int depth, Split &out)
{
    const QString type = part.header.getValue(ContentType);
    if (type == QLatin1String("text/plain")
        && part.header.getValue(TransferEncoding) != QLatin1String("base64")) {
        out.texts << partText(part);
        return;
    }
    if (!isPart(part))
        return;

    if (type.startsWith(QLatin1String("multipart/")) && depth < MaxDepth) {
        const QList<MimePart> parts = nestedParts(part);
        if (!parts.isEmpty()) {
            if (type == QLatin1String("multipart/alternative")) {
                // The plain text copy; without one, the last (richest) alternative.
                for (const MimePart &alt : parts) {
                    if (alt.header.getValue(ContentType) == QLatin1String("text/plain")) {
                        collect(alt, depth + 1, out);
                        return;
                    }
                }
                collect(parts.last(), depth + 1, out);
            } else if (type == QLatin1String("multipart/signed")) {
                collect(parts.first(), depth + 1, out);
                for (qsizetype i = 1; i < parts.size(); ++i) {
                    if (isPart(parts.at(i)))
                        out.attachments << parts.at(i);
                }
            } else {
                for (const MimePart &inner : parts)
                    collect(inner, depth + 1, out);
            }
            return;
        }
    }
    out.attachments << part;
}

} // namespace

void toLineFeeds(QByteArray *message)
{
    const qsizetype lineEnd = message->indexOf('\n');
    if (lineEnd > 0 && message->at(lineEnd - 1) == '\r')
        message->replace("\r\n", "\n");
}

QByteArray content(const MimePart &part)
{
    QByteArray bytes = part.body;
    if (bytes.startsWith("\n\n"))
        bytes.remove(0, 2);
    // The line feed before a delimiter belongs to the delimiter.
    if (bytes.endsWith("\n--"))
        bytes.chop(3);
    else if (bytes == "--")
        bytes.clear();

    const QString encoding = part.header.getValue(TransferEncoding).toLower();
    if (encoding == QLatin1String("base64"))
        return QByteArray::fromBase64(bytes);
    if (encoding == QLatin1String("quoted-printable")) {
        QByteArray decoded;
        Mime::quotedPrintableDecode(bytes, decoded);
        return decoded;
    }
    return bytes;
}

QString decodeText(const QByteArray &bytes, const QString &charset)
{
    const QString name = unquote(charset).trimmed();
    if (!name.isEmpty()) {
        QStringDecoder decoder(name.toLatin1().constData());
        if (decoder.isValid())
            return decoder.decode(bytes);
    }
    return QString::fromUtf8(bytes);
}

QString partText(const MimePart &part)
{
    return decodeText(content(part), part.header.getParam(ContentType, QStringLiteral("charset")));
}

QString unquote(const QString &value)
{
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        return value.mid(1, value.size() - 2);
    return value;
}

Split split(QByteArray *message)
{
    Split out;
    const Mime mime(message);
    for (const MimePart &part : mime.parts())
        collect(part, 1, out);
    return out;
}

QString joinTexts(const QStringList &texts)
{
    QStringList pieces;
    for (QString text : texts) {
        while (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        pieces << text;
    }
    return pieces.isEmpty() ? QString() : pieces.join(QStringLiteral("\n\n")) + QLatin1Char('\n');
}

QString declaredName(const MimePart &part)
{
    const Header &h = part.header;
    QString name = unquote(h.getParam(ContentType, QStringLiteral("name")));
    if (name.isEmpty())
        name = extendedParam(h, ContentType, QStringLiteral("name"));
    if (name.isEmpty())
        name = unquote(h.getParam(Disposition, QStringLiteral("filename")));
    if (name.isEmpty())
        name = extendedParam(h, Disposition, QStringLiteral("filename"));
    return name;
}

QString safeFileName(const MimePart &part, int number)
{
    QString name = declaredName(part);
    // Only the final component: a folder part (with "..") or a Windows-style path never
    // leads out of the folder the file is written to.
    name = name.mid(qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\'))) + 1);
    name.removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
    name = name.trimmed();
    // No leading dot: a hidden file would escape the attachment folder's reminder.
    while (name.startsWith(QLatin1Char('.')))
        name = name.mid(1).trimmed();
    if (!name.isEmpty())
        return name;

    name = QStringLiteral("attachment") + QString::number(number);
    const QString type = part.header.getValue(ContentType).toLower();
    const QString suffix = type.isEmpty() ? QString() : QMimeDatabase().mimeTypeForName(type).preferredSuffix();
    if (!suffix.isEmpty())
        name += QLatin1Char('.') + suffix;
    return name;
}

} // namespace MimeMessage
