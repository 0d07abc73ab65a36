#include "ui/editor/editorpage.h"

#include "ui/waitcursor.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QStringEncoder>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

// Pastes of more characters than this may be made by replacing the whole text.
constexpr qsizetype BigPaste = 1000 * 1000;

// The text page: Undo and Redo from the keyboard and the context menu go through the page's
// history, and a big paste becomes a replacement of the whole text.
class TextPage : public QPlainTextEdit
{
public:
    explicit TextPage(EditorPage *page)
        : QPlainTextEdit(page)
        , m_page(page)
    {
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (!isReadOnly() && event == QKeySequence::Undo) {
            m_page->undo();
            event->accept();
        } else if (!isReadOnly() && event == QKeySequence::Redo) {
            m_page->redo();
            event->accept();
        } else if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
                   && (event->modifiers() & Qt::ShiftModifier)) {
            // A plain text has no soft line break: Shift+Return breaks the line like Return
            // rather than putting a line separator (U+2028) into the text.
            QKeyEvent plain(event->type(), event->key(), event->modifiers() & ~Qt::ShiftModifier, event->text(),
                            event->isAutoRepeat(), event->count());
            QPlainTextEdit::keyPressEvent(&plain);
            event->setAccepted(plain.isAccepted());
        } else {
            QPlainTextEdit::keyPressEvent(event);
        }
    }

    void contextMenuEvent(QContextMenuEvent *event) override
    {
        QMenu *menu = createStandardContextMenu(event->pos());
        for (QAction *act : menu->actions()) {
            const bool undo = act->objectName() == QLatin1String("edit-undo");
            if (!undo && act->objectName() != QLatin1String("edit-redo"))
                continue;
            disconnect(act, &QAction::triggered, nullptr, nullptr);
            act->setEnabled(undo ? m_page->isUndoAvailable() : m_page->isRedoAvailable());
            connect(act, &QAction::triggered, m_page, undo ? &EditorPage::undo : &EditorPage::redo);
        }
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(event->globalPos());
    }

    void insertFromMimeData(const QMimeData *source) override
    {
        // A drop runs inside the toolkit's own edit block on this document; it inserts as usual.
        if (!m_dropping && source->hasText() && m_page->pasteText(source->text()))
            return;
        QPlainTextEdit::insertFromMimeData(source);
    }

    void dropEvent(QDropEvent *event) override
    {
        m_dropping = true;
        QPlainTextEdit::dropEvent(event);
        m_dropping = false;
    }

private:
    EditorPage *m_page;
    bool m_dropping = false;
};

} // namespace

EditorPage::EditorPage(const QString &filePath, QWidget *parent)
    : QWidget(parent)
    , m_textPage(new TextPage(this))
    , m_filePath(filePath)
    , m_mainLayout(new QVBoxLayout(this))
{
    // A plain-text editor: pasted or dropped formatted text arrives as plain text, and its
    // layout works block by block, so big texts stay fast.
    m_mainLayout->setSpacing(0);
    m_mainLayout->setContentsMargins(0, 0, 0, 0);
    m_mainLayout->addWidget(m_textPage);
    m_textPage->setFocus();

    // The text page forwards these for whichever document it shows.
    connect(m_textPage, &QPlainTextEdit::modificationChanged, this, [this] {
        if (!m_filling)
            updateModified();
    });
    QTextDocument *doc = document();
    connect(doc, &QTextDocument::contentsChange, this, &EditorPage::documentChanged);
}

QPlainTextEdit *EditorPage::getTextPage() const
{
    return m_textPage;
}

QString EditorPage::getFilePath() const
{
    return m_filePath;
}

void EditorPage::setFilePath(const QString &filePath)
{
    m_filePath = filePath;
}

void EditorPage::showNotificationWidget(QWidget *widget, const char *className)
{
    widget->setProperty(className, true);
    m_mainLayout->addWidget(widget);
}

void EditorPage::closeNoteByClass(const char *className)
{
    const QList<QWidget *> widgets = findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        const QVariant mark = widget->property(className);
        if (mark.metaType().id() == QMetaType::Bool && mark.toBool())
            widget->close();
    }
}

QTextDocument *EditorPage::document() const
{
    return m_textPage->document();
}

