/*
 * Builds the main window around a tabbed editor and turns menu, toolbar and key list actions into
 * GnuPG work on the current tab. The constructor creates the crypto context, editor, key list and
 * key management window first, then the actions, menus, toolbars and docks that refer to them, and
 * last restores the saved layout. An encrypt, sign or decrypt run takes the tab's text and the
 * checked keys, passes bytes through the shared context and writes the result back into the same
 * tab. Decrypted data may also pass through MIME handling, which moves attachments into their own
 * dock. Settings are read afresh at each use, and quitting or restarting first asks about unsaved
 * tabs.
 */
#include "ui/mainwindow.h"

#include "core/safesave.h"

#include "core/appdir.h"
#include "core/restart.h"
#include "gpg/gpgconstants.h"
#include "gpg/gpgcontext.h"
#include "mime/mime.h"
#include "mime/mimemessage.h"
#include "ui/attachments/attachments.h"
#include "ui/busydialog.h"
#include "ui/editor/editorpage.h"
#include "ui/editor/editortext.h"
#include "ui/editor/textedit.h"
#include "ui/files/fileencryptiondialog.h"
#include "ui/keys/keydetailsdialog.h"
#include "ui/keys/keylist.h"
#include "ui/keys/keymgmt.h"
#include "ui/settings/settingsdialog.h"
#include "ui/shortcutpriority.h"
#include "ui/verify/verifynotification.h"
#include "ui/waitcursor.h"
#include "ui/wizard/wizard.h"

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QFileDialog>
#include <QStringDecoder>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextCursor>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <gpgme.h>

namespace {

// Where the online tutorial and translation pages live.
const char *const WebHost = "https://zorvane.github.io";

// Position and size used when the user has not asked for the window geometry to be kept, and also
// as fallback when that setting is on but no value has been stored yet.
const QPoint DefaultPos(100, 100);
const QSize DefaultSize(800, 450);

} // namespace

// Reads the command line from QCoreApplication, so the application object must exist before a
// window is made this way. The other constructor does the work and takes the list from its caller.
MainWindow::MainWindow()
    : MainWindow(QCoreApplication::arguments())
{
}

// The order of the steps matters. Actions connect to m_edit, menus take actions from m_keyMgmt,
// toolbars and docks add their toggles to the View menu, and the saved layout can only be applied
// to bars and docks that already exist.
MainWindow::MainWindow(const QStringList &arguments)
{
    // Not a child: it must outlive every window and widget that borrows it (see the destructor).
    m_ctx = new GpgME::GpgContext();

    // Qt gives the bottom corners to the bottom dock area by default. Handing them to the sides
    // lets the key list dock run the full height while the attachment dock sits between the side
    // areas.
    setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);
    setCorner(Qt::BottomRightCorner, Qt::RightDockWidgetArea);

    m_edit = new TextEdit();
    setCentralWidget(m_edit);

    // Created without a parent because createDockWindows() puts it into its dock, which then owns
    // it. It must exist before that call and before its popup actions are added below.
    m_keyList = new KeyList(m_ctx, nullptr);

    // A child of this window but a window of its own, kept hidden until openKeyManagement(). It is
    // created before createMenus() because its import actions are placed in the Keys menu.
    m_keyMgmt = new KeyMgmt(m_ctx, this);
    m_keyMgmt->hide();

    // Polls the attachment folder every 5 seconds. The slot uses the status bar icon, which is
    // created further down; that works because a timer fires only from the event loop, after this
    // constructor has returned.
    m_attachmentTimer = new QTimer(this);
    connect(m_attachmentTimer, &QTimer::timeout, this, &MainWindow::checkAttachmentFolder);
    m_attachmentTimer->start(5000);

    createActions();
    createMenus();
    createToolBars();
    createStatusBar();
    createDockWindows();

    connect(m_edit->tabWidget(), &QTabWidget::currentChanged, this, &MainWindow::disableTabActions);

    // These actions are created in createActions() but act on the key list's selection, so they
    // are offered in its popup menu.
    m_keyList->addMenuAction(m_appendSelectedKeysAct);
    m_keyList->addMenuAction(m_copyMailAddressToClipboardAct);
    m_keyList->addMenuAction(m_showKeyDetailsAct);

    // Must come after the bars and docks are built: restoreState() finds them by object name, and
    // the icon size is also applied to the two tool buttons.
    restoreSettings();

    // Entry 0 is the program name, so the file to open is entry 1. An argument that starts with a
    // dash is taken as an option and skipped, as is a path that does not exist; later arguments
    // are not looked at here.
    if (arguments.size() > 1) {
        const QString file = arguments.at(1);
        if (!file.startsWith(QLatin1Char('-')) && QFileInfo::exists(file))
            m_edit->loadFile(file);
    }

    if (QPlainTextEdit *text = m_edit->curTextPage())
        text->setFocus();
    setWindowTitle(QCoreApplication::applicationName());
    show();

    // Until the user turns it off; and once more when the wizard restarted the program.
    if (m_settings.value(SettingsKeys::WizardShowWizard, true).toBool()
        || m_settings.contains(SettingsKeys::WizardNextPage))
        startWizard();
}

