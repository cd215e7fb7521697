#pragma once

#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/resultreader.h"
#include "platform/db/rowcache.h"
#include "platform/db/updatesql.h"

#include <QObject>
#include <QPointer>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class ChangeScope;
class DataSource;


enum class DataSetState { Inactive, Browse, Edit, Insert };

// A named, typed parameter of a query's statement.
struct QueryParam
{
    QString name;
    ParamType type = ParamType::Unknown;
    QVariant value;

    void setValue(const QVariant &v, ParamType t) { value = v, type = t; }
    void setAsNumber(const QVariant &v) { setValue(v, ParamType::Number); }
    void setAsString(const QVariant &v) { setValue(v, ParamType::Text); }
    void setAsDateTime(const QVariant &v) { setValue(v, ParamType::DateTime); }
    void setAsBlob(const QByteArray &v) { setValue(v, ParamType::Blob); }
    void clear() { value = QVariant(); }
    bool isNull() const { return !value.isValid() || value.isNull(); }
};

// A column of an in-memory table.
struct FieldDef
{
    QString name;
    FieldKind kind = FieldKind::Text;
    int size = 0;
};

struct LocateOptions
{
    bool caseInsensitive = false;
    bool partialKey = false;
};

// A dataset over one statement with client-side cached updates: what forms and grids work
// with (state, events, navigation, fields). Its rows come through its result reader, which reads
// them as they are needed: opening reads the first batch (a plain ordered SELECT on PostgreSQL
// by a bounded read of its own, the statement itself running when more is needed), navigation
// and views read more, and the rest is read into memory before any other statement runs on the
// connection. Its rows live in its row cache: edits, inserts and deletes stay there (each row
// keeps its values as read) until applyUpdates() sends them through the update object,
// commitUpdates() makes them the new original values, or cancelUpdates() brings every row back
// as read. Writing goes through a ChangeScope, which does those steps in a transaction.
//
// Events are plain function members, so wiring a handler is one assignment and a descendant
// can keep the previous handler and call it from its own. An exception thrown by a Before…
// event leaves the state as it was.
class Query : public QObject, private DatabaseReader
{
    Q_OBJECT
public:
    using Event = std::function<void(Query *)>;

    explicit Query(QObject *parent = nullptr, Database *database = nullptr);
    ~Query() override;

    Database *database() const { return m_database; }
    void setDatabase(Database *database);

    // The statement, one item per line; changing it closes the query. Parameters are
    // created from the text (a name that stays keeps its type and value).
    QStringList sql() const { return m_sql; }
    QString sqlText() const { return m_statement.text(); }
    // The statement as read when it was set, for running it.
    const sql::Statement &statement() const { return m_statement; }
    void setSql(const QStringList &lines);
    void setSql(const QString &text) { setSql(QStringList{text}); }

    QList<QueryParam> &params() { return m_params; }
    QueryParam &paramByName(const QString &name); // throws DatabaseError when absent
    QueryParam *findParam(const QString &name);

    UpdateSql *updateObject() const { return m_updateObject; }
    void setUpdateObject(UpdateSql *updateObject) { m_updateObject = updateObject; }
    bool cachedUpdates() const { return m_cachedUpdates; }
    // Without cached updates each post and delete is applied and committed at once.
    void setCachedUpdates(bool cached) { m_cachedUpdates = cached; }
    // Rows read per batch (the first screen and each further step).
    int fetchBatch() const { return m_fetchBatch; }
    void setFetchBatch(int rows) { m_fetchBatch = qMax(1, rows); }

    void open();
    // An in-memory table (a client dataset): opens with these fields and no rows, without a
    // statement or a database. Rows appended and posted stay in memory; closing drops them.
    void createDataSet(const QList<FieldDef> &fields);
    // Puts the rows of an in-memory table in the order of one field, as the database would sort
    // them (platform/db/collation.h); the current row stays current. A query's rows are sorted
    // by its statement instead.
    void sortRows(int fieldIndex, Qt::SortOrder order);
    void close();
    bool isActive() const { return m_state != DataSetState::Inactive; }
    void setActive(bool active) { active ? open() : close(); }
    DataSetState state() const { return m_state; }
    bool isEditing() const { return m_state == DataSetState::Edit || m_state == DataSetState::Insert; }

    int fieldCount() const { return int(m_fields.size()); }
    Field *field(int index) const { return m_fields.at(index).get(); }
    // Lookup by name, then by display label, without regard to case.
    Field *findField(const QString &name) const;
    Field *fieldByName(const QString &name) const; // throws DatabaseError when absent
    QList<Field *> fields() const;

    // Navigation. Moving away from an edited row posts it first.
    void first();
    void next();
    void prior();
    void last();
    int moveBy(int distance);
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    int recNo() const { return m_current + 1; } // 1-based, 0 when empty
    void setRecNo(int recNo) { setCurrentRow(recNo - 1); }
    int currentRow() const { return m_current; } // 0-based, -1 when empty
    void setCurrentRow(int row);
    // Fields separated by ';', one value per field (a QVariantList for several).
    bool locate(const QString &fieldNames, const QVariant &values, LocateOptions options = {});
    // Reads every row; the number of rows.
    int recordCount();
    bool isEmpty();