bool EditorPage::isUndoAvailable() const
{
    return document()->isUndoAvailable() || !m_undoSteps.isEmpty();
}

bool EditorPage::isRedoAvailable() const
{
    return document()->isRedoAvailable() || !m_redoSteps.isEmpty();
}

bool EditorPage::isModified() const
{
    return document()->isModified();
}

void EditorPage::replaceText(const QString &text)
{
    Step next;
    next.text = text;
    next.cursorPosition = 0;
    next.fromEnd = true;
    replaceWith(std::move(next), QString());
}

bool EditorPage::pasteText(const QString &text)
{
    QTextCursor cursor = m_textPage->textCursor();
    const qsizetype start = cursor.selectionStart();
    const qsizetype end = cursor.selectionEnd();
    // In place, the toolkit's cost is about that of the pasted and the removed text; a
    // replacement costs the whole text.
    const qsizetype changed = text.size() + end - start;
    if (changed <= BigPaste || changed * 2 < document()->characterCount())
        return false;

    WaitCursor wait;
    const QString current = document()->toRawText();
    Step next;
    if (start == 0 && end == current.size()) {
        next.text = text;
    } else {
        next.text.reserve(start + text.size() + current.size() - end);
        next.text.append(QStringView(current).left(start)).append(text).append(QStringView(current).mid(end));
    }
    // After the pasted text: as far from the end as the text after the selection.
    next.cursorPosition = current.size() - end;
    next.fromEnd = true;
    replaceWith(std::move(next), current);
    return true;
}

void EditorPage::replaceWith(Step next, const QString &currentText)
{
    WaitCursor wait;
    // A new change: what was undone is gone, as after typing.
    document()->clearUndoRedoStacks(QTextDocument::RedoStack);
    clearSteps(&m_redoSteps);
    go(std::move(next), &m_undoSteps, currentText);
}

void EditorPage::loadText(const QString &text)
{
    clearSteps(&m_undoSteps);
    clearSteps(&m_redoSteps);
    QTextDocument *old = document();
    Step loaded;
    loaded.text = text;
    loaded.saved = true;
    showStep(std::move(loaded), old);
}

void EditorPage::undo()
{
    travel(document()->isUndoAvailable(), &QPlainTextEdit::undo, &m_undoSteps, &m_redoSteps);
}

void EditorPage::redo()
{
    travel(document()->isRedoAvailable(), &QPlainTextEdit::redo, &m_redoSteps, &m_undoSteps);
}

void EditorPage::travel(bool inDocument, void (QPlainTextEdit::*documentStep)(), QList<Step> *from,
                        QList<Step> *to)
{
    if (inDocument) {
        WaitCursor wait;
        m_documentUndo = true;
        (m_textPage->*documentStep)();
        m_documentUndo = false;
    } else if (!from->isEmpty()) {
        WaitCursor wait;
        go(from->takeLast(), to, QString());
    }
}

void EditorPage::setSaved()
{
    forgetSavedState();
    document()->setModified(false);
    updateModified();
}

void EditorPage::go(Step next, QList<Step> *pushTo, const QString &currentText)
{
    QTextDocument *old = document();
    Step current;
    current.cursorPosition = m_textPage->textCursor().position();
    // A document with a history of its own is kept whole; otherwise its text is all there is.
    const bool keep = old->isUndoAvailable() || old->isRedoAvailable();
    if (keep) {
        current.document = old;
    } else {
        if (currentText.isNull())
            current.keep(old);
        else
            current.keep(currentText);
        current.saved = !old->isModified();
    }
    if (!old->isModified()) {
        // The state being left is the saved one, so no other is.
        forgetSavedState();
        if (next.document)
            next.document->setModified(true);
        else
            next.saved = false;
    }
    pushTo->append(std::move(current));

    showStep(std::move(next), keep ? nullptr : old);
}