// Opens the path in a tab of its own and brings the window to the front. The path is passed on
// unchecked, unlike in the constructor, which tests that the file exists. A minimized window is
// restored first, since raising alone would not bring it back.
void MainWindow::openFile(const QString &path)
{
    m_edit->newTab();
    m_edit->loadFile(path);
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

// Deletes the child widgets by hand before the context. Left to the QObject base class, they would
// be destroyed only after this body, when m_ctx is already gone, and a widget that uses the
// context while dying would touch freed memory. Actions and the timer are not widgets and are left
// to the base class.
MainWindow::~MainWindow()
{
    // A copy of the list, because deleting a child takes it out of children() and would upset a
    // loop over the live list.
    const QList<QObject *> kids = children();
    for (QObject *kid : kids) {
        if (kid->isWidgetType())
            delete kid;
    }
    delete m_ctx;
}

// Creates the actions once and wires them to the editor or to this window. Texts are translated at
// this moment only, which is why a change of language in openSettingsDialog() leads to a restart.
// Placing the actions in menus and toolbars is left to the methods that follow.
void MainWindow::createActions()
{
    // Gives each action this window as parent and a fixed object name that does not change with
    // the language. A null icon or an empty tooltip is simply not set; Qt then derives the tooltip
    // from the action's text.
    auto make = [this](const QString &text, const char *objectName, const char *icon,
                       const QString &toolTip) {
        auto *act = new QAction(text, this);
        act->setObjectName(QString::fromLatin1(objectName));
        if (icon)
            act->setIcon(QIcon(QString::fromLatin1(icon)));
        if (!toolTip.isEmpty())
            act->setToolTip(toolTip);
        return act;
    };

    // File
    m_newTabAct = make(tr("&New"), "newTabAct", ":/misc_doc.png", tr("Open a new file"));
    m_newTabAct->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_N), QKeySequence(Qt::CTRL | Qt::Key_T)});
    connect(m_newTabAct, &QAction::triggered, m_edit, &TextEdit::newTab);

    m_openAct = make(tr("&Open..."), "openAct", ":/fileopen.png", tr("Open an existing file"));
    // Standard keys leave the choice of key combination to Qt, which picks the ones usual on the
    // running platform; an action may get several, or none where the platform defines none.
    m_openAct->setShortcuts(QKeySequence::Open);
    connect(m_openAct, &QAction::triggered, m_edit, &TextEdit::open);

    m_saveAct = make(tr("&Save"), "saveAct", ":/filesave.png", tr("Save the current File"));
    m_saveAct->setShortcuts(QKeySequence::Save);
    connect(m_saveAct, &QAction::triggered, m_edit, &TextEdit::save);

    m_saveAsAct = make(tr("Save &As") + QStringLiteral("..."), "saveAsAct", ":/filesaveas.png",
                       tr("Save the current File as..."));
    m_saveAsAct->setShortcuts(QKeySequence::SaveAs);
    connect(m_saveAsAct, &QAction::triggered, m_edit, &TextEdit::saveAs);

    m_printAct = make(tr("&Print"), "printAct", ":/fileprint.png", tr("Print Document"));
    m_printAct->setShortcuts(QKeySequence::Print);
    connect(m_printAct, &QAction::triggered, m_edit, &TextEdit::print);

    m_closeTabAct = make(tr("&Close"), "closeTabAct", nullptr, tr("Close file"));
    m_closeTabAct->setShortcuts(QKeySequence::Close);
    connect(m_closeTabAct, &QAction::triggered, m_edit, &TextEdit::closeTab);

    m_quitAct = make(tr("&Quit"), "quitAct", ":/exit.png", tr("Quit Program"));
    m_quitAct->setShortcuts(QKeySequence::Quit);
    // Quitting goes through close(), so closeEvent() gets its chance to ask about unsaved tabs and
    // to store the settings.
    connect(m_quitAct, &QAction::triggered, this, &QWidget::close);

    // Edit
    m_undoAct = make(tr("&Undo"), "undoAct", nullptr, tr("Undo Last Edit Action"));
    m_undoAct->setShortcuts(QKeySequence::Undo);
    connect(m_undoAct, &QAction::triggered, m_edit, &TextEdit::undo);

    m_redoAct = make(tr("&Redo"), "redoAct", nullptr, tr("Redo Last Edit Action"));
    m_redoAct->setShortcuts(QKeySequence::Redo);
    connect(m_redoAct, &QAction::triggered, m_edit, &TextEdit::redo);

    m_zoomInAct = make(tr("Zoom In"), "zoomInAct", nullptr, QString());
    m_zoomInAct->setShortcuts(QKeySequence::ZoomIn);
    connect(m_zoomInAct, &QAction::triggered, m_edit, &TextEdit::zoomIn);

    m_zoomOutAct = make(tr("Zoom Out"), "zoomOutAct", nullptr, QString());
    m_zoomOutAct->setShortcuts(QKeySequence::ZoomOut);
    connect(m_zoomOutAct, &QAction::triggered, m_edit, &TextEdit::zoomOut);

    m_pasteAct = make(tr("&Paste"), "pasteAct", ":/button_paste.png", tr("Paste Text From Clipboard"));
    m_pasteAct->setShortcuts(QKeySequence::Paste);
    connect(m_pasteAct, &QAction::triggered, m_edit, &TextEdit::paste);

    m_cutAct = make(tr("Cu&t"), "cutAct", ":/button_cut.png",
                    tr("Cut the current selection's contents to the clipboard"));
    m_cutAct->setShortcuts(QKeySequence::Cut);
    connect(m_cutAct, &QAction::triggered, m_edit, &TextEdit::cut);

    m_copyAct = make(tr("&Copy"), "copyAct", ":/button_copy.png",
                     tr("Copy the current selection's contents to the clipboard"));
    m_copyAct->setShortcuts(QKeySequence::Copy);
    connect(m_copyAct, &QAction::triggered, m_edit, &TextEdit::copy);

    m_quoteAct = make(tr("&Quote"), "quoteAct", ":/quote.png", tr("Quote whole text"));
    connect(m_quoteAct, &QAction::triggered, m_edit, &TextEdit::quote);

    m_selectAllAct = make(tr("Select &All"), "selectAllAct", ":/edit.png", tr("Select the whole text"));
    m_selectAllAct->setShortcuts(QKeySequence::SelectAll);
    connect(m_selectAllAct, &QAction::triggered, m_edit, &TextEdit::selectAll);

    m_cleanDoubleLinebreaksAct = make(tr("Remove &spacing"), "cleanDoubleLinebreaksAct",
                                      ":/format-line-spacing-triple.png",
                                      tr("Remove double linebreaks, e.g. in pasted text from webmailer"));
    connect(m_cleanDoubleLinebreaksAct, &QAction::triggered, this, &MainWindow::cleanDoubleLinebreaks);

    m_openSettingsAct = make(tr("Se&ttings"), "openSettingsAct", nullptr, tr("Open settings dialog"));
    m_openSettingsAct->setShortcuts(QKeySequence::Preferences);
    connect(m_openSettingsAct, &QAction::triggered, this, &MainWindow::openSettingsDialog);

    // Crypt
    m_encryptAct = make(tr("&Encrypt"), "encryptAct", ":/encrypted.png", tr("Encrypt Message"));
    m_encryptAct->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    connect(m_encryptAct, &QAction::triggered, this, &MainWindow::encrypt);

    m_decryptAct = make(tr("&Decrypt"), "decryptAct", ":/decrypted.png", tr("Decrypt Message"));
    m_decryptAct->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    connect(m_decryptAct, &QAction::triggered, this, &MainWindow::decrypt);

    m_fileEncryptAct = make(tr("&Encrypt File"), "fileEncryptAct", nullptr, tr("Encrypt File"));
    connect(m_fileEncryptAct, &QAction::triggered, this, &MainWindow::fileEncrypt);

    m_fileDecryptAct = make(tr("&Decrypt File"), "fileDecryptAct", nullptr, tr("Decrypt File"));
    connect(m_fileDecryptAct, &QAction::triggered, this, &MainWindow::fileDecrypt);

    m_fileEncryptionAct = make(tr("&File Encryption"), "fileEncryptionAct", nullptr, tr("Encrypt/Decrypt File"));
    connect(m_fileEncryptionAct, &QAction::triggered, this, &MainWindow::fileEncryption);

    m_signAct = make(tr("&Sign"), "signAct", ":/signature.png", tr("Sign Message"));
    m_signAct->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I));
    connect(m_signAct, &QAction::triggered, this, &MainWindow::sign);

    m_verifyAct = make(tr("&Verify"), "verifyAct", ":/verify.png", tr("Verify Message"));
    m_verifyAct->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V));
    connect(m_verifyAct, &QAction::triggered, this, &MainWindow::verify);

    new ShortcutPriority(this, {m_encryptAct, m_decryptAct, m_signAct, m_verifyAct});

    // Keys
    m_importKeyFromEditAct = make(tr("&Editor"), "importKeyFromEditAct", ":/txt.png",
                                  tr("Import New Key From Editor"));
    connect(m_importKeyFromEditAct, &QAction::triggered, this, &MainWindow::importKeyFromEdit);

    m_openKeyManagementAct = make(tr("Manage &keys"), "openKeyManagementAct", ":/keymgmt.png",
                                  tr("Open Keymanagement"));
    connect(m_openKeyManagementAct, &QAction::triggered, this, &MainWindow::openKeyManagement);

    // Help
    m_aboutAct = make(tr("&About"), "aboutAct", ":/help.png", tr("Show the application's About box"));
    connect(m_aboutAct, &QAction::triggered, this, &MainWindow::about);

    m_openHelpAct = make(tr("Integrated Help"), "openHelpAct", nullptr, tr("Open integrated Help"));
    // openHelp() has two overloads, so the one without arguments has to be named explicitly for
    // the connection to compile.
    connect(m_openHelpAct, &QAction::triggered, this, qOverload<>(&MainWindow::openHelp));

    m_openTutorialAct = make(tr("Online &Tutorials"), "openTutorialAct", nullptr, tr("Open Online Tutorials"));
    connect(m_openTutorialAct, &QAction::triggered, this, &MainWindow::openTutorial);

    m_openTranslateAct = make(tr("Translate zorvane"), "openTranslateAct", nullptr,
                              tr("Translate zorvane yourself"));
    connect(m_openTranslateAct, &QAction::triggered, this, &MainWindow::openTranslate);

    m_startWizardAct = make(tr("Open &Wizard"), "startWizardAct", nullptr, tr("Open the wizard"));
    connect(m_startWizardAct, &QAction::triggered, this, &MainWindow::startWizard);

    // Key list popup
    m_appendSelectedKeysAct = make(tr("Append Selected Key(s) To Text"), "appendSelectedKeysAct", nullptr,
                                   tr("Append The Selected Keys To Text in Editor"));
    connect(m_appendSelectedKeysAct, &QAction::triggered, this, &MainWindow::appendSelectedKeys);

    m_copyMailAddressToClipboardAct = make(tr("Copy EMail-address"), "copyMailAddressToClipboardAct",
                                           nullptr, tr("Copy selected EMailaddress to clipboard"));
    connect(m_copyMailAddressToClipboardAct, &QAction::triggered, this,
            &MainWindow::copyMailAddressToClipboard);

    m_showKeyDetailsAct = make(tr("Show Keydetails"), "showKeyDetailsAct", nullptr,
                               tr("Show Details for this Key"));
    connect(m_showKeyDetailsAct, &QAction::triggered, this, &MainWindow::showKeyDetails);

    // Tab cycling works anywhere in the window, so the actions live on the window itself.
    m_switchTabUpAct = make(QString(), "switchTabUpAct", nullptr, QString());
    m_switchTabUpAct->setShortcuts(QKeySequence::NextChild);
    connect(m_switchTabUpAct, &QAction::triggered, m_edit, &TextEdit::switchTabUp);
    addAction(m_switchTabUpAct);

    m_switchTabDownAct = make(QString(), "switchTabDownAct", nullptr, QString());
    m_switchTabDownAct->setShortcuts(QKeySequence::PreviousChild);
    connect(m_switchTabDownAct, &QAction::triggered, m_edit, &TextEdit::switchTabDown);
    addAction(m_switchTabDownAct);

    // Steganography
    m_cutPgpHeaderAct = make(tr("Remove PGP Header"), "cutPgpHeaderAct", nullptr, QString());
    connect(m_cutPgpHeaderAct, &QAction::triggered, this, &MainWindow::cutPgpHeader);

    m_addPgpHeaderAct = make(tr("Add PGP Header"), "addPgpHeaderAct", nullptr, QString());
    connect(m_addPgpHeaderAct, &QAction::triggered, this, &MainWindow::addPgpHeader);
}

