#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace Orivex {

// Host switches plus internal flags with per-key defaults. A plain value:
// every configuration and every manager holds its own copy.
class OrivexFeatureFlagSettings {
public:
    OrivexFeatureFlagSettings(bool enableMultiModalInput, bool enablePDFFileUpload, bool multiAgent,
                              bool shouldBlockMicrophone, bool enableVoice, bool enableOnboarding,
                              QHash<QString, bool> internalFlags);

    bool enableMultiModalInput;
    bool enablePDFFileUpload;
    bool multiAgent;
    bool shouldBlockMicrophone;
    bool enableVoice;
    bool enableOnboarding;

    // The flag lookup with defaults. A key outside the fifteen known keys
    // answers false without looking at the internal flags (exact,
    // case-sensitive match); otherwise a stored value wins over the key's
    // default.
    bool operator[](const QString& key) const;

    // Direct lookup without defaults, for the flags read straight from the
    // table ("showQueueStatus", "validationFailureChunkEnabled", "secureForms").
    std::optional<bool> internalFlag(const QString& key) const;
    const QHash<QString, bool>& internalFlags() const { return m_internalFlags; }

    // The keys the subscript knows, in table order, and their defaults.
    static const QStringList& knownKeys();
    static std::optional<bool> defaultValue(const QString& key);

private:
    QHash<QString, bool> m_internalFlags;
};

} // namespace Orivex
