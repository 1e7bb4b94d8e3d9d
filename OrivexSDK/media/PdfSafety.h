#pragma once

#include <QByteArray>
#include <QString>

namespace Orivex::PdfSafety {

// Bounds on what one document may make the PDF library do.
struct Limits {
    // Bytes one compressed stream may inflate to, and all of them together.
    qint64 maximumStreamBytes = 256LL * 1024 * 1024;
    qint64 maximumTotalBytes = 1024LL * 1024 * 1024;
    // Page-tree nodes (pages and their groups) one document may have.
    int maximumPageNodes = 100000;
};

struct Verdict {
    bool readable = false;
    QString reason; // why not, for the log; empty when readable
};

// Checks a document before the PDF library opens it, without trusting any
// of it: the file must start like a PDF, its catalog must lead to a page
// tree that is a tree (a node reached twice, a cycle or a shared subtree,
// sends the library round for ever), and no Flate stream may inflate past
// the limits (a decompression bomb). Bounded in time and memory by the
// input and the limits; safe on any thread.
Verdict check(const QByteArray& pdf, const Limits& limits = {});

// The same for a file of at most `maximumFileBytes`; a larger file, or one
// that is not a regular file, is unreadable.
Verdict checkFile(const QString& path, qint64 maximumFileBytes, const Limits& limits = {});

// Whether the document at `path` passed checkFile() in this process and has
// not changed since (same size and modification time). Thread-safe.
bool wasCheckedReadable(const QString& path);

} // namespace Orivex::PdfSafety
