#pragma once

#include "platform/db/database.h"
#include "platform/db/field.h"

#include <QPointer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <optional>
#include <vector>

class RowCache;

// Runs a dataset's statement and reads its rows into the dataset's row cache, a batch at a
// time. The first screen may come from a bounded read of its own (the statement's first rows
// only, where the statement allows it); the statement itself then runs when more is needed
// ("the rest"). The connection is told what is left unread, so that it is read before another
// statement or a transaction. A read that the end of the database session cuts short keeps its
// rows and is marked so. On PostgreSQL the values of a row are taken straight from the driver's
// row where that gives the same value as the driver's own conversion.
class ResultReader
{
public:
    // `owner` is the dataset the connection asks to read what is left unread.
    explicit ResultReader(DatabaseReader &owner) : m_owner(owner) {}
    ~ResultReader();
    ResultReader(const ResultReader &) = delete;
    ResultReader &operator=(const ResultReader &) = delete;

    Database *database() const { return m_database; }
    void setDatabase(Database *database);

    // Runs `statement`: in full, or with `firstRows` > 0 only its first rows by a bounded read.
    // The columns of the result.
    QSqlRecord start(const sql::Statement &statement, const ParamBinder &binder, int firstRows);
    // Reads the first screen of what start() ran: `rows` rows, and tells whether a bounded read
    // left more behind. The number of rows read.
    int readFirst(int rows, RowCache &cache);
    // Reads up to `rows` more rows; the result ends (its error thrown) once it has no more.
    int read(int rows, RowCache &cache);
    // Runs the statement itself for the rest after a bounded first read, reading as many rows as
    // were shown in place of them (the rows shown stay when that fails). True when they are the
    // same as those shown.
    bool readRest(const sql::Statement &statement, const ParamBinder &binder, RowCache &cache,
                  const QString &owner);

    bool reading() const { return m_result.has_value(); }
    bool restUnread() const { return m_restUnread; }
    // The session ended while the result was read: what was read stays, the rest never came.
    bool cutShort() const { return m_cutShort; }
    bool complete() const { return !reading() && !m_restUnread && !m_cutShort; }

    // Throws when the statement, run again, no longer gives the `fields` columns of `owner`.
    static void checkColumns(const QSqlRecord &record, int fields, const QString &owner,
                             const sql::Statement &statement);

    // How many values all readers of the process have taken straight from the server's text
    // (the fast way) instead of through the driver's QVariant.
    static quint64 valuesReadFromText();

    // Drops the result being read and leaves the rows not yet read to readRest(), as after a
    // bounded first read. Only for a statement that reads again alike (Statement::
    // readsAgainAlike()).
    void setAside();
    // Drops the result and forgets an unread rest, quietly.
    void stop();
    // The session ended under the result.
    void abandon();
    // Stops, and forgets a read cut short.
    void reset();

private:
    void begin(QSqlQuery &&query);
    void finish();
    // Lets the result being read go, if any.
    void dropResult();
    void tellConnection();

    DatabaseReader &m_owner;
    QPointer<Database> m_database;
    std::optional<QSqlQuery> m_result;
    QString m_statementText;
    std::vector<FieldKind> m_kinds;
    std::vector<char> m_raw; // how each column is read from the driver's row
    bool m_bounded = false;
    bool m_restUnread = false;
    bool m_cutShort = false;
};
