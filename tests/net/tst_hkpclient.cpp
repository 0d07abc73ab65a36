// The keyserver protocol without a network: the index response, the request URLs, and the
// check that a fetched block keeps only the asked key.
#include "net/hkpclient.h"
#include "testsupport.h"

#include <QRandomGenerator>
#include <QTest>
#include <QUrlQuery>

#include <memory>

using Outcome = Hkp::IndexOutcome;
using Response = Hkp::IndexResponse;

// Makes the enum usable as a column type in errorPages_data(). The macro must stand outside any
// namespace and before the first use of the type in addColumn().
Q_DECLARE_METATYPE(Hkp::IndexOutcome)

namespace {
// Full fingerprints of 40 hex digits, which have to match the keys in the fixtures. The long and
// short key ids used below are their last 16 and 8 digits, for example D29E2DC2448718A3 and
// 448718A3 for this one.
const QString AliceFpr = QStringLiteral("AC6BD8F53A29B343387F4BC1D29E2DC2448718A3");
const QString BobFpr = QStringLiteral("0FCC3065BD24A8902180902F85914B3E2E2F7571");
const QString OwnerFpr = QStringLiteral("7AC84B57AC8AD55BB0F87802F3FD3EC7CD218ABD");

} // namespace

// Most tests need neither files nor GnuPG: parse() hands a made-up server answer to the index
// parser, and the URL tests compare the built addresses. keepRequestedKeys() is the exception; it
// runs on real key blocks and has GnuPG list what is left. Between them the tests cover the path
// of a key search: the search URL, the answer or error page, the fetch URL for the chosen key, and
// the filter on the block that comes back.
class HkpClientTest : public QObject
{
    Q_OBJECT

private slots:
    void documentedExample();
    void tags_data();
    void tags();
    void userIds_data();
    void userIds();
    void keyIdsAndLineEnds();
    void errorPages_data();
    void errorPages();
    void malformed_data();
    void malformed();
    void fuzz();
    void searchUrl_data();
    void searchUrl();
    void fetchUrl_data();
    void fetchUrl();
    void keepRequestedKeys_data();
    void keepRequestedKeys();

private:
    // Set in keepRequestedKeys(), the one test that needs it. It is replaced for each row, and the
    // old object is destroyed only after the new one has been built.
    std::unique_ptr<TestAppDir> m_app;
};

// The defaults stand for a normal answer, so tests of the record format pass the body alone;
// errorPages() and fuzz() set the status and the failure flag as well.
static Response parse(const QByteArray &body, int status = 200, bool failed = false)
{
    return Hkp::parseIndexResponse(body, status, failed);
}

void HkpClientTest::documentedExample()
{
    // Counted from 0, field 1 of a pub line is the key id, field 4 the creation time, field 5 the
    // expiry and field 6 the flags. In the first pub line the expiry is empty and the flag is r. A
    // uid line belongs to the last pub line before it.
    const Response r = parse("info:1:2\n"
                             "pub:0123456789ABCDEF:1:2048:1100000000::r\n"
                             "uid:Old Name <old@example.org>:1100000000::\n"
                             "uid:Second Name:1100000000::\n"
                             "pub:FEDCBA9876543210:17:1024:1200000000::\n"
                             "uid:Plain User <plain@example.org>:1200000000::\n");
    QCOMPARE(r.outcome, Outcome::Keys);
    QCOMPARE(r.keys.size(), 2);

    const auto &first = r.keys.at(0);
    QCOMPARE(first.keyId, QStringLiteral("0123456789ABCDEF"));
    QCOMPARE(first.uids, QStringList({QStringLiteral("Old Name <old@example.org>"), QStringLiteral("Second Name")}));
    QCOMPARE(first.tag, QStringLiteral("revoked"));
    QVERIFY(first.struckOut);
    // The creation time is in seconds since the epoch, so the comparison does not depend on the
    // time zone of the machine.
    QCOMPARE(first.created, QDateTime::fromSecsSinceEpoch(1100000000));

    const auto &second = r.keys.at(1);
    QCOMPARE(second.keyId, QStringLiteral("FEDCBA9876543210"));
    QCOMPARE(second.uids, QStringList{QStringLiteral("Plain User <plain@example.org>")});
    QCOMPARE(second.tag, QString());
    QVERIFY(!second.struckOut);
}

