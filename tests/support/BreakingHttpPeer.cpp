/*
 * Serves scripted HTTP answers on the loopback address so that tests can meet broken transfers:
 * cut bodies, stalls, resets and damaged encodings, beside whole ones. scripted() turns a kind of
 * break into header text, body bytes and a way of ending, and on() or once() files that script
 * under a path. Each connection is read until one full request is in, then answered from the
 * scripts and ended as the script says, so it serves one request. The sockets run on signals, so
 * the thread that owns the peer must spin its event loop while a client waits.
 */
#include "BreakingHttpPeer.h"

#include <QTest>

#include <QTcpSocket>
#include <QTimer>
#include <memory>
#include <sys/socket.h>
#include <zlib.h>

namespace {
QByteArray statusLine(int status) {
    return "HTTP/1.1 " + QByteArray::number(status) + " Scripted\r\n";
}

enum class ChunkedCut { none, insideAChunk, atABoundary };

// `body` in two chunks and the last-chunk mark; cut inside a chunk, the
// second chunk stops halfway; cut at a boundary, the first chunk ends the
// wire. Either way no last chunk follows.
QByteArray chunkedWire(const QByteArray& body, ChunkedCut cut) {
    // For the ten bytes 0123456789 the halves are 01234 and 56789, each under a size line of 5. A
    // cut inside a chunk sends the first chunk, the second size line and only 56; a cut at the
    // boundary stops after the first chunk. The body needs at least two bytes: with one, the first
    // half is empty and its size of 0 reads as the last chunk.
    const QByteArray first = body.left(body.size() / 2);
    const QByteArray rest = body.mid(first.size());
    const QByteArray firstChunk = QByteArray::number(first.size(), 16) + "\r\n" + first + "\r\n";
    const QByteArray head = firstChunk + QByteArray::number(rest.size(), 16) + "\r\n";
    switch (cut) {
    case ChunkedCut::insideAChunk:
        return head + rest.left(rest.size() / 2);
    case ChunkedCut::atABoundary:
        return firstChunk;
    case ChunkedCut::none:
        break;
    }
    return head + rest + "\r\n0\r\n\r\n";
}

QByteArray lengthHeader(qint64 length) {
    return "Content-Length: " + QByteArray::number(length) + "\r\n";
}

// The declared length of a request's body, 0 when it declares none.
qint64 declaredRequestLength(const QByteArray& headerBlock) {
    // Splitting at the line feed leaves a carriage return on each line, which trimmed() removes
    // from the value. A value that is not a number also yields 0.
    for (const QByteArray& line : headerBlock.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length")
            return line.mid(colon + 1).trimmed().toLongLong();
    }
    return 0;
}

// Packs the whole body in one call; windowBits also picks the wrapper that zlib puts round the
// data. Returns an empty array when zlib fails.
QByteArray compressed(const QByteArray& body, int windowBits) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // deflateBound gives the worst-case size, so the single Z_FINISH call below has room to end
    // the stream; the array is then shrunk to the bytes really produced.
    QByteArray out(int(deflateBound(&stream, uLong(body.size()))) + 32, Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.constData()));
    stream.avail_in = uInt(body.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    const int status = ::deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return status == Z_STREAM_END ? out : QByteArray();
}
} // namespace

QByteArray BreakingHttpPeer::gzip(const QByteArray& body) {
    // Adding 16 to the window bits asks zlib for a gzip header and trailer.
    return compressed(body, 16 + MAX_WBITS);
}

QByteArray BreakingHttpPeer::deflate(const QByteArray& body) {
    // Plain window bits give the zlib wrapper, which is what HTTP means by the deflate coding.
    return compressed(body, MAX_WBITS);
}

