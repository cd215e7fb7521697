#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "platform/db/query.h"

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
};

// The rows of a query, all read when the report starts.
class QueryReportData : public ReportData
{
public:
    explicit QueryReportData(Query *query) : m_query(query) {}
    Query *query() const { return m_query; }
    int rowCount() override;
    int fieldIndex(const QString &name) const override;
    QVariant value(int row, int field) const override;
    QString text(int row, int field) const override;

private:
    QPointer<Query> m_query;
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
