#include "switches.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace fakeserver {

bool validDelay(double seconds)
{
    return seconds >= 0 && seconds <= MaxDelaySeconds;
}

std::optional<QJsonObject> jsonObject(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

} // namespace fakeserver
