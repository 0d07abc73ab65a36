/*
 * Builds a modal dialog of five pages and moves values between their widgets and the Settings
 * store. Each page constructor creates its widgets first and calls setSettings() last, because
 * loading touches those widgets. Nothing is stored while the user edits: OK runs
 * SettingsDialog::accept(), which has the pages write their values, and Cancel leaves the store as
 * it was. The pages meet only in the store, under separate SettingsKeys, so a page's load and save
 * must agree on the meaning of a value. The helpers at the top build the boxes and radio rows that
 * the pages are made of.
 */
#include "ui/settings/settingsdialog.h"

#include "core/appdir.h"
#include "core/settings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The box comes back without a parent; the layout it is added to later hands it to its group box,
// which then owns it. The object name makes it reachable through findChild().
QCheckBox *checkBox(const QString &text, const char *objectName)
{
    auto *box = new QCheckBox(text);
    box->setObjectName(QString::fromLatin1(objectName));
    return box;
}

QGroupBox *groupWith(const QString &title, const QList<QWidget *> &widgets)
{
    auto *group = new QGroupBox(title);
    // Passing the group to the layout's constructor installs the layout there, so addWidget()
    // makes the group the parent of the widgets. They stand from top to bottom in list order,
    // which puts MimeTab's warning above its check box.
    auto *layout = new QVBoxLayout(group);
    for (QWidget *w : widgets)
        layout->addWidget(w);
    return group;
}

// Radio buttons side by side in one group box, numbered 1, 2, 3 from the left.
QGroupBox *radioRow(const QString &title, QButtonGroup *buttons, const QStringList &texts, const char *objectName)
{
    auto *group = new QGroupBox(title);
    auto *layout = new QHBoxLayout(group);
    int id = 1;
    for (const QString &text : texts) {
        auto *radio = new QRadioButton(text);
        // The number in the object name equals the button's id: "iconSizeButton" gives
        // iconSizeButton1 to iconSizeButton3.
        radio->setObjectName(QString::fromLatin1(objectName) + QString::number(id));
        // AppearanceTab switches on these ids, so reordering the texts would change which stored
        // value a button stands for. The button group makes the choice exclusive but does not own
        // the radios; the group box does.
        buttons->addButton(radio, id++);
        layout->addWidget(radio);
    }
    return group;
}

} // namespace

// ---- General ----

GeneralTab::GeneralTab(QWidget *parent)
    : QWidget(parent)
{
    m_rememberPasswordCheckBox =
        checkBox(tr("Remember password until closing zorvane"), "rememberPasswordCheckBox");
    m_saveCheckedKeysCheckBox =
        checkBox(tr("Save checked private keys on exit and restore them on next start."), "saveCheckedKeysCheckBox");
    m_importConfirmationCheckBox = checkBox(tr("Import files dropped on the keylist without confirmation."),
                                            "importConfirmationCheckBox");
    m_armorCheckBox = checkBox(tr("Encrypt files as ASCII armor (text output)."), "armorCheckBox");

    m_langSelectBox = new QComboBox;
    m_langSelectBox->setObjectName(QStringLiteral("langSelectBox"));
    // Kept as a member because setSettings() needs the map again to turn the stored code into the
    // text to select.
    m_lang = SettingsDialog::listLanguages();
    const QStringList codes = SettingsDialog::languageOrder(m_lang);
    // An entry shows the name and carries the code as item data, which applySettings() reads back:
    // "Deutsch (de)" is shown, "de" is stored.
    for (const QString &code : codes)
        m_langSelectBox->addItem(m_lang.value(code), code);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(groupWith(tr("Remember Password"), {m_rememberPasswordCheckBox}));
    layout->addWidget(groupWith(tr("Save Checked Keys"), {m_saveCheckedKeysCheckBox}));
    layout->addWidget(groupWith(tr("Confirm drag'n'drop key import"), {m_importConfirmationCheckBox}));
    layout->addWidget(groupWith(tr("File Encryption"), {m_armorCheckBox}));
    layout->addWidget(groupWith(tr("Language"), {m_langSelectBox}));
    layout->addStretch();

    setSettings();
}

