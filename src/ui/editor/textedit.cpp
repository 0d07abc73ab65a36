/*
 * Holds editor pages and help pages in one tab row and passes file, print and edit commands to the
 * current tab. The current widget is cast to the kind a command needs, and a null result makes the
 * command do nothing or try the other kind. Text comes in through readTextFile and decodeText and
 * goes out through saveFile, both in the locale's encoding. showModified keeps the mark in the tab
 * titles, and the save questions cut the document name out of those titles. Closing and quitting
 * pass through maybeSaveCurrentTab, which looks only at the current tab, so its callers select the
 * tab first.
 */
#include "ui/editor/textedit.h"

#include "ui/editor/editorpage.h"
#include "ui/editor/editortext.h"
#include "ui/editor/helppage.h"
#include "ui/editor/quitdialog.h"
#include "ui/waitcursor.h"

#include "core/safesave.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QPlainTextEdit>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QVBoxLayout>

namespace {

// Two characters long. The places that cut it off with remove(0, 2) depend on that length.
const QString ModifiedMark = QStringLiteral("* ");

// File names come from outside: a name that looks like markup must show as it is.
void plainWarning(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

// Text in the locale's encoding that comes back byte for byte when saved: no NUL byte, no
// sequence the encoding cannot read. Anything else is a binary file.
bool decodeText(const QByteArray &bytes, QString *text)
{
    // UTF-16 text with Latin letters is refused here as well, since every second byte of such
    // letters is NUL.
    if (bytes.contains('\0'))
        return false;
    // A byte order mark stays in the text, so that saving writes it again.
    QStringDecoder decoder(QStringConverter::System, QStringConverter::Flag::ConvertInitialBom);
    QString decoded = decoder(bytes);
    if (decoder.hasError())
        return false;
    QStringEncoder encoder(QStringConverter::System, QStringConverter::Flag::ConvertInitialBom);
    // Decoding without an error is not enough: the text must encode to the very same bytes. The
    // comparison has to come before the line ends are changed below, or a file with "\r\n" could
    // never match.
    if (QByteArray(encoder(decoded)) != bytes)
        return false;
    // Line ends in the editor's form, as a file read in text mode.
    decoded.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    *text = std::move(decoded);
    return true;
}

} // namespace

TextEdit::TextEdit(QWidget *parent)
    : QWidget(parent)
    , m_tabWidget(new QTabWidget(this))
    , m_countPage(0)
{
    m_tabWidget->setMovable(true);
    m_tabWidget->setTabsClosable(true);
    m_tabWidget->setDocumentMode(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabWidget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    connect(m_tabWidget, &QTabWidget::tabCloseRequested, this, &TextEdit::removeTab);
    newTab();
    setAcceptDrops(false);
}

QTabWidget *TextEdit::tabWidget() const
{
    return m_tabWidget;
}

int TextEdit::tabCount() const
{
    return m_tabWidget->count();
}

EditorPage *TextEdit::curPage() const
{
    return qobject_cast<EditorPage *>(m_tabWidget->currentWidget());
}

QPlainTextEdit *TextEdit::curTextPage() const
{
    EditorPage *page = curPage();
    return page ? page->getTextPage() : nullptr;
}

QTextBrowser *TextEdit::curHelpPage() const
{
    auto *page = qobject_cast<HelpPage *>(m_tabWidget->currentWidget());
    return page ? page->getBrowser() : nullptr;
}

void TextEdit::addEditorPage(EditorPage *page, const QString &title)
{
    m_tabWidget->addTab(page, title);
    m_tabWidget->setCurrentIndex(m_tabWidget->count() - 1);
    page->getTextPage()->setFocus();
    // The connection is made per page and showModified looks up the sender, so the right title
    // changes even after tabs were moved or while another tab is current.
    connect(page, &EditorPage::modificationChanged, this, &TextEdit::showModified);
}

void TextEdit::newTab()
{
    // Counts up only, so a closed tab's number is not used again: after untitled1.txt and
    // untitled2.txt the next one is untitled3.txt, whichever of them is still open.
    ++m_countPage;
    const QString header = tr("untitled") + QString::number(m_countPage) + QStringLiteral(".txt");
    addEditorPage(new EditorPage(QString(), m_tabWidget), header);
}

void TextEdit::open()
{
    // A cancelled dialog gives an empty list, and the loop then does nothing.
    const QStringList fileNames =
        QFileDialog::getOpenFileNames(this, tr("Open file"), QDir::currentPath());
    for (const QString &fileName : fileNames) {
        if (fileName.isEmpty())
            continue;
        QString text;
        // The user has been told about a file that fails here; the rest of the selection is still
        // opened.
        if (!readTextFile(fileName, &text))
            continue;
        auto *page = new EditorPage(fileName, m_tabWidget);
        // Shown before it is filled: a page that appears with its text lays out every block
        // once more for its new width.
        addEditorPage(page, strippedName(fileName));
        {
            WaitCursor wait;
            page->loadText(text);
        }
        page->setFilePath(fileName);
    }
}

bool TextEdit::readTextFile(const QString &path, QString *text)
{
    QFile file(path);
    if (!file.open(QFile::ReadOnly)) {
        plainWarning(this, tr("Application"), tr("Cannot read file %1:\n%2.").arg(path, file.errorString()));
        return false;
    }
    bool isText = false;
    {
        WaitCursor wait;
        const QByteArray bytes = file.readAll();
        // readAll() returns whatever it got and does not report a failure itself. Without this
        // test a file read halfway would be shown as if it were whole, and saving would then cut
        // it short.
        if (file.error() != QFileDevice::NoError) {
            plainWarning(this, tr("Application"), tr("Cannot read file %1:\n%2.").arg(path, file.errorString()));
            return false;
        }
        isText = decodeText(bytes, text);
    }
    if (!isText) {
        plainWarning(this, tr("Application"),
                     tr("%1 is not a text file, so the editor does not open it.\n"
                        "\"Encrypt File\" encrypts and decrypts files of any kind.")
                         .arg(path));
    }
    return isText;
}

void TextEdit::loadFile(const QString &path)
{
    QPlainTextEdit *textPage = curTextPage();
    if (!textPage)
        return;
    QString text;
    // Read before the page is touched, so a failure leaves the tab's text, path and title as they
    // were.
    if (!readTextFile(path, &text))
        return;
    {
        WaitCursor wait;
        curPage()->loadText(text);
    }
    curPage()->setFilePath(path);
    m_tabWidget->setTabText(m_tabWidget->currentIndex(), strippedName(path));
}

bool TextEdit::saveFile(const QString &path)
{
    // saveAs passes an empty path when its dialog is cancelled. That is no error, so there is no
    // message, but the caller learns that nothing was saved.
    if (path.isEmpty())
        return false;
    EditorPage *page = curPage();
    if (!page)
        return false;

    // Written beside the old file and renamed over it on success, so a failed write
    // never destroys what was there.
    SafeSave file(path);
    bool written = false;
    if (file.open()) {
        WaitCursor wait;
        QStringEncoder encoder(QStringConverter::System, QStringConverter::Flag::ConvertInitialBom);
        // commit() runs only after a write that succeeded, so written becomes true only when both
        // steps did.
        written = file.write(encoder(editorText(page->getTextPage()))) && file.commit();
    }
    if (!written) {
        plainWarning(this, tr("File"), tr("Cannot write file %1:\n%2.").arg(path, file.errorString()));
        return false;
    }

    // The state is reset before the title is set. If showModified runs during this call, it cuts
    // two characters from the old, marked title; with the new title already in place it would cut
    // into the file name.
    page->setSaved();
    m_tabWidget->setTabText(m_tabWidget->indexOf(page), strippedName(path));
    page->setFilePath(path);
    return true;
}

void TextEdit::save()
{
    EditorPage *page = curPage();
    if (!page)
        return;
    const QString path = page->getFilePath();
    if (!path.isEmpty())
        saveFile(path);
    else
        saveAs();
}

bool TextEdit::saveAs()
{
    EditorPage *page = curPage();
    // With no editor page there is nothing to save, which counts as success here, while a
    // cancelled dialog gives false through saveFile.
    if (!page)
        return true;

    QString proposed = page->getFilePath();
    // A document without a path proposes its tab title, so "* untitled1.txt" becomes
    // "untitled1.txt". The mark is tested for first, because an unmodified document's title has
    // none.
    if (proposed.isEmpty()) {
        proposed = m_tabWidget->tabText(m_tabWidget->currentIndex());
        if (proposed.startsWith(ModifiedMark))
            proposed.remove(0, ModifiedMark.size());
    }
    const QString fileName = QFileDialog::getSaveFileName(this, tr("Save file "), proposed);
    return saveFile(fileName);
}

void TextEdit::print()
{
    QPlainTextEdit *textPage = curTextPage();
    QTextBrowser *browser = curHelpPage();
    // At most one of the two is set, since the current tab is either an editor page or a help
    // page.
    if (!textPage && !browser)
        return;

    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The plain-text editor prints its own document: it lays the pages out by blocks.
    if (textPage) {
        WaitCursor wait;
        textPage->print(&printer);
    } else {
        browser->document()->print(&printer);
    }
}

void TextEdit::closeTab()
{
    // Without tabs the current index is -1; removeTab returns on the empty row before it uses the
    // index.
    removeTab(m_tabWidget->currentIndex());
    if (m_tabWidget->count() != 0) {
        if (QPlainTextEdit *textPage = curTextPage())
            textPage->setFocus();
    }
}

void TextEdit::removeTab(int index)
{
    if (m_tabWidget->count() == 0)
        return;
    const int lastIndex = m_tabWidget->currentIndex();
    // The tab is made current because maybeSaveCurrentTab asks about the current one, and so that
    // the user sees the document in question. If the user cancels, this tab stays current.
    m_tabWidget->setCurrentIndex(index);
    if (!maybeSaveCurrentTab(true))
        return;

    // Fetched before the removal: QTabWidget::removeTab takes the page out of the row without
    // deleting it, and afterwards the index names another page.
    QWidget *page = m_tabWidget->widget(index);
    m_tabWidget->removeTab(index);
    if (page)
        page->deleteLater();

    // Tabs behind the closed one move down by one. With tab 3 current and tab 1 closed, the same
    // page is now at 2. With tab 1 both current and closed, index 1 shows the page that was at 2.
    // If the closed tab was the last in the row, the index is out of range and the call changes
    // nothing.
    if (lastIndex > index)
        m_tabWidget->setCurrentIndex(lastIndex - 1);
    else
        m_tabWidget->setCurrentIndex(lastIndex);
}

void TextEdit::quote()
{
    QPlainTextEdit *textPage = curTextPage();
    if (!textPage)
        return;

    WaitCursor wait;
    QTextCursor cursor(textPage->document());
    // One edit block, so that a single undo takes back all the marks.
    cursor.beginEditBlock();
    cursor.setPosition(0);
    cursor.insertText(QStringLiteral("> "));
    while (!cursor.isNull() && !cursor.atEnd()) {
        cursor.movePosition(QTextCursor::EndOfLine);
        cursor.movePosition(QTextCursor::NextCharacter);
        // Leaves an empty last line unmarked: "a\nb\n" becomes "> a\n> b\n". An empty document
        // gets the first mark only, as the cursor is then at the end and the loop does not run.
        if (cursor.atEnd())
            break;
        cursor.insertText(QStringLiteral("> "));
    }
    cursor.endEditBlock();
}

void TextEdit::fillTextEditWithText(const QString &text)
{
    if (EditorPage *page = curPage())
        page->replaceText(text);
}

void TextEdit::newHelpTab(const QString &title, const QString &path)
{
    // A help page is no EditorPage, so curPage gives null for it and closing its tab never asks
    // about saving.
    auto *page = new HelpPage(path, m_tabWidget);
    m_tabWidget->addTab(page, title);
    m_tabWidget->setCurrentIndex(m_tabWidget->count() - 1);
}

void TextEdit::showModified()
{
    // The document whose state changed names its tab; without one, the current tab.
    int index = m_tabWidget->currentIndex();
    if (auto *sendingPage = qobject_cast<EditorPage *>(sender())) {
        if (const int sendingIndex = m_tabWidget->indexOf(sendingPage); sendingIndex >= 0)
            index = sendingIndex;
    }
    auto *page = qobject_cast<EditorPage *>(m_tabWidget->widget(index));
    if (!page)
        return;

    // The title is changed relative to what it is: "a.txt" becomes "* a.txt" and then "a.txt"
    // again. This must run once per change of state, as a second call for a modified page would
    // add a second mark.
    QString title = m_tabWidget->tabText(index);
    if (page->isModified())
        title.prepend(ModifiedMark);
    else
        title.remove(0, 2);
    m_tabWidget->setTabText(index, title);
}

void TextEdit::switchTabUp()
{
    const int count = m_tabWidget->count();
    // The test also keeps the remainder from dividing by zero when there is no tab. With three
    // tabs, index 2 goes on to 0.
    if (count > 1)
        m_tabWidget->setCurrentIndex((m_tabWidget->currentIndex() + 1) % count);
}

void TextEdit::switchTabDown()
{
    const int count = m_tabWidget->count();
    // count is added before the subtraction to keep the value from going negative: with three
    // tabs, index 0 gives (0 + 3 - 1) % 3 = 2.
    if (count > 1)
        m_tabWidget->setCurrentIndex((m_tabWidget->currentIndex() + count - 1) % count);
}

QString TextEdit::strippedName(const QString &fullFileName)
{
    return QFileInfo(fullFileName).fileName();
}

void TextEdit::cut()
{
    if (QPlainTextEdit *textPage = curTextPage())
        textPage->cut();
}

void TextEdit::copy()
{
    if (QPlainTextEdit *textPage = curTextPage())
        textPage->copy();
    else if (QTextBrowser *browser = curHelpPage())
        browser->copy();
}

void TextEdit::paste()
{
    if (QPlainTextEdit *textPage = curTextPage()) {
        WaitCursor wait;
        textPage->paste();
    }
}

void TextEdit::undo()
{
    if (EditorPage *page = curPage())
        page->undo();
}

void TextEdit::redo()
{
    if (EditorPage *page = curPage())
        page->redo();
}

void TextEdit::zoomIn()
{
    if (QPlainTextEdit *textPage = curTextPage())
        textPage->zoomIn();
    else if (QTextBrowser *browser = curHelpPage())
        browser->zoomIn();
}

void TextEdit::zoomOut()
{
    if (QPlainTextEdit *textPage = curTextPage())
        textPage->zoomOut();
    else if (QTextBrowser *browser = curHelpPage())
        browser->zoomOut();
}

void TextEdit::selectAll()
{
    if (QPlainTextEdit *textPage = curTextPage())
        textPage->selectAll();
}

QHash<int, QString> TextEdit::unsavedDocuments() const
{
    QHash<int, QString> unsaved;
    for (int i = 0; i < m_tabWidget->count(); ++i) {
        auto *page = qobject_cast<EditorPage *>(m_tabWidget->widget(i));
        // A modified document's title carries the mark, which is cut from a copy; the tab itself
        // keeps it. The indexes hold only until a tab is moved, added or closed.
        if (page && page->getTextPage()->document()->isModified())
            unsaved.insert(i, m_tabWidget->tabText(i).remove(0, 2));
    }
    return unsaved;
}

bool TextEdit::maybeSaveCurrentTab(bool askToSave)
{
    EditorPage *page = curPage();
    if (!page || !page->getTextPage()->document()->isModified())
        return true;

    // The document is known to be modified at this point, so the first two characters are the
    // mark.
    const QString docName = m_tabWidget->tabText(m_tabWidget->currentIndex()).remove(0, 2);
    const QString filePath = page->getFilePath();
    if (askToSave) {
        // The message is rich text, so the name is escaped: a document called "<b>a" must show as
        // just that.
        const QMessageBox::StandardButton answer = QMessageBox::warning(
            this, tr("Unsaved document"),
            tr("<h3>The document \"%1\" has been modified.<br/>Do you want to save your changes?</h3>")
                    .arg(docName.toHtmlEscaped())
                + tr("<b>Note:</b> If you don't save these files, all changes are lost.<br/>"),
            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        if (answer == QMessageBox::Discard)
            return true;
        // Cancel and closing the question both land here and keep the tab open.
        if (answer != QMessageBox::Save)
            return false;
    }
    // A cancelled or failed save returns false, so the caller does not close a document whose
    // changes exist nowhere else.
    if (filePath.isEmpty())
        return saveAs();
    return saveFile(filePath);
}

bool TextEdit::maybeSaveAnyTab()
{
    const QHash<int, QString> unsaved = unsavedDocuments();
    if (unsaved.isEmpty())
        return true;
    // A single document gets the plain save question instead of a list with one row.
    if (unsaved.size() == 1) {
        m_tabWidget->setCurrentIndex(unsaved.constBegin().key());
        return maybeSaveCurrentTab(true);
    }

    QuitDialog dialog(this, unsaved);
    if (dialog.exec() == QDialog::Accepted) {
        bool allSaved = true;
        const QList<int> tabIds = dialog.getTabIdsToSave();
        for (int tabId : tabIds) {
            m_tabWidget->setCurrentIndex(tabId);
            // A failure does not stop the loop, so the other checked documents are still saved,
            // but one failure is enough to keep the caller from quitting. Saving neither adds nor
            // removes tabs, so the remaining indexes stay valid. Unchecked documents are passed
            // over; with none checked the result is true.
            if (!maybeSaveCurrentTab(false))
                allSaved = false;
        }
        return allSaved;
    }
    // Discard lets the caller go on without saving, while Cancel holds it back.
    return dialog.isDiscarded();
}
