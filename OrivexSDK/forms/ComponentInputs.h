#pragma once

#include "core/OrivexMessage.h"

#include <QString>
#include <QVariant>
#include <optional>

// Reading the properties of a reply's input components.
namespace Orivex::ComponentInputs {

// The plain value of the first SourceTypeMessage in the component's "replied"
// list whose property equals the component's "property" text (absent matching
// absent); an invalid QVariant when there is none. "replied" may hold
// SourceTypeMessage values or JSON-like maps ("type", "property", "value").
QVariant repliedValue(const OrivexComponent& component);

// The text of a string property; nothing for a missing or non-string value.
std::optional<QString> stringProperty(const QVariantMap& properties, const QString& key);
// A Bool property; nothing for a missing or non-Bool value.
std::optional<bool> boolProperty(const QVariantMap& properties, const QString& key);

// The key under which an input component writes its answer into the
// message's form data: its "name" when that is a non-empty text, else its
// component id and its position among the message's components
// ("marvane/editText#2"); with a negative position, its component id and its
// UUID. Stable across rebuilds of the same reply, and distinct for two
// unnamed inputs of one reply.
QString entryKey(const OrivexComponent& component, int position);

// The text form of a malformed option element: a string is its own text;
// anything else its compact JSON (equal elements give equal texts).
QString describe(const QVariant& element);

} // namespace Orivex::ComponentInputs
