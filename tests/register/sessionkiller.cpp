/*
 * Ends the module's database session from a second connection, or cuts its socket, so that a test
 * can see how the module takes the loss. The test calls arm, which starts run on its own thread
 * and returns once m_locked is set; the test then issues the statement that blocks on the lock.
 * run sees that wait in pg_stat_activity, terminates the session and rolls back. m_killed and
 * m_failure are plain members written by that thread, so they are read after wait().
 */
#include "sessionkiller.h"

#include "session/datamodule.h"
#include "testdatabase.h"

#include <QDeadlineTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <csignal>
#include <libpq-fe.h>
#include <sys/socket.h>

namespace {

// Activity as it is now: inside a transaction the server would keep showing its first look.
bool gone(QSqlDatabase &db, int pid)
{
    QSqlQuery q(db);
    q.exec(QStringLiteral("select pg_stat_clear_snapshot()"));
    q.exec(QStringLiteral("select count(*) from pg_stat_activity where pid = %1").arg(pid));
    // A failed query counts as not gone, so the callers keep polling until their deadline.
    return q.next() && q.value(0).toInt() == 0;
}

} // namespace

SessionKiller::SessionKiller(const QString &database, int victimPid, const QString &lockSql)
    : m_database(database), m_victim(victimPid), m_lockSql(lockSql)
{
}

SessionKiller::~SessionKiller()
{
    // A QThread must not be destroyed while it runs.
    wait();
}

void SessionKiller::arm()
{
    start();
    QDeadlineTimer deadline(10000);
    // Also ends when the thread finishes early or after 10 seconds, so returning does not prove
    // that the lock is held.
    while (!m_locked.loadAcquire() && isRunning() && !deadline.hasExpired())
        QThread::msleep(5);
}

int SessionKiller::backendPid()
{
    // Asked over the module's own connection, so the server answers with the process id of the
    // session to end.
    return DataModule_Library->Database1
        ->scalar(QStringLiteral("SELECT pg_backend_pid() FROM DUAL"))
        .toInt();
}

void SessionKiller::terminateNow(const QString &database, int pid)
{
    const QString name = QStringLiteral("killer_now");
    {
        // The inner block destroys the query and the handle before removeDatabase, which needs the
        // connection to be out of use.
        QSqlDatabase db = TestDatabase::openSuperuser(name, database);
        QSqlQuery q(db);
        q.exec(QStringLiteral("select pg_terminate_backend(%1)").arg(pid));
        QDeadlineTimer deadline(10000);
        while (!gone(db, pid) && !deadline.hasExpired())
            QThread::msleep(5);
        // The server process leaves the list of sessions a moment before it ends and its
        // connection closes: the victim sees a closed connection only after that.
        while (::kill(pid_t(pid), 0) == 0 && !deadline.hasExpired())
            QThread::msleep(5);
    }
    QSqlDatabase::removeDatabase(name);
}

void SessionKiller::cutConnection()
{
    PGconn *connection = postgresConnection(DataModule_Library->Database1->sqlDatabase());
    QVERIFY(connection);
    // shutdown ends the traffic but leaves the descriptor open, so libpq still owns it and closes
    // it itself.
    QVERIFY(::shutdown(PQsocket(connection), SHUT_RDWR) == 0);
}

void SessionKiller::run()
{
    // The object's address keeps the connection names of two living killers apart.
    const QString name = QStringLiteral("killer_%1").arg(quintptr(this), 0, 16);
    {
        QSqlDatabase db = TestDatabase::openSuperuser(name, m_database);
        QSqlQuery q(db);
        if (!db.isOpen() || !db.transaction() || !q.exec(m_lockSql)) {
            m_failure = QStringLiteral("lock: ") + q.lastError().text();
            // Set on failure too, so that arm stops waiting at once; failure() then holds the
            // reason.
            m_locked.storeRelease(1);
            return;
        }
        m_locked.storeRelease(1);
        // The module's statement waits on our lock: that is the moment.
        QDeadlineTimer deadline(30000);
        bool waiting = false;
        while (!waiting && !deadline.hasExpired()) {
            q.exec(QStringLiteral("select pg_stat_clear_snapshot()"));
            q.exec(QStringLiteral("select count(*) from pg_stat_activity where pid = %1 and "
                                  "wait_event_type = 'Lock'")
                       .arg(m_victim));
            waiting = q.next() && q.value(0).toInt() > 0;
            if (!waiting)
                QThread::msleep(5);
        }
        if (!waiting) {
            m_failure = QStringLiteral("the module's session never waited on the lock");
            db.rollback();
            return;
        }
        q.exec(QStringLiteral("select pg_terminate_backend(%1)").arg(m_victim));
        // Shares the 30 seconds with the wait for the lock, hence the fresh check below instead of
        // assuming success.
        while (!gone(db, m_victim) && !deadline.hasExpired())
            QThread::msleep(5);
        m_killed = gone(db, m_victim);
        db.rollback();
    }
    QSqlDatabase::removeDatabase(name);
}
