#pragma once

#include "agentservice/OrivexEvent.h"
#include "agentservice/RequestMessages.h"
#include "agentservice/ServiceRecords.h"
#include "foundation/KestrinError.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

// JSON coding of the agent service's events and the records inside them, as
// used by recorded-event files and the debug recording (format: EVENTS.md).
// Encoding then decoding gives back an equal record.
namespace OrivexService {

// Malformed input: `path` is the JSON path of the offending value
// ("$[2].message.offset"), `reason` what is wrong with it.
class EventCodingError : public Kestrin::Error {
public:
    EventCodingError(QString path, QString reason)
        : m_path(std::move(path))
        , m_reason(std::move(reason)) {}
    const QString& path() const { return m_path; }
    const QString& reason() const { return m_reason; }
    QString localizedDescription() const override {
        return QStringLiteral("Invalid event JSON at %1: %2").arg(m_path, m_reason);
    }
    QString domain() const override { return QStringLiteral("OrivexService.EventCoding"); }
    int code() const override { return 1; }

private:
    QString m_path;
    QString m_reason;
};

QJsonObject toJson(const OrivexEvent& event);
QJsonObject toJson(const AbstractResponseMessage& message);
QJsonObject toJson(const SourceTypeMessage& value);
QJsonObject toJson(const CitedReference& citation);
QJsonObject toJson(const ZorbForm& form);
QJsonObject toJson(const OrivexVariable& variable);
QJsonObject toJson(const AgentInfo& agent);

// Decodes one record; throws EventCodingError. `path` names `json` in
// error texts. Keys the format does not know are ignored.
template <typename T> T fromJson(const QJsonValue& json, const QString& path = QStringLiteral("$"));
template <> OrivexEvent fromJson<OrivexEvent>(const QJsonValue& json, const QString& path);
template <>
AbstractResponseMessage fromJson<AbstractResponseMessage>(const QJsonValue& json, const QString& path);
template <> SourceTypeMessage fromJson<SourceTypeMessage>(const QJsonValue& json, const QString& path);
template <> CitedReference fromJson<CitedReference>(const QJsonValue& json, const QString& path);
template <> ZorbForm fromJson<ZorbForm>(const QJsonValue& json, const QString& path);
template <> OrivexVariable fromJson<OrivexVariable>(const QJsonValue& json, const QString& path);
template <> AgentInfo fromJson<AgentInfo>(const QJsonValue& json, const QString& path);

// A recorded-event file: one JSON array of events, in order.
QByteArray encodeEvents(const QList<OrivexEvent>& events,
                        QJsonDocument::JsonFormat format = QJsonDocument::Indented);
// Reads a recorded-event file; throws EventCodingError for text that is not
// JSON (bytes that are not UTF-8 included), a top level that is not an
// array, or any malformed event; then nothing is decoded.
QList<OrivexEvent> decodeEvents(const QByteArray& jsonText);

} // namespace OrivexService
