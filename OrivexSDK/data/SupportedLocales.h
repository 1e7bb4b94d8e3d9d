#pragma once

#include <QList>
#include <QLocale>
#include <QString>
#include <optional>

namespace Orivex {

// A locale as the follow-up-actions service names it: the identifier sent as
// "language" and the two parts the matching rule compares. `region` is only
// what the identifier itself names, never inferred from the language.
struct SupportedLocale {
    QString identifier;
    std::optional<QString> languageCode;
    std::optional<QString> region;

    // Parses "ll", "ll_RR", "ll-RR", "ll_Ssss_RR" (script ignored), ...
    static SupportedLocale fromIdentifier(const QString& identifier);
    bool operator==(const SupportedLocale& other) const = default;
};

// The 23 locales the service accepts, in the order that breaks ties.
const QList<SupportedLocale>& supportedLocales();
// "en_US".
const SupportedLocale& defaultSupportedLocale();

// Best supported locale for `locale`: same language and same region (both
// absent counts as equal), else same language without a region, else
// defaultSupportedLocale(). Never fails.
const SupportedLocale& bestSupportedLocale(const std::optional<SupportedLocale>& locale);

// The current locale as language and region, e.g. "fr_BE": the user's
// system locale unless the application set another with QLocale::setDefault.
SupportedLocale currentDeviceLocale();

} // namespace Orivex
