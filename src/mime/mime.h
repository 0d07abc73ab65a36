#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

// A small parser for the MIME entities a decrypted PGP/MIME mail holds. It works on line
// feeds and takes bytes as Latin-1 characters wherever it makes text; comparisons are exact.

// One header line: its name, its value without parameters, and the parameters.
struct HeadElem {
    QString field;
    QString value;
    QHash<QString, QString> params;
};

// The header block of an entity or a part, in the order of its lines.
class Header
{
public:
    QList<HeadElem> headElems;

    // The value of the first element named FIELD; empty when there is none.
    QString getValue(const QString &field) const;
    // A parameter of the first element named FIELD; empty when there is no such element or
    // no such parameter.
    QString getParam(const QString &field, const QString &param) const;
    // Whether an element named FIELD exists.
    bool has(const QString &field) const;
};

// One part of a multipart message; the body is still in its transfer encoding and reaches
// from the blank line that ends the header up to the two hyphens of the next delimiter.
struct MimePart {
    Header header;
    QByteArray body;
};

class Mime
{
public:
    // Splits a whole multipart message into its parts.
    explicit Mime(QByteArray *message);

    const QList<MimePart> &parts() const { return m_parts; }

    // True when the bytes begin with "Content-Type:".
    static bool isMime(const QByteArray *message);
    // The top-level header: the bytes before the first blank line (all of them without one).
    static Header getHeader(const QByteArray *message);
    // Unfolds the block in place, then reads one element per line.
    static QList<HeadElem> parseHeader(QByteArray *header);
    static void quotedPrintableDecode(const QByteArray &input, QByteArray &output);

private:
    void splitParts(QByteArray *message);

    QList<MimePart> m_parts;
};

// The index of the first C in the zero-terminated STRING, or its length when C is absent.
int rikFindChar(const char *string, char c);