BreakingHttpPeer::Script BreakingHttpPeer::scripted(Break how, int status, const QByteArray& body,
                                                    const QByteArray& contentType) {
    Script script;
    // The blank line that ends the headers is left out here so that the cases can append their
    // own; answer() adds it.
    script.head = statusLine(status) + "Content-Type: " + contentType + "\r\nConnection: close\r\n";
    switch (how) {
    case Break::none:
        script.head += lengthHeader(body.size());
        script.wire = body;
        break;
    case Break::chunked:
        script.head += "Transfer-Encoding: chunked\r\n";
        script.wire = chunkedWire(body, ChunkedCut::none);
        break;
    case Break::closeDelimited:
        // With neither a length nor chunks declared, the close of the connection is what marks the
        // end of the body.
        script.wire = body;
        break;
    case Break::closedBeforeStatus:
        // An empty head makes answer() send nothing at all, not even the wire bytes.
        script.head.clear();
        break;
    case Break::resetBeforeStatus:
        script.head.clear();
        script.ending = Ending::reset;
        break;
    case Break::stalledBeforeStatus:
        script.head.clear();
        script.ending = Ending::stall;
        break;
    case Break::closedEarly:
        script.head += lengthHeader(body.size());
        // A body of 1000 bytes is declared as 1000 but only 100 are sent; one under ten bytes
        // sends none.
        script.wire = body.left(body.size() / 10);
        break;
    case Break::chunkedCut:
        script.head += "Transfer-Encoding: chunked\r\n";
        script.wire = chunkedWire(body, ChunkedCut::insideAChunk);
        // The same bytes as chunkedClosed, but the connection stays open, so the client sees
        // silence instead of an end.
        script.ending = Ending::stall;
        break;
    case Break::stalled:
        script.head += lengthHeader(body.size());
        script.ending = Ending::stall;
        break;
    case Break::resetAfterHeaders:
        script.head += lengthHeader(body.size());
        script.ending = Ending::reset;
        // The pause lets the client take in the headers first, since a reset may discard data it
        // has not read yet.
        script.endAfterMs = 200;
        break;
    case Break::badCompression:
        // The length matches the bytes sent, so the framing is sound and only the decoding can
        // fail.
        script.head += "Content-Encoding: gzip\r\n" + lengthHeader(body.size());
        script.wire = body;
        break;
    case Break::gzipClosedEarly: {
        const QByteArray packed = gzip(body);
        // The length counts the packed bytes, as HTTP requires, so the missing half shows against
        // it.
        script.head += "Content-Encoding: gzip\r\n" + lengthHeader(packed.size());
        script.wire = packed.left(packed.size() / 2);
        break;
    }
    case Break::gzipCloseDelimitedCut: {
        const QByteArray packed = gzip(body);
        // No length is declared, so the close looks like a normal end and only the unfinished gzip
        // stream reveals the cut.
        script.head += "Content-Encoding: gzip\r\n";
        script.wire = packed.left(packed.size() / 2);
        break;
    }
    case Break::gzipped: {
        const QByteArray packed = gzip(body);
        script.head += "Content-Encoding: gzip\r\n" + lengthHeader(packed.size());
        script.wire = packed;
        break;
    }
    case Break::chunkedClosed:
        script.head += "Transfer-Encoding: chunked\r\n";
        script.wire = chunkedWire(body, ChunkedCut::insideAChunk);
        break;
    case Break::chunkedClosedAtBoundary:
        script.head += "Transfer-Encoding: chunked\r\n";
        // Each chunk sent is complete; the missing last chunk is the sole sign of the cut.
        script.wire = chunkedWire(body, ChunkedCut::atABoundary);
        break;
    case Break::gzipCloseDelimited:
        script.head += "Content-Encoding: gzip\r\n";
        script.wire = gzip(body);
        break;
    case Break::deflateClosedEarly:
    case Break::deflated: {
        const QByteArray packed = deflate(body);
        script.head += "Content-Encoding: deflate\r\n" + lengthHeader(packed.size());
        script.wire = how == Break::deflated ? packed : packed.left(packed.size() / 2);
        break;
    }
    case Break::chunkedGzipClosed:
    case Break::chunkedGzipClosedAtBoundary:
    case Break::chunkedGzipped:
        script.head += "Transfer-Encoding: chunked\r\nContent-Encoding: gzip\r\n";
        // The body is packed first and chunked second, so the cuts fall in the gzip stream and not
        // in the plain text.
        script.wire = chunkedWire(gzip(body), how == Break::chunkedGzipped      ? ChunkedCut::none
                                              : how == Break::chunkedGzipClosed ? ChunkedCut::insideAChunk
                                                                                : ChunkedCut::atABoundary);
        break;
    }
    return script;
}

