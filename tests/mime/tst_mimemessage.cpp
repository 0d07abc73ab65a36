// What the PGP/MIME step makes of messages written by a real mail library (tests/fixtures/mime,
// made by make_messages.py with Python's email package): texts, attachments and file names.
#include "mime/mimemessage.h"

#include "testsupport.h"

#include <QtTest>

namespace {

// Names are relative to the mime folder of the fixtures. split() checks that the bytes it gets
// aren't empty, so a missing file shows up there and not as an odd split.
QByteArray fixture(const QString &name)
{
    return TestSupport::readFixture(QStringLiteral("mime/") + name);
}

// Builds a part without parsing a whole message. The default body has the shape that Mime leaves:
// a blank line in front, a line feed and two dashes behind. Tests that look at the header alone
// can leave it out.
MimePart part(const QByteArray &header, const QByteArray &body = "\n\nx\n--")
{
    // parseHeader() takes the address of a byte array, so it gets a local copy and not the
    // caller's const one.
    QByteArray block = header;
    MimePart p;
    p.header.headElems = Mime::parseHeader(&block);
    p.body = body;
    return p;
}

} // namespace

// The tests follow a decrypted message through its steps: toLineFeeds() evens out the line ends,
// split() sorts the parts into texts and attachments, joinTexts() makes one text of the first
// group, and content() and safeFileName() turn each attachment into bytes and a name to save it
// under. split() runs this chain on whole fixture messages; the table tests below it feed single
// steps with small hand-made parts, where a wrong byte is easier to find.
class TestMimeMessage : public QObject
{
    Q_OBJECT
private slots:
    void split_data();
    void split();
    void crlfMessageSplitsLikeLf();
    void lfMessageKeepsItsCarriageReturns();
    void content_data();
    void content();
    void decodeText_data();
    void decodeText();
    void joinTexts_data();
    void joinTexts();
    void safeFileName_data();
    void safeFileName();
    void deepNestingStops();
};

void TestMimeMessage::split_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("types");
    QTest::addColumn<QStringList>("names");
    // The original file of each attachment, to compare its decoded content with.
    QTest::addColumn<QStringList>("originals");

    QTest::newRow("text, pdf and jpeg")
        << "text_pdf_jpeg.eml" << "Hello,\n\nthe report and a photo are attached.\n\nAnna\n"
        << QStringList{"application/pdf", "image/jpeg"} << QStringList{"report.pdf", "photo.jpg"}
        << QStringList{"report.pdf", "photo.jpg"};
    // Both parts are decoded with their own charset and then joined, so the expected text has one
    // blank line between them. The attachment columns are empty because nothing is left over.
    QTest::newRow("utf-8 and iso-8859-1 text parts")
        << "charsets.eml"
        << QString::fromUtf8("Grüße aus München – äöü ÄÖÜ ß €\n\nSchöne Grüße, Jürgen\n") << QStringList{}
        << QStringList{} << QStringList{};
    // The plain text becomes the message text; the calendar and HTML parts are listed as
    // attachments and not lost.
    QTest::newRow("alternative inside mixed")
        << "alternative.eml" << "This is the plain text copy.\n" << QStringList{"text/calendar", "text/html"}
        << QStringList{"invite.ics", "notes.html"} << QStringList{"invite.ics", "notes.html"};
    QTest::newRow("signed inside mixed")
        << "signed.eml" << "Signed and then encrypted.\n" << QStringList{"application/pgp-signature"}
        << QStringList{"signature.asc"} << QStringList{"signature.asc"};
    // An empty entry in originals means that the content isn't compared. The third file has no
    // usable name, so its place in the list and its type give attachment3.pdf.
    QTest::newRow("hostile names")
        << "hostile.eml" << "Three files with odd names.\n"
        << QStringList{"application/x-sh", "application/octet-stream", "application/pdf"}
        << QStringList{"x.sh", "passwd", "attachment3.pdf"} << QStringList{"", "", "report.pdf"};
}

