#pragma once

#include "platform/db/datasource.h"
#include "platform/ui/querymodel.h"

#include <QColor>
#include <QPointer>
#include <QTableView>
#include <functional>

class QPainter;

struct DbGridColumn
{
    QString fieldName;
    QString title; // empty: the field's label
    int width = 0; // pixels; 0 keeps the default
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    Qt::Alignment titleAlignment = Qt::AlignCenter;
    bool readOnly = false;
    bool visible = true;
};

// What a cell drawing hook gets: the query's fields read the drawn row while it runs. Set
// textColor/background to change the default drawing, or paint yourself and set handled.
struct DbGridCell
{
    QPainter *painter = nullptr;
    QRect rect;
    int row = -1;
    int column = -1;
    const DbGridColumn *gridColumn = nullptr;
    Field *field = nullptr;
    bool selected = false;
    bool gridFocused = false;
    QColor textColor;
    QColor background;
    bool handled = false;
};

// The plain data grid: columns over fields, in-place editing, a title click handler, a cell
// drawing hook; the current row follows the query both ways; Enter moves one column to the
// right and wraps from the last to the first.
class DbGrid : public QTableView
{
    Q_OBJECT
public:
    explicit DbGrid(QWidget *parent = nullptr);

    DataSource *dataSource() const { return m_model->dataSource(); }
    void setDataSource(DataSource *source);
    QueryModel *queryModel() const { return m_model; }

    void setColumns(const QList<DbGridColumn> &columns);
    void addColumn(const DbGridColumn &column);
    QList<DbGridColumn> columns() const { return m_columns; }
    DbGridColumn &column(int index) { return m_columns[index]; }
    int columnCount() const { return int(m_columns.size()); }
    void setColumnTitle(int index, const QString &title);
    void setColumnReadOnly(int index, bool readOnly);

    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);
    int selectedColumn() const;
    void setSelectedColumn(int column);
    void selectNextColumn(); // wraps

    std::function<void(DbGrid *, DbGridCell &)> OnDrawColumnCell;
    std::function<void(DbGrid *, int column)> OnTitleClick;
    std::function<void(DbGrid *)> OnDblClick;
    std::function<void(DbGrid *)> OnEnter;
    std::function<void(DbGrid *)> OnExit;
    std::function<void(DbGrid *)> OnColExit; // before the selected column changes

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    void applyColumns();
    void followQuery(int row);

    QueryModel *m_model;
    QList<DbGridColumn> m_columns;
    bool m_readOnly = false;
    bool m_syncing = false;
    QMetaObject::Connection m_rowConnection;
    friend class DbGridDelegate;
};
