// The MIME parser: header blocks, multipart splitting and quoted-printable decoding.
#include "mime/mime.h"

#include <QtTest>

using Params = QHash<QString, QString>;

// Each check is a pair: the function ending in _data fills a table of named rows, and the slot of
// the same name runs once per row and fetches the columns by name. The rows go from the header
// pieces up to whole multipart messages, so a failure in parseHeader() usually explains failures
// in splitParts() too. The expected values pin the raw output of the parser, with quotes left
// around parameters and delimiter bytes left around part bodies; code that uses the parser has to
// strip these itself.
class TestMime : public QObject
{
    Q_OBJECT
private slots:
    void isMime_data();
    void isMime();
    void parseHeader_data();
    void parseHeader();
    void getHeaderStopsAtBlankLine();
    void headerLookups();
    void splitParts_data();
    void splitParts();
    void quotedPrintable_data();
    void quotedPrintable();
    void rikFindChar();
};

void TestMime::isMime_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<bool>("mime");
    QTest::newRow("content type first") << QByteArray("Content-Type: text/plain\n\nhi") << true;
    // Expected answers are tied to the exact bytes at the start of the buffer: Content-Type on the
    // second line, in lower case or after one blank gives false, even though a mail reader would
    // accept these headers.
    QTest::newRow("another header first") << QByteArray("MIME-Version: 1.0\nContent-Type: text/plain\n") << false;
    QTest::newRow("lower case") << QByteArray("content-type: text/plain\n") << false;
    QTest::newRow("leading blank") << QByteArray(" Content-Type: text/plain\n") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestMime::isMime()
{
    QFETCH(QByteArray, message);
    QFETCH(bool, mime);
    // For the row "empty" the pointer is still valid and points to a byte array of size 0, so this
    // tests an empty message and not a null argument.
    QCOMPARE(Mime::isMime(&message), mime);
}

void TestMime::parseHeader_data()
{
    // The three lists run in parallel, one entry per expected element, and parseHeader() reads
    // them at the same index. A new row therefore needs values and params as long as fields.
    QTest::addColumn<QByteArray>("block");
    // One entry per element: field, value and the parameters.
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QList<Params>>("params");

    QTest::newRow("boundary keeps its quotes")
        << QByteArray("Content-Type: multipart/mixed; boundary=\"XYZ\"")
        << QStringList{"Content-Type"} << QStringList{"multipart/mixed"}
        << QList<Params>{{{"boundary", "\"XYZ\""}}};
    QTest::newRow("folded with a space")
        << QByteArray("Content-Type: multipart/mixed;\n boundary=\"XYZ\"\nMIME-Version: 1.0")
        << QStringList{"Content-Type", "MIME-Version"} << QStringList{"multipart/mixed", "1.0"}
        << QList<Params>{{{"boundary", "\"XYZ\""}}, {}};
    // A leading blank folds a line into the one before, a leading tab does not. The tab line has
    // no colon either, so it yields no element and charset is lost. {{}} is a list with one empty
    // hash, not an empty list: an element without parameters still needs its entry.
    QTest::newRow("tab continuation is a line of its own")
        << QByteArray("Content-Type: text/plain;\n\tcharset=utf-8")
        << QStringList{"Content-Type"} << QStringList{"text/plain"} << QList<Params>{{}};
    // The value is "Mon, 1 Jan 2001 10:20:30"; the colon after 10 ends it, so minutes and seconds
    // are gone. Fields that hold a time or a URL are cut in this way.
    QTest::newRow("second colon cuts the value")
        << QByteArray("Date: Mon, 1 Jan 2001 10:20:30") << QStringList{"Date"}
        << QStringList{"Mon, 1 Jan 2001 10"} << QList<Params>{{}};
    // What follows boundary= is a quote and then ==abc==. The first of those equals signs ends the
    // value, so the opening quote is all that remains.
    QTest::newRow("second equals sign cuts the parameter")
        << QByteArray("Content-Type: multipart/mixed; boundary=\"==abc==\"")
        << QStringList{"Content-Type"} << QStringList{"multipart/mixed"}
        << QList<Params>{{{"boundary", "\""}}};
    QTest::newRow("later parameter replaces earlier")
        << QByteArray("Content-Type: text/plain; charset=a; charset=b")
        << QStringList{"Content-Type"} << QStringList{"text/plain"}
        << QList<Params>{{{"charset", "b"}}};
    // A piece without an equals sign is kept as a key with an empty value, so a lookup of its
    // value can't tell it from a parameter that is absent.
    QTest::newRow("parameter without equals sign")
        << QByteArray("Content-Disposition: attachment; inline; filename=\"a.txt\"")
        << QStringList{"Content-Disposition"} << QStringList{"attachment"}
        << QList<Params>{{{"inline", ""}, {"filename", "\"a.txt\""}}};
    // The empty piece after the last semicolon must not become a parameter with an empty name.
    QTest::newRow("trailing semicolon") << QByteArray("Content-Type: text/plain;")
                                        << QStringList{"Content-Type"} << QStringList{"text/plain"}
                                        << QList<Params>{{}};
    QTest::newRow("line without colon") << QByteArray("no colon here\nX-A: 1\n\n")
                                        << QStringList{"X-A"} << QStringList{"1"} << QList<Params>{{}};
    // An empty field name still counts as an element, whereas a line with no colon at all gives
    // none.
    QTest::newRow("only a colon") << QByteArray(":") << QStringList{""} << QStringList{""}
                                  << QList<Params>{{}};
    // Lines are split at the line feed, which leaves the CR on the end of each. Without the
    // trimming the charset would be "utf-8" plus CR and match no known name.
    QTest::newRow("CR LF ends trimmed away")
        << QByteArray("Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n")
        << QStringList{"Content-Type", "Content-Transfer-Encoding"} << QStringList{"text/plain", "8bit"}
        << QList<Params>{{{"charset", "utf-8"}}, {}};
    // The size 10 is needed because the constructor would otherwise stop at the zero byte and pass
    // only the first 7 bytes, and the row would test nothing.
    QTest::newRow("zero byte ends a piece")
        << QByteArray("X-A: ab\0cd", 10) << QStringList{"X-A"} << QStringList{"ab"} << QList<Params>{{}};
    // The byte e4 on its own is not valid UTF-8, so the expected umlauts come out only if header
    // bytes are read as Latin-1.
    QTest::newRow("latin-1 bytes") << QByteArray("X-N\xe4me: \xfc") << QStringList{QString::fromUtf8("X-Näme")}
                                   << QStringList{QString::fromUtf8("ü")} << QList<Params>{{}};
}

