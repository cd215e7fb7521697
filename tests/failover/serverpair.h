#pragma once

#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QThread>
#include <functional>
#include <memory>

// A primary with a synchronous streaming standby of the test's own, made and driven through
// scripts/pg-local as the checkout's `failover` cluster (fast, as the test cluster is), with the
// demo data as the template of the test databases. Removed again at the end.
class ServerPair
{
public:
    ServerPair();
    ~ServerPair();

    // Starts the primary, builds the template database and makes the standby; then points this
    // process's connections (PGHOST, PGPORT) at both, and lets them take the primary only.
    bool start(QString *error);
    void stop();
    // Both servers up again, the standby following the primary: the primary started again
    // after a crash, a new standby made after a promotion.
    bool ready(QString *error = nullptr);

    // scripts/pg-local with this pair's settings; false, with its output in `error`, on failure.
    bool pgLocal(const QStringList &args, QString *output = nullptr) const;
    void crashPrimary() const { pgLocal({QStringLiteral("crash")}); }
    void crashStandby() const { pgLocal({QStringLiteral("crash"), QStringLiteral("standby")}); }
    void promote() const { pgLocal({QStringLiteral("promote")}); }

    // The socket folders of the primary and of the standby, as the script tells them now.
    QString primary() const;
    QString standby() const;
    QString port() const { return QStringLiteral("54329"); }
    // When the server of that socket folder started, as serverOf() in the test tells it.
    QString started(const QString &socket) const;
    // Opens the Qt connection `name` as the superuser to `database` on one server, whatever its
    // role.
    QSqlDatabase openOn(const QString &socket, const QString &database, const QString &name) const;

private:
    bool run(const QString &script, const QStringList &args, QString *output) const;
    QStringList hosts() const;
    QProcessEnvironment environment() const;

    bool m_started = false;
};

// Runs `action` in a thread of its own, after `delayMs`: the server changes its role while the
// test's own thread is busy being the user.
class Later : public QThread
{
public:
    Later(int delayMs, std::function<void()> action) : m_delay(delayMs), m_action(std::move(action))
    {
        start();
    }
    ~Later() override { wait(); }

protected:
    void run() override
    {
        msleep(m_delay);
        m_action();
    }

private:
    int m_delay;
    std::function<void()> m_action;
};
