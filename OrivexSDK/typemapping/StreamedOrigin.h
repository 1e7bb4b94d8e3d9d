#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

namespace Orivex {

// What the reader of a growing JSON text knows about a value it answered,
// for a consumer that converts the answers again at every step: the
// containers still open where the text stops, from the outside in. An array
// among them begins with its complete elements, which never change for as
// long as the reader's history goes on; everything after them may.
struct StreamedJsonOrigin {
    struct Level {
        // Which container of the history.
        quint64 container = 0;
        bool isObject = false;
        // An array's complete elements, which lead it.
        qsizetype complete = 0;
        // Whether the value holds the open member (an array's last element,
        // an object's member under `openKey`); when it does and another
        // level follows, that member is the next level's container.
        bool openShown = false;
        QString openKey;
    };
    // Names the reader and its history: another number for another reader,
    // and for a reader that was reset or went back to an earlier point.
    quint64 history = 0;
    // Names the answer: another number for every answer of every reader.
    quint64 answer = 0;
    QList<Level> levels;
};

} // namespace Orivex
