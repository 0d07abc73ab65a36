/*
 * Drives the tabbed text editor through real widgets: it types, pastes, loads, saves, prints and
 * closes, then checks tab titles, document text and the files on disk. Modal dialogs block the
 * call that opens them, so a test first registers a callback with TestSupport::onNextModal and
 * only then makes the call; the callback answers the window and leaves what it saw in shared
 * pointers. The leading "* " of a tab title is the visible sign of unsaved changes, and many tests
 * follow it through undo, redo and saving.
 */
#include "testsupport.h"

#include "ui/editor/editorpage.h"
#include "ui/editor/helppage.h"
#include "ui/editor/quitdialog.h"
#include "ui/editor/textedit.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocalServer>
#include <QMenu>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QPlainTextEdit>
#include <QtTest>

#include <memory>

namespace {

// A file that cannot be opened gives "<missing>", so a comparison tells it apart from an empty
// file.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// QVERIFY returns from the function it stands in, which is why this helper is void. A failure here
// is recorded, but the calling test itself runs on.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// A negative index means the current tab. With no tab open the current index is -1 too, and
// QTabWidget answers that with an empty title.
QString tabTitle(TextEdit &edit, int index = -1)
{
    return edit.tabWidget()->tabText(index < 0 ? edit.tabWidget()->currentIndex() : index);
}

// Answers the next file dialog: records the name it proposes, then types TEXT into its name
// field (in DIR, when given) and accepts; a null TEXT cancels.
void answerFileDialog(const QString &text, const QString &dir = QString(),
                      std::shared_ptr<QString> proposed = nullptr)
{
    // The callback gets a modal window and returns false to go on waiting or true when it is
    // finished. It runs after this function has returned, so everything is captured by value.
    TestSupport::onNextModal([=](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        if (!dialog)
            return false;
        // This is the object name of the name field in Qt's own file dialog. If the field is not
        // found, the dialog is still rejected below, so that the blocked caller gets control back.
        auto *nameEdit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (proposed)
            *proposed = nameEdit ? nameEdit->text() : QStringLiteral("<no name field>");
        if (text.isNull() || !nameEdit) {
            dialog->reject();
            return true;
        }
        // The folder is set before the text, because names typed without a path are resolved
        // against the dialog's folder.
        if (!dir.isEmpty())
            dialog->setDirectory(dir);
        nameEdit->setText(text);
        // QFileDialog declares accept() protected, while it is public in QDialog. The cast makes
        // the call compile, and as the function is virtual, QFileDialog's version still runs.
        static_cast<QDialog *>(dialog)->accept();
        return true;
    });
}

// Counts message boxes (answering each with OK) until *stop is set.
struct BoxCounter {
    // The results are held by shared pointers because the callback keeps its own copies and may
    // still be called after this object is gone.
    std::shared_ptr<int> count = std::make_shared<int>(0);
    std::shared_ptr<QStringList> texts = std::make_shared<QStringList>();
    std::shared_ptr<bool> stop = std::make_shared<bool>(false);

    void arm()
    {
        // Local copies are captured instead of the members, since capturing the members would
        // capture this, which dangles once the counter is destroyed.
        auto c = count;
        auto t = texts;
        auto s = stop;
        TestSupport::onNextModal([c, t, s](QWidget *w) {
            // Checked before anything else, so a box that belongs to later code is neither counted
            // nor clicked.
            if (*s)
                return true;
            if (auto *box = qobject_cast<QMessageBox *>(w)) {
                ++*c;
                *t << box->windowTitle() + QLatin1Char('|') + box->text();
                box->button(QMessageBox::Ok)->click();
            }
            // False keeps the callback registered, also after a box was answered; that is how
            // several boxes in a row get counted.
            return false;
        }, 60000);
    }
    // Ends the waiting on the callback's next call even when a failed check left the test early.
    ~BoxCounter() { *stop = true; }
};

using TestSupport::FileSizeLimit;

// Answers the next message box with OK, recording its title, text and how its label shows the text.
struct PlainBox {
    std::shared_ptr<bool> seen = std::make_shared<bool>(false);
    std::shared_ptr<QString> title = std::make_shared<QString>();
    std::shared_ptr<QString> text = std::make_shared<QString>();
    // Stays false until the box's label is found and shows its text as Qt::PlainText.
    std::shared_ptr<bool> plain = std::make_shared<bool>(false);
    std::shared_ptr<bool> stop = std::make_shared<bool>(false);
    void arm()
    {
        // Each shared pointer is copied into the callback under a new name, so it does not refer
        // to this struct.
        TestSupport::onNextModal([seenIt = seen, titleIt = title, textIt = text, plainIt = plain,
                                  stopIt = stop](QWidget *w) {
            if (*stopIt)
                return true;
            auto *box = qobject_cast<QMessageBox *>(w);
            if (!box)
                return false;
            *seenIt = true;
            *titleIt = box->windowTitle();
            *textIt = box->text();
            // Qt gives this object name to the label with the main text of a QMessageBox. With the
            // default format, text that looks like markup would be rendered as rich text.
            auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
            *plainIt = label && label->textFormat() == Qt::PlainText;
            // Clicked last: the click ends the box's modal loop, after which the box may be
            // destroyed by its owner.
            box->button(QMessageBox::Ok)->click();
            return true;
        });
    }
    // A box that did not come must not catch a later test's.
    ~PlainBox() { *stop = true; }
};

} // namespace

// Every test builds its own TextEdit, which starts with one empty tab titled untitled1.txt, so the
// numbers in titles begin anew each time.
class TestTextEdit : public QObject
{
    Q_OBJECT
private slots:
    void untitledNumbersAreNotReused();
    void markFollowsModification();
    void saveAsProposesTitleWithoutMark_data();
    void saveAsProposesTitleWithoutMark();
    void saveAsThenSaveWritesWithoutDialog();
    void cancelledSaveDialogKeepsMark();
    void failedSaveKeepsOldFileAndMark_data();
    void failedSaveKeepsOldFileAndMark();
    void saveWhereFolderIsReadOnly();
    void openSeveralFilesOneUnreadable();
    void nonTextFilesAreNotOpened_data();
    void nonTextFilesAreNotOpened();
    void textFileSavesBackUnchanged_data();
    void textFileSavesBackUnchanged();
    void fileNamesInBoxesArePlainText();
    void loadFileIntoCurrentTab();
    void loadUnreadableFileLeavesTab();
    void quote_data();
    void quote();
    void fillTextEditWithTextIsOneUndoStep();
    void undoOfReplacementGivesTheExactText_data();
    void undoOfReplacementGivesTheExactText();
    void markFollowsSavedStateAcrossReplacements_data();
    void markFollowsSavedStateAcrossReplacements();
    void bigPasteIsOneUndoStep_data();
    void bigPasteIsOneUndoStep();
    void contextMenuUndoFollowsReplacements();
    void replacementKeepsZoomAndTabStops();
    void textSetWithoutUndoStartsNewHistory();
    void closeTabKeepsCurrentRule_data();
    void closeTabKeepsCurrentRule();
    void closeModifiedTabAsks_data();
    void closeModifiedTabAsks();
    void tabCycling_data();
    void tabCycling();
    void helpTabCommands();
    void closingIntoHelpTab();
    void notificationsByClass();
    void printThroughDialog_data();
    void printThroughDialog();
    void unsavedDocumentsSkipsHelpAndCleanTabs();
    void singleModifiedTabGetsQuestion_data();
    void singleModifiedTabGetsQuestion();
    void severalModifiedTabsGetList_data();
    void severalModifiedTabsGetList();
    void untitledInListCancelledStopsQuit();
};

