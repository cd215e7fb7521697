#pragma once

// What the timed drivers share: running the cluster's scripts, building the volume data of a
// bench database, enabling the role on it as the host does, timing and taking the median of
// rounds.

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
#include <algorithm>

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

// Builds `database` (with the demo data when `demo`) and adds `ranchers` generated ranchers
// with `properties` generated properties.
inline bool buildVolume(const QString &database, bool demo, int ranchers, int properties)
{
    QStringList build{database};
    if (demo)
        build << QStringLiteral("--demo");
    return run(sourceDir() + QStringLiteral("/scripts/db-build"), build) &&
           psql(database, {QStringLiteral("-v"), QStringLiteral("entidades=%1").arg(ranchers),
                           QStringLiteral("-v"), QStringLiteral("propriedades=%1").arg(properties),
                           QStringLiteral("-f"),
                           sourceDir() + QStringLiteral("/db/bench/volume.sql")});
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
            ModuleSettings::value(QStringLiteral("database/role_password")).toString());
    };
    QSqlError e = attempt();
    if (e.type() != QSqlError::NoError &&
        run(sourceDir() + QStringLiteral("/scripts/db-build"), {db.databaseName()}))
        e = attempt();
    return e.type() == QSqlError::NoError ? QString() : e.text();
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
