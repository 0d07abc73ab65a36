#pragma once

#include "mime/mime.h"

#include <QAbstractTableModel>
#include <QList>

// The attachments of decrypted messages, one row per part: its file name and its type.
class AttachmentTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit AttachmentTableModel(QObject *parent = nullptr);
    AttachmentTableModel(const QList<MimePart> &mimeparts, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void add(const MimePart &mp);
    MimePart getMimePart(int index) const;
    MimePart getSelectedMimePart(const QModelIndex &index) const;

    // The resource of the part's type icon.
    static QString iconName(const MimePart &part);

private:
    QList<MimePart> m_mimeparts;
};
