// Documents are checked before the PDF library opens them: a page tree that
// is not a tree (the library goes round it for ever) and streams that inflate
// to hundreds of megabytes are refused, off the UI thread; ordinary documents
// pass. The hostile documents are generated here, small.

#include "media/PdfDocumentSource.h"
#include "media/PdfSafety.h"
#include "support/HttpTestServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <zlib.h>

using namespace Orivex;
using namespace Qt::StringLiterals;

namespace {

// A PDF made of the given objects (numbered from 1), with a cross-reference
// table so that the PDF library reads it as it is.
QByteArray pdfOf(const QList<QByteArray>& objects) {
    QByteArray out = "%PDF-1.5\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets.append(out.size());
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

QByteArray streamObject(const QByteArray& dict, const QByteArray& data) {
    return "<< " + dict + " /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data +
           "\nendstream";
}

QByteArray deflated(const QByteArray& data) {
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.constData()),
              uLong(data.size()), 9);
    out.truncate(qsizetype(size));
    return out;
}

// `megabytes` of zeros, deflated chunk by chunk (never held whole).
QByteArray deflatedZeros(int megabytes) {
    z_stream zs{};
    deflateInit(&zs, 9);
    const QByteArray chunk(1 << 20, '\0');
    QByteArray out;
    char buffer[64 * 1024];
    for (int i = 0; i <= megabytes; ++i) {
        const bool last = i == megabytes;
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk.constData()));
        zs.avail_in = last ? 0 : uInt(chunk.size());
        do {
            zs.next_out = reinterpret_cast<Bytef*>(buffer);
            zs.avail_out = sizeof buffer;
            deflate(&zs, last ? Z_FINISH : Z_NO_FLUSH);
            out.append(buffer, qsizetype(sizeof buffer - zs.avail_out));
        } while (zs.avail_out == 0);
    }
    deflateEnd(&zs);
    return out;
}

const QByteArray kPage = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>";

QByteArray simplePdf() {
    return pdfOf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", kPage});
}

// The root lists itself among its kids and claims more pages than it has:
// the PDF library, looking for them, never returns from loading it.
QByteArray cyclicPdf() {
    return pdfOf(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [2 0 R 3 0 R] /Count 5 >>", kPage});
}

// The root's kids lead back to the root.
QByteArray cycleThroughAChild() {
    return pdfOf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
                  kPage, "<< /Type /Pages /Parent 2 0 R /Kids [2 0 R] /Count 1 >>"});
}

// One node listed twice: each level doubles the walk.
QByteArray sharedNodePdf() {
    return pdfOf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [4 0 R 4 0 R] /Count 2 >>",
                  kPage, "<< /Type /Pages /Parent 2 0 R /Kids [3 0 R] /Count 1 >>"});
}

// The cycle hidden in a compressed object stream.
QByteArray cyclicInObjectStream() {
    const QByteArray one = "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >> ";
    const QByteArray two = "<< /Type /Pages /Parent 2 0 R /Kids [2 0 R] /Count 1 >>";
    const QByteArray header = "2 0 4 " + QByteArray::number(one.size()) + " ";
    const QByteArray body = header + one + two;
    // Objects 2 and 4 exist only inside stream 5 (as a cross-reference
    // stream would list them); the check needs no cross-reference.
    return "%PDF-1.5\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n3 0 obj\n" + kPage +
           "\nendobj\n5 0 obj\n" +
           streamObject("/Type /ObjStm /N 2 /First " + QByteArray::number(header.size()) +
                            " /Filter /FlateDecode",
                        deflated(body)) +
           "\nendobj\n%%EOF\n";
}

// A page whose content stream inflates to 300 MB of zeros.
QByteArray bombPdf() {
    static const QByteArray bomb =
        pdfOf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>",
               streamObject("/Filter /FlateDecode", deflatedZeros(300))});
    return bomb;
}

// Writes a document object by object, with cross-reference sections as
// tables or as compressed streams; each section names the objects written
// since the one before (or those named on purpose) and points back at it.
class PdfWriter {
public:
    PdfWriter() { m_out = "%PDF-1.5\n"; }

    // Writes object `number` here; the next section names it.
    qsizetype object(int number, const QByteArray& body) {
        const qsizetype at = m_out.size();
        m_named[number] = at;
        raw(QByteArray::number(number) + " 0 obj\n" + body + "\nendobj\n");
        m_size = std::max(m_size, number + 1);
        return at;
    }
    // Bytes no section names (a definition the cross-reference leaves out).
    void raw(const QByteArray& bytes) { m_out += bytes; }
    // Makes the next section name `number` at `offset`.
    void name(int number, qsizetype offset) { m_named[number] = offset; }

