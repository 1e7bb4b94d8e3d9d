#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace Orivex {

struct OrivexComponent;

// The kit's user-visible texts, looked up by key ("QX_SUBMIT") as qtTrId
// does. The tables are Linguist files (OrivexSDK/resources/translations/
// orivex_<language>.ts, English is the source language) compiled to .qm with
// ids as keys and shipped as resources under ":/orivex/translations". The
// tables are private to the kit: no translator is installed in the host's
// application. The language is the
// first of the user's preferred languages that the kit ships, else "en".
// A key the chosen table lacks comes back unchanged; there is no fallback to
// another language. Safe to call from any thread; never fails.
class OriVexLocalization {
public:
    static QString lookup(const QString& key);
    static QString localized(const QString& key) { return lookup(key); }

    // As lookup(), with the preferred languages given (BCP 47 or underscore
    // form, most preferred first) instead of the system's.
    static QString lookup(const QString& key, const QStringList& preferredLanguages);

    // The looked-up text used as a printf-style format (see format()).
    static QString localizedStringWithFormat(const QString& key, const QVariantList& arguments);
    template <typename... Args>
    static QString localizedStringWithFormat(const QString& key, const Args&... arguments) {
        return localizedStringWithFormat(key, QVariantList{QVariant::fromValue(arguments)...});
    }

    // printf-style formatting without a locale: %@ and %s take a text, %d %i
    // %u (with l/ll/h modifiers) an integer, %f %g %e (with an optional
    // precision) a number, %% is a percent sign; "%2$@" picks an argument by
    // position. A conversion without its argument yields nothing; an unknown
    // conversion is kept as written.
    static QString format(const QString& format, const QVariantList& arguments);

    // Language codes of the shipped tables, such as "en".
    static QStringList availableLanguages();
    // The table chosen for the given preferred languages.
    static QString chooseLanguage(const QStringList& preferredLanguages);
};

// True only when the component's properties hold "isPartialResult" as the
// Boolean true; a missing key or a value of another type gives false.
bool isPartialResult(const OrivexComponent& component);

} // namespace Orivex