void HkpClientTest::tags_data()
{
    QTest::addColumn<QString>("flags");
    QTest::addColumn<QString>("expiry");
    QTest::addColumn<QString>("tag");
    QTest::newRow("none") << "" << "" << "";
    QTest::newRow("expired") << "e" << "" << "expired";
    QTest::newRow("revoked") << "r" << "" << "revoked";
    QTest::newRow("disabled") << "d" << "" << "disabled";
    // A key has one tag at most, even with several flags: disabled goes before revoked, and
    // revoked before expired. The rows give the letters in different orders to show that the order
    // in the answer doesn't matter.
    QTest::newRow("expired+revoked") << "er" << "" << "revoked";
    QTest::newRow("revoked+expired") << "re" << "" << "revoked";
    QTest::newRow("expired+disabled") << "ed" << "" << "disabled";
    QTest::newRow("revoked+disabled") << "rd" << "" << "disabled";
    QTest::newRow("all three") << "dre" << "" << "disabled";
    // SKS and Hockeypuck send no "e": the expiry time alone tells.
    QTest::newRow("expired by date") << "" << "1200000000" << "expired";
    // Here the expiry comes from the time and the revocation from the flag; the ranking is the
    // same as with two flags.
    QTest::newRow("expired by date, revoked") << "r" << "1200000000" << "revoked";
    // This row depends on the clock: it holds as long as the test runs before the given second.
    QTest::newRow("expiry ahead") << "" << "4102444800" << "";
    // Read as a time, 0 would be the start of the epoch, and each key without an expiry would be
    // shown as expired.
    QTest::newRow("expiry 0 is never") << "" << "0" << "";
    // Text that can't be read as a number counts as no expiry and does not spoil the key.
    QTest::newRow("expiry not a number") << "" << "soon" << "";
}

void HkpClientTest::tags()
{
    QFETCH(QString, flags);
    QFETCH(QString, expiry);
    QFETCH(QString, tag);
    // Expiry and flags are put into fields 5 and 6, and the other fields stay the same, so a wrong
    // tag can come from these two columns alone.
    const Response r = parse("info:1:1\npub:0123456789ABCDEF:1:2048:1100000000:" + expiry.toLatin1() + ":"
                             + flags.toLatin1() + "\nuid:U\n");
    QCOMPARE(r.keys.size(), 1);
    QCOMPARE(r.keys.first().tag, tag);
    // struckOut must agree with the tag: a key without a tag isn't struck out, a key with any tag
    // is.
    QCOMPARE(r.keys.first().struckOut, !tag.isEmpty());
}

void HkpClientTest::userIds_data()
{
    QTest::addColumn<QByteArray>("escaped");
    QTest::addColumn<QString>("shown");
    // A colon ends a field, so servers send it escaped. The line must be split first and decoded
    // afterwards; the other way round the name would end at "Ann ".
    QTest::newRow("colon upper") << QByteArray("Ann %3A work <ann@example.org>") << "Ann : work <ann@example.org>";
    QTest::newRow("colon lower") << QByteArray("Ann %3a work") << "Ann : work";
    // Each umlaut is two escaped bytes, C3 B6 for ö. The bytes have to be put together before they
    // are read as UTF-8, since one alone is not a character.
    QTest::newRow("escaped utf-8") << QByteArray("J%C3%B6rg M%c3%bcller") << QString::fromUtf8("Jörg Müller");
    QTest::newRow("raw utf-8") << QByteArray("Jörg Müller") << QString::fromUtf8("Jörg Müller");
    QTest::newRow("percent") << QByteArray("100%25 sure") << "100% sure";
    // Two percent signs stand for one, and what follows is then plain text: "%%41" gives "%41" and
    // not a percent sign with a decoded letter.
    QTest::newRow("doubled percent") << QByteArray("100%% sure %%41") << "100% sure %41";
    QTest::newRow("escaped space") << QByteArray("Ann%20Lee") << "Ann Lee";
}