    void table() {
        const qsizetype at = m_out.size();
        m_out += "xref\n";
        if (m_previous < 0)
            m_out += "0 1\n0000000000 65535 f \n";
        for (auto it = m_named.cbegin(); it != m_named.cend(); ++it)
            m_out += QByteArray::number(it.key()) + " 1\n" +
                     QByteArray::number(it.value()).rightJustified(10, '0') + " 00000 n \n";
        m_out += "trailer\n<< /Size " + QByteArray::number(m_size) + " /Root 1 0 R" + previous() + " >>\n";
        end(at);
    }

    // A cross-reference stream as object `number`, its rows PNG-predicted
    // (the way writers commonly store them).
    void stream(int number) {
        const qsizetype at = m_out.size();
        m_named[number] = at;
        m_size = std::max(m_size, number + 1);
        QByteArray rows;
        QByteArray index;
        QByteArray above(7, '\0');
        for (auto it = m_named.cbegin(); it != m_named.cend(); ++it) {
            QByteArray row(7, '\0');
            row[0] = 1;
            for (int b = 0; b < 4; ++b)
                row[1 + b] = char((it.value() >> (8 * (3 - b))) & 0xff);
            rows += '\2';
            for (int c = 0; c < 7; ++c)
                rows += char(row[c] - above[c]);
            above = row;
            index += QByteArray::number(it.key()) + " 1 ";
        }
        const QByteArray data = deflated(rows);
        m_out += QByteArray::number(number) + " 0 obj\n<< /Type /XRef /Size " + QByteArray::number(m_size) +
                 " /W [1 4 2] /Index [" + index + "] /Root 1 0 R" + previous() +
                 " /Filter /FlateDecode /DecodeParms << /Predictor 12 /Columns 7 >> /Length " +
                 QByteArray::number(data.size()) + " >>\nstream\n" + data + "\nendstream\nendobj\n";
        end(at);
    }

    QByteArray bytes() const { return m_out; }

private:
    QByteArray previous() const {
        return m_previous < 0 ? QByteArray() : " /Prev " + QByteArray::number(m_previous);
    }
    void end(qsizetype at) {
        m_out += "startxref\n" + QByteArray::number(at) + "\n%%EOF\n";
        m_previous = at;
        m_named.clear();
    }

    QByteArray m_out;
    QMap<int, qsizetype> m_named;
    qsizetype m_previous = -1;
    int m_size = 1;
};

const QByteArray kCatalog = "<< /Type /Catalog /Pages 2 0 R >>";
const QByteArray kCyclicRoot = "<< /Type /Pages /Kids [2 0 R 3 0 R] /Count 5 >>";
const QByteArray kHarmlessRoot = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";

enum class Sections { table, stream, none };

// The cross-reference names the cyclic root; a harmless definition of the
// same object follows later in the file, where no section names it.
QByteArray cycleBeforeALaterHarmlessDefinition(Sections sections) {
    PdfWriter pdf;
    pdf.object(1, kCatalog);
    pdf.object(2, kCyclicRoot);
    pdf.object(3, kPage);
    pdf.raw("2 0 obj\n" + kHarmlessRoot + "\nendobj\n");
    if (sections == Sections::table)
        pdf.table();
    else if (sections == Sections::stream)
        pdf.stream(4);
    return pdf.bytes();
}

// The harmless definition sits inside the data of a stream that holds the
// word "endobj": a scan that ends objects there reads it as an object.
QByteArray cycleBeforeAStreamHoldingEndobj(Sections sections) {
    PdfWriter pdf;
    pdf.object(1, kCatalog);
    pdf.object(2, kCyclicRoot);
    pdf.object(3, kPage);
    pdf.object(4, streamObject({}, "endobj\n2 0 obj\n" + kHarmlessRoot + "\nendobj\n"));
    if (sections == Sections::table)
        pdf.table();
    else if (sections == Sections::stream)
        pdf.stream(5);
    return pdf.bytes();
}