void EditorPage::showStep(Step step, QTextDocument *dropped)
{
    m_filling = true;
    QTextDocument *doc = step.document;
    if (doc) {
        setDocument(doc);
        delete dropped;
    } else {
        // A scroll bar that comes or goes changes the text's width, and for a new width the
        // text page lays out every block again. Shown while the document is empty, it costs
        // nothing; afterwards it stays if the text needs it.
        const Qt::ScrollBarPolicy policy = m_textPage->verticalScrollBarPolicy();
        if (policy == Qt::ScrollBarAsNeeded)
            m_textPage->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        doc = newDocument();
        setDocument(doc);
        // The old text goes first, so that two big documents never exist at once.
        delete dropped;
        // Filled after it is shown, for the same reason as above.
        if (step.text.isNull())
            step.text = QString::fromUtf8(step.packed);
        step.packed = QByteArray();
        doc->setPlainText(step.text);
        step.text = QString();
        doc->setModified(!step.saved);
        m_textPage->setVerticalScrollBarPolicy(policy);
    }
    const int last = doc->characterCount() - 1;
    const qsizetype position = step.fromEnd ? last - step.cursorPosition : step.cursorPosition;
    QTextCursor cursor(doc);
    cursor.setPosition(int(qBound(qsizetype(0), position, qsizetype(last))));
    m_textPage->setTextCursor(cursor);
    m_filling = false;
    updateModified();
}

QTextDocument *EditorPage::newDocument()
{
    auto *doc = new QTextDocument(this);
    doc->setDocumentLayout(new QPlainTextDocumentLayout(doc));
    return doc;
}

void EditorPage::setDocument(QTextDocument *doc)
{
    QTextDocument *old = document();
    // The text page deletes a document it owns when it shows another; this page owns them all.
    if (old->parent() != this)
        old->setParent(this);
    // What the text page set on its document (zoom, tab stops, wrapping) carries over.
    if (doc->defaultFont() != old->defaultFont())
        doc->setDefaultFont(old->defaultFont());
    doc->setDefaultTextOption(old->defaultTextOption());
    doc->setDocumentMargin(old->documentMargin());
    doc->setDefaultCursorMoveStyle(old->defaultCursorMoveStyle());
    disconnect(old, nullptr, this, nullptr);
    m_textPage->setDocument(doc);
    connect(doc, &QTextDocument::contentsChange, this, &EditorPage::documentChanged);
}

void EditorPage::documentChanged(int, int, int)
{
    if (m_filling || m_documentUndo)
        return;
    // A change with no undo record (the text page's setPlainText or clear) starts a new
    // history; the steps before it no longer lead anywhere. Any other change is an edit,
    // after which nothing undone can be redone.
    if (!document()->isUndoRedoEnabled())
        clearSteps(&m_undoSteps);
    clearSteps(&m_redoSteps);
}

void EditorPage::Step::keep(const QString &raw)
{
    // Held as UTF-8, half the size for most texts; as it is when that would not give it back
    // exactly (a lone surrogate, also one at the very end: stateless, nothing is held back).
    QStringEncoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    packed = utf8(raw);
    if (utf8.hasError()) {
        packed = QByteArray();
        text = raw;
    }
}

void EditorPage::Step::keep(QTextDocument *doc)
{
    // Piece by piece, so that the whole text never exists a second time as UTF-16.
    constexpr int Piece = 1 << 20;
    QStringEncoder utf8(QStringConverter::Utf8);
    const int length = doc->characterCount() - 1;
    QTextCursor cursor(doc);
    packed = QByteArray();
    packed.reserve(length);
    for (int start = 0; start < length && !utf8.hasError(); start += Piece) {
        cursor.setPosition(start);
        cursor.setPosition(qMin(start + Piece, length), QTextCursor::KeepAnchor);
        packed += utf8(cursor.selectedText());
    }
    // A high surrogate at the very end is held back by the encoder, waiting for its pair.
    if (utf8.hasError() || (length > 0 && doc->characterAt(length - 1).isHighSurrogate()))
        keep(doc->toRawText());
}

void EditorPage::clearSteps(QList<Step> *steps)
{
    for (const Step &step : std::as_const(*steps))
        delete step.document;
    steps->clear();
}

void EditorPage::forgetSavedState()
{
    for (QList<Step> *steps : {&m_undoSteps, &m_redoSteps}) {
        for (Step &step : *steps) {
            if (step.document)
                step.document->setModified(true);
            step.saved = false;
        }
    }
}

void EditorPage::updateModified()
{
    const bool modified = document()->isModified();
    if (modified != m_modified) {
        m_modified = modified;
        emit modificationChanged(modified);
    }
}