void HkpClientTest::userIds()
{
    QFETCH(QByteArray, escaped);
    QFETCH(QString, shown);
    // The same user id is sent twice because the first uid line after a pub record is read in
    // another way than later ones; both must decode alike. It also shows that equal user ids are
    // not merged.
    const Response r = parse("info:1:1\n"
                             "pub:0123456789ABCDEF:1:2048:1100000000::\n"
                             "uid:" + escaped + ":1100000000::\n"
                             "uid:" + escaped + ":1100000000::\n");
    QCOMPARE(r.keys.size(), 1);
    QCOMPARE(r.keys.first().uids, QStringList({shown, shown}));
}

void HkpClientTest::keyIdsAndLineEnds()
{
    // Ids are kept as sent, be it a fingerprint of 40 digits or a key id of 16. With CR LF ends
    // the last field of the first pub line is a lone CR and that of the second is e and CR; the CR
    // must neither count as a flag nor hide one.
    const Response r = parse("info:1:2\r\n"
                             "pub:AC6BD8F53A29B343387F4BC1D29E2DC2448718A3:22:255:1797845124::\r\n"
                             "uid:Alice Verify <alice@example.org>:1797845124::\r\n"
                             "pub:85914B3E2E2F7571:22:255:1797845124::e\r\n"
                             "uid:Bob Verify:1797845124::\r\n");
    QCOMPARE(r.keys.size(), 2);
    QCOMPARE(r.keys.at(0).keyId, QStringLiteral("AC6BD8F53A29B343387F4BC1D29E2DC2448718A3"));
    QCOMPARE(r.keys.at(0).uids, QStringList{QStringLiteral("Alice Verify <alice@example.org>")});
    QCOMPARE(r.keys.at(0).tag, QString());
    QCOMPARE(r.keys.at(1).keyId, QStringLiteral("85914B3E2E2F7571"));
    QCOMPARE(r.keys.at(1).uids, QStringList{QStringLiteral("Bob Verify")});
    QCOMPARE(r.keys.at(1).tag, QStringLiteral("expired"));
}

