#include "StreamingHttpPeer.h"

#include <QFile>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

StreamingHttpPeer::StreamingHttpPeer() {
    connect(this, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = nextPendingConnection())
            accept(socket);
    });
    listen(QHostAddress::LocalHost);
}

StreamingHttpPeer::~StreamingHttpPeer() = default;

void StreamingHttpPeer::on(const QString& path, Script script) {
    m_scripts.insert(path, std::move(script));
}

QUrl StreamingHttpPeer::url(const QString& path) const {
    QUrl url(QStringLiteral("http://127.0.0.1"));
    url.setPort(serverPort());
    url.setPath(path);
    return url;
}

void StreamingHttpPeer::accept(QTcpSocket* socket) {
    socket->setParent(this);
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
        buffer->append(socket->readAll());
        const qsizetype end = buffer->indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> requestLine = buffer->left(buffer->indexOf("\r\n")).split(' ');
        disconnect(socket, &QTcpSocket::readyRead, socket, nullptr);
        const QString path = requestLine.size() > 1 ? QString::fromLatin1(requestLine.at(1)) : QString();
        start(socket, path);
    });
}

void StreamingHttpPeer::start(QTcpSocket* socket, const QString& path) {
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    const auto it = m_scripts.constFind(path);
    if (it == m_scripts.constEnd()) {
        socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
        return;
    }
    const Script script = *it;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(script.status) +
                      " Status\r\nContent-Type: " + script.contentType + "\r\nConnection: close\r\n";
    if (script.declaredLength)
        head += "Content-Length: " + QByteArray::number(*script.declaredLength) + "\r\n";
    socket->write(head + "\r\n");

    auto remaining = std::make_shared<qint64>(script.bodyBytes);
    auto* timer = new QTimer(socket);
    timer->setInterval(script.intervalMs);
    const QByteArray chunk(script.chunkBytes, script.fill);
    connect(timer, &QTimer::timeout, socket, [this, socket, timer, remaining, chunk, path] {
        if (socket->state() != QAbstractSocket::ConnectedState) {
            timer->stop();
            return;
        }
        // Keeps the peer's own buffer small: the client sets the pace.
        if (socket->bytesToWrite() > 4 * chunk.size())
            return;
        const qint64 size = *remaining < 0 ? chunk.size() : std::min<qint64>(chunk.size(), *remaining);
        if (size > 0) {
            socket->write(chunk.constData(), size);
            m_sent[path] += size;
            if (*remaining > 0)
                *remaining -= size;
        }
        if (*remaining == 0) {
            timer->stop();
            socket->disconnectFromHost();
        }
    });
    connect(socket, &QTcpSocket::disconnected, this, [this, remaining, path] {
        if (*remaining != 0)
            ++m_abandoned[path];
    });
    timer->start();
}

namespace {
// The last of the three numbers in a tcp_rmem/tcp_wmem file: the most the
// kernel's autotuning may give one socket.
qint64 largestBuffer(const char* path, qint64 fallback) {
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
        return fallback;
    const QList<QByteArray> fields = file.readAll().simplified().split(' ');
    bool ok = false;
    const qint64 value = fields.isEmpty() ? 0 : fields.last().toLongLong(&ok);
    return ok && value > 0 ? value : fallback;
}
} // namespace

qint64 StreamingHttpPeer::inFlightAllowance() {
    constexpr qint64 megabyte = 1024 * 1024;
    return largestBuffer("/proc/sys/net/ipv4/tcp_rmem", 32 * megabyte) +
           largestBuffer("/proc/sys/net/ipv4/tcp_wmem", 4 * megabyte) + megabyte;
}
