/*
 * Builds the key window's actions, menus and toolbar around one key list and carries out what they
 * trigger. Imports turn a file or the clipboard into bytes that end in importKeys(), while a
 * keyserver import is left to its own dialog. Exports and deletions take the ids from the list and
 * hand them to the GnuPG context through BusyDialog::runForKeys(); a deletion asks first. The
 * constructor's order matters: actions come before the menus and toolbar that hold them, and the
 * saved layout is restored last. closeEvent() writes the settings that the constructor reads.
 */
#include "ui/keys/keymgmt.h"

#include "core/settings.h"
#include "gpg/gpgcontext.h"
#include "ui/busydialog.h"
#include "ui/keys/keydetailsdialog.h"
#include "ui/keys/keygendialog.h"
#include "ui/keys/keyimportdetaildialog.h"
#include "ui/keys/keylist.h"
#include "ui/keys/keyserverimportdialog.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDebug>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QGridLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTextBrowser>

#include <algorithm>

namespace {

// QMessageBox::warning, except that a text too tall for the screen (a question naming
// hundreds of keys) scrolls, so that the buttons stay on the screen. The tall text goes to a
// browser, which lays it out by the screenful; the box's label would lay out all of it,
// several times over.
int scrollingWarning(QWidget *parent, const QString &title, const QString &text, QMessageBox::StandardButtons buttons,
                     QMessageBox::StandardButton defaultButton)
{
    // Built by hand instead of through the static QMessageBox::warning(), because the box's inner
    // label and layout have to be reached before it is shown.
    QMessageBox box(QMessageBox::Warning, title, text, buttons, parent);
    box.setDefaultButton(defaultButton);
    // The label is found by the object name Qt gives it. Should the name or the grid layout not be
    // there, both pointers are tested below and the box stays an ordinary one.
    auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    // Half the usable screen height is the limit for the text, leaving the rest for title and
    // buttons; 400 pixels stand in when no screen is known.
    const int room = screen ? screen->availableGeometry().height() / 2 : 400;
    // Height is estimated by counting line breaks, which costs no layout. With 1080 usable pixels
    // the room is 540; at 18 pixels a line, 30 lines give exactly 540 and keep the label, while 31
    // give 558 and bring in the browser. Lines that would wrap count once.
    const int lines = int(text.count(QLatin1String("<br"))) + 1;
    if (label && grid && grid->indexOf(label) >= 0 && lines * box.fontMetrics().lineSpacing() > room) {
        auto *browser = new QTextBrowser;
        browser->setObjectName(QStringLiteral("scrollingText"));
        browser->setFrameShape(QFrame::NoFrame);
        browser->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        browser->viewport()->setAutoFillBackground(false);
        browser->setHtml(text);
        // replaceWidget() returns the layout item of the old label, which the caller must delete.
        // The label itself remains a child of the box, so it is hidden rather than destroyed.
        delete grid->replaceWidget(label, browser);
        label->hide();
        // As wide as the longest line (measured, not laid out), within the screen.
        const QStringList plain = browser->toPlainText().split(QRegularExpression(QStringLiteral("[\\n\\x{2028}]")));
        // split() returns at least one element, even for an empty text, so first() is valid. The
        // pointer stays good because the list is const and outlives it.
        const QString *longest = &plain.first();
        for (const QString &line : plain) {
            if (line.size() > longest->size())
                longest = &line;
        }
        // The longest line is picked by its number of characters but measured in bold, the widest
        // style the text uses, so that a bold heading is not cut short; there is no horizontal
        // scroll bar to reach the rest.
        QFont bold = box.font();
        bold.setBold(true);
        const int width = QFontMetrics(bold).horizontalAdvance(*longest) + 4 * box.fontMetrics().averageCharWidth()
            + browser->verticalScrollBar()->sizeHint().width();
        // The width is capped at three quarters of the screen, beyond which lines wrap. Without a
        // screen there is no cap.
        browser->setMinimumSize(std::min(width, screen ? screen->availableGeometry().width() * 3 / 4 : width), room);
    }
    return box.exec();
}

} // namespace