// Needs the actions and m_keyMgmt to exist, and must run before the toolbars and docks are made,
// because they use m_viewMenu and m_importKeyMenu. The View menu is left empty here; the toolbars
// and docks add their show and hide toggles to it.
void MainWindow::createMenus()
{
    m_fileMenu = menuBar()->addMenu(tr("&File"));
    m_fileMenu->addAction(m_newTabAct);
    m_fileMenu->addAction(m_openAct);
    m_fileMenu->addSeparator();
    m_fileMenu->addAction(m_saveAct);
    m_fileMenu->addAction(m_saveAsAct);
    m_fileMenu->addSeparator();
    m_fileMenu->addAction(m_printAct);
    m_fileMenu->addSeparator();
    m_fileMenu->addAction(m_closeTabAct);
    m_fileMenu->addAction(m_quitAct);

    m_editMenu = menuBar()->addMenu(tr("&Edit"));
    m_editMenu->addAction(m_undoAct);
    m_editMenu->addAction(m_redoAct);
    m_editMenu->addSeparator();
    m_editMenu->addAction(m_zoomInAct);
    m_editMenu->addAction(m_zoomOutAct);
    m_editMenu->addSeparator();
    m_editMenu->addAction(m_copyAct);
    m_editMenu->addAction(m_cutAct);
    m_editMenu->addAction(m_pasteAct);
    m_editMenu->addAction(m_selectAllAct);
    m_editMenu->addAction(m_quoteAct);
    m_editMenu->addAction(m_cleanDoubleLinebreaksAct);
    m_editMenu->addSeparator();
    m_editMenu->addAction(m_openSettingsAct);

    m_cryptMenu = menuBar()->addMenu(tr("&Crypt"));
    m_cryptMenu->addAction(m_encryptAct);
    m_cryptMenu->addAction(m_decryptAct);
    m_cryptMenu->addSeparator();
    m_cryptMenu->addAction(m_signAct);
    m_cryptMenu->addAction(m_verifyAct);
    m_cryptMenu->addSeparator();
    m_cryptMenu->addAction(m_fileEncryptAct);
    m_cryptMenu->addAction(m_fileDecryptAct);
    m_cryptMenu->addAction(m_fileEncryptionAct);

    m_keyMenu = menuBar()->addMenu(tr("&Keys"));
    m_importKeyMenu = m_keyMenu->addMenu(tr("&Import Key From..."));
    m_importKeyMenu->setIcon(QIcon(QStringLiteral(":/key_import.png")));
    // The key management window's import actions; that window owns them.
    m_importKeyMenu->addAction(m_keyMgmt->importKeyFromFileAct);
    m_importKeyMenu->addAction(m_importKeyFromEditAct);
    m_importKeyMenu->addAction(m_keyMgmt->importKeyFromClipboardAct);
    m_importKeyMenu->addAction(m_keyMgmt->importKeyFromKeyServerAct);
    m_keyMenu->addAction(m_openKeyManagementAct);

    m_steganoMenu = menuBar()->addMenu(tr("&Steganography"));
    m_steganoMenu->addAction(m_cutPgpHeaderAct);
    m_steganoMenu->addAction(m_addPgpHeaderAct);
    setSteganographyMenuShown(m_settings.value(SettingsKeys::AdvancedSteganography).toBool());

    m_viewMenu = menuBar()->addMenu(tr("&View"));

    m_helpMenu = menuBar()->addMenu(tr("&Help"));
    m_helpMenu->addAction(m_openHelpAct);
    m_helpMenu->addAction(m_startWizardAct);
    m_helpMenu->addSeparator();
    m_helpMenu->addAction(m_openTutorialAct);
    m_helpMenu->addAction(m_openTranslateAct);
    m_helpMenu->addSeparator();
    m_helpMenu->addAction(m_aboutAct);
}

