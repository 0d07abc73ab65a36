/*
 * Encrypts or decrypts one file from a modal dialog that runs inside its own constructor, so
 * creating the object returns only after the dialog has closed. executeAction opens input and
 * output, has runOperation do the work in a nested event loop, and commits the result after the
 * overwrite question. Errors lead back to the open dialog with its entries kept. While an
 * operation runs, m_running points to it, and both reject and the progress dialog turn a wish to
 * stop into m_cancelRequested plus a cancel call. m_proposal remembers the last proposed output
 * name, to tell it from one the user typed.
 */
#include "ui/files/fileencryptiondialog.h"

#include "core/settings.h"
#include "gpg/fileoperation.h"
#include "gpg/gpgcontext.h"
#include "ui/keys/keylist.h"

#include <QApplication>
#include <QCheckBox>
#include <QDebug>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace {

// A progress dialog only for operations that take longer than this.
constexpr int ProgressDelayMs = 500;

// One decimal in the locale's notation: 1572864 bytes give "1.5", or "1,5" where the comma is the
// decimal sign.
QString mebibytes(qint64 bytes)
{
    return QLocale().toString(double(bytes) / (1024.0 * 1024.0), 'f', 1);
}

} // namespace

FileEncryptionDialog::FileEncryptionDialog(GpgME::GpgContext *ctx, QStringList keyList, QWidget *parent,
                                           DialogAction action)
    : QDialog(parent)
    , m_ctx(ctx)
    , m_action(action)
{
    setModal(true);
    auto *layout = new QVBoxLayout(this);

    // The radio buttons are made for Both only; code that uses them later tests the action or the
    // pointer first.
    if (m_action == Both) {
        auto *actionBox = new QGroupBox(tr("Action"));
        actionBox->setObjectName(QStringLiteral("actionBox"));
        auto *actionLayout = new QHBoxLayout(actionBox);
        m_decryptRadio = new QRadioButton(tr("&Decrypt"));
        m_decryptRadio->setObjectName(QStringLiteral("decryptRadio"));
        m_encryptRadio = new QRadioButton(tr("&Encrypt"));
        m_encryptRadio->setObjectName(QStringLiteral("encryptRadio"));
        m_decryptRadio->setChecked(true);
        actionLayout->addWidget(m_decryptRadio);
        actionLayout->addWidget(m_encryptRadio);
        // clicked, unlike toggled, is sent neither for the setChecked above nor for the button
        // that loses its check, so one choice runs one slot.
        connect(m_encryptRadio, &QRadioButton::clicked, this, &FileEncryptionDialog::showKeyList);
        connect(m_decryptRadio, &QRadioButton::clicked, this, &FileEncryptionDialog::hideKeyList);
        layout->addWidget(actionBox);
    }

    m_fileBox = new QGroupBox(tr("File"));
    m_fileBox->setObjectName(QStringLiteral("fileBox"));
    auto *grid = new QGridLayout(m_fileBox);
    auto *inputLabel = new QLabel(tr("Input"));
    auto *outputLabel = new QLabel(tr("Output"));
    m_inputEdit = new QLineEdit;
    m_inputEdit->setObjectName(QStringLiteral("inputEdit"));
    m_outputEdit = new QLineEdit;
    m_outputEdit->setObjectName(QStringLiteral("outputEdit"));
    // Wide enough for a path even in the decrypt mode, which keeps its layout's own size.
    m_inputEdit->setMinimumWidth(320);
    m_outputEdit->setMinimumWidth(320);
    inputLabel->setBuddy(m_inputEdit);
    outputLabel->setBuddy(m_outputEdit);
    auto *inputButton = new QPushButton(QStringLiteral("..."));
    inputButton->setObjectName(QStringLiteral("inputButton"));
    auto *outputButton = new QPushButton(QStringLiteral("..."));
    outputButton->setObjectName(QStringLiteral("outputButton"));
    connect(inputButton, &QPushButton::clicked, this, &FileEncryptionDialog::selectInputFile);
    connect(outputButton, &QPushButton::clicked, this, &FileEncryptionDialog::selectOutputFile);
    grid->addWidget(inputLabel, 0, 0);
    grid->addWidget(m_inputEdit, 0, 1);
    grid->addWidget(inputButton, 0, 2);
    grid->addWidget(outputLabel, 1, 0);
    grid->addWidget(m_outputEdit, 1, 1);
    grid->addWidget(outputButton, 1, 2);
    if (m_action != Decrypt) {
        m_armorCheck = new QCheckBox(tr("ASCII armor (text output)"));
        m_armorCheck->setObjectName(QStringLiteral("armorCheck"));
        // Set before the signal is connected, so that loading the stored value neither writes it
        // back nor proposes a name.
        m_armorCheck->setChecked(Settings().value(SettingsKeys::FileEncryptionArmor, true).toBool());
        // Remembers the choice at once, even if the dialog is cancelled later, and moves a
        // proposed name from ".asc" to ".gpg" or back.
        connect(m_armorCheck, &QCheckBox::toggled, this, [this](bool on) {
            Settings().setValue(SettingsKeys::FileEncryptionArmor, on);
            proposeOutput(true);
        });
        grid->addWidget(m_armorCheck, 2, 1, 1, 2);
    }
    layout->addWidget(m_fileBox);

    m_keyList = new KeyList(m_ctx);
    m_keyList->setObjectName(QStringLiteral("fileKeyList"));
    m_keyList->setColumnWidth(2, 150);
    m_keyList->setColumnWidth(3, 150);
    m_keyList->setChecked(keyList);
    m_keyList->hide();
    layout->addWidget(m_keyList);

    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // OK starts the work instead of closing the dialog; executeAction calls accept itself once the
    // output is in place.
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &FileEncryptionDialog::executeAction);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &FileEncryptionDialog::reject);
    layout->addWidget(m_buttonBox);
    layout->addStretch();

    // Both starts with Decrypt checked, so the key list stays hidden and updateForAction disables
    // the armor box. Encrypt needs recipients from the start.
    switch (m_action) {
    case Encrypt:
        setWindowTitle(tr("Encrypt File"));
        resize(500, 300);
        showKeyList();
        break;
    case Decrypt:
        setWindowTitle(tr("Decrypt File"));
        break;
    case Both:
        setWindowTitle(tr("Encrypt / Decrypt File"));
        resize(500, 200);
        updateForAction();
        break;
    }

    // Blocks until accept or reject, so everything the dialog needs must be set up above this
    // line.
    exec();
}

