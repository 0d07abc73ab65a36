/*
 * Exercises the main window's text operations by triggering its actions by name and comparing what
 * the editor holds afterwards. Each test row begins with its own key directory and a window opened
 * on it, and ends with the window closed before the directory goes. Results that leave the program
 * are checked from outside: several tests feed them to a gpg run of their own, which can decrypt,
 * verify or import what the editor shows. A dialog would block inside the trigger call, so the
 * answer to it has to be armed beforehand. Undo history, the modified flag and the "* " prefix of
 * the tab title are checked as part of the result.
 */
#include "mainwindowhelpers.h"

#include "core/settings.h"
#include "ui/editor/editorpage.h"
#include "ui/editor/editortext.h"
#include "ui/verify/verifynotification.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QAbstractButton>
#include <QtTest>

using namespace MwTest;

namespace {

// Mixes letters outside ASCII, characters that look like markup and a final line break, so losing
// the encoding, interpreting the HTML or trimming the end each makes a comparison fail.
const QString PlainText = QStringLiteral("Grüße, Ünïcode & <b>not html</b>\nsecond line\n");

int countOf(const QString &haystack, const QString &needle)
{
    return haystack.count(needle);
}

} // namespace

// QtTest runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot of the same name without that ending, which then runs once for each row, with init and
// cleanup around every run.
class TestTextOps : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void encryptThenUndo();
    void oneUndoPerOperation_data();
    void oneUndoPerOperation();
    void undoAcrossTypingAndEncrypt();
    void encryptWithoutKey();
    void decryptGluedToText();
    void decryptedContentThatIsNotUtf8_data();
    void decryptedContentThatIsNotUtf8();
    void decryptedBinaryGoesToAFile();
    void signWithPrivateKeysOnly();
    void signWithOnlyPublicKeyChecked();
    void removeThenAddHeader();
    void removeHeaderWithoutMarkers();
    void removeSpacing_data();
    void removeSpacing();
    void appendSelectedKeys();
    void appendWithNothingSelected();
    void copyMailAddress();
    void importKeyFromEditor();
    void helpTabCurrentDoesNothing();
    void noBreakSpacesKept_data();
    void noBreakSpacesKept();
    void shiftReturnBreaksTheLine();

private:
    // Declared before the window so that implicit destruction, which runs in reverse order, also
    // takes the window down before its directory.
    std::unique_ptr<TestAppDir> m_dir;
    std::unique_ptr<MainWindow> m_w;
};

void TestTextOps::initTestCase()
{
    // Runs once before the first init, so the name is in place before any directory or window of
    // these tests is created.
    QCoreApplication::setApplicationName(QStringLiteral("zorvane"));
}

void TestTextOps::init()
{
    // The directory and its three keys must exist before the window is made, because the tests
    // check and select those keys right away without reloading the list.
    m_dir = std::make_unique<TestAppDir>();
    QVERIFY(importAliceBobCarol(*m_dir));
    m_w = makeWindow();
}

void TestTextOps::cleanup()
{
    // Modified tabs would ask on close; the window goes without asking.
    m_w.reset();
    // Comes after the window's reset, so the directory outlives the window that was opened on it.
    m_dir.reset();
}

void TestTextOps::encryptThenUndo()
{
    // The text is encrypted to two recipients, proved readable by an outside gpg, and then brought
    // back by a single undo.
    setText(m_w.get(), PlainText);
    check(m_w->mainKeyList(), AliceId);
    check(m_w->mainKeyList(), CarolId);
    action(m_w.get(), "encryptAct")->trigger();

    const QString armour = text(m_w.get());
    QVERIFY(armour.startsWith(QStringLiteral("-----BEGIN PGP MESSAGE-----")));
    // The prefix marks a modified tab, so replacing the text by an operation counts as an edit
    // just as typing does.
    QVERIFY(m_w->edit()->tabWidget()->tabText(0).startsWith(QStringLiteral("* ")));

    // Either recipient's home can read it: Alice's secret key is here.
    int code = -1;
    // The armour is plain ASCII, so Latin-1 conversion loses nothing; the decrypted bytes below
    // are UTF-8 and are converted as such.
    const QByteArray plain = m_dir->gpg({"--decrypt"}, armour.toLatin1(), &code);
    QCOMPARE(code, 0);
    QCOMPARE(QString::fromUtf8(plain), PlainText);

    // Ctrl+Z in the text page itself.
    QTest::keySequence(m_w->edit()->curTextPage(), QKeySequence::Undo);
    QCOMPARE(text(m_w.get()), PlainText);
}

