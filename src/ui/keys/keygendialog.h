#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QSlider;
class QSpinBox;

namespace GpgME {
class GpgContext;
}

// Asks for name, address, comment, expiry, type (RSA of a chosen size, or curve 25519) and
// password of a new key pair and
// generates it on a worker thread while a busy dialog keeps the GUI alive.
class KeyGenDialog : public QDialog
{
    Q_OBJECT
public:
    // The longest password GnuPG's agent accepts, in UTF-8 bytes.
    static constexpr int MaxPasswordBytes = 255;
    KeyGenDialog(GpgME::GpgContext *ctx, QWidget *parent = nullptr);

    // GnuPG's unattended key generation block for the current input. Each character stands
    // for one byte (the engine hands the block over as Latin-1): the typed texts and the
    // password appear as their UTF-8 bytes.
    QString keyGenParams() const;
    int checkPassWordStrength() const;

private slots:
    void expireBoxChanged();
    void keyTypeChanged();
    void passwordEditChanged();
    void keyGenAccept();

private:
    void generateKeyDialog();
    QString validationErrors() const;

    GpgME::GpgContext *mCtx;
    QLineEdit *nameEdit;
    QLineEdit *emailEdit;
    QLineEdit *commentEdit;
    QDateEdit *dateEdit;
    QCheckBox *expireCheckBox;
    QComboBox *keyTypeComboBox;
    QSpinBox *keySizeSpinBox;
    QLineEdit *passwordEdit;
    QLineEdit *repeatpwEdit;
    QSlider *pwStrengthSlider;
    QLabel *errorLabel;
    QDialogButtonBox *buttonBox;
};
