#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

class QImage;

namespace Orivex {

// A utility glyph of the kit's icon font (named by its glyph case, such as
// "utilityEdit"), to be drawn by the theme in `color` at `size` points.
struct OrivexGlyphImage {
    QString glyph;
    QColor color;
    int size = 20;

    bool operator==(const OrivexGlyphImage& other) const = default;
};

// An image of the kit's resources, by name (such as "record").
struct OrivexBundleImage {
    QString name;

    bool operator==(const OrivexBundleImage& other) const = default;
};

// What an action line shows as its icon: a ready image (shared, never
// copied), a glyph the theme draws, or an image of the kit's resources. The
// record data layer describes glyphs and resource images rather than drawing
// them, so it needs neither fonts nor a GUI application.
using OrivexImage = std::variant<std::shared_ptr<const QImage>, OrivexGlyphImage, OrivexBundleImage>;

// The model of one tappable action line. `image` and `iconUrl` are the only
// observable changes after construction; `image` wins over `iconUrl` when
// both are set. Lives on the UI thread and is owned by its QObject parent
// (the view model that shows it); lists hold it by OrivexActionInfoPtr.
class OrivexActionInfo : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString id READ idText CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString subtitle READ subtitleText CONSTANT)
    Q_PROPERTY(bool hasSubtitle READ hasSubtitle CONSTANT)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY imageChanged)
    Q_PROPERTY(QString iconUrl READ iconUrlText NOTIFY iconUrlChanged)
    Q_PROPERTY(bool isExternalLink READ isExternalLink CONSTANT)
    Q_PROPERTY(QString actionName READ actionNameText CONSTANT)
    // What a view draws for `image`: the theme icon name of a glyph
    // ("utility/edit"), else the name of a kit resource image prefixed
    // "bundle:", else empty (no image, or a ready image).
    Q_PROPERTY(QString imageName READ imageName NOTIFY imageChanged)
    // Changed only together with `image`.
    Q_PROPERTY(QColor imageBackgroundColor READ imageBackgroundColorValue NOTIFY imageChanged)
    Q_PROPERTY(bool hasImageBackgroundColor READ hasImageBackgroundColor NOTIFY imageChanged)
    Q_PROPERTY(QString accessibilityButtonLabel READ accessibilityButtonLabelText NOTIFY imageChanged)

public:
    using Action = std::function<void()>;
    // Given an icon URL text and an image: sets `iconUrl` when the text is
    // present, else `image` when the image is present, else nothing.
    using IconResolvedHandler = std::function<void(std::optional<QString>, std::optional<OrivexImage>)>;

    OrivexActionInfo(QUuid id, QString title, std::optional<QString> subtitle,
                     std::optional<OrivexImage> image, std::optional<QString> iconUrl,
                     std::optional<QColor> imageBackgroundColor, bool isExternalLink,
                     std::optional<QString> actionName, std::optional<QString> accessibilityButtonLabel,
                     Action action, QObject* parent = nullptr);

    const QUuid& id() const { return m_id; }
    const QString& title() const { return m_title; }
    const std::optional<QString>& subtitle() const { return m_subtitle; }
    const std::optional<OrivexImage>& image() const { return m_image; }
    void setImage(std::optional<OrivexImage> image);
    const std::optional<QString>& iconUrl() const { return m_iconUrl; }
    void setIconUrl(std::optional<QString> iconUrl);
    const std::optional<QColor>& imageBackgroundColor() const { return m_imageBackgroundColor; }
    void setImageBackgroundColor(std::optional<QColor> color) { m_imageBackgroundColor = std::move(color); }
    bool isExternalLink() const { return m_isExternalLink; }
    const std::optional<QString>& actionName() const { return m_actionName; }
    const std::optional<QString>& accessibilityButtonLabel() const { return m_accessibilityButtonLabel; }
    void setAccessibilityButtonLabel(std::optional<QString> label) {
        m_accessibilityButtonLabel = std::move(label);
    }
    const Action& action() const { return m_action; }

    // Runs `action` once; what a tap on the line does.
    Q_INVOKABLE void trigger() const;

    // A handler that holds this action info weakly and does nothing once it is
    // gone. Call it on the UI thread.
    IconResolvedHandler iconResolvedHandler();

    QString idText() const { return m_id.toString(QUuid::WithoutBraces); }
    QString subtitleText() const { return m_subtitle.value_or(QString()); }
    bool hasSubtitle() const { return m_subtitle.has_value(); }
    bool hasImage() const { return m_image.has_value(); }
    QString iconUrlText() const { return m_iconUrl.value_or(QString()); }
    QString actionNameText() const { return m_actionName.value_or(QString()); }
    QString imageName() const;
    QColor imageBackgroundColorValue() const { return m_imageBackgroundColor.value_or(QColor()); }
    bool hasImageBackgroundColor() const { return m_imageBackgroundColor.has_value(); }
    QString accessibilityButtonLabelText() const { return m_accessibilityButtonLabel.value_or(QString()); }

Q_SIGNALS:
    void imageChanged();
    void iconUrlChanged();

private:
    QUuid m_id;
    QString m_title;
    std::optional<QString> m_subtitle;
    std::optional<OrivexImage> m_image;
    std::optional<QString> m_iconUrl;
    std::optional<QColor> m_imageBackgroundColor;
    bool m_isExternalLink;
    std::optional<QString> m_actionName;
    std::optional<QString> m_accessibilityButtonLabel;
    Action m_action;
};

// How lists refer to an action line: an observer that reads null once the
// owning parent has deleted it. It never owns the line.
using OrivexActionInfoPtr = QPointer<OrivexActionInfo>;

} // namespace Orivex
