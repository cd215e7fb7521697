#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "platform/db/database.h"
#include "platform/db/query.h"

#include <memory>

class RowCache;

namespace report {

// The rows a report prints. Fields are found by name once, then read by index.
class ReportData
{
public:
    virtual ~ReportData() = default;
    virtual int rowCount() = 0;
    // -1 when there is no such field (names compare without regard to case).
    virtual int fieldIndex(const QString &name) const = 0;
    virtual QVariant value(int row, int field) const = 0;
    // The value as the user sees it (the field's display format applied).
    virtual QString text(int row, int field) const = 0;

    // A layout that goes through the rows front to back, once or twice (pages written as they
    // are made), lets a source read its rows as the layout goes and hold only those it still
    // needs. stream() asks for that (false: every row stays held, as for any other layout; asked
    // again while streaming, it keeps the stream);
    // each pass starts with rewind(); hasRow() reads up to the row; releaseBefore() says which
    // rows the pass needs no more; endStream() ends it. rowCount() is then the number of rows
    // expected, and hasRow() the truth.
    virtual bool stream() { return false; }
    virtual void rewind() {}
    virtual bool hasRow(int row) { return row >= 0 && row < rowCount(); }
    virtual void releaseBefore(int row) { Q_UNUSED(row) }
    virtual void endStream() {}

    // A layout that may lay any page out again, in any order (the preview, printing a range of
    // pages), lets a source keep its rows where it reads them back cheaply instead of in memory.
    // keep() asks for that before the layout begins; false: the rows stay where they are.
    virtual bool keep() { return false; }
};

// The rows of a query. A layout reads them from the query, which then reads every row; a layout
// that streams reads the query's statement itself, a block of rows at a time, holding only the
// blocks it still needs, unless the query has read every row already.
class QueryReportData : public ReportData, private DatabaseReader
{
public:
    explicit QueryReportData(Query *query);
    ~QueryReportData() override;
    Query *query() const { return m_query; }
    int rowCount() override;
    int fieldIndex(const QString &name) const override;
    QVariant value(int row, int field) const override;
    QString text(int row, int field) const override;

    bool stream() override;
    bool keep() override;
    void rewind() override;
    bool hasRow(int row) override;
    void releaseBefore(int row) override;
    void endStream() override;
    // Rows held by a stream (tests and benches).
    int heldRows() const;

    // Rows a stream reads at a time.
    static constexpr int kBlockRows = 256;

private:
    void connectionClosing() override;
    void readUnread() override;
    void resultLost() override;
    bool readBlock();
    const RowCache &blockOf(int row) const;

    // The statement may run on its own for the report: its rows are not all read, none holds a
    // change of its own, and it reads the same rows again alike.
    bool readsOnItsOwn() const;
    // A stream of the query's statement on its own, when it may run so: the query's unread rows
    // set aside, the parameters taken as they are now, the connection told of this reader.
    bool beginStream();
    const RowCache &keptBlock(int index) const;

    struct Stream;
    struct Kept;
    QPointer<Query> m_query;
    std::unique_ptr<Stream> m_stream;
    std::unique_ptr<Kept> m_kept;
};

// Rows held in memory (computed reports, tests).
class TableReportData : public ReportData
{
public:
    explicit TableReportData(QStringList fields = {}) : m_fields(std::move(fields)) {}
    void setFields(const QStringList &fields) { m_fields = fields; }
    void append(const QVariantList &row) { m_rows.append(row); }
    int rowCount() override { return int(m_rows.size()); }
    int fieldIndex(const QString &name) const override;
    QVariant value(int row, int field) const override { return m_rows.at(row).value(field); }
    QString text(int row, int field) const override;

private:
    QStringList m_fields;
    QList<QVariantList> m_rows;
};

// One row of a report's data, as band hooks and computed texts see it.
class RowView
{
public:
    RowView(const ReportData *data, int row) : m_data(data), m_row(row) {}
    int row() const { return m_row; }
    bool isValid() const { return m_data && m_row >= 0; }
    QVariant value(const QString &field) const;
    QString text(const QString &field) const;

private:
    const ReportData *m_data;
    int m_row;
};

} // namespace report