QString FileEncryptionDialog::proposedOutputName(const QString &input, bool encrypt, bool armor)
{
    if (encrypt)
        return input + (armor ? QStringLiteral(".asc") : QStringLiteral(".gpg"));
    // The ending is matched in any case and cut off: "letter.txt.ASC" gives "letter.txt", while
    // "data.bin" has none of them and gives "data.bin.out". Either way the proposal differs from
    // the input name.
    for (const char *ending : {".asc", ".gpg", ".pgp"}) {
        const QLatin1String suffix(ending);
        // "name/.asc" would leave the folder's name; it gets ".out" like any other name.
        if (input.endsWith(suffix, Qt::CaseInsensitive) && !QFileInfo(input.chopped(suffix.size())).fileName().isEmpty())
            return input.chopped(suffix.size());
    }
    return input + QStringLiteral(".out");
}

bool FileEncryptionDialog::encrypting() const
{
    return m_action == Encrypt || (m_action == Both && m_encryptRadio->isChecked());
}

bool FileEncryptionDialog::armored() const
{
    // Without the check box, in the Decrypt action, the value has no effect: armor is looked at
    // only when encrypting.
    return m_armorCheck ? m_armorCheck->isChecked() : true;
}

void FileEncryptionDialog::proposeOutput(bool replaceOwnProposal)
{
    const QString input = m_inputEdit->text();
    if (input.isEmpty())
        return;
    const QString current = m_outputEdit->text();
    // Fills an empty field, or replaces a name that is still the dialog's own proposal. With input
    // "a.txt", "a.txt.asc" becomes "a.txt.gpg" when armor is switched off, but a name typed by the
    // user stays.
    if (current.isEmpty() || (replaceOwnProposal && current == m_proposal)) {
        m_proposal = proposedOutputName(input, encrypting(), armored());
        m_outputEdit->setText(m_proposal);
    }
}

void FileEncryptionDialog::updateForAction()
{
    if (m_armorCheck)
        m_armorCheck->setEnabled(encrypting());
}

