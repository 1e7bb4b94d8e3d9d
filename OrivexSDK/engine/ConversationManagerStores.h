#pragma once

#include "agentservice/OrivexEvent.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace Orivex {

// The recommended utterances of the latest agent message.
class UtterancesStore {
public:
    const QStringList& utterances() const { return m_utterances; }
    void setUtterances(QStringList utterances) { m_utterances = std::move(utterances); }

private:
    QStringList m_utterances;
};

// Debug recording of the raw events of the service's stream: kept in memory
// and rewritten whole, after every event, to "OrivexEvents.json" in the
// application's own data directory as one pretty-printed JSON array with
// sorted keys. The file is readable and writable by its owner only.
class EventStore {
public:
    static QString fileName() { return QStringLiteral("OrivexEvents.json"); }

    // Records into the application's data directory (created if needed);
    // without one, only in memory.
    EventStore();
    // Records into `directory` (created if needed); an empty text records in
    // memory only.
    explicit EventStore(const QString& directory);

    // Appends the event, then rewrites the file. Throws Kestrin::Error when
    // the file cannot be written; the event stays recorded in memory.
    void record(const OrivexService::OrivexEvent& event);
    // Empties the recording and removes the file. Throws Kestrin::Error when
    // an existing file cannot be removed; the list is empty regardless.
    void clear();

    const QList<OrivexService::OrivexEvent>& events() const { return m_events; }
    const std::optional<QString>& eventsFile() const { return m_eventsFile; }

private:
    std::optional<QString> m_eventsFile;
    QList<OrivexService::OrivexEvent> m_events;
};

} // namespace Orivex