// The context is kept as a plain pointer and is not deleted here, so it must outlive this window.
KeyMgmt::KeyMgmt(GpgME::GpgContext *ctx, QWidget *parent)
    : QMainWindow(parent), mCtx(ctx)
{
    // Created without a parent; setCentralWidget() below takes ownership.
    mKeyList = new KeyList(mCtx);
    mKeyList->setColumnWidth(2, 250);
    mKeyList->setColumnWidth(3, 250);
    setCentralWidget(mKeyList);

    // These three calls depend on each other: the menus and toolbar add the action pointers set
    // here, and the toolbar's import button shows the menu that createMenus() stores in
    // importKeyMenu.
    createActions();
    createMenus();
    createToolBars();
    // Connected by name because the parent is known here just as a QWidget. The slot is looked up
    // at run time, so a parent without it yields a warning from Qt and no connection, not a
    // compile error.
    if (parent)
        connect(this, SIGNAL(statusBarChanged(QString)), parent, SLOT(setStatusBarText(QString)));
    // Shown here too: this window is where the user looks while managing keys.
    connect(this, &KeyMgmt::statusBarChanged, this, [this](const QString &text) {
        statusBar()->showMessage(text, 20000);
    });
    statusBar()->setObjectName(QStringLiteral("keyMgmtStatusBar"));

    Settings settings;
    settings.sync();
    setIconSize(settings.value(SettingsKeys::ToolbarIconSize, QSize(32, 32)).toSize());
    setToolButtonStyle(static_cast<Qt::ToolButtonStyle>(settings.value(SettingsKeys::ToolbarIconStyle, 3).toUInt()));
    // Needs the toolbar to exist already, since the saved state finds it by object name. The
    // version 0 must equal the one given to saveState() in closeEvent(), or the state is refused.
    // An empty array, as on a first start, changes nothing.
    restoreState(settings.value(SettingsKeys::KeyMgmtWindowState, QByteArray()).toByteArray(), 0);

    // The toolbar layout above is restored in either case; position and size are used just when
    // the user asked for windows to be remembered.
    if (settings.value(SettingsKeys::WindowSave, false).toBool()) {
        const QPoint pos = settings.value(SettingsKeys::KeyMgmtPos, QPoint(100, 100)).toPoint();
        const QSize size = settings.value(SettingsKeys::KeyMgmtSize, QSize(800, 450)).toSize();
        resize(size);
        move(pos);
    } else {
        resize(800, 400);
    }

    setWindowTitle(tr("Keymanagement"));
    // These two actions appear in neither the menus nor the toolbar of this window; the key list
    // is where they are offered.
    mKeyList->addMenuAction(deleteSelectedKeysAct);
    mKeyList->addMenuAction(showKeyDetailsAct);
}

