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
