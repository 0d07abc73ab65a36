#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QWidget>

class QPlainTextEdit;
class QTextDocument;
class QVBoxLayout;

// One plain-text document of the editor, optionally bound to a file. Notification widgets
// (such as the verification bar) are stacked under the text.
//
// Replacing the whole text (the text operations, a big paste, undoing them) gives the text
// page a new document filled without an undo record: the toolkit's undo record of such a
// replacement costs more than the replacement itself. The page keeps its own history of
// those replacements; Undo and Redo first use the document's own history (typing), then
// the page's. Whoever shows the mark or undoes follows the page, not the document.
class EditorPage : public QWidget
{
    Q_OBJECT
public:
    explicit EditorPage(const QString &filePath = QString(), QWidget *parent = nullptr);

    QPlainTextEdit *getTextPage() const;
    QString getFilePath() const;
    void setFilePath(const QString &filePath);

    // Tags WIDGET with the dynamic property CLASSNAME = true and puts it under the text.
    void showNotificationWidget(QWidget *widget, const char *className);
    // Closes every widget below the page whose property CLASSNAME is true.
    void closeNoteByClass(const char *className);

    // Replaces the whole text in one undo step; the cursor goes to the end.
    void replaceText(const QString &text);
    // Puts TEXT in place of the whole document with no history (a loaded file).
    void loadText(const QString &text);
    // Pastes TEXT at the cursor as a replacement of the whole text when that is the cheaper
    // way (a big paste); false when the caller should insert it as usual.
    bool pasteText(const QString &text);
    // The current text is what is saved: the document is not modified, every other state is.
    void setSaved();

    bool isUndoAvailable() const;
    bool isRedoAvailable() const;
    bool isModified() const;

public slots:
    void undo();
    void redo();

signals:
    // The document's modified state changed (also across a replacement).
    void modificationChanged(bool modified);

private:
    // A state of the text that Undo or Redo returns to: a document kept with its own
    // history, or, when it had none, just its text (the document's raw text).
    struct Step {
        QTextDocument *document = nullptr;
        QString text;
        QByteArray packed; // the text in UTF-8, while the step waits on a stack
        void keep(const QString &raw);
        void keep(QTextDocument *document);
        qsizetype cursorPosition = 0;
        bool fromEnd = false; // the cursor position counts from the end
        bool saved = false;   // a text step: this state is the saved one
    };

    QTextDocument *document() const;
    // A new change NEXT: the redo side is dropped.
    void replaceWith(Step next, const QString &currentText);
    // Undo or Redo: the document's own step when INDOCUMENT, else the last of FROM, the
    // state left going on TO.
    void travel(bool inDocument, void (QPlainTextEdit::*documentStep)(), QList<Step> *from, QList<Step> *to);
    // Shows NEXT and puts the current state on PUSHTO. CURRENTTEXT, when not null, is the
    // current document's text, already taken.
    void go(Step next, QList<Step> *pushTo, const QString &currentText);
    // Shows STEP, then tells of the modified state; DROPPED, the document shown until now, is
    // deleted on the way.
    void showStep(Step step, QTextDocument *dropped);
    // A new empty document with the current one's settings (font, tab stops, wrapping).
    QTextDocument *newDocument();
    void setDocument(QTextDocument *document);
    void clearSteps(QList<Step> *steps);
    void forgetSavedState();
    void updateModified();
    void documentChanged(int position, int removed, int added);

    QPlainTextEdit *m_textPage;
    QString m_filePath;
    QVBoxLayout *m_mainLayout;
    QList<Step> m_undoSteps;
    QList<Step> m_redoSteps;
    bool m_filling = false;      // a document is being filled or shown by the page
    bool m_documentUndo = false; // the document undoes or redoes its own edit
    bool m_modified = false;
};