void HkpClientTest::errorPages_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<Outcome>("outcome");
    // This column is filled just for the outcomes ServerMessage and Rejected, where the words of
    // the server are passed on. The other outcomes expect an empty string.
    QTest::addColumn<QString>("serverMessage");

    // The classic form: a line with "Error", the reason on the next.
    QTest::newRow("error: no keys") << QByteArray("Error handling request\nNo keys found\n") << 200 << false
                                    << Outcome::NoKeysFound << "";
    QTest::newRow("error: too many") << QByteArray("Error handling request\nToo many responses\n") << 200 << false
                                     << Outcome::TooManyResponses << "";
    QTest::newRow("error: insufficient")
        << QByteArray("Error handling request\nInsufficiently specific words\n") << 200 << false
        << Outcome::InsufficientlySpecific << "";
    // The reason after the "Error" line is used although the request failed with status 500, so
    // the body is looked at before the status decides.
    QTest::newRow("error: other reason") << QByteArray("Error handling request\nDatabase is resting\n") << 500 << true
                                         << Outcome::ServerMessage << "Database is resting";
    QTest::newRow("error: crlf") << QByteArray("Error\r\nSomething odd\r\n") << 200 << false << Outcome::ServerMessage
                                 << "Something odd";
    // Today's servers: HTTP statuses, plain or HTML bodies.
    QTest::newRow("404 Not Found") << QByteArray("Not Found") << 404 << true << Outcome::NoKeysFound << "";
    QTest::newRow("404 Key not found") << QByteArray("Key not found\n") << 404 << true << Outcome::NoKeysFound << "";
    QTest::newRow("404 html") << QByteArray("<html>\n<head><title>Lookup</title></head>\n<body><p>No keys found</p>\n</body></html>\n")
                              << 404 << true << Outcome::NoKeysFound << "";
    // The known phrase is found in the middle of an HTML line, between tags and other words.
    QTest::newRow("500 html too many")
        << QByteArray("<html>\n<head><title>Error handling request</title></head>\n"
                      "<body><h1>Error handling request</h1>Error handling request: Too many responses</body></html>\n")
        << 500 << true << Outcome::TooManyResponses << "";
    QTest::newRow("500 html insufficient")
        << QByteArray("<!DOCTYPE html>\n<html><body>\n<p>Insufficiently specific words</p>\n</body></html>")
        << 500 << true << Outcome::InsufficientlySpecific << "";
    // The word "Error" is there, but no line with a reason follows, so the status 500 decides and
    // the server counts as unreachable.
    QTest::newRow("500 bare") << QByteArray("Internal Server Error\n") << 500 << true << Outcome::Unreachable << "";
    QTest::newRow("502 html") << QByteArray("<html><body>Bad Gateway</body></html>") << 502 << true << Outcome::Unreachable
                              << "";
    // Status 0 stands for a request that got no HTTP answer at all.
    QTest::newRow("no connection") << QByteArray() << 0 << true << Outcome::Unreachable << "";
    // Any 404 is "no keys", whatever its body says.
    QTest::newRow("404 empty") << QByteArray() << 404 << true << Outcome::NoKeysFound << "";
    QTest::newRow("404 keys.openpgp.org") << QByteArray("No key found for e-mail address alice@example.org") << 404
                                          << true << Outcome::NoKeysFound << "";
    // A short plain reason with a refusal is the server's to tell.
    QTest::newRow("400 reason") << QByteArray("Invalid search query!") << 400 << true << Outcome::Rejected
                                << "Invalid search query!";
    // The first line that isn't blank is taken, and runs of white space inside it become one
    // blank. The hint on the second line is dropped.
    QTest::newRow("501 reason, first line") << QByteArray("\r\n  Not implemented:\tfuzzy search \r\nsee docs\r\n") << 501
                                            << true << Outcome::Rejected << "Not implemented: fuzzy search";
    // A long reason is cut to 160 characters: 159 from the text and the ellipsis.
    QTest::newRow("400 long reason") << QByteArray(300, 'x') << 400 << true << Outcome::Rejected
                                     << QString(159, QLatin1Char('x')) + QChar(0x2026);
    // The control bytes 1b and 07 are removed so that the message can be shown; the printable rest
    // "[31m" stays.
    QTest::newRow("400 control characters") << QByteArray("Bad\x1b[31m query\x07") << 400 << true << Outcome::Rejected
                                            << "Bad[31m query";
    // A page of HTML isn't a reason to show, so a 400 with markup or without text is treated like
    // a server that can't be reached.
    QTest::newRow("400 html") << QByteArray("<html><body>Bad Request</body></html>") << 400 << true
                              << Outcome::Unreachable << "";
    QTest::newRow("400 empty") << QByteArray("\n") << 400 << true << Outcome::Unreachable << "";
    // A 503 is not quoted even if its body is short and plain, unlike the 400 and 501 above.
    QTest::newRow("503 plain") << QByteArray("Service Unavailable\n") << 503 << true << Outcome::Unreachable << "";
    // HTML is never an index, whatever the status.
    QTest::newRow("200 html") << QByteArray("\n<!DOCTYPE html>\n<html><body><p>pub:&lt;x&gt;</p>\n</body></html>\n") << 200
                              << false << Outcome::Unreachable << "";
    // The title holds "Error" and more lines follow it, yet none of them may be shown as the
    // reason, because the body is HTML.
    QTest::newRow("200 html titled Error") << QByteArray("<html><head><title>Error</title></head>\n<body>Oops</body></html>\n")
                                           << 200 << false << Outcome::Unreachable << "";
}

void HkpClientTest::errorPages()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(bool, failed);
    QFETCH(Outcome, outcome);
    QFETCH(QString, serverMessage);
    const Response r = parse(body, status, failed);
    QCOMPARE(r.outcome, outcome);
    QCOMPARE(r.serverMessage, serverMessage);
    // Holds for each row: an error outcome carries no keys, so callers need not check for a
    // half-filled list.
    QVERIFY(r.keys.isEmpty());
}

