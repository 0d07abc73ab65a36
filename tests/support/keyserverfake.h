#pragma once

// A small HKP keyserver on 127.0.0.1 for the keyserver tests: it records every request and
// answers through a handler that each test sets.

#include "core/settings.h"
#include "net/hkpclient.h"

#include <QByteArray>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

#include <functional>

class FakeKeyServer : public QObject
{
public:
    struct Answer {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "text/plain";
        // When set, only this many bytes of the reply go out; then the server falls silent
        // and keeps the connection open (0: it never answers).
        qsizetype stallAfter = -1;
    };
    struct Request {
        QString path;
        QUrlQuery query;
        QString value(const char *name) const
        {
            return query.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded);
        }
    };

    std::function<Answer(const Request &)> handler;
    QList<Request> requests;

    FakeKeyServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket);
        });
        m_server.listen(QHostAddress::LocalHost);
    }

    quint16 port() const { return m_server.serverPort(); }

    // Connections the client has not closed yet.
    qsizetype openConnections() const { return findChildren<QTcpSocket *>().size(); }

    // Answers op=get for exactly SEARCH with KEY, everything else with 404 "Not Found".
    void serveKey(const QString &search, const QByteArray &key)
    {
        handler = [search, key](const Request &r) {
            if (r.value("op") == QLatin1String("get") && r.value("search") == search)
                return Answer{200, key};
            return Answer{404, "Not Found"};
        };
    }

    // Makes this server the program's default keyserver, as the verification views use it.
    void makeDefault() const
    {
        Hkp::setHkpPort(port());
        Settings().setValue(SettingsKeys::DefaultKeyServer, QStringLiteral("http://127.0.0.1"));
    }

    // A port on which nothing listens.
    static quint16 deadPort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        return probe.serverPort();
    }

private:
    void serve(QTcpSocket *socket)
    {
        socket->setParent(this);
        auto *buffer = new QByteArray;
        connect(socket, &QTcpSocket::disconnected, socket, [socket, buffer] {
            delete buffer;
            socket->deleteLater();
        });
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            if (!buffer->contains("\r\n\r\n"))
                return;
            const QList<QByteArray> requestLine = buffer->left(buffer->indexOf("\r\n")).split(' ');
            buffer->clear();
            const QUrl target(QString::fromLatin1(requestLine.value(1)));
            Request request{target.path(), QUrlQuery(target)};
            requests << request;
            const Answer answer = handler ? handler(request) : Answer{404, "Not Found"};
            QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + " Whatever\r\n";
            head += "Content-Type: " + answer.contentType + "\r\n";
            head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
            head += "Connection: close\r\n\r\n";
            if (answer.stallAfter >= 0) {
                socket->write((head + answer.body).left(answer.stallAfter));
                return;
            }
            socket->write(head + answer.body);
            socket->disconnectFromHost();
        });
    }

    QTcpServer m_server;
};
