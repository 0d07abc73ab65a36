/*
 * Turns an import result into a box of counters, lines about keys left out and a table of the keys
 * touched. The constructor drives everything: each create method fills one widget pointer, the
 * layout stacks the three widgets, and a nested event loop runs until the dialog is closed. The
 * counter box also adds up m_lines, which the window height depends on, so it has to be built
 * before resize(). The two static helpers derive their text from their arguments alone.
 */
#include "ui/keys/keyimportdetaildialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

KeyImportDetailDialog::KeyImportDetailDialog(GpgME::GpgContext *ctx, GpgImportInformation result,
                                             QWidget *parent)
    : QDialog(parent)
    , m_ctx(ctx)
    , m_result(std::move(result))
{
    // With nothing considered the widget pointers stay null and exec() is not reached, so the
    // object exists but is never shown itself.
    if (m_result.considered == 0) {
        QMessageBox::information(nullptr, tr("Key import details"), tr("No keys found to import"));
        return;
    }

    createGeneralInfoBox();
    createKeysTable();
    createButtonBox();

    auto *mainLayout = new QVBoxLayout(this);
    mainLayout->addWidget(m_generalInfoBox);
    mainLayout->addWidget(m_keysTable);
    mainLayout->addWidget(m_buttonBox);

    setWindowTitle(tr("Key import details"));
    // Lines about keys left out add to the height, so that the table keeps its room.
    resize(600, 300 + m_lines * fontMetrics().lineSpacing());
    setModal(true);
    exec();
}

void KeyImportDetailDialog::createGeneralInfoBox()
{
    m_generalInfoBox = new QGroupBox(tr("Genral key import info"), this);
    auto *grid = new QGridLayout(m_generalInfoBox);
    // Numbers right beside their captions, not pushed to the middle of the box.
    grid->setColumnStretch(1, 1);

    grid->addWidget(new QLabel(tr("Considered:")), 1, 0);
    grid->addWidget(new QLabel(QString::number(m_result.considered)), 1, 1);

    const struct {
        QString caption;
        int count;
    } counters[] = {
        {tr("Public unchanged:"), m_result.unchanged},
        {tr("Imported:"), m_result.imported},
        {tr("Not imported:"), m_result.not_imported},
        {tr("Private read:"), m_result.secret_read},
        {tr("Private imported:"), m_result.secret_imported},
        {tr("Private unchanged:"), m_result.secret_unchanged},
    };
    int row = 2;
    for (const auto &counter : counters) {
        // A zero counter uses up no grid row, so no gaps appear: with 0 unchanged and 2 imported,
        // "Imported:" lands in row 2.
        if (counter.count == 0)
            continue;
        grid->addWidget(new QLabel(counter.caption), row, 0);
        grid->addWidget(new QLabel(QString::number(counter.count)), row, 1);
        ++row;
    }

    // Keys the engine counts as left out without naming them get a line each, below the numbers.
    for (const QString &line : notImportedLines(m_result)) {
        auto *label = new QLabel(line);
        label->setTextFormat(Qt::PlainText);
        // Spans the caption and number columns; row carries on from the last counter, so nothing
        // overlaps.
        grid->addWidget(label, row++, 0, 1, 2);
        ++m_lines;
    }
}

