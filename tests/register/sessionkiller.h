#pragma once

#include <QString>
#include <QThread>

// A second session on the test database that ends the module's session at a chosen point of
// its work, without timing: it takes a row lock first (`lockSql`, in an open transaction), waits
// until the module's session waits on that lock, then terminates it with pg_terminate_backend
// and lets its own transaction go. With an empty `lockSql` it terminates at once.
class SessionKiller : public QThread
{
public:
    SessionKiller(const QString &database, int victimPid, const QString &lockSql);
    ~SessionKiller() override;
    // Starts and returns once the lock is held.
    void arm();
    bool killed() const { return m_killed; }
    QString failure() const { return m_failure; }

    // The module's session process id, and ending it from the test's own thread: returns once
    // the server process is gone and its connection closed.
    static int backendPid();
    static void terminateNow(const QString &database, int pid);
    // Cuts the module's connection from the client's side, as a dropped network does: the
    // server says nothing, libpq finds the connection gone when it reads.
    static void cutConnection();

protected:
    void run() override;

private:
    QString m_database;
    int m_victim;
    QString m_lockSql;
    bool m_killed = false;
    QString m_failure;
    QAtomicInt m_locked{0};
};
