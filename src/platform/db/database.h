#pragma once

#include "platform/db/databaseerror.h"
#include "platform/db/oracletranslate.h"

#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

// Kinds a parameter is bound as. A value of another kind is converted first, so a failure to
// convert is reported before anything reaches the database.
enum class ParamType { Unknown, Number, Text, DateTime, Date, Blob };

// Supplies the value of a named parameter. Names are matched without regard to case by the
// caller's own rules; a name the binder does not know must throw DatabaseError.
using ParamBinder = std::function<QVariant(const QString &name)>;

typedef struct pg_conn PGconn;

// The libpq connection under a Qt PostgreSQL connection; null for another driver or none.
PGconn *postgresConnection(const QSqlDatabase &db);

// A simple ordered set of named, typed parameter values.
class SqlParams
{
public:
    SqlParams &number(const QString &name, const QVariant &value);
    SqlParams &text(const QString &name, const QVariant &value);
    SqlParams &dateTime(const QString &name, const QVariant &value);
    SqlParams &blob(const QString &name, const QByteArray &value);
    SqlParams &set(const QString &name, ParamType type, const QVariant &value);

    bool contains(const QString &name) const;
    QVariant value(const QString &name) const; // already converted for binding
    ParamBinder binder() const;

private:
    struct Entry
    {
        QString name;
        QVariant value;
    };
    QList<Entry> m_entries;
};

// Converts a value to what is bound for a parameter of the given kind; empty text and
// invalid values become a NULL of that kind. Throws DatabaseError on a value that does not
// fit (letters for a number).
QVariant bindValue(const QVariant &value, ParamType type, const QString &name = {});

// A dataset reading rows of a connection. The connection asks it to read what it left unread at
// the moments the connection's rules say, and to close when the connection closes or changes.
class DatabaseReader
{
public:
    enum class Unread {
        Nothing,
        // A result read row by row: the driver drops it when another statement runs, so it is
        // read into memory before any other statement, transaction start or end.
        Result,
        // First rows that came from a bounded read of their own: the rest comes from a statement
        // of its own, run before a transaction starts so that it never comes from inside one
        // that may be rolled back.
        Rest,
    };
    // The connection closes or changes.
    virtual void connectionClosing() = 0;
    // Read what is left unread into memory, now.
    virtual void readUnread() = 0;
    // The session ended under the result being read: the rest will never come.
    virtual void resultLost() = 0;

protected:
    ~DatabaseReader() = default;
};

// The module's database connection. It either uses the host's Qt connection (attached: the
// same database session and transaction) or opens one of its own from its parameter list.
// Statements are written in Oracle SQL and translated for the database behind it.
class Database : public QObject
{
    Q_OBJECT
public:
    explicit Database(const QString &databaseName = QStringLiteral("Data_Base"),
                      QObject *parent = nullptr);
    ~Database() override;

    QString databaseName() const { return m_databaseName; }

    // Uses the Qt connection named `hostConnection` (it must be open). Does not connect and
    // does not run the after-connect statements.
    void attach(const QString &hostConnection);
    void detach();
    bool isAttached() const { return !m_hostConnection.isEmpty(); }
    QString hostConnection() const { return m_hostConnection; }

    // The parameter list, one "NAME=value" per entry, as the host hands it over.
    QStringList params() const { return m_params; }
    void setParams(const QStringList &params) { m_params = params; }
    QString param(const QString &name) const;

    // Opens a connection of its own when neither attached nor open, then runs the
    // after-connect handler. Throws DatabaseError when that fails (and stays closed).
    void open();
    void close();
    bool isConnected() const;
    // Called once a connection of our own is open; a throw makes open() fail.
    std::function<void(Database &)> afterConnect;
    // Called after the host's connection, found lost, was opened again, to set the session up
    // as the host did; a throw means the session could not be re-established.
    std::function<void(Database &)> afterReconnect;

    sql::Dialect dialect() const;
    QSqlDatabase sqlDatabase(); // connects on demand

    // Runs one Oracle statement (which may become several statements) with named
    // parameters. Returns the query of the last statement, positioned before its first row.
    QSqlQuery run(const sql::Statement &statement, const ParamBinder &binder = {},
                  bool forwardOnly = true);
    QSqlQuery run(const QString &sql, const ParamBinder &binder = {}, bool forwardOnly = true)
    {
        return run(sql::Statement(sql), binder, forwardOnly);
    }
    QSqlQuery run(const QString &sql, const SqlParams &params, bool forwardOnly = true)
    {
        return run(sql::Statement(sql), params.binder(), forwardOnly);
    }
    // Runs a statement and returns the rows it changed (summed over its statements).
    int execute(const QString &sql, const SqlParams &params = {});
    // First column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString &sql, const SqlParams &params = {});
    // The first row (empty when none) of a statement whose end the server confirmed. Outside a
    // transaction a statement commits on its own after its rows are sent, and a sequence value
    // drawn there is the server's for good only once that commit is done: when the session ends
    // before it, the statement runs again on the server that takes over.
    QSqlRecord firstRowConfirmed(const QString &sql);

