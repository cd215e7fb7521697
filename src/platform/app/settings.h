#pragma once

#include <QString>
#include <QVariant>

// The module's own installation settings, from an INI file: the file named by KOVAL_CONFIG,
// else koval/propriedaderural.ini in the user's and then the system's configuration folders.
// No setting that is a secret has a built-in value.
namespace modulesettings {

QString filePath(); // empty when no file exists
QVariant value(const QString &key, const QVariant &defaultValue = {});
// For tests and tools: override a key in this process (an invalid value removes it).
void setOverride(const QString &key, const QVariant &value);

} // namespace modulesettings
