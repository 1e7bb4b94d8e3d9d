// Precompiled for the test kit and every test executable. Only Qt, QCoro
// and standard headers: a project header here would hide a missing include.
#include <QtTest>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>

#include <functional>
#include <memory>
#include <optional>
#include <variant>
