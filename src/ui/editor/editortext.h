#pragma once

#include <QString>

class QPlainTextEdit;

// The editor's text as it holds it, lines ended by "\n". QPlainTextEdit::toPlainText also
// turns no-break spaces into spaces and line separators into line breaks, which would change
// what is saved, encrypted, signed or verified.
QString editorText(const QPlainTextEdit *edit);
