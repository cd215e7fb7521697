#pragma once

#include "platform/db/datasource.h"

#include <QFrame>
#include <QPointer>

class QScrollBar;

// A control grid: the rows of a small query, `rowCount` at a time, each shown as the same
// panel of controls. The live controls (put into panel()) sit on the current row and are
// bound to it; the other rows are drawn the way those controls would show them. Clicking a
// drawn row makes it current, and the panel moves there; Up and Down in an edit move a row.
// Every row is read at once: the grid is meant for a handful of rows kept in memory.
class DbCtrlGrid : public QFrame
{
    Q_OBJECT
public:
    explicit DbCtrlGrid(QWidget *parent = nullptr);
    ~DbCtrlGrid() override;

    DataSource *dataSource() const { return m_source; }
    void setDataSource(DataSource *source);

    // Rows shown at a time, and the height of each.
    int rowCount() const { return m_rowCount; }
    void setRowCount(int rows);
    int panelHeight() const { return m_panelHeight; }
    void setPanelHeight(int height);

    // The live controls' parent; give it a layout or place the controls in it.
    QWidget *panel() const { return m_panel; }
    // The query row shown first, and the one drawn at a point of the grid (-1 for none).
    int topRow() const { return m_top; }
    int rowAt(const QPoint &pos) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Query *query() const { return m_source ? m_source->dataSet() : nullptr; }
    int rowTotal() const;
    // The row the panel stands on: the current row, or the first line of an empty query.
    int panelRow() const;
    QRect rowRect(int row) const;
    void relayout();
    void scrolled(int top);
    // Moves the current row (posting an edited one first); false when that was refused.
    bool moveTo(int row);
    void paintRow(QPainter &painter, int row);
    void watchControls();

    QPointer<DataSource> m_source;
    QList<QMetaObject::Connection> m_connections;
    QWidget *m_panel;
    QScrollBar *m_scrollBar;
    int m_rowCount = 3;
    int m_panelHeight = 30;
    int m_top = 0;
    bool m_relayouting = false;
};