void TestMime::parseHeader()
{
    QFETCH(QByteArray, block);
    QFETCH(QStringList, fields);
    QFETCH(QStringList, values);
    QFETCH(QList<Params>, params);

    const QList<HeadElem> elems = Mime::parseHeader(&block);
    // A failed QCOMPARE leaves the function, so the loop below can't index past the end of the
    // expected lists when the parser returns too many elements.
    QCOMPARE(elems.size(), fields.size());
    for (qsizetype i = 0; i < elems.size(); ++i) {
        QCOMPARE(elems.at(i).field, fields.at(i));
        QCOMPARE(elems.at(i).value, values.at(i));
        QCOMPARE(elems.at(i).params, params.at(i));
    }
}

void TestMime::getHeaderStopsAtBlankLine()
{
    const QByteArray message("Content-Type: text/plain\nX-A: 1\n\nBody: not a header\n");
    const Header header = Mime::getHeader(&message);
    // Two elements means that the line after the first blank line was not read, although it has
    // the form of a header field.
    QCOMPARE(header.headElems.size(), 2);
    // QString compares null and empty as equal, so this shows that no text comes back, not whether
    // the field was missing or empty.
    QCOMPARE(header.getValue("Body"), QString());

    // Without a blank line the whole buffer is the header.
    const QByteArray noBlank("Content-Type: text/plain\nBody: yes");
    QCOMPARE(Mime::getHeader(&noBlank).getValue("Body"), QStringLiteral("yes"));

    // CR LF line ends have no "\n\n": the whole message is read as header, body lines too,
    // and the lines without a colon are passed over.
    const QByteArray crlf("Content-Type: text/plain\r\n\r\nhello\r\nBody: yes\r\n");
    const Header h = Mime::getHeader(&crlf);
    QCOMPARE(h.getValue("Content-Type"), QStringLiteral("text/plain"));
    QCOMPARE(h.getValue("Body"), QStringLiteral("yes"));
}