void TestTextOps::oneUndoPerOperation_data()
{
    // Each row names an action, the kind of text it starts from and how its result must begin.
    // Only the beginning can be fixed for encryption and signing, since their output differs from
    // run to run.
    QTest::addColumn<QString>("act");
    QTest::addColumn<bool>("encrypted"); // the text starts as a message to Bob
    QTest::addColumn<QString>("resultStart");

    QTest::newRow("Encrypt") << "encryptAct" << false << "-----BEGIN PGP MESSAGE-----";
    // The first 12 characters are "Grüße, Ünïco", enough to tell plain text from armour; the whole
    // text is compared later in the test.
    QTest::newRow("Decrypt") << "decryptAct" << true << PlainText.left(12);
    QTest::newRow("Sign") << "signAct" << false << "-----BEGIN PGP SIGNED MESSAGE-----";
}

void TestTextOps::oneUndoPerOperation()
{
    QFETCH(QString, act);
    QFETCH(bool, encrypted);
    QFETCH(QString, resultStart);

    // Several lines, letters outside ASCII, and a line of its own with trailing blanks.
    const QString multiLine = PlainText + QStringLiteral("Ελληνικά, русский, 日本語\n  \nlast line without break");
    // Holds the exact text that one undo must restore: the plain text for Encrypt and Sign, the
    // armoured message for Decrypt.
    QString before = multiLine;
    if (encrypted) {
        int code = -1;
        // The trust model option keeps gpg from refusing or asking about a recipient key that has
        // no trust assigned in this directory.
        before = QString::fromLatin1(m_dir->gpg({"--armor", "--trust-model", "always", "-r", BobId, "--encrypt"},
                                                multiLine.toUtf8(), &code));
        QCOMPARE(code, 0);
    }
    // Loading the text must leave the document unmodified. Otherwise the title stored below would
    // already carry the "* " prefix and the later title comparisons would mean nothing.
    setText(m_w.get(), before);
    QVERIFY(!m_w->edit()->curTextPage()->document()->isModified());
    check(m_w->mainKeyList(), BobId);
    const QString title = m_w->edit()->tabWidget()->tabText(0);

    action(m_w.get(), act.toLatin1().constData())->trigger();
    const QString after = text(m_w.get());
    QVERIFY2(after.startsWith(resultStart), qPrintable(after.left(80)));
    if (encrypted)
        QCOMPARE(after, multiLine);
    QCOMPARE(m_w->edit()->tabWidget()->tabText(0), QStringLiteral("* ") + title);

    action(m_w.get(), "undoAct")->trigger();
    QCOMPARE(text(m_w.get()), before);
    QCOMPARE(m_w->edit()->tabWidget()->tabText(0), title);
    // The proof of a single step: an operation that cleared the text and then inserted the result
    // as two edits would still have something left to undo here.
    QVERIFY(!m_w->edit()->curTextPage()->document()->isUndoAvailable());

    // Redo has to bring back the very same output. Running the encryption again would give a
    // different message, so equality shows that the stored text is restored.
    action(m_w.get(), "redoAct")->trigger();
    QCOMPARE(text(m_w.get()), after);
    QCOMPARE(m_w->edit()->tabWidget()->tabText(0), QStringLiteral("* ") + title);
}