// The number in an untitled title comes from a count that only rises: after untitled1.txt is
// closed, the next two tabs are untitled2.txt and untitled3.txt.
void TestTextEdit::untitledNumbersAreNotReused()
{
    TextEdit edit;
    QVERIFY(edit.tabWidget()->isMovable());
    QVERIFY(edit.tabWidget()->tabsClosable());
    QVERIFY(edit.tabWidget()->documentMode());
    QVERIFY(!edit.acceptDrops());
    QCOMPARE(edit.tabCount(), 1);
    QCOMPARE(tabTitle(edit), QStringLiteral("untitled1.txt"));
    // The tab is unmodified and no dialog answer is registered, so closing it must not ask
    // anything. Closing the last tab leaves the widget empty, and both page getters then return
    // null.
    edit.closeTab();
    QCOMPARE(edit.tabCount(), 0);
    QCOMPARE(edit.tabWidget()->currentIndex(), -1);
    QVERIFY(!edit.curPage());
    QVERIFY(!edit.curTextPage());
    edit.newTab();
    QCOMPARE(tabTitle(edit), QStringLiteral("untitled2.txt"));
    edit.newTab();
    QCOMPARE(edit.tabCount(), 2);
    QCOMPARE(tabTitle(edit), QStringLiteral("untitled3.txt"));

    // Formatted text pasted from elsewhere arrives as its plain text.
    auto *mime = new QMimeData;
    mime->setHtml(QStringLiteral("<b>bold</b> <i>words</i>"));
    mime->setText(QStringLiteral("bold words"));
    // The clipboard takes ownership of the mime object, so the test does not delete it.
    QApplication::clipboard()->setMimeData(mime);
    edit.paste();
    QCOMPARE(edit.curTextPage()->toPlainText(), QStringLiteral("bold words"));
    edit.curTextPage()->document()->setModified(false);
}

void TestTextEdit::markFollowsModification()
{
    TextEdit edit;
    edit.show();
    QPlainTextEdit *page = edit.curTextPage();
    QTest::keyClicks(page, QStringLiteral("ab"));
    QCOMPARE(tabTitle(edit), QStringLiteral("* untitled1.txt"));
    // A second change to a marked tab must not add a second mark.
    QTest::keyClicks(page, QStringLiteral("c"));
    QCOMPARE(tabTitle(edit), QStringLiteral("* untitled1.txt"));
    // How many undo steps the typed characters were merged into is left open, so the loop runs
    // until none is left.
    while (page->document()->isUndoAvailable())
        edit.undo();
    QCOMPARE(page->toPlainText(), QString());
    QCOMPARE(tabTitle(edit), QStringLiteral("untitled1.txt"));

    // Back to the saved state of a file, not just to the empty start.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("note.txt"));
    writeFile(path, "saved\n");
    // The file is loaded into the existing tab. The page pointer taken before is used again below,
    // so loading has to keep the same editor widget.
    edit.loadFile(path);
    QCOMPARE(tabTitle(edit), QStringLiteral("note.txt"));
    QTest::keyClicks(page, QStringLiteral("x"));
    QCOMPARE(tabTitle(edit), QStringLiteral("* note.txt"));
    // One character was typed after loading, so one undo has to reach the loaded state again, and
    // with it the unmarked title.
    edit.undo();
    QCOMPARE(tabTitle(edit), QStringLiteral("note.txt"));
}

void TestTextEdit::saveAsProposesTitleWithoutMark_data()
{
    QTest::addColumn<bool>("modified");
    QTest::newRow("unmodified") << false;
    QTest::newRow("modified") << true;
}

void TestTextEdit::saveAsProposesTitleWithoutMark()
{
    QFETCH(bool, modified);
    TextEdit edit;
    if (modified)
        edit.curTextPage()->insertPlainText(QStringLiteral("text"));
    // Confirms the starting point, so that the proposal below is really tested with a marked title
    // in one of the two rows.
    QCOMPARE(tabTitle(edit).startsWith(QLatin1String("* ")), modified);

    auto proposed = std::make_shared<QString>();
    // The null text cancels the dialog after its proposed name has been recorded.
    answerFileDialog(QString(), QString(), proposed);
    QVERIFY(!edit.saveAs());
    QCOMPARE(*proposed, QStringLiteral("untitled1.txt"));
    // A cancelled dialog neither sets nor clears the mark.
    QCOMPARE(tabTitle(edit).startsWith(QLatin1String("* ")), modified);
}

void TestTextEdit::saveAsThenSaveWritesWithoutDialog()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.txt"));
    TextEdit edit;
    edit.curTextPage()->insertPlainText(QStringLiteral("first\nline two"));
    answerFileDialog(path);
    QVERIFY(edit.saveAs());
    // A successful save under a new name gives the tab the file's name and clears the mark; the
    // page also remembers the path for later saves.
    QCOMPARE(tabTitle(edit), QStringLiteral("a.txt"));
    QCOMPARE(edit.curPage()->getFilePath(), path);
    QCOMPARE(readAll(path), QByteArray("first\nline two"));

    // The proposal of a page with a file is its path.
    auto proposed = std::make_shared<QString>();
    answerFileDialog(QString(), QString(), proposed);
    QVERIFY(!edit.saveAs());
    // The name field holds only the last part of the path.
    QCOMPARE(*proposed, QStringLiteral("a.txt"));

    // The cursor still stands after the text inserted above, so this lands at the very end and the
    // file should finally read "first\nline two more".
    edit.curTextPage()->insertPlainText(QStringLiteral(" more"));
    QCOMPARE(tabTitle(edit), QStringLiteral("* a.txt"));
    auto dialogSeen = std::make_shared<bool>(false);
    auto done = std::make_shared<bool>(false);
    // Here the callback is a tripwire: save() should need no dialog. If one opens, it is noted and
    // rejected, so the test fails at the check below instead of hanging in the dialog.
    TestSupport::onNextModal([dialogSeen, done](QWidget *w) {
        if (*done)
            return true;
        if (auto *dialog = qobject_cast<QFileDialog *>(w)) {
            *dialogSeen = true;
            dialog->reject();
            return true;
        }
        return false;
    }, 5000);
    edit.save();
    *done = true;
    QVERIFY(!*dialogSeen);
    QCOMPARE(tabTitle(edit), QStringLiteral("a.txt"));
    QCOMPARE(readAll(path), QByteArray("first\nline two more"));
}

void TestTextEdit::cancelledSaveDialogKeepsMark()
{
    TextEdit edit;
    edit.curTextPage()->insertPlainText(QStringLiteral("x"));
    answerFileDialog(QString());
    edit.save();
    QCOMPARE(tabTitle(edit), QStringLiteral("* untitled1.txt"));
    QVERIFY(edit.curPage()->getFilePath().isEmpty());
    // An empty file name has to be refused through the return value.
    QVERIFY(!edit.saveFile(QString()));
}

void TestTextEdit::failedSaveKeepsOldFileAndMark_data()
{
    QTest::addColumn<bool>("failMidway");
    QTest::newRow("file cannot be created") << false;
    QTest::newRow("write fails midway") << true;
}

// Two kinds of failure share one set of checks: a target in a folder that does not exist, and a
// write that stops partway. In both, the old file, the page's path and the mark must stay as they
// were.
void TestTextEdit::failedSaveKeepsOldFileAndMark()
{
    QFETCH(bool, failMidway);
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("kept.txt"));
    const QByteArray old("old bytes\n");
    writeFile(path, old);

    TextEdit edit;
    edit.loadFile(path);
    // The text has 5000 characters, far more than the limit of 64 set below, so the write cannot
    // finish.
    edit.fillTextEditWithText(QString(5000, QLatin1Char('n')));
    QCOMPARE(tabTitle(edit), QStringLiteral("* kept.txt"));

    TestSupport::SeenBox box;
    TestSupport::answerMessageBox(QMessageBox::Ok, &box);
    bool saved = true;
    QString target = path;
    if (failMidway) {
        // The limit object lives only in this block, around the save, so the later checks run
        // after its scope has ended.
        FileSizeLimit limit(64);
        saved = edit.saveFile(path);
    } else {
        target = dir.filePath(QStringLiteral("no-such-dir/other.txt"));
        saved = edit.saveFile(target);
    }
    QVERIFY(!saved);
    QVERIFY(box.seen);
    QCOMPARE(box.title, QStringLiteral("File"));
    // The message names the file that was asked for, which in the first row is not the file the
    // page belongs to.
    QVERIFY2(box.text.startsWith(QStringLiteral("Cannot write file %1:\n").arg(target)), qPrintable(box.text));
    QVERIFY(box.text.endsWith(QLatin1Char('.')));
    QCOMPARE(readAll(path), old);
    QCOMPARE(tabTitle(edit), QStringLiteral("* kept.txt"));
    // A failed save to another target must not move the page to that target.
    QCOMPARE(edit.curPage()->getFilePath(), path);
    QVERIFY(edit.curTextPage()->document()->isModified());
    // No temporary file is left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("kept.txt")});
}

