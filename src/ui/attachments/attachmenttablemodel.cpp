/*
 * Keeps a list of message parts and presents it to a view as a flat, read-only table with the file
 * name and type icon in column 0 and the content type in column 1. Parts are appended by add and
 * handed back as copies by row number, so the row a view reports is the position in the list.
 */
#include "ui/attachments/attachmenttablemodel.h"

#include "mime/mimemessage.h"

#include <QFile>
#include <QIcon>

namespace {
const QString ContentType = QStringLiteral("Content-Type");
}

AttachmentTableModel::AttachmentTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

AttachmentTableModel::AttachmentTableModel(const QList<MimePart> &mimeparts, QObject *parent)
    : QAbstractTableModel(parent)
    , m_mimeparts(mimeparts)
{
}

int AttachmentTableModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : int(m_mimeparts.size());
}

int AttachmentTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant AttachmentTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_mimeparts.size())
        return QVariant();
    const MimePart &part = m_mimeparts.at(index.row());

    if (role == Qt::DisplayRole) {
        if (index.column() == 0) {
            const QString name = part.header.getParam(ContentType, QStringLiteral("name"));
            if (!name.isEmpty())
                return name;
            // Named elsewhere (RFC 2231 or Content-Disposition): shown like a name parameter.
            const QString declared = MimeMessage::declaredName(part);
            // A declared name report.pdf is shown as "report.pdf", quotes included; an empty one
            // stays empty instead of becoming a bare pair of quotes.
            return declared.isEmpty() ? QString() : QLatin1Char('"') + declared + QLatin1Char('"');
        }
        if (index.column() == 1)
            return part.header.getValue(ContentType);
    }
    if (role == Qt::DecorationRole && index.column() == 0)
        return QIcon(iconName(part));
    return QVariant();
}

QVariant AttachmentTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QVariant();
    if (section == 0)
        return tr("Filename");
    if (section == 1)
        return tr("Contenttype");
    return QVariant();
}

void AttachmentTableModel::add(const MimePart &mp)
{
    // A reset makes attached views drop their selection, so the user has to select a row again
    // after a part arrives.
    beginResetModel();
    m_mimeparts.append(mp);
    endResetModel();
}

MimePart AttachmentTableModel::getMimePart(int index) const
{
    // value() gives a default-constructed part for a row outside the list, -1 included, where at()
    // would assert.
    return m_mimeparts.value(index);
}

MimePart AttachmentTableModel::getSelectedMimePart(const QModelIndex &index) const
{
    return m_mimeparts.value(index.row());
}

QString AttachmentTableModel::iconName(const MimePart &part)
{
    const QString type = part.header.getValue(ContentType);
    // Image types share one icon, whether or not a more specific one exists.
    if (type.startsWith(QLatin1String("image")))
        return QStringLiteral(":/mimetypes/image-x-generic.png");
    QString name = type;
    // application/pdf becomes :/mimetypes/application-pdf.png. The replacement changes name in
    // place, which is why it works on a copy of the type.
    const QString icon = QStringLiteral(":/mimetypes/") + name.replace(QLatin1Char('/'), QLatin1Char('-'))
                         + QStringLiteral(".png");
    if (!type.isEmpty() && QFile::exists(icon))
        return icon;
    return QStringLiteral(":/mimetypes/unknown.png");
}
