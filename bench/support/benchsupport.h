#pragma once

// What the timed drivers share: finding and running the cluster's scripts, building the volume
// data of a bench database, enabling the role on it as the host does, timing and taking the
// median of rounds, memory of the process.

#include "platform/app/settings.h"
#include "platform/db/roleauth.h"

#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <algorithm>
#include <malloc.h>

#ifndef KOVAL_SOURCE_DIR
#define KOVAL_SOURCE_DIR "."
#endif

namespace bench {

inline QString sourceDir()
{
    return QStringLiteral(KOVAL_SOURCE_DIR);
}

// Runs a program with the driver's own output channels; true when it ends with status 0.
inline bool run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(program, args);
    return p.waitForFinished(-1) && p.exitCode() == 0;
}

// psql of the private cluster on `database`.
inline bool psql(const QString &database, const QStringList &args)
{
    return run(sourceDir() + QStringLiteral("/scripts/pg-local"),
               QStringList{QStringLiteral("psql"), QStringLiteral("-q"), QStringLiteral("-d"),
                           database} +
                   args);
}

// The cluster the checkout's own psql reaches (scripts/pg-local env), unless PGHOST names
// another server; programs the driver starts inherit it.
inline void useCluster()
{
    if (!qEnvironmentVariableIsEmpty("PGHOST"))
        return;
    QProcess p;
    p.start(sourceDir() + QStringLiteral("/scripts/pg-local"), {QStringLiteral("env")});
    p.waitForFinished();
    for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (line.startsWith("PGHOST=") || line.startsWith("PGPORT=") ||
            line.startsWith("PGTARGETSESSIONATTRS=")) // a primary with its standby
            qputenv(line.left(eq).constData(), line.mid(eq + 1));
    }
}

// A connection to `database` on that cluster as `user`, not yet open.
inline QSqlDatabase connection(const QString &name, const QString &database, const QString &user)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(qEnvironmentVariable("PGHOST"));
    if (const int port = qEnvironmentVariableIntValue("PGPORT"); port > 0)
        db.setPort(port);
    db.setUserName(user);
    db.setDatabaseName(database);
    return db;
}

// Builds `database` (with the demo data when `demo`) and adds `ranchers` generated ranchers
// with `properties` generated properties; says how long the generator took.
inline bool buildVolume(const QString &database, bool demo, int ranchers, int properties)
{
    QStringList build{database};
    if (demo)
        build << QStringLiteral("--demo");
    if (!run(sourceDir() + QStringLiteral("/scripts/db-build"), build))
        return false;
    QElapsedTimer t;
    t.start();
    if (!psql(database, {QStringLiteral("-v"), QStringLiteral("entidades=%1").arg(ranchers),
                         QStringLiteral("-v"), QStringLiteral("propriedades=%1").arg(properties),
                         QStringLiteral("-f"),
                         sourceDir() + QStringLiteral("/db/bench/volume.sql")}))
        return false;
    QTextStream(stdout) << QStringLiteral("volume data: %1 properties of %2 ranchers in %3 s\n")
                               .arg(properties)
                               .arg(ranchers)
                               .arg(t.elapsed() / 1000.0, 0, 'f', 1);
    return true;
}

// The volume a driver was asked for: a whole number of properties, at least 1, or `fallback`
// when none was given; 0 (after a usage line on stderr) for anything else, such as --help.
inline int volumeArgument(const QString &given, int fallback, const char *usage)
{
    if (given.isEmpty())
        return fallback;
    bool ok = false;
    const int volume = given.toInt(&ok);
    if (ok && volume > 0)
        return volume;
    QTextStream(stderr) << "usage: " << usage << Qt::endl;
    return 0;
}

// The database of `properties` generated properties without the demo data, shared by the
// drivers that need nothing else.
inline QString volumeDatabase(int properties)
{
    return QStringLiteral("koval_bench_%1").arg(properties);
}

// The settings file of this checkout's demo, where db-build keeps the role password of the
// databases it builds, unless KOVAL_CONFIG names another. Call before anything reads settings;
// the programs the driver starts inherit it.
inline void useCheckoutSettings()
{
    if (qEnvironmentVariableIsEmpty("KOVAL_CONFIG"))
        qputenv("KOVAL_CONFIG", (sourceDir() + QStringLiteral("/.run/koval.ini")).toLocal8Bit());
}

// Enables KOVAL_USER on `db` (open, as a demo user) with the role password of the settings, as
// the host does. A database built before the role password guarded it, or with another one,
// is brought up to date by db-build first. Returns the refusal, or nothing.
inline QString enableRole(const QSqlDatabase &db)
{
    const auto attempt = [&db] {
        return roleauth::enable(
            db, QStringLiteral("KOVAL_USER"),
            modulesettings::value(QStringLiteral("database/role_password")).toString());
    };
    QSqlError e = attempt();
    if (e.type() != QSqlError::NoError &&
        run(sourceDir() + QStringLiteral("/scripts/db-build"), {db.databaseName()}))
        e = attempt();
    return e.type() == QSqlError::NoError ? QString() : e.text();
}

// Opens `db`, building its database first when it does not exist yet, and enables the role
// on it as the host does.
template <typename Build> bool openOrBuild(QSqlDatabase &db, Build &&build)
{
    const auto enabled = [&db] {
        const QString refused = enableRole(db);
        if (!refused.isEmpty())
            QTextStream(stdout) << db.databaseName() << ": " << refused << Qt::endl;
        return refused.isEmpty();
    };
    if (db.open())
        return enabled();
    QTextStream(stdout) << "building " << db.databaseName() << "..." << Qt::endl;
    if (!build()) {
        QTextStream(stdout) << "could not build the database (is the cluster running? "
                               "scripts/pg-local start)"
                            << Qt::endl;
        return false;
    }
    if (!db.open()) {
        QTextStream(stdout) << db.databaseName() << ": " << db.lastError().text() << Qt::endl;
        return false;
    }
    return enabled();
}

inline double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

inline double ms(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e6;
}

// Times one round of `fn` and adds its milliseconds to `times`. `fn` returns what the round
// built; it is kept until the clock has stopped, so freeing it is not counted in the round.
template <typename Fn> void measure(QList<double> &times, Fn &&fn)
{
    QElapsedTimer t;
    t.start();
    [[maybe_unused]] const auto built = fn();
    times << ms(t);
}

// The highest resident memory of this process so far (kB).
inline long peakRssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// Lets the peak start again from the memory in use now: what was freed goes back to the
// system first, so an earlier step's peak does not hide a later one's.
inline void resetPeakRss()
{
    malloc_trim(0);
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// The resident memory of this process.
inline long currentRssKb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLong() * 4 : 0;
}

} // namespace bench
