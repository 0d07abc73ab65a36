#include "ui/keys/keygendialog.h"

#include "gpg/gpgcontext.h"
#include "ui/keys/keygenthread.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// GnuPG reads the parameter block line by line; a control character in a typed text could
// end a line early and add parameters of its own.
bool hasControlCharacter(const QString &text)
{
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

// One character per byte, as the engine passes the block on. The UTF-8 copy may hold the
// password, so it is wiped before it is freed.
QString asBytes(const QString &text)
{
    QByteArray utf8 = text.toUtf8();
    QString bytes = QString::fromLatin1(utf8);
    utf8.fill('\0');
    return bytes;
}

} // namespace

KeyGenDialog::KeyGenDialog(GpgME::GpgContext *ctx, QWidget *parent)
    : QDialog(parent), mCtx(ctx)
{
    generateKeyDialog();
    setWindowTitle(tr("Generate Key"));
    setModal(true);
}

void KeyGenDialog::generateKeyDialog()
{
    errorLabel = new QLabel(this);
    errorLabel->setObjectName(QStringLiteral("errorLabel"));
    nameEdit = new QLineEdit(this);
    nameEdit->setObjectName(QStringLiteral("nameEdit"));
    emailEdit = new QLineEdit(this);
    emailEdit->setObjectName(QStringLiteral("emailEdit"));
    commentEdit = new QLineEdit(this);
    commentEdit->setObjectName(QStringLiteral("commentEdit"));

    // The entries' data name the type in the parameter block.
    keyTypeComboBox = new QComboBox(this);
    keyTypeComboBox->setObjectName(QStringLiteral("keyTypeComboBox"));
    keyTypeComboBox->addItem(tr("RSA"), QStringLiteral("RSA"));
    keyTypeComboBox->addItem(tr("Curve 25519 (ed25519 / cv25519)"), QStringLiteral("EDDSA"));
    keyTypeComboBox->setCurrentIndex(0);

    keySizeSpinBox = new QSpinBox(this);
    keySizeSpinBox->setObjectName(QStringLiteral("keySizeSpinBox"));
    keySizeSpinBox->setRange(1024, 4096);
    keySizeSpinBox->setValue(2048);
    keySizeSpinBox->setSingleStep(1024);

    dateEdit = new QDateEdit(QDate::currentDate().addYears(5), this);
    dateEdit->setObjectName(QStringLiteral("dateEdit"));
    dateEdit->setMinimumDate(QDate::currentDate());
    dateEdit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dateEdit->setCalendarPopup(true);
    dateEdit->setEnabled(true);

    expireCheckBox = new QCheckBox(this);
    expireCheckBox->setObjectName(QStringLiteral("expireCheckBox"));
    expireCheckBox->setCheckState(Qt::Unchecked);

    passwordEdit = new QLineEdit(this);
    passwordEdit->setObjectName(QStringLiteral("passwordEdit"));
    passwordEdit->setEchoMode(QLineEdit::Password);
    repeatpwEdit = new QLineEdit(this);
    repeatpwEdit->setObjectName(QStringLiteral("repeatpwEdit"));
    repeatpwEdit->setEchoMode(QLineEdit::Password);

    pwStrengthSlider = new QSlider(this);
    pwStrengthSlider->setObjectName(QStringLiteral("pwStrengthSlider"));
    pwStrengthSlider->setOrientation(Qt::Horizontal);
    pwStrengthSlider->setMinimum(0);
    pwStrengthSlider->setMaximum(6);
    pwStrengthSlider->setDisabled(true);
    pwStrengthSlider->setToolTip(tr("Password Strength"));
    pwStrengthSlider->setTickPosition(QSlider::TicksBelow);

    auto *vbox1 = new QGridLayout;
    vbox1->addWidget(new QLabel(tr("Name:")), 0, 0);
    vbox1->addWidget(new QLabel(tr("E-Mailaddress:")), 1, 0);
    vbox1->addWidget(new QLabel(tr("Comment:")), 2, 0);
    vbox1->addWidget(new QLabel(tr("Expiration Date:")), 3, 0);
    vbox1->addWidget(new QLabel(tr("Never Expire")), 3, 3);
    vbox1->addWidget(new QLabel(tr("Key Type:")), 4, 0);
    vbox1->addWidget(new QLabel(tr("KeySize (in Bit):")), 5, 0);
    vbox1->addWidget(new QLabel(tr("Password:")), 6, 0);
    vbox1->addWidget(new QLabel(tr("Password: Strength\nWeak -> Strong")), 6, 3);
    vbox1->addWidget(new QLabel(tr("Repeat Password:")), 7, 0);

    vbox1->addWidget(nameEdit, 0, 1);
    vbox1->addWidget(emailEdit, 1, 1);
    vbox1->addWidget(commentEdit, 2, 1);
    vbox1->addWidget(dateEdit, 3, 1);
    vbox1->addWidget(expireCheckBox, 3, 2);
    vbox1->addWidget(keyTypeComboBox, 4, 1);
    vbox1->addWidget(keySizeSpinBox, 5, 1);
    vbox1->addWidget(passwordEdit, 6, 1);
    vbox1->addWidget(repeatpwEdit, 7, 1);
    vbox1->addWidget(pwStrengthSlider, 7, 3);

    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    auto *vbox2 = new QVBoxLayout;
    vbox2->addLayout(vbox1);
    vbox2->addWidget(errorLabel);
    vbox2->addWidget(buttonBox);
    setLayout(vbox2);

    connect(buttonBox, &QDialogButtonBox::accepted, this, &KeyGenDialog::keyGenAccept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(expireCheckBox, &QCheckBox::stateChanged, this, &KeyGenDialog::expireBoxChanged);
    connect(keyTypeComboBox, &QComboBox::currentIndexChanged, this, &KeyGenDialog::keyTypeChanged);
    connect(passwordEdit, &QLineEdit::textChanged, this, &KeyGenDialog::passwordEditChanged);
}

void KeyGenDialog::expireBoxChanged()
{
    dateEdit->setEnabled(expireCheckBox->checkState() == Qt::Unchecked);
}

void KeyGenDialog::keyTypeChanged()
{
    // A curve has its fixed size.
    keySizeSpinBox->setEnabled(keyTypeComboBox->currentData().toString() == QLatin1String("RSA"));
}

void KeyGenDialog::passwordEditChanged()
{
    pwStrengthSlider->setValue(checkPassWordStrength());
    update();
}

int KeyGenDialog::checkPassWordStrength() const
{
    const QString password = passwordEdit->text();
    int strength = 0;
    if (password.length() > 7)
        strength += 2;
    if (password.contains(QRegularExpression(QStringLiteral("\\d"), QRegularExpression::UseUnicodePropertiesOption)))
        ++strength;
    if (password.contains(QRegularExpression(QStringLiteral("[a-z]"))))
        ++strength;
    if (password.contains(QRegularExpression(QStringLiteral("[A-Z]"))))
        ++strength;
    if (password.contains(QRegularExpression(QStringLiteral("\\W"), QRegularExpression::UseUnicodePropertiesOption)))
        ++strength;
    return strength;
}

QString KeyGenDialog::validationErrors() const
{
    QString errorString;
    if (nameEdit->text().size() < 5)
        errorString.append(tr("  Name must contain at least five characters.  \n"));
    if (hasControlCharacter(nameEdit->text()) || hasControlCharacter(emailEdit->text())
        || hasControlCharacter(commentEdit->text())) {
        errorString.append(tr("  Name, E-Mailaddress and Comment must not contain line breaks.  "));
        errorString.append(QLatin1Char('\n'));
    }
    if (passwordEdit->text() != repeatpwEdit->text())
        errorString.append(tr("  Password and Repeat don't match.  "));
    // GnuPG's agent takes no longer password; it would end in a "General error".
    if (passwordEdit->text().toUtf8().size() > MaxPasswordBytes) {
        if (!errorString.isEmpty() && !errorString.endsWith(QLatin1Char('\n')))
            errorString.append(QLatin1Char('\n'));
        errorString.append(tr("  The password is too long: GnuPG accepts at most %1 bytes.  ").arg(MaxPasswordBytes));
    }
    return errorString;
}

QString KeyGenDialog::keyGenParams() const
{
    QStringList lines;
    lines << QStringLiteral("<GnupgKeyParms format=\"internal\">");
    if (keyTypeComboBox->currentData().toString() == QLatin1String("RSA")) {
        lines << QStringLiteral("Key-Type: RSA")
              << QStringLiteral("Key-Usage: sign")
              << QStringLiteral("Key-Length: ") + keySizeSpinBox->cleanText()
              << QStringLiteral("Subkey-Type: RSA")
              << QStringLiteral("Subkey-Length: ") + keySizeSpinBox->cleanText()
              << QStringLiteral("Subkey-Usage: encrypt");
    } else {
        lines << QStringLiteral("Key-Type: EDDSA")
              << QStringLiteral("Key-Curve: ed25519")
              << QStringLiteral("Key-Usage: sign")
              << QStringLiteral("Subkey-Type: ECDH")
              << QStringLiteral("Subkey-Curve: cv25519")
              << QStringLiteral("Subkey-Usage: encrypt");
    }
    lines << QStringLiteral("Name-Real: ") + asBytes(nameEdit->text());
    if (!commentEdit->text().isEmpty())
        lines << QStringLiteral("Name-Comment: ") + asBytes(commentEdit->text());
    if (!emailEdit->text().isEmpty())
        lines << QStringLiteral("Name-Email: ") + asBytes(emailEdit->text());
    if (expireCheckBox->checkState() == Qt::Checked)
        lines << QStringLiteral("Expire-Date: 0");
    else
        lines << QStringLiteral("Expire-Date: ") + dateEdit->date().toString(QStringLiteral("yyyy-MM-dd"));
    // Without a password GnuPG 2 would ask for one through the callback, on the worker.
    if (passwordEdit->text().isEmpty()) {
        lines << QStringLiteral("%no-protection");
    } else {
        QString password = asBytes(passwordEdit->text());
        lines << QStringLiteral("Passphrase: ") + password;
        password.fill(QChar(0));
    }
    lines << QStringLiteral("</GnupgKeyParms>");
    const QString block = lines.join(QLatin1Char('\n'));
    // The lines hold a copy of the password; only the returned block may keep it.
    for (QString &line : lines)
        line.fill(QChar(0));
    return block;
}

void KeyGenDialog::keyGenAccept()
{
    const QString errorString = validationErrors();
    if (!errorString.isEmpty()) {
        QPalette error = errorLabel->palette();
        error.setColor(QPalette::Window, QColor(QStringLiteral("#ff8080")));
        errorLabel->setPalette(error);
        errorLabel->setAutoFillBackground(true);
        errorLabel->setText(errorString);
        return;
    }

    QDialog dialog(this, Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog.setWindowTitle(tr("Generating Key..."));
    dialog.setObjectName(QStringLiteral("keyGenProgressDialog"));
    auto *waitMessage = new QLabel(tr("Collecting random data for key generation.\n This may take a while.\n To speed up the process use your computer\n (e.g. browse the net, listen to music,...)"));
    auto *pb = new QProgressBar();
    pb->setRange(0, 0);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(waitMessage);
    layout->addWidget(pb);
    dialog.setModal(true);

    KeyGenThread thread(keyGenParams(), mCtx);
    passwordEdit->clear();
    repeatpwEdit->clear();
    // The worker's end arrives queued, through the busy dialog's own event loop, so the GUI
    // keeps running meanwhile and the bar moves. Connected before the start, so it cannot
    // be missed.
    bool finished = false;
    connect(&thread, &QThread::finished, &dialog, [&finished, &dialog] {
        finished = true;
        dialog.accept();
    });
    thread.start();

    accept();

    // Escape or the window manager may close the busy dialog early; it stays until the end.
    while (!finished)
        dialog.exec();
    thread.wait();

    if (const gpgme_error_t err = thread.error()) {
        QMessageBox::critical(nullptr, tr("Error"), GpgME::GpgContext::gpgErrString(err));
        return;
    }
    QMessageBox::information(nullptr, tr("Success"), tr("New key created"));
}
