#pragma once

#include "data/DescriptorInfo.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace Orivex {

// Request body of the type-definition service. JSON keys are the field names;
// optional members are left out when absent, never written as null.
struct TypeMappingInputRepresentation {
    struct InputSourceDescriptor {
        QString descriptor;
        std::optional<QString> propertyName;
        bool operator==(const InputSourceDescriptor&) const = default;
    };
    struct SchemaConfig {
        bool subSchemaDefinitions = true;
        bool operator==(const SchemaConfig&) const = default;
    };
    struct DesignConfig {
        QString target;
        std::optional<bool> subViewDefinitions;
        std::optional<bool> actionConfig;
        bool operator==(const DesignConfig&) const = default;
    };
    struct RenditionConfig {
        QString target;
        std::optional<bool> subViewDefinitions;
        std::optional<bool> actionConfig;
        bool operator==(const RenditionConfig&) const = default;
    };
    struct Config {
        QString descriptor;
        std::optional<InputSourceDescriptor> sourceDescriptor;
        SchemaConfig schemaConfig;
        DesignConfig designConfig;
        RenditionConfig renditionConfig;
        bool operator==(const Config&) const = default;
    };

    QString language;
    QList<Config> typeConfigs;

    TypeMappingInputRepresentation() = default;
    // Language from the user's preferred UI languages (QLocale::system()).
    TypeMappingInputRepresentation(const QList<DescriptorInfo>& descriptorInfos, bool usePreferredLanguage);
    // Same, with the preferred languages given (first one wins).
    TypeMappingInputRepresentation(const QList<DescriptorInfo>& descriptorInfos, bool usePreferredLanguage,
                                   const QStringList& preferredLanguages);

    // "en_US" unless `usePreferredLanguage` and there is a first preferred
    // language, which is taken with every "-" replaced by "_". The POSIX "C"
    // locale counts as no preference.
    static QString languageFor(bool usePreferredLanguage, const QStringList& preferredLanguages);
    static QStringList devicePreferredLanguages();

    QJsonObject toJson() const;
    // Compact UTF-8 JSON, the request body.
    QByteArray toJsonBytes() const;
    // Throws JSONDecodingError.
    static TypeMappingInputRepresentation fromJson(const QJsonValue& value,
                                                   const QStringList& codingPath = {});

    bool operator==(const TypeMappingInputRepresentation&) const = default;
};

} // namespace Orivex
