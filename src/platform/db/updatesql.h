#pragma once

#include "platform/db/database.h"

#include <QObject>
#include <QStringList>

enum class UpdateStatus { Unmodified, Modified, Inserted, Deleted };

// The insert, modify and delete statements that write a cached query's changes. In them
// :FIELD is the row's value of that field (found by name or label, without regard to case,
// :"a label" for labels with blanks) and :OLD_FIELD its value as read.
class UpdateSql : public QObject
{
    Q_OBJECT
public:
    explicit UpdateSql(QObject *parent = nullptr) : QObject(parent) {}

    QStringList insertSql() const { return m_insert; }
    QStringList modifySql() const { return m_modify; }
    QStringList deleteSql() const { return m_delete; }
    void setInsertSql(const QStringList &lines) { m_insert = lines; }
    void setModifySql(const QStringList &lines) { m_modify = lines; }
    void setDeleteSql(const QStringList &lines) { m_delete = lines; }
    // Reads and locks the row as stored (by its :OLD_ key) before it is modified or deleted;
    // each column it returns, found by field name or label, must still hold the value as read,
    // else the change is refused (RowChangedError). Empty: no check.
    QStringList lockSql() const { return m_lock; }
    void setLockSql(const QStringList &lines) { m_lock = lines; }
    QStringList sql(UpdateStatus kind) const;
    void setSql(UpdateStatus kind, const QStringList &lines);

    // Runs the statement for a change of the given kind. A statement made only of comments and
    // blanks is never sent. A data change that changed no row means the row was changed or
    // removed by another session: DatabaseError.
    void apply(Database &database, UpdateStatus kind, const ParamBinder &binder) const;

private:
    QStringList m_insert;
    QStringList m_modify;
    QStringList m_delete;
    QStringList m_lock;
};
