#pragma once

#include "platform/db/datasource.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <vector>

// A table model over the query of a data source, for the plain grid and the toolkit views.
// Columns name fields; rows are the query's loaded rows, and the view asks for more as it
// scrolls (canFetchMore/fetchMore), so a large result is never read just to be shown.
class QueryModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Column
    {
        QString fieldName;
        QString title;
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
        bool readOnly = false;
    };

    explicit QueryModel(QObject *parent = nullptr);

    DataSource *dataSource() const { return m_source; }
    void setDataSource(DataSource *source);
    Query *query() const { return m_source ? m_source->dataSet() : nullptr; }

    // Without columns the model shows every visible field, titled by its label.
    void setColumns(const QList<Column> &columns);
    QList<Column> columns() const { return m_columns; }
    Qt::Alignment alignment(int column) const { return m_columns.at(column).alignment; }
    bool hasOwnColumns() const { return m_ownColumns; }
    Field *fieldAt(int column) const;
    // The cell's text as the grids show it (the field's display text).
    QString displayText(int row, int column) const;
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    void rebuild();
    void connectQuery();
    void resolveFields() const;

    QPointer<DataSource> m_source;
    QPointer<Query> m_connected;
    QList<QMetaObject::Connection> m_connections;
    QList<Column> m_columns;
    bool m_ownColumns = false;
    bool m_readOnly = false;
    int m_rows = 0;
    // The field index of each column, looked up by name once rather than at every cell; found
    // again whenever the query opens, closes or its fields' labels change.
    mutable std::vector<int> m_fieldIndex;
    mutable bool m_fieldsResolved = false;
};
