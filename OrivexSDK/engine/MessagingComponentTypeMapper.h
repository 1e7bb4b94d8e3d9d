#pragma once

#include "agentservice/ResponseMessages.h"
#include "core/OrivexMessage.h"
#include "foundation/KestrinError.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

namespace Orivex {

enum class MessagingComponentTypeMappingError { UnknownChoicesType };

class MessagingComponentTypeMappingException : public Kestrin::Error {
public:
    explicit MessagingComponentTypeMappingException(MessagingComponentTypeMappingError error)
        : m_error(error) {}
    MessagingComponentTypeMappingError error() const { return m_error; }
    QString localizedDescription() const override;
    QString domain() const override { return QStringLiteral("Orivex.MessagingComponentTypeMappingError"); }
    int code() const override { return static_cast<int>(m_error); }

private:
    MessagingComponentTypeMappingError m_error;
};

// Turns the messaging channel's records (choices, inform results of a "zorb"
// source type, forms) straight into one finished message with a single
// component. Stateless; every operation depends only on its arguments and the
// clock.
class MessagingComponentTypeMapper {
public:
    // Throws MessagingComponentTypeMappingException(UnknownChoicesType) for a
    // choices format other than buttons, quick replies and carousel.
    OrivexMessage mapChoices(const OrivexService::ChoicesMessage& choices) const;
    // `definition` is the first result's source type without its channel
    // prefix; `externalProperties` may carry the validation-failure marks.
    OrivexMessage mapInformResult(const OrivexService::InformMessage& inform, const QString& definition,
                                  const QMap<QString, QString>& externalProperties) const;
    OrivexMessage mapForm(const OrivexService::FormMessage& form) const;

    OrivexMessage buttonsMessage(const OrivexService::ZorbChoicesButtons& buttons, const QString& messageId,
                                 const QVariantMap& properties) const;
    OrivexMessage quickRepliesMessage(const OrivexService::ZorbChoicesQuickReplies& quickReplies,
                                      const QString& messageId, const QVariantMap& properties,
                                      const QList<Action>& actions) const;
    QVariantMap carouselItem(const OrivexService::ZorbTitleItemWithInteractions& item,
                             const OrivexService::ZorbChoicesCarousel& carousel) const;
    QVariantMap choicesProperties(const QString& name, const std::optional<QDateTime>& timestamp,
                                  const QVariantList& value) const;
    // ISO 8601 in UTC without fractional seconds, zone "Z"; empty when absent.
    static QString timestampFormat(const std::optional<QDateTime>& timestamp);

    // Whether an inform message takes the messaging-channel route: its first
    // result's type begins with "zorb". The definition is that type without
    // its first five characters.
    static bool isMessagingChannelResult(const OrivexService::InformMessage& inform);
    static QString messagingChannelDefinition(const OrivexService::InformMessage& inform);
};

} // namespace Orivex
