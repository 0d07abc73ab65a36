#pragma once

#include "gpg/gpgcontext.h"

#include <QDialog>

class QDialogButtonBox;
class QGroupBox;
class QTableWidget;

// What an import did: its counters and one row per key it touched. Runs modally inside its
// constructor (or shows "No keys found to import" when the import considered nothing), so
// callers just create it, on the stack or with a parent.
class KeyImportDetailDialog : public QDialog
{
    Q_OBJECT
public:
    KeyImportDetailDialog(GpgME::GpgContext *ctx, GpgImportInformation result,
                          QWidget *parent = nullptr);

    // Text of the Status column for GPGME import status bits.
    static QString getStatusString(int keyStatus);
    // One line per kind of key the engine left out and only counted (no row of its own), each
    // starting "not imported: ".
    static QStringList notImportedLines(const GpgImportInformation &result);

private:
    void createGeneralInfoBox();
    void createKeysTable();
    void createButtonBox();

    GpgME::GpgContext *m_ctx;
    GpgImportInformation m_result;
    QGroupBox *m_generalInfoBox = nullptr;
    QTableWidget *m_keysTable = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
    int m_lines = 0; // lines about keys left out, below the counters
};