void HkpClientTest::malformed_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("keyIds");
    QTest::addColumn<QList<QStringList>>("uids");

    // A complete pub line shared by the rows, so that what differs is the broken line next to it.
    const QByteArray pub = "pub:0123456789ABCDEF:1:2048:1100000000::\n";
    QTest::newRow("empty") << QByteArray() << QStringList() << QList<QStringList>();
    QTest::newRow("info only") << QByteArray("info:1:0\n") << QStringList() << QList<QStringList>();
    QTest::newRow("blank lines") << QByteArray("\n\n\n\n") << QStringList() << QList<QStringList>();
    // A user id without a key before it has nothing to belong to and is dropped; it must not move
    // to the key that follows.
    QTest::newRow("uid before pub") << QByteArray("info:1:1\nuid:Nobody\n" + pub + "uid:Owner\n")
                                    << QStringList{"0123456789ABCDEF"} << QList<QStringList>{{"Owner"}};
    // A pub line without an id gives no key, and its user id goes with it.
    QTest::newRow("bare pub") << QByteArray("info:1:1\npub\npub:\nuid:Lost\n") << QStringList() << QList<QStringList>();
    QTest::newRow("short pub") << QByteArray("info:1:1\npub:DEADBEEF\nuid:Short\n") << QStringList{"DEADBEEF"}
                               << QList<QStringList>{{"Short"}};
    // The first key keeps an empty list of user ids. The next pub line stands where its first user
    // id would be and must be read as a new key, not swallowed.
    QTest::newRow("pub without uid") << QByteArray("info:1:2\npub:1111111111111111:1:1:1::\n" + pub + "uid:Second\n")
                                     << QStringList{"1111111111111111", "0123456789ABCDEF"}
                                     << QList<QStringList>{{}, {"Second"}};
    // A bare "uid" adds no entry, not even an empty one, and the next uid line is still read.
    QTest::newRow("uid without fields") << QByteArray("info:1:1\n" + pub + "uid\nuid:Later\n")
                                        << QStringList{"0123456789ABCDEF"} << QList<QStringList>{{"Later"}};
    QTest::newRow("no newline at end") << QByteArray("info:1:1\n" + pub + "uid:Last") << QStringList{"0123456789ABCDEF"}
                                       << QList<QStringList>{{"Last"}};
    // The colon ends the first name at "50%". A percent sign without two hex digits behind it
    // stays as it is, and so does one at the end of the line, where the decoder must not read on.
    QTest::newRow("bad escapes") << QByteArray("info:1:1\n" + pub + "uid:50%:x\nuid:%zz%4\nuid:%\n")
                                 << QStringList{"0123456789ABCDEF"} << QList<QStringList>{{"50%", "%zz%4", "%"}};
    // Sizes are given because the literals contain zero bytes. The invalid bytes ff and fe become
    // replacement characters, while the zero byte and the x after it are kept; the expected text
    // has its size for the same reason.
    QTest::newRow("binary") << QByteArray(QByteArray("info\0:1\n", 8) + pub + QByteArray("uid:\xff\xfe\0x\n", 9))
                            << QStringList{"0123456789ABCDEF"} << QList<QStringList>{{QString::fromUtf8("\xff\xfe\0x", 4)}};

    // The first user id after its pub record is read whole; other lines in pieces of 1023 bytes.
    const QByteArray longName(3000, 'n');
    QTest::newRow("long first uid") << QByteArray("info:1:1\n" + pub + "uid:" + longName + "\n")
                                    << QStringList{"0123456789ABCDEF"} << QList<QStringList>{{QString::fromLatin1(longName)}};
    // A piece of 1023 bytes holds "uid:" and 1019 letters. The remaining 1981 letters arrive as
    // pieces of their own; they start with no record name and so must not become further user ids.
    QTest::newRow("long further uid") << QByteArray("info:1:1\n" + pub + "uid:A\nuid:" + longName + "\n")
                                      << QStringList{"0123456789ABCDEF"}
                                      << QList<QStringList>{{"A", QString(1019, QLatin1Char('n'))}};
    // The rest of the long pub line comes before the uid line and must not be taken for the first
    // user id.
    QTest::newRow("long pub") << QByteArray("info:1:1\npub:0123456789ABCDEF:1:2048:1100000000::" + QByteArray(5000, 'x') + "\nuid:U\n")
                              << QStringList{"0123456789ABCDEF"} << QList<QStringList>{{"U"}};
    // A line longer than one piece ahead of the first key is skipped to its end, whatever it
    // holds.
    QTest::newRow("long info line") << QByteArray(QByteArray(2000, 'i') + "\n" + pub + "uid:U\n")
                                    << QStringList{"0123456789ABCDEF"} << QList<QStringList>{{"U"}};
    // The info record is optional.
    QTest::newRow("no info line") << QByteArray(pub + "uid:First\npub:1111111111111111:1:1:1::\nuid:Second\n")
                                  << QStringList{"0123456789ABCDEF", "1111111111111111"}
                                  << QList<QStringList>{{"First"}, {"Second"}};
    // Record names are matched without regard to case, for later uid lines as well as for the
    // first.
    QTest::newRow("upper-case records") << QByteArray("INFO:1:1\nPUB:0123456789ABCDEF:1:2048:1100000000::\nUID:First\nUid:Second\n")
                                        << QStringList{"0123456789ABCDEF"} << QList<QStringList>{{"First", "Second"}};
}