// Removes the entry first and then inserts it again if wanted, so repeated calls with the same
// value never show it twice. It goes in front of the View menu. During the call from createMenus()
// that menu does not exist yet; a null position appends the entry, and since View is added
// afterwards the order comes out the same.
void MainWindow::setSteganographyMenuShown(bool shown)
{
    QAction *entry = m_steganoMenu->menuAction();
    menuBar()->removeAction(entry);
    if (shown)
        menuBar()->insertAction(m_viewMenu ? m_viewMenu->menuAction() : nullptr, entry);
}

void MainWindow::createToolBars()
{
    // The object name is the key under which saveState() and restoreState() recognise a bar, so
    // renaming one loses its stored place. The toggle lets the user bring a hidden bar back from
    // the View menu.
    auto make = [this](const QString &title, const char *objectName) {
        QToolBar *bar = addToolBar(title);
        bar->setObjectName(QString::fromLatin1(objectName));
        m_viewMenu->addAction(bar->toggleViewAction());
        return bar;
    };

    m_fileToolBar = make(tr("File"), "fileToolBar");
    m_fileToolBar->addAction(m_newTabAct);
    m_fileToolBar->addAction(m_openAct);
    m_fileToolBar->addAction(m_saveAct);
    // Hidden only as the starting state: restoreSettings() runs later, and a stored layout in
    // which the user made this bar visible wins.
    m_fileToolBar->hide();

    m_fileEncMenu = new QMenu(this);
    m_fileEncMenu->addAction(m_fileEncryptAct);
    m_fileEncMenu->addAction(m_fileDecryptAct);
    m_fileEncButton = new QToolButton(this);
    m_fileEncButton->setObjectName(QStringLiteral("fileEncButton"));
    m_fileEncButton->setMenu(m_fileEncMenu);
    // The button has no action of its own, so a click opens the menu at once.
    m_fileEncButton->setPopupMode(QToolButton::InstantPopup);
    m_fileEncButton->setIcon(QIcon(QStringLiteral(":/fileencryption.png")));
    m_fileEncButton->setToolTip(tr("Encrypt or decrypt File"));
    m_fileEncButton->setText(tr("File.."));

    m_cryptToolBar = make(tr("Crypt"), "cryptToolBar");
    m_cryptToolBar->addAction(m_encryptAct);
    m_cryptToolBar->addAction(m_decryptAct);
    m_cryptToolBar->addAction(m_signAct);
    m_cryptToolBar->addAction(m_verifyAct);
    m_cryptToolBar->addWidget(m_fileEncButton);

    m_importButton = new QToolButton(this);
    m_importButton->setObjectName(QStringLiteral("importButton"));
    // The same menu object as in the Keys menu, so an import action added there shows up under
    // this button too.
    m_importButton->setMenu(m_importKeyMenu);
    m_importButton->setPopupMode(QToolButton::InstantPopup);
    m_importButton->setIcon(QIcon(QStringLiteral(":/key_import.png")));
    m_importButton->setToolTip(tr("Import key from..."));
    m_importButton->setText(tr("Import key"));

    m_keyToolBar = make(tr("Key"), "keyToolBar");
    m_keyToolBar->addAction(m_openKeyManagementAct);
    m_keyToolBar->addWidget(m_importButton);

    m_editToolBar = make(tr("Edit"), "editToolBar");
    m_editToolBar->addAction(m_copyAct);
    m_editToolBar->addAction(m_pasteAct);
    m_editToolBar->addAction(m_selectAllAct);

    m_specialEditToolBar = make(tr("Special edit"), "specialEditToolBar");
    m_specialEditToolBar->addAction(m_quoteAct);
    m_specialEditToolBar->addAction(m_cleanDoubleLinebreaksAct);
}

// The icon sits in the permanent part of the status bar, where passing messages do not cover it.
// It stays hidden until checkAttachmentFolder() finds files.
void MainWindow::createStatusBar()
{
    m_statusBarIcon = new QLabel(statusBar());
    m_statusBarIcon->setObjectName(QStringLiteral("statusBarIcon"));
    m_statusBarIcon->setPixmap(QPixmap(QStringLiteral(":/statusbar_icon.png")));
    statusBar()->insertPermanentWidget(0, m_statusBarIcon, 0);
    m_statusBarIcon->hide();
    statusBar()->showMessage(tr("Ready"), 2000);
}

// Builds the key list dock, and the attachment dock if MIME parsing is switched on. Both carry
// object names and exist before restoreSettings(), so a stored layout can put them back in place.
void MainWindow::createDockWindows()
{
    m_keyListDock = new QDockWidget(tr("Encrypt for:"), this);
    m_keyListDock->setObjectName(QStringLiteral("EncryptDock"));
    m_keyListDock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    addDockWidget(Qt::RightDockWidgetArea, m_keyListDock);
    m_keyListDock->setWidget(m_keyList);
    // Checked keys that the filter hides still receive the message: the title counts them.
    connect(m_keyList, &KeyList::checkedVisibilityChanged, this, [this] {
        // The number shown is that of all checked keys, not just the hidden ones. With 3 checked
        // and 1 of them filtered out, the title says 3; once none is hidden, the plain title
        // returns.
        m_keyListDock->setWindowTitle(m_keyList->hiddenCheckedCount() > 0
                                          ? tr("Encrypt for: (%1 checked)").arg(m_keyList->checkedCount())
                                          : tr("Encrypt for:"));
    });
    m_viewMenu->addAction(m_keyListDock->toggleViewAction());
    if (m_settings.value(SettingsKeys::MimeParseMime, false).toBool())
        createAttachmentDock();
}

// Buttons added to a toolbar as widgets follow neither its icon size nor its style.
void MainWindow::applyIconSize(const QSize &size)
{
    setIconSize(size);
    m_importButton->setIconSize(size);
    m_fileEncButton->setIconSize(size);
}

void MainWindow::applyToolButtonStyle(Qt::ToolButtonStyle style)
{
    setToolButtonStyle(style);
    m_importButton->setToolButtonStyle(style);
    m_fileEncButton->setToolButtonStyle(style);
}

