#pragma once

#include <QDialog>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QTabWidget;

// Each tab loads its keys when it is built (setSettings) and writes them when the dialog is
// accepted (applySettings). Boxes are only ever ticked by loading: a new tab starts clear.

class GeneralTab : public QWidget
{
    Q_OBJECT
public:
    explicit GeneralTab(QWidget *parent = nullptr);
    void setSettings();
    void applySettings();

private:
    QCheckBox *m_rememberPasswordCheckBox;
    QCheckBox *m_saveCheckedKeysCheckBox;
    QCheckBox *m_importConfirmationCheckBox;
    QCheckBox *m_armorCheckBox;
    QComboBox *m_langSelectBox;
    QHash<QString, QString> m_lang;
};

class AppearanceTab : public QWidget
{
    Q_OBJECT
public:
    explicit AppearanceTab(QWidget *parent = nullptr);
    void setSettings();
    void applySettings();

private:
    QButtonGroup *m_iconSizeGroup;
    QButtonGroup *m_iconStyleGroup;
    QCheckBox *m_windowSizeCheckBox;
};

class MimeTab : public QWidget
{
    Q_OBJECT
public:
    explicit MimeTab(QWidget *parent = nullptr);
    void setSettings();
    void applySettings();

private:
    QCheckBox *m_mimeParseCheckBox;
    QCheckBox *m_mimeQPCheckBox;
    QCheckBox *m_mimeOpenAttachmentCheckBox;
};

class KeyserverTab : public QWidget
{
    Q_OBJECT
public:
    explicit KeyserverTab(QWidget *parent = nullptr);
    void setSettings();
    void applySettings();

private:
    QComboBox *m_comboBox;
};

class AdvancedTab : public QWidget
{
    Q_OBJECT
public:
    explicit AdvancedTab(QWidget *parent = nullptr);
    void setSettings();
    void applySettings();

private:
    QCheckBox *m_steganoCheckBox;
};

// The preferences in five tabs. Runs modally inside its constructor; the constructor returns
// once the user has closed it.
class SettingsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SettingsDialog(QWidget *parent = nullptr);

    // Language code -> shown name: "" -> "System Default", and one entry per
    // ts/zorvane_CODE.qm of the application directory, shown as "Deutsch (de)".
    static QHash<QString, QString> listLanguages();
    // The codes of LANGUAGES in the order a list shows them: "" first, then by shown name.
    static QStringList languageOrder(const QHash<QString, QString> &languages);

public slots:
    void accept() override;

private:
    QTabWidget *m_tabWidget;
    GeneralTab *m_generalTab;
    AppearanceTab *m_appearanceTab;
    MimeTab *m_mimeTab;
    KeyserverTab *m_keyserverTab;
    AdvancedTab *m_advancedTab;
    QDialogButtonBox *m_buttonBox;
};
