/*
 * Leads a new user through language choice, key import or key creation, and a closing page. The
 * wizard registers its pages by id, and the choice page branches to one of three task pages, which
 * all lead to the conclusion. Pages share state through the settings: a page that needs a restart
 * stores the id to resume at, and the next wizard's constructor reads and removes it. Both import
 * pages use the same static key import, and the conclusion's check boxes are read as wizard fields
 * on acceptance.
 */
#include "ui/wizard/wizard.h"

#include "core/restart.h"
#include "core/settings.h"
#include "gpg/gpgcontext.h"
#include "ui/keys/keygendialog.h"
#include "ui/keys/keylist.h"
#include "ui/keys/keymgmt.h"
#include "ui/settings/settingsdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMetaEnum>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel *wrappedLabel(const QString &text, QWidget *page)
{
    auto *label = new QLabel(text, page);
    label->setWordWrap(true);
    return label;
}

// Help links open in the main window while the wizard stays open.
void linkToHelp(QLabel *label, QWidget *wizard)
{
    // The wizard is handed in because a page's own wizard() is still null while its constructor
    // runs; it is set only by setPage(). With a parent of another type the links stay unconnected.
    if (auto *w = qobject_cast<Wizard *>(wizard))
        QObject::connect(label, &QLabel::linkActivated, w, &Wizard::openHelp);
}

// Why a key pair's secret part was left out, for the notice after reading a GnuPG 2 home.
QString skipReason(gpgme_error_t err)
{
    // Only the code is compared, without the error source that the full value also carries.
    // Reasons other than a cancelled question or a wrong password use the library's own text.
    switch (gpgme_err_code(err)) {
    case GPG_ERR_CANCELED:
        return QCoreApplication::translate("Wizard", "password question cancelled");
    case GPG_ERR_BAD_PASSPHRASE:
        return QCoreApplication::translate("Wizard", "wrong password");
    default:
        return GpgME::GpgContext::gpgErrString(err);
    }
}