    // Rows read so far, and reading more. A read the end of the database session cut short
    // keeps its rows but is not complete: asking for more rows reads the list again (unless
    // changes not yet applied are in it).
    int loadedRowCount() const { return m_cache.size(); }
    bool fetchedAll() const { return m_reader.complete(); }
    bool readCutShort() const { return m_reader.cutShort(); }
    int fetchMore(int rows);
    void fetchAll();
    // The rows not yet read are left to a later read of the statement itself, as after a bounded
    // first read, so that a long job that reads the statement on its own (a report written page
    // by page) does not make this dataset read them all first. False when the statement may not
    // run again alike, or nothing is left unread.
    bool setAsideUnreadRows();
    // The parameters' values, for running the statement elsewhere.
    ParamBinder paramBinder();

    // Value of a field in any loaded row, without moving (views use these).
    QVariant valueAt(int row, int fieldIndex) const;
    QVariant oldValueAt(int row, int fieldIndex) const;
    UpdateStatus updateStatusAt(int row) const;
    // While alive, fields read `row` instead of the current row (cell drawing hooks read
    // the drawn row this way, no scroll events).
    class RowPeek
    {
    public:
        RowPeek(Query *query, int row);
        ~RowPeek();
        RowPeek(const RowPeek &) = delete;
        RowPeek &operator=(const RowPeek &) = delete;

    private:
        Query *m_query;
        int m_previous;
    };

    void insert();
    void append();
    void edit();
    void post();
    void cancel();
    void deleteRecord(); // Delete
    // Posts an edited row that changed, cancels one that did not.
    void checkBrowseMode();
    // Asks every bound control to hand its pending text to its field.
    void updateRecord();
    bool isModified() const { return m_modified; }
    // True when a blob field of the row being edited changed since the edit began.
    bool isBlobModified(const Field *field) const;

    // Before a change of the current row: the rest of a first screen is read, and the change
    // is refused (RowChangedError) when another user changed or removed that row meanwhile, the
    // list then showing it as it is now. edit() and deleteRecord() do this themselves; a window
    // calls it before writing for the current row through statements of its own.
    void readRestBeforeChange();

    UpdateStatus updateStatus() const;
    bool updatesPending() const;
    void applyUpdates();
    void commitUpdates();
    void cancelUpdates();

    // Closes and reopens, keeping the row position when it still exists.
    void refresh();

    // The current row as it is stored now (read again, or written by a statement of the
    // caller's own): these values become its values as read and its current ones, with no
    // change pending for them; a row being edited keeps what was typed in its other fields.
    void takeStoredValues(const QList<std::pair<Field *, QVariant>> &values);

    // Events, in the order they fire (see the tests).
    Event BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    Event BeforeInsert, AfterInsert, OnNewRecord, BeforeEdit, AfterEdit;
    Event BeforePost, AfterPost, BeforeCancel, AfterCancel, BeforeDelete, AfterDelete;
    Event BeforeScroll, AfterScroll;

    // Used by Field.
    QVariant currentValue(int fieldIndex) const;
    QVariant currentOldValue(int fieldIndex) const;
    void setFieldValue(Field *field, const QVariant &converted);
    void notifyFieldProperties(Field *field) { Q_EMIT fieldPropertiesChanged(field); }

    // Used by DataSource.
    void attachDataSource(DataSource *source);
    void detachDataSource(DataSource *source);

Q_SIGNALS:
    void opened();
    void closed();
    void stateChanged(DataSetState state);
    void rowsReset();                    // the set of rows changed as a whole
    void rowsFetched(int first, int last);
    void rowInserted(int row);
    void rowRemoved(int row);
    void rowChanged(int row);            // values of a row changed (post, cancel, field set)
    void fieldChanged(Field *field);     // a field of the current row was set
    void currentRowChanged(int row);
    void fieldPropertiesChanged(Field *field); // label, format, mask or visibility

private:
    friend class ChangeScope;

    void connectionClosing() override;
    void readUnread() override;
    void resultLost() override;

    void fire(const Event &event);
    void becomeOpen();
    void setState(DataSetState state);
    void createFields(const QSqlRecord &record);
    // A read cut short, done again where the list stands; false when it may not be.
    bool readAgain();
    bool opensBounded() const;
    void readRest();
    void scrollTo(int row);
    RowCache::Target writeTarget() const;
    void requireActive() const;
    void requireNotEmpty();
    void beginInsert(bool atEnd);

    QPointer<Database> m_database;
    QStringList m_sql;
    sql::Statement m_statement;
    QList<QueryParam> m_params;
    QPointer<UpdateSql> m_updateObject;
    bool m_cachedUpdates = true;
    int m_fetchBatch = 100;

    DataSetState m_state = DataSetState::Inactive;
    std::vector<std::unique_ptr<Field>> m_fields;
    RowCache m_cache;
    ResultReader m_reader{*this};
    int m_current = -1;
    int m_peekRow = -1;
    bool m_bof = true;
    bool m_eof = true;
    QList<QVariant> m_buffer;   // the row being edited or inserted
    QList<QVariant> m_snapshot; // that row's values when the edit began
    bool m_modified = false;
    QList<DataSource *> m_sources;
    ChangeScope *m_changeScope = nullptr; // the change being written, when one is
};
