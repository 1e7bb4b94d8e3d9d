#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace Kestrin {

struct Org {
    QString id;
    bool community = false;
};

// The signed-in user as the host's identity framework describes it.
struct User {
    QString userId;
    Org org;
    QString username;
    QString displayName;
    std::optional<QString> firstName;
    std::optional<QUrl> avatarURL;
};

} // namespace Kestrin
