#pragma once

// One GET to a keyserver, bounded in time and size. A server that accepts the connection and
// never answers, or streams without end, must not keep the caller waiting or fill its memory.

#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

namespace Hkp {

class Request : public QObject
{
    Q_OBJECT

public:
    enum class Failure {
        None,
        Network, // no connection, or an HTTP error status (the body is kept)
        TimedOut,
        TooLarge
    };

    static constexpr qint64 IndexSizeLimit = 4 * 1024 * 1024;
    // Keys with many signatures run to megabytes on the older servers.
    static constexpr qint64 KeySizeLimit = 16 * 1024 * 1024;

    // Starts at once; finished() follows exactly once unless the request is cancelled first.
    Request(const QUrl &url, qint64 sizeLimit, QObject *parent = nullptr);
    ~Request() override;

    QUrl url() const { return m_url; }
    bool isRunning() const { return m_running; }
    Failure failure() const { return m_failure; }
    bool failed() const { return m_failure != Failure::None; }
    // The network layer's error code, for the diagnostic line.
    int networkError() const { return m_networkError; }
    int httpStatus() const { return m_httpStatus; }
    QByteArray body() const { return m_body; }

    // Aborts a running request quietly: finished() is not emitted.
    void cancel();

    // Milliseconds a request may wait for data; tests shorten it.
    static int timeout();
    static void setTimeout(int msecs);

signals:
    void finished();

private:
    void readBody();
    void abortReply();
    void stop(Failure failure);

    QUrl m_url;
    qint64 m_sizeLimit;
    QNetworkAccessManager *m_manager;
    QNetworkReply *m_reply = nullptr;
    QTimer m_idle;     // since the last data
    QTimer m_deadline; // in all
    QByteArray m_body;
    Failure m_failure = Failure::None;
    int m_networkError = 0;
    int m_httpStatus = 0;
    bool m_running = true;
};

} // namespace Hkp
