#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

class QComboBox;
class QLabel;
class QLineEdit;
class QNetworkReply;
class QPushButton;
class QTableWidget;
class KeyList;

namespace GpgME {
class GpgContext;
}

// Searches an HKP keyserver and fetches keys from it. Also used without being shown, to fetch
// the keys of signers that are missing from the keyring.
class KeyServerImportDialog : public QDialog
{
    Q_OBJECT

public:
    // One key of an index response.
    struct IndexKey {
        QStringList uids;
        QDateTime created; // invalid when the server sent no usable time
        QString keyId;     // as the server sent it
        QString tag;       // "expired", "revoked", "disabled" or empty
        bool struckOut = false;
    };

    enum class IndexOutcome {
        Keys,                   // an index, possibly empty
        NoKeysFound,
        TooManyResponses,
        InsufficientlySpecific,
        ServerMessage,          // an error page whose reason is shown as it is
        Unreachable             // nothing usable came back
    };

    struct IndexResponse {
        IndexOutcome outcome = IndexOutcome::Unreachable;
        QString serverMessage;
        QList<IndexKey> keys;
    };

    KeyServerImportDialog(GpgME::GpgContext *ctx, KeyList *keyList, QWidget *parent = nullptr);

    // Fetches KEYIDS from the default keyserver; the dialog need not be visible.
    void import(const QStringList &keyIds);
    void import(const QStringList &keyIds, const QUrl &keyServer);
    void importKeys(const QByteArray &data);

    // Reads a search reply's body. HTTPSTATUS is the reply's HTTP status (0 when there was
    // none), FAILED whether the network layer reported an error. Never fails on bad input.
    static IndexResponse parseIndexResponse(const QByteArray &body, int httpStatus, bool failed);

    static QUrl searchUrl(const QString &keyServer, const QString &text);
    static QUrl fetchUrl(const QUrl &keyServer, const QString &keyId);

    // Of the key material DATA, keeps only the keys whose fingerprint, key id or one of whose
    // subkeys matches KEYID, armoured. A keyserver is not trusted to send only what was asked.
    static QByteArray keepRequestedKeys(const QByteArray &data, const QString &keyId);

    // The port of plain HKP ("http" entries); tests point it at a local server.
    static quint16 hkpPort();
    static void setHkpPort(quint16 port);

public slots:
    void search();
    void import();

private slots:
    void searchFinished();
    void importFinished();

private:
    void setMessage(const QString &text, bool error);
    QPushButton *createButton(const QString &text, const char *member);
    QComboBox *createComboBox();
    void createKeysTable();
    void showIndex(const IndexResponse &response);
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
};