// Mixes typing with an operation and walks the shared history back to its start and forward to its
// end, checking text, title and the availability of undo and redo at each stop.
void TestTextOps::undoAcrossTypingAndEncrypt()
{
    QPlainTextEdit *page = m_w->edit()->curTextPage();
    EditorPage *editorPage = m_w->edit()->curPage();
    const QString title = m_w->edit()->tabWidget()->tabText(0);
    check(m_w->mainKeyList(), BobId);
    QTest::keyClicks(page, QStringLiteral("Hello"));
    action(m_w.get(), "encryptAct")->trigger();
    const QString cipher = text(m_w.get());
    QVERIFY(cipher.startsWith(QLatin1String("-----BEGIN PGP MESSAGE-----")));
    // Typing goes on where the operation left the cursor: at the end.
    QTest::keyClicks(page, QStringLiteral("PS"));
    // The index counts the history steps: 0 is empty, 1 is "Hello", 2 is the message and 3 is the
    // message with "PS" added. An undo moves one index down, a redo one up, so each typed word
    // counts as one step.
    const QStringList states{QString(), QStringLiteral("Hello"), cipher, cipher + QStringLiteral("PS")};
    QCOMPARE(text(m_w.get()), states.last());

    // Starts at 2 because the text now stands at index 3. Only on reaching index 0 does the title
    // lose its prefix and undo become unavailable.
    for (int i = 2; i >= 0; --i) {
        action(m_w.get(), "undoAct")->trigger();
        QCOMPARE(text(m_w.get()), states.at(i));
        QCOMPARE(m_w->edit()->tabWidget()->tabText(0), i == 0 ? title : QStringLiteral("* ") + title);
        QCOMPARE(editorPage->isUndoAvailable(), i > 0);
        QVERIFY(editorPage->isRedoAvailable());
    }
    // One undo too many must change nothing; the redo loop below then still finds all three steps.
    action(m_w.get(), "undoAct")->trigger();
    QCOMPARE(text(m_w.get()), QString());
    for (int i = 1; i <= 3; ++i) {
        action(m_w.get(), "redoAct")->trigger();
        QCOMPARE(text(m_w.get()), states.at(i));
        QCOMPARE(m_w->edit()->tabWidget()->tabText(0), QStringLiteral("* ") + title);
        QVERIFY(editorPage->isUndoAvailable());
        QCOMPARE(editorPage->isRedoAvailable(), i < 3);
    }

    // New typing after an Undo drops what was undone, the operation included.
    action(m_w.get(), "undoAct")->trigger();
    // Two undos from index 3 lead past the message to index 1, so the redo history now holds both
    // the operation and the "PS".
    action(m_w.get(), "undoAct")->trigger();
    QCOMPARE(text(m_w.get()), QStringLiteral("Hello"));
    QTest::keyClicks(page, QStringLiteral("!"));
    QVERIFY(!editorPage->isRedoAvailable());
    // With the redo history dropped this trigger has no effect. The "!" directly after "Hello"
    // also shows that undo left the cursor at the end of the text.
    action(m_w.get(), "redoAct")->trigger();
    QCOMPARE(text(m_w.get()), QStringLiteral("Hello!"));
}

void TestTextOps::encryptWithoutKey()
{
    setText(m_w.get(), PlainText);
    TestSupport::SeenBox box;
    // Armed before the trigger, since the message box would otherwise wait for a click that never
    // comes. The box records that it was seen, so a missing warning fails the test too.
    TestSupport::answerMessageBox(QMessageBox::Ok, &box);
    action(m_w.get(), "encryptAct")->trigger();
    QVERIFY(box.seen);
    QCOMPARE(box.text, QStringLiteral("No Key Selected"));
    QCOMPARE(text(m_w.get()), PlainText);
}