void HkpClientTest::malformed()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, keyIds);
    QFETCH(QList<QStringList>, uids);
    const Response r = parse(body);
    // A good status with an empty or useless body is still the outcome Keys, with an empty list.
    // Callers have to look at the list as well to know whether anything was found.
    QCOMPARE(r.outcome, Outcome::Keys);
    QStringList ids;
    QList<QStringList> seen;
    for (const auto &key : r.keys) {
        ids << key.keyId;
        seen << key.uids;
    }
    // The lists are compared whole, so a key too many or too few fails here without an index
    // running past the end.
    QCOMPARE(ids, keyIds);
    QCOMPARE(seen, uids);
}

// Random mixtures of record pieces: whatever they give, the parser must come back.
void HkpClientTest::fuzz()
{
    // The pieces are chosen to meet at awkward places: escapes cut short, a number too big for 64
    // bits, a negative one, a zero byte, and a block of 1100 letters that is longer than one piece
    // of 1023 bytes.
    const QList<QByteArray> pieces{"pub", "uid", "info", ":", "::", "\n", "\r\n", "%", "%3A", "%3a", "%C3", "%zz",
                                   "0123456789ABCDEF", "1100000000", "-5", "99999999999999999999", "r", "e", "d",
                                   "Error", "No keys found", "\xff", QByteArray(1, '\0'), QByteArray(1100, 'a')};
    // The seed is fixed, so a build goes through the same bodies on each run and a failure can be
    // repeated.
    QRandomGenerator rng(20261221);
    for (int round = 0; round < 3000; ++round) {
        QByteArray body;
        // Gives 0 to 59 pieces; 0 makes an empty body, which has to work with each status too.
        const int n = int(rng.bounded(60));
        for (int i = 0; i < n; ++i)
            body += pieces.at(int(rng.bounded(int(pieces.size()))));
        const int statuses[] = {0, 200, 404, 500};
        const Response r = parse(body, statuses[rng.bounded(4)], rng.bounded(2) == 1);
        // One thing must hold for any input: a key in the list has an id, as the later fetch
        // depends on it.
        for (const auto &key : r.keys)
            QVERIFY(!key.keyId.isEmpty());
    }
}

void HkpClientTest::searchUrl_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<int>("port");

    QTest::newRow("plain") << "http://keys.example.org" << "alice" << "http" << int(Hkp::hkpPort());
    // Unescaped, "&op=get" would add a second op to the query and "#c" would start a fragment. The
    // whole text has to stay inside the search value.
    QTest::newRow("delimiters") << "http://keys.example.org" << "a&op=get b#c+d=e" << "http"
                                << int(Hkp::hkpPort());
    // The text already looks escaped. Its percent sign must be escaped again, or the server would
    // search for "50% Jörg" and not for what was typed.
    QTest::newRow("percent and unicode") << "http://keys.example.org" << QString::fromUtf8("50%25 Jörg") << "http"
                                         << int(Hkp::hkpPort());
    // A port of -1 means that the URL names none, so https uses its own default and not the
    // keyserver port.
    QTest::newRow("https") << "https://keys.example.org" << "alice@example.org" << "https" << -1;
}

