#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QDialogButtonBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class KeyList;

namespace GpgME {
class GpgContext;
class FileOperation;
}

// Encrypts one file to the keys checked in its key list, or decrypts one, into a second file.
// The file streams through GnuPG on a worker thread while a progress dialog offers Cancel; the
// output takes its name only when the operation has succeeded. Runs modally from its constructor.
class FileEncryptionDialog : public QDialog
{
    Q_OBJECT

public:
    enum DialogAction { Encrypt = 0, Decrypt = 1, Both = 2 };

    FileEncryptionDialog(GpgME::GpgContext *ctx, QStringList keyList, QWidget *parent = nullptr,
                         DialogAction action = Encrypt);

    // The output name proposed for INPUT: encrypted, INPUT with ".asc" (armoured) or ".gpg";
    // decrypted, INPUT without a last ".asc", ".gpg" or ".pgp" (any case), else with ".out".
    static QString proposedOutputName(const QString &input, bool encrypt, bool armor);

public slots:
    void selectInputFile();
    void selectOutputFile();
    void executeAction();
    void showKeyList();
    void hideKeyList();
    // Escape or Cancel while a file is being processed stops the operation instead.
    void reject() override;

private:
    bool encrypting() const;
    bool armored() const;
    void updateForAction();
    void proposeOutput(bool replaceOwnProposal);
    bool runOperation(GpgME::FileOperation *op, const QString &input);
    void showDecryptError(const GpgME::FileOperation &op);

    GpgME::GpgContext *m_ctx;
    DialogAction m_action;
    QLineEdit *m_inputEdit = nullptr;
    QLineEdit *m_outputEdit = nullptr;
    QCheckBox *m_armorCheck = nullptr;
    QRadioButton *m_encryptRadio = nullptr;
    QRadioButton *m_decryptRadio = nullptr;
    QGroupBox *m_fileBox = nullptr;
    KeyList *m_keyList = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
    // The last name this dialog proposed; it follows the mode and the armour check box as long
    // as the user has not changed it.
    QString m_proposal;
    GpgME::FileOperation *m_running = nullptr;
    bool m_cancelRequested = false;
};
