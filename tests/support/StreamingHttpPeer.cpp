/*
 * Answers one HTTP request per connection from a table of scripts keyed by path. accept() gathers
 * bytes until the header block is complete and hands the path and Range value to start(), which
 * writes the response head and leaves the body to a timer owned by the socket. The timer and the
 * disconnect handler share the count of bytes left, which is how a body cut short by the client is
 * told from one that was finished. The counters per path are kept in the peer and outlive the
 * connections.
 */
#include "StreamingHttpPeer.h"

#include <QFile>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

namespace {
// The value of the Range header in a request's header block, empty when
// there is none.
QByteArray rangeHeader(const QByteArray& headerBlock) {
    // Splitting at the line feed leaves a carriage return on each line, which trimmed() takes off
    // the value.
    for (const QByteArray& line : headerBlock.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == "range")
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

// The bytes [first, last] of `size` that `range` asks for; nullopt for one
// that cannot be met; the whole when there is no range or one this peer
// does not read (several ranges, other units).
std::optional<std::pair<qint64, qint64>> rangeOf(const QByteArray& range, qint64 size) {
    static const QRegularExpression pattern(QStringLiteral("^bytes=(\\d*)-(\\d*)$"));
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(range));
    // "bytes=-" matches the pattern but names neither end, so it counts as no range.
    if (range.isEmpty() || !match.hasMatch() ||
        (match.capturedView(1).isEmpty() && match.capturedView(2).isEmpty()))
        return std::pair<qint64, qint64>(0, size - 1);
    if (match.capturedView(1).isEmpty()) {
        // A suffix counts from the end: of 1000 bytes, "bytes=-200" gives 800 to 999, and
        // "bytes=-5000" is held at 0 and gives the whole.
        const qint64 suffix = match.capturedView(2).toLongLong();
        if (suffix <= 0 || size == 0)
            return std::nullopt;
        return std::pair<qint64, qint64>(std::max<qint64>(0, size - suffix), size - 1);
    }
    const qint64 first = match.capturedView(1).toLongLong();
    // An end past the body is cut to its last byte: of 1000 bytes, "bytes=900-5000" gives 900 to
    // 999, while "bytes=1000-" starts past the end and gives nullopt.
    const qint64 last =
        match.capturedView(2).isEmpty() ? size - 1 : std::min(match.capturedView(2).toLongLong(), size - 1);
    if (first >= size || last < first)
        return std::nullopt;
    return std::pair<qint64, qint64>(first, last);
}
} // namespace

StreamingHttpPeer::StreamingHttpPeer() {
    connect(this, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = nextPendingConnection())
            accept(socket);
    });
    // No port is named, so the system picks a free one; url() reads it back through serverPort().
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
    // Shared with the handler because a request may arrive in several pieces, each with its own
    // readyRead.
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
        buffer->append(socket->readAll());
        const qsizetype end = buffer->indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> requestLine = buffer->left(buffer->indexOf("\r\n")).split(' ');
        // The header block stays in the buffer, so without this any later bytes from the client
        // would start a second response on the same socket.
        disconnect(socket, &QTcpSocket::readyRead, socket, nullptr);
        // The request target is used as sent, so a query string is part of the key looked up in
        // m_scripts.
        const QString path = requestLine.size() > 1 ? QString::fromLatin1(requestLine.at(1)) : QString();
        start(socket, path, rangeHeader(buffer->left(end)));
    });
}