void HkpClientTest::searchUrl()
{
    QFETCH(QString, server);
    QFETCH(QString, text);
    QFETCH(QString, scheme);
    QFETCH(int, port);
    const QUrl url = Hkp::searchUrl(server, text);
    QVERIFY(url.isValid());
    QCOMPARE(url.scheme(), scheme);
    QCOMPARE(url.host(), QStringLiteral("keys.example.org"));
    QCOMPARE(url.port(), port);
    QCOMPARE(url.path(), QStringLiteral("/pks/lookup"));
    // A null fragment means that there is no # in the URL; an empty one would still show a stray
    // #.
    QVERIFY(url.fragment().isNull());
    const QUrlQuery query(url);
    // Exactly three items prove that the search text did not bring in a parameter of its own.
    QCOMPARE(query.queryItems().size(), 3);
    QCOMPARE(query.queryItemValue(QStringLiteral("search"), QUrl::FullyDecoded), text);
    QCOMPARE(query.queryItemValue(QStringLiteral("op")), QStringLiteral("index"));
    QCOMPARE(query.queryItemValue(QStringLiteral("options")), QStringLiteral("mr"));
}

void HkpClientTest::fetchUrl_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("keyId");
    QTest::addColumn<QString>("expected");

    // Taken from the program and not written out, so the expected URLs follow a change of the
    // port.
    const QString port = QString::number(Hkp::hkpPort());
    QTest::newRow("key id") << "http://keys.example.org" << "85914B3E2E2F7571"
                            << "http://keys.example.org:" + port + "/pks/lookup?op=get&search=0x85914B3E2E2F7571&options=mr";
    QTest::newRow("fingerprint") << "http://keys.example.org" << "AC6BD8F53A29B343387F4BC1D29E2DC2448718A3"
                                 << "http://keys.example.org:" + port
            + "/pks/lookup?op=get&search=0xAC6BD8F53A29B343387F4BC1D29E2DC2448718A3&options=mr";
    // An id that already starts with 0x must not get a second one, and its digits are turned into
    // capitals.
    QTest::newRow("with 0x") << "http://keys.example.org" << "0x85914b3e2e2f7571"
                             << "http://keys.example.org:" + port + "/pks/lookup?op=get&search=0x85914B3E2E2F7571&options=mr";
    // Only the scheme and host of an http address are used; a port and path from the user's
    // setting are replaced.
    QTest::newRow("port and path dropped") << "http://keys.example.org:80/some/path" << "85914B3E2E2F7571"
                                           << "http://keys.example.org:" + port + "/pks/lookup?op=get&search=0x85914B3E2E2F7571&options=mr";
    QTest::newRow("https") << "https://keys.example.org" << "85914B3E2E2F7571"
                           << "https://keys.example.org/pks/lookup?op=get&search=0x85914B3E2E2F7571&options=mr";
    // The &, = and # become %26, %3D and %23, so the id can't change the operation or cut the
    // query. The letters are in capitals here because the whole id is converted.
    QTest::newRow("hostile id") << "http://keys.example.org" << "AB&op=x#y"
                                << "http://keys.example.org:" + port + "/pks/lookup?op=get&search=0xAB%26OP%3DX%23Y&options=mr";
}

void HkpClientTest::fetchUrl()
{
    QFETCH(QString, server);
    QFETCH(QString, keyId);
    QFETCH(QString, expected);
    // The fully encoded form is compared since the default form of toString() may show escapes
    // decoded, which would hide a missing one.
    QCOMPARE(Hkp::fetchUrl(QUrl(server), keyId).toString(QUrl::FullyEncoded), expected);
}

