#pragma once

#include "core/settings.h"
#include "mime/mime.h"

#include <QWidget>

class AttachmentTableModel;
class QAction;
class QContextMenuEvent;
class QTableView;

// The list in the attachment dock: the attachments of decrypted messages, saved anywhere or
// written into the attachment folder and opened with the desktop's program for their type.
class Attachments : public QWidget
{
    Q_OBJECT
public:
    explicit Attachments(QWidget *parent = nullptr);

    void addMimePart(MimePart *mp);

public slots:
    void saveFile();
    void openFile();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // The selected row, or -1.
    int selectedRow() const;
    // Writes BYTES to PATH owner-only; warns and returns false on failure.
    bool writeFile(const QString &path, const QByteArray &bytes);

    Settings m_settings;
    AttachmentTableModel *m_table;
    QTableView *m_tableView;
    QAction *m_saveFileAct;
    QAction *m_openFileAct;
};
