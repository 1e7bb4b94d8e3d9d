#include "engine/ConversationManagerStores.h"

#include "agentservice/EventCoding.h"
#include "foundation/KestrinError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace Orivex {

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

std::optional<QString> recordingFile(const QString& directory) {
    if (directory.isEmpty())
        return std::nullopt;
    QDir dir(directory);
    if (!dir.exists() && !dir.mkpath(QStringLiteral(".")))
        return std::nullopt;
    return dir.absoluteFilePath(EventStore::fileName());
}

} // namespace

EventStore::EventStore()
    : EventStore(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)) {}

EventStore::EventStore(const QString& directory)
    : m_eventsFile(recordingFile(directory)) {}

void EventStore::record(const OrivexService::OrivexEvent& event) {
    m_events.append(event);
    if (!m_eventsFile)
        return;

    const QString& path = *m_eventsFile;
    // The name is fixed and the directory is ours; a link planted under that
    // name must not redirect the write elsewhere.
    if (QFileInfo(path).isSymLink())
        throw Kestrin::GenericError(
            QStringLiteral("Refusing to write the event recording through a link: %1").arg(path));

    const QByteArray bytes = OrivexService::encodeEvents(m_events, QJsonDocument::Indented);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Kestrin::GenericError(
            QStringLiteral("Cannot open the event recording %1: %2").arg(path, file.errorString()));
    // The temporary file becomes the recording on commit, so it must already
    // be owner-only when it takes the name.
    file.setPermissions(kOwnerOnly);
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw Kestrin::GenericError(
            QStringLiteral("Cannot write the event recording %1: %2").arg(path, file.errorString()));
}

void EventStore::clear() {
    m_events.clear();
    if (!m_eventsFile)
        return;
    QFile file(*m_eventsFile);
    if (file.exists() && !file.remove())
        throw Kestrin::GenericError(QStringLiteral("Cannot remove the event recording %1: %2")
                                        .arg(*m_eventsFile, file.errorString()));
}

} // namespace Orivex
