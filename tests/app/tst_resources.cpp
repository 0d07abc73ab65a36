// The pictures, the style sheet and the offline help that ship with the program.
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMainWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolBar>

namespace {

// A file-level list, because a Qt message handler is a plain function that receives no context of
// its own. It is cleared before the handler is installed and read after the old one is back.
QStringList g_warnings;

// Replaces the previous handler while installed, so messages it doesn't match are swallowed. Qt's
// "Could not parse application stylesheet" is the kind of text it keeps.
void collectWarnings(QtMsgType type, const QMessageLogContext &, const QString &msg)
{
    if (type != QtDebugMsg && msg.contains(QLatin1String("stylesheet"), Qt::CaseInsensitive))
        g_warnings << msg;
}

QString helpDir() { return QStringLiteral(ZORVANE_BUILD_APPDIR) + QStringLiteral("/help"); }

// A file that cannot be opened and an empty one both give an empty string, so callers catch either
// with one isEmpty() check.
QString readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// Accepts a named <a> tag or an id on any element. The name is escaped because it goes into a
// pattern: unescaped, "a.b" would also match "axb".
bool hasAnchor(const QString &html, const QString &name)
{
    const QString n = QRegularExpression::escape(name);
    // [^>]* keeps the match inside one tag, and the \s before id stops a longer attribute name
    // such as data-id from counting.
    return html.contains(QRegularExpression(QStringLiteral("<a\\s[^>]*name=\"%1\"").arg(n)))
        || html.contains(QRegularExpression(QStringLiteral("\\sid=\"%1\"").arg(n)));
}

} // namespace

// Qt Test runs initTestCase() once, then the other slots in the order declared. A slot ending in
// _data supplies the rows for the slot of the same name, which runs once per row.
class TestResources : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void picture_data();
    void picture();
    void iconsAreDistinct();
    void styleSheetParses();
    void helpPage_data();
    void helpPage();
};

void TestResources::initTestCase()
{
#ifdef ZORVANE_HAVE_PICTURES
    // Resources in a static library register themselves only if something refers to them;
    // otherwise the linker may drop them and every ":/" path comes up empty.
    Q_INIT_RESOURCE(zorvane);
#endif
}

// Every picture the windows name, with the size it is drawn at (0: any).
void TestResources::picture_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");

    // These 41 icons are all 64 by 64. With the six rows added singly below they make 47, the
    // least number iconsAreDistinct() accepts.
    const char *icons[] = {
        "button_copy.png", "encrypted.png", "key_generate.png", "importkey_editor.png",
        "button_cut.png", "mimetypes/application-pdf.png", "mimetypes/unknown.png",
        "mimetypes/text-plain.png", "mimetypes/image-x-generic.png",
        "export_key_to_clipboard.png", "undo.png", "filesave.png", "misc_doc.png",
        "format-line-spacing-double.png", "fileprint.png", "quote.png",
        "import_key_from_file.png", "button_cancel.png", "import_key_from_clipboard.png",
        "format-line-spacing-triple.png", "configure.png", "error.png", "button_ok.png",
        "edit.png", "fileopen.png", "filesaveas.png", "txt.png", "import_key_from_server.png",
        "help.png", "button_paste.png", "format-line-spacing-normal.png",
        "export_key_to_file.png", "fileencryption.png", "keymgmt.png", "exit.png",
        "kgpg_key2.png", "key_import.png", "signature.png", "key_export.png", "decrypted.png",
        "verify.png"};
    for (const char *n : icons)
        QTest::newRow(n) << QString::fromLatin1(n) << 64 << 64;
    QTest::newRow("statusbar_icon.png") << QStringLiteral("statusbar_icon.png") << 24 << 24;
    QTest::newRow("logo_small.png") << QStringLiteral("logo_small.png") << 48 << 48;
    // A width of 0 skips the size comparison only; loading and, where they apply, the transparency
    // checks still run.
    QTest::newRow("zorvane-logo.png") << QStringLiteral("zorvane-logo.png") << 0 << 0;
    QTest::newRow("banner.png") << QStringLiteral("banner.png") << 0 << 0;
    QTest::newRow("keys2.jpg") << QStringLiteral("keys2.jpg") << 0 << 0;
    QTest::newRow("keys3.jpg") << QStringLiteral("keys3.jpg") << 0 << 0;
}