void TestTextOps::decryptGluedToText()
{
    int code = -1;
    const QByteArray message = m_dir->gpg({"--armor", "--trust-model", "always", "-r", BobId, "--encrypt"},
                                          PlainText.toUtf8(), &code);
    QCOMPARE(code, 0);
    // The opening marker does not start a line here. Decryption must still find it, and the plain
    // text replaces the whole editor content, the words in front included.
    setText(m_w.get(), QStringLiteral("Here it comes: ") + QString::fromLatin1(message));
    action(m_w.get(), "decryptAct")->trigger();
    QCOMPARE(text(m_w.get()), PlainText);

    m_w->edit()->undo();
    QVERIFY(text(m_w.get()).startsWith(QStringLiteral("Here it comes: -----BEGIN PGP MESSAGE-----")));
}

void TestTextOps::decryptedContentThatIsNotUtf8_data()
{
    // The first column is the byte string given to gpg, the second the text the editor must show
    // after guessing its encoding.
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QString>("shown");
    QTest::newRow("valid UTF-8") << QStringLiteral("Grüße\n").toUtf8() << QStringLiteral("Grüße\n");
    // Not UTF-8 and no NUL byte: Latin-1, so no byte turns into a replacement character.
    QTest::newRow("Latin-1 bytes") << QByteArray("caf\xe9 cr\xe8me\n") << QStringLiteral("café crème\n");
    // The last byte could begin a UTF-8 sequence that never ends: still Latin-1, nothing cut off.
    QTest::newRow("Latin-1, accent at the very end") << QByteArray("caf\xe9") << QStringLiteral("café");
}

void TestTextOps::decryptedContentThatIsNotUtf8()
{
    QFETCH(QByteArray, plain);
    QFETCH(QString, shown);
    int code = -1;
    const QByteArray message = m_dir->gpg({"--armor", "--trust-model", "always", "-r", BobId, "--encrypt"}, plain, &code);
    QCOMPARE(code, 0);
    setText(m_w.get(), QString::fromLatin1(message));
    action(m_w.get(), "decryptAct")->trigger();
    QCOMPARE(text(m_w.get()), shown);
}

void TestTextOps::decryptedBinaryGoesToAFile()
{
    // The length is given because construction from the literal alone would stop at the inner NUL.
    // The written text has 29 bytes; the 30th is the literal's own terminating zero, so the data
    // also ends in a NUL.
    const QByteArray plain("head\0tail after the NUL byte\n", 30);
    int code = -1;
    const QByteArray message = m_dir->gpg({"--armor", "--trust-model", "always", "-r", BobId, "--encrypt"}, plain, &code);
    QCOMPARE(code, 0);
    setText(m_w.get(), QString::fromLatin1(message));
    QTemporaryDir out;
    const QString target = out.filePath(QStringLiteral("decrypted.bin"));
    bool asked = false;
    // Two dialogs follow one another: a message box offering to save, answered here, and then a
    // file dialog, answered with the target path. Returning false turns down a window that is not
    // a message box.
    TestSupport::onNextModal([&asked](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (!box)
            return false;
        asked = box->windowTitle() == QStringLiteral("Decrypted data is not text");
        box->button(QMessageBox::Save)->click();
        return true;
    });
    TestSupport::answerFileDialog(target);
    action(m_w.get(), "decryptAct")->trigger();
    // Polls for the file instead of looking once, so the test does not depend on it being written
    // before the trigger returns.
    QTRY_VERIFY(QFile::exists(target));
    QVERIFY(asked);
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), plain);
    // Decrypted content must not be readable by the group or by others. The mask keeps just those
    // two bits, and both have to be clear.
    QCOMPARE(file.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
    // The message stays in the editor.
    QVERIFY(text(m_w.get()).startsWith(QStringLiteral("-----BEGIN PGP MESSAGE-----")));
}

