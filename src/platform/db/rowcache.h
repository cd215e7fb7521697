#pragma once

#include "platform/db/rowstore.h"
#include "platform/db/updatesql.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

class Database;
class Field;

// The rows of a dataset, as read and as changed here. A row keeps its values as read (or last
// committed) packed in the store; a row changed here also keeps its current values unpacked
// until the change is committed or cancelled. Changes wait here until apply() sends them
// through the update statements (each row locked and compared with its values as read first),
// then commit() makes them the values as read; cancel() brings every row back as read.
class RowCache
{
public:
    // A row is held by value, 24 bytes beside its packed values: a list holds millions.
    struct Row
    {
        const char *packed = nullptr; // nullptr: every value NULL (a row inserted here)
        std::unique_ptr<QList<QVariant>> changed;
        qint32 seq = -1; // order read; -1 for rows inserted here, -2 once those are committed
        UpdateStatus status = UpdateStatus::Unmodified;
    };
    // Blocks of rows: growing never copies the rows already held, nor keeps spare room for
    // as many again.
    using Rows = std::deque<Row>;

    // Why a change of a row was refused: another user changed or removed it since it was read.
    static QString changedByAnother(bool removed);

    // Where changes are written: the connection, the update statements, and the dataset's
    // fields, by whose names and labels the statements' parameters are found.
    struct Target
    {
        Database *database;
        UpdateSql *statements;
        QList<Field *> fields;
        QString owner; // for the messages
    };

    // Empties the cache for rows of `fieldCount` values.
    void reset(int fieldCount);
    int fieldCount() const { return m_fieldCount; }
    int size() const { return int(m_rows.size()); }
    bool empty() const { return m_rows.empty(); }

    // Reading. A reader packs a row's values into store() and adds the packed row.
    RowStore &store() { return m_store; }
    void addRead(const char *packed);
    void dropLast();
    // The rows taken out while the statement is read again; put back when that fails.
    Rows takeRows();
    void putBack(Rows rows);
    // The rows hold the same values as read as `other`, in the same order.
    bool sameAsRead(const Rows &other) const;

    QVariant value(int row, int fieldIndex) const;    // current: changed here, or as read
    QVariant original(int row, int fieldIndex) const; // as read (or last committed)
    QList<QVariant> values(int row) const;
    UpdateStatus status(int row) const;
    bool pending() const;

    // A row added here at `pos`, every value NULL; dropNew() takes a row out for good (one
    // never stored, or one whose delete was written already).
    void insertNew(int pos);
    void dropNew(int pos);
    // Posts a row's values as an insert or a change; undoPost() puts back what the row held
    // before, when the write that follows a post fails.
    struct Undo
    {
        std::unique_ptr<QList<QVariant>> changed;
        UpdateStatus status = UpdateStatus::Unmodified;
    };
    Undo post(int row, const QList<QVariant> &values, bool inserting);
    void undoPost(int row, Undo undo);
    // Takes the row out: its delete waits in the cache unless the row was added here.
    void remove(int row);

    // Writes every pending change: deletes first, then changes and inserts in row order.
    void apply(const Target &target);
    // Writes one row's change now (a dataset without cached updates).
    void applyRow(int row, UpdateStatus kind, const Target &target);
    // Every change becomes the values as read.
    void commit();
    void commitRow(int row);
    // Every row back as read: inserted rows go, deleted ones come back where they were read.
    // False when nothing was pending.
    bool cancel();
    // Puts the rows in the order of one field's current values (platform/db/collation.h), equal
    // ones keeping their order; the new position of row `current` (-1 stays -1).
    int sort(int fieldIndex, Qt::SortOrder order, int current);
    // These values of a row are stored as they are now (read again, or written by a statement
    // of the caller's own): they become its values as read and its current ones. A row whose
    // change then matches what is stored has no change pending; other changes of it stay.
    void takeStored(int row, const QList<std::pair<int, QVariant>> &values);

private:
    QList<QVariant> valuesOf(const Row &row) const;
    QVariant originalOf(const Row &row, int fieldIndex) const;
    void pack(Row &row, const QList<QVariant> &values);
    void write(const Row &row, UpdateStatus kind, const Target &target);

    int m_fieldCount = 0;
    Rows m_rows;
    Rows m_deleted;
    RowStore m_store;
    qint32 m_nextSeq = 0;
};
