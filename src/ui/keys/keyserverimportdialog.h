#pragma once

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <QUrl>

class GpgImportInformation;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class KeyList;

namespace GpgME {
class GpgContext;
}
namespace Hkp {
class Request;
struct IndexResponse;
}

// The keyserver dialog: searches an HKP keyserver and fetches keys from it. Also used without
// being shown, to fetch the keys of signers that are missing from the keyring.
class KeyServerImportDialog : public QDialog
{
    Q_OBJECT

public:
    KeyServerImportDialog(GpgME::GpgContext *ctx, KeyList *keyList, QWidget *parent = nullptr);

    // Fetches KEYIDS from the default keyserver; the dialog need not be visible.
    void import(const QStringList &keyIds);
    void import(const QStringList &keyIds, const QUrl &keyServer);
    GpgImportInformation importKeys(const QByteArray &data);
    // For a fetch in the background that nobody waits on: the dialog deletes itself once no
    // search or fetch is under way any more (at once when none is).
    void deleteWhenIdle();

public slots:
    void search();
    void import();

private slots:
    void searchFinished();
    void importFinished();
    // Stops every search and fetch still under way.
    void cancelRequests();

private:
    void setMessage(const QString &text, bool error);
    QPushButton *createButton(const QString &text, const char *member);
    QComboBox *createComboBox();
    void createKeysTable();
    void startSearch();
    void updateBusy();
    bool isBusy() const;
    void showIndex(const Hkp::IndexResponse &response);
    void fetchKeys(const QStringList &keyIds, const QUrl &keyServer, const QString &entry);
    void rememberKeyServer(const QString &keyServer);
    QWidget *resultOwner();

    GpgME::GpgContext *m_ctx;
    KeyList *m_keyList; // kept for the creator; the dialog itself does not use it
    QLineEdit *m_searchLineEdit = nullptr;
    QComboBox *m_keyServerComboBox = nullptr;
    QTableWidget *m_keysTable = nullptr;
    QLabel *m_message = nullptr;
    QLabel *m_icon = nullptr;
    QPushButton *m_closeButton = nullptr;
    QPushButton *m_importButton = nullptr;
    QPushButton *m_searchButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QProgressBar *m_busyBar = nullptr;
    Hkp::Request *m_search = nullptr; // the search under way; a new one replaces it
    QList<Hkp::Request *> m_fetches;
    bool m_deleteWhenIdle = false;
};