void TestResources::picture()
{
    QFETCH(QString, name);
    QFETCH(int, width);
    QFETCH(int, height);

    // Both spellings the windows use must reach the same entry.
    const QImage img(QStringLiteral(":/") + name);
    QVERIFY2(!img.isNull(), qPrintable(name));
    // A picture that fails to load has size 0 by 0, so comparing sizes is enough to show that the
    // second spelling finds something.
    QCOMPARE(QImage(QStringLiteral(":") + name).size(), img.size());
    if (width) {
        QCOMPARE(img.width(), width);
        QCOMPARE(img.height(), height);
    }
    // JPEG has no alpha channel, so those pictures are left out along with the banner.
    if (name.endsWith(QLatin1String(".png")) && name != QLatin1String("banner.png")) {
        // Icons sit on toolbars of any colour: the corners must be see-through,
        // and a good part of the square must carry the drawing.
        QVERIFY(img.hasAlphaChannel());
        QCOMPARE(qAlpha(img.pixel(0, 0)), 0);
        int drawn = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                drawn += qAlpha(img.pixel(x, y)) > 128;
        // More than a tenth of the pixels must be over half opaque. A 64 by 64 icon has 4096
        // pixels, so 409 fail (4090) and 410 pass (4100).
        QVERIFY2(drawn * 10 > img.width() * img.height(), qPrintable(QString::number(drawn)));
    }
}

// A picture copied under a second name would show the wrong meaning on a button.
void TestResources::iconsAreDistinct()
{
    // Maps each hash to the first name that had it, so a failure can name both pictures.
    QHash<QByteArray, QString> seen;
    QDir dir(QStringLiteral(":/"));
    QStringList names = dir.entryList({QStringLiteral("*.png"), QStringLiteral("*.jpg")}, QDir::Files);
    // entryList() doesn't descend into folders, so this one is listed separately and its prefix
    // put back to make the names loadable.
    for (const QString &n : QDir(QStringLiteral(":/mimetypes")).entryList(QDir::Files))
        names << QStringLiteral("mimetypes/") + n;
    // Without this floor, an unregistered resource file would give an empty list and the loop
    // would pass without checking anything.
    QVERIFY(names.size() >= 47);
    for (const QString &n : names) {
        const QImage img(QStringLiteral(":/") + n);
        // Hashes the decoded pixels rather than the file, so the same drawing saved with other
        // compression or metadata still counts as a copy. Two pictures that fail to load would
        // both hash as empty data and be reported as equal.
        const QByteArray sum = QCryptographicHash::hash(
            QByteArrayView(img.constBits(), img.sizeInBytes()), QCryptographicHash::Sha1);
        QVERIFY2(!seen.contains(sum), qPrintable(n + QStringLiteral(" equals ") + seen.value(sum)));
        seen.insert(sum, n);
    }
}

// The sheet is read as Latin-1 and parsed only when widgets are polished, where a
// syntax error turns into a warning and silently drops the whole sheet.
void TestResources::styleSheetParses()
{
    QFile f(QStringLiteral(ZORVANE_BUILD_APPDIR) + QStringLiteral("/css/default.css"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QVERIFY(!bytes.isEmpty());
    // Plain char may be signed: without the cast a byte such as 0xC3 would be negative and pass
    // the test.
    for (char c : bytes)
        QVERIFY2(static_cast<unsigned char>(c) < 0x80, "the style sheet must stay ASCII");

    g_warnings.clear();
    // Installed before the sheet is set and kept until the window is gone, so a warning from any
    // stage in between is caught.
    const QtMessageHandler old = qInstallMessageHandler(collectWarnings);
    qApp->setStyleSheet(QString::fromLatin1(bytes));
    {
        // The block ends the window's life before the handler is restored. The window owns the
        // toolbar and, through the tabs, every page, so nothing is deleted by hand.
        QMainWindow w;
        w.addToolBar(QStringLiteral("t"))->addAction(QStringLiteral("a"));
        auto *tabs = new QTabWidget;
        tabs->addTab(new QTextBrowser, QStringLiteral("x"));
        auto *table = new QTableWidget(2, 2);
        tabs->addTab(table, QStringLiteral("y"));
        tabs->addTab(new QPushButton(QStringLiteral("b")), QStringLiteral("z"));
        w.setCentralWidget(tabs);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Only the current tab's page has been shown, so the table and the button on the other
        // tabs would otherwise stay unpolished.
        for (QWidget *child : w.findChildren<QWidget *>())
            child->ensurePolished();
    }
    qInstallMessageHandler(old);
    qApp->setStyleSheet(QString());
    // Checked last because a failing check returns at once, which would leave the handler and the
    // sheet in place for the next test.
    QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join(QLatin1Char('\n'))));
}