void KeyMgmt::createActions()
{
    // Gives each action this window as its parent, so none needs deleting. A null icon is allowed
    // and leaves the action with its text alone.
    auto make = [this](const QString &text, const char *objectName, const char *icon, const QString &toolTip) {
        auto *act = new QAction(text, this);
        act->setObjectName(QString::fromLatin1(objectName));
        if (icon)
            act->setIcon(QIcon(QString::fromLatin1(icon)));
        act->setToolTip(toolTip);
        return act;
    };

    closeAct = make(tr("&Close Key Management"), "closeAct", ":/exit.png", tr("Close Key Management"));
    closeAct->setShortcut(QKeySequence(tr("Ctrl+Q")));
    // Goes through close() and not hide(), so that closeEvent() runs and the layout is saved.
    connect(closeAct, &QAction::triggered, this, &QWidget::close);

    importKeyFromFileAct = make(tr("&File"), "importKeyFromFileAct", ":/import_key_from_file.png",
                                tr("Import New Key From File"));
    connect(importKeyFromFileAct, &QAction::triggered, this, &KeyMgmt::importKeyFromFile);

    importKeyFromClipboardAct = make(tr("&Clipboard"), "importKeyFromClipboardAct",
                                     ":/import_key_from_clipboard.png", tr("Import New Key From Clipboard"));
    connect(importKeyFromClipboardAct, &QAction::triggered, this, &KeyMgmt::importKeyFromClipboard);

    importKeyFromKeyServerAct = make(tr("&Keyserver"), "importKeyFromKeyServerAct",
                                     ":/import_key_from_server.png", tr("Import New Key From Keyserver"));
    connect(importKeyFromKeyServerAct, &QAction::triggered, this, &KeyMgmt::importKeyFromKeyServer);

    exportKeyToClipboardAct = make(tr("Export To &Clipboard"), "exportKeyToClipboardAct",
                                   ":/export_key_to_clipboard.png", tr("Export Selected Key(s) To Clipboard"));
    connect(exportKeyToClipboardAct, &QAction::triggered, this, &KeyMgmt::exportKeyToClipboard);

    exportKeyToFileAct = make(tr("Export To &File"), "exportKeyToFileAct", ":/export_key_to_file.png",
                              tr("Export Selected Key(s) To File"));
    connect(exportKeyToFileAct, &QAction::triggered, this, &KeyMgmt::exportKeyToFile);

    deleteSelectedKeysAct = make(tr("Delete Selected Key(s)"), "deleteSelectedKeysAct", nullptr,
                                 tr("Delete the Selected keys"));
    connect(deleteSelectedKeysAct, &QAction::triggered, this, &KeyMgmt::deleteSelectedKeys);

    deleteCheckedKeysAct = make(tr("Delete Checked Key(s)"), "deleteCheckedKeysAct", ":/button_cancel.png",
                                tr("Delete the Checked keys"));
    connect(deleteCheckedKeysAct, &QAction::triggered, this, &KeyMgmt::deleteCheckedKeys);

    generateKeyDialogAct = make(tr("Generate Key"), "generateKeyDialogAct", ":/key_generate.png",
                                tr("Generate New Key"));
    connect(generateKeyDialogAct, &QAction::triggered, this, &KeyMgmt::generateKeyDialog);

    showKeyDetailsAct = make(tr("Show Keydetails"), "showKeyDetailsAct", nullptr, tr("Show Details for this Key"));
    connect(showKeyDetailsAct, &QAction::triggered, this, &KeyMgmt::showKeyDetails);
}

void KeyMgmt::createMenus()
{
    fileMenu = menuBar()->addMenu(tr("&File"));
    fileMenu->addAction(closeAct);

    keyMenu = menuBar()->addMenu(tr("&Key"));
    // Kept in a field because the toolbar button opens this same menu; an action added here shows
    // up in both places.
    importKeyMenu = keyMenu->addMenu(tr("&Import Key From..."));
    importKeyMenu->addAction(importKeyFromFileAct);
    importKeyMenu->addAction(importKeyFromClipboardAct);
    importKeyMenu->addAction(importKeyFromKeyServerAct);
    keyMenu->addAction(exportKeyToFileAct);
    keyMenu->addAction(exportKeyToClipboardAct);
    keyMenu->addSeparator();
    keyMenu->addAction(deleteCheckedKeysAct);
    keyMenu->addAction(generateKeyDialogAct);
}

void KeyMgmt::createToolBars()
{
    keyToolBar = addToolBar(tr("Key"));
    // saveState() and restoreState() tell toolbars apart by this name. Renaming it makes layouts
    // saved earlier lose their match.
    keyToolBar->setObjectName(QStringLiteral("keytoolbar"));

    auto *toolButton = new QToolButton(this);
    toolButton->setObjectName(QStringLiteral("keyImportButton"));
    toolButton->setMenu(importKeyMenu);
    // A click opens the menu straight away; the button has no action of its own to trigger.
    toolButton->setPopupMode(QToolButton::InstantPopup);
    toolButton->setIcon(QIcon(QStringLiteral(":/key_import.png")));
    toolButton->setToolTip(tr("Import key"));
    toolButton->setText(tr("Import key from"));
    toolButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    keyToolBar->addWidget(toolButton);

    keyToolBar->addSeparator();
    keyToolBar->addAction(deleteCheckedKeysAct);
    keyToolBar->addSeparator();
    keyToolBar->addAction(exportKeyToFileAct);
    keyToolBar->addAction(exportKeyToClipboardAct);
}

// The main window borrows the import actions while this window is hidden; their dialogs
// then belong over the window the user is looking at, not over an invisible one.
QWidget *KeyMgmt::dialogParent()
{
    // This window is also the answer when there is no parent or the parent's window is hidden too,
    // so the result is never null.
    if (isVisible() || !parentWidget() || !parentWidget()->window()->isVisible())
        return this;
    return parentWidget()->window();
}

