/*
 * Shows decrypted message parts in a two-column table and lets the user save one to a chosen place
 * or open it with the desktop's program. Parts enter through addMimePart and live in the table
 * model; both actions look up the selected row there, decode the part's content and hand the bytes
 * to writeFile, which also reports a failed write. The actions belong to the widget and are
 * offered through a context menu built anew for each request. With no row selected they do
 * nothing.
 */
#include "ui/attachments/attachments.h"

#include "core/appdir.h"
#include "core/safesave.h"
#include "mime/mimemessage.h"
#include "ui/attachments/attachmenttablemodel.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QIcon>
#include <QMenu>
#include <QMessageBox>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

Attachments::Attachments(QWidget *parent)
    : QWidget(parent)
{
    m_table = new AttachmentTableModel(this);

    m_tableView = new QTableView(this);
    m_tableView->setModel(m_table);
    m_tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tableView->setFocusPolicy(Qt::NoFocus);
    m_tableView->setAlternatingRowColors(true);
    m_tableView->verticalHeader()->hide();
    m_tableView->setShowGrid(false);
    // Needs the model set above: before that the header has no sections to resize.
    m_tableView->setColumnWidth(0, 300);
    m_tableView->horizontalHeader()->setStretchLastSection(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tableView);
    layout->setContentsMargins(0, 0, 0, 0);

    m_saveFileAct = new QAction(tr("Save File"), this);
    m_saveFileAct->setObjectName(QStringLiteral("saveFileAct"));
    m_saveFileAct->setToolTip(tr("Save this file"));
    m_saveFileAct->setIcon(QIcon(QStringLiteral(":/filesave.png")));
    connect(m_saveFileAct, &QAction::triggered, this, &Attachments::saveFile);

    m_openFileAct = new QAction(tr("Open File"), this);
    m_openFileAct->setObjectName(QStringLiteral("openFileAct"));
    m_openFileAct->setToolTip(tr("Open this file"));
    m_openFileAct->setIcon(QIcon(QStringLiteral(":/fileopen.png")));
    connect(m_openFileAct, &QAction::triggered, this, &Attachments::openFile);
}

void Attachments::addMimePart(MimePart *mp)
{
    // The model stores a copy, so the caller keeps ownership of the part; the pointer must not be
    // null.
    m_table->add(*mp);
}

void Attachments::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    menu.addAction(m_saveFileAct);
    // Asked each time the menu opens. The setting only hides the menu entry; openFile itself does
    // not check it.
    if (m_settings.value(SettingsKeys::MimeOpenAttachment).toBool())
        menu.addAction(m_openFileAct);
    menu.exec(event->globalPos());
}

int Attachments::selectedRow() const
{
    // Selecting a row selects a cell in each column, so the first index is enough. The view shows
    // the model directly, with no sorting layer between, so its row is also the model's row.
    const QModelIndexList indexes = m_tableView->selectionModel()->selectedIndexes();
    return indexes.isEmpty() ? -1 : indexes.first().row();
}

void Attachments::saveFile()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    // Part and bytes are taken before the dialog opens: its event loop may let another part
    // arrive, which resets the model and clears the selection.
    const MimePart part = m_table->getMimePart(row);
    const QByteArray bytes = MimeMessage::content(part);

    const QString fileName =
        QFileDialog::getSaveFileName(this, tr("Save File"), MimeMessage::safeFileName(part, row + 1));
    if (fileName.isEmpty())
        return;
    writeFile(fileName, bytes);
}

void Attachments::openFile()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    // Unencrypted copies: a folder only the user can enter.
    const QString folder = AppDir::file(QStringLiteral("attachments"));
    // Also succeeds when the folder is already there, so the permissions below are set again on
    // each opening, before the content is written. The execute bit is what lets the owner enter a
    // folder.
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const MimePart part = m_table->getMimePart(row);
    const QString path = folder + QLatin1Char('/') + MimeMessage::safeFileName(part, row + 1);
    // writeFile has already shown the error, so nothing more is said and nothing is opened.
    if (!writeFile(path, MimeMessage::content(part)))
        return;
    // fromLocalFile: a "#" or "?" in the name is part of the file name, not of the URL.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
        QMessageBox::warning(this, tr("File"),
                             tr("No program could be started to open the file. It was saved as %1.")
                                 .arg(QDir::toNativeSeparators(path)));
    }
}

bool Attachments::writeFile(const QString &path, const QByteArray &bytes)
{
    QString error;
    // The content is no longer encrypted: owner-only, never executable.
    if (SafeSave::writeFile(path, bytes, &error, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return true;
    // Both values go into one arg() call: chained calls would replace a "%2" that happens to be
    // part of the path.
    QMessageBox::warning(this, tr("File"), tr("Cannot write file %1:\n%2.").arg(path, error));
    return false;
}