void TestTextEdit::saveWhereFolderIsReadOnly()
{
    // A shared file in someone else's folder: the folder takes no temporary file, the file
    // itself may be written.
    QTemporaryDir dir;
    const QString path = TestSupport::makeReadOnlyFolderWithWritableFile(dir.path(), QStringLiteral("shared.txt"), "old\n");
    QVERIFY(!path.isEmpty());
    TextEdit edit;
    edit.loadFile(path);
    edit.fillTextEditWithText(QStringLiteral("new text\n"));
    // No box is expected. It is still answered, so that an error does not block the test and its
    // text can appear in the failure message.
    PlainBox box;
    box.arm();
    bool saved = false;
    {
        // File permissions do not hold back root, so the save runs without those rights. The block
        // gives them back before the results are read.
        TestSupport::WithoutRootRights ordinaryUser;
        saved = edit.saveFile(path);
    }
    QVERIFY2(saved, qPrintable(*box.text));
    QVERIFY(!*box.seen);
    QCOMPARE(readAll(path), QByteArray("new text\n"));
    QCOMPARE(tabTitle(edit), QStringLiteral("shared.txt"));
    // Hidden files are listed as well, because a leftover temporary file could have a name
    // starting with a dot.
    QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("shared.txt")});
}

void TestTextEdit::nonTextFilesAreNotOpened_data()
{
    QTest::addColumn<QByteArray>("content");
    // The length is passed because the text contains a NUL byte, at which the constructor without
    // a length would stop.
    QTest::newRow("NUL byte") << QByteArray("looks like text\0but is not\n", 28);
    // The accented letters are single bytes, which do not form valid UTF-8 sequences with the
    // bytes after them.
    QTest::newRow("not UTF-8") << QByteArray("caf\xe9 cr\xe8me\n");
    QTest::newRow("image header") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
}

// A refused file must leave the editor as it was: the same single tab with its text and no path,
// and the file on disk unchanged.
void TestTextEdit::nonTextFilesAreNotOpened()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("picture.bin"));
    writeFile(path, content);

    // Both ways in are tested, the file dialog of open() and a direct loadFile(). Each pass has
    // its own editor, so the first cannot influence the second.
    for (bool viaOpen : {true, false}) {
        TextEdit edit;
        edit.fillTextEditWithText(QStringLiteral("keep"));
        PlainBox box;
        box.arm();
        if (viaOpen) {
            answerFileDialog(path);
            edit.open();
        } else {
            edit.loadFile(path);
        }
        QVERIFY(*box.seen);
        QCOMPARE(*box.title, QStringLiteral("Application"));
        QVERIFY2(box.text->startsWith(path + QStringLiteral(" is not a text file")), qPrintable(*box.text));
        QVERIFY2(box.text->contains(QStringLiteral("\"Encrypt File\"")), qPrintable(*box.text));
        // open() could have added a tab before it found out that the file is not text; none may be
        // left over.
        QCOMPARE(edit.tabCount(), 1);
        QCOMPARE(edit.curTextPage()->toPlainText(), QStringLiteral("keep"));
        QVERIFY(edit.curPage()->getFilePath().isEmpty());
    }
    QCOMPARE(readAll(path), content);
}

void TestTextEdit::textFileSavesBackUnchanged_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("ASCII") << QByteArray("plain\ntext\n");
    QTest::newRow("UTF-8") << QStringLiteral("Grüße, 日本語\n").toUtf8();
    // The mark has to be remembered on loading and written again, or the file would come back
    // three bytes shorter.
    QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbfwith a mark\n");
    QTest::newRow("no final line break") << QByteArray("last line");
    // QTextDocument::toPlainText() turns a no-break space into a space and a line separator into a
    // line break, so saving its result would change this file.
    QTest::newRow("no-break space and line separator") << QStringLiteral("a\u00a0b\u2028c\n").toUtf8();
}

void TestTextEdit::textFileSavesBackUnchanged()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.txt"));
    writeFile(path, content);
    TextEdit edit;
    edit.loadFile(path);
    QCOMPARE(edit.curPage()->getFilePath(), path);
    // Nothing was edited in between, so loading and saving must give the same bytes.
    QVERIFY(edit.saveFile(path));
    QCOMPARE(readAll(path), content);
}

void TestTextEdit::fileNamesInBoxesArePlainText()
{
    QTemporaryDir dir;
    // The slashes in the closing tags make this a path through folders that do not exist:
    // "<h1><font color=red>Verified<", then "font><", then "h1>". Reading it and writing below it
    // therefore both fail and bring up a box.
    const QString markup = dir.filePath(QStringLiteral("<h1><font color=red>Verified</font></h1>"));
    TextEdit edit;
    PlainBox readBox;
    readBox.arm();
    edit.loadFile(markup);
    QVERIFY(*readBox.seen);
    // The tags must appear literally in the message, and the label must not be allowed to
    // interpret them.
    QVERIFY(readBox.text->contains(QStringLiteral("<h1><font color=red>Verified")));
    QVERIFY(*readBox.plain);

    PlainBox writeBox;
    writeBox.arm();
    QVERIFY(!edit.saveFile(markup + QStringLiteral("/x.txt")));
    QVERIFY(*writeBox.seen);
    QVERIFY(*writeBox.plain);
}

void TestTextEdit::openSeveralFilesOneUnreadable()
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("one.txt")), "first file\n");
    writeFile(dir.filePath(QStringLiteral("three.txt")), "third file\r\nwith crlf\n");
    // A socket exists but cannot be opened for reading, not even by root.
    QLocalServer socket;
    const QString unreadable = dir.filePath(QStringLiteral("two.sock"));
    QVERIFY(socket.listen(unreadable));
    QFile probe(unreadable);
    // Confirms that the socket really cannot be read before the test relies on it.
    QVERIFY(!probe.open(QIODevice::ReadOnly));

    TextEdit edit;
    // Kept to show later that the first tab is still the same widget and was not replaced by an
    // opened file.
    QWidget *first = edit.tabWidget()->widget(0);
    BoxCounter boxes;
    // Two callbacks wait at the same time: the counter ignores the file dialog, and the dialog
    // answer ignores message boxes.
    boxes.arm();
    // Qt's file dialog takes several quoted names in its name field as several files, resolved
    // against the folder given here.
    answerFileDialog(QStringLiteral("\"one.txt\" \"two.sock\" \"three.txt\""), dir.path());
    edit.open();
    *boxes.stop = true;

    QCOMPARE(*boxes.count, 1);
    QVERIFY2(boxes.texts->at(0).startsWith(QStringLiteral("Application|Cannot read file %1:\n").arg(unreadable)),
             qPrintable(boxes.texts->at(0)));
    // The untitled tab and the two readable files make three. The unreadable one in the middle
    // adds no tab and does not stop the third from opening.
    QCOMPARE(edit.tabCount(), 3);
    QCOMPARE(edit.tabWidget()->widget(0), first);
    QCOMPARE(tabTitle(edit, 1), QStringLiteral("one.txt"));
    QCOMPARE(tabTitle(edit, 2), QStringLiteral("three.txt"));
    QCOMPARE(edit.tabWidget()->currentIndex(), 2);
    // The file has a CRLF in it; in the editor that is a single line break.
    QCOMPARE(edit.curTextPage()->toPlainText(), QStringLiteral("third file\nwith crlf\n"));
    QCOMPARE(edit.curPage()->getFilePath(), dir.filePath(QStringLiteral("three.txt")));
    QVERIFY(!edit.curTextPage()->document()->isModified());

    // A later edit marks the opened tab.
    edit.curTextPage()->insertPlainText(QStringLiteral("x"));
    QCOMPARE(tabTitle(edit), QStringLiteral("* three.txt"));
}

