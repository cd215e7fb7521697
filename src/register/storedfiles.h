#pragma once

#include <QByteArray>
#include <QString>

// Files kept in the database, shown with the desktop's viewer: each is written into a private
// temporary folder of the module (readable by the user only), which goes when the module
// unloads.
namespace storedfiles {

// Writes `content` as a PDF named after `name` (its folder dropped) and returns the path.
QString write(const QByteArray &content, const QString &name);
// Writes it and opens it with the desktop's viewer; a clear message when that fails.
void open(const QByteArray &content, const QString &name);
// Removes the folder and every file written into it.
void removeAll();

} // namespace storedfiles
