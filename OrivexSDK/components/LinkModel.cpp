/*
 * Turns a card's loose property map into a link object for QML and decides which of its URLs may
 * be fetched as images. Properties are checked once, when the model is built, so the getters work
 * on a URL that has already parsed. Both image getters pass through the same http(s) filter, while
 * a tap sends the unfiltered link on together with the view provider's navigation and logger. The
 * QML factory at the end builds the model, reports failures and hands over ownership.
 */
#include "components/LinkModel.h"

#include "components/ComponentLinks.h"
#include "components/ComponentViewProvider.h"

#include <QLoggingCategory>
#include <QQmlEngine>

namespace Orivex {

namespace {
Q_LOGGING_CATEGORY(linkLog, "orivex.components")

std::optional<QUrl> parsedUrl(const QVariant& value) {
    // Only real text counts: a missing key gives an invalid variant, which fails here as well.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QUrl url(value.toString(), QUrl::StrictMode);
    if (!url.isValid() || url.isEmpty())
        return std::nullopt;
    return url;
}
} // namespace

LinkModel::LinkModel(QString title, QUrl url, std::optional<QUrl> imageUrl, QObject* parent)
    : QObject(parent)
    , m_title(std::move(title))
    , m_url(std::move(url))
    , m_imageUrl(std::move(imageUrl)) {}

LinkModel* LinkModel::fromProperties(const QVariantMap& properties, QObject* parent) {
    if (properties.isEmpty())
        return nullptr;
    const QVariant title = properties.value(QStringLiteral("title"));
    if (title.typeId() != QMetaType::QString)
        return nullptr;
    const auto url = parsedUrl(properties.value(QStringLiteral("url")));
    if (!url)
        return nullptr;
    // A bad or missing image URL becomes an empty optional and does not reject the link.
    return new LinkModel(title.toString(), *url, parsedUrl(properties.value(QStringLiteral("imageUrl"))),
                         parent);
}

QString LinkModel::hostText() const {
    // A link without a host, such as a mailto one, shows its whole URL instead of an empty line.
    return m_url.host().isEmpty() ? m_url.toString() : m_url.host();
}

QUrl LinkModel::fetchableImageUrl(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    if ((scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return {};
    return url.adjusted(QUrl::RemoveUserInfo);
}

QUrl LinkModel::faviconUrl() const {
    // The path component is appended to the whole link: its query and
    // fragment stay, and a page below the root gets the icon below its path.
    QUrl favicon = m_url;
    // The path is taken and set back in encoded form, so an existing "%20" stays as it is; setting
    // it as decoded text would turn it into "%2520". A path "/docs" becomes "/docs/favicon.ico".
    QString path = m_url.path(QUrl::FullyEncoded);
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    favicon.setPath(path + QStringLiteral("favicon.ico"), QUrl::TolerantMode);
    return fetchableImageUrl(favicon);
}

QUrl LinkModel::imageUrl() const {
    return m_imageUrl ? fetchableImageUrl(*m_imageUrl) : QUrl();
}

bool LinkModel::open(QObject* viewProvider) const {
    auto* provider = qobject_cast<ComponentViewProvider*>(viewProvider);
    return openCardLink(m_url, provider ? provider->provider().navigation : nullptr,
                        provider ? provider->provider().logger : nullptr);
}

QObject* LinkModels::make(const QString& definition, const QVariantMap& properties,
                          QObject* viewProvider) const {
    LinkModel* model = LinkModel::fromProperties(properties);
    // A streamed state that may still be cut has not failed yet: not logged.
    const QVariant partial = properties.value(QStringLiteral("isPartialResult"));
    // Only a real boolean marks a partial state; the text "true" does not, so that failure is
    // logged.
    if (!model && partial.typeId() == QMetaType::Bool && partial.toBool())
        return nullptr;
    if (!model) {
        const QString message =
            definition == QLatin1String("marvane/richLink")
                ? QStringLiteral("Unable to create RichLinkViewModel from component properties")
                : QStringLiteral("Unable to create OrivexWebLinkViewModel from component properties");
        auto* provider = qobject_cast<ComponentViewProvider*>(viewProvider);
        if (provider && provider->provider().logger)
            provider->provider().logger->log(message, Kestrin::LogLevel::error, "orivex.components");
        else
            qCWarning(linkLog).noquote() << message;
        return nullptr;
    }
    // The model has no parent, so the QML engine's garbage collector is what frees it.
    QQmlEngine::setObjectOwnership(model, QQmlEngine::JavaScriptOwnership);
    return model;
}

} // namespace Orivex