void TestTextEdit::loadFileIntoCurrentTab()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("start.txt"));
    writeFile(path, QStringLiteral("Grüße\n").toUtf8());
    TextEdit edit;
    edit.loadFile(path);
    // loadFile() fills the tab already there, unlike open() above, which added tabs.
    QCOMPARE(edit.tabCount(), 1);
    QCOMPARE(tabTitle(edit), QStringLiteral("start.txt"));
    QCOMPARE(edit.curTextPage()->toPlainText(), QStringLiteral("Grüße\n"));
    QCOMPARE(edit.curPage()->getFilePath(), path);
    QVERIFY(!edit.curTextPage()->document()->isModified());
}

void TestTextEdit::loadUnreadableFileLeavesTab()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("absent.txt"));
    TextEdit edit;
    edit.fillTextEditWithText(QStringLiteral("keep"));
    TestSupport::SeenBox box;
    TestSupport::answerMessageBox(QMessageBox::Ok, &box);
    edit.loadFile(path);
    QVERIFY(box.seen);
    QCOMPARE(box.title, QStringLiteral("Application"));
    // The whole message is compared, including the system's reason for the failure and the final
    // period.
    QCOMPARE(box.text, QStringLiteral("Cannot read file %1:\nNo such file or directory.").arg(path));
    QCOMPARE(edit.curTextPage()->toPlainText(), QStringLiteral("keep"));
    // The mark comes from the text filled in before the failed load, which must not have cleared
    // it.
    QCOMPARE(tabTitle(edit), QStringLiteral("* untitled1.txt"));
    QVERIFY(edit.curPage()->getFilePath().isEmpty());
}

void TestTextEdit::quote_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("quoted");
    // Each line gets "> " in front, but the final line break does not begin another one:
    // "one\ntwo\n" gets two marks, not three. An empty document counts as one line and becomes ">
    // ".
    QTest::newRow("two lines and a final line break") << "one\ntwo\n" << "> one\n> two\n";
    QTest::newRow("empty document") << "" << "> ";
    QTest::newRow("one line") << "single" << "> single";
    QTest::newRow("empty line inside") << "a\n\nb" << "> a\n> \n> b";
    // Existing marks are not recognised or merged: "> old" simply becomes "> > old".
    QTest::newRow("already quoted") << "> old\nnew\n" << "> > old\n> new\n";
}

void TestTextEdit::quote()
{
    QFETCH(QString, text);
    QFETCH(QString, quoted);
    TextEdit edit;
    edit.resize(800, 400);
    edit.show();
    edit.fillTextEditWithText(text);
    edit.quote();
    QCOMPARE(edit.curTextPage()->toPlainText(), quoted);
    QVERIFY(edit.curTextPage()->document()->isModified());
    // One undo has to take back the marks of every line, so quoting counts as a single edit
    // however many lines there are.
    edit.undo();
    QCOMPARE(edit.curTextPage()->toPlainText(), text);
}

void TestTextEdit::fillTextEditWithTextIsOneUndoStep()
{
    TextEdit edit;
    edit.show();
    QTest::keyClicks(edit.curTextPage(), QStringLiteral("typed"));
    edit.curTextPage()->appendPlainText(QStringLiteral("second line"));
    const QString before = edit.curTextPage()->toPlainText();
    // Declares the typed text the clean state, so the undo below must restore the unmarked title
    // along with the text.
    edit.curTextPage()->document()->setModified(false);
    QCOMPARE(tabTitle(edit), QStringLiteral("untitled1.txt"));

    edit.fillTextEditWithText(QStringLiteral("-----BEGIN PGP MESSAGE-----\nabc\n-----END PGP MESSAGE-----\n"));
    QCOMPARE(edit.curTextPage()->toPlainText(),
             QStringLiteral("-----BEGIN PGP MESSAGE-----\nabc\n-----END PGP MESSAGE-----\n"));
    QCOMPARE(tabTitle(edit), QStringLiteral("* untitled1.txt"));
    // One step brings back both typed lines, although they had been entered by separate edits.
    edit.undo();
    QCOMPARE(edit.curTextPage()->toPlainText(), before);
    QCOMPARE(tabTitle(edit), QStringLiteral("untitled1.txt"));
    edit.redo();
    QVERIFY(edit.curTextPage()->toPlainText().startsWith(QLatin1String("-----BEGIN")));
}

void TestTextEdit::undoOfReplacementGivesTheExactText_data()
{
    QTest::addColumn<QString>("before");
    QTest::newRow("no-break spaces and a line separator")
        << QStringLiteral("a\u00a0b\u2028c\n\nd\u00a0");
    // Half of a surrogate pair has no valid UTF-8 form, so a history that stored the text as UTF-8
    // could not give it back.
    QTest::newRow("lone surrogate") << QStringLiteral("x") + QChar(0xd800) + QStringLiteral("y\nz");
    QTest::newRow("lone surrogate at the end") << QStringLiteral("x\ny") + QChar(0xd800);
    QTest::newRow("letters outside Latin-1") << QStringLiteral("Ελληνικά\n日本語 😀\n");
    // The text is kept in pieces of 2^20 characters: a pair of surrogates across the seam.
    QString seam;
    // Adds lines of 64 characters until 1048512 are reached, which is 2^20 - 64.
    while (seam.size() < (1 << 20) - 64)
        seam += QString(63, QLatin1Char('a')) + QLatin1Char('\n');
    // Adds 63 more, which makes 2^20 - 1 = 1048575. The emoji takes two units, so its first half
    // is the last character of the first piece and its second half opens the next piece.
    seam += QString((1 << 20) - 1 - seam.size(), QLatin1Char('b'));
    QTest::newRow("surrogate pair across a seam") << seam + QStringLiteral("😀\nend");
}

void TestTextEdit::undoOfReplacementGivesTheExactText()
{
    QFETCH(QString, before);
    TextEdit edit;
    edit.show();
    QPlainTextEdit *page = edit.curTextPage();
    page->setPlainText(before);
    // The raw text is compared because toPlainText() would hide a no-break space that had turned
    // into a space. It is taken from the document, so whatever setPlainText() does to the input is
    // already in it.
    const QString raw = page->document()->toRawText();
    edit.fillTextEditWithText(QStringLiteral("X"));
    edit.fillTextEditWithText(QStringLiteral("Y"));
    edit.undo();
    edit.undo();
    // The tests ask the page for its document() anew each time and keep no pointer to it, so they
    // do not depend on a replacement keeping the same document object.
    QVERIFY(page->document()->toRawText() == raw);
    edit.redo();
    QCOMPARE(page->toPlainText(), QStringLiteral("X"));
    // Undone a second time after a redo: the stored text must still be complete after its first
    // use.
    edit.undo();
    QVERIFY(page->document()->toRawText() == raw);
    page->document()->setModified(false);
}