// A count gives a line only when it is positive, so an import that left nothing out returns an
// empty list and adds no height to the dialog.
QStringList KeyImportDetailDialog::notImportedLines(const GpgImportInformation &result)
{
    const QString mark = tr("not imported") + QStringLiteral(": ");
    QStringList lines;
    if (result.no_user_id > 0)
        lines << mark
                + tr("%1 key(s) without a valid user id (missing, too large or not self-signed)").arg(result.no_user_id);
    if (result.skipped_v3_keys > 0)
        lines << mark + tr("%1 old PGP 2 key(s) (version 3), which GnuPG no longer accepts").arg(result.skipped_v3_keys);
    if (result.skipped_new_keys > 0)
        lines << mark + tr("%1 new key(s), skipped because only keys already present were to be updated")
                            .arg(result.skipped_new_keys);

    // Keys with a reason of their own have a row in the table; only the rest is counted here.
    const auto withReason = std::count_if(result.importedKeys.cbegin(), result.importedKeys.cend(),
                                          [](const GpgImportedKey &key) { return key.result != 0; });
    // With 3 not imported and 2 table rows carrying an error, 1 is left to report here.
    const int unexplained = result.not_imported - int(withReason);
    if (unexplained > 0)
        lines << mark + tr("%1 key(s); GnuPG gave no reason").arg(unexplained);
    // A secret key GnuPG refuses (no user id, a protection it does not know) is only read.
    const int secretLeftOut =
        result.secret_read - result.secret_imported - result.secret_unchanged - std::max(result.not_imported, 0);
    // With 5 read, 2 imported, 1 unchanged and 1 not imported, 1 is left over. A negative
    // not_imported counts as 0, so it cannot inflate the remainder.
    if (secretLeftOut > 0)
        lines << mark + tr("%1 secret key(s); GnuPG gave no reason").arg(secretLeftOut);
    return lines;
}

void KeyImportDetailDialog::createKeysTable()
{
    m_keysTable = new QTableWidget(this);
    m_keysTable->setRowCount(0);
    m_keysTable->setColumnCount(4);
    m_keysTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_keysTable->setSelectionMode(QAbstractItemView::NoSelection);
    m_keysTable->verticalHeader()->hide();
    m_keysTable->setHorizontalHeaderLabels({tr("Name"), tr("Email"), tr("Status"), tr("Fingerprint")});

    int row = 0;
    for (const GpgImportedKey &imported : std::as_const(m_result.importedKeys)) {
        // The row has to exist before setItem(), which does not place an item outside the table.
        m_keysTable->setRowCount(row + 1);
        // Without a context a default GpgKey fills the name and address cells; status and
        // fingerprint come from the import result and are shown either way.
        const GpgKey key = m_ctx ? m_ctx->getKeyByFpr(imported.fpr) : GpgKey();
        m_keysTable->setItem(row, 0, new QTableWidgetItem(key.name));
        m_keysTable->setItem(row, 1, new QTableWidgetItem(key.email));
        // An error code takes precedence over the status bits, which are read only when result is
        // 0.
        const QString status = imported.result
            ? tr("not imported") + QStringLiteral(": ") + QString::fromUtf8(gpgme_strerror(imported.result))
            : getStatusString(imported.importStatus);
        m_keysTable->setItem(row, 2, new QTableWidgetItem(status));
        m_keysTable->setItem(row, 3, new QTableWidgetItem(imported.fpr));
        ++row;
    }
    m_keysTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_keysTable->horizontalHeader()->setStretchLastSection(true);
    // Runs after the rows are filled, because the widths are measured from the cell contents.
    m_keysTable->resizeColumnsToContents();
}

void KeyImportDetailDialog::createButtonBox()
{
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::close);
}

// Peels the bits off from the highest to the lowest, adding a word for each. For 14 it takes 8,
// then 4, and 2 remains: "public, new subkey, new signature, new uid".
QString KeyImportDetailDialog::getStatusString(int keyStatus)
{
    QString statusString;
    // The 16 is removed first so that the tests below see the same values for both kinds: 17 goes
    // on as 1 and gives "private, new key".
    if (keyStatus >= 16) {
        statusString.append(tr("private"));
        keyStatus -= 16;
    } else {
        statusString.append(tr("public"));
    }
    if (keyStatus == 0) {
        statusString.append(QStringLiteral(", ") + tr("unchanged"));
        return statusString;
    }
    // Matches 1 only when no other bit is left. For 9 the 8 is taken off further down and the
    // remaining 1 adds no text: "public, new subkey".
    if (keyStatus == 1) {
        statusString.append(QStringLiteral(", ") + tr("new key"));
        return statusString;
    }
    if (keyStatus > 7) {
        statusString.append(QStringLiteral(", ") + tr("new subkey"));
        keyStatus -= 8;
    }
    if (keyStatus > 3) {
        statusString.append(QStringLiteral(", ") + tr("new signature"));
        keyStatus -= 4;
    }
    if (keyStatus > 1)
        statusString.append(QStringLiteral(", ") + tr("new uid"));
    return statusString;
}
