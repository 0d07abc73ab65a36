/*
 * Shows the modified documents as a table of checkable rows and reports what the user decided. The
 * constructor builds the rows from the hash, and the caller runs the dialog. An accepted dialog is
 * followed by getTabIdsToSave, which reads the check boxes back from the table; a rejected one by
 * isDiscarded, which tells Discard from Cancel.
 */
#include "ui/editor/quitdialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

QuitDialog::QuitDialog(QWidget *parent, QHash<int, QString> unsavedDocs)
    : QDialog(parent)
    , m_fileList(new QTableWidget(this))
    , m_discarded(false)
{
    setWindowTitle(tr("Unsaved files"));
    setModal(true);

    m_fileList->setRowCount(0);
    m_fileList->setColumnCount(3);
    m_fileList->setColumnWidth(0, 20);
    // The hidden column carries each row's tab index as text, so that getTabIdsToSave can lead a
    // row back to its tab.
    m_fileList->setColumnHidden(2, true);
    m_fileList->verticalHeader()->hide();
    m_fileList->horizontalHeader()->hide();
    m_fileList->horizontalHeader()->setStretchLastSection(true);
    m_fileList->setShowGrid(false);
    m_fileList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_fileList->setFocusPolicy(Qt::NoFocus);

    // One row per document, in tab order.
    QList<int> tabIds = unsavedDocs.keys();
    // QHash gives its keys in no particular order, so they are sorted here.
    std::sort(tabIds.begin(), tabIds.end());
    m_fileList->setRowCount(int(tabIds.size()));
    int row = 0;
    for (int tabId : std::as_const(tabIds)) {
        auto *check = new QTableWidgetItem();
        // The item has no selectable or editable flag; only its check box reacts to the user.
        check->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        check->setCheckState(Qt::Checked);
        m_fileList->setItem(row, 0, check);
        m_fileList->setItem(row, 1, new QTableWidgetItem(unsavedDocs.value(tabId)));
        m_fileList->setItem(row, 2, new QTableWidgetItem(QString::number(tabId)));
        ++row;
    }

    auto *warnIcon = new QLabel(this);
    warnIcon->setPixmap(QPixmap(QStringLiteral(":/error.png")));
    auto *warnLabel = new QLabel(
        tr("<h3>%1 files contain unsaved information.<br/>Save the changes before closing?</h3>")
            .arg(row),
        this);
    auto *warnBoxLayout = new QHBoxLayout();
    warnBoxLayout->addWidget(warnIcon);
    warnBoxLayout->addWidget(warnLabel);
    warnBoxLayout->setAlignment(Qt::AlignLeft);
    auto *warnBox = new QWidget(this);
    warnBox->setLayout(warnBoxLayout);

    auto *checkLabel = new QLabel(tr("Check the files you want to save:"), this);
    auto *note = new QLabel(
        tr("<b>Note:</b> If you don't save these files, all changes are lost.<br/>"), this);

    auto *buttonBox = new QDialogButtonBox(
        QDialogButtonBox::Save | QDialogButtonBox::Discard | QDialogButtonBox::Cancel, this);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The Discard button has the destructive role, for which the button box sends neither accepted
    // nor rejected, so it needs a connection of its own.
    connect(buttonBox->button(QDialogButtonBox::Discard), &QPushButton::clicked, this,
            &QuitDialog::myDiscard);

    auto *vbox = new QVBoxLayout(this);
    vbox->addWidget(warnBox);
    vbox->addWidget(checkLabel);
    vbox->addWidget(m_fileList);
    vbox->addWidget(note);
    vbox->addWidget(buttonBox);
}

QList<int> QuitDialog::getTabIdsToSave() const
{
    QList<int> tabIds;
    for (int i = 0; i < m_fileList->rowCount(); ++i) {
        // The constructor gives every row all three items, so item() is not null here.
        if (m_fileList->item(i, 0)->checkState() == Qt::Checked)
            tabIds << m_fileList->item(i, 2)->text().toInt();
    }
    return tabIds;
}

bool QuitDialog::isDiscarded() const
{
    return m_discarded;
}

void QuitDialog::myDiscard()
{
    // Set before reject(), because Discard and Cancel both end the dialog as Rejected and this
    // flag is the only difference the caller can see.
    m_discarded = true;
    reject();
}
