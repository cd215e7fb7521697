#pragma once

#include "platform/ui/dbgrid.h"
#include "platform/ui/querymodel.h"

#include <QPointer>
#include <QTableView>

class QLabel;
#include <QWidget>
#include <functional>

enum class ColumnSort { None, Ascending, Descending };

struct GridViewColumn
{
    enum Kind { Text, Memo, Hyperlink };
    QString fieldName;
    QString caption; // empty: the field's label
    int width = 0;
    Kind kind = Text;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    Qt::Alignment headerAlignment = Qt::AlignCenter;
    ColumnSort sort = ColumnSort::None;
    bool visible = true;
    int band = -1; // banded views: index of the band above the column
};

// A footer summary under a column: count of rows or sum of the column, written with a
// number picture such as "Total:,0".
struct GridSummary
{
    enum Kind { None, Count, Sum };
    Kind kind = None;
    QString format;
};

// The toolkit's read-only table view: columns over fields (text, memo, hyperlink opened
// with one click), a sort state per column shown in the header, footer summaries, a cell
// drawing hook. The header click is reported; sorting is the caller's (it re-queries).
class GridView : public QWidget
{
    Q_OBJECT
public:
    explicit GridView(QWidget *parent = nullptr);
    ~GridView() override;

    DataSource *dataSource() const { return m_model->dataSource(); }
    void setDataSource(DataSource *source);
    QueryModel *queryModel() const { return m_model; }
    QTableView *table() const { return m_table; }

    void setColumns(const QList<GridViewColumn> &columns);
    void addColumn(const GridViewColumn &column);
    QList<GridViewColumn> columns() const { return m_columns; }
    int columnCount() const { return int(m_columns.size()); }
    const GridViewColumn &column(int index) const { return m_columns.at(index); }
    int columnIndex(const QString &fieldName) const;
    int focusedColumn() const;
    void setFocusedColumn(int column);

    ColumnSort sortOrder(int column) const { return m_columns.at(column).sort; }
    // One sorted column at a time, as the views of the browse windows use them.
    void setSortOrder(int column, ColumnSort sort);

    void setFooterSummary(int column, const GridSummary &summary);
    QString footerText(int column) const;
    bool footerVisible() const;
    // The text shown over an empty grid (the built-in one or the translation file's).
    QString emptyText() const;

    // Links open with the system's handler unless this is off (the signal is sent anyway).
    void setOpenLinks(bool open) { m_openLinks = open; }

    std::function<void(GridView *, DbGridCell &)> OnCustomDrawCell;
    std::function<void(GridView *)> OnDblClick;
    std::function<void(GridView *, int column)> OnColumnHeaderClick;

Q_SIGNALS:
    // The only report of a link click: no form names a handler for it.
    void hyperlinkClicked(const QString &link);

protected:
    void setBandsShown(bool shown);
    void resizeEvent(QResizeEvent *event) override;
    QList<QString> m_bands;

private:
    void applyColumns();
    void refreshDecorations();
    void watchSums(Query *query) const;
    void forgetSums() const;
    QueryModel *m_model;
    QTableView *m_table;
    QWidget *m_bandBar;
    QWidget *m_footer;
    QLabel *m_emptyText;
    QList<GridViewColumn> m_columns;
    QHash<int, GridSummary> m_summaries;
    // Column sums as last computed for m_sumsOf; any change of its rows forgets them, so a
    // paint of the footer does not add up every row again.
    mutable QHash<int, double> m_sums;
    mutable QPointer<Query> m_sumsOf;
    mutable QList<QMetaObject::Connection> m_sumsWatch;
    bool m_openLinks = true;
    bool m_syncing = false;
    friend class GridViewDelegate;
    friend class GridBandBar;
    friend class GridFooter;
};

// A table view with bands: a row of captions above the column headers, each band over its
// columns.
class BandedGridView : public GridView
{
    Q_OBJECT
public:
    explicit BandedGridView(QWidget *parent = nullptr);
    int addBand(const QString &caption);
    QStringList bands() const { return m_bands; }
    // Where a band is drawn, in this widget's coordinates (empty when it has no visible column).
    QRect bandRect(int band) const;
};
