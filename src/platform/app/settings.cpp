#include "platform/app/settings.h"

#include <QFileInfo>
#include <QHash>
#include <QSettings>
#include <QStandardPaths>

namespace {
QHash<QString, QVariant> &overrides()
{
    static QHash<QString, QVariant> o;
    return o;
}
} // namespace

QString modulesettings::filePath()
{
    const QString env = qEnvironmentVariable("KOVAL_CONFIG");
    if (!env.isEmpty())
        return QFileInfo::exists(env) ? env : QString();
    const QString rel = QStringLiteral("koval/propriedaderural.ini");
    for (auto loc : {QStandardPaths::GenericConfigLocation}) {
        const QString found = QStandardPaths::locate(loc, rel);
        if (!found.isEmpty())
            return found;
    }
    const QString system = QStringLiteral("/etc/") + rel;
    return QFileInfo::exists(system) ? system : QString();
}

QVariant modulesettings::value(const QString &key, const QVariant &defaultValue)
{
    const auto it = overrides().constFind(key);
    if (it != overrides().constEnd())
        return *it;
    const QString path = filePath();
    if (path.isEmpty())
        return defaultValue;
    QSettings s(path, QSettings::IniFormat);
    return s.value(key, defaultValue);
}

void modulesettings::setOverride(const QString &key, const QVariant &value)
{
    if (value.isValid())
        overrides().insert(key, value);
    else
        overrides().remove(key);
}