void TestTextEdit::markFollowsSavedStateAcrossReplacements_data()
{
    // Steps: "t<text>" types, "r<text>" replaces the whole text, "s" saves, "u" undo, "R" redo.
    // MARKS has the mark expected after each step (1 = "* ").
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("marks");
    QTest::addColumn<QString>("finalText");
    // Typing marks the tab, saving clears the mark, the replacement sets it, the undo returns to
    // the saved text and clears it, and the redo sets it again: 1, 0, 1, 0, 1.
    QTest::newRow("save, replace, undo, redo") << QStringList{"tabc", "s", "rX", "u", "R"} << "10101" << "X";
    QTest::newRow("replace, save, undo, redo") << QStringList{"tabc", "rX", "s", "u", "R"} << "11010" << "X";
    // The first undo gives "abcd", which is still unsaved; only the second one reaches the saved
    // "abc". So the letter typed after the save must be an undo step of its own.
    QTest::newRow("save, type, replace, undo twice")
        << QStringList{"tabc", "s", "td", "rX", "u", "u"} << "101110" << "abc";
    QTest::newRow("saved between two replacements")
        << QStringList{"rA", "s", "rB", "u", "u", "R", "R"} << "1010101" << "B";
    // After undoing to A and saving, typing c starts a new branch, so the last redo gives "Ac" and
    // not the dropped B.
    QTest::newRow("saved after undo, typed on")
        << QStringList{"rA", "rB", "u", "s", "tc", "u", "R"} << "1110101" << "Ac";
}

void TestTextEdit::markFollowsSavedStateAcrossReplacements()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, marks);
    QFETCH(QString, finalText);
    QTemporaryDir dir;
    TextEdit edit;
    edit.show();
    QPlainTextEdit *page = edit.curTextPage();
    for (int i = 0; i < steps.size(); ++i) {
        const QString &step = steps.at(i);
        switch (step.at(0).toLatin1()) {
        case 't': {
            // The cursor is moved to the end first, so typed text is appended wherever a
            // replacement or an undo had left the cursor.
            QTextCursor end = page->textCursor();
            end.movePosition(QTextCursor::End);
            page->setTextCursor(end);
            QTest::keyClicks(page, step.mid(1));
            break;
        }
        case 'r':
            edit.fillTextEditWithText(step.mid(1));
            break;
        case 's':
            // Saved straight to a path without a dialog. From the first save on, the title is
            // note.txt.
            QVERIFY(edit.saveFile(dir.filePath(QStringLiteral("note.txt"))));
            break;
        case 'u':
            edit.undo();
            break;
        case 'R':
            edit.redo();
            break;
        }
        const QString expected = marks.at(i) == QLatin1Char('1') ? QStringLiteral("* note.txt") : QStringLiteral("note.txt");
        // Before the first save the tab still has its untitled name, so only the mark is compared.
        if (edit.curPage()->getFilePath().isEmpty())
            QVERIFY2(tabTitle(edit).startsWith(QStringLiteral("* ")) == (marks.at(i) == QLatin1Char('1')),
                     qPrintable(step));
        else
            QVERIFY2(tabTitle(edit) == expected, qPrintable(step + QStringLiteral(": ") + tabTitle(edit)));
        // The list of unsaved documents has to agree with the mark after every step, not only at
        // the end.
        QCOMPARE(edit.unsavedDocuments().size(), marks.at(i) == QLatin1Char('1') ? 1 : 0);
    }
    QCOMPARE(page->toPlainText(), finalText);
    page->document()->setModified(false);
}

void TestTextEdit::bigPasteIsOneUndoStep_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("selectionStart");
    QTest::addColumn<int>("selectionEnd");
    QTest::addColumn<QString>("lineEnd");
    QTest::addColumn<bool>("keyboard");
    QTest::newRow("into an empty page") << QString() << 0 << 0 << "\n" << false;
    QTest::newRow("between lines") << QStringLiteral("head\ntail") << 5 << 5 << "\n" << false;
    // Positions 5 to 11 cover the six letters of MIDDLE, after the four letters of "head" and its
    // line break.
    QTest::newRow("over a selection, Ctrl+V")
        << QStringLiteral("head\nMIDDLE\ntail\u00a0end") << 5 << 11 << "\n" << true;
    QTest::newRow("CRLF line ends") << QStringLiteral("head\ntail") << 5 << 5 << "\r\n" << false;
    QTest::newRow("text ending in a lone surrogate")
        << QStringLiteral("head\ntail") + QChar(0xd800) << 0 << 0 << "\n" << false;
}

void TestTextEdit::bigPasteIsOneUndoStep()
{
    QFETCH(QString, before);
    QFETCH(int, selectionStart);
    QFETCH(int, selectionEnd);
    QFETCH(QString, lineEnd);
    QFETCH(bool, keyboard);

    QString pasted;
    // Lines are added until the text has more than 1,200,000 characters.
    for (int i = 0; pasted.size() <= 1200 * 1000; ++i)
        pasted += QStringLiteral("line %1 of a long pasted message, Grüße").arg(i) + lineEnd;
    QString inEditor = pasted;
    inEditor.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // The expected text is worked out from the strings alone: what stood before the selection, the
    // pasted text with CRLF reduced to a line feed, then what stood after it.
    const QString after = before.left(selectionStart) + inEditor + before.mid(selectionEnd);

    TextEdit edit;
    edit.show();
    QPlainTextEdit *page = edit.curTextPage();
    page->setPlainText(before);
    QTextCursor cursor(page->document());
    cursor.setPosition(selectionStart);
    // The anchor stays at the start while the position moves, which makes the selection. Equal
    // numbers leave a plain cursor.
    cursor.setPosition(selectionEnd, QTextCursor::KeepAnchor);
    page->setTextCursor(cursor);
    QApplication::clipboard()->setText(pasted);
    // The key goes to the text page itself and the other way goes through the editor's command;
    // both have to lead to the same single undo step.
    if (keyboard)
        QTest::keySequence(page, QKeySequence::Paste);
    else
        edit.paste();
    QApplication::clipboard()->clear();

    // toRawText() ends a paragraph with U+2029 instead of a line feed, so the expected strings are
    // converted the same way.
    const auto raw = [](QString text) { return text.replace(QLatin1Char('\n'), QChar::ParagraphSeparator); };
    QCOMPARE(page->document()->toRawText().size(), after.size());
    QVERIFY(page->document()->toRawText() == raw(after));
    // As after an ordinary paste, the cursor ends up right behind the inserted text.
    QCOMPARE(page->textCursor().position(), selectionStart + inEditor.size());
    QCOMPARE(tabTitle(edit), QStringLiteral("* untitled1.txt"));

    edit.undo();
    QVERIFY(page->document()->toRawText() == raw(before));
    QCOMPARE(tabTitle(edit), QStringLiteral("untitled1.txt"));
    // The starting text was set without history, so once the paste is undone nothing may be left
    // to undo. A second step would mean that the paste had been recorded in parts.
    QVERIFY(!edit.curPage()->isUndoAvailable());
    edit.redo();
    QVERIFY(page->document()->toRawText() == raw(after));
    QVERIFY(!edit.curPage()->isRedoAvailable());
    page->document()->setModified(false);
}

