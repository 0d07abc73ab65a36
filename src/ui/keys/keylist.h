#pragma once

#include "gpg/gpgcontext.h"

#include <QByteArray>
#include <QStringList>
#include <QWidget>

class QAction;
class QLineEdit;
class QMenu;
class QTableView;

namespace GpgME {
class GpgContext;
}

// The keyring as a table: one row per key with a check box, the secret-key mark, name and
// e-mail (the id and fingerprint columns are hidden). Rows are rebuilt on every keyDBChanged;
// check marks survive by key id. Keys dropped on it (files or text) are imported. A filter
// field above the table narrows the rows; every query still answers over all keys.
class KeyList : public QWidget
{
    Q_OBJECT
public:
    // Columns of the table.
    enum Column { CheckColumn = 0, SecretColumn, NameColumn, EmailColumn, IdColumn, FprColumn };

    explicit KeyList(GpgME::GpgContext *ctx, QWidget *parent = nullptr);
    ~KeyList() override;

    // Key ids of the checked rows, top to bottom, also of rows the filter hides.
    QStringList getChecked() const;
    // The same, only rows whose key has a secret part.
    QStringList getPrivateChecked() const;
    // Key ids of the selected rows, top to bottom (hidden rows are never selected).
    QStringList getSelected() const;
    // Checks every row whose id is in KEYIDS (exact match); never unchecks a row.
    void setChecked(const QStringList &keyIds);

    void setColumnWidth(int column, int width);
    // Appends ACT to the popup menu.
    void addMenuAction(QAction *act);

    // Shows only keys whose name, e-mail address, key id or fingerprint contains TEXT, ignoring
    // case and accents; an empty text shows all.
    void setFilterText(const QString &text);
    QString filterText() const;
    // How many keys are checked, and how many of them the filter hides.
    int checkedCount() const;
    int hiddenCheckedCount() const;

signals:
    // The number of checked keys, or of those hidden by the filter, may have changed.
    void checkedVisibilityChanged();

public slots:
    void refresh();
    // Puts the keyboard focus into the filter field, its text selected.
    void focusFilter();
    // Imports INBUFFER and shows the import result dialog.
    void importKeys(QByteArray inBuffer);

public:
    // Imports BYTES through CTX; a big import (over LargeImport bytes, a few hundred keys) runs
    // on a worker behind a busy dialog over PARENT, so the window keeps painting.
    static GpgImportInformation runImport(QWidget *parent, GpgME::GpgContext *ctx, QByteArray bytes);
    static constexpr qsizetype LargeImport = 256 * 1024;

    // Reads FILENAME whole for an import. When it cannot be read: the debug line "Couldn't Open
    // File: " + DEBUGNAME, the "Import error" box over PARENT, and false.
    static bool readImportFile(QWidget *parent, const QString &fileName, const QString &debugName, QByteArray *bytes);
    // The critical "Import error" box for a file an import cannot read: TEXT names the file, the
    // system's REASON follows on its own line; plain text, as file names come from outside.
    static void showUnreadableFile(QWidget *parent, const QString &text, const QString &reason);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    class Model;
    class Filter;

    GpgME::GpgContext *m_ctx;
    Model *m_model;
    Filter *m_filter;
    QLineEdit *m_filterEdit;
    QTableView *m_keyList;
    QMenu *m_popupMenu;
};