// Applies the stored layout, geometry, toolbar look and checked keys, with a default for each
// value that is absent. Call it only once the bars, docks, tool buttons and key list exist.
void MainWindow::restoreSettings()
{
    restoreState(m_settings.value(SettingsKeys::WindowState).toByteArray());

    QPoint pos = DefaultPos;
    QSize size = DefaultSize;
    // saveSettings() stores position and size in any case; this switch decides whether they are
    // used. When it is off, the window starts with the defaults, although the bars and docks still
    // follow the stored state.
    if (m_settings.value(SettingsKeys::WindowSave, false).toBool()) {
        pos = m_settings.value(SettingsKeys::WindowPos, DefaultPos).toPoint();
        size = m_settings.value(SettingsKeys::WindowSize, DefaultSize).toSize();
    }
    resize(size);
    move(pos);

    applyIconSize(m_settings.value(SettingsKeys::ToolbarIconSize, QSize(24, 24)).toSize());

    // Written back at once so the file always holds both keys after the first start.
    const QStringList defaultServers = SettingsDefaults::keyServerList();
    const QStringList servers = m_settings.value(SettingsKeys::KeyServerList, defaultServers).toStringList();
    m_settings.setValue(SettingsKeys::KeyServerList, servers);
    // first() is evaluated even when a default server is already stored, so the built-in list must
    // never be empty.
    const QString defaultServer = m_settings.value(SettingsKeys::DefaultKeyServer, defaultServers.first()).toString();
    m_settings.setValue(SettingsKeys::DefaultKeyServer, defaultServer);

    // The stored number is a Qt::ToolButtonStyle value. The default 3 is
    // Qt::ToolButtonTextUnderIcon.
    applyToolButtonStyle(
        static_cast<Qt::ToolButtonStyle>(m_settings.value(SettingsKeys::ToolbarIconStyle, 3).toUInt()));

    if (m_settings.value(SettingsKeys::KeysKeySave, false).toBool()) {
        m_keyList->setChecked(m_settings.value(SettingsKeys::KeysKeyList).toStringList());
    }
}

// Counterpart of restoreSettings(), run on an accepted close and before a restart. The state
// version 0 has to match the one restoreState() uses, which is 0 when left out; with different
// versions Qt refuses the stored layout.
void MainWindow::saveSettings()
{
    m_settings.setValue(SettingsKeys::WindowState, saveState(0));
    m_settings.setValue(SettingsKeys::WindowPos, pos());
    m_settings.setValue(SettingsKeys::WindowSize, size());

    if (m_settings.value(SettingsKeys::KeysKeySave, false).toBool()) {
        const QStringList keys = m_keyList->getPrivateChecked();
        if (keys.isEmpty())
            m_settings.setValue(SettingsKeys::KeysKeyList, QString());
        else
            m_settings.setValue(SettingsKeys::KeysKeyList, keys);
    } else {
        // With the option off, the stored list is removed, so that switching it on later does not
        // bring back an outdated choice of keys.
        m_settings.remove(SettingsKeys::KeysKeyList);
    }
}

// Switches the tab actions on as well as off. The tab widget reports the new current index, which
// is -1 when no tab is left: closing the last tab disables the actions, and opening the next one
// reports 0 and enables them. An index only says that some tab is open, so the text operations
// still check editorPageCurrent() themselves.
void MainWindow::disableTabActions(int number)
{
    const bool on = number != -1;
    const QList<QAction *> tabActions{
        m_printAct,        m_saveAct,        m_saveAsAct,          m_quoteAct,
        m_cutAct,          m_copyAct,        m_pasteAct,           m_closeTabAct,
        m_selectAllAct,    m_verifyAct,      m_signAct,            m_encryptAct,
        m_decryptAct,      m_redoAct,        m_undoAct,            m_zoomOutAct,
        m_zoomInAct,       m_cleanDoubleLinebreaksAct,             m_appendSelectedKeysAct,
        m_importKeyFromEditAct,              m_cutPgpHeaderAct,    m_addPgpHeaderAct};
    for (QAction *act : tabActions)
        act->setEnabled(on);
}

// For short reports of a finished operation: gone after 5 seconds, against 20 for
// setStatusBarText().
void MainWindow::showDone(const QString &text)
{
    statusBar()->showMessage(text, 5000);
}

void MainWindow::setStatusBarText(const QString &text)
{
    statusBar()->showMessage(text, 20000);
}

// One window is kept for the whole run and only shown or hidden. Raising and activating matter
// when it is already open behind another window.
void MainWindow::openKeyManagement()
{
    m_keyMgmt->show();
    m_keyMgmt->raise();
    m_keyMgmt->activateWindow();
}

// show() returns at once and the wizard lives on, so it is made on the heap and deletes itself
// when closed.
void MainWindow::startWizard()
{
    auto *wizard = new Wizard(m_ctx, m_keyMgmt, this);
    wizard->setAttribute(Qt::WA_DeleteOnClose);
    wizard->show();
}

// Ends the event loop with the code that stands for a restart. Returns false, with nothing stored,
// when maybeSaveAnyTab() reports that the user does not want to go on. With saveWindowSettings
// false the stored layout and key choice are left as they are.
bool MainWindow::restart(bool saveWindowSettings)
{
    if (!m_edit->maybeSaveAnyTab())
        return false;
    if (saveWindowSettings)
        saveSettings();
    // exit() only tells the event loop to stop, so control comes back and true is returned. It
    // sends no close event, so the saving done in closeEvent() has to be done here instead.
    QCoreApplication::exit(Startup::RestartCode);
    return true;
}

void MainWindow::openSettingsDialog()
{
    // Remembered before the dialog can change it, because the comparison below decides whether a
    // restart is needed.
    const QString language = m_settings.value(SettingsKeys::IntLang).toString();

    SettingsDialog dialog(this);

    // Applied after OK and Cancel alike; the default differs from the one at start.
    applyIconSize(m_settings.value(SettingsKeys::ToolbarIconSize, QSize(32, 32)).toSize());
    applyToolButtonStyle(
        static_cast<Qt::ToolButtonStyle>(m_settings.value(SettingsKeys::ToolbarIconStyle, 3).toUInt()));

    // Both calls do nothing when the dock is already in the wanted state, so the setting can be
    // applied without checking whether it changed.
    if (m_settings.value(SettingsKeys::MimeParseMime).toBool())
        createAttachmentDock();
    else
        closeAttachmentDock();

    // The save question is asked only if the language really changed. If the user backs out, the
    // program keeps running in the old language and the new one takes effect at the next start.
    if (m_settings.value(SettingsKeys::IntLang).toString() != language && m_edit->maybeSaveAnyTab()) {
        // The key management window keeps its layout only through its own close.
        if (m_keyMgmt->isVisible())
            m_keyMgmt->close();
        saveSettings();
        QCoreApplication::exit(Startup::RestartCode);
    }

    setSteganographyMenuShown(m_settings.value(SettingsKeys::AdvancedSteganography).toBool());
}

void MainWindow::openHelp()
{
    openHelp(QStringLiteral("docu.html"));
}

// Shows a page from the help folder inside the program directory in a new help tab. For a program
// in /opt/app, docu.html becomes file:/opt/app/help/docu.html.
void MainWindow::openHelp(const QString &page)
{
    m_edit->newHelpTab(QStringLiteral("help"),
                       QStringLiteral("file:") + AppDir::path() + QStringLiteral("/help/") + page);
}

void MainWindow::openTutorial()
{
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(WebHost) + QStringLiteral("/docu.html")));
}

void MainWindow::openTranslate()
{
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(WebHost) + QStringLiteral("/docu_translate.html")));
}