// Fills a data-driven test; the test must fetch the columns by these names and types. "whole" is
// true where the complete body arrives in a form the client can decode, which is why the
// badCompression row is false though no byte is missing.
void BreakingHttpPeer::addTransferRows() {
    QTest::addColumn<Break>("how");
    QTest::addColumn<bool>("whole");
    QTest::newRow("Content-Length, closed after a tenth") << Break::closedEarly << false;
    QTest::newRow("reset after the headers") << Break::resetAfterHeaders << false;
    QTest::newRow("gzip declared, bytes are not") << Break::badCompression << false;
    QTest::newRow("gzip, Content-Length, closed halfway") << Break::gzipClosedEarly << false;
    QTest::newRow("gzip, no length, closed halfway") << Break::gzipCloseDelimitedCut << false;
    QTest::newRow("chunked, cut inside a chunk, closed") << Break::chunkedClosed << false;
    QTest::newRow("chunked, closed at a chunk boundary") << Break::chunkedClosedAtBoundary << false;
    QTest::newRow("chunked gzip, closed at a chunk boundary") << Break::chunkedGzipClosedAtBoundary << false;
    QTest::newRow("complete 200") << Break::none << true;
    QTest::newRow("complete chunked 200") << Break::chunked << true;
    QTest::newRow("complete gzip 200") << Break::gzipped << true;
}

void BreakingHttpPeer::addFramingRows() {
    QTest::addColumn<Break>("how");
    QTest::addColumn<bool>("whole");
    QTest::newRow("Content-Length, plain, cut") << Break::closedEarly << false;
    QTest::newRow("Content-Length, plain, whole") << Break::none << true;
    QTest::newRow("gzip with Content-Length, cut") << Break::gzipClosedEarly << false;
    QTest::newRow("gzip with Content-Length, whole") << Break::gzipped << true;
    QTest::newRow("gzip ended by a close, cut") << Break::gzipCloseDelimitedCut << false;
    QTest::newRow("gzip ended by a close, whole") << Break::gzipCloseDelimited << true;
    QTest::newRow("deflate with Content-Length, cut") << Break::deflateClosedEarly << false;
    QTest::newRow("deflate with Content-Length, whole") << Break::deflated << true;
    QTest::newRow("chunked, cut") << Break::chunkedClosed << false;
    QTest::newRow("chunked, whole") << Break::chunked << true;
    QTest::newRow("chunked gzip, cut") << Break::chunkedGzipClosed << false;
    QTest::newRow("chunked gzip, whole") << Break::chunkedGzipped << true;
}

// Gives 40 for the chunked or compressed bodies that are cut and then ended, and 1 for the rest,
// among them the plain closedEarly and the stalling chunkedCut.
int BreakingHttpPeer::runsFor(Break how) {
    switch (how) {
    case Break::gzipClosedEarly:
    case Break::gzipCloseDelimitedCut:
    case Break::chunkedClosed:
    case Break::deflateClosedEarly:
    case Break::chunkedGzipClosed:
    case Break::chunkedClosedAtBoundary:
    case Break::chunkedGzipClosedAtBoundary:
        return 40;
    default:
        return 1;
    }
}

BreakingHttpPeer::BreakingHttpPeer() {
    // One signal may stand for several waiting connections, so the queue is drained each time.
    connect(this, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = nextPendingConnection())
            accept(socket);
    });
    // No port is given, so the system picks a free one, which url() reads back.
    listen(QHostAddress::LocalHost);
}

