#pragma once

#include "components/ComponentViewProvider.h"
#include "forms/ChatMessageFormData.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace Orivex {

// What a component view may know of the message it is drawn in: the
// message's view provider and form data. The chat row's message view model
// implements it; a view drawn outside a message has none.
class ComponentMessageContext : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Implemented by the message view model")
    Q_PROPERTY(Orivex::ComponentViewProvider* viewProvider READ viewProvider CONSTANT)
    Q_PROPERTY(Orivex::ChatMessageFormData* formData READ formData CONSTANT)

public:
    using QObject::QObject;

    virtual ComponentViewProvider* viewProvider() const = 0;
    virtual ChatMessageFormData* formData() const = 0;
};

} // namespace Orivex
