#include "agentservice/inprocess/RecordedEvents.h"

#include <QDir>

// A static library's resources are registered only when something refers to
// their initialiser, and Q_INIT_RESOURCE must be used outside any namespace.
static void registerRecordings() {
    static const bool registered = [] {
        Q_INIT_RESOURCE(recordings);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace OrivexService {

namespace {
const QString recordingsDirectory = QStringLiteral(":/orivexservice/recordings");
}

QStringList bundledRecordingNames() {
    registerRecordings();
    QStringList names;
    for (const QString& file :
         QDir(recordingsDirectory).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name))
        names.append(file.chopped(5));
    return names;
}

QString bundledRecordingPath(const QString& name) {
    registerRecordings();
    // Only plain names: nothing that could step out of the recordings folder.
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || name.contains(QLatin1Char('/')) ||
        name.contains(QLatin1Char('\\')))
        return QString();
    return recordingsDirectory + QLatin1Char('/') + name + QStringLiteral(".json");
}

} // namespace OrivexService
