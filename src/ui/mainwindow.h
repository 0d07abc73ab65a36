#pragma once

#include "core/settings.h"

#include <QList>
#include <QMainWindow>
#include <QStringConverter>
#include <QStringList>

class QAction;
class QCloseEvent;
class QDockWidget;
class QLabel;
class QMenu;
class QTimer;
class QToolBar;
class QToolButton;

class Attachments;
class KeyList;
class KeyMgmt;
class TextEdit;

namespace GpgME {
class GpgContext;
class SignedMessage;
}

// The one top-level window of a run: it owns the engine context, the tabbed editor, the key
// list dock and the key management window, and it holds the handlers of the text operations.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // Takes the process arguments: a first argument naming a file opens it in the first tab.
    MainWindow();
    explicit MainWindow(const QStringList &arguments);
    ~MainWindow() override;

    GpgME::GpgContext *gpgContext() const { return m_ctx; }
    TextEdit *edit() const { return m_edit; }
    KeyList *mainKeyList() const { return m_keyList; }
    KeyMgmt *keyManagement() const { return m_keyMgmt; }

    // Writes the window layout, geometry and the checked private keys (on close and before
    // a restart).
    void saveSettings();

    // The PGP/MIME step: splits a decrypted "multipart/mixed" message into the text it
    // leaves in MESSAGE and the attachments it lists in the attachment dock.
    void parseMime(QByteArray *message);
    // The attachment dock exists while mime/parseMime is on: made at start and after the
    // settings dialog closes, removed (with the attachments listed) when it is turned off.
    void createAttachmentDock();
    void closeAttachmentDock();

public slots:
    // Shows the text in the status bar for 20 seconds (the key management window reports
    // through it).
    void setStatusBarText(const QString &text);
    // Opens a page of the offline help ("docu.html", "docu.html#content", ...) in a new tab.
    void openHelp(const QString &page);
    // Rebuilds the window (the restart loop builds a new one) once no modified tab is left
    // unsaved; false when the user keeps a document open. SAVEWINDOWSETTINGS: store this
    // window's layout and geometry first.
    bool restart(bool saveWindowSettings);
    // Opens PATH in a new editor tab and brings the window forward (a file handed over by
    // a second start).
    void openFile(const QString &path);

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    void encrypt();
    void decrypt();
    void sign();
    void verify();
    void cutPgpHeader();
    void addPgpHeader();
    void cleanDoubleLinebreaks();
    void appendSelectedKeys();
    void copyMailAddressToClipboard();
    void importKeyFromEdit();
    void showKeyDetails();
    void fileEncrypt();
    void fileDecrypt();
    void fileEncryption();

    void openKeyManagement();
    void startWizard();
    void about();
    void openSettingsDialog();
    void openTutorial();
    void openHelp();
    void openTranslate();
    void disableTabActions(int number);
    void checkAttachmentFolder();

private:
    void createActions();
    void createMenus();
    void createToolBars();
    void createStatusBar();
    void createDockWindows();
    void restoreSettings();
    void applyIconSize(const QSize &size);
    void applyToolButtonStyle(Qt::ToolButtonStyle style);
    void setSteganographyMenuShown(bool shown);
    bool editorPageCurrent() const;
    // Says in the status bar, for a few seconds, what an operation did.
    void showDone(const QString &text);
    // Replaces the current tab's text with OUT decoded up to its first zero byte; empties IN and OUT.
    void replaceText(QByteArray *in, QByteArray *out, QStringConverter::Encoding encoding);
    // Offers to save decrypted content that is no text to a file (owner-only); wipes DATA.
    void saveDecryptedData(QByteArray *data);
    // Replaces the current page's verification bar: for the signatures found while decrypting
    // DECRYPTED when given, else for the page's clear-signed text.
    void showVerifyNotification(const GpgME::SignedMessage *decrypted);
    // Runs on every decrypted plaintext before it is shown.
    void mimeStep(QByteArray *plaintext);

    Settings m_settings;
    GpgME::GpgContext *m_ctx = nullptr;
    TextEdit *m_edit = nullptr;
    KeyList *m_keyList = nullptr;
    KeyMgmt *m_keyMgmt = nullptr;
    QDockWidget *m_keyListDock = nullptr;
    Attachments *m_attachments = nullptr;
    QDockWidget *m_attachmentDock = nullptr;
    bool m_attachmentDockCreated = false;
    QLabel *m_statusBarIcon = nullptr;
    QTimer *m_attachmentTimer = nullptr;

    QMenu *m_fileMenu = nullptr;
    QMenu *m_editMenu = nullptr;
    QMenu *m_cryptMenu = nullptr;
    QMenu *m_keyMenu = nullptr;
    QMenu *m_importKeyMenu = nullptr;
    QMenu *m_steganoMenu = nullptr;
    QMenu *m_viewMenu = nullptr;
    QMenu *m_helpMenu = nullptr;
    QMenu *m_fileEncMenu = nullptr;

    QToolBar *m_fileToolBar = nullptr;
    QToolBar *m_cryptToolBar = nullptr;
    QToolBar *m_keyToolBar = nullptr;
    QToolBar *m_editToolBar = nullptr;
    QToolBar *m_specialEditToolBar = nullptr;
    QToolButton *m_importButton = nullptr;
    QToolButton *m_fileEncButton = nullptr;

    QAction *m_newTabAct = nullptr;
    QAction *m_openAct = nullptr;
    QAction *m_saveAct = nullptr;
    QAction *m_saveAsAct = nullptr;
    QAction *m_printAct = nullptr;
    QAction *m_closeTabAct = nullptr;
    QAction *m_quitAct = nullptr;
    QAction *m_undoAct = nullptr;
    QAction *m_redoAct = nullptr;
    QAction *m_zoomInAct = nullptr;
    QAction *m_zoomOutAct = nullptr;
    QAction *m_pasteAct = nullptr;
    QAction *m_cutAct = nullptr;
    QAction *m_copyAct = nullptr;
    QAction *m_quoteAct = nullptr;
    QAction *m_selectAllAct = nullptr;
    QAction *m_cleanDoubleLinebreaksAct = nullptr;
    QAction *m_openSettingsAct = nullptr;
    QAction *m_encryptAct = nullptr;
    QAction *m_decryptAct = nullptr;
    QAction *m_fileEncryptAct = nullptr;
    QAction *m_fileDecryptAct = nullptr;
    QAction *m_fileEncryptionAct = nullptr;
    QAction *m_signAct = nullptr;
    QAction *m_verifyAct = nullptr;
    QAction *m_importKeyFromEditAct = nullptr;
    QAction *m_openKeyManagementAct = nullptr;
    QAction *m_aboutAct = nullptr;
    QAction *m_openHelpAct = nullptr;
    QAction *m_openTutorialAct = nullptr;
    QAction *m_openTranslateAct = nullptr;
    QAction *m_startWizardAct = nullptr;
    QAction *m_appendSelectedKeysAct = nullptr;
    QAction *m_copyMailAddressToClipboardAct = nullptr;
    QAction *m_showKeyDetailsAct = nullptr;
    QAction *m_switchTabUpAct = nullptr;
    QAction *m_switchTabDownAct = nullptr;
    QAction *m_cutPgpHeaderAct = nullptr;
    QAction *m_addPgpHeaderAct = nullptr;
};
