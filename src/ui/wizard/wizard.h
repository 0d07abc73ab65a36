#pragma once

#include <QHash>
#include <QString>
#include <QWizard>
#include <QWizardPage>

class QCheckBox;
class QComboBox;
class KeyMgmt;

namespace GpgME {
class GpgContext;
}

// The first start assistant: the language, then key generation or an import of existing
// keys, then the offline help. A child window of the main window, which it does not block.
class Wizard : public QWizard
{
    Q_OBJECT
public:
    // The page ids; their names are also the link targets of the choose page.
    enum WizardPages {
        Page_Intro = 0,
        Page_Choose = 1,
        Page_ImportFromZorvane = 2,
        Page_ImportFromGnupg = 3,
        Page_GenKey = 4,
        Page_Conclusion = 5,
    };
    Q_ENUM(WizardPages)

    Wizard(GpgME::GpgContext *ctx, KeyMgmt *keyMgmt, QWidget *parent = nullptr);

    // Imports the keyrings of DIR through the key management window: the classic secring.gpg
    // and pubring.gpg as they are, and the keys of a GnuPG 2 home (pubring.kbx,
    // private-keys-v1.d) read from a private copy. DIR is only read. False when it holds no
    // keyring or one of them cannot be read (the message box has been shown).
    static bool importPubAndSecKeysFromDir(const QString &dir, KeyMgmt *keyMgmt);

signals:
    void openHelp(const QString &page);

public slots:
    void wizardAccepted();

private:
    GpgME::GpgContext *mCtx;
    KeyMgmt *mKeyMgmt;
};

class IntroPage : public QWizardPage
{
    Q_OBJECT
public:
    explicit IntroPage(QWidget *parent = nullptr);

    QHash<QString, QString> languages;

private slots:
    void langChange(const QString &text);

private:
    QComboBox *langSelectBox;
};

class ChoosePage : public QWizardPage
{
    Q_OBJECT
public:
    explicit ChoosePage(QWidget *parent = nullptr);
    int nextId() const override;

private slots:
    void jumpPage(const QString &page);

private:
    int nextPage = Wizard::Page_Conclusion;
};

class ImportFromGnupgPage : public QWizardPage
{
    Q_OBJECT
public:
    ImportFromGnupgPage(GpgME::GpgContext *ctx, KeyMgmt *keyMgmt, QWidget *parent = nullptr);
    int nextId() const override;

    // The home directory followed by "/.gnupg" when that exists, else an empty text.
    static QString getGnuPGHome();

private slots:
    void importKeysFromGnupg();

private:
    GpgME::GpgContext *mCtx;
    KeyMgmt *mKeyMgmt;
};

class ImportFromZorvanePage : public QWizardPage
{
    Q_OBJECT
public:
    ImportFromZorvanePage(GpgME::GpgContext *ctx, KeyMgmt *keyMgmt, QWidget *parent = nullptr);
    int nextId() const override;

    // Copies every setting of DIR/conf/zorvane.ini into the program's own, replacing a value
    // already there; settings the older file lacks stay. A missing file copies nothing.
    static bool importConfFromZorvane(const QString &dir);

private slots:
    void importFromOlderZorvane();

private:
    GpgME::GpgContext *mCtx;
    KeyMgmt *mKeyMgmt;
    QCheckBox *keysCheckBox;
    QCheckBox *configCheckBox;
};

class KeyGenPage : public QWizardPage
{
    Q_OBJECT
public:
    KeyGenPage(GpgME::GpgContext *ctx, QWidget *parent = nullptr);
    int nextId() const override;

private slots:
    void generateKeyDialog();

private:
    GpgME::GpgContext *mCtx;
};

class ConclusionPage : public QWizardPage
{
    Q_OBJECT
public:
    explicit ConclusionPage(QWidget *parent = nullptr);
    int nextId() const override;

private:
    QCheckBox *openHelpCheckBox;
    QCheckBox *dontShowWizardCheckBox;
};
