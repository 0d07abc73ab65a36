#include "net/hkprequest.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace Hkp {

namespace {

constexpr int DefaultTimeout = 20000;
// A slow line may take longer for a big key, as long as data keeps coming; a server that
// trickles a byte now and then is still stopped in the end.
constexpr int DeadlineFactor = 6;
int s_timeout = DefaultTimeout;

} // namespace

int Request::timeout()
{
    return s_timeout;
}

void Request::setTimeout(int msecs)
{
    s_timeout = msecs;
}

Request::Request(const QUrl &url, qint64 sizeLimit, QObject *parent)
    : QObject(parent)
    , m_url(url)
    , m_sizeLimit(sizeLimit)
    , m_manager(new QNetworkAccessManager(this))
{
    m_idle.setSingleShot(true);
    m_deadline.setSingleShot(true);
    connect(&m_idle, &QTimer::timeout, this, [this] { stop(Failure::TimedOut); });
    connect(&m_deadline, &QTimer::timeout, this, [this] { stop(Failure::TimedOut); });

    m_reply = m_manager->get(QNetworkRequest(url));
    connect(m_reply, &QNetworkReply::readyRead, this, &Request::readBody);
    connect(m_reply, &QNetworkReply::finished, this, [this] {
        readBody();
        if (!m_running) // the last piece was too much
            return;
        m_running = false;
        m_idle.stop();
        m_deadline.stop();
        m_httpStatus = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (m_reply->error() != QNetworkReply::NoError) {
            m_failure = Failure::Network;
            m_networkError = int(m_reply->error());
        }
        emit finished();
    });
    m_idle.start(s_timeout);
    m_deadline.start(s_timeout * DeadlineFactor);
}

Request::~Request()
{
    cancel();
}

void Request::readBody()
{
    if (!m_running)
        return;
    m_body += m_reply->readAll();
    m_idle.start(s_timeout);
    if (m_body.size() > m_sizeLimit)
        stop(Failure::TooLarge);
}

// Ends the transfer without waiting for the reply's own end.
void Request::abortReply()
{
    m_running = false;
    m_idle.stop();
    m_deadline.stop();
    m_reply->disconnect(this);
    m_reply->abort();
}

void Request::stop(Failure failure)
{
    if (!m_running)
        return;
    m_httpStatus = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    abortReply();
    m_failure = failure;
    m_body.clear();
    emit finished();
}

void Request::cancel()
{
    if (m_running)
        abortReply();
}

} // namespace Hkp
