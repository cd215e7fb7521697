/*
 * Opens the host's PostgreSQL session under a connection name and prepares it for the modules. The
 * port list is checked before a connection is registered; the role, the session settings, the
 * company and the parameter rows then follow on that one connection, so all need the open to have
 * succeeded. Each step stops the sequence on failure and hands its message back as the result.
 */
#include "hostsession.h"

#include "platform/app/settings.h"
#include "platform/db/roleauth.h"
#include "platform/db/serverlist.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSysInfo>
#include <QVariant>

#include <pwd.h>
#include <unistd.h>

namespace {
// Prefers the server's own message; the full text covers failures where the database text is
// blank.
QString errorText(const QSqlError &e)
{
    const QString db = e.databaseText().trimmed();
    return db.isEmpty() ? e.text().trimmed() : db;
}

QString osUser()
{
    // Looks up the effective user, and falls back to USER when the account has no passwd entry.
    if (const passwd *pw = getpwuid(geteuid()))
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}
} // namespace

// Returns an empty string on success, otherwise text to show. A port error returns before the name
// is registered; a later failure leaves the connection registered under it.
QString openHostSession(const QString &connectionName, const HostOptions &o)
{
    static const QRegularExpression portList(QStringLiteral("^[0-9]+(,[0-9]+)*$"));
    if (!portList.match(o.port).hasMatch())
        return QStringLiteral("porta inválida: %1").arg(o.port);
    const QStringList hosts = o.host.split(u',');
    const QStringList ports = o.port.split(u',');
    // With hosts "a,b", one port serves both and two ports pair by position; three are refused, so
    // the index used for the server list below stays in range.
    if (ports.size() != 1 && ports.size() != hosts.size())
        return QStringLiteral("informe uma porta para todos os servidores ou uma para cada um");

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    db.setHostName(o.host);
    db.setDatabaseName(o.database);
    db.setUserName(o.user);
    db.setPassword(o.password);
    // With several servers only the one that takes writes will do; reopening a lost session
    // then finds whichever is the primary by then.
    const QStringList options = QStringList{QStringLiteral("connect_timeout=10")} +
                                serverlist::libpqOptions(o.host, o.port);
    db.setConnectOptions(options.join(u';'));
    if (!db.open())
        return errorText(db.lastError());
    // Cleared only after the open, which needs it, so the connection object no longer holds the
    // password.
    db.setPassword(QString());

    // The role that may change the KOVAL tables, enabled with the installation's role password.
    const QString rolePassword =
        modulesettings::value(QStringLiteral("database/role_password")).toString();
    if (rolePassword.isEmpty())
        return QStringLiteral("Senha do papel KOVAL_USER não configurada (database/role_password)");
    const QSqlError roleError = roleauth::enable(db, QStringLiteral("KOVAL_USER"), rolePassword);
    if (roleError.type() != QSqlError::NoError)
        return errorText(roleError);

    QSqlQuery q(db);
    const QStringList setup{
        QStringLiteral("SET search_path = oracle, pg_catalog, \"$user\", public"),
        QStringLiteral("SELECT koval.set_nls_parameters()"),
    };
    for (const QString &s : setup) {
        if (!q.exec(s))
            return errorText(q.lastError());
    }
    // What an Oracle client tells the server at logon: its machine and operating-system user.
    q.prepare(QStringLiteral("SELECT set_config('koval.client_host', ?, false), "
                             "set_config('koval.os_user', ?, false)"));
    // Values bind by position: machine first, then user. The false in set_config keeps both
    // settings for the session, not just the current transaction.
    q.addBindValue(QSysInfo::machineHostName());
    q.addBindValue(osUser());
    if (!q.exec())
        return errorText(q.lastError());
    q.prepare(QStringLiteral("SELECT koval.pkg_koval__set_empresa(?)"));
    q.addBindValue(o.company);
    if (!q.exec())
        return errorText(q.lastError());

    // The parameters the module takes over; the password is a secret and never goes here.
    QStringList servers;
    // Hosts "a,b" with port "5432" and database "d" give "a:5432,b:5432/d".
    for (qsizetype i = 0; i < hosts.size(); ++i)
        servers << hosts.at(i) + u':' + ports.at(ports.size() == 1 ? 0 : i);
    const QString server = servers.join(u',') + u'/' + o.database;
    const QList<QPair<QString, QString>> params{
        {QStringLiteral("LANGUAGE"), QString::number(o.language)},
        {QStringLiteral("SERVER NAME"), server},
        {QStringLiteral("USER NAME"), o.user},
        {QStringLiteral("NET PROTOCOL"), QStringLiteral("TNS")},
        {QStringLiteral("OPEN MODE"), QStringLiteral("READ/WRITE")},
        {QStringLiteral("SQLPASSTHRU MODE"), QStringLiteral("SHARED AUTOCOMMIT")},
        {QStringLiteral("DEFAULT COMPANY"), QString::number(o.company)},
    };
    // Asterisks are literal in LIKE, so this removes the names beginning with *BDE* before they
    // are inserted again.
    if (!q.exec(QStringLiteral("DELETE FROM koval.koval_session WHERE name LIKE '*BDE*%'")))
        return errorText(q.lastError());
    int order = 1;
    for (const auto &[name, value] : params) {
        q.prepare(QStringLiteral(
            "INSERT INTO koval.koval_session (name, c_value, n_value) VALUES (?, ?, ?)"));
        q.addBindValue(QStringLiteral("*BDE*") + name);
        q.addBindValue(value);
        // Numbers the rows in list order, from 1 for LANGUAGE to 7 for DEFAULT COMPANY.
        q.addBindValue(order++);
        if (!q.exec())
            return errorText(q.lastError());
    }
    return {};
}
