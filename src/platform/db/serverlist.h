#pragma once

#include <QString>
#include <QStringList>

// One server, or several tried in order (a primary and its standby), as libpq takes them.
// Used by the module's own connection and by the program that stands in for the host.
namespace serverlist {

// The connect options for `hosts` ("a" or "a,b") and `ports` ("", one port for all, or one per
// host): the ports, and with several hosts a session that takes writes only, so a standby is
// passed over until it is promoted and reopening a lost session finds the primary of the day.
QStringList libpqOptions(const QString &hosts, const QString &ports);

} // namespace serverlist