void GeneralTab::setSettings()
{
    Settings settings;
    if (settings.value(SettingsKeys::GeneralRememberPassword).toBool())
        m_rememberPasswordCheckBox->setChecked(true);
    if (settings.value(SettingsKeys::KeysKeySave).toBool())
        m_saveCheckedKeysCheckBox->setChecked(true);
    // The integer 2 reads as true: confirmation is on until the user turns it off.
    if (!settings.value(SettingsKeys::GeneralConfirmImportKeys, 2).toBool())
        m_importConfirmationCheckBox->setChecked(true);
    // The fallback of true ticks this box as long as no choice has been stored.
    if (settings.value(SettingsKeys::FileEncryptionArmor, true).toBool())
        m_armorCheckBox->setChecked(true);

    // A stored code with no translation file has no name in the map. The combo then stays on its
    // first entry, the system default, and OK stores the empty code in place of the old one.
    const QString name = m_lang.value(settings.value(SettingsKeys::IntLang).toString());
    if (!name.isEmpty()) {
        const int index = m_langSelectBox->findText(name, Qt::MatchExactly);
        if (index >= 0)
            m_langSelectBox->setCurrentIndex(index);
    }
}

void GeneralTab::applySettings()
{
    Settings settings;
    settings.setValue(SettingsKeys::KeysKeySave, m_saveCheckedKeysCheckBox->isChecked());
    settings.setValue(SettingsKeys::GeneralRememberPassword, m_rememberPasswordCheckBox->isChecked());

    // The code of the first entry, in the combo's order, whose name is the current text.
    QString code;
    const QString current = m_langSelectBox->currentText();
    for (int i = 0; i < m_langSelectBox->count(); ++i) {
        if (m_langSelectBox->itemText(i) == current) {
            code = m_langSelectBox->itemData(i).toString();
            break;
        }
    }
    settings.setValue(SettingsKeys::IntLang, code);

    // The box means "without confirmation" while the key means "confirm", hence the negation here
    // and in setSettings(): ticked stores false, and false ticks the box at the next load.
    settings.setValue(SettingsKeys::GeneralConfirmImportKeys, !m_importConfirmationCheckBox->isChecked());
    settings.setValue(SettingsKeys::FileEncryptionArmor, m_armorCheckBox->isChecked());
}

// ---- Appearance ----

AppearanceTab::AppearanceTab(QWidget *parent)
    : QWidget(parent)
{
    // Button groups are not widgets, so no layout takes them over; the page is given as parent to
    // delete them. They must exist before radioRow() adds buttons to them.
    m_iconSizeGroup = new QButtonGroup(this);
    m_iconStyleGroup = new QButtonGroup(this);
    m_windowSizeCheckBox = checkBox(tr("Save window size and position on exit."), "windowSizeCheckBox");

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(
        radioRow(tr("Iconsize"), m_iconSizeGroup, {tr("small"), tr("medium"), tr("large")}, "iconSizeButton"));
    layout->addWidget(radioRow(tr("Iconstyle"), m_iconStyleGroup,
                               {tr("just text"), tr("just icons"), tr("text and icons")}, "iconStyleButton"));
    layout->addWidget(groupWith(tr("Windowstate"), {m_windowSizeCheckBox}));
    layout->addStretch();

    setSettings();
}

void AppearanceTab::setSettings()
{
    Settings settings;
    // Only the height decides: 24x24, also the fallback, selects button 2, "medium". The three
    // heights must stay in step with the sizes applySettings() writes, or a saved choice would
    // show no button at the next opening.
    switch (settings.value(SettingsKeys::ToolbarIconSize, QSize(24, 24)).toSize().height()) {
    case 12:
        m_iconSizeGroup->button(1)->setChecked(true);
        break;
    case 24:
        m_iconSizeGroup->button(2)->setChecked(true);
        break;
    case 32:
        m_iconSizeGroup->button(3)->setChecked(true);
        break;
    default:
        break; // an edited file: no button, and OK keeps the stored size
    }

    // The fallback 3 is the value of Qt::ToolButtonTextUnderIcon, so without a stored style the
    // third button, "text and icons", is selected.
    switch (settings.value(SettingsKeys::ToolbarIconStyle, 3).toUInt()) {
    case Qt::ToolButtonTextOnly:
        m_iconStyleGroup->button(1)->setChecked(true);
        break;
    case Qt::ToolButtonIconOnly:
        m_iconStyleGroup->button(2)->setChecked(true);
        break;
    case Qt::ToolButtonTextUnderIcon:
        m_iconStyleGroup->button(3)->setChecked(true);
        break;
    // A style without a button here, such as Qt::ToolButtonTextBesideIcon, leaves the row
    // unselected.
    default:
        break;
    }

    if (settings.value(SettingsKeys::WindowSave).toBool())
        m_windowSizeCheckBox->setChecked(true);
}