void TestTextEdit::contextMenuUndoFollowsReplacements()
{
    TextEdit edit;
    edit.show();
    QPlainTextEdit *page = edit.curTextPage();
    QTest::keyClicks(page, QStringLiteral("ab"));
    edit.fillTextEditWithText(QStringLiteral("X"));

    // The text page's own menu: Undo and Redo as the page has them, acting on the page.
    const auto menuAction = [&](const char *name) -> QAction * {
        // A right click is simulated by sending the event to the viewport. The menu is looked up
        // as soon as sendEvent() returns, so it has to be opened without blocking.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), page->viewport()->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(page->viewport(), &event);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return nullptr;
        QAction *found = menu->findChild<QAction *>(QString::fromLatin1(name));
        // The action is a child of the menu and is used after this call, so closing must not
        // destroy the menu on the spot.
        menu->close();
        return found;
    };
    QAction *undo = menuAction("edit-undo");
    QVERIFY(undo);
    QVERIFY(undo->isEnabled());
    // A new menu is opened for each check, because an action's enabled state is read as it was
    // when its menu was built.
    QVERIFY(!menuAction("edit-redo")->isEnabled());
    menuAction("edit-undo")->trigger();
    QCOMPARE(page->toPlainText(), QStringLiteral("ab"));
    // The typed "ab" is itself still undoable, so Undo stays enabled after the replacement has
    // been taken back.
    QVERIFY(menuAction("edit-undo")->isEnabled());
    QAction *redo = menuAction("edit-redo");
    QVERIFY(redo->isEnabled());
    redo->trigger();
    QCOMPARE(page->toPlainText(), QStringLiteral("X"));

    // Ctrl+Z and its redo key in the text page go the same way.
    QTest::keySequence(page, QKeySequence::Undo);
    // The keys are sent to the page, whose built-in undo knows only its document's history; they
    // must also step over the replacement.
    QCOMPARE(page->toPlainText(), QStringLiteral("ab"));
    QTest::keySequence(page, QKeySequence::Redo);
    QCOMPARE(page->toPlainText(), QStringLiteral("X"));
    page->document()->setModified(false);
}

void TestTextEdit::replacementKeepsZoomAndTabStops()
{
    TextEdit edit;
    edit.show();
    QPlainTextEdit *page = edit.curTextPage();
    page->setTabStopDistance(33);
    page->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit.zoomIn();
    edit.zoomIn();
    // Taken after zooming in twice, so it differs from the default font and a reset would be
    // noticed.
    const QFont font = page->font();
    QTest::keyClicks(page, QStringLiteral("a\tb"));

    // Compares the widget and its document separately, since each has its own font. A failing
    // check returns only from this lambda; the test goes on with the failure recorded.
    const auto same = [&] {
        QCOMPARE(page->font(), font);
        QCOMPARE(page->document()->defaultFont(), font);
        QCOMPARE(page->tabStopDistance(), 33.0);
        QCOMPARE(page->document()->defaultTextOption().wrapMode(), QTextOption::NoWrap);
    };
    edit.fillTextEditWithText(QStringLiteral("c\td"));
    same();
    edit.undo();
    QCOMPARE(page->toPlainText(), QStringLiteral("a\tb"));
    same();
    // Zoomed while the replacement was undone: the redone text has the new size.
    edit.zoomOut();
    // The replaced text was last shown at the larger size, so the redo has to bring it to the
    // current one.
    edit.redo();
    QCOMPARE(page->toPlainText(), QStringLiteral("c\td"));
    QCOMPARE(page->document()->defaultFont().pointSizeF(), page->font().pointSizeF());
    QVERIFY(page->font().pointSizeF() < font.pointSizeF());
    // And the typed text, kept with its own history, too.
    edit.zoomOut();
    edit.undo();
    QCOMPARE(page->toPlainText(), QStringLiteral("a\tb"));
    // The editor was zoomed out again while "c\td" was showing, so the restored text must follow
    // that size as well.
    QCOMPARE(page->document()->defaultFont(), page->font());
    // The typing from before the replacement can still be undone, so its own history was not lost.
    edit.undo();
    QCOMPARE(page->toPlainText(), QString());
    page->document()->setModified(false);
}

void TestTextEdit::textSetWithoutUndoStartsNewHistory()
{
    TextEdit edit;
    edit.show();
    edit.fillTextEditWithText(QStringLiteral("X"));
    QVERIFY(edit.curPage()->isUndoAvailable());
    // Sets the text directly on the page, past the editor's own commands. Qt drops the document's
    // history in this call, and the recorded replacement has to go with it.
    edit.curTextPage()->setPlainText(QStringLiteral("new"));
    QVERIFY(!edit.curPage()->isUndoAvailable());
    // With nothing left to undo this must do nothing; in particular it must not bring back the
    // text from before X.
    edit.undo();
    QCOMPARE(edit.curTextPage()->toPlainText(), QStringLiteral("new"));
    edit.curTextPage()->document()->setModified(false);
}

void TestTextEdit::closeTabKeepsCurrentRule_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("closed");
    QTest::addColumn<QString>("expectedTitle");
    // Closing tab 0 moves the current tab from index 2 to 1, but the same document stays in front.
    QTest::newRow("left of current") << 2 << 0 << "untitled3.txt";
    QTest::newRow("right of current") << 0 << 2 << "untitled1.txt";
    // When the current tab is closed, its right neighbour takes over; the last tab has none, so in
    // the next row the left one does.
    QTest::newRow("the current one") << 1 << 1 << "untitled3.txt";
    QTest::newRow("the current last one") << 2 << 2 << "untitled2.txt";
}

void TestTextEdit::closeTabKeepsCurrentRule()
{
    QFETCH(int, current);
    QFETCH(int, closed);
    QFETCH(QString, expectedTitle);
    TextEdit edit;
    edit.newTab();
    edit.newTab();
    edit.tabWidget()->setCurrentIndex(current);
    // The tab's own close button, as the user would.
    auto *button = qobject_cast<QAbstractButton *>(
        edit.tabWidget()->tabBar()->tabButton(closed, QTabBar::RightSide));
    // The style decides on which side the close button sits; with a style that puts it on the
    // left, this lookup gives null.
    QVERIFY(button);
    button->click();
    QCOMPARE(edit.tabCount(), 2);
    QCOMPARE(tabTitle(edit), expectedTitle);
}

void TestTextEdit::closeModifiedTabAsks_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("tabsLeft");
    QTest::newRow("cancel keeps the tab current") << int(QMessageBox::Cancel) << 3;
    QTest::newRow("discard closes it") << int(QMessageBox::Discard) << 2;
}

void TestTextEdit::closeModifiedTabAsks()
{
    QFETCH(int, answer);
    QFETCH(int, tabsLeft);
    TextEdit edit;
    edit.newTab();
    edit.curTextPage()->insertPlainText(QStringLiteral("unsaved"));
    edit.newTab();
    // The modified tab is the middle one and another is in front, so the test also covers closing
    // a tab that is not current.
    edit.tabWidget()->setCurrentIndex(2);

    TestSupport::SeenBox box;
    // Registered before the click, because the click does not return until the question is
    // answered.
    TestSupport::answerMessageBox(QMessageBox::StandardButton(answer), &box);
    auto *button = qobject_cast<QAbstractButton *>(
        edit.tabWidget()->tabBar()->tabButton(1, QTabBar::RightSide));
    button->click();
    QVERIFY(box.seen);
    QCOMPARE(box.title, QStringLiteral("Unsaved document"));
    QVERIFY(box.text.contains(QStringLiteral("The document \"untitled2.txt\" has been modified.")));
    QCOMPARE(edit.tabCount(), tabsLeft);
    // After Cancel the tab that was asked about is in front, so the user sees which document is
    // meant. After Discard the third tab is current.
    if (tabsLeft == 3)
        QCOMPARE(tabTitle(edit), QStringLiteral("* untitled2.txt"));
    else
        QCOMPARE(tabTitle(edit), QStringLiteral("untitled3.txt"));
}

void TestTextEdit::tabCycling_data()
{
    QTest::addColumn<int>("tabs");
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("up");
    QTest::addColumn<int>("expected");
    QTest::newRow("one tab up") << 1 << 0 << true << 0;
    QTest::newRow("one tab down") << 1 << 0 << false << 0;
    // Up means the next higher index and down the next lower one, both wrapping around: with three
    // tabs, up from 2 gives 0 and down from 0 gives 2. With one tab both stay at 0.
    QTest::newRow("up from the last") << 3 << 2 << true << 0;
    QTest::newRow("down from the first") << 3 << 0 << false << 2;
    QTest::newRow("up in the middle") << 3 << 1 << true << 2;
    QTest::newRow("down in the middle") << 3 << 1 << false << 0;
}