// Modal: exec() returns when the box is closed. The dialog is on the stack and owns the labels,
// button and layout, so they go away with it at the end.
void MainWindow::about()
{
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("aboutDialog"));
    dialog.setWindowTitle(tr("About") + QLatin1Char(' ') + QCoreApplication::applicationName());

    auto *logo = new QLabel(&dialog);
    logo->setPixmap(QPixmap(QStringLiteral(":/zorvane-logo.png")));
    logo->setAlignment(Qt::AlignCenter);

    auto *text = new QLabel(&dialog);
    text->setObjectName(QStringLiteral("aboutText"));
    text->setOpenExternalLinks(true);
    text->setWordWrap(true);
    text->setText(QStringLiteral("<center><h2>") + QCoreApplication::applicationName() + QLatin1Char(' ')
                  + QCoreApplication::applicationVersion() + QStringLiteral("</h2></center>")
                  + tr("<center>This application allows simple encryption <br>"
                       "and decryption of text messages or files.<br>"
                       "It's licensed under the GPL v3<br><br>"
                       "<b>Developers:</b><br>the zorvane developers<br><br>"
                       "If you have any questions and/or suggestions, contact us at<br>"
                       "<a href=\"https://zorvane.github.io/contact.html\">"
                       "zorvane.github.io/contact.html</a><br><br>"
                       "or send a mail to our mailing list at<br>"
                       "<a href=\"mailto:zorvane@googlegroups.com\">zorvane@googlegroups.com</a>.")
                  + tr("<br><br> Built with Qt ") + QString::fromLatin1(qVersion()) + tr(" and GPGME ")
                  + GpgME::GpgContext::getGpgmeVersion() + QStringLiteral("</center>"));

    auto *closeButton = new QPushButton(tr("&Close"), &dialog);
    connect(closeButton, &QPushButton::clicked, &dialog, &QDialog::close);

    auto *layout = new QGridLayout(&dialog);
    layout->addWidget(logo, 0, 0, 1, 3, Qt::AlignHCenter);
    layout->addWidget(text, 1, 0, 1, 3);
    // The expanding spacers in columns 0 and 2 take up equal width and keep the close button
    // centred in column 1.
    layout->addItem(new QSpacerItem(20, 10, QSizePolicy::Fixed, QSizePolicy::Fixed), 2, 1);
    layout->addItem(new QSpacerItem(20, 10, QSizePolicy::Expanding, QSizePolicy::Minimum), 3, 0);
    layout->addWidget(closeButton, 3, 1);
    layout->addItem(new QSpacerItem(20, 10, QSizePolicy::Expanding, QSizePolicy::Minimum), 3, 2);

    dialog.exec();
}

// Does nothing when the dock already exists, so callers may use it as a plain guarantee that
// m_attachments and m_attachmentDock are valid. The dock starts hidden; parseMime() shows it once
// there is something to list.
void MainWindow::createAttachmentDock()
{
    if (m_attachmentDockCreated)
        return;
    m_attachments = new Attachments();
    m_attachmentDock = new QDockWidget(tr("Attached files:"), this);
    m_attachmentDock->setObjectName(QStringLiteral("AttachmentDock"));
    m_attachmentDock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea | Qt::BottomDockWidgetArea);
    addDockWidget(Qt::BottomDockWidgetArea, m_attachmentDock);
    m_attachmentDock->setWidget(m_attachments);
    m_viewMenu->addAction(m_attachmentDock->toggleViewAction());
    m_attachmentDock->hide();
    m_attachmentDockCreated = true;
}

// Undoes createAttachmentDock(). The dock is deleted through the event loop, yet the pointers and
// the flag are reset right away, so a following createAttachmentDock() builds a new one and
// nothing reaches the dying dock. The attachment view belongs to the dock and goes with it, hence
// both pointers are cleared.
void MainWindow::closeAttachmentDock()
{
    if (!m_attachmentDockCreated)
        return;
    m_attachmentDock->close();
    // Out of the menu and the layout at once, so a dock made again before the old one is
    // deleted neither doubles the toggle nor shares its object name in the saved layout.
    m_viewMenu->removeAction(m_attachmentDock->toggleViewAction());
    removeDockWidget(m_attachmentDock);
    m_attachmentDock->deleteLater();
    m_attachmentDock = nullptr;
    m_attachments = nullptr;
    m_attachmentDockCreated = false;
}

// Splits a multipart message: attachments go to the dock, the text parts are joined and replace
// the message as UTF-8. The dock is created first because m_attachments is null without it.
void MainWindow::parseMime(QByteArray *message)
{
    createAttachmentDock();
    const MimeMessage::Split split = MimeMessage::split(message);
    // The part is a copy that lasts for one turn of the loop, so addMimePart() must not keep the
    // pointer it gets.
    for (MimePart part : split.attachments)
        m_attachments->addMimePart(&part);
    *message = MimeMessage::joinTexts(split.texts).toUtf8();
    if (!split.attachments.isEmpty())
        m_attachmentDock->show();
}

// Rewrites decrypted data in place when it is MIME and the matching setting is on. A multipart
// message is split, and quoted-printable plain text is decoded. Other content types, and types
// whose setting is off, keep their header lines and show them in the editor.
void MainWindow::mimeStep(QByteArray *plaintext)
{
    if (!Mime::isMime(plaintext))
        return;
    // Line ends are made uniform before the header is read, so the parsing that follows deals with
    // one kind only.
    MimeMessage::toLineFeeds(plaintext);
    const Header header = Mime::getHeader(plaintext);
    const QString type = header.getValue(QStringLiteral("Content-Type"));
    if (type == QLatin1String("multipart/mixed") && m_settings.value(SettingsKeys::MimeParseMime).toBool()) {
        parseMime(plaintext);
    } else if (type == QLatin1String("text/plain") && m_settings.value(SettingsKeys::MimeParseQP).toBool()
               && header.getValue(QStringLiteral("Content-Transfer-Encoding")) == QLatin1String("quoted-printable")) {
        // The whole buffer, header lines included; then from its charset to the UTF-8 shown.
        QByteArray decoded;
        // Decoding yields bytes in the sender's charset, so a second step is needed. With
        // ISO-8859-1, "=E9" becomes the byte E9, which is read as é and stored as the UTF-8 bytes
        // C3 A9 that decrypt() tries first.
        Mime::quotedPrintableDecode(*plaintext, decoded);
        *plaintext =
            MimeMessage::decodeText(decoded, header.getParam(QStringLiteral("Content-Type"), QStringLiteral("charset")))
                .toUtf8();
    }
}

void MainWindow::checkAttachmentFolder()
{
    if (!m_settings.value(SettingsKeys::MimeParseMime).toBool())
        return;
    // The count includes the entries "." and "..", so 2 means an empty folder. A result of 3 is
    // one file and 5 is three files, which is why 2 is subtracted below. A folder that does not
    // exist gives a count below 3 and hides the icon.
    const int count = int(QDir(AppDir::file(QStringLiteral("attachments"))).count());
    if (count < 3) {
        m_statusBarIcon->hide();
        return;
    }
    if (count == 3)
        m_statusBarIcon->setStatusTip(tr("There is one unencrypted file in attachment folder"));
    else
        m_statusBarIcon->setStatusTip(tr("There are ") + QString::number(count - 2)
                                      + tr(" unencrypted files in attachment folder"));
    m_statusBarIcon->show();
}

