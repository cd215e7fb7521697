#pragma once

#include "platform/error.h"

// A failure reported by the database (or by the connection layer on its behalf). `what()` and
// `message()` carry the database's own text, which the error dialog translates for the user.
class DatabaseError : public Error
{
public:
    explicit DatabaseError(const QString &message, const QString &sqlState = {},
                           const QString &statement = {})
        : Error(message), m_sqlState(sqlState), m_statement(statement)
    {
    }

    // SQLSTATE on PostgreSQL, the ORA- number on Oracle; empty when the layer raised it.
    QString sqlState() const { return m_sqlState; }
    QString statement() const { return m_statement; }

private:
    QString m_sqlState;
    QString m_statement;
};

// The row to be changed or deleted is no longer as it was read: another session changed or
// removed it since. Nothing was written.
class RowChangedError : public DatabaseError
{
public:
    using DatabaseError::DatabaseError;
};

// The database session ended under us (the server stopped, the session was terminated, the
// network dropped). Nothing of the unfinished transaction was kept.
class ConnectionLostError : public DatabaseError
{
public:
    using DatabaseError::DatabaseError;
};