void FileEncryptionDialog::selectInputFile()
{
    const QString current = m_inputEdit->text();
    // The file dialog starts in the folder of the name already entered, if there is one.
    const QString folder = current.isEmpty() ? QString() : QFileInfo(current).absolutePath();
    const QString fileName = QFileDialog::getOpenFileName(this, tr("Open File"), folder);
    m_inputEdit->setText(fileName);
    if (!fileName.isEmpty())
        proposeOutput(false);
}

void FileEncryptionDialog::selectOutputFile()
{
    const QString current = m_outputEdit->text();
    const QString folder = current.isEmpty() ? QString() : QFileInfo(current).absolutePath();
    // The overwrite question comes once the new content is ready.
    const QString fileName = QFileDialog::getSaveFileName(this, tr("Save File"), folder, QString(), nullptr,
                                                          QFileDialog::DontConfirmOverwrite);
    m_outputEdit->setText(fileName);
}

void FileEncryptionDialog::showKeyList()
{
    m_keyList->show();
    updateForAction();
    // The radio button has already changed when its signal arrives, so encrypting() gives the new
    // action and the proposed name follows it.
    proposeOutput(true);
}

void FileEncryptionDialog::hideKeyList()
{
    m_keyList->hide();
    updateForAction();
    proposeOutput(true);
}

void FileEncryptionDialog::reject()
{
    // The operation lives on executeAction's stack and its nested loop is still running, so Escape
    // or the window's close button must not end the dialog now. It only asks for a stop; the loop
    // ends when the operation reports that it has finished.
    if (m_running) {
        m_cancelRequested = true;
        m_running->cancel();
        return;
    }
    QDialog::reject();
}

void FileEncryptionDialog::executeAction()
{
    // The nested event loop keeps delivering events, so a second start is possible while the first
    // call is still on the stack.
    if (m_running)
        return;
    const QString input = m_inputEdit->text();
    const QString output = m_outputEdit->text();
    const bool encrypt = encrypting();

    GpgME::FileOperation op(m_ctx);
    if (!op.openInput(input)) {
        qDebug() << tr("Couldn't Open file: ") + input;
        QMessageBox::critical(this, tr("File"), tr("Couldn't Open file: ") + input);
        return;
    }
    QStringList keys;
    if (encrypt) {
        keys = m_keyList->getChecked();
        // Encrypting needs at least one recipient; this is checked before the output is opened.
        if (keys.isEmpty()) {
            QMessageBox::critical(this, tr("No Key Selected"), tr("No Key Selected"));
            return;
        }
        op.setEncrypt(keys, armored());
    } else {
        op.setDecrypt();
    }
    // Captures op by reference, so the error text is read when the message is shown and fits
    // whichever step failed.
    const auto showWriteError = [this, &output, &op] {
        QMessageBox::warning(this, tr("File"), tr("Cannot write file %1:\n%2.").arg(output, op.fileErrorString()));
    };
    // Opened before the run, so that an output which cannot be opened is reported before any work
    // is done.
    if (!op.openOutput(output)) {
        showWriteError();
        return;
    }

    if (!runOperation(&op, input)) {
        switch (op.outcome()) {
        // Done can arrive here too, when Cancel was pressed just as the operation ended:
        // runOperation then returns false. The user asked for the stop, so neither case shows a
        // message.
        case GpgME::FileOperation::Done:
        case GpgME::FileOperation::Cancelled:
            break;
        case GpgME::FileOperation::InputFailed:
            QMessageBox::critical(this, tr("File"), tr("Couldn't Open file: ") + input);
            break;
        case GpgME::FileOperation::OutputFailed:
            showWriteError();
            break;
        case GpgME::FileOperation::EngineFailed:
            if (encrypt)
                QMessageBox::critical(this, tr("Error encrypting:"), GpgME::GpgContext::gpgErrString(op.error()));
            else
                showDecryptError(op);
            break;
        }
        return;
    }

    // Declining drops the finished result before commit and returns to the dialog, where another
    // output name can be entered.
    if (QFileInfo::exists(output)
        && QMessageBox::warning(this, tr("File"), tr("File exists! Do you want to overwrite it?"),
                                QMessageBox::Ok | QMessageBox::Cancel)
               != QMessageBox::Ok) {
        op.discard();
        return;
    }
    if (!op.commit()) {
        showWriteError();
        return;
    }
    QMessageBox::information(nullptr, QStringLiteral("Done"), QStringLiteral("Output saved to ") + output);
    // Ends the exec() in the constructor.
    accept();
}