BreakingHttpPeer::~BreakingHttpPeer() = default;

void BreakingHttpPeer::on(const QString& path, Script script) {
    m_scripts.insert(path, std::move(script));
}

// These scripts are used up in the order they were added, ahead of the lasting one that on() sets
// for the same path.
void BreakingHttpPeer::once(const QString& path, Script script) {
    m_onceScripts[path].append(std::move(script));
}

QUrl BreakingHttpPeer::url(const QString& path) const {
    QUrl url(QStringLiteral("http://127.0.0.1"));
    url.setPort(serverPort());
    url.setPath(path);
    return url;
}

void BreakingHttpPeer::accept(QTcpSocket* socket) {
    socket->setParent(this);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // A request may arrive in pieces, so the buffer is shared with the handler and outlives each
    // call of it.
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
        buffer->append(socket->readAll());
        // With the blank line at index 100 and a declared body of 20, the answer waits for 100 + 4
        // + 20 = 124 bytes.
        const qsizetype end = buffer->indexOf("\r\n\r\n");
        if (end < 0)
            return;
        // The whole request is read before answering: a peer that closes with
        // unread bytes resets the connection instead of closing it.
        if (buffer->size() < end + 4 + declaredRequestLength(buffer->left(end)))
            return;
        // Bytes that arrive later must not trigger a second answer on this socket.
        disconnect(socket, &QTcpSocket::readyRead, socket, nullptr);
        // "GET /a HTTP/1.1" yields "/a". The target is matched as sent, so a query string or
        // percent-encoding is part of the key.
        const QList<QByteArray> requestLine = buffer->left(buffer->indexOf("\r\n")).split(' ');
        answer(socket, requestLine.size() > 1 ? QString::fromLatin1(requestLine.at(1)) : QString());
    });
}

void BreakingHttpPeer::answer(QTcpSocket* socket, const QString& path) {
    QList<Script>& queued = m_onceScripts[path];
    const auto it = m_scripts.constFind(path);
    if (queued.isEmpty() && it == m_scripts.constEnd()) {
        socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
        return;
    }
    // Requests that got the 404 above are not counted.
    ++m_requests[path];
    // With two queued scripts and a lasting one, the third request is the first to get the lasting
    // one; without a lasting one it gets the 404.
    const Script script = queued.isEmpty() ? *it : queued.takeFirst();
    if (!script.head.isEmpty())
        socket->write(script.head + "\r\n" + script.wire);
    if (script.ending == Ending::stall)
        return; // open until the client goes
    // Captures by value because it may run from a timer after this method has returned.
    const auto end = [socket, ending = script.ending] {
        if (ending == Ending::reset)
            reset(socket);
        else
            socket->disconnectFromHost();
    };
    // Nothing was written, so there is no flush to wait for, and the script's delay is not
    // applied.
    if (script.head.isEmpty()) {
        end();
        return;
    }
    // Everything handed to the kernel first, then the pause, then the end.
    auto started = std::make_shared<bool>(false);
    // bytesWritten can fire several times; the flag keeps it to one timer. The socket is the
    // timer's context, so the end is dropped if the client leaves and the socket is deleted first.
    const auto whenFlushed = [socket, end, started, delay = script.endAfterMs] {
        if (*started || socket->bytesToWrite() > 0)
            return;
        *started = true;
        QTimer::singleShot(delay, socket, end);
    };
    connect(socket, &QTcpSocket::bytesWritten, socket, whenFlushed);
    // Covers the case where the data has already gone out and no further signal would come.
    whenFlushed();
}

void BreakingHttpPeer::reset(QTcpSocket* socket) {
    // A zero linger time makes the close send a reset instead of a FIN.
    const linger immediate{1, 0};
    ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &immediate, sizeof immediate);
    // abort() drops whatever is still in the write buffer, hence the wait for the flush in
    // answer(). The linger option has to be set before it, while the descriptor is still open.
    socket->abort();
}
