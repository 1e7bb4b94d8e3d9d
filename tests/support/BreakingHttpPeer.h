#pragma once

#include <QByteArray>
#include <QHash>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

// A raw HTTP/1.1 peer on 127.0.0.1 whose answers break off the way real
// connections do: a body shorter than its Content-Length, a chunked body cut
// inside a chunk or at a chunk boundary, a connection that goes silent after the status line, a
// reset after the headers, a body that does not decompress, a compressed or
// chunked body cut by a close. Whole answers (any status) are sent as well,
// so one table can hold both. Each request is read in full (headers and a
// Content-Length body) before the answer goes out. Unknown paths get an
// empty 404.
class BreakingHttpPeer : public QTcpServer {
public:
    enum class Break {
        none,                // the whole body, then the connection closes
        chunked,             // the whole body in two chunks and the last-chunk mark
        closeDelimited,      // no Content-Length: the whole body, then closed (a whole answer)
        closedBeforeStatus,  // closed once the request is read, before any byte of an answer
        resetBeforeStatus,   // reset once the request is read, before any byte of an answer
        stalledBeforeStatus, // no byte of an answer, the connection kept open
        closedEarly,         // Content-Length of the whole body; a tenth of it, then closed
        // Chunked; the last chunk stops halfway and the connection stays open.
        chunkedCut,
        stalled,           // Content-Length, then no byte more and the connection kept open
        resetAfterHeaders, // Content-Length, then the connection is reset
        badCompression,    // declared gzip, but the bytes are not
        // The body gzipped, with the Content-Length of the gzipped bytes;
        // half of them, then closed.
        gzipClosedEarly,
        // The body gzipped, no Content-Length; half of it, then closed.
        gzipCloseDelimitedCut,
        // Chunked; the last chunk stops halfway, then the connection closes.
        chunkedClosed,
        // The whole body gzipped, with the Content-Length of the gzipped bytes.
        gzipped,
        // The whole body gzipped, no Content-Length: all of it, then closed.
        gzipCloseDelimited,
        // The body as a zlib deflate stream, with the Content-Length of the
        // deflated bytes; half of them, then closed.
        deflateClosedEarly,
        // The whole body deflated, with the Content-Length of the deflated bytes.
        deflated,
        // The body gzipped, then chunked; the last chunk stops halfway, then
        // the connection closes.
        chunkedGzipClosed,
        // The whole body gzipped, then chunked, with the last-chunk mark.
        chunkedGzipped,
        // Chunked; the first of two chunks whole, then the connection closes
        // at that chunk's end, without the second chunk or the last-chunk
        // mark.
        chunkedClosedAtBoundary,
        // The body gzipped, then chunked as above: the first chunk whole,
        // then closed at its end.
        chunkedGzipClosedAtBoundary,
    };
    // Runs a row of `how` takes to show a race between the last bytes and
    // the close: 40 for the shapes whose cut the client must see in the
    // framing or the compressed stream, 1 for the rest.
    static int runsFor(Break how);
    // The rows (columns "how" and "whole") every consumer of a download goes
    // through: a body that breaks off in transfer, however it is framed or
    // encoded, is never handed on; a whole one is.
    static void addTransferRows();
    // The rows (columns "how" and "whole") of the six framings of a body
    // (Content-Length plain, gzip and deflate; gzip ended by a close; chunked
    // plain and gzip), each cut in transfer and whole.
    static void addFramingRows();
    enum class Ending { close, reset, stall };
    struct Script {
        QByteArray head; // status line and header lines, each ending in CRLF; empty: no head at all
        QByteArray wire; // what follows the blank line, exactly as sent
        Ending ending = Ending::close;
        // Pause between the last byte written and a close or reset, so the
        // client has read the head before the connection goes.
        int endAfterMs = 0;
    };

    // An answer with `status` carrying `body`, broken as `how` says.
    static Script scripted(Break how, int status, const QByteArray& body,
                           const QByteArray& contentType = QByteArrayLiteral("application/octet-stream"));

    // The body as a gzip stream (with its header and trailer), and as a
    // zlib-wrapped deflate stream.
    static QByteArray gzip(const QByteArray& body);
    static QByteArray deflate(const QByteArray& body);

    BreakingHttpPeer();
    ~BreakingHttpPeer() override;

    void on(const QString& path, Script script);
    // Answers the next request for `path` with `script`, once, before the
    // script set with on() (scripts queued this way go out in their order).
    void once(const QString& path, Script script);
    QUrl url(const QString& path) const;
    // Requests read in full for `path`.
    int requests(const QString& path) const { return m_requests.value(path); }

private:
    void accept(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const QString& path);
    static void reset(QTcpSocket* socket);

    QHash<QString, Script> m_scripts;
    QHash<QString, QList<Script>> m_onceScripts;
    QHash<QString, int> m_requests;
};
