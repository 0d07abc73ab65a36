// Fuzzes what a keyserver controls: the index reply (with any status), the gpg listing of a
// fetched block as the peer check reads it, and the texts that end up in lookup URLs.
#include "net/hkpclient.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    static const int statuses[] = {200, 404, 400, 500, 501, 0, 301, 502};
    const int status = statuses[data[0] % (sizeof statuses / sizeof statuses[0])];
    const bool failed = data[1] & 1;
    const QByteArray body(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));

    const Hkp::IndexResponse response = Hkp::parseIndexResponse(body, status, failed);
    for (const Hkp::IndexKey &key : response.keys)
        (void)Hkp::fetchUrl(QUrl(QStringLiteral("https://keys.example.org")), key.keyId);

    // The first line names the asked id, the rest is the listing.
    const qsizetype nl = body.indexOf('\n');
    const QString asked = QString::fromUtf8(nl < 0 ? body : body.left(nl));
    const Hkp::KeySelection selection = Hkp::selectRequestedKeys(nl < 0 ? QByteArray() : body.mid(nl + 1), asked);
    if (selection.keep.isEmpty() && !selection.others.isEmpty())
        __builtin_trap(); // others are only named when something is kept

    (void)Hkp::searchUrl(asked, QString::fromUtf8(body));
    return 0;
}