void HkpClientTest::keepRequestedKeys_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QStringList>("kept");

    const QByteArray alice = TestSupport::readFixture(QStringLiteral("verify-alice.pub.asc"));
    const QByteArray mallory = TestSupport::readFixture(QStringLiteral("verify-mallory.pub.asc"));
    // The key asked for comes second, so a filter that kept the first key in the data would fail.
    const QByteArray both = mallory + alice;
    QTest::newRow("fingerprint") << both << AliceFpr << QStringList{AliceFpr};
    QTest::newRow("long key id") << both << AliceFpr.right(16) << QStringList{AliceFpr};
    QTest::newRow("0x, lower case") << both << "0x" + AliceFpr.right(16).toLower() << QStringList{AliceFpr};
    QTest::newRow("short key id") << both << AliceFpr.right(8) << QStringList{AliceFpr};
    QTest::newRow("not sent") << both << BobFpr << QStringList();
    // "alice" is no hex id. A fetched block is filtered by key id or fingerprint, not by the name
    // in a user id.
    QTest::newRow("not an id") << both << QStringLiteral("alice") << QStringList();
    // Each fingerprint ends with the empty string, so a plain comparison of endings would keep
    // both keys here.
    QTest::newRow("empty id") << both << QString() << QStringList();
    // A server has no business sending secret keys; at most their public part is kept.
    QTest::newRow("secret key block") << TestSupport::readFixture(QStringLiteral("dave_nopass_sec.asc"))
                                      << QStringLiteral("D0575D3635994967")
                                      << QStringList{QStringLiteral("A1900EA8B4D31C7DA38A33C8D0575D3635994967")};
    QTest::newRow("no key material") << QByteArray("<html>Not Found</html>") << AliceFpr << QStringList();

    // A key that carries the asked key's public key as a subkey of its own (anyone can bind a
    // public key to their key) must not come along with it.
    const QByteArray owner = TestSupport::readFixture(QStringLiteral("keyserver-owner.pub.asc"));
    const QByteArray planted = TestSupport::readFixture(QStringLiteral("keyserver-planted.pub.asc"));
    // The asked fingerprint occurs twice in this data, once as a primary key and once as a subkey;
    // just the key that has it as its primary may be kept.
    QTest::newRow("owner's key as another key's subkey") << owner + planted << OwnerFpr << QStringList{OwnerFpr};
    QTest::newRow("the same, by key id") << owner + planted << OwnerFpr.right(16) << QStringList{OwnerFpr};
    // Sent first, the carrier makes GnuPG refuse the owner's key: then nothing is kept.
    QTest::newRow("carrier first") << planted + owner << OwnerFpr << QStringList();
    // Without the owner's key the answer must be empty. Keeping the carrier would hand the user a
    // stranger's key under the fingerprint that was asked for.
    QTest::newRow("only the key carrying it") << planted << OwnerFpr << QStringList();
    // Signatures name a signing subkey: its key is what was asked for.
    QTest::newRow("signing subkey") << TestSupport::readFixture(QStringLiteral("verify-subsigner.pub.asc")) + mallory
                                    << QStringLiteral("91B5CE9C2EFF3B887924D51351D67D5C122D39AC")
                                    << QStringList{QStringLiteral("3696D30D1361B0CBC5239AD96728EEE9F548D4E0")};
}

void HkpClientTest::keepRequestedKeys()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, asked);
    QFETCH(QStringList, kept);

    // A new directory for each row, made before the call, so that the check of the keyring at the
    // end can't see keys from an earlier row.
    m_app = std::make_unique<TestAppDir>();
    QVERIFY(m_app->isValid());

    const QByteArray result = Hkp::keepRequestedKeys(data, asked);
    QStringList fprs;
    // An empty result skips GnuPG and leaves fprs empty, which is what the rows with nothing kept
    // expect.
    if (!result.isEmpty()) {
        QVERIFY(result.startsWith("-----BEGIN PGP PUBLIC KEY BLOCK-----"));
        QVERIFY(!result.contains("PRIVATE KEY"));
        // With show-only, GnuPG lists the keys in the block without storing them, so the listing
        // itself doesn't fill the keyring that is checked below.
        const QByteArray shown = m_app->gpg({QStringLiteral("--with-colons"), QStringLiteral("--import-options"),
                                             QStringLiteral("show-only"), QStringLiteral("--import")},
                                            result);
        for (const QByteArray &line : shown.split('\n')) {
            // A pub line opens an empty entry and the first fpr line after it fills that entry
            // with field 9. The fpr lines of subkeys find the last entry filled and are passed
            // over, so a key with two subkeys still gives one fingerprint.
            if (line.startsWith("pub:"))
                fprs << QString();
            else if (line.startsWith("fpr:") && !fprs.isEmpty() && fprs.last().isEmpty())
                fprs.last() = QString::fromLatin1(line.split(':').value(9));
        }
    }
    QCOMPARE(fprs, kept);
    // Filtering must leave no trace in the user's keyring, including for rows where keys were
    // kept; importing is a separate step.
    QVERIFY(TestSupport::keyringFingerprints(*m_app).isEmpty());
}

// Starts the application object, which the slots above can rely on, and runs them in the order of
// their declaration.
QTEST_MAIN(HkpClientTest)
#include "tst_hkpclient.moc"
