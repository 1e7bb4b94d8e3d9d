/*
 * Answers feature-flag lookups from a fixed table of defaults combined with the flags handed to
 * the constructor. The table feeds both the key list and the default lookup, so a new entry there
 * reaches the two together. The subscript consults the table before the stored flags, while
 * internalFlag reads the stored flags alone, so the two can disagree about a key the table lacks.
 */
#include "core/OrivexFeatureFlagSettings.h"

#include <array>
#include <utility>

namespace Orivex {

namespace {

struct FlagDefault {
    const char* key;
    bool value;
};

// The size is spelled out, so a new entry needs a larger number. Dropping one without lowering it
// would leave a trailing entry with a null key.
constexpr std::array<FlagDefault, 15> kDefaults{{
    {"selectSingleTextTransform", true},
    {"recommendedUtterancesAPI", true},
    {"inlineCitations", true},
    {"citations", true},
    {"tokenStreaming", true},
    {"flarionTypeStreaming", true},
    {"compressImage", false},
    {"validationFailureChunkEnabled", true},
    {"endConversation", true},
    {"downloadTranscript", true},
    {"quickActions", true},
    {"useWelcomeUtterances", false},
    {"enableVideoUpload", false},
    {"secureForms", true},
    {"enableAudioUpload", false},
}};

} // namespace

OrivexFeatureFlagSettings::OrivexFeatureFlagSettings(bool enableMultiModalInput, bool enablePDFFileUpload,
                                                     bool multiAgent, bool shouldBlockMicrophone,
                                                     bool enableVoice, bool enableOnboarding,
                                                     QHash<QString, bool> internalFlags)
    : enableMultiModalInput(enableMultiModalInput)
    , enablePDFFileUpload(enablePDFFileUpload)
    , multiAgent(multiAgent)
    , shouldBlockMicrophone(shouldBlockMicrophone)
    , enableVoice(enableVoice)
    , enableOnboarding(enableOnboarding)
    , m_internalFlags(std::move(internalFlags)) {}

const QStringList& OrivexFeatureFlagSettings::knownKeys() {
    // Built on the first call, with the thread-safe initialization C++ gives local statics; later
    // calls return the same list.
    static const QStringList keys = [] {
        QStringList list;
        for (const auto& entry : kDefaults)
            list.append(QString::fromLatin1(entry.key));
        return list;
    }();
    return keys;
}

std::optional<bool> OrivexFeatureFlagSettings::defaultValue(const QString& key) {
    for (const auto& entry : kDefaults) {
        if (key == QLatin1String(entry.key))
            return entry.value;
    }
    return std::nullopt;
}

bool OrivexFeatureFlagSettings::operator[](const QString& key) const {
    const std::optional<bool> fallback = defaultValue(key);
    // A stored showQueueStatus of true still reads false here because the table has no such key,
    // whereas internalFlag returns true for it.
    if (!fallback)
        return false;
    const auto stored = m_internalFlags.constFind(key);
    return stored != m_internalFlags.constEnd() ? *stored : *fallback;
}

std::optional<bool> OrivexFeatureFlagSettings::internalFlag(const QString& key) const {
    const auto stored = m_internalFlags.constFind(key);
    if (stored == m_internalFlags.constEnd())
        return std::nullopt;
    return *stored;
}

} // namespace Orivex