// Three sections: the first names a harmless root, an update names a cyclic
// one, the last update writes a harmless root again but names the cyclic
// one of the update before: the last definition in the file is not the one
// the document reads.
QByteArray updateNamingAnEarlierCycle(Sections sections) {
    PdfWriter pdf;
    pdf.object(1, kCatalog);
    pdf.object(2, kHarmlessRoot);
    pdf.object(3, kPage);
    sections == Sections::stream ? pdf.stream(4) : pdf.table();
    const qsizetype cyclic = pdf.object(2, kCyclicRoot);
    sections == Sections::stream ? pdf.stream(5) : pdf.table();
    pdf.raw("2 0 obj\n" + kHarmlessRoot + "\nendobj\n");
    pdf.name(2, cyclic);
    sections == Sections::stream ? pdf.stream(6) : pdf.table();
    return pdf.bytes();
}

// The other way round: an update replaces the cyclic root, and the
// document reads the replacement.
QByteArray updateReplacingACycle(Sections sections) {
    PdfWriter pdf;
    pdf.object(1, kCatalog);
    pdf.object(2, kCyclicRoot);
    pdf.object(3, kPage);
    sections == Sections::stream ? pdf.stream(4) : pdf.table();
    pdf.object(2, kHarmlessRoot);
    sections == Sections::stream ? pdf.stream(5) : pdf.table();
    return pdf.bytes();
}