void TestResources::helpPage_data()
{
    QTest::addColumn<QString>("page");
    QTest::newRow("docu") << QStringLiteral("docu.html");
    QTest::newRow("concepts") << QStringLiteral("docu_concepts.html");
    QTest::newRow("keygen") << QStringLiteral("docu_keygen.html");
}

// The program opens the pages at "#content"; every link inside them must lead
// somewhere that exists, as the help tab has no way back from a dead link.
void TestResources::helpPage()
{
    QFETCH(QString, page);
    const QString html = readFile(helpDir() + QLatin1Char('/') + page);
    QVERIFY2(!html.isEmpty(), qPrintable(page));
    QVERIFY(hasAnchor(html, QStringLiteral("content")));

    const QRegularExpression href(QStringLiteral("href=\"([^\"]*)\""));
    int links = 0;
    // Web links are skipped. Every other target is treated as a file in the help folder, so even a
    // mailto: link would fail here.
    for (auto it = href.globalMatch(html); it.hasNext();) {
        const QString target = it.next().captured(1);
        if (target.startsWith(QLatin1String("http:")) || target.startsWith(QLatin1String("https:")))
            continue;
        ++links;
        // "docu.html#top" splits into the file "docu.html" and the anchor "top". "#top" has an
        // empty file part and is looked up in this page; "docu.html" has an empty anchor and only
        // needs the file.
        const QString file = target.section(QLatin1Char('#'), 0, 0);
        const QString anchor = target.section(QLatin1Char('#'), 1);
        const QString targetHtml = file.isEmpty() ? html : readFile(helpDir() + QLatin1Char('/') + file);
        QVERIFY2(!targetHtml.isEmpty(), qPrintable(page + QStringLiteral(": ") + target));
        if (!anchor.isEmpty())
            QVERIFY2(hasAnchor(targetHtml, anchor), qPrintable(page + QStringLiteral(": ") + target));
    }
    // Guards against a pattern that matches nothing, which would let the loop pass unnoticed.
    QVERIFY(links > 0);

    const QRegularExpression img(QStringLiteral("<img\\s[^>]*src=\"qrc:([^\"]*)\""));
    for (auto it = img.globalMatch(html); it.hasNext();) {
        // "qrc:/help.png" becomes ":/help.png", the spelling QFile understands. A page without
        // such pictures passes.
        const QString res = QLatin1Char(':') + it.next().captured(1);
        QVERIFY2(QFile::exists(res), qPrintable(page + QStringLiteral(": ") + res));
    }

    // The help tab is a text browser: the anchor must survive its HTML import
    // (an empty <a name> in front of a heading is dropped there).
    QTextBrowser browser;
    browser.setSource(QUrl::fromLocalFile(helpDir() + QLatin1Char('/') + page));
    QVERIFY(browser.document()->toPlainText().size() > 500);
    QStringList anchors;
    // The import stores anchor names in the character format of text fragments, not in the block,
    // so each fragment of each block has to be visited.
    for (QTextBlock b = browser.document()->begin(); b.isValid(); b = b.next())
        for (auto f = b.begin(); !f.atEnd(); ++f)
            anchors << f.fragment().charFormat().anchorNames();
    QVERIFY2(anchors.contains(QStringLiteral("content")), qPrintable(anchors.join(QLatin1Char(','))));
}

// With the widgets module in use this creates a QApplication, which the style sheet and browser
// tests need. The moc output is included because the Q_OBJECT class is declared in this source
// file.
QTEST_MAIN(TestResources)
#include "tst_resources.moc"
