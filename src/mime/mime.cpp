/*
 * Splits a MIME message into its parts, reads header fields and decodes quoted-printable text.
 * Constructing a Mime runs splitParts, which takes the boundary from the message, cuts at its
 * occurrences and collects the parts in m_parts. parseHeader turns each part's header block into
 * the list that Header's lookups search, and getHeader uses it for the block at the top of a
 * message. Part bodies are stored undecoded, and the structure is recognised by bare line feeds.
 */
#include "mime/mime.h"

#include <cstring>

namespace {

// A piece of the message as text: one byte per character, up to its first zero byte.
QString latin1(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.constData(), qstrnlen(bytes.constData(), size_t(bytes.size())));
}

// Names must match exactly, including case, and the first of several equal fields wins. The
// pointer is into ELEMS, so it holds only while that list is unchanged.
const HeadElem *findElem(const QList<HeadElem> &elems, const QString &field)
{
    for (const HeadElem &elem : elems) {
        if (elem.field == field)
            return &elem;
    }
    return nullptr;
}

} // namespace

QString Header::getValue(const QString &field) const
{
    const HeadElem *elem = findElem(headElems, field);
    return elem ? elem->value : QString();
}

QString Header::getParam(const QString &field, const QString &param) const
{
    const HeadElem *elem = findElem(headElems, field);
    return elem ? elem->params.value(param) : QString();
}

bool Header::has(const QString &field) const
{
    // Tells a missing field from one with an empty value, which getValue returns alike.
    return findElem(headElems, field) != nullptr;
}

Mime::Mime(QByteArray *message)
{
    splitParts(message);
}

bool Mime::isMime(const QByteArray *message)
{
    return message->startsWith("Content-Type:");
}

Header Mime::getHeader(const QByteArray *message)
{
    const qsizetype end = message->indexOf("\n\n");
    // A copy, because parseHeader unfolds the block in place.
    QByteArray block = end < 0 ? *message : message->left(end);
    Header header;
    header.headElems = parseHeader(&block);
    return header;
}

QList<HeadElem> Mime::parseHeader(QByteArray *header)
{
    // A continuation line that starts with a tab stays a line of its own.
    header->replace("\n ", " ");

    QList<HeadElem> elems;
    const QList<QByteArray> lines = header->split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> pieces = line.split(':');
        // A line without a colon (an empty line, a tab continuation, the rest of a closing
        // delimiter) names no field.
        if (pieces.size() < 2)
            continue;

        HeadElem elem;
        elem.field = latin1(pieces.at(0).trimmed());
        // Only the second piece: whatever follows a second colon is dropped.
        const QByteArray &valueText = pieces.at(1);
        if (!valueText.contains(';')) {
            elem.value = latin1(valueText.trimmed());
        } else {
            // For text/plain; charset="utf-8" the value is text/plain and the parameter charset
            // keeps its quotation marks.
            const QList<QByteArray> params = valueText.split(';');
            elem.value = latin1(params.at(0).trimmed());
            for (qsizetype i = 1; i < params.size(); ++i) {
                const QList<QByteArray> nameValue = params.at(i).split('=');
                const QString name = latin1(nameValue.at(0).trimmed());
                if (name.isEmpty())
                    continue;
                // A parameter without "=" is kept with an empty value.
                elem.params.insert(name, nameValue.size() > 1 ? latin1(nameValue.at(1).trimmed()) : QString());
            }
        }
        elems.append(elem);
    }
    return elems;
}

void Mime::splitParts(QByteArray *message)
{
    const QByteArray &m = *message;
    const qsizetype key = m.indexOf("boundary=\"");
    if (key < 0)
        return;
    // Skips the 10 characters of the search text, so S is the first character of the boundary
    // itself.
    const qsizetype s = key + 10;
    const qsizetype e = m.indexOf("\"\n", s);
    // Covers both a missing closing quote (-1) and an empty boundary; M_parts then gets nothing.
    if (e <= s)
        return;
    const QByteArray boundary = m.mid(s, e - s);

    // Starting behind the declaration keeps the boundary's own definition from counting as a
    // delimiter.
    qsizetype a = e;
    for (;;) {
        const qsizetype at = m.indexOf(boundary, a);
        if (at < 0)
            break;
        // Past the line feed that ends the delimiter line.
        const qsizetype h = at + boundary.size() + 1;
        if (h > m.size())
            break;
        const qsizetype b = m.indexOf("\n\n", h);
        if (b < 0)
            break;

        MimePart part;
        QByteArray block = m.mid(h, b - h);
        part.header.headElems = parseHeader(&block);
        a = m.indexOf(boundary, b);
        // The body starts with the blank line's two line feeds and runs up to the boundary text,
        // so dashes before that are included.
        part.body = a < 0 ? m.mid(b) : m.mid(b, a - b);
        m_parts.append(part);

        if (a < 0 || a <= h)
            break;
    }
}

void Mime::quotedPrintableDecode(const QByteArray &input, QByteArray &output)
{
    static const char hexDigits[] = "0123456789ABCDEF";
    // strchr also finds the terminating zero, hence the separate test for it.
    const auto isHex = [](char c) { return c != '\0' && std::strchr(hexDigits, c) != nullptr; };

    output.clear();
    const qsizetype n = input.size();
    if (n == 0)
        return;
    // Decoding never lengthens the text, so the input's size is enough room; truncate cuts the
    // rest.
    output.resize(n);
    const char *in = input.constData();
    char *out = output.data();
    qsizetype written = 0;

    qsizetype i = 0;
    while (i < n) {
        if (in[i] != '=') {
            out[written++] = in[i];
            i += 1;
        } else if (i + 2 >= n) {
            // Fewer than two bytes follow: only the "=" goes.
            i += 1;
        } else if (in[i + 1] == '\n') {
            // A soft line break: the "=" and the line end both vanish, joining the lines.
            i += 2;
        } else if (in[i + 1] == '\r' && in[i + 2] == '\n') {
            i += 3;
        } else if (isHex(in[i + 1]) && isHex(in[i + 2])) {
            // "=3D" gives 16 * 3 + 13 = 61, the character "=".
            out[written++] = char(16 * rikFindChar(hexDigits, in[i + 1]) + rikFindChar(hexDigits, in[i + 2]));
            i += 3;
        } else {
            // Not an escape, as with lower-case "=3d": the "=" is dropped and "3d" is copied as
            // plain text.
            i += 1;
        }
    }
    output.truncate(written);
}

int rikFindChar(const char *string, char c)
{
    int i = 0;
    while (string[i] != '\0' && string[i] != c)
        ++i;
    // Without a match this is the string's length (16 for hexDigits), so callers check the
    // character first.
    return i;
}