void TestMime::headerLookups()
{
    // Two elements share one field name here, to show which of them a lookup takes. The list is
    // put into the Header directly, so the lookups are tested apart from getHeader().
    QByteArray block("Content-Type: text/plain; charset=utf-8\nContent-Type: text/html; name=x\nX-B: 2");
    Header header;
    header.headElems = Mime::parseHeader(&block);
    QCOMPARE(header.getValue("Content-Type"), QStringLiteral("text/plain"));
    // Field names are matched with their case, as in isMime().
    QCOMPARE(header.getValue("content-type"), QString());
    QCOMPARE(header.getParam("Content-Type", "charset"), QStringLiteral("utf-8"));
    // The first element decides, even when a later one has the parameter.
    QCOMPARE(header.getParam("Content-Type", "name"), QString());
    // X-B exists but has no parameters, X-C does not exist; both must give an empty string and not
    // fail.
    QCOMPARE(header.getParam("X-B", "name"), QString());
    QCOMPARE(header.getParam("X-C", "name"), QString());
}

void TestMime::splitParts_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QStringList>("types");
    QTest::addColumn<QList<QByteArray>>("bodies");

    const QByteArray head("Content-Type: multipart/mixed; boundary=\"XYZ\"\n\n");
    // A part's body begins with the blank line that ends its header and runs up to the boundary
    // text itself. In "\n\nHello\n--XYZ" the search stops at XYZ, so the body keeps the two
    // leading line feeds and the "\n--" before the boundary.
    QTest::newRow("text and base64 attachment")
        << head + "--XYZ\nContent-Type: text/plain\n\nHello\n--XYZ\nContent-Type: application/pdf; name=\"r.pdf\"\n"
                  "Content-Transfer-Encoding: base64\n\nJVBERg==\n--XYZ--\n"
        << QStringList{"text/plain", "application/pdf"}
        << QList<QByteArray>{"\n\nHello\n--", "\n\nJVBERg==\n--"};
    QTest::newRow("preamble is skipped")
        << head + "This is a multi-part message in MIME format.\n--XYZ\nContent-Type: text/plain\n\nA\n--XYZ--\n"
        << QStringList{"text/plain"} << QList<QByteArray>{"\n\nA\n--"};
    // The two dashes of the closing delimiter don't stop the split. What follows holds "\n\n",
    // which is enough for a part with an empty Content-Type. The rows above end in a single line
    // feed and so get no such part.
    QTest::newRow("empty line after the closing delimiter is a further part")
        << head + "--XYZ\nContent-Type: text/plain\n\nA\n--XYZ--\n\n"
        << QStringList{"text/plain", ""} << QList<QByteArray>{"\n\nA\n--", "\n\n"};
    // With no delimiter behind it, the last body lacks the "\n--" that the others end with.
    QTest::newRow("unterminated last part runs to the end")
        << head + "--XYZ\nContent-Type: text/plain\n\nA\n--XYZ\nContent-Type: text/html\n\n<p>B"
        << QStringList{"text/plain", "text/html"} << QList<QByteArray>{"\n\nA\n--", "\n\n<p>B"};
    // The second part has no "\n\n" to end its header, so it is dropped while the part before it
    // stays.
    QTest::newRow("part header without blank line ends the split")
        << head + "--XYZ\nContent-Type: text/plain\n\nA\n--XYZ\nContent-Type: text/html\n"
        << QStringList{"text/plain"} << QList<QByteArray>{"\n\nA\n--"};
    QTest::newRow("unquoted boundary gives no parts")
        << QByteArray("Content-Type: multipart/mixed; boundary=XYZ\n\n--XYZ\nContent-Type: text/plain\n\nA\n--XYZ--\n")
        << QStringList{} << QList<QByteArray>{};
    QTest::newRow("missing boundary gives no parts")
        << QByteArray("Content-Type: multipart/mixed\n\n--XYZ\nContent-Type: text/plain\n\nA\n--XYZ--\n")
        << QStringList{} << QList<QByteArray>{};
    // The body holds a line of two dashes, which is what the delimiter of an empty boundary would
    // look like; it must not be taken for one.
    QTest::newRow("empty boundary gives no parts")
        << QByteArray("Content-Type: multipart/mixed; boundary=\"\"\n\n--\nContent-Type: text/plain\n\nA\n")
        << QStringList{} << QList<QByteArray>{};
    // The buffer ends inside the quoted boundary, so the search for the closing quote has to stop
    // at the end of the data. The next row does the same with a delimiter that has nothing after
    // it.
    QTest::newRow("boundary quote never closed") << QByteArray("Content-Type: multipart/mixed; boundary=\"XYZ")
                                                 << QStringList{} << QList<QByteArray>{};
    QTest::newRow("boundary at the very end") << QByteArray("Content-Type: multipart/mixed; boundary=\"XYZ\"\n--XYZ")
                                              << QStringList{} << QList<QByteArray>{};
    // Only line feeds are looked for: with CR LF the quote is followed by CR, so there is no
    // boundary (the decrypt flow turns CR LF into LF first).
    QTest::newRow("CR LF message unsplit")
        << QByteArray("Content-Type: multipart/mixed; boundary=\"XYZ\"\r\n\r\n--XYZ\r\nContent-Type: text/plain\r\n"
                      "\r\nA\r\n--XYZ--\r\n")
        << QStringList{} << QList<QByteArray>{};
    QTest::newRow("folded boundary parameter")
        << QByteArray("Content-Type: multipart/mixed;\n boundary=\"XYZ\"\n\n--XYZ\nContent-Type: text/plain\n\nA\n--XYZ--\n")
        << QStringList{"text/plain"} << QList<QByteArray>{"\n\nA\n--"};
}