void AppearanceTab::applySettings()
{
    Settings settings;
    // With no radio selected checkedId() is -1, which ends in the default branch and writes
    // nothing; the style switch below works the same way.
    switch (m_iconSizeGroup->checkedId()) {
    case 1:
        settings.setValue(SettingsKeys::ToolbarIconSize, QSize(12, 12));
        break;
    case 2:
        settings.setValue(SettingsKeys::ToolbarIconSize, QSize(24, 24));
        break;
    case 3:
        settings.setValue(SettingsKeys::ToolbarIconSize, QSize(32, 32));
        break;
    default:
        break;
    }

    switch (m_iconStyleGroup->checkedId()) {
    case 1:
        // The cast stores the style as a plain number, the form setSettings() reads back with
        // toUInt().
        settings.setValue(SettingsKeys::ToolbarIconStyle, int(Qt::ToolButtonTextOnly));
        break;
    case 2:
        settings.setValue(SettingsKeys::ToolbarIconStyle, int(Qt::ToolButtonIconOnly));
        break;
    case 3:
        settings.setValue(SettingsKeys::ToolbarIconStyle, int(Qt::ToolButtonTextUnderIcon));
        break;
    default:
        break;
    }

    settings.setValue(SettingsKeys::WindowSave, m_windowSizeCheckBox->isChecked());
}

// ---- PGP/Mime ----

MimeTab::MimeTab(QWidget *parent)
    : QWidget(parent)
{
    m_mimeParseCheckBox =
        checkBox(tr("Try to split attachments from PGP-MIME ecrypted messages."), "mimeParseCheckBox");
    m_mimeOpenAttachmentCheckBox =
        checkBox(tr("Enable opening with external applications."), "mimeOpenAttachmentCheckBox");
    m_mimeQPCheckBox = checkBox(tr("Try to recognize quoted printable."), "mimeQPCheckBox");

    auto *warning = new QLabel(
        tr("Open attachments with default application for the filetype.<br> There are at least two possible "
           "problems with this behaviour:<ol><li>File needs to be saved unencrypted to attachments folder.<br> "
           "Its your job to clean this folder.</li><li>The external application may have its own temp "
           "files.</li></ol>"));
    // The text holds line breaks and a numbered list as markup, so the format is set instead of
    // left to detection. Word wrap keeps the long sentences from dictating the dialog's width.
    warning->setTextFormat(Qt::RichText);
    warning->setWordWrap(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(groupWith(tr("Parse PGP/MIME (Experimental)"), {m_mimeParseCheckBox}));
    layout->addWidget(
        groupWith(tr("Open with external application (Experimental)"), {warning, m_mimeOpenAttachmentCheckBox}));
    layout->addWidget(groupWith(tr("Decode quoted printable"), {m_mimeQPCheckBox}));
    layout->addStretch();

    setSettings();
}

void MimeTab::setSettings()
{
    Settings settings;
    if (settings.value(SettingsKeys::MimeParseMimeTab).toBool())
        m_mimeParseCheckBox->setChecked(true);
    // Of the three options on this page only this one is read with a fallback of true.
    if (settings.value(SettingsKeys::MimeParseQP, true).toBool())
        m_mimeQPCheckBox->setChecked(true);
    if (settings.value(SettingsKeys::MimeOpenAttachment).toBool())
        m_mimeOpenAttachmentCheckBox->setChecked(true);
}

void MimeTab::applySettings()
{
    Settings settings;
    settings.setValue(SettingsKeys::MimeParseMimeTab, m_mimeParseCheckBox->isChecked());
    settings.setValue(SettingsKeys::MimeParseQP, m_mimeQPCheckBox->isChecked());
    settings.setValue(SettingsKeys::MimeOpenAttachment, m_mimeOpenAttachmentCheckBox->isChecked());
}

// ---- Keyserver ----

KeyserverTab::KeyserverTab(QWidget *parent)
    : QWidget(parent)
{
    auto *label = new QLabel(tr("Default Keyserver for import:"));
    m_comboBox = new QComboBox;
    m_comboBox->setObjectName(QStringLiteral("keyServerComboBox"));
    m_comboBox->setEditable(true);
    m_comboBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // A typed server becomes the default, but joins the list only after an import from it.
    m_comboBox->setInsertPolicy(QComboBox::NoInsert);
    m_comboBox->addItems(Settings().value(SettingsKeys::KeyServerList).toStringList());

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_comboBox);
    layout->addStretch();

    setSettings();
}

void KeyserverTab::setSettings()
{
    const QString server = Settings().value(SettingsKeys::DefaultKeyServer).toString();
    // Case counts here: a default that differs from a list entry only in case is not matched and
    // goes into the edit field as it was stored.
    const int index = m_comboBox->findText(server, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0) {
        m_comboBox->setCurrentIndex(index);
    } else {
        // The order matters: index -1 empties the edit field, so the text has to be set
        // afterwards. Without the reset, the first list entry, current since addItems(), would
        // remain the current index.
        m_comboBox->setCurrentIndex(-1);
        m_comboBox->setEditText(server);
    }
}

