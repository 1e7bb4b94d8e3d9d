#pragma once

#include <QString>
#include <QStringList>

namespace OrivexService {

// The recorded-event files compiled into this library ("Message",
// "FlarionChunk"), in the format of EVENTS.md.
QStringList bundledRecordingNames();
// The resource path of a bundled recording (":/orivexservice/recordings/<name>.json"),
// whether or not it exists; empty for a name with a path separator or a
// leading dot. Makes sure the library's resources are registered.
QString bundledRecordingPath(const QString& name);

} // namespace OrivexService
