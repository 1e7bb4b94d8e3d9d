#pragma once

#include "typemapping/TypeMapper.h"

namespace Orivex {

enum class FullTypeMapperErrors {
    NoViewDefForProperty,
    NoRootViewDefFound,
    UnknownValueTypeAtRoot,
    NoPropertyRenderersFound,
    // The value nests deeper than the walk follows service data.
    NestingTooDeep,
};

class FullTypeMapperError : public Kestrin::Error {
public:
    explicit FullTypeMapperError(FullTypeMapperErrors error)
        : m_error(error) {}
    FullTypeMapperErrors error() const { return m_error; }
    QString localizedDescription() const override;
    QString domain() const override { return QStringLiteral("Orivex.FullTypeMapperErrors"); }
    int code() const override { return static_cast<int>(m_error); }

private:
    FullTypeMapperErrors m_error;
};

// The type mapper every conversation manager uses. For sub-components of
// schema type "array" or "object" it walks the value through the component
// definitions of the type's rendition (keyed "$schema/properties/<name>", "$"
// for the root), one component per leaf property, descending into nested
// objects through named view definitions. When the walk fails it silently
// uses the base mapping it replaces.
class FullTypeMapper : public TypeMapper {
public:
    using TypeMapper::TypeMapper;

    QCoro::Task<QList<OrivexComponent>> arrayComponents(SubComponentProperties request) override;
    QCoro::Task<QList<OrivexComponent>> objectComponents(SubComponentProperties request) override;

    virtual QCoro::Task<QList<OrivexComponent>> mapUsingSchema(SubComponentProperties request);

private:
    // mapUsingSchema's components, or nothing when the walk failed: the base
    // mapping then takes over and the walk's error is not reported.
    QCoro::Task<std::optional<QList<OrivexComponent>>> componentsFromSchema(SubComponentProperties request);
    using BlockTable = QMap<QString, TypeMappingResponse::BlockType>;

    // How much of a value the walk may take as what it will be.
    enum class Arrival {
        // Complete: its text closed it, or the answer is complete.
        Whole,
        // In an answer still streaming and maybe still growing: a list in it
        // leaves out its last element while that is still arriving.
        Streaming,
        // A list's last element still arriving: walked only to learn whether
        // the walk fails on it for good, makes no components.
        Arriving,
    };

    // Leaf components first, then those of nested objects; keys in ascending
    // order. Throws FullTypeMapperError.
    QList<OrivexComponent> mapObject(const QVariantMap& object,
                                     const std::optional<TypeMappingResponse::ViewDefContainer>& viewDefs,
                                     const BlockTable& componentDefs, int depth, Arrival arrival) const;
    static std::optional<TypeMappingResponse::ViewConfigType>
    findViewDef(const QString& name, const std::optional<TypeMappingResponse::ViewDefContainer>& viewDefs);
};

} // namespace Orivex