void KeyserverTab::applySettings()
{
    // For an editable combo currentText() is the content of the edit field, so a typed server is
    // saved just like a picked one, and an emptied field saves an empty string.
    Settings().setValue(SettingsKeys::DefaultKeyServer, m_comboBox->currentText());
}

// ---- Advanced ----

AdvancedTab::AdvancedTab(QWidget *parent)
    : QWidget(parent)
{
    m_steganoCheckBox = checkBox(tr("Show Steganographic Options."), "steganoCheckBox");
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(groupWith(tr("Show Steganography Options [Advanced]"), {m_steganoCheckBox}));
    layout->addStretch();

    setSettings();
}

void AdvancedTab::setSettings()
{
    if (Settings().value(SettingsKeys::AdvancedSteganography).toBool())
        m_steganoCheckBox->setChecked(true);
}

void AdvancedTab::applySettings()
{
    Settings().setValue(SettingsKeys::AdvancedSteganography, m_steganoCheckBox->isChecked());
}

// ---- the dialog ----

SettingsDialog::SettingsDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("settingsDialog"));
    m_tabWidget = new QTabWidget;
    m_generalTab = new GeneralTab;
    m_appearanceTab = new AppearanceTab;
    m_mimeTab = new MimeTab;
    m_keyserverTab = new KeyserverTab;
    m_advancedTab = new AdvancedTab;

    // The pages were built without a parent; addTab() hands them to the tab widget, which the
    // dialog's layout takes over below, so they are deleted with the dialog.
    m_tabWidget->addTab(m_generalTab, tr("General"));
    m_tabWidget->addTab(m_appearanceTab, tr("Appearance"));
    m_tabWidget->addTab(m_mimeTab, tr("PGP/Mime"));
    m_tabWidget->addTab(m_keyserverTab, tr("Keyserver"));
    m_tabWidget->addTab(m_advancedTab, tr("Advanced"));

    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &SettingsDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabWidget);
    layout->addWidget(m_buttonBox);

    setWindowTitle(tr("Settings"));
    // Has to stay last: exec() blocks in its own event loop until the dialog is accepted or
    // rejected, so the widgets, connections and title must be in place before it.
    exec();
}

QHash<QString, QString> SettingsDialog::listLanguages()
{
    QHash<QString, QString> languages;
    // Added unconditionally, so the list has an entry even when the directory is missing or holds
    // no matching file.
    languages.insert(QString(), tr("System Default"));

    const QStringList files = QDir(AppDir::file(QStringLiteral("ts"))).entryList(
        {QStringLiteral("zorvane_*.qm")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (QString code : files) {
        // Cuts at the last dot, then drops everything through the first underscore, so a region
        // survives: "zorvane_pt_BR.qm" becomes "zorvane_pt_BR" and then "pt_BR".
        code.truncate(code.lastIndexOf(QLatin1Char('.')));
        code.remove(0, code.indexOf(QLatin1Char('_')) + 1);
        // The code in brackets keeps entries distinct even if two locales share a native name;
        // GeneralTab relies on that when it searches the combo by text.
        const QString name = QLocale(code).nativeLanguageName() + QStringLiteral(" (") + code + QLatin1Char(')');
        languages.insert(code, name);
    }
    return languages;
}

QStringList SettingsDialog::languageOrder(const QHash<QString, QString> &languages)
{
    // A QHash returns its keys in no fixed order, so the order on screen rests entirely on this
    // sort.
    QStringList codes = languages.keys();
    std::sort(codes.begin(), codes.end(), [&languages](const QString &a, const QString &b) {
        // When exactly one code is empty, that one goes first; otherwise "System Default" would
        // land among the languages by its translated name.
        if (a.isEmpty() != b.isEmpty())
            return a.isEmpty();
        const int byName = QString::localeAwareCompare(languages.value(a), languages.value(b));
        // Equal names fall back to comparing the codes, so the result does not depend on the hash
        // order.
        return byName != 0 ? byName < 0 : a < b;
    });
    return codes;
}

void SettingsDialog::accept()
{
    // Saving comes before the base call, which closes the dialog and ends exec(), so the code
    // after the constructor finds the new values stored. The pages write different keys, so their
    // order among themselves does not matter.
    m_generalTab->applySettings();
    m_mimeTab->applySettings();
    m_appearanceTab->applySettings();
    m_keyserverTab->applySettings();
    m_advancedTab->applySettings();
    QDialog::accept();
}
