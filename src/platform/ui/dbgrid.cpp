#include "platform/ui/dbgrid.h"

#include "platform/app/guard.h"
#include "platform/ui/gridcellpainter.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

class DbGridDelegate : public QStyledItemDelegate
{
public:
    explicit DbGridDelegate(DbGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        QueryModel *model = m_grid->m_model;
        Query *q = model->query();
        DbGridCell cell;
        if (m_grid->OnDrawColumnCell) {
            cell.painter = painter;
            cell.rect = option.rect;
            cell.row = index.row();
            cell.column = index.column();
            cell.gridColumn = index.column() < m_grid->m_columns.size()
                                  ? &m_grid->m_columns.at(index.column())
                                  : nullptr;
            cell.field = model->fieldAt(index.column());
            cell.selected = option.state & QStyle::State_Selected;
            cell.gridFocused = m_grid->hasFocus();
            if (q) {
                Query::RowPeek peek(q, index.row());
                guarded([&] { m_grid->OnDrawColumnCell(m_grid, cell); });
            }
            if (cell.handled)
                return;
        }
        const QString text = model->displayText(index.row(), index.column());
        if (!(option.state & QStyle::State_Editing) && option.textElideMode == Qt::ElideRight &&
            GridCellPainter::canPaint(text, model->alignment(index.column()))) {
            if (cell.background.isValid())
                painter->fillRect(option.rect, cell.background);
            m_cells.paint(painter, option, text, model->alignment(index.column()), cell.textColor);
            return;
        }
        QStyleOptionViewItem o = option;
        if (cell.textColor.isValid()) {
            o.palette.setColor(QPalette::Text, cell.textColor);
            o.palette.setColor(QPalette::HighlightedText, cell.textColor);
        }
        if (cell.background.isValid())
            painter->fillRect(option.rect, cell.background);
        QStyledItemDelegate::paint(painter, o, index);
    }

private:
    DbGrid *m_grid;
    mutable GridCellPainter m_cells;
};

DbGrid::DbGrid(QWidget *parent) : QTableView(parent), m_model(new QueryModel(this))
{
    setModel(m_model);
    setItemDelegate(new DbGridDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setFixedWidth(14);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (OnTitleClick)
            guarded([this, section] { OnTitleClick(this, section); });
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        applyColumns();
        if (Query *q = m_model->query())
            followQuery(q->currentRow());
    });
}

void DbGrid::setDataSource(DataSource *source)
{
    disconnect(m_rowConnection);
    m_model->setDataSource(source);
    if (source)
        m_rowConnection = connect(source, &DataSource::recordChanged, this, [this] {
            if (Query *q = m_model->query())
                followQuery(q->currentRow());
        });
}

void DbGrid::setColumns(const QList<DbGridColumn> &columns)
{
    m_columns = columns;
    QList<QueryModel::Column> cols;
    for (const DbGridColumn &c : columns)
        cols << QueryModel::Column{c.fieldName, c.title, c.alignment, c.readOnly};
    m_model->setColumns(cols);
}

void DbGrid::addColumn(const DbGridColumn &column)
{
    QList<DbGridColumn> all = m_columns;
    all << column;
    setColumns(all);
}

void DbGrid::setColumnTitle(int index, const QString &title)
{
    m_columns[index].title = title;
    setColumns(m_columns);
}

void DbGrid::setColumnReadOnly(int index, bool readOnly)
{
    m_columns[index].readOnly = readOnly;
    setColumns(m_columns);
}

void DbGrid::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    m_model->setReadOnly(readOnly);
}

void DbGrid::applyColumns()
{
    for (int i = 0; i < m_columns.size(); ++i) {
        const DbGridColumn &c = m_columns.at(i);
        if (c.width > 0)
            setColumnWidth(i, c.width);
        setColumnHidden(i, !c.visible);
    }
    if (m_columns.isEmpty()) {
        for (int i = 0; i < m_model->columnCount(); ++i) {
            const Field *f = m_model->fieldAt(i);
            const int chars = f && f->displayWidth() > 0 ? f->displayWidth()
                              : f && f->size() > 0      ? qMin(f->size(), 30)
                                                        : 12;
            setColumnWidth(i, fontMetrics().averageCharWidth() * chars + 8);
        }
    }
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
}

void DbGrid::followQuery(int row)
{
    if (m_syncing)
        return;
    m_syncing = true;
    const int column = qMax(0, currentIndex().column());
    if (row >= 0 && row < m_model->rowCount())
        setCurrentIndex(m_model->index(row, column));
    m_syncing = false;
}

void DbGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (current.column() != previous.column() && previous.isValid() && OnColExit && !m_syncing)
        guarded([this] { OnColExit(this); });
    if (m_syncing || !current.isValid())
        return;
    Query *q = m_model->query();
    if (!q || current.row() == q->currentRow())
        return;
    m_syncing = true;
    const bool ok = guarded([&] { q->setCurrentRow(current.row()); });
    m_syncing = false;
    if (!ok) // the row could not be left (its post failed): stay on it
        followQuery(q->currentRow());
}

int DbGrid::selectedColumn() const
{
    return currentIndex().column();
}

void DbGrid::setSelectedColumn(int column)
{
    const int row = qMax(0, currentIndex().row());
    if (m_model->rowCount() > 0)
        setCurrentIndex(m_model->index(row, column));
}

void DbGrid::selectNextColumn()
{
    const int count = m_model->columnCount();
    if (count == 0)
        return;
    int col = currentIndex().column();
    for (int step = 0; step < count; ++step) {
        col = (col + 1) % count;
        if (!isColumnHidden(col))
            break;
    }
    setSelectedColumn(col);
}

void DbGrid::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier) {
        selectNextColumn();
        return;
    }
    QTableView::keyPressEvent(event);
}

void DbGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (OnDblClick && (m_readOnly || !(m_model->flags(indexAt(event->pos())) & Qt::ItemIsEditable))) {
        guarded([this] { OnDblClick(this); });
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

void DbGrid::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    if (OnEnter && event->reason() != Qt::ActiveWindowFocusReason &&
        event->reason() != Qt::PopupFocusReason)
        guarded([this] { OnEnter(this); });
}

void DbGrid::focusOutEvent(QFocusEvent *event)
{
    QTableView::focusOutEvent(event);
    // Leaving for the grid's own cell editor is not leaving the grid.
    if (OnExit && event->reason() != Qt::ActiveWindowFocusReason &&
        event->reason() != Qt::PopupFocusReason && !isAncestorOf(QApplication::focusWidget()))
        guarded([this] { OnExit(this); });
}