void KeyMgmt::importKeys(QByteArray inBuffer)
{
    // The buffer is moved on, so it must not be read after this line. dialogParent() is asked
    // again for the result dialog, because windows may have been shown or hidden while the import
    // ran.
    const GpgImportInformation result = KeyList::runImport(dialogParent(), mCtx, std::move(inBuffer));
    KeyImportDetailDialog dialog(mCtx, result, dialogParent());
}

void KeyMgmt::importKeyFromFile()
{
    const QString fileName = QFileDialog::getOpenFileName(
        dialogParent(), tr("Open Key"), QString(),
        tr("Key Files") + QStringLiteral(" (*.asc *.txt);;") + tr("Keyring files")
            + QStringLiteral(" (*.gpg);;All Files (*)"));
    // A null name means the file dialog was cancelled.
    if (fileName.isNull())
        return;
    QByteArray inBuffer;
    if (KeyList::readImportFile(dialogParent(), fileName, fileName, &inBuffer))
        importKeys(inBuffer);
}

void KeyMgmt::importKeyFromClipboard()
{
    // Armoured keys are pure ASCII, so Latin-1 keeps them intact; characters outside Latin-1 in
    // any surrounding text are replaced. An empty clipboard is passed on as an empty buffer.
    importKeys(QApplication::clipboard()->text(QClipboard::Clipboard).toLatin1());
}

void KeyMgmt::importKeyFromKeyServer()
{
    // Modal, but shown without a loop of its own: the call returns at once.
    importDialog = new KeyServerImportDialog(mCtx, mKeyList, this);
    // Opened from the main window while this one is hidden: placed over a hidden window it
    // would come up in the screen's corner.
    if (QWidget *over = dialogParent(); over != this)
        importDialog->move(over->frameGeometry().center() - importDialog->rect().center());
    importDialog->show();
}

void KeyMgmt::exportKeyToFile()
{
    QStringList checked = mKeyList->getChecked();
    QByteArray keyArray;
    // The export comes before the file dialog, so a failure ends here without the user having
    // picked a name for nothing. From here on the code takes checked.first(), which needs a
    // non-empty list.
    if (!exportKeys(&checked, &keyArray))
        return;

    // Fallback for a key whose details can't be read: the id 1234ABCD gives (1234ABCD)_pub.asc.
    // With several keys the first one alone names the file.
    QString proposal = QStringLiteral("(") + checked.first() + QStringLiteral(")_pub.asc");
    if (gpgme_key_t key = mCtx->getKeyDetails(checked.first())) {
        proposal = KeyDetailsDialog::exportFileName(key, QStringLiteral("_pub.asc"));
        // getKeyDetails() hands over a reference, which has to be given back once the name is
        // built.
        gpgme_key_unref(key);
    }
    const QString fileName = QFileDialog::getSaveFileName(
        this, tr("Export Key To File"), proposal, tr("Key Files") + QStringLiteral(" (*.asc *.txt);;All Files (*)"));
    if (fileName.isEmpty())
        return;
    // The status message below is sent after a successful save alone.
    if (!KeyDetailsDialog::saveExport(this, fileName, keyArray))
        return;
    emit statusBarChanged(tr("key(s) exported"));
}

void KeyMgmt::exportKeyToClipboard()
{
    QStringList checked = mKeyList->getChecked();
    QByteArray keyArray;
    if (!exportKeys(&checked, &keyArray))
        return;
    QApplication::clipboard()->setText(QString::fromLatin1(keyArray.constData()), QClipboard::Clipboard);
}

bool KeyMgmt::exportKeys(QStringList *uidList, QByteArray *keyArray)
{
    bool exported = false;
    // The work captures local variables by reference and its result is returned right afterwards,
    // so runForKeys() must not return before the work has ended. If the work is not run, the
    // answer stays false.
    BusyDialog::runForKeys(this, mCtx, uidList->size(), tr("Exporting keys..."),
                           [&] { exported = mCtx->exportKeys(uidList, keyArray); });
    return exported;
}

void KeyMgmt::deleteSelectedKeys()
{
    QStringList selected = mKeyList->getSelected();
    deleteKeysWithWarning(&selected);
}

