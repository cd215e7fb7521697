#include "serverpair.h"

#include <QDebug>
#include <QProcess>
#include <QSqlQuery>

ServerPair::ServerPair() = default;

ServerPair::~ServerPair()
{
    stop();
}

QProcessEnvironment ServerPair::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The checkout's cluster of the failover test: never the one the other tests share.
    env.insert(QStringLiteral("KOVAL_PG_CLUSTER"), QStringLiteral("failover"));
    env.remove(QStringLiteral("KOVAL_PGBASE"));
    env.insert(QStringLiteral("KOVAL_PGPORT"), port());
    return env;
}

bool ServerPair::pgLocal(const QStringList &args, QString *output) const
{
    return run(QStringLiteral("pg-local"), args, output);
}

bool ServerPair::run(const QString &script, const QStringList &args, QString *output) const
{
    QProcess p;
    p.setProcessEnvironment(environment());
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(qEnvironmentVariable("KOVAL_SOURCE_DIR") + QStringLiteral("/scripts/") + script, args);
    const bool ok = p.waitForFinished(300000) && p.exitStatus() == QProcess::NormalExit &&
                    p.exitCode() == 0;
    const QString said = QString::fromLocal8Bit(p.readAll());
    if (output)
        *output = said;
    if (!ok)
        qWarning("%s %s failed: %s", qPrintable(script), qPrintable(args.join(u' ')),
                 qPrintable(said));
    return ok;
}

bool ServerPair::start(QString *error)
{
    m_started = true;
    QString said;
    // What an earlier run left behind (killed before its end) goes first.
    if (!pgLocal({QStringLiteral("remove")}, &said) || !pgLocal({QStringLiteral("start")}, &said) ||
        !run(QStringLiteral("db-build"),
             {qEnvironmentVariable("KOVAL_TEMPLATE_DB", QStringLiteral("koval_template")),
              QStringLiteral("--demo"), QStringLiteral("--replace")},
             &said) ||
        !pgLocal({QStringLiteral("standby")}, &said)) {
        if (error)
            *error = said;
        return false;
    }
    const QStringList both = hosts();
    qputenv("PGHOST", both.join(u',').toLocal8Bit());
    qputenv("PGPORT", port().toLocal8Bit());
    qputenv("PGTARGETSESSIONATTRS", "read-write");
    return both.size() == 2;
}

void ServerPair::stop()
{
    if (!m_started)
        return;
    pgLocal({QStringLiteral("remove")});
    m_started = false;
}

bool ServerPair::ready(QString *error)
{
    QString said;
    const bool ok = pgLocal({QStringLiteral("start")}, &said) &&
                    pgLocal({QStringLiteral("standby")}, &said);
    if (!ok && error)
        *error = said;
    return ok;
}

QStringList ServerPair::hosts() const
{
    QString said;
    pgLocal({QStringLiteral("env")}, &said);
    for (const QString &line : said.split(u'\n'))
        if (line.startsWith(QLatin1String("PGHOST=")))
            return line.mid(7).split(u',');
    return {};
}

QString ServerPair::primary() const
{
    return hosts().value(0);
}

QString ServerPair::standby() const
{
    return hosts().value(1);
}

QSqlDatabase ServerPair::openOn(const QString &socket, const QString &database,
                                const QString &name) const
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(socket);
    db.setPort(port().toInt());
    db.setDatabaseName(database);
    db.setUserName(QStringLiteral("postgres"));
    db.setConnectOptions(QStringLiteral("target_session_attrs=any"));
    db.open();
    return db;
}

QString ServerPair::started(const QString &socket) const
{
    const QString name = QStringLiteral("pair_started");
    QString when;
    {
        QSqlDatabase db = openOn(socket, QStringLiteral("postgres"), name);
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("select extract(epoch from pg_postmaster_start_time())::text")) &&
            q.next())
            when = q.value(0).toString();
    }
    QSqlDatabase::removeDatabase(name);
    return when;
}
