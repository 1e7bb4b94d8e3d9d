#pragma once

#include "agentservice/ZorbForm.h"

#include <QString>
#include <optional>

// What a messaging-channel form field's type means for its text input and its
// validation. Every function depends on the field alone.
namespace Orivex::FormFieldRules {

// The field's `placeholder` when present (also when empty); otherwise a
// localised suggestion for its type, or nothing (checkbox and unknown types).
std::optional<QString> fallbackPlaceholder(const OrivexService::ZorbFormField& field);
// The field's `keyboardType` when present; else "default", "emailAddress",
// "phonePad", "decimalPad" or "URL" by type.
QString uiKeyboardType(const OrivexService::ZorbFormField& field);
// Qt input-method hints (Qt::InputMethodHints as int) for uiKeyboardType().
int inputMethodHints(const OrivexService::ZorbFormField& field);
// The field's `textContentType` when present; else "emailAddress",
// "telephoneNumber" or "birthdate" by type, or nothing.
std::optional<QString> uiTextContentType(const OrivexService::ZorbFormField& field);
// "sentences" for text and textArea fields, "never" otherwise.
QString textInputAutocapitalization(const OrivexService::ZorbFormField& field);
// The localised error text of the field's type rule.
QString validationMessage(const OrivexService::ZorbFormField& field);
// "^\d+$" for number fields; nothing otherwise.
std::optional<QString> validationPattern(const OrivexService::ZorbFormField& field);
// The type rule (empty values always pass): digits only for numbers, an
// internet date-time without fractional seconds for dates, known option values
// for multi-select, an e-mail address somewhere in the text, 6 to 20 numeric
// characters for phones, one link covering the whole text for URLs.
bool validate(const OrivexService::ZorbFormField& field, const QString& value);

// User-perceived characters (grapheme clusters) of `text`.
int characterCount(const QString& text);
// The first `maxLength` user-perceived characters of `text`; the text itself
// when maxLength is 0 or below or the text is not longer.
QString truncateToMaxLength(const QString& text, int maxLength);

} // namespace Orivex::FormFieldRules