void StreamingHttpPeer::start(QTcpSocket* socket, const QString& path, const QByteArray& range) {
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    const auto it = m_scripts.constFind(path);
    if (it == m_scripts.constEnd()) {
        socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
        return;
    }
    // Noted before the range is checked, so a request answered with 416 is listed too; one for an
    // unknown path is not.
    m_ranges[path].append(range);
    // A copy, so a later on() for the same path does not change a response already under way.
    const Script script = *it;
    int status = script.status;
    QByteArray extraHeaders;
    std::optional<qint64> declaredLength = script.declaredLength;
    // What is left to send: the given bytes (from `next` on), or so many
    // bytes of the fill.
    auto remaining = std::make_shared<qint64>(script.bodyBytes);
    auto next = std::make_shared<qint64>(0);
    if (!script.body.isEmpty()) {
        const qint64 size = script.body.size();
        extraHeaders += "Accept-Ranges: bytes\r\n";
        const auto bytes = rangeOf(range, size);
        if (!bytes) {
            socket->write("HTTP/1.1 416 Range Not Satisfiable\r\nContent-Range: bytes */" +
                          QByteArray::number(size) + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
            return;
        }
        // For a body of 1000 bytes, "bytes=200-299" gives status 206, "Content-Range: bytes
        // 200-299/1000", a start at 200 and 100 bytes left to send.
        if (!range.isEmpty() && script.status == 200) {
            status = 206;
            extraHeaders += "Content-Range: bytes " + QByteArray::number(bytes->first) + '-' +
                            QByteArray::number(bytes->second) + '/' + QByteArray::number(size) + "\r\n";
        }
        *next = bytes->first;
        *remaining = bytes->second - bytes->first + 1;
        declaredLength = *remaining;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) +
                      " Status\r\nContent-Type: " + script.contentType + "\r\nConnection: close\r\n" +
                      extraHeaders;
    if (declaredLength)
        head += "Content-Length: " + QByteArray::number(*declaredLength) + "\r\n";
    socket->write(head + "\r\n");

    auto* timer = new QTimer(socket);
    timer->setInterval(script.intervalMs);
    QByteArray chunk;
    if (script.body.isEmpty() && !script.fillBytes.isEmpty()) {
        // With "abc" and a chunk of 8 bytes the loop stops at 9 bytes and truncate leaves
        // "abcabcab".
        while (chunk.size() < script.chunkBytes)
            chunk += script.fillBytes;
        chunk.truncate(script.chunkBytes);
    } else if (script.body.isEmpty()) {
        chunk = QByteArray(script.chunkBytes, script.fill);
    }
    const int chunkBytes = script.chunkBytes;
    const QByteArray body = script.body;
    if (body.isEmpty() && !script.head.isEmpty()) {
        // The head goes out at once, ahead of the timer. With 100 body bytes and a head of 30, 70
        // bytes of fill remain; a negative count is left alone so that the body stays endless.
        socket->write(script.head);
        m_sent[path] += script.head.size();
        if (*remaining > 0)
            *remaining = std::max<qint64>(0, *remaining - script.head.size());
    }
    connect(timer, &QTimer::timeout, socket,
            [this, socket, timer, remaining, next, chunk, chunkBytes, body, path] {
                if (socket->state() != QAbstractSocket::ConnectedState) {
                    timer->stop();
                    return;
                }
                // Keeps the peer's own buffer small: the client sets the pace.
                if (socket->bytesToWrite() > 4 * chunkBytes)
                    return;
                // A negative count asks for a full chunk every time. With 100 bytes left and a
                // chunk of 65536, the last write is 100 bytes.
                const qint64 size = *remaining < 0 ? chunkBytes : std::min<qint64>(chunkBytes, *remaining);
                if (size > 0) {
                    if (body.isEmpty()) {
                        socket->write(chunk.constData(), size);
                    } else {
                        socket->write(body.constData() + *next, size);
                        *next += size;
                    }
                    m_sent[path] += size;
                    if (*remaining > 0)
                        *remaining -= size;
                }
                // Also reached on the first tick when there is no body at all.
                // disconnectFromHost() still sends what the socket has buffered before it closes.
                if (*remaining == 0) {
                    timer->stop();
                    socket->disconnectFromHost();
                }
            });
    // Zero means that the whole body was handed to the socket, not that the client read it. An
    // endless body never gets to zero, so the end of its connection always counts as abandoned.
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
    // The numbers are separated by tabs and end in a newline; simplified() turns that into single
    // spaces, so the last field is a clean number. An empty file fails the conversion and gives
    // the fallback.
    const QList<QByteArray> fields = file.readAll().simplified().split(' ');
    bool ok = false;
    const qint64 value = fields.isEmpty() ? 0 : fields.last().toLongLong(&ok);
    return ok && value > 0 ? value : fallback;
}
} // namespace

qint64 StreamingHttpPeer::inFlightAllowance() {
    constexpr qint64 megabyte = 1024 * 1024;
    // With neither file readable this comes to 32 + 4 + 1 = 37 megabytes.
    return largestBuffer("/proc/sys/net/ipv4/tcp_rmem", 32 * megabyte) +
           largestBuffer("/proc/sys/net/ipv4/tcp_wmem", 4 * megabyte) + megabyte;
}