void TestMime::splitParts()
{
    QFETCH(QByteArray, message);
    QFETCH(QStringList, types);
    QFETCH(QList<QByteArray>, bodies);

    const Mime mime(&message);
    // The loop below takes its length from types, so each row needs as many bodies as types.
    QCOMPARE(mime.parts().size(), types.size());
    for (qsizetype i = 0; i < types.size(); ++i) {
        QCOMPARE(mime.parts().at(i).header.getValue("Content-Type"), types.at(i));
        QCOMPARE(mime.parts().at(i).body, bodies.at(i));
    }
}

void TestMime::quotedPrintable_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("output");
    // An escape is an equals sign and two hex digits: 3D is the code of the equals sign itself.
    QTest::newRow("escape") << QByteArray("a=3Db") << QByteArray("a=b");
    QTest::newRow("soft break LF") << QByteArray("a=\nb") << QByteArray("ab");
    QTest::newRow("soft break CR LF") << QByteArray("a=\r\nb") << QByteArray("ab");
    // When no valid escape or soft break follows, the equals sign alone is dropped and the bytes
    // after it are kept: "=3d" leaves "3d", and "=4" at the end leaves "4".
    QTest::newRow("lower-case hex is no escape") << QByteArray("a=3db") << QByteArray("a3db");
    QTest::newRow("equals sign at the end") << QByteArray("a=") << QByteArray("a");
    QTest::newRow("one byte after the equals sign") << QByteArray("a=4") << QByteArray("a4");
    QTest::newRow("utf-8 umlaut") << QByteArray("=C3=A4") << QByteArray("\xc3\xa4");
    QTest::newRow("only an equals sign") << QByteArray("=") << QByteArray();
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("white space before soft break stays") << QByteArray("a \t=\nb") << QByteArray("a \tb");
    // A CR counts as part of a soft break only with its LF; here the CR is left in the output.
    QTest::newRow("equals sign and CR at the end") << QByteArray("a=\r") << QByteArray("a\r");
    // Both zero-byte rows pass explicit sizes, since a plain literal would end at the zero byte.
    QTest::newRow("zero byte escape") << QByteArray("x=00y") << QByteArray("x\0y", 3);
    QTest::newRow("zero byte after equals") << QByteArray("=\0A", 3) << QByteArray("\0A", 2);
    // The decoder knows nothing of headers and works on the whole buffer it is given, so a caller
    // that wants the header untouched must pass the body alone.
    QTest::newRow("header lines too") << QByteArray("Content-Type: text/plain\n\nK=C3=B6ln")
                                      << QByteArray("Content-Type: text/plain\n\nK\xc3\xb6ln");
}

void TestMime::quotedPrintable()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, output);
    // The output starts with other text to prove that the result replaces it; a decoder that
    // appended would fail in each row, the empty one included.
    QByteArray out("left over");
    Mime::quotedPrintableDecode(input, out);
    QCOMPARE(out, output);
}

void TestMime::rikFindChar()
{
    QCOMPARE(::rikFindChar("0123456789ABCDEF", 'A'), 10);
    // A character that isn't found gives the length of the string, 16 here, and not -1. Callers
    // have to compare with the length before they use the result as a digit.
    QCOMPARE(::rikFindChar("0123456789ABCDEF", 'a'), 16);
    // In an empty string "not found" is 0, the same number as a match in the first place. The
    // leading :: is needed because the test slot of the same name hides the free function.
    QCOMPARE(::rikFindChar("", 'x'), 0);
}

QTEST_GUILESS_MAIN(TestMime)
#include "tst_mime.moc"