void TestTextOps::signWithPrivateKeysOnly()
{
    // Two keys are checked but only Alice's has a secret part. Signing goes ahead with hers
    // instead of failing because of Carol's.
    setText(m_w.get(), PlainText);
    check(m_w->mainKeyList(), AliceId);
    check(m_w->mainKeyList(), CarolId); // public only: ignored
    action(m_w.get(), "signAct")->trigger();

    const QString signedText = text(m_w.get());
    QVERIFY(signedText.startsWith(QStringLiteral("-----BEGIN PGP SIGNED MESSAGE-----")));
    QVERIFY(signedText.contains(QStringLiteral("Grüße, Ünïcode")));
    int code = -1;
    QByteArray err;
    // A clear signature covers the bytes of the text, so the UTF-8 form is passed on; Latin-1
    // could not carry every text and would change the signed bytes. gpg names the signer on its
    // error output, which is why that is captured.
    m_dir->gpg({"--verify"}, signedText.toUtf8(), &code, &err);
    QCOMPARE(code, 0);
    QVERIFY2(err.contains("Alice Mainwin"), err.constData());
}

void TestTextOps::signWithOnlyPublicKeyChecked()
{
    setText(m_w.get(), PlainText);
    // The counterpart of the mixed case: once public-only keys are left out no signer remains, so
    // the user is told and the text stays untouched.
    check(m_w->mainKeyList(), CarolId);
    TestSupport::SeenBox box;
    TestSupport::answerMessageBox(QMessageBox::Ok, &box);
    action(m_w.get(), "signAct")->trigger();
    QVERIFY(box.seen);
    QCOMPARE(box.text, QStringLiteral("No Private Key Selected"));
    QCOMPARE(text(m_w.get()), PlainText);
}

void TestTextOps::removeThenAddHeader()
{
    // Cuts the marker lines off a real message, puts them back, and decrypts the result to show
    // that the body survived both steps.
    setText(m_w.get(), PlainText);
    check(m_w->mainKeyList(), AliceId);
    action(m_w.get(), "encryptAct")->trigger();
    const QString armour = text(m_w.get());

    action(m_w.get(), "cutPgpHeaderAct")->trigger();
    const QString body = text(m_w.get());
    QVERIFY(!body.contains(QStringLiteral("-----")));
    QCOMPARE(body, body.trimmed());
    // What stays is the Base64 body with its checksum line.
    QVERIFY(armour.contains(body));
    QVERIFY(body.split(QLatin1Char('\n')).last().startsWith(QLatin1Char('=')));

    action(m_w.get(), "addPgpHeaderAct")->trigger();
    // The empty line after the opening marker is part of the format: it ends the armour headers,
    // so the Base64 body can start. The rebuilt text has no line break after the closing marker.
    QCOMPARE(text(m_w.get()), QStringLiteral("-----BEGIN PGP MESSAGE-----\n\n") + body
                                  + QStringLiteral("\n-----END PGP MESSAGE-----"));
    action(m_w.get(), "decryptAct")->trigger();
    QCOMPARE(text(m_w.get()), PlainText);
}

void TestTextOps::removeHeaderWithoutMarkers()
{
    // Each input lacks something the cut depends on: the closing marker, both markers, or the
    // empty line that separates header from body. In each case the text has to stay exactly as it
    // was.
    for (const QString &input : {QStringLiteral("-----BEGIN PGP MESSAGE-----\n\nabc\n"),
                                 QStringLiteral("no armour at all"),
                                 // both markers but no empty line after the header
                                 QStringLiteral("-----BEGIN PGP MESSAGE-----\nabc\n-----END PGP MESSAGE-----")}) {
        setText(m_w.get(), input);
        action(m_w.get(), "cutPgpHeaderAct")->trigger();
        QCOMPARE(text(m_w.get()), input);
    }
}