void TestMimeMessage::split()
{
    QFETCH(QString, message);
    QFETCH(QString, text);
    QFETCH(QStringList, types);
    QFETCH(QStringList, names);
    QFETCH(QStringList, originals);

    QByteArray bytes = fixture(message);
    QVERIFY(!bytes.isEmpty());
    // The fixture has to start with Content-Type, as isMime() looks nowhere else; a generated
    // message that begins with another header would stop here.
    QVERIFY(Mime::isMime(&bytes));
    QCOMPARE(Mime::getHeader(&bytes).getValue("Content-Type"), QStringLiteral("multipart/mixed"));

    const MimeMessage::Split split = MimeMessage::split(&bytes);
    QCOMPARE(MimeMessage::joinTexts(split.texts), text);
    // Checked before the loop, which reads the attachments at the indexes of types.
    QCOMPARE(split.attachments.size(), types.size());
    for (qsizetype i = 0; i < types.size(); ++i) {
        const MimePart &att = split.attachments.at(i);
        QCOMPARE(att.header.getValue("Content-Type"), types.at(i));
        // Names count attachments from 1 while the list counts from 0: index 2 gives attachment3.
        QCOMPARE(MimeMessage::safeFileName(att, int(i) + 1), names.at(i));
        if (!originals.at(i).isEmpty())
            QCOMPARE(MimeMessage::content(att), fixture(originals.at(i)));
    }
}

void TestMimeMessage::crlfMessageSplitsLikeLf()
{
    QByteArray crlf = fixture("crlf.eml");
    // Guards the fixture itself. Had it been stored with LF ends, toLineFeeds() would have nothing
    // to do and the comparison below would pass without testing it.
    QVERIFY(crlf.contains("\r\n"));
    MimeMessage::toLineFeeds(&crlf);
    QCOMPARE(crlf, fixture("text_pdf_jpeg.eml"));
}

void TestMimeMessage::lfMessageKeepsItsCarriageReturns()
{
    // The message lines end in LF, but the binary content holds a CR LF of its own. Converting it
    // would change the attachment, so the message must come back byte for byte.
    const QByteArray message("Content-Type: multipart/mixed; boundary=\"B\"\n\n--B\nContent-Type: application/x-raw\n"
                             "Content-Transfer-Encoding: binary\n\na\r\nb\n--B--\n");
    QByteArray bytes = message;
    MimeMessage::toLineFeeds(&bytes);
    QCOMPARE(bytes, message);
    const MimeMessage::Split split = MimeMessage::split(&bytes);
    QCOMPARE(split.attachments.size(), 1);
    // The raw body is "\n\na\r\nb\n--". Two line feeds go from the front and "\n--" from the back,
    // which leaves the four bytes a, CR, LF, b.
    QCOMPARE(MimeMessage::content(split.attachments.first()), QByteArray("a\r\nb"));
}

void TestMimeMessage::content_data()
{
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("content");
    // The line break inside the base64 text is passed over: SGVs gives "Hel" and bG8= gives "lo".
    QTest::newRow("base64") << QByteArray("base64") << QByteArray("\n\nSGVs\nbG8=\n--") << QByteArray("Hello");
    QTest::newRow("base64 in capitals") << QByteArray("BASE64") << QByteArray("\n\nSGVsbG8=\n--")
                                        << QByteArray("Hello");
    // The soft break joins "!" to the line before. The result is still UTF-8 bytes, since turning
    // them into characters is the task of decodeText().
    QTest::newRow("quoted-printable") << QByteArray("quoted-printable") << QByteArray("\n\nK=C3=B6ln=\n!\n--")
                                      << QByteArray("K\xc3\xb6ln!");
    // Just one line feed before the dashes belongs to the delimiter; the other is the end of the
    // last line and stays.
    QTest::newRow("7bit as it is") << QByteArray("7bit") << QByteArray("\n\nline 1\nline 2\n\n--")
                                   << QByteArray("line 1\nline 2\n");
    // Without a transfer encoding nothing is decoded, even if the text looks like
    // quoted-printable.
    QTest::newRow("no encoding named") << QByteArray() << QByteArray("\n\n=3D\n--") << QByteArray("=3D");
    QTest::newRow("unterminated") << QByteArray("8bit") << QByteArray("\n\nto the end") << QByteArray("to the end");
    // The blank line and the "\n--" share a line feed here: 2 bytes in front and 3 behind make 5,
    // but the body has 4. The result must be empty and not a negative length.
    QTest::newRow("empty body") << QByteArray("8bit") << QByteArray("\n\n--") << QByteArray();
}

