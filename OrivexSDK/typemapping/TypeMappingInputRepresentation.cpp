/*
 * Turns descriptors into the JSON body of a type-definition request and reads such a body back.
 * The constructors settle the language and give each descriptor one config with fixed schema and
 * view settings; toJson writes those fields and fromJson rebuilds them from the same key names, so
 * the two have to change together. TypeMappingAPI also uses the bytes as its cache key, so equal
 * inputs must go on giving equal bytes.
 */
#include "typemapping/TypeMappingInputRepresentation.h"

#include "data/JSONDecoding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

namespace Orivex {

namespace {

const QString kTarget = QStringLiteral("FlarionMobileMarvane");

// A template because the design and rendition configs are separate types with the same fields. The
// tests are for presence, not value: a flag set to false is written as false, and only an unset
// one is left out.
template <typename ViewConfig> QJsonObject viewConfigJson(const ViewConfig& config) {
    QJsonObject object{{QStringLiteral("target"), config.target}};
    if (config.subViewDefinitions)
        object.insert(QStringLiteral("subViewDefinitions"), *config.subViewDefinitions);
    if (config.actionConfig)
        object.insert(QStringLiteral("actionConfig"), *config.actionConfig);
    return object;
}

// Counterpart of viewConfigJson: a flag missing from the JSON stays unset instead of becoming
// false.
template <typename ViewConfig> ViewConfig viewConfigFrom(const QJsonValue& value, const QStringList& path) {
    const JSONKeyedReader reader(value, path);
    ViewConfig config;
    config.target = reader.requiredString(QStringLiteral("target"));
    config.subViewDefinitions = reader.optionalBool(QStringLiteral("subViewDefinitions"));
    config.actionConfig = reader.optionalBool(QStringLiteral("actionConfig"));
    return config;
}

TypeMappingInputRepresentation::Config configFor(const DescriptorInfo& info) {
    TypeMappingInputRepresentation::Config config;
    config.descriptor = info.descriptor;
    // The property travels only inside the source descriptor; without a source it is not sent.
    if (info.sourceDescriptor)
        config.sourceDescriptor =
            TypeMappingInputRepresentation::InputSourceDescriptor{*info.sourceDescriptor, info.property};
    config.schemaConfig.subSchemaDefinitions = true;
    // Filled in field order: target, subViewDefinitions, actionConfig. Both flags are bools, so
    // swapping them would still compile.
    config.designConfig = {kTarget, true, false};
    config.renditionConfig = {kTarget, true, false};
    return config;
}

} // namespace

// Asks the system for its languages only when they are going to be used.
TypeMappingInputRepresentation::TypeMappingInputRepresentation(const QList<DescriptorInfo>& descriptorInfos,
                                                               bool usePreferredLanguage)
    : TypeMappingInputRepresentation(descriptorInfos, usePreferredLanguage,
                                     usePreferredLanguage ? devicePreferredLanguages() : QStringList()) {}

TypeMappingInputRepresentation::TypeMappingInputRepresentation(const QList<DescriptorInfo>& descriptorInfos,
                                                               bool usePreferredLanguage,
                                                               const QStringList& preferredLanguages)
    : language(languageFor(usePreferredLanguage, preferredLanguages)) {
    // One config per descriptor, in input order and with duplicates kept; an empty list gives an
    // empty array in the body.
    typeConfigs.reserve(descriptorInfos.size());
    for (const DescriptorInfo& info : descriptorInfos)
        typeConfigs.append(configFor(info));
}

QString TypeMappingInputRepresentation::languageFor(bool usePreferredLanguage,
                                                    const QStringList& preferredLanguages) {
    if (!usePreferredLanguage || preferredLanguages.isEmpty())
        return QStringLiteral("en_US");
    const QString first = preferredLanguages.first();
    // Only the first entry counts: a list of "C" and "de-DE" gives "en_US", not "de_DE".
    if (first.isEmpty() || first == QLatin1String("C") || first == QLatin1String("POSIX"))
        return QStringLiteral("en_US");
    // For example, "zh-Hans-CN" becomes "zh_Hans_CN".
    QString language = first;
    language.replace(QLatin1Char('-'), QLatin1Char('_'));
    return language;
}

QStringList TypeMappingInputRepresentation::devicePreferredLanguages() {
    // Read anew at each call, so a changed system preference shows in the next key and request.
    return QLocale::system().uiLanguages();
}

QJsonObject TypeMappingInputRepresentation::toJson() const {
    QJsonArray configs;
    for (const Config& config : typeConfigs) {
        QJsonObject object{{QStringLiteral("descriptor"), config.descriptor}};
        if (config.sourceDescriptor) {
            QJsonObject source{{QStringLiteral("descriptor"), config.sourceDescriptor->descriptor}};
            if (config.sourceDescriptor->propertyName)
                source.insert(QStringLiteral("propertyName"), *config.sourceDescriptor->propertyName);
            // insert() stores a copy, so propertyName has to be in `source` before this line.
            object.insert(QStringLiteral("sourceDescriptor"), source);
        }
        object.insert(
            QStringLiteral("schemaConfig"),
            QJsonObject{{QStringLiteral("subSchemaDefinitions"), config.schemaConfig.subSchemaDefinitions}});
        object.insert(QStringLiteral("designConfig"), viewConfigJson(config.designConfig));
        object.insert(QStringLiteral("renditionConfig"), viewConfigJson(config.renditionConfig));
        configs.append(object);
    }
    // QJsonObject keeps its keys sorted, so the order of the inserts above does not affect the
    // bytes; the array keeps the order of the descriptors.
    return QJsonObject{{QStringLiteral("language"), language}, {QStringLiteral("typeConfigs"), configs}};
}

QByteArray TypeMappingInputRepresentation::toJsonBytes() const {
    return QJsonDocument(toJson()).toJson(QJsonDocument::Compact);
}

TypeMappingInputRepresentation TypeMappingInputRepresentation::fromJson(const QJsonValue& value,
                                                                        const QStringList& codingPath) {
    const JSONKeyedReader reader(value, codingPath);
    TypeMappingInputRepresentation result;
    result.language = reader.requiredString(QStringLiteral("language"));
    const QString key = QStringLiteral("typeConfigs");
    const QJsonArray configs = json::toArray(reader.required(key), reader.pathFor(key));
    for (qsizetype i = 0; i < configs.size(); ++i) {
        // The third config, i = 2, gets a path ending in "Index 2", which tells its errors apart
        // from those of its neighbours.
        const QStringList path = reader.pathFor(key) + QStringList{QStringLiteral("Index %1").arg(i)};
        const JSONKeyedReader item(configs.at(i), path);
        Config config;
        config.descriptor = item.requiredString(QStringLiteral("descriptor"));
        // Without this key the optional stays empty, matching toJson, which then writes none.
        if (item.hasValue(QStringLiteral("sourceDescriptor"))) {
            const JSONKeyedReader source(item.object().value(QStringLiteral("sourceDescriptor")),
                                         item.pathFor(QStringLiteral("sourceDescriptor")));
            config.sourceDescriptor =
                InputSourceDescriptor{source.requiredString(QStringLiteral("descriptor")),
                                      source.optionalString(QStringLiteral("propertyName"))};
        }
        const JSONKeyedReader schema(item.required(QStringLiteral("schemaConfig")),
                                     item.pathFor(QStringLiteral("schemaConfig")));
        config.schemaConfig.subSchemaDefinitions =
            schema.requiredBool(QStringLiteral("subSchemaDefinitions"));
        config.designConfig = viewConfigFrom<DesignConfig>(item.required(QStringLiteral("designConfig")),
                                                           item.pathFor(QStringLiteral("designConfig")));
        config.renditionConfig =
            viewConfigFrom<RenditionConfig>(item.required(QStringLiteral("renditionConfig")),
                                            item.pathFor(QStringLiteral("renditionConfig")));
        // Reached only when the whole config could be read; an exception on the way discards the
        // partial result.
        result.typeConfigs.append(config);
    }
    return result;
}

} // namespace Orivex