void TestTextOps::removeSpacing_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    // The expected values fit one pass from left to right that turns each pair of breaks into one:
    // two become one, three become a pair plus one and so two, four are two pairs and so two. The
    // pass is not repeated until no pair is left.
    QTest::newRow("one empty line") << "a\n\nb" << "a\nb";
    QTest::newRow("three breaks") << "a\n\n\nb" << "a\n\nb";
    QTest::newRow("four breaks") << "a\n\n\n\nb" << "a\n\nb";
    QTest::newRow("single breaks") << "a\nb\nc" << "a\nb\nc";
    const QString signedText = QStringLiteral("-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n\n"
                                              "a\n\nb\n-----BEGIN PGP SIGNATURE-----\n\nxyz\n"
                                              "-----END PGP SIGNATURE-----");
    // Signed text must come back unchanged, because removing the empty line between a and b would
    // make the signature invalid.
    QTest::newRow("clear-signed") << signedText << signedText;
    // The signature marker alone is enough to protect the text, even without the opening line of a
    // signed message.
    const QString signature = QStringLiteral("a\n\nb\n-----BEGIN PGP SIGNATURE-----\n\nxyz\n");
    QTest::newRow("signature block") << signature << signature;
}

void TestTextOps::removeSpacing()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    setText(m_w.get(), input);
    // Cleared so that the flag checked at the end can only have been set by the action.
    m_w->edit()->curTextPage()->document()->setModified(false);
    action(m_w.get(), "cleanDoubleLinebreaksAct")->trigger();
    QCOMPARE(text(m_w.get()), expected);
    // Written back even when nothing changed.
    QVERIFY(m_w->edit()->curTextPage()->document()->isModified());
}

void TestTextOps::appendSelectedKeys()
{
    setText(m_w.get(), QStringLiteral("My keys:"));
    check(m_w->mainKeyList(), BobId); // check marks do not matter here
    // Bob is checked but not selected, while Alice and Carol are selected but not checked, so the
    // result shows which of the two states the action reads.
    select(m_w->mainKeyList(), {AliceId, CarolId});
    action(m_w.get(), "appendSelectedKeysAct")->trigger();

    const QString result = text(m_w.get());
    // The text had no final line break; the action adds one, so the first key block starts on a
    // line of its own.
    QVERIFY(result.startsWith(QStringLiteral("My keys:\n-----BEGIN PGP PUBLIC KEY BLOCK-----")));
    QCOMPARE(countOf(result, QStringLiteral("-----BEGIN PGP PUBLIC KEY BLOCK-----")), 2);

    // The appended blocks hold exactly Alice's and Carol's keys.
    TestAppDir other;
    int code = -1;
    other.gpg({"--import"}, result.toLatin1(), &code);
    QCOMPARE(code, 0);
    const QByteArray listing = other.gpg({"--list-keys", "--with-colons"});
    QVERIFY(listing.contains(AliceId.toLatin1()));
    QVERIFY(listing.contains(CarolId.toLatin1()));
    QVERIFY(!listing.contains(BobId.toLatin1()));
}

void TestTextOps::appendWithNothingSelected()
{
    setText(m_w.get(), QStringLiteral("My keys:"));
    // Removes any selection the key list may start with, since the warning depends on there being
    // none.
    keyTable(m_w->mainKeyList())->clearSelection();
    TestSupport::SeenBox box;
    TestSupport::answerMessageBox(QMessageBox::Ok, &box);
    action(m_w.get(), "appendSelectedKeysAct")->trigger();
    QVERIFY(box.seen);
    QCOMPARE(text(m_w.get()), QStringLiteral("My keys:"));
}

void TestTextOps::copyMailAddress()
{
    // A known value in the clipboard makes it visible that the action leaves it alone when no key
    // is selected.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    keyTable(m_w->mainKeyList())->clearSelection();
    action(m_w.get(), "copyMailAddressToClipboardAct")->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));

    // Works with a help tab current, too.
    m_w->openHelp(QStringLiteral("docu.html"));
    select(m_w->mainKeyList(), {CarolId, AliceId});
    // With several keys selected, the address from the topmost row is copied, whatever order they
    // were selected in. The expected value is therefore read from the table instead of being tied
    // to one person.
    const int top = qMin(rowOf(m_w->mainKeyList(), CarolId), rowOf(m_w->mainKeyList(), AliceId));
    const QString first =
        keyTable(m_w->mainKeyList())->model()->index(top, KeyList::EmailColumn).data().toString();
    action(m_w.get(), "copyMailAddressToClipboardAct")->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(QClipboard::Clipboard), first);
    // Keeps the comparison above from passing on two empty strings.
    QVERIFY(first.endsWith(QStringLiteral("@mainwin.test")));
}