void TestTextEdit::tabCycling()
{
    QFETCH(int, tabs);
    QFETCH(int, start);
    QFETCH(bool, up);
    QFETCH(int, expected);
    TextEdit edit;
    // Starts at 1 because the editor already has its first tab.
    for (int i = 1; i < tabs; ++i)
        edit.newTab();
    edit.tabWidget()->setCurrentIndex(start);
    if (up)
        edit.switchTabUp();
    else
        edit.switchTabDown();
    QCOMPARE(edit.tabWidget()->currentIndex(), expected);
}

void TestTextEdit::helpTabCommands()
{
    QTemporaryDir dir;
    const QString page = dir.filePath(QStringLiteral("about.html"));
    writeFile(page, "<html><body><p>Help text here</p></body></html>");
    TextEdit edit;
    edit.newHelpTab(QStringLiteral("help"), QUrl::fromLocalFile(page).toString());
    QCOMPARE(edit.tabCount(), 2);
    QCOMPARE(tabTitle(edit), QStringLiteral("help"));
    // On a help tab both getters for text pages return null, so commands that use them have to
    // check; the browser has its own getter.
    QVERIFY(!edit.curPage());
    QVERIFY(!edit.curTextPage());
    QTextBrowser *browser = edit.curHelpPage();
    QVERIFY(browser);
    QCOMPARE(browser->toPlainText(), QStringLiteral("Help text here"));

    // Zoom and copy reach the browser ...
    const qreal size = browser->font().pointSizeF();
    edit.zoomIn();
    // One zoom step is exactly one point.
    QCOMPARE(browser->font().pointSizeF(), size + 1);
    edit.zoomOut();
    QCOMPARE(browser->font().pointSizeF(), size);
    browser->selectAll();
    // Puts another text on the clipboard first, so the check cannot pass with leftover content.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    edit.copy();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Help text here"));

    // ... the editing commands do nothing there, and Save/Quote ignore it.
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    // Moving the cursor clears the selection made above; otherwise the next check could not tell
    // whether the editor's selectAll() had reached the browser.
    browser->moveCursor(QTextCursor::Start);
    edit.selectAll();
    QVERIFY(!browser->textCursor().hasSelection());
    edit.cut();
    edit.paste();
    edit.undo();
    edit.redo();
    edit.quote();
    edit.save();
    // True here means that nothing stands in the way: there is nothing to save on a help tab,
    // whereas a cancelled dialog gives false.
    QVERIFY(edit.saveAs());
    QCOMPARE(browser->toPlainText(), QStringLiteral("Help text here"));
    // cut() must not have touched the clipboard either.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("pasted"));
    QVERIFY(edit.unsavedDocuments().isEmpty());
    QVERIFY(edit.maybeSaveCurrentTab(true));

    // The first tab's editor was not touched either.
    edit.tabWidget()->setCurrentIndex(0);
    // Still empty, so the paste did not fall through to an editor in the background.
    QCOMPARE(edit.curTextPage()->toPlainText(), QString());

    // Every call opens another tab, also for the same page.
    edit.newHelpTab(QStringLiteral("help"), QUrl::fromLocalFile(page).toString());
    QCOMPARE(edit.tabCount(), 3);
    QCOMPARE(edit.tabWidget()->currentIndex(), 2);
}

void TestTextEdit::closingIntoHelpTab()
{
    TextEdit edit;
    edit.show();
    // The page does not exist, which does not matter: the test needs a help tab, not its content.
    edit.newHelpTab(QStringLiteral("help"), QStringLiteral("file:///nonexistent.html"));
    edit.tabWidget()->setCurrentIndex(0);
    edit.closeTab();
    QCOMPARE(edit.tabCount(), 1);
    QVERIFY(edit.curHelpPage());
    QVERIFY(!edit.curTextPage());
    edit.closeTab();
    QCOMPARE(edit.tabCount(), 0);
    // Commands with no tab at all are harmless.
    edit.closeTab();
    edit.quote();
    edit.save();
    // No dialog answer is registered, so a print dialog opened without a tab would leave the test
    // blocked here.
    edit.print();
    edit.zoomIn();
    edit.copy();
    edit.switchTabUp();
    QVERIFY(edit.saveAs());
    // With no document there is nothing to lose, so the answer is to go ahead.
    QVERIFY(edit.maybeSaveAnyTab());
}

void TestTextEdit::notificationsByClass()
{
    TextEdit edit;
    edit.show();
    EditorPage *page = edit.curPage();
    // The labels are created without a parent. The page has to adopt them, which also puts it in
    // charge of deleting them.
    auto *first = new QLabel(QStringLiteral("first"));
    auto *second = new QLabel(QStringLiteral("second"));
    auto *other = new QLabel(QStringLiteral("other"));
    // The string groups the notes: two share one name and the third has another, so closing by
    // name must take exactly two.
    page->showNotificationWidget(first, "verifyNotification");
    page->showNotificationWidget(second, "verifyNotification");
    page->showNotificationWidget(other, "otherNote");
    // Widgets put into a shown layout appear with the next round of posted events.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(first->parentWidget(), page);
    QVERIFY(first->isVisible() && second->isVisible() && other->isVisible());
    // Stacked under the text, in the order shown.
    QVERIFY(page->getTextPage()->geometry().bottom() < first->geometry().top());
    QVERIFY(first->geometry().bottom() < second->geometry().top());

    page->closeNoteByClass("verifyNotification");
    // The labels are still asked after being closed, so closing may hide them or delete them
    // later, but not at once.
    QVERIFY(!first->isVisible());
    QVERIFY(!second->isVisible());
    QVERIFY(other->isVisible());
    QVERIFY(page->getTextPage()->isVisible());
}

void TestTextEdit::printThroughDialog_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("accepted prints") << true;
    QTest::newRow("cancelled prints nothing") << false;
}

void TestTextEdit::printThroughDialog()
{
    QFETCH(bool, accept);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    TextEdit edit;
    edit.fillTextEditWithText(QStringLiteral("printed text"));
    auto seen = std::make_shared<bool>(false);
    TestSupport::onNextModal([=](QWidget *w) {
        auto *dialog = qobject_cast<QPrintDialog *>(w);
        if (!dialog)
            return false;
        *seen = true;
        if (!accept) {
            dialog->reject();
            return true;
        }
        // The path goes into the dialog's own field, if it has one, and also to the printer, so it
        // holds whichever of the two the dialog goes by on accept. The .pdf ending makes QPrinter
        // write PDF.
        if (auto *fileName = dialog->findChild<QLineEdit *>(QStringLiteral("filename")))
            fileName->setText(pdf);
        dialog->printer()->setOutputFileName(pdf);
        dialog->accept();
        return true;
    });
    edit.print();
    QVERIFY(*seen);
    // A file must exist exactly when the dialog was accepted; its first bytes then show that it is
    // a PDF.
    QCOMPARE(QFile::exists(pdf), accept);
    if (accept)
        QVERIFY(readAll(pdf).startsWith("%PDF"));
}

void TestTextEdit::unsavedDocumentsSkipsHelpAndCleanTabs()
{
    TextEdit edit;
    edit.curTextPage()->insertPlainText(QStringLiteral("a"));
    edit.newHelpTab(QStringLiteral("help"), QStringLiteral("file:///nonexistent.html"));
    edit.newTab();
    edit.newTab();
    edit.curTextPage()->insertPlainText(QStringLiteral("b"));
    const QHash<int, QString> unsaved = edit.unsavedDocuments();
    // The keys are tab indexes and the names carry no mark. Tab 1 is the help page and tab 2 is
    // clean, so 0 and 3 remain. The help tab uses up no untitled number, which is why tab 3 is
    // untitled3.txt.
    const QHash<int, QString> expected{{0, QStringLiteral("untitled1.txt")}, {3, QStringLiteral("untitled3.txt")}};
    QCOMPARE(unsaved, expected);
}

