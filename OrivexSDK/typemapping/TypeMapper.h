#pragma once

#include "agentservice/AbstractResponseMessage.h"
#include "core/OrivexInstrumentation.h"
#include "core/OrivexMessage.h"
#include "data/FollowUpActionsAPI.h"
#include "typemapping/ComponentRepresentable.h"
#include "typemapping/FlarionComponentMapper.h"
#include "typemapping/FlarionTypeIdentifier.h"
#include "typemapping/TypeMapping.h"
#include "typemapping/TypeMappingAPI.h"
#include "typemapping/TypeMappingError.h"
#include "typemapping/TypeMappingResponse.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

namespace Orivex {

// Resolves one agent response into one message of components and actions:
// through the platform's type definitions when they can be fetched (the
// server route), else through the built-in mapping of typed values (the local
// route). Fields never change after construction, so one instance serves
// concurrent mappings. map() never throws.
class TypeMapper : public TypeMapping, public std::enable_shared_from_this<TypeMapper> {
public:
    // The request for the sub-components of one component of the server route.
    struct SubComponentProperties {
        std::optional<TypeMappingResponse::RenditionConfig> propertyRenderers;
        QVariantMap properties;
        QString valueType;
        QString name;
        std::optional<TypeMappingResponse::Schema> schema;
        // Nesting level of the value being walked, for the depth bound.
        int depth = 0;
        // Whether the value is still arriving (its representable is
        // partial): a list's last element may have only begun.
        bool isPartial = false;
    };

    // The in-out working state of one response, shared by its payloads and
    // handed to the routes.
    struct MappingState {
        QList<Action> actions;
        QString copyText;
        bool contentFlagged = false;
    };
    using MappingStatePtr = std::shared_ptr<MappingState>;

    TypeMapper(std::shared_ptr<TypeMappingAPI> typeMappingAPI,
               std::shared_ptr<FollowUpActionsAPI> followUpActionsAPI,
               OrivexInstrumentationHandlerPtr instrumentationHandler);
    ~TypeMapper() override;

    const std::shared_ptr<TypeMappingAPI>& typeMappingAPI() const { return m_typeMappingAPI; }
    const std::shared_ptr<FollowUpActionsAPI>& followUpActionsAPI() const { return m_followUpActionsAPI; }
    const OrivexInstrumentationHandlerPtr& instrumentationHandler() const { return m_instrumentationHandler; }

    // TypeMapping: forwards to map(response); always answers a message.
    QCoro::Task<std::optional<OrivexMessage>> map(OrivexResponse response, QList<QVariant> unused) override;

    // ---- entry, dispatch and error messages
    virtual OrivexMessage failureMessage(std::optional<QStringList> errors,
                                         std::optional<QString> code) const;
    // Never throws: a failure becomes the "Error invoking the type mapping"
    // error message.
    virtual QCoro::Task<OrivexMessage> map(OrivexResponse response);
    virtual QCoro::Task<OrivexMessage> mapMessage(OrivexResponse response);
    virtual QCoro::Task<OrivexMessage> mapComponents(OrivexResponse response);

    // ---- local route
    virtual QCoro::Task<QList<OrivexComponent>>
    localComponents(ComponentRespresentable entry, OrivexService::AbstractResponseMessage message,
                    OrivexResponse response, bool isPartial, DescriptorInfo descriptorInfo,
                    MappingStatePtr state);
    // `depth` is the nesting level of `map` inside the payload; maps nested
    // deeper than TypedValues::kMaxDepth are skipped with a log line.
    virtual QCoro::Task<QList<OrivexComponent>>
    localObjectComponents(QVariantMap map, QString messageType, FlarionTypeIdentifier identifier,
                          FlarionComponentMapper mapper, OrivexService::AbstractResponseMessage message,
                          OrivexResponse response, bool isPartial, DescriptorInfo descriptorInfo,
                          MappingStatePtr state, int depth);

    // ---- server route
    virtual QCoro::Task<QList<OrivexComponent>>
    mapRenditions(QList<TypeMappingResponse::ESType> types, ComponentRespresentable representable,
                  OrivexService::AbstractResponseMessage message, OrivexResponse response, bool isPartial,
                  DescriptorInfo descriptorInfo, MappingStatePtr state);

    // ---- actions and copy text
    virtual void addActions(const QString& messageType, const QString& definition, QList<Action>& actions,
                            const QVariantMap& properties, QString& copyText) const;

    // ---- schema arrays and objects
    virtual QCoro::Task<QString> itemRendererDefinition(QVariantMap itemSchema);
    virtual QCoro::Task<QList<OrivexComponent>> arrayComponents(SubComponentProperties request);
    virtual QCoro::Task<QList<OrivexComponent>> objectComponents(SubComponentProperties request);
    virtual QCoro::Task<QList<OrivexComponent>> subComponents(SubComponentProperties request);