void TestTextOps::importKeyFromEditor()
{
    // The window from init already lists Carol, so this test needs an empty directory and a window
    // of its own. makeWindow takes no directory, so the new one has to exist first; being declared
    // first, it also outlives the window.
    TestAppDir dir;
    auto w = makeWindow();
    QCOMPARE(keyTable(w->mainKeyList())->model()->rowCount(), 0);
    const QString armour = QString::fromLatin1(TestSupport::readFixture(QStringLiteral("mw_carol_public.asc")));
    setText(w.get(), QStringLiteral("Please take my key:\n") + armour);

    bool resultShown = false;
    TestSupport::onNextModal([&](QWidget *dialog) {
        // Recognises the dialog by its class name, which needs no header for it, and passes over
        // any other window.
        if (!dialog->inherits("KeyImportDetailDialog"))
            return false;
        resultShown = true;
        qobject_cast<QDialog *>(dialog)->accept();
        return true;
    });
    action(w.get(), "importKeyFromEditAct")->trigger();
    QVERIFY(resultShown);
    QCOMPARE(keyTable(w->mainKeyList())->model()->rowCount(), 1);
    QVERIFY(rowOf(w->mainKeyList(), CarolId) >= 0);
    // The import only reads the editor; the words before the key block neither disturb it nor get
    // lost.
    QVERIFY(text(w.get()).startsWith(QStringLiteral("Please take my key:")));
}

void TestTextOps::helpTabCurrentDoesNothing()
{
    // Chosen so that each action would have something to work on if it wrongly reached the text
    // tab: the empty line would be removed by the spacing action, and Alice is both checked and
    // selected.
    setText(m_w.get(), QStringLiteral("a\n\nb"));
    check(m_w->mainKeyList(), AliceId);
    select(m_w->mainKeyList(), {AliceId});
    m_w->openHelp(QStringLiteral("docu.html"));
    QVERIFY(m_w->edit()->curHelpPage());

    bool boxShown = false;
    // Watches for any message box during the loop. It is disarmed through the returned flag
    // afterwards, so it does not reach beyond this check.
    auto armed = noteMessageBox(&boxShown);
    for (const char *name : {"encryptAct", "decryptAct", "signAct", "cutPgpHeaderAct", "addPgpHeaderAct",
                             "cleanDoubleLinebreaksAct", "appendSelectedKeysAct", "importKeyFromEditAct",
                             "quoteAct"}) {
        QAction *act = action(m_w.get(), name);
        // The actions stay enabled on a help tab, so doing nothing has to come from their
        // handlers. The tab count of 2 rules out a new tab being opened for the result.
        QVERIFY2(act->isEnabled(), name);
        act->trigger();
        QCOMPARE(m_w->edit()->tabCount(), 2);
        QVERIFY(m_w->edit()->curHelpPage());
    }
    *armed = false;
    QVERIFY(!boxShown);

    m_w->edit()->tabWidget()->setCurrentIndex(0);
    QCOMPARE(text(m_w.get()), QStringLiteral("a\n\nb"));
    // Equal text alone would not be enough, since an action may write the same text back; an empty
    // undo history shows that no edit took place.
    QVERIFY(!m_w->edit()->curTextPage()->document()->isUndoAvailable());
}

