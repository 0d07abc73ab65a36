// Fuzzes what the sender of a PGP/MIME mail controls: the decrypted message as the MIME step
// reads it (type test, top-level header, parts, nested parts, names, contents) and the
// quoted-printable decoder.
#include "mime/mime.h"
#include "mime/mimemessage.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray message(reinterpret_cast<const char *>(data), qsizetype(size));

    QByteArray decoded;
    Mime::quotedPrintableDecode(message, decoded);
    if (decoded.size() > message.size())
        __builtin_trap(); // the output never grows beyond the input

    (void)Mime::isMime(&message);
    const Header header = Mime::getHeader(&message);
    (void)header.getParam(QStringLiteral("Content-Type"), QStringLiteral("charset"));

    const Mime mime(&message);
    for (const MimePart &part : mime.parts()) {
        (void)MimeMessage::content(part);
        (void)MimeMessage::safeFileName(part, 1);
    }

    MimeMessage::toLineFeeds(&message);
    const MimeMessage::Split split = MimeMessage::split(&message);
    (void)MimeMessage::joinTexts(split.texts);
    for (const MimePart &part : split.attachments) {
        const QString name = MimeMessage::safeFileName(part, 2);
        if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.')))
            __builtin_trap(); // a name that leaves the folder or hides in it
    }
    return 0;
}
