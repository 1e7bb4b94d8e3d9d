#pragma once

#include <QHash>
#include <QTcpServer>
#include <QUrl>
#include <optional>

class QTcpSocket;

// A plain HTTP/1.1 peer on 127.0.0.1 that streams its bodies on a schedule:
// bodies with no end, bodies larger than they declare, one byte every so
// often, or given bytes paced as a slow link sends them (with byte ranges).
// (HttpTestServer answers with whole bodies only.) Unknown paths get 404.
// Each connection is closed after its body.
class StreamingHttpPeer : public QTcpServer {
public:
    struct Script {
        int status = 200;
        QByteArray contentType = QByteArrayLiteral("application/octet-stream");
        // The Content-Length header sent; none sends no length (the body then
        // ends when the connection closes).
        std::optional<qint64> declaredLength;
        // Bytes actually sent; negative for a body that never ends.
        qint64 bodyBytes = 0;
        // Bytes per write, and the pause between writes.
        int chunkBytes = 64 * 1024;
        int intervalMs = 0;
        char fill = 'x';
        // When not empty, the fill is these bytes over and over (from their
        // start at each write), in place of `fill`.
        QByteArray fillBytes;
        // Bytes sent before the fill, counted in `bodyBytes`; not used with
        // `body`.
        QByteArray head;
        // When not empty, the bytes sent, in place of `bodyBytes` bytes of
        // `fill`, with their Content-Length (`declaredLength` is not used)
        // and "Accept-Ranges: bytes"; a request for one range of them
        // ("Range: bytes=first-[last]" or "bytes=-suffix") gets that range as
        // a 206 answer, an unsatisfiable one a 416.
        QByteArray body;
    };

    StreamingHttpPeer();
    ~StreamingHttpPeer() override;

    void on(const QString& path, Script script);
    QUrl url(const QString& path) const;
    // Body bytes written so far on every connection for `path`.
    qint64 bytesSent(const QString& path) const { return m_sent.value(path); }
    // Connections for `path` the client closed before the body ended.
    int abandoned(const QString& path) const { return m_abandoned.value(path); }
    // Requests for `path`, and the Range header of each (empty: none).
    QList<QByteArray> ranges(const QString& path) const { return m_ranges.value(path); }

    // What the loopback connection itself can hold between a sender and a
    // reader that has stopped reading: the largest send and receive buffers
    // the kernel may give a socket, plus a megabyte for both ends' own
    // buffers. Bytes a peer got out beyond what its client read can be no
    // more than this once the client bounds its own read-ahead.
    static qint64 inFlightAllowance();

private:
    void accept(QTcpSocket* socket);
    void start(QTcpSocket* socket, const QString& path, const QByteArray& range);

    QHash<QString, Script> m_scripts;
    QHash<QString, qint64> m_sent;
    QHash<QString, int> m_abandoned;
    QHash<QString, QList<QByteArray>> m_ranges;
};
