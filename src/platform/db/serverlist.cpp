#include "platform/db/serverlist.h"

namespace serverlist {

QStringList libpqOptions(const QString &hosts, const QString &ports)
{
    QStringList options;
    if (!ports.isEmpty())
        options << QStringLiteral("port=") + ports;
    if (hosts.contains(u','))
        options << QStringLiteral("target_session_attrs=read-write");
    return options;
}

} // namespace serverlist
