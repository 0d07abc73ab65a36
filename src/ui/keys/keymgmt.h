#pragma once

#include <QByteArray>
#include <QMainWindow>
#include <QStringList>

class QAction;
class QCloseEvent;
class QMenu;
class QToolBar;

class KeyList;
class KeyServerImportDialog;

namespace GpgME {
class GpgContext;
}

// The key management window: a key list with menus and a toolbar to import, export, delete,
// generate and inspect keys. The main window keeps one, hidden while not in use.
class KeyMgmt : public QMainWindow
{
    Q_OBJECT
public:
    KeyMgmt(GpgME::GpgContext *ctx, QWidget *parent = nullptr);

    KeyList *keyList() const { return mKeyList; }
    GpgME::GpgContext *gpgContext() const { return mCtx; }

    // Reused by the main window's "Import Key From..." menu; owned by this window.
    QAction *importKeyFromFileAct = nullptr;
    QAction *importKeyFromClipboardAct = nullptr;
    QAction *importKeyFromKeyServerAct = nullptr;

public slots:
    void importKeyFromFile();
    void importKeyFromClipboard();
    void importKeyFromKeyServer();
    void importKeys(QByteArray inBuffer);
    void exportKeyToFile();
    void exportKeyToClipboard();
    void deleteSelectedKeys();
    void deleteCheckedKeys();
    void generateKeyDialog();
    void showKeyDetails();

signals:
    void statusBarChanged(QString);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void createActions();
    void createMenus();
    void createToolBars();
    void deleteKeysWithWarning(QStringList *uidList);
    // The context's export, off the GUI thread for many keys.
    bool exportKeys(QStringList *uidList, QByteArray *keyArray);
    QWidget *dialogParent();

    GpgME::GpgContext *mCtx;
    KeyList *mKeyList;
    KeyServerImportDialog *importDialog = nullptr; // the last one opened

    QMenu *fileMenu = nullptr;
    QMenu *keyMenu = nullptr;
    QMenu *importKeyMenu = nullptr;
    QToolBar *keyToolBar = nullptr;

    QAction *closeAct = nullptr;
    QAction *exportKeyToFileAct = nullptr;
    QAction *exportKeyToClipboardAct = nullptr;
    QAction *deleteSelectedKeysAct = nullptr;
    QAction *deleteCheckedKeysAct = nullptr;
    QAction *generateKeyDialogAct = nullptr;
    QAction *showKeyDetailsAct = nullptr;
};
