#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <optional>

namespace Orivex {

// The source descriptor of a returned type definition (JSON "property", where
// the request says "propertyName").
struct SourceDescriptor {
    std::optional<QString> descriptor;
    std::optional<QString> property;

    QJsonObject toJson() const;
    static SourceDescriptor fromJson(const QJsonValue& value, const QStringList& codingPath);
    bool operator==(const SourceDescriptor&) const = default;
};

// Answer of the type-definition service. Decoding is strict: a required member
// missing, null or of the wrong JSON type, or an optional member of the wrong
// type, rejects the whole answer with a JSONDecodingError that carries the
// coding path. Unknown members are ignored. Only a schema's "items" and
// "properties" are tolerant. Maps are QMaps, so iteration is by key.
struct TypeMappingResponse {
    // One node of a view tree. Trees deeper than `maxDepth` are rejected.
    struct BlockType {
        static constexpr int maxDepth = 64;

        QString definition;
        std::optional<QMap<QString, QString>> attributes;
        std::optional<QList<BlockType>> children;

        QJsonObject toJson() const;
        static BlockType fromJson(const QJsonValue& value, const QStringList& codingPath, int depth = 0);
        bool operator==(const BlockType&) const;
    };

    // One view definition.
    struct ViewConfigType {
        std::optional<QMap<QString, BlockType>> propertyRenderersProp;  // "propertyRenderers"
        std::optional<QMap<QString, BlockType>> componentOverridesProp; // "componentOverrides"
        std::optional<BlockType> viewProp;                              // "view"
        std::optional<BlockType> layoutProp;                            // "layout"

        QJsonObject toJson() const;
        static ViewConfigType fromJson(const QJsonValue& value, const QStringList& codingPath);
        bool operator==(const ViewConfigType&) const = default;
    };

    struct PropertyTypeDesignConfigType {
        std::optional<ViewConfigType> propertySheetProp; // "propertySheet"
        std::optional<ViewConfigType> editorProp;        // "editor"

        QJsonObject toJson() const;
        static PropertyTypeDesignConfigType fromJson(const QJsonValue& value, const QStringList& codingPath);
        bool operator==(const PropertyTypeDesignConfigType&) const = default;
    };

    struct TransformViewConfigType {
        QString sourceType;
        std::optional<PropertyTypeDesignConfigType> designProp; // "design"
        std::optional<PropertyTypeDesignConfigType> viewProp;   // "view"

        QJsonObject toJson() const;
        static TransformViewConfigType fromJson(const QJsonValue& value, const QStringList& codingPath);
        bool operator==(const TransformViewConfigType&) const = default;
    };

    struct CollectionViewConfigType {
        std::optional<ViewConfigType> propertySheetProp;
        std::optional<ViewConfigType> editorProp;
        // A single object here, unlike DesignConfig's array.
        std::optional<TransformViewConfigType> transform;

        QJsonObject toJson() const;
        static CollectionViewConfigType fromJson(const QJsonValue& value, const QStringList& codingPath);
        bool operator==(const CollectionViewConfigType&) const = default;
    };

    // Views for entering a value.
    struct DesignConfig {
        std::optional<ViewConfigType> propertySheetProp;
        std::optional<ViewConfigType> editorProp;
        std::optional<QList<TransformViewConfigType>> transform;
        std::optional<CollectionViewConfigType> collection;

        QJsonObject toJson() const;
        static DesignConfig fromJson(const QJsonValue& value, const QStringList& codingPath);
        bool operator==(const DesignConfig&) const = default;
    };

    struct RenditionCollctionViewConfigType {
        std::optional<ViewConfigType> renderer;

        QJsonObject toJson() const;
        static RenditionCollctionViewConfigType fromJson(const QJsonValue& value,
                                                         const QStringList& codingPath);
        bool operator==(const RenditionCollctionViewConfigType&) const = default;
    };

    struct ViewDefContainer {
        std::optional<QMap<QString, ViewConfigType>> ovraClassType;
        std::optional<QMap<QString, ViewConfigType>> propertyType;

        QJsonObject toJson() const;
        static ViewDefContainer fromJson(const QJsonValue& value, const QStringList& codingPath);
        bool operator==(const ViewDefContainer&) const = default;
    };

    // Views for showing a value.
    struct RenditionConfig {
        std::optional<ViewConfigType> renderer;
        std::optional<RenditionCollctionViewConfigType> collection;
        std::optional<ViewDefContainer> viewDefs;

        QJsonObject toJson() const;
        static RenditionConfig fromJson(const QJsonValue& value, const QStringList& codingPath);
        bool operator==(const RenditionConfig&) const = default;
    };

    // A schema fragment. Fails only when "type" is missing or not a string;
    // a malformed "items" or "properties" is simply absent.
    struct Schema {
        QString type;
        std::optional<QVariantMap> properties; // untyped tree, see UntypedJSON.h
        std::optional<QMap<QString, QString>> items;

        // Throws JSONEncodingError for a property value of no untyped kind.
        QJsonObject toJson() const;
        static Schema fromJson(const QJsonValue& value, const QStringList& codingPath);
        bool operator==(const Schema&) const = default;
    };

    struct ESType {
        QString namespacePrefix;
        QString developerName;
        std::optional<QString> title;
        std::optional<QString> description;
        std::optional<Schema> schema;
        std::optional<DesignConfig> designConfig;
        std::optional<RenditionConfig> renditionConfig;
        QString descriptor;
        std::optional<SourceDescriptor> sourceDescriptor;
        QString bundleType;

        // The definition of the first block (by key) of the renderer's
        // componentOverrides, or else of its propertyRenderers; "" when there
        // is no renderer or the chosen map is empty.
        QString rendererDefinition() const;
        // Top-level blocks of the view for a raw message type: the rendition
        // renderer for Inform and Confirm, the design editor (else property
        // sheet) for Inquire, nothing for other types. The root is the view's
        // layout, else its view; its children when it has a "children" array,
        // else the root alone.
        QList<BlockType> rootBlocks(const QString& messageType) const;

        QJsonObject toJson() const;
        static ESType fromJson(const QJsonValue& value, const QStringList& codingPath);
        bool operator==(const ESType&) const = default;
    };

    QList<ESType> types;

    // Throws JSONDecodingError (dataCorrupted for bytes that are not JSON).
    static TypeMappingResponse decode(const QByteArray& data);
    static TypeMappingResponse fromJson(const QJsonValue& value, const QStringList& codingPath = {});
    QJsonObject toJson() const;
    bool operator==(const TypeMappingResponse&) const = default;
};

using TypeMappingResponsePtr = std::shared_ptr<const TypeMappingResponse>;

} // namespace Orivex
