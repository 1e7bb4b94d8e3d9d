#pragma once

#include "core/OrivexEnums.h"
#include "data/OrivexDataProviding.h"
#include "navigation/Navigation.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace Orivex {

// The model of an agent-drafted e-mail ("marvane/email"): the draft's texts,
// the streaming flag, and the look-up of the recipient's name and address
// through the data provider (Contact, Lead and User ids only). The body is
// rich text in the kit's subset; its read-back and copy texts are made by the
// kit's own parser, never by an HTML importer.
class OrivexEmailViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by EmailDraftModels.make")
    Q_PROPERTY(QString body READ bodyText NOTIFY changed)
    Q_PROPERTY(QString subject READ subjectText NOTIFY changed)
    Q_PROPERTY(bool showToxicity READ showToxicity CONSTANT)
    Q_PROPERTY(bool isPartial READ isPartial NOTIFY changed)
    Q_PROPERTY(Orivex::OrivexLoadingState loadingState READ loadingState NOTIFY changed)
    Q_PROPERTY(QString formattedRecipient READ formattedRecipientText NOTIFY changed)
    Q_PROPERTY(QString formattedSubject READ formattedSubjectText NOTIFY changed)
    Q_PROPERTY(QString copyText READ copyText NOTIFY changed)
    Q_PROPERTY(QString readbackText READ readbackText NOTIFY changed)
public:
    struct Inputs {
        std::optional<QString> body;
        std::optional<QString> subject;
        std::optional<QString> recipientId;
        std::optional<QString> toField;
        bool isPartial = false;
        bool showToxicity = false;
    };

    OrivexEmailViewModel(Inputs inputs, OrivexDataProvidingPtr dataProvider,
                         Kestrin::NavigationPtr navigation, QObject* parent = nullptr);

    // The builder's reading of the properties; none when a finished draft
    // lacks its body or subject (the empty view is shown).
    static std::optional<Inputs> inputsFromProperties(const QVariantMap& properties);

    QString bodyText() const { return m_body.value_or(QString()); }
    QString subjectText() const { return m_subject.value_or(QString()); }
    bool showToxicity() const { return m_showToxicity; }
    bool isPartial() const { return m_isPartial; }
    OrivexLoadingState loadingState() const { return m_loadingState; }
    std::optional<QString> formattedRecipient() const;
    std::optional<QString> formattedSubject() const;
    QString formattedRecipientText() const { return formattedRecipient().value_or(QString()); }
    QString formattedSubjectText() const { return formattedSubject().value_or(QString()); }
    QString copyText() const;
    QString readbackText() const;
    const std::optional<QString>& recipientName() const { return m_recipientName; }
    const std::optional<QString>& emailAddress() const { return m_emailAddress; }

    Q_INVOKABLE bool handleLink(const QString& url) const;

Q_SIGNALS:
    void changed();

private:
    void fetchRecipient();
    void applyRecipient(const std::optional<OrivexRecordRepresentation>& record);
    static QCoro::Task<> runFetch(QPointer<OrivexEmailViewModel> self, OrivexDataProvidingPtr provider,
                                  QString objectType, QString recordId);

    std::optional<QString> m_body;
    std::optional<QString> m_subject;
    bool m_showToxicity = false;
    Kestrin::NavigationPtr m_navigation;
    std::optional<QString> m_recipientId;
    OrivexDataProvidingPtr m_dataProvider;
    QString m_prefix;
    OrivexLoadingState m_loadingState = OrivexLoadingState::Loading;
    std::optional<QString> m_emailAddress;
    std::optional<QString> m_recipientName;
    bool m_isPartial = false;
    std::optional<QString> m_toField;
};

class EmailDraftModels : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    // Null when a finished draft lacks body or subject.
    Q_INVOKABLE QObject* make(const QVariantMap& properties, QObject* viewProvider) const;
};

} // namespace Orivex