void KeyMgmt::deleteCheckedKeys()
{
    QStringList checked = mKeyList->getChecked();
    deleteKeysWithWarning(&checked);
}

void KeyMgmt::deleteKeysWithWarning(QStringList *uidList)
{
    // Without this an empty selection would raise a question that names no keys.
    if (uidList->isEmpty())
        return;

    // The names come from the context's cached listing: asking GnuPG key by key would keep
    // the question away for long on many keys.
    QString keynames;
    for (const QString &uid : std::as_const(*uidList)) {
        const GpgKey key = mCtx->getKeyById(uid);
        if (key.id.isEmpty())
            continue;
        // A key without user id is deleted all the same: it is named by its id.
        if (key.name.isEmpty() && key.email.isEmpty()) {
            keynames.append(QStringLiteral("<i>0x") + key.id + QStringLiteral("</i><br/>"));
            continue;
        }
        // User ids are outside text: shown literally, never as markup.
        keynames.append(key.name.toHtmlEscaped());
        keynames.append(QStringLiteral("<i> &lt;"));
        keynames.append(key.email.toHtmlEscaped());
        keynames.append(QStringLiteral("&gt; </i><br/>"));
    }

    // Deleting a private key loses every message encrypted to it: say which ones, and make
    // No the answer that Return gives.
    QString keyPairs;
    for (const QString &uid : std::as_const(*uidList)) {
        const GpgKey key = mCtx->getKeyById(uid);
        if (!key.privkey)
            continue;
        keyPairs.append(QStringLiteral("<i>"));
        keyPairs.append(key.name.isEmpty() ? key.id : key.name.toHtmlEscaped());
        if (!key.email.isEmpty())
            keyPairs.append(QStringLiteral(" &lt;") + key.email.toHtmlEscaped() + QStringLiteral("&gt;"));
        keyPairs.append(QStringLiteral("</i><br/>"));
    }
    // The heading and the consequence are put around the list only if it has entries, so an empty
    // string goes on meaning "no key pairs" when the default button is chosen below.
    if (!keyPairs.isEmpty())
        keyPairs = tr("<br/><b>These keys are key pairs; their private keys are deleted with them:</b><br/>")
            + keyPairs + tr("Messages encrypted to them can no longer be read.<br/>");

    const int ret = scrollingWarning(
        this, tr("Deleting Keys"),
        tr("<b>Are you sure that you want to delete the following keys?.</b><br/><br/>") + keynames + keyPairs
            + tr("<br/>The action can not be undone."),
        QMessageBox::No | QMessageBox::Yes, keyPairs.isEmpty() ? QMessageBox::NoButton : QMessageBox::No);
    // Closing the box or pressing Escape counts as No, so nothing but an explicit Yes deletes.
    if (ret == QMessageBox::Yes)
        BusyDialog::runForKeys(this, mCtx, uidList->size(), tr("Deleting keys..."), [&] { mCtx->deleteKeys(uidList); });
}

void KeyMgmt::generateKeyDialog()
{
    // Run here rather than left open: the dialog must outlive its own busy dialog.
    KeyGenDialog dialog(mCtx, this);
    dialog.exec();
}

void KeyMgmt::showKeyDetails()
{
    const QStringList selected = mKeyList->getSelected();
    // With several rows selected, the details of the first one are shown.
    if (selected.isEmpty())
        return;
    gpgme_key_t key = mCtx->getKeyDetails(selected.first());
    if (!key)
        return;
    KeyDetailsDialog dialog(mCtx, key, nullptr);
    // Balances the reference from getKeyDetails(); the early return above had none to give back.
    gpgme_key_unref(key);
}

void KeyMgmt::closeEvent(QCloseEvent *event)
{
    Settings settings;
    // Written at every close, even if the user has not asked for windows to be remembered: that
    // setting is checked when reading. pos() and size() are the counterparts of move() and
    // resize(), so the values can be applied without correcting for the frame.
    settings.setValue(SettingsKeys::KeyMgmtWindowState, saveState(0));
    settings.setValue(SettingsKeys::KeyMgmtPos, pos());
    settings.setValue(SettingsKeys::KeyMgmtSize, size());
    event->accept();
}