bool FileEncryptionDialog::runOperation(GpgME::FileOperation *op, const QString &input)
{
    const bool encrypt = encrypting();
    const QString name = QFileInfo(input).fileName();
    QProgressDialog progress(this);
    progress.setObjectName(QStringLiteral("progressDialog"));
    progress.setWindowTitle(encrypt ? tr("Encrypt File") : tr("Decrypt File"));
    progress.setWindowModality(Qt::WindowModal);
    // By default the progress dialog resets and hides itself on reaching its maximum. Here the end
    // of the operation decides, since the bar can be at 100 before finished arrives.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    // Shown by the timer below, never on the dialog's own estimate: a password question may
    // come first.
    progress.setMinimumDuration(INT_MAX);
    progress.reset();
    progress.setRange(0, 100);
    progress.setValue(0);
    const auto showFigures = [&progress, name](qint64 done, qint64 total) {
        // 300 of 400 MiB give 75. An empty input counts as 100, which avoids a division by zero,
        // and the cap covers a done figure above the total. The label uses the larger of the two
        // for the same reason, so it never reads "5 of 3".
        const int percent = total > 0 ? int(std::min<qint64>(100, done * 100 / total)) : 100;
        // A repeated run after a wrong password reads from the start again; the bar stays put.
        if (percent > progress.value())
            progress.setValue(percent);
        progress.setLabelText(name + QLatin1Char('\n')
                              + tr("%1 MiB of %2 MiB").arg(mebibytes(done), mebibytes(std::max(done, total))));
    };
    // Gives the label and the bar their first figures, in case the dialog is shown before any
    // progress signal.
    showFigures(0, op->inputSize());

    QEventLoop loop;
    connect(op, &GpgME::FileOperation::progress, &progress, showFigures);
    connect(op, &GpgME::FileOperation::finished, &loop, &QEventLoop::quit);
    // Does the same as reject does during a run, so it makes no difference which of the two
    // windows the user stops it from.
    connect(&progress, &QProgressDialog::canceled, op, [this, op] {
        m_cancelRequested = true;
        op->cancel();
    });

    QTimer showTimer;
    showTimer.setSingleShot(true);
    connect(&showTimer, &QTimer::timeout, this, [this, &progress, &showTimer] {
        // Not over a password question; once that is answered.
        if (QApplication::activeModalWidget() != this) {
            // The timer is single-shot, so it is started again here and looks every 100 ms until
            // this dialog is the active modal one.
            showTimer.start(100);
            return;
        }
        progress.show();
    });

    // Keeps files, keys and action fixed during the run. The dialog itself stays enabled, so
    // Escape still reaches reject.
    const auto enableInputs = [this](bool on) {
        m_fileBox->setEnabled(on);
        m_keyList->setEnabled(on);
        m_buttonBox->setEnabled(on);
        if (m_encryptRadio) {
            m_encryptRadio->setEnabled(on);
            m_decryptRadio->setEnabled(on);
        }
    };
    m_running = op;
    // Cleared for each run, as an earlier cancelled one leaves it set.
    m_cancelRequested = false;
    enableInputs(false);
    showTimer.start(ProgressDelayMs);
    op->start();
    // Waits here while the window stays responsive. A quit sent to a loop that is not running yet
    // is lost, so finished has to arrive after this call has begun.
    loop.exec();
    // Stopped along with hiding the dialog, so that a late timeout cannot show it again.
    showTimer.stop();
    progress.hide();
    m_running = nullptr;
    enableInputs(true);
    // A Cancel that came while the last figures were on their way still wins: the user saw the
    // operation running when asking to stop it.
    if (m_cancelRequested) {
        op->discard();
        return false;
    }
    // For any other outcome the reason stays in op, where executeAction reads it to choose the
    // message.
    return op->outcome() == GpgME::FileOperation::Done;
}

void FileEncryptionDialog::showDecryptError(const GpgME::FileOperation &op)
{
    // The more specific reason goes first; the general decryption error is shown only when no
    // unsupported algorithm was named.
    if (!op.unsupportedAlgorithm().isEmpty()) {
        QMessageBox::critical(this, tr("Unsupported algorithm"), op.unsupportedAlgorithm());
        return;
    }
    QMessageBox::critical(this, tr("Error decrypting:"), op.decryptErrorText());
}