// No-break spaces (common in pasted web text) are part of the text: the toolkit's
// toPlainText would turn them into spaces, so a signature made elsewhere would not verify and
// what is saved or encrypted would differ from what the editor shows.
void TestTextOps::noBreakSpacesKept_data()
{
    // The name picks the branch in the test; "remove spacing" is the one handled by the final
    // else.
    QTest::addColumn<QString>("operation");
    for (const char *op : {"save", "encrypt", "sign", "verify", "remove spacing"})
        QTest::newRow(op) << QString::fromLatin1(op);
}

void TestTextOps::noBreakSpacesKept()
{
    QFETCH(QString, operation);
    const QString original = QString::fromUtf8("Price:\u00a0100\u00a0\u20ac\n\nsee\u00a0you\n");
    QPlainTextEdit *page = m_w->edit()->curTextPage();
    int code = -1;

    if (operation == QLatin1String("save")) {
        setText(m_w.get(), original);
        const QString path = m_dir->file(QStringLiteral("note.txt"));
        QVERIFY(m_w->edit()->saveFile(path));
        QCOMPARE(TestSupport::readFile(path), original.toUtf8());
    } else if (operation == QLatin1String("encrypt")) {
        setText(m_w.get(), original);
        check(m_w->mainKeyList(), BobId);
        action(m_w.get(), "encryptAct")->trigger();
        // The page is read through editorText, which keeps no-break spaces, and the decrypted
        // bytes are compared with the UTF-8 form of the original.
        QCOMPARE(m_dir->gpg({"--decrypt"}, editorText(page).toLatin1(), &code), original.toUtf8());
        QCOMPARE(code, 0);
    } else if (operation == QLatin1String("sign")) {
        setText(m_w.get(), original);
        check(m_w->mainKeyList(), AliceId);
        action(m_w.get(), "signAct")->trigger();
        const QByteArray signedText = editorText(page).toUtf8();
        // The literal is split because a \x escape takes in every hex digit that follows, so the
        // digits of 100 would otherwise become part of it.
        QVERIFY2(signedText.contains("Price:\xc2\xa0" "100"), signedText.constData());
        m_dir->gpg({"--verify"}, signedText, &code);
        QCOMPARE(code, 0);
    } else if (operation == QLatin1String("verify")) {
        // The signature is made outside the editor over the original bytes. It only verifies if
        // the check passes on the no-break spaces as they are.
        const QByteArray made = m_dir->gpg({"--clearsign", "-u", AliceId}, original.toUtf8(), &code);
        QCOMPARE(code, 0);
        setText(m_w.get(), QString::fromUtf8(made));
        int signedState = 0;
        gpgme_signature_t sig = VerifyNotification::verifyClearSigned(m_w->gpgContext(), page, &signedState);
        QVERIFY(sig);
        // The status combines an error source with an error code; only the code is compared.
        QCOMPARE(gpgme_err_code(sig->status), GPG_ERR_NO_ERROR);
    } else {
        setText(m_w.get(), original);
        action(m_w.get(), "cleanDoubleLinebreaksAct")->trigger();
        // Only the doubled break collapses. The no-break spaces and the final line break stay.
        QCOMPARE(editorText(page), QString::fromUtf8("Price:\u00a0100\u00a0\u20ac\nsee\u00a0you\n"));
    }
}

// The text is taken as it is (a line separator from a file stays one), so Shift+Return must
// not put an invisible U+2028 into what the user types.
void TestTextOps::shiftReturnBreaksTheLine()
{
    QPlainTextEdit *page = m_w->edit()->curTextPage();
    page->setFocus();
    QTest::keyClicks(page, QStringLiteral("first"));
    QTest::keyClick(page, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(page, QStringLiteral("second"));
    QCOMPARE(editorText(page), QStringLiteral("first\nsecond"));
    // A U+2028 separator would keep both words in one block, so the count of two confirms a real
    // line break.
    QCOMPARE(page->document()->blockCount(), 2);
}

// The moc output is included below because the class with Q_OBJECT is declared in this source file
// and not in a header.
QTEST_MAIN(TestTextOps)
#include "tst_textops.moc"
