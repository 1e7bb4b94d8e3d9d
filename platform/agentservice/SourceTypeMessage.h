#pragma once

#include "agentservice/JSEncodableValue.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <optional>

namespace OrivexService {

// One typed value: the result of an inform, a confirmation, or an answer the
// user sends back in a reply.
struct SourceTypeMessage {
    // Record types of the answers of a messaging-channel form.
    static QString preChatFormType() { return QStringLiteral("PreChatForm"); }
    static QString secureFormType() { return QStringLiteral("SecureForm"); }

    QString type;
    std::optional<QString> property;
    JSEncodableValue value;
    std::optional<bool> partial;

    SourceTypeMessage() = default;
    SourceTypeMessage(QString type_, std::optional<QString> property_, JSEncodableValue value_,
                      std::optional<bool> partial_ = std::nullopt)
        : type(std::move(type_))
        , property(std::move(property_))
        , value(std::move(value_))
        , partial(partial_) {}

    bool operator==(const SourceTypeMessage&) const = default;
};

// A value the agent asks the user to supply (an entry of an inquire).
struct InquireCollectMessage {
    QString targetType;
    std::optional<QString> targetProperty;
    std::optional<SourceTypeMessage> data; // pre-filled value, if any

    bool operator==(const InquireCollectMessage&) const = default;
};

// Where in the answer's text a citation belongs.
struct InlineReferenceMetadata {
    qint64 location = 0; // offset in UTF-16 code units into the answer's text

    bool operator==(const InlineReferenceMetadata&) const = default;
};

// A source an answer cites: a record of the platform or a web link.
struct CitedReference {
    enum class CitedReferenceType { record, link };

    QString id;
    CitedReferenceType type = CitedReferenceType::link;
    QString value; // the record id of a record citation, the URL text of a link
    std::optional<QString> recordId;
    std::optional<QString> label;
    std::optional<int> citationIndex;
    std::optional<QList<InlineReferenceMetadata>> inlineMetadata;

    bool operator==(const CitedReference&) const = default;
};

QString citedReferenceTypeRawValue(CitedReference::CitedReferenceType type);
std::optional<CitedReference::CitedReferenceType> citedReferenceTypeFromRawValue(const QString& raw);

} // namespace OrivexService

Q_DECLARE_METATYPE(OrivexService::SourceTypeMessage)
Q_DECLARE_METATYPE(OrivexService::CitedReference)
Q_DECLARE_METATYPE(OrivexService::InquireCollectMessage)
