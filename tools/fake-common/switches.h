#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <cstddef>
#include <optional>
#include <utility>

namespace fakeserver {

// A server's failure switches with their names, as the command line and /__control take
// them.
template <class Mode> using ModeName = std::pair<Mode, const char *>;

// A server's failure switch: the failure it is set to, the delay of the slow one and the
// message of the failing one. Each server derives its own, with its message as it starts.
template <class Mode> struct Switch
{
    Mode mode = Mode::Normal;
    double delaySeconds = 5.0;
    QString message;
};

// The switch of that name (blanks and case aside); none for a name not in `names`.
template <class Mode, std::size_t N>
std::optional<Mode> modeFromName(const ModeName<Mode> (&names)[N], const QString &name)
{
    const QString wanted = name.trimmed().toLower();
    for (const auto &[mode, text] : names)
        if (wanted == QLatin1String(text))
            return mode;
    return std::nullopt;
}

template <class Mode, std::size_t N>
QString modeName(const ModeName<Mode> (&names)[N], Mode mode)
{
    for (const auto &[m, text] : names)
        if (m == mode)
            return QString::fromLatin1(text);
    return {};
}

// The delay of a slow switch is kept within what a test can wait for.
constexpr double MaxDelaySeconds = 600;
bool validDelay(double seconds);

// The body of a request as a JSON object; none when it is not one.
std::optional<QJsonObject> jsonObject(const QByteArray &body);

// Applies the settings of a POST /__control to a copy of the failure switch: "mode" (a name
// `modeFromName` knows), "delay" (seconds of the slow switch) and "message". Returns the
// reason for a 400 answer, or an empty text when every setting was good (the caller then
// keeps `next`). `in` receives the settings, for a server's own ones.
template <class Switches, class ModeFromName>
QString applyControl(const QByteArray &body, Switches &next, ModeFromName modeFromName,
                     QJsonObject *in = nullptr)
{
    const std::optional<QJsonObject> settings = jsonObject(body);
    if (!settings)
        return QStringLiteral("JSON inválido");
    if (settings->contains(QLatin1String("mode"))) {
        const QString name = settings->value(QLatin1String("mode")).toString();
        const auto mode = modeFromName(name);
        if (!mode)
            return QStringLiteral("Modo desconhecido: ") + name;
        next.mode = *mode;
    }
    if (settings->contains(QLatin1String("delay"))) {
        const double delay = settings->value(QLatin1String("delay")).toDouble(-1);
        if (!validDelay(delay))
            return QStringLiteral("delay deve estar entre 0 e 600 segundos");
        next.delaySeconds = delay;
    }
    if (settings->contains(QLatin1String("message")))
        next.message = settings->value(QLatin1String("message")).toString();
    if (in)
        *in = *settings;
    return {};
}

// The switch as GET /__control answers it.
template <class Switches, class ModeName>
QJsonObject describe(const Switches &switches, ModeName modeName)
{
    return QJsonObject{{QStringLiteral("mode"), modeName(switches.mode)},
                       {QStringLiteral("delay"), switches.delaySeconds},
                       {QStringLiteral("message"), switches.message}};
}

} // namespace fakeserver
