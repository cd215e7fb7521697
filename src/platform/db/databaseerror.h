#pragma once

#include <QString>
#include <stdexcept>

// A failure reported by the database (or by the connection layer on its behalf). `what()` and
// `message()` carry the database's own text, which the error dialog translates for the user.
class DatabaseError : public std::runtime_error
{
public:
    explicit DatabaseError(const QString &message, const QString &sqlState = {},
                           const QString &statement = {})
        : std::runtime_error(message.toStdString()), m_message(message), m_sqlState(sqlState),
          m_statement(statement)
    {
    }

    QString message() const { return m_message; }
    // SQLSTATE on PostgreSQL, the ORA- number on Oracle; empty when the layer raised it.
    QString sqlState() const { return m_sqlState; }
    QString statement() const { return m_statement; }

private:
    QString m_message;
    QString m_sqlState;
    QString m_statement;
};