    // ---- not overridable
    // The one builder of error messages: a finished message with a random
    // responseId and one "marvane/chatResponseError" component whose "error"
    // is the user-facing text (the given text and the error's description when
    // the showErrors debug switch is on).
    static OrivexMessage makeChatResponseErrorMessage(const QString& text, const std::exception_ptr& error,
                                                      const QVariantMap& properties);
    static OrivexMessage makeChatResponseErrorMessage(const QString& text, const Kestrin::Error& error,
                                                      const QVariantMap& properties);
    // Sends a "MarvaneTypeMappingError" error event when the text reads like
    // an apology ("Oops", "Try Again", any case).
    void reportTypeMappingErrorIfNeeded(const QString& text) const;

    // The plain text of rich-text markup, for the copy action.
    QString plainText(const QString& richText) const;

    // ---- follow-up actions
    QList<Action> mapFollowUpActions(const std::optional<MarvaneFollowUpActionsResponse>& followUp,
                                     std::optional<qsizetype> listCount,
                                     const std::optional<OrivexService::JSEncodableValue>& value,
                                     const std::optional<TypeMappingResponse::Schema>& schema) const;
    static QVariantMap resolveAttributes(const QVariantMap& attributes, const QString& propertyKey,
                                         const std::optional<OrivexService::JSEncodableValue>& value,
                                         const std::optional<TypeMappingResponse::Schema>& schema);
    static QString resolveTemplate(const QString& text, const QString& propertyKey,
                                   const std::optional<OrivexService::JSEncodableValue>& value,
                                   const std::optional<TypeMappingResponse::Schema>& schema);
    static std::optional<QString> lookupPath(const QStringList& path, const QVariantMap& map);
    // Current copy actions stay (relabelled after the first follow-up copy
    // action); every other current action stays only when no follow-up action
    // has its type. Nothing of the follow-up actions is added.
    static QList<Action> mergeFollowUpActions(const QList<Action>& current, const QList<Action>& followUp);
    static Action relabeledCopyAction(const Action& action, const std::optional<Action>& followUpCopy);
    static bool isActionTypeMissing(const Action& action, const QList<Action>& actions);

    // ---- support routines
    static QString schemaPropertyName(const QString& path);
    // `lookInsideValue`: for a partial value, also look inside its "value" map.
    static std::optional<QVariantMap>
    propertyValues(const QString& name, const std::optional<OrivexService::JSEncodableValue>& value,
                   bool lookInsideValue);
    static std::optional<QString> attributeTemplateName(const std::optional<QString>& text);
    static std::optional<TypeMappingResponse::BlockType>
    propertyRenderer(const QString& messageType, const TypeMappingResponse::ESType& esType,
                     const QString& property);
    // Property path to component definition, in the order of the type's view
    // blocks; a later duplicate replaces an earlier one in place.
    static QList<std::pair<QString, QString>>
    propertyComponentDefinitions(const QString& messageType, const TypeMappingResponse::ESType& esType);
    static std::optional<QString> emailCopyText(const std::optional<QMap<QString, QString>>& fields);
    static void appendCopyAction(const QString& propertyPath,
                                 const std::optional<OrivexService::JSEncodableValue>& value,
                                 const QString& definition, const QVariantMap& attributes,
                                 const std::optional<QString>& label, QList<Action>& actions);
    // The follow-up actions to add to `existing`: copy actions (relabelled
    // after the first existing copy action) and those of a type not present.
    static QList<Action> additionalActions(const QList<Action>& further, const QList<Action>& existing);
    static void appendComponentText(const OrivexComponent& component, QString& copyText);
    static std::optional<QString> reasoningExplanation(const OrivexService::InformMessage& inform);
    // Appends `piece` to the copy text, after a line feed when it is not empty.
    static void appendCopyPiece(QString& copyText, const QString& piece);

protected:
    void log(Kestrin::LogLevel level, const QString& text) const;

private:
    // The mapping of one payload through the local route when the server
    // route cannot be used.
    QCoro::Task<QList<OrivexComponent>> mapPayload(ComponentRespresentable representable,
                                                   OrivexService::AbstractResponseMessage message,
                                                   OrivexResponse response, bool isPartial,
                                                   MappingStatePtr state);
    static QCoro::Task<std::optional<MarvaneFollowUpActionsResponse>>
    fetchFollowUp(std::shared_ptr<FollowUpActionsAPI> api, DescriptorInfo descriptorInfo,
                  Kestrin::LoggerPtr logger);
    static QList<OrivexComponent> elementComponents(const SubComponentProperties& request,
                                                    const QString& definition);

    std::shared_ptr<TypeMappingAPI> m_typeMappingAPI;
    std::shared_ptr<FollowUpActionsAPI> m_followUpActionsAPI;
    OrivexInstrumentationHandlerPtr m_instrumentationHandler;
};

} // namespace Orivex
