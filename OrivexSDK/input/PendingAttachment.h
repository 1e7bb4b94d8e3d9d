#pragma once

#include "media/ImageFrame.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace Orivex {

// The pending attachment of one kind in the input bar, as its preview and
// the full-screen viewer read it. The input bar's model owns one per kind and
// is the only writer; every change is announced once with `changed`.
//
// `present`: a preview is shown. `ready`: the bytes that will be sent are
// there (`bytes`, undefined until then); sending waits while a present
// attachment is not ready. `url`: what the viewer opens (the picked or copied
// file; for a photo a data URL of the prepared bytes, empty until they are
// ready). `name`: the display name, `mimeType`: the type the bytes are sent
// as, both empty where the kind has none. `frame`: the photo to paint (null
// for the other kinds; the owner keeps it in step with `present`).
class PendingAttachment : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the input bar's model")

    Q_PROPERTY(Kind kind READ kind CONSTANT)
    Q_PROPERTY(bool present READ isPresent NOTIFY changed)
    Q_PROPERTY(bool ready READ isReady NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QUrl url READ url NOTIFY changed)
    Q_PROPERTY(QVariant bytes READ bytes NOTIFY changed)
    Q_PROPERTY(QString mimeType READ mimeType NOTIFY changed)
    Q_PROPERTY(Orivex::ImageFrame* frame READ frame CONSTANT)

public:
    enum class Kind { Image, Video, Pdf, Audio };
    Q_ENUM(Kind)

    explicit PendingAttachment(Kind kind, QObject* parent = nullptr);

    Kind kind() const { return m_kind; }
    bool isPresent() const { return m_present; }
    bool isReady() const { return m_data.has_value(); }
    QString name() const { return m_name.value_or(QString()); }
    QUrl url() const;
    QVariant bytes() const;
    QString mimeType() const { return m_mimeType.value_or(QString()); }
    ImageFrame* frame() const { return m_frame; }

    const std::optional<QByteArray>& data() const { return m_data; }
    const std::optional<QString>& fileName() const { return m_name; }
    const std::optional<QUrl>& fileUrl() const { return m_url; }
    const std::optional<QString>& mime() const { return m_mimeType; }

    // Writers for the owning model; each announces nothing by itself, so a
    // change of several parts is announced once by `announce()`.
    void setPresent(bool present) { m_present = present; }
    void setName(std::optional<QString> name) { m_name = std::move(name); }
    void setFileUrl(std::optional<QUrl> url) { m_url = std::move(url); }
    void setData(std::optional<QByteArray> data) { m_data = std::move(data); }
    void setMimeType(std::optional<QString> mimeType) { m_mimeType = std::move(mimeType); }
    // Empties every part but the frame, which the owner paints.
    void reset();
    void announce() { Q_EMIT changed(); }

Q_SIGNALS:
    void changed();

private:
    const Kind m_kind;
    bool m_present = false;
    std::optional<QString> m_name;
    std::optional<QUrl> m_url;
    std::optional<QByteArray> m_data;
    std::optional<QString> m_mimeType;
    ImageFrame* m_frame = nullptr; // child; photos only
};

} // namespace Orivex