// ---- text operations ----

bool MainWindow::editorPageCurrent() const
{
    // Guard for the text operations: true only if the current tab is an editor page. After it
    // returned true they use curTextPage() without testing for null, so a new operation should
    // start with this check too.
    return m_edit->tabCount() > 0 && m_edit->curPage() != nullptr;
}

// Encrypts the tab's text for the checked keys and puts the result in its place. If encryption
// fails, the text stays untouched and no success message appears.
void MainWindow::encrypt()
{
    if (!editorPageCurrent())
        return;
    QStringList keys = m_keyList->getChecked();
    QByteArray in = editorText(m_edit->curTextPage()).toUtf8();
    QByteArray out;
    bool encrypted = false;
    // The lambda works on these local variables by reference and the flag is read right after, so
    // runForKeys() must not return before the work is done.
    BusyDialog::runForKeys(this, m_ctx, keys.size(), tr("Encrypting..."),
                           [&] { encrypted = m_ctx->encrypt(&keys, in, &out); });
    if (encrypted) {
        // Latin-1 maps each byte to one character and cannot fail, which suits the pure ASCII of
        // an armoured message.
        replaceText(&in, &out, QStringConverter::Latin1);
        showDone(keys.size() == 1 ? tr("Encrypted for 1 key") : tr("Encrypted for %1 keys").arg(keys.size()));
    }
}

// Shows the result in the editor and empties both buffers, so callers must not use them
// afterwards. Only the bytes up to the first NUL are shown: from "abc", NUL, "def" the editor gets
// "abc".
void MainWindow::replaceText(QByteArray *in, QByteArray *out, QStringConverter::Encoding encoding)
{
    // Each copy of a big text is let go as soon as the next one exists.
    *in = QByteArray();
    const qsizetype end = out->indexOf('\0');
    // A view, not a copy: it points into out, which may therefore be cleared only after the text
    // has been decoded.
    const QByteArrayView bytes(out->constData(), end < 0 ? out->size() : end);
    QString text = encoding == QStringConverter::Latin1 ? QString::fromLatin1(bytes) : QString::fromUtf8(bytes);
    *out = QByteArray();
    m_edit->fillTextEditWithText(text);
}

// Signs the tab's text with the checked private keys and replaces it with the signed message. On
// failure the text stays as it was.
void MainWindow::sign()
{
    if (!editorPageCurrent())
        return;
    QStringList keys = m_keyList->getPrivateChecked();
    QByteArray in = editorText(m_edit->curTextPage()).toUtf8();
    QByteArray out;
    bool signedText = false;
    {
        WaitCursor wait;
        signedText = m_ctx->sign(&keys, in, &out);
    }
    if (signedText) {
        // The text was handed over as UTF-8, so any of it that comes back must be read the same
        // way. Read as Latin-1, an é (bytes C3 A9) would turn into two wrong characters.
        replaceText(&in, &out, QStringConverter::Utf8);
        showDone(keys.size() == 1 ? tr("Signed by 1 key") : tr("Signed by %1 keys").arg(keys.size()));
    }
}

// Decrypts the tab's text, lets the MIME step take out attachments, and then shows what is left as
// text or offers to save it if it is binary. If decryption fails, the tab is not changed.
// Signature results collected on the way are handed to the notification bar at the end.
void MainWindow::decrypt()
{
    if (!editorPageCurrent())
        return;
    // Armoured text is ASCII, so Latin-1 loses nothing of it. Characters outside Latin-1 would
    // become question marks.
    QByteArray text = editorText(m_edit->curTextPage()).toLatin1();
    m_ctx->preventNoDataErr(&text);
    QByteArray out;
    GpgME::SignedMessage signedBy;
    bool decrypted = false;
    {
        // The inner block ends the wait cursor's life before any dialog or notification can
        // appear.
        WaitCursor wait;
        decrypted = m_ctx->decrypt(text, &out, &signedBy);
    }
    if (!decrypted)
        return;
    // Comes before the NUL test, because a message with a binary attachment may be plain text once
    // the attachment has been moved out.
    mimeStep(&out);
    // Binary content would be cut at its first NUL byte in the editor: it goes to a file, and
    // the message stays. Text that is not UTF-8 is read as Latin-1, which loses no byte.
    if (out.contains('\0')) {
        saveDecryptedData(&out);
        return;
    }
    // Decoded once; each copy is let go as soon as the next one exists.
    text = QByteArray();
    QString plain;
    {
        // Stateless: a sequence left unfinished at the end is an error, not a byte held back.
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        // The decoder does its work when its result is turned into a QString, so hasError() can
        // only be asked after this assignment. A lone byte E9, for example, is invalid UTF-8; the
        // fallback then reads it as é.
        plain = utf8(out);
        if (utf8.hasError())
            plain = QString::fromLatin1(out);
    }
    out = QByteArray();
    m_edit->fillTextEditWithText(plain);
    showDone(tr("Decrypted"));
    // The text is put into the page first, since the bar is given that text page and refreshes at
    // once.
    if (!signedBy.isEmpty())
        showVerifyNotification(&signedBy);
}

