#pragma once

#include "mime/mime.h"

#include <QList>
#include <QString>
#include <QStringList>

// What the PGP/MIME step makes of a decrypted message: the texts for the editor and the
// parts to list as attachments. Built on the parser; no widgets.
namespace MimeMessage {

// Mail travels with CR LF line ends; the parser works on line feeds. A message whose first
// line ends in CR LF has all its CR LF pairs turned into LF (one written with LF alone is
// left as it is, so a binary part in it keeps its bytes).
void toLineFeeds(QByteArray *message);

// A part's bytes without the delimiter framing (the blank line before, the line feed and
// hyphens of the next delimiter after), decoded by its Content-Transfer-Encoding: base64 and
// quoted-printable are decoded, every other part is given as it is.
QByteArray content(const MimePart &part);

// BYTES as text in the named charset; UTF-8 when the name is empty or unknown.
QString decodeText(const QByteArray &bytes, const QString &charset);

// The text of a text part, decoded by its transfer encoding and its charset.
QString partText(const MimePart &part);

// A parameter value without the double quotes around it.
QString unquote(const QString &value);

struct Split {
    QStringList texts;
    QList<MimePart> attachments;
};

// Splits a "multipart/mixed" message. Nested multiparts are split too: an alternative gives
// its plain text, a signed part its signed content (its signature becomes an attachment).
Split split(QByteArray *message);

// Texts of several parts, one blank line between them.
QString joinTexts(const QStringList &texts);

// The file name the part gives itself: the "name" parameter of Content-Type, its RFC 2231
// form, or the "filename" of Content-Disposition; unquoted, empty when there is none.
QString declaredName(const MimePart &part);

// A name under which the part can be written into a folder: the final component of the
// declared name without leading dots (so the file is never hidden), or "attachment" with
// NUMBER and an extension from the type when the part gives no usable name.
QString safeFileName(const MimePart &part, int number);

} // namespace MimeMessage