QByteArray fixturePdf() {
    QFile file(qEnvironmentVariable("ORIVEX_TEST_DATA") + u"/report.pdf"_s);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestPdfSafety : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    QString writeFile(const QString& name, const QByteArray& bytes) {
        QFile file(m_dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(bytes);
        return file.fileName();
    }

private Q_SLOTS:
    void check_data() {
        QTest::addColumn<QByteArray>("pdf");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QString>("reason");
        QTest::newRow("shipped report") << fixturePdf() << true << QString();
        QTest::newRow("one page") << simplePdf() << true << QString();
        QTest::newRow("node listing itself") << cyclicPdf() << false << u"a cycle"_s;
        QTest::newRow("cycle through a child") << cycleThroughAChild() << false << u"a cycle"_s;
        QTest::newRow("page node listed twice") << sharedNodePdf() << false << u"a cycle"_s;
        QTest::newRow("cycle inside an object stream") << cyclicInObjectStream() << false << u"a cycle"_s;
        QTest::newRow("decompression bomb") << bombPdf() << false << u"decompression bomb"_s;
        QTest::newRow("not a PDF") << QByteArray("hello, world") << false << u"not a PDF"_s;
        QTest::newRow("form field kids inside a page are no tree nodes")
            << pdfOf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                      "<< /Type /Page /Parent 2 0 R /Annots [<< /Kids [4 0 R 4 0 R] >>] >>",
                      "<< /T (field) >>"})
            << true << QString();
        QTest::newRow("no catalog") << pdfOf({"<< /Type /Pages /Kids [] >>"}) << false << u"no page tree"_s;
        QTest::newRow("empty") << QByteArray() << false << u"not a PDF"_s;
        // What the PDF library reads, not what the file holds last.
        const std::pair<const char*, Sections> forms[] = {
            {"table", Sections::table}, {"stream", Sections::stream}, {"no sections", Sections::none}};
        for (const auto& [form, sections] : forms) {
            QTest::addRow("cycle, harmless definition later (%s)", form)
                << cycleBeforeALaterHarmlessDefinition(sections) << false << u"a cycle"_s;
            QTest::addRow("cycle, harmless definition inside a stream (%s)", form)
                << cycleBeforeAStreamHoldingEndobj(sections) << false << u"a cycle"_s;
        }
        QTest::newRow("update names an earlier cycle (table)")
            << updateNamingAnEarlierCycle(Sections::table) << false << u"a cycle"_s;
        QTest::newRow("update names an earlier cycle (stream)")
            << updateNamingAnEarlierCycle(Sections::stream) << false << u"a cycle"_s;
        QTest::newRow("update replaces a cycle (table)")
            << updateReplacingACycle(Sections::table) << true << QString();
        QTest::newRow("update replaces a cycle (stream)")
            << updateReplacingACycle(Sections::stream) << true << QString();
    }
    void check() {
        QFETCH(QByteArray, pdf);
        QFETCH(bool, readable);
        QFETCH(QString, reason);
        QVERIFY(!pdf.isEmpty() || reason == u"not a PDF"_s);
        QElapsedTimer clock;
        clock.start();
        const PdfSafety::Verdict verdict = PdfSafety::check(pdf);
        QCOMPARE(verdict.readable, readable);
        QVERIFY2(verdict.reason.contains(reason), qPrintable(verdict.reason));
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    }

    void pageTreeSizeIsBounded() {
        QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>"};
        QByteArray kids;
        for (int i = 0; i < 50; ++i)
            kids += QByteArray::number(i + 3) + " 0 R ";
        objects.append("<< /Type /Pages /Kids [" + kids + "] /Count 50 >>");
        for (int i = 0; i < 50; ++i)
            objects.append(kPage);
        const QByteArray pdf = pdfOf(objects);
        QVERIFY(PdfSafety::check(pdf).readable);
        PdfSafety::Limits tight;
        tight.maximumPageNodes = 20;
        const PdfSafety::Verdict verdict = PdfSafety::check(pdf, tight);
        QVERIFY(!verdict.readable);
        QVERIFY(verdict.reason.contains(u"too many nodes"_s));
    }

    // Through the source the views use: the check runs off the UI thread,
    // a hostile document ends as failed and never becomes a local source.
    void sourceReportsHostileDocumentsAsFailed_data() {
        QTest::addColumn<QByteArray>("pdf");
        QTest::addColumn<bool>("failed");
        QTest::newRow("readable") << simplePdf() << false;
        QTest::newRow("cycle") << cyclicPdf() << true;
        QTest::newRow("bomb") << bombPdf() << true;
        QTest::newRow("cycle, harmless definition later")
            << cycleBeforeALaterHarmlessDefinition(Sections::table) << true;
        QTest::newRow("cycle, harmless definition inside a stream")
            << cycleBeforeAStreamHoldingEndobj(Sections::stream) << true;
        QTest::newRow("update replacing a cycle") << updateReplacingACycle(Sections::stream) << false;
    }
    void sourceReportsHostileDocumentsAsFailed() {
        QFETCH(QByteArray, pdf);
        QFETCH(bool, failed);
        for (const QString& via : {u"data"_s, u"file"_s, u"http"_s}) {
            HttpTestServer server;
            server.on("GET", u"/doc.pdf"_s, HttpTestServer::Reply{200, pdf, "application/pdf", 0});
            PdfDocumentSource source;
            if (via == u"data"_s)
                source.setData(pdf);
            else if (via == u"file"_s)
                source.setUrl(QUrl::fromLocalFile(writeFile(u"doc.pdf"_s, pdf)));
            else
                source.setUrl(QUrl(server.baseUrl().toString() + u"/doc.pdf"_s));
            // Nothing is decided on the calling thread.
            QVERIFY(source.localSource().isEmpty());
            QVERIFY(!source.failed());
            QTRY_VERIFY_WITH_TIMEOUT(source.failed() || !source.localSource().isEmpty(), 20000);
            QCOMPARE(source.failed(), failed);
            QCOMPARE(source.localSource().isEmpty(), failed);
            if (!failed) {
                PdfPages pages;
                pages.setSource(source.localSource());
                QCOMPARE(pages.pageCount(), 1);
            }
        }
    }

    // A check that does not end in time counts as unreadable.
    void slowCheckCountsAsUnreadable() {
        PdfDocumentSource source;
        source.setCheckTimeoutMs(0);
        source.setData(bombPdf());
        QTRY_VERIFY_WITH_TIMEOUT(source.failed(), 5000);
        QVERIFY(source.localSource().isEmpty());
    }

    // The page views never open a hostile file, whoever hands it to them.
    void pageViewsRefuseHostileFiles() {
        const QUrl cyclic = QUrl::fromLocalFile(writeFile(u"cyclic.pdf"_s, cyclicPdf()));
        PdfPages pages;
        pages.setSource(cyclic);
        QCOMPARE(pages.pageCount(), 0);
        PdfThumbnail thumbnail;
        thumbnail.setSource(cyclic);
        QCOMPARE(thumbnail.pageCount(), 0);
        const QUrl fine = QUrl::fromLocalFile(writeFile(u"fine.pdf"_s, simplePdf()));
        pages.setSource(fine);
        thumbnail.setSource(fine);
        // Checked off the UI thread before it is opened.
        QTRY_COMPARE_WITH_TIMEOUT(pages.pageCount(), 1, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(thumbnail.pageCount(), 1, 20000);
        // A hostile file given after a fine one empties the views at once.
        pages.setSource(cyclic);
        thumbnail.setSource(cyclic);
        QCOMPARE(pages.pageCount(), 0);
        QCOMPARE(thumbnail.pageCount(), 0);
    }
};

QTEST_MAIN(TestPdfSafety)
#include "tst_pdfsafety.moc"