// Asks the main window (the wizard's parent) to rebuild itself; false when the user keeps an
// unsaved document. SAVEWINDOW: the window stores its layout first.
bool requestRestart(QWizard *wizard, bool saveWindow)
{
    // The method is looked up by its signature at run time, so this code needs no knowledge of the
    // main window's class. The answer starts as false, so a call that fails counts as no restart.
    QWidget *window = wizard->parentWidget();
    bool restarting = false;
    if (window && window->metaObject()->indexOfMethod("restart(bool)") >= 0) {
        QMetaObject::invokeMethod(window, "restart", Q_RETURN_ARG(bool, restarting), Q_ARG(bool, saveWindow));
        return restarting;
    }
    // Without a window that can rebuild itself, the event loop is ended with the restart code
    // instead. No one is asked about unsaved documents on this path, so it reports true.
    QCoreApplication::exit(Startup::RestartCode);
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------

Wizard::Wizard(GpgME::GpgContext *ctx, KeyMgmt *keyMgmt, QWidget *parent)
    : QWizard(parent)
    , mCtx(ctx)
    , mKeyMgmt(keyMgmt)
{
    // The page ids double as link targets on the choice page and as the stored resume point, so a
    // page has to be registered under the id that those use.
    setPage(Page_Intro, new IntroPage(this));
    setPage(Page_Choose, new ChoosePage(this));
    setPage(Page_ImportFromZorvane, new ImportFromZorvanePage(mCtx, mKeyMgmt, this));
    setPage(Page_ImportFromGnupg, new ImportFromGnupgPage(mCtx, mKeyMgmt, this));
    setPage(Page_GenKey, new KeyGenPage(mCtx, this));
    setPage(Page_Conclusion, new ConclusionPage(this));

    setWizardStyle(QWizard::ModernStyle);
    setWindowTitle(tr("First Start Wizard"));
    setPixmap(QWizard::WatermarkPixmap, QPixmap(QStringLiteral(":/keys2.jpg")));
    setPixmap(QWizard::LogoPixmap, QPixmap(QStringLiteral(":/logo_small.png")));
    setPixmap(QWizard::BannerPixmap, QPixmap(QStringLiteral(":/banner.png")));

    // One-shot: after a restart from one of the pages the wizard resumes there.
    Settings settings;
    // With nothing stored the value is -1, which makes QWizard start at the page with the lowest
    // id. A stored number that belongs to no registered page is turned into -1 as well.
    const int next = settings.value(SettingsKeys::WizardNextPage, -1).toInt();
    setStartId(pageIds().contains(next) ? next : -1);
    settings.remove(SettingsKeys::WizardNextPage);

    connect(this, &QWizard::accepted, this, &Wizard::wizardAccepted);
    // The parent is a plain QWidget here, so the slot is found by name. The check beforehand
    // avoids a failed connection and its runtime warning when the parent has no such slot.
    if (parent && parent->metaObject()->indexOfSlot("openHelp(QString)") >= 0)
        connect(this, SIGNAL(openHelp(QString)), parent, SLOT(openHelp(QString)));
}

void Wizard::wizardAccepted()
{
    // The field called showWizard is bound to the box that says not to show the wizard again,
    // hence the negation: a ticked box gives true and stores false.
    Settings().setValue(SettingsKeys::WizardShowWizard, !field(QStringLiteral("showWizard")).toBool());
    if (field(QStringLiteral("openHelp")).toBool())
        emit openHelp(QStringLiteral("docu.html#content"));
}

// Gathers the key material of a GnuPG folder in one buffer and imports it in a single call. False
// means that no keyring was found or that one could not be read, and the user has already been
// told; nothing is imported then. True only says that reading went through: secret keys may have
// been skipped, and with a null keyMgmt nothing is imported.
bool Wizard::importPubAndSecKeysFromDir(const QString &dir, KeyMgmt *keyMgmt)
{
    const QDir folder(dir);
    const QString secRing = dir + QStringLiteral("/secring.gpg");
    const QString pubRing = dir + QStringLiteral("/pubring.gpg");
    // GnuPG 2.1 and later keep a keybox and one file per secret key instead.
    const bool keybox = QFileInfo::exists(folder.filePath(QStringLiteral("pubring.kbx")))
        || (QFileInfo::exists(pubRing) && QFileInfo(folder.filePath(QStringLiteral("private-keys-v1.d"))).isDir());

    // Any one of the three is enough. A folder with pubring.gpg and a private-keys-v1.d directory
    // counts as both an old ring and a keybox home, so both reading steps below run for it.
    if (!QFileInfo::exists(secRing) && !QFileInfo::exists(pubRing) && !keybox) {
        // The folder's name is shown as it is, never as markup.
        QMessageBox box(QMessageBox::Critical, tr("Import Error"), tr("Couldn't locate any keyring file in %1").arg(dir),
                        QMessageBox::Ok);
        box.setTextFormat(Qt::PlainText);
        box.exec();
        return false;
    }

    QByteArray inBuffer;
    if (QFileInfo::exists(secRing)) {
        QFile file(secRing);
        inBuffer = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        // isOpen() catches a file that could not be opened, error() one that failed during
        // reading. Without the second test a ring cut off halfway would go on to the import.
        if (!file.isOpen() || file.error() != QFileDevice::NoError) {
            KeyList::showUnreadableFile(nullptr, tr("Couldn't open private keyringfile: %1").arg(secRing),
                                        file.errorString());
            return false;
        }
    }
    if (QFileInfo::exists(pubRing)) {
        QFile file(pubRing);
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        if (!file.isOpen() || file.error() != QFileDevice::NoError) {
            KeyList::showUnreadableFile(nullptr, tr("Couldn't open public keyringfile: %1").arg(pubRing),
                                        file.errorString());
            return false;
        }
        // Key rings are plain sequences of OpenPGP packets, so the public ring can simply follow
        // the secret one in the same buffer.
        inBuffer.append(bytes);
    }

    if (keybox && keyMgmt) {
        const GpgHomeKeys home = keyMgmt->gpgContext()->readKeysOfHome(dir);
        // An unreadable file ends the import, whereas skipped secret keys further down only lead
        // to a notice and the remaining keys are still taken.
        if (!home.unreadable.isEmpty()) {
            const QString text = home.unreadableSecret ? tr("Couldn't open private keyringfile: %1")
                                                       : tr("Couldn't open public keyringfile: %1");
            KeyList::showUnreadableFile(nullptr, text.arg(home.unreadable), home.unreadableReason);
            return false;
        }
        if (!home.skipped.isEmpty()) {
            // The notice is rich text because of its line breaks, so ids and reasons are escaped.
            // A user id usually has its address in angle brackets, which would otherwise be taken
            // for a tag and vanish.
            QString list;
            for (const GpgHomeKeys::Skipped &key : home.skipped)
                list += QStringLiteral("<br>") + key.userId.toHtmlEscaped() + QStringLiteral(": ")
                        + skipReason(key.reason).toHtmlEscaped();
            QMessageBox::warning(nullptr, tr("Secret keys skipped"),
                                 tr("The secret keys of these key pairs are not imported; their public keys "
                                    "and the other keys are:") + list);
        }
        inBuffer.append(home.keys);
    }

    if (keyMgmt)
        keyMgmt->importKeys(inBuffer);
    return true;
}

// ---------------------------------------------------------------------------------------------

IntroPage::IntroPage(QWidget *parent)
    : QWizardPage(parent)
{
    setTitle(tr("Getting started..."));
    setSubTitle(tr("... with zorvane"));

    auto *topLabel = wrappedLabel(
        tr("To use zorvane for decrypting and signing messages, you need a private key. The next page will "
           "help you with key generation or import.<br><br>For more information have a look at the <a "
           "href='docu_concepts.html'>concepts</a> (by clicking the link, the page will open in the main "
           "window). <br>"),
        this);
    linkToHelp(topLabel, parent);

    auto *langLabel = wrappedLabel(tr("Choose a Language"), this);

    // Maps language codes to display names. The box holds only the names, so langChange() has to
    // search the map backwards to get the code.
    languages = SettingsDialog::listLanguages();
    langSelectBox = new QComboBox(this);
    langSelectBox->setObjectName(QStringLiteral("langSelectBox"));
    for (const QString &code : SettingsDialog::languageOrder(languages))
        langSelectBox->addItem(languages.value(code));

    // Without a stored language the box stays on its first entry, which Qt selects when the empty
    // box is filled. The stored value is a code and must be turned into its name before the
    // search.
    const QString lang = Settings().value(SettingsKeys::IntLang).toString();
    if (!lang.isEmpty())
        langSelectBox->setCurrentIndex(langSelectBox->findText(languages.value(lang), Qt::MatchExactly | Qt::MatchCaseSensitive));
    // Only now, so that filling the box asks for no restart.
    connect(langSelectBox, &QComboBox::currentTextChanged, this, &IntroPage::langChange);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(topLabel);
    layout->addWidget(langLabel);
    layout->addWidget(langSelectBox);
    layout->addStretch();
}

void IntroPage::langChange(const QString &text)
{
    // Both values are written before the restart is requested, since the rebuilt window and its
    // wizard read them on start. The current page's id brings the user back to this page in the
    // new language.
    Settings settings;
    settings.setValue(SettingsKeys::IntLang, languages.key(text));
    settings.setValue(SettingsKeys::WizardNextPage, wizard()->currentId());
    // Kept for an unsaved document: the language applies at the next start, without a resumed wizard.
    if (!requestRestart(wizard(), true))
        settings.remove(SettingsKeys::WizardNextPage);
}

// ---------------------------------------------------------------------------------------------

ChoosePage::ChoosePage(QWidget *parent)
    : QWizardPage(parent)
{
    setTitle(tr("Choose your action..."));
    setSubTitle(tr("...by clicking on the apropriate link."));

    // The link targets are the names of Wizard::WizardPages enumerators, which jumpPage() turns
    // back into ids. Renaming an enumerator without changing its link here leaves that link
    // without effect.
    auto *keygenLabel = wrappedLabel(
        tr("If you have never used zorvane before and also don't own a gpg key yet you may possibly want to ")
            + QStringLiteral("<a href=Wizard::Page_GenKey>") + tr("create a new keypair") + QStringLiteral("</a><hr>"),
        this);
    auto *importGpgLabel = wrappedLabel(
        tr("If you are already using GnuPG you may want to ") + QStringLiteral("<a href=Wizard::Page_ImportFromGnupg>")
            + tr("import keys from GnuPG") + QStringLiteral("</a><hr>"),
        this);
    auto *importZorvaneLabel = wrappedLabel(
        tr("If you upgrade from an older version of zorvane you may want to ")
            + QStringLiteral("<a href=Wizard::Page_ImportFromZorvane>") + tr("import settings and/or keys from zorvane")
            + QStringLiteral("</a>"),
        this);

    auto *layout = new QVBoxLayout(this);
    for (QLabel *label : {keygenLabel, importGpgLabel, importZorvaneLabel}) {
        connect(label, &QLabel::linkActivated, this, &ChoosePage::jumpPage);
        layout->addWidget(label);
    }
    layout->addStretch();
}

// QWizard asks this for the page to open, so the answer is whatever link was clicked last.
int ChoosePage::nextId() const
{
    return nextPage;
}

// Turns a clicked link into a page change. For "Wizard::Page_GenKey" the first 8 characters are
// dropped, and "Page_GenKey" is looked up in the enum's meta data.
void ChoosePage::jumpPage(const QString &page)
{
    QString key = page;
    if (key.startsWith(QLatin1String("Wizard::")))
        key.remove(0, 8);
    // keyToValue() returns -1 for an unknown name, so the separate flag decides; an unknown link
    // leaves the wizard where it is.
    bool found = false;
    const int id = QMetaEnum::fromType<Wizard::WizardPages>().keyToValue(key.toLatin1().constData(), &found);
    if (!found)
        return;
    // Has to be set before next(), which calls nextId() to find its target.
    nextPage = id;
    wizard()->next();
}

// ---------------------------------------------------------------------------------------------

ImportFromGnupgPage::ImportFromGnupgPage(GpgME::GpgContext *ctx, KeyMgmt *keyMgmt, QWidget *parent)
    : QWizardPage(parent)
    , mCtx(ctx)
    , mKeyMgmt(keyMgmt)
{
    setTitle(tr("Import keys..."));
    setSubTitle(tr("...from existing GnuPG installation"));

    auto *topLabel = wrappedLabel(
        tr("You can import keys from a locally installed GnuPG.<br><br> The location is read from registry in "
           "Windows or assumed to be the .gnupg folder in the your home directory in Linux.<br>"),
        this);

    auto *importButton = new QPushButton(tr("Import keys from GnuPG"), this);
    importButton->setObjectName(QStringLiteral("importFromGnupgButton"));
    connect(importButton, &QPushButton::clicked, this, &ImportFromGnupgPage::importKeysFromGnupg);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(importButton);
    buttonRow->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(topLabel);
    layout->addLayout(buttonRow);
    layout->addStretch();
}

// Overridden because QWizard would otherwise go on to the page with the next higher id, which need
// not be the conclusion.
int ImportFromGnupgPage::nextId() const
{
    return Wizard::Page_Conclusion;
}

// Returns an empty string when the folder does not exist, which the caller takes as the sign to
// report an error and stay on the page.
QString ImportFromGnupgPage::getGnuPGHome()
{
    const QString home = QDir::homePath() + QStringLiteral("/.gnupg");
    return QFileInfo::exists(home) ? home : QString();
}

void ImportFromGnupgPage::importKeysFromGnupg()
{
    const QString home = getGnuPGHome();
    if (home.isEmpty()) {
        QMessageBox::critical(nullptr, tr("Import Error"), tr("Couldn't locate GnuPG home directory"));
        return;
    }
    Wizard::importPubAndSecKeysFromDir(home, mKeyMgmt);
    wizard()->next();
}

// ---------------------------------------------------------------------------------------------

ImportFromZorvanePage::ImportFromZorvanePage(GpgME::GpgContext *ctx, KeyMgmt *keyMgmt, QWidget *parent)
    : QWizardPage(parent)
    , mCtx(ctx)
    , mKeyMgmt(keyMgmt)
{
    setTitle(tr("Import from..."));
    setSubTitle(tr("...existing zorvane"));

    auto *topLabel = wrappedLabel(
        tr("You can import keys and/or settings from existing zorvane. <br><br>Just check what you want to "
           "import, click the import button and choose the directory of your other zorvane in the appearing "
           "file dialog."),
        this);

    keysCheckBox = new QCheckBox(this);
    keysCheckBox->setObjectName(QStringLiteral("keysCheckBox"));
    keysCheckBox->setChecked(true);
    auto *keysLabel = new QLabel(tr("Keys"), this);
    keysLabel->setBuddy(keysCheckBox);

    configCheckBox = new QCheckBox(this);
    configCheckBox->setObjectName(QStringLiteral("configCheckBox"));
    configCheckBox->setChecked(true);
    auto *configLabel = new QLabel(tr("Configuration"), this);
    configLabel->setBuddy(configCheckBox);

    auto *importButton = new QPushButton(tr("Import from zorvane"), this);
    importButton->setObjectName(QStringLiteral("importFromZorvaneButton"));
    connect(importButton, &QPushButton::clicked, this, &ImportFromZorvanePage::importFromOlderZorvane);

    auto *layout = new QGridLayout(this);
    layout->addWidget(topLabel, 0, 0, 1, 2);
    layout->addWidget(keysCheckBox, 1, 0, Qt::AlignRight);
    layout->addWidget(keysLabel, 1, 1);
    layout->addWidget(configCheckBox, 2, 0, Qt::AlignRight);
    layout->addWidget(configLabel, 2, 1);
    layout->addWidget(importButton, 3, 1, Qt::AlignLeft);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(4, 1);
}

int ImportFromZorvanePage::nextId() const
{
    return Wizard::Page_Conclusion;
}

// Copies the settings of another installation over the own ones, key by key. Keys that the other
// file lacks keep their present value, and a missing file counts as nothing to copy, not as a
// failure.
bool ImportFromZorvanePage::importConfFromZorvane(const QString &dir)
{
    const QString file = dir + QStringLiteral("/conf/zorvane.ini");
    // Read only: a Settings object on a missing file would still write one on a change.
    if (!QFileInfo(file).isFile())
        return true;
    const Settings older(file);
    Settings own;
    const QStringList keys = older.allKeys();
    for (const QString &key : keys)
        own.setRawValue(key, older.rawValue(key));
    // Written out here because the caller goes on to request a restart, after which the settings
    // are read afresh.
    own.sync();
    return true;
}

// Imports keys first and configuration second. A cancelled folder dialog or a failed key import
// returns early, which leaves the wizard on this page and the settings untouched.
void ImportFromZorvanePage::importFromOlderZorvane()
{
    const QString dir = QFileDialog::getExistingDirectory(this, tr("Other zorvane directory"), QString(),
                                                          QFileDialog::ShowDirsOnly);
    if (dir.isEmpty())
        return;

    // The key rings are expected in the keydb folder below the chosen directory, the configuration
    // in its conf folder.
    if (keysCheckBox->isChecked() && !Wizard::importPubAndSecKeysFromDir(dir + QStringLiteral("/keydb"), mKeyMgmt))
        return;

    if (configCheckBox->isChecked()) {
        importConfFromZorvane(dir);
        // Stored after the copy, as the other installation's file could hold the same key and
        // would replace it. The id is that of the conclusion page, so the wizard resumes there
        // after the restart.
        Settings().setValue(SettingsKeys::WizardNextPage, nextId());
        QMessageBox::information(nullptr, tr("Configuration Imported"),
                                 tr("Imported Configuration from old zorvane.<br>Will now restart to activate the "
                                    "configuration."));
        // The copied window layout must not be overwritten by this window's.
        if (!requestRestart(wizard(), false))
            Settings().remove(SettingsKeys::WizardNextPage);
    }
    wizard()->next();
}

// ---------------------------------------------------------------------------------------------

KeyGenPage::KeyGenPage(GpgME::GpgContext *ctx, QWidget *parent)
    : QWizardPage(parent)
    , mCtx(ctx)
{
    setTitle(tr("Create a keypair..."));
    setSubTitle(tr("...for decrypting and signing messages"));

    auto *topLabel = wrappedLabel(
        tr("You should create a new keypair.The pair consists of a public and a private key.<br>Other users can "
           "use the public key to encrypt messages for you and verify messages signed by you.You can use the "
           "private key to decrypt and sign messages.<br>For more information have a look at the offline tutorial "
           "(which then is shown in the main window):"),
        this);
    auto *linkLabel = new QLabel(QStringLiteral("<a href=docu_keygen.html#content>") + tr("Offline tutorial")
                                     + QStringLiteral("</a>"),
                                 this);
    linkToHelp(linkLabel, parent);

    auto *createKeyButton = new QPushButton(tr("Create New Key"), this);
    createKeyButton->setObjectName(QStringLiteral("createKeyButton"));
    connect(createKeyButton, &QPushButton::clicked, this, &KeyGenPage::generateKeyDialog);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(createKeyButton);
    buttonRow->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(topLabel);
    layout->addWidget(linkLabel);
    layout->addLayout(buttonRow);
    layout->addStretch();
}

int KeyGenPage::nextId() const
{
    return Wizard::Page_Conclusion;
}

void KeyGenPage::generateKeyDialog()
{
    // exec() blocks until the key dialog is closed, so the wizard moves on only afterwards.
    KeyGenDialog dialog(mCtx, this);
    dialog.exec();
    wizard()->next();
}

// ---------------------------------------------------------------------------------------------

ConclusionPage::ConclusionPage(QWidget *parent)
    : QWizardPage(parent)
{
    setTitle(tr("Ready."));
    setSubTitle(tr("Have fun with zorvane!"));

    auto *bottomLabel = wrappedLabel(tr("You are ready to use zorvane now.<br><br>The offline help will get you "
                                        "started with zorvane. It will open in the main window.<br>"),
                                     this);

    openHelpCheckBox = new QCheckBox(tr("Open offline help."), this);
    openHelpCheckBox->setObjectName(QStringLiteral("openHelpCheckBox"));
    openHelpCheckBox->setChecked(true);
    dontShowWizardCheckBox = new QCheckBox(tr("Dont show the wizard again."), this);
    dontShowWizardCheckBox->setObjectName(QStringLiteral("dontShowWizardCheckBox"));
    dontShowWizardCheckBox->setChecked(true);

    // The names are the contract with wizardAccepted(), which reads both boxes by them. The first
    // is ticked when the wizard should stay away, the reverse of what its name says.
    registerField(QStringLiteral("showWizard"), dontShowWizardCheckBox);
    registerField(QStringLiteral("openHelp"), openHelpCheckBox);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(bottomLabel);
    layout->addWidget(openHelpCheckBox);
    layout->addWidget(dontShowWizardCheckBox);
    layout->addStretch();
}

// -1 tells QWizard that no page follows, so it offers Finish here, and that leads to
// wizardAccepted().
int ConclusionPage::nextId() const
{
    return -1;
}