void TestMimeMessage::content()
{
    QFETCH(QByteArray, encoding);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, content);
    QByteArray header("Content-Type: application/octet-stream");
    // An empty column leaves the header line out, which is a different case from a line with an
    // empty value.
    if (!encoding.isEmpty())
        header += "\nContent-Transfer-Encoding: " + encoding;
    QCOMPARE(MimeMessage::content(part(header, body)), content);
}

void TestMimeMessage::decodeText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("charset");
    QTest::addColumn<QString>("text");
    QTest::newRow("utf-8") << QByteArray("\xc3\xa4") << "utf-8" << QString::fromUtf8("ä");
    // Mime::parseHeader() keeps the quotes of a parameter, so the charset arrives with them and
    // they must be taken off before the lookup.
    QTest::newRow("quoted name") << QByteArray("\xc3\xa4") << "\"UTF-8\"" << QString::fromUtf8("ä");
    QTest::newRow("iso-8859-1") << QByteArray("\xe4\xdf") << "iso-8859-1" << QString::fromUtf8("äß");
    // Byte a4 is the euro sign in ISO-8859-15 and the currency sign in ISO-8859-1, so this row
    // fails if the two are treated as one.
    QTest::newRow("iso-8859-15 euro") << QByteArray("\xa4") << "ISO-8859-15" << QString::fromUtf8("€");
    // Bytes 80 to 9f are control codes in ISO-8859-1; only with the windows-1252 table do they
    // give quotes and the euro sign.
    QTest::newRow("windows-1252 quotes") << QByteArray("\x84\x93\x80") << "windows-1252" << QString::fromUtf8("„“€");
    QTest::newRow("absent is utf-8") << QByteArray("\xc3\xa4") << "" << QString::fromUtf8("ä");
    QTest::newRow("unknown is utf-8") << QByteArray("\xc3\xa4") << "x-no-such-charset" << QString::fromUtf8("ä");
}

void TestMimeMessage::decodeText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, charset);
    QFETCH(QString, text);
    QCOMPARE(MimeMessage::decodeText(bytes, charset), text);
}

void TestMimeMessage::joinTexts_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("joined");
    QTest::newRow("none") << QStringList{} << "";
    QTest::newRow("one") << QStringList{"Hello\n"} << "Hello\n";
    // The line feeds at the end of "A" shrink to one blank line, and "B" gains the final line feed
    // that it lacks.
    QTest::newRow("two, one blank line between") << QStringList{"A\n\n", "B"} << "A\n\nB\n";
}

void TestMimeMessage::joinTexts()
{
    QFETCH(QStringList, texts);
    QFETCH(QString, joined);
    QCOMPARE(MimeMessage::joinTexts(texts), joined);
}

