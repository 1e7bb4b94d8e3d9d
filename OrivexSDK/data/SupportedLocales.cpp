/*
 * Parses locale identifiers and picks the closest entry from a fixed list of supported ones.
 * Parsing never fails: parts that are not recognised stay unset, and the matching rule then falls
 * back to the default. The list and the default are built once on first use and live until the
 * program ends, which is why references to them can be handed out.
 */
#include "data/SupportedLocales.h"

#include <QRegularExpression>

namespace Orivex {

SupportedLocale SupportedLocale::fromIdentifier(const QString& identifier) {
    SupportedLocale locale;
    locale.identifier = identifier;
    // Drop an encoding or modifier suffix such as ".UTF-8" or "@euro".
    QString core = identifier;
    const qsizetype cut = core.indexOf(QRegularExpression(QStringLiteral("[.@]")));
    if (cut >= 0)
        core.truncate(cut);
    const QStringList parts = core.split(QRegularExpression(QStringLiteral("[_-]")), Qt::SkipEmptyParts);
    // Nothing is left for input such as "" or ".UTF-8"; the result then carries the identifier
    // alone.
    if (parts.isEmpty())
        return locale;
    static const QRegularExpression language(QStringLiteral("^[A-Za-z]{2,8}$"));
    static const QRegularExpression script(QStringLiteral("^[A-Za-z]{4}$"));
    static const QRegularExpression region(QStringLiteral("^([A-Za-z]{2}|[0-9]{3})$"));
    // "C" is too short to be a language, so it stays without one and later matches the default.
    if (!language.match(parts.first()).hasMatch())
        return locale;
    locale.languageCode = parts.first();
    qsizetype next = 1;
    // Steps over a script so that the region is found behind it: "zh_Hant_TW" gives "zh" and "TW".
    if (next < parts.size() && script.match(parts.at(next)).hasMatch())
        ++next;
    if (next < parts.size() && region.match(parts.at(next)).hasMatch())
        locale.region = parts.at(next);
    return locale;
}

const QList<SupportedLocale>& supportedLocales() {
    static const QList<SupportedLocale> locales = [] {
        QList<SupportedLocale> list;
        for (const char* id :
             {"en_US", "en_GB", "en_AU", "fr", "it", "de", "es",    "es_MX", "ja", "pt_PT", "pt_BR", "fr_CA",
              "ca",    "nl_NL", "da",    "no", "sv", "fi", "zh_CN", "zh_TW", "ko", "he",    "ar"})
            list.append(SupportedLocale::fromIdentifier(QString::fromLatin1(id)));
        return list;
    }();
    return locales;
}

const SupportedLocale& defaultSupportedLocale() {
    static const SupportedLocale locale = SupportedLocale::fromIdentifier(QStringLiteral("en_US"));
    return locale;
}

const SupportedLocale& bestSupportedLocale(const std::optional<SupportedLocale>& locale) {
    if (!locale)
        return defaultSupportedLocale();
    QList<const SupportedLocale*> candidates;
    for (const SupportedLocale& supported : supportedLocales()) {
        if (supported.languageCode == locale->languageCode)
            candidates.append(&supported);
    }
    if (candidates.isEmpty())
        return defaultSupportedLocale();
    // Compares optionals, case included: "fr" meets "fr" because neither has a region. "fr_BE"
    // finds no equal and drops to the next loop, which also picks "fr".
    for (const SupportedLocale* candidate : candidates) {
        if (candidate->region == locale->region)
            return *candidate;
    }
    for (const SupportedLocale* candidate : candidates) {
        if (!candidate->region || candidate->region->isEmpty())
            return *candidate;
    }
    // Reached when the language is listed with other regions only: "pt_AO" ends at "en_US", not at
    // "pt_PT".
    return defaultSupportedLocale();
}

SupportedLocale currentDeviceLocale() {
    return SupportedLocale::fromIdentifier(QLocale().name());
}

} // namespace Orivex
