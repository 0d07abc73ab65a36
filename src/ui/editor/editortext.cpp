/*
 * Copies the document's raw text and turns its paragraph separators and frame markers into "\n",
 * leaving other characters, such as no-break spaces, untouched.
 */
#include "ui/editor/editortext.h"

#include <QPlainTextEdit>
#include <QTextDocument>

QString editorText(const QPlainTextEdit *edit)
{
    QString text = edit->document()->toRawText();
    for (QChar &c : text) {
        switch (c.unicode()) {
        case QChar::ParagraphSeparator:
        case 0xfdd0: // frame markers, as toPlainText does
        case 0xfdd1:
            c = u'\n';
            break;
        default:
            break;
        }
    }
    return text;
}
