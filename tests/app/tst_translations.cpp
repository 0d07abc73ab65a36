// The German translation: faithful to the markup the program relies on, and
// compiled into the application directory.
#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QTranslator>
#include <QXmlStreamReader>

namespace {

// One message element of the TS file. Once readTs has appended it, translations holds at least one
// entry, which may be an empty string when nothing was translated.
struct Message
{
    QString context;
    QString source;
    QString comment;
    QStringList translations; // one, or the plural forms
    // Set for any type attribute on the translation element, whatever its value, not just for
    // "unfinished".
    bool unfinished = false;
};

// Streams through the XML once and appends a message when its translation element closes, so
// source and comment have to come before it. An unopenable file gives an empty list. Malformed XML
// ends the loop, as atEnd() turns true after an error, and what was read so far is returned.
QList<Message> readTs(const QString &path)
{
    QList<Message> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    QXmlStreamReader xml(&f);
    QString context;
    Message msg;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const auto name = xml.name();
        if (name == QLatin1String("context")) {
            context.clear();
        } else if (name == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (name == QLatin1String("message")) {
            // Starting from a fresh Message keeps the comment and plural forms of the previous one
            // from leaking into this one.
            msg = Message{context, {}, {}, {}, false};
        } else if (name == QLatin1String("source")) {
            msg.source = xml.readElementText();
        } else if (name == QLatin1String("comment")) {
            msg.comment = xml.readElementText();
        } else if (name == QLatin1String("translation")) {
            const QString type = xml.attributes().value(QLatin1String("type")).toString();
            msg.unfinished = !type.isEmpty();
            // plain text, or nested plural forms
            QString text;
            // readElementText() would raise an error at a nested element, so the translation is
            // walked by hand. The text gathered here also picks up the white space between plural
            // forms, which is why it is used only when no form was found.
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isCharacters())
                    text += xml.text();
                else if (xml.isStartElement() && xml.name() == QLatin1String("numerusform"))
                    msg.translations << xml.readElementText();
                else if (xml.isEndElement() && xml.name() == QLatin1String("translation"))
                    break;
            }
            if (msg.translations.isEmpty())
                msg.translations << text;
            out << msg;
        }
    }
    return out;
}

QString sourceTs() { return QStringLiteral(ZORVANE_SOURCE_DIR "/ts/zorvane_de.ts"); }

QString describe(const Message &m) { return m.context + QStringLiteral(": \"") + m.source + QLatin1Char('"'); }

// An "&" that marks a mnemonic, as opposed to "&&" or an HTML entity.
int accelerators(const QString &s)
{
    // "Open &File" counts 1. "R & D" counts 0 because a space follows, and "&lt;" counts 0 because
    // a name and a semicolon follow.
    static const QRegularExpression re(QStringLiteral("&(?!&)(?![a-zA-Z]+;|#\\d+;)(?=\\S)"));
    return int(s.count(re));
}

QStringList placeholders(const QString &s)
{
    static const QRegularExpression re(QStringLiteral("%(\\d+|n)"));
    QStringList out;
    for (auto it = re.globalMatch(s); it.hasNext();)
        out << it.next().captured(0);
    // Sorted because a translation may reorder its arguments: "%1 of %2" and "%2 von %1" both give
    // %1, %2. Repeats are kept, so losing one of two %1 still shows.
    out.sort();
    return out;
}

QStringList tags(const QString &s)
{
    static const QRegularExpression re(QStringLiteral("<\\s*(/?)\\s*([a-zA-Z0-9]+)"));
    QStringList out;
    for (auto it = re.globalMatch(s); it.hasNext();) {
        const auto m = it.next();
        // A closing tag keeps its slash, so a bold pair gives "b" and "/b" and a lost end tag is
        // noticed. Attributes are not compared.
        out << m.captured(1) + m.captured(2).toLower();
    }
    out.sort();
    return out;
}

// The white space before and after the text, joined by "|".
QString edges(const QString &s)
{
    qsizetype a = 0;
    while (a < s.size() && s.at(a).isSpace())
        ++a;
    qsizetype b = s.size();
    // Stopping at a keeps text made only of white space from being counted twice: two spaces give
    // two spaces, "|" and nothing after it.
    while (b > a && s.at(b - 1).isSpace())
        --b;
    return s.left(a) + QLatin1Char('|') + s.mid(b);
}

} // namespace

class TestTranslations : public QObject
{
    Q_OBJECT

private slots:
    void markupKept_data();
    void markupKept();
    void compiledTranslationLoads();
};

void TestTranslations::markupKept_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("translation");
    const QList<Message> all = readTs(sourceTs());
    // Catches a missing or unreadable TS file, which would otherwise leave the test without rows.
    QVERIFY(!all.isEmpty());
    for (const Message &m : all)
        for (const QString &t : m.translations)
            QTest::newRow(qPrintable(describe(m))) << m.source << t;
}

// A lost %1 breaks arg(), a lost "&" the keyboard mnemonic, lost spaces run
// words together where texts are joined, and lost tags break rich labels.
void TestTranslations::markupKept()
{
    QFETCH(QString, source);
    QFETCH(QString, translation);
    if (translation.isEmpty())
        QSKIP("not translated yet");
    QCOMPARE(placeholders(translation), placeholders(source));
    QCOMPARE(accelerators(translation), accelerators(source));
    QCOMPARE(edges(translation), edges(source));
    QCOMPARE(tags(translation), tags(source));
}

// The build compiles the translation into the application directory, where
// start-up looks for it; each text must come back from there.
void TestTranslations::compiledTranslationLoads()
{
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral("zorvane_de"), QStringLiteral(ZORVANE_BUILD_APPDIR "/ts")));
    int checked = 0;
    for (const Message &m : readTs(sourceTs())) {
        // Plural messages are left out because their form depends on a number, which is not passed
        // below.
        if (m.translations.size() != 1 || m.unfinished || m.translations.first().isEmpty())
            continue;
        // The UTF-8 temporaries live until the end of this full expression, so the pointers stay
        // valid during the call. The comment tells apart equal sources in one context.
        const QString got = translator.translate(m.context.toUtf8().constData(), m.source.toUtf8().constData(),
                                                 m.comment.isEmpty() ? nullptr : m.comment.toUtf8().constData());
        QVERIFY2(got == m.translations.first(), qPrintable(describe(m) + QStringLiteral(" -> ") + got));
        ++checked;
    }
    // Without this the test would pass when the loop skipped every message.
    QVERIFY(checked > 0);
}

QTEST_GUILESS_MAIN(TestTranslations)
#include "tst_translations.moc"