    // Throws the error of a statement: ConnectionLostError when the session ended (and then
    // forgets the transaction and the results being read), else DatabaseError.
    [[noreturn]] void fail(const QSqlError &error, const QString &statement);

    void startTransaction();
    // Commits the open transaction; one marked failed is rolled back instead, and that is an
    // error.
    void commit();
    void rollback();
    bool inTransaction() const { return m_inTransaction; }
    // A part of the open transaction failed: it can only be rolled back.
    void markTransactionFailed();
    // Runs once the open transaction ends, told whether it was committed: what joined a
    // transaction that an outer scope ends waits here. Dropped without a call when the session
    // ends under the transaction, or when `context` goes first.
    void whenTransactionEnds(QObject *context, std::function<void(bool committed)> then);

    // Datasets reading from this connection; closing or re-attaching the connection closes
    // them first.
    void addReader(DatabaseReader *reader);
    void removeReader(DatabaseReader *reader);
    // What a reader has left unread (Nothing once it has read it or given it up).
    void setUnread(DatabaseReader *reader, DatabaseReader::Unread unread);
    void closeDatasets();
    // Every result being read is read in full.
    void finishPendingResults();

Q_SIGNALS:
    void aboutToClose();

private:
    QString ownConnectionName() const;
    // `again`: the connection was open and got lost; it is tried again for a while.
    void openOwn(bool again = false);
    QSqlQuery runOne(QSqlDatabase &db, const QList<sql::Token> &statement,
                     const ParamBinder &binder, bool forwardOnly);
    void reopenAfterLoss();
    // "SET ROLE r IDENTIFIED BY p" on PostgreSQL: enabled by a challenge and its proof, so the
    // password never travels. False for any other statement.
    bool enablesRole(QSqlDatabase &db, const QList<sql::Token> &statement);
    // Opens the host's connection again when it was lost; throws ConnectionLostError when the
    // session cannot be re-established.
    void reattach();
    // Opens the lost session again, attached or our own (see reattach()).
    void reopen();
    // The session ended: every result still being read is told so, quietly.
    void abandonPendingResults();
    // The reader left `unread` the longest ago; null when none has.
    DatabaseReader *firstUnread(DatabaseReader::Unread unread) const;
    // Before a transaction starts: every result and every unread rest read in full.
    void finishBeforeTransaction();
    // The open transaction is over (committed or not): what waits for it runs.
    void transactionEnded(bool committed);
    // The session went, and the transaction with it: nothing waits for it any more.
    void forgetTransaction();
    // The session ended under us: its transaction and the rest of every result being read went
    // with it.
    void forgetLostSession();
    // The connection this session runs on: the host's, or our own.
    QString connectionName() const { return isAttached() ? m_hostConnection : ownConnectionName(); }

    QString m_databaseName;
    QString m_hostConnection;
    bool m_ownOpen = false;
    bool m_inTransaction = false;
    bool m_reopening = false; // a read cut off while reopening is not read again from inside
    bool m_transactionFailed = false;
    struct TransactionEnd
    {
        QPointer<QObject> context;
        std::function<void(bool committed)> then;
    };
    QList<TransactionEnd> m_transactionEnds;
    QStringList m_params;
    struct ReaderEntry
    {
        DatabaseReader *reader;
        DatabaseReader::Unread unread;
        quint64 since; // when it was left unread: the oldest is read first
    };
    QList<ReaderEntry> m_readers;
    quint64 m_unreadCount = 0;
};

// One unit of work on a Database. The outermost scope starts the transaction and ends it:
// commit() commits it, and leaving without commit() rolls it back (quietly: the failure that
// left it is the one to report). A scope opened while a transaction is open joins it and ends
// nothing it did not start: its commit() leaves the decision to the outermost scope, and leaving
// it without commit() marks the transaction failed, so that the outermost can only roll it back.
//
//     TransactionScope tx(*db);
//     db->execute(...);
//     tx.commit();
class TransactionScope
{
public:
    explicit TransactionScope(Database &db);
    ~TransactionScope();
    void commit();
    // Ends it now without committing: the outermost rolls back, a joined one marks it failed.
    void rollback();
    bool startedHere() const { return m_startedHere; }
    Database &database() const { return m_db; }
    TransactionScope(const TransactionScope &) = delete;
    TransactionScope &operator=(const TransactionScope &) = delete;

private:
    Database &m_db;
    bool m_startedHere = false;
    bool m_done = false;
};