// Offers to store binary data in a file, then wipes the buffer whatever the answer was. The
// caller's array is empty afterwards. Cancelling the question or the file dialog writes nothing.
void MainWindow::saveDecryptedData(QByteArray *data)
{
    const int answer = QMessageBox::question(
        this, tr("Decrypted data is not text"),
        tr("The decrypted message holds binary data, which the editor cannot show. Save it to a file?"),
        QMessageBox::Save | QMessageBox::Cancel, QMessageBox::Save);
    if (answer == QMessageBox::Save) {
        const QString fileName = QFileDialog::getSaveFileName(this, tr("Save decrypted data"));
        QString error;
        // Decrypted data is as private as the key that opened it: owner-only.
        if (!fileName.isEmpty()
            && !SafeSave::writeFile(fileName, *data, &error, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            // arg() with two values fills both places in one pass, so a file name that contains
            // "%2" is shown as it is. Plain text format keeps Qt from taking markup in the name or
            // the error for rich text.
            QMessageBox box(QMessageBox::Critical, tr("File"), tr("Cannot write file %1:\n%2.").arg(fileName, error),
                            QMessageBox::Ok, this);
            box.setTextFormat(Qt::PlainText);
            box.exec();
        }
    }
    // Overwrites the bytes before the memory is released. This reaches only this array: if its
    // data were shared with another one, fill() would detach first and leave the other copy
    // intact, so callers should hold the only one.
    data->fill(0);
    data->clear();
}

// Strips the armour frame and leaves the bare body. With B and E standing for the two markers,
// "B\nVersion: 1\n\nabc\nE" has its empty line at 12, so 14 characters are removed from 0;
// "abc\nE" remains, and after E is cut and the rest trimmed, "abc". Text without both markers is
// left alone.
void MainWindow::cutPgpHeader()
{
    if (!editorPageCurrent())
        return;
    QString text = editorText(m_edit->curTextPage());
    const QString begin = QString::fromLatin1(GpgConstants::PGP_CRYPT_BEGIN);
    const QString end = QString::fromLatin1(GpgConstants::PGP_CRYPT_END);
    const int start = text.indexOf(begin);
    if (start < 0 || text.indexOf(end) < 0)
        return;
    // Without the empty line that ends the armour header there is no body to cut out.
    const int headerEnd = text.indexOf(QStringLiteral("\n\n"), start);
    if (headerEnd < 0)
        return;
    text.remove(start, headerEnd + 2 - start);
    // Searched again, because the removal above has shifted the rest of the text. The marker can
    // also be gone, if it stood inside the part just removed.
    const int endPos = text.indexOf(end);
    if (endPos >= 0)
        text.remove(endPos, end.size());
    m_edit->fillTextEditWithText(text.trimmed());
}

// Puts the frame back around a bare body. The empty line after the first marker is what
// cutPgpHeader() looks for, so the two undo each other; header lines that were cut, such as a
// version line, are not restored.
void MainWindow::addPgpHeader()
{
    if (!editorPageCurrent())
        return;
    const QString body = editorText(m_edit->curTextPage()).trimmed();
    m_edit->fillTextEditWithText(QString::fromLatin1(GpgConstants::PGP_CRYPT_BEGIN) + QStringLiteral("\n\n")
                                 + body + QLatin1Char('\n') + QString::fromLatin1(GpgConstants::PGP_CRYPT_END));
}

void MainWindow::cleanDoubleLinebreaks()
{
    if (!editorPageCurrent())
        return;
    QString text = editorText(m_edit->curTextPage());
    // Signed text is left as it is, since changing its line breaks would make the signature
    // invalid. Elsewhere each pair is replaced once, from left to right: two line breaks become
    // one, and three or four become two, so longer gaps shrink but do not vanish in one run.
    if (!text.contains(QString::fromLatin1(GpgConstants::PGP_SIGNED_BEGIN))
        && !text.contains(QString::fromLatin1(GpgConstants::PGP_SIGNATURE_BEGIN)))
        text.replace(QStringLiteral("\n\n"), QStringLiteral("\n"));
    m_edit->fillTextEditWithText(text);
}

// Exports the keys selected in the list, not the checked ones, and adds them at the end of the
// current text. Nothing is inserted if the export fails.
void MainWindow::appendSelectedKeys()
{
    if (!editorPageCurrent())
        return;
    QStringList keys = m_keyList->getSelected();
    QByteArray out;
    bool exported = false;
    BusyDialog::runForKeys(this, m_ctx, keys.size(), tr("Exporting keys..."),
                           [&] { exported = m_ctx->exportKeys(&keys, &out); });
    if (!exported)
        return;
    // A new paragraph at the end, always as plain text (the armour must not pass for HTML).
    QTextCursor cursor(m_edit->curTextPage()->document());
    cursor.movePosition(QTextCursor::End);
    // The edit block joins the new paragraph and the key text into one undo step. An empty
    // document gets no extra paragraph, so the key then starts on the first line.
    cursor.beginEditBlock();
    if (!m_edit->curTextPage()->document()->isEmpty())
        cursor.insertBlock();
    cursor.insertText(QString::fromLatin1(out.constData()));
    cursor.endEditBlock();
}

// Uses only the first selected key and the first entry in its list of user IDs. The clipboard
// keeps its content when nothing is selected, the key is not found or it has no address.
void MainWindow::copyMailAddressToClipboard()
{
    const QStringList selected = m_keyList->getSelected();
    if (selected.isEmpty())
        return;
    gpgme_key_t key = m_ctx->getKeyDetails(selected.first());
    if (!key)
        return;
    if (key->uids && key->uids->email)
        QApplication::clipboard()->setText(QString::fromUtf8(key->uids->email), QClipboard::Clipboard);
    // getKeyDetails() hands over a reference that has to be released here. The address is part of
    // the key, so it is converted to a QString before this call.
    gpgme_key_unref(key);
}

// Passes the whole tab text to the key management window, which does the import. Armoured keys are
// ASCII, so Latin-1 keeps them intact.
void MainWindow::importKeyFromEdit()
{
    if (!editorPageCurrent())
        return;
    m_keyMgmt->importKeys(editorText(m_edit->curTextPage()).toLatin1());
}

void MainWindow::showKeyDetails()
{
    const QStringList selected = m_keyList->getSelected();
    if (selected.isEmpty())
        return;
    gpgme_key_t key = m_ctx->getKeyDetails(selected.first());
    if (!key)
        return;
    // The reference to the key is released right after the constructor returns, while the dialog
    // object lives until the closing brace. Its destructor must therefore not use the key unless
    // the dialog took a reference of its own.
    KeyDetailsDialog dialog(m_ctx, key, this);
    gpgme_key_unref(key);
}

void MainWindow::verify()
{
    showVerifyNotification(nullptr);
}

// Shared by verify(), which passes null, and decrypt(), which passes the signature result it
// already has. Works on the current page and does nothing if there is none.
void MainWindow::showVerifyNotification(const GpgME::SignedMessage *decrypted)
{
    EditorPage *page = m_edit->curPage();
    if (!page)
        return;
    // Takes away the bar of an earlier check, so that results do not pile up. The class name has
    // to be the same as the one used when the bar is shown below.
    page->closeNoteByClass("verifyNotification");
    auto *bar = new VerifyNotification(this, m_ctx, m_keyList, page->getTextPage());
    // The object belongs to decrypt() and ends with that call, while the bar stays on the page, so
    // setDecryptedMessage() has to copy what it needs. It is set before refresh(), which decides
    // whether there is anything to show.
    if (decrypted)
        bar->setDecryptedMessage(*decrypted);
    if (bar->refresh()) {
        page->showNotificationWidget(bar, "verifyNotification");
    } else {
        bar->close(); // which releases it
    }
}

// The three file methods differ only in the mode they pass. The dialog is a local object that is
// gone at the closing brace, so its whole run takes place inside the constructor. The checked keys
// are read at the moment of the call.
void MainWindow::fileEncrypt()
{
    FileEncryptionDialog dialog(m_ctx, m_keyList->getChecked(), this, FileEncryptionDialog::Encrypt);
}

void MainWindow::fileDecrypt()
{
    FileEncryptionDialog dialog(m_ctx, m_keyList->getChecked(), this, FileEncryptionDialog::Decrypt);
}

void MainWindow::fileEncryption()
{
    FileEncryptionDialog dialog(m_ctx, m_keyList->getChecked(), this, FileEncryptionDialog::Both);
}

// ---- quitting ----

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Reached by the Quit action and by closing the window. Layout and key choice are stored only
    // when the close goes ahead; otherwise the event is ignored and the window stays open.
    if (m_edit->maybeSaveAnyTab()) {
        saveSettings();
        event->accept();
    } else {
        event->ignore();
    }
    // Even a cancelled quit forgets the remembered passwords.
    m_ctx->clearPasswordCache();
}