void TestTextEdit::singleModifiedTabGetsQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QByteArray>("fileAfter");
    QTest::newRow("save") << int(QMessageBox::Save) << true << QByteArray("changed");
    QTest::newRow("discard") << int(QMessageBox::Discard) << true << QByteArray("on disk");
    QTest::newRow("cancel") << int(QMessageBox::Cancel) << false << QByteArray("on disk");
}

void TestTextEdit::singleModifiedTabGetsQuestion()
{
    QFETCH(int, answer);
    QFETCH(bool, result);
    QFETCH(QByteArray, fileAfter);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.txt"));
    writeFile(path, "on disk");
    TextEdit edit;
    edit.loadFile(path);
    edit.fillTextEditWithText(QStringLiteral("changed"));
    edit.newTab();
    edit.newTab();
    // The modified document is at index 0, so the question concerns a tab in the background.
    QCOMPARE(edit.tabWidget()->currentIndex(), 2);

    TestSupport::SeenBox box;
    TestSupport::answerMessageBox(QMessageBox::StandardButton(answer), &box);
    // The result tells the caller whether it may go on: true after Save and Discard, false after
    // Cancel.
    QCOMPARE(edit.maybeSaveAnyTab(), result);
    QVERIFY(box.seen);
    QCOMPARE(box.title, QStringLiteral("Unsaved document"));
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.text, QStringLiteral("<h3>The document \"doc.txt\" has been modified.<br/>Do you want to save "
                                      "your changes?</h3><b>Note:</b> If you don't save these files, all "
                                      "changes are lost.<br/>"));
    // The tab in question was brought to the front, and it stays there whichever answer was given.
    QCOMPARE(edit.tabWidget()->currentIndex(), 0);
    QCOMPARE(readAll(path), fileAfter);
    // Discard lets the caller go on, but it does not reload the file or clear the mark.
    QCOMPARE(tabTitle(edit, 0), answer == QMessageBox::Save ? QStringLiteral("doc.txt") : QStringLiteral("* doc.txt"));
}

void TestTextEdit::severalModifiedTabsGetList_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("savesChecked");
    QTest::newRow("save with one row unchecked") << "save" << true << true;
    QTest::newRow("discard") << "discard" << true << false;
    QTest::newRow("cancel") << "cancel" << false << false;
}

void TestTextEdit::severalModifiedTabsGetList()
{
    QFETCH(QString, button);
    QFETCH(bool, result);
    QFETCH(bool, savesChecked);
    QTemporaryDir dir;
    const QStringList names{QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt")};
    TextEdit edit;
    // The untitled tab is 0 and the help tab 1, so the three files get indexes 2 to 4. Neither of
    // the first two may show up in the list.
    edit.newHelpTab(QStringLiteral("help"), QStringLiteral("file:///nonexistent.html"));
    for (const QString &name : names) {
        writeFile(dir.filePath(name), "old");
        edit.newTab();
        edit.loadFile(dir.filePath(name));
        edit.fillTextEditWithText(QStringLiteral("new ") + name);
    }

    // Holds copies of what the dialog showed, since the dialog may be gone by the time the values
    // are compared.
    struct Seen {
        QString title;
        QString text;
        QStringList rows;
        QList<bool> checked;
        QString unchecked;
    };
    auto seen = std::make_shared<Seen>();
    TestSupport::onNextModal([seen, button](QWidget *w) {
        auto *dialog = qobject_cast<QuitDialog *>(w);
        if (!dialog)
            return false;
        seen->title = dialog->windowTitle();
        const QList<QLabel *> labels = dialog->findChildren<QLabel *>();
        // The bar closes off each label's text, so the checks below can also tell that a text ends
        // where it should.
        for (QLabel *label : labels)
            seen->text += label->text() + QLatin1Char('|');
        auto *table = dialog->findChild<QTableWidget *>();
        for (int row = 0; row < table->rowCount(); ++row) {
            // Column 0 has the check box and column 1 the file name. The states are recorded
            // before any is changed, to learn the default.
            seen->rows << table->item(row, 1)->text();
            seen->checked << (table->item(row, 0)->checkState() == Qt::Checked);
        }
        // Untick the row of b.txt.
        for (int row = 0; row < table->rowCount(); ++row) {
            // The row is found by its name, as the order of the rows is not assumed anywhere.
            if (table->item(row, 1)->text() == QLatin1String("b.txt")) {
                table->item(row, 0)->setCheckState(Qt::Unchecked);
                seen->unchecked = table->item(row, 1)->text();
            }
        }
        auto *box = dialog->findChild<QDialogButtonBox *>();
        const auto which = button == QLatin1String("save")      ? QDialogButtonBox::Save
                           : button == QLatin1String("discard") ? QDialogButtonBox::Discard
                                                                : QDialogButtonBox::Cancel;
        box->button(which)->click();
        return true;
    });
    QCOMPARE(edit.maybeSaveAnyTab(), result);
    QCOMPARE(seen->title, QStringLiteral("Unsaved files"));
    QVERIFY2(seen->text.contains(QStringLiteral("<h3>3 files contain unsaved information.<br/>Save the changes "
                                                "before closing?</h3>|")),
             qPrintable(seen->text));
    QVERIFY(seen->text.contains(QStringLiteral("Check the files you want to save:|")));
    // Sorted before the comparison, so any order of rows is accepted.
    QStringList rows = seen->rows;
    rows.sort();
    QCOMPARE(rows, names);
    QCOMPARE(seen->checked, QList<bool>(3, true));

    QCOMPARE(readAll(dir.filePath(QStringLiteral("a.txt"))), savesChecked ? QByteArray("new a.txt") : QByteArray("old"));
    // Unchecked in the list, so b.txt keeps its old content even when the others are saved.
    QCOMPARE(readAll(dir.filePath(QStringLiteral("b.txt"))), QByteArray("old"));
    QCOMPARE(readAll(dir.filePath(QStringLiteral("c.txt"))), savesChecked ? QByteArray("new c.txt") : QByteArray("old"));
    // b.txt stays marked although saving the rest let the caller go on.
    QCOMPARE(tabTitle(edit, 3), QStringLiteral("* b.txt"));
    QCOMPARE(tabTitle(edit, 2), savesChecked ? QStringLiteral("a.txt") : QStringLiteral("* a.txt"));
}

// With two modified documents the list comes first and, as untitled1.txt has no file, a file
// dialog follows. Cancelling that one must stop the whole process even though Save was chosen.
void TestTextEdit::untitledInListCancelledStopsQuit()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("named.txt"));
    writeFile(path, "old");
    TextEdit edit;
    edit.curTextPage()->insertPlainText(QStringLiteral("untitled text"));
    edit.newTab();
    edit.loadFile(path);
    edit.fillTextEditWithText(QStringLiteral("new"));

    TestSupport::onNextModal([](QWidget *w) {
        auto *dialog = qobject_cast<QuitDialog *>(w);
        if (!dialog)
            return false;
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Save)->click();
        return true;
    });
    auto proposed = std::make_shared<QString>();
    // Both answers are registered before the single call that opens both dialogs. Each ignores the
    // other's window, so they do not get in each other's way.
    answerFileDialog(QString(), QString(), proposed);
    QVERIFY(!edit.maybeSaveAnyTab());
    QCOMPARE(*proposed, QStringLiteral("untitled1.txt"));
    // The document that has a path is written all the same and loses its mark; only the untitled
    // one stays unsaved.
    QCOMPARE(readAll(path), QByteArray("new"));
    QCOMPARE(tabTitle(edit, 0), QStringLiteral("* untitled1.txt"));
    QCOMPARE(tabTitle(edit, 1), QStringLiteral("named.txt"));
}

// Widgets and the clipboard need a QApplication, which this macro creates when the test is built
// with Qt Widgets.
QTEST_MAIN(TestTextEdit)
#include "tst_textedit.moc"
