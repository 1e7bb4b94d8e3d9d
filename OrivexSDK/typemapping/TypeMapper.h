#pragma once

#include "core/OrivexInstrumentation.h"
#include "core/OrivexMessage.h"
#include "foundation/KestrinError.h"
#include "logging/Logger.h"
#include "typemapping/TypeMapping.h"
#include "typemapping/TypeMappingError.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <exception>
#include <memory>
#include <optional>

namespace Orivex {

class TypeMappingAPI;
class FollowUpActionsAPI;

// Resolves one agent response into one message of components and actions.
// Fields never change after construction, so one instance serves concurrent
// mappings. map() never throws.
class TypeMapper : public std::enable_shared_from_this<TypeMapper> {
public:
    TypeMapper(std::shared_ptr<TypeMappingAPI> typeMappingAPI, std::shared_ptr<FollowUpActionsAPI> followUpActionsAPI,
               OrivexInstrumentationHandlerPtr instrumentationHandler);
    virtual ~TypeMapper();

    const std::shared_ptr<TypeMappingAPI>& typeMappingAPI() const { return m_typeMappingAPI; }
    const std::shared_ptr<FollowUpActionsAPI>& followUpActionsAPI() const { return m_followUpActionsAPI; }
    const OrivexInstrumentationHandlerPtr& instrumentationHandler() const { return m_instrumentationHandler; }

    virtual OrivexMessage failureMessage(std::optional<QStringList> errors, std::optional<QString> code) const;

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

protected:
    void log(Kestrin::LogLevel level, const QString& text) const;

private:
    std::shared_ptr<TypeMappingAPI> m_typeMappingAPI;
    std::shared_ptr<FollowUpActionsAPI> m_followUpActionsAPI;
    OrivexInstrumentationHandlerPtr m_instrumentationHandler;
};

} // namespace Orivex