void TestMimeMessage::safeFileName_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QString>("name");
    QTest::newRow("quoted name") << QByteArray("Content-Type: application/pdf; name=\"r.pdf\"") << "r.pdf";
    QTest::newRow("unquoted name") << QByteArray("Content-Type: application/pdf; name=r.pdf") << "r.pdf";
    QTest::newRow("parent folders") << QByteArray("Content-Type: text/x-sh; name=\"../../x.sh\"") << "x.sh";
    QTest::newRow("absolute path") << QByteArray("Content-Type: text/plain; name=\"/etc/passwd\"") << "passwd";
    // After the C++ escapes the header holds doubled backslashes. A backslash must count as a path
    // separator on systems too where it is allowed in a file name.
    QTest::newRow("windows path") << QByteArray("Content-Type: text/plain; name=\"..\\\\..\\\\a.bat\"") << "a.bat";
    QTest::newRow("hidden file") << QByteArray("Content-Type: text/plain; name=\".bashrc\"") << "bashrc";
    // Blanks and dots are mixed in front, so removing one kind and then the other once would leave
    // a name that still starts with a dot or a blank.
    QTest::newRow("hidden behind blanks") << QByteArray("Content-Type: text/plain; name=\" . .x\"") << "x";
    // Percent decoding gives a, a zero byte, b, a line feed and .pdf. The control characters exist
    // only after decoding, so the cleaning has to come second.
    QTest::newRow("control characters") << QByteArray("Content-Type: application/pdf; name*=utf-8''a%00b%0A.pdf")
                                        << "ab.pdf";
    // Nothing is left of this name once the dots are gone, so the fallback is used: "attachment",
    // the number passed in and an ending that fits the type. An unknown or absent type gives no
    // ending.
    QTest::newRow("dot dot") << QByteArray("Content-Type: application/pdf; name=\"..\"") << "attachment7.pdf";
    QTest::newRow("dot") << QByteArray("Content-Type: image/jpeg; name=\".\"") << "attachment7.jpg";
    QTest::newRow("folder only") << QByteArray("Content-Type: application/pdf; name=\"docs/\"") << "attachment7.pdf";
    QTest::newRow("empty name") << QByteArray("Content-Type: application/pdf; name=\"\"") << "attachment7.pdf";
    QTest::newRow("no name, unknown type") << QByteArray("Content-Type: application/x-zorvane-none") << "attachment7";
    QTest::newRow("no type") << QByteArray("X-A: 1") << "attachment7";
    QTest::newRow("rfc 2231 name")
        << QByteArray("Content-Type: application/pdf; name*=utf-8''Gr%C3%BC%C3%9Fe%20ok.pdf") << "Grüße ok.pdf";
    // The text before the first apostrophe is the charset and "de" is a language tag, which is not
    // part of the name. F6 is ö in Latin-1 and invalid alone in UTF-8.
    QTest::newRow("rfc 2231 latin-1") << QByteArray("Content-Type: application/pdf; name*=iso-8859-1'de'K%F6ln.pdf")
                                      << "Köln.pdf";
    QTest::newRow("disposition filename")
        << QByteArray("Content-Type: image/jpeg\nContent-Disposition: attachment; filename=\"photo.jpg\"") << "photo.jpg";
    // The name comes in numbered pieces, to be joined in order; the charset stands in the first
    // one alone and holds for the whole name.
    QTest::newRow("continued disposition filename")
        << QByteArray("Content-Type: application/pdf\nContent-Disposition: attachment;\n filename*0*=utf-8''sch%C3%B6n;"
                      "\n filename*1*=er%20Bericht.pdf")
        << "schöner Bericht.pdf";
    QTest::newRow("name wins over filename")
        << QByteArray("Content-Type: application/pdf; name=\"a.pdf\"\nContent-Disposition: attachment; filename=\"b.pdf\"")
        << "a.pdf";
}

void TestMimeMessage::safeFileName()
{
    // The number 7 is passed to each row, so a result with attachment7 shows that the fallback
    // took the argument.
    QFETCH(QByteArray, header);
    QFETCH(QString, name);
    QCOMPARE(MimeMessage::safeFileName(part(header), 7), name);
}

void TestMimeMessage::deepNestingStops()
{
    // Each level a multipart/mixed inside the last: the split goes so deep and no deeper,
    // the innermost level is listed as one attachment.
    QByteArray message = "Content-Type: multipart/mixed; boundary=\"b0x\"\n\n";
    QByteArray tail;
    // Each round opens a part inside the level before and announces the boundary of the next:
    // round 0 writes the delimiter b0x and declares b1x, round 39 declares b40x. With the
    // outermost header this makes 41 multiparts, one in the other.
    for (int i = 0; i < 40; ++i) {
        // The x at the end keeps one boundary from being the start of another: without it, a
        // search for b1 would also stop at b10.
        const QByteArray b = "b" + QByteArray::number(i) + "x";
        const QByteArray next = "b" + QByteArray::number(i + 1) + "x";
        message += "--" + b + "\nContent-Type: multipart/mixed; boundary=\"" + next + "\"\n\n";
        // Closing delimiters are put in front, so that the innermost level is closed first and b0x
        // last.
        tail.prepend("\n--" + b + "--\n");
    }
    message += "--b40x\nContent-Type: text/plain\n\ndeep\n--b40x--\n" + tail;
    const MimeMessage::Split split = MimeMessage::split(&message);
    // The text "deep" sits in the innermost level; that it isn't found proves that the split
    // stopped before it got there.
    QCOMPARE(split.texts.size(), 0);
    QCOMPARE(split.attachments.size(), 1);
    QVERIFY(split.attachments.first().header.getValue("Content-Type") == QLatin1String("multipart/mixed"));
}

QTEST_GUILESS_MAIN(TestMimeMessage)
#include "tst_mimemessage.moc"
